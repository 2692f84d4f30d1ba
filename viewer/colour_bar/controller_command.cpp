#include "viewer/colour_bar/controller_command.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "runtime/upcall_defaults.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/colour_map_loading.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/colour_bar/colour_plane_parameters.h"
#include "viewer/colour_bar/column_switching.h"
#include "viewer/colour_bar/display_setting_commands.h"
#include "viewer/colour_bar/display_settings.h"
#include "viewer/colour_bar/option_toggles.h"
#include "viewer/colour_bar/render_modes.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/controllers/remix.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

// Names the source in the messages post_redisplay prints; write_range_rows and handler declare
// their own FuncName, which hides this one.
const char FuncName[] = {"PLIV_ApplyControllerOptions"};

// The false returned here decides how a command runs without windows: switch_surf, 1_only and
// opening the controller stop it, while clusters, masks and the file options ignore the result and
// go on.
bool not_available(const char *option, const char *, void *, PLIV_SurfaceViewer *) {
  PLIV_S_Err("Option %s is not available without the controller windows", option);
  return false;
}
// Silent, unlike not_available, because its false is an expected answer: apply_switch_dset then
// makes the plane current by itself.
bool no_window_switch(const char *, const char *, void *, PLIV_SurfaceViewer *) { return false; }
constexpr PLIV_ControllerOptionHooks kHeadless = {not_available, no_window_switch};
// In force until PLIV_install_controller_option_hooks replaces it, so the hooks can be called at
// any time without a null test.
PLIV_ControllerOptionHooks g_outside = kHeadless;

// What a command works on, fixed for its whole run. ado and K are checked before it is built and
// are not null; sv may be null. plane() is a fresh lookup on each call, so its result can change
// between two options and can be null.
struct Target {
  void *ado;
  PLIV_X_SurfCont *K;
  PLIV_SurfaceViewer *sv;
  PLIV_OVERLAYS *plane() const { return PLIV_ADO_CurColPlane(ado); }
  bool surface() const { return PLIV_ADO_type(ado) == SO_type; }
};

