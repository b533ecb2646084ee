#!/usr/bin/env python3
"""Prints the version resource of Windows executables as Explorer's Details
shows it: pe_version.py FILE... -> one JSON object per file, with the fixed
file version ("1.0.0.0") and every string of the string table. Works for
32-bit and 64-bit files alike; exits 1 when a file has no version resource."""
import json
import struct
import sys

RT_VERSION = 16


def resource_data(pe):
    if pe[:2] != b"MZ":
        raise ValueError("not an executable")
    at = struct.unpack_from("<I", pe, 0x3C)[0]
    if pe[at:at + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    sections, optional_size = struct.unpack_from("<H12xH", pe, at + 6)
    optional = at + 24
    magic = struct.unpack_from("<H", pe, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva = struct.unpack_from("<I", pe, directories + 2 * 8)[0]
    table = optional + optional_size
    spans = [struct.unpack_from("<8xIIII", pe, table + 40 * i) for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw in spans:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("address outside every section")

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", pe, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", pe, base + directory + 16 + 8 * i)
            yield name, target

    for kind, target in entries(0):
        if kind != RT_VERSION:
            continue
        for _, names in entries(target & 0x7FFFFFFF):
            for _, language in entries(names & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", pe, base + language)
                start = offset(rva)
                return pe[start:start + size]
    return None


def align(n):
    return (n + 3) & ~3


def node(block, at):
    length, value_length, kind = struct.unpack_from("<HHH", block, at)
    end_key = at + 6
    while block[end_key:end_key + 2] != b"\0\0":
        end_key += 2
    key = block[at + 6:end_key].decode("utf-16-le")
    value_at = align(end_key + 2)
    value_size = value_length * 2 if kind == 1 else value_length
    value = block[value_at:value_at + value_size]
    children = []
    child = align(value_at + value_size)
    while child < at + length:
        sub = node(block, child)
        children.append(sub)
        child = align(child + sub["length"])
    return {"length": length, "key": key, "kind": kind, "value": value, "children": children}


def version_info(path):
    with open(path, "rb") as f:
        block = resource_data(f.read())
    if block is None:
        return None
    root = node(block, 0)
    fixed = root["value"]
    ms, ls = struct.unpack_from("<II", fixed, 8)
    info = {"FixedFileVersion": "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)}
    for child in root["children"]:
        if child["key"] != "StringFileInfo":
            continue
        for table in child["children"]:
            info["Language"] = table["key"]
            for string in table["children"]:
                info[string["key"]] = string["value"].decode("utf-16-le").rstrip("\0")
    return info


def main(paths):
    status = 0
    for path in paths:
        info = version_info(path)
        if info is None:
            print("%s: no version resource" % path, file=sys.stderr)
            status = 1
            continue
        print(json.dumps({"file": path, **info}, ensure_ascii=False))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
