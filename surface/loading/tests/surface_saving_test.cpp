// Saving surfaces: every format with a writer is written through the save
// wrapper, read by an oracle of its own (nibabel for GIFTI, numpy for the
// text formats) and loaded back by the loading engine with the same mesh;
// formats without a writer and bad types are refused with nothing written;
// an existing file is never replaced unless overwriting is allowed.
#include "surface/loading/surface_saving.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/loading/surface_load.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/curvature_test_mesh.h"
#include "tests/support/oracle.h"

namespace {

// The lists are malloc copies and not the vectors' own memory, so the surface can be saved and
// freed while the mesh stays intact as the reference for every later comparison.
PLIV_SurfaceObject *surface_of(const curvature_test::Mesh &m) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = m.n_node();
  SO->N_FaceSet = m.n_face();
  SO->NodeList = static_cast<float *>(std::malloc(m.nodes.size() * sizeof(float)));
  SO->FaceSetList = static_cast<int *>(std::malloc(m.faces.size() * sizeof(int)));
  std::memcpy(SO->NodeList, m.nodes.data(), m.nodes.size() * sizeof(float));
  std::memcpy(SO->FaceSetList, m.faces.data(), m.faces.size() * sizeof(int));
  SO->Label = strdup("icosphere");
  return SO;
}

// Prints node count, triangle count, then the coordinates and the 0-based
// triangles, as an independent reader of each format sees them.
const char *kOracle = R"(
import sys, numpy as np
kind, f = sys.argv[1], sys.argv[2]
if kind == "gii":
    import nibabel as nib
    g = nib.load(f)
    xyz = g.agg_data("NIFTI_INTENT_POINTSET"); tri = g.agg_data("NIFTI_INTENT_TRIANGLE")
elif kind == "fs":   # ASCII FreeSurfer: comment, counts, x y z 0, a b c 0
    lines = open(f).read().split("\n")
    assert lines[0].startswith("#")
    nn, nt = map(int, lines[1].split())
    xyz = np.loadtxt(lines[2:2 + nn])[:, :3]; tri = np.loadtxt(lines[2 + nn:2 + nn + nt], dtype=int)[:, :3]
elif kind == "mni":  # P, 5 properties, count, xyz, normals, count, colour, ends, indices
    w = open(f).read().split()
    assert w[0] == "P"
    nn = int(w[6]); v = np.array(w[7:7 + 6 * nn], float)
    xyz = v[:3 * nn].reshape(-1, 3); nrm = v[3 * nn:].reshape(-1, 3)
    assert np.allclose(np.linalg.norm(nrm, axis=1), 1, atol=1e-4)
    k = 7 + 6 * nn; nt = int(w[k]); k += 1 + 5 + nt
    tri = np.array(w[k:], int).reshape(-1, 3); assert len(tri) == nt
elif kind == "byu":  # counts, first/last polygon, xyz, polygons ending negative
    w = open(f).read().split()
    parts, nn, nt, ne, p1, p2 = map(int, w[:6])
    xyz = np.array(w[6:6 + 3 * nn], float).reshape(-1, 3)
    tri = np.array(w[6 + 3 * nn:], int).reshape(-1, 3); assert (tri[:, 2] < 0).all()
    tri = np.abs(tri) - 1; assert (parts, nt, p1, p2) == (1, len(tri), 1, nt)
print(len(xyz), len(tri)); print(" ".join("%.6f" % x for x in np.ravel(xyz))); print(" ".join(str(int(t)) for t in np.ravel(tri)))
)";

// One row is a save request and what must come of it. The type and format are what the caller asks
// for, while written, oracle and load_type describe what ends up on disk, which can differ: a
// request with type 0 ends as GIFTI, and "out.byu" ends as "out.g".
struct Case {
  const char *what;
  const char *name;  // given to the wrapper
  int type;          // given to the wrapper
  int format;
  const char *written;
  const char *oracle;  // "" for formats the load-back test covers alone
  int load_type;
};

