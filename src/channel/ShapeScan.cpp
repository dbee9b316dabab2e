// SPDX-License-Identifier: MIT
// The shape scan: element depth and attributes per element, found by
// reading the text the way TinyXML 2.6's parser reads it.
//
// The scan follows one position through the text exactly as the parser
// advances its own, with a depth counter in place of the parser's recursion.
// Where the parser would stop (an error, top-level text, the end of the text)
// the scan stops too: nothing after that point reaches the tree. Agreement
// matters in both directions: reading a byte as markup that the parser reads
// as text, or the reverse, can shift everything after it, so no rule here is
// "close enough" to the parser's.
//
// Every document is scanned and parsed in the C locale (ScopedCLocale), so
// the character classes TinyXML takes from isspace, isalpha, isalnum and
// tolower are those of the C locale, and the scan holds them as constants:
// white space is ' ' and '\t' to '\r'; letters and digits are ASCII; every
// byte from 127 up counts as a letter (TinyXML's own rule); case folding
// maps 'A' to 'Z' and nothing else, so a byte from 128 up never equals a
// letter of the words TinyXML compares without case ("<?xml", "version",
// "encoding", "standalone", "UTF-8"). Two sets of tables, built at compile
// time, serve the two readings: single-byte (before a declaration decides,
// or after one that names another encoding) and UTF-8.
//
// One lexer reads the grammar (instantiated once for each reading, so that
// its tables are constants); one attribute reader serves elements and the
// declaration, with a policy for what it keeps of a value: nothing, the
// decoded "encoding" value, or, for an observer, what element values lose
// (the character references that single-byte reading cuts, references
// stored as a zero byte, dropped '&'s). The driver at the end keeps the depth and the names of the
// open elements, and moves to UTF-8 reading where a declaration says so.
// No locale function is called on POSIX.
//
// On Windows the C runtime that MinGW links has no per-thread locale, so
// ScopedCLocale cannot act there and TinyXML classifies bytes in the
// caller's locale (where, for example, 0xA0 may be white space). A scan that
// kept the C locale's classes could then read a tag as failed that the
// parser reads on, and miss the nesting behind it. So on Windows the tables
// are filled from the caller's locale at the start of each scan, with the
// same functions and arguments as TinyXML, and case folding calls tolower.
//
// The scan runs before every parse, so it is built for speed as well: one
// table look-up classifies a byte, and its class is carried along so that
// no byte is looked up twice; runs of white space, names and single-byte
// characters go four bytes a round; the bytes that a UTF-8 lead byte covers
// are stepped over unread (the terminator's position, found once with
// strlen, tells whether they hold it); comments, CDATA sections and other
// markup are searched for their end with memchr; a quoted value's quote is
// found sixteen bytes a round where no lead byte can cover it. Without an
// observer, start tags of the common form (name="value" attributes, each
// after white space) are read by a reading of their own that only this form
// takes, and that falls back to the general one at anything else; a tag
// whose bytes, from the white space before it, are those of the last such
// tag up to its first or a later value goes on from that value, since
// reading those bytes depends on nothing else.
#include "channel/ShapeScan.h"

#include <cstdint>
#include <cstring>

#if defined(__GNUC__)
#  define CHANNELTYPE_SCAN_NOINLINE __attribute__((noinline))
#else
#  define CHANNELTYPE_SCAN_NOINLINE
#endif

#if defined(_WIN32)
#  include <cctype>
#  define CHANNELTYPE_SCAN_IN_CALLER_LOCALE 1
#else
#  define CHANNELTYPE_SCAN_IN_CALLER_LOCALE 0
#endif

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

#include <tinyxml.h>

