/*
 * Splits separated texts into string arrays, joins arrays back into such texts, and edits,
 * searches, prints and releases the arrays. The splitting functions share one field walker, so
 * they agree on white space and separators. They differ on empty fields: decoding "a,,b" puts b at
 * index 2, while the functions that look up or count fields directly skip the empty one and see b
 * at 1. Arrays and their entries come from the NI allocator and go back through
 * PLIV_free_NI_str_array, but joined texts and single fields come from malloc and are released
 * with free.
 */
#include "runtime/string_arrays.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_lists.h"
#include "runtime/ni_memory.h"
#include "runtime/number_text.h"
#include "runtime/text_buffer.h"
#include "runtime/trace.h"

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* sepset(const char* sep) { return (sep == nullptr || sep[0] == '\0') ? "," : sep; }

// Walks the fields of a text: calls f(start, length) for each field, empty
// ones included; f returns false to stop.
template <class F>
void for_each_field(const char* s, const char* sep, F&& f) {
  // "a, b ,c," gives "a", "b " and "c": blanks before a field go, those after it stay, and a final
  // separator adds no empty field. White space is skipped even when it is a separator, so "a  b"
  // split at blanks has two fields.
  const char* seps = sepset(sep);
  size_t i = 0, n = std::strlen(s);
  while (i < n) {
    while (i < n && is_white(s[i])) ++i;
    if (i >= n) break;
    // The i < n test in the scan below also matters to strchr, which would match the terminator as
    // if it were a separator.
    size_t b = i;
    while (i < n && std::strchr(seps, s[i]) == nullptr) ++i;
    if (!f(s + b, i - b)) return;
    if (i < n) ++i;  // past the separator
  }
}

// The length is passed in because a field inside a longer text has no terminator of its own.
char* ni_copy(const char* s, size_t n) {
  char* c = static_cast<char*>(old_NI_malloc(n + 1));
  std::memcpy(c, s, n);
  c[n] = '\0';
  return c;
}

// append_entry reads num and str straight away, so the block has to arrive zero-filled.
NI_str_array* new_array() { return static_cast<NI_str_array*>(old_NI_malloc(sizeof(NI_str_array))); }

// The array takes over s without copying it, so s must come from the NI allocator.
void append_entry(NI_str_array* a, char* s) {
  a->str = static_cast<char**>(old_NI_realloc(a->str, sizeof(char*) * size_t(a->num + 1)));
  a->str[a->num++] = s;
}

void two_line_error(int line, const char* msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s", "PLIV_NI_str_array", "pliv_string_manip", line, msg);
}

}  // namespace

NI_str_array* PLIV_NI_decode_string_list(const char* ss, const char* sep) {
  if (ss == nullptr || ss[0] == '\0') return nullptr;
  // A text of white space only gives an array with no entries, not null.
  NI_str_array* a = new_array();
  for_each_field(ss, sep, [&](const char* b, size_t n) {
    append_entry(a, ni_copy(b, n));
    return true;
  });
  return a;
}

NI_str_array* PLIV_strings_2_NI_str_ar(char** ss, int n) {
  if (ss == nullptr || n <= 0) return nullptr;
  NI_str_array* a = new_array();
  a->str = static_cast<char**>(old_NI_malloc(sizeof(char*) * size_t(n)));
  a->num = n;
  for (int i = 0; i < n; ++i) a->str[i] = ni_copy(ss[i] ? ss[i] : "", ss[i] ? std::strlen(ss[i]) : 0);
  return a;
}

NI_str_array* PLIV_comp_str_2_NI_str_ar(const char* cs, const char* sep) {
  ENTRY("PLIV_comp_str_2_NI_str_ar");
  if (cs == nullptr) RETURN(nullptr);
  RETURN(PLIV_NI_decode_string_list(cs, sep));
}

