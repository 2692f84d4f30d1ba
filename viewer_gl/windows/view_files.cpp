#include "viewer_gl/windows/view_files.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <string>

#include "viewer/engine/engine.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/session/visual_state_file.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/masks/file_dialog_commands.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/windows/viewer_menus.h"

namespace {

void save_chosen(const char *fname, void *sv) { PLIV_SaveVisualState(fname, static_cast<PLIV_SurfaceViewer *>(sv)); }
void load_chosen(const char *fname, void *sv) { PLIV_LoadVisualState(fname, static_cast<PLIV_SurfaceViewer *>(sv)); }

// The shared file-selection dialog over `ip`, the command's viewer or the first viewer; the load or save goes to
// the command's viewer, or the first viewer when the command names none.
PLIV_EngineStep open_dialog(const EngineData *ED, PLIV_SurfaceViewer *sv, const char *name, bool saves) {
  Widget parent = static_cast<Widget>(PLIV_EngineDialogParent(ED, sv, true, name));
  if (parent == nullptr) return PLIV_ENGINE_NEXT;
  if (sv == nullptr && PLIVg_SVv != nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  // The reader and the writer add ".zarl.vvs" unless the name ends with it:
  // the dialog checks the file they take.
  PLIV_OpenFileSelection(parent, saves ? PLIV_FILE_SAVE : PLIV_FILE_OPEN, "Select Viewer Settings File", "*.vvs",
                         saves ? save_chosen : load_chosen, sv,
                         [](const char *fname) { return PLIV_visual_state_file_name(fname); });
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep save_selection(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  return open_dialog(ED, sv, name, true);
}
PLIV_EngineStep load_selection(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  return open_dialog(ED, sv, name, false);
}

Widget shell_of(PLIV_SurfaceViewer *sv) {
  return sv != nullptr && sv->X != nullptr ? static_cast<Widget>(sv->X->TOPLEVEL) : nullptr;
}

bool shell_position(PLIV_SurfaceViewer *sv, int *x, int *y, int *sw, int *sh) {
  Widget s = shell_of(sv);
  if (s == nullptr) return false;
  Position px = 0, py = 0;
  XtVaGetValues(s, XmNx, &px, XmNy, &py, nullptr);
  *x = px;
  *y = py;
  *sw = WidthOfScreen(XtScreen(s));
  *sh = HeightOfScreen(XtScreen(s));
  return true;
}
void move_shell(PLIV_SurfaceViewer *sv, int x, int y) {
  if (Widget s = shell_of(sv))
    XtVaSetValues(s, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
}
void resize_shell(PLIV_SurfaceViewer *sv, int w, int h) {
  if (Widget s = shell_of(sv)) PLIV_WidgetResize(s, w, h);
}

// The shell of the object's controller while it is open on screen.
Widget open_controller_shell(void *ado) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr || !c->IsOpen || c->TLS == nullptr) return nullptr;
  Widget s = static_cast<Widget>(c->TLS);
  return XtIsRealized(s) ? s : nullptr;
}
// The controller saved: the focus object's when it has its shell, else the
// first object's that has one, wherever the shell stands now.
bool controller_position(PLIV_SurfaceViewer *sv, int *x, int *y) {
  void *ado = sv != nullptr ? PLIV_SV_ADO_with_open_Cont(sv, nullptr, -1) : nullptr;
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  Widget s = c != nullptr ? static_cast<Widget>(c->TLS) : nullptr;
  if (s == nullptr) return false;
  Position px = 0, py = 0;
  XtVaGetValues(s, XmNx, &px, XmNy, &py, nullptr);
  *x = px;
  *y = py;
  return true;
}
// The controller placed: that of the focus object, or of any object.
bool move_controller(PLIV_SurfaceViewer *sv, int x, int y) {
  void *ado = sv != nullptr ? PLIV_SV_Focus_any_ADO(sv, nullptr) : nullptr;
  const PLIV_ViewerMenuActions &open = PLIV_viewer_menu_actions();
  if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr || !open.open_object_controller(ado, sv)) return false;
  Widget s = open_controller_shell(ado);
  if (s == nullptr) return false;
  XtVaSetValues(s, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
  return true;
}

}  // namespace

void PLIV_WidgetResize(PLIV_Widget w, int width, int height) {
  if (w == nullptr) return;
  XtVaSetValues(static_cast<Widget>(w), XmNwidth, static_cast<Dimension>(width), XmNheight,
                static_cast<Dimension>(height), nullptr);
}

PLIV_Widget PLIV_view_file_dialog(void) { return PLIV_FileSelectionDialog(); }

void PLIV_install_view_file_commands(void) {
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_SaveViewFileSelection] = save_selection;
  commands.by_code[SE_LoadViewFileSelection] = load_selection;
  PLIV_install_engine_handlers(commands);
  const PLIV_VisualStateWindowHooks hooks{shell_position, move_shell, resize_shell, controller_position,
                                          move_controller};
  PLIV_install_visual_state_window_hooks(hooks);
}
