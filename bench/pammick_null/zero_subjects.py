#!/usr/bin/python3
"""Pammick on null data where some subjects hold exactly 0 in part of the
mask (outside their own masks, a cropped field of view, a zero-filled
lesion) and the others have data there: how often its tests reject at those
voxels and at the others, how often it warns and what the warning quotes.

  zero_subjects.py cell BINDIR WORKDIR SEED STUDIES DESIGN...
  zero_subjects.py summary FILE...   (results lines, or an earlier
                                     pammick_zero_rows.inc whose rows are
                                     pooled with them)
  zero_subjects.py check RESULTS...  (fresh cells against their quotes)

DESIGN is one of
  signflip N K          one-sample sign flips of N subjects, K of which
                        hold 0 at every voxel of the slices z < 5 (half the
                        volume)
  pooled N1 N2 K        -stat twosample (label shuffles of the pooled t),
                        K subjects of the first group hold 0 there
  unpooled N1 N2 K      the same with -unpooled
  paired N K            paired sign flips (each subject's two conditions
                        share a value of its own: both are that value plus
                        noise, of spread 1 each), K subjects hold 0 there
                        in the second condition only
followed by any of
  zeros:first|second    the group (or condition) whose subjects hold the
                        zeros (default: the first group, the second
                        condition)
  sided:1sided|2sided   the test's sidedness (default 2sided; 1sided tests
                        the right tail of the first group less the second)
  base:C                every value centred on C rather than 0 (no effect:
                        both groups or conditions alike)
  caps:R                rather than K subjects in half the volume, every
                        subject of the zeros' group holds 0 in a ball of
                        radius R voxels about a centre of its own (K is 0);
                        the rates "at the zeros" are over the voxels where
                        any subject holds 0
  step:Q                no subject holds 0 by design: every value is
                        rounded to a multiple of Q, so that 0 is a value
                        like its neighbours (K is 0); the warned share is
                        what counts

Each study: 1,000 independent normal voxels (10 x 10 x 10), no effect
anywhere, 499 random relabelings besides the observed one (p = k/500), a
seed of its own.  A cell's line gives, for the zero half (z < 5) and the
other half, the share of voxels with p_unc <= 0.05 and the share of
studies with some voxel of that half at p_fwe <= 0.05, each with its
standard error over the studies (the voxels of one study share their
relabelings, so the study is the unit), the share of studies with a
family-wise p <= 0.05 anywhere, the baseline the data showed (as Pammick
measures it: the mean of the values with data there, over the spread of
the test's values, bias-corrected), the share in which Pammick warned of
the zeros and, after a bar, the warning's most frequent quote.  K = 0 gives
the halves' rates where every subject has data.  summary turns such lines
into the rows of programs/Pammick/pammick_zero_rows.inc; check holds each
fresh cell's rates against what its warning quoted.
"""
import math
import os
import re
import shutil
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pammick_null as pn  # noqa: E402

LEVEL = 0.05
HALF = pn.SHAPE[2] // 2
WARNING = "hold exactly 0"


def parse_design(design):
    """(kind, sizes, k, options) of a design's words."""
    kind = design[0]
    nums = []
    opts = {"zeros": None, "sided": "2sided", "base": 0.0, "caps": 0.0, "step": 0.0}
    for w in design[1:]:
        if ":" in w:
            key, val = w.split(":", 1)
            opts[key] = val if key in ("zeros", "sided") else float(val)
        else:
            nums.append(int(w))
    if kind in ("signflip", "paired"):
        sizes, k = nums[:1], nums[1] if len(nums) > 1 else 0
    else:
        sizes, k = nums[:2], nums[2] if len(nums) > 2 else 0
    if opts["zeros"] is None:
        opts["zeros"] = "second" if kind == "paired" else "first"
    return kind, sizes, k, opts


def plant(rng, x, k, caps):
    """Zeros in the first k maps of x, in the slices z < HALF; or, with caps,
    in every map within a ball of radius caps about a centre of its own.
    Returns the voxels where the design puts zeros."""
    if caps > 0.0:
        g = np.indices(pn.SHAPE).reshape(3, -1).T
        where = np.zeros(pn.SHAPE, bool)
        for m in x:
            c = rng.uniform(0, pn.SHAPE[0], 3)
            ball = (((g - c) ** 2).sum(1) <= caps * caps).reshape(pn.SHAPE)
            m[ball] = 0.0
            where |= ball
        return where
    x[:k, :, :, :HALF] = 0.0
    where = np.zeros(pn.SHAPE, bool)
    if k > 0:
        where[:, :, :HALF] = True
    return where


