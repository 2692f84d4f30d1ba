/*
 * Tells which group and view state a displayable object belongs to and whether it lies in
 * anatomical space. The answers are worked out from an entry or an object, with index forms over
 * PLIVg_DOv on top, and the installer at the end hands index forms to the view-state code. State
 * texts all share one static buffer, so a caller comparing the states of two objects must copy the
 * first before asking for the second.
 */
#include "viewer/objects/object_states.h"

#include <cstdio>
#include <cstring>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/view/view_states.h"

namespace {

char group_buf[64];
char state_buf[256] = "ANY_ANATOMICAL";

// Null becomes the empty text and longer states are cut to 254 characters. The argument must not
// point into state_buf, because snprintf does not allow its source and target to overlap.
const char *state_text(const char *s) {
  std::snprintf(state_buf, 255, "%s", s ? s : "");
  return state_buf;
}

// The shared range check of the index forms: null for a missing vector or an index outside it,
// without a message.
const PLIV_DO *entry(int i) { return PLIVg_DOv != nullptr && i >= 0 && i < PLIVg_N_DOv ? &PLIVg_DOv[i] : nullptr; }

// The cast is unchecked, so gldo must be null or a graph link; the callers that handle several
// kinds test the kind first.
bool is_g3d(void *gldo) {
  const char *v = gldo ? static_cast<PLIV_GraphLinkDO *>(gldo)->variant : nullptr;
  return v != nullptr && std::strcmp(v, "G3D") == 0;
}

}  // namespace

const char *PLIV_DO_group(const PLIV_DO *dov) {
  if (dov == nullptr) return nullptr;
  if (dov->ObjectType == SO_type && dov->OP != nullptr) {
    // This is the surface's own text, not a copy in group_buf. A surface entry with a null object
    // falls through to "ANY".
    const char *g = static_cast<const PLIV_SurfaceObject *>(dov->OP)->Group;
    return g ? g : "";  // a surface without a group gives the empty text, not null: callers compare it
  }
  std::snprintf(group_buf, sizeof group_buf, "ANY");
  return group_buf;
}

const char *PLIV_DO_state(const PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_DO_state";
  if (dov == nullptr) return nullptr;
  switch (dov->ObjectType) {
    case SO_type: return state_text(dov->OP ? static_cast<const PLIV_SurfaceObject *>(dov->OP)->State : nullptr);
    case VO_type: {
      auto *VO = static_cast<PLIV_VolumeObject *>(dov->OP);
      auto *V = VO ? static_cast<PLIV_VOL_AUX *>(VO->Saux) : nullptr;
      // A volume without its record or state is reported, yet still gets a usable state.
      if (V == nullptr || V->State == nullptr) {
        PLIV_S_Err("Volumes must now have states, defaulting to old style");
        return state_text("ANY_ANATOMICAL");
      }
      return state_text(V->State);
    }
    case TRACT_type:
    case MASK_type:
    case CDOM_type: return state_text("ANY_ANATOMICAL");
    case GRAPH_LINK_type: {
      if (is_g3d(dov->OP)) return state_text("ANY_ANATOMICAL");
      auto *g = static_cast<PLIV_GraphLinkDO *>(dov->OP);
      // Variant "GMATRIX" with label "net" gives "GMATRIX_net", so links that differ in variant or
      // label get different states. A missing variant leaves "_net".
      std::snprintf(state_buf, 255, "%s_%s", g && g->variant ? g->variant : "", PLIV_ADO_sLabel(g));
      return state_buf;
    }
    default: return state_text("ANY");
  }
}

// Index 0 is an object like any other: refusing it would lose the first object's group and state.
const char *PLIV_DO_group_i(int i) { return entry(i) ? PLIV_DO_group(entry(i)) : nullptr; }
const char *PLIV_DO_state_i(int i) { return entry(i) ? PLIV_DO_state(entry(i)) : nullptr; }

int PLIV_ADO_is_AnatCorrect(void *ado) {
  switch (PLIV_ADO_type(ado)) {
    case VO_type:
    case TRACT_type:
    case MASK_type:
    case CDOM_type: return 1;
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->AnatCorrect ? 1 : 0;
    case GRAPH_LINK_type: return is_g3d(ado) ? 1 : 0;
    default: return 0;
  }
}

int PLIV_DO_is_AnatCorrect(const PLIV_DO *dov) { return dov ? PLIV_ADO_is_AnatCorrect(dov->OP) : 0; }

int PLIV_is_iDO_AnatCorrect(int i) {
  static const char FuncName[] = "PLIV_is_iDO_AnatCorrect";
  if (PLIVg_DOv == nullptr) return 0;
  if (i < 0 || i >= PLIVg_N_DOv) {
    // A bad index is reported here, whereas anat_correct below answers false silently.
    PLIV_S_Err("Bad do_id %d, not in [%d %d[ returning 0\n", i, 0, PLIVg_N_DOv);
    return 0;
  }
  return PLIV_ADO_is_AnatCorrect(PLIVg_DOv[i].OP);
}

int PLIV_GLDO_is_G3D(void *gldo) { return is_g3d(gldo) ? 1 : 0; }

int PLIV_N_AnatCorrect_DOs(const PLIV_DO *dov, int N_dov, int *list) {
  // The count passed in is replaced together with the vector, so N_dov does not matter when dov is
  // null.
  if (dov == nullptr) {
    dov = PLIVg_DOv;
    N_dov = PLIVg_N_DOv;
  }
  int n = 0;
  for (int i = 0; dov != nullptr && i < N_dov; ++i)
    if (PLIV_ADO_is_AnatCorrect(dov[i].OP)) {
      // The list needs room for every match, at most N_dov; a call with a null list gives the
      // number first.
      if (list) list[n] = i;
      ++n;
    }
  return n;
}

namespace {
bool anat_correct(int i) { return entry(i) && PLIV_DO_is_AnatCorrect(entry(i)); }
}  // namespace

void PLIV_install_object_state_hooks(void) {
  // The order is state, group, anatomical. The first two have the same type, so swapping them
  // would compile and exchange the answers.
  PLIV_install_object_states({PLIV_DO_state_i, PLIV_DO_group_i, anat_correct});
}
