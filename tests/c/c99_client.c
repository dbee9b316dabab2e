// SPDX-License-Identifier: MIT
/*
 * A C99 client of the C interface: loads the shared catalogue, walks it and
 * prints the dump that CatalogueDump.cpp prints through the C++ interface
 * (the test compares the two). On the way it checks what a dump cannot
 * show: the version, the buffer sizing of every name (a small buffer first,
 * then one of the reported length), that the UTF-16 form of every name
 * spells the UTF-8 form, that the positions just past each list are
 * refused, and that both lookups of a type id agree on found / not found.
 * Exits 1 after the first failed check, with a line on stderr.
 *
 * Built with -std=c99 -pedantic -Werror. CHANNELTYPE_EXPECTED_VERSION is
 * the project's version as channeltype_version() encodes it.
 */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "channel/channeltype_c.h"
#include "name_ref.h"

// Does not return: exit(1) ends the process and flushes what stdout already holds. Callers lean on
// that, for instance when they use a malloc'd pointer straight after its NULL check. ref may be
// NULL for failures that concern no name, and the parenthesis is then left out. It prints the
// fields whatever the kind, so those the kind does not use show what the caller last stored there.
static void fail(const char* what, const struct name_ref* ref, channeltype_result result)
{
    fprintf(stderr, "c99_client: %s", what);
    if (ref != NULL)
        fprintf(stderr, " (name kind %d, positions %" PRId32 " %" PRId32 " %" PRId32 ", ids %u %" PRIu32 ")",
            (int)ref->kind, ref->main_index, ref->group_index, ref->sub_index, (unsigned)ref->type_id,
            ref->sub_type_id);
    fprintf(stderr, ": result %d, %s\n", (int)result, channeltype_result_text(result));
    exit(1);
}

// For calls that do not fetch a name, so no name_ref is reported. wanted is often a refusal, such
// as CHANNELTYPE_NO_SUCH_POSITION, and an unexpected success then fails like any other wrong
// result.
static void expect(channeltype_result result, channeltype_result wanted, const char* what)
{
    if (result != wanted)
        fail(what, NULL, result);
}

/* Appends the UTF-8 form of one code point; returns the new end. */
static char* put_utf8(char* out, uint32_t cp)
{
    // The first byte carries the sequence length and the top bits, and each later byte carries six
    // bits under 0x80. For example 0x4E2D takes the three-byte branch and gives E4 B8 AD. No zero
    // is appended, so the caller works with the returned end.
    if (cp < 0x80) {
        *out++ = (char)cp;
    } else if (cp < 0x800) {
        *out++ = (char)(0xC0 | (cp >> 6));
        *out++ = (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = (char)(0xE0 | (cp >> 12));
        *out++ = (char)(0x80 | ((cp >> 6) & 0x3F));
        *out++ = (char)(0x80 | (cp & 0x3F));
    } else {
        *out++ = (char)(0xF0 | (cp >> 18));
        *out++ = (char)(0x80 | ((cp >> 12) & 0x3F));
        *out++ = (char)(0x80 | ((cp >> 6) & 0x3F));
        *out++ = (char)(0x80 | (cp & 0x3F));
    }
    return out;
}

/* The UTF-16 form must decode to exactly the UTF-8 bytes. */
static void check_utf16(const struct name_ref* ref, const char* utf8, size_t utf8_length)
{
    size_t units = 99;
    size_t again = 0;
    uint16_t* text;
    char* decoded;
    char* end;
    size_t i;
    // A NULL buffer of size 0 asks for the length alone. Even an empty name must answer too small
    // here, because its terminating zero has no room.
    channeltype_result result = utf16_name(ref, NULL, 0, &units);
    if (result != CHANNELTYPE_BUFFER_TOO_SMALL)
        fail("a UTF-16 length query did not say too small", ref, result);
    // The reported length leaves out the terminating zero, hence the extra unit.
    text = (uint16_t*)malloc((units + 1) * sizeof *text);
    // Three bytes per unit are enough: a single unit needs at most three, and a surrogate pair
    // needs four where six are reserved. The extra byte keeps the size above zero for an empty
    // name, where malloc(0) could return NULL and look like a lack of memory.
    decoded = (char*)malloc(units * 3 + 1);
    if (text == NULL || decoded == NULL)
        fail("out of memory in the client", ref, CHANNELTYPE_OK);
    result = utf16_name(ref, text, units + 1, &again);
    // The order matters: text[units] is read only after the call has succeeded and repeated the
    // same length.
    if (result != CHANNELTYPE_OK || again != units || text[units] != 0)
        fail("a UTF-16 name did not come back in a buffer of its reported length", ref, result);
    end = decoded;
    for (i = 0; i < units; ++i) {
        uint32_t cp = text[i];
        // A high surrogate counts as half of a pair only if a low one follows within the name. For
        // example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t)(text[i + 1] - 0xDC00);
            // The pair used two units, so the low half must not be decoded again.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Reached by a high surrogate without its partner and by a low one that no high one
            // precedes.
            fail("a UTF-16 name holds a lone surrogate", ref, result);
        }
        end = put_utf8(end, cp);
    }
    // The lengths are compared first, so memcmp runs only when both buffers hold utf8_length
    // bytes.
    if ((size_t)(end - decoded) != utf8_length || memcmp(decoded, utf8, utf8_length) != 0)
        fail("the UTF-16 name does not spell the UTF-8 name", ref, result);
    free(text);
    free(decoded);
}

