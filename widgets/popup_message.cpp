// Popup messages, one-time notices and the progress meter.
#include "widgets/popup_message.h"

#include <Xm/DialogS.h>
#include <Xm/Label.h>
#include <Xm/MwmUtil.h>
#include <Xm/PushB.h>
#include <Xm/Scale.h>
#include <Xm/Xm.h>

#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/environ.h"
#include "runtime/ni_digest.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

namespace {

// Process-wide: once the pop-down hint has been appended to one message, later click-to-close
// messages appear without it.
bool click_notice_shown = false;
// Shared by all meters and not reset by a new one, so the colour walk resumes where the last meter
// left it.
int meter_hue = 0;

// KDX_set_meter wraps its index with % 30, so the table length and that modulus must change
// together.
const char *const meter_hues[30] = {
    "#0000ff", "#3300ff", "#6600ff", "#9900ff", "#cc00ff", "#ff00ff", "#ff00cc", "#ff0099", "#ff0066", "#ff0033",
    "#ff0000", "#ff3300", "#ff6600", "#ff9900", "#ffcc00", "#ffff00", "#ccff00", "#99ff00", "#66ff00", "#33ff00",
    "#00ff00", "#00ff33", "#00ff66", "#00ff99", "#00ffcc", "#00ffff", "#00ccff", "#0099ff", "#0066ff", "#0033ff"};

// Serves both directions: month_index parses expiry dates with it and KDX_popup_message_once
// writes "seendate" from it, whatever the locale.
const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Ignores case but needs the whole three-letter name: "JAN" gives 0, "Janu" gives -1.
int month_index(const char *name) {
  for (int i = 0; i < 12; ++i)
    if (strcasecmp(name, month_names[i]) == 0) return i;
  return -1;
}

// Waits for the first Expose of the window, at most half a second, and
// leaves it on the queue for the toolkit to draw from.
void wait_first_expose(Display *dpy, Window win) {
  // The steady clock keeps a change of the system time from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  XEvent ev;
  while (std::chrono::steady_clock::now() < deadline) {
    // The check does not block, but it removes the event it finds. Without putting it back the
    // toolkit would never see this Expose.
    if (XCheckWindowEvent(dpy, win, ExposureMask, &ev)) {
      XPutBackEvent(dpy, &ev);
      return;
    }
    XVQ_sleep(2);
  }
}

}  // namespace

