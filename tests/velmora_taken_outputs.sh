#!/bin/sh
# Velmora and an output name taken during its run: a file made at one of
# its table names after the start-up check (once the simulations have
# begun) and before the commit ends the run with status 1 and an error
# naming that file and -overwrite; the file is as it was, and no other output and no
# temporary is left.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO ORNU_NUM_THREADS=1
unset ORNU_DECONFLICT
"$PY" - "$BIN" <<'PYEOF'
import os, signal, subprocess, sys, time

sys.path.insert(0, os.path.join(os.environ["ORNU_SOURCE_ROOT"], "tests", "lib"))
from process_state import state  # noqa: E402
from flat_grid import write_grid  # noqa: E402

write_grid("grid.asc", 10)
outputs = ["v.1sided.1D", "v.2sided.1D", "v.bisided.1D"]
taken = "v.2sided.1D"
bad = []
niter = 200000
for attempt in range(6):
    for f in os.listdir("."):
        if f.startswith("v.") or f.startswith(".ornutmp"):
            os.unlink(f)
    p = subprocess.Popen([sys.argv[1], "-i_fs", "grid.asc", "-fixed", "-sigma", "1", "-Niter", "4", "-niter",
                          str(niter), "-seed", "5", "-pthr", "0.05", "0.01", "-athr", "0.1", "0.05", "-prefix", "v"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    head = b""
    while b"Progress:" not in head:  # the start-up check is behind the run
        line = p.stderr.readline()
        if not line:
            break
        head += line
    p.send_signal(signal.SIGSTOP)
    while state(p.pid) not in ("T", "t", "Z", "X", None):
        time.sleep(0.001)
    try:
        fd = os.open(taken, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    except FileExistsError:  # the run had ended its commit: more work next time
        fd = -1
    if fd >= 0:
        os.write(fd, b"theirs\n")
        os.close(fd)
    p.send_signal(signal.SIGCONT)
    err = (head + p.communicate()[1]).decode(errors="replace")
    if fd < 0:
        print(f"note: attempt {attempt}: the run was done before the file was made")
        niter *= 4
        continue
    errors = [l for l in err.splitlines()
              if l == "** ERROR: Output file exists: %s" % taken]
    if p.returncode != 1 or not errors:
        bad.append(f"a name taken during the run: status {p.returncode}, no error naming {taken} and "
                   f"-overwrite: {err[-400:]}")
    if open(taken).read() != "theirs\n":
        bad.append("the file made during the run was replaced")
    left = sorted(f for f in os.listdir(".") if f.startswith("v.") or f.startswith(".ornutmp"))
    if left != [taken]:
        bad.append(f"the refused run left {left}")
    break
else:
    bad.append("every run was done before the file was made")
for b in bad:
    print("FAIL: " + b)
sys.exit(1 if bad else 0)
PYEOF
