// Intersection strips shown as objects: polylines of the crossing points,
// closed or open, with the start, end and openness colours; empty lists and
// unknown options make nothing.
#include "viewer/session/edge_strip_objects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/geometry/edge_strips.h"
#include "surface/log/arrays_2d.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/segment_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"

namespace {

// A strip over the given edge rows with one crossing point per edge.
PLIV_EDGE_STRIP *strip(const std::vector<int> &edges, const std::vector<std::vector<float>> &points) {
  PLIV_EDGE_STRIP *s = PLIV_alloc_strip("SURF");
  for (size_t k = 0; k < edges.size(); ++k) {
    dlist_ins_next(s->Edges, s->Edges->tail, reinterpret_cast<void *>(static_cast<intptr_t>(edges[k])));
    auto *p = static_cast<float *>(std::calloc(4, sizeof(float)));
    for (int a = 0; a < 3; ++a) p[a] = points[k][a];
    dlist_ins_next(s->Points, s->Points->tail, p);
  }
  return s;
}

TEST(EdgeStripObjects, ClosedAndOpenStripsAsColouredPolylines) {
  PLIV_viewer_install_hooks();  // the releasers of the segment objects among them
  PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
  PLIVg_N_DOv = 0;
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  // Edges: 0 (0-1), 1 (1-2), 2 (0-2), 3 (3-4).
  auto *el = static_cast<PLIV_EDGE_LIST *>(std::calloc(1, sizeof(PLIV_EDGE_LIST)));
  el->N_EL = 4;
  el->EL = static_cast<int **>(PLIV_allocate2D(4, 2, sizeof(int)));
  const int rows[4][2] = {{0, 1}, {1, 2}, {0, 2}, {3, 4}};
  for (int r = 0; r < 4; ++r) el->EL[r][0] = rows[r][0], el->EL[r][1] = rows[r][1];
  SO->EL = el;

  DList strips;
  dlist_init(&strips, PLIV_free_strip);
  // Closed: the first and last edges share node 0.
  dlist_ins_next(&strips, strips.tail, strip({0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  // Open: edges 0 and 3 share no node.
  dlist_ins_next(&strips, strips.tail, strip({0, 1, 3}, {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}}));

  EXPECT_TRUE(PLIV_display_edge_striplist(&strips, nullptr, SO, "nothing asked"));
  EXPECT_EQ(PLIVg_N_DOv, 0);
  ASSERT_TRUE(PLIV_display_edge_striplist(&strips, nullptr, SO, "showconnectedpoints"));
  ASSERT_EQ(PLIVg_N_DOv, 1);
  EXPECT_EQ(PLIVg_DOv[0].ObjectType, OLS_type);
  const auto *sdo = static_cast<const PLIV_SegmentDO *>(PLIVg_DOv[0].OP);
  EXPECT_EQ(sdo->do_type, OLS_type);
  ASSERT_EQ(sdo->N_n, 6);
  struct Seg {
    float from[3], to[3], rgb[3];
  } expect[6] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}},
      {{5, 0, 0}, {6, 0, 0}, {1, 0, 0}}, {{6, 0, 0}, {7, 0, 0}, {1, 1, 0}}, {{7, 0, 0}, {7, 0, 0}, {0, 0, 1}},
  };
  for (int i = 0; i < 6; ++i)
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(sdo->n0[3 * i + a], expect[i].from[a]) << i;
      EXPECT_EQ(sdo->n1[3 * i + a], expect[i].to[a]) << i;
      EXPECT_EQ(sdo->colv[4 * i + a], expect[i].rgb[a]) << i;
    }
  DList empty;
  dlist_init(&empty, PLIV_free_strip);
  EXPECT_TRUE(PLIV_display_edge_striplist(&empty, nullptr, SO, "ShowEdges ShowPoints ShowConnectedPoints"));
  EXPECT_EQ(PLIVg_N_DOv, 1);

  dlist_destroy(&strips);
  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
