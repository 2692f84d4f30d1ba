/*
 * Plots an image as a surface seen from an angle, in a window of its own with an arrow pad to turn
 * it. The menu callback stores the mode and asks for a redisplay. ISQ_surfgraph_draw turns the
 * viewer's float copy into a plot, then swaps it into the open window or opens a new one; in mode
 * 0 it closes the window instead. The arrow pad callback changes the two angles kept in seq->aux
 * and draws again, and the window's kill callback resets mode, angles and pad.
 */
#include <Xm/Form.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "image/mri_to_float.h"
#include "image/quarter_turns.h"
#include "plot/memplot.h"
#include "plot/plotpak.h"
#include "widgets/arrow_pad.h"
#include "widgets/arrow_value.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/plot_window.h"
#include "widgets/widget_helpers.h"

namespace {

// Starting view in degrees, also restored by the pad's middle button and when the window is
// closed.
constexpr float kTheta = 55.0f, kPhi = 285.0f;

// The flag lets the defaults in only once, so angles chosen with the pad survive later redraws.
void default_angles(KDX_imseq *seq) {
  if (seq->aux.surfgraph_angles_set) return;
  seq->aux.surfgraph_theta = kTheta;
  seq->aux.surfgraph_phi = kPhi;
  seq->aux.surfgraph_angles_set = 1;
}

// No angles are passed, so the result rests on the projection left by plotpak_surface, which must
// run first. The results are u and v; the return value is always 0.
float project(float x, float y, float z, float *u, float *v) {
  float px = x, py = y, pz = z, pu = 0, pv = 0, unused = 0;
  pp_int mode = 1;
  plotpak_project3d(&px, &py, &pz, &pu, &pv, &unused, &mode);
  *u = pu;
  *v = pv;
  return 0;
}

}  // namespace

// Brings an angle into 0 up to but not including 360: 375 gives 15 and -5 gives 355. The order of
// the loops matters, as a tiny negative value plus 360 can round to exactly 360, which the second
// loop turns into 0. Infinity would never leave the loops, so it becomes 0.
float ISQ_surfgraph_wrap(float a) {
  if (!std::isfinite(a)) return 0.0f;
  while (a < 0) a += 360.0f;
  while (a >= 360.0f) a -= 360.0f;
  return a;
}

