#include "surface/log/engine_hook.h"

#include <cstdio>

#include "surface/log/command_lists.h"
#include "surface/log/log_upcalls.h"

bool PLIV_run_engine(DList **list) {
  return PLIV_log_upcalls().engine(list);
}

bool PLIV_run_engine_without_viewer(DList **list) {
  // Reports under the name of the engine it stands in for.
  static const char FuncName[] = "PLIV_Engine";
  if (list == nullptr || *list == nullptr) {
    std::fprintf(stderr, "Error %s: Nothing to do.\n", FuncName);
    return false;
  }
  DList *l = *list;
  while (l->size > 0) {
    if (!PLIV_ReleaseEngineListElement(l, l->head)) {
      std::fprintf(stderr, "Error %s: Failed to Release element \n", FuncName);
      // *list still points at the remaining elements, so the caller keeps ownership and can
      // release them.
      return false;
    }
  }
  *list = PLIV_DestroyList(l);
  return *list == nullptr;
}
