// SPDX-License-Identifier: MIT
/*
 * channeltype C interface: the shared channel type catalogue for callers in
 * C and in any language or compiler that can call C functions (the C++
 * classes of ChannelTypeConfigInfo.h belong to the compiler and C++ runtime
 * the library was built with; these functions do not).
 *
 * Plain C99 declarations, no C++ type. Ids are fixed-width: type ids are
 * uint8_t, sub-type ids and default item ids uint32_t. Positions and counts
 * are int32_t and 0-based.
 *
 * Results. Every function except channeltype_version and
 * channeltype_result_text returns a channeltype_result: CHANNELTYPE_OK, or
 * one of the codes below. No function lets an exception or a crash reach its
 * caller: failures inside the library come back as result codes, and a null
 * pointer where a pointer is required gives CHANNELTYPE_NULL_ARGUMENT. On any
 * result other than CHANNELTYPE_OK the out-values are set to 0 (an empty
 * text for names), so they never hold stale data.
 *
 * The catalogue. Every reading function works on the library's one shared
 * catalogue and reaches it as CChannelTypeConfigInfo::GetInstance() does:
 * while no load has succeeded, each call loads the channel type document
 * again, and the function returns CHANNELTYPE_NOT_LOADED if that load fails.
 * Once loaded, the functions only read. channeltype_reload() rebuilds the
 * list from the document without changing whether the catalogue counts as
 * loaded.
 *
 * Positions. A main type is addressed by its position in the catalogue, a
 * group by its main type's position and its own, a sub-type by those and
 * its position in the group; CHANNELTYPE_UNNAMED_GROUP as group position
 * addresses a main type's unnamed group. A position outside the list gives
 * CHANNELTYPE_NO_SUCH_POSITION. Positions, counts and names obtained before
 * a load or reload refer to the list as it was: after it the same position
 * may hold another record, or none.
 *
 * Names. Names come as UTF-8 into a buffer that the caller owns: pass the
 * buffer, its size in bytes and where to store the length. The length is
 * the name's length in bytes without the terminating zero. When the buffer
 * holds the name and its terminating zero, the function writes both and
 * returns CHANNELTYPE_OK. Otherwise it writes only a terminating zero at the
 * buffer's start (when the size is at least 1), stores the length the name
 * needs (a buffer of length + 1 holds it) and returns
 * CHANNELTYPE_BUFFER_TOO_SMALL. A null buffer with size 0 asks for the length
 * alone and gives that result too. The _utf16 variants do the same in 16-bit
 * code units (sizes and lengths count units); on Windows their buffers are
 * WCHAR arrays (cast to uint16_t*).
 *
 * Lookups by id answer from the first match in list order, as the C++
 * lookups do, and say CHANNELTYPE_NOT_FOUND when nothing matches.
 *
 * Threads. The library starts no thread, takes no lock and uses no atomic
 * operation: callers keep all use of these functions (and of the C++
 * interface's shared catalogue) to one thread at a time.
 */
#ifndef CHANNELTYPE_CHANNEL_CHANNELTYPE_C_H
#define CHANNELTYPE_CHANNEL_CHANNELTYPE_C_H

// C headers: this header is C as well as C++.
#include <stddef.h> // NOLINT(modernize-deprecated-headers)
#include <stdint.h> // NOLINT(modernize-deprecated-headers)

#if defined(_WIN32)
#  if defined(CHANNELTYPE_BUILD)
#    define CHANNELTYPE_C_API __declspec(dllexport)
#  else
#    define CHANNELTYPE_C_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define CHANNELTYPE_C_API __attribute__((visibility("default")))
#else
#  define CHANNELTYPE_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
typedef int32_t channeltype_result;
#define CHANNELTYPE_OK 0
/* A lookup found no record with the id(s) given. */
#define CHANNELTYPE_NOT_FOUND 1
/* The name did not fit; the length it needs was stored. */
#define CHANNELTYPE_BUFFER_TOO_SMALL 2
/* A required pointer argument was null. */
#define CHANNELTYPE_NULL_ARGUMENT 3
/* A position outside its list. */
#define CHANNELTYPE_NO_SUCH_POSITION 4
/* The channel type document could not be loaded. */
#define CHANNELTYPE_NOT_LOADED 5
/* Memory ran out inside the library. */
#define CHANNELTYPE_OUT_OF_MEMORY 6
/* Any other failure inside the library (a host module's error among them). */
#define CHANNELTYPE_FAILED 7

/* Group position of a main type's unnamed group. */
#define CHANNELTYPE_UNNAMED_GROUP (-1)