def two_sample_baseline(a, b, where):
    """The values' baseline as Pammick measures it at the voxels with zeros:
    over the values with data there (both groups), the root of the mean of
    their squared mean less its sampling variance, over the root of their
    mean variance."""
    x = np.concatenate([a, b])[:, where]
    data = x != 0.0
    n = data.sum(0)
    ok = n >= 2
    if not ok.any():
        return 0.0
    x, data, n = x[:, ok], data[:, ok], n[ok]
    m = (x * data).sum(0) / n
    var = (((x - m) * data) ** 2).sum(0) / (n - 1)
    num = np.sum(m * m - var / n)
    return math.sqrt(max(num, 0.0) / np.sum(var)) if np.sum(var) > 0 else 0.0


def paired_baseline(a, b, where):
    """The paired baseline as Pammick measures it at the voxels with zeros:
    for each subject at 0 in one condition only, the mean of the missing
    condition over the subjects with data in both (squared, less its
    sampling variance), over the variance of those subjects' differences;
    signed as the difference it puts into the test (+ for a 0 in the second
    condition)."""
    A, B = a[:, where], b[:, where]
    za, zb = A == 0.0, B == 0.0
    full = ~za & ~zb
    nf = full.sum(0)
    one = (za ^ zb) & (nf >= 2)
    if not one.any():
        return 0.0
    nf = np.maximum(nf, 2)

    def mean_var(x):
        m = (x * full).sum(0) / nf
        return m, (((x - m) * full) ** 2).sum(0) / (nf - 1)

    ma, va = mean_var(A)
    mb, vb = mean_var(B)
    _, vd = mean_var(A - B)
    m = np.where(zb, mb, ma)  # the missing condition's mean, subject by voxel
    var = np.where(zb, vb, va)
    num = np.sum(one * (m * m - var / nf))
    den = np.sum(one * vd)
    signed = np.sum(one * np.where(zb, m, -m))
    if den <= 0.0:
        return 0.0
    b0 = math.sqrt(max(num, 0.0) / den)
    return b0 if signed >= 0.0 else -b0


def study(bindir, work, rng, seed, design):
    kind, sizes, k, o = parse_design(design)
    step = o["step"]

    def finish(x):
        return np.round(x / step) * step if step > 0.0 else x

    sided = ["-sided", o["sided"]]
    if kind == "signflip":
        x = finish(rng.standard_normal((sizes[0],) + pn.SHAPE) + o["base"])
        where = plant(rng, x, k, o["caps"])
        pn.save(os.path.join(work, "a.nii"), np.moveaxis(x, 0, -1))
        d, log = pn.pammick(bindir, work, ["-conditions", "1", "-stat", "onesample", "-brickwise", "-input",
                                           "a.nii"] + sided, seed)
        return d[:, 2], d[:, 3], where, 0.0, log
    if kind == "paired":
        n = sizes[0]
        subj = rng.standard_normal((n,) + pn.SHAPE)
        a = finish(subj + rng.standard_normal((n,) + pn.SHAPE) + o["base"])
        b = finish(subj + rng.standard_normal((n,) + pn.SHAPE) + o["base"])
        where = plant(rng, a if o["zeros"] == "first" else b, k, o["caps"])
        pn.save(os.path.join(work, "a.nii"), np.moveaxis(a, 0, -1))
        pn.save(os.path.join(work, "b.nii"), np.moveaxis(b, 0, -1))
        d, log = pn.pammick(bindir, work, ["-conditions", "2", "-brickwise", "-input", "a.nii", "-input", "b.nii",
                                           "-contrast", "1", "2"] + sided, seed)
        return d[:, 2], d[:, 3], where, paired_baseline(a, b, where) if where.any() else 0.0, log
    n1, n2 = sizes
    a = finish(rng.standard_normal((n1,) + pn.SHAPE) + o["base"])
    b = finish(rng.standard_normal((n2,) + pn.SHAPE) + o["base"])
    where = plant(rng, a if o["zeros"] == "first" else b, k, o["caps"])
    pn.save(os.path.join(work, "a.nii"), np.moveaxis(a, 0, -1))
    pn.save(os.path.join(work, "b.nii"), np.moveaxis(b, 0, -1))
    d, log = pn.pammick(bindir, work, ["-conditions", "2", "-brickwise", "-input", "a.nii", "-input", "b.nii",
                                       "-stat", "twosample", "-method", "shuffle", "-contrast", "1", "2"]
                        + (["-unpooled"] if kind == "unpooled" else []) + sided, seed)
    base = two_sample_baseline(a, b, where) if where.any() else 0.0
    return d[:, 14], d[:, 15], where, base, log  # the contrast's family


