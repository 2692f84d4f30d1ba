/*
 * Turns or mirrors a 2-D image by computing, for each output pixel, the input pixel it comes from
 * and copying its bytes. Requests that change nothing or cannot be handled mostly return the input
 * itself, so the result is not necessarily a new image.
 */
#include "image/quarter_turns.h"

#include <cstring>

#include "runtime/messages.h"
#include "runtime/trace.h"

MRI_IMAGE *mri_flippo(int rot, int mirror, MRI_IMAGE *im) {
  ENTRY("mri_flippo");
  if (im == nullptr) RETURN(nullptr);
  if (rot == 1 && mirror == 0) RETURN(im);
  const int nx = im->nx, ny = im->ny;
  if (!(ny >= 2 && im->nz == 1)) {
    ERROR_message("mri_flippo only works with 2D images: nx=%d ny=%d nz=%d", nx, ny, im->nz);
    RETURN(im);
  }
  // Folds both arguments into one number: rotation 2 with a mirror becomes 130.
  const int code = rot + (mirror != 0 ? 128 : 0);
  bool swap = false;
  switch (code) {
    case 2: case 8: case 130: case 136: swap = true; break;
    case 4: case 129: case 132: break;
    default: RETURN(im);
  }
  if (im->kind > MRI_rgba) RETURN(nullptr);
  const int onx = swap ? ny : nx, ony = swap ? nx : ny;
  MRI_IMAGE *out = mri_new(onx, ony, im->kind);
  const size_t ps = size_t(mri_kind_bytes(im->kind));
  const char *in = static_cast<const char *>(mri_data_pointer(im));
  char *op = static_cast<char *>(mri_data_pointer(out));
  if (in == nullptr) {  // an image without pixels has nothing to turn
    mri_free(out);
    RETURN(nullptr);
  }
  for (int yp = 0; yp < ony; yp++) {
    for (int xp = 0; xp < onx; xp++) {
      int x = 0, y = 0;
      switch (code) {
        // For a 3 by 2 input the output is 2 by 3, and output (0, 0) reads input (2, 0): the top
        // right corner moves to the top left.
        case 2: x = nx - 1 - yp; y = xp; break;
        case 4: x = nx - 1 - xp; y = ny - 1 - yp; break;
        case 8: x = yp; y = ny - 1 - xp; break;
        case 129: x = nx - 1 - xp; y = yp; break;
        case 130: x = nx - 1 - yp; y = ny - 1 - xp; break;
        case 132: x = xp; y = ny - 1 - yp; break;
        default: x = yp; y = xp; break;  // 136
      }
      memcpy(op + (size_t(yp) * size_t(onx) + size_t(xp)) * ps, in + (size_t(y) * size_t(nx) + size_t(x)) * ps, ps);
    }
  }
  out->dx = swap ? im->dy : im->dx;
  out->dy = swap ? im->dx : im->dy;
  out->dz = im->dz;
  RETURN(out);
}
