// OpenDX surfaces: a hand-written field of positions, connections and an
// origin read through the loader, origin problems that are only logged,
// and broken objects that fail naming the file.
#include "surface/formats/opendx_surfaces.h"

#include <gtest/gtest.h>

#include <string>

#include "surface/formats/opendx_objects.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// Builds small OpenDX texts from replaceable parts and reads them as surfaces. A default Parts
// describes a valid field of four nodes, three triangles and an origin, and a test changes one
// part to get one particular problem. dx_text numbers the arrays 1 to 3, and the field's
// components refer to them by those numbers. The results are checked through the loader, through
// the object list that PLIV_OpenDX_Read returns, and through PLIV_OpenDX_Read_SO directly.
struct Parts {
  std::string pos_head = "class array type float rank 1 shape 3 items 4";
  std::string pos_data = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  std::string con_head = "class array type int rank 1 shape 3 items 3";
  std::string con_data = "0 1 2\n0 2 3\n1 3 2\n";
  std::string org_head = "class array type float rank 1 shape 3 items 1";
  std::string components =
      "component \"positions\" value 1\ncomponent \"connections\" value 2\n"
      "component \"origin\" value 3\n";
};

// The data and component parts must end with a newline, because the next keyword is joined
// straight onto them. Object 3 always holds 10 20 30, whatever org_head declares.
std::string dx_text(const Parts &p) {
  return "# made by hand\nobject 1 " + p.pos_head + " data follows\n" + p.pos_data +
         "attribute \"dep\" string \"positions\"\n#\nobject 2 " + p.con_head + " data follows\n" + p.con_data +
         "attribute \"ref\" string \"positions\"\n#\nobject 3 " + p.org_head +
         " data follows\n10 20 30\n#\n"
         "object \"surf\" class field\n" +
         p.components + "end\n";
}

TEST(OpenDXSurfaces, FieldWithOriginThroughTheLoader) {
  ornu_test::TempDir dir;
  const std::string f = dir.write("s.dx", dx_text(Parts{}));
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(f.c_str(), PLIV_OPENDX_MESH, PLIV_ASCII, nullptr, 0);
  ASSERT_NE(SO, nullptr);
  EXPECT_EQ(SO->FileType, PLIV_OPENDX_MESH);
  ASSERT_EQ(SO->N_Node, 4);
  ASSERT_EQ(SO->N_FaceSet, 3);
  // Each position is shifted by the origin 10 20 30, so node 1 at 1 0 0 ends up at 11 20 30.
  const float want[12] = {10, 20, 30, 11, 20, 30, 10, 21, 30, 10, 20, 31};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(SO->NodeList[i], want[i]) << i;
  const int tri[9] = {0, 1, 2, 0, 2, 3, 1, 3, 2};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(SO->FaceSetList[i], tri[i]) << i;
  EXPECT_EQ(SO->normdir, -1);  // OpenDX files keep inward normals
  PLIV_Free_Surface_Object(SO);

  // A broken file fails the load after the loader names the reader.
  Parts bad;
  // Without the connections component the field has no triangles to offer, even though object 2 is
  // still in the file.
  bad.components = "component \"positions\" value 1\n";
  const std::string fb = dir.write("bad.dx", dx_text(bad));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Load_Surface_Object_eng(fb.c_str(), PLIV_OPENDX_MESH, PLIV_ASCII, nullptr, 0), nullptr);
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("Error PLIV_Load_Surface_Object_eng: Failed in PLIV_OpenDX_Read_SO."),
      std::string::npos);

  // Object lookups: the first of two names holding the text, and the count.
  int n = 0, count = 0;
  PLIV_OPENDX_STRUCT **dxv = PLIV_OpenDX_Read(f.c_str(), &n);
  // Three arrays and the field make four objects, stored in file order. This has to hold before
  // dxv[3] is used below.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(PLIV_Find_OpenDX_Object_Class(dxv, n, "array", &count), dxv[0]);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(dxv[3]->n_comp, 3);
  // Names and attribute strings keep the double quotes they have in the file, so a comparison must
  // include them.
  EXPECT_STREQ(dxv[3]->comp_name[1], "\"connections\"");
  EXPECT_STREQ(dxv[0]->attr_string[0], "\"positions\"");
  EXPECT_EQ(PLIV_Free_OpenDX_StructVec(dxv, n), nullptr);
}

TEST(OpenDXSurfaces, OriginProblemsAndBrokenObjects) {
  ornu_test::TempDir dir;
  // ok tells whether the read still succeeds: a bad or absent origin only loses the shift, while
  // bad positions or connections fail the read. The changes are plain function pointers, so the
  // lambdas cannot capture anything. Four nodes allow indices 0 to 3, which makes 4 the first one
  // outside. The count of 2000000000 items of three floats would need 24 GB, far more than the
  // file holds.
  const struct {
    const char *what;
    void (*change)(Parts &);
    const char *message;
    bool ok;
  } cases[] = {
      {"origin of doubles", [](Parts &p) { p.org_head = "class array type double rank 0 items 3"; },
       "Expected floats for origin.\nOrigin ignored", true},
      {"origin without a shape", [](Parts &p) { p.org_head = "class array type float rank 0 items 3"; },
       "Unknown origin format, ignoring origin", true},
      {"positions naming no object",
       [](Parts &p) {
         p.components = "component \"positions\" value 9\ncomponent \"connections\" value 2\n";
       },
       "Failed to find necessary objects", false},
      {"no origin component",
       [](Parts &p) { p.components = "component \"positions\" value 1\ncomponent \"connections\" value 2\n"; }, "",
       true},
      {"positions of shape 2", [](Parts &p) { p.pos_head = "class array type float rank 1 shape 2 items 4"; },
       "Expected rank of 3 for positions", false},
      {"no connections", [](Parts &p) { p.components = "component \"positions\" value 1\n"; },
       "Failed to find necessary objects", false},
      {"letters in a triangle", [](Parts &p) { p.con_data = "0 1 2\n0 x 3\n1 3 2\n"; },
       "Problem reading data for connections", false},
      {"node outside the surface", [](Parts &p) { p.con_data = "0 1 2\n0 2 4\n1 3 2\n"; }, "names node 4", false},
      {"negative item count", [](Parts &p) { p.con_head = "class array type int rank 1 shape 3 items -3"; },
       "Problem reading data for connections", false},
      {"item count beyond the file",
       [](Parts &p) { p.pos_head = "class array type float rank 1 shape 3 items 2000000000"; },
       "Problem reading data for positions", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Parts p;
    c.change(p);
    const std::string f = dir.write("b.dx", dx_text(p));
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    const bool ok = PLIV_OpenDX_Read_SO(f.c_str(), SO);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok) << err;
    // An empty message is found in any text, so the case without an origin component is judged by
    // its result alone.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    if (ok) {
      // Index 3 is the x of node 1; it would be 11 if the origin had been applied.
      EXPECT_EQ(SO->NodeList[3], 1.0f);  // read without a shift
    } else {
      EXPECT_NE(err.find(f), std::string::npos) << err;
    }
    PLIV_Free_Surface_Object(SO);
  }
  // Writing is not supported: the call returns false and says so, even for a newly allocated
  // surface.
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_OpenDX_Write("never.dx", SO));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not supported yet"), std::string::npos);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
