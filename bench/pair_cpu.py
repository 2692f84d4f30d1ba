#!/usr/bin/python3
"""Two commands timed in turns by the CPU time of the whole process.

  pair_cpu.py [--pairs N] [--name TEXT] OLD_COMMAND NEW_COMMAND

Each command is one string, split as a shell splits words (no shell runs
it; its output goes to /dev/null).  One untimed run of each, then N pairs
(default 11) of OLD then NEW; a run's cost is user + system seconds of the
finished child (os.wait4).  Prints both medians, the median of the N paired
ratios NEW/OLD and their range, and the median wall seconds.  A ratio taken
pair by pair holds while the machine's speed drifts; run it under flock
/tmp/bench.lock on a shared machine.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time


def cpu(cmd):
    t0 = time.monotonic()
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(cmd))
    return ru.ru_utime + ru.ru_stime, time.monotonic() - t0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--pairs", type=int, default=11)
    ap.add_argument("--name", default="")
    ap.add_argument("old")
    ap.add_argument("new")
    a = ap.parse_args()
    old, new = shlex.split(a.old), shlex.split(a.new)
    cpu(old), cpu(new)
    co, cn, wo, wn, r = [], [], [], [], []
    for _ in range(a.pairs):
        c1, w1 = cpu(old)
        c2, w2 = cpu(new)
        co.append(c1), cn.append(c2), wo.append(w1), wn.append(w2), r.append(c2 / c1)
    med = statistics.median
    print("  %s cpu old %.3f s  new %.3f s  new/old %.3f (pairs %.3f-%.3f, %d)  wall old %.3f s  new %.3f s" %
          (a.name, med(co), med(cn), med(r), min(r), max(r), a.pairs, med(wo), med(wn)), flush=True)


if __name__ == "__main__":
    main()
