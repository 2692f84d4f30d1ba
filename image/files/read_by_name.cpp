/*
 * Turns a file name into images by trying readers in a set order, where the first to return
 * something wins. mri_read_file picks a reader from the name or from the DICOM mark in the file,
 * and when that reader yields nothing it falls back on the DICOM reader and mri_read. mri_read
 * tries the picture and dataset readers by name, then recognises raw data by its header or exact
 * byte count, and last tries readers that open the file themselves. mri_read_just_one wraps
 * mri_read_file for callers that want a single image.
 */
#include "image/files/read_by_name.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/dicom/mri_read_dicom.h"
#include "image/files/analyze_images.h"
#include "image/files/converted_pictures.h"
#include "image/files/header_image_formats.h"
#include "image/files/image_size_table.h"
#include "image/files/mpeg_frames.h"
#include "image/files/mri_read_1D.h"
#include "image/files/mri_read_3D.h"
#include "image/files/scanner_images.h"
#include "image/mri_swap.h"
#include "image/scanner_geometry.h"
#include "image/upcalls.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// The match is case-sensitive and may fall anywhere in the path, so ".nii" also accepts
// "a.nii.gz", and the lists below spell out both upper and lower case.
bool has(const char *name, const char *part) { return strstr(name, part) != nullptr; }

bool has_any(const char *name, std::initializer_list<const char *> parts) {
  for (const char *p : parts)
    if (has(name, p)) return true;
  return false;
}

// The DICOM reader takes a writable name.
MRI_IMARR *read_dicom(const char *name) {
  // The + 1 takes the terminating null along, which the reader needs to find the end of the name.
  std::vector<char> copy(name, name + strlen(name) + 1);
  return mri_read_dicom(copy.data());
}

// Null passes through as null rather than as an array holding a null entry, because mri_read_file
// takes a null array as the signal to run its fallback.
MRI_IMARR *one_image_array(MRI_IMAGE *im) {
  if (im == nullptr) return nullptr;
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, im);
  return arr;
}

// One fixed-size raw file: image size, kind and data offset by byte count.
struct SizeRule {
  int64_t size;
  int n;
  int kind;
  int64_t base;  // data offset = size - base
};

// Sizes are matched exactly, and the excess over the pixel bytes is skipped as a header. A
// 16096-byte file is 64 x 64 shorts (8192 bytes) starting at 16096 - 8192 = 7904; a 145408-byte
// file is 256 x 256 shorts starting at 14336.
const SizeRule kSizeRules[] = {
    {512, 16, MRI_short, 512},           {2048, 32, MRI_short, 2048},      {4096, 64, MRI_byte, 4096},
    {8192, 64, MRI_short, 8192},         {16096, 64, MRI_short, 8192},     {16384, 128, MRI_byte, 16384},
    {32768, 128, MRI_short, 32768},      {40672, 128, MRI_short, 32768},   {65536, 256, MRI_byte, 65536},
    {131072, 256, MRI_short, 131072},    {138976, 256, MRI_short, 131072}, {145408, 256, MRI_short, 131072},
    {262144, 512, MRI_byte, 262144},     {524288, 512, MRI_short, 524288}, {1048576, 1024, MRI_byte, 1048576},
    {2097152, 1024, MRI_short, 2097152},
};

}  // namespace

