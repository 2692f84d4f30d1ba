/*
 * Keeps a viewer's RegistDO list, and what depends on it, in step with the object vector.
 * PLIV_RegisterDO checks the index and the viewer, then hands each target viewer to register_one,
 * which picks a path by object type, adds the entry through append, asks for a colour list where
 * the type needs one and refreshes the title. PLIV_UnRegisterDO takes the entry out again and
 * leaves the members of the view states as they are. Entries refer to objects by their index in
 * DOv and carry a copy of the identifier code. The functions at the end build short text reports
 * on the heap.
 */
#include "viewer/setup/viewer_registration.h"

#include <cstdlib>
#include <cstring>

#include "runtime/text_buffer.h"
#include "runtime/trace.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_reports.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/setup/state_choice.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/view/view_states.h"

namespace {

// Passes the half-open range of used slots, so what lies past N_DO is not looked at.
bool in_regist(const PLIV_SurfaceViewer *sv, int dov_id) {
  return PLIV_whichRegistDO(sv->RegistDO, sv->RegistDO + sv->N_DO, dov_id) >= 0;
}

// Appends {dov_id, code} to RegistDO unless it is there; false when the
// list is full.
bool append(PLIV_SurfaceViewer *sv, int dov_id) {
  static const char FuncName[] = "PLIV_RegisterDO";
  // Tested before the capacity, so an object already listed succeeds even when the list is full.
  if (in_regist(sv, dov_id)) return true;
  if (sv->N_DO >= PLIV_MAX_REGISTERED_DO) {
    PLR_Err("No room for more than %d registered objects", PLIV_MAX_REGISTERED_DO);
    return false;
  }
  // N_DO grows only after both tests, so a refused object leaves the list unchanged. With N_DO at
  // 3 the entry goes into slot 3 and N_DO becomes 4.
  PLIV_RegisteredDO &r = sv->RegistDO[sv->N_DO++];
  r.iDO = dov_id;
  const char *id = PLIV_ADO_idcode(DOv[dov_id].OP);
  std::snprintf(r.idcode_str, sizeof r.idcode_str, "%s", id != nullptr ? id : "");
  return true;
}

// Makes the object a member of one view state, growing MembDO by one entry. An object already
// there is left alone, so registering twice adds no duplicate. False only when memory runs out.
bool add_member(PLIV_ViewState &vs, int dov_id) {
  for (int m = 0; m < vs.N_MembDO; ++m)
    if (vs.MembDO[m].iDO == dov_id) return true;
  auto *p = static_cast<PLIV_RegisteredDO *>(std::realloc(vs.MembDO, sizeof(PLIV_RegisteredDO) * (vs.N_MembDO + 1)));
  // A failed realloc leaves the old block valid, so MembDO is replaced only after this test and
  // the state keeps its members.
  if (p == nullptr) return false;
  vs.MembDO = p;
  PLIV_RegisteredDO &r = vs.MembDO[vs.N_MembDO++];
  r.iDO = dov_id;
  const char *id = PLIV_ADO_idcode(DOv[dov_id].OP);
  std::snprintf(r.idcode_str, sizeof r.idcode_str, "%s", id != nullptr ? id : "");
  return true;
}

// Registers an object with one viewer. Surfaces go straight into RegistDO. Anatomically correct
// objects of the other listed kinds join every anatomically correct state, but enter RegistDO only
// if the viewer shows such a state now. The caller has already checked the index and that OP is
// not null.
bool register_one(int dov_id, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_RegisterDO";
  const PLIV_DO &e = DOv[dov_id];
  switch (e.ObjectType) {
    case SO_type:
      if (in_regist(sv, dov_id)) return true;
      if (!append(sv, dov_id)) return false;
      if (PLIV_isSO(e) && !PLIV_FillColorList(sv, e.OP)) {
        std::fprintf(stderr, "Error %s: Failed in PLIV_FillColorList.\n", FuncName);
        return false;
      }
      PLIV_UpdateViewerTitle(sv);
      return true;
    case VO_type:
    case TRACT_type:
    case MASK_type:
    case CDOM_type:
    case GRAPH_LINK_type: {
      const bool anat = PLIV_DO_anat_correct(dov_id);
      // Such a graph link is shown in the state that bears its name, not in the anatomical ones.
      // The last argument 1 asks for a missing state to be added.
      if (e.ObjectType == GRAPH_LINK_type && !anat) {
        (void)PLIV_Which_iDO_State(dov_id, sv, 1);
        // Only a viewer that shows this state now lists the object; in another state the call
        // still succeeds and RegistDO stays as it is.
        if (sv->State != nullptr && PLIV_DO_state_name(dov_id) != nullptr &&
            std::strcmp(sv->State, PLIV_DO_state_name(dov_id)) == 0) {
          if (!append(sv, dov_id)) return false;
          if (!PLIV_FillColorList(sv, e.OP)) {
            PLR_Err("Failed in PLIV_FillColorList.");
            return false;
          }
        }
        PLIV_UpdateViewerTitle(sv);
        return true;
      }
      if (!anat) {
        PLR_Err(
            "Tracts are supposed to be anatomically correct\nIf this is not an error, you'll need to put in\n"
            "a block here that parallels what is not with \nanatomically incorrect GLDOs above.");
        return false;
      }
      // A state is asked for only when the viewer has no anatomically correct one; without any,
      // the loop below would find nothing to add the object to.
      if (PLIV_FirstGoodAnatCorrState(sv) < 0 && PLIV_Which_iDO_State(dov_id, sv, 1) < 0) {
        PLR_Err("State could not be added!!!");
        return false;
      }
      for (int s = 0; s < sv->N_VSv; ++s)
        if (sv->VSv[s].AnatCorrect && !add_member(sv->VSv[s], dov_id)) {
          PLR_Crit("Failed to allocate");
          return false;
        }
      // RegistDO follows the state now showing, while the membership added above holds for the
      // states not showing too.
      if (PLIV_SV_State_isAnatCorrect(sv)) {
        if (!append(sv, dov_id)) return false;
        if (!PLIV_FillColorList(sv, e.OP)) {
          PLR_Err("Failed in PLIV_FillColorList.");
          return false;
        }
      }
      PLIV_UpdateViewerTitle(sv);
      return true;
    }
    default:
      if (!append(sv, dov_id)) return false;
      PLIV_UpdateViewerTitle(sv);
      return true;
  }
}

}  // namespace

