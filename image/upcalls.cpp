#include "image/upcalls.h"

#include "runtime/upcall_defaults.h"

namespace {

// What the image layer does without the dataset layer: datasets are not
// images, and images are shrunk without a blur.
MRI_IMARR *no_dataset_slices(const char *) { return nullptr; }
MRI_IMAGE *no_dataset_volume(const char *) { return nullptr; }
int no_dataset_count(const char *) { return -1; }
MRI_IMAGE *no_blur(float, MRI_IMAGE *) { return nullptr; }

constexpr MRI_Upcalls kDefaults = {.dataset_slices = no_dataset_slices,
                                   .dataset_volume = no_dataset_volume,
                                   .dataset_count = no_dataset_count,
                                   .byte_blur2D = no_blur,
                                   .rgb_blur2D = no_blur};
constinit MRI_Upcalls table = kDefaults;

}  // namespace

const MRI_Upcalls &MRI_upcalls(void) { return table; }

void MRI_install_upcalls(const MRI_Upcalls &t) { table = ORNU_with_defaults(t, kDefaults); }