namespace Channel {
namespace Doc {
namespace {

// The lexer reads bytes, so that a byte indexes a table directly.
using Byte = unsigned char;
// The classes of a byte, as bits.
using Class = std::uint16_t;
// The bytes that a character takes by its first byte (1 to 4), or one of
// kStop, kReference, kEnd.
using Step = signed char;

// --- Character classes of the C locale ------------------------------------

// isspace, plus CR and LF (which it holds already).
constexpr bool IsSpace(int byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

constexpr bool IsLetter(int byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

constexpr bool IsDigit(int byte)
{
    return byte >= '0' && byte <= '9';
}

// A name starts with a letter or '_'; every byte from 127 up counts as a letter.
constexpr bool IsNameStart(int byte)
{
    return byte >= 127 || IsLetter(byte) || byte == '_';
}

// A name goes on with letters, digits, '_', '-', '.' and ':' (127 up: letters).
constexpr bool IsNameChar(int byte)
{
    return IsNameStart(byte) || IsDigit(byte) || byte == '-' || byte == '.' || byte == ':';
}

#if CHANNELTYPE_SCAN_IN_CALLER_LOCALE
// tolower of the caller's locale, given the byte as the (possibly negative)
// int that a plain char promotes to, as TinyXML passes it.
int Fold(int byte)
{
    return std::tolower(static_cast<int>(static_cast<char>(byte)));
}
#else
// tolower of the C locale, for the bytes that can equal an ASCII letter: a
// byte from 128 up (negative as a plain char) folds to a value that no ASCII
// byte folds to.
constexpr int Fold(int byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}
#endif

// Bytes that one character takes in UTF-8 reading, by its lead byte. Bytes
// that cannot lead a sequence take one.
constexpr int Utf8Length(int lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

// True when `bytes` starts with `tag` (a prefix test: what follows is not
// looked at), case folded when `ignoreCase`. Stops at the first difference,
// so it never reads past the terminator.
bool StartsWith(const Byte* bytes, const char* tag, bool ignoreCase)
{
    while (*bytes != 0 && *tag != '\0'
        && (ignoreCase ? Fold(*bytes) == Fold(static_cast<Byte>(*tag)) : *bytes == static_cast<Byte>(*tag))) {
        ++bytes;
        ++tag;
    }
    return *tag == '\0';
}

// Bits of a byte's class.
constexpr Class kSpace = 1 << 0;          // IsSpace
constexpr Class kNameStart = 1 << 1;      // IsNameStart
constexpr Class kNameChar = 1 << 2;       // IsNameChar
constexpr Class kMarkLead = 1 << 3;       // 0xEF in UTF-8 reading: a mark that white space skips may start
constexpr Class kPlainNameStart = 1 << 4; // IsNameStart, and not kMarkLead: an element's name right after '<'
constexpr Class kTerminator = 1 << 5;     // '\0', in no other class, so that every run stops there
constexpr Class kGreater = 1 << 6;        // '>'
constexpr Class kSlash = 1 << 7;          // '/'
constexpr Class kEquals = 1 << 8;         // '='
constexpr Class kQuote = 1 << 9;          // '"' and '\''
constexpr Class kDoubleQuote = 1 << 10;   // '"'
constexpr Class kLess = 1 << 11;          // '<'

constexpr Step kStop = 0;       // the end of the text or value: '<' or the quote
constexpr Step kReference = -1; // '&'
constexpr Step kEnd = -2;       // the terminator

// The classes and character steps of one reading.
struct Reading {
    Class classes[256];
    Step doubleQuoted[256]; // in a value in "..."
    Step singleQuoted[256]; // in a value in '...'
    Step text[256];         // in text between elements
    bool utf8;
};

// The C locale's classes.
struct CClasses {
    static constexpr bool Space(int byte) { return IsSpace(byte); }
    static constexpr bool NameStart(int byte) { return IsNameStart(byte); }
    static constexpr bool NameChar(int byte) { return IsNameChar(byte); }
};

#if CHANNELTYPE_SCAN_IN_CALLER_LOCALE
// The caller's locale's classes, as TinyXML asks for them: isspace of the
// byte plus CR and LF; isalpha and isalnum below 127, every byte from 127 up
// a letter.
struct CallerClasses {
    static bool Space(int byte) { return std::isspace(byte) != 0 || byte == '\n' || byte == '\r'; }
    static bool NameStart(int byte) { return (byte < 127 ? std::isalpha(byte) != 0 : true) || byte == '_'; }
    static bool NameChar(int byte)
    {
        return (byte < 127 ? std::isalnum(byte) != 0 : true) || byte == '_' || byte == '-' || byte == '.'
            || byte == ':';
    }
};
#endif

template <class Classes> constexpr Reading MakeReading(bool utf8, bool condense)
{
    Reading reading{};
    reading.utf8 = utf8;
    for (int byte = 0; byte < 256; ++byte) {
        Class bits = 0;
        if (byte == 0) {
            bits = kTerminator;
        } else {
            if (Classes::Space(byte)) {
                bits |= kSpace;
            }
            if (Classes::NameStart(byte)) {
                bits |= kNameStart;
            }
            if (Classes::NameChar(byte)) {
                bits |= kNameChar;
            }
            if (utf8 && byte == 0xEF) {
                bits |= kMarkLead;
            }
            if ((bits & kNameStart) != 0 && (bits & kMarkLead) == 0) {
                bits |= kPlainNameStart;
            }
            bits |= byte == '>' ? kGreater : byte == '/' ? kSlash : byte == '=' ? kEquals : byte == '<' ? kLess : 0;
            if (byte == '"' || byte == '\'') {
                bits |= kQuote;
            }
            if (byte == '"') {
                bits |= kDoubleQuote;
            }
        }
        reading.classes[byte] = bits;

        // A value ends at its own quote (the other quote is a plain
        // character), text at '<'. Text that the parser condenses takes a
        // white-space byte alone, even one that would lead a UTF-8 sequence
        // (the C locale's white space is ASCII, one byte in any reading).
        const Step length = static_cast<Step>(utf8 ? Utf8Length(byte) : 1);
        const Step step = byte == 0 ? kEnd : byte == '&' ? kReference : length;
        reading.doubleQuoted[byte] = byte == '"' ? kStop : step;
        reading.singleQuoted[byte] = byte == '\'' ? kStop : step;
        reading.text[byte] = byte == '<' ? kStop : condense && Classes::Space(byte) ? Step{1} : step;
    }
    return reading;
}

constexpr Reading kSingleByteReading = MakeReading<CClasses>(false, true);
constexpr Reading kUtf8Reading = MakeReading<CClasses>(true, true);

// The digits of both bases by byte, for the scan of a character reference:
// bit 1 a decimal digit, bit 2 a hexadecimal one (either case).
struct DigitTable {
    Byte kind[256];
};

constexpr int DigitValue(int byte, bool hex)
{
    if (IsDigit(byte)) {
        return byte - '0';
    }
    if (hex && byte >= 'a' && byte <= 'f') {
        return byte - 'a' + 10;
    }
    if (hex && byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    return -1;
}

constexpr DigitTable MakeDigitTable()
{
    DigitTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        table.kind[byte]
            = static_cast<Byte>((DigitValue(byte, false) >= 0 ? 1 : 0) | (DigitValue(byte, true) >= 0 ? 2 : 0));
    }
    return table;
}

constexpr DigitTable kDigits = MakeDigitTable();

// --- What the attribute reader keeps of a value ----------------------------
//
// A policy hears of every attribute as it starts (Begin), then receives the
// bytes TinyXML stores for its value, in order: Plain for a run of bytes
// stored as they stand, Named for the byte of a named reference, Dropped for
// an '&' that starts no reference (TinyXML stores nothing for it), and, when
// kNumbers is true, Numeric for a numeric reference with its value.

// A numeric reference's value, as written and as TinyXML sums it up.
struct NumericValue {
    std::uint32_t value; // the value written, modulo 2^32
    bool wide;           // the value written is 2^32 or more
    const Byte* digits;  // the digits, up to the ';'
    const Byte* end;
    bool hex;

    // TinyXML's own sum, in its own types: from the last digit back, each
    // digit times an unsigned (32-bit) multiplier, added into an unsigned
    // long. Its low 32 bits are `value`, so it can be zero only where
    // `value` is; it is zero exactly where TinyXML stores a zero byte in
    // UTF-8 reading.
    unsigned long Stored() const
    {
        unsigned long sum = 0;
        unsigned multiplier = 1;
        for (const Byte* d = end; d != digits;) {
            --d;
            // The product in 32 bits, as TinyXML's, then widened.
            sum += static_cast<unsigned long>(multiplier * static_cast<unsigned>(DigitValue(*d, hex)));
            multiplier *= hex ? 16U : 10U;
        }
        return sum;
    }
};

// Keeps nothing.
struct SkipValue {
    static constexpr bool kNumbers = false;
    void Begin() {}
    void Plain(const Byte*, const Byte*) {}
    void Named(char) {}
    void Dropped(const Byte*) {}
    void Numeric(const Byte*, const Byte*, const NumericValue&) {}
};

// The first bytes of a declaration's "encoding" value as TinyXML stores them
// in single-byte reading (references resolved), up to the value's first zero
// byte. Five bytes decide between "UTF-8", "UTF8" and anything else.
class EncodingValue {
public:
    static constexpr bool kNumbers = true;

    void Clear()
    {
        length_ = 0;
        ended_ = false;
    }

    void Begin() {}

    void Plain(const Byte* from, const Byte* to)
    {
        for (; from != to; ++from) {
            Put(static_cast<char>(*from));
        }
    }

    void Named(char c) { Put(c); }

    void Dropped(const Byte*) {}

    void Numeric(const Byte*, const Byte*, const NumericValue& number) { Put(static_cast<char>(number.value & 0xFFU)); }

    // The encoding the parser switches to: UTF-8 for an empty value or one
    // that starts with "UTF-8" or "UTF8" in any case, single-byte otherwise.
    bool MeansUtf8() const { return length_ == 0 || StartsWithKept("UTF-8") || StartsWithKept("UTF8"); }

private:
    static constexpr int kKept = 5;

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

    bool StartsWithKept(const char* tag) const
    {
        int i = 0;
        while (i < length_ && *tag != '\0' && Fold(static_cast<Byte>(bytes_[i])) == Fold(static_cast<Byte>(*tag))) {
            ++i;
            ++tag;
        }
        return *tag == '\0';
    }

    char bytes_[kKept] = {};
    int length_ = 0;
    bool ended_ = false;
};

// ASCII letters, digits and '_', '-', '.', ':': what an entity's name is made
// of, for telling "&nbsp;" from a lone '&'. Advice only: TinyXML drops the
// '&' either way.
constexpr bool IsEntityNameChar(int byte)
{
    return IsLetter(byte) || IsDigit(byte) || byte == '_' || byte == '-' || byte == '.' || byte == ':';
}

// Reports to an observer what element values lose: the numeric references
// that single-byte reading cuts (value 128 or more, of which TinyXML stores
// only the low 8 bits), the references stored as a zero byte, and the
// dropped '&'s. Counts the attributes so that each fault names its own.
class ObservedValues {
public:
    static constexpr bool kNumbers = true;

    // Used only with an observer.
    ObservedValues(const Byte* text, ScanObserver* observer) : text_(text), observer_(observer) {}

    void SetUtf8(bool utf8) { utf8_ = utf8; }

    void Begin()
    {
        ++attribute_;
        zeroSeen_ = false;
    }

    void Plain(const Byte*, const Byte*) {}
    void Named(char) {}

    void Dropped(const Byte* ampersand)
    {
        const Byte* q = ampersand + 1;
        ValueFaultKind kind = ValueFaultKind::DroppedAmpersand;
        if (IsLetter(*q) || *q == '_' || *q == ':') {
            while (IsEntityNameChar(*q)) {
                ++q;
            }
            if (*q == ';') {
                kind = ValueFaultKind::UnknownEntity;
            }
        }
        const std::size_t length
            = kind == ValueFaultKind::UnknownEntity ? static_cast<std::size_t>(q + 1 - ampersand) : 1;
        observer_->Fault(ValueFault{kind, Offset(ampersand), length, attribute_});
    }

    void Numeric(const Byte* ampersand, const Byte* after, const NumericValue& number)
    {
        const std::size_t length = static_cast<std::size_t>(after - ampersand);
        if (!utf8_ && (number.wide || number.value >= 128)) {
            observer_->Reference(CutReference{Offset(ampersand), length, number.value});
        }
        const bool zero = utf8_ ? number.value == 0 && number.Stored() == 0 : (number.value & 0xFFU) == 0;
        if (zero && !zeroSeen_) {
            zeroSeen_ = true;
            observer_->Fault(ValueFault{ValueFaultKind::ZeroByte, Offset(ampersand), length, attribute_});
        }
    }

private:
    std::size_t Offset(const Byte* at) const { return static_cast<std::size_t>(at - text_); }

    const Byte* text_;
    ScanObserver* observer_;
    std::size_t attribute_ = static_cast<std::size_t>(-1); // the first Begin makes it 0
    bool utf8_ = false;
    bool zeroSeen_ = false;
};

// What a '<' opens, by the bytes that follow it, tested in this order.
enum class Markup {
    Declaration, // "<?xml", any case
    Comment,     // "<!--"
    CData,       // "<![CDATA["
    Unknown,     // any other "<!", and '<' followed by anything but a name start
    Element      // '<' directly followed by a letter or '_'
};

// What the scan's start tags of the common form read, for those after them
// to follow where their bytes are the same. Each entry tells how bytes that
// a tag had led to a value: `start` its '<', with its name of `nameLength`
// bytes and `firstValue` bytes up to its first value (0: none yet); and for
// the next values, where the bytes after the value before began and how
// many of them led to it. Every entry holds whatever tag it came from.
struct SimpleTag {
    static constexpr int kGaps = 2;
    const Byte* start;
    std::size_t nameLength;
    std::size_t firstValue;
    const Byte* gapStart[kGaps];
    std::size_t gapLength[kGaps]; // 0: none yet
};

// --- The lexer -------------------------------------------------------------
//
// Every reading function takes the position of the construct it reads and
// returns the position after it. A null result means that the parser stops
// there: it fails, or it reaches the end of the text. A result that points
// at the terminator ends the scan as well. Where a function takes `bits`, it
// holds the class of the byte at the position passed and receives the class
// of the byte at the position returned. One lexer for each reading, so that
// every table look-up is one load from a constant.
template <bool kUtf8> class Lexer {
public:
#if CHANNELTYPE_SCAN_IN_CALLER_LOCALE
    // `end` is the text's terminator; `reading` the tables of this reading,
    // filled from the caller's locale.
    Lexer(const Byte* end, bool condenseWhiteSpace, const Reading& reading)
        : end_(end), condense_(condenseWhiteSpace), reading_(reading)
    {
    }

    const Reading& Tables() const
    {
        return reading_;
    }
    Class ClassOf(Byte c) const
    {
        return reading_.classes[c];
    }
#else
    // `end` is the text's terminator.
    Lexer(const Byte* end, bool condenseWhiteSpace) : end_(end), condense_(condenseWhiteSpace) {}

    static constexpr const Reading& Tables()
    {
        return kReading;
    }
    static Class ClassOf(Byte c)
    {
        return kReading.classes[c];
    }
#endif

    // White space; in UTF-8 reading also the byte-order mark EF BB BF and the
    // non-characters EF BF BE and EF BF BF, wherever they occur.
    const Byte* SkipSpaceFrom(const Byte* p, Class& bits) const
    {
        for (;;) {
            if ((bits & kSpace) != 0) {
                p = Run(p, kSpace, bits);
            }
            if ((bits & kMarkLead) == 0) {
                return p;
            }
            const Byte second = p[1];
            const Byte third = second != 0 ? p[2] : 0;
            if (!((second == 0xBB && third == 0xBF) || (second == 0xBF && (third == 0xBE || third == 0xBF)))) {
                return p;
            }
            p += 3;
            bits = ClassOf(*p);
        }
    }

    // The same, where `bits` only receives the class.
    const Byte* SkipSpace(const Byte* p, Class& bits) const
    {
        bits = ClassOf(*p);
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
        const Class bits = ClassOf(next);
        if ((bits & kPlainNameStart) != 0) {
            return Markup::Element;
        }
        if (next == '?' && StartsWith(p + 2, "xml", true)) {
            return Markup::Declaration;
        }
        if (next == '!') {
            if (p[2] == '-' && p[3] == '-') {
                return Markup::Comment;
            }
            if (StartsWith(p + 2, "[CDATA[", false)) {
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
        // The other two values are read the same way and dropped.
        EncodingValue dropped;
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
            if (StartsWith(p, "version", true) || StartsWith(p, "standalone", true)) {
                p = DeclarationAttribute(p, dropped);
            } else if (StartsWith(p, "encoding", true)) {
                encoding.Clear();
                p = DeclarationAttribute(p, encoding);
            } else {
                while (*p != '\0' && *p != '>' && (ClassOf(*p) & kSpace) == 0) {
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
    // left as soon as the count passes kMaxAttributesPerElement. `values`
    // receives every attribute value.
    template <class Policy>
    const Byte* StartTag(const Byte* p, const Byte*& name, std::size_t& nameLength, int& attributes, bool& selfClosing,
        bool stopPastLimit, Policy& values) const
    {
        attributes = 0;
        selfClosing = false;
        if ((ClassOf(p[1]) & kPlainNameStart) != 0) {
            name = p + 1;
        } else {
            name = SkipSpace(p + 1);
            if ((ClassOf(*name) & kNameStart) == 0) {
                return nullptr;
            }
        }
        // A name start is a name character too (every letter is alphanumeric).
        Class bits = 0;
        p = NameEnd(name + 1, bits);
        nameLength = static_cast<std::size_t>(p - name);
        for (;;) {
            if ((bits & (kSpace | kMarkLead)) != 0) {
                p = SkipSpaceFrom(p, bits);
            }
            // '\0', '/' and '>' are tested before an attribute; a name start
            // (none of them) starts one.
            if ((bits & kNameStart) == 0) {
                if ((bits & kGreater) != 0) {
                    return p + 1;
                }
                if ((bits & kSlash) != 0 && p[1] == '>') {
                    selfClosing = true;
                    return p + 2;
                }
                return nullptr; // '\0', a '/' alone, or no name start
            }
            p = Attribute(p, bits, values);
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

    // A value that starts with a multi-byte character takes up to this many
    // characters by their steps before its quote is searched for, and those
    // steps go no further than four bytes each.
    static constexpr int kStepsFirst = 6;
    static constexpr std::ptrdiff_t kStepsReach = 4 * std::ptrdiff_t{kStepsFirst};

    // What the bytes of an earlier start tag led to, for a tag that starts
    // with them.
    struct Known {
        std::size_t firstValue;  // the offset of its first value (0: nothing is known)
        std::size_t nameLength;  // its name's length
        std::size_t secondValue; // the offset of its second value, where the first one is
                                 // known to be read (0: it is not)
    };

    // The start tag of the common form, read without a policy: '<', a name,
    // then attributes each after white space as name="value" (no white space
    // around the '='), then white space and "/>" or '>'. Returns the position
    // after the tag as StartTag would, with the same name, count and
    // selfClosing; or null for any other form, which StartTag then reads.
    // `p` points at a '<'.
    //
    // Sibling elements mostly start with the same bytes up to their first
    // value (`<child id="`). Reading those bytes depends on nothing else,
    // so where they are the bytes of `last` (the last tag read here), the
    // tag goes on from its first value as that one did, and so on from
    // value to value. A caller that knows the tag to start with the bytes of
    // an earlier one passes what they led to as `known`.
    const Byte* SimpleStartTag(const Byte* p, const Byte*& name, std::size_t& nameLength, int& attributes,
        bool& selfClosing, SimpleTag& last, const Known& known) const
    {
        const Class* const classes = Tables().classes;
        const Step* const steps = Tables().doubleQuoted;
        int count = 0;
        // A value's characters up to its quote; then the byte after that
        // quote, or null where the value runs to the end, a reference in it
        // fails or it passes the limit.
        const auto value = [this, steps, &count](const Byte* q) -> const Byte* {
            Step step = steps[*q];
            // A value that starts with a multi-byte character is mostly a
            // short name, which its steps take faster: its first characters
            // go by them, and only a longer one is searched for its quote.
            // (Those steps cannot pass the terminator, which lies further
            // than they go; a character that the terminator cuts short ends
            // the text, and no byte after it is read.)
            if (step > 1 && end_ - q > kStepsReach) {
                for (int i = 0; i < kStepsFirst && step > 0; ++i) {
                    q += step;
                    step = steps[*q];
                }
            }
            if (step != kStop) {
                const Byte* const quote = step > 0 ? QuoteAhead(q, steps) : nullptr;
                q = quote != nullptr ? quote : StepsToQuote(q);
                if (q == nullptr)
                    return nullptr;
            }
            return ++count > kMaxAttributesPerElement ? nullptr : q + 1;
        };
        const Byte* q = nullptr;
        int gaps = 0; // the values after the first read so far
        if (known.firstValue != 0 || (last.firstValue != 0 && SharedPrefix(p, last.start) >= last.firstValue)) {
            if (known.firstValue != 0) {
                last.firstValue = known.firstValue;
                last.nameLength = known.nameLength;
            }
            name = p + 1;
            nameLength = last.nameLength;
            last.start = p;
            if (known.secondValue != 0) {
                count = 1;
                gaps = 1;
                q = value(p + known.secondValue);
            } else {
                q = value(p + last.firstValue);
            }
            if (q == nullptr)
                return nullptr;
            // The values after it, as long as what leads to each is the same.
            for (; gaps < SimpleTag::kGaps && last.gapLength[gaps] != 0
                 && SharedPrefix(q, last.gapStart[gaps]) >= last.gapLength[gaps];
                 ++gaps) {
                last.gapStart[gaps] = q;
                q = value(q + last.gapLength[gaps]);
                if (q == nullptr)
                    return nullptr;
            }
        } else {
            if ((classes[p[1]] & kPlainNameStart) == 0)
                return nullptr;
            q = p + 2;
            while ((classes[*q] & kNameChar) != 0)
                ++q;
            name = p + 1;
            nameLength = static_cast<std::size_t>(q - name);
            gaps = -1; // the first value is still to come
        }
        for (;;) {
            const Byte* const gap = q;
            Class bits = classes[*q];
            if ((bits & kSpace) != 0) {
                do
                    bits = classes[*++q];
                while ((bits & kSpace) != 0);
                // An attribute's name; not 0xEF, which may start a mark that
                // white space takes.
                if ((bits & kPlainNameStart) != 0) {
                    ++q;
                    while ((classes[*q] & kNameChar) != 0)
                        ++q;
                    if (q[0] != '=' || q[1] != '"')
                        return nullptr;
                    q += 2;
                    if (gaps < 0) {
                        last.start = p;
                        last.nameLength = nameLength;
                        last.firstValue = static_cast<std::size_t>(q - p);
                    } else if (gaps < SimpleTag::kGaps) {
                        last.gapStart[gaps] = gap;
                        last.gapLength[gaps] = static_cast<std::size_t>(q - gap);
                    }
                    ++gaps;
                    q = value(q);
                    if (q == nullptr)
                        return nullptr;
                    continue;
                }
            }
            if ((bits & kGreater) != 0) {
                selfClosing = false;
                ++q;
                break;
            }
            if ((bits & kSlash) != 0 && q[1] == '>') {
                selfClosing = true;
                q += 2;
                break;
            }
            return nullptr;
        }
        attributes = count;
        return q;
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
        SkipValue skip;
        p = Chars(condense_ ? p : raw, Tables().text, skip);
        // The parser fails unless something follows the '<'.
        return (p != nullptr && p[1] != '\0') ? p : nullptr;
    }

private:
    // An attribute, from its name's first byte: the name, white space, '=',
    // white space, then a value in '...' or "..." (read as Chars reads) or a
    // bare value up to white space, '/' or '>', in which a quote fails the
    // parse and nothing is decoded. A name that runs to the terminator fails
    // at the '=' test.
    template <class Policy> const Byte* Attribute(const Byte* p, Class& bits, Policy& values) const
    {
        values.Begin();
        p = NameEnd(p + 1, bits);
        if ((bits & (kSpace | kMarkLead)) != 0) {
            p = SkipSpaceFrom(p, bits);
        }
        if ((bits & kEquals) == 0) {
            return nullptr;
        }
        ++p;
        bits = ClassOf(*p);
        if ((bits & (kSpace | kMarkLead)) != 0) {
            p = SkipSpaceFrom(p, bits);
        }
        if ((bits & kQuote) != 0) {
            // One call for each table, so that each one is read as a constant.
            if ((bits & kDoubleQuote) != 0) {
                p = QuotedValue<'"'>(p + 1, Tables().doubleQuoted, values);
            } else {
                p = QuotedValue<'\''>(p + 1, Tables().singleQuoted, values);
            }
            if (p == nullptr) {
                return nullptr;
            }
            ++p;
            bits = ClassOf(*p);
            return p;
        }
        if ((bits & kTerminator) != 0) {
            return nullptr;
        }
        // The parser keeps what it read of a value that fails.
        const Byte* const value = p;
        while ((bits & (kTerminator | kSpace | kSlash | kGreater)) == 0) {
            if ((bits & kQuote) != 0) {
                values.Plain(value, p);
                return nullptr;
            }
            bits = ClassOf(*++p);
        }
        values.Plain(value, p);
        return p;
    }

    // A quoted value from its first character to its quote (kQuote, whose
    // table `steps` is), as Chars reads it; a value whose quote QuoteAhead
    // finds holds no reference, and all its bytes are stored as they stand.
    template <char kQuote, class Policy>
    const Byte* QuotedValue(const Byte* first, const Step (&steps)[256], Policy& values) const
    {
        if (const Byte* const quote = QuoteAhead<kQuote>(first, steps)) {
            values.Plain(first, quote);
            return quote;
        }
        return Chars(first, steps, values);
    }

    // A declaration's attribute, whose name the caller has found after white
    // space: the same reading as an element's. (Its own policy type keeps one
    // caller for each instantiation of Attribute, which the compiler inlines.)
    template <class Policy> const Byte* DeclarationAttribute(const Byte* p, Policy& values) const
    {
        if ((ClassOf(*p) & kNameStart) == 0) {
            return nullptr;
        }
        Class bits = 0;
        return Attribute(p, bits, values);
    }

    // The quote (kQuote) that ends a value whose characters start at `q`,
    // found sixteen bytes a round: the first kQuote or '&' from `q` on is a
    // kQuote that no lead byte before it can cover (none of the three bytes
    // before it takes more bytes than lie between), so stepping from `q` by
    // the characters' lengths (`steps`, the value's table) lands on it. Null
    // where it is not so, or where the rounds would pass the terminator: the
    // steps decide then.
    template <char kQuote = '"'> const Byte* QuoteAhead(const Byte* q, const Step* steps) const
    {
#if defined(__SSE2__)
        const Byte* const start = q;
        for (; end_ - q >= 16; q += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kQuote)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')))));
            if (found == 0)
                continue;
            const Byte* const quote = q + __builtin_ctz(found);
            if (*quote != static_cast<Byte>(kQuote))
                return nullptr;
            // The bytes before it in this round and the rounds before: only
            // a lead byte (0x80 and up) may cover it.
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes)) & ((1u << (quote - q)) - 1u);
            if ((high == 0 && q == start) || (steps[quote[-1]] <= 1 && steps[quote[-2]] <= 2 && steps[quote[-3]] <= 3))
                return quote;
            return nullptr;
        }
#else
        (void)q;
        (void)steps;
#endif
        return nullptr;
    }

public:
    // The quote that ends a double-quoted value, read by Chars from `q` (a
    // character's first byte); null where the value runs to the end or a
    // reference fails. Out of line: it takes only what QuoteAhead does not.
    CHANNELTYPE_SCAN_NOINLINE const Byte* StepsToQuote(const Byte* q) const
    {
        SkipValue skip;
        return Chars(q, Tables().doubleQuoted, skip);
    }

    // How many of the first kBytes (16 or 32) bytes at `p` and at `other`
    // (which is before `p`) are the same, up to the first that differs; 0
    // where kBytes bytes from `p` would pass the terminator.
    template <int kBytes = 16> std::size_t SharedPrefix(const Byte* p, const Byte* other) const
    {
        static_assert(kBytes == 16 || kBytes == 32, "one or two rounds");
        if (end_ - p < kBytes)
            return 0;
#if defined(__SSE2__)
        const auto same = [](const Byte* a, const Byte* b) {
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)))));
        };
        std::uint32_t equal = same(p, other);
        if (kBytes == 32 && equal == 0xFFFFu)
            equal |= same(p + 16, other + 16) << 16;
        const std::uint64_t differ = ~std::uint64_t{equal};
        return static_cast<std::size_t>(__builtin_ctzll(differ));
#else
        std::size_t n = 0;
        while (n < kBytes && p[n] == other[n])
            ++n;
        return n;
#endif
    }

    // True when the bytes at `p` are those at `other` (which is before
    // `p`) at the positions of `same` (bit i: byte i), and at those of
    // `hole` each a character of one byte that ends no value and starts no
    // reference (not '"', '&', 0x80 and up); compared over `rounds` (2 to
    // 4) rounds of sixteen bytes. False where they would pass the
    // terminator.
    bool SameAroundPlainHole(
        const Byte* p, const Byte* other, std::size_t rounds, std::uint64_t same, std::uint64_t hole) const
    {
        if (static_cast<std::size_t>(end_ - p) < 16 * rounds)
            return false;
#if defined(__SSE2__)
        std::uint64_t differ = 0;
        std::uint64_t odd = 0;
        const auto round = [p, other, &differ, &odd](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(other + at));
            const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, before)));
            const unsigned special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes,
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&'))))));
            differ |= std::uint64_t{~equal & 0xFFFFu} << at;
            odd |= std::uint64_t{special} << at;
        };
        round(0);
        round(16);
        if (rounds > 2) {
            round(32);
            if (rounds > 3)
                round(48);
        }
#else
        std::uint64_t differ = 0;
        std::uint64_t odd = 0;
        for (std::size_t i = 0; i < 16 * rounds; ++i) {
            differ |= std::uint64_t{p[i] != other[i]} << i;
            odd |= std::uint64_t{p[i] >= 0x80 || p[i] == '"' || p[i] == '&'} << i;
        }
#endif
        return ((differ & same) | (odd & hole)) == 0;
    }

private:
    // The first byte from `p` (at most the terminator) on that is `c`, or
    // null if the text ends first.
    const Byte* Find(const Byte* p, Byte c) const
    {
        return static_cast<const Byte*>(std::memchr(p, c, static_cast<std::size_t>(end_ - p)));
    }

