// Fuzz target "shape_scan": the shape scan is sound.
//
// The shape scan's figures decide whether a document may reach TinyXML, whose
// parser and destructor recurse once per nesting level. So for every input
// the tree TinyXML builds (also the partial tree of a text it rejects) must
// be no deeper, and carry no element with more attributes, than the scan
// reports; otherwise a document that passes the scan can exhaust the
// host's stack. TinyXML parses here on a thread with a large stack, so deep
// inputs are measured instead of crashing the target.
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

#include "DocumentWalk.h"
#include "PreparedText.h"
#include "ShapeScan.h"

namespace {

using Channel::Doc::ShapeScan;

// Far more than TinyXML needs for the longest input below, even with
// AddressSanitizer's larger frames. Only the pages used are committed.
constexpr std::size_t kParseStack = std::size_t{1} << 30;
// Inputs beyond this are not looked at: at three bytes a level they could
// nest past what the parse stack holds.
constexpr std::size_t kMaxInput = std::size_t{1} << 16;

struct TreeShape {
    int maxDepth = 0;
    int maxAttributes = 0;
};

// Depth and attribute count of every element, walked without recursion.
TreeShape MeasureTree(const TiXmlDocument& document)
{
    TreeShape shape;
    const TiXmlNode* node = document.FirstChild();
    int depth = 1; // of `node`, counting the top level as 1
    while (node != nullptr) {
        if (const TiXmlElement* element = node->ToElement()) {
            if (depth > shape.maxDepth) {
                shape.maxDepth = depth;
            }
            int attributes = 0;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
                ++attributes;
            }
            if (attributes > shape.maxAttributes) {
                shape.maxAttributes = attributes;
            }
        }
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            ++depth;
            continue;
        }
        while (node != nullptr && node->NextSibling() == nullptr) {
            node = node->Parent();
            --depth;
            if (node == &document) {
                node = nullptr;
            }
        }
        if (node != nullptr) {
            node = node->NextSibling();
        }
    }
    return shape;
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

    TreeShape Parse(const char* text)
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
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_text != nullptr; });
            const char* text = m_text;
            m_text = nullptr;
            lock.unlock();
            TreeShape tree;
            {
                TiXmlDocument document;
                document.Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
                tree = MeasureTree(document);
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
    TreeShape m_tree;
};

TreeShape ParseOnLargeStack(const char* text)
{
    static ParseWorker* worker = new ParseWorker;
    return worker->Parse(text);
}

[[noreturn]] void Fail(const char* what, long scanned, long actual)
{
    std::fprintf(stderr, "shape_scan: %s: shape scan %ld, TinyXML %ld\n", what, scanned, actual);
    std::abort();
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
    const TreeShape tree = ParseOnLargeStack(text.data());
    if (tree.maxDepth > scan.maxDepth) {
        Fail("element depth", scan.maxDepth, tree.maxDepth);
    }
    if (tree.maxAttributes > scan.maxAttributes) {
        Fail("attributes on one element", scan.maxAttributes, tree.maxAttributes);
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
