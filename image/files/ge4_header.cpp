/*
 * Recognises a GE 4.x image file, copies chosen header fields into a ge4_info_t and can load the
 * pixel matrix. ge4_read_header runs the tests in order: file size, the three block tags, then the
 * code ranges in ge4_check_header, which reverses the numeric fields through ge4_swap_header_bytes
 * if they are not valid as read. The swap flag set there later decides whether the pixels are
 * reversed too. The r_idisp routines print the parts of a filled record and change nothing in it.
 */
#include "image/files/ge4_header.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/file_system.h"

namespace {

// The three sizes belong together: 14336 bytes before the pixels plus 131072 bytes of pixels (256
// x 256 x 2) make 145408.
constexpr int64_t kFileSize = 145408;
constexpr long kPixelOffset = 14336;
constexpr int kPixelBytes = 131072;

void swap2(void *p) {
  auto *b = static_cast<unsigned char *>(p);
  const unsigned char t = b[0];
  b[0] = b[1];
  b[1] = t;
}

void swap4(void *p) {
  auto *b = static_cast<unsigned char *>(p);
  unsigned char t = b[0];
  b[0] = b[3];
  b[3] = t;
  t = b[1];
  b[1] = b[2];
  b[2] = t;
}

// One field: where it lies in the file, where it goes, how many bytes.
struct Field {
  long offset;
  void *dest;
  size_t bytes;
};

// Seeks from the start of the file, so fields can be read in any order. A short read counts as
// failure.
bool read_at(FILE *fp, long off, void *dest, size_t n) {
  return std::fseek(fp, off, SEEK_SET) == 0 && std::fread(dest, 1, n, fp) == n;
}

// The count n must match the length of names, as it is the only bound on the index; negative codes
// are caught as well.
const char *code_name(int v, const char *const *names, int n) { return (v >= 0 && v < n) ? names[v] : "out-of-range"; }

const char *const kModes[] = {"2D single", "2D multiple", "3D volume", "cine", "spectroscopy"};
const char *const kPulses[] = {"memp",  "ir",    "ps",     "rm",       "rmge",  "gre",   "vemp",     "mpgr",    "mpgrv",
                               "mpirs", "mpiri", "3d/gre", "cine/gre", "spgr",  "sspf",  "cin/spgr", "3d/spgr", "fse",
                               "fve",   "fspr",  "fgr",    "fmpspgr",  "fmpgr", "fmpir", "probe.s",  "probe.p"};
const char *const kOrients[] = {"supine", "prone", "Lt", "Rt"};

}  // namespace

// Reverses the numeric header fields in place; text and pixels are left alone. The flag is set
// rather than toggled, so a second call would restore the bytes but still leave swap at 1. A
// numeric field added to the record must be listed here under its size.
int ge4_swap_header_bytes(ge4_info_t *info) {
  if (info == nullptr) {
    std::fprintf(stderr, "** ge4_SAB : no header!\n");
    return -1;
  }
  ge4_series_t &s = info->ser_h;
  ge4_image_t &im = info->im_h;
  for (short *p : {&s.plane_type, &s.image_mode, &s.pulse_seq, &s.orient, &s.scan_mat_x, &s.scan_mat_y, &s.im_mat,
                   &im.num_echoes, &im.echo_num, &im.iNEX, &im.flip_angle})
    swap2(p);
  for (float *p : {&s.fov, &s.center[0], &s.center[1], &s.center[2], &im.im_loc, &im.table_posn, &im.im_thickness,
                   &im.im_spacing, &im.tr, &im.te, &im.ti, &im.fNEX})
    swap4(p);
  info->swap = 1;
  return 0;
}

int ge4_check_header(ge4_info_t *info) {
  if (info == nullptr) return -1;
  // The cast to unsigned short turns negative codes into large ones, so one comparison checks both
  // ends: -1 becomes 65535 and fails. On a little-endian machine a plane_type stored as bytes 00
  // 02 reads as 512 and fails; after the swap it is 2 and passes.
  auto valid = [&]() {
    return static_cast<unsigned short>(info->ser_h.plane_type) <= 4 &&
           static_cast<unsigned short>(info->ser_h.image_mode) <= 4 &&
           static_cast<unsigned short>(info->ser_h.pulse_seq) <= 25;
  };
  if (valid()) return 0;
  ge4_swap_header_bytes(info);
  if (valid()) return 0;
  return -1;
}

