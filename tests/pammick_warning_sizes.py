#!/usr/bin/python3
"""Pammick's warnings quote the rates measured at the run's own group sizes
(programs/Pammick/pammick_null_rows.inc, made by bench/pammick_null): the
row of the run's size, or the rows of the measured sizes either side of it
with the range of their figures, or they say that the run lies beyond the
measured sizes; and a run whose own rows hold its level draws no warning.
Cases: sign flips of skewed values at 4, 8, 31 and 70 subjects, the pooled
test at 7 and 22, 5 and 30, 4 and 21 and 7 and 7 of spreads 2 and 1, and at 7 and 9
and 13 and 13 with the first group the quieter, 145 and 150 (beyond the pairs
whose second sizes bracket the run's), and beyond 60 a group: 20
and 100 of spreads 1.5 and 1, 20 and 120 of spreads 2 and 1, and 60 and 170
whose more spread group reads as some outlying subjects.

Usage: pammick_warning_sizes.py BINDIR WORKDIR ROWS
"""
import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pammick_fixtures import Checks, bricks, run_pammick, skewed  # noqa: E402

SHAPE = (10, 10, 10)


def read_rows(path):
    """The measured rows by their design's name: per test, family-wise, studies."""
    rows = {}
    for line in open(path):
        m = re.match(r"^\s*\{([^}]*)\},\s*//\s*(.*\S)\s*$", line)
        if m:
            v = m.group(1).split(",")
            rows[m.group(2)] = (float(v[9]), float(v[10]), int(v[11]))
    return rows


def figures(rows, names):
    """The figures a warning prints for these rows: a percentage, or the
    range of the rows' percentages."""
    def span(vals, fmt):
        lo, hi = fmt(min(vals)), fmt(max(vals))
        return lo if lo == hi else lo + "-" + hi
    sel = [rows[n] for n in names]
    pct = lambda x: "%.1f" % (100.0 * x)  # noqa: E731
    return (span([r[0] for r in sel], pct) + "%", span([r[1] for r in sel], pct) + "%",
            span([r[2] for r in sel], lambda x: "%d" % x))


def pammick(bindir, work, args):
    return run_pammick(bindir, work, args, 99)


