#!/bin/sh
# Velmora's domain on a flat 5 x 5 grid: the clustering graph for -rmm
# against rings counted independently, the node mask (in-mask count, a
# silent self-check, a mask of another length, an empty mask; masks given
# as 1-D files, GIFTI and markup surface datasets, by node index when the
# file has one), domains too small for the adaptive mode or its target FWHM
# and surfaces that cannot be used, also as OpenInventor files; nodes of
# no triangle left out as by a mask; every
# refused run exits 1 and writes nothing.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT
fail=0

# Grid, masks, and the directed link counts of the first two rings and of
# all nodes within 2.5 units along grid edges (distances on a flat grid
# whose diagonals are edges too).
"$PY" - > expected.txt <<'PYEOF' || exit 1
import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import shortest_path
n = 5
xy = np.array([(i, j) for j in range(n) for i in range(n)], float)
tri = []
for j in range(n - 1):
    for i in range(n - 1):
        a = j * n + i; tri += [(a, a + 1, a + n + 1), (a, a + n + 1, a + n)]
with open('grid.asc', 'w') as f:
    f.write('#!ascii\n%d %d\n' % (n * n, len(tri)))
    f.writelines('%d %d 0 0\n' % (x, y) for x, y in xy)
    f.writelines('%d %d %d 0\n' % t for t in tri)
e = {tuple(sorted((t[a], t[b]))) for t in tri for a, b in ((0, 1), (1, 2), (0, 2))}
r, c = np.array(sorted(e)).T
hops = shortest_path(coo_matrix((np.ones(len(r)), (r, c)), shape=(n * n,) * 2), unweighted=True, directed=False)
print(int((hops == 1).sum()), int(((hops >= 1) & (hops <= 2)).sum()))
np.savetxt('half.1D', (xy[:, 0] < 2.5).astype(int), fmt='%d')
np.savetxt('short.1D', np.ones(n * n - 1), fmt='%d')
np.savetxt('none.1D', np.zeros(n * n), fmt='%d')
import nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
half = (xy[:, 0] < 2.5).astype(np.int32)
nib.save(GiftiImage(darrays=[GiftiDataArray(half, datatype='NIFTI_TYPE_INT32')]), 'half.gii')
# 24 rows: one short without a node index; with one, node 24 is out
nib.save(GiftiImage(darrays=[GiftiDataArray(np.ones(n * n - 1, np.int32), datatype='NIFTI_TYPE_INT32')]), 'short.gii')
nib.save(GiftiImage(darrays=[GiftiDataArray(np.arange(n * n - 1, dtype=np.int32), intent='NIFTI_INTENT_NODE_INDEX',
                                            datatype='NIFTI_TYPE_INT32'),
                             GiftiDataArray(np.ones(n * n - 1, np.int32), datatype='NIFTI_TYPE_INT32')]),
         'indexed24.gii')
inside = np.flatnonzero(half)[::-1]
def zarl(name, nodes):
    with open(name, 'w') as f:
        f.write('<ORNU_dataset ni_type="int,int" ni_dimen="%d" TypeCol_0="Node_Index" '
                'TypeCol_1="Generic_Int">\n' % len(nodes))
        f.writelines('%d 1\n' % k for k in nodes)
        f.write('</ORNU_dataset>\n')
zarl('half.zarl.dset', inside)
# a label column before the mask column: the mask is the first numeric one
with open('labelled.zarl.dset', 'w') as f:
    f.write('<ORNU_dataset ni_type="int,int,int" ni_dimen="%d" TypeCol_0="Node_Index" '
            'TypeCol_1="Node_Index_Label" TypeCol_2="Generic_Int">\n' % (n * n))
    f.writelines('%d 7 %d\n' % (k, half[k]) for k in range(n * n))
    f.write('</ORNU_dataset>\n')
zarl('beyond.zarl.dset', [3, 40])
# no numeric data column
with open('text.zarl.dset', 'w') as f:
    f.write('<ORNU_dataset ni_type="String" ni_dimen="%d" TypeCol_0="Generic_String">\n' % (n * n))
    f.writelines('"a"\n' for k in range(n * n))
    f.write('</ORNU_dataset>\n')
with open('grid.iv', 'w') as f:
    f.write('#Inventor V2.1 ascii\nSeparator {\n Coordinate3 { point [ ')
    f.write(', '.join('%d %d 0' % (x, y) for x, y in xy))
    f.write(' ] }\n IndexedFaceSet { coordIndex [ ')
    f.write(', '.join('%d, %d, %d, -1' % t for t in tri))
    f.write(' ] }\n}\n')
