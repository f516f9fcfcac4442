#!/usr/bin/env python3
"""Checks the game's own sources for GCC's warnings without building them a second time.

The test build compiles with clang (its objects also serve the fuzz targets); the game itself is
built with GCC (scripts/run.sh). This runs GCC's front end (-fsyntax-only) with our warning flags
and -Werror over every source of the libraries, the program, its tools and the benchmarks, taking
the include folders and definitions from a build's compile_commands.json.

    scripts/gcc_warnings.py <build folder> [jobs]
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The tests and fuzz targets only ever build in the test build. The benchmarks are checked here
# in the test build's place, which only lists them (bench/CMakeLists.txt).
SKIPPED = ("tests/", "fuzz/")
# GCC-only switches that cmake/Varok.cmake adds for GCC (it says why).
GCC_ONLY = ["-Wno-restrict", "-Wno-psabi"]
# The standard headers that most of our sources include. Every compilation parsed them anew; they
# are parsed once, into GCC's precompiled header. Where GCC finds the precompiled header unfit for
# a compilation's flags, it reads the headers themselves. (A source that forgets one of them still
# fails in the clang build, whose libraries have no precompiled header.)
PRECOMPILED = ["algorithm", "cstdint", "functional", "map", "memory", "string", "vector"]


def precompile_command(entries, folder):
    """The command that precompiles the standard headers into folder, and the header to include.
    It takes the language and warning flags of the first compilation, which all of ours share;
    GCC turns away a precompiled header made under other predefined macros (-Wpedantic sets some)."""
    header = os.path.join(folder, "standard.h")
    with open(header, "w") as f:
        f.writelines(f"#include <{name}>\n" for name in PRECOMPILED)
    flags = [a for a in gcc_command(entries[0])[1:-1] if a.startswith(("-W", "-std="))]
    return ["g++", *flags, "-x", "c++-header", header, "-o", header + ".gch"], header


def gcc_command(entry, header=None):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    keep = []
    it = iter(args[1:])
    for arg in it:
        if arg == "-Xclang":
            next(it)
        elif arg in ("-I", "-isystem", "-D", "-include"):
            keep += [arg, next(it)]
        elif arg.startswith(("-I", "-D", "-isystem", "-std=")) or (arg.startswith("-W") and arg != "-Winvalid-pch"):
            keep.append(arg)
        elif arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            next(it)
    # GCC takes a unity batch's sources for headers, and so reports every class of theirs that
    # holds a type of their own anonymous namespace, which in a source of its own is fine.
    unity = ["-Wno-subobject-linkage"] if is_unity(entry) else []
    include = ["-include", header] if header else []
    return ["g++", "-fsyntax-only", "-Werror", *keep, *GCC_ONLY, *unity, *include, entry["file"]]


def is_unity(entry):
    return "/Unity/unity_" in entry["file"]


def sources_of(entry):
    """The sources an entry compiles: those a unity file includes, or the entry's own file."""
    if not is_unity(entry):
        return [entry["file"]]
    with open(os.path.join(entry["directory"], entry["file"])) as f:
        return re.findall(r'^#include "([^"]+)"', f.read(), re.M)


def ours_of(entry, build):
    """Whether the entry compiles a source of ours: not a test's, nor one the build made (such as
    the tests' precompiled header)."""
    def ours(source):
        source = os.path.join(entry["directory"], source)
        inside = lambda folder: not os.path.relpath(source, folder).startswith("..")
        return inside(ROOT) and not inside(build) and not os.path.relpath(source, ROOT).startswith(SKIPPED)
    return any(ours(source) for source in sources_of(entry))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    # A unity build's entries each compile a batch of one target's sources: GCC reads the batch
    # at once, as the build does.
    build = os.path.realpath(build)
    ours = [e for e in entries if ours_of(e, build)]
    if not ours:
        sys.exit(f"no sources of ours in {build}/compile_commands.json")

    folder = tempfile.mkdtemp(prefix="gcc-warnings.")
    try:
        command, header = precompile_command(ours, folder)
        if subprocess.run(command).returncode != 0:
            sys.exit("GCC could not precompile the standard headers")

        def check(entry):
            run = subprocess.run(gcc_command(entry, header), cwd=entry["directory"], capture_output=True, text=True)
            return entry["file"], run.returncode, run.stderr

        failed = 0
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            for path, code, err in pool.map(check, ours):
                if code != 0:
                    failed += 1
                    sys.stderr.write(err)
    finally:
        shutil.rmtree(folder)
    count = sum(len(sources_of(e)) for e in ours)
    print(f"GCC warnings: {count} sources in {len(ours)} compilations checked, {failed} with warnings or errors")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
