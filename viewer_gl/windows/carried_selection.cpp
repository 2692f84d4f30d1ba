#include "viewer_gl/windows/carried_selection.h"

#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "viewer/objects/domain_parents.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/display_coordinates.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
// X after the viewer records (its macros clash with their fields).
#include "viewer_gl/colour_panel/crosshair_fields.h"

namespace {

// The hemisphere of a surface: the id code of the surface at the top of
// its chain of local domain parents (its own for a parent).  Not its
// parent's alone: a sphere whose parent is the inflated surface kept its
// picks apart from the inflated and pial ones, and "," lost them.
std::string hemisphere_of(const PLIV_SurfaceObject *SO) {
  const PLIV_SurfaceObject *root = PLIV_RootDomainParent(SO, PLIVg_DOv, PLIVg_N_DOv);
  const char *id = root != SO ? root->idcode_str
                   : SO->LocalDomainParentID != nullptr ? SO->LocalDomainParentID
                                                        : SO->idcode_str;
  return id != nullptr ? id : "";
}

std::map<std::string, int> &last_selected() {
  static std::map<std::string, int> by_hemisphere;
  return by_hemisphere;
}

float squared_distance(const float *a, const float *b) {
  float s = 0;
  for (int k = 0; k < 3; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return s;
}

// The node among the first n of the coordinate list xyz (3 per node)
// nearest to P, the first of equal distances; -1 for none.
int nearest(const float *xyz, int n, const float *P) {
  int best = -1;
  float d = std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; ++i) {
    const float e = squared_distance(xyz + 3 * static_cast<size_t>(i), P);
    if (e < d) {
      d = e;
      best = i;
    }
  }
  return best;
}

bool holds(const PLIV_SurfaceObject *SO, int f, int node) {
  if (f < 0 || f >= SO->N_FaceSet || SO->FaceSetList == nullptr) return false;
  const int *t = SO->FaceSetList + 3 * static_cast<size_t>(f);
  return t[0] == node || t[1] == node || t[2] == node;
}

// The triangle selected on another surface of SO's hemisphere with the same selected
// node, when SO's triangle of that index holds the node too; -1 when none.
int related_triangle(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov) {
  for (int i = 0; dov != nullptr && i < N_dov; ++i) {
    if (dov[i].ObjectType != SO_type || dov[i].OP == SO) continue;
    const auto *other = static_cast<const PLIV_SurfaceObject *>(dov[i].OP);
    if (other->SelectedNode != SO->SelectedNode || !holds(other, other->SelectedFaceSet, other->SelectedNode)) continue;
    if (hemisphere_of(SO) == hemisphere_of(other) && holds(SO, other->SelectedFaceSet, SO->SelectedNode))
      return other->SelectedFaceSet;
  }
  return -1;
}

}  // namespace

void PLIV_NoteHemisphereSelection(const PLIV_SurfaceObject *SO, int node) {
  if (SO != nullptr && node >= 0) last_selected()[hemisphere_of(SO)] = node;
}

int PLIV_HemisphereSelection(const PLIV_SurfaceObject *SO) {
  if (SO == nullptr) return -1;
  const auto it = last_selected().find(hemisphere_of(SO));
  return it != last_selected().end() ? it->second : -1;
}

int PLIV_StandInNode(const PLIV_SurfaceObject *SO, int node, const PLIV_DO *dov, int N_dov) {
  if (SO == nullptr || SO->LocalDomainParentID == nullptr || node < 0) return -1;
  const int p = PLIV_findSO_inDOv(SO->LocalDomainParentID, dov, N_dov);
  if (p < 0) return -1;
  const auto *parent = static_cast<const PLIV_SurfaceObject *>(dov[p].OP);
  if (node >= parent->N_Node || parent->NodeList == nullptr || parent->NodeDim != 3) return -1;
  const int n = SO->N_Node < parent->N_Node ? SO->N_Node : parent->N_Node;
  return nearest(parent->NodeList, n, parent->NodeList + 3 * static_cast<size_t>(node));
}

void PLIV_ShownNodeXYZ(const PLIV_SurfaceObject *SO, int n, float out[3]) {
  const float *xyz = SO->VisX.Applied && SO->VisX.XformedCoords != nullptr ? SO->VisX.XformedCoords : SO->NodeList;
  std::memcpy(out, xyz + static_cast<size_t>(SO->NodeDim) * n, 3 * sizeof(float));
}

int PLIV_NearestShownNode(const PLIV_SurfaceObject *SO, const float P[3]) {
  if (SO == nullptr || SO->NodeList == nullptr || SO->NodeDim != 3) return -1;
  const float *xyz = SO->VisX.Applied && SO->VisX.XformedCoords != nullptr ? SO->VisX.XformedCoords : SO->NodeList;
  return nearest(xyz, SO->N_Node, P);
}

void PLIV_SelectTriangleOfNode(PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov) {
  if (SO == nullptr || SO->FaceSetDim != 3) return;
  const int node = SO->SelectedNode;
  if (node < 0 || node >= SO->N_Node) {
    if (SO->SelectedFaceSet >= 0) {
      SO->SelectedFaceSet = -1;
      PLIV_UpdateTriField(SO);
    }
    return;
  }
  if (holds(SO, SO->SelectedFaceSet, node)) return;
  int f = related_triangle(SO, dov, N_dov);
  for (int i = 0; f < 0 && i < SO->N_FaceSet; ++i)
    if (holds(SO, i, node)) f = i;
  SO->SelectedFaceSet = f;
  if (f >= 0 && SO->FaceSetMarker != nullptr) {
    const int *t = SO->FaceSetList + 3 * static_cast<size_t>(f);
    for (int c = 0; c < 3; ++c) PLIV_ShownNodeXYZ(SO, t[c], SO->FaceSetMarker->Corners[c]);
    if (SO->FaceNormList != nullptr)
      for (int a = 0; a < 3; ++a) SO->FaceSetMarker->Normal[a] = SO->FaceNormList[3 * static_cast<size_t>(f) + a];
  }
  PLIV_UpdateTriField(SO);
}
