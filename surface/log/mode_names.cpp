/*
 * Turns small mode and relation codes into constant texts, and draw-mask texts back into codes.
 * The kinship and mask tables begin at code -1, so each lookup checks the range and then reads
 * slot code + 1. The two mask tables run in parallel and must keep the same order.
 */
#include "surface/log/mode_names.h"

#include <cstring>

namespace {

const char *const kinship_texts[11] = {
    "Code Error",
    "Surfaces domains not related",
    "Surfaces are the same (identical idcodes)",
    "Surface 1 is the local domain parent of Surface 2",
    "Surface 2 is the local domain parent of Surface 1",
    "Surfaces have same domain grandparent",
    "Flag for nuclear family flag limit",
    "Surface 1 is the domain grandparent of Surface 2",
    "Surface 2 is the domain grandparent of Surface 1",
    "Surfaces have the same domain grandparent.",
    "Surfaces have the same number of nodes.",
};

// Indexed by code + 1, codes -1 to 6.
const char *const mask_labels[8] = {
    "err",  "All DOs", "node + 3 Neighb. Layers", "node + 2 Neighb. Layers", "node + 1 Neighb. Layer",
    "node", "no DOs",  "Number of mask modes",
};
const char *const mask_keys[8] = {"err", "all", "node+3", "node+2", "node+1", "node", "nothing", "n_mask_modes"};

}  // namespace

const char *PLIV_ColMixModeString(int mode) {
  switch (mode) {
    case 1: return "MOD1";
    case 0: return "ORIG";
    // -1 has its own text, which sets it apart from values outside the known modes, such as 2.
    case -1: return "BadMode";
    default: return "VeryBadMode";
  }
}

const char *PLIV_DomainKinships_String(int code) {
  if (code < -1 || code > 9) return "Should not see this";
  // Code 9 reads slot 10, the last one; code -1 reads slot 0, "Code Error".
  return kinship_texts[code + 1];
}

const char *PLIV_DO_DrawMask_Code2Name(int code) {
  if (code < SW_DrawMask_err || code > SW_N_DrawMask) return "errerrerr";
  // Code 1 reads slot 2, "node + 3 Neighb. Layers", whose keyword in the other table is "node+3".
  return mask_labels[code + 1];
}

const char *PLIV_DO_DrawMask_Code2Key(int code) {
  if (code < SW_DrawMask_err || code > SW_N_DrawMask) return "errerrerr";
  return mask_keys[code + 1];
}

int PLIV_DO_DrawMask_Name2Code(const char *name) {
  if (name == nullptr) return SW_DrawMask_err;
  // The scan starts at code 0 because "err" would give -1 anyway. No text stands for two different
  // codes, so the search order does not affect the result.
  for (int code = SW_DrawMask_All; code <= SW_N_DrawMask; ++code)
    if (std::strcmp(name, mask_keys[code + 1]) == 0 || std::strcmp(name, mask_labels[code + 1]) == 0) return code;
  return SW_DrawMask_err;
}
