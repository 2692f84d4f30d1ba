// The README's example program, run as a user runs it on a surface list of
// two hemispheres (a FreeSurfer text surface and a GIFTI surface written by
// nibabel): it opens its viewer on the private server, sized by
// PLIV_Position_Original, and shows both surfaces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"

namespace {

// An icosahedron of radius 50 centred at (cx, 0, 0): 12 nodes, 20 faces.
struct Mesh {
  std::vector<double> xyz;
  std::vector<int> tri;
};
Mesh icosahedron(double cx) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0, s = 50.0 / std::sqrt(1.0 + t * t);
  const double v[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  Mesh m;
  for (const auto &p : v) m.xyz.insert(m.xyz.end(), {cx + p[0] * s, p[1] * s, p[2] * s});
  m.tri = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
           3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
  return m;
}

std::string freesurfer_text(const Mesh &m) {
  std::string out = "#!ascii icosahedron\n12 20\n";
  char line[128];
  for (size_t i = 0; i < m.xyz.size(); i += 3) {
    std::snprintf(line, sizeof line, "%f %f %f 0\n", m.xyz[i], m.xyz[i + 1], m.xyz[i + 2]);
    out += line;
  }
  for (size_t i = 0; i < m.tri.size(); i += 3)
    out += std::to_string(m.tri[i]) + " " + std::to_string(m.tri[i + 1]) + " " + std::to_string(m.tri[i + 2]) + " 0\n";
  return out;
}

std::string numbers(const std::vector<double> &v) {
  std::string s;
  for (double x : v) s += std::to_string(x) + " ";
  return s;
}

const char kWriteGifti[] = R"(
import sys, numpy as np, nibabel as nib
out = sys.argv[1]
xyz = np.array([float(x) for x in sys.argv[2].split()], np.float32).reshape(-1, 3)
tri = np.array([int(x) for x in sys.argv[3].split()], np.int32).reshape(-1, 3)
p = nib.gifti.GiftiDataArray(xyz, intent='NIFTI_INTENT_POINTSET', datatype='NIFTI_TYPE_FLOAT32')
t = nib.gifti.GiftiDataArray(tri, intent='NIFTI_INTENT_TRIANGLE', datatype='NIFTI_TYPE_INT32')
nib.save(nib.gifti.GiftiImage(darrays=[p, t]), out)
)";

// The surface list of the README.
const char kList[] =
    "Group = subj\n"
    "StateDef = ico\n"
    "\n"
    "NewSurface\n"
    "SurfaceFormat = ASCII\n"
    "SurfaceType = FreeSurfer\n"
    "SurfaceName = lh.ico.asc\n"
    "SurfaceState = ico\n"
    "EmbedDimension = 3\n"
    "Anatomical = Y\n"
    "LocalDomainParent = SAME\n"
    "\n"
    "NewSurface\n"
    "SurfaceType = GIFTI\n"
    "SurfaceName = rh.ico.gii\n"
    "SurfaceState = ico\n"
    "EmbedDimension = 3\n"
    "Anatomical = Y\n"
    "LocalDomainParent = SAME\n";

// The two hemispheres of the surface list in dir: lh.ico.asc (FreeSurfer
// text) and rh.ico.gii (GIFTI written by nibabel).
testing::AssertionResult write_hemispheres(const ornu_test::TempDir &dir) {
  if (!ornu_test::write_file(dir.file("lh.ico.asc"), freesurfer_text(icosahedron(-60))))
    return testing::AssertionFailure() << "cannot write lh.ico.asc";
  const Mesh rh = icosahedron(60);
  std::string tri_text;
  for (int i : rh.tri) tri_text += std::to_string(i) + " ";
  const ornu_test::RunResult g =
      ornu_test::run_python(kWriteGifti, {dir.file("rh.ico.gii"), numbers(rh.xyz), tri_text});
  if (!g.ok()) return testing::AssertionFailure() << g.out;
  return testing::AssertionSuccess();
}

