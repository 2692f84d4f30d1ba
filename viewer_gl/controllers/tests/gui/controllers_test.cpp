// Object controllers on the private server: the window of each kind, the
// shared notebook and its pages, closing and reopening.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "surface/colour/overlay_record.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controls/window_placement.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/render_loop.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Notebook.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

using controllers_test::label_text;
using controllers_test::text_of;

// The title label of a section frame.
std::string frame_title(PLIV_Widget frame) {
  // XmNchildren hands back the frame's own child array, so it is read in place and not freed. The
  // title is the widget name of the first child derived from XmLabel, not its displayed string. A
  // frame without such a child gives an empty string, which makes the caller's comparison fail.
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(static_cast<Widget>(frame), XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  for (Cardinal i = 0; i < n; ++i)
    if (XtIsSubclass(kids[i], xmLabelWidgetClass)) return XtName(kids[i]);
  return "";
}

// For XmNtitle the shell returns a pointer to the string it holds, so it is copied into the result
// and not freed. Text fetched with XmTextFieldGetString is different: that is an allocated copy
// which the caller releases.
std::string shell_title(PLIV_Widget shell) {
  char *t = nullptr;
  XtVaGetValues(static_cast<Widget>(shell), XmNtitle, &t, nullptr);
  return t ? t : "";
}

// Reads the text on the screen, which is separate from the numeric `value` of the same record.
// Tests look at both, because writing `value` directly leaves the text as it was until some code
// rewrites it.
std::string field_text(PLIV_ARROW_TEXT_FIELD *AF) {
  char *t = XmTextFieldGetString(static_cast<Widget>(AF->textfield));
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

// A surface, a tract network and a volume with controllers and a colour
// plane each, registered in the object vector, on the test display.
struct Objects {
  // Parent widget for the controllers that are built. The destructor body runs before members are
  // destroyed, so the controller windows are gone while this one still stands.
  Holder holder;
  // PLIVg_DOv points into this vector's storage while the fixture lives, so the vector must not
  // grow or be reassigned after the constructor.
  std::vector<PLIV_DO> dov;
  // One zeroed plane per object, in the order of objects(): index 0 belongs to the surface, 1 to
  // the tracts, 2 to the volume. The fixture owns these blocks and frees them itself.
  std::vector<PLIV_OVERLAYS *> planes;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_TractDO *TDO = nullptr;
  PLIV_VolumeObject *VO = nullptr;
  PLIV_DO *saved_dov = nullptr;
  int saved_n = 0;
  // `shared` chooses between one notebook window for all objects and a window per object. It is
  // set before anything is built, because the builders act on it. The checks here are EXPECT,
  // since GoogleTest's fatal assertions cannot be used in a constructor.
  explicit Objects(bool shared, const char *surface_label = "lh.pial") {
    EXPECT_TRUE(ornu_test::run_real_startups());
    // Saved after the start-ups have run, so the destructor restores the object vector as they
    // left it.
    saved_dov = PLIVg_DOv;
    saved_n = PLIVg_N_DOv;
    PLIVg_CF->X->UseSameSurfCont = shared;
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    // The viewer allocation may write to stderr; the text is captured and dropped to keep it out
    // of the test log.
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->Label = strdup(surface_label);
    SO->idcode_str = strdup("surf-id");
    SO->N_Node = 12;
    SO->N_FaceSet = 20;
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("surf-id", SO_type));
    TDO = PLIV_Alloc_TractDO("fibres", nullptr);
    VO = PLIV_CreateVolumeObject("anat");
    dov = {{SO, SO_type, PLIV_LOCAL}, {TDO, TRACT_type, PLIV_LOCAL}, {VO, VO_type, PLIV_LOCAL}};
    PLIVg_DOv = dov.data();
    PLIVg_N_DOv = 3;
    // Each controller needs a current plane before it is built: a surface without one is refused a
    // window, as ObjectsWithoutAControllerWindowAreRefused checks. The planes start with null
    // Label and Name because of calloc, so a test that needs either sets it.
    for (void *ado : objects()) {
      auto *p = static_cast<PLIV_OVERLAYS *>(calloc(1, sizeof(PLIV_OVERLAYS)));
      p->ShowMode = 2;
      planes.push_back(p);
      PLIV_ADO_Cont(ado)->curColPlane = p;
    }
  }
  // Tears down in dependency order: windows first, then the global pointers to them, then the
  // objects the widgets' callbacks carry, and last the planes and the viewer. Freeing an object
  // earlier would let an event reach a callback with a dead pointer.
  ~Objects() {
    if (PLIVg_CF->X->SharedContShell != nullptr) XtDestroyWidget(static_cast<Widget>(PLIVg_CF->X->SharedContShell));
    for (void *ado : objects()) {
      PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
      // In shared mode a built controller's TLS is the shared shell itself, destroyed just above;
      // the comparison prevents a second XtDestroyWidget on it. SharedContShell must therefore
      // keep its value until this loop is done.
      if (c->TLS != nullptr && c->TLS != PLIVg_CF->X->SharedContShell) XtDestroyWidget(static_cast<Widget>(c->TLS));
    }
    // These globals outlive the fixture. Left set, they would make the next test take a destroyed
    // window and notebook for a usable one.
    PLIVg_CF->X->SharedContShell = nullptr;
    PLIVg_CF->X->SharedContNotebook = nullptr;
    PLIVg_CF->X->SameSurfContOpen = 0;
    // Lets pending X events and the widget destruction run their course while the objects are
    // still allocated.
    pump();
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
    PLIV_Free_Surface_Object(SO);
    PLIV_free_TractDO(TDO);
    PLIV_FreeVolumeObject(VO);
    // Freed after the objects that pointed to them. A test that puts one of these planes into the
    // surface's Overlays must take it out again before it ends, so that it has one owner here.
    for (auto *p : planes) free(p);
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
  }
  // The same order as in `dov`. Tests rely on it for `planes` and for the notebook pages.
  std::vector<void *> objects() const { return {SO, TDO, VO}; }
  // Builds in the order of objects(), so in shared mode the surface gets page 1, the tracts page 2
  // and the volume page 3. Many page numbers in the tests below depend on this.
  void build_all() {
    for (void *ado : objects()) PLIV_cb_createSurfaceCont(holder.area, ado, nullptr);
    pump();
  }
};

// Checks the shared mode: three controllers built one after another share a shell and a notebook,
// each on its own page, with the section titles, tables and menus of its kind. A repeated build
// must leave the book as it was.
TEST(Controllers, EachKindOpensWithItsTreeInOneNotebook) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  o.build_all();
  PLIV_X_Shared *X = PLIVg_CF->X;
  ASSERT_NE(X->SharedContShell, nullptr);
  Widget nb = static_cast<Widget>(X->SharedContNotebook);
  ASSERT_NE(nb, nullptr);
  EXPECT_STREQ(XtName(nb), "ControllerBook");
  EXPECT_EQ(PLIV_Notebook_PageCount(nb), 3);
  // The shared window keeps the title of the first controller built in it.
  EXPECT_EQ(shell_title(X->SharedContShell), "[lh.pial] Surface Controller");
  EXPECT_STREQ(XtName(static_cast<Widget>(X->SharedContShell)), "font8");
  const struct {
    void *ado;
    const char *properties, *dset, *summary_start;
  } kinds[] = {
      // Labels padded to 27 characters; the summary's line break is a
      // separator of the label's text.
      {o.SO, "Surface Properties", "Dset Controls", "lh.pial                    12 nodes: 20 tri."},
      {o.TDO, "Tract Properties", "Coloring Controls", "fibres                      -1 bnd. -1 trc."},
      {o.VO, "Volume Properties", "Dset Controls", "anat                       "},
  };
  int page = 1;
  for (const auto &k : kinds) {
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(k.ado);
    EXPECT_EQ(c->TLS, X->SharedContShell);
    // Pages are counted from 1 in build order, so the expected number simply rises with the loop.
    EXPECT_EQ(PLIV_PageWidgetToNumber(nb, static_cast<Widget>(c->NotebookPage)), page++);
    EXPECT_EQ(XtParent(static_cast<Widget>(c->MainForm)), static_cast<Widget>(c->NotebookPage));
    EXPECT_EQ(frame_title(c->PropertiesFrame), k.properties);
    EXPECT_EQ(frame_title(c->ColPlaneFrame), k.dset);
    EXPECT_EQ(frame_title(c->XhairFrame), "Xhair Info");
    EXPECT_EQ(frame_title(c->DsetMapFrame), "Dset Mapping");
    EXPECT_EQ(frame_title(c->DispFrame), "Disp. Cont.");
    // rfind with position 0 can match at the start only, which makes this a "begins with" test.
    // The rest of the summary is left open.
    EXPECT_EQ(label_text(static_cast<Widget>(c->SummaryLabel)).rfind(k.summary_start, 0), 0u)
        << label_text(static_cast<Widget>(c->SummaryLabel));
    EXPECT_EQ(c->IsOpen, 1);
    PLIV_TABLE_FIELD *lbl = PLIV_ContTable(c, "ColPlaneLabelTable");
    ASSERT_NE(lbl->Container, nullptr);
    // The surface's table has a second row, for the label of the dataset's parent surface; the
    // other two kinds show the dataset label alone.
    EXPECT_EQ(lbl->N_Rows, k.ado == o.SO ? 2 : 1);
  }
  EXPECT_EQ(frame_title(PLIV_ADO_Cont(o.VO)->SliceFrame), "Slice Controls");
  EXPECT_EQ(frame_title(PLIV_ADO_Cont(o.VO)->VRFrame), "Volume Rendering Controls");
  ASSERT_NE(PLIV_ADO_Cont(o.TDO)->TractMaskButton, nullptr);
  XtPointer mask_data = nullptr;
  XtVaGetValues(static_cast<Widget>(PLIV_ADO_Cont(o.TDO)->TractMaskButton), XmNuserData, &mask_data, nullptr);
  EXPECT_EQ(mask_data, o.TDO);  // the "Masks" button carries the tract object, as its callback does
  // Menus of each kind, with one slot per item after the option menu; the
  // masked-tract controls wait for a mask.
  const struct {
    void *ado;
    int slot;
    // Includes the option menu in mw[0], so 19 slots mean 18 items and 6 slots mean 5.
    int slots;
  } menus[] = {{o.SO, PLIV_CONT_MENU_TRANS, 19},
               {o.TDO, PLIV_CONT_MENU_TRACT_STYLE, 18},
               {o.TDO, PLIV_CONT_MENU_TRACT_MASK, 6},
               {o.VO, PLIV_CONT_MENU_ATRANS, 20},
               {o.VO, PLIV_CONT_MENU_ALPHA_VAL, 8}};
  for (const auto &m : menus) {
    PLIV_MENU_WIDGET *rec = PLIV_ADO_Cont(m.ado)->PanelMenus[m.slot];
    ASSERT_NE(rec, nullptr) << m.slot;
    EXPECT_EQ(rec->N_mw, m.slots);
    for (int i = 0; i < rec->N_mw; ++i) EXPECT_NE(rec->mw[i], nullptr) << m.slot << " " << i;
  }
  // With the option menu in mw[0], mw[2] is the second item.
  EXPECT_STREQ(XtName(static_cast<Widget>(PLIV_ADO_Cont(o.VO)->PanelMenus[PLIV_CONT_MENU_ATRANS]->mw[2])), "A");
  EXPECT_FALSE(XtIsSensitive(static_cast<Widget>(PLIV_ADO_Cont(o.TDO)->PanelMenus[PLIV_CONT_MENU_TRACT_MASK]->mw[0])));
  // The notebook's objects, each once.
  void **in_book = PLIV_DOsInSurfContNotebook(nb);
  // The returned array ends with a null entry. Comparing the collected list with objects() checks
  // the order as well as that no object is missing or listed twice.
  std::vector<void *> listed;
  for (int k = 0; in_book[k] != nullptr; ++k) listed.push_back(in_book[k]);
  EXPECT_EQ(listed, o.objects());
  // A null notebook still gives an array, one whose first entry is null, so a caller can loop over
  // the result without testing the pointer first.
  EXPECT_EQ(PLIV_DOsInSurfContNotebook(nullptr)[0], nullptr);
  // A second build of a built controller is refused.
  testing::internal::CaptureStderr();
  // The kind's own builder is called directly. It must stop on the TLS already set; going on would
  // add a fourth page for the same object, hence the page count after it.
  PLIV_cb_createSurfaceCont_SO(o.holder.area, o.SO, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SurfCont->TopLevelShell!=NULL"), std::string::npos);
  EXPECT_EQ(PLIV_Notebook_PageCount(nb), 3);
}

// A tract object without a label (and without a network) is summarised as
// "???" and its counts on the next line, no blank between; its "Gry" field
// is two columns wide.
TEST(Controllers, ATractWithoutLabelIsSummarisedWithQuestionMarks) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  // The label has to go before the controller is built, because the checks below read the summary
  // made by the build. It is set to null after the free so that the fixture's release of the tract
  // object does not meet a dangling pointer.
  free(o.TDO->Label);
  o.TDO->Label = nullptr;
  PLIV_cb_createSurfaceCont(o.holder.area, o.TDO, nullptr);
  pump();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(o.TDO);
  ASSERT_NE(c->SummaryLabel, nullptr);
  // The expected text is split into two literals on purpose. Written as one, the question marks
  // followed by "-" would hold the trigraph for "~", which a compiler that honours trigraphs
  // replaces before it joins adjacent literals.
  EXPECT_EQ(label_text(static_cast<Widget>(c->SummaryLabel)),
            "???" "-1 bnd. -1 trc. " + std::to_string(PLIV_ADO_N_Datum(o.TDO)) + " pts.");
  // XmNcolumns is a short resource and XtVaGetValues writes exactly that size through the pointer,
  // so the variable must be a short. With an int only part of it would be filled.
  short columns = 0;
  XtVaGetValues(static_cast<Widget>(c->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY]->textfield), XmNcolumns, &columns,
                nullptr);
  EXPECT_EQ(columns, 2);
}

