// SPDX-License-Identifier: MIT
// The one table of the display escaping: each class of character with the
// one form it takes. The unit test of the escaping and the test of every
// command that shows document text both run it.
#ifndef CHTYPES_TEST_ESCAPECASES_H
#define CHTYPES_TEST_ESCAPECASES_H

#include <string>
#include <vector>

namespace EscapeTable {

struct Case {
    const char* what;
    std::string raw;    // as a document, an input or a file name holds it
    std::string quoted; // the quoted form, without its surrounding quotes
    std::string bare;   // the bare form
    // The loader reads it into a name as it is; bytes that are not UTF-8
    // become U+FFFD in every loaded name instead.
    bool loadsAsWritten = true;
};

inline const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"newline", "a\nb", "a\\nb", "a\\nb"},
        {"tab", "a\tb", "a\\tb", "a\\tb"},
        {"carriage return", "a\rb", "a\\rb", "a\\rb"},
        {"ESC", "a\x1B[2Jb", "a\\x1B[2Jb", "a\\x1B[2Jb"},
        {"DEL",
            "a\x7F"
            "b",
            "a\\x7Fb", "a\\x7Fb"},
        {"C1 control (CSI)",
            "a\xC2\x9B"
            "b",
            "a\\u009Bb", "a\\u009Bb"},
        {"right-to-left override",
            "a\xE2\x80\xAE"
            "b",
            "a\\u202Eb", "a\\u202Eb"},
        {"first strong isolate",
            "a\xE2\x81\xA8"
            "b",
            "a\\u2068b", "a\\u2068b"},
        {"line separator",
            "a\xE2\x80\xA8"
            "b",
            "a\\u2028b", "a\\u2028b"},
        {"bytes that are not UTF-8",
            "a\xE9\xC0\xAF"
            "b",
            "a\\xE9\\xC0\\xAFb", "a\\xE9\\xC0\\xAFb", false},
        {"double quote", "a\"b", "a\\\"b", "a\"b"},
        {"backslash", "a\\b", "a\\\\b", "a\\b"},
        // Neighbours of the escaped ranges and other scripts stay as they are.
        {"characters shown as they are", "\xC2\xA0\xE2\x80\xAF\xE4\xB8\xAD\xF0\x9F\x8E\xA4~",
            "\xC2\xA0\xE2\x80\xAF\xE4\xB8\xAD\xF0\x9F\x8E\xA4~", "\xC2\xA0\xE2\x80\xAF\xE4\xB8\xAD\xF0\x9F\x8E\xA4~"},
    };
    return cases;
}

} // namespace EscapeTable

#endif
