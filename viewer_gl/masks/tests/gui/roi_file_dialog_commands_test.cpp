// The engine's ROI file dialogs on the private server, with the real
// start-ups: "OpenDrawnROIFileSelection" without a viewer takes the viewer
// the pointer was last in, whose focus surface's side picks the title and
// the configured ROI filter; a command's own widget is the parent even when
// the command has a viewer; "SaveDrawnROIFileSelection" likewise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/FileSB.h>
#include <Xm/Xm.h>

#include "viewer_gl/masks/file_dialogs.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using widget_kit_test::pump;

std::string xm_text(XmString xs) {
  char *t = xs != nullptr ? static_cast<char *>(XmStringUnparse(xs, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr,
                                                                0, XmOUTPUT_ALL))
                          : nullptr;
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  XmStringFree(xs);  // the toolkit hands out copies
  return out;
}

struct DialogState {
  std::string title, pattern;
  Widget shell = nullptr;
};

DialogState dialog_state() {
  DialogState s;
  Widget d = PLIV_FileSelectionDialog();
  if (d == nullptr || !XtIsManaged(d)) return s;
  XmString title = nullptr, pattern = nullptr;
  XtVaGetValues(d, XmNdialogTitle, &title, XmNpattern, &pattern, nullptr);
  s.title = xm_text(title);
  s.pattern = xm_text(pattern);
  Widget w = d;
  while (w != nullptr && !XtIsShell(w)) w = XtParent(w);
  s.shell = w != nullptr ? XtParent(w) : nullptr;  // the dialog's own shell sits on its parent's shell
  return s;
}

// Runs one command with vp (and ip when given) on viewer sv (may be null).
void run(int code, PLIV_SurfaceViewer *sv, void *vp, Widget ip = nullptr) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, SEF_vp, vp, SES_Pliv, sv, false, SEI_AtTail, nullptr);
  if (ip != nullptr) PLIV_RegisterEngineListCommand(list, ED, SEF_ip, ip, SES_Pliv, sv, false, SEI_In, el);
  EXPECT_TRUE(PLIV_Engine(&list));
  pump();
}

TEST(ROIFileDialogCommands, ViewerUnderThePointerAndTheCommandsWidget) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_viewer_gl_startup();
  setenv("PLIV_RIGHT_FILE_ROI_IDENTIFIER", "*rh*.roi", 1);
  // Three viewers, each with a shell of its own; a right surface in focus
  // in the second.
  PLIV_SurfaceViewer *saved_svv = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
  PLIVg_N_SVv = 3;
  Widget shells[3];
  for (int k = 0; k < 3; ++k) {
    shells[k] = widget_kit_test::shell(10 + 120 * k, 10, 100, 100);
    XtRealizeWidget(shells[k]);
    PLIVg_SVv[k].X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(shells[k]);
  }
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  std::free(SO->idcode_str);
  SO->idcode_str = strdup("SURF_RH_ROI");
  SO->Side = PLIV_RIGHT;
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  ASSERT_TRUE(PLIV_RegisterDO(PLIVg_N_DOv - 1, &PLIVg_SVv[1]));
  PLIVg_SVv[1].Focus_DO_ID = PLIVg_N_DOv - 1;
  PLIVg_CF->PointerLastInViewer = 1;

  run(SE_OpenDrawnROIFileSelection, nullptr, nullptr);
  DialogState s = dialog_state();
  EXPECT_EQ(s.title, "Select RH ROI File to Open");
  EXPECT_EQ(s.pattern, "*rh*.roi");
  EXPECT_EQ(s.shell, shells[1]);
  PLIV_FileSelection_Cancel();

  // The command's own viewer decides when it has one; its widget is the
  // parent.
  run(SE_OpenDrawnROIFileSelection, &PLIVg_SVv[0], nullptr, shells[2]);
  s = dialog_state();
  EXPECT_EQ(s.title, "Select ROI File to Open");
  EXPECT_EQ(s.pattern, "*.roi");
  EXPECT_EQ(s.shell, shells[2]);
  PLIV_FileSelection_Cancel();

  run(SE_SaveDrawnROIFileSelection, &PLIVg_SVv[1], nullptr, shells[0]);
  s = dialog_state();
  EXPECT_EQ(s.title, "Select ROI Filename");
  EXPECT_EQ(s.pattern, "*.roi");
  EXPECT_EQ(s.shell, shells[0]);
  PLIV_FileSelection_Cancel();

  // One viewer only: the pointer's viewer does not count.
  PLIVg_N_SVv = 1;
  run(SE_OpenDrawnROIFileSelection, nullptr, nullptr);
  EXPECT_EQ(dialog_state().shell, shells[0]);
  PLIV_FileSelection_Cancel();
  PLIVg_N_SVv = 3;

  // A command whose object was not given for it opens nothing and says so.
  {
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_OpenDrawnROIFileSelection);
    PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, &PLIVg_SVv[0], false, SEI_AtTail, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error PLIV_Engine: Data not destined correctly for OpenDrawnROIFileSelection (" +
                       std::to_string(SE_OpenDrawnROIFileSelection) + ").\n"),
              std::string::npos)
        << err;
    pump();
    EXPECT_EQ(dialog_state().shell, nullptr);
  }

  unsetenv("PLIV_RIGHT_FILE_ROI_IDENTIFIER");
  PLIV_FileSelection_Destroy();
  for (Widget w : shells) XtDestroyWidget(w);
  pump();
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 3);
  PLIVg_SVv = saved_svv;
  PLIVg_N_SVv = saved_n;
}

}  // namespace
