// The growable image array.
#include "image/mri_image.h"

#include <cstdlib>
#include <cstring>

#include "image/mri_internal.h"
#include "runtime/trace.h"

MRI_IMARR *mri_imarr_new(void) {
  auto *arr = static_cast<MRI_IMARR *>(std::calloc(1, sizeof(MRI_IMARR)));
  if (arr == nullptr) MRI_FATAL("malloc failure for new image array");
  arr->nall = 32;
  arr->imarr = static_cast<MRI_IMAGE **>(std::calloc(32, sizeof(MRI_IMAGE *)));
  if (arr->imarr == nullptr) MRI_FATAL("malloc failure for new image array");
  return arr;
}

void mri_imarr_add(MRI_IMARR *arr, MRI_IMAGE *im) {
  if (arr == nullptr) return;
  if (arr->num >= arr->nall) {
    const int oldn = arr->nall;
    // The constant 32 makes even a tiny array grow, while the factor spaces out reallocations of
    // large ones: 32 slots become 67 (35.2 + 32, cut to an integer), then 105.
    const int newn = static_cast<int>(oldn * 1.1 + 32);
    auto *slots = static_cast<MRI_IMAGE **>(
        std::realloc(arr->imarr, sizeof(MRI_IMAGE *) * static_cast<size_t>(newn)));
    if (slots == nullptr) MRI_FATAL("malloc failure for image array of %d slots", newn);
    // realloc leaves the added slots unset, so they are cleared to keep every slot from num
    // onwards null.
    std::memset(slots + oldn, 0, sizeof(MRI_IMAGE *) * static_cast<size_t>(newn - oldn));
    arr->imarr = slots;
    arr->nall = newn;
  }
  arr->imarr[arr->num++] = im;
}

void mri_imarr_destroy(MRI_IMARR *arr) {
  if (arr == nullptr) return;
  // Null slots are harmless because mri_free ignores them, but an image stored in two slots would
  // be freed twice.
  for (int i = 0; i < arr->num; ++i) mri_free(arr->imarr[i]);
  std::free(arr->imarr);
  std::free(arr);
}

void mri_imarr_free_container(MRI_IMARR *arr) {
  if (arr == nullptr) return;
  std::free(arr->imarr);
  std::free(arr);
}

void mri_imarr_truncate(MRI_IMARR *arr, int n) {
  // An n equal to or above num leaves the array as it is; truncation never lengthens it.
  if (arr == nullptr || n < 0 || n >= arr->num) return;
  for (int i = n; i < arr->num; ++i) {
    mri_free(arr->imarr[i]);
    arr->imarr[i] = nullptr;
  }
  arr->num = n;
}
