// Where-am-I queries on a small labelled atlas written by the test: the
// labels at and near a point (both methods) checked against nibabel's
// reading of the same file, the search limits, the report text, zones and
// queries, and the web-query helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/atlas_query.h"
#include "atlas/atlas_zarl.h"
#include "atlas/session_spaces.h"
#include "atlas/web_queries.h"
#include "atlas/where_am_i.h"
#include "atlas/where_am_i_coords.h"
#include "atlas/where_am_i_talairach.h"
#include "atlas/where_am_i_report.h"
#include "atlas/where_am_i_search.h"
#include "atlas_fixture.h"
#include "dataset/dataset.h"
#include "dataset/formats/nifti_write.h"
#include "runtime/prefilter.h"

using atlas_test::RegistryEnv;

namespace {

// A labelled block of voxels. Both ends of each index range are included, so 2 to 4 covers three
// voxels.
struct Box {
  int code;
  const char* name;
  int i0, i1, j0, j1, k0, k1;
};

// The boxes do not touch or overlap, so each voxel has at most one label. The tests rely on the
// gaps: from voxel (3,3,3) the nearest Caudate voxel is (7,3,3), 4 away.
const Box kBoxes[] = {{5, "Amygdala", 2, 4, 2, 4, 2, 4},
                      {7, "Caudate", 7, 9, 2, 4, 2, 4},
                      {9, "Putamen", 2, 4, 8, 10, 8, 10},
                      {11, "Thalamus", 6, 6, 6, 6, 6, 6}};
const int kN = 12;

// A 12^3 byte atlas of 1 mm voxels with the boxes above and their labels.
bool write_box_atlas(const std::string& path, const char* extra_name = nullptr) {
  // When extra_name is given it replaces the label of the fourth box, the single voxel at (6,6,6);
  // the codes and voxels stay the same.
  THD_3DIM_DATASET* ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n = {{kN, kN, kN}};
  THD_fvec3 d = {{1.0f, 1.0f, 1.0f}};
  // Voxel centres run from -5.5 to 5.5, so the grid lies evenly about 0 and coordinate 0 falls on
  // the border between voxels 5 and 6.
  THD_fvec3 o = {{-5.5f, -5.5f, -5.5f}};
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_datum_all, MRI_byte, EKV_nvals, 1,
                  EKV_view_type, 2, EKV_none);
  // The first index runs fastest: voxel (2,2,2) is at 2 + 12 * (2 + 12 * 2) = 314. The dataset
  // takes the array over below, so it is not freed here.
  unsigned char* a = (unsigned char*)std::calloc(kN * kN * kN, 1);
  for (const Box& b : kBoxes)
    for (int k = b.k0; k <= b.k1; ++k)
      for (int j = b.j0; j <= b.j1; ++j)
        for (int i = b.i0; i <= b.i1; ++i) a[i + kN * (j + kN * k)] = (unsigned char)b.code;
  EDIT_substitute_brick(ds, 0, MRI_byte, a);
  ATLAS_POINT pts[4];
  // Clears the fields that the loop does not set, so that none of them goes into the label text
  // with a random value.
  std::memset(pts, 0, sizeof pts);
  for (int p = 0; p < 4; ++p) {
    pts[p].val = (short)kBoxes[p].code;
    std::snprintf(pts[p].name, sizeof pts[p].name, "%s", (p == 3 && extra_name) ? extra_name : kBoxes[p].name);
  }
  ATLAS_POINT_LIST apl{4, pts};
  char* txt = atlas_list_to_zarl_string(&apl);
  // The label table has to be attached before the dataset is written, since the tests get at the
  // labels through the file.
  THD_set_string_atr(ds->dblk, "ATLAS_LABEL_TABLE", txt);
  std::free(txt);
  // The result is kept and returned at the end, so the dataset is released even when writing
  // fails.
  bool ok = THD_write_nifti(ds, 0, path.c_str()) == 0;
  THD_delete_3dim_dataset(ds, false);
  std::free(ds);
  return ok;
}

// The oracle: nibabel reads the atlas; for the voxel (i,j,k), clamped into
// the grid, it prints the RAI point of that voxel (plus an offset in mm),
// then "distance code" for the focus code (0) and, for every other code,
// the rounded distance of its nearest voxel within rad voxels.
const char kOracle[] = R"(
import sys, numpy as np, nibabel as nib
img = nib.load(sys.argv[1]); a = np.asarray(img.dataobj).astype(int)
ijk = np.array([int(v) for v in sys.argv[2:5]]); off = np.array([float(v) for v in sys.argv[5:8]])
rad = float(sys.argv[8])
ras = img.affine @ np.r_[ijk, 1.0]
rai = np.array([-ras[0], -ras[1], ras[2]]) + off
# the voxel of the RAI point, clamped (as the search does)
vox = np.rint(np.linalg.inv(img.affine) @ np.r_[-rai[0], -rai[1], rai[2], 1.0])[:3].astype(int)
vox = np.clip(vox, 0, np.array(a.shape) - 1)
print("%.4f %.4f %.4f" % tuple(rai))
found = {}
c0 = a[tuple(vox)]
if c0: found[c0] = 0
idx = np.argwhere(a > 0)
for p in idx:
    dd = p - vox; r = np.sqrt((dd * dd).sum())
    if r == 0 or r > rad: continue
    c = a[tuple(p)]
    dr = int(np.floor(r + 0.5))
    if c not in found or dr < found[c]: found[c] = dr
