#!/bin/sh
# Pammick on surface datasets (markup files, and GIFTI files written by
# nibabel with a node-index data array): values are matched by the node
# index their rows carry (subjects listing their nodes in other orders give
# the map of subjects listing them in order, whatever the thread count);
# data that cannot be read as declared (a word among numbers, an unknown
# column type, a part of the group refused for its size) and node lists
# that are broken or miss a node of the first input are refused, naming the
# file and the problem, before any permutation.
set -u
PAMMICK_TEST=surface_nodes
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"
"$PY" - <<'PY' || exit 1
import numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
rng = np.random.default_rng(11)
N = 40
def write(name, vals, idx, ni_type='float', text=None, extra=''):
    text = text if text is not None else ' '.join('%.7g' % v for v in vals)
    s = '<ORNU_dataset dset_type="Node_Bucket" ni_form="ni_group">\n' + extra
    s += '<SPARSE_DATA ni_type="%s" ni_dimen="%d" data_type="Node_Bucket_data">\n%s\n</SPARSE_DATA>\n' % (ni_type, N, text)
    s += '<INDEX_LIST ni_type="int" ni_dimen="%d" data_type="Node_Bucket_node_indices">\n%s\n</INDEX_LIST>\n' % (
        N, ' '.join(map(str, idx)))
    open(name, 'w').write(s + '</ORNU_dataset>\n')
def write_gifti(name, vals, idx=None):
    das = [GiftiDataArray(np.asarray(vals, dtype=np.float32), datatype='NIFTI_TYPE_FLOAT32',
                          encoding='GZipBase64Binary')]
    if idx is not None:
        das.insert(0, GiftiDataArray(np.asarray(idx, dtype=np.int32), intent='NIFTI_INTENT_NODE_INDEX',
                                     datatype='NIFTI_TYPE_INT32', encoding='GZipBase64Binary'))
    nib.save(GiftiImage(darrays=das), name)
nodes = np.arange(N)
for i in range(8):
    v = rng.normal(size=N)
    v[:10] += 2.5
    write('n%d.zarl.dset' % i, v, nodes)
    write_gifti('n%d.gii' % i, v)
    # the same values by node, rows in another order (the first reversed)
    p = nodes[::-1] if i % 2 == 0 else rng.permutation(N)
    write('m%d.zarl.dset' % i, v[p], nodes[p])
    write_gifti('m%d.gii' % i, v[p], nodes[p])
    if i == 3:
        dup = nodes[p].copy(); dup[7] = dup[2]
        write_gifti('bad_duplicate.gii', v[p], dup)
        t = ' '.join('%.7g' % x for x in v).split()
        t[5] = 'abc'
        write('bad_word.zarl.dset', v, nodes, text=' '.join(t))
        write('bad_type.zarl.dset', v, nodes, ni_type='flot')
        write('bad_part.zarl.dset', v, nodes, extra='<junk ni_type="double" ni_dimen="2000000000"> 1 </junk>\n')
        neg = nodes.copy(); neg[4] = -1
        write('bad_negative.zarl.dset', v, neg)
        write('bad_duplicate.zarl.dset', v, np.zeros(N, dtype=int))
        far = nodes.copy(); far[17] = 5000
        write('bad_range.zarl.dset', v, far)
PY
RUN="-conditions 1 -stat onesample -mode random -niter 200 -seed 5"
for ext in zarl.dset gii; do
  N_IN=$(for i in 0 1 2 3 4 5 6 7; do printf 'n%d.%s ' $i $ext; done)
  M_IN=$(echo "$N_IN" | sed 's/n\([0-9]\)/m\1/g')
  "$BIN" $RUN -input $N_IN -prefix n_$ext.1D > n.log 2>&1 || { echo "FAIL in-order $ext run"; tail -5 n.log; fail=1; }
  grep -v '^#' n_$ext.1D > n.txt 2>/dev/null
  for k in 1 2 3; do
    ORNU_NUM_THREADS=8 "$BIN" $RUN -input $M_IN -prefix m${k}_$ext.1D > m$k.log 2>&1 ||
      { echo "FAIL reordered $ext run $k"; tail -5 m$k.log; fail=1; }
    grep -v '^#' m${k}_$ext.1D > m.txt 2>/dev/null
    [ -s n.txt ] && cmp -s n.txt m.txt || { echo "FAIL reordered $ext run $k: not the map of the in-order subjects"; fail=1; }
  done
  grep -q "in another order: values are matched by node index" m1.log || { echo "FAIL $ext alignment not reported"; fail=1; }
  # The planted effect sits at nodes 0-9, the first rows of the result.
  "$PY" -c "
import numpy as np
t = np.loadtxt('n.txt')[:, 0]
assert t[:10].min() > np.abs(t[10:]).max(), t
" || { echo "FAIL $ext planted effect not at nodes 0-9"; fail=1; }
done

for bad in bad_word.zarl.dset:"'abc' in the text data is not a number" bad_type.zarl.dset:"unknown type 'flot'" \
           bad_part.zarl.dset:"group 'ORNU_dataset' is refused" bad_negative.zarl.dset:"negative node index -1" \
           bad_duplicate.zarl.dset:"node 0 is listed at rows 0 and 1" bad_range.zarl.dset:"no value for node 17" \
           bad_duplicate.gii:"is listed at rows 2 and 7"; do
  f=${bad%%:*} msg=${bad#*:}
  ext=${f#*.}
  in=$(for i in 0 1 2 3 4 5 6 7; do printf 'm%d.%s ' $i $ext; done | sed "s/m3.$ext/$f/")
  "$BIN" $RUN -input $in -prefix b_$f.1D > b.log 2>&1
  rc=$?
  if [ $rc != 1 ] || ! grep -qF "$f" b.log || ! grep -qF "$msg" b.log || grep -q "relabelings complete" b.log; then
    echo "FAIL $f: status $rc, expected the message: $msg"; cat b.log; fail=1
  fi
  ls b_$f.1D > /dev/null 2>&1 && { echo "FAIL $f: an output was written"; fail=1; }
done
[ $fail = 0 ] && echo "all surface node checks passed"
exit $fail
