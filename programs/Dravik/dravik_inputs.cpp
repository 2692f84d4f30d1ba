#include "programs/Dravik/dravik_inputs.h"

#include <immintrin.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "analysis/no_data.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/extract.h"
#include "dataset/extract_keeping_nonfinite.h"
#include "dataset/file_system.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/grid_match.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "dataset/purge.h"
#include "dataset/series/mask.h"
#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "image/mri_to_float.h"
#include "numeric/vector_transpose.h"
#include "programs/Dravik/dravik_roi.h"
#include "runtime/messages.h"
#include "runtime/relative_folder.h"
#include "runtime/startup.h"
#include "runtime/trace.h"
#include "runtime/worker_threads.h"

namespace {

// Table, mask and atlas names are opened only as plain file names: the
// name must be an existing regular file, and it goes to the one-file
// opener, which knows no selectors, lists, calculator calls or URLs.
// `what` names the table column the name came from ("InputFile"), for the
// folder a relative one was looked for in; null for a command-line name.
THD_3DIM_DATASET *open_plain_or_die(const std::string &name, const char *what = nullptr) {
  THD_3DIM_DATASET *ds = nullptr;
  if (!name.empty() && THD_is_file(name.c_str())) ds = THD_open_one_dataset(name.c_str());
  if (ds == nullptr || !ISVALID_DSET(ds))
    ERROR_exit("Can't open dataset '%s'%s", name.c_str(),
               what != nullptr ? THD_relative_folder_line(what, name.c_str(), nullptr).c_str() : "");
  return ds;
}

const char *brik_name(THD_3DIM_DATASET *ds) { return (ds->dblk && ds->dblk->diskptr) ? DSET_BRIKNAME(ds) : ""; }

void rebuild_retained(isc_inputs &in) {
  in.retained.clear();
  for (int t = 0; t < in.T; t++)
    if (in.keep[t]) in.retained.push_back(t);
}

// Bytes of the subject data as held: the full-grid datasets, or the store.
double held_bytes(const isc_config &cfg, double nd, const isc_inputs &in) {
  const double U = in.U, T = in.T, V = double(in.V);
  if (in.full_grid) return nd * V * T * in.B;
  return cfg.float16 ? nd * U * (T * 2.0 + 8.0) : nd * U * (T * 4.0);
}

// Datasets loaded at once: the threads of the run (ORNU_thread_count:
// ORNU_NUM_THREADS, OMP_NUM_THREADS or the processors, at most 16), as
// many as the memory limit allows beside the store.
int loader_count(const isc_config &cfg, const isc_design &d, const isc_inputs &in) {
  int nt = std::max(1, std::min({ORNU_thread_count(), 16, d.nd}));
  const int B = in.B;
  const double U = in.U, T = in.T, V = double(in.V);
  const double input = in.full_grid ? 0.0 : held_bytes(cfg, d.nd, in);
  const double per = V * T * B + (cfg.float16 ? 4.0 * T * U : 0.0) + 16.0 * 4.0 * V;
  const double ram = double(ORNU_get_memsize());
  const double limit = cfg.memory_limit_given ? cfg.memory_limit * 1073741824.0 : (ram > 0 ? 0.8 * ram : 0.0);
  if (limit > 0 && per > 0) nt = std::max(1, std::min(nt, int(std::max(0.0, (limit - input - 8.0 * V) / per))));
  return nt;
}

}  // namespace