/* The name as a zero-terminated malloc'd string, fetched with the sizing
   protocol; NULL with *result set when the function answers with anything
   but a name (a lookup's CHANNELTYPE_NOT_FOUND). */
static char* get_name(const struct name_ref* ref, channeltype_result* result)
{
    // Names of up to seven bytes fit here with their zero and take the first branch below; longer
    // ones go through the full sizing protocol.
    char small[8];
    // The odd starting values make a call that leaves its output untouched fail the checks below.
    size_t length = 99;
    size_t again = 99;
    char* name;
    // The fill lets the too small branch tell an untouched byte from a written one.
    memset(small, 'x', sizeof small);
    *result = utf8_name(ref, small, sizeof small, &length);
    if (*result == CHANNELTYPE_OK) {
        if (strlen(small) != length)
            fail("the length does not match the name written", ref, *result);
        name = (char*)malloc(length + 1);
        if (name == NULL)
            fail("out of memory in the client", ref, *result);
        // length + 1 copies the terminating zero along with the name.
        memcpy(name, small, length + 1);
    } else if (*result == CHANNELTYPE_BUFFER_TOO_SMALL) {
        // Only small[0] may have changed. The length excludes the zero, so the shortest name that
        // does not fit is 8 bytes; a reported length below 8 would have fitted.
        if (small[0] != '\0' || small[1] != 'x' || length < sizeof small)
            fail("a too small buffer got more than a terminating zero, or a wrong length", ref, *result);
        name = (char*)malloc(length + 1);
        if (name == NULL)
            fail("out of memory in the client", ref, *result);
        /* One byte short of the terminating zero is still too small. */
        if (utf8_name(ref, name, length, &again) != CHANNELTYPE_BUFFER_TOO_SMALL || again != length)
            fail("a buffer without room for the terminating zero was accepted", ref, *result);
        *result = utf8_name(ref, name, length + 1, &again);
        if (*result != CHANNELTYPE_OK || again != length || strlen(name) != length)
            fail("a name did not come back in a buffer of its reported length", ref, *result);
    } else {
        // Non-zero contents, so that the check below can see the call clear the first unit and the
        // length.
        uint16_t wide[4] = {1, 1, 1, 1};
        size_t units = 99;
        if (small[0] != '\0' || length != 0)
            fail("a failed name function left text or a length behind", ref, *result);
        // The UTF-16 call must refuse the same ref with the same code and leave an empty string
        // and length 0.
        if (utf16_name(ref, wide, 4, &units) != *result || wide[0] != 0 || units != 0)
            fail("the UTF-16 form answered otherwise than the UTF-8 form", ref, *result);
        return NULL;
    }
    // Both successful branches meet here, so no name is returned before its UTF-16 form has been
    // compared. The caller frees the result.
    check_utf16(ref, name, length);
    return name;
}

/* Prints a name as the dump does: \xHH for bytes outside 0x20..0x7E and
   for '"' and '\'. */
static void print_quoted(const char* name)
{
    // Plain char may be signed; a byte such as 0xE4 would then be negative and print as more than
    // two hex digits.
    const unsigned char* p;
    putchar('"');
    for (p = (const unsigned char*)name; *p != '\0'; ++p) {
        if (*p >= 0x20 && *p <= 0x7E && *p != '"' && *p != '\\')
            putchar(*p);
        else
            printf("\\x%02x", (unsigned)*p);
    }
    putchar('"');
}

