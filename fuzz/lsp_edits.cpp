// SPDX-License-Identifier: MIT
// Incremental edits as a client sends them, in each position unit, with
// ranges past a line's or the text's end and inside surrogate pairs: the
// server's text stays the client's, as a plain model of code points that
// applies the same clamping has it, and checking it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Utf8.h"
#include "lsp/Diagnostics.h"
#include "lsp/Text.h"

namespace {

using chtypes::lsp::Encoding;

// The client's text as code points.
using Model = std::u32string;

std::size_t UnitsOf(char32_t c, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    case Encoding::Utf16:
        return c < 0x10000 ? 1 : 2;
    case Encoding::Utf32:
        break;
    }
    return 1;
}

// The index of a position: lines end at LF, CR LF or CR; a character past
// the line's end is its end; one inside a character is that character.
std::size_t IndexOf(const Model& m, std::uint64_t line, std::uint64_t character, Encoding encoding)
{
    std::size_t at = 0;
    for (std::uint64_t l = 0; l < line; ++l) {
        while (at < m.size() && m[at] != U'\n' && m[at] != U'\r')
            ++at;
        if (at == m.size())
            return m.size();
        at += m[at] == U'\r' && at + 1 < m.size() && m[at + 1] == U'\n' ? 2 : 1;
    }
    std::uint64_t units = 0;
    while (at < m.size() && m[at] != U'\n' && m[at] != U'\r' && units + UnitsOf(m[at], encoding) <= character)
        units += UnitsOf(m[at++], encoding);
    return at;
}

std::string Utf8(const Model& m)
{
    std::string out;
    for (const char32_t c : m)
        Channel::Utf8::AppendCodePoint(out, c);
    return out;
}

// What inserted text is made of: markup, line ends and characters of each length.
const char32_t kAlphabet[] = {U'<', U'>', U'/', U'"', U'=', U'&', U';', U' ', U'\n', U'\r', U'a', U'1', U'\u00E9',
    U'\u4E2D', U'\U0001F600', U'\0'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Encoding encoding = static_cast<Encoding>(data[0] % 3);
    std::size_t at = 1;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    Model model
        = U"<ChannelTyps>\r\n<type index=\"1\" name=\"\U0001F600\u4E2D\" defaultItem=\"1\" hasclassify=\"0\"/>\n"
          U"</ChannelTyps>";
    chtypes::lsp::TextDocument text(Utf8(model));
    while (at + 5 <= size) {
        const std::uint64_t l1 = next() % 6, c1 = next() % 90, l2 = l1 + next() % 3, c2 = next() % 90;
        std::size_t length = next() % 8;
        Model inserted;
        while (length-- > 0)
            inserted += kAlphabet[next() % (sizeof kAlphabet / sizeof kAlphabet[0])];
        std::size_t from = IndexOf(model, l1, c1, encoding), to = IndexOf(model, l2, c2, encoding);
        if (to < from)
            std::swap(from, to);
        model.replace(from, to - from, inserted);

        std::size_t bytesFrom = text.OffsetOf({l1, c1}, encoding), bytesTo = text.OffsetOf({l2, c2}, encoding);
        if (bytesTo < bytesFrom)
            std::swap(bytesFrom, bytesTo);
        text.Replace(bytesFrom, bytesTo, Utf8(inserted));
        if (text.Text() != Utf8(model))
            std::abort();
        // Positions go back to where they came from, but for an offset
        // between the CR and LF of one line end.
        const chtypes::lsp::Position p = text.PositionOf(bytesFrom, encoding);
        const bool insideLineEnd = bytesFrom > 0 && bytesFrom < text.Text().size() && text.Text()[bytesFrom - 1] == '\r'
            && text.Text()[bytesFrom] == '\n';
        if (!insideLineEnd && text.OffsetOf(p, encoding) != bytesFrom)
            std::abort();
    }
    (void)chtypes::lsp::CheckDiagnostics(text.Text(), "fuzz.xml", "file:///fuzz.xml", encoding);
    return 0;
}
