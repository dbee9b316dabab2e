// SPDX-License-Identifier: MIT
/*
 * A client built for Microsoft's ABI (clang --target=x86_64-pc-windows-msvc,
 * lld-link) that uses channeltype.dll through the C interface alone, with
 * no C runtime: its entry point is client_main, and it imports nothing but
 * kernel32 and the DLL. It prints the same dump as c99_client.c (the test
 * compares it with the C++ interface's), and checks that every name's
 * length query, UTF-8 text and UTF-16 text agree, the UTF-16 one converted
 * by Windows itself (WideCharToMultiByte). Exit code 1 after the first
 * failed check, with a line on stdout.
 */
#include <stddef.h>
#include <stdint.h>

#include "channel/channeltype_c.h"
#include "name_ref.h"

/* The kernel32 functions used, declared here since no Windows SDK is at
   hand; an import library for them is made from kernel32.def. */
typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(uint32_t which);
__declspec(dllimport) int __stdcall WriteFile(
    HANDLE file, const void* data, uint32_t size, uint32_t* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(uint32_t code);
// text is declared as uint16_t because Windows wide characters are 16-bit units, which lets the
// units from the C interface be passed without a cast.
__declspec(dllimport) int __stdcall WideCharToMultiByte(uint32_t code_page, uint32_t flags, const uint16_t* text,
    int units, char* out, int size, const char* fallback, int* used_fallback);
// Windows defines this handle number as -11 converted to an unsigned 32-bit value.
#define STD_OUTPUT_HANDLE ((uint32_t)-11)
#define CP_UTF8 65001u

/* --- Output, buffered --------------------------------------------------- */

static char out_buffer[4096];
// Bytes waiting in out_buffer, from 0 to 4096. put tests for a full buffer before it stores, so
// the index stays in range.
static uint32_t out_used;

// No C runtime empties the buffer at exit, so both ways out of the program, fail and the end of
// client_main, must call this before ExitProcess.
static void flush(void)
{
    // WriteFile requires this pointer when its last argument is NULL, even though the count is not
    // used.
    uint32_t written = 0;
    if (out_used > 0)
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out_buffer, out_used, &written, NULL);
    out_used = 0;
}

static void put(char c)
{
    if (out_used == sizeof out_buffer)
        flush();
    out_buffer[out_used++] = c;
}

static void put_text(const char* text)
{
    while (*text != '\0')
        put(*text++);
}

// Digits come out lowest first and are then printed backwards: 305 is stored as 5, 0, 3. Ten
// places hold the largest value, 4294967295, and the do loop runs once for 0 so that it prints a
// digit.
static void put_number(uint32_t value)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        put(digits[--n]);
}

static void put_signed(int32_t value)
{
    if (value < 0) {
        put('-');
        // Subtracting as unsigned also works for the lowest int32_t, giving 2147483648, where
        // negating the signed value would overflow.
        put_number((uint32_t)0 - (uint32_t)value);
    } else {
        put_number((uint32_t)value);
    }
}

// Does not return, and the checks rely on that. The message goes through the same buffer as the
// dump, possibly in the middle of a line, hence the leading newline.
static void fail(const char* what, channeltype_result result)
{
    put('\n');
    put_text("msvc_client: ");
    put_text(what);
    put_text(": ");
    put_text(channeltype_result_text(result));
    put('\n');
    flush();
    ExitProcess(1);
}

static void expect(channeltype_result result, channeltype_result wanted, const char* what)
{
    if (result != wanted)
        fail(what, result);
}

/* --- Names ---------------------------------------------------------------- */

static char name_bytes[1024];
// name_bytes, name_units and converted are shared by all names: each successful fetch overwrites
// them, so a name has to be printed before the next one is fetched.
static uint16_t name_units[1024];
// A UTF-16 unit becomes at most three UTF-8 bytes, so this holds the conversion of a completely
// full name_units.
static char converted[3 * 1024];

/* Fetches the name into name_bytes; returns the result of the lookup
   (CHANNELTYPE_OK or, for a lookup, CHANNELTYPE_NOT_FOUND). */
