/*
 * Turns three kinds of link record into viewer state: a received surface made displayable, colours
 * laid on a surface or tract object, and the grid for interactive tracking. The first two find
 * their object by identifier in PLIVg_DOv, so it must stand in that list before the record comes.
 * They change it step by step and then ask for a redraw as an engine command, built by queue and
 * executed by run. A failing step returns false and leaves the earlier steps' changes in place.
 * The installer at the end puts the handlers into the link upcall record.
 */
#include "viewer/link/link_session_handlers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/formats/zarl_datasets.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_markup.h"
#include "surface/geometry/geometry_preparation.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_streams.h"
#include "surface/link/link_upcalls.h"
#include "surface/link/received_surface_list.h"
#include "surface/loading/surface_list_file.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/tracts/tracking_setup.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/colour/explicit_colour_planes.h"
#include "viewer/colour/link_overlay_labels.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/remix.h"
#include "viewer/link/group_correlation_services.h"
#include "viewer/link/link_incoming_handlers.h"
#include "viewer/link/volume_viewer_link.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/setup/viewer_surface_list_groups.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"

namespace {

// A given sv wins; otherwise the first allocated viewer stands in. The result is null when no
// viewer exists, so callers have to test it.
PLIV_SurfaceViewer *first_viewer(void *sv) {
  if (sv != nullptr) return static_cast<PLIV_SurfaceViewer *>(sv);
  return (PLIVg_SVv != nullptr && PLIVg_N_SVv > 0) ? &PLIVg_SVv[0] : nullptr;
}

// Queues one command without fields at the head or tail of *list (made on
// first need); false when it cannot be registered.
bool queue(DList **list, int code, int src, void *srcp, int where) {
  if (*list == nullptr) *list = PLIV_CreateList();
  if (*list == nullptr) return false;
  EngineData *ed = PLIV_InitializeEngineListData(code);
  if (ed == nullptr) return false;
  if (PLIV_RegisterEngineListCommand(*list, ed, SEF_Empty, nullptr, src, srcp, false, where, nullptr) == nullptr) {
    // Only an unregistered command is released here; once registered it belongs to the list. A
    // list made above stays in *list for run to dispose of.
    PLIV_FreeEngineListData(ed);
    return false;
  }
  return true;
}

// Runs *list and releases what is left of it.
bool run(DList **list) {
  // Nothing queued counts as success.
  if (*list == nullptr) return true;
  const bool ok = PLIV_run_engine(list);
  // The engine gets the list by address and may clear the pointer itself, so only a list that is
  // still there is destroyed. Clearing *list afterwards lets the caller reuse the variable for
  // another queue.
  if (*list != nullptr) PLIV_EmptyDestroyList(*list);
  *list = nullptr;
  return ok;
}

// Passes a prepared surface on to the volume viewer (link 0), opening the
// link first when needed.
void send_to_volume_viewer(const char *FuncName, PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *w) {
  // Tested before the link is touched, so a surface without a VolPar opens no connection.
  if (SO->VolPar == nullptr) {
    PLIV_SL_Err("Have no VolPar, cannot send to ORNU!\nCommand ignored.");
    return;
  }
  PLIV_LinkFields *lf = PLIV_link_fields();
  DList *list = nullptr;
  // The command is a toggle, so it is queued only while the link is down; on an open link it would
  // work the wrong way round.
  if (!lf->Connected[0]) {
    if (!queue(&list, SE_ToggleConnected, SES_PlivFromAny, w, SEI_AtHead))
      std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (!run(&list)) std::fprintf(stderr, "Warning %s: PLIV_Engine call failed.\nContinuing...", FuncName);
  }
  // A successful engine run does not prove that the link came up, so the flag itself is read
  // again.
  if (!lf->Connected[0]) {
    std::fprintf(stderr, "Warning %s: Failed to open connection.\nContinuing...", FuncName);
    return;
  }
  list = PLIV_CreateList();
  EngineData *ed = list != nullptr ? PLIV_InitializeEngineListData(SE_SetOrnuThisSurf) : nullptr;
  // One command carries three values: the identifier registers it at the tail, and el then marks
  // the list element into which SEI_In puts the string and the integer.
  DListElmt *el = ed != nullptr ? PLIV_RegisterEngineListCommand(list, ed, SEF_cp, SO->idcode_str, SES_Pliv, nullptr,
                                                                 false, SEI_AtTail, nullptr)
                                : nullptr;
  // A writable array, because the source parameter is a plain void pointer and a string literal
  // would not convert to it.
  char what[] = "NodeList, FaceSetList, NodeNormList";
  int zero = 0;
  if (el == nullptr ||
      PLIV_RegisterEngineListCommand(list, ed, SEF_s, what, SES_Pliv, nullptr, false, SEI_In, el) == nullptr ||
      PLIV_RegisterEngineListCommand(list, ed, SEF_i, &zero, SES_Pliv, nullptr, false, SEI_In, el) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command\nIgnoring ...", FuncName);
    // Without el the list never took ed, so it is released separately; with el it goes with the
    // list.
    if (el == nullptr && ed != nullptr) PLIV_FreeEngineListData(ed);
    if (list != nullptr) PLIV_EmptyDestroyList(list);
    return;
  }
  if (!run(&list)) std::fprintf(stderr, "Warning %s: PLIV_Engine call failed.\nContinuing...", FuncName);
}

// Registers the surface list's group and makes every viewer in use ready
// for the objects.
bool register_with_viewers(const char *FuncName, PLIV_SurfaceObject *SO) {
  int N_Spec = 0;
  PLIV_SurfSpecFile *spec = PLIV_SOGroup_2_Spec(&SO, 1, &N_Spec);
  if (spec == nullptr || N_Spec < 1) {
    PLIV_SL_Err("Failed to register group");
    return false;
  }
  bool ok = PLIV_RegisterSpecGroup(PLIVg_CF, spec);
  if (!ok) PLIV_SL_Err("Failed to register group");
  if (ok && !PLIV_link_quiet())
    std::fprintf(stderr, "%s: Registering surfaces with surface viewers, viewopt = %d...\n", FuncName, 0);
  // The first viewer that fails ends the loop through ok, but control still reaches the release of
  // spec below.
  for (int i = 0; ok && PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (!PLIV_SetupSVforDOs(spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[i], 0)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_SetupSVforDOs function.\n", FuncName);
      ok = false;
    }
  // Each record's own fields go first, then the array that holds all N_Spec records.
  for (int k = 0; k < N_Spec; ++k)
    if (!PLIV_FreeSpecFields(&spec[k])) PLIV_S_Err("Failed to free spec fields");
  std::free(spec);
  return ok;
}

}  // namespace

bool PLIV_zarl_prep_new_surface(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_prep_new_surface"};
  NI_element *nel = static_cast<NI_element *>(nini);
  const char *id = PLIV_zarl_surface_idcode(nel);
  if (id == nullptr) {
    std::fprintf(stderr, "Error %s: surface_idcode missing in nel (%s).\n", FuncName, nel->name ? nel->name : "");
    return false;
  }
  PLIV_SurfaceObject *SO = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id, PLIVg_DOv, PLIVg_N_DOv));
  if (SO == nullptr) {
    std::fprintf(stderr, "Error %s: nel idcode was not found in DOv.\n", FuncName);
    return false;
  }
  // The flag follows from the presence of VolPar alone: 1 with it, 0 without. The same pointer
  // later decides whether the surface can be sent on.
  SO->PLIV_VolPar_Aligned = SO->VolPar != nullptr ? 1 : 0;
  if (!PLIV_PrepSO_GeomProp_GL(SO)) {
    PLIV_S_Err("Failed in PLIV_PrepSO_GeomProp_GL");
    return false;
  }
  // The object count is passed by address because the added mappable surfaces can lengthen the
  // list.
  if (!PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr)) {
    PLIV_S_Err("Failed to add mappable SOs ");
    return false;
  }
  if (!register_with_viewers(FuncName, SO)) return false;
  PLIV_SurfaceViewer *w = first_viewer(sv);
  // Without a viewer the surface is still prepared and its group registered; only the switching is
  // skipped, and w stays null for the steps below.
  if (w != nullptr) {
    const PLIV_ViewerSwitches &switches = PLIV_viewer_switches();
    if (!switches.switch_groups(w, SO->Group)) {
      PLIV_SL_Err("Failed to switch groups!");
      return false;
    }
    // The state is looked up within the viewer's current group, so this has to follow the group
    // switch. A negative index means that the group has no such state.
    const int is = PLIV_WhichState(SO->State, w, w->CurGroupName);
    if (is < 0) {
      PLIV_SL_Err("Failed to find state!");
      return false;
    }
    if (!switches.switch_state(PLIVg_DOv, PLIVg_N_DOv, w, is, w->CurGroupName)) {
      PLIV_SL_Err("Failed to switch states!");
      return false;
    }
  }
  DList *list = nullptr;
  if (!queue(&list, SE_Redisplay_AllVisible, SES_PlivFromAny, w, SEI_AtHead))
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  if (!run(&list)) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return false;
  }
  // Sending comes last, when the surface is ready, and its failures are only printed: the handler
  // still returns true.
  if (NI_get_attribute(nel, "Send2Ornu") != nullptr) send_to_volume_viewer(FuncName, SO, w);
  return true;
}

