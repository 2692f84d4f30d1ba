#include "surface/loading/surface_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/formats/freesurfer_surfaces.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/surface_file_names.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"
#include "surface/log/trace_stack.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"

namespace {

// A surface through the loading engine, with the local domain parent the
// wrapper's surfaces have always carried (the surface itself).
PLIV_SurfaceObject *load_with_engine(const void *fname, int type, int format, const char *sv_name, int debug) {
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(fname, type, format, sv_name, debug);
  if (SO && !SO->LocalDomainParent) SO->LocalDomainParent = PLIV_copy_string("SAME");
  if (SO && !SO->LocalDomainParentID) SO->LocalDomainParentID = PLIV_copy_string(SO->idcode_str);
  return SO;
}

}  // namespace

PLIV_SurfaceObject *PLIV_Load_Surface_Object_Wrapper(const char *if_name, const char *if_name2, const char *vp_name,
                                                     int SO_FT, int SO_FF, const char *sv_name, int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_Wrapper"};
  (void)SO_FF;  // the format follows from the type
  if (!if_name) {
    PLIV_SL_Err("NULL file name");
    return nullptr;
  }
  const bool two_files = SO_FT == PLIV_SUREFIT || SO_FT == PLIV_VEC;
  if (two_files && (!if_name2 || !*if_name2)) {
    PLIV_SL_Err("Surface %s of type %s needs a second (topology) file name.", if_name, PLIV_SurfaceTypeString(SO_FT));
    return nullptr;
  }
  if (debug >= 1) {
    if (two_files)
      fprintf(stdout, "Reading %s and %s...\n", if_name, if_name2);
    else if (SO_FT == PLIV_PREDEFINED)
      fprintf(stdout, "Creating %s ...\n", if_name);
    else if (SO_FT >= PLIV_FREE_SURFER && SO_FT <= PLIV_STL && SO_FT != PLIV_GENERIC_INVENTOR &&
             SO_FT != PLIV_CMAP_SURF)
      fprintf(stdout, "Reading %s ...\n", if_name);
  }
  // Every type but binary FreeSurfer is loaded at debug level 1, whatever
  // the wrapper's own level, which only governs its progress line.
  switch (SO_FT) {
    case PLIV_FREE_SURFER:
    case PLIV_FREE_SURFER_PATCH:
      if (PLIV_isExtension(if_name, ".asc")) return load_with_engine(if_name, PLIV_FREE_SURFER, PLIV_ASCII, sv_name, 1);
      return load_with_engine(if_name, PLIV_FREE_SURFER, PLIV_BINARY_BE, sv_name, 0);
    case PLIV_PLY:
    case PLIV_GIFTI:
    case PLIV_STL: return load_with_engine(if_name, SO_FT, PLIV_FORMAT_NOT_SPECIFIED, sv_name, 1);
    case PLIV_BRAIN_VOYAGER: return load_with_engine(if_name, SO_FT, PLIV_BINARY, sv_name, 1);
    case PLIV_OPENDX_MESH:
    case PLIV_BYU:
    case PLIV_MNI_OBJ:
    case PLIV_PREDEFINED:
    case PLIV_OBJ_MESH: return load_with_engine(if_name, SO_FT, PLIV_ASCII, sv_name, 1);
    case PLIV_SUREFIT:
    case PLIV_VEC: {
      // Only SureFit surfaces take a volume-parameter file.
      PLIV_SurfFileNames *names = PLIV_New_SurfFileNames(if_name, if_name2, SO_FT == PLIV_SUREFIT ? vp_name : nullptr);
      if (!names) return nullptr;
      PLIV_SurfaceObject *SO = load_with_engine(names, SO_FT, PLIV_ASCII, sv_name, 1);
      free(names);
      return SO;
    }
    case PLIV_GENERIC_INVENTOR:
      // This loader takes no Inventor files; the loading engine reads them.
      PLIV_SL_Err("Bad format %d.\nCannot read %s: load OpenInventor surfaces through the loading engine.", SO_FT,
                  if_name);
      break;
    default: PLIV_SL_Err("Bad format %d.\nCannot read %s.", SO_FT, if_name); break;
  }
  // A type this loader cannot read fails the load instead of ending the program: the caller decides.
  PLIV_SL_Note("Trace at Bad format");
  PLIV_print_trace_stack();
  return nullptr;
}
