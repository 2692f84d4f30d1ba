/*
 * Wraps the sender so that smoothers can call it on each pass without testing the link themselves.
 */
#include "surface/smoothing/smoothing_link.h"

#include "surface/datasets/surface_dataset_types.h"
#include "surface/link/link_send.h"
#include "surface/log/report.h"

bool PLIV_smooth_talks(const PLIV_COMM_STRUCT *cs) { return cs != nullptr && cs->Send; }

void PLIV_smooth_send(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs, const float *values, int kind, bool force,
                      const char *FuncName) {
  if (!PLIV_smooth_talks(cs)) return;
  const int kth = cs->Kth;
  if (force) cs->Kth = 1;
  const bool ok = PLIV_SendToPliv(SO, cs, const_cast<float *>(values), kind, 1);
  // Restored before the result is tested, so a failed send leaves the link's own count in place
  // too.
  if (force) cs->Kth = kth;
  if (!ok) PLIV_SL_Warn("Failed in PLIV_SendToPliv\nCommunication halted.");
}
