// Stroke-font text of the plot package: the escape parser, the stroker and
// the writer that places the strokes on the page.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plot/plotpak.h"
#include "plot/stroke_glyphs.h"

namespace {

// Codes beyond this count are dropped by zzesc_, and points beyond kMaxPoints by zzstrk_, so
// overlong text is cut short, not an overrun.
constexpr pp_int kMaxCodes = 6600;
constexpr pp_int kMaxPoints = 70000;

struct escape_name {
  const char *name;
  unsigned char code;
};

// The order is part of the encoding: entry k gives code 225 + k, or 193 + k when capitalised, so
// "gamma" is 227 and "Gamma" 195.
const char *const greek_names[24] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta",
                                     "eta", "theta", "iota", "kappa", "lambda", "mu",
                                     "nu", "xi", "omicron", "pi", "rho", "sigma",
                                     "tau", "upsilon", "phi", "chi", "psi", "omega"};

// Matching is case-sensitive, and this table is searched before the Greek names. Codes 148 to 156
// and 10 draw nothing; zzstrk_ acts on them as colour, size and line changes.
const escape_name fixed_escapes[] = {
    {"Plus", 176}, {"Cross", 177}, {"Diamond", 178}, {"Box", 179}, {"FDiamond", 180},
    {"FBox", 181}, {"FPlus", 182}, {"FCross", 183}, {"Burst", 184}, {"Octagon", 185},
    {"propto", 128}, {"int", 129}, {"times", 130}, {"div", 131}, {"approx", 132},
    {"partial", 133}, {"cap", 134}, {"?", 135}, {"langle", 136}, {"rangle", 137},
    {"ddagger", 138}, {"pm", 139}, {"leq", 140}, {"S", 141}, {"hbar", 142}, {"lambar", 143},
    {"cup", 160}, {"degree", 161}, {"nabla", 162}, {"downarrow", 163}, {"leftarrow", 164},
    {"rightarrow", 165}, {"leftrightarrow", 166}, {"oint", 167}, {"in", 168}, {"notin", 169},
    {"surd", 170}, {"_", 171}, {"bar", 172}, {"exists", 173}, {"geq", 174}, {"forall", 175},
    {"subset", 186}, {"oplus", 187}, {"otimes", 188}, {"dagger", 189}, {"neq", 190},
    {"supset", 191}, {"infty", 255}, {"uparrow", 96}, {"#", '#'}, {"$", '$'}, {"%", '%'},
    {"&", '&'}, {"{", '{'}, {"}", '}'}, {"\\", '\\'}, {"cents", 94}, {"black", 148},
    {"red", 149}, {"blue", 150}, {"green", 151}, {"yellow", 152}, {"magenta", 153},
    {"cyan", 154}, {"small", 155}, {"large", 156}, {"newline", 10},
};

