// Gap filling and hole filling of byte masks, and the small mask measures.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dataset/volume/automask.h"
#include "numeric/typed_lists.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Sets an unset voxel when, along at least one axis, set voxels lie within nside on both sides.
// Gaps of up to 2*nside - 1 voxels can therefore start to close.
int THD_mask_fillin_once(int nx, int ny, int nz, uint8_t *mmm, int nside) {
  ENTRY("THD_mask_fillin_once");
  if (mmm == nullptr || nside <= 0 || nx < 1 || ny < 1 || nz < 1) RETURN(0);
  // Capping the reach at half the axis leaves room for the scan: nx = 5 with nside = 4 gives 2, so
  // only i = 2 is examined. An axis of 1 or 2 voxels gets reach 0 and is skipped.
  const int nsx = std::min((nx - 1) / 2, nside);
  const int nsy = std::min((ny - 1) / 2, nside);
  const int nsz = std::min((nz - 1) / 2, nside);
  if (nsx == 0 && nsy == 0 && nsz == 0) RETURN(0);
  {
    char buf[64];
    snprintf(buf, sizeof buf, " :: nsx int=%d", nsx);
    STATUS(buf);
    snprintf(buf, sizeof buf, " :: nsy int=%d", nsy);
    STATUS(buf);
    snprintf(buf, sizeof buf, " :: nsz int=%d", nsz);
    STATUS(buf);
  }
  const int64_t nxy = (int64_t)nx * ny, nvox = nxy * nz;
  // New voxels are marked first and set after the scan, so one fill cannot support another in the
  // same pass.
  std::vector<uint8_t> mark((size_t)nvox, 0);
  // Along one axis (stride st, reach ns): a set voxel on each side within ns.
  auto closes = [&](int64_t p, int64_t st, int ns) {
    bool up = false, dn = false;
    for (int t = 1; t <= ns && !up; t++) up = mmm[p + t * st] != 0;
    if (!up) return false;
    for (int t = 1; t <= ns && !dn; t++) dn = mmm[p - t * st] != 0;
    return dn;
  };
  int nfill = 0;
  // Starting and ending one reach inside the grid keeps every p + t*st and p - t*st in closes
  // within the same line, which is why closes has no bounds test.
  for (int k = nsz; k <= nz - 1 - nsz; k++)
    for (int j = nsy; j <= ny - 1 - nsy; j++)
      for (int i = nsx; i <= nx - 1 - nsx; i++) {
        const int64_t p = i + nx * (j + (int64_t)ny * k);
        if (mmm[p]) continue;
        if ((nsx > 0 && closes(p, 1, nsx)) || (nsy > 0 && closes(p, nx, nsy)) || (nsz > 0 && closes(p, nxy, nsz))) {
          mark[p] = 1;
          nfill++;
        }
      }
  for (int64_t q = 0; q < nvox; q++)
    if (mark[q]) mmm[q] = 1;
  {
    char buf[64];
    snprintf(buf, sizeof buf, " >> nfill int=%d", nfill);
    STATUS(buf);
  }
  RETURN(nfill);
}

// Repeats the single pass because each fill can narrow a gap for the next. With nside = 2, a gap
// of 3 first gets its middle voxel, then the other two, and the third pass returns 0 and ends the
// loop.
int THD_mask_fillin_completely(int nx, int ny, int nz, uint8_t *mmm, int nside) {
  ENTRY("THD_mask_fillin_completely");
  int total = 0;
  for (;;) {
    const int n = THD_mask_fillin_once(nx, ny, nz, mmm, nside);
    if (n <= 0) break;
    total += n;
  }
  RETURN(total);
}

namespace {

// Owns the list buffer, so the early returns below need no clean-up of their own. Do not copy one:
// both destructors would free the same buffer.
struct IntList {
  int_list l{0, 0, nullptr};
  ~IntList() { free(l.list); }
};

// Breadth-first search of the unvisited region holding voxel v, marking it
// 2 in the working copy; 1 when it reaches the edge along an active axis,
// 0 when not, -1 on failure.
int find_connected_set(uint8_t *work, int nx, int ny, int nz, int64_t v, const int *dirs, int_list *region) {
  ENTRY("find_connected_set");
  if (nx < 0 || ny < 0 || nz < 0) {
    ERROR_message("FCS: invalid inputs");
    RETURN(-1);
  }
  // An inactive axis is neither stepped along nor tested for an edge. With dirs = {1,1,0}, each k
  // plane is searched as a separate 2-D image.
  const bool ax = dirs == nullptr || dirs[0], ay = dirs == nullptr || dirs[1], az = dirs == nullptr || dirs[2];
  const int64_t nxy = (int64_t)nx * ny;
  region->num = 0;
  work[v] = 2;
  IntList cur, next;
  if (init_int_list(&cur.l, 1000) < 0 || init_int_list(&next.l, 1000) < 0) RETURN(-1);
  if (add_to_int_list(&cur.l, (int)v, 1000) < 0) RETURN(-1);
  bool edge = false;
  while (cur.l.num > 0) {
    next.l.num = 0;
    if (append_int_list(region, &cur.l) < 0) RETURN(-1);
    for (int q = 0; q < cur.l.num; q++) {
      const int64_t u = cur.l.list[q];
      const int i = (int)(u % nx), j = (int)((u / nx) % ny), k = (int)(u / nxy);
      // Reaching the edge does not stop the search: the whole region must be marked 2, or the
      // caller's scan would start again in the rest of it and could take that for a hole.
      if (!edge)
        edge = (ax && (i == 0 || i == nx - 1)) || (ay && (j == 0 || j == ny - 1)) || (az && (k == 0 || k == nz - 1));
      auto visit = [&](int64_t w) {
        if (work[w] == 0) {
          work[w] = 2;
          return add_to_int_list(&next.l, (int)w, 1000) >= 0;
        }
        return true;
      };
      bool ok = true;
      if (ax && i > 0) ok = ok && visit(u - 1);
      if (ax && i < nx - 1) ok = ok && visit(u + 1);
      if (ay && j > 0) ok = ok && visit(u - nx);
      if (ay && j < ny - 1) ok = ok && visit(u + nx);
      if (az && k > 0) ok = ok && visit(u - nxy);
      if (az && k < nz - 1) ok = ok && visit(u + nxy);
      if (!ok) RETURN(-1);
    }
    // Swaps only the inner lists, so each wrapper still owns exactly one buffer and the old
    // front's storage is reused.
    std::swap(cur.l, next.l);
  }
  RETURN(edge ? 1 : 0);
}

void set_mask_vals(uint8_t *work, const int_list *region, uint8_t val) {
  ENTRY("set_mask_vals");
  for (int q = 0; q < region->num; q++) work[region->list[q]] = val;
  EXRETURN;
}

}  // namespace

