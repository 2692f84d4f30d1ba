// Every mesh writer's output loads back through the load wrapper with the
// same nodes and triangles in the same order (STL in the order its facets
// first name the nodes); writers refuse to replace a file unless overwriting is allowed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/formats/byu_surfaces.h"
#include "surface/formats/mni_obj_surfaces.h"
#include "surface/formats/ply_surfaces.h"
#include "surface/formats/stl_surfaces.h"
#include "surface/formats/surefit_surfaces.h"
#include "surface/formats/surface_file_names.h"
#include "surface/formats/vec_surfaces.h"
#include "surface/loading/surface_load.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/curvature_test_mesh.h"
#include "tests/support/oracle.h"

namespace {

// A surface holding a copy of the mesh.
PLIV_SurfaceObject *surface_of(const curvature_test::Mesh &m, int format) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = m.n_node();
  SO->N_FaceSet = m.n_face();
  SO->NodeList = static_cast<float *>(std::malloc(m.nodes.size() * sizeof(float)));
  SO->FaceSetList = static_cast<int *>(std::malloc(m.faces.size() * sizeof(int)));
  std::memcpy(SO->NodeList, m.nodes.data(), m.nodes.size() * sizeof(float));
  std::memcpy(SO->FaceSetList, m.faces.data(), m.faces.size() * sizeof(int));
  SO->FileFormat = format;
  SO->Label = strdup("icosphere");
  return SO;
}

struct Case {
  const char *what;
  int type;
  int format;
  const char *written;  // file the writer makes from the name "out"
};

bool write_case(const Case &c, const std::string &dir, PLIV_SurfaceObject *SO) {
  const std::string base = dir + "/out";
  switch (c.type) {
    case PLIV_PLY: return PLIV_Ply_Write(base.c_str(), SO);
    case PLIV_STL: return PLIV_STL_Write(base.c_str(), SO);
    default: {
      PLIV_SurfFileNames *nm =
          PLIV_New_SurfFileNames((base + ".1D.coord").c_str(), (base + ".1D.topo").c_str(), nullptr);
      const bool ok = PLIV_VEC_Write(nm, SO);
      std::free(nm);
      return ok;
    }
  }
}

TEST(MeshFormatRoundTrips, EveryWriterLoadsBackTheSameMesh) {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, 1, 50.0f);
  const Case cases[] = {
      {"PLY ascii", PLIV_PLY, PLIV_ASCII, "out.ply"},
      {"PLY big-endian (BINARY)", PLIV_PLY, PLIV_BINARY, "out.ply"},
      {"PLY little-endian", PLIV_PLY, PLIV_BINARY_LE, "out.ply"},
      {"STL ascii", PLIV_STL, PLIV_FORMAT_NOT_SPECIFIED, "out.stl"},
      {"STL binary", PLIV_STL, PLIV_BINARY_LE, "out.stl"},
      {"VEC", PLIV_VEC, PLIV_ASCII, "out.1D.coord"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ornu_test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    PLIV_SurfaceObject *SO = surface_of(m, c.format);
    ASSERT_TRUE(write_case(c, dir.path(), SO));
    // A second write refuses to replace the file.
    THD_set_overwrite(0);
    EXPECT_FALSE(write_case(c, dir.path(), SO));
    THD_set_overwrite(1);
    EXPECT_TRUE(write_case(c, dir.path(), SO));
    THD_set_overwrite(0);
    PLIV_Free_Surface_Object(SO);

    const std::string f = dir.file(c.written);
    const std::string topo = dir.file("out.1D.topo");
    PLIV_SurfaceObject *back = PLIV_Load_Surface_Object_Wrapper(f.c_str(), c.type == PLIV_VEC ? topo.c_str() : nullptr,
                                                                nullptr, c.type, c.format, nullptr, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FileType, c.type);
    const bool binary = c.format == PLIV_BINARY || c.format == PLIV_BINARY_LE;
    // Text keeps six decimals ("%f") or six significant digits (PLY "%g").
    const float tol = binary ? 0.0f : (c.type == PLIV_PLY ? 1e-4f : 5e-7f);
    if (c.type == PLIV_STL) {
      // Facets come back joined at their shared corners: the same nodes
      // (numbered as they first appear) and the same triangles.
      ASSERT_EQ(back->N_FaceSet, m.n_face());
      ASSERT_EQ(back->N_Node, m.n_node());
      for (int t = 0; t < 3 * m.n_face(); ++t) {
        const int b = back->FaceSetList[t];
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(back->NodeList[3 * b + k], m.nodes[3 * m.faces[t] + k], tol) << t;
        }
      }
    } else {
      if (c.type == PLIV_PLY) {
        EXPECT_EQ(back->FileFormat, c.format == PLIV_BINARY ? PLIV_BINARY_BE : c.format);
      }
      ASSERT_EQ(back->N_Node, m.n_node());
      ASSERT_EQ(back->N_FaceSet, m.n_face());
      for (int i = 0; i < 3 * m.n_node(); ++i) EXPECT_NEAR(back->NodeList[i], m.nodes[i], tol) << i;
      for (int i = 0; i < 3 * m.n_face(); ++i) EXPECT_EQ(back->FaceSetList[i], m.faces[i]) << i;
    }
    PLIV_Free_Surface_Object(back);
  }
}

// A name taken by a link, even a dangling one, is replaced only when
// overwriting is allowed, and then by the file itself: nothing is ever
// written through the link.
TEST(MeshFormatRoundTrips, WritersNeverWriteThroughALink) {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, 1, 50.0f);
  const struct {
    const char *what, *name;
    std::function<bool(const char *, PLIV_SurfaceObject *)> write;
  } writers[] = {
      {"PLY", "out.ply", [](const char *f, PLIV_SurfaceObject *SO) { return PLIV_Ply_Write(f, SO); }},
      {"STL", "out.stl", [](const char *f, PLIV_SurfaceObject *SO) { return PLIV_STL_Write(f, SO); }},
      {"BYU", "out.byu", [](const char *f, PLIV_SurfaceObject *SO) { return PLIV_BYU_Write(f, SO, 1); }},
      {"MNI OBJ", "out.obj",
       [](const char *f, PLIV_SurfaceObject *SO) { return PLIV_MNI_OBJ_Write(f, SO, nullptr, 0); }},
      {"SureFit", "out.coord",
       [](const char *f, PLIV_SurfaceObject *SO) {
         const std::string topo = std::string(f) + ".topo";
         PLIV_SurfFileNames *nm = PLIV_New_SurfFileNames(f, topo.c_str(), nullptr);
         const bool ok = PLIV_SureFit_Write(nm, SO);
         std::free(nm);
         return ok;
       }},
  };
  for (const auto &w : writers) {
    SCOPED_TRACE(w.what);
    ornu_test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string name = dir.file(w.name), target = dir.file("elsewhere");
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    PLIV_SurfaceObject *SO = surface_of(m, PLIV_ASCII);
    THD_set_overwrite(0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(w.write(name.c_str(), SO));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("will not overwrite"), std::string::npos);
    THD_set_overwrite(1);
    EXPECT_TRUE(w.write(name.c_str(), SO));
    THD_set_overwrite(0);
    struct stat st {};
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(access(target.c_str(), F_OK), 0);
    PLIV_Free_Surface_Object(SO);
  }
}

}  // namespace
