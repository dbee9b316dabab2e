#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A Python client of the C interface, with ctypes only.

    ctypes_client.py LIBRARY VERSION

Loads LIBRARY (libchanneltype.so), prints the catalogue as the dump that
CatalogueDump.cpp prints through the C++ interface (the test compares the
two), and checks on the way that the library reports VERSION (for example
1.0.0), that every name comes back whole in a buffer of the length it
reports and spells the same text in UTF-16, that a too small buffer gets
only a terminating zero, and that null arguments give the null-argument
result. Exits 1 with a line on stderr when a check fails.
"""
import ctypes
import struct
import sys

OK, NOT_FOUND, TOO_SMALL, NULL_ARGUMENT, NO_SUCH_POSITION = 0, 1, 2, 3, 4
UNNAMED_GROUP = -1

c_int32, c_uint8, c_uint32, c_size_t = ctypes.c_int32, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_size_t
P = ctypes.POINTER


class CheckFailed(Exception):
    pass


def bind(lib):
    """Declares every function of channeltype_c.h that this script calls."""
    name_args = [ctypes.c_char_p, c_size_t, P(c_size_t)]
    wide_args = [P(ctypes.c_uint16), c_size_t, P(c_size_t)]
    signatures = {
        "channeltype_version": (c_uint32, []),
        "channeltype_result_text": (ctypes.c_char_p, [c_int32]),
        "channeltype_load": (c_int32, []),
        "channeltype_main_type_count": (c_int32, [P(c_int32)]),
        "channeltype_main_type_id": (c_int32, [c_int32, P(c_uint8)]),
        "channeltype_main_type_default_id": (c_int32, [c_int32, P(c_uint32)]),
        "channeltype_main_type_classified": (c_int32, [c_int32, P(c_int32)]),
        "channeltype_main_type_name": (c_int32, [c_int32] + name_args),
        "channeltype_main_type_name_utf16": (c_int32, [c_int32] + wide_args),
        "channeltype_group_count": (c_int32, [c_int32, P(c_int32)]),
        "channeltype_group_name": (c_int32, [c_int32, c_int32] + name_args),
        "channeltype_group_name_utf16": (c_int32, [c_int32, c_int32] + wide_args),
        "channeltype_sub_type_count": (c_int32, [c_int32, c_int32, P(c_int32)]),
        "channeltype_sub_type_id": (c_int32, [c_int32, c_int32, c_int32, P(c_uint32)]),
        "channeltype_sub_type_name": (c_int32, [c_int32, c_int32, c_int32] + name_args),
        "channeltype_sub_type_name_utf16": (c_int32, [c_int32, c_int32, c_int32] + wide_args),
        "channeltype_find_main_type_name": (c_int32, [c_uint8] + name_args),
        "channeltype_find_main_type_name_utf16": (c_int32, [c_uint8] + wide_args),
        "channeltype_find_sub_type_name": (c_int32, [c_uint8, c_uint32] + name_args),
        "channeltype_find_sub_type_name_utf16": (c_int32, [c_uint8, c_uint32] + wide_args),
        "channeltype_find_default_id": (c_int32, [c_uint8, P(c_uint32)]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes


class Client:
    def __init__(self, lib):
        self.lib = lib

    def expect(self, result, wanted, what):
        if result != wanted:
            text = self.lib.channeltype_result_text(result).decode("ascii")
            raise CheckFailed(f"{what}: result {result} ({text}), expected {wanted}")

    def value(self, function, ctype, *args):
        out = ctype(99)
        self.expect(function(*args, ctypes.byref(out)), OK, function.__name__)
        return out.value

    def name(self, base, *args):
        """The name, or None for a lookup's miss, through the sizing protocol."""
        utf8 = getattr(self.lib, base)
        utf16 = getattr(self.lib, base + "_utf16")
        length = c_size_t(99)
        small = ctypes.create_string_buffer(b"x" * 8, 8)
        result = utf8(*args, small, 8, ctypes.byref(length))
        if result == NOT_FOUND:
            wide = (ctypes.c_uint16 * 2)(1, 1)
            self.expect(utf16(*args, wide, 2, ctypes.byref(length)), NOT_FOUND, base + "_utf16")
            if small.raw[0] != 0 or wide[0] != 0 or length.value != 0:
                raise CheckFailed(f"{base}{args}: a miss left text or a length behind")
            return None
        if result == TOO_SMALL:
            if small.raw[:2] != b"\0x" or length.value < 8:
                raise CheckFailed(f"{base}{args}: a too small buffer got more than a terminating zero")
            needed = length.value
            buffer = ctypes.create_string_buffer(needed + 1)
            self.expect(utf8(*args, buffer, needed, ctypes.byref(length)), TOO_SMALL, base + " one byte short")
            self.expect(utf8(*args, buffer, needed + 1, ctypes.byref(length)), OK, base)
            raw = buffer.raw[: length.value]
            if length.value != needed or buffer.raw[needed] != 0:
                raise CheckFailed(f"{base}{args}: the name does not fill the length it reported")
        else:
            self.expect(result, OK, base)
            raw = small.raw[: length.value]
            if small.raw[length.value] != 0:
                raise CheckFailed(f"{base}{args}: no terminating zero after the name")
        # Null pointers: never a crash, always the null-argument result.
        self.expect(utf8(*args, small, 8, None), NULL_ARGUMENT, base + " without a length pointer")
        self.expect(utf8(*args, None, 8, ctypes.byref(length)), NULL_ARGUMENT, base + " without a buffer")

        units = c_size_t(0)
        self.expect(utf16(*args, None, 0, ctypes.byref(units)), TOO_SMALL, base + "_utf16 length query")
        wide = (ctypes.c_uint16 * (units.value + 1))()
        self.expect(utf16(*args, wide, units.value + 1, ctypes.byref(units)), OK, base + "_utf16")
        wide_text = struct.pack(f"<{units.value}H", *wide[: units.value]).decode("utf-16-le")
        if wide_text != raw.decode("utf-8"):
            raise CheckFailed(f"{base}{args}: the UTF-16 name does not spell the UTF-8 name")
        return raw