// False means nothing was redisplayed: without a plane, or after a failed colouring, the display
// and the label keep their earlier state.
bool recolour(void *ado, PLIV_OVERLAYS *P) {
  if (P == nullptr) return false;
  if (!PLIV_ColorizePlane(P)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  PLIV_Remixedisplay(ado);
  PLIV_CB_UpdateLabelField(ado);
  return true;
}

// The refresh after a range change: a plane shown (mode 1 to 3) is
// recoloured and, on success, its value field refreshed too.
void refresh_shown(void *ado, PLIV_OVERLAYS *P) {
  // The tests run left to right, so a hidden plane is never coloured here: set_show_mode hides by
  // a negative mode, and -2 fails the first comparison. The new range is stored all the same.
  if (P != nullptr && P->ShowMode >= 1 && P->ShowMode <= 3 && recolour(ado, P)) PLIV_CB_UpdateValueField(ado);
}

// y: 1, n: 0, other: -1.
int yes_no(const char *v) {
  // The comparison is exact, so "Y", "yes" and an empty value all give -1, and each caller picks
  // its own fallback for that.
  if (v != nullptr && std::strcmp(v, "y") == 0) return 1;
  if (v != nullptr && std::strcmp(v, "n") == 0) return 0;
  return -1;
}

// Up to three numbers of a value; -1 for no value or "~".
int numbers(const char *v, double out[3]) {
  if (v == nullptr || std::strcmp(v, "~") == 0) return -1;
  // The parser is given a writable buffer, so it works on a copy and the attribute's own text
  // stays untouched. Asking for three numbers lets callers that accept two notice a third.
  std::string copy = v;
  return PLIV_StringToNum(copy.data(), out, 3, 2);
}

// A range from one or two numbers: (-|v|, |v|) or ordered.  False after
// the option's messages.
bool range_value(const char *v, const char *bad, double r[2]) {
  // On success r[0] <= r[1] holds. "5" and "-5" both give -5 to 5, "7 2" gives 2 to 7, and "1 2 3"
  // is refused as a bad range string. r is left unwritten on failure, so callers must test the
  // result first.
  double n[3] = {0, 0, 0};
  const int k = numbers(v, n);
  if (k < 0) {
    PLIV_S_Err("%s", bad);
    return false;
  }
  if (k != 1 && k != 2) {
    PLIV_S_Err("Bad range string.");
    return false;
  }
  // A number beyond the float range reads as an infinity: a range of such
  // bounds would put colour positions at NaN, so it is refused as typed
  // ranges are.
  if (!std::isfinite(n[0]) || (k == 2 && !std::isfinite(n[1]))) {
    PLIV_S_Err("Range bounds must be finite numbers!");
    return false;
  }
  if (k == 1) {
    r[0] = -std::fabs(n[0]);
    r[1] = std::fabs(n[0]);
  } else {
    r[0] = std::min(n[0], n[1]);
    r[1] = std::max(n[0], n[1]);
  }
  return true;
}

bool outside(const char *option, const char *value, const Target &t) {
  return g_outside.option(option, value, t.ado, t.sv);
}

// The value as atof reads it; none is 0.
float number(const char *v) { return v != nullptr ? static_cast<float>(std::atof(v)) : 0.0f; }

// Writes the object's ranges into the rows of its controller's range
// table, when that table holds numbers.
void write_range_rows(void *ado) {
  static const char FuncName[] = {"PLIV_ApplyControllerOptions"};
  PLIV_TABLE_FIELD *TF = PLIV_SurfCont_Table(ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr, "SetRangeTable");
  // A missing table passes this test without a message and the rows call below is still made; a
  // table of another value type ends the routine.
  if (TF != nullptr && TF->ValueType != PLIV_VT_INT && TF->ValueType != PLIV_VT_FLOAT) {
    PLIV_SL_Err("Macro also for numerical tables only");
    return;
  }
  PLIV_CB_InitRangeTable(ado, -1);
}

// x rounded to float precision.  Out of line: GCC 12 at -O2 and above, vectorising the
// twin's pair of bounds, drops the rounding of conversions made in line.
__attribute__((noinline)) double as_float(double x) { return static_cast<float>(x); }

// The plane's intensity range, symmetric flag and the twin's copy (as floats).
void apply_intensity_range(const Target &t, const double r[2]) {
  // Sets the range on the plane first, then on the linked plane of the other surface. Both ends
  // rely on range_value having ordered and checked the bounds.
  PLIV_OVERLAYS *P = t.plane();
  if (P == nullptr || P->OptScl == nullptr) return;
  P->OptScl->IntRange[0] = r[0];
  P->OptScl->IntRange[1] = r[1];
  // An exact comparison: -5 to 5 gives 1, 2 to 7 gives 0, and 0 to 0 counts as symmetric because 0
  // equals -0.
  P->SymIrange = (r[0] == -r[1]) ? 1 : 0;
  // The symmetric-range toggle with its callback: it writes the range table,
  // recolours the plane and redisplays the object.
  if (!PLIV_cb_SymIrange_tb_toggledForSurfaceObject(t.ado, P->SymIrange, 1)) recolour(t.ado, P);
  // Objects other than surfaces, and planes whose dataset has no link, have no partner to update.
  if (!t.surface() || P->dset_link == nullptr) return;
  PLIV_SurfaceObject *S2 = nullptr;
  PLIV_OVERLAYS *P2 = PLIV_Contralateral_overlay(P, static_cast<PLIV_SurfaceObject *>(t.ado), &S2);
  if (P2 == nullptr || S2 == nullptr || P2->OptScl == nullptr) return;
  P2->OptScl->IntRange[0] = as_float(r[0]);
  P2->OptScl->IntRange[1] = as_float(r[1]);
  // Copied rather than worked out again, so the two planes agree on the flag whatever the rounding
  // of the bounds.
  P2->SymIrange = P->SymIrange;
  write_range_rows(S2);
  // The partner is recoloured only while it is shown, whereas the plane itself is recoloured
  // without that test when the toggle call above reports failure.
  refresh_shown(S2, P2);
}

// A redisplay of the viewer posted: the engine's "Redisplay" with the
// viewer as its source, whose handler posts it.
void post_redisplay(PLIV_SurfaceViewer *sv) {
  // The engine runs a list of commands, so a list holding this single one is built. If registering
  // fails, ED is not yet owned by the list and has to be freed on its own; after success the list
  // goes to the engine by address.
  DList *list = PLIV_CreateList();
  EngineData *ED = list != nullptr ? PLIV_InitializeEngineListData(SE_Redisplay) : nullptr;
  if (ED == nullptr ||
      PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtTail, nullptr) ==
          nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (ED != nullptr) PLIV_FreeEngineListData(ED);
    PLIV_EmptyDestroyList(list);
    return;
  }
  if (!PLIV_Engine(&list)) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
}

// The redisplay flag of the common fields raised and the command's viewer
// redisplayed.
void redisplay_viewer(const Target &t) {
  // The flag is raised even when the command has no viewer; the post is what needs one.
  PLIV_colour_upcalls().dset_load.set_redisplay_flag();
  if (t.sv != nullptr) post_redisplay(t.sv);
}