void isc_open_inputs(const isc_config &cfg, const isc_design &d, isc_inputs &in) {
  ENTRY("isc_open_inputs");
  const auto &tab = *cfg.table;
  in.dsets.assign(size_t(d.nd), nullptr);
  int step_first = -1, step_count = 0;  // the first input whose time step differs from the first's, and how many do
  std::string steps;
  for (int s = 0; s < d.n; s++)
    for (int c = 0; c < d.nc; c++) {
      const int dd = s * d.nc + c;
      in.dsets[dd] = open_plain_or_die(tab.inputfile[d.cell_row[dd]], "InputFile");
      THD_3DIM_DATASET *ds = in.dsets[dd];
      if (dd == 0) {
        in.ref = ds;
        in.T = DSET_NVALS(ds);
        if (in.T < 3) ERROR_exit("Dravik: input datasets need at least 3 time points");
        continue;
      }
      // The line naming what differs is added: a grid off only by a rounding is otherwise hard to see.
      if (!THD_same_grid(in.ref, ds))
        ERROR_exit("Dravik: input for Subj %s, condition %s is off-grid\n       differs in: %s", d.subj[s].c_str(),
                   d.cond[c].c_str(), THD_grid_difference(ds, in.ref).c_str());
      if (DSET_NVALS(ds) != in.T)
        ERROR_exit("Dravik: input for Subj %s, condition %s has %d time points; expected %d", d.subj[s].c_str(),
                   d.cond[c].c_str(), DSET_NVALS(ds), in.T);
      const std::string differ = THD_time_step_difference(in.ref, ds);
      if (differ.empty()) continue;
      if (step_count++ == 0) step_first = dd, steps = differ;
    }
  if (step_count > 0)
    WARNING_message(
        "Dravik: Subj %s, condition %s and Subj %s, condition %s differ in time step (%s; %d input%s at\n"
        "       another step than the first's): the series are paired time point by time point, so their\n"
        "       time points do not lie at the same times",
        d.subj[0].c_str(), d.cond[0].c_str(), d.subj[step_first / d.nc].c_str(), d.cond[step_first % d.nc].c_str(),
        steps.c_str(), step_count, step_count == 1 ? "" : "s");
  in.V = DSET_NVOX(in.ref);
  for (auto *ds : in.dsets) in.B = std::max(in.B, mri_kind_bytes(DSET_BRICK_TYPE(ds, 0)));
  in.keep.assign(size_t(in.T), 1);
  if (!cfg.censor.empty()) {
    MRI_IMAGE *im = mri_read_1D(cfg.censor.c_str());
    if (im == nullptr) ERROR_exit("Dravik: cannot read -censor file '%s'", cfg.censor.c_str());
    MRI_IMAGE *fim = im->kind == MRI_float ? im : mri_to_float(im);
    const int nv = int(fim->nvox);
    const float *v = static_cast<const float *>(mri_data_pointer(fim));
    if (nv != in.T) ERROR_exit("Dravik: -censor has %d values; expected %d", nv, in.T);
    for (int t = 0; t < nv; t++) {
      if (!std::isfinite(v[t]) || (v[t] != 0.0f && v[t] != 1.0f))
        ERROR_exit("Dravik: -censor value %d is %.7g; expected finite 0 or 1", t + 1, double(v[t]));
      in.keep[t] = v[t] == 1.0f ? 1 : 0;
    }
    if (fim != im) mri_free(fim);
    mri_free(im);
  }
  rebuild_retained(in);
  if (!cfg.censor.empty()) {
    if (in.retained.size() < 3)
      ERROR_exit("Dravik: -censor retains %d time points; need at least 3", int(in.retained.size()));
    if (!cfg.quiet) INFO_message("Dravik: common censor retains %d of %d time points", int(in.retained.size()), in.T);
  }
  if (cfg.edge.nnull > 0 && 2 * cfg.edge.min_shift >= int(in.retained.size()))
    ERROR_exit("Dravik: -min_shift %d is too large for %d time points", cfg.edge.min_shift, int(in.retained.size()));
  in.mask.assign(size_t(in.V), 1);
  if (!cfg.mask.empty()) {
    THD_3DIM_DATASET *m = open_plain_or_die(cfg.mask);
    THD_load_datablock(m->dblk);
    if (THD_count_databricks(m->dblk) != DSET_NVALS(m))
      ERROR_exit("Can't load dataset '%s': is it complete?", brik_name(m));
    // The line naming what differs is added: a grid off only by a rounding is otherwise hard to see.
    if (!THD_same_grid(in.ref, m))
      ERROR_exit("Dravik: mask is not on the input grid\n       differs in: %s",
                 THD_grid_difference(m, in.ref).c_str());
    uint8_t *mm = THD_makemask(m, 0, 1.0f, 0.0f);
    if (mm == nullptr) ERROR_exit("Dravik: mask is empty");
    int64_t cnt = 0;
    for (int64_t v = 0; v < in.V; v++) {
      in.mask[v] = mm[v] ? 1 : 0;
      cnt += in.mask[v];
    }
    free(mm);
    THD_free_dataset(m);
    if (cnt == 0) ERROR_exit("Dravik: mask is empty");
  }
  if (cfg.roi_only) {
    // The analysis units are the atlas regions, restricted to the mask.
    in.roi_mode = true;
    THD_3DIM_DATASET *atlas = nullptr;
    isc_roi_domain dom;
    isc_open_atlas(cfg.atlas, cfg.roi_sel_given ? cfg.roi_sel.c_str() : nullptr, in.ref, &atlas, dom);
    for (int r = 0; r < dom.nroi(); r++) {
      std::vector<int64_t> kept;
      for (int64_t v : dom.vox[r])
        if (in.mask[v]) kept.push_back(v);
      if (kept.empty()) continue;
      in.roi_label.push_back(dom.label[r]);
      in.roi_name.push_back(isc_roi_display_name(dom, r));
      in.roi_vox.push_back(std::move(kept));
    }
    THD_free_dataset(atlas);
    if (in.roi_vox.empty()) ERROR_exit("Dravik: no atlas ROI overlaps the analysis mask");
    in.U = int(in.roi_vox.size());
    in.grid_to_unit.assign(size_t(in.V), -1);
    for (int r = 0; r < in.U; r++)
      for (int64_t v : in.roi_vox[r]) in.grid_to_unit[v] = r;
    EXRETURN;
  }
  in.grid_to_unit.assign(size_t(in.V), -1);
  for (int64_t v = 0; v < in.V; v++)
    if (in.mask[v]) {
      in.grid_to_unit[v] = int(in.unit_to_grid.size());
      in.unit_to_grid.push_back(v);
    }
  in.U = int(in.unit_to_grid.size());
  // The store choice: -float16 gives the compact 16-bit store; with a mask
  // the compact float store when it is smaller than the grid (V*B > 4*Umask);
  // otherwise the full grid.
  in.full_grid = !cfg.float16 && !(!cfg.mask.empty() && double(in.V) * in.B > 4.0 * double(in.U));
  EXRETURN;
}

void isc_resample_preflight(const isc_config &cfg, const isc_design &d) {
  const double gib = 1073741824.0, ram = double(ORNU_get_memsize());
  const double limit = cfg.memory_limit_given ? cfg.memory_limit * gib : (ram > 0 ? 0.8 * ram : 0.0);
  if (limit <= 0) return;
  struct {
    const char *option;
    bool used;
    double count, bytes_each;
  } sets[] = {{"-nboot", cfg.want_boot, double(cfg.nboot), 4.0},
              {"-nperm", cfg.want_perm, double(cfg.perm_draws), 5.0},
              {"-ncondperm", cfg.want_condswap, double(cfg.condswap_draws), 5.0},
              {"-nnull", cfg.temporal_null != 0, double(cfg.nnull), 4.0}};
  for (const auto &s : sets) {
    if (!s.used) continue;
    const double bytes = s.count * double(d.n) * s.bytes_each;
    if (bytes > limit)
      ERROR_exit(
          "Dravik: %s %.0f with %d subjects needs %.3f GiB for its draws alone, above the %.3f GiB\n"
          "       memory limit; use fewer draws or set -memory_limit",
          s.option, s.count, d.n, bytes / gib, limit / gib);
  }
}