// With the redraw verbosity on, the structure handlers of controller forms
// and file dialogs name the events they see.
TEST(Controllers, StructureHandlersNameTheirEventsWhenVerbose) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  // The variable belongs to the whole process, so it is removed again after the two calls;
  // otherwise later tests would find extra lines in the stderr they capture.
  setenv("ORNU_X11_REDRAW_VERB", "YES", 1);
  // The handlers are called directly with a zeroed event in which only the type is set, so no
  // window has to be mapped or unmapped for this check.
  XEvent ev{};
  ev.type = MapNotify;
  testing::internal::CaptureStderr();
  PLIV_surfcont_expose_EV(o.holder.area, nullptr, &ev, nullptr);
  ev.type = UnmapNotify;
  PLIV_file_expose_EV(o.holder.area, nullptr, &ev, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_X11_REDRAW_VERB");
  // The two handlers label the event differently, "C2 evt" for the controller form and "SC file"
  // for the file dialog, so each line also shows which one printed it.
  EXPECT_NE(err.find("-- PLIV_surfcont_expose_EV\n-- C2 evt: MapNotify\n"), std::string::npos) << err;
  EXPECT_NE(err.find("-- PLIV_file_expose_EV\n-- SC file: UnmapNotify\n"), std::string::npos) << err;
}

