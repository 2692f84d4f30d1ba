#!/usr/bin/python3
"""What the Pammick tests share: maps saved as NIfTI (subjects first, as one
multi-brick dataset), skewed maps, a run of Pammick that must succeed, and
cases checked one by one."""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def skewed(rng, n, s, shape=(10, 10, 10)):
    """n gamma maps of skewness s (left-tailed where s < 0), mean 0, spread 1."""
    k = 4.0 / (s * s)
    x = (rng.gamma(k, 1.0, (n,) + tuple(shape)) - k) / np.sqrt(k)
    return x if s > 0 else -x


def bricks(work, name, x):
    """Maps x (subjects, nx, ny, nz) as one dataset of a brick a subject."""
    save(os.path.join(work, name), np.moveaxis(x, 0, -1))
    return name


def run_pammick(bindir, work, args, niter):
    """Pammick's standard error of a run of -brickwise inputs with niter
    random relabelings; a failure or a sanitizer's report ends the test."""
    out = os.path.join(work, "r.nii")
    if os.path.exists(out):
        os.remove(out)
    r = subprocess.run([os.path.join(bindir, "Pammick")] + list(args) +
                       ["-brickwise", "-mode", "random", "-niter", str(niter), "-prefix", out],
                       cwd=work, capture_output=True, text=True)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Pammick exited with status %d" % r.returncode)
    return r.stderr


class Checks:
    """Cases checked one by one: each prints ok or FAIL with its name, and a
    failing one the end of its log; fail is 1 once any has failed."""

    def __init__(self):
        self.fail = 0

    def __call__(self, name, ok, log):
        print("%s %s" % ("ok  " if ok else "FAIL", name))
        if not ok:
            sys.stdout.write(log[-3000:] + "\n")
            self.fail = 1
