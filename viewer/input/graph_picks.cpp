#include "viewer/input/graph_picks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "markup/ni_element.h"
#include "runtime/text_tools.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/ray_intersection.h"
#include "viewer/input/object_picks.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/input/printed_errors.h"
#include "viewer/objects/datum_coordinates.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/graph_bundles.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/records/graph_matrix_attributes.h"
#include "viewer/records/node_geometry_view.h"

namespace {

// The error banner and text, also logged as an error without pop-up.
void logged_error(const char *FuncName, const char *file, int line, const char *text) {
  PLIV_PrintInputError(FuncName, file, line, text);
  PLIV_RegisterMessage(PLIV_message_log(), text, FuncName, MLK_Error, MLA_Log);
}

// The first 3 ints of a frame attribute, as PLIV_GMatrix_ReadInts reads them (-1 when missing), with
// a warning when a fourth number follows.
int frame_ints(const NI_group *ngr, const char *name, int out[3], const char *FuncName) {
  const int got = PLIV_GMatrix_ReadInts(ngr, name, out, 3, FuncName);
  if (got == 3) {
    char *end = nullptr;
    int n = 0;
    std::free(PLIV_strtol_vec(NI_get_attribute(ngr, name), 3, &n, 2, &end));
    char *after = end;
    (void)std::strtol(end, &after, 10);
    if (after != end) PLIV_S_Warn("More values in field\nProceeding...");
  }
  return got;
}

PLIV_GRAPH_AUX *graph_record(PLIV_DSET *dset) {
  return dset != nullptr && dset->Aux != nullptr && PLIV_isGraphDset(dset) ? PLIV_ADO_GSaux(dset) : nullptr;
}

// The far half of an edge: the second point first, and the edge back from
// it when the graph has one.
void far_half(PLIV_DSET *dset, PLIV_PICK_RESULT *PR, int edge, int n1, int n2, float f) {
  PR->iAltSel[0] = n2;
  PR->iAltSel[1] = n1;
  if (std::fabs(1.0f - f) <= 0.01f) {
    PR->datum = -1;
    return;
  }
  int back = -1;
  PR->datum = PLIV_GDSET_Nodes_To_EdgeIndex(dset, n2, n1, &back) && back >= 0 ? back : edge;
}

char *dup(const char *s) { return s ? strdup(s) : nullptr; }

// The picked point on a tract (segment from point, fraction frac along it)
// into xyz, and the part of the tract's length up to it (infinity for a
// tract of fewer than two points).
float bundle_fraction(const VANDREL_TRACT &tr, int point, float frac, float xyz[3]) {
  const int n = tr.pts != nullptr ? tr.N_coords / 3 : 0;
  if (point >= n) return 0.0f;
  const float *P = tr.pts + 3 * point;
  for (int k = 0; k < 3; ++k) xyz[k] = P[k];
  if (frac != 0.0f && point + 1 < n)
    for (int k = 0; k < 3; ++k) xyz[k] += frac * (P[3 + k] - P[k]);
  if (n < 2) return std::numeric_limits<float>::infinity();
  auto seg = [&](int k) {
    const float *a = tr.pts + 3 * k;
    return std::sqrt((a[3] - a[0]) * (a[3] - a[0]) + (a[4] - a[1]) * (a[4] - a[1]) + (a[5] - a[2]) * (a[5] - a[2]));
  };
  float before = 0.0f, total = 0.0f;
  for (int k = 0; k + 1 < n; ++k) {
    const float L = seg(k);
    total += L;
    if (k < point) before += L;
  }
  if (point + 1 < n) before += frac * seg(point);
  return total > 0.0f ? before / total : 0.0f;
}

// The fraction along a straight edge from n1 to n2 (and its point in
// PR->pick_xyz); false after a message when no screen projection is had.
bool straight_fraction(PLIV_SurfaceViewer *sv, PLIV_DSET *dset, PLIV_GraphLinkDO *GLDO, int n1, int n2,
                       PLIV_PICK_RESULT *PR, float *f) {
  static const char FuncName[] = "PLIV_WhatWasPicked";
  float world[9];
  PLIV_GDSET_NodeXYZ(dset, n1, GLDO->variant, world);
  PLIV_GDSET_NodeXYZ(dset, n2, GLDO->variant, world + 3);
  for (int k = 0; k < 3; ++k) world[6 + k] = static_cast<float>((sv->Pick0[k] + sv->Pick1[k]) / 2.0);
  float scr[9];
  if (!PLIV_pointer_input_hooks().world_to_screen(sv, 3, world, scr)) {
    PLIV_INPUT_PRINT_ERR("Failed to get screen coords");
    return false;
  }
  const float D[3] = {scr[3] - scr[0], scr[4] - scr[1], scr[5] - scr[2]};
  const float L = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
  *f = L != 0.0f ? (D[0] * (scr[6] - scr[0]) + D[1] * (scr[7] - scr[1]) + D[2] * (0.0f - scr[2])) / L : 0.0f;
  for (int k = 0; k < 3; ++k) PR->pick_xyz[k] = world[k] + *f * (world[3 + k] - world[k]);
  return true;
}

}  // namespace

