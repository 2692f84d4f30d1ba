#!/bin/sh
# Every signal whose default ends a program ends a run of Oskern (about
# 2,400 outputs) as an interrupt does: a signal while the set is written
# (the soft CPU limit, the batch schedulers' warnings SIGUSR1 and SIGUSR2,
# the timers, a hang-up) leaves no temporary and the older set as it was,
# and SIGUSR1 during the final renames waits until the whole new set is in
# place and then ends the run with status 1.  SIGPIPE does the same but
# ends the run quietly, as a broken pipe ends a program.  Signals that come
# while a handler removes the temporaries (a second interrupt, a
# termination, real-time signals) wait for it: no temporary is left and
# the report is whole.  SIGKILL during the renames leaves every output
# name holding a file; the next run names the private folder left (and
# removes the lock file left).  Each run is stopped at the moment wanted,
# signalled and let go, under a deadline.
set -u
O=${ORNU_BIN:?}/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/program_signals_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
cd "$W" || exit 1

# Inputs of NS subjects with NT time points (tests/lib/oskern_table_inputs.py).
MAKER="${ORNU_SOURCE_ROOT:?}/tests/lib/oskern_table_inputs.py"
OR="-dataTable tab.txt -time_axis time.txt -feature_axis feat.txt -window_width 1 -window_step 1 -metric corr -quiet"
"$PY" "$MAKER" 40 60 0 && "$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt &&
  mkdir ref && (cd ref && "$PY" "$MAKER" 40 60 1 && "$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt) ||
  { echo "FAIL: the reference runs: $(tail -3 err.txt ref/err.txt)"; exit 1; }

"$PY" - "$PY" "$MAKER" "$O" $OR -prefix x -subject_matrices yes -overwrite <<'PYEOF'
import os, shutil, signal, subprocess, sys, time, zlib

python, maker, argv = sys.argv[1], sys.argv[2], sys.argv[3:]
DEADLINE = 120  # seconds for any one wait


def snapshot(d="."):
    return {f: zlib.crc32(open(os.path.join(d, f), "rb").read()) for f in sorted(os.listdir(d)) if f.startswith("x")}


def temps():
    return [f for f in os.listdir(".") if f.startswith(".ornu")]


sys.path.insert(0, os.path.join(os.environ["ORNU_SOURCE_ROOT"], "tests", "lib"))
from process_state import state  # noqa: E402


def wait_until(cond, what):
    end = time.monotonic() + DEADLINE
    while not cond():
        if time.monotonic() > end:
            print(f"FAIL: no {what} within {DEADLINE} s")
            sys.exit(1)


def stop(p):
    p.send_signal(signal.SIGSTOP)
    wait_until(lambda: state(p.pid) in ("T", "t", "Z", "X", None), "stop")


def finish(p):
    try:
        return p.communicate(timeout=DEADLINE)[1].decode(errors="replace")
    except subprocess.TimeoutExpired:
        p.kill()
        print("FAIL: a signalled run did not end")
        sys.exit(1)


sets = [snapshot(), snapshot("ref")]
if sets[0].keys() != sets[1].keys() or sets[0] == sets[1]:
    print("FAIL: the two input variants do not give two different sets of the same files")
    sys.exit(1)
cur = 0
fail = False


def start():
    global cur
    nxt = 1 - cur
    subprocess.run([python, maker, "40", "60", str(nxt)], check=True)
    return nxt, subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def ended_by(sig):
    """How a run ended by sig ends: status 1 and one whole report naming the
    signal; quietly, as a broken pipe ends a program, for SIGPIPE."""
    def ended(rc, err):
        if sig == signal.SIGPIPE:
            return rc == -signal.SIGPIPE and "Fatal Signal" not in err
        return (rc == 1 and err.count("Fatal Signal ") == 1 and ("Fatal Signal %d " % sig) in err
                and err.endswith("** Program Death **\n"))
    return ended


def judge(sig, p, err, nxt, want_whole):
    """The set after a signalled run: the older one, or the whole new one; no
    temporary.  With want_whole the signal came during the renames: the whole
    new set, and the run ends by the signal."""
    global cur, fail
    now, left = snapshot(), temps()
    signalled = ended_by(sig)(p.returncode, err)
    name = signal.Signals(sig).name
    if left:
        print(f"FAIL: {name}: {len(left)} temporaries left, such as {left[:3]}")
        fail = True
    if now == sets[nxt] and (signalled or (p.returncode == 0 and not want_whole)):
        cur = nxt
        return "new"
    if now == sets[cur] and signalled and not want_whole:
        return "old"
    if now in (sets[cur], sets[nxt]):
        print(f"FAIL: {name}: the {'new' if now == sets[nxt] else 'older'} set, but status {p.returncode}: "
              f"{err[-300:]}")
    else:
        mixed = sum(now.get(f) == sets[nxt][f] for f in sets[nxt] if sets[cur][f] != sets[nxt][f])
        print(f"FAIL: {name}: status {p.returncode}, {mixed} files of the new set beside the older ones, "
              f"{len(now)} files: {err[-300:]}")
    fail = True
    return "mixed"


# 1. Each signal while the set is being written.
for sig in (signal.SIGXCPU, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF,
            signal.SIGHUP, signal.SIGPIPE):
    caught = False
    for attempt in range(5):
        nxt, p = start()
        wait_until(lambda: p.poll() is not None or temps(), "temporary")
        if p.poll() is not None:
            if judge(sig, p, finish(p), nxt, False) != "new":  # ended before a temporary was seen
                break
            continue
        stop(p)
        p.send_signal(sig)
        p.send_signal(signal.SIGCONT)
        r = judge(sig, p, finish(p), nxt, False)
        caught = r == "old"
        if r != "new":
            break
    if not caught and not fail:
        print(f"FAIL: {signal.Signals(sig).name}: no run was signalled while writing")
        fail = True

# 2. SIGUSR1 and SIGPIPE during the renames of the commit: the run is
#    stopped once the folder of the outputs changes after its private
#    folder appeared (the first rename), signalled, and must put the whole
#    new set in place and then end by the signal.
for sig in (signal.SIGUSR1, signal.SIGPIPE):
    caught = False
    for attempt in range(10):
        nxt, p = start()
        wait_until(lambda: p.poll() is not None or temps(), "temporary")
        before = os.stat(".").st_mtime_ns
        wait_until(lambda: p.poll() is not None or os.stat(".").st_mtime_ns != before, "rename")
        if p.poll() is None:
            stop(p)
        now = snapshot()
        mid = now != sets[cur] and now != sets[nxt]
        if mid:
            p.send_signal(sig)
        p.send_signal(signal.SIGCONT)
        r = judge(sig, p, finish(p), nxt, mid)
        caught = r == "new" and mid
        if caught or r != "new":
            break
    if not caught and not fail:
        print(f"note: {signal.Signals(sig).name}: no run was stopped during its renames")  # a loaded machine


# 3. A burst while the handler of an interrupt removes the temporaries: the
#    run is interrupted while it writes, stopped as soon as its private
#    folder holds fewer files (the handler is removing them), sent a
#    termination, a second interrupt and real-time signals, and let go.  The
#    interrupt's report must be whole and no temporary may be left.
def held_files():
    n = 0
    for t in temps():
        try:
            n += len(os.listdir(t))
        except OSError:
            pass
    return n


burst = [signal.SIGTERM, signal.SIGINT, signal.SIGUSR1] + [signal.SIGRTMIN + k for k in range(8)]
caught = False
for attempt in range(10):
    nxt, p = start()
    wait_until(lambda: p.poll() is not None or held_files() >= 1500, "temporaries")
    if p.poll() is None:
        stop(p)
    c0 = held_files()
    p.send_signal(signal.SIGINT)
    p.send_signal(signal.SIGCONT)
    wait_until(lambda: p.poll() is not None or held_files() < c0, "cleanup")
    if p.poll() is None:
        stop(p)
    mid = state(p.pid) in ("T", "t") and held_files() > 0
    if mid:
        for s in burst:
            p.send_signal(s)
    p.send_signal(signal.SIGCONT)
    r = judge(signal.SIGINT, p, finish(p), nxt, False)
    caught = r == "old" and mid
    if caught or r == "mixed":
        break
if not caught and not fail:
    print("note: no run was stopped while its handler removed the temporaries")  # a loaded machine


# 4. SIGKILL, which no handler sees, during the renames of the commit: every
#    output name still holds a file, the old set's or the new one's.  The
#    next run names the private folder the killed run left, whose files may
#    be the old set, and leaves it; it then puts its whole set in place.
names = sorted(sets[0])
kills = 0
for attempt in range(20):
    if kills == 4:
        break
    nxt, p = start()
    wait_until(lambda: p.poll() is not None or temps(), "temporary")
    before = os.stat(".").st_mtime_ns
    wait_until(lambda: p.poll() is not None or os.stat(".").st_mtime_ns != before, "rename")
    p.kill()
    err = finish(p)
    now = snapshot()
    if p.returncode != -signal.SIGKILL:
        if judge(signal.SIGKILL, p, err, nxt, False) != "new":
            break
        continue
    kills += 1
    missing = [f for f in names if f not in now]
    if missing:
        print(f"FAIL: SIGKILL during the renames left {len(missing)} output names without a file, such as {missing[:3]}")
        fail = True
    # the killed run's lock file holds no lock: the next run takes it and removes it
    left = [t for t in temps() if t != ".ornulock"]
    nxt, p = start()
    err = finish(p)
    want = [f"*+ WARNING: Oskern: '{t}' was left by a run that ended before its outputs were all in place" for t in left]
    if p.returncode != 0 or snapshot() != sets[nxt] or any(w not in err for w in want):
        print(f"FAIL: the run after a SIGKILL: status {p.returncode}, wanted {want}: {err[-400:]}")
        fail = True
    if temps() != left or not left:
        print(f"FAIL: the folders left by a killed run were {left}, after the next run {temps()}")
        fail = True
    cur = nxt
    for t in left:
        shutil.rmtree(t)
if kills == 0 and not fail:
    print("note: no run was killed during its renames")  # a loaded machine
sys.exit(1 if fail else 0)
PYEOF
rc=$?
[ $rc = 0 ] && echo "signalled programs: all passed"
exit $rc