// The shared resize handler names a ConfigureNotify only when the redraw
// verbosity is yes: "NO" prints nothing.
TEST(Controllers, ResizeHandlerIsVerboseOnlyForYes) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  for (const char *value : {"YES", "NO"}) {
    // "NO" is set explicitly instead of leaving the variable unset: the handler has to look at the
    // value, not just at whether the variable exists.
    setenv("ORNU_X11_REDRAW_VERB", value, 1);
    XEvent ev{};
    ev.type = ConfigureNotify;
    // This handler prints to stdout, unlike the two in the test above, which print to stderr.
    testing::internal::CaptureStdout();
    PLIV_expose_EV(o.holder.area, nullptr, &ev, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // Compares two truth values, so one line covers both passes: the message must be there for
    // "YES" and absent for "NO".
    EXPECT_EQ(out.find("++ add ConfigureNotify handler for object controller\n") != std::string::npos,
              std::strcmp(value, "YES") == 0)
        << value << ": " << out;
  }
  unsetenv("ORNU_X11_REDRAW_VERB");
}

// Checks that a page switch reaches the controllers of all three objects, and how the "Switch"
// field treats a fraction and numbers outside the range of pages.
TEST(Controllers, PagesSwitchAndRefuseNumbersOutOfRange) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  o.build_all();
  Widget nb = static_cast<Widget>(PLIVg_CF->X->SharedContNotebook);
  PLIV_X_SurfCont *tract = PLIV_ADO_Cont(o.TDO);
  ASSERT_EQ(PLIV_SetSurfContPageNumber(nb, 2), 1);
  EXPECT_EQ(PLIV_isCurrentContPage(nb, static_cast<Widget>(tract->NotebookPage)), 1);
  for (void *ado : o.objects()) {
    // Every controller has its own "Switch" field, and all of them must show the new page, not
    // just the one in front. Their upper limit is the number of pages, 3 here.
    PLIV_ARROW_TEXT_FIELD *AF = PLIV_ADO_Cont(ado)->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE];
    EXPECT_EQ(field_text(AF), "2");
    EXPECT_EQ(PLIV_ArrowField_Max(AF), 3.0f);
  }
  EXPECT_EQ(label_text(static_cast<Widget>(PLIV_ADO_Cont(o.VO)->SwitchObjLabel)), "anat");
  // The volume's "Switch" field asks for 2.9, then 0 and 5.
  PLIV_ARROW_TEXT_FIELD *AF = PLIV_ADO_Cont(o.VO)->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE];
  // The rows build on each other. 2.9 is cut to page 2, not rounded to 3. The requests for 0 and 5
  // are refused: the book stays on page 2 and the field then reads 3, which is also the volume's
  // own page. Finally 1 is a plain switch.
  const struct {
    float typed;
    int page_after;
    const char *message;
    const char *field_after;
  } cases[] = {
      {2.9f, 2, nullptr, "2"},
      {0.0f, 2, "NULL widget or bad page number 0", "3"},
      {5.0f, 2, "Request to switch to page 5, but have 3 pages total.", "3"},
      {1.0f, 1, nullptr, "1"},
  };
  for (const auto &c : cases) {
    // Only the number is written, as if an arrow had changed it. The field's text is untouched
    // until the callback rewrites it, so the text checked below is the callback's work.
    AF->value = c.typed;
    testing::internal::CaptureStderr();
    PLIV_cb_SurfCont_SwitchPage(o.VO);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // Asked of the notebook itself, so a refused request that moved the page all the same would
    // show up.
    int current = 0;
    XtVaGetValues(nb, XmNcurrentPageNumber, &current, nullptr);
    EXPECT_EQ(current, c.page_after) << c.typed;
    EXPECT_EQ(field_text(AF), c.field_after) << c.typed;
  }
}

// A label longer than the controller's 40 characters is shown cropped
// beside the Switch arrows after a page switch, as in the title.
TEST(Controllers, APageSwitchShowsALongLabelCropped) {
  ORNU_REQUIRE_DISPLAY();
  const char *label = "lh.pial.subject_0042_session_07_run_03_smoothed.gii";  // 51 characters
  Objects o(true, label);
  o.build_all();
  Widget nb = static_cast<Widget>(PLIVg_CF->X->SharedContNotebook);
  ASSERT_EQ(PLIV_SetSurfContPageNumber(nb, 1), 1);
  // 37 characters and three dots make the 40 that fit. `label` is a char pointer, so this
  // constructor takes the first 37 characters; with a std::string as first argument the same call
  // would skip 37 instead.
  const std::string cropped = std::string(label, 37) + "...";
  EXPECT_EQ(label_text(static_cast<Widget>(PLIV_ADO_Cont(o.SO)->SwitchObjLabel)), cropped);
}

// Closing unrealizes the shared window but keeps its widgets and records, so reopening must bring
// back the same form and the same field value. As the objects share one window, they open and
// close together.
TEST(Controllers, ClosingAndReopeningKeepsTheSettings) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  o.build_all();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(o.SO);
  PLIV_ARROW_TEXT_FIELD *ord = c->ArrowFields[PLIV_CONT_ARROW_ORDER];
  PLIV_ArrowField_SetValue(ord, 7);
  // Kept to show, after reopening, that the controller was not built a second time.
  Widget form = static_cast<Widget>(c->MainForm);
  // Typed into the order field: Return sets the bounded value.
  XmTextFieldSetString(static_cast<Widget>(ord->textfield), const_cast<char *>("25"));
  // Runs the field's activate callbacks directly, in place of a Return key press. The typed 25 is
  // above the field's upper limit and is stored as 20.
  XtCallCallbacks(static_cast<Widget>(ord->textfield), XmNactivateCallback, nullptr);
  EXPECT_EQ(ord->value, 20.0f);
  // Back to 7, which is not the limit, so the value found after reopening can be told from a
  // clipped one.
  PLIV_ArrowField_SetValue(ord, 7);

  PLIV_cb_closeSurfaceCont(nullptr, o.SO, nullptr);
  pump();
  // The shell pointer is still valid here: the window is unrealized, not destroyed.
  EXPECT_FALSE(XtIsRealized(static_cast<Widget>(c->TLS)));
  EXPECT_EQ(PLIVg_CF->X->SameSurfContOpen, 0);
  for (void *ado : o.objects()) EXPECT_EQ(PLIV_ADO_Cont(ado)->IsOpen, 0);
  EXPECT_FALSE(PLIV_ADO_Cont_Window(o.SO));
  PLIV_cb_closeSurfaceCont(nullptr, o.SO, nullptr);  // closed already: nothing
  // With the shared window closed, other objects do not open it.
  EXPECT_FALSE(PLIV_OpenSurfCont_if_other(nullptr, o.VO, nullptr));

  // Opened through the tract object, although it was closed through the surface. Either one stands
  // for the whole shared window, so all three objects count as open again.
  ASSERT_TRUE(PLIV_viewSurfaceCont(nullptr, o.TDO, nullptr));
  pump();
  EXPECT_TRUE(XtIsRealized(static_cast<Widget>(c->TLS)));
  for (void *ado : o.objects()) EXPECT_EQ(PLIV_ADO_Cont(ado)->IsOpen, 1);
  EXPECT_EQ(c->MainForm, form);  // the same widgets
  EXPECT_EQ(ord->value, 7.0f);
  EXPECT_EQ(field_text(ord), "7");
  // The same call was refused while the window was closed; with the window open it succeeds.
  EXPECT_TRUE(PLIV_OpenSurfCont_if_other(nullptr, o.VO, nullptr));
  EXPECT_TRUE(PLIV_OpenCloseSurfaceCont(nullptr, o.VO, nullptr));  // on the screen: left alone
  EXPECT_EQ(PLIV_Notebook_PageCount(static_cast<Widget>(PLIVg_CF->X->SharedContNotebook)), 3);
}

