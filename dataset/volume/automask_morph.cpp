// Mask clusters, erosion and dilation of the mask module.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/volume/automask.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Neighbour offsets: faces, then edges, then corners (6 + 12 + 8).
struct Off {
  int8_t di, dj, dk;
};
const std::vector<Off> &nbr_offsets() {
  static const std::vector<Off> offs = [] {
    std::vector<Off> f, e, c;
    for (int dk = -1; dk <= 1; dk++)
      for (int dj = -1; dj <= 1; dj++)
        for (int di = -1; di <= 1; di++) {
          // The number of nonzero components sorts the offsets: (1,0,0) is a face, (1,-1,0) an
          // edge and (1,1,1) a corner. The voxel itself has 0 and is left out.
          const int nz = (di != 0) + (dj != 0) + (dk != 0);
          Off o{(int8_t)di, (int8_t)dj, (int8_t)dk};
          if (nz == 1)
            f.push_back(o);
          else if (nz == 2)
            e.push_back(o);
          else if (nz == 3)
            c.push_back(o);
        }
    // The order must stay as it is, since callers select 6, 18 or 26 neighbours by reading just
    // the first m entries.
    std::vector<Off> all = f;
    all.insert(all.end(), e.begin(), e.end());
    all.insert(all.end(), c.begin(), c.end());
    return all;
  }();
  return offs;
}

// Counts set voxels among the first m offsets (6, 18 or 26) with each index
// offset clamped into the grid on its own.
inline int count_clamped(const uint8_t *mmm, int nx, int ny, int nz, int i, int j, int k, int m) {
  // Near the border an offset can land on the voxel itself or on a neighbour already counted. At i
  // = 0 with m = 18, a set voxel at j + 1 is counted through both (0,1,0) and (-1,1,0).
  const int ii[3] = {i > 0 ? i - 1 : i, i, i < nx - 1 ? i + 1 : i};
  const int jj[3] = {j > 0 ? j - 1 : j, j, j < ny - 1 ? j + 1 : j};
  const int kk[3] = {k > 0 ? k - 1 : k, k, k < nz - 1 ? k + 1 : k};
  const auto &offs = nbr_offsets();
  int c = 0;
  for (int q = 0; q < m; q++) {
    const Off &o = offs[q];
    const int64_t p = ii[o.di + 1] + (int64_t)nx * (jj[o.dj + 1] + (int64_t)ny * kk[o.dk + 1]);
    c += (mmm[p] != 0);
  }
  return c;
}

inline int64_t nvox_of(int nx, int ny, int nz) { return (int64_t)nx * ny * nz; }

}  // namespace

// Flood fills each cluster and clears voxels as they are queued, so none is visited twice and the
// mask is empty after the scan. Only the best cluster is remembered and written back, as 1.
void THD_mask_clust(int nx, int ny, int nz, uint8_t *mmm) {
  ENTRY("THD_mask_clust");
  if (mmm == nullptr || nx < 1 || ny < 1 || nz < 1) EXRETURN;
  THD_automask_settings &st = THD_automask_settings_record();
  if (st.verbose) ININFO_message("Clustering voxels ...");
  if (st.clust_growth < 1024) st.clust_growth = 1024;
  const int64_t nxy = (int64_t)nx * ny, nvox = nxy * nz;

  std::vector<int64_t> best, cur;
  for (int64_t v = 0; v < nvox; v++) {
    if (!mmm[v]) continue;
    mmm[v] = 0;
    cur.clear();
    cur.push_back(v);
    for (size_t q = 0; q < cur.size(); q++) {
      const int64_t p = cur[q];
      const int i = (int)(p % nx), j = (int)((p / nx) % ny), k = (int)(p / nxy);
      auto visit = [&](int64_t u) {
        if (mmm[u]) {
          mmm[u] = 0;
          cur.push_back(u);
        }
      };
      // The index tests stop a step from wrapping: without them, p - 1 at i = 0 would be the last
      // voxel of the previous row.
      if (i > 0) visit(p - 1);
      if (i < nx - 1) visit(p + 1);
      if (j > 0) visit(p - nx);
      if (j < ny - 1) visit(p + nx);
      if (k > 0) visit(p - nxy);
      if (k < nz - 1) visit(p + nxy);
    }
    // The strict comparison lets the first of equal clusters win. Swapping hands the old best
    // buffer to cur, which is cleared before its next use.
    if (cur.size() > best.size()) best.swap(cur);
  }
  for (int64_t p : best) mmm[p] = 1;
  if (st.verbose) ININFO_message("Largest cluster has %d voxels\n", (int)best.size());
  EXRETURN;
}

