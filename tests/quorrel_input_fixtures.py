"""Fixtures for the Quorrel input-check tests (quorrel_input_checks.sh).

  make DIR   writes into DIR the atlas IS-RSA fixtures of quorrel_oracle.py
             (atlas.nii, s0..s5.nii, table.txt) and the defective variants
             the checks of the domain, the models and the subject inputs
             must refuse: masks and seeds, shifted grids, short or
             mismatched inputs, and native-format and 1-D datasets that
             carry non-finite values into the program (the NIfTI reader
             zeroes those on load, these readers do not).
"""
import os
import sys

import nibabel as nib
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quorrel_oracle as qo  # noqa: E402


def save(d, name, data, origin=(0.0, 0.0, 0.0)):
    aff = np.eye(4)
    aff[:3, 3] = origin
    nib.save(nib.Nifti1Image(data, aff), os.path.join(d, name))


def attr(kind, name, vals):
    if kind == 'string':
        return "type = string-attribute\nname = %s\ncount = %d\n'%s~\n" % (name, len(vals) + 1, vals)
    return "type = %s-attribute\nname = %s\ncount = %d\n %s\n" % (kind, name, len(vals), " ".join(str(v) for v in vals))


def write_native(d, prefix, data, labels=None, orient=(0, 3, 4), delta=(1.0, 1.0, 1.0)):
    """A float native header-and-brick dataset (x-fastest voxel order), RAI
    by default; orient (1, 2, 4) with delta (-1, -1, 1) is the grid of the
    NIfTI fixtures (an identity affine)."""
    nx, ny, nz, nv = data.shape
    h = [attr('integer', 'DATASET_RANK', [3, nv, 0, 0, 0, 0, 0, 0]),
         attr('integer', 'DATASET_DIMENSIONS', [nx, ny, nz, 0, 0]),
         attr('string', 'TYPESTRING', '3DIM_HEAD_FUNC'),
         attr('integer', 'SCENE_DATA', [0, 11, 1, -999, -999, -999, -999, -999]),
         attr('integer', 'ORIENT_SPECIFIC', list(orient)),
         attr('float', 'ORIGIN', [0.0, 0.0, 0.0]),
         attr('float', 'DELTA', list(delta)),
         attr('integer', 'BRICK_TYPES', [3] * nv),
         attr('float', 'BRICK_FLOAT_FACS', [0.0] * nv),
         attr('string', 'IDCODE_STRING', 'XYZ_quorrel_inputs_%s' % prefix),
         attr('string', 'BYTEORDER_STRING', 'LSB_FIRST')]
    if labels:
        h.append(attr('string', 'BRICK_LABS', '~'.join(labels)))
    with open(os.path.join(d, prefix + '+orig.HEAD'), 'w') as f:
        f.write("\n" + "\n".join(h))
    with open(os.path.join(d, prefix + '+orig.BRIK'), 'wb') as f:
        f.write(np.asarray(data, '<f4').tobytes(order='F'))


def table(d, name, rows, head="Subj score group InputFile"):
    with open(os.path.join(d, name), "w") as f:
        f.write(head + "\n" + "\n".join(rows) + "\n")


