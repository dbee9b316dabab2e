// SPDX-License-Identifier: MIT
// The walk's steps and Walk, which takes them for a sink whose class is
// known where it walks (internal).
#ifndef CHANNELTYPE_CHANNEL_DOCUMENTWALKER_H
#define CHANNELTYPE_CHANNEL_DOCUMENTWALKER_H

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <tinyxml.h>

#include "channel/DocumentWalk.h"
#include "channel/Numbers.h"

namespace Channel {
namespace Doc {
namespace WalkDetail {

// Reads the four attributes of a main-type element in their fixed order
// (kMainTypeAttributes'). Returns the name of the first absent one, or null
// when all are present.
inline const char* ReadMainAttributes(const TiXmlElement& element, MainTypeEntry& entry)
{
    const char* MainTypeEntry::*const fields[]
        = {&MainTypeEntry::index, &MainTypeEntry::name, &MainTypeEntry::defaultItem, &MainTypeEntry::hasClassify};
    static_assert(sizeof fields / sizeof fields[0] == sizeof kMainTypeAttributes / sizeof kMainTypeAttributes[0],
        "one field for each main-type attribute");
    for (std::size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        const char* const text = element.Attribute(kMainTypeAttributes[i]);
        if (text == nullptr)
            return kMainTypeAttributes[i];
        entry.*fields[i] = text;
    }
    return nullptr;
}

// The walk. With kUnread it also tells the sink everything it does not
// read; without, every such step is compiled out, so that the loader's walk
// makes exactly the TinyXML calls that reading needs. Sink is WalkSink, or
// a final sink class, whose callbacks the walk then calls directly.
template <bool kUnread, class Sink> class Walker {
public:
    explicit Walker(Sink& sink) : m_sink(sink) {}

    void Document(const TiXmlDocument& document, const TiXmlElement& root)
    {
        if constexpr (kUnread) {
            for (const TiXmlElement* e = document.FirstChildElement(); e != nullptr && e != &root;
                 e = e->NextSiblingElement()) {
                Unread(*e, WhyUnread::TopLevelElement);
            }
        }
        if constexpr (kUnread) {
            UnreadAttributes(root, WhyUnread::RootAttribute);
        }
        MainTypes(root);
        if constexpr (kUnread) {
            for (const TiXmlElement* e = root.NextSiblingElement(); e != nullptr; e = e->NextSiblingElement()) {
                const bool second = std::strcmp(e->Value(), kRootElement) == 0;
                Unread(*e, second ? WhyUnread::SecondRoot : WhyUnread::TopLevelElement);
            }
        }
    }

private:
    // Every element below the root is a main type: read when it has all
    // four attributes, skipped whole otherwise.
    void MainTypes(const TiXmlElement& root)
    {
        for (const TiXmlElement* element = root.FirstChildElement(); element != nullptr;
             element = element->NextSiblingElement()) {
            MainTypeEntry entry{};
            entry.element = element;
            if (const char* missing = ReadMainAttributes(*element, entry)) {
                m_sink.SkippedMainType(*element, missing);
                Skipped(*element);
                continue;
            }
            entry.typeId = static_cast<unsigned char>(static_cast<std::uint32_t>(ReadNumber(entry.index)) & 0xFFu);
            entry.defaultId = static_cast<std::uint32_t>(ReadNumber(entry.defaultItem));
            entry.classified = ReadNumber(entry.hasClassify) == 1;

            m_sink.BeginMainType(entry);
            Attributes(*element, kMainTypeAttributes);
            if (entry.classified) {
                Groups(*element);
            } else {
                SubTypes(*element);
            }
            m_sink.EndMainType(entry);
        }
    }

    // The children of `parent` read as `name`: the first child element so
    // named, then every sibling element after it, whatever its name. Those
    // before it are not read.
    template <typename Read> void FromFirst(const TiXmlElement& parent, const char* name, Read read)
    {
        const TiXmlElement* const first = parent.FirstChildElement(name);
        UnreadBefore(parent, first);
        for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
            OtherName(*element, name);
            read(*element);
        }
    }

    // Groups of a classified main type: its "Group" children, each one a
    // group.
    void Groups(const TiXmlElement& mainElement)
    {
        FromFirst(mainElement, kGroupElement, [this](const TiXmlElement& element) {
            GroupEntry entry{};
            entry.element = &element;
            entry.name = element.Attribute(kNameAttribute);
            m_sink.BeginGroup(entry);
            Attributes(element, kGroupAttributes);
            SubTypes(element);
            m_sink.EndGroup(entry);
        });
    }

