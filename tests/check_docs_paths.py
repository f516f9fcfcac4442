#!/usr/bin/python3
"""Fails when README.md or a page of docs/ names a file or folder of the tree that is not there,
or a program under build/ that the build does not make, so that the handbook cannot drift from
the code unnoticed.

    check_docs_paths.py <source folder> <build folder>

Checked: words in `code spans` and code blocks that begin with a top-level entry of the tree
(data/, scripts/, Gui/, .ci/, README.md ...) or with build/, and the targets of links and
pictures. "<name>" stands for any name and "*" globs; a path without an extension may name a
class by its header and source. build/<kind>/<path> must be an output of the build's ninja file
(any kind of build: the path below the kind is what counts, "..." standing for any kind), or,
for targets this build was configured without (fuzz targets), have a source <name>.cpp under
that folder of the tree; build/<name> alone is a folder the reader makes.
"""
import glob
import os
import re
import subprocess
import sys

# The pages, the tree and the build: set by configure (tests/check_docs_commands.py reads the
# pages through this file's walk too).
source = build = None
pages, roots, outputs = [], set(), set()


def build_outputs():
    if not os.path.exists(os.path.join(build, "build.ninja")):
        return set()
    listing = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True, text=True, check=True)
    return {line.split(":", 1)[0] for line in listing.stdout.splitlines() if ":" in line}


def configure(source_folder, build_folder):
    global source, build, pages, roots, outputs
    source, build = source_folder, build_folder
    pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    roots = {e for e in os.listdir(source) if e not in (".git", "build")}
    outputs = build_outputs()


def tree_path_exists(path):
    pattern = os.path.join(source, path.rstrip("/"))
    if glob.glob(pattern, recursive=True):
        return True
    # A class named by its header and source.
    return not os.path.splitext(path)[1] and bool(glob.glob(pattern + ".*"))


def build_path_exists(path):
    parts = path.rstrip("/").split("/")
    if len(parts) <= 2:
        return True
    target = "/".join(parts[2:])
    if target in outputs:
        return True
    folder, name = os.path.split(target)
    return bool(glob.glob(os.path.join(source, folder, "**", name + ".cpp"), recursive=True))


def candidates(text):
    """The path-like words of code spans, code blocks, links and pictures, with their line."""
    in_fence = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
            continue
        spans = [line] if in_fence or line.startswith("    ") else re.findall(r"`([^`]+)`", line)
        for span in spans:
            span = re.sub(r"<[^<>]*>", "*", span)
            for word in span.split():
                yield number, word, False
        for target in re.findall(r"\]\(([^)\s]+)\)|src=\"([^\"]+)\"", line):
            yield number, next(t for t in target if t), True


def normalised(word):
    word = word.strip("()[]{},;:'\"")
    word = word.rstrip(".")
    if "://" in word or word.startswith("/"):
        return None
    if "=" in word:
        word = word.split("=", 1)[1]
    for prefix in ("$PWD/", "./"):
        if word.startswith(prefix):
            word = word[len(prefix):]
    return word or None


def main():
    configure(sys.argv[1], sys.argv[2])
    failures = []
    checked = 0
    for page in pages:
        relative_page = os.path.relpath(page, source)
        with open(page, encoding="utf-8") as f:
            text = f.read()
        for number, word, is_link in candidates(text):
            if is_link:
                word = word.split("#", 1)[0]
                if not word or "://" in word:
                    continue
                path = os.path.normpath(os.path.join(os.path.dirname(relative_page), word))
                checked += 1
                if not tree_path_exists(path):
                    failures.append(f"{relative_page}:{number}: the link {word} leads nowhere")
                continue
            path = normalised(word)
            if path is None:
                continue
            first = path.split("/", 1)[0]
            if first == "build" and "/" in path:
                checked += 1
                if not build_path_exists(path):
                    failures.append(f"{relative_page}:{number}: {path} is no program or file of the build")
            elif first in roots and first != "build":
                checked += 1
                if not tree_path_exists(path):
                    failures.append(f"{relative_page}:{number}: {path} is not in the tree")

    for failure in failures:
        print(failure)
    print(f"{checked} paths checked in {len(pages)} pages, {len(failures)} missing")
    sys.exit(1 if failures or checked == 0 else 0)


if __name__ == "__main__":
    main()
