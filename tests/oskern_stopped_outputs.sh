#!/bin/sh
# A run of Oskern that stops before its outputs are in place leaves the
# older result set exactly as it was and no temporary file: a fatal error
# after part of the set was written (a file-size limit makes a later write
# fail), and an interrupt (SIGINT) while the set is being written.
set -u
O=${ORNU_BIN:?}/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/oskern_stopped_outputs_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
cd "$W" || exit 1

# NS subjects x 2 partitions x 3 conditions, NT time points of 3 features
make_inputs() {
  "$PY" - "$1" "$2" <<'PYEOF'
import sys
ns, nt = int(sys.argv[1]), int(sys.argv[2])
with open("tab.txt", "w") as tab:
    tab.write("Subj Observation Condition Partition InputFile\n")
    i = 0
    for s in range(ns):
        for p in ("r1", "r2"):
            for c in "ABC":
                i += 1
                tab.write(f"s{s} o{p}{c} {c} {p} m{i}.1D\n")
                with open(f"m{i}.1D", "w") as m:
                    for t in range(nt):
                        m.write(" ".join(str(((i * 7 + t * 3 + f * 5) % 11) / 3.0) for f in range(3)) + "\n")
with open("feat.txt", "w") as f:
    f.write("feature_label pos\nFz 1\nCz 2\nPz 3\n")
with open("time.txt", "w") as f:
    f.write("time_index time_value time_unit time_label\n")
    for t in range(nt):
        f.write(f"{t} {t} s t{t}\n")
PYEOF
}
OR="-dataTable tab.txt -time_axis time.txt -feature_axis feat.txt -window_width 1 -window_step 1 -metric corr -quiet"
temps() { find . -name '.ornutmp*'; }
snapshot() { for f in $(ls x* | sort); do cksum "$f"; done; }

# 1. A fatal error after the first outputs were written under temporary
#    names: the run ends with status 1, the older set is untouched and no
#    temporary is left.  The file-size limit (in 512-byte blocks, with
#    SIGXFSZ ignored so that the write fails with an error) lets the small
#    files through and stops the first large one.
make_inputs 3 4
"$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt || bad "first run: $(tail -3 err.txt)"
snapshot > before.txt
sh -c 'trap "" XFSZ; ulimit -f 2; exec "$0" "$@"' "$O" $OR -prefix x -subject_matrices yes -overwrite \
  > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "FATAL ERROR: Oskern: cannot write" err.txt || bad "size-limited run: status $rc: $(tail -3 err.txt)"
snapshot | cmp -s - before.txt || bad "a run that failed while writing changed the older set"
[ -z "$(temps)" ] || bad "temporaries left by a fatal error: $(temps)"

# 2. SIGINT while the set is being written.  The driver stops Oskern as
#    soon as one of its temporaries appears, checks that nothing of the old
#    set moved yet, then interrupts it.  An interrupt that lands in the
#    final renames is held until the whole new set is in place; that case
#    is tried again.
rm -f x* m*.1D
make_inputs 40 60
"$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt || bad "second first run: $(tail -3 err.txt)"
"$PY" - "$O" $OR -prefix x -subject_matrices yes -overwrite <<'PYEOF' || fail=1
import os, signal, subprocess, sys, time, zlib

def snapshot():
    return {f: zlib.crc32(open(f, "rb").read()) for f in sorted(os.listdir(".")) if f.startswith("x")}

def temps():
    return [f for f in os.listdir(".") if f.startswith(".ornutmp")]

old = snapshot()
caught = False
for attempt in range(5):
    p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seen = False
    while p.poll() is None and not seen:
        seen = bool(temps())
    if seen:
        p.send_signal(signal.SIGSTOP)
    err = p.communicate(timeout=0)[1] if not seen else None
    if not seen:
        print(f"note: attempt {attempt}: the run ended before a temporary was seen")
        continue
    stopped_same = snapshot() == old
    p.send_signal(signal.SIGINT)
    p.send_signal(signal.SIGCONT)
    err = p.communicate()[1].decode(errors="replace")
    left = temps()
    if left:
        print(f"FAIL: temporaries left after SIGINT: {left[:5]}")
        sys.exit(1)
    now = snapshot()
    if now == old:
        if p.returncode != 1 or "SIGINT" not in err:
            print(f"FAIL: interrupted run: status {p.returncode}: {err[-300:]}")
            sys.exit(1)
        caught = True
        break
    if p.returncode == 0 and now.keys() == old.keys():
        print("note: the interrupt came during the renames; the new set was put in place whole")
        old = now
        continue
    print(f"FAIL: an interrupted run left a changed set (stopped before any move: {stopped_same})")
    sys.exit(1)
if not caught:
    print("FAIL: no run was interrupted while writing")
    sys.exit(1)
PYEOF
[ $fail = 0 ] && echo "stopped Oskern outputs: all passed"
exit $fail
