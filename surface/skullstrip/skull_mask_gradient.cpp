/*
 * Pulls a surface inward to where the image darkens most sharply, then smooths it. For each node
 * above the height limit, sample_inward fills a shared buffer along the inward normal and
 * steepest_drop turns it into a number of steps. New positions go to a separate list that replaces
 * NodeList once the loop is done. Smoothing, new normals and the optional send follow in that
 * order, while LinkSettingsForPass guards the link's settings until return.
 */
#include "surface/skullstrip/skull_mask_gradient.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/coordinates.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/link/link_send.h"
#include "surface/log/report.h"
#include "surface/mesh/matrix_print.h"
#include "surface/skullstrip/brain_surface_expansion.h"
#include "surface/skullstrip/normal_intensity_extremes.h"
#include "surface/smoothing/taubin_smoothing.h"

namespace {

// The link's send flag and frame count for one pass, put back when the
// pass ends in any way.
class LinkSettingsForPass {
 public:
  // Saves both settings before changing either, so the destructor can put them back on early
  // returns too. A null link makes the whole object do nothing.
  LinkSettingsForPass(PLIV_COMM_STRUCT *cs, bool send) : cs_(cs) {
    if (cs_ == nullptr) return;
    send_ = cs_->Send;
    kth_ = cs_->Kth;
    if (!send) cs_->Send = 0;
  }
  ~LinkSettingsForPass() {
    if (cs_ == nullptr) return;
    cs_->Send = send_;
    cs_->Kth = kth_;
  }
  // A copy would restore the settings a second time when it was destroyed.
  LinkSettingsForPass(const LinkSettingsForPass &) = delete;
  LinkSettingsForPass &operator=(const LinkSettingsForPass &) = delete;
  // Every frame while the smoothing runs, then the kept count again.
  void every_frame() {
    if (cs_ != nullptr) cs_->Kth = 1;
  }
  void kept_frames() {
    if (cs_ != nullptr) cs_->Kth = kth_;
  }

 private:
  PLIV_COMM_STRUCT *cs_;
  unsigned char send_ = 0;
  int kth_ = 1;
};

// The samples along -N from P, one every trav_step over 15 mm (at most B),
// ended by -1 when fewer than B; the count taken.
int sample_inward(const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, const float *P, const float *N, int B,
                  std::vector<float> &smp) {
  THD_3DIM_DATASET *ds = Opt->anat_vol;
  const int nx = DSET_NX(ds), ny = DSET_NY(ds);
  // The start point counts as a sample: a trav_step of 1 mm gives S = 15 and up to 16 samples, at
  // depths 0 to 15 mm.
  const int S = static_cast<int>(std::ceil(15.0 / Opt->trav_step));
  int taken = 0;
  float D = 0.0f;
  for (int s = 0; s <= S && taken < B; ++s, D += Opt->trav_step) {
    THD_fvec3 p{{P[0] - D * N[0], P[1] - D * N[1], P[2] - D * N[2]}};
    const THD_ivec3 ix = THD_3dmm_to_3dind(ds, THD_dicomm_to_3dmm(ds, p));
    smp[taken++] = Opt->fvec[ix.ijk[0] + nx * (ix.ijk[1] + ny * ix.ijk[2])];
  }
  // The buffer is reused from node to node, so the marker cuts off values left by a longer earlier
  // run.
  if (taken < B) smp[taken] = -1.0f;
  return taken;
}

// The step before the steepest drop of the samples (0 without a drop; the
// first of equal drops).
int steepest_drop(const std::vector<float> &smp, int B, int taken) {
  int k = 0;
  float runmin = 0.0f;
  // The scan stops at the first negative sample, which covers the -1 end marker.
  for (int m = 1; m < B && m < taken && smp[m] >= 0; ++m) {
    const float d = smp[m] - smp[m - 1];
    // The strict comparison keeps the first of equal drops. For samples 100, 98, 60, 40 the
    // differences are -2, -38 and -20, so k ends at 1, the last step before the fall to 60.
    if (d < runmin) k = m - 1;
    runmin = std::fmin(d, runmin);
  }
  return k;
}

}  // namespace

PLIV_EditOptions *PLIV_BlankOrnuEditOptions(void) {
  static const char FuncName[] = "PLIV_BlankOrnuEditOptions";
  auto *eo = static_cast<PLIV_EditOptions *>(std::calloc(1, sizeof(PLIV_EditOptions)));
  if (eo == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  // The value -1 keeps "not chosen" distinct from the zeros that calloc leaves in the other
  // fields.
  eo->clip_fraction = -1.0f;
  eo->erode_dilate[0] = eo->erode_dilate[1] = -1;
  return eo;
}

int PLIV_SkullMask(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = "PLIV_SkullMask";
  if (SO == nullptr || Opt == nullptr || SO->NodeNormList == nullptr || Opt->anat_vol == nullptr ||
      Opt->fvec == nullptr || !(Opt->trav_step > 0)) {
    PLIV_SL_Err("Needs a surface with normals, a prepared volume and a positive trav_step");
    return 0;
  }
  LinkSettingsForPass link(cs, Opt->send_skull != 0);
  // This list becomes SO->NodeList, which is released with free, so it has to come from malloc.
  auto *next = static_cast<float *>(std::malloc(sizeof(float) * 3 * static_cast<size_t>(SO->N_Node)));
  if (next == nullptr) {
    PLIV_SL_Crit("Could not allocate for temp vector.");
    return 0;
  }
  const int B = PLIV_ShishMax(Opt);
  std::vector<float> smp(static_cast<size_t>(B) + 1, -1.0f);
  if (Opt->debug >= 2) std::fprintf(stderr, "%s: Gradient Pass #%d\n", FuncName, 0);
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *P = SO->NodeList + 3 * n, *N = SO->NodeNormList + 3 * n;
    float *Q = next + 3 * n;
    std::memcpy(Q, P, 3 * sizeof(float));
    if (P[2] <= -45.0f) continue;
    // The inner call fills smp before steepest_drop starts to read it, because arguments are
    // evaluated before the function body runs.
    const int k = steepest_drop(smp, B, sample_inward(Opt, P, N, B, smp));
    // With k = 3 and a trav_step of 1 mm the node moves 3 mm inward; k = 0 leaves it where it was.
    for (int a = 0; a < 3; ++a) Q[a] = P[a] - static_cast<float>(k) * Opt->trav_step * N[a];
  }
  // Pointers into the old node list become invalid here.
  std::free(SO->NodeList);
  SO->NodeList = next;
  link.every_frame();
  // The positive weight shrinks and the slightly larger negative one expands again, so Taubin
  // smoothing removes roughness with little loss of volume.
  float *sm =
      PLIV_Taubin_Smooth(SO, nullptr, 0.6307f, -0.6732f, SO->NodeList, 8, 3, PLIV_ROW_MAJOR, nullptr, cs, nullptr, 0);
  // If smoothing fails, the moved but unsmoothed nodes stay and the pass still counts as done.
  if (sm != nullptr) {
    std::memcpy(SO->NodeList, sm, sizeof(float) * 3 * static_cast<size_t>(SO->N_Node));
    std::free(sm);
  }
  link.kept_frames();
  PLIV_SkullStripRebuildNormals(SO);
  if (cs != nullptr && cs->Send && !PLIV_SendToPliv(SO, cs, SO->NodeList, PLIV_NODE_XYZ, 1))
    PLIV_SL_Warn("Failed in PLIV_SendToPliv\nCommunication halted.");
  return 1;
}
