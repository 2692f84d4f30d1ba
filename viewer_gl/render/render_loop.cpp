/*
 * Carries a redraw from request to screen. PLIV_postRedisplay queues PLIV_handleRedisplay as a
 * work procedure, which makes the viewer's context current and calls PLIV_display; that runs the
 * installed drawing pass, then presents the frame or hands it to a recorder. The pending mark in
 * the viewer's GL record joins repeated requests into one drawing. PLIV_display may also be called
 * directly, as the pick buffer does, but then the caller must have made the right context current.
 */
#include "viewer_gl/render/render_loop.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/upcall_defaults.h"
#include "surface/link/work_procedures.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/frame_recording.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/snapshots.h"
#include "widgets/imseq/snapshot_viewer.h"

// While set, the next queued redraw switches context even if it seems current already. It is
// cleared only after a successful switch, so a failed one is forced again next time.
unsigned char PLIV_redisplay_flag = 0;

namespace {

// Slot that PLIV_handleRedisplay drew last, -1 before the first; drawings made directly through
// PLIV_display do not change it.
int g_last_viewer_index = -1;
const PLIV_DrawingPassHooks kOwnPass = {.pass = PLIV_display_one};
PLIV_DrawingPassHooks g_pass = kOwnPass;

// Presents what was drawn: a swap for a double-buffered window outside
// picking, else a flush.
void present(PLIV_SurfaceViewer *sv, const PLIV_GLWindow *w) {
  if (w->double_buffered && !sv->DO_PickMode && w->display != nullptr)
    glXSwapBuffers(static_cast<Display *>(w->display), w->drawable);
  else
    glFlush();
}

}  // namespace

void PLIV_install_drawing_pass(const PLIV_DrawingPassHooks &hooks) { g_pass = ORNU_with_defaults(hooks, kOwnPass); }
const PLIV_DrawingPassHooks &PLIV_drawing_pass(void) { return g_pass; }
void PLIV_set_redisplay_flag(void) { PLIV_redisplay_flag = 1; }

void PLIV_run_drawing_pass(PLIV_SurfaceViewer *sv, PLIV_DO *dov) { g_pass.pass(sv, dov); }

// Adds one weighted drawing per kernel cell to the accumulation buffer. Nothing here clears that
// buffer beforehand or copies it back to the screen; both are left to the caller.
void PLIV_convolve_display(PLIV_SurfaceViewer *sv, PLIV_DO *dov, const PLIV_ConvKernel *kern) {
  if (sv == nullptr || sv->X == nullptr || kern == nullptr || kern->weights == nullptr) return;
  const int W = sv->X->WIDTH, H = sv->X->HEIGHT;
  for (int i = 0; i < kern->rows; ++i)
    for (int j = 0; j < kern->cols; ++j) {
      // A shift only: the viewport keeps the drawing area's size, so the
      // scene is not scaled as well.
      glViewport(-j, -i, W, H);
      PLIV_run_drawing_pass(sv, dov);
      // Weights are stored row by row: in a kernel of 3 columns, row 1 and column 2 use weight 1 *
      // 3 + 2 = 5, with the scene shifted 2 pixels left and 1 down.
      glAccum(GL_ACCUM, kern->weights[i * kern->cols + j]);
    }
  if (kern->rows > 0 && kern->cols > 0) glViewport(0, 0, W, H);
}

void PLIV_postRedisplay(PLIV_Widget w, void *, void *) {
  static const char FuncName[] = "PLIV_postRedisplay";
  int isv = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(w, &isv);
  if (sv == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in macro PLIV_ANY_WIDGET2SV.\n", FuncName);
    return;
  }
  PLIV_GLWindow *gw = PLIV_gl_window(isv);
  if (gw->redisplay_pending) return;
  // The drawing area is passed on whichever of the viewer's widgets posted the request, and the
  // handler finds the viewer again from it.
  PLIV_register_workproc(PLIV_handleRedisplay, sv->X->GLXAREA);
  gw->redisplay_pending = 1;
}

