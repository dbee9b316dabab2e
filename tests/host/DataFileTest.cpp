// SPDX-License-Identifier: MIT
// CTvrDataFileHelper: where the data file is found, its length, bounded
// reads; and the whole-file read that chtypes reads its files with.
#include "host/TvrDataFileHelper.h"

#include "base/DataFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#if !defined(CHANNELTYPE_TEST_SAMPLE)
#  error "CHANNELTYPE_TEST_SAMPLE must name the sample document in the build tree"
#endif

namespace fs = std::filesystem;

namespace {

using Channel::DataFile::Reason;

// What one ReadWhole did: its reason, every size it asked room for, and
// what arrived in that room.
struct WholeRead {
    Reason reason;
    std::vector<std::size_t> asked;
    std::string bytes;
};

WholeRead ReadWhole(const fs::path& path)
{
    WholeRead read{};
    read.reason = Channel::DataFile::ReadWhole(path.c_str(), [&read](std::size_t size) {
        read.asked.push_back(size);
        read.bytes.assign(size, '\0');
        return &read.bytes[0];
    });
    return read;
}

Reason MeasureReason(const fs::path& path)
{
    int size = 0;
    return Channel::DataFile::Measure(path.c_str(), size);
}

// Copies the text into a std::wstring so that EXPECT_EQ compares characters; with two plain
// pointers it would compare addresses.
std::wstring Text(const CMSStringEx& s)
{
    return std::wstring(static_cast<const wchar_t*>(s));
}

// Binary mode keeps line endings as they are on disk, so the size can be compared with the
// helper's length.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The environment variable, set and restored around each test.
#if defined(_WIN32)
using EnvValue = std::wstring;
const wchar_t kVariable[] = L"CHANNELTYPE_DATA_FILE";

// Returns a copy, since the runtime's pointer need not survive later changes to the environment.
// _wgetenv reads the C runtime's own copy, which SetEnvironmentVariableW does not update, so
// values set by SetVariable are not seen here.
std::optional<EnvValue> GetVariable()
{
    const wchar_t* v = _wgetenv(kVariable);
    return v != nullptr ? std::optional<EnvValue>(v) : std::nullopt;
}
void SetVariable(const EnvValue& value)
{
    SetEnvironmentVariableW(kVariable, value.c_str());
}
void UnsetVariable()
{
    // A null value removes the variable, whereas an empty string is a value.
    SetEnvironmentVariableW(kVariable, nullptr);
}
#else
using EnvValue = std::string;
const char kVariable[] = "CHANNELTYPE_DATA_FILE";

std::optional<EnvValue> GetVariable()
{
    const char* v = std::getenv(kVariable);
    return v != nullptr ? std::optional<EnvValue>(v) : std::nullopt;
}
void SetVariable(const EnvValue& value)
{
    // The last argument lets an existing value be replaced; with 0 a second setting would have no
    // effect.
    setenv(kVariable, value.c_str(), 1);
}
void UnsetVariable()
{
    unsetenv(kVariable);
}
#endif

// Saves and restores CHANNELTYPE_DATA_FILE (unset during the test) and
// provides a scratch directory with an ASCII path.
class DataFile : public testing::Test {
protected:
    // The old value has to be saved before the variable is cleared. Each test then starts with no
    // setting and an empty directory, whose two random numbers keep concurrent runs apart.
    void SetUp() override
    {
        saved_ = GetVariable();
        UnsetVariable();
        std::random_device random;
        dir_ = fs::temp_directory_path()
            / ("channeltype_host_test_" + std::to_string(random()) + "_" + std::to_string(random()));
        fs::create_directories(dir_);
    }

