// SureFit surfaces: the writer's fixed layouts, a write-read round trip
// through the loader (coordinates checked with numpy), both topology forms,
// all-zero nodes, parameter files, and broken files that fail naming the
// file.
#include "surface/formats/surefit_surfaces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/formats/surface_file_names.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// A closed tetrahedron away from the origin (no all-zero node).
PLIV_SurfaceObject *tetrahedron() {
  // The arrays are allocated with malloc and handed to the surface object, so the caller frees
  // only the object.
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = 4;
  SO->N_FaceSet = 4;
  // The fractions are exact in binary and short in decimal, so printing them with six decimals and
  // reading them back loses nothing.
  const float xyz[12] = {1.5f, 2.25f, -3.125f, 4, 2, 1, 2, 5.5f, 1, 2, 3, 6};
  // Each edge occurs in two triangles, in opposite directions, so the surface is closed and wound
  // consistently.
  const int tri[12] = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
  SO->NodeList = static_cast<float *>(std::malloc(sizeof xyz));
  SO->FaceSetList = static_cast<int *>(std::malloc(sizeof tri));
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  std::memcpy(SO->FaceSetList, tri, sizeof tri);
  return SO;
}

// The count is written as given and is not taken from the records, so a test can make the two
// disagree: 5 with four records, or -4.
std::string coord_text(int n, const std::string &records) {
  return "BeginHeader\nencoding ASCII\nEndHeader\n" + std::to_string(n) + "\n" + records;
}

// Each record is a node number and its three coordinates. No node is all zero, so no triangle is
// dropped because of one.
const char kFourNodes[] = "0 1 0 0\n1 0 1 0\n2 0 0 1\n3 1 1 1\n";

// Carries the result of a call together with what it wrote to standard error, so that both can be
// checked after the capture has ended.
struct Captured {
  bool ok;
  std::string err;
};

// The call has to finish before the captured text is fetched. GoogleTest allows one capture of
// standard error at a time, so f must not start its own; standard output is not captured here.
template <typename F>
Captured capture(F f) {
  testing::internal::CaptureStderr();
  const bool ok = f();
  return {ok, testing::internal::GetCapturedStderr()};
}

TEST(SureFitSurfaces, WriteReadRoundTripWithFixedLayouts) {
  ornu_test::TempDir dir;
  // With overwriting off, the second write below must refuse the topology file that the first one
  // made.
  THD_set_overwrite(0);
  PLIV_SurfaceObject *SO = tetrahedron();
  PLIV_SurfFileNames *nm = PLIV_New_SurfFileNames(dir.file("t.coord").c_str(), dir.file("t.topo").c_str(), nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_SureFit_Write(nm, SO));
  testing::internal::GetCapturedStderr();
  const std::string coord = ornu_test::read_file(nm->coord_name);
  // Five header lines, the node count, then one record per node. Only this prefix is compared;
  // numpy checks the other coordinates.
  const std::string coord_head =
      "BeginHeader\nconfiguration_id NA\ncoordframe_id NA\nencoding ASCII\nEndHeader\n4\n0 1.500000 2.250000 "
      "-3.125000\n1 ";
  EXPECT_EQ(coord.substr(0, coord_head.size()), coord_head);
  const std::string topo = ornu_test::read_file(nm->topo_name);
  // After the header come the count of node specifications and the first of them: node 0 with
  // three neighbours, as each node of a tetrahedron touches the other three.
  const std::string topo_head = "BeginHeader\ndate NA\nencoding ASCII\nperimeter_id NA\nEndHeader\n4\n0 3 0 0 0 0\n0 ";
  EXPECT_EQ(topo.substr(0, topo_head.size()), topo_head);
  // The triangle count and the triangles follow the specifications, in the order and winding of
  // the surface.
  EXPECT_NE(topo.find("\n4\n0 2 1\n0 1 3\n1 2 3\n0 3 2\n"), std::string::npos) << topo;

  // numpy reads the coordinate records the writer made.
  const auto py = ornu_test::run_python(
      "import numpy, sys\nprint(*numpy.loadtxt(sys.argv[1], skiprows=6)[:, 1:].ravel())", {nm->coord_name});
  // The script skips six lines, the five of the header and the count, and drops the node number
  // column, which leaves 4 x 3 values.
  ASSERT_TRUE(py.ok()) << py.err;
  const std::vector<double> want = ornu_test::parse_numbers(py.out);
  ASSERT_EQ(want.size(), 12u);

  // Reads the pair back through the general loader, so the writer, both readers and the conversion
  // into a surface object are covered together.
  PLIV_SurfaceObject *back = PLIV_Load_Surface_Object_eng(nm, PLIV_SUREFIT, PLIV_ASCII, nullptr, 0);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->N_Node, 4);
  ASSERT_EQ(back->N_FaceSet, 4);
  for (int i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(back->NodeList[i], static_cast<float>(want[i])) << i;
    EXPECT_EQ(back->FaceSetList[i], SO->FaceSetList[i]) << i;
  }
  EXPECT_EQ(back->normdir, -1);  // node specifications: tag version -1
  PLIV_Free_Surface_Object(back);

  // Existing files stay; the topology is checked before the coordinates are written.
  std::remove(nm->coord_name);
  // Only the coordinate file was removed. The topology still exists, so the write must fail
  // without creating new coordinates, which would leave a pair from two different writes.
  const Captured c = capture([&] { return PLIV_SureFit_Write(nm, SO); });
  EXPECT_FALSE(c.ok);
  EXPECT_NE(c.err.find("exists, will not overwrite"), std::string::npos) << c.err;
  EXPECT_FALSE(PLIV_filexists(nm->coord_name));
  EXPECT_EQ(ornu_test::read_file(nm->topo_name), topo);
  std::free(nm);
  PLIV_Free_Surface_Object(SO);
}