def quote(log):
    """The zeros warning's measured design and rates: its line from "On null
    data" on, without its advice."""
    lines = log.splitlines()
    for i, line in enumerate(lines):
        if WARNING in line:
            for q in lines[i + 1:i + 4]:
                if "On null data" in q:
                    return q.strip()
    return None


def mean_se(v):
    v = np.asarray(v, np.float64)
    return v.mean(), v.std(ddof=1) / math.sqrt(len(v)) if len(v) > 1 else 0.0


def cell(bindir, work, seed, studies, design):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    rng = np.random.default_rng(seed)
    per_z, per_f, fw_z, fw_f, fw, bases, warned, quotes = [], [], [], [], [], [], 0, {}
    for s in range(studies):
        pu, pf, where, base, log = study(bindir, work, rng, seed * 100003 + s, design)
        zero = where.reshape(-1)  # as pammick_null.pammick flattens the result's voxels
        if not zero.any():  # the halves, as where every subject has data
            zero = np.zeros(pn.SHAPE, bool)
            zero[:, :, :HALF] = True
            zero = zero.reshape(-1)
        hit = pu <= LEVEL + 1e-9
        fhit = pf <= LEVEL + 1e-9
        per_z.append(hit[zero].mean())
        per_f.append(hit[~zero].mean() if (~zero).any() else 0.0)
        fw_z.append(float(fhit[zero].any()))
        fw_f.append(float(fhit[~zero].any()))
        fw.append(float(fhit.any()))
        bases.append(base)
        warned += int(WARNING in log)
        q = quote(log)
        if q is not None:
            quotes[q] = quotes.get(q, 0) + 1
    out = [mean_se(v) for v in (per_z, per_f, fw_z, fw_f, fw)]
    most = " | zeros %d: %s" % (max(quotes.values()), max(quotes, key=quotes.get)) if quotes else ""
    print("%-30s zero %.4f (se %.4f)  full %.4f (se %.4f)  fwe_zero %.4f (se %.4f)  fwe_full %.4f (se %.4f)  "
          "fwe %.4f (se %.4f)  base %.3f  warned %.3f  studies %d  seed %d%s"
          % ((" ".join(design),) + tuple(x for m in out for x in m) + (float(np.mean(bases)), warned / studies,
                                                                      studies, seed, most)), flush=True)
    shutil.rmtree(work, ignore_errors=True)


KIND_CODES = {"signflip": 0, "pooled": 1, "unpooled": 2, "paired": 3}
SIDED_CODES = {"2sided": 0, "1sided": 1}
# A row of pammick_zero_rows.inc: its numbers and its design.
TABLE_ROW = re.compile(r"^\s*\{([^}]*)\},\s*//\s*(.*\S)\s*$")
FIELDS = ("zero", "full", "fwe_zero", "fwe_full", "fwe", "base")


