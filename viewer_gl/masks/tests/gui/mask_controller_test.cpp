// The mask controller window on the private server: masks saved through the
// "Save Masks" button and its file dialog, read by an independent reader of
// the markup text, and loaded back through "Load Masks" with every shape;
// the expression typed in its cell; the two-press delete on a row title
// with its time-out called directly; the overwrite question of a save
// asked over the controller (for any name taken) and answered from a
// time-out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "surface/log/engine_command_codes.h"
#include "surface/objects/mask_object_files.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/engine/engine.h"
#include "viewer/masks/mask_delete_press.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/multi_mask_file.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/masks/mask_controller.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/input/event_recording.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/FileSB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/masks/file_dialogs.h"
#include "widgets/dialogs/tests/gui/question_answerer.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using widget_kit_test::pump;

// Prints, for the file's group, the expression and its switch, then one line
// per "Mask" element: label|mtype|centre|half-sizes|letter.
const char kReader[] = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'MaskObjects', root.tag
print('MaskEval=%s UseMaskEval=%s' % (root.get('MaskEval'), root.get('UseMaskEval')))
for m in root.findall('Mask'):
    f = lambda k: ','.join('%g' % float(x) for x in m.get(k).split())
    print('|'.join([m.get('label'), m.get('mtype'), f('cen'), f('hdim'), m.get('varname')]))
)";

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

std::string describe_masks() {
  std::ostringstream o;
  char line[256];
  for (PLIV_MaskDO *m : PLIV_MasksInVector(nullptr, 0, false)) {
    std::snprintf(line, sizeof line, "%s|%s|%g,%g,%g|%g,%g,%g|%s\n", m->Label, m->mtype, m->cen[0], m->cen[1],
                  m->cen[2], m->hdim[0], m->hdim[1], m->hdim[2], m->varname);
    o << line;
  }
  return o.str();
}

PLIV_MaskDO *add_mask(const char *shape, const char *label, const char *mtype) {
  char got[PLIV_MASK_TYPE_LENGTH] = {0};
  PLIV_MaskDO *m = PLIV_SymMaskDO(shape, got, label, 0);
  if (m == nullptr) return nullptr;
  PLIV_Set_MaskDO_Type(m, mtype);
  if (!PLIV_AccessorizeMDO(m) || !PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, m, MASK_type, PLIV_LOCAL)) return nullptr;
  return m;
}

void press_title(PLIV_TABLE_FIELD *TF, int row) {
  XEvent ev{};
  ev.type = ButtonPress;
  ev.xbutton.button = Button1;
  ev.xbutton.display = XtDisplay(static_cast<Widget>(TF->Cells[row]));
  char go = True;
  TF->TitleEventHandler(TF->Cells[row], TF->TitleEventHandlerData, &ev, &go);
}

// Presses OK in the file dialog with the name typed in its selection field;
// an accepted name takes the dialog down.
void choose_in_dialog(const std::string &path, bool accepted = true) {
  Widget d = PLIV_FileSelectionDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(XtIsManaged(d));
  XmFileSelectionBoxCallbackStruct cbs{};
  cbs.reason = XmCR_OK;
  cbs.value = XmStringCreateLocalized(const_cast<char *>(path.c_str()));
  XtCallCallbacks(d, XmNokCallback, &cbs);
  XmStringFree(cbs.value);
  EXPECT_EQ(XtIsManaged(d), !accepted);
}

class MaskController : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(ornu_test::run_real_startups());
    top = widget_kit_test::shell(10, 10, 200, 100);
    ASSERT_NE(top, nullptr);
    XtRealizeWidget(top);
    PLIV_FreeSurfContStruct(PLIV_GlobalMaskContStruct("masks"));
    sc = PLIVg_CF->X->AllMaskCont;
  }
  void TearDown() override {
    if (sc == nullptr) return;
    PLIV_DestroyMaskController();
    if (top) XtDestroyWidget(top);
    pump();
    PLIV_FreeSurfContStruct(sc);
    PLIVg_CF->X->AllMaskCont = nullptr;
    PLIV_viewer_shutdown();
  }
  PLIV_TABLE_FIELD *table(const char *name) { return PLIV_MaskContTable(name); }
  // The box mask "first", its controller window open; null when not made.
  PLIV_MaskDO *first_mask_shown() {
    PLIV_MaskDO *m = add_mask("box(1, 2, 3; 4, 5, 6)", "first", "box");
    if (m == nullptr) return nullptr;
    PLIV_cb_createSurfaceCont_MDO(top, m, nullptr);
    pump();
    return m;
  }
  Widget top = nullptr;
  PLIV_X_SurfCont *sc = nullptr;
};

