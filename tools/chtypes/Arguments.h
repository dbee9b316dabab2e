// SPDX-License-Identifier: MIT
// The command line as UTF-8. On Windows the arguments are taken from the
// wide (UTF-16) command line, since the narrow argv that main receives is
// in the ANSI code page and loses every character outside it; elsewhere
// they are argv as it is.
#ifndef CHTYPES_ARGUMENTS_H
#define CHTYPES_ARGUMENTS_H

#include <string>
#include <vector>

namespace chtypes {

class Arguments {
public:
    Arguments(int argc, char** argv);
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    int Count() const { return static_cast<int>(m_pointers.size()) - 1; }
    char** Values() { return m_pointers.data(); } // argv's form, null-terminated

private:
    std::vector<std::string> m_values;
    std::vector<char*> m_pointers;
};

} // namespace chtypes

#endif
