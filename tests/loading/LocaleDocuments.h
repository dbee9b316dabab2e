// SPDX-License-Identifier: MIT
// Documents whose reading turns on the character classes and the case
// folding of the C library, with the catalogue that each gives in the C
// locale (as LoadingTest::Render shows it). TinyXML folds the declaration's
// names with tolower and skips white space by isspace, so a locale in which
// tolower('I') is not 'i' (Turkish) misses ENCODING=, and one in which a
// byte at or above 0x80 is white space reads other attributes and nodes.
// Names that the document holds as single bytes reach the catalogue as
// U+FFFD: the host decodes names as UTF-8.
#ifndef CHANNELTYPE_TESTS_LOADING_LOCALEDOCUMENTS_H
#define CHANNELTYPE_TESTS_LOADING_LOCALEDOCUMENTS_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <process.h>
#else
#  include <unistd.h>
#endif

namespace LocaleCases {

struct LocaleDocument {
    const char* name;
    std::string text;
    bool loads;
    const char* catalogue;
};

// One main type element with its four attributes.
inline std::string Type(const char* index, const char* name, const char* inner = nullptr)
{
    std::string out = std::string("<type index=\"") + index + "\" name=\"" + name + "\" defaultItem=\"" + index
        + "\" hasclassify=\"0\"";
    return inner == nullptr ? out + "/>" : out + ">" + inner + "</type>";
}

inline std::string Root(const std::string& body)
{
    return "<ChannelTyps>" + body + "</ChannelTyps>";
}

// Character references beyond U+00FF: read as UTF-8 they stay whole; read
// as single bytes they keep their low byte, "AB" here.
#define CT_WIDE_REFERENCES "&#x4E41;&#x5642;"
#define CT_WIDE_AS_UTF8 "\xE4\xB9\x81\xE5\x99\x82"
#define CT_FFFD "\xEF\xBF\xBD"
#define CT_WIDE_CATALOGUE "1 \"" CT_WIDE_AS_UTF8 "\" 1 U{}[]"
#define CT_NARROW_CATALOGUE "1 \"AB\" 1 U{}[]"

// Latin-1 text in names, in a tag's name and around '<': read as UTF-8, a
// lead byte takes the bytes after it (a quote, a '<') into its character.
#define CT_LATIN1_BODY                                                                                                 \
  "<type index=\"1\" name=\"Caf\xE9\" defaultItem=\"11\" hasclassify=\"0\"><child id=\"11\" name=\"cr\xE8me\"/>"       \
  "</type>\xE9<type index=\"2\" name=\"\xC9t\xE9\" defaultItem=\"21\" hasclassify=\"1\">"                              \
  "<Group name=\"\xC0 la carte\"><child id=\"21\" name=\"na\xEFve\"/></Group></type>\xA0"                              \
  "<typ\xE9 index=\"3\" name=\"x\" defaultItem=\"31\" hasclassify=\"0\"/>\x85"
#define CT_LATIN1_CATALOGUE                                                                                            \
  "1 \"Caf" CT_FFFD "\" 11 U{11 \"cr" CT_FFFD "me\"}[] | 2 \"" CT_FFFD "t" CT_FFFD "\" 21 C{}[\"" CT_FFFD              \
  " la carte\"{21 \"na" CT_FFFD "ve\"}] | 3 \"x\" 31 U{}[]"

inline const std::vector<LocaleDocument>& LocaleDocuments()
{
    static const std::vector<LocaleDocument> documents = {
        // --- The declaration decides the reading -------------------------------------
        {"Latin1DeclaredInCapitals", "<?xml version=\"1.0\" ENCODING=\"ISO-8859-1\"?>\n" + Root(CT_LATIN1_BODY), true,
            CT_LATIN1_CATALOGUE},
        {"Latin1WithoutDeclaration", Root(CT_LATIN1_BODY), true, CT_LATIN1_CATALOGUE},
        // Read as UTF-8, the way a declaration whose ENCODING= is missed reads.
        {"Latin1UnderAVersionOnlyDeclaration", "<?xml version=\"1.0\"?>" + Root(CT_LATIN1_BODY), false, ""},
        {"KeywordsInCapitals",
            "<?XML VERSION='1.0' ENCODING='WINDOWS-1252' STANDALONE='YES'?>" + Root(Type("1", CT_WIDE_REFERENCES)),
            true, CT_NARROW_CATALOGUE},
        {"MixedCaseSingleByteEncoding",
            "<?xml version=\"1.0\" EnCoDiNg=\"iSo-8859-1\"?>" + Root(Type("1", CT_WIDE_REFERENCES)), true,
            CT_NARROW_CATALOGUE},
        {"MixedCaseUtf8Encoding", "<?xml Version=\"1.0\" EncodIng=\"Utf-8\"?>" + Root(Type("1", CT_WIDE_REFERENCES)),
            true, CT_WIDE_CATALOGUE},
        {"Utf8WithoutHyphen", "<?xml version='1.0' ENCODING='UTF8'?>" + Root(Type("1", CT_WIDE_REFERENCES)), true,
            CT_WIDE_CATALOGUE},
        {"EmptyEncoding", "<?xml version=\"1.0\" ENCODING=\"\"?>" + Root(Type("1", CT_WIDE_REFERENCES)), true,
            CT_WIDE_CATALOGUE},
        // Turkish ISO-8859-9 folds the dotted capital I (0xDD) to 'i'.
        {"DottedCapitalIInTheAttributeName",
            "<?xml version=\"1.0\" ENCOD\xDDNG=\"ISO-8859-9\"?>" + Root(Type("1", CT_WIDE_REFERENCES)), true,
            CT_WIDE_CATALOGUE},
        {"ByteOrderMarkOverridesTheDeclaration",
            "\xEF\xBB\xBF<?xml version=\"1.0\" ENCODING=\"ISO-8859-1\"?>" + Root(Type("1", CT_WIDE_REFERENCES)), true,
            CT_WIDE_CATALOGUE},
        {"Koi8rNames",
            "<?xml version=\"1.0\" ENCODING=\"KOI8-R\"?>"
                + Root(Type("1", "\xF0\xD2\xC9\xD7\xC5\xD4", "<child id=\"1\" name=\"\xE9\xC7\xD2\xD9\"/>")),
            true,
            "1 \"" CT_FFFD CT_FFFD CT_FFFD CT_FFFD CT_FFFD CT_FFFD "\" 1 U{1 \"" CT_FFFD CT_FFFD CT_FFFD CT_FFFD
            "\"}[]"},
        {"Gb18030Names",
            "<?xml version=\"1.0\" ENCODING=\"GB18030\"?>"
                + Root(Type("1", "\xD6\xD0\xCE\xC4", "<child id=\"1\" name=\"\x81\x30\x81\x30\xD3\xCE\"/>")),
            true, "1 \"" CT_FFFD CT_FFFD CT_FFFD CT_FFFD "\" 1 U{1 \"" CT_FFFD "0" CT_FFFD "0" CT_FFFD CT_FFFD "\"}[]"},

        // --- White space ----------------------------------------------------------------
        {"AsciiWhiteSpaceEverywhere",
            "<?xml\tversion\r\n=\v'1.0'\fENCODING = 'ISO-8859-1'\r?>\r\n\t"
            "<ChannelTyps\f>\v<type\tindex\v=\f\"1\"\rname =\n'" CT_WIDE_REFERENCES
            "'\r\ndefaultItem= \"2\" hasclassify =\"0\"\f/>\r</ChannelTyps\t>\n",
            true, "1 \"AB\" 2 U{}[]"},
        // Not white space in the C locale: these bytes join the next name.
        {"NoBreakSpaceAndNextLineBetweenAttributes",
            "<?xml version=\"1.0\" ENCODING=\"ISO-8859-1\"?>"
                + Root("<type index=\"1\" name=\"a\"\xA0"
                       "defaultItem=\"1\" hasclassify=\"0\"/><type index=\"2\" name=\"b\" defaultItem=\"2\"\x85"
                       "hasclassify=\"0\"/>"
                    + Type("3", "c")),
            true, "3 \"c\" 3 U{}[]"},
        {"NoBreakSpaceBeforeTheRoot", "\xA0" + Root(Type("1", "a")), false, ""},
        {"NextLineAfterTheDeclaration", "<?xml version=\"1.0\" ENCODING=\"ISO-8859-1\"?>\x85" + Root(Type("1", "a")),
            false, ""},
    };
    return documents;
}

// A data file of this process's own in the temporary folder; points
// CHANNELTYPE_DATA_FILE at it and removes it when done.
class TempDataFile {
public:
    explicit TempDataFile(const std::string& bytes)
        : m_path((std::filesystem::temp_directory_path()
            / ("channeltype_locale_" + std::to_string(static_cast<long>(ProcessId())) + ".xml"))
                     .string())
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        m_written = out.good();
#if defined(_WIN32)
        _putenv_s("CHANNELTYPE_DATA_FILE", m_path.c_str());
#else
        setenv("CHANNELTYPE_DATA_FILE", m_path.c_str(), 1);
#endif
    }
    ~TempDataFile()
    {
        std::remove(m_path.c_str());
    }
    TempDataFile(const TempDataFile&) = delete;
    TempDataFile& operator=(const TempDataFile&) = delete;

