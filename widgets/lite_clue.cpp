// The tooltip widget class and its watch list.
#include "widgets/lite_clue.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

namespace {

// One entry in the ring of watches. The same type serves as the sentinel head inside LiteCluePart,
// so linking and unlinking need no case for an empty list. The node address is the closure of the
// watched widget's event handlers and of the timer, so a node must not move, and must not be freed
// while either still refers to it.
struct clue_watch {
  clue_watch *next, *prev;
  Widget watched;
  Widget hint;
  Boolean sensitive;
  // Owned copy made by set_text. Null means that nothing is shown for this watch, although its
  // handlers stay installed.
  char *text;
  unsigned short text_length;
};

// Instance state shared by all the watches of one hint. The pixel, font and period fields are
// filled by Xt from clue_resources before clue_initialize runs, so that method must leave them
// alone; the others are its job.
struct LiteCluePart {
  Pixel foreground;
  XFontSet fontset;
  XFontStruct *font;
  int wait_period;
  int cancel_wait_period;
  clue_watch head;
  unsigned short font_width, font_height, font_baseline;
  GC text_gc;
  // Zero means no timer is running. There is one timer for the whole hint, not one per watch, so
  // whoever fires or cancels it must reset this, or clue_enter_handler would ignore every later
  // entry.
  XtIntervalId pending;
  Boolean is_up;
  // Server time of the event that last took a hint down, compared with the time of the next entry
  // in start_timer.
  Time popdown_time;
};

// The parts must follow the superclass chain, Core, Composite, Shell, OverrideShell, with the own
// part last, because Xt and the superclasses address the same memory through their own shorter
// records.
struct LiteClueRec {
  CorePart core;
  CompositePart composite;
  ShellPart shell;
  OverrideShellPart override;
  LiteCluePart clue;
};
using LiteClueWidget = LiteClueRec *;

struct LiteClueClassPart {
  int extension;
};
struct LiteClueClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ShellClassPart shell_class;
  OverrideShellClassPart override_shell_class;
  LiteClueClassPart clue_class;
};

#define CLUE_OFFSET(field) XtOffsetOf(LiteClueRec, clue.field)
XtResource clue_resources[] = {
    {const_cast<char *>(XtNforeground), const_cast<char *>(XtCForeground), const_cast<char *>(XtRPixel), sizeof(Pixel),
     CLUE_OFFSET(foreground), const_cast<char *>(XtRString), const_cast<char *>("black")},
    {const_cast<char *>(XtNfontSet), const_cast<char *>(XtCFontSet), const_cast<char *>(XtRFontSet), sizeof(XFontSet),
     CLUE_OFFSET(fontset), const_cast<char *>(XtRString),
     const_cast<char *>("-adobe-new century schoolbook-bold-r-normal-*-12-*")},
    {const_cast<char *>(XtNfont), const_cast<char *>(XtCFont), const_cast<char *>(XtRFontStruct), sizeof(XFontStruct *),
     CLUE_OFFSET(font), const_cast<char *>(XtRString), const_cast<char *>("fixed")},
    {const_cast<char *>(XgcNwaitPeriod), const_cast<char *>(XgcCWaitPeriod), const_cast<char *>(XtRInt), sizeof(int),
     CLUE_OFFSET(wait_period), const_cast<char *>(XtRString), const_cast<char *>("500")},
    {const_cast<char *>(XgcNcancelWaitPeriod), const_cast<char *>(XgcCCancelWaitPeriod), const_cast<char *>(XtRInt),
     sizeof(int), CLUE_OFFSET(cancel_wait_period), const_cast<char *>(XtRString), const_cast<char *>("2000")},
};

void clue_initialize(Widget request, Widget new_w, ArgList args, Cardinal *num_args);
void clue_destroy(Widget w);
Boolean clue_set_values(Widget current, Widget request, Widget new_w, ArgList args, Cardinal *num_args);

