// The "surf_cont" engine command: several options in one group applied in
// their fixed order to the controller's current plane and the surface,
// stopping failures, bad values, and the run through the engine.
#include "viewer/colour_bar/controller_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/message_log.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/engine/engine.h"

namespace {

using colour_bar_test::Hemispheres;

NI_group *group(const std::vector<std::pair<const char *, const char *>> &attrs) {
  NI_group *ngr = NI_new_group_element();
  for (const auto &[k, v] : attrs) NI_set_attribute(ngr, k, v);
  return ngr;
}

// Without the controller windows a colouring mode is chosen by its menu
// item's name, and a threshold given as a p-value comes from the threshold
// column's statistic (the value scipy gives for a two-sided t test).
TEST(ControllerCommand, WithoutWindowsModesAndPvalueThresholdsStillApply) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "cmd_modes", {"a", "t"}, 'l');
  ASSERT_NE(P, nullptr);
  ASSERT_TRUE(PLIV_AddColAtt_CompString(PLIV_FindDsetAttributeElement(P->dset_link, "COLMS_STATSYM"), 1,
                                        "Ttest(12)", ";", false));
  const auto r = ornu_test::run_python("from scipy import stats\nprint(stats.t.isf(0.005, 12))\n");
  ASSERT_TRUE(r.ok()) << r.err;
  const double t_at_p = ornu_test::parse_numbers(r.out).at(0);
  PLIV_HUEMARK_OPT *O = P->OptScl;
  O->interpmode = 3;
  O->ThreshRange[0] = 1.5;
  const struct {
    const char *option, *value;
    int tind;
    int mode;
    double threshold;
    const char *message;  // in the messages, or "" for none
  } cases[] = {
      {"switch_cmode", "nn", 1, 2, 1.5, ""},
      {"switch_cmode", "Dir", 1, 1, 1.5, ""},
      {"switch_cmode", "Col", 1, 1, 1.5, "Failed in PLIV_SetCmodeMenuChoice"},
      {"T_val", "0.01p", 1, 1, t_at_p, ""},
      {"T_val", "0.01p", 0, 1, 0.0, ""},  // no statistic on the column: threshold 0
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    O->tind = c.tind;
    NI_group *ngr = group({{c.option, c.value}});
    testing::internal::CaptureStderr();
    PLIV_ApplyControllerOptions(ngr, h.L, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    NI_free_element(ngr);
    EXPECT_EQ(O->interpmode, c.mode) << err;
    EXPECT_NEAR(O->ThreshRange[0], c.threshold, 1e-4 * c.threshold) << err;
    if (c.message[0] != '\0') {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {  // no viewer shows the surface: only the redraw has something to say
      EXPECT_EQ(err.find("Failed in PLIV_SetCmodeMenuChoice"), std::string::npos) << err;
      EXPECT_EQ(err.find("No threshold"), std::string::npos) << err;
    }
  }
  EXPECT_EQ(O->ThreshStats[0], -1.0f);  // the last column is no statistic
}

TEST(ControllerCommand, OptionsApplyInOrderToTheRecords) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "cmd", {"a", "b", "c"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "cmd", {"a", "b", "c"}, 'r');
  ASSERT_TRUE(P && P2);
  P->OptScl->bind = 1;
  // attributes given out of order: the command's own order holds
  NI_group *ngr = group({{"view_surf", "Hide"},
                         {"trans_surf", "16"},
                         {"Opa", "5"},
                         {"Dim", "0.5"},
                         {"T_abs", "maybe"},
                         {"shw_0", "n"},
                         {"B_scale", "0.9,0.2"},
                         {"B_sb", "1"},  // the column already set: nothing to do, no failure
                         {"I_range", "5"},
                         {"T_sb", "1"},
                         {"I_sb", "2"},
                         {"switch_cmap", "byr64"}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ApplyControllerOptions(ngr, h.L, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  const PLIV_HUEMARK_OPT *O = P->OptScl;
  EXPECT_STREQ(P->cmapname, "byr64");
  EXPECT_EQ(O->find, 2);
  EXPECT_EQ(O->tind, 1);
  EXPECT_TRUE(O->UseThr);
  EXPECT_EQ(O->bind, 1);
  EXPECT_DOUBLE_EQ(O->IntRange[0], -5.0);
  EXPECT_DOUBLE_EQ(O->IntRange[1], 5.0);
  EXPECT_EQ(P->SymIrange, 1);
  EXPECT_FLOAT_EQ(O->BrightMap[0], 0.2f);
  EXPECT_FLOAT_EQ(O->BrightMap[1], 0.9f);
  EXPECT_TRUE(O->MaskZero);
  EXPECT_EQ(O->ThrMode, PLIV_ABS_LESS_THAN);
  EXPECT_NE(err.find("Bad value of maybe for T_abs, setting to 'y'"), std::string::npos) << err;
  EXPECT_FLOAT_EQ(P->GlobalOpacity, 5.0f);  // passed on as given
  EXPECT_FLOAT_EQ(P->DimFact, 0.5f);
  EXPECT_EQ(h.L->TransMode, 17);
  EXPECT_EQ(h.L->PolyMode, 4);
  EXPECT_EQ(h.L->Show, 0);
  // the twin's matching plane follows the switches, the map and the range
  EXPECT_EQ(P2->OptScl->find, 2);
  EXPECT_STREQ(P2->cmapname, "byr64");
  EXPECT_DOUBLE_EQ(P2->OptScl->IntRange[1], 5.0);
  NI_free_element(ngr);
}

TEST(ControllerCommand, DspStoresTheViewModeAndTheMenuShowsIt) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "dsp", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  free(P->cmapname);
  P->cmapname = strdup("byr64");
  static int shown_item;
  shown_item = 0;
  PLIV_ColourBarWidgetOps ops = {};
  ops.set_menu = [](PLIV_MENU_WIDGET *, int i) { shown_item = i; };
  PLIV_ColourBarWidgetOpsScope ops_scope;
  ops_scope.set(ops);
  P->ShowMode = 2;
  for (const auto &[word, stored, shown] : {std::tuple{"XXX", -2, 4}, std::tuple{"col", 1, 1}}) {
    NI_group *ngr = group({{"Dsp", word}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyControllerOptions(ngr, h.L, nullptr));
    testing::internal::GetCapturedStderr();
    NI_free_element(ngr);
    EXPECT_EQ(P->ShowMode, stored) << word;
    EXPECT_EQ(shown_item, shown) << word;  // the "Dsp" menu follows
  }
}

// A brightness range or scale recolours a shown plane and refreshes its
// value and label fields; a plane not shown is left uncoloured.
TEST(ControllerCommand, BrightnessChangesRefreshOnlyAShownPlane) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "bcmd", {"a", "b"}, 'l');
  ASSERT_NE(P, nullptr);
  static int values, labels;
  PLIV_ColourBarWidgetOps ops = {};
  ops.update_value_field = [](void *) { ++values; };
  ops.update_label_field = [](void *) { ++labels; };
  PLIV_ColourBarWidgetOpsScope ops_scope;
  ops_scope.set(ops);
  for (const char *option : {"B_range", "B_scale"}) {
    for (int mode : {1, 3, 0, -1}) {
      SCOPED_TRACE(std::string(option) + " with show mode " + std::to_string(mode));
      P->ShowMode = mode;
      values = labels = 0;
      NI_group *ngr = group({{option, "0.2 0.9"}});
      testing::internal::CaptureStderr();
      EXPECT_TRUE(PLIV_ApplyControllerOptions(ngr, h.L, nullptr));
      testing::internal::GetCapturedStderr();
      NI_free_element(ngr);
      const int want = mode >= 1 && mode <= 3 ? 1 : 0;
      EXPECT_EQ(values, want);
      EXPECT_EQ(labels, want);
    }
  }
}

TEST(ControllerCommand, StoppingFailuresAndBadValues) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "bad", {"a", "b"}, 'l');
  ASSERT_NE(P, nullptr);
  P->GlobalOpacity = 0.25f;
  const struct {
    std::vector<std::pair<const char *, const char *>> attrs;
    bool result;
    const char *message;
    double lo, hi;  // intensity range after the command
    float opacity;
  } cases[] = {
      {{{"I_range", "7 2"}, {"Opa", "0.5"}}, true, "", 2, 7, 0.5f},
      {{{"I_range", "1,2,3"}, {"Opa", "0.75"}}, true, "Bad range string.", 2, 7, 0.75f},
      {{{"I_range", "~"}}, true, "Bad I_range", 2, 7, 0.75f},
      {{{"I_range", "1e400"}}, true, "Range bounds must be finite numbers!", 2, 7, 0.75f},
      {{{"I_range", "0 -1e400"}}, true, "Range bounds must be finite numbers!", 2, 7, 0.75f},
      {{{"I_sb", "9"}, {"Opa", "0.1"}}, false, "Failed in I_sb", 2, 7, 0.75f},  // stops before Opa
      {{{"switch_cmap", "no_such_map"}, {"I_range", "3"}}, false, "Failed to find color map", 2, 7, 0.75f},
      {{{"trans_surf", "17"}}, true, "Bad value for trans_surf of 17", 2, 7, 0.75f},
      {{{"switch_dset", "nothing.niml.dset"}, {"Opa", "0.2"}},
       false,
       "Failed to find dset nothing.niml.dset",
       2,
       7,
       0.75f},
  };
  for (const auto &c : cases) {
    NI_group *ngr = group(c.attrs);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_ApplyControllerOptions(ngr, h.L, nullptr), c.result) << c.attrs[0].first << "=" << c.attrs[0].second;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_DOUBLE_EQ(P->OptScl->IntRange[0], c.lo) << c.attrs[0].second;
    EXPECT_DOUBLE_EQ(P->OptScl->IntRange[1], c.hi) << c.attrs[0].second;
    EXPECT_EQ(P->SymIrange, 0);
    EXPECT_FLOAT_EQ(P->GlobalOpacity, c.opacity) << c.attrs[0].second;
    NI_free_element(ngr);
  }
  EXPECT_EQ(h.L->TransMode, 0);
}

