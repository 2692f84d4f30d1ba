#!/usr/bin/python3
"""Fail when a layer's object code uses a symbol that only a higher layer defines,
or when a layer uses a lower layer that its CMakeLists.txt does not name.

Usage: check-layers.py [--source SRC_DIR] BUILD_DIR [LAYER ...]
       check-layers.py [--source SRC_DIR] --parts [BUILD_DIR]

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

Every layer names the layers it uses in the ornu_layer() call of its own
SRC_DIR/<layer>/CMakeLists.txt (default SRC_DIR: the folder above this
script), and links them privately, so nothing reaches it through another
layer.  A use is an include of a header of another layer in the layer's
library sources (tests, benchmarks, fuzzers and helper programs left out, as
the build leaves them out of the library), or a symbol that the layer leaves
undefined and only that layer defines.  A use of a layer the layer does not
name is an undeclared dependency.

Inside a layer that parts.txt beside this script names, the parts (its
folders and its top-level files, a file by its name without extension) stand
in an order too, lowest first, and a part's library sources include headers
of its own part and of parts below it only.  An include of a higher part is
a back edge.  So is a symbol that an object of a part leaves undefined and
an object of a higher part defines (strongly), read with nm from the
objects below BUILD_DIR/<layer>/CMakeFiles/ornu_<layer>.dir/, whose paths
name their sources (an object whose source is gone is left out): a
declaration moved into a lower part than its definition hides the
dependency from the includes, not from the symbols.  part-back-edges.txt
lists the back edges that stand today, each with the reason it stands, and
may only shrink: a back edge it does not list fails the check, and so does
a listed one that no longer stands (by include or by symbol).  A folder or
top-level file that parts.txt does not place fails the check as well.
--parts runs this check alone, over the objects of BUILD_DIR (default:
build-test under the source root).
"""
import re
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


def object_dir(build, layer):
    """The folder of the object files of one layer's library."""
    top = os.path.join(build, layer, "CMakeFiles", "ornu_%s.dir" % layer)
    if not os.path.isdir(top):
        top = os.path.join(build, layer, "CMakeFiles", "ornu%s.dir" % layer)
    return top


def objects_of(build, layer):
    """The archive or object files that hold one layer's code."""
    for name in ("libornu_%s.a" % layer, "libornu%s.a" % layer):
        lib = os.path.join(build, layer, name)
        if os.path.isfile(lib):
            return [lib]
    found = []
    for root, _dirs, files in os.walk(object_dir(build, layer)):
        found.extend(os.path.join(root, f) for f in files if f.endswith(".o"))
    return sorted(found)


def read_symbols(paths, keep_path=False):
    """Map of member name (with keep_path, the object file's path) -> (defined strong, defined weak, undefined)."""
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
        if not keep_path:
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


LIBRARY_PART = re.compile(r"(^|/)(tests|bench|fuzz|driver)(/|$)")
# Every form of include the build accepts: "layer/x.h", <layer/x.h> (the
# source root is on the include path) and a path relative to the including
# file, such as "../layer/x.h".
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)


def included_layer(src, path, delim, target):
    """The folder of the source root that an include of target names, or None."""
    if delim == '"' and target.startswith(("./", "../")):
        resolved = os.path.relpath(os.path.normpath(os.path.join(os.path.dirname(path), target)), src)
        return None if resolved.startswith("..") else resolved.split(os.sep)[0]
    if "/" not in target:
        return None
    # <net/if.h> and the like are system headers unless the file is ours.
    if delim == "<" and not os.path.isfile(os.path.join(src, target)):
        return None
    return target.split("/")[0]


def declared_layers(src, layer, order):
    """The layers named in the ornu_layer() call of the layer's CMakeLists.txt."""
    path = os.path.join(src, layer, "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    call = re.search(r"ornu_layer\(\s*%s\b([^)]*)\)" % re.escape(layer), text)
    if not call:
        return None
    return {w[len("ornu_"):] for w in call.group(1).split() if w.startswith("ornu_") and w[len("ornu_"):] in order}


def library_sources(src, layer):
    """(path, text) of each source file of a layer's library (tests and the like left out)."""
    top = os.path.join(src, layer)
    for root, dirs, files in os.walk(top):
        dirs.sort()
        rel = os.path.relpath(root, top)
        if rel != "." and LIBRARY_PART.search(rel):
            continue
        for name in sorted(files):
            if name.endswith((".cpp", ".c", ".h")):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield path, f.read()


