/*
 * Builds image records that hold a file name, a byte offset and flag bits in place of pixels, and
 * loads the pixels later. mri_read_3D_delay checks a raw layout against the file's size and makes
 * one record per image; mri_input_delay turns a record into a loaded image and mri_purge_delay
 * turns it back. They share the MRI_DELAYED bit in fondisk: while it is set, the pixels are still
 * to be read from fname at foffset. mri_read_file_delay chooses a reader by name or DICOM mark.
 */
#include "image/files/delayed_images.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/dicom/mri_read_dicom.h"
#include "image/files/analyze_images.h"
#include "image/files/image_size_table.h"
#include "image/files/mpeg_frames.h"
#include "image/files/mri_read_3D.h"
#include "image/files/read_by_name.h"
#include "image/files/scanner_images.h"
#include "image/mri_swap.h"
#include "runtime/file_system.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

std::string sized_name(const char *n) {
  char *r = imsized_fname(n);
  std::string out = r != nullptr ? r : n;
  std::free(r);
  return out;
}

bool has(const std::string &s, const char *part) { return s.find(part) != std::string::npos; }

}  // namespace

MRI_IMARR *mri_read_3D_delay(const char *spec) {
  ENTRY("mri_read_3D_delay");
  mri_3D_spec sp;
  if (!mri_parse_3D_spec(spec, &sp)) RETURN(nullptr);
  const bool allzero = std::strcmp(sp.fname, "ALLZERO") == 0;
  const long long npix = static_cast<long long>(sp.nx) * sp.ny;
  const long long block = sp.himage + npix * sp.nbytes;
  long long hglobal = 0;
  if (!allzero) {
    FILE *fp = std::fopen(sp.fname, "rb");
    if (fp == nullptr) {
      ERROR_message("mri_read_3D_delay: couldn't open file %s", sp.fname);
      RETURN(nullptr);
    }
    std::fclose(fp);
    const long long L = THD_filesize(sp.fname);
    const long long D = block * sp.nz;
    hglobal = sp.hglobal;
    // With -1, or a value that would put the first pixels before the start of the file, the images
    // are taken from the file's end. For L = 10000 and D = 8192 hglobal becomes 1808; a file
    // shorter than D gives 0 and fails the next test.
    if (hglobal == -1 || hglobal + sp.himage < 0) hglobal = (L - D > 0) ? L - D : 0;
    if (L < hglobal + D) {
      std::fprintf(stderr,
                   "file %s is %lld bytes long but must be at least %lld bytes long\n"
                   "for hglobal=%lld himage=%d nx=%d ny=%d nz=%d and voxel=%d bytes\n",
                   sp.fname, L, hglobal + D, hglobal, sp.himage, sp.nx, sp.ny, sp.nz, sp.nbytes);
      RETURN(nullptr);
    }
    // Where the last image's pixels start, the same sum as off below with k = nz - 1. It is tested
    // here because foffset keeps 32 bits.
    const long long last = hglobal + static_cast<long long>(sp.himage) * sp.nz + (sp.nz - 1) * npix * sp.nbytes;
    if (last > 0xffffffffLL) {  // a 32-bit offset would wrap and read other bytes of the file as the image
      ERROR_message("mri_read_3D_delay: images of %s lie beyond the 4 GiB offset limit of delayed input", sp.fname);
      RETURN(nullptr);
    }
  }
  MRI_IMARR *arr = mri_imarr_new();
  for (int k = 0; k < sp.nz; ++k) {
    MRI_IMAGE *im = mri_new_3D_nodata(sp.nx, sp.ny, 1, sp.kind);
    mri_add_fname_delay(sp.fname, im);
    im->fondisk = sp.swap ? (MRI_DELAYED | MRI_SWAP_AFTER_READ) : MRI_DELAYED;
    // Image k lies behind k + 1 image headers and k pixel arrays. With hglobal 100, himage 10 and
    // 8192 bytes of pixels, image 0 starts at 110 and image 1 at 100 + 20 + 8192 = 8312.
    const long long off = allzero ? 0 : hglobal + static_cast<long long>(sp.himage) * (k + 1) + k * npix * sp.nbytes;
    im->foffset = static_cast<uint32_t>(off);
    if (sp.nz == 1) {
      mri_add_name(sp.fname, im);
    } else {
      const std::string nm = std::string(sp.fname) + "#" + std::to_string(k);
      mri_add_name(nm.c_str(), im);
    }
    mri_imarr_add(arr, im);
  }
  RETURN(arr);
}

