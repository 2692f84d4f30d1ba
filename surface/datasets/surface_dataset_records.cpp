/*
 * Builds, checks and empties the dataset records that wrap a markup group. PLIV_ngr_2_dset points
 * a temporary probe at the group's data and index elements, runs the checks on it and only then
 * allocates a record, so a refused group is not freed and stays with the caller. A finished record
 * owns its group, while its dnel and inel merely point into that group; replacing the index
 * element therefore means taking the old one out of the group before freeing it.
 * PLIV_Datum_Level_attr and PLIV_Datum_Level_found share one static flag, so the second must be
 * asked right after the first.
 */
#include "surface/datasets/surface_dataset_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "markup/ni_rowtype.h"
#include "runtime/trace.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/trace_stack.h"

namespace {

// Tells a stored level of 0 from a missing attribute, since PLIV_Datum_Level_attr returns 0 for
// both.
int datum_level_found = 0;

// Compares type codes, not the attribute's text. A null group or one without dset_type matches no
// type.
bool group_is_type(const NI_group *ngr, int code) {
  if (ngr == nullptr) return false;
  const char *tp = NI_get_attribute(ngr, "dset_type");
  return tp != nullptr && PLIV_Dset_Type(tp) == code;
}

// Counts and column storage of an element read from outside: filled rows
// within the rows, a column pointer for every column when there are rows.
bool element_shape_ok(const char *FuncName, const NI_element *nel, const char *what) {
  // Twelve filled rows in an element of ten are refused, since loops run to vec_filled over
  // storage sized by vec_len.
  if (nel->vec_len < 0 || nel->vec_num < 0 || nel->vec_filled < 0 || nel->vec_filled > nel->vec_len) {
    PLIV_DSET_ERR("Bad %s: %d rows, %d filled, %d columns", what, nel->vec_len, nel->vec_filled, nel->vec_num);
    return false;
  }
  if (nel->vec_num > 0 && (nel->vec == nullptr || nel->vec_type == nullptr)) {
    PLIV_DSET_ERR("Bad %s: %d columns without storage", what, nel->vec_num);
    return false;
  }
  // A null column pointer is accepted when there are no rows, because nothing will then be read
  // through it.
  for (int i = 0; i < nel->vec_num; ++i)
    if (nel->vec_len > 0 && nel->vec[i] == nullptr) {
      PLIV_DSET_ERR("Bad %s: column %d has no values", what, i);
      return false;
    }
  return true;
}

// Each data column is stored in the type its column type casts to: a
// column declared float but read as bytes (an empty ni_type) would have
// every scan of its values read past its storage.
bool columns_stored_as_declared(const char *FuncName, const PLIV_DSET &probe) {
  const NI_element *dnel = probe.dnel;
  // without declared column types, the types are the stored ones
  if (dnel == nullptr || dnel->vec_type == nullptr || PLIV_FindDsetAttributeElement(&probe, "COLMS_TYPE") == nullptr)
    return true;
  for (int i = 0; i < dnel->vec_num; ++i) {
    const int declared = PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(&probe, i));
    // A declared type without a known row type gives nothing to compare with, so the column is let
    // through.
    if (NI_rowtype_by_code(declared) == nullptr || declared == dnel->vec_type[i]) continue;
    const NI_rowtype *stored = NI_rowtype_by_code(dnel->vec_type[i]);
    PLIV_DSET_ERR("Data column %d is declared as %s but stored as %s", i, NI_rowtype_by_code(declared)->name,
                  stored ? stored->name : "an unknown type");
    return false;
  }
  return true;
}

// Number of direct parts of the group that are data elements `name`.
int count_elements(const NI_group *ngr, const char *name) {
  // Elements inside nested groups are not counted.
  int n = 0;
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_ELEMENT_TYPE) continue;
    const auto *nel = static_cast<const NI_element *>(ngr->part[i]);
    if (nel->name && std::strcmp(nel->name, name) == 0) ++n;
  }
  return n;
}