// The initializers are positional, so their order must match the Xt class parts. Expose handling
// is inherited, not written here: the hint's text is drawn once, by clue_show_timeout, right after
// the popup.
LiteClueClassRec lite_clue_class_rec = {
    {
        reinterpret_cast<WidgetClass>(&overrideShellClassRec),
        const_cast<char *>("XcgLiteClue"),
        sizeof(LiteClueRec),
        nullptr,  // class_initialize
        nullptr,  // class_part_initialize
        False,
        clue_initialize,
        nullptr,  // initialize_hook
        XtInheritRealize,
        nullptr,  // actions
        0,
        clue_resources,
        XtNumber(clue_resources),
        NULLQUARK,
        True,   // compress_motion
        False,  // compress_exposure
        True,   // compress_enterleave
        False,  // visible_interest
        clue_destroy,
        XtInheritResize,
        XtInheritExpose,
        clue_set_values,
        nullptr,  // set_values_hook
        XtInheritSetValuesAlmost,
        nullptr,  // get_values_hook
        XtInheritAcceptFocus,
        XtVersion,
        nullptr,  // callback_private
        XtInheritTranslations,
        XtInheritQueryGeometry,
        XtInheritDisplayAccelerator,
        nullptr,  // extension
    },
    {XtInheritGeometryManager, XtInheritChangeManaged, XtInheritInsertChild, XtInheritDeleteChild, nullptr},
    {nullptr},
    {nullptr},
    {0},
};

// Gate for the public functions, which treat a null result as "do nothing". The null test comes
// first because XtIsSubclass reads the widget.
LiteClueWidget as_clue(Widget w) {
  if (w == nullptr || !XtIsSubclass(w, xcgLiteClueWidgetClass)) return nullptr;
  return reinterpret_cast<LiteClueWidget>(w);
}

// Takes line height and baseline from the font set if there is one, else from the plain font. With
// neither, the fields keep the zeros from clue_initialize, and clue_show_timeout gives up before
// using them.
void compute_metrics(LiteClueWidget cw) {
  LiteCluePart &c = cw->clue;
  if (c.fontset != nullptr) {
    XRectangle ink{}, logical{};
    XmbTextExtents(c.fontset, "1", 1, &ink, &logical);
    // The logical rectangle is relative to the baseline, so its y is negative: y = -11 with height
    // 14 gives a baseline 11 pixels below the top of the line.
    c.font_baseline = static_cast<unsigned short>(-logical.y);
    c.font_width = logical.width;
    c.font_height = logical.height;
  } else if (c.font != nullptr) {
    c.font_baseline = static_cast<unsigned short>(c.font->ascent);
    c.font_width = static_cast<unsigned short>(XTextWidth(c.font, "1", 1));
    c.font_height = static_cast<unsigned short>(c.font->ascent + c.font->descent);
  }
}

// The background matters as much as the foreground, since the image string calls paint the cell
// behind the characters. XtGetGC returns a shared, read-only GC, so a change of colour or font
// means releasing it and asking for another, as clue_set_values does.
void build_gc(LiteClueWidget cw) {
  XGCValues v{};
  XtGCMask mask = GCForeground | GCBackground | GCFillStyle;
  v.foreground = cw->clue.foreground;
  v.background = cw->core.background_pixel;
  v.fill_style = FillSolid;
  if (cw->clue.font != nullptr) {
    v.font = cw->clue.font->fid;
    mask |= GCFont;
  }
  cw->clue.text_gc = XtGetGC(reinterpret_cast<Widget>(cw), mask, &v);
}

void clue_initialize(Widget, Widget new_w, ArgList, Cardinal *) {
  auto cw = reinterpret_cast<LiteClueWidget>(new_w);
  LiteCluePart &c = cw->clue;
  c.popdown_time = 0;
  c.text_gc = nullptr;
  c.pending = 0;
  c.is_up = False;
  // An empty ring is a head that points to itself; the list loops stop when they come back to it.
  c.head.next = c.head.prev = &c.head;
  c.head.text = nullptr;
  c.font_width = c.font_height = c.font_baseline = 0;
  compute_metrics(cw);
  build_gc(cw);
}

Boolean clue_set_values(Widget current, Widget, Widget new_w, ArgList, Cardinal *) {
  auto cur = reinterpret_cast<LiteClueWidget>(current);
  auto nw = reinterpret_cast<LiteClueWidget>(new_w);
  bool fonts = cur->clue.fontset != nw->clue.fontset || cur->clue.font != nw->clue.font;
  bool colours = cur->clue.foreground != nw->clue.foreground || cur->core.background_pixel != nw->core.background_pixel;
  // Only the font drives the metrics, while font and colours both go into the GC.
  if (fonts) compute_metrics(nw);
  if (fonts || colours) {
    // The new record began as a copy of the current one, so this is the old GC, released once
    // before build_gc overwrites the field.
    if (nw->clue.text_gc != nullptr) XtReleaseGC(new_w, nw->clue.text_gc);
    build_gc(nw);
  }
  // No redisplay is requested; the new look is used by the next hint drawn.
  return False;
}