def quoted(raw):
    out = []
    for byte in raw:
        if 0x20 <= byte <= 0x7E and byte not in (0x22, 0x5C):
            out.append(chr(byte))
        else:
            out.append(f"\\x{byte:02x}")
    return '"' + "".join(out) + '"'


def dump(client, lib, expected_version):
    version = lib.channeltype_version()
    shown = f"{version >> 16}.{(version >> 8) & 0xFF}.{version & 0xFF}"
    if shown != expected_version:
        raise CheckFailed(f"channeltype_version() gives {shown}, the project is {expected_version}")
    client.expect(lib.channeltype_load(), OK, "channeltype_load")
    client.expect(lib.channeltype_main_type_count(None), NULL_ARGUMENT, "main type count without a pointer")
    mains = client.value(lib.channeltype_main_type_count, c_int32)
    lines = [f"version {shown}", f"main types {mains}"]
    probes = []
    for m in range(mains):
        type_id = client.value(lib.channeltype_main_type_id, c_uint8, m)
        default_id = client.value(lib.channeltype_main_type_default_id, c_uint32, m)
        classified = client.value(lib.channeltype_main_type_classified, c_int32, m)
        name = client.name("channeltype_main_type_name", m)
        lines.append(f"type {m} id {type_id} default {default_id} classified {classified} name {quoted(name)}")
        groups = client.value(lib.channeltype_group_count, c_int32, m)
        for g in list(range(groups)) + [UNNAMED_GROUP]:
            label = f"{m}.unnamed" if g == UNNAMED_GROUP else f"{m}.{g}"
            subs = client.value(lib.channeltype_sub_type_count, c_int32, m, g)
            group_name = client.name("channeltype_group_name", m, g)
            lines.append(f"group {label} name {quoted(group_name)} sub-types {subs}")
            for s in range(subs):
                sub_id = client.value(lib.channeltype_sub_type_id, c_uint32, m, g, s)
                sub_name = client.name("channeltype_sub_type_name", m, g, s)
                lines.append(f"sub {label}.{s} id {sub_id} name {quoted(sub_name)}")
                probes.append((type_id, sub_id))
        out = c_int32(99)
        client.expect(lib.channeltype_sub_type_count(m, groups, ctypes.byref(out)), NO_SUCH_POSITION,
                      "a group past the end")
    out = c_uint8(99)
    client.expect(lib.channeltype_main_type_id(mains, ctypes.byref(out)), NO_SUCH_POSITION,
                  "a main type past the end")
    for m in range(mains):
        type_id = client.value(lib.channeltype_main_type_id, c_uint8, m)
        probes += [(type_id, 0), (type_id, 4294967295)]

    for t in range(256):
        name = client.name("channeltype_find_main_type_name", t)
        default_id = c_uint32(99)
        result = lib.channeltype_find_default_id(t, ctypes.byref(default_id))
        if name is None:
            client.expect(result, NOT_FOUND, f"default id of the missing type {t}")
            lines.append(f"find type {t} not found")
        else:
            client.expect(result, OK, f"default id of type {t}")
            lines.append(f"find type {t} name {quoted(name)} default {default_id.value}")
    for type_id, sub_id in probes:
        name = client.name("channeltype_find_sub_type_name", type_id, sub_id)
        found = "not found" if name is None else f"name {quoted(name)}"
        lines.append(f"find sub {type_id} {sub_id} {found}")
    return lines


def main(argv):
    if len(argv) != 3:
        print("usage: ctypes_client.py LIBRARY VERSION", file=sys.stderr)
        return 2
    lib = ctypes.CDLL(argv[1])
    bind(lib)
    try:
        lines = dump(Client(lib), lib, argv[2])
    except CheckFailed as failure:
        print(f"ctypes_client: {failure}", file=sys.stderr)
        return 1
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
