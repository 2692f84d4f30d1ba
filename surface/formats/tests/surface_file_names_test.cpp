// Surface file names: stripping a type's extensions and building the file
// name or the two-file record of a type from a prefix.
#include "surface/formats/surface_file_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/loading/surface_name_prefixes.h"
#include "surface/objects/surface_file_codes.h"
#include "tests/support/oracle.h"

namespace {

// Turns a heap string from the naming routines into a std::string and frees it, so an expectation
// can use the call inline without leaking. A null result becomes "(null)", which fails a
// comparison visibly instead of crashing.
std::string take(void *p) {
  std::string s = p ? static_cast<char *>(p) : "(null)";
  free(p);
  return s;
}

TEST(SurfaceFileNames, Stripping) {
  // The type 3 rows fix the order of stripping: "brain.topo.coord" loses both endings, while
  // "brain.coord.topo" loses just ".topo", as when .coord is tried once and then .topo once. A
  // name that is nothing but its ending, ".asc", stays whole rather than becoming empty.
  const struct {
    const char *name;
    int type;
    const char *want;
  } cases[] = {{"lh.pial.asc", 1, "lh.pial"},
               {"brain.topo.coord", 3, "brain"},
               {"brain.coord.topo", 3, "brain.coord"},
               {".asc", 1, ".asc"},
               {"brain.go", 10, "brain.go"},
               {"brain.byu", 10, "brain"},
               {"brain.gii", 13, "brain.gii"},
               {"brain.ply", 0, "brain"},
               {"b.1D.coord", 6, "b"},
               {"x.asc", 7, "x.asc"}};
  for (const auto &c : cases) EXPECT_EQ(take(PLIV_RemoveSurfNameExtension(c.name, c.type)), c.want) << c.name;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_RemoveSurfNameExtension(nullptr, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Name"), std::string::npos);
}

TEST(SurfaceFileNames, OneFileNames) {
  const struct {
    const char *prefix, *dir;
    int type;
    // "out" and "out/" must join with a single slash. An ending is stripped before the type's own
    // is added: type 10 turns "brain.byu" into "brain.g", but type 13 strips no ".gii", so
    // "brain.gii" gains a second one.
    const char *want;
  } cases[] = {{"brain", "out", 5, "out/brain.ply"}, {"brain", "out/", 5, "out/brain.ply"},
               {"brain", nullptr, 13, "brain.gii"},  {"brain.gii", nullptr, 13, "brain.gii.gii"},
               {"brain", nullptr, 10, "brain.g"},    {"brain.byu", nullptr, 10, "brain.g"},
               {"lh.asc", nullptr, 2, "lh.asc"},     {"s.gii", "", 11, "s.gii"}};
  for (const auto &c : cases) {
    // Starting from -1 proves that the call writes the flag, since an untouched one would fail the
    // check for 0.
    int exists = -1;
    EXPECT_EQ(take(PLIV_Prefix2SurfaceName(c.prefix, c.dir, nullptr, c.type, &exists)), c.want) << c.prefix;
    EXPECT_EQ(exists, 0);
  }
  // A type with no ending to add still returns the prefix and reports the problem on stderr; a
  // null prefix returns null.
  testing::internal::CaptureStderr();
  EXPECT_EQ(take(PLIV_Prefix2SurfaceName("brain", nullptr, nullptr, 7, nullptr)), "brain");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown format."), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Prefix2SurfaceName(nullptr, nullptr, nullptr, 1, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL name input"), std::string::npos);

  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  dir.write("s.gii", "x");
  int exists = 0;
  EXPECT_EQ(take(PLIV_Prefix2SurfaceName("s", dir.path().c_str(), nullptr, 11, &exists)), dir.file("s.gii"));
  EXPECT_EQ(exists, 1);
}

TEST(SurfaceFileNames, TwoFileRecords) {
  int exists = -1;
  // A two-file type returns one record through the same void pointer, so the caller must cast by
  // type; a single free releases all three names. Type 3 keeps the parameter file, type 6 leaves
  // it empty.
  auto *sf = static_cast<PLIV_SurfFileNames *>(PLIV_Prefix2SurfaceName("brain", nullptr, "v.param", 3, &exists));
  ASSERT_NE(sf, nullptr);
  EXPECT_STREQ(sf->coord_name, "brain.coord");
  EXPECT_STREQ(sf->topo_name, "brain.topo");
  EXPECT_STREQ(sf->param_name, "v.param");
  free(sf);
  auto *vec = static_cast<PLIV_SurfFileNames *>(PLIV_Prefix2SurfaceName("brain", nullptr, "v.param", 6, &exists));
  ASSERT_NE(vec, nullptr);
  EXPECT_STREQ(vec->coord_name, "brain.1D.coord");
  EXPECT_STREQ(vec->topo_name, "brain.1D.topo");
  EXPECT_STREQ(vec->param_name, "");
  free(vec);

  auto *two = static_cast<PLIV_SurfFileNames *>(PLIV_2Prefix2SurfaceName("white", "tri", nullptr, nullptr, 3, &exists));
  ASSERT_NE(two, nullptr);
  EXPECT_STREQ(two->coord_name, "white.coord");
  EXPECT_STREQ(two->topo_name, "tri.topo");
  free(two);
  // Type 5 has one file, so two different prefixes are refused, while equal ones give a plain
  // string and not a record.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_2Prefix2SurfaceName("white", "tri", nullptr, nullptr, 5, &exists), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Wrong usage of function"), std::string::npos);
  EXPECT_EQ(take(PLIV_2Prefix2SurfaceName("white", "white", nullptr, nullptr, 5, &exists)), "white.ply");
  // Null prefixes return null yet set the flag to 1, so callers must test the pointer first.
  exists = 0;
  EXPECT_EQ(PLIV_2Prefix2SurfaceName(nullptr, nullptr, nullptr, nullptr, 3, &exists), nullptr);
  EXPECT_EQ(exists, 1);

  // A name beyond the record's room is cut, never overflowing it.
  const std::string longname(3000, 'a');
  // The cut falls within the prefix, so the ".coord" ending is lost too.
  auto *cut =
      static_cast<PLIV_SurfFileNames *>(PLIV_Prefix2SurfaceName(longname.c_str(), nullptr, nullptr, 3, nullptr));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(std::string(cut->coord_name), std::string(PLIV_MAX_SURF_NAME_LENGTH, 'a'));
  free(cut);
}

}  // namespace