bool PLIV_RegisterDO(int dov_id, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_RegisterDO";
  if (dov_id < 0) {
    PLR_Err("A negative dov_id!");
    PLR_Note("Negative dov_id bro? What gives?");
    DBG_print_stack(stderr);
    return false;
  }
  if (DOv == nullptr || dov_id >= N_DOv || DOv[dov_id].OP == nullptr) {
    PLR_Err("dov_id %d is not an object of the vector (%d objects)", dov_id, N_DOv);
    return false;
  }
  if (sv != nullptr) {
    // The viewer must be an element of PLIVg_SVv itself; a copy of a record elsewhere in memory is
    // refused.
    const int n = PLIVg_N_SVv < PLIV_MAX_SURF_VIEWERS ? PLIVg_N_SVv : PLIV_MAX_SURF_VIEWERS;
    if (PLIVg_SVv == nullptr || PLIV_WhichSV(sv, PLIVg_SVv, n) < 0) {
      PLR_Note("No SV???");
      DBG_print_stack(stderr);
      PLR_Err("Could not find sv!");
      return false;
    }
    return register_one(dov_id, sv);
  }
  // Having no viewers counts as success, since the loop then does nothing.
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (!register_one(dov_id, &PLIVg_SVv[i])) return false;
  return true;
}

