/*
 * Captures the pixels of a widget's window, or of the root window, and writes them to image files.
 * Both ISQ entry points check the widget, get the shared drawing context, let SNAP_grab_image read
 * the window back from the server, pass the image to a writer and free it. Without a given file
 * name, a counter and SNAP_numbered_prefix supply the first name not yet on disk. The context,
 * counters and prefix are process-wide.
 */
#include "widgets/snapshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "image/files/mri_write.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "widgets/widget_helpers.h"
#include "widgets/x_images.h"

namespace {

// Found or made on first use by snapshot_context, then reused for later snapshots.
KDX_DC *g_snapshot_dc = nullptr;
// One counter per entry point. They only move forward, so a lower number freed by deleting a file
// is not reused in this process.
int g_counter1 = 1, g_counter2 = 1;
int g_snapshot_error = 0;
std::string g_prefix;

constexpr int kLastNumber = 999999;

// Replaces Xlib's default handler, which would end the program, and leaves a flag for
// SNAP_grab_image to test.
int snapshot_xerror_handler(Display *, XErrorEvent *) {
  std::fprintf(stderr, "** X11 error trying to snapshot window!\n");
  g_snapshot_error = 1;
  return 0;
}

bool usable(Widget w) {
  return w != nullptr && XtIsWidget(w) && XtWindowOfObject(w) != 0 && XtIsManaged(w) && XtWindow(w) != 0;
}

KDX_DC *snapshot_context(Widget w) {
  if (g_snapshot_dc == nullptr) g_snapshot_dc = DC_first_context();
  if (g_snapshot_dc == nullptr) g_snapshot_dc = KDX_new_DC(w, 4, 0, nullptr, nullptr, 1.0, 0);
  return g_snapshot_dc;
}

// The next free numbered name from counter c (advanced to it), or "" when
// every number is taken.
std::string next_numbered_name(int &c) {
  if (c > kLastNumber) return "";
  const std::string prefix = SNAP_numbered_prefix();
  char name[64];
  // The counter stays on the name returned. The next call tests it again and moves past it only if
  // the file now exists.
  for (; c <= kLastNumber; ++c) {
    std::snprintf(name, sizeof name, "%s%06d.ppm", prefix.c_str(), c);
    if (!THD_name_exists(name)) return name;
  }
  return "";
}

bool ends_with(const std::string &s, const char *suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

const char *SNAP_numbered_prefix(void) {
  const char *env = my_getenv("ORNU_SNAPFILE_PREFIX");
  g_prefix = "S_";
  if (env != nullptr) {
    // At most 30 characters are taken, so prefix, underscore, six digits and ".ppm" fit the
    // 64-byte buffer of next_numbered_name.
    const std::string p = std::string(env, strnlen(env, 30)) + "_";
    if (THD_filename_is_safe(p.c_str())) g_prefix = p;
  }
  return g_prefix.c_str();
}

MRI_IMAGE *SNAP_grab_image(Widget w, KDX_DC *dc) {
  if (dc == nullptr) return nullptr;
  Display *display = dc->display;
  Window window;
  if (w == nullptr) {
    window = RootWindow(display, dc->screen_number);
  } else {
    if (!usable(w)) return nullptr;
    XFlush(XtDisplay(w));
    // Handles pending exposures first, so the capture does not show stale or blank areas.
    XmUpdateDisplay(w);
    if (!KDX_widget_visible(w)) return nullptr;
    display = XtDisplay(w);
    window = XtWindow(w);
  }
  XVQ_sleep(20);  // lets the server finish drawing

  XWindowAttributes a;
  if (XGetWindowAttributes(display, window, &a) == 0) return nullptr;
  // The flag is cleared before the handler goes in, and XSync runs before the old handler returns,
  // so errors from this capture reach the right one.
  g_snapshot_error = 0;
  XErrorHandler old = XSetErrorHandler(snapshot_xerror_handler);
  XImage *xi = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                         AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(old);
  if (g_snapshot_error) {
    if (xi != nullptr) XDestroyImage(xi);
    return nullptr;
  }
  if (xi == nullptr) return nullptr;
  MRI_IMAGE *im = XImage_to_mri(dc, xi, 3);
  XDestroyImage(xi);  // made by Xlib, so freed by Xlib
  return im;
}

int ISQ_snapfile(Widget w) {
  if (!usable(w)) return -1;
  MRI_IMAGE *im = SNAP_grab_image(w, snapshot_context(w));
  if (im == nullptr) return -1;
  const std::string name = next_numbered_name(g_counter1);
  int result = 0;
  if (!name.empty() && !mri_write_pnm(name.c_str(), im)) result = -1;
  mri_free(im);
  return result;
}

int ISQ_snapfile2(Widget w, const char *file_name) {
  if (w == nullptr || !XtIsWidget(w)) {
    ERROR_message("ISQ_snapfile2: %p is not a valid widget", static_cast<void *>(w));
    return -1;
  }
  if (XtWindowOfObject(w) == 0) {
    ERROR_message("ISQ_snapfile2: widget not realized");
    return -1;
  }
  if (!XtIsManaged(w)) {
    ERROR_message("ISQ_snapfile2: widget not managed");
    return -1;
  }
  if (XtWindow(w) == 0) {
    ERROR_message("ISQ_snapfile2: widget doesn't have a window :(");
    return -1;
  }
  MRI_IMAGE *im = SNAP_grab_image(w, snapshot_context(w));
  if (im == nullptr) {
    ERROR_message("ISQ_snapfile2: Failed to grab image");
    return -1;
  }
  int ok = 1;
  if (file_name != nullptr) {
    const std::string name = file_name;
    // Suffixes are matched with case: "shot.JPG" falls to the last branch and is saved as
    // "shot.JPG.jpg".
    if (name.size() >= 4 && ends_with(name, ".jpg")) {
      INFO_message("snapping jpg image %s", file_name);
      ok = mri_write_jpg(file_name, im);
    } else if (name.size() >= 4 && ends_with(name, ".pnm")) {
      ok = mri_write_pnm(file_name, im);
    } else if (name.size() >= 4 && ends_with(name, ".png")) {
      INFO_message("snapping png image %s", file_name);
      ok = mri_write_png(file_name, im);
    } else if (name.size() >= 3 && ends_with(name, ".1D")) {
      INFO_message("snapping 1D file %s", file_name);
      ok = mri_write_1D(file_name, im);
    } else {
      // The name is cut to 58 characters before the suffix is added, so the result has at most 62.
      const std::string jpg = name.substr(0, 58) + ".jpg";
      WARNING_message("ISQ_snapfile2: Format not recognized, saving in jpg format to %s", jpg.c_str());
      ok = mri_write_jpg(jpg.c_str(), im);
    }
  } else {
    const std::string name = next_numbered_name(g_counter2);
    if (!name.empty()) {
      INFO_message("snapping PNM image %s", name.c_str());
      ok = mri_write_pnm(name.c_str(), im);
    }
  }
  // The image is freed before the result is tested, so success and failure both release it.
  mri_free(im);
  if (!ok) {
    ERROR_message("ISQ_snapfile2: the snapshot was not saved");
    return -1;
  }
  return 0;
}