// Showing a controller, built or raised, fills its cross-hair fields from
// the object's selection and has the next redraw bind the viewer's context
// again (the controller's window may have taken it).
TEST(Controllers, ViewingAControllerRefreshesItsCrossHairFieldsAndTheRebind) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(false);
  // Three node indices per triangle, 60 ints for the 20 triangles. Values run modulo the 12 nodes,
  // so each is a valid index and the nodes of any face can be worked out from its number.
  o.SO->FaceSetList = static_cast<int *>(calloc(3 * o.SO->N_FaceSet, sizeof(int)));
  for (int k = 0; k < 3 * o.SO->N_FaceSet; ++k) o.SO->FaceSetList[k] = k % o.SO->N_Node;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  PLIV_TABLE_FIELD *FT = nullptr;
  Widget shell = nullptr;
  // The first pass has no window yet and builds it; the second finds it and raises it. Different
  // faces make sure the fields are filled anew in the second pass instead of keeping the first
  // values.
  const int faces[] = {5, 7};  // built, then raised
  for (int f : faces) {
    SCOPED_TRACE(f);
    o.SO->SelectedFaceSet = f;
    // Raised without a current plane, the plane's panel fills nothing else.
    if (shell != nullptr) PLIV_ADO_Cont(o.SO)->curColPlane = nullptr;
    // Cleared before each pass, so that the 1 expected below can only come from this showing.
    PLIV_redisplay_flag = 0;
    testing::internal::CaptureStderr();  // the bare surface's missing parents and datasets
    const bool shown = PLIV_viewSurfaceCont(o.holder.area, o.SO, sv);
    pump();
    (void)testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown);
    EXPECT_EQ(PLIV_redisplay_flag, 1);
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(o.SO);
    // Recorded in the first pass; in the second the comparison below fails if another shell was
    // made.
    if (shell == nullptr) shell = static_cast<Widget>(c->TLS);
    EXPECT_EQ(static_cast<Widget>(c->TLS), shell);  // built once
    FT = PLIV_ContTable(c, "FaceTable");
    ASSERT_NE(FT, nullptr);
    ASSERT_NE(FT->Cells, nullptr);
    EXPECT_EQ(text_of(static_cast<Widget>(FT->Cells[1])), std::to_string(f));
    // Rebuilds the face's nodes from the fill rule above: face 5 covers entries 15 to 17, so "3,
    // 4, 5", and face 7 covers entries 21 to 23, so "9, 10, 11".
    const std::string tri = std::to_string(3 * f % 12) + ", " + std::to_string((3 * f + 1) % 12) + ", " +
                            std::to_string((3 * f + 2) % 12);
    EXPECT_EQ(text_of(static_cast<Widget>(FT->Cells[2])), tri);
  }
}

TEST(Controllers, SeparateWindowsHaveTheirOwnShellsAndTitles) {
  ORNU_REQUIRE_DISPLAY();
  // The two sides of the label limit: 40 characters are shown whole, while 41 are cut to 37 and
  // three dots, again 40 in all.
  const std::string forty(40, 'a'), forty_one(41, 'b');
  const struct {
    std::string label, title;
  } cases[] = {
      {forty, "[" + forty + "] Surface Controller"},
      {forty_one, "[" + std::string(37, 'b') + "...] Surface Controller"},
  };
  for (const auto &t : cases) {
    // A new fixture per label, destroyed at the end of each pass, because the title is made when
    // the window is built.
    Objects o(false, t.label.c_str());
    EXPECT_TRUE(PLIV_OpenSurfCont_if_other(nullptr, o.SO, nullptr));  // separate mode: nothing to do
    // The call above reported success without building a window: in separate mode it has nothing
    // to do.
    EXPECT_EQ(PLIV_ADO_Cont(o.SO)->TLS, nullptr);
    o.build_all();
    PLIV_X_SurfCont *s = PLIV_ADO_Cont(o.SO), *v = PLIV_ADO_Cont(o.VO);
    EXPECT_EQ(shell_title(s->TLS), t.title);
    EXPECT_EQ(shell_title(v->TLS), "[anat] Volume Controller");
    EXPECT_EQ(shell_title(PLIV_ADO_Cont(o.TDO)->TLS), "[fibres] Tract Controller");
    EXPECT_NE(s->TLS, v->TLS);
    EXPECT_EQ(PLIVg_CF->X->SharedContNotebook, nullptr);
    EXPECT_EQ(s->NotebookPage, nullptr);
    // Each window has its own state in this mode, so closing the volume's leaves the surface's
    // open. In shared mode the same call would close all of them.
    PLIV_cb_closeSurfaceCont(nullptr, o.VO, nullptr);
    EXPECT_EQ(v->IsOpen, 0);
    EXPECT_EQ(s->IsOpen, 1);
    testing::internal::CaptureStderr();
    PLIV_cb_SurfCont_SwitchPage(o.SO);  // no "Switch" field is built in this mode
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_cb_SurfCont_SwitchPage: UseSameSurfCont is not set\n");
  }
}

// Goes through the reasons for refusing a window: a kind without a controller, a kind with no
// window of its own, a missing plane, and an object passed to another kind's builder. Each must
// leave its message and create no shell.
TEST(Controllers, ObjectsWithoutAControllerWindowAreRefused) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  // Nothing but the common header, on the stack. The kind must be checked before the object is
  // cast to a fuller type, as there is no memory behind the header to read.
  PLIV_DO_Header roi = {ROIO_type, nullptr, nullptr};
  testing::internal::CaptureStderr();
  PLIV_cb_createSurfaceCont(o.holder.area, &roi, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to get Controller for ado"), std::string::npos);
  PLIV_DO_Header cifti = {CDOM_type, nullptr, nullptr};
  testing::internal::CaptureStderr();
  PLIV_cb_createSurfaceCont_CO(o.holder.area, &cifti, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CIFTI objects do not have their own controller"),
            std::string::npos);
  EXPECT_FALSE(PLIV_viewSurfaceCont(nullptr, &cifti, nullptr));
  EXPECT_EQ(PLIVg_CF->X->SharedContShell, nullptr);
  // A surface without a colour plane gets no window.
  PLIV_ADO_Cont(o.SO)->curColPlane = nullptr;
  testing::internal::CaptureStderr();
  PLIV_cb_createSurfaceCont(o.holder.area, o.SO, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to get current col plane for ado lh.pial"),
            std::string::npos);
  EXPECT_EQ(PLIV_ADO_Cont(o.SO)->TLS, nullptr);
  // The builders of the other kinds refuse a surface by its kind's name.
  using Builder = void (*)(Widget, XtPointer, XtPointer);
  // The message names the kind it was given, "Surface", and then the kind this builder handles, so
  // both ends are compared.
  const std::pair<Builder, const char *> builders[] = {
      {PLIV_cb_createSurfaceCont_TDO, "other than TRACT_type type"},
      {PLIV_cb_createSurfaceCont_GLDO, "other than SDSET_GRAPH_Link type"}};
  for (const auto &[build, kind] : builders) {
    testing::internal::CaptureStderr();
    build(o.holder.area, o.SO, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("Calling me with (Surface) ") + kind), std::string::npos) << err;
  }
  EXPECT_EQ(PLIV_ADO_Cont(o.SO)->TLS, nullptr);
}

}  // namespace

