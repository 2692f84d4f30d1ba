// The draw-ROI window's controls on the private server, over ROIs of a
// fixture sphere: the mode toggles set their flags (and redraw a viewer
// when the drawing changes), "Switch ROI" chooses
// the current ROI, "Load" keeps registered ROIs and adopts parentless
// ones, "Finish" gives the ROI its contour, and "Save" writes the format
// and extent chosen in the window's menus.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "surface/colour/colour_map_names.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/drawn_roi_files.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/link/link_streams.h"
#include "markup/ni_stream.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/engine_field_codes.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/contour_edges.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/masks/roi_switch_list.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "surface/link/work_procedures.h"
#include "viewer_gl/viewer_gl_startup.h"

// X, GL and Motif after GoogleTest and the viewer records.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using widget_kit_test::pump;
constexpr float kR = 50.0f;

// A viewer of the viewer array drawing into a GL window of the private
// server, with shell as its top level and drawing-area widget: the
// start-ups' redraws reach it.
class DrawnViewer {
 public:
  static constexpr int kW = 40, kH = 30;
  explicit DrawnViewer(Widget shell) {
    dpy_ = ornu_test::private_display();
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16,
                   GLX_DOUBLEBUFFER, None};
    vi_ = glXChooseVisual(dpy_, DefaultScreen(dpy_), attrs);
    if (vi_ == nullptr) return;
    ctx_ = glXCreateContext(dpy_, vi_, nullptr, True);
    XSetWindowAttributes swa{};
    swa.colormap = cmap_ = XCreateColormap(dpy_, RootWindow(dpy_, vi_->screen), vi_->visual, AllocNone);
    win_ = XCreateWindow(dpy_, RootWindow(dpy_, vi_->screen), 0, 0, kW, kH, 0, vi_->depth, InputOutput, vi_->visual,
                         CWColormap, &swa);
    XMapWindow(dpy_, win_);
    XSync(dpy_, False);
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    if (PLIVg_SVv == nullptr || ctx_ == nullptr) return;
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];
    sv->X->GLXAREA = reinterpret_cast<PLIV_Widget>(shell);
    sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(shell);
    sv->Open = 1;
    PLIV_reset_gl_windows();
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->display = dpy_;
    w->drawable = win_;
    w->context = ctx_;
    w->double_buffered = 1;
    if (!PLIV_glXMakeCurrent(dpy_, win_, ctx_, "test", "test", 1)) return;
    PLIV_context_Init(sv);
    PLIV_resize_viewer(0, kW, kH);
    while (!PLIV_workproc_callback(nullptr)) {
    }
    ready = true;
  }
  ~DrawnViewer() {
    if (ctx_ != nullptr) glXMakeCurrent(dpy_, None, nullptr);
    PLIV_forget_current_context();
    PLIV_reset_gl_windows();
    if (PLIVg_SVv != nullptr) PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    if (ctx_ != nullptr) glXDestroyContext(dpy_, ctx_);
    if (win_ != 0) XDestroyWindow(dpy_, win_);
    if (cmap_ != 0) XFreeColormap(dpy_, cmap_);
    if (vi_ != nullptr) XFree(vi_);
    if (dpy_ != nullptr) XSync(dpy_, False);
  }
  // Marks the window as waiting for an expose redraw: a redraw of the
  // render loop since then has drawn the viewer and cleared both marks.
  void mark() {
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->redisplay_pending = 1;
    w->redisplay_cause = PLIV_REDISPLAY_EXPOSE;
  }
  bool redrawn() const {
    const PLIV_GLWindow *w = PLIV_gl_window(0);
    return w->redisplay_pending == 0 && w->redisplay_cause == PLIV_REDISPLAY_NONE;
  }
  PLIV_SurfaceViewer *sv = nullptr;
  bool ready = false;

 private:
  Display *dpy_ = nullptr;
  XVisualInfo *vi_ = nullptr;
  GLXContext ctx_ = nullptr;
  Colormap cmap_ = 0;
  Window win_ = 0;
};

Widget find(const char *name) { return XtNameToWidget(PLIV_DrawROIWindowShell(), name); }

void press(const char *name) {
  Widget b = find(name);
  ASSERT_NE(b, nullptr) << name;
  XtCallCallbacks(b, XmNactivateCallback, nullptr);
}

