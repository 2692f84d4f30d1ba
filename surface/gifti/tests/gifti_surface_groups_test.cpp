#include "surface/gifti/gifti_surface_groups.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_markup.h"
#include "tests/support/oracle.h"

namespace {

// Writes a GIFTI surface with nibabel: 4 nodes, 2 triangles (or the given
// triangle text), normals, metadata and a transform.
const char kMake[] = R"(
import sys, numpy as np, nibabel as nib
out, tris, dim = sys.argv[1], sys.argv[2], int(sys.argv[3])
xyz = np.array([[1,2,3],[4,5,6],[7,8,9],[-1,-2,-3.5]], np.float32)
tri = np.array([int(t) for t in tris.split(',')], np.int32).reshape(-1, dim)
nrm = np.array([[0,0,1],[0,1,0],[1,0,0],[0.5,0.5,0]], np.float32)
m = np.arange(16, dtype=float).reshape(4,4); m[3] = [0,0,0,1]
cs = nib.gifti.GiftiCoordSystem(3, 3, m)
p = nib.gifti.GiftiDataArray(xyz, intent='NIFTI_INTENT_POINTSET', datatype='NIFTI_TYPE_FLOAT32', coordsys=cs,
    meta=nib.gifti.GiftiMetaData({'AnatomicalStructurePrimary':'CortexLeft','GeometricType':'Anatomical'}))
t = nib.gifti.GiftiDataArray(tri, intent='NIFTI_INTENT_TRIANGLE', datatype='NIFTI_TYPE_INT32',
    meta=nib.gifti.GiftiMetaData({'TopologicalType':'Closed'}))
n = nib.gifti.GiftiDataArray(nrm, intent='NIFTI_INTENT_VECTOR', datatype='NIFTI_TYPE_FLOAT32')
nib.save(nib.gifti.GiftiImage(darrays=[t, p, n]), out)
)";

// Prints the arrays of a GIFTI file as nibabel reads them.
const char kShow[] = R"(
import sys, numpy as np, nibabel as nib
g = nib.load(sys.argv[1])
p = g.get_arrays_from_intent('NIFTI_INTENT_POINTSET')[0]
t = g.get_arrays_from_intent('NIFTI_INTENT_TRIANGLE')[0]
v = g.get_arrays_from_intent('NIFTI_INTENT_VECTOR')
print(' '.join('%g' % x for x in p.data.ravel()))
print(' '.join('%d' % x for x in t.data.ravel()))
print(' '.join('%g' % x for x in p.coordsys.xform.ravel()))
print(' '.join('%g' % x for x in v[0].data.ravel()) if v else '')
print(p.meta.get('AnatomicalStructurePrimary'), p.meta.get('AnatomicalStructureSecondary'), t.meta.get('TopologicalType'))
)";

std::vector<std::string> lines(const std::string &s) {
  std::vector<std::string> out;
  size_t a = 0;
  while (a < s.size()) {
    size_t b = s.find('\n', a);
    if (b == std::string::npos) b = s.size();
    out.push_back(s.substr(a, b - a));
    a = b + 1;
  }
  return out;
}

std::vector<double> column(NI_group *g, const char *name) {
  NI_element *nel = PLIV_FindNgrNamedElement(g, name);
  std::vector<double> v;
  if (!nel || nel->vec_num < 1) return v;
  for (int i = 0; i < nel->vec_len; ++i) {
    switch (nel->vec_type[0]) {
      case NI_FLOAT: v.push_back(static_cast<float *>(nel->vec[0])[i]); break;
      case NI_INT: v.push_back(static_cast<int *>(nel->vec[0])[i]); break;
      case NI_DOUBLE: v.push_back(static_cast<double *>(nel->vec[0])[i]); break;
      default: break;
    }
  }
  return v;
}

}  // namespace

