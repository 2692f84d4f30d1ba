// Objects loaded from files: each kind is recognised, added and registered
// with every viewer when none is given; node-based kinds need a focus
// surface; unknown files load as segments; bad files change nothing.
#include "viewer/session/object_loading.h"

#include <gtest/gtest.h>

#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/sphere_point_objects.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"

namespace {

// Writes small object files into a temporary directory, loads them through PLIV_LoadSegDO and
// compares the result, the message on stderr and the global object vector with a table. The
// fixture builds the globals the loader works on: common fields, an empty object vector and two
// viewers. Objects loaded by one row stay in the vector for the next, so each row is judged
// against the count taken just before its own load. Tear-down frees viewers, then objects, then
// common fields, and clears the globals so that none is left pointing at freed memory.
struct Loading : testing::Test {
  void SetUp() override {
    PLIV_viewer_install_hooks();  // with the object vector's releasers of the kinds loaded here
    PLIVg_CF = PLIV_Create_CommonFields();
    PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
    PLIVg_N_DOv = 0;
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
    PLIVg_N_SVv = 2;
  }
  void TearDown() override {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 2);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
    PLIVg_DOv = nullptr;
    PLIVg_N_DOv = 0;
    PLIV_Free_CommonFields(PLIVg_CF);
    PLIVg_CF = nullptr;
  }
  ornu_test::TempDir dir{"objects"};
};

TEST_F(Loading, KindsFromTheirFilesRegisteredWithEveryViewer) {
  struct Case {
    const char *name, *text;
    bool loads;
    int kind;
    const char *message;
  } cases[] = {
      {"a.seg", "#segments\n0 0 0 1 1 1\n", true, LS_type, ""},
      {"b.seg", "#oriented_segments\n0 0 0 1 1 1\n", true, OLS_type, ""},
      {"c.txt", "0 0 0 1 1 1\n", true, LS_type, "assuming segments"},
      {"d.sph", "#spheres\n1 2 3\n", true, SP_type, ""},
      {"e.pnt", "#points\n1 2 3\n", true, PNT_type, ""},
      {"f.nbs", "#node-based_spheres\n0\n", false, 0, "No surface in focus to which the spheres would be attached."},
      {"g.nbv", "#node-based_vectors\n0 1 0 0\n", false, 0,
       "No surface in focus to which the vector would be attached."},
      {"h.seg", "#segments\n", false, 0, "Failed to read segments file."},
  };
  for (const Case &c : cases) {
    // Both the old count and the index a new object must get: with one object present, a
    // successful load leaves 2 and fills PLIVg_DOv[1].
    const int before = PLIVg_N_DOv;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_LoadSegDO(dir.write(c.name, c.text).c_str(), nullptr), c.loads) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    if (*c.message != '\0') {
      // Under the library's head: a warning for the guess, else an error.
      const std::string head = std::string(c.loads ? "oo     Warning" : "--     Error") +
                               " PLIV_LoadSegDO (object_loading.cpp:";
      EXPECT_NE(err.find(head), std::string::npos) << c.name << ": " << err;
      EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
    EXPECT_EQ(PLIVg_N_DOv, before + (c.loads ? 1 : 0)) << c.name;
    // A failed load added nothing, so PLIVg_DOv[before] holds no object of this row to look at.
    if (!c.loads) continue;
    EXPECT_EQ(PLIVg_DOv[before].ObjectType, c.kind) << c.name;
    // Registered with both viewers.
    for (int v = 0; v < 2; ++v) {
      bool found = false;
      // A registration names its object by index in iDO, not by pointer. The whole list is
      // searched, so the place of the new entry does not matter.
      for (int k = 0; k < PLIVg_SVv[v].N_DO; ++k) found = found || PLIVg_SVv[v].RegistDO[k].iDO == before;
      EXPECT_TRUE(found) << c.name << " viewer " << v;
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_LoadSegDO(nullptr, nullptr));
  // The mask loader returns false even for text that loads as segments above. Both calls share one
  // capture, so the message may come from either.
  EXPECT_FALSE(PLIV_LoadMaskDO(dir.write("n.do", "#segments\n0 0 0 1 1 1\n").c_str(), nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Should not get here"), std::string::npos);
}

}  // namespace
