// The Surface Controller's "Switch Dset" list as a new user works it, with
// real clicks (XTest): two datasets loaded with "Load Dset", then the list
// opened with "Switch Dset" and a dataset chosen with a double click, which
// closes the list, three times over: the list opens every time, where the
// pointer pressed the button (not at the screen's corner over the viewer's
// menu), and the chosen dataset becomes the one shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/overlay_record.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/object_controller.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/dataset_list.h"

#include "tests/support/oracle.h"
#include "viewer_gl/controls/menu_builder.h"

#include <X11/IntrinsicP.h>
#include <Xm/List.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

using namespace two_hemispheres;

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box root_box(Widget w) {
  Box b;
  Window child = 0;
  XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), 0, 0, &b.x, &b.y, &child);
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  b.w = wd;
  b.h = ht;
  return b;
}

TEST(SwitchDset, TheListOpensAtThePointerEveryTimeAndSwitchesTheDataset) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  std::string rows_a, rows_b;
  for (int i = 0; i < SO->N_Node; ++i) {
    rows_a += std::to_string(i) + "\n";
    rows_b += std::to_string(SO->N_Node - i) + "\n";
  }
  ASSERT_TRUE(load_dset(c, v.dir.write("first.1D.dset", rows_a), "first", &said)) << said;
  ASSERT_TRUE(load_dset(c, v.dir.write("second.1D.dset", rows_b), "second", &said)) << said;
  Widget button = XtNameToWidget(static_cast<Widget>(c->TLS), "*Switch Dset");
  ASSERT_NE(button, nullptr);
  auto shown = [&] { return static_cast<PLIV_OVERLAYS *>(c->curColPlane); };
  for (const char *stem : {"first", "second", "first"}) {
    SCOPED_TRACE(std::string("choosing ") + stem);
    Printed printed;
    click(button, XtGetMultiClickTime(XtDisplayOfObject(button)) + 100);
    auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList);
    ASSERT_NE(SL, nullptr);
    const bool open = ornu_test::wait_until(
        [&] { return SL->ListShell != nullptr && mapped(static_cast<Widget>(SL->ListShell)); }, 10000, nullptr, settle);
    said += printed.take();
    ASSERT_TRUE(open) << "\"Switch Dset\" opened no list\n" << said;
    // At the pointer that pressed the button.
    Widget shell = static_cast<Widget>(SL->ListShell);
    const Box list = root_box(shell);
    int px = 0, py = 0;
    on_root(button, 0.5, 0.5, &px, &py);
    EXPECT_TRUE(px >= list.x && px < list.x + list.w && py >= list.y && py < list.y + list.h)
        << "the list at " << list.x << "," << list.y << " (" << list.w << "x" << list.h
        << ") is not under the pointer at " << px << "," << py;
    const int row = row_of(static_cast<Widget>(SL->ListWidget), stem);
    ASSERT_GT(row, 0) << "no row of the list names " << stem;
    Printed chosen;
    double_click_row(static_cast<Widget>(SL->ListWidget), row);
    const bool switched = ornu_test::wait_until(
        [&] {
          return shown() != nullptr && shown()->Name != nullptr && std::strstr(shown()->Name, stem) != nullptr &&
                 !mapped(shell);
        },
        10000, nullptr, settle);
    said += chosen.take();
    ASSERT_TRUE(switched) << "the double click did not switch to " << stem << " and close the list\n" << said;
    EXPECT_EQ(SL->Hidden, 1);
  }
}

// The start of the text field's text that its width shows.
std::string field_as_seen(Widget field) {
  char *t = XmTextFieldGetString(field);
  const std::string text = t != nullptr ? t : "";
  XtFree(t);
  XmTextFieldShowPosition(field, 0);
  Dimension width = 0;
  XtVaGetValues(field, XmNwidth, &width, nullptr);
  size_t n = 0;
  Position x = 0, y = 0;
  while (n < text.size() && XmTextFieldPosToXY(field, static_cast<XmTextPosition>(n + 1), &x, &y) && x < width) ++n;
  return text.substr(0, n);
}

