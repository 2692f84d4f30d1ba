/*
 * Turns a CTF MRI or SAM file into a dataset in two separate steps. An opener reads and checks the
 * header, lays out the grid in DICOM directions, and records the path, byte order and storage mode
 * in the disk pointer, without touching the voxels. A loader is later given only the datablock, so
 * those recorded fields are all it has to find and decode the voxels. Both loaders seek back from
 * the end of the file by the size of the voxel data, so the header length plays no part in
 * loading.
 */
#include "dataset/formats/ctf_datasets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/formats/refused_header.h"
#include "dataset/idcodes.h"
#include "dataset/load.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

constexpr int kMriHeader = 1028;
constexpr int64_t kMriVoxels = 256LL * 256 * 256;
// Counts only the bytes after the 8-byte identity, so SAM field offsets start there: offset 272 is
// byte 280 of the file.
constexpr int kSamHeader = 664;

// Reverses the bytes in place; n is 2, 4 or 8 here, the size of the value being read.
void swap_bytes(void *p, int n) {
  auto *b = static_cast<unsigned char *>(p);
  for (int i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
}

// The value of type T at byte off of h, byte-swapped when swap is set.
template <typename T>
T get(const unsigned char *h, int off, bool swap) {
  T v;
  // Copied rather than read through a cast pointer, because h + off need not be aligned for T.
  std::memcpy(&v, h + off, sizeof v);
  if (swap) swap_bytes(&v, int(sizeof v));
  return v;
}
int16_t get16(const unsigned char *h, int off, bool swap) { return get<int16_t>(h, off, swap); }
float getf(const unsigned char *h, int off, bool swap) { return get<float>(h, off, swap); }
int32_t get32(const unsigned char *h, int off, bool swap) { return get<int32_t>(h, off, swap); }
double getd(const unsigned char *h, int off, bool swap) { return get<double>(h, off, swap); }

int other_order(int order) { return order == LSB_FIRST ? MSB_FIRST : LSB_FIRST; }

// The new dataset shared by both openers: identifier "CTF" + path hash,
// prefix the file's trailing name.
THD_3DIM_DATASET *new_ctf_dataset(const char *fname, std::string &prefix) {
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  // Overwrites just the first three characters, without a NUL, so the rest of the identifier
  // string stays in place for the hashing step.
  std::memcpy(dset->idcode.str, "CTF", 3);
  KDX_hash_idcode(fname, dset);
  prefix = THD_trailname(fname, 0);
  if (prefix.size() > 999) prefix.resize(999);
  return dset;
}

// Undoes an allocation after a failed read. The pointers are cleared as well as freed, so the
// bricks count as not loaded instead of pointing at released memory. std::free matches the
// DATABLOCK_MEM_MALLOC type the loaders set.
void free_bricks(THD_DATABLOCK *dblk) {
  for (int k = 0; k < dblk->nvals; ++k) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, k);
    std::free(im->data);
    mri_set_data_pointer(nullptr, im);
  }
}

// The storage mode test keeps each loader off datablocks of any other format; the loaders return
// silently when this is false.
bool usable_block(THD_DATABLOCK *dblk, int mode) {
  return dblk != nullptr && dblk->kind == DATABLOCK_TYPE && dblk->diskptr != nullptr &&
         dblk->diskptr->storage_mode == mode && dblk->brick != nullptr;
}

}  // namespace

