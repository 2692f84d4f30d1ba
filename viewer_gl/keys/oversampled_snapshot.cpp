#include "viewer_gl/keys/oversampled_snapshot.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/temporary_output_file.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/frame_recording.h"
#include "viewer_gl/render/snapshots.h"
#include "viewer_gl/windows/view_files.h"
#include "viewer_gl/render/gl_context.h"
#include "surface/log/message_log.h"
#include "widgets/imseq/snapshot_viewer.h"

namespace {

struct FreeDeleter {
  void operator()(unsigned char *p) const { std::free(p); }
};
using Pixels = std::unique_ptr<unsigned char, FreeDeleter>;

// A redraw at once that continuous recording leaves out (a tile is not a
// frame of the viewer).
void redraw_unrecorded(PLIV_SurfaceViewer *sv) {
  if (PLIV_GLWindow *gw = PLIV_gl_window_of(sv)) gw->redisplay_cause = PLIV_REDISPLAY_RESIZE;
  PLIV_handleRedisplay(sv->X->GLXAREA);
}

int max_viewport() {
  GLint maxdims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxdims);
  return maxdims[0];
}

// The window's own size, kept while the drawing area is made smaller so
// that n times it fits the GL's largest viewport.
struct WindowSize {
  bool reduced = false;
  int width = 0, height = 0, wind_width = 0, wind_height = 0;
};

WindowSize fit_window(const char *FuncName, PLIV_SurfaceViewer *sv, int n) {
  WindowSize kept;
  const int W = sv->X->WIDTH, H = sv->X->HEIGHT;
  const int needed = std::max(n * W, n * H);
  const int most = max_viewport();
  if (most >= needed || most <= 0) {
    PLIV_KeyNotice(FuncName, __LINE__, "Size OK", false);
    return kept;
  }
  const double ratio = static_cast<double>(needed) / most;
  char text[256];
  std::snprintf(text, sizeof text, "%d/%d (H/W) Too big for oversampling\n reducing resolution by %f.\n", H, W, ratio);
  PLIV_KeyNotice(FuncName, __LINE__, text, false);
  kept = {true, W, H, sv->WindWidth, sv->WindHeight};
  sv->X->HEIGHT = std::max(1, static_cast<int>(H / ratio) - 1);
  sv->X->WIDTH = std::max(1, static_cast<int>(W / ratio) - 1);
  PLIV_SV_WindDims_From_DrawAreaDims(sv);
  PLIV_WidgetResize(sv->X->TOPLEVEL, sv->WindWidth, sv->WindHeight);
  glViewport(0, 0, sv->X->WIDTH, sv->X->HEIGHT);
  redraw_unrecorded(sv);
  return kept;
}

// One tile of the oversampled scene: row i from the top, column j from the
// left; pixels null when the tile could not be read.
using TileSink = std::function<void(int i, int j, const unsigned char *pixels, int w, int h)>;

// Draws the scene n x n times enlarged n times, each time shifted so that
// the drawing area shows one tile, and hands every tile to sink.  With
// n = 1 the current picture is the one tile.  The window, the viewport and
// the recorder's duplicate rule are as before afterwards.
void draw_tiles(const char *FuncName, PLIV_SurfaceViewer *sv, int n, const TileSink &sink) {
  // The pixels and the viewport are the viewer's: a colour bar drawn last
  // would be read in its place.
  if (!PLIV_MakeViewerCurrent(sv, FuncName)) {
    sink(0, 0, nullptr, sv->X->WIDTH, sv->X->HEIGHT);
    return;
  }
  if (n < 2) {
    const int W = sv->X->WIDTH, H = sv->X->HEIGHT;
    Pixels one(PLIV_SwapBuffers_grab(sv, 3, W, H, 0));
    sink(0, 0, one.get(), W, H);
    return;
  }
  const WindowSize kept = fit_window(FuncName, sv, n);
  const int w = sv->X->WIDTH, h = sv->X->HEIGHT;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int most = max_viewport();
      if (i == 0 && j == 0) {
        // The tiles are joined here in memory, not through files and a
        // separate tiling program.
        char text[320];
        std::snprintf(text, sizeof text,
                      "Resampling factor of %d.\n"
                      "The %d images are recorded and joined into one\n"
                      "picture in memory.\n"
                      "Max viewport dimension %d, needed %d.",
                      n, n * n, most, std::max(n * w, n * h));
        PLIV_KeyNotice(FuncName, __LINE__, text, false);
      } else {
        SNAP_accept_duplicates();  // identical tiles are still tiles
      }
      glViewport(-j * w, -(n - 1 - i) * h, n * w, n * h);
      redraw_unrecorded(sv);
      Pixels tile(PLIV_SwapBuffers_grab(sv, 3, w, h, 0));
      sink(i, j, tile.get(), w, h);
    }
  }
  if (kept.reduced) {
    sv->WindHeight = kept.wind_height;
    sv->X->HEIGHT = kept.height;
    sv->WindWidth = kept.wind_width;
    sv->X->WIDTH = kept.width;
    PLIV_WidgetResize(sv->X->TOPLEVEL, sv->WindWidth, sv->WindHeight);
  }
  glViewport(0, 0, sv->X->WIDTH, sv->X->HEIGHT);
  redraw_unrecorded(sv);
  if (PLIVg_CF == nullptr || PLIVg_CF->NoDuplicatesInRecorder)
    SNAP_reject_duplicates();
  else
    SNAP_accept_duplicates();
}

