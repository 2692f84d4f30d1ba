// The Surface Controller's Tri field after a cross hair from the link: a
// node picked with button 3 selects its triangle; T makes the viewer
// listen, a peer connects to the README's port and sends the README's
// cross-hair group at a node far from the pick, and once the cross hair is
// there the Node and Tri fields both describe the new selection: the node
// field names the node, and the Tri field shows no triangle that leaves it
// out (-1 and "x, x, x", or a triangle holding it).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/port_offset.h"
#include "surface/link/link_streams.h"
#include "viewer/records/crosshair_record.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

using namespace two_hemispheres;

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  return out;
}

TEST(TriFieldAfterLink, APeersCrossHairLeavesNoTriangleOfAnEarlierPickInTheTriField) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = Viewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  PLIV_X_SurfCont *c = open_controller(v.sv, &said);
  ASSERT_NE(c, nullptr) << "ctrl+s opened no controller\n" << said;
  PLIV_SurfaceObject *pial = Viewer::surface("lh", "pial");
  ASSERT_NE(pial, nullptr);
  {
    Printed printed;
    bool picked = false;
    for (double fx : {0.3, 0.25, 0.35, 0.2, 0.4}) {
      pick_at(v.sv, fx, 0.5);
      picked = ornu_test::wait_until(
          [&] { return PLIV_SV_Focus_SO(v.sv) == pial && v.sv->Ch->DatumIndex >= 0 && pial->SelectedFaceSet >= 0; },
          2000, nullptr, settle);
      if (picked) break;
    }
    said += printed.take();
    ASSERT_TRUE(picked) << "no pick landed on the left pial surface\n" << said;
  }
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(c, "NodeTable"), *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(NT != nullptr && FT != nullptr && NT->Cells != nullptr && FT->Cells != nullptr);
  ASSERT_EQ(text_of(FT->Cells[1]), std::to_string(pial->SelectedFaceSet));
  // A node on the far side of the hemisphere's top from the pick.
  const int picked_node = v.sv->Ch->DatumIndex;
  const int node = picked_node >= 80 * 30 ? 80 * 10 + 5 : 80 * 50 + 5;
  Printed printed;
  type_key(v.sv, XK_T, ShiftMask);
  const int s = connect_peer();
  ASSERT_GE(s, 0) << printed.take();
  const float *p = pial->NodeList + 3 * node;
  char xyz[128];
  std::snprintf(xyz, sizeof xyz, " %f %f %f\n", p[0], p[1], p[2]);
  const std::string element = std::string("<PLIV_crosshair ni_form=\"ni_group\">\n") +
                              "<PLIV_crosshair_xyz ni_type=\"float\" ni_dimen=\"3\">\n" + xyz +
                              "</PLIV_crosshair_xyz>\n</PLIV_crosshair>\n";
  ASSERT_EQ(write(s, element.data(), element.size()), static_cast<ssize_t>(element.size()));
  const bool moved = ornu_test::wait_until([&] { return v.sv->Ch->DatumIndex == node; }, 20000, nullptr, settle);
  settle();
  close(s);
  ornu_test::wait_until([&] { return PLIV_link_fields()->StreamFlags[3] == 1; }, 20000, nullptr, settle);
  said += printed.take();
  ASSERT_TRUE(moved) << "the peer's cross hair did not reach node " << node << "\n" << said;
  EXPECT_EQ(text_of(NT->Cells[1]), std::to_string(node));
  const std::string tri = text_of(FT->Cells[1]), corners = text_of(FT->Cells[2]);
  if (tri == "-1") {
    EXPECT_EQ(corners, "x, x, x");
  } else {
    const int f = std::atoi(tri.c_str());
    ASSERT_TRUE(f >= 0 && f < pial->N_FaceSet) << tri;
    const int *t = pial->FaceSetList + 3 * f;
    EXPECT_TRUE(t[0] == node || t[1] == node || t[2] == node)
        << "the Tri field shows triangle " << tri << " (" << corners << "), which does not hold node " << node;
  }
  EXPECT_EQ(tri, std::to_string(pial->SelectedFaceSet)) << "the field and the selection differ";
}

}  // namespace