// Clicks a toggle: its state flips and its callback runs.
void click(const char *name) {
  Widget t = find(name);
  ASSERT_NE(t, nullptr) << name;
  XmToggleButtonSetState(t, XmToggleButtonGetState(t) ? False : True, True);
}

int drawn_rois() {
  int n = 0;
  for (int i = 0; i < PLIVg_N_DOv; ++i) n += PLIVg_DOv[i].ObjectType == ROIdO_type;
  return n;
}

// Accepts name in the file dialog that the last button opened.
void choose_file(const std::string &name) {
  Widget d = PLIV_FileSelectionDialog();
  ASSERT_NE(d, nullptr);
  XmFileSelectionBoxCallbackStruct cbs{};
  cbs.reason = XmCR_OK;
  cbs.value = XmStringCreateLocalized(const_cast<char *>(name.c_str()));
  XtCallCallbacks(d, XmNokCallback, &cbs);
  XmStringFree(cbs.value);
}

// The viewer with a sphere (its own domain parent, labelled "sphere") and
// the draw-ROI window over a shell of the private server.
class Controls : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(ornu_test::run_real_startups());
    top = widget_kit_test::shell(10, 10, 100, 100);
    XtRealizeWidget(top);
    SO = smoothing_test::icosphere(2, kR).release();
    ASSERT_NE(SO, nullptr);
    SO->NodeNormList = static_cast<float *>(std::malloc(sizeof(float) * 3 * SO->N_Node));
    for (int i = 0; i < 3 * SO->N_Node; ++i) SO->NodeNormList[i] = SO->NodeList[i] / kR;
    std::free(SO->Label);
    SO->Label = strdup("sphere");
    std::free(SO->LocalDomainParentID);
    SO->LocalDomainParentID = strdup(SO->idcode_str);
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  }
  void TearDown() override {
    if (SO == nullptr) return;
    PLIV_DestroyDrawROIWindow();
    PLIV_DrawROI_SetCurrent(nullptr);
    XtDestroyWidget(top);
    pump();
    PLIV_viewer_shutdown();
  }
  // A registered ROI on the sphere with one stroke from node a to b along
  // a great circle (none when a < 0).
  PLIV_DrawnROI *add_roi(const char *label, int value, int a = -1, int b = -1) {
    PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, const_cast<char *>(label), value);
    EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, roi, ROIdO_type, PLIV_LOCAL));
    if (a >= 0) {
      EXPECT_TRUE(PLIV_DrawROI_AddStroke(roi, stroke(a, b)));
    }
    return roi;
  }
  PLIV_ROI_DATUM *stroke(int a, int b) {
    const float centre[3] = {0, 0, 0};
    return PLIV_Surf_Plane_Intersect_ROI(SO, a, b, centre);
  }
  float cosine(int i, int j) const {
    const float *p = SO->NodeList + 3 * i, *q = SO->NodeList + 3 * j;
    return (p[0] * q[0] + p[1] * q[1] + p[2] * q[2]) / (kR * kR);
  }
  // A node whose direction makes a cosine in (0.3, 0.6) with a's and one
  // below 0.5 with not's.
  int node_near(int a, int not_ = -1) const {
    for (int i = 1; i < SO->N_Node; ++i)
      if (i != a && i != not_ && cosine(a, i) > 0.3f && cosine(a, i) < 0.6f && (not_ < 0 || cosine(not_, i) < 0.5f))
        return i;
    return -1;
  }
  void open(PLIV_DrawnROI *roi) {
    ASSERT_TRUE(PLIV_OpenDrawROIWindowOn(top, roi));
    pump();
  }
  Widget top = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
};

