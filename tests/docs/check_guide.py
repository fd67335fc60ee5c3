#!/usr/bin/env python3
"""Checks the guide for script writers against what it points at: every
relative link names a page that exists (and a heading of it, for a link with
an anchor), every module function written as module:function is one that
the reference lists for that module, every function name set in code type
(`setSkyEnabled`) is one of some module, and every code block marked
"<!-- checked: SCRIPT -->" is, line for line, a part of that script test
between a "-- guide: ..." line and a "-- end guide" line, so that the guide
shows code that runs (every block of script code is marked); a block marked
with another file of the tests (a language file, say) is that whole file. The reference's index page
(api/README.md) is held to the same rule for its checked blocks. Usage:
check_guide.py DOCS"""
import os
import re
import sys


def anchors(path):
    """The anchors of a page's headings, as the usual Markdown renderers make them."""
    found = set()
    with open(path, encoding="utf-8") as page:
        for line in page:
            heading = re.match(r"#+\s+(.*)", line)
            if heading:
                text = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower())
                found.add(text.replace(" ", "-"))
    return found


def reference(api_folder):
    """The functions of each module's reference page."""
    modules = {}
    for name in os.listdir(api_folder):
        if name.startswith("q47") and name.endswith(".md"):
            with open(os.path.join(api_folder, name), encoding="utf-8") as page:
                modules[name[:-3]] = set(re.findall(r"^## (\w+)$", page.read(), re.M))
    return modules


def guide_parts(script):
    """The parts of a script test that stand in the guide, each as its lines."""
    parts, current = [], None
    with open(script, encoding="utf-8") as source:
        for line in source.read().splitlines():
            if current is None:
                if re.match(r"\s*-- guide:", line):
                    current = []
            elif re.match(r"\s*-- end guide", line):
                parts.append(current)
                current = None
            else:
                current.append(line.rstrip())
    return parts


def checked_block_problems(page, text):
    """Each checked code block of a page against the script test it names."""
    problems = []
    for script, code in re.findall(r"<!-- checked: (\S+) -->\s*```\w*\n(.*?)```", text, flags=re.S):
        path = os.path.normpath(os.path.join(os.path.dirname(page), script))
        if not os.path.exists(path):
            problems.append("%s: checked block names a missing script: %s" % (page, script))
            continue
        lines = [line.rstrip() for line in code.rstrip("\n").split("\n")]
        if not path.endswith(".q47script"):
            with open(path, encoding="utf-8") as shown:
                if lines != [line.rstrip() for line in shown.read().rstrip("\n").split("\n")]:
                    problems.append("%s: a checked block is not the whole of %s" % (page, script))
        elif lines not in guide_parts(path):
            problems.append("%s: a checked block is not a guide part of %s" % (page, script))
    if text.count("<!-- checked:") != len(re.findall(r"<!-- checked: \S+ -->\s*```", text)):
        problems.append("%s: a checked mark stands before no code block" % page)
    # Every block of script code is run by a test; other blocks (a table of
    # native rows, a file's layout) need not be.
    marked = len(re.findall(r"<!-- checked: \S+ -->\s*```lua\n", text))
    if marked != len(re.findall(r"^```lua$", text, flags=re.M)):
        problems.append("%s: a block of script code is not marked as checked by a script test" % page)
    return problems


def main(docs):
    guide_pages = [os.path.join(docs, "guide.md")]
    guide_folder = os.path.join(docs, "guide")
    guide_pages += sorted(os.path.join(guide_folder, name) for name in os.listdir(guide_folder)
                          if name.endswith(".md"))
    modules = reference(os.path.join(docs, "api"))
    every_function = set().union(*modules.values())
    problems = []
    for page in guide_pages:
        with open(page, encoding="utf-8") as source:
            text = source.read()
        # Fenced blocks hold code, whose brackets are no links.
        prose = re.sub(r"```.*?```", "", text, flags=re.S)
        for target in re.findall(r"\]\(([^)]+)\)", prose):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(page), file_part)) if file_part else page
            if not os.path.exists(linked):
                problems.append("%s: link to a missing page: %s" % (page, target))
            elif anchor and anchor not in anchors(linked):
                problems.append("%s: link to a missing heading: %s" % (page, target))
        # q47world:load, also as [q47world](api/q47world.md)`:load`; not a
        # file name with a line number (x.q47script:2).
        for module, function in re.findall(r"(?<![.\w])(q47\w+)(?:\]\([^)]*\)`)?:(\w+)", text):
            if module not in modules:
                problems.append("%s: no reference page for %s" % (page, module))
            elif function not in modules[module]:
                problems.append("%s: %s:%s is no function of the reference" % (page, module, function))
        # Names such as `setSkyEnabled` or `createJointHinge(...)`; names
        # standing for a family (`createKIND`) end in capitals.
        for name in re.findall(r"`([a-z]\w*[A-Z]\w*)(?:\([^`]*\))?`", text):
            if not re.search(r"[A-Z]{2,}$", name) and name not in every_function:
                problems.append("%s: %s is no function of the reference" % (page, name))
        problems += checked_block_problems(page, text)
    # The reference's other pages show no code; its index shows some.
    readme = os.path.join(docs, "api", "README.md")
    with open(readme, encoding="utf-8") as source:
        problems += checked_block_problems(readme, source.read())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
