// Loading dataset files onto surfaces: relation and assignment rules,
// listing, plane set-up, reloads that keep a plane's settings and settings
// carried over to a new plane of the same column layout.
#include "surface/colour/dataset_loading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/dataset_relations.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

// A five-node surface "SURF_A" with a local domain parent "SURF_P", the
// common dataset list and a scratch directory.
struct Loading : testing::Test {
  ornu_test::TempDir dir{"dset_loading"};
  DList *saved = PLIV_CommonDsetList();
  DList *list = PLIV_NewDsetList();
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  PLIV_UpcallScope upcalls;
  void SetUp() override {
    PLIV_install_overlay_releaser();
    PLIV_SetCommonDsetList(list);
    SO->N_Node = 5;
    SO->idcode_str = strdup("SURF_A");
    SO->DomainGrandParentID = strdup("SURF_G");
    setenv("PLIV_AlwaysAssignSurface", "NO", 1);
  }
  void TearDown() override {
    (void)PLIV_Free_Surface_Object(SO);  // gives back its planes
    PLIV_SetCommonDsetList(saved);
    (void)PLIV_FreeDsetList(list);
    unsetenv("PLIV_AlwaysAssignSurface");
  }
  int listed() const { return list->size; }
  // A markup dataset of the values, made on mesh `domain` (or none).
  std::string markup_file(const std::string &name, std::vector<float> v, const char *domain) {
    return markup_file(name, std::vector<std::vector<float>>{v}, domain, nullptr);
  }
  // One of the columns, with identifier code `id` (null: a new one).
  std::string markup_file(const std::string &name, std::vector<std::vector<float>> columns, const char *domain,
                          const char *id) {
    PLIV_DSET *d = PLIV_CreateDsetPointer(dir.file(name).c_str(), PLIV_NODE_BUCKET, id, domain,
                                          static_cast<int>(columns[0].size()));
    for (auto &v : columns) EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
    char *out = PLIV_WriteDset_s(dir.file(name).c_str(), d, PLIV_ASCII_ZARL, 1, 0);
    EXPECT_NE(out, nullptr);
    std::string f = out ? out : "";
    std::free(out);
    PLIV_FreeDset(d);
    return f;
  }
};

}  // namespace

TEST_F(Loading, RelationAndAssignmentRules) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("a.dset", PLIV_NODE_BUCKET, nullptr, "SURF_G", 3);
  EXPECT_TRUE(PLIV_isDsetRelated(d, SO));  // the domain grandparent
  EXPECT_TRUE(PLIV_OKassign(d, SO));
  PLIV_FreeDset(d);
  // Without domain parent: node indices must lie within 0..N_Node-1 (an
  // index equal to N_Node is refused), rows no more than N_Node.
  for (auto [idx, ok] : std::vector<std::pair<std::vector<int>, bool>>{{{0, 1, 2, 3, 4}, true}, {{1, 5}, false}}) {
    d = PLIV_CreateDsetPointer("b.dset", PLIV_NODE_BUCKET, nullptr, nullptr, static_cast<int>(idx.size()));
    std::vector<float> v(idx.size(), 1.0f);
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
    ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, idx.data(), nullptr, 1), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_OKassign(d, SO), ok) << idx.back();
    const std::string err = testing::internal::GetCapturedStderr();
    if (!ok) {
      EXPECT_NE(err.find("Node index range outside"), std::string::npos);
    }
    PLIV_FreeDset(d);
  }
}

TEST_F(Loading, GiftiDatasetBecomesAPlaneWithDefaults) {
  // A nibabel-written GIFTI dataset of one float column on five nodes.
  const std::string f = dir.file("thick.gii");
  const auto r = ornu_test::run_python(
      "import sys, numpy as np, nibabel as nib\n"
      "a = nib.gifti.GiftiDataArray(np.array([-5, 1, 2, 0.5, 2], np.float32), intent='NIFTI_INTENT_NONE',"
      " datatype='NIFTI_TYPE_FLOAT32')\n"
      "nib.save(nib.gifti.GiftiImage(darrays=[a]), sys.argv[1])\n",
      {f});
  ASSERT_TRUE(r.ok()) << r.err;
  PLIV_OVERLAYS *plane = nullptr;
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(f.c_str(), SO, 1, 1, 1, &plane));
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(SO->N_Overlays, 1);
  EXPECT_EQ(SO->Overlays[0], plane);
  EXPECT_EQ(listed(), 1);
  EXPECT_STREQ(PLIV_sdset_idmdom(plane->dset_link), "SURF_A");
  EXPECT_STREQ(NI_get_attribute(plane->dset_link->ngr, "geometry_parent_idcode"), "SURF_A");
  EXPECT_FLOAT_EQ(plane->GlobalOpacity, 1.0f);
  EXPECT_EQ(plane->ShowMode, 1);
  EXPECT_FLOAT_EQ(plane->OptScl->BrightFact, 0.8f);
  EXPECT_EQ(plane->isBackGrnd, 0);
  // The range of column 0, symmetric about 0 for a plane with SymIrange.
  EXPECT_DOUBLE_EQ(plane->OptScl->IntRange[0], -5.0);
  EXPECT_DOUBLE_EQ(plane->OptScl->IntRange[1], plane->SymIrange ? 5.0 : 2.0);
}

