/*
 * Finds where a plane crosses the edges of a triangulated surface and presents the cut as text,
 * files and viewer objects. PLIV_Surf_Plane_Intersect takes a zeroed record from
 * PLIV_Allocate_SPI, evaluates the plane at the nodes and walks the edge list to fill the record,
 * while hit_triangle and cut_node keep triangles and nodes from being counted twice. The record
 * stores row numbers of the edge list rather than node pairs, so PLIV_Show_SPI must get the same
 * surface with its edge list unchanged.
 */
#include "surface/geometry/surface_plane_intersection.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/mesh/replacing_output.h"
#include "surface/geometry/geometry_upcalls.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/replacing_output.h"
#include "surface/objects/sphere_point_objects.h"

PLIV_SURF_PLANE_INTERSECT *PLIV_Allocate_SPI(const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = "PLIV_Allocate_SPI";
  if (SO == nullptr || SO->EL == nullptr || SO->EL->N_EL < 0 || SO->N_FaceSet < 0 || SO->N_Node < 0) {
    std::fprintf(stderr, "Error %s: NULL surface or surface without edge list.\n", FuncName);
    return nullptr;
  }
  auto *SPI = static_cast<PLIV_SURF_PLANE_INTERSECT *>(std::calloc(1, sizeof(PLIV_SURF_PLANE_INTERSECT)));
  if (SPI == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for SPI\n", FuncName);
    return nullptr;
  }
  // One spare element each, so that a surface with no edges, triangles or nodes does not ask
  // calloc for size zero, whose null result would look like a failure.
  const size_t nel = static_cast<size_t>(SO->EL->N_EL) + 1, nft = static_cast<size_t>(SO->N_FaceSet) + 1,
               nn = static_cast<size_t>(SO->N_Node) + 1;
  SPI->IntersEdges = static_cast<int *>(std::calloc(nel, sizeof(int)));
  SPI->EdgeCut = static_cast<unsigned char *>(std::calloc(nel, 1));
  SPI->CutPoints = static_cast<float *>(std::calloc(3 * nel, sizeof(float)));
  SPI->HitTri = static_cast<int *>(std::calloc(nft, sizeof(int)));
  SPI->TriHit = static_cast<unsigned char *>(std::calloc(nft, 1));
  SPI->CutNode = static_cast<unsigned char *>(std::calloc(nn, 1));
  if (!SPI->IntersEdges || !SPI->EdgeCut || !SPI->CutPoints || !SPI->HitTri || !SPI->TriHit || !SPI->CutNode) {
    std::fprintf(stderr, "Error %s: Could not allocate \n", FuncName);
    // The record was zeroed, so arrays that were not obtained are null and the common release
    // handles a partial allocation.
    PLIV_free_SPI(SPI);
    return nullptr;
  }
  return SPI;
}

void PLIV_free_SPI(PLIV_SURF_PLANE_INTERSECT *SPI) {
  if (SPI == nullptr) return;
  std::free(SPI->HitTri);
  std::free(SPI->CutPoints);
  std::free(SPI->IntersEdges);
  std::free(SPI->CutNode);
  std::free(SPI->TriHit);
  std::free(SPI->EdgeCut);
  std::free(SPI);
}

namespace {

// TriHit is the membership test for HitTri: a triangle normally has two crossed edges and arrives
// here twice, but is listed once. That also keeps N_HitTri within the N_FaceSet entries allocated.
void hit_triangle(PLIV_SURF_PLANE_INTERSECT *SPI, int t, int N_FaceSet) {
  if (t < 0 || t >= N_FaceSet || SPI->TriHit[t]) return;
  SPI->HitTri[SPI->N_HitTri++] = t;
  SPI->TriHit[t] = 1;
}

// Does no range check of its own; the caller has already tested both end nodes against N_Node.
void cut_node(PLIV_SURF_PLANE_INTERSECT *SPI, int n) {
  if (SPI->CutNode[n]) return;
  SPI->CutNode[n] = 1;
  ++SPI->N_CutNodes;
}

}  // namespace