Widget KDX_popup_message(Widget w, const char *message, int type) {
  if (message == nullptr || message[0] == '\0') return nullptr;
  // The null returned here also tells KDX_popup_message_once that no window appeared, so it does
  // not record the notice.
  if (w == nullptr || XtWindowOfObject(w) == 0) {
    std::fprintf(stderr, "%s\n", message);
    return nullptr;
  }
  int h = 0;
  KDX_widget_geom(w, nullptr, &h, nullptr, nullptr);
  Position xr = 0, yr = 0;
  XtTranslateCoords(w, 0, 0, &xr, &yr);
  const int sw = WidthOfScreen(XtScreen(w)), sh = HeightOfScreen(XtScreen(w));
  // On a 1920-pixel screen, xr = 100 gives 108; xr = 1900 gives 1808, because 1958 passes the
  // right edge; xr = -50 gives 1.
  const int x = (xr + 58 > sw) ? xr - 92 : (xr < -18 ? 1 : xr + 8);
  // Normally 8 pixels below the widget. With yr = 1000, h = 60 and a 1080-pixel screen, 1118 is
  // too low, so the popup goes above, at 900.
  const int y = (yr + h + 58 > sh) ? yr - 100 : (yr + h < -18 ? 1 : yr + h + 8);
  Widget shell = XtVaCreatePopupShell("help", xmDialogShellWidgetClass, w, XmNx, static_cast<Position>(x), XmNy,
                                      static_cast<Position>(y), XmNinitialResourcesPersistent, False, nullptr);
  if (!ORNU_noenv("ORNU_X11_REDECORATE"))
    XtVaSetValues(shell, XmNmwmDecorations, MWM_DECOR_BORDER, XmNmwmFunctions, MWM_FUNC_MOVE, nullptr);
  Widget label;
  // Only the low two bits choose the kind, and only the exact value 1 gives a plain label. Values
  // 0, 2 and 3 all give a button that closes on a click; the timer bits are looked at later.
  if ((type & 3) == KDX_POPUP_CALLER_CLOSES) {
    // The typed argument lets Xt convert the C string to a compound string. The size must count
    // the terminating null, hence the + 1.
    label = XtVaCreateManagedWidget("help", xmLabelWidgetClass, shell, XtVaTypedArg, XmNlabelString, XmRString, message,
                                    static_cast<int>(std::strlen(message)) + 1, XmNalignment, XmALIGNMENT_BEGINNING,
                                    XmNinitialResourcesPersistent, False, nullptr);
  } else {
    std::string text = message;
    if (!click_notice_shown && !ORNU_noenv("ORNU_CLICK_MESSAGE")) {
      text += "\n [---------------] \n [ Click in Text ] \n [ to Pop Down!! ]\n";
      click_notice_shown = true;
    }
    label = XtVaCreateManagedWidget("help", xmPushButtonWidgetClass, shell, XtVaTypedArg, XmNlabelString, XmRString,
                                    text.c_str(), static_cast<int>(text.size()) + 1, XmNalignment,
                                    XmALIGNMENT_BEGINNING, XmNinitialResourcesPersistent, False, nullptr);
    XtAddCallback(label, XmNactivateCallback, KDX_message_click_CB, nullptr);
  }
  XtVaSetValues(shell, XmNsaveUnder, True, nullptr);
  XtPopup(shell, XtGrabNone);
  Display *dpy = XtDisplay(w);
  // The caller may not return to its event loop for a while, so the painting is forced here: the
  // requests are pushed to the server, the label's first Expose is awaited and left queued, and
  // XmUpdateDisplay then handles it.
  XVQ_sleep(1);
  XSync(dpy, False);
  if (XtWindow(label) != 0) {
    XSync(dpy, False);
    XVQ_sleep(3);
    XSync(dpy, False);
    wait_first_expose(dpy, XtWindow(label));
    XSync(dpy, False);
    XmUpdateDisplay(label);
  }
  XtIntervalId timer = 0;
  // When both timer bits are set, the long delay wins. Without either, timer stays 0, which the
  // click callback reads as "no timer".
  if (type & (KDX_POPUP_TIMER_LONG | KDX_POPUP_TIMER_SHORT)) {
    unsigned long ms = (type & KDX_POPUP_TIMER_LONG) ? KDX_POPUP_LONG_MS : KDX_POPUP_SHORT_MS;
    timer = XtAppAddTimeOut(XtWidgetToApplicationContext(w), ms, KDX_message_timeout_CB, shell);
  }
  // KDX_message_click_CB fetches the timer id from here, so XmNuserData of the label is taken and
  // must not be used for anything else.
  XtVaSetValues(label, XmNuserData, reinterpret_cast<XtPointer>(timer), nullptr);
  // The first position ignored the popup's own size; now that the shell has one, it can be moved
  // fully onto a monitor.
  XVQ_visibilize_widget(shell);
  if (XtWindow(shell) != 0) KDX_alter_widget_cursor(shell, -KDX_CURSOR_TOP_LEFT_ARROW, "#ffb700", "blue");
  // Two inversions make one flash. They must stay paired, since the second restores the label's
  // normal colours.
  KDX_invert_widget(label);
  XVQ_sleep(100);
  KDX_invert_widget(label);
  XVQ_sleep(100);
  return shell;
}

// The widget is the button, so its parent is the popup shell, and destroying that removes both.
void KDX_message_click_CB(Widget w, XtPointer, XtPointer) {
  XtPointer data = nullptr;
  XtVaGetValues(w, XmNuserData, &data, nullptr);
  auto timer = reinterpret_cast<XtIntervalId>(data);
  XtDestroyWidget(XtParent(w));
  // A timer left pending would later call KDX_message_timeout_CB with a shell that no longer
  // exists.
  if (timer != 0) XtRemoveTimeOut(timer);
  XVQ_sleep(1);
}

// Xt drops a timeout once it fires, so unlike the click callback this one has no timer to remove.
void KDX_message_timeout_CB(XtPointer shell, XtIntervalId *) {
  XtDestroyWidget(static_cast<Widget>(shell));
  XVQ_sleep(1);
}

