/*
 * Decides a surface's type from its name by trying the predefined names first and the file ending
 * after that. The two-name function runs the core on the first name and again on the fallback when
 * that settles nothing. It passes null for the outputs, so the core frees the resolved text
 * itself.
 */
#include "surface/loading/surface_type_guess.h"

#include <cstdlib>
#include <cstring>

#include "surface/formats/surface_file_types.h"
#include "surface/loading/predefined_surfaces.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

PLIV_SurfFileType PLIV_GuessSurfFormatFromExtension_core(const char *Name, char **psname, char **pvname,
                                                         char **pdsname) {
  static const char FuncName[] = {"PLIV_GuessSurfFormatFromExtension_core"};
  if (!Name) return PLIV_TYPE_NOT_SPECIFIED;
  if (pdsname && *pdsname) {
    PLR_Err("Bad init for pdsname");
    return PLIV_TYPE_NOT_SPECIFIED;
  }
  // Predefined names: spheres are type 13; a template surface is guessed
  // by the file it resolves to.
  char *resolved = nullptr;
  const int code = PLIV_is_predefined_SO_name(Name, nullptr, psname, pvname, &resolved);
  if (code == PLIV_PREDEF_LINEAR_ICO || code == PLIV_PREDEF_BINARY_ICO) {
    free(resolved);
    return PLIV_PREDEFINED;
  }
  const char *tested = code == PLIV_PREDEF_TEMPLATE_SURF && resolved ? resolved : Name;
  // `tested` may point into `resolved`, so the ending is read before that text is freed or handed
  // to the caller.
  const PLIV_SurfFileType found = PLIV_surface_type_of_ending(tested);
  if (pdsname)
    *pdsname = resolved;
  else
    free(resolved);
  return found;
}

PLIV_SurfFileType PLIV_GuessSurfFormatFromExtension(const char *Name, const char *fallbackname) {
  const char *tried = Name ? Name : fallbackname;
  PLIV_SurfFileType tp = PLIV_GuessSurfFormatFromExtension_core(tried, nullptr, nullptr, nullptr);
  // With a null Name the fallback was already tried; the pointer and text tests stop a second,
  // equal run.
  if (tp == PLIV_TYPE_NOT_SPECIFIED && fallbackname && tried != fallbackname &&
      (!tried || strcmp(tried, fallbackname) != 0))
    tp = PLIV_GuessSurfFormatFromExtension_core(fallbackname, nullptr, nullptr, nullptr);
  return tp;
}

