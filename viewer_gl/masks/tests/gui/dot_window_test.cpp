// The dot-product transform's window on the private server: built when the
// transform is switched on, filled from its options; the band-pass fields
// keep low below high and change the options, marking the parent pending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/icosahedron.h"
#include "surface/stats/seed_correlation.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/masks/dot_options.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/transforms.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/masks/dot_window.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/ArrowB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer/callbacks.h"
#include "viewer_gl/controls/menu_builder.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

std::string text_of(PLIV_Widget w) {
  char *t = XmTextFieldGetString(static_cast<Widget>(w));
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

// A label's text, line breaks as "\n".
std::string label_of(PLIV_Widget w) {
  XmString s = nullptr;
  XtVaGetValues(static_cast<Widget>(w), XmNlabelString, &s, nullptr);
  std::string out;
  XmStringContext ctx = nullptr;
  if (s != nullptr && XmStringInitContext(&ctx, s)) {
    char *text = nullptr;
    XmStringCharSet tag = nullptr;
    XmStringDirection dir;
    Boolean separator = False;
    while (XmStringGetNextSegment(ctx, &text, &tag, &dir, &separator)) {
      if (text != nullptr) out += text;
      if (separator) out += "\n";
      XtFree(text);
      XtFree(tag);
    }
    XmStringFreeContext(ctx);
  }
  XmStringFree(s);
  return out;
}

void type(PLIV_Widget w, const char *text) {
  XmTextFieldSetString(static_cast<Widget>(w), const_cast<char *>(text));
  XtCallCallbacks(static_cast<Widget>(w), XmNactivateCallback, nullptr);
}

TEST(DotWindow, BandPassFields) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_NE(widget_kit_test::display(), nullptr);
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  PLIV_DSET *d = PLIV_CreateDsetPointer("ts.niml.dset", PLIV_NODE_BUCKET, nullptr, "SURF", 4);
  for (int t = 0; t < 32; ++t) {
    std::vector<float> col(4);
    for (int n = 0; n < 4; ++n) col[n] = std::sin(0.2f * t * (n + 1));
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, col.data(), nullptr, 1), 1);
  }
  ASSERT_TRUE(PLIV_SetDsetTR(d, 2.0));
  NI_set_attribute(d->ngr, "label", "lh.series");
  const std::string id = NI_get_attribute(d->ngr, "self_idcode");
  ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
  testing::internal::CaptureStderr();
  PLIV_Xform *xf = PLIV_NewXform("Dot", id.c_str(), nullptr);
  ASSERT_NE(xf, nullptr);
  NI_element *opts = PLIV_set_dotopts(nullptr, 32, 1, 1, 2, nullptr, 0.1f, 0.01f);
  NI_rename_group(reinterpret_cast<NI_group *>(opts), "dotopts");
  NI_add_to_group(xf->XformOpts, opts);
  ASSERT_TRUE(PLIV_SetXformActive(xf, 1, 0));
  testing::internal::GetCapturedStderr();
  ASSERT_NE(xf->gui, nullptr);
  // Built, the arrow fields show their first values as arrow fields show values.
  EXPECT_EQ(text_of(xf->gui->AF0->textfield), "0.01");
  EXPECT_EQ(text_of(xf->gui->AF1->textfield), "0.1");
  EXPECT_EQ(text_of(xf->gui->AF2->textfield), "2");
  EXPECT_FALSE(XtIsSensitive(static_cast<Widget>(xf->gui->AF2->textfield)));
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(xf->gui->Active_tb)));
  EXPECT_FLOAT_EQ(PLIV_DotXform_Nyquist(xf), 0.25f);

  // The window's three sections and its "Disp. Cont." frame; no
  // show-preprocessed switch.
  Widget shell = static_cast<Widget>(xf->gui->AppShell);
  for (const char *name : {"*Active", "*OrtFile", "*Apply", "*Close", "*BHelp", "*WHelp", "*Help"})
    EXPECT_NE(XtNameToWidget(shell, name), nullptr) << name;
  EXPECT_EQ(xf->gui->ShowPreProc_tb, nullptr);

  // A low limit above the high one is refused: only the field that moved
  // changes, the options keep their range and no parent is marked pending.
  PLIV_DotXform_SetPending(opts, 0, nullptr);
  const std::string below = NI_get_attribute(opts, "filter_below");
  const std::string above = NI_get_attribute(opts, "filter_above");
  auto pending = [&] {
    const char *p = NI_get_attribute(opts, "pending");
    return std::string(p ? p : "");
  };
  const struct {
    PLIV_ARROW_TEXT_FIELD *field;
    const char *typed, *shown;
  } refused[] = {{xf->gui->AF0, "0.2", "0.100"}, {xf->gui->AF1, "0.05", "0.100"}};
  for (const auto &r : refused) {
    type(r.field->textfield, r.typed);
    EXPECT_EQ(text_of(r.field->textfield), r.shown) << r.typed;
    EXPECT_EQ(NI_get_attribute(opts, "filter_below"), below);
    EXPECT_EQ(NI_get_attribute(opts, "filter_above"), above);
    EXPECT_EQ(pending(), "") << r.typed;
  }
  EXPECT_FLOAT_EQ(xf->gui->AF0->value, 0.1f);
  EXPECT_FLOAT_EQ(xf->gui->AF1->value, 0.1f);
  type(xf->gui->AF0->textfield, "0.01");  // the stored range again: nothing pending
  EXPECT_EQ(pending(), "");
  type(xf->gui->AF1->textfield, "0.08");
  EXPECT_NEAR(std::atof(NI_get_attribute(opts, "filter_above")), 0.08, 1e-6);
  EXPECT_EQ(pending(), id + ";");
  type(xf->gui->AF1->textfield, "7");  // HF goes up to 1.0
  EXPECT_EQ(text_of(xf->gui->AF1->textfield), "1.000");
  type(xf->gui->AF0->textfield, "7");  // LF up to the Nyquist frequency
  EXPECT_EQ(text_of(xf->gui->AF0->textfield), "0.250");

  // Close withdraws the window; switching the transform on again from
  // elsewhere raises the same window with its fields as they were.
  XtCallCallbacks(XtNameToWidget(shell, "*Close"), XmNactivateCallback, nullptr);
  ASSERT_TRUE(ornu_test::wait_until(
      [&] {
        XWindowAttributes a;
        return XGetWindowAttributes(XtDisplay(shell), XtWindow(shell), &a) && a.map_state == IsUnmapped;
      },
      5000, nullptr, widget_kit_test::pump));
  PLIV_ARROW_TEXT_FIELD *af1 = xf->gui->AF1;
  testing::internal::CaptureStderr();
  PLIV_SetXformActive(xf, 0, 1);
  PLIV_SetXformActive(xf, 1, 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(xf->gui->AF1, af1);
  EXPECT_EQ(text_of(xf->gui->AF1->textfield), "1.000");

  // Set from elsewhere (flag 0), the range and the degree show in their
  // fields, also a degree outside the field's own bounds; set from the
  // fields (flag 1), the options change and the fields stay as they are.
  struct Shown {
    PLIV_ARROW_TEXT_FIELD *field;
    float value;
    const char *text;
  };
  auto expect_shown = [&](std::initializer_list<Shown> fields, const char *when) {
    for (const Shown &f : fields) {
      EXPECT_FLOAT_EQ(f.field->value, f.value) << when;
      EXPECT_EQ(text_of(f.field->textfield), f.text) << when;
    }
  };
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_DotXform_NewBandPass(xf, 0, 0.02f, 0.2f));
  expect_shown({{xf->gui->AF0, 0.02f, "0.020"}, {xf->gui->AF1, 0.2f, "0.200"}}, "band pass, flag 0");
  EXPECT_TRUE(PLIV_DotXform_NewBandPass(xf, 1, 0.03f, 0.15f));
  EXPECT_NEAR(std::atof(NI_get_attribute(opts, "filter_below")), 0.03, 1e-6);
  expect_shown({{xf->gui->AF0, 0.02f, "0.020"}, {xf->gui->AF1, 0.2f, "0.200"}}, "band pass, flag 1");
  PLIV_DotXform_NewPolort(xf, -1, 0);
  expect_shown({{xf->gui->AF2, -1.0f, "-1"}}, "polort, flag 0");
  PLIV_DotXform_NewPolort(xf, 1, 1);
  EXPECT_STREQ(NI_get_attribute(opts, "polort"), "1");
  expect_shown({{xf->gui->AF2, -1.0f, "-1"}}, "polort, flag 1");
  testing::internal::GetCapturedStderr();

  // Filled (by the D key or the show-preprocessed switch), the parents are
  // listed by their label attribute, none for a parent without one.
  ASSERT_TRUE(PLIV_InitializeXformInterface(xf));
  EXPECT_EQ(label_of(xf->gui->ParentLabel_lb), "TS Parents:\nlh.series");
  PLIV_DSET *parent = nullptr;
  ASSERT_TRUE(PLIV_is_ID_4_DSET(id.c_str(), &parent));
  NI_remove_attribute(parent->ngr, "label");
  ASSERT_TRUE(PLIV_InitializeXformInterface(xf));
  EXPECT_EQ(label_of(xf->gui->ParentLabel_lb), "TS Parents:\n");

  // An ort file is named and shown by its file part (up to its selector)
  // also when its regressors cannot be made.
  ornu_test::TempDir dir;
  const std::string orts = dir.write("orts.1D", "1\n2\n3\n");
  const std::string chosen = orts + "[0]";
  testing::internal::CaptureStderr();
  PLIV_OpenXformOrtFile(chosen.c_str(), xf);
  const std::string ort_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(ort_err.find("Failed to make orts"), std::string::npos) << ort_err;
  EXPECT_EQ(NI_get_attribute(opts, "ortname"), chosen);
  EXPECT_EQ(label_of(xf->gui->OrtFileLabel_lb), "orts.1D");

  // Without its options the window reports a notice, stamped, then the error.
  NI_remove_from_group(xf->XformOpts, opts);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_InitializeXformInterface(xf));
  const std::string err = testing::internal::GetCapturedStderr();
  const size_t notice = err.find("++     Notice PLIV_InitializeXformInterface (");
  ASSERT_NE(notice, std::string::npos) << err;
  EXPECT_NE(err.find("):\nNo dotopts\n", notice), std::string::npos) << err;
  EXPECT_NE(err.find("No dotopts!"), std::string::npos) << err;
  NI_add_to_group(xf->XformOpts, opts);

  // A transform of another kind behind the fields is reported under the
  // error head of the field's routine.
  std::snprintf(xf->name, sizeof xf->name, "%s", "Other");
  const struct {
    PLIV_ARROW_TEXT_FIELD *field;
    const char *routine;
  } other[] = {{xf->gui->AF0, "PLIV_Xform_NewAF0"}, {xf->gui->AF1, "PLIV_Xform_NewAF1"},
               {xf->gui->AF2, "PLIV_Xform_NewAF2"}};
  for (const auto &o : other) {
    const std::string shown = text_of(o.field->textfield);
    testing::internal::CaptureStderr();
    type(o.field->textfield, shown.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t head = err.find(std::string("--     Error ") + o.routine + " (dot_window.cpp:");
    ASSERT_NE(head, std::string::npos) << err;
    EXPECT_NE(err.find("):\nDon't know how to process xform Other\n", head), std::string::npos) << err;
  }
  std::snprintf(xf->name, sizeof xf->name, "%s", "Dot");

  PLIV_DestroyXformInterface(xf);
  widget_kit_test::pump();
  PLIVg_CF->X->ControllerDisplay = nullptr;
  PLIV_viewer_shutdown();
}

