#!/usr/bin/python3
"""Runs scripts/check_layers.sh on small trees of its own: a tree whose includes and links point
down passes, and each tree that adds one wrong include, link or call fails, naming it.

    check_layers_test.py <source folder> <C++ compiler>
"""
import os
import subprocess
import sys
import tempfile

source, compiler = sys.argv[1], sys.argv[2]
script = os.path.join(source, "scripts", "check_layers.sh")

# A tree that passes: the play field over the scene, the editor and the tutor over the play field,
# two mini-game kinds over the shared base, each with its library.
CLEAN = {
    "platform/Window.h": "#pragma once\n",
    "framework/common/Text.h": "#pragma once\n",
    "logic/Game.h": "#pragma once\n",
    "Core/Session.h": "#pragma once\n",
    "main/GameApp.h": '#pragma once\n#include "Gui/play/GameDesktop.h"\n',
    "src/varok/gleam/MiniGameBase.h": "#pragma once\n",
    "Gui/CMakeLists.txt": "add_library(varok_gui INTERFACE)\n"
                          "target_link_libraries(varok_gui INTERFACE varok_gui_tutor varok_gui_editor varok_gui_play varok_gui_scene)\n",
    "Gui/scene/CMakeLists.txt": "varok_library(varok_gui_scene SOURCES Scene.cpp DEPS varok)\n",
    "Gui/scene/Scene.h": "#pragma once\nint scene_value();\n",
    "Gui/scene/Scene.cpp": '#include "Gui/scene/Scene.h"\nint scene_value() { return 1; }\n',
    "Gui/play/CMakeLists.txt": "varok_library(varok_gui_play SOURCES GameDesktop.cpp\n  DEPS varok_gui_scene)\n",
    "Gui/play/GameDesktop.h": "#pragma once\n#include \"../scene/Scene.h\"\n"
                              "namespace g { struct GameDesktop { int fouls_type() const; }; }\n",
    "Gui/play/GameDesktop.cpp": '#include <Gui/play/GameDesktop.h>\n'
                                "int g::GameDesktop::fouls_type() const { return scene_value(); }\n",
    "Gui/editor/CMakeLists.txt": "varok_library(varok_gui_editor SOURCES EditorInterface.cpp DEPS varok_gui_play)\n",
    "Gui/editor/EditorInterface.h": '#pragma once\n#include "Gui/play/GameDesktop.h"\n',
    "Gui/editor/EditorInterface.cpp": '#include "EditorInterface.h"\n',
    "Gui/tutor/CMakeLists.txt": "varok_library(varok_gui_tutor SOURCES Tutor.cpp DEPS varok_gui_play)\n",
    "Gui/tutor/Tutor.cpp": ' #  include "Gui/play/GameDesktop.h"\n',
    "minigames/Gears/CMakeLists.txt": "varok_library(varok_gears SOURCES Gears.cpp DEPS varok_gui)\n",
    "minigames/Gears/Gears.h": '#pragma once\n#include "src/varok/gleam/MiniGameBase.h"\n',
    "minigames/Gears/Gears.cpp": '#include "minigames/Gears/Gears.h"\n',
    "minigames/walk/CMakeLists.txt": "varok_library(varok_walk SOURCES Walk.cpp DEPS varok_gui)\n"
                                     "add_executable(walk_room_tool tools/walk_room_tool.cpp)\n"
                                     "target_link_libraries(walk_room_tool PRIVATE varok_walk varok_gui)\n",
    "minigames/walk/Walk.cpp": '#include "src/varok/gleam/MiniGameBase.h"\n#include <vector>\n#include "SDL.h"\n',
    "minigames/walk/tools/walk_room_tool.cpp": '#include "../Walk.h"\n',
    "minigames/walk/Walk.h": "#pragma once\n",
}

