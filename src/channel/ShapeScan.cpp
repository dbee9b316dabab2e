// The shape shape scan: element depth and attributes per element, found by
// reading the text the way TinyXML 2.6's parser reads it.
//
// The scan follows one position through the text exactly as the parser
// advances its own, with a depth counter in place of the parser's recursion.
// Where the parser would stop (an error, top-level text, the end of the text)
// the scan stops too: nothing after that point reaches the tree. Agreement
// matters in both directions: reading a byte as markup that the parser reads
// as text, or the reverse, can shift everything after it, so no rule here is
// "close enough" to the parser's. The character classes (white space,
// letters, case folding) come from the same C library functions with the
// same arguments as TinyXML, so both agree under any locale. Each scan
// fills tables from those functions when it starts, so the locale in force
// then decides, as it does for the parse that follows.
//
// The scan runs before every parse, so it is built for speed as well: one
// table look-up classifies a byte, and its class is carried along so that
// no byte is looked up twice; runs of white space, names and single-byte
// characters go four bytes a round; the bytes that a UTF-8 lead byte covers
// are stepped over unread (the terminator's position, found once with
// strlen, tells whether they hold it); comments, CDATA sections and other
// markup are searched for their end with memchr.
#include "ShapeScan.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include <tinyxml.h>

namespace Channel {
namespace Doc {
namespace {

// The lexer reads bytes, so that a byte indexes a table directly.
using Byte = unsigned char;
// The classes of a byte, as bits.
using Class = std::uint16_t;

// --- Character classes ---------------------------------------------------
//
// These functions define the classes; the lexer's tables hold their values
// for every byte.

// White space: isspace of the byte, plus CR and LF.
bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
}

// A name starts with a letter or '_'; every byte from 127 up counts as a letter.
bool IsNameStart(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return (byte < 127 ? std::isalpha(byte) != 0 : true) || c == '_';
}

// A name goes on with letters, digits, '_', '-', '.' and ':' (127 up: letters).
bool IsNameChar(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return (byte < 127 ? std::isalnum(byte) != 0 : true) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Bytes that one character takes in UTF-8 reading, by its lead byte. Bytes
// that cannot lead a sequence take one.
int Utf8Length(char lead)
{
    const unsigned char byte = static_cast<unsigned char>(lead);
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return 4;
    }
    return 1;
}

// Case folding for the case-blind comparisons. The byte goes to tolower as
// the (possibly negative) int that a plain char promotes to, as TinyXML
// passes it; UTF-8 reading leaves values from 128 up alone (only reachable
// where char is unsigned).
int Fold(char c, bool utf8)
{
    const int value = c;
    if (utf8 && value >= 128) {
        return value;
    }
    return std::tolower(value);
}

// True when `text` starts with `tag` (a prefix test: what follows is not
// looked at). Stops at the first difference, so it never reads past the
// terminator.
bool StartsWith(const Byte* bytes, const char* tag, bool ignoreCase, bool utf8)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    while (*text != '\0' && *tag != '\0' && (ignoreCase ? Fold(*text, utf8) == Fold(*tag, utf8) : *text == *tag)) {
        ++text;
        ++tag;
    }
    return *tag == '\0';
}

constexpr int DigitValue(Byte c, bool hex)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The digits of both bases by byte, for the scan of a character reference:
// bit 1 a decimal digit, bit 2 a hexadecimal one.
struct DigitTable {
    Byte kind[256];
};

constexpr DigitTable MakeDigitTable()
{
    DigitTable table{};
    for (int i = 0; i < 256; ++i) {
        const Byte c = static_cast<Byte>(i);
        table.kind[i] = static_cast<Byte>((DigitValue(c, false) >= 0 ? 1 : 0) | (DigitValue(c, true) >= 0 ? 2 : 0));
    }
    return table;
}

constexpr DigitTable kDigits = MakeDigitTable();

// The first bytes of a declaration's "encoding" value, decoded as TinyXML
// stores them (entities resolved), up to the value's first zero byte. Five
// bytes decide between "UTF-8", "UTF8" and anything else.
class EncodingValue {
public:
    void Clear()
    {
        length_ = 0;
        ended_ = false;
    }

