/*
 * Makes and frees the records that stand for one graph dataset in one variant, and finds the way
 * between the two in both directions. A link keeps the dataset's identifier as text and no
 * pointer, so both lookups compare identifiers: from link to dataset in the list of PLIVg_CF, from
 * dataset to link by a scan of PLIVg_DOv.
 */
#include "viewer/objects/graph_links.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/dataset_identity.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"

PLIV_GraphLinkDO *PLIV_Alloc_GLDO(const char *Label, const char *variant, const char *dset_idcode) {
  auto *g = static_cast<PLIV_GraphLinkDO *>(std::calloc(1, sizeof(PLIV_GraphLinkDO)));
  if (g == nullptr) return nullptr;
  g->do_type = GRAPH_LINK_type;
  auto dup = [](const char *s) { return s ? strdup(s) : nullptr; };
  g->Label = dup(Label);
  g->variant = dup(variant);
  g->Parent_idcode_str = dup(dset_idcode);
  // The link's own code joins dataset and variant: "g1" in variant "G3D" gives "g1_G3D", so two
  // variants of one dataset get different codes. A null part counts as empty text.
  std::string id = std::string(dset_idcode ? dset_idcode : "") + "_" + (variant ? variant : "");
  g->idcode_str = strdup(id.c_str());
  return g;
}

void PLIV_free_GLDO(PLIV_GraphLinkDO *g) {
  if (g == nullptr) return;
  std::free(g->idcode_str);
  std::free(g->Label);
  std::free(g->variant);
  std::free(g->Parent_idcode_str);
  std::free(g);
}

PLIV_DSET *PLIV_find_GLDO_Dset(const PLIV_GraphLinkDO *GLDO) {
  if (GLDO == nullptr || GLDO->Parent_idcode_str == nullptr || PLIVg_CF == nullptr) return nullptr;
  return PLIV_FindDset_s(GLDO->Parent_idcode_str, PLIVg_CF->DsetList);
}

const char *PLIV_GLDO_variant(const void *ado) {
  // The kind is read as the int at the start of the object, which works because do_type is the
  // first member of the record.
  if (ado == nullptr || *static_cast<const int *>(ado) != GRAPH_LINK_type) return nullptr;
  return static_cast<const PLIV_GraphLinkDO *>(ado)->variant;
}

PLIV_GraphLinkDO *PLIV_find_Dset_GLDO(PLIV_DSET *dset, const char *variant, int *ind) {
  if (ind) *ind = -1;
  const char *id = dset ? PLIV_sdset_id(dset) : nullptr;
  if (id == nullptr || variant == nullptr || PLIVg_DOv == nullptr) return nullptr;
  for (int k = 0; k < PLIVg_N_DOv; ++k) {
    if (PLIVg_DOv[k].ObjectType != GRAPH_LINK_type) continue;
    auto *g = static_cast<PLIV_GraphLinkDO *>(PLIVg_DOv[k].OP);
    if (g && g->variant && g->Parent_idcode_str && std::strcmp(g->variant, variant) == 0 &&
        std::strcmp(g->Parent_idcode_str, id) == 0) {
      if (ind) *ind = k;
      return g;
    }
  }
  return nullptr;
}
