#!/usr/bin/python3
"""Fails when README.md or a page of docs/ shows a command that could not run as written, or
names a test that is not there, so that the handbook's recipes cannot drift from the code.

    check_docs_commands.py <source folder> <build folder>

Read from code blocks and code spans of the pages that check_docs_paths.py reads:
- a variable set before a command (`VAROK_TEST_EACH=1 ctest ...`) is read somewhere in the tree;
- `cmake -DNAME=...` names an option of our CMake files (or CMake's own CMAKE_...), and
  `--target NAME` a target of the build or of our CMake files;
- an option passed to a script of the tree (scripts/, bench/, tests/, fuzz/) is named in it, or,
  where the script hands its arguments on, in the tree;
- `ctest -R REGEX` finds an entry of the build (with VAROK_TEST_EACH set, an entry per test), and
  `-L` / `-LE` a label;
- `--gtest_filter=...` finds a test of the binary it is given to;
- a GoogleTest name (a suite "...Test", or "Suite.Test" with * and ? as wildcards) is a suite or
  test of a test binary, and a ctest entry of a kind the build has ("gui.<name>") or of short
  suites sharing it ("Vertex+TexelMap") is one of its entries.
And the other way round, every benchmark under bench/ has its row in docs/benchmarks.md.
The tests and entries are those of the build's test binaries (the lists the build writes as it
links them, and `ctest -N`); a build that has not made every test binary checks the rest alone.
"""
import fnmatch
import glob
import os
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_docs_paths as paths  # noqa: E402

source, build = sys.argv[1], sys.argv[2]
paths.configure(source, build)

