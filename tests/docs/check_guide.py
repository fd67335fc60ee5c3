#!/usr/bin/env python3
"""Checks the project's Markdown pages against what they point at.

Every page (the top-level *.md files beside DOCS, and every *.md file under
DOCS: the guide, the reference in api/, the pages of their own): each
relative link names a file or folder that exists, and a link with an anchor
names a heading of that page, as GitHub makes a heading's anchor.

The pages for script writers (guide.md, guide/*.md and differences.md) are
also held to the reference: every module function written as
module:function is one that the reference lists for that module, and every
function name set in code type (`setSkyEnabled`) is one of some module.

Every code block marked "<!-- checked: SCRIPT -->", on any page, is, line
for line, a part of that script test between a "-- guide: ..." line and a
"-- end guide" line, so that a page shows code that runs, and every block of
script code is marked; a block marked with another file of the tests (a
language file, say) is that whole file.

Usage: check_guide.py DOCS"""
import os
import re
import sys


def heading_anchor(text):
    """The anchor GitHub gives a heading's text, before any suffix for a
    duplicate: its rendered text (no code marks, a link's text alone) in lower
    case, every character but letters, digits, "_", "-" and blanks dropped,
    and each blank made a "-"."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text.strip())
    text = re.sub(r"<[^>]+>", "", text).lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def headings(text):
    """The text of each heading of a page, in order, leaving out lines in
    fenced code blocks."""
    found = []
    fenced = False
    for line in text.splitlines():
        if re.match(r"\s*(```|~~~)", line):
            fenced = not fenced
            continue
        heading = None if fenced else re.match(r" {0,3}#{1,6}\s+(.*?)(?:\s+#+)?\s*$", line)
        if heading:
            found.append(heading.group(1))
    return found


def anchors(path):
    """The anchors of a page's headings: a heading whose anchor an earlier
    one has already taken gets "-1", "-2" and so on, as on GitHub."""
    with open(path, encoding="utf-8") as page:
        text = page.read()
    found = set()
    for heading in headings(text):
        anchor = base = heading_anchor(heading)
        number = 0
        while anchor in found:
            number += 1
            anchor = "%s-%d" % (base, number)
        found.add(anchor)
    return found


def without_code(text):
    """A page's text without its fenced code blocks and its code spans (a
    span ends within its paragraph; a lone backtick, as in "`name'", is
    text)."""
    prose = re.sub(r"(```|~~~).*?\1", "", text, flags=re.S)
    return re.sub(r"(`+)(?!`)(?:(?!\n[ \t]*\n).)*?(?<!`)\1(?!`)", "", prose, flags=re.S)


def link_targets(text):
    """The targets of a page's links, outside code: inline links, images and
    the definitions of reference-style links."""
    prose = without_code(text)
    targets = re.findall(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)", prose)
    targets += re.findall(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)", prose, flags=re.M)
    return targets


def link_problems(page, text):
    """Each relative link of a page that leads nowhere."""
    problems = []
    for target in link_targets(text):
        if re.match(r"[a-zA-Z][a-zA-Z0-9+.-]*:", target):
            continue  # an address with a scheme: https:, mailto:
        file_part, _, anchor = target.partition("#")
        linked = os.path.normpath(os.path.join(os.path.dirname(page), file_part)) if file_part else page
        if not os.path.exists(linked):
            problems.append("%s: link to a missing page: %s" % (page, target))
        elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
            problems.append("%s: link to a missing heading: %s" % (page, target))
    return problems


def reference(api_folder):
    """The functions of each module's reference page."""
    modules = {}
    for name in os.listdir(api_folder):
        if name.startswith("q47") and name.endswith(".md"):
            with open(os.path.join(api_folder, name), encoding="utf-8") as page:
                modules[name[:-3]] = set(re.findall(r"^## (\w+)$", page.read(), re.M))
    return modules


def name_problems(page, text, modules):
    """Module functions a page for script writers names that the reference
    does not list."""
    problems = []
    every_function = set().union(*modules.values())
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
    return problems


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
    # A block in a list item is indented as the item's text is.
    for script, indent, code in re.findall(r"<!-- checked: (\S+) -->\s*?\n?( *)```\w*\n(.*?)```", text, flags=re.S):
        path = os.path.normpath(os.path.join(os.path.dirname(page), script))
        if not os.path.exists(path):
            problems.append("%s: checked block names a missing script: %s" % (page, script))
            continue
        lines = [line[len(indent):].rstrip() if line.startswith(indent) else line.rstrip()
                 for line in code.rstrip("\n").rstrip(" ").rstrip("\n").split("\n")]
        if not path.endswith(".q47script"):
            with open(path, encoding="utf-8") as shown:
                if lines != [line.rstrip() for line in shown.read().rstrip("\n").split("\n")]:
                    problems.append("%s: a checked block is not the whole of %s" % (page, script))
        elif lines not in guide_parts(path):
            problems.append("%s: a checked block is not a guide part of %s" % (page, script))
    # A mark written in code type (a page telling of marks) is no mark.
    if without_code(text).count("<!-- checked:") != len(re.findall(r"<!-- checked: \S+ -->\s*```", text)):
        problems.append("%s: a checked mark stands before no code block" % page)
    # Every block of script code is run by a test; other blocks (a table of
    # native rows, a file's layout) need not be.
    marked = len(re.findall(r"<!-- checked: \S+ -->\s*```lua\n", text))
    if marked != len(re.findall(r"^\s*```lua$", text, flags=re.M)):
        problems.append("%s: a block of script code is not marked as checked by a script test" % page)
    return problems


def pages(docs):
    """The top-level pages beside DOCS and every page under it, and those of
    them written for script writers."""
    root = os.path.dirname(os.path.abspath(docs))
    every = sorted(os.path.join(root, name) for name in os.listdir(root) if name.endswith(".md"))
    for folder, _, names in sorted(os.walk(docs)):
        every += sorted(os.path.join(folder, name) for name in names if name.endswith(".md"))
    guide_folder = os.path.join(docs, "guide")
    for_scripts = [os.path.join(docs, "guide.md"), os.path.join(docs, "differences.md")]
    for_scripts += [os.path.join(guide_folder, name) for name in os.listdir(guide_folder) if name.endswith(".md")]
    return every, set(os.path.normpath(page) for page in for_scripts)


def main(docs):
    every, for_scripts = pages(docs)
    modules = reference(os.path.join(docs, "api"))
    problems = []
    for page in every:
        with open(page, encoding="utf-8") as source:
            text = source.read()
        problems += link_problems(page, text)
        if os.path.normpath(page) in for_scripts:
            problems += name_problems(page, text, modules)
        problems += checked_block_problems(page, text)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
