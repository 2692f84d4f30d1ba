/*
 * Translates between dataset type codes and their names through one table, and tells whether a
 * dataset is a graph or a CIFTI one. The two tests are not read-only: they add the auxiliary
 * record when it is missing and remember a positive answer in its isGraph field, 1 for graph and 4
 * for CIFTI.
 */
#include "surface/datasets/surface_dataset_types.h"

#include <cstring>

#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// Names of codes -1 .. 24, in code order.
const char *const kDsetTypeNames[] = {
    "Error_Dset_Type",
    "Dset_Type_Undefined",
    "Node_Bucket",
    "Voxel_Bucket",
    "ORNU_3D_dataset",
    "Node_ROI",
    "Node_RGB",
    "Node_RGBb",
    "Node_RGBA",
    "Node_RGBAb",
    "Node_Label",
    "Node_XYZ",
    "NewNode_XYZ",
    "Node_Convexity",
    "NewMesh_IJK",
    "Mesh_IJK",
    "PrepNewSurface",
    "Viewer_Visual_Setting",
    "SurfaceVolumeParent",
    "SurfaceObject",
    "EngineInstruction",
    "SegmentObject",
    "LabelTableObject",
    "Graph_Bucket",
    "Tract_Bucket",
    "CIFTI_Bucket",
};
// Codes start at -1, hence the extra entry. A missing name is caught here, but two swapped names
// are not.
static_assert(sizeof kDsetTypeNames / sizeof kDsetTypeNames[0] == PLIV_N_DSET_TYPES + 1, "one name per code");

int group_dset_type(const PLIV_DSET *dset) {
  const char *name = NI_get_attribute(dset->ngr, "dset_type");
  // Handled here so that a group without a type does not print "Null Name". Callers must have
  // checked that `ngr` is not null.
  if (name == nullptr) return PLIV_ERROR_DSET_TYPE;
  return PLIV_Dset_Type(name);
}

}  // namespace

const char *PLIV_Dset_Type_Name(int tp) {
  ENTRY("PLIV_Dset_Type_Name");
  if (tp < PLIV_ERROR_DSET_TYPE || tp >= PLIV_N_DSET_TYPES) return "Cowabonga-gothdo";
  // Shifted by one because entry 0 belongs to code -1: code 22 reads entry 23, "Graph_Bucket".
  return kDsetTypeNames[tp + 1];
}

int PLIV_Dset_Type(const char *name) {
  ENTRY("PLIV_Dset_Type");
  static const char FuncName[] = "PLIV_Dset_Type";
  if (name == nullptr) {
    PLIV_DSET_ERR("Null Name");
    return PLIV_NO_DSET_TYPE;
  }
  if (std::strcmp(name, "Cowabonga") == 0) return PLIV_ERROR_DSET_TYPE;
  // The match is exact and case-sensitive. An unknown name gives the error type, while a null name
  // gave PLIV_NO_DSET_TYPE above.
  for (int tp = PLIV_ERROR_DSET_TYPE; tp < PLIV_N_DSET_TYPES; ++tp)
    if (std::strcmp(name, kDsetTypeNames[tp + 1]) == 0) return tp;
  return PLIV_ERROR_DSET_TYPE;
}

bool PLIV_isGraphDset(PLIV_DSET *dset) {
  ENTRY("PLIV_isGraphDset");
  static const char FuncName[] = "PLIV_isGraphDset";
  if (dset == nullptr || dset->ngr == nullptr) return false;
  if (dset->Aux == nullptr && !PLIV_Add_Dset_Aux(dset)) {
    PLIV_DSET_ERR("Bad news, this should not fail");
    return false;
  }
  // Sets the flag but does not clear it, so a dataset already marked 1 stays a graph here whatever
  // its group says.
  if (group_dset_type(dset) == PLIV_GRAPH_BUCKET) dset->Aux->isGraph = 1;
  return dset->Aux->isGraph == 1;
}

bool PLIV_isCIFTIDset(PLIV_DSET *dset) {
  ENTRY("PLIV_isCIFTIDset");
  static const char FuncName[] = "PLIV_isCIFTIDset";
  if (dset == nullptr) return false;
  if (dset->Aux == nullptr && !PLIV_Add_Dset_Aux(dset)) {
    PLIV_DSET_ERR("Bad news, this should not fail");
    return false;
  }
  // Domain records settle the question before the group is read, so this works without a group.
  // After PLIV_Free_CIFTI_Domains the count is -1, and the group type or the remembered 4 decides.
  if (dset->Aux->domain_count > 0) {
    dset->Aux->isGraph = 4;
    return true;
  }
  if (dset->ngr != nullptr && group_dset_type(dset) == PLIV_CIFTI_BUCKET) dset->Aux->isGraph = 4;
  return dset->Aux->isGraph == 4;
}