// The code of an escape word (without the backslash), or -1.
int escape_code(const std::string &word) {
  for (const escape_name &e : fixed_escapes)
    if (word == e.name) return e.code;
  for (int k = 0; k < 24; ++k) {
    if (word == greek_names[k]) return 225 + k;
    std::string cap = greek_names[k];
    cap[0] = (char)(cap[0] - 'a' + 'A');
    if (word == cap) return 193 + k;
  }
  return -1;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The code parser, as a recursive walk so that scripts nest.
struct escape_parser {
  const char *text = nullptr;
  // Nested item() calls share this cursor and the output, so a script's contents land between its
  // opening and closing codes.
  pp_int n = 0, i = 0;
  bool escapes = true;
  std::vector<unsigned char> out;

  void emit(int c) { out.push_back((unsigned char)c); }

  // Parses one item (a character, an escape or a script); false at the end.
  bool item(bool in_braces, bool *closed) {
    if (i >= n) return false;
    const char c = text[i];
    // With escapes off, braces, ^ and _ are plain characters too; "\esc" is the one sequence still
    // recognised.
    if (!escapes) {
      if (c == '\\' && i + 4 <= n && std::strncmp(text + i, "\\esc", 4) == 0) {
        escapes = true;
        i += 4;
        return true;
      }
      emit((unsigned char)c);
      ++i;
      return true;
    }
    // Outside a braced script a closing brace falls through and is emitted as an ordinary
    // character.
    if (in_braces && c == '}') {
      ++i;
      *closed = true;
      return true;
    }
    // Codes 144/145 open and close a superscript, 146/147 a subscript. A ^ or _ that ends the text
    // is emitted as itself.
    if ((c == '^' || c == '_') && i + 1 < n) {
      const int open = (c == '^') ? 144 : 146;
      emit(open);
      ++i;
      if (text[i] == '{') {
        ++i;
        bool done = false;
        // Running out of text also ends the loop, so an unclosed brace still gets its closing code
        // and the scale is restored.
        while (!done && item(true, &done)) {
        }
      } else {
        bool dummy = false;
        // Without braces the script takes one item: "x^2y" raises just the 2, while "x^\alpha"
        // raises the whole escape.
        item(false, &dummy);
      }
      emit(open + 1);
      return true;
    }
    if (c == '\\' && i + 1 < n) {
      pp_int j = i + 1;
      std::string word;
      if (is_letter(text[j])) {
        while (j < n && is_letter(text[j])) word += text[j++];
        // One blank after a letter word is its terminator and is swallowed; a second blank would
        // be emitted.
        if (j < n && text[j] == ' ') ++j;
      } else {
        word = text[j++];
      }
      i = j;
      if (word == "noesc") {
        escapes = false;
      } else if (word == "esc") {
        escapes = true;
      } else if (word == "color") {
        // "\color:f80" emits 157 and then the three raw characters, with '0' for any the text
        // lacks. Without the colon nothing is emitted.
        if (i < n && text[i] == ':') {
          ++i;
          emit(157);
          for (int k = 0; k < 3; ++k) emit(i < n ? (unsigned char)text[i++] : '0');
        }
      } else {
        const int code = escape_code(word);
        // An unknown word vanishes from the output without an error.
        if (code >= 0) emit(code);
      }
      return true;
    }
    emit((unsigned char)c);
    ++i;
    return true;
  }
};

}  // namespace

pp_int zzlenb_(const char *text, pp_int length) {
  pp_int n = length;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  // Blank or empty text still counts as one character.
  return n < 1 ? 1 : n;
}

int zzesc_(const char *text, pp_int *n, unsigned char *codes, pp_int *ncode, pp_int maxcodes) {
  escape_parser p;
  p.text = text;
  p.n = *n;
  bool dummy = false;
  while (p.item(false, &dummy)) {
  }
  pp_int k = 0;
  for (unsigned char c : p.out) {
    if (k >= maxcodes) break;
    codes[k++] = c;
  }
  *ncode = k;
  return 0;
}

