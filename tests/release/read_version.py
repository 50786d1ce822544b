#!/usr/bin/env python3
"""Prints the version resource of a Windows executable, one NAME=VALUE a line.

FileVersion and ProductVersion come from the fixed part (four numbers), the
others from the first string table (CompanyName, FileDescription, ...), with the
prefix "String.". Exit code 1 when the file has no version resource. Only the
PE layout is read; nothing of the program runs.
"""
import struct
import sys

RT_VERSION = 16


def u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


class Image:
    def __init__(self, data):
        self.data = data
        pe = u32(data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections = u16(data, pe + 6)
        optional_size = u16(data, pe + 20)
        optional = pe + 24
        magic = u16(data, optional)
        directories = optional + (96 if magic == 0x10B else 112)
        self.rsrc_rva, _ = struct.unpack_from("<II", data, directories + 8 * 2)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            at = table + 40 * i
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address 0x%x is in no section" % rva)


def first_entry(image, directory, wanted=None):
    """The entry of a resource directory with id `wanted` (any when None)."""
    data = image.data
    named, numbered = u16(data, directory + 12), u16(data, directory + 14)
    for i in range(named + numbered):
        name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
        if wanted is None or (not name & 0x80000000 and name == wanted):
            return target
    return None


def version_resource(image):
    if image.rsrc_rva == 0:
        return None
    root = image.offset(image.rsrc_rva)
    entry = first_entry(image, root, RT_VERSION)
    # type -> name -> language -> data entry
    for _ in range(2):
        if entry is None or not entry & 0x80000000:
            return None
        entry = first_entry(image, root + (entry & 0x7FFFFFFF))
    if entry is None or entry & 0x80000000:
        return None
    rva, size = struct.unpack_from("<II", image.data, root + entry)
    at = image.offset(rva)
    return image.data[at:at + size]


def align4(n):
    return (n + 3) & ~3


def read_block(block, at):
    """One VS_VERSIONINFO-style node: (key, value bytes, text flag, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", block, at)
    end = at + length
    key_end = at + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[at + 6:key_end].decode("utf-16-le")
    value_at = align4(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = block[value_at:value_at + value_bytes]
    children = []
    child = align4(value_at + value_bytes)
    while child < end:
        node = read_block(block, child)
        children.append(node)
        child = align4(node[4])
    return key, value, kind == 1, children, end


def quad(ms, ls):
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def main():
    with open(sys.argv[1], "rb") as f:
        image = Image(f.read())
    block = version_resource(image)
    if block is None:
        print("no version resource", file=sys.stderr)
        return 1
    key, fixed, _, children, _ = read_block(block, 0)
    if key != "VS_VERSION_INFO" or u32(fixed, 0) != 0xFEEF04BD:
        print("damaged version resource", file=sys.stderr)
        return 1
    print("FileVersion=" + quad(u32(fixed, 8), u32(fixed, 12)))
    print("ProductVersion=" + quad(u32(fixed, 16), u32(fixed, 20)))
    for name, _, _, tables, _ in children:
        if name != "StringFileInfo" or not tables:
            continue
        print("Language=" + tables[0][0])
        for entry, value, _, _, _ in tables[0][3]:
            text = value.decode("utf-16-le").split("\0", 1)[0]
            print("String.%s=%s" % (entry, text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
