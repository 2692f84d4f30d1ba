/*
 * Loads a surface dataset from a markup file and converts the older single-element form to the
 * group form. The loader reads one record and branches on its kind: a group goes straight to
 * PLIV_ngr_2_dset, while a lone element first passes through PLIV_oDsetNel2nDsetNgr. Both paths
 * end in checked_dataset, so a caller gets either a dataset with index rows or null. Groups read
 * elsewhere join the same path through PLIV_dataset_from_read_group. The remaining functions read
 * or write single attributes of a dataset's group.
 */
#include "surface/datasets/markup_dataset_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_info.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/trace_stack.h"

namespace {

// The node-index check of a read dataset: an index element with at least
// one row.  Frees the dataset after the reports when it fails.
PLIV_DSET *checked_dataset(PLIV_DSET *dset, const char *FuncName, const char *fname) {
  // vec_len is the number of rows declared and vec_filled the number that arrived, so an element
  // announced with 100 rows of which none came is refused too.
  if (!dset->inel || dset->inel->vec_len < 1 || dset->inel->vec_filled < 1) {
    PLIV_DsetReport(PLIV_DREP_ERROR, FuncName, __FILE__, __LINE__, "Bad dset->inel\nOld zarl dset? (file %s)", fname);
    PLIV_ShowDset(dset, 0, stderr);
    PLIV_DsetReport(PLIV_DREP_NOTICE, FuncName, __FILE__, __LINE__, "Bad dset->inel, dumping trace for debug:");
    PLIV_print_trace_stack();
    PLIV_FreeDset(dset);
    return nullptr;
  }
  return dset;
}

// Dataset of a just-read group (PLIV_ngr_2_dset), then the node-index
// check.  Takes the group over in every case.
PLIV_DSET *dataset_from_group(NI_group *ngr, int verb, const char *FuncName, const char *fname) {
  PLIV_DSET *dset = PLIV_ngr_2_dset(ngr, verb);
  if (!dset) {
    PLIV_DsetReport(PLIV_DREP_ERROR, FuncName, __FILE__, __LINE__, "Failed to go from ngr to dset (file %s)", fname);
    NI_free_element(ngr);
    return nullptr;
  }
  return checked_dataset(dset, FuncName, fname);
}

}  // namespace

PLIV_DSET *PLIV_dataset_from_read_group(NI_group *ngr, int verb, const char *routine, const char *fname) {
  return dataset_from_group(ngr, verb, routine, fname);
}

PLIV_DSET *PLIV_LoadZarlDset(const char *name, int verb) {
  static const char FuncName[] = {"PLIV_LoadZarlDset"};
  if (!name) {
    PLIV_DSET_ERR("Null Name");
    return nullptr;
  }
  // fname is the path really opened and appears in later errors, while name stays as given. A file
  // with the exact name wins, and the extended name is tried only when that is missing: for "a",
  // fname becomes "a.zarl.dset" and the stream name "file:a.zarl.dset".
  std::string fname = name;
  if (!PLIV_filexists(name)) {
    char *alt = PLIV_Extension(name, ".zarl.dset", 0);
    bool found = alt && PLIV_filexists(alt);
    if (found) fname = alt;
    std::free(alt);
    if (!found) {
      if (verb) PLIV_DSET_ERR("Failed to find dset file %s.", name);
      return nullptr;
    }
  }
  std::string sname = "file:" + fname;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (!ns) {
    PLIV_DSET_CRIT("Failed to open NI stream for reading %s.", fname.c_str());
    return nullptr;
  }
  void *nini = NI_read_element(ns, 1);
  NI_stream_close(ns);
  int kind = NI_element_type(nini);
  if (kind == NI_ELEMENT_TYPE) {
    NI_element *nel = static_cast<NI_element *>(nini);
    PLIV_DSET *dset = PLIV_NewDsetPointer();
    if (!dset) {
      NI_free_element(nel);
      return nullptr;
    }
    dset->ngr = PLIV_oDsetNel2nDsetNgr(nel);
    dset->dnel = PLIV_FindDsetDataElement(dset);
    // A missing data element only draws a warning, while a missing index element makes
    // checked_dataset below free the dataset and return null.
    if (!dset->dnel) PLIV_DSET_WARN("Failed to find dset data element");
    dset->inel = PLIV_FindDsetDatumIndexElement(dset);
    if (!dset->inel) PLIV_DSET_WARN("Failed to find dset node index element");
    // The new group holds copies of the column values, so the old element is no longer needed.
    NI_free_element(nel);
    return checked_dataset(dset, FuncName, fname.c_str());
  }
  if (kind == NI_GROUP_TYPE)
    return dataset_from_group(static_cast<NI_group *>(nini), verb, FuncName, fname.c_str());
  if (nini) NI_free_element(nini);
  std::fprintf(stderr, "Note %s: %s has no element and no group. \nPerhaps it is a .1D read in as a zarl dset.\n",
               FuncName, name);
  return nullptr;
}

