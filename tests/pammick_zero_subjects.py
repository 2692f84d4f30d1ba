#!/usr/bin/python3
"""Pammick's warning where some subjects hold exactly 0 and the others have
data: it counts the zeros per group (or condition), quotes the measured
design with the zeros where the run has them (the group, its share, the
sidedness, a paired subject at 0 in one condition only and the values'
baseline) at the rates the table holds for it, names -unpooled where that
held and the pooled test did not, says where the run lies beyond the
measured designs (counts that vary from voxel to voxel, values far from 0),
and says nothing where zeros are values as common as the values beside
them (maps rounded to steps of 0.01; integer maps whose commonest value is
0: differences of counts) or too few to stand out from a map's values
inside the mask (1 of continuous values; 2 do, and 800).  The
baselines printed are numpy's, in any units.  Where few subjects are left, the
least p the sign flips can give is that of the run's sidedness.

Usage: pammick_zero_subjects.py BINDIR WORKDIR
"""
import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pammick_fixtures import Checks, bricks, run_pammick, save  # noqa: E402

SHAPE = (10, 10, 10)
ROWS = os.path.join(os.environ.get("ORNU_SOURCE_ROOT", os.path.join(os.path.dirname(__file__), "..")),
                    "programs", "Pammick", "pammick_zero_rows.inc")
WARNING = "hold exactly 0 while the others have data"


def rates(design):
    """The quote of the measured design named (a row's comment in the
    table): its rates as the warning prints them."""
    for line in open(ROWS):
        m = re.match(r"^\s*\{([^}]*)\},\s*//\s*(.*\S)\s*$", line)
        if m and m.group(2) == design:
            v = [float(x) for x in m.group(1).split(",")]
            return "%.1f%% of those voxels had p < 0.05; a family-wise p < 0.05 came in %.1f%% of %d studies among " \
                   "them and in %.1f%% anywhere" % (100 * v[8], 100 * v[10], int(v[13]), 100 * v[12])
    raise SystemExit("FAIL no measured design %r in %s" % (design, ROWS))


def zeros_at(x, k):
    """x with its first k maps at 0 in the slices z < 5."""
    x = np.array(x)
    x[:k, :, :, :5] = 0.0
    return x


def two_sample_baseline(a, b):
    """numpy's baseline of two groups' values with data at the slices z < 5:
    the root of the mean of their squared mean less its
    sampling variance, over the root of their mean variance."""
    x = np.concatenate([a, b])[:, :, :, :5].reshape(a.shape[0] + b.shape[0], -1)
    data = x != 0.0
    n = data.sum(0)
    m = (x * data).sum(0) / n
    var = (((x - m) * data) ** 2).sum(0) / (n - 1)
    return np.sqrt(max(np.sum(m * m - var / n), 0.0) / np.sum(var))


def paired_baseline(a, b):
    """numpy's paired baseline at the slices z < 5: for each subject at 0 in
    one condition only, the mean of the condition it lacks over the subjects
    with both (squared, less its sampling variance), over the variance of
    those subjects' differences."""
    A, B = a[:, :, :, :5].reshape(a.shape[0], -1), b[:, :, :, :5].reshape(b.shape[0], -1)
    num = den = 0.0
    for v in range(A.shape[1]):
        full = (A[:, v] != 0) & (B[:, v] != 0)
        nf = full.sum()
        for s in np.nonzero(full == 0)[0]:
            miss = B[full, v] if B[s, v] == 0 else A[full, v]
            num += miss.mean() ** 2 - miss.var(ddof=1) / nf
            den += (A[full, v] - B[full, v]).var(ddof=1)
    return np.sqrt(max(num, 0.0) / den)


def rounded(rng, n, step=0.01):
    """n unit-variance maps rounded to multiples of step: 0 is a value there,
    about as common as each value beside it."""
    return np.round(rng.standard_normal((n,) + SHAPE) / step) * step