for c, dr in sorted(found.items(), key=lambda t: (t[1], t[0])):
    print(dr, c)
)";

struct Expect {
  float x, y, z;
  // Being a set, it does not depend on the order in which a search reports its finds, but it also
  // hides repeats.
  std::set<std::pair<int, int>> finds;  // (distance, code)
};

// Runs the script for one voxel and offset and turns its output into an Expect. The point it gives
// back is then used for the query, so both sides start from the same coordinates.
Expect oracle(const std::string& path, int i, int j, int k, float dx, float dy, float dz, float rad) {
  auto r = ornu_test::run_python(kOracle, {path, std::to_string(i), std::to_string(j), std::to_string(k),
                                           std::to_string(dx), std::to_string(dy), std::to_string(dz),
                                           std::to_string(rad)});
  EXPECT_TRUE(r.ok());
  std::vector<double> v = ornu_test::parse_numbers(r.out);
  Expect e{};
  // Fewer than three numbers means that the script failed. The zeroed result keeps the code below
  // from reading past the end, and the failure was already recorded above.
  if (v.size() < 3) return e;
  e.x = (float)v[0];
  e.y = (float)v[1];
  e.z = (float)v[2];
  // After the point come pairs of distance and code. The n + 1 in the test leaves out a last
  // number without a partner.
  for (size_t n = 3; n + 1 < v.size(); n += 2) e.finds.insert({(int)v[n], (int)v[n + 1]});
  return e;
}

// Flattens a query into pairs that can be compared with the oracle. A null query gives an empty
// set, so a search without finds needs no special case.
std::set<std::pair<int, int>> finds_of(ATLAS_QUERY* q) {
  std::set<std::pair<int, int>> s;
  for (int z = 0; q && z < q->N_zone; ++z)
    for (int l = 0; l < q->zone[z]->N_label; ++l) {
      // A label may join a zone only if its own distance, cut to a whole number, is the level of
      // that zone.
      EXPECT_EQ(q->zone[z]->level, (int)q->zone[z]->radius[l]);
      s.insert({q->zone[z]->level, q->zone[z]->code[l]});
    }
  return s;
}

// Zones must come sorted by level, each level once.
void expect_sorted_levels(ATLAS_QUERY* q) {
  // A strict comparison rejects both a wrong order and two zones of the same level.
  for (int z = 1; q && z < q->N_zone; ++z) EXPECT_LT(q->zone[z - 1]->level, q->zone[z]->level);
}

class WhereAmI : public RegistryEnv {
 protected:
  // The base class goes first, because the paths below need its directory. The atlas file is
  // written before the description that names it.
  void SetUp() override {
    RegistryEnv::SetUp();
    atlas_ = dir_ + "/box_atlas.nii";
    ASSERT_TRUE(write_box_atlas(atlas_));
    write_spaces(
        "<TEMPLATE_SPACE space_name=\"TLRC\" generic_space=\"TLRC\" />\n"
        "<ATLAS atlas_name=\"Boxes\" dset_name=\"box_atlas.nii\" template_space=\"TLRC\" "
        "description=\"Four boxes\" />\n");
    // Drops lists that were loaded earlier, so that the next query reads the description just
    // written.
    reset_global_atlas_lists();
    // the search radius is fixed for the whole process by the first search
    set_wami_max_search_rad(kRad);
    // Set again for each test, which undoes the limit of 1 that RefusalsAndNotes leaves behind.
    set_wami_max_find(9);
    // Selects the plain text report; the web report test removes this variable again.
    setenv("ORNU_DONT_USE_HTMLWIN", "YES", 1);
    unsetenv("ORNU_WHEREAMI_NO_WARN");
  }
  // Puts back the settings that belong to the process rather than to the fixture, such as the
  // report mode that PlainReportByAtlasAndTable changes. The base class comes last, in the reverse
  // order of SetUp.
  void TearDown() override {
    set_TT_whereami_version(2, 2);
    set_wami_report_mode(1);
    unsetenv("ORNU_DONT_USE_HTMLWIN");
    RegistryEnv::TearDown();
  }
  // Turns the point of the oracle into the coordinate that the searches take. The values are in
  // RAI order, the convention that the script prints.
  ATLAS_COORD coord(const Expect& e, const char* space = "TLRC") {
    ATLAS_COORD ac;
    XYZ_to_AtlasCoord("RAI", space, &ac, e.x, e.y, e.z);
    return ac;
  }
  // The same radius is given to the search and to the script, since a difference would make their
  // finds disagree.
  static constexpr float kRad = 5.0f;
  std::string atlas_;
};

