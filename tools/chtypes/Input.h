// SPDX-License-Identifier: MIT
// Where chtypes gets a document: a file read by the library's own data-file
// reading, or standard input under the same limit.
#ifndef CHTYPES_INPUT_H
#define CHTYPES_INPUT_H

#include <string>
#include <vector>

#include "base/DataFile.h"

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

// A file named on the command line; "-" is standard input.
Input FileInput(const std::string& argument);

// The variable that names the data file; --file sets it.
extern const char kDataFileVariable[]; // "CHANNELTYPE_DATA_FILE"

// The data file that the library loads: the host's path, which follows
// CHANNELTYPE_DATA_FILE (and so --file), else the installed sample.
Input DataFileInput();

// Whether GetInstance() has seen the shared catalogue load: the library's
// own record of it.
bool SharedCatalogueLoaded();

// Reads the input into `text`: a file exactly as the host's data-file
// helper measures and reads it, standard input whole.
Channel::DataFile::Reason ReadInput(const Input& input, Channel::Doc::PreparedText& text);

// "cannot read: ..." for a reason other than None.
std::string ReasonText(Channel::DataFile::Reason reason);

// The stable code of that report ("read-not-found", ...).
std::string ReasonCode(Channel::DataFile::Reason reason);

} // namespace chtypes

#endif