// Peels layer by layer, noting in level the round in which each voxel went, then regrows from the
// deepest layer. Grids of 26 voxels or fewer are left alone.
void THD_mask_erodemany(int nx, int ny, int nz, uint8_t *mmm, int npeel) {
  ENTRY("THD_mask_erodemany");
  const int64_t nvox = nvox_of(nx, ny, nz);
  if (mmm == nullptr || nvox <= 26 || npeel <= 0 || nx < 1 || ny < 1 || nz < 1) EXRETURN;
  if (npeel > 255) npeel = 255;  // levels are stored in one byte
  // With the initial setting of 17, a voxel on a flat face is peeled, as 5 of its 18 neighbours
  // lie outside and 13 < 17; an interior voxel has all 18 and stays.
  const int thr = std::min(THD_automask_settings_record().nbhrs, 18);
  std::vector<uint8_t> level((size_t)nvox, 0), cnt((size_t)nvox, 0);

  STATUS("peelings, nothing more than peelings");
  for (int L = 1; L <= npeel; L++) {
    int64_t p = 0;
    for (int k = 0; k < nz; k++)
      for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++, p++)
          if (mmm[p] && count_clamped(mmm, nx, ny, nz, i, j, k, 18) < thr) level[p] = (uint8_t)L;
    // Clearing waits until the round's scan is done; otherwise voxels early in the scan would
    // lower the counts of later ones and the peel would depend on scan order.
    for (int64_t q = 0; q < nvox; q++)
      if (level[q] == L) mmm[q] = 0;
  }

  STATUS("unpeelings");
  // Each step reconsiders voxels of layer L and deeper. Voxels that were unset in the input have
  // level 0 and are never added, so regrowth restores detail without extending the mask.
  for (int L = npeel; L >= 1; L--) {
    std::fill(cnt.begin(), cnt.end(), 0);
    int64_t p = 0;
    for (int k = 0; k < nz; k++)
      for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++, p++)
          if (!mmm[p] && level[p] >= L) cnt[p] = (uint8_t)count_clamped(mmm, nx, ny, nz, i, j, k, 18);
    // The first step accepts a voxel with one set neighbour, later ones require two.
    const int bar = (L == npeel) ? 0 : 1;
    for (int64_t q = 0; q < nvox; q++)
      if (cnt[q] > bar) mmm[q] = 1;
  }
  EXRETURN;
}

void THD_mask_erode(int nx, int ny, int nz, uint8_t *mmm, int redilate, uint8_t NN) {
  ENTRY("THD_mask_erode");
  if (mmm == nullptr || nx < 1 || ny < 1 || nz < 1) EXRETURN;
  const int64_t nvox = nvox_of(nx, ny, nz);
  const int merode = (NN == 3) ? 26 : (NN >= 2) ? 18 : 6;
  const int mdil = (NN >= 3) ? 26 : (NN >= 2) ? 18 : 6;
  const int verb = THD_automask_settings_record().verbose;
  std::vector<uint8_t> mark((size_t)nvox, 0);
  const auto &offs = nbr_offsets();

  STATUS("marking to erode");
  int64_t p = 0;
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++, p++) {
        if (!mmm[p]) continue;
        // Voxels on the volume border always go, which also keeps the unclamped neighbour reads
        // below inside the grid. A one-slice volume therefore loses every set voxel.
        if (i == 0 || i == nx - 1 || j == 0 || j == ny - 1 || k == 0 || k == nz - 1) {
          mark[p] = 1;
          continue;
        }
        for (int q = 0; q < merode; q++) {
          const Off &o = offs[q];
          if (!mmm[(i + o.di) + (int64_t)nx * ((j + o.dj) + (int64_t)ny * (k + o.dk))]) {
            mark[p] = 1;
            break;
          }
        }
      }

  STATUS("eroding");
  int nerode = 0;
  for (int64_t q = 0; q < nvox; q++)
    if (mark[q]) mmm[q] = 0, nerode++;
  if (verb && nerode > 0) ININFO_message("Eroded   %d voxels\n", nerode);

  // Restores eroded voxels that touch a survivor. An isolated 3x3x3 cube shrinks to its centre;
  // with NN = 1 it regains 6 voxels, with NN = 3 all 26. Eroded voxels are already 0, so a clamped
  // offset landing on the voxel itself adds nothing.
  if (redilate) {
    STATUS("marking to redilate");
    p = 0;
    for (int k = 0; k < nz; k++)
      for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++, p++)
          if (mark[p] && count_clamped(mmm, nx, ny, nz, i, j, k, mdil) == 0) mark[p] = 0;
    STATUS("redilating");
    int nrest = 0;
    for (int64_t q = 0; q < nvox; q++)
      if (mark[q]) mmm[q] = 1, nrest++;
    if (verb && nrest > 0) ININFO_message("Restored %d eroded voxels\n", nrest);
  }
  EXRETURN;
}

