#!/usr/bin/python3
"""Fails when a folder of the layers reaches a layer above its own or beside it.

    check_layers.py [source folder] [build folder]

Three things are checked, the third only when a build folder is given:
- includes: every #include of every source, in any form ("x", <x>, "../x", spaces before or after
  the #), resolved to a file as the compiler finds it (a quoted name beside the including file
  first, then from the tree's top, the one include folder of our targets); one that resolves
  into the tree must lie in the including file's own layer or in one below;
- link lines: every target that a CMakeLists.txt of a layer folder defines (libraries and tools
  alike) stands on that folder's layer, and may link only targets of its own layer or of layers
  below (a target of a folder outside the layers, such as varok_gui, stands for what it links);
- symbols: every symbol that a library's archive uses and does not define must be defined by an
  archive of what the library links, at any depth. A static library links whatever the program
  that gathers it brings, so a call into a layer above (the class declared by hand, no include)
  would otherwise compile and link.

The layers, lowest first; the folders of one line stand beside each other, and neither may reach
the other. Each folder below minigames/ is a mini-game kind of its own: a kind stands on the
layers below and the shared mini-game base (src/varok/gleam/MiniGameBase), never on another kind.
"""
import os
import re
import subprocess
import sys

LEVELS = [
    ["platform"],
    ["src/varok"],  # with math/, geometry/, g/
    ["framework/common"],
    ["framework/graphics"],
    ["framework/surface"],
    ["framework/raster"],
    ["framework/raster16"],
    ["framework/media"],
    ["framework/widgets"],
    ["framework/app"],
    ["src/varok/screens"],
    ["src/varok/gleam/events"],
    ["src/varok/gleam"],  # with a3d/, quests/
    ["src/varok/gleam/gui"],
    ["logic"],
    ["Core"],
    ["Gui/scene"],
    ["Gui/play"],
    ["Gui/editor", "Gui/tutor"],
    ["Gui/screens"],
    "minigames/*",
    ["main"],
]
ROOTS = ["platform", "src", "framework", "logic", "Core", "Gui", "minigames", "main"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
build = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

# folder -> (level, folder)
layer_level = {}
for level, folders in enumerate(LEVELS):
    if folders == "minigames/*":
        base = os.path.join(source, "minigames")
        folders = sorted("minigames/" + e for e in os.listdir(base) if os.path.isdir(os.path.join(base, e))) if os.path.isdir(base) else []
    for folder in folders:
        layer_level[folder] = level


def layer_of(path):
    """The layer folder a path of the tree lies in (the longest that holds it), or None."""
    best = None
    for folder in layer_level:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def may_reach(own, other):
    return other == own or layer_level[other] < layer_level[own]


def relation(own, other):
    return "beside" if layer_level[other] == layer_level[own] else "above"


failures = []


def inside_tree(path):
    relative = os.path.relpath(path, source)
    return None if relative == ".." or relative.startswith("../") else relative.replace(os.sep, "/")


# --- includes ---
includes_checked = 0
for root in ROOTS:
    for folder, _, names in os.walk(os.path.join(source, root)):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = inside_tree(path)
            own = layer_of(relative)
            if own is None:
                failures.append(f"{relative}: in no layer (scripts/check_layers.py lists them)")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted, name_included = match.group(1) == '"', match.group(2).strip()
                    places = ([os.path.join(folder, name_included)] if quoted else []) + [os.path.join(source, name_included)]
                    target = next((os.path.normpath(p) for p in places if os.path.isfile(p)), None)
                    if target is None:
                        continue  # a system or outside header
                    target_relative = inside_tree(target)
                    if target_relative is None:
                        continue
                    includes_checked += 1
                    other = layer_of(target_relative)
                    if other is None:
                        failures.append(f"{relative}:{number}: includes {target_relative}, which is in no layer")
                    elif not may_reach(own, other):
                        failures.append(f"{relative}:{number}: includes {target_relative}, a layer {relation(own, other)} "
                                        f"its own ({other} {relation(own, other)} {own})")


# --- link lines ---
def cmake_commands(text):
    """(command, arguments) of a CMake file, comments and quotes dropped."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(((?:[^()]|\([^()]*\))*)\)", text):
        yield match.group(1).lower(), [a.strip('"') for a in match.group(2).split()]


targets = {}  # name -> {"folder", "file", "links", "static"}
for root in ROOTS:
    for folder, _, names in os.walk(os.path.join(source, root)):
        if "CMakeLists.txt" not in names:
            continue
        file = os.path.join(folder, "CMakeLists.txt")
        relative_folder = inside_tree(folder)
        with open(file, encoding="utf-8") as f:
            text = f.read()
        for command, args in cmake_commands(text):
            if not args:
                continue
            name = args[0]
            if command in ("varok_library", "add_library", "add_executable"):
                entry = targets.setdefault(name, {"links": []})
                entry.update(folder=relative_folder, file=inside_tree(file),
                             static=command == "varok_library" or (command == "add_library" and "STATIC" in args[1:2]))
                if command == "varok_library" and "DEPS" in args:
                    entry["links"] += args[args.index("DEPS") + 1:]
            elif command == "target_link_libraries":
                targets.setdefault(name, {"links": []})["links"] += [a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE")]


def layered_links(name, seen=None):
    """The targets of the layers that a target links directly, those of a target outside the
    layers (a gatherer) in its place, with the gatherer they came through."""
    seen = set() if seen is None else seen
    for link in targets.get(name, {}).get("links", []):
        if link not in targets or link in seen:
            continue
        seen.add(link)
        if layer_of(targets[link].get("folder", "")) is not None:
            yield link, None
        else:
            for inner, _ in layered_links(link, seen):
                yield inner, link


links_checked = 0
for name, entry in sorted(targets.items()):
    own = layer_of(entry.get("folder", ""))
    if own is None:
        continue
    for link, through in layered_links(name):
        links_checked += 1
        other = layer_of(targets[link]["folder"])
        if not may_reach(own, other):
            via = f" (through {through})" if through else ""
            failures.append(f"{entry['file']}: {name} links {link}{via}, a layer {relation(own, other)} its own "
                            f"({other} {relation(own, other)} {own})")


# --- symbols ---
def closure(name):
    result, stack = set(), [name]
    while stack:
        for link in targets.get(stack.pop(), {}).get("links", []):
            if link in targets and link not in result:
                result.add(link)
                stack.append(link)
    return result


symbols_checked = 0
if build is not None:
    archives = {}
    for name, entry in targets.items():
        if entry.get("static") and layer_of(entry.get("folder", "")) is not None:
            path = os.path.join(build, entry["folder"], f"lib{name}.a")
            if os.path.isfile(path):
                archives[path] = name
    if not archives:
        failures.append(f"{build}: no archive of the layers' libraries")
    defined, undefined = {}, {}
    if archives:
        listing = subprocess.run(["nm", "-g", "-A", "--format=posix", *sorted(archives)], capture_output=True, text=True)
        for line in listing.stdout.splitlines():
            # "archive[member]: symbol type ..." (the member part varies by nm's version)
            head, _, rest = line.partition(": ")
            fields = rest.split()
            if len(fields) < 2:
                continue
            archive = head.split("[", 1)[0].split(":", 1)[0]
            library = archives.get(archive)
            if library is None:
                continue
            symbol, kind = fields[0], fields[1]
            if kind == "U":
                undefined.setdefault(library, set()).add(symbol)
            elif kind not in ("w", "v"):
                defined.setdefault(symbol, set()).add(library)
    for library in sorted(undefined):
        reachable = closure(library) | {library}
        for symbol in sorted(undefined[library]):
            owners = defined.get(symbol)
            if not owners or library in owners:
                continue
            symbols_checked += 1
            if owners & reachable:
                continue
            owner = sorted(owners)[0]
            readable = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip() or symbol
            failures.append(f"{targets[library]['file']}: {library} uses {readable}, which only {', '.join(sorted(owners))} "
                            f"defines ({targets[owner]['folder']}), and does not link it")

for failure in failures:
    print(failure)
summary = f"{includes_checked} includes, {links_checked} links"
if build is not None:
    summary += f", {symbols_checked} symbols of other libraries"
print(f"{summary}: {'every one points down' if not failures else str(len(failures)) + ' do not'}")
sys.exit(1 if failures else 0)