    void Put(char c)
    {
        if (ended_) {
            return;
        }
        if (c == '\0') {
            ended_ = true; // the value is read as a C string from here on
        } else if (length_ < kKept) {
            bytes_[length_++] = c;
        }
    }

    // The encoding the parser switches to: UTF-8 for an empty value or one
    // that starts with "UTF-8" or "UTF8" in any case, legacy otherwise. The
    // comparison folds case with the undetermined encoding's rules.
    bool MeansUtf8() const { return length_ == 0 || StartsWithKept("UTF-8") || StartsWithKept("UTF8"); }

private:
    static constexpr int kKept = 5;

    bool StartsWithKept(const char* tag) const
    {
        int i = 0;
        while (i < length_ && *tag != '\0' && Fold(bytes_[i], false) == Fold(*tag, false)) {
            ++i;
            ++tag;
        }
        return *tag == '\0';
    }

    char bytes_[kKept] = {};
    int length_ = 0;
    bool ended_ = false;
};

// What a '<' opens, by the bytes that follow it, tested in this order.
enum class Markup {
    Declaration, // "<?xml", any case
    Comment,     // "<!--"
    CData,       // "<![CDATA["
    Unknown,     // any other "<!", and '<' followed by anything but a name start
    Element      // '<' directly followed by a letter or '_'
};

// --- The lexer -----------------------------------------------------------
//
// Every reading function takes the position of the construct it reads and
// returns the position after it. A null result means that the parser stops
// there: it fails, or it reaches the end of the text. A result that points
// at the terminator ends the scan as well.
class Lexer {
public:
    // Bits of class_.
    static constexpr Class kSpace = 1 << 0;           // IsSpace
    static constexpr Class kNameStart = 1 << 1;       // IsNameStart
    static constexpr Class kNameChar = 1 << 2;        // IsNameChar
    static constexpr Class kFoldsToQuestion = 1 << 3; // not zero, and folds as '?' does
    static constexpr Class kSkippedSpace = 1 << 4;    // IsSpace, except 0xEF in UTF-8 reading
    static constexpr Class kMarkLead = 1 << 5;        // 0xEF in UTF-8 reading
    static constexpr Class kAttributeStart = 1 << 6;  // IsNameStart, and not one of '\0', '/', '>'
    static constexpr Class kPlainNameStart = 1 << 7;  // IsNameStart, and none of '!', kFoldsToQuestion,
                                                      // kSkippedSpace, kMarkLead
    static constexpr Class kTerminator = 1 << 8;      // '\0'
    static constexpr Class kGreater = 1 << 9;         // '>'
    static constexpr Class kSlash = 1 << 10;          // '/'
    static constexpr Class kEquals = 1 << 11;         // '='
    static constexpr Class kQuote = 1 << 12;          // '"' and '\''
    static constexpr Class kDoubleQuote = 1 << 13;    // '"'
    static constexpr Class kLess = 1 << 14;           // '<'

    // `end` is the text's terminator.
    Lexer(const Byte* end, bool condenseWhiteSpace, bool utf8) : end_(end), utf8_(utf8), condense_(condenseWhiteSpace)
    {
        FillTables();
    }

    void SetUtf8(bool utf8)
    {
        if (utf8 != utf8_) {
            utf8_ = utf8;
            FillTables();
        }
    }

    // White space; in UTF-8 reading also the byte-order mark EF BB BF and the
    // non-characters EF BF BE and EF BF BF, wherever they occur. `bits`
    // holds the class of *p, and receives the class of the byte it stops at.
    const Byte* SkipSpaceFrom(const Byte* p, Class& bits) const
    {
        for (;;) {
            if ((bits & kSkippedSpace) != 0) {
                p = Run(p, kSkippedSpace, bits);
            }
            if ((bits & kMarkLead) == 0) {
                return p;
            }
            // 0xEF in UTF-8 reading: the three-byte sequences are tested
            // before white space.
            const Byte second = p[1];
            const Byte third = second != 0 ? p[2] : 0;
            if ((second == 0xBB && third == 0xBF) || (second == 0xBF && (third == 0xBE || third == 0xBF))) {
                p += 3;
            } else if ((bits & kSpace) != 0) {
                ++p;
            } else {
                return p;
            }
            bits = class_[*p];
        }
    }