char* PLIV_NI_str_ar_2_comp_str(NI_str_array* nisa, const char* sep) {
  ENTRY("PLIV_NI_str_ar_2_comp_str");
  if (nisa == nullptr) RETURN(nullptr);
  // The first pass sizes the text and the second fills it, so both must count alike. "a" and "b"
  // with ";" need 4 characters plus the terminator. A null entry adds just its separator, which
  // keeps later entries at their positions.
  size_t ls = sep ? std::strlen(sep) : 0, total = 0;
  for (int i = 0; i < nisa->num; ++i) total += (nisa->str && nisa->str[i] ? std::strlen(nisa->str[i]) : 0) + ls;
  char* out = static_cast<char*>(std::malloc(total + 1));
  if (out == nullptr) RETURN(nullptr);
  size_t k = 0;
  for (int i = 0; i < nisa->num; ++i) {
    if (nisa->str && nisa->str[i]) {
      size_t l = std::strlen(nisa->str[i]);
      std::memcpy(out + k, nisa->str[i], l);
      k += l;
    }
    if (ls) {
      std::memcpy(out + k, sep, ls);
      k += ls;
    }
  }
  out[k] = '\0';
  RETURN(out);
}

char* PLIV_NI_get_ith_string(const char* cs, const char* sep, int i) {
  ENTRY("PLIV_NI_get_ith_string");
  if (cs == nullptr || cs[0] == '\0' || i < 0) RETURN(nullptr);
  char* res = nullptr;
  int k = 0;
  for_each_field(cs, sep, [&](const char* b, size_t n) {
    if (n == 0) return true;
    // k counts non-empty fields only, so i = 1 in "a,,b" gives "b".
    if (k++ == i) {
      res = static_cast<char*>(std::malloc(n + 1));
      // A failed allocation ends the walk too, and the caller sees the same null as for an absent
      // field.
      if (res) {
        std::memcpy(res, b, n);
        res[n] = '\0';
      }
      return false;
    }
    return true;
  });
  RETURN(res);
}

int PLIV_NI_find_in_cs_string(const char* cs, const char* sep, const char* str) {
  ENTRY("PLIV_NI_find_in_cs_string");
  if (cs == nullptr || cs[0] == '\0' || str == nullptr) RETURN(-1);
  size_t ls = std::strlen(str);
  int k = 0, found = -1;
  for_each_field(cs, sep, [&](const char* b, size_t n) {
    if (n == 0) return true;
    // Lengths are compared first, so "lh" does not match the field "lh.smoothwm", nor "lh " with
    // its trailing blank.
    if (n == ls && std::memcmp(b, str, n) == 0) {
      found = k;
      return false;
    }
    ++k;
    return true;
  });
  RETURN(found);
}

int PLIV_NI_get_num_strings(const char* cs, const char* sep) {
  ENTRY("PLIV_NI_get_num_strings");
  if (cs == nullptr || cs[0] == '\0') RETURN(-1);
  // A text holding nothing but separators gives 0, unlike the -1 for no text.
  int k = 0;
  for_each_field(cs, sep, [&](const char*, size_t n) {
    if (n > 0) ++k;
    return true;
  });
  RETURN(k);
}

