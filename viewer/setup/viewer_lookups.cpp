/*
 * Finds a viewer for an object, or an object for a viewer, by scanning the global arrays PLIVg_SVv
 * and PLIVg_DOv. The viewer searches all run first_open with a different test, and
 * PLIV_BestViewerForADO tries them from the strictest to the loosest. The searches for an object
 * start from the viewer's focus, and some fall back to other objects when it does not serve.
 * Visibility and open controllers are asked through g_hooks, which answers false until real hooks
 * are installed.
 */
#include "viewer/setup/viewer_lookups.h"

#include <cstdio>
#include <cstring>

#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/log/report.h"
#include "surface/log/plain_report.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"

namespace {

bool nothing_visible(PLIV_SurfaceViewer *, void *) { return false; }
bool no_controller(void *) { return false; }
constexpr PLIV_ViewerQueryHooks kHeadless = {.is_visible = nothing_visible, .controller_open = no_controller};
// One record for the whole process. It starts with both members set, so visible and cont_open can
// call through it without a null test.
PLIV_ViewerQueryHooks g_hooks = kHeadless;

void *focus_of(const PLIV_SurfaceViewer *sv, int *kind) {
  // Focus_DO_ID is an index into PLIVg_DOv and is checked against the present count. kind is
  // written only when the index is valid, so a caller presets it.
  if (sv == nullptr || PLIVg_DOv == nullptr || sv->Focus_DO_ID < 0 || sv->Focus_DO_ID >= PLIVg_N_DOv) return nullptr;
  if (kind != nullptr) *kind = PLIVg_DOv[sv->Focus_DO_ID].ObjectType;
  return PLIVg_DOv[sv->Focus_DO_ID].OP;
}

bool visible(PLIV_SurfaceViewer *sv, const void *ado) { return g_hooks.is_visible(sv, const_cast<void *>(ado)); }

bool cont_open(const void *ado) { return g_hooks.controller_open(const_cast<void *>(ado)); }

// Viewers are tried in array order and the first open one that passes wins; closed or shaded ones
// are not put to the test.
template <typename Test>
PLIV_SurfaceViewer *first_open(const Test &test) {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIV_isViewerOpen(&PLIVg_SVv[i]) && test(&PLIVg_SVv[i])) return &PLIVg_SVv[i];
  return nullptr;
}

// Focus alone is not enough: the object must also be visible in that viewer, so with the headless
// hooks this finds nothing.
PLIV_SurfaceViewer *in_focus(const void *ado) {
  return ado == nullptr ? nullptr : first_open([ado](PLIV_SurfaceViewer *sv) {
    return visible(sv, ado) && focus_of(sv, nullptr) == ado;
  });
}
PLIV_SurfaceViewer *is_visible(const void *ado) {
  return ado == nullptr ? nullptr : first_open([ado](PLIV_SurfaceViewer *sv) { return visible(sv, ado); });
}
// Asks no hook, so unlike the two searches above it can succeed with the headless hooks.
PLIV_SurfaceViewer *registered(const void *ado) {
  return ado == nullptr ? nullptr
                        : first_open([ado](PLIV_SurfaceViewer *sv) { return PLIV_isRegisteredADO(sv, ado); });
}

}  // namespace

