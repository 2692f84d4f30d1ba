// Bounding boxes of objects and the 2-D automatic mask and morphology.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/volume/automask.h"
#include "dataset/volume/brick_stats.h"
#include "dataset/zero_pad.h"
#include "image/mri_to_float.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// The four setters store their value unchecked in the shared settings record, so it holds for
// later calls too. MRI_autobbox reads the cleanup switch; the other three act only in
// THD_autobbox.
void THD_autobbox_set_clip(int v) { THD_automask_settings_record().box_clip = v; }
void THD_autobbox_set_padding(int v) { THD_automask_settings_record().box_padding = v; }
void THD_autobbox_set_pad_limit(int v) { THD_automask_settings_record().box_pad_limit = v; }
void MRI_autobbox_set_cleanup(int v) { THD_automask_settings_record().box_cleanup = v; }

namespace {

// Runs before the early exits of the box functions, so a caller reads 0 and not a stale value when
// no box is found. Any pointer may be null.
void zero_outputs(int *xm, int *xp, int *ym, int *yp, int *zm, int *zp) {
  for (int *p : {xm, xp, ym, yp, zm, zp})
    if (p) *p = 0;
}

// The inclusive index box of the set voxels (nx, -1, ... when none).
void mask_box(int nx, int ny, int nz, const uint8_t *mmm, int *xm, int *xp, int *ym, int *yp, int *zm, int *zp) {
  // The bounds start inverted so that the first set voxel replaces both ends. With nx = 10 and set
  // voxels at i = 3 and 7, a ends at 3 and b at 7.
  int a = nx, b = -1, c = ny, d = -1, e = nz, f = -1;
  int64_t p = 0;
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++, p++)
        if (mmm[p]) {
          a = std::min(a, i), b = std::max(b, i);
          c = std::min(c, j), d = std::max(d, j);
          e = std::min(e, k), f = std::max(f, k);
        }
  if (xm) *xm = a;
  if (xp) *xp = b;
  if (ym) *ym = c;
  if (yp) *yp = d;
  if (zm) *zm = e;
  if (zp) *zp = f;
}

}  // namespace

// Zeroes what lies below the clip level in one brick and lets MRI_autobbox box whatever is still
// nonzero. The reported box has no padding, which affects the cut dataset only. Null can mean no
// brick, no prefix, nothing to cut or a failed cut.
THD_3DIM_DATASET *THD_autobbox(THD_3DIM_DATASET *dset, int *xm, int *xp, int *ym, int *yp, int *zm, int *zp,
                               const char *prefix) {
  ENTRY("THD_autobbox");
  MRI_IMAGE *im = THD_maxabs_brick(dset);
  if (im == nullptr) RETURN(nullptr);
  const THD_automask_settings &st = THD_automask_settings_record();
  float *far = mri_float_ptr(im);
  for (int64_t i = 0; i < im->nvox; i++) far[i] = std::fabs(far[i]);
  if (st.box_clip) {
    const float c = THD_cliplevel(im, st.clip_fraction);
    for (int64_t i = 0; i < im->nvox; i++)
      if (far[i] < c) far[i] = 0.0f;
  }
  int bx[6] = {0, 0, 0, 0, 0, 0};
  MRI_autobbox(im, &bx[0], &bx[1], &bx[2], &bx[3], &bx[4], &bx[5]);
  mri_free(im);
  int *outs[6] = {xm, xp, ym, yp, zm, zp};
  for (int q = 0; q < 6; q++)
    if (outs[q]) *outs[q] = bx[q];
  if (prefix == nullptr) RETURN(nullptr);

  const int n[3] = {DSET_NX(dset), DSET_NY(dset), DSET_NZ(dset)};
  int lo[3], hi[3];
  bool whole = true;
  for (int a = 0; a < 3; a++) {
    // Padding may push a side past the grid. With n = 64, box 3..60 and padding 5, the sides
    // become -2 and 65; the pad limit brings them back to 0 and 63, and whole stays true.
    lo[a] = bx[2 * a] - st.box_padding;
    hi[a] = bx[2 * a + 1] + st.box_padding;
    if (st.box_pad_limit) {
      if (lo[a] < 1) lo[a] = 0;
      if (hi[a] >= n[a]) hi[a] = n[a] - 1;
    }
    if (lo[a] != 0 || hi[a] != n[a] - 1) whole = false;
  }
  // The counts passed below are planes to add, so a negative one cuts: a box of 10..50 on 64
  // planes gives -10 and 50 - 63 = -13, leaving 41 planes.
  if (st.box_pad_limit && whole) RETURN(nullptr);
  // flag 8: the counts refer to the index axes
  THD_3DIM_DATASET *cut =
      THD_zeropad(dset, -lo[0], hi[0] - (n[0] - 1), -lo[1], hi[1] - (n[1] - 1), -lo[2], hi[2] - (n[2] - 1), prefix, 8);
  if (cut == nullptr) ERROR_message("THD_autobbox: could not create cropped volume :(");
  RETURN(cut);
}