def included_layers(src, layer, order):
    """Layer -> first "file:line" of the layer's library sources that includes one of its headers."""
    uses = {}
    for path, text in library_sources(src, layer):
        for m in INCLUDE.finditer(text):
            other = included_layer(src, path, m.group(1), m.group(2))
            if other in order and other != layer and other not in uses:
                line = text.count("\n", 0, m.start()) + 1
                uses[other] = "%s:%d" % (os.path.relpath(path, src), line)
    return uses


def undeclared(src, order, layers, defined):
    """Faults for uses of layers that a layer's CMakeLists.txt does not name."""
    faults = []
    for idx, (name, members) in enumerate(layers):
        declared = declared_layers(src, name, order)
        if declared is None:
            faults.append("%s: no ornu_layer(%s ...) call in %s/CMakeLists.txt" % (name, name, name))
            continue
        for other, where in sorted(included_layers(src, name, order).items()):
            if other not in declared:
                faults.append("%s includes a header of %s (%s), but %s/CMakeLists.txt does not name ornu_%s" % (
                    name, other, where, name, other))
        used = {}
        for member, (strong, _weak, undef) in sorted(members.items()):
            for s in sorted(undef):
                if s in strong:
                    continue
                owners = [(i, m) for i, m, st in defined.get(s, []) if st]
                if not owners or any(i == idx for i, _m in owners):
                    continue
                i, m = min(owners)
                if i < idx:
                    used.setdefault(i, (member, s, m))
        for i, (member, s, m) in sorted(used.items()):
            other = layers[i][0]
            if other not in declared:
                faults.append("%s uses %s of %s (%s from %s), but %s/CMakeLists.txt does not name ornu_%s" % (
                    name, s, other, source_name(member), source_name(m), name, other))
    return faults


def source_name(member):
    return member[:-2] if member.endswith(".o") else member


def check(build, order, src):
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
    missing = undeclared(src, order, layers, defined)
    for f in missing:
        print("** undeclared dependency: " + f, file=sys.stderr)
    if missing:
        print("check-layers: %d undeclared dependenc%s between layers" % (
            len(missing), "y" if len(missing) == 1 else "ies"), file=sys.stderr)
        return 1
    print("check-layers: no upward references between layers %s; every use is declared" % " < ".join(order))
    return 0


def read_part_orders():
    """Layer -> its parts, lowest first, from parts.txt ("[layer]" then one part a line)."""
    orders, layer = {}, None
    with open(os.path.join(HERE, "parts.txt")) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("[") and line.endswith("]"):
                layer = line[1:-1]
                orders[layer] = []
            elif layer is not None:
                orders[layer].append(line)
    return orders


def read_back_edges():
    """The standing back edges: (layer, from part, to part) -> reason."""
    edges = {}
    with open(os.path.join(HERE, "part-back-edges.txt")) as f:
        for n, line in enumerate(f, 1):
            text, _, why = line.partition("#")
            text = text.strip()
            if not text:
                continue
            m = re.match(r"^(\w+):\s*(\w+)\s*->\s*(\w+)$", text)
            if not m:
                raise ValueError("part-back-edges.txt:%d: expected 'layer: part -> part  # why'" % n)
            edges[m.groups()] = why.strip()
    return edges


def part_of(rel):
    """The part of a path inside its layer: its folder, or a top-level file's stem."""
    head = rel.split(os.sep)
    return head[0] if len(head) > 1 else os.path.splitext(head[0])[0]


def part_includes(src, layer):
    """(from part, to part) -> first "file:line" of the layer's library sources that includes it."""
    found = {}
    top = os.path.join(src, layer)
    for path, text in library_sources(src, layer):
        mine = part_of(os.path.relpath(path, top))
        for m in INCLUDE.finditer(text):
            delim, target = m.group(1), m.group(2)
            if delim == '"' and (target.startswith(("./", "../")) or "/" not in target):
                resolved = os.path.relpath(os.path.normpath(os.path.join(os.path.dirname(path), target)), src)
            elif "/" in target:
                resolved = target
            else:
                continue
            if not resolved.startswith(layer + "/") or not os.path.isfile(os.path.join(src, resolved)):
                continue
            other = part_of(resolved[len(layer) + 1:])
            if other != mine and (mine, other) not in found:
                line = text.count("\n", 0, m.start()) + 1
                found[(mine, other)] = "%s:%d" % (os.path.relpath(path, src), line)
    return found


def library_parts(src, layer):
    """The folders and top-level source files of a layer's library."""
    parts = set()
    for name in os.listdir(os.path.join(src, layer)):
        path = os.path.join(src, layer, name)
        if os.path.isdir(path):
            if not LIBRARY_PART.search(name) and any(
                    f.endswith((".cpp", ".c", ".h")) for r, _d, fs in os.walk(path)
                    if not LIBRARY_PART.search(os.path.relpath(r, os.path.join(src, layer))) for f in fs):
                parts.add(name)
        elif name.endswith((".cpp", ".c", ".h")):
            parts.add(os.path.splitext(name)[0])
    return parts


