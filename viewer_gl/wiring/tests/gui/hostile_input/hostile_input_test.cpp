// Hostile input to a viewer opened as the README opens it: numbers beyond
// the float or int range typed into the clipping table, the cross-hair
// cells and the file dialog; a named pipe chosen in a file dialog or named
// by a peer's engine command; a paste of 400,000 characters into a text
// field; and a storm of button-2 drags over the file-name field of the W
// key's dialog.  The viewer refuses what
// it cannot take, shows the values in force, and keeps answering.
//
// A program of its own: a viewer that stops answering is reported by the
// watchdog, which ends the program, and no other test shares its viewer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "markup/ni_element.h"
#include "surface/colour/dataset_loading.h"
#include "surface/link/link_incoming.h"
#include "tests/support/env_guard.h"
#include "surface/colour/overlay_record.h"
#include "viewer/input/input_events.h"
#include "viewer/keys/key_dispatch.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <Xm/DragDrop.h>
#include <Xm/FileSB.h>
#include <Xm/TextF.h>

using namespace viewer_actions;

namespace {

const std::string kHuge = "1" + std::string(40, '0');  // 41 digits: an infinity as a float

// Standard error as the program started, for the watchdog's message while
// a test captures the stream.
const int g_stderr = ::dup(2);

// Ends the program with a message when a test step does not return within
// its deadline: the viewer is then stuck inside the toolkit and no later
// check could run.
class Watchdog {
 public:
  Watchdog(const char *what, int seconds) : what_(what) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        dprintf(g_stderr >= 0 ? g_stderr : 2, "FAILED: %s: the viewer no longer answers\n", what_);
        std::_Exit(1);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  const char *what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

int press(PLIV_SurfaceViewer *sv, int64_t key, unsigned state) {
  const int r = PLIV_DispatchKeyPress(sv, key, state, false, false, sv->X->GLXAREA, nullptr, nullptr);
  settle();
  return r;
}

// Types text into cell (row, col) of table and presses Return.
void type_cell(PLIV_TABLE_FIELD *TF, int row, int col, const std::string &text) {
  ASSERT_NE(TF, nullptr);
  ASSERT_NE(TF->Cells, nullptr);
  Widget cell = TF->Cells[row + col * TF->N_Rows];
  ASSERT_NE(cell, nullptr);
  XmTextFieldSetString(cell, const_cast<char *>(text.c_str()));
  XmAnyCallbackStruct enter{};
  enter.reason = XmCR_ACTIVATE;
  XtCallCallbacks(cell, XmNactivateCallback, &enter);
  settle();
}

std::string cell_text(PLIV_TABLE_FIELD *TF, int row, int col) {
  char *t = XmTextFieldGetString(TF->Cells[row + col * TF->N_Rows]);
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

// The README's viewer with a dataset of three columns on its surface (I
// rising over the nodes, T, and B cycling 0, 1, 2), its controller open.
struct Plane {
  ReadmeViewer *v = nullptr;
  PLIV_X_SurfCont *c = nullptr;
  PLIV_CmapPanel *P = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  std::string made;
  Plane() {
    ReadmeViewer &rv = ReadmeViewer::get();
    if (rv.sv == nullptr || rv.SO == nullptr) return;
    std::string rows;
    for (int i = 0; i < rv.SO->N_Node; ++i)
      rows += std::to_string(i * 0.5 - 2.0) + " " + std::to_string(i % 4 - 1) + " " + std::to_string(i % 3) + "\n";
    const std::string dset = rv.dir + "/hostile.1D.dset";
    ornu_test::write_file(dset, rows);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool loaded = PLIV_LoadDsetOntoSO(dset.c_str(), rv.SO) && PLIV_OpenCloseSurfaceCont(nullptr, rv.SO, rv.sv);
    settle();
    (void)testing::internal::GetCapturedStdout();
    made = testing::internal::GetCapturedStderr();
    if (!loaded) return;
    c = PLIV_ADO_Cont(rv.SO);
    P = PLIV_ContCmapPanel(c, false);
    plane = c != nullptr ? static_cast<PLIV_OVERLAYS *>(c->curColPlane) : nullptr;
    if (plane == nullptr || plane->OptScl == nullptr || P == nullptr) return;
    v = &rv;
  }
  static Plane &get() {
    static Plane p;
    return p;
  }
};

#define REQUIRE_PLANE(p)        \
  ORNU_REQUIRE_DISPLAY();       \
  Plane &p = Plane::get();      \
  ASSERT_NE(p.v, nullptr) << p.made

// Every colour drawn for the surface is a colour: no NaN became a map row.
void expect_surface_drawn(PLIV_SurfaceViewer *sv) {
  const auto px = surface_pixels(sv);
  EXPECT_GT(px.size(), 1000u);
}

// Clipping bounds beyond the float range (typed as 1e39 or 41 digits) are
// refused with the cause named, also with "sym I" on, for the brightness
// range and its factors; the cells show the bounds in force and the
// surface is drawn.  A negative brightness factor minimum names its cause.
TEST(HostileInput, ClippingRangesTakeFiniteBoundsOnly) {
  REQUIRE_PLANE(p);
  PLIV_HUEMARK_OPT *O = p.plane->OptScl;
  PLIV_TABLE_FIELD *SRT = PLIV_ContTable(p.c, "SetRangeTable");
  ASSERT_NE(SRT, nullptr);
  Watchdog dog("typed clipping bounds", 300);
  testing::internal::CaptureStderr();
  switch_toggle(p.P->SymIrange_tb, true);
  ASSERT_EQ(p.plane->SymIrange, 1);
  type_cell(SRT, 1, 2, "4");
  ASSERT_DOUBLE_EQ(O->IntRange[0], -4);
  ASSERT_DOUBLE_EQ(O->IntRange[1], 4);
  press_item(p.P->SwitchMenu[2], 3);
  switch_toggle(p.P->Brt_tb, true);
  ASSERT_TRUE(O->UseBrt);
  type_cell(SRT, 2, 2, "2");
  type_cell(SRT, 2, 1, "0");
  type_cell(SRT, 3, 2, "0.9");
  type_cell(SRT, 3, 1, "0.2");
  const struct {
    int row, col;
    std::string text;
  } cases[] = {
      {1, 1, "1e39"},        {1, 2, kHuge},         {1, 1, "-" + kHuge}, {2, 1, "-1e39"},
      {2, 2, "1e39"},        {3, 2, kHuge},         {3, 1, "-1e39"},
  };
  for (const auto &c : cases) {
    const std::string before = cell_text(SRT, c.row, c.col);
    type_cell(SRT, c.row, c.col, c.text);
    const std::string what = std::to_string(c.row) + "," + std::to_string(c.col) + " " + c.text;
    EXPECT_DOUBLE_EQ(O->IntRange[0], -4) << what;
    EXPECT_DOUBLE_EQ(O->IntRange[1], 4) << what;
    EXPECT_DOUBLE_EQ(O->BrightRange[0], 0) << what;
    EXPECT_DOUBLE_EQ(O->BrightRange[1], 2) << what;
    EXPECT_FLOAT_EQ(O->BrightMap[0], 0.2f) << what;
    EXPECT_FLOAT_EQ(O->BrightMap[1], 0.9f) << what;
    EXPECT_EQ(cell_text(SRT, c.row, c.col), before) << what;
    expect_surface_drawn(p.v->sv);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("finite"), std::string::npos) << err;
  // A brightness factor minimum below 0: the cause, not the order of bounds.
  testing::internal::CaptureStderr();
  type_cell(SRT, 3, 1, "-0.5");
  err = testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(O->BrightMap[0], 0.2f);
  EXPECT_NE(err.find("below 0"), std::string::npos) << err;
  EXPECT_EQ(err.find("Lower bound > Upper bound"), std::string::npos) << err;
  switch_toggle(p.P->Brt_tb, false);
  switch_toggle(p.P->SymIrange_tb, false);
}

// The node cell takes an integer: 1e30 there is refused by the cell's own
// range check and never converted first; the cross-hair cell refuses a
// coordinate beyond the float range and does not show it as applied.
TEST(HostileInput, CrossHairCellsRefuseNumbersBeyondTheirRanges) {
  REQUIRE_PLANE(p);
  PLIV_SurfaceViewer *sv = p.v->sv;
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(p.c, "NodeTable"), *XT = PLIV_ContTable(p.c, "XhairTable");
  ASSERT_NE(NT, nullptr);
  ASSERT_NE(XT, nullptr);
  Watchdog dog("cross-hair cells", 300);
  testing::internal::CaptureStderr();
  type_cell(NT, 0, 1, "3");
  ASSERT_EQ(p.v->SO->SelectedNode, 3);
  ASSERT_NE(sv->Ch, nullptr);
  const float at[3] = {sv->Ch->Position[0], sv->Ch->Position[1], sv->Ch->Position[2]};
  for (const std::string &t : {std::string("1e30"), std::string("-1e30"), kHuge, std::string("3000000000")}) {
    type_cell(NT, 0, 1, t);
    EXPECT_EQ(p.v->SO->SelectedNode, 3) << t;
    EXPECT_EQ(cell_text(NT, 0, 1).find("-2147483648"), std::string::npos) << t;
  }
  for (const std::string &t : {std::string("1e39 0 0"), "0 " + kHuge + " 0", "0 0 -" + kHuge}) {
    type_cell(XT, 0, 1, t);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sv->Ch->Position[k], at[k]) << t;
    EXPECT_EQ(cell_text(XT, 0, 1).find("inf"), std::string::npos) << cell_text(XT, 0, 1);
  }
  (void)testing::internal::GetCapturedStderr();
}

// A file dialog takes regular files only: a named pipe chosen for the node
// colours (key c) is refused at once, never opened.
TEST(HostileInput, FileDialogsRefuseNamedPipes) {
  REQUIRE_PLANE(p);
  PLIV_SurfaceViewer *sv = p.v->sv;
  const std::string fifo = p.v->dir + "/colours.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Watchdog dog("a named pipe chosen in the file dialog", 120);
  press(sv, 'c', 0);
  ASSERT_EQ(dialog_title(), "Select Node Color File");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_FileSelection_Accept(fifo.c_str()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  EXPECT_EQ(dialog_title(), "Select Node Color File");  // still open for another choice
  PLIV_FileSelection_Cancel();
  settle();
  ::unlink(fifo.c_str());
}

// The selection the paste test offers: 400,000 characters.
std::string g_offered;
int g_conversions = 0;
Boolean offer_text(Widget w, Atom *, Atom *target, Atom *type, XtPointer *value, unsigned long *length, int *format) {
  Display *d = XtDisplay(w);
  if (*target == XInternAtom(d, "TARGETS", False)) {
    auto *a = reinterpret_cast<Atom *>(XtMalloc(2 * sizeof(Atom)));
    a[0] = XA_STRING;
    a[1] = XInternAtom(d, "TEXT", False);
    *type = XA_ATOM, *value = a, *length = 2, *format = 32;
    return True;
  }
  if (*target != XA_STRING && *target != XInternAtom(d, "TEXT", False) &&
      *target != XInternAtom(d, "COMPOUND_TEXT", False))
    return False;
  char *copy = XtMalloc(static_cast<Cardinal>(g_offered.size() + 1));
  std::memcpy(copy, g_offered.c_str(), g_offered.size() + 1);
  *type = *target == XInternAtom(d, "COMPOUND_TEXT", False) ? *target : XA_STRING;
  *value = copy, *length = g_offered.size(), *format = 8;
  ++g_conversions;
  return True;
}

// A stop request the viewer sees when its event loop still runs.
std::atomic<bool> g_stop_seen{false};
Atom g_stop_atom = None;
void on_client_message(Widget, XtPointer, XEvent *ev, Boolean *) {
  if (ev->type == ClientMessage && ev->xclient.message_type == g_stop_atom) g_stop_seen = true;
}

// Sends the stop request from another client and waits, pumping the
// viewer's events, until the viewer has seen it.
bool answers_stop_request(PLIV_SurfaceViewer *sv) {
  Display *other = ornu_test::private_display();
  Widget shell = static_cast<Widget>(sv->X->TOPLEVEL);
  g_stop_atom = XInternAtom(XtDisplay(shell), "ORNU_TEST_STOP", False);
  g_stop_seen = false;
  XtAddEventHandler(shell, NoEventMask, True, on_client_message, nullptr);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = XtWindow(shell);
  ev.xclient.message_type = XInternAtom(other, "ORNU_TEST_STOP", False);
  ev.xclient.format = 32;
  XSendEvent(other, XtWindow(shell), False, NoEventMask, &ev);
  XFlush(other);
  const bool seen = ornu_test::wait_until([] { return g_stop_seen.load(); }, 60000, nullptr, [] { settle(); });
  XtRemoveEventHandler(shell, NoEventMask, True, on_client_message, nullptr);
  return seen;
}

// The file-name field of the W key's dialog (the surface's prefix).
Widget w_key_field(PLIV_SurfaceViewer *sv) {
  press(sv, 'W', PLIV_ShiftMask);
  if (dialog_title() != "Select SO file prefix.") return nullptr;
  return XmFileSelectionBoxGetChild(PLIV_FileSelectionDialog(), XmDIALOG_TEXT);
}

// Drag and drop is off for the whole application and text fields have a
// length bound: a paste of 400,000 characters is refused whole (Motif's own
// rule beyond the bound) instead of ending the viewer with an X BadLength
// error when the field is drawn.
TEST(HostileInput, TextFieldsRefuseAPasteBeyondTheirBound) {
  REQUIRE_PLANE(p);
  PLIV_SurfaceViewer *sv = p.v->sv;
  Widget shell = static_cast<Widget>(sv->X->TOPLEVEL);
  Widget xmd = XmGetXmDisplay(XtDisplay(shell));
  unsigned char initiator = 99, receiver = 99;
  XtVaGetValues(xmd, XmNdragInitiatorProtocolStyle, &initiator, XmNdragReceiverProtocolStyle, &receiver, nullptr);
  EXPECT_EQ(initiator, XmDRAG_NONE);
  EXPECT_EQ(receiver, XmDRAG_NONE);
  Widget field = w_key_field(sv);
  ASSERT_NE(field, nullptr);
  int max_length = 0;
  XtVaGetValues(field, XmNmaxLength, &max_length, nullptr);
  EXPECT_EQ(max_length, 16384);
  Watchdog dog("a paste of 400,000 characters", 300);
  XmTextFieldSetString(field, const_cast<char *>(""));
  g_offered.assign(400000, 'x');
  g_conversions = 0;
  ASSERT_TRUE(XtOwnSelection(shell, XA_PRIMARY, XtLastTimestampProcessed(XtDisplay(shell)), offer_text, nullptr,
                             nullptr));
  XEvent press_ev{};
  press_ev.xbutton.type = ButtonPress;
  press_ev.xbutton.display = XtDisplay(field);
  press_ev.xbutton.window = XtWindow(field);
  press_ev.xbutton.button = Button2;
  press_ev.xbutton.time = XtLastTimestampProcessed(XtDisplay(field));
  press_ev.xbutton.x = press_ev.xbutton.y = 4;
  XtCallActionProc(field, "copy-primary", &press_ev, nullptr, 0);
  EXPECT_TRUE(ornu_test::wait_until([] { return g_conversions > 0; }, 60000, nullptr, [] { settle(); }));
  for (int i = 0; i < 5; ++i) settle();
  XSync(XtDisplay(field), False);
  EXPECT_LE(XmTextFieldGetLastPosition(field), 16384);
  EXPECT_TRUE(answers_stop_request(sv));
  XtDisownSelection(shell, XA_PRIMARY, XtLastTimestampProcessed(XtDisplay(shell)));
  PLIV_FileSelection_Cancel();
  settle();
}

// The storm: with the W key's file-name prompt open, button-2 drags over
// its field whose text is selected, faster than the viewer handles them.
// With drag and drop on, Motif's drag start spun in the event loop and the
// stop request was never seen.
TEST(HostileInput, ButtonTwoDragStormOverAPromptLeavesTheViewerAnswering) {
  REQUIRE_PLANE(p);
  PLIV_SurfaceViewer *sv = p.v->sv;
  Display *other = ornu_test::private_display();
  ASSERT_NE(other, nullptr);
  int xtest_event = 0, xtest_error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(other, &xtest_event, &xtest_error, &major, &minor));
  Widget field = w_key_field(sv);
  ASSERT_NE(field, nullptr);
  XmTextFieldSetString(field, const_cast<char *>("/tmp/a/file/name/to/drag"));
  settle();
  XSync(XtDisplay(field), False);
  Window child = None;
  int x = 0, y = 0;
  XTranslateCoordinates(XtDisplay(field), XtWindow(field), DefaultRootWindow(XtDisplay(field)), 6, 6, &x, &y, &child);
  // Answered at once with drag and drop off; with it on, the stop request
  // waited for minutes or for ever.
  Watchdog dog("the button-2 drag storm", 30);
  for (int r = 0; r < 400; ++r) {
    XmTextFieldSetSelection(field, 0, 20, XtLastTimestampProcessed(XtDisplay(field)));
    XTestFakeMotionEvent(other, -1, x + r % 20, y, CurrentTime);
    XTestFakeButtonEvent(other, 2, True, CurrentTime);
    for (int k = 0; k < 10; ++k) XTestFakeMotionEvent(other, -1, x + 30 * k, y + 7 * k, CurrentTime);
    XTestFakeButtonEvent(other, 2, False, CurrentTime);
    XFlush(other);
  }
  XSync(other, False);
  EXPECT_TRUE(answers_stop_request(sv));
  PLIV_FileSelection_Cancel();
  settle();
}

// A peer's engine command (engine commands allowed) that names a named
// pipe for a file to load is refused at once, never opened: the viewer
// does not wait for a writer.
TEST(HostileInput, EngineCommandsNamingANamedPipeAreRefused) {
  REQUIRE_PLANE(p);
  PLIV_SurfaceViewer *sv = p.v->sv;
  const std::string fifo = p.v->dir + "/peer.zarl.vvs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EnvGuard env;
  env.set("PLIV_AllowEngineCommand", "YES");
  const std::string refused = "peer.zarl.vvs: it is a FIFO or socket, not a regular file";
  const struct {
    const char *command, *attribute, *value;
    std::string message;
  } cases[] = {
      {"viewer_cont", "VVS_FileName", "peer.zarl.vvs", refused},  // names in the peer's working directory
      {"viewer_cont", "DO_FileName", "peer.zarl.vvs", refused},
      {"surf_cont", "Load_Masks", fifo.c_str(), refused},
      {"surf_cont", "Mask_FileName", fifo.c_str(), refused},
      {"surf_cont", "Dset_FileName", fifo.c_str(), refused},
      {"surf_cont", "Col_FileName", fifo.c_str(), "Failed to read file."},  // read without waiting, as empty
  };
  for (const auto &c : cases) {
    NI_group *ngr = NI_new_group_element();
    NI_rename_group(ngr, "EngineCommand");
    NI_set_attribute(ngr, "Command", c.command);
    NI_set_attribute(ngr, "Caller_Working_Dir", p.v->dir.c_str());
    NI_set_attribute(ngr, c.attribute, c.value);
    testing::internal::CaptureStderr();
    {
      Watchdog dog(c.attribute, 120);
      PLIV_process_ZARL_data(ngr, sv);
      settle();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    NI_free_element(ngr);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.attribute << "\n" << err;
    EXPECT_TRUE(answers_stop_request(sv)) << c.attribute;
  }
  ::unlink(fifo.c_str());
}

}  // namespace
