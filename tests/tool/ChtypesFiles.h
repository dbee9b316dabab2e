// SPDX-License-Identifier: MIT
// A scratch directory of its own for each test of chtypes as a process.
#ifndef CHTYPES_TEST_CHTYPESFILES_H
#define CHTYPES_TEST_CHTYPESFILES_H

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h> // mkdtemp, which is POSIX  NOLINT(modernize-deprecated-headers)

#include <gtest/gtest.h>

class ChtypesFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "chtypes_files_XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // Writes `bytes` to `name` (any bytes but '/') in the scratch directory.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    std::string m_dir;
};

#endif
