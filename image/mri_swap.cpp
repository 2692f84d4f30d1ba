// In-place byte swapping of images and plain arrays.
#include "image/mri_swap.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "runtime/trace.h"

// Reverses byte order in place: the image routine exchanges the two bytes of each 16-bit pixel
// itself, while the three array functions share one template that takes the value width as its
// parameter.
void mri_swapbytes(MRI_IMAGE *im) {
  ENTRY("mri_swapbytes");
  if (im == nullptr || im->kind != MRI_short) {
    std::fprintf(stderr, "mri_swapbytes called with non-short image kind\n");
    EXRETURN;
  }
  auto *p = static_cast<uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) EXRETURN;
  for (int64_t i = 0; i < im->nvox; ++i) std::swap(p[2 * i], p[2 * i + 1]);
  EXRETURN;
}

namespace {

template <int W>
void reverse_each(int n, void *ar) {
  if (n <= 0 || ar == nullptr) return;
  auto *p = static_cast<uint8_t *>(ar);
  for (int64_t k = 0; k < n; ++k) {
    uint8_t *v = p + static_cast<int64_t>(W) * k;
    // The two indices close in from both ends, so the bytes 1 2 3 4 become 4 3 2 1 after two
    // swaps.
    for (int a = 0, b = W - 1; a < b; ++a, --b) std::swap(v[a], v[b]);
  }
}

}  // namespace

void swap_2byte_array(int n, void *ar) { reverse_each<2>(n, ar); }
void swap_4byte_array(int n, void *ar) { reverse_each<4>(n, ar); }
void swap_8byte_array(int n, void *ar) { reverse_each<8>(n, ar); }
