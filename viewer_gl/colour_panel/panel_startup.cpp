// The colour panel's part of the drawing library's start-up.
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"

namespace {

// The five functions up to the end of this namespace give the panel's own calls the signatures
// that the operations table expects.
void close_chooser() { PLIV_CloseCmapChooser(); }
bool chooser_shown() { return PLIV_CmapChooserShown(); }
// The chooser call takes integers, so the flag becomes 1 or 0.
void refresh_chooser(void *ado, bool bring_up) { PLIV_CmapSelectList(ado, 1, bring_up ? 1 : 0); }
void rebuild_menu(void *ado) { PLIV_CreateUpdatableCmapMenu(ado); }
bool cmode_choice(void *ado, const char *name) { return PLIV_SetCmodeMenuChoice(ado, name); }

}  // namespace

void PLIV_install_colour_panel(void) {
  // Start from a copy of the installed table, replace five entries and install the whole again.
  // Building a fresh table here would drop the entries this panel does not supply.
  PLIV_ColourBarWidgetOps ops = PLIV_colour_bar_widget_ops();
  ops.close_cmap_chooser = close_chooser;
  ops.cmap_chooser_shown = chooser_shown;
  ops.refresh_cmap_chooser = refresh_chooser;
  ops.rebuild_cmap_menu = rebuild_menu;
  ops.set_cmode_menu_choice = cmode_choice;
  PLIV_install_colour_bar_widget_ops(ops);
  PLIV_install_cmap_file_dialog();
  // Same read, change and install sequence, for a single entry.
  PLIV_ColourPlaneControls controls = PLIV_colour_plane_controls();
  controls.refresh_node_val_field = PLIV_UpdateNodeValField;
  PLIV_install_colour_plane_controls(controls);
}
