// Readers of the object files: segments, node-based segments, node-based
// vectors, directions, spheres, points, node-based spheres and planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "runtime/ni_uniq.h"
#include "surface/objects/plane_objects.h"
#include "surface/objects/segment_object_files.h"
#include "surface/objects/sphere_point_objects.h"
#include "tests/support/oracle.h"

namespace {

using ornu_test::TempDir;

// What a reader call gives back, reduced to "something or nothing".
using Reader = std::function<bool(const char *file)>;

// The pointer is tested before release, since it may not be used afterwards. A refused file sends
// null to the release function, so the PLIV_free functions passed here have to accept null.
template <typename R, typename F>
bool made(R *rec, F release) {
  const bool ok = rec != nullptr;
  release(rec);
  return ok;
}

// These wrappers fix the remaining arguments so that all eight readers fit one signature and can
// sit in case tables. The 0 asks for the plain type rather than the oriented one, and the
// node-based readers get "SURF" because they refuse a null parent.
const Reader kSeg = [](const char *f) { return made(PLIV_ReadSegDO(f, 0, nullptr), PLIV_free_SegmentDO); };
const Reader kNBSeg = [](const char *f) { return made(PLIV_ReadNBSegDO(f, 0, "SURF"), PLIV_free_SegmentDO); };
const Reader kVec = [](const char *f) { return made(PLIV_ReadNBVecDO(f, 0, "SURF"), PLIV_free_SegmentDO); };
const Reader kDir = [](const char *f) { return made(PLIV_ReadDirDO(f, 0, nullptr), PLIV_free_SegmentDO); };
const Reader kSph = [](const char *f) { return made(PLIV_ReadSphDO(f), PLIV_free_SphereDO); };
const Reader kPnt = [](const char *f) { return made(PLIV_ReadPntDO(f), PLIV_free_SphereDO); };
const Reader kNBSph = [](const char *f) { return made(PLIV_ReadNBSphDO(f, "SURF"), PLIV_free_SphereDO); };
const Reader kPlane = [](const char *f) { return made(PLIV_ReadPlaneDO(f), PLIV_free_PlaneDO); };

// Rows of `ncols` values, each value `v`.
std::string table(int nrows, int ncols, const char *v = "0.5", const char *keyword = "#objects") {
  // The keyword takes a line of its own above the data. For example, table(2, 3) gives "#objects",
  // then two lines of "0.5 0.5 0.5". The separator goes before each value but the first, so no row
  // ends in a blank.
  std::string t = std::string(keyword) + "\n";
  for (int r = 0; r < nrows; ++r) {
    for (int c = 0; c < ncols; ++c) t += std::string(c ? " " : "") + v;
    t += "\n";
  }
  return t;
}

// Runs the reader on a file of the given text; returns whether it made a
// record and what it printed.
std::pair<bool, std::string> run(const Reader &reader, const TempDir &dir, const std::string &text,
                                 const char *name = "obj.1D") {
  // The default name means successive calls in one directory use the same path, obj.1D. Capturing
  // starts only after the file is written and must end before the next capture, because gtest
  // allows one stderr capturer at a time; callers must not hold one open around this call.
  const std::string path = dir.write(name, text);
  testing::internal::CaptureStderr();
  const bool ok = reader(path.c_str());
  return {ok, testing::internal::GetCapturedStderr()};
}

// The hash string belongs to the caller, so it is copied into the std::string before being freed.
std::string hash_of(const std::string &text) {
  char *h = UNIQ_hashcode(text.c_str());
  std::string s = h;
  free(h);
  return s;
}

TEST(ObjectFiles, EveryLayoutPrintsItsLegend) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char *reader_name;
    const Reader *reader;
    const char *kind;
    int ncols;
    const char *legend;
  };
  // Within one reader the column count alone selects the layout, so no count appears twice for the
  // same reader and each legend has as many names as there are columns. The blank at the end of
  // "Bottomless Node-Based Vector " is part of the expected text: with " file " after it, the
  // notice holds two blanks.
  const Case cases[] = {
      {"PLIV_ReadSegDO", &kSeg, "Segment", 6, "x0 y0 z0 x1 y1 z1"},
      {"PLIV_ReadSegDO", &kSeg, "Segment", 7, "x0 y0 z0 x1 y1 z1 th"},
      {"PLIV_ReadSegDO", &kSeg, "Segment", 10, "x0 y0 z0 x1 y1 z1 c0 c1 c2 c3"},
      {"PLIV_ReadSegDO", &kSeg, "Segment", 11, "x0 y0 z0 x1 y1 z1 c0 c1 c2 c3 th"},
      {"PLIV_ReadSegDO", &kSeg, "Segment", 12, "x0 y0 z0 x1 y1 z1 c0 c1 c2 c3 th stp"},
      {"PLIV_ReadNBSegDO", &kNBSeg, "Node-Based Segment", 2, "n0 n1"},
      {"PLIV_ReadNBSegDO", &kNBSeg, "Node-Based Segment", 3, "n0 n1 th"},
      {"PLIV_ReadNBSegDO", &kNBSeg, "Node-Based Segment", 6, "n0 n1 c0 c1 c2 c3"},
      {"PLIV_ReadNBSegDO", &kNBSeg, "Node-Based Segment", 7, "n0 n1 c0 c1 c2 c3 th"},
      {"PLIV_ReadNBSegDO", &kNBSeg, "Node-Based Segment", 8, "n0 n1 c0 c1 c2 c3 th st"},
      {"PLIV_ReadNBVecDO", &kVec, "Bottomless Node-Based Vector ", 3, "vx vy vz"},
      {"PLIV_ReadNBVecDO", &kVec, "Bottomless Node-Based Vector ", 4, "n vx vy vz"},
      {"PLIV_ReadNBVecDO", &kVec, "Bottomless Node-Based Vector ", 5, "n vx vy vz th"},
      {"PLIV_ReadNBVecDO", &kVec, "Bottomless Node-Based Vector ", 8, "n vx vy vz c0 c1 c2 c3"},
      {"PLIV_ReadNBVecDO", &kVec, "Bottomless Node-Based Vector ", 9, "n vx vy vz c0 c1 c2 c3 th"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 3, "dx dy dz"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 4, "dx dy dz mag"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 5, "dx dy dz mag th"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 6, "ox oy oz dx dy dz"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 7, "ox oy oz dx dy dz mag"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 8, "ox oy oz dx dy dz mag th"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 9, "dx dy dz mag th c0 c1 c2 c3"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 11, "ox oy oz dx dy dz mag c0 c1 c2 c3"},
      {"PLIV_ReadDirDO", &kDir, "Direction", 12, "ox oy oz dx dy dz mag th c0 c1 c2 c3"},
      {"PLIV_ReadSphDO", &kSph, "Sphere", 3, "ox oy oz"},
      {"PLIV_ReadSphDO", &kSph, "Sphere", 4, "ox oy oz rd"},
      {"PLIV_ReadSphDO", &kSph, "Sphere", 5, "ox oy oz rd st"},
      {"PLIV_ReadSphDO", &kSph, "Sphere", 7, "ox oy oz c0 c1 c2 c3"},
      {"PLIV_ReadSphDO", &kSph, "Sphere", 8, "ox oy oz c0 c1 c2 c3 rd"},
      {"PLIV_ReadSphDO", &kSph, "Sphere", 9, "ox oy oz c0 c1 c2 c3 rd st"},
      {"PLIV_ReadPntDO", &kPnt, "Point", 3, "ox oy oz"},
      {"PLIV_ReadPntDO", &kPnt, "Point", 4, "ox oy oz sz"},
      {"PLIV_ReadPntDO", &kPnt, "Point", 7, "ox oy oz c0 c1 c2 c3"},
      {"PLIV_ReadPntDO", &kPnt, "Point", 8, "ox oy oz c0 c1 c2 c3 sz"},
      {"PLIV_ReadNBSphDO", &kNBSph, "Node-Based Sphere", 1, "n"},
      {"PLIV_ReadNBSphDO", &kNBSph, "Node-Based Sphere", 2, "n rd"},
      {"PLIV_ReadNBSphDO", &kNBSph, "Node-Based Sphere", 3, "n rd st"},
      {"PLIV_ReadNBSphDO", &kNBSph, "Node-Based Sphere", 5, "n c0 c1 c2 c3"},
      {"PLIV_ReadNBSphDO", &kNBSph, "Node-Based Sphere", 6, "n c0 c1 c2 c3 rd"},
      {"PLIV_ReadNBSphDO", &kNBSph, "Node-Based Sphere", 7, "n c0 c1 c2 c3 rd st"},
      {"PLIV_ReadPlaneDO", &kPlane, "Plane", 7, "a b c d cx cy cz"},
      {"PLIV_ReadPlaneDO", &kPlane, "Plane", 8, "a b c d cx cy cz sz"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.reader_name << " " << c.ncols);
    // This must be the same name as the default in run(), since the notice quotes the path.
    const std::string path = dir.file("obj.1D");
    // The 0.5 values also serve as node indices here; they lose their fraction and become node 0,
    // so node-based layouts accept the same table.
    auto [ok, err] = run(*c.reader, dir, table(2, c.ncols));
    EXPECT_TRUE(ok) << err;
    const std::string notice =
        std::string(c.reader_name) + ": " + c.kind + " file " + path + "'s format:\n" + c.legend + "\n";
    EXPECT_NE(err.find(notice), std::string::npos) << err;
  }
}

