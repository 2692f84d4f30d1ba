// Surfaces from the command line and from surface list files, end to end: the
// shared options, the surface list records built from them and the loading of each
// entry through the loading engine, on FreeSurfer ASCII files written
// here, FreeSurfer binary and GIFTI files written by nibabel (whose own
// read-back is the oracle for the coordinates), surface list files written here and
// predefined spheres.  Also the engine's type rules and mesh checks, and
// the side and anatomical guesses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "surface/colour/dataset_loading.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/link/surface_io_args.h"
#include "surface/link/surface_list_from_args.h"
#include "surface/loading/auto_datasets.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "surface/tests/curvature_test_mesh.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

// Frees the surface at scope end unless the registry holds it, in which case the test frees it
// through g_vector and a second free here would be an error. The question is asked at destruction,
// so a holder has to go while the registry is still installed and before the registered surfaces
// are freed.
struct SOHolder {
  PLIV_SurfaceObject *SO = nullptr;
  ~SOHolder() {
    if (SO && !PLIV_SO_is_registered(SO)) PLIV_Free_Surface_Object(SO);
  }
};

// Parse, build the surface list records, load entry 0 of the first record.
struct Loaded {
  explicit Loaded(std::vector<std::string> a) : args(std::move(a)) {
    args.insert(args.begin(), "prog");
    // The pointers are taken after "prog" has gone in front, since the insertion may move the
    // strings and leave earlier pointers dangling. From here on args must stay unchanged, as argv
    // points into it.
    for (std::string &s : args) argv.push_back(s.data());
    testing::internal::CaptureStderr();
    ps = PLIV_Parse_IO_Args(int(argv.size()), argv.data(), "-spec;-i;-sv;-s;");
    specs = PLIV_IO_args_2_spec(ps, &n);
    // Entry 0 is loaded only when the arguments gave a record with at least one surface. Otherwise
    // SO() stays null, and err holds what the parser, the record builder and the loader printed.
    if (specs && n > 0 && specs[0].N_Surfs > 0) h.SO = PLIV_Load_Spec_Surf(&specs[0], 0, nullptr, 0);
    err = testing::internal::GetCapturedStderr();
  }
  // The fields of each record go before the array that holds the records. The surface in h is
  // released after this body, when the members are destroyed.
  ~Loaded() {
    for (int i = 0; i < n; ++i) PLIV_FreeSpecFields(&specs[i]);
    std::free(specs);
    PLIV_FreeGenericArgParse(ps);
  }
  PLIV_SurfaceObject *SO() const { return h.SO; }
  std::vector<std::string> args;
  std::vector<char *> argv;
  PLIV_GenericArgParse *ps = nullptr;
  PLIV_SurfSpecFile *specs = nullptr;
  int n = 0;
  SOHolder h;
  std::string err;
};

// Builds the FreeSurfer ASCII text: a comment line, the two counts, then one row per node and one
// per triangle, each closed by a 0. The vectors are flat, so 126 floats and 240 indices give the
// count line "42 80".
std::string fs_ascii(const std::vector<float> &nodes, const std::vector<int> &faces) {
  std::string s = "#!ascii version of a test surface\n";
  s += std::to_string(nodes.size() / 3) + " " + std::to_string(faces.size() / 3) + "\n";
  char buf[128];
  for (size_t i = 0; i < nodes.size(); i += 3) {
    // Six decimals are kept, so what is read back can differ from the mesh in the last digits; the
    // tests compare with a small tolerance for that reason.
    std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f 0\n", nodes[i], nodes[i + 1], nodes[i + 2]);
    s += buf;
  }
  for (size_t i = 0; i < faces.size(); i += 3)
    s += std::to_string(faces[i]) + " " + std::to_string(faces[i + 1]) + " " + std::to_string(faces[i + 2]) + " 0\n";
  return s;
}

// Writes the binary surface and the GIFTI file with nibabel and prints what
// nibabel reads back from each: the binary's coordinates, then the GIFTI's.
const char kNibabel[] = R"(
import sys, numpy as np, nibabel as nib
c = np.loadtxt(sys.argv[1], dtype=np.float32).reshape(-1, 3)
f = np.loadtxt(sys.argv[2], dtype=np.int32).reshape(-1, 3)
nib.freesurfer.write_geometry(sys.argv[3], c, f)
md = {'AnatomicalStructurePrimary': 'CortexRight', 'GeometricType': 'Anatomical'}
meta = nib.gifti.GiftiMetaData(md)
img = nib.gifti.GiftiImage()
img.add_gifti_data_array(nib.gifti.GiftiDataArray(c, intent='NIFTI_INTENT_POINTSET', datatype='NIFTI_TYPE_FLOAT32', meta=meta))
img.add_gifti_data_array(nib.gifti.GiftiDataArray(f, intent='NIFTI_INTENT_TRIANGLE', datatype='NIFTI_TYPE_INT32', coordsys=None))
nib.save(img, sys.argv[4])
bc, bf = nib.freesurfer.read_geometry(sys.argv[3])
g = nib.load(sys.argv[4])
gc = g.agg_data('NIFTI_INTENT_POINTSET')
print(' '.join('%.9g' % v for v in bc.ravel()))
print(' '.join('%.9g' % v for v in gc.ravel()))
)";

