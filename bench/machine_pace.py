#!/usr/bin/env python3
"""Times a fixed set of three compilations of a test build, one after another on one core, and
prints their processor seconds: the pace of this machine at the moment. A shared machine's pace
drifts by a fifth or more within an hour, so run it before and after bench/test_command.sh and
compare runs only where it agrees.

    bench/machine_pace.py build/test [core]      # core 0 by default
"""
import json
import os
import resource
import shlex
import subprocess
import sys
import tempfile
import time

# Sources whose batches do not change with the tests: the test binaries' batches grow as tests are
# added (the logic tests' first batch, the third until 2026-12-18, doubled when the batches did).
UNITS = ["framework/raster/CMakeFiles/gleam_raster.dir/Unity/unity_0_cxx.cxx",
         "Gui/play/CMakeFiles/varok_gui_play.dir/Unity/unity_0_cxx.cxx",
         "main/CMakeFiles/game_main.dir/Unity/unity_0_cxx.cxx"]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    core = sys.argv[2] if len(sys.argv) > 2 else "0"
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    total = 0.0
    with tempfile.TemporaryDirectory() as scratch:
        for unit in UNITS:
            entry = next((e for e in entries if e["file"].endswith(unit)), None)
            if entry is None:
                sys.exit(f"{unit} is not in {build}'s compile_commands.json")
            args = shlex.split(entry["command"])
            if "ccache" in os.path.basename(args[0]):
                args = args[1:]
            args[args.index("-o") + 1] = os.path.join(scratch, "out.o")
            if "-MF" in args:
                i = args.index("-MF")
                del args[i:i + 2]
            args = [a for a in args if a != "-MD"]
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run(["taskset", "-c", core] + args, cwd=entry["directory"], check=True,
                           env=dict(os.environ, CCACHE_DISABLE="1"))
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            seconds = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
            total += seconds
            print(f"{seconds:6.1f}  {unit}")
    print(f"{total:6.1f}  processor seconds in all, {time.strftime('%Y-%m-%d %H:%M')}, load {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
