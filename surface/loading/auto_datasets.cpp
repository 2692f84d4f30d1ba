/*
 * Looks beside a surface file for a dataset that shares its stem and hands the first one found to
 * the load_dset_onto_SO upcall. The stem is the surface's full file name with the ending of its
 * type stripped, and the candidate endings are tried in a fixed order. The result of the load is
 * dropped, so a failure does not reach the caller.
 */
#include "surface/loading/auto_datasets.h"

#include <cstdlib>
#include <string>

#include "runtime/file_extensions.h"
#include "surface/colour/dataset_loading.h"
#include "surface/formats/surface_file_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/loading/surface_name_prefixes.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"

namespace {

// True when ext is an ending of the surface's own files (a GIFTI surface's
// ".gii"), which are not loaded onto it as a dataset.
bool own_ending(const PLIV_SurfaceObject *SO, const char *ext) {
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
  if (t == nullptr) return false;
  for (const char *e : t->stripped_endings)
    if (e && std::string(e) == ext) return true;
  return false;
}

}  // namespace

bool PLIV_AutoLoad_SO_Dsets(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_AutoLoad_SO_Dsets"};
  if (SO == nullptr) return true;
  char *full = PLIV_SurfaceFileName(SO, true);
  const std::string name = full ? full : "No_SO_name.gii";
  std::free(full);
  char *stripped = PLIV_RemoveSurfNameExtension(name.c_str(), SO->FileType);
  const std::string base = stripped ? stripped : name;
  std::free(stripped);
  for (const char *ext : {".zarl.dset", ".1D.dset", ".gii.dset", ".gii"}) {
    // Without this skip a GIFTI surface lh.gii, whose stem is lh, would find its own file as
    // lh.gii and be given to itself as a dataset.
    if (own_ending(SO, ext)) continue;
    const std::string file = base + ext;
    if (!PLIV_filexists(file.c_str())) continue;
    PLIV_SL_Note("Auto Loading %s onto %s\n", file.c_str(), name.c_str());
    (void)PLIV_loading_upcalls().load_dset_onto_SO(file.c_str(), SO);
    // One dataset at most: with both lh.pial.zarl.dset and lh.pial.1D.dset present, the second is
    // not tried, even if loading the first failed.
    break;
  }
  return true;
}
