/*
 * Splits the positive voxels of a short image into basins grown downwards from bright peaks and
 * labels them by size, the largest being 1. The voxels are sorted from bright to dark, and each
 * then joins a basin among its six face neighbours or starts a new one; basins that meet while
 * still shallow are merged. Both the sort order and the position lookup must exist before growth
 * begins. watershedize checks the input and turns memory exhaustion into a null result.
 */
#include "dataset/volume/watershed.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "dataset/volume/brain_normalise_settings.h"
#include "numeric/sort.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

struct shed_voxel {
  int i, j, k;
  int val;
  int basin;  // -1: none yet
};

// Voxels arrive from bright to dark, so top, the founding voxel's value, is the highest in the
// basin. The member list lets a merge relabel a basin without scanning the image.
struct shed_basin {
  bool alive = false;
  int top = 0;
  std::vector<int> members;  // positions in the sorted voxel list
};

// Sorts the list by decreasing value (stable) and flattens the brightest
// values to the level below which a little more than 0.02% of them lie.
void sort_shortvox(std::vector<shed_voxel> &list, int verb) {
  // Reads the first entry, so the list must not be empty; the caller passes at least 1000 voxels.
  int vmax = list[0].val, vmin = list[0].val;
  for (const shed_voxel &s : list) {
    vmax = std::max(vmax, s.val);
    vmin = std::min(vmin, s.val);
  }
  if (vmax == vmin) return;
  const int nvox = static_cast<int>(list.size());
  const int thr = static_cast<int>(std::rint(static_cast<double>(nvox) * static_cast<double>(0.0002f)));
  const int range = vmax - vmin + 1;
  std::vector<int> count(static_cast<size_t>(range), 0);
  for (const shed_voxel &s : list) ++count[s.val - vmin];
  int pbot = vmin - 1, greater = 0;
  // Here greater counts the voxels above p. With 100000 voxels thr is 20; if 15 hold 900 and 10
  // hold 899, the count is 25 at p = 898, and those 25 are lowered to 898.
  for (int p = vmax - 1; p >= vmin - 1; --p) {
    greater += count[p + 1 - vmin];  // values equal to p + 1
    if (greater > thr) {
      pbot = p;
      break;
    }
  }
  if (verb > 0) fprintf(stderr, " + sort_shortvox: sbot=%d pbot=%d\n", -vmax, -pbot);
  // Stable counting sort, highest level first.
  std::vector<int> start(static_cast<size_t>(range), 0);
  int pos = 0;
  for (int l = range - 1; l >= 0; --l) {
    start[l] = pos;
    pos += count[l];
  }
  std::vector<shed_voxel> sorted(list.size());
  for (const shed_voxel &s : list) sorted[start[s.val - vmin]++] = s;
  // Clipping after the sort is harmless to the order, as it only makes the leading values equal.
  for (shed_voxel &s : sorted)
    if (s.val > pbot) s.val = pbot;
  list.swap(sorted);
}

