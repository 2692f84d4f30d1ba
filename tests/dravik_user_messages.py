#!/usr/bin/python3
"""What Dravik tells its user: -help lists -overwrite and the assumptions
of the temporal nulls (noise independent between subjects) and of where
each subject has data; a region table that exists is refused naming
-overwrite; the progress lines of a run estimate the time left.

Usage: dravik_user_messages.py BINDIR WORKDIR
"""
import os
import re
import subprocess
import sys

import nibabel as nib
import numpy as np

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")


def run(bindir, work, argv):
    r = subprocess.run([os.path.join(bindir, "Dravik")] + argv, cwd=work, capture_output=True, text=True, env=ENV)
    if "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Dravik failed")
    return r


def main():
    bindir, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    bad = 0
    text = " ".join(run(bindir, work, ["-help"]).stdout.split())
    for want in ("-overwrite replace existing outputs",
                 "-temporal_null, -edges_nnull: noise stationary in time and independent between subjects",
                 "Data for every subject at every voxel: a series that is flat there (outside the subject's own mask) "
                 "takes no part there; values without data within one (a volume zero throughout the mask, exact zeros "
                 "that stand out of the series' own values, a stretch of equal values longer than they repeat by "
                 "chance) leave their time points out of every series there, or the subject where that keeps more "
                 "data, and ValidTR holds each voxel's count; a region's mean is formed over its voxels with data; a "
                 "pair map of a subject without data is NaN; the run warns with the counts (remedies: NaN coding with "
                 "-missing common, -zcensor)."):
        if want not in text:
            print("FAILED -help should say '%s'" % want)
            bad += 1
    rng = np.random.default_rng(3)
    shape, T = (20, 10, 4), 30
    rows = ["Subj InputFile"]
    for s in range(4):
        nib.save(nib.Nifti1Image(rng.standard_normal(shape + (T,)).astype(np.float32), np.eye(4)),
                 os.path.join(work, "s%d.nii" % s))
        rows.append("sub%d s%d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    atlas = np.ones(shape, np.int16)
    atlas[10:] = 2
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    open(os.path.join(work, "isc.roi.1D"), "w").close()
    r = run(bindir, work, ["-dataTableFile", "table.txt", "-prefix", "isc.nii", "-atlas", "atlas.nii"])
    if r.returncode != 1 or "Dravik: ROI summary 'isc.roi.1D' already exists; use -overwrite to replace it" not in r.stderr:
        print("FAILED an existing region table should be refused naming -overwrite:", r.returncode, r.stderr[-400:])
        bad += 1
    r = run(bindir, work, ["-dataTableFile", "table.txt", "-prefix", "isc.nii", "-overwrite", "-progress", "line",
                           "-nboot", "400"])
    lines = [ln for ln in r.stderr.splitlines() if "inference" in ln and "voxels complete (" in ln]
    left = [ln for ln in lines if re.search(r"voxels/s, (about( \d+[dhms])+|under 1s) left\)$", ln)]
    if r.returncode != 0 or len(lines) != 10 or len(left) != 9 or lines[-1].endswith("left)"):
        print("FAILED each progress line but the last should estimate the time left:", lines)
        bad += 1
    if bad:
        raise SystemExit("FAIL %d check(s)" % bad)


if __name__ == "__main__":
    main()
