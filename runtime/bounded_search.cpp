/*
 * Compares pattern with text at each possible start, after strnlen has cut both to n characters;
 * an empty pattern matches at once.
 */
#include "runtime/bounded_search.h"

#include <cstring>

char* bounded_strstr(const char* text, const char* pattern, int n) {
  if (text == nullptr || pattern == nullptr || n < 0) return nullptr;
  size_t tl = ::strnlen(text, size_t(n));
  size_t pl = ::strnlen(pattern, size_t(n));
  if (pl == 0) return const_cast<char*>(text);
  for (size_t i = 0; i + pl <= tl; ++i)
    if (std::memcmp(text + i, pattern, pl) == 0) return const_cast<char*>(text + i);
  return nullptr;
}