int ge4_read_header(ge4_info_t *info, const char *name, int read_pixels) {
  if (info == nullptr || name == nullptr) {
    std::fprintf(stderr, "** rg4h : bad params: %p, %p\n", static_cast<const void *>(name), static_cast<void *>(info));
    return -1;
  }
  // Tested before the record is cleared, so a file of another size leaves *info as it was.
  if (THD_filesize(name) != kFileSize) return 1;
  // The zeros also end the strings: each text array is one byte longer than what is read into it,
  // and that last byte stays 0. The image pointer is cleared without being freed, so a caller
  // reusing a record must free its old pixels first.
  std::memset(info, 0, sizeof *info);
  FILE *fp = std::fopen(name, "rb");
  if (fp == nullptr) {
    std::fprintf(stderr, "ge4_read_header: failed to open '%s' for reading\n", name);
    return -1;
  }
  static const struct {
    long offset;
    const char *text;
  } kTags[] = {{3072, "STUDY HEADER  04"}, {4096, "SERIES HEADER 04"}, {5120, "IMAGE HEADER  04"}};
  // The tags are compared as 16 raw bytes, with no terminating zero in the file or in the
  // comparison.
  for (const auto &t : kTags) {
    char tag[16];
    if (!read_at(fp, t.offset, tag, 16) || std::memcmp(tag, t.text, 16) != 0) {
      std::fclose(fp);
      return 1;
    }
  }
  ge4_study_t &st = info->std_h;
  ge4_series_t &s = info->ser_h;
  ge4_image_t &im = info->im_h;
  // Fields are read one by one from their file offsets, so the padding and order of the structs do
  // not matter. The 12 bytes for s.center fill its three floats in one read.
  const Field fields[] = {
      {3072, st.title, 16},        {3136, st.num, 5},         {3150, st.date, 9},       {3166, st.time, 8},
      {3180, st.pat_name, 32},     {3212, st.pat_id, 12},     {3228, st.age, 3},        {3232, &st.sex, 1},
      {4096, s.title, 16},         {4158, s.series_num, 3},   {4372, &s.plane_type, 2}, {4374, s.plane_desc, 12},
      {4390, &s.image_mode, 2},    {4394, &s.pulse_seq, 2},   {4398, &s.fov, 4},        {4402, s.center, 12},
      {4414, &s.orient, 2},        {4494, &s.scan_mat_x, 2},  {4496, &s.scan_mat_y, 2}, {4498, &s.im_mat, 2},
      {5120, im.title, 16},        {5208, im.im_num, 3},      {5266, &im.im_loc, 4},    {5270, &im.table_posn, 4},
      {5274, &im.im_thickness, 4}, {5278, &im.im_spacing, 4}, {5284, &im.tr, 4},        {5292, &im.te, 4},
      {5296, &im.ti, 4},           {5316, &im.num_echoes, 2}, {5318, &im.echo_num, 2},  {5322, &im.iNEX, 2},
      {5412, &im.fNEX, 4},         {5470, &im.flip_angle, 2}};
  for (const Field &f : fields) {
    if (!read_at(fp, f.offset, f.dest, f.bytes)) {
      std::fprintf(stderr, "** failed to read ge4 header for '%s'\n", name);
      std::fclose(fp);
      return -1;
    }
  }
  // The scanner's numbers are most significant byte first.
  if (ge4_check_header(info) != 0) {
    std::fclose(fp);
    return 1;
  }
  // A header-only read ends with image null and im_bytes 0, as the clearing left them.
  if (!read_pixels) {
    std::fclose(fp);
    return 0;
  }
  auto *pix = static_cast<short *>(std::malloc(kPixelBytes));
  if (pix == nullptr) {
    std::fprintf(stderr, "** failed to allocate %d bytes for image\n", kPixelBytes);
    std::fclose(fp);
    return -1;
  }
  if (!read_at(fp, kPixelOffset, pix, kPixelBytes)) {
    std::fprintf(stderr, "** failed to read ge4 image for file '%s'\n", name);
    std::free(pix);
    std::fclose(fp);
    return -1;
  }
  std::fclose(fp);
  // The pixels follow the byte order found for the header; they are not tested themselves.
  if (info->swap)
    for (int i = 0; i < kPixelBytes / 2; ++i) swap2(pix + i);
  // The buffer is handed to the record only after a complete read, so on the failures above image
  // stays null and the caller has nothing to free.
  info->image = pix;
  info->im_bytes = kPixelBytes;
  return 0;
}