TEST(ControllerCommand, BrightnessBoundsMustBeFinite) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "finite_bounds", {"a", "b"}, 'l');
  ASSERT_NE(P, nullptr);
  P->OptScl->BrightRange[0] = 1;
  P->OptScl->BrightRange[1] = 3;
  P->OptScl->BrightMap[0] = 0.25f;
  P->OptScl->BrightMap[1] = 0.75f;
  for (const auto &attr : std::vector<std::pair<const char *, const char *>>{
           {"B_range", "-1e400 2"}, {"B_range", "1e400"}, {"B_scale", "0.1 1e39"}}) {
    NI_group *ngr = group({attr});
    testing::internal::CaptureStderr();
    PLIV_ApplyControllerOptions(ngr, h.L, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Range bounds must be finite numbers!"), std::string::npos) << attr.second << ": " << err;
    EXPECT_DOUBLE_EQ(P->OptScl->BrightRange[0], 1) << attr.second;
    EXPECT_DOUBLE_EQ(P->OptScl->BrightRange[1], 3) << attr.second;
    EXPECT_FLOAT_EQ(P->OptScl->BrightMap[0], 0.25f) << attr.second;
    EXPECT_FLOAT_EQ(P->OptScl->BrightMap[1], 0.75f) << attr.second;
    NI_free_element(ngr);
  }
}