NI_group *PLIV_oDsetNel2nDsetNgr(NI_element *nel) {
  static const char FuncName[] = {"PLIV_oDsetNel2nDsetNgr"};
  if (!nel) return nullptr;
  // Refused: rows declared but not (all) sent arrive as zeroed columns, which would load as a dataset of zeros.
  bool has_data = nel->vec_num > 0 && nel->vec_len > 0 && nel->vec_filled >= nel->vec_len && nel->vec && nel->vec_type;
  for (int i = 0; has_data && i < nel->vec_num; ++i) has_data = nel->vec[i] != nullptr;
  if (!has_data) {
    PLIV_DSET_ERR("Element %s holds no data columns", nel->name ? nel->name : "(unnamed)");
    return nullptr;
  }
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, nel->name ? nel->name : "ORNU_dataset");
  // The group gets a type first, so that its parts carry the type names
  // under which the dataset finders look for them.
  const char *tp = PLIV_Dset_Type_Name(PLIV_NODE_BUCKET);
  NI_set_attribute(ngr, "dset_type", tp);
  const char *id = NI_get_attribute(nel, "idcode");
  if (!id) id = NI_get_attribute(nel, "ni_idcode");
  char fresh[50] = {0};
  if (!id) {
    UNIQ_idcode_fill(fresh);
    id = fresh;
  }
  NI_set_attribute(ngr, "self_idcode", id);
  NI_set_attribute(ngr, "domain_parent_idcode", NI_get_attribute(nel, "DomParent_idcode"));
  NI_set_attribute(ngr, "geometry_parent_idcode", NI_get_attribute(nel, "geometry_parent_idcode"));

  NI_element *dnel = NI_new_data_element("SPARSE_DATA", nel->vec_len);
  NI_element *inel = NI_new_data_element("INDEX_LIST", nel->vec_len);
  std::string t = tp;
  NI_set_attribute(dnel, "data_type", (t + "_data").c_str());
  NI_set_attribute(inel, "data_type", (t + "_node_indices").c_str());
  // From here the group owns both elements, so freeing the group on a failure frees them as well.
  NI_add_to_group(ngr, dnel);
  NI_add_to_group(ngr, inel);

  // The column attribute helpers take a dataset, so a temporary one borrows the group and its two
  // elements.
  PLIV_DSET *tmp = PLIV_NewDsetPointer();
  if (!tmp) {
    NI_free_element(ngr);
    return nullptr;
  }
  tmp->ngr = ngr;
  tmp->dnel = dnel;
  tmp->inel = inel;
  auto fail = [&]() -> NI_group * {
    // The borrowed pointers are cleared first; PLIV_FreeDset then has only the empty record to
    // release, and the group is freed once, by NI_free_element.
    tmp->ngr = nullptr;
    tmp->dnel = tmp->inel = nullptr;
    PLIV_FreeDset(tmp);
    NI_free_element(ngr);
    return nullptr;
  };
  // A second index column is an error, but finding none is not: inel then stays without columns.
  bool have_index = false;
  for (int i = 0; i < nel->vec_num; ++i) {
    int ctp = PLIV_TypeOfColNumb(nel, i);
    int vtp = ctp < 1 ? -1 : PLIV_ColType2TypeCast(ctp);
    if (vtp != NI_BYTE && vtp != NI_INT && vtp != NI_FLOAT && vtp != NI_DOUBLE && vtp != NI_COMPLEX &&
        vtp != NI_STRING) {
      PLIV_DSET_ERR1("Bad column type.");
      return fail();
    }
    // The stored type has to equal the one the column type calls for, because NI_add_column reads
    // the values as vtp: an int column labelled with a float type would be misread.
    if (nel->vec_type[i] != vtp) {
      PLIV_DSET_ERR1("Bad column type.");
      return fail();
    }
    if (ctp == PLIV_NODE_INDEX) {
      if (have_index) {
        PLIV_DSET_ERR("Have inel column already...");
        return fail();
      }
      have_index = true;
      NI_add_column(inel, vtp, nel->vec[i]);
      if (inel->vec_num != 1) {
        PLIV_DSET_ERR1("Failed to add the node index column.");
        return fail();
      }
      PLIV_AddGenDsetColAttr(tmp, ctp, inel->vec[0], 1, -1, 0);
    } else {
      // NI_add_column gives no result, so the growth of the column count is the sign that it
      // worked.
      const int before = dnel->vec_num;
      NI_add_column(dnel, vtp, nel->vec[i]);
      if (dnel->vec_num != before + 1) {
        PLIV_DSET_ERR1("Failed to add a data column.");
        return fail();
      }
      // Positions differ between the two forms, as the index column is taken out: with the index
      // in column 0, old column 1 becomes data column 0. The label is therefore looked up by i but
      // stored under icol.
      int icol = dnel->vec_num - 1;
      PLIV_AddGenDsetColAttr(tmp, ctp, dnel->vec[icol], 1, icol, 0);
      char *lab = PLIV_ColLabelCopy(nel, i, 0);
      PLIV_AddDsetColAttr(tmp, lab, ctp, nullptr, icol, 0);
      std::free(lab);
    }
  }
  const char *hist = NI_get_attribute(nel, "HISTORY_NOTE");
  if (hist) {
    NI_element *hel = NI_new_data_element("ORNU_atr", 1);
    NI_set_attribute(hel, "atr_name", "HISTORY_NOTE");
    const char *col[1] = {hist};
    NI_add_column(hel, NI_STRING, col);
    NI_add_to_group(ngr, hel);
  }
  // The group leaves with the caller, so the temporary dataset has to let go of it before being
  // freed.
  tmp->ngr = nullptr;
  tmp->dnel = tmp->inel = nullptr;
  PLIV_FreeDset(tmp);
  return ngr;
}

const char *PLIV_Dset_Label_attr(const PLIV_DSET *dset) {
  if (!dset || !dset->ngr) return "";
  const char *lab = NI_get_attribute(dset->ngr, "label");
  return lab ? lab : "";
}

int PLIV_Datum_Level_set(PLIV_DSET *dset, int lev) {
  if (!dset || !dset->ngr || lev < 0 || lev > 2) return 0;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%d", lev);
  NI_set_attribute(dset->ngr, "Datum_Level", buf);
  return 1;
}