TEST_F(Controls, TogglesSetTheDrawingFlags) {
  DrawnViewer viewer(top);
  ASSERT_TRUE(viewer.ready);
  open(nullptr);
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 1);  // building the window starts drawing mode
  EXPECT_TRUE(XtIsSensitive(find("*Pen")));
  const char *hint = nullptr;
  ASSERT_TRUE(PLIV_Widget_Help_Entry("ROICont->ROI->Pen", nullptr, &hint, nullptr));
  EXPECT_STREQ(hint, "Toggles Pen drawing mode");
  int kind = -1;
  ASSERT_TRUE(PLIV_Widget_Help_Entry("ROICont", &kind, &hint, nullptr));  // the shell's own help
  EXPECT_EQ(kind, 0);
  EXPECT_STREQ(hint, "ROI Cont.");
  ASSERT_TRUE(PLIV_Widget_Help_Entry("ROICont->ROI->Draw", &kind, nullptr, nullptr));
  EXPECT_EQ(kind, PLIV_HELP_WIDGET);
  // A second build is refused under the error header.
  testing::internal::CaptureStderr();
  PLIV_CreateDrawROIWindow();
  const std::string again = testing::internal::GetCapturedStderr();
  EXPECT_EQ(again.rfind("--     Error PLIV_CreateDrawROIWindow (draw_roi_window.cpp:", 0), 0u) << again;
  EXPECT_NE(again.find("):\nPLIVg_CF->X->DrawROI->AppShell!=NULL. Should not be here.\n"), std::string::npos) << again;
  struct Case {
    const char *toggle;
    unsigned char PLIV_CommonFields::*flag;
    unsigned char after;
    bool pen_sensitive;
    bool redraws;
  } const cases[] = {
      {"*Pen", &PLIV_CommonFields::ROI_PenMode, 1, true, false},
      {"*Cont", &PLIV_CommonFields::ROI_ContourMode, 0, true, true},
      {"*Cont", &PLIV_CommonFields::ROI_ContourMode, 1, true, true},
      {"*Draw", &PLIV_CommonFields::ROI_DrawMode, 0, false, false},
      {"*Draw", &PLIV_CommonFields::ROI_DrawMode, 1, true, false},
      {"*Pen", &PLIV_CommonFields::ROI_PenMode, 0, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.toggle);
    viewer.mark();
    click(c.toggle);
    ASSERT_NE(find(c.toggle), nullptr);
    EXPECT_EQ(PLIVg_CF->*c.flag, c.after);
    EXPECT_EQ(XmToggleButtonGetState(find(c.toggle)) != False, c.after != 0);
    EXPECT_EQ(XtIsSensitive(find("*Pen")) != False, c.pen_sensitive);
    EXPECT_EQ(viewer.redrawn(), c.redraws);  // drawn at once, not queued
    PLIV_gl_window(0)->redisplay_pending = 0;
  }
  // Without a connection to the volume viewer the link goes back off.
  testing::internal::CaptureStderr();
  click("*Ornu");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot link to Ornu."), std::string::npos);
  EXPECT_EQ(PLIVg_CF->ROI_LinkToOrnu, 0);
  EXPECT_FALSE(XmToggleButtonGetState(find("*Ornu")));
  // Connected, it stays on; the ROI colour map is sent when there is one.
  // The link writes into a string stream in place of the volume viewer's
  // socket; with no stream open the start-up's sender says it failed.
  PLIV_link_fields()->Connected[0] = 1;
  PLIV_COLOR_MAP *map = PLIV_FindNamedColMap("ROI_i256");
  ASSERT_NE(map, nullptr);
  ASSERT_GE(PLIV_StandardMapIndex(map->Name), 0);
  const std::string define = std::string("DEFINE_COLORSCALE ") + map->Name + " rgbi:";
  struct Link {
    PLIV_COLOR_MAP *map;
    bool stream;
    bool written, failed;
  } const links[] = {{nullptr, true, false, false}, {map, true, true, false}, {map, false, false, true}};
  for (const Link &l : links) {
    SCOPED_TRACE(l.stream ? "stream" : "no stream");
    PLIVg_CF->ROI_ColorMap = l.map;
    NI_stream peer = l.stream ? NI_stream_open("str:", "w") : nullptr;
    PLIV_link_fields()->OpenStream[0] = peer;
    testing::internal::CaptureStderr();
    click("*Ornu");
    const std::string on = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PLIVg_CF->ROI_LinkToOrnu, 1);
    const std::string sent = peer != nullptr && NI_stream_getbuf(peer) != nullptr ? NI_stream_getbuf(peer) : "";
    EXPECT_EQ(sent.find(define) != std::string::npos, l.written) << sent;
    if (l.written) {
      EXPECT_NE(sent.find(std::string("SET_PBAR_ALL A.+99 1 ") + map->Name), std::string::npos) << sent;
      EXPECT_NE(sent.find("SET_FUNC_RANGE A. " + std::to_string(map->N_Col)), std::string::npos) << sent;
    }
    EXPECT_EQ(on.find("Failed to send CMAP to ornu") != std::string::npos, l.failed) << on;
    EXPECT_EQ(on.find("Failed to get colormap"), std::string::npos) << on;
    const int before = peer != nullptr ? NI_stream_getbufsize(peer) : 0;
    testing::internal::CaptureStderr();
    click("*Ornu");  // off again sends nothing
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (peer != nullptr) {
      EXPECT_EQ(NI_stream_getbufsize(peer), before);
    }
    EXPECT_EQ(PLIVg_CF->ROI_LinkToOrnu, 0);
    PLIV_link_fields()->OpenStream[0] = nullptr;
    if (peer != nullptr) NI_stream_close(peer);
  }
  // The map goes as a widget's command.
  {
    static int source = -1;
    PLIV_EngineHandlersScope handlers;
    handlers.set(&PLIV_EngineHandlers::by_code, SE_SendColorMapToOrnu,
                 [](DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
                   source = ED->i_source;
                   return PLIV_ENGINE_NEXT;
                 });
    PLIVg_CF->ROI_ColorMap = map;
    click("*Ornu");
    EXPECT_EQ(source, SES_PlivWidget);
    click("*Ornu");
  }
  PLIV_link_fields()->Connected[0] = 0;
  PLIVg_CF->ROI_ColorMap = nullptr;

  // Closing ends drawing mode; opening again does not start it.
  press("*Close");
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 0);
  EXPECT_FALSE(XmToggleButtonGetState(find("*Draw")));
  EXPECT_FALSE(XtIsSensitive(find("*Pen")));
  open(nullptr);
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 0);
}