NI_str_array* PLIV_NI_str_array(NI_str_array* nisa, const char* s, const char* action) {
  ENTRY("PLIV_NI_str_array");
  if (s == nullptr || action == nullptr) RETURN(nisa);
  // Callers must keep the returned pointer, since a null nisa is replaced by a new array. s itself
  // is copied wherever it is stored.
  if (nisa == nullptr) nisa = new_array();
  switch (action[0]) {
    case 'a':
      append_entry(nisa, ni_copy(s, std::strlen(s)));
      break;
    case 'A':
      if (NI_str_array_find(s, nisa) < 0) append_entry(nisa, ni_copy(s, std::strlen(s)));
      break;
    case 'c': {
      // "c" without digits reads as 0 and sets the first entry.
      long k = std::strtol(action + 1, nullptr, 10);
      if (k > 10000) {
        two_line_error(__LINE__, "");
        std::fprintf(stderr, "I have a feeling %d is in error...\n", int(k));
        break;
      }
      if (k < 0) break;  // callers check; refuse rather than index before the array
      if (k < nisa->num && nisa->str != nullptr) {
        NI_free(nisa->str[k]);
        nisa->str[k] = ni_copy(s, std::strlen(s));
      } else {
        nisa->str = static_cast<char**>(old_NI_realloc(nisa->str, sizeof(char*) * size_t(k + 1)));
        // Realloc leaves new slots unset, so the gap is filled with null. With 2 entries, "c4"
        // makes room for 5, nulls entries 2 and 3 and sets num to 5.
        for (int j = nisa->num; j < k; ++j) nisa->str[j] = nullptr;
        nisa->str[k] = ni_copy(s, std::strlen(s));
        nisa->num = int(k) + 1;
      }
      break;
    }
    case 'r':
      for (int i = 0; i < nisa->num; ++i) {
        if (nisa->str[i] && std::strcmp(nisa->str[i], s) == 0) {
          NI_free(nisa->str[i]);
          // The last entry fills the hole, so order is not kept: removing "a" from a, b, c leaves
          // c, b. Only the first match goes.
          nisa->str[i] = nisa->str[nisa->num - 1];
          nisa->str[nisa->num - 1] = nullptr;
          --nisa->num;
          break;
        }
      }
      break;
    default:
      std::fprintf(stderr, "Warning %s:\n", "PLIV_NI_str_array");
      std::fprintf(stderr, "action %s unknown, nothing done\n", action);
      break;
  }
  RETURN(nisa);
}

int PLIV_NI_str_array_find(const char* targ, NI_str_array* nisa, int partial, int ci) {
  ENTRY("PLIV_NI_str_array_find");
  if (targ == nullptr || targ[0] == '\0' || nisa == nullptr || nisa->num < 1) RETURN(-1);
  for (int i = 0; i < nisa->num; ++i) {
    const char* e = nisa->str[i];
    // Setting an entry beyond the end can leave null ones before it.
    if (e == nullptr) continue;
    bool hit;
    if (partial)
      hit = ci ? ORNU_strcasestr(e, targ) != nullptr : std::strstr(e, targ) != nullptr;
    else
      hit = ci ? strcasecmp(e, targ) == 0 : std::strcmp(e, targ) == 0;
    if (hit) RETURN(i);
  }
  RETURN(-1);
}

void PLIV_Show_NI_str_ar(NI_str_array* nisa, FILE* out) {
  ENTRY("PLIV_Show_NI_str_ar");
  if (out == nullptr) out = stdout;
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  if (nisa == nullptr) {
    sb = PLIV_StringAppend(sb, "NULL struct");
  } else {
    sb = PLIV_StringAppend_va(sb, "%d strings:\n", nisa->num);
    for (int i = 0; sb && i < nisa->num; ++i)
      sb = PLIV_StringAppend_va(sb, "\t%d->>>%s<<<\n", i, nisa->str[i] ? nisa->str[i] : "NULL nisa str");
  }
  if (sb != nullptr) {
    sb = PLIV_StringAppend(sb, nullptr);
    if (sb != nullptr) {
      std::fputs(sb->s, out);
      // The text is released first, because sb holds the only pointer to it.
      std::free(sb->s);
      std::free(sb);
    }
  }
  std::fflush(out);
  EXRETURN;
}

NI_str_array* PLIV_free_NI_str_array(NI_str_array* nisa) {
  ENTRY("PLIV_free_NI_str_array");
  if (nisa == nullptr) RETURN(nullptr);
  if (nisa->str) {
    for (int i = 0; i < nisa->num; ++i) NI_free(nisa->str[i]);
    NI_free(nisa->str);
  }
  NI_free(nisa);
  // The null result lets a caller clear its pointer in the same statement.
  RETURN(nullptr);
}
