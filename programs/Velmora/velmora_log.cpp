/*
 * Formats each warning or error into a string and either appends it to the log set for the calling
 * thread or, with none set, prints it at once; velmora_log_print later replays a log in order and
 * empties it.
 */
#include "programs/Velmora/velmora_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

thread_local velmora_block_log *current_log = nullptr;

void keep_or_print(bool error, const char *fmt, va_list ap) {
  va_list copy;
  // Measuring the length uses up a va_list, so it works on a copy and leaves ap for the second
  // formatting.
  va_copy(copy, ap);
  const int len = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(len > 0 ? size_t(len) : 0, '\0');
  if (len > 0) vsnprintf(text.data(), text.size() + 1, fmt, ap);
  if (current_log != nullptr) {
    current_log->lines.emplace_back(error, std::move(text));
  } else if (error) {
    ERROR_message("%s", text.c_str());
  } else {
    WARNING_message("%s", text.c_str());
  }
}

}  // namespace

void velmora_log_to(velmora_block_log *log) { current_log = log; }

void velmora_block_warning(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  keep_or_print(false, fmt, ap);
  va_end(ap);
}

void velmora_block_error(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  keep_or_print(true, fmt, ap);
  va_end(ap);
}

void velmora_log_print(velmora_block_log *log) {
  for (const auto &line : log->lines) {
    if (line.first)
      ERROR_message("%s", line.second.c_str());
    else
      WARNING_message("%s", line.second.c_str());
  }
  log->lines.clear();
}
