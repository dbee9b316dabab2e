// SPDX-License-Identifier: MIT
// Fuzz target "shape_scan": the shape scan is sound.
//
// The shape scan's figures decide whether a document may reach TinyXML, whose
// parser and destructor recurse once per nesting level. So for every input
// the tree TinyXML builds (also the partial tree of a text it rejects) must
// be no deeper, and carry no element with more attributes, than the scan
// reports; otherwise a document that passes the scan can exhaust the
// host's stack. TinyXML parses here on a thread with a large stack, so deep
// inputs are measured instead of crashing the target.
//
// The loader scans and parses in the C locale (ScopedCLocale), whatever the
// caller's locale is, and the scan holds the C locale's classes as
// constants. So the parse runs here as the load runs it: its thread is put
// in another locale first (the first of kLocales that can be made) and reads
// under ScopedCLocale inside that; and the scan runs under every locale of
// kLocales that can be made (LOCPATH may point at locales built with
// localedef), giving the same figures and the same cut references in each.
#include <locale.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "TestDocuments.h"
#include "channel/CLocale.h"
#include "channel/DocumentWalk.h"
#include "channel/PreparedText.h"
#include "channel/ShapeScan.h"

#if !defined(_WIN32)
#  include <locale.h>
#endif

namespace {

#if defined(_WIN32)
// The C runtime that MinGW links has no per-thread locale: there every input
// is read in the C locale only.
using ThreadLocale = int;
ThreadLocale MakeThreadLocale(const char*)
{
    return 0;
}
ThreadLocale UseThreadLocale(ThreadLocale locale)
{
    return locale;
}
#else
using ThreadLocale = locale_t;
ThreadLocale MakeThreadLocale(const char* name)
{
    return newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
}
ThreadLocale UseThreadLocale(ThreadLocale locale)
{
    return uselocale(locale);
}
#endif

using Channel::Doc::ShapeScan;

// Far more than TinyXML needs for the longest input below, even with
// AddressSanitizer's larger frames. Only the pages used are committed.
constexpr std::size_t kParseStack = std::size_t{1} << 30;
// Inputs beyond this are not looked at: at three bytes a level they could
// nest past what the parse stack holds.
constexpr std::size_t kMaxInput = std::size_t{1} << 16;

// Locales whose classes or case mapping differ from the C locale's for some
// byte (Turkish dotted and dotless i, Latin-1, KOI8-R, GB18030 letters).
const char* const kLocales[]
    = {"tr_TR.UTF-8", "tr_TR.ISO-8859-9", "en_US.ISO-8859-1", "ru_RU.KOI8-R", "zh_CN.GB18030", "C.UTF-8", "C"};

// The locales of kLocales that can be made here. Made at start-up, before
// libFuzzer counts allocations per input, and kept in static storage that no
// destructor clears, so the leak check at exit still finds them.
struct MadeLocales {
    ThreadLocale locales[sizeof(kLocales) / sizeof(kLocales[0])];
    std::size_t count;

    const ThreadLocale* begin() const { return locales; }
    const ThreadLocale* end() const { return locales + count; }
    bool empty() const { return count == 0; }
    ThreadLocale front() const { return locales[0]; }
};

MadeLocales MakeLocales()
{
    MadeLocales made{};
    for (const char* name : kLocales) {
        const ThreadLocale locale = MakeThreadLocale(name);
        if (locale != ThreadLocale{}) {
            made.locales[made.count++] = locale;
        }
    }
    return made;
}

const MadeLocales kMadeLocales = MakeLocales();

} // namespace

// glibc keeps the names of locale files it loaded (from LOCPATH) in a cache
// of its own, which the leak check at exit does not find.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\n";
}

namespace {

const MadeLocales& Locales()
{
    return kMadeLocales;
}

// One thread with a large stack that parses for every input; starting a
// thread per input would cost more than the parse.
class ParseWorker {
public:
    ParseWorker()
    {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kParseStack) != 0
            || pthread_create(&m_thread, &attributes, &ParseWorker::Run, this) != 0) {
            std::fprintf(stderr, "shape_scan: cannot start the parse thread\n");
            std::abort();
        }
        pthread_attr_destroy(&attributes);
    }

    // Lives until the process ends: libFuzzer exits without unwinding.
    ParseWorker(const ParseWorker&) = delete;
    ParseWorker& operator=(const ParseWorker&) = delete;

    TestDocuments::TreeShape Parse(const char* text)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_text = text;
        m_done = false;
        m_wake.notify_one();
        m_wake.wait(lock, [this] { return m_done; });
        return m_tree;
    }

