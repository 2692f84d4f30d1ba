/*
 * Turns an in-memory colour map into a standalone label-table group. Colours, keys, names and
 * fractions go in as columns of a temporary label-table dataset, and the map's scalar settings
 * become attributes of that dataset's group. The group is then detached and returned, while the
 * record around it is freed. A column that cannot be added ends the conversion and frees what was
 * built.
 */
#include "surface/colour_map_label_table.h"

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/parsed_names.h"
#include "surface/column_types.h"
#include "surface/report.h"
#include "surface/surface_dataset.h"
#include "surface/surface_dataset_add_columns.h"
#include "surface/surface_dataset_types.h"

NI_group *PLIV_CmapToNICmap(PLIV_COLOR_MAP *CM) {
  static const char FuncName[] = "PLIV_CmapToNICmap";
  if (CM == nullptr || CM->Name == nullptr) {
    PLIV_SL_Err("Null Name");
    return nullptr;
  }
  PLIV_PARSED_NAME *pn = PLIV_ParseFname(CM->Name, nullptr);
  const char *fname = (pn && pn->FileName) ? pn->FileName : CM->Name;
  PLIV_DSET *dset = PLIV_CreateDsetPointer(fname, PLIV_LABEL_TABLE_OBJECT, nullptr, nullptr, CM->N_Col);
  if (dset == nullptr) {
    PLIV_Free_Parsed_Name(pn);
    return nullptr;
  }
  // Exit for failures once the dataset exists: it reports, frees both the dataset and the parsed
  // name, and gives null for the caller to return.
  auto fail = [&](const char *what) -> NI_group * {
    PLIV_SL_Err("%s", what);
    PLIV_FreeDset(dset);
    PLIV_Free_Parsed_Name(pn);
    return nullptr;
  };
  const int n = CM->N_Col;
  std::vector<float> comp(static_cast<size_t>(n > 0 ? n : 0));
  static const char *const labels[] = {"R", "G", "B", "A"};
  static const int types[] = {R_col, G_col, B_col, A_col};
  static const char *const failures[] = {"Failed to add R", "Failed to add G", "Failed to add B", "Failed to add A"};
  const int ncomp = CM->N_Comp >= 4 ? 4 : 3;
  // M is indexed by colour and then component, while the dataset takes whole columns, so component
  // c is gathered from M[0][c], M[1][c] and so on.
  for (int c = 0; c < ncomp; ++c) {
    for (int i = 0; i < n; ++i) comp[static_cast<size_t>(i)] = CM->M[i][c];
    if (!PLIV_AddDsetNelCol(dset, labels[c], types[c], comp.data(), nullptr, 1)) return fail(failures[c]);
  }
  if (CM->idvec && !PLIV_AddDsetNelCol(dset, "key", Node_Index_Label, CM->idvec, nullptr, 1))
    return fail("Failed to add idvec");
  if (CM->cname && !PLIV_AddDsetNelCol(dset, "name", Node_String_Label, CM->cname, nullptr, 1))
    return fail("Failed to add cname");
  if (CM->frac && !PLIV_AddDsetNelCol(dset, "fraction", Generic_Float, CM->frac, nullptr, 1))
    return fail("Failed to add frac");

  NI_group *ngr = dset->ngr;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(CM->flipped));
  NI_set_attribute(ngr, "flipped", buf);
  std::snprintf(buf, sizeof buf, "%d", CM->Sgn);
  NI_set_attribute(ngr, "Sgn", buf);
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(CM->top_frac));
  NI_set_attribute(ngr, "top_frac", buf);
  std::string m0;
  // Components 0.5, 0 and 1 give " 0.500000 0.000000 1.000000", leading space included.
  for (int c = 0; c < CM->N_Comp && c < 4; ++c) {
    std::snprintf(buf, sizeof buf, " %f", static_cast<double>(CM->M0[c]));
    if (m0.size() + std::string(buf).size() > 349) {
      PLIV_SL_Warn("Too long a vector, might get truncated");
      break;
    }
    m0 += buf;
  }
  NI_set_attribute(ngr, "M0", m0.c_str());
  NI_set_attribute(ngr, "Name", (pn && pn->FileName_NoExt) ? pn->FileName_NoExt : CM->Name);

  // Unlinked before it is freed, so the group keeps no pointer to a dead element.
  if (dset->inel != nullptr) {
    NI_element *inel = dset->inel;
    NI_remove_from_group(ngr, inel);
    NI_free_element(inel);
  }
  // The record must let go of the group before PLIV_FreeDset, because ngr is returned and belongs
  // to the caller from here on.
  dset->ngr = nullptr;
  dset->dnel = nullptr;
  dset->inel = nullptr;
  NI_rename_group(ngr, "ORNU_labeltable");
  PLIV_FreeDset(dset);
  PLIV_Free_Parsed_Name(pn);
  return ngr;
}