TEST(GiftiSurfaceGroups, ReadsIntoRaiAndWritesBack) {
  ornu_test::TempDir dir;
  const std::string in = dir.file("in.surf.gii"), out = dir.file("out.surf.gii");
  ASSERT_TRUE(ornu_test::run_python(kMake, {in, "0,1,2,1,2,3", "3"}).ok());
  unsetenv("ORNU_GIFTI_IN_RAI");
  // The file is valid: nibabel's coordinate system on every array (the
  // triangles' included) brings no note from the GIFTI library.
  testing::internal::CaptureStderr();
  NI_group *g = ornu_open_gifti_surf(in.c_str(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(column(g, "Node_XYZ"), (std::vector<double>{-1, -2, 3, -4, -5, 6, -7, -8, 9, 1, 2, -3.5}));
  EXPECT_EQ(column(g, "Mesh_IJK"), (std::vector<double>{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(column(g, "Node_Normals"), (std::vector<double>{0, 0, 1, 0, -1, 0, -1, 0, 0, -0.5, -0.5, 0}));
  // D M D: m02 m03 m12 m13 m20 m21 change sign.
  EXPECT_EQ(column(g, "Coord_System"), (std::vector<double>{0, 1, -2, -3, 4, 5, -6, -7, -8, -9, 10, 11, 0, 0, 0, 1}));
  EXPECT_STREQ(PLIV_NI_AttrOfNamedElement(g, "Node_XYZ", "AnatomicalStructurePrimary"), "CortexLeft");
  EXPECT_STREQ(PLIV_NI_AttrOfNamedElement(g, "Node_XYZ", "AnatomicalStructureSecondary"), "Unknown");
  EXPECT_STREQ(PLIV_NI_AttrOfNamedElement(g, "Mesh_IJK", "TopologicalType"), "Closed");
  EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(g, "Node_XYZ", "N_Node"), 4);
  EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(g, "Mesh_IJK", "N_FaceSet"), 2);

  ASSERT_EQ(ornu_write_gifti_surf(g, out.c_str(), 1, 1), 1);
  EXPECT_EQ(ornu_write_gifti_surf(g, out.c_str(), 1, 1), 0);  // not silently replaced
  auto want = ornu_test::run_python(kShow, {in}), got = ornu_test::run_python(kShow, {out});
  ASSERT_TRUE(want.ok() && got.ok()) << got.err;
  const auto w = lines(want.out), h = lines(got.out);
  ASSERT_EQ(h.size(), 5u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(h[k], w[k]) << k;  // coordinates, triangles, transform
  EXPECT_EQ(h[3], "");                                          // no normals written
  EXPECT_EQ(h[4], "CortexLeft Unknown Closed");
  PLIV_FreeOrnuSurfaceObject(g);

  // In RAI mode everything crosses unchanged.
  setenv("ORNU_GIFTI_IN_RAI", "YES", 1);
  g = ornu_open_gifti_surf(in.c_str(), 1);
  unsetenv("ORNU_GIFTI_IN_RAI");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(column(g, "Node_XYZ")[0], 1.0);
  EXPECT_EQ(column(g, "Coord_System")[2], 2.0);
  PLIV_FreeOrnuSurfaceObject(g);

  // Headers only: counts without data.
  g = ornu_open_gifti_surf(in.c_str(), 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(PLIV_NI_intAttrOfNamedElement(g, "Node_XYZ", "N_Node"), 4);
  EXPECT_TRUE(column(g, "Node_XYZ").empty());
  PLIV_FreeOrnuSurfaceObject(g);
}

TEST(GiftiSurfaceGroups, RefusesBrokenMeshes) {
  ornu_test::TempDir dir;
  struct {
    const char *tris, *dim, *message;
  } cases[] = {{"0,1,4", "3", "outside 0..3"}, {"0,1,2,3", "4", "not N x 3"}};
  for (const auto &c : cases) {
    const std::string f = dir.file(std::string("bad") + c.dim + ".surf.gii");
    ASSERT_TRUE(ornu_test::run_python(kMake, {f, c.tris, c.dim}).ok());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ornu_open_gifti_surf(f.c_str(), 1), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find(f), std::string::npos);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(ornu_open_gifti_surf(dir.write("x.gii", "not xml").c_str(), 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a surface"), std::string::npos);
  // A group whose column does not hold the counted values is not written.
  NI_group *g = PLIV_NewOrnuSurfaceObject();
  PLIV_NI_set_int(PLIV_FindNgrNamedElement(g, "Node_XYZ"), "N_Node", 5);
  PLIV_NI_set_int(PLIV_FindNgrNamedElement(g, "Node_XYZ"), "NodeDim", 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ornu_write_gifti_surf(g, dir.file("never.gii").c_str(), 1, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to gimate"), std::string::npos);
  PLIV_FreeOrnuSurfaceObject(g);
}

// A GIFTI output is written beside its name and renamed into place: a name
// that exists in any form, a dangling link included, is replaced only with
// overwriting allowed, and then the link itself is replaced (its target is
// never created); a write that the disk cuts short fails and leaves the old
// file exactly as it was, with no temporary left behind.
TEST(GiftiSurfaceGroups, OutputsAreWrittenBesideTheNameAndRenamed) {
  ornu_test::TempDir dir;
  const std::string in = dir.file("in.surf.gii");
  ASSERT_TRUE(ornu_test::run_python(kMake, {in, "0,1,2,1,2,3", "3"}).ok());
  NI_group *g = ornu_open_gifti_surf(in.c_str(), 1);
  ASSERT_NE(g, nullptr);
  const std::string link = dir.file("link.surf.gii"), target = dir.file("target.surf.gii");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  THD_set_overwrite(0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ornu_write_gifti_surf(g, link.c_str(), 1, 1), 0);
  testing::internal::GetCapturedStderr();
  struct stat st;
  EXPECT_NE(lstat(target.c_str(), &st), 0) << "written through the link";
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  THD_set_overwrite(1);
  EXPECT_EQ(ornu_write_gifti_surf(g, link.c_str(), 1, 1), 1);
  EXPECT_NE(lstat(target.c_str(), &st), 0) << "written through the link";
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  const auto shown = ornu_test::run_python(kShow, {link});
  ASSERT_TRUE(shown.ok()) << shown.err;
  EXPECT_EQ(lines(shown.out)[1], "0 1 2 1 2 3");

  // A full disk (a file-size limit stands for it) in a child process.
  const std::string old_text = ornu_test::read_file(link);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {200, 200};
    setrlimit(RLIMIT_FSIZE, &lim);
    const int wrote = ornu_write_gifti_surf(g, link.c_str(), 1, 1);
    _exit(wrote == 1 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "a cut write reported as written: " << status;
  EXPECT_EQ(ornu_test::read_file(link), old_text);
  const auto left = ornu_test::run_program("/bin/ls", {"-A", dir.path()});
  EXPECT_EQ(left.out, "in.surf.gii\nlink.surf.gii\n");
  THD_set_overwrite(0);
  PLIV_FreeOrnuSurfaceObject(g);
}
