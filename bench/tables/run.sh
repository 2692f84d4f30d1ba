#!/bin/sh
# What a data table file that is not one costs before its refusal: a
# one-column .1D of 24 MB and one of 47.5 MB (a number per line), and the
# 24 MB one under an "InputFile" header, given to Dravik and Quorrel as
# -dataTableFile, each run REPS times (default 5);
# prints the peak resident size (MB) and the wall time (s) of every run,
# then their means and standard errors per file and program.
#   bench/tables/run.sh BINDIR [REPS] [WORKDIR]
# BINDIR holds Dravik and Quorrel (build-release/bin, or an older build's to
# compare).  The files are made by numpy with seed 1.
set -e
BIN=${1:?usage: run.sh BINDIR [REPS] [WORKDIR]}
REPS=${2:-5}
WORK=${3:-$(mktemp -d /tmp/table_bench_XXXXXX)}
mkdir -p "$WORK"
PY=${ORNU_PYTHON:-/usr/bin/python3}
"$PY" - "$WORK" <<'PY'
import os, sys, numpy as np
work = sys.argv[1]
rng = np.random.default_rng(1)
for name, mb, head in (("t24.1D", 24.0, ""), ("t47.1D", 47.5, ""), ("h24.1D", 24.0, "InputFile\n")):
    p = os.path.join(work, name)
    if os.path.exists(p):
        continue
    with open(p, "w") as f:
        f.write(head)
        while f.tell() < mb * 1e6:
            f.write("\n".join("%.5f" % v for v in rng.standard_normal(100000)) + "\n")
PY
echo "load: $(uptime)"
: > "$WORK/runs.txt"
for f in t24.1D t47.1D h24.1D; do
  for prog in Dravik Quorrel; do
    for r in $(seq "$REPS"); do
      /usr/bin/time -f "%M %e" -o "$WORK/time.txt" "$BIN/$prog" -dataTableFile "$WORK/$f" -prefix "$WORK/out" \
        > /dev/null 2> "$WORK/err.txt" || true
      echo "$f $prog $(tail -n 1 "$WORK/time.txt") $(grep -m1 'ERROR' "$WORK/err.txt" | cut -c1-60)" >> "$WORK/runs.txt"
    done
  done
done
cat "$WORK/runs.txt"
"$PY" - "$WORK/runs.txt" <<'PY'
import sys, collections, numpy as np
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    w = line.split()
    runs[(w[0], w[1])].append((float(w[2]) / 1024.0, float(w[3])))
for (f, prog), v in runs.items():
    a = np.array(v)
    se = a.std(axis=0, ddof=1) / np.sqrt(len(a)) if len(a) > 1 else np.zeros(2)
    print("%s %-7s peak %.1f MB (SE %.1f), %.3f s (SE %.3f), %d runs" % (f, prog, a[:, 0].mean(), se[0],
                                                                       a[:, 1].mean(), se[1], len(a)))
PY