    // The same, where `bits` only receives the class.
    const Byte* SkipSpace(const Byte* p, Class& bits) const
    {
        bits = class_[*p];
        return SkipSpaceFrom(p, bits);
    }

    const Byte* SkipSpace(const Byte* p) const
    {
        Class bits = 0;
        return SkipSpace(p, bits);
    }

    // `p` points at a '<'.
    Markup Classify(const Byte* p) const
    {
        const Byte next = p[1];
        const Class bits = class_[next];
        if ((bits & kPlainNameStart) != 0) {
            return Markup::Element;
        }
        if ((bits & kFoldsToQuestion) != 0 && StartsWith(p + 2, "xml", true, utf8_)) {
            return Markup::Declaration;
        }
        if (next == '!') {
            if (p[2] == '-' && p[3] == '-') {
                return Markup::Comment;
            }
            if (StartsWith(p + 2, "[CDATA[", false, utf8_)) {
                return Markup::CData;
            }
            return Markup::Unknown;
        }
        // No white space is allowed between '<' and the name here.
        return (bits & kNameStart) != 0 ? Markup::Element : Markup::Unknown;
    }

    // A comment runs to the first "-->" after "<!--" (nothing is decoded).
    // Unterminated, it runs to the end of the text.
    const Byte* Comment(const Byte* p) const
    {
        for (p += 4; (p = Find(p, '-')) != nullptr; ++p) {
            if (p[1] == '-' && p[2] == '>') {
                return p + 3;
            }
        }
        return nullptr;
    }

    // A CDATA section runs to the first "]]>" after "<![CDATA[", byte by byte.
    const Byte* CData(const Byte* p) const
    {
        for (p += 9; (p = Find(p, ']')) != nullptr; ++p) {
            if (p[1] == ']' && p[2] == '>') {
                return p + 3;
            }
        }
        return nullptr;
    }

    // Anything else that starts with '<' (a DOCTYPE with its internal subset,
    // "<?name", "< a", "<1", an end tag at top level) runs to the first '>'.
    const Byte* Unknown(const Byte* p) const
    {
        p = Find(p + 1, '>');
        return p != nullptr ? p + 1 : nullptr;
    }

    // "<?xml" and then, until a '>' that is not inside a value: the
    // attributes "version", "encoding" and "standalone" (prefixes, any case),
    // read as element attributes are; anything else is skipped up to white
    // space or '>'. `encoding` receives the last "encoding" value.
    const Byte* Declaration(const Byte* p, EncodingValue& encoding) const
    {
        encoding.Clear();
        p += 5;
        while (*p != '\0') {
            if (*p == '>') {
                return p + 1;
            }
            p = SkipSpace(p);
            if (*p == '\0') {
                return nullptr;
            }
            if (StartsWith(p, "version", true, utf8_) || StartsWith(p, "standalone", true, utf8_)) {
                p = Attribute(p, nullptr);
            } else if (StartsWith(p, "encoding", true, utf8_)) {
                encoding.Clear();
                p = Attribute(p, &encoding);
            } else {
                while (*p != '\0' && *p != '>' && (class_[*p] & kSpace) == 0) {
                    ++p;
                }
            }
            if (p == nullptr) {
                return nullptr;
            }
        }
        return nullptr;
    }

