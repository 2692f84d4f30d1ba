/*
 * Encodes an RGB image as a complete PNG in memory and only then touches the disk. The image is
 * checked, its rows are laid out and compressed with zlib, and put_u32 and chunk wrap the result
 * in PNG framing. The finished string then goes through a temporary output that takes over the
 * name on commit, so an encoding failure returns 0 before anything is opened.
 */
#include "plot/png_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"

namespace {

void put_u32(std::string &s, uint32_t v) {
  s += (char)(v >> 24);
  s += (char)(v >> 16);
  s += (char)(v >> 8);
  s += (char)v;
}

// The length counts the data alone, while the CRC covers type and data: IEND has length 0 but a
// CRC over its four letters.
void chunk(std::string &out, const char *type, const std::string &data) {
  put_u32(out, (uint32_t)data.size());
  std::string body(type, 4);
  body += data;
  out += body;
  put_u32(out, (uint32_t)crc32(0L, reinterpret_cast<const Bytef *>(body.data()), (uInt)body.size()));
}

}  // namespace

int plot_write_png_file(const char *name, MRI_IMAGE *im) {
  if (name == nullptr || name[0] == '\0') return 0;
  if (im == nullptr || im->kind != MRI_rgb || im->nz > 1 || im->nx < 1 || im->ny < 1) {
    ERROR_message("cannot write %s: not a 2-D rgb image", name);
    return 0;
  }
  const auto *pix = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (pix == nullptr) {
    ERROR_message("cannot write %s: the image has no pixels", name);
    return 0;
  }
  const size_t row = (size_t)im->nx * 3;
  std::vector<uint8_t> raw((row + 1) * (size_t)im->ny);
  for (int y = 0; y < im->ny; ++y) {
    // Each row starts with its filter type, 0 for none, so a 64-pixel row takes 193 bytes.
    raw[y * (row + 1)] = 0;
    std::memcpy(&raw[y * (row + 1) + 1], pix + y * row, row);
  }
  // zlen goes in as the buffer's capacity and comes back as the compressed size; IDAT must take
  // zlen bytes, not z.size().
  uLongf zlen = compressBound((uLong)raw.size());
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), (uLong)raw.size(), 6) != Z_OK) {
    ERROR_message("cannot write %s: compression failed", name);
    return 0;
  }
  std::string out("\x89PNG\r\n\x1a\n", 8), ihdr;
  put_u32(ihdr, (uint32_t)im->nx);
  put_u32(ihdr, (uint32_t)im->ny);
  // The explicit length keeps the zero bytes, which would otherwise end the string.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", std::string(reinterpret_cast<const char *>(z.data()), zlen));
  chunk(out, "IEND", "");
  if (PLIV_TemporaryOutput::taken(name) && !THD_overwrite_allowed()) {
    ERROR_message("(FAILED) attempt to over-write file %s", name);
    return 0;
  }
  // Written beside the name and moved into place only when whole: a failed
  // write keeps what the name held, and a link there is never written through.
  PLIV_TemporaryOutput file;
  if (!file.open(name)) {
    ERROR_message("Can't open for output: %s: %s", name, std::strerror(errno));
    return 0;
  }
  std::fwrite(out.data(), 1, out.size(), file.fp());
  if (!file.commit(true)) {
    ERROR_message("writing %s failed", name);
    return 0;
  }
  return 1;
}
