/*
 * Goes through a viewer's registered objects and recomputes the normals of its surfaces, provided
 * the current view is pried. The pointer input calls it through the hook installed at the end.
 */
#include "viewer/wiring/prying_normals.h"

#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/display_coordinates.h"

namespace {

bool pried(const PLIV_SurfaceViewer *sv) {
  // StdView has to lie in 0..N_GVS-1 before it may index GVS; otherwise the viewer counts as not
  // pried.
  if (sv->GVS == nullptr || sv->StdView < 0 || sv->StdView >= sv->N_GVS) return false;
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  for (int k = 0; k < 3; ++k)
    if (g.LHpry[k] != 0.0f || g.LHpry0[k] != 0.0f) return true;
  return false;
}

void recompute(PLIV_SurfaceViewer *sv) {
  if (!pried(sv) || PLIVg_DOv == nullptr) return;
  for (int k = 0; k < sv->N_DO; ++k) {
    const int i = sv->RegistDO[k].iDO;
    // iDO is an index into the common vector, and the type check must come before OP is cast to a
    // surface.
    if (i < 0 || i >= PLIVg_N_DOv || PLIVg_DOv[i].ObjectType != SO_type) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    PLIV_VisX_Pointers4Display(SO, 1);
    PLIV_RecomputeDisplayNormals(SO);
    PLIV_VisX_Pointers4Display(SO, 0);
  }
}

}  // namespace

bool PLIV_RecomputeNormsPrying(PLIV_SurfaceViewer *sv) {
  if (sv != nullptr) {
    recompute(sv);
    return true;
  }
  for (int v = 0; PLIVg_SVv != nullptr && v < PLIVg_N_SVv; ++v) recompute(&PLIVg_SVv[v]);
  return true;
}

void PLIV_install_prying_normals(void) {
  PLIV_PointerInputHooks h = PLIV_pointer_input_hooks();
  h.recompute_prying_normals = PLIV_RecomputeNormsPrying;
  PLIV_install_pointer_input(h);
}
