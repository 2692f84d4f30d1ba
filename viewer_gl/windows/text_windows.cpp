/*
 * Supplies the viewer's text windows as a set of callbacks that PLIV_install_text_windows hands to
 * the command layer. A window opens beside the first realized viewer shell, and the slot for its
 * kind goes along as close data, so that closing the window nulls the slot. The help-page
 * callbacks all return one fixed notice.
 */
#include "viewer_gl/windows/text_windows.h"

#include "runtime/parsed_names.h"
#include "viewer/common_fields.h"
#include "viewer/engine/text_window_commands.h"
#include "viewer/surface_viewer.h"
#include "widgets/text_window.h"
// X after the viewer records.
#include <X11/Intrinsic.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

const char *const PLIV_HELP_NOT_AVAILABLE =
    "This help page is not available: the viewer's help texts come from a help-text library that this system "
    "does not include.\n";

namespace {

// The widget next to which windows open: the first open viewer's shell.
Widget anchor() {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    const PLIV_SurfaceViewer &sv = PLIVg_SVv[i];
    // An unrealized shell has no X window yet, so it is passed over.
    if (sv.Open && sv.X != nullptr && sv.X->TOPLEVEL != nullptr && XtIsRealized(static_cast<Widget>(sv.X->TOPLEVEL)))
      return static_cast<Widget>(sv.X->TOPLEVEL);
  }
  return nullptr;
}

// The user closed the window: its slot is cleared (the kit frees its record).
void closed(void *slot) {
  if (slot != nullptr) *static_cast<void **>(slot) = nullptr;
}

void *create(int kind, const char *) {
  Widget at = anchor();
  void **slot = PLIV_text_window_slot(kind);
  if (at == nullptr || slot == nullptr) return nullptr;
  return new_KDX_textwin_2001(at, " ", 0, closed, slot);
}

void show(void *window, const char *text, const char *title, int scroll_to_end) {
  auto *tw = static_cast<KDX_textwin *>(window);
  if (tw == nullptr) return;
  KDX_textwin_alter(tw, text);
  if (title != nullptr) XtVaSetValues(tw->shell, XmNtitle, title, nullptr);
  // The last position is read after the new text is set, so the view lands on the new end.
  if (scroll_to_end && tw->text != nullptr) XmTextShowPosition(tw->text, XmTextGetLastPosition(tw->text));
}

void raise(void *window) {
  auto *tw = static_cast<KDX_textwin *>(window);
  // XtWindow gives a usable window only once the shell is realized.
  if (tw == nullptr || tw->shell == nullptr || !XtIsRealized(tw->shell)) return;
  XMapRaised(XtDisplay(tw->shell), XtWindow(tw->shell));
}

char *not_available() { return PLIV_copy_string(PLIV_HELP_NOT_AVAILABLE); }
char *cmap_text(void *) { return not_available(); }

}  // namespace

void PLIV_install_text_windows(void) {
  // The initializer is positional, so the entries must keep the field order of the operations
  // record.
  PLIV_install_text_window_ops({create, show, raise, not_available, cmap_text, not_available, not_available});
}
