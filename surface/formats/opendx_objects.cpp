/*
 * Searches parsed objects by substring through one shared scan, and releases their array. The name
 * and class look-ups differ just in the field they give the scan. A returned pointer refers to a
 * record of the array, so it ends with it.
 */
#include "surface/formats/opendx_objects.h"

#include <cstdlib>
#include <cstring>

namespace {

template <typename Field>
PLIV_OPENDX_STRUCT *find_by(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count, Field field) {
  PLIV_OPENDX_STRUCT *first = nullptr;
  int c = 0;
  for (int i = 0; dxv && text && i < n; ++i) {
    const char *v = dxv[i] ? field(dxv[i]) : nullptr;
    if (!v || !std::strstr(v, text)) continue;
    if (!first) first = dxv[i];
    // Counting goes on past the first hit, so a caller can tell a unique match from an ambiguous
    // one.
    ++c;
  }
  if (count) *count = c;
  return first;
}

}  // namespace

PLIV_OPENDX_STRUCT **PLIV_Free_OpenDX_StructVec(PLIV_OPENDX_STRUCT **dxv, int n) {
  if (!dxv) return nullptr;
  for (int i = 0; i < n; ++i) PLIV_Free_OpenDX_Struct(dxv[i]);
  std::free(dxv);
  return nullptr;
}

PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Name(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count) {
  return find_by(dxv, n, text, count, [](const PLIV_OPENDX_STRUCT *d) { return d->object; });
}

PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Class(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count) {
  return find_by(dxv, n, text, count, [](const PLIV_OPENDX_STRUCT *d) { return d->class_; });
}

PLIV_OPENDX_STRUCT *PLIV_OpenDX_Component_Object(PLIV_OPENDX_STRUCT **dxv, int n, const char *value) {
  int count = 0;
  PLIV_OPENDX_STRUCT *o = value ? PLIV_Find_OpenDX_Object_Name(dxv, n, value, &count) : nullptr;
  // With objects named 1 and 10, the value 1 counts two and gives null, while 10 gives its object.
  return count == 1 ? o : nullptr;
}
