// SPDX-License-Identifier: MIT
// Deterministic channel type documents for the benchmarks.
//
// Every document is generated from a seed, so two runs (and the wall-clock
// suite, the callgrind probe and the memory probe) see the same bytes. Names
// are UTF-8 drawn from several scripts (CJK, kana, Hangul, Cyrillic, Greek,
// Arabic, Devanagari, accented Latin, emoji), with an occasional entity
// reference, as real documents have.
#ifndef CHANNELTYPE_BENCH_DOCUMENTGENERATOR_H
#define CHANNELTYPE_BENCH_DOCUMENTGENERATOR_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace ChannelTypeBench {

// What a generated document holds, so a benchmark can check that a load
// built all of it.
struct GeneratedDocument {
    std::string text;
    long mainTypes = 0;
    long groups = 0;   // named groups, over all main types
    long subTypes = 0; // over all main types
};

// The regular shape: main types with their sub-types either in named groups
// (classified) or directly under the main type (not classified).
struct DocumentSpec {
    int mainTypes;
    int subTypesPerMain;
    int groupsPerMain; // used when classified
    bool classified;
    std::uint64_t seed;
};

enum class DocumentSize { Small, Medium, Large };

// small: about 20 KB, 30 main types; medium: about 2 MB, 200 main types and
// about 50,000 sub-types; large: about 50 MB.
DocumentSpec SpecFor(DocumentSize size, bool classified);
const char* SizeName(DocumentSize size);

GeneratedDocument GenerateDocument(const DocumentSpec& spec);

// Documents that push one dimension as far as the loader allows. Each one
// is valid and loads; its size grows with the number of repeated blocks, so
// the cost per MB shows whether the load stays linear.
enum class HostileShape {
    Deep,           // sub-type elements holding element chains to the nesting limit
    ManyAttributes, // sub-type elements carrying the attribute limit
    LongNames,      // 16 KiB names
    LongComments,   // a 64 KiB comment before every sub-type
    ManyEntities    // names made of entity and character references
};

const char* HostileName(HostileShape shape);

// A hostile document of at least targetBytes bytes.
GeneratedDocument GenerateHostile(HostileShape shape, std::size_t targetBytes);

// Documents of about 2 MB in the forms real catalogues take, for the load's
// cost against TinyXML's Parse of the same bytes.
enum class LoadShape {
    FlatAscii,     // main types that are not classified, ASCII names
    ClassifiedCjk, // classified main types, ten groups each, CJK names
    FewMainTypes,  // four main types holding 48,000 sub-types
    LongNames,     // names of 200 to 320 characters
    Heavy,         // comments, attributes the loader ignores, CRLF line ends
    MixedScripts,  // names mixing scripts within one name, some holding controls
    FlatShort,     // many main types that are not classified, 16 short ASCII sub-types each
    Noisy          // comments, attributes and elements the loader does not read between the records
};

// The shapes the load is measured on.
constexpr LoadShape kLoadShapes[] = {LoadShape::FlatAscii, LoadShape::ClassifiedCjk, LoadShape::FewMainTypes,
    LoadShape::LongNames, LoadShape::Heavy, LoadShape::FlatShort, LoadShape::Noisy};

const char* LoadShapeName(LoadShape shape);

// A document of that shape, of about `targetBytes` bytes (FewMainTypes: of
// 48,000 sub-types up to 2 MB, whatever their size, and 48,000 more for each
// further 2 MB). MixedScripts is for what the tool prints: each name mixes
// ASCII, accented Latin-1, Greek, Cyrillic, CJK and astral characters (emoji,
// CJK extension B), and about one name in eight holds a newline, a tab or
// another control character that the tree escapes. Main types alternate
// between classified (ten groups) and not.
GeneratedDocument GenerateLoadShape(LoadShape shape, std::size_t targetBytes = std::size_t{2} << 20);

// The checker's worst line: one line without a declaration, so read as
// single-byte text, whose one main type's name is `references` copies of
// "&#200;", each one a cut reference and so one report.
GeneratedDocument GenerateReferenceLine(int references);

// The same references in an attribute that the loader never reads: the
// root's one attribute, on one line without a declaration,
// <ChannelTyps x="&#200;..."/>. The catalogue is empty; each reference is
// still one report.
GeneratedDocument GenerateRootAttributeReferences(int references);

// Lookup catalogue: `mainTypes` main types with type ids 0..253 repeating,
// except the last one, which has type id kLookupLastTypeId; no main type has
// kLookupAbsentTypeId. Odd positions are classified (two groups of two
// sub-types), even positions hold four sub-types unclassified; the last main
// type is classified with four groups of eight sub-types, the last of which
// has sub-type id kLookupLastSubTypeId.
constexpr unsigned char kLookupLastTypeId = 254;
constexpr unsigned char kLookupAbsentTypeId = 255;
constexpr std::uint32_t kLookupLastSubTypeId = 4000000000u;
constexpr std::uint32_t kLookupAbsentSubTypeId = 4000000001u;
GeneratedDocument GenerateLookupDocument(int mainTypes);

} // namespace ChannelTypeBench

#endif
