#!/bin/sh
# The layer check over the libraries of this build: no layer uses a symbol
# that only a higher layer defines.  Then the same check over copies of the
# libraries into whose runtime archive one upward call is planted (a runtime
# object that opens a dataset), once as an ordinary and once as a weak
# reference: each must fail and name the symbol, the planted file and the
# dataset file that defines it.  The order of parts inside a layer must
# fail on a planted include of a higher part and on a planted declaration
# moved below its definition (seen by the symbols alone).  Last, an nm
# reading of its own (layer_graph.py) must find the graph of which folder
# uses which acyclic, and must find the cycle that the planted weak
# reference closes.
set -u
PY=${ORNU_PYTHON:-/usr/bin/python3}
SRC=${ORNU_SOURCE_ROOT:?}
BUILD=$(dirname "${ORNU_BIN:?}")
CHECK="$SRC/scripts/check-layers.py"
fail=0

if ! "$PY" "$CHECK" "$BUILD"; then
  echo "FAIL: the built libraries call upward" >&2
  fail=1
fi

W=$(mktemp -d /tmp/layer_check_XXXXXX)
trap 'rm -rf "$W"' EXIT

# copy_libs DIR: this build's layer libraries under DIR/<layer>/
copy_libs() {
  for layer in $(sed 's/#.*//' "$SRC/scripts/layers.txt"); do
    mkdir -p "$1/$layer"
    cp "$BUILD/$layer/libornu_$layer.a" "$1/$layer/" || { echo "FAIL: no library for $layer" >&2; exit 1; }
  done
}

# plant NAME [weaken]: a copy of the libraries under $W/NAME whose runtime
# archive holds NAME.cpp.o, a call of the dataset opener; with "weaken" the
# object's reference is turned into a weak one afterwards (objcopy), as a
# weak declaration would make it; then the check must fail and name it.
plant() {
  copy_libs "$W/$1"
  cat > "$W/$1.cpp" <<CPP
struct THD_3DIM_DATASET;
THD_3DIM_DATASET *THD_open_dataset(const char *pathname);
void *$1_call(const char *name) { return THD_open_dataset(name); }
CPP
  c++ -c "$W/$1.cpp" -o "$W/$1.cpp.o" || exit 1
  if [ "${2:-}" = weaken ]; then
    objcopy --weaken-symbol=_Z16THD_open_datasetPKc "$W/$1.cpp.o" || exit 1
  fi
  ar q "$W/$1/runtime/libornu_runtime.a" "$W/$1.cpp.o" || exit 1
  "$PY" "$CHECK" "$W/$1" 2> "$W/$1.err"
  rc=$?
  if [ "$rc" -ne 1 ]; then
    echo "FAIL: a planted $1 call gave status $rc, not 1" >&2
    fail=1
  fi
  if ! grep -q "^\*\* upward call: runtime: $1.cpp (runtime) uses _Z16THD_open_datasetPKc, defined only in dataset (" "$W/$1.err"; then
    echo "FAIL: the planted $1 call is not named as expected:" >&2
    cat "$W/$1.err" >&2
    fail=1
  fi
}
plant planted_upward
plant planted_weak weaken
if ! nm -P "$W/planted_weak.cpp.o" | grep -q '^_Z16THD_open_datasetPKc [wv]'; then
  echo "FAIL: the planted weak call is not a weak reference" >&2
  fail=1
fi

# A copy of the sources in which one widgets file includes a header of the
# surface layer, which widgets/CMakeLists.txt does not name: the check of
# this build against that copy must fail and name the layer, the file and
# the missing declaration.
mkdir -p "$W/src"
for layer in $(sed 's/#.*//' "$SRC/scripts/layers.txt"); do
  (cd "$SRC" && find "$layer" \( -name build-test -o -name build-release \) -prune -o \
     \( -name CMakeLists.txt -o -name '*.cpp' -o -name '*.c' -o -name '*.h' \) -print) |
    while read -r f; do mkdir -p "$W/src/$(dirname "$f")" && cp "$SRC/$f" "$W/src/$f"; done
done
# Each form the build accepts: quoted from the source root, in angle
# brackets, and relative to the including file.
for form in '"surface/objects/surface_object.h"' '<surface/objects/surface_object.h>' \
            '"../surface/objects/surface_object.h"'; do
  PLANTED=widgets/planted_include.cpp
  printf '#include %s\n' "$form" > "$W/src/$PLANTED"
  "$PY" "$CHECK" --source "$W/src" "$BUILD" 2> "$W/include.err"
  rc=$?
  if [ "$rc" -ne 1 ]; then
    echo "FAIL: a planted undeclared include $form gave status $rc, not 1" >&2
    fail=1
  fi
  if ! grep -q "^\*\* undeclared dependency: widgets includes a header of surface ($PLANTED:1), but widgets/CMakeLists.txt does not name ornu_surface" "$W/include.err"; then
    echo "FAIL: the planted include $form is not named as expected:" >&2
    cat "$W/include.err" >&2
    fail=1
  fi
  rm "$W/src/$PLANTED"