// Once the viewer is found, every way out clears redisplay_pending; if it stayed set,
// PLIV_postRedisplay would ignore all later requests for that viewer.
bool PLIV_handleRedisplay(void *client_data) {
  static const char FuncName[] = "PLIV_handleRedisplay";
  int isv = -1;
  PLIV_SurfaceViewer *sv = PLIV_widget_viewer(static_cast<PLIV_Widget>(client_data), &isv);
  // A request that cannot be drawn is done with: asking to run again would
  // have the toolkit call it at once, over and over, while it waits for
  // events (a full processor and the other idle-time work starved).  The
  // window's map, expose and re-opening post a new request.
  if (sv == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in macro PLIV_ANY_WIDGET2SV.\n", FuncName);
    return true;
  }
  PLIV_GLWindow *gw = PLIV_gl_window(isv);
  // The viewer drawn last skips the Open test: PLIV_display refuses it if closed.
  const bool drawn_last = g_last_viewer_index >= 0 && g_last_viewer_index == isv;
  if ((!drawn_last && !sv->Open) || gw->drawable == 0 || gw->context == nullptr) {
    gw->redisplay_pending = 0;
    return true;
  }
  // A change of viewer forces the switch: with slot 0 drawn last and slot 1 now, the remembered
  // context is not relied on.
  if (g_last_viewer_index >= 0 && g_last_viewer_index != isv) PLIV_redisplay_flag = 1;
  char label[64];
  std::snprintf(label, sizeof label, "GLXAREA of sv %d", isv);
  if (!PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, FuncName, label, PLIV_redisplay_flag)) {
    PLIV_S_Err("Failed in PLIV_glXMakeCurrent.\n");
    gw->redisplay_pending = 0;
    return true;
  }
  PLIV_redisplay_flag = 0;
  g_last_viewer_index = isv;
  PLIV_display(sv, PLIVg_DOv);
  // Cleared after the drawing, so a request posted for this viewer while it is being drawn is
  // absorbed and queues nothing.
  gw->redisplay_pending = 0;
  // The count includes windows closed since, so the wait goes on once a second window has ever
  // been made.
  if (PLIV_viewer_windows_made() > 1) glFinish();
  return true;
}

void PLIV_display(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_display";
  PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  if (sv == nullptr || gw == nullptr) {
    std::fprintf(stderr, "Error %s: no viewer of the viewer array.\n", FuncName);
    return;
  }
  if (!sv->Open) {
    PLIV_S_Err("Very weird to be here with Open flag = %d", sv->Open);
    return;
  }
  PLIV_run_drawing_pass(sv, dov);
  const int cause = gw->redisplay_cause;
  // For example, with Record 2 a redraw of cause 0 is recorded, while one of cause 2 (expose) is
  // only presented.
  const bool record = !sv->DO_PickMode && (cause < 1 || cause > 6) && (sv->Record == 1 || sv->Record == 2) &&
                      sv->X != nullptr;
  // A recorded frame is presented by its grab, after the read: after a swap the back buffer holds nothing defined.
  if (!record) present(sv, gw);
  // An indirect context sends its commands through the X server; glFinish waits until they have
  // been carried out.
  if (gw->display != nullptr && !glXIsDirect(static_cast<Display *>(gw->display), static_cast<GLXContext>(gw->context)))
    glFinish();
  if (record && sv->Record == PLIV_RECORD_TO_DISK) {
    PLIV_SnapToDisk(sv, 0, 0);
  } else if (record) {
    const int width = sv->X->WIDTH, height = sv->X->HEIGHT;
    unsigned char *pixels = PLIV_SwapBuffers_grab(sv, 3, width, height, 0);
    if (pixels != nullptr) {
      ISQ_snapsave(width, -height, pixels, static_cast<Widget>(sv->X->GLXAREA));
      // The grabbed pixels belong to this function and are freed once the snapshot viewer's call
      // returns.
      std::free(pixels);
    }
  }
  // A cause holds for one drawing only; the next starts without one unless it is set again.
  gw->redisplay_cause = PLIV_REDISPLAY_NONE;
}