// Each row runs the same chain: save, a refused second save, the oracle where there is one, then
// loading back. Oracle and loader are both compared with the mesh and not with each other, so an
// error shared by a writer and its loader still shows in the rows that have an oracle.
TEST(SurfaceSaving, EveryWriterThroughTheWrapper) {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, 1, 50.0f);
  const Case cases[] = {
      {"GIFTI by extension", "out.gii", 0, PLIV_XML_ASCII_SURF, "out.gii", "gii", PLIV_GIFTI},
      {"no known extension: GIFTI", "out", 0, PLIV_XML_B64GZ_SURF, "out.gii", "gii", PLIV_GIFTI},
      {"FreeSurfer asked binary writes ASCII", "out", PLIV_FREE_SURFER, PLIV_BINARY_BE, "out.asc", "fs",
       PLIV_FREE_SURFER},
      {"MNI", "out", PLIV_MNI_OBJ, PLIV_ASCII, "out.obj", "mni", PLIV_MNI_OBJ},
      {"BYU (the name builder gives .g)", "out.byu", PLIV_BYU, PLIV_BINARY, "out.g", "byu", PLIV_BYU},
      {"PLY", "out", PLIV_PLY, PLIV_BINARY_LE, "out.ply", "", PLIV_PLY},
      {"VEC", "out", PLIV_VEC, PLIV_ASCII, "out.1D.coord", "", PLIV_VEC},
      {"SureFit", "out", PLIV_SUREFIT, PLIV_ASCII, "out.coord", "", PLIV_SUREFIT},
  };
  // Overwriting has to be off for the second save of each row to be refused.
  THD_set_overwrite(0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own directory because the first two rows both write out.gii; in a shared
    // one, with overwriting off, the second of them would be refused.
    ornu_test::TempDir dir;
    PLIV_SurfaceObject *SO = surface_of(m);
    const std::string base = dir.file(c.name);
    testing::internal::CaptureStderr();
    // No topology name is given, so the wrapper derives the file names from base alone and hands
    // them back in nm.
    PLIV_CoordTopoNames *nm = PLIV_Save_Surface_Object_Wrap(base.c_str(), nullptr, SO, c.type, c.format, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(nm, nullptr) << err;
    EXPECT_EQ(std::string(nm->coord_name), dir.file(c.written));
    // Asking for binary is not an error here: the saver says that it can't and goes on in ASCII,
    // so the save still returns names and the "fs" reader can parse the file as text.
    if (c.type == PLIV_FREE_SURFER) {
      EXPECT_NE(err.find("Only ASCII supported for Free Surfer surfaces"), std::string::npos) << err;
    }
    if (c.type == PLIV_BYU) {
      EXPECT_NE(err.find("Only ASCII supported for BYU surfaces"), std::string::npos) << err;
    }
    // The names live in nm, so the topology name is copied out before nm is released; the VEC and
    // SureFit rows need it to load back.
    const std::string topo = nm->topo_name;
    std::free(nm);

    // A second save refuses to replace the file and leaves it as it was.
    const std::string before = ornu_test::read_file(dir.file(c.written));
    testing::internal::CaptureStderr();
    // A refusal returns null, so there are no names to free after this call.
    EXPECT_EQ(PLIV_Save_Surface_Object_Wrap(base.c_str(), nullptr, SO, c.type, c.format, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to save surface"), std::string::npos);
    // Comparing the whole content also catches a file that was truncated or rewritten before the
    // refusal, which a check that it exists would miss.
    EXPECT_EQ(ornu_test::read_file(dir.file(c.written)), before);
    PLIV_Free_Surface_Object(SO);
    // No temporaries are left beside the output.
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".pliv_write"), std::string::npos) << e.path();

    if (c.oracle[0]) {
      ornu_test::RunResult r = ornu_test::run_python(kOracle, {c.oracle, dir.file(c.written)});
      ASSERT_TRUE(r.ok());
      // The oracle's output is one flat list: two counts, three coordinates per node, three
      // indices per triangle. A mesh of 12 nodes and 20 triangles would give 2 + 36 + 60 = 98
      // numbers, with the indices starting at v[38].
      const std::vector<double> v = ornu_test::parse_numbers(r.out);
      ASSERT_EQ(v.size(), 2 + m.nodes.size() + m.faces.size());
      EXPECT_EQ(v[0], m.n_node());
      EXPECT_EQ(v[1], m.n_face());
      // A GIFTI file holds x and y with the other sign than the surface in memory (RAI).
      const bool gifti = c.load_type == PLIV_GIFTI;
      // The remainder i % 3 is 0 for x, 1 for y and 2 for z, so only x and y change sign: a node
      // at (1, 2, 3) in memory is read from GIFTI as (-1, -2, 3).
      for (size_t i = 0; i < m.nodes.size(); ++i)
        EXPECT_NEAR(v[2 + i], (gifti && i % 3 < 2 ? -1.0f : 1.0f) * m.nodes[i], 1e-4) << i;
      // Indices must match exactly. The oracle has already turned BYU's 1-based indices with a
      // negative end into plain 0-based ones.
      for (size_t i = 0; i < m.faces.size(); ++i) EXPECT_EQ(v[2 + m.nodes.size() + i], m.faces[i]) << i;
    }
    testing::internal::CaptureStderr();
    // These two formats keep the triangles in a file apart from the coordinates, so the loader
    // must be given both names.
    const bool two_files = c.type == PLIV_VEC || c.type == PLIV_SUREFIT;
    PLIV_SurfaceObject *back =
        PLIV_Load_Surface_Object_Wrapper(dir.file(c.written).c_str(), two_files ? topo.c_str() : nullptr, nullptr,
                                         c.load_type, PLIV_FORMAT_NOT_SPECIFIED, nullptr, 0);
    const std::string lerr = testing::internal::GetCapturedStderr();
    ASSERT_NE(back, nullptr) << lerr;
    EXPECT_EQ(back->FileType, c.load_type);
    // The counts are asserted first because the loops below index the loaded lists by the mesh's
    // sizes.
    ASSERT_EQ(back->N_Node, m.n_node());
    ASSERT_EQ(back->N_FaceSet, m.n_face());
    // No sign change is applied here, even for GIFTI: the loader has to bring x and y back to the
    // convention used in memory.
    for (int i = 0; i < 3 * m.n_node(); ++i) EXPECT_NEAR(back->NodeList[i], m.nodes[i], 1e-4) << i;
    for (int i = 0; i < 3 * m.n_face(); ++i) EXPECT_EQ(back->FaceSetList[i], m.faces[i]) << i;
    PLIV_Free_Surface_Object(back);
  }
}