TEST_F(Controls, SwitchROIChoosesTheCurrentROI) {
  open(nullptr);
  testing::internal::CaptureStderr();
  press("*Switch ROI");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No ROIs to choose from."), std::string::npos);
  EXPECT_FALSE(PLIV_DrawROI_SwitchListShown());

  PLIV_DrawnROI *b = add_roi("b", 2), *a1 = add_roi("a", 1), *a2 = add_roi("a", 3);
  press("*Switch ROI");
  ASSERT_TRUE(PLIV_DrawROI_SwitchListShown());
  Widget list = PLIV_DrawROI_SwitchListWidget();
  ASSERT_NE(list, nullptr);
  std::vector<std::string> shown;
  XmStringTable items = nullptr;
  int n = 0;
  XtVaGetValues(list, XmNitems, &items, XmNitemCount, &n, nullptr);
  for (int i = 0; i < n; ++i) {
    char *t = static_cast<char *>(
        XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    shown.emplace_back(t);
    XtFree(t);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"a:sphere", "a:sphere", "b:sphere"}));

  // A single click selects and keeps the chooser up; each of the two equal
  // entries stands for its own ROI (the newer first).
  struct Pick {
    int position;
    PLIV_DrawnROI *roi;
  } const picks[] = {{3, b}, {1, a2}, {2, a1}};
  for (const Pick &p : picks) {
    XmListSelectPos(list, p.position, True);
    EXPECT_EQ(PLIV_DrawROI_Current(), p.roi) << p.position;
    EXPECT_TRUE(PLIV_DrawROI_SwitchListShown());
  }
  EXPECT_EQ(controllers_test::label_text(find("*Parent: N/A")), "Parent: sphere");

  // A double click selects and closes it.
  XmListCallbackStruct cbs{};
  cbs.reason = XmCR_DEFAULT_ACTION;
  cbs.item = XmStringCreateLocalized(const_cast<char *>("b:sphere"));
  cbs.item_position = 3;
  XtCallCallbacks(list, XmNdefaultActionCallback, &cbs);
  XmStringFree(cbs.item);
  EXPECT_EQ(PLIV_DrawROI_Current(), b);
  EXPECT_FALSE(PLIV_DrawROI_SwitchListShown());

  // Renaming the current ROI refills a shown chooser; closing the window
  // withdraws it.
  press("*Switch ROI");
  Widget label = PLIV_DrawROILabelField()->text_field;
  XmTextFieldSetString(label, const_cast<char *>("c"));
  XtCallCallbacks(label, XmNactivateCallback, nullptr);
  XtVaGetValues(list, XmNitems, &items, XmNitemCount, &n, nullptr);
  ASSERT_EQ(n, 3);
  char *last =
      static_cast<char *>(XmStringUnparse(items[2], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  EXPECT_STREQ(last, "c:sphere");
  XtFree(last);
  press("*Close");
  EXPECT_FALSE(PLIV_DrawROI_SwitchListShown());
}

// The chooser tells an entry's ROI by its identifier, not its address: an
// ROI deleted after the chooser was filled, whose record now holds another
// ROI (as the allocator may hand the address out again), is no longer
// loaded.
TEST_F(Controls, SwitchROIRefusesAnEntryWhoseRecordHoldsAnotherROI) {
  open(nullptr);
  PLIV_DrawnROI *a = add_roi("a", 1), *b = add_roi("b", 2);
  press("*Switch ROI");
  ASSERT_TRUE(PLIV_DrawROI_SwitchListShown());
  Widget list = PLIV_DrawROI_SwitchListWidget();
  XmListSelectPos(list, 1, True);
  ASSERT_EQ(PLIV_DrawROI_Current(), a);
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, b, 0));
  std::snprintf(b->idcode_str, 50, "%s", "another ROI in the same record");
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, b, ROIdO_type, PLIV_LOCAL));
  testing::internal::CaptureStderr();
  XmListSelectPos(list, 2, True);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("That ROI is no longer loaded; press Switch ROI again."),
            std::string::npos);
  EXPECT_EQ(PLIV_DrawROI_Current(), a);
  EXPECT_FALSE(PLIV_DrawROI_SwitchListShown());
  // Filled again, the chooser offers the ROI the record now holds.
  press("*Switch ROI");
  XmListSelectPos(list, 2, True);
  EXPECT_EQ(PLIV_DrawROI_Current(), b);
}