int zzstrk_(const unsigned char *codes, pp_int *ncode, pp_int *npts, float *xs, float *ys,
            pp_int *pens, pp_int maxpts) {
  // The pen position and scale s carry over from code to code; glyph strokes are offsets from the
  // last position, not absolute points.
  float x = 0.0f, y = 0.0f, s = 0.051f;
  pp_int np = 0;
  auto record = [&](float px, float py, pp_int pen) {
    if (np >= maxpts) return;
    xs[np] = px;
    ys[np] = py;
    pens[np] = pen;
    ++np;
  };
  for (pp_int k = 0; k < *ncode; ++k) {
    const int c = codes[k];
    if ((c >= 1 && c <= 143 && c != 10) || c >= 160) {
      const int first = stroke_glyph_start[c], cnt = stroke_glyph_count[c];
      for (int w = 0; w < cnt; ++w) {
        // Bit 14 is pen down, the next seven bits dx and the low seven dy, both biased by 64. For
        // example 25404 = 16384 + 70 * 128 + 60 draws by dx 6, dy -4.
        const int word = stroke_glyph_words[first + w];
        const int dx = ((word & 16383) >> 7) - 64, dy = (word & 127) - 64;
        x += dx * s;
        y += dy * s;
        // The advance to the next character is folded into the glyph's last point; a glyph with no
        // strokes gets it below without a point.
        if (w == cnt - 1) x += 24.0f * s;
        record(x, y, (word & 16384) ? 2 : 1);
      }
      if (cnt == 0) x += 24.0f * s;
    } else if (c == 10) {
      x = 0.0f;
      y -= 1.36f;
    } else if (c == 144 || c == 146) {
      // The shift is made at the outer scale before shrinking, and closing restores the scale
      // before shifting back. At s = 0.051 both shifts are 0.612, so the baseline returns if no
      // size change came between.
      x -= 2.667f * s;
      y += (c == 144 ? 12.0f : -12.0f) * s;
      s *= 2.0f / 3.0f;
    } else if (c == 145 || c == 147) {
      s *= 1.5f;
      x += 4.0f * s;
      y += (c == 145 ? -12.0f : 12.0f) * s;
    } else if (c >= 148 && c <= 154) {
      // Colour changes travel in the point list as special pens, which keeps them in order with
      // the strokes around them.
      record(x, y, 101 + (c - 148));
    } else if (c == 155) {
      s *= 0.8f;
    } else if (c == 156) {
      s *= 1.25f;
    } else if (c == 157) {
      int v[3] = {0, 0, 0};
      // Advancing k here consumes the digits so they are not drawn as glyphs. "f80" packs to 15 *
      // 256 + 8 * 16 + 0 = 3968, carried in the x slot.
      for (int j = 0; j < 3 && k + 1 < *ncode; ++j) v[j] = hex_digit(codes[++k]);
      record((float)(v[0] * 256 + v[1] * 16 + v[2]), y, 110);
    }
  }
  *npts = np;
  return 0;
}

namespace {

// Sizes up to 3 pick presets; from 4 on the number is used directly, in thousandths of the page
// width, so size 4 is smaller than size 0.
float size_scale(pp_int size) {
  float s;
  if (size <= 0) s = 8.0f;
  else if (size == 1) s = 12.0f;
  else if (size == 2) s = 16.0f;
  else if (size == 3) s = 24.0f;
  else s = (float)size;
  return (zzzplt_.xpgmax - zzzplt_.xpgmin) * s * 0.001f;
}

}  // namespace

