/*
 * Counts the images a file name stands for, and reads the images of one or several files, padded
 * by mri_nsize on request. mri_imcount first rewrites the name through the image-size table, then
 * tries its rules in a fixed order. A raw specification is settled by its text alone, even with 0,
 * while a 0 from the ANALYZE, mosaic, MPEG or DICOM rule passes the name on, at last to the answer
 * 1. The readers build on mri_read_file and take over or free what it returns.
 */
#include "image/files/image_count.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/dicom/dicom_parser.h"
#include "image/dicom/mri_imcount_dicom.h"
#include "image/files/analyze_images.h"
#include "image/files/image_size_table.h"
#include "image/files/mpeg_frames.h"
#include "image/files/read_by_name.h"
#include "image/histogram_square_size.h"
#include "image/upcalls.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

bool has(const std::string &s, const char *part) { return s.find(part) != std::string::npos; }

// The count of a "3D" specification whose fields start at `fields` (after
// the prefix): nz when five numbers and a file name are there, the
// per-image header is at least 0 and nx, ny, nz are at least 1; else 0.
int count_3D(const char *fields) {
  int hg = 0, hi = 0, nx = 0, ny = 0, nz = 0, pos = -1;
  // The %n is stored only after the colon behind the fifth number has matched, and sscanf does not
  // count it. A text ending at "20" thus gives 5 with pos still -1 and is refused. For
  // "0:0:64:64:20:a.raw" pos is 13, where the name starts.
  if (sscanf(fields, "%d:%d:%d:%d:%d:%n", &hg, &hi, &nx, &ny, &nz, &pos) < 5 || pos < 0) return 0;
  const char *name = fields + pos;
  if (name[0] == '\0' || name[0] == ' ' || name[0] == '\t' || name[0] == '\n') return 0;
  return (hi >= 0 && nx >= 1 && ny >= 1 && nz >= 1) ? nz : 0;
}

int count_3A(const char *fields) {
  int nx = 0, ny = 0, nz = 0, pos = -1;
  if (sscanf(fields, "%d:%d:%d:%n", &nx, &ny, &nz, &pos) < 3 || pos < 0) return 0;
  const char *name = fields + pos;
  if (name[0] == '\0' || name[0] == ' ' || name[0] == '\t' || name[0] == '\n') return 0;
  return (nx >= 1 && ny >= 1 && nz >= 1) ? nz : 0;
}

int count_analyze(const char *name) {
  FILE *fp = fopen(name, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_imcount_analyze75: couldn't open file %s", name);
    return 0;
  }
  analyze75_header h;
  memset(&h, 0, sizeof(h));
  const size_t got = fread(&h, 1, sizeof(h), fp);
  fclose(fp);
  // dim[0] lies in bytes 40 and 41 of an ANALYZE header, so fewer than 42 bytes cannot be judged.
  // Lengths past the end of a short file stay 0 from the memset.
  if (got < 42 || h.dim[0] == 0) return 0;
  // A dim[0] of 4 in the other byte order reads as 0x0400 = 1024, so 16 or more marks a header to
  // swap. The unsigned cast puts negative values in that group too.
  if (static_cast<uint16_t>(h.dim[0]) >= 16) swap_analyze_hdr(&h);
  // Lengths below 1 count as 1: the plain product would count 1 image for dims {4, 64, 64, 20, 0}, where the reader gives 20.
  const int64_t d3 = h.dim[3] < 1 ? 1 : h.dim[3], d4 = h.dim[4] < 1 ? 1 : h.dim[4];
  const int64_t n = h.dim[0] == 2 ? 1 : h.dim[0] == 3 ? d3 : d3 * d4;
  return n < 1 ? 1 : static_cast<int>(n);
}

uint32_t reverse4(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24); }

// Number of leading mosaic tiles up to the last one that holds data.
int count_siemens(const char *name) {
  struct stat st;
  if (stat(name, &st) != 0) return 0;
  FILE *fp = fopen(name, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_imcount_siemens: couldn't open file %s", name);
    return 0;
  }
  std::vector<unsigned char> head(5816);
  if (fread(head.data(), 1, head.size(), fp) != head.size()) {
    fclose(fp);
    return 0;
  }
  uint32_t w4, nmat;
  memcpy(&w4, head.data() + 4, 4);
  memcpy(&nmat, head.data() + 2864, 4);
  // The word at offset 4 tells the byte order: when it is 14 or more but at most 13 once reversed,
  // nmat is reversed as well.
  if (w4 >= 14 && reverse4(w4) <= 13) nmat = reverse4(nmat);
  const int64_t fsize = static_cast<int64_t>(st.st_size);
  const int64_t n = static_cast<int32_t>(nmat);
  int order = 0;
  if (n >= 1 && n <= 65536) {
    for (int k = 1; k <= 8; ++k) {
      // The file must be exactly 6144 bytes plus k by k tiles of n by n two-byte pixels. With n =
      // 64 and k = 6 the side is 384 and the size 6144 + 294912 = 301056.
      if (fsize == 6144 + 2 * (k * n) * (k * n)) {
        order = k;
        break;
      }
    }
  }
  if (order == 0) {
    fclose(fp);
    return 0;
  }
  const int64_t side = order * n;
  std::vector<uint16_t> pix(static_cast<size_t>(side * side));
  const bool ok = fseeko(fp, 6144, SEEK_SET) == 0 && fread(pix.data(), 2, pix.size(), fp) == pix.size();
  fclose(fp);
  if (!ok) return 0;
  int last = -1;
  for (int ty = 0; ty < order; ++ty)
    for (int tx = 0; tx < order; ++tx) {
      // Pixels are only compared with zero, so their byte order does not matter and they stay
      // unswapped.
      bool any = false;
      for (int64_t y = ty * n; y < (ty + 1) * n && !any; ++y)
        for (int64_t x = tx * n; x < (tx + 1) * n; ++x)
          if (pix[static_cast<size_t>(y * side + x)] != 0) {
            any = true;
            break;
          }
      // Tiles are numbered row by row: ty = 2, tx = 3 at order 6 is tile 15, for a count of 16.
      // Empty tiles before the last filled one count too; a wholly empty mosaic gives 0.
      if (any) last = ty * order + tx;
    }
  return last + 1;
}

}  // namespace