    // The first byte from `p` on that is no name character.
    const Byte* NameEnd(const Byte* p, Class& bits) const
    {
        bits = ClassOf(*p);
        return (bits & kNameChar) != 0 ? Run(p, kNameChar, bits) : p;
    }

    // From `p`, whose class `bits` has `in`, to the first byte whose class
    // has not. Four bytes a round; a byte is read only when the one before it
    // is in the run, so never past the terminator (which is in no run).
    const Byte* Run(const Byte* p, Class in, Class& bits) const
    {
        const Class* const classes = Tables().classes;
        for (;;) {
            if (((bits = classes[p[1]]) & in) == 0) {
                return p + 1;
            }
            if (((bits = classes[p[2]]) & in) == 0) {
                return p + 2;
            }
            if (((bits = classes[p[3]]) & in) == 0) {
                return p + 3;
            }
            if (((bits = classes[p[4]]) & in) == 0) {
                return p + 4;
            }
            p += 4;
        }
    }

    // Characters of text or of a quoted value, by the steps of the one or the
    // other, up to a byte whose step is kStop; returns its position, or null
    // where the text ends first or a reference fails the parse. In UTF-8
    // reading a lead byte takes its whole sequence without looking at the
    // bytes it covers: a '<', a quote or an '&' among them is not seen; a
    // sequence cut short by the terminator ends the text (the parser lands
    // on the zero bytes after it). '&' starts a reference.
    template <class Policy> const Byte* Chars(const Byte* p, const Step (&steps)[256], Policy& values) const
    {
        for (;;) {
            const Byte* const run = p;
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
            values.Plain(run, p);
            if (step == 1) {
                continue;
            }
            if (step == kStop) {
                return p;
            }
            if (step == kEnd) {
                return nullptr;
            }
            p = Reference(p, values);
            if (p == nullptr) {
                return nullptr;
            }
        }
    }

