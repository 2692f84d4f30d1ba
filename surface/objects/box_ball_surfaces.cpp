/*
 * Builds box and ball surfaces and paints their nodes. Boxes are written out from a table of
 * unit-cube corners and triangles, then handed to the general surface builder; a cube is a box
 * with two half-widths left to be filled in. Balls come from the icosahedron builder instead. Both
 * routes end with optional per-node colours, and a failure there frees the whole surface.
 */
#include "surface/objects/box_ball_surfaces.h"

#include <cmath>
#include <cstdlib>

#include "surface/log/report.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_normals.h"

namespace {

constexpr int kUnitCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The triangles index kUnitCorners and are wound consistently: two neighbours walk their shared
// edge in opposite directions, as {0, 1, 2} goes 2 to 0 and {0, 2, 3} goes 0 to 2. An edited
// triangle has to keep this.
constexpr int kBoxTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {1, 5, 6}, {1, 6, 2}, {4, 6, 5}, {4, 7, 6},
                                      {3, 2, 6}, {3, 6, 7}, {0, 7, 4}, {0, 3, 7}, {0, 5, 1}, {0, 4, 5}};

// Gives every node the colour quadruple colour_of(node), allocating PermCol
// when the surface has none.  False when it cannot be allocated.
template <typename ColourOf>
bool paint_nodes(PLIV_SurfaceObject *SO, ColourOf colour_of) {
  // An array that is already there is reused, so it must hold four floats for each node.
  if (!SO->PermCol) SO->PermCol = static_cast<float *>(calloc(4 * static_cast<size_t>(SO->N_Node), sizeof(float)));
  if (!SO->PermCol) return false;
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *c = colour_of(i);
    for (int k = 0; k < 4; ++k) SO->PermCol[4 * static_cast<size_t>(i) + k] = c[k];
  }
  return true;
}

}  // namespace

PLIV_SurfaceObject *PLIV_box_surface(float *hw, const float *cen, const float *col, int n) {
  static const char FuncName[] = {"PLIV_box_surface"};
  // The upper limit keeps the node and triangle counts passed on as int in range: 2^26 boxes have
  // 12 * 2^26 = 805306368 triangles.
  if (!hw || n < 1 || n > (1 << 26)) {
    PLIV_SL_Err("Need half-widths for at least one box (%d asked for)", n);
    return nullptr;
  }
  const size_t nn = static_cast<size_t>(n);
  auto *NodeList = static_cast<float *>(malloc(sizeof(float) * 24 * nn));
  auto *FaceSetList = static_cast<int *>(malloc(sizeof(int) * 36 * nn));
  if (!NodeList || !FaceSetList) {
    PLIV_SL_Crit("Failed to allocate");
    free(NodeList);
    free(FaceSetList);
    return nullptr;
  }
  for (size_t i = 0; i < nn; ++i) {
    float *h = hw + 3 * i;
    if (h[0] == 0.0f) h[0] = 0.5f;
    if (h[1] <= 0.0f) h[1] = h[2] = h[0];
    const double c[3] = {cen ? cen[3 * i] : 0.0, cen ? cen[3 * i + 1] : 0.0, cen ? cen[3 * i + 2] : 0.0};
    // Subtracting 0.5 centres the unit cube and 2h scales it: with centre 10 and half-width 2,
    // corner 0 lands at 8 and corner 1 at 12.
    for (int j = 0; j < 8; ++j)
      for (int k = 0; k < 3; ++k)
        NodeList[24 * i + 3 * j + k] = static_cast<float>(c[k] + (kUnitCorners[j][k] - 0.5) * 2.0 * h[k]);
    // Triangle indices run over the nodes of all boxes, so the first triangle of box 1 is 8, 9,
    // 10.
    const int base = static_cast<int>(8 * i);
    for (int t = 0; t < 12; ++t)
      for (int k = 0; k < 3; ++k) FaceSetList[36 * i + 3 * t + k] = base + kBoxTriangles[t][k];
  }
  PLIV_SurfaceObject *SO =
      PLIV_NewSO(&NodeList, static_cast<int>(8 * nn), &FaceSetList, static_cast<int>(12 * nn), nullptr);
  // The builder got the addresses of both pointers, so what is freed is whatever they hold after
  // the call, whether or not a surface came back.
  free(NodeList);
  free(FaceSetList);
  if (!SO) return nullptr;
  // Integer division turns a node into its box: node 13 belongs to box 1 and takes the colour at
  // col + 4.
  if (col && !paint_nodes(SO, [col](int node) { return col + 4 * static_cast<size_t>(node / 8); })) {
    PLIV_SL_Crit("Failed to allocate");
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  SO->normdir = 1;
  return SO;
}

PLIV_SurfaceObject *PLIV_cube_surface(float ed, const float *cen) {
  // The negative second half-width makes PLIV_box_surface copy the first into the other two. The
  // array is a local one because that function writes to it.
  float hw[3] = {ed * 0.5f, -1.0f, -1.0f};
  return PLIV_box_surface(hw, cen, nullptr, 1);
}

PLIV_SurfaceObject *PLIV_ball_surface(const float *hw, const float *cen, const float *col, int n) {
  static const char FuncName[] = {"PLIV_ball_surface"};
  if (n != 1) {
    PLIV_SL_Err("Not ready for n_obj != 1");
    return nullptr;
  }
  if (!hw || !std::isfinite(hw[0])) {
    PLIV_SL_Err("Bad ball radius %f", hw ? static_cast<double>(hw[0]) : 0.0);
    return nullptr;
  }
  const float c0[3] = {0.0f, 0.0f, 0.0f};
  PLIV_SurfaceObject *SO = PLIV_Bexalite(hw[0], 5, cen ? cen : c0, "n", 1);
  if (!SO) {
    PLIV_SL_Err("Failed to create sphere SO!");
    return nullptr;
  }
  PLIV_SO_recompute_normals(SO);
  // The drawing views share the surface's own arrays instead of copying them, so they must be set
  // again if either list is replaced.
  SO->glar_NodeList = SO->NodeList;
  SO->glar_FaceSetList = SO->FaceSetList;
  if (col && !paint_nodes(SO, [col](int) { return col; })) {
    PLIV_SL_Crit("Failed to allocate");
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  SO->normdir = 1;
  return SO;
}