// Relies on the label or button being the first child of the shell, as KDX_popup_message builds
// it. The child list belongs to the widget and is not freed.
void KDX_message_alter(Widget shell, const char *message) {
  if (shell == nullptr || message == nullptr || message[0] == '\0' || !XtIsComposite(shell)) return;
  WidgetList children = nullptr;
  Cardinal n = 0;
  XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &n, nullptr);
  if (n < 1) return;
  KDX_set_widget_label(children[0], message);
}

// Text that cannot be read as a date counts as not expired, so a mistyped expiry keeps the notice
// showing rather than hiding it.
bool KDX_notice_expired(const char *expiry) {
  if (expiry == nullptr || expiry[0] == '\0') return false;
  char a[6] = "", b[6] = "", c[6] = "";
  // The width 5 leaves room for the null in the six-byte buffers. Longer words are split across
  // fields, so a full name such as "January" does not parse.
  if (std::sscanf(expiry, "%5s %5s %5s", a, b, c) != 3) return false;
  const char *month, *day;
  // The first word starting with a letter is the month and the other is the day, which admits both
  // "Jan 15 2030" and "15 Jan 2030".
  if (std::isalpha(static_cast<unsigned char>(a[0]))) {
    month = a;
    day = b;
  } else if (std::isalpha(static_cast<unsigned char>(b[0]))) {
    month = b;
    day = a;
  } else {
    return false;
  }
  const int mon = month_index(month);
  char *end = nullptr;
  const long d = std::strtol(day, &end, 10);
  // The whole word must be a number: "15" passes, while "15," and "15th" are refused.
  if (end == day || *end != '\0') return false;
  const long year = std::strtol(c, &end, 10);
  if (end == c || *end != '\0') return false;
  // The day is not checked against the month's length. "Feb 31 2030" becomes 20300231, which still
  // sorts after every real February day and before 20300301.
  if (mon < 0 || year <= 1900 || d < 1 || d > 31) return false;
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // Dates are packed as year, month, day, so plain integer order is calendar order: 15 Jan 2030
  // becomes 20300115.
  const long t = (today.tm_year + 1900L) * 10000 + (today.tm_mon + 1L) * 100 + today.tm_mday;
  const long e = year * 10000 + (mon + 1L) * 100 + d;
  return e <= t;
}

// The pointer refers to a static string that each call assigns again, so a caller that needs it
// for longer copies it, as KDX_popup_message_once does.
const char *KDX_recordings_file(void) {
  static std::string name;
  const char *home = std::getenv("HOME");
  // Nothing is read or written without a home (an empty HOME counts as unset).
  name = home != nullptr && home[0] != '\0' ? std::string(home) + "/.ornu.recordings" : std::string();
  return name.c_str();
}

// Works in a fixed order: cheap refusals, then the key, a search of the recordings file, the
// popup, and last the new record. Recording after the popup keeps an unshown notice eligible for
// next time.
void KDX_popup_message_once(Widget w, const char *message, const char *expiry, const char *code) {
  if (w == nullptr || message == nullptr || message[0] == '\0' || ORNU_yesenv("ORNU_SKIP_ONETIME_POPUPS")) return;
  if (KDX_notice_expired(expiry)) return;
  std::string key;
  // With the digest as key, any edit of the message text makes it a new notice. A code keeps the
  // notice "seen" across rewording.
  if (code != nullptr && code[0] != '\0' && std::strlen(code) <= 66)
    key = code;
  else
    key = MD5_string_to_hex(message);
  const std::string file = KDX_recordings_file();
  const std::string stream = "file:" + file;
  if (!file.empty()) {
    if (NI_stream ns = NI_stream_open(stream.c_str(), "r")) {
      bool seen = false;
      // Reading goes on to the end of the stream even after a match; each element is freed in the
      // same pass, so none outlives the loop.
      while (void *nini = NI_read_element_header(ns, 11)) {
        if (!seen && NI_element_type(nini) == NI_ELEMENT_TYPE) {
          const char *name = NI_element_name(nini);
          const char *cs = NI_get_attribute(nini, "codestring");
          seen = name != nullptr && std::strcmp(name, "ORNU_saw_message") == 0 && cs != nullptr && key == cs;
        }
        NI_free_element(nini);
      }
      NI_stream_close(ns);
      if (seen) return;
    }
  }
  // a notice that only reached standard error is not recorded as seen, so the window shows it once it can
  if (KDX_popup_message(w, message, KDX_POPUP_CLICK_CLOSES) == nullptr || file.empty()) return;
  // Append mode keeps the records of other notices. If the file cannot be opened, the user simply
  // sees this notice again in a later call.
  NI_stream ns = NI_stream_open(stream.c_str(), "a");
  if (ns == nullptr) return;
  NI_element *nel = NI_new_data_element("ORNU_saw_message", 0);
  NI_set_attribute(nel, "codestring", key.c_str());
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  char date[32];
  std::snprintf(date, sizeof date, "%02d %s %4d", today.tm_mday, month_names[today.tm_mon], today.tm_year + 1900);
  NI_set_attribute(nel, "seendate", date);
  NI_write_element(ns, nel, NI_TEXT_MODE);
  NI_free_element(nel);
  NI_stream_close(ns);
}

