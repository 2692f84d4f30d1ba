/*
 * Builds each viewer's File, View, Tools and Help menus from static tables and answers their
 * items. A menu carries its viewer's index as an id, which menu_viewer turns back into a viewer
 * when a callback fires. Commands then go through run_commands to the engine, while window
 * openings go through g_actions, whose stubs report a missing window until
 * PLIV_install_viewer_menu_actions replaces them. Toggles that mirror shared flags in PLIVg_CF are
 * kept alike across viewers by set_toggle_everywhere. The X warning handler at the end counts its
 * messages in g_warnings, and the error handler keeps no state.
 */
#include "viewer_gl/windows/viewer_menus.h"

#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/web_queries.h"
#include "runtime/trace.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/time_strings.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/windows/viewer_window.h"

namespace {

// The tables store the address of Motif's class variable, not its value; the address is a
// constant, so the tables need no toolkit call to be filled in.
WidgetClass *const push = &xmPushButtonWidgetClass;
WidgetClass *const toggle = &xmToggleButtonWidgetClass;
WidgetClass *const separator = &xmSeparatorWidgetClass;

// Warnings handled so far. PLIV_XtWarn_handler raises it last, so the warning in hand is number
// g_warnings + 1.
long g_warnings = 0;

// The viewer of a menu callback record, with its index; null when the
// index is not one of a viewer.
PLIV_SurfaceViewer *menu_viewer(XtPointer client, int *isv = nullptr) {
  const auto *cb = static_cast<const PLIV_MENU_CALLBACK_DATA *>(client);
  if (cb == nullptr || PLIVg_SVv == nullptr) return nullptr;
  // The id is the index itself, packed in a pointer by PLIV_build_viewer_menus, not an address: id
  // 2 gives &PLIVg_SVv[2], or null when PLIVg_N_SVv is 2 or less.
  const auto i = static_cast<int>(reinterpret_cast<intptr_t>(cb->container_id));
  if (i < 0 || i >= PLIVg_N_SVv) return nullptr;
  if (isv != nullptr) *isv = i;
  return &PLIVg_SVv[i];
}

long menu_data(XtPointer client) {
  const auto *cb = static_cast<const PLIV_MENU_CALLBACK_DATA *>(client);
  // The -1 for a null record matches none of the item numbers 4, 5 and 6 that the File callbacks
  // test.
  return cb != nullptr ? cb->callback_data : -1;
}

// Queues the commands (the first named runs first) for viewer sv with
// source src and runs the engine; the widget field ip of the first one is
// set when given.  False when the engine failed.
bool run_commands(const char *caller, std::initializer_list<int> codes, int src, PLIV_SurfaceViewer *sv,
                  void *ip = nullptr) {
  DList *list = PLIV_CreateList();
  if (list == nullptr) return false;
  // Each is put at the head: register in the reverse of the order of running.
  const int *begin = codes.begin();
  // Walks from the last code to the first. For {SE_ToggleCrossHair, SE_Redisplay} the redisplay is
  // put at the head first and the toggle then goes in front of it, so the picture is redrawn after
  // the change.
  for (const int *c = codes.end(); c != begin;) {
    --c;
    EngineData *ED = PLIV_InitializeEngineListData(*c);
    DListElmt *el = ED != nullptr ? PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, src, sv, false,
                                                                   SEI_AtHead, nullptr)
                                  : nullptr;
    // A code that cannot be registered is reported and left out, and the remaining codes are still
    // queued. Its data is freed here because no list element holds it.
    if (el == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to register command.\n", caller);
      if (ED != nullptr) PLIV_FreeEngineListData(ED);
      continue;
    }
    // el is the element just added, so SEI_In sets the field in that command instead of queuing
    // another. The first named code is the last one this loop reaches.
    if (c == begin && ip != nullptr) PLIV_RegisterEngineListCommand(list, ED, SEF_ip, ip, src, sv, false, SEI_In, el);
  }
  return PLIV_Engine(&list);
}