// The sign of mode carries visibility: a negative value hides the plane while its size remembers
// which view to return to. P must not be null. No colours are computed here, only mixed and shown
// again.
void set_show_mode(const Target &t, PLIV_OVERLAYS *P, int mode) {
  P->ShowMode = mode;
  PLIV_CB_SetMenu(t.K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], PLIV_ShowMode2ShowModeMenuItem(mode));
  PLIV_Remixedisplay(t.ado);
}

// The option names of the help and snapshot files, in their order.
const char *const kFileOptions[] = {
    "Write_Surf_Cont_Help",
    "Snap_Surf_Cont_Widgets",
    "Write_Surf_Cont_Sphinx_Help",
    "Write_Pliv_Cont_Help",
    "Snap_Pliv_Cont_Widgets",
    "Write_Pliv_Cont_Sphinx_Help",
    "Write_Tract_Cont_Help",
    "Snap_Tract_Cont_Widgets",
    "Write_Tract_Cont_Sphinx_Help",
    "Write_Mask_Cont_Help",
    "Snap_Mask_Cont_Widgets",
    "Write_Mask_Cont_Sphinx_Help",
    "Write_Vol_Cont_Help",
    "Snap_Vol_Cont_Widgets",
    "Write_Vol_Cont_Sphinx_Help",
    "Write_Graph_Cont_Help",
    "Snap_Graph_Cont_Widgets",
    "Write_Graph_Cont_Sphinx_Help",
    "Write_ROI_Cont_Help",
    "Snap_ROI_Cont_Widgets",
    "Write_ROI_Cont_Sphinx_Help",
    "Write_Mouse_Keyb_Help",
    "Write_Mouse_Keyb_Sphinx_Help",
    "Write_Mouse_Cmap_Keyb_Help",
    "Write_Mouse_Cmap_Keyb_Sphinx_Help",
    "Delete_All_Masks",
    "Load_Masks",
    "Save_Masks",
};

// What one option did to the command.
enum class Next { Go, Stop };

// The common shape lets one table hold every handler. opt and name carry the same text, opt for
// comparing and name for messages and hooks. P may be null, and O is null whenever P is, so a
// handler that uses them tests them first.
typedef Next (*OptionHandler)(const std::string &opt, const char *name, const char *v, const Target &t,
                              PLIV_OVERLAYS *P, PLIV_HUEMARK_OPT *O);

// After Go the caller clears the attribute, so a second run of the group does not switch again;
// after Stop the attribute keeps its value.
Next apply_switch_surf(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                       PLIV_HUEMARK_OPT *O) {
  return outside(name, v, t) ? Next::Go : Next::Stop;
}

// An unknown dataset stops the command, since the options that follow would otherwise change
// whichever plane happened to be current.
Next apply_switch_dset(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                       PLIV_HUEMARK_OPT *O) {
  int ind = -1;
  PLIV_OVERLAYS *Q = v != nullptr ? PLIV_Fetch_OverlayPointer(t.ado, v, &ind) : nullptr;
  if (Q == nullptr) {
    PLIV_S_Err("Failed to find dset %s\n", v != nullptr ? v : "(null)");
    return Next::Stop;
  }
  // Without the window code the plane only becomes current.
  if (!g_outside.switch_dset(name, v, t.ado, t.sv)) t.K->curColPlane = Q;
  // The new plane is current by now, so the mix uses it. With the controller closed nothing is
  // redisplayed at this point.
  if (t.K->IsOpen) PLIV_Remixedisplay(t.ado);
  return Next::Go;
}

Next apply_switch_cmap(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                       PLIV_HUEMARK_OPT *O) {
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  // A missing database or value gives -1, so the single test below covers those cases together
  // with a map that is not found.
  const int i = db != nullptr && v != nullptr ? PLIV_Find_ColorMap(v, db->CMv, db->N_maps, -2) : -1;
  if (i < 0) {
    PLIV_S_Err("Failed to find color map");
    return Next::Stop;
  }
  PLIV_SwitchCmap(t.ado, db->CMv[i], 1);
  return Next::Go;
}

// Goes on whatever the loading does, so a file that cannot be used does not cost the options after
// it.
Next apply_load_cmap(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                     PLIV_HUEMARK_OPT *O) {
  PLIV_LoadCmapFile(v, t.ado);
  return Next::Go;
}

// A refused mode is reported but does not stop the command, and the label is refreshed in both
// cases.
Next apply_switch_cmode(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                        PLIV_HUEMARK_OPT *O) {
  const PLIV_ColourBarWidgetOps &ops = PLIV_colour_bar_widget_ops();
  if (!ops.set_cmode_menu_choice(t.ado, v)) PLIV_SL_Err("Failed in PLIV_SetCmodeMenuChoice");
  PLIV_CB_UpdateLabelField(t.ado);
  return Next::Go;
}