TEST(ControllerCommand, RunsThroughTheEngine) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "engine", {"a", "b"}, 'l');
  ASSERT_NE(P, nullptr);
  NI_group *ngr = group({{"I_sb", "1"}, {"view_dset", "n"}});
  P->ShowMode = 1;
  for (int code : {SE_surf_cont, SE_object_cont}) {
    P->OptScl->find = 0;
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(code);
    DListElmt *el =
        PLIV_RegisterEngineListCommand(list, ED, SEF_ngr, ngr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
    ASSERT_NE(el, nullptr);
    PLIV_RegisterEngineListCommand(list, ED, SEF_vp, h.L, SES_Pliv, nullptr, false, SEI_In, el);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->OptScl->find, 1);
    EXPECT_EQ(P->ShowMode, -1);
    P->ShowMode = 1;
  }
  NI_free_element(ngr);
}

TEST(ControllerCommand, LoadedMapGoesToTheDatabaseAndThePlane) {
  ornu_test::TempDir tmp;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "load", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  // the map is named by its file without directory and last extension
  const struct {
    const char *file, *name;
  } files[] = {{"stripes.1D.cmap", "stripes.1D"}, {"plain.1D", "plain"}, {"twice.1D.dset", "twice.1D"}};
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    const std::string path = tmp.write(f.file, "1 0 0\n0 1 0\n0 0 1\n");
    NI_group *ngr = group({{"load_cmap", path.c_str()}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyControllerOptions(ngr, h.L, nullptr));
    testing::internal::GetCapturedStderr();
    NI_free_element(ngr);
    PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
    ASSERT_NE(db, nullptr);
    const int i = PLIV_Find_ColorMap(f.name, db->CMv, db->N_maps, -2);
    ASSERT_GE(i, 0);
    EXPECT_EQ(db->CMv[i]->N_Col, 3);
    EXPECT_STREQ(P->cmapname, f.name);
  }
  const std::string bad = tmp.write("stripes.gii", "1 0 0\n");
  NI_group *ngr = group({{"load_cmap", bad.c_str()}, {"Opa", "0.4"}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ApplyControllerOptions(ngr, h.L, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  NI_free_element(ngr);
  EXPECT_NE(err.find("Format not recognized."), std::string::npos) << err;
  EXPECT_STREQ(P->cmapname, "twice.1D");
  EXPECT_FLOAT_EQ(P->GlobalOpacity, 0.4f);  // a failed load does not end the command
}

// A group run again does not switch surfaces again; the other hemisphere
// gets the intensity range as floats.
TEST(ControllerCommand, ASurfaceSwitchIsMadeOnceAndTheTwinTakesTheRangeAsFloats) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "once", {"a", "b"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "once", {"a", "b"}, 'r');
  ASSERT_TRUE(P && P2);
  static std::vector<std::string> outside;
  outside.clear();
  std::optional<PLIV_ControllerOptionHooksScope> scope(std::in_place);
  scope->set(&PLIV_ControllerOptionHooks::option, [](const char *option, const char *, void *, PLIV_SurfaceViewer *) {
    outside.push_back(option);
    return true;
  });
  NI_group *ngr = group({{"switch_surf", "rh"}, {"I_range", "-0.1,0.3"}});
  testing::internal::CaptureStderr();
  const bool first = PLIV_ApplyControllerOptions(ngr, h.L, nullptr);
  const bool again = PLIV_ApplyControllerOptions(ngr, h.L, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(first) << err;
  EXPECT_TRUE(again) << err;
  scope.reset();
  EXPECT_EQ(std::count(outside.begin(), outside.end(), std::string("switch_surf")), 1);
  EXPECT_EQ(P2->OptScl->IntRange[0], static_cast<double>(-0.1f));
  EXPECT_EQ(P2->OptScl->IntRange[1], static_cast<double>(0.3f));
  NI_free_element(ngr);
}

// The viewer whose focus surface is so (index found in the object vector),
// installed as the process's only viewer for the scope.
struct FocusViewer {
  PLIV_SurfaceViewer *saved = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  explicit FocusViewer(const void *so) {
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    for (int i = 0; i < PLIVg_N_DOv; ++i)
      if (PLIVg_DOv[i].OP == so) PLIVg_SVv[0].Focus_DO_ID = i;
  }
  ~FocusViewer() {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 1);
    PLIVg_SVv = saved;
    PLIVg_N_SVv = saved_n;
  }
};

// The alpha mode goes to the plane, to the current plane of the focus
// surface's controller (the first viewer's without a viewer in the
// command) and to the partner plane, found relative to the focus surface,
// with its controller's current plane.
TEST(ControllerCommand, AlphaModeReachesTheCurrentPlanesOfTheFocusAndPartner) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "alpha", {"a"}, 'l');
  PLIV_OVERLAYS *P2 = Hemispheres::plane(h.R, "alpha", {"a"}, 'r');
  PLIV_OVERLAYS *shown = Hemispheres::plane(h.R, "alpha_shown", {"a"}, 'q');  // current on the right
  ASSERT_TRUE(P && P2 && shown);
  const struct {
    const char *what;
    PLIV_SurfaceObject *focus;  // null: no viewer
    bool no_viewers;            // the viewer array holds none
    int twin, right_current;    // the modes of P2 and of the right surface's current plane
  } cases[] = {
      {"no viewer", nullptr, false, 1, 2},
      {"the left surface in focus", h.L, false, 1, 1},
      {"no viewer in the array", h.L, true, 1, 2},
      // relative to the right surface the left plane has no partner
      {"the right surface in focus", h.R, false, 2, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<FocusViewer> viewer;
    if (c.focus != nullptr) viewer.emplace(c.focus);
    if (c.no_viewers) PLIVg_N_SVv = 0;
    for (PLIV_OVERLAYS *Q : {P, P2, shown}) Q->AlphaOpacityMode = 2;
    NI_group *ngr = group({{"SET_FUNC_ALPHA_MODE", "L"}});
    testing::internal::CaptureStderr();
    PLIV_ApplyControllerOptions(ngr, h.L, nullptr);
    (void)testing::internal::GetCapturedStderr();
    NI_free_element(ngr);
    if (c.no_viewers) PLIVg_N_SVv = 1;
    EXPECT_EQ(P->AlphaOpacityMode, 1);
    EXPECT_EQ(P2->AlphaOpacityMode, c.twin);
    EXPECT_EQ(shown->AlphaOpacityMode, c.right_current);
  }
}

// "do_draw_mask" posts a redisplay of the viewer, also for a name it does
// not know; "view_surf" and "trans_surf" raise the redisplay flag first, also
// after a refused value.  A colouring mode that cannot be chosen is logged.
std::vector<std::string> g_steps;
TEST(ControllerCommand, ViewOptionsRedisplayTheViewer) {
  Hemispheres h;
  ASSERT_NE(Hemispheres::plane(h.L, "redisplay", {"a"}, 'l'), nullptr);
  PLIV_EngineHandlersScope handlers;
  handlers.set(&PLIV_EngineHandlers::by_code, SE_Redisplay,
               [](DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
                 g_steps.push_back(sv != nullptr ? "redisplay" : "redisplay without viewer");
                 return PLIV_ENGINE_NEXT;
               });
  PLIV_ColourUpcallScope upcalls;
  upcalls.edit([](PLIV_ColourUpcalls &u) { u.dset_load.set_redisplay_flag = [] { g_steps.push_back("flag"); }; });
  FocusViewer viewer(h.L);
  const std::vector<std::string> both = {"flag", "redisplay"}, post = {"redisplay"};
  const struct {
    const char *option, *value;
    std::vector<std::string> steps;
  } cases[] = {
      {"do_draw_mask", "Hide", post}, {"do_draw_mask", "Nothing", post}, {"view_surf", "Fill", both},
      {"view_surf", "Maybe", both},   {"trans_surf", "3", both},         {"trans_surf", "17", both},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    g_steps.clear();
    NI_group *ngr = group({{c.option, c.value}});
    testing::internal::CaptureStderr();
    PLIV_ApplyControllerOptions(ngr, h.L, &PLIVg_SVv[0]);
    const std::string err = testing::internal::GetCapturedStderr();
    NI_free_element(ngr);
    EXPECT_EQ(g_steps, c.steps);
    EXPECT_EQ(err.find("PLIV_Engine call failed"), std::string::npos) << err;
  }
  EXPECT_EQ(PLIVg_SVv[0].DO_DrawMask, 5);
  DList *log = PLIV_CreateMessageList(), *saved_log = PLIV_message_log();
  PLIV_set_message_log(log);
  NI_group *ngr = group({{"switch_cmode", "Col"}});
  testing::internal::CaptureStderr();
  PLIV_ApplyControllerOptions(ngr, h.L, nullptr);
  (void)testing::internal::GetCapturedStderr();
  NI_free_element(ngr);
  PLIV_set_message_log(saved_log);
  bool logged = false;
  for (DListElmt *el = log->head; el != nullptr; el = el->next)
    logged = logged || std::string(static_cast<PLIV_MessageData *>(el->data)->text) == "Failed in PLIV_SetCmodeMenuChoice";
  EXPECT_TRUE(logged);
  dlist_destroy(log);
  std::free(log);
}

}  // namespace
