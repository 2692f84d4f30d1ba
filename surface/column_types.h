// Column types of a surface dataset: what the values of one column mean
// (node index, coordinate, colour component, statistic, plain number) and,
// through that, how they are stored.  The names are written into dataset
// files and must keep their spelling.
#pragma once

#include "markup/ni_element.h"
#include "surface/surface_dataset_column_types.h"

typedef int PLIV_COL_TYPE;
enum {
  Error_Col_Type = -1,
  Col_Type_Undefined = 0,
  Generic_Int = 1,
  Node_Index = 2,
  Node_Index_Label = 3,
  Node_String_Label = 4,
  GNode_Group = 5,
  Generic_Float = 6,
  Convexity = 7,
  X_coord = 8,
  Y_coord = 9,
  Z_coord = 10,
  XYZ_triplets = 11,
  R_col = 12,
  G_col = 13,
  B_col = 14,
  A_col = 15,
  Generic_Byte = 16,
  Rb_col = 17,
  Gb_col = 18,
  Bb_col = 19,
  Ab_col = 20,
  Generic_String = 21,
  Generic_Short = 22,
  Generic_Double = 23,
  Generic_Complex = 24,
  Cross_Corr_Coeff = 25,
  Z_score = 26,
  VFR = 27,
  Phase = 28,
  Area = 29,
  Volume = 30,
  Thickness = 31,
  GNode_Index = 32,
  Edge_P1_Index = 33,
  Edge_P2_Index = 34,
  MD_Node_Index = 35,
  PLIV_LAST_COL_TYPE = 35
};

// The code of a column-type name (exact, case-sensitive); -1 for a name not
// in the table.  A null name reports "NULL Name" and gives -1.
int PLIV_Col_Type(const char *name);
// PLIV_Col_Type_Name (code to name) and PLIV_ColType2TypeCast (the value
// type a column of a type is stored in) are declared with the dataset's
// column-type codes in surface/surface_dataset_column_types.h.

// The column type of column `col` (from 0) of a dataset in the older
// single-element form: the element's "TypeCol_<col>" attribute when it has
// one, else the type implied by the column's storage (byte, short, int,
// float, complex).  -1 after a report for a null element, a bad index, an
// unsupported storage type or no type list; may add the element's
// "ni_type" attribute.
int PLIV_TypeOfColNumb(NI_element *nel, int col);
