"""Fixtures and the nibabel oracle of the grid-check tests (grid_checks.sh).

  make DIR        writes into DIR subjects on one grid (series s0..s5, maps
                  p0..p5, models m0..m5, an atlas, a mask and a seed ROI, a
                  data table) and, of the files that programs compare with
                  that grid, four copies each: flipped (the first axis
                  reversed, the same voxels in space), rotated (turned 10
                  degrees about the first voxel's centre), shifted (moved by
                  one voxel, the same voxel count) and noise (the affine off
                  by float rounding only).  Under DIR/rw the run-wise
                  (crossnobis) fixtures of quorrel_crossnobis_oracle.py and
                  the same copies of one beta, one residual and the atlas.
  check ERR KIND NEW REF
                  the line that names what differs, in ERR, said of NEW (the
                  copy of kind KIND) against REF, compared with nibabel's
                  affines of the two files: the first voxel's position, the
                  orientation letters, the turned axes' steps and angle.
                  A REF given first (ref:FILE) is the grid named first.
"""
import os
import re
import sys

import nibabel as nib
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quorrel_crossnobis_oracle as qc  # noqa: E402

SHAPE = (6, 5, 4)
T = 12
BASE = np.array([[2.0, 0, 0, -5.0], [0, 2.0, 0, -4.0], [0, 0, 2.0, -3.0], [0, 0, 0, 1]])
KINDS = ("flipped", "rotated", "shifted", "noise")


def save(d, name, data, aff=BASE):
    nib.save(nib.Nifti1Image(np.asarray(data), aff), os.path.join(d, name))


def copy_as(d, src, kind):
    """Writes kind_src: a copy of src on the grid that kind names."""
    img = nib.load(os.path.join(d, src))
    data = np.asarray(img.dataobj)
    a = img.affine.copy()
    if kind == "flipped":
        a[:3, 3] = a[:3, :3] @ [img.shape[0] - 1, 0, 0] + a[:3, 3]
        a[:3, 0] = -a[:3, 0]
        data = data[::-1]
    elif kind == "rotated":
        th = np.deg2rad(10.0)
        rot = np.array([[np.cos(th), -np.sin(th), 0], [np.sin(th), np.cos(th), 0], [0, 0, 1]])
        a[:3, :3] = rot @ a[:3, :3]
    elif kind == "shifted":
        a[:3, 3] += a[:3, 0]
    else:
        rng = np.random.default_rng(5)
        a[:3, :] += rng.uniform(-2e-6, 2e-6, (3, 4)) * np.maximum(np.abs(a[:3, :]), 1.0)
    nib.save(nib.Nifti1Image(data, a, img.header), os.path.join(d, kind + "_" + src))


def table(d, name, rows, head):
    with open(os.path.join(d, name), "w") as f:
        f.write(head + "\n" + "\n".join(rows) + "\n")


def make(d):
    rng = np.random.default_rng(3)
    atlas = np.zeros(SHAPE, np.int16)
    atlas[0:3, 0:3, 0:2] = 1
    atlas[3:6, 0:3, 0:2] = 2
    atlas[0:6, 3:5, 2:4] = 4
    save(d, "atlas.nii", atlas)
    save(d, "mask.nii", np.ones(SHAPE, np.int16))
    seed = np.zeros(SHAPE, np.int16)
    seed[0:2, 0, 3] = 9
    save(d, "seed.nii", seed)
    shared = rng.standard_normal(T)
    score = [1.5, 3.0, 2.25, 7.0, 4.5, 5.0]
    rows = []
    for s in range(6):
        save(d, "s%d.nii" % s, (rng.standard_normal(SHAPE + (T,)) + 0.2 * score[s] * shared).astype(np.float32))
        save(d, "m%d.nii" % s, rng.standard_normal(SHAPE + (T,)).astype(np.float32))
        save(d, "p%d.nii" % s, rng.standard_normal(SHAPE).astype(np.float32))
        rows.append(["sub%d" % s, "%g" % score[s], "s%d.nii" % s, "m%d.nii" % s])
    table(d, "table.txt", [" ".join([r[0], r[1], r[3], r[2]]) for r in rows], "Subj score Mod InputFile")
    for kind in KINDS:
        for src in ("p5.nii", "mask.nii", "s5.nii", "m5.nii", "seed.nii", "atlas.nii"):
            copy_as(d, src, kind)
        # the table's last subject's series, or its model, on that grid
        sub = [r[:] for r in rows]
        sub[5][2] = kind + "_s5.nii"
        table(d, "series_%s.txt" % kind, [" ".join([r[0], r[1], r[3], r[2]]) for r in sub],
              "Subj score Mod InputFile")
        mod = [r[:] for r in rows]
        mod[5][3] = kind + "_m5.nii"
        table(d, "model_%s.txt" % kind, [" ".join([r[0], r[1], r[3], r[2]]) for r in mod],
              "Subj score Mod InputFile")
    rw = os.path.join(d, "rw")
    os.mkdir(rw)
    qc.fixtures(rw)
    plain = open(os.path.join(rw, "plain.txt")).read().splitlines()
    for kind in KINDS:
        for src in ("b_s0_r1.nii", "e_s0_r1.nii", "atlas.nii"):
            copy_as(rw, src, kind)
        for col, src in ((2, "b_s0_r1.nii"), (3, "e_s0_r1.nii")):
            out = []
            for line in plain:
                f = line.split()
                if f[col] == src:
                    f[col] = kind + "_" + src
                out.append(" ".join(f))
            table(rw, "%s_%s.txt" % ("beta" if col == 2 else "resid", kind), out[1:], out[0])


