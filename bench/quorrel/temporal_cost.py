#!/usr/bin/python3
"""The CPU cost of Quorrel's temporal nulls and joint tests in one build
against a named earlier one, on the same files, the builds in turn.

  temporal_cost.py OLD_BINDIR NEW_BINDIR [--work DIR] [--pairs N]
                   [--threads 1,8] [--designs a,b,...] [--same REF_BINDIR]

The study (made once per WORK by bench/joint_null/joint_null.py make, seed
8): 20 subjects, 30 regions, 120 time points, the "mixed" design (log-normal
gains, uneven signal-to-noise, uneven loadings of both kinds, differing
autocorrelation, t3 noise, one outlying subject); two models of one score
(ma b:annak, mn b:nn) and one nuisance column c1 correlated 0.7 with it.
Every run is IS-RSA with -seed 3 -no_dset.  The designs:

  joint_shift   -model_joint -ortvec c1 -null timeshift -nperm 5000
  joint_phase   -model_joint -ortvec c1 -null phase -nperm 500
  ortvec_shift  -ortvec c1 -null timeshift -nperm 5000 (each model beside c1)
  ortvec_phase  -ortvec c1 -null phase -nperm 500
  contr_shift   -model_contrast ma-mn -null timeshift -nperm 5000 (plain
                comparisons and their contrast)
  contr_phase   -model_contrast ma-mn -null phase -nperm 500
  joint_sl      joint_shift over searchlights of radius 4 on the 30 regions'
                line
  joint_labels  -model_joint -ortvec c1 -nperm 50000 (subject relabelling)

For every design and thread count (ORNU_NUM_THREADS) one untimed run of
each build, then N pairs (default 11) of OLD then NEW.  A run's cost is the
CPU time of the whole process (user + system, from the operating system's
accounting of the finished child, os.wait4); each line prints both builds'
median CPU and wall seconds, the median of the N paired ratios NEW/OLD and
their range.  A ratio from pairs holds when the machine's speed drifts;
run it under flock /tmp/bench.lock on a shared machine.  After the timing,
NEW's report at every thread count is compared byte for byte with its
report at the first, and, with --same, with REF_BINDIR's (the build before
a change that must keep every byte).

--callgrind N counts instructions instead, a measure that load does not
move: each build runs each design once at one thread under valgrind's
callgrind with -nperm N in place of the design's (valgrind runs no AVX-512,
so the builds take their AVX2 or plain code), and each line prints both
counts and their ratio.
"""
import argparse
import filecmp
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = ["-model", "ma", "b:annak", "-model", "mn", "b:nn"]
DESIGNS = {
    "joint_shift": ["-model_joint", "-ortvec", "c1", "-null", "timeshift", "-nperm", "5000"],
    "joint_phase": ["-model_joint", "-ortvec", "c1", "-null", "phase", "-nperm", "500"],
    "ortvec_shift": ["-ortvec", "c1", "-null", "timeshift", "-nperm", "5000"],
    "ortvec_phase": ["-ortvec", "c1", "-null", "phase", "-nperm", "500"],
    "contr_shift": ["-model_contrast", "ma-mn", "-null", "timeshift", "-nperm", "5000"],
    "contr_phase": ["-model_contrast", "ma-mn", "-null", "phase", "-nperm", "500"],
    "joint_sl": ["-model_joint", "-ortvec", "c1", "-null", "timeshift", "-nperm", "5000", "-searchlight", "4"],
    "joint_labels": ["-model_joint", "-ortvec", "c1", "-nperm", "50000"],
}


def make(work):
    if os.path.exists(os.path.join(work, "table.txt")):
        return
    py = os.environ.get("ORNU_PYTHON", "/usr/bin/python3")
    subprocess.run([py, os.path.join(HERE, "..", "joint_null", "joint_null.py"), "make", work, "8", "20", "joint",
                    "1", "1", "30", "design=mixed", "T=120"], check=True, stdout=subprocess.DEVNULL)


