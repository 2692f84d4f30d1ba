/*
 * Keeps a list of procedures to be run repeatedly until each reports that it is done. The first
 * registration into an empty list installs one callback, which runs the whole list on each call
 * and returns true once nothing is left to do. Procedures may change the list while it is being
 * run.
 */
#include "surface/link/work_procedures.h"

#include <cstdio>
#include <vector>

#include "surface/link/link_upcalls.h"

namespace {
struct Entry {
  PLIV_WorkProc f;
  void *data;
};
// An entry whose f is null has finished and waits to be cleared.
std::vector<Entry> g_entries;

// Removes the entries matching f (and data when match_data): the last
// entry moves into each freed slot and is not examined again.
void remove_matching(PLIV_WorkProc f, void *data, bool match_data) {
  for (size_t j = 0; j < g_entries.size(); j++) {
    if (g_entries[j].f == f && (!match_data || g_entries[j].data == data)) {
      g_entries[j] = g_entries.back();
      g_entries.pop_back();
    }
  }
}
}  // namespace

void PLIV_register_workproc(PLIV_WorkProc f, void *data) {
  static const char FuncName[] = {"PLIV_register_workproc"};
  if (f == nullptr) {
    std::fprintf(stderr, "Error %s: func=NULL on entry!\n", FuncName);
    return;
  }
  // Read before the push, which makes the list non-empty.
  const bool first = g_entries.empty();
  g_entries.push_back(Entry{f, data});
  if (first) PLIV_link_upcalls().workproc_install(PLIV_workproc_callback);
}

bool PLIV_workproc_callback(void *) {
  if (g_entries.empty()) return true;
  bool live = false;
  // The size is read again at every step: a procedure may register more.
  for (size_t i = 0; i < g_entries.size(); i++) {
    // The list is reached by index, since a registration made inside the call can move the entries
    // in memory.
    PLIV_WorkProc f = g_entries[i].f;
    if (f == nullptr) continue;
    if (f(g_entries[i].data)) {
      // The procedure may have shortened the list, so the index is checked again. Finished entries
      // are blanked, not erased, which keeps the positions of the rest.
      if (i < g_entries.size()) g_entries[i].f = nullptr;
    } else {
      live = true;
    }
  }
  if (live) return false;
  g_entries.clear();
  g_entries.shrink_to_fit();
  return true;
}

void PLIV_remove_workproc2(PLIV_WorkProc f, void *data) {
  static const char FuncName[] = {"PLIV_remove_workproc2"};
  if (f == nullptr) {
    std::fprintf(stderr, "%s: *** illegal parameters!\n", FuncName);
    return;
  }
  remove_matching(f, data, true);
}

void PLIV_remove_workproc(PLIV_WorkProc f) {
  static const char FuncName[] = {"PLIV_remove_workproc"};
  if (f == nullptr || g_entries.empty()) {
    std::fprintf(stderr, "Error %s: *** illegal parameters!\n", FuncName);
    return;
  }
  remove_matching(f, nullptr, false);
}

// Finished entries are counted too until the callback clears the list.
int PLIV_workproc_count(void) { return (int)g_entries.size(); }