clue_watch *find_watch(LiteClueWidget cw, Widget watched) {
  for (clue_watch *k = cw->clue.head.next; k != &cw->clue.head; k = k->next)
    if (k->watched == watched) return k;
  return nullptr;
}

void clue_show_timeout(XtPointer data, XtIntervalId *);

// Chooses between the normal wait and an immediate show. With the default periods and a hint taken
// down at time 10000, entering at 11500 gives 1500, not above 2000, so the delay is 0; entering at
// 12500 gives 2500 and the full 500 ms. Before any hint has gone down popdown_time is 0, so the
// difference is the server time itself.
void start_timer(LiteClueWidget cw, clue_watch *k, Time when) {
  LiteCluePart &c = cw->clue;
  unsigned long since = static_cast<unsigned long>(when - c.popdown_time);
  unsigned long delay =
      since > static_cast<unsigned long>(c.cancel_wait_period) ? static_cast<unsigned long>(c.wait_period) : 0;
  c.pending = XtAppAddTimeOut(XtWidgetToApplicationContext(reinterpret_cast<Widget>(cw)), delay, clue_show_timeout, k);
}

void clue_enter_handler(Widget, XtPointer data, XEvent *ev, Boolean *) {
  auto k = static_cast<clue_watch *>(data);
  auto cw = reinterpret_cast<LiteClueWidget>(k->hint);
  // Crossings caused by grabs have another mode and are ignored. A running timer is left as it is,
  // since starting a second would lose the id of the first.
  if (!k->sensitive || cw->clue.pending != 0 || ev->xcrossing.mode != NotifyNormal) return;
  start_timer(cw, k, ev->xcrossing.time);
}

Time event_time(XEvent *ev) {
  switch (ev->type) {
    case ButtonPress:
    case ButtonRelease: return ev->xbutton.time;
    case EnterNotify:
    case LeaveNotify: return ev->xcrossing.time;
    default: return 0;
  }
}

// Also runs on a button press, so clicking the widget dismisses its hint or cancels the wait. The
// final Boolean is unused, which lets clue_dispatch_event pass null for it.
void clue_leave_handler(Widget, XtPointer data, XEvent *ev, Boolean *) {
  auto k = static_cast<clue_watch *>(data);
  auto cw = reinterpret_cast<LiteClueWidget>(k->hint);
  LiteCluePart &c = cw->clue;
  if (c.pending != 0) {
    XtRemoveTimeOut(c.pending);
    c.pending = 0;
  }
  if (k->sensitive && c.is_up) {
    XtPopdown(k->hint);
    c.is_up = False;
    c.popdown_time = event_time(ev);
  }
}

