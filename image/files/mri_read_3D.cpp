/*
 * Turns a text specification that stands in place of a file name into an array of 2-D images, one
 * per slice. For binary data, mri_parse_3D_spec checks the fields, then mri_read_3D works out
 * where each slice starts, seeks there and reads raw bytes into a new image. For text data,
 * mri_read_3A loads the numbers into one float vector, fits it to nx*ny*nz values and cuts it into
 * slices. Both paths share the field parsers and the rule for naming slices.
 */
#include "image/files/mri_read_3D.h"


#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace {

// Bytes in the line buffer of read_ascii_floats, which is kept on the heap because of this size.
constexpr int kAsciiLine = 5048576;

// Reads the file-name field: one word, not empty, at most 255 characters.
bool take_name(const char *p, char *out) {
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  size_t n = 0;
  while (p[n] != '\0' && !std::isspace(static_cast<unsigned char>(p[n]))) ++n;
  // The limit leaves room for the terminating zero in the 256-byte name buffers of both callers.
  if (n == 0 || n > 255) return false;
  std::memcpy(out, p, n);
  out[n] = '\0';
  return true;
}

// Reads "%d:" fields one after another; returns the position after the
// last colon, or null when a field is missing.
const char *take_ints(const char *p, int *vals, int n) {
  // strtol takes a sign, so "-1:" is a valid field; range checks are left to the callers. For
  // "0:0:64:64:10:f.dat" and n = 5 the result points at "f.dat".
  for (int k = 0; k < n; ++k) {
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p || *end != ':') return nullptr;
    vals[k] = static_cast<int>(v);
    p = end + 1;
  }
  return p;
}

std::string image_name(const char *fname, int nz, int k, bool always_index) {
  // A single image keeps the bare file name unless an index is asked for; otherwise the slices of
  // vol.dat become vol.dat#0, vol.dat#1 and so on.
  if (nz == 1 && !always_index) return fname;
  char buf[300];
  std::snprintf(buf, sizeof buf, "%s#%d", fname, k);
  return buf;
}

// All numbers of a text file; fatal when memory runs out.
std::vector<float> read_ascii_floats(FILE *fp) {
  std::vector<float> out;
  std::vector<char> buf(kAsciiLine);
  while (ornu_fgets(buf.data(), kAsciiLine, fp) != nullptr) {
    char *p = buf.data();
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '\0' || *p == '#' || *p == '!') continue;
    // Commas become blanks because %f would stop at them.
    for (char *q = p; *q != '\0'; ++q)
      if (*q == ',') *q = ' ';
    while (true) {
      float v;
      int used = 0;
      // %n gives the characters used, which moves p past the number. The first word that is not a
      // number ends the line: "1,2 x 3" yields 1 and 2.
      if (std::sscanf(p, "%f%n", &v, &used) != 1 || used <= 0) break;
      out.push_back(v);
      p += used;
    }
  }
  return out;
}

}  // namespace

int mri_parse_3D_spec(const char *spec, mri_3D_spec *out) {
  // The length test comes first, so that the fixed positions 0 to 3 can be read below.
  if (spec == nullptr || out == nullptr || std::strlen(spec) < 10) return 0;
  if (spec[0] != '3' || spec[1] != 'D') return 0;
  const char *p = nullptr;
  int kind = MRI_short, nbytes = 2, swap = 0;
  // The place of the first colon tells the two forms apart: index 2 without a letter, index 3 with
  // one.
  if (spec[2] == ':') {
    p = spec + 3;
  } else if (spec[3] == ':') {
    switch (spec[2]) {
      case 'b':
        kind = MRI_byte;
        nbytes = 1;
        break;
      case 's':
        kind = MRI_short;
        nbytes = 2;
        swap = 1;
        break;
      case 'i':
        kind = MRI_int;
        nbytes = 4;
        break;
      case 'f':
        kind = MRI_float;
        nbytes = 4;
        break;
      case 'd':
        kind = MRI_double;
        nbytes = 8;
        break;
      case 'c':
        kind = MRI_complex;
        nbytes = 8;
        break;
      case 'r':
        kind = MRI_rgb;
        nbytes = 3;
        break;
      default: return 0;  // the plain format does not match such a text
    }
    p = spec + 4;
  } else {
    return 0;
  }
  int v[5];
  p = take_ints(p, v, 5);
  if (p == nullptr) return 0;
  // hglobal is not checked here because negative values have a meaning in mri_read_3D.
  if (v[1] < 0 || v[2] < 1 || v[3] < 1 || v[4] < 1) return 0;
  // This is the last check and it writes nothing when it fails, so out is untouched whenever 0 is
  // returned.
  if (!take_name(p, out->fname)) return 0;
  out->hglobal = v[0];
  out->himage = v[1];
  out->nx = v[2];
  out->ny = v[3];
  out->nz = v[4];
  out->kind = kind;
  out->nbytes = nbytes;
  out->swap = swap;
  return 1;
}

