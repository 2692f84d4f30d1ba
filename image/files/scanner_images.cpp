/*
 * Reads GE 4.x slices and Siemens mosaics into short images and tests files for the DICOM mark.
 * The GE reader leaves parsing to ge4_read_header and copies the result into a fixed-size image.
 * The Siemens reader works out byte order, then tile size and grid from the header and file
 * length, loads the whole mosaic, and cuts it into one image per tile. It also sets the shared
 * MRILIB_ orientation and offset variables, but only once the mosaic is known to hold data, so a
 * refused file leaves them untouched.
 */
#include "image/files/scanner_images.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/ge4_header.h"
#include "image/mri_swap.h"
#include "image/scanner_geometry.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Just enough header to cover the last field used, the 10 characters at offset 5806 (5806 + 10 =
// 5816).
constexpr size_t kSiemensHeadRead = 5816;
constexpr int64_t kSiemensDataOffset = 6144;

uint32_t get_u32(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Copying the bytes out means p needs no particular alignment; swapping reverses all eight.
double get_f64(const unsigned char *p, bool swap) {
  unsigned char b[8];
  std::memcpy(b, p, 8);
  if (swap)
    for (int i = 0; i < 4; ++i) std::swap(b[i], b[7 - i]);
  double d;
  std::memcpy(&d, b, 8);
  return d;
}

uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24); }

// H becomes S and F becomes I; any other byte passes through unchanged.
char orient_letter(unsigned char c) {
  if (c == 'H') return 'S';
  if (c == 'F') return 'I';
  return static_cast<char>(c);
}

}  // namespace

MRI_IMAGE *mri_read_ge4(const char *filename) {
  ENTRY("mri_read_ge4");
  if (filename == nullptr) {
    std::fprintf(stderr, "** mri_read_ge4 - missing filename\n");
    RETURN(nullptr);
  }
  ge4_info_t info;
  std::memset(&info, 0, sizeof info);
  if (ge4_read_header(&info, filename, 1) != 0) {
    std::free(info.image);  // null unless the pixels were read
    RETURN(nullptr);
  }
  MRI_IMAGE *im = mri_new(256, 256, MRI_short);
  im->zo = info.im_h.im_loc;
  im->dt = info.im_h.tr;
  im->was_swapped = info.swap;
  const float fov = info.ser_h.fov;
  const int mx = info.ser_h.scan_mat_x, my = info.ser_h.scan_mat_y;
  // Outside these ranges the spacings stay as mri_new left them. The lower bounds also keep the
  // divisions away from zero. A field of 240 with mx = 256 gives dx = 2 * 240 / 256 = 1.875.
  if (fov > 1.0f && fov < 1000.0f && mx >= 1 && mx <= 999 && my >= 1 && my <= 999) {
    // As the format's readers have always done: the in-plane spacing and
    // the slice spacing both come from the scan matrix, with a factor 2.
    im->dx = im->dy = 2.0f * fov / static_cast<float>(mx);
    im->dz = 2.0f * fov / static_cast<float>(my);
    im->dw = 1.0f;
  }
  // The copy is capped at the image's own 256 * 256 * 2 = 131072 bytes, so a larger pixel block
  // cannot run past it.
  const size_t nb = std::min<size_t>(static_cast<size_t>(info.im_bytes), static_cast<size_t>(im->nvox) * 2);
  std::memcpy(mri_data_pointer(im), info.image, nb);
  mri_add_name(filename, im);
  std::free(info.image);
  RETURN(im);
}

int check_dicom_magic_num(const char *fname) {
  FILE *fp = (fname != nullptr) ? std::fopen(fname, "rb") : nullptr;
  if (fp == nullptr) {
    ERROR_message("check_dicom_magic_num: couldn't open file %s", fname ? fname : "(null)");
    return 0;
  }
  char buf[4];
  // A file shorter than 132 bytes fails the read and counts as unmarked.
  const bool ok = std::fseek(fp, 128, SEEK_SET) == 0 && std::fread(buf, 1, 4, fp) == 4;
  std::fclose(fp);
  return (ok && std::memcmp(buf, "DICM", 4) == 0) ? 1 : 0;
}

