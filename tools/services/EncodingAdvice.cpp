// SPDX-License-Identifier: MIT
// Which encoding a file is probably in, and how to convert it.
#include "services/EncodingAdvice.h"

#include <algorithm>
#include <cstring>

namespace chtypes {

namespace {

// Guesses the encoding of a file's bytes and words the iconv command that converts it; no
// conversion happens here. There are two separate paths. GuessWideEncoding looks at the raw bytes
// for a byte-order mark or a pattern of zero bytes, while LegacyGuess strikes out candidates name
// by name in Add, Likely ranks what is left and LegacyAdvice makes a sentence of it that ends in
// IconvCommand. Add has to see the names before Likely is asked, because a fresh guess still holds
// all three encodings.
constexpr std::size_t kSample = std::size_t{64} * 1024;

unsigned char At(const char* bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// True when every byte of `name` is read by the encoding whose structure
// `step` gives: the bytes one character takes from `i`, or 0 when the bytes
// there form none.
template <class Step> bool Fits(const std::string& name, Step step)
{
    // The step sets the pace: a length of 0 leaves the loop, so i grows on each pass that goes on.
    // An empty name fits any encoding.
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = step(name, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Past the end this gives 0, which the step functions accept neither as a trail nor as a digit, so
// a character cut off by the end of the name is refused without a length check. The cast matters
// because char may be signed, and 0x81 would then compare as a negative number.
unsigned char Byte(const std::string& s, std::size_t i)
{
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

// GB18030: ASCII; a lead 0x81..0xFE and a trail 0x40..0xFE but 0x7F (GBK's
// two-byte form); or lead, digit, lead, digit (the four-byte form).
std::size_t Gb18030Step(const std::string& s, std::size_t i)
{
    const unsigned char lead = Byte(s, i);
    if (lead < 0x80)
        return 1;
    if (lead == 0x80 || lead == 0xFF)
        return 0;
    const unsigned char trail = Byte(s, i + 1);
    // The two forms cannot be confused, since the digits 0x30..0x39 lie below the lowest trail,
    // 0x40. So 0xD6 0xD0 takes 2 bytes and 0x81 0x30 0x81 0x30 takes 4.
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
        return 2;
    const unsigned char third = Byte(s, i + 2);
    const unsigned char fourth = Byte(s, i + 3);
    if (trail >= 0x30 && trail <= 0x39 && third >= 0x81 && third <= 0xFE && fourth >= 0x30 && fourth <= 0x39)
        return 4;
    return 0;
}

// Shift_JIS: ASCII; half-width katakana 0xA1..0xDF; a lead 0x81..0x9F or
// 0xE0..0xFC and a trail 0x40..0x7E or 0x80..0xFC.
std::size_t ShiftJisStep(const std::string& s, std::size_t i)
{
    const unsigned char lead = Byte(s, i);
    if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF))
        return 1;
    if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
        const unsigned char trail = Byte(s, i + 1);
        if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))
            return 2;
    }
    // What ends here is 0x80, 0xA0 and 0xFD..0xFF, which begin no character, and a lead whose
    // trail is out of range or cut off.
    return 0;
}

// Windows-1252: one byte a character, every byte but the five it leaves
// undefined.
std::size_t Windows1252Step(const std::string& s, std::size_t i)
{
    const unsigned char byte = Byte(s, i);
    // Just five values can rule this encoding out, so a fit is weak evidence; Likely wants a lone
    // high byte before it puts this one first.
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D ? 0 : 1;
}

// The name quoted for a POSIX shell, unless it is made only of characters
// that need no quoting.
std::string ShellWord(const std::string& word)
{
    const bool plain = !word.empty() && word[0] != '-' && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::strchr("_./:+,@%=-", c) != nullptr;
    });
    if (plain)
        return word;
    // An empty word comes out as two quotes, as the shell would otherwise see no word at all.
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