namespace {

// Needs a built notebook: in separate mode SharedContNotebook is null and there is nothing to ask.
int current_page() {
  int current = 0;
  XtVaGetValues(static_cast<Widget>(PLIVg_CF->X->SharedContNotebook), XmNcurrentPageNumber, &current, nullptr);
  return current;
}

// Motif keeps the last chosen button of an option menu in XmNmenuHistory, and that button's widget
// name is the item's label. Without a choice the result is an empty string.
std::string menu_choice(PLIV_MENU_WIDGET *m) {
  Widget w = nullptr;
  XtVaGetValues(static_cast<Widget>(m->mw[0]), XmNmenuHistory, &w, nullptr);
  return w ? XtName(w) : "";
}

// Follows one shared window through a series of states, each left by the step before: a page
// behind, already in front, a bad drawing mode, a held pointer button, then objects that cannot be
// shown. The order of the steps matters.
TEST(Controllers, ShowingAnObjectRefreshesTitleSummaryMenuAndPage) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  o.build_all();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(o.SO);
  ASSERT_EQ(PLIV_SetSurfContPageNumber(static_cast<Widget>(PLIVg_CF->X->SharedContNotebook), 3), 1);
  // The object is changed while its page is behind, so the refresh has something new to show: mode
  // 4 must appear as "Hide", and the new counts in the summary.
  o.SO->PolyMode = 4;
  o.SO->N_Node = 1000;
  o.SO->N_FaceSet = 1996;
  ASSERT_EQ(PLIV_Init_SurfCont_SurfParam(o.SO), 1);
  EXPECT_EQ(current_page(), 1);
  EXPECT_EQ(menu_choice(c->ModeMenus[PLIV_CONT_MODE_RENDER]), "Hide");
  EXPECT_EQ(label_text(static_cast<Widget>(c->SummaryLabel)), "lh.pial                    1000 nodes: 1996 tri.");
  // Shown and in front: nothing is refreshed.
  XtVaSetValues(static_cast<Widget>(c->TLS), XmNtitle, "kept", nullptr);
  // An invalid drawing mode, set while the page is in front. It causes no message yet because the
  // refresh is skipped; the hand-set title that stays in place proves the skip.
  o.SO->PolyMode = 7;
  ASSERT_EQ(PLIV_Init_SurfCont_SurfParam(o.SO), 1);
  EXPECT_EQ(shell_title(c->TLS), "kept");
  // A page behind: refreshed, but a bad drawing mode leaves the menu.
  ASSERT_EQ(PLIV_SetSurfContPageNumber(static_cast<Widget>(PLIVg_CF->X->SharedContNotebook), 2), 1);
  testing::internal::CaptureStderr();
  // Still returns 1: the bad mode costs only the menu update, while the title and the page are
  // brought up to date as usual.
  ASSERT_EQ(PLIV_Init_SurfCont_SurfParam(o.SO), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_Init_SurfCont_SurfParam_SO: Unexpected something.\n");
  EXPECT_EQ(menu_choice(c->ModeMenus[PLIV_CONT_MODE_RENDER]), "Hide");
  EXPECT_EQ(shell_title(c->TLS), "[lh.pial] Surface Controller");
  EXPECT_EQ(current_page(), 1);
  // While a pointer button is held the page stays.
  PLIVg_CF->X->ButtonDown = 1;
  // The title already changes to the volume's while the notebook stays on the surface's page; only
  // the page turn depends on the button.
  ASSERT_EQ(PLIV_Init_SurfCont_SurfParam(o.VO), 1);
  EXPECT_EQ(current_page(), 1);
  EXPECT_EQ(shell_title(c->TLS), "[anat] Volume Controller");
  // A global flag, released here so that the next call can turn the page and later tests start
  // with no button held.
  PLIVg_CF->X->ButtonDown = 0;
  ASSERT_EQ(PLIV_Init_SurfCont_SurfParam(o.TDO), 1);
  EXPECT_EQ(current_page(), 2);
  // A refresh titles the tract window "Network Controller", while building it gives "Tract
  // Controller", as the separate-window test expects. Both texts are pinned by tests.
  EXPECT_EQ(shell_title(c->TLS), "[fibres] Network Controller");
  // Refusals.
  PLIV_DO_Header gdset = {GDSET_type, nullptr, nullptr}, roi = {ROIO_type, nullptr, nullptr};
  const struct {
    void *ado;
    const char *message;
  } refused[] = {{&gdset, "Should not send me DOs that can't be displayed"}, {&roi, "Rien de rien for ROI"}};
  for (const auto &r : refused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Init_SurfCont_SurfParam(r.ado), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(r.message), std::string::npos) << r.message;
  }
  EXPECT_EQ(PLIV_Init_SurfCont_SurfParam(nullptr), 0);
  // An object whose controller has no window: the error, then the notice
  // (the trace stack follows it).
  PLIV_VolumeObject *bare = PLIV_CreateVolumeObject("bare");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Init_SurfCont_SurfParam(bare), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  const size_t error = err.find("--     Error PLIV_Init_SurfCont_SurfParam_ADO (");
  const size_t text = err.find("):\nNULL input on ADO bare type ");
  const size_t notice = err.find("++     Notice PLIV_Init_SurfCont_SurfParam_ADO (");
  // Position 0 means that nothing was printed before the error.
  ASSERT_EQ(error, 0u) << err;
  ASSERT_NE(text, std::string::npos) << err;
  ASSERT_NE(notice, std::string::npos) << err;
  // Checks the order of the output and not just its parts. The last search starts at the notice,
  // because its text begins like the error's and would otherwise be looked for in the wrong place.
  EXPECT_LT(text, notice) << err;
  EXPECT_NE(err.find("):\nNULL input on ADO\n", notice), std::string::npos) << err;
  PLIV_FreeVolumeObject(bare);
}

}  // namespace

#include "surface/log/command_lists.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

