#include "viewer_gl/keys/oversampled_snapshot.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer_gl/windows/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/windows/frame_recording.h"
#include "viewer_gl/windows/snapshots.h"

namespace {

struct FreeDeleter {
  void operator()(unsigned char *p) const { std::free(p); }
};
using Pixels = std::unique_ptr<unsigned char, FreeDeleter>;

// The tile size the GL can enlarge n times: the drawing area's, or smaller
// by the ratio of the needed size to the largest viewport.
void tile_size(const char *FuncName, int W, int H, int n, int *w, int *h) {
  *w = W;
  *h = H;
  if (n < 2) return;
  GLint maxdims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxdims);
  const int needed = std::max(n * W, n * H);
  char text[256];
  if (maxdims[0] >= needed || maxdims[0] <= 0) {
    PLIV_KeyNotice(FuncName, __LINE__, "Size OK", false);
    return;
  }
  const double ratio = static_cast<double>(needed) / maxdims[0];
  std::snprintf(text, sizeof text, "%d/%d (H/W) Too big for oversampling\n reducing resolution by %f.\n", H, W, ratio);
  PLIV_KeyNotice(FuncName, __LINE__, text, false);
  *h = std::max(1, static_cast<int>(H / ratio) - 1);
  *w = std::max(1, static_cast<int>(W / ratio) - 1);
}

// A redraw at once that continuous recording leaves out (a tile is not a
// frame of the viewer).
void redraw_unrecorded(PLIV_SurfaceViewer *sv) {
  if (PLIV_GLWindow *gw = PLIV_gl_window_of(sv)) gw->redisplay_cause = PLIV_REDISPLAY_RESIZE;
  PLIV_handleRedisplay(sv->X->GLXAREA);
}

}  // namespace

unsigned char *PLIV_OversampledPicture(PLIV_SurfaceViewer *sv, int n, int *width, int *height) {
  static const char FuncName[] = "PLIV_R_Key";
  if (sv == nullptr || sv->X == nullptr || n < 1) return nullptr;
  const int W = sv->X->aWIDTH, H = sv->X->aHEIGHT;
  if (n == 1) {
    *width = W;
    *height = H;
    return PLIV_SwapBuffers_grab(sv, 3, W, H, 0);
  }
  int w = 0, h = 0;
  tile_size(FuncName, W, H, n, &w, &h);
  const size_t row = static_cast<size_t>(n) * w * 3;
  Pixels joined(static_cast<unsigned char *>(std::calloc(row * n * h, 1)));
  if (!joined) return nullptr;
  bool ok = true;
  // Row i counts from the top, column j from the left; the picture's rows
  // count from the bottom.
  for (int i = 0; i < n && ok; ++i) {
    for (int j = 0; j < n && ok; ++j) {
      glViewport(-j * w, -(n - 1 - i) * h, n * w, n * h);
      redraw_unrecorded(sv);
      Pixels tile(PLIV_SwapBuffers_grab(sv, 3, w, h, 0));
      if (!tile) {
        ok = false;
        break;
      }
      const int base_row = (n - 1 - i) * h;
      for (int y = 0; y < h; ++y)
        std::memcpy(joined.get() + (base_row + y) * row + static_cast<size_t>(j) * w * 3,
                    tile.get() + static_cast<size_t>(y) * w * 3, static_cast<size_t>(w) * 3);
    }
  }
  glViewport(0, 0, W, H);
  redraw_unrecorded(sv);
  if (!ok) return nullptr;
  *width = n * w;
  *height = n * h;
  return joined.release();
}

std::string PLIV_WritePPM_NoReplace(const std::string &name, const unsigned char *rgb, int width, int height) {
  std::string stem = name;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".ppm") == 0) stem.resize(stem.size() - 4);
  for (int k = 0; k < 10000; ++k) {
    const std::string path = k == 0 ? stem + ".ppm" : stem + "_" + std::to_string(k) + ".ppm";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      std::perror(path.c_str());
      return "";
    }
    std::FILE *f = fdopen(fd, "wb");
    if (f == nullptr) {
      close(fd);
      return "";
    }
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y) std::fwrite(rgb + static_cast<size_t>(y) * width * 3, 1, width * 3u, f);
    const bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) {
      std::fprintf(stderr, "Error PLIV_R_Key: Failed to write %s\n", path.c_str());
      unlink(path.c_str());
      return "";
    }
    return path;
  }
  std::fprintf(stderr, "Error PLIV_R_Key: No free name for %s\n", name.c_str());
  return "";
}

bool PLIV_KeySnapshot(PLIV_SurfaceViewer *sv, int to_disk, bool interactive) {
  static const char FuncName[] = "PLIV_R_Key";
  if (sv == nullptr || sv->X == nullptr || PLIVg_CF == nullptr) return false;
  if (to_disk) return PLIV_SnapToDisk(sv, 1, 0);
  const int n = std::clamp(PLIVg_CF->SnapshotOverSampling, 1, 4);
  int w = 0, h = 0;
  Pixels pic(PLIV_OversampledPicture(sv, n, &w, &h));
  if (!pic) return false;
  PLIV_RecordFrame(sv, PLIV_RECORD_TO_RECORDER, pic.get(), w, h);
  if (n > 1) {
    PLIV_KeyNotice(FuncName, __LINE__, "Writing resultant image\n to HighRes_Pliv_tmp.ppm ...", interactive);
    if (PLIV_WritePPM_NoReplace("HighRes_Pliv_tmp.ppm", pic.get(), w, h).empty()) return false;
  }
  return true;
}