int pwritf_(float *x, float *y, const char *text, pp_int *n, pp_int *size, pp_int *orient,
            pp_int *centre, pp_int text_length) {
  if (text == nullptr) return 0;
  // The sign of n selects the coordinates and its magnitude the length: 0 means measure
  // text_length without trailing blanks, 999 means stop at the terminating NUL.
  pp_int nch = *n < 0 ? -*n : *n;
  if (nch == 0) {
    nch = text_length > 0 ? zzlenb_(text, text_length) : 0;
  } else if (nch == 999) {
    nch = (pp_int)strnlen(text, 999);
  } else if (text_length > 0 && nch > text_length) {
    nch = text_length;
  }
  const float scale = size_scale(*size);
  const double angle = (double)*orient * 0.017453292;
  const float c = (float)(std::cos(angle) * scale), d = (float)(std::sin(angle) * scale);
  float xx = *x, yy = *y;
  // A negative n means x and y are already page coordinates.
  if (*n >= 0) zzphys_(&xx, &yy);

  std::vector<unsigned char> codes(kMaxCodes);
  pp_int ncode = 0;
  zzesc_(text, &nch, codes.data(), &ncode, kMaxCodes);
  std::vector<float> xs(kMaxPoints), ys(kMaxPoints);
  std::vector<pp_int> pens(kMaxPoints);
  pp_int np = 0;
  zzstrk_(codes.data(), &ncode, &np, xs.data(), ys.data(), pens.data(), kMaxPoints);
  if (np < 2) return 0;

  // The box covers both ends of drawn strokes, in stroker units before scaling and rotation.
  // Pen-up moves and colour entries do not widen it.
  float bx0 = 6.66e33f, by0 = 6.66e33f, bx1 = -6.66e33f, by1 = -6.66e33f;
  float prevx = 0.0f, prevy = 0.0f;
  for (pp_int k = 0; k < np; ++k) {
    if (pens[k] == 2) {
      bx0 = std::fmin(bx0, std::fmin(xs[k], prevx));
      bx1 = std::fmax(bx1, std::fmax(xs[k], prevx));
      by0 = std::fmin(by0, std::fmin(ys[k], prevy));
      by1 = std::fmax(by1, std::fmax(ys[k], prevy));
    }
    if (pens[k] <= 2) {
      prevx = xs[k];
      prevy = ys[k];
    }
  }
  zzzplt_.xbot = bx0;
  zzzplt_.ybot = by0;
  zzzplt_.xtop = bx1;
  zzzplt_.ytop = by1;
  // The limits are still inverted when no stroke was drawn, as with blank text.
  if (bx0 > bx1) return 0;

  float xr, yr;
  switch (*centre) {
    case 0: xr = 0.5f * (bx0 + bx1); yr = 0.5f * (by0 + by1); break;
    case 1: xr = bx1; yr = 0.5f * (by0 + by1); break;
    case -1: xr = bx0; yr = 0.5f * (by0 + by1); break;
    // Mode -3 anchors at the text origin unless the box starts beyond it: a left edge of -0.2
    // gives 0, one of 0.3 gives 0.3.
    case -3: xr = std::fmax(bx0, 0.0f); yr = std::fmax(by0, 0.0f); break;
    default: xr = bx0; yr = by0; break;
  }
  float lx = xx, ly = yy;
  for (pp_int k = 0; k < np; ++k) {
    const pp_int pen = pens[k];
    if (pen >= 101 && pen <= 107) {
      // Pens 101 to 107 become colour indices 1 to 7.
      pp_int idx = pen - 100;
      colidx_(&idx);
      continue;
    }
    if (pen == 110) {
      const int v = (int)xs[k];
      // Each four-bit digit is scaled to about 0..1: 3968 gives red 0.99999, green 0.533 and blue
      // 0.
      float r = ((v >> 8) & 15) * 0.066666f, g = ((v >> 4) & 15) * 0.066666f, b = (v & 15) * 0.066666f;
      colrgb_(&r, &g, &b);
      continue;
    }
    const float u = xs[k] - xr, v = ys[k] - yr;
    // The reference point is subtracted first, so the text turns about the caller's x, y.
    float X = xx + c * u - d * v, Y = yy + d * u + c * v;
    if (pen == 2) {
      float a = lx, b = ly;
      zzline_(&a, &b, &X, &Y);
    }
    lx = X;
    ly = Y;
  }
  // The last position includes the final character's advance, not just the end of its ink.
  zzzplt_.xphold = lx;
  zzzplt_.yphold = ly;
  return 0;
}

void plotpak_pwritf(float x, float y, const char *text, int size, int orient, int centre) {
  if (text == nullptr) return;
  pp_int n = (pp_int)std::strlen(text), sz = size, o = orient, ce = centre;
  // A zero length must stop here, because pwritf_ reads 0 as a request to measure the text.
  if (n == 0) return;
  pwritf_(&x, &y, text, &n, &sz, &o, &ce, n);
}

void plotpak_pwritf_phys(float x, float y, const char *text, int size, int orient, int centre) {
  if (text == nullptr) return;
  // The negated length tells pwritf_ to skip the conversion to page coordinates; the positive
  // length is passed as text_length.
  pp_int n = -(pp_int)std::strlen(text), sz = size, o = orient, ce = centre;
  if (n == 0) return;
  pwritf_(&x, &y, text, &n, &sz, &o, &ce, -n);
}
