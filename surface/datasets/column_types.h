// Column types of a surface dataset: what the values of one column mean
// (node index, coordinate, colour component, statistic, plain number) and,
// through that, how they are stored.  The names are written into dataset
// files and must keep their spelling.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset_column_types.h"

// The column-type names as code names: the same codes as PLIV_COLTYPE
// (surface/datasets/surface_dataset_column_types.h), spelled as the stored names.
typedef int PLIV_COL_TYPE;
enum {
  Error_Col_Type = PLIV_ERROR_COL_TYPE,
  Col_Type_Undefined = PLIV_NO_COL_TYPE,
  Generic_Int = PLIV_NODE_INT,
  Node_Index = PLIV_NODE_INDEX,
  Node_Index_Label = PLIV_NODE_ILABEL,
  Node_String_Label = PLIV_NODE_SLABEL,
  GNode_Group = PLIV_GNODE_IGROUP,
  Generic_Float = PLIV_NODE_FLOAT,
  Convexity = PLIV_NODE_CX,
  X_coord = PLIV_NODE_X,
  Y_coord = PLIV_NODE_Y,
  Z_coord = PLIV_NODE_Z,
  XYZ_triplets = PLIV_NODE_XYZ_TRIPLETS,
  R_col = PLIV_NODE_R,
  G_col = PLIV_NODE_G,
  B_col = PLIV_NODE_B,
  A_col = PLIV_NODE_A,
  Generic_Byte = PLIV_NODE_BYTE,
  Rb_col = PLIV_NODE_Rb,
  Gb_col = PLIV_NODE_Gb,
  Bb_col = PLIV_NODE_Bb,
  Ab_col = PLIV_NODE_Ab,
  Generic_String = PLIV_NODE_STRING,
  Generic_Short = PLIV_NODE_SHORT,
  Generic_Double = PLIV_NODE_DOUBLE,
  Generic_Complex = PLIV_NODE_COMPLEX,
  Cross_Corr_Coeff = PLIV_NODE_XCORR,
  Z_score = PLIV_NODE_ZSCORE,
  VFR = PLIV_NODE_VFR,
  Phase = PLIV_NODE_PHASE,
  Area = PLIV_NODE_AREA,
  Volume = PLIV_NODE_VOLUME,
  Thickness = PLIV_NODE_THICKNESS,
  GNode_Index = PLIV_GNODE_INDEX,
  Edge_P1_Index = PLIV_EDGE_P1_INDEX,
  Edge_P2_Index = PLIV_EDGE_P2_INDEX,
  MD_Node_Index = PLIV_MD_NODE_INDEX,
  PLIV_LAST_COL_TYPE = PLIV_N_COL_TYPES - 1
};

// The code of a column-type name (exact, case-sensitive); -1 for a name not
// in the table.  A null name reports "NULL Name" and gives -1.
int PLIV_Col_Type(const char *name);
// PLIV_Col_Type_Name (code to name) and PLIV_ColType2TypeCast (the value
// type a column of a type is stored in) are declared with the dataset's
// column-type codes in surface/datasets/surface_dataset_column_types.h.

// The column type of column `col` (from 0) of a dataset in the older
// single-element form: the element's "TypeCol_<col>" attribute when it has
// one, else the type implied by the column's storage (byte, short, int,
// float, complex).  -1 after a report for a null element, a bad index, an
// unsupported storage type or no type list; may add the element's
// "ni_type" attribute.
int PLIV_TypeOfColNumb(NI_element *nel, int col);
