/*
 * Builds a NUL-terminated text on the heap that grows as pieces are appended. One function does
 * the creating, appending and trimming, chosen by which argument is null; the formatted variant
 * prints into a fixed local buffer and hands the result to it. Callers must keep the returned
 * pointer and check it for null.
 */
#include "runtime/text_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/trace.h"

namespace {
void report_error(const char* rout, int line, const char* msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", rout, "pliv_utils", line, msg);
}
}  // namespace

PLIV_STRING* PLIV_StringAppend(PLIV_STRING* SS, const char* newstring) {
  ENTRY("PLIV_StringAppend");
  // The creating call only makes an empty buffer of 1000 bytes; it does not add newstring.
  if (SS == nullptr) {
    SS = static_cast<PLIV_STRING*>(std::malloc(sizeof(PLIV_STRING)));
    if (SS == nullptr) RETURN(nullptr);
    SS->s = static_cast<char*>(std::calloc(1000, 1));
    if (SS->s == nullptr) {
      std::free(SS);
      RETURN(nullptr);
    }
    SS->N_alloc = 1000;
    RETURN(SS);
  }
  if (SS->s == nullptr) RETURN(nullptr);
  if (newstring != nullptr) {
    size_t a = std::strlen(newstring), l = std::strlen(SS->s), need = l + a;
    // need leaves out the NUL, so equality already means no room. With 600 bytes held and 400
    // added, need is 1000 and the buffer grows to 2001.
    if (need >= size_t(SS->N_alloc)) {
      // N_alloc is an int, so the new size must fit in one.
      if (need + 1001 > size_t(0x7fffffff)) {
        std::fprintf(stderr, "Error %s: Failed to reallocate for s.\n", "PLIV_StringAppend");
        RETURN(nullptr);
      }
      char* ns = static_cast<char*>(std::realloc(SS->s, need + 1001));
      if (ns == nullptr) {
        std::fprintf(stderr, "Error %s: Failed to reallocate for s.\n", "PLIV_StringAppend");
        std::free(SS->s);
        // A null s makes later calls with this SS return null at the check above.
        SS->s = nullptr;
        RETURN(nullptr);
      }
      SS->s = ns;
      SS->N_alloc = int(need + 1001);
    }
    std::memcpy(SS->s + l, newstring, a);
    SS->s[need] = '\0';
  } else {
    // Closing trims the buffer to the text plus its NUL. Appending afterwards still works, since
    // the next piece finds no room and grows it again.
    size_t n = std::strlen(SS->s) + 1;
    if (n < size_t(SS->N_alloc)) {
      char* ns = static_cast<char*>(std::realloc(SS->s, n));
      if (ns == nullptr) {
        std::fprintf(stderr, "Error %s: Failed to reallocate for s.\n", "PLIV_StringAppend");
        std::free(SS->s);
        SS->s = nullptr;
        RETURN(nullptr);
      }
      SS->s = ns;
      SS->N_alloc = int(n);
      SS->s[n - 1] = '\0';
    }
  }
  RETURN(SS);
}

PLIV_STRING* PLIV_StringAppend_va(PLIV_STRING* SS, const char* newstring, ...) {
  ENTRY("PLIV_StringAppend_va");
  if (SS == nullptr) RETURN(PLIV_StringAppend(nullptr, nullptr));
  if (newstring == nullptr) RETURN(PLIV_StringAppend(SS, nullptr));
  constexpr int kMax = 30000;
  if (std::strlen(newstring) >= size_t(kMax - 1)) {
    report_error("PLIV_StringAppend_va", __LINE__, "newstring too long.\nCannot use PLIV_StringAppend_va");
    RETURN(PLIV_StringAppend(SS, "Error PLIV_StringAppend_va: ***string too long to add ***"));
  }
  char buf[kMax];
  va_list ap;
  va_start(ap, newstring);
  int len = std::vsnprintf(buf, kMax, newstring, ap);
  va_end(ap);
  if (len < 0) {
    report_error("PLIV_StringAppend_va", __LINE__, "Error reported by  vsnprintf");
    RETURN(PLIV_StringAppend(SS, "Error PLIV_StringAppend_va: ***Error reported by  vsnprintf"));
  }
  // vsnprintf returns the full length wanted. From 30000 on, buf holds just the first 29999
  // characters, and the warning is appended after them.
  if (len < kMax) RETURN(PLIV_StringAppend(SS, buf));
  SS = PLIV_StringAppend(SS, buf);
  if (SS == nullptr) RETURN(nullptr);
  RETURN(PLIV_StringAppend(SS, "\nWARNING: ***Previous string truncated because of its length. ***\n"));
}