MRI_IMARR *mri_read_3D(const char *spec) {
  ENTRY("mri_read_3D");
  mri_3D_spec sp;
  if (!mri_parse_3D_spec(spec, &sp)) RETURN(nullptr);

  MRI_IMARR *arr = mri_imarr_new();
  // No file is opened for this name; the pixels stay as mri_new made them, and the index is added
  // even when nz is 1.
  if (std::strcmp(sp.fname, "ALLZERO") == 0) {
    for (int k = 0; k < sp.nz; ++k) {
      MRI_IMAGE *im = mri_new(sp.nx, sp.ny, sp.kind);
      mri_add_name(image_name(sp.fname, sp.nz, k, true).c_str(), im);
      mri_imarr_add(arr, im);
    }
    RETURN(arr);
  }

  FILE *fp = std::fopen(sp.fname, "r");
  if (fp == nullptr) {
    ERROR_message("mri_read_3D: couldn't open file %s", sp.fname);
    mri_imarr_destroy(arr);
    RETURN(nullptr);
  }
  const long long L = THD_filesize(sp.fname);
  // Image sizes in 64 bits: a large specification must not wrap around.
  const long long npix = static_cast<long long>(sp.nx) * sp.ny;
  // A slice is himage bytes followed by its pixels. With 64 by 64 shorts, himage 0 and nz 10,
  // block is 8192 and D is 81920.
  const long long block = sp.himage + npix * sp.nbytes;
  const long long D = block * sp.nz;
  long long hglobal = sp.hglobal;
  // The images are aligned to the end of the file for -1 and for values that would put the first
  // slice before the start. With L = 82432 and D = 81920, hglobal becomes 512. A file shorter than
  // D gets 0 and then fails the length test below.
  if (hglobal == -1 || hglobal + sp.himage < 0) hglobal = (L - D > 0) ? L - D : 0;
  if (L < hglobal + D) {
    ERROR_message(
        "mri_read_3D: file %s is %lld bytes long but must be at least %lld bytes long\n"
        "  for hglobal=%lld himage=%d nx=%d ny=%d nz=%d and voxel=%d bytes\n",
        sp.fname, L, hglobal + D, hglobal, sp.himage, sp.nx, sp.ny, sp.nz, sp.nbytes);
    std::fclose(fp);
    mri_imarr_destroy(arr);
    RETURN(nullptr);
  }
  for (int k = 0; k < sp.nz; ++k) {
    // Slice k lies behind k + 1 image headers and k pixel blocks. With hglobal 512, himage 16 and
    // 8192 pixel bytes, slice 2 starts at 512 + 48 + 16384 = 16944.
    const long long off = hglobal + static_cast<long long>(sp.himage) * (k + 1) + k * npix * sp.nbytes;
    MRI_IMAGE *im = mri_new(sp.nx, sp.ny, sp.kind);
    if (fseeko(fp, static_cast<off_t>(off), SEEK_SET) == 0) {
      size_t got = std::fread(mri_data_pointer(im), static_cast<size_t>(sp.nbytes), static_cast<size_t>(npix), fp);
      (void)got;  // what is not read stays zero
    }
    if (sp.swap) {
      mri_swapbytes(im);
      im->was_swapped = 1;
    }
    mri_add_name(image_name(sp.fname, sp.nz, k, false).c_str(), im);
    mri_imarr_add(arr, im);
  }
  std::fclose(fp);
  RETURN(arr);
}

MRI_IMARR *mri_read_3A(const char *spec) {
  ENTRY("mri_read_3A");
  if (spec == nullptr || std::strlen(spec) < 10) RETURN(nullptr);
  // The letter is required in this form, so the colon must be at index 3.
  if (spec[0] != '3' || spec[1] != 'A' || spec[3] != ':') RETURN(nullptr);
  const char letter = spec[2];
  if (letter != 's' && letter != 'f' && letter != 'b') RETURN(nullptr);
  int v[3];
  const char *p = take_ints(spec + 4, v, 3);
  if (p == nullptr || v[0] < 1 || v[1] < 1 || v[2] < 1) RETURN(nullptr);
  char fname[256];
  if (!take_name(p, fname)) RETURN(nullptr);
  const int nx = v[0], ny = v[1], nz = v[2];

  FILE *fp = std::fopen(fname, "r");
  if (fp == nullptr) RETURN(nullptr);
  std::vector<float> vals = read_ascii_floats(fp);
  std::fclose(fp);
  // Fewer than two numbers is refused rather than padded.
  if (vals.size() < 2) RETURN(nullptr);

  const long long n = static_cast<long long>(nx) * ny * nz;
  const long long count = static_cast<long long>(vals.size());
  // The vector must end up with exactly n values, since the slice loop copies nxy floats at a time
  // without looking at its size. For 2 by 2 by 2, six numbers gain two zeros and ten lose the last
  // two.
  if (count < n) {
    std::fprintf(stderr, "\n** WARNING: %s is too short - padding with %d zeros\n", spec, static_cast<int>(n - count));
    vals.resize(static_cast<size_t>(n), 0.0f);
  } else if (count > n) {
    std::fprintf(stderr, "\n** WARNING: %s is too long - truncating off last %d values\n", spec,
                 static_cast<int>(count - n));
    vals.resize(static_cast<size_t>(n));
  }

  MRI_IMARR *arr = mri_imarr_new();
  const size_t nxy = static_cast<size_t>(nx) * ny;
  for (int k = 0; k < nz; ++k) {
    MRI_IMAGE *fim = mri_new(nx, ny, MRI_float);
    std::memcpy(mri_float_ptr(fim), vals.data() + k * nxy, nxy * sizeof(float));
    MRI_IMAGE *im = fim;
    // Conversion makes a new image, so the float one is freed and a single image per slice enters
    // the array.
    if (letter == 's') {
      im = mri_to_short(1.0, fim);
      mri_free(fim);
    } else if (letter == 'b') {
      im = mri_to_byte_scl(1.0, 0.0, fim);
      mri_free(fim);
    }
    mri_add_name(image_name(fname, nz, k, false).c_str(), im);
    mri_imarr_add(arr, im);
  }
  RETURN(arr);
}