// The colour values of a colour-map group: finite and within 0..1 for
// float colour columns, within 0..255 for byte ones.
bool colour_map_ok(const char *FuncName, NI_group *cmap) {
  // A zeroed record on the stack lets the dataset lookups work on a bare group. It only borrows
  // cmap, which stays part of its parent group.
  PLIV_DSET tmp{};
  tmp.ngr = cmap;
  tmp.dnel = PLIV_FindDsetDataElement(&tmp);
  const char *name = NI_get_attribute(cmap, "Name");
  if (tmp.dnel == nullptr) {
    PLIV_DSET_ERR("Label table %s has no data element", name ? name : "(unnamed)");
    return false;
  }
  if (!element_shape_ok(FuncName, tmp.dnel, "label table")) return false;
  for (int c = 0; c < tmp.dnel->vec_num; ++c) {
    const int ctp = PLIV_TypeOfDsetColNumb(&tmp, c);
    // Relies on the enumerators from R_col to A_col, and from Rb_col to Ab_col, being consecutive.
    // Other columns, such as keys or names, are not checked.
    const bool fcol = ctp >= R_col && ctp <= A_col;
    const bool bcol = ctp >= Rb_col && ctp <= Ab_col;
    if (!fcol && !bcol) continue;
    // The stored type decides how a value is read, the column type which limit applies: a byte
    // value of 200 is fine in a byte colour column but refused in a float one.
    const int vt = tmp.dnel->vec_type[c];
    for (int r = 0; r < tmp.dnel->vec_filled; ++r) {
      double v;
      if (vt == NI_FLOAT)
        v = static_cast<const float *>(tmp.dnel->vec[c])[r];
      else if (vt == NI_DOUBLE)
        v = static_cast<const double *>(tmp.dnel->vec[c])[r];
      else if (vt == NI_BYTE)
        v = static_cast<const unsigned char *>(tmp.dnel->vec[c])[r];
      else if (vt == NI_INT)
        v = static_cast<const int *>(tmp.dnel->vec[c])[r];
      else {
        PLIV_DSET_ERR("Label table %s: colour column %d is not numeric", name ? name : "(unnamed)", c);
        return false;
      }
      const double top = fcol ? 1.0 : 255.0;
      // The finiteness test is needed for NaN, which compares false against both limits and would
      // otherwise pass.
      if (!std::isfinite(v) || v < 0.0 || v > top) {
        PLIV_DSET_ERR("Label table %s: bad colour value %g in column %d, row %d (allowed 0 to %g)",
                      name ? name : "(unnamed)", v, c, r, top);
        return false;
      }
    }
  }
  return true;
}

// Checks made on a group from outside before it becomes a record.  A group
// that fails them is refused rather than taken with a warning: elements that
// cannot be read as they claim, node indices that are negative, repeated or
// fewer than the data rows, or colours outside their range would have every
// walk over its rows read past its storage or place values on the wrong node.
bool group_ok(const char *FuncName, NI_group *ngr, const PLIV_DSET &probe) {
  // With two elements of the same name, which one the record uses would depend on the lookup.
  if (count_elements(ngr, "SPARSE_DATA") > 1) {
    PLIV_DSET_ERR("Dset group has more than one data element (SPARSE_DATA)");
    return false;
  }
  if (count_elements(ngr, "INDEX_LIST") > 1) {
    PLIV_DSET_ERR("Dset group has more than one node index element (INDEX_LIST)");
    return false;
  }
  const NI_element *dnel = probe.dnel, *inel = probe.inel;
  // Only a CIFTI bucket may come without a data element.
  if (dnel == nullptr && !group_is_type(ngr, PLIV_CIFTI_BUCKET)) {
    PLIV_DSET_ERR("Failed to find dset data element");
    return false;
  }
  if (dnel != nullptr && !element_shape_ok(FuncName, dnel, "data element")) return false;
  // An index element without columns passes here; PLIV_ngr_2_dset later swaps it for an empty
  // holder.
  if (inel != nullptr && inel->vec_num > 0) {
    if (!element_shape_ok(FuncName, inel, "node index element")) return false;
    // Must come before the cast to int below, which would misread any other storage.
    if (inel->vec_type[0] != NI_INT) {
      PLIV_DSET_ERR("Node index column is not stored as int");
      return false;
    }
    // Data row r takes its node from index row r, so 100 filled data rows with 90 filled index
    // rows are refused.
    if (dnel != nullptr && (inel->vec_len < dnel->vec_len || inel->vec_filled < dnel->vec_filled)) {
      PLIV_DSET_ERR("Node index element has %d rows (%d filled), data element %d rows (%d filled)", inel->vec_len,
                    inel->vec_filled, dnel->vec_len, dnel->vec_filled);
      return false;
    }
    const int *ni = static_cast<const int *>(inel->vec[0]);
    // With a data element present, index rows beyond its filled rows are not examined.
    const int n = dnel ? dnel->vec_filled : inel->vec_filled;
    // A multi-domain dataset numbers the nodes of each domain anew: indices
    // are unique within a domain (the rows from one "Index_Offsets" entry to
    // the next).
    std::vector<int> starts;
    if (group_is_type(ngr, PLIV_CIFTI_BUCKET)) {
      const char *offs = NI_get_attribute(inel, "Index_Offsets");
      // Reads whitespace-separated numbers, so "0 100 250" gives three starts. The first text that
      // is not a number ends the list without an error.
      for (const char *p = offs; p != nullptr && *p != '\0';) {
        char *end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        starts.push_back(static_cast<int>(v));
        p = end;
      }
    }
    std::set<int> seen;
    size_t next_start = 0;
    for (int r = 0; r < n; ++r) {
      // Expects the starts in ascending order. With starts 0 and 3, the set is emptied at row 3,
      // so node 0 may appear once in rows 0 to 2 and again from row 3 on. The loop also uses up
      // equal starts, which stand for empty domains.
      while (next_start < starts.size() && starts[next_start] <= r) {
        if (starts[next_start++] == r) seen.clear();
      }
      if (ni[r] < 0) {
        PLIV_DSET_ERR("Negative node index %d in row %d", ni[r], r);
        return false;
      }
      // The second member is false when the index was already in the set.
      if (!seen.insert(ni[r]).second) {
        PLIV_DSET_ERR("Node index %d repeated in row %d", ni[r], r);
        return false;
      }
    }
  }
  // Looks at direct subgroups only, and a single bad label table refuses the whole group.
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_GROUP_TYPE) continue;
    auto *sub = static_cast<NI_group *>(ngr->part[i]);
    if (sub->name && std::strcmp(sub->name, "ORNU_labeltable") == 0 && !colour_map_ok(FuncName, sub)) return false;
  }
  return true;
}

}  // namespace

