/*
 * Builds the record of a surface's three file names in a single zeroed block; snprintf cuts each
 * name to its field and ends it with a zero byte.
 */
#include "surface/formats/surface_file_names.h"

#include <cstdio>
#include <cstdlib>

namespace {

void put_name(char *dst, const char *src) { snprintf(dst, PLIV_MAX_SURF_NAME_LENGTH + 1, "%s", src ? src : ""); }

}  // namespace

PLIV_SurfFileNames *PLIV_New_SurfFileNames(const char *coord_name, const char *topo_name, const char *param_name) {
  auto *n = static_cast<PLIV_SurfFileNames *>(calloc(1, sizeof(PLIV_SurfFileNames)));
  if (!n) return nullptr;
  put_name(n->coord_name, coord_name);
  put_name(n->topo_name, topo_name);
  put_name(n->param_name, param_name);
  return n;
}
