// The shape pre-scan: element depth and attributes per element, found by
// reading the text the way TinyXML 2.6's parser reads it.
//
// The scan follows one position through the text exactly as the parser
// advances its own, with a depth counter in place of the parser's recursion.
// Where the parser would stop (an error, top-level text, the end of the text)
// the scan stops too: nothing after that point reaches the tree. Agreement
// matters in both directions: reading a byte as markup that the parser reads
// as text, or the reverse, can shift everything after it, so no rule here is
// "close enough" to the parser's. The character classes (white space,
// letters, case folding) call the same C library functions with the same
// arguments as TinyXML, so both agree under any locale.
#include "NestingScan.h"

#include <cctype>
#include <cstring>

#include <tinyxml.h>

namespace Channel {
namespace Doc {
namespace {

// --- Character classes ---------------------------------------------------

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
bool StartsWith(const char* text, const char* tag, bool ignoreCase, bool utf8)
{
    while (*text != '\0' && *tag != '\0'
           && (ignoreCase ? Fold(*text, utf8) == Fold(*tag, utf8) : *text == *tag)) {
        ++text;
        ++tag;
    }
    return *tag == '\0';
}

int DigitValue(char c, bool hex)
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
            ended_ = true;    // the value is read as a C string from here on
        } else if (length_ < kKept) {
            bytes_[length_++] = c;
        }
    }

    // The encoding the parser switches to: UTF-8 for an empty value or one
    // that starts with "UTF-8" or "UTF8" in any case, legacy otherwise. The
    // comparison folds case with the undetermined encoding's rules.
    bool MeansUtf8() const
    {
        return length_ == 0 || StartsWithKept("UTF-8") || StartsWithKept("UTF8");
    }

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
    Declaration,  // "<?xml", any case
    Comment,      // "<!--"
    CData,        // "<![CDATA["
    Unknown,      // any other "<!", and '<' followed by anything but a name start
    Element       // '<' directly followed by a letter or '_'
};

// --- The lexer -----------------------------------------------------------
//
// Every reading function takes the position of the construct it reads and
// returns the position after it. A null result means that the parser stops
// there: it fails, or it reaches the end of the text. A result that points
// at the terminator ends the scan as well.
class Lexer {
public:
    explicit Lexer(bool condenseWhiteSpace) : condense_(condenseWhiteSpace) {}

    bool Utf8() const { return utf8_; }
    void SetUtf8(bool utf8) { utf8_ = utf8; }

    // White space; in UTF-8 reading also the byte-order mark EF BB BF and the
    // non-characters EF BF BE and EF BF BF, wherever they occur.
    const char* SkipSpace(const char* p) const
    {
        for (;;) {
            if (utf8_ && static_cast<unsigned char>(p[0]) == 0xEF) {
                const unsigned char second = static_cast<unsigned char>(p[1]);
                const unsigned char third = second != 0 ? static_cast<unsigned char>(p[2]) : 0;
                if ((second == 0xBB && third == 0xBF) || (second == 0xBF && (third == 0xBE || third == 0xBF))) {
                    p += 3;
                    continue;
                }
            }
            if (*p == '\0' || !IsSpace(*p)) {
                return p;
            }
            ++p;
        }
    }

    Markup Classify(const char* p) const
    {
        if (StartsWith(p, "<?xml", true, utf8_)) {
            return Markup::Declaration;
        }
        if (StartsWith(p, "<!--", false, utf8_)) {
            return Markup::Comment;
        }
        if (StartsWith(p, "<![CDATA[", false, utf8_)) {
            return Markup::CData;
        }
        if (StartsWith(p, "<!", false, utf8_)) {
            return Markup::Unknown;
        }
        // No white space is allowed between '<' and the name here.
        return IsNameStart(p[1]) ? Markup::Element : Markup::Unknown;
    }

    // A comment runs to the first "-->" after "<!--" (nothing is decoded).
    static const char* Comment(const char* p)
    {
        for (p += 4; *p != '\0'; ++p) {
            if (p[0] == '-' && p[1] == '-' && p[2] == '>') {
                return p + 3;
            }
        }
        return p;
    }

    // A CDATA section runs to the first "]]>" after "<![CDATA[", byte by byte.
    static const char* CData(const char* p)
    {
        for (p += 9; *p != '\0'; ++p) {
            if (p[0] == ']' && p[1] == ']' && p[2] == '>') {
                return p + 3;
            }
        }
        return nullptr;
    }

    // Anything else that starts with '<' (a DOCTYPE with its internal subset,
    // "<?name", "< a", "<1", an end tag at top level) runs to the first '>'.
    static const char* Unknown(const char* p)
    {
        for (++p; *p != '\0'; ++p) {
            if (*p == '>') {
                return p + 1;
            }
        }
        return p;
    }

