/*
 * Selects the objects a viewer holds by walking its RegistDO list, whose iDO values are indices
 * into the object vector, and testing kind, group and visibility. One template does the walking,
 * counting and filling for the list selectors, which differ only in their test. The vector passed
 * in must be the one those indices were made for. The listings of objects with a surface
 * controller walk PLIVg_DOv directly instead of a viewer's list.
 */
#include "viewer/objects/registered_objects.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_states.h"
#include "viewer/objects/surface_relations.h"

namespace {

// The four conditions of a visible surface; lr_passes says whether side 1
// ("LR") passes outright.
bool surface_visible(const PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO, bool lr_passes) {
  if (SO == nullptr || !SO->Show) return false;
  // A surface's PolyMode 0 defers to the viewer: 0 with a viewer at 4 is hidden, 1 with the same
  // viewer is not.
  if (SO->PolyMode == 4 || (SO->PolyMode == 0 && sv->PolyMode == 4)) return false;
  // TransMode works the same way: the viewer's value counts only while the surface's own is 0.
  if (SO->TransMode == 0 && sv->TransMode == 17) return false;
  switch (SO->Side) {
    case -1:
    case 0: return true;
    case 1: return lr_passes;
    case 2: return sv->ShowLeft != 0;
    case 3: return sv->ShowRight != 0;
    default: return false;
  }
}

template <class F>
int over_registered(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int *list, F keep) {
  // The list receives indices in registration order and needs room for up to N_DO of them. With
  // iDO values 4, -1, 2 and both real entries kept, it holds 4, 2 and the result is 2. A null list
  // only counts.
  if (sv == nullptr || dov == nullptr || sv->RegistDO == nullptr) return 0;
  int n = 0;
  for (int k = 0; k < sv->N_DO; ++k) {
    const int i = sv->RegistDO[k].iDO;
    // Negative indices must be dropped before keep runs, since the tests use i to index dov.
    if (i < 0) continue;
    if (keep(i)) {
      if (list) list[n] = i;
      ++n;
    }
  }
  return n;
}

bool in_group(const PLIV_SurfaceViewer *sv, const PLIV_DO &d) {
  // A viewer without a current group name has no surface in its group, so the surface lists come
  // out empty.
  return d.ObjectType == SO_type && sv->CurGroupName != nullptr && PLIV_isSO_G(d, sv->CurGroupName);
}

}  // namespace

bool PLIV_SV_RegisteredDO_Refresh(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr) return false;
  return PLIV_RegistDO_Refresh(sv->RegistDO, &sv->N_DO);
}

int PLIV_RegisteredSOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int *SO_IDs) {
  return over_registered(sv, dov, SO_IDs, [&](int i) { return in_group(sv, dov[i]); });
}

int PLIV_VisibleSOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int *SO_IDs, int points) {
  return over_registered(sv, dov, SO_IDs, [&](int i) {
    if (!in_group(sv, dov[i])) return false;
    const auto *SO = static_cast<const PLIV_SurfaceObject *>(dov[i].OP);
    // A nonzero points also drops surfaces whose own PolyMode is 3; the viewer's PolyMode is not
    // consulted for that.
    return surface_visible(sv, SO, true) && !(points && SO->PolyMode == 3);
  });
}

int PLIV_VisibleMDOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int *MDO_IDs) {
  return over_registered(sv, dov, MDO_IDs, [&](int i) {
    if (dov[i].ObjectType != MASK_type || dov[i].OP == nullptr) return false;
    const auto *m = static_cast<const PLIV_MaskDO *>(dov[i].OP);
    // A mask is as visible as the surface it refers to, and one without a surface is left out. The
    // surface's group is not tested.
    return std::strcmp(m->mtype, "VURAZO") != 0 && surface_visible(sv, m->SO, true);
  });
}

int PLIV_Selectable_ADOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov, int *idx) {
  return over_registered(sv, dov, idx, [&](int i) {
    // N_dov bounds the registered indices here, before dov is read.
    if (i >= N_dov) return false;
    switch (dov[i].ObjectType) {
      case SO_type: return in_group(sv, dov[i]) && surface_visible(sv, static_cast<const PLIV_SurfaceObject *>(dov[i].OP), true);
      case VO_type:
      case TRACT_type:
      case MASK_type:
      case CDOM_type: return true;
      case GRAPH_LINK_type: {
        const char *st = PLIV_DO_state(&dov[i]);
        // The state of a graph link that is not "G3D" begins with its variant, so comparing nine
        // characters rejects "TheShadow_<label>" whatever the label.
        return st != nullptr && std::strncmp(st, "TheShadow", 9) != 0;
      }
      default: return false;
    }
  });
}

