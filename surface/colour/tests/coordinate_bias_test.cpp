// Coordinate bias of colour planes in a surface's VisX chain.
#include "surface/colour/coordinate_bias.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"
#include "surface/tests/logged_messages.h"
#include "surface/tests/upcall_scope.h"

namespace {

// A surface of n nodes with an empty VisX chain (or one holding "Prying").
PLIV_SurfaceObject *biased_surface(int n, bool prying) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = n;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
  SO->NodeNormList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
  for (int i = 0; i < n; ++i) SO->NodeNormList[3 * i + 2] = 1.0f;
  (void)PLIV_EmptyVisXform(&SO->VisX);
  if (prying) {
    (void)dlist_ins_next(SO->VisX.Xchain, SO->VisX.Xchain->tail, PLIV_NewVisXdatum("Arrange"));
    (void)dlist_ins_next(SO->VisX.Xchain, SO->VisX.Xchain->tail, PLIV_NewVisXdatum("Prying"));
  }
  return SO;
}

std::vector<std::string> labels(const PLIV_SurfaceObject *SO) {
  std::vector<std::string> out;
  for (DListElmt *el = SO->VisX.Xchain->head; el; el = el->next)
    out.push_back(static_cast<PLIV_VisXdatum *>(el->data)->label);
  return out;
}

PLIV_VisXdatum *bias_entry(const PLIV_SurfaceObject *SO) {
  for (DListElmt *el = SO->VisX.Xchain->head; el; el = el->next)
    if (std::string(static_cast<PLIV_VisXdatum *>(el->data)->label) == "CoordBias")
      return static_cast<PLIV_VisXdatum *>(el->data);
  return nullptr;
}

struct Plane {
  PLIV_OVERLAYS p{};
  PLIV_HUEMARK_OPT o{};
  std::vector<int> def;
  explicit Plane(std::vector<int> d) : def(std::move(d)) {
    p.OptScl = &o;
    p.NodeDef = def.data();
    p.N_NodeDef = static_cast<int>(def.size());
    o.BiasMode = PLIV_BIAS_NONE;
  }
};

// The registered surfaces of the test.
std::vector<PLIV_SurfaceObject *> g_surfaces;
PLIV_SurfaceObject *registered(int i) {
  return i < static_cast<int>(g_surfaces.size()) ? g_surfaces[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

TEST(CoordinateBias, FillPlacementDirectionsAndRemoval) {
  PLIV_SurfaceObject *A = biased_surface(4, true), *B = biased_surface(4, false);
  Plane pl({1, 3, 9});  // node 9 does not exist: nothing written for it
  A->Overlays[0] = B->Overlays[0] = &pl.p;
  A->N_Overlays = B->N_Overlays = 1;
  g_surfaces = {A, B};
  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_ColourUpcalls::registered_surface, registered);

  auto *bias = static_cast<float *>(std::malloc(3 * sizeof(float)));
  bias[0] = 2.5f, bias[1] = -1.0f, bias[2] = 7.0f;
  ASSERT_TRUE(PLIV_SetCoordBias(&pl.p, bias, PLIV_BIAS_Z));
  EXPECT_EQ(pl.o.BiasVect, bias);
  EXPECT_EQ(labels(A), (std::vector<std::string>{"Arrange", "CoordBias", "Prying"}));
  EXPECT_EQ(labels(B), (std::vector<std::string>{"CoordBias"}));
  for (PLIV_SurfaceObject *S : {A, B}) {
    const PLIV_VisXdatum *xd = bias_entry(S);
    ASSERT_NE(xd, nullptr);
    EXPECT_EQ(xd->XformType, DISP);
    EXPECT_EQ(std::vector<float>(xd->dxyz, xd->dxyz + 12),
              (std::vector<float>{0, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 0, -1}));
  }
  // A second bias is refused and the first stays.
  float other[3] = {1, 1, 1};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetCoordBias(&pl.p, other, PLIV_BIAS_X));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't have Non NULL bias here"), std::string::npos);
  EXPECT_EQ(pl.o.BiasVect, bias);

  // Another direction rebuilds the entry from zero.
  ASSERT_TRUE(PLIV_TransferCoordBias(&pl.p, PLIV_BIAS_Y));
  EXPECT_EQ(pl.o.BiasMode, PLIV_BIAS_Y);
  EXPECT_EQ(std::vector<float>(bias_entry(A)->dxyz, bias_entry(A)->dxyz + 12),
            (std::vector<float>{0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 0, -1, 0}));
  // Along the normal (0, 0, 1).
  ASSERT_TRUE(PLIV_TransferCoordBias(&pl.p, PLIV_BIAS_N));
  EXPECT_FLOAT_EQ(bias_entry(B)->dxyz[5], 2.5f);
  EXPECT_FLOAT_EQ(bias_entry(B)->dxyz[4], 0.0f);

  ASSERT_TRUE(PLIV_RemoveCoordBias(&pl.p));
  EXPECT_EQ(pl.o.BiasVect, nullptr);
  EXPECT_EQ(pl.o.BiasMode, PLIV_BIAS_NONE);
  for (PLIV_SurfaceObject *S : {A, B}) {
    ASSERT_NE(bias_entry(S), nullptr);
    EXPECT_EQ(bias_entry(S)->XformType, ID);
    EXPECT_EQ(bias_entry(S)->dxyz, nullptr);
    EXPECT_TRUE(PLIV_isOverlayOfDO(S, &pl.p));
  }
  // A surface whose nodes are not three floats is never given a bias; the
  // refusal is printed, not logged.
  InstalledLog log;
  A->NodeDim = 2;
  float b2[3] = {1, 1, 1};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AddVisX_CoordBias(A, &pl.p, PLIV_BIAS_X, b2));
  (void)testing::internal::GetCapturedStderr();
  A->NodeDim = 3;
  EXPECT_EQ(log.size(), 0);
  // An unknown direction code is told for each row and the fill goes on,
  // with nothing written; each message is registered.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_AddVisX_CoordBias(A, &pl.p, 99, b2));
  const std::string err = testing::internal::GetCapturedStderr();
  size_t told = 0;
  for (size_t at = err.find("Why, oh why ?"); at != std::string::npos; at = err.find("Why, oh why ?", at + 1)) ++told;
  EXPECT_EQ(told, 2u) << err;  // the two rows of nodes on the surface
  EXPECT_EQ(log.size(), 2);

  g_surfaces.clear();
  for (PLIV_SurfaceObject *S : {A, B}) {
    S->Overlays[0] = nullptr;
    S->N_Overlays = 0;
    (void)PLIV_EmptyVisXform(&S->VisX);
    (void)PLIV_Free_Surface_Object(S);
  }
}
