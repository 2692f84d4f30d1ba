/*
 * Allocates and releases the mask expression record together with the buffers it owns.
 */
#include "surface/objects/mask_eval_params.h"

#include <cstdlib>

PLIV_MASK_EVAL_PARAMS *PLIV_AllocMaskEval_Params(void) {
  return static_cast<PLIV_MASK_EVAL_PARAMS *>(std::calloc(1, sizeof(PLIV_MASK_EVAL_PARAMS)));
}

void PLIV_FreeMaskEval_Params(void *params) {
  auto *p = static_cast<PLIV_MASK_EVAL_PARAMS *>(params);
  if (p == nullptr) return;
  // The slot array stays null until filled; null slots within it are harmless to free.
  if (p->mark_vectors != nullptr)
    for (int i = 0; i < 26; ++i) std::free(p->mark_vectors[i]);
  std::free(p->mark_vectors);
  std::free(p->expr);
  std::free(p);
}
