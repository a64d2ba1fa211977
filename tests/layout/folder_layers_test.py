#!/usr/bin/env python3
"""The folder check on small trees: each fault is found and named, a clean tree passes."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "folder_layers.py")

# A tree whose arrows all run down the table; the include folders are the programs' own.
CLEAN = {
    "common/present.h": "",
    "common/present.cpp": '#include "present.h"\n#include <allegro.h>\n#include "version.h"\n',
    "setup/frame/help_line.h": '#include "present.h"\n',
    "setup/settings/settings_table.h": '#include "frame/help_line.h"\n',
    "setup/sound/sound_params.cpp": '#include "sound_params.h"\n#include "settings/settings_table.h"\n',
    "setup/sound/sound_params.h": "",
    "setup/input/mouse_page.cpp": '#include "frame/help_line.h"\n',
    "setup/app/startup.h": "",
    "setup/app/startup.cpp": '#include "app/startup.h"\n#include "sound/sound_params.h"\n',
    "game/startup.h": "",
    "game/startup.cpp": '#include "startup.h"\n#include "present.h"\n',
    "tests/support/file_bytes.h": "",
    "tests/game/startup_test.cpp": '#include "startup.h"\n#include "app/startup.h"\n',
}
ROOTS = ["setup", "game", "common"]

# name, files added to the clean tree, what the report must name (empty: it passes)
CASES = [
    ("clean tree", {}, []),
    ("frame includes a page",
     {"setup/frame/notice.cpp": '#include "input/mouse_page.h"\n', "setup/input/mouse_page.h": ""},
     ["arrow back up or sideways: setup/frame/notice.cpp includes setup/input/mouse_page.h"]),
    ("pages side by side",
     {"setup/sound/sound_test.cpp": '#include "input/mouse_page.h"\n', "setup/input/mouse_page.h": ""},
     ["setup/sound/sound_test.cpp includes setup/input/mouse_page.h"]),
    ("circle between two folders",
     {"setup/settings/settings_table.cpp": '#include "sound/sound_params.h"\n'},
     ["setup/settings/settings_table.cpp includes setup/sound/sound_params.h",
      "circle: setup/sound -> setup/settings -> setup/sound"]),
    ("the game includes the setup",
     {"game/intro.cpp": '#include "frame/help_line.h"\n'},
     ["game/intro.cpp includes setup/frame/help_line.h (game uses only common, common/present)"]),
    ("common includes the present above it",
     {"common/present/present_mode.h": "", "common/small_file.cpp": '#include "present/present_mode.h"\n'},
     ["common/small_file.cpp includes common/present/present_mode.h (common uses only itself)"]),
    ("common includes a program",
     {"common/present_scale.cpp": '#include "../game/startup.h"\n'},
     ["common/present_scale.cpp includes game/startup.h (common uses only itself)"]),
    ("the program includes a test helper",
     {"game/best_result.cpp": '#include "../tests/support/file_bytes.h"\n'},
     ["game/best_result.cpp includes tests/support/file_bytes.h"]),
    ("a folder the table does not place",
     {"tools/convert.cpp": ""},
     ["tools/convert.cpp: in no folder of the table"]),
    ("own folder first, as the compiler reads it",
     {"setup/app/command_line.h": "", "game/command_line.h": "",
      "setup/app/main.cpp": '#include "command_line.h"\n'},
     []),
]


def run_check(files, build=""):
    """The check over the tree of files, its compile commands in the folder build of it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        commands = [{"directory": root, "file": os.path.join(root, "x.cpp"),
                     "command": "c++ " + " ".join("-I" + os.path.join(root, r) for r in ROOTS) +
                                " -I/usr/include/allegro -c x.cpp"}]
        os.makedirs(os.path.join(root, build), exist_ok=True)
        database = os.path.join(root, build, "compile_commands.json")
        with open(database, "w", encoding="utf-8") as f:
            json.dump(commands, f)
        done = subprocess.run([sys.executable, CHECK, root, database], capture_output=True,
                              text=True, check=False)
        return done.returncode, done.stdout, done.stderr


class FolderLayers(unittest.TestCase):
    def test_cases(self):
        for name, added, named in CASES:
            with self.subTest(name):
                status, out, err = run_check({**CLEAN, **added})
                if not named:
                    self.assertEqual((status, err), (0, ""))
                else:
                    self.assertEqual(status, 1, out + err)
                    for text in named:
                        self.assertIn(text, err)

    def test_a_package_build_inside_the_tree(self):
        # dpkg-buildpackage builds in obj-ARCH/ and installs into debian/, both inside the tree:
        # their generated and copied files are not the programs' sources.
        built = {"obj-x86_64-linux-gnu/setup_data.c": '#include "../game/startup.h"\n',
                 "debian/tmp/usr/share/doc/x.h": ""}
        status, _, err = run_check({**CLEAN, **built}, build="obj-x86_64-linux-gnu")
        self.assertEqual((status, err), (0, ""))
        status, _, err = run_check({**CLEAN, "obj-x86_64-linux-gnu/setup_data.c": ""})
        self.assertEqual(status, 1, "a folder that is not the build's is still checked")
        self.assertIn("obj-x86_64-linux-gnu/setup_data.c: in no folder of the table", err)

    def test_the_structure_is_drawn(self):
        status, out, _ = run_check(CLEAN)
        self.assertEqual(status, 0)
        self.assertIn("setup/app -> setup/sound\nsetup/sound -> setup/settings\n", out)
        self.assertIn("game -> common\n", out)


if __name__ == "__main__":
    unittest.main()