TEST_F(WhereAmI, BothMethodsFindTheLabelsNibabelSeesWithinTheRadius) {
  struct Case {
    int i, j, k;
    float dx, dy, dz;
  } cases[] = {
      {3, 3, 3, 0, 0, 0},       // inside Amygdala: Caudate 4 voxels away, Putamen (7) beyond 5
      {6, 3, 3, 0, 0, 0},       // between two boxes: nothing at the focus
      {6, 6, 6, 0, 0, 0},       // the one-voxel Thalamus
      {0, 0, 0, -30, -30, -30}, // outside the grid: the nearest edge voxel
      {11, 11, 11, 0, 0, 0},    // nothing within the radius
  };
  // At (3,3,3) the Thalamus voxel lies sqrt(27) = 5.2 away. It would round to 5 but is beyond the
  // radius, so the limit has to be applied before rounding. At (6,6,6) the three other boxes are
  // each sqrt(12) = 3.46 away, so one zone of level 3 holds three labels.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << "," << c.j << "," << c.k);
    Expect e = oracle(atlas_, c.i, c.j, c.k, c.dx, c.dy, c.dz, kRad);
    for (int version : {2, 1}) {
      SCOPED_TRACE(version);
      ATLAS_QUERY* q = nullptr;
      // The newer method is called without a list of atlases, while the older one is handed the
      // global list.
      int ok = version == 2 ? whereami_3rdBase(&q, nullptr, coord(e)) : whereami_9yards(&q, get_global_atlas_list(), coord(e));
      // Finding nothing is not a failure: the last case has no label within the radius and still
      // gives 1.
      ASSERT_EQ(ok, 1);
      EXPECT_EQ(finds_of(q), e.finds);
      expect_sorted_levels(q);
      for (int z = 0; q && z < q->N_zone; ++z)
        for (int l = 0; l < q->zone[z]->N_label; ++l) EXPECT_STREQ(q->zone[z]->atname[l], "Boxes");
      Free_Atlas_Query(q);
    }
  }
}