// Drives the panel as a user would, through arrow callbacks, the wheel, toggles and buttons, and
// reads the results from the plane and the tract record. The steps share one plane, so the opacity
// left by the table is the start of the wheel check.
TEST(Controllers, PanelArrowsToggleAndLoadButtonsChangeThePlaneAndOpenTheDialog) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  o.build_all();
  // The panel's arrows pass a changed value to the start-up's setters, which
  // store it on the plane (or the tract's record); an unchanged value is not
  // passed on.
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(o.SO);
  PLIV_OVERLAYS *plane = o.planes[0];
  // Known starting values, which decide whether a row below counts as a change. The order 3 in
  // particular makes the first row a request for the value already there.
  plane->PlaneOrder = 3;
  plane->GlobalOpacity = 0.5f;
  plane->DimFact = 1.0f;
  // The plane is the surface's own (the order is its place among them).
  char plane_name[] = "panel plane";
  plane->Name = plane_name;
  o.SO->Overlays[0] = plane;
  o.SO->N_Overlays = 1;
  PLIV_TRACT_AUX *taux = PLIV_ADO_TSaux(o.TDO);
  ASSERT_NE(taux, nullptr);
  // Differs from the 35 used in the table, so that row is a real change.
  taux->MaskGray = 20.0f;
  auto *gray_field = PLIV_ADO_Cont(o.TDO)->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY];
  const struct {
    PLIV_ARROW_TEXT_FIELD *field;
    void (*callback)(void *);
    void *ado;
    // The order is a whole number: 3.7 is cut to 3, equal to the current order, so nothing is
    // passed on and 3 remains. 4.2 is cut to 4, a change, and the plane then gets its real place
    // in the list, 0.
    float value;
    float stored;  // what the plane or tract holds afterwards
    // Each row picks the member it needs from the plane or from the tract record. The lambdas
    // capture nothing, which is what lets them convert to this plain function pointer.
    float (*read)(PLIV_OVERLAYS *, PLIV_TRACT_AUX *);
  } cases[] = {
      {c->ArrowFields[PLIV_CONT_ARROW_ORDER], PLIV_cb_ColPlane_NewOrder, o.SO, 3.7f, 3,
       [](PLIV_OVERLAYS *p, PLIV_TRACT_AUX *) { return static_cast<float>(p->PlaneOrder); }},
      // a new order moves the plane: the only plane of the surface has place 0
      {c->ArrowFields[PLIV_CONT_ARROW_ORDER], PLIV_cb_ColPlane_NewOrder, o.SO, 4.2f, 0,
       [](PLIV_OVERLAYS *p, PLIV_TRACT_AUX *) { return static_cast<float>(p->PlaneOrder); }},
      {c->ArrowFields[PLIV_CONT_ARROW_OPACITY], PLIV_cb_ColPlane_NewOpacity, o.SO, 0.7f, 0.7f,
       [](PLIV_OVERLAYS *p, PLIV_TRACT_AUX *) { return p->GlobalOpacity; }},
      {c->ArrowFields[PLIV_CONT_ARROW_DIM], PLIV_cb_ColPlane_NewDimFact, o.SO, 0.25f, 0.25f,
       [](PLIV_OVERLAYS *p, PLIV_TRACT_AUX *) { return p->DimFact; }},
      {gray_field, PLIV_cb_Tract_NewGray, o.TDO, 35.0f, 35.0f,
       [](PLIV_OVERLAYS *, PLIV_TRACT_AUX *t) { return t->MaskGray; }},
  };
  for (const auto &k : cases) {
    k.field->value = k.value;
    testing::internal::CaptureStderr();
    k.callback(k.ado);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(k.read(plane, taux), k.stored) << k.value << "\n" << err;
  }
  // The wheel over a numeric field's text steps it as its arrows do.
  PLIV_ARROW_TEXT_FIELD *opa = c->ArrowFields[PLIV_CONT_ARROW_OPACITY];
  Widget opa_text = static_cast<Widget>(opa->textfield);
  ASSERT_TRUE(XtIsRealized(opa_text));
  // The opacity is 0.7 after the table. Button 5, wheel down, takes one step of 0.1 to 0.6, and
  // button 4 takes it back to 0.7, so the order of the two matters.
  for (const auto &[button, expected] : {std::pair{Button5, 0.6f}, std::pair{Button4, 0.7f}}) {
    // XtDispatchEvent finds the widget from the event's display and window, so both are filled in.
    // This is also why the text field must be realized: before that it has no window.
    XEvent ev{};
    ev.xbutton.type = ButtonPress;
    ev.xbutton.display = XtDisplay(opa_text);
    ev.xbutton.window = XtWindow(opa_text);
    ev.xbutton.button = button;
    testing::internal::CaptureStderr();
    XtDispatchEvent(&ev);
    testing::internal::GetCapturedStderr();
    // Compared with a tolerance, because adding and subtracting 0.1 in binary floating point need
    // not give exactly 0.6 or 0.7.
    EXPECT_NEAR(plane->GlobalOpacity, expected, 1e-6) << button;
  }
  // Its parts have help entries of their own.
  for (const char *part : {"->up", "->down", "->val"}) {
    int kind = 0;
    const char *hint = nullptr, *help = nullptr;
    const std::string name = std::string("SurfCont->Dset_Controls->Opa") + part;
    ASSERT_TRUE(PLIV_Widget_Help_Entry(name.c_str(), &kind, &hint, &help)) << name;
    EXPECT_STREQ(help, "Opacity of Dset's colorplane.") << name;
  }
  o.SO->Overlays[0] = nullptr;  // the fixture releases its planes itself
  o.SO->N_Overlays = 0;
  // The name is a local array of this test while the plane lives on until the fixture's
  // destructor, so the pointer is cleared here.
  plane->Name = nullptr;
  // The "1" toggle shows one plane only, and back.
  for (bool state : {true, false}) {
    // The last argument asks Motif to run the value-changed callbacks, and it is those that set
    // ShowOneOnly. With False only the picture of the button would change.
    XmToggleButtonSetState(static_cast<Widget>(c->ShowOneForeToggle), state, True);
    EXPECT_EQ(c->ShowOneOnly, state ? 1 : 0);
  }

  // "Dsets" hides the panels of one controller, the next press (on another
  // controller) shows that one's.
  PLIV_X_SurfCont *t = PLIV_ADO_Cont(o.TDO);
  PLIV_cb_ToggleManagementColPlaneWidget(nullptr, o.SO, nullptr);
  EXPECT_FALSE(XtIsManaged(static_cast<Widget>(c->ColPlaneFrame)));
  EXPECT_FALSE(XtIsManaged(static_cast<Widget>(c->DsetMapFrame)));
  // The tract panel is hidden by hand, not through the callback. The next call must show it again,
  // so the choice follows what that controller shows and not a flag shared with the surface.
  XtUnmanageChild(static_cast<Widget>(t->ColPlaneFrame));
  PLIV_cb_ToggleManagementColPlaneWidget(nullptr, o.TDO, nullptr);
  EXPECT_TRUE(XtIsManaged(static_cast<Widget>(t->ColPlaneFrame)));
  EXPECT_FALSE(XtIsManaged(static_cast<Widget>(c->ColPlaneFrame)));

  // "Load Dset" and "Load Col" run the engine's commands, which open the
  // file dialog.
  for (auto press : {PLIV_cb_Dset_Load, PLIV_cb_ColPlane_Load}) {
    press(o.holder.area, o.SO, nullptr);
    pump();
    Widget d = PLIV_FileSelectionDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(XtIsManaged(d));
    // Closed after each button, so that finding the dialog managed in the second pass is due to
    // the second button.
    XtUnmanageChild(d);
    pump();
  }
}

