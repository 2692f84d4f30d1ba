/*
 * Recognises and makes label datasets, and keeps a dataset's label, file name and id code in step.
 * Conversion asks the recognising routine first and writes the type attributes last, so a refused
 * dataset keeps its type. Renaming compares the old file name with the id and the label, and calls
 * the labelling routine when the label is missing or occurs in that name. Most of this state lives
 * in attributes of the dataset's group, rewritten in place.
 */
#include "surface/datasets/label_datasets.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_rowtype.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "runtime/string_fields.h"
#include "runtime/trace.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// The cut text is a separate block, freed once the attribute is set; if it cannot be made, the
// full text is used, however long.
void set_label(PLIV_DSET *dset, const char *text) {
  char *lab = PLIV_truncate_string(text, 20);
  NI_set_attribute(dset->ngr, "label", lab ? lab : text);
  std::free(lab);
}

}  // namespace

NI_group *PLIV_NI_Cmap_of_Dset(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_NI_Cmap_of_Dset";
  if (dset == nullptr || dset->ngr == nullptr) return nullptr;
  NI_group *ngr = dset->ngr;
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] == NI_ELEMENT_TYPE) continue;
    if (ngr->part_typ[i] != NI_GROUP_TYPE) {
      PLIV_DSET_ERR("Don't know what to make of this group element\nignoring.");
      continue;
    }
    auto *sub = static_cast<NI_group *>(ngr->part[i]);
    if (sub->name == nullptr || std::strcmp(sub->name, "ORNU_labeltable") != 0) continue;
    if (NI_get_attribute(sub, "Name") == nullptr) {
      // Naming writes into the group, so this lookup can change the dataset; later calls find the
      // name and leave it.
      char *nm = PLIV_append_string("LT_", NI_get_attribute(ngr, "label"));
      NI_set_attribute(sub, "Name", nm);
      std::free(nm);
    }
    return sub;
  }
  return nullptr;
}

int PLIV_is_Label_dset(PLIV_DSET *dset, NI_group **cmap) {
  if (dset == nullptr) return 0;
  const int *dims = PLIV_GetDatasetDimensions(dset);
  // This case returns before *cmap is written, so a caller that passes cmap must give it a value
  // beforehand.
  if (dims != nullptr && dims[1] >= 2 && (PLIV_GetAtlasLabelTable(dset) || PLIV_GetValueLabelTable(dset))) return 1;
  if (!PLIV_is_AllConsistentColType_dset(dset, Node_Index_Label)) return 0;
  const char *tp = dset->ngr ? NI_get_attribute(dset->ngr, "dset_type") : nullptr;
  if (tp == nullptr || PLIV_Dset_Type(tp) != PLIV_NODE_LABEL) return 0;
  if (cmap != nullptr) *cmap = PLIV_NI_Cmap_of_Dset(dset);
  return 1;
}

int PLIV_dset_to_Label_dset(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_dset_to_Label_dset";
  if (dset == nullptr || dset->ngr == nullptr || dset->dnel == nullptr || dset->inel == nullptr) return 0;
  if (dset->dnel->vec_num < 1 || !PLIV_is_AllConsistentCastType_dset(dset, NI_INT)) return 0;
  if (PLIV_is_Label_dset(dset, nullptr)) return 1;
  const int ctp = PLIV_TypeOfDsetColNumb(dset, 0);
  // Column 0 is retyped only when needed. Its label is copied out first because the attribute call
  // takes label and type together.
  if (ctp != Node_Index_Label) {
    if (PLIV_ColType2TypeCast(ctp) != NI_INT) {
      PLIV_DSET_ERR("Cannot make the change. Only integer columns supported");
      return 0;
    }
    char *lab = PLIV_DsetColLabelCopy(dset, 0, 0);
    const int ok = PLIV_AddDsetColAttr(dset, lab, Node_Index_Label, nullptr, 0, 0);
    std::free(lab);
    if (!ok) {
      PLIV_DSET_ERR("Failed changing attribute");
      return 0;
    }
  }
  // The three attributes are built from one type name, so "Node_Label" gives "Node_Label_data" and
  // "Node_Label_node_indices". They are written only after the column has its new type.
  const std::string tn = PLIV_Dset_Type_Name(PLIV_NODE_LABEL);
  NI_set_attribute(dset->ngr, "dset_type", tn.c_str());
  NI_set_attribute(dset->dnel, "data_type", (tn + "_data").c_str());
  NI_set_attribute(dset->inel, "data_type", (tn + "_node_indices").c_str());
  return 1;
}

int PLIV_LabelDset(PLIV_DSET *dset, const char *label) {
  ENTRY("PLIV_LabelDset");
  static const char FuncName[] = "PLIV_LabelDset";
  if (dset == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("NULL Input");
    return 0;
  }
  if (label != nullptr) {
    set_label(dset, label);
    return 1;
  }
  const char *fn = NI_get_attribute(dset->ngr, "filename");
  if (fn == nullptr) {
    NI_set_attribute(dset->ngr, "label", "No label");
    return 0;
  }
  PLIV_PARSED_NAME *pn = PLIV_ParseFname(fn, nullptr);
  if (pn == nullptr || pn->FileName_NoExt == nullptr) {
    PLIV_Free_Parsed_Name(pn);
    NI_set_attribute(dset->ngr, "label", "Bad No label");
    return 0;
  }
  // The label is set before the parsed name is freed, because the text lives inside it.
  set_label(dset, pn->FileName_NoExt);
  PLIV_Free_Parsed_Name(pn);
  return 1;
}

int PLIV_RenameDset(PLIV_DSET *dset, const char *filename, int newid) {
  static const char FuncName[] = "PLIV_RenameDset";
  if (filename == nullptr) {
    PLIV_DSET_ERR("No filename");
    return 0;
  }
  if (dset == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("NULL dset");
    return 0;
  }
  const char *ofn = NI_get_attribute(dset->ngr, "filename");
  // The old name is copied because setting the attribute below may release the string that ofn
  // points to. Without an old name the new one stands in for it.
  const std::string oldname = ofn ? ofn : filename;
  NI_set_attribute(dset->ngr, "filename", filename);
  if (newid) {
    char *idnew = UNIQ_hashcode(filename);
    char *idold = UNIQ_hashcode(oldname.c_str());
    const char *id = PLIV_sdset_id(dset);
    if (id == nullptr)
      PLIV_DSET_WARN("dset with no id, what gives?");
    else if (idold != nullptr && idnew != nullptr && std::strcmp(id, idold) == 0)
      NI_set_attribute(dset->ngr, "self_idcode", idnew);
    std::free(idnew);
    std::free(idold);
  }
  // A label counts as made from the old name when it occurs anywhere in it: "lh.thick" matches
  // "lh.thick.dset", while "Subject A" does not and stays.
  const char *lab = NI_get_attribute(dset->ngr, "label");
  if (lab == nullptr || oldname.find(lab) != std::string::npos) PLIV_LabelDset(dset, filename);
  return 1;
}