# Variables of the tools around the command, which our tree need not read.
OUTSIDE_VARIABLES = {"HOME", "PATH", "DISPLAY", "CC", "CXX", "CCACHE_DISABLE", "CCACHE_PREFIX", "XDG_DATA_HOME",
                     "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}
CODE_SUFFIXES = (".cpp", ".h", ".sh", ".py", ".cmake", ".txt")


def tree_texts():
    """The text of every source, script and CMake file of the tree, docs and data aside."""
    texts = {}
    for top in sorted(paths.roots - {"docs", "data", "README.md"}):
        if os.path.isfile(os.path.join(source, top)):
            with open(os.path.join(source, top), encoding="utf-8", errors="replace") as f:
                texts[top] = f.read()
            continue
        for folder, dirs, names in os.walk(os.path.join(source, top)):
            dirs[:] = [d for d in dirs if d not in ("data", "corpus", "grown")]
            for name in names:
                if name.endswith(CODE_SUFFIXES) or name == "CMakeLists.txt" or "." not in name:
                    path = os.path.join(folder, name)
                    try:
                        with open(path, encoding="utf-8", errors="replace") as f:
                            texts[os.path.relpath(path, source)] = f.read()
                    except OSError:
                        pass
    return texts


texts = tree_texts()
# (This check's own text names what it looks for.)
everything = "\n".join(t for p, t in texts.items() if not os.path.basename(p).startswith("check_docs_"))
cmake_text = "\n".join(t for p, t in texts.items() if p.endswith((".cmake", "CMakeLists.txt")))
cmake_options = set(re.findall(r"\boption\(\s*([A-Z0-9_]+)", cmake_text)) | set(
    re.findall(r"\bset\(\s*([A-Z0-9_]+)\s[^)]*\bCACHE\b", cmake_text))
cmake_targets = set(re.findall(
    r"\b(?:add_executable|add_library|add_custom_target|varok_library|varok_test|varok_check_drivers|varok_bench)\(\s*([A-Za-z0-9_]+)",
    cmake_text))


def lists():
    """{binary: [Suite.Test, ...]} from the lists the build writes beside each test binary."""
    found = {}
    for path in glob.glob(os.path.join(build, "**", "*_tests.txt"), recursive=True):
        binary = os.path.basename(path)[:-len("_tests.txt")]
        tests, suite = [], None
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = re.sub(r"  #.*", "", line.rstrip("\n"))
                if re.match(r"^\S+\.$", line):
                    suite = line[:-1]
                elif line.startswith("  ") and suite:
                    tests.append(f"{suite}.{line.strip()}")
        found[binary] = tests
    return found


test_lists = lists()
# The test names are checked only against every test binary: a build that made some of them
# would take the others' tests for missing.
expected = {os.path.basename(p)[:-len("_suites.cmake")]
            for p in glob.glob(os.path.join(build, "**", "*_suites.cmake"), recursive=True)}
unlisted = sorted(expected - set(test_lists))
if unlisted:
    test_lists = {}
all_tests = [t for tests in test_lists.values() for t in tests]
suites = {t.rsplit(".", 1)[0] for t in all_tests}


def ctest_entries():
    if not test_lists or not os.path.exists(os.path.join(build, "CTestTestfile.cmake")):
        return [], set()
    listing = subprocess.run(["ctest", "-N"], cwd=build, capture_output=True, text=True)
    entries = re.findall(r"Test\s+#\d+: (\S+)", listing.stdout)
    labels = subprocess.run(["ctest", "--print-labels"], cwd=build, capture_output=True, text=True).stdout
    return entries, {line.strip() for line in labels.splitlines()[1:] if line.strip()}


entries, labels = ctest_entries()
# The entries of suites and groups of suites give way, with VAROK_TEST_EACH, to one per test.
entries_each = [e for e in entries if not all(part in suites for part in e.split("+"))] + [
    t for t in all_tests if ".DISABLED_" not in t]
entry_kinds = {e.split(".", 1)[0] for e in entries if re.match(r"^[a-z0-9_]+\.", e)}

failures = []
checked = 0


def fail(where, text):
    failures.append(f"{where}: {text}")


def gtest_filter_matches(pattern, tests):
    positive = pattern.split("-", 1)[0]
    return all(any(fnmatch.fnmatchcase(t, p) for t in tests) for p in positive.split(":") if p)


def check_command(where, words):
    """One command of a code block or span: its variables, its program and its options."""
    global checked
    variables = set()
    while words and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]):
        name = words.pop(0).split("=", 1)[0]
        variables.add(name)
        checked += 1
        if name not in OUTSIDE_VARIABLES and name not in everything:
            fail(where, f"the variable {name} is read nowhere in the tree")
    if not words:
        return
    # An interpreter runs the script after it.
    if os.path.basename(words[0]) in ("python3", "python", "bash", "sh") and len(words) > 1:
        words = words[1:]
    program = words[0]
    for prefix in ("$PWD/", "./"):
        if program.startswith(prefix):
            program = program[len(prefix):]
    args = words[1:]
    if program == "cmake":
        for i, arg in enumerate(args):
            if arg.startswith("-D") and "=" in arg:
                name = arg[2:].split("=", 1)[0].split(":", 1)[0]
                checked += 1
                if not name.startswith("CMAKE_") and name not in cmake_options:
                    fail(where, f"cmake -D{name}: no such option in our CMake files")
            if arg == "--target":
                for target in args[i + 1:]:
                    if target.startswith("-"):
                        break
                    checked += 1
                    if (target not in cmake_targets and target not in paths.outputs
                            and not glob.glob(os.path.join(source, "**", target + ".cpp"), recursive=True)):
                        fail(where, f"cmake --target {target}: no such target")
    elif program == "ctest":
        for i, arg in enumerate(args[:-1]):
            value = args[i + 1]
            pool = entries_each if "VAROK_TEST_EACH" in variables and all_tests else entries
            if arg == "-R" and pool:
                checked += 1
                if not any(re.search(value, e) for e in pool):
                    fail(where, f"ctest -R {value}: no entry of the build matches")
            elif arg in ("-L", "-LE") and labels:
                checked += 1
                if value not in labels:
                    fail(where, f"ctest {arg} {value}: no such label")
    elif program.split("/", 1)[0] in paths.roots and os.path.isfile(os.path.join(source, program)):
        script = texts.get(os.path.normpath(program))
        if script is None:
            return
        for arg in args:
            if re.match(r"^--?[A-Za-z]", arg):
                option = arg.split("=", 1)[0]
                checked += 1
                # A script that hands its arguments on (to the game) takes what the tree reads.
                if option not in script and not ('"$@"' in script and option in everything):
                    fail(where, f"{program} {option}: the script takes no such option")
    else:
        binary = os.path.basename(program)
        if binary in test_lists:
            for arg in args:
                if arg.startswith("--gtest_filter="):
                    checked += 1
                    if not gtest_filter_matches(arg.split("=", 1)[1], test_lists[binary]):
                        fail(where, f"{binary} {arg}: no test of the binary matches")


