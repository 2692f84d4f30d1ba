#!/usr/bin/python3
"""Dravik's CPU time paired across builds on the same files.

pairs WORKDIR PAIRS THREADS CASES LABEL=BINDIR LABEL=BINDIR
    Each case at each thread count (a list such as 1,8): one untimed run
    of each build, the outputs checked (the two builds' bytes the same apart
    from each run's identity code and dates, every build's 1-thread output
    the same as its 8-thread one), then PAIRS pairs, the two builds run in
    turn (A B A B ...).  A run's CPU time is the user and system time of the
    whole process (all its threads, from wait4).  Printed per case: each
    build's median CPU and wall time and the median of the paired CPU ratios
    second / first, with their smallest and largest.  CASES is a list of the
    case names in CASES below, or all.  With DIFFER_OK set in the
    environment, outputs that differ between the builds (a build that
    changed a statistic) are marked DIFFER instead of failing the run.
callgrind WORKDIR CASE LABEL=BINDIR LABEL=BINDIR
    The instructions each build executes for CASE at one thread (valgrind's
    callgrind; the count does not depend on the machine's load) and their
    ratio second / first.

Fixtures (made under WORKDIR on first use, float32 NIfTI subjects made by
dravik_bench.write_subjects, a shared signal plus noise each; fixed seeds):
  store   20 subjects x 300 time points x 51,200 voxels (40 x 40 x 32), seed
          7, with a 9,600-voxel mask and a 16-region atlas (store_paths.py);
  loo150  20 subjects x 150 time points x 51,200 voxels (40 x 40 x 32),
          seed 3;
  grid20  20 subjects x 300 time points x 50,000 voxels (50 x 50 x 20), two
          groups of 10, seed 1, and 10 subjects x 100 time points x 17,280
          voxels (.nii.gz) for the temporal nulls (dravik_bench.py, run.sh's
          files);
  perm26  26 subjects x 200 time points x 2,000 voxels (20 x 20 x 5), two
          groups of 13, seed 2 (perm_paths.py's table26);
  small   20 subjects x 150 time points x 3,200 voxels (20 x 20 x 8), two
          groups of 10, seed 5;
  cond10, cond40  10 (seed 6) or 40 (seed 7) subjects x 100 time points x
          2,000 voxels (20 x 20 x 5) in two conditions of a stimulus each,
          every subject's gain drawn afresh per condition (the condition
          test's cases).
"""
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time

import nibabel as nib
import numpy as np

from dravik_bench import make as make_grid20
from dravik_bench import write_subjects
from store_paths import make as make_store

GROUPS10 = ["A" if s < 10 else "B" for s in range(20)]

def write_conditions(rng, d, ns, shape, t):
    """ns float32 subjects of shape x t in two conditions C1 and C2 (a
    stimulus each, every subject's gain drawn afresh per condition, plus
    noise), and their data table."""
    stim = rng.standard_normal((2,) + shape + (t,)).astype(np.float32)
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("Subj Condition InputFile\n")
        for s in range(ns):
            for c in range(2):
                gain = np.float32(0.6 * np.exp(0.5 * rng.standard_normal()))
                x = (gain * stim[c] + rng.standard_normal(shape + (t,), dtype=np.float32)).astype(np.float32)
                name = os.path.join(d, "c%02d_%d.nii" % (s, c + 1))
                nib.save(nib.Nifti1Image(x, np.eye(4)), name)
                f.write("s%02d C%d %s\n" % (s, c + 1, name))


