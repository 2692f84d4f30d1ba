// The link commands of the engine without a volume viewer to talk to: a
// failed connection leaves the link unconnected and queues nothing;
// surfaces are sent with their line colours and marked sent, the underlay
// command goes once per new prefix; closing link 0 forgets what was sent.
#include "viewer/session/link_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"
#include "surface/colour/colour_map_record.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/link/link_streams.h"
#include "surface/log/message_log.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

namespace {

// Codes of the commands that reached record, in order. The tests share it, so each one clears it
// before running the engine.
std::vector<int> g_queued;
// Put in place of a real handler, it notes the command code and lets the engine go on, so a test
// can see what was queued without the command being carried out.
PLIV_EngineStep record(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  g_queued.push_back(ED->CommandCode);
  return PLIV_ENGINE_NEXT;
}

// Puts six one-node surfaces, s0 to s5, in the global object vector for the length of a test. An
// object's index in the vector is its number k, which is the id the tests pass to run_list.
struct Surfaces : testing::Test {
  void SetUp() override {
    PLIV_install_link_commands();
    // The prefix of the last underlay sent is remembered between commands, so it is forgotten here
    // to keep one test from silencing the underlay of the next.
    PLIV_forget_sent_underlay();
    for (int k = 0; k < 6; ++k) {
      PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
      SO->N_Node = 1;
      SO->NodeDim = 3;
      SO->NodeList = static_cast<float *>(std::calloc(3, sizeof(float)));
      SO->NodeList[0] = static_cast<float>(k);
      // The label set at allocation, if there is one, is freed before its pointer is overwritten.
      std::free(SO->Label);
      SO->Label = strdup(("s" + std::to_string(k)).c_str());
      SO->VolPar = PLIV_Alloc_VolPar();
      // s0 to s4 share a prefix and s5 has its own, so the last entry of a list decides which
      // underlay is asked for.
      SO->VolPar->prefix = strdup(k < 5 ? "anat" : "other");
      SO->VolPar->filecode = strdup("anat+orig");
      if (SO->LocalDomainParentID == nullptr) SO->LocalDomainParentID = strdup("PARENT");
      dov[k] = PLIV_DO{SO, SO_type, PLIV_LOCAL};
    }
    // The globals are saved before they are pointed at the fixture's array.
    saved_dov = PLIVg_DOv;
    saved_n = PLIVg_N_DOv;
    PLIVg_DOv = dov;
    PLIVg_N_DOv = 6;
  }
  void TearDown() override {
    // The globals are put back before the surfaces are freed, so they do not point at freed
    // objects.
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
    for (PLIV_DO &d : dov) PLIV_Free_Surface_Object(static_cast<PLIV_SurfaceObject *>(d.OP));
  }
  // Runs one "SetOrnuSurfList" command for the object ids and returns what it wrote on standard
  // error. The command needs three fields: the first registration makes the list element and the
  // other two add to that same element through el. The fields may point at locals because the
  // engine runs before this returns.
  static std::string run_list(const std::vector<int> &ids, const char *what) {
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_SetOrnuSurfList);
    // The vector record holds a non-const pointer, so the ids are copied.
    std::vector<int> v(ids);
    PLIV_IntVector vec{static_cast<int>(v.size()), v.data()};
    int verbose = 1;
    DListElmt *el =
        PLIV_RegisterEngineListCommand(list, ED, SEF_ivec, &vec, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
    PLIV_RegisterEngineListCommand(list, ED, SEF_s, const_cast<char *>(what), SES_Pliv, nullptr, false, SEI_In, el);
    PLIV_RegisterEngineListCommand(list, ED, SEF_i, &verbose, SES_Pliv, nullptr, false, SEI_In, el);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    return testing::internal::GetCapturedStderr();
  }
  PLIV_DO dov[6];
  PLIV_DO *saved_dov = nullptr;
  int saved_n = 0;
};

TEST_F(Surfaces, AFailedConnectionIsNotConnected) {
  PLIV_LinkFields *lf = PLIV_link_fields();
  PLIV_init_ports_assignments(lf);
  PLIV_Assign_HostName(lf, nullptr, -1);
  lf->ConnectWait[0] = 400;
  lf->Connected[0] = 0;
  std::optional<PLIV_EngineHandlersScope> handlers(std::in_place);
  // A connection that succeeds queues "SetOrnuSurf". Recording that command makes an empty
  // g_queued show that the failed one stopped before it.
  handlers->set(&PLIV_EngineHandlers::by_code, SE_SetOrnuSurf, record);
  g_queued.clear();
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_ToggleConnected);
  PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  handlers.reset();
  EXPECT_EQ(lf->Connected[0], 0);
  EXPECT_EQ(lf->OpenStream[0], nullptr);
  EXPECT_TRUE(g_queued.empty());
}

