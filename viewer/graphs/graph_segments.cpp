/*
 * Keeps a graph's segment object in step with its dataset and picks which edges and points to
 * draw. The update step works off the requests queued in the graph record and turns data rows into
 * pairs of point ids. The selection step reads those pairs, translates the ids into positions in
 * the point view, and filters them by pick and threshold. Updating therefore has to run before
 * selecting, or the pairs are absent or stale. A separate lookup gives the point count of a graph
 * from its link's id code.
 */
#include "viewer/graphs/graph_segments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "runtime/sorted_search.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/log/printed_reports.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/dataset_label.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/object_variants.h"
#include "viewer/records/node_geometry_view.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/update_lists.h"

PLIV_SegmentDO *PLIV_GDSET_UpdateSegments(PLIV_DSET *dset, PLIV_GraphLinkDO *GLDO, float *colv) {
  static const char FuncName[] = "PLIV_DrawGraphDO_G3D";
  PLIV_GRAPH_AUX *G = dset && dset->Aux ? static_cast<PLIV_GRAPH_AUX *>(dset->Aux->Saux) : nullptr;
  if (G == nullptr || GLDO == nullptr) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return nullptr;
  }
  char label[63];
  std::snprintf(label, sizeof label, "Edges_%s_G3D", PLIV_dset_label_for_messages(dset));
  const int N = dset->dnel ? dset->dnel->vec_len : -1;
  // The object is kept in the graph record, so later calls reuse it and change only its style and
  // the queued parts.
  if (G->SDO == nullptr) {
    G->SDO = PLIV_Alloc_SegmentDO(N, label, 1, PLIV_ADO_idcode(GLDO), 2, NBOLS_type, GRAPH_LINK_type,
                                  PLIV_ADO_variant(GLDO));
    if (G->SDO == nullptr) {
      PLIV_S_Err("Failed to allocate for GSaux->SDO %s (%d)\n", label, N);
      return nullptr;
    }
  }
  PLIV_SegmentDO *SDO = G->SDO;
  SDO->Stipple = 0;
  SDO->LineWidth = 3.0f;
  const float col[4] = {0.4f, 0.8f, 0.1f, 1.0f};
  std::memcpy(SDO->LineCol, col, sizeof col);
  if (G->DisplayUpdates == nullptr) return SDO;
  for (DListElmt *el = G->DisplayUpdates->head; el != nullptr;) {
    // The successor is taken before the element can be removed from the list, since el may be
    // unusable afterwards.
    DListElmt *next = el->next;
    const char *com = static_cast<const char *>(el->data);
    bool done = true;
    if (com != nullptr && std::strcmp(com, "SDO_NodeList") == 0) {
      PLIV_GDSET_NodeList(dset, nullptr, 1, nullptr, GLDO->variant);
    } else if (com != nullptr && std::strcmp(com, "SDO_MapColors") == 0) {
      // The pairs are sized for the rows there are now: arrays of an
      // earlier, smaller dataset are never written past their end.
      if (SDO->N_n != N || SDO->NodeID == nullptr || SDO->NodeID1 == nullptr) {
        std::free(SDO->NodeID);
        std::free(SDO->NodeID1);
        SDO->NodeID = N > 0 ? static_cast<int *>(std::calloc(N, sizeof(int))) : nullptr;
        SDO->NodeID1 = N > 0 ? static_cast<int *>(std::calloc(N, sizeof(int))) : nullptr;
        SDO->N_n = N > 0 ? N : 0;
        SDO->N_SegNodes = -1;
        if (N > 0 && (SDO->NodeID == nullptr || SDO->NodeID1 == nullptr)) {
          PLIV_S_Err("Failed to allocate for %d segment indices\n", N);
          // With N_n at 0 and the request still queued, the next call finds a mismatch and tries
          // the allocation again.
          SDO->N_n = 0;
          return nullptr;
        }
      }
      for (int r = 0; r < N; ++r) {
        int a = -1, b = -1, e = -1;
        if (!PLIV_GDSET_EdgeRow_To_Nodes(dset, r, &a, &b, &e)) {
          PLIV_S_Err("Failed for edge %d\n", r);
          continue;
        }
        SDO->NodeID[r] = a;
        SDO->NodeID1[r] = b;
      }
      SDO->colv = colv;
      SDO->thickv = nullptr;
      SDO->N_SegNodes = -1;
      SDO->N_AllNodes = -1;
      PLIV_Set_N_SegNodes_SegmentDO(SDO, static_cast<int>(dset->Aux->N_seg_nodes));
      PLIV_Set_N_AllNodes_SegmentDO(SDO, static_cast<int>(dset->Aux->N_all_nodes));
    } else if (com == nullptr || std::strcmp(com, "SDO_SetStippling") != 0) {
      done = false;
    }
    if (done) PLIV_DrawDO_UL_EmptyList(G->DisplayUpdates, el);
    el = next;
  }
  return SDO;
}