def main():
    bindir, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    check = Checks()
    rng = np.random.default_rng(23)

    def normal(n, base=0.0):
        return rng.standard_normal((n,) + SHAPE) + base

    one = ["-conditions", "1", "-stat", "onesample", "-input"]

    saved = []

    def own(x):  # each case's maps in files of their own
        saved.append(x)
        return bricks(work, "m%d.nii" % len(saved), x)

    def two(a, b, extra=()):
        return ["-conditions", "2", "-cond_labels", "A", "B", "-input", own(a), "-input", own(b), "-stat",
                "twosample", "-method", "shuffle", "-contrast", "A", "B"] + list(extra)

    def paired(a, b, extra=()):
        return ["-conditions", "2", "-cond_labels", "pre", "post", "-input", own(a), "-input", own(b), "-contrast",
                "pre", "post"] + list(extra)

    def pairs(n, base):
        subj = rng.standard_normal((n,) + SHAPE)
        return subj + normal(n, base), subj + normal(n, base)

    # rounded maps, and the same with two subjects at 0 in half the volume
    # (their own rounded zeros moved off 0, so that only those count)
    q13 = rounded(rng, 13)
    masked = q13.copy()
    masked[:2][masked[:2] == 0.0] = 0.01
    masked = zeros_at(masked, 2)
    # each subject of the group of 18 at 0 in a ball of its own
    caps = normal(18)
    g = np.indices(SHAPE).reshape(3, -1).T
    for m in caps:
        m[(((g - rng.uniform(0, 10, 3)) ** 2).sum(1) <= 9.0).reshape(SHAPE)] = 0.0
    pre1, post1 = pairs(12, 1.0)
    post1 = zeros_at(post1, 3)
    pre2, post2 = pairs(12, 1.0)
    # two groups centred 5 times their spread from 0, in small units (0.01)
    far6, far18 = 0.01 * normal(6, 5.0), zeros_at(0.01 * normal(18, 5.0), 12)
    # one subject at 0 in 1 or in 2 voxels of continuous maps (an exact 0
    # of float values comes once by chance, twice not); 1 inside a mask of
    # z >= 5 beside its zeros outside it
    c13 = normal(13)
    few = [c13.copy() for _ in range(4)]
    few[0][0].reshape(-1)[:1] = 0.0
    few[1][0].reshape(-1)[:2] = 0.0
    few[3][0].reshape(-1)[:800] = 0.0
    few[2][0, :, :, :5] = 0.0
    few[2][0, 5, 5, 5] = 0.0
    # differences of counts: integer maps whose commonest value is 0
    counts = (rng.poisson(2.0, (13,) + SHAPE) - rng.poisson(2.0, (13,) + SHAPE)).astype(np.float32)
    upper = np.zeros(SHAPE, np.float32)
    upper[:, :, 5:] = 1
    save(os.path.join(work, "upper.nii"), upper)
    # (case, arguments, texts the log must hold, texts it must not)
    cases = [
        ("rounded maps: their zeros are values", one + [bricks(work, "q.nii", q13)], [], [WARNING]),
        ("rounded maps, 2 subjects at 0 in half the volume", one + [bricks(work, "qm.nii", masked)],
         ["cond1: at 500 of the 1000 voxels in the mask 2 of the 13 subjects hold exactly 0"], []),
        ("pooled, 12 of the 18 at 0", two(normal(6), zeros_at(normal(18), 12)),
         ["at 500 of the 1000 voxels in the mask 12 of B's 18 subjects hold exactly 0",
          "On null data with groups of 6 and 18 with 12 of the 18 at 0 in half the voxels, 2sided, " +
          rates("pooled 6 18 12 zeros:second"),
          "-unpooled held there: " + rates("unpooled 6 18 12 zeros:second") + ". Use -unpooled."], []),
        ("pooled, 18 and 6, 12 of the 18 at 0", two(zeros_at(normal(18), 12), normal(6)),
         ["12 of A's 18 subjects hold exactly 0", "groups of 6 and 18 with 12 of the 18 at 0 in half the voxels, "
          "2sided, " + rates("pooled 6 18 12 zeros:second")], []),
        ("-unpooled, 12 of the 18 at 0", two(normal(6), zeros_at(normal(18), 12), ["-unpooled"]),
         ["its spread shrinks.", "2sided, " + rates("unpooled 6 18 12 zeros:second")],
         ["Use -unpooled", "assumes both groups one spread"]),
        ("pooled, 2 of A's 12 and 1 of B's 12 at 0", two(zeros_at(normal(12), 2), zeros_at(normal(12), 1)),
         ["2 of A's 12 subjects and 1 of B's 12 hold exactly 0", "with zeros in both groups lie beyond"], []),
        ("pooled, each of the 18 at 0 in a ball of its own", two(normal(6), caps),
         [re.compile(r"this run's groups of 6 and 18 with 1-\d+ of the 18 at 0 lie beyond the measured ones")], []),
        ("pooled, 12 of the 18 at 0, in small units (0.01)", two(0.01 * normal(6), zeros_at(0.01 * normal(18), 12)),
         ["2sided, " + rates("pooled 6 18 12 zeros:second")], ["lie beyond", "means differ"]),
        ("pooled, values centred 5 times their spread from 0, 12 of the 18 at 0", two(far6, far18),
         ["(here %.2f times their spread), the zeros also make the groups' means differ"
          % two_sample_baseline(far6, far18),
          re.compile(r"the values with data centred [0-9.]+ times their spread from 0 lie beyond")],
         ["Use -unpooled"]),
        ("1sided, 4 of 20 at 0", one + [bricks(work, "s20.nii", zeros_at(normal(20), 4)), "-sided", "1sided"],
         ["On null data with 4 of 20 subjects at 0 in half the voxels, 1sided, " +
          rates("signflip 20 4 sided:1sided") + " (5.0%"], []),
        ("paired, 3 of 12 at 0 in the second condition, centred on 1", paired(pre1, post1),
         ["3 of the 12 subjects (in post only) hold exactly 0",
          "(here %.2f times the differences' spread)" % paired_baseline(pre1, post1),
          "On null data with 12 subjects with 3 at 0 in one condition only in half the voxels, the values centred "
          "0.71 times the differences' spread from 0, 2sided, " + rates("paired 12 3 base:1")], ["lie beyond"]),
        ("paired 1sided, 3 of 12 at 0 in the first condition, centred on 1",
         paired(zeros_at(pre2, 3), post2, ["-sided", "1sided"]),
         ["12 subjects with 3 at 0 in the first condition only in half the voxels, the values centred 0.71 times "
          "the differences' spread from 0, 1sided, " + rates("paired 12 3 base:1 zeros:first sided:1sided")],
         ["lie beyond"]),
        ("continuous maps, one subject at 0 in 1 voxel: too few to stand out", one + [own(few[0])], [],
         [WARNING]),
        ("continuous maps, one subject at 0 in 2 voxels", one + [own(few[1])],
         ["at 2 of the 1000 voxels in the mask 1 of the 13 subjects hold exactly 0"], []),
        ("differences of counts: their zeros are values", one + [own(counts)], [], [WARNING]),
        ("continuous maps, one subject at 0 in 800 voxels", one + [own(few[3])],
         ["at 800 of the 1000 voxels in the mask 1 of the 13 subjects hold exactly 0"], []),
        ("1 zero inside the mask, the rest outside it: judged inside", one + [own(few[2]), "-mask", "upper.nii"],
         [], [WARNING]),
        ("8 of 12 at 0, 2sided", one + [bricks(work, "e12.nii", zeros_at(normal(12), 8))],
         ["Where only 4 subjects have data there, no p falls much below 0.125 (2/2^4)."], []),
        ("8 of 12 at 0, 1sided", one + ["e12.nii", "-sided", "1sided"],
         ["Where only 4 subjects have data there, no p falls much below 0.0625 (1/2^4)."], []),
    ]
    # centred on 10, between the baselines 3 and 100: the row measured there
    # (an earlier build quoted baseline 3's 16.0% and 28.8% where 10 gives
    # about 19.8% and 40.0%, as 100 does), each from draws of its own
    far = np.random.default_rng(41)
    for sided, extra, row in (("2sided", [], "paired 12 3 base:10"),
                              ("1sided", ["-sided", "1sided"], "paired 12 3 base:10 sided:1sided")):
        subj = far.standard_normal((12,) + SHAPE)
        pre10 = subj + far.standard_normal((12,) + SHAPE) + 10.0
        post10 = zeros_at(subj + far.standard_normal((12,) + SHAPE) + 10.0, 3)
        cases.append(("paired %s, 3 of 12 at 0 in the second condition, centred on 10" % sided,
                      paired(pre10, post10, extra),
                      ["On null data with 12 subjects with 3 at 0 in %s only in half the voxels, the values centred "
                       "7.07 times the differences' spread from 0, %s, " % (
                           "one condition" if sided == "2sided" else "the second condition", sided) + rates(row)],
                      ["lie beyond"]))
    for name, args, want, unwanted in cases:
        log = run_pammick(bindir, work, args, 199)
        ok = all((w.search(log) is not None) if hasattr(w, "search") else (w in log) for w in want) and \
            not any(u in log for u in unwanted)
        check(name, ok, log)
    return check.fail


if __name__ == "__main__":
    sys.exit(main())
