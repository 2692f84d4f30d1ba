#!/usr/bin/python3
"""Pammick's one-sample sign flips with subjects in blocks that share a
map (sites, families, or maps made from overlapping data), and the remedy:
the one-sample test on the blocks' mean maps.

  pammick_blocks.py BINDIR WORK SEED STUDIES N BLOCKS [KEY=VALUE...]
      -> the share of voxels with p <= 0.05 (standard error over the
         studies), the share of studies with a family-wise p <= 0.05, and
         the share of studies in which Pammick warned (of anything but
         its switch to exact enumeration).

Every study draws new subjects: subject i of block k has the map
sqrt(c) B_k + sqrt(1 - c) e_i over bench/pammick_null's 1,000 independent
voxels (10 x 10 x 10), B_k and e_i standard normal, drawn anew for every
block and study, so c is the share of a subject's variance its block holds
(the intraclass correlation).  Nothing differs from 0.  The run is
bench/pammick_null's (-mode random -niter 499, so p = k/500; exact when
the sign patterns are fewer).

KEYs [defaults]:
  c       the block's share of the variance [0.3]
  means   1: the remedy, each block's mean map as one sample [0]
"""
import os
import shutil
import sys

import numpy as np

import sites
import pammick_null

DEFAULTS = dict(c="0.3", means="0")


def main(argv):
    if len(argv) < 7:
        raise SystemExit(__doc__)
    bindir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    seed, studies, n, nblocks = (int(v) for v in argv[3:7])
    o = dict(DEFAULTS)
    for item in argv[7:]:
        k, _, v = item.partition("=")
        if k not in o:
            raise SystemExit("unknown key " + k)
        o[k] = v
    c, means = float(o["c"]), o["means"] == "1"
    block = sites.layout(n, nblocks)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    hits, tests, fw, warned = [], [], 0, 0
    for st in range(studies):
        rng = np.random.default_rng([seed, st])
        shared = rng.standard_normal((nblocks,) + pammick_null.SHAPE)
        x = np.sqrt(c) * shared[block] + np.sqrt(1 - c) * rng.standard_normal((n,) + pammick_null.SHAPE)
        if means:
            x = sites.site_means(x, block)
        pammick_null.save(os.path.join(work, "a.nii"), np.moveaxis(x, 0, -1))
        d, log = pammick_null.pammick(bindir, work, ["-conditions", "1", "-stat", "onesample", "-brickwise",
                                                     "-input", "a.nii"], seed * 100003 + st)
        hits.append(int(np.sum(d[:, 2] <= sites.LEVEL))), tests.append(d.shape[0])
        fw += int(np.min(d[:, 3]) <= sites.LEVEL)
        warned += int(any("WARNING" in ln and "switches to -mode exact" not in ln for ln in log.splitlines()))
    p, se = sites.clustered_share(hits, tests)
    f, fse = sites.share(fw, studies)
    print("pammick onesample n=%d blocks=%d %s c=%s: p<=0.05 %.3f (se %.4f)  fwe %.3f (se %.3f)  warned %.2f "
          "[%d studies, seed %d]" % (n, nblocks, "block means" if means else "subjects", o["c"], p, se, f, fse,
                                     warned / studies, studies, seed), flush=True)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
