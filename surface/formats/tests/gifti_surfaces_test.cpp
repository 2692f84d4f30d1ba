// GIFTI surfaces: files written by nibabel load with their transform, what
// we write nibabel reads back with the same geometry, transform and
// encoding, and broken files or refused writes fail cleanly.
#include "surface/formats/gifti_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/surface_metadata.h"
#include "surface/loading/surface_load.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/curvature_test_mesh.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

namespace {

// Writes a random mesh with a pure-translation transform (argv[2..4]) and
// prints counts, coordinates and triangles.
const char *kWriteGifti = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray, GiftiCoordSystem
rng = np.random.default_rng(11)
n, f = 25, 40
xyz = (rng.standard_normal((n, 3)) * 30).astype(np.float32)
import itertools
combos = np.array(list(itertools.combinations(range(n), 3)))  # distinct triangles
tri = rng.permuted(combos[rng.choice(len(combos), size=f, replace=False)], axis=1).astype(np.int32)
if len(sys.argv) > 5: tri[3, 1] = int(sys.argv[5])
m = np.eye(4); m[:3, 3] = [float(v) for v in sys.argv[2:5]]
cs = GiftiCoordSystem(dataspace=0, xformspace=3, xform=m)
pts = GiftiDataArray(xyz, intent='NIFTI_INTENT_POINTSET', datatype='NIFTI_TYPE_FLOAT32', coordsys=cs,
                     meta={'AnatomicalStructurePrimary': 'CortexLeft', 'GeometricType': 'Anatomical'})
tr = GiftiDataArray(tri, intent='NIFTI_INTENT_TRIANGLE', datatype='NIFTI_TYPE_INT32')
nib.save(GiftiImage(darrays=[pts, tr]), sys.argv[1])
print(n, f)
print(" ".join("%.9g" % v for v in xyz.ravel()))
print(" ".join(str(v) for v in tri.ravel()))
)";

// Prints what nibabel reads: counts, coordinates, triangles, the
// transform, the encodings and the primary structure.
const char *kReadGifti = R"(
import sys, nibabel as nib
img = nib.load(sys.argv[1])
p = img.get_arrays_from_intent('NIFTI_INTENT_POINTSET')[0]
t = img.get_arrays_from_intent('NIFTI_INTENT_TRIANGLE')[0]
print(p.data.shape[0], t.data.shape[0])
print(" ".join("%.9g" % v for v in p.data.ravel()))
print(" ".join(str(v) for v in t.data.ravel()))
print(" ".join("%.17g" % v for v in p.coordsys.xform.ravel()))
print("ENC", p.encoding, t.encoding, p.meta.get('AnatomicalStructurePrimary', 'none'), len(img.darrays))
)";

struct Mesh3 {
  int n = 0, f = 0;
  std::vector<double> xyz, tri, xform;
  std::string tail;
};

Mesh3 parse(const std::string &out, bool with_xform) {
  Mesh3 m;
  std::vector<double> v = ornu_test::parse_numbers(out);
  if (v.size() < 2) return m;
  m.n = static_cast<int>(v[0]);
  m.f = static_cast<int>(v[1]);
  const size_t need = 2 + 3 * static_cast<size_t>(m.n + m.f) + (with_xform ? 16 : 0);
  if (v.size() < need) return m;
  m.xyz.assign(v.begin() + 2, v.begin() + 2 + 3 * m.n);
  m.tri.assign(v.begin() + 2 + 3 * m.n, v.begin() + 2 + 3 * (m.n + m.f));
  if (with_xform) m.xform.assign(v.begin() + 2 + 3 * (m.n + m.f), v.begin() + need);
  const size_t enc = out.find("ENC ");
  if (enc != std::string::npos) m.tail = out.substr(enc);
  return m;
}

PLIV_SurfaceObject *load(const std::string &path) {
  return PLIV_Load_Surface_Object_Wrapper(path.c_str(), nullptr, nullptr, PLIV_GIFTI, 0, nullptr, 0);
}

