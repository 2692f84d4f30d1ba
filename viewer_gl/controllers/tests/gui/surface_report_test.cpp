// The information report of a loaded surface, as the object-information
// routine and the surface printer give it once the viewer has started: every
// item of the report in its order, with the loaded surface's own values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/loading/surface_loading_engine.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

namespace {

// A square of two triangles in a FreeSurfer text file.
std::string square_file(const ornu_test::TempDir &dir) {
  // After the title line, "4 2" gives the node and triangle counts; then come four coordinate rows
  // and two index rows, each ending in a 0 flag. The expected report values follow from this text:
  // the x centre is (0 + 2 + 2 + 0) / 4 = 1, and the bounds are 0 and 2 in x and y.
  return dir.write("lh.square.asc",
                   "#!ascii version of a square\n4 2\n0 0 0 0\n2 0 0 0\n2 2 0 0\n0 2 0 0\n0 1 2 0\n0 2 3 0\n");
}

TEST(SurfaceReport, LoadedSurfaceReportsEveryItemInOrder) {
  ORNU_REQUIRE_DISPLAY();
  // The function-local static runs both start-ups once per process, even when the test is
  // repeated, and keeps the first result so that a failed start-up fails every repetition.
  static const bool started = [] {
    const bool ok = PLIV_viewer_startup();
    PLIV_viewer_gl_startup();
    return ok;
  }();
  ASSERT_TRUE(started);
  ornu_test::TempDir dir;
  const std::string name = square_file(dir);
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object(name.c_str(), PLIV_FREE_SURFER, PLIV_ASCII, nullptr);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(SO, nullptr);
  // Selecting node 2 by hand gives the report a known value, matched as "SelectedNode 2" here and
  // in the printed file.
  SO->SelectedNode = 2;
  char *t = PLIV_ADO_Info(SO, PLIVg_CF->DsetList, 0);
  ASSERT_NE(t, nullptr);
  // The report is a heap string owned by the caller. Copying it and freeing it at once means that
  // a fatal check in the loop below cannot leak it.
  const std::string r = t;
  std::free(t);

  // The items of the report, each found after the one before it.
  const std::vector<std::string> items = {
      "Label: ",
      "Anatomically correct = ",
      "FreeSurfer surface.\n",
      "FileName: lh.square.asc\n",
      "Path: ",
      "SpecFile:",
      "FileType: 1\t FileFormat: 1\n",
      "IDcode: " + std::string(SO->idcode_str) + "\n",
      "parent_vol_IDcode",
      "faceset_IDcode",
      "nodelist_IDcode",
      "facenormals_IDcode",
      "nodenormals_IDcode",
      "polyarea_IDcode",
      "LocalDomainParent",
      "LocalDomainParentID",
      "LocalCurvatureParent",
      "LocalCurvatureParentID",
      "OriginatorID",
      "OriginatorLabel",
      "DomainGrandParentID",
      "GroupLabel: ",
      "Name_NodeParent",
      "ShowMeshAxis: ",
      "RenderMode: ",
      "TransMode: ",
      "N_Node: 4\t NodeDim: 3, EmbedDim: ",
      "RotationWeight: ",
      "VisX0: ",
      "VisX: ",
      "N_FaceSet: 2, FaceSetDim 3\n",
      "Euler Characteristic = ",
      "Center of Mass: [1.000\t1.000\t0.000]\n",
      "Sphere",
      "MaxDist From Center: ",
      "MinDist From Center: ",
      "Maximum: [2.000\t2.000\t0.000]",
      "Minimum: [0.000\t0.000\t0.000]",
      "PLIV_VolPar_Aligned: ",
      "APPLIED_A2Exp_XFORM: ",
      "SelectedNode 2\n",
      "SelectedFaceSet ",
      "NodeList (showing 4 out of 4 elements):\n\t0.000\t0.000\t0.000\n\n\t2.000\t0.000\t0.000\n\n",
      "Node Normal Direction (1=out, -1=in, 0=dunno) = ",
      "NodeNormList",
      "NodeAreas",
      "FaceSetList: (showing 2 out of 2 elements):\n\t0\t1\t2\n\t0\t2\t3\n\n",
      "FaceNormList",
      "SO->MF",
      "SO->FN",
      "SO->EL",
      "SO->PolyArea",
      "Cx",
      "No overlay planes.\n",
      "PermCol",
      "CommonNodeObject",
      "NodeObjects",
      "NodeNIDOObjects",
  };
  // The search resumes just past the previous match, which enforces the order and lets other text
  // stand between items. It also tells names with a common start apart: if only
  // "LocalDomainParentID" were printed, the item "LocalDomainParent" would match its head, and the
  // next item, starting after that, would not be found.
  size_t at = 0;
  for (const std::string &item : items) {
    const size_t found = r.find(item, at);
    // Fatal, because `at` has no meaning once an item is missing; the message gives the item, the
    // position and the whole report.
    ASSERT_NE(found, std::string::npos) << "item \"" << item << "\" after position " << at << " of:\n" << r;
    at = found + item.size();
  }
  // 4 nodes - 5 edges + 2 triangles, when the edge list is made
  EXPECT_TRUE(r.find("Euler Characteristic = 1\n") != std::string::npos ||
              r.find("Euler Characteristic = -1001\n") != std::string::npos)
      << r;
  // Either number passes the check above; this one ties the choice to the surface, so -1001 must
  // appear exactly when there is no edge list.
  EXPECT_EQ(r.find("Euler Characteristic = -1001\n") != std::string::npos, SO->EL == nullptr);

  // The surface printer writes the same report.
  const std::string out = dir.file("report.txt");
  FILE *f = std::fopen(out.c_str(), "w");
  ASSERT_NE(f, nullptr);
  PLIV_Print_Surface_Object(SO, f);
  // Closing flushes the stream's buffer; reading the file before this could give a cut report.
  std::fclose(f);
  const std::string printed = dir.read("report.txt");
  EXPECT_NE(printed.find("SelectedNode 2\n"), std::string::npos);
  EXPECT_NE(printed.find("NodeList (showing 4 out of 4 elements)"), std::string::npos);

  // A null surface still yields an allocated string, so the message is freed in the same way as a
  // real report.
  t = PLIV_SurfaceObject_Info(nullptr, PLIVg_CF->DsetList);
  EXPECT_STREQ(t, "NULL Surface Object Pointer.");
  std::free(t);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
