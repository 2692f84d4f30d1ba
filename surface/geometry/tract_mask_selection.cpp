/*
 * Flags the tracts of a network that pass through box and ball masks, joined by or, by and, or by
 * a boolean expression over mask letters. PLIV_TractMasksIntersect is the entry point: it returns
 * the stored count while the mask counter matches the object's stamp, else hands over to one of
 * three selectors, which run PLIV_TractMaskIntersect mask by mask and leave the result in
 * TDO->tmask and TDO->N_tmask. The expression path first binds letters to masks in
 * PLIV_PrepMaskEval_Params, then gives the mark vectors to the installed evaluator.
 */
#include "surface/geometry/tract_mask_selection.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/geometry/geometry_upcalls.h"
#include "surface/log/plain_report.h"
#include "surface/tracts/tract_records.h"

namespace {

int n_masks() { return PLIV_geometry_upcalls().tract_masks.N_masks(); }

PLIV_MaskDO *mask_at(int i) { return PLIV_geometry_upcalls().tract_masks.mask(i); }

bool is_shadow(const PLIV_MaskDO *m) { return std::strcmp(m->mtype, "VURAZO") == 0; }

// The counter, or -1 without a viewer (the stored stamp is never trusted).
int mask_state() { return PLIV_geometry_upcalls().tract_masks.mask_state(); }

// An object without a network counts as having no tracts, so callers need not test net before
// sizing or clearing buffers.
int tract_count(PLIV_TractDO *TDO) { return TDO->net != nullptr ? Network_N_tracts(TDO->net, false) : 0; }

}  // namespace

bool PLIV_PrepMaskEval_Params(const char *expr, int N_vals, PLIV_MASK_EVAL_PARAMS **mpar) {
  static const char FuncName[] = "PLIV_PrepMaskEval_Params";
  // *mpar must already point to a parameter block; it is reused from call to call and not
  // allocated here.
  if (expr == nullptr || N_vals <= 0 || mpar == nullptr || *mpar == nullptr) return false;
  PLIV_MASK_EVAL_PARAMS *P = *mpar;
  // The copy is made before the old string is freed, so running out of memory here leaves the
  // previous expression in place.
  char *copy = strdup(expr);
  if (copy == nullptr) {
    PLR_Err("Failure of love or compassion.");
    return false;
  }
  std::free(P->expr);
  P->expr = copy;
  std::memset(P->var_colours, 0, sizeof(P->var_colours));
  std::memset(P->var_used, 0, sizeof(P->var_used));
  // Letters are picked character by character, without parsing: "a & !b" marks a and b and gives
  // the used_letters string "ab".
  for (const char *c = expr; *c; ++c)
    if (*c >= 'a' && *c <= 'z') P->var_used[*c - 'a'] = 1;
  int nu = 0;
  for (int i = 0; i < 26; ++i)
    if (P->var_used[i]) P->used_letters[nu++] = static_cast<char>('a' + i);
  P->used_letters[nu] = '\0';
  // A mark vector holds one byte per tract, so a changed N_vals makes the old ones the wrong size.
  // They are dropped while P->N_vals still has the old value to compare with, and made again
  // below.
  if (N_vals != P->N_vals && P->mark_vectors != nullptr)
    for (int i = 0; i < 26; ++i) {
      std::free(P->mark_vectors[i]);
      P->mark_vectors[i] = nullptr;
    }
  P->N_vals = N_vals;
  if (P->mark_vectors == nullptr) {
    P->mark_vectors = static_cast<unsigned char **>(std::calloc(26, sizeof(unsigned char *)));
    if (P->mark_vectors == nullptr) {
      PLR_Err("Failure of love or compassion.");
      return false;
    }
  }
  for (int i = 0; i < 26; ++i) {
    if (P->var_used[i]) {
      if (P->mark_vectors[i] != nullptr) {
        std::memset(P->mark_vectors[i], 0, static_cast<size_t>(P->N_vals));
      } else if ((P->mark_vectors[i] = static_cast<unsigned char *>(std::calloc(P->N_vals, 1))) == nullptr) {
        PLR_Err("Failure of love or compassion.");
        return false;
      }
    } else {
      std::free(P->mark_vectors[i]);
      P->mark_vectors[i] = nullptr;
    }
  }
  P->mask_id_list[0] = '\0';
  for (int m = 0; m < n_masks(); ++m) {
    const PLIV_MaskDO *mdo = mask_at(m);
    if (mdo == nullptr || is_shadow(mdo)) continue;
    const char v = mdo->varname[0];
    if (v < 'a' || v > 'z') {
      PLR_Warn("Bad variable name: %s", mdo->varname);
      continue;
    }
    const int k = v - 'a';
    if (!P->var_used[k]) {
      P->var_mask_ids[k][0] = '\0';
      continue;
    }
    const char *id = mdo->idcode_str != nullptr ? mdo->idcode_str : "";
    std::snprintf(P->var_mask_ids[k], sizeof(P->var_mask_ids[k]), "%s", id);
    const size_t used = std::strlen(P->mask_id_list);
    // An id is appended only when it is not found in the list yet and still fits with its
    // terminator; otherwise the list stays as it is.
    if (*id && std::strstr(P->mask_id_list, id) == nullptr && used + std::strlen(id) < sizeof(P->mask_id_list))
      std::memcpy(P->mask_id_list + used, id, std::strlen(id) + 1);
    if (mdo->init_col != nullptr)
      for (int c = 0; c < 4; ++c) {
        // Colour parts from 0 to 1 become bytes, clamped at both ends and truncated: 0.5 gives
        // 127.5 and is stored as 127, while 2.0 gives 510 and is stored as 255.
        const float v255 = mdo->init_col[c] * 255.0f;
        P->var_colours[4 * k + c] = static_cast<unsigned char>(v255 > 255.0f ? 255 : (v255 < 0.0f ? 0 : v255));
      }
  }
  return true;
}

