// The markup library's debug trace caught while a record is in scope, for
// tests that count what the reader does (its lines, its entries).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "runtime/ni_memory.h"

namespace ornu_test {

// The library's debug trace caught while it is installed: its lines are
// counted, and `on_text` (when given) sees each piece of text as it is
// written, inside the routine that writes it.
struct DebugTrace {
  long lines = 0;
  std::function<void(const std::string &)> on_text;
  FILE *saved = NI_get_debug_file();
  FILE *f = nullptr;
  DebugTrace() {
    cookie_io_functions_t io = {nullptr, write_text, nullptr, nullptr};
    f = fopencookie(this, "w", io);
    setvbuf(f, nullptr, _IONBF, 0);
    NI_set_debug_file(f);
  }
  ~DebugTrace() {
    NI_set_debug_file(saved);
    fclose(f);
  }
  DebugTrace(const DebugTrace &) = delete;
  DebugTrace &operator=(const DebugTrace &) = delete;
  static ssize_t write_text(void *self, const char *text, size_t n) {
    DebugTrace *t = static_cast<DebugTrace *>(self);
    for (size_t i = 0; i < n; i++) t->lines += text[i] == '\n';
    if (t->on_text) t->on_text(std::string(text, n));
    return (ssize_t)n;
  }
};

// Counts the reader's entries (NI_read_element) while it is in scope.
struct ReadCounter {
  int reads = 0;
  DebugTrace trace;
  ReadCounter() {
    trace.on_text = [this](const std::string &text) { reads += text.find("ENTER NI_read_element") != std::string::npos; };
  }
};

}  // namespace ornu_test
