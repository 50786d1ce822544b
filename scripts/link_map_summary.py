#!/usr/bin/env python3
"""What takes the space in a program, from the GNU ld link map (-Wl,-Map).

    scripts/link_map_summary.py build/release/maps/Launcher.map [rows]

Sums the input sections that reached the program by where they came from
(an archive such as libstdc++.a, or the project's own libraries by name) and
prints the biggest first, with code (.text) and data apart. Sections the
linker dropped (--gc-sections) are in the map's discarded list and not counted.
"""
import collections
import os
import re
import sys

# " .text.name   0x00401000   0x1a2 /path/lib.a(member.o)" or the name on a line
# of its own with address, size and origin on the next.
ENTRY = re.compile(r"^ (\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def origin(path):
    if path == "dll stuff":
        return "base relocations (.reloc)"
    archive = re.match(r"(.*\.a)\((.*)\)$", path)
    name = os.path.basename(archive.group(1) if archive else path)
    if name.startswith("libdl_"):
        return "project: " + name[len("libdl_"):-2]
    if not archive and name.endswith((".o", ".obj")):
        return "project: objects of the program"
    return name


def kind(section):
    if section.startswith(".text"):
        return "code"
    if section.startswith((".rdata", ".rodata", ".data", ".bss", ".tls")):
        return "data"
    if section.startswith((".rsrc")):
        return "resources"
    if section.startswith((".debug", ".zdebug")):
        return "debug"
    return "other"


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    totals = collections.defaultdict(collections.Counter)
    in_map = False
    pending = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            if re.match(r"^ \.\S+$", line):
                pending = line.strip()
                continue
            m = ENTRY.match(line)
            if m:
                section = m.group(1) or pending
                pending = None
                size = int(m.group(3), 16)
                if section is None or size == 0 or int(m.group(2), 16) == 0:
                    continue
                where = m.group(4).strip()
                if where.startswith("*") or "=" in where:
                    continue
                totals[origin(where)][kind(section)] += size
            else:
                pending = None
    loaded = {o: sum(v for k, v in c.items() if k != "debug") for o, c in totals.items()}
    total = sum(loaded.values())
    print("%-40s %10s %10s %10s %6s" % ("origin", "code", "data", "all", "share"))
    for name, size in sorted(loaded.items(), key=lambda item: -item[1])[:rows]:
        c = totals[name]
        print("%-40s %10d %10d %10d %5.1f%%" % (name[:40], c["code"], c["data"], size, 100.0 * size / total))
    print("%-40s %32d" % ("total (without debug information)", total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
