#include "image/files/header_image_formats.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Reads the header numbers of one file, following the header syntax.
struct HeaderScan {
  FILE *fp;
  int c;  // the current character

  void skip_comment() {
    while (c != EOF && c != '\n') c = getc(fp);
  }

  // The next number: 0 when the file ends first, -1 when it has more than
  // ten digits or exceeds the 32-bit range.  A sign is a separator.
  int64_t next() {
    if (c == '#') skip_comment();
    while (true) {
      if (c == EOF) return 0;
      if (isdigit(c)) break;
      c = getc(fp);
      if (c == '#') skip_comment();
    }
    int64_t v = 0;
    int ndig = 0;
    while (c != EOF && isdigit(c)) {
      if (++ndig <= 10) v = v * 10 + (c - '0');
      c = getc(fp);
    }
    if (ndig > 10 || v > INT32_MAX) return -1;
    return v;
  }
};

// True when the next characters of the file are exactly `magic`.
bool read_magic(FILE *fp, const char *magic) {
  for (const char *m = magic; *m != '\0'; ++m)
    if (getc(fp) != static_cast<unsigned char>(*m)) return false;
  return true;
}

int64_t open_file_size(FILE *fp) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// True when the pixels of nvox values of nbytes each fit in the file after
// offset, and the image is within the record's limits.  A header whose
// pixels the file cannot hold is not taken for its form, so that a damaged
// or hostile header never makes a huge image to be read.
bool pixels_fit(FILE *fp, int64_t offset, int64_t nvox, int nbytes) {
  if (nvox < 1 || nvox > MRI_MAX_NVOX || nbytes < 1) return false;
  const int64_t fsize = open_file_size(fp);
  return fsize >= 0 && nvox * nbytes <= fsize - offset;
}

// The pixel size of a header's kind: a float-vector image (kind 8) holds one
// float a pixel, as mri_new makes it; 0 after the message for a kind that no
// image has.
int header_kind_bytes(int64_t kind) {
  if (kind == MRI_fvect) return 4;
  if (kind < 0 || kind > MRI_fvect) {
    ERROR_message("mri_new: unrecognized image kind %d", static_cast<int>(kind));
    return 0;
  }
  return mri_kind_bytes(static_cast<int>(kind));
}

// True when the pixels of a header of this kind are the file's bytes from
// offset on: those of every kind fit there, those of a float-vector image
// fill them exactly.
bool kind_pixels_fit(FILE *fp, int64_t offset, int64_t nvox, int64_t kind, int nbytes) {
  if (!pixels_fit(fp, offset, nvox, nbytes)) return false;
  // The writers put vdim floats a pixel under the same header, which has no
  // vector length: read with vdim 1 such a file would give a scrambled image.
  return kind != MRI_fvect || nvox * nbytes == open_file_size(fp) - offset;
}

// The "P5"/"P6" header after the magic: nx, ny, maxval with their limits.
bool scan_pnm(FILE *fp, int64_t *nx, int64_t *ny, int64_t *maxval) {
  HeaderScan s{fp, getc(fp)};
  *nx = s.next();
  if (*nx < 1) return false;
  *ny = s.next();
  if (*ny < 1) return false;
  *maxval = s.next();
  return *maxval >= 1 && *maxval <= 255;
}

}  // namespace

MRI_IMAGE *mri_try_mri(FILE *fp, int *offset) {
  if (fp == nullptr || offset == nullptr) return nullptr;
  rewind(fp);
  if (!read_magic(fp, "MRI")) return nullptr;
  HeaderScan s{fp, getc(fp)};
  const int64_t kind = s.next();
  const int64_t nx = s.next();
  const int64_t ny = s.next();
  if (nx < 1 || ny < 1) return nullptr;
  const int nbytes = header_kind_bytes(kind);
  if (nbytes == 0) return nullptr;
  const long pos = ftell(fp);
  if (pos < 0 || !kind_pixels_fit(fp, pos, nx * ny, kind, nbytes)) return nullptr;
  *offset = static_cast<int>(pos);
  return mri_new(static_cast<int>(nx), static_cast<int>(ny), static_cast<int>(kind));
}

