#include "viewer/setup/viewer_title.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text_buffer.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

// Headless: the title and cursor stay in the record; no port bloc.
void keep_cursor(PLIV_Widget, int) {}
void keep_title(PLIV_Widget, const char *) {}
// A negative number makes PLIV_UpdateViewerTitle leave the number out of the tag.
int no_port_bloc(void) { return -1; }
constexpr PLIV_ViewerWindowHooks kHeadless = {
    .set_widget_cursor = keep_cursor, .set_shell_title = keep_title, .port_bloc = no_port_bloc};
PLIV_ViewerWindowHooks g_hooks = kHeadless;

// Indices in PLIVg_DOv of the surfaces registered with the viewer that
// belong to its current group, in registration order.
std::vector<int> registered_group_surfaces(const PLIV_SurfaceViewer *sv) {
  // Without registered objects the list is empty, and the title then shows no labels.
  if (sv->RegistDO == nullptr || PLIVg_DOv == nullptr || sv->N_DO <= 0) return {};
  std::vector<int> out(static_cast<size_t>(sv->N_DO));
  // The vector is first given one place per registered object, the most that can be written, and
  // is then cut to the count PLIV_RegisteredSOs returns.
  out.resize(static_cast<size_t>(PLIV_RegisteredSOs(sv, PLIVg_DOv, out.data())));
  return out;
}

const PLIV_SurfaceObject *surface_at(int k) { return static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[k].OP); }
const char *label_of(int k) {
  const char *l = surface_at(k)->Label;
  // The label goes to a %s format, which must not get a null pointer.
  return l != nullptr ? l : "";
}

// With one left surface and ShowLeft set, the left mark is L; with ShowLeft 0 it is h. The right
// mark is x, whatever ShowRight says, because no surface lies on that side.
char hemisphere_mark(const std::vector<int> &sos, int side, unsigned char shown, char on) {
  bool any = false;
  for (int k : sos) any = any || surface_at(k)->Side == side;
  if (!any) return 'x';
  return shown ? on : 'h';
}

// Takes over SS: its text becomes the window record's Title and the emptied holder is freed, so
// the caller must not use SS afterwards. The callers have already checked sv->X.
void set_title(PLIV_SurfaceViewer *sv, PLIV_STRING *SS) {
  SS = PLIV_StringAppend(SS, nullptr);
  // When the text could not be built, the earlier title stays.
  if (SS == nullptr) return;
  std::free(sv->X->Title);
  sv->X->Title = SS->s;
  std::free(SS);
  g_hooks.set_shell_title(sv->X->TOPLEVEL, sv->X->Title);
}

}  // namespace

void PLIV_install_viewer_window_hooks(const PLIV_ViewerWindowHooks &hooks) {
  // Null hooks are filled from kHeadless, so the calls through g_hooks need no test.
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_ViewerWindowHooks &PLIV_viewer_window_hooks(void) { return g_hooks; }

int PLIV_ViewerCursorGlyph(void) {
  // The pen mode counts only while ROI drawing is on.
  if (PLIVg_CF == nullptr || !PLIVg_CF->ROI_DrawMode) return PLIV_CURSOR_TOP_LEFT_ARROW;
  return PLIVg_CF->ROI_PenMode ? PLIV_CURSOR_PENCIL : PLIV_CURSOR_TARGET;
}

void PLIV_UpdateViewerCursor(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || sv->X == nullptr || sv->X->GLXAREA == nullptr) return;
  // The glyph is worked out again from PLIVg_CF at each call, so this has to be called after a
  // change of the ROI modes.
  g_hooks.set_widget_cursor(sv->X->GLXAREA, -PLIV_ViewerCursorGlyph());
}

void PLIV_UpdateAllViewerCursor(void) {
  // The null test stands in the loop condition because PLIVg_N_SVv alone does not show that the
  // vector exists.
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].X != nullptr) PLIV_UpdateViewerCursor(&PLIVg_SVv[i]);
}