void isc_memory_preflight(const isc_config &cfg, const isc_design &d, const isc_inputs &in, int nmaps, int np, int nb,
                          int ns, int neffects) {
  ENTRY("isc_memory_preflight");
  const double n = d.n, nd = d.nd, U = in.U, T = in.T, V = double(in.V), Tp = double(in.retained.size());
  const int B = in.B;
  const double full = nd * V * T * B;
  const bool store = !in.full_grid;
  const double input = held_bytes(cfg, nd, in);
  const bool atlas = !cfg.atlas.empty();
  const double index = (!store ? 0.0 : in.roi_mode ? 4.0 * V : 4.0 * V + 4.0 * U) + (atlas ? 4.0 * V : 0.0);
  double shared = n * (4.0 * nb + 5.0 * np + 5.0 * ns) + (cfg.tail == 2 ? 4.0 * np : 0.0);
  if (atlas) shared += 4.0 * (3 * Tp + 2 * n + nd * Tp + n * n);
  const double npm = cfg.save_pairwise_given ? double(d.nc) * d.nc * n * (n - 1) / 2 : 0.0;
  // Full grid: U = V units and no voxel index (V' = 0).
  const double output = 4.0 * (store ? U + V : V) * (npm + nmaps);
  double worker = 4.0 * (Tp * n * (n - 1) / 2 + 2 * Tp + 2 * n * Tp + nd * Tp + 2 * n * n + 2 * n);
  if (np > 0) worker += 4.0 * np * (cfg.tail == 2 ? 3 : 2);
  if (ns > 0) worker += 4.0 * (double(neffects) * ns + ns);
  if (cfg.temporal_null != 0) worker += 4.0 * (n * Tp + double(d.ng) * cfg.nnull + cfg.nnull);
  double peak = input + index + shared + output + worker;
  // The loader keeps up to loader_count datasets in memory at once (one per
  // loading thread), each as stored plus its 16-bit staging copy, and under
  // -roi_only its region means in double before they are centred.
  const double load_peak = input + index + double(loader_count(cfg, d, in)) *
                                               (V * T * B + (cfg.float16 ? 4.0 * T * U : 0.0) +
                                                (in.roi_mode ? 8.0 * T * U : 0.0));
  if (store && load_peak > peak) peak = load_peak;
  const double gib = 1073741824.0;
  const double ram = double(ORNU_get_memsize());
  double limit = cfg.memory_limit_given ? cfg.memory_limit * gib : (ram > 0 ? 0.8 * ram : 0.0);
  if (!cfg.quiet) {
    if (store)
      INFO_message(
          "Dravik: subject data held as %s: %d %s x %d time points x %d arrays = %.3f GiB (full-grid datasets would "
          "need %.3f GiB)",
          cfg.float16 ? "16-bit floats" : "32-bit floats", in.U, in.roi_mode ? "ROIs" : "in-mask voxels", in.T, d.nd,
          input / gib, full / gib);
    if (cfg.save_pairwise_given || cfg.memory_limit_given || ram <= 0 || peak > 0.5 * ram) {
      if (limit > 0)
        INFO_message(
            "Dravik: memory preflight estimates %.3f GiB peak (%.3f input + %.3f output/shared + %d x %.3f worker); "
            "limit %.3f GiB",
            peak / gib, input / gib, (shared + output) / gib, 1, worker / gib, limit / gib);
      else
        INFO_message(
            "Dravik: memory preflight estimates %.3f GiB peak; physical RAM is unavailable",
            peak / gib);
    }
  }
  if (limit > 0 && peak > limit) {
    if (!cfg.memory_override)
      ERROR_exit(
          "Dravik: estimated peak %.3f GiB exceeds %.3f GiB limit; reduce threads/output, set -memory_limit, or "
          "acknowledge with -memory_override",
          peak / gib, limit / gib);
    WARNING_message("Dravik: estimated peak exceeds memory limit; continuing because -memory_override was given");
  }
  EXRETURN;
}

namespace {

// Eight units of eight consecutive grid voxels, time points t..t+7: the
// volumes' runs of eight, transposed in registers into the units' rows.
__attribute__((target("avx2"))) void file_eight_avx2(const float *const *vols, int64_t g, int T, int t, float *rows) {
  __m256 r[8];
  for (int k = 0; k < 8; k++) r[k] = _mm256_loadu_ps(vols[k] + g);
  ORNU_transpose8x8(r);
  for (int k = 0; k < 8; k++) _mm256_storeu_ps(rows + size_t(k) * T + t, r[k]);
}

// Files time points t0..t1-1 of the volumes vols[t - t0] into the unit rows
// of st (U rows of T), tiles of 32 units so that the rows' pieces stay in
// cache; runs of eight units on eight consecutive voxels move eight time
// points at a time.
void file_block(const int64_t *grid, int U, int T, int t0, int t1, const float *const *vols, float *st) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  for (int u0 = 0; u0 < U; u0 += 32) {
    const int u1 = std::min(U, u0 + 32);
    for (int u = u0; u < u1; u += 8) {
      const int ue = std::min(u1, u + 8);
      int t = t0;
      if (avx2 && ue - u == 8 && grid[u + 7] - grid[u] == 7)
        for (; t + 8 <= t1; t += 8) file_eight_avx2(vols + (t - t0), grid[u], T, t, st + size_t(u) * T);
      for (; t < t1; t++) {
        const float *vol = vols[t - t0];
        for (int v = u; v < ue; v++) st[size_t(v) * T + t] = vol[grid[v]];
      }
    }
  }
}

// The outcome of loading one dataset into the store; the first failing
// dataset (in table order) is reported once every loader has finished.
struct load_status {
  int error = 0;  // 1 unreadable, 2 no store memory, 3 nonfinite ROI input, 4 no 16-bit memory, 5 float16 overflow
  int bad_t = -1, bad_r = -1, overflow = 0;
  int zcount = 0;
  std::vector<unsigned char> zflag;  // T all-zero flags
  bool zero_data = false;            // the all-zero volumes hold no data (THD_zero_volumes_no_data)
  std::vector<unsigned char> region_gaps;  // -roi_only: U x T, no voxel of the region held data (or empty)
  long long voxel_series = 0, voxel_values = 0;  // -roi_only: voxel series and values that left a region's mean
};

// True when every sub-brick of ds is float without a scale factor, so that
// its values are the file's own.
bool unscaled_floats(THD_3DIM_DATASET *ds) {
  for (int t = 0; t < DSET_NVALS(ds); t++) {
    const float f = DSET_BRICK_FACTOR(ds, t);
    if (DSET_BRICK_TYPE(ds, t) != MRI_float || !(f == 0.0f || f == 1.0f)) return false;
  }
  return true;
}

struct reader_closer {
  void operator()(THD_nifti_float_reader *r) const { THD_nifti_float_reader_close(r); }
};

// Volumes of V voxels handled at once: at most cap, T and 8 M floats.
int block_volumes(int cap, int T, int64_t V) {
  return int(std::max<int64_t>(1, std::min<int64_t>({cap, T, (int64_t(8) << 20) / V})));
}

// True when ds is a NIfTI dataset that load_one can read a block of volumes
// at a time.
bool streamable(const isc_inputs &in, THD_3DIM_DATASET *ds) {
  return ds->dblk->diskptr != nullptr && ds->dblk->diskptr->storage_mode == STORAGE_BY_NIFTI && DSET_NVOX(ds) == in.V &&
         unscaled_floats(ds);
}

// True when every voxel of the mask is zero in vol (a censored volume).
bool all_zero_in_mask(const isc_inputs &in, const float *vol) {
  for (int64_t v = 0; v < in.V; v++)
    if (in.mask[v] && !(vol[v] == 0.0f)) return false;
  return true;
}