// The zeroed memory matters: PLIV_FreeDsetContent treats null pointers as nothing to free, so even
// a record that was never filled can be cleaned up.
PLIV_DSET *PLIV_NewDsetPointer(void) {
  ENTRY("PLIV_NewDsetPointer");
  static const char FuncName[] = "PLIV_NewDsetPointer";
  auto *dset = static_cast<PLIV_DSET *>(std::calloc(1, sizeof(PLIV_DSET)));
  if (dset == nullptr) {
    PLIV_DSET_ERR("Failed to allocate for dset");
    return nullptr;
  }
  dset->do_type = PLIV_ANY_DSET_DO_TYPE;
  dset->LinkedPtrType = PLIV_LINKED_DSET;
  return dset;
}

// On success the record holds ngr itself, not a copy, and PLIV_FreeDsetContent will free it. After
// a null return the group still belongs to the caller.
PLIV_DSET *PLIV_ngr_2_dset(NI_group *ngr, int verbose) {
  static const char FuncName[] = "PLIV_ngr_2_dset";
  if (ngr == nullptr || NI_element_type(ngr) != NI_GROUP_TYPE) {
    PLIV_DSET_ERR("NULL or non-group input");
    return nullptr;
  }
  PLIV_DSET probe{};
  probe.ngr = ngr;
  probe.dnel = PLIV_FindDsetDataElement(&probe);
  probe.inel = PLIV_FindDsetDatumIndexElement(&probe);
  // The order matters: the second check reads the type of each column, which only the first has
  // shown to exist.
  bool ok = group_ok(FuncName, ngr, probe) && columns_stored_as_declared(FuncName, probe);
  // The search may give the probe an auxiliary record of its own (no
  // further storage hangs on a fresh one).
  std::free(probe.Aux);
  probe.Aux = nullptr;
  if (!ok) return nullptr;

  PLIV_DSET *dset = PLIV_NewDsetPointer();
  if (dset == nullptr) {
    PLIV_DSET_ERR("Failed to create dset pointer");
    return nullptr;
  }
  dset->ngr = ngr;
  dset->dnel = probe.dnel;
  dset->inel = probe.inel;
  if (dset->dnel == nullptr) PLIV_DSET_WARN("Failed to find dset data element");
  // Later code expects an index element next to the data, so a missing or columnless one is
  // replaced by an empty holder.
  if (dset->inel == nullptr || dset->inel->vec_num == 0) {
    const bool say = verbose && !group_is_type(ngr, PLIV_GRAPH_BUCKET);
    if (say) PLIV_DSET_NOTE("ZARL dset with no valid node index element");
    if (dset->inel != nullptr) {
      // Taken out of the group first; otherwise the group would keep a pointer to freed memory and
      // free it again later.
      NI_remove_from_group(ngr, dset->inel);
      NI_free_element(dset->inel);
      dset->inel = nullptr;
    }
    // The holder gets its row count from the data element, so without one no holder can be made.
    if (dset->dnel != nullptr) {
      if (say) PLIV_DSET_NOTE("Adding empty holder\n");
      if (!PLIV_Reset_NodeIndex_Element(dset, nullptr)) PLIV_DSET_ERR("Failed to add an empty node index element");
    }
  }
  // A failed conversion is only reported; the dataset is still returned, without being a labeled
  // one.
  if (PLIV_NI_Cmap_of_Dset(dset) != nullptr && !PLIV_dset_to_Label_dset(dset))
    PLIV_DSET_ERR("Failed to turn dset into a labeled one.");
  // The steps above may already have added the auxiliary record, so it is created only when
  // missing.
  if (dset->Aux == nullptr && !PLIV_Add_Dset_Aux(dset)) PLIV_DSET_ERR("Failed to add Aux");
  return dset;
}