void not_available(const char *caller, const char *what) {
  std::fprintf(stderr, "Error %s: The %s is not available.\n", caller, what);
}

// What the menus do before the windows they open are installed: say that
// the window is not available.
void no_main_controller(void) { not_available("PLIV_cb_viewPlivCont", "main controller"); }
// Returning false tells PLIV_cb_viewSurfaceCont that nothing opened, so it reports the failure or
// tries the next object.
bool no_object_controller(void *, PLIV_SurfaceViewer *) {
  not_available("PLIV_cb_viewSurfaceCont", "object controller");
  return false;
}
void no_viewer_controller(PLIV_SurfaceViewer *) { not_available("PLIV_cb_viewViewerCont", "viewer controller"); }
void no_draw_roi(PLIV_SurfaceViewer *) { not_available("PLIV_cb_ToolsDrawROI", "ROI drawing window"); }
void no_common_info(void) { not_available("PLIV_cb_helpPLIVGlobal", "information window"); }
void no_viewer_info(PLIV_SurfaceViewer *) { not_available("PLIV_cb_helpViewerStruct", "information window"); }
void no_object_info(void *) { not_available("PLIV_cb_helpSurfaceStruct", "information window"); }

// The initializer is positional, so the stubs must keep the field order of PLIV_ViewerMenuActions.
constexpr PLIV_ViewerMenuActions kHeadless = {no_main_controller, no_object_controller, no_viewer_controller,
                                              no_draw_roi,        no_common_info,       no_viewer_info,
                                              no_object_info};
// The callbacks call through this table without a null test, so each entry must point to a
// function; starting from kHeadless makes that true before any install.
PLIV_ViewerMenuActions g_actions = kHeadless;

// Sets the toggle of slot in the menu of every viewer with a shell whose
// window is mapped, except the widget used.
void set_toggle_everywhere(PLIV_MENU_WIDGET *PLIV_X::*menu, int slot, bool value, Widget except, bool insensitive) {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    PLIV_X *x = PLIVg_SVv[i].X;
    // A viewer with no GL window record is still updated; only a record marked unmapped rules it
    // out.
    const PLIV_GLWindow *gw = PLIV_gl_window(i);
    if (x == nullptr || x->TOPLEVEL == nullptr || (gw != nullptr && gw->unmapped)) continue;
    PLIV_MENU_WIDGET *mw = x->*menu;
    if (mw == nullptr || mw->mw == nullptr || slot >= mw->N_mw || mw->mw[slot] == nullptr) continue;
    auto *w = static_cast<Widget>(mw->mw[slot]);
    // The final False keeps Motif from running the value-changed callbacks, which would flip the
    // shared flag again for each viewer updated. The widget the user clicked has already changed
    // by itself.
    if (w != except) XmToggleButtonSetState(w, value ? True : False, False);
    // With insensitive set, an item that is on is greyed and one that is off is usable. Without
    // it, the sensitivity stays as it was.
    if (insensitive) XtSetSensitive(w, value ? False : True);
  }
}

}  // namespace