PLIV_SURF_PLANE_INTERSECT *PLIV_Surf_Plane_Intersect(const PLIV_SurfaceObject *SO, const float *PlaneEq) {
  static const char FuncName[] = "PLIV_Surf_Plane_Intersect";
  if (SO == nullptr || PlaneEq == nullptr || SO->NodeList == nullptr || SO->NodeDim < 3 || SO->EL == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input, or surface without node list or edge list.\n", FuncName);
    return nullptr;
  }
  PLIV_SURF_PLANE_INTERSECT *SPI = PLIV_Allocate_SPI(SO);
  if (SPI == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Allocate_SPI\n", FuncName);
    return nullptr;
  }
  std::vector<float> s;
  // A failed allocation in the vector throws; it is caught here so that the record is freed and
  // the caller sees null as for other failures.
  try {
    s.resize(static_cast<size_t>(SO->N_Node));
  } catch (...) {
    std::fprintf(stderr, "Error %s: Could not allocate in PLIV_Surf_Plane_Intersect\n", FuncName);
    PLIV_free_SPI(SPI);
    return nullptr;
  }
  const float *X = SO->NodeList;
  const size_t dim = static_cast<size_t>(SO->NodeDim);
  // The value is proportional to the signed distance from the plane. Its scale depends on the
  // length of the normal, but only signs and ratios are used below.
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = PlaneEq[0] * X[i * dim] + PlaneEq[1] * X[i * dim + 1] + PlaneEq[2] * X[i * dim + 2] + PlaneEq[3];

  const PLIV_EDGE_LIST *EL = SO->EL;
  // The rows of one edge are adjacent, one per hosting triangle, and the first row holds their
  // number in ELps[r][2]. Stepping by h visits each edge once; the minimum of 1 keeps the loop
  // moving when that number is zero or negative.
  for (int r = 0; r < EL->N_EL;) {
    const int h = EL->ELps[r][2] < 1 ? 1 : EL->ELps[r][2];
    const int i = EL->EL[r][0], j = EL->EL[r][1];
    // Zero falls on the non-negative side: end values 0 and 5 give no crossing, while 0 and -3
    // give one exactly at the node with 0.
    if (i >= 0 && j >= 0 && i < SO->N_Node && j < SO->N_Node && ((s[i] < 0.0f) != (s[j] < 0.0f))) {
      // The signs differ, so the divisor is not zero and f lies between 0 and 1. End values -2 and
      // 6 give f = 2 / 8 = 0.25, a quarter of the way from i to j.
      const float f = -s[i] / (s[j] - s[i]);
      float *P = SPI->CutPoints + 3 * static_cast<size_t>(r);
      for (size_t k = 0; k < 3; ++k) P[k] = X[i * dim + k] + f * (X[j * dim + k] - X[i * dim + k]);
      SPI->IntersEdges[SPI->N_IntersEdges++] = r;
      SPI->EdgeCut[r] = 1;
      hit_triangle(SPI, EL->ELps[r][1], SO->N_FaceSet);
      cut_node(SPI, i);
      cut_node(SPI, j);
      // The remaining rows of the edge get the same flag and point, so a lookup by any row works,
      // and each adds its own hosting triangle. The edge itself was entered in IntersEdges once,
      // by its first row.
      for (int q = r + 1; q < r + h && q < EL->N_EL; ++q) {
        SPI->EdgeCut[q] = 1;
        for (size_t k = 0; k < 3; ++k) SPI->CutPoints[3 * static_cast<size_t>(q) + k] = P[k];
        hit_triangle(SPI, EL->ELps[q][1], SO->N_FaceSet);
      }
    }
    r += h;
  }
  return SPI;
}

