// The pass of the volume-to-surface mapping over the nodes: the voxel
// series reads, each node's segment and its ends, the voxels met along it,
// the result rows and their labels.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "dataset/series/mask.h"
#include "dataset/series/series.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/vol2surf/vol2surf_engine.h"
#include "surface/vol2surf/vol2surf_engine_internal.h"
#include "surface/vol2surf/vol2surf_filters.h"
#include "surface/vol2surf/vol2surf_outputs.h"

namespace {

// Failed series reads, limiting their messages (process-wide).
int g_read_failures = 0;

// ---------------------------------------------------------------- voxel reads
// Reads voxel series with the values of THD_extract_series: finite values
// of the sub-bricks, times their factor when the dataset is scaled and the
// factor is positive, non-finite results as 0.  All-float loaded datasets
// are read straight from the sub-brick arrays.
class SeriesReader {
 public:
  // Decides once whether voxels can be read straight from memory. fast_ is set only after every
  // sub-brick has passed the checks, and an early return leaves either nv_ below 1 for an unusable
  // dataset or a reader that falls back to THD_extract_voxel_array.
  explicit SeriesReader(THD_3DIM_DATASET *ds) : ds_(ds) {
    if (!THD_mask_dset_ok(ds) || ds->daxes == nullptr) return;
    nv_ = DSET_NVALS(ds);
    if (nv_ < 1) return;
    // The load has to come before the loop below, which stores the array pointers it finds.
    if (mri_data_pointer(DSET_BRICK(ds, 0)) == nullptr) (void)THD_load_datablock(ds->dblk);
    const int64_t nvox = DSET_NVOX(ds);
    const bool scaled = THD_dset_is_scaled(ds) != 0;
    bricks_.resize(static_cast<size_t>(nv_));
    // A factor of 0 means "do not scale" in read().
    factors_.assign(static_cast<size_t>(nv_), 0.0f);
    for (int iv = 0; iv < nv_; iv++) {
      MRI_IMAGE *im = DSET_BRICK(ds, iv);
      const float *arr = (im != nullptr && im->kind == MRI_float) ? mri_float_ptr(im) : nullptr;
      // One sub-brick that is missing, not float or too short sends the whole dataset to the
      // slower path; the two paths are not mixed within a series. nv_ stays valid, as callers size
      // their buffers by it.
      if (arr == nullptr || im->nvox < nvox) {
        bricks_.clear();
        return;
      }
      bricks_[static_cast<size_t>(iv)] = arr;
      if (scaled) factors_[static_cast<size_t>(iv)] = DSET_BRICK_FACTOR(ds, iv);
    }
    nvox_ = nvox;
    fast_ = true;
  }
  int nvals() const { return nv_; }
  int read(int64_t v, float *out) const {
    if (!fast_) return THD_extract_voxel_array(v, ds_, 0, out);
    if (v < 0 || v >= nvox_) return -1;
    for (int iv = 0; iv < nv_; iv++) {
      float x = bricks_[static_cast<size_t>(iv)][v];
      // Tested before and after scaling, since a finite value can overflow when multiplied: 1e38
      // times 100 is infinite in float and becomes 0.
      if (!std::isfinite(x)) x = 0.0f;
      const float f = factors_[static_cast<size_t>(iv)];
      if (f > 0.0f) {
        x *= f;
        if (!std::isfinite(x)) x = 0.0f;
      }
      out[iv] = x;
    }
    return 0;
  }

