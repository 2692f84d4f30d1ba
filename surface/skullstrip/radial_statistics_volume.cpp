/*
 * Turns sub-brick 0 into radial summaries around one centre point. PLIV_THD_Radial_Stats fixes the
 * centre, the step counts and the window, then hands each voxel in the mask to
 * PLIV_Vox_Radial_Stats. The raw samples become a row of window averages in the profile dataset,
 * while the two means and their contrast collect in float arrays. After the loop the arrays are
 * scaled to shorts for the caller's dataset, and the profile is written and freed. The debug voxel
 * is process-wide state shared with the sampler.
 */
#include "surface/skullstrip/radial_statistics_volume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/extract.h"
#include "dataset/notes.h"
#include "dataset/series/centre_of_mass.h"
#include "dataset/series/series.h"
#include "dataset/statistics.h"
#include "dataset/write.h"
#include "image/mri_image.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/volume_parent_coordinates.h"
#include "surface/skullstrip/radial_averages.h"
#include "surface/skullstrip/radial_voxel_statistics.h"
#include "surface/skullstrip/skull_strip_options.h"

namespace {

// An empty copy of dset with nv zero-filled short sub-bricks.
THD_3DIM_DATASET *short_copy(THD_3DIM_DATASET *dset, const char *prefix, int nv) {
  THD_3DIM_DATASET *out = EDIT_empty_copy(dset);
  EDIT_dset_items(out, EKV_prefix, prefix, EKV_nvals, nv, EKV_ntt, nv, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_type,
                  HEAD_ANAT_TYPE, EKV_func_type, ANAT_BUCK_TYPE, EKV_datum_all, MRI_short, EKV_none);
  const size_t n = static_cast<size_t>(DSET_NVOX(dset));
  // Zero-filled bricks matter because voxels outside the mask are skipped later and keep these
  // zeros. The dataset takes over the allocated array.
  for (int b = 0; b < nv; ++b) EDIT_substitute_brick(out, b, MRI_short, std::calloc(n, sizeof(short)));
  THD_copy_history_note(dset, out);
  return out;
}

}  // namespace