// With no surface marked anatomical nothing is sent, and the warning says how to mark one.
TEST_F(Surfaces, NoAnatomicalSurfaceSaysHowToMarkOne) {
  // The mark is cleared on each of the six, so the command finds no surface to send.
  for (PLIV_DO &d : dov) static_cast<PLIV_SurfaceObject *>(d.OP)->AnatCorrect = 0;
  g_queued.clear();
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_SetOrnuSurf);
  ASSERT_NE(PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr),
            nullptr);
  PLIV_EngineHandlersScope handlers;
  // Sending would go through the list command, so recording it shows whether a send was asked for.
  handlers.set(&PLIV_EngineHandlers::by_code, SE_SetOrnuSurfList, record);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_queued.empty());
  EXPECT_NE(err.find("None of the surfaces were marked as 'Anatomical'\nSo none were sent to ORNU. You can label a "
                     "surface\nas Anatomical by adding 'Anatomical = Y' where the \nsurface is declared in the .spec "
                     "file."),
            std::string::npos)
      << err;
  // The source place follows the parenthesis and is left out of the check.
  EXPECT_NE(err.find("Warning PLIV_Engine ("), std::string::npos) << err;
}

TEST_F(Surfaces, SentWithLineColoursAndOneUnderlayPerPrefix) {
  ornu_test::TempDir dir("link");
  PLIV_LinkFields *lf = PLIV_link_fields();
  const std::string path = dir.file("sent.zarl");
  // A file stream takes the place of the connection, so that what would go over the link can be
  // read back. Connected is set by hand because no connecting command runs here.
  lf->OpenStream[0] = NI_stream_open(("file:" + path).c_str(), "w");
  ASSERT_NE(lf->OpenStream[0], nullptr);
  lf->Connected[0] = 1;
  std::string err = run_list({0, 1, 2, 3, 4}, "NodeList");
  EXPECT_NE(err.find("Sending surface s0 (NodeList)"), std::string::npos);
  // The list ends in s4, whose prefix "anat" went out with the first list, so no second underlay
  // is due. The prefix of s5 does not count, as it is not last.
  err = run_list({5, 4}, "NodeList");  // the last surface's prefix was sent already
  // An unknown kind of data sends no surface, so this run must add no colour to the list checked
  // below.
  run_list({3}, "nothing at all");
  // Closed before the file is read, so that it holds everything written.
  NI_stream_close(lf->OpenStream[0]);
  lf->OpenStream[0] = nullptr;
  lf->Connected[0] = 0;
  const std::string text = ornu_test::read_file(path);
  std::vector<std::string> colours;
  // The searched text is 29 characters long, and the colour after it takes 7: '#' and six digits.
  for (size_t at = 0; (at = text.find("ornu_surface_controls_lines=\"", at)) != std::string::npos; at += 10)
    colours.push_back(text.substr(at + 29, 7));
  // The colour follows the place in the list, not the surface. s4 is fifth in the first list and
  // gets #ff0000, then second in the next list and gets #0000ff. Five entries and two entries make
  // seven.
  EXPECT_EQ(colours,
            (std::vector<std::string>{"#00ff00", "#0000ff", "#ffff00", "#ff69b4", "#ff0000", "#00ff00", "#0000ff"}));
  size_t underlays = 0;
  for (size_t at = 0; (at = text.find("SWITCH_UNDERLAY A.anat 0", at)) != std::string::npos; ++at) ++underlays;
  EXPECT_EQ(underlays, 1u);
  // s5 was sent only by the second list, the others by the first.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(static_cast<PLIV_SurfaceObject *>(dov[k].OP)->SentToOrnu, 1) << k;

  // Closing link 0 forgets what was sent.
  int zero = 0;
  // The stream in slot 0 is already closed and null here, so the command has only the record of
  // what was sent to clear.
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_CloseStream4All);
  PLIV_RegisterEngineListCommand(list, ED, SEF_i, &zero, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  EXPECT_TRUE(PLIV_Engine(&list));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(static_cast<PLIV_SurfaceObject *>(dov[k].OP)->SentToOrnu, 0) << k;
}