// No controller is built here. The refused objects give 0 and a message of their own, and the
// volume shows what is still done for a controller that has no widgets.
TEST(Controllers, PanelFillingDispatchesOnTheKind) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  PLIV_DO_Header gdset = {GDSET_type, nullptr, nullptr}, roi = {ROIO_type, nullptr, nullptr};
  const struct {
    void *ado;
    const char *message;
  } refused[] = {{nullptr, "NULL input, what gives?"},
                 {&gdset, "No init for a DO that cannot be displayed\nwithout variant"},
                 {&roi, "Not ready for ROI types"}};
  for (const auto &r : refused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_InitializeColPlaneShell(r.ado, nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(r.message), std::string::npos) << r.message;
  }
  // Without a filler the controller takes the plane as its current one.
  PLIV_OVERLAYS other{};
  EXPECT_EQ(PLIV_InitializeColPlaneShell(o.VO, &other), 1);
  EXPECT_EQ(PLIV_ADO_Cont(o.VO)->curColPlane, &other);
  // `other` is a local of this test, so the volume's own plane goes back before the fixture is
  // taken down.
  PLIV_ADO_Cont(o.VO)->curColPlane = o.planes[2];
}

}  // namespace

#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_records.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/objects/graph_links.h"

namespace {

// The link is just a handle that names its dataset by id; the settings shown come from the
// dataset's graph record. So the dataset is marked as a graph, given its record and listed before
// the link is made and its window built.
TEST(Controllers, GraphLinksOpenTheGraphDatasetController) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(false);
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, 0, "graph_dset_id", nullptr, 4);
  ASSERT_TRUE(PLIV_DsetEnsureAux(d));
  d->Aux->isGraph = 1;
  ASSERT_TRUE(PLIV_AddDsetSaux(d));
  // The graph record owns its plane and releases it with the dataset.
  PLIV_ADO_GSaux(d)->Overlay = static_cast<PLIV_OVERLAYS *>(calloc(1, sizeof(PLIV_OVERLAYS)));
  // Shown further down as "Col" in the menu, which ties the menu's first choice to the record.
  PLIV_ADO_GSaux(d)->Overlay->Through = 2;
  PLIV_ADO_GSaux(d)->ShowBundles = 1;  // the toggles start as the record says
  PLIV_ADO_GSaux(d)->ShowUncon = 0;
  // The list calls take the address of a pointer. A copy is passed here and at the deletion, so
  // `d` itself is not changed by them.
  PLIV_DSET *listed = d;
  ASSERT_TRUE(PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0));
  PLIV_GraphLinkDO *link = PLIV_Alloc_GLDO("connectome", "G3D", "graph_dset_id");
  PLIV_cb_createSurfaceCont(o.holder.area, link, nullptr);
  pump();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(link);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TLS, nullptr);
  EXPECT_EQ(shell_title(c->TLS), "[connectome] Graph Dset Controller");
  EXPECT_EQ(frame_title(c->PropertiesFrame), "Graph Dset Properties");
  EXPECT_EQ(frame_title(c->ColPlaneFrame), "GDset Controls");
  EXPECT_EQ(frame_title(c->DsetMapFrame), "GDset Mapping");
  // The summary names the graph dataset (here by the label it was given),
  // not the link.
  char *summary = nullptr;
  XmString s = nullptr;
  // A label widget returns a copy of its compound string, and XmStringUnparse allocates the plain
  // text made from it. Both are released below, each with its own function.
  XtVaGetValues(static_cast<Widget>(c->SummaryLabel), XmNlabelString, &s, nullptr);
  summary = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  EXPECT_EQ(std::string(summary).rfind("No label", 0), 0u) << summary;
  // The 4 is the size given when the dataset was created, and the variant is the one given to the
  // link, so the summary draws on both objects.
  EXPECT_NE(std::string(summary).find("4 edges, variant G3D."), std::string::npos) << summary;
  XtFree(summary);
  XmStringFree(s);
  ASSERT_NE(c->ShowBundlesToggle, nullptr);
  ASSERT_NE(c->ShowUnconToggle, nullptr);
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(c->ShowBundlesToggle)));
  EXPECT_FALSE(XmToggleButtonGetState(static_cast<Widget>(c->ShowUnconToggle)));
  EXPECT_EQ(menu_choice(c->PanelMenus[PLIV_CONT_MENU_THROUGH]), "Col");
  EXPECT_EQ(menu_choice(c->PanelMenus[PLIV_CONT_MENU_FONT]), "9");  // font 0 is a bad mode
  for (int slot : {PLIV_CONT_MENU_NODE_RAD, PLIV_CONT_MENU_GMAT_BORD, PLIV_CONT_MENU_NODE_COL, PLIV_CONT_MENU_TXT_SHAD,
                   PLIV_CONT_MENU_EDGE_THICK, PLIV_CONT_MENU_EDGE_STIP})
    EXPECT_NE(c->PanelMenus[slot], nullptr) << slot;
  EXPECT_STREQ(XtName(static_cast<Widget>(c->PanelMenus[PLIV_CONT_MENU_EDGE_STIP]->mw[17])), "s15");
  EXPECT_EQ(c->IsOpen, 1);
  // The fixture knows only its own three objects, so this window is taken down here. The window
  // goes first, since it was built for the link; then the link; and last the dataset that the link
  // names.
  XtDestroyWidget(static_cast<Widget>(c->TLS));
  pump();
  PLIV_free_GLDO(link);
  PLIV_DSET *gone = d;
  EXPECT_EQ(PLIV_DeleteDsetPointer(&gone, PLIVg_CF->DsetList), 1);
}

}  // namespace

#include "widgets/text_window.h"

namespace {

// Opens the information window twice and closes it once. The controller's pointer to it is what
// stops a second window, so closing has to clear that pointer and give the button its old colour
// back.
TEST(Controllers, MoreOpensOneInformationWindowPerObject) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  o.build_all();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(o.SO);
  // Pixel is the type of XmNbackground; XtVaGetValues fills the variable by the resource's size,
  // so a narrower type would be overrun.
  Pixel before = 0, during = 0, after = 0;
  XtVaGetValues(static_cast<Widget>(c->MoreButton), XmNbackground, &before, nullptr);
  XtCallCallbacks(static_cast<Widget>(c->MoreButton), XmNactivateCallback, nullptr);
  pump();
  void *first = c->Nelvost_TextShell;
  ASSERT_NE(first, nullptr);
  XtCallCallbacks(static_cast<Widget>(c->MoreButton), XmNactivateCallback, nullptr);
  // The second press must find the open window. A different pointer would mean that the first one
  // was replaced and could no longer be reached from the controller.
  EXPECT_EQ(c->Nelvost_TextShell, first);
  XtVaGetValues(static_cast<Widget>(c->MoreButton), XmNbackground, &during, nullptr);
  EXPECT_NE(during, before);
  auto *tw = static_cast<KDX_textwin *>(first);
  char *text = XmTextGetString(tw->text);
  EXPECT_NE(std::string(text).find("lh.pial"), std::string::npos);
  XtFree(text);
  // Closes the window through its own callback, called directly, so that the tidying up tied to
  // the closing runs as well.
  KDX_textwin_kill_CB(nullptr, tw, nullptr);
  pump();
  EXPECT_EQ(c->Nelvost_TextShell, nullptr);
  XtVaGetValues(static_cast<Widget>(c->MoreButton), XmNbackground, &after, nullptr);
  EXPECT_EQ(after, before);
}

}  // namespace