PLIV_GSegSelection PLIV_GSeg_Select(PLIV_DSET *dset, const PLIV_SegmentDO *SDO, const PLIV_GRAPH_AUX *G,
                                     const PLIV_OVERLAYS *cp, const int *NodeIndex, int N_Node, size_t n_colored) {
  static const char FuncName[] = "PLIV_DrawGSegmentDO";
  PLIV_GSegSelection s;
  // With ShowUncon set the mask stays empty, which is why each later write to a single entry tests
  // for emptiness first.
  if (!G->ShowUncon) s.mask.assign(N_Node > 0 ? N_Node : 0, 0);
  auto position = [&](int point) {
    const int p = PLIV_ibinFind_identity(NodeIndex, N_Node, point);
    return p >= 0 && p < N_Node ? p : -1;
  };
  if (cp->ShowMode < 0) {
    std::fill(s.mask.begin(), s.mask.end(), 1);
    return s;
  }
  const PLIV_PICK_RESULT *PR = G->PR;
  // With point 7 picked and Through at 1, the edge from 7 to 3 is kept, while one from 3 to 7 is
  // dropped because only the first end is compared. With Through at 2 the row list stays empty and
  // points 7 and 3 are just marked.
  if (!G->NodeSelectionOff && !G->ShowAllConnections && cp->Through >= 0 && PR != nullptr && PR->datum == -1 &&
      PR->iAltSel[0] != -1) {
    s.selected_point = static_cast<int>(PR->iAltSel[0]);
    s.connections_only = cp->Through != 1;
    const int p = position(s.selected_point);
    if (p < 0)
      PLIV_S_Warn("Hmm, node %d not in nodelist?", s.selected_point);
    else if (!s.mask.empty())
      s.mask[p] = 1;
  }
  if (SDO->NodeID == nullptr || SDO->NodeID1 == nullptr) return s;
  for (int r = 0; r < SDO->N_n; ++r) {
    const int a = SDO->NodeID[r], b = SDO->NodeID1[r];
    if (s.selected_point != -1 && a != s.selected_point) continue;
    const int p0 = position(a), p1 = position(b);
    if (p0 < 0 || p1 < 0) continue;
    // The array is indexed by edge index, not by data row: if row 4 holds edge 9, entry 9 decides.
    // An index outside the array counts as not coloured.
    if (G->isColored != nullptr) {
      const int e = PLIV_GDSET_EdgeRow_To_Index(dset, r);
      if (e < 0 || static_cast<size_t>(e) >= n_colored || !G->isColored[e]) continue;
    }
    // An edge from a point to itself marks nothing, so a point with no other edge stays unmarked
    // unless picked, though the row itself can still be listed.
    if (p0 != p1 && !s.mask.empty()) s.mask[p0] = s.mask[p1] = 1;
    if (s.connections_only) continue;
    s.rows.push_back(r);
    s.p0.push_back(p0);
    s.p1.push_back(p1);
  }
  return s;
}

int PLIV_GSeg_GraphPoints(const char *link_idcode) {
  if (link_idcode == nullptr) return -1;
  auto *g = static_cast<PLIV_GraphLinkDO *>(PLIV_whichADOg(link_idcode, PLIVg_DOv, PLIVg_N_DOv));
  // The type is checked before the dataset search, as an id code may belong to another kind of
  // object.
  PLIV_DSET *dset = g && g->do_type == GRAPH_LINK_type ? PLIV_find_GLDO_Dset(g) : nullptr;
  if (dset == nullptr) return -1;
  int N = -1;
  NI_element *nel = nullptr;
  return PLIV_GDSET_GetPointIndexColumn(dset, &N, &nel) != nullptr && N >= 0 ? N : -2;
}