// The underlay is the one of the list's last entry: a last entry that is
// no surface sends none, whatever surface came before it.  A failed write
// of the underlay command is logged to pop up.
TEST_F(Surfaces, TheUnderlayIsTheLastEntrysAndItsFailureIsLogged) {
  ornu_test::TempDir dir("link");
  PLIV_LinkFields *lf = PLIV_link_fields();
  const std::string path = dir.file("sent.zarl");
  lf->OpenStream[0] = NI_stream_open(("file:" + path).c_str(), "w");
  ASSERT_NE(lf->OpenStream[0], nullptr);
  lf->Connected[0] = 1;
  // The vector holds six objects, so 42 is no surface. s5 comes before it and would ask for
  // "A.other" if the last valid surface were used instead.
  std::string err = run_list({5, 42}, "NodeList");
  EXPECT_NE(err.find("Object 42 is not a surface."), std::string::npos) << err;
  NI_stream_close(lf->OpenStream[0]);
  lf->OpenStream[0] = nullptr;
  EXPECT_EQ(ornu_test::read_file(path).find("SWITCH_UNDERLAY"), std::string::npos);
  // Link 0 without a stream: the write of the underlay command fails.
  DList *log = PLIV_CreateMessageList(), *saved_log = PLIV_message_log();
  // A log of the test's own keeps messages from elsewhere out of the count. The previous one is
  // put back as soon as the command has run.
  PLIV_set_message_log(log);
  // Now s5 is last, so its underlay is asked for although the unknown kind of data sends no
  // surface. Connected is still 1 while the stream is null, which is what makes the write fail.
  err = run_list({42, 5}, "nothing at all");
  PLIV_set_message_log(saved_log);
  lf->Connected[0] = 0;
  EXPECT_NE(err.find("Sending switch underlay command to (SWITCH_UNDERLAY A.other 0)"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to send SWITCH_ANATOMY to ornu"), std::string::npos) << err;
  // The text, the kind and the pop-up action must all match, and exactly one such message may be
  // there.
  int logged = 0;
  for (DListElmt *el = log->head; el != nullptr; el = el->next) {
    const auto *m = static_cast<const PLIV_MessageData *>(el->data);
    if (std::string(m->text) == "Failed to send SWITCH_ANATOMY to ornu" && m->kind == MLK_Error &&
        m->action == MLA_PopUp)
      ++logged;
  }
  EXPECT_EQ(logged, 1);
  // The elements are destroyed first, then the list record itself is freed.
  dlist_destroy(log);
  std::free(log);
}

// Starting to listen defines the tract row type, so that a tract network
// can come over the link before any tract file was read.
TEST(LinkCommands, ListeningDefinesTheTractRowType) {
  PLIV_install_link_commands();
  PLIV_LinkFields *lf = PLIV_link_fields();
  ASSERT_EQ(lf->Listening, 0);
  // Row types are known to the whole process, so this holds only as long as no earlier test has
  // started to listen.
  EXPECT_EQ(NI_rowtype_name_to_code("VANDREL_TRACT_DATUM"), -1);
  const unsigned char work_proc = lf->WorkProcOn;
  lf->WorkProcOn = 1;  // no work procedure to register here
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_StartListening);
  PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Starting to listen"), std::string::npos) << err;
  EXPECT_GE(NI_rowtype_name_to_code("VANDREL_TRACT_DATUM"), 0);
  lf->Listening = 0;
  lf->WorkProcOn = work_proc;
}

// Disconnecting closes link 0 only when exactly one viewer window exists,
// whatever the length of the viewer array; a lost stream is cleaned up.
TEST_F(Surfaces, DisconnectingClosesTheLinkOnlyForOneViewerWindow) {
  // windows is the number of viewers given a window, stream whether slot 0 starts with an open
  // stream, closed whether the slot must be null afterwards, and said the start of the expected
  // message, null when none is checked.
  struct Case {
    int windows;
    bool stream;
    bool closed;
    const char *said;
  };
  const Case cases[] = {
      {1, true, true, "++     Notice PLIV_Engine (link_commands.cpp:"},
      {2, true, false, nullptr},
      {1, false, true, "oo     Warning PLIV_Engine (link_commands.cpp:"},
  };
  PLIV_SurfaceViewer *saved_svv = PLIVg_SVv;
  const int saved_nsv = PLIVg_N_SVv;
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(PLIV_MAX_SURF_VIEWERS);
  // The count covers the whole array, so a command that took it for the number of windows would go
  // wrong in the one-window cases. Only a set TOPLEVEL marks a window.
  PLIVg_N_SVv = PLIV_MAX_SURF_VIEWERS;
  int shell = 0;  // never used as a widget: only its being set counts
  PLIV_LinkFields *lf = PLIV_link_fields();
  for (const Case &c : cases) {
    for (int i = 0; i < c.windows; ++i) PLIVg_SVv[i].X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
    lf->OpenStream[0] = c.stream ? NI_stream_open("str:", "w") : nullptr;
    lf->Connected[0] = 1;
    PLIV_EngineHandlersScope handlers;
    // Recorded rather than run, so the third case shows that the clean-up of a lost stream is
    // queued.
    handlers.set(&PLIV_EngineHandlers::by_code, SE_CloseStream4All, record);
    g_queued.clear();
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_ToggleConnected);
    PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, &PLIVg_SVv[0], false, SEI_AtTail, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PLIV_Engine: Disconnecting from ornu.\n"), std::string::npos);
    EXPECT_EQ(lf->Connected[0], 0) << c.windows;
    // With two windows the link counts as disconnected, yet the stream stays open.
    EXPECT_EQ(lf->OpenStream[0] == nullptr, c.closed) << c.windows;
    if (c.said != nullptr) {
      EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    // With a stream at hand nothing is queued, whether it was closed or kept. Only the lost stream
    // leads to the closing command.
    EXPECT_EQ(g_queued, c.stream ? std::vector<int>{} : std::vector<int>{SE_CloseStream4All}) << c.windows;
    // The two-window case leaves its stream open, so it is closed here before the next case.
    if (lf->OpenStream[0] != nullptr) NI_stream_close(lf->OpenStream[0]);
    lf->OpenStream[0] = nullptr;
    // The windows are cleared for the next case, and so that the address of a local is not left in
    // the records when they are freed.
    for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) PLIVg_SVv[i].X->TOPLEVEL = nullptr;
  }
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIV_MAX_SURF_VIEWERS);
  PLIVg_SVv = saved_svv;
  PLIVg_N_SVv = saved_nsv;
}

