#!/usr/bin/python3
"""Dravik's memory estimate beside the peak it measures, over its options.

  memory_estimate.py BINDIR WORKDIR [THREADS ...]

Fixtures (made under WORKDIR on first use; seed 13): 16 subjects of 200
time points on a 48 x 48 x 36 grid (82,944 voxels) as float NIfTI files
(read a block of volumes at a time) and the same data as short integers
with a scale factor (which are loaded whole), in two groups of 8, with a mask of half the grid
and a 12-region atlas; and 40 subjects of 300 time points on a 20 x 20 x
10 grid in two groups of 20, whose unit loop holds the most.  Each case runs at every thread count (default 1
and 8); its peak resident size is the child's ru_maxrss (wait4), its
estimate the preflight's "memory preflight estimates X GiB peak" line (the
peak is read by /usr/bin/time, so that no page of this script counts).
Printed per case: both, and estimate / peak; the run fails when a ratio
lies outside 0.9 .. 1.1.
"""
import os
import re
import subprocess
import sys

import nibabel as nib
import numpy as np

N, T, SHAPE = 16, 200, (48, 48, 36)

CASES = [
    ("full grid", "plain", []),
    ("mask", "plain", ["-mask", "mask.nii"]),
    ("mask loo", "plain", ["-mask", "mask.nii", "-isc_method", "loo"]),
    ("mask float16", "plain", ["-mask", "mask.nii", "-float16"]),
    ("mask spearman", "plain", ["-mask", "mask.nii", "-correlation", "spearman"]),
    ("mask nperm", "plain", ["-mask", "mask.nii", "-nperm", "2000"]),
    ("mask nboot", "plain", ["-mask", "mask.nii", "-nboot", "1000"]),
    ("mask save_pairwise", "plain", ["-mask", "mask.nii", "-save_pairwise", "PAIRS"]),
    ("mask atlas", "plain", ["-mask", "mask.nii", "-atlas", "atlas.nii"]),
    ("atlas roi_only", "plain", ["-atlas", "atlas.nii", "-roi_only"]),
    ("short full grid", "short", []),
    ("short mask", "short", ["-mask", "mask.nii"]),
    ("short mask float16", "short", ["-mask", "mask.nii", "-float16"]),
    ("short atlas roi_only", "short", ["-atlas", "atlas.nii", "-roi_only"]),
    ("many nperm", "many", ["-nperm", "5000"]),
    ("many nperm mean", "many", ["-nperm", "5000", "-summary", "fisher_mean"]),
    ("many nboot", "many", ["-nboot", "2000"]),
    ("many loo nperm", "many", ["-isc_method", "loo", "-nperm", "5000"]),
    ("many save_pairwise", "many", ["-save_pairwise", "PAIRS"]),
]


def make(work):
    if os.path.exists(os.path.join(work, "done")):
        return
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(13)
    shared = rng.standard_normal((SHAPE[0] * SHAPE[1] * SHAPE[2], T)).astype(np.float32)
    rows = {"plain": ["Subj Group InputFile"], "short": ["Subj Group InputFile"]}
    for s in range(N):
        x = (0.5 * shared + rng.standard_normal(shared.shape).astype(np.float32)).reshape(SHAPE + (T,))
        img = nib.Nifti1Image(x, np.eye(4))
        img.header.set_slope_inter(1, 0)
        nib.save(img, os.path.join(work, "s%02d.nii" % s))
        # short integers with a scale factor, as scanners write them: loaded whole
        q = nib.Nifti1Image(np.round(x * 1000).astype(np.int16), np.eye(4))
        q.header.set_slope_inter(0.001, 0)
        nib.save(q, os.path.join(work, "q%02d.nii" % s))
        for kind, name in (("plain", "s%02d.nii" % s), ("short", "q%02d.nii" % s)):
            rows[kind].append("sub%02d %s %s" % (s, "A" if s < N // 2 else "B", name))
    for kind in rows:
        with open(os.path.join(work, "table_%s.txt" % kind), "w") as f:
            f.write("\n".join(rows[kind]) + "\n")
    # many subjects on a small grid: the unit loop holds the most
    rows["many"] = ["Subj Group InputFile"]
    small = (20, 20, 10)
    common = rng.standard_normal(small + (300,)).astype(np.float32)
    for s in range(40):
        x = 0.5 * common + rng.standard_normal(common.shape).astype(np.float32)
        img = nib.Nifti1Image(x, np.eye(4))
        img.header.set_slope_inter(1, 0)
        nib.save(img, os.path.join(work, "m%02d.nii" % s))
        rows["many"].append("sub%02d %s m%02d.nii" % (s, "A" if s < 20 else "B", s))
    for kind in ("many",):
        with open(os.path.join(work, "table_%s.txt" % kind), "w") as f:
            f.write("\n".join(rows[kind]) + "\n")
    mask = np.zeros(SHAPE, np.int16)
    mask[:, :, : SHAPE[2] // 2] = 1
    nib.save(nib.Nifti1Image(mask, np.eye(4)), os.path.join(work, "mask.nii"))
    atlas = (np.arange(SHAPE[0])[:, None, None] * 12 // SHAPE[0] + 1) * np.ones(SHAPE, np.int16)
    nib.save(nib.Nifti1Image(atlas.astype(np.int16), np.eye(4)), os.path.join(work, "atlas.nii"))
    open(os.path.join(work, "done"), "w").close()


def run(binp, work, kind, extra, threads):
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    for f in os.listdir(out):
        os.unlink(os.path.join(out, f))
    args = [os.path.join(binp, "Dravik"), "-dataTable", "@" + os.path.join(work, "table_%s.txt" % kind),
            "-prefix", os.path.join(out, "isc.nii"), "-progress", "off"]
    args += [a.replace("PAIRS", os.path.join(out, "pairs")) if a == "PAIRS" else
             (os.path.join(work, a) if a.endswith(".nii") else a) for a in extra]
    env = dict(os.environ, ORNU_NUM_THREADS=str(threads), ORNU_DONT_LOGFILE="YES")
    # (run under /usr/bin/time, whose small process is the one forked: a child forked from this one would count
    # this process's pages in its peak before it runs Dravik)
    rss = os.path.join(work, "peak.txt")
    proc = subprocess.run(["/usr/bin/time", "-o", rss, "-f", "%M"] + args, cwd=work, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        sys.exit("Dravik failed: %s\n%s" % (" ".join(args), proc.stderr))
    m = re.search(r"memory preflight estimates ([0-9.]+) GiB peak", proc.stderr)
    if not m:
        sys.exit("no estimate printed: %s\n%s" % (" ".join(args), proc.stderr))
    return float(m.group(1)), int(open(rss).read().split()[-1]) / 1048576.0


def main():
    binp, work = sys.argv[1], sys.argv[2]
    threads = [int(t) for t in sys.argv[3:]] or [1, 8]
    make(work)
    print("== %d subjects x %d time points x %d voxels, seed 13" % (N, T, SHAPE[0] * SHAPE[1] * SHAPE[2]))
    bad = 0
    for name, kind, extra in CASES:
        for th in threads:
            est, peak = run(binp, work, kind, extra, th)
            r = est / peak
            flag = "" if 0.9 <= r <= 1.1 else "  OUTSIDE 0.9-1.1"
            bad += flag != ""
            print("  %-20s %2d threads: estimated %6.3f GiB, peak %6.3f GiB, estimate/peak %.3f%s" %
                  (name, th, est, peak, r, flag), flush=True)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