Widget KDX_popup_meter(Widget w, int position) {
  if (w == nullptr || XtWindowOfObject(w) == 0) return nullptr;
  int ww = 0, hh = 0;
  KDX_widget_geom(w, &ww, &hh, nullptr, nullptr);
  Position xr = 0, yr = 0;
  XtTranslateCoords(w, 0, 0, &xr, &yr);
  const int sh = HeightOfScreen(XtScreen(w));
  int width, y;
  if (position == 3 || position == 4) {
    width = position == 4 ? ww : 200;
    // Below by default: yr = 1000, hh = 50 on a 1080-pixel screen gives 1051. With hh = 75 the sum
    // 1086 does not fit, so the meter goes above, at 988.
    y = (yr + hh + 11 > sh) ? yr - 12 : yr + hh + 1;
  } else {
    width = position == 2 ? ww : 200;
    // Above by default: yr = 50 gives 38. At yr = 11 or less there is no room, so yr = 5 with hh =
    // 100 gives 106.
    y = (yr <= 11) ? yr + hh + 1 : yr - 12;
  }
  // The width is cast to the unsigned Dimension below, where a negative value would turn into a
  // huge one.
  if (width < 1) width = 1;
  // Override-redirect keeps the window manager from decorating or placing the strip.
  Widget shell = XtVaCreatePopupShell("menu", xmDialogShellWidgetClass, w, XmNx, xr, XmNy, static_cast<Position>(y),
                                      XmNborderWidth, 0, XmNoverrideRedirect, True, XmNinitialResourcesPersistent,
                                      False, nullptr);
  Widget scale = XtVaCreateManagedWidget(
      "menu", xmScaleWidgetClass, shell, XmNorientation, XmHORIZONTAL, XmNminimum, 0, XmNmaximum, 100, XmNvalue, 0,
      XmNshowValue, False, XmNscaleWidth, static_cast<Dimension>(width), XmNscaleHeight, 10, XmNborderWidth, 0,
      XmNhighlightThickness, 0, XmNshadowThickness, 0, XmNtraversalOn, True, XmNinitialResourcesPersistent, False,
      nullptr);
  XtPopup(shell, XtGrabNone);
  XVQ_sleep(1);
  // Callers hold the scale, not the shell; KDX_popdown_meter finds the shell again as its parent.
  return scale;
}

int KDX_meter_hue_index(void) { return meter_hue; }

void KDX_set_meter(Widget scale, int percent) {
  // Values out of range are ignored, not clamped, so the meter stays where it was.
  if (scale == nullptr || percent < 0 || percent > 100) return;
  int now = -1;
  XtVaGetValues(scale, XmNvalue, &now, nullptr);
  // Returning before the hue advances means the colour steps only when the bar really moves.
  if (now == percent) return;
  XtVaSetValues(scale, XmNvalue, percent, nullptr);
  // Motif's scale draws its trough through a child of this name. If it is not found, only the
  // colouring is skipped.
  if (Widget bar = XtNameToWidget(scale, "Scrollbar")) {
    const char *hue = meter_hues[meter_hue];
    XtVaSetValues(bar, XtVaTypedArg, XmNtroughColor, XmRString, hue, static_cast<int>(std::strlen(hue)) + 1, nullptr);
  }
  meter_hue = (meter_hue + 1) % 30;
  XmUpdateDisplay(scale);
}

void KDX_popdown_meter(Widget scale) {
  if (scale == nullptr) return;
  // Destroying the scale alone would leave its empty shell behind.
  XtDestroyWidget(XtParent(scale));
}
