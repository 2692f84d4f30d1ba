#include "surface/loading/surface_name_prefixes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"

namespace {

// The extensions removed from a name of the type, in order.
std::vector<const char *> stripped_extensions(int type) {
  switch (type) {
    case PLIV_FREE_SURFER:
    case PLIV_FREE_SURFER_PATCH: return {".asc"};
    case PLIV_SUREFIT: return {".coord", ".topo"};
    case PLIV_GENERIC_INVENTOR: return {".iv"};
    case PLIV_PLY: return {".ply"};
    case PLIV_VEC: return {".1D.coord", ".1D.topo"};
    case PLIV_BRAIN_VOYAGER: return {".srf"};
    case PLIV_OPENDX_MESH: return {".dx"};
    case PLIV_BYU: return {".byu", ".g"};
    case PLIV_GIFTI: return {".gii"};
    case PLIV_MNI_OBJ:
    case PLIV_OBJ_MESH: return {".obj"};
    case PLIV_STL: return {".stl"};
    default: return {};
  }
}

// The extension added to a prefix for a one-file type; null for types
// without one.
const char *added_extension(int type) {
  switch (type) {
    case PLIV_FREE_SURFER:
    case PLIV_FREE_SURFER_PATCH: return ".asc";
    case PLIV_GENERIC_INVENTOR: return ".iv";
    case PLIV_PLY: return ".ply";
    case PLIV_BRAIN_VOYAGER: return ".srf";
    case PLIV_OPENDX_MESH: return ".dx";
    case PLIV_BYU: return ".g";
    case PLIV_GIFTI:
    case PLIV_PREDEFINED: return ".gii";
    case PLIV_MNI_OBJ:
    case PLIV_OBJ_MESH: return ".obj";
    case PLIV_STL: return ".stl";
    default: return nullptr;
  }
}

}  // namespace

char *PLIV_RemoveSurfNameExtension(const char *Name, int oType) {
  static const char FuncName[] = {"PLIV_RemoveSurfNameExtension"};
  if (!Name) {
    PLIV_SL_Err("NULL Name");
    return nullptr;
  }
  if (oType == PLIV_TYPE_NOT_SPECIFIED) oType = PLIV_GuessSurfFormatFromExtension(Name, nullptr);
  char *out = PLIV_copy_string(Name);
  for (const char *ext : stripped_extensions(oType)) {
    char *next = PLIV_Extension(out, ext, 1);
    free(out);
    out = next;
    if (!out) return nullptr;
  }
  return out;
}

void *PLIV_Prefix2SurfaceName(const char *prefix_in, const char *path, const char *vp_name, int oType, int *exists) {
  static const char FuncName[] = {"PLIV_Prefix2SurfaceName"};
  if (exists) *exists = 0;
  if (!prefix_in) {
    fprintf(stderr, "Error %s: NULL name input\n", FuncName);
    return nullptr;
  }
  char *stripped = PLIV_RemoveSurfNameExtension(prefix_in, oType);
  if (!stripped) {
    fprintf(stderr, "Error %s: Failed to remove extension\n", FuncName);
    return nullptr;
  }
  std::string base;
  if (path && *path) {
    base = path;
    if (base.back() != '/') base += '/';
  }
  base += stripped;
  free(stripped);

  if (oType == PLIV_SUREFIT || oType == PLIV_VEC) {
    const bool sf = oType == PLIV_SUREFIT;
    const std::string coord = base + (sf ? ".coord" : ".1D.coord");
    const std::string topo = base + (sf ? ".topo" : ".1D.topo");
    PLIV_SurfFileNames *names = PLIV_New_SurfFileNames(coord.c_str(), topo.c_str(), sf ? vp_name : nullptr);
    if (!names) {
      fprintf(stderr, "Error %s: Failed to allocate\n", FuncName);
      return nullptr;
    }
    if (exists) *exists = (PLIV_filexists(names->topo_name) || PLIV_filexists(names->coord_name)) ? 1 : 0;
    return names;
  }
  const char *ext = added_extension(oType);
  if (ext)
    base += ext;
  else
    fprintf(stderr, "Error %s: Unknown format.\n", FuncName);
  if (exists) *exists = PLIV_filexists(base.c_str()) ? 1 : 0;
  return PLIV_copy_string(base.c_str());
}

void *PLIV_2Prefix2SurfaceName(const char *namecoord_in, const char *nametopo_in, const char *path, const char *vp_name,
                               int oType, int *exists) {
  static const char FuncName[] = {"PLIV_2Prefix2SurfaceName"};
  if (exists) *exists = 1;
  if (!namecoord_in && !nametopo_in) return nullptr;
  if (!namecoord_in || !nametopo_in || strcmp(namecoord_in, nametopo_in) == 0)
    return PLIV_Prefix2SurfaceName(namecoord_in ? namecoord_in : nametopo_in, path, vp_name, oType, exists);
  if (oType != PLIV_SUREFIT && oType != PLIV_VEC) {
    PLIV_SL_Err(
        "Wrong usage of function, namecoord and nametopo \nare different but surface type is neither PLIV_SUREFIT "
        "nor PLIV_VEC");
    return nullptr;
  }
  int ex_coord = 0, ex_topo = 0;
  auto *coord =
      static_cast<PLIV_SurfFileNames *>(PLIV_Prefix2SurfaceName(namecoord_in, path, vp_name, oType, &ex_coord));
  auto *topo = static_cast<PLIV_SurfFileNames *>(PLIV_Prefix2SurfaceName(nametopo_in, path, vp_name, oType, &ex_topo));
  if (!coord || !topo) {
    PLIV_SL_Err("Failed to create name");
    free(coord);
    free(topo);
    return nullptr;
  }
  memcpy(coord->topo_name, topo->topo_name, sizeof(coord->topo_name));
  free(topo);
  if (exists) *exists = (ex_coord || ex_topo) ? 1 : 0;
  return coord;
}