// The tiles joined: n*w x n*h RGB bytes, rows bottom first.
struct Joined {
  int n = 0, w = 0, h = 0;
  std::vector<unsigned char> rgb;
  void add(int i, int j, const unsigned char *tile, int tw, int th) {
    if (rgb.empty()) {
      w = tw;
      h = th;
      rgb.assign(static_cast<size_t>(n) * w * n * h * 3, 0);
    }
    if (tw != w || th != h) return;
    const size_t row = static_cast<size_t>(n) * w * 3;
    const int base_row = (n - 1 - i) * h;
    for (int y = 0; y < h; ++y)
      std::memcpy(rgb.data() + (base_row + y) * row + static_cast<size_t>(j) * w * 3,
                  tile + static_cast<size_t>(y) * w * 3, static_cast<size_t>(w) * 3);
  }
};

}  // namespace

unsigned char *PLIV_OversampledPicture(PLIV_SurfaceViewer *sv, int n, int *width, int *height) {
  static const char FuncName[] = "PLIV_R_Key";
  if (sv == nullptr || sv->X == nullptr || n < 1) return nullptr;
  Joined joined;
  joined.n = n;
  bool ok = true;
  draw_tiles(FuncName, sv, n, [&](int i, int j, const unsigned char *tile, int w, int h) {
    if (tile == nullptr)
      ok = false;
    else
      joined.add(i, j, tile, w, h);
  });
  if (!ok || joined.rgb.empty()) return nullptr;
  auto *out = static_cast<unsigned char *>(std::malloc(joined.rgb.size()));
  if (out == nullptr) return nullptr;
  std::memcpy(out, joined.rgb.data(), joined.rgb.size());
  *width = n * joined.w;
  *height = n * joined.h;
  return out;
}

std::string PLIV_WritePPM_NoReplace(const std::string &name, const unsigned char *rgb, int width, int height,
                                    const std::function<void(const std::string &)> &chosen) {
  std::string stem = name;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".ppm") == 0) stem.resize(stem.size() - 4);
  for (int k = 0; k < 10000; ++k) {
    const std::string path = k == 0 ? stem + ".ppm" : stem + "_" + std::to_string(k) + ".ppm";
    if (THD_name_exists(path.c_str())) continue;
    if (chosen) chosen(path);
    // Written beside the name and moved there once whole; the move never
    // replaces a file that took the name meanwhile (the next one is tried).
    PLIV_TemporaryOutput out;
    if (!out.open(path)) {
      std::perror(path.c_str());
      return "";
    }
    std::fprintf(out.fp(), "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y)
      std::fwrite(rgb + static_cast<size_t>(y) * width * 3, 1, width * 3u, out.fp());
    if (out.commit(false)) return path;
    if (THD_name_exists(path.c_str())) continue;
    std::fprintf(stderr, "Error PLIV_R_Key: Failed to write %s\n", path.c_str());
    return "";
  }
  std::fprintf(stderr, "Error PLIV_R_Key: No free name for %s\n", name.c_str());
  return "";
}

bool PLIV_KeySnapshot(PLIV_SurfaceViewer *sv, int to_disk, bool interactive) {
  static const char FuncName[] = "PLIV_R_Key";
  if (sv == nullptr || sv->X == nullptr || PLIVg_CF == nullptr) return false;
  if (to_disk) return PLIV_SnapToDisk(sv, 1, 0);
  const int n = std::max(PLIVg_CF->SnapshotOverSampling, 1);
  Joined joined;
  joined.n = n;
  int recorded = 0;
  draw_tiles(FuncName, sv, n, [&](int i, int j, const unsigned char *tile, int w, int h) {
    if (tile == nullptr) {
      PLIV_KeyError(FuncName, __LINE__, "Failed to record image.");
      if (interactive) PLIV_KeyLog(FuncName, "Failed to record image.", MLK_Error, MLA_PopUp);
      return;
    }
    PLIV_RecordFrame(sv, PLIV_RECORD_TO_RECORDER, tile, w, h);
    ++recorded;
    if (n > 1) joined.add(i, j, tile, w, h);
  });
  // The tiles are joined here in memory, so no "HighRes_Photo___tmp" tile
  // files are saved, tiled through a shell or removed.
  if (n > 1 && !joined.rgb.empty()) {
    // The notice names the file written: the next numbered name when an
    // older picture holds "HighRes_Pliv_tmp.ppm", which is never replaced.
    auto notice = [&](const std::string &path) {
      const std::string text = "Writing resultant image\n to " + path + " ...";
      PLIV_KeyNotice(FuncName, __LINE__, text.c_str(), interactive);
    };
    (void)PLIV_WritePPM_NoReplace("HighRes_Pliv_tmp.ppm", joined.rgb.data(), n * joined.w, n * joined.h, notice);
  }
  return recorded > 0;
}
