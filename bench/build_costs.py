#!/usr/bin/env python3
"""Ranks the test build's compilations, and the GCC warnings check's, by processor seconds.

Compiles every entry of a build's compile_commands.json once (into a temporary object, so the
build's own objects stay as they are, and without the compiler cache), and runs every command of
scripts/gcc_warnings.py once, each timed by its user and system time. It prints the sums, the sum
of each target and the costliest compilations. With --trace FOLDER, the clang compilations also
write clang's -ftime-trace, which `--summary FOLDER` reads back: the headers and templates that
cost the most. Run it pinned to the cores it may use:

    taskset -c 0,1 bench/build_costs.py build/test [--jobs 2] [--only REGEX] [--top 30]
        [--skip-gcc] [--skip-clang] [--json costs.json] [--trace /tmp/traces]
    bench/build_costs.py --summary /tmp/traces

The test targets read the build's precompiled header (tests/CMakeFiles/varok_test_headers.dir),
so the build must have made it.

A whole build timed by bench/timed_compile.sh (as ccache's prefix) is ranked the same way:

    bench/build_costs.py --log /tmp/costs.log
"""
import argparse
import collections
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # leaves no __pycache__ in scripts/
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import gcc_warnings  # noqa: E402


def timed(args, cwd):
    """Runs a command; returns its processor seconds (its children's included), wall and status."""
    start = time.monotonic()
    proc = subprocess.Popen(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_utime + usage.ru_stime, time.monotonic() - start, proc.returncode, err.decode(errors="replace")


def clang_command(entry, out, trace):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    i = args.index("-o")
    args[i + 1] = out
    if trace:
        args += ["-ftime-trace", "-ftime-trace-granularity=500"]
    return args


def target_of(entry):
    out = re.search(r" -o (\S+)", entry["command"]) if "command" in entry else None
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", out.group(1) if out else entry["file"])
    return m.group(1) if m else os.path.basename(entry["file"])


def summary(folder, top):
    """Sums the -ftime-trace files of a folder: where the front end and the back end went."""
    totals = collections.Counter()
    sources = collections.Counter()
    templates = collections.Counter()
    for name in os.listdir(folder):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name)) as f:
            events = json.load(f)["traceEvents"]
        for ev in events:
            if ev.get("ph") != "X":
                continue
            secs = ev["dur"] / 1e6
            kind = ev["name"]
            detail = ev.get("args", {}).get("detail", "")
            if kind.startswith("Total "):
                totals[kind[6:]] += secs
            elif kind == "Source":
                sources[detail] += secs
            elif kind in ("InstantiateClass", "InstantiateFunction", "ParseClass", "CodeGen Function"):
                templates[f"{kind} {detail}"] += secs
    print("phases (seconds, summed over the traces):")
    for kind in ("Frontend", "Backend", "Source", "InstantiateFunction", "InstantiateClass",
                 "CodeGen Function", "PerformPendingInstantiations", "Optimizer", "CodeGenPasses",
                 "ExecuteCompiler"):
        print(f"  {totals[kind]:9.1f}  {kind}")
    print(f"headers (inclusive seconds, nested ones counted in their includer too), top {top}:")
    for name, secs in sources.most_common(top):
        print(f"  {secs:9.1f}  {os.path.relpath(name, ROOT) if name.startswith(ROOT) else name}")
    print(f"instantiations and functions, top {top}:")
    for name, secs in templates.most_common(top):
        print(f"  {secs:9.1f}  {name[:160]}")