int r_idisp_ge4_study_t(const char *info_text, const ge4_study_t *st) {
  if (info_text != nullptr) std::fputs(info_text, stdout);
  if (st == nullptr) {
    std::printf("r_idisp_ge4_study_t: st == NULL");
    return -1;
  }
  // The %s items need terminated strings, which hold for a record filled by ge4_read_header.
  std::printf(
      " ge4_study_t at %p :\n"
      "    title                    = %s\n"
      "    num                      = %s\n"
      "    date                     = %s\n"
      "    time                     = %s\n"
      "    pat_name                 = %s\n"
      "    pat_id                   = %s\n"
      "    age                      = %s\n"
      "    sex                      = %c\n",
      static_cast<const void *>(st), st->title, st->num, st->date, st->time, st->pat_name, st->pat_id, st->age,
      st->sex);
  return 0;
}

int r_idisp_ge4_series_t(const char *info_text, const ge4_series_t *s) {
  if (info_text != nullptr) std::fputs(info_text, stdout);
  if (s == nullptr) {
    std::printf("r_idisp_ge4_series_t: s == NULL");
    return -1;
  }
  // orient is not among the codes ge4_check_header tests, so even an accepted header can print
  // out-of-range for it.
  std::printf(
      " ge4_series_t at %p :\n"
      "    title                    = %s\n"
      "    series_num               = %s\n"
      "    plane_type, plane_desc   = %d, %s\n"
      "    image_mode               = %d (%s)\n"
      "    pulse_seq                = %d (%s)\n"
      "    FOV (in mm)              = %.3f\n"
      "    center[0], c[1], c[2]    = %.3f, %.3f, %.3f\n"
      "    orient                   = %d (%s)\n"
      "    scan_mat_x, scan_mat_y   = %d, %d\n"
      "    im_mat                   = %d\n",
      static_cast<const void *>(s), s->title, s->series_num, s->plane_type, s->plane_desc, s->image_mode,
      code_name(s->image_mode, kModes, 5), s->pulse_seq, code_name(s->pulse_seq, kPulses, 26), s->fov, s->center[0],
      s->center[1], s->center[2], s->orient, code_name(s->orient, kOrients, 4), s->scan_mat_x, s->scan_mat_y,
      s->im_mat);
  return 0;
}

// As in the other two display routines, info_text is printed before the null test, so it appears
// even when -1 is returned.
int r_idisp_ge4_image_t(const char *info_text, const ge4_image_t *im) {
  if (info_text != nullptr) std::fputs(info_text, stdout);
  if (im == nullptr) {
    std::printf("r_idisp_ge4_image_t: im == NULL");
    return -1;
  }
  std::printf(
      " ge4_image_t at %p :\n"
      "    title                    = %s\n"
      "    im_num                   = %s\n"
      "    im_loc                   = %.3f\n"
      "    table_posn               = %.3f\n"
      "    im_thickness             = %.3f\n"
      "    im_spacing               = %.3f\n"
      "    tr (in ms)               = %.3f\n"
      "    te (in ms)               = %.3f\n"
      "    ti (in ms)               = %.3f\n"
      "    num_echoes               = %d\n"
      "    echo_num                 = %d\n"
      "    iNEX                     = %d\n"
      "    fNEX                     = %.3f\n"
      "    flip_angle               = %d\n",
      static_cast<const void *>(im), im->title, im->im_num, im->im_loc, im->table_posn, im->im_thickness,
      im->im_spacing, im->tr, im->te, im->ti, im->num_echoes, im->echo_num, im->iNEX, im->fNEX, im->flip_angle);
  return 0;
}
