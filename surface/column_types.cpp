/*
 * Translates column-type names to codes and finds the type of one column of an element. A type
 * name stored on the element is decided by the name table; without one, the element's storage type
 * list is decoded and mapped to a generic code. Failures come back as -1, the same value as an
 * unknown name.
 */
#include "surface/column_types.h"

#include <cstdio>
#include <cstring>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_lists.h"
#include "surface/value_types.h"

namespace {

struct ColTypeRow {
  int code;
  const char *name;
  int cast;  // value type of the stored values; -1: none
};

// Indexed by code + 1.
const ColTypeRow kColTypes[] = {
    {Error_Col_Type, "Error_Col_Type", -1},
    {Col_Type_Undefined, "Col_Type_Undefined", -1},
    {Generic_Int, "Generic_Int", PLIV_int},
    {Node_Index, "Node_Index", PLIV_int},
    {Node_Index_Label, "Node_Index_Label", PLIV_int},
    {Node_String_Label, "Node_String_Label", PLIV_string},
    {GNode_Group, "GNode_Group", PLIV_int},
    {Generic_Float, "Generic_Float", PLIV_float},
    {Convexity, "Convexity", PLIV_float},
    {X_coord, "X_coord", PLIV_float},
    {Y_coord, "Y_coord", PLIV_float},
    {Z_coord, "Z_coord", PLIV_float},
    {XYZ_triplets, "XYZ_triplets", PLIV_float},
    {R_col, "R_col", PLIV_float},
    {G_col, "G_col", PLIV_float},
    {B_col, "B_col", PLIV_float},
    {A_col, "A_col", PLIV_float},
    {Generic_Byte, "Generic_Byte", PLIV_byte},
    {Rb_col, "Rb_col", PLIV_byte},
    {Gb_col, "Gb_col", PLIV_byte},
    {Bb_col, "Bb_col", PLIV_byte},
    {Ab_col, "Ab_col", PLIV_byte},
    {Generic_String, "Generic_String", PLIV_string},
    {Generic_Short, "Generic_Short", PLIV_short},
    {Generic_Double, "Generic_Double", PLIV_double},
    {Generic_Complex, "Generic_Complex", PLIV_complex},
    {Cross_Corr_Coeff, "Cross_Corr_Coeff", PLIV_float},
    {Z_score, "Z_score", PLIV_float},
    {VFR, "VFR", PLIV_float},
    {Phase, "Phase", PLIV_float},
    {Area, "Area", PLIV_float},
    {Volume, "Volume", PLIV_float},
    {Thickness, "Thickness", PLIV_float},
    {GNode_Index, "GNode_Index", PLIV_int},
    {Edge_P1_Index, "Edge_P1_Index", PLIV_int},
    {Edge_P2_Index, "Edge_P2_Index", PLIV_int},
    {MD_Node_Index, "MD_Node_Index", PLIV_int},
};
constexpr int kNColTypes = sizeof kColTypes / sizeof kColTypes[0];

// The line is passed in because __LINE__ must expand at the call site to point at the failing
// check.
void col_error(const char *routine, int line, const char *msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", routine, __FILE__, line, msg);
}

}  // namespace

int PLIV_Col_Type(const char *name) {
  static const char FuncName[] = "PLIV_Col_Type";
  if (name == nullptr) {
    col_error(FuncName, __LINE__, "NULL Name");
    return Error_Col_Type;
  }
  // The code comes from the matching row, so this search does not depend on the row order. "R_col"
  // gives 12, "r_col" gives -1.
  for (const auto &row : kColTypes)
    if (std::strcmp(name, row.name) == 0) return row.code;
  return Error_Col_Type;
}

int PLIV_TypeOfColNumb(NI_element *nel, int col) {
  static const char FuncName[] = "PLIV_TypeOfColNumb";
  if (nel == nullptr) {
    col_error(FuncName, __LINE__, "NULL NI element");
    return -1;
  }
  if (col < 0 || col >= nel->vec_num) {
    col_error(FuncName, __LINE__, "Bad index");
    return -1;
  }
  char attr[50];
  std::snprintf(attr, sizeof attr, "TypeCol_%d", col);
  // A stored name settles the matter even when the table does not know it: the result is then -1,
  // without a report and without falling back to the storage type.
  if (const char *named = NI_get_attribute(nel, attr)) return PLIV_Col_Type(named);

  // This writes to the caller's element. A type list that is already present is used as it stands.
  if (NI_get_attribute(nel, "ni_type") == nullptr) NI_set_ni_type_attribute(nel);
  const char *tl = NI_get_attribute(nel, "ni_type");
  NI_int_array *types = tl ? NI_decode_type_list(tl) : nullptr;
  // The decoded list can be shorter than vec_num, so col is checked again before it indexes the
  // list.
  if (types == nullptr || col >= types->num) {
    NI_delete_int_array(types);
    col_error(FuncName, __LINE__, "Failed to determine type");
    return -1;
  }
  // Copied out first, since the list is freed before the value is used.
  const int rowtype = types->ar[col];
  NI_delete_int_array(types);
  // Storage cannot tell a coordinate from a statistic, so only generic codes come out here. Types
  // float, float, int give Generic_Int for column 2. Double and text columns reach the default
  // branch and need a TypeCol attribute to be recognised.
  switch (rowtype) {
    case PLIV_byte:
      return Generic_Byte;
    case PLIV_short:
      return Generic_Short;
    case PLIV_int:
      return Generic_Int;
    case PLIV_float:
      return Generic_Float;
    case PLIV_complex:
      return Generic_Complex;
    default:
      col_error(FuncName, __LINE__, "ORNU column type not supported at the moment.\n");
      return -1;
  }
}
