// SPDX-License-Identifier: MIT
// Where chtypes gets a document: a file read by the library's own data-file
// reading, a pipe (a FIFO, a process substitution) or standard input under
// the same limit; and the catalogue that the loader builds from it, from the
// same one reading.
#ifndef CHTYPES_INPUT_H
#define CHTYPES_INPUT_H

#include <string>
#include <vector>

#include "base/DataFile.h"
#include "channel/ChannelTypeConfigInfo.h"

#include "services/Check.h"

namespace CLI {
class Validator;
}

namespace Channel {
namespace Doc {
class PreparedText;
}
} // namespace Channel

namespace chtypes {

struct Input {
    Channel::DataFile::Path path; // as the system takes it; empty for standard input
    std::string argument;         // as the command line gave it; empty for standard input
    std::string shown;            // for messages, in the bare form of base/Escape.h
    bool standardInput = false;
};

// A file named on the command line; "-" is standard input, shown as "stdin".
Input FileInput(const std::string& argument);

// A file named on the command line, "-" included (--file).
Input PathInput(const std::string& argument);

// The data file that the library loads: the host's path, which follows
// CHANNELTYPE_DATA_FILE when the caller set it, else the installed sample.
Input DataFileInput();

// The document of list, the lookups and export: the file of --file when
// one was given ("-" included), else the library's data file.
Input DocumentInput(const std::string& fileOption);

// Standard input has one reading: false, after a usage error on stderr,
// when "-" is among the arguments more than once.
bool AtMostOneStandardInput(const std::vector<std::string>& arguments);

// For a path on the command line: an empty one names no file, and is a
// usage error rather than a read of some default. When an option takes
// several values, `which` is the one it applies to (0 and up; -1 for all)
// and `name` names it in the message.
CLI::Validator NonEmptyPath(int which = -1, const std::string& name = "");

// Reads the input into `text`: a file opened, measured and read whole as
// the host's data-file helper measures and reads it; a pipe that the file
// names, or standard input, read to its end under the same limit. Devices
// and directories are refused unread, with the helper's reasons.
Channel::DataFile::Reason ReadInput(const Input& input, Channel::Doc::PreparedText& text);

// One document and the catalogue that the loader builds from it, both from
// one reading: the check's own walk builds the catalogue with the loader's
// record builder. The catalogue answers with its own lookups, exactly as a
// client's loaded catalogue does. Being a catalogue, it clears the shared
// catalogue's loaded flag when it is made (see CChannelTypeConfigInfo()).
struct Document {
    Input input;
    CheckResult result;
    Channel::CChannelTypeConfigInfo catalogue; // empty unless result.loaded
};

// Reads `document.input` into `text`, checks it and builds the catalogue.
// False when the document does not load, after one line on stderr saying
// why (ReportNotLoaded).
bool LoadDocument(Document& document, Channel::Doc::PreparedText& text);

// The same for a caller that has no use for the text afterwards: it is
// released before the call returns.
bool LoadDocument(Document& document);

// "cannot read: ..." for a reason other than None.
std::string ReasonText(Channel::DataFile::Reason reason);

} // namespace chtypes

#endif
