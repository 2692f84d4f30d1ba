/*
 * Picks percentile values out of an array of one of five element types. A working array is chosen
 * first (the caller's own or a private copy), then the elements to keep are moved to its front,
 * then that front part is sorted unless it already is, and last each fraction is turned into an
 * index into it. The element type is a run-time code, so sizes and reads go through two small
 * switch helpers, and an unsupported code shows up as size 0.
 */
#include "numeric/percentate.h"

#include <cstdlib>
#include <cstring>

#include "numeric/order_stats.h"
#include "numeric/sort.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

size_t kind_size(int kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 4;
    case 4: return 8;
    default: return 0;
  }
}

// Codes outside 0 to 3 are read as double here, so Percentate checks kind_size before it calls
// this.
double value_at(const void* data, int kind, int k) {
  switch (kind) {
    case 0: return static_cast<const unsigned char*>(data)[k];
    case 1: return static_cast<const short*>(data)[k];
    case 2: return static_cast<const int*>(data)[k];
    case 3: return static_cast<const float*>(data)[k];
    default: return static_cast<const double*>(data)[k];
  }
}


}  // namespace

void* Percentate(void* values, const unsigned char* mask, int n, int kind, const double* fractions,
                 int nfrac, int option, double* out, int zero, int positive, int negative) {
  ENTRY("Percentate");
  if (out == nullptr || nfrac == 0) {
    ERROR_message("No return carrier or no values.");
    RETURN(nullptr);
  }
  if (values == nullptr || n == 0) {
    ERROR_message("Null input or nxyz = 0.");
    RETURN(nullptr);
  }
  if (option < 0 || option > 2) {
    ERROR_message("RTFM please");
    RETURN(nullptr);
  }
  void* data = values;
  if (option == 1) {
    size_t es = kind_size(kind);
    if (es == 0) {
      ERROR_message("Data type not supported.");
      RETURN(nullptr);
    }
    data = std::malloc(es * static_cast<size_t>(n));
    if (data == nullptr) {
      ERROR_message("Failed to allocate %d.", kind + 1);
      RETURN(nullptr);
    }
    std::memcpy(data, values, es * static_cast<size_t>(n));
  }
  // Error exits after the copy is made go through here: the private copy is freed, the caller's
  // array never is.
  auto fail = [&](void) -> void* {
    if (data != values) std::free(data);
    return nullptr;
  };
  const bool z = zero == 1, p = positive == 1, ng = negative == 1;
  bool byte_negative = false;
  unsigned char* sel = nullptr;
  bool own_sel = false;
  if (!((z && p && ng) || (!z && !p && !ng))) {
    if (kind_size(kind) == 0) {
      ERROR_message("Data type not supported. Boo hooo hooo.");
      RETURN(fail());
    }
    sel = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(n), 1));
    if (sel == nullptr) {
      ERROR_message("Failed to allocate for mmf -- O misery");
      RETURN(fail());
    }
    own_sel = true;
    if (p && ng) {
      for (int k = 0; k < n; ++k) sel[k] = value_at(data, kind, k) != 0;
    } else {
      if (z)
        for (int k = 0; k < n; ++k)
          if (value_at(data, kind, k) == 0) sel[k] = 1;
      if (p)
        for (int k = 0; k < n; ++k)
          if (value_at(data, kind, k) > 0) sel[k] = 1;
      if (ng) {
        if (kind == 0) {
          WARNING_message("Not possible to have negative values with byte data.\nYou'll get zeros for that.");
          std::memset(sel, 0, static_cast<size_t>(n));
          byte_negative = true;
        } else {
          for (int k = 0; k < n; ++k)
            if (value_at(data, kind, k) < 0) sel[k] = 1;
        }
      }
    }
    // sel holds 0 or 1, so the product fits in a byte and any non-zero mask value counts as
    // selected.
    if (mask != nullptr)
      for (int k = 0; k < n; ++k) sel[k] = static_cast<unsigned char>(sel[k] * mask[k]);
  } else if (mask != nullptr) {
    // The mask is only read below, and own_sel stays false so that it is not freed.
    sel = const_cast<unsigned char*>(mask);
  }
  int m = n;
  if (sel != nullptr) {
    size_t es = kind_size(kind);
    if (es == 0) {
      ERROR_message("Bad type! Should not be here hon.");
      if (own_sel) std::free(sel);
      RETURN(fail());
    }
    char* bytes = static_cast<char*>(data);
    m = 0;
    for (int k = 0; k < n; ++k)
      if (sel[k] != 0) {
        // m never passes k, so elements only move down and keep their order; an already sorted
        // array (option 2) therefore stays sorted.
        if (m != k) std::memmove(bytes + es * m, bytes + es * k, es);
        ++m;
      }
    if (own_sel) std::free(sel);
  }
  if (option != 2) {
    switch (kind) {
      case 0: std::qsort(data, m, 1, compare_ubyte); break;
      case 1: qsort_short(m, static_cast<short*>(data)); break;
      case 2: std::qsort(data, m, sizeof(int), compare_int); break;
      case 3: qsort_float(m, static_cast<float*>(data)); break;
      case 4: std::qsort(data, m, sizeof(double), compare_double); break;
      default:
        ERROR_message("Bad type (%d). No support in this function", kind);
        RETURN(fail());
    }
  }
  if (kind_size(kind) == 0) {
    ERROR_message("Bad type (%d): should never get to this point", kind);
    RETURN(fail());
  }
  for (int j = 0; j < nfrac; ++j) {
    if (byte_negative || m == 0) {
      out[j] = 0.0;
      continue;
    }
    // Rank to index, rounded to the nearest with halves going up: with m = 10, fraction 0.5 gives
    // v = 4 and the fifth smallest, 0.25 gives 1.5 and index 2. Fraction 0 gives -1, which is
    // raised to 0.
    double v = fractions[j] * m - 1.0;
    int k = static_cast<int>(v);
    if (v - k >= 0.5) ++k;
    if (k < 0) k = 0;
    if (k > m - 1) k = m - 1;
    out[j] = value_at(data, kind, k);
  }
  RETURN(data);
}