TEST_F(MaskController, SavedMasksReadBackAndReload) {
  ornu_test::TempDir dir;
  std::vector<PLIV_MaskDO *> made = {add_mask("box(1, 2, 3; 4, 5, 6)", "boxy", "box"),
                                     add_mask("box(-1, 0, 7; 2, 2, 2)", "cubic", "cube"),
                                     add_mask("sphere(10, 20, 30; 5, 5, 5)", "bally", "ball"),
                                     add_mask("sphere(0, -5, 0; 3, 3, 3)", "round", "sphere")};
  for (PLIV_MaskDO *m : made) ASSERT_NE(m, nullptr);
  PLIV_cb_createSurfaceCont_MDO(top, made[0], nullptr);
  ASSERT_NE(sc->TLS, nullptr);
  pump();
  PLIV_TABLE_FIELD *TF = table("MaskTable");
  ASSERT_EQ(TF->N_Rows, 5);
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[2 + 2 * TF->N_Rows])), "cubic");
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[2 + 3 * TF->N_Rows])), "box");

  // The expression typed in its cell and entered stays as typed in the cell;
  // the table keeps it in compact form.  Its switch on.
  PLIV_TABLE_FIELD *ET = table("MaskEvalTable");
  const std::string typed = std::string(made[0]->varname) + " AND " + made[2]->varname;
  XmTextFieldSetString(static_cast<Widget>(ET->Cells[1]), const_cast<char *>(typed.c_str()));
  XmAnyCallbackStruct enter{};
  enter.reason = XmCR_ACTIVATE;
  XtCallCallbacks(static_cast<Widget>(ET->Cells[1]), XmNactivateCallback, &enter);
  EXPECT_EQ(text_of(static_cast<Widget>(ET->Cells[1])), typed);
  ASSERT_NE(ET->TextValues, nullptr);
  EXPECT_STREQ(ET->TextValues[1], (std::string(made[0]->varname) + "&" + made[2]->varname).c_str());
  Widget v = XtNameToWidget(static_cast<Widget>(sc->TLS), "*v");
  ASSERT_NE(v, nullptr);
  XmToggleButtonSetState(v, True, True);
  EXPECT_EQ(sc->UseMaskEval, 1);
  const std::string want_masks = describe_masks();
  const std::string a = made[0]->varname, c = made[2]->varname;
  made.clear();  // the masks are deleted below

  Widget save = XtNameToWidget(static_cast<Widget>(sc->TLS), "*Save Masks");
  ASSERT_NE(save, nullptr);
  XtCallCallbacks(save, XmNactivateCallback, nullptr);
  testing::internal::CaptureStderr();
  choose_in_dialog(dir.file("gui"));
  testing::internal::GetCapturedStderr();
  const std::string path = dir.file("gui.zarl.mo");
  const auto r = ornu_test::run_python(kReader, {path});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out, "MaskEval=" + a + " & " + c + " UseMaskEval=1\n" + want_masks);

  // Everything gone, then loaded back through the button and the dialog.
  PLIV_DeleteAllMask(nullptr, nullptr, 0);
  PLIV_MaskTable_SetCellText(ET, 1, "");
  XmToggleButtonSetState(v, False, True);
  EXPECT_EQ(TF->N_Rows, 1);
  Widget load = XtNameToWidget(static_cast<Widget>(sc->TLS), "*Load Masks");
  XtCallCallbacks(load, XmNactivateCallback, nullptr);
  testing::internal::CaptureStderr();
  choose_in_dialog(dir.file("missing.zarl.mo"), false);  // refused: the dialog stays up
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  choose_in_dialog(path);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(describe_masks(), want_masks);
  ASSERT_EQ(TF->N_Rows, 5);
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[4 + 2 * TF->N_Rows])), "round");
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[4 + 3 * TF->N_Rows])), "sphere");
  EXPECT_EQ(sc->UseMaskEval, 1);
  EXPECT_EQ(text_of(static_cast<Widget>(ET->Cells[1])), a + "&" + c);
}