TEST(ObjectFiles, RefusesBadFiles) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string two_rows_of_3 = "1 2 3\n4 5 6\n";
  struct Case {
    const char *what;
    const Reader *reader;
    std::string text;
    const char *message;
  };
  // The node messages count rows and columns from 1, so "3 -2" is reported at row 1, column 2. The
  // other two bad nodes fail differently: -1e39 is beyond the float range and arrives as -inf,
  // while 1e12 is a valid float but too large for a 32-bit int.
  const Case cases[] = {
      // column counts outside the layouts
      {"segments of 8", &kSeg, table(1, 8), "File must have\n6,7,10, 11, 12 columns."},
      {"node segments of 4", &kNBSeg, table(1, 4), "File must have\n2, 3, 6, 7, or 8 columns."},
      {"vectors of 6", &kVec, table(1, 6), "File must have\n3,4,5,8 or 9 columns."},
      {"directions of 10", &kDir, table(1, 10), "File must have\n3, 4, 5, 6, 7, 8, 9, 11 or 12 columns."},
      {"spheres of 6", &kSph, table(1, 6), "File must have\n3,4,5,7,8 or 9 columns."},
      {"points of 5", &kPnt, table(1, 5), "File must have\n3,4,7 or 8  columns."},
      {"node spheres of 4", &kNBSph, table(1, 4), "Node-Based Sphere File must have\n1,2,3,5,6 or 7 columns."},
      {"planes of 6", &kPlane, table(1, 6), "File must have\n7 columns."},
      {"planes of 9", &kPlane, table(1, 9), "File must have\n7 columns."},
      // no rows: the table reader finds no data
      {"no rows", &kSeg, "#segments\n", "Failed to read 1D file"},
      {"no rows, planes", &kPlane, "#planes\n", "Failed to read 1D file"},
      // node indices that have no int value
      {"negative node", &kNBSeg, "3 -2\n", "Bad node index -2 in row 1, column 2"},
      {"node beyond floats", &kVec, "-1e39 1 0 0\n", "Bad node index -inf in row 1, column 1"},
      {"huge node", &kNBSph, "1e12\n", "Bad node index 1e+12 in row 1, column 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto [ok, err] = run(*c.reader, dir, c.text);
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // Every object file keeps colours, widths, radii and sizes as read.
  const Case stored[] = {
      {"colour beyond floats", &kSph, "0 0 0 0.1 0.2 0.3 1\n1 1 1 1e39 0 0 1\n", ""},
      {"negative colour", &kNBSph, "3 -0.1 0 0 1\n", ""},
      {"negative radius", &kSph, "0 0 0 3\n0 0 0 -1\n", ""},
      {"negative point size", &kPnt, "0 0 0 -5\n", ""},
      {"colour above 1", &kSeg, "0 0 0 1 1 1 0.2 1.5 0 1\n", ""},
      {"negative width", &kSeg, "0 0 0 1 1 1 -2\n", ""},
      {"negative vector width", &kVec, "1 1 0 0 -1\n", ""},
      {"negative plane size", &kPlane, "0 0 1 0 0 0 0 -3.5\n", ""},
  };
  // These rows check only that a record is made; their message column is empty and not read. The
  // value checks for a colour above 1 and a negative radius are in SpheresAndTheirDefaults.
  for (const Case &c : stored) {
    SCOPED_TRACE(c.what);
    auto [ok, err] = run(*c.reader, dir, c.text);
    EXPECT_TRUE(ok) << err;
  }
  // A file that does not exist, and no file name at all.
  testing::internal::CaptureStderr();
  // The three calls share one capture. The absent file has to give the read failure, while "NULL
  // s" is satisfied by either of the two calls with a null name.
  EXPECT_EQ(PLIV_ReadSegDO(dir.file("absent.1D").c_str(), 0, nullptr), nullptr);
  EXPECT_EQ(PLIV_ReadPlaneDO(nullptr), nullptr);
  EXPECT_EQ(PLIV_ReadSphDO(nullptr), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to read 1D file"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL s"), std::string::npos) << err;
  // The node-based readers refuse a missing parent before reading.
  const std::string good = dir.write("good.1D", two_rows_of_3);
  // Each lambda has a type of its own; the unary plus turns them into plain function pointers of
  // one type, without which the braced list could not be deduced.
  for (auto call : {+[](const char *f) { return PLIV_ReadNBVecDO(f, 0, nullptr) != nullptr; },
                    +[](const char *f) { return PLIV_ReadNBSegDO(f, 0, nullptr) != nullptr; },
                    +[](const char *f) { return PLIV_ReadNBSphDO(f, nullptr) != nullptr; }}) {
    testing::internal::CaptureStderr();
    // The file is absent on purpose. A reader that opened it before checking the parent would
    // print the read failure, so the missing "Failed to read 1D file" below proves the order of
    // the two checks.
    EXPECT_FALSE(call(dir.file("absent.1D").c_str()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NULL parent_SO_id"), std::string::npos) << err;
    EXPECT_EQ(err.find("Failed to read 1D file"), std::string::npos) << err;
  }
}

TEST(ObjectFiles, StippleAndStyleCodes) {
  // Codes are cut towards zero before lookup: -0.5 counts as 0, 1.9 as 1 and 5.9 as 5. The codes
  // 7, -1, 9.5, NaN and 1e30 fall back to pattern 0x0101 and the fill style. Code 1 has that same
  // pattern but the line style, so only the style tells it from a fallback. NaN and 1e30 have no
  // int value, and converting them to int is undefined in C++, so the range has to be settled
  // before any conversion.
  const struct {
    float code;
    unsigned short pattern;
    int style;
  } cases[] = {
      {0, 0xFFFF, PLIV_GLU_POINT},   {-0.5f, 0xFFFF, PLIV_GLU_POINT}, {1, 0x0101, PLIV_GLU_LINE},
      {1.9f, 0x0101, PLIV_GLU_LINE}, {2, 0xAAAA, PLIV_GLU_FILL},      {2.7f, 0xAAAA, PLIV_GLU_FILL},
      {3, 0x0C0F, PLIV_GLU_FILL},    {4, 0x00FF, PLIV_GLU_FILL},      {5.9f, 0x1C47, PLIV_GLU_FILL},
      {7, 0x0101, PLIV_GLU_FILL},    {-1, 0x0101, PLIV_GLU_FILL},     {9.5f, 0x0101, PLIV_GLU_FILL},
      {NAN, 0x0101, PLIV_GLU_FILL},  {1e30f, 0x0101, PLIV_GLU_FILL},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PLIV_StippleFromCode(c.code), c.pattern);
    EXPECT_EQ(PLIV_QuadricStyleFromCode(c.code), c.style);
  }
}

// Reads quietly (the notices are checked elsewhere).
template <typename F>
auto quiet(F f) {
  // The captured text is thrown away, but fetching it is what ends the capture; without that the
  // next CaptureStderr would abort the run. For the same reason the callable must not start a
  // capture itself.
  testing::internal::CaptureStderr();
  auto r = f();
  testing::internal::GetCapturedStderr();
  return r;
}

TEST(SegmentFiles, FreeSegmentsWidthsAndStipples) {
  TempDir dir;
  const std::string one = dir.write("one.seg", "#segments\n0 0 0 1 1 1\n");
  PLIV_SegmentDO *S = quiet([&] { return PLIV_ReadSegDO(one.c_str(), 0, nullptr); });
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, LS_type);
  EXPECT_EQ(S->Parent_do_type, NOT_SET_type);
  EXPECT_STREQ(S->Label, one.c_str());
  EXPECT_EQ(S->N_n, 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(S->n0[k], 0.0f);
    EXPECT_FLOAT_EQ(S->n1[k], 1.0f);
  }
  // A six-column file has neither widths nor colours, so the per-segment arrays stay null and the
  // record-wide defaults apply.
  EXPECT_FLOAT_EQ(S->LineWidth, 4.0f);
  EXPECT_FLOAT_EQ(S->LineCol[1], 0.3f);
  EXPECT_EQ(S->colv, nullptr);
  EXPECT_EQ(S->thickv, nullptr);
  PLIV_free_SegmentDO(S);

  // The same file read with 1 as second argument differs in type: the flag, not the "#segments"
  // keyword, makes the segments oriented.
  S = quiet([&] { return PLIV_ReadSegDO(one.c_str(), 1, nullptr); });
  EXPECT_EQ(S->do_type, OLS_type);
  PLIV_free_SegmentDO(S);

  // The row holds eleven values, with the width 2.5 last; the stipple code appended below makes it
  // the twelve-column layout.
  const std::string row = "0 0 0 1 2 3 0.1 0.2 0.3 0.4 2.5 ";
  // Equal codes are folded into one common pattern, and the comparison is made on the truncated
  // codes: 2 and 2.4 both mean 2, so no array is kept. Codes 2 and 3 differ and need stipv. Code 0
  // is the solid pattern 0xFFFF and leaves Stipple at 0.
  struct Case {
    const char *codes[2];
    int stipple;
    unsigned short common;
    bool per_segment;
  } cases[] = {{{"0", "0"}, 0, 0xFFFF, false}, {{"2", "3"}, 1, 0xAAAA, true}, {{"2", "2.4"}, 1, 0xAAAA, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.codes[1]);
    const std::string f = dir.write("st.seg", row + c.codes[0] + "\n" + row + c.codes[1] + "\n");
    S = quiet([&] { return PLIV_ReadSegDO(f.c_str(), 0, nullptr); });
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->Stipple, c.stipple);
    EXPECT_EQ(S->StipPattern, c.common);
    ASSERT_EQ(S->stipv != nullptr, c.per_segment);
    if (c.per_segment) {
      EXPECT_EQ(S->stipv[0], 0xAAAA);
      EXPECT_EQ(S->stipv[1], 0x0C0F);
    }
    // Colours and widths are not folded as stipples are: both rows have the same colour and the
    // width 2.5, yet the arrays exist. Index 7 is the fourth colour value of the second segment, 4
    // * 1 + 3.
    ASSERT_TRUE(S->colv && S->thickv);
    EXPECT_FLOAT_EQ(S->colv[7], 0.4f);
    EXPECT_FLOAT_EQ(S->thickv[1], 2.5f);
    PLIV_free_SegmentDO(S);
  }
}