    // Sub-types of one parent (a group element, or the main-type element of
    // a main type that is not classified): its "child" children, each one
    // read when it has both attributes, skipped otherwise.
    void SubTypes(const TiXmlElement& parent)
    {
        FromFirst(parent, kChildElement, [this](const TiXmlElement& element) {
            SubTypeEntry entry{};
            entry.element = &element;
            entry.id = element.Attribute(kIdAttribute);
            entry.name = entry.id != nullptr ? element.Attribute(kNameAttribute) : nullptr;
            if (entry.name == nullptr) {
                m_sink.SkippedSubType(element, entry.id == nullptr ? kIdAttribute : kNameAttribute);
                Skipped(element);
                return;
            }
            entry.subTypeId = static_cast<std::uint32_t>(ReadNumber(entry.id));
            m_sink.SubType(entry);
            Attributes(element, kSubTypeAttributes);
            if constexpr (kUnread) {
                for (const TiXmlElement* e = element.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
                    Unread(*e, WhyUnread::InsideSubType);
                }
            }
        });
    }

    // What follows are the steps of kUnread alone.

    // The attributes of an element read as a main type, group or sub-type:
    // those of `read` are read, the others not.
    template <std::size_t N> void Attributes(const TiXmlElement& element, const char* const (&read)[N])
    {
        if constexpr (kUnread) {
            for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
                AttributeEntry entry{&element, a, m_attributes++, nullptr};
                for (const char* name : read) {
                    if (std::strcmp(a->Name(), name) == 0) {
                        entry.readAs = name;
                        break;
                    }
                }
                if (entry.readAs != nullptr) {
                    m_sink.ReadAttribute(entry);
                } else {
                    m_sink.UnreadAttribute(entry, WhyUnread::NotRead);
                }
            }
        }
    }

    void UnreadAttributes(const TiXmlElement& element, WhyUnread why)
    {
        for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
            m_sink.UnreadAttribute(AttributeEntry{&element, a, m_attributes++, nullptr}, why);
        }
    }

    // An element that is not read, then everything inside it, depth first.
    void Unread(const TiXmlElement& element, WhyUnread why)
    {
        m_sink.UnreadElement(element, why);
        UnreadAttributes(element, WhyUnread::OfUnread);
        const TiXmlElement* e = element.FirstChildElement();
        while (e != nullptr) {
            m_sink.UnreadElement(*e, WhyUnread::Inside);
            UnreadAttributes(*e, WhyUnread::OfUnread);
            if (const TiXmlElement* child = e->FirstChildElement()) {
                e = child;
                continue;
            }
            // The next sibling of the nearest element that has one, up to
            // the one this started from.
            while (e != &element && e->NextSiblingElement() == nullptr) {
                e = e->Parent()->ToElement();
            }
            e = e != &element ? e->NextSiblingElement() : nullptr;
        }
    }

    // What a skipped element holds: its attributes and everything inside.
    void Skipped(const TiXmlElement& element)
    {
        if constexpr (kUnread) {
            UnreadAttributes(element, WhyUnread::OfUnread);
            for (const TiXmlElement* e = element.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
                Unread(*e, WhyUnread::Inside);
            }
        }
    }

    // The children of a main type or group before the first one read
    // (`first`), or all of them when none is.
    void UnreadBefore(const TiXmlElement& parent, const TiXmlElement* first)
    {
        if constexpr (kUnread) {
            const WhyUnread why = first != nullptr ? WhyUnread::BeforeFirst : WhyUnread::NoFirst;
            for (const TiXmlElement* e = parent.FirstChildElement(); e != first; e = e->NextSiblingElement()) {
                Unread(*e, why);
            }
        }
    }

    void OtherName(const TiXmlElement& element, const char* readAs)
    {
        if constexpr (kUnread) {
            if (std::strcmp(element.Value(), readAs) != 0) {
                m_sink.ReadUnderOtherName(element, readAs);
            }
        }
    }

    Sink& m_sink;
    std::size_t m_attributes = 0; // told so far, with kUnread
};

} // namespace WalkDetail

// Walks the root of the document (FindRoot's), every main type below it in
// document order, and, when the sink wants them, everything not read
// (WalkAll) or else only what is read. A sink of a final class is walked by
// the walk compiled for it, which calls its callbacks directly; any other,
// through WalkRead. Load tells the sink BeginRoot first.
template <class Sink> void Walk(const TiXmlDocument& document, const TiXmlElement& root, Sink& sink)
{
    static_assert(std::is_base_of<WalkSink, Sink>::value, "the walk tells a WalkSink");
    if (sink.WantsUnread()) {
        WalkAll(document, root, sink);
    } else if constexpr (std::is_final<Sink>::value) {
        WalkDetail::Walker<false, Sink>(sink).Document(document, root);
    } else {
        WalkRead(document, root, sink);
    }
}

} // namespace Doc
} // namespace Channel

#endif