void MRI_autobbox(MRI_IMAGE *im, int *xm, int *xp, int *ym, int *yp, int *zm, int *zp) {
  ENTRY("MRI_autobbox");
  zero_outputs(xm, xp, ym, yp, zm, zp);
  if (im == nullptr) EXRETURN;
  MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
  if (fim == nullptr) EXRETURN;
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  const int64_t nvox = (int64_t)nx * ny * nz;
  std::vector<uint8_t> mmm((size_t)nvox, 0);
  const float *far = mri_float_ptr(fim);
  int nset = 0;
  for (int64_t i = 0; i < nvox && i < fim->nvox; i++)
    if (far[i] != 0.0f) mmm[i] = 1, nset++;  // NaN counts as nonzero
  if (fim != im) mri_free(fim);
  if (nset == 0) EXRETURN;
  const THD_automask_settings &st = THD_automask_settings_record();
  if (st.box_cleanup) {
    // Peeling can break the largest cluster apart, so clustering runs again to drop loose pieces
    // that would otherwise stretch the box.
    THD_mask_clust(nx, ny, nz, mmm.data());
    THD_mask_erodemany(nx, ny, nz, mmm.data(), st.peels);
    THD_mask_clust(nx, ny, nz, mmm.data());
  }
  mask_box(nx, ny, nz, mmm.data(), xm, xp, ym, yp, zm, zp);
  EXRETURN;
}

// Boxes the bytes as they are, with no clip or cleanup. A null or non-byte image leaves zeros,
// while an all-zero one gives the inverted box.
void MRI_autobbox_byte(MRI_IMAGE *im, int *xm, int *xp, int *ym, int *yp, int *zm, int *zp) {
  ENTRY("MRI_autobbox_byte");
  zero_outputs(xm, xp, ym, yp, zm, zp);
  if (im == nullptr || im->kind != MRI_byte) EXRETURN;
  const uint8_t *bar = mri_byte_ptr(im);
  if (bar == nullptr) EXRETURN;
  mask_box(im->nx, im->ny, im->nz, bar, xm, xp, ym, yp, zm, zp);
  EXRETURN;
}