    // "<?xml" and then, until a '>' that is not inside a value: the
    // attributes "version", "encoding" and "standalone" (prefixes, any case),
    // read as element attributes are; anything else is skipped up to white
    // space or '>'. `encoding` receives the last "encoding" value.
    const char* Declaration(const char* p, EncodingValue& encoding) const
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
                while (*p != '\0' && *p != '>' && !IsSpace(*p)) {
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
    // byte; `attributes` counts the attributes read, also when the tag then
    // fails. With `stopPastLimit` the tag is left as soon as the count passes
    // kMaxAttributesPerElement.
    const char* StartTag(const char* p, const char*& name, int& attributes, bool& selfClosing,
                         bool stopPastLimit) const
    {
        attributes = 0;
        selfClosing = false;
        p = SkipSpace(p + 1);
        name = p;
        if (!IsNameStart(*p)) {
            return nullptr;
        }
        p = NameEnd(p);
        while (*p != '\0') {
            p = SkipSpace(p);
            if (*p == '\0') {
                return nullptr;
            }
            if (*p == '/') {
                if (p[1] != '>') {
                    return nullptr;
                }
                selfClosing = true;
                return p + 2;
            }
            if (*p == '>') {
                return p + 1;
            }
            p = Attribute(p, nullptr);
            if (p == nullptr || *p == '\0') {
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
        return nullptr;
    }

    // The end tag of the element whose name starts at `name`: "</", exactly
    // that name, white space, '>'. Without the name (deeper than the names
    // kept) any end tag is taken to match: the parser would fail at a wrong
    // one, and whatever follows a failure is never built.
    const char* EndTag(const char* p, const char* name) const
    {
        p += 2;
        if (name == nullptr) {
            while (*p != '\0' && *p != '>') {
                ++p;
            }
            return *p == '>' ? p + 1 : nullptr;
        }
        for (; IsNameChar(*name); ++name, ++p) {
            if (*p != *name) {
                return nullptr;
            }
        }
        p = SkipSpace(p);
        return *p == '>' ? p + 1 : nullptr;
    }

    // Text inside an element, up to the next '<' that is not swallowed by a
    // character step. `p` is the text's first byte after white space, `raw`
    // the position before that white space: when white space is kept the
    // parser reads the text from there.
    const char* Text(const char* p, const char* raw) const
    {
        if (!condense_) {
            p = raw;
        }
        while (*p != '\0' && *p != '<') {
            if (condense_ && IsSpace(*p)) {
                ++p;    // condensed white space is stepped over byte by byte
                continue;
            }
            p = StepChar(p, nullptr);
            if (p == nullptr) {
                return nullptr;
            }
        }
        // The parser fails unless something follows the '<'.
        return (*p != '\0' && p[1] != '\0') ? p : nullptr;
    }

private:
    static const char* NameEnd(const char* p)
    {
        while (IsNameChar(*p)) {
            ++p;
        }
        return p;
    }

    // One character of text or of a quoted value. In UTF-8 reading a lead
    // byte takes its whole sequence without looking at the bytes it covers:
    // a '<', a quote or an '&' among them is not seen. A sequence cut short
    // by the terminator ends the text (the parser lands on the zero bytes
    // after it). Otherwise '&' starts a reference; `decoded` (legacy reading
    // only) receives the byte the parser stores.
    const char* StepChar(const char* p, EncodingValue* decoded) const
    {
        if (utf8_) {
            const int length = Utf8Length(*p);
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
            decoded->Put(*p);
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
    static const char* Reference(const char* p, EncodingValue* decoded)
    {
        if (p[1] == '#' && p[2] != '\0') {
            const bool hex = p[2] == 'x';
            if (hex && p[3] == '\0') {
                return nullptr;
            }
            const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
            if (semicolon == nullptr) {
                return nullptr;
            }
            const char stop = hex ? 'x' : '#';
            unsigned value = 0;
            unsigned weight = 1;
            for (const char* q = semicolon - 1; *q != stop; --q) {
                const int digit = DigitValue(*q, hex);
                if (digit < 0) {
                    return nullptr;
                }
                value += weight * static_cast<unsigned>(digit);
                weight *= hex ? 16U : 10U;
            }
            if (decoded != nullptr) {
                decoded->Put(static_cast<char>(value & 0xFFU));
            }
            return semicolon + 1;
        }
        static const struct {
            const char* text;
            std::size_t length;
            char value;
        } kNamed[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
        for (const auto& named : kNamed) {
            if (std::strncmp(named.text, p, named.length) == 0) {
                if (decoded != nullptr) {
                    decoded->Put(named.value);
                }
                return p + named.length;
            }
        }
        return p + 1;
    }

    // An attribute: a name, white space, '=', white space, then a value in
    // '...' or "..." (read character by character, see StepChar) or a bare
    // value up to white space, '/' or '>', in which a quote fails the parse.
    const char* Attribute(const char* p, EncodingValue* decoded) const
    {
        p = SkipSpace(p);
        if (!IsNameStart(*p)) {
            return nullptr;
        }
        p = NameEnd(p);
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
            const char quote = *p++;
            while (*p != '\0' && *p != quote) {
                p = StepChar(p, decoded);
                if (p == nullptr) {
                    return nullptr;
                }
            }
            return *p == quote ? p + 1 : nullptr;
        }
        while (*p != '\0' && !IsSpace(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"') {
                return nullptr;
            }
            if (decoded != nullptr) {
                decoded->Put(*p);
            }
            ++p;
        }
        return p;
    }

    bool utf8_ = false;
    bool condense_;
};

// The names of the open elements, kept for the first levels so that an end
// tag can be matched as the parser matches it. One level past the limit is
// enough for every document the limit lets through.
constexpr int kKeptNames = kMaxNestingDepth + 1;

ShapeScan Scan(const char* text, bool stopPastLimit)
{
    ShapeScan shape{0, 0, kNoOffset, kNoOffset};
    if (text == nullptr || *text == '\0') {
        return shape;
    }

    Lexer lexer(TiXmlBase::IsWhiteSpaceCondensed());
    // The encoding is undetermined until a byte-order mark at the very start
    // (UTF-8) or the first top-level declaration settles it.
    bool encodingKnown = false;
    if (StartsWith(text, "\xEF\xBB\xBF", false, false)) {
        lexer.SetUtf8(true);
        encodingKnown = true;
    }

    const char* names[kKeptNames] = {};
    EncodingValue encoding;
    int depth = 0;
    const char* raw = text;
    const char* p = lexer.SkipSpace(text);
    while (p != nullptr && *p != '\0') {
        if (*p != '<') {
            if (depth == 0) {
                break;    // text at top level ends the document, without error
            }
            p = lexer.Text(p, raw);
        } else if (depth > 0 && p[1] == '/') {
            p = lexer.EndTag(p, depth <= kKeptNames ? names[depth - 1] : nullptr);
            if (p != nullptr) {
                --depth;
            }
        } else {
            switch (lexer.Classify(p)) {
            case Markup::Declaration:
                p = lexer.Declaration(p, encoding);
                if (depth == 0 && !encodingKnown) {
                    lexer.SetUtf8(encoding.MeansUtf8());
                    encodingKnown = true;
                }
                break;
            case Markup::Comment:
                p = Lexer::Comment(p);
                break;
            case Markup::CData:
                p = Lexer::CData(p);
                break;
            case Markup::Unknown:
                p = Lexer::Unknown(p);
                break;
            case Markup::Element: {
                // The element joins the tree even when its start tag fails.
                const std::size_t offset = static_cast<std::size_t>(p - text);
                const int level = depth + 1;
                if (level > shape.maxDepth) {
                    shape.maxDepth = level;
                }
                if (level > kMaxNestingDepth && shape.depthOffset == kNoOffset) {
                    shape.depthOffset = offset;
                    if (stopPastLimit) {
                        return shape;
                    }
                }
                const char* name = nullptr;
                int attributes = 0;
                bool selfClosing = false;
                p = lexer.StartTag(p, name, attributes, selfClosing, stopPastLimit);
                if (attributes > shape.maxAttributes) {
                    shape.maxAttributes = attributes;
                }
                if (attributes > kMaxAttributesPerElement && shape.attributesOffset == kNoOffset) {
                    shape.attributesOffset = offset;
                    if (stopPastLimit) {
                        return shape;
                    }
                }
                if (p != nullptr && !selfClosing) {
                    if (level <= kKeptNames) {
                        names[level - 1] = name;
                    }
                    depth = level;
                }
                break;
            }
            }
        }
        if (p == nullptr) {
            break;
        }
        raw = p;
        p = lexer.SkipSpace(p);
    }
    return shape;
}

} // namespace

ShapeScan ScanShape(const char* text)
{
    return Scan(text, false);
}

bool WithinShapeLimits(const char* text)
{
    const ShapeScan shape = Scan(text, true);
    return shape.depthOffset == kNoOffset && shape.attributesOffset == kNoOffset;
}

} // namespace Doc
} // namespace Channel
