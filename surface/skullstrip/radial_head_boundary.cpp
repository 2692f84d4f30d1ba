#include "surface/skullstrip/radial_head_boundary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dataset/editing/clusters.h"
#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/extract.h"
#include "dataset/local_statistic_kernels.h"
#include "dataset/neighbourhoods.h"
#include "dataset/notes.h"
#include "dataset/series/centre_of_mass.h"
#include "dataset/volume/automask.h"
#include "image/mri_image.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/volume_parent_coordinates.h"
#include "surface/skullstrip/head_neighbourhoods.h"
#include "surface/skullstrip/radial_averages.h"
#include "surface/skullstrip/radial_voxel_statistics.h"
#include "surface/skullstrip/skull_strip_edges.h"
#include "surface/skullstrip/skull_strip_options.h"

namespace {

// A zero-filled short sub-brick b filled from the floats by automatic
// scaling, labelled.
void put_auto(THD_3DIM_DATASET *out, int b, const float *vals, size_t n, const char *label) {
  auto *s = static_cast<short *>(std::calloc(n, sizeof(short)));
  const float f = EDIT_coerce_autoscale_new(static_cast<int>(n), MRI_float, const_cast<float *>(vals), MRI_short, s);
  EDIT_substitute_brick(out, b, MRI_short, s);
  EDIT_dset_items(out, EKV_brick_fac_one + b, f > 0 ? 1.0 / f : 0.0, EKV_brick_label_one + b, label, EKV_none);
}

// One search for the head's boundary along the rays from the centre, step
// by step; a step that fails has given its message.
struct HeadBoundary {
  static constexpr char FuncName[] = "PLIV_THD_Radial_HeadBoundary";

  THD_3DIM_DATASET *dset;
  const unsigned char *cmask;
  unsigned char zeropad;
  int nx = 0, ny = 0, nz = 0;
  size_t nvox = 0;
  THD_fvec3 c{};    // the centre
  float cijk[3]{};  // and its voxel indices
  int ci = 0, cj = 0, ck = 0;
  float mu = 0.0f, sigma = 0.0f;  // the background outside the head
  float m = 0.0f, s = 1.0f;       // the brain box around the centre
  float T = 0.0f;                 // the averaging window's thickness
  int w = 0;                      // and its length in samples
  int nu = 0, no = 0;             // the samples under and over a voxel
  const int D = 0;
  int dbg = -1;           // the debug voxel
  float *fvec = nullptr;  // sub-brick 0
  std::vector<float> O0{}, Ow{}, rat{}, BrainZ{}, NoizeZ{};
  std::vector<uint8_t> code{};

  HeadBoundary(THD_3DIM_DATASET *d, const unsigned char *mask, unsigned char pad)
      : dset(d), cmask(mask), zeropad(pad) {}
  HeadBoundary(const HeadBoundary &) = delete;
  HeadBoundary &operator=(const HeadBoundary &) = delete;
  ~HeadBoundary() { std::free(fvec); }

  // The centre (given, or the mask's centre of mass) and the background.
  bool centre_and_background(const float *cen, float *noise) {
    nx = DSET_NX(dset);
    ny = DSET_NY(dset);
    nz = DSET_NZ(dset);
    nvox = static_cast<size_t>(nx) * ny * nz;
    if (cen != nullptr)
      c = THD_fvec3{{cen[0], cen[1], cen[2]}};
    else
      c = THD_roi_cmass_brick(dset, 0, cmask, 0);
    PLIV_THD_dicomm_to_3dfind(dset, c.xyz[0], c.xyz[1], c.xyz[2], cijk);
    ci = static_cast<int>(cijk[0]);
    cj = static_cast<int>(cijk[1]);
    ck = static_cast<int>(cijk[2]);
    if (!PLIV_CrudeNonHeadMask(dset, c.xyz, nullptr, &mu, &sigma)) return false;
    PLIV_S_Note("Outside head: mean %f, stdv %f\n", mu, sigma);
    if (noise) noise[0] = mu, noise[1] = sigma;
    return true;
  }

