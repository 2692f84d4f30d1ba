#include "image/files/converted_pictures.h"

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mpeg_frames.h"
#include "image/program_runner.h"
#include "runtime/messages.h"
#include "runtime/program_lookup.h"
#include "runtime/trace.h"

namespace {

enum Converter { kJpeg, kGif, kCat, kTiff, kBmp, kPng, kMagick, kConverterCount };

const char *const kProgramNames[kConverterCount] = {"djpeg",    "giftopnm", "cat",   "tifftopnm",
                                                    "bmptoppm", "pngtopnm", "magick"};

struct Suffix {
  const char *text;
  Converter which;
};

const Suffix kSuffixes[] = {{".jpg", kJpeg},    {".JPG", kJpeg},   {".jpeg", kJpeg}, {".JPEG", kJpeg}, {".gif", kGif},
                            {".GIF", kGif},     {".pbm", kCat},    {".PBM", kCat},   {".pgm", kCat},   {".PGM", kCat},
                            {".ppm", kCat},     {".PPM", kCat},    {".tif", kTiff},  {".TIF", kTiff},  {".tiff", kTiff},
                            {".TIFF", kTiff},   {".bmp", kBmp},    {".BMP", kBmp},   {".png", kPng},   {".PNG", kPng},
                            {".heic", kMagick}, {".HEIC", kMagick}};

// The converter table: full program path per converter, and whether the
// path is magick standing in.
struct ConverterTable {
  bool built = false;
  std::string path[kConverterCount];
  bool via_magick[kConverterCount] = {};
};

ConverterTable &converter_table() {
  static ConverterTable table;
  return table;
}

ConverterTable &converters() {
  ConverterTable &table = converter_table();
  if (!table.built) {
    table.built = true;
    for (int k = 0; k < kConverterCount; ++k) {
      const char *p = THD_find_executable(kProgramNames[k]);
      if (p != nullptr) table.path[k] = p;
    }
    const std::string &magick = table.path[kMagick];
    if (!magick.empty()) {
      for (int k = 0; k < kMagick; ++k) {
        if (k == kCat || !table.path[k].empty()) continue;
        table.path[k] = magick;
        table.via_magick[k] = true;
      }
    }
  }
  return table;
}

}  // namespace

void mri_forget_converters(void) {
  converter_table() = ConverterTable{};
  mri_forget_mpeg_decoder();
  THD_forget_path_programs();
}

namespace {

bool ends_with(const char *name, size_t len, const char *suf) {
  const size_t n = std::strlen(suf);
  return len >= n && std::memcmp(name + len - n, suf, n) == 0;
}

// Skips up to and past the next newline.
void skip_comment(const unsigned char *buf, int n, int &pos) {
  while (pos < n && buf[pos] != '\n') ++pos;
  if (pos < n) ++pos;
}

// Reads the next header number (see the stream rules in the header); false
// when the bytes run out or the number is absurdly long.
bool next_number(const unsigned char *buf, int n, int &pos, long long &val) {
  if (pos < n && buf[pos] == '#') skip_comment(buf, n, pos);
  while (true) {
    if (pos >= n) return false;
    if (buf[pos] >= '0' && buf[pos] <= '9') break;
    ++pos;
    if (pos < n && buf[pos] == '#') skip_comment(buf, n, pos);
  }
  val = 0;
  int digits = 0;
  while (pos < n && buf[pos] >= '0' && buf[pos] <= '9') {
    if (++digits > 10) return false;
    val = val * 10 + (buf[pos] - '0');
    ++pos;
  }
  return true;
}

}  // namespace

