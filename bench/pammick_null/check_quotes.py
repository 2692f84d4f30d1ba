#!/usr/bin/python3
"""Holds the rates Pammick's warnings quote against a fresh measurement of
the same design at the run's own sizes: reads results.txt of a run of
pammick_null.py cells (part fresh of run.sh, other seeds than the table's),
whose lines carry after a bar each warning's most frequent quote, and for
each cell whose warning quotes the cell's own design (its skewness, spread
ratio or outlying subject) prints the quoted rates beside the fresh ones.
A quote that says the run lies beyond the measured designs is counted
apart.  A quote holds where the fresh rate lies within two standard errors
of the quoted rate (of the range, for rows either side of the run's size):
the error of the difference of the two measurements (the fresh one's and
the row's, from its studies) and the rounding of the quote to 0.1%.

  check_quotes.py RESULTS...
"""
import math
import re
import sys

# the design a quote names, and its figures
SKEW = re.compile(r"of skewness ([+-]?[0-9.]+) \(")
SPREAD = re.compile(r"whose spreads were ([0-9.]+) and 1")
OUTLIER = re.compile(r"in the (smaller|larger) group")
FIGURES = re.compile(r"(?:, |\) )([0-9.]+)(?:-([0-9.]+))?% of the voxels had p < 0.05 and ([0-9.]+)(?:-([0-9.]+))?% "
                     r"of ([0-9]+)(?:-([0-9]+))? studies")
UNPOOLED_FIGURES = re.compile(r"gave p < 0.05 in ([0-9.]+)(?:-([0-9.]+))?% of the voxels and a family-wise p < 0.05 "
                              r"in ([0-9.]+)(?:-([0-9.]+))?% of ([0-9]+)(?:-([0-9]+))? studies")


def parse(line):
    head, *quotes = line.rstrip("\n").split(" | ")
    w = head.split()
    vals = dict(zip(w, w[1:]))
    design = w[:w.index("per_test")]
    se_test = float(w[w.index("per_test") + 3].rstrip(")"))
    cell = dict(design=design, per_test=float(vals["per_test"]), se_test=se_test, fwe=float(vals["fwe"]),
                studies=int(vals["studies"]), quotes={})
    for q in quotes:
        kind, rest = q.split(" ", 1)
        count, text = rest.split(": ", 1)
        cell["quotes"][kind] = (int(count), text)
    return cell


def own_quote(cell):
    """The warning a cell's design is about and whether its quote names
    that design."""
    d = cell["design"]
    kind = d[0]
    noise = d[3] if kind in ("signflip", "paired") else d[4]
    if noise.startswith("skew:"):
        q = cell["quotes"].get("skew")
        if q is None:
            return "skew", None, False
        m = SKEW.search(q[1])
        level = float(noise[5:])
        return "skew", q, m is not None and abs(float(m.group(1)) - level) < 1e-6
    if noise in ("outlier", "outlierB"):
        q = cell["quotes"].get("outlier")
        if q is None:
            return "outlier", None, False
        m = OUTLIER.search(q[1])
        n1, n2 = int(d[1]), int(d[2])
        want = "smaller" if (noise == "outlier") == (n1 <= n2) or n1 == n2 else "larger"
        return "outlier", q, m is not None and m.group(1) == want
    q = cell["quotes"].get("spread")
    if q is None:
        return "spread", None, False
    m = SPREAD.search(q[1])
    n1, n2, sd = int(d[1]), int(d[2]), float(d[3])
    if n1 > n2:
        sd = 1.0 / sd
    return "spread", q, m is not None and abs(math.log(float(m.group(1))) - math.log(sd)) < 0.02


def within(fresh, se_fresh, lo, hi, studies_row, studies_fresh, fwe):
    """Whether fresh lies within two standard errors of [lo, hi]."""
    if fwe:
        p = min(max(fresh, lo), hi)
        se_row = math.sqrt(max(p * (1 - p), 0.25 / studies_row) / studies_row)
    else:
        se_row = se_fresh * math.sqrt(studies_fresh / studies_row)
    band = 2.0 * math.sqrt(se_fresh ** 2 + se_row ** 2) + 0.0005
    return lo - band <= fresh <= hi + band, band


def main():
    cells = []
    for name in sys.argv[1:]:
        for line in open(name):
            if line.split() and "per_test" in line:
                cells.append(parse(line))
    held = total = other = silent = beyond = 0
    for c in cells:
        kind, q, own = own_quote(c)
        name = " ".join(c["design"])
        if q is None:
            silent += 1
            print("%-36s no %s warning" % (name, kind))
            continue
        if "lie beyond the measured ones" in q[1]:
            beyond += 1
            print("%-36s says the run lies beyond the measured designs" % name)
            continue
        if not own:
            other += 1
            print("%-36s quotes another design: %s" % (name, q[1][:110]))
            continue
        m = FIGURES.search(q[1]) or UNPOOLED_FIGURES.search(q[1])
        if m is None:
            print("%-36s unread quote: %s" % (name, q[1]))
            continue
        plo = float(m.group(1)) / 100
        phi = float(m.group(2) or m.group(1)) / 100
        flo = float(m.group(3)) / 100
        fhi = float(m.group(4) or m.group(3)) / 100
        st = int(m.group(5))
        se_f = math.sqrt(max(c["fwe"] * (1 - c["fwe"]), 0.25 / c["studies"]) / c["studies"])
        ok_t, bt = within(c["per_test"], c["se_test"], plo, phi, st, c["studies"], False)
        ok_f, bf = within(c["fwe"], se_f, flo, fhi, st, c["studies"], True)
        total += 2
        held += int(ok_t) + int(ok_f)
        print("%-36s %s per test %.4f against %s (+-%.4f), family-wise %.3f against %s (+-%.3f), %d of %d warned%s"
              % (name, "ok  " if ok_t and ok_f else "MISS", c["per_test"],
                 "%.3f" % plo if plo == phi else "%.3f-%.3f" % (plo, phi), bt, c["fwe"],
                 "%.3f" % flo if flo == fhi else "%.3f-%.3f" % (flo, fhi), bf, q[0], c["studies"],
                 "" if m.re is FIGURES else " (-unpooled)"))
    print("== %d of %d comparisons within two standard errors (%d cells say the run lies beyond the measured "
          "designs, %d quote another design, %d no warning)" % (held, total, beyond, other, silent))


if __name__ == "__main__":
    main()