// What the pointer's strokes take for a new ROI: the fields' label and
// value and the distance report of the "Dist" menu; the ROI they then show
// joins a shown chooser.
TEST_F(Controls, NewROIsTakeTheFieldsAndJoinTheChooser) {
  const PLIV_BrushStrokeHooks &hooks = PLIV_brush_stroke_hooks();
  ASSERT_NE(hooks.roi_label, nullptr);
  EXPECT_EQ(hooks.roi_label(), nullptr);  // no window yet: automatic labels
  open(nullptr);
  EXPECT_EQ(controllers_test::label_text(find("*Parent: N/A")), "Parent: N/A");
  EXPECT_STREQ(hooks.roi_label(), "0");
  EXPECT_EQ(hooks.roi_value(), 1.0f);
  // Typed with no current ROI, the texts stay for the next ROI, also when
  // the window is opened again without one.
  // The value's text field sits in its arrow field's container.
  for (const auto &[field, typed] :
       {std::pair{PLIV_DrawROILabelField(), "next one"}, std::pair{PLIV_DrawROIValueField(), "12.7"}}) {
    XmTextFieldSetString(field->text_field, const_cast<char *>(typed));
    XtCallCallbacks(field->text_field, XmNactivateCallback, nullptr);
  }
  open(nullptr);
  EXPECT_STREQ(hooks.roi_label(), "next one");
  EXPECT_EQ(static_cast<int>(hooks.roi_value()), 12);
  XtCallCallbacks(find("*trace"), XmNactivateCallback, nullptr);
  EXPECT_EQ(hooks.what_dist(), 2);

  add_roi("first", 2);
  press("*Switch ROI");
  PLIV_DrawnROI *made = add_roi("made", 12);
  PLIV_draw_roi_window_hooks().show_roi(made);
  EXPECT_EQ(PLIV_DrawROI_Current(), made);
  int n = 0;
  XtVaGetValues(PLIV_DrawROI_SwitchListWidget(), XmNitemCount, &n, nullptr);
  EXPECT_EQ(n, 2);
  // With a current ROI the value field sets its value, within 0 to 999
  // (the ROI colour map has fewer colours: the repaint says so).
  testing::internal::CaptureStderr();
  for (const auto &[typed, kept] : {std::pair{"7", 7}, std::pair{"5000", 999}}) {
    XmTextFieldSetString(PLIV_DrawROIValueField()->text_field, const_cast<char *>(typed));
    XtCallCallbacks(PLIV_DrawROIValueField()->text_field, XmNactivateCallback, nullptr);
    EXPECT_EQ(made->iLabel, kept) << typed;
  }
  testing::internal::GetCapturedStderr();
}