// The files and reference arrays are made once for the whole suite and shared by its tests, so a
// test may add files under new names but must leave the shared ones, nodes and faces alone. The
// oracles hold what nibabel reads back, which keeps the expected coordinates independent of the
// loader under test.
class SurfaceLoading : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new ornu_test::TempDir("surface_loading");
    curvature_test::Mesh m;
    // One subdivision of the icosahedron: 12 corners plus 30 edge midpoints make 42 nodes, and 20
    // faces times 4 make 80 triangles.
    curvature_test::icosphere(m, 1, 50.0f);  // 42 nodes, 80 triangles
    nodes = m.nodes;
    faces = m.faces;
    // All four files hold the same mesh, so a difference in guessed side or anatomy between them
    // can come only from the name.
    for (const char *name : {"lh.pial.asc", "lh.smoothwm.asc", "rh.inflated.asc", "both_RECO_inf.asc"})
      dir->write(name, fs_ascii(nodes, faces));
    std::string ctext, ftext;
    // One number per line; the script folds them back into rows of three.
    for (float v : nodes) ctext += std::to_string(v) + "\n";
    for (int v : faces) ftext += std::to_string(v) + "\n";
    dir->write("c.txt", ctext);
    dir->write("f.txt", ftext);
    const ornu_test::RunResult r = ornu_test::run_python(
        kNibabel, {dir->file("c.txt"), dir->file("f.txt"), dir->file("rh.white"), dir->file("x.gii")});
    ASSERT_TRUE(r.ok()) << r.out;
    // The first output line belongs to the binary surface and the rest to the GIFTI file, so the
    // first newline separates the two oracles.
    const size_t cut = r.out.find('\n');
    bin_oracle = ornu_test::parse_numbers(r.out.substr(0, cut));
    gii_oracle = ornu_test::parse_numbers(r.out.substr(cut + 1));
  }
  static void TearDownTestSuite() { delete dir; }
  static std::string f(const char *name) { return dir->file(name); }

  // sign_xy -1: a GIFTI file, whose x and y are negated into the RAI of memory.
  static void expect_nodes(const PLIV_SurfaceObject *SO, const std::vector<double> &want, float sign_xy = 1.0f) {
    // The sizes are compared first, because the loop indexes NodeList by the length of want.
    ASSERT_EQ(size_t(SO->N_Node) * 3, want.size());
    // k % 3 is the axis. x and y take the sign and z does not, so with sign_xy -1 a file point
    // (10, 20, 30) is expected in memory as (-10, -20, 30).
    for (size_t k = 0; k < want.size(); ++k)
      ASSERT_FLOAT_EQ(SO->NodeList[k], (k % 3 < 2 ? sign_xy : 1.0f) * float(want[k])) << k;
  }
  static void expect_faces(const PLIV_SurfaceObject *SO) {
    // A fatal check, since the next line reads faces.size() indices from FaceSetList, which holds
    // that many only if the counts agree.
    ASSERT_EQ(size_t(SO->N_FaceSet) * 3, faces.size());
    EXPECT_EQ(std::vector<int>(SO->FaceSetList, SO->FaceSetList + faces.size()), faces);
  }

  // Created in SetUpTestSuite and deleted in TearDownTestSuite, so the directory lasts for all
  // tests of the suite, including those further down in the other namespace block.
  static inline ornu_test::TempDir *dir = nullptr;
  static inline std::vector<float> nodes;
  static inline std::vector<int> faces;
  static inline std::vector<double> bin_oracle, gii_oracle;
};

// Follows one file from the option to the finished surface: geometry first, then the names and
// defaults given to a surface that comes from no list file, then what is worked out from the file
// name and the coordinates.
TEST_F(SurfaceLoading, FreeSurferAsciiFromTheCommandLine) {
  Loaded a({"-i_fs", f("lh.pial.asc")});
  ASSERT_NE(a.SO(), nullptr) << a.err;
  const PLIV_SurfaceObject *SO = a.SO();
  EXPECT_EQ(SO->FileType, PLIV_FREE_SURFER);
  EXPECT_EQ(SO->FileFormat, PLIV_ASCII);
  ASSERT_EQ(SO->N_Node, 42);
  for (int k = 0; k < 3 * 42; ++k) ASSERT_NEAR(SO->NodeList[k], nodes[k], 1e-5f);
  expect_faces(SO);
  EXPECT_EQ(SO->normdir, 1);
  EXPECT_STREQ(SO->Label, "lh.pial.asc");
  EXPECT_STREQ(SO->State, "iS_0");
  EXPECT_STREQ(SO->Group, "DefGroup");
  EXPECT_STREQ(SO->LocalDomainParent, "SAME");
  // Both this and AnatCorrect are guessed from the name: "lh" gives left and "pial" gives
  // anatomical.
  EXPECT_EQ(SO->Side, PLIV_LEFT);
  EXPECT_EQ(SO->AnatCorrect, 1);
  // Decided by the coordinates, not by the name: all nodes lie at radius 50, so a file called pial
  // still counts as a sphere.
  EXPECT_EQ(SO->isSphere, 1);
  EXPECT_NEAR(SO->SphereRadius, 50.0f, 0.01f);
  EXPECT_NE(SO->NodeNormList, nullptr);
  // The same pointer, not a second array, so a change to NodeList shows in both.
  EXPECT_EQ(SO->glar_NodeList, SO->NodeList);
  ASSERT_NE(SO->idcode_str, nullptr);

  // The same file gives the same identifier; the metrics Velmora asks for.
  Loaded again({"-i_fs", f("lh.pial.asc")});
  ASSERT_NE(again.SO(), nullptr);
  EXPECT_STREQ(again.SO()->idcode_str, SO->idcode_str);
  // The edge list is asked for by name, and the call leaves it in EL on the surface.
  ASSERT_TRUE(PLIV_Mensoral(again.SO(), "EdgeList", nullptr));
  ASSERT_NE(again.SO()->EL, nullptr);
  // In a closed mesh two triangles share each edge, so 80 * 3 / 2 = 120.
  EXPECT_EQ(again.SO()->EL->N_Unique_Edges, 120);
}

// The same mesh through two other readers. FreeSurfer coordinates must arrive as nibabel reads
// them, while GIFTI coordinates arrive with x and y negated.
TEST_F(SurfaceLoading, FreeSurferBinaryAndGiftiMatchNibabel) {
  Loaded b({"-i_fs", f("rh.white")});
  ASSERT_NE(b.SO(), nullptr) << b.err;
  // The option names a type but no format; the binary form is recognised from the file.
  EXPECT_EQ(b.SO()->FileFormat, PLIV_BINARY_BE);
  expect_nodes(b.SO(), bin_oracle);
  expect_faces(b.SO());
  EXPECT_EQ(b.SO()->Side, PLIV_RIGHT);
  EXPECT_EQ(b.SO()->AnatCorrect, 1);

  // Plain -i names no type, so here it comes from the ".gii" ending.
  Loaded g({"-i", f("x.gii")});
  ASSERT_NE(g.SO(), nullptr) << g.err;
  EXPECT_EQ(g.SO()->FileType, PLIV_GIFTI);
  expect_nodes(g.SO(), gii_oracle, -1.0f);
  expect_faces(g.SO());
  // Negating x and y together is a half turn about z, which keeps the winding, so the normals
  // still point outward.
  EXPECT_EQ(g.SO()->normdir, 1);        // outward icosphere
  EXPECT_EQ(g.SO()->Side, PLIV_RIGHT);  // from the file's metadata
  EXPECT_EQ(g.SO()->AnatCorrect, 1);    // geometric type "Anatomical"
  EXPECT_STREQ(g.SO()->State, "iS_0");  // the entry's state replaces the reader's
}