// Serves Clst, UseClst and SET_FUNC_ALPHA, whose work lies wholly in the hook. Its result is
// ignored, so without windows the option is reported and the command continues.
Next apply_clst(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                PLIV_HUEMARK_OPT *O) {
  outside(name, v, t);
  return Next::Go;
}

// Serves I_sb, T_sb and B_sb, told apart by opt. A refused column stops the command: "I_sb" of 9
// on a dataset with 5 columns fails, and Dsp, I_range and everything later in the order are not
// applied.
Next apply_i_sb(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                PLIV_HUEMARK_OPT *O) {
  // The value is a column index, not a selector item: "3" means column 3, which the selector lists
  // as item 4. -1 reaches the threshold and brightness switches as "off", and text that is not a
  // number reads as column 0.
  const int c = v != nullptr ? std::atoi(v) : 0;
  if (P == nullptr || O == nullptr) {
    PLIV_S_Err("Failed in %s", name);
    return Next::Stop;
  }
  int ok;
  if (opt == "I_sb")
    ok = PLIV_SwitchColPlaneIntensity(t.ado, P, c, 1);
  else if (opt == "T_sb")
    ok = PLIV_SwitchColPlaneThreshold(t.ado, P, c, 1);
  else
    // Not called for the set column: its 0 there would stop the command and drop every later option.
    ok = c == O->bind ? 1 : PLIV_SwitchColPlaneBrightness(t.ado, P, c, 1);
  if (!ok) {
    PLIV_S_Err("Failed in %s", name);
    return Next::Stop;
  }
  return Next::Go;
}

// The word is turned into a menu item before the call, so the mode and the selector are set from
// the same value. No plane, or a refused mode, stops the command.
Next apply_dsp(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
               PLIV_HUEMARK_OPT *O) {
  if (P == nullptr || !PLIV_SetDsetViewMode(t.ado, PLIV_ShowModeStr2ShowModeMenuItem(v), 1)) {
    PLIV_S_Err("Failed in Dsp");
    return Next::Stop;
  }
  return Next::Go;
}

// Serves I_range and B_range. A bad value is reported by range_value and then skipped, not treated
// as a reason to stop; without a plane the option passes silently because the value is not even
// parsed.
Next apply_i_range(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                   PLIV_HUEMARK_OPT *O) {
  double r[2];
  if (P == nullptr || O == nullptr || !range_value(v, opt == "I_range" ? "Bad I_range" : "Bad B_range", r))
    return Next::Go;
  if (opt == "I_range") {
    apply_intensity_range(t, r);
  } else {
    // The brightness range is set on this plane alone, while an intensity range is also carried to
    // the linked surface.
    O->BrightRange[0] = r[0];
    O->BrightRange[1] = r[1];
    write_range_rows(t.ado);
    refresh_shown(t.ado, P);
  }
  return Next::Go;
}

// Needs exactly two numbers, as a single one has no symmetric meaning here: "1 0.2" is stored as
// 0.2 to 1, and "1" is refused. The bound test is written as a negated <= so that a NaN, which
// fails every comparison, is refused as well. A bad value never stops the command.
Next apply_b_scale(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                   PLIV_HUEMARK_OPT *O) {
  double n[3];
  // n is not initialised, so its first two entries may be read only once k is known to be 2; the
  // chain below keeps to that order.
  const int k = numbers(v, n);
  if (k < 0) {
    PLIV_S_Err("Bad B_scale");
  } else if (k != 2) {
    PLIV_S_Err("Bad scale string.");
  } else if (!(std::fabs(n[0]) <= FLT_MAX) || !(std::fabs(n[1]) <= FLT_MAX)) {
    // The brightness map is kept in floats: a bound beyond their range is
    // refused before it is converted.
    PLIV_S_Err("Range bounds must be finite numbers!");
  } else if (O != nullptr) {
    O->BrightMap[0] = static_cast<float>(std::min(n[0], n[1]));
    O->BrightMap[1] = static_cast<float>(std::max(n[0], n[1]));
    write_range_rows(t.ado);
    refresh_shown(t.ado, P);
  }
  return Next::Go;
}