// Having at least h unset neighbours is tested as at most m - h set ones: for m = 18 and nerode =
// 3, 15 or fewer. The count is clamped, so unlike in THD_mask_erode a border voxel is not eroded
// merely for its position.
void THD_mask_erode_sym(int nx, int ny, int nz, uint8_t *mmm, int nerode, int NN) {
  ENTRY("THD_mask_erode_sym");
  if (mmm == nullptr || nx < 1 || ny < 1 || nz < 1) EXRETURN;
  const int m = (NN == 2) ? 18 : (NN >= 3) ? 26 : 6;
  const int h = (nerode < 1) ? 1 : std::min(nerode, m);
  const int64_t nvox = nvox_of(nx, ny, nz);
  std::vector<uint8_t> mark((size_t)nvox, 0);
  STATUS("marking to erode");
  int64_t p = 0;
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++, p++)
        if (mmm[p] && count_clamped(mmm, nx, ny, nz, i, j, k, m) <= m - h) mark[p] = 1;
  STATUS("eroding");
  int nn = 0;
  for (int64_t q = 0; q < nvox; q++)
    if (mark[q]) mmm[q] = 0, nn++;
  if (THD_automask_settings_record().verbose && nn > 0) ININFO_message("Eroded   %d voxels\n", nn);
  EXRETURN;
}

// Marks first and sets afterwards, so the mask grows by at most one layer per call. An ndil below
// 1 is taken as 1, since 0 would set every voxel.
int THD_mask_dilate_nn(int nx, int ny, int nz, uint8_t *mmm, int ndil, uint8_t NN) {
  if (mmm == nullptr) return 0;
  if (nx < 1 || ny < 1 || nz < 1) return 0;
  const int d = std::max(ndil, 1);
  const int m = (NN <= 1) ? 6 : (NN == 3) ? 26 : 18;
  const int64_t nvox = nvox_of(nx, ny, nz);
  std::vector<uint8_t> mark((size_t)nvox, 0);
  int64_t p = 0;
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++, p++)
        if (!mmm[p] && count_clamped(mmm, nx, ny, nz, i, j, k, m) >= d) mark[p] = 1;
  int nset = 0;
  for (int64_t q = 0; q < nvox; q++)
    if (mark[q]) mmm[q] = 1, nset++;
  return nset;
}