MRI_IMAGE *mri_try_7D(FILE *fp, int *offset) {
  if (fp == nullptr || offset == nullptr) return nullptr;
  rewind(fp);
  if (!read_magic(fp, "MR")) return nullptr;
  const int nc = getc(fp);
  if (nc < '1' || nc > '7') return nullptr;
  const int naxes = nc - '0';
  HeaderScan s{fp, getc(fp)};
  const int64_t kind = s.next();
  int64_t len[7] = {1, 1, 1, 1, 1, 1, 1};
  int64_t nvox = 1;
  for (int i = 0; i < naxes; ++i) {
    len[i] = s.next();
    if (len[i] < 1) return nullptr;
    nvox *= len[i];
    if (nvox > MRI_MAX_NVOX) return nullptr;
  }
  const int nbytes = header_kind_bytes(kind);
  if (nbytes == 0) return nullptr;
  const long pos = ftell(fp);
  if (pos < 0 || !kind_pixels_fit(fp, pos, nvox, kind, nbytes)) return nullptr;
  *offset = static_cast<int>(pos);
  return mri_new_7D_generic(static_cast<int>(len[0]), static_cast<int>(len[1]), static_cast<int>(len[2]),
                            static_cast<int>(len[3]), static_cast<int>(len[4]), static_cast<int>(len[5]),
                            static_cast<int>(len[6]), static_cast<int>(kind), 1);
}

MRI_IMAGE *mri_try_pgm(FILE *fp, int *offset) {
  if (fp == nullptr || offset == nullptr) return nullptr;
  rewind(fp);
  if (!read_magic(fp, "P5")) return nullptr;
  int64_t nx, ny, maxval;
  if (!scan_pnm(fp, &nx, &ny, &maxval)) return nullptr;
  const long pos = ftell(fp);
  if (pos < 0 || !pixels_fit(fp, pos, nx * ny, 1)) return nullptr;
  *offset = static_cast<int>(pos);
  return mri_new(static_cast<int>(nx), static_cast<int>(ny), MRI_byte);
}

MRI_IMAGE *mri_read_ppm(const char *fname) {
  ENTRY("mri_read_ppm");
  if (fname == nullptr) RETURN(nullptr);
  FILE *fp = fopen(fname, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_read_ppm: couldn't open file %s", fname);
    RETURN(nullptr);
  }
  int64_t nx, ny, maxval;
  if (!read_magic(fp, "P6") || !scan_pnm(fp, &nx, &ny, &maxval)) {
    fclose(fp);
    RETURN(nullptr);
  }
  const long pos = ftell(fp);
  if (pos < 0 || !pixels_fit(fp, pos, nx * ny, 3)) {
    fclose(fp);
    RETURN(nullptr);
  }
  MRI_IMAGE *im = mri_new(static_cast<int>(nx), static_cast<int>(ny), MRI_rgb);
  mri_add_name(fname, im);
  uint8_t *rgb = MRI_RGB_PTR(im);
  const size_t nbytes = 3 * static_cast<size_t>(nx * ny);
  const size_t got = fread(rgb, 1, nbytes, fp);
  fclose(fp);
  if (got < nbytes) {
    mri_free(im);
    RETURN(nullptr);
  }
  if (maxval < 255) {
    const float fac = static_cast<float>(255.4 / static_cast<double>(maxval));
    for (size_t i = 0; i < nbytes; ++i) {
      const float v = static_cast<float>(rgb[i]) * fac;
      rgb[i] = v >= 255.0f ? 255 : static_cast<uint8_t>(v);  // samples above maxval clip
    }
  }
  RETURN(im);
}

