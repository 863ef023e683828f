#!/usr/bin/env python3
"""Writes damaged copies of a sound module into a folder: what the module
check must refuse before the system loader maps them.

    damage_module.py MODULE FOLDER
"""
import pathlib
import struct
import sys

PT_LOAD, PT_DYNAMIC, DT_STRTAB = 1, 2, 5


def program_headers(data):
    offset, = struct.unpack_from('<Q', data, 0x20)
    count, = struct.unpack_from('<H', data, 0x38)
    return [(offset + 56 * i, struct.unpack_from('<IIQQQQQQ', data, offset + 56 * i)) for i in range(count)]


def segment(data, wanted):
    return next((at, fields) for at, fields in program_headers(data) if fields[0] == wanted)


def garbage_dynamic(data):
    _, (_, _, offset, _, _, size, _, _) = segment(data, PT_DYNAMIC)
    data[offset:offset + size] = b'\xff' * size


def segment_offset_overflow(data):
    at, _ = segment(data, PT_LOAD)
    struct.pack_into('<Q', data, at + 8, 2**64 - 256)


def string_table_away(data):
    _, (_, _, offset, _, _, size, _, _) = segment(data, PT_DYNAMIC)
    for entry in range(offset, offset + size, 16):
        tag, value = struct.unpack_from('<qQ', data, entry)
        if tag == DT_STRTAB:
            struct.pack_into('<Q', data, entry + 8, value + 2**40)


def cut_short(data):
    """Cut in the middle of the last loaded segment."""
    _, (_, _, offset, _, _, size, _, _) = max((fields for fields in program_headers(data) if fields[1][0] == PT_LOAD),
                                              key=lambda fields: fields[1][2])
    del data[offset + size // 2:]


def main():
    source, folder = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    for damage in (garbage_dynamic, segment_offset_overflow, string_table_away, cut_short):
        data = bytearray(source.read_bytes())
        damage(data)
        (folder / (damage.__name__.replace('_', '-') + '.plug')).write_bytes(data)


main()
