// The surface-viewer record: allocation defaults (several from the
// environment), independence of the records of one array, release of what
// a record owns, and the selection toggles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/env_guard.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/viewer.h"

namespace {

// A viewer array under a set of environment values, released at the end.
struct Viewers {
  PLIV_SurfaceViewer *v = nullptr;
  int n = 0;
  explicit Viewers(int count) : v(PLIV_Alloc_SurfaceViewer_Struct(count)), n(count) {}
  // Runs also when a failed assertion leaves a test early. If the allocation gave null, this
  // passes null with a non-zero count, which the release accepts.
  ~Viewers() { PLIV_Free_SurfaceViewer_Struct_Vect(v, n); }
};

// Checks three records against the same defaults, then checks that their owned parts have
// different addresses. Shared parts would let a change in one viewer show in another and would be
// released more than once.
TEST(SurfaceViewer, AllocatesIndependentRecordsWithTheirDefaults) {
  ASSERT_TRUE(PLIV_viewer_startup());  // the group list holds "ANY"
  EnvGuard env;
  // Allocation reads these variables, so the defaults appear only when they are unset.
  for (const char *name : {"PLIV_ObjectDisplayOrder", "PLIV_ViewOrthographicProjection", "PLIV_Light0Position",
                           "PLIV_BackgroundColor", "PLIV_FOV_Original", "PLIV_ArrowRotAngle"})
    env.set(name, nullptr);
  Viewers a(3);
  ASSERT_NE(a.v, nullptr);
  for (int i = 0; i < 3; ++i) {
    const PLIV_SurfaceViewer &sv = a.v[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(sv.StdView, PLIV_3D);
    EXPECT_EQ(sv.N_GVS, 4);
    ASSERT_EQ(sv.N_otseq, 3);
    EXPECT_EQ(sv.otseq[0], 15);
    EXPECT_EQ(sv.otseq[1], 1);
    EXPECT_EQ(sv.otseq[2], 24);
    EXPECT_EQ(sv.LoadedTextures[0], -1);
    ASSERT_NE(sv.C_filter, nullptr);
    EXPECT_EQ(sv.C_filter->rows * sv.C_filter->cols, 1);
    EXPECT_EQ(sv.C_filter->weights[0], 1.0f);
    ASSERT_NE(sv.X, nullptr);
    EXPECT_EQ(sv.X->WIDTH, 300);
    EXPECT_EQ(sv.X->ViewMenu->N_mw, 8);
    EXPECT_EQ(sv.X->HelpMenu->N_mw, 12);
    ASSERT_NE(sv.WAx, nullptr);
    EXPECT_EQ(sv.WAx->Style, 1);
    EXPECT_STREQ(sv.CurGroupName, "ANY");
    EXPECT_EQ(sv.iCurGroup, 0);
    EXPECT_EQ(sv.iState, -1);
    EXPECT_EQ(sv.Focus_DO_ID, -1);
    EXPECT_EQ(sv.PickPix[0], -1);
    EXPECT_EQ(sv.ortho, 0);
    EXPECT_FLOAT_EQ(sv.FOV_original, 30);
    // The field is in radians: 15 degrees is 15 * pi / 180 = 0.2617994.
    EXPECT_FLOAT_EQ(sv.ArrowRotationAngle, 0.2617994f);
    EXPECT_EQ(sv.clear_color[3], 0.0f);
    EXPECT_EQ(sv.light0_position[2], 1.0f);
    // view 1 is half a turn about x, view 2 the fixed oblique rotation
    EXPECT_NEAR(sv.GVS[1].currentQuat[0], 1.0f, 1e-6);
    // The scalar part is stored last. Half a turn has a half angle of 90 degrees, so x is sin 90 =
    // 1 and the scalar cos 90 = 0; the tolerance allows for rounding.
    EXPECT_NEAR(sv.GVS[1].currentQuat[3], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(sv.GVS[2].currentQuat[3], 0.958854f);
    EXPECT_FLOAT_EQ(sv.GVS[0].currentQuat[3], 1.0f);
    EXPECT_EQ(sv.GVS[0].ViewFrom[2], 300.0f);
    EXPECT_EQ(sv.GVS[2].ViewFrom[2], 0.0f);
    EXPECT_EQ(sv.GVS[3].TranslateGain, 50.0f);
    EXPECT_EQ(sv.GVS[3].ViewCamUp[1], 1.0f);
  }
  EXPECT_NE(a.v[0].GVS, a.v[1].GVS);
  EXPECT_NE(a.v[0].X, a.v[2].X);
  EXPECT_NE(a.v[1].WAx, a.v[2].WAx);
  EXPECT_NE(a.v[0].SelAdoList, a.v[1].SelAdoList);
  // The array is still alive here: it is released when the test's locals go, after this shutdown,
  // so its release must not need the viewer to be running.
  PLIV_viewer_shutdown();
}

// Values out of range fall back to the default and are not clamped: an angle of 360 gives
// 0.2617994, not a full turn. Limits differ by variable: PLIV_KeyNodeJump accepts 10 and turns 11
// into 1, while PLIV_FOV_Original rejects both 1 and 100. PLIV_KeyZoomGain is divided by 100, so
// 10 gives 0.1, but 50 gives the fallback 0.05. A jump of 2.9 is cut to 2, and a negative field of
// view becomes -1.
TEST(SurfaceViewer, NumericVariablesAndTheirRanges) {
  struct Case {
    const char *var, *value;
    // A pointer to a member lets one loop check a different field for each case.
    float PLIV_SurfaceViewer::*field;
    float want;
  } cases[] = {
      {"PLIV_ArrowRotAngle", "90", &PLIV_SurfaceViewer::ArrowRotationAngle, 1.5707964f},
      {"PLIV_ArrowRotAngle", "0", &PLIV_SurfaceViewer::ArrowRotationAngle, 0.2617994f},
      {"PLIV_ArrowRotAngle", "360", &PLIV_SurfaceViewer::ArrowRotationAngle, 0.2617994f},
      {"PLIV_ArrowRotAngle", "-4", &PLIV_SurfaceViewer::ArrowRotationAngle, 0.2617994f},
      {"PLIV_KeyZoomGain", "10", &PLIV_SurfaceViewer::KeyZoomGain, 0.1f},
      {"PLIV_KeyZoomGain", "50", &PLIV_SurfaceViewer::KeyZoomGain, 0.05f},
      {"PLIV_KeyNodeJump", "2.9", &PLIV_SurfaceViewer::KeyNodeJump, 2},
      {"PLIV_KeyNodeJump", "10", &PLIV_SurfaceViewer::KeyNodeJump, 10},
      {"PLIV_KeyNodeJump", "11", &PLIV_SurfaceViewer::KeyNodeJump, 1},
      {"PLIV_KeyNodeJump", "0", &PLIV_SurfaceViewer::KeyNodeJump, 1},
      {"PLIV_ContourThickness", "100", &PLIV_SurfaceViewer::ContThick, 100},
      {"PLIV_ContourThickness", "100.5", &PLIV_SurfaceViewer::ContThick, 1},
      {"PLIV_ContourThickness", "0", &PLIV_SurfaceViewer::ContThick, 1},
      {"PLIV_FOV_Original", "1", &PLIV_SurfaceViewer::FOV_original, 30},
      {"PLIV_FOV_Original", "1.5", &PLIV_SurfaceViewer::FOV_original, 1.5f},
      {"PLIV_FOV_Original", "100", &PLIV_SurfaceViewer::FOV_original, 30},
      {"PLIV_FOV_Original", "-5", &PLIV_SurfaceViewer::FOV_original, -1},
      {"PLIV_FOV_Original", nullptr, &PLIV_SurfaceViewer::FOV_original, 30},
  };
  testing::internal::CaptureStderr();  // no group list: the ANY error
  for (const Case &c : cases) {
    EnvGuard env;
    // Must come before the array is built, because the variables are read during allocation.
    env.set(c.var, c.value);
    Viewers a(1);
    ASSERT_NE(a.v, nullptr);
    EXPECT_FLOAT_EQ(a.v[0].*c.field, c.want) << c.var << "=" << (c.value ? c.value : "(unset)");
  }
  testing::internal::GetCapturedStderr();
}

// A variable with too few numbers is ignored as a whole and the default stays; only the colour
// among the two bad ones here is reported. Numbers may be separated by commas or blanks.
TEST(SurfaceViewer, ColourVariablesReportASyntaxErrorOncePerRun) {
  EnvGuard env;
  env.set("PLIV_Light0Color", "0.5 0.5");
  env.set("PLIV_BackgroundColor", "0.1,0.2,0.3");
  env.set("PLIV_AmbientLight", nullptr);
  env.set("PLIV_Light1Position", "2 3 4");
  env.set("PLIV_Light0Position", "7 8");  // fails silently
  testing::internal::CaptureStderr();
  // Two records on purpose: both meet the same bad colour, yet the message may appear only once.
  Viewers a(2);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(a.v, nullptr);
  const std::string msg = "Syntax error in environment\nvariable PLIV_Light0Color";
  const size_t first = err.find(msg);
  ASSERT_NE(first, std::string::npos) << err;
  // The search resumes one character past the first hit, so it can find only a second message.
  EXPECT_EQ(err.find(msg, first + 1), std::string::npos) << "reported once only";
  EXPECT_EQ(err.find("PLIV_BackgroundColor"), std::string::npos);
  EXPECT_EQ(err.find("PLIV_Light0Position"), std::string::npos);
  for (int i = 0; i < 2; ++i) {
    const PLIV_SurfaceViewer &sv = a.v[i];
    // Neither 0.5 is kept; all four components hold the default 1.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sv.light0_color[k], 1.0f);
    EXPECT_FLOAT_EQ(sv.clear_color[0], 0.1f);
    EXPECT_FLOAT_EQ(sv.clear_color[1], 0.2f);
    EXPECT_FLOAT_EQ(sv.clear_color[2], 0.3f);
    EXPECT_EQ(sv.clear_color[3], 0.0f);
    EXPECT_EQ(sv.light1_position[0], 2.0f);
    // Three numbers fill the first three components and the fourth is 0.
    EXPECT_EQ(sv.light1_position[3], 0.0f);
    // The 7 was read from an incomplete triple, so it must not show up here.
    EXPECT_EQ(sv.light0_position[0], 0.0f);
    EXPECT_EQ(sv.light0_position[2], 1.0f);
  }
}

// The word has to be complete: "yes" and "YES" switch a setting on, but "Y" leaves
// PLIV_FreezeFOVAcrossStates off.
TEST(SurfaceViewer, YesVariablesAndABadDisplayOrder) {
  EnvGuard env;
  env.set("PLIV_ViewOrthographicProjection", "yes");
  env.set("PLIV_AdjustMouseMotionWithZoom", "no");
  env.set("PLIV_FreezeFOVAcrossStates", "Y");
  env.set("PLIV_CenterOnPatch", "YES");
  env.set("PLIV_ShowLabelsAtCrossHair", "NO");
  env.set("PLIV_ObjectDisplayOrder", "surf,surf");  // one duplicate: 1 kind, not negative
  testing::internal::CaptureStderr();
  Viewers a(1);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(a.v, nullptr);
  const PLIV_SurfaceViewer &sv = a.v[0];
  EXPECT_EQ(sv.ortho, 1);
  EXPECT_EQ(sv.ZoomCompensate, 0.0f);
  EXPECT_EQ(sv.FreezeZoomXstates, 0);
  EXPECT_EQ(sv.CenterOnPatch, 1);
  EXPECT_EQ(sv.ShowLabelAtXhair, 0);
  // Two names are given and one repeats the other: 2 - 1 = 1 kind remains.
  EXPECT_EQ(sv.N_otseq, 1);
  EXPECT_NE(err.find("Duplicate reference to surfaces in surf"), std::string::npos) << err;

  // A second guard over the same variable. Locals go in reverse order, so b and env2 are gone
  // before the first array and its guard.
  EnvGuard env2;
  env2.set("PLIV_ObjectDisplayOrder", "xyz,abc");  // nothing recognised: 0 kinds, kept
  testing::internal::CaptureStderr();
  Viewers b(1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(b.v[0].N_otseq, 0);
}

// Fills a record by hand with the things it can own, releases it, and checks that its pointers are
// cleared. Memory comes from the C allocator, and calloc leaves the fields not set here at zero.
TEST(SurfaceViewer, ReleasesViewStatesListsAndOwnedTexts) {
  testing::internal::CaptureStderr();
  Viewers a(1);
  testing::internal::GetCapturedStderr();
  PLIV_SurfaceViewer &sv = a.v[0];
  sv.VSv = static_cast<PLIV_ViewState *>(std::calloc(2, sizeof(PLIV_ViewState)));
  sv.N_VSv = 2;
  for (int i = 0; i < 2; ++i) {
    sv.VSv[i].Name = strdup(i ? "3D" : "1D");
    sv.VSv[i].Group = strdup("ANY");
    sv.VSv[i].MembDO = static_cast<PLIV_DO_Ref *>(std::calloc(3, sizeof(PLIV_DO_Ref)));
    sv.VSv[i].N_MembDO = 3;
    sv.VSv[i].Hist = PLIV_Alloc_ViewState_Hist();
  }
  // Not a copy but the same text as the name of the second view state. It must be freed once, with
  // that state, and State only set to null.
  sv.State = sv.VSv[1].Name;
  sv.FOV = static_cast<float *>(std::calloc(2, sizeof(float)));
  sv.auto_FOV_val = static_cast<float *>(std::calloc(2, sizeof(float)));
  sv.MouseMode_ado_idcode_str = strdup("mask");
  sv.LastSelectedDatum = strdup("datum");
  sv.X->Title = strdup("[A] title");
  auto *pick = static_cast<PLIV_SEL_ADO_DATUM *>(std::calloc(1, sizeof(PLIV_SEL_ADO_DATUM)));
  pick->ado_idcode_str = strdup("obj");
  pick->primitive = strdup("none");
  // A null element is how an entry goes into an empty list, and 0 means success. From here on the
  // list owns pick and its two texts, so the test does not free them.
  ASSERT_EQ(dlist_ins_next(sv.SelAdoList, nullptr, pick), 0);
  // The list header is itself on the heap, and its entries are released by the function given to
  // dlist_init. Both the 8-byte entry and the header have to go.
  sv.BS = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  dlist_init(sv.BS, std::free);
  ASSERT_EQ(dlist_ins_next(sv.BS, nullptr, std::malloc(8)), 0);
  // the leak checker of the checked build sees anything not released
  EXPECT_TRUE(PLIV_Free_SurfaceViewer_Struct(&sv));
  // The array still holds this record and will visit it again when the test ends, so released
  // fields must read null.
  EXPECT_EQ(sv.VSv, nullptr);
  EXPECT_EQ(sv.State, nullptr);
  EXPECT_EQ(sv.X, nullptr);
  EXPECT_EQ(sv.BS, nullptr);
  EXPECT_EQ(sv.ColList, nullptr);
  // the array release after a record release frees nothing twice
  EXPECT_TRUE(PLIV_Free_ViewState(nullptr));
  // The count must not be trusted to mean that records exist: null with 3 is accepted and nothing
  // is visited.
  EXPECT_TRUE(PLIV_Free_SurfaceViewer_Struct_Vect(nullptr, 3));
}

PLIV_Widget toggled = nullptr;
// The starting 9 is neither 0 nor 1, so a recorder that was never called cannot pass for one that
// was.
unsigned char toggled_value = 9, toggled_notify = 9;
// Installed as a plain function, which cannot carry state of its own, so it reports through the
// globals above.
void record_toggle(PLIV_Widget w, unsigned char v, unsigned char n) {
  toggled = w;
  toggled_value = v;
  toggled_notify = n;
}

// Follows a setter through its cases: null viewer, menu entry absent, menu entry present, and no
// window record. The flag is stored even without a menu entry; the toggle routine is called only
// when there is a widget to set.
TEST(SurfaceViewer, SelectionTogglesStoreTheFlagAndSetTheMenu) {
  EXPECT_EQ(PLIV_SV_ShowSelectedNode_Get(nullptr), 0);
  EXPECT_EQ(PLIV_SV_ShowSelectedFaceSet_Get(nullptr), 0);
  EXPECT_FALSE(PLIV_SV_ShowSelectedNode_Set(nullptr, 1, 0));
  testing::internal::CaptureStderr();
  Viewers a(1);
  testing::internal::GetCapturedStderr();
  PLIV_SurfaceViewer &sv = a.v[0];
  EXPECT_EQ(PLIV_SV_ShowSelectedNode_Get(&sv), 1);
  // Held in an optional so that the replaced routine can be put away by reset before the test
  // ends.
  std::optional<PLIV_ViewerPartsScope> scope(std::in_place);
  scope->set(&PLIV_ViewerParts::set_toggle, record_toggle);
  // menu not built: the flag only
  EXPECT_TRUE(PLIV_SV_ShowSelectedFaceSet_Set(&sv, 0, 1));
  EXPECT_EQ(PLIV_SV_ShowSelectedFaceSet_Get(&sv), 0);
  EXPECT_EQ(toggled, nullptr);
  int widget = 0;
  // The address of a local int serves as the widget handle. The recorder only stores and compares
  // it, so nothing reads through it.
  sv.X->ViewMenu->mw[PLIV_VIEW_MENU_SELECTED_NODE] = reinterpret_cast<PLIV_Widget>(&widget);
  EXPECT_TRUE(PLIV_SV_ShowSelectedNode_Set(&sv, 0, 1));
  EXPECT_EQ(toggled, reinterpret_cast<PLIV_Widget>(&widget));
  EXPECT_EQ(toggled_value, 0);
  EXPECT_EQ(toggled_notify, 1);
  // The slot is emptied before the array is released, since releasing a menu record destroys the
  // widgets still in it and this one is not real.
  sv.X->ViewMenu->mw[PLIV_VIEW_MENU_SELECTED_NODE] = nullptr;
  scope.reset();
  // without a window record the setters refuse
  PLIV_X *X = sv.X;
  sv.X = nullptr;
  EXPECT_FALSE(PLIV_SV_ShowSelectedNode_Set(&sv, 1, 0));
  // Put back so that the window record is released with its viewer; left out, it would leak.
  sv.X = X;
}

// A count of 0 gives a valid record with no widget array, while a negative count gives no record.
// The release returns null for every record here, and for null itself, so a caller can assign the
// result back to its pointer.
TEST(SurfaceViewer, MenuWidgetRecords) {
  PLIV_MENU_WIDGET *none = PLIV_Alloc_MenuWidget(0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->N_mw, 0);
  EXPECT_EQ(none->mw, nullptr);
  EXPECT_EQ(PLIV_Free_MenuWidget(none), nullptr);
  PLIV_MENU_WIDGET *six = PLIV_Alloc_MenuWidget(6);
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->N_mw, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(six->mw[i], nullptr);
  EXPECT_EQ(PLIV_Free_MenuWidget(six), nullptr);
  EXPECT_EQ(PLIV_Free_MenuWidget(nullptr), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Alloc_MenuWidget(-1), nullptr);
  testing::internal::GetCapturedStderr();
}

// A menu record with a chooser whose window is up: the window is destroyed
// before the list record it calls back with is freed.
std::string release_order;
// The handle is really the address of a single letter, and that letter is appended to the log.
void destroy_recorded(PLIV_Widget w) { release_order += *reinterpret_cast<const char *>(w); }
// The window layer's routine: destroys the list's window, clears its fields.
void destroy_list_window_recorded(PLIV_SCROLL_LIST *SL) {
  if (SL->ListShell == nullptr) return;
  destroy_recorded(SL->ListShell);
  // Clearing ListShell is what free_list_recorded looks at to know that the window went first.
  SL->ListShell = SL->RowCol = SL->ListWidget = nullptr;
}
void free_list_recorded(PLIV_SCROLL_LIST *SL) {
  // Logged before the list is freed, because SL cannot be read afterwards. An exclamation mark
  // records a list freed with its window still up.
  release_order += SL->ListShell == nullptr ? 'L' : '!';
  PLIV_FreeScrolledList(SL);
}

// Replaces three release routines with recorders that each add a letter, so the order of the calls
// can be compared as one string.
TEST(SurfaceViewer, MenuChooserWindowGoesBeforeItsList) {
  PLIV_ViewerPartsScope scope;
  // Routines not named below stay null, so this release may reach only the three that are set.
  PLIV_ViewerParts parts = {};
  parts.destroy_widget = destroy_recorded;
  parts.free_scrolled_list = free_list_recorded;
  parts.destroy_list_window = destroy_list_window_recorded;
  scope.set(parts);
  // The log is a global and keeps its text if the tests are run again in the same process.
  release_order.clear();
  char shell = 'W', menu = 'M';
  PLIV_MENU_WIDGET *m = PLIV_Alloc_MenuWidget(2);
  ASSERT_NE(m, nullptr);
  // Only the first of the two slots is filled; the empty one adds no letter.
  m->mw[0] = reinterpret_cast<PLIV_Widget>(&menu);
  PLIV_ScrolledList *SL = PLIV_AllocateScrolledList("chooser", 0, false, false, nullptr, 0, 0, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(SL, nullptr);
  SL->ListShell = reinterpret_cast<PLIV_TableWidget>(&shell);
  m->lw = SL;
  EXPECT_EQ(PLIV_Free_MenuWidget(m), nullptr);
  // W is the chooser's window, M the menu's one widget and L the list record, freed last with its
  // window already gone.
  EXPECT_EQ(release_order, "WML");
}

// Releasing a controller record whose shell is still set prints a warning and goes on to return
// null. The shell is left to whoever created it.
TEST(SurfaceViewer, ControllerRecordWarnsAboutALiveShell) {
  PLIV_X_ViewCont *vc = PLIV_CreateViewContStruct();
  ASSERT_NE(vc, nullptr);
  EXPECT_EQ(vc->TopLevelShell, nullptr);
  int shell = 0;
  // Any address that is not null will do, since the release only reports the shell and does not
  // destroy it.
  vc->TopLevelShell = reinterpret_cast<PLIV_Widget>(&shell);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FreeViewContStruct(vc), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("oo     Warning PLIV_FreeViewContStruct"), std::string::npos) << err;
  EXPECT_NE(err.find("ViewCont->TopLevelShell is not being freed"), std::string::npos);
}

}  // namespace