// Two datasets of one file name from two folders (run1/ and run2/): the
// list's rows tell them apart in the list's width, as does the Lbl field
// after each choice, and each chosen with a double click is the one shown,
// with its own value at the picked node in the Xhair Info.
TEST(SwitchDset, TwoDatasetsOfOneFileNameAreToldApartAndEachShowsItsValues) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  const int node = pick_on(v.sv, SO, -1, &said);
  ASSERT_GE(node, 0) << "no pick landed on " << SO->Label << "\n" << said;
  for (const char *run : {"run1", "run2"}) {
    ASSERT_EQ(mkdir((v.dir.path() + "/" + run).c_str(), 0700), 0);
    const double base = run[3] == '1' ? 100000 : 200000;
    std::string rows;
    for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(base + i) + "\n";
    const std::string file = std::string(run) + "/lh.stats.1D.dset";
    ASSERT_TRUE(load_dset(c, v.dir.write(file, rows), file.c_str(), &said)) << said;
  }
  for (const char *run : {"run1", "run2", "run1"}) {
    SCOPED_TRACE(std::string("choosing ") + run);
    PLIV_ScrolledList *SL = open_dataset_list(c, &said);
    ASSERT_NE(SL, nullptr) << "\"Switch Dset\" opened no list\n" << said;
    std::vector<std::string> alike;
    Widget list = static_cast<Widget>(SL->ListWidget);
    for (const std::string &row : list_rows(list))
      if (row.find("lh.stats.1D.dset") != std::string::npos) alike.push_back(row_as_seen(list, row));
    ASSERT_EQ(alike.size(), 2u);
    EXPECT_NE(alike[0], alike[1]) << "the list shows the two datasets alike: \"" << alike[0] << "\"";
    const std::string stem = std::string(run) + "/lh.stats";
    ASSERT_TRUE(choose_row(c, SL, stem.c_str(), &said)) << "the double click did not switch to " << stem << "\n" << said;
    PLIV_TABLE_FIELD *LT = PLIV_ContTable(c, "ColPlaneLabelTable");
    ASSERT_TRUE(LT != nullptr && LT->Cells != nullptr);
    const std::string lbl = field_as_seen(LT->Cells[1 * LT->N_Rows + 0]);
    EXPECT_NE(lbl.find(run), std::string::npos) << "the Lbl field shows \"" << lbl << "\"";
    PLIV_TABLE_FIELD *DT = PLIV_ContTable(c, "DataTable");
    ASSERT_TRUE(DT != nullptr && DT->Cells != nullptr);
    char *val = XmTextFieldGetString(DT->Cells[1 * DT->N_Rows + 1]);
    const double got = std::strtod(val, nullptr);
    XtFree(val);
    EXPECT_DOUBLE_EQ(got, (run[3] == '1' ? 100000 : 200000) + node) << "the Val field at node " << node;
  }
}

// The pull-down panes under the column selectors' row (in the menu
// shells that hang off it).
int selector_panes(const PLIV_CmapPanel *P) {
  int n = 0;
  const Widget rc = P->switch_menu_rc;
  for (Cardinal i = 0; i < rc->core.num_popups; ++i) {
    Widget shell = rc->core.popup_list[i];
    if (XtIsComposite(shell) && !shell->core.being_destroyed) {
      WidgetList kids = nullptr;
      Cardinal k = 0;
      XtVaGetValues(shell, XmNchildren, &kids, XmNnumChildren, &k, nullptr);
      for (Cardinal j = 0; j < k; ++j) n += kids[j]->core.being_destroyed ? 0 : 1;
    }
  }
  return n;
}

// Writes gyral.func.gii and sulcal.func.gii into folder argv[1]: one
// column of argv[2] values each, named gyral_curvature_index and
// sulcal_depth_in_mm.
const char kWriteNamedColumns[] = R"PY(
import sys, numpy as np, nibabel as nib
d, n = sys.argv[1], int(sys.argv[2])
for stem, name in (("gyral", "gyral_curvature_index"), ("sulcal", "sulcal_depth_in_mm")):
    a = nib.gifti.GiftiDataArray(np.arange(n, dtype=np.float32), intent='NIFTI_INTENT_NONE',
                                 datatype='NIFTI_TYPE_FLOAT32', meta=nib.gifti.GiftiMetaData({"Name": name}))
    nib.save(nib.gifti.GiftiImage(darrays=[a]), d + "/" + stem + ".func.gii")
)PY";

