"""Small fixtures for the Quorrel option-combination test, and the checks
every combination's outputs must pass.

  make DIR                   writes DIR/is (IS-RSA subjects, models, a model
                             series), DIR/runs (repeated runs), DIR/classic
                             (condition tables) and DIR/cross (runwise tables);
                             is and classic also get atlas7.nii with tiny ROIs
  check DIR PREFIX [nodset] [-mask M] [-searchlight]
                             report rows have as many fields as the column
                             header has names; p/q/pfwe columns are finite
                             where their statistic is;
                             the result dataset PREFIX opens in nibabel with
                             as many sub-bricks as its brick-label list, and
                             a brick named like a report column holds that
                             column's values over each ROI of mask M
"""
import glob
import math
import re
import os
import sys

import nibabel as nib
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import quorrel_oracle as base  # noqa: E402
import quorrel_loso_oracle as loso  # noqa: E402
import quorrel_runs_oracle as runs  # noqa: E402
import quorrel_classic_oracle as classic  # noqa: E402
import quorrel_crossnobis_oracle as cross  # noqa: E402


def make_is(d):
    """Six subjects, atlas ROIs 1, 2, 4, 12 frames; loo.txt has score, age,
    iq, group and a second modality DM; three subject matrices for fitted
    models and a three-time model-series manifest."""
    loso.make(d)
    base.make_sl_mask(d)
    rng = np.random.default_rng(19)
    for name in ("ma", "mb", "mc"):
        a = rng.standard_normal((6, 6))
        m = (a + a.T) / 2
        np.fill_diagonal(m, 1.0)
        np.savetxt(os.path.join(d, name + ".1D"), m, fmt="%.6f")
    with open(os.path.join(d, "man.txt"), "w") as f:
        f.write("Time ModelFile\n")
        for t in range(3):
            x = rng.normal(size=(6, 3))
            np.savetxt(os.path.join(d, "ms%d.1D" % t), np.sqrt(((x[:, None] - x[None]) ** 2).sum(-1)), fmt="%.6f")
            f.write("t%d ms%d.1D\n" % (t, t))


def make(d):
    for sub, fn in (("is", make_is), ("runs", runs.fixtures), ("classic", classic.fixtures),
                    ("cross", cross.fixtures)):
        p = os.path.join(d, sub)
        os.makedirs(p, exist_ok=True)
        fn(p)
    cross.make_manifest(os.path.join(d, "cross"))
    classic_man(os.path.join(d, "classic"))
    for sub in ("is", "classic"):
        tiny_rois(os.path.join(d, sub))


def tiny_rois(d):
    """atlas7.nii: the atlas plus ROI 7 of one voxel and ROI 8 of two, where
    pattern correlations are undefined or degenerate."""
    a = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj).copy()
    a[5, 4, 3] = 7
    a[5, 4, 0] = a[4, 4, 0] = 8
    nib.save(nib.Nifti1Image(a, np.eye(4)), os.path.join(d, "atlas7.nii"))


def classic_man(d):
    """A condition-by-condition model series over two times for -mode RSA."""
    rng = np.random.default_rng(4)
    with open(os.path.join(d, "man.txt"), "w") as f:
        f.write("Time ModelFile\n")
        for t in range(2):
            a = rng.random((6, 6))
            a = a + a.T
            np.fill_diagonal(a, 0)
            np.savetxt(os.path.join(d, "cm%d.1D" % t), a, fmt="%.6f")
            f.write("t%d cm%d.1D\n" % (t, t))
    with open(os.path.join(d, "mss.txt"), "w") as f:
        f.write("Subj Time ModelFile\n")
        for s in range(6):
            for t in range(2):
                a = rng.random((6, 6))
                a = (a + a.T) / 2
                np.fill_diagonal(a, 0)
                np.savetxt(os.path.join(d, "cs%d_%d.1D" % (s, t)), a, fmt="%.6f")
                f.write("sub%d t%d cs%d_%d.1D\n" % (s, t, s, t))


def brick_labels(img):
    """Brick labels from the dataset's attribute extension (None if absent)."""
    text = "".join(e.get_content().decode("latin-1") if isinstance(e.get_content(), bytes) else str(e.get_content())
                   for e in img.header.extensions)
    i = text.find('atr_name="BRICK_LABS"')
    if i < 0:
        return None
    a = text.index('"', text.index(">", i)) + 1
    labs = text[a:text.index('"', a)].split("~")
    if labs and labs[-1] == "":
        labs = labs[:-1]
    return labs


