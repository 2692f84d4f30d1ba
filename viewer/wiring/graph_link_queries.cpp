/*
 * Measures graph links by finding the dataset behind a link and computing its centre or range in
 * the link's variant, keeping the results in the dataset's auxiliary record. Both queries first
 * fill the caller's array with a neutral value, so a link that cannot be measured still leaves
 * defined numbers. The installer plugs these answers and the link lookup into three shared tables.
 */
#include "viewer/wiring/graph_link_queries.h"

#include <cstdlib>
#include <cstring>

#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/object_upcalls.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/view/standard_views.h"

namespace {

// The graph dataset a link draws and the link's variant, or null when the
// link shows nothing measurable.
PLIV_DSET *drawn_dataset(const void *ado, const char **variant, const char *FuncName) {
  const auto *GLDO = static_cast<const PLIV_GraphLinkDO *>(ado);
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(GLDO);
  if (dset == nullptr) {
    PLIV_S_Err("No graph dataset for link %s", GLDO->Label != nullptr ? GLDO->Label : "(no label)");
    return nullptr;
  }
  *variant = PLIV_ADO_variant(ado);
  // Only the first nine characters are compared, so a longer name starting with "TheShadow" counts
  // too. These cases return without a message.
  if (*variant == nullptr || std::strncmp(*variant, "TheShadow", 9) == 0) return nullptr;
  if (dset->Aux == nullptr || !PLIV_isGraphDset(dset)) return nullptr;
  if (std::strcmp(*variant, "G3D") != 0 && std::strcmp(*variant, "GMATRIX") != 0) {
    PLIV_S_Err("Not ready for variant %s", *variant);
    return nullptr;
  }
  return dset;
}

// The dataset's cache of `n` floats for the variant's centre (range false)
// or range, filled by `compute` on first use; null without the graph's
// auxiliary record or memory (then the value is computed each time).
float *cached(PLIV_DSET *dset, const char *variant, bool range, int n,
              float *(*compute)(PLIV_DSET *, const char *, float *)) {
  auto *G = static_cast<PLIV_GRAPH_AUX *>(dset->Aux->Saux);
  if (G == nullptr) return nullptr;
  // The slots are 0 and 1 for the G3D centre and range, 2 and 3 for GMATRIX. Being a reference,
  // slot writes straight into the record.
  void *&slot = G->buffers[(std::strcmp(variant, "GMATRIX") == 0 ? 2 : 0) + (range ? 1 : 0)];
  if (slot == nullptr) {
    auto *v = static_cast<float *>(std::malloc(static_cast<size_t>(n) * sizeof(float)));
    if (v == nullptr) return nullptr;
    compute(dset, variant, v);
    // Nothing here recomputes a filled slot, so the numbers stand until the slot is null again.
    slot = v;
  }
  return static_cast<float *>(slot);
}

void *graph_link_of(void *dset, const char *variant) {
  return PLIV_find_Dset_GLDO(static_cast<PLIV_DSET *>(dset), variant, nullptr);
}

}  // namespace

float *PLIV_GLDO_Center(const void *ado, float *cen) {
  static const char FuncName[] = {"PLIV_GLDO_Center"};
  cen[0] = cen[1] = cen[2] = 0.0f;
  const char *variant = nullptr;
  PLIV_DSET *dset = ado != nullptr ? drawn_dataset(ado, &variant, FuncName) : nullptr;
  if (dset == nullptr) return cen;
  if (const float *c = cached(dset, variant, false, 3, PLIV_GDSET_XYZ_Center)) {
    // Copied out, so the caller never holds a pointer into the cache.
    std::memcpy(cen, c, 3 * sizeof(float));
    return cen;
  }
  return PLIV_GDSET_XYZ_Center(dset, variant, cen);
}

float *PLIV_GLDO_Range(const void *ado, float *mM) {
  static const char FuncName[] = {"PLIV_GLDO_Range"};
  for (int k = 0; k < 3; ++k) {
    // Minimum above maximum marks an empty range, and any ordinary coordinate replaces both.
    mM[2 * k] = 1.0e24f;
    mM[2 * k + 1] = -1.0e24f;
  }
  const char *variant = nullptr;
  PLIV_DSET *dset = ado != nullptr ? drawn_dataset(ado, &variant, FuncName) : nullptr;
  if (dset == nullptr) return mM;
  if (const float *r = cached(dset, variant, true, 6, PLIV_GDSET_XYZ_Range)) {
    std::memcpy(mM, r, 6 * sizeof(float));
    return mM;
  }
  return PLIV_GDSET_XYZ_Range(dset, variant, mM);
}

void PLIV_install_graph_link_queries(void) {
  {
    // Each table is copied, changed and put back, which keeps entries set by others.
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    u.axis_ado_variant = PLIV_ADO_variant;
    PLIV_install_object_upcalls(u);
  }
  {
    PLIV_KindQueryTable t = PLIV_kind_query_table();
    t.kind[GRAPH_LINK_type].center = PLIV_GLDO_Center;
    t.kind[GRAPH_LINK_type].range = PLIV_GLDO_Range;
    PLIV_install_kind_query_table(t);
  }
  PLIV_SurfContParts parts = PLIV_surf_cont_parts();
  parts.graph_link_of = graph_link_of;
  PLIV_install_surf_cont_parts(parts);
}