    // Runs after a failed assertion in the test body too, so the setting does not leak into the
    // next test. A variable that was absent is removed again and not set to an empty value.
    void TearDown() override
    {
        if (saved_)
            SetVariable(*saved_);
        else
            UnsetVariable();
        // With an error_code remove_all does not throw, so leftovers that cannot be deleted do not
        // fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Wide form of a path under the scratch directory; `name` may be non-ASCII.
    std::wstring WidePath(const std::wstring& name) const { return dir_.wstring() + L"/" + name; }

    // Writes a file under the scratch directory; `utf8Name` is the same name
    // as UTF-8.
    void Write(const std::string& utf8Name, const std::string& bytes) const
    {
        // u8path turns the UTF-8 name into the platform's own form, and binary mode keeps a
        // newline one byte long on Windows, which the length checks count on.
        std::ofstream out(dir_ / fs::u8path(utf8Name), std::ios::binary);
        out << bytes;
        // A failed ASSERT leaves only this function; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(out.good());
    }

    // Empty when the variable was not set at all, which differs from a variable set to an empty
    // string.
    std::optional<EnvValue> saved_;
    fs::path dir_;
};

// Several values in one process show that a path read earlier is not kept. The files need not
// exist, because only the returned text is compared.
TEST_F(DataFile, EnvironmentVariableIsReadOnEveryCall)
{
    struct Setting {
        EnvValue value;
        std::wstring expected;
    };
#if defined(_WIN32)
    const Setting settings[] = {
        {L"C:\\data\\first.xml", L"C:\\data\\first.xml"},
        {L"D:\\other\\second.xml", L"D:\\other\\second.xml"},
        {L"C:\\donn\u00E9es\\\u4E2D\U0001F600.xml", L"C:\\donn\u00E9es\\\u4E2D\U0001F600.xml"},
    };
#else
    // The literal is split after \xA9 because a hex escape takes every hex digit that follows, and
    // the e of the next letters would be read as part of it.
    const Setting settings[] = {
        {"/data/first.xml", L"/data/first.xml"},
        {"/other/second.xml", L"/other/second.xml"},
        {"/donn\xC3\xA9"
         "es/\xE4\xB8\xAD\xF0\x9F\x98\x80.xml",
            L"/donn\u00E9es/\u4E2D\U0001F600.xml"},
    };
#endif
    for (const Setting& s : settings) {
        SetVariable(s.value);
        EXPECT_EQ(Text(CTvrDataFileHelper::GetVoidceChannelTypePath()), s.expected);
    }
}

TEST_F(DataFile, UnsetOrEmptyVariableGivesTheDefaultPath)
{
    // SetUp has cleared the variable, so this is the default. Its spelling is not fixed here; the
    // later calls are only compared with it.
    const std::wstring byDefault = Text(CTvrDataFileHelper::GetVoidceChannelTypePath());
    ASSERT_FALSE(byDefault.empty());

    SetVariable(EnvValue());
    EXPECT_EQ(Text(CTvrDataFileHelper::GetVoidceChannelTypePath()), byDefault);

#if defined(_WIN32)
    SetVariable(L"C:\\elsewhere.xml");
#else
    SetVariable("/elsewhere.xml");
#endif
    // Moving away from the default first gives the last check its meaning: the path must come back
    // once the variable is removed.
    EXPECT_NE(Text(CTvrDataFileHelper::GetVoidceChannelTypePath()), byDefault);
    UnsetVariable();
    EXPECT_EQ(Text(CTvrDataFileHelper::GetVoidceChannelTypePath()), byDefault);
}

// With no setting, the host finds the sample that the build places relative
// to its module, and the file reads back whole as the channel type document.
TEST_F(DataFile, DefaultPathIsTheSampleDocument)
{
    const CMSStringEx path = CTvrDataFileHelper::GetVoidceChannelTypePath();
    const fs::path sample(CHANNELTYPE_TEST_SAMPLE);
    ASSERT_TRUE(fs::is_regular_file(sample));
    // Tested before equivalent(), so that a missing file is reported together with the path that
    // was tried.
    ASSERT_TRUE(fs::exists(fs::path(Text(path)))) << "default path: " << fs::path(Text(path)).u8string();
    // Compares the files themselves and not the spelling of the paths, so a relative step or a
    // link in the default path does not matter.
    EXPECT_TRUE(fs::equivalent(fs::path(Text(path)), sample));

    const std::string expected = ReadAll(sample);
    const int length = CTvrDataFileHelper::GetDataFileDecLen(path);
    ASSERT_EQ(length, static_cast<int>(expected.size()));
    ASSERT_GT(length, 0);

    // The extra byte stays zero, because ReadConfig is given only length bytes. Parse below takes
    // a zero-terminated string and depends on it.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    CTvrDataFileHelper::ReadConfig(path, buffer.data(), length, true);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(length)), expected);

    TiXmlDocument document;
    document.Parse(buffer.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* root = document.FirstChildElement("ChannelTyps");
    ASSERT_NE(root, nullptr);
    // A root without children would also parse, so at least one child element is required.
    EXPECT_NE(root->FirstChildElement(), nullptr);
}

TEST_F(DataFile, LengthIsTheFileSizeOrMinusOne)
{
    Write("empty.xml", "");
    Write("three.xml", "abc");
    Write("donn\xC3\xA9"
          "es_\xE4\xB8\xAD\xF0\x9F\x98\x80.xml",
        "<x/>\n");
    // A directory exists under its name but has no length as a data file.
    fs::create_directory(dir_ / "folder.xml");

    struct Case {
        const char* name;
        std::wstring path;
        int expected;
    };
    // An empty file gives 0, which has to stay distinct from the -1 of a failure. The file with
    // the non-ASCII name holds four characters and a newline, hence 5.
    const Case cases[] = {
        {"empty file", WidePath(L"empty.xml"), 0},
        {"three bytes", WidePath(L"three.xml"), 3},
        {"non-ASCII name", WidePath(L"donn\u00E9es_\u4E2D\U0001F600.xml"), 5},
        {"missing", WidePath(L"missing.xml"), -1},
        {"missing directory", WidePath(L"nowhere/three.xml"), -1},
        {"directory", WidePath(L"folder.xml"), -1},
        {"empty path", L"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(c.path.c_str()), c.expected);
    }
    // Outside the table because a std::wstring cannot hold a null pointer.
    EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(nullptr), -1);
}

// Sparse files: no real disk space is used. A file system that cannot hold
// a file of that length (one without sparse files, a full disk, a file size
// limit) skips the test and says why.
TEST_F(DataFile, LengthBeyondIntMaxIsMinusOne)
{
    const std::pair<const char*, std::uintmax_t> files[] = {
        {"int_max.bin", static_cast<std::uintmax_t>(INT_MAX)},
        {"too_big.bin", static_cast<std::uintmax_t>(INT_MAX) + 1},
    };
    for (const auto& file : files) {
        Write(file.first, "");
        std::error_code error;
        fs::resize_file(dir_ / file.first, file.second, error);
        if (error)
            GTEST_SKIP() << "the file system refuses a file of " << file.second << " bytes: " << error.message();
        ASSERT_EQ(fs::file_size(dir_ / file.first), file.second);
    }

    EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(WidePath(L"int_max.bin").c_str()), INT_MAX);
    EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(WidePath(L"too_big.bin").c_str()), -1);
}

// Each read goes into the middle of a larger buffer filled with a guard
// byte: only the first min(length, file size) bytes may change.
TEST_F(DataFile, ReadConfigWritesAtMostLengthBytes)
{
    const std::string content = "0123456789";
    Write("ten.xml", content);
    Write("\xD0\xBA\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB.xml", content);
    fs::create_directory(dir_ / "folder.xml");

    struct Case {
        const char* name;
        std::wstring path;
        int length;
        std::size_t written;
    };
    // written is the smaller of length and the 10 bytes of the file, so asking for 16 gives 10. It
    // is 0 when the length is not positive or there is no file to read.
    const Case cases[] = {
        {"shorter than the file", WidePath(L"ten.xml"), 4, 4},
        {"exactly the file", WidePath(L"ten.xml"), 10, 10},
        {"longer than the file", WidePath(L"ten.xml"), 16, 10},
        {"one byte", WidePath(L"ten.xml"), 1, 1},
        {"non-ASCII name", WidePath(L"\u043A\u0430\u043D\u0430\u043B.xml"), 6, 6},
        {"zero length", WidePath(L"ten.xml"), 0, 0},
        {"negative length", WidePath(L"ten.xml"), -5, 0},
        {"missing file", WidePath(L"missing.xml"), 8, 0},
        {"directory", WidePath(L"folder.xml"), 8, 0},
    };
    const char guard = '#';
    // The 64-byte buffer has 16 guard bytes before the target, and even the longest request, 16
    // bytes, ends at 32 with 32 more behind it.
    const std::size_t offset = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buffer(64, guard);
        CTvrDataFileHelper::ReadConfig(c.path.c_str(), buffer.data() + offset, c.length, true);
        // For length 4 this is 16 guard bytes, 0123 and 44 guard bytes. Comparing the whole buffer
        // catches stray writes before, inside and after the target.
        const std::string expected = std::string(offset, guard) + content.substr(0, c.written)
            + std::string(buffer.size() - offset - c.written, guard);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
    }
}