void mri_input_delay(MRI_IMAGE *im) {
  ENTRY("mri_input_delay");
  if (im == nullptr || im->fname == nullptr || (im->fondisk & MRI_DELAYED) == 0) EXRETURN;
  const bool allzero = std::strcmp(im->fname, "ALLZERO") == 0;
  FILE *fp = nullptr;
  if (!allzero) {
    fp = std::fopen(im->fname, "rb");
    if (fp == nullptr) {
      ERROR_message("mri_input_delay: couldn't open file %s", im->fname);
      EXRETURN;
    }
  }
  const size_t nbytes = static_cast<size_t>(im->pixel_size) * static_cast<size_t>(im->nvox);
  // Zero-filled, so ALLZERO images and the tail of a short read are 0. At least one byte is
  // requested, because calloc of 0 bytes may return null and look like a failure.
  void *buf = std::calloc(nbytes > 0 ? nbytes : 1, 1);
  if (buf == nullptr) {
    std::fprintf(stderr, "malloc fails for delayed image from file %s\n", im->fname);
    if (fp != nullptr) std::fclose(fp);
    EXRETURN;
  }
  mri_set_data_pointer(buf, im);
  if (fp != nullptr) {
    size_t got = 0;
    // A failed seek leaves got at 0 and is reported like a file that ended early.
    if (fseeko(fp, static_cast<off_t>(im->foffset), SEEK_SET) == 0) got = std::fread(buf, 1, nbytes, fp);
    std::fclose(fp);
    // said aloud: a file that shrank since the image was specified would else come back as a whole image, partly 0
    if (got < nbytes)
      WARNING_message("mri_input_delay: file %s ended early: %lld of %lld bytes read, the rest is 0", im->fname,
                      static_cast<long long>(got), static_cast<long long>(nbytes));
  }
  // Cleared before the swap: mri_swapbytes fetches the pixels through
  // mri_data_pointer, which would read the file again while the bit is set.
  im->fondisk &= ~MRI_DELAYED;
  // This bit stays set after the swap, so an image that is purged and read again is swapped again.
  if (im->fondisk & MRI_SWAP_AFTER_READ) {
    mri_swapbytes(im);
    im->was_swapped = 1;
  }
  EXRETURN;
}

void mri_purge_delay(MRI_IMAGE *im) {
  if (im == nullptr || im->fname == nullptr) return;
  // A purged image stays as it is: unpurging it would remove its temporary file, and delaying it on that file would lose its pixels.
  if ((im->fondisk & (MRI_DELAYED | MRI_PURGED)) != 0) return;
  // Changes made to the pixels in memory are lost here, since the next load takes them from the
  // file.
  std::free(im->data);
  mri_set_data_pointer(nullptr, im);
  im->fondisk |= MRI_DELAYED;
}

MRI_IMARR *mri_read_file_delay(const char *fname) {
  ENTRY("mri_read_file_delay");
  if (fname == nullptr || *fname == '\0') RETURN(nullptr);
  std::string R = sized_name(fname);
  MRI_IMARR *arr = nullptr;
  bool tried_dicom = false;
  // The length test comes first so that indexing up to R[3] stays inside the string.
  if (R.size() >= 10 && R[0] == '3' && R[1] == 'A' && R[3] == ':') {
    arr = mri_read_3A(R.c_str());
  } else if (R.size() >= 10 && R[0] == '3' && R[1] == 'D' && (R[2] == ':' || R[3] == ':')) {
    arr = mri_read_3D_delay(R.c_str());
  } else if (check_dicom_magic_num(R.c_str())) {
    arr = mri_read_dicom(R.data());
    tried_dicom = true;
  } else if (has(R, ".hdr") || has(R, ".HDR")) {
    arr = mri_read_analyze75(R.c_str());
  } else if (has(R, ".ima") || has(R, ".IMA")) {
    arr = mri_read_siemens(R.c_str());
  } else if (has(R, ".mpg") || has(R, ".MPG") || has(R, ".mpeg") || has(R, ".MPEG")) {
    arr = mri_read_mpeg(R.c_str());
  }
  // A null from the chosen reader is not final: the same name goes on to DICOM, unless that was
  // already tried, and then to mri_read.
  if (arr == nullptr) {
    if (!tried_dicom && !ORNU_yesenv("ORNU_TRY_DICOM_LAST")) {
      arr = mri_read_dicom(R.data());
      if (arr != nullptr) RETURN(arr);
    }
    MRI_IMAGE *im = mri_read(R.c_str());
    if (im != nullptr) {
      arr = mri_imarr_new();
      mri_imarr_add(arr, im);
    }
  }
  RETURN(arr);
}
