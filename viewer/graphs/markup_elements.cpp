/*
 * Turns the text attributes of markup elements into checked numbers, placements and pixel data,
 * and works out how much of each label stays visible. The element itself carries the shared state:
 * a box size derived from width and height is written back to it, and loading an image records
 * size, status and pixels on it. Loading has to precede the check of a box against an image's
 * pixels, since that check counts the bytes in the first column. The label overlap stands apart
 * and keeps a canvas between calls.
 */
#include "viewer/graphs/markup_elements.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/files/read_by_name.h"
#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/file_extensions.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

const char *name_of(const NI_element *nel) { return nel && nel->name ? nel->name : "(null)"; }

}  // namespace

// Parsing stops at the first text strtod cannot read, so "1 2,3" with n of 3 returns 2 and leaves
// 1, 2, 0 in out. A result of 0 means that the attribute is there but does not start with a
// number, unlike -1 for an absent one.
int PLIV_NIDO_ReadFloats(const void *nini, const char *attr, float *out, int n, const char *FuncName) {
  for (int k = 0; k < n; ++k) out[k] = 0;
  const char *s = nini ? NI_get_attribute(nini, attr) : nullptr;
  if (s == nullptr) return -1;
  int got = 0;
  while (got < n) {
    char *end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s) break;
    // The bound lies below the largest float, so the narrowing cast cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) {
      PLIV_S_Err("Non-finite value in %s", attr);
      for (int k = 0; k < n; ++k) out[k] = 0;
      return -2;
    }
    out[got++] = static_cast<float>(v);
    s = end;
  }
  return got;
}

// Letters are applied in turn, and a letter's index counts even when earlier ones were unknown.
// For example, "tcr" sets y to 1, then x to 0.5, then z to 1, because c and r change meaning with
// their place.
bool PLIV_NIDO_PositionKeyword(const char *p, float xyz[3], const char **h_align, const char **v_align) {
  if (p == nullptr || std::strlen(p) < 2 || std::isdigit(static_cast<unsigned char>(p[0]))) return false;
  for (int i = 0; p[i]; ++i) {
    switch (std::tolower(static_cast<unsigned char>(p[i]))) {
      case 't': xyz[1] = 1, *v_align = "top"; break;
      case 'b': xyz[1] = 0, *v_align = "bot"; break;
      case 'c':
      case 'm':
        if (i == 0) xyz[1] = 0.5f, *v_align = "center";
        else if (i == 1) xyz[0] = 0.5f, *h_align = "center";
        else if (i == 2) xyz[2] = 0.5f;
        break;
      case 'l': xyz[0] = 0, *h_align = "left"; break;
      case 'r':
        if (i < 2) xyz[0] = 1, *h_align = "right";
        else xyz[2] = 1;
        break;
      case 'f': xyz[2] = 0; break;
      default: break;
    }
  }
  return true;
}

void PLIV_NIDO_Align(float xyz[3], const char *h_align, const char *v_align, bool is_text, int bw, int bh,
                     int n_lines, int first_w, int vp_w, int vp_h) {
  if (vp_w <= 0 || vp_h <= 0) return;
  const char h = h_align ? static_cast<char>(std::tolower(static_cast<unsigned char>(h_align[0]))) : 0;
  const char v = v_align ? static_cast<char>(std::tolower(static_cast<unsigned char>(v_align[0]))) : 0;
  // The shift is a fraction of the viewport: a box 100 wide in 400 pixels moves left by 0.125 when
  // centred and by 0.25 when right aligned.
  if (h == 'c') xyz[0] += -0.5f * (first_w > 0 ? first_w : bw) / vp_w;
  else if (h == 'r') xyz[0] -= static_cast<float>(bw) / vp_w;
  // A text box without lines has no line height to align by.
  if (is_text && n_lines > 0) {
    // Three lines in a box 60 high give L 20 and hh -40. In a viewport 400 high, bottom then adds
    // 0.1 to y, centre multiplies y by 1.075 and top multiplies it by 0.95.
    const int L = bh / n_lines;
    const float hh = static_cast<float>((1 - n_lines) * L);
    if (v == 'b') xyz[1] -= hh / vp_h;
    else if (v == 'c') xyz[1] *= 1 - (hh + 0.5f * L) / vp_h;
    else if (v == 't') xyz[1] *= 1 - static_cast<float>(L) / vp_h;
  } else {
    if (v == 'c') xyz[1] += -0.5f * bh / vp_h;
    else if (v == 't') xyz[1] -= static_cast<float>(bh) / vp_h;
  }
}

