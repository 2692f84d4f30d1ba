// Release of image records: the whole record, only its pixels, or the move
// of one record's contents into another.
#include "image/mri_image.h"

#include <cstdlib>

#include "image/mri_purge.h"
#include "runtime/trace.h"

void mri_free(MRI_IMAGE *im) {
  ENTRY("mri_free");
  if (im == nullptr) EXRETURN;

  STATUS("call killpurge");
  mri_killpurge(im);
  if (im->fname != nullptr) {
    STATUS("free fname");
    std::free(im->fname);
    im->fname = nullptr;
  }
  if (im->comments != nullptr) {
    STATUS("free comments");
    std::free(im->comments);
    im->comments = nullptr;
  }
  im->fondisk = 0;
  if (im->name != nullptr) {
    STATUS("free name");
    std::free(im->name);
    im->name = nullptr;
  }
  // fname is gone, so this reads nothing: only an array in memory is freed.
  void *ptr = mri_data_pointer(im);
  if (ptr != nullptr) {
    STATUS("free ptr");
    std::free(ptr);
    im->data = nullptr;
  }
  STATUS("free im");
  std::free(im);
  EXRETURN;
}

void mri_clear_data(MRI_IMAGE *im) {
  if (im == nullptr) return;
  mri_killpurge(im);
  void *ptr = mri_data_pointer(im);
  if (ptr != nullptr) {
    std::free(ptr);
    im->data = nullptr;
  }
}

void mri_move_guts(MRI_IMAGE *dst, MRI_IMAGE *src) {
  ENTRY("mri_move_guts");
  // moving an image onto itself would free its own name, pixels and comments
  if (dst == nullptr || src == nullptr || dst == src) EXRETURN;

  std::free(dst->fname);
  std::free(dst->name);
  std::free(dst->comments);
  std::free(dst->data);

  *dst = *src;

  src->fname = nullptr;
  src->data = nullptr;
  src->name = nullptr;
  src->comments = nullptr;
  EXRETURN;
}