def run(binary, work, args, threads, prefix, wrap=()):
    """CPU and wall seconds of one run; its report is WORK/PREFIX.rsa.1D."""
    cmd = list(wrap) + [binary, "-mask", os.path.join(work, "atlas.nii"), "-dataTableFile", os.path.join(work, "table.txt"),
           "-seed", "3", "-no_dset", "-quiet", "-overwrite", "-prefix", os.path.join(work, prefix)] + MODELS + args
    env = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NUM_THREADS=str(threads))
    with open(os.path.join(work, prefix + ".log"), "w") as log:
        t0 = time.monotonic()
        proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        _, status, ru = os.wait4(proc.pid, 0)
        wall = time.monotonic() - t0
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("failed (%d): %s (see %s.log)" % (proc.returncode, " ".join(cmd), prefix))
    return ru.ru_utime + ru.ru_stime, wall


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--work", default=None)
    ap.add_argument("--pairs", type=int, default=11)
    ap.add_argument("--threads", default="1,8")
    ap.add_argument("--designs", default=",".join(DESIGNS))
    ap.add_argument("--same", default=None)
    ap.add_argument("--callgrind", type=int, default=0)
    a = ap.parse_args()
    old, new = (os.path.join(os.path.abspath(d), "Quorrel") for d in (a.old, a.new))
    work = os.path.abspath(a.work or "/tmp/quorrel_temporal_cost")
    os.makedirs(work, exist_ok=True)
    make(work)
    threads = [int(t) for t in a.threads.split(",")]
    designs = a.designs.split(",")
    if a.callgrind:
        return callgrind(old, new, work, designs, a.callgrind)
    print("== load: %s" % open("/proc/loadavg").read().split()[:3], flush=True)
    print("   old %s\n   new %s" % (old, new), flush=True)
    for d in designs:
        for th in threads:
            run(old, work, DESIGNS[d], th, "old_%s_%d" % (d, th))
            run(new, work, DESIGNS[d], th, "new_%s_%d" % (d, th))
            co, cn, wo, wn, r = [], [], [], [], []
            for _ in range(a.pairs):
                c1, w1 = run(old, work, DESIGNS[d], th, "old_%s_%d" % (d, th))
                c2, w2 = run(new, work, DESIGNS[d], th, "new_%s_%d" % (d, th))
                co.append(c1), cn.append(c2), wo.append(w1), wn.append(w2), r.append(c2 / c1)
            med = statistics.median
            print("  %-12s %d thr  cpu old %6.3f s  new %6.3f s  new/old %.3f (pairs %.3f-%.3f)  "
                  "wall old %6.3f new %6.3f" % (d, th, med(co), med(cn), med(r), min(r), max(r), med(wo), med(wn)),
                  flush=True)
    print("== load: %s" % open("/proc/loadavg").read().split()[:3])
    for d in designs:
        first = os.path.join(work, "new_%s_%d.rsa.1D" % (d, threads[0]))
        for th in threads[1:]:
            same = filecmp.cmp(first, os.path.join(work, "new_%s_%d.rsa.1D" % (d, th)), shallow=False)
            print("  %-12s new at %d and %d threads: %s" % (d, threads[0], th, "same bytes" if same else "** DIFFER"))
        if a.same:
            ref = os.path.join(os.path.abspath(a.same), "Quorrel")
            for th in threads:
                run(ref, work, DESIGNS[d], th, "ref_%s_%d" % (d, th))
                same = filecmp.cmp(os.path.join(work, "ref_%s_%d.rsa.1D" % (d, th)),
                                   os.path.join(work, "new_%s_%d.rsa.1D" % (d, th)), shallow=False)
                print("  %-12s new and %s at %d thread(s): %s" % (d, a.same, th,
                                                                 "same bytes" if same else "** DIFFER"))


def callgrind(old, new, work, designs, nperm):
    """Instructions of each build on each design, one thread, -nperm NPERM."""
    print("== instructions (callgrind, one thread, -nperm %d)" % nperm, flush=True)
    for d in designs:
        args = list(DESIGNS[d])
        args[args.index("-nperm") + 1] = str(nperm)
        count = []
        for tag, b in (("old", old), ("new", new)):
            prefix = "cg_%s_%s" % (tag, d)
            out = os.path.join(work, prefix + ".callgrind")
            run(b, work, args, 1, prefix, ("valgrind", "--tool=callgrind", "--callgrind-out-file=" + out))
            with open(os.path.join(work, prefix + ".log")) as f:
                got = [ln for ln in f if "Collected :" in ln]
            count.append(int(got[-1].split()[-1]))
        print("  %-12s old %14d  new %14d  new/old %.3f" % (d, count[0], count[1], count[1] / count[0]), flush=True)


if __name__ == "__main__":
    main()