 private:
  // Borrowed, not owned. bricks_ points into this dataset's arrays, so they must stay loaded and
  // in place while the reader is in use.
  THD_3DIM_DATASET *ds_;
  int nv_ = 0;
  int64_t nvox_ = 0;
  bool fast_ = false;
  std::vector<const float *> bricks_;
  std::vector<float> factors_;
};

// ---------------------------------------------------------------- segments
void set_3dmm_bounds(THD_3DIM_DATASET *dset, float *dmin, float *dmax) {
  if (dset == nullptr || dmin == nullptr || dmax == nullptr) {
    std::fprintf(stderr, "** invalid params to set_3dmm_bounds: (%p,%p,%p)\n", static_cast<void *>(dset),
                 static_cast<void *>(dmin), static_cast<void *>(dmax));
    return;
  }
  const THD_DATAXES *ax = dset->daxes;
  const float org[3] = {ax->xxorg, ax->yyorg, ax->zzorg};
  const float del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  const int nn[3] = {ax->nxx, ax->nyy, ax->nzz};
  for (int a = 0; a < 3; a++) {
    // The origin is the centre of the first voxel, so the box starts half a voxel before it.
    // Origin 10, step 2 and 5 voxels give 9 to 19.
    float lo = org[a] - del[a] / 2.0f;
    float hi = lo + nn[a] * del[a];
    // A negative step runs the axis downwards: origin 10, step -2 and 5 voxels give 11 and 1,
    // swapped so that outside() can rely on dmin <= dmax.
    if (lo > hi) {
      const float t = lo;
      lo = hi;
      hi = t;
    }
    dmin[a] = lo;
    dmax[a] = hi;
  }
}

void directed_dist(float *pnew, const float *pold, const float *dir, float dist) {
  // dir need not have unit length: for (0,0,2) and dist 3, m is 2 and the point moves 3 along z. A
  // negative dist goes the other way, and a direction shorter than 0.0001 leaves the point where
  // it was instead of dividing by almost nothing.
  const double m = std::sqrt(static_cast<double>(dir[0]) * dir[0] + static_cast<double>(dir[1]) * dir[1] +
                             static_cast<double>(dir[2]) * dir[2]);
  for (int a = 0; a < 3; a++) pnew[a] = (m < 0.0001) ? pold[a] : static_cast<float>(pold[a] + (dist / m) * dir[a]);
}

void tvk_adjust_endpts(const tvk_opts_t *sopt, float *p1, float *pn) {
  float d[3];
  // The vector is taken once, before either end moves, so both shifts are measured on the original
  // segment. Positive values move either end in the direction from p1 to pn. On a segment from 0
  // to 10, a p1 fraction of 0.2 and a pn distance of -1 mm give 2 to 9.
  for (int a = 0; a < 3; a++) d[a] = pn[a] - p1[a];
  const float len = static_cast<float>(std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                                                 static_cast<double>(d[2]) * d[2]));
  auto factor = [len](float fr, float mm) -> double {
    // A non-zero fraction takes precedence over millimetres. Millimetres are turned into a
    // fraction of the length, and a segment of zero length has no direction to move in, so it
    // stays put.
    if (fr != 0.0f) return fr;
    if (mm != 0.0f) return len != 0.0f ? static_cast<double>(mm) / len : 0.0;
    return 0.0;
  };
  const double fa = factor(sopt->f_p1_fr, sopt->f_p1_mm);
  const double fb = factor(sopt->f_pn_fr, sopt->f_pn_mm);
  for (int a = 0; a < 3; a++) {
    if (fa != 0.0) p1[a] = static_cast<float>(p1[a] + fa * d[a]);
    if (fb != 0.0) pn[a] = static_cast<float>(pn[a] + fb * d[a]);
  }
  switch (sopt->map) {
    case TVK_MAP_MASK:
    case TVK_MAP_AVE: break;
    case TVK_MAP_MIDPOINT:
      // Computed from the ends as already moved. Only p1 changes, because a segment of one step
      // samples p1 alone.
      for (int a = 0; a < 3; a++) p1[a] = (p1[a] + pn[a]) / 2.0f;
      break;
    default:
      // Codes beyond this range only cause a message; the ends keep the shifts applied above.
      if (sopt->map >= TVK_MAP_MIN && sopt->map <= TVK_MAP_NZMAX) break;
      std::fprintf(stderr, "** tvk_ae: mapping %d not ready\n", sopt->map);
      break;
  }
}

// Points exactly on a face count as inside.
bool outside(const float *pt, const float *dmin, const float *dmax) {
  for (int a = 0; a < 3; a++)
    if (!(pt[a] >= dmin[a] && pt[a] <= dmax[a])) return true;  // also for NaN
  return false;
}