namespace {

// Picks planes from the chooser list and checks that the current plane, the list's visibility and
// the two toggles follow. The callback counters tell a toggle that was merely redrawn from one
// whose callbacks ran.
TEST(Controllers, SwitchDsetListsThePlanesAndMakesTheChosenOneCurrent) {
  ORNU_REQUIRE_DISPLAY();
  Objects o(true);
  PLIV_OVERLAYS a{}, b{};
  // String literals behind a non-const pointer, on planes that live on the stack. Nothing may free
  // them, so they are taken off the surface before the test ends.
  a.Label = const_cast<char *>("thickness");
  b.Label = const_cast<char *>("curvature");
  ASSERT_NE(o.SO->Overlays, nullptr);
  o.SO->Overlays[0] = &a;
  o.SO->Overlays[1] = &b;
  o.SO->N_Overlays = 2;
  o.build_all();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(o.SO);
  PLIV_cb_SurfCont_SwitchColPlane(o.holder.area, o.SO, nullptr);
  pump();
  auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList);
  ASSERT_NE(SL->ListWidget, nullptr);
  EXPECT_EQ(SL->Hidden, 0);
  // The rows name each plane's stack and label, in stacking order.
  ASSERT_EQ(SL->Entries->N_Entries, 2);
  // Collected in a set, so this comparison does not depend on the order of the rows; the count
  // checked just above rules out an additional row.
  const std::set<std::string> rows = {SL->Entries->Entries[0], SL->Entries->Entries[1]};
  EXPECT_EQ(rows, (std::set<std::string>{"fg:curvature", "fg:thickness"}));
  // The "A" and "B" toggles follow the chosen plane: "A" with its callback
  // run, "B" without.
  a.AlphaOpacityFalloff = 1;
  b.BoxOutlineThresh = 1;
  Widget A = static_cast<Widget>(c->AlphaOpacityFalloffToggle), B = static_cast<Widget>(c->BoxOutlineThreshToggle);
  ASSERT_NE(A, nullptr);
  ASSERT_NE(B, nullptr);
  int a_calls = 0, b_calls = 0;
  // Counts through the client data, so one function serves both toggles. It is kept in a variable
  // because XtRemoveCallback needs the same procedure and data to find the entry again.
  XtCallbackProc count = [](Widget, XtPointer n, XtPointer) { ++*static_cast<int *>(n); };
  XtAddCallback(A, XmNvalueChangedCallback, count, &a_calls);
  XtAddCallback(B, XmNvalueChangedCallback, count, &b_calls);
  // Switched on without running callbacks, so the counter is still 0. Choosing the curvature
  // plane, which has this setting off, is then a change that must raise it to exactly 1.
  XmToggleButtonSetState(A, True, False);
  XmListCallbackStruct cbs{};
  // A single click makes the plane current and leaves the list open. A double click,
  // XmCR_DEFAULT_ACTION below, does the same and also hides the list.
  cbs.reason = XmCR_SINGLE_SELECT;
  cbs.item = XmStringCreateLocalized(const_cast<char *>("fg:curvature"));
  testing::internal::CaptureStderr();
  PLIV_cb_SelectSwitchColPlane(SL->ListWidget, o.SO, &cbs);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(c->curColPlane, &b);
  EXPECT_EQ(SL->Hidden, 0);
  EXPECT_FALSE(XmToggleButtonGetState(A));
  EXPECT_TRUE(XmToggleButtonGetState(B));
  EXPECT_EQ(a_calls, 1);
  EXPECT_EQ(b_calls, 0);
  cbs.reason = XmCR_DEFAULT_ACTION;
  // The struct does not own its item, so the first string is released before the pointer is
  // overwritten with the next one.
  XmStringFree(cbs.item);
  cbs.item = XmStringCreateLocalized(const_cast<char *>("fg:thickness"));
  testing::internal::CaptureStderr();
  PLIV_cb_SelectSwitchColPlane(SL->ListWidget, o.SO, &cbs);
  testing::internal::GetCapturedStderr();
  XmStringFree(cbs.item);
  EXPECT_EQ(c->curColPlane, &a);
  EXPECT_EQ(SL->Hidden, 1);
  EXPECT_TRUE(XmToggleButtonGetState(A));
  EXPECT_FALSE(XmToggleButtonGetState(B));
  EXPECT_EQ(a_calls, 2);
  EXPECT_EQ(b_calls, 0);
  // A page switch of the surface's "Switch" field brings them back to the
  // current plane too.
  XmToggleButtonSetState(A, False, False);
  // Both toggles are now the opposite of what the current plane says, set without callbacks. The
  // counters still read 2 and 0, so the page switch has something to correct and the correction
  // can be counted.
  XmToggleButtonSetState(B, True, False);
  PLIV_ArrowField_SetValue(c->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE], 1.0f);
  testing::internal::CaptureStderr();
  PLIV_cb_SurfCont_SwitchPage(o.SO);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(XmToggleButtonGetState(A));
  EXPECT_FALSE(XmToggleButtonGetState(B));
  EXPECT_EQ(a_calls, 3);
  EXPECT_EQ(b_calls, 0);
  // The counters are locals, but the toggles live until the fixture's destructor. A callback left
  // in place could write to a stack frame that is gone.
  XtRemoveCallback(A, XmNvalueChangedCallback, count, &a_calls);
  XtRemoveCallback(B, XmNvalueChangedCallback, count, &b_calls);
  XtDestroyWidget(SL->ListShell);
  // Cleared after the destroy, so no later code takes the dead shell for an open list.
  SL->ListShell = nullptr;
  // `a` and `b` were declared after the fixture and so disappear before its destructor runs. The
  // controller and the surface must let go of both by then.
  c->curColPlane = o.planes[0];
  o.SO->Overlays[0] = o.SO->Overlays[1] = nullptr;
  o.SO->N_Overlays = 0;
}

}  // namespace

#include <Xm/Form.h>
#include <Xm/MessageB.h>

namespace {

// Two independent checks: which shell is found from a widget at different depths, and how a form's
// height is held at the value it had at its first ConfigureNotify.
TEST(Controllers, ShellsAreFoundAndFormsKeepTheirFirstHeight) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  EXPECT_EQ(PLIV_find_flagged_widget(h.top), h.top);
  EXPECT_EQ(PLIV_find_flagged_widget(h.area), h.top);
  Widget dialog = XmCreateMessageDialog(h.area, const_cast<char *>("dialog"), nullptr, 0);
  Widget inside = XtVaCreateManagedWidget("inside", xmFormWidgetClass, dialog, nullptr);
  // XmCreateMessageDialog returns the message box, while the dialog shell it creates is the box's
  // parent. The search must stop at this nearest shell and not climb on to the holder's.
  EXPECT_EQ(PLIV_find_flagged_widget(inside), XtParent(dialog));
  EXPECT_NE(PLIV_find_flagged_widget(inside), h.top);
  EXPECT_EQ(PLIV_find_flagged_widget(nullptr), nullptr);
  EXPECT_EQ(PLIV_Notebook_PageCount(nullptr), 0);

  Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, h.area, XmNheight, 400, nullptr);
  pump();
  // The first pass, at 400, lets the handler take note of the height. The next two simulate a form
  // that has grown to 450 and 500, and each time the handler must set it back to 400.
  for (int height : {400, 450, 500}) {
    XtVaSetValues(form, XmNheight, static_cast<Dimension>(height), nullptr);
    XEvent ev{};
    ev.type = ConfigureNotify;
    PLIV_surfcont_expose_EV(form, nullptr, &ev, nullptr);
    // XmNheight is a Dimension, and the value is written by that size, so the variable has the
    // same type.
    Dimension now = 0;
    XtVaGetValues(form, XmNheight, &now, nullptr);
    EXPECT_EQ(now, 400) << height;
  }
  // Destroys the dialog's shell, which takes the message box and the form inside it along;
  // destroying only the box would leave the shell behind.
  XtDestroyWidget(XtParent(dialog));
}

}  // namespace
