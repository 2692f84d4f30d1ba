"""Reference values for the mesh-geometry tests, computed with numpy/scipy.

Usage: geometry_oracle.py MODE INFILE OUTFILE
Each input line is one case of whitespace-separated numbers; each output
line holds the reference values of the same case.
"""
import sys

import numpy as np
from scipy.spatial.transform import Rotation


def tri_normal_area(r):
    p1, p2, p3 = r[0:3], r[3:6], r[6:9]
    c = np.cross(p2 - p1, p3 - p1)
    n = np.linalg.norm(c)
    return list(c / n) + [0.5 * n]


def ray(r):
    # The same determinant test, whole line, bounds inclusive.
    p0, p1, v0, v1, v2 = r[0:3], r[3:6], r[6:9], r[9:12], r[12:15]
    d = (p1 - p0) / np.linalg.norm(p1 - p0)
    e1, e2 = v1 - v0, v2 - v0
    p = np.cross(d, e2)
    det = e1 @ p
    if abs(det) < 1e-6:
        return [0, 0, 0, 0]
    s = p0 - v0
    u = (s @ p) / det
    if u < 0 or u > 1:
        return [0, 0, 0, 0]
    q = np.cross(s, e1)
    v = (d @ q) / det
    if v < 0 or u + v > 1:
        return [0, 0, 0, 0]
    return [1, u, v, (e2 @ q) / det]


def rotation(r):
    # The shortest-arc rotation turning a into b.
    a, b = r[0:3] / np.linalg.norm(r[0:3]), r[3:6] / np.linalg.norm(r[3:6])
    w = np.cross(a, b)
    angle = np.arctan2(np.linalg.norm(w), a @ b)
    rot = Rotation.from_rotvec(w / np.linalg.norm(w) * angle)
    return list(rot.as_matrix().ravel())


def quat(r):
    # Row-array matrix: the quaternion of its transpose, (x, y, z, w).
    m = r.reshape(3, 3)
    return list(Rotation.from_matrix(m.T).as_quat())


def seg_closest(a, b, q):
    ab = b - a
    l2 = ab @ ab
    t = 0.0 if l2 == 0 else min(1.0, max(0.0, ((q - a) @ ab) / l2))
    return a + t * ab


def tri_distance(r):
    q, p0, p1, p2 = r[0:3], r[3:6], r[6:9], r[9:12]
    n = np.cross(p1 - p0, p2 - p0)
    best = None
    if n @ n > 0:
        n = n / np.linalg.norm(n)
        x = q - ((q - p0) @ n) * n
        # Barycentric test of the projection.
        m = np.column_stack([p1 - p0, p2 - p0])
        st, *_ = np.linalg.lstsq(m, x - p0, rcond=None)
        if st[0] >= 0 and st[1] >= 0 and st[0] + st[1] <= 1:
            best = x
    if best is None:
        cands = [seg_closest(p0, p1, q), seg_closest(p0, p2, q), seg_closest(p1, p2, q)]
        best = min(cands, key=lambda c: (c - q) @ (c - q))
    return [(best - q) @ (best - q)]


def line_distance(r):
    q, a, b = r[0:3], r[3:6], r[6:9]
    u = (b - a) / np.linalg.norm(b - a)
    return [np.linalg.norm(np.cross(u, q - a)) ** 2]


MODES = {"normal": tri_normal_area, "ray": ray, "rotation": rotation, "quat": quat,
         "tridist": tri_distance, "linedist": line_distance}


def main():
    mode, infile, outfile = sys.argv[1:4]
    fn = MODES[mode]
    with open(infile) as f, open(outfile, "w") as out:
        for line in f:
            if line.strip():
                r = np.array([float(x) for x in line.split()], dtype=np.float64)
                out.write(" ".join(repr(float(x)) for x in fn(r)) + "\n")


if __name__ == "__main__":
    main()
