#!/usr/bin/python3
"""Fail when a layer's object code uses a symbol that only a higher layer defines.

Usage: check-layers.py BUILD_DIR [LAYER ...]

The layers are given lowest first (default: the order in layers.txt beside
this script).  For each layer the script reads the static library
BUILD_DIR/<layer>/libornu_<layer>.a, or failing that the object files below
BUILD_DIR/<layer>/CMakeFiles/, with nm.  A symbol that an object of layer L
leaves undefined is an upward call when no object of L or of a layer below L
defines it and an object of a layer above L does; weak references (nm kinds
"w" and "v") count as uses like "U".  A weak definition in a lower
layer that a higher layer overrides with a strong one (a stand-in) is reported
too.  Symbols defined nowhere in the layers (the C and C++ libraries,
nifticlib, expat, zlib) are not checked.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_layer_order():
    order = []
    with open(os.path.join(HERE, "layers.txt")) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                order.append(line)
    return order


def objects_of(build, layer):
    """The archive or object files that hold one layer's code."""
    for name in ("libornu_%s.a" % layer, "libornu%s.a" % layer):
        lib = os.path.join(build, layer, name)
        if os.path.isfile(lib):
            return [lib]
    found = []
    top = os.path.join(build, layer, "CMakeFiles", "ornu_%s.dir" % layer)
    if not os.path.isdir(top):
        top = os.path.join(build, layer, "CMakeFiles", "ornu%s.dir" % layer)
    for root, _dirs, files in os.walk(top):
        found.extend(os.path.join(root, f) for f in files if f.endswith(".o"))
    return sorted(found)


def read_symbols(paths):
    """Map of member name -> (defined strong, defined weak, undefined)."""
    members = {}
    if not paths:
        return members
    out = subprocess.run(["nm", "-A", "-P", "--no-sort"] + paths,
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        # "archive[member]: symbol type value size" or "file: symbol type ..."
        where, _, rest = line.partition(": ")
        parts = rest.split()
        if len(parts) < 2:
            continue
        sym, kind = parts[0], parts[1]
        if "[" in where and where.endswith("]"):
            where = where[where.index("[") + 1:-1]
        where = os.path.basename(where)
        strong, weak, undef = members.setdefault(where, (set(), set(), set()))
        if kind == "U" or kind in ("w", "v") or (kind in ("V", "W") and len(parts) < 3):
            # A weak reference is a use like any other: the program that
            # links the defining layer calls it, so it binds the layers the
            # same way (a weak symbol without a value is undefined).
            undef.add(sym)
        elif kind in ("V", "W"):
            weak.add(sym)
        elif kind in "TDBRGSuiI":
            strong.add(sym)
        # lower-case t, d, b, r, g, s are local to their object
    return members


def source_name(member):
    return member[:-2] if member.endswith(".o") else member


def check(build, order):
    layers = []
    for name in order:
        paths = objects_of(build, name)
        if not paths:
            print("check-layers: no objects for layer %s under %s" % (name, build), file=sys.stderr)
            return 2
        layers.append((name, read_symbols(paths)))

    # Where each symbol is defined: symbol -> list of (layer index, member, strong?)
    defined = {}
    for idx, (_name, members) in enumerate(layers):
        for member, (strong, weak, _undef) in members.items():
            for s in strong:
                defined.setdefault(s, []).append((idx, member, True))
            for s in weak:
                defined.setdefault(s, []).append((idx, member, False))

    faults = []
    for idx, (name, members) in enumerate(layers):
        for member, (strong, weak, undef) in sorted(members.items()):
            for s in sorted(undef):
                where = defined.get(s)
                if not where:
                    continue
                if any(i <= idx for i, _m, _st in where):
                    continue
                hi = min(where, key=lambda w: w[0])
                faults.append("%s: %s (%s) uses %s, defined only in %s (%s)" % (
                    name, source_name(member), name, s, layers[hi[0]][0], source_name(hi[1])))
            for s in sorted(weak):
                for i, m, st in defined.get(s, []):
                    if i > idx and st:
                        faults.append("%s: %s (%s) holds a weak stand-in for %s, defined in %s (%s)" % (
                            name, source_name(member), name, s, layers[i][0], source_name(m)))
    for f in faults:
        print("** upward call: " + f, file=sys.stderr)
    if faults:
        print("check-layers: %d upward reference(s) between layers %s" % (len(faults), " < ".join(order)),
              file=sys.stderr)
        return 1
    print("check-layers: no upward references between layers %s" % " < ".join(order))
    return 0


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    order = argv[2:] or read_layer_order()
    return check(argv[1], order)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
