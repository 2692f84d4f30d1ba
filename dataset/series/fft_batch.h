// Eight complex FFTs of one length side by side.
//
// csfft_batch8 transforms 8 independent vectors at once with exactly the
// operations csfft applies to each one (same kernels, same twiddles, same
// order of every add and multiply), so every lane's result has the same
// bits as csfft on that vector alone.  The speed comes from doing each
// operation for the 8 vectors in one AVX2 instruction; on processors
// without AVX2, and for the lengths csfft sends to its general engine, the
// lanes go through csfft one at a time.  Plans and scratch are per thread.
#pragma once

// Layout: point t of lane l has its real part at x[16 t + l] and its
// imaginary part at x[16 t + 8 + l] (n x 16 floats, any alignment).
// mode > 0 positive exponent, else negative, as csfft (including its
// inverse-scaling switch).  Returns 0, or -1 when csfft would have failed on
// some lane (that lane's values are then not a valid transform).
int csfft_batch8(int mode, int n, float *x);