/* The library's version as (major << 16) | (minor << 8) | patch. */
CHANNELTYPE_C_API uint32_t channeltype_version(void);

/* A short English text for a result code, for messages; never null, and the
   text lives as long as the library stays loaded. */
CHANNELTYPE_C_API const char* channeltype_result_text(channeltype_result result);

/* Loads the shared catalogue as GetInstance() does: if no load has
   succeeded yet, loads it now. CHANNELTYPE_OK when it is loaded afterwards,
   CHANNELTYPE_NOT_LOADED when this load failed. */
CHANNELTYPE_C_API channeltype_result channeltype_load(void);

/* Rebuilds the shared catalogue from the document (LoadTypeList): the list
   is emptied first and then holds what this load read, also when it fails
   part way. Whether the catalogue counts as loaded does not change: after a
   failed reload of a loaded catalogue, the reading functions answer from
   what the reload left (possibly nothing); before any successful load, the
   next reading function loads again. CHANNELTYPE_OK when the load
   succeeded, CHANNELTYPE_NOT_LOADED when it failed. */
CHANNELTYPE_C_API channeltype_result channeltype_reload(void);

/* --- Main types by position ---------------------------------------------- */

CHANNELTYPE_C_API channeltype_result channeltype_main_type_count(int32_t* count);
CHANNELTYPE_C_API channeltype_result channeltype_main_type_id(int32_t main_index, uint8_t* type_id);
CHANNELTYPE_C_API channeltype_result channeltype_main_type_default_id(int32_t main_index, uint32_t* default_id);
/* 1 when the main type's sub-types are classified into its named groups, 0
   when they are in its unnamed group. */
CHANNELTYPE_C_API channeltype_result channeltype_main_type_classified(int32_t main_index, int32_t* classified);
CHANNELTYPE_C_API channeltype_result channeltype_main_type_name(
    int32_t main_index, char* buffer, size_t size, size_t* length);
CHANNELTYPE_C_API channeltype_result channeltype_main_type_name_utf16(
    int32_t main_index, uint16_t* buffer, size_t size, size_t* length);

/* --- Groups of a main type ------------------------------------------------ */

/* The number of named groups (the unnamed group is not counted). */
CHANNELTYPE_C_API channeltype_result channeltype_group_count(int32_t main_index, int32_t* count);
/* group_index: 0 .. count - 1, or CHANNELTYPE_UNNAMED_GROUP. */
CHANNELTYPE_C_API channeltype_result channeltype_group_name(
    int32_t main_index, int32_t group_index, char* buffer, size_t size, size_t* length);
CHANNELTYPE_C_API channeltype_result channeltype_group_name_utf16(
    int32_t main_index, int32_t group_index, uint16_t* buffer, size_t size, size_t* length);

/* --- Sub-types of a group ------------------------------------------------- */

CHANNELTYPE_C_API channeltype_result channeltype_sub_type_count(
    int32_t main_index, int32_t group_index, int32_t* count);
CHANNELTYPE_C_API channeltype_result channeltype_sub_type_id(
    int32_t main_index, int32_t group_index, int32_t sub_index, uint32_t* sub_type_id);
CHANNELTYPE_C_API channeltype_result channeltype_sub_type_name(
    int32_t main_index, int32_t group_index, int32_t sub_index, char* buffer, size_t size, size_t* length);
CHANNELTYPE_C_API channeltype_result channeltype_sub_type_name_utf16(
    int32_t main_index, int32_t group_index, int32_t sub_index, uint16_t* buffer, size_t size, size_t* length);

/* --- Lookups by id -------------------------------------------------------- */

/* The name of the first main type with this type id. */
CHANNELTYPE_C_API channeltype_result channeltype_find_main_type_name(
    uint8_t type_id, char* buffer, size_t size, size_t* length);
CHANNELTYPE_C_API channeltype_result channeltype_find_main_type_name_utf16(
    uint8_t type_id, uint16_t* buffer, size_t size, size_t* length);
/* The name of the first matching sub-type: main types with this type id in
   list order, each searched where its classification puts its sub-types. */
CHANNELTYPE_C_API channeltype_result channeltype_find_sub_type_name(
    uint8_t type_id, uint32_t sub_type_id, char* buffer, size_t size, size_t* length);
CHANNELTYPE_C_API channeltype_result channeltype_find_sub_type_name_utf16(
    uint8_t type_id, uint32_t sub_type_id, uint16_t* buffer, size_t size, size_t* length);
/* The default item id of the first main type with this type id; unlike the
   C++ lookup, a default id of 0 and a miss are told apart. */
CHANNELTYPE_C_API channeltype_result channeltype_find_default_id(uint8_t type_id, uint32_t* default_id);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
