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

# Inputs of NS subjects with NT time points (tests/lib/oskern_table_inputs.py).
MAKER="${ORNU_SOURCE_ROOT:?}/tests/lib/oskern_table_inputs.py"
make_inputs() { "$PY" "$MAKER" "$@"; }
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

# 2. SIGINT while the set is being written.  The new run has other inputs
#    than the run that made the older set, so its results differ from the
#    older ones (a reference run in ref/ gives the new set).  The
#    driver stops Oskern as soon as one of its temporaries appears, waits
#    until it is stopped, interrupts it, and then finds either the older set
#    untouched (the interrupt came while the set was being written) or the
#    whole new set (the interrupt came during the final renames, where it is
#    held until the set is in place, or the run ended before the driver saw
#    a temporary); in those two cases the run is tried again the other way
#    round.  Anything else is a mixed set.
rm -f x* m*.1D
make_inputs 40 60 0
"$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt || bad "second first run: $(tail -3 err.txt)"
mkdir ref && (cd ref && make_inputs 40 60 1 && "$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt) ||
  bad "reference run: $(tail -3 ref/err.txt)"
"$PY" - "$PY" "$MAKER" "$O" $OR -prefix x -subject_matrices yes -overwrite <<'PYEOF' || fail=1
import os, signal, subprocess, sys, time, zlib

python, maker, argv = sys.argv[1], sys.argv[2], sys.argv[3:]


def snapshot(d="."):
    return {f: zlib.crc32(open(os.path.join(d, f), "rb").read()) for f in sorted(os.listdir(d)) if f.startswith("x")}


def temps():
    return [f for f in os.listdir(".") if f.startswith(".ornutmp")]


sys.path.insert(0, os.path.join(os.environ["ORNU_SOURCE_ROOT"], "tests", "lib"))
from process_state import state  # noqa: E402


def wait_stopped(p):
    while state(p.pid) not in ("T", "t", "Z", "X", None):
        time.sleep(0.001)


sets = [snapshot(), snapshot("ref")]
if sets[0].keys() != sets[1].keys() or sets[0] == sets[1]:
    print("FAIL: the two input variants do not give two different sets of the same files")
    sys.exit(1)
changed = sum(sets[0][f] != sets[1][f] for f in sets[0])
cur = 0  # the variant whose set is in place
caught = False
for attempt in range(5):
    nxt = 1 - cur
    subprocess.run([python, maker, "40", "60", str(nxt)], check=True)
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seen = False
    while p.poll() is None and not seen:
        seen = bool(temps())
    if not seen:
        err = p.communicate()[1].decode(errors="replace")
        if p.returncode != 0 or snapshot() != sets[nxt] or temps():
            print(f"FAIL: a run that was not interrupted: status {p.returncode}, whole new set: "
                  f"{snapshot() == sets[nxt]}, temporaries {temps()[:5]}: {err[-300:]}")
            sys.exit(1)
        print(f"note: attempt {attempt}: the run ended before a temporary was seen")
        cur = nxt
        continue
    p.send_signal(signal.SIGSTOP)
    wait_stopped(p)
    stopped_same = snapshot() == sets[cur]
    p.send_signal(signal.SIGINT)
    p.send_signal(signal.SIGCONT)
    err = p.communicate()[1].decode(errors="replace")
    left = temps()
    if left:
        print(f"FAIL: temporaries left after SIGINT: {left[:5]}")
        sys.exit(1)
    now = snapshot()
    interrupted = p.returncode == 1 and "SIGINT" in err
    if now == sets[cur]:
        if not interrupted:
            print(f"FAIL: interrupted run: status {p.returncode}: {err[-300:]}")
            sys.exit(1)
        caught = True
        break
    if now == sets[nxt] and (p.returncode == 0 or interrupted):
        when = "after the run had ended" if p.returncode == 0 else "during the renames"
        print(f"note: attempt {attempt}: the interrupt came {when}; the new set was put in place whole")
        cur = nxt
        continue
    mixed = sum(now.get(f) == sets[nxt][f] for f in sets[nxt] if sets[cur][f] != sets[nxt][f])
    print(f"FAIL: an interrupted run left a mixed set: status {p.returncode}, {mixed} of {changed} changed "
          f"files new, {len(now)} files for {len(sets[cur])} (stopped before any move: {stopped_same})")
    sys.exit(1)
if not caught:
    print("FAIL: no run was interrupted while writing")
    sys.exit(1)
PYEOF
[ $fail = 0 ] && echo "stopped Oskern outputs: all passed"
exit $fail