bool PLIV_LocateGraphLinkPick(PLIV_SurfaceViewer *sv, PLIV_GraphLinkDO *GLDO, PLIV_PICK_RESULT *PR, float *f) {
  static const char FuncName[] = "PLIV_WhatWasPicked";
  *f = 0.0f;
  PLIV_DSET *dset = GLDO ? PLIV_find_GLDO_Dset(GLDO) : nullptr;
  PLIV_DUMB_DO DDO{};
  DDO.err = 1;
  if (dset == nullptr || !PLIV_Load_Dumb_DO(GLDO, &DDO) || DDO.err != 0) {
    const int err = dset == nullptr ? 1 : DDO.err;
    logged_error(FuncName, __FILE__, __LINE__,
                 err == 1   ? "Object's parent graph set not found."
                 : err == 2 ? "Could not fill DDO"
                            : "Weird error.");
    return false;
  }
  if (DDO.NodeList == nullptr) {
    PLIV_INPUT_PRINT_ERR("SDO is node based but could not get a NodeList");
    return false;
  }
  if (graph_record(dset) == nullptr) {
    PLIV_INPUT_PRINT_ERR("No GSaux");
    return false;
  }
  graph_record(dset)->ShowAllConnections = 0;  // every graph-link pick clears it
  const int index = static_cast<int>(PR->primitive_index);
  if (!PLIV_is_ADO_Datum_Primitive(GLDO, PR)) {
    // A point: its node-list row is the index within the range.
    const int node = PLIV_GDSET_Index_To_NodeIndex(dset, index);
    PR->iAltSel[0] = node;
    PR->iAltSel[1] = -1;
    PR->datum = -1;
    PLIV_GDSET_NodeXYZ(dset, node, GLDO->variant, PR->pick_xyz);
    return true;
  }
  const int edge = PLIV_GDSET_EdgeRow_To_Index(dset, index);
  int n1 = -1, n2 = -1, row = -1;
  if (!PLIV_GDSET_EdgeIndex_To_Nodes(dset, edge, &n1, &n2, &row)) return true;
  // An edge drawn as its bundle: the fraction is how far along its
  // picked tract the pick lies.
  PLIV_GRAPH_AUX *G = graph_record(dset);
  const auto *bundle = G->ShowBundles ? static_cast<const NI_element *>(PLIV_GSeg_pick(dset, G, edge, -1)) : nullptr;
  VANDREL_BUNDLE view;
  if (bundle != nullptr && PLIV_GSeg_BundleView(bundle, &view)) {
    int tract = -1, point = -1;
    float frac = 0.0f, dist = 0.0f;
    if (!PLIV_Bundle_Pick_Intersect(&view, 'N', -1, sv, nullptr, 0, &tract, &point, &frac, &dist)) return false;
    if (tract < 0 || point < 0) {
      for (float &c : PR->pick_xyz) c = 0.0f;  // no tract near: no edge picked
    } else {
      *f = bundle_fraction(view.tracts[tract], point, frac, PR->pick_xyz);
    }
  } else {
    // A straight edge: the fraction is that of the foot of the pick on the
    // edge's window projection.
    if (!straight_fraction(sv, dset, GLDO, n1, n2, PR, f)) return false;
  }
  // The near half names both nodes, node 1 first, also for a bundle: a
  // bundle's (node 2, none) would read as a pick of the far node alone.
  if (*f <= 0.5f) {
    PR->iAltSel[0] = n1;
    PR->iAltSel[1] = n2;
    PR->datum = std::fabs(*f) <= 0.01f ? -1 : edge;
  } else {
    far_half(dset, PR, edge, n1, n2, *f);
  }
  return true;
}