private:
    static void* Run(void* self)
    {
        static_cast<ParseWorker*>(self)->Serve();
        return nullptr;
    }

    void Serve()
    {
        // The thread's own locale is not the C one where another can be made.
        if (!Locales().empty()) {
            UseThreadLocale(Locales().front());
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_text != nullptr; });
            const char* text = m_text;
            m_text = nullptr;
            lock.unlock();
            TestDocuments::TreeShape tree;
            {
                const Channel::Doc::ScopedCLocale cLocale;
                TiXmlDocument document;
                document.Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
                tree = TestDocuments::MeasureTree(document);
            }
            lock.lock();
            m_tree = tree;
            m_done = true;
            m_wake.notify_one();
        }
    }

    pthread_t m_thread{};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    const char* m_text = nullptr;
    bool m_done = false;
    TestDocuments::TreeShape m_tree;
};

TestDocuments::TreeShape ParseOnLargeStack(const char* text)
{
    static ParseWorker* worker = new ParseWorker;
    return worker->Parse(text);
}

[[noreturn]] void Fail(const char* what, long scanned, long actual)
{
    std::fprintf(stderr, "shape_scan: %s: shape scan %ld, TinyXML %ld\n", what, scanned, actual);
    std::abort();
}

// Everything one scan reports, cut references included.
class ScanRecord final : public Channel::Doc::ScanObserver {
public:
    void Reference(const Channel::Doc::CutReference& reference) override { cuts.push_back(reference); }
    void Fault(const Channel::Doc::ValueFault& fault) override { faults.push_back(fault); }

    bool SameAs(const ScanRecord& other) const
    {
        if (cuts.size() != other.cuts.size() || faults.size() != other.faults.size()) {
            return false;
        }
        for (std::size_t i = 0; i < faults.size(); ++i) {
            if (faults[i].kind != other.faults[i].kind || faults[i].offset != other.faults[i].offset
                || faults[i].length != other.faults[i].length || faults[i].attribute != other.faults[i].attribute) {
                return false;
            }
        }
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            if (cuts[i].offset != other.cuts[i].offset || cuts[i].length != other.cuts[i].length
                || cuts[i].value != other.cuts[i].value) {
                return false;
            }
        }
        return shape.maxDepth == other.shape.maxDepth && shape.maxAttributes == other.shape.maxAttributes
            && shape.depthOffset == other.shape.depthOffset && shape.attributesOffset == other.shape.attributesOffset
            && shape.encoding == other.shape.encoding && shape.encodingSource == other.shape.encodingSource
            && shape.encodingOffset == other.shape.encodingOffset;
    }

    ShapeScan shape{};
    std::vector<Channel::Doc::CutReference> cuts;
    std::vector<Channel::Doc::ValueFault> faults;
};

