#!/usr/bin/env python3
"""Checks the include lines of the sources against the layers.

  check_layers.py ROOT [--irrlicht-dir DIR]

The layers are the libraries of tools/layers/layers.txt: each owns folders
and names the libraries it builds on. A file may include the headers of its
own library and of every library below it (what it builds on, and what those
build on); an include of anything else is an arrow upward and fails the check.
So do a folder cycle, a source folder that belongs to no layer, and a
dependency's headers outside the folders that wrap it (Irrlicht outside
graphics/ and gui/, POSIX-only headers outside platform/, Bullet outside
physics/library/). Tests, benchmarks and examples are not layered: they may
include what they exercise.

Prints one line per fault and exits 1 when there is any, else 0.
"""

import os
import re
import sys

NOT_LAYERED = {"tests", "bench", "examples", "docs", "cmake", ".git", ".ci"}
SOURCE_EXTENSIONS = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Headers of the target platform that a port replaces: only platform/ wraps them.
POSIX_HEADERS = re.compile(
    r"^(unistd|fcntl|dirent|termios|dlfcn|poll|netdb|pthread|sched|semaphore|pwd|grp|libgen|strings|glob|"
    r"fnmatch|spawn|syslog|utime|wordexp|ifaddrs|execinfo|sys/.*|netinet/.*|arpa/.*|net/.*)\.h$")
BULLET_HEADERS = re.compile(r"^(bt[A-Z].*\.h|btBulletDynamicsCommon\.h|Bullet[A-Za-z]*/.*|LinearMath/.*)$")
# Irrlicht's own names, for when its include folder is not given.
IRRLICHT_HEADERS = re.compile(r"^(irrlicht\.h|irr[A-Z].*\.h|I[A-Z][A-Za-z0-9]*\.h|S[A-Z][A-Za-z0-9]*\.h|"
                              r"E[A-Z][A-Za-z0-9]*\.h|vector[23]d\.h|aabbox3d\.h|matrix4\.h|dimension2d\.h|"
                              r"rect\.h|line[23]d\.h|plane3d\.h|quaternion\.h|position2d\.h)$")

# (folders allowed, pattern, name) for the dependency rules.
WRAPPERS = [
    (("platform",), "posix", "a POSIX-only header outside platform/"),
    (("physics/library",), "bullet", "a Bullet header outside physics/library/"),
    (("graphics", "gui"), "irrlicht", "an Irrlicht header outside graphics/ and gui/"),
]


def read_layers(path):
    """Returns [(library, [folders], [libraries below])] in the table's order."""
    layers = []
    with open(path) as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if ":" not in line:
                sys.exit(f"{path}:{number}: a row is 'library folders... : libraries below...'")
            left, right = line.split(":", 1)
            words = left.split()
            if len(words) < 2:
                sys.exit(f"{path}:{number}: a library owns at least one folder")
            layers.append((words[0], words[1:], right.split()))
    return layers


def below(layers):
    """Every library each library may use: the closure of what it builds on,
    which must name only libraries of earlier rows."""
    seen = {}
    faults = []
    for library, _, uses in layers:
        closure = set()
        for used in uses:
            if used not in seen:
                faults.append(f"layers.txt: {library} builds on {used}, which is not a library above it in the table")
                continue
            closure.add(used)
            closure |= seen[used]
        seen[library] = closure
    return seen, faults


def owner(path, folders):
    """The library whose folder is the longest prefix of the path, or None."""
    best, length = None, -1
    for folder, library in folders.items():
        if (path == folder or path.startswith(folder + "/")) and len(folder) > length:
            best, length = library, len(folder)
    return best


def graph_folder(path):
    """The folder of the measure: top folders, host/ sub-folders, and each
    engine's script/ sub-folder as a folder of its own."""
    parts = path.split("/")
    if parts[0] == "host":
        return "host/" + parts[1] if len(parts) > 2 else "host"
    if len(parts) >= 3 and parts[-2] == "script" and parts[0] != "script":
        return parts[0] + "/script"
    return parts[0]


def cycles(edges):
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in edges.get(node, ()):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            component = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                component.append(other)
                if other == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in list(edges):
        if node not in index:
            visit(node)
    return found


def wrapped_kind(name, irrlicht_names):
    if POSIX_HEADERS.match(name):
        return "posix"
    if BULLET_HEADERS.match(name):
        return "bullet"
    if name in irrlicht_names if irrlicht_names is not None else IRRLICHT_HEADERS.match(name):
        return "irrlicht"
    return None


def main(argv):
    if len(argv) < 2:
        sys.exit("usage: check_layers.py ROOT [--irrlicht-dir DIR]")
    root = os.path.abspath(argv[1])
    irrlicht_names = None
    if "--irrlicht-dir" in argv:
        directory = argv[argv.index("--irrlicht-dir") + 1]
        irrlicht_names = set(os.listdir(directory)) if os.path.isdir(directory) else None

    layers = read_layers(os.path.join(root, "tools", "layers", "layers.txt"))
    allowed, faults = below(layers)
    folders = {}
    for library, owned, _ in layers:
        for folder in owned:
            if folder in folders:
                faults.append(f"layers.txt: {folder} belongs to both {folders[folder]} and {library}")
            folders[folder] = library

    edges = {}
    for directory, subdirectories, files in os.walk(root):
        relative = os.path.relpath(directory, root).replace(os.sep, "/")
        top = relative.split("/")[0]
        if relative != "." and (top in NOT_LAYERED or top.startswith("build") or top.startswith(".")):
            subdirectories[:] = []
            continue
        subdirectories.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            source = name if relative == "." else relative + "/" + name
            library = owner(source, folders)
            if library is None:
                faults.append(f"{source}: its folder belongs to no layer (add it to tools/layers/layers.txt)")
                continue
            with open(os.path.join(root, source), errors="ignore") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quote, header = match.groups()
                    where = f"{source}:{number}"
                    if quote == "<":
                        kind = wrapped_kind(header, irrlicht_names)
                        for places, rule, text_of_rule in WRAPPERS:
                            if kind == rule and not any(source.startswith(p + "/") for p in places):
                                faults.append(f"{where}: includes <{header}>, {text_of_rule}")
                        continue
                    if "/" not in header or not os.path.exists(os.path.join(root, header)):
                        continue
                    used = owner(header, folders)
                    if used is None:
                        faults.append(f"{where}: includes {header}, whose folder belongs to no layer")
                        continue
                    if used != library and used not in allowed.get(library, set()):
                        faults.append(f"{where}: includes {header}: {library} may not use {used}")
                    a, b = graph_folder(source), graph_folder(header)
                    if a != b:
                        edges.setdefault(a, set()).add(b)
    for component in cycles(edges):
        faults.append("folder cycle: " + " ".join(component))

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