PLIV_PICK_RESULT *PLIV_WhatWasPicked_FrameSO(PLIV_SurfaceViewer *sv, int iDO) {
  static const char FuncName[] = "PLIV_WhatWasPicked_FrameSO";
  if (sv == nullptr) {
    PLIV_INPUT_PRINT_ERR("NULL input");
    return nullptr;
  }
  if (PLIVg_DOv == nullptr || iDO < 0 || iDO >= PLIVg_N_DOv || PLIVg_DOv[iDO].ObjectType != GRAPH_LINK_type)
    return nullptr;
  auto *GLDO = static_cast<PLIV_GraphLinkDO *>(PLIVg_DOv[iDO].OP);
  if (GLDO == nullptr || GLDO->variant == nullptr || std::strcmp(GLDO->variant, "GMATRIX") != 0) return nullptr;
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(GLDO);
  if (dset == nullptr) {
    // Without its dataset the link has no frame to intersect either.
    PLIV_INPUT_PRINT_ERR("No dset for GLDO?");
    return nullptr;
  }
  PLIV_GRAPH_AUX *G = graph_record(dset);
  if (G == nullptr || G->FrameSO == nullptr || G->nido == nullptr) {
    char text[128];
    std::snprintf(text, sizeof text, "No FrameSO on %s\n", GLDO->Label ? GLDO->Label : "NO OBJECT!");
    PLIV_INPUT_PRINT_ERR(text);
    return nullptr;
  }
  // The matrix geometry, as the matrix drawing keeps it on its image.
  const NI_group *ngr = G->nido->ngr;
  double A[12];
  if (!PLIV_GMatrix_ReadAffine(ngr, "dicom_real_to_ijk", A)) {
    PLIV_INPUT_PRINT_ERR("No dicom_real_to_ijk");
    return nullptr;
  }
  int Nijk[3] = {0, 0, 0}, count[3] = {0, 0, 0}, ppv[3] = {0, 0, 0}, bw[3] = {0, 0, 0};
  if (frame_ints(ngr, "Nijk", Nijk, FuncName) < 0) {
    PLIV_INPUT_PRINT_ERR("No Nijk");
    return nullptr;
  }
  frame_ints(ngr, "PixCount", count, FuncName);  // read, not used
  frame_ints(ngr, "PixPerVal", ppv, FuncName);
  frame_ints(ngr, "BorWid", bw, FuncName);

  // Only crossings in front of the eye count.
  const PLIV_SurfaceObject *F = G->FrameSO;
  const float P0[3] = {static_cast<float>(sv->Pick0[0]), static_cast<float>(sv->Pick0[1]),
                       static_cast<float>(sv->Pick0[2])};
  const float P1[3] = {static_cast<float>(sv->Pick1[0]), static_cast<float>(sv->Pick1[1]),
                       static_cast<float>(sv->Pick1[2])};
  PLIV_MT_INTERSECT_TRIANGLE *MTI =
      PLIV_MT_intersect_triangle(P0, P1, F->NodeList, F->N_Node, F->FaceSetList, F->N_FaceSet, nullptr, 1);
  if (MTI == nullptr) {
    PLIV_INPUT_PRINT_ERR("PLIV_MT_intersect_triangle failed.");
    return nullptr;
  }
  if (MTI->N_posHit <= 0 || MTI->minFace < 0) {
    PLIV_Free_MT_intersect_triangle(MTI);
    return nullptr;
  }
  G->ShowAllConnections = 0;  // only a hit on the frame undoes "show all connections"
  const int tri = MTI->minFace;
  float P[3];
  std::memcpy(P, MTI->P, sizeof P);
  PLIV_Free_MT_intersect_triangle(MTI);

  const int shape = dset->Aux->matrix_shape;
  if (shape < MAT_FULL || shape > MAT_SPARSE) {
    PLIV_INPUT_PRINT_ERR("Rats");
    return nullptr;
  }
  PLIV_GMatrixIndex ix;
  if (!PLIV_GDSET_MatrixIndex(dset, &ix, FuncName)) return nullptr;

  PLIV_PICK_RESULT *PR = PLIV_New_Pick_Result(nullptr);
  if (PR == nullptr) return nullptr;
  PR->ado_idcode_str = dup(GLDO->idcode_str);
  PR->primitive = dup("none yet");
  std::memcpy(PR->pick_xyz, P, sizeof P);
  sv->Focus_DO_ID = iDO;

  // Matrix pixel of the crossing, then its cell along each side.
  const double u = A[0] * P[0] + A[1] * P[1] + A[2] * P[2] + A[3];
  const double v = A[4] * P[0] + A[5] * P[1] + A[6] * P[2] + A[7];
  const long iu = std::lround(u), iv = std::lround(v);
  const long si = ppv[0] + bw[0], sj = ppv[1] + bw[1];
  const int ri = si > 0 && iu >= 0 && iu < Nijk[0] * si ? static_cast<int>(iu / si) : -1;
  const int rj = sj > 0 && iv >= 0 && iv < Nijk[1] * sj ? static_cast<int>(iv / sj) : -1;
  const int ci = ri >= 0 ? ix.point_of_row(ri) : -1;
  const int cj = rj >= 0 ? ix.point_of_col(rj) : -1;
  switch (tri) {
    case 0:
    case 1: {
      // The matrix area. The edge is looked up for every shape: for the triangular ones Nijk[0] * cj + ci
      // names another edge or one past the last, as their edge indices count the stored half only.
      int edge = -1;
      if (ci >= 0 && cj >= 0 && (!PLIV_GDSET_Nodes_To_EdgeIndex(dset, ci, cj, &edge) || edge < 0)) {
        edge = -1;
        if (shape == MAT_SPARSE) {
          char text[96];
          std::snprintf(text, sizeof text, "Failed to find segment for %d %d\n", ci, cj);
          PLIV_INPUT_PRINT_ERR(text);
        }
      }
      std::free(PR->primitive);
      PR->primitive = dup("segments");
      PR->primitive_index = PR->datum = edge;
      PR->iAltSel[0] = tri == 1 ? ci : cj;
      PR->iAltSel[1] = tri == 1 ? cj : ci;
      break;
    }
    case 2:
    case 3:
    case 6:
    case 7:
      std::free(PR->primitive);
      PR->primitive = dup("balls");
      PR->iAltSel[0] = cj;
      PR->iAltSel[1] = -1;
      break;
    case 4:
    case 5:
    case 8:
    case 9:
      std::free(PR->primitive);
      PR->primitive = dup("balls");
      PR->iAltSel[0] = ci;
      PR->iAltSel[1] = -1;
      break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "Faceset %d???\n", tri);
      PLIV_INPUT_PRINT_ERR(text);
      break;
    }
  }
  return PR;
}