TEST_F(DataFile, ReadConfigIgnoresNullArguments)
{
    Write("ten.xml", "0123456789");
    // There is no buffer to inspect, so this call passes by returning.
    CTvrDataFileHelper::ReadConfig(WidePath(L"ten.xml").c_str(), nullptr, 10, true);

    std::vector<char> buffer(8, '#');
    // The buffer is valid here and only the path is null, so every guard byte must survive.
    CTvrDataFileHelper::ReadConfig(nullptr, buffer.data(), 4, true);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "########");
}

TEST_F(DataFile, DecodeFlagDoesNotChangeTheBytes)
{
    const std::string content = "<ChannelTyps>\xE4\xB8\xAD</ChannelTyps>";
    Write("doc.xml", content);
    for (bool decode : {true, false}) {
        std::vector<char> buffer(content.size(), '\0');
        CTvrDataFileHelper::ReadConfig(
            WidePath(L"doc.xml").c_str(), buffer.data(), static_cast<int>(buffer.size()), decode);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content) << "bDecode " << decode;
    }
}

// One open: room is asked for once, with the size that Measure gives, and
// the whole file arrives in it; a file that Measure refuses is refused for
// the same reason and given no room at all.
TEST_F(DataFile, ReadWholeReadsWhatMeasureAcceptsAndRefusesTheRestUnasked)
{
    Write("ten.xml", "0123456789");
    Write("empty.xml", "");
    const std::string russian = "\xD0\xBA\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB.xml";
    Write(russian, "<x/>");
    fs::create_directory(dir_ / "folder.xml");

    struct Case {
        const char* name;
        fs::path path;
        Reason reason;
        std::string bytes;
    };
    const Case cases[] = {
        {"ten bytes", dir_ / "ten.xml", Reason::None, "0123456789"},
        {"empty file", dir_ / "empty.xml", Reason::None, ""},
        {"non-ASCII name", dir_ / fs::u8path(russian), Reason::None, "<x/>"},
        {"missing", dir_ / "missing.xml", Reason::NotFound, ""},
        {"missing directory", dir_ / "nowhere" / "ten.xml", Reason::NotFound, ""},
        {"directory", dir_ / "folder.xml", Reason::Directory, ""},
        {"empty path", fs::path(), Reason::EmptyPath, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WholeRead read = ReadWhole(c.path);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(MeasureReason(c.path), c.reason);
        if (c.reason == Reason::None) {
            EXPECT_EQ(read.asked, std::vector<std::size_t>{c.bytes.size()});
            EXPECT_EQ(read.bytes, c.bytes);
        } else {
            EXPECT_EQ(read.asked, std::vector<std::size_t>{});
        }
    }
}

TEST_F(DataFile, ReadWholePassesOnWhatTheRoomThrows)
{
    Write("ten.xml", "0123456789");
    const fs::path path = dir_ / "ten.xml";
    EXPECT_THROW(Channel::DataFile::ReadWhole(path.c_str(), [](std::size_t) -> char* { throw std::bad_alloc(); }),
        std::bad_alloc);
    // The file is closed on the way out: it reads again at once.
    EXPECT_EQ(ReadWhole(path).bytes, "0123456789");
}

#if !defined(_WIN32)
// Wide form of path bytes, as the helper hands paths out.
std::wstring WideOf(const std::string& bytes)
{
    setenv(kVariable, bytes.c_str(), 1);
    return Text(CTvrDataFileHelper::GetVoidceChannelTypePath());
}

// What is not a regular file is refused from the open file's own status:
// the FIFO has no writer, so a read would wait or see nothing, and
// /dev/zero never ends. Neither is measured nor read.
TEST_F(DataFile, FifosAndDevicesAreRefusedUnread)
{
    const std::string fifo = (dir_ / "fifo.xml").string();
    // Opening a FIFO for reading normally waits for a writer, so a helper that does so would show
    // up as a hanging test and not as a failed comparison.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Write("too_big.bin", "");
    // The one regular file in the list, refused for its size: ReadConfig must leave it unread
    // although only 8 bytes are asked for.
    fs::resize_file(dir_ / "too_big.bin", static_cast<std::uintmax_t>(INT_MAX) + 1);

    for (const std::string& path :
        {fifo, std::string("/dev/zero"), std::string("/dev/null"), (dir_ / "too_big.bin").string(), dir_.string()}) {
        SCOPED_TRACE(path);
        const std::wstring wide = WideOf(path);
        EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(wide.c_str()), -1);
        // Twice the requested 8 bytes, all of which must keep the guard value, so a partial read
        // shows as well.
        std::vector<char> buffer(16, '#');
        CTvrDataFileHelper::ReadConfig(wide.c_str(), buffer.data(), 8, true);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(16, '#'));
    }
}