# (what the case shows, files added or replaced, words the failure must name)
CASES = [
    ("a relative include of the floor above", {"Gui/scene/Lights.cpp": '#include "../play/GameDesktop.h"\n'},
     ["Gui/scene/Lights.cpp:1", "Gui/play/GameDesktop.h"]),
    ("an include in angle brackets", {"Gui/scene/Lights.cpp": "#include <Gui/play/GameDesktop.h>\n"},
     ["Gui/scene/Lights.cpp:1", "Gui/play/GameDesktop.h"]),
    ("an include after a leading space", {"Gui/scene/Lights.cpp": '// lights\n #include "Gui/play/GameDesktop.h"\n'},
     ["Gui/scene/Lights.cpp:2", "Gui/play/GameDesktop.h"]),
    ("the tutor including the editor beside it", {"Gui/tutor/Lesson.cpp": '#include "Gui/editor/EditorInterface.h"\n'},
     ["Gui/tutor/Lesson.cpp:1", "Gui/editor/EditorInterface.h", "beside"]),
    ("the editor including the tutor beside it", {"Gui/editor/Hints.cpp": '#include "../tutor/Tutor.cpp"\n'},
     ["Gui/editor/Hints.cpp:1", "Gui/tutor/Tutor.cpp", "beside"]),
    ("one mini-game kind including another", {"minigames/walk/Guard.cpp": '#include "minigames/Gears/Gears.h"\n'},
     ["minigames/walk/Guard.cpp:1", "minigames/Gears/Gears.h", "beside"]),
    ("a kind including another named first", {"minigames/Gears/Path.cpp": '#include "minigames/walk/Walk.h"\n'},
     ["minigames/Gears/Path.cpp:1", "minigames/walk/Walk.h", "beside"]),
    ("a floor's library linking the floor above",
     {"Gui/scene/CMakeLists.txt": "varok_library(varok_gui_scene SOURCES Scene.cpp DEPS varok varok_gui_play)\n"},
     ["Gui/scene/CMakeLists.txt", "varok_gui_scene links varok_gui_play"]),
    ("a tool of the lowest floor linking every floor",
     {"Gui/scene/CMakeLists.txt": CLEAN["Gui/scene/CMakeLists.txt"] +
      "add_executable(stroke_tool tools/stroke_tool.cpp)\ntarget_link_libraries(stroke_tool PRIVATE varok_gui varok)\n"},
     ["stroke_tool links varok_gui_play (through varok_gui)"]),
    ("a kind linking another", {"minigames/walk/CMakeLists.txt": "varok_library(varok_walk SOURCES Walk.cpp\n  DEPS varok_gears varok_gui)\n"},
     ["varok_walk links varok_gears", "beside"]),
]

# The floor below calls the play field with the class declared by hand: it compiles, and a program
# that gathers both floors links; only the symbols show it.
CALL_UP = {"Gui/scene/Fouls.cpp": "namespace g { struct GameDesktop { int fouls_type() const; }; }\n"
                                  "int scene_fouls(const g::GameDesktop& d) { return d.fouls_type(); }\n"}
LIBRARY_SOURCES = {"varok_gui_scene": ["Gui/scene/Scene.cpp"], "varok_gui_play": ["Gui/play/GameDesktop.cpp"]}


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def build_archives(root, build, extra):
    for library, sources in LIBRARY_SOURCES.items():
        folder = os.path.dirname(sources[0])
        objects = []
        for path in sources + [p for p in extra if os.path.dirname(p) == folder]:
            obj = os.path.join(build, path + ".o")
            os.makedirs(os.path.dirname(obj), exist_ok=True)
            subprocess.run([compiler, "-c", "-I", root, os.path.join(root, path), "-o", obj], check=True)
            objects.append(obj)
        archive = os.path.join(build, folder, f"lib{library}.a")
        subprocess.run(["ar", "rcs", archive, *objects], check=True)


def check(root, build=None):
    run = subprocess.run(["bash", script, root] + ([build] if build else []), capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


failures = []


def expect(what, files, words, with_build=False):
    with tempfile.TemporaryDirectory() as root:
        write(root, CLEAN)
        write(root, files)
        build = os.path.join(root, "build") if with_build else None
        if with_build:
            build_archives(root, build, files)
        code, output = check(root, build)
        expected_failure = bool(words)
        if (code != 0) != expected_failure or any(word not in output for word in words):
            failures.append(f"{what}: the check {'passed' if code == 0 else 'failed'}, said:\n{output}")
        else:
            print(f"{what}: {'caught' if words else 'passes'}")


expect("the clean tree", {}, [])
expect("the clean tree with its archives", {}, [], with_build=True)
for what, files, words in CASES:
    expect(what, files, words)
expect("a call into the floor above through a class declared by hand", CALL_UP,
       ["varok_gui_scene uses g::GameDesktop::fouls_type() const", "varok_gui_play"], with_build=True)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
