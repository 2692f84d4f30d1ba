// The groups' spreads of a two-sample contrast judged block by block
// (pammick_spread.h says how).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "programs/Pammick/pammick_spread.h"
#include "runtime/worker_threads.h"

namespace {

constexpr int kMinBlockVoxels = 32;

// The masked voxels in blocks (positions of vox, grouped by block in block
// order, each block's in voxel order): the blocks of at least 32 voxels,
// and the voxels of every smaller one together, in voxel order.
struct block_layout {
  std::vector<std::vector<size_t>> blocks;
  std::vector<size_t> pieces;
};

block_layout block_members(const std::vector<int64_t> &vox, const int dims[3]) {
  int64_t n[3], side[3], count[3];
  int axes = 0;
  for (int a = 0; a < 3; a++) {
    n[a] = std::max(1, dims[a]);
    if (n[a] > 1) axes++;
  }
  const int64_t s = axes >= 3 ? 5 : axes == 2 ? 11 : 125;
  for (int a = 0; a < 3; a++) {
    side[a] = n[a] > 1 ? s : 1;
    count[a] = (n[a] + side[a] - 1) / side[a];
  }
  const int64_t nblocks = count[0] * count[1] * count[2];
  std::vector<int64_t> id(vox.size());
  std::vector<size_t> size(static_cast<size_t>(nblocks), 0);
  for (size_t q = 0; q < vox.size(); q++) {
    const int64_t v = vox[q];
    const int64_t x = v % n[0], y = (v / n[0]) % n[1], z = v / (n[0] * n[1]);
    id[q] = x / side[0] + count[0] * (y / side[1] + count[1] * (z / side[2]));
    size[static_cast<size_t>(id[q])]++;
  }
  block_layout out;
  std::vector<int64_t> slot(static_cast<size_t>(nblocks), -1);
  for (int64_t b = 0; b < nblocks; b++) {
    if (size[static_cast<size_t>(b)] < size_t(kMinBlockVoxels)) continue;
    slot[static_cast<size_t>(b)] = int64_t(out.blocks.size());
    out.blocks.emplace_back();
    out.blocks.back().reserve(size[static_cast<size_t>(b)]);
  }
  for (size_t q = 0; q < vox.size(); q++) {
    const int64_t k = slot[static_cast<size_t>(id[q])];
    if (k >= 0)
      out.blocks[static_cast<size_t>(k)].push_back(q);
    else
      out.pieces.push_back(q);
  }
  return out;
}

// One block's judgement; nvox 0 when it cannot be judged.
pammick_spread_block judge_block(const float *const *A, int nA, const float *const *B, int nB,
                                 const std::vector<int64_t> &vox, const std::vector<size_t> &members) {
  pammick_spread_block r;
  const int n = nA + nB;
  std::vector<double> u(static_cast<size_t>(n), 0.0), res(static_cast<size_t>(n));
  int used = 0;
  double va = 0.0, vb = 0.0;  // the groups' variances summed over the block
  for (size_t q : members) {
    const int64_t v = vox[q];
    double sa = 0.0, sb = 0.0;
    for (int i = 0; i < nA; i++) sa += A[i][v];
    for (int i = 0; i < nB; i++) sb += B[i][v];
    const double ma = sa / nA, mb = sb / nB;
    double qa = 0.0, qb = 0.0;
    for (int i = 0; i < n; i++) {
      const double e = i < nA ? double(A[i][v]) - ma : double(B[i - nA][v]) - mb;
      res[static_cast<size_t>(i)] = e * e;
      (i < nA ? qa : qb) += e * e;
    }
    const double pooled = (qa + qb) / (n - 2);
    const double scale = std::max(std::fabs(ma), std::fabs(mb));
    // no spread, or one within the rounding of the values, or a value that is not finite
    if (!(pooled > 1e-24 * scale * scale) || !std::isfinite(pooled)) continue;
    for (int i = 0; i < n; i++) u[static_cast<size_t>(i)] += res[static_cast<size_t>(i)] / pooled;
    va += qa / (nA - 1);
    vb += qb / (nB - 1);
    used++;
  }
  if (used < kMinBlockVoxels) return r;
  // log spreads, each group's residuals scaled to the variance they estimate
  double la = 0.0, lb = 0.0;
  for (int i = 0; i < n; i++) {
    const int g = i < nA ? nA : nB;
    const double x = u[static_cast<size_t>(i)] / used * g / (g - 1);
    if (!(x > 0.0)) return r;  // a subject at its group's mean at every voxel
    u[static_cast<size_t>(i)] = std::log(x);
    (i < nA ? la : lb) += u[static_cast<size_t>(i)];
  }
  la /= nA;
  lb /= nB;
  double ss = 0.0;
  for (int i = 0; i < n; i++) {
    const double e = u[static_cast<size_t>(i)] - (i < nA ? la : lb);
    ss += e * e;
  }
  const double var = ss / (n - 2);
  if (!(var > 0.0) || !(va > 0.0) || !(vb > 0.0)) return r;
  r.nvox = used;
  r.log_ratio = std::log(va) - std::log(vb);
  r.t = (la - lb) / std::sqrt(var * (1.0 / (nA - 1) + 1.0 / (nB - 1)));
  return r;
}

}  // namespace

int pammick_spread_min_voxels(void) { return kMinBlockVoxels; }

pammick_spread_blocks pammick_measure_spread_blocks(const float *const *A, int nA, const float *const *B, int nB,
                                                    const std::vector<int64_t> &vox, const int dims[3]) {
  pammick_spread_blocks s;
  s.nA = nA;
  s.nB = nB;
  s.mask_voxels = int(std::min<size_t>(vox.size(), size_t(INT32_MAX)));
  if (nA < 2 || nB < 2) return s;
  block_layout layout = block_members(vox, dims);
  // The pieces too small for blocks are judged together, as a mask too
  // small for any block is judged whole.
  s.whole_mask = layout.blocks.empty() && !layout.pieces.empty();
  s.piece_voxels = s.whole_mask ? 0 : int(std::min<size_t>(layout.pieces.size(), size_t(INT32_MAX)));
  if (s.whole_mask) layout.blocks.push_back(std::move(layout.pieces));
  if (!s.whole_mask && !layout.pieces.empty()) layout.blocks.push_back(std::move(layout.pieces));
  std::vector<pammick_spread_block> all(layout.blocks.size());
  ORNU_parallel_for(int(layout.blocks.size()), std::max(1, ORNU_thread_count()), [&](int item, int) {
    all[static_cast<size_t>(item)] = judge_block(A, nA, B, nB, vox, layout.blocks[static_cast<size_t>(item)]);
  });
  if (s.piece_voxels > 0) {
    s.pieces = all.back();
    all.pop_back();
  }
  for (const pammick_spread_block &b : all)
    if (b.nvox > 0) s.blocks.push_back(b);
  return s;
}