// Returns a new plot that the caller must delete or hand to a window, or null for an image below 3
// x 3 or a failed conversion. The input image is left unchanged. A column or row out of range,
// such as -1, means no marker.
memplot_record *plot_image_surface(MRI_IMAGE *im, int column, int row, float factor, float theta, float phi) {
  if (im == nullptr || im->nx < 3 || im->ny < 3) return nullptr;
  const int nx = im->nx, ny = im->ny;
  memplot_create_unique("imsurf", 1.1f);
  memplot_record *mp = memplot_get_active();
  const float dx = im->dx > 0 ? im->dx : 1.0f, dy = im->dy > 0 ? im->dy : 1.0f;
  std::vector<float> x(nx), y(ny);
  for (int i = 0; i < nx; ++i) x[i] = std::isfinite(i * dx) ? i * dx : 0.0f;
  for (int j = 0; j < ny; ++j) y[j] = std::isfinite(j * dy) ? j * dy : 0.0f;
  // A half turn plus a left-right mirror amounts to a top-bottom flip: columns stay, and row j
  // becomes ny - 1 - j.
  MRI_IMAGE *flipped = mri_flippo(4, 1, im);
  MRI_IMAGE *fz = nullptr;
  if (flipped != nullptr) {
    // A factor of 0 means no scaling, just like 1, and -1 turns the surface upside down. The float
    // image must be separate, since the flipped one is freed next and the heights are rewritten in
    // place.
    fz = (factor == 1.0f || factor == 0.0f) ? mri_to_float(flipped) : mri_scale_to_float(factor, flipped);
    if (flipped != im) mri_free(flipped);
  }
  if (fz == nullptr) {
    // The plot made for the surface is not left behind empty.
    memplot_delete(mp);
    return nullptr;
  }
  float *z = mri_float_ptr(fz);
  const int n = nx * ny;
  float zmin = z[0], zmax = z[0];
  for (int i = 1; i < n; ++i) {
    zmin = std::min(zmin, z[i]);
    zmax = std::max(zmax, z[i]);
  }
  // Heights are scaled to 0.85 of the geometric mean of the two sides. A 101 x 101 image with unit
  // spacing has sides of 100, so values from 0 to 1000 become 0 to 85. A flat image is skipped, as
  // its range of zero would be the divisor.
  if (zmax > zmin) {
    const double s = 0.85 * std::sqrt(static_cast<double>(x[nx - 1]) * y[ny - 1]) / (zmax - zmin);
    for (int i = 0; i < n; ++i) z[i] = static_cast<float>((z[i] - zmin) * s);
  }
  memplot_set_color(0.0f, 0.0f, 0.0f);
  memplot_set_thick(0.0f);
  plotpak_surface(x.data(), y.data(), z, nx, ny, theta, phi);
  if (column >= 0 && column < nx && row >= 0 && row < ny) {
    // The marker's row follows the flip above: with ny = 10, row 2 is found at r = 7.
    const int r = ny - 1 - row;
    const float zz = z[column + r * nx];
    float u = 0, v = 0, uu = 0, vv = 0;
    project(x[column], y[r], zz, &u, &v);
    // The marker's size is derived by projecting a second point, shifted by 1.6% of the longer
    // side. The larger of the two shifts on the page becomes the half-width e, so the marker
    // scales with the view.
    const float d = std::max(static_cast<float>(0.016 * x[nx - 1]), static_cast<float>(0.016 * y[ny - 1]));
    project(x[column] + d, y[r] + d, zz, &uu, &vv);
    const float e = std::max(std::fabs(uu - u), std::fabs(vv - v));
    memplot_set_color(0.8f, 0.0f, 0.2f);
    memplot_set_thick(0.00333f);
    plotpak_line(u - e, v, u + e, v);
    plotpak_line(u, v - e, u, v + e);
    plotpak_line(u - e, v - e, u + e, v + e);
    plotpak_line(u + e, v - e, u - e, v + e);
    memplot_set_color(0.2f, 0.0f, 0.8f);
    plotpak_line(u + e, v - e, u + e, v + e);
    plotpak_line(u + e, v + e, u - e, v + e);
    plotpak_line(u - e, v + e, u - e, v - e);
    plotpak_line(u - e, v - e, u + e, v - e);
    memplot_set_color(0.0f, 0.0f, 0.0f);
    memplot_set_thick(0.0f);
  }
  mri_free(fz);
  // Maps the plot coordinates to 0 to 1 for the caption. This has to follow the marker, which is
  // drawn in the surface's coordinates.
  plotpak_set(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1);
  char caption[128];
  std::snprintf(caption, sizeof caption, "\\theta=%.0f\\degree \\phi=%.0f\\degree", theta, phi);
  plotpak_pwritf(1.099f, 0.97f, caption, 19, 0, 1);
  return memplot_get_active();
}