  // The averaging window and the distances under and over, in samples.
  bool windows(float avgwinthick, float under_dist, float over_dist) {
    T = avgwinthick < 1 ? 5.0f : avgwinthick;
    const float step = std::min(std::fabs(DSET_DX(dset)), std::min(std::fabs(DSET_DY(dset)), std::fabs(DSET_DZ(dset))));
    w = static_cast<int>(T / step);
    if (w <= 1) {
      PLIV_S_Warn("Low res? Forcing min win of 2");
      w = 2;
      T = 2 * step;
    }
    if (under_dist < 1) under_dist = 3.0f * T;
    if (over_dist < 1) over_dist = 3.1f * T;
    if (under_dist < 3.0f * T || over_dist < 2.0f * T) {
      PLIV_S_Err("Under and Over distances should be > (3.0,2.0)*avgwinthick");
      return false;
    }
    nu = static_cast<int>(under_dist / step);
    no = static_cast<int>(over_dist / step);
    // U(2w) reads under samples up to 3w - 1.
    if (w > nu || w > no || 3 * w > nu || 2 * w > no) {
      PLIV_S_Err("Averaging window longer than shish");
      return false;
    }
    return true;
  }

  bool values() {
    fvec = THD_extract_to_float(0, dset);
    if (fvec == nullptr) {
      PLIV_S_Err("Failed to read sub-brick 0");
      return false;
    }
    return true;
  }

  // The median and the deviation (from the MAD) of a 40 mm box around the
  // centre voxel.
  void brain_box(float *brain) {
    MRI_IMAGE *im = THD_extract_float_brick(0, dset);
    KDX_CLUSTER *box =
        KDX_box_mask(std::fabs(DSET_DX(dset)), std::fabs(DSET_DY(dset)), std::fabs(DSET_DZ(dset)), 40.0f, 40.0f, 40.0f);
    std::vector<float> nar(box ? static_cast<size_t>(box->num_pt) : 0);
    const int nb = (im && box) ? mri_nbhd_values_at(im, cmask, ci, cj, ck, box, nar.data()) : 0;
    float st[5] = {0, 0, 0, 0, 0};
    if (nb > 0) {
      const bool inside = ci >= 0 && cj >= 0 && ck >= 0 && ci < im->nx && cj < im->ny && ck < im->nz;
      const float v = inside ? MRI_FLOAT_PTR(im)[ci + im->nx * (cj + static_cast<int64_t>(im->ny) * ck)] : 0.0f;
      float_stats_skew(nb, nar.data(), st, v);
      // A box of one value has no deviation, and float_stats_skew then leaves its median at 0: it is that value.
      if (nb > 1 && st[2] == 0.0f) st[1] = nar[0];
    }
    m = st[1];
    s = 1.4826f * st[3];
    if (box) KDX_free_cluster(box);
    if (im) mri_free(im);
    PLIV_S_Note("cmijk=[%f %f %f], median %f, stdv from MAD %f\n", cijk[0], cijk[1], cijk[2], m, s);
    if (brain) brain[0] = m, brain[1] = s;
  }

  // The code of voxel (i, j, k) with value val from the window means under
  // (fu) and over (fo) it: 0 outside, 1 brain-like, 2 to 4 boundary kinds.
  uint8_t voxel_code(int i, int j, int k, float bz, float nz, float val, float threshold, const std::vector<float> &fu,
                     const std::vector<float> &fo) const {
    const float o0 = fo[0], uw = fu[w], u2w = fu[2 * w];
    const float r_ou = uw != 0 ? o0 / uw : 0.0f, r_uu = u2w != 0 ? uw / u2w : 0.0f, r_um = m != 0 ? u2w / m : 0.0f;
    if (o0 == 0.0f || val < threshold) return 0;
    if ((val > m || (bz > -1.0f && nz > 3.0f)) && r_um > 0.5f) return 1;
    if (i >= 2 * w - 1 && j >= 2 * w - 1 && k >= 2 * w - 1 && i <= nx - 2 * w && j <= ny - 2 * w && k <= nz - 2 * w) {
      if (r_ou > 0.1f && r_uu > 0.5f && r_um > 0.5f && bz > -2.5f && nz > 2.5f) return 3;
      if (bz > -2.5f && nz > 5.0f && (o0 - m) / s > -2.5f) return 4;
      return 0;
    }
    if (r_ou > 0.1f && r_uu > 0.5f && r_um > 0.5f && bz > -2.0f && nz > 2.0f) return 2;
    return 0;
  }

