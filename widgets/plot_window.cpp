/*
 * Opens Motif windows that show a recorded plot, redraw it on expose and resize, and save it to a
 * file or send it to a printer. open_window allocates one memplot_window record and gives it to
 * the callbacks as client data, so drawing, saving, freezing and closing share it. The window owns
 * the plot: memplot_window_kill deletes it and frees the record, after which the pointer must not
 * be used. Title, savers, hot colour and print command are shared by the windows of the process.
 */
#include "widgets/plot_window.h"

#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdbe.h>
#include <Xm/DialogS.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plot/memplot_rgb.h"
#include "plot/postscript.h"
#include "runtime/environ.h"
#include "runtime/slot_owners.h"
#include "runtime/trace.h"
#include "widgets/plot_x11.h"
#include "widgets/widget_helpers.h"

namespace {

std::string g_title = "ORNU";
// Non-zero stops further back buffers from being allocated; a window that already has one goes on
// using it.
int g_nodbe = 0;
// Kept in order of registration, which decides when two suffixes both end a name.
std::vector<std::pair<std::string, memplot_saver>> g_savers;
std::string g_hot_colour;
// Holds "|" and the command once a window has been opened with ORNU_PSPRINT set; empty means there
// is no printer.
std::string g_print_command;

// Tries the X resources and the environment in turn, ending at "gray40". The first answer is kept
// for the whole process, so later changes have no effect.
const char *hot_colour(Display *display) {
  if (!g_hot_colour.empty()) return g_hot_colour.c_str();
  const char *c = XGetDefault(display, "ORNU", "hotcolor");
  if (c == nullptr || c[0] == '\0') c = my_getenv("ORNU_hotcolor");
  if (c == nullptr || c[0] == '\0') c = my_getenv("ORNU_HOTCOLOR");
  if (c == nullptr || c[0] == '\0') c = XGetDefault(display, "ORNU", "background");
  if (c == nullptr || c[0] == '\0') c = "gray40";
  g_hot_colour = c;
  return g_hot_colour.c_str();
}

// Leaves the conversion from colour name to pixel to Xt; the size passed has to count the
// terminating null.
void set_colour(Widget w, const char *resource, const char *colour) {
  XtVaSetValues(w, XtVaTypedArg, resource, XmRString, colour, static_cast<int>(std::strlen(colour)) + 1, nullptr);
}

// The left-to-right constructor turns a newline into a line break, which the two-line label of the
// save dialog needs. The widget keeps its own copy, so the string is freed here.
void set_label(Widget w, const char *text) {
  XmString s = XmStringCreateLtoR(const_cast<char *>(text), XmFONTLIST_DEFAULT_TAG);
  XtVaSetValues(w, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

Widget button(Widget parent, const char *label, XtCallbackProc cb, XtPointer data) {
  Widget b = XtVaCreateManagedWidget("dialog", xmPushButtonWidgetClass, parent, XmNrecomputeSize, False, XmNtraversalOn,
                                     False, nullptr);
  set_label(b, label);
  XtAddCallback(b, XmNactivateCallback, cb, data);
  return b;
}

// Destroying the shell takes the text field with it, so both pointers are cleared. A null dialog
// is what lets memplot_save_dialog open the next one; calling this with none open does nothing.
void close_dialog(memplot_window *mw) {
  if (mw->dialog != nullptr) XtDestroyWidget(mw->dialog);
  mw->dialog = nullptr;
  mw->save_text = nullptr;
}

bool ends_with(const std::string &s, const std::string &suffix) {
  // The size test comes first because the subtraction would wrap round for a name shorter than the
  // suffix.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The saver of a name that no registered suffix ends: PostScript, ".ps"
// appended unless the name ends in "ps".
int save_as_postscript(const char *name, const memplot_record *plot) {
  std::string file = name;
  // "plot" becomes "plot.ps", while "plot.ps" and also "maps" stay as they are.
  if (!ends_with(file, "ps")) file += ".ps";
  return memplot_to_postscript(file.c_str(), plot);
}

// The first saver whose suffix ends the name, else the PostScript one.
memplot_saver saver_for_name(const std::string &name) {
  for (const auto &s : g_savers)
    if (ends_with(name, s.first)) return s.second;
  return save_as_postscript;
}

}  // namespace

void memplot_parse_geometry(const char *text, int *width, int *height, int *x, int *y) {
  // -1 means not given, and a part that fails to parse keeps it: "600x400+10" sets width, height
  // and x but leaves y at -1.
  int w = -1, h = -1, px = -1, py = -1;
  if (text != nullptr && text[0] != '\0') {
    // The characters present select the pattern: "600x400+10+20", "600x400" or "+10+20". Offsets
    // written with a minus are not read.
    const bool has_x = std::strchr(text, 'x') != nullptr, has_plus = std::strchr(text, '+') != nullptr;
    if (has_x && has_plus)
      std::sscanf(text, "%dx%d+%d+%d", &w, &h, &px, &py);
    else if (has_x)
      std::sscanf(text, "%dx%d", &w, &h);
    else if (has_plus)
      std::sscanf(text, "+%d+%d", &px, &py);
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (x != nullptr) *x = px;
  if (y != nullptr) *y = py;
}

int memplot_save_name_ok(const char *name) {
  if (name == nullptr || name[0] == '\0') return 0;
  for (const char *p = name; *p != '\0'; ++p) {
    // The character tests need an unsigned value; a plain char above 127 could be negative there,
    // which is undefined.
    const auto c = static_cast<unsigned char>(*p);
    // Refusing '/' keeps a directory out of the name, and refusing '|' keeps it from taking the
    // form of the print command.
    if (std::isspace(c) || std::iscntrl(c) || std::strchr("\"&'*/;<>?[]|", c) != nullptr) return 0;
  }
  return 1;
}

// The first saver of a suffix stays. Registering the same pair again is silent, while a different
// saver for it is reported and ignored.
void memplot_register_saver(const char *suffix, memplot_saver saver) {
  if (suffix == nullptr || suffix[0] == '\0' || saver == nullptr) return;
  for (const auto &s : g_savers)
    if (s.first == suffix) {
      if (s.second != saver) ORNU_report_second_owner("memplot_register_saver", ("suffix " + s.first).c_str());
      return;
    }
  g_savers.emplace_back(suffix, saver);
}

void memplot_register_image_savers(void) {
  memplot_register_saver(".jpg", memplot_write_jpg);
  memplot_register_saver(".png", memplot_write_png);
}
// Wants the exact suffix, such as ".png", whereas saver_for_name takes a whole file name. Falls
// back to PostScript, also for null.
memplot_saver memplot_saver_for(const char *suffix) {
  if (suffix == nullptr) return save_as_postscript;
  for (const auto &s : g_savers)
    if (s.first == suffix) return s.second;
  return save_as_postscript;
}
memplot_saver memplot_default_saver(void) { return save_as_postscript; }

// Cuts the title to 124 bytes and brings back "ORNU" for null. Windows that are already open keep
// their title.
void memplot_window_set_title(const char *title) {
  g_title = title == nullptr ? "ORNU" : std::string(title, strnlen(title, 124));
}

void memplot_window_set_nodbe(int on) { g_nodbe = on; }
int memplot_window_get_nodbe(void) { return g_nodbe; }

namespace {

memplot_window *open_window(Display *display, memplot_record *plot, memplot_window_killfunc kill, bool freeze) {
  if (display == nullptr || plot == nullptr) return nullptr;
  // Zeroed, so there is no dialog, back buffer or freeze function yet and alive is 0; calloc
  // matches the free in memplot_window_kill.
  auto *mw = static_cast<memplot_window *>(std::calloc(1, sizeof(memplot_window)));
  memplot_X11_dbe_check(display);

  int width, height, x, y;
  memplot_parse_geometry(my_getenv("ORNU_tsplotgeom"), &width, &height, &x, &y);
  // An aspect of 1.5 asks for at least 600 by 400. A size missing from the geometry arrives as -1
  // and is raised to these minimums as well.
  const int min_width = static_cast<int>(plot->aspect * 400.0f);
  if (width < min_width) width = min_width;
  if (height < 400) height = 400;

  // XmDO_NOTHING keeps Motif from destroying the shell when the window manager closes it; the
  // protocol callback below does it through memplot_window_kill, so the plot and the record are
  // freed too.
  mw->top = XtVaAppCreateShell("ORNU", "ORNU", topLevelShellWidgetClass, display, XmNborderWidth, 0, XmNminHeight, 400,
                               XmNheight, height, XmNminWidth, min_width, XmNwidth, width, XmNallowShellResize, False,
                               XmNinitialResourcesPersistent, False, XmNdeleteResponse, XmDO_NOTHING, XmNtitle,
                               g_title.c_str(), nullptr);
  // set again once the shell exists: given only among the creation arguments it never reached the window
  XtVaSetValues(mw->top, XmNtitle, g_title.c_str(), nullptr);
  XmAddWMProtocolCallback(mw->top, XmInternAtom(display, const_cast<char *>("WM_DELETE_WINDOW"), False),
                          memplot_window_kill, mw);
  mw->plot = plot;
  mw->killfunc = kill;

  // A base of 59 splits the button row into the spans 0-19, 20-39 and 40-59. The form stays
  // unmanaged until its children are in place.
  mw->form = XtVaCreateWidget("dialog", xmFormWidgetClass, mw->top, XmNborderWidth, 0, XmNfractionBase, 59, nullptr);
  Widget save = button(mw->form, "save image to file", memplot_save_dialog, mw);
  XtVaSetValues(save, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                XmATTACH_POSITION, XmNrightPosition, 19, nullptr);
  Widget print = button(mw->form, "to printer", memplot_save_ps_CB, mw);
  XtVaSetValues(print, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 20,
                XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 39, nullptr);
  // Without the variable the print button is hidden, not left out, so the layout code can still
  // refer to it.
  const char *psprint = my_getenv("ORNU_PSPRINT");
  if (psprint == nullptr)
    XtUnmanageChild(print);
  else
    g_print_command = "|" + std::string(psprint, strnlen(psprint, 250));
  if (freeze) {
    // "Freeze" takes the printer's place, or shares it when both are shown.
    mw->clone_button = button(mw->form, "Freeze", clonebut_CB, mw);
    // Freeze takes 20-39 alone, or 30-39 next to a print button that is then narrowed to 20-29.
    XtVaSetValues(mw->clone_button, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION,
                  XmNleftPosition, psprint == nullptr ? 20 : 30, XmNrightAttachment, XmATTACH_POSITION,
                  XmNrightPosition, 39, nullptr);
    if (psprint != nullptr) XtVaSetValues(print, XmNrightPosition, 29, nullptr);
    set_colour(mw->clone_button, XmNbackground, hot_colour(display));
  }
  Widget done = button(mw->form, "Done", memplot_window_kill, mw);
  XtVaSetValues(done, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 40,
                XmNrightAttachment, XmATTACH_FORM, nullptr);
  set_colour(done, XmNbackground, hot_colour(display));

  // Hangs below the Done button and is attached to the form on its other sides, so it takes up the
  // size changes of the window.
  mw->drawing = XtVaCreateManagedWidget("dialog", xmDrawingAreaWidgetClass, mw->form, XmNtopAttachment, XmATTACH_WIDGET,
                                        XmNtopWidget, done, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
  XtAddCallback(mw->drawing, XmNexposeCallback, memplot_window_draw, mw);
  XtAddCallback(mw->drawing, XmNresizeCallback, memplot_window_resize_CB, mw);
  XtAddCallback(mw->drawing, XmNinputCallback, memplot_window_input_CB, mw);
  if (KDX_x11_redraw_mode() != 0) {
    // XtListHead puts this handler ahead of those already on the form, so it sees structure
    // changes first.
    XtInsertEventHandler(mw->form, StructureNotifyMask, False, ORNU_widget_expose_EV, mw, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB"))
      std::printf("Added event handler for plot resize (1D,graymap,... window\n");
  }

  set_colour(mw->form, XmNbackground, "white");
  // The position is set just when both offsets were given; otherwise placing the window is left to
  // the window manager.
  if (x >= 0 && y >= 0) XtVaSetValues(mw->top, XmNx, x, XmNy, y, nullptr);
  XtManageChild(mw->form);
  XtRealizeWidget(mw->top);
  // Set last: until then the drawing, saving and closing callbacks return at once.
  mw->alive = 1;
  mw->userdata = nullptr;
  return mw;
}

}  // namespace

memplot_window *memplot_to_window(Display *display, memplot_record *plot, memplot_window_killfunc kill) {
  return open_window(display, plot, kill, false);
}

memplot_window *memplot_to_window_with_freeze(Display *display, memplot_record *plot, memplot_window_killfunc kill) {
  return open_window(display, plot, kill, true);
}

void clonebut_CB(Widget, XtPointer window, XtPointer) {
  auto *mw = static_cast<memplot_window *>(window);
  if (mw == nullptr || !mw->alive) return;
  if (mw->clone_func != nullptr) {
    const memplot_window_killfunc f = mw->clone_func;
    // Cleared before the call, so the function can install a successor or destroy the window; mw
    // is not touched after it returns.
    mw->clone_func = nullptr;
    f(mw);
    return;
  }
  // One notice per process, however many windows have a Freeze button without a function.
  static bool warned = false;
  if (warned) return;
  warned = true;
  std::fprintf(stderr,
               "Warning clonebut_CB:\n Not expecting to be here with a NULL CB\n"
               "printing trace, just once for debugging.\n");
  std::fprintf(stderr, "Notice clonebut_CB:\n At NULL CB in function:  clonebut_CB\n");
  DBG_traceback();
}

// Draws the whole plot, into the back buffer if there is one and otherwise straight into the
// cleared window. It serves as expose callback and is also called with null call data for a resize
// or a forced redraw.
void memplot_window_draw(Widget w, XtPointer window, XtPointer call_data) {
  auto *mw = static_cast<memplot_window *>(window);
  if (w == nullptr || XtWindow(w) == 0 || mw == nullptr || !mw->alive || mw->plot == nullptr) return;
  const auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call_data);
  // A positive count announces more expose events of the same series; waiting for the last draws
  // the plot once instead of several times.
  if (cbs != nullptr && cbs->event != nullptr && cbs->event->type == Expose && cbs->event->xexpose.count > 0) return;

  Display *display = XtDisplay(w);
  const Window win = XtWindow(w);
  // The back buffer is made at the first draw because it needs an existing X window. If the
  // allocation fails, drawing goes on without it.
  if (memplot_X11_dbe_state() == 1 && !mw->have_backbuf && !g_nodbe) {
    const XdbeBackBuffer b = XdbeAllocateBackBufferName(display, win, XdbeBackground);
    if (b != 0) {
      mw->have_backbuf = 1;
      mw->backbuf = b;
      memplot_X11_set_background(display, win, 255, 255, 255);
      // Swapping with XdbeBackground leaves the new back buffer filled with the white background
      // set just before.
      XdbeSwapInfo info{win, XdbeBackground};
      XdbeSwapBuffers(display, &info, 1);
    }
  }
  memplot_X11_set_background(display, win, 255, 255, 255);
  Drawable target = win;
  if (mw->have_backbuf)
    target = mw->backbuf;
  else
    XClearWindow(display, win);
  memplot_to_X11(display, target, mw->plot, 0, 0, MEMPLOT_FREE_ASPECT);
  if (mw->have_backbuf) {
    // Shows the finished plot in one step and leaves the back buffer blank for the next draw.
    XdbeSwapInfo info{win, XdbeBackground};
    XdbeSwapBuffers(display, &info, 1);
  }
  XEvent ev;
  // The body is empty on purpose: the loop discards expose and structure events already queued for
  // this window, which could lead straight back here.
  while (XCheckWindowEvent(display, win, ExposureMask | StructureNotifyMask, &ev)) {
  }
}

// Null call data skips the expose count test, so a resize draws at once.
void memplot_window_resize_CB(Widget w, XtPointer window, XtPointer) { memplot_window_draw(w, window, nullptr); }

void memplot_window_redraw(memplot_window *window) {
  if (window == nullptr || !window->alive) return;
  memplot_window_draw(window->drawing, window, nullptr);
}

void memplot_window_input_CB(Widget w, XtPointer window, XtPointer call_data) {
  const auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call_data);
  if (cbs == nullptr || cbs->event == nullptr || cbs->event->type != KeyPress) return;
  char buf[8] = {0};
  KeySym ks;
  XKeyEvent key = cbs->event->xkey;
  // The q key closes the window, which frees the record, so nothing may use the window after this
  // call.
  if (XLookupString(&key, buf, sizeof buf - 1, &ks, nullptr) > 0 && (buf[0] == 'q' || buf[0] == 'Q'))
    memplot_window_kill(w, window, nullptr);
}

// Takes the window down in a fixed order: owner's function, dialog, X resources, widgets, plot,
// record. It serves the Done button, the window manager's close, the q key and
// memplot_window_delete.
void memplot_window_kill(Widget, XtPointer window, XtPointer) {
  auto *mw = static_cast<memplot_window *>(window);
  if (mw == nullptr || !mw->alive) return;
  // Cleared before the owner's function runs, so a memplot_window_delete from inside it returns
  // instead of starting a second teardown.
  mw->alive = 0;
  // Called while widgets, plot and record still exist, so it can read them but must not free them.
  if (mw->killfunc != nullptr) mw->killfunc(mw);
  close_dialog(mw);
  Display *display = XtDisplay(mw->top);
  if (mw->have_backbuf) XdbeDeallocateBackBufferName(display, mw->backbuf);
  if (mw->drawing != nullptr) {
    // The window id has to be read before the widget is destroyed.
    memplot_X11_forget_drawable(XtWindow(mw->drawing));
    if (mw->have_backbuf) memplot_X11_forget_drawable(mw->backbuf);
    // Xt puts off destruction while a callback is running, so these are removed first to keep them
    // from being called with the freed record.
    XtRemoveAllCallbacks(mw->drawing, XmNexposeCallback);
    XtRemoveAllCallbacks(mw->drawing, XmNresizeCallback);
    XtRemoveAllCallbacks(mw->drawing, XmNinputCallback);
  }
  XtDestroyWidget(mw->top);
  memplot_delete(mw->plot);
  std::free(mw);
}

void memplot_window_delete(memplot_window *window) {
  if (window != nullptr && window->alive) memplot_window_kill(nullptr, window, nullptr);
}

void memplot_save_dialog(Widget, XtPointer window, XtPointer) {
  auto *mw = static_cast<memplot_window *>(window);
  if (mw == nullptr || !mw->alive) return;
  Display *display = XtDisplay(mw->top);
  // One dialog per window: a second press rings the bell and leaves the open one alone.
  if (mw->dialog != nullptr) {
    XBell(display, 100);
    return;
  }
  mw->dialog = XtVaCreatePopupShell("ORNU", xmDialogShellWidgetClass, mw->top, XmNtraversalOn, False, XmNmwmDecorations,
                                    MWM_DECOR_BORDER, XmNmwmFunctions, MWM_FUNC_MOVE, nullptr);
  Widget menu = XtVaCreateWidget("menu", xmRowColumnWidgetClass, mw->dialog, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                 XmVERTICAL, nullptr);
  Widget label = XtVaCreateManagedWidget("menu", xmLabelWidgetClass, menu, nullptr);
  set_label(label, "PostScript filename:\n[[or .jpg or .png ]]");
  mw->save_text =
      XtVaCreateManagedWidget("menu", xmTextFieldWidgetClass, menu, XmNcolumns, 20, XmNeditable, True, XmNmaxLength, 32,
                              XmNresizeWidth, False, XmNmarginHeight, 1, XmNmarginWidth, 1, XmNcursorPositionVisible,
                              True, XmNblinkRate, 0, XmNautoShowCursorPosition, True, nullptr);
  // Enter in the text field does the same as the Save button.
  XtAddCallback(mw->save_text, XmNactivateCallback, memplot_save_CB, mw);
  Widget form = XtVaCreateWidget("menu", xmFormWidgetClass, menu, XmNfractionBase, 39, XmNborderWidth, 0, nullptr);
  Widget cancel = button(form, "Cancel", memplot_save_cancel_CB, mw);
  XtVaSetValues(cancel, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 19,
                nullptr);
  Widget save = button(form, "Save", memplot_save_CB, mw);
  XtVaSetValues(save, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 20, XmNrightAttachment, XmATTACH_FORM,
                nullptr);
  set_colour(save, XmNbackground, hot_colour(display));
  XtManageChild(form);

  Position x = 0, y = 0;
  // A shell is placed in root coordinates, so the point 15 pixels inside the plot window has to be
  // translated first.
  XtTranslateCoords(mw->top, 15, 15, &x, &y);
  XtVaSetValues(mw->dialog, XmNx, x, XmNy, y, nullptr);
  XtManageChild(menu);
  XtPopup(mw->dialog, XtGrabNone);
}

void memplot_save_cancel_CB(Widget, XtPointer window, XtPointer) {
  auto *mw = static_cast<memplot_window *>(window);
  if (mw != nullptr) close_dialog(mw);
}

void memplot_save_CB(Widget, XtPointer window, XtPointer) {
  auto *mw = static_cast<memplot_window *>(window);
  if (mw == nullptr || !mw->alive) return;
  Display *display = XtDisplay(mw->top);
  // The field returns an allocated copy, released with XtFree once it is in the string.
  char *raw = mw->save_text != nullptr ? XmTextFieldGetString(mw->save_text) : nullptr;
  std::string name = raw != nullptr ? raw : "";
  if (raw != nullptr) XtFree(raw);
  // A refused name leaves the dialog open, so that the user can correct it.
  if (mw->dialog == nullptr || !memplot_save_name_ok(name.c_str())) {
    XBell(display, 100);
    return;
  }
  (void)saver_for_name(name)(name.c_str(), mw->plot);  // a saver reports its own failure
  // Closes whether or not the saver succeeded, since its result is dropped.
  close_dialog(mw);
}

void memplot_save_ps_CB(Widget, XtPointer window, XtPointer) {
  auto *mw = static_cast<memplot_window *>(window);
  if (mw == nullptr || !mw->alive || g_print_command.empty()) return;
  // The command goes where a file name would; its leading '|' sets it apart from one.
  memplot_to_postscript(g_print_command.c_str(), mw->plot);
}
