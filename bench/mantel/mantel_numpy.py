# The Mantel test of bench_mantel in numpy: relabelled model triangles and
# neural triangles ranked and standardised once, one matrix product for all
# locations x relabellings, counts of |r*| >= |r|.
import sys, time
import numpy as np
from scipy.stats import rankdata

out, nloc, nperm = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
t_unc, t_cac, th = float(sys.argv[4]), float(sys.argv[5]), sys.argv[6]
n = 20
P = n * (n - 1) // 2
try:
    import threadpoolctl
    blas = ", ".join(f"{i['internal_api']} ({i['num_threads']} threads)" for i in threadpoolctl.threadpool_info())
except Exception:
    # Debian's numpy links libblas.so.3, which the alternatives system points
    # at the installed implementation.
    import os
    link = "/etc/alternatives/libblas.so.3-x86_64-linux-gnu"
    blas = "libblas.so.3 -> " + (os.path.realpath(link) if os.path.exists(link) else "unknown")
neural = np.fromfile(out + "/neural.f32", dtype=np.float32).reshape(nloc, P)
model = np.fromfile(out + "/model.f32", dtype=np.float32)
perm = np.fromfile(out + "/perm.i32", dtype=np.int32).reshape(-1, n)
ours = np.fromfile(out + "/p_cached.f32", dtype=np.float32)
iu = np.triu_indices(n, 1)


def prep(a):
    r = rankdata(a, axis=1)
    r -= r.mean(axis=1, keepdims=True)
    return r / np.sqrt((r * r).sum(axis=1, keepdims=True))


def mantel():
    M = np.zeros((n, n))
    M[iu] = model
    M = M + M.T
    rel = M[perm[:, iu[0]], perm[:, iu[1]]]          # nperm x P relabelled triangles
    R = prep(neural.astype(np.float64)) @ prep(rel).T  # nloc x nperm
    stat = prep(neural.astype(np.float64)) @ prep(model[None, :].astype(np.float64)).T
    return (np.abs(R) >= np.abs(stat) - 1e-9).sum(axis=1) / perm.shape[0]


best = 1e30
for _ in range(3):
    t0 = time.perf_counter()
    p = mantel()
    best = min(best, time.perf_counter() - t0)
print(f"numpy threads={th} blas: {blas}")
print(f"numpy_mantel seconds={best:.4f}")
print(f"ratio ours/numpy threads={th}: uncached {t_unc / best:.2f}  cached {t_cac / best:.2f}")
print(f"p-values differing from ours: {int((np.abs(p - ours) > 0.5 / perm.shape[0]).sum())} of {nloc}")
