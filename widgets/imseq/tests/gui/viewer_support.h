// Shared by the viewer GUI tests: one toolkit connection with a display
// context on the private server, a save-filter table of stand-in programs,
// a synthetic caller (a rising gradient sequence that records every
// notice) and viewers put into service for it.  Include after GoogleTest.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>

#include "image/mri_image.h"
#include "runtime/program_lookup.h"
#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/widget_helpers.h"

namespace imseq_test {

struct toolkit {
  XtAppContext app = nullptr;
  Display *dpy = nullptr;
  Widget shell = nullptr;
  KDX_DC *dc = nullptr;
};

// Stand-in converters for the save-filter table: a copy for PPM and PNG
// (the file then holds the PPM stream the viewer wrote).
inline ornu_test::TempDir &tool_dir() {
  static ornu_test::TempDir dir{"imseq_gui_tools"};
  return dir;
}

inline toolkit &connection() {
  static toolkit t;
  if (t.app != nullptr) return t;
  for (const char *name : {"cat", "pnmtopng"}) {
    const std::string p = tool_dir().file(name);
    ornu_test::write_file(p, "#!/bin/sh\nexec /bin/cat\n");
    chmod(p.c_str(), 0755);
  }
  {
    EnvGuard env;
    env.set("PATH", tool_dir().path().c_str());
    THD_forget_path_programs();
    testing::internal::CaptureStderr();
    ISQ_setup_save_filters();
    testing::internal::GetCapturedStderr();
  }
  THD_forget_path_programs();
  XtToolkitInitialize();
  t.app = XtCreateApplicationContext();
  int argc = 0;
  t.dpy = XtOpenDisplay(t.app, ornu_test::private_display_name().c_str(), "imseq", "Imseq", nullptr, 0, &argc, nullptr);
  if (t.dpy == nullptr) return t;
  t.shell = XtVaAppCreateShell("imseq", "Imseq", applicationShellWidgetClass, t.dpy, nullptr);
  const char *colours[] = {"red", "green", "blue"};
  const char *labels[] = {"red", "green", "blue"};
  t.dc = KDX_new_DC(t.shell, 128, 3, colours, labels, 1.0, 0);
  return t;
}

inline void pump() {
  toolkit &t = connection();
  XSync(t.dpy, False);
  while (XtAppPending(t.app) & XtIMXEvent) XtAppProcessEvent(t.app, XtIMXEvent);
}

template <class F>
bool wait_for(F cond, int ms = 5000) {
  return ornu_test::wait_until(cond, ms, connection().dpy, pump);
}

// The caller: a sequence of 64 x 64 images whose value rises to the right
// (image n adds n), and a notify callback that keeps every notice code.
struct caller {
  KDX_imseq_info info{};
  int nx = 64, ny = 64;
  float dx = 1, dy = 1;
  std::vector<int> codes;
  std::vector<int> extra;  // of the last montage notice
  int fetches = 0;         // images asked for display
  caller(int count, bool notify = true) {
    info.image_count = count;
    info.series_count = count;
    if (notify) info.notify = &caller::notify;
  }
  static void notify(KDX_imseq *, void *data, KDX_imseq_notice *n) {
    auto *c = static_cast<caller *>(data);
    c->codes.push_back(n->code);
    if (n->code == ISQ_NOTE_MONTAGE) {
      const int *e = static_cast<const int *>(n->extra);
      c->extra.assign(e, e + 3);
    }
  }
  static void *get(int n, int request, void *data) {
    auto *c = static_cast<caller *>(data);
    if (request == ISQ_GET_STATUS) return &c->info;
    if (request != ISQ_GET_IMAGE && request != ISQ_GET_SIZING_IMAGE) return nullptr;
    if (request == ISQ_GET_IMAGE) ++c->fetches;
    MRI_IMAGE *im = mri_new(c->nx, c->ny, MRI_float);
    im->dx = c->dx;
    im->dy = c->dy;
    float *p = mri_float_ptr(im);
    for (int y = 0; y < c->ny; ++y)
      for (int x = 0; x < c->nx; ++x) p[x + y * c->nx] = static_cast<float>(x + n);
    return im;
  }
};

// A value transform for the tests: each value squared.
inline void squared(int count, float *v) {
  for (int i = 0; i < count; ++i) v[i] *= v[i];
}

inline int brightness(unsigned long rgb) { return ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff); }

// A viewer in service for the caller through its getter (a caller-derived
// record's own), drawn; null when it could not be made.
inline KDX_imseq *open_shown(caller &c, KDX_imseq_getter get = caller::get) {
  toolkit &t = connection();
  KDX_imseq *seq = open_KDX_imseq(t.dc, get, &c);
  if (seq == nullptr) return nullptr;
  drive_KDX_imseq(seq, ISQ_DRIVE_REALIZE, nullptr);
  wait_for([&] { return KDX_widget_visible(seq->image_area); });
  ISQ_drive_int(seq, ISQ_DRIVE_REDISPLAY, -1);
  pump();
  return seq;
}

inline void close_viewer(KDX_imseq *seq) {
  if (seq->live_state > 0) drive_KDX_imseq(seq, ISQ_DRIVE_DESTROY, nullptr);
  pump();
  delete seq;
}

// Brightness at fractions of the image area's width and height.
inline int shown(KDX_imseq *seq, double fx, double fy) {
  int w = 0, h = 0;
  KDX_widget_geom(seq->image_area, &w, &h, nullptr, nullptr);
  return brightness(ornu_test::read_pixel(connection().dpy, XtWindow(seq->image_area), static_cast<int>(fx * (w - 1)),
                                          static_cast<int>(fy * (h - 1))));
}

}  // namespace imseq_test
