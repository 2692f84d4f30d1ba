/*
 * Reads a colour from text into four floats, and writes one, three or four floats as text. Both
 * functions store their failure result first (white or an empty text, with *Err 1), so a path that
 * fails only has to return. Without a caller's buffer each uses its own static ring, which has no
 * lock, so such calls must not run in several threads at once.
 */
#include "runtime/colour_strings.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/text_helpers.h"
#include "runtime/number_strings.h"
#include "runtime/number_text.h"
#include "runtime/pliv_report.h"
#include "runtime/trace.h"

namespace {

struct Named {
  const char *name, *letter;
  float rgba[4];
};
const Named kNamed[] = {
    {"red", "r", {1, 0, 0, 1}},    {"green", "g", {0, 1, 0, 1}},  {"blue", "b", {0, 0, 1, 1}},
    {"yellow", "y", {1, 1, 0, 1}}, {"cyan", "c", {0, 1, 1, 1}},   {"purple", "p", {1, 0, 1, 1}},
    {"white", "w", {1, 1, 1, 1}},
};

constexpr float kByteScale = 1.0f / 255.0f;

// Checks the first n values against 0..255, reporting each bad one; gives
// the factor (1 or 1/255) or 0 when any value was bad.
float choose_factor(const float* v, int n, const char* text) {
  bool bad = false, above1 = false;
  for (int i = 0; i < n; ++i) {
    if (!(v[i] >= 0.0f && v[i] <= 255.0f)) {  // NaN is bad as well
      PLIV_RT_Err("PLIV_string_to_RGBA", "Bad col param %d in %s", i, text);
      bad = true;
    } else if (v[i] > 1.0f) {
      above1 = true;
    }
  }
  if (bad) return 0.0f;
  // One value above 1 puts all of them on the 0..255 scale: 0.5, 1, 200 are all divided by 255,
  // while 0, 1, 1 stay as they are.
  return above1 ? kByteScale : 1.0f;
}

}  // namespace

float* PLIV_string_to_RGBA(const char* s, float* here, float scl, int* Err) {
  ENTRY("PLIV_string_to_RGBA");
  static float ring[10][4];
  static int slot = 0;
  int err_local;
  if (Err == nullptr) Err = &err_local;
  if (here == nullptr) {
    // Only calls without a buffer move the ring on, and the tenth such call after this one writes
    // over its slot.
    slot = (slot + 1) % 10;
    here = ring[slot];
  }
  for (int i = 0; i < 4; ++i) here[i] = 1.0f;
  *Err = 1;
  if (s == nullptr) RETURN(here);
  // deblank_str edits its argument in place, so it gets a copy and the caller's text stays
  // unchanged.
  char* w = ::strdup(s);
  if (w == nullptr) RETURN(here);
  deblank_str(w);
  for (const Named& n : kNamed) {
    if (strcasecmp(w, n.name) == 0 || strcasecmp(w, n.letter) == 0) {
      std::memcpy(here, n.rgba, sizeof n.rgba);
      *Err = 0;
      std::free(w);
      RETURN(here);
    }
  }
  float v[4] = {0, 0, 0, 0};
  // Counts of four, three and one are tried in turn. Two numbers fit none of them and leave white
  // with *Err 1.
  if (PLIV_CleanNumString(w, 4) && PLIV_StringToNum(w, v, 4, 1) == 4) {
    // A scale given by the caller is applied without any range check.
    if (scl != 0.0f) {
      for (int i = 0; i < 4; ++i) here[i] = v[i] * scl;
      *Err = 0;
    } else {
      float f = choose_factor(v, 4, w);
      if (f != 0.0f) {
        for (int i = 0; i < 4; ++i) here[i] = v[i] * f;
        *Err = 0;
      }
    }
  } else if (PLIV_CleanNumString(w, 3) && PLIV_StringToNum(w, v, 3, 1) == 3) {
    if (scl != 0.0f) {
      for (int i = 0; i < 3; ++i) here[i] = v[i] * scl;
      // Alpha is treated as a fourth value of 1 times scl: "1,0,0" with scl 0.5 gives 0.5, 0, 0,
      // 0.5.
      here[3] = scl;
      *Err = 0;
    } else {
      float f = choose_factor(v, 3, w);
      if (f != 0.0f) {
        for (int i = 0; i < 3; ++i) here[i] = v[i] * f;
        // alpha 1 on either scale: a factor of 1/255 would make three
        // 0..255 values an almost transparent colour
        here[3] = 1.0f;
        *Err = 0;
      }
    }
  } else if (PLIV_CleanNumString(w, 1) && PLIV_StringToNum(w, v, 1, 1) == 1) {
    // A single number fills alpha too: "0.5" gives 0.5 four times, and "51" gives 0.2 four times.
    float x = v[0];
    if (scl != 0.0f) {
      for (int i = 0; i < 4; ++i) here[i] = x * scl;
      *Err = 0;
    } else if (x >= 0.0f && x <= 1.0f) {
      for (int i = 0; i < 4; ++i) here[i] = x;
      *Err = 0;
    } else if (x > 1.0f && x <= 255.0f) {
      for (int i = 0; i < 4; ++i) here[i] = x * kByteScale;
      *Err = 0;
    } else {
      PLIV_RT_Err("PLIV_string_to_RGBA", "Bad col param %d in %s", 0, w);
    }
  }
  std::free(w);
  RETURN(here);
}

char* PLIV_floats_to_string(const float* rgba, int N, float scl, char* here, int* Err, const char* sep, int prec) {
  ENTRY("PLIV_floats_to_string");
  static char ring[10][64];
  static int slot = 0;
  int err_local;
  if (Err == nullptr) Err = &err_local;
  if (here == nullptr) {
    slot = (slot + 1) % 10;
    here = ring[slot];
  }
  here[0] = '\0';
  *Err = 1;
  if (rgba == nullptr) RETURN(here);
  if (scl == 0.0f) scl = 1.0f;
  if (sep == nullptr) sep = ",";
  // Tested before the loops below, because v and t have room for four values.
  if (N != 1 && N != 3 && N != 4) RETURN(here);
  float v[4];
  for (int i = 0; i < N; ++i) v[i] = rgba[i] * scl;
  if (prec > 0) {
    // each compact text copied out: the helper's buffers rotate
    char t[4][32];
    for (int i = 0; i < N; ++i) std::snprintf(t[i], sizeof t[i], "%s", format_float_compact_width(prec, v[i]));
    std::string joined = t[0];
    for (int i = 1; i < N; ++i) joined += std::string(sep) + t[i];
    std::snprintf(here, 63, "%s", joined.c_str());  // cut at 62 characters
  } else if (prec >= -3) {
    static const int digits[4] = {6, 1, 2, 3};
    // prec -2 picks digits[2], two decimals, so 0.5, 1, 0 becomes "0.50,1.00,0.00"; prec 0 picks
    // six.
    int d = digits[-prec];
    if (N == 1)
      std::snprintf(here, 63, "%.*f", d, double(v[0]));
    else if (N == 3)
      std::snprintf(here, 63, "%.*f%s%.*f%s%.*f", d, double(v[0]), sep, d, double(v[1]), sep, d, double(v[2]));
    else
      std::snprintf(here, 63, "%.*f%s%.*f%s%.*f%s%.*f", d, double(v[0]), sep, d, double(v[1]), sep, d,
                    double(v[2]), sep, d, double(v[3]));
  } else {
    // A prec below -3 has no format, so the text stays empty and *Err stays 1.
    RETURN(here);
  }
  *Err = 0;
  RETURN(here);
}
