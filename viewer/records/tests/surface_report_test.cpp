// The surface information report: lists shortened by the shorter lists
// before them, and the lines of absent parts.

#include "viewer/records/surface_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/formats/surface_file_types.h"
#include "surface/objects/surface_object.h"

namespace {

// Builds the smallest closed case, one triangle, so that the expected counts can be worked out by
// hand. The null object comes first: even then the report is a string from the heap that the
// caller must free.
TEST(SurfaceReport, ListsFollowTheRunningCountAndAbsentPartsAreNamed) {
  char *t = PLIV_SurfaceObject_Report(nullptr, nullptr);
  EXPECT_STREQ(t, "NULL Surface Object Pointer.");
  std::free(t);

  float *nodes = static_cast<float *>(std::calloc(9, sizeof(float)));
  int *faces = static_cast<int *>(std::malloc(3 * sizeof(int)));
  faces[0] = 0, faces[1] = 1, faces[2] = 2;
  // With three coordinates per node, index 3 is x of node 1 and index 7 is y of node 2, giving
  // (0,0,0), (1,0,0) and (0,1,0).
  nodes[3] = 1, nodes[7] = 1;
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 3, &faces, 1, nullptr);
  ASSERT_NE(SO, nullptr);
  SO->FileType = 7;
  // Messages written to stderr while the report is made are caught and dropped. GoogleTest allows
  // one stderr capture at a time, so each must be ended before another begins.
  testing::internal::CaptureStderr();
  t = PLIV_SurfaceObject_Report(SO, nullptr);
  (void)testing::internal::GetCapturedStderr();
  const std::string r = t;
  std::free(t);
  EXPECT_NE(r.find("Unknown surface type.\nSpecFile:\n"), std::string::npos);  // no file-name lines
  EXPECT_NE(r.find("NodeList (showing 3 out of 3 elements):\n"), std::string::npos);
  EXPECT_NE(r.find("FaceSetList: (showing 1 out of 1 elements):\n\t0\t1\t2\n\n"), std::string::npos);
  // Both states of the edge list are accepted. With edges, the one triangle before them cuts the
  // list to 1 of its 3 entries, and the characteristic is 3 nodes - 3 edges + 1 face = 1.
  if (SO->EL != nullptr) {
    EXPECT_NE(r.find("unique edges.\n"), std::string::npos);
    EXPECT_NE(r.find("(showing 1 out of 3 elements):\n"), std::string::npos);  // edges after one triangle
    EXPECT_NE(r.find("Euler Characteristic = 1\n"), std::string::npos);
  } else {
    EXPECT_NE(r.find("Euler Characteristic = -1001\n"), std::string::npos);
    EXPECT_NE(r.find("SO->EL = NULL\n\n"), std::string::npos);
  }
  EXPECT_NE(r.find("NULL DsetList, No Cx can be found.\n"), std::string::npos);
  // a draw-mask record exists once the viewer's maker is installed
  EXPECT_NE(r.find(SO->DW ? "NULL draw patches\nNULL nodemask\n      user_exp: (nil)\n" : "NULL DW\n"), std::string::npos);
  EXPECT_NE(r.find("VisX0: 0 xforms"), std::string::npos);
  PLIV_Free_Surface_Object(SO);
}

// Every file type's row speaks for it in the report: the line that says the
// type, then the file-name lines of a type read from one or two files.
TEST(SurfaceReport, EveryFileTypeIsSaidWithItsFiles) {
  for (const PLIV_SurfaceFileType &ft : PLIV_surface_file_types()) {
    SCOPED_TRACE("type " + std::to_string(ft.code));
    float *nodes = static_cast<float *>(std::calloc(9, sizeof(float)));
    int *faces = static_cast<int *>(std::malloc(3 * sizeof(int)));
    faces[0] = 0, faces[1] = 1, faces[2] = 2;
    nodes[3] = 1, nodes[7] = 1;
    PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 3, &faces, 1, nullptr);
    ASSERT_NE(SO, nullptr);
    SO->FileType = ft.code;
    // The strings already held by the three name records are released first, since the copies made
    // below overwrite the pointers.
    for (PLIV_FileName *n : {&SO->Name, &SO->Name_coord, &SO->Name_topo}) {
      std::free(n->Path);
      std::free(n->FileName);
    }
    SO->Name.Path = strdup("d/");
    SO->Name.FileName = strdup("one");
    SO->Name_coord.Path = strdup("c/");
    SO->Name_coord.FileName = strdup("coord");
    SO->Name_topo.Path = strdup("t/");
    SO->Name_topo.FileName = strdup("topo");
    testing::internal::CaptureStderr();
    char *t = PLIV_SurfaceObject_Report(SO, nullptr);
    (void)testing::internal::GetCapturedStderr();
    const std::string r = t;
    std::free(t);
    // A row without a report line is expected to read like an unknown type.
    const std::string said = ft.report_line ? ft.report_line : "Unknown surface type.\n";
    std::string files;
    // A two-file type must show the coord and topo names and not "one"; a type with a reader but
    // one file shows only Name. For the rest the expected text stays empty, so SpecFile follows
    // the type line directly.
    if (ft.two_files())
      files = std::string(ft.report_file_words[0]) + " FileName: coord \n" + ft.report_file_words[0] +
              " Path: c/ \n" + ft.report_file_words[1] + " FileName: topo \n" + ft.report_file_words[1] +
              " Path: t/ \n";
    else if (ft.read)
      files = "FileName: one\nPath: d/\n";
    // Searching for the joined text, not for its parts, also proves their order and that nothing
    // stands between them. On failure the first 400 characters of the report are printed.
    EXPECT_NE(r.find(said + files + "SpecFile:"), std::string::npos) << r.substr(0, 400);
    PLIV_Free_Surface_Object(SO);
  }
}

}  // namespace