done
# The order of parts inside a layer, checked on the same copy with a copy of
# the scripts beside it and this build's objects: an include of a higher
# part, a listed back edge that no longer stands and a folder that the order
# does not place each fail and are named.
cp -r "$SRC/scripts" "$W/src/scripts"
PCHECK="$W/src/scripts/check-layers.py"
part_fault() {  # part_fault WHAT EXPECTED-LINE [BUILD]
  "$PY" "$PCHECK" --source "$W/src" --parts "${3:-$BUILD}" 2> "$W/parts.err" > /dev/null
  rc=$?
  if [ "$rc" -ne 1 ] || ! grep -qF "$2" "$W/parts.err"; then
    echo "FAIL: $1 gave status $rc and not the fault: $2" >&2
    cat "$W/parts.err" >&2
    fail=1
  fi
}
printf '#include "viewer/viewer_startup.h"\n' > "$W/src/viewer/records/planted_part.cpp"
part_fault "an include of a higher part" \
  "** part order: viewer: part records includes the higher part viewer_startup (viewer/records/planted_part.cpp:1)"
rm "$W/src/viewer/records/planted_part.cpp"
cp "$W/src/scripts/part-back-edges.txt" "$W/edges.txt"
printf 'viewer: records -> viewer_startup  # planted\n' >> "$W/src/scripts/part-back-edges.txt"
part_fault "a listed back edge that no longer stands" \
  "** part order: viewer: records -> viewer_startup is listed in scripts/part-back-edges.txt but no longer stands"
cp "$W/edges.txt" "$W/src/scripts/part-back-edges.txt"
mkdir "$W/src/viewer/planted_folder" && : > "$W/src/viewer/planted_folder/planted.h"
part_fault "a folder the order does not place" "** part order: viewer/planted_folder is not placed in scripts/parts.txt"
rm -r "$W/src/viewer/planted_folder"
# A declaration moved below its definition: a records header declares a
# routine of the viewer's start-up and a records file calls it.  No include
# names the higher part, so only the symbols show the edge; its object goes
# into a copy of this build's object trees (links to the objects).  Listed,
# the edge stands by its symbol alone.
for layer in $(sed -n 's/^\[\(.*\)\][ \t]*$/\1/p' "$SRC/scripts/parts.txt"); do
  mkdir -p "$W/objects/$layer/CMakeFiles"
  cp -rs "$BUILD/$layer/CMakeFiles/ornu_$layer.dir" "$W/objects/$layer/CMakeFiles/" || exit 1
done
printf 'bool PLIV_viewer_startup(void);\n' > "$W/src/viewer/records/planted_declaration.h"
printf '#include "viewer/records/planted_declaration.h"\nbool planted_start(void) { return PLIV_viewer_startup(); }\n' \
  > "$W/src/viewer/records/planted_declaration.cpp"
c++ -c -I "$W/src" "$W/src/viewer/records/planted_declaration.cpp" \
  -o "$W/objects/viewer/CMakeFiles/ornu_viewer.dir/records/planted_declaration.cpp.o" || exit 1
part_fault "a declaration moved below its definition" \
  "** part order: viewer: part records uses PLIV_viewer_startup() of the higher part viewer_startup (viewer/records/planted_declaration.cpp uses it, viewer/viewer_startup.cpp defines it)" \
  "$W/objects"
printf 'viewer: records -> viewer_startup  # planted\n' >> "$W/src/scripts/part-back-edges.txt"
if ! "$PY" "$PCHECK" --source "$W/src" --parts "$W/objects" > /dev/null 2> "$W/parts.err"; then
  echo "FAIL: a listed back edge that stands by a symbol alone is refused:" >&2
  cat "$W/parts.err" >&2
  fail=1
fi
cp "$W/edges.txt" "$W/src/scripts/part-back-edges.txt"
rm "$W/src/viewer/records/planted_declaration.h" "$W/src/viewer/records/planted_declaration.cpp"
if ! "$PY" "$PCHECK" --source "$W/src" --parts "$BUILD" > /dev/null 2> "$W/parts.err"; then
  echo "FAIL: the unchanged copy breaks the order of parts:" >&2
  cat "$W/parts.err" >&2
  fail=1
fi

# The unchanged copy passes.
if ! "$PY" "$CHECK" --source "$W/src" "$BUILD" > /dev/null 2> "$W/clean.err"; then
  echo "FAIL: the unchanged copy of the sources does not pass:" >&2
  cat "$W/clean.err" >&2
  fail=1
fi

GRAPH="$SRC/tests/layer_graph.py"
if ! "$PY" "$GRAPH" "$BUILD" > "$W/graph.out"; then
  echo "FAIL: the folders of this build use each other in a cycle:" >&2
  cat "$W/graph.out" >&2
  fail=1
fi
"$PY" "$GRAPH" "$W/planted_weak" > "$W/graph_weak.out"
rc=$?
if [ "$rc" -ne 1 ] || ! grep -q '^cycle: .*runtime -> .*dataset' "$W/graph_weak.out"; then
  echo "FAIL: the reading of its own misses the cycle of the planted weak call (status $rc):" >&2
  cat "$W/graph_weak.out" >&2
  fail=1
fi
exit $fail
