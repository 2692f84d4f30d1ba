/*
 * Builds, searches and releases surface dataset records. PLIV_CreateDsetPointer takes an empty
 * record, has PLIV_NewDsetGrp attach a group with its attributes, data element and index element,
 * and labels the result; PLIV_FreeDset undoes this for a record without links. The finders read
 * the type name back from the group's "dset_type" and rebuild the "data_type" text that
 * PLIV_NewDsetGrp wrote, so both sides must form it the same way. PLIV_DsetEnsureAux derives the
 * auxiliary record from the same attribute and therefore needs the group first.
 */
#include "surface/datasets/surface_dataset.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "runtime/ni_memory.h"
#include "runtime/ni_uniq.h"
#include "runtime/string_fields.h"
#include "runtime/trace.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_info.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// The identifier code of a new dataset (caller frees with free()).
char *choose_idcode(const char *idcode, const char *filename) {
  if (idcode != nullptr) return strdup(idcode);
  if (filename != nullptr) return UNIQ_hashcode(filename);
  char *buf = static_cast<char *>(std::calloc(64, 1));
  if (buf != nullptr) UNIQ_idcode_fill(buf);
  return buf;
}

NI_element *find_typed(const PLIV_DSET *dset, const char *FuncName, const char *name, const char *suffix) {
  if (dset == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("NUll input ");
    return nullptr;
  }
  const char *tp = NI_get_attribute(dset->ngr, "dset_type");
  // A group without "dset_type" leaves just the suffix, for example "_data", which then matches an
  // element carrying exactly that text or no "data_type" at all.
  const std::string data_type = std::string(tp ? tp : "") + suffix;
  return PLIV_FindNgrDataElement(dset->ngr, name, data_type.c_str());
}

}  // namespace

bool PLIV_DsetEnsureAux(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_Add_Dset_Aux";
  if (dset == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("Have nothing to work with");
    return false;
  }
  // Repeated calls keep the existing record, so values and attachments stored in it survive.
  if (dset->Aux != nullptr) return true;
  auto *aux = static_cast<PLIV_DSET_AUX *>(std::calloc(1, sizeof(PLIV_DSET_AUX)));
  if (aux == nullptr) {
    PLIV_DSET_ERR("Failed to allocate the auxiliary record");
    return false;
  }
  const char *tp = NI_get_attribute(dset->ngr, "dset_type");
  const int code = tp ? PLIV_Dset_Type(tp) : PLIV_ERROR_DSET_TYPE;
  // calloc has left matrix_shape at 0, which is the value a graph gets, so -1 has to be set for
  // the other types.
  aux->matrix_shape = -1;
  if (code == PLIV_GRAPH_BUCKET) {
    aux->isGraph = 1;
    aux->matrix_shape = 0;
  } else if (code == PLIV_TRACT_BUCKET) {
    aux->isGraph = 2;
  } else if (code == PLIV_CIFTI_BUCKET) {
    aux->isGraph = 4;
  }
  dset->Aux = aux;
  return true;
}

bool PLIV_NewDsetGrp(PLIV_DSET *dset, int tp, const char *domain_idcode, const char *geometry_idcode, int rows,
                     const char *filename, const char *idcode) {
  ENTRY("PLIV_NewDsetGrp");
  static const char FuncName[] = "PLIV_NewDsetGrp";
  if (dset == nullptr) {
    PLIV_DSET_ERR("NULL dset");
    return false;
  }
  // A linked record is shared, so giving it a group here would change it under its other holders.
  if (dset->N_links != 0) {
    PLIV_DSET_ERR("Not expected here, N_links != 0");
    return false;
  }
  if (dset->ngr != nullptr) {
    PLIV_DSET_ERR("Dset already has a group");
    return false;
  }
  if (rows < 0) {
    PLIV_DSET_ERR("Bad number of rows %d", rows);
    return false;
  }
  const char *tname = PLIV_Dset_Type_Name(tp);

  // All refusals lie above this point, so a rejected call has allocated nothing and changed
  // nothing.
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "ORNU_dataset");
  NI_set_attribute(ngr, "dset_type", tname);
  char *code = choose_idcode(idcode, filename);
  NI_set_attribute(ngr, "self_idcode", code);
  // The attribute keeps its own copy of the text, so the code can be freed right away.
  std::free(code);
  NI_set_attribute(ngr, "domain_parent_idcode", domain_idcode);
  NI_set_attribute(ngr, "geometry_parent_idcode", geometry_idcode);
  if (filename != nullptr) NI_set_attribute(ngr, "filename", filename);
  // From here on the record owns the group. It is attached, with "dset_type" already in place,
  // before PLIV_isGraphDset is asked about dset below.
  dset->ngr = ngr;

  NI_element *dnel = NI_new_data_element("SPARSE_DATA", rows);
  NI_set_attribute(dnel, "data_type", (std::string(tname) + "_data").c_str());
  NI_add_to_group(ngr, dnel);
  dset->dnel = dnel;

  const bool graph = PLIV_isGraphDset(dset);
  NI_element *inel = NI_new_data_element("INDEX_LIST", rows);
  // The suffix depends on the kind of dataset: a type named T gives "T_edge_indices" for a graph
  // and "T_node_indices" otherwise, the texts that the finders look for.
  NI_set_attribute(inel, "data_type", (std::string(tname) + (graph ? "_edge_indices" : "_node_indices")).c_str());
  NI_add_to_group(ngr, inel);
  dset->inel = inel;

  if (graph)
    PLIV_DSET_WARN(
        "Not bothering with point data yet. If you don't end up adding this here, get rid of N_eel"
        "Also not sure if I want to add data only or data and indices. Consider also initializing to 0 N_eel, "
        "thenuse NI_alter_veclen");
  return true;
}