bool PLIV_UnRegisterDO(int dov_id, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_UnRegisterDO";
  if (sv == nullptr || sv->RegistDO == nullptr) return false;
  const int i = PLIV_whichRegistDO(sv->RegistDO, sv->RegistDO + sv->N_DO, dov_id);
  if (i < 0) return true;
  const int last = sv->N_DO - 1;
  // The last entry moves into the gap, so the list stays packed but changes order: taking 5 out of
  // {5, 4, 9} leaves {9, 4}.
  if (i != last) sv->RegistDO[i] = sv->RegistDO[last];
  sv->RegistDO[last].iDO = -1;
  sv->RegistDO[last].idcode_str[0] = '\0';
  sv->N_DO = last;
  // The key of the colour list comes from the object, so this part runs only while the vector
  // still holds it.
  if (DOv != nullptr && dov_id < N_DOv && DOv[dov_id].OP != nullptr) {
    const void *op = DOv[dov_id].OP;
    const int type = PLIV_ADO_type(op);
    // A graph link's colour list goes by the code that PLIV_ADO_FillColorList_Params hands back,
    // where the other types use PLIV_ADO_idcode.
    if (type == GRAPH_LINK_type) {
      int n = -1;
      const char *id = nullptr;
      if (PLIV_ADO_FillColorList_Params(op, &n, &id) && id != nullptr) return PLIV_EmptyColorList(sv, id);
    } else if (type == SO_type) {
      if (!PLIV_EmptyColorList(sv, PLIV_ADO_idcode(op))) {
        PLR_Err("Failed in PLIV_EmptyColorList\n");
        return false;
      }
    } else if (!PLIV_EmptyColorList(sv, PLIV_ADO_idcode(op))) {
      PLR_Err("Failed to empty color list for %s, type %s\n", PLIV_ADO_sLabel(op),
              PLIV_ObjectTypeCode2ObjectTypeName(type));
      return false;
    }
  }
  PLIV_UpdateViewerTitle(sv);
  return true;
}

bool PLIV_UnRegisterDO_idcode(const char *idcode, PLIV_SurfaceViewer *sv) {
  const int k = PLIV_FindDOi_byID(DOv, N_DOv, idcode);
  if (k < 0) return true;
  if (sv != nullptr) return PLIV_UnRegisterDO(k, sv);
  // Results are ignored, so a failure in one viewer does not keep the others from dropping the
  // object.
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) (void)PLIV_UnRegisterDO(k, &PLIVg_SVv[i]);
  return true;
}

// The result is a position in the range, not an object index: looking for 3 in {7, 3, 9} gives 1.
// A null first covers a viewer without a list.
int PLIV_whichRegistDO(const PLIV_RegisteredDO *first, const PLIV_RegisteredDO *last, int dov_id) {
  if (first == nullptr) return -1;
  for (const PLIV_RegisteredDO *p = first; p < last; ++p)
    if (p->iDO == dov_id) return static_cast<int>(p - first);
  return -1;
}

char *PLIV_MaskDOInfo(const void *mask, int detail) {
  (void)detail;
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (mask == nullptr)
    SS = PLIV_StringAppend(SS, "NULL Mask.");
  else
    SS = PLIV_StringAppend_va(SS, "Mask %p\nNo info for masks yet.", mask);
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  char *s = SS->s;
  // Frees the holder only; the text it pointed to now belongs to the caller.
  std::free(SS);
  return s;
}

char *PLIV_VolumeObjectInfo(const void *vo, int detail) {
  (void)detail;
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (vo == nullptr)
    SS = PLIV_StringAppend(SS, "NULL VO.");
  else
    SS = PLIV_StringAppend_va(SS, "VolumeObject %p\nNo info for volumes yet.", vo);
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  char *s = SS->s;
  std::free(SS);
  return s;
}

char *PLIV_TractDOInfo(const void *tdo, int detail) {
  (void)detail;
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (tdo == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL Tract.");
  } else {
    SS = PLIV_StringAppend_va(SS, "Tract %p\n", tdo);
    // The cast is unchecked, so tdo must point to a PLIV_TractDO. The summary is a text of its
    // own, appended and then freed here; free accepts a null one.
    char *net = PLIV_Vandrel_Network_Info(static_cast<const PLIV_TractDO *>(tdo)->net, 2, 5);
    if (net != nullptr) SS = PLIV_StringAppend(SS, net);
    std::free(net);
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  char *s = SS->s;
  std::free(SS);
  return s;
}
