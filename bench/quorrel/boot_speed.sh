#!/bin/sh
# Quorrel's IS-RSA subject bootstrap timed in two builds (the commit before a
# change to its kernels and the change): a searchlight run of 30 subjects
# over 2,000 centres (6 mm spheres of 3 mm voxels), -bootstrap 1000, with an
# nn model (ranked anew in every draw) and an absdiff model, their contrast
# and commonality; then the same with -model_joint.  The builds run in
# alternating pairs (default 3) and the medians of their times are compared.
# Usage: bench/quorrel/boot_speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]
#   (BINDIRs of Release builds; run it under flock /tmp/bench.lock on a
#   shared machine; BOOT_SPEED_KINDS="joint" times one of the two runs;
#   BOOT_SPEED_THREADS=8 runs both builds on 8 threads instead of 1)
set -e
OLD=$(cd "${1:?usage: boot_speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]}" && pwd)/Quorrel
NEW=$(cd "${2:?usage: boot_speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]}" && pwd)/Quorrel
WORK=${3:-$(mktemp -d /tmp/quorrel_boot_speed_XXXXXX)}
PAIRS=${4:-3}
PY=${ORNU_PYTHON:-/usr/bin/python3}
export ORNU_DONT_LOGFILE=YES ORNU_NUM_THREADS=${BOOT_SPEED_THREADS:-1}

mkdir -p "$WORK" && cd "$WORK"
if [ ! -s table.txt ]; then
  "$PY" - <<'EOF'
import numpy as np, nibabel as nib
rng = np.random.default_rng(5)
aff = np.diag([3.0, 3.0, 3.0, 1.0])
shape, T, n = (14, 14, 12), 40, 30
mask = np.zeros(shape, np.int16)
mask[1:13, 1:13, 1:13] = 1
keep = np.flatnonzero(mask)[:2000]
mask[:] = 0
mask.flat[keep] = 1
nib.save(nib.Nifti1Image(mask, aff), "mask.nii")
sc, s2 = rng.uniform(0, 1, n), rng.uniform(0, 1, n)
u, v = rng.standard_normal((2, T))
rows = ["Subj score s2 InputFile"]
for s in range(n):
    d = rng.standard_normal(shape + (T,)) + 1.5 * (sc[s] * u + (1 - sc[s]) * v)
    nib.save(nib.Nifti1Image(d.astype(np.float32), aff), "s%02d.nii" % s)
    rows.append("s%02d %.6f %.6f s%02d.nii" % (s, sc[s], s2[s], s))
open("table.txt", "w").write("\n".join(rows) + "\n")
EOF
fi
sync

now() { date +%s.%N; }
run() {  # BIN PREFIX ARGS...: seconds of one run
  bin=$1 pre=$2; shift 2
  rm -f "$pre.rsa.1D"
  t0=$(now)
  "$bin" -mask mask.nii -dataTableFile table.txt -searchlight 6 -model sc score:nn -model d2 s2:absdiff \
    -bootstrap 1000 -nperm 0 -seed 3 -no_dset -quiet -prefix "$pre" "$@" > "$pre.log" 2>&1
  t1=$(now)
  "$PY" -c "print('%.3f' % ($t1 - $t0))"
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
echo "== threads: $ORNU_NUM_THREADS, load: $(uptime | sed 's/.*load average: //')"
for kind in ${BOOT_SPEED_KINDS:-parts joint}; do
  if [ $kind = parts ]; then set -- -model_contrast sc-d2 -contrast_hypothesis alignment -model_commonality sc,d2
  else set -- -model_joint; fi
  to="" tn="" p=0
  while [ $p -lt "$PAIRS" ]; do
    to="$to $(run "$OLD" old_$kind "$@")"
    tn="$tn $(run "$NEW" new_$kind "$@")"
    p=$((p + 1))
  done
  mo=$(echo $to | median) mn=$(echo $tn | median)
  "$PY" -c "print('  %-5s before %7.2f s  after %7.2f s  after/before %.3f  (before:%s; after:%s)' % ('$kind', $mo, $mn, $mn / $mo, '$to', '$tn'))"
done
echo "== load: $(uptime | sed 's/.*load average: //')"
