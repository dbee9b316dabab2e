// SPDX-License-Identifier: MIT
#include "chtypes/Arguments.h"

#if defined(_WIN32)
#  include <windows.h>
#  include <shellapi.h>

#  include "base/Utf8.h"
#endif

namespace chtypes {

namespace {

#if defined(_WIN32)
// The wide command line, split by the system's rules for it; false when it
// cannot be had.
bool WideArguments(std::vector<std::string>& values)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return false;
    for (int i = 0; i < count; ++i) {
        const std::wstring argument(wide[i]);
        values.push_back(Channel::Utf8::FromUtf16(
            std::u16string(argument.begin(), argument.end()), Channel::Utf8::Form::Surrogates));
    }
    LocalFree(static_cast<HLOCAL>(wide));
    return true;
}
#endif

} // namespace

Arguments::Arguments(int argc, char** argv)
{
#if defined(_WIN32)
    if (!WideArguments(m_values))
        m_values.clear();
#endif
    if (m_values.empty())
        m_values.assign(argv, argv + argc);
    for (std::string& value : m_values)
        m_pointers.push_back(&value[0]);
    m_pointers.push_back(nullptr);
}

} // namespace chtypes
