"""Independent numpy form of the value-to-colour rules of the surface library.

Input file (whitespace separated):
  N_Col N_Comp, then N_Col rows of N_Comp floats
  has_keys, then N_Col integer keys when has_keys is 1
  mode vmin vmax maskzero applymask mr0 mr1 applyclip ir0 ir1 bright mc0 mc1 mc2
  N_V, then N_V values, then N_V initial mask flags
Output: one line per value: masked r g b
"""
import sys
import numpy as np

f32 = np.float32
tok = open(sys.argv[1]).read().split()
pos = 0


def take(n=1, cast=float):
    global pos
    out = [cast(t) for t in tok[pos:pos + n]]
    pos += n
    return out if n != 1 else out[0]


ncol, ncomp = take(), take()
ncol, ncomp = int(ncol), int(ncomp)
M = np.array(take(ncol * ncomp), dtype=f32).reshape(ncol, ncomp)
has_keys = int(take())
keys = take(ncol, int) if has_keys else None
if has_keys and ncol == 1:
    keys = [keys]
(mode, vmin, vmax, maskzero, applymask, mr0, mr1, applyclip, ir0, ir1, bright, mc0, mc1, mc2) = take(14)
mode = int(mode)
nv = int(take())
V = np.array(take(nv), dtype=f32)
masked = np.array(take(nv), dtype=bool)
vmin, vmax = f32(vmin), f32(vmax)
maskcol = np.array([mc0, mc1, mc2], dtype=f32)

if applymask:
    masked |= (V >= f32(mr0)) & (V <= f32(mr1))
if maskzero:
    masked |= V == 0

if applyclip:
    Vd = V.astype(np.float64)
    Vd = np.where(~masked & ~(Vd > ir0), ir0, Vd)
    Vd = np.where(~masked & ~(Vd < ir1), ir1, Vd)
    V = np.where(masked, V, Vd.astype(f32))
    vmin, vmax = f32(ir0), f32(ir1)

if bright != 1.0:
    M = np.minimum(M * f32(bright), f32(1.0))
    maskcol = np.minimum(maskcol * f32(bright), f32(1.0))

colours = np.zeros((nv, 3), dtype=f32)
for i in range(nv):
    if masked[i]:
        continue
    v = V[i]
    if mode in (2, 3):
        D = f32(vmax - vmin)
        if D == 0:
            colours[i] = M[(ncol - 1) // 2, :3]
            continue
        if np.isnan(v):
            masked[i] = True
            continue
        p = f32(f32(f32(v - vmin) / D) * f32(ncol))
        p = min(max(p, f32(0)), f32(ncol))
        r = min(int(p), ncol - 1)
        if not (M[r, 0] >= 0):
            masked[i] = True
            continue
        if mode == 2 or r + 1 == ncol:
            colours[i] = M[r, :3]
        else:
            fr = f32(p - f32(r))
            colours[i] = M[r, :3] + fr * (M[r + 1, :3] - M[r, :3])
    else:
        if vmin == -1 and int(vmax) == -1 and keys is not None:
            k = int(v)
            r = keys.index(k) if k in keys else -1
        else:
            r = 0 if v < 0 else (ncol - 1 if v >= ncol else int(v))
        if r < 0 or not (M[r, 0] >= 0):
            masked[i] = True
            continue
        colours[i] = M[r, :3]

for i in range(nv):
    c = maskcol if masked[i] else colours[i]
    print(int(masked[i]), "%.9g %.9g %.9g" % tuple(float(x) for x in c))