    // An element's start tag: '<', white space, a name, then attributes up
    // to "/>" (`selfClosing` set) or '>'. `name` receives the name's first
    // byte and `nameLength` its length; `attributes` counts the attributes
    // read, also when the tag then fails. With `stopPastLimit` the tag is
    // left as soon as the count passes kMaxAttributesPerElement.
    const Byte* StartTag(const Byte* p, const Byte*& name, std::size_t& nameLength, int& attributes, bool& selfClosing,
        bool stopPastLimit) const
    {
        attributes = 0;
        selfClosing = false;
        if ((class_[p[1]] & kPlainNameStart) != 0) {
            name = p + 1;
        } else {
            name = SkipSpace(p + 1);
            if ((class_[*name] & kNameStart) == 0) {
                return nullptr;
            }
        }
        // A name start is a name character too (every letter is alphanumeric).
        Class bits = 0;
        p = NameEnd(name + 1, bits);
        nameLength = static_cast<std::size_t>(p - name);
        for (;;) {
            if ((bits & (kSkippedSpace | kMarkLead)) != 0) {
                p = SkipSpaceFrom(p, bits);
            }
            // '\0', '/' and '>' are tested before an attribute: a name start
            // that is none of them starts one.
            if ((bits & kAttributeStart) == 0) {
                if ((bits & kGreater) != 0) {
                    return p + 1;
                }
                if ((bits & kSlash) != 0 && p[1] == '>') {
                    selfClosing = true;
                    return p + 2;
                }
                return nullptr; // '\0', a '/' alone, or no name start
            }
            p = NameEnd(p + 1, bits);
            p = ValueAfterName(p, bits);
            if (p == nullptr || (bits & kTerminator) != 0) {
                return nullptr;
            }
            // A repeated name fails the parse. The scan compares no names
            // (that is the parser's quadratic step), so it counts on: an
            // over-count only past the point where the parser stops.
            ++attributes;
            if (stopPastLimit && attributes > kMaxAttributesPerElement) {
                return p;
            }
        }
    }

    // The end tag of the element whose name is `name` (`length` bytes: all
    // the name characters from its start on): "</", exactly that name, white
    // space, '>'. Without the name (deeper than the names kept) any end tag
    // is taken to match: the parser would fail at a wrong one, and whatever
    // follows a failure is never built.
    const Byte* EndTag(const Byte* p, const Byte* name, std::size_t length) const
    {
        p += 2;
        if (name == nullptr) {
            p = Find(p, '>');
            return p != nullptr ? p + 1 : nullptr;
        }
        // Byte by byte: the terminator differs from every name byte, so the
        // comparison stops there at the latest.
        for (std::size_t i = 0; i < length; ++i) {
            if (p[i] != name[i]) {
                return nullptr;
            }
        }
        p = SkipSpace(p + length);
        return *p == '>' ? p + 1 : nullptr;
    }

    // Text inside an element, up to the next '<' that is not swallowed by a
    // character step. `p` is the text's first byte after white space, `raw`
    // the position before that white space: when white space is kept the
    // parser reads the text from there.
    const Byte* Text(const Byte* p, const Byte* raw) const
    {
        p = SkipChars(condense_ ? p : raw, textSteps_);
        // The parser fails unless something follows the '<'.
        return (p != nullptr && p[1] != '\0') ? p : nullptr;
    }

private:
    // The step tables give the number of bytes that a character takes by
    // its first byte (1 to 4), or one of these.
    using Step = signed char;
    static constexpr Step kStop = 0;       // the end of the text or value: '<' or the quote
    static constexpr Step kReference = -1; // '&'
    static constexpr Step kEnd = -2;       // the terminator