// "ld20" is a name to build from, with no file behind it.
TEST_F(SurfaceLoading, PredefinedSphere) {
  Loaded a({"-i", "ld20"});
  ASSERT_NE(a.SO(), nullptr) << a.err;
  EXPECT_EQ(a.SO()->FileType, PLIV_PREDEFINED);
  // Node and face counts agree with a closed triangle mesh of a sphere: 8000 / 2 + 2 = 4002.
  EXPECT_EQ(a.SO()->N_Node, 4002);
  EXPECT_EQ(a.SO()->N_FaceSet, 8000);
  EXPECT_EQ(a.SO()->normdir, 1);
  EXPECT_STREQ(a.SO()->Label, "ld20");
  Loaded b({"-i", "ld20"});
  ASSERT_NE(b.SO(), nullptr);
  EXPECT_STRNE(a.SO()->idcode_str, b.SO()->idcode_str);  // built surfaces get fresh identifiers
}

// Puts the wanted surface second in the list, so a selector that was ignored would load the binary
// rh.white as entry 0 and fail the format check below.
TEST_F(SurfaceLoading, SpecFileWithSelector) {
  dir->write("subj_lh.spec",
             "Group = subj\nStateDef = pial\nStateDef = white\n\n"
             "NewSurface\nSurfaceFormat = BINARY\nSurfaceType = FreeSurfer\nSurfaceName = rh.white\n"
             "SurfaceState = white\nEmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = SAME\n\n"
             "NewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\nSurfaceName = lh.pial.asc\n"
             "SurfaceState = pial\nEmbedDimension = 3\nLocalDomainParent = SAME\nHemisphere = B\n"
             "SurfaceLabel = the_pial\n");
  Loaded a({"-spec", f("subj_lh.spec"), "-surf_A", "pial"});
  ASSERT_NE(a.SO(), nullptr) << a.err;
  ASSERT_EQ(a.n, 1);
  // The selector cuts the record down to the chosen entry, which is why entry 0 is the pial
  // surface.
  EXPECT_EQ(a.specs[0].N_Surfs, 1);
  EXPECT_EQ(a.SO()->FileFormat, PLIV_ASCII);
  EXPECT_EQ(a.SO()->N_Node, 42);
  EXPECT_STREQ(a.SO()->Label, "the_pial");
  EXPECT_STREQ(a.SO()->State, "pial");
  EXPECT_STREQ(a.SO()->Group, "subj");
  // Hemisphere = B in the list wins over the "lh" in the file name.
  EXPECT_EQ(a.SO()->Side, PLIV_LR);
  EXPECT_STREQ(a.specs[0].AnatCorrect[0], "Y");  // filled in from the file name
  EXPECT_EQ(std::string(a.SO()->SpecFile.Path), dir->path() + "/");
  EXPECT_STREQ(a.SO()->SpecFile.FileName, "subj_lh.spec");
}

// Four failures at different points: a listed file that does not exist, a mesh without triangles,
// an index out of range, and a file of another type. None may give a surface, and each must name
// the file at fault.
TEST_F(SurfaceLoading, FailuresNameTheProblem) {
  dir->write("gone.spec",
             "Group = g\nStateDef = s\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\n"
             "SurfaceName = lh.gone.asc\nSurfaceState = s\n");
  dir->write("nofaces.asc", "#!ascii\n3 0\n0 0 0 0\n1 0 0 0\n0 1 0 0\n");
  // With 3 nodes the valid indices are 0 to 2, so the 3 in the single triangle is one too high.
  dir->write("badindex.asc", "#!ascii\n3 1\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 1 3 0\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-spec", f("gone.spec")}, "lh.gone.asc"},
      {{"-i_fs", f("nofaces.asc")}, "nofaces.asc"},
      {{"-i_fs", f("badindex.asc")}, "badindex.asc"},
      {{"-i_fs", f("x.gii")}, "x.gii"},  // a GIFTI file is no FreeSurfer surface
  };
  for (const Case &c : cases) {
    Loaded a(c.args);
    EXPECT_EQ(a.SO(), nullptr) << c.args[1];
    // Looks for the file name alone and leaves the wording of the messages open.
    EXPECT_NE(a.err.find(c.message), std::string::npos) << c.args[1] << ": " << a.err;
  }
}

