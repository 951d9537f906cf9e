#!/usr/bin/env python3
"""Checks that the documentation names only what exists.

For every Markdown file given: each relative link ([text](target), images
too) must reach an existing file or folder, and a link's #anchor a heading
of the file it points to; each repository path written as code (`src/...`,
`tests/...`, `scripts/run`, ...) must exist, as it stands or as the .h/.cpp
of the name it gives.  Paths with placeholders (<sub>, X, *, ...) and paths
into build output are not checked.

    check_docs.py [--root DIR] FILE...     exit 0: all found; 1: something is missing
"""
import argparse
import os
import re
import sys

# Folders and files at the top of the repository that the docs name.
TOP = ("src/", "tests/", "cmake/", "scripts/", "sim/", "bench/", "fuzz/", "docs/", ".ci/")
TOP_FILES = ("README.md", "CMakeLists.txt")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
CODE = re.compile(r"`([^`]+)`")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
SPLIT = re.compile(r"[\s=,;:'\"()\[\]{}|]+")
PLACEHOLDER = re.compile(r"[<>*…]|\.\.\.|(^|/)tst_X\b|\$")


def slug(heading):
    """The anchor a heading gets: lower case, punctuation dropped, blanks to '-'."""
    text = re.sub(r"`", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        names = set()
        fenced = False
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("```"):
                    fenced = not fenced
                    continue
                m = None if fenced else HEADING.match(line)
                if m:
                    names.add(slug(m.group(2)))
        cache[path] = names
    return cache[path]


def path_exists(root, name):
    full = os.path.join(root, name.rstrip("/"))
    return any(os.path.exists(full + ext) for ext in ("", ".h", ".cpp"))


def check(root, doc):
    problems = []
    folder = os.path.dirname(doc)
    fenced = False
    with open(doc, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        where = f"{os.path.relpath(doc, root)}:{number}"
        if line.startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            for target in LINK.findall(line):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue  # http:, https:, mailto: ...
                file_part, _, anchor = target.partition("#")
                linked = os.path.normpath(os.path.join(folder, file_part)) if file_part else doc
                if not os.path.exists(linked):
                    problems.append(f"{where}: link to a missing file: {target}")
                elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                    problems.append(f"{where}: link to a missing heading: {target}")
        spans = [line] if fenced else CODE.findall(line)
        for span in spans:
            for word in SPLIT.split(span):
                word = word.rstrip(".")
                if not (word.startswith(TOP) or word in TOP_FILES):
                    continue
                if PLACEHOLDER.search(word):
                    continue
                if not path_exists(root, word):
                    problems.append(f"{where}: names a missing path: {word}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    problems = []
    for doc in args.files:
        problems += check(root, os.path.abspath(os.path.join(root, doc)))
    for problem in problems:
        print(problem)
    print(f"docs: {len(args.files)} files, {len(problems)} missing")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
