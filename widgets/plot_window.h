// Plot windows: one in-memory plot shown in its own top-level Motif window
// with the buttons "save image to file", "to printer" and "Done" along the
// top and a drawing area that redraws the plot at every expose and resize
// (double-buffered when the server has the double-buffer extension).
//
// The window owns its plot: closing it deletes the plot and frees the
// record, after the owner's kill callback has run.  The save dialog writes
// PostScript, or an image through a saver registered for the name's suffix;
// file names never reach a shell.  The printer button (shown only when
// ORNU_PSPRINT is set) sends the PostScript page to the user's own print
// command, split into words and run without a shell.  GUI thread only.
#pragma once

#include <X11/Intrinsic.h>

#include "plot/memplot.h"

struct memplot_window;
using memplot_window_killfunc = void (*)(memplot_window *window);
// A saver writes the plot to the named file: 1 on success, 0 after a message.
using memplot_saver = int (*)(const char *name, const memplot_record *plot);

struct memplot_window {
  Widget top;            // the top-level shell
  Widget dialog;         // the save dialog's shell while shown, else null
  Widget save_text;      // the dialog's file-name field while shown, else null
  Widget drawing;        // the drawing area
  Widget form;           // holds the buttons and the drawing area
  int alive;             // 1 from creation until closed
  memplot_record *plot;  // owned by the window
  void *userdata;        // the caller's; none at creation
  memplot_window_killfunc killfunc;
  int have_backbuf;
  unsigned long backbuf;               // the back-buffer name when have_backbuf
  Widget clone_button;                 // the "Freeze" button of windows opened with one, else null
  memplot_window_killfunc clone_func;  // one-shot action of "Freeze"; cleared when it runs
  int cloned;                          // 1 once the owner has made the window a frozen copy
};

// Opens a window showing the plot (the window takes ownership of it) and
// returns its record, or null when the display or plot is absent.  Size and
// place from ORNU_tsplotgeom, at least (aspect x 400) by 400 pixels.
memplot_window *memplot_to_window(Display *display, memplot_record *plot, memplot_window_killfunc kill);
// As memplot_to_window, with a "Freeze" button in the hot colour beside
// "to printer" (stored as clone_button) that runs clonebut_CB.
// The owner sets clone_func.
memplot_window *memplot_to_window_with_freeze(Display *display, memplot_record *plot, memplot_window_killfunc kill);
// The "Freeze" button's callback: on an open window runs clone_func once
// (cleared before it runs, so it may close or reopen windows).  Without
// clone_func the first press in the process prints a warning and the
// routine stack; later presses do nothing.
void clonebut_CB(Widget w, XtPointer window, XtPointer call_data);
// Closes the window: runs the kill callback, then destroys the widgets,
// deletes the plot and frees the record.  The callback of "Done" and of the
// window manager's close; nothing for null or a closed window.
void memplot_window_kill(Widget w, XtPointer window, XtPointer call_data);
void memplot_window_delete(memplot_window *window);
// Draws the plot again.
void memplot_window_redraw(memplot_window *window);
// The expose callback: draws unless more expose events of the series follow.
void memplot_window_draw(Widget w, XtPointer window, XtPointer call_data);
void memplot_window_resize_CB(Widget w, XtPointer window, XtPointer call_data);
// Closes the window when the key q or Q is pressed in the drawing area.
void memplot_window_input_CB(Widget w, XtPointer window, XtPointer call_data);
// Pops up the save dialog; rings the bell when it is already shown.
void memplot_save_dialog(Widget w, XtPointer window, XtPointer call_data);
// The dialog's save action: refuses (bell, dialog stays) empty names and
// names with blanks, control characters, slashes or any of " & ' * ; < > ?
// [ ] |; otherwise writes through the first saver whose suffix ends the
// name, else as PostScript (".ps" appended unless the name ends in "ps").
// A failed write keeps the dialog open (the writer has said why).
void memplot_save_CB(Widget w, XtPointer window, XtPointer call_data);
void memplot_save_cancel_CB(Widget w, XtPointer window, XtPointer call_data);
// The printer button.
void memplot_save_ps_CB(Widget w, XtPointer window, XtPointer call_data);
// Adds a saver for a suffix; the first registration of a suffix stays (a
// second, different saver for it is reported as a second owner).
void memplot_register_saver(const char *suffix, memplot_saver saver);
// Registers the image savers of the save dialog: ".jpg" and ".png" are
// written as images (memplot_write_jpg, memplot_write_png).
void memplot_register_image_savers(void);
// The saver registered for a suffix, or the default for any other: it
// writes PostScript (".ps" appended unless the name ends in "ps").  Never
// null.
memplot_saver memplot_saver_for(const char *suffix);
// The default saver (PostScript).
memplot_saver memplot_default_saver(void);
// Title of windows opened afterwards (at most 124 characters; null: "ORNU").
void memplot_window_set_title(const char *title);
void memplot_window_set_nodbe(int on);
int memplot_window_get_nodbe(void);
// Reads "WxH+X+Y", "WxH" or "+X+Y"; every result not read stays -1.
void memplot_parse_geometry(const char *text, int *width, int *height, int *x, int *y);
// Whether the save dialog takes this name (the character rule above).
int memplot_save_name_ok(const char *name);