THD_3DIM_DATASET *THD_open_ctfmri(const char *fname) {
  ENTRY("THD_open_ctfmri");
  // Prints the reason and yields null, so that RETURN(fail(...)) reports, closes the trace entry
  // and leaves in one statement.
  auto fail = [&](const char *why) -> THD_3DIM_DATASET * {
    std::fprintf(stderr, "** THD_open_ctfmri(%s): %s\n", fname ? fname : "(null)", why);
    return nullptr;
  };
  if (fname == nullptr || *fname == '\0') RETURN(fail("bad input filename"));
  FILE *fp = std::fopen(fname, "rb");
  if (fp == nullptr) RETURN(fail("can't open input file"));
  unsigned char h[kMriHeader];
  const size_t got = std::fread(h, 1, sizeof h, fp);
  std::fclose(fp);
  if (got != sizeof h) RETURN(fail("can't read input file"));
  h[31] = '\0';
  // The text has 22 characters; comparing 23 includes its NUL, so a longer version such as "2.21"
  // is refused.
  if (std::memcmp(h, "CTF_MRI_FORMAT VER 2.2", 23) != 0) RETURN(fail("bad version string"));
  bool swap = false;
  int16_t isize = get16(h, 32, false);
  if (isize == 0) RETURN(fail("bad imageSize"));
  // The image size doubles as the byte order test. The only accepted size is 256 (bytes 01 00),
  // which reads as 1 in the wrong order; anything that is not 256 after swapping either is refused
  // below.
  if (isize != 256) {
    swap = true;
    isize = get16(h, 32, true);
  }
  const int dsize = get16(h, 34, swap);
  const float ms = getf(h, 40, swap), mc = getf(h, 44, swap), ma = getf(h, 48, swap);
  // Written as !(x > 0) rather than x <= 0 so that a NaN voxel size is refused too.
  if (isize != 256 || (dsize != 1 && dsize != 2) || !(ms > 0.0f) || !(mc > 0.0f) || !(ma > 0.0f))
    RETURN(fail("bad header data"));
  int16_t fid[9];
  // Three shorts for each of nasion, left ear and right ear, in the order sagittal, coronal,
  // axial.
  for (int i = 0; i < 9; ++i) fid[i] = get16(h, 52 + 2 * i, swap);
  float hor[3];
  for (int i = 0; i < 3; ++i) {
    hor[i] = getf(h, 728 + 4 * i, swap);
    // A missing, negative or NaN head origin falls back to the middle of the 256 slices.
    if (!(hor[i] > 0.0f)) hor[i] = 128.0f;
  }
  if (THD_filesize(fname) < kMriVoxels * dsize) RETURN(fail("input file too small"));

  // These are the sagittal indices of the two ears. If the left ear has the larger one, the index
  // grows from right to left, which is the positive DICOM x direction, so dz is positive;
  // otherwise, and also when they are equal, it is negative.
  const int LS = fid[3], RS = fid[6];
  const float dz = (LS > RS) ? ms : -ms;
  std::string prefix;
  THD_3DIM_DATASET *dset = new_ctf_dataset(fname, prefix);
  THD_ivec3 nxyz{{256, 256, 256}};
  THD_fvec3 del{{mc, -ma, dz}};
  // Places voxel index hor at coordinate 0 on its axis. With ma = 1 and hor[2] = 128 the axial
  // origin is +128 and the step -1, so index 128 lies at 128 - 128 = 0.
  THD_fvec3 org{{-mc * hor[1], ma * hor[2], -dz * hor[0]}};
  THD_ivec3 orient{{ORI_A2P_TYPE, ORI_S2I_TYPE, (LS > RS) ? ORI_R2L_TYPE : ORI_L2R_TYPE}};
  if (EDIT_dset_items(dset, EKV_prefix, prefix.c_str(), EKV_datum_all, (dsize == 2) ? MRI_short : MRI_byte, EKV_nxyz,
                      nxyz, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, orient, EKV_malloc_type,
                      DATABLOCK_MEM_MALLOC, EKV_nvals, 1, EKV_type, HEAD_ANAT_TYPE, EKV_view_type, VIEW_ORIGINAL_TYPE,
                      EKV_func_type, ANAT_MRAN_TYPE, EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, fname));
  THD_DISKPTR *dk = dset->dblk->diskptr;
  dk->byte_order = swap ? other_order(mri_short_order()) : mri_short_order();
  dk->storage_mode = STORAGE_BY_CTFMRI;
  THD_strlcpy(dk->brick_name, fname, sizeof dk->brick_name);

  // Equal ear positions mean the fiducials cannot tell left from right, so no tags are made from
  // them.
  if (LS != RS) {
    auto *tl = static_cast<THD_USER_TAGLIST *>(std::calloc(1, sizeof(THD_USER_TAGLIST)));
    if (tl != nullptr) {
      // Hangs the list on the dataset's kill list, tying its lifetime to the dataset. A failed
      // calloc merely leaves the dataset without tags.
      THD_kill_add(&dset->kill_list, tl);
      tl->num = 3;
      THD_strlcpy(tl->label, "CTF MEG Fiducials", sizeof tl->label);
      static const char *const kNames[3] = {"Nasion", "Left Ear", "Right Ear"};
      for (int t = 0; t < 3; ++t) {
        THD_USER_TAG &tag = tl->tag[t];
        THD_strlcpy(tag.label, kNames[t], sizeof tag.label);
        tag.set = 1;
        tag.ti = 0;
        tag.val = 0.0f;
        // voxel indices (coronal, axial, sagittal) of the fiducial
        THD_ivec3 iv{{fid[3 * t + 1], fid[3 * t + 2], fid[3 * t]}};
        // Needs the grid already stored by EDIT_dset_items above, since the conversion uses the
        // dataset's own axes.
        THD_fvec3 mm = THD_3dmm_to_dicomm(dset, THD_3dind_to_3dmm(dset, iv));
        tag.x = mm.xyz[0];
        tag.y = mm.xyz[1];
        tag.z = mm.xyz[2];
      }
      dset->tagset = tl;
    }
  }
  RETURN(dset);
}

