// Drawing a graph link: find its dataset (dropping the link from the
// viewer when the dataset has gone), choose the link of the variant asked
// for and call the drawing routine of that variant.  The routines draw
// with GL and are installed by the viewer's drawing library; until then
// (and for a null member) a variant draws nothing.
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/objects/graph_links.h"
#include "viewer/surface_viewer.h"

typedef bool (*PLIV_GraphVariantDrawer)(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv);
typedef struct {
  PLIV_GraphVariantDrawer gmatrix, g3d, grelief;
} PLIV_GraphVariantDrawers;
// Installs a copy of drawers (a null member: its default, which draws nothing).
void PLIV_install_graph_variant_drawers(const PLIV_GraphVariantDrawers &drawers);
const PLIV_GraphVariantDrawers &PLIV_graph_variant_drawers(void);  // the record in force
using PLIV_GraphVariantDrawersScope =
    ORNU_UpcallScope<PLIV_GraphVariantDrawers, PLIV_graph_variant_drawers, PLIV_install_graph_variant_drawers>;

// The redisplay's entry for a kind-24 object.  False after "NULL pointer."
// for a null link or viewer; a link whose dataset is gone is unregistered
// from sv (with a warning) and the call is true; otherwise what
// PLIV_DrawGraphDO (link, sv, null) returns.
bool PLIV_DrawGraphLinkDO(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv);
// Draws the dataset of the link in `variant` (null: the link's own;
// "default" and "" mean "GMATRIX").  True once dispatched ("TheShadow"
// draws nothing); false after a message for a bad link, a dataset without
// a link of that variant, or an unknown variant.
bool PLIV_DrawGraphDO(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv, const char *variant);
