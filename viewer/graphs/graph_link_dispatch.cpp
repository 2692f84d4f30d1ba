/*
 * Routes the drawing of a graph link to one of three replaceable drawers. PLIV_DrawGraphLinkDO
 * checks that the link still has its dataset and passes it on with a null variant;
 * PLIV_DrawGraphDO settles the variant name, swaps to another link of the same dataset if a
 * different variant was requested, and calls the drawer. The drawers are shared state in
 * g_drawers, whose null members are replaced at installation, so they are called without a test.
 */
#include "viewer/graphs/graph_link_dispatch.h"

#include <cstdio>
#include <cstring>

#include "markup/ni_element.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/objects/object_variants.h"
#include "viewer/setup/viewer_registration.h"

namespace {

bool draws_nothing(PLIV_GraphLinkDO *, PLIV_SurfaceViewer *) { return true; }
constexpr PLIV_GraphVariantDrawers kHeadless = {draws_nothing, draws_nothing, draws_nothing};
PLIV_GraphVariantDrawers g_drawers = kHeadless;

// Null, empty and "default" all become GMATRIX, so the comparisons that choose the drawer need
// just the real names.
const char *mapped(const char *v) {
  return v == nullptr || *v == '\0' || std::strcmp(v, "default") == 0 ? "GMATRIX" : v;
}

}  // namespace

void PLIV_install_graph_variant_drawers(const PLIV_GraphVariantDrawers &drawers) {
  g_drawers = ORNU_with_defaults(drawers, kHeadless);
}
const PLIV_GraphVariantDrawers &PLIV_graph_variant_drawers(void) { return g_drawers; }

bool PLIV_DrawGraphLinkDO(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawGraphLinkDO";
  if (GLDO == nullptr || sv == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  if (PLIV_find_GLDO_Dset(GLDO) != nullptr) return PLIV_DrawGraphDO(GLDO, sv, nullptr);
  if (!PLIV_UnRegisterDO_idcode(GLDO->idcode_str, sv)) PLIV_S_Err("Una furtiva lagrima");
  PLIV_S_Warn(
      "Not sure how to handle this yet. Deletion without making sure\nwidgets are killed is asking for bad bad "
      "trouble.\nDeal with this when this comes up.\n");
  return true;
}

bool PLIV_DrawGraphDO(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv, const char *variant) {
  static const char FuncName[] = "PLIV_DrawGraphDO";
  PLIV_DSET *dset = GLDO ? PLIV_find_GLDO_Dset(GLDO) : nullptr;
  if (dset == nullptr || sv == nullptr || !PLIV_isGraphDset(dset)) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return false;
  }
  const char *own = PLIV_ADO_variant(GLDO);
  // With a null variant the name comes from the link itself, and the search below is skipped.
  const char *v = mapped(variant ? variant : own);
  if (variant != nullptr && std::strcmp(v, own) != 0) {
    PLIV_GraphLinkDO *other = PLIV_find_Dset_GLDO(dset, v, nullptr);
    if (other == nullptr) {
      const char *lab = dset->ngr ? NI_get_attribute(dset->ngr, "label") : nullptr;
      PLIV_S_Err("Could not find variant %s of dset %s\n", v, lab ? lab : "(null)");
      return false;
    }
    // From here on the link of the requested variant replaces the caller's, so the drawer receives
    // the object that matches its variant.
    GLDO = other;
  }
  const PLIV_GraphVariantDrawers &d = g_drawers;
  // A variant routine reports its own failures; the dispatch goes on.
  if (std::strcmp(v, "GMATRIX") == 0) {
    d.gmatrix(GLDO, sv);
  } else if (std::strcmp(v, "G3D") == 0) {
    d.g3d(GLDO, sv);
  } else if (std::strcmp(v, "GRELIEF") == 0) {
    d.grelief(GLDO, sv);
  } else if (std::strcmp(v, "TheShadow") != 0) {
    // TheShadow does not enter this branch: it calls no drawer and still counts as dispatched.
    PLIV_S_Err("Don't know about variant %s\n", v);
    return false;
  }
  return true;
}