    // Fills the tables from the class functions, for the current reading.
    void FillTables()
    {
        const int question = Fold('?', utf8_);
        for (int i = 0; i < 256; ++i) {
            const char c = static_cast<char>(i);
            Class bits = 0;
            if (c == '\0') {
                // The terminator is in no other class, so that every run
                // stops there.
                bits = kTerminator;
            } else {
                if (IsSpace(c)) {
                    bits |= kSpace;
                    if (!(utf8_ && i == 0xEF)) {
                        bits |= kSkippedSpace;
                    }
                }
                if (IsNameStart(c)) {
                    bits |= kNameStart;
                    if (c != '/' && c != '>') {
                        bits |= kAttributeStart;
                    }
                }
                if (IsNameChar(c)) {
                    bits |= kNameChar;
                }
                if (Fold(c, utf8_) == question) {
                    bits |= kFoldsToQuestion;
                }
                if (utf8_ && i == 0xEF) {
                    bits |= kMarkLead;
                }
                // A name start after '<' that leaves no doubt: the start of
                // an element's name, with no white space to skip first.
                if ((bits & kNameStart) != 0 && (bits & (kFoldsToQuestion | kSkippedSpace | kMarkLead)) == 0
                    && c != '!') {
                    bits |= kPlainNameStart;
                }
                bits |= c == '>' ? kGreater : c == '/' ? kSlash : c == '=' ? kEquals : c == '<' ? kLess : 0;
                if (c == '"' || c == '\'') {
                    bits |= kQuote;
                }
                if (c == '"') {
                    bits |= kDoubleQuote;
                }
            }
            class_[i] = bits;

            // A value reads every byte with StepChar, and ends at its quote
            // (the other quote is a plain character). Text stops at '\0' and
            // '<' before anything else, then steps over condensed white space
            // byte by byte and reads the rest with StepChar.
            const Step length = static_cast<Step>(utf8_ ? Utf8Length(c) : 1);
            const Step step = c == '\0' ? kEnd : c == '&' ? kReference : length;
            doubleQuotedSteps_[i] = c == '"' ? kStop : step;
            singleQuotedSteps_[i] = c == '\'' ? kStop : step;
            if (c == '<') {
                textSteps_[i] = kStop;
            } else if (c != '\0' && condense_ && IsSpace(c)) {
                textSteps_[i] = 1;
            } else {
                textSteps_[i] = step;
            }
        }
    }

    // The first byte from `p` (at most the terminator) on that is `c`, or
    // null if the text ends first.
    const Byte* Find(const Byte* p, Byte c) const
    {
        return static_cast<const Byte*>(std::memchr(p, c, static_cast<std::size_t>(end_ - p)));
    }

    // The first byte from `p` on that is no name character; `bits`
    // receives its class.
    const Byte* NameEnd(const Byte* p, Class& bits) const
    {
        bits = class_[*p];
        return (bits & kNameChar) != 0 ? Run(p, kNameChar, bits) : p;
    }

    // From `p`, whose class `bits` has `in`, to the first byte whose class
    // has not; `bits` receives that class. Four bytes a round; a byte is read
    // only when the one before it is in the run, so never past the
    // terminator (which is in no run).
    const Byte* Run(const Byte* p, Class in, Class& bits) const
    {
        for (;;) {
            if (((bits = class_[p[1]]) & in) == 0) {
                return p + 1;
            }
            if (((bits = class_[p[2]]) & in) == 0) {
                return p + 2;
            }
            if (((bits = class_[p[3]]) & in) == 0) {
                return p + 3;
            }
            if (((bits = class_[p[4]]) & in) == 0) {
                return p + 4;
            }
            p += 4;
        }
    }

    // Characters of text or of a quoted value as StepChar reads them, by
    // the step table for the one or the other, up to a byte whose step is
    // kStop. Returns its position, or null where the text ends first or a
    // reference fails the parse.
    const Byte* SkipChars(const Byte* p, const Step (&steps)[256]) const
    {
        for (;;) {
            // Single-byte characters, four a round.
            for (;;) {
                if (steps[p[0]] != 1) {
                    break;
                }
                if (steps[p[1]] != 1) {
                    p += 1;
                    break;
                }
                if (steps[p[2]] != 1) {
                    p += 2;
                    break;
                }
                if (steps[p[3]] != 1) {
                    p += 3;
                    break;
                }
                p += 4;
            }
            // UTF-8 sequences: the bytes a lead byte covers are not looked
            // at, but the terminator among them ends the text.
            Step step = steps[*p];
            while (step > 1) {
                p += step;
                if (p > end_) {
                    return nullptr;
                }
                step = steps[*p];
            }
            if (step == 1) {
                continue;
            }
            if (step == kStop) {
                return p;
            }
            if (step == kEnd) {
                return nullptr;
            }
            p = Reference(p, nullptr);
            if (p == nullptr) {
                return nullptr;
            }
        }
    }

