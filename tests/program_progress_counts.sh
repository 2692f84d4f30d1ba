#!/bin/sh
# Progress into a log is milestone lines, never carriage returns; counts far
# beyond the inputs are refused before anything is allocated for them.
set -u
PAMMICK_TEST=progress_counts
. "${ORNU_SOURCE_ROOT:?}/tests/lib/pammick_setup.sh"
bad() { echo "FAIL: $*"; fail=1; }

# standard error is a file here: lines at tenths of the work, no bar
"$BIN" -conditions 2 -input $A -input $B -contrast 1 2 -prefix p.nii > out.txt 2> log.txt ||
  bad "run: $(tail -3 log.txt)"
tr -d -c '\r' < log.txt | wc -c | grep -qx 0 || bad "carriage returns in the log"
n=$(grep -c "Pammick: permuting .* relabelings complete" log.txt)
[ "$n" -ge 2 ] && [ "$n" -le 12 ] || bad "$n progress lines, want 2..12: $(grep permuting log.txt | head -3)"
grep -q "64/64 relabelings complete" log.txt || bad "no final progress line"

# one line per tenth of the work also where one chunk of relabelings spans
# several tenths (20,000 random sign flips of 16 inputs)
"$PY" - <<'PYEOF' || bad "sixteen inputs not made"
import nibabel as nib, numpy as np
rng = np.random.default_rng(7)
for i in range(16):
    nib.save(nib.Nifti1Image((rng.normal(size=(12, 12, 10)) + 0.3).astype(np.float32), np.eye(4)), 'r%02d.nii' % i)
PYEOF
"$BIN" -conditions 1 -stat onesample -input r*.nii -mode random -niter 20000 -seed 4 -prefix r.nii > out.txt 2> log.txt ||
  bad "random run: $(tail -3 log.txt)"
tenths=$(sed -n 's/.*Pammick: permuting \([0-9]*\)\/20000 relabelings complete.*/\1/p' log.txt |
  while read -r d; do printf '%s ' $((d * 10 / 20000)); done)
[ "$tenths" = "0 1 2 3 4 5 6 7 8 9 10 " ] || bad "lines at tenths '$tenths', want one per tenth: $(grep permuting log.txt)"
# ... written as the tenths are passed, inside the first chunk of 16,384
# (where the workers' share of it gives counts that are no tenth's mark),
# not all at the chunk's end
sed -n 's/.*Pammick: permuting \([0-9]*\)\/20000 relabelings complete.*/\1/p' log.txt |
  awk '$1 > 0 && $1 < 16384 && $1 % 2000 != 0 {n++} END {exit n > 0 ? 0 : 1}' ||
  bad "no line inside the first chunk: $(grep permuting log.txt)"

# standard error is a terminal: the 40-cell permuting bar redrawn in place,
# its last state the full bar at 100% with a newline
"$PY" - "$BIN" $A $B > tty.txt <<'PYEOF' || bad "terminal run failed: $(tail -c 300 tty.txt)"
import os, pty, sys
b, ins = sys.argv[1], sys.argv[2:]
argv = [b, "-conditions", "2"]
for part in (ins[:6], ins[6:]):
    argv += ["-input"] + part
argv += ["-contrast", "1", "2", "-prefix", "t.nii"]
pid, fd = pty.fork()
if pid == 0:
    os.execv(b, argv)
out = b""
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
_, st = os.waitpid(pid, 0)
sys.stdout.write(out.decode("latin-1").replace("\r\n", "\n"))
sys.exit(0 if os.WIFEXITED(st) and os.WEXITSTATUS(st) == 0 else 1)
PYEOF
full="++ permuting [$(printf '%040d' 0 | tr 0 '#')] 100% (64/64)"
grep -qF "$full" tty.txt || bad "no full permuting bar: $(grep -a permuting tty.txt | tail -c 300)"
grep -q "relabelings complete" tty.txt && bad "terminal shows log lines"
grep -aq "$(printf '\r')++ permuting \[#\{0,40\}-*\] *[0-9]*% ([0-9]*/64)" tty.txt || bad "no bar redrawn in place"

# OPTIONS|EXPECTED MESSAGE (status 1)
while IFS='|' read -r args want; do
  "$BIN" $args -prefix q.nii > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF -- "$want" err.txt || bad "[$args]: status $rc, wanted '$want': $(tail -2 err.txt)"
  [ -e q.nii ] && bad "[$args] wrote an output"
done <<EOT
-conditions 100000000 -input $A -input $B -contrast 1 2|-conditions 100000000, but the command line has 2 -input lists
-conditions 2147483647 -input $A|-conditions 2147483647, but the command line has 1 -input list
EOT
[ $fail = 0 ] && echo "progress and counts: all passed"
exit $fail