namespace {

// NodeDim is the stride between nodes, which may exceed the three coordinates read here.
const float *node_xyz(const PLIV_SurfaceObject *SO, int n) {
  return SO->NodeList + static_cast<size_t>(SO->NodeDim) * static_cast<size_t>(n);
}

// Hands a new object to the viewer; the object is released when that fails.
template <typename Free>
bool show_object(void *obj, int do_type, void *sv, Free release) {
  static const char FuncName[] = "PLIV_Show_SPI";
  // Ownership changes at this call: on failure the object is still ours and is released, but once
  // added it belongs to the viewer's vector, so a failed registration below must not free it.
  if (!PLIV_geometry_upcalls().plane_intersection.add_do(obj, do_type, 2)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", FuncName);
    release();
    return false;
  }
  if (!PLIV_geometry_upcalls().plane_intersection.register_last(sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO.\n", FuncName);
    return false;
  }
  PLIV_geometry_upcalls().plane_intersection.redisplay(sv);
  return true;
}

}  // namespace

// Works in stages: edges as text, file and segments, then points as text, file and spheres, then
// triangles. A failure returns at once and leaves what was already printed, written or shown in
// place.
bool PLIV_Show_SPI(const PLIV_SURF_PLANE_INTERSECT *SPI, FILE *Out, const PLIV_SurfaceObject *SO, const char *opref,
                   void *sv) {
  static const char FuncName[] = "PLIV_Show_SPI";
  if (Out == nullptr) Out = stderr;
  if (SPI == nullptr) {
    std::fprintf(Out, "Error %s: NULL POINTER.\n", FuncName);
    return false;
  }
  if (SO == nullptr || SO->EL == nullptr || SO->NodeList == nullptr) {
    std::fprintf(stderr, "Error %s: NULL surface or surface without edge list.\n", FuncName);
    return false;
  }
  const PLIV_EDGE_LIST *EL = SO->EL;
  std::fprintf(Out, "Intersection Edges: %d\n[", SPI->N_IntersEdges);
  for (int k = 0; k < SPI->N_IntersEdges; ++k) {
    const int r = SPI->IntersEdges[k];
    std::fprintf(Out, "%d, %d\n", EL->EL[r][0], EL->EL[r][1]);
  }
  std::fprintf(Out, " ]\n");
  if (opref != nullptr) {
    const std::string name = std::string(opref) + "_edges.1D";
    const bool ok = PLIV_write_replacing(name, ".1D", FuncName, [&](const std::string &tmp) {
      FILE *f = std::fopen(tmp.c_str(), "w");
      if (f == nullptr) return false;
      std::fprintf(f, "#segments\n#segments intersected by plane\n");
      for (int k = 0; k < SPI->N_IntersEdges; ++k) {
        const int r = SPI->IntersEdges[k];
        const float *a = node_xyz(SO, EL->EL[r][0]), *b = node_xyz(SO, EL->EL[r][1]);
        std::fprintf(f, "%f %f %f    %f %f %f\n", a[0], a[1], a[2], b[0], b[1], b[2]);
      }
      // The result of fclose is returned because buffered data may fail to reach the disk only at
      // this point.
      return std::fclose(f) == 0;
    });
    if (!ok) return false;
  }
  if (sv != nullptr) {
    PLIV_SegmentDO *SDO =
        PLIV_Alloc_SegmentDO(SPI->N_IntersEdges, "Show_SPI_segs", 0, SO->idcode_str, 0, LS_type, SO_type, nullptr);
    if (SDO != nullptr && SDO->n0 != nullptr && SDO->n1 != nullptr) {
      for (int k = 0; k < SPI->N_IntersEdges; ++k) {
        const int r = SPI->IntersEdges[k];
        const float *a = node_xyz(SO, EL->EL[r][0]), *b = node_xyz(SO, EL->EL[r][1]);
        for (int c = 0; c < 3; ++c) {
          SDO->n0[3 * k + c] = a[c];
          SDO->n1[3 * k + c] = b[c];
        }
      }
      if (!show_object(SDO, LS_type, sv, [&] { PLIV_free_SegmentDO(SDO); })) return false;
    } else {
      PLIV_free_SegmentDO(SDO);
    }
  }
  std::fprintf(Out, "Intersection Nodes: %d\n[", SPI->N_IntersEdges);
  // Goes by rows rather than edges: every row of a crossed edge carries the flag and the point, so
  // an edge with two hosting triangles has its point printed twice.
  for (int r = 0; r < EL->N_EL; ++r)
    if (SPI->EdgeCut[r]) {
      const float *p = SPI->CutPoints + 3 * static_cast<size_t>(r);
      std::fprintf(Out, "%f, %f, %f, ", p[0], p[1], p[2]);
    }
  std::fprintf(Out, " ]\n");
  if (opref != nullptr) {
    const std::string name = std::string(opref) + "_interspoints.1D";
    const bool ok = PLIV_write_replacing(name, ".1D", FuncName, [&](const std::string &tmp) {
      FILE *f = std::fopen(tmp.c_str(), "w");
      if (f == nullptr) return false;
      std::fprintf(f, "#spheres\n#locations of intersections\n");
      for (int r = 0; r < EL->N_EL; ++r)
        if (SPI->EdgeCut[r]) {
          const float *p = SPI->CutPoints + 3 * static_cast<size_t>(r);
          std::fprintf(f, "%f %f %f\n ", p[0], p[1], p[2]);
        }
      return std::fclose(f) == 0;
    });
    if (!ok) return false;
  }
  if (sv != nullptr) {
    PLIV_SphereDO *SDO = PLIV_Alloc_SphereDO(SPI->N_IntersEdges, "Show_SPI_interspoints", nullptr, SP_type);
    // With no crossed edges a null coordinate array is accepted, since the fill loop then does not
    // run.
    if (SDO != nullptr && (SPI->N_IntersEdges == 0 || SDO->cxyz != nullptr)) {
      // The radius follows the mesh's AvgLe, so spheres stay in proportion to it: 3.0 gives 0.5.
      SDO->DefaultRad = EL->AvgLe / 6.0f;
      // Reads each point through the edge's first row, which yields one sphere per crossed edge
      // however many rows it has.
      for (int k = 0; k < SPI->N_IntersEdges; ++k)
        for (int c = 0; c < 3; ++c)
          SDO->cxyz[3 * k + c] = SPI->CutPoints[3 * static_cast<size_t>(SPI->IntersEdges[k]) + c];
      if (!show_object(SDO, SP_type, sv, [&] { PLIV_free_SphereDO(SDO); })) return false;
    } else {
      PLIV_free_SphereDO(SDO);
    }
  }
  std::fprintf(Out, "Intersected Triangles: %d\n[", SPI->N_HitTri);
  for (int k = 0; k < SPI->N_HitTri; ++k) std::fprintf(Out, "t%d\t", SPI->HitTri[k]);
  std::fprintf(Out, " ]\n");
  return true;
}
