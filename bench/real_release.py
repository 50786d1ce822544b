#!/usr/bin/env python3
"""Release content from real game data for the sync benchmark: Debian's data packages of three
free games, fetched with `apt-get download` and unpacked with `dpkg-deb -x`.

  real_release.py wesnoth|supertuxkart|0ad [--dir D] [--debs P]

  wesnoth       wesnoth-1.16-data: 16,134 files, 197 MB (images, sounds, WML text; 16 MB of it
                the fonts copied in place of their links)
  supertuxkart  supertuxkart-data: 5,256 files, 730 MB (tracks, karts, textures, music)
  0ad           0ad-data: 3 files, 3.30 GB, one of them a 3.26 GB archive

The published files are the game's data folder inside the package. Some of its files are
symbolic links into other packages (fonts), which the publisher refuses: those packages are
fetched and unpacked too and each link is replaced by a copy of its target; a link whose target
is still missing is dropped, and named on standard error and in <folder>/links.txt.

The packages are kept in P (default /tmp/dl_real_debs) and fetched only when missing; the content
goes to <D>/<name>/files/ (D defaults to /tmp/dl_sync_bench) with list.tsv beside it
("<size>\t<relative path>" per file, sorted by path), as bench/make_release.py writes it. A
finished release carries a stamp and is reused as it is. Prints the release folder.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys

from make_release import finish_release, is_complete

# Bump when the way a release is made changes, so stale caches are rebuilt.
VERSION = 1
STAMP = ".complete"

# name: (package, data folder inside it, packages holding the targets of its links)
RELEASES = {
    "wesnoth": ("wesnoth-1.16-data", "usr/share/games/wesnoth/1.16",
                ("fonts-dejavu-core", "fonts-dejavu-extra", "fonts-droid-fallback", "fonts-lato",
                 "fonts-adf-oldania")),
    "supertuxkart": ("supertuxkart-data", "usr/share/games/supertuxkart",
                     ("fonts-cantarell", "fonts-noto-color-emoji", "fonts-noto-core", "fonts-noto-ui-core")),
    "0ad": ("0ad-data", "usr/share/games/0ad", ()),
}


def say(text):
    print("real_release: " + text, file=sys.stderr)


def deb_for(package, debs):
    found = sorted(glob.glob(os.path.join(debs, package + "_*.deb")))
    return found[-1] if found else None


def fetch(packages, debs):
    """The packages' .deb files, fetched into `debs` when missing."""
    os.makedirs(debs, exist_ok=True)
    missing = [p for p in packages if deb_for(p, debs) is None]
    if missing:
        say("apt-get download " + " ".join(missing))
        subprocess.run(["apt-get", "download", "-q"] + missing, cwd=debs, check=True,
                       stdout=subprocess.DEVNULL)
    return [deb_for(p, debs) for p in packages]


def resolve(root, link):
    """The regular file a link under `root` ends at, read as if `root` were /; None if missing
    or outside `root`."""
    path = link
    for _ in range(40):
        if not os.path.islink(path):
            return path if os.path.isfile(path) else None
        target = os.readlink(path)
        if os.path.isabs(target):
            path = os.path.join(root, target.lstrip("/"))
        else:
            path = os.path.normpath(os.path.join(os.path.dirname(path), target))
        if os.path.commonpath([root, path]) != root:
            return None
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("name", choices=sorted(RELEASES))
    parser.add_argument("--dir", default="/tmp/dl_sync_bench")
    parser.add_argument("--debs", default="/tmp/dl_real_debs")
    args = parser.parse_args()

    package, data_path, link_packages = RELEASES[args.name]
    folder = os.path.join(args.dir, args.name)
    stamp = os.path.join(folder, STAMP)
    stamp_text = "version=%d %s\n" % (VERSION, " ".join((package,) + link_packages))
    if is_complete(folder, stamp, stamp_text):
        return 0
    debs = fetch((package,) + link_packages, args.debs)

    shutil.rmtree(folder, ignore_errors=True)
    root = os.path.join(folder, "unpacked")
    os.makedirs(root)
    for deb in debs:
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    data = os.path.join(root, data_path)
    # The links are read against the unpacked tree as a whole, where their targets lie.
    links = []
    for folder_, dirs, names in os.walk(data):
        links += [os.path.join(folder_, n) for n in names + dirs if os.path.islink(os.path.join(folder_, n))]
    dropped = []
    for path in links:
        rel = os.path.relpath(path, data)
        target = resolve(root, path)
        pointed = os.readlink(path)
        os.unlink(path)
        if target is None:
            dropped.append("%s -> %s" % (rel, pointed))
        else:
            shutil.copyfile(target, path)
            os.chmod(path, 0o644)
    with open(os.path.join(folder, "links.txt"), "w") as out:
        out.write("%d links replaced by a copy of their target\n" % (len(links) - len(dropped)))
        for line in dropped:
            out.write("dropped, target missing: %s\n" % line)
    if links:
        say("%s: %d links replaced by a copy of their target, %d dropped" %
            (args.name, len(links) - len(dropped), len(dropped)))
    for line in dropped:
        say("%s: dropped, target missing: %s" % (args.name, line))

    files = os.path.join(folder, "files")
    os.rename(data, files)
    shutil.rmtree(root)
    plan = []
    for folder_, _, names in os.walk(files):
        for n in names:
            path = os.path.join(folder_, n)
            rel = os.path.relpath(path, files)
            if "\t" in rel or "\n" in rel or not os.path.isfile(path) or os.path.islink(path):
                say("%s: left out, not a plain file a list line can name: %r" % (args.name, rel))
                os.unlink(path)
                continue
            plan.append((rel, os.path.getsize(path)))
    finish_release(folder, plan, stamp, stamp_text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
