// SPDX-License-Identifier: MIT
// What the tests of chtypes as a process share: the sample, the golden
// outputs and test documents, and small helpers for their expectations.
#ifndef CHTYPES_TEST_TOOLTESTSUPPORT_H
#define CHTYPES_TEST_TOOLTESTSUPPORT_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace fs = std::filesystem;

inline const std::string kSample = CHTYPES_SAMPLE;
inline const std::string kTestDir = CHTYPES_TEST_DIR;
inline const std::string kGolden = kTestDir + "/golden/";
inline const std::string kDocuments = kTestDir + "/documents/";

inline std::string StripColour(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\033') {
            while (i < text.size() && text[i] != 'm')
                ++i;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// stderr as a case of the tables below expects it: empty when `start` is,
// else one line (never a trace) that begins with `start`.
inline void ExpectStderr(const std::string& err, const std::string& start)
{
    if (start.empty()) {
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_EQ(err.rfind(start, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

inline std::vector<std::string> Documents()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDocuments))
        if (entry.path().extension() == ".xml")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ExpectedOr(const std::string& path, const std::string& fallback)
{
    return fs::exists(path) ? ReadText(path) : fallback;
}

// Every occurrence of `from` in `text` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The arguments with more after them.
inline std::vector<std::string> Then(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

inline ToolOptions WithDataFile(const std::string& path)
{
    ToolOptions options;
    options.env = {{"CHANNELTYPE_DATA_FILE", path}};
    return options;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

#endif