void clue_show_timeout(XtPointer data, XtIntervalId *) {
  auto k = static_cast<clue_watch *>(data);
  auto cw = reinterpret_cast<LiteClueWidget>(k->hint);
  LiteCluePart &c = cw->clue;
  if (c.pending == 0) return;
  // Cleared before the early returns below: the timer has fired, so its id is no longer valid to
  // remove, and the next entry must be able to start a new one.
  c.pending = 0;
  // The flag or the text may have changed during the wait, so both are looked at now.
  if (!k->sensitive || k->text == nullptr) return;
  Widget w = k->watched;
  Dimension h = 0;
  XtVaGetValues(w, XtNheight, &h, nullptr);
  Position ax = 0, ay = 0;
  // Gives the root coordinates of the widget's lower left corner, the anchor for the hint.
  XtTranslateCoords(w, 0, static_cast<Position>(h), &ax, &ay);
  int tw;
  if (c.fontset != nullptr) {
    XRectangle ink{}, logical{};
    XmbTextExtents(c.fontset, k->text, k->text_length, &ink, &logical);
    tw = logical.width;
  } else if (c.font != nullptr) {
    int dir = 0, asc = 0, desc = 0;
    XCharStruct overall{};
    XTextExtents(c.font, k->text, k->text_length, &dir, &asc, &desc, &overall);
    tw = overall.width;
  } else {
    return;
  }
  const int fh = c.font_height;
  Widget self = k->hint;
  // Five pixels either side of the text and four above and below; the drawing offsets 5 and
  // baseline + 4 further down depend on these sums.
  XtResizeWidget(self, static_cast<Dimension>(tw + 10), static_cast<Dimension>(fh + 8), cw->core.border_width);
  const int sw = WidthOfScreen(XtScreen(self)), sh = HeightOfScreen(XtScreen(self));
  // Slides left when the right edge would be passed: on a 1920 wide screen with ax = 1850 and tw =
  // 100, x becomes 1810 and the 110 pixel hint ends at the edge.
  int x = (ax + tw + 11 <= sw) ? ax + 1 : sw - tw - 10;
  if (x <= 0) x = 0;
  // Goes above the widget if there is no room below. With sh = 1080, ay = 1070, fh = 13 and h =
  // 20, y becomes 1071 - 41 = 1030, so the 21 rows end about at the widget's top, 1050.
  int y = (ay + fh + 9 < sh) ? ay + 1 : ay + 1 - (fh + h + 8);
  if (y <= 0) y = 0;
  int xn = x, yn = y;
  XVQ_xineramize(XtDisplay(self), x, y, tw + 10, fh + 8, &xn, &yn);
  // A placement pushed upwards could cover the watched widget, so the hint is put above it
  // instead.
  if (yn < y) yn = y - (h + fh + 8);
  XtMoveWidget(self, static_cast<Position>(xn), static_cast<Position>(yn));
  // Popup must precede the drawing: XtPopup realizes the shell if needed, so XtWindow is valid
  // afterwards, and output to an unmapped window would be lost.
  XtPopup(self, XtGrabNone);
  XVQ_sleep(1);
  c.is_up = True;
  Display *dpy = XtDisplay(self);
  Window win = XtWindow(self);
  if (c.fontset != nullptr)
    XmbDrawImageString(dpy, win, c.fontset, c.text_gc, 5, c.font_baseline + 4, k->text, k->text_length);
  else
    XDrawImageString(dpy, win, c.text_gc, 5, c.font_baseline + 4, k->text, k->text_length);
  // XDrawRectangle covers one pixel more than the width and height given, so these values outline
  // the full tw + 10 by fh + 8.
  XDrawRectangle(dpy, win, c.text_gc, 0, 0, static_cast<unsigned>(tw + 9), static_cast<unsigned>(fh + 7));
}

// A positive length is taken as given, so the text must have that many bytes; otherwise it must
// end in a null.
void set_text(clue_watch *k, const char *text, int length) {
  size_t n = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
  // Keeps the length within the unsigned short field; longer text is cut at 65535 bytes.
  if (n > 65535) n = 65535;
  char *copy = XtMalloc(static_cast<Cardinal>(n + 1));
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  // Freed only after the copy is made, so the new text may be part of the old one. On a fresh node
  // this is null, which XtFree accepts.
  XtFree(k->text);
  k->text = copy;
  k->text_length = static_cast<unsigned short>(n);
}

clue_watch *clue_new_node() {
  auto k = reinterpret_cast<clue_watch *>(XtMalloc(sizeof(clue_watch)));
  std::memset(k, 0, sizeof *k);
  k->next = k->prev = k;
  return k;
}

// Unlinks and frees. Call unhook first for a watched node, since the handlers hold its address.
void clue_free_node(clue_watch *k) {
  k->prev->next = k->next;
  k->next->prev = k->prev;
  XtFree(k->text);
  XtFree(reinterpret_cast<char *>(k));
}

void watched_destroyed_CB(Widget w, XtPointer hint, XtPointer) { clue_remove_watch(static_cast<Widget>(hint), w); }

// Xt matches handlers and callbacks by procedure and closure together, so these arguments must
// mirror those in clue_add_watch.
void unhook(clue_watch *k) {
  XtRemoveEventHandler(k->watched, EnterWindowMask, False, clue_enter_handler, k);
  XtRemoveEventHandler(k->watched, LeaveWindowMask | ButtonPressMask, False, clue_leave_handler, k);
  XtRemoveCallback(k->watched, XtNdestroyCallback, watched_destroyed_CB, k->hint);
}