// Clips, peels and clusters the magnitudes, then fills holes by clustering the inverted mask. Null
// also comes back for images under 16 pixels on a side and when no pixel reaches the clip level.
uint8_t *mri_automask_image2D(MRI_IMAGE *im) {
  ENTRY("mri_automask_image2D");
  if (im == nullptr || im->nx < 16 || im->ny < 16) RETURN(nullptr);
  MRI_IMAGE *fim = mri_to_float(im);
  if (fim == nullptr) RETURN(nullptr);
  float *far = mri_float_ptr(fim);
  const int64_t nvox = fim->nvox;
  for (int64_t i = 0; i < nvox; i++) far[i] = std::fabs(far[i]);
  const float clip = THD_cliplevel(fim, THD_automask_settings_record().clip_fraction);
  uint8_t *mmm = static_cast<uint8_t *>(calloc((size_t)nvox, 1));
  if (mmm == nullptr) {
    mri_free(fim);
    RETURN(nullptr);
  }
  int64_t nset = 0;
  for (int64_t i = 0; i < nvox; i++)
    if (far[i] >= clip) mmm[i] = 1, nset++;
  mri_free(fim);
  if (nset == 0) {
    free(mmm);
    RETURN(nullptr);
  }
  if (nset < 3 || nset == nvox) RETURN(mmm);
  const int nx = im->nx, ny = im->ny, nxy = nx * ny;
  THD_mask_erodemany2D(nx, ny, mmm, 3);
  THD_mask_clust2D(nx, ny, mmm, 0.5f);
  // Once inverted, the background is the set part, and the clustering drops pieces well below the
  // largest. A 40-pixel hole beside a 1000-pixel background thus becomes object on inverting back.
  for (int i = 0; i < nxy; i++) mmm[i] = !mmm[i];
  THD_mask_clust2D(nx, ny, mmm, 0.9f);
  for (int i = 0; i < nxy; i++) mmm[i] = !mmm[i];
  RETURN(mmm);
}

// Flood fills over the four side neighbours, clearing each pixel as it is queued so that it enters
// one cluster once. All clusters are stored because the largest size is known only after the scan.
void THD_mask_clust2D(int nx, int ny, uint8_t *mmm, float fclust) {
  ENTRY("THD_mask_clust2D");
  if (mmm == nullptr || nx < 1 || ny < 1) EXRETURN;
  const int nxy = nx * ny;
  std::vector<std::vector<int>> clusters;
  size_t mbest = 0;
  for (int v = 0; v < nxy; v++) {
    if (!mmm[v]) continue;
    mmm[v] = 0;
    std::vector<int> cur{v};
    for (size_t q = 0; q < cur.size(); q++) {
      const int p = cur[q], i = p % nx, j = p / nx;
      auto visit = [&](int u) {
        if (mmm[u]) mmm[u] = 0, cur.push_back(u);
      };
      if (i > 0) visit(p - 1);
      if (i < nx - 1) visit(p + 1);
      if (j > 0) visit(p - nx);
      if (j < ny - 1) visit(p + nx);
    }
    mbest = std::max(mbest, cur.size());
    clusters.push_back(std::move(cur));
  }
  const int m = (int)mbest;
  // With a largest cluster of 40 and fclust 0.5, clusters of 20 or more stay. A threshold of 0 or
  // above m becomes m, which keeps the largest and its equals.
  int t = (int)((float)m * fclust);
  if (t <= 0 || t > m) t = m;
  for (const auto &c : clusters)
    if ((int)c.size() >= t)
      for (int p : c) mmm[p] = 1;
  EXRETURN;
}

namespace {

// A neighbour beyond the border is replaced by the nearest pixel inside, so the border does not
// look empty: a lone set pixel at (0,0) counts itself three times.
inline int count8_clamped(const uint8_t *mmm, int nx, int ny, int i, int j) {
  const int ii[3] = {i > 0 ? i - 1 : i, i, i < nx - 1 ? i + 1 : i};
  const int jj[3] = {j > 0 ? j - 1 : j, j, j < ny - 1 ? j + 1 : j};
  int c = 0;
  for (int b = 0; b < 3; b++)
    for (int a = 0; a < 3; a++)
      if (a != 1 || b != 1) c += (mmm[ii[a] + nx * jj[b]] != 0);
  return c;
}

}  // namespace

