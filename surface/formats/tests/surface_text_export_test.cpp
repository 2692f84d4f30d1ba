// Plain-text export of a surface: the three tables (read back with numpy),
// the prefix rule, and the overwrite question asked once per prefix.
#include "surface/formats/surface_text_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/tests/grid_surface.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

// fake_colours hands out this vector's storage, so it must be filled before a save and not resized
// during one.
std::vector<float> colours;
const float *fake_colours(void *, const char *) { return colours.data(); }
// questions is never reset, so the counts expected below are running totals.
int questions = 0, answer = 0;
int fake_ask(const char *q, int default_yes) {
  ++questions;
  EXPECT_STREQ(q, "Prefix exists, overwrite?");
  EXPECT_EQ(default_yes, 0);
  return answer;
}

void save(const std::string &name, PLIV_SurfaceObject *SO) {
  auto *req = static_cast<PLIV_SAVESO_STRUCT *>(malloc(sizeof(PLIV_SAVESO_STRUCT)));
  req->SO = SO;
  req->sv = &colours;
  PLIV_SaveSOascii(name.c_str(), req);
}

TEST(SurfaceTextExport, ThreeTablesAndTheOverwriteQuestion) {
  ornu_test::TempDir tmp;
  grid_test::Grid g(3, 2);
  colours.assign(4 * 6, 0.0f);
  // Node i gets red 0.1 * i and blue 1, so the sums printed below are 0 + 0.1 + ... + 0.5 = 1.5
  // and 6 * 1 = 6. In the file red is column 1 and blue column 3, one place later than in this
  // list.
  for (int i = 0; i < 6; ++i) colours[4 * i] = 0.1f * i, colours[4 * i + 2] = 1.0f;
  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_FormatUpcalls::viewer_colour_list, fake_colours);
  upcalls.set(&PLIV_FormatUpcalls::ask_yes_no, fake_ask);
  const std::string P = tmp.path() + "/lh";
  // The table ending is cut from the name to get the prefix, so all three tables appear under P.
  save(P + ".1D.col", g.SO);
  const std::string xyz = ornu_test::read_file(P + ".1D.xyz");
  // rfind with position 0 can match only at the start, so 0 means the file begins with this
  // header.
  EXPECT_EQ(
      xyz.rfind("#FileContents = Node coordinates\n#RowFormat = X Y Z\n#N_Nodes = 6\n#Source = PLIV, surface ", 0), 0u);
  EXPECT_NE(xyz.find("\n1.000000\t1.000000\t0.000000\n"), std::string::npos);
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "x = np.loadtxt(sys.argv[1] + '.1D.xyz'); t = np.loadtxt(sys.argv[1] + '.1D.tri', dtype=int)\n"
      "c = np.loadtxt(sys.argv[1] + '.1D.col')\n"
      "print(x.shape, t.shape, c.shape, int(t.max()), round(float(c[:,1].sum()), 4), float(c[:,3].sum()))\n",
      {P});
  EXPECT_EQ(r.out, "(6, 3) (4, 3) (6, 4) 5 1.5 6.0\n") << r.err;

  // Existing files: one question; No writes nothing, Yes is remembered for this prefix only.
  ASSERT_TRUE(ornu_test::write_file(P + ".1D.xyz", "old\n"));
  answer = 0;
  save(P, g.SO);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ornu_test::read_file(P + ".1D.xyz"), "old\n");
  // A No is not remembered: the same prefix is asked about again, and the count goes to 2.
  answer = 1;
  save(P, g.SO);
  EXPECT_EQ(questions, 2);
  EXPECT_NE(ornu_test::read_file(P + ".1D.xyz"), "old\n");
  // Cut to its prefix, this name is P again, so the earlier Yes still holds and no question comes.
  save(P + ".1D.tri", g.SO);
  EXPECT_EQ(questions, 2);
  const std::string Q = tmp.path() + "/rh";
  // One existing table of the three is enough to raise the question.
  ASSERT_TRUE(ornu_test::write_file(Q + ".1D.col", "old\n"));
  answer = 0;
  save(Q, g.SO);
  EXPECT_EQ(questions, 3);
  EXPECT_EQ(ornu_test::read_file(Q + ".1D.col"), "old\n");

  // Without a colour list the colour table is not written.
  upcalls.set(&PLIV_FormatUpcalls::viewer_colour_list, nullptr);
  const std::string S = tmp.path() + "/nocol";
  testing::internal::CaptureStderr();
  save(S, g.SO);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL glar_ColorList. BAD."), std::string::npos);
  // The missing colours stop only the colour table; the triangles are still written.
  EXPECT_NE(ornu_test::read_file(S + ".1D.tri"), "");
  EXPECT_EQ(ornu_test::read_file(S + ".1D.col"), "");
}

}  // namespace
