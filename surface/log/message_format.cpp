/*
 * Renders one log entry as a newly allocated text block, choosing the heading by the entry's kind.
 */
#include "surface/log/message_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char *PLIV_FormatMessage(const PLIV_MessageData *entry) {
  static const char FuncName[] = "PLIV_FormatMessage";
  // The 100 spare bytes cover the fixed wording and the terminator. The longest wording, for a
  // critical error, needs 19: text "hi" from source "F" gets 103 bytes and uses 22 at most. The
  // fallback text also fits when both strings are empty.
  const size_t size = std::strlen(entry->text) + std::strlen(entry->source) + 100;
  auto *out = static_cast<char *>(std::malloc(size));
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    return nullptr;
  }
  switch (entry->kind) {
    case MLK_Notice: std::snprintf(out, size, "Notice %s:\n%s\n", entry->source, entry->text); break;
    case MLK_Warning: std::snprintf(out, size, "Warning %s:\n%s\n", entry->source, entry->text); break;
    case MLK_Error: std::snprintf(out, size, "Error %s:\n%s\n", entry->source, entry->text); break;
    case MLK_Critical: std::snprintf(out, size, "Critical Error %s:\n%s\n", entry->source, entry->text); break;
    case MLK_Text: std::snprintf(out, size, "%s", entry->text); break;
    default: std::snprintf(out, size, "Bad message kind.\n"); break;
  }
  return out;
}
