"""Velmora's multi-threshold tables (-mthresh) scored on fresh null fields.

  mthresh_null.py BIN WORK NTABLES [FRESH] [NBIG]
      Per design below and per table size (-niter 1000, the default, with
      NTABLES tables; -niter 10000 with NBIG tables, NTABLES / 2 when not
      given, none when 0): each table is made with its own seed (1000 + k at
      -niter 1000, 2000 + k at 10000, k = 1..), then Velmora simulates FRESH
      new fields (default 10000) of the same design with another seed
      (5000 + k, 6000 + k) and writes their largest cluster at every p
      threshold (-maxarea_1D).  A fresh field is a family-wise false
      positive of an alpha column when its largest cluster at ANY of the
      column's p thresholds is above that threshold's entry, as the table's
      header tells users to test.  Printed per alpha column: the mean of the
      in-sample rate the table's header states ('Achieved null FPR'), the
      mean fresh-field rate over the tables with its standard error (the
      standard deviation of the tables' rates over the square root of their
      number, so it holds the table-to-table spread and the fresh fields'
      noise), the table-to-table standard deviation of the rate beyond
      what FRESH fields give by chance, and the lowest and highest table's
      rate.  The 'p .01 row' line scores the per-threshold table's single
      p 0.01 entry at alpha 0.05 the same way, as a check of the scoring.
Velmora runs with ORNU_NUM_THREADS (4 when unset); its results do not depend
on it.
"""
import os
import subprocess
import sys

import numpy as np

DESIGNS = [  # mesh, smoothing, sidedness: the default nine p thresholds .05 .. .0001 and alphas .10 .05 .02 .01
    ('ld40', ['-blur', '10'], '1sided'),
    ('ld20', ['-blur', '6'], '2sided'),
]


def velmora(binary, work, args):
    env = dict(os.environ, ORNU_MESSAGE_COLORIZE='NO', ORNU_DONT_LOGFILE='YES')
    env.setdefault('ORNU_NUM_THREADS', '4')
    p = subprocess.run([binary] + args + ['-overwrite', '-quiet'], cwd=work, env=env, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit('Velmora failed: %s\n%s' % (' '.join(args), p.stderr))


def read_table(path):
    """(p thresholds, alphas, entries[p, alpha], the header's achieved rates or None)."""
    lines = open(path).read().splitlines()
    alphas = achieved = None
    rows = []
    for i, line in enumerate(lines):
        if line.startswith('# pthr'):
            alphas = [float(x) for x in line.split('|')[1].split()]
        elif line.startswith('# Achieved null FPR'):
            achieved = [float(x) for x in lines[i + 1].lstrip('#').split()]
        elif line.strip() and not line.startswith('#'):
            rows.append([float(x) for x in line.split()])
    rows = np.array(rows)
    return rows[:, 0], np.array(alphas), rows[:, 1:], achieved


def fresh_maxima(work, prefix, mode, pthrs):
    """Largest cluster per fresh field (rows) at every p threshold (columns)."""
    cols = []
    for p in pthrs:
        name = os.path.join(work, '%s.%s.max.area.%g' % (prefix, mode, p))
        cols.append(np.loadtxt(name, ndmin=1))
    return np.column_stack(cols)


def cell(binary, work, mesh, smooth, mode, niter, ntables, fresh, seed0, fresh0):
    base = ['-i', mesh] + smooth + ['-' + mode]
    rates, ins, single = [], [], []
    for k in range(1, ntables + 1):
        velmora(binary, work, base + ['-niter', str(niter), '-seed', str(seed0 + k), '-mthresh', '-prefix', 'tab'])
        pthrs, alphas, entries, achieved = read_table(os.path.join(work, 'tab.%s.mthresh.1D' % mode))
        spth, salphas, sentries, _ = read_table(os.path.join(work, 'tab.%s.1D' % mode))
        velmora(binary, work, base + ['-niter', str(fresh), '-seed', str(fresh0 + k), '-maxarea_1D', '-prefix',
                                      'fresh'])
        mx = fresh_maxima(work, 'fresh', mode, pthrs)
        # a fresh field is a false positive of a column when any threshold's largest cluster is above its entry
        rates.append([np.mean((mx > entries[:, j][None, :]).any(axis=1)) for j in range(len(alphas))])
        ins.append(achieved if achieved is not None else [np.nan] * len(alphas))
        i01, j05 = int(np.argmin(abs(spth - 0.01))), int(np.argmin(abs(salphas - 0.05)))
        single.append(np.mean(mx[:, list(pthrs).index(spth[i01])] > sentries[i01, j05]))
    rates, ins, single = np.array(rates), np.array(ins), np.array(single)
    print('  -niter %d: %d tables (seeds %d..%d), each on %d fresh fields (seeds %d..%d)'
          % (niter, ntables, seed0 + 1, seed0 + ntables, fresh, fresh0 + 1, fresh0 + ntables))
    print('    %-6s %9s %8s %8s %9s %13s' % ('alpha', 'in-sample', 'fresh', '(se)', 'table sd', 'tables'))
    for j, a in enumerate(alphas):
        r = rates[:, j]
        se = r.std(ddof=1) / np.sqrt(len(r)) if len(r) > 1 else np.sqrt(r[0] * (1 - r[0]) / fresh)
        chance = np.mean(r * (1 - r)) / fresh
        sd = np.sqrt(max(0.0, r.var(ddof=1) - chance)) if len(r) > 1 else float('nan')
        print('    %-6.2f %9.4f %8.4f (%.4f) %9.4f %6.4f..%.4f' % (a, np.nanmean(ins[:, j]), r.mean(), se, sd,
                                                                r.min(), r.max()))
    se = single.std(ddof=1) / np.sqrt(len(single)) if len(single) > 1 else float('nan')
    print('    p .01 row of the per-threshold table at alpha 0.05: fresh %.4f (%.4f)' % (single.mean(), se),
          flush=True)


def main():
    binary, work, ntables = sys.argv[1], sys.argv[2], int(sys.argv[3])
    fresh = int(sys.argv[4]) if len(sys.argv) > 4 else 10000
    nbig = int(sys.argv[5]) if len(sys.argv) > 5 else ntables // 2
    os.makedirs(work, exist_ok=True)
    for mesh, smooth, mode in DESIGNS:
        print('== Velmora -i %s %s -%s -mthresh: family-wise rate of fresh null fields above any entry of a column'
              % (mesh, ' '.join(smooth), mode), flush=True)
        sub = os.path.join(work, '%s_%s' % (mesh, mode))
        os.makedirs(sub, exist_ok=True)
        cell(binary, sub, mesh, smooth, mode, 1000, ntables, fresh, 1000, 5000)
        if nbig > 0:
            cell(binary, sub, mesh, smooth, mode, 10000, nbig, fresh, 2000, 6000)


if __name__ == '__main__':
    main()
