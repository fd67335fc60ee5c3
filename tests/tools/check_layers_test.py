#!/usr/bin/env python3
"""The layer check on small trees: a clean tree passes, and each kind of
fault is named with its file and line.

  check_layers_test.py PATH_TO_check_layers.py
"""

import os
import subprocess
import sys
import tempfile

TABLE = """\
q47platform  platform          :
q47core      core              : q47platform
q47gui       gui               : q47core
q47graphics  graphics          : q47gui
q47physicslibrary physics/library :
q47physics   physics           : q47core q47physicslibrary
"""

CLEAN = {
    "platform/File.cpp": '#include <unistd.h>\n',
    "core/Value.h": '#include "platform/File.h"\n',
    "platform/File.h": "",
    "gui/Host.h": '#include <irrlicht.h>\n#include "core/Value.h"\n',
    "graphics/device/Device.cpp": '#include "gui/Host.h"\n#include "core/Value.h"\n',
    "physics/library/Bodies.cpp": "#include <btBulletDynamicsCommon.h>\n",
    "physics/Engine.cpp": '#include "physics/library/Bodies.h"\n',
    "physics/library/Bodies.h": "",
}

# (what the case adds to the clean tree, the fault line expected)
CASES = [
    ({"core/Up.cpp": '#include "gui/Host.h"\n'}, "core/Up.cpp:1: includes gui/Host.h: q47core may not use q47gui"),
    ({"gui/Back.cpp": '\n#include "graphics/device/Device.h"\n', "graphics/device/Device.h": ""},
     "gui/Back.cpp:2: includes graphics/device/Device.h: q47gui may not use q47graphics"),
    ({"physics/Side.cpp": '#include "gui/Host.h"\n'}, "physics/Side.cpp:1: includes gui/Host.h: q47physics may not use q47gui"),
    ({"core/Sleep.cpp": "#include <sys/socket.h>\n"}, "core/Sleep.cpp:1: includes <sys/socket.h>, a POSIX-only header"),
    ({"physics/Direct.cpp": "#include <BulletCollision/btShape.h>\n"},
     "physics/Direct.cpp:1: includes <BulletCollision/btShape.h>, a Bullet header"),
    ({"physics/Draw.cpp": "#include <irrlicht.h>\n"}, "physics/Draw.cpp:1: includes <irrlicht.h>, an Irrlicht header"),
    ({"sound/Stray.cpp": ""}, "sound/Stray.cpp: its folder belongs to no layer"),
    ({"graphics/a/A.h": '#include "graphics/script/B.h"\n', "graphics/script/B.h": '#include "graphics/a/A.h"\n'},
     "folder cycle: graphics graphics/script"),
]


def run(checker, files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**files, "tools/layers/layers.txt": TABLE}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    checker = sys.argv[1]
    failures = 0
    code, output = run(checker, CLEAN)
    if code != 0 or output:
        print(f"the clean tree fails ({code}):\n{output}")
        failures += 1
    for added, expected in CASES:
        code, output = run(checker, {**CLEAN, **added})
        if code != 1 or expected not in output:
            print(f"expected '{expected}', got ({code}):\n{output}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