// Entry-level rules: type and format words, precedence, refusals.
TEST_F(SurfaceLoading, TypeAndFormatWordsOfAnEntry) {
  PLIV_SurfSpecFile spec;
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  spec.N_Surfs = 1;
  // One existing file goes into the single name and into both names of the two-file scheme, so a
  // failing row is due to its type and format words and not to an empty or missing name.
  std::snprintf(spec.SurfFileName[0], PLIV_SPEC_NAME_SIZE, "%s", f("lh.smoothwm.asc").c_str());
  std::snprintf(spec.CoordFile[0], PLIV_SPEC_NAME_SIZE, "%s", f("lh.smoothwm.asc").c_str());
  std::snprintf(spec.TopoFile[0], PLIV_SPEC_NAME_SIZE, "%s", f("lh.smoothwm.asc").c_str());
  std::snprintf(spec.State[0], PLIV_SPEC_TEXT_SIZE, "s");
  std::snprintf(spec.Group[0], PLIV_SPEC_TEXT_SIZE, "g");
  spec.EmbedDim[0] = 3;
  // Rows share one record and change its type and format words. The words are case-sensitive:
  // "FreeSurfer" loads and "freesurfer" is unknown. "XML_ASCII_SURF" loads this ASCII file while
  // plain "XML" does not.
  struct Case {
    const char *type, *format;
    bool loads;
    const char *message;
  } cases[] = {
      {"FreeSurfer", "XML_ASCII_SURF", true, ""},
      {"FreeSurfer", "XML", false, "could not load SO"},
      {"freesurfer", "ASCII", false, "Unknown SurfaceFormat freesurfer."},
      {"FreeSurfer1D", "BINARY", false, "Only ASCII allowed for 1D files."},  // 1D comes first
      {"SureFit", "BINARY", false, "Only ASCII surfaces can be read for now."},
      {"GenericInventor", "BINARY", false, "Only ASCII surfaces can be read for now."},
  };
  for (const Case &c : cases) {
    std::snprintf(spec.Type[0], PLIV_SPEC_TEXT_SIZE, "%s", c.type);
    std::snprintf(spec.Format[0], PLIV_SPEC_TEXT_SIZE, "%s", c.format);
    testing::internal::CaptureStderr();
    // Declared inside the loop so that each row's surface is freed before the next load.
    SOHolder h;
    h.SO = PLIV_Load_Spec_Surf(&spec, 0, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.SO != nullptr, c.loads) << c.type << " " << c.format << ": " << err;
    // An empty message is found at position 0 of every string, so for the row that loads this
    // checks nothing about the output.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.type << ": " << err;
    if (h.SO) {
      EXPECT_EQ(h.SO->Side, PLIV_LEFT);
    }
  }
  // ASCII this time, since BINARY was refused in the table before a volume parent could matter.
  // What stops the load now is the volume name in the third argument.
  std::snprintf(spec.Type[0], PLIV_SPEC_TEXT_SIZE, "GenericInventor");
  std::snprintf(spec.Format[0], PLIV_SPEC_TEXT_SIZE, "ASCII");
  testing::internal::CaptureStderr();
  SOHolder h;
  h.SO = PLIV_Load_Spec_Surf(&spec, 0, "vol+orig", 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(h.SO, nullptr);
  EXPECT_NE(err.find("Parent volumes are not supported for generic inventor surfaces"), std::string::npos);
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));
}