void THD_mask_erodemany2D(int nx, int ny, uint8_t *mmm, int npeel) {
  ENTRY("THD_mask_erodemany2D");
  if (mmm == nullptr || nx < 1 || ny < 1 || (int64_t)nx * ny < 16 || npeel <= 0) EXRETURN;
  if (npeel > 255) npeel = 255;
  const int nxy = nx * ny;
  std::vector<uint8_t> level((size_t)nxy, 0), cnt((size_t)nxy, 0);
  STATUS("peelings, nothing more than peelings");
  for (int L = 1; L <= npeel; L++) {
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++) {
        const int p = i + nx * j;
        // A pixel on a straight edge has 5 set neighbours and is peeled. It is cleared only after
        // the scan, so all counts of a round see the same mask.
        if (mmm[p] && count8_clamped(mmm, nx, ny, i, j) <= 5) level[p] = (uint8_t)L;
      }
    for (int p = 0; p < nxy; p++)
      if (level[p] == L) mmm[p] = 0;
  }
  STATUS("unpeelings");
  // Layers return from the deepest outwards. Testing level >= L admits only peeled pixels, so the
  // result never exceeds the input mask, and pixels refused earlier get another try. The first
  // step needs one set neighbour, later steps two.
  for (int L = npeel; L >= 1; L--) {
    std::fill(cnt.begin(), cnt.end(), 0);
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++) {
        const int p = i + nx * j;
        if (!mmm[p] && level[p] >= L) cnt[p] = (uint8_t)count8_clamped(mmm, nx, ny, i, j);
      }
    const int bar = (L == npeel) ? 0 : 1;
    for (int p = 0; p < nxy; p++)
      if (cnt[p] > bar) mmm[p] = 1;
  }
  EXRETURN;
}

// Treats each plane normal to dir separately. Neighbours outside the plane count as unset here, so
// set pixels on its border are always eroded.
void THD_mask_erode2D(int nx, int ny, int nz, uint8_t *mmm, int redilate, int dir, uint8_t NN) {
  ENTRY("THD_mask_erode2D");
  if (mmm == nullptr || dir < 0 || dir > 2 || nx < 1 || ny < 1 || nz < 1) EXRETURN;
  const int64_t nvox = (int64_t)nx * ny * nz;
  const int full = (NN >= 2) ? 8 : 4;
  const int verb = THD_automask_settings_record().verbose;
  // In-plane axes (a, b) of the planes normal to dir.
  const int ax = (dir == 0) ? 1 : 0, bx = (dir == 2) ? 1 : 2;
  const int n3[3] = {nx, ny, nz};
  auto in_count = [&](int i, int j, int k) {
    int c = 0;
    for (int db = -1; db <= 1; db++)
      for (int da = -1; da <= 1; da++) {
        if (da == 0 && db == 0) continue;
        if (full == 4 && da != 0 && db != 0) continue;
        int q[3] = {i, j, k};
        q[ax] += da;
        q[bx] += db;
        if (q[ax] < 0 || q[ax] >= n3[ax] || q[bx] < 0 || q[bx] >= n3[bx]) continue;
        c += (mmm[q[0] + (int64_t)nx * (q[1] + (int64_t)ny * q[2])] != 0);
      }
    return c;
  };
  std::vector<uint8_t> mark((size_t)nvox, 0);
  STATUS("marking to erode in 2D");
  int64_t p = 0;
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++, p++)
        if (mmm[p] && in_count(i, j, k) < full) mark[p] = 1;
  STATUS("eroding in 2D");
  int ne = 0;
  for (int64_t q = 0; q < nvox; q++)
    if (mark[q]) mmm[q] = 0, ne++;
  if (verb && ne > 0) ININFO_message("Eroded   %d voxels in 2D\n", ne);
  if (redilate) {
    STATUS("marking to redilate in 2D");
    p = 0;
    // A mark survives only beside an uneroded pixel. With 4 neighbours, an isolated 3x3 square
    // shrinks to its centre and regains 4 pixels but no corners; a 2x2 square is gone for good.
    for (int k = 0; k < nz; k++)
      for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++, p++)
          if (mark[p] && in_count(i, j, k) == 0) mark[p] = 0;
    STATUS("redilating in 2D");
    int nr = 0;
    for (int64_t q = 0; q < nvox; q++)
      if (mark[q]) mmm[q] = 1, nr++;
    if (verb && nr > 0) ININFO_message("Restored %d eroded voxels in 2D\n", nr);
  }
  EXRETURN;
}