  // Every voxel of the mask: its radial statistics, z-scores and code.
  void classify_voxels(float threshold) {
    for (std::vector<float> *a : {&O0, &Ow, &rat, &BrainZ, &NoizeZ}) a->assign(nvox, 0.0f);
    code.assign(nvox, 0);
    std::vector<float> fu(static_cast<size_t>(nu) + 2), fo(static_cast<size_t>(no) + 2);
    std::vector<int> iu(static_cast<size_t>(nu) + 2), io(static_cast<size_t>(no) + 2);
    const int steps[2] = {nu, no};
    dbg = PLIV_GetDebugVoxel();
    size_t v = 0;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i, ++v) {
          if (cmask != nullptr && cmask[v] == 0) continue;
          const float p[3] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
          float st[3];
          PLIV_Vox_Radial_Stats(fvec, nx, ny, nz, p, cijk, steps, &D, st, fu.data(), fo.data(), iu.data(), io.data(),
                                zeropad);
          const float val = st[0];
          const float bz = (val - m) / s, nz = (val - mu) / sigma;  // infinite or NaN for a zero deviation
          // Stored as 0 for a zero deviation: an infinite value makes the autoscale factor 0, a clipped sub-brick.
          BrainZ[v] = s != 0 ? bz : 0.0f;
          NoizeZ[v] = sigma != 0 ? nz : 0.0f;
          // Window means over the recorded samples only.
          PLIV_RadialWindowAverage(fu.data(), PLIV_RadialRecordedCount(iu.data(), nu, zeropad), nu, w);
          PLIV_RadialWindowAverage(fo.data(), PLIV_RadialRecordedCount(io.data(), no, zeropad), no, w);
          const float o0 = fo[0], ow = fo[w];
          const uint8_t cd = voxel_code(i, j, k, bz, nz, val, threshold, fu, fo);
          code[v] = cd;
          O0[v] = o0;
          Ow[v] = ow;
          rat[v] = o0 != 0 ? (o0 - ow) / o0 : 0.0f;
          if (static_cast<int>(v) == dbg) {
            const float u0 = fu[0], uw = fu[w], u2w = fu[2 * w];
            const float r_ou = uw != 0 ? o0 / uw : 0.0f, r_uu = u2w != 0 ? uw / u2w : 0.0f,
                        r_um = m != 0 ? u2w / m : 0.0f;
            PLIV_S_Note(
                "At vox %d have val %f means=[%f %f], rat %f\nO(0)=%f, O(w)=%f, U(0)=%f, U(w)=%f, U(2w)=%f\n"
                "O(0)/U(w)=%f, U(w)/U(2w)=%f,U(2w)/CMavg=%f\nvoxZ=%f, voxNZ=%f, ok %d, CMstats %f %f\navgwin=%d\n",
                dbg, val, o0, ow, rat[v], o0, ow, u0, uw, u2w, r_ou, r_uu, r_um, BrainZ[v], NoizeZ[v], cd, m, s, w);
          }
        }
  }

  // Opening of the coded voxels; voxels the opening adds get code 5.
  void smooth_codes() {
    std::vector<uint8_t> mm(nvox);
    for (size_t q = 0; q < nvox; ++q) mm[q] = code[q] != 0;
    for (int r = 0; r < 30; ++r) {
      THD_mask_erode_sym(nx, ny, nz, mm.data(), 10, 2);
      THD_mask_dilate_nn(nx, ny, nz, mm.data(), 10, 2);
    }
    for (size_t q = 0; q < nvox; ++q) {
      if (!mm[q])
        code[q] = 0;
      else if (code[q] == 0)
        code[q] = 5;
    }
  }

  float noise_z(size_t q) const { return (fvec[q] - mu) / sigma; }