bool PLIV_zarl_node_colours(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_node_colours"};
  NI_element *nel = static_cast<NI_element *>(nini);
  // An element without rows skips the layout test, since it may have no columns to inspect; it
  // goes on with N = 0 and null column pointers.
  const bool empty = nel->vec_len < 1 || nel->vec_filled < 1;
  // Five columns are required, but the types of only the first four are tested, as the fifth is
  // not used.
  if (!empty && (nel->vec_num != 5 || nel->vec_type[0] != NI_INT || nel->vec_type[1] != NI_BYTE ||
                 nel->vec_type[2] != NI_BYTE || nel->vec_type[3] != NI_BYTE)) {
    std::fprintf(stderr, "%s: PLIV_irgba Bad format\n", FuncName);
    return false;
  }
  const char *id = PLIV_zarl_surface_idcode(nel);
  if (id == nullptr) {
    std::fprintf(stderr, "Error %s: surface_idcode missing in nel (%s).\n", FuncName, nel->name ? nel->name : "");
    return false;
  }
  void *ado = PLIV_whichADOg(id, PLIVg_DOv, PLIVg_N_DOv);
  if (ado == nullptr) {
    PLIV_S_Err("%s: nel idcode is not found in DOv.\n", nel->name ? nel->name : "");
    return false;
  }
  // The kind is read through an untyped pointer, which relies on every displayable object's
  // structure beginning with its integer type code.
  const int kind = *static_cast<const int *>(ado);
  if (kind != SO_type && kind != TRACT_type) {
    PLIV_S_Err("Not ready to receive stuff for %s, only surfs and tracts", PLIV_ADO_Label(ado));
    return false;
  }
  // The braces zero the whole record, so the column pointers stay null unless they are set below.
  PLIV_COLOR_PLANE_DATA cpd = {};
  cpd.Type = 0;
  cpd.Source = 1;
  cpd.dtlvl = 0;
  cpd.N = empty ? 0 : nel->vec_len;
  if (!empty) {
    // The columns are borrowed from the element, not copied here, so nel must outlive the call
    // that fills the plane.
    cpd.NodeIndex = static_cast<int *>(nel->vec[0]);
    cpd.Red = nel->vec[1];
    cpd.Green = nel->vec[2];
    cpd.Blue = nel->vec[3];
  }
  cpd.DimFact = 0.5f;
  cpd.Show = 1;
  cpd.GlobalOpacity = 1.0f;
  cpd.isBackGrnd = 0;
  // The label comes from a pool of ten strings that later calls overwrite, so name serves this
  // call only and must not be stored. A left-side surface gives "lh.FuncOrnu_00".
  const char *name = PLIV_OrnuOverlayLabel(ado, 0);
  int ind = -1;
  // Asked before the plane is filled, because afterwards it exists either way and a new one could
  // not be told from a refreshed one.
  const bool had = PLIV_Fetch_OverlayPointer(ado, name, &ind) != nullptr;
  if (!PLIV_iRGB_to_OverlayPointer(ado, name, &cpd, &ind, PLIVg_DOv, PLIVg_N_DOv,
                                   PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr)) {
    PLIV_SLP_Err("Failed to fetch or create overlay pointer.");
    return false;
  }
  if (!had) {
    // Fetched again to get the plane's pointer, as the call above reports only success and an
    // index. Trouble with the controls does not fail the handler: the colours are already in.
    PLIV_OVERLAYS *fresh = PLIV_Fetch_OverlayPointer(ado, name, &ind);
    if (fresh == nullptr) {
      PLIV_S_Err("Failed to find dset %s", name);
    } else {
      // The new plane gets its controls, the related controllers that show
      // it are refreshed, and a controller on the screen has it shown now.
      const PLIV_ColourPlaneControls &controls = PLIV_colour_plane_controls();
      (void)controls.init_colour_plane_shell(ado, fresh);
      (void)controls.update_colour_plane_shells(ado);
      if (PLIV_ADO_Cont_RemixFlag(ado)) (void)PLIV_Remixedisplay(ado);
    }
  }
  // Done for refreshed planes as well as new ones, since changed colours alone make the mixed
  // result stale in each viewer. Skipped when there are no viewers to mark.
  if (PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 && !PLIV_SetRemixFlag(PLIV_ADO_idcode(ado), PLIVg_SVv, PLIVg_N_SVv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_SetRemixFlag.\n", FuncName);
    return false;
  }
  // The element name tells the sender: "PLIV_irgba" marks the redraw as coming from the volume
  // viewer, while "Node_RGBAb" gets the general source.
  const bool from_volume_viewer = nel->name != nullptr && std::strcmp(nel->name, "PLIV_irgba") == 0;
  DList *list = nullptr;
  if (!queue(&list, SE_Redisplay_AllVisible, from_volume_viewer ? SES_PlivFromOrnu : SES_PlivFromAny, sv, SEI_AtHead))
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  if (!run(&list)) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return false;
  }
  return true;
}