def main():
    bindir, work, rows = sys.argv[1], sys.argv[2], read_rows(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(23)
    one = ["-conditions", "1", "-stat", "onesample", "-input"]
    skew_line = re.compile(r"On null data of skewness \+?(-?[0-9.]+) \((.*?), 2sided, 1,000 voxels(.*?)\) (\S+) of "
                           r"the voxels had p < 0.05 and (\S+) of (\S+) studies")
    check = Checks()

    # skewness 2 at 8 subjects: the 8-subject row (an earlier build quoted
    # the 6-subject row's 30.3% family-wise where 8 subjects give about 50%)
    log = pammick(bindir, work, one + [bricks(work, "s8.nii", skewed(rng, 8, 2.0))])
    m = skew_line.search(log)
    check("8 subjects, skewness 2: the 8-subject row",
          m is not None and m.group(2) == "8 subjects" and m.group(3) == "" and
          m.group(4, 5, 6) == figures(rows, ["signflip 2sided 8 skew:%s" % m.group(1)]), log)
    # at 4 subjects no sign pattern reaches p < 0.05 two-sided: the rows hold
    log = pammick(bindir, work, one + [bricks(work, "s4.nii", skewed(rng, 4, 2.0))])
    check("4 subjects, skewness 2: no warning", "skewed across subjects" not in log, log)
    # between two measured sizes: both rows' figures
    log = pammick(bindir, work, one + [bricks(work, "s31.nii", skewed(rng, 31, 2.0))])
    m = skew_line.search(log)
    check("31 subjects, skewness 2: the 30- and 32-subject rows",
          m is not None and m.group(2) == "30 and 32 subjects (either side of this run's 31)" and
          m.group(4, 5, 6) == figures(rows, ["signflip 2sided %d skew:%s" % (n, m.group(1)) for n in (30, 32)]), log)
    # beyond the measured sizes: said so
    log = pammick(bindir, work, one + [bricks(work, "s70.nii", skewed(rng, 70, 2.0))])
    m = skew_line.search(log)
    check("70 subjects, skewness 2: beyond the measured sizes",
          m is not None and m.group(2) == "60 subjects" and
          m.group(3) == "; the nearest measured design: this run's 70 subjects lie beyond the measured ones" and
          m.group(4, 5, 6) == figures(rows, ["signflip 2sided 60 skew:%s" % m.group(1)]), log)

    two = ["-conditions", "2", "-cond_labels", "A", "B", "-stat", "twosample", "-method", "shuffle", "-contrast",
           "A", "B", "-input"]
    spread_line = re.compile(r"On null data with (.*?) whose spreads were (\S+) and 1, (\S+) of the voxels had "
                             r"p < 0.05 and (\S+) of (\S+) studies")
    # groups of 7 and 22: the four measured pairs around them
    log = pammick(bindir, work, two + [bricks(work, "w7.nii", 2.0 * rng.standard_normal((7,) + SHAPE)), "-input",
                                       bricks(work, "n22.nii", rng.standard_normal((22,) + SHAPE))])
    m = spread_line.search(log)
    check("pooled, 7 and 22, spreads 2 and 1: the rows of 6 to 8 and 20 to 28",
          m is not None and m.group(1, 2) == ("groups of 6 to 8 and 20 to 28 (around this run's 7 and 22)", "2") and
          m.group(3, 4, 5) == figures(rows, ["pooled %d %d 2 normal" % (a, b) for a in (6, 8) for b in (20, 28)]),
          log)
    # groups of 5 and 30: 5 was measured beside 20 and 60 alone, a looser
    # bracket than the pairs of 4 to 6 and 28 to 40 around the run
    log = pammick(bindir, work, two + [bricks(work, "w5.nii", 2.0 * rng.standard_normal((5,) + SHAPE)), "-input",
                                       bricks(work, "n30.nii", rng.standard_normal((30,) + SHAPE))])
    m = spread_line.search(log)
    check("pooled, 5 and 30, spreads 2 and 1: the rows of 4 to 6 and 28 to 40",
          m is not None and m.group(1, 2) == ("groups of 4 to 6 and 28 to 40 (around this run's 5 and 30)", "2") and
          m.group(3, 4, 5) == figures(rows, ["pooled %d %d 2 normal" % (a, b) for a in (4, 6) for b in (28, 40)]),
          log)
    # groups of 4 and 21: 4 was measured beside 20 to 28, a narrower bracket
    # than the pairs of 3 to 5 and 20 to 60 around the run, and is kept
    own = np.random.default_rng(29)  # its own draws: the cases after it keep theirs
    log = pammick(bindir, work, two + [bricks(work, "w4.nii", 2.0 * own.standard_normal((4,) + SHAPE)), "-input",
                                       bricks(work, "n21.nii", own.standard_normal((21,) + SHAPE))])
    m = spread_line.search(log)
    check("pooled, 4 and 21, spreads 2 and 1: the rows of 4 and 20 to 28",
          m is not None and m.group(1, 2) == ("groups of 4 and 20 to 28 (around this run's 4 and 21)", "2") and
          m.group(3, 4, 5) == figures(rows, ["pooled 4 %d 2 normal" % b for b in (20, 28)]), log)
    # groups of 7 and 9, the first a third as spread: the ratio of the
    # measured pairs read either way round (a third there, the inverse of 3
    # at 8 and 8) is one design
    log = pammick(bindir, work, two + [bricks(work, "q7.nii", rng.standard_normal((7,) + SHAPE) / 3.0), "-input",
                                       bricks(work, "n9.nii", rng.standard_normal((9,) + SHAPE))])
    m = spread_line.search(log)
    check("pooled, 7 and 9, spreads 1/3 and 1: the rows of 6 to 8 and 8 to 11 at a third",
          m is not None and m.group(1, 2) == ("groups of 6 to 8 and 8 to 11 (around this run's 7 and 9)", "0.33") and
          m.group(3, 4, 5) == figures(rows, ["pooled 6 8 0.333333 normal", "pooled 6 11 0.333333 normal",
                                             "pooled 8 8 3 normal", "pooled 8 11 0.333333 normal"]), log)
    # equal groups between two measured sizes: the equal pairs either side
    log = pammick(bindir, work, two + [bricks(work, "w7.nii", 2.0 * rng.standard_normal((7,) + SHAPE)), "-input",
                                       bricks(work, "n7.nii", rng.standard_normal((7,) + SHAPE))])
    m = spread_line.search(log)
    check("pooled, 7 and 7, spreads 2 and 1: the rows of 6 and 6 and of 8 and 8",
          m is not None and m.group(1, 2) == ("equal groups of 6 and of 8 (around this run's 7 and 7)", "2") and
          m.group(3, 4, 5) == figures(rows, ["pooled 6 6 2 normal", "pooled 8 8 2 normal"]), log)
    # equal groups, the first the quieter: the same design as the first the
    # more spread (an earlier build took the ratio-1 row for it and said nothing)
    log = pammick(bindir, work, two + [bricks(work, "q13.nii", rng.standard_normal((13,) + SHAPE) / 3.0), "-input",
                                       bricks(work, "n13.nii", rng.standard_normal((13,) + SHAPE))])
    m = spread_line.search(log)
    check("pooled, 13 and 13, spreads 1/3 and 1: warned with the 13 and 13 row of spreads 3 and 1",
          m is not None and m.group(1, 2) == ("groups of 13 and 13", "0.33") and
          m.group(3, 4, 5) == figures(rows, ["pooled 13 13 3 normal"]), log)
    # beyond 60 a group: the run's own size pair, and the measured pairs either side
    n20 = bricks(work, "n20.nii", rng.standard_normal((20,) + SHAPE))
    for sd, nb, want, names in ((1.5, 100, "groups of 20 and 100", ["pooled 20 100 1.5 normal"]),
                                (2.0, 120, "groups of 20 and 100 to 140 (around this run's 20 and 120)",
                                 ["pooled 20 100 2 normal", "pooled 20 140 2 normal"])):
        log = pammick(bindir, work, two + [bricks(work, "w20.nii", sd * rng.standard_normal((20,) + SHAPE)), "-input",
                                           n20 if nb == 20 else bricks(work, "n%d.nii" % nb,
                                                                       rng.standard_normal((nb,) + SHAPE))])
        m = spread_line.search(log)
        check("pooled, 20 and %d, spreads %g and 1: the rows of %s" % (nb, sd, want),
              m is not None and m.group(1, 2) == (want, "%g" % sd) and m.group(3, 4, 5) == figures(rows, names) and
              "lie beyond" not in log, log)
    # groups of 145 and 150: every first size whose second sizes bracket 150
    # lies at or below 140 (200 was measured beside 140 at most), so the run
    # lies beyond the measured pairs, though its corner's second sizes
    # bracket its own
    own = np.random.default_rng(37)
    log = pammick(bindir, work, two + [bricks(work, "w145.nii", 2.0 * own.standard_normal((145,) + SHAPE)), "-input",
                                       bricks(work, "n150.nii", own.standard_normal((150,) + SHAPE))])
    m = re.search(r"On null data with (groups of [^(]*?) whose spreads were (\S+) and 1 \(([^)]*)\), (\S+) of the "
                  r"voxels had p < 0.05 and (\S+) of (\S+) studies", log)
    check("pooled, 145 and 150, spreads 2 and 1: the rows of 140 and 100 to 200, the run beyond them",
          m is not None and m.group(1, 2) == ("groups of 140 and 100 to 200", "2") and
          re.fullmatch(r"the nearest measured design: this run's groups of 145 and 150 at a ratio of 2\.0\d lie beyond "
                       r"the measured ones", m.group(3)) is not None and
          m.group(4, 5, 6) == figures(rows, ["pooled 140 200 2 normal", "pooled 100 140 0.5 normal"]), log)
    # groups of 60 and 170, 25 of the 60 at 2.2 times the other group's
    # spread and the rest at 1.85: those 25 read as outlying subjects, whose
    # rows (at 60 and 60) hold; the spreads are judged still
    sd = np.array([2.2] * 25 + [1.85] * 35)[:, None, None, None]
    log = pammick(bindir, work, two + [bricks(work, "v60.nii", sd * rng.standard_normal((60,) + SHAPE)), "-input",
                                       bricks(work, "n170.nii", rng.standard_normal((170,) + SHAPE))])
    m = spread_line.search(log)
    check("pooled, 60 and 170, 25 of the 60 read as outlying: the spreads' rows of 60 and 140 to 200",
          m is not None and m.group(1) == "groups of 60 and 140 to 200 (around this run's 60 and 170)" and
          "25 such subjects" not in log, log)
    return check.fail


if __name__ == "__main__":
    sys.exit(main())
