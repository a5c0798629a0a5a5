#!/usr/bin/env python3
"""Chooses, per library, the root headers whose precompiled sets the header check compiles over.

    header-roots.py <src folder> <libraries file> <output .cmake file>

The libraries file holds one library a line: its name, then its headers relative to <src folder>.
A header's check unit may be compiled over a set that holds a root R only when R is in the
header's own include closure (the headers it reaches through `#include "..."`, relative to the
source folder, outside `#if` blocks): the set then holds nothing the header does not include
itself. Each set costs a compile of its own, so a root is taken while the parsing it saves the
library's units (the bytes of its closure, once per unit that reaches it) exceeds that compile.

Only headers that reach a Qt header (as the header check's precompiled Qt set is for) get a root.
The output sets KIV_HEADER_ROOTS_<library> (the chosen roots) and KIV_HEADER_ROOT_<library>_<id>
(a header's root; <id> is the header's path as a C identifier), read by cmake/KivTargets.cmake.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A set also parses the Qt and standard headers, instantiates their templates and writes itself out:
# about as long as parsing this many bytes of project headers (a unit parses about 50 kB of them a
# second; a set of a 200 kB root took 8.8 s of processor time, a unit over it 0.4-0.8 s).
SET_COST = 400_000
# A library takes at most this many sets.
MAX_ROOTS = 4


def main():
    src, libraries_file, output = sys.argv[1:4]
    includes = {}  # header -> (project headers it includes, whether it includes a Qt header)

    def scan(rel):
        if rel in includes:
            return includes[rel]
        ours, qt = [], False
        depth = 0
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as file:
            for line in file:
                stripped = line.lstrip()
                if stripped.startswith("#"):
                    word = stripped[1:].lstrip().split(None, 1)[0] if stripped[1:].strip() else ""
                    if word.startswith("if"):
                        depth += 1
                    elif word == "endif":
                        depth -= 1
                match = INCLUDE.match(line)
                if not match:
                    continue
                if match.group(1) == "<":
                    qt = qt or match.group(2).startswith("Q")
                elif depth == 0 and os.path.isfile(os.path.join(src, match.group(2))):
                    ours.append(match.group(2))
        includes[rel] = (ours, qt)
        return includes[rel]

    closures = {}

    def closure(rel):
        if rel not in closures:
            seen, todo = {rel}, [rel]
            while todo:
                for child in scan(todo.pop())[0]:
                    if child not in seen:
                        seen.add(child)
                        todo.append(child)
            closures[rel] = frozenset(seen)
        return closures[rel]

    sizes = {}

    def weight(rel):
        if rel not in weights:
            total = 0
            for member in closure(rel):
                if member not in sizes:
                    sizes[member] = os.path.getsize(os.path.join(src, member))
                total += sizes[member]
            weights[rel] = total
        return weights[rel]

    weights = {}

    def reaches_qt(rel):
        return any(scan(member)[1] for member in closure(rel))

    lines = []
    with open(libraries_file, encoding="utf-8") as file:
        for entry in file:
            fields = entry.split()
            if not fields:
                continue
            library, headers = fields[0], [h for h in fields[1:] if reaches_qt(h)]
            roots, choice = choose_roots(headers, closure, weight)
            lines.append(f"set(KIV_HEADER_ROOTS_{library} {' '.join(roots)})")
            for header, root in sorted(choice.items()):
                ident = re.sub(r"[^A-Za-z0-9_]", "_", header)
                lines.append(f"set(KIV_HEADER_ROOT_{library}_{ident} {root})")
    text = "\n".join(lines) + "\n"
    if not os.path.exists(output) or open(output, encoding="utf-8").read() != text:
        with open(output, "w", encoding="utf-8") as file:
            file.write(text)


def choose_roots(headers, closure, weight):
    """Greedy: adds the root that saves the most parsing net of its set's cost, while that gains."""
    candidates = set()
    for header in headers:
        candidates |= closure(header)
    best = {header: 0 for header in headers}  # bytes a header's unit is spared so far
    roots = []
    while len(roots) < MAX_ROOTS:
        top, top_gain = None, 0
        for root in sorted(candidates - set(roots)):
            saved = weight(root)
            gain = sum(saved - best[h] for h in headers if saved > best[h] and root in closure(h))
            gain -= saved + SET_COST
            if gain > top_gain:
                top, top_gain = root, gain
        if top is None:
            break
        roots.append(top)
        for header in headers:
            if top in closure(header):
                best[header] = max(best[header], weight(top))
    choice = {}
    for header in headers:
        usable = [root for root in roots if root in closure(header)]
        if usable:
            choice[header] = max(usable, key=lambda root: (weight(root), root))
    # A root that larger ones replaced everywhere gets no set.
    return [root for root in roots if root in choice.values()], choice


if __name__ == "__main__":
    main()
