/*
 * Turns engine commands that need a file name into file-selection dialogs. A handler checks the
 * command's object where it uses one, finds a widget to open the dialog over, and returns without
 * waiting for the user. The chosen name arrives later in one of the small callbacks, which cast
 * the untyped data pointer back to the type their handler stored and call the loading or saving
 * routine. That data must therefore stay valid while the dialog is up.
 */
#include "viewer_gl/masks/file_dialog_commands.h"

#include <cstdio>
#include <cstdlib>

#include "surface/colour/dataset_loading.h"
#include "surface/formats/surface_text_export.h"
#include "surface/log/engine_command_codes.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour/colour_plane_files.h"
#include "viewer/controllers/wildcard_choice.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/session/object_loading.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/transform_options_file.h"
#include "viewer_gl/masks/dot_window.h"
#include "viewer_gl/masks/file_dialogs.h"

namespace {

Widget dialog_parent(const EngineData *ED, PLIV_SurfaceViewer *sv, bool first_viewer, const char *name) {
  return static_cast<Widget>(PLIV_EngineDialogParent(ED, sv, first_viewer, name));
}

// The object of the command (vp), checked to be destined to it.
bool object_of(const EngineData *ED, const char *name, void **vp) {
  // On false *vp is left untouched. True only says that the object was addressed to this command;
  // the pointer itself may still be null.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return false;
  *vp = ED->vp;
  return true;
}

void open_dialog(Widget parent, int mode, const char *title, const char *filter, PLIV_FileChosenRoutine chosen,
                 void *data) {
  // A null parent needs no message here, as the search for the parent has already printed one.
  if (parent != nullptr) PLIV_OpenFileSelection(parent, mode, title, filter, chosen, data);
}

const char *side_title(const void *ado, const char *left, const char *right, const char *neither) {
  // The type is tested before the cast because Side exists only in surface objects; null and other
  // object types get the neutral title.
  if (ado == nullptr || PLIV_ADO_type(ado) != SO_type) return neither;
  const int side = static_cast<const PLIV_SurfaceObject *>(ado)->Side;
  return side == PLIV_LEFT ? left : side == PLIV_RIGHT ? right : neither;
}

void colour_file_chosen(const char *fname, void *so) {
  PLIV_LoadColorPlaneFile(fname, static_cast<PLIV_SurfaceObject *>(so));
}
void xform_opts_chosen(const char *fname, void *xf) { PLIV_SaveXformOpts(fname, static_cast<PLIV_Xform *>(xf)); }
void ort_file_chosen(const char *fname, void *xf) { PLIV_OpenXformOrtFile(fname, static_cast<PLIV_Xform *>(xf)); }
// The save request waiting for its dialog; a request whose dialog was
// cancelled is released with the next one.
PLIV_SAVESO_STRUCT *g_pending_save = nullptr;

void surface_prefix_chosen(const char *fname, void *req) {
  // Forgotten before the saving routine releases it; otherwise the next save command would free
  // the same request a second time.
  if (req == g_pending_save) g_pending_save = nullptr;
  PLIV_SaveSOascii(fname, static_cast<PLIV_SAVESO_STRUCT *>(req));
}
void objects_file_chosen(const char *fname, void *sv) {
  PLIV_LoadSegDO(fname, static_cast<PLIV_SurfaceViewer *>(sv));
}
void dataset_chosen(const char *fname, void *ado) {
  PLIV_LoadDsetOntoSO(fname, static_cast<PLIV_SurfaceObject *>(ado));
}

// The commands whose dialog hands the chosen name and the command's object
// straight to one routine.
struct SimpleDialog {
  int code;
  int mode;
  const char *title, *filter;
  PLIV_FileChosenRoutine chosen;
  bool first_viewer;  // the first viewer's shell when the command has no widget or viewer
};
// This table drives both the handler and the installer, so a row added here is registered as well.
// The callback in a row must cast to the object type that its command carries.
const SimpleDialog kSimpleDialogs[] = {
    {SE_OpenColFileSelection, PLIV_FILE_OPEN, "Select Node Color File", "*.col", colour_file_chosen, true},
    {SE_SaveXformOptsFileSelection, PLIV_FILE_SAVE, "Select Opts Filename", "*.xfopts", xform_opts_chosen, true},
    {SE_OpenXformOrtFileFileSelection, PLIV_FILE_OPEN, "Select Ort File to Open", "*.1D", ort_file_chosen, false},
};

PLIV_EngineStep simple_dialog(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  void *vp = nullptr;
  if (!object_of(ED, name, &vp)) return PLIV_ENGINE_NEXT;
  // One handler serves all rows and finds its own by the command code.
  for (const SimpleDialog &d : kSimpleDialogs)
    if (d.code == ED->CommandCode)
      open_dialog(dialog_parent(ED, sv, d.first_viewer, name), d.mode, d.title, d.filter, d.chosen, vp);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep save_surface_tables(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  void *vp = nullptr;
  if (!object_of(ED, name, &vp)) return PLIV_ENGINE_NEXT;
  Widget parent = dialog_parent(ED, sv, true, name);
  // Checked before the request is allocated, so none is made when there is no dialog to carry it.
  if (parent == nullptr) return PLIV_ENGINE_NEXT;
  // The request goes with the dialog; the saving routine releases it.
  std::free(g_pending_save);
  auto *req = static_cast<PLIV_SAVESO_STRUCT *>(std::malloc(sizeof(PLIV_SAVESO_STRUCT)));
  g_pending_save = req;
  // With no memory the pending pointer is null, which the next free accepts, and no dialog is
  // opened.
  if (req == nullptr) return PLIV_ENGINE_NEXT;
  req->SO = static_cast<PLIV_SurfaceObject *>(vp);
  // The command's viewer is preferred, then the first one; with no viewers open the request holds
  // null.
  req->sv = sv != nullptr ? sv : (PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr);
  open_dialog(parent, PLIV_FILE_SAVE, "Select SO file prefix.", "*.1D.xyz", surface_prefix_chosen, req);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep load_objects_file(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  // Resolved before the dialog opens because the callback receives this same pointer; the choice
  // made inside the parent search would not reach it.
  if (sv == nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  open_dialog(dialog_parent(ED, sv, true, name), PLIV_FILE_OPEN, "Select Displayable Objects File", "*.*",
              objects_file_chosen, sv);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep open_dataset_file(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  void *vp = nullptr;
  if (!object_of(ED, name, &vp)) return PLIV_ENGINE_NEXT;
  char filter[64] = "*.dset";
  const bool surface = vp != nullptr && PLIV_ADO_type(vp) == SO_type;
  // The wildcard choice is asked only for a surface. When it declines or leaves an empty pattern,
  // the default is written again, since the call was given the buffer to fill.
  if (!surface || !PLIV_WildcardChoice(PLIV_WILDCARD_DSET, static_cast<PLIV_SurfaceObject *>(vp), filter) ||
      filter[0] == '\0')
    std::snprintf(filter, sizeof filter, "*.dset");
  // A left surface gives "Select LH Dset File", a right one the RH title, and any other side the
  // plain one.
  const char *title = side_title(vp, "Select LH Dset File", "Select RH Dset File", "Select Dset File");
  open_dialog(dialog_parent(ED, sv, true, name), PLIV_FILE_OPEN, title, filter, dataset_chosen, vp);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

void *PLIV_EngineDialogParent(const EngineData *ED, PLIV_SurfaceViewer *sv, bool first_viewer, const char *name,
                              void *fallback) {
  // A widget counts only when destined to this command, so one set for another command is passed
  // over.
  if (ED != nullptr && ED->ip_destination == ED->CommandCode && ED->ip != nullptr) return ED->ip;
  // Without first_viewer a command lacking both widget and viewer skips this step and goes on to
  // the fallback or the message.
  if (sv == nullptr && first_viewer && PLIVg_SVv != nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  if (sv != nullptr && sv->X != nullptr && sv->X->TOPLEVEL != nullptr) return sv->X->TOPLEVEL;
  if (fallback != nullptr) return fallback;
  std::fprintf(stderr, "Error PLIV_Engine: %s needs a viewer or a widget to open its dialog over.\n", name);
  return nullptr;
}

void PLIV_install_file_dialog_commands(void) {
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  // Each row's code indexes the handler table directly, and the entries not named here keep the
  // handlers they had.
  for (const SimpleDialog &d : kSimpleDialogs) commands.by_code[d.code] = simple_dialog;
  commands.by_code[SE_SaveSOFileSelection] = save_surface_tables;
  commands.by_code[SE_LoadSegDO] = load_objects_file;
  commands.by_code[SE_OpenDsetFileSelection] = open_dataset_file;
  PLIV_install_engine_handlers(commands);
}