// Serves shw_0, T_abs, SET_FUNC_BOXED and view_dset. For view_dset the sign of ShowMode is changed
// and its size kept: mode 2 becomes -2 on "n" and 2 again on "y". A value that is neither sets
// mode 1 outright.
Next apply_shw_0(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                 PLIV_HUEMARK_OPT *O) {
  int yn = yes_no(v);
  if (P == nullptr || O == nullptr) return Next::Go;
  if (opt == "SET_FUNC_BOXED" && !t.surface()) return Next::Go;
  if (yn < 0) {
    if (opt == "SET_FUNC_BOXED") {
      PLIV_S_Err("ignoring bad SET_FUNC_BOXED = %s\n", v != nullptr ? v : "(null)");
      // A bad value falls back to the present state here, while the other options fall back to
      // "y". The toggle routine still runs, with the state the plane already has.
      yn = P->BoxOutlineThresh ? 1 : 0;
    } else {
      PLIV_S_Err("Bad value of %s for %s, setting to 'y'\n", v != nullptr ? v : "(null)", name);
      yn = 1;
    }
  }
  // The toggles' own routines, which also serve the twin's matching plane;
  // "shw_0 y" shows the zeros.
  if (opt == "shw_0")
    PLIV_ShowZeroToggled(t.ado, yn == 1);
  else if (opt == "T_abs") {
    // The toggle's routine turns the mode over, so it runs only for a change.
    const bool abs_now = O->ThrMode == PLIV_ABS_LESS_THAN || O->ThrMode == PLIV_THRESH_OUTSIDE_RANGE;
    // Calling with the state already set would flip it: with absolute thresholding on, "y" must
    // lead to no call.
    if (abs_now != (yn == 1)) PLIV_AbsThreshToggled(t.ado, yn == 1);
  }
  else if (opt == "SET_FUNC_BOXED")
    PLIV_BoxOutlineThreshToggled(t.ado, yn == 1);
  else if (yes_no(v) < 0)
    set_show_mode(t, P, 1);
  else
    set_show_mode(t, P, yn ? std::abs(P->ShowMode) : -std::abs(P->ShowMode));
  return Next::Go;
}

// "L" stores 1 and "Q" stores 2; anything else is reported and leaves the mode alone. The mode
// takes effect when the planes are mixed, so redisplaying is enough and nothing is recoloured.
Next apply_set_func_alpha_mode(const std::string &opt, const char *name, const char *v, const Target &t,
                               PLIV_OVERLAYS *P, PLIV_HUEMARK_OPT *O) {
  if (!t.surface() || P == nullptr) return Next::Go;
  const int mode = v != nullptr && std::strcmp(v, "L") == 0 ? 1 : v != nullptr && std::strcmp(v, "Q") == 0 ? 2 : 0;
  if (mode == 0) {
    PLIV_S_Err("ignoring bad SET_FUNC_ALPHA_MODE = %s\n", v != nullptr ? v : "(null)");
    return Next::Go;
  }
  P->AlphaOpacityMode = mode;
  // Also the current plane of the viewer's focus surface (the first viewer's
  // without one), and the partner found relative to that surface.
  PLIV_SurfaceViewer *sv = t.sv != nullptr ? t.sv : PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr;
  PLIV_SurfaceObject *F = sv != nullptr ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (F != nullptr)
    if (PLIV_OVERLAYS *FP = PLIV_ADO_CurColPlane(F)) FP->AlphaOpacityMode = mode;
  PLIV_Remixedisplay(t.ado);
  PLIV_CB_UpdateLabelField(t.ado);
  PLIV_SurfaceObject *S2 = nullptr;
  // Without a focus surface the object itself serves as the reference; the cast holds because
  // other object types have already returned above.
  const PLIV_SurfaceObject *relative_to = F != nullptr ? F : static_cast<PLIV_SurfaceObject *>(t.ado);
  PLIV_OVERLAYS *P2 = P->dset_link != nullptr ? PLIV_Contralateral_overlay(P, relative_to, &S2) : nullptr;
  if (P2 != nullptr && S2 != nullptr) {
    P2->AlphaOpacityMode = mode;
    // Mirrors what was done for the focus surface: its current plane took the mode too, so the
    // current plane of the partner does as well, even when that is not P2.
    if (F != nullptr)
      if (PLIV_OVERLAYS *CP = PLIV_ADO_CurColPlane(S2)) CP->AlphaOpacityMode = mode;
    PLIV_Remixedisplay(S2);
    PLIV_CB_UpdateLabelField(S2);
  }
  return Next::Go;
}

