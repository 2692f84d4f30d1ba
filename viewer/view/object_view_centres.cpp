/*
 * Gives a viewer the point to look at for objects that are not surfaces, with one weight for the
 * view point and one for the rotation centre. Callers reach the routines through the per-kind
 * query table, so each routine takes an untyped pointer and casts it to the type its slot stands
 * for. PLIV_install_view_centres fills those slots and has to run before a centre is asked for.
 */
#include "viewer/view/object_view_centres.h"

#include "surface/log/printed_reports.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/view/standard_views.h"

namespace {

int volume_centre(const void *ado, const char *, float c[3], int *wv, int *wr) {
  const auto *VO = static_cast<const PLIV_VolumeObject *>(ado);
  PLIV_VO_Grid_Center(VO, c);
  *wv = *wr = VO->VE ? PLIV_VE_Nvox(VO->VE, 0) : 0;
  return PLIV_CENTRE_OK;
}

int tract_centre(const void *ado, const char *, float c[3], int *wv, int *wr) {
  const auto *TDO = static_cast<const PLIV_TractDO *>(ado);
  // Both pointers are tested, since the grid centre needs a network and a grid in it; otherwise
  // the tract points give the centre.
  if (TDO->net && TDO->net->grid)
    PLIV_TDO_Grid_Center(TDO, c);
  else
    PLIV_TDO_Points_Center(TDO, c);
  *wv = *wr = PLIV_TDO_N_tracts(TDO);
  return PLIV_CENTRE_OK;
}

// A link without its dataset stops the computation that asks, under its
// name.
int graph_link_centre(const void *ado, const char *FuncName, float c[3], int *wv, int *wr) {
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<const PLIV_GraphLinkDO *>(ado));
  if (!dset) {
    // The message takes its name from the FuncName parameter, which is why the parameter is named
    // here and left unnamed in the other routines.
    PLIV_S_Err("Could not find graph dataset of link");
    // c and both weights are still unset at this return, so a caller must check the status before
    // using them.
    return PLIV_CENTRE_FAILED;
  }
  PLIV_GDSET_XYZ_Center(dset, PLIV_ADO_variant(ado), c);
  // Without a graph record no node count is known: the link weighs nothing.
  const long n = dset->Aux ? static_cast<long>(dset->Aux->N_seg_nodes) : 0;
  *wv = *wr = n > 0 ? static_cast<int>(n) : 0;
  return PLIV_CENTRE_OK;
}

int mask_centre(const void *ado, const char *, float c[3], int *wv, int *wr) {
  PLIV_MDO_Center(static_cast<const PLIV_MaskDO *>(ado), c);
  *wv = *wr = PLIV_ADO_N_Datum(const_cast<void *>(ado));
  return PLIV_CENTRE_OK;
}

int domain_centre(const void *ado, const char *, float c[3], int *wv, int *wr) {
  PLIV_ADO_Center(ado, c);
  *wv = 0;
  *wr = PLIV_ADO_N_Datum(const_cast<void *>(ado));
  return PLIV_CENTRE_OK;
}

}  // namespace

void PLIV_install_view_centres(void) {
  // Changes a copy of the table in force and installs it whole, so entries set earlier for other
  // queries stay as they were.
  PLIV_KindQueryTable t = PLIV_kind_query_table();
  t.kind[VO_type].view_centre = volume_centre;
  t.kind[TRACT_type].view_centre = tract_centre;
  t.kind[GRAPH_LINK_type].view_centre = graph_link_centre;
  t.kind[MASK_type].view_centre = mask_centre;
  t.kind[CDOM_type].view_centre = domain_centre;
  PLIV_install_kind_query_table(t);
}
