// The inflated state of two hemispheres as the README describes it: "."
// places the inflated pair side by side and says by how much each is moved
// (the files' coordinates against the viewer's), and a peer's cross hair
// in the coordinates the README gives for a surface in focus that is not
// anatomically correct (those of its anatomically correct form, the pial
// surface, as its file gives them) reaches the node on the inflated
// surface in focus, for either hemisphere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "surface/link/link_streams.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

namespace {

using namespace two_hemispheres;

// The nodes' coordinates as the FreeSurfer text file gives them, x y z
// per node.
std::vector<double> file_nodes(const std::string &path) {
  std::istringstream in(ornu_test::read_file(path));
  std::string line;
  int nodes = 0, faces = 0;
  std::getline(in, line);  // the comment
  if (!(in >> nodes >> faces)) return {};
  std::vector<double> xyz;
  for (int i = 0; i < nodes; ++i) {
    double x = 0, y = 0, z = 0, w = 0;
    if (!(in >> x >> y >> z >> w)) return {};
    xyz.insert(xyz.end(), {x, y, z});
  }
  return xyz;
}

// Node k's coordinates as the file gives them.
std::vector<double> file_node(const std::string &path, int k) {
  const std::vector<double> all = file_nodes(path);
  if (k < 0 || 3 * static_cast<size_t>(k) + 2 >= all.size()) return {};
  return {all[3 * k], all[3 * k + 1], all[3 * k + 2]};
}

// The number after `after` in text; NaN when it is not there.
double number_after(const std::string &text, const std::string &after) {
  const size_t at = text.find(after);
  return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + after.size(), nullptr);
}

std::string readme_group(const std::vector<double> &p) {
  char xyz[160];
  std::snprintf(xyz, sizeof xyz, "%.6f %.6f %.6f", p[0], p[1], p[2]);
  return std::string("<PLIV_crosshair ni_form=\"ni_group\"><PLIV_crosshair_xyz ni_type=\"float\" ni_dimen=\"3\">") +
         xyz + "</PLIV_crosshair_xyz></PLIV_crosshair>\n";
}

TEST(InflatedState, ThePairIsPlacedAsSaidAndLinkPointsTakeThePialCoordinates) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = Viewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial"), *li = Viewer::surface("lh", "inflated"),
                     *ri = Viewer::surface("rh", "inflated");
  ASSERT_TRUE(lp && li && ri);
  const int k = 40 * 80 + 7;  // a node below the crowded top, on no pole
  std::string said;
  {
    Printed printed;
    type_key(v.sv, XK_period);
    const bool switched = ornu_test::wait_until([&] { return PLIV_SV_Focus_SO(v.sv) == li; }, 10000, nullptr, settle);
    settle();
    said = printed.take();
    ASSERT_TRUE(switched) << "\".\" did not show the inflated state\n" << said;
  }
  // The notice gives each hemisphere's shift along x: the viewer's x of a
  // node is the file's x plus that shift, y and z are the file's.
  const struct {
    PLIV_SurfaceObject *SO;
    const char *file, *said;
  } pair[] = {{li, "lh.inflated.asc", "lh.inflated.asc is shown moved by "},
              {ri, "rh.inflated.asc", ", rh.inflated.asc by "}};
  for (const auto &[SO, file, moved] : pair) {
    SCOPED_TRACE(file);
    const double shift = number_after(said, moved);
    ASSERT_FALSE(std::isnan(shift)) << "no notice says how " << file << " is moved\n" << said;
    const std::vector<double> at = file_node(v.dir.file(file), k);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(SO->NodeList[3 * k] - at[0], shift, 2e-3);
    EXPECT_NEAR(SO->NodeList[3 * k + 1], at[1], 1e-4);
    EXPECT_NEAR(SO->NodeList[3 * k + 2], at[2], 1e-4);
  }
  EXPECT_NE(said.find("lh.inflated.asc and rh.inflated.asc are placed side by side"), std::string::npos) << said;
  // Side by side: 5% of the two files' summed widths between them.
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (int h = 0; h < 2; ++h) {
    const std::vector<double> p = file_nodes(v.dir.file(pair[h].file));
    ASSERT_EQ(p.size(), 3u * pair[h].SO->N_Node);
    for (size_t i = 0; i < p.size(); i += 3) {
      lo[h] = std::min(lo[h], p[i]);
      hi[h] = std::max(hi[h], p[i]);
    }
  }
  const double gap = (lo[1] + number_after(said, pair[1].said)) - (hi[0] + number_after(said, pair[0].said));
  EXPECT_NEAR(gap, 0.05 * ((hi[0] - lo[0]) + (hi[1] - lo[1])), 5e-3);

  // The link: node k of each hemisphere sent in its pial file's
  // coordinates, with that hemisphere's inflated surface in focus.
  int s = -1;
  {
    Printed printed;
    type_key(v.sv, XK_T, ShiftMask);
    s = connect_peer();
    ASSERT_GE(s, 0) << "no peer could connect\n" << printed.take();
  }
  for (const char *hemi : {"lh", "rh"}) {
    SCOPED_TRACE(hemi);
    PLIV_SurfaceObject *on = Viewer::surface(hemi, "inflated");
    if (PLIV_SV_Focus_SO(v.sv) != on) {
      ASSERT_GE(pick_on(v.sv, on, -1, &said), 0) << "no pick on " << on->Label;
    }
    Printed printed;
    const std::string g = readme_group(file_node(v.dir.file(std::string(hemi) + ".pial.asc"), k));
    ASSERT_EQ(write(s, g.data(), g.size()), static_cast<ssize_t>(g.size()));
    const bool there = ornu_test::wait_until([&] { return PLIV_SV_Focus_SO(v.sv) == on && v.sv->Ch->DatumIndex == k; },
                                             10000, nullptr, settle);
    EXPECT_TRUE(there) << "the cross hair is on node " << v.sv->Ch->DatumIndex << ", not " << k << " of " << on->Label
                       << "\n"
                       << printed.take();
    for (int a = 0; there && a < 3; ++a) EXPECT_NEAR(v.sv->Ch->Position[a], on->NodeList[3 * k + a], 1e-3);
  }
  close(s);
  ornu_test::wait_until([&] { return PLIV_link_fields()->StreamFlags[3] == 1; }, 20000, nullptr, settle);
}

}  // namespace
