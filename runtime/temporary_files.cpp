#include "runtime/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr int kSlots = 32;
constexpr int kPathSize = 4096;

struct TemporarySlot {
  volatile sig_atomic_t used;  // 1 while path names a file being written
  char path[kPathSize];
};

TemporarySlot g_slots[kSlots];

}  // namespace

int ORNU_register_temporary_file(const char *path) {
  if (path == nullptr || path[0] == '\0') return -1;
  char full[kPathSize];
  size_t n = 0;
  if (path[0] != '/') {
    if (getcwd(full, sizeof full) == nullptr) return -1;
    n = std::strlen(full);
    if (n + 1 >= sizeof full) return -1;
    if (n == 0 || full[n - 1] != '/') full[n++] = '/';
  }
  const size_t m = std::strlen(path);
  if (n + m + 1 > sizeof full) return -1;
  std::memcpy(full + n, path, m + 1);
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].used) continue;
    std::memcpy(g_slots[i].path, full, n + m + 1);
    // The name is complete before the slot is marked in use, so a handler
    // running at any moment sees either nothing or the whole name.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_slots[i].used = 1;
    return i;
  }
  return -1;
}

void ORNU_forget_temporary_file(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  g_slots[slot].used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

int ORNU_remove_temporary_files(void) {
  int removed = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (!g_slots[i].used) continue;
    if (::unlink(g_slots[i].path) == 0) ++removed;
    g_slots[i].used = 0;
  }
  return removed;
}