TEST(SureFitSurfaces, TopologyFormsZeroNodesAndTagVersion) {
  ornu_test::TempDir dir;
  // Node 3 is all zero (1e-6 held in single precision is below the bound).
  const std::string c = dir.write("z.coord", coord_text(4, "0 1 0 0\n1 0 1 0\n2 0 0 1\n3 0.000001 0 -0.0000009\n"));
  // Two specifications: node 0 has neighbours 1 and 2, node 1 has neighbour 0, each listed as a
  // running index and a node. Three triangles follow, and the second, 0 1 3, uses the zero node.
  const std::string a = dir.write("a.topo",
                                  "BeginHeader\ndate today\nencoding ASCII\nEndHeader\n2\n"
                                  "0 2 0 0 0 0\n0 1\n1 2\n1 1 0 0 0 0\n0 0\n3\n0 1 2\n0 1 3\n1 2 0\n");
  PLIV_SureFitSurface *SF = PLIV_New_SureFit();
  // The coordinates must be read first into the same structure: the topology reader needs the
  // zero-node marks to drop triangles.
  ASSERT_TRUE(PLIV_SureFit_Read_Coord(c.c_str(), SF));
  EXPECT_EQ(SF->allzerocoord[3], 1);
  const Captured r = capture([&] { return PLIV_SureFit_Read_Topo(a.c_str(), SF); });
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_NE(r.err.find("A total of 1 triangles"), std::string::npos) << r.err;
  ASSERT_EQ(SF->N_FaceSet, 2);
  const int kept[6] = {0, 1, 2, 1, 2, 0};  // the last triangle took the removed one's place
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SF->FaceSetList[i], kept[i]);
  // Header values keep the blank that follows the key, hence the leading space.
  EXPECT_STREQ(SF->date, " today");
  EXPECT_STREQ(SF->encoding_topo, " ASCII");
  EXPECT_EQ(SF->N_Node_Specs, 2);
  // The largest neighbour count over the specifications, 2 and 1 here. Node 0's list reads 1, 2
  // and then -1, which marks the unused entry.
  EXPECT_EQ(SF->FN.N_Neighb_max, 2);
  EXPECT_EQ(SF->FN.FirstNeighb[0][1], 2);
  EXPECT_EQ(SF->FN.FirstNeighb[0][2], -1);
  // This form has no tag-version line, and -1 records that.
  EXPECT_EQ(SF->tag_version, -1.0f);
  PLIV_Free_SureFit(SF);

  // Form B: tag version 1 gives outward normals through the loader; 2 warns.
  const std::string c4 = dir.write("f.coord", coord_text(4, kFourNodes));
  const std::string tris = "4\n0 2 1\n0 1 3\n1 2 3\n0 3 2\n";
  for (const char *tv : {"1", "2"}) {
    SCOPED_TRACE(tv);
    const std::string t = dir.write("b.topo", std::string("BeginHeader\nEndHeader\ntag-version ") + tv + "\n" + tris);
    PLIV_SurfFileNames *nm = PLIV_New_SurfFileNames(c4.c_str(), t.c_str(), nullptr);
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(nm, PLIV_SUREFIT, PLIV_ASCII, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(SO, nullptr) << err;
    EXPECT_EQ(SO->N_FaceSet, 4);
    // Only version 1 turns the normals outward. Version 2 still loads, but with direction -1, the
    // same as a file without a tag.
    EXPECT_EQ(SO->normdir, tv[0] == '1' ? 1 : -1);
    // Comparing two truth values checks both ways: the warning must appear for version 2 and must
    // not appear for version 1.
    EXPECT_EQ(err.find("tag-version not equal to 1") != std::string::npos, tv[0] == '2') << err;
    PLIV_Free_Surface_Object(SO);
    std::free(nm);
  }
}