// The ROI sums of time points t0..t1-1 (vols[t - t0]) into the unit rows
// of sums (in double, T per ROI; means once every volume is in); a ROI with
// a non-finite voxel gets NaN there, and the first one is kept in st_out
// unless missing values are allowed.  Outside the volumes all zero inside
// the mask (zflag), each region voxel's exact zeros are counted in zero
// (in.roi_vox order, region after region; 255 at most, with 128 added where
// another voxel of its region is zero at the same volume): a voxel with
// two, or with one that it shares, is judged by the no-data rule once the
// dataset is in (roi_means_with_data).  A lone zero of one voxel is left
// alone, as the rule leaves it unless the voxel's values lie far from 0, so
// that isolated zeros of float data do not cost the dataset a second read.
// The zeros are counted in the sum's pass, and looked for voxel by voxel
// only in a region and volume that hold one.
void roi_block_sums(const isc_config &cfg, const isc_inputs &in, const float *const *vols, int t0, int t1,
                    const std::vector<unsigned char> &zflag, double *sums, std::vector<unsigned char> &zero,
                    load_status &st_out) {
  const int T = in.T, U = in.U;
  for (int t = t0; t < t1; t++) {
    const float *vol = vols[t - t0];
    size_t first = 0;  // the region's first voxel in zero
    for (int r = 0; r < U; r++) {
      double sum = 0.0;
      float least = 1.0f;  // the least size of a value (min, not a compare, keeps the loop as short as the sum)
      for (int64_t v : in.roi_vox[r]) {
        const float x = vol[v];
        least = std::min(least, std::fabs(x));
        sum += x;
      }
      // A double sum of floats is finite exactly when every value is (no float overflows it).
      const bool ok = std::isfinite(sum);
      if (least == 0.0f && !zflag[size_t(t)]) {
        const std::vector<int64_t> &rv = in.roi_vox[r];
        int here = 0;
        for (int64_t v : rv) here += vol[v] == 0.0f;
        for (size_t i = 0; i < rv.size(); i++)
          if (vol[rv[i]] == 0.0f) {
            unsigned char &c = zero[first + i];
            c = (c & 128) | std::min(127, (c & 127) + 1);
            if (here > 1) c |= 128;
          }
      }
      first += in.roi_vox[r].size();
      if (!ok && cfg.missing == 0 && st_out.bad_t < 0) {
        st_out.bad_t = t;
        st_out.bad_r = r;
      }
      sums[size_t(r) * T + t] = ok ? sum : std::nan("");
    }
  }
}

// The conversions to and from binary16 below are rounded to nearest even
// either way; on processors with F16C they are single instructions in
// place of library calls, with the same results.
bool has_f16c() {
  static const bool yes = __builtin_cpu_supports("f16c") && __builtin_cpu_supports("avx2");
  return yes;
}

// The binary16 codes of a NaN and of an exact zero: the quiet NaN, and a
// NaN of another payload that no value is stored as, so that the no-data
// rule sees a dataset's zeros in binary16 as it sees them in float.
constexpr uint16_t kNaN16 = 0x7e00, kZero16 = 0x7e01;

inline _Float16 f16_of_bits(uint16_t b) {
  _Float16 h;
  std::memcpy(&h, &b, sizeof h);
  return h;
}

// The binary16 z-scores of the n values x (mean fm, standard deviation fsd;
// non-finite values keep their class, a NaN stored as kNaN16, an exact zero
// as kZero16) into h; the count of finite values whose binary16 value is
// infinite.
[[gnu::always_inline]] inline int z_scores_f16_body(const float *x, int n, float fm, float fsd, _Float16 *h) {
  int overflow = 0;
  for (int t = 0; t < n; t++) {
    if (!std::isfinite(x[t])) {
      h[t] = std::isnan(x[t]) ? f16_of_bits(kNaN16) : _Float16(x[t]);
      continue;
    }
    if (x[t] == 0.0f) {
      h[t] = f16_of_bits(kZero16);
      continue;
    }
    const float z = float((double(x[t]) - double(fm)) / double(fsd));
    const _Float16 hv = _Float16(z);
    if (std::isinf(float(hv))) overflow++;
    h[t] = hv;
  }
  return overflow;
}
__attribute__((target("avx2,f16c"))) int z_scores_f16_hw(const float *x, int n, float fm, float fsd, _Float16 *h) {
  return z_scores_f16_body(x, n, fm, fsd, h);
}
int z_scores_f16(const float *x, int n, float fm, float fsd, _Float16 *h) {
  return has_f16c() ? z_scores_f16_hw(x, n, fm, fsd, h) : z_scores_f16_body(x, n, fm, fsd, h);
}

// The code of an exact zero reads as 0.
[[gnu::always_inline]] inline void f16_series_body(const _Float16 *src, int n, float m, float sd, float *out) {
  for (int t = 0; t < n; t++) {
    uint16_t b;
    std::memcpy(&b, src + t, sizeof b);
    out[t] = b == kZero16 ? 0.0f : float(src[t]) * sd + m;
  }
}
__attribute__((target("avx2,f16c"))) void f16_series_hw(const _Float16 *src, int n, float m, float sd, float *out) {
  const __m256 vm = _mm256_set1_ps(m), vs = _mm256_set1_ps(sd);
  const __m128i zero = _mm_set1_epi16(short(kZero16));
  int t = 0;
  for (; t + 8 <= n; t += 8) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + t));
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtph_ps(h), vs), vm);
    const __m256 z = _mm256_castsi256_ps(_mm256_cvtepi16_epi32(_mm_cmpeq_epi16(h, zero)));
    _mm256_storeu_ps(out + t, _mm256_andnot_ps(z, v));
  }
  f16_series_body(src + t, n - t, m, sd, out + t);
}

// Z-scores every unit row of rows by its finite values into dataset dd's
// binary16 store and keeps each unit's mean and standard deviation; false
// (error 4 or 5, with the count of overflowing values) on failure.
bool store_float16(isc_inputs &in, int dd, const isc_float_rows &rows, load_status &st_out) {
  const int T = in.T, U = in.U;
  std::vector<_Float16> &h = in.store.rows16[dd];
  std::vector<float> &sc = in.store.scale[dd];
  try {
    h.resize(size_t(U) * T);
    sc.resize(2 * size_t(U));
  } catch (...) {
    st_out.error = 4;
    return false;
  }
  int overflow = 0;
  for (int u = 0; u < U; u++) {
    const float *x = rows.data() + size_t(u) * T;
    double s = 0.0;
    int nf = 0;
    for (int t = 0; t < T; t++)
      if (std::isfinite(x[t])) {
        s += x[t];
        nf++;
      }
    const double mean = nf > 0 ? s / nf : 0.0;
    double ss = 0.0;
    for (int t = 0; t < T; t++)
      if (std::isfinite(x[t])) ss += (x[t] - mean) * (x[t] - mean);
    double sd = nf >= 2 ? std::sqrt(ss / nf) : 0.0;
    if (sd == 0.0) sd = 1.0;
    const float fm = float(mean), fsd = float(sd);
    sc[2 * size_t(u)] = fm;
    sc[2 * size_t(u) + 1] = fsd;
    overflow += z_scores_f16(x, T, fm, fsd, h.data() + size_t(u) * T);
  }
  if (overflow > 0) {
    st_out.error = 5;
    st_out.overflow = overflow;
    return false;
  }
  return true;
}