// The surface is static, so each call resets and returns the same object: a pointer from an
// earlier call sees the new node count. Only the node count and the id are set, the rest is zero,
// and callers must not free it.
PLIV_SurfaceObject *tiny_surface(int n_nodes) {
  static PLIV_SurfaceObject SO;
  static char id[] = "TINY_SURFACE";
  std::memset(&SO, 0, sizeof SO);
  SO.N_Node = n_nodes;
  SO.idcode_str = id;
  return &SO;
}

TEST(SegmentFiles, NodeSegmentsAndVectors) {
  TempDir dir;
  // The eight columns are two nodes, four colour values, width and stipple code. Nodes 3.7 and 5.2
  // are cut to 3 and 5, and the differing codes 4 and 5 force a per-segment stipple array.
  const std::string pairs = dir.write("p.seg", "#node-based_segments\n3.7 5.2 0 0 1 1 2 4\n1 2 0 1 0 1 3 5\n");
  PLIV_SegmentDO *S = quiet([&] { return PLIV_ReadNBSegDO(pairs.c_str(), 1, "SURF"); });
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, NBOLS_type);
  // Pairs give 2 here and keep their nodes in NodeID and NodeID1; vectors give 1, with the node in
  // NodeID and the vector in n1.
  EXPECT_EQ(S->NodeBased, 2);
  EXPECT_EQ(S->Parent_do_type, SO_type);
  EXPECT_STREQ(S->Parent_idcode_str, "SURF");
  EXPECT_EQ(S->NodeID[0], 3);
  EXPECT_EQ(S->NodeID1[0], 5);
  EXPECT_EQ(S->Stipple, 1);
  ASSERT_NE(S->stipv, nullptr);
  EXPECT_EQ(S->stipv[0], 0x00FF);
  EXPECT_EQ(S->stipv[1], 0x1C47);
  PLIV_free_SegmentDO(S);

  // With three columns there is no node column, so row i belongs to node i. The rows form an
  // identity matrix, which is why index 3 * i + i, component i of vector i, must be 1.
  const std::string vecs = dir.write("v.1D", "#node-based_vectors\n1 0 0\n0 1 0\n0 0 1\n");
  S = quiet([&] { return PLIV_ReadNBVecDO(vecs.c_str(), 0, "SURF"); });
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, NBV_type);
  EXPECT_EQ(S->NodeBased, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(S->NodeID[i], i);
    EXPECT_FLOAT_EQ(S->n1[3 * i + i], 1.0f);
  }
  PLIV_free_SegmentDO(S);

  // On a known surface every index is checked against its nodes.
  struct Case {
    const char *what;
    std::string text;
    bool vectors;
    int n_nodes;
    bool ok;
  } cases[] = {
      {"pairs inside", "0 5\n", false, 6, true},
      {"pair outside", "0 6\n", false, 6, false},
      {"vector node outside", "9 1 0 0\n", true, 6, false},
      {"implicit vector nodes inside", "1 0 0\n1 0 0\n", true, 2, true},
      {"implicit vector nodes outside", "1 0 0\n1 0 0\n1 0 0\n", true, 2, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write("on.1D", c.text);
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *SO = tiny_surface(c.n_nodes);
    S = c.vectors ? PLIV_ReadNBVecDO_on_surface(f.c_str(), 0, SO) : PLIV_ReadNBSegDO_on_surface(f.c_str(), 0, SO);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(S != nullptr, c.ok) << err;
    if (S) {
      // The parent id is taken from the surface itself, as these variants receive no id string.
      EXPECT_STREQ(S->Parent_idcode_str, "TINY_SURFACE");
    }
    if (!c.ok) {
      EXPECT_NE(err.find("outside the " + std::to_string(c.n_nodes) + " nodes"), std::string::npos) << err;
    }
    // For refused cases S is null here, and the release function has to take it.
    PLIV_free_SegmentDO(S);
  }
}

