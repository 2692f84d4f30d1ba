#!/bin/sh
# Quorrel beside a vectorised numpy version of the same IS-RSA computation on
# the same files, both at 1 and at 8 threads (Quorrel through ORNU_NUM_THREADS,
# numpy through its BLAS threads); Quorrel's outputs at 1 and 8 threads must
# be the same bytes:
#   1. atlas IS-RSA: 30 subjects, 100 ROIs, 5,000 relabelings;
#   2. searchlight IS-RSA: 30 subjects, 20,000 voxels (6 mm spheres of 33
#      voxels), 1,000 relabelings.
# Usage: bench/quorrel/run.sh BINDIR [WORKDIR] [PAIRS]   (BINDIR of a Release build;
# run it under flock /tmp/bench.lock on a shared machine, and give the same
# WORKDIR again to reuse its inputs)
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR] [PAIRS]}" && pwd)/Quorrel
WORK=${2:-$(mktemp -d /tmp/quorrel_bench_XXXXXX)}
PAIRS=${3:-5}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES

. "$(dirname "$0")/../blas_setup.sh"

mkdir -p "$WORK" && cd "$WORK"
# The inputs are made once per WORKDIR, and written out before any timing
# (Quorrel's outputs are synced to disk, which would otherwise wait for them).
if [ ! -s sl_table.txt ] || [ ! -s b29.nii ]; then
  "$PY" "$HERE/quorrel_bench.py" make "$WORK"
fi
sync

# The clock is read by date, so that no interpreter start-up falls inside
# Quorrel's interval.
now() { date +%s.%N; }
run_quorrel() {  # threads prefix args...
  th=$1 pre=$2; shift 2
  rm -f "$pre.nii" "$pre.nii.rsa.1D"
  t0=$(now)
  ORNU_NUM_THREADS=$th "$BIN" "$@" -model sc score:absdiff -seed 1 -progress line -prefix "$pre.nii" > "$pre.log" 2>&1
  t1=$(now)
  "$PY" -c "print('%.3f' % ($t1 - $t0))"
}
echo "== load: $(uptime | sed 's/.*load average: //')"
for th in 1 8; do
  eval "qs$th=\$(run_quorrel $th qs$th -mask slmask.nii -searchlight 6 -dataTableFile sl_table.txt -nperm 1000)"
done
# The atlas runs are short: on a shared virtual machine one core's speed
# changes by up to half between runs, so Quorrel and numpy run in PAIRS
# alternating pairs (default 5) and their medians are compared.
median() { tr ' ' '\n' | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
for th in 1 8; do
  qt="" nt="" p=0
  while [ $p -lt "$PAIRS" ]; do
    q=$(run_quorrel $th qa$th -mask atlas.nii -dataTableFile atlas_table.txt -nperm 5000)
    n=$(OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" "$HERE/quorrel_bench.py" atlas "$WORK" qa$th.nii 5000)
    qt="$qt $q" nt="$nt ${n%% *}"
    [ $p -eq 0 ] && eval "na$th=\${n#* }"
    p=$((p + 1))
  done
  eval "qa$th=\$(echo \$qt | median) nat$th=\$(echo \$nt | median) qas$th=\"\$qt\" nas$th=\"\$nt\""
done
grep "neighborhood\|preflight" qs1.log | sed 's/^/  /'
for th in 1 8; do  # the location stage alone: RDM and tests per searchlight centre
  grep "\[4/5\] Inference: 20000/20000" qs$th.log |
    sed 's/.*; \([0-9.]*\) searchlights\/s.*/\1/' | awk -v th=$th '{printf "  searchlight stage 4 at %d thread(s): %.4f ms per centre\n", th, 1000 / $1}'
done
for c in qa qs; do
  cmp -s ${c}1.nii.rsa.1D ${c}8.nii.rsa.1D && same="the same report" || same="** DIFFERENT reports"
  echo "  Quorrel $c at 1 and 8 threads: $same"
done

for th in 1 8; do
  ns=$(OPENBLAS_NUM_THREADS=$th OMP_NUM_THREADS=$th "$PY" "$HERE/quorrel_bench.py" searchlight "$WORK" qs$th.nii 1000)
  eval "qa=\$qa$th na=\"\$nat$th \$na$th\" qs=\$qs$th qas=\"\$qas$th\" nas=\"\$nas$th\""
  echo "== Quorrel and numpy at $th thread(s)"
  "$PY" - "$qa" "$na" "$qs" "$ns" "$qas" "$nas" <<'PY'
import sys
qa, na, qs, ns, qas, nas = sys.argv[1:7]
for what, q, n in (("atlas, 30 subjects, 100 ROIs, 5000 relabelings:      ", qa, na),
                   ("searchlight, 30 subjects, 20000 voxels, 1000 relab.: ", qs, ns)):
    nt, nx = n.split()[0], ' '.join(n.split()[1:])
    print('  %s Quorrel %7.3f s  numpy %7.3f s  numpy/Quorrel %5.2f  (%s)' % (what, float(q), float(nt), float(nt) / float(q), nx))
r = [float(b) / float(a) for a, b in zip(qas.split(), nas.split())]
print('    atlas: medians of %d alternating pairs; Quorrel %s s, numpy %s s; pair ratios %.1f-%.1f' %
      (len(r), qas.strip(), nas.strip(), min(r), max(r)))
PY
done
echo "== load: $(uptime | sed 's/.*load average: //')"
echo "(Both sides include loading; Quorrel also writes its report and dataset.  The relabelings are drawn"
echo " independently on each side, so r must agree and p only to Monte-Carlo precision.)"
