/*
 * Builds joined texts in fresh zeroed heap blocks and releases the inputs named by a code, so a
 * caller can grow a string by assigning the result back to it. The number and skip-separator
 * variants both end in PLIV_append_replace_string_eng, which copies before it releases.
 */
#include "runtime/string_join.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/pliv_report.h"
#include "runtime/trace.h"

char* PLIV_append_replace_string_eng(char* s1, char* s2, const char* Spc, int whichTofree, int cleanstart) {
  ENTRY("PLIV_append_replace_string_eng");
  if (s1 == nullptr && s2 == nullptr) RETURN(nullptr);
  size_t n1 = s1 ? std::strlen(s1) : 0, n2 = s2 ? std::strlen(s2) : 0, ns = Spc ? std::strlen(Spc) : 0;
  char* out = static_cast<char*>(std::calloc(n1 + ns + n2 + 2, 1));
  if (out == nullptr) RETURN(nullptr);
  char* p = out;
  if (n1) {
    std::memcpy(p, s1, n1);
    p += n1;
  }
  // With s1 empty, "/" and "b" give "/b" for cleanstart 0 and "b" otherwise. An empty s2 still
  // gets the separator in front.
  if (Spc != nullptr && (n1 > 0 || cleanstart == 0)) {
    std::memcpy(p, Spc, ns);
    p += ns;
  }
  if (n2) std::memcpy(p, s2, n2);
  switch (whichTofree) {
    case 0: break;
    case 1: std::free(s1); break;
    case 2: std::free(s2); break;
    // s1 and s2 must be separate allocations here, or one block would be released twice.
    case 3:
      std::free(s1);
      std::free(s2);
      break;
    default:
      std::fprintf(stderr, "Error %s:\nBad freeing parameter\nNo variables were freed.\n",
                   "PLIV_append_replace_string_eng");
      break;
  }
  RETURN(out);
}

char* PLIV_append_replace_string_skipsep(char* s1, char* s2, const char* Spc, int whichTofree) {
  return PLIV_append_replace_string_eng(s1, s2, Spc, whichTofree, 1);
}

char* PLIV_replace_string(char* old, const char* nw) {
  // old is released first, so nw must not point into it.
  std::free(old);
  return nw != nullptr ? ::strdup(nw) : nullptr;
}

char* PLIV_append_replace_num(char* s1, const char* form, double num, int tp, int whichTofree) {
  ENTRY("PLIV_append_replace_num");
  if (form == nullptr) RETURN(nullptr);
  // The second input of the join is the stack buffer below, which must never reach free.
  if (whichTofree >= 2) {
    PLIV_RT_Err("PLIV_append_replace_num", "Can only free s1");
    RETURN(nullptr);
  }
  char buf[450];
  switch (tp) {
    case 3:
    case 4:
      std::snprintf(buf, sizeof buf, form, num);
      break;
    case 1:
    case 2: {
      // the fraction is dropped; values beyond int saturate instead of
      // converting out of range
      double t = std::trunc(num);
      // NaN is tested first because it fails both comparisons and would reach the int conversion.
      // 3.9 gives 3, -3.9 gives -3 and 3e9 gives 2147483647.
      int iv = std::isnan(t) ? 0 : t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? int(-2147483647 - 1) : int(t);
      std::snprintf(buf, sizeof buf, form, iv);
      break;
    }
    default:
      std::snprintf(buf, sizeof buf, "%s", "NUM_FORMAT_ERROR");
      break;
  }
  RETURN(PLIV_append_replace_string_eng(s1, buf, "", whichTofree, 0));
}
