/*
 * Makes one link object per drawing variant for a graph dataset, stores the links in the shared
 * object vector, and later finds them there by dataset and variant to register them with viewers.
 * Creation has to come first, because registration passes over a variant it cannot find. Both
 * steps start with the same check of the dataset, and both report a failing variant and go on with
 * the next, so a true result does not mean that every link succeeded.
 */
#include "viewer/graphs/graph_link_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_registration.h"

PLIV_GraphLinkDO *PLIV_Alloc_GraphLinkDO(const char *variant, PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_Alloc_GraphLinkDO";
  const char *id = dset ? PLIV_sdset_id(dset) : nullptr;
  if (id == nullptr) {
    PLIV_S_Err("Get your parents");
    return nullptr;
  }
  const char *v = variant ? variant : "default";
  const char *lab = dset->ngr ? NI_get_attribute(dset->ngr, "label") : nullptr;
  char *joined = PLIV_append_replace_string(const_cast<char *>(v), const_cast<char *>("_DOlink_"), "", 0);
  joined = PLIV_append_replace_string(joined, const_cast<char *>(lab ? lab : id), "", 1);
  // The joined text is copied so that its buffer can be freed at once; a null join becomes an
  // empty label.
  const std::string Label = joined ? joined : "";
  std::free(joined);
  PLIV_GraphLinkDO *g = PLIV_Alloc_GLDO(Label.c_str(), v, id);
  if (g == nullptr) {
    PLIV_S_Err("Failed to allocate GLDO\n");
    return nullptr;
  }
  // Any id code set at allocation is replaced. The shadow gets its own copy of the dataset's id,
  // so that freeing the link leaves the dataset's text alone.
  std::free(g->idcode_str);
  g->idcode_str = std::strcmp(v, "TheShadow") == 0 ? strdup(id) : UNIQ_hashcode(Label.c_str());
  if (g->idcode_str == nullptr) {
    PLIV_free_GLDO(g);
    PLIV_S_Err("Failed to allocate GLDO\n");
    return nullptr;
  }
  return g;
}

void PLIV_free_GraphLinkDO(PLIV_GraphLinkDO *GLDO) { PLIV_free_GLDO(GLDO); }

namespace {

bool graph_ok(const char *FuncName, PLIV_DSET *dset) {
  const bool is_graph = dset != nullptr && PLIV_isGraphDset(dset);
  if (dset == nullptr || !is_graph || dset->Aux == nullptr) {
    PLIV_S_Err("NULL or non Graph input: %p %d %p\n", static_cast<void *>(dset), is_graph ? 1 : 0,
               dset ? static_cast<void *>(dset->Aux) : nullptr);
    return false;
  }
  return true;
}

}  // namespace

bool PLIV_CreateGraphDOs(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_CreateGraphDOs";
  if (!graph_ok(FuncName, dset)) return false;
  for (const char *v : {"TheShadow", "G3D", "GMATRIX"}) {
    PLIV_GraphLinkDO *g = PLIV_Alloc_GraphLinkDO(v, dset);
    if (g == nullptr) {
      PLIV_S_Err("Failed to create %s", v);
      continue;
    }
    // A link the vector did not take still belongs to this loop and is freed here.
    if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, g, GRAPH_LINK_type, PLIV_LOCAL)) {
      PLIV_S_Err("Failed to Add %s", v);
      PLIV_free_GraphLinkDO(g);
    }
  }
  return true;
}

bool PLIV_RegisterGraphDOs(PLIV_DSET *dset, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_RegisterGraphDOs";
  if (!graph_ok(FuncName, dset)) return false;
  for (const char *v : {"TheShadow", "G3D", "GMATRIX", "GRELIEF"}) {
    int ind = -1;
    // The lookup also fills ind with the link's index, which the registration call needs.
    if (PLIV_find_Dset_GLDO(dset, v, &ind) == nullptr) continue;
    // The relief link's failure has always been reported under the name GRELEIF.
    if (!PLIV_RegisterDO(ind, sv))
      PLIV_S_Err("Failed to register %s.\n", std::strcmp(v, "GRELIEF") == 0 ? "GRELEIF" : v);
  }
  return true;
}