    // A reference after '&':
    // - "&#x" or "&#" and a byte: runs to the next ';' anywhere after it. The
    //   bytes before that ';', back to the nearest 'x' (hexadecimal) or '#'
    //   (decimal), must be digits of that base, or the parser fails. So
    //   "&#x<a>x;" is one reference that hides the "<a>". Only a lowercase
    //   'x' makes it hexadecimal. Its value is that of those digits.
    // - "&amp;", "&lt;", "&gt;", "&quot;", "&apos;": one byte each.
    // - any other '&' is one byte, which the parser drops from the value.
    // References in values reach the policy (its Numeric, Named, Dropped).
    template <class Policy> static const Byte* Reference(const Byte* p, Policy& values)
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
            const Byte* digits = p + (hex ? 3 : 2);
            const Byte* q = digits;
            bool allDigits = true;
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
                allDigits = *q == stop;
                digits = q + 1;
            }
            if (!allDigits) {
                return nullptr;
            }
            if constexpr (Policy::kNumbers) {
                const std::uint64_t base = hex ? 16 : 10;
                NumericValue number{0, false, digits, q, hex};
                std::uint64_t value = 0;
                for (const Byte* d = digits; d != q; ++d) {
                    value = value * base + static_cast<std::uint64_t>(DigitValue(*d, hex));
                    if ((value >> 32) != 0) {
                        number.wide = true;
                        value &= 0xFFFFFFFFU;
                    }
                }
                number.value = static_cast<std::uint32_t>(value);
                values.Numeric(p, q + 1, number);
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
            values.Dropped(p);
            return p + 1;
        }
        values.Named(value);
        return after;
    }

    static constexpr const Reading& kReading = kUtf8 ? kUtf8Reading : kSingleByteReading;

    const Byte* end_;
    bool condense_;
