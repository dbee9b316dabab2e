// SPDX-License-Identifier: MIT
// Scripted host module for tests, benchmarks and fuzzers.
//
// The module channeltype_host_scripted holds the same CMSStringEx as the
// shipped host (with a live-object count) and a CTvrDataFileHelper that
// reads nothing from disk: it answers from the script set up here and logs
// every call. Link channeltype_scripted (the library built against this
// module) to drive the library's loading through it.
//
// Not thread-safe; one script per process at a time.
#ifndef CHANNELTYPE_HOST_SCRIPTEDHOST_H
#define CHANNELTYPE_HOST_SCRIPTEDHOST_H

#include <string>
#include <vector>

#if defined(_WIN32)
#  if defined(SCRIPTED_HOST_BUILD)
#    define SCRIPTED_HOST_API __declspec(dllexport)
#  else
#    define SCRIPTED_HOST_API __declspec(dllimport)
#  endif
#else
#  define SCRIPTED_HOST_API __attribute__((visibility("default")))
#endif

namespace ScriptedHost {

// One call of a CTvrDataFileHelper function.
//   GetPath:   path = the path it returned; length 0, decode false, buffer null.
//   GetLength: path = its argument (empty for null); length = what it returned.
//   Read:      path, length, decode and buffer as passed.
// A call is logged before a scripted throw, so a throwing call shows too.
struct Call {
    enum Kind { GetPath, GetLength, Read } kind;
    std::wstring path;
    int length;
    bool decode;
    const char* buffer;
};

// Which function throws std::runtime_error("scripted failure").
enum Stage { NoThrow, ThrowOnGetPath, ThrowOnGetLength, ThrowOnRead };

// Path L"scripted/channeltype.xml", empty document, the document's own
// length, buffer written, no throw, log cleared.
SCRIPTED_HOST_API void Reset();
SCRIPTED_HOST_API void SetPath(const std::wstring& path);
// What ReadConfig writes; the reported length is bytes.size() unless
// SetLength was called (after the last Reset).
SCRIPTED_HOST_API void SetDocument(const std::string& bytes);
// Overrides the length GetDataFileDecLen reports (0, -1, more or less than
// the document). ReadConfig still writes min(document size, its length).
SCRIPTED_HOST_API void SetLength(int length);
// When true, ReadConfig writes nothing.
SCRIPTED_HOST_API void SetLeaveBufferUntouched(bool untouched);
SCRIPTED_HOST_API void SetThrow(Stage stage);
// Every call since the last Reset, in order.
SCRIPTED_HOST_API const std::vector<Call>& Calls();
// CMSStringEx objects alive in the process (constructed minus destroyed).
SCRIPTED_HOST_API long LiveStrings();

} // namespace ScriptedHost

#endif
