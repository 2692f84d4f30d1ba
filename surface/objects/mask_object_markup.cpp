/*
 * Converts masks to "Mask" markup elements and back. Writing stores the initial colours and the
 * dimming factor but not the dimmed colours, which reading computes again from those two. Reading
 * checks name, type and shape count before it allocates, then passes each number list through one
 * helper that zero-fills, parses and validates. A refusal after allocation frees the mask, and the
 * variable name is assigned only once nothing can fail, because that step can change another mask.
 */
#include "surface/objects/mask_object_markup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/text_tools.h"
#include "surface/log/plain_report.h"
#include "surface/objects/mask_object_parameters.h"

namespace {

// Shapes a single element may describe; far beyond any real mask.
constexpr int kMaxShapes = 100000;

// Six decimals are kept, so 0.0000004 is written as 0.000000 and comes back as 0. The largest
// float needs 39 digits before the point, which fits the buffer together with blank, sign, point
// and decimals.
std::string number_list(const float *v, int n) {
  std::string s;
  char one[64];
  for (int i = 0; i < n; ++i) {
    snprintf(one, sizeof one, " %f", v[i]);
    s += one;
  }
  return s;
}

// Reads the list attribute `name` into out (n values, zeros first).  A
// one-shape element takes as many values as there are (extra ones
// ignored); a list of several shapes must hold all n.  False after a
// message for a short multi-shape list or a value that is not finite.
bool read_list(const NI_group *ngr, const char *name, float *out, int n, bool exact) {
  static const char FuncName[] = "PLIV_NIMDO_to_MDO";
  // An absent attribute counts as success and leaves these zeros, even for a mask of several
  // shapes; the length check below applies only to a list that is there.
  for (int i = 0; i < n; ++i) out[i] = 0.0f;
  const char *text = NI_get_attribute(ngr, name);
  if (text == nullptr) return true;
  int nread = 0;
  float *v = static_cast<float *>(PLIV_strtol_vec(text, n, &nread, 3, nullptr));
  if (v == nullptr) {  // a failed allocation: going on would return a size-0 shape at the origin as a good mask
    PLR_Err("Failed to read %s", name);
    return false;
  }
  bool ok = true;
  // Values are copied before the verdict, so out may hold bad numbers when this returns false; the
  // caller then discards the whole mask.
  for (int i = 0; i < nread; ++i) {
    if (!std::isfinite(v[i])) ok = false;
    out[i] = v[i];
  }
  free(v);
  if (!ok) {
    PLR_Err("Attribute %s holds a value that is not a finite number", name);
    return false;
  }
  // Two shapes need 6 centre values, and 5 are refused. For one shape a short list passes: "10" as
  // hdim becomes (10, 0, 0).
  if (exact && nread != n) {
    PLR_Err("Attribute %s holds %d values where %d were expected", name, nread, n);
    return false;
  }
  return true;
}

}  // namespace

NI_group *PLIV_MDO_to_NIMDO(const PLIV_MaskDO *mdo, NI_group *group) {
  static const char FuncName[] = "PLIV_MDO_to_NIMDO";
  if (mdo == nullptr) return nullptr;
  if (mdo->mtype[0] == '\0') {
    PLR_Err("NULL mtype");
    return nullptr;
  }
  const int n = mdo->N_obj;
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "Mask");
  NI_set_attribute(ngr, "idcode_str", mdo->idcode_str);
  NI_set_attribute(ngr, "label", mdo->Label);
  NI_set_attribute(ngr, "mtype", mdo->mtype);
  // Left out for a single shape, which is what the reader assumes when the attribute is missing.
  if (n > 1) NI_set_attribute(ngr, "N_obj", std::to_string(n).c_str());
  NI_set_attribute(ngr, "cen", number_list(mdo->cen, 3 * n).c_str());
  NI_set_attribute(ngr, "hdim", number_list(mdo->hdim, 3 * n).c_str());
  NI_set_attribute(ngr, "init_cen", number_list(mdo->init_cen, 3 * n).c_str());
  NI_set_attribute(ngr, "init_hdim", number_list(mdo->init_hdim, 3 * n).c_str());
  // init_col is null for masks read from tables without colour columns. Leaving the attribute out
  // would give zeros on reading, that is black with alpha 0, so white is spelled out for each
  // shape.
  if (mdo->init_col != nullptr) {
    NI_set_attribute(ngr, "init_col", number_list(mdo->init_col, 4 * n).c_str());
  } else {
    std::string white;
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < n; ++i) white += number_list(one, 4);
    NI_set_attribute(ngr, "init_col", white.c_str());
  }
  char buf[64];
  snprintf(buf, sizeof buf, "%f", mdo->dim);
  NI_set_attribute(ngr, "dim", buf);
  snprintf(buf, sizeof buf, "%d", mdo->trans);
  NI_set_attribute(ngr, "trans", buf);
  NI_set_attribute(ngr, "varname", mdo->varname);
  if (mdo->Parent_idcode_str != nullptr) NI_set_attribute(ngr, "Parent_idcode_str", mdo->Parent_idcode_str);
  if (group != nullptr) NI_add_to_group(group, ngr);
  return ngr;
}