#if CHANNELTYPE_SCAN_IN_CALLER_LOCALE
    const Reading& reading_;
#endif
};

// --- The driver ------------------------------------------------------------

// The names of the open elements, kept for the first levels so that an end
// tag can be matched as the parser matches it. One level past the limit is
// enough for every document the limit lets through.
constexpr int kKeptNames = kMaxNestingDepth + 1;

struct OpenName {
    const Byte* text;
    std::size_t length;
};

// What the scan carries from one reading to the next.
struct ScanState {
    const Byte* text;
    const Byte* end;
    bool condense;
    bool stopPastLimit;
    ScanObserver* observer;
    // With an observer: what element values lose. It lives for the whole
    // scan, as it counts the attributes.
    ObservedValues* observed;
    ShapeScan shape;
    bool encodingKnown;
    int depth;
    const Byte* p; // where reading goes on; null once the scan ends
    OpenName names[kKeptNames];
#if CHANNELTYPE_SCAN_IN_CALLER_LOCALE
    Reading readings[2]; // single-byte and UTF-8, from the caller's locale
#endif
};

// Where the last start tag of the common form that followed white space
// began its reading (`from`), and how far from there its '<' and its
// first value were. White space and such a tag are read the same way
// wherever their bytes are the same, so where the bytes that follow a
// construct are those up to that value, reading goes on from the value.
// Where its second value starts within 64 bytes of `from`, a text that
// differs only in the first value, and there holds only characters of one
// byte, goes on from the second.
struct Follow {
    const Byte* from;
    std::size_t toTag;
    std::size_t toValue;
    std::size_t nameLength;
    std::size_t toSecond; // 0: no second value to go on from
    std::uint64_t same;   // the bytes before the second value but the first value's
    std::uint64_t hole;   // the first value's characters
    std::size_t rounds;   // rounds of sixteen bytes that cover them all
};