TEST(SegmentFiles, Directions) {
  TempDir dir;
  // The fourth column is a magnitude that multiplies the direction as given, without normalising
  // it: (0, 3, -4) times 2 ends at (0, 6, -8), starting from the origin as the file names none.
  const std::string f = dir.write("d.1D", "#directions\n0 3 -4 2\n");
  PLIV_SegmentDO *S = quiet([&] { return PLIV_ReadDirDO(f.c_str(), 0, nullptr); });
  ASSERT_NE(S, nullptr);
  // With no colour columns the colour is derived from the direction: the absolute values 0, 3 and
  // 4, taken before the magnitude is applied and not limited to 1, with 1 as fourth value.
  const float n1[3] = {0, 6, -8}, col[4] = {0, 3, 4, 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(S->n0[k], 0.0f);
    EXPECT_FLOAT_EQ(S->n1[k], n1[k]);
  }
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(S->colv[k], col[k]);
  EXPECT_FLOAT_EQ(S->LineWidth, 1.0f);
  PLIV_free_SegmentDO(S);

  // Direction files do fold equal widths, unlike the free segments above: two widths of 2.5 become
  // LineWidth and leave thickv null. Widths 2.5 and 3 need the array, and LineWidth then keeps its
  // default of 1.
  struct Case {
    std::string text;
    float width;
    bool per_segment;
  } cases[] = {{"1 0 0 1 2.5\n0 1 0 2 2.5\n", 2.5f, false}, {"1 0 0 1 2.5\n0 1 0 2 3\n", 1.0f, true}};
  for (const Case &c : cases) {
    const std::string g = dir.write("w.1D", c.text);
    S = quiet([&] { return PLIV_ReadDirDO(g.c_str(), 1, nullptr); });
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->do_type, OLS_type);
    EXPECT_FLOAT_EQ(S->LineWidth, c.width);
    EXPECT_EQ(S->thickv != nullptr, c.per_segment);
    PLIV_free_SegmentDO(S);
  }
}

