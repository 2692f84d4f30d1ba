// Widget colours and labels: inversion, flashes, background and foreground
// changes, the hot and highlight colour names.
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "widgets/display_context.h"
#include "widgets/widget_helpers.h"

// Applies the old foreground as background and the reverse, so a second call swaps them back.
void KDX_invert_widget_sync(Widget w, int sync) {
  if (w == nullptr || !XtIsWidget(w)) return;
  if (sync) XSync(XtDisplay(w), False);
  Pixel fg = 0, bg = 0;
  Colormap cmap = 0;
  XtVaGetValues(w, XmNforeground, &fg, XmNbackground, &bg, XmNcolormap, &cmap, nullptr);
  Pixel top = 0, bottom = 0, select = 0, fore = 0;
  // The old foreground is passed as the background because it is about to become that; the shadow
  // and select colours must suit the new background. The suggested foreground in fore is not used,
  // as the old background takes that role.
  XmGetColors(XtScreen(w), cmap, fg, &fore, &top, &bottom, &select);
  XtVaSetValues(w, XmNtopShadowColor, top, XmNbottomShadowColor, bottom, XmNselectColor, select, XmNarmColor, select,
                XmNborderColor, bg, XmNforeground, bg, XmNbackground, fg, nullptr);
  if (sync) {
    XSync(XtDisplay(w), False);
    XmUpdateDisplay(w);
  }
}

void KDX_invert_widget(Widget w) { KDX_invert_widget_sync(w, 1); }

// Each round inverts twice, so the widget ends in its starting colours. The waits block the GUI
// thread, and no events are dispatched for 0.2 s a round.
void KDX_flash_widget(int n, Widget w) {
  if (n < 1) n = 1;
  for (int i = 0; i < n; ++i) {
    KDX_invert_widget(w);
    XVQ_sleep(100);
    KDX_invert_widget(w);
    XVQ_sleep(100);
  }
}

// n is the number of flashes, not of widgets. The arguments must end with a null Widget, since
// nothing else stops the loop that reads them.
void KDX_flash_widgets(int n, ...) {
  std::vector<Widget> list;
  va_list ap;
  va_start(ap, n);
  for (Widget w = va_arg(ap, Widget); w != nullptr; w = va_arg(ap, Widget)) list.push_back(w);
  va_end(ap);
  if (list.empty()) return;
  if (n < 1) n = 1;
  for (int i = 0; i < n; ++i) {
    for (Widget w : list) KDX_invert_widget(w);
    XVQ_sleep(100);
    for (Widget w : list) KDX_invert_widget(w);
    XVQ_sleep(100);
  }
}

void KDX_set_widget_bg(Widget w, const char *color_name, Pixel pixel) {
  if (w == nullptr || !XtIsWidget(w)) return;
  XSync(XtDisplay(w), False);
  Pixel bg = pixel;
  if (color_name != nullptr && color_name[0] != '\0') {
    // The size passed to Xt includes the terminating null, so "red4" counts as 5.
    XtVaSetValues(w, XtVaTypedArg, XmNbackground, XmRString, color_name, static_cast<int>(std::strlen(color_name)) + 1,
                  nullptr);
    // Reads back the pixel that the name was converted to, because XmChangeColor needs a pixel.
    XtVaGetValues(w, XmNbackground, &bg, nullptr);
  }
  XmChangeColor(w, bg);
  // XmChangeColor also recomputes the select colour; toggles get their foreground there instead,
  // so that the set state stands out.
  if (XmIsToggleButton(w)) {
    Pixel fg = 0;
    XtVaGetValues(w, XmNforeground, &fg, nullptr);
    XtVaSetValues(w, XmNselectColor, fg, nullptr);
  }
}

// Scales all channels by one factor, lowered if a channel would pass 255. With f = 2, (200, 100,
// 0) first gives 401, 201 and 1; the factor drops to 255 / 200 = 1.275, and the result is (255,
// 128, 1), which keeps the 2:1 ratio.
void KDX_scale_rgb(float f, unsigned char *r, unsigned char *g, unsigned char *b) {
  const int in[3] = {*r, *g, *b};
  // When brightening, the added 1 lifts a zero channel to 1, so the random fill below applies only
  // to factors of 1 or less.
  const float a = f > 1.0f ? 1.0f : 0.0f;
  int out[3];
  float fmin = f;
  for (int i = 0; i < 3; ++i) {
    out[i] = static_cast<int>(f * in[i] + a);
    if (out[i] > 255 && in[i] > 0) {
      float keep = 255.0f / static_cast<float>(in[i]);
      if (keep < fmin) fmin = keep;
    }
  }
  if (f > fmin)
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(fmin * in[i] + a);
  static const int spread[3] = {32, 16, 24};
  for (int i = 0; i < 3; ++i) {
    if (out[i] > 255) out[i] = 255;
    // Gives 0..31 for red, 0..15 for green and 0..23 for blue, so a black background darkened
    // again still tends to change visibly.
    if (out[i] <= 0) out[i] = static_cast<int>(lrand48() % spread[i]);
  }
  *r = static_cast<unsigned char>(out[0]);
  *g = static_cast<unsigned char>(out[1]);
  *b = static_cast<unsigned char>(out[2]);
}

void KDX_scale_widget_bg(Widget w, KDX_DC *dc, float factor) {
  // Written as a negated range test so that a NaN factor is rejected too.
  if (w == nullptr || !XtIsWidget(w) || dc == nullptr || !(factor >= 0.0f && factor <= 2.0f)) return;
  Pixel bg = 0;
  XtVaGetValues(w, XmNbackground, &bg, nullptr);
  unsigned char r = 0, g = 0, b = 0;
  DC_pixel_to_rgb(dc, bg, &r, &g, &b);
  KDX_scale_rgb(factor, &r, &g, &b);
  KDX_set_widget_bg(w, nullptr, DC_rgb_to_pixel(dc, r, g, b));
}

void KDX_set_widget_fg(Widget w, const char *color_name) {
  if (w == nullptr || !XtIsWidget(w) || color_name == nullptr || color_name[0] == '\0') return;
  XSync(XtDisplay(w), False);
  XtVaSetValues(w, XtVaTypedArg, XmNforeground, XmRString, color_name, static_cast<int>(std::strlen(color_name)) + 1,
                nullptr);
}

void KDX_set_widget_label(Widget w, const char *text) {
  if (w == nullptr || text == nullptr) return;
  XmString s = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  XtVaSetValues(w, XmNlabelString, s, nullptr);
  // The label keeps its own copy of the string, so this one is released here.
  XmStringFree(s);
  KDX_expose_widget(w);
}

// The first call decides for the whole process, default included; later widgets or settings change
// nothing. The setting is duplicated because KDX_get_setting returns a pointer into storage that
// can change.
const char *KDX_hotcolor(Widget w) {
  static const char *name = nullptr;
  if (name == nullptr) {
    const char *v = KDX_get_setting(w != nullptr ? XtDisplayOfObject(w) : nullptr, "hotcolor");
    name = (v != nullptr && v[0] != '\0') ? strdup(v) : "red4";
  }
  return name;
}

const char *KDX_buthighlight(Widget w) {
  static const char *name = nullptr;
  if (name == nullptr) {
    const char *v = KDX_get_setting(w != nullptr ? XtDisplayOfObject(w) : nullptr, "buthighlight");
    name = (v != nullptr && v[0] != '\0') ? strdup(v) : "blue2";
  }
  return name;
}