// Turns the value into a plain threshold, writes it to the threshold table and then has it
// applied. Unit code 4 makes the number a percentile of the threshold column and unit code 2 a p
// value; with any other code the number is used as it stands.
Next apply_t_val(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                 PLIV_HUEMARK_OPT *O) {
  if (P == nullptr || O == nullptr) return Next::Go;
  std::string copy = v != nullptr ? v : "";
  const int unit = PLIV_NumStringUnits(copy.data(), 1);
  double x = 0.0;
  const int k = PLIV_StringToNum(copy.data(), &x, 1, 2);
  // An unreadable value rings the bell and continues as 0, and a unit that was found is still
  // applied to that 0.
  if (k < 1) {
    PLIV_CB_Bell();
    x = 0.0;
  }
  if (unit == 4) {
    x = PLIV_OverlayPercentile(P, 'T', static_cast<float>(x));
  } else if (unit == 2) {
    double thr = 0.0;  // 0 where the column has no threshold for p
    (void)PLIV_colour_bar_widget_ops().pval_to_threshold(t.ado, x, &thr);
    // A NaN threshold fails no row when colouring, so every statistic would pass: the plane's threshold stays.
    x = std::isnan(thr) && P->OptScl != nullptr ? P->OptScl->ThreshRange[0] : thr;
  }
  // The threshold becomes the committed entry of the threshold table's
  // first cell, which the table's own routine then applies.
  PLIV_TABLE_FIELD *TF = PLIV_SurfCont_Table(t.K, "SetThrScaleTable");
  if (TF != nullptr && (TF->ValueType == PLIV_VT_INT || TF->ValueType == PLIV_VT_FLOAT) && TF->NumValues != nullptr) {
    // The cell must be filled before set_scale_thr runs below. The units are cleared because x has
    // already been converted; leaving a percentile or p unit would describe the wrong kind of
    // number.
    TF->NumValues[0] = static_cast<float>(x);
    TF->CurrentCell = 0;
    TF->ValueUnits = PLIV_NO_UNITS;
    if (TF->Cells != nullptr && TF->Cells[0] != nullptr) {
      char text[64];
      // "%g" keeps six significant digits, so 3.1415926 is displayed as 3.14159 while the stored
      // number keeps float precision.
      std::snprintf(text, sizeof text, "%g", x);
      PLIV_colour_bar_widget_ops().set_text(TF->Cells[0], text);
    }
  } else {
    PLIV_SL_Err("Macro for numerical tables only");
  }
  // Called even when no numerical table was found: the threshold is also passed as an argument.
  PLIV_colour_bar_widget_ops().set_scale_thr(t.ado, static_cast<float>(x));
  return Next::Go;
}

// As with Alf and Opa below, number() turns a missing or non-numeric value into 0, and no limits
// are applied before the call.
Next apply_dim(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
               PLIV_HUEMARK_OPT *O) {
  PLIV_ColPlane_NewDimFact(t.ado, nullptr, number(v), 0);
  return Next::Go;
}

Next apply_alf(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
               PLIV_HUEMARK_OPT *O) {
  PLIV_ColPlane_NewAlphaThresh(t.ado, nullptr, number(v), 0);
  return Next::Go;
}

Next apply_opa(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
               PLIV_HUEMARK_OPT *O) {
  PLIV_ColPlane_NewOpacity(t.ado, nullptr, number(v), 0);
  return Next::Go;
}

// Needs a viewer, because the mask mode belongs to the viewer and not to the object.
Next apply_do_draw_mask(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                        PLIV_HUEMARK_OPT *O) {
  if (t.sv == nullptr) return Next::Go;
  const struct {
    const char *word;
    int mode;
  } masks[] = {{"All", 0},         {"CrossHair", 4},   {"n0CrossHair", 4}, {"n1CrossHair", 3},
               {"n2CrossHair", 2}, {"n3CrossHair", 1}, {"Hide", 5}};
  // A word that is not in the list leaves the mode as it was, yet the redisplay is still posted.
  for (const auto &m : masks)
    if (v != nullptr && std::strcmp(v, m.word) == 0) t.sv->DO_DrawMask = m.mode;
  post_redisplay(t.sv);
  return Next::Go;
}