// Marks the all-zero volumes of the loaded dataset ds (full grid, -zcensor):
// every mask voxel's THD_voxel_value exactly 0.
void zero_volumes_in_place(const isc_inputs &in, THD_3DIM_DATASET *ds, load_status &st_out) {
  st_out.zflag.assign(size_t(in.T), 0);
  st_out.zcount = 0;
  for (int t = 0; t < in.T; t++) {
    bool zero = true;
    for (int64_t v = 0; v < in.V && zero; v++)
      if (in.mask[v] && !(THD_voxel_value(ds, v, t) == 0.0f)) zero = false;
    if (zero) {
      st_out.zcount++;
      st_out.zflag[size_t(t)] = 1;
    }
  }
}

// Full grid: reads dataset dd's T volumes (a float NIfTI file, through
// reader) into one large block, the dataset's bricks in the store, and looks
// for its all-zero volumes with -zcensor.  A block that cannot be had is
// "no store memory" (error 2), an unreadable file error 1.
void read_grid_block(const isc_config &cfg, isc_inputs &in, int dd, THD_nifti_float_reader *reader,
                     load_status &st_out) {
  const int T = in.T;
  const size_t V = size_t(in.V);
  float *block = V > size_t(-1) / sizeof(float) / size_t(T)
                     ? nullptr
                     : static_cast<float *>(ORNU_large_buffer_alloc(V * size_t(T) * sizeof(float)));
  if (block == nullptr) {
    st_out.error = 2;
    return;
  }
  in.store.blocks[size_t(dd)] = block;
  if (!THD_nifti_float_reader_next(reader, T, block)) {
    st_out.error = 1;
    return;
  }
  st_out.zflag.assign(size_t(T), 0);
  for (int t = 0; t < T; t++)
    if (all_zero_in_mask(in, block + size_t(t) * V)) {
      st_out.zcount++;
      st_out.zflag[size_t(t)] = 1;
    }
}

// Whether the all-zero volumes of a dataset hold no data: the exact zeros
// of each of its units over the other volumes (series(u, row) gives unit
// u's T values) judged by THD_zero_volumes_no_data.
template <class Series>
void judge_zero_volumes(const isc_inputs &in, load_status &st_out, Series series) {
  const int T = in.T;
  std::vector<uint32_t> zeros(size_t(in.U), 0);
  std::vector<float> row((size_t)T);
  for (int u = 0; u < in.U; u++) {
    const float *x = series(u, row.data());
    uint32_t z = 0;
    for (int t = 0; t < T; t++) z += !st_out.zflag[size_t(t)] && x[t] == 0.0f;
    zeros[size_t(u)] = z;
  }
  st_out.zero_data =
      THD_zero_volumes_no_data(size_t(in.U), zeros.data(), size_t(T - st_out.zcount), size_t(T));
}

void judge_zero_volumes(const isc_inputs &in, const isc_float_rows &st, load_status &st_out) {
  judge_zero_volumes(in, st_out, [&](int u, float *) { return st.data() + size_t(u) * in.T; });
}

// A loading thread's working arrays, kept from one dataset to the next so
// that their memory is had and touched once: the float rows of a dataset
// before their binary16 z-scores.
struct loader_buffers {
  isc_float_rows staging;
  std::vector<double> region_means;  // -roi_only: U x T sums, then means before they are centred
  std::vector<unsigned char> region_zero;  // -roi_only: each region voxel's exact zeros (roi_block_sums)
};

// The T values of the grid voxels vox of dataset ds into out (voxel after
// voxel), read again once the dataset has streamed: from a new reader of
// the file, or from its loaded sub-bricks.  False when it cannot be read.
bool voxel_series(const isc_inputs &in, THD_3DIM_DATASET *ds, bool streamed, const std::vector<int64_t> &vox,
                  float *out) {
  const int T = in.T;
  const size_t V = size_t(std::max<int64_t>(in.V, 1));
  auto file = [&](int t, const float *vol) {
    for (size_t j = 0; j < vox.size(); j++) out[j * size_t(T) + size_t(t)] = vol[vox[j]];
  };
  if (streamed) {
    std::unique_ptr<THD_nifti_float_reader, reader_closer> reader(THD_nifti_float_reader_open(ds));
    if (!reader) return false;
    const int tb = block_volumes(64, T, int64_t(V));
    std::vector<float> buffer(V * size_t(tb));
    for (int t0 = 0; t0 < T; t0 += tb) {
      const int t1 = std::min(T, t0 + tb);
      if (!THD_nifti_float_reader_next(reader.get(), t1 - t0, buffer.data())) return false;
      for (int t = t0; t < t1; t++) file(t, buffer.data() + size_t(t - t0) * V);
    }
    return true;
  }
  const bool in_place = unscaled_floats(ds);
  for (int t = 0; t < T; t++) {
    const float *vol = in_place && DSET_ARRAY(ds, t) != nullptr ? static_cast<const float *>(DSET_ARRAY(ds, t))
                                                                : THD_extract_to_float_keep_nonfinite(t, ds);
    if (vol == nullptr) return false;
    file(t, vol);
    if (vol != DSET_ARRAY(ds, t)) free(const_cast<float *>(vol));
  }
  return true;
}

