/*
 * Keeps an unordered_map from key to row behind the colour map's opaque `chd` pointer. The
 * struct's layout is known here, so building, searching and deleting the hash sit together. The
 * hash is a snapshot of `idvec`: a look-up reads nothing else from the map.
 */
#include "surface/colour/colour_map_key_hash.h"

#include <cstdio>
#include <unordered_map>

#include "runtime/trace.h"
#include "surface/log/printed_reports.h"

struct PLIV_CmapKeyHash {
  std::unordered_map<int, int> rows;
};

bool PLIV_DestroyCmapHash(PLIV_COLOR_MAP *SM) {
  if (SM == nullptr || SM->chd == nullptr) return true;
  delete SM->chd;
  SM->chd = nullptr;
  return true;
}

bool PLIV_CreateCmapHash(PLIV_COLOR_MAP *SM) {
  static const char FuncName[] = "PLIV_CreateCmapHash";
  if (SM == nullptr || SM->idvec == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Null colormap or no id vector");
    PLIV_report_printed(MLK_Notice, FuncName, __FILE__, __LINE__, "%s", FuncName);
    DBG_print_stack(stderr);
    return false;
  }
  (void)PLIV_DestroyCmapHash(SM);
  auto *h = new PLIV_CmapKeyHash;
  h->rows.reserve(static_cast<size_t>(SM->N_Col > 0 ? SM->N_Col : 0));
  // emplace leaves an existing key alone: idvec {5, 9, 5} gives 5 -> 0 and 9 -> 1, and row 2
  // cannot be reached by its key.
  for (int i = 0; i < SM->N_Col; ++i) h->rows.emplace(SM->idvec[i], i);
  SM->chd = h;
  return true;
}

int PLIV_CmapKeyRow(const PLIV_COLOR_MAP *SM, int key) {
  if (SM == nullptr || SM->chd == nullptr) return -1;
  const auto it = SM->chd->rows.find(key);
  return it == SM->chd->rows.end() ? -1 : it->second;
}
