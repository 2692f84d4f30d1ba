// Mesh inputs a careless or hostile user may give: a directory or an endless
// device in place of a mesh, curvature or annotation file, coordinates no later step can use, meshes with
// no area, repeated triangles.  Each is refused naming the file (and the
// node), or repaired with a warning where the intended mesh is plain.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "surface/formats/freesurfer_annotations.h"
#include "surface/formats/freesurfer_curvature.h"
#include "surface/formats/freesurfer_surfaces.h"
#include "surface/loading/surface_load.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

struct Loaded {
  PLIV_SurfaceObject *SO;
  std::string err;
};

Loaded load(const std::string &name, int type, const char *second = nullptr) {
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_Wrapper(name.c_str(), second, nullptr, type, 0, nullptr, 0);
  return {SO, testing::internal::GetCapturedStderr()};
}

TEST(HostileMeshFiles, DirectoriesAndDevicesAreRefusedNamingTheFile) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string topo = dir.write("ok.topo", "tag-version 1\n"), vec_topo = dir.write("t.1D", "0 1 2\n");
  const struct {
    const char *what, *name;
    int type;
    const char *second;
    const char *reader_text;  // the reader's own open-failure text, where it has one
  } kinds[] = {
      {"FreeSurfer binary", "lh.white", PLIV_FREE_SURFER, nullptr, ""},
      {"FreeSurfer ASCII", "lh.asc", PLIV_FREE_SURFER, nullptr, "Error: Could not open input file "},
      {"STL", "m.stl", PLIV_STL, nullptr, "Error PLIV_STL_Read: Failed to find/read "},
      {"OBJ", "m.obj", PLIV_OBJ_MESH, nullptr, "Failed to read file.\n("},
      {"BrainVoyager", "m.srf", PLIV_BRAIN_VOYAGER, nullptr, "Failed to open file for reading.\n\n("},
      {"PLY", "m.ply", PLIV_PLY, nullptr, ""},
      {"SureFit", "m.coord", PLIV_SUREFIT, "topo", ""},
      {"VEC", "m.1D.coord", PLIV_VEC, "vec", ""},
  };
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.what);
    const std::string d = dir.file(k.name);
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    const char *second = !k.second ? nullptr : std::string(k.second) == "topo" ? topo.c_str() : vec_topo.c_str();
    for (const std::string &name : {d, std::string("/dev/zero")}) {
      // /dev/zero through the ASCII FreeSurfer reader needs the reader itself
      // (the wrapper picks the reader by the ".asc" ending).
      if (name == "/dev/zero" && std::string(k.name) == "lh.asc") {
        PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PLIV_FreeSurfer_Read_eng(name.c_str(), FS, 0));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("/dev/zero: it is a device"), std::string::npos) << err;
        PLIV_Free_FreeSurfer(FS);
        continue;
      }
      Loaded r = load(name, k.type, second);
      EXPECT_EQ(r.SO, nullptr) << name;
      if (r.SO) PLIV_Free_Surface_Object(r.SO);
      // the numeric-table reader meets a directory at its opener, in its own words
      const std::string want = name == d && k.type == PLIV_VEC ? "mri_read_ascii: couldn't open file " + name
                               : name + ": it " + (name == d ? "is a directory" : "is a device");
      EXPECT_NE(r.err.find(want), std::string::npos) << name << ": " << r.err;
      EXPECT_NE(r.err.find(k.reader_text), std::string::npos) << name << ": " << r.err;
    }
  }
}

TEST(HostileMeshFiles, CurvatureAndAnnotationReadersRefuseDirectoriesAndDevices) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  for (const std::string &name : {dir.path(), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    const std::string want = name + ": it " + (name == "/dev/zero" ? "is a device" : "is a directory");
    int rows = 0, cols = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_readFScurv(name.c_str(), &rows, &cols, true, true), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(name == "/dev/zero" ? want : "mri_read_ascii: couldn't open file " + name), std::string::npos)
        << err;
    PLIV_DSET *dset = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_readFSannot(name.c_str(), nullptr, nullptr, nullptr, 0, nullptr, -1, -1, &dset));
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dset, nullptr);
    EXPECT_NE(err.find(want), std::string::npos) << err;
  }
}

// Writes a FreeSurfer binary surface with nibabel: a tetrahedron, changed
// by the case named in argv[2].
const char *kWriteCase = R"(
import sys, numpy as np, nibabel.freesurfer as fs
xyz = np.array([[0, 0, 0], [10, 0, 0], [0, 10, 0], [0, 0, 10]], dtype=np.float64)
tri = np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]])
case = sys.argv[2]
if case == "nan": xyz[2, 1] = np.nan
if case == "inf": xyz[1, 0] = -np.inf
if case == "huge": xyz[3, 2] = 1e38
if case == "one point": xyz[:] = 5
if case == "one line": xyz[:, 1:] = 0
if case == "twice": tri = np.vstack([tri, tri[::-1, ::-1]])
fs.write_geometry(sys.argv[1], xyz.astype(np.float32), tri.astype(np.int32), create_stamp="made by the test")
)";

TEST(HostileMeshFiles, CoordinatesAndAreasNoStepCanUseAreRefused) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const struct {
    const char *kase, *message;
  } cases[] = {
      {"nan", "node 2 has coordinates (0, nan, 0): not a finite number"},
      {"inf", "node 1 has coordinates (-inf, 0, 0): not a finite number"},
      {"huge", "node 3 has coordinates (0, 0, 1e+38): too large"},
      {"one point", "all 4 triangles have zero area"},
      {"one line", "all 4 triangles have zero area"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kase);
    const std::string f = dir.file(std::string("lh.") + (c.kase[0] == 'o' ? "flat" : c.kase));
    ASSERT_TRUE(ornu_test::run_python(kWriteCase, {f, c.kase}).ok());
    Loaded r = load(f, PLIV_FREE_SURFER);
    EXPECT_EQ(r.SO, nullptr);
    if (r.SO) PLIV_Free_Surface_Object(r.SO);
    EXPECT_NE(r.err.find("Surface " + f + ": " + c.message), std::string::npos) << r.err;
  }
}

TEST(HostileMeshFiles, RepeatedTrianglesCountOnce) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string once = dir.file("lh.once"), twice = dir.file("lh.twice");
  ASSERT_TRUE(ornu_test::run_python(kWriteCase, {once, "plain"}).ok());
  ASSERT_TRUE(ornu_test::run_python(kWriteCase, {twice, "twice"}).ok());
  Loaded a = load(once, PLIV_FREE_SURFER), b = load(twice, PLIV_FREE_SURFER);
  ASSERT_NE(a.SO, nullptr) << a.err;
  ASSERT_NE(b.SO, nullptr) << b.err;
  EXPECT_EQ(a.err.find("repeat"), std::string::npos) << a.err;
  EXPECT_NE(b.err.find(twice + ": 4 of its 8 triangles repeat an earlier triangle"), std::string::npos) << b.err;
  // The first listing of each triangle stays, in its own order and winding.
  ASSERT_EQ(b.SO->N_FaceSet, 4);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(b.SO->FaceSetList[i], a.SO->FaceSetList[i]) << i;
  PLIV_Free_Surface_Object(a.SO);
  PLIV_Free_Surface_Object(b.SO);
}

}  // namespace