// Real pointer and keys (XTest): the pointer to the middle of w, or well
// outside it; text typed into the focused window, letter by letter.
void pointer_into(Widget w) {
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position x = 0, y = 0;
  XtTranslateCoords(w, static_cast<Position>(wd / 2), static_cast<Position>(ht / 2), &x, &y);
  XTestFakeMotionEvent(XtDisplay(w), -1, x, y, CurrentTime);
  XFlush(XtDisplay(w));
}
void pointer_away(Widget w) {
  Position x = 0, y = 0;
  XtTranslateCoords(w, 0, 0, &x, &y);
  XTestFakeMotionEvent(XtDisplay(w), -1, x > 300 ? x - 200 : x + 300, y + 200, CurrentTime);
  XFlush(XtDisplay(w));
}
void type_keys(Display *dpy, const char *text) {
  for (const char *c = text; *c; ++c) {
    const KeyCode k = XKeysymToKeycode(dpy, static_cast<KeySym>(*c));
    XTestFakeKeyEvent(dpy, k, True, CurrentTime);
    XTestFakeKeyEvent(dpy, k, False, CurrentTime);
  }
  XFlush(dpy);
}

// The label field commits a typed label on Return and when the pointer
// leaves it after an edit; leaving without an edit changes nothing.
TEST_F(Controls, LabelFieldCommitsOnReturnAndOnLeaving) {
  PLIV_DrawnROI *roi = add_roi("first", 3);
  open(roi);
  Widget field = PLIV_DrawROILabelField()->text_field;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(controllers_test::text_of(field), "first");
  Display *dpy = XtDisplay(field);
  auto settle = [] {
    for (int i = 0; i < 20; ++i) pump();
  };
  // The field gets the keyboard: the window has the focus, the pointer
  // clicks into the field, the old text is cleared.
  XSetInputFocus(dpy, XtWindow(PLIV_DrawROIWindowShell()), RevertToParent, CurrentTime);
  controllers_test::xtest_click(field);
  settle();
  XmTextFieldSetString(field, const_cast<char *>(""));
  PLIV_DrawROILabelField()->modified = 0;
  type_keys(dpy, "lobe");
  ornu_test::wait_until([&] { return controllers_test::text_of(field) == "lobe"; }, 5000, nullptr, pump);
  ASSERT_EQ(controllers_test::text_of(field), "lobe");
  EXPECT_STREQ(roi->Label, "first");  // typing alone commits nothing
  pointer_away(field);
  ornu_test::wait_until([&] { return std::strcmp(roi->Label, "lobe") == 0; }, 5000, nullptr, pump);
  EXPECT_STREQ(roi->Label, "lobe");
  // Return commits too.
  pointer_into(field);
  settle();
  XmTextFieldSetInsertionPosition(field, XmTextFieldGetLastPosition(field));
  type_keys(dpy, "s");
  const KeyCode ret = XKeysymToKeycode(dpy, XK_Return);
  XTestFakeKeyEvent(dpy, ret, True, CurrentTime);
  XTestFakeKeyEvent(dpy, ret, False, CurrentTime);
  XFlush(dpy);
  ornu_test::wait_until([&] { return std::strcmp(roi->Label, "lobes") == 0; }, 5000, nullptr, pump);
  EXPECT_STREQ(roi->Label, "lobes");
  // A label set on the ROI elsewhere is not overwritten by a pointer that
  // merely passes over the unedited field.
  std::free(roi->Label);
  roi->Label = strdup("kept");
  pointer_away(field);
  settle();
  EXPECT_STREQ(roi->Label, "kept");
}

