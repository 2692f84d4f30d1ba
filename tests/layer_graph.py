#!/usr/bin/python3
"""Which library layer uses which: read from nm alone, without the layer check.

Usage: layer_graph.py BUILD_DIR

Reads every libornu_<folder>.a under BUILD_DIR/<folder>/ with nm.  A folder
uses another when one of its objects leaves a symbol undefined (strong "U"
or weak "w"/"v") that no object of its own folder defines and an object of
the other folder defines.  Prints one line "A -> B C ..." per folder, then
either "acyclic" (exit 0) or the folders of one cycle (exit 1).
"""
import glob
import os
import subprocess
import sys


def archives(build):
    found = {}
    for path in sorted(glob.glob(os.path.join(build, "*", "libornu_*.a"))):
        folder = os.path.basename(os.path.dirname(path))
        if os.path.basename(path) == "libornu_%s.a" % folder:
            found[folder] = path
    return found


def symbols(path):
    """(defined, undefined) global symbol sets of one archive."""
    out = subprocess.run(["nm", "-P", "-g", path], check=True,
                         capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind in ("U", "w", "v"):
            undefined.add(name)
        elif kind in ("V", "W") and len(fields) < 3:
            undefined.add(name)  # weak and without a value: a use
        else:
            defined.add(name)
    return defined, undefined


def graph(build):
    libs = archives(build)
    table = {folder: symbols(path) for folder, path in libs.items()}
    owner = {}
    for folder, (defined, _u) in table.items():
        for s in defined:
            owner.setdefault(s, set()).add(folder)
    edges = {folder: set() for folder in table}
    for folder, (defined, undefined) in table.items():
        for s in undefined - defined:
            for other in owner.get(s, ()):
                if other != folder:
                    edges[folder].add(other)
    return edges


def find_cycle(edges):
    state = {}
    stack = []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(edges[n]):
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(edges):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    edges = graph(argv[1])
    if not edges:
        print("layer_graph: no libraries under %s" % argv[1], file=sys.stderr)
        return 2
    for n in sorted(edges):
        print("%s -> %s" % (n, " ".join(sorted(edges[n]))))
    cycle = find_cycle(edges)
    if cycle:
        print("cycle: " + " -> ".join(cycle))
        return 1
    print("acyclic")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