// "ToggleConnected" twice with one viewer window among the ten records:
// connects (on a stream already open), queues "SetOrnuSurf", then closes
// slot 0.
TEST_F(Surfaces, ToggleConnectedTwiceWithOneViewerConnectsThenCloses) {
  PLIV_SurfaceViewer *saved_svv = PLIVg_SVv;
  const int saved_nsv = PLIVg_N_SVv;
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(PLIV_MAX_SURF_VIEWERS);
  PLIVg_N_SVv = PLIV_MAX_SURF_VIEWERS;
  int shell = 0;  // never used as a widget: only its being set counts
  PLIVg_SVv[0].X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
  PLIV_LinkFields *lf = PLIV_link_fields();
  // With a stream in the slot and Connected at 0, the first toggle takes the connecting path
  // without needing a peer.
  lf->OpenStream[0] = NI_stream_open("str:", "w");
  lf->Connected[0] = 0;
  const int workproc = lf->WorkProcOn;
  lf->WorkProcOn = 1;  // the listener is registered already
  PLIV_EngineHandlersScope handlers;
  handlers.set(&PLIV_EngineHandlers::by_code, SE_SetOrnuSurf, record);
  g_queued.clear();
  // Sends one "ToggleConnected" from the first viewer. Both output streams are captured only to
  // keep the test quiet.
  auto toggle = [] {
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_ToggleConnected);
    PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, &PLIVg_SVv[0], false, SEI_AtTail, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
  };
  toggle();
  EXPECT_EQ(lf->Connected[0], 1);
  // Checked before the second toggle, as g_queued is not cleared in between.
  EXPECT_EQ(g_queued, std::vector<int>{SE_SetOrnuSurf});
  toggle();
  EXPECT_EQ(lf->Connected[0], 0);
  EXPECT_EQ(lf->OpenStream[0], nullptr);
  // Does something only when the check above has failed, so that an open stream is not passed on
  // to later tests.
  if (lf->OpenStream[0] != nullptr) NI_stream_close(lf->OpenStream[0]);
  lf->OpenStream[0] = nullptr;
  lf->WorkProcOn = workproc;
  PLIVg_SVv[0].X->TOPLEVEL = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIV_MAX_SURF_VIEWERS);
  PLIVg_SVv = saved_svv;
  PLIVg_N_SVv = saved_nsv;
}

