// The record in which a tract object keeps the preparation of its mask
// expression between calls (surface/geometry/tract_mask_selection.h fills
// it); the tract object owns it and frees it with the object.
#pragma once

// Kept between calls by the expression path (one per tract object).
typedef struct {
  int N_vals;                         // length of every mark vector
  unsigned char var_colours[26 * 4];  // RGBA of the mask bound to each letter
  unsigned char var_used[26];         // 1 when the letter occurs in the expression
  char var_mask_ids[26][51];          // identifier of the mask bound to each used letter
  char mask_id_list[1326];            // identifiers of the bound masks run together, each once
  char used_letters[27];              // the used letters in alphabetical order
  unsigned char **mark_vectors;       // 26 slots: per used letter, N_vals flags of its tracts
  char *expr;                         // copy of the expression last prepared
} PLIV_MASK_EVAL_PARAMS;

// A new, zeroed record (null when memory runs out); the caller frees it
// with PLIV_FreeMaskEval_Params, which also takes null.
PLIV_MASK_EVAL_PARAMS *PLIV_AllocMaskEval_Params(void);
void PLIV_FreeMaskEval_Params(void *params);
