/*
 * Formats three colour components as hexadecimal text, in the caller's buffer or a static one.
 */
#include "surface/colour/colour_hex_text.h"

#include <cmath>

char *PLIV_RGB_to_hexstr(const float *rgb, char *buf) {
  static char rotation[10][32];
  static int next = 0;
  if (buf == nullptr) {
    next = (next + 1) % 10;
    buf = rotation[next];
  }
  buf[0] = '\0';
  if (rgb == nullptr) return buf;
  static const char digits[] = "0123456789ABCDEF";
  buf[0] = '#';
  for (int i = 0; i < 3; ++i) {
    // For 0.5 the product 127.5 rounds to 128, giving the digits 8 and 0.
    const auto v = static_cast<unsigned int>(static_cast<long>(std::rintf(rgb[i] * 255.0f))) & 0xFFu;
    buf[1 + 2 * i] = digits[v >> 4];
    buf[2 + 2 * i] = digits[v & 0xFu];
  }
  buf[7] = '\0';
  return buf;
}