TEST_F(Loading, ReloadKeepsThePlaneAndItsSettings) {
  const std::string f = markup_file("a.zarl.dset", {1, 2, 3, 4, 5}, nullptr);
  PLIV_OVERLAYS *plane = nullptr;
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(f.c_str(), SO, 1, 1, 1, &plane));
  ASSERT_NE(plane, nullptr);

  // A reload keeps the same plane at the same place with the user's
  // settings, and one listed dataset.
  plane->GlobalOpacity = 0.3f;
  plane->OptScl->IntRange[1] = 9.0;
  PLIV_OVERLAYS *again = nullptr;
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(f.c_str(), SO, 1, 1, 1, &again));
  EXPECT_EQ(again, plane);
  EXPECT_EQ(SO->N_Overlays, 1);
  EXPECT_EQ(listed(), 1);
  EXPECT_FLOAT_EQ(plane->GlobalOpacity, 0.3f);
  EXPECT_DOUBLE_EQ(plane->OptScl->IntRange[1], 9.0);
}

// A reload of the dataset with fewer columns keeps the plane, with its
// intensity, threshold and brightness columns moved back to the last
// column there is: the plane is coloured from the new values.
TEST_F(Loading, AReloadWithFewerColumnsKeepsThePlaneColoured) {
  const std::vector<float> a = {1, 2, 3, 4, 5}, b = {5, 4, 3, 2, 1}, c = {0, 1, 0, 1, 0};
  const std::string f = markup_file("cols.zarl.dset", {a, b, c}, nullptr, "DSET_COLS");
  PLIV_OVERLAYS *plane = nullptr;
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(f.c_str(), SO, 1, 1, 1, &plane));
  ASSERT_NE(plane, nullptr);
  plane->OptScl->find = plane->OptScl->tind = plane->OptScl->bind = 2;  // the last of three
  ASSERT_TRUE(PLIV_ColorizePlane(plane));
  const std::vector<std::vector<float>> fewer[] = {{b, a}, {a}};
  for (const auto &cols : fewer) {
    const int columns = static_cast<int>(cols.size());
    ASSERT_EQ(markup_file("cols.zarl.dset", cols, nullptr, "DSET_COLS"), f);
    PLIV_OVERLAYS *again = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(f.c_str(), SO, 1, 1, 1, &again));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(again, plane) << columns;
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(plane->dset_link->dnel->vec_num, columns);
    EXPECT_EQ(plane->OptScl->find, columns - 1);
    EXPECT_EQ(plane->OptScl->tind, columns - 1);
    EXPECT_EQ(plane->OptScl->bind, columns - 1);
    EXPECT_EQ(err.find("Failed to colorize"), std::string::npos) << columns << ": " << err;
    EXPECT_EQ(err.find("Bad index"), std::string::npos) << columns << ": " << err;
  }
}

TEST_F(Loading, NewPlanesTakeTheShownPlanesSettingsWhenColumnsMatch) {
  static PLIV_OVERLAYS *current = nullptr;
  upcalls.edit([](PLIV_ColourUpcalls &u) {
    u.dset_load.current_plane = [](PLIV_SurfaceObject *) { return current; };
    u.dset_load.set_current_plane = [](PLIV_SurfaceObject *, PLIV_OVERLAYS *p) { current = p; };
  });
  const std::string a = markup_file("a.zarl.dset", {1, 2, 3, 4, 5}, nullptr);
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(a.c_str(), SO, 1, 1, 0, nullptr));
  ASSERT_NE(current, nullptr);
  PLIV_OVERLAYS *first = current;
  first->GlobalOpacity = 0.4f;
  first->ShowMode = 3;
  first->OptScl->IntRange[0] = -7;
  first->OptScl->ThreshRange[0] = 2.5;
  const std::string b = markup_file("b.zarl.dset", {5, 4, 3, 2, 1}, nullptr);
  PLIV_OVERLAYS *second = nullptr;
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(b.c_str(), SO, -1, 0, 0, &second));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(current, first);  // not made current
  EXPECT_EQ(second->isBackGrnd, 1);
  EXPECT_FLOAT_EQ(second->GlobalOpacity, 0.4f);
  EXPECT_EQ(second->ShowMode, 3);
  EXPECT_DOUBLE_EQ(second->OptScl->IntRange[0], -7.0);
  EXPECT_DOUBLE_EQ(second->OptScl->ThreshRange[0], 2.5);
  // SetupOverlay 0 lists the dataset without a plane.
  const std::string c = markup_file("c.zarl.dset", {0, 0, 1, 1, 1}, nullptr);
  PLIV_OVERLAYS *none = first;
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(c.c_str(), SO, 0, 1, 1, &none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(SO->N_Overlays, 2);
  EXPECT_EQ(listed(), 3);
  current = nullptr;
}

