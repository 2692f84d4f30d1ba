/*
 * Picks the surfaces to send by walking the object list once per priority pass and appending the
 * index of each surface that fits. A surface is marked taken when added, so the last pass, which
 * accepts any side and type, adds just what the first four left. Within a pass the indices keep
 * their list order.
 */
#include "viewer/engine/volume_viewer_surfaces.h"

#include <cstdlib>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/surface_bound_objects.h"

int *PLIV_FormSOListToSendToORNU(const PLIV_DO *dov, int N_dov, int *N_ind) {
  static const char FuncName[] = "PLIV_FormSOListToSendToORNU";
  if (N_ind) *N_ind = 0;
  // Room for at least one int is requested, since malloc may return null for a size of zero.
  auto *ind = static_cast<int *>(std::malloc((N_dov > 0 ? N_dov : 1) * sizeof(int)));
  if (ind == nullptr || dov == nullptr) {
    if (ind == nullptr) PLIV_SL_Crit("Failed to allocate");
    return ind;
  }
  std::vector<char> taken(N_dov, 0);
  auto surface = [&](int i) -> const PLIV_SurfaceObject * {
    return dov[i].ObjectType == SO_type ? static_cast<const PLIV_SurfaceObject *>(dov[i].OP) : nullptr;
  };
  auto sendable = [](const PLIV_SurfaceObject *SO) {
    return SO && !SO->SentToOrnu && SO->AnatCorrect && SO->VolPar != nullptr;
  };
  // Surfaces with side and typical value (3, -1), (2, 1), (2, -1) at indices 0, 1, 2 come out as
  // 2, 1, 0.
  const struct {
    int side, typical;
    bool any;
  } passes[] = {{2, -1, false}, {2, 1, false}, {3, -1, false}, {3, 1, false}, {0, 0, true}};
  int n = 0;
  for (int p = 0; p < 5; ++p) {
    for (int i = 0; i < N_dov; ++i) {
      const PLIV_SurfaceObject *SO = surface(i);
      if (!sendable(SO) || taken[i]) continue;
      if (PLIV_ExcludeFromSendToOrnu(SO)) {
        // An excluded surface is never marked taken and turns up in every pass, so the note is
        // limited to the first.
        if (p == 0)
          PLIV_S_Note("State %s not sent to ORNU per exclusion in env %s\n", SO->State ? SO->State : "",
                      "PLIV_DoNotSendStates");
        continue;
      }
      if (!passes[p].any && (SO->Side != passes[p].side || PLIV_isTypicalSOforVolSurf(SO) != passes[p].typical))
        continue;
      taken[i] = 1;
      ind[n++] = i;
    }
  }
  if (n == 0) {
    bool sent_before = false;
    for (int i = 0; i < N_dov; ++i)
      if (const PLIV_SurfaceObject *SO = surface(i); SO && SO->SentToOrnu) sent_before = true;
    if (!sent_before) n = -1;
  }
  if (N_ind) *N_ind = n;
  return ind;
}