MRI_IMAGE *mri_read(const char *fname) {
  ENTRY("mri_read");
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);

  if (has_any(fname, {".jpg",  ".JPG", ".jpeg", ".JPEG", ".gif", ".GIF", ".tif", ".TIF", ".tiff", ".TIFF", ".heic",
                      ".HEIC", ".bmp", ".BMP",  ".pbm",  ".PBM", ".pgm", ".PGM", ".ppm", ".PPM",  ".png",  ".PNG"})) {
    // A null here is not final: the file goes on to the tests by content below.
    MRI_IMAGE *im = mri_read_stuff(fname);
    if (im != nullptr) RETURN(im);
  }

  if (has_any(fname, {".HEAD", ".BRIK", ".nii"})) {
    MRI_IMAGE *im = MRI_upcalls().dataset_volume(fname);
    if (im != nullptr) RETURN(im);
  }

  FILE *fp = fopen(fname, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_read: couldn't open file %s", fname);
    RETURN(nullptr);
  }
  const int64_t len = THD_filesize(fname);

  MRI_IMAGE *im = nullptr;
  int64_t offset = 0;
  int swap = 0;
  // The probe must deliver both a yes and an image; otherwise im and swap are cleared so that
  // nothing it left behind reaches the later steps. offset needs no clearing, since a matching
  // size rule or the header attempts overwrite it.
  if (mri_probe_ge5(fp, fname, &im, &offset, &swap) && im != nullptr) {
    // the GE Signa 5.x reader made the image
  } else {
    im = nullptr;
    swap = 0;
    for (const SizeRule &r : kSizeRules) {
      // the whole size: the low 32 bits of a file over 4 GiB could match a small image's and read it as one
      if (len == r.size) {
        im = mri_new(r.n, r.n, r.kind);
        offset = len - r.base;
        break;
      }
    }
  }
  // These readers recognise a header, make an image of the right shape and report where its pixels
  // start; the pixels themselves are read further down, by the code shared with the raw sizes.
  if (im == nullptr) {
    int off = 0;
    im = mri_try_mri(fp, &off);
    if (im == nullptr) im = mri_try_7D(fp, &off);
    if (im == nullptr) im = mri_try_pgm(fp, &off);
    offset = off;
  }
  if (im == nullptr) {
    // The remaining readers take the name and return finished images, so the stream is closed
    // first and the shared pixel read is skipped.
    fclose(fp);
    im = mri_read_ascii(fname);
    if (im == nullptr) im = mri_read_ppm(fname);
    if (im == nullptr) im = mri_read_stuff(fname);
    if (im == nullptr) {
      ERROR_message("mri_read: do not recognize image file %s", fname);
      ERROR_message("          -- FWIW: length seen as %lld bytes", static_cast<long long>(len));
    }
    RETURN(im);
  }

  if (fseeko(fp, static_cast<off_t>(offset), SEEK_SET) != 0) {
    mri_free(im);
    fclose(fp);
    fprintf(stderr, "mri_read error in skipping in file %s\n", fname);
    RETURN(nullptr);
  }
  void *data = mri_data_pointer(im);
  const size_t nvals = static_cast<size_t>(im->nvox);
  // An image without a data pointer counts as zero values read and so leaves through the same
  // failure path as a short file.
  const size_t got = data != nullptr ? fread(data, static_cast<size_t>(im->pixel_size), nvals, fp) : 0;
  fclose(fp);
  if (got < nvals) {
    mri_free(im);
    fprintf(stderr, "couldn't read image data from file %s\n", fname);
    RETURN(nullptr);
  }
  mri_add_name(fname, im);
  // swap can be set only by the GE probe, as the other routes have it reset to 0, so the two-byte
  // swap is not applied to byte images found by size.
  if (swap) {
    swap_2byte_array(static_cast<int>(im->nvox), data);
    im->was_swapped = 1;
  }
  RETURN(im);
}