// Bits 0 to n - 1 (n at most 64).
constexpr std::uint64_t LowBits(std::size_t n)
{
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1u;
}

// The follow record of the start tag at `at`, read in full in the common
// form from `raw` on, whose record is `tag`.
Follow MakeFollow(const Byte* raw, const Byte* at, const SimpleTag& tag)
{
    const std::size_t toTag = static_cast<std::size_t>(at - raw);
    const std::size_t toValue = toTag + tag.firstValue;
    if (toValue > 32)
        return Follow{};
    Follow follow{raw, toTag, toValue, tag.nameLength, 0, 0, 0, 2};
    // Its second value (its record after the first value is the tag's own,
    // not an earlier tag's, when it lies after the tag's '<'). What its first
    // value holds does not matter: a tag that follows has characters of one
    // byte there, which its own reading steps over up to the same quote.
    if (tag.gapLength[0] != 0 && tag.gapStart[0] > at) {
        const Byte* const quote = tag.gapStart[0] - 1;
        const std::size_t toSecond = static_cast<std::size_t>(tag.gapStart[0] + tag.gapLength[0] - raw);
        if (toSecond <= 64) {
            follow.toSecond = toSecond;
            follow.hole = LowBits(static_cast<std::size_t>(quote - raw)) & ~LowBits(toValue);
            follow.same = LowBits(toSecond) & ~follow.hole;
            follow.rounds = toSecond > 32 ? (toSecond + 15) / 16 : 2;
        }
    }
    return follow;
}