PLIV_DSET *PLIV_CreateFullDsetPointer(const char *filename, int tp, const char *idcode, const char *domain_idcode,
                                      int N) {
  static const char FuncName[] = "PLIV_CreateFullDsetPointer";
  PLIV_DSET *dset = PLIV_CreateDsetPointer(filename, tp, idcode, domain_idcode, N);
  // With N of 0 there are no rows to number, and the dataset is returned without an index column.
  if (dset == nullptr || N == 0) return dset;
  std::vector<int> ind;
  try {
    ind.resize(size_t(N));
  } catch (...) {
    PLIV_DSET_ERR("Failed to allocate node index column");
    PLIV_FreeDset(dset);
    return nullptr;
  }
  // Row i stands for node i, so N of 4 gives 0, 1, 2, 3.
  for (int i = 0; i < N; ++i) ind[size_t(i)] = i;
  const bool md = tp == PLIV_CIFTI_BUCKET;
  // A CIFTI bucket needs the multi-domain column type as well as its label, so both switch
  // together.
  if (!PLIV_AddDsetNelCol(dset, md ? "MD Node Index" : "Node Index", md ? MD_Node_Index : Node_Index, ind.data(),
                          nullptr, 1)) {
    PLIV_DSET_ERR(md ? "Failed to add MD node index column" : "Failed to add node index column");
    PLIV_FreeDset(dset);
    return nullptr;
  }
  return dset;
}

// Takes over *inelp on success and sets it to null; after a 0 the element still belongs to the
// caller. With no element given, it makes an empty one with as many rows as the data.
int PLIV_Reset_NodeIndex_Element(PLIV_DSET *dset, NI_element **inelp) {
  static const char FuncName[] = "PLIV_Reset_NodeIndex_Element";
  if (dset == nullptr || dset->ngr == nullptr) return 0;
  const bool graph = PLIV_isGraphDset(dset);
  NI_element *given = inelp ? *inelp : nullptr;
  // The given element, or the data rows in its place, is checked before the old index element is
  // touched, so a refusal leaves the dataset unchanged.
  if (given != nullptr) {
    const int want = graph ? 3 : 1;
    if (given->vec_num != want) {
      PLIV_DSET_ERR("You failed the basic test of %d, bad inel with %d cols\n", want, given->vec_num);
      return 0;
    }
  } else if (dset->dnel == nullptr || dset->dnel->vec_len < 0) {
    PLIV_DSET_ERR("No data element to give the new node index element its rows");
    return 0;
  }
  if (dset->inel != nullptr) {
    NI_remove_from_group(dset->ngr, dset->inel);
    NI_free_element(dset->inel);
    dset->inel = nullptr;
  }
  NI_element *inel = given;
  if (inel != nullptr)
    *inelp = nullptr;
  else
    inel = NI_new_data_element("INDEX_LIST", dset->dnel->vec_len);
  const char *tp = NI_get_attribute(dset->ngr, "dset_type");
  // A node dataset whose dset_type is "X" gets "X_node_indices", a graph "X_edge_indices"; without
  // the attribute only the suffix remains.
  const std::string dt = std::string(tp ? tp : "") + (graph ? "_edge_indices" : "_node_indices");
  NI_set_attribute(inel, "data_type", dt.c_str());
  NI_add_to_group(dset->ngr, inel);
  dset->inel = inel;
  return 1;
}