void THD_load_ctfmri(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_ctfmri");
  if (!usable_block(dblk, STORAGE_BY_CTFMRI)) EXRETURN;
  THD_DISKPTR *dk = dblk->diskptr;
  FILE *fp = std::fopen(dk->brick_name, "rb");
  if (fp == nullptr) EXRETURN;
  int vsize = 0;
  switch (DBLK_BRICK(dblk, 0)->kind) {
    case MRI_byte: vsize = 1; break;
    case MRI_short: vsize = 2; break;
    case MRI_float: vsize = 4; break;
    default:
      // A library load reports and returns (no fatal exit); the opener only makes byte and short bricks.
      std::fclose(fp);
      ERROR_message("Unrecognized type in CTF file %s", dk->brick_name);
      EXRETURN;
  }
  // The cast comes first so the whole product is formed in 64 bits; a 256^3 volume of shorts needs
  // 33,554,432 bytes.
  const int64_t need = static_cast<int64_t>(dk->dimsizes[0]) * dk->dimsizes[1] * dk->dimsizes[2] * dk->nvals * vsize;
  // Seeking to before the start of the file fails, so this also catches a file shorter than its
  // voxels.
  if (fseeko(fp, -static_cast<off_t>(need), SEEK_END) != 0) {
    std::fclose(fp);
    ERROR_message("THD_load_ctfmri: file %s is shorter than its %lld voxel bytes", dk->brick_name,
                  static_cast<long long>(need));
    EXRETURN;
  }
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  if (!THD_alloc_missing_bricks(dblk, "CTR MRI")) {
    std::fclose(fp);
    EXRETURN;
  }
  for (int k = 0; k < dblk->nvals; ++k) {
    const size_t nb = static_cast<size_t>(dblk->brick_bytes[k]);
    if (std::fread(DBLK_BRICK(dblk, k)->data, 1, nb, fp) != nb) {
      std::fclose(fp);
      ERROR_message("THD_load_ctfmri: can't read the voxels of %s", dk->brick_name);
      free_bricks(dblk);
      EXRETURN;
    }
  }
  std::fclose(fp);
  if (dblk->nvals > 0 && dk->byte_order != mri_short_order()) {
    for (int k = 0; k < dblk->nvals; ++k) {
      MRI_IMAGE *im = DBLK_BRICK(dblk, k);
      // Byte voxels have no byte order and are left alone.
      if (im->kind == MRI_short) mri_swap2(im->nvox, static_cast<short *>(im->data));
    }
  }
  EXRETURN;
}