// -roi_only: turns the region sums of a dataset into means over the voxels
// with data (isc_region_means's form, for a dataset that streams).  Each
// region voxel that held two exact zeros, or one shared with another voxel
// of its region, outside the volumes all zero inside the mask (roi_block_sums)
// is read again and judged by THD_series_no_data; those volumes
// hold no data where THD_zero_volumes_no_data says so, over the region
// voxels' own zeros.  A region where no value is flagged keeps its plain
// mean (its points at those volumes aside); one where some are is read
// again whole, and every voxel enters less its own mean over its points
// with data.  A time point where no voxel of a region holds data is a gap
// (st_out.region_gaps).  False (error 1) when the dataset cannot be read
// again.
bool roi_means_with_data(const isc_config &cfg, const isc_inputs &in, THD_3DIM_DATASET *ds, bool streamed,
                         loader_buffers &bufs, load_status &st_out) {
  const int T = in.T, U = in.U;
  double *sums = bufs.region_means.data();
  // The voxels that held a zero, read again and judged.
  std::vector<size_t> cand;
  std::vector<int64_t> grid;
  std::vector<int> region_of;
  size_t nv = 0;
  for (int r = 0; r < U; r++)
    for (int64_t v : in.roi_vox[r]) {
      if (bufs.region_zero[nv] > 1) cand.push_back(nv), grid.push_back(v), region_of.push_back(r);
      nv++;
    }
  std::vector<float> ser(grid.size() * size_t(T));
  if (!grid.empty() && !voxel_series(in, ds, streamed, grid, ser.data())) {
    st_out.error = 1;
    return false;
  }
  bool blank = false;
  if (st_out.zcount > 0 && !cfg.zcensor) {
    std::vector<uint32_t> zeros(nv, 0);  // the other voxels hold none
    for (size_t j = 0; j < cand.size(); j++)
      for (int t = 0; t < T; t++) zeros[cand[j]] += !st_out.zflag[size_t(t)] && ser[j * size_t(T) + t] == 0.0f;
    blank = THD_zero_volumes_no_data(nv, zeros.data(), size_t(T - st_out.zcount), size_t(T));
  }
  st_out.zero_data = blank;
  std::vector<unsigned char> judged((size_t)U, 0), f((size_t)T);
  for (size_t j = 0; j < cand.size(); j++) {
    size_t n = THD_series_no_data(size_t(T), ser.data() + j * size_t(T), f.data());
    for (int t = 0; t < T && blank; t++)
      if (st_out.zflag[size_t(t)]) n -= f[size_t(t)];  // counted with the volumes
    st_out.voxel_series += n > 0;
    st_out.voxel_values += (long long)n;
    if (n > 0) judged[size_t(region_of[j])] = 1;
  }
  auto gap_at = [&](int r, int t) {
    if (st_out.region_gaps.empty()) st_out.region_gaps.assign(size_t(U) * T, 0);
    st_out.region_gaps[size_t(r) * T + t] = 1;
  };
  for (int r = 0; r < U; r++) {
    double *row = sums + size_t(r) * T;
    if (!judged[size_t(r)]) {
      const double nvox = double(in.roi_vox[r].size());
      for (int t = 0; t < T; t++) {
        if (blank && st_out.zflag[size_t(t)] && std::isfinite(row[t])) {
          gap_at(r, t);
          row[t] = std::nan("");
          continue;
        }
        row[t] /= nvox;  // NaN stays NaN
      }
      continue;
    }
    // The region's voxels read again, each less its own level over its points with data.
    const size_t nvox = in.roi_vox[r].size();
    std::vector<float> all(nvox * size_t(T));
    if (!voxel_series(in, ds, streamed, in.roi_vox[r], all.data())) {
      st_out.error = 1;
      return false;
    }
    std::vector<double> tot(size_t(T), 0.0);
    std::vector<int> cnt(size_t(T), 0);
    for (size_t i = 0; i < nvox; i++) {
      const float *x = all.data() + i * size_t(T);
      THD_series_no_data(size_t(T), x, f.data());
      for (int t = 0; t < T && blank; t++) f[size_t(t)] |= st_out.zflag[size_t(t)];
      double s = 0.0;
      int c = 0;
      for (int t = 0; t < T; t++)
        if (!f[size_t(t)] && std::isfinite(x[t])) s += x[t], c++;
      const double level = c > 0 ? s / c : 0.0;
      for (int t = 0; t < T; t++)
        if (!f[size_t(t)]) tot[size_t(t)] += double(x[t]) - level, cnt[size_t(t)]++;
    }
    for (int t = 0; t < T; t++) {
      if (std::isfinite(row[t]) && cnt[size_t(t)] == 0) gap_at(r, t);
      row[t] = std::isfinite(row[t]) && cnt[size_t(t)] > 0 ? tot[size_t(t)] / cnt[size_t(t)] : std::nan("");
    }
  }
  return true;
}

// Loads dataset dd into its store (time-major volumes gathered into unit
// rows a block of time points at a time), z-scores it into binary16 with
// -float16, and releases its bricks (dataset 0, when loaded first, keeps them
// until every dataset is in).
// With stream_only, a dataset that cannot be read a block at a time is left
// for a later call (error -1) instead of being loaded.

void load_one(const isc_config &cfg, isc_inputs &in, int dd, load_status &st_out, loader_buffers &bufs,
              bool stream_only = false) {
  const int T = in.T, U = in.U;
  THD_3DIM_DATASET *ds = in.dsets[dd];
  // A float NIfTI file without scale factors is read straight from the file
  // (the same values as loading it): into the store a few volumes at a time,
  // so that its bricks are never held whole, or in full-grid mode whole into
  // one block; other datasets are loaded.
  std::unique_ptr<THD_nifti_float_reader, reader_closer> reader(streamable(in, ds) ? THD_nifti_float_reader_open(ds)
                                                                                   : nullptr);
  if (!reader && stream_only) {
    st_out.error = -1;
    return;
  }
  if (in.full_grid && reader) {
    read_grid_block(cfg, in, dd, reader.get(), st_out);
    return;
  }
  if (!reader) {
    THD_load_datablock(ds->dblk);
    if (THD_count_databricks(ds->dblk) != DSET_NVALS(ds)) {
      st_out.error = 1;
      return;
    }
  }
  if (in.full_grid) {
    // The dataset stays loaded; only its all-zero volumes are looked for.
    zero_volumes_in_place(in, ds, st_out);
    return;
  }
  const int64_t V = std::max<int64_t>(in.V, 1);
  isc_float_rows &staging = bufs.staging;
  isc_float_rows &st = in.store.f16 ? staging : in.store.rows[dd];
  std::vector<float> buffer;
  try {
    st.resize(size_t(U) * T);  // every entry is written below
    if (in.roi_mode) {
      bufs.region_means.resize(size_t(U) * T);
      size_t nv = 0;
      for (const auto &r : in.roi_vox) nv += r.size();
      bufs.region_zero.assign(nv, 0);
    }
    st_out.zflag.assign(size_t(T), 0);
    if (reader) buffer.resize(size_t(V) * size_t(block_volumes(64, T, V)));
  } catch (...) {
    st_out.error = 2;
    return;
  }
  // Float sub-bricks without a scale factor are read in place (or come
  // from the reader); others are converted one volume at a time
  // (THD_extract_to_float_keep_nonfinite).
  bool in_place = reader || unscaled_floats(ds);
  for (int t = 0; t < T && in_place && !reader; t++) in_place = DSET_ARRAY(ds, t) != nullptr;
  // Volumes of a block of time points, so each unit row is written in runs
  // (converted volumes: at most 8 M floats at once).
  const int tb = reader ? block_volumes(64, T, V) : in_place ? 64 : block_volumes(16, T, V);
  std::vector<const float *> vols(size_t(tb), nullptr);
  auto release = [&](int t0, int t1) {
    if (in_place) return;
    for (int k = t0; k < t1; k++) free(const_cast<float *>(vols[size_t(k - t0)]));
  };
  for (int t0 = 0; t0 < T; t0 += tb) {
    const int t1 = std::min(T, t0 + tb);
    if (reader && !THD_nifti_float_reader_next(reader.get(), t1 - t0, buffer.data())) {
      st_out.error = 1;
      return;
    }
    for (int t = t0; t < t1; t++) {
      const float *vol = reader     ? buffer.data() + size_t(t - t0) * size_t(V)
                         : in_place ? static_cast<const float *>(DSET_ARRAY(ds, t))
                                    : THD_extract_to_float_keep_nonfinite(t, ds);
      vols[size_t(t - t0)] = vol;
      if (vol == nullptr) {
        release(t0, t);
        st_out.error = 1;
        return;
      }
      if (all_zero_in_mask(in, vol)) {
        st_out.zcount++;
        st_out.zflag[size_t(t)] = 1;
      }
    }
    if (in.roi_mode) {
      roi_block_sums(cfg, in, vols.data(), t0, t1, st_out.zflag, bufs.region_means.data(), bufs.region_zero, st_out);
    } else {
      file_block(in.unit_to_grid.data(), U, T, t0, t1, vols.data(), st.data());
    }
    release(t0, t1);
  }
  if (in.roi_mode) {
    if (!roi_means_with_data(cfg, in, ds, reader != nullptr, bufs, st_out)) return;
    // Each region series less its own level, not the means themselves; 0 where no voxel held data.
    for (int r = 0; r < U; r++) {
      float *row = st.data() + size_t(r) * T;
      isc_centred_means(bufs.region_means.data() + size_t(r) * T, size_t(T), row);
      for (int t = 0; t < T && !st_out.region_gaps.empty(); t++)
        if (st_out.region_gaps[size_t(r) * T + t]) row[t] = 0.0f;
    }
  }
  if (st_out.bad_t >= 0) {
    st_out.error = 3;
    return;
  }
  if (!in.roi_mode && st_out.zcount > 0 && !cfg.zcensor) judge_zero_volumes(in, st, st_out);
  if (in.store.f16 && !store_float16(in, dd, staging, st_out)) return;
  if (dd != 0) THD_purge_datablock(ds->dblk, DATABLOCK_MEM_ANY);
}

}  // namespace

