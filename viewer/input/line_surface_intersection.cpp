#include "viewer/input/line_surface_intersection.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "surface/mesh/ray_intersection.h"
#include "surface/objects/mask_objects.h"
#include "viewer/input/printed_errors.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/pick_result_lists.h"

namespace {

constexpr float kFarthest = 10000000.0f;
// More distinct surfaces than this since the last release: start afresh, so
// records of surfaces that are gone do not pile up.
constexpr size_t kMaxKeptRecords = 64;

// The records kept per surface; whatever is still kept when the program
// ends is freed with them.
struct KeptRecords {
  std::map<const PLIV_SurfaceObject *, PLIV_MT_INTERSECT_TRIANGLE *> map;
  ~KeptRecords() {
    for (auto &kv : map) PLIV_Free_MT_intersect_triangle(kv.second);
  }
};

std::map<const PLIV_SurfaceObject *, PLIV_MT_INTERSECT_TRIANGLE *> &kept_records() {
  static KeptRecords records;
  return records.map;
}

// Restores the surface's own coordinates when the scope ends.
class DisplayCoordinates {
 public:
  explicit DisplayCoordinates(PLIV_SurfaceObject *SO) : SO_(SO) { PLIV_VisX_Pointers4Display(SO_, 1); }
  ~DisplayCoordinates() { PLIV_VisX_Pointers4Display(SO_, 0); }
  DisplayCoordinates(const DisplayCoordinates &) = delete;
  DisplayCoordinates &operator=(const DisplayCoordinates &) = delete;