// The D key typed (Shift+d, real key events) in the program's viewer window
// over a surface with a selected node, its current plane a time series of
// 200 points: the key makes the transform with its options (LF 0.01, HF 0.1)
// and opens its window, whose option fields are arrow fields bounded by the
// parent's sampling.  With TR 2 s LF starts at 0.01 in [0, 0.25] and HF at
// 0.1 in [0, 1.0], both stepping by 0.0025; with TR 10 s LF is bounded by the
// Nyquist frequency 0.05 and steps by 0.0005, and HF shows the options' 0.1.
// A click on an arrow steps the field and reaches the options.
TEST(DotWindow, OptionFieldsFollowTheParentsSampling) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  auto pending = [] {
    PLIV_viewer_process_pending();
    widget_kit_test::pump();
  };
  testing::internal::CaptureStderr();
  const bool opened = PLIV_X_SurfaceViewer_Create();
  const std::string opening = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << opening;
  PLIV_SurfaceViewer *sv = nullptr;
  for (int i = PLIVg_N_SVv - 1; i >= 0 && sv == nullptr; --i)
    if (PLIVg_SVv[i].Open) sv = &PLIVg_SVv[i];
  ASSERT_NE(sv, nullptr);
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  ASSERT_TRUE(ornu_test::wait_until([&] { return sv->X->WIDTH > 0 && XtIsRealized(area); }, 30000, nullptr, pending));
  // The surface in the viewer's focus, a node selected.
  PLIV_SurfaceObject *so = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
  ASSERT_NE(so, nullptr);
  testing::internal::CaptureStderr();
  const bool added = PLIV_PrepAddmappableSO(so, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(added);
  testing::internal::CaptureStderr();  // a surface of no group is said so
  bool registered = false;
  for (int i = 0; i < PLIVg_N_DOv; ++i)
    if (PLIVg_DOv[i].OP == so) {
      sv->Focus_DO_ID = i;
      registered = PLIV_RegisterDO(i, sv);
    }
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(registered);
  so->SelectedNode = 3;
  // Shift+d with the pointer over the drawing area, its window raised.
  Display *dpy = XtDisplay(area);
  auto type_dot_key = [&] {
    XRaiseWindow(dpy, XtWindow(static_cast<Widget>(sv->X->TOPLEVEL)));
    Dimension wd = 0, ht = 0;
    XtVaGetValues(area, XmNwidth, &wd, XmNheight, &ht, nullptr);
    Position x = 0, y = 0;
    XtTranslateCoords(area, static_cast<Position>(wd / 2), static_cast<Position>(ht / 2), &x, &y);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
    pending();
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L), d = XKeysymToKeycode(dpy, XK_d);
    XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, d, True, CurrentTime);
    XTestFakeKeyEvent(dpy, d, False, CurrentTime);
    XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    XSync(dpy, False);
  };
  // One click on an arrow of field f, the window raised; true once the
  // field's record has taken the step.
  auto click_arrow = [&](PLIV_Xform *xf, PLIV_ARROW_TEXT_FIELD *f, float before) {
    Widget shell = static_cast<Widget>(xf->gui->AppShell);
    XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    pending();
    Widget up = static_cast<Widget>(f->up);
    if (!ornu_test::wait_until([&] { return controllers_test::viewable(up); }, 10000, nullptr, pending)) return false;
    controllers_test::xtest_click(up);
    return ornu_test::wait_until([&] { return f->value != before; }, 10000, nullptr, pending);
  };
  const struct {
    double TR;
    float nyquist, hf, step;
  } cases[] = {{2.0, 0.25f, 0.1f, 0.0025f}, {10.0, 0.05f, 0.1f, 0.0005f}};
  int made = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.TR);
    // The series loaded as the surface's current plane.
    const std::string name = "sampled" + std::to_string(++made) + ".niml.dset";
    PLIV_DSET *d = PLIV_CreateDsetPointer(name.c_str(), PLIV_NODE_BUCKET, nullptr, so->idcode_str, so->N_Node);
    std::vector<float> col(static_cast<size_t>(so->N_Node), 0.0f);
    for (int t = 0; t < 200; ++t) {
      for (int n = 0; n < so->N_Node; ++n) col[static_cast<size_t>(n)] = std::sin(0.1f * t * (n % 7 + 1));
      ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, col.data(), nullptr, 1), 1);
    }
    std::vector<int> nodes(static_cast<size_t>(so->N_Node));
    for (int n = 0; n < so->N_Node; ++n) nodes[static_cast<size_t>(n)] = n;
    ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
    ASSERT_TRUE(PLIV_SetDsetTR(d, c.TR));
    const std::string id = NI_get_attribute(d->ngr, "self_idcode");
    ASSERT_EQ(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0), 1);
    PLIV_OVERLAYS *plane = PLIV_CreateOverlayPointer(name.c_str(), d, so->idcode_str, nullptr);
    ASSERT_NE(plane, nullptr);
    ASSERT_TRUE(PLIV_AddNewPlane(so, plane, PLIVg_DOv, PLIVg_N_DOv, 0));
    PLIV_SO_SurfCont(so)->curColPlane = plane;

    testing::internal::CaptureStderr();
    type_dot_key();
    PLIV_Xform *xf = nullptr;
    const bool shown = ornu_test::wait_until(
        [&] {
          xf = PLIV_Find_XformByParent("Dot", id.c_str(), nullptr);
          return xf != nullptr && xf->gui != nullptr && xf->gui->AF1 != nullptr &&
                 controllers_test::viewable(static_cast<Widget>(xf->gui->AF1->up));
        },
        30000, nullptr, pending);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown) << said;
    NI_element *opts = PLIV_DotXform_Options(xf);
    ASSERT_NE(opts, nullptr);
    // Each field's record, as its arrows hand it to their callbacks.
    auto arrow = [](const PLIV_ARROW_TEXT_FIELD *f) {
      PLIV_ARROW_FIELD *af = nullptr;
      if (f->up != nullptr) XtVaGetValues(static_cast<Widget>(f->up), XmNuserData, &af, nullptr);
      return af;
    };
    const struct {
      PLIV_ARROW_TEXT_FIELD *field;
      float value, min, max, step;
      int type;
    } fields[] = {{xf->gui->AF0, 0.01f, 0.0f, c.nyquist, c.step, 3},
                  {xf->gui->AF1, c.hf, 0.0f, 1.0f, c.step, 3},
                  {xf->gui->AF2, 2.0f, 2.0f, 2.0f, 1.0f, 2}};
    for (const auto &f : fields) {
      const PLIV_ARROW_FIELD *af = arrow(f.field);
      ASSERT_NE(af, nullptr);
      EXPECT_EQ(static_cast<PLIV_Widget>(af->text_field), f.field->textfield);
      EXPECT_FLOAT_EQ(af->value, f.value);
      EXPECT_FLOAT_EQ(f.field->value, f.value);
      EXPECT_FLOAT_EQ(af->min, f.min);
      EXPECT_FLOAT_EQ(af->max, f.max);
      EXPECT_FLOAT_EQ(af->step, f.step);
      EXPECT_EQ(af->type, f.type);
      EXPECT_EQ(af->wrap, 0);
    }
    // One step up of LF: the transform's record and the options follow.
    testing::internal::CaptureStderr();
    const bool stepped = click_arrow(xf, xf->gui->AF0, 0.01f);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(stepped);
    EXPECT_FLOAT_EQ(xf->gui->AF0->value, 0.01f + c.step);
    EXPECT_NEAR(std::atof(NI_get_attribute(opts, "filter_below")), 0.01 + c.step, 1e-6);
    // A range set from elsewhere: the arrow field steps from the shown value.
    testing::internal::CaptureStderr();
    const bool set = PLIV_DotXform_NewBandPass(xf, 0, 0.02f, 0.04f);
    const bool stepped_high = set && click_arrow(xf, xf->gui->AF1, 0.04f);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(set);
    ASSERT_TRUE(stepped_high);
    EXPECT_FLOAT_EQ(xf->gui->AF1->value, 0.04f + c.step);
    EXPECT_NEAR(std::atof(NI_get_attribute(opts, "filter_above")), 0.04 + c.step, 1e-6);
    PLIV_DestroyXformInterface(xf);
    pending();
  }
  // The window goes from the screen as a close takes it (the last close
  // would end the program), and the viewer records go with it.
  PLIV_forget_current_context();
  if (sv->X != nullptr && sv->X->TOPLEVEL != nullptr) XtUnrealizeWidget(static_cast<Widget>(sv->X->TOPLEVEL));
  XSync(static_cast<Display *>(sv->X->XDisplay), False);
  PLIV_reset_gl_windows();
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIVg_CF->X->ControllerDisplay = nullptr;
  PLIV_viewer_shutdown();
}

}  // namespace
