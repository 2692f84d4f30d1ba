/*
 * Copies the attributes of one source column, or of the whole dataset, from src to dst, limited to
 * the names in list. A first pass over the source group copies TR and nested groups at once and
 * collects the matching attribute elements; a second pass parses each collected name, finds or
 * creates its counterpart in dst and fills it. An error in the second pass ends the copy, what was
 * already copied stays, and the result is still true; false means a missing record or group.
 */
#include "surface/datasets/surface_dataset_attribute_copy.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "markup/ni_columns.h"
#include "runtime/trace.h"
#include "surface/datasets/label_table_groups.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_series_attributes.h"

namespace {

bool selected(char *const *list, const char *name, int isrc) {
  int pos = 0;
  // A null list selects everything; with a list, a part without a name is never selected.
  return list == nullptr || (name != nullptr && PLIV_FindInAttrList(list, name, isrc, &pos));
}

// An attribute element from a file: rows, filled rows and columns that can
// be read as they claim.
bool readable(const NI_element *a) {
  if (a->vec_len < 0 || a->vec_num < 0 || a->vec_filled < 0 || a->vec_filled > a->vec_len) return false;
  if (a->vec_num > 0 && (a->vec == nullptr || a->vec_type == nullptr)) return false;
  for (int i = 0; i < a->vec_num; ++i)
    if (a->vec_len > 0 && a->vec[i] == nullptr) return false;
  return true;
}

}  // namespace

bool PLIV_CopyDsetAttributes(PLIV_DSET *src, PLIV_DSET *dst, char *const *list, int isrc, int idst) {
  ENTRY("PLIV_CopyDsetAttributes");
  static const char FuncName[] = "PLIV_CopyDsetAttributes";
  if (src == nullptr || src->ngr == nullptr || dst == nullptr || dst->ngr == nullptr) return false;

  std::vector<NI_element *> picked;
  NI_group *sg = src->ngr;
  for (int i = 0; i < sg->part_num; ++i) {
    const int kind = sg->part_typ[i];
    if (kind == NI_ELEMENT_TYPE) {
      auto *nel = static_cast<NI_element *>(sg->part[i]);
      if (PLIV_isDsetNelAttr(nel)) {
        const char *an = NI_get_attribute(nel, "atr_name");
        if (an != nullptr && selected(list, an, isrc)) picked.push_back(nel);
      } else if (nel == src->dnel && selected(list, "TR", isrc)) {
        // The time step is taken from the dataset and not from an attribute element, so the data
        // element stands for it under the name "TR".
        double tr = -1.0;
        if (PLIV_is_TimeSeries_dset(src, &tr) && !PLIV_SetDsetTR(dst, tr))
          PLIV_DSET_WARN("Could not set TR for output");
      }
    } else if (kind == NI_GROUP_TYPE) {
      auto *sub = static_cast<NI_group *>(sg->part[i]);
      if (selected(list, sub->name, isrc)) {
        if (NI_group *copy = PLIV_NICmapToNICmap(sub)) NI_add_to_group(dst->ngr, copy);
      }
    } else {
      PLIV_DSET_ERR("Don't know what to make of this\n group element, ignoring.");
    }
  }

  for (NI_element *a : picked) {
    int kind = 0, icol = -1;
    char base[PLIV_ATTR_NAME_SIZE] = "";
    if (!PLIV_ParseAttrName(a, &kind, &icol, base)) {
      PLIV_DSET_ERR("Should not happen!");
      return true;
    }
    if (icol >= 0 && icol != isrc) {
      PLIV_DSET_ERR("Weird index mismatch");
      return true;
    }
    // The sixteen extra bytes leave room for the underscore and up to 11 characters of an int:
    // base X with idst 7 gives "X_000007".
    char dname[PLIV_ATTR_NAME_SIZE + 16];
    if (kind == 1)
      std::snprintf(dname, sizeof dname, "%s_%06d", base, idst);
    else
      std::snprintf(dname, sizeof dname, "%s", base);
    if (isrc != -1 && kind == 3) {
      PLIV_DSET_ERR("Cannot add Dsetwide attributes with source column != -1");
      return true;
    }
    // Tested before dst is searched or changed, so an unreadable source element does not cost dst
    // the attribute it already has.
    if (!readable(a)) {
      PLIV_DSET_ERR("Bad attribute element %s: %d rows, %d filled, %d columns", dname, a->vec_len, a->vec_filled,
                    a->vec_num);
      return true;
    }
    NI_element *d = PLIV_FindNgrAttributeElement(dst->ngr, dname);
    // Kinds 1 and 3 are replaced as a whole, while an existing kind 2 element is kept because its
    // text also holds the entries of other columns.
    if (d != nullptr && (kind == 1 || kind == 3)) {
      NI_remove_from_group(dst->ngr, d);
      NI_free_element(d);
      d = nullptr;
    }
    if (d == nullptr) {
      d = NI_new_data_element("ORNU_atr", a->vec_len);
      NI_set_attribute(d, "atr_name", dname);
      for (int c = 0; c < a->vec_num; ++c) NI_add_column(d, a->vec_type[c], nullptr);
      // Only an element with columns joins the group; one without is freed at once and d goes back
      // to null, which the steps below test for.
      if (a->vec_num > 0)
        NI_add_to_group(dst->ngr, d);
      else
        NI_free_element(d), d = nullptr;
    }
    if (kind == 2) {
      if (isrc < 0 || idst < 0) {
        PLIV_DSET_ERR("Should not be here!");
        return true;
      }
      if (d == nullptr) continue;
      // The entry is heap text owned here, so it is freed once it has been merged into the
      // ";"-separated text of dst.
      char *entry = PLIV_GetDsetColStringAttr(src, isrc, NI_get_attribute(a, "atr_name"));
      PLIV_AddColAtt_CompString(d, idst, entry, ";", false);
      std::free(entry);
    } else if (d != nullptr) {
      for (int c = 0; c < a->vec_num; ++c) NI_fill_column_stride(d, a->vec_type[c], a->vec[c], c, 1);
    }
  }
  return true;
}