// Without a volume parent, coordinates of Caret 5.2 and later are turned
// from the file's LPI into the RAI of memory; the alignment refuses older
// ones, which stay as read.
TEST(SureFitSurfaces, NewerCaretCoordinatesAlignWithoutVolumeParent) {
  ornu_test::TempDir dir;
  const std::string t = dir.write("a.topo", "BeginHeader\nEndHeader\ntag-version 1\n4\n0 2 1\n0 1 3\n1 2 3\n0 3 2\n");
  for (const char *version : {"5.2", ""}) {
    SCOPED_TRACE(version);
    // An empty version leaves the caret-version line out altogether, which stands for the older
    // files.
    const std::string head = version[0] ? std::string("BeginHeader\ncaret-version ") + version + "\n" : "BeginHeader\n";
    const std::string c = dir.write("a.coord", head + "encoding ASCII\nEndHeader\n4\n" + kFourNodes);
    PLIV_SurfFileNames *nm = PLIV_New_SurfFileNames(c.c_str(), t.c_str(), nullptr);
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(nm, PLIV_SUREFIT, PLIV_ASCII, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(SO, nullptr) << err;
    const float sign = version[0] ? -1.0f : 1.0f;
    const float want[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    // Going from LPI to RAI negates x and y and keeps z: node 3 at (1, 1, 1) becomes (-1, -1, 1).
    // The remainder k % 3 is 0 or 1 for x and y. Negative zero compares equal to zero.
    for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(SO->NodeList[k], (k % 3 < 2 ? sign : 1.0f) * want[k]) << k;
    EXPECT_EQ(SO->PLIV_VolPar_Aligned, version[0] ? 1 : 0);
    // The refused alignment is reported but does not fail the load; the surface comes back marked
    // as not aligned.
    EXPECT_EQ(err.find("needs a volume parent") != std::string::npos, !version[0]) << err;
    PLIV_Free_Surface_Object(SO);
    std::free(nm);
  }
}

TEST(SureFitSurfaces, BrokenFilesFailNamingTheFile) {
  ornu_test::TempDir dir;
  const std::string good_coord = dir.write("good.coord", coord_text(4, kFourNodes));
  const std::string hdr = "BeginHeader\nEndHeader\n";
  // One specification with 100 neighbours, one above the limit; the same text with 99 is accepted
  // at the end of this test.
  std::string hundred = "1\n0 100 0 0 0 0\n";
  for (int j = 0; j < 100; ++j) hundred += std::to_string(j) + " 1\n";
  // A count is held against the size of the text before the values are read. Three triangles
  // claimed over two lines are refused as more than the file holds; with 20 blanks added the same
  // text passes that check and fails later, with 6 of 9 values read. A letter stops the reading in
  // the same way: "0 1 2", "0 1 q" gives 5.
  const struct {
    const char *what;
    bool coord;  // the broken file is the coordinate file
    std::string text, message;
  } cases[] = {
      {"three nodes", true, coord_text(3, "0 1 0 0\n1 0 1 0\n2 0 0 1\n"), "Too few nodes!"},
      {"last node missing", true, coord_text(5, kFourNodes), "Expecting 5 Nodes, read 4."},
      {"letters in a coordinate", true, coord_text(4, "0 1 0 0\n1 0 x1 0\n2 0 0 1\n3 1 1 1\n"), "Node record 1"},
      {"negative node count", true, coord_text(-4, kFourNodes), "Too few nodes!"},
      {"node count not a number", true, "BeginHeader\nEndHeader\nfour\n" + std::string(kFourNodes), "Too few nodes!"},
      {"no node count", true, "BeginHeader\nEndHeader\n", "Too few nodes!"},
      {"no header", true, "4\n" + std::string(kFourNodes), "BeginHeader not found"},
      {"negative triangle count", false, hdr + "tag-version 1\n-3\n-3\n0 1 2\n", "Too few (-3) triangles."},
      {"letters in a triangle", false, hdr + "tag-version 1\n3\n0 1 2\n0 1 q\n1 2 3\n", "Expected 9 vals, read 5."},
      {"truncated triangles", false, hdr + "tag-version 1\n3\n0 1 2\n0 1 3\n" + std::string(20, ' '),
       "Expected 9 vals, read 6."},
      {"more triangles than the text can hold", false, hdr + "tag-version 1\n3\n0 1 2\n0 1 3\n",
       "claims 3 triangles, more than the file holds"},
      {"huge triangle count", false, hdr + "tag-version 1\n2000000000\n0 1 2\n", "more than the file holds"},
      {"node outside the surface", false, hdr + "tag-version 1\n3\n0 1 2\n0 1 4\n1 2 3\n", "names node 4"},
      {"short node specification", false, hdr + "1\n0 1 2\n", "Failed reading Specs_mat at number 0"},
      {"no form at all", false, hdr + "triangles\n", "Don't know how to interpret file!"},
      {"100 neighbours", false, hdr + hundred + "3\n0 1 2\n0 1 3\n1 2 3\n", "maximum allowed (99)"},
      {"EndHeader past 5000 bytes", false, "BeginHeader\n" + std::string(5000, 'x') + "\nEndHeader\n",
       "EndHeader not found"},
      {"huge specification count", false, hdr + "2000000000\n0 1 0 0 0 0\n", "more than the file holds"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write(c.coord ? "bad.coord" : "bad.topo", c.text);
    // The other file of the pair is well formed, so the failure and the file name in the message
    // can only come from the broken one.
    PLIV_SurfFileNames *nm = PLIV_New_SurfFileNames(
        c.coord ? f.c_str() : good_coord.c_str(),
        c.coord ? dir.write("ok.topo", hdr + "tag-version 1\n3\n0 1 2\n0 1 3\n1 2 3\n").c_str() : f.c_str(), nullptr);
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(nm, PLIV_SUREFIT, PLIV_ASCII, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SO, nullptr);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find(f), std::string::npos) << err;
    PLIV_Free_Surface_Object(SO);
    std::free(nm);
  }
  // Exactly 99 neighbours is allowed.
  std::string ninety_nine = "1\n0 99 0 0 0 0\n";
  for (int j = 0; j < 99; ++j) ninety_nine += std::to_string(j) + " 1\n";
  const std::string t = dir.write("99.topo", hdr + ninety_nine + "3\n0 1 2\n0 1 3\n1 2 3\n");
  PLIV_SureFitSurface *SF = PLIV_New_SureFit();
  // The topology is read without any coordinates before it, so no nodes are marked as zero and no
  // triangle is dropped.
  EXPECT_TRUE(PLIV_SureFit_Read_Topo(t.c_str(), SF));
  EXPECT_EQ(SF->FN.N_Neighb_max, 99);
  PLIV_Free_SureFit(SF);
}

TEST(SureFitSurfaces, OlderTopologyReader) {
  ornu_test::TempDir dir;
  const std::string a = dir.write("a.topo",
                                  "BeginHeader\nencoding ASCII\nEndHeader\n2\n0 2 0 0 0 0\n0 1\n1 2\n"
                                  "1 1 0 0 0 0\n0 0\n3\n0 1 2\n0 1 3\n1 2 0\n");
  // This form writes the tag with an equals sign, where the files for the newer reader have a
  // blank.
  const std::string b = dir.write("b.topo", "BeginHeader\nEndHeader\ntag-version=1\n3\n0 1 2\n0 1 3\n1 2 0\n");
  // The last triangle lacks its third node, so it does not count as read: two of the three
  // expected.
  const std::string cut = dir.write("c.topo", "BeginHeader\nEndHeader\ntag-version=1\n3\n0 1 2\n0 1 3\n1 2\n");
  for (const std::string &f : {a, b}) {
    SCOPED_TRACE(f);
    PLIV_SureFitSurface *SF = PLIV_New_SureFit();
    // The older reader reports its progress on standard output, so that stream is captured here.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(PLIV_SureFit_Read_Topo_old(f.c_str(), SF));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Expecting to read 3 facesets."), std::string::npos) << out;
    EXPECT_EQ(out.find("new format") != std::string::npos, f == b) << out;
    ASSERT_EQ(SF->N_FaceSet, 3);
    // Index 8 is the third node of the third triangle, 1 2 0, which shows that all three triangles
    // were kept in file order.
    EXPECT_EQ(SF->FaceSetList[8], 0);  // no triangle removal here
    // Only the first form has node specifications, so the neighbour lists are checked for that
    // file alone.
    if (f == a) {
      EXPECT_EQ(SF->FN.N_Neighb[0], 2);
      EXPECT_EQ(SF->FN.FirstNeighb[0][1], 2);
    }
    PLIV_Free_SureFit(SF);
  }
  PLIV_SureFitSurface *SF = PLIV_New_SureFit();
  // capture() takes standard error only, so standard output is captured around it. Fetching it
  // afterwards ends that capture, which lets the next one begin.
  testing::internal::CaptureStdout();
  const Captured r = capture([&] { return PLIV_SureFit_Read_Topo_old(cut.c_str(), SF); });
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.err.find("Expecting 3 FaceSets, read 2."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(cut), std::string::npos) << r.err;
  PLIV_Free_SureFit(SF);
  // A negative count of node specifications fails their allocation.
  const std::string neg = dir.write("n.topo", "BeginHeader\nEndHeader\n-2\n0 1 0 0 0 0\n");
  SF = PLIV_New_SureFit();
  testing::internal::CaptureStdout();
  const Captured rn = capture([&] { return PLIV_SureFit_Read_Topo_old(neg.c_str(), SF); });
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(rn.ok);
  EXPECT_NE(rn.err.find("Could not allocate space for SF->Specs_mat"), std::string::npos) << rn.err;
  EXPECT_NE(rn.err.find(neg), std::string::npos) << rn.err;
  // The refused count of -2 is not left in the structure; the count stays 0 when it is freed.
  EXPECT_EQ(SF->N_Node_Specs, 0);
  PLIV_Free_SureFit(SF);
}

TEST(SureFitSurfaces, ParameterFiles) {
  ornu_test::TempDir dir;
  // Each row gives the text, the Caret version to assume, the expected result, whether the warning
  // about identical values appears, and the first AC value afterwards. The first two rows have the
  // same AC values but differ in version, so the warning depends on the version.
  const struct {
    std::string text;
    float caret;
    bool ok, identical_warning;
    float acx;
  } cases[] = {
      {"ACx=1 ACy=2 ACz=3 ACx_WholeVolume=1 ACy_WholeVolume=2 ACz_WholeVolume=3 CropMinX=7=8\n", -1, true, true, 1},
      {"ACx=1 ACy=2 ACz=3 ACx_WholeVolume=1 ACy_WholeVolume=2 ACz_WholeVolume=3\n", 5.2f, true, false, 1},
      {"ACx=-1 ACy=2 ACz=3\n", 5.2f, false, false, -1},
      {"ACx = 4 ACy=2\n", 5.2f, true, false, 0},  // blanks around "=" set nothing
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const std::string f = dir.write("p.params", c.text);
    PLIV_SureFitSurface *SF = PLIV_New_SureFit();
    // Set by hand, because no coordinate file is read here that could supply the version.
    SF->caret_version = c.caret;
    const Captured r = capture([&] { return PLIV_Read_SureFit_Param(f.c_str(), SF); });
    EXPECT_EQ(r.ok, c.ok) << r.err;
    EXPECT_EQ(r.err.find("Idetincal values") != std::string::npos, c.identical_warning) << r.err;
    // Checked for the refused file too: its -1 has been stored by the time the call fails. With
    // blanks around "=" the value stays 0.
    EXPECT_EQ(SF->AC[0], c.acx);
    if (c.identical_warning) {
      // The text is "CropMinX=7=8": the value ends at the second equals sign, so 7 is stored.
      EXPECT_EQ(SF->CropMin[0], 7.0f);
    }
    PLIV_Free_SureFit(SF);
  }
}

}  // namespace
