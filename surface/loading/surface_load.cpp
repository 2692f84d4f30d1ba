#include "surface/loading/surface_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/formats/freesurfer_surfaces.h"
#include "surface/formats/surface_file_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/log/trace_stack.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"

PLIV_SurfaceObject *PLIV_Load_Surface_Object_Wrapper(const char *if_name, const char *if_name2, const char *vp_name,
                                                     int SO_FT, int SO_FF, const char *sv_name, int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_Wrapper"};
  (void)SO_FF;  // the format follows from the type
  if (!if_name) {
    PLIV_SL_Err("NULL file name");
    return nullptr;
  }
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO_FT);
  const bool two_files = t && t->two_files();
  if (two_files && (!if_name2 || !*if_name2)) {
    PLIV_SL_Err("Surface %s of type %s needs a second (topology) file name.", if_name, PLIV_SurfaceTypeString(SO_FT));
    return nullptr;
  }
  const bool loads = t && t->read && t->wrapper_progress;
  if (debug >= 1 && loads) {
    if (two_files)
      fprintf(stdout, "%s %s and %s...\n", t->wrapper_progress, if_name, if_name2);
    else
      fprintf(stdout, "%s %s ...\n", t->wrapper_progress, if_name);
  }
  if (loads && two_files) {
    // Only SureFit surfaces take a volume-parameter file.
    PLIV_SurfFileNames *names = PLIV_New_SurfFileNames(if_name, if_name2, t->takes_param_file ? vp_name : nullptr);
    if (!names) return nullptr;
    PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(names, SO_FT, t->wrapper_format, sv_name, 1);
    free(names);
    return SO;
  }
  // Every type but binary FreeSurfer is loaded at debug level 1, whatever
  // the wrapper's own level, which only governs its progress line.
  if (loads && t->wrapper_format == PLIV_FORMAT_BY_NAME) {
    if (PLIV_isExtension(if_name, ".asc"))
      return PLIV_Load_Surface_Object_eng(if_name, t->reads_as, PLIV_ASCII, sv_name, 1);
    return PLIV_Load_Surface_Object_eng(if_name, t->reads_as, PLIV_BINARY_BE, sv_name, 0);
  }
  if (loads) return PLIV_Load_Surface_Object_eng(if_name, SO_FT, t->wrapper_format, sv_name, 1);
  PLIV_S_Err("Bad format %d.\n", SO_FT);
  // A type this loader cannot read fails the load instead of ending the program: the caller decides.
  PLIV_S_Note("Trace at Bad format");
  PLIV_print_trace_stack();
  return nullptr;
}
