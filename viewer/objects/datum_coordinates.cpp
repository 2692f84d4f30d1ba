/*
 * Turns an index into coordinates for graph nodes and edges, tract points, mask points and surface
 * nodes. The functions ending in _eng do the work: they zero the caller's buffer, then fill it and
 * tell by their result whether the item was found. Their namesakes drop that result and return the
 * buffer, so a missing item reads as zeros there. PLIV_ADO_DatumXYZ picks the route by the kind of
 * object.
 */
#include "viewer/objects/datum_coordinates.h"

#include <strings.h>

#include <cstring>

#include "markup/ni_element.h"
#include "runtime/sorted_search.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/dataset_label.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_variants.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/records/node_geometry_view.h"

namespace {

// Hands out ten buffers in turn, zeroed. next starts at -1, so the first call gives slot 0 and the
// eleventh gives slot 0 again: a pointer from an earlier call holds its values only until ten more
// slots have been taken from the same ring. Each calling function has its own ring, with no
// locking.
template <int N>
float *slot(float (&slots)[10][N], int &next) {
  next = (next + 1) % 10;
  std::memset(slots[next], 0, sizeof slots[next]);
  return slots[next];
}

}  // namespace

bool PLIV_GDSET_NodeXYZ_eng(PLIV_DSET *dset, int node, const char *variant, float *xyz) {
  static const char FuncName[] = "PLIV_GDSET_NodeXYZ_eng";
  if (xyz == nullptr) {
    PLIV_S_Err("Need output pointer");
    return false;
  }
  xyz[0] = xyz[1] = xyz[2] = 0;
  if (dset == nullptr || node < 0) return false;
  int rows = 0, *ind = nullptr;
  const float *list = PLIV_GDSET_NodeList(dset, &rows, 0, &ind, variant);
  if (list == nullptr) return false;
  // Without an index list, node is itself the row. With one, its place in the sorted list is the
  // row: for ind {2, 5, 9}, node 5 is row 1. The range test below covers both routes.
  const int row = ind ? PLIV_ibinFind_identity(ind, rows, node) : node;
  if (row < 0 || row >= rows) return false;
  std::memcpy(xyz, list + 3 * static_cast<size_t>(row), 3 * sizeof(float));
  return true;
}

float *PLIV_GDSET_NodeXYZ(PLIV_DSET *dset, int node, const char *variant, float *xyz) {
  static float slots[10][3];
  static int next = -1;
  // A caller's own buffer leaves the ring alone; the _eng function zeroes it, so both kinds of
  // buffer read as zeros when the node is missing.
  if (xyz == nullptr) xyz = slot(slots, next);
  (void)PLIV_GDSET_NodeXYZ_eng(dset, node, variant, xyz);
  return xyz;
}

bool PLIV_GDSET_EdgeXYZ_eng(PLIV_DSET *dset, int edge, const char *variant, float *xyz) {
  static const char FuncName[] = "PLIV_GDSET_EdgeXYZ_eng";
  if (xyz == nullptr) {
    PLIV_S_Err("Must give me a pointer for results");
    return false;
  }
  // The buffer must hold six floats, three for each end of the edge. Clearing comes before the
  // tests so that their failures leave zeros behind.
  std::memset(xyz, 0, 6 * sizeof(float));
  if (dset == nullptr || edge < 0) return false;
  if (variant == nullptr) {
    PLIV_S_Err("No XYZ on dset without variant");
    return false;
  }
  // False, not true with zeros: a missing edge reported as found would put the cross hair at the origin.
  if (edge > PLIV_GetDsetNodeIndexColMax(dset)) return false;
  NI_element *inel = dset->inel;
  if (inel == nullptr || inel->vec_num != 3 || !inel->vec[0] || !inel->vec[1] || !inel->vec[2]) return false;
  const auto *ei = static_cast<const int *>(inel->vec[0]);
  int i1 = -1, i2 = -1;
  // When the row numbered edge holds that very edge, its two nodes are read directly. In a list
  // with edges 0, 1, 4, edge 1 is found this way, while edge 4 lies past the end and needs the
  // lookup.
  if (edge < inel->vec_len && ei[edge] == edge) {
    i1 = static_cast<const int *>(inel->vec[1])[edge];
    i2 = static_cast<const int *>(inel->vec[2])[edge];
  } else if (!PLIV_GDSET_EdgeIndex_To_Nodes(dset, edge, &i1, &i2, nullptr)) {
    PLIV_S_Err("Failed to locate nodes of edge %d on dset %s\n", edge, PLIV_dset_label_for_messages(dset));
    return false;
  }
  if (i1 < 0 || i2 < 0) return false;
  if (std::strcmp(variant, "GMATRIX") == 0) {
    float cell[27];
    if (PLIV_GDSET_edgeij_to_GMATRIX_XYZ(dset, i1, i2, cell, 0) < 1) {
      PLIV_S_Err("Should this happen ?");
      return false;
    }
    // In the matrix variant an edge is one cell, so the same point serves as both ends.
    std::memcpy(xyz, cell, 3 * sizeof(float));
    std::memcpy(xyz + 3, cell, 3 * sizeof(float));
    return true;
  }
  if (!PLIV_GDSET_NodeXYZ_eng(dset, i1, variant, xyz)) return false;
  (void)PLIV_GDSET_NodeXYZ(dset, i2, variant, xyz + 3);
  return true;
}

float *PLIV_GDSET_EdgeXYZ(PLIV_DSET *dset, int edge, const char *variant, float *xyz) {
  static float slots[10][6];
  static int next = -1;
  if (xyz == nullptr) xyz = slot(slots, next);
  (void)PLIV_GDSET_EdgeXYZ_eng(dset, edge, variant, xyz);
  return xyz;
}