def summary(files):
    """Rows {kind, sided, n1, n2, group, k, base, seen base, zero, full,
    fwe_zero, fwe_full, fwe, studies}: n2 is 0 for sign flips; a two-sample
    design is written with the smaller group first (group: 1 the zeros in
    that group, 2 in the other; 1 for equal groups); a paired one's group
    is the condition holding the zeros (1 the first, 2 the second); 0 for
    sign flips.  A design's lines of several runs are pooled by their
    studies; cells of caps or steps give no rows."""
    pooled = {}
    for name in files:
        for line in open(name):
            row = TABLE_ROW.match(line)
            if row:
                key = tuple(row.group(2).split())
                v = [float(x) for x in row.group(1).split(",")]
                if len(v) == 10:  # a row of the first table: no sidedness, group or baseline
                    vals, st = dict(zip(FIELDS, v[4:9] + [0.0])), int(v[9])
                else:
                    vals, st = dict(zip(FIELDS, v[8:13] + [v[7]])), int(v[13])
            else:
                w = line.split(" | ")[0].split()
                if not w or w[0] not in KIND_CODES:
                    continue
                key = tuple(w[:w.index("zero")])
                vals = dict(zip(w, w[1:]))
                st = int(vals["studies"])
            if any(x.startswith(("caps:", "step:")) for x in key):
                continue
            acc = pooled.setdefault(key, [0.0] * len(FIELDS) + [0])
            for i, f in enumerate(FIELDS):
                acc[i] += st * float(vals[f])
            acc[-1] += st
    rows = []
    for key, acc in pooled.items():
        st = acc[-1]
        kind, sizes, k, o = parse_design(list(key))
        if kind in ("signflip", "paired"):
            n1, n2 = sizes[0], 0
            group = 0 if kind == "signflip" else (1 if o["zeros"] == "first" else 2)
        else:
            n1, n2 = sizes
            group = 1 if o["zeros"] == "first" else 2
            if n1 > n2:
                n1, n2, group = n2, n1, 3 - group
            if n1 == n2:
                group = 1
        r = [a / st for a in acc[:-1]]
        rows.append("    {%d, %d, %d, %d, %d, %d, %.6g, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %d},  // %s"
                    % (KIND_CODES[kind], SIDED_CODES[o["sided"]], n1, n2, group, k, o["base"], r[5], r[0], r[1],
                       r[2], r[3], r[4], st, " ".join(key)))
    print("// Generated by bench/pammick_null/zero_subjects.sh (zero_subjects.py summary): one row per design.")
    print("\n".join(sorted(rows, key=lambda r: [float(x) for x in r.split("{")[1].split("}")[0].split(",")])))


# a quote's figures: the share of those voxels, family-wise among them and anywhere, and the studies
FIGURES = re.compile(r"([0-9.]+)% of those voxels had p < 0.05; a family-wise p < 0.05 came in ([0-9.]+)% of "
                     r"([0-9]+) studies among them and in ([0-9.]+)% anywhere")


def check(files):
    """Each fresh cell's rates at the zeros (voxels, family-wise among them
    and anywhere) against those its warning quoted most often: within two
    standard errors of the difference of the two measurements (the fresh
    one's, the row's from its studies) and the quote's rounding to 0.1%.
    A quote that says the run lies beyond the measured designs is counted
    apart."""
    held = total = beyond = silent = 0
    for name in files:
        for line in open(name):
            head, _, q = line.rstrip("\n").partition(" | zeros ")
            w = head.split()
            if not w or w[0] not in KIND_CODES:
                continue
            vals = dict(zip(w, w[1:]))
            design = " ".join(w[:w.index("zero")])
            st = int(vals["studies"])
            if not q:
                silent += 1
                print("%-30s no zeros warning (warned %s)" % (design, vals["warned"]))
                continue
            count, text = q.split(": ", 1)
            if "lie beyond the measured ones" in text:
                beyond += 1
                print("%-30s says the run lies beyond the measured designs (%s of %d)" % (design, count, st))
                continue
            m = FIGURES.search(text)
            if m is None:
                print("%-30s unread quote: %s" % (design, text))
                continue
            rows_st = int(m.group(3))
            se = dict((f, float(head.split(f + " ")[1].split("(se ")[1].split(")")[0])) for f in
                      ("zero", "fwe_zero", "fwe"))
            res = []
            for f, quoted in (("zero", m.group(1)), ("fwe_zero", m.group(2)), ("fwe", m.group(4))):
                fresh, qv = float(vals[f]), float(quoted) / 100.0
                se_row = se[f] * math.sqrt(st / rows_st)
                band = 2.0 * math.sqrt(se[f] ** 2 + se_row ** 2) + 0.0005
                ok = abs(fresh - qv) <= band
                res.append("%s %.4f against %.4f (+-%.4f)%s" % (f, fresh, qv, band, "" if ok else " MISS"))
                total += 1
                held += int(ok)
            print("%-30s %s" % (design, ", ".join(res)))
    print("== %d of %d comparisons within two standard errors (%d cells say the run lies beyond the measured "
          "designs, %d no warning)" % (held, total, beyond, silent))


if __name__ == "__main__":
    if len(sys.argv) >= 7 and sys.argv[1] == "cell":
        cell(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]),
             sys.argv[6:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "summary":
        summary(sys.argv[2:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "check":
        check(sys.argv[2:])
    else:
        raise SystemExit(__doc__)