void PLIV_install_viewer_query_hooks(const PLIV_ViewerQueryHooks &hooks) {
  // Members left null are filled from kHeadless, which keeps every pointer in g_hooks callable.
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_ViewerQueryHooks &PLIV_viewer_query_hooks(void) { return g_hooks; }

bool PLIV_isViewerOpen(const PLIV_SurfaceViewer *sv) {
  return sv != nullptr && !sv->isShaded && sv->X != nullptr && sv->X->TOPLEVEL != nullptr;
}

PLIV_SurfaceViewer *PLIV_OneViewerWithSOinFocus(const PLIV_SurfaceObject *SO) { return in_focus(SO); }
PLIV_SurfaceViewer *PLIV_OneViewerWithADOinFocus(const void *ado) { return in_focus(ado); }
PLIV_SurfaceViewer *PLIV_OneViewerWithSOVisible(const PLIV_SurfaceObject *SO) { return is_visible(SO); }
PLIV_SurfaceViewer *PLIV_OneViewerWithADOVisible(const void *ado) { return is_visible(ado); }
PLIV_SurfaceViewer *PLIV_OneViewerWithSORegistered(const PLIV_SurfaceObject *SO) { return registered(SO); }
PLIV_SurfaceViewer *PLIV_OneViewerWithADORegistered(const void *ado) { return registered(ado); }

PLIV_SurfaceViewer *PLIV_BestViewerForADO(const void *ado) {
  static const char FuncName[] = "PLIV_BestViewerForADO";
  if (PLIVg_SVv == nullptr) return nullptr;
  if (ado == nullptr) return &PLIVg_SVv[0];
  const int t = PLIV_ADO_type(ado);
  switch (t) {
    case SO_type:
    case VO_type:
    case GDSET_type:
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type:
    case CDOM_type:
      // From strictest to loosest: in focus and visible, then visible, then merely registered.
      if (PLIV_SurfaceViewer *sv = in_focus(ado)) return sv;
      if (PLIV_SurfaceViewer *sv = is_visible(ado)) return sv;
      if (PLIV_SurfaceViewer *sv = registered(ado)) return sv;
      // The last resort is the first viewer, whether or not it is open.
      return &PLIVg_SVv[0];
    default:
      PLR_Err("Not ready for %s\n", PLIV_ObjectTypeCode2ObjectTypeName(t));
      return &PLIVg_SVv[0];
  }
}

PLIV_SurfaceObject *PLIV_SV_Focus_SO(const PLIV_SurfaceViewer *sv) {
  int kind = -1;
  void *op = focus_of(sv, &kind);
  // A focus object of another type gives null, not a cast to the wrong type.
  return op != nullptr && kind == SO_type ? static_cast<PLIV_SurfaceObject *>(op) : nullptr;
}

void *PLIV_SV_Focus_ADO(const PLIV_SurfaceViewer *sv) { return focus_of(sv, nullptr); }

PLIV_SurfaceObject *PLIV_SV_Focus_SO_or_any(const PLIV_SurfaceViewer *sv, int *dov_id) {
  if (dov_id != nullptr) *dov_id = -1;
  if (PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv)) {
    if (dov_id != nullptr) *dov_id = sv->Focus_DO_ID;
    return SO;
  }
  // Reached also when the focus is on something other than a surface; the surface found then need
  // not be related to sv.
  return static_cast<PLIV_SurfaceObject *>(PLIV_findanySOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id));
}

void *PLIV_any_ADO(int *dov_id) {
  if (dov_id != nullptr) *dov_id = -1;
  if (void *op = PLIV_findanySOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id)) return op;
  // The index is put back to -1 after each failed search. A graph dataset comes from DsetList and
  // not from the object vector, so it is returned with -1.
  if (dov_id != nullptr) *dov_id = -1;
  if (PLIVg_CF != nullptr && PLIVg_CF->DsetList != nullptr)
    if (PLIV_DSET *d = PLIV_FindDset_eng("NA", PLIVg_CF->DsetList, nullptr, "isGraphDset")) return d;
  if (void *op = PLIV_findanyVOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id)) return op;
  if (dov_id != nullptr) *dov_id = -1;
  if (void *op = PLIV_findanyTDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id)) return op;
  if (dov_id != nullptr) *dov_id = -1;
  return nullptr;
}

void *PLIV_SV_Focus_any_ADO(const PLIV_SurfaceViewer *sv, int *dov_id) {
  if (dov_id != nullptr) *dov_id = -1;
  if (void *op = PLIV_SV_Focus_ADO(sv)) {
    if (dov_id != nullptr) *dov_id = sv->Focus_DO_ID;
    return op;
  }
  return PLIV_any_ADO(dov_id);
}

void *PLIV_any_ADO_with_open_Cont(int *dov_id, int ot) {
  if (dov_id != nullptr) *dov_id = -1;
  // The order is a ranking and outweighs the place in the vector: with an open graph link at 0 and
  // an open surface at 3, the surface is returned and dov_id is 3.
  static const int all_kinds[] = {SO_type, GRAPH_LINK_type, VO_type, TRACT_type, CDOM_type};
  const int one[] = {ot};
  const int *kinds = ot == -1 ? all_kinds : one;
  const int nk = ot == -1 ? 5 : 1;
  for (int k = 0; k < nk; ++k) {
    for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv; ++i) {
      if (PLIVg_DOv[i].ObjectType != kinds[k] || !cont_open(PLIVg_DOv[i].OP)) continue;
      if (dov_id != nullptr) *dov_id = i;
      return PLIVg_DOv[i].OP;
    }
  }
  return nullptr;
}

void *PLIV_SV_ADO_with_open_Cont(const PLIV_SurfaceViewer *sv, int *dov_id, int ot) {
  if (dov_id != nullptr) *dov_id = -1;
  void *op = PLIV_SV_Focus_ADO(sv);
  // ot plays no part here: a focus object with an open controller is returned whatever its type,
  // and ot limits only the fallback search.
  if (op != nullptr && cont_open(op)) {
    if (dov_id != nullptr) *dov_id = sv->Focus_DO_ID;
    return op;
  }
  return PLIV_any_ADO_with_open_Cont(dov_id, ot);
}