    // One character of text or of a quoted value. In UTF-8 reading a lead
    // byte takes its whole sequence without looking at the bytes it covers:
    // a '<', a quote or an '&' among them is not seen. A sequence cut short
    // by the terminator ends the text (the parser lands on the zero bytes
    // after it). Otherwise '&' starts a reference; `decoded` (legacy reading
    // only) receives the byte the parser stores. SkipChars reads the same
    // way without decoding.
    const Byte* StepChar(const Byte* p, EncodingValue* decoded) const
    {
        if (utf8_) {
            const int length = Utf8Length(static_cast<char>(*p));
            if (length > 1) {
                for (int i = 1; i < length; ++i) {
                    if (p[i] == '\0') {
                        return p + i;
                    }
                }
                return p + length;
            }
        }
        if (*p == '&') {
            return Reference(p, decoded);
        }
        if (decoded != nullptr) {
            decoded->Put(static_cast<char>(*p));
        }
        return p + 1;
    }

    // A reference after '&':
    // - "&#x" or "&#" and a byte: runs to the next ';' anywhere after it. The
    //   bytes before that ';', back to the nearest 'x' (hexadecimal) or '#'
    //   (decimal), must be digits of that base, or the parser fails. So
    //   "&#x<a>x;" is one reference that hides the "<a>". Only a lowercase
    //   'x' makes it hexadecimal.
    // - "&amp;", "&lt;", "&gt;", "&quot;", "&apos;": one byte each.
    // - any other '&' is one byte, which the parser drops from the value.
    static const Byte* Reference(const Byte* p, EncodingValue* decoded)
    {
        if (p[1] == '#' && p[2] != '\0') {
            const bool hex = p[2] == 'x';
            if (hex && p[3] == '\0') {
                return nullptr;
            }
            // One pass forward to the ';', noting whether everything since
            // the last 'x' or '#' (the one at the start, if no later one) is
            // a digit: the same test as walking back from the ';'.
            const Byte stop = hex ? 'x' : '#';
            const Byte digit = hex ? 2 : 1;
            const Byte* q = p + (hex ? 3 : 2);
            bool digits = true;
            for (;; ++q) {
                // A digit changes nothing (neither 'x' nor '#' is one).
                if ((kDigits.kind[*q] & digit) != 0) {
                    continue;
                }
                if (*q == ';') {
                    break;
                }
                if (*q == '\0') {
                    return nullptr;
                }
                digits = *q == stop;
            }
            if (!digits) {
                return nullptr;
            }
            if (decoded != nullptr) {
                unsigned value = 0;
                unsigned weight = 1;
                for (const Byte* d = q - 1; *d != stop; --d) {
                    value += weight * static_cast<unsigned>(DigitValue(*d, hex));
                    weight *= hex ? 16U : 10U;
                }
                decoded->Put(static_cast<char>(value & 0xFFU));
            }
            return q + 1;
        }
        // The named references, compared byte by byte so that the first
        // difference (at the latest the terminator) ends the comparison.
        const Byte* after = nullptr;
        char value = '\0';
        switch (p[1]) {
        case 'a':
            if (p[2] == 'm' && p[3] == 'p' && p[4] == ';') {
                after = p + 5;
                value = '&';
            } else if (p[2] == 'p' && p[3] == 'o' && p[4] == 's' && p[5] == ';') {
                after = p + 6;
                value = '\'';
            }
            break;
        case 'l':
            if (p[2] == 't' && p[3] == ';') {
                after = p + 4;
                value = '<';
            }
            break;
        case 'g':
            if (p[2] == 't' && p[3] == ';') {
                after = p + 4;
                value = '>';
            }
            break;
        case 'q':
            if (p[2] == 'u' && p[3] == 'o' && p[4] == 't' && p[5] == ';') {
                after = p + 6;
                value = '"';
            }
            break;
        default:
            break;
        }
        if (after == nullptr) {
            return p + 1;
        }
        if (decoded != nullptr) {
            decoded->Put(value);
        }
        return after;
    }

