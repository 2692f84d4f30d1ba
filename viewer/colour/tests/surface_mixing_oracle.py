# Node colours of a surface from its colour planes, by the mixing rules:
# each stack (background, foreground) is laid down bottom first, the first
# plane copied and each later one blended with its global and local
# opacities; then the foreground is modulated by the background's
# brightness, faded by per-node opacities, and uncovered nodes are grey.
import json
import sys

import numpy as np

f32 = np.float32
d = json.load(open(sys.argv[1]))
N, mode, m = d["N"], d["mode"], f32(d["modfact"])
K = np.array(d["K"], dtype=f32).reshape(N, 4)


def mix(planes):
    col = np.zeros((N, 4), f32)
    cov = np.zeros(N, bool)
    for p, P in enumerate(planes):
        g = f32(P["g"])
        loc = [f32(v) for v in P["loc"]]
        c = [[f32(v) for v in P["col"][3 * k:3 * k + 3]] for k in range(len(P["def"]))]
        glob, lo = p > 0 and g >= 0, p > 0 and loc[0] >= 0
        full = P["full"]
        for k, e in enumerate(P["def"]):
            if full:
                e = k
            if e < 0 or e >= N:
                continue
            l = loc[k]
            for j in range(3):
                cc, o = c[k][j], col[e, j]
                if not cov[e] or not glob:
                    v = l * cc if lo else cc
                    if not cov[e] and glob and lo and mode == 1 and full:
                        v = min(f32(1), v)
                elif mode == 0:
                    v = (f32(1) - g) * o + g * l * cc if lo else (f32(1) - g) * o + g * cc
                else:
                    v = min(f32(1), (f32(1) - g) * o + l * cc if lo else (f32(1) - g) * o + cc)
                col[e, j] = v
            cov[e] = True
    return col, cov


def stack(background):
    ps = [P for P in d["planes"] if P["show"] in (1, 3) and P["g"] != 0 and P["bk"] == background]
    if not background and d["one_only"] is not None:
        ps = [P for P in ps if P["name"] == d["one_only"]]
    return sorted(ps, key=lambda P: P["order"])  # stable: array order on ties


back, fore = stack(True), stack(False)
mb, mf = d["show_back"] and len(back) > 0, d["show_fore"] and len(fore) > 0
B, inB = mix(back) if mb else (None, np.zeros(N, bool))
F, inF = mix(fore) if mf else (None, np.zeros(N, bool))
alpha = d["alpha"]  # per-node opacities or null
grey = f32(0.3)
for n in range(N):
    a = f32(alpha[n]) if alpha is not None else None
    if inF[n] and inB[n]:
        s = (B[n, 0] + B[n, 1] + B[n, 2]) * (m / f32(3))
        for j in range(3):
            if a is None:
                K[n, j] = F[n, j] * s if m != 0 else F[n, j]
            elif m != 0:
                K[n, j] = F[n, j] * (a * s) + (f32(1) - a) * B[n, j]
            else:
                K[n, j] = a * F[n, j] + (f32(1) - a) * B[n, j]
    elif inF[n]:
        for j in range(3):
            if a is None or (not mb and a == 1):
                K[n, j] = F[n, j]
            else:
                K[n, j] = f32(float(a) * float(F[n, j]) + (1.0 - float(a)) * 0.3)
    elif inB[n]:
        K[n, :3] = B[n, :3]
    else:
        K[n, :3] = grey
print(" ".join(repr(float(v)) for v in K.ravel()))
