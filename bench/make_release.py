#!/usr/bin/env python3
"""Synthetic release content for the sync benchmark, the same bytes for the same arguments.

  make_release.py small|large [--scale S] [--dir D]

  small  many small files in nested folders: 20,000 files of 1 KB to 100 KB
         (most near the low end, about 600 MB in all); the scale multiplies the count.
  large  six archives of unequal size, about 1.5 GB in all; the scale multiplies the sizes.

Both also carry "game.exe" (4 KB) at the top, standing in for the game itself.

The scale defaults to DL_BENCH_SCALE (else 1). The content goes to <D>/<name>-<scale>/files/
(D defaults to /tmp/dl_sync_bench) with list.tsv beside it ("<size>\t<relative path>" per file,
sorted by path). A finished release carries a stamp naming its parameters and is reused as it
is; anything else found under that name (an interrupted run, another version) is removed first.
Prints the release folder.
"""

import argparse
import os
import random
import shutil
import sys

# Bump when the layout or the bytes change, so stale caches are rebuilt.
VERSION = 2
STAMP = ".complete"
GAME_EXE = "game.exe"
GAME_EXE_BYTES = 4096
POOL_BYTES = 32 << 20
SMALL_FILES = 20000
SMALL_MIN = 1024
SMALL_MAX = 100 * 1024
# Sizes are min + span * u**SKEW: many small files, a tail up to the maximum,
# about 30 KB on average (so 20,000 files make about 600 MB).
SMALL_SKEW = 2.414
LARGE_BYTES = 1_500_000_000
LARGE_SHARES = (0.30, 0.25, 0.15, 0.12, 0.10, 0.08)


def scale_from(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return 1.0
    return value if value > 0 else 1.0


def small_plan(scale, rng):
    count = max(1, round(SMALL_FILES * scale))
    plan = []
    for i in range(count):
        # Two or three levels below data/, twenty-odd files per folder at full size.
        top = rng.randrange(40)
        mid = rng.randrange(25)
        parts = ["data", "zone%02d" % top, "set%02d" % mid]
        if rng.random() < 0.3:
            parts.append("extra%d" % rng.randrange(4))
        ext = rng.choice(("bin", "dat", "tex", "snd"))
        parts.append("f%05d.%s" % (i, ext))
        size = SMALL_MIN + int((SMALL_MAX - SMALL_MIN) * rng.random() ** SMALL_SKEW)
        plan.append(("/".join(parts), size))
    return plan


def large_plan(scale, rng):
    total = int(LARGE_BYTES * scale)
    return [("pack/archive%d.pak" % i, max(1, int(total * share))) for i, share in enumerate(LARGE_SHARES)]


def write_file(path, size, pool, rng):
    """Pieces of the random pool at random offsets: incompressible, different for every file,
    and far quicker to make than fresh random bytes for gigabytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    view = memoryview(pool)
    with open(path, "wb") as out:
        left = size
        while left > 0:
            piece = min(left, 1 << 20)
            start = rng.randrange(len(pool) - piece + 1)
            out.write(view[start:start + piece])
            left -= piece


def is_complete(folder, stamp, stamp_text):
    """Whether an earlier run left this very release complete; then prints the
    folder, as a fresh one would be."""
    try:
        with open(stamp) as f:
            if f.read() == stamp_text:
                print(folder)
                return True
    except OSError:
        pass
    return False


def finish_release(folder, plan, stamp, stamp_text):
    """Writes the release's list (size, tab, path; sorted by path), then the
    stamp that says the folder is complete, and prints the folder."""
    with open(os.path.join(folder, "list.tsv"), "w") as out:
        for path, size in sorted(plan):
            out.write("%d\t%s\n" % (size, path))
    with open(stamp, "w") as out:
        out.write(stamp_text)
    print(folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("name", choices=("small", "large"))
    parser.add_argument("--scale", default=os.environ.get("DL_BENCH_SCALE", "1"))
    parser.add_argument("--dir", default="/tmp/dl_sync_bench")
    args = parser.parse_args()

    scale = scale_from(args.scale)
    folder = os.path.join(args.dir, "%s-%s" % (args.name, format(scale, "g")))
    stamp_text = "version=%d name=%s scale=%r\n" % (VERSION, args.name, scale)
    stamp = os.path.join(folder, STAMP)
    if is_complete(folder, stamp, stamp_text):
        return 0

    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    # One seed for the plan and one for the bytes, both fixed by name and scale only.
    seed = "%s|%r|%d" % (args.name, scale, VERSION)
    plan_rng = random.Random("plan|" + seed)
    plan = small_plan(scale, plan_rng) if args.name == "small" else large_plan(scale, plan_rng)
    # The launcher checks that the game it would start is there and readable.
    plan.append((GAME_EXE, GAME_EXE_BYTES))
    byte_rng = random.Random("bytes|" + seed)
    pool = byte_rng.randbytes(POOL_BYTES)
    files = os.path.join(folder, "files")
    for path, size in plan:
        write_file(os.path.join(files, path), size, pool, byte_rng)
    finish_release(folder, plan, stamp, stamp_text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