    // An attribute: a name, white space, '=', white space, then a value in
    // '...' or "..." (read character by character, see StepChar) or a bare
    // value up to white space, '/' or '>', in which a quote fails the parse.
    // The caller has skipped the white space before the name. This is the
    // declaration's reading, which can decode the value; ValueAfterName reads
    // an element's attributes the same way.
    const Byte* Attribute(const Byte* p, EncodingValue* decoded) const
    {
        if ((class_[*p] & kNameStart) == 0) {
            return nullptr;
        }
        Class bits = 0;
        p = NameEnd(p + 1, bits);
        if (*p == '\0') {
            return nullptr;
        }
        p = SkipSpace(p);
        if (*p != '=') {
            return nullptr;
        }
        p = SkipSpace(p + 1);
        if (*p == '\0') {
            return nullptr;
        }
        if (*p == '\'' || *p == '"') {
            const Byte quote = *p++;
            while (*p != '\0' && *p != quote) {
                p = StepChar(p, decoded);
                if (p == nullptr) {
                    return nullptr;
                }
            }
            return *p == quote ? p + 1 : nullptr;
        }
        while (*p != '\0' && (class_[*p] & kSpace) == 0 && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"') {
                return nullptr;
            }
            if (decoded != nullptr) {
                decoded->Put(static_cast<char>(*p));
            }
            ++p;
        }
        return p;
    }

    // An element's attribute from the end of its name (`bits`: the class of
    // the byte there) to the end of its value, where `bits` receives the
    // class of the byte that follows. A name that runs to the terminator
    // fails at the '=' test.
    const Byte* ValueAfterName(const Byte* p, Class& bits) const
    {
        if ((bits & (kSkippedSpace | kMarkLead)) != 0) {
            p = SkipSpaceFrom(p, bits);
        }
        if ((bits & kEquals) == 0) {
            return nullptr;
        }
        ++p;
        bits = class_[*p];
        if ((bits & (kSkippedSpace | kMarkLead)) != 0) {
            p = SkipSpaceFrom(p, bits);
        }
        if ((bits & kQuote) != 0) {
            p = SkipChars(p + 1, (bits & kDoubleQuote) != 0 ? doubleQuotedSteps_ : singleQuotedSteps_);
            if (p == nullptr) {
                return nullptr;
            }
            ++p;
            bits = class_[*p];
            return p;
        }
        if ((bits & kTerminator) != 0) {
            return nullptr;
        }
        // A bare value.
        while ((bits & (kTerminator | kSpace | kSlash | kGreater)) == 0) {
            if ((bits & kQuote) != 0) {
                return nullptr;
            }
            bits = class_[*++p];
        }
        return p;
    }

    Class class_[256];            // the class bits of every byte
    Step doubleQuotedSteps_[256]; // the steps in a value in "..."
    Step singleQuotedSteps_[256]; // the steps in a value in '...'
    Step textSteps_[256];         // the steps in text
    const Byte* end_;
    bool utf8_;
    bool condense_;
};

// The names of the open elements, kept for the first levels so that an end
// tag can be matched as the parser matches it. One level past the limit is
// enough for every document the limit lets through.
constexpr int kKeptNames = kMaxNestingDepth + 1;

struct OpenName {
    const Byte* text;
    std::size_t length;
};

