"""What the benches of this folder share: the layout of subjects in sites (or
families, or blocks), the site means of a remedy, and the printed shares
with their standard errors.  The readers, writers and program runners are
the other benches' own (bench/coverage/coverage.py, bench/dravik_null,
bench/pammick_null), imported from their folders.

A site is a group of subjects who share one component of their data: a
noise series (Dravik), a condition pattern (Quorrel classic RSA, Oskern) or
a map (Pammick).  Every study draws its sites' components anew, so the
studies are independent and the truth (or the null) is the same in each.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
for sub in ("coverage", "dravik_null", "pammick_null"):
    sys.path.insert(0, os.path.join(HERE, "..", sub))

import numpy as np  # noqa: E402

LEVEL = 0.05 * (1 + 1e-6)  # 0.05 and its single-precision form (p = 25/500 reads 0.0500000007)


def layout(n, sites):
    """The site of each of n subjects: sites as equal as n allows, in table
    order (subjects 0..n/sites-1 in site 0, ...)."""
    return np.repeat(np.arange(sites), [n // sites + (k < n % sites) for k in range(sites)])


def site_means(x, site):
    """The mean of each site's subjects (axis 0 of x), in site order."""
    return np.stack([x[site == k].mean(0) for k in range(site.max() + 1)])


def share(hits, total):
    """A share and its binomial standard error."""
    p = hits / total if total else float("nan")
    return p, math.sqrt(p * (1 - p) / total) if total else float("nan")


def clustered_share(hits_per_study, tests_per_study):
    """A share of tests pooled over studies and its standard error taken
    over the studies (tests of one study may be dependent)."""
    h = np.asarray(hits_per_study, float)
    t = np.asarray(tests_per_study, float)
    p = h.sum() / t.sum()
    if h.size < 2:
        return p, float("nan")
    r = h - p * t
    se = math.sqrt(h.size / (h.size - 1) * np.sum(r * r)) / t.sum()
    return p, se


def options(defaults, kv):
    """A cell's KEY=VALUE arguments over its defaults (an unknown key ends the run)."""
    c = dict(defaults)
    for item in kv:
        k, _, v = item.partition("=")
        if k not in c:
            raise SystemExit("unknown key " + k)
        c[k] = v
    return c


def run_mode(argv, doc, modes):
    """Runs a script's mode: argv is MODE BINDIR WORK, then the mode's
    integer arguments, then KEY=VALUE items; modes maps each mode to its
    function (called with BINDIR, WORK, the integers and the items, the
    programs' environment set) and its number of integers.  The script's
    doc when argv fits no mode."""
    if len(argv) >= 4 and argv[1] in modes and len(argv) >= 4 + modes[argv[1]][1]:
        import coverage
        fn, k = modes[argv[1]]
        bindir, work = os.path.abspath(argv[2]), os.path.abspath(argv[3])
        os.makedirs(work, exist_ok=True)
        coverage.ENV = env()
        fn(bindir, work, *(int(a) for a in argv[4:4 + k]), argv[4 + k:])
        return
    raise SystemExit(doc)


def env(threads=None):
    """The programs' environment: plain messages, no log file, and at most
    ASSUME_THREADS threads (2 by default: the machine is shared)."""
    return dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO",
                ORNU_NUM_THREADS=str(threads or os.environ.get("ASSUME_THREADS", "2")))