// In memory the surface is RAI: a GIFTI file holds x and y with the other
// sign, so reading negates them (and the transform's x and y terms) and
// writing negates them back; with ORNU_GIFTI_IN_RAI yes both cross as
// they are.  nibabel is the oracle for what stands in the file.
TEST(GiftiSurfaces, NibabelFileLoadsInRaiWithItsTransformAndWritesBack) {
  for (const bool in_rai : {false, true}) {
    SCOPED_TRACE(in_rai ? "ORNU_GIFTI_IN_RAI=yes" : "ORNU_GIFTI_IN_RAI unset");
    EnvGuard env;
    env.set("ORNU_GIFTI_IN_RAI", in_rai ? "yes" : nullptr);
    const float flip = in_rai ? 1.0f : -1.0f;  // the sign of x and y in memory
    ornu_test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string in = dir.file("lh.gii");
    ornu_test::RunResult w = ornu_test::run_python(kWriteGifti, {in, "1", "2", "3"});
    ASSERT_TRUE(w.ok());
    Mesh3 src = parse(w.out, false);
    ASSERT_EQ(src.n, 25);

    PLIV_SurfaceObject *SO = load(in);
    ASSERT_NE(SO, nullptr);
    ASSERT_EQ(SO->N_Node, src.n);
    ASSERT_EQ(SO->N_FaceSet, src.f);
    const double shift[3] = {1, 2, 3};
    for (int i = 0; i < 3 * src.n; ++i) {
      const float file = static_cast<float>(static_cast<float>(src.xyz[i]) + shift[i % 3]);
      EXPECT_EQ(SO->NodeList[i], i % 3 < 2 ? flip * file : file) << i;
    }
    for (int i = 0; i < 3 * src.f; ++i) EXPECT_EQ(SO->FaceSetList[i], static_cast<int>(src.tri[i]));
    EXPECT_EQ(SO->FileType, PLIV_GIFTI);
    EXPECT_EQ(SO->FileFormat, PLIV_XML_SURF);
    EXPECT_STREQ(SO->Name.FileName, "lh.gii");
    EXPECT_EQ(SO->Side, PLIV_LEFT);
    EXPECT_TRUE(PLIV_isSOinXformedSpace(SO, nullptr));
    double xf[4][4];
    ASSERT_TRUE(PLIV_GetSOCoordXform(SO, xf));
    EXPECT_EQ(xf[0][3], flip * 1.0);
    EXPECT_EQ(xf[1][3], flip * 2.0);
    EXPECT_EQ(xf[2][3], 3.0);
    EXPECT_EQ(xf[3][3], 1.0);

    // Written back, the file holds the data-space coordinates and the same
    // transform in its own convention; the normals warning is given for a
    // non-identity transform.
    const std::string out = dir.file("back.gii");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_GIFTI_Write(out.c_str(), SO, PLIV_XML_B64GZ_SURF));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Normals are not be properly handled"), std::string::npos);
    ornu_test::RunResult r = ornu_test::run_python(kReadGifti, {out});
    ASSERT_TRUE(r.ok());
    Mesh3 back = parse(r.out, true);
    ASSERT_EQ(back.n, src.n);
    ASSERT_EQ(back.f, src.f);
    for (int i = 0; i < 3 * src.n; ++i) EXPECT_NEAR(back.xyz[i], src.xyz[i], 1e-5) << i;
    EXPECT_EQ(back.tri, src.tri);
    const double want_xf[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    ASSERT_EQ(back.xform.size(), 16u);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(back.xform[k], want_xf[k]) << k;
    EXPECT_NE(back.tail.find("ENC 3 3 CortexLeft"), std::string::npos) << back.tail;
    // The surface keeps its own coordinates (only the written copy moved).
    EXPECT_EQ(SO->NodeList[0], flip * static_cast<float>(static_cast<float>(src.xyz[0]) + 1.0f));

    // Our reader gives the surface back as it was.
    PLIV_SurfaceObject *again = load(out);
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 3 * src.n; ++i) EXPECT_NEAR(again->NodeList[i], SO->NodeList[i], 1e-4) << i;
    PLIV_Free_Surface_Object(again);

    // A second read into the same surface is refused.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_GIFTI_Read(in.c_str(), SO));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SO has aSO already!"), std::string::npos);
    PLIV_Free_Surface_Object(SO);
  }
}

