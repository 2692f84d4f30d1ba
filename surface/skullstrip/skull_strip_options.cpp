/*
 * Creates and releases the options record and keeps two process-wide values, the debug voxel and
 * the stop request, behind setters that hand back the previous value so a caller can restore it.
 */
#include "surface/skullstrip/skull_strip_options.h"

#include <cstdlib>

#include "surface/log/printed_reports.h"

namespace {
int DebugVoxel = 0;
bool StretchStopRequested = false;
}  // namespace

PLIV_GENERIC_PROG_OPTIONS_STRUCT *PLIV_Alloc_SkullStrip_Options(void) {
  static const char FuncName[] = "PLIV_Alloc_SkullStrip_Options";
  // Zeroed memory makes each owned array start as null, so the release routine also works on a
  // partly filled record.
  auto *Opt = static_cast<PLIV_GENERIC_PROG_OPTIONS_STRUCT *>(std::calloc(1, sizeof(PLIV_GENERIC_PROG_OPTIONS_STRUCT)));
  if (Opt == nullptr) {
    PLIV_S_Crit("Failed to allocate");
    return nullptr;
  }
  Opt->n_vox = -1;
  // Negative levels mean "not computed yet"; PLIV_LoadPrepInVol tests t2 and tm for this.
  Opt->t2 = Opt->t = Opt->tm = Opt->t98 = -1.0f;
  Opt->radius = -1.0f;
  Opt->cog[0] = Opt->cog[1] = Opt->cog[2] = -9000.0f;
  Opt->node_debug = -1;
  return Opt;
}

PLIV_GENERIC_PROG_OPTIONS_STRUCT *PLIV_Free_SkullStrip_Options(PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt) {
  if (Opt == nullptr) return nullptr;
  // The owned arrays must come from the malloc family, since they are released with free.
  std::free(Opt->fvec);
  std::free(Opt->emask);
  std::free(Opt->killed_voxels);
  std::free(Opt->shrink_fac);
  std::free(Opt->Stop);
  std::free(Opt->smooth_mask);
  std::free(Opt->brain_hull_xyz);
  std::free(Opt->skull_outer_xyz);
  std::free(Opt);
  return nullptr;
}

int PLIV_GetDebugVoxel(void) { return DebugVoxel; }
int PLIV_Get_DebugVoxel(void) { return PLIV_GetDebugVoxel(); }
void PLIV_Set_DebugVoxel(int vox) { (void)PLIV_SetDebugVoxel(vox); }
bool PLIV_StretchSaveRequested(void) { return PLIV_StretchStopRequested(); }
int PLIV_SetDebugVoxel(int vox) {
  const int old = DebugVoxel;
  DebugVoxel = vox;
  return old;
}

bool PLIV_StretchStopRequested(void) { return StretchStopRequested; }
bool PLIV_SetStretchStopRequested(bool on) {
  const bool old = StretchStopRequested;
  StretchStopRequested = on;
  return old;
}