// For names that must exist. Any refusal ends the program, so lookups that may answer not found
// call get_name themselves.
static void print_name(const struct name_ref* ref)
{
    channeltype_result result;
    char* name = get_name(ref, &result);
    if (name == NULL)
        fail("a name function failed", ref, result);
    print_quoted(name);
    free(name);
}

// One later lookup by ids. It holds the type's id and not its position, since the find functions
// take ids.
struct probe {
    uint8_t type_id;
    uint32_t sub_type_id;
};

// g is a position or CHANNELTYPE_UNNAMED_GROUP. The probe array belongs to main and is passed by
// address because realloc may move it; each listed sub-type is appended in printing order, which
// fixes the order of the find sub lines.
static void dump_group(int32_t m, int32_t g, uint8_t type_id, struct probe** probes, size_t* count, size_t* capacity)
{
    struct name_ref ref = {GROUP, 0, 0, 0, 0, 0};
    int32_t subs = -1;
    int32_t s;
    uint32_t id = 99;
    // The longest label, two 11-character numbers around a dot, takes 24 bytes with its zero.
    char label[32];
    ref.main_index = m;
    ref.group_index = g;
    if (g == CHANNELTYPE_UNNAMED_GROUP)
        sprintf(label, "%" PRId32 ".unnamed", m);
    else
        sprintf(label, "%" PRId32 ".%" PRId32, m, g);
    expect(channeltype_sub_type_count(m, g, &subs), CHANNELTYPE_OK, "sub-type count");
    printf("group %s name ", label);
    print_name(&ref);
    printf(" sub-types %" PRId32 "\n", subs);
    // The main and group positions stay in ref; only the kind and sub_index change for the
    // sub-types.
    ref.kind = SUB_TYPE;
    for (s = 0; s < subs; ++s) {
        ref.sub_index = s;
        expect(channeltype_sub_type_id(m, g, s, &id), CHANNELTYPE_OK, "sub-type id");
        printf("sub %s.%" PRId32 " id %" PRIu32 " name ", label, s, id);
        print_name(&ref);
        putchar('\n');
        // Capacity grows 0, 16, 48, 112; the added 16 is what gets it off zero. The old pointer
        // may be overwritten by realloc's result because a NULL ends the process.
        if (*count == *capacity) {
            *capacity = *capacity * 2 + 16;
            *probes = (struct probe*)realloc(*probes, *capacity * sizeof **probes);
            if (*probes == NULL)
                fail("out of memory in the client", NULL, CHANNELTYPE_OK);
        }
        (*probes)[*count].type_id = type_id;
        (*probes)[*count].sub_type_id = id;
        ++*count;
    }
    // subs is one past the last valid position. id arrives here as 99 for an empty group, or as
    // the last sub-type's id, and the refusal has to reset it to 0.
    expect(channeltype_sub_type_id(m, g, subs, &id), CHANNELTYPE_NO_SUCH_POSITION, "sub-type past the end");
    if (id != 0)
        fail("a refused position left an id behind", NULL, CHANNELTYPE_NO_SUCH_POSITION);
}