// Scans from s.p in one reading, to the end of the scan (s.p null) or to a
// declaration that switches to the other reading (s.p after it).
template <bool kUtf8> void ScanIn(ScanState& s)
{
#if CHANNELTYPE_SCAN_IN_CALLER_LOCALE
    const Lexer<kUtf8> lexer(s.end, s.condense, s.readings[kUtf8 ? 1 : 0]);
#else
    const Lexer<kUtf8> lexer(s.end, s.condense);
#endif
    SkipValue skip;
    SimpleTag lastSimple{};
    Follow follow{};
    const bool simpleTags = s.observer == nullptr;
    ShapeScan& shape = s.shape;
    const bool stopPastLimit = s.stopPastLimit;
    const Byte* p = s.p;
    int depth = s.depth;
    int maxDepth = shape.maxDepth;
    int maxAttributes = shape.maxAttributes;
    const Byte* raw = p; // where the white space before `p` began
    Class bits = 0;      // the class of *p
    for (;;) {
        typename Lexer<kUtf8>::Known known{0, 0, 0};
        bool element = false;
        const bool mayFollow = follow.toValue != 0;
        if (mayFollow && follow.toSecond != 0
            && lexer.SameAroundPlainHole(raw, follow.from, follow.rounds, follow.same, follow.hole)) {
            p = raw + follow.toTag;
            known = {follow.toValue - follow.toTag, follow.nameLength, follow.toSecond - follow.toTag};
            element = true;
        } else if (mayFollow && lexer.template SharedPrefix<32>(raw, follow.from) >= follow.toValue) {
            p = raw + follow.toTag;
            known = {follow.toValue - follow.toTag, follow.nameLength, 0};
            element = true;
        } else if (p = lexer.SkipSpace(raw, bits); (bits & kLess) == 0) {
            if ((bits & kTerminator) != 0 || depth == 0) {
                p = nullptr; // text at top level ends the document, without error
                break;
            }
            p = lexer.Text(p, raw);
        } else if (p[1] == '/' && depth > 0) {
            if (depth <= kKeptNames) {
                const OpenName& open = s.names[depth - 1];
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
                element = true;
            } else if (markup == Markup::Comment) {
                p = lexer.Comment(p);
            } else if (markup == Markup::Declaration) {
                const Byte* const declaration = p;
                EncodingValue encoding;
                p = lexer.Declaration(p, encoding);
                // The first top-level declaration decides, also when it fails
                // (the parser keeps what it read of it).
                if (depth == 0 && !s.encodingKnown) {
                    const bool utf8 = encoding.MeansUtf8();
                    s.encodingKnown = true;
                    shape.encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Legacy;
                    shape.encodingSource = EncodingSource::Declaration;
                    shape.encodingOffset = static_cast<std::size_t>(declaration - s.text);
                    if (utf8 != kUtf8 && p != nullptr) {
                        break; // on in the other reading
                    }
                }
            } else if (markup == Markup::CData) {
                p = lexer.CData(p);
            } else {
                p = lexer.Unknown(p);
            }
        }
        if (element) {
            // The element joins the tree even when its start tag fails.
            const Byte* const at = p;
            const int level = depth + 1;
            if (level > maxDepth) {
                maxDepth = level;
                // The first element past the limit is always a new
                // deepest one, and one level past it.
                if (level == kMaxNestingDepth + 1) {
                    shape.depthOffset = static_cast<std::size_t>(at - s.text);
                    if (stopPastLimit) {
                        p = nullptr;
                        break;
                    }
                }
            }
            const Byte* name = nullptr;
            std::size_t nameLength = 0;
            int attributes = 0;
            bool selfClosing = false;
            const Byte* simple = nullptr;
            if (simpleTags) {
                simple = lexer.SimpleStartTag(p, name, nameLength, attributes, selfClosing, lastSimple, known);
                // A tag read in full, or one that followed only up to its
                // first value (its second no longer where the record has
                // it), makes the record; but a record that goes on to a
                // second value is not given up for one that cannot (a
                // group's, between sub-types).
                if (simple != nullptr && known.secondValue == 0 && lastSimple.start == at
                    && lastSimple.firstValue != 0) {
                    const Follow made = MakeFollow(raw, at, lastSimple);
                    if (made.toSecond != 0 || follow.toSecond == 0)
                        follow = made;
                }
            }
            if (simple != nullptr) {
                p = simple;
            } else if (simpleTags) {
                p = lexer.StartTag(p, name, nameLength, attributes, selfClosing, stopPastLimit, skip);
            } else {
                s.observed->SetUtf8(kUtf8);
                p = lexer.StartTag(p, name, nameLength, attributes, selfClosing, stopPastLimit, *s.observed);
            }
            if (attributes > maxAttributes) {
                maxAttributes = attributes;
                // The first element past the limit is a new maximum.
                if (attributes > kMaxAttributesPerElement && shape.attributesOffset == kNoOffset) {
                    shape.attributesOffset = static_cast<std::size_t>(at - s.text);
                    if (stopPastLimit) {
                        p = nullptr;
                        break;
                    }
                }
            }
            if (p != nullptr && !selfClosing) {
                if (level <= kKeptNames) {
                    s.names[level - 1] = OpenName{name, nameLength};
                }
                depth = level;
            }
        }
        if (p == nullptr) {
            break;
        }
        raw = p;
    }
    s.p = p;
    s.depth = depth;
    shape.maxDepth = maxDepth;
    shape.maxAttributes = maxAttributes;
}

