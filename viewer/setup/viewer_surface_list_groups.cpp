/*
 * Gives a viewer its current group and builds its view states from the objects of a vector.
 * PLIV_RegisterSpecSO walks the vector twice through placement, which decides for both passes
 * whether an object counts and where it belongs: the first pass finds or appends states and counts
 * members, the second fills the member arrays sized in between. Switching of states and groups
 * goes through one process-wide table, g_switches, which starts with routines that change just the
 * viewer record.
 */
#include "viewer/setup/viewer_surface_list_groups.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/view/view_states.h"

namespace {

// The state name, group and anatomical flag of a counted object; false for
// an object that is not counted.
struct Placement {
  // Both names are borrowed pointers; PLIV_RegisterSpecSO copies them when it makes a new state.
  const char *state = nullptr;
  const char *group = nullptr;
  int anat = 0;
};

bool placement(const PLIV_SurfSpecFile *spec, const PLIV_DO *dov, int i, Placement *p) {
  switch (dov[i].ObjectType) {
    case SO_type: {
      // A surface of another group is passed over without an error. The other kinds below are not
      // held to the .spec file's group and join the group they name themselves.
      if (!PLIV_isSO_G(dov[i], spec->Group[0])) return false;
      const auto *SO = static_cast<const PLIV_SurfaceObject *>(dov[i].OP);
      *p = Placement{SO->State, SO->Group, SO->AnatCorrect ? 1 : 0};
      return true;
    }
    // These lookups take the index alone, not dov, so i has to stand for the same object in the
    // vector they consult.
    case VO_type:
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type:
    case CDOM_type:
      *p = Placement{PLIV_DO_state_name(i), PLIV_DO_group_name(i), PLIV_DO_anat_correct(i) ? 1 : 0};
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// sv takes the group of a surface (named group).
bool adopt_surface_group(PLIV_SurfaceViewer *sv, const char *group) {
  static const char FuncName[] = {"PLIV_AdoptSurfGroup"};
  // A missing group is refused here because the name itself is copied later (copy_from_list is
  // false), and strdup needs a text.
  if (sv == nullptr || group == nullptr) {
    PLIV_SL_Err("Bad, unexpected error.\nGroup was not found");
    return false;
  }
  return PLIV_ViewerTakesGroup(sv, group, false, FuncName);
}

bool take_state(PLIV_DO *, int, PLIV_SurfaceViewer *sv, int s, const char *) {
  sv->iState = s;
  // State is borrowed from the view state's Name and is not freed through the viewer.
  sv->State = sv->VSv[s].Name;
  return true;
}

constexpr PLIV_ViewerSwitches kHeadless = {.switch_state = take_state, .switch_groups = adopt_surface_group};
PLIV_ViewerSwitches g_switches = kHeadless;

}  // namespace

bool PLIV_AdoptSurfGroup(PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO) {
  return adopt_surface_group(sv, SO != nullptr ? SO->Group : nullptr);
}

void PLIV_install_viewer_switches(const PLIV_ViewerSwitches &switches) {
  g_switches = ORNU_with_defaults(switches, kHeadless);
}
const PLIV_ViewerSwitches &PLIV_viewer_switches(void) { return g_switches; }

bool PLIV_RegisterSpecSO(const PLIV_SurfSpecFile *spec, PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov,
                         int view_option) {
  static const char FuncName[] = {"PLIV_RegisterSpecSO"};
  (void)view_option;
  if (spec == nullptr || spec->N_GroupCount != 1 || spec->Group == nullptr || spec->Group[0] == nullptr) {
    PLIV_SL_Err("A spec file is to have 1 and only 1 group in it");
    return false;
  }
  if (sv == nullptr || dov == nullptr) return false;
  // counting pass: states are found or appended, members counted
  for (int i = 0; i < N_dov; ++i) {
    Placement p;
    if (!placement(spec, dov, i, &p)) continue;
    if (p.state == nullptr || p.group == nullptr) {
      PLIV_SL_Err("Sent me SO (%s) with null State (%s) or null Group (%s)!\n", PLIV_ADO_sLabel(dov[i].OP),
                  p.state ? p.state : "NULL", p.group ? p.group : "NULL");
      return false;
    }
    const int s = PLIV_WhichState(p.state, sv, p.group);
    if (s >= 0) {
      ++sv->VSv[s].N_MembDO;
      continue;
    }
    if (!PLIV_New_ViewState(sv)) return false;
    // Name and Group are owned by the state and released by PLIV_Free_ViewState.
    PLIV_ViewState &vs = sv->VSv[sv->N_VSv - 1];
    vs.Name = ::strdup(p.state);
    vs.Group = ::strdup(p.group);
    if (vs.Name == nullptr || vs.Group == nullptr) {
      PLIV_S_Err("Failed to allocate for csv->VSv[csv->N_VSv-1].Name or .Group.");
      return false;
    }
    // The object that causes a state to be made sets its anatomical flag; later members do not
    // change it.
    vs.AnatCorrect = p.anat;
    vs.N_MembDO = 1;
  }
  // allocation pass
  for (int s = 0; s < sv->N_VSv; ++s) {
    PLIV_ViewState &vs = sv->VSv[s];
    // A state found with members keeps its old count during the counting pass, so the array may be
    // larger than needed: 2 old members and 3 objects give room for 5, and N_MembDO ends at 3. At
    // least one element is asked for, since realloc with size 0 may return null and look like a
    // failure.
    const size_t n = vs.N_MembDO > 0 ? size_t(vs.N_MembDO) : 1;
    auto *m = static_cast<PLIV_DO_Ref *>(std::realloc(vs.MembDO, n * sizeof(PLIV_DO_Ref)));
    if (m == nullptr) {
      PLIV_S_Err("Failed to allocate for csv->VSv[i].MembDO.\n");
      return false;
    }
    vs.MembDO = m;
    // From here the count serves as the write position of the filling pass.
    vs.N_MembDO = 0;
  }
  // filling pass
  for (int i = 0; i < N_dov; ++i) {
    Placement p;
    if (!placement(spec, dov, i, &p)) continue;
    const int s = PLIV_WhichState(p.state, sv, p.group);
    if (s < 0) {
      PLIV_SL_Err("This should not be.\nFailed to find %s %s in csv\n", p.state, p.group);
      return false;
    }
    PLIV_DO_Ref &r = sv->VSv[s].MembDO[sv->VSv[s].N_MembDO++];
    r.iDO = i;
    const char *id = PLIV_ADO_idcode(dov[i].OP);
    // An identifier too long for the field is cut, and a missing one becomes an empty text.
    std::snprintf(r.idcode_str, sizeof r.idcode_str, "%s", id ? id : "");
  }
  return true;
}