int main(void)
{
    const uint32_t version = channeltype_version();
    struct name_ref ref = {MAIN_TYPE, 0, 0, 0, 0, 0};
    struct probe* probes = NULL;
    size_t probe_count = 0;
    size_t probe_capacity = 0;
    int32_t mains = -1;
    int32_t m;
    size_t p;
    unsigned t;
    uint8_t type_id = 0;

    // Checked before loading, so a library of another version stops the run before any of the dump
    // is printed.
    if (version != (uint32_t)CHANNELTYPE_EXPECTED_VERSION)
        fail("channeltype_version() is not the project's version", NULL, CHANNELTYPE_OK);
    expect(channeltype_load(), CHANNELTYPE_OK, "loading the sample");
    expect(channeltype_main_type_count(&mains), CHANNELTYPE_OK, "main type count");
    // The major number sits above bit 16, with minor and patch in the two low bytes: 0x010203
    // prints as 1.2.3.
    printf(
        "version %u.%u.%u\n", (unsigned)(version >> 16), (unsigned)((version >> 8) & 0xFF), (unsigned)(version & 0xFF));
    printf("main types %" PRId32 "\n", mains);

    for (m = 0; m < mains; ++m) {
        uint32_t default_id = 0;
        int32_t classified = -1;
        int32_t groups = -1;
        int32_t subs = -1;
        int32_t g;
        expect(channeltype_main_type_id(m, &type_id), CHANNELTYPE_OK, "type id");
        expect(channeltype_main_type_default_id(m, &default_id), CHANNELTYPE_OK, "default id");
        expect(channeltype_main_type_classified(m, &classified), CHANNELTYPE_OK, "classified");
        expect(channeltype_group_count(m, &groups), CHANNELTYPE_OK, "group count");
        ref.main_index = m;
        printf("type %" PRId32 " id %u default %" PRIu32 " classified %" PRId32 " name ", m, (unsigned)type_id,
            default_id, classified);
        print_name(&ref);
        putchar('\n');
        // Named groups come before the unnamed one, as the dump format requires; the probes
        // gathered on the way follow the same order.
        for (g = 0; g < groups; ++g)
            dump_group(m, g, type_id, &probes, &probe_count, &probe_capacity);
        dump_group(m, CHANNELTYPE_UNNAMED_GROUP, type_id, &probes, &probe_count, &probe_capacity);
        expect(channeltype_sub_type_count(m, groups, &subs), CHANNELTYPE_NO_SUCH_POSITION, "group past the end");
    }
    expect(channeltype_main_type_id(mains, &type_id), CHANNELTYPE_NO_SUCH_POSITION, "main type past the end");
    expect(channeltype_main_type_id(-1, &type_id), CHANNELTYPE_NO_SUCH_POSITION, "main type before the start");

    // A second pass, because the probes for the lowest and highest 32-bit ids must follow those of
    // every listed sub-type and not mix with them.
    for (m = 0; m < mains; ++m) {
        struct probe edges[2];
        expect(channeltype_main_type_id(m, &type_id), CHANNELTYPE_OK, "type id");
        edges[0].type_id = edges[1].type_id = type_id;
        edges[0].sub_type_id = 0;
        edges[1].sub_type_id = 4294967295u;
        for (p = 0; p < 2; ++p) {
            if (probe_count == probe_capacity) {
                probe_capacity = probe_capacity * 2 + 16;
                probes = (struct probe*)realloc(probes, probe_capacity * sizeof *probes);
                if (probes == NULL)
                    fail("out of memory in the client", NULL, CHANNELTYPE_OK);
            }
            probes[probe_count++] = edges[p];
        }
    }

    // The counter is wider than the uint8_t it is cast to; a uint8_t would wrap from 255 to 0 and
    // the loop would not end.
    for (t = 0; t <= 255; ++t) {
        channeltype_result result;
        uint32_t default_id = 99;
        char* name;
        ref.kind = FIND_MAIN_TYPE;
        ref.type_id = (uint8_t)t;
        name = get_name(&ref, &result);
        if (name == NULL) {
            // Not found is a normal answer here, while any other refusal is a failure.
            if (result != CHANNELTYPE_NOT_FOUND)
                fail("the type name lookup failed", &ref, result);
            // Both lookups must agree for each of the 256 ids, found or not.
            expect(channeltype_find_default_id((uint8_t)t, &default_id), CHANNELTYPE_NOT_FOUND,
                "the default id lookup found what the name lookup did not");
            printf("find type %u not found\n", t);
            continue;
        }
        expect(channeltype_find_default_id((uint8_t)t, &default_id), CHANNELTYPE_OK,
            "the default id lookup missed what the name lookup found");
        printf("find type %u name ", t);
        print_quoted(name);
        printf(" default %" PRIu32 "\n", default_id);
        free(name);
    }
    for (p = 0; p < probe_count; ++p) {
        channeltype_result result;
        char* name;
        ref.kind = FIND_SUB_TYPE;
        ref.type_id = probes[p].type_id;
        ref.sub_type_id = probes[p].sub_type_id;
        name = get_name(&ref, &result);
        printf("find sub %u %" PRIu32, (unsigned)ref.type_id, ref.sub_type_id);
        if (name == NULL) {
            if (result != CHANNELTYPE_NOT_FOUND)
                fail("the sub-type name lookup failed", &ref, result);
            printf(" not found\n");
            continue;
        }
        printf(" name ");
        print_quoted(name);
        putchar('\n');
        free(name);
    }
    free(probes);
    // Output still in the buffer is written here, so a failed write gives exit code 1 instead of a
    // quietly shortened dump.
    return fflush(stdout) == 0 ? 0 : 1;
}
