// The colour-map selector "Cmp" of the mapping panel, its "New" button and
// the colour-map file dialog.
// The viewer records come before the X headers (their macros clash).
#include "viewer/colour_bar/colour_map_loading.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
// X after the viewer records.
#include <X11/IntrinsicP.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/colour/colour_database.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/widget_tree.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/masks/file_dialog_commands.h"
#include "viewer_gl/masks/file_dialogs.h"

namespace {

// Fills the "Cmp" option menu of a controller with one button per map of the colour database and
// opens the dialog that loads further maps. The buttons carry a map's index, not its pointer;
// PLIV_cb_SwitchCmap looks the index up again when a button is chosen and hands the map on with
// the object. "New" opens nothing itself: it queues an engine command, which reaches
// open_cmap_file_dialog once PLIV_install_cmap_file_dialog has entered that handler in the
// engine's table. The file picked there goes to the loader through map_file_chosen.
constexpr const char *kModule = "PLIV_xColBar";

// Builds the database on first use. The result is still null when the build fails, so callers have
// to test it.
PLIV_ORNU_COLORS *colour_database() {
  if (PLIV_ColorDb_Get() == nullptr) PLIV_ColorDb_Set(PLIV_Build_Color_maps());
  return PLIV_ColorDb_Get();
}

void map_file_chosen(const char *fname, void *ado) { PLIV_LoadCmapFile(fname, ado); }

// Lays the pull-down pane of the colour-map menu out in as many columns as
// keep it within nine tenths of the screen's height, so that every map can
// be reached with the pointer (the maps outnumber what one column of a
// screen holds).
void fit_pane_to_screen(Widget pane) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  // The child list is the pane's own array, not a copy, and must not be freed here.
  XtVaGetValues(pane, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  Dimension tallest = 0;
  for (Cardinal i = 0; i < n; ++i) {
    XtWidgetGeometry pref{};
    XtQueryGeometry(kids[i], nullptr, &pref);
    // A height counts only when the child set CWHeight, that is, when it really stated a preferred
    // height.
    if ((pref.request_mode & CWHeight) && pref.height > tallest) tallest = pref.height;
  }
  const int screen = HeightOfScreen(XtScreen(pane));
  if (tallest == 0 || n == 0 || screen <= 0) return;
  // With a screen of 1080 pixels and a tallest button of 22, 972 / 24 gives 40 buttons per column;
  // 90 maps then need (90 + 39) / 40 = 3 columns. The lower bound of 1 keeps the division below
  // valid on a very low screen.
  const int per_column = std::max(1, (screen * 9 / 10) / (static_cast<int>(tallest) + 2));
  const int columns = (static_cast<int>(n) + per_column - 1) / per_column;
  if (columns > 1)
    XtVaSetValues(pane, XmNpacking, XmPACK_COLUMN, XmNorientation, XmVERTICAL, XmNnumColumns,
                  static_cast<short>(columns), nullptr);
}

// "OpenCmapFileSelection": the colour-map file dialog over the given shell
// for the given object.
PLIV_EngineStep open_cmap_file_dialog(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv,
                                      const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  // Without a widget or a viewer window, over the object's controller.
  PLIV_X_SurfCont *c = ED->vp != nullptr ? PLIV_ADO_Cont(ED->vp) : nullptr;
  Widget parent = static_cast<Widget>(PLIV_EngineDialogParent(ED, sv, true, name, c != nullptr ? c->TLS : nullptr));
  // The filter shows the names the loader takes ("x.1D.cmap", "x.zarl.cmap"):
  // a bare "x.cmap" would be listed only to be refused.
  if (parent != nullptr)
    PLIV_OpenFileSelection(parent, PLIV_FILE_OPEN, "Select Cmap File", PLIV_CMAP_FILE_FILTER, map_file_chosen, ED->vp);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

// Returns a vector the caller releases with PLIV_FreeMenuVector and the same N, or null for a null
// or empty map list. The one extra entry stays zeroed and ends the vector, as PLIV_BuildMenu is
// given no count. Labels are copies, so freeing them leaves the maps' names alone.
PLIV_MENU_ITEM *PLIV_FormSwitchCmapMenuVector(PLIV_COLOR_MAP **CMv, int N) {
  static const char FuncName[] = "PLIV_FormSwitchCmapMenuVector";
  if (CMv == nullptr) {
    PLIV_SL_Err("NULL CMv");
    return nullptr;
  }
  if (N <= 0) {
    PLIV_SL_Err("N_maps <=0");
    return nullptr;
  }
  auto *v = static_cast<PLIV_MENU_ITEM *>(std::calloc(static_cast<size_t>(N) + 1, sizeof(PLIV_MENU_ITEM)));
  if (v == nullptr) return nullptr;
  for (int k = 0; k < N; ++k) {
    const char *name = CMv[k] != nullptr && CMv[k]->Name != nullptr ? CMv[k]->Name : "(unnamed)";
    v[k].label = strdup(name);
    v[k].widget_class = &xmPushButtonWidgetClass;
    v[k].callback = PLIV_cb_SwitchCmap;
    v[k].callback_data = k;
  }
  return v;
}

// Frees the strings of the N entries and then the vector. The result is null in every case, so it
// can be assigned back to the caller's pointer. Submenus are reported but not freed.
PLIV_MENU_ITEM *PLIV_FreeMenuVector(PLIV_MENU_ITEM *v, int N) {
  static const char FuncName[] = "PLIV_FreeMenuVector";
  if (v == nullptr || N <= 0) return nullptr;
  for (int k = 0; k < N; ++k) {
    std::free(const_cast<char *>(v[k].label));
    std::free(const_cast<char *>(v[k].accelerator));
    std::free(const_cast<char *>(v[k].accelerator_text));
    if (v[k].sub_items != nullptr) PLIV_SL_Err("Don't know how to free subitems yet.");
  }
  std::free(v);
  return nullptr;
}

void PLIV_cb_SwitchCmap(Widget, XtPointer client, XtPointer) {
  auto *d = static_cast<PLIV_MENU_CALLBACK_DATA *>(client);
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  // The index was stored when the menu was built, so it is checked against the number of maps the
  // database holds now.
  if (d == nullptr || db == nullptr || d->callback_data < 0 || d->callback_data >= db->N_maps) return;
  PLIV_COLOR_MAP *CM = db->CMv[d->callback_data];
  if (CM != nullptr) PLIV_cb_SwitchCmap_apply(d->container_id, CM);
}

// Makes the menu on the first call and replaces it on later ones, so that it follows the database.
// The panel's cmap_rc must exist already; without it the call does nothing.
void PLIV_CreateUpdatableCmapMenu(void *ado) {
  static const char FuncName[] = "PLIV_CreateUpdatableCmapMenu";
  PLIV_ORNU_COLORS *db = colour_database();
  if (db == nullptr) {
    PLIV_SL_Err("Failed to build color maps.\n");
    return;
  }
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  if (c == nullptr || P == nullptr || P->cmap_rc == nullptr) return;
  // The holder is made once and outlives each menu. A replaced menu therefore keeps its place left
  // of "New" instead of landing after it.
  if (P->CmapMenuHolder == nullptr)
    P->CmapMenuHolder = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, P->cmap_rc, XmNpacking, XmPACK_TIGHT,
                                         XmNorientation, XmHORIZONTAL, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  PLIV_MENU_ITEM *items = PLIV_FormSwitchCmapMenuVector(db->CMv, db->N_maps);
  if (items != nullptr) {
    c->SwitchCmapMenu = PLIV_Free_MenuWidget(c->SwitchCmapMenu);  // its pane with it
    // Slot 0 is for the option menu itself and the maps' buttons follow, hence one more than the
    // number of maps.
    c->SwitchCmapMenu = PLIV_Alloc_MenuWidget(db->N_maps + 1);
    PLIV_BuildMenuReset(10);
    const std::string help = PLIV_MappingHelpName(ado, "Cmp");
    PLIV_BuildMenu(P->CmapMenuHolder, PLIV_MENU_OPTION, "Cmp", '\0', true, items, ado, help.c_str(),
                   "Switch between available color maps. (BHelp for more)", nullptr, c->SwitchCmapMenu);
    PLIV_BuildMenuReset(0);
    if (c->SwitchCmapMenu != nullptr && c->SwitchCmapMenu->mw != nullptr && c->SwitchCmapMenu->mw[0] != nullptr) {
      Widget option = static_cast<Widget>(c->SwitchCmapMenu->mw[0]);
      Widget maps = nullptr;
      XtVaGetValues(option, XmNsubMenuId, &maps, nullptr);
      // The pane can be measured only now that PLIV_BuildMenu has given it its buttons.
      if (maps != nullptr) fit_pane_to_screen(maps);
      XtInsertEventHandler(option, ButtonPressMask, False, PLIV_optmenu_EV, ado, XtListTail);
      PLIV_RegisterMappingHelp(option, ado, "Cmp");
      XtManageChild(option);
    }
    PLIV_FreeMenuVector(items, db->N_maps);
  }
  XtManageChild(P->CmapMenuHolder);
}

void PLIV_cb_Cmap_Load(Widget, XtPointer ado, XtPointer) {
  static const char FuncName[] = "PLIV_cb_Cmap_Load";
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "NULL input");
    return;
  }
  // The dialog is only queued here, with the controller's shell as the widget; the engine opens it
  // when it reaches the command.
  PLIV_QueueFileDialogCommand(static_cast<Widget>(c->TLS), ado, SE_OpenCmapFileSelection, FuncName);
}

void PLIV_PrintWidgetChildren(Widget w) { PLIV_DoForTheChildren(w, 0, 0, 0); }

void PLIV_install_cmap_file_dialog(void) {
  // Works on a copy of the handler table in force and changes one entry, so the handlers installed
  // for other commands stay.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_OpenCmapFileSelection] = open_cmap_file_dialog;
  PLIV_install_engine_handlers(commands);
}