TEST(SurfaceViewerExample, ShowsBothHemispheresOfTheList) {
  ORNU_REQUIRE_DISPLAY();
  ornu_test::TempDir dir("viewer_example");
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(write_hemispheres(dir));
  ASSERT_TRUE(ornu_test::write_file(dir.file("subj.spec"), kList));

  // The program's environment: the test's, with the window's place and size.
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.emplace_back("PLIV_Position_Original=10 10 420 360");
  ornu_test::RunOptions opt = ornu_test::error_to(ornu_test::ErrorStream::capture);
  opt.env = &env;
  opt.cwd = dir.path();
  const ornu_test::RunResult r = ornu_test::run_program(std::string(ORNU_BINARY_ROOT) + "/bin/surface_viewer_example",
                                                        {"subj.spec", "--once"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("surfaces shown: 2"), std::string::npos) << r.out << r.err;
}

// One surface file, or a predefined sphere, in place of a surface list: read
// as the programs' -i option reads it.
TEST(SurfaceViewerExample, ShowsOneSurfaceFileOrSphere) {
  ORNU_REQUIRE_DISPLAY();
  ornu_test::TempDir dir("viewer_example_one");
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(write_hemispheres(dir));
  for (const char *input : {"lh.ico.asc", "rh.ico.gii", "ld20"}) {
    ornu_test::RunOptions opt = ornu_test::error_to(ornu_test::ErrorStream::capture);
    opt.cwd = dir.path();
    const ornu_test::RunResult r = ornu_test::run_program(
        std::string(ORNU_BINARY_ROOT) + "/bin/surface_viewer_example", {input, "--once"}, opt);
    EXPECT_EQ(r.status, 0) << input << "\n" << r.err;
    EXPECT_NE(r.out.find("surfaces shown: 1"), std::string::npos) << input << "\n" << r.out << r.err;
  }
  // A name that is neither a surface list nor a surface: a clear refusal.
  ornu_test::RunOptions opt = ornu_test::error_to(ornu_test::ErrorStream::capture);
  opt.cwd = dir.path();
  const ornu_test::RunResult r = ornu_test::run_program(std::string(ORNU_BINARY_ROOT) + "/bin/surface_viewer_example",
                                                        {"missing.gii", "--once"}, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("could not show the surfaces of missing.gii"), std::string::npos) << r.err;
}

// Sizes below 1 pixel or beyond the screen, and places beyond X's limits,
// start the README's program all the same, with a notice.
TEST(SurfaceViewerExample, StartsWithSizesOutsideTheScreensLimits) {
  ORNU_REQUIRE_DISPLAY();
  ornu_test::TempDir dir("viewer_example");
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(ornu_test::write_file(dir.file("lh.ico.asc"), freesurfer_text(icosahedron(-60))));
  ASSERT_TRUE(ornu_test::write_file(dir.file("one.spec"), std::string(kList).substr(0, std::string(kList).find("\nNewSurface\nSurfaceType = GIFTI"))));
  for (const char *value : {"10 10 -5 -5", "10 10 40000 40000", "1e20 1e20"}) {
    SCOPED_TRACE(value);
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.emplace_back(std::string("PLIV_Position_Original=") + value);
    ornu_test::RunOptions opt = ornu_test::error_to(ornu_test::ErrorStream::capture);
    opt.env = &env;
    opt.cwd = dir.path();
    const ornu_test::RunResult r = ornu_test::run_program(
        std::string(ORNU_BINARY_ROOT) + "/bin/surface_viewer_example", {"one.spec", "--once"}, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("surfaces shown: 1"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.err.find("Warning PLIV_Position_Original"), std::string::npos) << r.err;
  }
}

// The README shows the program whole and the surface list it is run on.
TEST(SurfaceViewerExample, TheReadmeShowsTheProgramAndTheListWhole) {
  auto indented = [](const std::string &text) {
    std::string out, line;
    for (char c : text) {
      line += c;
      if (c != '\n') continue;
      out += line == "\n" ? line : "    " + line;
      line.clear();
    }
    return out;
  };
  const std::string readme = ornu_test::read_file(std::string(ORNU_SOURCE_ROOT) + "/README.md");
  const std::string program = ornu_test::read_file(std::string(ORNU_SOURCE_ROOT) + "/examples/surface_viewer.cpp");
  ASSERT_FALSE(program.empty());
  EXPECT_NE(readme.find(indented(program)), std::string::npos) << "the README's copy of examples/surface_viewer.cpp";
  EXPECT_NE(readme.find(indented(kList)), std::string::npos) << "the README's surface list";
}

}  // namespace
