// The object-vector services that the viewer's start-up installs, reached
// from the surface library's own loaders and routines with only the
// start-up's hooks in place: a dataset plane shared with a related
// surface, its coordinate bias on both, its cached columns emptied through
// a visit of all planes, the new-geometry flag of a viewer and a viewer's
// colours in a text export.
#include "viewer/wiring/object_vector_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "surface/colour/colour_upcalls.h"
#include "surface/colour/coordinate_bias.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/formats/surface_text_export.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/visual_transforms.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/viewer.h"

namespace {

// A started viewer library with a prepared icosahedron A (42 nodes, its
// own domain parent) and a second icosahedron B whose local domain parent
// is A, both registered.
struct RelatedPair : testing::Test {
  ornu_test::TempDir dir{"object_vector_services"};
  PLIV_SurfaceObject *A = nullptr, *B = nullptr;
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    setenv("PLIV_AlwaysAssignSurface", "NO", 1);
    testing::internal::CaptureStderr();
    A = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
    const bool a_ok = A && PLIV_PrepAddmappableSO(A, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
    B = PLIV_Bexalite(40.0f, 1, nullptr, "y", 1);
    const bool b_ok = B != nullptr;
    if (b_ok) {
      std::free(B->LocalDomainParentID);
      B->LocalDomainParentID = strdup(A->idcode_str);
      if (B->VisX.Xchain == nullptr) (void)PLIV_EmptyVisXform(&B->VisX);
    }
    const bool added = b_ok && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, B, SO_type, PLIV_LOCAL);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(a_ok && added);
  }
  void TearDown() override {
    PLIV_viewer_shutdown();  // releases the registered surfaces
    unsetenv("PLIV_AlwaysAssignSurface");
  }
  // A markup dataset of one value per node of A, on A's domain.
  std::string dataset_file() {
    std::vector<float> v(static_cast<size_t>(A->N_Node));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 7) + 0.5f;
    PLIV_DSET *d = PLIV_CreateDsetPointer(dir.file("vals").c_str(), PLIV_NODE_BUCKET, nullptr, A->idcode_str,
                                          static_cast<int>(v.size()));
    EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
    char *out = PLIV_WriteDset_s(dir.file("vals").c_str(), d, PLIV_ASCII_ZARL, 1, 0);
    std::string f = out ? out : "";
    std::free(out);
    PLIV_FreeDset(d);
    return f;
  }
};

bool has_bias_entry(const PLIV_SurfaceObject *SO) {
  for (DListElmt *el = SO->VisX.Xchain ? SO->VisX.Xchain->head : nullptr; el; el = el->next) {
    const auto *xd = static_cast<const PLIV_VisXdatum *>(el->data);
    if (std::string(xd->label) == "CoordBias" && xd->dxyz != nullptr) return true;
  }
  return false;
}

TEST_F(RelatedPair, ALoadedPlaneIsSharedBiasedOnBothAndItsCachesEmptied) {
  const std::string file = dataset_file();
  ASSERT_FALSE(file.empty());
  testing::internal::CaptureStderr();
  const bool loaded = PLIV_LoadDsetOntoSO(file.c_str(), A);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded) << err;
  PLIV_OVERLAYS *plane = A->Overlays[A->N_Overlays - 1];
  ASSERT_NE(plane, nullptr);
  // shared: B holds the same record, linked once
  ASSERT_GE(B->N_Overlays, 1);
  EXPECT_EQ(B->Overlays[B->N_Overlays - 1], plane);
  EXPECT_EQ(plane->N_links, 1);

  // the bias reaches both showing surfaces through the registry
  auto *bias = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(plane->N_NodeDef)));
  for (int i = 0; i < plane->N_NodeDef; ++i) bias[i] = 1.0f;
  testing::internal::CaptureStderr();
  const bool biased = PLIV_SetCoordBias(plane, bias, PLIV_BIAS_Z);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(biased);
  EXPECT_TRUE(has_bias_entry(A));
  EXPECT_TRUE(has_bias_entry(B));
  ASSERT_TRUE(PLIV_RemoveCoordBias(plane));
  EXPECT_FALSE(has_bias_entry(A));
  EXPECT_FALSE(has_bias_entry(B));

  // the dataset's caches are emptied on every plane that shows it
  ASSERT_TRUE(PLIV_SetOverlay_Vecs(plane, 'V', 0, "update", 0));
  ASSERT_NE(plane->V, nullptr);
  int seen = 0;
  PLIV_colour_upcalls().overlay_visit([](PLIV_OVERLAYS *, void *n) { ++*static_cast<int *>(n); }, &seen);
  EXPECT_EQ(seen, A->N_Overlays);  // B holds only A's shared record
  ASSERT_TRUE(PLIV_DSET_ClearOverlay_Vecs(plane->dset_link));
  EXPECT_EQ(plane->V, nullptr);
}