bool PLIV_NIDO_BoxSize(NI_element *nel, int *box, int n, const char *FuncName) {
  for (int k = 0; k < n; ++k) box[k] = 0;
  const char *s = NI_get_attribute(nel, "box_size");
  if (s == nullptr) {
    const char *w = NI_get_attribute(nel, "width"), *h = NI_get_attribute(nel, "height");
    box[0] = w ? std::atoi(w) : 0;
    if (n > 1) box[1] = h ? std::atoi(h) : 0;
    std::string t;
    for (int k = 0; k < n; ++k) t += " " + std::to_string(box[k]);
    NI_set_attribute(nel, "box_size", t.c_str());
  } else {
    int got = 0;
    const char *p = s;
    for (;;) {
      char *end = nullptr;
      // An overflow in strtol shows through errno, so errno is cleared first; the int limits
      // matter where long is the wider type.
      errno = 0;
      const long v = std::strtol(p, &end, 10);
      if (end == p) break;
      if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
        PLIV_S_Err("Bad box_size %s of %s", s, name_of(nel));
        return false;
      }
      if (got < n) box[got] = static_cast<int>(v);
      ++got;
      p = end;
    }
    if (got < n) PLIV_S_Warn("Fewer values in field\nProceeding...");
    else if (got > n) PLIV_S_Warn("More values in field\nProceeding...");
  }
  return true;
}

bool PLIV_NIDO_BoxFitsPixels(const NI_element *nel, const int box[2], const char *FuncName) {
  // Two sides near the int limit would overflow a 64-bit product.
  const long double need = 4.0L * box[0] * box[1];
  // Pixels count only when the first column is bytes. A 64 by 32 box needs 8192 of them, while a
  // box of zero area passes with none.
  const long long have = nel && nel->vec_num > 0 && nel->vec && nel->vec[0] && nel->vec_type[0] == NI_BYTE
                             ? static_cast<long long>(nel->vec_len)
                             : 0;
  if (need > static_cast<long double>(have)) {
    PLIV_S_Err("box_size %d x %d of %s is beyond its %lld bytes of pixels", box[0], box[1], name_of(nel), have);
    return false;
  }
  return true;
}

bool PLIV_LoadImageNIDOnel(NI_element *nel) {
  static const char FuncName[] = "PLIV_LoadImageNIDOnel";
  if (nel == nullptr || nel->name == nullptr || (std::strcmp(nel->name, "I") != 0 && std::strcmp(nel->name, "Tex") != 0))
    return false;
  const char *status = NI_get_attribute(nel, "read_status");
  if (status != nullptr && std::strcmp(status, "read") == 0) return true;
  // The status is set to fail up front, so every early return below leaves it that way and only a
  // complete load changes it.
  NI_set_attribute(nel, "read_status", "fail");
  const char *given = NI_get_attribute(nel, "filename");
  if (given == nullptr) return false;
  char *fname = strdup(given);
  if (PLIV_search_file(&fname, nullptr) != 1) {
    std::free(fname);
    return false;
  }
  MRI_IMAGE *im = mri_read_just_one(fname);
  if (im == nullptr) {
    PLIV_S_Err("Failed to read image %s (READ from %s)\n", given, fname);
    std::free(fname);
    return false;
  }
  char t[32];
  std::snprintf(t, sizeof t, "%d", im->ny);
  NI_set_attribute(nel, "height", t);
  std::snprintf(t, sizeof t, "%d", im->nx);
  NI_set_attribute(nel, "width", t);
  if (im->kind != MRI_rgb && im->kind != MRI_byte) {
    PLIV_S_Err("Image %s (read from %s) must be RGB or byte type.\n", given, fname);
    mri_free(im);
    std::free(fname);
    return false;
  }
  const int nx = im->nx, ny = im->ny;
  // The element may come from a file with data of its own: its pixels are
  // one byte column, sized here for the image read.
  if (nel->vec_num > 1 || (nel->vec_num == 1 && nel->vec_type[0] != NI_BYTE)) {
    PLIV_S_Err("Image element of %s holds columns of its own; not loaded.", given);
    mri_free(im);
    std::free(fname);
    return false;
  }
  // The length is set before a column is added, so that a new column gets the full size too; a 2
  // by 3 image needs 24 bytes.
  NI_alter_veclen(nel, nx * ny * 4);
  if (nel->vec_num == 0) NI_add_column(nel, NI_BYTE, nullptr);
  if (nel->vec_num < 1 || nel->vec == nullptr || nel->vec[0] == nullptr || nel->vec_len != nx * ny * 4) {
    PLIV_SL_Crit("Failed to allocate.");
    mri_free(im);
    std::free(fname);
    return false;
  }
  std::free(fname);
  auto *out = static_cast<unsigned char *>(nel->vec[0]);
  const auto *in = static_cast<const unsigned char *>(mri_data_pointer(im));
  for (int i = 0; i < ny; ++i) {
    const int r = ny - 1 - i;
    for (int x = 0; x < nx; ++x) {
      unsigned char *o = out + (static_cast<size_t>(i) * nx + x) * 4;
      if (im->kind == MRI_rgb) {
        const unsigned char *p = in + (static_cast<size_t>(r) * nx + x) * 3;
        o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = 200;
      } else {
        o[0] = o[1] = o[2] = o[3] = in[static_cast<size_t>(r) * nx + x];
      }
    }
  }
  mri_free(im);
  NI_set_attribute(nel, "read_status", "read");
  return true;
}

