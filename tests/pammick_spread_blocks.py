#!/usr/bin/python3
"""Pammick's judgement of two groups' spreads and of an outlying subject,
held against numpy's reckoning of the same quantities
(pammick_spread_oracle.py): the blocks that miss and their ratio where each
group's residuals are scaled to the variance they estimate (groups of 5
and 60, the first 1.2 times as spread), blocks laid out along the grid's
own axes (a 20 x 10 x 10 grid whose halves differ along x), a mask too
small for any block judged whole (216 voxels) or said to be unjudged (20
voxels), the pieces of a mask too small for blocks judged together beside
its full blocks (named where they miss, or, too few to judge, their share
of the mask named; within their noise, silent), and the outlying subject's
ratio named as what it is.

Usage: pammick_spread_blocks.py BINDIR WORKDIR
"""
import math
import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pammick_spread_oracle as oracle  # noqa: E402
from pammick_fixtures import Checks, bricks, run_pammick, save  # noqa: E402


def pammick(bindir, work, a, b, extra=()):
    return run_pammick(bindir, work, ["-conditions", "2", "-cond_labels", "A", "B", "-input", a, "-input", b,
                                      "-stat", "twosample", "-method", "shuffle", "-contrast", "A", "B"] + list(extra),
                       99)


def missing(bl, na, nb, misses):
    """numpy's missing blocks on the side the warning quotes: their count,
    voxels and standard deviation ratio A/B; misses(ratio) says whether the
    measured rows at a block's ratio miss the level."""
    bd = oracle.bound(na, nb)
    side = {0: [], 1: []}
    for n, t, lr in bl:
        ratio = math.exp(0.5 * lr)
        if abs(t) > bd and misses(ratio):
            side[int(ratio > 1.0)].append((n, lr))
    s = 1 if sum(n for n, _ in side[1]) >= sum(n for n, _ in side[0]) else 0
    vox = sum(n for n, _ in side[s])
    ratio = math.exp(0.5 * sum(n * lr for n, lr in side[s]) / vox) if vox else float("nan")
    return len(side[0]) + len(side[1]), len(side[s]), vox, ratio


def block_and_cubes(count, side, start):
    """A mask of one full block (x, y, z < 5) and cubes of side voxels in
    count other blocks, each at start (or start + 5) along every axis; and
    the cubes alone."""
    cubes = np.zeros((10, 10, 10), bool)
    for k in range(1, count + 1):
        x, y, z = (start + 5 * ((k >> a) & 1) for a in range(3))
        cubes[x:x + side, y:y + side, z:z + side] = True
    mask = cubes.astype(np.uint8)
    mask[:5, :5, :5] = 1
    return mask, cubes


def groups(seed, na, nb, sd):
    """Groups of na maps of spread sd (per voxel) and nb of spread 1."""
    rng = np.random.default_rng(seed)
    return (sd * rng.standard_normal((na, 10, 10, 10))).astype(np.float32), \
        rng.standard_normal((nb, 10, 10, 10)).astype(np.float32)


def spread_text(log):
    m = re.search(r"standard deviation of A ([0-9.]+) times that of B (in (\d+) of (\d+) blocks of neighbouring "
                  r"voxels, (\d+) of the mask's (\d+) voxels|over the whole mask of (\d+) voxels)", log)
    return m