int PLIV_THD_Radial_Stats(THD_3DIM_DATASET *dset, const unsigned char *cmask, const float *cen,
                          THD_3DIM_DATASET **dsetoutp, unsigned char zeropad, int avgwin, float under_dist,
                          float over_dist) {
  static const char FuncName[] = "PLIV_THD_Radial_Stats";
  if (dset == nullptr || dsetoutp == nullptr) return 0;
  // A window of 1 or less turns averaging off: w becomes 1, so the window counts below equal the
  // step counts, and the labels drop their "avg" part.
  const int w = std::max(avgwin, 1);
  THD_fvec3 c;
  if (cen != nullptr)
    c = THD_fvec3{{cen[0], cen[1], cen[2]}};
  else
    c = THD_roi_cmass_brick(dset, 0, cmask, 0);
  float cijk[3];
  PLIV_THD_dicomm_to_3dfind(dset, c.xyz[0], c.xyz[1], c.xyz[2], cijk);
  const float step = std::min(std::fabs(DSET_DX(dset)), std::min(std::fabs(DSET_DY(dset)), std::fabs(DSET_DZ(dset))));
  // Distances in mm become whole steps by truncation: 20 mm with a smallest voxel side of 0.9375
  // mm gives 21.33, so 21 steps.
  const int nu = static_cast<int>(under_dist / step), no = static_cast<int>(over_dist / step);
  // Both sides must hold at least one full window, otherwise nv and the loops that fill vec would
  // go wrong. The test comes before the allocations, so nothing needs freeing here.
  if (nu < w || no < w) {
    PLIV_S_Err("Averaging window longer than shish");
    return 0;
  }
  float *fvec = THD_extract_to_float(0, dset);
  if (fvec == nullptr) {
    PLIV_S_Err("Failed to read sub-brick 0");
    return 0;
  }
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const size_t nvox = static_cast<size_t>(nx) * ny * nz;
  const int nv = (nu - w + 1) + (no - w + 1);
  THD_3DIM_DATASET *prof = short_copy(dset, "PLIV_THD_Radial_Stats", nv);
  const double fac0 = DSET_BRICK_FACTOR(dset, 0);
  for (int b = 0; b < nv; ++b) {
    char lab[64];
    const bool below = b < nu - w + 1;
    // Under labels count down and over labels count up. With nu = no = 10 and w = 5 there are 12
    // sub-bricks: b = 0 is "avg(5) 5 below", b = 5 is "avg(5) 0 below", b = 6 is "avg(5) 1 above"
    // and b = 11 is "avg(5) 6 above".
    const int n = below ? nu - w - b : b - (nu - w + 1) + 1;
    if (avgwin > 1)
      std::snprintf(lab, sizeof lab, below ? "avg(%d) %d below" : "avg(%d) %d above", w, n);
    else
      std::snprintf(lab, sizeof lab, below ? "%d below" : "%d above", n);
    EDIT_dset_items(prof, EKV_brick_fac_one + b, fac0, EKV_brick_label_one + b, lab, EKV_none);
  }
  std::vector<float> fu(static_cast<size_t>(nu) + 2), fo(static_cast<size_t>(no) + 2), vec(static_cast<size_t>(nv));
  std::vector<int> iu(static_cast<size_t>(nu) + 2), io(static_cast<size_t>(no) + 2);
  std::vector<float> U(nvox, 0.0f), O(nvox, 0.0f), R(nvox, 0.0f);
  // With D = 0 the first sample on both sides is the voxel itself, so its own value counts in the
  // under mean and in the over mean.
  const int steps[2] = {nu, no}, D = 0;
  const int ci = static_cast<int>(cijk[0]), cj = static_cast<int>(cijk[1]), ck = static_cast<int>(cijk[2]);
  size_t v = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        // This stands before the mask test, so the centre voxel becomes the debug voxel even when
        // the mask excludes it.
        if (i == ci && j == cj && k == ck) PLIV_SetDebugVoxel(static_cast<int>(v));
        if (cmask != nullptr && cmask[v] == 0) continue;
        const float p[3] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        float st[3];
        PLIV_Vox_Radial_Stats(fvec, nx, ny, nz, p, cijk, steps, &D, st, fu.data(), fo.data(), iu.data(), io.data(),
                              zeropad);
        const bool dbg = static_cast<int>(v) == PLIV_GetDebugVoxel();
        // the samples of the debug voxel, as a notice: raw, then smoothed
        auto show = [&](const char *head, const char *under, const char *over) {
          std::string text = head;
          text += under;
          for (int x = 0; x < nu; ++x) text += std::to_string(fu[x]) + "\t";
          text += over;
          for (int x = 0; x < no; ++x) text += std::to_string(fo[x]) + "\t";
          text += "]\n";
          PLIV_S_Note("%s", text.c_str());
        };
        if (dbg) show(("Values at voxel " + std::to_string(v) + "\n").c_str(), "Under=[", "]\nOver=[");
        if (avgwin > 1) {
          // The averages replace the raw samples in place, which is why the raw debug report has
          // to come first. The index arrays tell how many samples were recorded before the ray
          // left the grid.
          PLIV_RadialWindowAverage(fu.data(), PLIV_RadialRecordedCount(iu.data(), nu, zeropad), nu, w);
          PLIV_RadialWindowAverage(fo.data(), PLIV_RadialRecordedCount(io.data(), no, zeropad), no, w);
          if (dbg) {
            const std::string ws = std::to_string(w);
            show((ws + " smoothed Values at voxel " + std::to_string(v) + "\n").c_str(), ("Under" + ws + "=[").c_str(),
                 ("]\nOver" + ws + "=[").c_str());
          }
        }
        int q = 0;
        // The under windows are stored from the farthest to the nearest to match the labels: with
        // nu = 10 and w = 5, fu[5] goes to sub-brick 0 and fu[0] to sub-brick 5.
        for (int x = nu - w; x >= 0; --x) vec[q++] = fu[x];
        for (int x = 0; x <= no - w; ++x) vec[q++] = fo[x];
        THD_insert_voxel_series(static_cast<int64_t>(v), prof, nv, MRI_float, vec.data(), 0);
        U[v] = st[1];
        O[v] = st[2];
        // The contrast of 90 under and 30 over is 60 / 120 = 0.5. A zero sum gives 0 instead of a
        // division by zero.
        R[v] = U[v] + O[v] != 0 ? (U[v] - O[v]) / (U[v] + O[v]) : 0.0f;
        if (static_cast<int>(v) == PLIV_GetDebugVoxel())
          PLIV_S_Note("At cm have means=[%f %f %f], rat %f\n", st[0], U[v], O[v], R[v]);
      }
  // A dataset passed in by the caller is filled in place, so it needs three sub-bricks on the same
  // grid.
  if (*dsetoutp == nullptr) *dsetoutp = short_copy(dset, "PLIV_THD_Radial_Stats", 3);
  const char *labels[3] = {"UnderMean", "OverMean", "(U-O)/(U+O)"};
  float *arrs[3] = {U.data(), O.data(), R.data()};
  for (int b = 0; b < 3; ++b) {
    auto *s = static_cast<short *>(std::calloc(nvox, sizeof(short)));
    const float f = EDIT_coerce_autoscale_new(static_cast<int>(nvox), MRI_float, arrs[b], MRI_short, s);
    EDIT_substitute_brick(*dsetoutp, b, MRI_short, s);
    // The stored factor is the inverse of the scale applied to the shorts: values multiplied by
    // 100 are kept with factor 0.01.
    EDIT_dset_items(*dsetoutp, EKV_brick_fac_one + b, f > 0 ? 1.0 / f : 0.0, EKV_brick_label_one + b, labels[b],
                    EKV_none);
  }
  std::free(fvec);
  THD_refresh_brick_stats(prof);
  const bool written = THD_write_3dim_dataset(nullptr, nullptr, prof, true);
  // The message reads the file name from prof, so it must come before the free. The caller's
  // dataset is already filled when the write fails.
  if (!written) PLIV_S_Err("Failed to write the profile dataset %s", DSET_HEADNAME(prof));
  THD_free_dataset(prof);
  return written ? 1 : 0;
}