// Segments of a 12-column direction file against numpy's reading of it.
TEST(SegmentFiles, DirectionsAgainstNumpy) {
  TempDir dir;
  const std::string f = dir.file("dirs.1D");
  // The script writes rows of origin (3), direction (3), magnitude, width and colour (4). It then
  // loads its own file again as 32-bit floats before computing the end points, so both sides start
  // from the same rounded text and not from the unrounded random values.
  const auto r = ornu_test::run_python(R"(
import sys, numpy as np
rng = np.random.default_rng(7)
n = 5
t = np.column_stack([rng.uniform(-50, 50, (n, 3)), rng.normal(size=(n, 3)), rng.uniform(0.1, 9, n),
                     rng.uniform(1, 4, n), rng.uniform(0, 1, (n, 4))])
with open(sys.argv[1], 'w') as fh:
    fh.write('#oriented_directions\n')
    np.savetxt(fh, t, fmt='%.6f')
t = np.loadtxt(sys.argv[1], dtype=np.float32)
end = t[:, 0:3] + t[:, 6:7] * t[:, 3:6]
print(' '.join('%.9g' % v for v in np.concatenate([t[:, 0:3].ravel(), end.ravel(), t[:, 8:12].ravel(), t[:, 7]])))
)",
                                       {f});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  // The 55 numbers come in blocks, not row by row: 0 to 14 are origins, 15 to 29 end points, 30 to
  // 49 colours and 50 to 54 widths. The offsets below depend on this order in the script's
  // concatenate call.
  ASSERT_EQ(want.size(), 5u * (3 + 3 + 4 + 1));
  PLIV_SegmentDO *S = quiet([&] { return PLIV_ReadDirDO(f.c_str(), 1, nullptr); });
  ASSERT_NE(S, nullptr);
  ASSERT_EQ(S->N_n, 5);
  for (int j = 0; j < 15; ++j) {
    EXPECT_NEAR(S->n0[j], want[j], 1e-5);
    // End points get a wider tolerance than origins because they pass through a float
    // multiplication and addition, which may round differently on the two sides.
    EXPECT_NEAR(S->n1[j], want[15 + j], 1e-4);
  }
  for (int j = 0; j < 20; ++j) EXPECT_NEAR(S->colv[j], want[30 + j], 1e-6);
  // The widths are random between 1 and 4 and so differ, which means they cannot have been folded
  // into LineWidth.
  ASSERT_NE(S->thickv, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(S->thickv[i], want[50 + i], 1e-6);
  PLIV_free_SegmentDO(S);
}

