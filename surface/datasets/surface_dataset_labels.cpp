/*
 * Finds the text that names a column by cutting a ";"-joined attribute at the column's position,
 * with fall-backs when the part is missing. The static, list and search functions all build on
 * PLIV_DsetColLabelCopy, so they agree on what a column is called. Results are heap copies for the
 * caller to free, except those of the rotating static buffers. These buffers and their counter are
 * shared without a lock, so they suit a single thread.
 */
#include "surface/datasets/surface_dataset_labels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_rowtype.h"
#include "runtime/sub_strings.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

char label_buffers[5][65];
// Slot handed out last. It is advanced before use, so the first call gets slot 1 and the sixth
// call overwrites it.
int label_buffer = 0;

// Column 2 with text "bone" gives "2: bone" with the flag set and "bone" without. The copy comes
// from strdup, so free() is the right way to release it.
char *with_prefix(int icol, int addcolnum, const char *text) {
  std::string out = addcolnum ? std::to_string(icol) + ": " : std::string();
  out += text;
  return strdup(out.c_str());
}

// The joined text is the first string of the element's first column. Type and length are checked
// first, because the cast to char ** is valid just for a string column with a row. The result
// still belongs to the element.
const char *stored_text(const NI_element *nel) {
  if (nel == nullptr || nel->vec_num < 1 || nel->vec_type[0] != NI_STRING || nel->vec_len < 1) return nullptr;
  return static_cast<char **>(nel->vec[0])[0];
}

bool column_ok(const PLIV_DSET *dset, int icol) {
  return dset != nullptr && dset->dnel != nullptr && icol >= 0 && icol < dset->dnel->vec_num;
}

}  // namespace

char *PLIV_DsetColLabelCopy(const PLIV_DSET *dset, int icol, int addcolnum) {
  ENTRY("PLIV_DsetColLabelCopy");
  if (!column_ok(dset, icol)) return nullptr;
  const NI_element *labs = dset->ngr ? PLIV_FindNgrAttributeElement(dset->ngr, "COLMS_LABS") : nullptr;
  if (labs == nullptr) return with_prefix(icol, addcolnum, "no_label");
  const char *cs = stored_text(labs);
  if (char *part = cs ? PLIV_Get_Sub_String(cs, ";", icol) : nullptr) {
    char *out = with_prefix(icol, addcolnum, part);
    std::free(part);
    return out;
  }
  // The group cannot be null here: the labels element was found through it.
  for (const char *name : {"label", "filename", "dset_type"})
    if (const char *v = NI_get_attribute(dset->ngr, name)) return with_prefix(icol, addcolnum, v);
  return with_prefix(icol, addcolnum, "bone");
}

char *PLIV_DsetColLabel_static(const PLIV_DSET *dset, int icol) {
  label_buffer = (label_buffer + 1) % 5;
  char *buf = label_buffers[label_buffer];
  buf[0] = '\0';
  if (char *lab = PLIV_DsetColLabelCopy(dset, icol, 0)) {
    std::snprintf(buf, 64, "%s", lab);
    std::free(lab);
  }
  return buf;
}

char **PLIV_AllDsetColLabels(const PLIV_DSET *dset) {
  if (dset == nullptr || dset->dnel == nullptr) return nullptr;
  const int n = dset->dnel->vec_num;
  // One slot more than there are columns, zeroed, so the array ends in the null that
  // PLIV_FreeAllDsetColLabels stops at. With no columns it holds just that null.
  auto **all = static_cast<char **>(std::calloc(size_t(n) + 1, sizeof(char *)));
  if (all == nullptr) return nullptr;
  for (int k = 0; k < n; ++k) all[k] = PLIV_DsetColLabelCopy(dset, k, 0);
  return all;
}

char **PLIV_FreeAllDsetColLabels(char **labels) {
  if (labels == nullptr) return nullptr;
  for (char **p = labels; *p != nullptr; ++p) std::free(*p);
  std::free(labels);
  return nullptr;
}

int PLIV_FindDsetColLabeled(const PLIV_DSET *dset, const char *label) {
  ENTRY("PLIV_FindDsetColLabeled");
  static const char FuncName[] = "PLIV_FindDsetColLabeled";
  const NI_element *labs =
      (dset != nullptr && dset->ngr != nullptr) ? PLIV_FindNgrAttributeElement(dset->ngr, "COLMS_LABS") : nullptr;
  if (label == nullptr || labs == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return -1;
  }
  const char *cs = stored_text(labs);
  // Cheap rejection before copying labels: a text that occurs nowhere in the joined string cannot
  // be one of its parts. A hit proves little, so the loop compares whole labels: "a" in "ab;a"
  // passes here and gives column 1.
  if (cs == nullptr || std::strstr(cs, label) == nullptr || dset->dnel == nullptr) return -1;
  for (int k = 0; k < dset->dnel->vec_num; ++k) {
    char *lab = PLIV_DsetColLabelCopy(dset, k, 0);
    const bool same = lab != nullptr && std::strcmp(lab, label) == 0;
    std::free(lab);
    if (same) return k;
  }
  return -1;
}

char *PLIV_DsetColStringAttrCopy(const PLIV_DSET *dset, int icol, int addcolnum, const char *attrname) {
  ENTRY("PLIV_DsetColStringAttrCopy");
  if (!column_ok(dset, icol) || attrname == nullptr || dset->ngr == nullptr) return nullptr;
  // Unlike labels, attributes have no fall-back: a missing element or part gives null.
  const char *cs = stored_text(PLIV_FindNgrAttributeElement(dset->ngr, attrname));
  char *part = cs ? PLIV_Get_Sub_String(cs, ";", icol) : nullptr;
  if (part == nullptr) return nullptr;
  char *out = with_prefix(icol, addcolnum, part);
  std::free(part);
  return out;
}

char *PLIV_ColLabelCopy(const NI_element *nel, int icol, int addcolnum) {
  ENTRY("PLIV_ColLabelCopy");
  if (nel == nullptr || icol < 0) return nullptr;
  // Kept in a variable so that the pointer in the list below stays valid through the loop.
  const std::string key = "LabelCol_" + std::to_string(icol);
  for (const char *name : {key.c_str(), "label", "filename"})
    if (const char *v = NI_get_attribute(nel, name)) return with_prefix(icol, addcolnum, v);
  return with_prefix(icol, addcolnum, nel->name ? nel->name : "bone");
}
