/*
 * Turns a prefix into the file name or names of a surface type, driven by that type's row in the
 * surface file type table. Endings the type strips are first taken off the prefix, then the
 * directory is put in front and the type's own ending added, so a prefix with or without its
 * ending leads to the same name. One-file types give a plain string and two-file types a record,
 * both through an untyped pointer, so the caller must cast by the same type it passed in. The
 * two-prefix form builds one record per prefix and merges them.
 */
#include "surface/loading/surface_name_prefixes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"

char *PLIV_RemoveSurfNameExtension(const char *Name, int oType) {
  static const char FuncName[] = {"PLIV_RemoveSurfNameExtension"};
  if (!Name) {
    PLIV_SL_Err("NULL Name");
    return nullptr;
  }
  // The guess replaces only this function's copy of the type; the caller's value stays as it was.
  if (oType == PLIV_TYPE_NOT_SPECIFIED) oType = PLIV_GuessSurfFormatFromExtension(Name, nullptr);
  char *out = PLIV_copy_string(Name);
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(oType);
  if (t == nullptr) return out;
  // Endings come off in table order, each from the result of the previous step, so a name can lose
  // several. A null entry ends the list early.
  for (const char *ext : t->stripped_endings) {
    if (ext == nullptr) break;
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
  // With PLIV_PLY and path "out", "lh.smooth.ply" becomes "lh.smooth" here, then "out/lh.smooth",
  // and ends as "out/lh.smooth.ply".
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

  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(oType);
  if (t && t->two_files()) {
    const std::string coord = base + t->coord_ending;
    const std::string topo = base + t->topo_ending;
    PLIV_SurfFileNames *names =
        PLIV_New_SurfFileNames(coord.c_str(), topo.c_str(), t->takes_param_file ? vp_name : nullptr);
    if (!names) {
      fprintf(stderr, "Error %s: Failed to allocate\n", FuncName);
      return nullptr;
    }
    // One of the two files is enough to count as existing.
    if (exists) *exists = (PLIV_filexists(names->topo_name) || PLIV_filexists(names->coord_name)) ? 1 : 0;
    return names;
  }
  const char *ext = t ? t->added_ending : nullptr;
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
  // A missing or equal second prefix means one prefix serves both files. The null tests come first
  // so that strcmp never gets a null pointer.
  if (!namecoord_in || !nametopo_in || strcmp(namecoord_in, nametopo_in) == 0)
    return PLIV_Prefix2SurfaceName(namecoord_in ? namecoord_in : nametopo_in, path, vp_name, oType, exists);
  if (!PLIV_surface_type_has_two_files(oType)) {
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
  // The topology name is an array inside the record, so copying its bytes leaves nothing shared
  // and the second record can be freed.
  memcpy(coord->topo_name, topo->topo_name, sizeof(coord->topo_name));
  free(topo);
  if (exists) *exists = (ex_coord || ex_topo) ? 1 : 0;
  return coord;
}