TEST(SurfaceSaving, TypesWithoutAWriterAreRefusedAndWriteNothing) {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, 0, 1.0f);
  PLIV_SurfaceObject *SO = surface_of(m);
  ornu_test::TempDir dir;
  const std::string f = dir.file("x.any");
  // The saver takes ready-made names and not a path. One set serves all the refusals, since none
  // of them may create a file.
  PLIV_CoordTopoNames *nm = PLIV_New_SurfFileNames(f.c_str(), nullptr, nullptr);
  // The OpenDX message spans a line break on purpose: the writer's own text must be followed
  // directly by the saver's line.
  const struct {
    int type;
    const char *message;
  } cases[] = {
      {PLIV_GENERIC_INVENTOR, "Not ready to deal with inventor surface writing"},
      {PLIV_BRAIN_VOYAGER, "Not ready to deal with brain voyager surface writing"},
      {PLIV_OBJ_MESH, "Nothing for OBJ_MESH yet"},
      {PLIV_OPENDX_MESH, "Not supported yet\nError PLIV_Save_Surface_Object: Failed to write PLIV_OPENDX_MESH surface.\n"},
      {PLIV_TYPE_NOT_SPECIFIED, "Bad surface type"},
      {PLIV_CMAP_SURF, "Bad surface type"},
      {16, "Bad surface type"},
  };
  // The saver's own refusals are printed, never logged (the OpenDX writer logs its own).
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    // The size is taken anew for each row, because the OpenDX row may add entries and the rows
    // after it must be measured from there.
    const int logged = log->size;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Save_Surface_Object(nm, SO, c.type, PLIV_ASCII, nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // The whole directory has to be empty, so a temporary left behind fails the test just as an
    // output file would.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    if (c.type != PLIV_OPENDX_MESH) {
      EXPECT_EQ(log->size, logged);
    }
  }
  const int logged = log->size;
  // Four refusals share one capture: null names, a null surface, a null file name, and a type
  // without a writer passed through the wrapper. The searches below show that each message was
  // printed, not which call printed it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Save_Surface_Object(nullptr, SO, PLIV_GIFTI, PLIV_ASCII, nullptr));
  EXPECT_FALSE(PLIV_Save_Surface_Object(nm, nullptr, PLIV_GIFTI, PLIV_ASCII, nullptr));
  EXPECT_EQ(PLIV_Save_Surface_Object_Wrap(nullptr, nullptr, SO, PLIV_GIFTI, PLIV_ASCII, nullptr), nullptr);
  EXPECT_EQ(PLIV_Save_Surface_Object_Wrap(f.c_str(), nullptr, SO, PLIV_OBJ_MESH, PLIV_ASCII, nullptr), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_Save_Surface_Object ("), std::string::npos) << err;
  EXPECT_NE(err.find("Null filename!"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL surface"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input"), std::string::npos) << err;
  EXPECT_NE(err.find("--     Error PLIV_Save_Surface_Object_Wrap ("), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to save surface"), std::string::npos) << err;
  EXPECT_EQ(log->size, logged);
  // The log is detached before it is destroyed; otherwise later messages would go to a freed list.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  // A patch without the surface it was cut from is refused by the patch writer.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Save_Surface_Object(nm, SO, PLIV_FREE_SURFER_PATCH, PLIV_ASCII, nullptr));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input params"), std::string::npos) << err;
  EXPECT_NE(err.find("Error PLIV_Save_Surface_Object: Failed to write FreeSurfer surface.\n"), std::string::npos) << err;
  // The null check has to answer first, so the text "patch needs" must not appear.
  EXPECT_EQ(err.find("patch needs"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  std::free(nm);
  PLIV_Free_Surface_Object(SO);
}

// PLIV_PREDEFINED describes where a surface came from and not a file format, so the save has to
// settle on GIFTI. The file is read under the name in nm, whatever extension it was given.
TEST(SurfaceSaving, PredefinedSurfaceIsWrittenAsGifti) {
  PLIV_SurfaceObject *SO = PLIV_Bexalite(100.0f, 2, nullptr, "n", 1);
  ASSERT_NE(SO, nullptr);
  ornu_test::TempDir dir;
  PLIV_CoordTopoNames *nm =
      PLIV_Save_Surface_Object_Wrap(dir.file("ico").c_str(), nullptr, SO, PLIV_PREDEFINED, PLIV_ASCII, nullptr);
  ASSERT_NE(nm, nullptr);
  ornu_test::RunResult r = ornu_test::run_python(kOracle, {"gii", nm->coord_name});
  ASSERT_TRUE(r.ok());
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  // This lower bound only keeps the reads of v[2 + i] in range; the triangle indices that follow
  // the coordinates are not compared here.
  ASSERT_GE(v.size(), 2u + 3u * SO->N_Node);
  EXPECT_EQ(v[0], SO->N_Node);
  EXPECT_EQ(v[1], SO->N_FaceSet);
  for (int i = 0; i < 3 * SO->N_Node; ++i) EXPECT_NEAR(v[2 + i], (i % 3 < 2 ? -1.0f : 1.0f) * SO->NodeList[i], 1e-3) << i;
  std::free(nm);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
