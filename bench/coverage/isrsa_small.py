#!/usr/bin/python3
"""IS-RSA's -bootstrap limits below 8 subjects (the rows the run's warning
quotes, analysis/interval_sizes.cpp): per interval and group size the least
share of studies whose limits held the truth and the range of the widths
(mean width over 2 x 1.96 x the estimate's spread across studies: above 1
wider than needed), over both IS-RSA benches' designs and effect sizes.

Usage: isrsa_small.py COVERAGE_OUTPUT SUBJECTS_OUTPUT
  COVERAGE_OUTPUT  lines of coverage.py isrsa isrsa_joint (absdiff models:
                   the truth is the population value, after "|")
  SUBJECTS_OUTPUT  lines of isrsa_subjects.py nn annak (rank models: the
                   truth is the value of a group of the same size)
"""
import sys
from collections import defaultdict

# The IS-RSA rows of docs/methods.md and the labels of either bench that belong to them.
ROWS = (
    ("model r", lambda d, lab: lab.startswith("r_")),
    ("contrast difference", lambda d, lab: lab == "contrast"),
    ("joint b", lambda d, lab: lab.startswith("joint_b_")),
    ("unique part and partial R2", lambda d, lab: lab.startswith(("uniq_", "partialR2_"))),
    ("common part", lambda d, lab: lab == "common"),
)


def lines(path, population):
    for ln in open(path):
        w = ln.split()
        if not w or w[0].startswith("#") or w[4] == "refused" or (population and "|" not in w):
            continue  # (the -loo lines have no population value; the run warns of them by their own rows)
        held = w[w.index("|") + 2] if population else w[5]
        width = float(w[8])
        yield w[0], w[1], int(w[2]), w[3], float(held.split("(")[0]), width


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    cells = defaultdict(list)
    for path, population in ((argv[1], True), (argv[2], False)):
        for d, lab, n, eff, held, width in lines(path, population):
            for row, pick in ROWS:
                if pick(d, lab):
                    cells[(row, n)].append((held, width, d, lab, eff))
    print("# row n: least held [design interval effect], width range, cells")
    for row, _ in ROWS:
        for n in sorted({k[1] for k in cells if k[0] == row}):
            c = cells[(row, n)]
            low = min(c)
            print("%-28s %2d held >= %.3f [%s %s %s], width %.2f-%.2f, %d cells" % (
                row, n, low[0], low[2], low[3], low[4], min(x[1] for x in c), max(x[1] for x in c), len(c)))


if __name__ == "__main__":
    main(sys.argv)