// Switching between datasets of as many columns keeps the I, T and B
// column menus; between datasets of other column counts the menus are
// made anew and the old ones go whole, their pull-down panes with them.
TEST(SwitchDset, ColumnMenusAreKeptOrReleasedWhole) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  std::string rows;
  for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  ASSERT_TRUE(load_dset(c, v.dir.write("pair.1D.dset", rows), "pair", &said)) << said;
  const PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  ASSERT_TRUE(P != nullptr && P->switch_menu_rc != nullptr);
  // Two GIFTI datasets of one column each, named apart (nibabel writes them).
  const ornu_test::RunResult r = ornu_test::run_python(kWriteNamedColumns, {v.dir.path(), std::to_string(SO->N_Node)});
  ASSERT_TRUE(r.ok()) << r.err;
  for (const char *name : {"gyral.func.gii", "sulcal.func.gii"})
    ASSERT_TRUE(load_dset(c, v.dir.file(name), name, &said)) << said;
  ASSERT_TRUE(choose_dataset(c, "gyral", &said)) << said;
  const PLIV_Widget menus[3] = {P->SwitchMenu[0]->mw[0], P->SwitchMenu[1]->mw[0], P->SwitchMenu[2]->mw[0]};
  ASSERT_TRUE(choose_dataset(c, "sulcal", &said)) << said;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(P->SwitchMenu[k]->mw[0], menus[k]) << "selector " << k << " was made anew";
  // The kept menus name the shown dataset's column, cut as a new menu cuts
  // it ("0: sulcal_dep", of "0: sulcal_depth_in_mm").
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(label_text(static_cast<Widget>(P->SwitchMenu[k]->mw[1])), "0: sulcal_de") << "selector " << k;
  ASSERT_TRUE(choose_dataset(c, "pair", &said)) << said;
  ASSERT_TRUE(choose_dataset(c, "first", &said)) << said;
  const int panes = selector_panes(P);
  for (const char *stem : {"pair", "first", "pair", "first"}) ASSERT_TRUE(choose_dataset(c, stem, &said)) << said;
  EXPECT_EQ(selector_panes(P), panes) << "the column menus' old panes stay";
  EXPECT_LE(panes, 3 + 3) << "more panes than selectors";
}

// After "." the controller shows the inflated surface; ctrl+s on it
// refreshes the controller for it, and the I, T and B menus' buttons then
// choose columns for the inflated surface, not for the pial one they were
// first made for.
TEST(SwitchDset, ColumnMenusChooseForTheSurfaceShown) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *li = Viewer::surface("lh", "inflated");
  ASSERT_TRUE(switch_to(v.sv, XK_period, li, &said)) << said;
  ASSERT_EQ(open_controller(v.sv, &said), c) << said;
  const PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  ASSERT_NE(P, nullptr);
  for (int k = 0; k < 3; ++k) {
    const PLIV_MENU_WIDGET *menu = P->SwitchMenu[k];
    ASSERT_TRUE(menu != nullptr && menu->N_mw > 1);
    for (int b = 1; b < menu->N_mw; ++b) {
      XtCallbackList calls = nullptr;
      XtVaGetValues(static_cast<Widget>(menu->mw[b]), XmNactivateCallback, &calls, nullptr);
      ASSERT_TRUE(calls != nullptr && calls[0].callback != nullptr);
      const auto *data = static_cast<const PLIV_MENU_CALLBACK_DATA *>(calls[0].closure);
      EXPECT_EQ(data->container_id, li) << "selector " << k << ", button " << b;
    }
  }
  ASSERT_TRUE(switch_to(v.sv, XK_comma, Viewer::surface("lh", "pial"), &said)) << said;
}

}  // namespace

namespace {

// The row the list shows selected when it opens, "" when none.
std::string selected_row(PLIV_ScrolledList *SL) {
  int *pos = nullptr, count = 0;
  Widget list = static_cast<Widget>(SL->ListWidget);
  if (!XmListGetSelectedPos(list, &pos, &count) || count != 1) return "";
  const std::vector<std::string> rows = list_rows(list);
  const int at = pos[0];
  XtFree(reinterpret_cast<char *>(pos));
  return at >= 1 && at <= static_cast<int>(rows.size()) ? rows[at - 1] : "";
}

// Each time "Switch Dset" shows the list again, the row selected in it is
// the dataset shown: after a choice from the list, and after a load that
// showed another dataset.
TEST(SwitchDset, TheListShownAgainSelectsTheDatasetShown) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  std::string rows;
  for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(i) + "\n";
  for (const char *name : {"alpha.1D.dset", "beta.1D.dset", "gamma.1D.dset"})
    ASSERT_TRUE(load_dset(c, v.dir.write(name, rows), name, &said)) << said;
  for (const char *stem : {"beta", "alpha", "gamma", "delta", "beta"}) {
    SCOPED_TRACE(stem);
    if (std::string(stem) == "delta") {
      ASSERT_TRUE(load_dset(c, v.dir.write("delta.1D.dset", rows), "delta", &said)) << said;
    } else {
      ASSERT_TRUE(choose_dataset(c, stem, &said)) << said;
    }
    PLIV_ScrolledList *SL = open_dataset_list(c, &said);
    ASSERT_NE(SL, nullptr) << "\"Switch Dset\" opened no list\n" << said;
    EXPECT_NE(selected_row(SL).find(stem), std::string::npos) << "the list selects \"" << selected_row(SL) << "\"";
  }
}

}  // namespace
