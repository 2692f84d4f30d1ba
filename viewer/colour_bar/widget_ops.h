// What the colour-bar and column controls of a controller need from its
// window: choosing a menu item, reading and setting toggles, the option
// menu's selected button, the bell, redrawing the colour bar, the polygon
// drawing state of a render mode and the hand-over of volume-rendering
// settings.  The drawing library installs them at start-up; the record
// starts with headless routines that do what a run without windows does
// (nothing; a toggle reads as off; a menu has no selected button; a
// colouring mode is chosen by its name, PLIV_SetCmapModeByName; a p-value's
// threshold comes from the plane's threshold column alone,
// PLIV_PlanePvalToThreshold).
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/objects/menu_widget.h"

typedef struct {
  // Makes item i (from 1) the current item of menu without its callback.
  void (*set_menu)(PLIV_MENU_WIDGET *menu, int i);
  // The widget's name, or null.
  const char *(*widget_name)(PLIV_Widget w);
  // The selected button of an option menu, or null; and selecting one
  // without its callback.
  PLIV_Widget (*menu_history)(PLIV_Widget option_menu);
  void (*set_menu_history)(PLIV_Widget option_menu, PLIV_Widget button);
  // A toggle's state, and setting it (notify: its callback runs).
  bool (*toggle_state)(PLIV_Widget toggle);
  void (*set_toggle)(PLIV_Widget toggle, bool on, bool notify);
  // The bell of the first viewer's display at volume 50.
  void (*bell)(void);
  // Redraws the colour bar of the object's controller now.
  void (*redraw_colour_bar)(void *ado);
  // Repaints the X11 colour bar of a controller built for snapshots.
  void (*repaint_x11_colour_bar)(void *ado);
  // Closes the colour-map chooser list when it is on the screen.
  void (*close_cmap_chooser)(void);
  // Whether the chooser is on the screen; refilling it from the colour
  // database (shown again when bring_up is set) for the object; rebuilding
  // the object's colour-map menu from the database.
  bool (*cmap_chooser_shown)(void);
  void (*refresh_cmap_chooser)(void *ado, bool bring_up);
  void (*rebuild_cmap_menu)(void *ado);
  // Shows the colour-mapping mode named name in the object's "Col" menu
  // and sets that mode; false when the menu has no such item.
  bool (*set_cmode_menu_choice)(void *ado, const char *name);
  // Sets the polygon drawing state of render mode 1 to 3.
  void (*apply_render_mode)(int mode);
  // Hands a volume object's rendering settings to the volume renderer.
  void (*volume_render_settings)(void *ado);
  // The mapping panel's fields: the cross-hair label and value fields, the
  // range tables (auto -1: no automatic ranges; 0: automatic intensity
  // range), the threshold scale fitted to a column's range, the pick
  // buffers of the viewers showing the object.
  void (*update_label_field)(void *ado);
  void (*update_value_field)(void *ado);
  // The cross-hair label of every viewer that shows the object.
  void (*update_crosshair_labels)(void *ado);
  // The cross-hair datum fields (node, triangle or their kind's fields).
  void (*update_node_field)(void *ado);
  void (*init_range_table)(void *ado, int autorange);
  void (*set_scale_range)(void *ado, const double range[2]);
  void (*flush_pick_buffer)(void *ado);
  // The threshold whose p-value is p for the threshold column of the
  // object's current plane; false (after its own message) when there is
  // none.
  bool (*pval_to_threshold)(void *ado, double p, double *thr);
  // Applies threshold thr to plane (null: the current plane) of the
  // object, with the panel's threshold fields; false on failure.
  bool (*set_threshold_one)(void *ado, struct PLIV_OVERLAYS *plane, float *thr);
  // Writes text into a text widget; refreshes the other open controllers
  // that show the object's current plane.
  void (*set_text)(PLIV_Widget text, const char *value);
  void (*update_linked_controllers)(void *ado);
  // Applies the committed entry of the object's threshold table
  // (PLIV_cb_SetScaleThr).  Headless: thr becomes the current plane's
  // threshold and the plane is recoloured.
  void (*set_scale_thr)(void *ado, float thr);
} PLIV_ColourBarWidgetOps;

// Installs a copy of ops (a null member: the headless routine).
void PLIV_install_colour_bar_widget_ops(const PLIV_ColourBarWidgetOps &ops);
// The operations in force.
const PLIV_ColourBarWidgetOps &PLIV_colour_bar_widget_ops(void);
using PLIV_ColourBarWidgetOpsScope =
    ORNU_UpcallScope<PLIV_ColourBarWidgetOps, PLIV_colour_bar_widget_ops, PLIV_install_colour_bar_widget_ops>;

// The members called with a null widget or menu ignored.
void PLIV_CB_SetMenu(PLIV_MENU_WIDGET *menu, int i);
void PLIV_CB_SetToggle(PLIV_Widget toggle, bool on, bool notify);
void PLIV_CB_SetText(PLIV_Widget text, const char *value);
void PLIV_CB_Bell(void);
void PLIV_CB_UpdateLabelField(void *ado);
void PLIV_CB_UpdateValueField(void *ado);
void PLIV_CB_UpdateCrossHairLabels(void *ado);
void PLIV_CB_UpdateNodeField(void *ado);
void PLIV_CB_InitRangeTable(void *ado, int autorange);
void PLIV_CB_SetScaleRange(void *ado, const double range[2]);
void PLIV_CB_FlushPickBuffer(void *ado);