PLIV_DSET *PLIV_CreateDsetPointer(const char *filename, int tp, const char *idcode, const char *domain_idcode,
                                  int rows) {
  ENTRY("PLIV_CreateDsetPointer");
  static const char FuncName[] = "PLIV_CreateDsetPointer";
  PLIV_DSET *dset = PLIV_NewDsetPointer();
  if (dset != nullptr && PLIV_NewDsetGrp(dset, tp, domain_idcode, domain_idcode, rows, filename, idcode)) {
    (void)PLIV_LabelDset(dset, filename);
    return dset;
  }
  // The record may exist although its group was refused, for instance with rows -1. Its content
  // goes first because the pointers to it are lost with the record.
  if (dset != nullptr) {
    (void)PLIV_FreeDsetContent(dset);
    std::free(dset);
  }
  PLIV_DSET_CRIT("Failed to create dset.\n");
  return nullptr;
}

void PLIV_FreeDset(PLIV_DSET *dset) {
  ENTRY("PLIV_FreeDset");
  static const char FuncName[] = "PLIV_FreeDset";
  if (dset == nullptr) return;
  // Freeing a record that others still hold would leave them with dangling pointers, so it is
  // printed to stderr and kept.
  if (dset->N_links != 0) {
    PLIV_DSET_ERR("dset structure has links to it.\nstructure not freed.\nThat is a now a memory leak.\n");
    PLIV_ShowDset(dset, 0, stderr);
    return;
  }
  if (dset->ngr != nullptr && PLIV_isCIFTIDset(dset))
    PLIV_DSET_WARN("Note that objects defining domain of the dataset\nbeing deleted are not being freed\n");
  (void)PLIV_FreeDsetContent(dset);
  std::free(dset);
}

NI_element *PLIV_FindNgrDataElement(const NI_group *ngr, const char *name, const char *data_type) {
  ENTRY("PLIV_FindNgrDataElement");
  static const char FuncName[] = "PLIV_FindNgrDataElement";
  if (ngr == nullptr || name == nullptr || data_type == nullptr) {
    PLIV_DSET_ERR("NUll input ");
    return nullptr;
  }
  for (int i = 0; i < ngr->part_num; ++i) {
    void *part = ngr->part[i];
    switch (NI_element_type(part)) {
      case NI_GROUP_TYPE: break;
      case NI_ELEMENT_TYPE: {
        auto *nel = static_cast<NI_element *>(part);
        if (nel->name == nullptr || std::strcmp(nel->name, name) != 0) break;
        const char *dt = NI_get_attribute(nel, "data_type");
        // An element without "data_type" matches on its name alone, so an untyped one early in the
        // group wins over a later one with the exact type.
        if (dt == nullptr || std::strcmp(dt, data_type) == 0) return nel;
        break;
      }
      default: PLIV_DSET_ERR("Don't know what to make of this group element, ignoring."); break;
    }
  }
  return nullptr;
}

NI_element *PLIV_FindDsetDataElement(const PLIV_DSET *dset) {
  ENTRY("PLIV_FindDsetDataElement");
  static const char FuncName[] = "PLIV_FindDsetDataElement";
  return find_typed(dset, FuncName, "SPARSE_DATA", "_data");
}

NI_element *PLIV_FindDsetDatumIndexElement(PLIV_DSET *dset) {
  ENTRY("PLIV_FindDsetDatumIndexElement");
  static const char FuncName[] = "PLIV_FindDsetDatumIndexElement";
  // The suffix argument below is worked out before find_typed runs its own null check, so the
  // check is made here first.
  if (dset == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("NUll input ");
    return nullptr;
  }
  return find_typed(dset, FuncName, "INDEX_LIST", PLIV_isGraphDset(dset) ? "_edge_indices" : "_node_indices");
}

NI_element *PLIV_FindSDsetNodeIndexElement(const PLIV_DSET *dset) {
  ENTRY("PLIV_FindSDsetNodeIndexElement");
  static const char FuncName[] = "PLIV_FindSDsetNodeIndexElement";
  return find_typed(dset, FuncName, "INDEX_LIST", "_node_indices");
}

NI_element *PLIV_FindGDsetEdgeIndexElement(const PLIV_DSET *dset) {
  ENTRY("PLIV_FindGDsetEdgeIndexElement");
  static const char FuncName[] = "PLIV_FindGDsetEdgeIndexElement";
  return find_typed(dset, FuncName, "INDEX_LIST", "_edge_indices");
}
