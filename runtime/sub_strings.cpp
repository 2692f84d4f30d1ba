/*
 * Reads, finds, sets and removes single fields of a separator-joined string. Reading and finding
 * check their arguments and leave the work to the PLIV_NI helpers; setting splits the string into
 * an array, edits it and joins it again, whereas removal edits the caller's buffer directly. Only
 * PLIV_Set_Sub_String can replace the caller's pointer.
 */
#include "runtime/sub_strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/pliv_report.h"
#include "runtime/string_arrays.h"
#include "runtime/trace.h"

namespace {
void err(const char* rout, int line, const char* msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", rout, "pliv_string_manip", line, msg);
}
}  // namespace

char* PLIV_Get_Sub_String(const char* cs, const char* sep, int ii) {
  ENTRY("PLIV_Get_Sub_String");
  if (ii < 0) {
    err("PLIV_Get_Sub_String", __LINE__, "Bad index");
    RETURN(nullptr);
  }
  if (cs == nullptr) {
    err("PLIV_Get_Sub_String", __LINE__, "NULL input");
    RETURN(nullptr);
  }
  RETURN(PLIV_NI_get_ith_string(cs, sep, ii));
}

int PLIV_Find_Sub_String(const char* cs, const char* sep, const char* ss) {
  ENTRY("PLIV_Find_Sub_String");
  if (ss == nullptr) {
    err("PLIV_Find_Sub_String", __LINE__, "Bad string");
    RETURN(-1);
  }
  if (cs == nullptr) {
    err("PLIV_Find_Sub_String", __LINE__, "NULL input");
    RETURN(-1);
  }
  RETURN(PLIV_NI_find_in_cs_string(cs, sep, ss));
}

int PLIV_Set_Sub_String(char** cs, const char* sep, int ii, const char* str) {
  ENTRY("PLIV_Set_Sub_String");
  char msg[128];
  if (ii < 0) {
    err("PLIV_Set_Sub_String", __LINE__, "Bad index");
    RETURN(0);
  }
  if (cs == nullptr || str == nullptr) {
    std::snprintf(msg, sizeof msg, "NULL input %p %p", static_cast<void*>(cs), static_cast<const void*>(str));
    err("PLIV_Set_Sub_String", __LINE__, msg);
    RETURN(0);
  }
  // There is nothing to split yet, so only field 0 can be set, and the copy gets no separator
  // after it.
  if (*cs == nullptr) {
    if (ii == 0) {
      *cs = ::strdup(str);
      RETURN(*cs != nullptr ? 1 : 0);
    }
    std::snprintf(msg, sizeof msg, "Bad spot %d with NULL string", ii);
    err("PLIV_Set_Sub_String", __LINE__, msg);
    RETURN(0);
  }
  NI_str_array* sar = PLIV_comp_str_2_NI_str_ar(*cs, sep);
  char action[32];
  // The index travels inside the action text: ii 2 becomes "c2".
  std::snprintf(action, sizeof action, "c%d", ii);
  sar = PLIV_NI_str_array(sar, str, action);
  char* joined = PLIV_NI_str_ar_2_comp_str(sar, sep);
  PLIV_free_NI_str_array(sar);
  std::free(*cs);
  *cs = joined;
  RETURN(1);
}

int PLIV_Remove_Sub_String(char* cs, const char* sep, const char* strn) {
  ENTRY("PLIV_Remove_Sub_String");
  if (cs == nullptr || sep == nullptr || strn == nullptr) RETURN(0);
  char* at = std::strstr(cs, strn);
  // -1 is non-zero, so callers have to compare with 1 rather than test for truth.
  if (at == nullptr) RETURN(-1);
  char* end = at + std::strlen(strn);
  char* s2 = sep[0] != '\0' ? std::strstr(end, sep) : nullptr;
  if (s2 != nullptr) end = s2 + std::strlen(sep);
  // With "a;bc;d;" and "bc", at is offset 2 and end becomes offset 5, leaving "a;d;". The ranges
  // can overlap, hence memmove, and the extra byte carries the terminating NUL.
  std::memmove(at, end, std::strlen(end) + 1);
  RETURN(1);
}