void isc_file_block(const int64_t *grid, int U, int T, int t0, int t1, const float *const *vols, float *st) {
  file_block(grid, U, T, t0, t1, vols, st);
}

void isc_f16_series(const _Float16 *src, int n, float m, float sd, float *out) {
  if (has_f16c()) f16_series_hw(src, n, m, sd, out);
  else f16_series_body(src, n, m, sd, out);
}

void isc_centred_means(const double *means, size_t n, float *dst) {
  double level = 0.0;
  size_t finite = 0;
  for (size_t k = 0; k < n; k++)
    if (std::isfinite(means[k])) {
      level += means[k];
      finite++;
    }
  if (finite > 0) level /= double(finite);
  for (size_t k = 0; k < n; k++)
    dst[k] = std::isfinite(means[k]) ? float(means[k] - level) : std::numeric_limits<float>::quiet_NaN();
}

void isc_store_free(isc_store &st) {
  // Swapped with empty arrays so that the memory really goes back.
  std::vector<isc_float_rows>().swap(st.rows);
  std::vector<std::vector<_Float16>>().swap(st.rows16);
  std::vector<std::vector<float>>().swap(st.scale);
  std::vector<std::vector<isc_store::grid_brick>>().swap(st.bricks);
  std::vector<unsigned char>().swap(st.float_bricks);
  std::vector<const float *>().swap(st.vols);
  for (float *b : st.blocks) ORNU_large_buffer_free(b);
  std::vector<float *>().swap(st.blocks);
}

