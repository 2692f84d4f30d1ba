// The node mask of the selection's expression.
#include "viewer/colour_panel/selection_node_mask.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/editing/calculator_masks.h"
#include "runtime/pliv_env.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/debug_lines.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/common_fields.h"
#include "viewer/records/draw_patches.h"

namespace {

const char kVariable[] = "PLIV_TEMP_NODE_CMASK_EXPR";

// Replaces *slot by a copy of text (null: no text).
void set_text(char **slot, const char *text) {
  std::free(*slot);
  *slot = text != nullptr ? strdup(text) : nullptr;
}

// Every "$SEL" of expr replaced by value.
std::string with_selection(const std::string &expr, const std::string &value) {
  static const std::string kSel = "$SEL";
  std::string out;
  size_t from = 0;
  for (size_t at = expr.find(kSel); at != std::string::npos; at = expr.find(kSel, from)) {
    out.append(expr, from, at - from);
    out += value;
    from = at + kSel.size();
  }
  out.append(expr, from, std::string::npos);
  return out;
}

// Frees the record's mask; true when there was one.
bool free_mask(PLIV_DrawMasks *DW) {
  if (DW->nodemask == nullptr) return false;
  std::free(DW->nodemask);
  DW->nodemask = nullptr;
  DW->N_nodemask = 0;
  return true;
}

// Drops the record's mask and forgets its expression; the drawing then
// shows the whole surface again.
void drop_mask(PLIV_DrawMasks *DW) {
  if (free_mask(DW)) ++DW->regenID;
  set_text(&DW->last_cmask_exp, nullptr);
}

bool evaluate(PLIV_SurfaceObject *SO, const char *expr) {
  static const char FuncName[] = "PLIV_SelectionNodeMask";
  if (SO->DW == nullptr) SO->DW = PLIV_NewDrawMasks(SO->idcode_str != nullptr ? SO->idcode_str : "");
  PLIV_DrawMasks *DW = SO->DW;
  if (DW == nullptr) return false;
  set_text(&DW->user_exp, expr);
  float I = 0;
  // Without a value at the selection the expression is evaluated as it stands.
  std::string work = expr;
  if (!PLIV_GetValuesAtSelection(SO, true, &I, nullptr, nullptr) || !std::isfinite(I) ||
      std::fabs(I) >= 2147483647.0f) {
    PLIV_SL_Debug("Failed to get selection!");
  } else {
    char value[16];
    std::snprintf(value, sizeof value, "%d", static_cast<int>(I));
    work = with_selection(expr, value);
  }
  set_text(&DW->cmask_exp, work.c_str());
  if (DW->last_cmask_exp != nullptr && work == DW->last_cmask_exp) {
    PLIV_SL_Debug("No re-eval last_cmask_exp: %s", work.c_str());
    return DW->nodemask != nullptr;
  }
  PLIV_SL_Debug("Evaluating %s", work.c_str());
  // The last expression names the mask held; a failure leaves none.
  int n = 0;
  unsigned char *mask = EDT_calcmask(work.c_str(), &n, SO->N_Node);
  if (mask == nullptr) {
    PLIV_SL_Err("Failed to setup mask with %s", work.c_str());
    drop_mask(DW);
    return false;
  }
  if (n != SO->N_Node) {
    PLIV_SL_Err("Bigus calamitous!\nlength of mask (%d) != SO->N_Node (%d).\n", n, SO->N_Node);
    std::free(mask);
    drop_mask(DW);
    return false;
  }
  free_mask(DW);
  int on = 0;
  for (int k = 0; k < n; ++k) on += mask[k] != 0;
  DW->nodemask = mask;
  DW->N_nodemask = on;
  set_text(&DW->last_cmask_exp, work.c_str());
  ++DW->regenID;
  PLIV_SL_Debug("OK, %d non zeros, regenID %d", on, DW->regenID);
  return true;
}

}  // namespace

bool PLIV_SelectionNodeMask(void *ado) {
  static const char FuncName[] = "PLIV_SelectionNodeMask";
  if (ado == nullptr || PLIVg_CF == nullptr || !PLIVg_CF->DeveloperMode || *static_cast<int *>(ado) != SO_type)
    return false;
  const char *expr = PLIV_EnvVal(kVariable);
  if (expr == nullptr || *expr == '\0') return false;
  PLIV_SL_Debug("LocalHead Temp ON");
  const bool ok = evaluate(static_cast<PLIV_SurfaceObject *>(ado), expr);
  PLIV_SL_Debug("LocalHead Temp OFF");
  return ok;
}