PLIV_MaskDO *PLIV_NIMDO_to_MDO(const NI_group *ngr) {
  static const char FuncName[] = "PLIV_NIMDO_to_MDO";
  // Advances only when an element has no label, giving "Lmsk0", "Lmsk1" and so on for the life of
  // the process.
  static int label_counter = 0;
  if (ngr == nullptr || NI_element_type(ngr) != NI_GROUP_TYPE || ngr->name == nullptr || strcmp(ngr->name, "Mask") != 0)
    return nullptr;
  const char *mtype = NI_get_attribute(ngr, "mtype");
  if (mtype == nullptr || (strcmp(mtype, "ball") != 0 && strcmp(mtype, "box") != 0 && strcmp(mtype, "cube") != 0 &&
                           strcmp(mtype, "sphere") != 0)) {
    PLR_Err("Unexpected mtype %s", mtype ? mtype : "NULL");
    return nullptr;
  }
  int n = 1;
  if (const char *nobj = NI_get_attribute(ngr, "N_obj")) {
    char *end = nullptr;
    const long v = strtol(nobj, &end, 10);
    // The upper bound also catches text that overflows strtol, and keeps the later products 3 * n
    // and 4 * n, at most 400000, well inside an int.
    if (end == nobj || v < 1 || v > kMaxShapes) {
      PLR_Err("Bad N_obj %s", nobj);
      return nullptr;
    }
    n = static_cast<int>(v);
  }
  std::string label;
  if (const char *l = NI_get_attribute(ngr, "label"))
    label = l;
  else
    label = "Lmsk" + std::to_string(label_counter++);

  // The stored code goes in as the parent code, so label "A" with stored code "X" is hashed from
  // "A_X". The last argument asks for colour arrays, which the code below writes without testing
  // for null.
  PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(n, label.c_str(), label.c_str(), NI_get_attribute(ngr, "idcode_str"), 1);
  if (mdo == nullptr) {
    PLR_Err("Failed in PLIV_Allocate_MaskDO.");
    return nullptr;
  }
  // Frees the mask together with whatever parts it has so far; use it for each failure from here
  // on.
  auto refuse = [&]() -> PLIV_MaskDO * {
    PLIV_free_MaskDO(mdo);
    return nullptr;
  };
  (void)PLIV_Set_MaskDO_Type(mdo, mtype);
  if (!PLIV_AddMaskSaux(mdo)) {
    PLR_Err("Failed to add Mask Saux");
    return refuse();
  }
  const bool exact = n > 1;
  if (!read_list(ngr, "init_cen", mdo->init_cen, 3 * n, exact) ||
      !read_list(ngr, "init_hdim", mdo->init_hdim, 3 * n, exact) || !read_list(ngr, "cen", mdo->cen, 3 * n, exact) ||
      !read_list(ngr, "hdim", mdo->hdim, 3 * n, exact))
    return refuse();
  // Runs after all four lists are read, since it looks at the current and the initial sizes
  // together. Zero is accepted.
  for (int i = 0; i < 3 * n; ++i)
    if (mdo->hdim[i] < 0.0f || mdo->init_hdim[i] < 0.0f) {
      PLR_Err("Negative half-dimension in mask %s", label.c_str());
      return refuse();
    }
  const char *dim = NI_get_attribute(ngr, "dim");
  // A missing dim replaces the allocator's 0.5 with 0, which draws the mask black while init_col
  // keeps its colours.
  mdo->dim = dim != nullptr ? static_cast<float>(strtod(dim, nullptr)) : 0.0f;
  if (!std::isfinite(mdo->dim)) {
    PLR_Err("Bad dim %s in mask %s", dim, label.c_str());
    return refuse();
  }
  // Has to follow the reading of dim, because the drawn colours below are the initial ones
  // multiplied by it; alpha is copied undimmed.
  if (!read_list(ngr, "init_col", mdo->init_col, 4 * n, exact)) return refuse();
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) mdo->dcolv[4 * i + k] = mdo->init_col[4 * i + k] * mdo->dim;
    mdo->dcolv[4 * i + 3] = mdo->init_col[4 * i + 3];
  }
  // A missing mode gives 0, not the allocator's 9. Naming comes after every check because a letter
  // held by a registered mask is taken from it, and a refused element must not cause that.
  const char *trans = NI_get_attribute(ngr, "trans");
  mdo->trans = trans != nullptr ? atoi(trans) : 0;
  (void)PLIV_MDO_SetVarName(mdo, NI_get_attribute(ngr, "varname"));
  return mdo;
}