// The builder refuses, building nothing, a mask whose record links no
// controller; a second build of a built window leaves it as it is.
TEST_F(MaskController, RefusedBuilds) {
  PLIV_MaskDO *m = add_mask("box(1, 2, 3; 4, 5, 6)", "lonely", "box");
  ASSERT_NE(m, nullptr);
  PLIV_MASK_SAUX *aux = PLIV_ADO_MSaux(m);
  ASSERT_NE(aux, nullptr);
  ASSERT_EQ(aux->DOCont, sc);
  aux->DOCont = nullptr;
  testing::internal::CaptureStderr();
  PLIV_cb_createSurfaceCont_MDO(top, m, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  aux->DOCont = sc;
  EXPECT_NE(err.find("Failed to get Controller for ado lonely"), std::string::npos) << err;
  EXPECT_EQ(sc->TLS, nullptr);

  PLIV_cb_createSurfaceCont_MDO(top, m, nullptr);
  ASSERT_NE(sc->TLS, nullptr);
  Widget form = static_cast<Widget>(sc->MainForm);
  testing::internal::CaptureStderr();
  PLIV_cb_createSurfaceCont_MDO(top, m, nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_cb_createSurfaceCont_MDO: SurfCont->TopLevelShell!=NULL.\nShould not be here.\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(static_cast<Widget>(sc->MainForm), form);
}

// "Load Masks" and "Save Masks" run the engine's commands of the start-up,
// which open their dialogs.
TEST_F(MaskController, LoadAndSaveGoThroughTheEngine) {
  ASSERT_NE(first_mask_shown(), nullptr);
  for (const auto &[name, title] : {std::pair{"*Load Masks", "Select Masks File"},
                                    std::pair{"*Save Masks", "Enter Masks Filename"}}) {
    Widget b = XtNameToWidget(static_cast<Widget>(sc->TLS), name);
    ASSERT_NE(b, nullptr) << name;
    XtCallCallbacks(b, XmNactivateCallback, nullptr);
    pump();
    Widget d = PLIV_FileSelectionDialog();
    ASSERT_NE(d, nullptr) << name;
    EXPECT_TRUE(XtIsManaged(d)) << name;
    char *t = nullptr;
    XtVaGetValues(XtParent(d), XmNtitle, &t, nullptr);
    EXPECT_STREQ(t, title) << name;
    PLIV_FileSelection_Cancel();

    // The same command without its object destined to it opens nothing.
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(name[1] == 'L' ? SE_OpenMaskFileSelection : SE_SaveMaskFileSelection);
    DListElmt *el =
        PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtHead, nullptr);
    ASSERT_NE(el, nullptr);
    PLIV_RegisterEngineListCommand(list, ED, SEF_ip, b, SES_Pliv, nullptr, false, SEI_In, el);
    testing::internal::CaptureStderr();
    PLIV_Engine(&list);
    const std::string err = testing::internal::GetCapturedStderr();
    pump();
    EXPECT_NE(err.find("Data not destined correctly for"), std::string::npos) << name << err;
    EXPECT_FALSE(XtIsManaged(d)) << name;
  }
}

TEST_F(MaskController, SavingOverAFileAsksFirst) {
  ornu_test::TempDir dir;
  ASSERT_NE(first_mask_shown(), nullptr);
  const std::string path = dir.file("asked.zarl.mo");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_SaveMultiMasks_eng(path.c_str()));  // a new file: nobody asked
  const std::string before = ornu_test::read_file(path);
  ASSERT_NE(before.find("first"), std::string::npos);
  ASSERT_NE(add_mask("sphere(0, 0, 0; 2, 2, 2)", "second", "ball"), nullptr);
  {
    dialogs_test::Answerer no(widget_kit_test::app(), dialogs_test::Act::Cancel);
    EXPECT_FALSE(PLIV_SaveMultiMasks_eng(path.c_str()));
    EXPECT_TRUE(no.asked);
  }
  EXPECT_EQ(ornu_test::read_file(path), before);
  {
    dialogs_test::Answerer yes(widget_kit_test::app(), dialogs_test::Act::Ok);
    EXPECT_TRUE(PLIV_SaveMultiMasks_eng(path.c_str()));
    EXPECT_TRUE(yes.asked);
    EXPECT_TRUE(yes.ok_is_default);
  }
  testing::internal::GetCapturedStderr();
  const std::string after = ornu_test::read_file(path);
  EXPECT_NE(after.find("first"), std::string::npos);
  EXPECT_NE(after.find("second"), std::string::npos);
}