// Works on a copy in which 0 is unvisited, 1 is set or filled and 2 belongs to a region that
// reaches the edge. The caller's mask is written only at the end, so a failure leaves it
// unchanged.
int THD_mask_fill_holes(int nx, int ny, int nz, uint8_t *mmm, const int *dirs, int verb) {
  ENTRY("THD_mask_fill_holes");
  if (mmm == nullptr) RETURN(-1);
  if (nx < 1 || ny < 1 || nz < 1) {
    ERROR_message("FCS: invalid inputs");
    RETURN(-1);
  }
  const int64_t nvox = (int64_t)nx * ny * nz;
  if (nvox > 2147483647LL) RETURN(-1);  // voxel lists hold int indices
  if (verb > 1) INFO_message("filling holes");
  uint8_t *work = static_cast<uint8_t *>(malloc((size_t)nvox));
  if (work == nullptr) {
    ERROR_message("TFMH: alloc failure of %d bytes", (int)nvox);
    RETURN(-1);
  }
  // Mask bytes are reduced to 0 and 1 because the search uses 2 as its own mark.
  for (int64_t p = 0; p < nvox; p++) work[p] = mmm[p] ? 1 : 0;
  IntList region;
  if (init_int_list(&region.l, 100) < 0) {
    ERROR_message("TFMH: failed init_int_list of size %d", 100);
    free(work);
    RETURN(-1);
  }
  int nholes = 0, nfilled = 0;
  for (int64_t v = 0; v < nvox; v++) {
    if (work[v] != 0) continue;
    const int r = find_connected_set(work, nx, ny, nz, v, dirs, &region.l);
    if (r < 0) {
      free(work);
      RETURN(-1);
    }
    if (region.l.num <= 0) {
      ERROR_message("TFMH: FCS failure");
      free(work);
      RETURN(-1);
    }
    if (r == 1) {
      if (verb > 1) INFO_message("found edge set of %d voxels", region.l.num);
    } else {
      if (verb > 1) INFO_message("found hole of %d voxels", region.l.num);
      set_mask_vals(work, &region.l, 1);
      nholes++;
      nfilled += region.l.num;
    }
  }
  // Only filled voxels are written, so voxels that were already set keep their original nonzero
  // value.
  for (int64_t p = 0; p < nvox; p++)
    if (work[p] == 1 && !mmm[p]) mmm[p] = 1;
  if (verb) INFO_message("filled %d holes (%d voxels)", nholes, nfilled);
  free(work);
  RETURN(nfilled);
}

int THD_mask_voxel_count(int n, const uint8_t *mmm) { return THD_count_mask_voxels(n, mmm); }

int THD_mask_overlap_count(int n, const uint8_t *a, const uint8_t *b) {
  if (n <= 0 || a == nullptr || b == nullptr) return 0;
  int c = 0;
  for (int i = 0; i < n; i++) c += (a[i] && b[i]);
  return c;
}

// A single null mask counts as empty, so the result is the count of the other mask, whereas the
// overlap count gives 0 there.
int THD_mask_either_count(int n, const uint8_t *a, const uint8_t *b) {
  if (n <= 0) return 0;
  if (a == nullptr) return THD_count_mask_voxels(n, b);
  if (b == nullptr) return THD_count_mask_voxels(n, a);
  int c = 0;
  for (int i = 0; i < n; i++) c += (a[i] || b[i]);
  return c;
}

// Variance of the set voxels' indices about their mean, in voxel units and divided by n: set
// voxels at i = 2 and 4 give a mean of 3 and a variance of 1. Fewer than two set voxels give
// zeros.
void THD_mask_index_variance(int nx, int ny, int nz, const uint8_t *mmm, float *vx, float *vy, float *vz) {
  float rx = 0, ry = 0, rz = 0;
  if (mmm != nullptr && nx > 0 && ny > 0 && nz > 0) {
    int n = 0;
    float si = 0, sj = 0, sk = 0;
    int64_t p = 0;
    for (int k = 0; k < nz; k++)
      for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++, p++)
          if (mmm[p]) n++, si += i, sj += j, sk += k;
    if (n > 1) {
      const float mi = si / n, mj = sj / n, mk = sk / n;
      p = 0;
      for (int k = 0; k < nz; k++)
        for (int j = 0; j < ny; j++)
          for (int i = 0; i < nx; i++, p++)
            if (mmm[p]) {
              rx += (i - mi) * (i - mi);
              ry += (j - mj) * (j - mj);
              rz += (k - mk) * (k - mk);
            }
      rx /= n;
      ry /= n;
      rz /= n;
    }
  }
  if (vx) *vx = rx;
  if (vy) *vy = ry;
  if (vz) *vz = rz;
}