// The value field commits a typed value when the pointer leaves it after an
// edit, bounded as on Return; a text that is no number is refused and the
// field shows the value again; passing over an unedited field commits
// nothing.
TEST_F(Controls, ValueFieldCommitsOnLeaving) {
  PLIV_DrawnROI *roi = add_roi("lobe", 3);
  open(roi);
  Widget field = PLIV_DrawROIValueField()->text_field;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(controllers_test::text_of(field), "3");
  Display *dpy = XtDisplay(field);
  auto settle = [] {
    for (int i = 0; i < 20; ++i) pump();
  };
  XSetInputFocus(dpy, XtWindow(PLIV_DrawROIWindowShell()), RevertToParent, CurrentTime);
  const struct {
    const char *typed;
    int kept;
    const char *shown;
  } cases[] = {{"42", 42, "42"}, {"1234", 999, "999"}, {"abc", 999, "999"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    pointer_into(field);
    controllers_test::xtest_click(field);
    settle();
    XmTextFieldSetString(field, const_cast<char *>(""));
    type_keys(dpy, c.typed);
    ornu_test::wait_until([&] { return controllers_test::text_of(field) == c.typed; }, 5000, nullptr, pump);
    ASSERT_EQ(controllers_test::text_of(field), c.typed);
    pointer_away(field);
    ornu_test::wait_until([&] { return controllers_test::text_of(field) == c.shown; }, 5000, nullptr, pump);
    EXPECT_EQ(controllers_test::text_of(field), c.shown);
    EXPECT_EQ(roi->iLabel, c.kept);
  }
  // A value set on the ROI elsewhere stays when the pointer passes over.
  roi->iLabel = 5;
  pointer_into(field);
  settle();
  pointer_away(field);
  settle();
  EXPECT_EQ(roi->iLabel, 5);
}

// Initialising with no ROI shows "-" and "0" but keeps the current ROI and
// the value the next ROI takes.
TEST_F(Controls, InitialisingWithoutAnROIKeepsTheCurrentOne) {
  PLIV_DrawnROI *roi = add_roi("held", 42);
  open(roi);
  ASSERT_EQ(PLIV_DrawROI_Current(), roi);
  PLIV_InitializeDrawROIWindow(nullptr);
  EXPECT_EQ(PLIV_DrawROI_Current(), roi);
  EXPECT_EQ(controllers_test::label_text(find("*Parent: N/A")), "Parent: -");
  EXPECT_EQ(controllers_test::text_of(PLIV_DrawROILabelField()->text_field), "-");
  EXPECT_EQ(controllers_test::text_of(PLIV_DrawROIValueField()->text_field), "0");
  EXPECT_EQ(PLIV_brush_stroke_hooks().roi_value(), 42.0f);
  EXPECT_NE(find("*WHelp"), nullptr);
  // Deleting the current (and only) ROI leaves none current.
  ASSERT_TRUE(PLIV_DeleteROI(roi));
  EXPECT_EQ(PLIV_DrawROI_Current(), nullptr);
  EXPECT_EQ(controllers_test::label_text(find("*Parent: N/A")), "Parent: -");
}

TEST_F(Controls, LoadKeepsLoadedROIsAndAdoptsParentlessOnes) {
  const int a = 0, b = node_near(a);
  ASSERT_GE(b, 0);
  PLIV_DrawnROI *kept = add_roi("kept", 4, a, b);
  ornu_test::TempDir dir;
  const std::string same = dir.file("same.zarl.roi");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Write_DrawnROI_ZARL(&kept, 1, same.c_str(), 1));
  // The same ROI under another identifier and a parent that is not loaded.
  PLIV_DrawnROI *stray = PLIV_AllocateDrawnROI("not_loaded", 0, 0, const_cast<char *>("stray"), 6);
  PLIV_DrawROI_AddStroke(stray, stroke(a, b));
  const std::string orphan = dir.file("orphan.zarl.roi");
  ASSERT_TRUE(PLIV_Write_DrawnROI_ZARL(&stray, 1, orphan.c_str(), 1));
  PLIV_freeDrawnROI(stray);
  testing::internal::GetCapturedStderr();
  open(kept);

  // Loading a file of ROIs already loaded keeps them: nothing is read.
  testing::internal::CaptureStderr();
  press("*Load");
  choose_file(same);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Already loaded"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to read ZARL ROI."), std::string::npos) << err;
  EXPECT_EQ(drawn_rois(), 1);
  EXPECT_EQ(PLIV_DrawROI_Current(), kept);

  // An ROI whose parent is not loaded goes to the sphere.
  testing::internal::CaptureStderr();
  press("*Load");
  choose_file(orphan);
  err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(drawn_rois(), 2) << err;
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType == ROIdO_type) {
      EXPECT_STREQ(static_cast<PLIV_DrawnROI *>(PLIVg_DOv[i].OP)->Parent_idcode_str, SO->idcode_str);
    }
  }
  EXPECT_NE(err.find("Looking for adoptive parents"), std::string::npos) << err;
}