def main():
    bindir, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    check = Checks()

    # Groups of 5 and 60, the first 1.2 times as spread: each subject's
    # residuals scaled by g / (g - 1) put two of the blocks beyond the 0.001
    # level at a ratio whose rows miss it (1.5 and more at 5 and 60); without
    # the scaling the group of 5 reads quieter than it is and none is.
    rng = np.random.default_rng(2)
    A = (1.2 * rng.standard_normal((5, 10, 10, 10))).astype(np.float32)
    B = rng.standard_normal((60, 10, 10, 10)).astype(np.float32)
    bl, _ = oracle.blocks(A, B)
    nmiss, k, vox, ratio = missing(bl, 5, 60, lambda r: r > math.sqrt(1.5))
    want = nmiss >= oracle.sizeable(len(bl))
    log = pammick(bindir, work, bricks(work, "a12.nii", A), bricks(work, "b60.nii", B))
    m = spread_text(log)
    check("5 and 60 at 1.2 times the spread: %d of %d blocks miss (numpy)" % (k, len(bl)),
          want and m is not None and m.group(3) == str(k) and m.group(4) == str(len(bl)) and
          m.group(5) == str(vox) and m.group(1) == "%.2f" % ratio, log)

    # A 20 x 10 x 10 grid, the first group 3 times as spread for x < 10 and a
    # third as spread for x >= 10: blocks laid along x keep the halves apart.
    rng = np.random.default_rng(7)
    sd = np.ones((20, 10, 10))
    sd[:10] = 3.0
    sd[10:] = 1.0 / 3.0
    A = (sd * rng.standard_normal((13, 20, 10, 10))).astype(np.float32)
    B = rng.standard_normal((13, 20, 10, 10)).astype(np.float32)
    bl, _ = oracle.blocks(A, B)
    nmiss, k, vox, ratio = missing(bl, 13, 13, lambda r: abs(math.log(r)) > math.log(1.5))
    log = pammick(bindir, work, bricks(work, "ax.nii", A), bricks(work, "bx.nii", B))
    m = spread_text(log)
    check("20 x 10 x 10, halves along x: %d of %d blocks, %d voxels (numpy)" % (k, len(bl), vox),
          m is not None and (m.group(3), m.group(4), m.group(5), m.group(6)) ==
          (str(k), str(len(bl)), str(vox), "2000") and m.group(1) == "%.2f" % ratio, log)

    # A 6 x 6 x 6 region astride the blocks (none holds 32 of its voxels),
    # groups of 5 and 30 of spreads 3 and 1: the mask is judged whole.
    rng = np.random.default_rng(11)
    A = (3.0 * rng.standard_normal((5, 10, 10, 10))).astype(np.float32)
    B = rng.standard_normal((30, 10, 10, 10)).astype(np.float32)
    region = np.zeros((10, 10, 10), np.uint8)
    region[2:8, 2:8, 2:8] = 1
    save(os.path.join(work, "region.nii"), region)
    bl, whole = oracle.blocks(A, B, region)
    a5, b30 = bricks(work, "a5.nii", A), bricks(work, "b30.nii", B)
    log = pammick(bindir, work, a5, b30, ["-mask", "region.nii"])
    m = spread_text(log)
    check("a 216-voxel region judged whole: ratio %.2f (numpy)" % math.exp(0.5 * bl[0][2]),
          whole and len(bl) == 1 and abs(bl[0][1]) > oracle.bound(5, 30) and m is not None and
          m.group(7) == "216" and m.group(1) == "%.2f" % math.exp(0.5 * bl[0][2]) and "use -unpooled" in log, log)
    # ... and a 20-voxel one, too small to judge, is said to be unjudged
    small = np.zeros((10, 10, 10), np.uint8)
    small[2:7, 2:6, 4] = 1
    save(os.path.join(work, "small.nii"), small)
    log = pammick(bindir, work, a5, b30, ["-mask", "small.nii"])
    check("a 20-voxel region: the spreads were not judged",
          "the groups' spreads were not judged (the mask has 20 voxels" in log and "spreads differ" not in log, log)
    # -unpooled, which does not assume equal spreads, says nothing of it
    log = pammick(bindir, work, a5, b30, ["-mask", "small.nii", "-unpooled"])
    check("a 20-voxel region under -unpooled: nothing said", "not judged" not in log, log)

    # One full block and seven 3 x 3 x 3 regions, each in a block of its
    # own (27 voxels, too few for a block); the first group 3 times as
    # spread in the regions only: the regions are judged together.
    regions, cubes = block_and_cubes(7, 3, 1)
    save(os.path.join(work, "regions.nii"), regions)
    A, B = groups(13, 5, 30, np.where(cubes, 3.0, 1.0))
    bl, _ = oracle.blocks(A, B, regions)
    pc = oracle.pieces(A, B, regions)
    log = pammick(bindir, work, bricks(work, "ar.nii", A), bricks(work, "br.nii", B), ["-mask", "regions.nii"])
    want = "standard deviation of A %.2f times that of B in the pieces of the mask too small for blocks, judged " \
        "together, 189 of the mask's 314 voxels" % math.exp(0.5 * pc[2])
    check("one block and seven 27-voxel regions: the regions judged together (numpy ratio %.2f)"
          % math.exp(0.5 * pc[2]), len(bl) == 1 and abs(bl[0][1]) < oracle.bound(5, 30) and
          abs(pc[1]) > oracle.bound(5, 30) and want in log and "use -unpooled" in log, log)
    # ... and one block beside a 20-voxel region, too few to judge: its share is named
    regions = np.zeros((10, 10, 10), np.uint8)
    regions[:5, :5, :5] = 1
    regions[6:10, 6:10, 6] = 1
    regions[6:10, 6, 7] = 1
    save(os.path.join(work, "block20.nii"), regions)
    log = pammick(bindir, work, "ar.nii", "br.nii", ["-mask", "block20.nii"])
    check("one block and a 20-voxel region: its share said to be unjudged",
          "the groups' spreads were not judged in 20 of the mask's 145 voxels" in log and "spreads differ" not in log,
          log)

    # Four full blocks (z < 5) where the first group is 3 times as spread,
    # and a 3 x 3 x 3 region in each block above them: the regions judged
    # together name themselves only where they miss too (a tenth more
    # spread: within their noise; 3 times: beside the blocks), and regions
    # whose ratio nears a missing row but lies within its noise do not warn.
    regions = np.zeros((10, 10, 10), np.uint8)
    regions[:, :, :5] = 1
    for x, y in ((1, 1), (6, 1), (1, 6), (6, 6)):
        regions[x:x + 3, y:y + 3, 6:9] = 1
    save(os.path.join(work, "above.nii"), regions)
    blocks_words = "in 4 of 4 blocks of neighbouring voxels"
    pieces_words = "in the pieces of the mask too small for blocks, judged together"
    for upper, want in ((1.1, blocks_words + ", 500 of the mask's 608 voxels"),
                        (3.0, blocks_words + " and " + pieces_words + ", 608 of the mask's 608 voxels")):
        sd = np.ones((10, 10, 10))
        sd[:, :, :5] = 3.0
        sd[:, :, 5:] = upper
        A, B = groups(17, 5, 30, sd)
        pc = oracle.pieces(A, B, regions)
        log = pammick(bindir, work, bricks(work, "au.nii", A), bricks(work, "bu.nii", B), ["-mask", "above.nii"])
        check("four blocks 3 times as spread, the regions above %g times: named as they miss (numpy t %.1f)"
              % (upper, pc[1]), (abs(pc[1]) > oracle.bound(5, 30)) == (upper == 3.0) and want in log, log)
    # groups of 4 and 30, the first 1.25 times as spread in 40 voxels of
    # pieces beside a full block: the ratio's nearest rows (1.5) miss, but
    # its t lies within the noise of 4 subjects over 40 voxels
    regions, cubes = block_and_cubes(5, 2, 0)
    save(os.path.join(work, "near.nii"), regions)
    A, B = groups(35, 4, 30, np.where(cubes, 1.25, 1.0))
    pc = oracle.pieces(A, B, regions)
    log = pammick(bindir, work, bricks(work, "an.nii", A), bricks(work, "bn.nii", B), ["-mask", "near.nii"])
    check("pieces of 40 voxels at a ratio within their noise (numpy t %.2f, ratio %.2f): no warning"
          % (pc[1], math.exp(0.5 * pc[2])), abs(pc[1]) < oracle.bound(4, 30) and math.exp(0.5 * pc[2]) > 1.3 and
          "spreads differ" not in log, log)

    # One subject of the group of 5 with 5 times the others' spread (25 times
    # the variance): the ratio printed is of mean squared residuals, each over
    # its voxel's pooled variance, which the subject's own residual inflates.
    rng = np.random.default_rng(5)
    A = rng.standard_normal((5, 10, 10, 10)).astype(np.float32)
    A[0] *= 5.0
    B = rng.standard_normal((20, 10, 10, 10)).astype(np.float32)
    log = pammick(bindir, work, bricks(work, "o5.nii", A), bricks(work, "o20.nii", B))
    want = "subject 1 of A has squared residuals %.0f times the median subject's over the mask (about its group's " \
           "mean, each over its voxel's pooled variance; 1 such subject)" % oracle.outlier_ratio(A, B)
    check("an outlying subject: %s" % want[:60], want in log and "variance over the mask" not in log, log)
    return check.fail


if __name__ == "__main__":
    sys.exit(main())
