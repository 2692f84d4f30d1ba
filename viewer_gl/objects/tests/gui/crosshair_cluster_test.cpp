// The cross hair's cluster marker under the private X server: a small
// sphere in the cluster colour on the node of largest absolute value of the
// cluster that holds the cross hair's node, and none outside a cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "surface/log/lists.h"
#include "surface/objects/icosahedron.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_controller.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/objects/tests/gui/gl_viewer_fixture.h"

// The GL headers come after GoogleTest's.
#include <GL/gl.h>

namespace {

using CrossHairCluster = objects_drawing_test::GLViewer;
using objects_drawing_test::kSize;

// Green pixels within 4 pixels of the point (x, y) of the world square.
int green_near(float x, float y) {
  glFinish();
  const int cx = static_cast<int>((x + 10) / 20 * kSize), cy = static_cast<int>((y + 10) / 20 * kSize);
  int n = 0;
  for (int j = cy - 4; j <= cy + 4; ++j)
    for (int i = cx - 4; i <= cx + 4; ++i) {
      unsigned char p[4] = {};
      glReadPixels(i, j, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
      n += p[0] < 30 && p[1] > 200 && p[2] < 30;
    }
  return n;
}

TEST_F(CrossHairCluster, MarkerOnTheLargestNodeOfTheCluster) {
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(8.0f, 1, nullptr, "y", 1);
  const bool ok = SO && PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok);
  PLIV_X_SurfCont *sc = PLIV_SO_SurfCont(SO);
  ASSERT_NE(sc, nullptr);
  ASSERT_GT(SO->N_Overlays, 0);
  PLIV_OVERLAYS *plane = SO->Overlays[0];
  void *was_current = sc->curColPlane;
  sc->curColPlane = plane;
  sv_->Focus_DO_ID = PLIVg_N_DOv - 1;

  // the nearest node to the viewer is the cluster's largest; node 0 is in it
  int top = 0;
  for (int i = 1; i < SO->N_Node; ++i)
    if (SO->NodeList[3 * i + 2] > SO->NodeList[3 * top + 2]) top = i;
  const int member = top == 0 ? 1 : 0;
  auto *cd = static_cast<PLIV_CLUST_DATUM *>(std::calloc(1, sizeof(PLIV_CLUST_DATUM)));
  cd->MaxAbsNode = top;
  plane->ClustList = static_cast<DList *>(std::malloc(sizeof(DList)));
  dlist_init(plane->ClustList, std::free);
  dlist_ins_next(plane->ClustList, plane->ClustList->tail, cd);
  plane->ClustOfNode = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(SO->N_Node), 1));
  plane->ClustOfNode[member] = 1;

  PLIV_CrossHair *Ch = sv_->Ch;  // made with the viewer
  ASSERT_NE(Ch, nullptr);
  Ch->ShowSphere = 0;
  for (float &v : Ch->Position) v = 100.0f;  // arms far outside the view
  const float green[4] = {0, 1, 0, 1};
  std::copy(green, green + 4, Ch->ClusterColor);
  const float x = SO->NodeList[3 * top], y = SO->NodeList[3 * top + 1];

  glEnable(GL_LIGHTING);  // the marker is emissive
  struct Case {
    int datum;
    bool marker;
  } const cases[] = {{member, true}, {top, false}, {-1, false}};
  for (const Case &c : cases) {
    Ch->DatumIndex = c.datum;
    clear();
    ASSERT_TRUE(PLIV_DrawCrossHair(sv_));
    EXPECT_EQ(green_near(x, y) > 0, c.marker) << c.datum;
  }
  glDisable(GL_LIGHTING);
  sc->curColPlane = was_current;
}

}  // namespace