bool PLIV_zarl_tracking_grid(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_tracking_grid"};
  (void)sv;
  if (PLIVg_CF == nullptr) {
    PLIV_S_Err("No common fields");
    return false;
  }
  VIMBO_TRACT_SETUP *setup = New_Vimbo_Tract_Setup(PLIVg_CF->VimboTractSetup);
  if (setup == nullptr) return false;
  // Stored at once, so the common fields hold the set-up even when a later step fails. A group
  // without a usable grid therefore still replaces the earlier set-up.
  PLIVg_CF->VimboTractSetup = setup;
  void *part = PLIV_FindNgrNamedAny(static_cast<NI_group *>(nini), "ORNU_dataset");
  if (part == nullptr) {
    PLIV_S_Err("Failed to get grid element");
    return false;
  }
  // The search can return an element or a group, and the cast is valid only for a group; anything
  // else becomes null and is reported below. The resulting dataset is kept in the set-up.
  setup->grid_dset =
      NI_element_type(part) == NI_GROUP_TYPE ? THD_zarl_to_dataset(static_cast<NI_group *>(part), 1) : nullptr;
  if (setup->grid_dset == nullptr) {
    PLIV_S_Err("Failed to get grid");
    return false;
  }
  return true;
}

void PLIV_install_link_services(void) {
  PLIV_install_link_handlers();
  // Works on a copy taken after PLIV_install_link_handlers, so whatever that call put into the
  // record survives, and members not assigned below keep their values when the copy is installed.
  PLIV_LinkUpcalls u = PLIV_link_upcalls();
  u.zarl_handlers.PrepNewSurface = PLIV_zarl_prep_new_surface;
  u.zarl_handlers.Node_Colors = PLIV_zarl_node_colours;
  u.zarl_handlers.TrackingGrid = PLIV_zarl_tracking_grid;
  u.link_closed = PLIV_forget_link_sends;
  PLIV_install_link_upcalls(u);
  PLIV_install_group_correlation_hooks();
}
