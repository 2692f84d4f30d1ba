/*
 * Finds column types by name or by position, with the names themselves supplied by
 * PLIV_Col_Type_Name. A position is resolved through the element's TypeCol attribute and the name
 * lookup, or else through its decoded storage types.
 */
#include "surface/datasets/column_types.h"

#include <cstdio>
#include <cstring>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_lists.h"
#include "runtime/trace.h"
#include "surface/datasets/value_types.h"
#include "surface/log/plain_report.h"

namespace {

void col_error(const char *routine, int line, const char *msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", routine, PLIV_source_file_name(__FILE__), line, msg);
}

}  // namespace

int PLIV_Col_Type(const char *name) {
  ENTRY("PLIV_Col_Type");
  static const char FuncName[] = "PLIV_Col_Type";
  if (name == nullptr) {
    col_error(FuncName, __LINE__, "NULL Name");
    return Error_Col_Type;
  }
  // Codes are tried from the error code up to PLIV_LAST_COL_TYPE. Each one must have a non-null
  // name, because strcmp reads it directly.
  for (int code = PLIV_ERROR_COL_TYPE; code < PLIV_N_COL_TYPES; ++code)
    if (std::strcmp(name, PLIV_Col_Type_Name(code)) == 0) return code;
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
  // An unknown stored name ends here with -1; the storage type is not consulted.
  if (const char *named = NI_get_attribute(nel, attr)) return PLIV_Col_Type(named);

  if (NI_get_attribute(nel, "ni_type") == nullptr) NI_set_ni_type_attribute(nel);
  const char *tl = NI_get_attribute(nel, "ni_type");
  NI_int_array *types = tl ? NI_decode_type_list(tl) : nullptr;
  // Guards the index below, as the list may cover fewer columns than vec_num.
  if (types == nullptr || col >= types->num) {
    NI_delete_int_array(types);
    col_error(FuncName, __LINE__, "Failed to determine type");
    return -1;
  }
  const int rowtype = types->ar[col];
  NI_delete_int_array(types);
  // Only generic codes can result, since storage says nothing about meaning; double and text
  // storage take the default branch.
  switch (rowtype) {
    case PLIV_byte: return Generic_Byte;
    case PLIV_short: return Generic_Short;
    case PLIV_int: return Generic_Int;
    case PLIV_float: return Generic_Float;
    case PLIV_complex: return Generic_Complex;
    default: col_error(FuncName, __LINE__, "ORNU column type not supported at the moment.\n"); return -1;
  }
}
