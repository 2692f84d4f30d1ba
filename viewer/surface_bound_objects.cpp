/*
 * Tells whether a displayable object belongs to a given surface, and classifies surfaces by file
 * name and state. Ownership is decided by comparing the parent identifier stored in the object
 * with the surface's idcode_str. Null arguments and missing identifiers give the negative answer,
 * so callers need not test first.
 */
#include "viewer/surface_bound_objects.h"

#include <cstring>

#include "markup/ni_element.h"
#include "runtime/pliv_env.h"
#include "surface/object_type_names.h"
#include "surface/segment_objects.h"
#include "surface/sphere_point_objects.h"
#include "surface/surface_file_codes.h"
#include "surface/word_tests.h"
#include "viewer/abstract_objects.h"

bool PLIV_isNBDOrelated(const void *ado, const PLIV_SurfaceObject *SO) {
  if (ado == nullptr || SO == nullptr || SO->idcode_str == nullptr) return false;
  const char *parent = nullptr;
  // The kind must be known before the cast: segment-like and sphere-like objects are different
  // structures, each with its own Parent_idcode_str.
  switch (PLIV_ADO_type(ado)) {
    case LS_type:
    case NBLS_type:
    case OLS_type:
    case NBOLS_type:
    case NBV_type:
    case ONBV_type:
    case DIR_type:
    case ONDIR_type:
      parent = static_cast<const PLIV_SegmentDO *>(ado)->Parent_idcode_str;
      break;
    case SP_type:
    case NBSP_type:
    case PNT_type:
      parent = static_cast<const PLIV_SphereDO *>(ado)->Parent_idcode_str;
      break;
    default:
      return false;
  }
  return parent != nullptr && std::strcmp(parent, SO->idcode_str) == 0;
}

bool PLIV_isNIDO_SurfBased(const PLIV_NIDO *nido) {
  if (nido == nullptr || nido->ngr == nullptr) return false;
  const char *bond = NI_get_attribute(nido->ngr, "bond");
  // Just the first letter counts and its case matters: "surface" passes, "Surface" does not.
  return bond != nullptr && bond[0] == 's';
}

bool PLIV_isNIDOrelated(const PLIV_NIDO *nido, const PLIV_SurfaceObject *SO) {
  if (nido == nullptr || nido->ngr == nullptr || SO == nullptr || SO->idcode_str == nullptr) return false;
  const char *p = NI_get_attribute(nido->ngr, "Parent_idcode_str");
  return p != nullptr && std::strcmp(p, SO->idcode_str) == 0;
}

int PLIV_isTypicalSOforVolSurf(const PLIV_SurfaceObject *SO) {
  if (SO == nullptr) return 0;
  switch (SO->FileType) {
    case PLIV_FREE_SURFER:
    case PLIV_PLY:
    case PLIV_VEC:
    case PLIV_STL:
      break;
    default:
      return 0;
  }
  const char *fn = SO->Name.FileName;
  if (fn == nullptr) return 0;
  // The inner test comes first, so a name holding both words gives -1.
  if (PLIV_iswordin(fn, "smoothwm")) return -1;
  if (PLIV_iswordin(fn, "pial")) return 1;
  return 0;
}

bool PLIV_ExcludeFromSendToOrnu(const PLIV_SurfaceObject *SO) {
  // A surface without a state is not excluded.
  if (SO == nullptr || SO->State == nullptr) return false;
  return PLIV_EnvEquals("PLIV_DoNotSendStates", SO->State, 1, " ,;") != 0;
}
