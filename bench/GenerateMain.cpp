// SPDX-License-Identifier: MIT
// channeltype_bench_gen: writes one generated benchmark document to a file,
// for the callgrind and memory scripts.
//
//   channeltype_bench_gen <small|medium|large> <classified|flat> <file>
//   channeltype_bench_gen hostile <shape> <megabytes> <file>
//   channeltype_bench_gen shape <load shape|mixed_scripts> <file> [megabytes]   (default 2)
//   channeltype_bench_gen references <count> <file> [root]
//                                                       (one line of "&#200;": in a main
//                                                       type's name, or with root in an
//                                                       attribute of the root)
//   channeltype_bench_gen lookup <main types> <file>    (the lookup catalogue)
//   channeltype_bench_gen sized <megabytes> <classified|flat> <file>
//                                                       (the medium shape, scaled)
//
// Prints "bytes=<n> main_types=<n> groups=<n> sub_types=<n>".
#include "DocumentGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// Turns one command line into one generated document on disk. The number of arguments and the
// first word select a branch in main; that branch checks its arguments, asks the generator for the
// document and notes the output path. All branches then share one tail that writes the text and
// prints the counts. Rejected arguments leave through Usage before the output is opened, so an
// existing file keeps its content.
int Usage()
{
    std::cerr << "usage: channeltype_bench_gen <small|medium|large> <classified|flat> <file>\n"
                 "       channeltype_bench_gen hostile <deep|attributes|long_names|long_comments|entities>"
                 " <megabytes> <file>\n"
                 "       channeltype_bench_gen shape"
                 " <flat_ascii|classified_cjk|few_main_types|long_names|heavy|mixed_scripts|flat_short|noisy> <file> "
                 "[megabytes]\n"
                 "       channeltype_bench_gen references <count> <file> [root]\n"
                 "       channeltype_bench_gen lookup <main types> <file>\n"
                 "       channeltype_bench_gen sized <megabytes> <classified|flat> <file>\n";
    // 2 means bad arguments, while a failed write returns 1, so a calling script can tell them
    // apart.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace ChannelTypeBench;
    GeneratedDocument doc;
    const char* file = nullptr;
    // argc includes the program name. The keyword forms are tested before the plain size form,
    // which also has four arguments and would otherwise take them.
    if (argc == 4 && std::strcmp(argv[1], "lookup") == 0) {
        const long mainTypes = std::strtol(argv[2], nullptr, 10);
        // strtol gives 0 for text without a leading number, so the lower bound rejects that too.
        // The upper bound keeps the cast to int lossless.
        if (mainTypes <= 0 || mainTypes > 100000)
            return Usage();
        doc = GenerateLookupDocument(static_cast<int>(mainTypes));
        file = argv[3];
    } else if (argc == 5 && std::strcmp(argv[1], "sized") == 0) {
        // The medium document's main types (250 sub-types each), as many
        // as make about that many megabytes.
        const long megabytes = std::strtol(argv[2], nullptr, 10);
        const bool classified = std::strcmp(argv[3], "classified") == 0;
        // A false flag can mean "flat" or a misspelt word; the second comparison tells them apart.
        if (megabytes <= 0 || megabytes > 1024 || (!classified && std::strcmp(argv[3], "flat") != 0))
            return Usage();
        DocumentSpec spec = SpecFor(DocumentSize::Medium, classified);
        // Generated only to measure the average bytes per main type, which has to happen before
        // spec.mainTypes is overwritten.
        const GeneratedDocument medium = GenerateDocument(spec);
        const double perMainType = static_cast<double>(medium.text.size()) / spec.mainTypes;
        // Adding 0.5 rounds to the nearest count. If a main type averaged 50000 bytes, 10
        // megabytes would be 10485760 / 50000 = 209.7, giving 210.
        spec.mainTypes = static_cast<int>(static_cast<double>(megabytes << 20) / perMainType + 0.5);
        doc = GenerateDocument(spec);
        file = argv[4];
    } else if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "shape") == 0) {
        const long megabytes = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 2;
        if (megabytes <= 0 || megabytes > 1024)
            return Usage();
        bool found = false;
        // Words are compared with the generator's own names, so a new shape must join this list,
        // and the usage text, to be reachable here.
        for (LoadShape s :
            {LoadShape::FlatAscii, LoadShape::ClassifiedCjk, LoadShape::FewMainTypes, LoadShape::LongNames,
                LoadShape::Heavy, LoadShape::MixedScripts, LoadShape::FlatShort, LoadShape::Noisy}) {
            if (std::strcmp(argv[2], LoadShapeName(s)) == 0) {
                doc = GenerateLoadShape(s, static_cast<std::size_t>(megabytes) << 20);
                found = true;
            }
        }
        if (!found)
            return Usage();
        file = argv[3];
    } else if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "references") == 0) {
        const long references = std::strtol(argv[2], nullptr, 10);
        const bool root = argc == 5 && std::strcmp(argv[4], "root") == 0;
        // A fifth argument other than "root" is refused, not ignored.
        if (references <= 0 || references > 100000000 || (argc == 5 && !root))
            return Usage();
        doc = root ? GenerateRootAttributeReferences(static_cast<int>(references))
                   : GenerateReferenceLine(static_cast<int>(references));
        file = argv[3];
    } else if (argc == 5 && std::strcmp(argv[1], "hostile") == 0) {
        bool found = false;
        // Only a starting value; it is not used unless a name matched.
        HostileShape shape = HostileShape::Deep;
        for (HostileShape s : {HostileShape::Deep, HostileShape::ManyAttributes, HostileShape::LongNames,
                 HostileShape::LongComments, HostileShape::ManyEntities}) {
            if (std::strcmp(argv[2], HostileName(s)) == 0) {
                shape = s;
                found = true;
            }
        }
        const long megabytes = std::strtol(argv[3], nullptr, 10);
        if (!found || megabytes <= 0 || megabytes > 1024)
            return Usage();
        doc = GenerateHostile(shape, static_cast<std::size_t>(megabytes) << 20);
        // Comes last as the catch-all for four arguments: a first word that names no size leaves
        // found false and ends in Usage.
        file = argv[4];
    } else if (argc == 4) {
        bool found = false;
        DocumentSize size = DocumentSize::Small;
        for (DocumentSize s : {DocumentSize::Small, DocumentSize::Medium, DocumentSize::Large}) {
            if (std::strcmp(argv[1], SizeName(s)) == 0) {
                size = s;
                found = true;
            }
        }
        const bool classified = std::strcmp(argv[2], "classified") == 0;
        if (!found || (!classified && std::strcmp(argv[2], "flat") != 0))
            return Usage();
        doc = GenerateDocument(SpecFor(size, classified));
        file = argv[3];
    } else {
        return Usage();
    }

    // Binary mode keeps line ends untranslated, so the file's size agrees with the printed byte
    // count.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(doc.text.data(), static_cast<std::streamsize>(doc.text.size()));
    // Closing flushes the buffered bytes, which can itself fail. Testing the stream only
    // afterwards catches a failed open, write or flush in one check.
    out.close();
    if (!out) {
        std::cerr << "channeltype_bench_gen: cannot write " << file << '\n';
        return 1;
    }
    std::printf("bytes=%zu main_types=%ld groups=%ld sub_types=%ld\n", doc.text.size(), doc.mainTypes, doc.groups,
        doc.subTypes);
    return 0;
}
