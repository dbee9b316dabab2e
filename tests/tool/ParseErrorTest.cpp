// SPDX-License-Identifier: MIT
// The parse error's message: for an end tag that TinyXML finds wrong, which
// element is open and where it began; for bytes that are not UTF-8, the
// legacy-encoding advice. The report's place and code stay TinyXML's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/Check.h"
#include "services/Output.h"
#include "services/Reports.h"

namespace {

// The first error, as check prints it.
std::string ErrorReport(const chtypes::CheckResult& result)
{
    // Diagnostics are taken in their stored order and those of other severities are passed over,
    // so a warning ahead of the error does not hide it, and later errors are ignored.
    for (const chtypes::Diagnostic& d : result.diagnostics)
        if (d.severity == chtypes::Diagnostic::Error)
            return chtypes::FormatDiagnostic("doc.xml", d);
    // With no error the result is empty, which matches no expected report, so a document that
    // wrongly passes fails the comparison.
    return std::string();
}

// Checks the documents in memory, without running the tool, and compares the whole report: place,
// message and code.
TEST(ParseError, NamesWhatIsOpenAndGivesTheEncodingAdvice)
{
    struct Case {
        const char* name;
        std::string text;
        std::string report; // the error
    };
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Six characters longer than the 64 that the message shows before "...".
    const std::string longName(70, 'n');
    // Places are worked out by hand from the text. The root tag is 13 characters, so an element
    // right after it starts at column 14; a tab at column 1 moves the next tag to column 5.
    // Without a UTF-8 declaration each byte is a column: in GbkUndeclared the start tag takes 12 +
    // 4 + 2 = 18 bytes from column 14, which puts the end tag at 32. Changing a text's spacing or
    // line breaks means changing its report too.
    const Case cases[] = {
        {"MismatchedEndTag",
            utf8 + "<ChannelTyps>\n<type>\n    <Group name=\"g\">\n<child/>\n    </Grop>\n</type>\n</ChannelTyps>\n",
            "doc.xml:6:5: error: </Grop> closes <Group> opened at 4:5 [CT004]"},
        {"UnclosedSubType", "<ChannelTyps>\n<type>\n        <child id=\"1\">\n    </type>\n</ChannelTyps>\n",
            "doc.xml:4:5: error: </type> closes <child> opened at 3:9 [CT004]"},
        {"MarkupThatHidesTags",
            "<ChannelTyps>\n<!-- <type> -->\n<type a=\">\" b='</x>'>\n<![CDATA[</y>]]>\n<?pi </z>?>\n</typo>\n"
            "</ChannelTyps>\n",
            "doc.xml:6:1: error: </typo> closes <type> opened at 3:1 [CT004]"},
        {"ColumnsCountCharacters", utf8 + "<ChannelTyps><类型 name=\"é\">\n</类形>\n</ChannelTyps>\n",
            "doc.xml:3:1: error: </类形> closes <类型> opened at 2:14 [CT004]"},
        {"TabsStopEveryFourColumns", "<ChannelTyps>\n\t<type>\n</ChannelTyps>\n",
            "doc.xml:3:1: error: </ChannelTyps> closes <type> opened at 2:5 [CT004]"},
        {"LongNameIsCut", "<ChannelTyps><" + longName + ">\n</x>\n",
            "doc.xml:2:1: error: </x> closes <" + std::string(64, 'n') + "...> opened at 1:14 [CT004]"},
        {"EndsWithElementsOpen", "<ChannelTyps>\n<type>\n</type>\n<Group>\n<child/>\n",
            "doc.xml:6:1: error: the text ends inside <Group> opened at 4:1 [CT004]"},
        {"EndsInsideAComment", "<ChannelTyps>\n<type>\n<!-- cut",
            "doc.xml: error: the text ends inside <type> opened at 2:1 [CT004]"},
        {"EndsInsideAnAttributeValue", "<ChannelTyps>\n<type>\n<child id=\"1",
            "doc.xml:3:8: error: the text ends inside <type> opened at 2:1 [CT004]"},
        {"EndsInsideAnEndTag", "<ChannelTyps>\n<type>\n</ty",
            "doc.xml:3:1: error: the text ends inside <type> opened at 2:1 [CT004]"},
        // What the tracker cannot tie to TinyXML's error keeps TinyXML's words.
        {"EndTagWithASlash", "<ChannelTyps>\n<type>\n</type/>\n</ChannelTyps>\n",
            "doc.xml:3:7: error: TinyXML: Error reading end tag. [CT004]"},
        {"Latin1DeclaredUtf8", utf8 + "<ChannelTyps><type name=\"caf\xE9\"></typ></ChannelTyps>\n",
            "doc.xml:2:20: error: TinyXML: Error parsing Element; its bytes are not all UTF-8: the file is probably "
            "in a legacy encoding, by its bytes Windows-1252; convert it with iconv -f WINDOWS-1252 -t UTF-8 doc.xml "
            "> doc.utf8.xml [CT004]"},
        {"GbkUndeclared", "<ChannelTyps><type name=\"\xD6\xD0\xCE\xC4\"></typ></ChannelTyps>\n",
            "doc.xml:1:32: error: </typ> closes <type> opened at 1:14; its bytes are not all UTF-8: the file is "
            "probably in a legacy encoding, by its bytes GB18030 (GBK), Shift_JIS or Windows-1252; convert it with "
            "iconv -f GB18030 -t UTF-8 doc.xml > doc.utf8.xml [CT004]"},
        // A declared legacy encoding gets CT101's advice instead.
        {"DeclaredGbk", "<?xml version=\"1.0\" encoding=\"GBK\"?><ChannelTyps><type name=\"\xD6\xD0\"></typ>\n",
            "doc.xml:1:66: error: </typ> closes <type> opened at 1:50 [CT004]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name doc.xml given here is also the one ErrorReport prints; the expected reports
        // repeat it as their prefix and, where there is advice, in the iconv command.
        EXPECT_EQ(ErrorReport(chtypes::CheckDocument(c.text, "doc.xml")), c.report);
    }
}

// JSON and SARIF carry the same message as the text.
TEST(ParseError, EveryFormatCarriesTheMessage)
{
    // A single file with a single wrong end tag is enough; its name is set by hand, since the text
    // is never read from disk.
    std::vector<chtypes::FileReport> files(1);
    files[0].shown = files[0].path = "doc.xml";
    files[0].result = chtypes::CheckDocument("<ChannelTyps>\n<Group>\n</Grop>\n", "doc.xml");
    // Kept without place and code, because the text report puts those around the message while the
    // other formats are searched for the message alone.
    const std::string message = "</Grop> closes <Group> opened at 2:1";
    EXPECT_EQ(ErrorReport(files[0].result), "doc.xml:3:1: error: " + message + " [CT004]");
    // Each format gets a new document string, so a match cannot come from the output of the
    // previous pass.
    for (const bool sarif : {false, true}) {
        std::string document;
        chtypes::BlockWriter out(document);
        if (sarif)
            chtypes::ReportsSarif(out, files, "1.0.0");
        else
            chtypes::ReportsJson(out, files);
        // The writer must be flushed before document is searched, or text it still holds could be
        // absent.
        out.Flush();
        // The quotes make the match a whole JSON string: a message with the place or code joined
        // to it would fail, and so would one whose slashes or angle brackets were escaped.
        EXPECT_NE(document.find("\"" + message + "\""), std::string::npos) << document;
    }
}

} // namespace
