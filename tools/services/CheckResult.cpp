// SPDX-License-Identifier: MIT
#include "services/CheckResult.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace chtypes {

std::string_view MessageStore::Copy(std::string_view text)
{
    char* const room = Allocate(text.size());
    if (!text.empty())
        std::memcpy(room, text.data(), text.size());
    return {room, text.size()};
}

CheckResult::CheckResult(const CheckResult& other)
    : loaded(other.loaded),
      mainTypes(other.mainTypes),
      groups(other.groups),
      subTypes(other.subTypes),
      diagnostics(other.diagnostics),
      utf8From(other.utf8From)
{
    // The copied reports view the other result's storage until they get their own.
    for (Diagnostic& d : diagnostics) {
        d.message = messages.Copy(d.message);
        d.code = messages.Copy(d.code);
    }
}

CheckResult& CheckResult::operator=(const CheckResult& other)
{
    if (this != &other)
        *this = CheckResult(other);
    return *this;
}

int CheckResult::Warnings() const
{
    return static_cast<int>(std::count_if(
        diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return d.severity == Diagnostic::Warning; }));
}

int CheckResult::Errors() const
{
    return static_cast<int>(diagnostics.size()) - Warnings();
}

// Stable, by line and column. The reports come in a few runs, each in
// document order already (those the scan places, those of the tree walk,
// the duplicates): merging neighbouring runs costs a pass per halving of
// their number, so little where there are few. A run of a few reports
// next to a long one (a report of the tree among the scan's many) goes in
// report by report, each with one block move, where a merge would move
// every report one at a time.
void SortRuns(std::vector<Diagnostic>& diagnostics, std::vector<std::size_t> starts)
{
    const auto before = [](const Diagnostic& a, const Diagnostic& b) { return Before(a, b); };
    const std::size_t n = diagnostics.size();
    if (starts.empty() || starts.front() != 0)
        starts.insert(starts.begin(), 0);
    starts.push_back(n);
    const auto at = [&](std::size_t i) { return diagnostics.begin() + static_cast<std::ptrdiff_t>(i); };
    const auto merge = [&](std::size_t first, std::size_t middle, std::size_t last) {
        constexpr std::size_t kFew = 8;
        if (last - middle <= kFew) {
            // Each report of the second run after those of the first that are not after it.
            for (std::size_t i = middle; i < last; ++i) {
                const Diagnostic report = diagnostics[i];
                const auto to = std::upper_bound(at(first), at(i), report, before);
                std::move_backward(to, at(i), at(i + 1));
                *to = report;
            }
        } else if (middle - first <= kFew) {
            // Each report of the first run, from its last, before those of the second that are not before it.
            for (std::size_t i = middle; i-- > first;) {
                const Diagnostic report = diagnostics[i];
                const auto to = std::lower_bound(at(i + 1), at(last), report, before);
                std::move(at(i + 1), to, at(i));
                *(to - 1) = report;
            }
        } else {
            std::inplace_merge(at(first), at(middle), at(last), before);
        }
    };
    while (starts.size() > 2) {
        std::vector<std::size_t> merged;
        std::size_t k = 0;
        for (; k + 2 < starts.size(); k += 2) {
            merge(starts[k], starts[k + 1], starts[k + 2]);
            merged.push_back(starts[k]);
        }
        if (k + 1 < starts.size())
            merged.push_back(starts[k]);
        merged.push_back(n);
        starts.swap(merged);
    }
}

} // namespace chtypes
