# Numpy form of the recursive filters: coefficients of the three families,
# causal and anticausal recursions, separable filtering of buffers with
# lines extended by their end values, and the derived gradient measures.
# Used by recursive_filter_test.cpp.
import numpy as np

T2 = {0: (1.68, 3.735, -0.6803, -0.2598, 0.6318, 1.997, 1.783, 1.723),
      1: (-0.6472, -4.531, 0.6494, 0.9557, 0.6719, 2.072, 1.527, 1.516),
      2: (-1.331, 3.661, 0.3225, -1.738, 0.748, 2.166, 1.24, 1.314)}
T3 = {0: (0.6570033214, 1.978946687, -0.2580640608, -0.2391206463, 0.6512453378, 2.05339943, 1.906154352, 1.881305409),
      1: (-0.1726729496, -2.003565572, 0.1726730777, 0.4440126835, 0.6995461735, 2.144671764, 1.560644213, 1.594202256),
      2: (-0.7241334169, 1.688628765, 0.3251949838, -0.7211796018, 0.7789803775, 2.233566862, 1.294951143, 1.427007123),
      3: (1.285774106, -0.2896378408, -1.28577129, 0.26249833, 0.9474270928, 2.337607006, 1.01162886, 1.273344739)}


def fourth(order, a0, a1, c0, c1, w0, w1, b0, b1):
    C0, S0, C1, S1 = np.cos(w0), np.sin(w0), np.cos(w1), np.sin(w1)
    E0, E1 = np.exp(-b0), np.exp(-b1)
    P = [a0 + c0,
         E1 * (c1 * S1 - (c0 + 2 * a0) * C1) + E0 * (a1 * S0 - (a0 + 2 * c0) * C0),
         2 * E0 * E1 * ((a0 + c0) * C0 * C1 - a1 * C1 * S0 - c1 * C0 * S1) + c0 * E0 ** 2 + a0 * E1 ** 2,
         E1 * E0 ** 2 * (c1 * S1 - c0 * C1) + E0 * E1 ** 2 * (a1 * S0 - a0 * C0)]
    D = [-2 * E1 * C1 - 2 * E0 * C0, 4 * C0 * C1 * E0 * E1 + E1 ** 2 + E0 ** 2,
         -2 * C0 * E0 * E1 ** 2 - 2 * C1 * E1 * E0 ** 2, E0 ** 2 * E1 ** 2]
    if order in (1, 3, 11):
        N = [0, P[0] * D[0] - P[1], P[0] * D[1] - P[2], P[0] * D[2] - P[3], P[0] * D[3]]
    else:
        N = [0, P[1] - P[0] * D[0], P[2] - P[0] * D[1], P[3] - P[0] * D[2], -P[0] * D[3]]
    return P, N, D


def coefficients(family, order, c):
    """(P[0..3], N[0..4], D[1..4]) of a filter."""
    if family == 2:
        if order not in (0, 1, 2, 11):
            order = 0
        a0, a1, c0, c1, w0, w1, b0, b1 = T2[1 if order == 11 else order]
        w0, w1, b0, b1 = w0 / c, w1 / c, b0 / c, b1 / c
        # normalisation from the kernel samples themselves (long direct sums)
        t = np.arange(1, 4000, dtype=float)
        F = (a0 * np.cos(w0 * t) + a1 * np.sin(w0 * t)) * np.exp(-b0 * t) + \
            (c0 * np.cos(w1 * t) + c1 * np.sin(w1 * t)) * np.exp(-b1 * t)
        G = {0: a0 + c0 + 2 * F.sum(), 1: -2 * (t * F).sum(), 11: -F.sum(), 2: (t * t * F).sum()}[order]
        return fourth(order, a0 / G, a1 / G, c0 / G, c1 / G, w0, w1, b0, b1)
    if family == 3:
        k = T3[1 if order == 11 else order]
        return fourth(order, *[x / c for x in k])
    e = np.exp(-c)
    P, N = [0.0] * 4, [0.0] * 5
    D = [-2 * e, e * e, 0.0, 0.0]
    if order not in (0, 1, 2, 3, 11):
        order = 0
    if order == 0:
        k = (1 - e) ** 2 / (1 + 2 * c * e - e * e)
        P[0], P[1], N[1], N[2] = k, k * e * (c - 1), k * e * (c + 1), -k * e * e
    elif order == 1:
        P[1] = -(1 - e) ** 3 / (2 * (1 + e)); N[1] = -P[1]
    elif order == 11:
        P[1] = -(1 - e) ** 2; N[1] = (1 - e) ** 2
    elif order == 2:
        k = -2 * (1 - e) ** 3 / (1 + e) ** 3; l = (1 - e * e) / (2 * e)
        P[0], P[1], N[1], N[2] = k, -k * e * (1 + l), k * e * (1 - l), -k * e * e
    else:
        q = (c + 1) * e + c - 1; l = (1 - e) / q
        k = q * (1 - e) ** 4 / (2 * c * c * e * e * (1 + e))
        P[0] = k * c * (1 + l); P[1] = -k * c * e * (1 + l + l * c); N[0] = -P[0]; N[1] = -P[1]
    return P, N, D


