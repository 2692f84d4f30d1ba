/*
 * Shares the triangle areas out among the nodes and keeps one process-wide FWHM area setting.
 * PLIV_CalculateNodeAreas reads PolyArea and the member table MF from the surface, and has
 * PLIV_SO_fill_area_metrics produce them first when either is missing.
 */
#include "surface/geometry/node_areas.h"

#include <cstdio>
#include <cstdlib>

#include "surface/log/report.h"
#include "surface/objects/member_face_sets.h"
#include "surface/objects/surface_metrics.h"

namespace {
// Shared by the whole process and accessed without a lock.
double fwhm_min_area = -1.0;
}  // namespace

bool PLIV_SO_fill_area_metrics(PLIV_SurfaceObject *SO, const char *routine) {
  bool ok =
      SO != nullptr && SO->N_Node > 0 && SO->NodeList != nullptr && SO->FaceSetList != nullptr && SO->N_FaceSet > 0;
  // Both metrics are requested even if only one is missing, and the pointers are tested again
  // afterwards so that success means both are there.
  if (ok && (SO->PolyArea == nullptr || SO->MF == nullptr))
    ok = PLIV_Mensoral_eng(SO, "PolyArea|MemberFace", nullptr, 0, PLIV_Mensoral_dset_list()) &&
         SO->PolyArea != nullptr && SO->MF != nullptr;
  if (!ok) std::fprintf(stderr, "Error %s: Failed in PLIV_Mensoral.\n", routine);
  return ok;
}

float *PLIV_CalculateNodeAreas(PLIV_SurfaceObject *SO, const unsigned char *mask) {
  static const char FuncName[] = {"PLIV_CalculateNodeAreas"};
  if (SO == nullptr) return nullptr;
  if ((SO->PolyArea == nullptr || SO->MF == nullptr) && !PLIV_SO_fill_area_metrics(SO, FuncName)) return nullptr;
  const PLIV_MemberFaceSetsRecord *MF = SO->MF;
  if (MF->N_Memb == nullptr || MF->NodeMemberOfFaceSet == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Mensoral.\n", FuncName);
    return nullptr;
  }
  // Asks for at least one element, so a null result means failure and not an empty surface.
  float *areas =
      static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(SO->N_Node > 0 ? SO->N_Node : 1)));
  if (areas == nullptr) {
    PLIV_report(MLK_Critical, MLA_Log, FuncName, "PLIV_LocalStat", __LINE__, "Failed to allocate for NodeAreas");
    return nullptr;
  }
  for (int i = 0; i < SO->N_Node; ++i) {
    areas[i] = 0.0f;
    if (mask != nullptr && mask[i] == 0) continue;
    if (i >= MF->NodeCount) continue;  // a node past the member table belongs to no triangle
    const int *faces = MF->NodeMemberOfFaceSet[i];
    float sum = 0.0f;
    for (int k = 0; k < MF->N_Memb[i]; ++k) {
      const int f = faces[k];
      if (f < 0 || f >= SO->N_FaceSet) continue;
      sum += SO->PolyArea[f];
    }
    // Each triangle gives a third to each corner: triangles of area 3, 6 and 1.5 around a node
    // give 10.5 / 3 = 3.5.
    areas[i] = sum / 3.0f;
  }
  return areas;
}

double PLIV_GetFWHMMinArea(void) { return fwhm_min_area; }

void PLIV_SetFWHMMinArea(double value) { fwhm_min_area = value; }
