// Saving the Snapshots window's pictures as a user does: two pictures taken
// with `r`, the Disp window set to save .ppm files of a range ("Save One"
// off), then Save, a prefix typed in the saver's Prefix field and Set: a
// save that wrote nothing (a missing folder, names already taken) or only
// part never says "**DONE**", and says how many files were and were not
// written; a whole save says "**DONE**".
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "runtime/file_system.h"
#include "viewer_gl/render/snapshots.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "widgets/choosers.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"

#include <Xm/ToggleB.h>

namespace {

using namespace two_hemispheres;

// The toggle or button under w whose label is `text`; null when none.
Widget labelled(Widget w, const std::string &text) {
  if (w == nullptr) return nullptr;
  if (XtIsSubclass(w, xmLabelWidgetClass) && label_text(w) == text) return w;
  if (!XtIsComposite(w)) return nullptr;
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(w, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  for (Cardinal i = 0; i < n; ++i)
    if (Widget found = labelled(kids[i], text)) return found;
  return nullptr;
}

// Two pictures in the Snapshots window, its controls shown.
KDX_imseq *two_snapshots(PLIV_SurfaceViewer *sv, std::string *said) {
  Printed printed;
  for (int k = 0; k < 2; ++k) {
    const int before = SNAP_count();
    type_key(sv, XK_r, 0);
    if (!ornu_test::wait_until([&] { return SNAP_count() > before; }, 10000, nullptr, settle)) break;
    type_key(sv, XK_Left, 0);  // the next picture is no duplicate
    settle();
  }
  KDX_imseq *seq = SNAP_viewer();
  const bool up = SNAP_count() >= 2 && seq != nullptr &&
                  ornu_test::wait_until([&] { return mapped(seq->save_button) && mapped(seq->disp_button); }, 10000,
                                        nullptr, settle);
  *said += printed.take();
  return up ? seq : nullptr;
}

// Disp: the .ppm format chosen and "Save One" turned off, then Done.
bool save_ppm_ranges(KDX_imseq *seq, std::string *said) {
  Printed printed;
  click(seq->disp_button);
  bool ok = ornu_test::wait_until([&] { return seq->dialog != nullptr && mapped(seq->dialog); }, 10000, nullptr, settle);
  Widget dialog = seq->dialog;
  Widget ppm = ok ? labelled(dialog, "Save to .ppm(s)") : nullptr, one = ok ? labelled(dialog, "Save One") : nullptr,
         done = ok ? labelled(dialog, "Done") : nullptr;
  ok = ppm != nullptr && one != nullptr && done != nullptr;
  if (ok && !XmToggleButtonGetState(ppm)) click(ppm, XtGetMultiClickTime(XtDisplay(ppm)) + 100);
  ok = ok && ornu_test::wait_until([&] { return XmToggleButtonGetState(ppm) == True; }, 10000, nullptr, settle);
  if (ok && XmToggleButtonGetState(one)) click(one, XtGetMultiClickTime(XtDisplay(one)) + 100);
  ok = ok && ornu_test::wait_until([&] { return XmToggleButtonGetState(one) == False; }, 10000, nullptr, settle);
  if (ok) click(done, XtGetMultiClickTime(XtDisplay(done)) + 100);
  ok = ok && ornu_test::wait_until([&] { return seq->dialog == nullptr; }, 10000, nullptr, settle);
  *said += printed.take();
  return ok && seq->options.save_single == 0;
}

// Save clicked, `prefix` typed in the saver's Prefix field and Set clicked:
// what the save printed on standard output and standard error; "" with
// *ok false when the saver did not come and go.
std::string save_as(KDX_imseq *seq, const std::string &prefix, bool *ok) {
  testing::internal::CaptureStdout();
  Printed printed;
  click(seq->save_button, XtGetMultiClickTime(XtDisplay(seq->save_button)) + 100);
  *ok = ornu_test::wait_until([&] { return KDX_stuff_shell() != nullptr && mapped(KDX_stuff_shell()); }, 10000,
                              nullptr, settle);
  Widget set = *ok ? labelled(KDX_stuff_shell(), "Set") : nullptr;
  *ok = *ok && set != nullptr && KDX_stuff_item_count() >= 1;
  if (*ok) {
    XmTextFieldSetString(static_cast<Widget>(KDX_stuff_item_control(0)), const_cast<char *>(prefix.c_str()));
    click(set, XtGetMultiClickTime(XtDisplay(set)) + 100);
    *ok = ornu_test::wait_until([&] { return !mapped(KDX_stuff_shell()); }, 10000, nullptr, settle);
    settle();
  }
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  return out + printed.take();
}

TEST(SnapshotSaves, ASaveThatWroteNothingOrPartIsNeverDone) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = Viewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  KDX_imseq *seq = two_snapshots(v.sv, &said);
  ASSERT_NE(seq, nullptr) << "r put no two pictures in the Snapshots window\n" << said;
  ASSERT_TRUE(save_ppm_ranges(seq, &said)) << "the Disp window did not set .ppm ranges\n" << said;
  ornu_test::TempDir here{"snapshot_saves"};
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  ASSERT_EQ(chdir(here.path().c_str()), 0);  // prefixes are short: the saves go to the working directory
  here.write("taken.0000.ppm", "mine");
  here.write("taken.0001.ppm", "mine");
  here.write("half.0000.ppm", "mine");
  const struct {
    const char *prefix, *summary;
    bool done;
  } cases[] = {
      {"nofolder/shot", "0 of 2 images saved for nofolder/shot.; 2 not saved", false},
      {"taken", "0 of 2 images saved for taken.; 2 not saved", false},
      {"half", "1 of 2 images saved for half.; 1 not saved", false},
      {"whole", nullptr, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.prefix);
    bool ok = false;
    const std::string printed = save_as(seq, c.prefix, &ok);
    ASSERT_TRUE(ok) << "the saver did not come and go\n" << printed;
    EXPECT_EQ(printed.find("**DONE**") != std::string::npos, c.done) << printed;
    if (c.summary != nullptr) {
      EXPECT_NE(printed.find(c.summary), std::string::npos) << printed;
    }
  }
  EXPECT_EQ(ornu_test::read_file(here.file("taken.0000.ppm")), "mine");
  EXPECT_TRUE(THD_is_file(here.file("half.0001.ppm").c_str()));
  EXPECT_TRUE(THD_is_file(here.file("whole.0000.ppm").c_str()) && THD_is_file(here.file("whole.0001.ppm").c_str()));
  ASSERT_EQ(chdir(home), 0);
}

}  // namespace
