// Column type codes of surface datasets: what a column means, its stored
// name (in the per-column type attribute) and the markup datum it is stored
// as, with the membership tests the column routines use.
#pragma once

typedef enum {
  PLIV_ERROR_COL_TYPE = -1,
  PLIV_NO_COL_TYPE = 0,
  PLIV_NODE_INT = 1,  // "Generic_Int"
  PLIV_NODE_INDEX = 2,
  PLIV_NODE_ILABEL = 3,
  PLIV_NODE_SLABEL = 4,
  PLIV_GNODE_IGROUP = 5,
  PLIV_NODE_FLOAT = 6,  // "Generic_Float"
  PLIV_NODE_CX = 7,
  PLIV_NODE_X = 8,
  PLIV_NODE_Y = 9,
  PLIV_NODE_Z = 10,
  PLIV_NODE_XYZ_TRIPLETS = 11,
  PLIV_NODE_R = 12,
  PLIV_NODE_G = 13,
  PLIV_NODE_B = 14,
  PLIV_NODE_A = 15,
  PLIV_NODE_BYTE = 16,
  PLIV_NODE_Rb = 17,
  PLIV_NODE_Gb = 18,
  PLIV_NODE_Bb = 19,
  PLIV_NODE_Ab = 20,
  PLIV_NODE_STRING = 21,
  PLIV_NODE_SHORT = 22,
  PLIV_NODE_DOUBLE = 23,
  PLIV_NODE_COMPLEX = 24,
  PLIV_NODE_XCORR = 25,
  PLIV_NODE_ZSCORE = 26,
  PLIV_NODE_VFR = 27,
  PLIV_NODE_PHASE = 28,
  PLIV_NODE_AREA = 29,
  PLIV_NODE_VOLUME = 30,
  PLIV_NODE_THICKNESS = 31,
  PLIV_GNODE_INDEX = 32,
  PLIV_EDGE_P1_INDEX = 33,
  PLIV_EDGE_P2_INDEX = 34,
  PLIV_MD_NODE_INDEX = 35,
  PLIV_N_COL_TYPES  // one past the last code
} PLIV_COLTYPE;

// The stored name of a code (constant text, not to be freed);
// "Cowabonga-Jo" for a code outside -1..35.  Silent.
const char *PLIV_Col_Type_Name(int tp);

// The markup datum (0 byte, 1 short, 2 int, 3 float, 4 double, 5 complex,
// 8 String) a column of type `tp` is stored as; -1 after "Error
// PLIV_ColType2TypeCast: Bad column type %d (Max allowed 35)" for a code
// outside 1..35.
int PLIV_ColType2TypeCast(int tp);

// Index types (2, 33, 34): such a column goes into the index element.
bool PLIV_IsIndexColType(int tp);
// Position 0..8 of a node-list type (32, 8, 9, 10, 4, 5, 12, 13, 14) in a
// graph's node-list element; -1 for any other type.
int PLIV_NodeListColTypePosition(int tp);
// Statistic types (25, 26).
bool PLIV_IsStatColType(int tp);
