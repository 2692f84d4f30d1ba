// Slices of volumes, and conversions between float-vector images and arrays
// of float images.
#include "image/mri_fvect.h"

#include <cstdlib>
#include <cstring>

#include "image/mri_cut.h"
#include "image/mri_to_float.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Element k is plane k, cut out over the full x and y range. Only nz is counted, and an image with
// nz = 0 gives an empty array.
MRI_IMARR *mri_to_imarr(MRI_IMAGE *im) {
  if (im == nullptr) return nullptr;
  MRI_IMARR *arr = mri_imarr_new();
  for (int k = 0; k < im->nz; ++k)
    mri_imarr_add(arr, mri_cut_3D(im, 0, im->nx - 1, 0, im->ny - 1, k, k));
  return arr;
}

namespace {

// Component k of a float-vector image as a new float image.
MRI_IMAGE *fvect_component(MRI_IMAGE *im, const float *far, int k) {
  MRI_IMAGE *out = mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw,
                                      MRI_float, 1);
  float *oar = static_cast<float *>(out->data);
  const int64_t V = im->vdim;
  // The components of a voxel lie side by side: with V = 3 and k = 1, voxels 0, 1, 2 are read from
  // far[1], far[4], far[7]. The callers have already checked the kind, the pixels and the range of
  // k.
  for (int64_t i = 0; i < im->nvox; ++i) oar[i] = far[i * V + k];
  mri_copy_aux(out, im);
  return out;
}

}  // namespace

MRI_IMARR *mri_fvect_to_imarr(MRI_IMAGE *im) {
  ENTRY("mri_fvect_to_imarr");
  if (im == nullptr || im->kind != MRI_fvect) RETURN(nullptr);
  auto *far = static_cast<const float *>(mri_data_pointer(im));
  if (far == nullptr || im->vdim < 1) RETURN(nullptr);
  MRI_IMARR *arr = mri_imarr_new();
  for (int k = 0; k < im->vdim; ++k) mri_imarr_add(arr, fvect_component(im, far, k));
  RETURN(arr);
}

MRI_IMAGE *mri_fvect_to_subimage(MRI_IMAGE *im, int k) {
  ENTRY("mri_fvect_to_subimage");
  if (im == nullptr || im->kind != MRI_fvect || im->vdim < 1 || k < 0 || k >= im->vdim)
    RETURN(nullptr);
  auto *far = static_cast<const float *>(mri_data_pointer(im));
  if (far == nullptr) RETURN(nullptr);
  RETURN(fvect_component(im, far, k));
}

MRI_IMAGE *mri_imarr_to_fvect(MRI_IMARR *arr) {
  ENTRY("mri_imarr_to_fvect");
  if (arr == nullptr || arr->num < 1) RETURN(nullptr);
  // One element without pixels rejects the whole array, and this is settled before anything is
  // allocated.
  for (int k = 0; k < arr->num; ++k)
    if (arr->imarr[k] == nullptr || mri_data_pointer(arr->imarr[k]) == nullptr) RETURN(nullptr);

  // The first image sets the shape, the voxel count and the auxiliary data of the result.
  MRI_IMAGE *ref = arr->imarr[0];
  const int64_t N = ref->nvox;
  const int V = arr->num;
  MRI_IMAGE *out = mri_new_7D_generic(ref->nx, ref->ny, ref->nz, ref->nt, ref->nu, ref->nv,
                                      ref->nw, MRI_fvect, 0);
  // The vector length has to be set before the pixel pointer is read below.
  mri_fvect_set_length(out, V);
  mri_copy_aux(out, ref);
  float *oar = static_cast<float *>(out->data);

  for (int k = 0; k < V; ++k) {
    MRI_IMAGE *im = arr->imarr[k];
    // An image with fewer voxels than the first is passed over and its component is not written;
    // of a larger one just the first N voxels are used.
    if (im->nvox < N) continue;
    MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
    const float *far = (fim != nullptr) ? static_cast<const float *>(mri_data_pointer(fim)) : nullptr;
    if (far != nullptr)
      for (int64_t i = 0; i < N; ++i) oar[i * V + k] = far[i];
    // Releases only a converted copy; the images in the array stay with the caller.
    if (fim != im) mri_free(fim);
  }
  RETURN(out);
}

// The temporary array merely borrows a and b, so afterwards the container alone is released. The
// shape comes from a.
MRI_IMAGE *mri_pair_to_fvect(MRI_IMAGE *a, MRI_IMAGE *b) {
  ENTRY("mri_pair_to_fvect");
  if (a == nullptr || b == nullptr) RETURN(nullptr);
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, a);
  mri_imarr_add(arr, b);
  MRI_IMAGE *out = mri_imarr_to_fvect(arr);
  mri_imarr_free_container(arr);
  RETURN(out);
}

MRI_IMAGE *mri_triple_to_fvect(MRI_IMAGE *a, MRI_IMAGE *b, MRI_IMAGE *c) {
  ENTRY("mri_triple_to_fvect");
  if (a == nullptr || b == nullptr || c == nullptr) RETURN(nullptr);
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, a);
  mri_imarr_add(arr, b);
  mri_imarr_add(arr, c);
  MRI_IMAGE *out = mri_imarr_to_fvect(arr);
  mri_imarr_free_container(arr);
  RETURN(out);
}

// Gathers separately stored rows into one block, row j starting at j*nx. Each rows[j] must hold at
// least nx floats; the values are copied, so the caller keeps its rows.
MRI_IMAGE *mri_float_array_to_image(float **rows, int nx, int ny) {
  ENTRY("mri_float_array_to_image");
  if (nx <= 0 || ny <= 0 || rows == nullptr) RETURN(nullptr);
  const int64_t n = static_cast<int64_t>(nx) * ny;
  if (n > MRI_MAX_NVOX) {
    ERROR_message("Failed to allocate for %lld floats", static_cast<long long>(n));
    RETURN(nullptr);
  }
  // The image takes over this block, and mri_free releases pixels with std::free, so it must come
  // from the malloc family and not from new.
  auto *far = static_cast<float *>(std::calloc(static_cast<size_t>(n), sizeof(float)));
  if (far == nullptr) {
    ERROR_message("Failed to allocate for %d floats", nx * ny);
    RETURN(nullptr);
  }
  for (int j = 0; j < ny; ++j)
    std::memcpy(far + static_cast<int64_t>(j) * nx, rows[j], sizeof(float) * static_cast<size_t>(nx));
  MRI_IMAGE *out = mri_new_3D_nodata(nx, ny, 1, MRI_float);
  mri_set_data_pointer(far, out);
  mri_add_name("IM_with_no_name", out);
  RETURN(out);
}