TEST(GiftiSurfaces, IdentityTransformLeavesCoordinatesAlone) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string in = dir.file("id.gii");
  ornu_test::RunResult w = ornu_test::run_python(kWriteGifti, {in, "0", "0", "0"});
  ASSERT_TRUE(w.ok());
  Mesh3 src = parse(w.out, false);
  PLIV_SurfaceObject *SO = load(in);
  ASSERT_NE(SO, nullptr);
  for (int i = 0; i < 3 * src.n; ++i)
    EXPECT_EQ(SO->NodeList[i], (i % 3 < 2 ? -1.0f : 1.0f) * static_cast<float>(src.xyz[i]));
  EXPECT_TRUE(PLIV_isSOinXformedSpace(SO, nullptr));
  const std::string out = dir.file("id_back.gii");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_GIFTI_Write(out.c_str(), SO, PLIV_XML_ASCII_SURF));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Normals are not"), std::string::npos);
  Mesh3 back = parse(ornu_test::run_python(kReadGifti, {out}).out, true);
  ASSERT_EQ(back.n, src.n);
  // Text data arrays carry six decimals.
  for (int i = 0; i < 3 * src.n; ++i) EXPECT_NEAR(back.xyz[i], src.xyz[i], 1e-6 * (1 + std::fabs(src.xyz[i])));
  PLIV_Free_Surface_Object(SO);
}

PLIV_SurfaceObject *icosphere_surface() {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, 1, 50.0f);
  float *nodes = static_cast<float *>(malloc(m.nodes.size() * sizeof(float)));
  int *faces = static_cast<int *>(malloc(m.faces.size() * sizeof(int)));
  memcpy(nodes, m.nodes.data(), m.nodes.size() * sizeof(float));
  memcpy(faces, m.faces.data(), m.faces.size() * sizeof(int));
  return PLIV_NewSO(&nodes, m.n_node(), &faces, m.n_face(), nullptr);
}

TEST(GiftiSurfaces, NewSurfaceWrittenInEachEncodingReadsBackInNibabel) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const struct {
    int format;
    const char *encoding;
  } cases[] = {{PLIV_XML_ASCII_SURF, "ENC 1 1"},
               {PLIV_XML_B64_SURF, "ENC 2 2"},
               {PLIV_XML_B64GZ_SURF, "ENC 3 3"},
               {PLIV_ASCII, "ENC 2 2"},
               {PLIV_XML_SURF, "ENC 2 2"}};
  for (const auto &c : cases) {
    PLIV_SurfaceObject *SO = icosphere_surface();
    ASSERT_NE(SO, nullptr);
    SO->Side = PLIV_RIGHT;
    const std::string out = dir.file("ico" + std::to_string(c.format) + ".gii");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_GIFTI_Write(out.c_str(), SO, c.format));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Normals are not"), std::string::npos);
    // A form with an identity transform now stays with the surface.
    ASSERT_NE(SO->aSO, nullptr);
    EXPECT_FALSE(PLIV_isSOinXformedSpace(SO, nullptr));
    ornu_test::RunResult r = ornu_test::run_python(kReadGifti, {out});
    ASSERT_TRUE(r.ok()) << c.format;
    Mesh3 back = parse(r.out, true);
    ASSERT_EQ(back.n, SO->N_Node);
    ASSERT_EQ(back.f, SO->N_FaceSet);
    const double tol = c.format == PLIV_XML_ASCII_SURF ? 1e-6 : 0.0;  // text arrays carry six decimals
    // The file holds x and y with the other sign.
    for (int i = 0; i < 3 * SO->N_Node; ++i)
      EXPECT_NEAR(static_cast<float>(back.xyz[i]), (i % 3 < 2 ? -1.0f : 1.0f) * SO->NodeList[i], tol * 60);
    for (int i = 0; i < 3 * SO->N_FaceSet; ++i) EXPECT_EQ(static_cast<int>(back.tri[i]), SO->FaceSetList[i]);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(back.xform[k], k % 5 == 0 ? 1.0 : 0.0);
    EXPECT_EQ(back.tail.rfind(c.encoding, 0), 0u) << back.tail;
    EXPECT_NE(back.tail.find("CortexRight 2"), std::string::npos) << back.tail;  // nodes and triangles only

    // Writing twice to the same name is refused and leaves the file.
    const std::string before = ornu_test::read_file(out);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_GIFTI_Write(out.c_str(), SO, c.format));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, will not overwrite"), std::string::npos);
    EXPECT_EQ(ornu_test::read_file(out), before);

    // Read back by our reader, the nodes and normals are those written.
    PLIV_SurfaceObject *again = load(out);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Side, PLIV_RIGHT);
    ASSERT_NE(again->NodeNormList, nullptr);
    for (int i = 0; i < 3 * SO->N_Node; ++i) {
      EXPECT_NEAR(again->NodeList[i], SO->NodeList[i], tol * 60);
      EXPECT_NEAR(again->NodeNormList[i], SO->NodeNormList[i], tol);
    }
    PLIV_Free_Surface_Object(again);
    PLIV_Free_Surface_Object(SO);
  }
}

