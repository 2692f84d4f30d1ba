// The small helpers every window of the widget kit uses: forced redraws,
// widget geometry, colours and labels, cursors, event discarding, the
// settings lookup (X resource, then environment) and lifecycle helpers.
//
// All run on the one GUI thread.  Process-wide caches (the redraw mode, the
// hot and highlight colour names, the font cursors) are filled on first use
// and live for the process.  Operations that need a realized widget do
// nothing when the widget has no window.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

struct KDX_DC;

// Font-cursor glyphs the kit uses (negated when passed as a cursor).
#define KDX_CURSOR_TOP_LEFT_ARROW 132
#define KDX_CURSOR_HAND 60
#define KDX_CURSOR_ARROW 2

// ---- redraw and expose ----

// The forced-redraw mode: 0 none, 1 redraw by clearing, 4 by re-managing.
// The first call reads ORNU_DO_X11_REDRAW (and ORNU_X11_REDRAW_VERB); the
// value is cached for the process.
int KDX_x11_redraw_mode(void);
// The mode a value of ORNU_DO_X11_REDRAW gives (null: unset); prints the
// invalid-value message for anything but yes/no/REMANAGE.
int KDX_parse_redraw_mode(const char *value);
// Calls the widget class's expose method with an Expose over the whole of a
// realized, managed widget, then flushes.
void KDX_expose_widget(Widget w);
// Redraws the widget tree as the redraw mode says; source 0 is an explicit
// request, 1 a ConfigureNotify.
void KDX_force_expose(Widget w, int source);
// Unmanages and manages the widget again (needs a window).
void remanage_widget(Widget w);
// With a non-zero redraw mode: sends a synthetic Expose to the widget's
// window and to every child's, depth counting the levels.
void KDX_send_expose(Widget w, int depth);
// StructureNotify handler of windows that use forced redraws: drops queued
// ConfigureNotify events and redraws once.
void ORNU_widget_expose_EV(Widget w, XtPointer client_data, XEvent *ev, Boolean *continue_to_dispatch);

// ---- geometry and visuals ----

// Width, height, x and y of a realized widget (its preferred geometry when
// unrealized); null outputs are skipped, a null widget does nothing.
void KDX_widget_geom(Widget w, int *width, int *height, int *x, int *y);
Colormap KDX_widget_colormap(Widget w);  // 0 for a non-widget
int KDX_widget_depth(Widget w);          // 0 for a non-widget
Visual *KDX_widget_visual(Widget w);     // of the outermost ancestor; null for a non-widget
void KDX_set_widget_colormap(Widget w, Colormap cmap);
// True when the widget's window is viewable.
Boolean KDX_widget_visible(Widget w);

// ---- colours and labels ----

// Swaps foreground and background (shadows follow the new background);
// sync non-zero: synchronise with the server around it.  Twice restores.
void KDX_invert_widget_sync(Widget w, int sync);
void KDX_invert_widget(Widget w);
// n flashes (at least one) of 0.2 s each.
void KDX_flash_widget(int n, Widget w);
// The same for a null-terminated list of widgets at once.
void KDX_flash_widgets(int n, ...);
// Background from a colour name (when non-empty) or else the pixel; Motif
// recomputes the other colours.
void KDX_set_widget_bg(Widget w, const char *color_name, Pixel pixel);
// Darkens (factor < 1) or brightens (up to 2) the background, keeping the
// hue when a channel saturates; nothing outside 0..2 or without a context.
void KDX_scale_widget_bg(Widget w, KDX_DC *dc, float factor);
// The channel bytes KDX_scale_widget_bg gives for one colour (channels that
// end at 0 get small random values).
void KDX_scale_rgb(float factor, unsigned char *r, unsigned char *g, unsigned char *b);
void KDX_set_widget_fg(Widget w, const char *color_name);
// Label from the text (lines split at newlines), then redrawn.
void KDX_set_widget_label(Widget w, const char *text);
// Colour names from the settings hotcolor (default "red4") and
// buthighlight (default "blue2"); cached for the process.
const char *KDX_hotcolor(Widget w);
const char *KDX_buthighlight(Widget w);
// A named setting: the X resource ORNU.name (when a display is given), then
// the environment variable ORNU_name, then ORNU_NAME.  Points into the
// resource database or the environment (do not free); null when unset or
// for a null, empty or over-long (more than 250 characters) name.
const char *KDX_get_setting(Display *dpy, const char *name);

// ---- cursors, events and lifecycle ----

// Defines a cursor on the widget's window: -g is font-cursor glyph g
// (0..153), 0 or below -153 none of its own, positive an X cursor id.
// With both colour names given and valid, the cursor is recoloured.
// Nothing when ORNU_DISABLE_CURSORS is yes.
void KDX_alter_widget_cursor(Widget w, int cursor, const char *fg, const char *bg);
void KDX_set_widget_cursor(Widget w, int cursor);
// Removes pending events of the mask for the widget's window / all windows.
void KDX_discard_events(Widget w, long event_mask);
void KDX_discard_all_events(Widget w, long event_mask);
// Manages (unmanages) every non-null entry.
void KDX_manage_widgets(Widget *widgets, int count);
void KDX_unmanage_widgets(Widget *widgets, int count);
// Waits that many milliseconds (nothing below 1).
void XVQ_sleep(int msec);
// Pops down the first shell at or above the widget.
void XVQ_XtPopdown(Widget w);
// Makes the widget's destruction store null into *variable.
void XVQ_destroy_nullify(Widget w, Widget *variable);
void XVQ_destroy_nullify_CB(Widget w, XtPointer variable, XtPointer call_data);
void XVQ_destroy_nullify_cancel(Widget w, Widget *variable);
// 2 when the file opens for update, 1 for reading only, else 0.
int KDX_file_openable(const char *name);