TEST(SphereFiles, SpheresAndTheirDefaults) {
  TempDir dir;
  // Seven columns are a centre and a colour with no radius, so radv stays null and the default
  // radius 2 applies.
  const std::string seven = dir.write("s7.1D", "#spheres\n1 2 3 0.1 0.2 0.3 0.4\n4 5 6 1 1 1 1\n");
  PLIV_SphereDO *S = quiet([&] { return PLIV_ReadSphDO(seven.c_str()); });
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, SP_type);
  EXPECT_EQ(S->NodeBased, 0);
  EXPECT_EQ(S->radv, nullptr);
  EXPECT_FLOAT_EQ(S->DefaultRad, 2.0f);
  ASSERT_NE(S->colv, nullptr);
  EXPECT_FLOAT_EQ(S->colv[3], 0.4f);
  EXPECT_FLOAT_EQ(S->cxyz[5], 6.0f);
  EXPECT_EQ(S->DefaultStyle, PLIV_GLU_FILL);
  EXPECT_EQ(S->Slices, 10);
  EXPECT_EQ(S->Stacks, 10);
  EXPECT_EQ(S->quadric, nullptr);  // made by the viewer's hook only
  // The id is a hash of the file name with "NULL" joined directly to it when there is no parent.
  // The contents play no part, so reading the same path again has to give the same id.
  EXPECT_EQ(hash_of(seven + "NULL"), S->idcode_str);
  PLIV_SphereDO *again = quiet([&] { return PLIV_ReadSphDO(seven.c_str()); });
  EXPECT_STREQ(again->idcode_str, S->idcode_str);
  PLIV_free_SphereDO(again);
  PLIV_free_SphereDO(S);

  // Style codes are cut like stipple codes: -0.5 becomes 0 and gives points, while -1 is out of
  // range and falls back to fill.
  const std::string styles = dir.write("s5.1D", "0 0 0 1 1.9\n0 0 0 2 2.7\n0 0 0 3 -1\n0 0 0 4 0\n0 0 0 5 -0.5\n");
  S = quiet([&] { return PLIV_ReadSphDO(styles.c_str()); });
  ASSERT_TRUE(S && S->stv && S->radv);
  const int want[5] = {PLIV_GLU_LINE, PLIV_GLU_FILL, PLIV_GLU_FILL, PLIV_GLU_POINT, PLIV_GLU_POINT};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(S->stv[i], want[i]);
    EXPECT_FLOAT_EQ(S->radv[i], i + 1.0f);
  }
  PLIV_free_SphereDO(S);
  // A negative radius and a colour above 1 are kept as read.
  const std::string odd = dir.write("s8.1D", "0 0 0 1.5 0 0 1 2\n0 0 0 1 1 1 1 -1\n");
  S = quiet([&] { return PLIV_ReadSphDO(odd.c_str()); });
  ASSERT_TRUE(S && S->colv && S->radv);
  EXPECT_FLOAT_EQ(S->colv[0], 1.5f);
  EXPECT_FLOAT_EQ(S->radv[1], -1.0f);
  PLIV_free_SphereDO(S);

  // Allocation with no objects and a parent: nothing node-based remains.
  S = PLIV_Alloc_SphereDO(0, "b", "P", NBSP_type);
  ASSERT_NE(S, nullptr);
  // A count of zero still yields a record. The parent "P" is not stored and NodeBased stays 0 even
  // though the type asked for is node-based, yet "P" does go into the id.
  EXPECT_EQ(S->NodeBased, 0);
  EXPECT_EQ(S->Parent_idcode_str, nullptr);
  EXPECT_TRUE(!S->NodeID && !S->cxyz);
  EXPECT_EQ(hash_of("b_P"), S->idcode_str);
  PLIV_free_SphereDO(S);
}

