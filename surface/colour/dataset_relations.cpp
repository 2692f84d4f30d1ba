/*
 * Decides whether a dataset can be used on a surface, and gives it node indices when it has none.
 * PLIV_OKassign leads: a dataset that names a mesh is judged by PLIV_isDsetRelated alone, while
 * one that names none goes through PLIV_DsetNodesFitSO and then, if needed,
 * PLIV_AddNodeIndexColumn. The surface is only read, but the dataset may gain a column.
 */
#include "surface/colour/dataset_relations.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/trace.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"

namespace {

// Null matches nothing, not even another null, so a surface lacking one of its parent ids can't
// match through it.
bool same_text(const char *a, const char *b) { return a && b && strcmp(a, b) == 0; }

bool has_domain_parent(const PLIV_DSET *dset) {
  const char *id = PLIV_sdset_idmdom(dset);
  return id && id[0] != '\0';
}

// A dataset without a data element counts as having no rows.
int row_count(const PLIV_DSET *dset) { return dset->dnel ? dset->dnel->vec_len : 0; }

}  // namespace

bool PLIV_isDsetRelated(PLIV_DSET *dset, const PLIV_SurfaceObject *SO) {
  ENTRY("PLIV_isDsetRelated");
  if (!dset || !SO) return false;
  const char *id = PLIV_sdset_idmdom(dset);
  if (!id || id[0] == '\0') return false;
  return same_text(id, SO->idcode_str) || same_text(id, SO->DomainGrandParentID) ||
         same_text(id, SO->LocalDomainParentID);
}

bool PLIV_DsetNodesFitSO(PLIV_DSET *dset, const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_OKassign"};
  ENTRY("PLIV_DsetNodesFitSO");
  if (!dset || !SO) return false;
  if (PLIV_GetNodeDef(dset)) {
    double range[2];
    int loc[2];
    if (!PLIV_GetDsetNodeIndexColRange(dset, range, loc, 1)) {
      PLIV_SLP_Err("Unexpected error in PLIV_GetDsetColRange");
      return false;
    }
    // Valid node indices end at N_Node - 1: an index equal to N_Node would
    // address one entry past every per-node array.
    if (range[0] < 0.0 || range[1] >= static_cast<double>(SO->N_Node)) {
      PLIV_SLP_Err("Node index range outside\n0 and SO->N_Node");
      return false;
    }
    return true;
  }
  // Without an index column row r stands for node r, so fewer rows than nodes is fine and more is
  // not.
  const int n = row_count(dset);
  if (n > SO->N_Node) {
    char buf[511];
    snprintf(buf, sizeof buf,
             "Number of values per column (%d)\nis larger than the number \nof nodes (%d) in the surface.", n,
             SO->N_Node);
    PLIV_SLP_Warn("%s", buf);
    return false;
  }
  return true;
}

bool PLIV_OKassign(PLIV_DSET *dset, const PLIV_SurfaceObject *SO) {
  ENTRY("PLIV_OKassign");
  if (!dset || !SO) return false;
  // A matching name is enough here and node indices are not looked at, so a caller that needs them
  // in range must call PLIV_DsetNodesFitSO itself.
  if (has_domain_parent(dset)) return PLIV_isDsetRelated(dset, SO);
  if (!PLIV_DsetNodesFitSO(dset, SO)) return false;
  return PLIV_GetNodeDef(dset) || PLIV_AddNodeIndexColumn(dset, SO->N_Node);
}

bool PLIV_AddNodeIndexColumn(PLIV_DSET *dset, int N_Node) {
  static const char FuncName[] = {"PLIV_AddNodeIndexColumn"};
  if (!dset || !dset->dnel) return false;
  if (PLIV_isCIFTIDset(dset)) {
    PLIV_SL_Err("Have yet to work out the logic for this type");
    return false;
  }
  const int n = row_count(dset);
  // This limit also keeps the fallback indices 0 to n - 1 below N_Node.
  if (n > N_Node) {
    PLIV_SL_Err("more values in dset than nodes in surface.");
    return false;
  }
  if (PLIV_GetNodeDef(dset)) return true;
  if (PLIV_isGraphDset(dset)) {
    if (dset->Aux && dset->Aux->matrix_shape == 4) {
      PLIV_SL_Err("No gessing possible");
      return false;
    }
    return true;
  }
  // A copy owned by this function, freed as soon as the scan ends.
  float *col0 = PLIV_DsetCol2Float(dset, 0, 0);
  if (!col0) return false;
  std::vector<int> idx(static_cast<size_t>(n));
  std::vector<char> seen(static_cast<size_t>(N_Node > 0 ? N_Node : 0), 0);
  bool column_ok = true;
  for (int r = 0; r < n && column_ok; ++r) {
    const float v = col0[r];
    // The range is tested before the cast and before seen is indexed, and NaN and infinity are
    // refused first. With N_Node 5, the values 4, 0, 2 are taken as indices, while 4, 0, 4 fails
    // at the third row because node 4 is already seen.
    if (!std::isfinite(v) || v < 0.0f || v != std::trunc(v) || v >= static_cast<float>(N_Node)) {
      column_ok = false;
      break;
    }
    const int k = static_cast<int>(v);
    if (k >= N_Node || seen[static_cast<size_t>(k)]) {
      column_ok = false;
      break;
    }
    seen[static_cast<size_t>(k)] = 1;
    idx[static_cast<size_t>(r)] = k;
  }
  free(col0);
  fprintf(stderr, "Notice %s:\n", FuncName);
  if (column_ok) {
    fprintf(stderr, "Used column 0 as node indices.\nAdded a node index column nonetheless.\n");
  } else {
    fprintf(stderr, "Assuming node indexing\nis explicit. \n1st row is for node 0\n2nd is for node 1, etc.\n");
    // Overwrites every entry, including those filled before the scan stopped.
    for (int r = 0; r < n; ++r) idx[static_cast<size_t>(r)] = r;
  }
  if (!PLIV_AddDsetNelCol(dset, "Node Index (inferred)", Node_Index, idx.data(), nullptr, 1)) {
    PLIV_SL_Err("Failed to add column");
    return false;
  }
  return true;
}
