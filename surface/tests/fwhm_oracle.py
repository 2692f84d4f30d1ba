# Independent FWHM estimate of node data from the differences across mesh
# edges (each edge once): nodes, faces and values in three text files, an
# optional mask file (one 0/1 per node).  Prints the estimate, -1 when there
# is none, 0 for data that look like unsmoothed noise.
import sys
import numpy as np

X = np.loadtxt(sys.argv[1], dtype=np.float32).reshape(-1, 3)
F = np.loadtxt(sys.argv[2]).astype(int).reshape(-1, 3)
v = np.loadtxt(sys.argv[3], dtype=np.float32).astype(np.float64)
m = np.ones(len(X), bool) if len(sys.argv) < 5 else np.loadtxt(sys.argv[4]).astype(bool)
E = np.sort(np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), axis=1)
E = np.unique(E, axis=0)
E = E[m[E[:, 0]] & m[E[:, 1]]]
L = np.linalg.norm((X[E[:, 1]] - X[E[:, 0]]).astype(np.float32), axis=1).astype(np.float64)
d = v[E[:, 1]] - v[E[:, 0]]
vm = v[m]
var = vm.var(ddof=1)
if len(vm) < 9 or var <= 0 or len(d) < 36:
    print(-1)
    sys.exit(0)
varss = d.var(ddof=1)
arg = 1 - 0.5 * varss / var
print(2.35482 * np.sqrt(-1 / (4 * np.log(arg))) * L.mean() if 0 < arg < 1 else (0 if arg <= 0 else -1))
