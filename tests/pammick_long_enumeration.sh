#!/bin/sh
# Pammick's default paired test of 30 pairs enumerates all 2^30 sign flips,
# as the design chooses; a run that would take hours says so as soon as its
# first second shows the speed, with the time and the option that draws
# 10,000 relabelings instead.  The run is stopped once it has said so (a
# termination leaves no output and no temporary).
set -u
BIN=${ORNU_BIN:?}/Pammick
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/pammick_long_enumeration_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
"$PY" - "$BIN" <<'PYEOF'
import os, queue, re, signal, subprocess, sys, threading, time
import numpy as np, nibabel as nib

rng = np.random.default_rng(30)
names = {c: [] for c in "ab"}
for c in "ab":
    for s in range(30):
        names[c].append("%s%02d.nii" % (c, s))
        nib.save(nib.Nifti1Image(rng.standard_normal((50, 40, 25)).astype(np.float32), np.eye(4)), names[c][-1])
cmd = [sys.argv[1], "-conditions", "2", "-input"] + names["a"] + ["-input"] + names["b"] + \
      ["-contrast", "1", "2", "-prefix", "long.nii"]
p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
lines = queue.Queue()
threading.Thread(target=lambda: [lines.put(x) for x in p.stderr] + [lines.put(None)], daemon=True).start()
seen, told = [], None
deadline = time.monotonic() + 300
while time.monotonic() < deadline:
    try:
        line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
    except queue.Empty:
        break
    if line is None:
        break
    seen.append(line)
    if "will take about" in line:
        told = line + lines.get(timeout=60)
        break
p.send_signal(signal.SIGTERM)
p.wait(timeout=120)
bad = 0
if told is None:
    print("FAIL no estimate of the enumeration's time:", "".join(seen[-8:]))
    bad = 1
else:
    m = re.search(r"cond1_vs_cond2 \(N=30\): the exact enumeration of 1073741824 relabelings will take about "
                  r"(\d+[dhms] ?)+ at its speed so far;\n   -mode random -niter 10000 draws 10000 of them instead "
                  r"\(1/107374 as many\)", told)
    if not m:
        print("FAIL the estimate reads:", told)
        bad = 1
    if not any("exact enumeration needs 1073741824 relabelings" in s for s in seen):
        print("FAIL the design's warning is gone:", "".join(seen))
        bad = 1
left = [f for f in os.listdir(".") if f.startswith("long") or f.startswith(".ornutmp")]
if left:
    print("FAIL a stopped run left", left)
    bad = 1
sys.exit(bad)
PYEOF