// Loading onto a surface takes the replacement flag the common fields
// read when they were made, not the environment of the moment.
TEST_F(RelatedPair, ReloadingFollowsTheCommonFieldsReplacementFlag) {
  ASSERT_EQ(PLIVg_CF->AllowDsetReplacement, 1);
  const std::string file = dataset_file();
  ASSERT_FALSE(file.empty());
  EnvGuard env;
  env.set("PLIV_AllowDsetReplacement", "NO");
  testing::internal::CaptureStderr();
  const bool first = PLIV_LoadDsetOntoSO(file.c_str(), A);
  const bool again = PLIV_LoadDsetOntoSO(file.c_str(), A);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(first) << err;
  EXPECT_TRUE(again) << err;
  EXPECT_EQ(err.find("to allow replacement"), std::string::npos) << err;
}

// Releasing the common fields takes their list and flag back: the
// environment's value holds again.
TEST(CommonDatasetList, ReleasedWithTheCommonFields) {
  ASSERT_TRUE(PLIV_viewer_startup());
  ASSERT_EQ(PLIV_CommonDsetList(), PLIVg_CF->DsetList);
  EnvGuard env;
  env.set("PLIV_AllowDsetReplacement", "NO");
  EXPECT_EQ(PLIV_CommonDsetReplacement(), 1);  // read when the fields were made
  PLIV_viewer_shutdown();
  EXPECT_EQ(PLIV_CommonDsetList(), nullptr);
  EXPECT_EQ(PLIV_CommonDsetReplacement(), 0);
}

TEST_F(RelatedPair, NewGeometryFlagsOnlyOpenViewersShowingTheSurface) {
  testing::internal::CaptureStderr();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
  testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 3;
  if (A->Group == nullptr) A->Group = strdup("grp");
  const int at = PLIV_findSO_inDOv(A->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  ASSERT_GE(at, 0);
  // viewer 0 open and showing A; 1 showing A but hidden; 2 open, showing B
  const int shown[3] = {at, at, PLIV_findSO_inDOv(B->idcode_str, PLIVg_DOv, PLIVg_N_DOv)};
  for (int v = 0; v < 3; ++v) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[v];
    std::free(sv->CurGroupName);
    sv->CurGroupName = strdup(A->Group);
    sv->Open = 1;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_RegisterDO(shown[v], sv));
    testing::internal::GetCapturedStderr();
    sv->NewGeom = 0;
  }
  PLIVg_SVv[1].isShaded = 1;
  ASSERT_TRUE(PLIV_NewSurfaceGeometry(A));
  EXPECT_EQ(PLIVg_SVv[0].NewGeom, 1);
  EXPECT_EQ(PLIVg_SVv[1].NewGeom, 0);
  EXPECT_EQ(PLIVg_SVv[2].NewGeom, 0);

  // the text export writes the colours viewer 0 holds for A
  const float *col = PLIV_GetColorList(&PLIVg_SVv[0], A->idcode_str);
  ASSERT_NE(col, nullptr);
  auto *req = static_cast<PLIV_SAVESO_STRUCT *>(std::malloc(sizeof(PLIV_SAVESO_STRUCT)));
  req->SO = A;
  req->sv = &PLIVg_SVv[0];
  testing::internal::CaptureStderr();
  PLIV_SaveSOascii(dir.file("ico").c_str(), req);
  const std::string err = testing::internal::GetCapturedStderr();
  std::istringstream in(dir.read("ico.1D.col"));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int node = -1;
    float r = -1, g = -1, b = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %f %f %f", &node, &r, &g, &b), 4) << line;
    ASSERT_EQ(node, rows);
    EXPECT_NEAR(r, col[4 * node], 1e-6);
    EXPECT_NEAR(b, col[4 * node + 2], 1e-6);
    ++rows;
  }
  EXPECT_EQ(rows, A->N_Node) << err;

  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
}

// A new plane's font and connection codes come from the controls' menu
// tables (their codes and warnings), not from a table of the colour planes.
TEST(PlaneDisplayCodes, FontAndConnectionNamesGoThroughTheMenuTables) {
  ASSERT_TRUE(PLIV_viewer_startup());
  std::vector<float> v = {1, 2, 3};
  PLIV_DSET *d = PLIV_CreateDsetPointer("codes.niml.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
  struct Case {
    const char *font, *through;
    int Font, Through;
    const char *warning;
  } cases[] = {{"tr24", "radius", 7, 3, nullptr},
               {"he10", "c&r", 4, 4, nullptr},
               {"He18", "col", 6, 2, nullptr},
               {"f8", "xxx", 1, 5, nullptr},
               {"zz", "edge", 2, 1, "'zz' is not a valid Font, returning Font 9"},
               {"f9", "sideways", 2, 1, "'sideways' is not a valid show mode, returning Edge"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.font);
    EnvGuard env;
    env.set("PLIV_Dset_Font", c.font);
    env.set("PLIV_Dset_NodeConnections", c.through);
    testing::internal::CaptureStderr();
    PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("codes.niml.dset", d, nullptr, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(S, nullptr) << err;
    EXPECT_EQ(S->Font, c.Font);
    EXPECT_EQ(S->Through, c.Through);
    if (c.warning != nullptr) {
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    }
    EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  }
  PLIV_FreeDset(d);
  PLIV_viewer_shutdown();
}

}  // namespace