def fmt(v):
    return "(%s)" % ",".join("%g" % x for x in v)


def vectors(text):
    return [np.array([float(x) for x in m.split(",")]) for m in re.findall(r"\(([^()]*)\)", text)]


def check(err, kind, new, ref):
    """0 when the differs line of err names the two grids as nibabel does."""
    ref_first = ref.startswith("ref:")
    ref = ref[4:] if ref_first else ref
    a, b = nib.load(new).affine, nib.load(ref).affine
    first, second = (b, a) if ref_first else (a, b)
    lines = [ln for ln in open(err).read().splitlines() if "differs in: " in ln]
    if len(lines) != 1:
        print("FAIL %s: %d lines name what differs" % (kind, len(lines)))
        return 1
    # a warning's line ends by saying how the run reads the copy
    said = re.sub(r" \(its voxels are read by index, as if on the -mask grid\)$", "", lines[0])
    parts = said.split("differs in: ", 1)[1].split("; ")
    got = {p.split(" ")[0].rstrip(":"): p for p in parts}
    want = {"flipped": {"origin", "orientation"}, "rotated": {"axes"}, "shifted": {"origin"}}[kind]
    if set(got) != want:
        print("FAIL %s: the line names %s, wanted %s: %s" % (kind, sorted(got), sorted(want), lines[0]))
        return 1
    fail = 0
    if "origin" in got:
        v = vectors(got["origin"])
        if len(v) != 2 or not (np.allclose(v[0], first[:3, 3], atol=1e-3) and np.allclose(v[1], second[:3, 3], atol=1e-3)):
            print("FAIL %s origin: %s, nibabel %s vs %s" % (kind, got["origin"], fmt(first[:3, 3]), fmt(second[:3, 3])))
            fail = 1
    if "orientation" in got:
        # nibabel names where each axis points; the line, the side voxel 0 lies on
        opposite = dict(zip("RLAPSI", "LRPAIS"))
        codes = ["".join(opposite[c] for c in nib.aff2axcodes(m)) for m in (first, second)]
        if got["orientation"] != "orientation %s vs %s" % tuple(codes):
            print("FAIL %s: %s, nibabel %s vs %s" % (kind, got["orientation"], codes[0], codes[1]))
            fail = 1
    if "axes" in got:
        m = re.match(r"axes turned ([0-9.]+) degrees: (.*) mm per voxel, NIfTI RAS\+$", got["axes"])
        names = re.findall(r"(?:^|, )([ijk]) \(", m.group(2)) if m else []
        v = vectors(m.group(2)) if m else []
        turned = [c for c in range(3) if not np.allclose(first[:3, c], second[:3, c], atol=1e-3)]
        cos = [np.dot(first[:3, c], second[:3, c]) / np.linalg.norm(first[:3, c]) / np.linalg.norm(second[:3, c])
               for c in turned]
        angle = np.degrees(np.arccos(np.clip(min(cos), -1, 1))) if cos else 0.0
        if (m is None or names != ["ijk"[c] for c in turned] or abs(float(m.group(1)) - angle) > 0.01 or
                not all(np.allclose(v[2 * q], first[:3, c], atol=1e-4) and np.allclose(v[2 * q + 1], second[:3, c], atol=1e-4)
                        for q, c in enumerate(turned))):
            print("FAIL %s axes: %s; nibabel turns %s by %.4g degrees: %s" %
                  (kind, got["axes"], ["ijk"[c] for c in turned], angle,
                   ", ".join("%s vs %s" % (fmt(first[:3, c]), fmt(second[:3, c])) for c in turned)))
            fail = 1
    return fail


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    if sys.argv[1] == "check":
        sys.exit(check(*sys.argv[2:6]))
    sys.exit("usage: grid_fixtures.py make DIR | check ERR KIND NEW REF")