TEST(SphereFiles, PointsMergeEqualValuesIntoDefaults) {
  TempDir dir;
  // Colour and size are folded independently, each only if all rows agree. In the second row the
  // shared colour moves to DefaultCol while sizes 3 and 4 keep radv; in the third a difference in
  // the fourth colour value alone, 0.8 against 0.9, is enough to keep colv.
  struct Case {
    const char *what;
    std::string text;
    bool colv;
    float default_col0;
    bool radv;
    float default_rad;
  } cases[] = {
      {"plain", "1 2 3\n4 5 6\n", false, 1.0f, false, 1.0f},
      {"equal colours", "1 2 3 0.5 0.6 0.7 0.8 3\n4 5 6 0.5 0.6 0.7 0.8 4\n", false, 0.5f, true, 1.0f},
      {"one colour differs", "1 2 3 0.5 0.6 0.7 0.8\n4 5 6 0.5 0.6 0.7 0.9\n", true, 1.0f, false, 1.0f},
      {"equal sizes", "1 2 3 5\n4 5 6 5\n", false, 1.0f, false, 5.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write("p.1D", std::string("#points\n") + c.text);
    PLIV_SphereDO *S = quiet([&] { return PLIV_ReadPntDO(f.c_str()); });
    ASSERT_NE(S, nullptr);
    // Points share the sphere record and its type; size is held as a radius, with a default of 1
    // instead of the 2 used for spheres.
    EXPECT_EQ(S->do_type, SP_type);
    EXPECT_EQ(S->colv != nullptr, c.colv);
    EXPECT_FLOAT_EQ(S->DefaultCol[0], c.default_col0);
    EXPECT_EQ(S->radv != nullptr, c.radv);
    EXPECT_FLOAT_EQ(S->DefaultRad, c.default_rad);
    PLIV_free_SphereDO(S);
  }
}

TEST(SphereFiles, NodeBasedSpheres) {
  TempDir dir;
  // The seven columns are node, four colour values, radius and style. Node 12.9 is cut to 12, the
  // index the surface checks below rely on.
  const std::string f = dir.write("nb.1D", "#node-based_spheres\n12.9 0.1 0.2 0.3 0.4 7 1\n0 1 1 1 1 2 0\n");
  PLIV_SphereDO *S = quiet([&] { return PLIV_ReadNBSphDO(f.c_str(), "SURF"); });
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, NBSP_type);
  EXPECT_EQ(S->NodeBased, 1);
  EXPECT_STREQ(S->Parent_idcode_str, "SURF");
  EXPECT_EQ(S->NodeID[0], 12);
  EXPECT_FLOAT_EQ(S->colv[1], 0.2f);
  EXPECT_FLOAT_EQ(S->radv[0], 7.0f);
  EXPECT_EQ(S->stv[0], PLIV_GLU_LINE);
  EXPECT_EQ(S->stv[1], PLIV_GLU_POINT);
  // With a parent, the id hashes the file name, an underscore and the parent id.
  EXPECT_EQ(hash_of(f + "_SURF"), S->idcode_str);
  PLIV_free_SphereDO(S);

  testing::internal::CaptureStderr();
  // A surface of 12 nodes ends at index 11, so node 12 is refused, and 13 nodes are just enough.
  // This message counts spheres from 0, unlike the row numbers in the bad-index messages.
  EXPECT_EQ(PLIV_ReadNBSphDO_on_surface(f.c_str(), tiny_surface(12)), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Node index 12 of sphere 0"), std::string::npos) << err;
  S = quiet([&] { return PLIV_ReadNBSphDO_on_surface(f.c_str(), tiny_surface(13)); });
  EXPECT_NE(S, nullptr);
  PLIV_free_SphereDO(S);
}

TEST(PlaneFiles, PlanesAndTheirSizes) {
  TempDir dir;
  const std::string seven = dir.write("pl.1D", "#planes\n0 0 2 -4 1 2 3\n1 0 0 0 0 0 0\n");
  PLIV_PlaneDO *P = quiet([&] { return PLIV_ReadPlaneDO(seven.c_str()); });
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->do_type, PL_type);
  EXPECT_EQ(P->N_n, 2);
  const float eq[4] = {0, 0, 2, -4};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(P->pleq[k], eq[k]);  // not normalised
  EXPECT_FLOAT_EQ(P->cxyz[2], 3.0f);
  // Without an eighth column there is no per-plane box, and the default of 10 applies in all three
  // directions.
  EXPECT_EQ(P->boxv, nullptr);
  for (float b : P->DefaultBox) EXPECT_FLOAT_EQ(b, 10.0f);
  for (float c : P->DefaultCol) EXPECT_FLOAT_EQ(c, 1.0f);
  EXPECT_FLOAT_EQ(P->LineWidth, 4.0f);
  EXPECT_TRUE(!P->NodeList && !P->FaceSetList && P->N_Node == 0 && P->PolyMode == 0);
  // Plane ids hash the file name alone, with no parent part.
  EXPECT_EQ(hash_of(seven), P->idcode_str);
  PLIV_PlaneDO *again = quiet([&] { return PLIV_ReadPlaneDO(seven.c_str()); });
  EXPECT_STREQ(again->idcode_str, P->idcode_str);
  PLIV_free_PlaneDO(again);
  PLIV_free_PlaneDO(P);

  // The single size in column eight is spread over three box values per plane: 3.5 fills boxv[0]
  // to boxv[2] and 1 fills boxv[3] to boxv[5].
  const std::string eight = dir.write("pl8.1D", "#planes\n0 0 1 0 0 0 0 3.5\n0 1 0 0 0 0 0 1\n");
  P = quiet([&] { return PLIV_ReadPlaneDO(eight.c_str()); });
  ASSERT_TRUE(P && P->boxv);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(P->boxv[k], 3.5f);
    EXPECT_FLOAT_EQ(P->boxv[3 + k], 1.0f);
  }
  PLIV_free_PlaneDO(P);

  // A null label is allowed and enters the id as "NULL_".
  P = PLIV_Alloc_PlaneDO(1, nullptr, PL_type);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(hash_of("NULL_"), P->idcode_str);
  PLIV_free_PlaneDO(P);
  // Unlike the sphere allocator, this one returns null for a count of zero.
  EXPECT_EQ(quiet([] { return PLIV_Alloc_PlaneDO(0, "x", PL_type); }), nullptr);
  PLIV_free_PlaneDO(nullptr);
}

}  // namespace