Next apply_view_surf(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                     PLIV_HUEMARK_OPT *O) {
  if (!t.surface()) {
    PLIV_S_Err("Not ready with view_surf for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(PLIV_ADO_type(t.ado)));
    return Next::Go;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(t.ado);
  const struct {
    const char *word;
    int mode;  // -1: keep
    bool show;
  } views[] = {{"y", -1, true},   {"n", -1, false},    {"Viewer", 0, true}, {"Fill", 1, true},
               {"Line", 2, true}, {"Points", 3, true}, {"Hide", 4, false}};
  bool known = false;
  for (const auto &w : views) {
    // At most one entry matches, as the words are all different. "y" and "n" change only the
    // visibility; the other words set the drawing mode and its menu as well.
    if (v == nullptr || std::strcmp(v, w.word) != 0) continue;
    known = true;
    SO->Show = w.show;
    if (w.mode >= 0) {
      SO->PolyMode = w.mode;
      // The menu mapping is called with the mode plus one: "Fill" stores 1 and looks up 2.
      PLIV_CB_SetMenu(t.K->ModeMenus[PLIV_CONT_MODE_RENDER], PLIV_RenderMode2RenderModeMenuItem(w.mode + 1));
    }
  }
  if (!known) {
    PLIV_S_Err("Bad value of %s for view_surf, setting to 'y'\n", v != nullptr ? v : "(null)");
    SO->PolyMode = 1;
    SO->Show = 1;
  }
  redisplay_viewer(t);
  return Next::Go;
}

Next apply_trans_surf(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                      PLIV_HUEMARK_OPT *O) {
  if (!t.surface()) {
    PLIV_S_Err("Not ready with trans_surf for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(PLIV_ADO_type(t.ado)));
    return Next::Go;
  }
  // Codes are one above the number given, since 0 is taken by "Viewer": "0" gives 1, "5" gives 6
  // and "16" gives 17. An empty value keeps the 1 set here.
  int code = 1;
  if (v != nullptr && std::strcmp(v, "Viewer") == 0) {
    code = 0;
  } else if (v != nullptr && *v != '\0') {
    char *end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // The whole text has to be a number, so "5x" is refused. A number too large for long is
    // clamped by strtol and then fails the upper limit.
    if (end == v || *end != '\0' || n < 0 || n > 16) {
      PLIV_S_Err("Bad value for trans_surf of %s\n", v);
      redisplay_viewer(t);
      return Next::Go;
    }
    code = static_cast<int>(n) + 1;
  }
  PLIV_Set_ADO_TransMode(t.ado, code, 0, 1);
  redisplay_viewer(t);
  return Next::Go;
}

Next apply_1_only(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                  PLIV_HUEMARK_OPT *O) {
  if (yes_no(v) < 0) PLIV_S_Err("Bad value of %s for 1_only, setting to 'y'\n", v != nullptr ? v : "(null)");
  // The hook receives a clean "y" or "n", with a bad value already replaced by "y".
  const char *value = yes_no(v) == 0 ? "n" : "y";
  if (!outside(name, value, t)) {
    PLIV_S_Err("Failed to set one only");
    return Next::Stop;
  }
  return Next::Go;
}

Next apply_view_surf_cont(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                          PLIV_HUEMARK_OPT *O) {
  if (yes_no(v) < 0) return Next::Go;
  // Only a failed opening stops the command; a failed closing on "n" is let pass, and values other
  // than "y" and "n" never reach the hook.
  if (!outside(name, v, t) && yes_no(v) == 1) {
    PLIV_S_Err("Failed open surfcont");
    return Next::Stop;
  }
  return Next::Go;
}

// Also serves 2xMasks, which arrives here as two calls under the name "Masks".
Next apply_masks(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                 PLIV_HUEMARK_OPT *O) {
  outside(name, v, t);
  return Next::Go;
}

// The help, snapshot and mask files: the option goes to the routine the
// windows installed.
Next apply_file_option(const std::string &opt, const char *name, const char *v, const Target &t, PLIV_OVERLAYS *P,
                       PLIV_HUEMARK_OPT *O) {
  // The result is dropped, so one file that fails does not keep the remaining file options from
  // being tried.
  outside(name, v, t);
  return Next::Go;
}

// Every option in the order in which it is applied, with its handler.
struct OptionEntry {
  const char *name;
  OptionHandler apply;
};

// The order carries meaning. Surface and dataset switches come first so that the rest act on the
// new plane. I_sb comes before T_sb because an intensity switch can move the threshold column
// through the link mode, and an explicit T_sb must have the last word. Each column comes before
// its range, and T_sb before T_val, whose percentile is taken from the threshold column.
const OptionEntry kOptionOrder[] = {
    {"switch_surf", apply_switch_surf},
    {"switch_dset", apply_switch_dset},
    {"switch_cmap", apply_switch_cmap},
    {"switch_cmode", apply_switch_cmode},
    {"load_cmap", apply_load_cmap},
    {"I_sb", apply_i_sb},
    {"Dsp", apply_dsp},
    {"I_range", apply_i_range},
    {"Clst", apply_clst},
    {"UseClst", apply_clst},
    {"shw_0", apply_shw_0},
    {"T_abs", apply_shw_0},
    {"SET_FUNC_ALPHA", apply_clst},
    {"SET_FUNC_ALPHA_MODE", apply_set_func_alpha_mode},
    {"SET_FUNC_BOXED", apply_shw_0},
    {"B_sb", apply_i_sb},
    {"B_range", apply_i_range},
    {"B_scale", apply_b_scale},
    {"T_sb", apply_i_sb},
    {"T_val", apply_t_val},
    {"Dim", apply_dim},
    {"Alf", apply_alf},
    {"Opa", apply_opa},
    {"view_dset", apply_shw_0},
    {"do_draw_mask", apply_do_draw_mask},
    {"view_surf", apply_view_surf},
    {"trans_surf", apply_trans_surf},
    {"1_only", apply_1_only},
    {"View_Surf_Cont", apply_view_surf_cont},
    {"Masks", apply_masks},
    {"2xMasks", apply_masks},
};

// Applies one option with the plane and its scaling options as they stand now.
Next apply_option(OptionHandler apply, const char *name, const char *v, const Target &t) {
  // Looked up for each option and never kept across them: after switch_dset a remembered plane or
  // its OptScl would belong to the former dataset.
  PLIV_OVERLAYS *P = t.plane();
  return apply(name, name, v, t, P, P != nullptr ? P->OptScl : nullptr);
}

// Returns PLIV_ENGINE_NEXT in every case, so a misdirected or stopped command does not hold up the
// ones behind it in the list.
PLIV_EngineStep handler(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = {"PLIV_Engine"};
  // Both the group and the object pointer must be addressed to this very command; otherwise
  // ED->ngr and ED->vp could be data meant for another one, and the casts below would misread
  // them.
  if (ED->ngr_destination != ED->CommandCode || ED->vp_destination != ED->CommandCode) {
    std::fprintf(stderr, "Error %s: Data not destined correctly for %s (%d).\nHave %d and %d\n", FuncName, name,
                 ED->CommandCode, ED->ngr_destination, ED->vp_destination);
    return PLIV_ENGINE_NEXT;
  }
  PLIV_ApplyControllerOptions(static_cast<NI_group *>(ED->ngr), ED->vp, sv);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

// kHeadless serves as the defaults for hooks the caller does not supply, which matters because the
// handlers call the hooks without testing them.
void PLIV_install_controller_option_hooks(const PLIV_ControllerOptionHooks &hooks) {
  g_outside = ORNU_with_defaults(hooks, kHeadless);
}
// The reference is to the live set, so a later installation shows through it; copy the value to
// keep the present hooks.
const PLIV_ControllerOptionHooks &PLIV_controller_option_hooks(void) { return g_outside; }

// False means a null argument, an object without a controller, or an option that stopped the
// command; in the last case earlier options remain in effect. The group is not left untouched: a
// completed switch_surf loses its value.
bool PLIV_ApplyControllerOptions(NI_group *ngr, void *ado, PLIV_SurfaceViewer *sv) {
  if (ngr == nullptr || ado == nullptr) return false;
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(ado);
  if (K == nullptr) {
    PLIV_S_Err("Need SurfCont for %s\n", PLIV_ADO_sLabel(ado));
    return false;
  }
  const Target t{ado, K, sv};
  for (const OptionEntry &e : kOptionOrder) {
    const char *opt = e.name;
    const char *given = NI_get_attribute(ngr, opt);
    // An absent attribute is skipped, but an empty one still reaches its handler, which matters
    // for options such as trans_surf that give an empty value a meaning.
    if (given == nullptr) continue;
    // A switch already made leaves the attribute without a value.
    if (std::strcmp(opt, "switch_surf") == 0 && given[0] == '\0') continue;
    const bool twice = std::strcmp(opt, "2xMasks") == 0;
    // The value is read from the group again for each pass, and the handler sees "Masks" both
    // times, so the hook needs no knowledge of the doubled form.
    for (int r = 0; r < (twice ? 2 : 1); ++r)
      if (apply_option(e.apply, twice ? "Masks" : opt, NI_get_attribute(ngr, opt), t) == Next::Stop) return false;
    // A group run again does not switch again.
    if (std::strcmp(opt, "switch_surf") == 0) NI_set_attribute(ngr, "switch_surf", nullptr);
  }
  // Reached only if nothing above stopped the command, so the files are written after the other
  // options have been applied.
  for (const char *opt : kFileOptions)
    if (NI_get_attribute(ngr, opt) != nullptr) apply_option(apply_file_option, opt, NI_get_attribute(ngr, opt), t);
  return true;
}

void PLIV_install_controller_command(void) {
  // Starts from a copy of the handlers already installed and changes two entries, so putting the
  // whole set back keeps the commands of other modules.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_surf_cont] = handler;
  commands.by_code[SE_object_cont] = handler;
  PLIV_install_engine_handlers(commands);
}