TEST_F(Controls, FinishGivesTheROIItsContour) {
  const int a = 0, b = node_near(a), c = node_near(b, a);
  ASSERT_GE(c, 0);
  PLIV_DrawnROI *roi = add_roi("ring", 5, a, b);
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, stroke(b, c)));
  open(roi);
  testing::internal::CaptureStderr();
  press("*Join");
  press("*Finish");
  EXPECT_EQ(roi->DrawStatus, 1);
  ASSERT_NE(roi->CE, nullptr);
  EXPECT_GT(roi->N_CE, 0);
  // Every contour entry is an edge of the sphere.
  const auto *ce = static_cast<const PLIV_CONTOUR_EDGES *>(roi->CE);
  for (int i = 0; i < roi->N_CE; ++i) EXPECT_GE(PLIV_FindEdge(SO->EL, ce[i].n1, ce[i].n2), 0) << i;
  press("*Undo");  // undoing the finish drops the contour
  EXPECT_EQ(roi->DrawStatus, 0);
  EXPECT_EQ(roi->CE, nullptr);
  press("*Redo");
  testing::internal::GetCapturedStderr();
  EXPECT_NE(roi->CE, nullptr);
}

// A paint that finds the volume viewer gone turns the link off, and the
// "Ornu" toggle shows it.
TEST_F(Controls, PaintThatEndsTheLinkClearsItsToggle) {
  const int a = 0, b = node_near(a);
  ASSERT_GE(b, 0);
  PLIV_DrawnROI *roi = add_roi("link", 4, a, b);
  open(roi);
  NI_stream peer = NI_stream_open("str:", "w");
  PLIV_link_fields()->Connected[0] = 1;
  PLIV_link_fields()->OpenStream[0] = peer;
  testing::internal::CaptureStderr();
  click("*Ornu");
  ASSERT_EQ(PLIVg_CF->ROI_LinkToOrnu, 1);
  ASSERT_TRUE(XmToggleButtonGetState(find("*Ornu")));
  PLIV_link_fields()->Connected[0] = 0;
  press("*Finish");
  const std::string err = testing::internal::GetCapturedStderr();
  PLIV_link_fields()->OpenStream[0] = nullptr;
  NI_stream_close(peer);
  EXPECT_NE(err.find("ROIlink Off."), std::string::npos) << err;
  EXPECT_EQ(PLIVg_CF->ROI_LinkToOrnu, 0);
  EXPECT_FALSE(XmToggleButtonGetState(find("*Ornu")));
}

TEST_F(Controls, SaveWritesTheFormatAndExtentOfTheMenus) {
  const int a = 0, b = node_near(a), c = node_near(b, a);
  ASSERT_GE(c, 0);
  PLIV_DrawnROI *one = add_roi("one", 3, a, b);
  add_roi("two", 8, b, c);
  open(one);
  struct Case {
    const char *format, *extent, *file;
    const char *want;  // python's count of ROI blocks and their labels
  } const cases[] = {
      {"*1D", "*This", "this.1D.roi", "1 ['3']"},
      {"*1D", "*All", "all.1D.roi", "2 ['3', '8']"},
      {"*ZARL", "*This", "this.zarl.roi", "1 ['one']"},
      {"*ZARL", "*All", "all.zarl.roi", "2 ['one', 'two']"},
  };
  const char *reader = R"py(
import sys, re
text = open(sys.argv[1]).read()
if sys.argv[1].endswith('.zarl.roi'):
    labels = re.findall(r'\bLabel\s*=\s*"([^"]*)"', text)
else:
    blocks = re.findall(r'# >\n(.*?)# </Node_ROI>', text, re.S)
    labels = [b.split()[1] for b in blocks]
print(len(labels), sorted(labels))
)py";
  for (const Case &k : cases) {
    SCOPED_TRACE(k.file);
    ornu_test::TempDir dir;
    // The menus' entries are named after their texts.
    Widget format = find(k.format), extent = find(k.extent);
    ASSERT_NE(format, nullptr);
    ASSERT_NE(extent, nullptr);
    XtCallCallbacks(format, XmNactivateCallback, nullptr);
    XtCallCallbacks(extent, XmNactivateCallback, nullptr);
    testing::internal::CaptureStderr();
    press("*Save");
    choose_file(dir.file(k.file));
    const std::string err = testing::internal::GetCapturedStderr();
    const auto r = ornu_test::run_python(reader, {dir.file(k.file)});
    ASSERT_TRUE(r.ok()) << r.err << err;
    EXPECT_EQ(r.out, std::string(k.want) + "\n") << err;
  }
}

}  // namespace