TEST_F(SurfaceLoading, SideAndAnatomyGuessesFromFileNames) {
  // The table pairs a name with the side and the anatomical letter expected from it. "lh" and "rh"
  // decide the side, and a name starting with "both" gives no side at all.
  struct Case {
    const char *file;
    int side;
    const char *anat;
  } cases[] = {
      {"lh.pial.asc", PLIV_LEFT, "Y"}, {"rh.inflated.asc", PLIV_RIGHT, "N"}, {"both_RECO_inf.asc", PLIV_NO_SIDE, "N"}};
  for (const Case &c : cases) {
    PLIV_SurfSpecFile spec;
    // A new record for each file, because the load writes its anatomical guess into the record and
    // an earlier answer would otherwise stand for the next file.
    ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
    spec.N_Surfs = 1;
    std::snprintf(spec.Type[0], PLIV_SPEC_TEXT_SIZE, "FreeSurfer");
    std::snprintf(spec.Format[0], PLIV_SPEC_TEXT_SIZE, "ASCII");
    std::snprintf(spec.SurfFileName[0], PLIV_SPEC_NAME_SIZE, "%s", f(c.file).c_str());
    std::snprintf(spec.Hemisphere[0], PLIV_SPEC_TEXT_SIZE, "left");  // lower case does not decide
    spec.EmbedDim[0] = 3;
    testing::internal::CaptureStderr();
    SOHolder h;
    h.SO = PLIV_Load_Spec_Surf(&spec, 0, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(h.SO, nullptr) << err;
    EXPECT_EQ(h.SO->Side, c.side) << c.file;
    // The guess reaches both places: the letter in the record's entry and the matching 1 or 0 on
    // the surface.
    EXPECT_STREQ(spec.AnatCorrect[0], c.anat) << c.file;
    EXPECT_EQ(h.SO->AnatCorrect, c.anat[0] == 'Y' ? 1 : 0) << c.file;
    EXPECT_TRUE(PLIV_FreeSpecFields(&spec));
  }
}

// Calls the engine directly, below the list records. Type 0 asks it to guess from the name, which
// works for x.gii and fails for c.txt, while a type given by the caller is held against the file.
TEST_F(SurfaceLoading, EngineTypeRules) {
  // loaded_type counts only in rows that load, so the failing rows leave it 0. The inventor and
  // BYU rows get as far as their readers, which then fail on the contents of a FreeSurfer file.
  struct Case {
    std::string name;
    int type;
    bool loads;
    int loaded_type;
    const char *message;
  } cases[] = {
      {f("x.gii"), 0, true, PLIV_GIFTI, "Surface type not specified.\nFormat appears to be GIFTI"},
      {f("x.gii"), PLIV_FREE_SURFER, false, 0, "Warning Warning ZRK!!!"},
      {f("lh.pial.asc"), PLIV_CMAP_SURF, false, 0, "SO_FileType not supported"},
      {f("lh.pial.asc"), 16, false, 0, "SO_FileType not supported"},
      {f("c.txt"), 0, false, 0, "SO_FileType not supported"},
      {"not_a_sphere", PLIV_PREDEFINED, false, 0, "0 nodes or 0 facesets."},
      {f("lh.pial.asc"), PLIV_GENERIC_INVENTOR, false, 0, "Could not find specified starting sequence"},
      {f("lh.pial.asc"), PLIV_BYU, false, 0, "Failed to read PART_NUM of"},
      {f("lh.pial.asc"), PLIV_FREE_SURFER, false, 0, "Format not supported."},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    SOHolder h;
    // No row states a format. GIFTI loads without one, but the last row shows that a FreeSurfer
    // surface is refused until the caller says which format it has.
    h.SO = PLIV_Load_Surface_Object_eng(c.name.c_str(), c.type, PLIV_FORMAT_NOT_SPECIFIED, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.SO != nullptr, c.loads) << c.name << " " << c.type << ": " << err;
    if (h.SO) {
      EXPECT_EQ(h.SO->FileType, c.loaded_type);
    }
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << " " << c.type << ": " << err;
  }
}

TEST_F(SurfaceLoading, TemplateSurfaceNameResolvesToItsFile) {
  // The template is a directory below the one ORNU_TTAPATH will name, holding a surface, a list
  // file and a volume file. "TT_N27:lh:pial" then leads through TT_N27_lh.spec to the entry whose
  // state is pial.
  ASSERT_EQ(ornu_test::run_program("/bin/mkdir", {"-p", f("pliv_TT_N27")}).status, 0);
  dir->write("pliv_TT_N27/lh.pial.asc", fs_ascii(nodes, faces));
  // The file has to exist to be picked as the volume parent, but its text is no dataset, so
  // loading its attributes fails.
  dir->write("pliv_TT_N27/TT_N27_SurfVol.nii", "x\n");
  dir->write("pliv_TT_N27/TT_N27_lh.spec",
             "Group = TT\nStateDef = pial\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\n"
             "SurfaceName = lh.pial.asc\nSurfaceState = pial\n");
  setenv("ORNU_TTAPATH", dir->path().c_str(), 1);
  testing::internal::CaptureStderr();
  SOHolder h;
  // The template's file decides the type, whatever the caller said.
  h.SO = PLIV_Load_Surface_Object_eng("TT_N27:lh:pial", PLIV_GIFTI, PLIV_ASCII, nullptr, 0);
  // The type guess of a template name is the guess of the file it names.
  const int guessed = PLIV_GuessSurfFormatFromExtension("TT_N27:lh:pial", nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(guessed, PLIV_FREE_SURFER);
  // Unset only after the guess, which resolves the template name too, and before the next fatal
  // ASSERT, which could leave the test with the variable still set for those that follow.
  unsetenv("ORNU_TTAPATH");
  ASSERT_NE(h.SO, nullptr) << err;
  EXPECT_EQ(h.SO->FileType, PLIV_FREE_SURFER);
  // The surface carries the name of the file that was found, not the template name it was asked
  // for by.
  EXPECT_STREQ(h.SO->Name.FileName, "lh.pial.asc");
  // The caller said GIFTI and the file is FreeSurfer, yet the mismatch warning seen in
  // EngineTypeRules must not come, because the template settles the type first.
  EXPECT_EQ(err.find("ZRK"), std::string::npos) << err;
  // The template's surface volume is the volume parent; this one is no
  // dataset, so the surface stays unaligned.
  EXPECT_NE(err.find("Failed to load parent volume attributes."), std::string::npos) << err;
  EXPECT_EQ(h.SO->VolPar, nullptr);
  EXPECT_EQ(h.SO->PLIV_VolPar_Aligned, 0);
  // A type was given, though a wrong one, so the notice about a missing type stays away.
  EXPECT_EQ(err.find("Surface type not specified."), std::string::npos) << err;
  // With no type given, the type notice comes for a template name too.
  setenv("ORNU_TTAPATH", dir->path().c_str(), 1);
  testing::internal::CaptureStderr();
  SOHolder u;
  u.SO = PLIV_Load_Surface_Object_eng("TT_N27:lh:pial", 0, PLIV_ASCII, nullptr, 0);
  const std::string uerr = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_TTAPATH");
  ASSERT_NE(u.SO, nullptr) << uerr;
  EXPECT_NE(uerr.find("Surface type not specified.\nFormat appears to be FreeSurfer"), std::string::npos) << uerr;
  // A template's spec name is no predefined surface to build: printed under
  // the error header, not logged.
  DList *log = PLIV_CreateMessageList();
  // An empty log of the test's own is installed, so a message that was logged instead of printed
  // would show up in log->size.
  PLIV_set_message_log(log);
  setenv("ORNU_TTAPATH", dir->path().c_str(), 1);
  testing::internal::CaptureStderr();
  SOHolder s;
  s.SO = PLIV_Load_Surface_Object_eng("TT_N27:lh", PLIV_PREDEFINED, PLIV_ASCII, nullptr, 0);
  const std::string serr = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_TTAPATH");
  EXPECT_EQ(s.SO, nullptr);
  EXPECT_NE(serr.find("--     Error PLIV_Load_Surface_Object_eng ("), std::string::npos) << serr;
  EXPECT_NE(serr.find("Not ready for typ 3 on TT_N27:lh\n"), std::string::npos) << serr;
  EXPECT_EQ(log->size, 0);
  // Detached before the list is destroyed, so that later messages are not written to freed memory.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

// A volume parent written by nibabel: its header becomes the surface's
// volume parent and the FreeSurfer coordinates (L-P-I order) are brought
// into R-A-I order; a sphere is left where it is.
TEST_F(SurfaceLoading, VolumeParentAlignsTheSurface) {
  const std::string vol = f("parent.nii");
  // The volume has 5, 6 and 7 voxels along its axes, all different, so a swapped dimension would
  // show in the nx and nz checks.
  const ornu_test::RunResult r = ornu_test::run_python(
      "import sys, numpy as np, nibabel as nib\n"
      "aff = np.array([[2.,0,0,-30],[0,3.,0,-40],[0,0,4.,-50],[0,0,0,1]])\n"
      "nib.save(nib.Nifti1Image(np.zeros((5,6,7), np.int16), aff), sys.argv[1])\n",
      {vol});
  ASSERT_TRUE(r.ok()) << r.out;
  std::vector<float> squashed = nodes;  // an ellipsoid: no sphere
  // Starting at 2 in steps of 3 visits the z values. Halving them leaves radii between 25 and 50,
  // so the mesh no longer passes for a sphere.
  for (size_t k = 2; k < squashed.size(); k += 3) squashed[k] *= 0.5f;
  dir->write("lh.squashed.asc", fs_ascii(squashed, faces));
  struct {
    const char *file;
    const std::vector<float> *xyz;
    float sign_xy;  // what alignment does to x and y
  } cases[] = {{"lh.squashed.asc", &squashed, -1.0f}, {"lh.pial.asc", &nodes, 1.0f}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    SOHolder h;
    // Both files go through the same call with the same volume, so the shape is what decides
    // whether the coordinates turn.
    h.SO = PLIV_Load_Surface_Object_eng(f(c.file).c_str(), PLIV_FREE_SURFER, PLIV_ASCII, vol.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(h.SO, nullptr) << err;
    ASSERT_NE(h.SO->VolPar, nullptr) << err;
    EXPECT_EQ(h.SO->VolPar->nx, 5);
    EXPECT_EQ(h.SO->VolPar->nz, 7);
    // The sphere is marked as aligned as well, although its coordinates stay as they were.
    EXPECT_EQ(h.SO->PLIV_VolPar_Aligned, 1) << err;
    // sign_xy also tells the rows apart: +1 marks the sphere, -1 the ellipsoid.
    EXPECT_EQ(h.SO->isSphere, c.sign_xy > 0 ? 1 : 0) << c.file;
    const std::vector<float> &want = *c.xyz;
    ASSERT_EQ(size_t(h.SO->N_Node) * 3, want.size());
    // z is expected unchanged in both rows; x and y take the row's sign, so an ellipsoid node (10,
    // 20, 5) becomes (-10, -20, 5).
    for (size_t k = 0; k < want.size(); ++k)
      ASSERT_NEAR(h.SO->NodeList[k], (k % 3 == 2 ? 1.0f : c.sign_xy) * want[k], 1e-4) << c.file << " " << k;
  }
}

TEST_F(SurfaceLoading, MirroredLoadRecomputesNormals) {
  // The variable has to be set while the surface loads and is cleared right after, ahead of the
  // fatal check, so that other tests load unmirrored.
  setenv("PLIV_FLIP_X_COORD", "YES", 1);
  SOHolder h;
  h.SO = PLIV_Load_Surface_Object_eng(f("x.gii").c_str(), PLIV_GIFTI, 0, nullptr, 0);
  unsetenv("PLIV_FLIP_X_COORD");
  ASSERT_NE(h.SO, nullptr);
  const PLIV_SurfaceObject *SO = h.SO;
  // The file's x is negated into RAI, then mirrored back.
  for (int i = 0; i < SO->N_Node; ++i) ASSERT_FLOAT_EQ(SO->NodeList[3 * i], float(gii_oracle[3 * i]));
  // Mirroring one axis changes the handedness of the mesh, so the outward 1 that x.gii gives in
  // the plain load becomes -1.
  EXPECT_EQ(SO->normdir, -1);
  // The mirror reverses the winding: the recomputed normals point inward,
  // as normdir says (normals kept from before the mirror would not).
  ASSERT_NE(SO->NodeNormList, nullptr);
  for (int i = 0; i < SO->N_Node; ++i) {
    double dot = 0;
    // On a sphere the vector from the centre to a node points outward, so a negative product with
    // the node's normal means that the normal points inward.
    for (int k = 0; k < 3; ++k) dot += double(SO->NodeNormList[3 * i + k]) * (SO->NodeList[3 * i + k] - SO->Center[k]);
    ASSERT_LT(dot, 0.0) << i;
  }
}

TEST(SurfaceFileName, TwoFileAndOneFileNames) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  // A two-file type. As long as neither name is set there is nothing to join, and the result is
  // null.
  SO->FileType = PLIV_VEC;
  EXPECT_EQ(PLIV_SurfaceFileName(SO, false), nullptr);
  // Heap copies made with strdup, because the object takes its names over and releases them with
  // itself; string literals could not be freed.
  SO->Name_coord = {strdup("d/"), strdup("a.1D.coord")};
  SO->Name_topo = {strdup("e/"), strdup("a.1D.topo")};
  // The two names are joined by "__", and the flag puts each one's directory in front. The caller
  // frees the result.
  char *a = PLIV_SurfaceFileName(SO, false), *b = PLIV_SurfaceFileName(SO, true);
  EXPECT_STREQ(a, "a.1D.coord__a.1D.topo");
  EXPECT_STREQ(b, "d/a.1D.coord__e/a.1D.topo");
  std::free(a);
  std::free(b);
  SO->FileType = PLIV_GIFTI;
  // The type decides which names are used: the coordinate and topology names are still set, but
  // for GIFTI the single name is returned.
  SO->Name = {strdup("./"), strdup("x.gii")};
  a = PLIV_SurfaceFileName(SO, true);
  EXPECT_STREQ(a, "./x.gii");
  std::free(a);
  PLIV_Free_Surface_Object(SO);
}

// A stand-in vector: loaded surfaces are registered and owned there.
std::vector<PLIV_SurfaceObject *> g_vector;
// The length of g_vector as the loader sees it through N_dov. add_to_vector keeps the two in step,
// and a test that clears one must reset the other.
int g_count = 0;
// Gives out the address of the counter and a null list. That is enough, because the other two
// functions ignore the list they are passed and work on g_vector.
PLIV_DO *common_vector(int **N_dov) {
  *N_dov = &g_count;
  return nullptr;
}
// Accepts do_type 1 and nothing else, since the object is cast to a surface without a further
// check. After the push the surface belongs to g_vector and the test has to free it.
bool add_to_vector(PLIV_DO *, int *N_dov, void *object, int do_type, int) {
  if (do_type != 1) return false;
  g_vector.push_back(static_cast<PLIV_SurfaceObject *>(object));
  *N_dov = int(g_vector.size());
  return true;
}
// Searches by identifier and gives null when none matches, which is how a surface counts as not
// registered. Every surface in the vector needs an identifier, as strcmp reads it.
PLIV_SurfaceObject *find_in_vector(PLIV_DO *, int, const char *id) {
  for (PLIV_SurfaceObject *SO : g_vector)
    if (std::strcmp(SO->idcode_str, id) == 0) return SO;
  return nullptr;
}

TEST_F(SurfaceLoading, LoadedSurfacesAreRegistered) {
  PLIV_UpcallScope upcalls;
  // Puts the three functions above in as the registry, so that loaded surfaces land in g_vector.
  upcalls.edit([](PLIV_ObjectRegistry &r) { r = {common_vector, add_to_vector, find_in_vector}; });
  {
    // The inner block ends both holders while the registry can still answer. The first surface is
    // registered and left alone; the second is freed by its holder.
    Loaded a({"-i_fs", f("lh.pial.asc")});
    ASSERT_NE(a.SO(), nullptr);
    EXPECT_TRUE(PLIV_SO_is_registered(a.SO()));
    Loaded twice({"-i_fs", f("lh.pial.asc")});  // same identity: stays with the caller
    ASSERT_NE(twice.SO(), nullptr);
    EXPECT_FALSE(PLIV_SO_is_registered(twice.SO()));
    // The second load has the identifier of the first and is not added, so the vector keeps one
    // entry.
    EXPECT_EQ(g_vector.size(), 1u);
  }
  // Runs after the holders are gone, since they look at the surfaces. The globals outlive the test
  // and are emptied for the next one.
  for (PLIV_SurfaceObject *SO : g_vector) PLIV_Free_Surface_Object(SO);
  g_vector.clear();
  g_count = 0;
}

}  // namespace

namespace {

// A whole surface list into the vector: a domain parent, a surface mapped onto it
// by file name, and a second copy of the parent.
TEST_F(SurfaceLoading, SpecIntoTheObjectVector) {
  // Three entries give two objects. The third block names the file of the first again, so it gets
  // the same identifier and is found in the vector instead of being added.
  dir->write("two.spec",
             "Group = subj\nStateDef = smoothwm\nStateDef = pial\n"
             "NewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\nSurfaceName = lh.smoothwm.asc\n"
             "SurfaceState = smoothwm\nLocalDomainParent = SAME\n"
             "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = lh.pial.asc\nSurfaceState = pial\nLocalDomainParent = lh.smoothwm.asc\n"
             // the last block takes its type over from the one before
             "NewSurface\nSurfaceName = lh.smoothwm.asc\nSurfaceState = smoothwm\nLocalDomainParent = SAME\n");
  PLIV_UpcallScope upcalls;
  upcalls.edit([](PLIV_ObjectRegistry &r) { r = {common_vector, add_to_vector, find_in_vector}; });
  PLIV_SurfSpecFile spec;
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Read_SpecFile(f("two.spec").c_str(), &spec)) << testing::internal::GetCapturedStderr();
  // The engine appends through the registry and reports the new length in g_count.
  const bool ok = PLIV_LoadSpec_eng(&spec, nullptr, &g_count, nullptr, 0, PLIV_Mensoral_dset_list());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ok) << err;
  ASSERT_EQ(g_vector.size(), 2u) << err;
  PLIV_SurfaceObject *parent = g_vector[0], *mapped = g_vector[1];
  EXPECT_STREQ(parent->Name.FileName, "lh.smoothwm.asc");
  EXPECT_STREQ(mapped->Name.FileName, "lh.pial.asc");
  ASSERT_NE(mapped->LocalDomainParentID, nullptr);
  // The list gives the parent as a file name; the loader turns it into the identifier of the
  // surface already registered.
  EXPECT_STREQ(mapped->LocalDomainParentID, parent->idcode_str);
  ASSERT_NE(parent->EL, nullptr);
  EXPECT_EQ(mapped->EL, parent->EL);  // same mesh: shared from the parent
  EXPECT_EQ(mapped->MF, parent->MF);
  ASSERT_NE(mapped->MeshAxis, nullptr);  // every mapped surface gets its mesh axis, hidden
  EXPECT_EQ(mapped->ShowMeshAxis, 0);
  EXPECT_NE(err.find("is in dov already as"), std::string::npos) << err;
  // These compare addresses, not text: the record borrows the identifier strings of the surfaces,
  // and the duplicate third entry points to that of the first. The record's identifiers are
  // therefore valid only as long as the surfaces live.
  EXPECT_EQ(spec.IDcode[2], parent->idcode_str);
  EXPECT_EQ(spec.IDcode[1], mapped->idcode_str);
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));

  // A label dataset that cannot be loaded fails the call after the surface
  // was registered.
  dir->write("label.spec",
             "Group = g\nStateDef = s\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\n"
             "SurfaceName = rh.inflated.asc\nSurfaceState = s\nLabelDset = rh.labels.niml.dset\n");
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  testing::internal::CaptureStderr();
  const bool read = PLIV_Read_SpecFile(f("label.spec").c_str(), &spec);
  // Loading is tried only after a good read, and both results are kept until the capture has
  // ended, so that its text can go into the assertions.
  const bool loaded = read && PLIV_LoadSpec_eng(&spec, nullptr, &g_count, nullptr, 0, PLIV_Mensoral_dset_list());
  const std::string err2 = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(read) << err2;
  EXPECT_FALSE(loaded);
  EXPECT_NE(err2.find("Failed to read " + std::string(spec.LabelDset[0])), std::string::npos) << err2;
  // The surface is the third in the vector although the call returned false, so a caller has to
  // expect new objects even after a failure.
  EXPECT_EQ(g_vector.size(), 3u);
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));

  // A surface mapped onto an entry not loaded yet is registered without a
  // parent, after the message and the record on standard output.
  for (const char *name : {"lh.a.asc", "lh.b.asc"}) dir->write(name, fs_ascii(nodes, faces));
  // The two entries name each other as parent. lh.a.asc comes first and finds no lh.b.asc yet;
  // when lh.b.asc loads, lh.a.asc is there to be its parent.
  dir->write("cross.spec",
             "StateDef = s\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceName = lh.a.asc\nSurfaceState = s\n"
             "LocalDomainParent = lh.b.asc\nNewSurface\nSurfaceName = lh.b.asc\nLocalDomainParent = lh.a.asc\n");
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  testing::internal::CaptureStderr();
  // Standard output is captured too, because the record is printed there and not on stderr.
  testing::internal::CaptureStdout();
  const bool read3 = PLIV_Read_SpecFile(f("cross.spec").c_str(), &spec);
  const bool loaded3 = read3 && PLIV_LoadSpec_eng(&spec, nullptr, &g_count, nullptr, 0, PLIV_Mensoral_dset_list());
  const std::string out3 = testing::internal::GetCapturedStdout();
  const std::string err3 = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(loaded3) << err3;
  EXPECT_NE(err3.find("MappingRef unavailable, that should not happen here.\n"), std::string::npos) << err3;
  EXPECT_NE(out3.find(spec.SurfFileName[1]), std::string::npos) << out3;
  // Up from 3: both files hold the mesh of earlier ones and are still added, so identity does not
  // rest on the geometry alone.
  ASSERT_EQ(g_vector.size(), 5u);
  EXPECT_EQ(g_vector[3]->LocalDomainParentID, nullptr);
  ASSERT_NE(g_vector[4]->LocalDomainParentID, nullptr);
  EXPECT_STREQ(g_vector[4]->LocalDomainParentID, g_vector[3]->idcode_str);
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));

  // Frees the five registered surfaces; the records freed above only pointed at their identifiers.
  for (PLIV_SurfaceObject *SO : g_vector) PLIV_Free_Surface_Object(SO);
  g_vector.clear();
  g_count = 0;
}

}  // namespace