def rank_log(path, top):
    """Ranks the compilations that bench/timed_compile.sh logged ("seconds output" a line)."""
    costs = {}
    with open(path) as f:
        for line in f:
            secs, _, out = line.rstrip("\n").partition(" ")
            costs[out] = float(secs)
    by_target = collections.Counter()
    for out, secs in costs.items():
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", out)
        by_target[m.group(1) if m else out] += secs
    print(f"{sum(costs.values()):.0f} processor seconds in {len(costs)} compilations")
    print(f"by target, top {top}:")
    for target, secs in by_target.most_common(top):
        print(f"  {secs:8.1f}  {target}")
    print(f"compilations, top {top}:")
    for out, secs in sorted(costs.items(), key=lambda c: -c[1])[:top]:
        print(f"  {secs:7.1f}  {out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--only", help="compile only the entries whose file or target matches")
    parser.add_argument("--top", type=int, default=30)
    parser.add_argument("--skip-gcc", action="store_true")
    parser.add_argument("--skip-clang", action="store_true")
    parser.add_argument("--json", help="write every entry's seconds to this file")
    parser.add_argument("--trace", help="folder for clang's -ftime-trace files")
    parser.add_argument("--summary", help="sum the -ftime-trace files of this folder and stop")
    parser.add_argument("--log", help="rank the compilations that bench/timed_compile.sh logged and stop")
    opts = parser.parse_args()
    if opts.log:
        rank_log(opts.log, opts.top)
        return
    if opts.summary:
        summary(opts.summary, opts.top)
        return
    if not opts.build:
        parser.error("the build folder is needed")
    build = os.path.realpath(opts.build)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    only = re.compile(opts.only) if opts.only else None
    if only:
        entries = [e for e in entries if only.search(e["file"]) or only.search(target_of(e))]
    if opts.trace:
        os.makedirs(opts.trace, exist_ok=True)
    os.environ["CCACHE_DISABLE"] = "1"

    jobs = []
    if not opts.skip_clang:
        for e in entries:
            jobs.append(("clang", e))
    if not opts.skip_gcc:
        for e in entries:
            if gcc_warnings.ours_of(e, build):
                jobs.append(("gcc", e))
    tmp = tempfile.mkdtemp(prefix="build-costs.")
    header = None
    precompile_cpu = 0.0
    gcc_entries = [e for kind, e in jobs if kind == "gcc"]
    if gcc_entries:
        # The GCC check precompiles the standard headers once, as scripts/gcc_warnings.py does.
        command, header = gcc_warnings.precompile_command(gcc_entries, tmp)
        precompile_cpu, _, code, err = timed(command, tmp)
        if code != 0:
            sys.exit(f"GCC could not precompile the standard headers:\n{err}")

    def run(numbered):
        # One source may be compiled into several targets (the test environment into every test
        # binary), and those jobs may run at once: the job's index names its object and trace.
        index, (kind, e) = numbered
        if kind == "clang":
            out = os.path.join(tmp, f"{index}.o")
            args = clang_command(e, out, opts.trace)
        else:
            args = gcc_warnings.gcc_command(e, header)
        cpu, wall, code, err = timed(args, e["directory"])
        if kind == "clang" and opts.trace and os.path.exists(out[:-2] + ".json"):
            name = f"{target_of(e)}.{os.path.basename(e['file'])}.json"
            os.replace(out[:-2] + ".json", os.path.join(opts.trace, name))
        if kind == "clang" and os.path.exists(out):
            os.remove(out)
        if code != 0:
            sys.stderr.write(f"{kind} failed on {e['file']}:\n{err[:2000]}\n")
        return kind, e, cpu, wall

    results = []
    with ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        for r in pool.map(run, enumerate(jobs)):
            results.append(r)
    shutil.rmtree(tmp)

    by_kind = collections.Counter()
    by_kind["gcc"] += precompile_cpu
    by_target = collections.defaultdict(collections.Counter)
    for kind, e, cpu, _ in results:
        by_kind[kind] += cpu
        by_target[kind][target_of(e)] += cpu
    print(f"{len(results)} compilations, {opts.jobs} jobs")
    for kind in ("clang", "gcc"):
        if by_kind[kind]:
            n = sum(1 for r in results if r[0] == kind)
            note = f", {precompile_cpu:.1f} of them precompiling its headers" if kind == "gcc" else ""
            print(f"{kind}: {by_kind[kind]:.0f} processor seconds in {n} compilations{note}")
    for kind in ("clang", "gcc"):
        if by_kind[kind]:
            print(f"{kind} by target, top {opts.top}:")
            for target, cpu in by_target[kind].most_common(opts.top):
                print(f"  {cpu:8.1f}  {target}")
    print(f"compilations, top {opts.top}:")
    for kind, e, cpu, wall in sorted(results, key=lambda r: -r[2])[:opts.top]:
        print(f"  {cpu:7.1f}  {kind:5}  {target_of(e)}  {os.path.relpath(e['file'], build)}")
    if opts.json:
        with open(opts.json, "w") as f:
            json.dump([{"kind": k, "target": target_of(e), "file": e["file"], "cpu": round(c, 2),
                        "wall": round(w, 2)} for k, e, c, w in results], f, indent=1)


if __name__ == "__main__":
    main()
