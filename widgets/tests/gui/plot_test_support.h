// Shared by the plot-drawing and plot-window GUI tests: one toolkit
// connection to the private server with a display context on screen 0,
// event pumping, whole-drawable read-back and a scratch working directory.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "widgets/display_context.h"

namespace plot_test {

struct toolkit {
  XtAppContext app = nullptr;
  Display *dpy = nullptr;
  Widget shell = nullptr;
  KDX_DC *dc = nullptr;
};

inline toolkit &connection() {
  static toolkit t;
  if (t.app != nullptr) return t;
  XtToolkitInitialize();
  t.app = XtCreateApplicationContext();
  int argc = 0;
  t.dpy = XtOpenDisplay(t.app, ornu_test::private_display_name().c_str(), "plots", "Plots", nullptr, 0, &argc, nullptr);
  if (t.dpy == nullptr) return t;
  t.shell = XtVaAppCreateShell("plots", "Plots", applicationShellWidgetClass, t.dpy, nullptr);
  t.dc = KDX_new_DC(t.shell, 4, 0, nullptr, nullptr, 1.0, 0);
  return t;
}

// Handles every pending toolkit event.
inline void pump() {
  toolkit &t = connection();
  XSync(t.dpy, False);
  while (XtAppPending(t.app) & XtIMXEvent) XtAppProcessEvent(t.app, XtIMXEvent);
}

// Waits (with a deadline) until cond holds, handling events meanwhile.
template <class F>
bool wait_for(F cond, int ms = 5000) {
  return ornu_test::wait_until(cond, ms, connection().dpy, pump);
}

// Every pixel of the drawable as 0xRRGGBB (24-bit TrueColor), row by row.
inline std::vector<unsigned long> read_all(Display *dpy, Drawable d, int w, int h) {
  std::vector<unsigned long> out;
  XImage *xi = XGetImage(dpy, d, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (xi == nullptr) return out;
  out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(XGetPixel(xi, x, y) & 0xffffffUL);
  XDestroyImage(xi);
  return out;
}

// A pixmap of the root's depth filled with one colour.
inline Pixmap filled_pixmap(int w, int h, unsigned long colour) {
  toolkit &t = connection();
  const Window root = DefaultRootWindow(t.dpy);
  Pixmap p = XCreatePixmap(t.dpy, root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                           static_cast<unsigned>(DefaultDepth(t.dpy, DefaultScreen(t.dpy))));
  GC gc = XCreateGC(t.dpy, p, 0, nullptr);
  XSetForeground(t.dpy, gc, colour);
  XFillRectangle(t.dpy, p, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(t.dpy, gc);
  return p;
}

// A fresh scratch directory that becomes the working directory for the
// life of the object (names typed into dialogs have no slashes).
class scratch_dir {
 public:
  scratch_dir() {
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) old_ = here;
    char tmpl[] = "/tmp/ornu_plotwin_XXXXXX";
    if (mkdtemp(tmpl) != nullptr) path_ = tmpl;
    if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
  }
  ~scratch_dir() {
    if (!old_.empty() && chdir(old_.c_str()) != 0) return;
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string old_, path_;
};

// A small executable script in the directory.
inline std::string write_script(const std::string &dir, const std::string &name, const std::string &body) {
  const std::string path = dir + "/" + name;
  FILE *fp = std::fopen(path.c_str(), "w");
  if (fp == nullptr) return "";
  std::fprintf(fp, "#!/bin/sh\n%s\n", body.c_str());
  std::fclose(fp);
  chmod(path.c_str(), 0755);
  return path;
}

inline std::string head_of(const std::string &path, size_t n) {
  FILE *fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return "";
  std::string s(n, '\0');
  s.resize(std::fread(&s[0], 1, n, fp));
  std::fclose(fp);
  return s;
}

}  // namespace plot_test
