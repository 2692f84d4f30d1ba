// The numpy oracle of the seed correlation of node series: each series
// linearly detrended, FFT pass band lo..hi (the mean and Nyquist bins
// removed, the edge bins scaled by 0.05 for the series and by 0.5 for the
// baseline regressors), the band-passed quadratic baseline projected out,
// then the Pearson correlation of every row with the seed row.
// Arguments: N, T, seed row, time step, lo, hi, then the N x T values
// (row by row) as one text.
#pragma once

namespace dot_test {

inline constexpr char kOracle[] = R"(
import sys, numpy as np
N, T, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
dt, lo, hi = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
X = np.array(sys.argv[7].split(), dtype=np.float32).astype(np.float64).reshape(N, T)
t = np.arange(T, dtype=np.float64)
def detrend(v):
    B = np.stack([np.ones(T), t], 1)
    return v - B @ np.linalg.lstsq(B, v, rcond=None)[0]
df = 1.0 / (T * dt)
jb, jt = int(np.rint(lo / df)), int(np.rint(hi / df))
def bandpass(v, edge):
    F = np.fft.fft(detrend(v))
    keep = np.zeros(T)
    for k in range(jb, jt + 1):
        keep[k] = keep[T - k] = 1.0
    keep[jb] = keep[T - jb] = edge
    keep[jt] = keep[T - jt] = edge
    keep[0] = keep[T // 2] = 0.0
    return np.real(np.fft.ifft(F * keep))
x = np.linspace(-1, 1, T)
Q = np.stack([bandpass(c, 0.5) for c in (np.ones(T), x, x * x)], 1)
P = np.array([bandpass(r, 0.05) for r in X])
P = P - (Q @ (np.linalg.pinv(Q, rcond=1e-8) @ P.T)).T
print(' '.join('%.9g' % np.corrcoef(P[n], P[seed])[0, 1] for n in range(N)))
)";

}  // namespace dot_test