PYEOF
printf "#!ascii\n3 0\n0 0 0 0\n1 0 0 0\n0 1 0 0\n" > nodes_only.asc
# the grid in units so large or so small that single-precision areas
# overflow or vanish
sed -e '3,27s/^\([0-9]*\) \([0-9]*\) 0 0$/\1e10 \2e10 0 0/' grid.asc > huge.asc
sed -e '3,27s/^\([0-9]*\) \([0-9]*\) 0 0$/\1e-12 \2e-12 0 0/' grid.asc > tiny.asc
printf "#!ascii\n0 0\n" > nothing.asc
read ring1 ring2 < expected.txt
RUN="-fixed -sigma 1 -Niter 2 -niter 30 -selfcheck -1sided -2sided -bisided -legacy_sided"

# status | message that must appear on standard error | arguments
while IFS='|' read -r want_rc want args; do
  rm -f Velmora.*
  "$BIN" $args > out.txt 2> err.txt; rc=$?
  ok=1
  [ "$rc" = "$want_rc" ] || ok=0
  grep -qF -- "$want" err.txt || ok=0
  if [ "$want_rc" = 1 ]; then ls Velmora.* > /dev/null 2>&1 && ok=0; fi
  if [ "$want_rc" = 0 ] && grep -q -e selfcheck -e "ERROR" err.txt; then ok=0; fi
  [ $ok = 1 ] || { echo "FAIL: [$args] rc=$rc, wanted $want_rc and '$want'"; cat err.txt; fail=1; }
done <<CASES
0|graph has $ring1 directed links|-i_fs grid.asc $RUN
0|graph has $ring2 directed links|-i_fs grid.asc $RUN -rmm -2
0|rmm=1.5 graph has $ring1 directed links|-i_fs grid.asc $RUN -rmm 1.5
0|Surface has 25 nodes and area 16;|-i_fs grid.asc $RUN -surf_mask half.1D
1|Failed to load surface mask short.1D|-i_fs grid.asc $RUN -surf_mask short.1D
1|Surface mask short.1D has 24 rows; surface A has 25 nodes|-i_fs grid.asc $RUN -surf_mask short.1D
1|A simulation worker failed|-i_fs grid.asc $RUN -surf_mask none.1D
1|Failed to load surface mask missing.1D|-i_fs grid.asc $RUN -surf_mask missing.1D
0|Surface has 25 nodes and area 16;|-i_iv grid.iv $RUN
1|Failed to load surface mask beyond.zarl.dset|-i_fs grid.asc $RUN -surf_mask beyond.zarl.dset
1|Node index range outside|-i_fs grid.asc $RUN -surf_mask beyond.zarl.dset
1|Failed to load surface mask missing.zarl.dset|-i_fs grid.asc $RUN -surf_mask missing.zarl.dset
1|Surface mask short.gii has 24 rows; surface A has 25 nodes|-i_fs grid.asc $RUN -surf_mask short.gii
1|Failed to load surface mask short.gii|-i_fs grid.asc $RUN -surf_mask short.gii
1|Failed to load surface mask text.zarl.dset|-i_fs grid.asc $RUN -surf_mask text.zarl.dset
1|Failed to load -surf_A|-i_fs nodes_only.asc $RUN
1|Failed to load -surf_A|-i_fs nothing.asc $RUN
1|Need 2 selected surfaces (-surf_A and -surf_B)|-i_fs grid.asc $RUN -vol_mask vol+orig
1|Area at surface node 0 is not a finite number|-i_fs huge.asc $RUN
1|The surface's node areas sum to 0, not a finite positive area|-i_fs tiny.asc $RUN
1|-rmm -3e+09: an edge count must be at most 2147483647 edges|-i_fs grid.asc $RUN -rmm -3e9
1|-rmm -2.14748e+09: an edge count must be at most 2147483647 edges|-i_fs grid.asc $RUN -rmm -2147483648
CASES

# A mask of another length: the fatal failure first, the row counts on the
# line after it.
rm -f Velmora.*
"$BIN" -i_fs grid.asc $RUN -surf_mask short.1D > out.txt 2> err.txt
[ "$(grep -A1 -F '** FATAL ERROR: Failed to load surface mask short.1D' err.txt | tail -n 1)" = \
  "Surface mask short.1D has 24 rows; surface A has 25 nodes" ] \
  || { echo "FAIL: the row counts follow the fatal failure"; cat err.txt; fail=1; }

# The half mask, as 1-D text, GIFTI and a markup dataset listing its nodes
# backwards or carrying a label column first: 15 of 25 nodes in the tables' header, the same tables, also
# on the grid read as an OpenInventor file.
for m in half.1D half.gii half.zarl.dset labelled.zarl.dset; do
  for s in "-i_fs grid.asc" "-i_iv grid.iv"; do
    rm -f Velmora.*
    "$BIN" $s $RUN -surf_mask $m 2> err.txt
    grep -qx "# Nodes: 25 total, 15 in mask; total area: 16; noise domain: surface" Velmora.2sided.1D \
      || { echo "FAIL: masked header with $m on $s"; cat err.txt; fail=1; }
    grep -v '^#' Velmora.2sided.1D > "tables.$m.$(echo "$s" | cut -c4-5).txt"
  done