void ISQ_surfgraph_draw(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state <= 1) return;
  default_angles(seq);
  if (seq->aux.surfgraph_mode == 0) {
    memplot_window *w = seq->aux.surfgraph_window;
    // Cleared before the delete, so that code reached from it no longer finds the window in the
    // record.
    seq->aux.surfgraph_window = nullptr;
    if (w != nullptr) memplot_window_delete(w);
    return;
  }
  MRI_IMAGE *fim = seq->shown.float_copy;
  if (fim == nullptr) return;
  int column = -1, row = -1;
  // The position is reset after a failed lookup too, so a partly written pair cannot place a
  // marker.
  if (ISQ_graph_marker_on(seq) && seq->status != nullptr && seq->status->notify != nullptr &&
      !ISQ_graph_crosshair(seq, &column, &row))
    column = row = -1;
  memplot_record *mp = plot_image_surface(fim, column, row, seq->aux.surfgraph_mode == 2 ? -1.0f : 1.0f,
                                          seq->aux.surfgraph_theta, seq->aux.surfgraph_phi);
  if (mp == nullptr) return;
  if (memplot_window *w = seq->aux.surfgraph_window) {
    // The window owns its plot, so the old one is deleted before the new one takes its place; the
    // window and its pad stay.
    memplot_delete(w->plot);
    w->plot = mp;
    memplot_window_redraw(w);
    return;
  }
  memplot_window *w = memplot_to_window(seq->context->display, mp, ISQ_surfgraph_mtdkill);
  if (w == nullptr) {
    memplot_delete(mp);
    return;
  }
  // The kill callback finds the viewer through this field.
  w->userdata = seq;
  seq->aux.surfgraph_window = w;
  XSync(seq->context->display, False);
  if (w->top != nullptr && XtWindow(w->top) != 0) XSync(seq->context->display, False);
  XVQ_sleep(3);
  KDX_arrowpad *pad = new_KDX_arrowpad(w->form, ISQ_surfgraph_arrowpad_CB, seq);
  seq->aux.surfgraph_pad = pad;
  if (pad == nullptr) return;
  XtVaSetValues(pad->form, XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
                XmATTACH_NONE, XmNleftAttachment, XmATTACH_NONE, XmNwidth, 60, XmNheight, 60, nullptr);
  KDX_set_widget_bg(pad->form, "white", 0);
  XtManageChild(pad->form);
  pad->owner = seq;
  pad->fast_repeat_delay = 1000;
}

void ISQ_surfgraph_CB(KDX_arrowval *av, void *s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 1 || av == nullptr || av->int_value == seq->aux.surfgraph_mode) return;
  seq->aux.surfgraph_mode = av->int_value;
  // The need for a float copy is registered before the redisplay, because the drawing function
  // returns without a plot when there is none.
  ISQ_graph_need(seq, 2, av->int_value >= 1);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

void ISQ_surfgraph_mtdkill(memplot_window *w) {
  if (w == nullptr) return;
  auto *seq = static_cast<KDX_imseq *>(w->userdata);
  if (seq == nullptr || seq->live_state < 1) return;
  if (seq->aux.surfgraph_window == w) seq->aux.surfgraph_window = nullptr;
  seq->aux.surfgraph_theta = kTheta;
  seq->aux.surfgraph_phi = kPhi;
  seq->aux.surfgraph_angles_set = 1;
  KDX_free_arrowpad(seq->aux.surfgraph_pad);
  seq->aux.surfgraph_pad = nullptr;
  ISQ_graph_menu_reset(seq, 1);
  // Bit 2 of the float-copy need stays set until the menu callback clears it.
  seq->aux.surfgraph_mode = 0;
}

void ISQ_surfgraph_arrowpad_CB(KDX_arrowpad *pad, void *s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (pad == nullptr || seq == nullptr || seq->live_state < 2) return;
  default_angles(seq);
  float step = 10.0f;
  // The modifier state is read only from button events, as xbutton is not valid for other types;
  // those keep the step of 10. Mod1 is tested first and wins over Shift and Control.
  const XEvent &ev = pad->press_event;
  if (ev.type == ButtonPress || ev.type == ButtonRelease) {
    if (ev.xbutton.state & Mod1Mask)
      step = 2.0f;
    else if (ev.xbutton.state & (ShiftMask | ControlMask))
      step = 90.0f;
  }
  // References, so the pad changes the stored angles directly. With Shift, AP_LEFT takes phi from
  // 285 to 375, which the wrap below turns into 15.
  float &theta = seq->aux.surfgraph_theta, &phi = seq->aux.surfgraph_phi;
  switch (pad->pressed_index) {
    case AP_DOWN: theta += step; break;
    case AP_UP: theta -= step; break;
    case AP_LEFT: phi += step; break;
    case AP_RIGHT: phi -= step; break;
    case AP_MID:
      theta = kTheta;
      phi = kPhi;
      break;
    default: return;
  }
  theta = ISQ_surfgraph_wrap(theta);
  phi = ISQ_surfgraph_wrap(phi);
  ISQ_surfgraph_draw(seq);
}
