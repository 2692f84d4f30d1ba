/*
 * Maps value-type names and codes to each other, to byte sizes and to column types, and lists
 * typed vectors as text. PLIV_VarType2ColType builds on the search in PLIV_CTypeName2VarType, so
 * both accept the same names. The name and size tables are indexed by the code itself and must
 * keep the order of the codes 0 to 5.
 */
#include "surface/datasets/value_types.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/parsed_names.h"
#include "surface/datasets/column_types.h"

int PLIV_CTypeName2VarType(const char *name) {
  if (name == nullptr) return PLIV_notypeset;
  static const struct {
    const char *word;
    int code;
  } kWords[] = {{"int", PLIV_int},       {"float", PLIV_float}, {"byte", PLIV_byte},
                {"double", PLIV_double}, {"short", PLIV_short}, {"complex", PLIV_complex}};
  // Table order decides when a name holds several words: "short int" gives PLIV_int, because "int"
  // is tried first.
  for (const auto &w : kWords)
    if (std::strstr(name, w.word) != nullptr) return w.code;
  return PLIV_notypeset;
}

int PLIV_VarType2ColType(const char *name) {
  switch (PLIV_CTypeName2VarType(name)) {
    case PLIV_int: return Generic_Int;
    case PLIV_float: return Generic_Float;
    case PLIV_byte: return Generic_Byte;
    case PLIV_double: return Generic_Double;
    case PLIV_short: return Generic_Short;
    case PLIV_complex: return Generic_Complex;
    default: return Error_Col_Type;
  }
}

const char *PLIV_VarType2CTypeName(int code) {
  static const char *const kNames[] = {"byte", "short", "int", "float", "double", "complex"};
  // As unsigned, a negative code such as -1 becomes a huge number, so one comparison rejects both
  // ends of the range.
  if (static_cast<unsigned>(code) <= 5u) return kNames[code];
  return "dunno";
}

int PLIV_SizeOf(int code) {
  static const int kSizes[] = {1, 2, 4, 4, 8, 8};
  if (static_cast<unsigned>(code) <= 5u) return kSizes[code];
  return -1;
}

namespace {

// The caller must have checked tp, because any code other than the six numeric ones is read as an
// array of text pointers.
void append_value(std::string &out, const void *array, int tp, int k) {
  char buf[128];
  switch (tp) {
    case PLIV_byte: std::snprintf(buf, sizeof buf, "%d", static_cast<const unsigned char *>(array)[k]); break;
    case PLIV_short: std::snprintf(buf, sizeof buf, "%d", static_cast<const short *>(array)[k]); break;
    case PLIV_int: std::snprintf(buf, sizeof buf, "%d", static_cast<const int *>(array)[k]); break;
    case PLIV_float: std::snprintf(buf, sizeof buf, "%f", static_cast<const float *>(array)[k]); break;
    case PLIV_double: std::snprintf(buf, sizeof buf, "%lf", static_cast<const double *>(array)[k]); break;
    case PLIV_complex: {
      const PLIV_complex_t c = static_cast<const PLIV_complex_t *>(array)[k];
      std::snprintf(buf, sizeof buf, "(%f %+fi)", c.r, c.i);
      break;
    }
    default: {
      const char *s = static_cast<const char *const *>(array)[k];
      out += s ? s : "(null)";
      return;
    }
  }
  out += buf;
}

}  // namespace

char *PLIV_ShowMeSome(const void *array, int tp, int n, int m, const char *title) {
  const bool known = (tp >= PLIV_byte && tp <= PLIV_complex) || tp == PLIV_string;
  const int shown = (m < 0 || m > n) ? n : m;
  if (shown < 0) return nullptr;
  std::string out;
  if (title) out += title;
  if (array == nullptr) {
    out += "NULL vector.";
  } else if (shown == 0) {
    out += "Empty vector.";
  } else if (!known) {
    out += "Column type not supported.";
  } else {
    // For an odd count the tail gets the extra value: n = 10 and m = 5 list values 0 and 1, then
    // "..., ", then 7 to 9. When all n are shown, n - tail equals head and the two loops join
    // without a gap.
    const int head = shown / 2;
    const int tail = shown - head;
    for (int k = 0; k < head; ++k) {
      append_value(out, array, tp, k);
      out += ", ";
    }
    if (shown < n) out += "..., ";
    for (int k = n - tail; k < n; ++k) {
      append_value(out, array, tp, k);
      if (k < n - 1) out += ", ";
    }
  }
  return PLIV_copy_string(out.c_str());
}