def part_objects(build, src, layer):
    """Source path inside the layer -> object file, for each object of the layer's library whose
    source is in the tree (an object left behind by a source that moved or went is not read)."""
    top = object_dir(build, layer)
    found = {}
    for root, dirs, files in os.walk(top):
        dirs.sort()
        for f in sorted(files):
            if f.endswith(".o"):
                path = os.path.join(root, f)
                rel = os.path.relpath(path, top)[:-len(".o")]
                # sources outside the layer's folder (generated ones) belong to no part
                if not rel.startswith("..") and os.path.isfile(os.path.join(src, layer, rel)):
                    found[rel] = path
    return found


def part_symbol_uses(objects):
    """(from part, to part) -> (using source, symbol, defining source) for the first symbol that
    an object of one part leaves undefined and an object of another part of the layer defines;
    objects as part_objects gives them."""
    members = read_symbols(sorted(objects.values()), keep_path=True)
    source = {path: rel for rel, path in objects.items()}
    definer = {}
    for path in sorted(members):
        for s in members[path][0]:
            definer.setdefault(s, source[path])
    found = {}
    for path in sorted(members):
        rel = source[path]
        mine = part_of(rel)
        for s in sorted(members[path][2]):
            where = definer.get(s)
            if where is None:
                continue
            other = part_of(where)
            if other != mine and (mine, other) not in found:
                found[(mine, other)] = (rel, s, where)
    return found


def demangled(symbol):
    out = subprocess.run(["c++filt", symbol], capture_output=True, text=True)
    text = out.stdout.strip()
    return text if out.returncode == 0 and text else symbol


def check_parts(src, build):
    orders = read_part_orders()
    allowed = read_back_edges()
    faults = []
    objects = {layer: part_objects(build, src, layer) for layer in orders}
    for layer in orders:
        if not objects[layer]:
            print("check-layers: no objects for the parts of %s under %s" % (
                layer, os.path.join(build, layer, "CMakeFiles", "ornu_%s.dir" % layer)), file=sys.stderr)
            return 2
    for layer, order in orders.items():
        rank = {p: i for i, p in enumerate(order)}
        for p in sorted(library_parts(src, layer) - set(order)):
            faults.append("%s/%s is not placed in scripts/parts.txt" % (layer, p))
        for p in order:
            if p not in library_parts(src, layer):
                faults.append("scripts/parts.txt places %s/%s, which is not there" % (layer, p))
        standing = set()
        for (mine, other), where in sorted(part_includes(src, layer).items()):
            if mine not in rank or other not in rank or rank[other] < rank[mine]:
                continue
            standing.add((layer, mine, other))
            if (layer, mine, other) not in allowed:
                faults.append("%s: part %s includes the higher part %s (%s)" % (layer, mine, other, where))
        for (mine, other), (user, symbol, where) in sorted(part_symbol_uses(objects[layer]).items()):
            if mine not in rank or other not in rank or rank[other] < rank[mine]:
                continue
            standing.add((layer, mine, other))
            if (layer, mine, other) not in allowed:
                faults.append("%s: part %s uses %s of the higher part %s (%s/%s uses it, %s/%s defines it)" % (
                    layer, mine, demangled(symbol), other, layer, user, layer, where))
        for edge in sorted(allowed):
            if edge[0] == layer and edge not in standing:
                faults.append("%s: %s -> %s is listed in scripts/part-back-edges.txt but no longer stands:"
                              " take the line out" % edge)
    for layer, _mine, _other in sorted(allowed):
        if layer not in orders:
            faults.append("scripts/part-back-edges.txt names %s, which scripts/parts.txt does not order" % layer)
    for f in faults:
        print("** part order: " + f, file=sys.stderr)
    if faults:
        print("check-layers: %d fault(s) in the order of parts" % len(faults), file=sys.stderr)
        return 1
    print("check-layers: the parts of %s include and use only lower parts, but for %d listed back edge(s)" % (
        ", ".join(orders), len(allowed)))
    return 0


def main(argv):
    args = argv[1:]
    src = os.path.dirname(HERE)
    if len(args) >= 2 and args[0] == "--source":
        src, args = args[1], args[2:]
    if args[:1] == ["--parts"] and len(args) <= 2:
        return check_parts(src, args[1] if len(args) == 2 else os.path.join(src, "build-test"))
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    order = args[1:] or read_layer_order()
    status = check(args[0], order, src)
    return status or check_parts(src, args[0])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
