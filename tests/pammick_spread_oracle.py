#!/usr/bin/python3
"""An independent reckoning, in numpy and scipy, of how Pammick judges two
groups' spreads block by block (programs/Pammick/pammick_spread.h): cubes
of 5 voxels a side on the grid, every subject's mean over a block of its
squared residual about its group's mean, each over its voxel's pooled
variance and scaled by g / (g - 1), the groups' mean log spreads compared
by a t of nA + nB - 2 degrees of freedom (each group's mean taken as from
g - 1 subjects), the block's ratio that of the groups' variances summed
over its voxels; the voxels of blocks of fewer than 32 are judged together
apart from the blocks, and a mask with no full block is judged whole.  Also each subject's mean squared
residual over the mask against the median subject's, as the outlying-
subject warning measures it.
"""
import numpy as np
from scipy import stats

SIDE = 5
MIN_VOXELS = 32


def flat(x):
    """Maps (subjects, nx, ny, nz) as rows over the voxels in file order
    (x fastest)."""
    return x.reshape(x.shape[0], -1, order="F").astype(np.float64)


def block_ids(dims):
    """Each voxel's block, in file order."""
    i, j, k = np.meshgrid(*(np.arange(d) for d in dims), indexing="ij")
    counts = [-(-d // SIDE) for d in dims]
    ids = (i // SIDE) + counts[0] * ((j // SIDE) + counts[1] * (k // SIDE))
    return ids.reshape(-1, order="F")


def judge(a, b, scale=True):
    """One block from the values a (nA, voxels) and b (nB, voxels): its t
    and the log of its summed variance ratio A/B."""
    na, nb = a.shape[0], b.shape[0]
    ea, eb = a - a.mean(0), b - b.mean(0)
    qa, qb = (ea * ea).sum(0), (eb * eb).sum(0)
    pooled = (qa + qb) / (na + nb - 2)
    u = np.concatenate([(ea * ea / pooled).mean(1), (eb * eb / pooled).mean(1)])
    g = np.array([na] * na + [nb] * nb, np.float64)
    if scale:
        u = u * g / (g - 1)
    lu = np.log(u)
    la, lb = lu[:na].mean(), lu[na:].mean()
    ss = ((lu[:na] - la) ** 2).sum() + ((lu[na:] - lb) ** 2).sum()
    var = ss / (na + nb - 2)
    t = (la - lb) / np.sqrt(var * (1.0 / (na - 1) + 1.0 / (nb - 1)))
    return t, np.log((qa / (na - 1)).sum()) - np.log((qb / (nb - 1)).sum())


def blocks(A, B, mask=None, scale=True):
    """The judged blocks of maps A and B (subjects, nx, ny, nz) over a mask
    (default every voxel): a list of (voxels, t, log ratio), and whether
    the mask was judged whole."""
    dims = A.shape[1:]
    a, b = flat(A), flat(B)
    keep = np.ones(a.shape[1], bool) if mask is None else mask.reshape(-1, order="F") != 0
    ids = block_ids(dims)
    out = []
    for blk in np.unique(ids[keep]):
        sel = keep & (ids == blk)
        if sel.sum() >= MIN_VOXELS:
            out.append((int(sel.sum()),) + judge(a[:, sel], b[:, sel], scale))
    if not out and keep.sum() >= MIN_VOXELS:
        return [(int(keep.sum()),) + judge(a[:, keep], b[:, keep], scale)], True
    return out, False


def pieces(A, B, mask, scale=True):
    """The voxels of the blocks with fewer than 32 of the mask's, judged
    together beside the full blocks: (voxels, t, log ratio), or None where
    they number fewer than 32."""
    a, b = flat(A), flat(B)
    keep = mask.reshape(-1, order="F") != 0
    ids = block_ids(A.shape[1:])
    small = np.zeros_like(keep)
    for blk in np.unique(ids[keep]):
        sel = keep & (ids == blk)
        if sel.sum() < MIN_VOXELS:
            small |= sel
    if small.sum() < MIN_VOXELS:
        return None
    return (int(small.sum()),) + judge(a[:, small], b[:, small], scale)


def bound(na, nb):
    """The two-sided 0.001 level of the blocks' t."""
    return stats.t.isf(0.0005, na + nb - 2)


def sizeable(nblocks):
    """The fewest missing blocks that chance gives in one run of a thousand."""
    for k in range(1, nblocks + 1):
        if stats.binom.sf(k - 1, nblocks, 0.001) <= 0.001 + 1e-12:
            return k
    return nblocks


def outlier_ratio(A, B):
    """The largest subject's mean over the voxels of its squared residual
    about its group's mean, each over the voxel's pooled variance, over the
    median subject's."""
    a, b = flat(A), flat(B)
    ea, eb = a - a.mean(0), b - b.mean(0)
    pooled = ((ea * ea).sum(0) + (eb * eb).sum(0)) / (a.shape[0] + b.shape[0] - 2)
    u = np.concatenate([(ea * ea / pooled).mean(1), (eb * eb / pooled).mean(1)])
    return u.max() / np.median(u)
