/*
 * Finds the code of a type name by comparing it with the name of each code in turn.
 */
#include "surface/datasets/object_type_name_codes.h"

#include <cstring>

#include "surface/datasets/object_type_names.h"

int PLIV_ObjectTypeName2ObjectTypeCode(const char *name) {
  if (name == nullptr) return -1;
  for (int code = NOT_SET_type; code <= N_DO_TYPES; ++code)
    if (std::strcmp(name, PLIV_ObjectTypeCode2ObjectTypeName(code)) == 0) return code;
  return -1;
}
