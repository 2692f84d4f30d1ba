/*
 * Saves a surface by handing it to the writer in its type's table row. The wrapper settles the
 * type, forms the file names from a prefix, brings them into one record form and then calls the
 * plain save, which does the dispatch. The last function registers the wrapper with the geometry
 * code, which can then save surfaces through the installed function.
 */
#include "surface/loading/surface_saving.h"

#include <cstdio>
#include <cstdlib>

#include "surface/formats/surface_file_types.h"
#include "surface/geometry/geometry_upcalls.h"
#include "surface/loading/surface_name_prefixes.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

// Returns false so that a caller can report and fail in a single return statement.
bool refused(const char *text) {
  std::fprintf(stderr, "Error PLIV_Save_Surface_Object: %s.\n", text);
  return false;
}

}  // namespace

bool PLIV_Save_Surface_Object(const PLIV_CoordTopoNames *names, PLIV_SurfaceObject *SO, int type, int format,
                              const PLIV_SurfaceObject *SOparent) {
  static const char FuncName[] = {"PLIV_Save_Surface_Object"};
  if (names == nullptr) {
    PLIV_S_Err("Null filename!");
    return false;
  }
  if (SO == nullptr) {
    PLIV_S_Err("NULL surface");
    return false;
  }
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(type);
  // A type may have a row and still no writer, so both are tested before the call through the
  // pointer.
  if (t == nullptr || t->write == nullptr) return refused("Bad surface type");
  return t->write(names, SO, format, SOparent);
}

// On success the caller owns the returned record and releases it with free(); on failure it is
// released here.
PLIV_CoordTopoNames *PLIV_Save_Surface_Object_Wrap(const char *f_name, const char *topo_name, PLIV_SurfaceObject *SO,
                                                   int type, int format, const PLIV_SurfaceObject *SOparent) {
  static const char FuncName[] = {"PLIV_Save_Surface_Object_Wrap"};
  if (f_name == nullptr || SO == nullptr) {
    PLIV_S_Err("NULL input");
    return nullptr;
  }
  // The type must be settled before the names are formed, because it decides what kind of pointer
  // comes back.
  if (type == PLIV_TYPE_NOT_SPECIFIED) type = PLIV_GuessSurfFormatFromExtension(f_name, "usegifti.gii");
  int exists = 0;
  void *formed = PLIV_2Prefix2SurfaceName(f_name, topo_name, nullptr, nullptr, type, &exists);
  if (formed == nullptr) {
    PLIV_S_Err("Failed to form SO_name");
    return nullptr;
  }
  PLIV_CoordTopoNames *names = nullptr;
  // The untyped result is already a record for two-file types. For the others it is a string,
  // which is wrapped in a new record and then freed.
  if (PLIV_surface_type_has_two_files(type)) {
    names = static_cast<PLIV_CoordTopoNames *>(formed);
  } else {
    names = PLIV_New_SurfFileNames(static_cast<const char *>(formed), nullptr, nullptr);
    std::free(formed);
    if (names == nullptr) {
      PLIV_S_Err("Failed to form SO_name");
      return nullptr;
    }
  }
  if (!PLIV_Save_Surface_Object(names, SO, type, format, SOparent)) {
    PLIV_S_Err("Failed to save surface");
    std::free(names);
    return nullptr;
  }
  return names;
}

void PLIV_install_surface_saving_upcall(void) {
  // Starting from the current set and changing one member keeps the other upcalls as they were.
  PLIV_GeometryUpcalls u = PLIV_geometry_upcalls();
  u.save_surface = [](const char *name, PLIV_SurfaceObject *SO, int type, int format) {
    PLIV_CoordTopoNames *nm = PLIV_Save_Surface_Object_Wrap(name, nullptr, SO, type, format, nullptr);
    std::free(nm);
    return nm != nullptr;
  };
  PLIV_install_geometry_upcalls(u);
}
