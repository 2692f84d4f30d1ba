/*
 * Presents a movie as a dataset in two stages that each decode the file. Opening decodes it to
 * learn the frame count, size and kind, drops the pixels and builds a header; loading decodes it
 * again and copies the frames into the bricks. The storage mode and file name in the disk pointer
 * link the two. The environment setting is read only at opening; loading takes the layout from the
 * stored nvals, so changing the setting in between does not disturb an open dataset.
 */
#include "dataset/formats/mpeg_datasets.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/formats/refused_header.h"
#include "dataset/idcodes.h"
#include "dataset/load.h"
#include "image/files/mpeg_frames.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

bool frames_as_slices() {
  const char *e = std::getenv("ORNU_MPEG_DATASETS");
  // The cast matters because toupper is undefined for a negative char.
  return e == nullptr || std::toupper(static_cast<unsigned char>(e[0])) == 'S';
}

}  // namespace

THD_3DIM_DATASET *THD_open_mpeg(const char *fname) {
  ENTRY("THD_open_mpeg");
  MRI_IMARR *frames = mri_read_mpeg(fname);
  if (frames == nullptr) RETURN(nullptr);
  const int n = frames->num;
  MRI_IMAGE *first = frames->imarr[0];
  // Copied out now because the frames are destroyed before the header is built.
  const int kind = first->kind, nx = first->nx, ny = first->ny;
  bool same = true;
  for (int i = 1; i < n; ++i) {
    const MRI_IMAGE *f = frames->imarr[i];
    if (f == nullptr || f->nx != nx || f->ny != ny || f->kind != kind) same = false;
  }
  mri_imarr_destroy(frames);
  if (nx < 2 || ny < 2) RETURN(nullptr);
  if (!same) {
    ERROR_message("THD_open_mpeg: frames of %s differ in size or kind", fname);
    RETURN(nullptr);
  }
  const bool slices = frames_as_slices();
  // A movie of 100 frames becomes nz=100, nvals=1 as slices, or nz=1, nvals=100 as a series.
  const int nz = slices ? n : 1;
  const int nvals = slices ? 1 : n;

  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  std::string prefix = THD_trailname(fname, 0);
  if (prefix.size() > 999) prefix.resize(999);
  THD_ivec3 nxyz{{nx, ny, nz}};
  THD_fvec3 del{{-1.0f, 1.0f, 1.0f}};
  // Half the extent on each axis, with the sign opposite to the step: nx=5 starts at 2 and steps
  // by -1 to -2, while ny=4 runs from -1.5 to 1.5.
  THD_fvec3 org{{(nx - 1) * 0.5f, -(ny - 1) * 0.5f, -(nz - 1) * 0.5f}};
  THD_ivec3 orient{{ORI_L2R_TYPE, ORI_A2P_TYPE, ORI_I2S_TYPE}};
  if (EDIT_dset_items(dset, EKV_prefix, prefix.c_str(), EKV_datum_all, kind, EKV_nxyz, nxyz, EKV_xyzdel, del,
                      EKV_xyzorg, org, EKV_xyzorient, orient, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, nvals,
                      EKV_type, HEAD_ANAT_TYPE, EKV_view_type, VIEW_ORIGINAL_TYPE, EKV_func_type, ANAT_MRAN_TYPE,
                      EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, fname));
  // Made after the renaming above, which draws a fresh code, so every open of one file gives one code.
  std::memcpy(dset->idcode.str, "MPG", 3);
  KDX_hash_idcode(fname, dset);
  // The time step is a nominal 1 second, not the movie's frame rate; a single frame gets no time
  // axis.
  if (nvals > 1 && EDIT_dset_items(dset, EKV_func_type, ANAT_EPI_TYPE, EKV_ntt, nvals, EKV_ttorg, 0.0, EKV_ttdel, 1.0,
                                   EKV_ttdur, 0.0, EKV_tunits, UNITS_SEC_TYPE, EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, fname));
  // THD_load_mpeg returns without loading unless it finds this mode, and it decodes the file named
  // in brick_name.
  dset->dblk->diskptr->storage_mode = STORAGE_BY_MPEG;
  THD_strlcpy(dset->dblk->diskptr->brick_name, fname, sizeof dset->dblk->diskptr->brick_name);
  RETURN(dset);
}

void THD_load_mpeg(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_mpeg");
  if (dblk == nullptr || dblk->kind != DATABLOCK_TYPE || dblk->diskptr == nullptr ||
      dblk->diskptr->storage_mode != STORAGE_BY_MPEG || dblk->brick == nullptr)
    EXRETURN;
  MRI_IMARR *frames = mri_read_mpeg(dblk->diskptr->brick_name);
  if (frames == nullptr) EXRETURN;
  THD_DISKPTR *dk = dblk->diskptr;
  const int nx = dk->dimsizes[0], ny = dk->dimsizes[1], nz = dk->dimsizes[2], nv = dk->nvals;
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  if (!THD_alloc_missing_bricks(dblk, "MPEG")) {
    mri_imarr_destroy(frames);
    EXRETURN;
  }
  MRI_IMAGE *b0 = DBLK_BRICK(dblk, 0);
  // Bytes in one frame; widening nx first keeps the product from overflowing an int.
  const size_t fsize = static_cast<size_t>(nx) * ny * static_cast<size_t>(b0->pixel_size);
  // With one sub-brick the frames are its slices, otherwise each frame is a sub-brick.
  const int want = (nv == 1) ? nz : nv;
  int copied = 0;
  // The movie may have changed since opening: extra frames are ignored, and missing ones leave
  // copied below want.
  for (int f = 0; f < want && f < frames->num; ++f) {
    MRI_IMAGE *fr = frames->imarr[f];
    // A frame that changed size or kind since the opening is not copied.
    if (fr == nullptr || fr->nx != nx || fr->ny != ny || fr->pixel_size != b0->pixel_size) continue;
    // Slices lie end to end in the single brick, so with 64 x 48 one-byte pixels (fsize 3072)
    // frame 2 starts at byte 6144.
    char *dst = (nv == 1) ? static_cast<char *>(b0->data) + fsize * f : static_cast<char *>(DBLK_BRICK(dblk, f)->data);
    std::memcpy(dst, mri_data_pointer(fr), fsize);
    ++copied;
  }
  if (copied < want)
    WARNING_message("THD_load_mpeg: %s gave %d usable frames of %d; the rest are 0", dk->brick_name, copied, want);
  mri_imarr_destroy(frames);
  EXRETURN;
}