// Example: the second viewer, without a port bloc, with momentum on and one shown left surface lh
// in focus in group grp, gets "[B] PLIV:M:Lx: grp: [lh]".
void PLIV_UpdateViewerTitle(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) return;
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  // The vector is tested first because PLIV_WhichSV prints an error for a null one; a viewer
  // outside the vector gets the [DOH] tag instead of a letter.
  const int isv = PLIVg_SVv != nullptr ? PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv) : -1;
  if (isv < 0) {
    SS = PLIV_StringAppend(SS, "[DOH] PLIV");
  } else {
    // Position 1 with port bloc 3 gives "[B3] PLIV", and without one "[B] PLIV".
    const int bloc = g_hooks.port_bloc();
    if (bloc < 0)
      SS = PLIV_StringAppend_va(SS, "[%c] PLIV", 'A' + isv);
    else
      SS = PLIV_StringAppend_va(SS, "[%c%d] PLIV", 'A' + isv, bloc);
  }
  if (sv->Record == 1) SS = PLIV_StringAppend(SS, ":Rec");
  else if (sv->Record == 2) SS = PLIV_StringAppend(SS, ":REC");
  // StdView indexes GVS, so it is held to the range 0 to N_GVS - 1 before the view's marks are
  // read.
  if (sv->GVS != nullptr && sv->StdView >= 0 && sv->StdView < sv->N_GVS) {
    if (sv->GVS[sv->StdView].ApplyMomentum) SS = PLIV_StringAppend(SS, ":M");
    if (sv->GVS[sv->StdView].ClippingPlaneMode) SS = PLIV_StringAppend_va(SS, ":C:Inc=%.4f", sv->ClipPlaneInc);
  }
  const std::vector<int> sos = registered_group_surfaces(sv);
  SS = PLIV_StringAppend_va(SS, ":%c%c:", hemisphere_mark(sos, PLIV_LEFT, sv->ShowLeft, 'L'),
                            hemisphere_mark(sos, PLIV_RIGHT, sv->ShowRight, 'R'));
  if (sv->CurGroupName != nullptr)
    SS = PLIV_StringAppend_va(SS, " %s:", sv->CurGroupName);
  else
    SS = PLIV_StringAppend(SS, " xx:");
  for (size_t i = 0; i < sos.size(); ++i) {
    // Focus_DO_ID is an index into PLIVg_DOv like the entries of sos, so the two compare directly;
    // the value -1 of a new viewer matches none.
    const bool focus = sos[i] == sv->Focus_DO_ID;
    if (i == 0) {
      SS = PLIV_StringAppend_va(SS, focus ? " [%s]" : " %s", label_of(sos[i]));
    } else {
      SS = PLIV_StringAppend(SS, " & ");
      if (focus) {
        SS = PLIV_StringAppend(SS, " [");
        SS = PLIV_StringAppend_va(SS, "%s", label_of(sos[i]));
        SS = PLIV_StringAppend(SS, "] ");
      } else {
        SS = PLIV_StringAppend_va(SS, "%s", label_of(sos[i]));
      }
    }
  }
  set_title(sv, SS);
}

void PLIV_UpdateViewerTitle_old(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) return;
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  const std::vector<int> sos = registered_group_surfaces(sv);
  // Without surfaces nothing is appended, and set_title stores an empty text.
  if (!sos.empty()) {
    const int isv = PLIVg_SVv != nullptr ? PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv) : -1;
    std::string tag = isv < 0 ? "[DOH] PLIV" : std::string("[") + static_cast<char>('A' + isv) + "] PLIV";
    const char *rec = sv->Record == 1 ? ":Rec" : (sv->Record == 2 ? ":REC" : "");
    const bool mom = sv->GVS != nullptr && sv->StdView >= 0 && sv->StdView < sv->N_GVS &&
                     sv->GVS[sv->StdView].ApplyMomentum;
    // The marks take four characters and the ending null, for example ":Lx:", so eight bytes are
    // enough.
    char marks[8];
    std::snprintf(marks, sizeof marks, ":%c%c:", hemisphere_mark(sos, PLIV_LEFT, sv->ShowLeft, 'L'),
                  hemisphere_mark(sos, PLIV_RIGHT, sv->ShowRight, 'R'));
    SS = PLIV_StringAppend_va(SS, sos[0] == sv->Focus_DO_ID ? "%s%s%s%s [%s]" : "%s%s%s%s %s", tag.c_str(), rec,
                              mom ? ":M" : "", marks, label_of(sos[0]));
    for (size_t i = 1; i < sos.size(); ++i) {
      SS = PLIV_StringAppend(SS, " & ");
      if (sos[i] == sv->Focus_DO_ID)
        SS = PLIV_StringAppend_va(SS, " [%s] ", label_of(sos[i]));
      else
        SS = PLIV_StringAppend_va(SS, "%s", label_of(sos[i]));
    }
  }
  set_title(sv, SS);
}
