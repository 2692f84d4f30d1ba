# Independent expectations for the volume-to-surface mapping test.
#
# usage: vol2surf_oracle.py DIR
# Writes DIR/vol.nii (a small 3-sub-brick float volume of small integers,
# with zeros and ties, on a grid with a flipped axis), DIR/nodes.txt (one
# line per node: x y z of surface A, x y z of surface B, DICOM order mm)
# and prints, for every case of CASES, the rows the mapping must give:
#   C map f_steps f_index nrows
#   node volind i j k nvals v0 v1 v2      (volind/i/j/k -9: not checked)
import sys

import nibabel as nib
import numpy as np

out = sys.argv[1]
nx, ny, nz, nt = 6, 5, 7, 3
rng = np.random.default_rng(7)
data = rng.integers(-3, 4, size=(nx, ny, nz, nt)).astype(np.float32)
aff = np.array([[-2.0, 0, 0, 8.0], [0, 2.5, 0, -6.0], [0, 0, 3.0, -9.0], [0, 0, 0, 1]])
nib.save(nib.Nifti1Image(data, aff), out + "/vol.nii")

# node ends in voxel-index space (fi, fj, fk), chosen away from rounding edges
ends = []
for a in range(5):
    for b in range(4):
        ends.append(((a + 0.3, b + 0.2, 1.2), (a + 0.3, b + 0.2, 4.2)))
ends.append(((2.3, 1.2, 1.2), (2.3, 1.2, 8.7)))     # end beyond the grid: partial
ends.append(((-3.3, 1.2, 1.2), (-3.3, 1.2, 4.2)))   # both ends outside
ends.append(((4.3, 3.2, 5.2), (4.3, 3.2, 5.2)))     # zero length


def to_dicom(f):
    ras = aff @ np.array([f[0], f[1], f[2], 1.0])
    return (-ras[0], -ras[1], ras[2])


with open(out + "/nodes.txt", "w") as fp:
    for e1, e2 in ends:
        fp.write("%.6f %.6f %.6f %.6f %.6f %.6f\n" % (to_dicom(e1) + to_dicom(e2)))

dims = (nx, ny, nz)


def inside(f):
    return all(-0.5 <= f[a] <= dims[a] - 0.5 for a in range(3))


def voxel(f):
    return tuple(min(max(int(np.floor(f[a] + 0.49)), 0), dims[a] - 1) for a in range(3))


def mode_of(col, skip_zero):
    v = col[col != 0] if skip_zero else col
    if v.size == 0:
        return 0.0
    u, c = np.unique(v, return_counts=True)
    return float(u[np.argmax(c)])


def reduce(mapname, vals):
    """value per sub-brick and the chosen position (-1: not checked)"""
    n = vals.shape[0]
    res, pos = [], 0
    for s in range(nt):
        col = vals[:, s].astype(np.float64)
        nzc = col[col != 0]
        if mapname in ("mask", "midpoint"):
            res.append(col[0])
        elif mapname == "ave":
            res.append(col.mean())
        elif mapname == "min":
            res.append(col.min())
        elif mapname == "max":
            res.append(col.max())
        elif mapname == "max_abs":
            res.append(col[np.argmax(np.abs(col))])
        elif mapname == "median":
            res.append(np.float32(np.median(col)))
        elif mapname == "mode":
            res.append(mode_of(col, False))
        elif mapname == "nzmode":
            res.append(mode_of(col, True))
        elif mapname == "nzave":
            res.append(nzc.mean() if nzc.size else 0.0)
        elif mapname == "nzmin":
            res.append(nzc.min() if nzc.size else 0.0)
        elif mapname == "nzmax":
            res.append(nzc.max() if nzc.size else 0.0)
    c0 = vals[:, 0].astype(np.float64)
    nz0 = np.nonzero(c0)[0]
    if mapname == "min":
        pos = int(np.argmin(c0))
    elif mapname == "max":
        pos = int(np.argmax(c0))
    elif mapname == "max_abs":
        pos = int(np.argmax(np.abs(c0)))
    elif mapname == "nzmin":
        pos = int(nz0[np.argmin(c0[nz0])]) if nz0.size else 0
    elif mapname == "nzmax":
        pos = int(nz0[np.argmax(c0[nz0])]) if nz0.size else 0
    elif mapname in ("median", "mode", "nzmode"):
        pos = -1
    return res, pos


CASES = [(m, s, fi) for m in ("ave", "max", "min", "midpoint", "max_abs", "median", "mode", "nzmode",
                              "nzave", "nzmin", "nzmax", "mask")
         for s, fi in ((10, 0), (10, 1), (4, 0), (1, 0))]

for mapname, steps, f_index in CASES:
    rows = []
    for node, (e1, e2) in enumerate(ends):
        p1, pn = np.array(e1), np.array(e2)
        if mapname == "midpoint":
            p1 = (p1 + pn) / 2
        if not inside(p1) and not inside(pn):
            rows.append([node, -1, -1, -1, -1, nt] + [0.0] * nt)
            continue
        kept, prev = [], None
        for s in range(steps):
            r = s / (steps - 1) if steps >= 2 else 0.0
            f = (1 - r) * p1 + r * pn
            if not inside(f):
                continue
            v = voxel(f)
            if f_index == 0 and v == prev:
                continue
            kept.append(v)
            prev = v
        vals = np.array([data[v] for v in kept])
        res, pos = reduce(mapname, vals)
        if pos < 0:
            ijk = (-9, -9, -9)
            vi = -9
        else:
            ijk = kept[pos]
            vi = ijk[0] + nx * (ijk[1] + ny * ijk[2])
        rows.append([node, vi, ijk[0], ijk[1], ijk[2], len(kept)] + res)
    print("C %s %d %d %d" % (mapname, steps, f_index, len(rows)))
    for row in rows:
        print(" ".join(repr(float(x)) for x in row))