// Any name taken, not only a file that can be read, is asked about before
// "Save Masks" replaces it, and a "No" keeps it as it was: a dangling link
// stays a link, a file of mode 0200 keeps its text; the dialog refuses a
// named pipe.
TEST_F(MaskController, SavingOverAnyTakenNameAsksFirst) {
  ornu_test::TempDir dir;
  ASSERT_NE(first_mask_shown(), nullptr);
  const std::string link = dir.file("link.zarl.mo"), locked = dir.file("locked.zarl.mo");
  const std::string pipe = dir.file("pipe.zarl.mo");
  const std::string gone = dir.file("nowhere/gone");
  ASSERT_EQ(symlink(gone.c_str(), link.c_str()), 0);
  ASSERT_TRUE(ornu_test::write_file(locked, "precious\n"));
  ASSERT_EQ(chmod(locked.c_str(), 0200), 0);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string name;
    bool asked;  // else refused by the dialog, which stays up
  } cases[] = {{link, true}, {locked, true}, {pipe, false}};
  Widget save = XtNameToWidget(static_cast<Widget>(sc->TLS), "*Save Masks");
  ASSERT_NE(save, nullptr);
  for (const auto &c : cases) {
    XtCallCallbacks(save, XmNactivateCallback, nullptr);
    testing::internal::CaptureStderr();
    {
      dialogs_test::Answerer no(widget_kit_test::app(), dialogs_test::Act::Cancel);
      choose_in_dialog(c.name, c.asked);
      EXPECT_EQ(no.asked, c.asked) << c.name;
    }
    testing::internal::GetCapturedStderr();
    if (!c.asked) PLIV_FileSelection_Cancel();
  }
  char target[512] = {0};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << "the link was replaced";
  EXPECT_EQ(std::string(target), gone);
  struct stat st {};
  ASSERT_EQ(chmod(locked.c_str(), 0600), 0);
  EXPECT_EQ(ornu_test::read_file(locked), "precious\n");
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(MaskController, TwoPressDeleteOnRowTitles) {
  for (int i = 0; i < 2; ++i) ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  auto first = PLIV_MasksInVector(nullptr, 0, false);
  PLIV_cb_createSurfaceCont_MDO(top, first[0], nullptr);
  pump();
  PLIV_TABLE_FIELD *TF = table("MaskTable");
  ASSERT_EQ(TF->N_Rows, 3);
  // The corner adds a mask.
  press_title(TF, 0);
  ASSERT_EQ(TF->N_Rows, 4);
  const std::vector<PLIV_MaskDO *> masks = PLIV_MasksInVector(nullptr, 0, false);
  ASSERT_EQ(masks.size(), 3u);
  press_title(TF, 2);
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[2])), "X");
  PLIV_MaskDeleteTimeout(2);  // what the pending time-out does when it fires
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[2])), "x");
  press_title(TF, 2);
  press_title(TF, 2);
  ASSERT_EQ(TF->N_Rows, 3);
  const std::vector<PLIV_MaskDO *> left = PLIV_MasksInVector(nullptr, 0, false);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], masks[0]);
  EXPECT_EQ(left[1], masks[2]);
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[2 + 2 * TF->N_Rows])), masks[2]->Label);
}

}  // namespace

