// SPDX-License-Identifier: MIT
// Scripted data-file helper: CTvrDataFileHelper answering from a script.

// This file is only ever built into the scripted host module.
#if !defined(CHANNELTYPE_HOST_BUILD)
#  define CHANNELTYPE_HOST_BUILD
#endif
#if !defined(SCRIPTED_HOST_BUILD)
#  define SCRIPTED_HOST_BUILD
#endif

#include "ScriptedHost.h"
#include "host/LoadScope.h"
#include "host/StringCount.h"
#include "host/TvrDataFileHelper.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Holds the answers the helper methods give and the log of calls made to them. The ScriptedHost
// setters write it, the CTvrDataFileHelper methods read it, and each of those logs its call before
// it may throw, so a failed call is on record too.
struct Script {
    std::wstring path = L"scripted/channeltype.xml";
    std::string document;
    // A separate flag, because any int, zero and negative included, can be a scripted length.
    bool lengthSet = false;
    int length = 0;
    bool untouched = false;
    ScriptedHost::Stage stage = ScriptedHost::NoThrow;
    std::vector<ScriptedHost::Call> calls;
};

Script& TheScript()
{
    static Script script;
    return script;
}

void Log(ScriptedHost::Call::Kind kind, const std::wstring& path, int length, bool decode, const char* buffer)
{
    TheScript().calls.push_back(ScriptedHost::Call{kind, path, length, decode, buffer});
}

[[noreturn]] void Fail()
{
    throw std::runtime_error("scripted failure");
}

// A length set by the script wins, even when it disagrees with the document; otherwise the
// document's size in bytes is reported.
int ReportedLength()
{
    const Script& s = TheScript();
    if (s.lengthSet)
        return s.length;
    // A script has no reason to hold 2 GiB; clamp rather than wrap.
    return static_cast<int>(std::min<std::size_t>(s.document.size(), 0x7FFFFFFF));
}

} // namespace

void ScriptedHost::Reset()
{
    // Replacing the whole script restores the default path and clears the call log along with the
    // answers.
    TheScript() = Script();
}

void ScriptedHost::SetPath(const std::wstring& path)
{
    TheScript().path = path;
}

void ScriptedHost::SetDocument(const std::string& bytes)
{
    TheScript().document = bytes;
}

void ScriptedHost::SetLength(int length)
{
    TheScript().lengthSet = true;
    TheScript().length = length;
}

void ScriptedHost::SetLeaveBufferUntouched(bool untouched)
{
    TheScript().untouched = untouched;
}

void ScriptedHost::SetThrow(Stage stage)
{
    TheScript().stage = stage;
}

const std::vector<ScriptedHost::Call>& ScriptedHost::Calls()
{
    return TheScript().calls;
}

long ScriptedHost::LiveStrings()
{
    // This count is kept outside the script, so Reset does not set it back.
    return HostDetail::LiveStringCount();
}

CMSStringEx CTvrDataFileHelper::GetVoidceChannelTypePath()
{
    const Script& s = TheScript();
    Log(ScriptedHost::Call::GetPath, s.path, 0, false, nullptr);
    if (s.stage == ScriptedHost::ThrowOnGetPath)
        Fail();
    CMSStringEx path;
    path = s.path.c_str();
    // Reached only when the scripted throw did not happen, so a failed path request begins no
    // load.
    HostDetail::BeginLoad(path);
    return path;
}

int CTvrDataFileHelper::GetDataFileDecLen(const wchar_t* path)
{
    const int length = ReportedLength();
    // A null path is logged as empty text, since a std::wstring cannot be built from a null
    // pointer.
    Log(ScriptedHost::Call::GetLength, path != nullptr ? path : L"", length, false, nullptr);
    if (TheScript().stage == ScriptedHost::ThrowOnGetLength)
        Fail();
    return length;
}

void CTvrDataFileHelper::ReadConfig(const wchar_t* path, char* pBuf, int nLen, bool bDecode)
{
    const Script& s = TheScript();
    Log(ScriptedHost::Call::Read, path != nullptr ? path : L"", nLen, bDecode, pBuf);
    if (s.stage == ScriptedHost::ThrowOnRead)
        Fail();
    // The length must be known to be positive before the cast below, which would turn -1 into a
    // huge size.
    if (s.untouched || pBuf == nullptr || nLen <= 0)
        return;
    // A 10-byte document read with nLen 4 copies 4 bytes; with nLen 16 it copies 10 and leaves the
    // last 6 as the caller had them.
    const std::size_t n = std::min(s.document.size(), static_cast<std::size_t>(nLen));
    // The decoded content as it is, with no terminator added.
    std::memcpy(pBuf, s.document.data(), n); // NOLINT(bugprone-not-null-terminated-result)
}