int mri_imcount(const char *fname) {
  ENTRY("mri_imcount");
  if (fname == nullptr) RETURN(0);
  char *rn = imsized_fname(fname);
  if (rn == nullptr) RETURN(0);
  const std::string r(rn);
  free(rn);

  if (has(r, ".HEAD") || has(r, ".nii")) {
    const int n = MRI_upcalls().dataset_count(r.c_str());
    if (n >= 0) RETURN(n);
  }

  // The length test keeps r[1] to r[3] and the offsets 3 and 4 inside the text.
  if (r.size() >= 10 && r[0] == '3') {
    if (r[1] == 'D' && r[2] == ':') RETURN(count_3D(r.c_str() + 3));
    if (r[1] == 'D' && isalpha(static_cast<unsigned char>(r[2])) && r[3] == ':')
      RETURN(strchr("bcdfirs", r[2]) != nullptr ? count_3D(r.c_str() + 4) : 0);
    if (r[1] == 'A' && r[3] == ':') RETURN((r[2] == 's' || r[2] == 'f' || r[2] == 'b') ? count_3A(r.c_str() + 4) : 0);
  }

  if (has(r, ".hdr") || has(r, ".HDR")) {
    const int n = count_analyze(r.c_str());
    if (n > 0) RETURN(n);
  }
  if (has(r, ".ima") || has(r, ".IMA")) {
    const int n = count_siemens(r.c_str());
    if (n > 0) RETURN(n);
  }
  if (has(r, ".mpg") || has(r, ".MPG") || has(r, ".mpeg") || has(r, ".MPEG")) {
    const int n = mri_imcount_mpeg(r.c_str());
    if (n > 0) RETURN(n);
  }
  {
    // Whatever its ending, a name still without an answer is tried as DICOM, with the VR error
    // limit at 0 for just this call.
    std::vector<char> copy(r.begin(), r.end());
    copy.push_back('\0');
    mri_dicom_vr_error_limit(0);
    const int n = mri_imcount_dicom(copy.data());
    mri_dicom_vr_error_limit(1);
    if (n > 0) RETURN(n);
  }
  RETURN(1);
}

MRI_IMARR *mri_read_many_files(int nfile, char *const *fnames) {
  ENTRY("mri_read_many_files");
  if (nfile <= 0 || fnames == nullptr) RETURN(nullptr);
  MRI_IMARR *out = mri_imarr_new();
  for (int i = 0; i < nfile; ++i) {
    MRI_IMARR *arr = mri_read_file(fnames[i]);
    if (arr == nullptr) {
      fprintf(stderr, "cannot read images from file %s\n", fnames[i] != nullptr ? fnames[i] : "(null)");
      mri_imarr_destroy(out);
      RETURN(nullptr);
    }
    // The images now belong to out, so only the container is freed below; destroying arr would
    // free images that out still holds.
    for (int j = 0; j < arr->num; ++j) mri_imarr_add(out, arr->imarr[j]);
    mri_imarr_free_container(arr);
  }
  RETURN(out);
}

MRI_IMAGE *mri_read_nsize(const char *fname) {
  ENTRY("mri_read_nsize");
  MRI_IMARR *arr = mri_read_file(fname);
  if (arr == nullptr) RETURN(nullptr);
  if (arr->num != 1) {
    mri_imarr_destroy(arr);
    RETURN(nullptr);
  }
  MRI_IMAGE *im = arr->imarr[0];
  MRI_IMAGE *out = mri_nsize(im);
  // im belongs to arr, so its name must be passed on before arr is destroyed.
  if (out != nullptr) mri_add_name(im->name, out);
  mri_imarr_destroy(arr);
  RETURN(out);
}

MRI_IMARR *mri_read_many_nsize(int nfile, char *const *fnames) {
  ENTRY("mri_read_many_nsize");
  MRI_IMARR *arr = mri_read_many_files(nfile, fnames);
  if (arr == nullptr) RETURN(nullptr);
  MRI_IMARR *out = mri_imarr_new();
  for (int i = 0; i < arr->num; ++i) {
    MRI_IMAGE *im = arr->imarr[i];
    MRI_IMAGE *pad = mri_nsize(im);
    // A refused image leaves no gap, so positions in out and arr need not agree, and out may even
    // be empty.
    if (pad == nullptr) continue;
    mri_add_name(im->name, pad);
    mri_imarr_add(out, pad);
  }
  mri_imarr_destroy(arr);
  RETURN(out);
}