namespace {

// Sizes the store for the design's datasets: the voxel grid itself when the
// analysis runs on the full grid, else one row block per dataset, with the
// 16-bit rows and their scales under -float16.
void prepare_store(const isc_config &cfg, const isc_design &d, isc_inputs &in) {
  in.store.nd = d.nd, in.store.T = in.T, in.store.U = in.U;
  in.store.f16 = cfg.float16;
  in.store.grid = in.full_grid;
  if (in.full_grid) {
    in.store.dsets = in.dsets, in.store.unit_to_grid = in.unit_to_grid.data();
    in.store.blocks.assign(size_t(d.nd), nullptr);
  }
  in.store.rows.assign(size_t(in.full_grid ? 0 : d.nd), {});
  if (in.store.f16) {
    in.store.rows16.assign(size_t(d.nd), {});
    in.store.scale.assign(size_t(d.nd), {});
  }
}

// Loads every dataset into the store, one status per dataset.
std::vector<load_status> load_datasets(const isc_config &cfg, const isc_design &d, isc_inputs &in) {
  std::vector<load_status> status(size_t(d.nd));
  // Non-finite values reach the -missing policy unchanged.
  THD_nifti_read_options_scope keep({1, 0});
  // When every dataset can be read a block of volumes at a time, all are
  // read on several threads (reading that way changes no process-wide
  // state), and any whose file then cannot be read so is loaded
  // afterwards on this thread.  Otherwise dataset 0 is loaded first, on
  // this thread (it settles the loader's process-wide choices), then every
  // dataset is filed into the store, and the others read, on several
  // threads.
  bool all_stream = true;
  for (auto *ds : in.dsets) all_stream = all_stream && streamable(in, ds);
  if (!all_stream) THD_load_datablock(in.dsets[0]->dblk);
  const int nl = loader_count(cfg, d, in);
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto body = [&]() {
    loader_buffers bufs;
    for (int dd = next.fetch_add(1); dd < d.nd && !failed.load(); dd = next.fetch_add(1)) {
      load_one(cfg, in, dd, status[size_t(dd)], bufs, all_stream);
      if (dd == 0 && status[0].error > 0) failed = true;
    }
  };
  std::vector<std::thread> threads;
  for (int k = 1; k < nl; k++) threads.emplace_back(body);
  body();
  for (auto &th : threads) th.join();
  loader_buffers bufs;
  for (int dd = 0; dd < d.nd && !failed.load(); dd++)
    if (status[size_t(dd)].error == -1) {
      status[size_t(dd)] = load_status();
      load_one(cfg, in, dd, status[size_t(dd)], bufs);
    }
  return status;
}

// Ends the run on the first dataset that failed to load; gathers each
// dataset's count of all-zero volumes and the time points all-zero in any.
void check_loads(const isc_design &d, const isc_inputs &in, const std::vector<load_status> &status,
                 std::vector<int> &zcount, std::vector<unsigned char> &zflag) {
  for (int dd = 0; dd < d.nd; dd++) {
    const load_status &ls = status[size_t(dd)];
    THD_3DIM_DATASET *ds = in.dsets[dd];
    switch (ls.error) {
      case 1: ERROR_exit("Can't load dataset '%s': is it complete?", brik_name(ds));
      case 2:
        ERROR_exit(in.store.f16 ? "Dravik: cannot allocate the 16-bit voxel store"
                          : (in.roi_mode ? "Dravik: cannot allocate the ROI store"
                                         : "Dravik: cannot allocate the voxel store"));
      case 3: {
        const int s = dd / d.nc, c = dd % d.nc;
        // The time is said to count from 1 (the message did not say so).
        ERROR_exit("Dravik: nonfinite atlas input for ROI %d, Subj %s, condition %s, time %d (counted from 1)",
                   in.roi_label[ls.bad_r], d.subj[s].c_str(), d.cond[c].c_str(), ls.bad_t + 1);
      }
      case 4: ERROR_exit("Dravik: cannot allocate the 16-bit voxel store");
      case 5: ERROR_exit("Dravik: -float16 cannot represent %d values of this dataset; omit -float16", ls.overflow);
      default: break;
    }
    zcount[size_t(dd)] = ls.zcount;
    for (size_t t = 0; t < ls.zflag.size(); t++) zflag[t] |= ls.zflag[t];
  }
}

// Without -zcensor: the all-zero volumes of each dataset that hold no data
// (THD_zero_volumes_no_data; on the full grid their units' zeros are
// counted here, once every dataset is in), kept per dataset and over the
// retained time points for the unit loop.
void note_zero_volumes(const isc_config &cfg, const isc_design &d, isc_inputs &in, std::vector<load_status> &status) {
  in.region_gaps.assign(size_t(d.nd), {});
  for (int dd = 0; dd < d.nd; dd++) {
    load_status &ls = status[size_t(dd)];
    in.region_gaps[size_t(dd)] = std::move(ls.region_gaps);
    in.region_voxel_series += ls.voxel_series;
    in.region_voxel_values += ls.voxel_values;
    in.region_voxel_datasets += ls.voxel_series > 0;
  }
  in.zero_volumes.assign(size_t(d.nd), {});
  in.zero_retained.assign(size_t(d.nd), {});
  in.zero_volume_count = 0;
  in.zero_volume_datasets = 0;
  if (cfg.zcensor) return;
  for (int dd = 0; dd < d.nd; dd++) {
    load_status &ls = status[size_t(dd)];
    if (ls.zcount == 0) continue;
    if (in.full_grid)
      judge_zero_volumes(in, ls, [&](int u, float *row) {
        in.store.series(dd, u, row);
        return static_cast<const float *>(row);
      });
    if (!ls.zero_data) continue;
    std::vector<unsigned char> ret(in.retained.size(), 0);
    int kept = 0;
    for (size_t k = 0; k < in.retained.size(); k++) kept += ret[k] = ls.zflag[size_t(in.retained[k])];
    if (kept == 0) continue;
    in.zero_volumes[size_t(dd)] = ls.zflag;
    in.zero_retained[size_t(dd)] = std::move(ret);
    in.zero_volume_count += kept;
    in.zero_volume_datasets++;
  }
}

// On the full grid: each dataset's bricks as the store reads them (its
// converted block, or the dataset's own bricks), and when every brick is
// unscaled float the volumes themselves.
void file_grid_bricks(const isc_design &d, isc_inputs &in) {
  const int T = in.T;
  in.store.bricks.assign(size_t(d.nd), {});
  in.store.float_bricks.assign(size_t(d.nd), 0);
  for (int dd = 0; dd < d.nd; dd++) {
    THD_3DIM_DATASET *ds = in.dsets[dd];
    const float *block = in.store.blocks[size_t(dd)];
    in.store.float_bricks[size_t(dd)] = block != nullptr || unscaled_floats(ds) ? 1 : 0;
    in.store.all_float = (dd == 0 || in.store.all_float) && in.store.float_bricks[size_t(dd)];
    for (int t = 0; t < T; t++)
      in.store.bricks[size_t(dd)].push_back(block != nullptr ? isc_store::grid_brick{block + size_t(t) * size_t(in.V),
                                                                                    MRI_float, 0.0f}
                                                             : isc_store::grid_brick{DSET_ARRAY(ds, t),
                                                                                    DSET_BRICK_TYPE(ds, t),
                                                                                    DSET_BRICK_FACTOR(ds, t)});
  }
  if (in.store.all_float) {
    in.store.vols.resize(size_t(d.nd) * size_t(T));
    for (int dd = 0; dd < d.nd; dd++)
      for (int t = 0; t < T; t++)
        in.store.vols[size_t(dd) * T + t] = static_cast<const float *>(in.store.bricks[size_t(dd)][t].data);
  }
}

// -zcensor: drops the time points that are all zero in any dataset, ends
// the run when fewer than 3 remain, and warns of each dataset whose share
// of all-zero volumes passes the warning level.
void apply_zcensor(const isc_config &cfg, const isc_design &d, isc_inputs &in, const std::vector<int> &zcount,
                   const std::vector<unsigned char> &zflag) {
  const int T = in.T;
  int found = 0, removed = 0;
  for (int t = 0; t < T; t++)
    if (zflag[t]) {
      found++;
      if (in.keep[t]) {
        in.keep[t] = 0;
        removed++;
      }
    }
  rebuild_retained(in);
  if (in.retained.size() < 3)
    ERROR_exit("Dravik: -zcensor retains %d time points; need at least 3", int(in.retained.size()));
  if (!cfg.quiet)
    INFO_message(
        "Dravik: -zcensor found %d all-zero time points; removed %d and retained %d of %d common time points", found,
        removed, int(in.retained.size()), T);
  for (int s = 0; s < d.n; s++)
    for (int c = 0; c < d.nc; c++) {
      const int dd = s * d.nc + c;
      const float pct = 100.0f * float(zcount[dd]) / float(T);
      if (pct > cfg.zcensor_warn)
        WARNING_message(
            "Dravik: -zcensor: Subj %s, condition %s, dataset '%s' has %d/%d all-zero volumes (%.1f%%; warning "
            "level %.1f%%)",
            d.subj[s].c_str(), d.cond[c].c_str(), cfg.table->inputfile[d.cell_row[dd]].c_str(), zcount[dd], T,
            double(pct), double(cfg.zcensor_warn));
    }
}

}  // namespace

void isc_load_store(const isc_config &cfg, const isc_design &d, isc_inputs &in) {
  ENTRY("isc_load_store");
  prepare_store(cfg, d, in);
  std::vector<load_status> status = load_datasets(cfg, d, in);
  std::vector<int> zcount(size_t(d.nd), 0);
  std::vector<unsigned char> zflag(size_t(in.T), 0);
  check_loads(d, in, status, zcount, zflag);
  if (in.ref && !in.full_grid) THD_purge_datablock(in.ref->dblk, DATABLOCK_MEM_ANY);
  if (in.full_grid) file_grid_bricks(d, in);
  if (cfg.zcensor) apply_zcensor(cfg, d, in, zcount, zflag);
  note_zero_volumes(cfg, d, in, status);
  EXRETURN;
}