bool PLIV_TDO_PointXYZ_eng(PLIV_TractDO *TDO, int point, const int *BTP, float *xyz) {
  static const char FuncName[] = "PLIV_TDO_PointXYZ_eng";
  if (xyz == nullptr) {
    PLIV_S_Err("Need output pointer");
    return false;
  }
  xyz[0] = xyz[1] = xyz[2] = 0;
  if (TDO == nullptr || TDO->net == nullptr || point < 0) return false;
  int b = -1, t = -1, p = -1;
  // A complete BTP triple (bundle, tract, point in the tract) takes precedence and spares the
  // search; one negative member sends the code to the running index instead. point must be
  // non-negative even when BTP is used.
  if (BTP != nullptr && BTP[0] >= 0 && BTP[1] >= 0 && BTP[2] >= 0) {
    b = BTP[0];
    t = BTP[1];
    p = BTP[2];
  } else if (!Network_1P_to_PTB(TDO->net, point, &p, &t, &b, nullptr)) {
    PLIV_S_Err("Bad point index");
    return false;
  }
  const VANDREL_NETWORK *net = TDO->net;
  if (b >= net->N_bundles || net->bundles[b] == nullptr || t >= net->bundles[b]->N_tracts) return false;
  const VANDREL_TRACT &tr = net->bundles[b]->tracts[t];
  // N_coords counts floats, not points: a tract of 4 points has 12, so p = 3 reads up to float 11
  // and passes, while p = 4 would need float 14 and is refused.
  if (3 * p + 2 >= tr.N_coords || tr.pts == nullptr) return false;
  std::memcpy(xyz, tr.pts + 3 * p, 3 * sizeof(float));
  return true;
}

float *PLIV_TDO_PointXYZ(PLIV_TractDO *TDO, int point, const int *BTP, float *xyz) {
  static float slots[10][3];
  static int next = -1;
  if (xyz == nullptr) xyz = slot(slots, next);
  (void)PLIV_TDO_PointXYZ_eng(TDO, point, BTP, xyz);
  return xyz;
}

bool PLIV_MDO_PointXYZ_eng(PLIV_MaskDO *MDO, int node, const int *IJ, float *xyz) {
  static const char FuncName[] = "PLIV_MDO_PointXYZ_eng";
  if (xyz == nullptr) {
    PLIV_S_Err("Need output pointer");
    return false;
  }
  xyz[0] = xyz[1] = xyz[2] = 0;
  if (MDO == nullptr || node < 0) return false;
  const char *t = MDO->mtype;
  const bool shaped =
      strcasecmp(t, "box") == 0 || strcasecmp(t, "cube") == 0 || strcasecmp(t, "ball") == 0 || strcasecmp(t, "sphere") == 0;
  // For these shapes a pair replaces node: IJ {2, 1} gives node 7. The limits are tested
  // afterwards, so they apply to the replaced value.
  if (shaped && IJ != nullptr && IJ[0] >= 0 && IJ[1] >= 0) node = 3 * IJ[0] + IJ[1];
  if (node >= PLIV_ADO_N_Datum_Lev(MDO, 0)) return false;
  if (MDO->SO == nullptr) {
    PLIV_S_Err("SO no formed yet");
    return false;
  }
  if (node >= MDO->SO->N_Node) return false;
  std::memcpy(xyz, MDO->SO->NodeList + 3 * static_cast<size_t>(node), 3 * sizeof(float));
  return true;
}

float *PLIV_MDO_PointXYZ(PLIV_MaskDO *MDO, int node, const int *IJ, float *xyz) {
  static float slots[10][3];
  static int next = -1;
  if (xyz == nullptr) xyz = slot(slots, next);
  (void)PLIV_MDO_PointXYZ_eng(MDO, node, IJ, xyz);
  return xyz;
}

float *PLIV_ADO_DatumXYZ(void *ado, int datum, const char *variant) {
  static const char FuncName[] = "PLIV_ADO_DatumXYZ";
  static float slots[10][6];
  static int next = -1;
  // Slots are six floats wide because the edge routes below write two points; a surface node uses
  // the first three and leaves the rest zero.
  float *xyz = slot(slots, next);
  if (ado == nullptr || datum < 0) return xyz;
  switch (PLIV_ADO_type(ado)) {
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      // NodeDim is the stride of the list, and at most three values are copied: with NodeDim 2,
      // node 4 is read from floats 8 and 9 and z stays 0.
      if (SO->NodeList != nullptr && datum < SO->N_Node)
        for (int k = 0; k < 3 && k < SO->NodeDim; ++k) xyz[k] = SO->NodeList[static_cast<size_t>(datum) * SO->NodeDim + k];
      return xyz;
    }
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type:
      if (variant == nullptr) {
        PLIV_S_Err("No XYZ without variant on dsets");
        return xyz;
      }
      return PLIV_GDSET_EdgeXYZ(static_cast<PLIV_DSET *>(ado), datum, variant, xyz);
    case GRAPH_LINK_type: {
      auto *g = static_cast<PLIV_GraphLinkDO *>(ado);
      PLIV_DSET *d = PLIV_find_GLDO_Dset(g);
      if (d == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", PLIV_ADO_sLabel(g));
        return xyz;
      }
      // A graph link is answered from its dataset, with the link's own variant when the caller
      // gives none; plain datasets have no such fallback and need the argument.
      return PLIV_GDSET_EdgeXYZ(d, datum, variant ? variant : PLIV_ADO_variant(g), xyz);
    }
    case CDOM_type:
      PLIV_S_Err("Not ready: 1- find domain from index.\n           2- find index on domain\n           3- return XYZ\n\n");
      return nullptr;
    default: return xyz;
  }
}
