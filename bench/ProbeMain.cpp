// SPDX-License-Identifier: MIT
// channeltype_bench_probe: runs one operation once on a document file, for
// the instruction-count script (under callgrind) and the memory script
// (under /usr/bin/time -v).
//
//   channeltype_bench_probe <parse|parse-destroy|scan|load|lookup> <file>
//   channeltype_bench_probe_file floor <file>
//
// The file is read into memory before anything is measured. Under callgrind
// started with --collect-atstart=no, only the operation itself is counted:
//   parse          TiXmlDocument::Parse of the bytes (construction and
//                  destruction of the document are not counted)
//   parse-destroy  construction, Parse and destruction of the document
//   scan           the shape scan of the bytes
//   load           LoadTypeList on a new catalogue
//   lookup         GetMainTypeName of the last main type's id and of an
//                  absent one, kLookupRounds times each, on the loaded
//                  catalogue (the document: GenerateLookupDocument's)
//   floor          (file probe, under --toggle-collect of the two functions
//                  named in ProbeFloor) LoadTypeList on a new catalogue
//                  through the shipped helper, and TinyXML's own LoadFile of
//                  the same file with the document's destruction, in one
//                  process, each once untimed first
//
// Built twice: channeltype_bench_probe loads through the scripted in-memory
// data-file helper (so no file I/O is counted), channeltype_bench_probe_file
// through the shipped file-reading helper (CHANNELTYPE_DATA_FILE is set to
// the file), which is what the memory script measures.
#include <channel/ChannelTypeConfigInfo.h>
#include <channel/DocumentWalk.h>
#include <channel/PreparedText.h>
#include <channel/ShapeScan.h>

#if defined(CHANNELTYPE_BENCH_PROBE_SCRIPTED)
#  include <ScriptedHost.h>
#endif

#include <tinyxml.h>

#include "DocumentGenerator.h"

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_include)
#  if __has_include(<valgrind/callgrind.h>)
#    include <valgrind/callgrind.h>
#    define CT_PROBE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#    define CT_PROBE_INSTRUMENTED 1
#  endif
#endif
#if !defined(CT_PROBE_TOGGLE)
#  define CT_PROBE_TOGGLE() ((void)0)
#  define CT_PROBE_INSTRUMENTED 0
#endif

namespace {

#if defined(CHANNELTYPE_BENCH_PROBE_SCRIPTED)
// Hands the file's bytes to the scripted host as the data file, keeping no
// copy of its own; false, with a line on stderr, when it cannot be read.
bool ServeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || in.bad()) {
        std::fprintf(stderr, "channeltype_bench_probe: cannot read %s\n", path);
        return false;
    }
    ScriptedHost::Reset();
    ScriptedHost::SetDocument(bytes);
    return true;
}
#endif

// The file as the loader hands its bytes to the parser: one buffer, padded
// with zeros. One copy only, so TinyXML's own peak is not inflated.
bool ReadPadded(const char* path, std::vector<char>& text)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    Channel::Doc::PreparedText prepared;
    in.seekg(0);
    in.read(prepared.Allocate(static_cast<std::size_t>(size)), size);
    text = std::move(prepared).Release();
    return static_cast<bool>(in);
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Peak resident memory so far, as the kernel counts it (kB).
long PeakResidentKb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return kb;
}

long CountSubTypes(Channel::CChannelTypeConfigInfo& catalogue, long& groups)
{
    long subTypes = 0;
    groups = 0;
    for (int m = 0; m < catalogue.GetMainTypeCount(); ++m) {
        Channel::CChannelMainType* mainType = catalogue.GetMainTypeByIndex(m);
        subTypes += mainType->GetSubTypeGroup()->GetCount();
        for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g) {
            subTypes += mainType->GetSubTypeGroup_ByIndex(g)->GetCount();
            ++groups;
        }
    }
    return subTypes;
}

int RunParse(std::vector<char>& text, bool countLifetime)
{
    const std::size_t heapBefore = HeapInUse();
    bool error = false;
    std::size_t domBytes = 0;
    if (countLifetime) {
        CT_PROBE_TOGGLE();
        {
            TiXmlDocument document;
            document.Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
            error = document.Error();
        }
        CT_PROBE_TOGGLE();
    } else {
        auto document = std::make_unique<TiXmlDocument>();
        CT_PROBE_TOGGLE();
        document->Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
        CT_PROBE_TOGGLE();
        error = document->Error();
        domBytes = HeapInUse() - heapBefore;
    }
    std::printf("parse error=%d dom_bytes=%zu peak_rss_kb=%ld\n", error ? 1 : 0, domBytes, PeakResidentKb());
    return error ? 1 : 0;
}

int RunScan(std::vector<char>& text)
{
    CT_PROBE_TOGGLE();
    const Channel::Doc::ShapeScan scan = Channel::Doc::ScanShape(text.data());
    CT_PROBE_TOGGLE();
    std::printf("scan max_depth=%d max_attributes=%d\n", scan.maxDepth, scan.maxAttributes);
    return 0;
}