// Starting to listen defines the row type of the tract elements a peer
// may send.
TEST(LinkCommands, StartingToListenDefinesTheTractRowType) {
  PLIV_install_link_commands();
  PLIV_LinkFields *lf = PLIV_link_fields();
  const unsigned char listening = lf->Listening, workproc = lf->WorkProcOn;
  // Cleared so that the command really starts listening, whatever earlier tests left. The old
  // value is put back at the end.
  lf->Listening = 0;
  lf->WorkProcOn = 1;  // no work procedure to register here
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_StartListening);
  PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Starting to listen ..."), std::string::npos) << err;
  // Holds whether this run or an earlier one defined the type, so this test does not depend on the
  // order of the tests.
  EXPECT_NE(NI_rowtype_by_name("VANDREL_TRACT_DATUM"), nullptr);
  lf->Listening = listening;
  lf->WorkProcOn = workproc;
}

TEST(LinkCommands, ColourMapGoesAsFourDrivingCommands) {
  PLIV_install_link_commands();
  ASSERT_NE(PLIV_FindNamedColMap("byr64"), nullptr);  // builds the database
  int code = -1;
  // Finds the code of the map by walking the codes from 0. The walk ends at the first match, at
  // the first code without a map, or after 1000 codes.
  for (int i = 0; i < 1000 && code < 0; ++i) {
    const PLIV_COLOR_MAP *cm = PLIV_FindCodedColMap(i);
    if (cm == nullptr) break;
    if (cm->Name != nullptr && std::string(cm->Name) == "byr64") code = i;
  }
  ASSERT_GE(code, 0);
  const PLIV_COLOR_MAP *cm = PLIV_FindCodedColMap(code);
  ornu_test::TempDir dir("cmap");
  PLIV_LinkFields *lf = PLIV_link_fields();
  const std::string path = dir.file("cmap.zarl");
  lf->OpenStream[0] = NI_stream_open(("file:" + path).c_str(), "w");
  ASSERT_NE(lf->OpenStream[0], nullptr);
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_SendColorMapToOrnu);
  PLIV_RegisterEngineListCommand(list, ED, SEF_i, &code, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  EXPECT_TRUE(PLIV_Engine(&list));
  NI_stream_close(lf->OpenStream[0]);
  lf->OpenStream[0] = nullptr;
  const std::string text = ornu_test::read_file(path);
  char last[96];
  const int n = cm->N_Col;
  // The map is sent from its last colour down, so row n - 1 must come directly after the name.
  std::snprintf(last, sizeof last, "DEFINE_COLORSCALE byr64 rgbi:%f/%f/%f", cm->M[n - 1][0], cm->M[n - 1][1],
                cm->M[n - 1][2]);
  const size_t define = text.find(last), pbar = text.find("SET_PBAR_ALL A.+99 1 byr64"),
               autorange = text.find("SET_FUNC_AUTORANGE A.-"), range = text.find("SET_FUNC_RANGE A. 64");
  EXPECT_NE(define, std::string::npos) << text.substr(0, 300);
  // A text that is not found gives npos, the largest size_t, so a missing second or third command
  // fails the comparison with the one after it.
  EXPECT_LT(define, pbar);
  EXPECT_LT(pbar, autorange);
  EXPECT_LT(autorange, range);
  // The last position needs a check of its own, because npos would pass the comparison above.
  EXPECT_NE(range, std::string::npos);
}

}  // namespace