def make(d):
    qo.fixtures(d)
    shape, T = qo.SHAPE, qo.T
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj).astype(np.float32)
    base = [r.split() for r in open(os.path.join(d, "table.txt")).read().split("\n")[1:] if r.strip()]
    rng = np.random.default_rng(11)

    # Masks: a fractional label, a negative fractional value, an empty atlas.
    a = atlas.copy()
    a[5, 4, 3] = 2.5
    save(d, "atlas25.nii", a)
    a = atlas.copy()
    a[5, 4, 0] = -2.5
    save(d, "atlasneg.nii", a)
    save(d, "empty.nii", np.zeros(shape, np.float32))
    a = atlas.copy()
    a[5, 4, 0] = 5
    save(d, "atlas1v.nii", a)
    a[5, 4, 0] = 40  # labels 1, 2, 4 and 40: a -roi_sel range names many absent ones
    save(d, "atlas40.nii", a)

    # Seeds on the atlas grid: one voxel, two voxels (also shifted by 0.005
    # and by 0.02), two ROIs, and one that touches every atlas ROI.
    one = np.zeros(shape, np.int16)
    one[5, 4, 3] = 7
    save(d, "seed1.nii", one)
    two = one.copy()
    two[4, 4, 3] = 7
    save(d, "seed2.nii", two)
    save(d, "seed2_005.nii", two, (0.005, 0.0, 0.0))
    save(d, "seed2_02.nii", two, (0.02, 0.0, 0.0))
    rois = two.copy()
    rois[0, 4, 0] = 8
    save(d, "seedtwo.nii", rois)
    allr = np.zeros(shape, np.int16)
    allr[0, 0, 0] = allr[1, 0, 0] = allr[3, 0, 0] = allr[0, 3, 2] = 9
    save(d, "seedall.nii", allr)

    # Inputs: a larger grid, a shifted grid, fewer time points, two points.
    save(d, "big.nii", rng.standard_normal((7,) + shape[1:] + (T,)).astype(np.float32))
    save(d, "shift.nii", np.asarray(nib.load(os.path.join(d, "s1.nii")).dataobj), (0.02, 0.0, 0.0))
    save(d, "short.nii", rng.standard_normal(shape + (T - 1,)).astype(np.float32))
    for s in range(6):
        save(d, "two%d.nii" % s, rng.standard_normal(shape + (2,)).astype(np.float32))
        save(d, "m%d.nii" % s, rng.standard_normal(shape + (T,)).astype(np.float32))
    save(d, "m2b.nii", rng.standard_normal(shape + (2,)).astype(np.float32))

    def rows_with(sub, col=3, val=None):
        out = []
        for k, r in enumerate(base):
            r = list(r)
            if k in sub:
                r[col] = sub[k] if val is None else val
            out.append(" ".join(r))
        return out

    table(d, "five.txt", [" ".join(r) for r in base[:5]])
    table(d, "bigrow.txt", rows_with({2: "big.nii"}))
    table(d, "shiftrow.txt", rows_with({1: "shift.nii"}))
    table(d, "shortrow.txt", rows_with({3: "short.nii"}))
    table(d, "tworows.txt", ["%s %s %s two%d.nii" % (r[0], r[1], r[2], k) for k, r in enumerate(base)])
    table(d, "missing.txt", rows_with({4: "nosuch.nii"}))
    # Model datasets and behavioural columns for the model checks.
    mrow = [" ".join(r[:3]) + " %s m%d.nii %s x%d" % (r[3], k, r[1], k % 2) for k, r in enumerate(base)]
    table(d, "models.txt", mrow, "Subj score group InputFile Mod other txt")
    bad = list(mrow)
    bad[2] = bad[2].replace("m2.nii", "m2b.nii")
    table(d, "modshort.txt", bad, "Subj score group InputFile Mod other txt")
    bad = list(mrow)
    bad[3] = bad[3].replace("m3.nii", "big.nii")
    table(d, "modbig.txt", bad, "Subj score group InputFile Mod other txt")
    bad = list(mrow)
    bad[1] = bad[1].replace("m1.nii", "nosuch.nii")
    table(d, "modmiss.txt", bad, "Subj score group InputFile Mod other txt")
    table(d, "mod2.txt", ["%s %s %s %s m2b.nii" % (r[0], r[1], r[2], r[3]) for r in base],
          "Subj score group InputFile Mod")
    table(d, "same.txt", ["%s %s a %s" % (r[0], r[1], r[3]) for r in base])
    table(d, "colon.txt", [" ".join(r) for r in base], "Subj a:b group InputFile")
    table(d, "nan.txt", rows_with({2: "nan"}, 1))
    table(d, "runs.txt", ["sub%d %d s%d.nii" % (s, r, (s + r) % 6) for s in range(6) for r in (1, 2)],
          "Subj r InputFile")
    with open(os.path.join(d, "mm.1D"), "w") as f:
        for i in range(6):
            f.write(" ".join("%g" % abs(i - j) for j in range(6)) + "\n")

    # Non-finite data the NIfTI reader would hide: a native-format copy of
    # the atlas and of the inputs, one input with NaNs at (brick 3, voxel
    # 10) and (brick 1, voxel 40) of atlas ROIs, another with a NaN in a
    # brick whose label is empty; a native mask with a NaN.
    nat = []
    for s in range(6):
        x = np.asarray(nib.load(os.path.join(d, "s%d.nii" % s)).dataobj).astype(np.float32)
        labs = ["t%d" % t for t in range(T)]
        if s == 2:
            # voxel index = i + 6 j + 30 k
            x[4, 1, 0, 3] = np.nan      # voxel 10
            x[4, 1, 1, 1] = np.nan      # voxel 40
        if s == 4:
            labs[5] = ""
            x[0, 0, 0, 5] = np.inf
        write_native(d, "n%d" % s, x, labs)
        nat.append("%s %s %s n%d+orig.HEAD" % (base[s][0], base[s][1], base[s][2], s))
    write_native(d, "natlas", atlas[..., None])
    a = atlas.copy()
    a[2, 2, 3] = np.nan
    write_native(d, "nanmask", a[..., None])
    table(d, "native.txt", nat)
    # A native seed input: NaN only at a seed voxel, which no kept target
    # location contains.
    nseed = list(nat)
    x = np.asarray(nib.load(os.path.join(d, "s5.nii")).dataobj).astype(np.float32)
    x[5, 4, 3, 7] = np.nan
    write_native(d, "nseed5", x, ["t%d" % t for t in range(T)])
    nseed[2] = nseed[2].replace("n2+orig", "n0+orig")
    nseed[4] = nseed[4].replace("n4+orig", "n1+orig")
    nseed[5] = nseed[5].replace("n5+orig", "nseed5+orig")
    table(d, "nseed.txt", nseed)
    # A native model dataset with an infinity at an atlas voxel, on the
    # grid of the NIfTI atlas (a model on another grid is refused).
    y = rng.standard_normal(shape + (T,)).astype(np.float32)
    y[1, 1, 1, 0] = np.inf  # voxel 37, brick 0
    write_native(d, "nmod", y, orient=(1, 2, 4), delta=(-1.0, -1.0, 1.0))
    nm = ["%s %s %s n%d+orig.HEAD %s" % (base[s][0], base[s][1], base[s][2], s if s not in (2, 4) else 0,
                                         "nmod+orig.HEAD" if s == 3 else "m%d.nii" % s)
          for s in range(6)]
    table(d, "nmodel.txt", nm, "Subj score group InputFile Mod")

    # 1-D datasets: 8 voxels (rows) x 12 time points (columns); one row of
    # subject 3 has an overflowing value, read as infinity.
    with open(os.path.join(d, "mask.1D"), "w") as f:
        f.write("1\n1\n1\n1\n2\n2\n2\n2\n")
    one_d = []
    for s in range(6):
        v = rng.standard_normal((8, T))
        txt = [" ".join("%.6g" % e for e in row) for row in v]
        if s == 3:
            cells = txt[5].split()
            cells[4] = "1e999"
            txt[5] = " ".join(cells)
        with open(os.path.join(d, "v%d.1D" % s), "w") as f:
            f.write("\n".join(txt) + "\n")
        one_d.append("%s %s %s v%d.1D" % (base[s][0], base[s][1], base[s][2], s))
    table(d, "oned.txt", one_d)
    with open(os.path.join(d, "maskinf.1D"), "w") as f:
        f.write("1\n1\n1e999\n1\n2\n2\n2\n2\n")
    return 0


def native_nan(src, prefix, voxel):
    """A native copy of the NIfTI volume src with a NaN at one voxel index."""
    x = np.asarray(nib.load(src).dataobj).astype(np.float32)
    x = x.reshape(x.shape[:3] + (-1,), order='F').copy()
    flat = x.reshape(-1, x.shape[3], order='F')
    flat[voxel, 0] = np.nan
    write_native(".", prefix, flat.reshape(x.shape, order='F'))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        sys.exit(make(sys.argv[2]))
    if len(sys.argv) == 5 and sys.argv[1] == "native":
        sys.exit(native_nan(sys.argv[2], sys.argv[3], int(sys.argv[4])))
    sys.exit("usage: quorrel_input_fixtures.py make DIR | native SRC PREFIX VOXEL")
