#!/usr/bin/python3
"""The figures of docs/methods.md from coverage.py's lines: per interval and group
size the least and largest share of studies whose limits held the truth
over the named designs and their effect sizes, the width range, the share
of studies that held their own estimate, of limits left blank and beyond
the statistic's range, and the size from which every measured size held at
least 0.90 (the table of analysis/interval_sizes.cpp).

Usage: summary.py RESULTS... [-designs D,D,...] [-truth mean|population]
  RESULTS  files of coverage.py output lines
  -designs only these designs (default: all in the files)
  -truth   which truth a line's share is read against: "population" (the
           value of a large group, after "|"; the default) or "mean" (the
           mean estimate of the cell's studies); leave-one-out intervals
           are always read against the mean estimate (their value depends
           on the group size)
An interval's label is the coverage.py label with the design's base name
before it (classic "boot_cat" and classic_t3 "boot_cat" are one interval).
"""
import sys
from collections import defaultdict


def base(design):
    for k in ("classic_joint", "classic", "dravik", "isrsa_annak", "isrsa_joint", "isrsa", "cond", "dual"):
        if design == k or design.startswith(k + "_"):
            return k
    return design


def main(argv):
    files, designs, truth = [], None, "population"
    it = iter(argv[1:])
    for a in it:
        if a == "-designs":
            designs = set(next(it).split(","))
        elif a == "-truth":
            truth = next(it)
        else:
            files.append(a)
    if not files:
        raise SystemExit(__doc__)
    cells = defaultdict(list)  # (interval, n) -> [(held, se, own, width, blank, outside, design, effect)]
    refused = defaultdict(set)
    for path in files:
        for ln in open(path):
            w = ln.split()
            if not w or w[0].startswith("#") or (designs and w[0] not in designs):
                continue
            key = (base(w[0]) + " " + w[1], int(w[2]))
            if w[4] == "refused":
                refused[key].add(w[0])
                continue
            held, se = w[5].rstrip(")").split("(")
            if truth == "population" and "|" in w and "loo" not in w[1]:
                held, se = w[w.index("|") + 2].rstrip(")").split("(")
            cells[key].append((float(held), float(se), float(w[6]), float(w[8]), float(w[10]), float(w[11]),
                               w[0], w[3]))
    names = sorted({k[0] for k in list(cells) + list(refused)})
    print("# interval n: least(se) [design effect] - largest held, width range, least own, largest blank, "
          "largest outside")
    for nm in names:
        sizes = sorted({k[1] for k in list(cells) + list(refused) if k[0] == nm})
        good_from = None
        for n in sizes:
            c = cells.get((nm, n), [])
            if not c:
                print("%-34s %2d refused (%s)" % (nm, n, ",".join(sorted(refused[(nm, n)]))))
                good_from = None
                continue
            low = min(c)
            print("%-34s %2d %.3f(%.3f) [%s %s] - %.3f, width %.2f-%.2f, own %.3f, blank %.3f, outside %.3f%s"
                  % (nm, n, low[0], low[1], low[6], low[7], max(x[0] for x in c), min(x[3] for x in c),
                     max(x[3] for x in c), min(x[2] for x in c), max(x[4] for x in c), max(x[5] for x in c),
                     " (also refused: %s)" % ",".join(sorted(refused[(nm, n)])) if (nm, n) in refused else ""))
            if low[0] >= 0.90:
                good_from = good_from or n
            else:
                good_from = None
        print("%-34s from %s" % (nm, good_from))


if __name__ == "__main__":
    main(sys.argv)