WideGuess GuessWideEncoding(const char* bytes, std::size_t size)
{
    WideGuess guess;
    // Arrays of single characters, not string literals, so that sizeof gives the length of the
    // mark with no terminator counted.
    static const char kUtf32Le[] = {'\xFF', '\xFE', '\0', '\0'};
    static const char kUtf32Be[] = {'\0', '\0', '\xFE', '\xFF'};
    static const char kUtf16Le[] = {'\xFF', '\xFE'};
    static const char kUtf16Be[] = {'\xFE', '\xFF'};
    const auto startsWith
        = [&](const char* mark, std::size_t length) { return size >= length && std::memcmp(bytes, mark, length) == 0; };
    guess.byteOrderMark = true;
    // The UTF-32LE mark begins with the two bytes of the UTF-16LE mark, so the longer one has to
    // be tested first; the other way round such a file would be taken for UTF-16LE.
    if (startsWith(kUtf32Le, sizeof kUtf32Le))
        guess.encoding = WideEncoding::Utf32Le;
    else if (startsWith(kUtf32Be, sizeof kUtf32Be))
        guess.encoding = WideEncoding::Utf32Be;
    else if (startsWith(kUtf16Le, sizeof kUtf16Le))
        guess.encoding = WideEncoding::Utf16Le;
    else if (startsWith(kUtf16Be, sizeof kUtf16Be))
        guess.encoding = WideEncoding::Utf16Be;
    if (guess.encoding != WideEncoding::None)
        return guess;
    guess.byteOrderMark = false;

    std::size_t end = std::min(size, kSample);
    if (std::memchr(bytes, '\0', end) == nullptr)
        return guess;
    // A zero-filled tail would add zeros to all lanes and blur the pattern. The trim also takes
    // the zero half of a last little-endian ASCII character.
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    // From four bytes up each lane holds at least one byte. An empty lane would pass all the tests
    // below, since 0 of 0 satisfies each of them.
    if (end < 4)
        return guess;
    // Zero bytes and all bytes in each of the four lanes of 32-bit units.
    std::size_t zeros[4] = {0, 0, 0, 0};
    // Counted per lane because the end need not fall on a unit: 10 bytes give lanes of 3, 3, 2 and
    // 2.
    std::size_t all[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < end; ++i) {
        ++all[i % 4];
        zeros[i % 4] += At(bytes, i) == 0 ? 1 : 0;
    }
    // "Mostly" zero: at least nine tenths; "hardly": at most one tenth.
    const auto mostly = [&](std::size_t z, std::size_t n) { return z * 10 >= n * 9; };
    const auto half = [&](std::size_t z, std::size_t n) { return z * 2 >= n; };
    const auto hardly = [&](std::size_t z, std::size_t n) { return z * 10 <= n; };
    // Lane 1 is left out of the UTF-32LE test, as characters above U+00FF put bits there. As an
    // example of the 16-bit tests, "<abc" in UTF-16LE is trimmed to 7 bytes: the odd lanes have 3
    // zeros of 3, the even ones 0 of 4, and the result is Utf16Le.
    if (mostly(zeros[2], all[2]) && mostly(zeros[3], all[3]) && hardly(zeros[0], all[0]))
        guess.encoding = WideEncoding::Utf32Le;
    else if (mostly(zeros[0], all[0]) && mostly(zeros[1], all[1]) && hardly(zeros[3], all[3]))
        guess.encoding = WideEncoding::Utf32Be;
    else if (half(zeros[1] + zeros[3], all[1] + all[3]) && hardly(zeros[0] + zeros[2], all[0] + all[2]))
        guess.encoding = WideEncoding::Utf16Le;
    else if (half(zeros[0] + zeros[2], all[0] + all[2]) && hardly(zeros[1] + zeros[3], all[1] + all[3]))
        guess.encoding = WideEncoding::Utf16Be;
    return guess;
}

const char* IconvName(WideEncoding encoding)
{
    switch (encoding) {
    case WideEncoding::Utf16Le:
        return "UTF-16LE";
    case WideEncoding::Utf16Be:
        return "UTF-16BE";
    case WideEncoding::Utf32Le:
        return "UTF-32LE";
    case WideEncoding::Utf32Be:
        return "UTF-32BE";
    case WideEncoding::None:
        break;
    }
    // None has no iconv name; the empty string is no use as the source of a command.
    return "";
}

void LegacyGuess::Add(const std::string& name)
{
    // These flags go from true to false and never back, so one name that does not fit rules the
    // encoding out for the whole file.
    gb18030_ = gb18030_ && Fits(name, Gb18030Step);
    shiftJis_ = shiftJis_ && Fits(name, ShiftJisStep);
    windows1252_ = windows1252_ && Fits(name, Windows1252Step);
    // The end of a name counts as ASCII because Byte gives 0 there, so a final 0xE9 after an "f"
    // is a lone byte, while neither byte of 0xD6 0xD0 between ASCII is. Testing i == 0 first keeps
    // i - 1 from wrapping.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (Byte(name, i) >= 0x80 && (i == 0 || Byte(name, i - 1) < 0x80) && Byte(name, i + 1) < 0x80)
            loneHighByte_ = true;
}

std::vector<LegacyGuess::Candidate> LegacyGuess::Likely() const
{
    std::vector<Candidate> likely;
    const Candidate windows1252{"Windows-1252", "WINDOWS-1252"};
    // This test and the last one exclude each other, so Windows-1252 is listed once at most. The
    // order matters to LegacyAdvice, which builds its command from the first entry.
    if (windows1252_ && loneHighByte_)
        likely.push_back(windows1252);
    if (gb18030_)
        likely.push_back({"GB18030 (GBK)", "GB18030"});
    if (shiftJis_)
        likely.push_back({"Shift_JIS", "SHIFT_JIS"});
    if (windows1252_ && !loneHighByte_)
        likely.push_back(windows1252);
    return likely;
}

std::string LegacyAdvice(const LegacyGuess& guess, const std::string& file)
{
    const std::vector<LegacyGuess::Candidate> likely = guess.Likely();
    std::string advice = "the file is probably in a legacy encoding";
    // With no candidate left, the command carries the word ENCODING for the user to replace.
    if (likely.empty())
        return advice
            + " (GB18030, Windows-1252 and Shift_JIS are common ones, but its bytes fit none of them); convert it with "
            + IconvCommand("ENCODING", file);
    advice += ", by its bytes ";
    // Three candidates read "A, B or C", two read "A or B", and a single one gets no joiner.
    for (std::size_t i = 0; i < likely.size(); ++i)
        advice += std::string(i == 0 ? "" : i + 1 == likely.size() ? " or " : ", ") + likely[i].shown;
    return advice + "; convert it with " + IconvCommand(likely[0].iconv, file);
}

std::string IconvCommand(const std::string& from, const std::string& file)
{
    std::string command = "iconv -f " + ShellWord(from) + " -t UTF-8";
    if (file == "-")
        return command;
    // A name under four characters gets npos, which skips the compare below; the plain subtraction
    // would wrap around.
    const std::size_t dot = file.size() >= 4 ? file.size() - 4 : std::string::npos;
    // "data.xml" becomes "data.utf8.xml" and "data.txt" becomes "data.txt.utf8"; the match is
    // case-sensitive. The output name has to differ from the input, because the shell empties the
    // target of ">" before iconv reads the file.
    const std::string converted = dot != std::string::npos && file.compare(dot, 4, ".xml") == 0
        ? file.substr(0, dot) + ".utf8.xml"
        : file + ".utf8";
    return command + " " + ShellWord(file) + " > " + ShellWord(converted);
}

} // namespace chtypes