std::vector<unsigned char> PLIV_BoxOverlapMask(int W, int H, int n, const int *widths, int line_h,
                                               const float *positions, float keep,
                                               const unsigned char *keep_flags) {
  std::vector<unsigned char> out(n > 0 ? n : 0, 0);
  if (n <= 0 || W <= 0 || H <= 0 || widths == nullptr || positions == nullptr) return out;
  // One canvas for the process, grown when needed and cleared after use
  // over the boxes that were claimed only.
  static std::vector<unsigned char> canvas;
  static int cw = 0, ch = 0;
  if (cw != W || ch != H) {
    canvas.assign(static_cast<size_t>(W) * H, 0);
    cw = W, ch = H;
  }
  struct Box {
    int x0, y0, x1, y1;
  };
  std::vector<Box> claimed;
  // The last label claims its cells first. Take two boxes 4 wide and 2 high at x 0 and x 2: label
  // 1 finds all 8 cells free and gets 255, label 0 finds 4 of 8 and gets 127. With keep at 0.3
  // label 0 would need 0.7 free, so it gets 0 and claims nothing.
  for (int k = n - 1; k >= 0; --k) {
    if (keep_flags != nullptr && !keep_flags[k]) continue;
    const float px = positions[3 * k], py = positions[3 * k + 1];
    // Clamping before the cast keeps the conversion to int defined. A negative start becomes 0
    // with the width unchanged, so the box moves to the edge rather than being cut.
    const int x0 = std::isfinite(px) ? std::max(0, static_cast<int>(std::max(-1e9f, std::min(px, 1e9f)))) : 0;
    const int y0 = std::isfinite(py) ? std::max(0, static_cast<int>(std::max(-1e9f, std::min(py, 1e9f)))) : 0;
    const long long area = static_cast<long long>(widths[k]) * line_h;
    // An empty word, or no font (no line height), shows nothing.
    if (area <= 0) continue;
    // The box is cut at the canvas edge but its area is not, so the part outside counts as hidden.
    const int x1 = static_cast<int>(std::min<long long>(W, static_cast<long long>(x0) + widths[k]));
    const int y1 = static_cast<int>(std::min<long long>(H, static_cast<long long>(y0) + line_h));
    long long free_cells = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) free_cells += canvas[static_cast<size_t>(y) * W + x] == 0;
    const double f = static_cast<double>(free_cells) / static_cast<double>(area);
    const bool claim = keep < 0 || f >= 1 - keep;
    if (!claim) continue;
    out[k] = static_cast<unsigned char>(f * 255);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        unsigned char &c = canvas[static_cast<size_t>(y) * W + x];
        // The cap stops a cell covered 256 times from wrapping to 0 and looking free again.
        if (c < 255) ++c;
      }
    // A box wholly outside can have x1 below x0; leaving it out keeps the memset length below from
    // going negative.
    if (x1 > x0 && y1 > y0) claimed.push_back({x0, y0, x1, y1});
  }
  for (const Box &b : claimed)
    for (int y = b.y0; y < b.y1; ++y) std::memset(&canvas[static_cast<size_t>(y) * W + b.x0], 0, b.x1 - b.x0);
  return out;
}