def compare_values(d, prefix, vol, labs, head, data, mask, searchlight):
    """Every brick whose label is also a report column holds that column's
    value at the voxels of each row's ROI (searchlight: its centre voxel)."""
    if mask is None or not os.path.exists(os.path.join(d, mask)):
        return 0
    atlas = np.asarray(nib.load(os.path.join(d, mask)).dataobj)
    flat = vol.reshape(atlas.shape + (-1,))
    fail = 0
    for b, lab in enumerate(labs):
        if lab not in head[1:]:
            continue
        j = head.index(lab)
        for row in data:
            want = float(row[j])
            roi = int(row[0])
            if searchlight:
                ijk = np.unravel_index(roi, atlas.shape, order="F")
                got = np.array([flat[ijk + (b,)]])
            else:
                got = flat[atlas == roi, b]
            if not math.isfinite(want):
                want = 0.0
            tol = 2e-5 + 1e-5 * abs(want)
            if got.size == 0 or np.max(np.abs(got - want)) > tol:
                print("FAIL %s brick %d '%s' at ROI %d holds %s, the report has %s"
                      % (prefix, b, lab, roi, got[:3], row[j]))
                fail = 1
                break
    return fail


def check(d, prefix, nodset=False, mask=None, searchlight=False):
    fail = 0
    path = os.path.join(d, prefix + ".rsa.1D")
    if not os.path.exists(path):
        print("FAIL %s: no report" % path)
        return 1
    lines = open(path).read().splitlines()
    head = None
    for ln in lines:
        if ln.startswith("#") and not ln.startswith("# ") and len(ln) > 1:
            head = ln[1:].split()  # the column-header line: '#ROI label ...'
    data = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    if head is None:
        print("FAIL %s: no column-header line" % path)
        return 1
    if not data:
        print("FAIL %s: no data rows" % path)
        fail = 1
    for k, row in enumerate(data):
        if len(row) != len(head):
            print("FAIL %s row %d has %d fields, header has %d names" % (path, k + 1, len(row), len(head)))
            print("  header:", " ".join(head))
            print("  row   :", " ".join(row))
            fail = 1
            break
    for j, name in enumerate(head):
        # p, q and pfwe columns: sc_p, fA_cvPfwe, sc_looQ, ...
        if not re.fullmatch(r"(cv|loo)?(p|q|pfwe)", name.split("_")[-1].lower()):
            continue
        # A location without a statistic holds no test: its p, q and pfwe are NaN with it.
        stem = name.rsplit("_", 1)[0]
        own = [k for k in range(j) if head[k] == stem or head[k].startswith(stem + "_")]
        for row in data:
            if j >= len(row):
                continue
            if own and own[0] < len(row) and row[own[0]].lower() == "nan":
                continue
            try:
                v = float(row[j])
            except ValueError:
                print("FAIL %s column %s value '%s' is not a number" % (path, name, row[j]))
                fail = 1
                break
            if not math.isfinite(v):
                print("FAIL %s column %s has %s" % (path, name, row[j]))
                fail = 1
                break
    if nodset:
        return fail
    dpath = os.path.join(d, prefix)
    heads = sorted(glob.glob(dpath + "+*.HEAD"))
    if not prefix.endswith(".nii") and len(heads) == 1:  # the HEAD/BRIK format
        dpath = heads[0]
    if not os.path.exists(dpath):
        print("FAIL no result dataset %s" % dpath)
        return 1
    try:
        img = nib.load(dpath)
        vol = np.asarray(img.dataobj)
    except Exception as e:  # noqa: BLE001
        print("FAIL nibabel cannot read %s: %s" % (dpath, e))
        return 1
    nb = 1 if vol.ndim <= 3 else int(np.prod(vol.shape[3:]))
    labs = img.header.get_volume_labels() if dpath.endswith(".HEAD") else brick_labels(img)
    if labs is None:
        print("FAIL %s has no brick labels" % dpath)
        fail = 1
    elif len(labs) != nb:
        print("FAIL %s has %d sub-bricks and %d brick labels" % (dpath, nb, len(labs)))
        fail = 1
    elif "time_index" not in head and data and len(data[0]) == len(head):
        fail |= compare_values(d, prefix, np.asarray(vol, np.float64), labs, head, data, mask, searchlight)
    return fail


def report_columns(path):
    lines = open(path).read().splitlines()
    head = [ln[1:].split() for ln in lines if ln.startswith("#") and not ln.startswith("# ") and len(ln) > 1][-1]
    data = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    return {name: [r[j] for r in data] for j, name in enumerate(head)}


def same(d, cols, base, others):
    """The named report columns of every other prefix equal those of base."""
    ref = report_columns(os.path.join(d, base + ".rsa.1D"))
    fail = 0
    for o in others:
        got = report_columns(os.path.join(d, o + ".rsa.1D"))
        for c in cols.split(","):
            if c not in ref or c not in got:
                print("FAIL column %s missing from %s or %s" % (c, base, o))
                fail = 1
                continue
            a = np.array(ref[c], float)
            b = np.array(got[c], float)
            if a.shape != b.shape or np.max(np.abs(a - b)) > 1e-6:
                print("FAIL %s of %s differs from %s: %s vs %s" % (c, o, base, got[c], ref[c]))
                fail = 1
    return fail


if __name__ == "__main__":
    if sys.argv[1] == "same":
        sys.exit(same(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]))
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    if sys.argv[1] == "check":
        a = sys.argv[4:]
        sys.exit(check(sys.argv[2], sys.argv[3], "nodset" in a, a[a.index("-mask") + 1] if "-mask" in a else None,
                       "-searchlight" in a))
    sys.exit(2)
