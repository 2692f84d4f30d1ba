#!/usr/bin/python3
"""Subjects whose series have different time steps (5 at 2 s beside 5 at
0.5 s, equal counts): Dravik and Quorrel's continuous IS-RSA read them time
point by time point together, and say so once, naming both subjects' steps;
equal steps (2 s and 2000 ms) say nothing.

Usage: time_steps.py BINDIR WORKDIR
"""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")


def save(path, data, step, unit="sec"):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_xyzt_units("mm", unit)
    img.header["pixdim"][4] = step
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def run(bindir, prog, work, argv):
    r = subprocess.run([os.path.join(bindir, prog)] + argv, cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("%s failed with status %d" % (prog, r.returncode))
    return " ".join(r.stderr.split())


def case(bindir, work, steps, want):
    """steps: each subject's (step, unit); want: the words the warning holds, or None for no warning."""
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(5)
    shape, T = (3, 3, 2), 20
    atlas = np.zeros(shape, np.int16)
    atlas[0:2] = 1
    atlas[2] = 2
    save(os.path.join(work, "atlas.nii"), atlas, 0.0)
    rows = ["Subj score InputFile"]
    for s, (step, unit) in enumerate(steps):
        save(os.path.join(work, "s%d.nii" % s), rng.standard_normal(shape + (T,)), step, unit)
        rows.append("sub%d %d s%d.nii" % (s, s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    bad = 0
    dravik = run(bindir, "Dravik", work, ["-dataTableFile", "table.txt", "-prefix", "isc.nii", "-overwrite", "-quiet"])
    quorrel = run(bindir, "Quorrel", work, ["-dataTableFile", "table.txt", "-mask", "atlas.nii", "-model", "score",
                                            "score:absdiff", "-nperm", "100", "-prefix", "is", "-overwrite"])
    for prog, err, words in (("Dravik", dravik, want and want[0]), ("Quorrel", quorrel, want and want[1])):
        said = "differ in time step" in err
        if words is None and said:
            print("FAILED", prog, "warned of time steps that agree:", err[-600:])
            bad += 1
        elif words is not None and (err.count("differ in time step") != 1 or words not in err):
            print("FAILED", prog, "should say once '%s':" % words, err[-900:])
            bad += 1
    return bad


def main():
    bindir, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    mixed = [(2.0, "sec")] * 5 + [(0.5, "sec")] * 5
    bad = case(bindir, os.path.join(work, "mixed"), mixed, (
        "Dravik: Subj sub0, condition All and Subj sub5, condition All differ in time step (2 s vs 0.5 s; 5 inputs at "
        "another step than the first's)",
        "Quorrel: 's0.nii' and 's5.nii' differ in time step (2 s vs 0.5 s)"))
    same = [(2.0, "sec")] * 5 + [(2000.0, "msec")] * 5
    bad += case(bindir, os.path.join(work, "same"), same, None)
    if bad:
        raise SystemExit("FAIL %d check(s)" % bad)


if __name__ == "__main__":
    main()