// The working state of one pass over the nodes.
struct NodeLoop {
  tvk_opts_t *sopt;
  tvk_param_t *p;
  tvk_results *r;
  // seg and res are reused from node to node. seg holds the current segment and the grid's box,
  // while res keeps its images allocated and has only its counters reset.
  range_3dmm seg{};
  range_3dmm_res res{};
  SeriesReader reader;
  // The segment-coordinates file, written beside its name and moved into
  // place when the pass ends.
  PLIV_TemporaryOutput coord_out;
  // Null when no coordinate file is being written; the stream itself belongs to coord_out.
  FILE *coord_fp = nullptr;
  int nx = 0, ny = 0;

  NodeLoop(tvk_opts_t *o, tvk_param_t *pp, tvk_results *rr) : sopt(o), p(pp), r(rr), reader(pp->gpar) {}
  // The coordinate file gets its final name only here, so it appears when the loop object is
  // destroyed. The slots are released up to nall, not num, since num counts only the voxels of the
  // last segment.
  ~NodeLoop() {
    if (coord_fp != nullptr && !coord_out.commit(THD_overwrite_allowed() != 0))
      std::fprintf(stderr, "** failed to write coord file '%s'\n", sopt->segc_file);
    for (int s = 0; s < res.ims.nall; s++)
      if (res.ims.imarr[s] != nullptr) mri_free(res.ims.imarr[s]);
    std::free(res.ims.imarr);
    std::free(res.i3arr);
  }
  NodeLoop(const NodeLoop &) = delete;
  NodeLoop &operator=(const NodeLoop &) = delete;

  void forget_segment_arrays() {
    for (int s = 0; s < res.ims.nall; s++)
      if (res.ims.imarr[s] != nullptr) mri_free(res.ims.imarr[s]);
    std::free(res.ims.imarr);
    std::free(res.i3arr);
    // Clearing the pointers and counts lets the destructor run without a double free, and lets
    // grow_slots start from nothing at the next node.
    res.ims.imarr = nullptr;
    res.i3arr = nullptr;
    res.ims.nall = 0;
    res.ims.num = 0;
  }