THD_3DIM_DATASET *THD_open_ctfsam(const char *fname) {
  ENTRY("THD_open_ctfsam");
  auto fail = [&](const char *why) -> THD_3DIM_DATASET * {
    std::fprintf(stderr, "** THD_open_ctfsam(%s): %s\n", fname ? fname : "(null)", why);
    return nullptr;
  };
  if (fname == nullptr || *fname == '\0') RETURN(fail("bad input filename"));
  FILE *fp = std::fopen(fname, "rb");
  if (fp == nullptr) RETURN(fail("can't open input file"));
  char ident[8];
  unsigned char h[kSamHeader];
  const bool got = std::fread(ident, 1, 8, fp) == 8 && std::fread(h, 1, sizeof h, fp) == sizeof h;
  std::fclose(fp);
  if (!got) RETURN(fail("can't read input file"));
  if (std::memcmp(ident, "SAMIMAGE", 8) != 0) RETURN(fail("Identity != SAMIMAGE"));
  int32_t version = get32(h, 0, false);
  if (version == 0) RETURN(fail("bad header Version"));
  // Above 3 or negative: the other byte order (a negative one unswapped would load swapped, corrupted voxels).
  const bool swap = version < 0 || version > 3;
  // Version 1 in the other byte order reads as 16777216, which is above 3; the swapped value is
  // then checked against 1 to 3 again.
  if (swap) version = get32(h, 0, true);
  double lim[6];
  for (int i = 0; i < 6; ++i) lim[i] = getd(h, 272 + 8 * i, swap);
  double step = getd(h, 320, swap);
  // The negated comparisons also refuse NaN limits and a NaN step.
  if (version < 1 || version > 3 || !(lim[0] < lim[1]) || !(lim[2] < lim[3]) || !(lim[4] < lim[5]) || !(step > 0.0))
    RETURN(fail("bad header data"));
  // Scales the step and limits by 1000 to the millimetres of the dataset grid.
  step *= 1000.0;
  for (double &v : lim) v *= 1000.0;
  // Counts grid points with both ends included: -100 to 100 in steps of 5 gives 41. The small
  // tolerance keeps the last point despite rounding in the repeated sums. Counting stops at
  // 100001, so a tiny step cannot loop for long and is recognised as too large below.
  auto count = [&](double start, double end) {
    int64_t n = 0;
    for (double v = start; v <= end + 0.000001 && n <= 100000; v += step) ++n;
    return n;
  };
  const int64_t nx = count(lim[0], lim[1]), ny = count(lim[2], lim[3]), nz = count(lim[4], lim[5]);
  // The limits on each count are tested first, which keeps the product within 1e15 and so inside
  // 64 bits.
  if (nx > 100000 || ny > 100000 || nz > 100000 || nx * ny * nz > MRI_MAX_NVOX) RETURN(fail("bad header data"));
  if (THD_filesize(fname) < nx * ny * nz * 8) RETURN(fail("input file too small"));

  std::string prefix;
  THD_3DIM_DATASET *dset = new_ctf_dataset(fname, prefix);
  // The axes are reversed because the file's third axis varies fastest. The dataset's x, y and z
  // run inferior to superior, right to left and posterior to anterior. The last one goes against
  // DICOM y, hence the negative step and the negated origin: a lower limit of -100 mm starts at
  // +100.
  THD_ivec3 nxyz{{static_cast<int>(nz), static_cast<int>(ny), static_cast<int>(nx)}};
  const float fs = static_cast<float>(step);
  THD_fvec3 del{{fs, fs, -fs}};
  THD_fvec3 org{{static_cast<float>(lim[4]), static_cast<float>(lim[2]), static_cast<float>(-lim[0])}};
  THD_ivec3 orient{{ORI_I2S_TYPE, ORI_R2L_TYPE, ORI_P2A_TYPE}};
  if (EDIT_dset_items(dset, EKV_prefix, prefix.c_str(), EKV_datum_all, MRI_float, EKV_nxyz, nxyz, EKV_xyzdel, del,
                      EKV_xyzorg, org, EKV_xyzorient, orient, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, 1,
                      EKV_type, HEAD_FUNC_TYPE, EKV_view_type, VIEW_ORIGINAL_TYPE, EKV_func_type, FUNC_FIM_TYPE,
                      EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, fname));
  THD_DISKPTR *dk = dset->dblk->diskptr;
  dk->byte_order = swap ? other_order(mri_short_order()) : mri_short_order();
  dk->storage_mode = STORAGE_BY_CTFSAM;
  THD_strlcpy(dk->brick_name, fname, sizeof dk->brick_name);
  RETURN(dset);
}

void THD_load_ctfsam(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_ctfsam");
  if (!usable_block(dblk, STORAGE_BY_CTFSAM)) EXRETURN;
  THD_DISKPTR *dk = dblk->diskptr;
  FILE *fp = std::fopen(dk->brick_name, "rb");
  if (fp == nullptr) EXRETURN;
  const int64_t nvox = static_cast<int64_t>(dk->dimsizes[0]) * dk->dimsizes[1] * dk->dimsizes[2];
  const int64_t need = nvox * dk->nvals * 8;
  if (fseeko(fp, -static_cast<off_t>(need), SEEK_END) != 0) {
    std::fclose(fp);
    ERROR_message("THD_load_ctfsam: file %s is shorter than its %lld voxel bytes", dk->brick_name,
                  static_cast<long long>(need));
    EXRETURN;
  }
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  if (!THD_alloc_missing_bricks(dblk, "CTR MRI")) {
    std::fclose(fp);
    EXRETURN;
  }
  const bool swap = dk->byte_order != mri_short_order();
  // Holds one sub-brick of 8-byte values, which are narrowed to the 4-byte floats of the brick.
  std::vector<double> buf(static_cast<size_t>(nvox));
  for (int k = 0; k < dblk->nvals; ++k) {
    if (std::fread(buf.data(), 8, buf.size(), fp) != buf.size()) {
      std::fclose(fp);
      ERROR_message("THD_load_ctfsam: can't read the voxels of %s", dk->brick_name);
      free_bricks(dblk);
      EXRETURN;
    }
    auto *out = static_cast<float *>(DBLK_BRICK(dblk, k)->data);
    for (size_t i = 0; i < buf.size(); ++i) {
      // Must come before the conversion, as the byte order belongs to the 8-byte value in the
      // file.
      if (swap) swap_bytes(&buf[i], 8);
      out[i] = static_cast<float>(buf[i]);
    }
  }
  std::fclose(fp);
  EXRETURN;
}