namespace {

// A wheel step with Control at the middle of the viewer's drawing area, sent
// to its window; waits until the viewer's input callback has recorded it.
void control_wheel(PLIV_SurfaceViewer *sv, unsigned button, Time t) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  XEvent e{};
  XButtonEvent &b = e.xbutton;
  b.type = ButtonPress;
  b.send_event = True;
  b.display = dpy;
  b.window = XtWindow(area);
  b.root = DefaultRootWindow(dpy);
  b.time = t;
  b.x = b.x_root = sv->X->WIDTH / 2;
  b.y = b.y_root = sv->X->HEIGHT / 2;
  b.state = ControlMask;
  b.button = button;
  b.same_screen = True;
  XSendEvent(dpy, b.window, True, ButtonPressMask, &e);
  ASSERT_TRUE(ornu_test::wait_until(
      [&] { return PLIVg_CF->LastEvent != nullptr && PLIVg_CF->LastEvent->bTime == static_cast<int64_t>(t); },
      30000, nullptr, [] { PLIV_viewer_process_pending(); }))
      << "wheel " << button << " did not arrive";
  PLIV_viewer_process_pending();
}

}  // namespace

// Control with the wheel over the program's viewer window resizes the mask
// held in mask manipulation mode by a fifth of its first size, and its row
// of the masks table follows.
TEST_F(MaskController, ControlWheelResizesTheHeldMaskAndItsRow) {
  for (int i = 0; i < 2; ++i) ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  const std::vector<PLIV_MaskDO *> masks = PLIV_MasksInVector(nullptr, 0, false);
  ASSERT_EQ(masks.size(), 2u);
  PLIV_cb_createSurfaceCont_MDO(top, masks[0], nullptr);
  pump();
  PLIV_TABLE_FIELD *TF = table("MaskTable");
  ASSERT_EQ(TF->N_Rows, 3);
  PLIV_MaskDO *m = masks[1];
  const int row = PLIV_ObjectID_Row(TF, m->idcode_str);
  ASSERT_EQ(row, 2);
  // The viewer window as the program opens it: its drawing area, size and
  // open state come from the window code.
  testing::internal::CaptureStderr();
  const bool made = PLIV_X_SurfaceViewer_Create();
  const std::string opening = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(made) << opening;
  PLIV_SurfaceViewer *sv = nullptr;
  for (int i = PLIVg_N_SVv - 1; i >= 0 && sv == nullptr; --i)
    if (PLIVg_SVv[i].Open) sv = &PLIVg_SVv[i];
  ASSERT_NE(sv, nullptr);
  ASSERT_TRUE(ornu_test::wait_until([&] { return sv->X->WIDTH > 0 && XtIsRealized(static_cast<Widget>(sv->X->GLXAREA)); },
                                    30000, nullptr, [] { PLIV_viewer_process_pending(); }));
  // What a double click on the mask turns on.
  ASSERT_TRUE(PLIV_SetMouseMode(sv, 2, m->idcode_str));
  const float h0[3] = {m->hdim[0], m->hdim[1], m->hdim[2]}, step = 0.2f * m->init_hdim[0];
  testing::internal::CaptureStderr();
  control_wheel(sv, Button5, 1000);
  control_wheel(sv, Button5, 3000);
  control_wheel(sv, Button4, 5000);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NEAR(m->hdim[0], h0[0] + step, 1e-5) << err;
  EXPECT_EQ(text_of(static_cast<Widget>(TF->Cells[row + 5 * TF->N_Rows])), PLIV_MaskFloatsText(m->hdim, 3, 5));
  EXPECT_NE(PLIV_MaskFloatsText(m->hdim, 3, 5), PLIV_MaskFloatsText(h0, 3, 5));
  ASSERT_TRUE(PLIV_SetMouseMode(sv, 2, nullptr));
  EXPECT_EQ(sv->MouseMode, 0);
}
