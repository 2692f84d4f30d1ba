// The viewer's render loop: redraw requests become one redraw per burst
// (PLIV_postRedisplay queues PLIV_handleRedisplay as an idle-time work
// procedure once per viewer), the redraw makes the viewer's context current,
// runs the drawing pass, presents the picture and hands it to the recorder.
//
//   PLIV_postRedisplay(sv->X->GLXAREA, nullptr, nullptr);  // from any callback
//   PLIV_handleRedisplay(sv->X->GLXAREA);                   // redraw now
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// Toolkit callback: asks for one deferred redraw of the viewer owning
// widget w (client and call data are ignored).  Posts while one is pending
// are absorbed.  Prints "Error PLIV_postRedisplay: Failed in macro
// PLIV_ANY_WIDGET2SV." for a widget of no viewer.
void PLIV_postRedisplay(PLIV_Widget w, void *client_data, void *call_data);
// The redisplay work procedure (client data: a widget of the viewer).  True
// when the viewer was drawn; false when it must be called again (viewer not
// open, no window, context switch failed, unknown widget).
bool PLIV_handleRedisplay(void *client_data);
// The next redraw of the work procedure rebinds the context even when it
// seems current (another module used a context of its own).
void PLIV_set_redisplay_flag(void);
// Set while that rebind is due; the next successful make-current clears it.
extern unsigned char PLIV_redisplay_flag;
// Draws sv with the drawing pass, presents it (swap when double-buffered
// and not picking, else flush) and records the frame when sv records and
// the redraw's cause allows.  The cause is then reset to 0.
void PLIV_display(PLIV_SurfaceViewer *sv, PLIV_DO *dov);

// Reads the current read buffer: depth code 1 (or GL_LUMINANCE), 3
// (GL_RGB), 4 (GL_RGBA) as bytes, 5 (GL_DEPTH_COMPONENT), 6
// (GL_STENCIL_INDEX) as floats; 0 is taken as 1.  Rows bottom first, no
// padding.  The caller frees the result; null after "Bad ColorDepth or
// format of %d" for any other code, or when memory runs out.
unsigned char *PLIV_grabPixels(int depth, int width, int height);
// The picture of sv as PLIV_grabPixels gives it.  Unless no_swap is set,
// the picture is read from the back buffer and then presented, so the
// frame read is the frame drawn.  Null for a null viewer.
unsigned char *PLIV_SwapBuffers_grab(PLIV_SurfaceViewer *sv, int depth, int width, int height, int no_swap);
// 36053, the status of a complete framebuffer.
int PLIV_framebuffer_complete_status(void);

// The drawing pass the redraw runs (default PLIV_display_one; tests count
// redraws with their own).
typedef void (*PLIV_DrawingPass)(PLIV_SurfaceViewer *sv, PLIV_DO *dov);
typedef struct {
  PLIV_DrawingPass pass;
} PLIV_DrawingPassHooks;
// Installs a copy of hooks (a null member: its default).
void PLIV_install_drawing_pass(const PLIV_DrawingPassHooks &hooks);
const PLIV_DrawingPassHooks &PLIV_drawing_pass(void);  // the record in force
using PLIV_DrawingPassScope = ORNU_UpcallScope<PLIV_DrawingPassHooks, PLIV_drawing_pass, PLIV_install_drawing_pass>;
// Runs the drawing pass in force on sv.
void PLIV_run_drawing_pass(PLIV_SurfaceViewer *sv, PLIV_DO *dov);

// The filtered render: one drawing pass per kernel cell (row i, column j)
// into the viewport shifted i pixels down and j left, each accumulated
// with the cell's weight; the full viewport afterwards.  The caller clears
// the accumulation buffer before and returns it after.
void PLIV_convolve_display(PLIV_SurfaceViewer *sv, PLIV_DO *dov, const PLIV_ConvKernel *kern);