MRI_IMARR *mri_read_siemens(const char *hname) {
  ENTRY("mri_read_siemens");
  struct stat st;
  if (hname == nullptr || stat(hname, &st) != 0) RETURN(nullptr);
  FILE *fp = std::fopen(hname, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_read_siemens: couldn't open file %s", hname);
    RETURN(nullptr);
  }
  std::vector<unsigned char> head(kSiemensHeadRead, 0);
  if (std::fread(head.data(), 1, head.size(), fp) != head.size()) {
    std::fclose(fp);
    RETURN(nullptr);  // shorter than any mosaic file
  }
  bool swap = false;
  uint32_t small = get_u32(head.data() + 4);
  // The value at offset 4 is expected to be at most 13, so one that is larger as stored but fits
  // when reversed shows foreign byte order: 83886080 (0x05000000) reverses to 5. If neither order
  // fits, the bytes are taken as they are.
  if (small >= 14 && swap32(small) <= 13) swap = true;
  uint32_t nraw = get_u32(head.data() + 2864);
  if (swap) nraw = swap32(nraw);
  const int64_t N = static_cast<int32_t>(nraw);
  const int64_t fsize = static_cast<int64_t>(st.st_size);
  int k = 0;
  // The header gives only the tile side N; the grid k comes from the file length, which must match
  // exactly. For N = 64 a length of 137216 gives k = 4, since 6144 + 2 * 64 * 64 * 16 = 137216.
  // The bound on N keeps the product well within 64 bits.
  if (N >= 1 && N <= 65535) {
    for (int kk = 1; kk <= 15; ++kk) {
      if (fsize == kSiemensDataOffset + 2 * N * N * kk * kk) {
        k = kk;
        break;
      }
    }
  }
  if (k == 0) {
    std::fclose(fp);
    RETURN(nullptr);
  }
  const int64_t side = N * k;
  if (side * side > MRI_MAX_NVOX) {
    std::fclose(fp);
    RETURN(nullptr);
  }
  std::vector<int16_t> mosaic(static_cast<size_t>(side * side));
  const bool got = std::fseek(fp, static_cast<long>(kSiemensDataOffset), SEEK_SET) == 0 &&
                   std::fread(mosaic.data(), 2, mosaic.size(), fp) == mosaic.size();
  std::fclose(fp);
  if (!got) RETURN(nullptr);  // a short read would give zero tiles as images
  if (swap) swap_2byte_array(static_cast<int>(mosaic.size()), mosaic.data());

  const int n_tiles = k * k;
  int nimage = 0;
  // Tiles are numbered along each mosaic row. With k = 4 and N = 64, tile 6 is row j = 1, column v
  // = 2, and its first pixel is at 64 * 256 + 128 = 16512. nimage ends up one past the last tile
  // with data, so empty tiles before that one are kept as images.
  for (int t = 0; t < n_tiles; ++t) {
    const int64_t j = t / k, v = t % k;
    bool any = false;
    for (int64_t r = 0; r < N && !any; ++r) {
      const int16_t *row = mosaic.data() + (j * N + r) * side + v * N;
      for (int64_t c = 0; c < N; ++c)
        if (row[c] != 0) {
          any = true;
          break;
        }
    }
    if (any) nimage = t + 1;
  }
  if (nimage == 0) RETURN(nullptr);

  const double fovx = get_f64(head.data() + 3744, swap);
  const double fovy = get_f64(head.data() + 3752, swap);
  const double thick = get_f64(head.data() + 1544, swap);

  // The table holds three pairs of offsets 12 bytes apart; its order, not the order in the file,
  // decides the places in MRILIB_orients.
  static const int kLetterAt[6] = {3884, 3896, 3880, 3892, 3888, 3900};  // code characters 1..6
  for (int c = 0; c < 6; ++c) MRILIB_orients[c] = orient_letter(head[kLetterAt[c]]);
  MRILIB_orients[6] = '\0';
  // The header text has no guaranteed terminator, so it is copied and closed with a null before
  // strtod sees it. Text that is not a number gives 0.
  char ztext[11];
  std::memcpy(ztext, head.data() + 5806, 10);
  ztext[10] = '\0';
  MRILIB_zoff = static_cast<float>(std::fabs(std::strtod(ztext, nullptr)));
  use_MRILIB_zoff = 1;

  const float dx = static_cast<float>(fovx / static_cast<double>(N));
  const float dy = static_cast<float>(fovy / static_cast<double>(N));
  const float dz = static_cast<float>(thick);

  MRI_IMARR *arr = mri_imarr_new();
  for (int t = 0; t < nimage; ++t) {
    const int j = t / k, v = t % k;
    MRI_IMAGE *im = mri_new(static_cast<int>(N), static_cast<int>(N), MRI_short);
    int16_t *pix = mri_short_ptr(im);
    for (int64_t r = 0; r < N; ++r)
      std::memcpy(pix + r * N, mosaic.data() + (j * N + r) * side + v * N, static_cast<size_t>(N) * 2);
    if (swap) im->was_swapped = 1;
    const std::string nm = std::string(hname) + "#" + std::to_string(v) + ":" + std::to_string(j);
    mri_add_name(nm.c_str(), im);
    im->dx = dx;
    im->dy = dy;
    im->dz = dz;
    im->dw = 1.0f;
    mri_imarr_add(arr, im);
  }

  const char *inter = std::getenv("ORNU_SIEMENS_INTERLEAVE");
  if (inter != nullptr && (inter[0] == 'Y' || inter[0] == 'y') && nimage >= 3) {
    MRI_IMARR *sorted = mri_imarr_new();
    // h is the last index of the images that go to even places; those after it fill the odd
    // places. Five images are taken in the order 0, 3, 1, 4, 2, and four in the order 0, 2, 1, 3.
    const int h = (nimage - 1) / 2;
    for (int i = 0; i < nimage; ++i) {
      const int from = (i % 2 == 0) ? i / 2 : h + (i + 1) / 2;
      mri_imarr_add(sorted, arr->imarr[from]);
    }
    // The image pointers now belong to sorted, so only the old container may be freed.
    mri_imarr_free_container(arr);
    arr = sorted;
  }
  RETURN(arr);
}