// Accepts a short code or the matching GL format name. Reads from the lower left corner of the
// current read buffer, bottom row first, into a malloc'ed block that the caller frees. Null on an
// unknown code, an empty size or lack of memory.
unsigned char *PLIV_grabPixels(int depth, int width, int height) {
  static const char FuncName[] = "PLIV_grabPixels";
  if (depth == 0) depth = 1;
  GLenum format = 0, type = GL_UNSIGNED_BYTE;
  int bytes = 0;
  switch (depth) {
    case 1: case GL_LUMINANCE: format = GL_LUMINANCE; bytes = 1; break;
    case 3: case GL_RGB: format = GL_RGB; bytes = 3; break;
    case 4: case GL_RGBA: format = GL_RGBA; bytes = 4; break;
    case 5: case GL_DEPTH_COMPONENT: format = GL_DEPTH_COMPONENT; type = GL_FLOAT; bytes = 4; break;
    case 6: case GL_STENCIL_INDEX: format = GL_STENCIL_INDEX; type = GL_FLOAT; bytes = 4; break;
    default:
      std::fprintf(stderr, "--     Error %s (%s:%d):\nBad ColorDepth or format of %d\n", FuncName, __FILE__, __LINE__,
                   depth);
      return nullptr;
  }
  if (width <= 0 || height <= 0) return nullptr;
  // The cast comes first so that the product is formed in size_t and not in int.
  auto *pixels = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(width) * height * bytes));
  if (pixels == nullptr) return nullptr;
  if (type == GL_FLOAT) {
    glReadPixels(0, 0, width, height, format, type, pixels);
    return pixels;
  }
  const GLenum names[6] = {GL_PACK_SWAP_BYTES,  GL_PACK_LSB_FIRST,   GL_PACK_ROW_LENGTH,
                           GL_PACK_SKIP_ROWS,   GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT};
  // Rows must be packed without gaps to fit the block: 5 RGB pixels take 15 bytes, but an
  // alignment of 4 would make each row 16 and write past the end.
  const GLint forced[6] = {GL_TRUE, GL_TRUE, 0, 0, 0, 1};
  GLint saved[6];
  for (int k = 0; k < 6; ++k) glGetIntegerv(names[k], &saved[k]);
  for (int k = 0; k < 6; ++k) glPixelStorei(names[k], forced[k]);
  glReadPixels(0, 0, width, height, format, type, pixels);
  // Pack settings belong to the context, so the values found are put back for other code that
  // reads pixels.
  for (int k = 0; k < 6; ++k) glPixelStorei(names[k], saved[k]);
  return pixels;
}

// With no_swap the pixels come from whatever read buffer is selected and nothing is presented.
// Otherwise the frame is presented here, so the caller must not present it again.
unsigned char *PLIV_SwapBuffers_grab(PLIV_SurfaceViewer *sv, int depth, int width, int height, int no_swap) {
  PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  if (sv == nullptr || sv->X == nullptr || gw == nullptr) return nullptr;
  if (no_swap) return PLIV_grabPixels(depth, width, height);
  // Read, then present once: after a swap the back buffer holds nothing defined.
  if (gw->double_buffered) glReadBuffer(GL_BACK);
  unsigned char *pixels = PLIV_grabPixels(depth, width, height);
  // Runs even when the grab returned null, so a failed read does not keep the frame off the
  // screen.
  present(sv, gw);
  return pixels;
}

// A fixed answer: GL is not asked, so no current context is needed.
int PLIV_framebuffer_complete_status(void) { return 36053; }