  // Grows the slots to f_steps (each a float series image); false when
  // memory runs out (the arrays are then released).
  bool grow_slots(int nsteps) {
    if (res.ims.nall >= nsteps) return true;
    if (seg.debug > 1) std::fprintf(stderr, "+d realloc of imarr (from %d to %d pointers)\n", res.ims.nall, nsteps);
    MRI_IMAGE **im =
        static_cast<MRI_IMAGE **>(std::realloc(res.ims.imarr, sizeof(MRI_IMAGE *) * static_cast<size_t>(nsteps)));
    if (im != nullptr) {
      res.ims.imarr = im;
      // New slots are nulled before anything else can fail, so that the release loops meet either
      // a valid image or null.
      for (int s = res.ims.nall; s < nsteps; s++) im[s] = nullptr;
    }
    int *i3 = (im != nullptr)
                  ? static_cast<int *>(std::realloc(res.i3arr, sizeof(int) * 3 * static_cast<size_t>(nsteps)))
                  : nullptr;
    if (i3 != nullptr) res.i3arr = i3;
    bool ok = im != nullptr && i3 != nullptr;
    const int old = res.ims.nall;
    // Raised before the images are made, so that a failure halfway through still frees those
    // already created.
    if (ok) res.ims.nall = nsteps;
    for (int s = old; ok && s < nsteps; s++) {
      im[s] = mri_new(reader.nvals(), 1, MRI_float);
      if (im[s] == nullptr) ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "** seg_imarr: no memory for %d MRI_IMAGE ptrs\n", nsteps);
      if (im != nullptr && res.ims.nall < nsteps) res.ims.nall = nsteps;  // so that every slot is released
      forget_segment_arrays();
      return false;
    }
    return true;
  }

  // Collects the voxels of the current segment; false when the node gets
  // no row because of a failure.
  bool segment_imarr(int node) {
    if (seg.dset == nullptr) {
      std::fprintf(stderr, "** seg_imarr: invalid params (%p,%p,%p)\n", static_cast<void *>(seg.dset),
                   static_cast<const void *>(sopt), static_cast<void *>(&res));
      disp_range_3dmm("segment_imarr: bad inputs:", &seg);
      return false;
    }
    if (seg.debug > 1) disp_range_3dmm("-d segment_imarr: ", &seg);
    // These describe one segment only. Together with the kept count, they let the caller tell an
    // out-of-bounds node from a masked one.
    res.ims.num = 0;
    res.repeats = res.masked = res.oob = 0;
    const int nsteps = sopt->f_steps;
    if (nsteps < 1) return true;
    if (!grow_slots(nsteps)) return false;
    THD_fvec3 f1;
    for (int a = 0; a < 3; a++) f1.xyz[a] = seg.p1[a];
    // The voxel under p1 is recorded whatever becomes of the steps, because a node whose steps
    // give no voxel may still get a row that reports this position.
    const THD_ivec3 first = THD_3dmm_to_3dind_no_wod(seg.dset, f1);
    for (int a = 0; a < 3; a++) res.i3first[a] = first.ijk[a];
    res.ifirst = first.ijk[0] + nx * (first.ijk[1] + ny * first.ijk[2]);
    // No voxel has index -1, so the first voxel kept is never taken for a repeat.
    int prev = -1;
    bool wrote_node = false;
    for (int s = 0; s < nsteps; s++) {
      // Five steps give 0, 0.25, 0.5, 0.75 and 1, so both ends are sampled. A single step gives 0,
      // which is p1, and avoids dividing by zero.
      const float rr = (nsteps >= 2) ? static_cast<float>(s) / static_cast<float>(nsteps - 1) : 0.0f;
      THD_fvec3 pt;
      for (int a = 0; a < 3; a++) pt.xyz[a] = (1.0f - rr) * seg.p1[a] + rr * seg.pn[a];
      // The test is needed only when one end lies outside: the box is convex, so a segment with
      // both ends inside stays inside.
      if (seg.oob_check && outside(pt.xyz, seg.dset_min, seg.dset_max)) {
        res.oob++;
        continue;
      }
      const THD_ivec3 iv = THD_3dmm_to_3dind_no_wod(seg.dset, pt);
      // x runs fastest: with nx = ny = 64, voxel (1,2,3) is 1 + 64 * (2 + 64 * 3) = 12417. The
      // mask is indexed in the same way.
      const int v = iv.ijk[0] + nx * (iv.ijk[1] + ny * iv.ijk[2]);
      if (p->cmask != nullptr && p->cmask[v] == 0) {
        res.masked++;
        continue;
      }
      // With f_index 0 a voxel counts once however many steps fall in it; otherwise each step
      // counts, which weights an average by the path length in the voxel. Comparing with the last
      // kept voxel is enough, as a straight segment does not come back to a voxel it has left.
      if (sopt->f_index == 0 && v == prev) {
        res.repeats++;
        continue;
      }
      const int num = res.ims.num;
      // The series goes into the next free slot, which is counted only after the read succeeds.
      if (reader.read(v, mri_float_ptr(res.ims.imarr[num])) != 0) {
        if (g_read_failures < 10) {
          std::fprintf(stderr, "** failed THD_extract_series, vox %d\n", v);
          if (g_read_failures == 9) std::fprintf(stderr, "   (no more 'failed' messages for a while)\n");
        }
        g_read_failures++;
        // Starting again from 0 after as many failures as there are voxels lets the messages
        // resume in a long run.
        if (g_read_failures >= p->nvox) g_read_failures = 0;
        // One failed read discards the whole segment, including voxels already kept. A coordinate
        // line already begun is still ended, so that the next node starts on its own line.
        res.ims.num = 0;
        if (wrote_node) std::fputc('\n', coord_fp);
        return false;
      }
      for (int a = 0; a < 3; a++) res.i3arr[3 * num + a] = iv.ijk[a];
      res.ims.num = num + 1;
      prev = v;
      if (seg.debug > 2)
        std::fprintf(stderr, "-d seg step %2d, vindex %d, coords %f %f %f\n", s, v, pt.xyz[0], pt.xyz[1], pt.xyz[2]);
      // The node number is written with its first kept voxel, so nodes that keep none leave no
      // line. Coordinates go out in DICOM order, although the segment is held in the dataset's
      // own.
      if (coord_fp != nullptr) {
        const THD_fvec3 dc = THD_3dmm_to_dicomm(seg.dset, pt);
        if (!wrote_node) std::fprintf(coord_fp, "%8d", node);
        wrote_node = true;
        std::fprintf(coord_fp, "    %9.3f %9.3f %9.3f", dc.xyz[0], dc.xyz[1], dc.xyz[2]);
      }
    }
    if (wrote_node) std::fputc('\n', coord_fp);
    if (seg.debug > 1) {
      std::fprintf(stderr, "+d i3mm_seg_imarr results: ");
      disp_range_3dmm_res(&res);
      if (res.i3arr != nullptr && res.ims.num > 0)
        std::fprintf(stderr, "    i3arr[0].ijk       = %d, %d, %d\n", res.i3arr[0], res.i3arr[1], res.i3arr[2]);
    }
    return true;
  }

  // Writes the row of a node that has no voxel to sample, with the same value in each data column.
  // A null array is a column the caller did not ask to keep. Returns 1 without writing when the
  // table is full.
  int set_all_surf_vals(int node, int volind, int i, int j, int k, float value) {
    if (r->nused >= r->nalloc) {
      std::fprintf(stderr, "** sasv: nused=%d >= nalloc=%d!\n", r->nused, r->nalloc);
      return 1;
    }
    const int row = r->nused;
    if (r->nodes) r->nodes[row] = node;
    if (r->volind) r->volind[row] = volind;
    if (r->i) r->i[row] = i;
    if (r->j) r->j[row] = j;
    if (r->k) r->k[row] = k;
    if (r->nvals) r->nvals[row] = r->max_vals;
    for (int c = 0; c < r->max_vals; c++) r->vals[c][row] = value;
    r->nused++;
    return 0;
  }

  // 0, or 1 when the table is full.
  int set_surf_results(int node) {
    // The filter is first run at index 0 just to learn which kept voxel supplied the value; that
    // voxel fills the row's index columns. The starting 0 stands if the filter refuses. Call this
    // only with at least one voxel kept, as i3arr is read at this position.
    int findex = 0;
    (void)tvk_apply_filter(&res, sopt, 0, &findex);
    if (r->nused >= r->nalloc) {
      std::fprintf(stderr, "** ssr: nused (%d) >= nalloc (%d)!\n", r->nused, r->nalloc);
      return 1;
    }
    const int row = r->nused;
    const int *ijk = &res.i3arr[3 * findex];
    if (r->nodes) r->nodes[row] = node;
    if (r->volind) r->volind[row] = ijk[0] + nx * (ijk[1] + ny * ijk[2]);
    if (r->i) r->i[row] = ijk[0];
    if (r->j) r->j[row] = ijk[1];
    if (r->k) r->k[row] = ijk[2];
    if (r->nvals) r->nvals[row] = res.ims.num;
    // Columns are kept voxels when mapping over steps, else sub-bricks. The smaller of this and
    // max_vals is used, so that no write goes past the allocated columns.
    const int m = p->over_steps ? res.ims.num : DSET_NVALS(p->gpar);
    const int cmax = m < r->max_vals ? m : r->max_vals;
    int filled = 0;
    // A chosen sub-brick fills a single column.
    if (!p->over_steps && sopt->gp_index >= 0) {
      r->vals[0][row] = tvk_apply_filter(&res, sopt, sopt->gp_index, nullptr);
      filled = 1;
    } else {
      for (int c = 0; c < cmax; c++) r->vals[c][row] = tvk_apply_filter(&res, sopt, c, nullptr);
      filled = cmax;
    }
    // Rows differ in how many voxels they keep: with 10 columns and 7 voxels, columns 7 to 9 are
    // set to 0 here, and nvals tells the reader that 7 voxels were kept.
    for (int c = filled; c < r->max_vals; c++) r->vals[c][row] = 0.0f;
    if (node == sopt->dnode) {
      std::fprintf(stderr, "--------------------------------------------------\n");
      if (!p->over_steps && sopt->gp_index >= 0)
        std::fprintf(stderr, "+d dnode %d gets %f from gp_index %d\n", node, r->vals[0][row], sopt->gp_index);
      if (sopt->debug >= 2)
        std::fprintf(stderr, "-d debug: node %d, findex %d, vol_index %d\n", node, findex,
                     ijk[0] + nx * (ijk[1] + ny * ijk[2]));
      if (sopt->use_norms) {
        const float *nm = &p->surf[0].norm[3 * node];
        std::fprintf(stderr, "-d normal %f, %f, %f\n", nm[0], nm[1], nm[2]);
      }
      disp_mri_imarr("+d raw data: ", &res.ims);
    }
    // Advanced last, as the debug output above still reads the current row.
    r->nused++;
    return 0;
  }

  // Meant to be called after the row has been added.
  void report_debug_row(const char *text) {
    disp_surf_vals(text, r);
    std::fprintf(stderr, "-d dnode coords: (%f, %f, %f)\n", seg.p1[0], seg.p1[1], seg.p1[2]);
  }

  void set_output_labels() {
    if (r->labels == nullptr) {
      std::fprintf(stderr, "** SOL: NULL labels!\n");
      return;
    }
    THD_3DIM_DATASET *ds = p->gpar;
    const int nvals = DSET_NVALS(ds);
    char buf[64];
    auto sub_label = [ds](int b) -> const char * {
      const char *l = DSET_BRICK_LAB(ds, b);
      return (l != nullptr && l[0] != '\0') ? l : nullptr;
    };
    // In these modes the columns all come from one sub-brick and share its name; 711 onward picks
    // it by the same rule as the filter, with a negative gp_index meaning sub-brick 0.
    if (sopt->gp_index >= 0 || p->over_steps) {
      if (r->nlab != r->max_vals) std::fprintf(stderr, "** SOL: nlabel mismatch: %d vs %d\n", r->nlab, r->max_vals);
      const int b = sopt->gp_index > 0 ? sopt->gp_index : 0;
      char base[32];
      const char *l = sub_label(b);
      if (l != nullptr)
        std::snprintf(base, sizeof(base), "%.23s", l);
      else
        std::snprintf(base, sizeof(base), "vol %d\n", b);
      const int n = r->nlab < r->max_vals ? r->nlab : r->max_vals;
      for (int c = 0; c < n; c++) {
        // A lone column gets the plain name, several get a number: "abc #0", "abc #1" and so on.
        // The name is cut to 23 characters, which leaves room for the number in buf.
        if (r->nlab == 1)
          std::snprintf(buf, sizeof(buf), "%s", base);
        else
          std::snprintf(buf, sizeof(buf), "%s #%d", base, c);
        // The labels are heap strings owned by the result record, so the old one is freed before
        // it is replaced.
        std::free(r->labels[c]);
        r->labels[c] = strdup(buf);
      }
    } else {
      // A mismatch is only reported; the loop then runs to the smaller count and stays within
      // both.
      if (r->nlab != nvals) std::fprintf(stderr, "** SOL: %d labels != %d\n", r->nlab, nvals);
      const int n = r->nlab < nvals ? r->nlab : nvals;
      for (int c = 0; c < n; c++) {
        const char *l = sub_label(c);
        std::free(r->labels[c]);
        if (l != nullptr) {
          r->labels[c] = strdup(l);
        } else {
          std::snprintf(buf, sizeof(buf), "volume #%d\n", c);
          r->labels[c] = strdup(buf);
        }
      }
    }
  }

  // The grid's bounds in 3dmm coordinates, and its row lengths.
  void init_range_structs(THD_3DIM_DATASET *ds) {
    // Must run before the first segment: the voxel index arithmetic needs nx and ny, and the
    // bounds tests need the box.
    nx = DSET_NX(ds);
    ny = DSET_NY(ds);
    seg.dset = ds;
    set_3dmm_bounds(ds, seg.dset_min, seg.dset_max);
    if (sopt->debug > 1)
      std::fprintf(stderr, "-d dset bounding box: (%f, %f, %f)\n                      (%f, %f, %f)\n", seg.dset_min[0],
                   seg.dset_min[1], seg.dset_min[2], seg.dset_max[0], seg.dset_max[1], seg.dset_max[2]);
  }

  // The node's segment ends in 3dmm coordinates, adjusted as the mapping asks.
  void init_seg_endpoints(THD_3DIM_DATASET *ds, const PLIV_surface &sa, const PLIV_surface *sb, int node) {
    // segment ends, in DICOM order first
    float p1[3] = {sa.ixyz[node].x, sa.ixyz[node].y, sa.ixyz[node].z};
    float pn[3];
    // The far end comes from the normal, from p1 itself (a segment of zero length) or from the
    // same node of the second surface. The normal is applied before the conversion, while the
    // point is still in the surface's coordinates.
    if (sopt->use_norms) {
      float len = sopt->norm_len;
      if (sopt->norm_dir == 2) {
        if (node == sopt->dnode) std::fprintf(stderr, "-d reversing norm dir at dnode %d\n", node);
        len = -len;
      }
      directed_dist(pn, p1, &sa.norm[3 * node], len);
    } else if (sb == nullptr) {
      for (int a = 0; a < 3; a++) pn[a] = p1[a];
    } else {
      pn[0] = sb->ixyz[node].x;
      pn[1] = sb->ixyz[node].y;
      pn[2] = sb->ixyz[node].z;
    }
    THD_fvec3 d1, dn;
    for (int a = 0; a < 3; a++) {
      d1.xyz[a] = p1[a];
      dn.xyz[a] = pn[a];
    }
    // Converted before the ends are adjusted, so that the ends finish in the same coordinates as
    // the bounding box they are tested against.
    d1 = THD_dicomm_to_3dmm(ds, d1);
    dn = THD_dicomm_to_3dmm(ds, dn);
    for (int a = 0; a < 3; a++) {
      seg.p1[a] = d1.xyz[a];
      seg.pn[a] = dn.xyz[a];
    }
    tvk_adjust_endpts(sopt, seg.p1, seg.pn);
  }

  // Fills the result rows node by node.
  void dump_surf_3dt() {
    // The coordinate file is an extra: if it cannot be opened, coord_fp stays null and the mapping
    // goes on without it.
    if (sopt->segc_file != nullptr) {
      if (tvk_output_may_be_written(sopt->segc_file) && coord_out.open(sopt->segc_file)) coord_fp = coord_out.fp();
      if (coord_fp == nullptr)
        std::fprintf(stderr, "** failed to open coord file '%s', continuing...\n", sopt->segc_file);
    }
    THD_3DIM_DATASET *ds = p->gpar;
    init_range_structs(ds);
    const PLIV_surface &sa = p->surf[0];
    const PLIV_surface *sb = (p->nsurf == 2) ? &p->surf[1] : nullptr;
    int oobc = 0, oomc = 0;
    // Starting values outside the expected range, replaced by the nodes measured. If no node gets
    // that far, they are what the debug line prints.
    double min_dist = 9999.9, max_dist = -1.0;
    bool debug_pending = false;
    bool stop = false;
    // Nodes are taken in ascending order, but some get no row, so a row number is not a node
    // number; r->nodes holds the link.
    for (int node = sopt->first_node; node <= sopt->last_node && !stop; node++) {
      init_seg_endpoints(ds, sa, sb, node);

      // The closing message waits until the next node begins, because the body below leaves a node
      // by several paths. If the debug node was the last one, the message is printed after the
      // loop.
      if (debug_pending) {
        std::fprintf(stderr, "===== finished with debug node =====\n");
        debug_pending = false;
      }
      if (node == sopt->dnode) {
        // The debug node reports at level 1 at least, whatever the options say; the others stay
        // silent.
        seg.debug = (sopt->debug >= 2) ? sopt->debug : 1;
        std::fprintf(stderr, "===== processing debug node %d =====\n", node);
        debug_pending = true;
      } else {
        seg.debug = 0;
      }

      const bool out1 = outside(seg.p1, seg.dset_min, seg.dset_max);
      const bool outn = outside(seg.pn, seg.dset_min, seg.dset_max);
      // A node is judged here by its ends alone, and no step is sampled when both are outside. It
      // is counted whether or not the options ask for a row.
      if (out1 && outn) {
        if (sopt->oob.show) {
          if (set_all_surf_vals(node, sopt->oob.index, sopt->oob.index, sopt->oob.index, sopt->oob.index,
                                sopt->oob.value) != 0)
            break;
          if (seg.debug > 0) report_debug_row("-d debug node, out-of-bounds : ");
        }
        oobc++;
        continue;
      }
      seg.oob_check = (out1 || outn) ? 1 : 0;
      double dd = 0.0;
      for (int a = 0; a < 3; a++) dd += static_cast<double>(seg.p1[a] - seg.pn[a]) * (seg.p1[a] - seg.pn[a]);
      dd = std::sqrt(dd);
      if (dd < min_dist) min_dist = dd;
      if (dd > max_dist) max_dist = dd;

      // A read failure leaves the node without a row and outside both counts.
      if (!segment_imarr(node)) continue;
      // Three outcomes: voxels were kept, each step was outside the grid, or the rest, counted as
      // out of mask. With 10 steps, 4 outside and 6 masked, the node falls in the last group.
      if (res.ims.num > 0) {
        if (set_surf_results(node) != 0) stop = true;
        res.ims.num = 0;
      } else if (res.oob == sopt->f_steps) {
        if (sopt->oob.show) {
          if (set_all_surf_vals(node, sopt->oob.index, sopt->oob.index, sopt->oob.index, sopt->oob.index,
                                sopt->oob.value) != 0)
            break;
          if (seg.debug > 0) report_debug_row("-d debug node, all out-of-bounds : ");
        }
        oobc++;
      } else {
        if (sopt->oom.show) {
          if (set_all_surf_vals(node, res.ifirst, res.i3first[0], res.i3first[1], res.i3first[2], sopt->oom.value) != 0)
            break;
          if (seg.debug > 0) report_debug_row("-d debug node, out-of-mask : ");
        }
        oomc++;
      }
    }
    if (debug_pending) std::fprintf(stderr, "===== finished with debug node =====\n");
    if (sopt->debug >= 1) {
      std::fprintf(stderr, "-d node pair dist (min,max) = (%f,%f)\n", min_dist, max_dist);
      std::fprintf(stderr, "-d out-of-bounds, o-o-mask counts : %d, %d (of %d)\n", oobc, oomc,
                   sopt->last_node - sopt->first_node + 1);
    }
    // Done after the pass, and also when a full table ended it early.
    set_output_labels();
  }
};

}  // namespace

namespace vol2surf_engine_internal {

// The destructor does the last part of the work on return: it moves the coordinate file into place
// and frees the segment buffers. The rows in r are not touched by it.
void map_nodes(tvk_opts_t *sopt, tvk_param_t *p, tvk_results *r) {
  NodeLoop loop(sopt, p, r);
  loop.dump_surf_3dt();
}

}  // namespace vol2surf_engine_internal

// Builds a new reader, and so checks each sub-brick again, on every call. That suits single
// voxels; the node loop keeps one reader for the whole pass instead.
int tvk_read_voxel_series(THD_3DIM_DATASET *dset, int64_t v, float *out) {
  if (dset == nullptr || out == nullptr) return -1;
  const SeriesReader reader(dset);
  if (reader.nvals() < 1) return -1;
  return reader.read(v, out);
}
