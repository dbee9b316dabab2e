// SPDX-License-Identifier: MIT
/*
 * The C clients' one way to ask for any name: what it belongs to, and the
 * UTF-8 and UTF-16 calls that answer for it. C99, and nothing from a C
 * runtime, so that the client without one can use it too.
 */
#ifndef CHANNELTYPE_TESTS_C_NAME_REF_H
#define CHANNELTYPE_TESTS_C_NAME_REF_H

#include <stddef.h>
#include <stdint.h>

#include "channel/channeltype_c.h"

/* What a name belongs to: which name function answers and its arguments. */
enum name_kind { MAIN_TYPE, GROUP, SUB_TYPE, FIND_MAIN_TYPE, FIND_SUB_TYPE };
struct name_ref {
    enum name_kind kind;
    int32_t main_index, group_index, sub_index;
    uint8_t type_id;
    uint32_t sub_type_id;
};

/* The name in UTF-8, as the C interface gives it. */
static channeltype_result utf8_name(const struct name_ref* r, char* buffer, size_t size, size_t* length)
{
    switch (r->kind) {
    case MAIN_TYPE:
        return channeltype_main_type_name(r->main_index, buffer, size, length);
    case GROUP:
        return channeltype_group_name(r->main_index, r->group_index, buffer, size, length);
    case SUB_TYPE:
        return channeltype_sub_type_name(r->main_index, r->group_index, r->sub_index, buffer, size, length);
    case FIND_MAIN_TYPE:
        return channeltype_find_main_type_name(r->type_id, buffer, size, length);
    default:
        return channeltype_find_sub_type_name(r->type_id, r->sub_type_id, buffer, size, length);
    }
}

/* The same name in UTF-16. */
static channeltype_result utf16_name(const struct name_ref* r, uint16_t* buffer, size_t size, size_t* length)
{
    switch (r->kind) {
    case MAIN_TYPE:
        return channeltype_main_type_name_utf16(r->main_index, buffer, size, length);
    case GROUP:
        return channeltype_group_name_utf16(r->main_index, r->group_index, buffer, size, length);
    case SUB_TYPE:
        return channeltype_sub_type_name_utf16(r->main_index, r->group_index, r->sub_index, buffer, size, length);
    case FIND_MAIN_TYPE:
        return channeltype_find_main_type_name_utf16(r->type_id, buffer, size, length);
    default:
        return channeltype_find_sub_type_name_utf16(r->type_id, r->sub_type_id, buffer, size, length);
    }
}

#endif