  // Coded voxels above the centre with at least two dark uncoded face
  // neighbours (and the debug voxel) are the candidates of an iteration.
  int candidates(std::vector<uint8_t> &cand, long *examined) const {
    int ncand = 0;
    size_t v = 0;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i, ++v) {
          if (i < 1 || j < 1 || k < 1 || i > nx - 2 || j > ny - 2 || k > nz - 2) continue;
          float P[3];
          PLIV_THD_3dfind_to_dicomm(dset, static_cast<float>(i), static_cast<float>(j), static_cast<float>(k), P);
          if (!(P[2] > c.xyz[2])) continue;
          if ((cmask && !cmask[v]) || !(rat[v] > 0.5f) || code[v] == 0) continue;
          ++*examined;
          const long nb[6] = {1, -1, nx, -nx, static_cast<long>(nx) * ny, -static_cast<long>(nx) * ny};
          int dark = 0;
          for (long o : nb) {
            const size_t q = static_cast<size_t>(static_cast<long>(v) + o);
            if (cmask && !cmask[q]) continue;
            if (code[q] == 0 && rat[q] > 0.5f && noise_z(q) > 5.0f) ++dark;
          }
          if (dark >= 2) {
            cand[v] = 1;
            ++ncand;
          }
        }
    if (dbg >= 0 && static_cast<size_t>(dbg) < nvox && !cand[dbg]) {
      cand[dbg] = 1;
      ++ncand;
    }
    return ncand;
  }

  // The wedge neighbourhood of candidate q: when most of it is coded and
  // bright, its uncoded bright voxels are brought in (marked g + 10 + it);
  // the number brought in.
  int bring_in(size_t q, int g, int it, unsigned char **visited) {
    const int qi = static_cast<int>(q % nx), qj = static_cast<int>((q / nx) % ny),
              qk = static_cast<int>(q / (static_cast<size_t>(nx) * ny));
    float P[3];
    PLIV_THD_3dfind_to_dicomm(dset, static_cast<float>(qi), static_cast<float>(qj), static_cast<float>(qk), P);
    DList *hood = nullptr;
    const int nh = PLIV_THD_WedgeNeighborhood(dset, cmask, visited, P, c.xyz, &hood, 5.0f, 25.0f);
    if (hood == nullptr) return 0;
    int brought = 0;
    if (nh > 30) {
      int cnt = 0;
      double sum = 0;
      for (DListElmt *el = hood->head; el; el = el->next) {
        const int u = static_cast<const PLIV_WEDGE_VOXEL *>(el->data)->ijk;
        if (rat[u] > 0.5f && code[u] != 0 && noise_z(u) > 5.0f) ++cnt, sum += fvec[u];
      }
      const float M = cnt ? static_cast<float>(sum / cnt) : 0.0f;
      if (cnt > 15 && static_cast<float>(cnt) / nh > 0.5f)
        for (DListElmt *el = hood->head; el; el = el->next) {
          const int u = static_cast<const PLIV_WEDGE_VOXEL *>(el->data)->ijk;
          if (rat[u] > 0.5f && code[u] == 0 && M != 0 && fvec[u] / M > 0.5f && noise_z(u) > 5.0f) {
            code[u] = static_cast<uint8_t>(std::min(255, g + 10 + it));
            ++brought;
          }
        }
    }
    dlist_destroy(hood);
    std::free(hood);
    return brought;
  }

  // Growth through wedge neighbourhoods, at most g iterations, until one
  // brings nothing in.
  void grow(int g) {
    unsigned char *visited = nullptr;
    std::vector<uint8_t> cand(nvox, 0);
    long examined = 0;
    for (int it = 0; it < g; ++it) {
      const int ncand = candidates(cand, &examined);
      PLIV_S_Note("Will be considering %d/%ld voxel neighborhoods\n", ncand, examined);
      int brought = 0;
      for (size_t q = 0; q < nvox; ++q) {
        if (!cand[q] || !(rat[q] > 0.5f) || code[q] < 1 || code[q] > 9) continue;
        brought += bring_in(q, g, it, &visited);
      }
      PLIV_S_Note("Brought in %d voxels, iteration %d\n", brought, it);
      for (size_t q = 0; q < nvox; ++q) {
        if (code[q] > g + 9) code[q] = static_cast<uint8_t>(code[q] - g - 4);
        cand[q] = 0;
      }
      if (brought == 0) break;
    }
    std::free(visited);
  }

  // The output dataset, made when the caller gave none: nine short
  // sub-bricks.
  THD_3DIM_DATASET *output(THD_3DIM_DATASET *out) const {
    if (out != nullptr) return out;
    out = EDIT_empty_copy(dset);
    EDIT_dset_items(out, EKV_prefix, "PLIV_THD_Radial_HeadBoundary", EKV_nvals, 9, EKV_ntt, 9, EKV_malloc_type,
                    DATABLOCK_MEM_MALLOC, EKV_type, HEAD_ANAT_TYPE, EKV_func_type, ANAT_BUCK_TYPE, EKV_datum_all,
                    MRI_short, EKV_none);
    for (int b = 0; b < 9; ++b) EDIT_substitute_brick(out, b, MRI_short, std::calloc(nvox, sizeof(short)));
    THD_copy_history_note(dset, out);
    return out;
  }

  // The sub-bricks: under and over means, their ratio, the codes, edges,
  // the z-scores and the ratio's radial averages.
  void fill_output(THD_3DIM_DATASET *out) {
    put_auto(out, 0, O0.data(), nvox, "UnderMean");
    put_auto(out, 1, Ow.data(), nvox, "OverMean");
    for (float &r : rat) r = std::max(-10.0f, std::min(10.0f, r));
    auto *sr = static_cast<short *>(std::calloc(nvox, sizeof(short)));
    EDIT_coerce_scale_type(static_cast<int>(nvox), 100.0f, MRI_float, rat.data(), MRI_short, sr);
    EDIT_substitute_brick(out, 2, MRI_short, sr);
    EDIT_dset_items(out, EKV_brick_fac_one + 2, 0.01, EKV_brick_label_one + 2, "(U-O)/U", EKV_none);
    auto *sc = static_cast<short *>(std::calloc(nvox, sizeof(short)));
    EDIT_coerce_type(static_cast<int>(nvox), MRI_byte, code.data(), MRI_short, sc);
    EDIT_substitute_brick(out, 3, MRI_short, sc);
    EDIT_dset_items(out, EKV_brick_fac_one + 3, 0.0, EKV_brick_label_one + 3, "ok", EKV_none);
    std::vector<float> edges(nvox, 0.0f);
    if (!PLIV_3dedge3(dset, edges.data(), nullptr)) {
      PLIV_S_Err("Failed to get edges");
      std::fill(edges.begin(), edges.end(), 0.0f);
    }
    put_auto(out, 4, edges.data(), nvox, "Edges");
    put_auto(out, 5, BrainZ.data(), nvox, "BrainZ");
    put_auto(out, 6, NoizeZ.data(), nvox, "NoizeZ");
    float *U8 = O0.data(), *O8 = Ow.data();
    PLIV_THD_Radial_Avgs(out, rat.data(), cmask, c.xyz, zeropad, &D, 8.0f, 8.0f, &U8, &O8);
    std::vector<float> delta(nvox), prod(nvox);
    for (size_t q = 0; q < nvox; ++q) {
      delta[q] = U8[q] - O8[q];
      prod[q] = std::max(-100.0f, std::min(100.0f, -(U8[q] * O8[q])));
    }
    put_auto(out, 7, delta.data(), nvox, "DeltaRat");
    put_auto(out, 8, prod.data(), nvox, "-ProdRat");
  }
};

}  // namespace

int PLIV_THD_Radial_HeadBoundary(THD_3DIM_DATASET *dset, const unsigned char *cmask, const float *cen,
                                 THD_3DIM_DATASET **dsetout, unsigned char zeropad, int N_itermax, float threshold,
                                 float under_dist, float over_dist, float avgwinthick, float *brain, float *noise) {
  if (dset == nullptr || dsetout == nullptr) return 0;
  HeadBoundary hb(dset, cmask, zeropad);
  if (!hb.centre_and_background(cen, noise) || !hb.windows(avgwinthick, under_dist, over_dist) || !hb.values())
    return 0;
  hb.brain_box(brain);
  hb.classify_voxels(threshold);
  hb.smooth_codes();
  if (N_itermax > 0) hb.grow(N_itermax);
  THD_3DIM_DATASET *out = hb.output(*dsetout);
  hb.fill_output(out);
  *dsetout = out;
  return 1;
}