MRI_IMAGE *mri_read_pnm_stream(FILE *fp, const char *name) {
  if (fp == nullptr) return nullptr;
  unsigned char buf[4096];
  const int n = static_cast<int>(std::fread(buf, 1, sizeof buf, fp));
  if (n < 16 || buf[0] != 'P' || (buf[1] != '6' && buf[1] != '5' && buf[1] != '4')) return nullptr;
  const char type = static_cast<char>(buf[1]);
  int pos = 2;
  long long nx = 0, ny = 0, maxval = 255;
  if (!next_number(buf, n, pos, nx) || !next_number(buf, n, pos, ny)) return nullptr;
  if (type != '4' && !next_number(buf, n, pos, maxval)) return nullptr;
  if (nx < 2 || ny < 2 || maxval < 1 || maxval > 255) return nullptr;
  const long long per = (type == '6') ? 3 : 1;
  if (nx * ny * per > MRI_MAX_NVOX) return nullptr;
  ++pos;  // the one separator after the last number

  MRI_IMAGE *im = mri_new(static_cast<int>(nx), static_cast<int>(ny), type == '6' ? MRI_rgb : MRI_byte);
  mri_add_name(name, im);
  auto *pix = static_cast<unsigned char *>(mri_data_pointer(im));
  // A packed bitmap needs only ceil(nx/8) bytes per row.
  const long long want = (type == '4') ? ((nx + 7) / 8) * ny : nx * ny * per;
  long long have = (pos < n) ? n - pos : 0;
  if (have > want) have = want;
  if (have > 0) std::memcpy(pix, buf + pos, static_cast<size_t>(have));
  if (have < want) {
    const size_t got = std::fread(pix + have, 1, static_cast<size_t>(want - have), fp);
    // Refused: a picture cut short would come back as a whole image with its tail black, a failure given as success.
    if (static_cast<long long>(got) < want - have) {
      ERROR_message("picture %s ends after %lld of its %lld bytes", name != nullptr ? name : "(stream)",
                    have + static_cast<long long>(got), want);
      mri_free(im);
      return nullptr;
    }
  }
  if (type == '4') mri_inflate_pbm(im);
  if (maxval < 255) {
    const float fac = static_cast<float>(255.4 / static_cast<double>(maxval));
    const long long count = nx * ny * per;
    for (long long i = 0; i < count; ++i) {
      const int v = static_cast<int>(pix[i] * fac);
      pix[i] = static_cast<unsigned char>(v > 255 ? 255 : v);
    }
  }
  return im;
}

void mri_inflate_pbm(MRI_IMAGE *im) {
  if (im == nullptr || im->kind != MRI_byte) return;
  const int w = im->nx, h = im->ny;
  const int b = (w + 7) / 8;
  auto *pix = static_cast<unsigned char *>(mri_data_pointer(im));
  if (pix == nullptr) return;
  std::vector<unsigned char> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const unsigned char *row = pix + static_cast<size_t>(b) * y;
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = (row[x / 8] & (0x80 >> (x % 8))) ? 1 : 0;
  }
  std::memcpy(pix, out.data(), out.size());
}

MRI_IMAGE *mri_read_stuff(const char *name) {
  ENTRY("mri_read_stuff");
  if (name == nullptr || *name == '\0') RETURN(nullptr);
  ConverterTable &table = converters();
  const size_t len = std::strlen(name);
  if (len <= 4) RETURN(nullptr);
  int which = -1;
  for (const Suffix &s : kSuffixes) {
    if (ends_with(name, len, s.text)) {
      which = s.which;
      break;
    }
  }
  if (which < 0) RETURN(nullptr);
  if (table.path[which].empty()) {
    // reported, not a silent null: converters run by argument vector, and a missing program is a clear error
    ERROR_message("mri_read_stuff: can't read %s: program %s not found", name, kProgramNames[which]);
    RETURN(nullptr);
  }
  std::vector<std::string> args = {table.path[which], name};
  if (which == kMagick || table.via_magick[which]) args.push_back("ppm:-");

  std::signal(SIGPIPE, SIG_IGN);
  mri_program_pipe pp;
  if (!mri_program_start(args, &pp)) RETURN(nullptr);
  MRI_IMAGE *im = mri_read_pnm_stream(pp.out, name);
  // Drain what is left so the converter can finish its writes.
  char sink[4096];
  while (std::fread(sink, 1, sizeof sink, pp.out) > 0) {
  }
  (void)mri_program_finish(&pp);  // a failed converter gives null through the stream, its own messages shown
  RETURN(im);
}