namespace {

// The file names handed to record_dset, in call order.
std::vector<std::string> g_dsets_loaded;
// Takes the place of the dataset loader: it notes the name and reports success without opening the
// file, so the table tests the choice of the name and nothing after it.
bool record_dset(const char *file, PLIV_SurfaceObject *) {
  g_dsets_loaded.push_back(file);
  return true;
}

TEST(AutoLoadedDatasets, FirstConventionalNameBesideTheSurface) {
  ornu_test::TempDir d("auto_dsets");
  ASSERT_TRUE(d.ok());
  // The contents are no datasets, so in the rows that use these files the choice has to rest on
  // the names.
  for (const char *name : {"s.zarl.dset", "s.1D.dset", "t.gii", "u.gii.dset"}) d.write(name, "x\n");
  // Beside FreeSurfer surfaces without an ending: a GIFTI surface (v.gii)
  // and a GIFTI dataset (w.gii), written by nibabel.
  const ornu_test::RunResult r = ornu_test::run_python(R"PY(
import sys, numpy as np, nibabel as nib
d = sys.argv[1]
xyz = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], np.float32)
tri = np.array([[0, 1, 2], [0, 1, 3], [0, 2, 3], [1, 2, 3]], np.int32)
nib.save(nib.gifti.GiftiImage(darrays=[
    nib.gifti.GiftiDataArray(xyz, intent='NIFTI_INTENT_POINTSET', datatype='NIFTI_TYPE_FLOAT32'),
    nib.gifti.GiftiDataArray(tri, intent='NIFTI_INTENT_TRIANGLE', datatype='NIFTI_TYPE_INT32')]), d + "/v.gii")
nib.save(nib.gifti.GiftiImage(darrays=[nib.gifti.GiftiDataArray(
    np.arange(4, dtype=np.float32), intent='NIFTI_INTENT_SHAPE', datatype='NIFTI_TYPE_FLOAT32')]), d + "/w.gii")
)PY",
                                                       {d.path()});
  ASSERT_TRUE(r.ok()) << r.err;
  // The candidate names are formed from the surface name without its ending: "s.gii" leads to
  // s.zarl.dset and s.1D.dset, and the first that exists is the only one loaded.
  struct Case {
    const char *surface;
    int type;
    const char *loaded;  // "" when nothing is
  } cases[] = {
      {"s.gii", PLIV_GIFTI, "s.zarl.dset"},  // the first of several
      {"t.asc", PLIV_FREE_SURFER, "t.gii"},  // a GIFTI dataset beside a FreeSurfer surface
      {"t.gii", PLIV_GIFTI, ""},             // a GIFTI surface is not its own dataset
      {"u.asc", PLIV_FREE_SURFER, "u.gii.dset"},
      {"v", PLIV_FREE_SURFER, "v.gii"},  // any ".gii" beside, a GIFTI surface too (its load then fails)
      {"w", PLIV_FREE_SURFER, "w.gii"},  // a GIFTI dataset beside a binary FreeSurfer surface
  };
  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_LoadingUpcalls::load_dset_onto_SO, record_dset);
  for (const Case &c : cases) {
    // Type and name are all the surface needs here, because nothing is actually put onto it.
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->FileType = c.type;
    SO->Name = {strdup((d.path() + "/").c_str()), strdup(c.surface)};
    g_dsets_loaded.clear();
    testing::internal::CaptureStderr();
    // True in every row, also for the GIFTI surface t.gii that gets no dataset: finding nothing is
    // no failure.
    EXPECT_TRUE(PLIV_AutoLoad_SO_Dsets(SO));
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.loaded[0]) {
      ASSERT_EQ(g_dsets_loaded.size(), 1u) << c.surface;
      EXPECT_EQ(g_dsets_loaded[0], d.file(c.loaded));
      EXPECT_NE(err.find("Auto Loading " + d.file(c.loaded) + " onto " + d.file(c.surface)), std::string::npos) << err;
    } else {
      EXPECT_TRUE(g_dsets_loaded.empty()) << c.surface;
    }
    PLIV_Free_Surface_Object(SO);
  }
  // Loaded for real, a GIFTI surface beside is refused as a dataset and
  // nothing is listed.
  upcalls.set(&PLIV_LoadingUpcalls::load_dset_onto_SO, PLIV_LoadDsetOntoSO);
  // The test's own empty list takes the place of the common one, so a size of 0 at the end means
  // that nothing was added by this call.
  DList *list = PLIV_NewDsetList();
  DList *was = PLIV_CommonDsetList();
  PLIV_SetCommonDsetList(list);
  // The same four nodes and four triangles as v.gii, so a refusal cannot be put down to a mesh of
  // another size.
  const float xyz[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int tri[12] = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3};
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->FileType = PLIV_FREE_SURFER;
  SO->Name = {strdup((d.path() + "/").c_str()), strdup("v")};
  SO->N_Node = 4;
  SO->NodeDim = 3;
  // Allocated with malloc, as the object releases the array when it is freed; the constant array
  // on the stack could not be handed over.
  SO->NodeList = static_cast<float *>(malloc(sizeof xyz));
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  SO->N_FaceSet = 4;
  SO->FaceSetDim = 3;
  SO->FaceSetList = static_cast<int *>(malloc(sizeof tri));
  std::memcpy(SO->FaceSetList, tri, sizeof tri);
  SO->idcode_str = strdup("v_id");
  testing::internal::CaptureStderr();
  // The refused dataset does not make the call fail. It shows only in the list, which stays empty.
  EXPECT_TRUE(PLIV_AutoLoad_SO_Dsets(SO));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Auto Loading " + d.file("v.gii")), std::string::npos) << err;
  EXPECT_EQ(list->size, 0) << err;
  // The former list goes back before the test's own is freed, so the common pointer never refers
  // to freed memory.
  PLIV_SetCommonDsetList(was);
  PLIV_FreeDsetList(list);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