MRI_IMARR *mri_read_ppm3(const char *fname) {
  ENTRY("mri_read_ppm3");
  if (fname == nullptr) RETURN(nullptr);
  FILE *fp = fopen(fname, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_read_ppm3: couldn't open file %s", fname);
    RETURN(nullptr);
  }
  int64_t nx, ny, maxval;
  if (!read_magic(fp, "P6") || !scan_pnm(fp, &nx, &ny, &maxval) || nx * ny > MRI_MAX_NVOX) {
    fclose(fp);
    RETURN(nullptr);
  }
  const long pos = ftell(fp);
  if (pos < 0 || !pixels_fit(fp, pos, nx * ny, 3)) {
    fclose(fp);
    fprintf(stderr, "couldn't read data from file %s in mri_read_ppm3\n", fname);
    RETURN(nullptr);
  }
  const size_t npix = static_cast<size_t>(nx * ny);
  uint8_t *buf = static_cast<uint8_t *>(malloc(3 * npix));
  if (buf == nullptr) {
    fclose(fp);
    fprintf(stderr, "couldn't malloc workspace in mri_read_ppm3!\n");
    DBG_traceback();
    exit(1);
  }
  const size_t got = fread(buf, 1, 3 * npix, fp);
  fclose(fp);
  if (got < 3 * npix) {
    free(buf);
    fprintf(stderr, "couldn't read data from file %s in mri_read_ppm3\n", fname);
    RETURN(nullptr);
  }
  MRI_IMARR *arr = mri_imarr_new();
  const char *suffix[3] = {"#R", "#G", "#B"};
  for (int ch = 0; ch < 3; ++ch) {
    MRI_IMAGE *im = mri_new(static_cast<int>(nx), static_cast<int>(ny), MRI_byte);
    const std::string name = std::string(fname) + suffix[ch];
    mri_add_name(name.c_str(), im);
    uint8_t *out = MRI_BYTE_PTR(im);
    for (size_t i = 0; i < npix; ++i) out[i] = buf[3 * i + ch];
    mri_imarr_add(arr, im);
  }
  free(buf);
  RETURN(arr);
}

void mri_read_ppm_header(const char *fname, int *nx, int *ny) {
  if (fname == nullptr || nx == nullptr || ny == nullptr) return;
  *nx = *ny = 0;
  FILE *fp = fopen(fname, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_read_ppm_header: couldn't open file %s", fname);
    return;
  }
  if (!read_magic(fp, "P6")) {
    fclose(fp);
    return;
  }
  HeaderScan s{fp, getc(fp)};
  const int64_t wx = s.next();
  const int64_t wy = wx >= 1 ? s.next() : 0;
  fclose(fp);
  if (wx >= 1 && wy >= 1) {
    *nx = static_cast<int>(wx);
    *ny = static_cast<int>(wy);
  }
}

bool mri_ppm_problem(const char *fname, char *why, int nwhy) {
  auto say = [&](const char *fmt, auto... args) {
    if (why != nullptr && nwhy > 0) snprintf(why, static_cast<size_t>(nwhy), fmt, args...);
    return true;
  };
  if (fname == nullptr || fname[0] == '\0') return say("%s", "no file name");
  FILE *fp = fopen(fname, "rb");
  if (fp == nullptr) return say("cannot be opened: %s", strerror(errno));
  struct Closer {
    FILE *fp;
    ~Closer() { fclose(fp); }
  } closer{fp};
  if (!read_magic(fp, "P6")) return say("%s", "does not begin with \"P6\" (not a binary PPM picture)");
  HeaderScan s{fp, getc(fp)};
  const char *names[3] = {"width", "height", "maximum value"};
  int64_t v[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    v[k] = s.next();
    if (v[k] == 0 && s.c == EOF) return say("header ends before its %s", names[k]);
    if (v[k] < 1) return say("%s in the header is not a number of 1 or more", names[k]);
  }
  if (v[2] > 255) return say("maximum value %lld is outside 1..255", static_cast<long long>(v[2]));
  if (v[0] * v[1] > MRI_MAX_NVOX)
    return say("%lld x %lld pixels is more than a picture may hold", static_cast<long long>(v[0]),
               static_cast<long long>(v[1]));
  const long pos = ftell(fp);
  const int64_t fsize = open_file_size(fp);
  const int64_t want = 3 * v[0] * v[1];
  if (pos < 0 || fsize < 0) return say("%s", "cannot be read");
  if (fsize - pos < want)
    return say("pixel data are short: %lld bytes where %lld x %lld pixels need %lld",
               static_cast<long long>(fsize - pos), static_cast<long long>(v[0]), static_cast<long long>(v[1]),
               static_cast<long long>(want));
  return false;
}
