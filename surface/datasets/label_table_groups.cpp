/*
 * Rebuilds a colour-map group as a label-table group by way of a temporary dataset. The input is
 * wrapped in a dataset record so that the column helpers can read it, its columns are added to a
 * new dataset, and the finished group is then taken out of that dataset and renamed.
 */
#include "surface/datasets/label_table_groups.h"

#include <cstdlib>
#include <initializer_list>

#include "runtime/trace.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"

NI_group *PLIV_NICmapToNICmap(NI_group *ngr) {
  ENTRY("PLIV_NICmapToNICmap");
  static const char FuncName[] = "PLIV_NICmapToNICmap";
  if (ngr == nullptr) return nullptr;
  // This wrapper only borrows ngr, so it must not be passed to PLIV_FreeDset.
  PLIV_DSET src{};
  src.ngr = ngr;
  const char *tp = NI_get_attribute(ngr, "dset_type");
  if (tp == nullptr || PLIV_Dset_Type(tp) != PLIV_LABEL_TABLE_OBJECT) {
    PLIV_DSET_ERR("Not a colormap object");
    return nullptr;
  }
  src.dnel = PLIV_FindDsetDataElement(&src);
  const NI_element *in = src.dnel;
  if (in == nullptr || in->vec_len < 0 || in->vec_num < 0 || (in->vec_num > 0 && in->vec == nullptr)) {
    PLIV_DSET_ERR("Colormap object has no usable data element");
    return nullptr;
  }
  PLIV_DSET *out =
      PLIV_CreateDsetPointer(NI_get_attribute(ngr, "Name"), PLIV_LABEL_TABLE_OBJECT, nullptr, nullptr, in->vec_len);
  if (out == nullptr) return nullptr;
  for (int k = 0; k < in->vec_num; ++k) {
    char *lab = PLIV_DsetColLabelCopy(&src, k, 0);
    const int ctp = PLIV_TypeOfDsetColNumb(&src, k);
    const int ok = in->vec[k] != nullptr && PLIV_AddDsetNelCol(out, lab, ctp, in->vec[k], nullptr, 1);
    std::free(lab);
    if (!ok) {
      PLIV_DSET_ERR("Failed to add R");
      PLIV_FreeDset(out);
      return nullptr;
    }
  }
  for (const char *a : {"Name", "flipped", "Sgn", "top_frac", "M0"})
    NI_set_attribute(out->ngr, a, NI_get_attribute(ngr, a));
  // The new dataset may come with an index element; the pointer is cleared after the free so that
  // nothing later reaches released memory.
  if (out->inel != nullptr) {
    NI_remove_from_group(out->ngr, out->inel);
    NI_free_element(out->inel);
    out->inel = nullptr;
  }
  NI_group *g = out->ngr;
  // Detaching the group and its data element first keeps PLIV_FreeDset from releasing what is
  // returned.
  out->ngr = nullptr;
  out->dnel = nullptr;
  NI_rename_group(g, "ORNU_labeltable");
  PLIV_FreeDset(out);
  return g;
}