// Tests the points of each tract, not the segments between them, and stops at the first point
// found inside a shape.
int PLIV_TractMaskIntersect(PLIV_TractDO *TDO, const PLIV_MaskDO *MDO, unsigned char **ptmask) {
  static const char FuncName[] = "PLIV_TractMaskIntersect";
  if (TDO == nullptr || MDO == nullptr || ptmask == nullptr) return -1;
  if (is_shadow(MDO)) return 0;
  bool round = false;
  if (strcasecmp(MDO->mtype, "ball") == 0 || strcasecmp(MDO->mtype, "sphere") == 0) {
    round = true;
  } else if (strcasecmp(MDO->mtype, "box") != 0 && strcasecmp(MDO->mtype, "cube") != 0) {
    PLR_Err("Not ready for mask type %s", MDO->mtype);
    return 0;
  }
  VANDREL_NETWORK *net = TDO->net;
  if (net == nullptr || MDO->cen == nullptr || MDO->hdim == nullptr) return 0;
  int n_new = 0;
  for (int s = 0; s < MDO->N_obj; ++s) {
    // cen and hdim hold three floats per shape, so one mask can carry several shapes; a point in
    // any of them is enough.
    const float *c = MDO->cen + 3 * s, *h = MDO->hdim + 3 * s;
    for (int b = 0; b < net->N_bundles; ++b) {
      const VANDREL_BUNDLE *bun = net->bundles[b];
      if (bun == nullptr) continue;
      for (int t = 0; t < bun->N_tracts; ++t) {
        const VANDREL_TRACT *tr = bun->tracts + t;
        const int k = Network_TB_to_1T(net, t, b);
        // A tract flagged by an earlier shape, or by an earlier mask that shares the array, is
        // passed over. This saves work and keeps the result a count of new flags only.
        if (k < 0 || (*ptmask != nullptr && (*ptmask)[k])) continue;
        if (tr->N_coords < 3 || tr->pts == nullptr) continue;
        for (int p = 0; p + 2 < tr->N_coords; p += 3) {
          const float *q = tr->pts + p;
          const float dx = q[0] - c[0], dy = q[1] - c[1], dz = q[2] - c[2];
          // Strict comparisons leave the faces outside: with centre 10 and half size 5, x = 14.9
          // passes and x = 15 does not. The negated form also rejects NaN coordinates. A ball goes
          // through this cheaper test too, before its radius h[0] is tried.
          if (!(std::fabs(dx) < h[0] && std::fabs(dy) < h[1] && std::fabs(dz) < h[2])) continue;
          if (round) {
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (!(std::sqrt(static_cast<double>(d2)) < static_cast<double>(h[0]))) continue;
          }
          // The array is made at the first hit, so a mask that holds no tract leaves a null
          // *ptmask null.
          if (*ptmask == nullptr) {
            const int nt = tract_count(TDO);
            *ptmask = nt > 0 ? static_cast<unsigned char *>(std::calloc(static_cast<size_t>(nt), 1)) : nullptr;
            if (*ptmask == nullptr) {
              PLR_Err("Failed to allocate for %d tracts", nt);
              return n_new;
            }
          }
          (*ptmask)[k] = 1;
          ++n_new;
          break;
        }
      }
    }
  }
  return n_new;
}