static channeltype_result fetch(const struct name_ref* ref, size_t* length)
{
    size_t needed = 99;
    size_t units = 99;
    int bytes;
    size_t i;
    // The length query comes first. For an id that is not found the function returns here, with
    // name_bytes and *length left as they were.
    channeltype_result result = utf8_name(ref, NULL, 0, &needed);
    if (result == CHANNELTYPE_NOT_FOUND)
        return result;
    // Even an empty name must be too small for a buffer of size 0, so CHANNELTYPE_OK is a failure
    // here too.
    expect(result, CHANNELTYPE_BUFFER_TOO_SMALL, "a length query");
    // The terminating zero needs a place as well, so the longest accepted name has 1023 bytes.
    if (needed >= sizeof name_bytes)
        fail("a name longer than this client's buffer", result);
    expect(utf8_name(ref, name_bytes, needed + 1, length), CHANNELTYPE_OK, "a name in a buffer of its length");
    if (*length != needed || name_bytes[needed] != '\0')
        fail("a name that does not fill the length it reported", CHANNELTYPE_OK);

    // The size is counted in units, here 1024, and not in bytes.
    expect(
        utf16_name(ref, name_units, sizeof name_units / sizeof name_units[0], &units), CHANNELTYPE_OK, "a UTF-16 name");
    // WideCharToMultiByte treats a length of 0 as an error, so an empty name is handled apart.
    // Passing units explicitly keeps the terminating zero out of the conversion and its count,
    // which makes the count comparable with needed. For CP_UTF8 the last two arguments must be
    // NULL.
    bytes = units == 0
        ? 0
        : WideCharToMultiByte(CP_UTF8, 0, name_units, (int)units, converted, (int)sizeof converted, NULL, NULL);
    if (bytes < 0 || (size_t)bytes != needed)
        fail("Windows converts the UTF-16 name to another length than the UTF-8 name", CHANNELTYPE_OK);
    // Compared byte by byte, as there is no C runtime to supply memcmp. The equal lengths checked
    // above keep both reads inside the converted text.
    for (i = 0; i < needed; ++i)
        if (converted[i] != name_bytes[i])
            fail("Windows converts the UTF-16 name to other text than the UTF-8 name", CHANNELTYPE_OK);
    return CHANNELTYPE_OK;
}

// Prints from name_bytes, so it must follow a successful fetch, with the length that fetch
// reported.
static void put_quoted(size_t length)
{
    static const char hex[] = "0123456789abcdef";
    size_t i;
    put('"');
    for (i = 0; i < length; ++i) {
        const unsigned char byte = (unsigned char)name_bytes[i];
        if (byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\') {
            put((char)byte);
        } else {
            put('\\');
            put('x');
            // The high half of the byte comes first: 0xE4 is written as e and then 4.
            put(hex[byte >> 4]);
            put(hex[byte & 0xF]);
        }
    }
    put('"');
}

// A lookup that finds nothing also ends the program here, so this suits only names known to exist
// by position.
static void put_name(const struct name_ref* ref)
{
    size_t length = 0;
    expect(fetch(ref, &length), CHANNELTYPE_OK, "a name");
    put_quoted(length);
}

/* --- The dump --------------------------------------------------------------- */

struct probe {
    uint8_t type_id;
    uint32_t sub_type_id;
};
// A fixed array, since there is no malloc. It has to hold every listed sub-type plus two edge ids
// for each main type.
static struct probe probes[8192];
static size_t probe_count;

static void add_probe(uint8_t type_id, uint32_t sub_type_id)
{
    // Checked before writing, so a larger catalogue ends the run with a message and not with a
    // write past the array.
    if (probe_count == sizeof probes / sizeof probes[0])
        fail("more sub-types than this client can hold", CHANNELTYPE_OK);
    probes[probe_count].type_id = type_id;
    probes[probe_count].sub_type_id = sub_type_id;
    ++probe_count;
}

static void put_label(int32_t m, int32_t g)
{
    put_signed(m);
    put('.');
    if (g == CHANNELTYPE_UNNAMED_GROUP)
        put_text("unnamed");
    else
        put_signed(g);
}

// Prints one group and its sub-types and queues each sub-type for the lookups at the end. The
// order of the add_probe calls becomes the order of the find sub lines.
static void dump_group(int32_t m, int32_t g, uint8_t type_id)
{
    struct name_ref ref;
    int32_t subs = -1;
    int32_t s;
    uint32_t id = 0;
    ref.kind = GROUP;
    ref.main_index = m;
    ref.group_index = g;
    ref.sub_index = 0;
    ref.type_id = 0;
    ref.sub_type_id = 0;
    expect(channeltype_sub_type_count(m, g, &subs), CHANNELTYPE_OK, "sub-type count");
    put_text("group ");
    put_label(m, g);
    put_text(" name ");
    put_name(&ref);
    put_text(" sub-types ");
    put_signed(subs);
    put('\n');
    // The main and group positions set above stay valid; only the kind and sub_index change.
    ref.kind = SUB_TYPE;
    for (s = 0; s < subs; ++s) {
        ref.sub_index = s;
        expect(channeltype_sub_type_id(m, g, s, &id), CHANNELTYPE_OK, "sub-type id");
        put_text("sub ");
        put_label(m, g);
        put('.');
        put_signed(s);
        put_text(" id ");
        put_number(id);
        put_text(" name ");
        put_name(&ref);
        put('\n');
        add_probe(type_id, id);
    }
}