// Removes end runs of at most n voxels, one voxel at a time. Changes take effect at once, so each
// pass sees what earlier passes removed.
int THD_mask_trim_line_ends(int nx, int ny, int nz, uint8_t *mmm, int n) {
  if (n < 1 || mmm == nullptr || nx < 1 || ny < 1 || nz < 1) return 0;
  const int64_t sx = 1, sy = nx, sz = (int64_t)nx * ny;
  // One end of one line of length len starting at base with stride st:
  // low end when fromlow, else high end.
  auto trim = [&](int64_t base, int64_t st, int len, bool fromlow) -> int {
    int f = -1;
    if (fromlow) {
      for (int t = 0; t < len; t++)
        if (mmm[base + t * st]) {
          f = t;
          break;
        }
      // When fewer than n voxels follow f the line is left alone, which also keeps the look-ahead
      // inside it.
      if (f < 0 || f + n >= len) return 0;
      // An unset voxel among the next n means the end run is short. With n = 2, a run of 2 loses
      // its end voxel, while a run of 3 stays.
      for (int t = f + 1; t <= f + n; t++)
        if (!mmm[base + t * st]) {
          mmm[base + f * st] = 0;
          return 1;
        }
    } else {
      for (int t = len - 1; t >= 0; t--)
        if (mmm[base + t * st]) {
          f = t;
          break;
        }
      if (f < 0 || f - n < 0) return 0;
      for (int t = f - 1; t >= f - n; t--)
        if (!mmm[base + t * st]) {
          mmm[base + f * st] = 0;
          return 1;
        }
    }
    return 0;
  };
  int total = 0;
  for (int round = 0; round < n; round++) {
    int removed = 0;
    for (int pass = 0; pass < 5; pass++) {
      const bool low = (pass == 0 || pass == 2);
      if (pass < 2) {
        for (int k = 0; k < nz; k++)
          for (int j = 0; j < ny; j++) removed += trim(j * sy + k * sz, sx, nx, low);
      } else if (pass < 4) {
        for (int k = 0; k < nz; k++)
          for (int i = 0; i < nx; i++) removed += trim(i + k * sz, sy, ny, low);
      } else {
        for (int j = 0; j < ny; j++)
          for (int i = 0; i < nx; i++) removed += trim(i + j * sy, sz, nz, false);
      }
    }
    total += removed;
    if (removed == 0) break;
  }
  return total;
}

// A voxel's depth is the number of rounds it survives, counting the first: in an isolated 5x5x5
// cube the outer shell gets 1, the next 2 and the centre 3.
short *THD_mask_peel_depth(int nx, int ny, int nz, uint8_t *mmm, uint8_t keep, short *depth, uint8_t NN) {
  const int verb = THD_automask_settings_record().verbose;
  const int64_t nv64 = nvox_of(nx, ny, nz);
  if (nx < 0 || ny < 0 || nz < 0 || nv64 > 2147483647LL) {
    if (verb) ERROR_message("Bad dims");
    return nullptr;
  }
  const int nvox = (int)nv64;
  uint8_t *work = mmm;
  // With keep set, the peeling eats a copy; without it the caller's own mask is eroded away. The
  // extra byte keeps the request nonzero for an empty grid, where malloc could return null.
  if (keep && mmm != nullptr) {
    work = static_cast<uint8_t *>(malloc((size_t)nvox + 1));
    if (work != nullptr) memcpy(work, mmm, (size_t)nvox);
  }
  if (work == nullptr) {
    if (verb) ERROR_message("NULL mask (or mask copy) pointer");
    return nullptr;
  }
  // A caller's array is added to and not cleared, so depths can accumulate over several calls. A
  // new array starts at zero and belongs to the caller.
  if (depth == nullptr) {
    depth = static_cast<short *>(calloc((size_t)nvox + 1, sizeof(short)));
    if (depth == nullptr) {
      if (verb) ERROR_message("Failed to allocate for %d shorts", nvox);
      if (work != mmm) free(work);
      return nullptr;
    }
  }
  int c = THD_count_mask_voxels(nvox, work);
  int passes = 0;
  while (c > 0) {
    for (int p = 0; p < nvox; p++)
      if (work[p]) depth[p]++;
    // Redilation must stay off, as restored voxels would be counted again in the next round.
    THD_mask_erode(nx, ny, nz, work, 0, NN);
    passes++;
    const int c2 = THD_count_mask_voxels(nvox, work);
    if (verb) INFO_message("Peeled %d voxels from mask of %d (now %d)\n", c - c2, c, c2);
    // A round that removes nothing would repeat forever, so the loop gives up and returns the
    // depths reached so far.
    if (c2 == c) {
      WARNING_message(
          "Nothing left to peel, after %d iterations.\n however %d voxels remain in cpmask!\n Jumping ship.\n", passes,
          c);
      break;
    }
    if (c2 < 0) {
      ERROR_message("Behavioral problems. ncpmask is < 0!\nHiding head in sand.");
      break;
    }
    c = c2;
  }
  if (work != mmm) free(work);
  return depth;
}
