#!/usr/bin/env python3
"""The page check on small trees: a clean tree passes, and each kind of dead
link is named with its page. Anchors are made as GitHub makes them:
punctuation and code marks dropped, a duplicate heading's anchor taking
"-1", "-2" and so on, headings in code blocks no headings.

  check_guide_test.py PATH_TO_check_guide.py
"""

import os
import subprocess
import sys
import tempfile

REFERENCE = "# q47app\n\n## getTime\n"

CLEAN = {
    "README.md": "# Top\n\nSee [the guide](docs/guide.md#a-first-run) and [changes](CHANGES.md#issue-9).\n"
                 "A folder: [api](docs/api/). Out: [site](https://example.org/x#y), `[not](a/link.md)`.\n",
    "CHANGES.md": "# Changes\n\n## Issue 9\n\n- [A run](docs/guide/running.md#states-and-the-state-queue).\n",
    "docs/guide.md": "# Guide\n\n## A first run\n\n[Running](guide/running.md), [time](guide/running.md#time-1).\n",
    "docs/guide/running.md": "# Running\n\n## States and the state queue\n\n## Time\n\n## Time\n\n"
                             "## `pcall` does not catch: errors!\n\n```\n## Not a heading\n```\n\n"
                             "[Up](#pcall-does-not-catch-errors), [q47app](../api/q47app.md#gettime), "
                             "`q47app:getTime`.\n",
    "docs/differences.md": "# Differences\n\n- [Time](guide/running.md#time).\n",
    "docs/api/README.md": "# Reference\n\n[q47app](q47app.md)\n",
    "docs/api/q47app.md": REFERENCE,
}

# (what the case adds to or changes in the clean tree, the fault line expected)
CASES = [
    ({"README.md": "[Gone](docs/missing.md)\n"}, "README.md: link to a missing page: docs/missing.md"),
    ({"CHANGES.md": "[Run](docs/guide/running.md#time-2)\n"},
     "CHANGES.md: link to a missing heading: docs/guide/running.md#time-2"),
    ({"docs/guide/running.md": "# R\n\n```\n## Hidden\n```\n\n[Hidden](#hidden)\n"},
     "running.md: link to a missing heading: #hidden"),
    ({"docs/api/q47app.md": REFERENCE + "\nSee [the guide](../guide/running.md#pcall-does-not-catch-errors-1).\n"},
     "q47app.md: link to a missing heading: ../guide/running.md#pcall-does-not-catch-errors-1"),
    ({"docs/differences.md": "# D\n\n- `q47app:sleep` and `getFrameRate`.\n"},
     "differences.md: q47app:sleep is no function of the reference"),
    ({"docs/differences.md": "# D\n\n```lua\nprint(1)\n```\n"},
     "differences.md: a block of script code is not marked as checked by a script test"),
]


def run(checker, files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, checker, os.path.join(root, "docs")], capture_output=True, text=True)
        return done.returncode, done.stdout.replace(root + os.sep, "")


def main():
    checker = sys.argv[1]
    failures = 0
    code, output = run(checker, CLEAN)
    if code != 0 or output:
        print("the clean tree fails:\n" + output)
        failures += 1
    for change, expected in CASES:
        code, output = run(checker, {**CLEAN, **change})
        lines = output.splitlines()
        if code != 1 or not any(line.endswith(expected) for line in lines):
            print("expected a line ending in %r, got (exit %d):\n%s" % (expected, code, output))
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