done
rm -f Velmora.*
"$BIN" -i_fs grid.asc $RUN -surf_mask indexed24.gii 2> err.txt
grep -qx "# Nodes: 25 total, 24 in mask; total area: 16; noise domain: surface" Velmora.2sided.1D \
  || { echo "FAIL: a GIFTI mask with a node index of 24 nodes"; cat err.txt; fail=1; }
for t in tables.*.txt; do
  cmp -s tables.half.1D.fs.txt "$t" || { echo "FAIL: $t differs from the 1-D mask's tables"; fail=1; }
done

# A domain too small for the adaptive mode's FWHM estimate (more than 8
# nodes and 36 edges inside) is refused once, before any simulation, with
# its sizes and what to give: the 12-node icosahedron, and the grid's half
# mask (15 nodes, 30 edges); the whole grid (25 nodes, 56 edges) runs.
while IFS='|' read -r sizes args; do
  rm -f Velmora.*
  "$BIN" $args -niter 200 -itersize 2 > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && ! ls Velmora.* > /dev/null 2>&1 && ! grep -q -e "Running" -e "Adaptive smoothing failed" err.txt &&
    [ "$(grep -c "cannot measure the FWHM" err.txt)" = 1 ] &&
    grep -qF "at least 36 edges with both ends in the noise domain, and the domain has $sizes.  Give -fixed -sigma S -Niter K" err.txt ||
    { echo "FAIL: [$args] a domain too small for the FWHM estimate: rc=$rc"; cat err.txt; fail=1; }
done <<SMALL
12 nodes and 30 such edges|-i ld1 -blur 100
15 nodes and 30 such edges|-i_fs grid.asc -blur 3 -surf_mask half.1D
SMALL
rm -f Velmora.*
"$BIN" -i_fs grid.asc -blur 3 -niter 200 -itersize 2 -1sided > out.txt 2> err.txt ||
  { echo "FAIL: the adaptive mode on the whole 5 x 5 grid"; cat err.txt; fail=1; }

# Domains that pass those counts but hold too little for the target FWHM:
# the 42-node icosphere (120 edges) at FWHM 60, whose smoothed noise tends
# to a FWHM below that and flattens on the way, and the complete 9-node
# mesh (36 edges), whose estimate hardly answers the smoothing, at FWHM 10.
# Each is refused once before the simulations, naming why and what to give;
# without the refusal every block fails with an error of its own.  The
# icosphere at FWHM 40 runs, so the FWHM it names lies between 40 and 60.
"$PY" -c "
import itertools, numpy as np
p = np.random.default_rng(1).normal(size=(9, 3))
np.savetxt('k9.coord', 10 * p / np.linalg.norm(p, axis=1)[:, None], fmt='%.6f')
np.savetxt('k9.topo', list(itertools.combinations(range(9), 3)), fmt='%d')
" || exit 1
while IFS='|' read -r why args; do
  rm -f Velmora.*
  "$BIN" $args -niter 100 > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && ! ls Velmora.* > /dev/null 2>&1 &&
    ! grep -q -e "Running" -e "Adaptive smoothing failed" -e "Cannot rescale" err.txt &&
    [ "$(grep -c "The adaptive mode cannot smooth noise on" err.txt)" = 1 ] && grep -qF "$why" err.txt ||
    { echo "FAIL: [$args] a domain too small for its target FWHM: rc=$rc"; cat err.txt; fail=1; }
