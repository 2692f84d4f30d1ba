#include "runtime/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kBlockSlots = 256;
constexpr int kBlocks = ORNU_TEMPORARY_FILES_MAX / kBlockSlots;
constexpr size_t kPathSize = 4096;

struct TemporarySlot {
  volatile sig_atomic_t used;  // 1 while path names a file being written
  char *path;                  // owned by the slot; replaced only while unused
};

struct TemporaryBlock {
  TemporarySlot slot[kBlockSlots];
};

// Blocks are allocated on demand, published by one store and kept for the
// life of the process, so a handler may walk them at any moment.
std::atomic<TemporaryBlock *> g_blocks[kBlocks];
int g_first_free = 0;  // no free slot below this number
bool g_at_exit = false;

TemporarySlot *slot_at(int n, bool create) {
  const int b = n / kBlockSlots;
  if (b >= kBlocks) return nullptr;
  TemporaryBlock *blk = g_blocks[b].load();
  if (blk == nullptr) {
    if (!create) return nullptr;
    blk = new (std::nothrow) TemporaryBlock();
    if (blk == nullptr) return nullptr;
    g_blocks[b].store(blk);
  }
  return &blk->slot[n % kBlockSlots];
}

void remove_at_exit() { (void)ORNU_remove_temporary_files(); }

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
  if (!g_at_exit) {
    g_at_exit = std::atexit(remove_at_exit) == 0;
  }
  for (int i = g_first_free; i < ORNU_TEMPORARY_FILES_MAX; ++i) {
    TemporarySlot *s = slot_at(i, true);
    if (s == nullptr) return -1;
    if (s->used) continue;
    char *copy = static_cast<char *>(std::malloc(n + m + 1));
    if (copy == nullptr) return -1;
    std::memcpy(copy, full, n + m + 1);
    std::free(s->path);
    s->path = copy;
    // The name is complete before the slot is marked in use, so a handler
    // running at any moment sees either nothing or the whole name.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s->used = 1;
    g_first_free = i + 1;
    return i;
  }
  return -1;
}

void ORNU_forget_temporary_file(int slot) {
  if (slot < 0 || slot >= ORNU_TEMPORARY_FILES_MAX) return;
  TemporarySlot *s = slot_at(slot, false);
  if (s == nullptr) return;
  s->used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (slot < g_first_free) g_first_free = slot;
}

int ORNU_remove_temporary_files(void) {
  int removed = 0;
  // Files first, then the folders that held them (a writer's private
  // folder is registered as well as the files in it).
  for (int pass = 0; pass < 2; ++pass) {
    for (int b = 0; b < kBlocks; ++b) {
      TemporaryBlock *blk = g_blocks[b].load();
      if (blk == nullptr) break;  // blocks are made in order
      for (TemporarySlot &s : blk->slot) {
        if (!s.used) continue;
        if (pass == 0) {
          if (::unlink(s.path) == 0) {
            ++removed;
          } else if (errno == EISDIR || errno == EPERM) {
            continue;  // a folder: removed in the second pass
          }
        } else if (::rmdir(s.path) == 0) {
          ++removed;
        }
        s.used = 0;
      }
    }
  }
  g_first_free = 0;
  return removed;
}