ScanRecord Record(const char* text)
{
    ScanRecord record;
    record.shape = Channel::Doc::ScanShape(text, Channel::Doc::ScanMode::Whole, &record);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    // The text as the loader hands it over: up to the first zero byte, then
    // zero padding, so every byte TinyXML may step onto is inside the buffer.
    const std::vector<char> text
        = Channel::Doc::PreparedText(std::string(reinterpret_cast<const char*>(data), size)).Release();
    const std::size_t length = std::strlen(text.data());

    const ShapeScan scan = Channel::Doc::ScanShape(text.data());
    const TestDocuments::TreeShape tree = ParseOnLargeStack(text.data());

    // The same figures and references in every locale, and with an observer
    // as without.
    const ScanRecord reference = Record(text.data());
    for (const ThreadLocale locale : Locales()) {
        const ThreadLocale previous = UseThreadLocale(locale);
        const ScanRecord other = Record(text.data());
        UseThreadLocale(previous);
        if (!other.SameAs(reference)) {
            Fail("the scan under another locale", other.shape.maxDepth, reference.shape.maxDepth);
        }
    }
    // The scan without an observer reads the common start tags its own
    // faster way; every figure and offset must be what the general reading
    // (which an observer takes) finds.
    const auto same = [](const ShapeScan& a, const ShapeScan& b) {
        return a.maxDepth == b.maxDepth && a.maxAttributes == b.maxAttributes && a.depthOffset == b.depthOffset
            && a.attributesOffset == b.attributesOffset && a.encoding == b.encoding
            && a.encodingSource == b.encodingSource && a.encodingOffset == b.encodingOffset;
    };
    if (!same(reference.shape, scan)) {
        Fail("the scan with an observer", reference.shape.maxDepth, scan.maxDepth);
    }
    // Each one a numeric reference of the text, none where UTF-8 reading is
    // in force (from the byte-order mark or the deciding declaration on).
    const bool utf8 = reference.shape.encoding == Channel::Doc::TextEncoding::Utf8;
    for (const Channel::Doc::CutReference& cut : reference.cuts) {
        if (cut.offset + cut.length > length || text[cut.offset] != '&' || text[cut.offset + 1] != '#'
            || text[cut.offset + cut.length - 1] != ';' || (utf8 && cut.offset > reference.shape.encodingOffset)) {
            Fail("a cut reference", static_cast<long>(cut.offset), static_cast<long>(cut.length));
        }
    }
    std::size_t previous = 0;
    for (const Channel::Doc::ValueFault& fault : reference.faults) {
        if (fault.offset < previous || fault.offset + fault.length > length || text[fault.offset] != '&') {
            Fail("a value fault", static_cast<long>(fault.offset), static_cast<long>(fault.length));
        }
        previous = fault.offset;
    }

    // A stopping scan tells which limit the text passes first, and where.
    const ShapeScan stopping = Channel::Doc::ScanShape(text.data(), Channel::Doc::ScanMode::StopPastLimit);
    ScanRecord observedStop;
    observedStop.shape = Channel::Doc::ScanShape(text.data(), Channel::Doc::ScanMode::StopPastLimit, &observedStop);
    if (!same(observedStop.shape, stopping)) {
        Fail("the stopping scan with an observer", observedStop.shape.maxDepth, stopping.maxDepth);
    }
    if (stopping.depthOffset != Channel::Doc::kNoOffset && stopping.attributesOffset != Channel::Doc::kNoOffset) {
        Fail("a stopping scan reporting both limits", 1, 0);
    }
    const std::size_t first = scan.depthOffset < scan.attributesOffset ? scan.depthOffset : scan.attributesOffset;
    const std::size_t stoppedAt
        = stopping.depthOffset != Channel::Doc::kNoOffset ? stopping.depthOffset : stopping.attributesOffset;
    if (stoppedAt != first) {
        Fail("the offset of a stopping scan", static_cast<long>(stoppedAt), static_cast<long>(first));
    }
    if (tree.depth > scan.maxDepth) {
        Fail("element depth", scan.maxDepth, tree.depth);
    }
    if (tree.attributes > scan.maxAttributes) {
        Fail("attributes on one element", scan.maxAttributes, tree.attributes);
    }

    // The limit test and the offsets tell the same story as the figures.
    const bool deep = scan.maxDepth > Channel::Doc::kMaxNestingDepth;
    const bool wide = scan.maxAttributes > Channel::Doc::kMaxAttributesPerElement;
    if (Channel::Doc::WithinShapeLimits(text.data()) != (!deep && !wide)) {
        Fail("WithinShapeLimits against the figures", deep || wide, 0);
    }
    if ((scan.depthOffset != Channel::Doc::kNoOffset) != deep
        || (deep && (scan.depthOffset >= length || text[scan.depthOffset] != '<'))) {
        Fail("offset of the first element past the depth limit", static_cast<long>(scan.depthOffset), scan.maxDepth);
    }
    if ((scan.attributesOffset != Channel::Doc::kNoOffset) != wide
        || (wide && (scan.attributesOffset >= length || text[scan.attributesOffset] != '<'))) {
        Fail("offset of the first element past the attribute limit", static_cast<long>(scan.attributesOffset),
            scan.maxAttributes);
    }
    return 0;
}