TEST_F(WhereAmI, PlainReportByAtlasAndTable) {
  Expect e = oracle(atlas_, 3, 3, 3, 0, 0, 0, kRad);
  // Fixes the finds that the report texts below are written for. If the boxes or the radius
  // change, the test stops here and not at a puzzling text mismatch.
  ASSERT_EQ(e.finds, (std::set<std::pair<int, int>>{{0, 5}, {4, 7}}));
  char* s = TT_whereami(e.x, e.y, e.z, "TLRC", nullptr);
  ASSERT_NE(s, nullptr);
  std::string t = s;
  std::free(s);
  // Searching backwards from position 0 can match only at the start, so this tests how the report
  // begins.
  EXPECT_EQ(t.rfind("+++++++ nearby Atlas structures +++++++\n\nOriginal input data coordinates in TLRC space\n\n", 0),
            0u);
  EXPECT_NE(t.find("\nAtlas Boxes: Four boxes\n   Focus point:  Amygdala\n * Within 4 mm: Caudate\n\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("{TLRC}"), std::string::npos);
  EXPECT_EQ(t.find("{Unknown}"), std::string::npos);  // MNI is not reachable: left out of the block
  EXPECT_NE(t.find("******** Please use results with caution! ********"), std::string::npos);
  // The plain report must contain no markup at all.
  EXPECT_EQ(t.find('<'), std::string::npos);

  // the table in query order
  set_wami_report_mode(5);
  s = TT_whereami(e.x, e.y, e.z, "TLRC", nullptr);
  ASSERT_NE(s, nullptr);
  t = s;
  std::free(s);
  EXPECT_NE(t.find("Within\tAtlas          \tLabel"), std::string::npos);
  EXPECT_NE(t.find("0.0\tBoxes          \tAmygdala                        \t"), std::string::npos) << t;
  EXPECT_NE(t.find("4.0\tBoxes          \tCaudate "), std::string::npos);
  EXPECT_NE(t.find("{Unknown}"), std::string::npos);  // the table lists every space

  // nothing near: the "Not near" line
  Expect far = oracle(atlas_, 11, 11, 11, 0, 0, 0, kRad);
  set_wami_report_mode(1);
  s = TT_whereami(far.x, far.y, far.z, "TLRC", nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(std::string(s).find("***** Not near any region stored in databases *****\n"), std::string::npos);
  std::free(s);
}

TEST_F(WhereAmI, FocusPointLineGivesTheSideOfEachAxis) {
  // RAI values: below 0 is right, anterior, inferior; 0 and above is left,
  // posterior, superior.  The line shows LPI values, -x, -y and z.
  struct Case {
    float x, y, z;
    const char* line;
  } cases[] = {
      {-2, -3, -4, "Focus point (LPI)=\n      2 mm [R],    3 mm [A],   -4 mm [I] {TLRC}\n"},
      {2, 3, 4, "Focus point (LPI)=\n     -2 mm [L],   -3 mm [P],    4 mm [S] {TLRC}\n"},
      {0, 0, 0, "Focus point (LPI)=\n      0 mm [L],    0 mm [P],    0 mm [S] {TLRC}\n"},
  };
  // In the last case x and y are zero and change sign for display; the expected text has a plain
  // 0, not -0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char* s = TT_whereami(c.x, c.y, c.z, "TLRC", nullptr);
    ASSERT_NE(s, nullptr);
    std::string t = s;
    std::free(s);
    EXPECT_NE(t.find(c.line), std::string::npos) << t;
  }
}

// Each debug line of a query in one atlas, in turn.
void expect_lines_in_order(const std::string& err, const std::vector<std::string>& lines) {
  // Each search starts behind the previous match, so a line that appears too early does not count.
  // An ASSERT leaves only this helper, and the calling test goes on.
  size_t at = 0;
  for (const std::string& line : lines) {
    size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" after offset " << at << " in\n" << err;
    at = found + line.size();
  }
}

TEST_F(WhereAmI, QueryInOneAtlasTellsItsKindAtDebugLevelTwo) {
  write_spaces(
      "<TEMPLATE_SPACE space_name=\"TLRC\" generic_space=\"TLRC\" />\n"
      "<ATLAS atlas_name=\"Boxes\" dset_name=\"box_atlas.nii\" template_space=\"TLRC\" "
      "description=\"Four boxes\" />\n"
      "<ATLAS atlas_name=\"WebBoxes\" dset_name=\"web_boxes\" template_space=\"TLRC\" type=\"web\" "
      "description=\"Boxes on a server\" />\n");
  // SetUp may already have led to loaded lists; the reset makes the two-atlas description take
  // effect.
  reset_global_atlas_lists();
  Expect e = oracle(atlas_, 3, 3, 3, 0, 0, 0, kRad);
  // Queries one atlas by name with tracing on for that call alone, and returns the trace. The
  // query itself is freed here, since these tests look at the text.
  auto traced = [&](const char* name) {
    ATLAS_QUERY* q = nullptr;
    set_atlas_debug_level(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(whereami_in_atlas(name, &q, coord(e)), 1) << name;
    std::string err = testing::internal::GetCapturedStderr();
    set_atlas_debug_level(0);
    Free_Atlas_Query(q);
    return err;
  };
  // The integral atlas: the probability check's own line between the
  // integral and probabilistic lines.
  expect_lines_in_order(traced("Boxes"),
                        {"Wami on atlas Boxes\n", " integral? 1\n",
                         "Checking for probabilistic atlas probkey and apl2 pointer (", " probabilistic? 0\n",
                         " atlas type ? None\n", "Now whereaming atlas ",
                         "box_atlas.nii, is_integral 1, is_prob 0\n"});
  // A web atlas whose holder reads as probabilistic is still queried as a
  // web atlas, and the kind line gives what the probability check says.
  ATLAS* web = Atlas_With_Trimming("WebBoxes", 1, nullptr);
  ASSERT_NE(web, nullptr);
  // The atlas must already have its dataset holder, because the next step changes a field in it.
  ASSERT_NE(web->adh, nullptr);
  // The change is made in the registry's own atlas and not in a copy, so the query that follows
  // sees it: its trace prints the key as 0.000000.
  web->adh->probkey = 0;
  const std::string err = traced("WebBoxes");
  expect_lines_in_order(err, {"Wami on atlas WebBoxes\n", " integral? 0\n",
                              "Checking for probabilistic atlas probkey and apl2 pointer (0.000000, ",
                              " probabilistic? 1\n", " atlas type ? web\n",
                              "Now whereaming atlas ", "web_boxes, is_integral 0, is_prob 1\n"});
  // Although the kind line says is_prob 1, the probabilistic branch must not run; the web type
  // takes precedence.
  EXPECT_EQ(err.find("Processing with probabilistic atlas"), std::string::npos) << err;
}

TEST_F(WhereAmI, OlderMethodTracesTheByteFocusAtDebugLevelTwo) {
  Expect e = oracle(atlas_, 3, 3, 3, 0, 0, 0, kRad);
  // Runs the same query silently and traced, so each check below says that its line is there at
  // level 2 and missing at level 0.
  for (int level : {0, 2}) {
    set_atlas_debug_level(level);
    ATLAS_QUERY* q = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(whereami_9yards(&q, get_global_atlas_list(), coord(e)), 1);
    std::string err = testing::internal::GetCapturedStderr();
    set_atlas_debug_level(0);
    Free_Atlas_Query(q);
    EXPECT_EQ(err.find("++ have bba = ") != std::string::npos, level == 2) << err;
    EXPECT_EQ(err.find(", kind = 0\n   (byte = 0, short = 1)\n") != std::string::npos, level == 2) << err;
    // The voxel indices show that the coordinate was turned back into voxel (3,3,3), and the value
    // 5 in the next check is the code of Amygdala.
    EXPECT_EQ(err.find("Byte value at focus point 3, 3, 3, ") != std::string::npos, level == 2) << err;
    EXPECT_EQ(err.find(", baf=5\n") != std::string::npos, level == 2) << err;
    EXPECT_EQ(err.find("Adding zone on"), std::string::npos) << err;  // a line of the newer method only
  }
  // the newer method tells each zone it adds at level 2
  set_atlas_debug_level(2);
  ATLAS_QUERY* q = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(whereami_3rdBase(&q, nullptr, coord(e)), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  set_atlas_debug_level(0);
  Free_Atlas_Query(q);
  EXPECT_NE(err.find("Adding zone on Boxes to wami"), std::string::npos) << err;
}

TEST_F(WhereAmI, RefusalsAndNotes) {
  testing::internal::CaptureStderr();
  // An unusable space name gives no report at all; null is the only sign for the caller besides
  // the message.
  EXPECT_EQ(TT_whereami(0, 0, 0, "Unknown", nullptr), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Unknown space_name Unknown"), std::string::npos);

  ATLAS_QUERY* q = nullptr;
  ATLAS_COORD ac;
  // The lower-case name is not taken for MNI. The search refuses it with 0 and leaves the query
  // pointer untouched.
  XYZ_to_AtlasCoord("RAI", "mni", &ac, 0, 0, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(whereami_9yards(&q, get_global_atlas_list(), ac), 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Coordinates in bad space mni."), std::string::npos);
  EXPECT_EQ(q, nullptr);

  // one find allowed: the focus code only, and the note (once per process
  // for the atlas-space method, each time for the older one)
  Expect e = oracle(atlas_, 3, 3, 3, 0, 0, 0, kRad);
  set_wami_max_find(1);
  // Each method runs twice in a row, because the second run shows whether the note is repeated.
  for (int version : {2, 2, 1, 1}) {
    testing::internal::CaptureStderr();
    // The search receives the address of this pointer, and the query of the previous pass has been
    // freed, so it has to start from null.
    q = nullptr;
    ASSERT_EQ(version == 2 ? whereami_3rdBase(&q, nullptr, coord(e)) : whereami_9yards(&q, get_global_atlas_list(), coord(e)), 1);
    err = testing::internal::GetCapturedStderr();
    // Caudate at 4 is within the radius but is cut off by the limit; the find at the focus has
    // priority.
    EXPECT_EQ(finds_of(q), (std::set<std::pair<int, int>>{{0, 5}}));
    Free_Atlas_Query(q);
    // Static, because the note of the newer method is given once per process: a repeat of this
    // test in the same process must not expect it again.
    static int seen2 = 0;
    bool noted = err.find("Potentially more regions could be found than the 1 reported.") != std::string::npos;
    if (version == 2)
      EXPECT_EQ(noted, seen2++ == 0);
    else
      EXPECT_TRUE(noted);
  }
  // Silences the note even for the older method, which otherwise gives it on each call. SetUp
  // removes the variable before the next test of this fixture.
  setenv("ORNU_WHEREAMI_NO_WARN", "1", 1);
  testing::internal::CaptureStderr();
  q = nullptr;
  ASSERT_EQ(whereami_9yards(&q, get_global_atlas_list(), coord(e)), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Potentially"), std::string::npos);
  Free_Atlas_Query(q);
}

// SumsDB links are off unless asked for, once per process.
const bool kSumsdbAsked = setenv("ORNU_SUMSDB", "YES", 1) == 0;

TEST_F(WhereAmI, WebReportEscapesAtlasTextsAndEncodesPageLabels) {
  // The variable is set while globals are initialised, before any test runs, because the answer is
  // kept after the first time it is asked for.
  ASSERT_TRUE(kSumsdbAsked);
  // a label with HTML specials, and region pages
  ASSERT_TRUE(write_box_atlas(atlas_, "A<b>&\"C"));
  write_spaces(
      "<TEMPLATE_SPACE space_name=\"TLRC\" generic_space=\"TLRC\" />\n"
      "<TEMPLATE_SPACE space_name=\"MNI\" generic_space=\"MNI\" />\n"
      "<XFORM xform_name=\"dr\" xform_type=\"drummel_tt2mni\" source=\"TLRC\" dest=\"MNI\" />\n"
      "<ATLAS atlas_name=\"Boxes\" dset_name=\"box_atlas.nii\" template_space=\"TLRC\" "
      "description=\"x &lt; y\" supp_web_info=\"http://pages.example/r/\" />\n");
  reset_global_atlas_lists();
  // Without this variable the report is written as a web page.
  unsetenv("ORNU_DONT_USE_HTMLWIN");
  Expect e = oracle(atlas_, 6, 6, 6, 0, 0, 0, kRad);
  char* s = TT_whereami(e.x, e.y, e.z, "TLRC", nullptr);
  ASSERT_NE(s, nullptr);
  std::string t = s;
  std::free(s);
  EXPECT_EQ(t.rfind("<head>\n<center><title><h3>ORNU whereami_ornu</h3></title></center>\n", 0), 0u);
  // No part of the raw label may reach the page, because the browser would read its text as tags.
  EXPECT_EQ(t.find("<b>&"), std::string::npos) << t;
  // The description is unescaped when the file is read and escaped once for the page. Escaping
  // twice would give &amp;lt; here.
  EXPECT_NE(t.find("Atlas Boxes: x &lt; y</b><br>"), std::string::npos) << t;
  EXPECT_NE(t.find("&lt;b&gt;&amp;&quot;C</a>"), std::string::npos) << t;
  // The same label needs a different treatment inside an address: percent codes in place of HTML
  // entities, with .html added to the end.
  EXPECT_NE(t.find("href=\"http://pages.example/r/A%3Cb%3E%26%22C.html\""), std::string::npos) << t;
  EXPECT_EQ(t.find("caution"), std::string::npos);
  // The SumsDB address is made of numbers only and goes in as it is.
  ASSERT_TRUE(wami_sumsdb_enabled());
  const size_t at = t.find("\">SumsDB</a>");
  ASSERT_NE(at, std::string::npos) << t;
  // Searches backwards from the link text to the start of its own tag, so that the checks below do
  // not look at another link on the page.
  const size_t start = t.rfind("<a href=\"", at);
  ASSERT_NE(start, std::string::npos) << t;
  const std::string link = t.substr(start, at - start);
  EXPECT_NE(link.find("type=sumsdb_cell_data&xcoord="), std::string::npos) << link;
  EXPECT_EQ(link.find("&amp;"), std::string::npos) << link;
}

}  // namespace

TEST(AtlasZones, AppendsChecksAndFrees) {
  // Without a zone and without a label the call creates an empty zone of the given level; the
  // probability and radius given here are not stored as a label.
  ATLAS_ZONE* z = Atlas_Zone(nullptr, 3, nullptr, 0, 0.5f, 1.0f, nullptr, nullptr, nullptr);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->level, 3);
  EXPECT_EQ(z->N_label, 0);
  EXPECT_EQ(z->label, nullptr);
  testing::internal::CaptureStderr();
  // Accepted probabilities are 0 to 1 and the two special values -1 and -2. Anything else gives
  // null while the zone stays as it was, so a caller who assigns the result to its zone pointer
  // would lose the zone.
  for (float p : {-0.5f, -3.0f, 1.01f}) EXPECT_EQ(Atlas_Zone(z, 3, "x", 1, p, 0, "A", nullptr, nullptr), nullptr);
  EXPECT_EQ(Atlas_Zone(z, 3, "x", 1, 0.5f, -0.5f, "A", nullptr, nullptr), nullptr);
  // A wrong level is treated differently from a bad probability: there is a message and no label
  // is added, but the zone itself comes back.
  EXPECT_EQ(Atlas_Zone(z, 4, "x", 1, 0.5f, 0, "A", nullptr, nullptr), z);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("'Within' must be > 0 or -1.0"), std::string::npos);
  EXPECT_NE(err.find("level (4) must be equal to zn->level (3)"), std::string::npos);
  EXPECT_EQ(z->N_label, 0);
  // Both limits of the range and both special values are accepted, each adding a label. A null
  // atlas name is kept as null.
  for (float p : {0.0f, 1.0f, -1.0f, -2.0f}) EXPECT_EQ(Atlas_Zone(z, 3, "lab", 2, p, 0, nullptr, "w", nullptr), z);
  EXPECT_EQ(z->N_label, 4);
  EXPECT_EQ(z->atname[0], nullptr);
  EXPECT_STREQ(z->webpage[3], "w");

  ATLAS_QUERY* q = Add_To_Atlas_Query(nullptr, z);
  // A zone that is already in the query is not added twice, which also keeps it from being freed
  // twice.
  q = Add_To_Atlas_Query(q, z);
  EXPECT_EQ(q->N_zone, 1);
  ATLAS_ZONE* z2 = Atlas_Zone(nullptr, 3, nullptr, 0, 0, 0, nullptr, nullptr, nullptr);
  ATLAS_ZONE* z3 = Atlas_Zone(nullptr, 3, nullptr, 0, 0, 0, nullptr, nullptr, nullptr);
  // The test for repeats compares zones and not levels: two further zones of level 3 are both
  // added.
  q = Add_To_Atlas_Query(Add_To_Atlas_Query(q, z2), z3);
  EXPECT_EQ(q->N_zone, 3);
  testing::internal::CaptureStderr();
  // With several zones of one level the first is returned, and each further one is reported with
  // its own number.
  EXPECT_EQ(Get_Atlas_Zone(q, 3), z);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("More than one (1) zone of level 3"), std::string::npos);
  EXPECT_NE(err.find("More than one (2) zone of level 3"), std::string::npos);
  // For a level that the query lacks, a new zone is made but not added: the count stays 3. The
  // caller has to add it or free it, as is done here.
  ATLAS_ZONE* fresh = Get_Atlas_Zone(q, 8);
  EXPECT_EQ(fresh->level, 8);
  EXPECT_EQ(q->N_zone, 3);
  Free_Atlas_Zone(fresh);
  // Frees the query together with its zones, so z, z2 and z3 must not be freed separately. The
  // null result lets a caller clear its pointer in the same statement.
  EXPECT_EQ(Free_Atlas_Query(q), nullptr);
  EXPECT_EQ(Free_Atlas_Query(nullptr), nullptr);
  EXPECT_EQ(Free_Atlas_Zone(nullptr), nullptr);

  testing::internal::CaptureStderr();
  // Two null arguments still give a valid, empty query, and printing it must cope with the missing
  // zone array.
  ATLAS_QUERY* empty = Add_To_Atlas_Query(nullptr, nullptr);
  Show_Atlas_Query(empty);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "----------------------\nAtlas_Query: 0 zones\n  zone (NULL)\n----------------------\n");
  Free_Atlas_Query(empty);
}

// A probability the zone refuses (a stored value above 250) leaves the zone
// of the query in place: later labels of that level still join it.
TEST(AtlasZones, RefusedAppendKeepsTheQueryZone) {
  ATLAS at{};
  ATLAS_QUERY* q = wami_add_label(nullptr, &at, 0, "first", 1, 0.5f, 0.0f, true, false);
  ASSERT_NE(q, nullptr);
  testing::internal::CaptureStderr();
  // The result is assigned straight to q, so a refusal has to return the query and not null;
  // otherwise the first label would be lost.
  q = wami_add_label(q, &at, 0, "refused", 2, 1.2f, 0.0f, true, false);
  q = wami_add_label(q, &at, 3, "refused too", 2, 1.2f, 3.0f, true, false);  // a new zone: released
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Probability must be"), std::string::npos);
  q = wami_add_label(q, &at, 0, "second", 3, 0.25f, 0.0f, true, false);
  // Level 3 was refused before its zone joined the query, so one zone is left, holding the first
  // and last labels.
  ASSERT_EQ(q->N_zone, 1);
  ASSERT_EQ(q->zone[0]->N_label, 2);
  EXPECT_STREQ(q->zone[0]->label[1], "second");
  Free_Atlas_Query(q);
}

TEST(WebQueries, RequestReplyElementsAndEscapes) {
  ornu_test::TempDir td("wami_web");
  std::string req = td.file("req.txt");
  float pt[3] = {10, -20, 30};
  // The point is in RAI order, and x and y change sign for the request: (10, -20, 30) is written
  // as -10, 20 and 30.
  ASSERT_EQ(make_linkrbrain_xml(pt, 1, "TLRC", "TLRC", req.c_str(), 0), 0);
  std::string body = ornu_test::read_file(req);
  EXPECT_EQ(body,
            "xml=<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<query title=\"Query importation test\" correlate-with=\"tasks\">\n  <group title=\"Group test\">\n"
            "\t <pointset title=\"Pointset test\">\n<point x=\"-10.0\" y=\"20.0\" z=\"30.0\" />\n"
            "     </pointset>\n   </group>\n</query>\n");
  // an existing request file is not replaced without overwriting allowed
  testing::internal::CaptureStderr();
  // The last argument is 1 this time, which asks for genes instead of tasks. The unchanged text
  // below shows that the refused call did not write.
  EXPECT_EQ(make_linkrbrain_xml(pt, 1, "TLRC", "TLRC", req.c_str(), 1), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ornu_test::read_file(req), body);
  // under the overwrite switch a link at the name is replaced, never written through
  const std::string link = td.file("link.txt");
  ASSERT_EQ(symlink(req.c_str(), link.c_str()), 0);
  // The switch applies to the whole process, so it is on for this one call only.
  THD_set_overwrite(1);
  EXPECT_EQ(make_linkrbrain_xml(pt, 1, "TLRC", "TLRC", link.c_str(), 1), 0);
  THD_set_overwrite(0);
  // The target of the link keeps its old text while the new request is found under the link's
  // name, so the link was replaced by a file.
  EXPECT_EQ(ornu_test::read_file(req), body);
  EXPECT_NE(ornu_test::read_file(link).find("genes"), std::string::npos);

  // a request file that cannot be opened gives -1 with no message of its own
  testing::internal::CaptureStderr();
  EXPECT_EQ(make_linkrbrain_xml(pt, 1, "TLRC", "TLRC", td.file("no/such/dir/req.txt").c_str(), 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // the site is the setting as given, the built-in one only when it is unset
  setenv("ORNU_LINKRBRAIN_SITE", "example.org:8080/a b", 1);
  // The port, the slash and the blank all come back untouched; whoever uses the value has to deal
  // with them.
  EXPECT_STREQ(linkrbrain_site(), "example.org:8080/a b");
  unsetenv("ORNU_LINKRBRAIN_SITE");
  EXPECT_STREQ(linkrbrain_site(), "linkrbrain.org");

  const char* sss = nullptr;
  const char two[] = "<a>x</a><a>y</a>";
  char* c1 = xml_element_text(two, "a", &sss);
  EXPECT_STREQ(c1, "x");
  // The position handed back is just past the < of the closing tag, at offset 5 of the text.
  // Searching on from there finds the second element and not the first again.
  EXPECT_EQ(sss, two + 5);
  char* c2 = xml_element_text(sss, "a", &sss);
  EXPECT_STREQ(c2, "y");
  std::free(c1);
  std::free(c2);

  std::string reply = td.file("reply.xml");
  // Three results, the second with score 0. The report prints that row and stops, so the third is
  // left out although its score is 0.5.
  ornu_test::write_file(reply,
                        "<correlation preset=\"motor\" overall score=\"1.0\"></correlation>"
                        "<correlation preset=\"vision\" overall score=\"0\"></correlation>"
                        "<correlation preset=\"never\" overall score=\"0.5\"></correlation>");
  testing::internal::CaptureStdout();
  EXPECT_EQ(linkrbrain_XML_simple_report(reply.c_str(), 0), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("motor                      1.00000\nvision                     0.00000\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("never"), std::string::npos);
  EXPECT_EQ(out.find("Didn't find"), std::string::npos);

  // The result is a new string with a backslash before each special character, and the caller
  // frees it.
  char* e = escape_shell_specials("a&b;c");
  EXPECT_STREQ(e, "a\\&b\\;c");
  std::free(e);
  ATLAS at{};
  // Writable arrays are used because the fields are plain char pointers. They live on the stack,
  // so the atlas must not be passed to a function that frees it.
  char info[] = "http://x/", conn[] = "http://c/", ty[] = ".php";
  at.supp_web_info = info;
  at.supp_conn_info = conn;
  at.supp_conn_type = ty;
  // The label is encoded as a single piece of the address: the blank becomes %20 and, in the next
  // call, the slash becomes %2F so that it does not start a new path level. The ending is .html
  // here and the atlas's own type there.
  char* w = atlas_label_webpage(&at, "Left Amygdala");
  char* cp = atlas_label_connpage(&at, "a/b");
  EXPECT_STREQ(w, "http://x/Left%20Amygdala.html");
  EXPECT_STREQ(cp, "http://c/a%2Fb.php");
  std::free(w);
  std::free(cp);
  EXPECT_EQ(open_url_in_browser(""), -1);
}

TEST(SessionSpaces, SlotsRowsAndRelease) {
  // Both datasets are on the stack and have different id codes, which the lookup by id below
  // needs.
  THD_3DIM_DATASET a{}, b{};
  std::snprintf(a.idcode.str, sizeof a.idcode.str, "%s", "ORNU_aaaaaaaaaaaaaa");
  std::snprintf(b.idcode.str, sizeof b.idcode.str, "%s", "ORNU_bbbbbbbbbbbbbb");
  THD_session_spaces s{};
  s.num_dsset = 2;
  EXPECT_EQ(set_session_dset(&a, &s, 0, 1), 0);
  EXPECT_EQ(get_session_dset(&s, 0, 1), &a);
  EXPECT_EQ(s.session_dset_table[0]->count, 1);
  EXPECT_EQ(set_session_dset(&b, &s, 0, 1), 0);
  // The second call replaced the dataset in a filled slot, so the number of filled slots in the
  // row stays 1.
  EXPECT_EQ(s.session_dset_table[0]->count, 1);
  EXPECT_EQ(set_session_dset(&a, &s, 0, 2), 0);
  EXPECT_EQ(s.session_dset_table[0]->count, 2);
  // There is one row so far, so row 1 has to come before row 2. The refusal is signalled by 1, not
  // by a null or a message.
  EXPECT_EQ(set_session_dset(&a, &s, 2, 0), 1);  // rows are added in order
  EXPECT_EQ(set_session_dset(&b, &s, 1, 0), 0);
  EXPECT_EQ(s.session_dset_nrows, 2);
  // The id of a is found in row 0, where a is in column 2. The call then returns what that row
  // holds in column 1, which is b.
  EXPECT_EQ(get_session_dset_id(&s, 1, a.idcode.str), &b);
  // A row past the end gives null instead of reading outside the table.
  EXPECT_EQ(get_session_dset(&s, 5, 0), nullptr);
  // each slot's dataset prints its own space text, an empty one as it stands
  std::snprintf(a.template_space, sizeof a.template_space, "%s", "MNI");
  testing::internal::CaptureStdout();
  session_dump_row_spaces(&s, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "   MNI \n");
  // Printing must not fill in a space for b, unlike THD_get_space, which stores the one it works
  // out.
  EXPECT_STREQ(b.template_space, "");
  // Releases the table but not the datasets it points to, and clears the pointer in the session.
  free_session_table(&s);
  EXPECT_EQ(s.session_dset_table, nullptr);
}