MRI_IMAGE *watershed_body(MRI_IMAGE *im, const int16_t *v, float prefac) {
  const int verb = mri_brainormalize_verbosity();
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  const int64_t nxy = static_cast<int64_t>(nx) * ny, nxyz = nxy * nz;
  int64_t npos = 0;
  for (int64_t q = 0; q < nxyz; ++q) npos += v[q] > 0;
  if (npos <= 999) return nullptr;
  // An added refusal: the basin lists count voxels in int.
  if (npos > 2147483647LL) {
    ERROR_message("watershedize: too many voxels");
    return nullptr;
  }
  const int nvox = static_cast<int>(npos);
  if (verb > 0) fprintf(stderr, " + mri_watershedize: %d voxels input\n", nvox);

  std::vector<shed_voxel> list;
  list.reserve(static_cast<size_t>(nvox));
  for (int64_t q = 0; q < nxyz; ++q)
    if (v[q] > 0)
      list.push_back({static_cast<int>(q % nx), static_cast<int>((q % nxy) / nx), static_cast<int>(q / nxy), v[q], -1});
  if (verb > 0) fprintf(stderr, " + mri_watershedize: sorting voxels\n");
  sort_shortvox(list, verb);

  // Maps an image position to its place in the sorted list, with -1 for voxels that are not
  // positive. It has to be built after sorting.
  std::vector<int> where(static_cast<size_t>(nxyz), -1);
  for (int f = 0; f < nvox; ++f) where[list[f].i + nx * (list[f].j + static_cast<int64_t>(ny) * list[f].k)] = f;

  std::vector<shed_basin> basins(1);
  basins[0].alive = true;
  basins[0].top = list[0].val;
  basins[0].members.push_back(0);
  list[0].basin = 0;
  // The depth up to which a basin is absorbed, as a fraction of the clipped maximum: 1000 with
  // prefac 0.25 gives 250.
  const int preflood = static_cast<int>(std::rintf(static_cast<float>(list[0].val) * prefac));
  if (verb > 0) {
    fprintf(stderr, " + mri_watershedize: basinating voxels\n");
    fprintf(stderr, "  data range: %d..%d preflood_height=%d\n", list[nvox - 1].val, list[0].val, preflood);
  }

  for (int f = 1; f < nvox; ++f) {
    if (verb > 0 && f % 100000 == 0) fputc(f % 1000000 == 0 ? '!' : '.', stderr);
    const shed_voxel &s = list[f];
    const int u = s.val;
    const int64_t here = s.i + nx * (s.j + static_cast<int64_t>(ny) * s.k);
    const int64_t nb[6] = {s.i < nx - 1 ? here + 1 : -1, s.i > 0 ? here - 1 : -1,        s.j < ny - 1 ? here + nx : -1,
                           s.j > 0 ? here - nx : -1,     s.k < nz - 1 ? here + nxy : -1, s.k > 0 ? here - nxy : -1};
    int found[6], nfound = 0;
    for (int64_t w : nb) {
      if (w < 0 || where[w] < 0) continue;
      const int b = list[where[w]].basin;
      // A neighbour without a basin comes later in the order and has no say yet.
      if (b < 0) continue;
      bool dup = false;
      for (int n = 0; n < nfound; ++n) dup = dup || found[n] == b;
      if (!dup) found[nfound++] = b;
    }
    if (nfound == 0) {
      shed_basin nbsn;
      nbsn.alive = true;
      nbsn.top = u;
      nbsn.members.push_back(f);
      list[f].basin = static_cast<int>(basins.size());
      basins.push_back(std::move(nbsn));
      continue;
    }
    // The highest top wins, and a tie goes to the neighbour found first.
    int best = found[0];
    for (int n = 1; n < nfound; ++n)
      if (basins[found[n]].top > basins[best].top) best = found[n];
    basins[best].members.push_back(f);
    list[f].basin = best;
    for (int n = 0; n < nfound; ++n) {
      const int x = found[n];
      // With preflood 250, a basin of top 700 meeting a higher one at level 500 has depth 200 and
      // is absorbed; at 400 the depth is 300 and both remain. Levels never rise again, so a basin
      // once too deep stays separate.
      if (x == best || basins[x].top - u > preflood) continue;
      for (int m : basins[x].members) list[m].basin = best;
      basins[best].members.insert(basins[best].members.end(), basins[x].members.begin(), basins[x].members.end());
      basins[x] = shed_basin();
    }
  }
  where = std::vector<int>();

  const int ncreated = static_cast<int>(basins.size());
  // Closes the gaps left by absorbed basins. No voxel still refers to one of those, because
  // merging relabelled its members.
  std::vector<int> renum(static_cast<size_t>(ncreated), -1);
  int nact = 0;
  for (int b = 0; b < ncreated; ++b)
    if (basins[b].alive) renum[b] = nact++;
  if (verb > 0) fprintf(stderr, "\n++ %d active basins left, out of %d\n", nact, ncreated);
  basins = std::vector<shed_basin>();

  std::vector<int> counts(static_cast<size_t>(nact), 0), order(static_cast<size_t>(nact));
  for (shed_voxel &s : list) {
    s.basin = renum[s.basin];
    ++counts[s.basin];
  }
  for (int b = 0; b < nact; ++b) {
    // The sort is ascending, so negated counts put the largest basin first.
    counts[b] = -counts[b];
    order[b] = b;
  }
  qsort_intint(nact, counts.data(), order.data());
  for (int &c : counts) c = -c;
  if (verb > 0) {
    fprintf(stderr, " + top 9 basin counts:");
    for (int n = 0; n < 9; ++n) fprintf(stderr, " %d", n < nact ? counts[n] : 0);
    fprintf(stderr, "\n");
  }
  // rank(b): the size-ordered basin numbers sorted ascending, carrying their positions
  std::vector<int> rank(static_cast<size_t>(nact));
  // Inverts the order. Sizes 50, 400, 90 give order 1, 2, 0 and rank 2, 0, 1, so those basins get
  // labels 3, 1 and 2.
  for (int p = 0; p < nact; ++p) rank[p] = p;
  qsort_intint(nact, order.data(), rank.data());

  MRI_IMAGE *out = mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_short, 1);
  mri_copy_aux(out, im);
  int16_t *o = mri_short_ptr(out);
  // Labels stop at 32767, the largest short; basins ranked beyond that share it.
  for (const shed_voxel &s : list)
    o[s.i + nx * (s.j + static_cast<int64_t>(ny) * s.k)] = static_cast<int16_t>(std::min(rank[s.basin], 32766) + 1);
  return out;
}

}  // namespace

MRI_IMAGE *watershedize(MRI_IMAGE *im, float prefac) {
  ENTRY("watershedize");
  if (im == nullptr || im->kind != MRI_short) RETURN(nullptr);
  const int16_t *v = mri_short_ptr(im);
  if (v == nullptr) RETURN(nullptr);
  try {
    RETURN(watershed_body(im, v, prefac));
  } catch (const std::bad_alloc &) {
    // Memory is taken by containers here; its exhaustion is reported and gives null, as the routine's
    // other failures do, instead of ending the program.
    ERROR_message("watershedize: out of memory for an image of %lld voxels", static_cast<long long>(im->nxyz));
    RETURN(nullptr);
  }
}
