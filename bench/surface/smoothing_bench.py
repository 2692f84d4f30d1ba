# The numpy/scipy version of the smoothing benchmark: the same passes as a
# sparse matrix product per pass (the weight table of the C++ run, rows in
# the same order) and the same edge-difference FWHM estimate per field.
# Prints the times, the ratios to the C++ times and the largest differences.
#   smoothing_bench.py DIR PASSES ORNU_SMOOTH_SECONDS ORNU_FWHM_SECONDS
import sys, time
import numpy as np
import scipy.sparse as sp

d, passes = sys.argv[1], int(sys.argv[2])
t_smooth_c, t_fwhm_c = float(sys.argv[3]), float(sys.argv[4])
X = np.fromfile(d + "/nodes.f32", np.float32).reshape(-1, 3)
F = np.fromfile(d + "/faces.i32", np.int32).reshape(-1, 3)
N = len(X)
W = sp.csr_matrix((np.fromfile(d + "/weights.f64"), np.fromfile(d + "/indices.i32", np.int32),
                   np.fromfile(d + "/indptr.i64", np.int64)), shape=(N, N))
inp = np.fromfile(d + "/input.f32", np.float32).reshape(-1, N).T.astype(np.float64)
ref = np.fromfile(d + "/smoothed.f32", np.float32).reshape(-1, N).T
ref_fwhm = np.fromfile(d + "/fwhm.f32", np.float32)

t0 = time.perf_counter()
x = inp.copy()
for _ in range(passes):
    x = W @ x
t_smooth = time.perf_counter() - t0

t0 = time.perf_counter()
E = np.unique(np.sort(np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), axis=1), axis=0)
L = np.sqrt(((X[E[:, 1]] - X[E[:, 0]]) ** 2).sum(1, dtype=np.float32)).astype(np.float64).mean()
v = x.astype(np.float32).astype(np.float64)
dif = v[E[:, 1]] - v[E[:, 0]]
arg = 1 - 0.5 * dif.var(axis=0, ddof=1) / v.var(axis=0, ddof=1)
fwhm = 2.35482 * np.sqrt(-1 / (4 * np.log(arg))) * L
t_fwhm = time.perf_counter() - t0

print("numpy smoothing seconds=%.4f\nnumpy fwhm seconds=%.4f" % (t_smooth, t_fwhm))
print("ratio smoothing numpy/ornu=%.2f\nratio fwhm numpy/ornu=%.2f" % (t_smooth / t_smooth_c, t_fwhm / t_fwhm_c))
print("max |difference| smoothed values=%.3g (largest |value| %.3g)" % (np.abs(x - ref).max(), np.abs(ref).max()))
print("max |difference| fwhm=%.3g (fwhm %.4g .. %.4g)" % (np.abs(fwhm - ref_fwhm).max(), ref_fwhm.min(), ref_fwhm.max()))