// Returns a pointer into the index element, not a copy, so it is lost when
// PLIV_Reset_NodeIndex_Element or PLIV_FreeDsetContent runs. Null when there is no int column with
// values.
int *PLIV_GetNodeDef(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_GetNodeDef";
  if (dset == nullptr || dset->inel == nullptr || dset->inel->vec == nullptr || dset->inel->vec_num < 1 ||
      dset->inel->vec[0] == nullptr)
    return nullptr;
  if (dset->inel->vec_type == nullptr || dset->inel->vec_type[0] != NI_INT) return nullptr;
  // A short index column is reported but the pointer is still returned, so a caller must limit its
  // reads to the rows of the index element.
  if (dset->dnel != nullptr &&
      (dset->inel->vec_len < dset->dnel->vec_len || dset->inel->vec_filled < dset->dnel->vec_filled)) {
    PLIV_DSET_ERR("Veclen and/or vecfilled for\nnode indices is less \nthan that of dset data!");
    PLIV_DSET_NOTE("Discrepancy in veclen, dumping trace:\n");
    PLIV_print_trace_stack();
  }
  return static_cast<int *>(dset->inel->vec[0]);
}

int PLIV_Add_Dset_Aux(PLIV_DSET *dset) {
  ENTRY("PLIV_Add_Dset_Aux");
  return PLIV_DsetEnsureAux(dset) ? 1 : 0;
}

// These three take the bare group, so a type can be asked for before any record exists.
int PLIV_isGraphBucketDset(const NI_group *ngr) { return group_is_type(ngr, PLIV_GRAPH_BUCKET) ? 1 : 0; }
int PLIV_isTractBucketDset(const NI_group *ngr) { return group_is_type(ngr, PLIV_TRACT_BUCKET) ? 1 : 0; }
int PLIV_isCIFTIBucketDset(const NI_group *ngr) { return group_is_type(ngr, PLIV_CIFTI_BUCKET) ? 1 : 0; }

// Each domain entry owns its two strings, which go before the entry, and the list goes last. The
// null list and count of -1 leave nothing for a second call to free.
int PLIV_Free_CIFTI_Domains(PLIV_DSET *dset) {
  if (dset == nullptr || dset->Aux == nullptr) return 0;
  PLIV_DSET_AUX *aux = dset->Aux;
  if (aux->doms != nullptr) {
    for (int i = 0; i < aux->domain_count; ++i) {
      if (aux->doms[i] == nullptr) continue;
      std::free(aux->doms[i]->edset_id);
      std::free(aux->doms[i]->Source);
      std::free(aux->doms[i]);
      aux->doms[i] = nullptr;
    }
    std::free(aux->doms);
  }
  aux->domain_count = -1;
  aux->doms = nullptr;
  return 1;
}

// Empties the record but does not free the record itself.
int PLIV_FreeDsetContent(PLIV_DSET *dset) {
  ENTRY("PLIV_FreeDsetContent");
  static const char FuncName[] = "PLIV_FreeDsetContent";
  if (dset == nullptr) return 1;
  // Both elements belong to the group and go with it below; freeing them here too would release
  // them twice.
  dset->dnel = nullptr;
  dset->inel = nullptr;
  if (dset->ngr != nullptr) NI_free_element(dset->ngr);
  dset->ngr = nullptr;
  if (dset->Aux != nullptr) {
    // Only the dataset's own FreeSaux can release this data. Without one the pointer is dropped
    // after a message and the memory is not released.
    if (dset->Aux->Saux != nullptr) {
      if (dset->Aux->FreeSaux != nullptr)
        dset->Aux->FreeSaux(dset->Aux->Saux);
      else
        PLIV_DSET_ERR("You're leaky, you're leaky");
      dset->Aux->Saux = nullptr;
    }
    // Must run before Aux is freed, since the domain list is reached through it.
    PLIV_Free_CIFTI_Domains(dset);
    std::free(dset->Aux);
    dset->Aux = nullptr;
  }
  return 1;
}

int PLIV_Datum_Level_attr(const PLIV_DSET *dset) {
  // Cleared first, so that the early returns below report nothing found even after an earlier
  // success.
  datum_level_found = 0;
  if (dset == nullptr || dset->ngr == nullptr) return 0;
  const char *v = NI_get_attribute(dset->ngr, "Datum_Level");
  if (v == nullptr) return 0;
  datum_level_found = 1;
  // Text that does not start with a number gives 0 but still counts as found; "2" gives 2.
  return std::atoi(v);
}

int PLIV_Datum_Level_found(void) { return datum_level_found; }