// The number after each callback is what menu_data returns. The three File callbacks test for 5, 6
// and 4, so a number changed here must change there too. PLIV_BuildMenu is given no length, so the
// row of nulls has to stay last.
const PLIV_MENU_ITEM PLIV_FileMenu[] = {{"Save View", push, 0, nullptr, nullptr, PLIV_cb_FileSaveView, 5, nullptr},
                                        {"Load View", push, 0, nullptr, nullptr, PLIV_cb_FileLoadView, 6, nullptr},
                                        {"Close", push, 'C', nullptr, "Esc", PLIV_cb_FileClose, 4, nullptr},
                                        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_FileOpenMenu[] = {
    {"OpenSpec", push, 'p', "Ctrl<Key>p", "Ctrl+p", PLIV_cb_FileOpenSpec, 2, nullptr},
    {"OpenSurf", push, 'o', "Ctrl<Key>o", "Ctrl+o", PLIV_cb_FileOpenSurf, 3, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// The toggles are later reached through slot constants such as PLIV_VIEW_MENU_CROSSHAIR, so moving
// or renumbering a row means checking those constants as well.
const PLIV_MENU_ITEM PLIV_ViewMenu[] = {
    {"PLIV Controller", push, 'U', "Ctrl<Key>u", "Ctrl+u", PLIV_cb_viewPlivCont, 1, nullptr},
    {"Object Controller", push, 'S', "Ctrl<Key>s", "Ctrl+s", PLIV_cb_viewSurfaceCont, 2, nullptr},
    {"Viewer Controller", push, 'V', "Ctrl<Key>v", "Ctrl+v", PLIV_cb_viewViewerCont, 3, nullptr},
    {"Separator 1", separator, 0, nullptr, nullptr, nullptr, 4, nullptr},
    {"Cross Hair", toggle, 'C', "<Key>F3", "F3", PLIV_cb_toggle_crosshair, 5, nullptr},
    {"Node in Focus", toggle, 'N', "<Key>F4", "F4", PLIV_cb_toggle_node_in_focus, 6, nullptr},
    {"Selected Faceset", toggle, 'F', "<Key>F5", "F5", PLIV_cb_toggle_selected_faceset, 7, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_ToolsMenu[] = {
    {"Draw ROI", push, 'D', "Ctrl <Key>d", "Ctrl+d", PLIV_cb_ToolsDrawROI, 1, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// The three toggles here show state shared by all viewers and held in PLIVg_CF, whereas the View
// menu's toggles show settings of their own viewer.
const PLIV_MENU_ITEM PLIV_HelpMenu[] = {
    {"Web help", push, 'W', nullptr, nullptr, PLIV_cb_helpWeb, 1, nullptr},
    {"Usage", push, 'U', "Ctrl <Key>h", "Ctrl+h", PLIV_cb_helpUsage, 2, nullptr},
    {"Message Log", push, 'L', nullptr, nullptr, PLIV_cb_helpMessageLog, 3, nullptr},
    {"Separator 1", separator, 0, nullptr, nullptr, nullptr, 4, nullptr},
    {"PLIV Global", push, 'G', nullptr, nullptr, PLIV_cb_helpPLIVGlobal, 5, nullptr},
    {"Viewer struct", push, 'V', nullptr, nullptr, PLIV_cb_helpViewerStruct, 6, nullptr},
    {"Surface struct", push, 'S', nullptr, nullptr, PLIV_cb_helpSurfaceStruct, 7, nullptr},
    {"Separator 2", separator, 0, nullptr, nullptr, nullptr, 8, nullptr},
    {"InOut Notify", toggle, 'I', nullptr, nullptr, PLIV_cb_helpIO_notify, 9, nullptr},
    {"Echo Keypresses", toggle, 'K', nullptr, nullptr, PLIV_cb_helpEchoKeyPress, 10, nullptr},
    {"MemTrace", toggle, 'M', nullptr, nullptr, PLIV_cb_helpMemTrace, 11, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

void PLIV_install_viewer_menu_actions(const PLIV_ViewerMenuActions &actions) {
  // The merge is with kHeadless, not with the table now in force, so a second install keeps
  // nothing from the first.
  g_actions = ORNU_with_defaults(actions, kHeadless);
}
// The reference is to the live table, so a later install shows through it.
const PLIV_ViewerMenuActions &PLIV_viewer_menu_actions(void) { return g_actions; }

// A null menu, a slot out of range or an absent widget is ignored, so callers need not check that
// the item was built. No callback runs on the change, so setting a toggle here starts no engine
// command.
void PLIV_set_menu_toggle(PLIV_MENU_WIDGET *mw, int slot, bool value) {
  if (mw == nullptr || mw->mw == nullptr || slot < 0 || slot >= mw->N_mw || mw->mw[slot] == nullptr) return;
  XmToggleButtonSetState(static_cast<Widget>(mw->mw[slot]), value ? True : False, False);
}

// Reads the widget itself, not the viewer's or the shared flag behind it. An item that does not
// exist reads as off.
bool PLIV_menu_toggle_state(const PLIV_MENU_WIDGET *mw, int slot) {
  if (mw == nullptr || mw->mw == nullptr || slot < 0 || slot >= mw->N_mw || mw->mw[slot] == nullptr) return false;
  return XmToggleButtonGetState(static_cast<Widget>(mw->mw[slot])) != 0;
}

// PLIVg_SVv[isv], its X record with the four menu records, and PLIVg_CF must exist before the
// call, as they are used without a null test. The menus keep isv by value, so it must remain this
// viewer's index for as long as they are in use.
void PLIV_build_viewer_menus(void *menubar, int isv) {
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[isv];
  auto *bar = static_cast<Widget>(menubar);
  void *id = reinterpret_cast<void *>(static_cast<intptr_t>(isv));
  struct {
    const char *title;
    const PLIV_MENU_ITEM *items;
    PLIV_MENU_WIDGET *mw;
  } menus[] = {{"File", PLIV_FileMenu, sv->X->FileMenu},
               {"View", PLIV_ViewMenu, sv->X->ViewMenu},
               {"Tools", PLIV_ToolsMenu, sv->X->ToolsMenu},
               {"Help", PLIV_HelpMenu, sv->X->HelpMenu}};
  for (const auto &m : menus) {
    PLIV_BuildMenuReset(0);
    PLIV_BuildMenu(bar, PLIV_MENU_PULLDOWN, m.title, '\0', true, m.items, id, nullptr, nullptr, nullptr, m.mw);
  }
  // Motif places the button named by menuHelpWidget at the far end of the menu bar.
  if (sv->X->HelpMenu->mw[0] != nullptr) XtVaSetValues(bar, XmNmenuHelpWidget, sv->X->HelpMenu->mw[0], nullptr);
  // The widgets do not follow the flags on their own, so each toggle is given the present state
  // once, at building time.
  PLIV_set_menu_toggle(sv->X->ViewMenu, PLIV_VIEW_MENU_CROSSHAIR, sv->ShowCrossHair != 0);
  PLIV_set_menu_toggle(sv->X->ViewMenu, PLIV_VIEW_MENU_SELECTED_FACESET, sv->ShowSelectedFaceSet != 0);
  PLIV_set_menu_toggle(sv->X->ViewMenu, PLIV_VIEW_MENU_SELECTED_NODE, sv->ShowSelectedNode != 0);
  PLIV_set_menu_toggle(sv->X->HelpMenu, PLIV_HELP_MENU_MEMTRACE, PLIVg_CF->MemTrace != 0);
  // The same rule as in PLIV_cb_helpMemTrace: a MemTrace item that is on cannot be clicked.
  if (PLIVg_CF->MemTrace && sv->X->HelpMenu->mw[PLIV_HELP_MENU_MEMTRACE] != nullptr)
    XtSetSensitive(static_cast<Widget>(sv->X->HelpMenu->mw[PLIV_HELP_MENU_MEMTRACE]), False);
  PLIV_set_menu_toggle(sv->X->HelpMenu, PLIV_HELP_MENU_IO_NOTIFY, PLIVg_CF->InOut_Notify != 0);
  PLIV_set_menu_toggle(sv->X->HelpMenu, PLIV_HELP_MENU_ECHO_KEYPRESS, PLIVg_CF->Echo_KeyPress != 0);
}

void PLIV_cb_FileSaveView(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_FileSaveView";
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  // Only the Save View row carries 5, so a callback attached to another item stops here. The test
  // also has to come before sv->X is used below.
  if (menu_data(client) != 5 || sv == nullptr) {
    std::fprintf(stderr, "Error %s: Something really bad has happened.\n", FuncName);
    return;
  }
  // The viewer's shell travels as the command's ip field, so the command knows which widget it was
  // asked from.
  if (!run_commands(FuncName, {SE_SaveViewFileSelection}, SES_Pliv, sv, sv->X->TOPLEVEL))
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
}

void PLIV_cb_FileLoadView(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_FileLoadView";
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  // 6 is the number of the Load View row in PLIV_FileMenu.
  if (menu_data(client) != 6 || sv == nullptr) {
    std::fprintf(stderr, "Error %s: Something really bad has happened.\n", FuncName);
    return;
  }
  if (!run_commands(FuncName, {SE_LoadViewFileSelection}, SES_Pliv, sv, sv->X->TOPLEVEL))
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
}

void PLIV_cb_FileClose(Widget, XtPointer client, XtPointer) {
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  if (menu_data(client) != 4 || sv == nullptr) {
    std::fprintf(stderr, "Error %s: Something really bad has happened.\n", "PLIV_cb_FileClose");
    return;
  }
  // Hands over to the Close button's handler with the GL area as the widget, so the menu item and
  // the button share one way of closing.
  PLIV_ButtClose_pushed(sv->X->GLXAREA, client, nullptr);
}

void PLIV_cb_FileOpenSpec(Widget, XtPointer, XtPointer) {
  std::fprintf(stderr, "%s: called.\n", "PLIV_cb_FileOpenSpec");
}
void PLIV_cb_FileOpenSurf(Widget, XtPointer, XtPointer) {
  std::fprintf(stderr, "%s: called.\n", "PLIV_cb_FileOpenSurf");
}

void PLIV_cb_viewPlivCont(Widget, XtPointer, XtPointer) {
  g_actions.open_main_controller();
}

// Opens the controller of the object in focus and, if that fails, reports it without trying
// another. Other registered objects are tried only when the focus is a clipping-plane square.
void PLIV_cb_viewSurfaceCont(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_viewSurfaceCont";
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  if (sv == nullptr) return;
  if (sv->Focus_DO_ID < 0) {
    std::fprintf(stderr, "%s: No displayable objects in focus.\n", FuncName);
    return;
  }
  const char *square = "clippingPlaneIdentificationSquare_";
  // The text may stand anywhere in the label, and an object without a label does not count as a
  // square.
  auto is_square = [&](const void *ado) {
    const char *l = PLIV_ADO_sLabel(ado);
    return l != nullptr && std::strstr(l, square) != nullptr;
  };
  void *focus = PLIV_SV_Focus_ADO(sv);
  if (focus == nullptr) {
    std::fprintf(stderr, "%s: No displayable objects in focus.\n", FuncName);
    return;
  }
  if (!is_square(focus)) {
    if (!g_actions.open_object_controller(focus, sv))
      std::fprintf(stderr, "--     Error %s (%s:%d):\nFailed in PLIV_viewSurfaceCont ADO %s\n", FuncName, __FILE__,
                   __LINE__, PLIV_ADO_sLabel(focus));
    return;
  }
  // The squares that mark clipping planes have no controller: the first
  // other registered object that has one stands in.
  void *last = nullptr;
  // iDO indexes PLIVg_DOv, and entries outside its range are skipped. With a square, A and B
  // registered in that order, the square is passed over, A is tried, and B is tried only if
  // opening A returns false. last keeps the latest object with a valid index for the test after
  // the loop.
  for (int i = 0; i < sv->N_DO; ++i) {
    const int k = sv->RegistDO[i].iDO;
    if (k < 0 || k >= PLIVg_N_DOv) continue;
    last = PLIVg_DOv[k].OP;
    if (is_square(last)) continue;
    if (g_actions.open_object_controller(last, sv)) return;
  }
  // Reached only when no controller opened. If no registered object had a valid index, last is
  // still null and nothing is printed.
  if (last != nullptr && is_square(last))
    std::fprintf(stderr, "%s%s", "Clipping plane identification squares", " not handled by Surface Controller\n");
  else if (last != nullptr)
    g_actions.open_object_controller(last, sv);
}

void PLIV_cb_viewViewerCont(Widget, XtPointer client, XtPointer) {
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  if (sv == nullptr) return;
  PLIV_X_ViewCont *vc = sv->X->ViewCont;
  // A controller shell that already exists is raised instead of a second one being opened; before
  // it is realized there is no window to map, and the call simply returns.
  if (vc != nullptr && vc->TopLevelShell != nullptr) {
    Widget s = static_cast<Widget>(vc->TopLevelShell);
    if (XtIsRealized(s)) XMapRaised(XtDisplay(s), XtWindow(s));
    return;
  }
  g_actions.open_viewer_controller(sv);
}

namespace {
// The state of the widget clicked is not read; the change is left to the engine command given by
// code, with a redisplay queued behind it. When the menu record names no viewer, nothing is
// queued.
void toggle_and_redisplay(const char *caller, XtPointer client, int code) {
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  if (sv == nullptr) return;
  if (!run_commands(caller, {code, SE_Redisplay}, SES_PlivWidget, sv))
    std::fprintf(stderr, "Error %s: Failed PLIV_Engine\n", caller);
}
}  // namespace

void PLIV_cb_toggle_crosshair(Widget, XtPointer client, XtPointer) {
  toggle_and_redisplay("PLIV_cb_toggle_crosshair", client, SE_ToggleCrossHair);
}
void PLIV_cb_toggle_node_in_focus(Widget, XtPointer client, XtPointer) {
  toggle_and_redisplay("PLIV_cb_toggle_node_in_focus", client, SE_ToggleShowSelectedNode);
}
void PLIV_cb_toggle_selected_faceset(Widget, XtPointer client, XtPointer) {
  toggle_and_redisplay("PLIV_cb_toggle_selected_faceset", client, SE_ToggleShowSelectedFaceSet);
}

void PLIV_cb_ToolsDrawROI(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_ToolsDrawROI";
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  if (sv == nullptr) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\nBad baby\n", FuncName, __FILE__, __LINE__);
    return;
  }
  g_actions.open_draw_roi(sv);
}

void PLIV_cb_helpWeb(Widget, XtPointer, XtPointer) {
  // An empty variable counts as unset. The path added below begins with a slash, so the value
  // should hold the scheme and host without a slash at the end.
  const char *server = std::getenv("PLIV_WebHelpServer");
  std::string url = std::string(server != nullptr && *server ? server : "https://localhost") +
                    "/pub/dist/doc/htmldoc/PLIV/Viewer.html";
  open_url_in_browser(url.c_str());
}

void PLIV_cb_helpUsage(Widget, XtPointer, XtPointer) {
  // The usage help is not tied to a viewer, so the command is queued with a null one and the menu
  // record is not looked at.
  if (!run_commands("PLIV_cb_helpUsage", {SE_Help}, SES_Pliv, nullptr))
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", "PLIV_cb_helpUsage");
}

void PLIV_cb_helpMessageLog(Widget, XtPointer, XtPointer) {
  if (!run_commands("PLIV_cb_helpMessageLog", {SE_Log}, SES_Pliv, nullptr))
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", "PLIV_cb_helpMessageLog");
}

void PLIV_cb_helpPLIVGlobal(Widget, XtPointer, XtPointer) {
  g_actions.show_common_info();
}

void PLIV_cb_helpViewerStruct(Widget, XtPointer client, XtPointer) {
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  if (sv == nullptr) return;
  g_actions.show_viewer_info(sv);
}

void PLIV_cb_helpSurfaceStruct(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_helpSurfaceStruct";
  PLIV_SurfaceViewer *sv = menu_viewer(client);
  // A menu record without a valid viewer and a viewer without a focus object end in the same
  // message. It goes to stderr in both cases, and to the message log only once PLIVg_CF exists.
  void *ado = sv != nullptr ? PLIV_SV_Focus_ADO(sv) : nullptr;
  if (ado == nullptr) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\nNo object in focus.\n", FuncName, __FILE__, __LINE__);
    if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, "No object in focus.\n", FuncName, 3, 2);
    return;
  }
  g_actions.show_object_info(ado);
}

void PLIV_cb_helpIO_notify(Widget w, XtPointer, XtPointer) {
  // The shared flag is flipped from its own value, not read from w. The Help toggles of the other
  // viewers are then set to the result, so they show the same state as the one clicked.
  PLIVg_CF->InOut_Notify = PLIVg_CF->InOut_Notify ? 0 : 1;
  DBG_trace = DBG_trace == 0 ? 1 : 0;
  set_toggle_everywhere(&PLIV_X::HelpMenu, PLIV_HELP_MENU_IO_NOTIFY, PLIVg_CF->InOut_Notify != 0, w, false);
}

void PLIV_cb_helpEchoKeyPress(Widget w, XtPointer, XtPointer) {
  PLIVg_CF->Echo_KeyPress = PLIVg_CF->Echo_KeyPress ? 0 : 1;
  set_toggle_everywhere(&PLIV_X::HelpMenu, PLIV_HELP_MENU_ECHO_KEYPRESS, PLIVg_CF->Echo_KeyPress != 0, w, false);
}

// The flag itself is not changed by the menu. No widget is excepted, so the one clicked is also
// set back to the flag: with tracing off the click is undone and the item stays usable, and with
// it on the items are set and greyed.
void PLIV_cb_helpMemTrace(Widget, XtPointer, XtPointer) {
  set_toggle_everywhere(&PLIV_X::HelpMenu, PLIV_HELP_MENU_MEMTRACE, PLIVg_CF->MemTrace != 0, nullptr,
                        PLIVg_CF->MemTrace != 0);
}

void PLIV_XtWarn_handler(char *message) {
  static const char FuncName[] = "PLIV_XtWarn_handler";
  char prefix[64];
  // The longest number still fits: 14 characters of text, up to 20 for the number, the colon and
  // the ending null make 36 of the 64 bytes.
  std::snprintf(prefix, sizeof prefix, "  X11 Warning %ld:", g_warnings + 1);
  std::string text = std::string(prefix) + (message != nullptr ? message : "");
  // True at counts 0, 10 and 20, so warnings 1, 11 and 21 are printed, and the nine between two
  // notices go only to the message log.
  if (g_warnings % 10 == 0) {
    PLIV_report_head(MLK_Notice, FuncName, __FILE__, __LINE__);  // the source file's name, not its build path
    std::fprintf(stderr,
                 "%s\n  Have %ld X11 warnings so far, see Help-->Message Log if curious.\n"
                 "  This notice is shown once for each additional %d warnings.\n\n",
                 text.c_str(), g_warnings + 1, 10);
  }
  // The cut comes after the printing, so stderr gets the whole text while the log gets at most 254
  // characters, the prefix included.
  if (text.size() > 254) text.resize(254);
  if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, text.c_str(), FuncName, 2, 1);
  ++g_warnings;
}

long PLIV_XtWarn_count(void) { return g_warnings; }

// Reports the error and returns its code, or -1 when there is no event; nothing here ends the
// program. XGetErrorText needs both the display and the event, so without either one the text
// printed stays "(null)".
int PLIV_XtErr_handler(void *display, void *error_event) {
  char text[256] = "(null)";
  auto *ev = static_cast<XErrorEvent *>(error_event);
  if (display != nullptr && ev != nullptr)
    XGetErrorText(static_cast<Display *>(display), ev->error_code, text, sizeof text - 1);
  std::fprintf(stderr, "--     Error %s (%s:%d):\nIntercepted fatal X11 error: %s\n", "PLIV_XtErr_handler", __FILE__,
               __LINE__, text);
  return ev != nullptr ? ev->error_code : -1;
}