ShapeScan Scan(const char* start, std::size_t length, bool stopPastLimit, ScanObserver* observer)
{
    ScanState s;
    s.shape = ShapeScan{0, 0, kNoOffset, kNoOffset, TextEncoding::Legacy, EncodingSource::Neither, kNoOffset};
    if (start == nullptr || *start == '\0') {
        return s.shape;
    }
    s.text = reinterpret_cast<const Byte*>(start);
    s.end = s.text + length;
    s.condense = TiXmlBase::IsWhiteSpaceCondensed();
    s.stopPastLimit = stopPastLimit;
    s.observer = observer;
    ObservedValues observed(s.text, observer);
    s.observed = &observed;
    s.depth = 0;
    s.p = s.text;
#if CHANNELTYPE_SCAN_IN_CALLER_LOCALE
    s.readings[0] = MakeReading<CallerClasses>(false, s.condense);
    s.readings[1] = MakeReading<CallerClasses>(true, s.condense);
#endif

    // The encoding is undetermined (single-byte reading) until a byte-order
    // mark at the very start (UTF-8) or the first top-level declaration
    // settles it. The scan switches reading at most once.
    const bool byteOrderMark = s.text[0] == 0xEF && s.text[1] == 0xBB && s.text[2] == 0xBF;
    s.encodingKnown = byteOrderMark;
    if (byteOrderMark) {
        s.shape.encoding = TextEncoding::Utf8;
        s.shape.encodingSource = EncodingSource::ByteOrderMark;
        s.shape.encodingOffset = 0;
    } else {
        ScanIn<false>(s);
    }
    if (s.p != nullptr) {
        ScanIn<true>(s);
    }
    return s.shape;
}

} // namespace

void ScanObserver::Fault(const ValueFault&) {}

ShapeScan ScanShape(const char* text, ScanMode mode, ScanObserver* observer)
{
    return Scan(text, text != nullptr ? std::strlen(text) : 0, mode == ScanMode::StopPastLimit, observer);
}

ShapeScan ScanShape(const char* text, std::size_t length, ScanMode mode, ScanObserver* observer)
{
    return Scan(text, length, mode == ScanMode::StopPastLimit, observer);
}

bool WithinShapeLimits(const char* text)
{
    const ShapeScan shape = Scan(text, text != nullptr ? std::strlen(text) : 0, true, nullptr);
    return shape.depthOffset == kNoOffset && shape.attributesOffset == kNoOffset;
}

} // namespace Doc
} // namespace Channel