 private:
  PLIV_SurfaceObject *SO_;
};

struct Best {
  float t = kFarthest;
  int iDO = -1;
  int tri = -1;
  int node = -1;
  float P[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace

void PLIV_ReleaseLineIntersectRecords(void) {
  for (auto &kv : kept_records()) PLIV_Free_MT_intersect_triangle(kv.second);
  kept_records().clear();
}

void PLIV_ReleaseLineIntersectRecord(const PLIV_SurfaceObject *SO) {
  auto &records = kept_records();
  const auto it = records.find(SO);
  if (it == records.end()) return;
  PLIV_Free_MT_intersect_triangle(it->second);
  records.erase(it);
}

int PLIV_KeptLineIntersectRecords(void) { return static_cast<int>(kept_records().size()); }

namespace {

// One object whose mesh the line is tested against.
struct Candidate {
  int iDO;
  PLIV_SurfaceObject *SO;  // the mesh that is tested
  bool display_coords;     // switch SO to its display coordinates for the test
};

// The nearest hit in front of the eye among the candidates, filed as the
// pick of dov[iDO] (the nearest-hit rule and the results of
// PLIV_ComputeLineSurfaceIntersect).
// A hit that names no object is reported with its index only by the mask
// intersection (name_index).
int nearest_hit(const char *FuncName, PLIV_SurfaceViewer *sv, PLIV_DO *dov, const std::vector<Candidate> &cands,
                int skip_same_datum, void **hitp, bool name_index) {
  const float P0[3] = {static_cast<float>(sv->Pick0[0]), static_cast<float>(sv->Pick0[1]),
                       static_cast<float>(sv->Pick0[2])};
  const float P1[3] = {static_cast<float>(sv->Pick1[0]), static_cast<float>(sv->Pick1[1]),
                       static_cast<float>(sv->Pick1[2])};
  auto &records = kept_records();
  Best best;
  for (const Candidate &c : cands) {
    PLIV_SurfaceObject *SO = c.SO;
    std::optional<DisplayCoordinates> shown;
    if (c.display_coords) shown.emplace(SO);
    if (records.size() >= kMaxKeptRecords && records.find(SO) == records.end()) PLIV_ReleaseLineIntersectRecords();
    PLIV_MT_INTERSECT_TRIANGLE *&MTI = records[SO];
    MTI = PLIV_MT_intersect_triangle(P0, P1, SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, MTI, 1);
    if (MTI == nullptr) {
      records.erase(SO);
      std::fprintf(stderr, "Error %s: PLIV_MT_intersect_triangle failed.\n", FuncName);
      return -1;
    }
    // With hits behind the eye left out, minFace is the nearest hit in front:
    // compared on the signed t, a hit before the near plane (never drawn)
    // would beat every visible one and a click would pick what cannot be seen.
    if (MTI->N_posHit > 0 && MTI->t[MTI->minFace] < best.t) {
      best.t = MTI->t[MTI->minFace];
      best.iDO = c.iDO;
      best.tri = MTI->minFace;
      best.node = MTI->minNode;
      std::memcpy(best.P, MTI->P, sizeof best.P);
    }
  }
  if (best.iDO < 0) return 0;
  if ((dov == PLIVg_DOv && best.iDO >= PLIVg_N_DOv) || dov[best.iDO].OP == nullptr) {
    char text[64];
    if (name_index)
      std::snprintf(text, sizeof text, "NULL ado at this point? imin = %d", best.iDO);
    else
      std::snprintf(text, sizeof text, "NULL ado at this point?");
    PLIV_INPUT_PRINT_ERR(text);
    return -1;
  }
  void *ado = dov[best.iDO].OP;
  PLIV_PICK_RESULT *PR = PLIV_New_Pick_Result(nullptr);
  if (PR == nullptr) {
    PLIV_INPUT_PRINT_ERR("Failed to allocate pick result");
    return -1;
  }
  const char *id = PLIV_ADO_idcode(ado);
  PR->ado_idcode_str = id ? strdup(id) : nullptr;
  PR->datum = best.node;
  PR->skip_same_datum = skip_same_datum;
  std::memcpy(PR->pick_xyz, best.P, sizeof best.P);
  PR->iAltSel[0] = best.tri;
  if (!PLIV_Add_To_PickResult_List(sv, ado, nullptr, &PR)) {
    PLIV_free_PickResult(PR);
    PLIV_INPUT_PRINT_ERR("Failed to add selected ado");
    return -1;
  }
  if (hitp) *hitp = ado;
  return 1;
}

bool is_mask_shape(const char *t) {
  for (const char *k : {"surf", "box", "cube", "ball", "sphere"})
    if (strcasecmp(t, k) == 0) return true;
  return false;
}

}  // namespace

int PLIV_ComputeLineSurfaceIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum,
                                     PLIV_SurfaceObject **SOhitp) {
  static const char FuncName[] = "PLIV_ComputeLineSurfaceIntersect";
  if (sv == nullptr || dov == nullptr) {
    PLIV_INPUT_PRINT_ERR("NULL viewer or object list");
    return -1;
  }
  std::vector<int> ids(static_cast<size_t>(sv->N_DO > 0 ? sv->N_DO : 0) + 1);
  const int N = PLIV_VisibleSOs(sv, dov, ids.data(), 0);
  std::vector<Candidate> cands;
  for (int k = 0; k < N; ++k) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(dov[ids[k]].OP);
    if (SO == nullptr) continue;
    if (SO->FaceSetDim != 3) {
      std::fprintf(stderr, "Error %s: PLIV_MT_intersect_triangle only works for triangular meshes.\n", FuncName);
      continue;
    }
    cands.push_back({ids[k], SO, true});
  }
  void *hit = nullptr;
  const int r = nearest_hit(FuncName, sv, dov, cands, skip_same_datum, &hit, false);
  if (r > 0 && SOhitp) *SOhitp = static_cast<PLIV_SurfaceObject *>(hit);
  return r;
}

int PLIV_ComputeLineMaskIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum, void **MDOhitp) {
  static const char FuncName[] = "PLIV_ComputeLineMaskIntersect";
  if (sv == nullptr || dov == nullptr) {
    PLIV_INPUT_PRINT_ERR("NULL viewer or object list");
    return -1;
  }
  std::vector<int> ids(static_cast<size_t>(sv->N_DO > 0 ? sv->N_DO : 0) + 1);
  const int N = PLIV_VisibleMDOs(sv, dov, ids.data());
  std::vector<Candidate> cands;
  for (int k = 0; k < N; ++k) {
    auto *mdo = static_cast<PLIV_MaskDO *>(dov[ids[k]].OP);
    if (mdo == nullptr) continue;
    if (!is_mask_shape(mdo->mtype)) {
      std::fprintf(stderr, "Error %s: Not ready to handle such MDO (%s) intersections on %s\n", FuncName, mdo->mtype,
                   PLIV_ADO_sLabel(mdo));
      continue;
    }
    if (mdo->SO == nullptr) {
      const std::string text = std::string("No SO buster on ") + PLIV_ADO_sLabel(mdo);
      PLIV_INPUT_PRINT_ERR(text.c_str());
      continue;
    }
    cands.push_back({ids[k], mdo->SO, false});
  }
  return nearest_hit(FuncName, sv, dov, cands, skip_same_datum, MDOhitp, true);
}