namespace {

// Or and and selections have no per-tract colours, so those left by an earlier expression are
// released and their use is switched off.
void drop_colours(PLIV_TractDO *TDO) {
  std::free(TDO->tcols);
  TDO->tcols = nullptr;
  TDO->UseTcols = 0;
}

// The masks share one flag array and each call reports only new flags, so the sum counts no tract
// twice: masks holding tracts {1, 2} and {2, 3} add 2 and 1, giving 3.
int select_or(PLIV_TractDO *TDO, int stamp) {
  const int nt = tract_count(TDO);
  if (TDO->tmask != nullptr && nt > 0) std::memset(TDO->tmask, 0, static_cast<size_t>(nt));
  TDO->N_tmask = 0;
  drop_colours(TDO);
  for (int m = 0; m < n_masks(); ++m) {
    const PLIV_MaskDO *mdo = mask_at(m);
    if (mdo == nullptr || is_shadow(mdo)) continue;
    const int n = PLIV_TractMaskIntersect(TDO, mdo, &TDO->tmask);
    if (n > 0) TDO->N_tmask += n;
  }
  TDO->MaskStateID = stamp;
  return TDO->N_tmask;
}

// Each mask is tested into a zeroed scratch array that is then folded into tmask: masks holding
// {1, 2, 3} and {2, 3, 4} leave {2, 3}. The number selected is counted at the end, because the
// per-mask results do not add up to it.
int select_and(PLIV_TractDO *TDO, int stamp) {
  static const char FuncName[] = "PLIV_TractMasksIntersect";
  const int nt = tract_count(TDO);
  TDO->N_tmask = 0;
  drop_colours(TDO);
  if (nt <= 0) {
    TDO->MaskStateID = stamp;
    return 0;
  }
  unsigned char *scratch = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(nt), 1));
  if (scratch == nullptr) {
    PLR_Crit("Failed to allocate");
    return 0;
  }
  bool first = true;
  for (int m = 0; m < n_masks(); ++m) {
    const PLIV_MaskDO *mdo = mask_at(m);
    // The shadow mask has to be passed over here, since the intersection returns 0 for it and the
    // next test would take that as an empty conjunction.
    if (mdo == nullptr || is_shadow(mdo)) continue;
    if (PLIV_TractMaskIntersect(TDO, mdo, &scratch) <= 0) {
      // An empty conjunction: nothing selected, and evaluated again next time.
      if (TDO->tmask != nullptr) std::memset(TDO->tmask, 0, static_cast<size_t>(nt));
      std::free(scratch);
      TDO->N_tmask = 0;
      return 0;
    }
    if (first) {
      // Ownership of the first mask's scratch array passes to tmask, and a new array takes its
      // place for the masks that follow.
      std::free(TDO->tmask);
      TDO->tmask = scratch;
      scratch = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(nt), 1));
      if (scratch == nullptr) {
        PLR_Crit("Failed to allocate");
        return 0;
      }
      first = false;
    } else {
      for (int k = 0; k < nt; ++k) TDO->tmask[k] = TDO->tmask[k] && scratch[k];
      // Flags left over from this mask would make the next intersection skip those tracts and
      // would count as hits of that mask.
      std::memset(scratch, 0, static_cast<size_t>(nt));
    }
  }
  std::free(scratch);
  // With first still set no mask took part, so flags of an earlier selection are cleared.
  if (TDO->tmask != nullptr && first) std::memset(TDO->tmask, 0, static_cast<size_t>(nt));
  if (TDO->tmask != nullptr)
    for (int k = 0; k < nt; ++k) TDO->N_tmask += TDO->tmask[k] ? 1 : 0;
  TDO->MaskStateID = stamp;
  return TDO->N_tmask;
}

