// VEC (1-D) surfaces: the written lines have the fixed layout; indices must
// be whole numbers within the node count; tables of the wrong shape fail
// naming the file.
#include "surface/formats/vec_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/prefilter.h"
#include "surface/formats/surface_file_names.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"

namespace {

struct Names {
  PLIV_SurfFileNames *p;
  Names(const std::string &c, const std::string &t) : p(PLIV_New_SurfFileNames(c.c_str(), t.c_str(), nullptr)) {}
  ~Names() { std::free(p); }
};

TEST(VecSurfaces, WrittenLinesAndEmptyTopologyName) {
  ornu_test::TempDir dir;
  // Overwriting is switched off so that the second write below meets a refusal.
  THD_set_overwrite(0);
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = 3;
  SO->N_FaceSet = 1;
  // calloc leaves nodes 1 and 2 at the origin, which accounts for the two zero rows expected in
  // the file.
  SO->NodeList = static_cast<float *>(std::calloc(9, sizeof(float)));
  SO->FaceSetList = static_cast<int *>(std::calloc(3, sizeof(int)));
  SO->NodeList[0] = 1;
  SO->NodeList[1] = 2;
  SO->NodeList[2] = 3;
  SO->FaceSetList[0] = 2;
  SO->FaceSetList[1] = 0;
  SO->FaceSetList[2] = 1;
  Names both(dir.file("s.coord"), dir.file("s.topo"));
  ASSERT_TRUE(PLIV_VEC_Write(both.p, SO));
  EXPECT_EQ(ornu_test::read_file(dir.file("s.coord")),
            "1.000000  2.000000  3.000000 \n0.000000  0.000000  0.000000 \n0.000000  0.000000  0.000000 \n");
  EXPECT_EQ(ornu_test::read_file(dir.file("s.topo")), "2 0 1\n");
  // An existing topology file stops the write before the coordinates change.
  Names new_coord(dir.file("t.coord"), dir.file("s.topo"));
  EXPECT_FALSE(PLIV_VEC_Write(new_coord.p, SO));
  EXPECT_FALSE(ornu_test::read_file(dir.file("t.coord")).size() > 0);
  // An empty topology name means the table is skipped, so it is neither checked nor written.
  Names coord_only(dir.file("u.coord"), "");
  EXPECT_TRUE(PLIV_VEC_Write(coord_only.p, SO));
  PLIV_Free_Surface_Object(SO);
}

TEST(VecSurfaces, ReadChecksIndices) {
  ornu_test::TempDir dir;
  const std::string c = dir.write("c.1D", "0 0 0\n1 0 0\n0 1 0\n");
  // The rotated order 2 0 1 would show up a reader that sorted the indices or mixed up rows and
  // columns.
  const std::string t = dir.write("t.1D", "2 0 1\n");
  Names ok(c, t);
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  ASSERT_TRUE(PLIV_VEC_Read(ok.p, SO));
  EXPECT_EQ(SO->N_Node, 3);
  EXPECT_EQ(SO->FaceSetList[0], 2);
  EXPECT_EQ(SO->FaceSetList[1], 0);
  EXPECT_EQ(SO->FaceSetList[2], 1);
  EXPECT_FALSE(PLIV_VEC_Read(ok.p, SO));  // NodeList already set
  PLIV_Free_Surface_Object(SO);

  const struct {
    const char *what, *coord, *topo, *named;
  } cases[] = {
      {"index past the nodes", "0 0 0\n1 0 0\n0 1 0\n", "0 1 3\n", "t2.1D"},
      {"fractional index", "0 0 0\n1 0 0\n0 1 0\n", "2.9 0 1\n", "t2.1D"},
      {"negative fraction", "0 0 0\n1 0 0\n0 1 0\n", "2 -0.5 1\n", "t2.1D"},
      {"four coordinate columns", "0 0 0 0\n1 0 0 0\n0 1 0 0\n", "0 1 2\n", "c2.1D"},
      {"two topology columns", "0 0 0\n1 0 0\n0 1 0\n", "0 1\n", "t2.1D"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    Names n(dir.write("c2.1D", k.coord), dir.write("t2.1D", k.topo));
    SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_VEC_Read(n.p, SO));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(k.named), std::string::npos) << err;
    PLIV_Free_Surface_Object(SO);
  }
  // A coordinate table that cannot be read pops up; a topology table is
  // only logged.
  for (bool coord : {true, false}) {
    // When coord is true the coordinate table is the absent one. Otherwise a good coordinate table
    // is read first, so that the failure comes from the topology table.
    Names n(coord ? dir.file("absent.1D") : c, coord ? t : dir.file("absent.1D"));
    LoggedMessages logged;
    SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_VEC_Read(n.p, SO));
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> texts = logged.texts();
    ASSERT_FALSE(texts.empty());
    // The first logged message must be the reader's own. What goes to stderr meanwhile is captured
    // and dropped.
    EXPECT_EQ(texts.front(), "Failed to read 1D file " + dir.file("absent.1D"));
    EXPECT_EQ(logged.actions().front(), coord ? MLA_PopUp : MLA_Log);
    PLIV_Free_Surface_Object(SO);
  }
}

}  // namespace