done <<'FLAT'
a millionth of its spread is left, so the blocks' fields would be flat before they reached the target|-i ld2 -blur 60
its FWHM estimate does not grow with the passes on so small a noise domain (9 nodes;|-i_vec k9.coord k9.topo -sigma 8 -blur 10
FLAT
"$BIN" -i ld2 -blur 60 -niter 100 2> err.txt
reached=$(sed -n 's/.*give a -blur below \([0-9.]*\), a larger mesh.*/\1/p' err.txt)
rm -f Velmora.*
"$BIN" -i ld2 -sigma 8 -blur 40 -niter 100 -1sided > out.txt 2> err.txt && ! grep -q ERROR err.txt &&
  "$PY" -c "import sys; sys.exit(not 40 < ${reached:-0} < 60)" ||
  { echo "FAIL: the 42-node icosphere at FWHM 40, or the FWHM its refusal names (${reached:-none})"; cat err.txt; fail=1; }

# Nodes of no triangle, scattered among a 20 x 20 grid's, are left out of
# the noise domain with a notice: the tables equal those of a mask that
# leaves them out, in the adaptive and the fixed mode.  Faces of zero area
# bring no node in: each loose node also named by a face "k k k", by a face
# "k k m" with a grid node m, or by a face of three nodes on one line (three
# loose nodes, or one beside two grid nodes of a row).  The grid's corner
# node is named only by the last corner of the last face.
"$PY" - <<'PYEOF' || exit 1
import numpy as np
n, extra = 20, 30
N = n * n + extra
rng = np.random.default_rng(3)
loose = np.sort(rng.choice(N, extra, replace=False))
used = np.setdiff1d(np.arange(N), loose)
xy = np.zeros((N, 2))
xy[used] = [(i, j) for j in range(n) for i in range(n)]
xy[loose] = rng.uniform(0, n - 1, (extra, 2))
g = lambda i, j: used[j * n + i]  # node of grid point (i, j)
tri = [(g(i, j), g(i + 1, j), g(i + 1, j + 1)) for j in range(n - 1) for i in range(n - 1)]
tri += [(g(i, j), g(i + 1, j + 1), g(i, j + 1)) for j in range(n - 1) for i in range(n - 1)]
corner = tri.pop((n - 1) * (n - 1) + (n - 2) * (n - 1))  # the one face of grid point (0, n-1)
assert corner[2] == g(0, n - 1) and all(g(0, n - 1) not in t for t in tri)
line = xy.copy()
for k in range(0, 15, 3):  # three loose nodes on one line (exactly, in single precision)
    a = loose[k]
    line[a] = np.round(line[a] * 16) / 16
    line[loose[k + 1]] = line[a] + (0.5, 0.25)
    line[loose[k + 2]] = line[a] + (1.5, 0.75)
degenerate = {
    'plain': [],
    'kkk': [(k, k, k) for k in loose],
    'kkm': [(k, k, used[(7 * q) % len(used)]) for q, k in enumerate(loose)],
    'line': [tuple(loose[k:k + 3]) for k in range(0, 15, 3)],
}
for q, k in enumerate(loose[15:]):  # one loose node beyond two grid nodes of a row
    i, j = q % (n - 2), q // (n - 2) + 3
    line[k] = (i + 2, j)
    degenerate['line'].append((g(i, j), k, g(i + 1, j)))
for name, extra_faces in degenerate.items():
    pos = line if name == 'line' else xy
    faces = tri + extra_faces + [corner]
    with open('loose_%s.asc' % name, 'w') as f:
        f.write('#!ascii\n%d %d\n' % (N, len(faces)))
        f.writelines('%.17g %.17g 0 0\n' % (x, y) for x, y in pos)
        f.writelines('%d %d %d 0\n' % tuple(t) for t in faces)
m = np.ones(N, int)
m[loose] = 0
np.savetxt('used.1D', m, fmt='%d')
np.savetxt('loose.1D', 1 - m, fmt='%d')
PYEOF
for form in plain kkk kkm line; do
  for mode in "-blur 4" "-fixed -sigma 1 -Niter 4"; do
    rm -f plain.* masked.*
    "$BIN" -i_fs loose_$form.asc $mode -niter 100 -prefix plain > out.txt 2> err.txt
    grep -q "30 nodes of surface A belong to no triangle and are left out of the noise domain (400 nodes in it)" err.txt ||
      { echo "FAIL: no notice of the loose nodes [$form, $mode]"; cat err.txt; fail=1; }
    "$BIN" -i_fs loose_$form.asc $mode -niter 100 -prefix masked -surf_mask used.1D > out.txt 2> err.txt
    grep -v '^#' plain.2sided.1D > plain.txt
    grep -v '^#' masked.2sided.1D > masked.txt
    cmp -s plain.txt masked.txt && grep -q "430 total, 400 in mask" plain.2sided.1D ||
      { echo "FAIL: loose nodes change the table [$form, $mode]"; cat plain.2sided.1D masked.2sided.1D; fail=1; }
  done
  # A mask of the loose nodes alone is refused before any simulation.
  rm -f Velmora.*
  "$BIN" -i_fs loose_$form.asc -fixed -sigma 1 -Niter 4 -niter 100 -surf_mask loose.1D > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && ! ls Velmora.* > /dev/null 2>&1 && ! grep -q "Running" err.txt &&
    grep -qF "Surface mask loose.1D covers only nodes that belong to no triangle: the noise domain would be empty" err.txt ||
    { echo "FAIL: a mask of loose nodes only [$form]: rc=$rc"; cat err.txt; fail=1; }
done
exit $fail