// The instance normally lives for the process; when its parent goes, the
// watched widgets are released so that no handler keeps a stale node.
void clue_destroy(Widget w) {
  auto cw = reinterpret_cast<LiteClueWidget>(w);
  // The timer's closure is a node about to be freed, so it goes first.
  if (cw->clue.pending != 0) XtRemoveTimeOut(cw->clue.pending);
  cw->clue.pending = 0;
  while (cw->clue.head.next != &cw->clue.head) {
    clue_watch *k = cw->clue.head.next;
    unhook(k);
    clue_free_node(k);
  }
  if (cw->clue.text_gc != nullptr) XtReleaseGC(w, cw->clue.text_gc);
}

}  // namespace

WidgetClass xcgLiteClueWidgetClass = reinterpret_cast<WidgetClass>(&lite_clue_class_rec);

Boolean clue_has_font(Widget hint) {
  LiteClueWidget cw = as_clue(hint);
  return cw != nullptr && (cw->clue.fontset != nullptr || cw->clue.font != nullptr);
}

Boolean clue_is_up(Widget hint) {
  LiteClueWidget cw = as_clue(hint);
  return cw != nullptr && cw->clue.is_up;
}

void clue_add_watch(Widget hint, Widget watched, const char *text, int length) {
  LiteClueWidget cw = as_clue(hint);
  if (cw == nullptr || !clue_has_font(hint) || watched == nullptr) return;
  if (clue_watch *k = find_watch(cw, watched)) {
    // A widget is in the ring at most once. A null text keeps the present one, and the sensitive
    // flag is untouched.
    if (text != nullptr) set_text(k, text, length);
    return;
  }
  clue_watch *k = clue_new_node();
  k->watched = watched;
  k->hint = hint;
  if (text != nullptr) set_text(k, text, length);
  clue_watch &head = cw->clue.head;
  k->prev = head.prev;
  k->next = &head;
  head.prev->next = k;
  head.prev = k;
  XtAddEventHandler(watched, EnterWindowMask, False, clue_enter_handler, k);
  XtAddEventHandler(watched, LeaveWindowMask | ButtonPressMask, False, clue_leave_handler, k);
  XtAddCallback(watched, XtNdestroyCallback, watched_destroyed_CB, hint);
  k->sensitive = True;
}

void clue_remove_watch(Widget hint, Widget watched) {
  LiteClueWidget cw = as_clue(hint);
  if (cw == nullptr) return;
  clue_watch *k = find_watch(cw, watched);
  if (k == nullptr) return;
  unhook(k);
  // The timer may hold k, and the pending field does not say which watch it serves, so any pending
  // show is dropped before the node is freed.
  if (cw->clue.pending != 0) {
    XtRemoveTimeOut(cw->clue.pending);
    cw->clue.pending = 0;
  }
  clue_free_node(k);
}

// A timer already running is left alone; clue_show_timeout reads the flag again when it fires.
void clue_set_sensitive(Widget hint, Widget watched, Boolean sensitive) {
  LiteClueWidget cw = as_clue(hint);
  if (cw == nullptr) return;
  for (clue_watch *k = cw->clue.head.next; k != &cw->clue.head; k = k->next)
    if (watched == nullptr || k->watched == watched) k->sensitive = sensitive;
}

Boolean clue_get_sensitive(Widget hint, Widget watched) {
  LiteClueWidget cw = as_clue(hint);
  if (cw == nullptr || cw->clue.head.next == &cw->clue.head) return False;
  if (watched == nullptr) return cw->clue.head.next->sensitive;
  clue_watch *k = find_watch(cw, watched);
  return k != nullptr && k->sensitive;
}

// Two kinds of sensitivity meet here: the widget's own, which must be off so that an event Xt
// delivers is not handled twice, and the watch's flag, which decides whether a hint may show. The
// result is true for a matching widget even if no timer was started.
Boolean clue_dispatch_event(Widget hint, XEvent *ev) {
  LiteClueWidget cw = as_clue(hint);
  if (cw == nullptr || ev == nullptr || (ev->type != EnterNotify && ev->type != LeaveNotify)) return False;
  clue_watch *k = nullptr;
  for (clue_watch *n = cw->clue.head.next; n != &cw->clue.head; n = n->next)
    if (XtWindow(n->watched) == ev->xcrossing.window && !XtIsSensitive(n->watched)) {
      k = n;
      break;
    }
  if (k == nullptr) return False;
  if (ev->type == LeaveNotify) {
    clue_leave_handler(k->watched, k, ev, nullptr);
  } else if (k->sensitive && cw->clue.pending == 0 && ev->xcrossing.mode == NotifyNormal) {
    start_timer(cw, k, ev->xcrossing.time);
  }
  return True;
}
