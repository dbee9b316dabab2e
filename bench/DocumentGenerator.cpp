// SPDX-License-Identifier: MIT
#include "DocumentGenerator.h"

#include <channel/ShapeScan.h>
#include "base/Utf8.h"

#include <algorithm>
#include <string>
#include <utility>

namespace ChannelTypeBench {
namespace {

// xorshift64*: small, fast and the same on every platform.
class Rng {
public:
    // Replaces a zero seed, because a state of zero would stay zero through every shift and XOR
    // and each draw would then be 0.
    explicit Rng(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // Advances the state by three shift and XOR steps. The multiplication scrambles only the
    // returned value and is not stored, so a nonzero state stays nonzero.
    std::uint64_t Next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform enough in [lo, hi] for test data.
    unsigned Between(unsigned lo, unsigned hi) { return lo + static_cast<unsigned>(Next() % (hi - lo + 1)); }

private:
    // Each draw moves this on, so adding, removing or reordering a single draw changes everything
    // generated after it in the same document.
    std::uint64_t m_state;
};

void AppendUtf8(std::string& out, char32_t cp)
{
    Channel::Utf8::AppendCodePoint(out, static_cast<std::uint32_t>(cp));
}

// Both bounds are inclusive and go straight to Rng::Between, so first must not exceed last.
struct Script {
    char32_t first;
    char32_t last;
    bool spaced; // words separated by spaces
};

// Ranges that hold only letters, so no character needs escaping.
constexpr Script kScripts[] = {
    {0x4E00, 0x9FA5, false},   // CJK unified ideographs
    {0x4E00, 0x9FA5, false},   // (twice: the documents are mostly Chinese)
    {0x3041, 0x3096, false},   // hiragana
    {0xAC00, 0xD7A3, false},   // Hangul syllables
    {0x0430, 0x044F, true},    // Cyrillic
    {0x03B1, 0x03C9, true},    // Greek
    {0x0627, 0x064A, true},    // Arabic
    {0x0905, 0x0939, true},    // Devanagari
    {0x00E0, 0x00FF, true},    // accented Latin
    {0x1F600, 0x1F64F, false}, // emoji (four-byte UTF-8)
};
// AppendName picks a row with equal chance, so a range listed twice gets two of the ten chances.
// The count follows the table when rows are added.
constexpr unsigned kScriptCount = sizeof(kScripts) / sizeof(kScripts[0]);

// A display name of a few characters from one script; one name in 32 holds
// an entity reference, one in 16 a Latin word.
void AppendName(std::string& out, Rng& rng, unsigned minChars, unsigned maxChars)
{
    // The script is drawn once for the whole name.
    const Script& script = kScripts[rng.Between(0, kScriptCount - 1)];
    // Counts letters only; the spaces and the endings added below come on top of it.
    const unsigned chars = rng.Between(minChars, maxChars);
    for (unsigned i = 0; i < chars; ++i) {
        // Skipping the first letter keeps a name from starting with a space. After that, about one
        // letter in five gets a space before it.
        if (script.spaced && i > 0 && rng.Between(0, 4) == 0)
            out += ' ';
        AppendUtf8(out, static_cast<char32_t>(rng.Between(script.first, script.last)));
    }
    // One draw settles both endings: 0 appends the reference and then the Latin word, 1 appends
    // the word alone, and 2 to 31 append nothing. That makes 1 in 32 for the reference and 2 in 32
    // for the word.
    const unsigned extra = rng.Between(0, 31);
    if (extra == 0)
        out += " &amp; ";
    if (extra < 2)
        out += "Live";
}

// Ids are written as the signed 32-bit text that reads back as the id.
void AppendId(std::string& out, std::uint32_t id)
{
    // Ids above 2147483647 come out negative: 4000000000 is written as -294967296, which is
    // 4000000000 minus 2 to the power 32.
    out += std::to_string(static_cast<std::int32_t>(id));
}

// Writes the opening tag only: the caller adds the sub-types or groups, closes the element and
// counts it. The index is written as given; callers keep it within 0 to 255.
void AppendMainTypeOpen(std::string& out, int index, std::uint32_t defaultId, bool classified, Rng& rng,
    unsigned minChars = 2, unsigned maxChars = 4)
{
    out += "  <type index=\"";
    out += std::to_string(index);
    out += "\" name=\"";
    AppendName(out, rng, minChars, maxChars);
    out += "\" defaultItem=\"";
    AppendId(out, defaultId);
    out += classified ? "\" hasclassify=\"1\">\n" : "\" hasclassify=\"0\">\n";
}

// Counting the sub-type is left to the caller, unlike ShapeWriter::Child, which counts what it
// writes.
void AppendChild(std::string& out, const char* indent, std::uint32_t id, Rng& rng)
{
    out += indent;
    out += "<child id=\"";
    AppendId(out, id);
    out += "\" name=\"";
    AppendName(out, rng, 2, 4);
    out += "\"/>\n";
}

// Opens the root element that AppendEpilog closes, so the two must be called as a pair around the
// main types.
void AppendProlog(std::string& out)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Generated channel type document for the benchmarks. -->\n"
           "<ChannelTyps>\n";
}

void AppendEpilog(std::string& out)
{
    out += "</ChannelTyps>\n";
}

} // namespace

const char* SizeName(DocumentSize size)
{
    switch (size) {
    case DocumentSize::Small:
        return "small";
    case DocumentSize::Medium:
        return "medium";
    case DocumentSize::Large:
        return "large";
    }
    return "?";
}

// The values are main types, sub-types per main type, groups per main type, classified and seed.
// Medium gives 200 * 250 = 50,000 sub-types and large 250 * 4800 = 1,200,000. Both classified
// settings share a seed, but their names drift apart because group names take draws too.
DocumentSpec SpecFor(DocumentSize size, bool classified)
{
    switch (size) {
    case DocumentSize::Small:
        return {30, 12, 3, classified, 0x5EED0001};
    case DocumentSize::Medium:
        return {200, 250, 10, classified, 0x5EED0002};
    case DocumentSize::Large:
        return {250, 4800, 40, classified, 0x5EED0003};
    }
    // Reached only by a value outside the enumerators; the spec then yields a root element without
    // main types.
    return {0, 0, 0, classified, 0};
}

// Writes the whole document in one pass and counts as it goes. The text depends on the spec alone,
// since the generator is seeded here and every random choice draws from it in a fixed order.
GeneratedDocument GenerateDocument(const DocumentSpec& spec)
{
    GeneratedDocument doc;
    Rng rng(spec.seed);
    std::string& out = doc.text;
    // An estimate of 48 bytes for each sub-type, to spare repeated regrowth; the string still
    // grows if it falls short. The cast comes first so that the product is computed in std::size_t
    // rather than int.
    out.reserve(static_cast<std::size_t>(spec.mainTypes) * spec.subTypesPerMain * 48 + 256);
    AppendProlog(out);
    for (int m = 0; m < spec.mainTypes; ++m) {
        // Main type m owns the ids from (m + 1) * 100000, so ids stay distinct while a main type
        // has at most 100,000 sub-types. The first id also serves as the default item.
        const std::uint32_t firstId = static_cast<std::uint32_t>(m + 1) * 100000u;
        // The index wraps to stay within a byte: the 256th main type gets 0. The sizes in SpecFor
        // stop at 250 and do not reach the wrap.
        AppendMainTypeOpen(out, (m + 1) % 256, firstId, spec.classified, rng);
        if (spec.classified) {
            // At least one group, so that the division below has a nonzero divisor and the
            // sub-types have a group to go into.
            const int groups = spec.groupsPerMain > 0 ? spec.groupsPerMain : 1;
            int written = 0;
            for (int g = 0; g < groups; ++g) {
                // Splits what is left evenly over the groups still to come. Ten sub-types in four
                // groups give 10/4 = 2, 8/3 = 2, 6/2 = 3 and 3/1 = 3; the last group divides by 1
                // and so takes the whole remainder.
                const int inGroup = (spec.subTypesPerMain - written) / (groups - g);
                out += "    <Group name=\"";
                AppendName(out, rng, 2, 4);
                out += "\">\n";
                for (int s = 0; s < inGroup; ++s)
                    AppendChild(out, "    ", firstId + static_cast<std::uint32_t>(written + s), rng);
                out += "    </Group>\n";
                // Must follow the loop above, which uses the old value to continue the ids from
                // the previous group.
                written += inGroup;
            }
            doc.groups += groups;
        } else {
            for (int s = 0; s < spec.subTypesPerMain; ++s)
                AppendChild(out, "  ", firstId + static_cast<std::uint32_t>(s), rng);
        }
        out += "  </type>\n";
        // The spec's figure can be added as it stands because the group split hands out every
        // sub-type.
        doc.subTypes += spec.subTypesPerMain;
        ++doc.mainTypes;
    }
    AppendEpilog(out);
    return doc;
}

const char* HostileName(HostileShape shape)
{
    switch (shape) {
    case HostileShape::Deep:
        return "deep";
    case HostileShape::ManyAttributes:
        return "attributes";
    case HostileShape::LongNames:
        return "long_names";
    case HostileShape::LongComments:
        return "long_comments";
    case HostileShape::ManyEntities:
        return "entities";
    }
    return "?";
}

namespace {

// One repeated block of a hostile document: a sub-type element built so that
// it stresses one dimension.
void AppendHostileChild(std::string& out, HostileShape shape, std::uint32_t id, Rng& rng)
{
    // Each case writes exactly one child element, which GenerateHostile relies on when it counts
    // one sub-type per call.
    switch (shape) {
    case HostileShape::Deep: {
        // ChannelTyps (1) > type (2) > child (3) > d ... down to the limit.
        const int chain = Channel::Doc::kMaxNestingDepth - 3;
        out += "    <child id=\"";
        AppendId(out, id);
        out += "\" name=\"";
        AppendName(out, rng, 2, 5);
        out += "\">";
        for (int i = 0; i < chain; ++i)
            out += "<d>";
        // Closing in a second loop is what nests the elements; closing each one at once would make
        // them siblings.
        for (int i = 0; i < chain; ++i)
            out += "</d>";
        out += "</child>\n";
        break;
    }
    case HostileShape::ManyAttributes: {
        out += "    <child id=\"";
        AppendId(out, id);
        out += "\" name=\"";
        AppendName(out, rng, 2, 5);
        out += '"';
        // Starts at 2 because id and name already count as two attributes, so the element ends
        // with exactly the limit. The number in each name keeps the names distinct, as XML forbids
        // repeated attributes in one element.
        for (int i = 2; i < Channel::Doc::kMaxAttributesPerElement; ++i) {
            out += " a";
            out += std::to_string(i);
            out += "=\"";
            out += std::to_string(rng.Between(0, 999));
            out += '"';
        }
        out += "/>\n";
        break;
    }
    case HostileShape::LongNames: {
        // 16384 / 3 gives 5461 characters, or 16383 bytes. They are appended directly rather than
        // through AppendName, so no spaces or references get in between.
        out += "    <child id=\"";
        AppendId(out, id);
        out += "\" name=\"";
        // 16 KiB of three-byte characters.
        for (int i = 0; i < 16 * 1024 / 3; ++i)
            AppendUtf8(out, static_cast<char32_t>(rng.Between(0x4E00, 0x9FA5)));
        out += "\"/>\n";
        break;
    }
    case HostileShape::LongComments: {
        out += "    <!-- ";
        // Measured after the opening marker, so the 64 KiB are comment content. The loop stops
        // after a whole name and may run over slightly.
        const std::size_t end = out.size() + 64 * 1024;
        while (out.size() < end) {
            // AppendName produces no hyphens, so the text cannot hold the double hyphen that XML
            // forbids inside a comment.
            AppendName(out, rng, 4, 12);
            out += ' ';
        }
        out += "-->\n";
        AppendChild(out, "    ", id, rng);
        break;
    }
    case HostileShape::ManyEntities: {
        // Mixes the five predefined entities with decimal and hexadecimal character references,
        // whose characters take one, three or four bytes in UTF-8.
        static const char* const kReferences[]
            = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#20013;", "&#x6587;", "&#x1F600;", "&#65;"};
        out += "    <child id=\"";
        AppendId(out, id);
        out += "\" name=\"";
        for (int i = 0; i < 48; ++i)
            out += kReferences[rng.Between(0, sizeof(kReferences) / sizeof(kReferences[0]) - 1)];
        out += "\"/>\n";
        break;
    }
    }
}

} // namespace

// Repeats AppendHostileChild until the text reaches the target. The size is checked only between
// elements, so the document ends a little above the target and is never cut inside a tag.
GeneratedDocument GenerateHostile(HostileShape shape, std::size_t targetBytes)
{
    GeneratedDocument doc;
    // Adding the shape gives each shape its own sequence.
    Rng rng(0x5EED1000u + static_cast<unsigned>(shape));
    std::string& out = doc.text;
    // The slack leaves room for the last block, which can be a comment of more than 64 KiB begun
    // just below the target.
    out.reserve(targetBytes + 128 * 1024);
    AppendProlog(out);
    // A new main type every 64 sub-types, so the catalogue has several.
    constexpr int kPerMain = 64;
    // Runs on through the whole document instead of restarting for each main type, so ids do not
    // repeat and a main type's default item is the id its first sub-type will get.
    std::uint32_t id = 1;
    while (out.size() < targetBytes) {
        const int m = static_cast<int>(doc.mainTypes);
        AppendMainTypeOpen(out, m % 256, id, false, rng);
        // The size test can end the last main type early, with fewer than 64 sub-types or even
        // none; its closing tag is still written.
        for (int s = 0; s < kPerMain && out.size() < targetBytes; ++s) {
            AppendHostileChild(out, shape, id++, rng);
            ++doc.subTypes;
        }
        out += "  </type>\n";
        ++doc.mainTypes;
    }
    AppendEpilog(out);
    return doc;
}

const char* LoadShapeName(LoadShape shape)
{
    switch (shape) {
    case LoadShape::FlatAscii:
        return "flat_ascii";
    case LoadShape::ClassifiedCjk:
        return "classified_cjk";
    case LoadShape::FewMainTypes:
        return "few_main_types";
    case LoadShape::LongNames:
        return "long_names";
    case LoadShape::Heavy:
        return "heavy";
    case LoadShape::MixedScripts:
        return "mixed_scripts";
    case LoadShape::FlatShort:
        return "flat_short";
    case LoadShape::Noisy:
        return "noisy";
    }
    return "?";
}

namespace {

// An ASCII display name of one to four words.
void AppendAsciiName(std::string& out, Rng& rng)
{
    static const char* const kWords[] = {"News", "Sports", "Movies", "Kids", "Music", "Live", "HD", "Plus", "World",
        "Local", "Weather", "Drama", "Comedy", "Science", "Travel", "Food", "Radio", "One", "Two", "Classic"};
    const unsigned words = rng.Between(1, 4);
    for (unsigned w = 0; w < words; ++w) {
        if (w > 0)
            out += ' ';
        out += kWords[rng.Between(0, sizeof(kWords) / sizeof(kWords[0]) - 1)];
    }
    // About one name in four ends in a number from 1 to 999.
    if (rng.Between(0, 3) == 0) {
        out += ' ';
        out += std::to_string(rng.Between(1, 999));
    }
}

// A CJK display name of two to four ideographs.
void AppendCjkName(std::string& out, Rng& rng)
{
    // Unlike AppendName, this adds no spaces, references or Latin words, so the name is ideographs
    // alone.
    const unsigned chars = rng.Between(2, 4);
    for (unsigned i = 0; i < chars; ++i)
        AppendUtf8(out, static_cast<char32_t>(rng.Between(0x4E00, 0x9FA5)));
}

// Controls that the tree escapes, as a document may hold them: a newline
// and a tab as written, ESC as a character reference, DEL and the C1 NEL as
// they are, the line separator and a bidi override (UTF-8 written out).
constexpr const char* kControls[] = {"\n", "\t", "&#27;", "\x7F", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xAE"};

// One word of a mixed name: ASCII, ASCII with accented Latin-1 letters,
// Greek, Cyrillic, CJK, emoji or CJK extension B (both four-byte UTF-8).
void AppendMixedWord(std::string& out, Rng& rng)
{
    static const char* const kWords[] = {"News", "Sports", "TV", "Kids", "Music", "Live", "HD", "Plus", "World"};
    // The seven kinds of word are equally likely.
    switch (rng.Between(0, 6)) {
    case 0:
        out += kWords[rng.Between(0, sizeof(kWords) / sizeof(kWords[0]) - 1)];
        break;
    case 1:
        // The length is drawn once, in the initialiser; a draw in the condition would be repeated
        // at each step and skew both the length and the sequence.
        for (unsigned i = 0, n = rng.Between(3, 7); i < n; ++i) {
            if (rng.Between(0, 1) == 0) {
                out += static_cast<char>(rng.Between('a', 'z'));
            } else {
                // U+00C0 to U+00FF but the multiplication and division signs.
                char32_t c = rng.Between(0x00C0, 0x00FF);
                // Stepping on by one turns U+00D7 into U+00D8 and U+00F7 into U+00F8, both letters
                // and still within the range.
                if (c == 0x00D7 || c == 0x00F7)
                    ++c;
                AppendUtf8(out, c);
            }
        }
        break;
    case 2:
        for (unsigned i = 0, n = rng.Between(2, 6); i < n; ++i)
            AppendUtf8(out, static_cast<char32_t>(rng.Between(0x03B1, 0x03C9)));
        break;
    case 3:
        for (unsigned i = 0, n = rng.Between(2, 6); i < n; ++i)
            AppendUtf8(out, static_cast<char32_t>(rng.Between(0x0430, 0x044F)));
        break;
    case 4:
        for (unsigned i = 0, n = rng.Between(1, 3); i < n; ++i)
            AppendUtf8(out, static_cast<char32_t>(rng.Between(0x4E00, 0x9FA5)));
        break;
    case 5:
        for (unsigned i = 0, n = rng.Between(1, 2); i < n; ++i)
            AppendUtf8(out, static_cast<char32_t>(rng.Between(0x1F600, 0x1F64F)));
        break;
    default:
        for (unsigned i = 0, n = rng.Between(1, 2); i < n; ++i)
            AppendUtf8(out, static_cast<char32_t>(rng.Between(0x20000, 0x2A6D6)));
        break;
    }
}

// A name of two to five words of different scripts; one name in eight has
// a control character before one of its words or at its end.
void AppendMixedName(std::string& out, Rng& rng)
{
    const unsigned words = rng.Between(2, 5);
    // 0 means no control. With three words, 1 and 2 put it before the second or third word and 3
    // puts it at the end; it never comes before the first.
    const unsigned controlAt = rng.Between(0, 7) == 0 ? rng.Between(1, words) : 0;
    for (unsigned w = 0; w < words; ++w) {
        // The control takes the place of the space. Other gaps get a space three times in four, so
        // some words of different scripts touch.
        if (w > 0 && w == controlAt)
            out += kControls[rng.Between(0, sizeof(kControls) / sizeof(kControls[0]) - 1)];
        else if (w > 0 && rng.Between(0, 3) != 0)
            out += ' ';
        AppendMixedWord(out, rng);
    }
    // There are at least two words, so the 0 that stands for no control cannot match here.
    if (controlAt == words)
        out += kControls[rng.Between(0, sizeof(kControls) / sizeof(kControls[0]) - 1)];
}

// Builds one document piece by piece: the methods append to doc.text, draw from the one rng and
// keep the counts in doc, so the order of calls decides the bytes. GenerateLoadShape initialises
// it as an aggregate, so the member order must match its list.
struct ShapeWriter {
    LoadShape shape;
    Rng rng;
    GeneratedDocument doc;
    // Ends every line the methods write, so that one document keeps to one style of line end.
    const char* newline;

    void Name()
    {
        switch (shape) {
        case LoadShape::FlatAscii:
        case LoadShape::FlatShort:
            AppendAsciiName(doc.text, rng);
            break;
        case LoadShape::ClassifiedCjk:
            AppendCjkName(doc.text, rng);
            break;
        case LoadShape::LongNames:
            AppendName(doc.text, rng, 200, 320);
            break;
        case LoadShape::FewMainTypes:
        case LoadShape::Heavy:
        case LoadShape::Noisy:
            AppendName(doc.text, rng, 2, 4);
            break;
        case LoadShape::MixedScripts:
            AppendMixedName(doc.text, rng);
            break;
        }
    }

    void Line(const char* text)
    {
        doc.text += text;
        doc.text += newline;
    }

    // Covers comments and extra attributes; Unknown tests for Noisy by itself, so Heavy gets no
    // extra elements.
    bool Noise() const { return shape == LoadShape::Heavy || shape == LoadShape::Noisy; }

    // Returns before drawing anything for the other shapes, so their sequence is not affected.
    // Neither name generator produces a hyphen, so the comment cannot end early.
    void Comment(const char* indent)
    {
        if (!Noise())
            return;
        doc.text += indent;
        doc.text += "<!-- ";
        AppendAsciiName(doc.text, rng);
        doc.text += ": ";
        AppendName(doc.text, rng, 8, 24);
        doc.text += " -->";
        doc.text += newline;
    }

    // An element the loader does not read, before the first record of its
    // parent (noisy shape).
    void Unknown(const char* indent)
    {
        if (shape != LoadShape::Noisy)
            return;
        doc.text += indent;
        doc.text += "<meta source=\"";
        AppendAsciiName(doc.text, rng);
        doc.text += "\" revision=\"";
        doc.text += std::to_string(rng.Between(1, 999));
        doc.text += "\">";
        AppendAsciiName(doc.text, rng);
        doc.text += "</meta>";
        doc.text += newline;
    }

    // Must be called while a start tag is still open, after its last attribute; the text begins
    // with the separating space.
    void Extra()
    {
        if (!Noise())
            return;
        doc.text += " code=\"";
        doc.text += std::to_string(rng.Between(1000, 99999));
        doc.text += "\" enabled=\"true\" note=\"";
        AppendAsciiName(doc.text, rng);
        doc.text += '"';
    }

    void Child(const char* indent, std::uint32_t id)
    {
        Comment(indent);
        doc.text += indent;
        doc.text += "<child id=\"";
        AppendId(doc.text, id);
        doc.text += "\" name=\"";
        Name();
        doc.text += '"';
        Extra();
        doc.text += "/>";
        doc.text += newline;
        ++doc.subTypes;
    }

    // Counts the main type but leaves its element open for MainType to close.
    void MainOpen(int index, std::uint32_t defaultId, bool classified)
    {
        Comment("  ");
        doc.text += "  <type index=\"";
        doc.text += std::to_string(index);
        doc.text += "\" name=\"";
        Name();
        doc.text += "\" defaultItem=\"";
        AppendId(doc.text, defaultId);
        doc.text += classified ? "\" hasclassify=\"1\"" : "\" hasclassify=\"0\"";
        Extra();
        doc.text += '>';
        doc.text += newline;
        ++doc.mainTypes;
    }

    // One main type with `subTypes` sub-types, in `groups` groups when
    // classified.
    void MainType(int m, int subTypes, int groups, bool classified, std::size_t targetBytes)
    {
        // Same numbering as in GenerateDocument: ids stay distinct while a main type holds at most
        // 100,000 sub-types.
        const std::uint32_t firstId = static_cast<std::uint32_t>(m + 1) * 100000u;
        MainOpen((m + 1) % 256, firstId, classified);
        Unknown("    ");
        int written = 0;
        if (classified) {
            // A targetBytes of 0 means no size limit. Otherwise the size is tested between groups,
            // so a group once begun gets all its sub-types.
            for (int g = 0; g < groups && (targetBytes == 0 || doc.text.size() < targetBytes); ++g) {
                const int inGroup = (subTypes - written) / (groups - g);
                Comment("    ");
                doc.text += "    <Group name=\"";
                Name();
                doc.text += '"';
                Extra();
                doc.text += '>';
                doc.text += newline;
                Unknown("      ");
                for (int s = 0; s < inGroup; ++s)
                    Child("      ", firstId + static_cast<std::uint32_t>(written + s));
                Line("    </Group>");
                written += inGroup;
                // Counted as each group is written, because the size test may stop the loop before
                // all groups are done.
                ++doc.groups;
            }
        } else {
            // Without groups the size is tested before each sub-type, so the text overshoots by
            // little.
            for (int s = 0; s < subTypes && (targetBytes == 0 || doc.text.size() < targetBytes); ++s)
                Child("    ", firstId + static_cast<std::uint32_t>(s));
        }
        // Written even when a loop above stopped early, so the document stays well formed.
        Line("  </type>");
    }
};

} // namespace

GeneratedDocument GenerateLoadShape(LoadShape shape, std::size_t targetBytes)
{
    ShapeWriter writer{
        shape, Rng(0x5EED3000u + static_cast<unsigned>(shape)), {}, shape == LoadShape::Heavy ? "\r\n" : "\n"};
    std::string& out = writer.doc.text;
    out.reserve(targetBytes + 64 * 1024);
    writer.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    writer.Line("<!-- Generated channel type document for the benchmarks. -->");
    writer.Line("<ChannelTyps>");
    // The number of sub-types is fixed before writing, from a whole division: a 5 MB target gives
    // a factor of 2, so 24,000 for each main type and 96,000 in all. The lower bound of 1 keeps
    // small targets from giving an empty document.
    if (shape == LoadShape::FewMainTypes) {
        // Two classified main types with 40 groups, two that are not; 48,000
        // sub-types in all up to 2 MB, as many more for each further 2 MB.
        const int perMain = 12000 * static_cast<int>(std::max<std::size_t>(1, targetBytes / (std::size_t{2} << 20)));
        // Positions 0 and 2 are classified, with 12,000 / 40 = 300 sub-types in each group at the
        // default size. The final 0 turns off the size test, so the counts hold whatever the
        // text's length.
        for (int m = 0; m < 4; ++m)
            writer.MainType(m, perMain, 40, m % 2 == 0, 0);
    } else {
        const bool classified
            = shape == LoadShape::ClassifiedCjk || shape == LoadShape::Heavy || shape == LoadShape::Noisy;
        const bool alternate = shape == LoadShape::MixedScripts;
        // With ten groups, 250 makes 25 sub-types per group. The shapes given 40 or 16 are not
        // classified, so the group count passed below has no effect on them.
        const int perMain = shape == LoadShape::LongNames ? 40 : shape == LoadShape::FlatShort ? 16 : 250;
        for (int m = 0; out.size() < targetBytes; ++m)
            writer.MainType(m, perMain, 10, alternate ? m % 2 == 0 : classified, targetBytes);
    }
    writer.Line("</ChannelTyps>");
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // text would be copied. The reference out must not be used after this.
    return std::move(writer.doc);
}

GeneratedDocument GenerateReferenceLine(int references)
{
    GeneratedDocument doc;
    std::string& out = doc.text;
    // Each reference is six bytes long; the 128 covers the markup around them.
    out.reserve(static_cast<std::size_t>(references) * 6 + 128);
    out += "<ChannelTyps><type index=\"1\" name=\"";
    for (int i = 0; i < references; ++i)
        out += "&#200;";
    out += "\" defaultItem=\"1\" hasclassify=\"0\"/></ChannelTyps>\n";
    // The type element closes itself, so the other two counts stay 0.
    doc.mainTypes = 1;
    return doc;
}

GeneratedDocument GenerateRootAttributeReferences(int references)
{
    GeneratedDocument doc;
    std::string& out = doc.text;
    out.reserve(static_cast<std::size_t>(references) * 6 + 32);
    out += "<ChannelTyps x=\"";
    for (int i = 0; i < references; ++i)
        out += "&#200;";
    out += "\"/>\n";
    // All counts stay 0, matching a root without main types.
    return doc;
}

GeneratedDocument GenerateLookupDocument(int mainTypes)
{
    GeneratedDocument doc;
    // The seed depends on the size, so catalogues of different sizes also differ in their names.
    Rng rng(0x5EED2000u + static_cast<unsigned>(mainTypes));
    std::string& out = doc.text;
    AppendProlog(out);
    for (int m = 0; m < mainTypes; ++m) {
        const bool last = m == mainTypes - 1;
        // The remainder stays within 0 to 253, which leaves 254 to the last main type alone and
        // 255 unused.
        const int typeId = last ? kLookupLastTypeId : m % 254;
        // Main types start at 1, 101, 201 and so on. The largest has 32 sub-types, so their ids do
        // not overlap.
        const std::uint32_t firstId = static_cast<std::uint32_t>(m) * 100u + 1u;
        const bool classified = last || m % 2 == 1;
        AppendMainTypeOpen(out, typeId, firstId, classified, rng);
        if (classified) {
            const int groups = last ? 4 : 2;
            const int perGroup = last ? 8 : 2;
            for (int g = 0; g < groups; ++g) {
                out += "    <Group name=\"";
                AppendName(out, rng, 2, 4);
                out += "\">\n";
                for (int s = 0; s < perGroup; ++s) {
                    // True for the very last child of the document, which a search from front to
                    // back reaches after all the others. Its id replaces the next in sequence and
                    // is written as a negative number by AppendId.
                    const bool lastSub = last && g == groups - 1 && s == perGroup - 1;
                    const std::uint32_t id
                        = lastSub ? kLookupLastSubTypeId : firstId + static_cast<std::uint32_t>(g * perGroup + s);
                    AppendChild(out, "      ", id, rng);
                }
                out += "    </Group>\n";
                ++doc.groups;
                doc.subTypes += perGroup;
            }
        } else {
            for (int s = 0; s < 4; ++s)
                AppendChild(out, "    ", firstId + static_cast<std::uint32_t>(s), rng);
            doc.subTypes += 4;
        }
        out += "  </type>\n";
        ++doc.mainTypes;
    }
    AppendEpilog(out);
    return doc;
}

} // namespace ChannelTypeBench
