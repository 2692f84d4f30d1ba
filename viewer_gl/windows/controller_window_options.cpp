/*
 * Applies one driver option by comparing its name with fixed strings, then with the names that two
 * tables give for the help and snapshot files. The option's helper parses the value text, changes
 * the object's current colour plane, its controller widgets or the viewer, and answers with a
 * bool. Objects are found by pointer in the global list PLIVg_DOv, and a change of clustering or
 * state is followed by a redraw so that the windows match the records.
 */
#include "viewer_gl/windows/controller_window_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/number_strings.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/colour_bar/mapping_modes.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/remix.h"
#include "viewer/engine/text_window_commands.h"
#include "viewer/input/command_list.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/multi_mask_file.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_states.h"
#include "viewer/view/view_states.h"
#include "viewer/viewer.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"
#include "viewer_gl/colour_panel/plane_show_controls.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/tract_masks_button.h"
#include "viewer_gl/windows/state_switching.h"

// X and Motif after the viewer records.
#include <Xm/Xm.h>

namespace {

const char FuncName[] = {"PLIV_ApplyControllerOptions"};

// Compares addresses, so only the very object in the list matches; a null list gives -1.
int dov_index(const void *ado) {
  for (int i = 0; i < PLIVg_N_DOv && PLIVg_DOv != nullptr; ++i)
    if (PLIVg_DOv[i].OP == ado) return i;
  return -1;
}

// Passing a null pointer to a %s conversion is undefined, so optional texts pass through here on
// their way into messages.
const char *text(const char *v) { return v != nullptr ? v : "(null)"; }

// Switches sv to the state of ado within its group, makes ado the focus and
// redraws at once.
bool switch_surf(void *ado, PLIV_SurfaceViewer *sv) {
  const int i = dov_index(ado);
  if (sv == nullptr || i < 0) {
    PLIV_S_Err("Need a viewer and a listed object for switch_surf");
    return false;
  }
  const char *group = PLIV_DO_group_i(i);
  const char *vgroup = sv->CurGroupName != nullptr ? sv->CurGroupName : "";
  // The state is looked up inside the viewer's group, so an object of another group, or of none,
  // is refused before anything has changed.
  if (group == nullptr || std::strcmp(group, vgroup) != 0) {
    PLIV_S_Err("ADO %s is of group %s while viewer is of group %s.\nNeed to switch group before switch_surf\n",
               PLIV_ADO_sLabel(ado), text(group), vgroup);
    return false;
  }
  const char *state = PLIV_DO_state_i(i);
  const int s = state != nullptr ? PLIV_WhichState(state, sv, vgroup) : -1;
  if (s < 0) {
    PLIV_S_Err("Surface %s of group %s, viewer in group %s\nNo surface of state %s found.\n", PLIV_ADO_sLabel(ado),
               text(group), vgroup, text(state));
    return false;
  }
  if (!PLIV_SwitchState(PLIVg_DOv, PLIVg_N_DOv, sv, s, vgroup)) {
    PLIV_S_Err("Failed to switch state");
    return false;
  }
  // The focus and the geometry flag are set only once the switch has succeeded, so a failed one
  // does not reach them.
  sv->Focus_DO_ID = i;
  sv->NewGeom = 1;
  PLIV_CommandList cmds;
  // From here on a failure is just reported: the state has already changed, so the title and
  // controller page must still follow and the result stays true.
  if (cmds.add(sv, SE_Redisplay, SEF_Empty, nullptr, SEI_AtHead) == nullptr)
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  else if (!cmds.run())
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
  PLIV_UpdateViewerTitle(sv);
  PLIV_cb_SurfCont_SwitchPage(ado);
  return true;
}

// "Clst": radius and minimum area of the current plane's clustering.
bool cluster_values(void *ado, const char *v) {
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  double n[3] = {0, 0, 0};
  // The copy gives the parser a writable buffer and leaves the caller's text untouched. The array
  // has three slots for two wanted numbers, so the count tells a surplus number from a correct
  // pair. For example "6 20" gives k = 2, radius 6 and area 20, while "~" and null give -1 without
  // being parsed.
  std::string copy = v != nullptr ? v : "";
  const int k = v == nullptr || std::strcmp(v, "~") == 0 ? -1 : PLIV_StringToNum(copy.data(), n, 3, 2);
  if (k < 0) {
    PLIV_S_Err("Bad Clst");
    return false;
  }
  if (k != 2) {
    PLIV_S_Err("Bad Clst string.");
    return false;
  }
  float reset[2] = {0, 0};
  // The fourth argument picks the value, 1 for the radius and 2 for the area. They are set in
  // turn, so when the area fails the radius has already been handed over.
  if (!PLIV_SetClustValue_one(ado, P, 1, 1, static_cast<float>(n[0]), 0, 1, 1, reset)) {
    PLIV_S_Err("An error occurred setting radius");
    return false;
  }
  if (!PLIV_SetClustValue_one(ado, P, 1, 2, static_cast<float>(n[1]), 0, 1, 1, reset)) {
    PLIV_S_Err("An error occurred setting area");
    return false;
  }
  return true;
}

// Clustering of one plane on or off, its table title showing the state.
void set_clustering(void *ado, PLIV_OVERLAYS *P, bool on) {
  if (P == nullptr || P->OptScl == nullptr) return;
  if (PLIV_TABLE_FIELD *T = PLIV_ContTable(PLIV_ADO_Cont(ado), "SetClustTable")) PLIV_SetTableTitleButton1(T, 1, 0, on);
  P->OptScl->Clusterize = on ? 1 : 0;
  // The recompute flag is set before the plane is coloured, so that colouring sees it; the remix
  // and the label field come after because they show the coloured result.
  P->OptScl->RecomputeClust = 1;
  PLIV_ColorizePlane(P);
  PLIV_Remixedisplay(ado);
  PLIV_UpdateNodeLblField(ado);
}

// "UseClst": the plane (and its contralateral twin) clustered or not.
bool use_clusters(void *ado, const char *v) {
  const bool yes = v != nullptr && std::strcmp(v, "y") == 0;
  if (!yes && (v == nullptr || std::strcmp(v, "n") != 0)) {
    PLIV_S_Err("Bad value of %s for UseClst. Nothing done.\n", text(v));
    return false;
  }
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  // No plane, no scaling options or a switch already in the wanted position all count as success,
  // and then the twin is not looked at either.
  if (P == nullptr || P->OptScl == nullptr || (P->OptScl->Clusterize != 0) == yes) return true;
  set_clustering(ado, P, yes);
  void *twin = nullptr;
  // The twin plane belongs to another object, returned in twin, and it is that object's table
  // title and display that must be updated rather than ado's.
  if (PLIV_OVERLAYS *tp = PLIV_ColPlane_Contralateral(ado, P, &twin); tp != nullptr && twin != nullptr)
    set_clustering(twin, tp, yes);
  return true;
}

// "SET_FUNC_ALPHA": the variable-opacity toggle, when the focus surface's
// controller offers it.
bool func_alpha(void *ado, const char *v, PLIV_SurfaceViewer *sv) {
  // Objects that are not surfaces accept the option without effect, before the value is even
  // checked.
  if (PLIV_ADO_type(ado) != SO_type) return true;
  const bool yes = v != nullptr && std::strcmp(v, "y") == 0;
  if (!yes && (v == nullptr || std::strcmp(v, "n") != 0)) {
    PLIV_S_Err("ignoring bad SET_FUNC_ALPHA = %s\n", text(v));
    return false;
  }
  // Without a viewer the first one in the list stands in, and its focus object decides whether the
  // toggle is on offer.
  if (sv == nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  void *focus =
      sv != nullptr && sv->Focus_DO_ID >= 0 && sv->Focus_DO_ID < PLIVg_N_DOv ? PLIVg_DOv[sv->Focus_DO_ID].OP : nullptr;
  PLIV_X_SurfCont *FK = focus != nullptr ? PLIV_ADO_Cont(focus) : nullptr;
  // A focus controller that is absent, or whose toggle is missing or insensitive, means the
  // request does not apply now; it is passed over as success.
  if (FK == nullptr || FK->AlphaOpacityFalloffToggle == nullptr || !XtIsSensitive(FK->AlphaOpacityFalloffToggle))
    return true;
  PLIV_CB_SetToggle(PLIV_ADO_Cont(ado)->AlphaOpacityFalloffToggle, yes, true);
  return true;
}

// "View_Surf_Cont": opens ("y") or closes ("n") the controller.
bool view_controller(void *ado, const char *v, PLIV_SurfaceViewer *sv) {
  // Only opening can report a failure; closing, like a value other than "y" or "n", gives true.
  if (v != nullptr && std::strcmp(v, "y") == 0) return PLIV_viewSurfaceCont(nullptr, ado, sv);
  if (v != nullptr && std::strcmp(v, "n") == 0) PLIV_cb_closeSurfaceCont(nullptr, ado, nullptr);
  return true;
}

// Controller kinds of the help and snapshot options.
const struct {
  const char *word;  // between "Write_"/"Snap_" and "_Cont"
  int kind;
  const char *name;  // in the failure texts
} kContKinds[] = {{"Surf", 1, "SurfCont"},  {"Pliv", 0, "PlivCont"}, {"Tract", 23, "TractCont"},
                  {"Mask", 25, "MaskCont"}, {"Vol", 15, "VolCont"},  {"Graph", 24, "GraphCont"},
                  {"ROI", 3, "ROICont"}};

// The mouse and keyboard help files: option, form, colour-map help or not.
const struct {
  const char *option;
  // 2 for the plain options and 3 for the Sphinx ones, the same values the controller help below
  // uses.
  int form;
  bool cmap;
} kKeybHelp[] = {{"Write_Mouse_Keyb_Help", 2, false},
                 {"Write_Mouse_Keyb_Sphinx_Help", 3, false},
                 {"Write_Mouse_Cmap_Keyb_Help", 2, true},
                 {"Write_Mouse_Cmap_Keyb_Sphinx_Help", 3, true}};

}  // namespace

bool PLIV_ControllerWindowOption(const char *option, const char *value, void *ado, PLIV_SurfaceViewer *sv) {
  if (option == nullptr || ado == nullptr) return false;
  const std::string opt = option;
  if (opt == "switch_surf") return switch_surf(ado, sv);
  if (opt == "switch_dset") {
    int ind = -1;
    PLIV_OVERLAYS *P = value != nullptr ? PLIV_Fetch_OverlayPointer(ado, value, &ind) : nullptr;
    if (P == nullptr || PLIV_InitializeColPlaneShell(ado, P) == 0) return false;
    PLIV_UpdateColPlaneShellAsNeeded(ado);
    return true;
  }
  if (opt == "switch_cmode") {
    const bool ok = PLIV_SetCmodeMenuChoice(ado, value);
    if (!ok) PLIV_SL_Err("Failed in PLIV_SetCmodeMenuChoice");
    PLIV_UpdateNodeLblField(ado);
    return ok;
  }
  if (opt == "Clst") return cluster_values(ado, value);
  if (opt == "UseClst") return use_clusters(ado, value);
  if (opt == "SET_FUNC_ALPHA") return func_alpha(ado, value, sv);
  // Any value other than "y", null included, turns the one-only display off.
  if (opt == "1_only") return PLIV_ColPlaneShowOneFore_Set(ado, value != nullptr && std::strcmp(value, "y") == 0) != 0;
  if (opt == "View_Surf_Cont") return view_controller(ado, value, sv);
  if (opt == "Masks") {
    PLIV_cb_Mask(nullptr, ado, nullptr);
    return true;
  }
  if (opt == "Delete_All_Masks") return PLIV_DeleteAllMask(nullptr, nullptr, 0);
  if (opt == "Load_Masks") {
    PLIV_LoadMultiMasks(value);
    return true;
  }
  if (opt == "Save_Masks") {
    PLIV_SaveMultiMasks(value);
    return true;
  }
  // The names are built from the word, so a new controller kind needs just a table row.
  // "Write_Vol_Cont_Sphinx_Help", for example, matches the row with kind 15 and calls the writer
  // with form 3.
  for (const auto &k : kContKinds) {
    const std::string help = std::string("Write_") + k.word + "_Cont_Help";
    const std::string sphinx = std::string("Write_") + k.word + "_Cont_Sphinx_Help";
    const std::string snap = std::string("Snap_") + k.word + "_Cont_Widgets";
    if (opt == help || opt == sphinx) {
      if (PLIV_WriteCont_Help(k.kind, opt == help ? 2 : 3, value)) return true;
      PLIV_S_Err("Failed to write %s help to %s", k.name, text(value));
      return false;
    }
    if (opt == snap) {
      if (PLIV_Snap_AllCont(k.kind, value)) return true;
      PLIV_S_Err("Failed to write %s widgets to %s", k.name, text(value));
      return false;
    }
  }
  for (const auto &k : kKeybHelp) {
    if (opt != k.option) continue;
    // A name taken in any form (a dangling link too) is replaced only under
    // the overwrite switch; the help goes beside it and is moved into place
    // once whole.
    if (value != nullptr && THD_name_exists(value) && !THD_overwrite_allowed()) {
      PLIV_S_Err("File %s exists, not overwritten", value);
      return false;
    }
    PLIV_TemporaryOutput out;
    if (value == nullptr || !out.open(value)) {
      PLIV_S_Err("Failed to open %s for writing", text(value));
      return false;
    }
    bool ok = k.cmap ? PLIV_cmap_help_message(out.fp(), k.form) : PLIV_help_message(out.fp(), k.form);
    ok = out.commit(THD_overwrite_allowed() != 0) && ok;
    if (!ok) PLIV_S_Err("Failed to write help to %s", value);
    return ok;
  }
  PLIV_S_Err("Option %s is not available in this build", option);
  return false;
}