    bool Written() const
    {
        return m_written;
    }
    const std::string& Path() const
    {
        return m_path;
    }

private:
    static long ProcessId()
    {
#if defined(_WIN32)
        return static_cast<long>(_getpid());
#else
        return static_cast<long>(getpid());
#endif
    }

    std::string m_path;
    bool m_written = false;
};

#if !defined(_WIN32)
// The locales of the table, by their names as setlocale takes them.
inline const std::vector<std::string>& TestLocaleNames()
{
    static const std::vector<std::string> names
        = {"C", "C.UTF-8", "tr_TR.UTF-8", "tr_TR.ISO-8859-9", "en_US.ISO-8859-1", "ru_RU.KOI8-R", "zh_CN.GB18030"};
    return names;
}

// Points LOCPATH at the build tree's private locale folder and makes the
// locales that are not there yet. Must run before the first setlocale of
// the process: glibc reads LOCPATH there. The CTest fixture has usually
// made them already, and then this only looks.
inline void PrepareTestLocales()
{
    setenv("LOCPATH", CHANNELTYPE_TEST_LOCALES, 1);
    std::string command = "sh '" CHANNELTYPE_MAKE_TEST_LOCALES "' '" CHANNELTYPE_TEST_LOCALES "'";
    for (const std::string& name : TestLocaleNames()) {
        if (name != "C")
            command += " " + name;
    }
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not run %s\n", command.c_str());
}
#endif

} // namespace LocaleCases

#endif