def check_line(where, line):
    """A line of a code block, or a code span: each command of it, split at && ; and |."""
    line = re.sub(r"(^|\s)#.*$", "", line)
    try:
        words = shlex.split(line)
    except ValueError:
        return
    command = []
    for word in words + ["&&"]:
        if word in ("&&", ";", "|", "||"):
            if command and command[0] != "cd":
                check_command(where, command)
            command = []
        else:
            command.append(word)


def check_names(where, span):
    """The test names and ctest entries a code span names."""
    global checked
    word = span.strip()
    if not all_tests or " " in word:
        return
    pattern = re.sub(r"<[^<>]*>", "*", word).rstrip(".").replace("...", "*")
    if re.match(r"^([A-Z][A-Za-z0-9_]*/)?[A-Z][A-Za-z0-9_]*Test(\.[A-Za-z0-9_*?/]+)?$", pattern):
        checked += 1
        if "." in pattern:
            if not any(fnmatch.fnmatchcase(t, pattern) for t in all_tests):
                fail(where, f"{word}: no such test")
        elif not any(s == pattern or s.endswith("/" + pattern) for s in suites):
            fail(where, f"{word}: no such test suite")
    elif entries and re.match(r"^[A-Z][A-Za-z0-9_]*(\+[A-Z][A-Za-z0-9_]*)+$", pattern):
        checked += 1
        if pattern not in entries:
            fail(where, f"{word}: no such ctest entry")
    elif re.match(r"^[a-z0-9_]+\.[A-Za-z0-9_*]*([A-Z_*])[A-Za-z0-9_*]*$", pattern) and pattern.split(".")[0] in entry_kinds:
        checked += 1
        if not any(fnmatch.fnmatchcase(e, pattern) for e in entries):
            fail(where, f"{word}: no such ctest entry")


for page in paths.pages:
    relative_page = os.path.relpath(page, source)
    with open(page, encoding="utf-8") as f:
        lines = f.read().splitlines()
    in_fence = False
    for number, line in enumerate(lines, 1):
        where = f"{relative_page}:{number}"
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
            continue
        if in_fence or line.startswith("    "):
            check_line(where, line)
            continue
        for span in re.findall(r"`([^`]+)`", line):
            if " " in span.strip():
                check_line(where, span)
            else:
                check_names(where, span)

# The list of every benchmark, the other way round: each program under bench/ has its row.
benchmarks_page = os.path.join(source, "docs", "benchmarks.md")
if os.path.exists(benchmarks_page):
    with open(benchmarks_page, encoding="utf-8") as f:
        listed = set(re.findall(r"`build/bench/bench/([A-Za-z0-9_]+)`", f.read()))
    for path in sorted(glob.glob(os.path.join(source, "bench", "**", "*_bench.cpp"), recursive=True)):
        checked += 1
        name = os.path.basename(path)[:-len(".cpp")]
        if name not in listed:
            fail("docs/benchmarks.md", f"{os.path.relpath(path, source)} has no row in the list of every benchmark")

for failure in failures:
    print(failure)
if all_tests:
    tests_note = f"{len(all_tests)} tests of {len(test_lists)} binaries, {len(entries)} ctest entries"
elif unlisted:
    tests_note = f"test names not checked: {len(unlisted)} test binaries not built, such as {unlisted[0]}"
else:
    tests_note = "test names not checked: no test binaries in the build"
print(f"{checked} commands, options and names checked in {len(paths.pages)} pages ({tests_note}), {len(failures)} wrong")
sys.exit(1 if failures or checked == 0 else 0)
