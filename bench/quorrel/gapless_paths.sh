#!/bin/sh
# Two builds of Quorrel on data where every subject has data at every
# location (gapless_paths.py): first each run's outputs compared (the
# report byte for byte; the dataset's sub-bricks, labels and statistic codes
# value for value, its history note and id aside), then the paired CPU time
# of each run (bench/pair_cpu.py: the median of PAIRS paired ratios
# new/old, one thread so that the machine's load moves both alike).
# Usage: bench/quorrel/gapless_paths.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]
# (PAIRS 0: the comparison only; run it under flock /tmp/bench.lock on a shared machine)
set -e
OLD=$(cd "${1:?usage: gapless_paths.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]}" && pwd)/Quorrel
NEW=$(cd "${2:?usage: gapless_paths.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]}" && pwd)/Quorrel
WORK=${3:-$(mktemp -d /tmp/quorrel_gapless_XXXXXX)}
PAIRS=${4:-11}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
export ORNU_DONT_LOGFILE=YES ORNU_NUM_THREADS=1
mkdir -p "$WORK" && cd "$WORK"
[ -s runs.txt ] || "$PY" "$HERE/gapless_paths.py" make "$WORK"
sync
"$PY" "$HERE/gapless_paths.py" commands > commands.txt
same=0
while IFS='|' read -r name args; do
  for b in old new; do
    bin=$OLD
    [ $b = new ] && bin=$NEW
    # shellcheck disable=SC2086
    "$bin" $args -prefix "$name.$b.nii" -overwrite > /dev/null 2> "$name.$b.log"
  done
  if ! cmp -s "$name.old.nii.rsa.1D" "$name.new.nii.rsa.1D"; then
    echo "  $name: the reports differ"
    same=1
  fi
  if [ -f "$name.old.nii" ] && ! "$PY" - "$name.old.nii" "$name.new.nii" <<'EOF'
import sys
import nibabel as nib
import numpy as np
a, b = (nib.load(p) for p in sys.argv[1:3])
def attrs(img):
    text = b"".join(e.get_content() if isinstance(e.get_content(), bytes) else e.get_content().encode()
                    for e in img.header.extensions)
    keep = [blk for blk in text.split(b"<ORNU_atr") if b"HISTORY_NOTE" not in blk and b"IDCODE" not in blk]
    return b"".join(k for k in keep if b"self_idcode" not in k)
same = np.array_equal(np.asarray(a.dataobj), np.asarray(b.dataobj), equal_nan=True) and attrs(a) == attrs(b)
sys.exit(0 if same else 1)
EOF
  then
    echo "  $name: the datasets differ"
    same=1
  fi
done < commands.txt
[ $same = 0 ] && echo "  every report and dataset is the same"
[ "$PAIRS" -gt 0 ] || exit $same
while IFS='|' read -r name args; do
  "$PY" "$HERE/../pair_cpu.py" --pairs "$PAIRS" --name "$name" \
    "$OLD $args -prefix $name.old.nii -overwrite" "$NEW $args -prefix $name.new.nii -overwrite"
done < commands.txt