TEST_F(Loading, RefusedDatasetsAreNotLeftListed) {
  const std::string other = markup_file("other.zarl.dset", {1, 2, 3}, "SURF_OTHER");
  const std::string big = markup_file("big.zarl.dset", {1, 2, 3, 4, 5, 6}, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_LoadDsetOntoSO_eng(other.c_str(), SO, 1, 1, 1, nullptr));
  EXPECT_FALSE(PLIV_LoadDsetOntoSO_eng(big.c_str(), SO, 1, 1, 1, nullptr));
  EXPECT_FALSE(PLIV_LoadDsetOntoSO_eng(dir.file("missing.1D.dset").c_str(), SO, 1, 1, 1, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Dset not related to SO"), std::string::npos) << err;
  EXPECT_NE(err.find("Cannot assign dset to SO."), std::string::npos);
  EXPECT_NE(err.find("File not found"), std::string::npos);
  EXPECT_EQ(listed(), 0);
  EXPECT_EQ(SO->N_Overlays, 0);

  // With PLIV_AlwaysAssignSurface the foreign dataset is tried by its
  // nodes, and then names this surface.
  setenv("PLIV_AlwaysAssignSurface", "YES", 1);
  PLIV_OVERLAYS *p = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_LoadDsetOntoSO_eng(other.c_str(), SO, 1, 1, 1, &p));
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(PLIV_sdset_idmdom(p->dset_link), "SURF_A");
  EXPECT_STREQ(NI_get_attribute(p->dset_link->ngr, "geometry_parent_idcode"), "SURF_A");
}

// A dataset that names this surface as its domain parent is refused at
// load, as one naming none is, when a node index lies beyond the surface's
// five nodes (or below 0); with its indices inside it loads.
TEST_F(Loading, ARelatedDatasetWithNodesBeyondTheSurfaceIsRefused) {
  const struct {
    std::vector<int> nodes;
    bool loads;
  } cases[] = {{{0, 2, 4}, true}, {{0, 5}, false}, {{1, 900000000}, false}};
  int k = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nodes.back());
    const std::string name = dir.file("related" + std::to_string(k++) + ".zarl.dset");
    PLIV_DSET *d =
        PLIV_CreateDsetPointer(name.c_str(), PLIV_NODE_BUCKET, nullptr, "SURF_A", static_cast<int>(c.nodes.size()));
    std::vector<float> v(c.nodes.size(), 2.0f);
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
    ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, c.nodes.data(), nullptr, 1), 1);
    testing::internal::CaptureStderr();
    char *out = PLIV_WriteDset_s(name.c_str(), d, PLIV_ASCII_ZARL, 1, 0);
    PLIV_FreeDset(d);
    ASSERT_NE(out, nullptr);
    const int before = listed(), planes = SO->N_Overlays;
    EXPECT_EQ(PLIV_LoadDsetOntoSO_eng(out, SO, 1, 1, 1, nullptr), c.loads);
    std::free(out);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listed(), before + (c.loads ? 1 : 0));
    EXPECT_EQ(SO->N_Overlays, planes + (c.loads ? 1 : 0));
    EXPECT_EQ(err.find("Node index range outside\n0 and SO->N_Node") != std::string::npos, !c.loads) << err;
  }
}

TEST_F(Loading, ASurfaceThatIsItsOwnDomainParentIsTriedAgainAsTheParent) {
  static PLIV_SurfaceObject *self = nullptr;
  self = SO;
  SO->LocalDomainParentID = strdup("SURF_A");
  upcalls.edit([](PLIV_ObjectRegistry &r) {
    r.find_surface = [](PLIV_DO *, int, const char *id) { return std::strcmp(id, "SURF_A") == 0 ? self : nullptr; };
  });
  const std::string big = markup_file("big.zarl.dset", {1, 2, 3, 4, 5, 6}, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_LoadDsetOntoSO_eng(big.c_str(), SO, 1, 1, 1, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not assign dset to SO.\nTrying to assign to domain parent."), std::string::npos) << err;
  EXPECT_NE(err.find("Cannot assign dset to SO \nor its local domain parent"), std::string::npos) << err;
  EXPECT_EQ(listed(), 0);
}
