"""Parts shared by the numpy oracles of the end-to-end tests.

The oracles run from this folder, so a plain import finds this module (the
script's own directory is first on sys.path).
"""

import numpy as np


def bh(p):
    """Benjamini-Hochberg q-values of the p-values, in their given order.

    Walking down from the largest p-value, each q is the smallest p * m / rank
    seen so far, never above 1.  Tied p-values get the same q whatever their
    order.
    """
    p = np.asarray(p, np.float64)
    m = p.size
    order = np.argsort(p, kind="stable")
    q = np.empty(m)
    prev = 1.0
    for rank in range(m, 0, -1):
        i = order[rank - 1]
        prev = min(prev, p[i] * m / rank)
        q[i] = prev
    return q