// A write refused because the form already holds data takes back what it
// lent, so the form is fit again once the stray column is gone.
TEST(GiftiSurfaces, RefusedWriteLeavesTheFormWithoutData) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  PLIV_SurfaceObject *SO = icosphere_surface();
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_GIFTI_Write(dir.file("first.gii").c_str(), SO, PLIV_XML_SURF));
  NI_group *ngr = PLIV_SO_markup_group(SO);
  ASSERT_NE(ngr, nullptr);
  NI_element *xyz = PLIV_FindNgrNamedElement(ngr, "Node_XYZ");
  NI_element *ijk = PLIV_FindNgrNamedElement(ngr, "Mesh_IJK");
  ASSERT_EQ(xyz->vec_num, 0);
  ASSERT_EQ(ijk->vec_num, 0);
  NI_add_column(ijk, NI_INT, SO->FaceSetList);
  const std::string out = dir.file("second.gii");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_GIFTI_Write(out.c_str(), SO, PLIV_XML_SURF));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unexpected non NULL mesh pointer!"), std::string::npos);
  EXPECT_EQ(xyz->vec_num, 0);
  EXPECT_FALSE(PLIV_filexists(out.c_str()));
  NI_remove_column(ijk, 0);
  EXPECT_TRUE(PLIV_GIFTI_Write(out.c_str(), SO, PLIV_XML_SURF));
  PLIV_Free_Surface_Object(SO);
}

// A surface without triangles is refused before anything is written; its
// transform flag is read lower-cased where it is stored.
TEST(GiftiSurfaces, SurfaceWithoutTrianglesAndTheTransformFlag) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  PLIV_SurfaceObject *SO = icosphere_surface();
  ASSERT_NE(SO, nullptr);
  std::free(SO->FaceSetList);
  SO->FaceSetList = nullptr;
  SO->N_FaceSet = 0;
  const std::string out = dir.file("points.gii");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_GIFTI_Write(out.c_str(), SO, PLIV_XML_ASCII_SURF));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Surface to write to " + out + " has an empty triangle list."), std::string::npos) << err;
  EXPECT_EQ(err.find("disk full"), std::string::npos) << err;
  EXPECT_FALSE(PLIV_filexists(out.c_str()));
  ASSERT_TRUE(PLIV_MergeOrnuSO_In_PlivSO(nullptr, SO));
  NI_element *xyz = PLIV_FindNgrNamedElement(PLIV_SO_markup_group(SO), "Node_XYZ");
  ASSERT_NE(xyz, nullptr);
  NI_set_attribute(xyz, "inxformspace", "YES");
  EXPECT_TRUE(PLIV_isSOinXformedSpace(SO, nullptr));
  EXPECT_STREQ(NI_get_attribute(xyz, "inxformspace"), "yes");
  PLIV_Free_Surface_Object(SO);
}

TEST(GiftiSurfaces, BrokenFilesFailNamingTheFile) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string at_n = dir.file("at_n.gii");
  ASSERT_TRUE(ornu_test::run_python(kWriteGifti, {at_n, "0", "0", "0", "25"}).ok());
  const std::string negative = dir.file("negative.gii");
  ASSERT_TRUE(ornu_test::run_python(kWriteGifti, {negative, "0", "0", "0", "-1"}).ok());
  const std::string no_tri = dir.file("points_only.gii");
  ASSERT_TRUE(ornu_test::run_python(R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
xyz = np.zeros((4, 3), np.float32)
nib.save(GiftiImage(darrays=[GiftiDataArray(xyz, intent='NIFTI_INTENT_POINTSET')]), sys.argv[1])
)",
                                    {no_tri})
                  .ok());
  const std::string garbage = dir.write("garbage.gii", "<?xml version=\"1.0\"?>\n<GIFTI><DataArray");
  const struct {
    std::string path;
    const char *message;
  } cases[] = {{at_n, "outside 0..24"},
               {negative, "outside 0..24"},
               {no_tri, "is not a surface"},
               {garbage, "is not a surface"},
               {dir.file("absent.gii"), "cannot be found"}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(c.path), nullptr) << c.path;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.path << ": " << err;
    EXPECT_NE(err.find(c.path), std::string::npos) << err;
  }
}

}  // namespace