FIXTURES = {
    "store": lambda d: make_store(d),
    "loo150": lambda d: write_subjects(np.random.default_rng(3), os.path.join(d, "table.txt"),
                                       os.path.join(d, "s%02d.nii"), 20, (40, 40, 32), 150),
    "grid20": lambda d: make_grid20(d),
    "perm26": lambda d: write_subjects(np.random.default_rng(2), os.path.join(d, "table.txt"),
                                       os.path.join(d, "b%02d.nii"), 26, (20, 20, 5), 200,
                                       ["A" if s < 13 else "B" for s in range(26)]),
    "small": lambda d: write_subjects(np.random.default_rng(5), os.path.join(d, "table.txt"),
                                      os.path.join(d, "s%02d.nii"), 20, (20, 20, 8), 150, GROUPS10),
    "cond10": lambda d: write_conditions(np.random.default_rng(6), d, 10, (20, 20, 5), 100),
    "cond40": lambda d: write_conditions(np.random.default_rng(7), d, 40, (20, 20, 5), 100),
}

# name: (fixture, arguments; FIX stands for the fixture's folder)
CASES = {
    # Leave-one-out ISC without resampling.
    "loo150": ("loo150", "-dataTable @FIX/table.txt -isc_method loo"),
    "loo_nomask": ("store", "-dataTable @FIX/table.txt -isc_method loo"),
    "loo_mask": ("store", "-dataTable @FIX/table.txt -isc_method loo -mask FIX/mask9600.nii"),
    "loo_float16": ("store", "-dataTable @FIX/table.txt -isc_method loo -float16"),
    "loo_roi": ("store", "-dataTable @FIX/table.txt -isc_method loo -atlas FIX/atlas16.nii -roi_only"),
    "loo_atlas": ("store", "-dataTable @FIX/table.txt -isc_method loo -atlas FIX/atlas16.nii"),
    "loo_grid": ("grid20", "-dataTable @FIX/table.txt -isc_method loo"),
    "loo_small": ("small", "-dataTable @FIX/table.txt -isc_method loo"),
    # Pairwise ISC without resampling.
    "pairwise150": ("loo150", "-dataTable @FIX/table.txt"),
    "pairwise_grid": ("grid20", "-dataTable @FIX/table.txt"),
    "pairwise_small": ("small", "-dataTable @FIX/table.txt"),
    # Group relabellings (-nperm): the studentised statistic.
    "perm10k_median": ("small", "-dataTable @FIX/table.txt -nperm 10000 -summary median"),
    "perm10k_mean": ("small", "-dataTable @FIX/table.txt -nperm 10000 -summary fisher_mean"),
    "perm20_median": ("grid20", "-dataTable @FIX/table.txt -nperm 1000 -summary median"),
    "perm20_mean": ("grid20", "-dataTable @FIX/table.txt -nperm 1000 -summary fisher_mean"),
    "perm26_median": ("perm26", "-dataTable @FIX/table.txt -nperm 2000 -summary median"),
    "perm26_mean": ("perm26", "-dataTable @FIX/table.txt -nperm 2000 -summary fisher_mean"),
    "loo_perm_median": ("small", "-dataTable @FIX/table.txt -isc_method loo -nperm 1000 -summary median"),
    "loo_perm_mean": ("small", "-dataTable @FIX/table.txt -isc_method loo -nperm 1000 -summary fisher_mean"),
    # Shorter forms of the above for callgrind.
    "perm1k_median": ("small", "-dataTable @FIX/table.txt -nperm 1000 -summary median"),
    "perm1k_mean": ("small", "-dataTable @FIX/table.txt -nperm 1000 -summary fisher_mean"),
    "loo_perm200_median": ("small", "-dataTable @FIX/table.txt -isc_method loo -nperm 200 -summary median"),
    "loo_perm200_mean": ("small", "-dataTable @FIX/table.txt -isc_method loo -nperm 200 -summary fisher_mean"),
    # The other resampling paths.
    "boot_pairwise": ("small", "-dataTable @FIX/table.txt -nboot 1000"),
    "boot_loo": ("small", "-dataTable @FIX/table.txt -isc_method loo -nboot 1000"),
    "shift1000": ("grid20", "-dataTable @FIX/temporal.txt -temporal_null timeshift -nnull 1000"),
    "phase1000": ("grid20", "-dataTable @FIX/temporal.txt -mask FIX/mask480.nii -temporal_null phase -nnull 1000"),
    # The condition test (a changed test: run with DIFFER_OK).
    "cond10_median": ("cond10", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000"),
    "cond10_mean": ("cond10", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000 -summary fisher_mean"),
    "cond10_loo_median": ("cond10", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000 -isc_method loo"),
    "cond10_loo_mean": ("cond10", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000 -isc_method loo "
                        "-summary fisher_mean"),
    "cond40_median": ("cond40", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000"),
    "cond40_mean": ("cond40", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000 -summary fisher_mean"),
    "cond40_loo_median": ("cond40", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000 -isc_method loo"),
    "cond40_loo_mean": ("cond40", "-dataTable @FIX/table.txt -condition_contrast C1 C2 -ncondperm 1000 -isc_method loo "
                        "-summary fisher_mean"),
}

RUN_STAMPS = [
    (re.compile(rb'self_idcode="[^"]*"'), b'self_idcode=""'),
    (re.compile(rb'"[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}"'), b'"DATE"'),
    (re.compile(rb'\[[^\]\n]*: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\]'), b'[STAMP]'),
]


def blanked(path):
    with open(path, "rb") as f:
        data = f.read()
    for pattern, blank in RUN_STAMPS:
        data = pattern.sub(blank, data)
    return data


def fixture(work, name):
    d = os.path.join(work, name)
    if not os.path.exists(os.path.join(d, "done")):
        os.makedirs(d, exist_ok=True)
        FIXTURES[name](d)
        open(os.path.join(d, "done"), "w").close()
    # Read from the page cache by every run, the first one included.
    for f in sorted(os.listdir(d)):
        if f.endswith(".nii") or f.endswith(".nii.gz"):
            with open(os.path.join(d, f), "rb") as h:
                while h.read(1 << 24):
                    pass
    return d


def run(binary, args, folder, threads):
    """One run in its own folder: its CPU seconds (user + system) and wall."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    env = dict(os.environ, ORNU_DONT_LOGFILE="YES", OMP_NUM_THREADS=str(threads), ORNU_NUM_THREADS=str(threads))
    cmd = [os.path.join(binary, "Dravik")] + args + ["-quiet", "-progress", "off", "-prefix", "out.nii"]
    with open(os.path.join(folder, "log.txt"), "wb") as log:
        t0 = time.time()
        p = subprocess.Popen(cmd, cwd=folder, stdout=log, stderr=subprocess.STDOUT, env=env)
        _, status, ru = os.wait4(p.pid, 0)
        wall = time.time() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("** %s failed (%d) in %s: %s" % (" ".join(cmd), p.returncode, folder,
                                                   open(os.path.join(folder, "log.txt")).read()[-500:]))
    return ru.ru_utime + ru.ru_stime, wall


def case_args(work, name):
    fix, args = CASES[name]
    d = fixture(work, fix)
    return args.replace("FIX", d).split()


def outputs(folder):
    return sorted(f for f in os.listdir(folder) if f not in ("log.txt", "cg.out"))


def same_outputs(f1, f2):
    """The names of the outputs that differ between two run folders."""
    a, b = outputs(f1), outputs(f2)
    if a != b:
        return ["files %s / %s" % (a, b)]
    return [f for f in a if blanked(os.path.join(f1, f)) != blanked(os.path.join(f2, f))]


def pairs(work, npairs, threads, names, builds, check_same):
    work = os.path.abspath(work)
    print("== machine: %d processors; load %s" % (os.cpu_count(), open("/proc/loadavg").read().split()[:3]))
    print("%-16s %3s %5s %12s %12s %9s %9s %s" % ("case", "thr", "pairs", builds[0][0] + " cpu", builds[1][0] + " cpu",
                                                 "wall 1st", "wall 2nd", "cpu ratio median (min-max) outputs"))
    bad = False
    for name in names:
        args = case_args(work, name)
        for nt in threads:
            folders = [os.path.join(work, "runs", "%s_%s_%d" % (name, lab, nt)) for lab, _ in builds]
            for (lab, b), f in zip(builds, folders):
                run(b, args, f, nt)
            diff = same_outputs(folders[0], folders[1])
            same = "same" if not diff else "DIFFER"
            if diff and check_same:
                bad = True
                print("** %s %d threads: %s differ between %s and %s" % (name, nt, diff, builds[0][0], builds[1][0]))
            if nt != threads[0]:
                for (lab, _), f in zip(builds, folders):
                    ref = os.path.join(work, "runs", "%s_%s_%d" % (name, lab, threads[0]))
                    diff = same_outputs(ref, f)
                    if diff:
                        bad = True
                        print("** %s %s: %s differ between %d and %d threads" % (name, lab, diff, threads[0], nt))
            cpu = [[], []]
            wall = [[], []]
            for _ in range(npairs):
                for k, ((lab, b), f) in enumerate(zip(builds, folders)):
                    c, w = run(b, args, f + "_t", nt)
                    cpu[k].append(c)
                    wall[k].append(w)
            ratios = [cpu[1][i] / cpu[0][i] for i in range(npairs)]
            print("%-16s %3d %5d %10.3f s %10.3f s %7.3f s %7.3f s %.3f (%.3f-%.3f) %s" % (
                name, nt, npairs, statistics.median(cpu[0]), statistics.median(cpu[1]), statistics.median(wall[0]),
                statistics.median(wall[1]), statistics.median(ratios), min(ratios), max(ratios), same), flush=True)
    print("== load after: %s" % open("/proc/loadavg").read().split()[:3])
    if bad:
        sys.exit(1)


def callgrind(work, name, builds):
    work = os.path.abspath(work)
    args = case_args(work, name)
    counts = []
    for lab, b in builds:
        folder = os.path.join(work, "runs", "cg_%s_%s" % (name, lab))
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        env = dict(os.environ, ORNU_DONT_LOGFILE="YES", OMP_NUM_THREADS="1", ORNU_NUM_THREADS="1")
        cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=cg.out", os.path.join(b, "Dravik")] + args + \
            ["-quiet", "-progress", "off", "-prefix", "out.nii"]
        p = subprocess.run(cmd, cwd=folder, env=env, capture_output=True, text=True)
        m = re.search(r"Collected : (\d+)", p.stderr)
        if p.returncode != 0 or m is None:
            sys.exit("** callgrind of %s failed:\n%s" % (lab, p.stderr[-800:]))
        counts.append(int(m.group(1)))
        print("%-16s %-10s %15d instructions" % (name, lab, counts[-1]), flush=True)
    diff = same_outputs(*(os.path.join(work, "runs", "cg_%s_%s" % (name, lab)) for lab, _ in builds))
    print("%-16s %s / %s: %.4f%s" % (name, builds[1][0], builds[0][0], counts[1] / counts[0],
                                     "" if not diff else "  ** outputs differ: %s" % diff))


def parse_builds(items):
    builds = [(s.split("=", 1)[0], os.path.abspath(s.split("=", 1)[1])) for s in items]
    if len(builds) != 2:
        sys.exit("** two LABEL=BINDIR builds, the reference first")
    return builds


if __name__ == "__main__":
    if len(sys.argv) >= 8 and sys.argv[1] == "pairs":
        check_same = os.environ.get("DIFFER_OK", "") == ""
        cases = list(CASES) if sys.argv[5] == "all" else sys.argv[5].split(",")
        for c in cases:
            if c not in CASES:
                sys.exit("** unknown case %s (cases: %s)" % (c, " ".join(CASES)))
        pairs(sys.argv[2], int(sys.argv[3]), [int(t) for t in sys.argv[4].split(",")], cases,
              parse_builds(sys.argv[6:]), check_same)
    elif len(sys.argv) == 6 and sys.argv[1] == "callgrind":
        callgrind(sys.argv[2], sys.argv[3], parse_builds(sys.argv[4:]))
    else:
        sys.exit(__doc__)