int RunLoad(const char* path)
{
#if defined(CHANNELTYPE_BENCH_PROBE_SCRIPTED)
    if (!ServeFile(path))
        return 2;
#else
    if (setenv("CHANNELTYPE_DATA_FILE", path, 1) != 0)
        return 2;
#endif
    const std::size_t heapBefore = HeapInUse();
    Channel::CChannelTypeConfigInfo catalogue;
    CT_PROBE_TOGGLE();
    const bool loaded = catalogue.LoadTypeList();
    CT_PROBE_TOGGLE();
    const std::size_t catalogueBytes = HeapInUse() - heapBefore + sizeof catalogue;
    long groups = 0;
    const long subTypes = CountSubTypes(catalogue, groups);
    std::printf("load ok=%d main_types=%d groups=%ld sub_types=%ld catalogue_bytes=%zu bytes_per_sub_type=%.1f"
                " peak_rss_kb=%ld\n",
        loaded ? 1 : 0, catalogue.GetMainTypeCount(), groups, subTypes, catalogueBytes,
        subTypes ? static_cast<double>(catalogueBytes) / static_cast<double>(subTypes) : 0.0, PeakResidentKb());
    return loaded ? 0 : 1;
}

#if defined(CHANNELTYPE_BENCH_PROBE_SCRIPTED)
constexpr int kLookupRounds = 100000;

int RunLookup(const char* path)
{
    if (!ServeFile(path))
        return 2;
    Channel::CChannelTypeConfigInfo catalogue;
    if (!catalogue.LoadTypeList())
        return 1;
    // The type id goes through a volatile, so that no call is folded away.
    volatile unsigned char hit = ChannelTypeBench::kLookupLastTypeId;
    volatile unsigned char miss = ChannelTypeBench::kLookupAbsentTypeId;
    std::uintptr_t sum = 0;
    CT_PROBE_TOGGLE();
    for (int i = 0; i < kLookupRounds; ++i) {
        sum += reinterpret_cast<std::uintptr_t>(catalogue.GetMainTypeName(hit));
        sum += reinterpret_cast<std::uintptr_t>(catalogue.GetMainTypeName(miss));
    }
    CT_PROBE_TOGGLE();
    std::printf(
        "lookup main_types=%d rounds=%d found=%d\n", catalogue.GetMainTypeCount(), kLookupRounds, sum != 0 ? 1 : 0);
    return 0;
}
#else
// The work of the floor mode. Each runs once outside the counted functions
// (first calls resolve symbols and warm the allocator) and once inside.
bool LoadCatalogue()
{
    Channel::CChannelTypeConfigInfo catalogue;
    return catalogue.LoadTypeList();
}

bool LoadWithTinyXml(const char* path)
{
    TiXmlDocument document;
    return document.LoadFile(path);
}
#endif

} // namespace

#if !defined(CHANNELTYPE_BENCH_PROBE_SCRIPTED)
// The two functions that callgrind.sh counts with --toggle-collect, so each
// one's figure is its inclusive cost. The catalogue is made (and destroyed)
// outside the count; the document of LoadFile inside, as the loader's is.
extern "C" __attribute__((noinline)) bool ProbeFloorLoadTypeList(Channel::CChannelTypeConfigInfo* catalogue)
{
    return catalogue->LoadTypeList();
}

extern "C" __attribute__((noinline)) bool ProbeFloorLoadFile(const char* path)
{
    TiXmlDocument document;
    return document.LoadFile(path);
}

namespace {

int RunFloor(const char* path)
{
    if (setenv("CHANNELTYPE_DATA_FILE", path, 1) != 0)
        return 2;
    const bool warmLoad = LoadCatalogue();
    const bool warmFile = LoadWithTinyXml(path);
    bool loaded = false;
    {
        Channel::CChannelTypeConfigInfo catalogue;
        loaded = ProbeFloorLoadTypeList(&catalogue);
    }
    const bool parsed = ProbeFloorLoadFile(path);
    std::printf("floor load_ok=%d load_file_ok=%d\n", loaded && warmLoad ? 1 : 0, parsed && warmFile ? 1 : 0);
    return loaded && parsed ? 0 : 1;
}

} // namespace
#endif

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--instrumented") == 0) {
        std::printf("%d\n", CT_PROBE_INSTRUMENTED);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <parse|parse-destroy|scan|load|lookup|floor> <file>\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "load")
        return RunLoad(argv[2]);
#if defined(CHANNELTYPE_BENCH_PROBE_SCRIPTED)
    if (mode == "lookup")
        return RunLookup(argv[2]);
#else
    if (mode == "floor")
        return RunFloor(argv[2]);
#endif

    std::vector<char> text;
    if (!ReadPadded(argv[2], text)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 2;
    }
    if (mode == "parse")
        return RunParse(text, false);
    if (mode == "parse-destroy")
        return RunParse(text, true);
    if (mode == "scan")
        return RunScan(text);
    std::fprintf(stderr, "%s: unknown mode %s\n", argv[0], argv[1]);
    return 2;
}