MRI_IMARR *mri_read_file(const char *fname) {
  ENTRY("mri_read_file");
  char *rn = imsized_fname(fname);
  if (rn == nullptr) RETURN(nullptr);
  // Copying into a std::string lets the malloc'ed name be freed at once, so the many returns below
  // need no cleanup for it.
  const std::string rname(rn);
  free(rn);
  const char *r = rname.c_str();
  const size_t rlen = rname.size();

  MRI_IMARR *arr = nullptr;
  bool dicom_tried = false, dicom_by_magic = false, done = false;

  // The length test keeps the looks at r[1] to r[3] inside the string. From here on, done means a
  // reader was chosen, not that it succeeded: arr may still be null.
  if (rlen >= 10 && r[0] == '3') {
    if (r[1] == 'A' && r[3] == ':') {
      arr = mri_read_3A(r);
      done = true;
    } else if (r[1] == 'D' && (r[2] == ':' || r[3] == ':')) {
      arr = mri_read_3D(r);
      done = true;
    }
  }
  if (!done && has_any(fname, {".HEAD", ".nii"})) {
    MRI_IMARR *ds = MRI_upcalls().dataset_slices(fname);
    if (ds != nullptr) RETURN(ds);  // dataset images keep their own names
    done = true;                    // did not open: fallback
  }
  // This opens the file and reports a failure to do so, which is why "3A:" and "3D:"
  // specifications, already marked done, must not get here.
  if (!done && check_dicom_magic_num(r)) {
    arr = read_dicom(r);
    dicom_tried = dicom_by_magic = true;
    done = true;
  }
  if (!done && has_any(r, {".hdr", ".HDR"})) {
    arr = mri_read_analyze75(r);
    done = true;
  }
  if (!done && has_any(r, {".ima", ".IMA"})) {
    arr = mri_read_siemens(r);
    done = true;
  }
  if (!done && (strncmp(r, "I.", 2) == 0 || has_any(r, {"/I.", ".ppm", ".pgm", ".pnm", ".PPM", ".PNM", ".PGM"}))) {
    // mri_read goes first, and the GE 4.x reader sees only what it refuses.
    MRI_IMAGE *im = mri_read(r);
    if (im == nullptr) im = mri_read_ge4(r);
    arr = one_image_array(im);
    done = true;
  }
  if (!done && (strncmp(r, "i.", 2) == 0 || has(r, "/i."))) {
    arr = one_image_array(mri_read_ge4(r));
    done = true;
  }
  if (!done && has_any(r, {".jpg", ".JPG", ".jpeg", ".JPEG", ".gif", ".GIF", ".tif", ".TIF", ".tiff", ".TIFF", ".heic",
                           ".HEIC", ".bmp", ".BMP", ".pbm", ".PBM", ".png", ".PNG"})) {
    arr = one_image_array(mri_read_stuff(r));
    done = true;
  }
  if (!done && has_any(r, {".mpg", ".MPG", ".mpeg", ".MPEG"})) {
    arr = mri_read_mpeg(r);
    done = true;
  }

  // Fallback.
  if (arr == nullptr) {
    // The switch moves the DICOM attempt from before mri_read to after it; dicom_tried ensures
    // that the DICOM reader runs at most once per call.
    const bool dicom_last = ORNU_yesenv("ORNU_TRY_DICOM_LAST") != 0;
    if (!dicom_tried && !dicom_last) {
      arr = read_dicom(r);
      dicom_tried = true;
    }
    // A file that carries the DICOM mark but failed in its reader stops here, so that mri_read
    // cannot take it for raw pixels just because its size matches a rule.
    if (arr == nullptr && dicom_by_magic) RETURN(nullptr);
    if (arr == nullptr) arr = one_image_array(mri_read(r));
    if (arr == nullptr && !dicom_tried && dicom_last) arr = read_dicom(r);
    if (arr == nullptr) RETURN(nullptr);
  }

  for (int i = 0; i < arr->num; ++i) {
    MRI_IMAGE *im = arr->imarr[i];
    // Only images still without a file name get one, and it is the caller's spelling, not the name
    // returned by imsized_fname.
    if (im != nullptr && im->fname == nullptr) mri_add_fname_delay(fname, im);
  }
  RETURN(arr);
}

MRI_IMAGE *mri_read_just_one(const char *fname) {
  ENTRY("mri_read_just_one");
  char *rn = imsized_fname(fname);
  if (rn == nullptr) RETURN(nullptr);
  MRI_IMARR *arr = mri_read_file(rn);
  free(rn);
  if (arr == nullptr) RETURN(nullptr);
  // With any other count the images are destroyed along with the array; with exactly one, only the
  // container is freed, because the image passes to the caller.
  if (arr->num != 1) {
    mri_imarr_destroy(arr);
    RETURN(nullptr);
  }
  MRI_IMAGE *im = arr->imarr[0];
  mri_imarr_free_container(arr);
  RETURN(im);
}
