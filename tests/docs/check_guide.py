#!/usr/bin/env python3
"""Checks the guide for script writers against what it points at: every
relative link names a page that exists (and a heading of it, for a link with
an anchor), every module function written as module:function is one that
the reference lists for that module, and every function name set in code
type (`setSkyEnabled`) is one of some module. Usage: check_guide.py DOCS"""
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
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
