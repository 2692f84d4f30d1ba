#include "image/files/resampled_image_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "image/files/read_by_name.h"
#include "image/mri_pad.h"
#include "image/mri_warp2D.h"
#include "image/upcalls.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// The image blurred before a shrink by the factor f, or null when there is
// no blur for its kind.
MRI_IMAGE *blur_before_shrink(MRI_IMAGE *im, float f) {
  const float sigma = 0.3456789f / f;
  if (im->kind == MRI_byte) return MRI_upcalls().byte_blur2D(sigma, im);
  if (im->kind == MRI_rgb) return MRI_upcalls().rgb_blur2D(sigma, im);
  return nullptr;
}

// A new image of tw by th made from im (which the caller keeps).
MRI_IMAGE *to_target(MRI_IMAGE *im, int tw, int th, bool keepAspect, uint8_t fill) {
  const float fx = static_cast<float>(tw) / static_cast<float>(im->nx);
  const float fy = static_cast<float>(th) / static_cast<float>(im->ny);
  const float f = fx < fy ? fx : fy;
  MRI_IMAGE *blurred = f < 0.95f ? blur_before_shrink(im, f) : nullptr;
  MRI_IMAGE *src = blurred != nullptr ? blurred : im;
  MRI_IMAGE *out = nullptr;
  if (keepAspect && fx != fy) {
    // a side of at least one pixel: mri_resize reads 0 as "keep the ratio"
    if (fx < fy) {
      int ny = static_cast<int>(fx * static_cast<float>(src->ny));
      if (ny < 1) ny = 1;
      MRI_IMAGE *sized = mri_resize(src, tw, ny);
      const int bottom = (th - ny) / 2;
      out = mri_valpad_2D(0, 0, bottom, th - ny - bottom, sized, fill);
      if (out != nullptr)
        mri_free(sized);
      else
        out = sized;
    } else {
      int nx = static_cast<int>(fy * static_cast<float>(src->nx));
      if (nx < 1) nx = 1;
      MRI_IMAGE *sized = mri_resize(src, nx, th);
      const int left = (tw - nx) / 2;
      out = mri_valpad_2D(left, tw - nx - left, 0, 0, sized, fill);
      if (out != nullptr)
        mri_free(sized);
      else
        out = sized;
    }
  } else {
    out = mri_resize(src, tw, th);
  }
  if (blurred != nullptr) mri_free(blurred);
  return out;
}

}  // namespace

MRI_IMARR *mri_read_resamp_many_files(int nfile, char *const *fnames, int width, int height, int pad) {
  ENTRY("mri_read_resamp_many_files");
  if (nfile <= 0 || fnames == nullptr) RETURN(nullptr);
  const bool keepAspect = height < 0;
  int tw = width, th = height < 0 ? -height : height;
  if (width >= 0 && (tw < 1 || th < 1)) {
    ERROR_message("mri_read_resamp_many_files: target size %d x %d is too small", width, height);
    RETURN(nullptr);
  }
  const uint8_t fill = static_cast<uint8_t>(pad & 0xFF);
  MRI_IMARR *out = mri_imarr_new();
  for (int i = 0; i < nfile; ++i) {
    MRI_IMARR *arr = mri_read_file(fnames[i]);
    if (arr == nullptr) {
      fprintf(stderr, "cannot read images from file %s\n", fnames[i] != nullptr ? fnames[i] : "(null)");
      mri_imarr_destroy(out);
      RETURN(nullptr);
    }
    // the size of the first image read (a first file without images
    // leaves the choice to the next image found)
    if (tw < 0 && arr->num > 0) {
      tw = arr->imarr[0]->nx;
      th = arr->imarr[0]->ny;
    }
    for (int j = 0; j < arr->num; ++j) {
      MRI_IMAGE *im = arr->imarr[j];
      if (im->nx == tw && im->ny == th) {
        mri_imarr_add(out, im);
        continue;
      }
      MRI_IMAGE *sized = to_target(im, tw, th, keepAspect, fill);
      mri_free(im);
      if (sized == nullptr) {
        ERROR_message("mri_read_resamp_many_files: cannot resize image %d of file %s", j, fnames[i]);
        for (int k = j + 1; k < arr->num; ++k) mri_free(arr->imarr[k]);
        mri_imarr_free_container(arr);
        mri_imarr_destroy(out);
        RETURN(nullptr);
      }
      mri_imarr_add(out, sized);
    }
    mri_imarr_free_container(arr);
  }
  RETURN(out);
}
