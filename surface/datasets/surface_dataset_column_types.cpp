/*
 * Maps column type codes to their stored names and to the markup datum a column of that type is
 * held as, and answers membership questions by plain comparison. Names come from a table indexed
 * by code plus one, while the datum comes from a switch whose default is float. A change to the
 * enum therefore has to be matched in both places.
 */
#include "surface/datasets/surface_dataset_column_types.h"

#include <cstdio>

#include "runtime/trace.h"

namespace {

// Names of codes -1 .. 35, in code order.
const char *const kColTypeNames[] = {
    "Error_Col_Type",
    "Col_Type_Undefined",
    "Generic_Int",
    "Node_Index",
    "Node_Index_Label",
    "Node_String_Label",
    "GNode_Group",
    "Generic_Float",
    "Convexity",
    "X_coord",
    "Y_coord",
    "Z_coord",
    "XYZ_triplets",
    "R_col",
    "G_col",
    "B_col",
    "A_col",
    "Generic_Byte",
    "Rb_col",
    "Gb_col",
    "Bb_col",
    "Ab_col",
    "Generic_String",
    "Generic_Short",
    "Generic_Double",
    "Generic_Complex",
    "Cross_Corr_Coeff",
    "Z_score",
    "VFR",
    "Phase",
    "Area",
    "Volume",
    "Thickness",
    "GNode_Index",
    "Edge_P1_Index",
    "Edge_P2_Index",
    "MD_Node_Index",
};
// Codes 0..35 plus -1 need 37 names. Only the count is checked: two names in swapped places would
// still compile.
static_assert(sizeof kColTypeNames / sizeof kColTypeNames[0] == PLIV_N_COL_TYPES + 1, "one name per code");

}  // namespace

const char *PLIV_Col_Type_Name(int tp) {
  ENTRY("PLIV_Col_Type_Name");
  if (tp < PLIV_ERROR_COL_TYPE || tp >= PLIV_N_COL_TYPES) return "Cowabonga-Jo";
  // The shift makes room for code -1: it reads entry 0, and code 2 reads entry 3, "Node_Index".
  return kColTypeNames[tp + 1];
}

int PLIV_ColType2TypeCast(int tp) {
  ENTRY("PLIV_ColType2TypeCast");
  // Code 0 has a name but no datum, so the lower bound is 1 here.
  if (tp < 1 || tp >= PLIV_N_COL_TYPES) {
    std::fprintf(stderr, "Error %s: Bad column type %d (Max allowed %d)\n", "PLIV_ColType2TypeCast", tp,
                 PLIV_N_COL_TYPES - 1);
    return -1;
  }
  switch (tp) {
    case PLIV_NODE_INT:
    case PLIV_NODE_INDEX:
    case PLIV_NODE_ILABEL:
    case PLIV_GNODE_IGROUP:
    case PLIV_GNODE_INDEX:
    case PLIV_EDGE_P1_INDEX:
    case PLIV_EDGE_P2_INDEX:
    case PLIV_MD_NODE_INDEX: return 2;
    case PLIV_NODE_SLABEL:
    case PLIV_NODE_STRING: return 8;
    case PLIV_NODE_BYTE:
    case PLIV_NODE_Rb:
    case PLIV_NODE_Gb:
    case PLIV_NODE_Bb:
    case PLIV_NODE_Ab: return 0;
    case PLIV_NODE_SHORT: return 1;
    case PLIV_NODE_DOUBLE: return 4;
    case PLIV_NODE_COMPLEX: return 5;
    // A code without a case of its own counts as float.
    default: return 3;
  }
}

bool PLIV_IsIndexColType(int tp) {
  return tp == PLIV_NODE_INDEX || tp == PLIV_EDGE_P1_INDEX || tp == PLIV_EDGE_P2_INDEX;
}

int PLIV_NodeListColTypePosition(int tp) {
  static const int kOrder[] = {PLIV_GNODE_INDEX,  PLIV_NODE_X, PLIV_NODE_Y, PLIV_NODE_Z, PLIV_NODE_SLABEL,
                               PLIV_GNODE_IGROUP, PLIV_NODE_R, PLIV_NODE_G, PLIV_NODE_B};
  // The place in kOrder is the result: type 8 gives 1 and type 4 gives 4. The bound 9 must match
  // the number of entries.
  for (int k = 0; k < 9; ++k)
    if (kOrder[k] == tp) return k;
  return -1;
}

bool PLIV_IsStatColType(int tp) { return tp == PLIV_NODE_XCORR || tp == PLIV_NODE_ZSCORE; }