bool PLIV_iDO_is_CentreKind(int i) {
  if (PLIVg_DOv == nullptr || i < 0 || i >= PLIVg_N_DOv) return false;
  switch (PLIVg_DOv[i].ObjectType) {
    case SO_type: case VO_type: case TRACT_type: case GRAPH_LINK_type: case MASK_type: case CDOM_type: return true;
    default: return false;
  }
}

bool PLIV_isVisibleDO(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, const void *ado) {
  static const char FuncName[] = "PLIV_isVisibleDO";
  // The kind is read from the first int of the object, so ado must begin with its type code. Null
  // becomes -1 and ends in the default case with an error.
  const int tp = ado ? *static_cast<const int *>(ado) : -1;
  switch (tp) {
    // These kinds count as visible without a look at the viewer, so sv and dov may be null for
    // them.
    case VO_type: case TRACT_type: case GRAPH_LINK_type: case MASK_type: case CDOM_type: return true;
    case SO_type:
      if (sv == nullptr || dov == nullptr || sv->RegistDO == nullptr) return false;
      for (int k = 0; k < sv->N_DO; ++k) {
        const int i = sv->RegistDO[k].iDO;
        // Passing false makes a surface of Side 1 not visible here, although PLIV_VisibleSOs,
        // which passes true, can list it.
        if (i >= 0 && dov[i].OP == ado && in_group(sv, dov[i]) &&
            surface_visible(sv, static_cast<const PLIV_SurfaceObject *>(ado), false))
          return true;
      }
      return false;
    case GDSET_type: PLIV_S_Err("Can't judge this without variant"); return false;
    default: PLIV_S_Err("Nothing to do with %s\n", PLIV_ObjectTypeCode2ObjectTypeName(tp)); return false;
  }
}

bool PLIV_isRegisteredADO(const PLIV_SurfaceViewer *sv, const void *ado) {
  return PLIV_isRegisteredDO(sv, PLIVg_DOv, ado);
}

bool PLIV_isRegisteredDO(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, const void *ado) {
  if (sv == nullptr || dov == nullptr || sv->RegistDO == nullptr || ado == nullptr) return false;
  for (int k = 0; k < sv->N_DO; ++k) {
    const int i = sv->RegistDO[k].iDO;
    // Objects are compared by address, not by identifier code, and neither group nor visibility
    // plays a part.
    if (i >= 0 && dov[i].OP == ado) return true;
  }
  return false;
}

bool PLIV_isRegisteredSO(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, const void *SO) {
  return PLIV_isRegisteredDO(sv, dov, SO);
}

int PLIV_ADOs_WithSurfCont(const PLIV_DO *dov, int n, int *list) {
  int c = 0;
  // The indices listed refer to PLIVg_DOv, and the scan stops at the smaller of n and its count.
  for (int i = 0; PLIVg_DOv != nullptr && i < n && i < PLIVg_N_DOv; ++i)
    if (PLIV_ADO_Cont(PLIVg_DOv[i].OP) != nullptr) {
      if (list) list[c] = i;
      ++c;
    }
  return c;
}

int PLIV_ADOs_WithUniqueSurfCont(const PLIV_DO *dov, int n, int *list) {
  std::vector<const void *> seen;
  int c = 0;
  for (int i = 0; PLIVg_DOv != nullptr && i < n && i < PLIVg_N_DOv; ++i) {
    const void *cont = PLIV_ADO_Cont(PLIVg_DOv[i].OP);
    if (cont == nullptr) continue;
    bool dup = false;
    // The first object with a given controller represents it: for controllers A, B, A at indices
    // 0, 1, 2 the list is 0, 1 and the count 2.
    for (const void *s : seen) dup = dup || s == cont;
    if (dup) continue;
    seen.push_back(cont);
    if (list) list[c] = i;
    ++c;
  }
  // One shared window shows at most its notebook's pages (only when the
  // window exists).
  if (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr && PLIVg_CF->X->UseSameSurfCont &&
      PLIVg_CF->X->SharedContNotebook != nullptr) {
    // Only the returned count is capped, after the list has been filled: five controllers with a
    // last page of 3 return 3, but five indices were written. The list therefore needs room for
    // the uncapped number. A negative last page leaves the count as it is.
    const int last = PLIV_controller_window_queries().shared_notebook_last_page();
    if (last >= 0 && c > last) c = last;
  }
  return c;
}