// ReadWhole refuses them as Measure does, before it asks for any room.
TEST_F(DataFile, ReadWholeRefusesFifosDevicesAndOversizedFilesUnread)
{
    const fs::path fifo = dir_ / "fifo.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Write("too_big.bin", "");
    fs::resize_file(dir_ / "too_big.bin", static_cast<std::uintmax_t>(INT_MAX) + 1);

    struct Case {
        fs::path path;
        Reason reason;
    };
    for (const Case& c : {Case{fifo, Reason::NotRegular}, Case{"/dev/zero", Reason::NotRegular},
             Case{dir_ / "too_big.bin", Reason::TooLarge}}) {
        SCOPED_TRACE(c.path.string());
        const WholeRead read = ReadWhole(c.path);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.asked, std::vector<std::size_t>{});
    }
}

// Names that are not UTF-8 are found through CHANNELTYPE_DATA_FILE: the
// path's bytes come back unchanged when the file is opened.
TEST_F(DataFile, NamesThatAreNotUtf8AreFoundThroughTheVariable)
{
    const std::string content = "<ChannelTyps/>";
    // In the first name \xE9 opens a multi-byte sequence that the dot breaks off; in the second
    // \x80 is a continuation byte with nothing before it. The z is no hex digit, so the escape
    // ends there.
    for (const std::string& name : {std::string("caf\xE9.xml"), std::string("a\x80z.xml")}) {
        SCOPED_TRACE(name);
        const std::string path = (dir_ / name).string();
        {
            std::ofstream out(path, std::ios::binary);
            out << content;
        }
        setenv(kVariable, path.c_str(), 1);
        // The wide form of such a name is not checked, only that handing it back to the helper
        // opens the same file.
        const CMSStringEx found = CTvrDataFileHelper::GetVoidceChannelTypePath();
        const int length = CTvrDataFileHelper::GetDataFileDecLen(found);
        // Must stop the test on failure, because a length of -1 would turn into a huge size for
        // the vector below.
        ASSERT_EQ(length, static_cast<int>(content.size()));
        std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
        CTvrDataFileHelper::ReadConfig(found, buffer.data(), length, true);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content);
    }
}
#endif

} // namespace