int select_expr(PLIV_TractDO *TDO, const char *expr, int stamp) {
  static const char FuncName[] = "PLIV_TractMasksIntersect";
  const int nt = tract_count(TDO);
  auto *P = static_cast<PLIV_MASK_EVAL_PARAMS *>(TDO->MaskEvalParams);
  // The block stays with the tract object, so its mark vectors can be reused by the next
  // evaluation.
  if (P == nullptr) TDO->MaskEvalParams = P = PLIV_AllocMaskEval_Params();
  if (P == nullptr || !PLIV_PrepMaskEval_Params(expr, nt, &P)) {
    PLR_Err("Failed to prep eval params");
    return 0;
  }
  int found = 0;
  for (const char *l = P->used_letters; *l; ++l) {
    const int k = *l - 'a';
    const PLIV_MaskDO *mdo =
        P->var_mask_ids[k][0] ? PLIV_geometry_upcalls().tract_masks.find_mask(P->var_mask_ids[k]) : nullptr;
    if (mdo == nullptr) {
      char msg[160];
      std::snprintf(msg, sizeof msg, "Variable %c has no mask associated with it.Expression usage turned off", *l);
      // The viewer's hook prints the error, logs it and turns the expression
      // off; without a viewer the error is only printed.
      PLIV_geometry_upcalls().tract_masks.expression_off(msg);
      return 0;
    }
    // Preparation left a zeroed vector for each used letter, so the marks go straight into it and
    // no array is made inside the call.
    const int n = PLIV_TractMaskIntersect(TDO, mdo, &P->mark_vectors[k]);
    if (n > 0) found += n;
  }
  if (found == 0) return TDO->N_tmask;
  if (TDO->tmask == nullptr) TDO->tmask = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(nt), 1));
  if (TDO->tcols == nullptr) TDO->tcols = static_cast<unsigned char *>(std::calloc(4 * static_cast<size_t>(nt), 1));
  if (TDO->tmask == nullptr || TDO->tcols == nullptr) {
    PLR_Crit("Failed to allocate");
    return 0;
  }
  TDO->UseTcols = 1;
  // Vectors are passed for all 26 letters, indexed by letter minus 'a'; those of letters absent
  // from the expression are null.
  if (!PLIV_geometry_upcalls().tract_masks.bool_mask_eval(nt, 26, P->mark_vectors, P->expr, TDO->tmask, P->var_colours,
                                                          TDO->tcols)) {
    PLR_Err("Failed to evaluate expr");
    return 0;
  }
  TDO->N_tmask = 0;
  for (int k = 0; k < nt; ++k) TDO->N_tmask += TDO->tmask[k] ? 1 : 0;
  TDO->MaskStateID = stamp;
  return TDO->N_tmask;
}

}  // namespace

void PLIV_TractMaskExpressionOffWithoutViewer(const char *message) {
  static const char FuncName[] = "PLIV_TractMasksIntersect";
  PLR_Err("%s", message);
}

// A linear search through the hooks' masks; entries without an identifier are passed over, and the
// first match wins.
PLIV_MaskDO *PLIV_TractMaskByIdWithoutViewer(const char *idcode) {
  if (idcode == nullptr) return nullptr;
  for (int m = 0; m < n_masks(); ++m) {
    PLIV_MaskDO *c = mask_at(m);
    if (c != nullptr && c->idcode_str != nullptr && std::strcmp(c->idcode_str, idcode) == 0) return c;
  }
  return nullptr;
}

int PLIV_TractMasksIntersect(PLIV_TractDO *TDO, const char *expr) {
  if (TDO == nullptr) return -1;
  if (expr == nullptr || expr[0] == '\0') expr = "or";
  const int stamp = mask_state();
  // A negative stamp means there is no counter to compare with, so the selection is then evaluated
  // on every call.
  if (stamp >= 0 && TDO->MaskStateID == stamp) return TDO->N_tmask;
  if (strcasecmp(expr, "or") == 0) return select_or(TDO, stamp);
  if (strcasecmp(expr, "and") == 0) return select_and(TDO, stamp);
  return select_expr(TDO, expr, stamp);
}