ShapeScan Scan(const char* start, bool stopPastLimit)
{
    ShapeScan shape{0, 0, kNoOffset, kNoOffset, TextEncoding::Legacy, EncodingSource::Neither, kNoOffset};
    if (start == nullptr || *start == '\0') {
        return shape;
    }
    const Byte* text = reinterpret_cast<const Byte*>(start);

    // The encoding is undetermined until a byte-order mark at the very start
    // (UTF-8) or the first top-level declaration settles it.
    const bool byteOrderMark = StartsWith(text, "\xEF\xBB\xBF", false, false);
    bool encodingKnown = byteOrderMark;
    if (byteOrderMark) {
        shape.encoding = TextEncoding::Utf8;
        shape.encodingSource = EncodingSource::ByteOrderMark;
        shape.encodingOffset = 0;
    }
    Lexer lexer(text + std::strlen(start), TiXmlBase::IsWhiteSpaceCondensed(), byteOrderMark);

    OpenName names[kKeptNames];
    EncodingValue encoding;
    int depth = 0;
    int maxDepth = 0;
    int maxAttributes = 0;
    const Byte* raw = text;
    Class bits = 0; // the class of *p
    const Byte* p = lexer.SkipSpace(text, bits);
    for (;;) {
        if ((bits & Lexer::kLess) == 0) {
            if ((bits & Lexer::kTerminator) != 0 || depth == 0) {
                break; // text at top level ends the document, without error
            }
            p = lexer.Text(p, raw);
        } else if (p[1] == '/' && depth > 0) {
            if (depth <= kKeptNames) {
                const OpenName& open = names[depth - 1];
                p = lexer.EndTag(p, open.text, open.length);
            } else {
                p = lexer.EndTag(p, nullptr, 0);
            }
            if (p != nullptr) {
                --depth;
            }
        } else {
            const Markup markup = lexer.Classify(p);
            if (markup == Markup::Element) {
                // The element joins the tree even when its start tag fails.
                const Byte* const element = p;
                const int level = depth + 1;
                if (level > maxDepth) {
                    maxDepth = level;
                    // The first element past the limit is always a new
                    // deepest one, and one level past it.
                    if (level == kMaxNestingDepth + 1) {
                        shape.depthOffset = static_cast<std::size_t>(element - text);
                        if (stopPastLimit) {
                            break;
                        }
                    }
                }
                const Byte* name = nullptr;
                std::size_t nameLength = 0;
                int attributes = 0;
                bool selfClosing = false;
                p = lexer.StartTag(p, name, nameLength, attributes, selfClosing, stopPastLimit);
                if (attributes > maxAttributes) {
                    maxAttributes = attributes;
                    // The first element past the limit is a new maximum.
                    if (attributes > kMaxAttributesPerElement && shape.attributesOffset == kNoOffset) {
                        shape.attributesOffset = static_cast<std::size_t>(element - text);
                        if (stopPastLimit) {
                            break;
                        }
                    }
                }
                if (p != nullptr && !selfClosing) {
                    if (level <= kKeptNames) {
                        names[level - 1] = OpenName{name, nameLength};
                    }
                    depth = level;
                }
            } else if (markup == Markup::Comment) {
                p = lexer.Comment(p);
            } else if (markup == Markup::Declaration) {
                const Byte* const declaration = p;
                p = lexer.Declaration(p, encoding);
                if (depth == 0 && !encodingKnown) {
                    lexer.SetUtf8(encoding.MeansUtf8());
                    encodingKnown = true;
                    shape.encoding = encoding.MeansUtf8() ? TextEncoding::Utf8 : TextEncoding::Legacy;
                    shape.encodingSource = EncodingSource::Declaration;
                    shape.encodingOffset = static_cast<std::size_t>(declaration - text);
                }
            } else if (markup == Markup::CData) {
                p = lexer.CData(p);
            } else {
                p = lexer.Unknown(p);
            }
        }
        if (p == nullptr) {
            break;
        }
        raw = p;
        p = lexer.SkipSpace(p, bits);
    }
    shape.maxDepth = maxDepth;
    shape.maxAttributes = maxAttributes;
    return shape;
}

} // namespace

ShapeScan ScanShape(const char* text, ScanMode mode, ScanObserver* observer)
{
    // TODO(shape scan owner): report cut references to the observer.
    static_cast<void>(observer);
    return Scan(text, mode == ScanMode::StopPastLimit);
}

bool WithinShapeLimits(const char* text)
{
    const ShapeScan shape = Scan(text, true);
    return shape.depthOffset == kNoOffset && shape.attributesOffset == kNoOffset;
}

} // namespace Doc
} // namespace Channel