def line(x, P, N, D):
    L = len(x)
    yp = np.zeros(L + 4); ym = np.zeros(L + 4); xp = np.concatenate([np.zeros(4), x, np.zeros(4)])
    for i in range(L):   # yp[i+4] is y+[i]
        yp[i + 4] = sum(P[j] * xp[i + 4 - j] for j in range(4)) - sum(D[j - 1] * yp[i + 4 - j] for j in range(1, 5))
    ymv = np.zeros(L + 4)   # ymv[i] is y-[i], zeros at L..L+3
    for i in range(L - 1, -1, -1):
        ymv[i] = sum(N[j] * xp[i + 4 + j] for j in range(5)) - sum(D[j - 1] * ymv[i + j] for j in range(1, 5))
    return yp[4:] + ymv[:L]


def filter_buffer(v, orders, coefs, borders, family):
    """v indexed [z, y, x]; orders, coefs, borders per (x, y, z); float32 after each pass."""
    v = np.asarray(v, dtype=float)
    for ax in range(3):
        npax = 2 - ax
        n = v.shape[npax]
        if n < 5 or orders[ax] == -1 or not coefs[ax] > 0:
            continue
        P, N, D = coefficients(family, orders[ax], coefs[ax])
        b = max(borders[ax], 0)
        w = np.moveaxis(v, npax, -1).copy()
        flat = w.reshape(-1, n)
        for r in range(flat.shape[0]):
            ext = np.concatenate([np.full(b, flat[r, 0]), flat[r], np.full(b, flat[r, -1])])
            flat[r] = line(ext, P, N, D)[b:b + n]
        v = np.moveaxis(flat.reshape(w.shape), -1, npax).astype(np.float32).astype(float)
    return v.astype(np.float32)


def keep_maxima_2d(gx, gy, G, norm_thr=0.5, axis_thr=0.95):
    """Maxima of G along (gx, gy) in one slice [y, x] (float32 arrays)."""
    dy, dx = G.shape
    out = np.zeros_like(G)
    for y in range(1, dy - 1):
        for x in range(1, dx - 1):
            g = G[y, x]
            if g < norm_thr:
                continue
            u = float(np.float32(gx[y, x]) / np.float32(g)); v = float(np.float32(gy[y, x]) / np.float32(g))
            if abs(u) > axis_thr or abs(v) > axis_thr:
                if G[int(y + v + 0.5), int(x + u + 0.5)] >= g or G[int(y - v + 0.5), int(x - u + 0.5)] > g:
                    continue
                out[y, x] = g
                continue
            px, py, bx, by = x + u, y + v, x - u, y - v
            if not (0 <= px < dx - 1 and 0 <= py < dy - 1 and 0 <= bx < dx - 1 and 0 <= by < dy - 1):
                continue
            i, j = int(px), int(py); fx, fy = px - i, py - j
            Gd = G.astype(float)
            ip = Gd[j, i] * (1 - fx) * (1 - fy) + Gd[j, i + 1] * fx * (1 - fy) + Gd[j + 1, i] * (1 - fx) * fy + Gd[j + 1, i + 1] * fx * fy
            if ip >= g:
                continue
            i, j = int(bx), int(by)
            im = Gd[j, i] * fx * fy + Gd[j, i + 1] * (1 - fx) * fy + Gd[j + 1, i] * fx * (1 - fy) + Gd[j + 1, i + 1] * (1 - fx) * (1 - fy)
            if im > g:
                continue
            out[y, x] = g
    return out