// The system enters here directly, so no runtime takes over on return; the function has to end
// through ExitProcess.
void __stdcall client_main(void)
{
    const uint32_t version = channeltype_version();
    struct name_ref ref;
    int32_t mains = -1;
    int32_t m;
    size_t p;
    uint32_t t;
    uint8_t type_id = 0;

    ref.kind = MAIN_TYPE;
    ref.main_index = ref.group_index = ref.sub_index = 0;
    ref.type_id = 0;
    ref.sub_type_id = 0;
    expect(channeltype_load(), CHANNELTYPE_OK, "loading the sample");
    expect(channeltype_main_type_count(&mains), CHANNELTYPE_OK, "main type count");
    put_text("version ");
    // The version packs major above bit 16 and minor and patch in one byte each, so 0x010203
    // prints as 1.2.3.
    put_number(version >> 16);
    put('.');
    put_number((version >> 8) & 0xFF);
    put('.');
    put_number(version & 0xFF);
    put_text("\nmain types ");
    put_signed(mains);
    put('\n');

    for (m = 0; m < mains; ++m) {
        uint32_t default_id = 0;
        int32_t classified = -1;
        int32_t groups = -1;
        int32_t g;
        expect(channeltype_main_type_id(m, &type_id), CHANNELTYPE_OK, "type id");
        expect(channeltype_main_type_default_id(m, &default_id), CHANNELTYPE_OK, "default id");
        expect(channeltype_main_type_classified(m, &classified), CHANNELTYPE_OK, "classified");
        expect(channeltype_group_count(m, &groups), CHANNELTYPE_OK, "group count");
        ref.main_index = m;
        put_text("type ");
        put_signed(m);
        put_text(" id ");
        put_number(type_id);
        put_text(" default ");
        put_number(default_id);
        put_text(" classified ");
        put_signed(classified);
        put_text(" name ");
        put_name(&ref);
        put('\n');
        for (g = 0; g < groups; ++g)
            dump_group(m, g, type_id);
        dump_group(m, CHANNELTYPE_UNNAMED_GROUP, type_id);
    }
    expect(channeltype_main_type_id(mains, &type_id), CHANNELTYPE_NO_SUCH_POSITION, "main type past the end");
    // A NULL output pointer must be refused with its own code and not written through.
    expect(channeltype_main_type_count(NULL), CHANNELTYPE_NULL_ARGUMENT, "main type count without a pointer");
    // The edge ids are queued in a pass of their own because the dump wants them after all listed
    // sub-types.
    for (m = 0; m < mains; ++m) {
        expect(channeltype_main_type_id(m, &type_id), CHANNELTYPE_OK, "type id");
        add_probe(type_id, 0);
        add_probe(type_id, 4294967295u);
    }

    ref.kind = FIND_MAIN_TYPE;
    // t is wider than the id it is cast to, so it can reach 256 and end the loop.
    for (t = 0; t <= 255; ++t) {
        size_t length = 0;
        uint32_t default_id = 0;
        ref.type_id = (uint8_t)t;
        put_text("find type ");
        put_number(t);
        // The start of the line is already in the buffer. fetch prints nothing unless it fails, so
        // the rest of the line joins on directly.
        if (fetch(&ref, &length) == CHANNELTYPE_NOT_FOUND) {
            expect(channeltype_find_default_id((uint8_t)t, &default_id), CHANNELTYPE_NOT_FOUND,
                "the default id lookup found what the name lookup did not");
            put_text(" not found\n");
            continue;
        }
        expect(channeltype_find_default_id((uint8_t)t, &default_id), CHANNELTYPE_OK,
            "the default id lookup missed what the name lookup found");
        put_text(" name ");
        put_quoted(length);
        put_text(" default ");
        put_number(default_id);
        put('\n');
    }
    ref.kind = FIND_SUB_TYPE;
    for (p = 0; p < probe_count; ++p) {
        size_t length = 0;
        ref.type_id = probes[p].type_id;
        ref.sub_type_id = probes[p].sub_type_id;
        put_text("find sub ");
        put_number(ref.type_id);
        put(' ');
        put_number(ref.sub_type_id);
        if (fetch(&ref, &length) == CHANNELTYPE_NOT_FOUND) {
            put_text(" not found\n");
            continue;
        }
        put_text(" name ");
        put_quoted(length);
        put('\n');
    }
    // ExitProcess would discard whatever is still in out_buffer.
    flush();
    ExitProcess(0);
}
