// Sending to a running viewer over a loopback TCP link: a listener thread
// of the test takes the place of the viewer, parses what arrives with the
// markup library and rebuilds the surface from it.  Also a peer that is not
// there, a peer that closes while the sender goes on, a smoother's progress,
// calls out of order and sending inside one program.
#include "surface/link/link_send.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/formats/zarl_datasets.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/surface_geometry_elements.h"
#include "surface/formats/surface_markup_group.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_streams.h"
#include "surface/link/volume_viewer_send.h"
#include "surface/log/arrays_2d.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "surface/smoothing/heat_kernel_smoothing.h"
#include "surface/smoothing/heat_kernel_weights.h"
#include "surface/smoothing/nn_geometry_smoothing.h"
#include "surface/smoothing/taubin_smoothing.h"
#include "surface/tests/grid_surface.h"
#include "surface/tests/link_test_support.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/deadline.h"
#include "tests/support/env_guard.h"

namespace {

constexpr int kLink = 4;  // geometry tools to a running viewer

using link_test::free_port;

// The shared link table, fresh, with link k on the given port.
PLIV_LinkFields *links_with_port(int k, int port) {
  // The table is shared by the whole program, and PLIV_init_ports_assignments returns early on one
  // that is already initialised, so it must be reset first or the ports and waits of an earlier
  // test would stay in force.
  link_test::reset_links();
  PLIV_LinkFields *lf = PLIV_link_fields();
  PLIV_init_ports_assignments(lf);
  // Written after the initialisation, which fills in the ports itself. Action 0 later builds the
  // stream name from this value, as the "ni_stream_name" check of the first test shows.
  lf->Port[k] = port;
  return lf;
}

// Settings with sending still off: everything not named here is zero, so Send and GoneBad start
// false and both hosts are null. Action 0 is what turns Send on. Kth = 1 lets each update through,
// and a link of -1 means no surface viewer.
PLIV_COMM_STRUCT settings(int link) {
  PLIV_COMM_STRUCT cs{};
  cs.Talk = 1;
  cs.ZarlMode = 1;
  cs.RefreshRate = -1;
  cs.ElemsPerSec = -1;
  cs.ViewerStream = link;
  cs.OrnuStream = -1;
  cs.Kth = 1;
  return cs;
}

// The viewer's end: listens on port, reads elements until "CloseKillStream"
// or until `keep` of them arrived, then closes its end.  Every wait is
// bounded.
class Listener {
 public:
  // The stream is opened here and not in the thread, so listening() is already decided when the
  // constructor returns and a sender may call at once. A keep of -1 never equals the number of
  // elements, so such a listener goes on until "CloseKillStream".
  Listener(int port, int keep) {
    const std::string name = "tcp:127.0.0.1:" + std::to_string(port);
    ns_ = NI_stream_open(name.c_str(), "r");
    thread_ = std::thread([this, keep] { run(keep); });
  }
  // A failed ASSERT leaves a test before its join(), and destroying a std::thread that is still
  // joinable ends the program, hence the check. The join also has to come before the loop, because
  // run() may still be adding to objs.
  ~Listener() {
    if (thread_.joinable()) thread_.join();
    for (void *o : objs) NI_free_element(o);
  }
  bool listening() const { return ns_ != nullptr; }
  // Waits (at most 20 s) until the listener has closed its end.
  bool wait_closed() { return closed_.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
  // To be called once at most; a second join of the same thread throws. Tests call it before they
  // look at objs.
  void join() { thread_.join(); }
  // Filled by the thread without a lock, so it is to be read after join(). The listener owns the
  // elements and frees them in its destructor; pointers taken from here must not outlive it.
  std::vector<void *> objs;

 private:
  void run(int keep) {
    if (ns_) {
      int tries = 0;
      // Each check waits up to 100 ms for the caller to connect, so 200 tries give up after about
      // 20 s.
      while (NI_stream_goodcheck(ns_, 100) != 1 && ++tries < 200) {
      }
      // An empty read costs up to 200 ms, so 100 of them bound the silence to about 20 s. The
      // count is not set back when an element arrives: it covers the whole connection. A negative
      // check means that the sender has gone.
      for (int idle = 0; idle < 100 && NI_stream_goodcheck(ns_, 1) >= 0;) {
        void *o = NI_read_element(ns_, 200);
        if (!o) {
          ++idle;
          continue;
        }
        objs.push_back(o);
        // The element is stored before this test, so the closing element itself is in objs too,
        // and keep = 2 leaves exactly two elements there.
        if (static_cast<int>(objs.size()) == keep || std::string(NI_element_name(o)) == "CloseKillStream") break;
      }
      NI_stream_close(ns_);
    }
    // Outside the branch above, so that wait_closed() is answered at once even when the stream
    // could not be opened.
    closed_.set_value();
  }
  // Once the thread runs, run() alone uses and closes the stream. The pointer is not cleared
  // afterwards, so listening() tells whether the opening succeeded, not whether the stream is
  // still open.
  NI_stream ns_ = nullptr;
  std::promise<void> closed_;
  std::thread thread_;
};

std::string name_of(void *o) { return NI_element_name(o); }
// A missing attribute becomes "(none)", because a std::string must not be built from a null
// pointer and the lists below can then state that an element carries no such attribute.
std::string attr(void *o, const char *a) {
  const char *v = NI_get_attribute(o, a);
  return v ? v : "(none)";
}

}  // namespace

// Runs one whole session, action 0, several updates and action 2, and then compares the elements
// in order of arrival. The surface is rebuilt twice from them, once from the separate node and
// triangle elements and once from the group.
TEST(LinkSend, SurfaceSentOverLoopbackArrivesWhole) {
  grid_test::Grid g(5, 4);
  ASSERT_NE(g.SO, nullptr);
  PLIV_SurfaceObject *SO = g.SO;
  const int port = free_port();
  ASSERT_GT(port, 0);
  Listener viewer(port, -1);
  ASSERT_TRUE(viewer.listening());
  PLIV_LinkFields *lf = links_with_port(kLink, port);
  PLIV_COMM_STRUCT cs = settings(kLink);
  // Sends every second update of a repeated kind. The single NewNode_XYZ and NewMesh_IJK below
  // still arrive, and a thinned update returns true like one that was sent.
  cs.Kth = 2;

  ASSERT_TRUE(PLIV_SendToPliv(SO, &cs, nullptr, 0, 0));
  EXPECT_TRUE(cs.Send);
  EXPECT_TRUE(PLIV_SendToPliv(SO, &cs, SO->NodeList, PLIV_NEW_NODE_XYZ, 1));
  EXPECT_TRUE(PLIV_SendToPliv(SO, &cs, SO->FaceSetList, PLIV_NEW_MESH_IJK, 1));
  for (int i = 0; i < 3; ++i)  // updates 1 and 3 go out, 2 is thinned away
    EXPECT_TRUE(PLIV_SendToPliv(SO, &cs, SO->NodeList, PLIV_NODE_XYZ, 1));
  // This one call puts two elements on the link, the "SurfaceObject" group and then
  // "PrepNewSurface".
  EXPECT_TRUE(PLIV_SendPlivNewSurface(SO, &cs));
  // Action 2 sends "StopTracking" and "CloseKillStream". The second ends the listener's loop, so
  // it must come before the join, which would otherwise last until the idle limit.
  ASSERT_TRUE(PLIV_SendToPliv(SO, &cs, nullptr, 0, 2));
  viewer.join();
  EXPECT_EQ(lf->OpenStream[kLink], nullptr);
  EXPECT_EQ(lf->StreamFlags[kLink], 0);
  // A full close takes the link out of the settings as well, so they name no viewer any more.
  EXPECT_EQ(cs.ViewerStream, -1);
  EXPECT_FALSE(cs.Send);
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 0);

  std::vector<std::string> names, ids;
  for (void *o : viewer.objs) {
    names.push_back(name_of(o));
    ids.push_back(attr(o, "Tracking_ID"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"StartTracking", "NewNode_XYZ", "NewMesh_IJK", "Node_XYZ", "Node_XYZ",
                                             "SurfaceObject", "PrepNewSurface", "StopTracking", "CloseKillStream"}));
  // The numbers run on without a gap over the thinned update: the two Node_XYZ that went out are 4
  // and 5. The two closing elements carry no number.
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "(none)", "(none)"}));
  // Stops the test here if elements are missing, since the code below indexes the list up to 6.
  ASSERT_EQ(viewer.objs.size(), 9u);
  EXPECT_EQ(attr(viewer.objs[0], "ni_stream_name"), "tcp:127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(attr(viewer.objs[6], "surface_idcode"), SO->idcode_str);

  // The elements rebuild the surface; so does the "SurfaceObject" group.
  const std::vector<float> nodes(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  const std::vector<int> tris(SO->FaceSetList, SO->FaceSetList + 3 * SO->N_FaceSet);
  // S2 starts without nodes or triangles and is given just the identity code of the sent surface,
  // as a copy of its own. Counts and coordinates must therefore come from the two elements, and
  // freeing S2 leaves SO alone.
  PLIV_SurfaceObject *S2 = PLIV_Alloc_SurfObject_Struct(1);
  S2->idcode_str = strdup(SO->idcode_str);
  ASSERT_TRUE(PLIV_NodeXYZ_nel2NodeXYZ(S2, static_cast<NI_element *>(viewer.objs[1])));
  ASSERT_TRUE(PLIV_Mesh_IJK_nel2Mesh_IJK(S2, static_cast<NI_element *>(viewer.objs[2])));
  EXPECT_EQ(std::vector<float>(S2->NodeList, S2->NodeList + 3 * S2->N_Node), nodes);
  EXPECT_EQ(std::vector<int>(S2->FaceSetList, S2->FaceSetList + 3 * S2->N_FaceSet), tris);
  PLIV_Free_Surface_Object(S2);
  // The list holds untyped pointers, so the kind of the element has to be known before it is cast
  // to a group.
  ASSERT_EQ(NI_element_type(viewer.objs[5]), NI_GROUP_TYPE);
  PLIV_SurfaceObject *S3 = PLIV_zarlSO2SO(static_cast<NI_group *>(viewer.objs[5]));
  ASSERT_NE(S3, nullptr);
  EXPECT_EQ(std::vector<float>(S3->NodeList, S3->NodeList + 3 * S3->N_Node), nodes);
  EXPECT_EQ(std::vector<int>(S3->FaceSetList, S3->FaceSetList + 3 * S3->N_FaceSet), tris);
  PLIV_Free_Surface_Object(S3);
}

TEST(LinkSend, AbsentPeerFailsWithinTheWaitAndTurnsSendingOff) {
  const int port = free_port();
  ASSERT_GT(port, 0);
  PLIV_LinkFields *lf = links_with_port(kLink, port);
  // In milliseconds; the same number comes back in the message checked below. It replaces the
  // default wait to keep the test short.
  lf->ConnectWait[kLink] = 800;
  PLIV_COMM_STRUCT cs = settings(kLink);
  testing::internal::CaptureStderr();
  // Action 0 needs no surface, so the null one is not the reason for the failure.
  EXPECT_FALSE(PLIV_SendToPliv(nullptr, &cs, nullptr, 0, 0));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(cs.Send);
  EXPECT_EQ(lf->OpenStream[kLink], nullptr);
  EXPECT_NE(err.find("WriteCheck timed out (> 800 ms)"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed in PLIV_zarl_call"), std::string::npos);
  // A failed action 0 is not counted, so the sequence can be started again with another action 0.
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 0);

  // The volume viewer's link behaves alike; its default host is the
  // loopback name, whose move to shared memory is tried first (here
  // refused at once, so the test need not wait for the socket).
  lf->Port[0] = port;
  // The volume viewer is reached over link 0, which has its own port and its own wait; the values
  // set for kLink have no effect on it.
  lf->ConnectWait[0] = 800;
  cs.OrnuStream = 0;
  setenv("ORNU_NOSHM", "Y", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SendToOrnu(&cs, nullptr, 0));
  err = testing::internal::GetCapturedStderr();
  // The environment belongs to the whole program, so the variable is removed as soon as the call
  // has returned, before later tests open link 0.
  unsetenv("ORNU_NOSHM");
  EXPECT_FALSE(cs.OrnuSend);
  EXPECT_EQ(lf->OpenStream[0], nullptr);
  EXPECT_NE(err.find("WriteCheck timed out (> 800 ms)"), std::string::npos) << err;
  EXPECT_NE(err.find("Shared memory communication failed."), std::string::npos) << err;

  // Any other host is taken as given: it only names the stream to open.
  cs.ViewerHost = const_cast<char *>("127.0.0.1;rm");
  // The stream name may be reported on either output, so both are captured and searched together.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SendToPliv(nullptr, &cs, nullptr, 0, 0));
  err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  // The host appears unchanged between "tcp:" and the port, semicolon included: it is used as text
  // in a stream name.
  EXPECT_NE((out + err).find("tcp:127.0.0.1;rm:"), std::string::npos) << out << err;
  EXPECT_FALSE(cs.Send);
  // Takes back the ports and the short waits, which would otherwise carry over to the next user of
  // the shared table.
  link_test::reset_links();
}

TEST(LinkSend, PeerClosingMidSendIsDetected) {
  grid_test::Grid g(40, 40);
  ASSERT_NE(g.SO, nullptr);
  const int port = free_port();
  ASSERT_GT(port, 0);
  Listener viewer(port, 2);  // "StartTracking" and one update, then it hangs up
  ASSERT_TRUE(viewer.listening());
  PLIV_LinkFields *lf = links_with_port(kLink, port);
  PLIV_COMM_STRUCT cs = settings(kLink);
  ASSERT_TRUE(PLIV_SendToPliv(g.SO, &cs, nullptr, 0, 0));
  ASSERT_TRUE(PLIV_SendToPliv(g.SO, &cs, g.SO->NodeList, PLIV_NODE_XYZ, 1));
  // Without this wait the updates below could still reach a peer that is reading, and the loop
  // might not meet a closed connection.
  ASSERT_TRUE(viewer.wait_closed());
  testing::internal::CaptureStderr();
  // The first writes after the peer has closed can still succeed, because the system accepts the
  // data before it learns of the closing. So the send is repeated until it turns Send off, at most
  // 100 times, and the single results are not checked.
  for (int i = 0; i < 100 && cs.Send; ++i) PLIV_SendToPliv(g.SO, &cs, g.SO->NodeList, PLIV_NODE_XYZ, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(cs.Send);
  EXPECT_TRUE(cs.GoneBad);
  // Whether the closing shows up when the stream is checked or when it is written to depends on
  // timing, so either message will do.
  EXPECT_TRUE(err.find("Communication stream gone bad.") != std::string::npos ||
              err.find("Communication off.") != std::string::npos)
      << err;
  // Send is already false here, but GoneBad is set, and that makes action 2 close the link and
  // clear the mark. On a sound link with sending off it would leave the link open.
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, &cs, nullptr, 0, 2));
  EXPECT_EQ(lf->OpenStream[kLink], nullptr);  // closed although the link had gone bad
  EXPECT_FALSE(cs.GoneBad);
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 0);
  viewer.join();
  // The second element is the update sent before the closing; nothing from the loop was taken in.
  ASSERT_EQ(viewer.objs.size(), 2u);
  EXPECT_EQ(name_of(viewer.objs[1]), "Node_XYZ");
}

// A viewer that keeps reading, slower than the write wait allows for one
// 16 MB element: the send ends at about one wait, the link is closed with
// a message that says the peer was too slow, sending is off, and action 2
// cleans up at once.
TEST(LinkSend, AViewerThatReadsTooSlowlyHoldsASendForOneWait) {
  EnvGuard env;
  // In seconds: the message expected below speaks of 2.0 s.
  env.set("ORNU_ZARL_WRITE_WAIT", "2");
  int port = -1;
  // The peer is a process of its own here, not a thread, and reports through port where it
  // listens.
  const pid_t pid = link_test::child_peer(&port, link_test::reads_slowly);
  ASSERT_GE(pid, 0);
  ornu_test::ChildProcess child(pid);
  PLIV_LinkFields *lf = links_with_port(kLink, port);
  PLIV_COMM_STRUCT cs = settings(kLink);
  ASSERT_TRUE(PLIV_SendToPliv(nullptr, &cs, nullptr, 0, 0));
  NI_element *small = NI_new_data_element("Small", 0);
  // An element without data goes through first, which shows that the link works before the slow
  // one is timed. The sender does not take over the element, so the test frees it after the call.
  ASSERT_TRUE(PLIV_SendToPliv(nullptr, &cs, small, PLIV_SURFACE_OBJECT, 1));
  NI_free_element(small);
  // 4 << 20 is 4194304 values; at 4 bytes each that makes the 16 MB the peer cannot take in within
  // the wait.
  const int n = 4 << 20;
  std::vector<float> values(n, 1.5f);
  NI_element *big = NI_new_data_element("Node_Values", n);
  NI_add_column(big, NI_FLOAT, values.data());

  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PLIV_SendToPliv(nullptr, &cs, big, PLIV_SURFACE_OBJECT, 1));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string err = testing::internal::GetCapturedStderr();
  NI_free_element(big);
  // Sent whole, the element takes the peer some 150 s.
  EXPECT_LT(took, 20.0) << err;
  const std::string stream = "tcp:127.0.0.1:" + std::to_string(port);
  EXPECT_NE(err.find("Stream " + std::to_string(kLink) + " (" + stream +
                     ") closed: its peer took the data sent too slowly (not all of it within 2.0 s)."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Communication off."), std::string::npos) << err;
  EXPECT_EQ(lf->OpenStream[kLink], nullptr);
  EXPECT_EQ(lf->Connected[kLink], 0);
  EXPECT_FALSE(cs.Send);
  EXPECT_TRUE(cs.GoneBad);
  EXPECT_GE(child.wait(), 0);  // its end of the link was closed

  // There is nothing left to close, as the failed send has done that already. Action 2 still
  // succeeds, takes the link out of the settings and sets the call count back.
  EXPECT_TRUE(PLIV_SendToPliv(nullptr, &cs, nullptr, 0, 2));
  EXPECT_EQ(cs.ViewerStream, -1);
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 0);
  link_test::reset_links();
}

// Action 2 too early is refused without touching the link; with sending
// turned off on a sound link it closes nothing and sends nothing.
TEST(LinkSend, ActionTwoLeavesTheLinkWhenRefusedOrWithSendingOff) {
  grid_test::Grid g(5, 4);
  ASSERT_NE(g.SO, nullptr);
  const int port = free_port();
  ASSERT_GT(port, 0);
  Listener viewer(port, 2);  // "StartTracking" and one update
  ASSERT_TRUE(viewer.listening());
  PLIV_LinkFields *lf = links_with_port(kLink, port);
  PLIV_COMM_STRUCT cs = settings(kLink);
  ASSERT_TRUE(PLIV_SendToPliv(g.SO, &cs, nullptr, 0, 0));
  testing::internal::CaptureStderr();
  // Only action 0 has run so far. Action 2 requires at least one update in between and refuses,
  // turning sending off on the way.
  EXPECT_FALSE(PLIV_SendToPliv(g.SO, &cs, nullptr, 0, 2));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("before action 2.\nNo Communication cleanup done."),
            std::string::npos);
  EXPECT_FALSE(cs.Send);
  EXPECT_NE(lf->OpenStream[kLink], nullptr);  // not hung up
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 1);  // nor the count reset

  // The refusal switched sending off but left the link open, so setting the flag by hand is enough
  // to go on; no new action 0 is needed.
  cs.Send = 1;
  ASSERT_TRUE(PLIV_SendToPliv(g.SO, &cs, g.SO->NodeList, PLIV_NODE_XYZ, 1));
  ASSERT_TRUE(viewer.wait_closed());
  cs.Send = 0;  // the caller stopped sending
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, &cs, nullptr, 0, 2));
  EXPECT_NE(lf->OpenStream[kLink], nullptr);
  // The settings keep their link, unlike after a full close, where it becomes -1. The call count
  // below is set back in both cases.
  EXPECT_EQ(cs.ViewerStream, kLink);
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 0);
  viewer.join();
  std::vector<std::string> names;
  for (void *o : viewer.objs) names.push_back(name_of(o));
  EXPECT_EQ(names, (std::vector<std::string>{"StartTracking", "Node_XYZ"}));
  // Action 2 left the link open, so it has to be cleared here for the tests that follow.
  link_test::reset_links();
}

// A smoother talking to the viewer: the column as read, every fifth update
// and the last pass, which goes out whatever the send-every-k-th count.
TEST(LinkSend, SmootherSendsItsProgressAndAlwaysItsLastPass) {
  grid_test::Grid g(6, 5);
  ASSERT_NE(g.SO, nullptr);
  PLIV_SurfaceObject *SO = g.SO;
  const int N = SO->N_Node;
  double **w = PLIV_Chung_Smooth_Weights_07(SO, 1.0);
  ASSERT_NE(w, nullptr);
  std::vector<float> v(N), v2(N, 1.0f);
  std::vector<int> nodes(N);
  // The first column varies from node to node, 0, 2, 4, 1, 3 and then again from 0, while the
  // second is constant. Row i belongs to node i in the index column added below.
  for (int i = 0; i < N; ++i) v[i] = static_cast<float>((i * 7) % 5), nodes[i] = i;
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", N);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "a", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "b", PLIV_NODE_FLOAT, v2.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  const int port = free_port();
  ASSERT_GT(port, 0);
  Listener viewer(port, -1);
  ASSERT_TRUE(viewer.listening());
  links_with_port(kLink, port);
  PLIV_COMM_STRUCT cs = settings(kLink);
  // With 7 passes, a count of 5 lets updates 0 and 5 through and would drop the seventh, which is
  // the case this test is after.
  cs.Kth = 5;
  ASSERT_TRUE(PLIV_SendToPliv(SO, &cs, nullptr, 0, 0));
  int passes = 7;
  double fwhm = -1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Chung_Smooth_07_dset(SO, w, &passes, &fwhm, d, &cs, nullptr, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  // Forcing out the last pass must not leave a changed count in the caller's settings.
  EXPECT_EQ(cs.Kth, 5);
  ASSERT_TRUE(PLIV_SendToPliv(SO, &cs, nullptr, 0, 2));
  viewer.join();
  EXPECT_NE(err.find("Only 1st data column will be sent to PLIV in talk_mode."), std::string::npos) << err;
  // Collects the numbers of the coloured-node elements alone. "StartTracking" took number 1, so
  // three updates without a gap give 2, 3 and 4.
  std::vector<std::string> ids;
  for (void *o : viewer.objs)
    if (name_of(o) == "Node_RGBAb") ids.push_back(attr(o, "Tracking_ID"));
  // Updates 0 (as read), 5 (after pass 5) and 7 (the last pass, forced).
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "3", "4"}));
  PLIV_FreeDset(d);
  PLIV_free2D(w, N);
}

// Geometry smoothers send the coordinates as read and after every pass; a
// smoother of other values halts the talk.
TEST(LinkSend, GeometrySmoothersSendCoordinatesEveryPass) {
  grid_test::Grid g(5, 4);
  ASSERT_NE(g.SO, nullptr);
  PLIV_SurfaceObject *SO = g.SO;
  const int port = free_port();
  ASSERT_GT(port, 0);
  Listener viewer(port, -1);
  ASSERT_TRUE(viewer.listening());
  links_with_port(kLink, port);
  PLIV_COMM_STRUCT cs = settings(kLink);
  ASSERT_TRUE(PLIV_SendToPliv(SO, &cs, nullptr, 0, 0));
  // Two passes over three values per node. The returned array belongs to the caller and is
  // released with std::free, as is that of the next smoother.
  float *out = PLIV_NN_GeomSmooth(SO, 2, SO->NodeList, 3, PLIV_ROW_MAJOR, nullptr, &cs, nullptr, 0);
  ASSERT_NE(out, nullptr);
  std::free(out);
  // One value per node instead of three, which the smoother recognises as something other than
  // coordinates. It still does its work, but stops talking to the viewer.
  std::vector<float> one(SO->N_Node, 1.0f);
  testing::internal::CaptureStderr();
  out = PLIV_Taubin_Smooth(SO, nullptr, 0.6307f, -0.6732f, one.data(), 2, 1, PLIV_ROW_MAJOR, nullptr, &cs, nullptr, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  std::free(out);
  EXPECT_NE(err.find("It does not look like you are smoothing coordinates!\nCommunication halted."),
            std::string::npos)
      << err;
  EXPECT_FALSE(cs.Send);
  // Needed for a proper end: with sending off on a sound link, action 2 would send no closing
  // element, and the join would wait until the listener gives up.
  cs.Send = 1;
  ASSERT_TRUE(PLIV_SendToPliv(SO, &cs, nullptr, 0, 2));
  viewer.join();
  int coords = 0;
  for (void *o : viewer.objs) coords += name_of(o) == "Node_XYZ";
  // All three come from the first smoother; the halted one added none.
  EXPECT_EQ(coords, 3);  // as read, after pass 1, after pass 2
}

TEST(LinkSend, CallsOutOfOrderAreRefused) {
  PLIV_COMM_STRUCT cs = settings(kLink);
  // Set by hand to look like a session under way. No link is opened in this test, and the refusals
  // rest on the number of calls made so far, which is 0.
  cs.Send = 1;
  struct Case {
    int action;
    const char *message;
  };
  const Case cases[] = {
      {1, "You must call PLIV_SendToPliv with action 0 before action 1.\nNo Communication cleanup done."},
      {2, "You must call PLIV_SendToPliv with action 0 and 1 before action 2.\nNo Communication cleanup done."},
      {7, "Flow error.\nThis should not be"}};
  // The first refusal already turns Send off, yet the later cases still get their own messages, so
  // the order of calls is checked whether sending is on or not.
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_SendToPliv(nullptr, &cs, nullptr, PLIV_NODE_XYZ, c.action));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.action;
  }
  EXPECT_FALSE(cs.Send);
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 0);
  // The volume viewer's sender keeps a call count of its own and refuses in the same way.
  cs.OrnuStream = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SendToOrnu(&cs, nullptr, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "You must call PLIV_SendToOrnu with action 0 before action 1.\nNo Communication cleanup done."),
            std::string::npos);
}

namespace {
// At file level because the upcall is a plain function, which cannot carry a reference to a test's
// variables. Each test that uses it has to clear it first.
std::vector<std::string> processed;
// Stores copies of the text, not the element, and returns true to report the element as processed.
bool record_locally(void *nini) {
  const char *fc = NI_get_attribute(nini, "VolParFilecode");
  processed.push_back(std::string(NI_element_name(nini)) + (fc ? std::string(" ") + fc : ""));
  return true;
}
}  // namespace

TEST(LinkSend, WithoutSettingsElementsGoToThisProgramsProcessor) {
  grid_test::Grid g(3, 3);
  ASSERT_NE(g.SO, nullptr);
  processed.clear();
  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_LinkUpcalls::local_zarl, record_locally);
  ASSERT_TRUE(PLIV_SendToPliv(g.SO, nullptr, nullptr, 0, 0));
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, g.SO->NodeList, PLIV_NODE_XYZ, 1));
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, nullptr, PLIV_PREP_NEW_SURFACE, 1));
  // Until here the surface has no volume parent, and its "PrepNewSurface" carries no file code.
  // With one, the attribute is the directory, a slash and the file code: "/data/" and "anat+orig"
  // give "/data//anat+orig", as the directory already ends in a slash.
  g.SO->VolPar = PLIV_Alloc_VolPar();
  g.SO->VolPar->dirname = strdup("/data/");
  g.SO->VolPar->filecode = strdup("anat+orig");
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, nullptr, PLIV_PREP_NEW_SURFACE, 1));
  testing::internal::CaptureStderr();
  // 9 is not a known kind of data. The refusal leaves no trace in the processed list.
  EXPECT_FALSE(PLIV_SendToPliv(g.SO, nullptr, g.SO->NodeList, 9, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Data type not supported."), std::string::npos);
  // Null input goes to the element makers, which refuse it in their own
  // words; the sender refuses a null surface only where it reads one itself.
  const std::vector<float> values(static_cast<size_t>(g.SO->N_Node), 1.0f);
  // Each case names the text of the function that refuses the input and the text the sender adds
  // to it. A null sender means that the sender refused by itself, so no "Failed in PLIV_" may
  // appear.
  const struct {
    PLIV_SurfaceObject *SO;
    const void *data;
    int kind;
    const char *maker, *sender;
  } refused[] = {
      {nullptr, g.SO->NodeList, PLIV_NODE_XYZ, "NodeDim must be 3!",
       "Failed in PLIV_NodeXYZ2NodeXYZ_nel.\nCommunication off."},
      {g.SO, nullptr, PLIV_NEW_NODE_XYZ, "NodeDim must be 3!",
       "Failed in PLIV_NodeXYZ2NodeXYZ_nel.\nCommunication off."},
      {nullptr, g.SO->FaceSetList, PLIV_MESH_IJK, "FaceSetDim must be 3!",
       "Failed in PLIV_Mesh_IJK2Mesh_IJK_nel.\nCommunication off."},
      {g.SO, nullptr, PLIV_NEW_MESH_IJK, "FaceSetDim must be 3!",
       "Failed in PLIV_Mesh_IJK2Mesh_IJK_nel.\nCommunication off."},
      {g.SO, nullptr, PLIV_NODE_RGBAb, "Null surface, surface without nodes or null values.",
       "Failed in PLIV_NodeVal2irgba_nel.\nCommunication off."},
      {nullptr, values.data(), PLIV_NODE_RGBAb, "Null surface for", nullptr},
      {nullptr, nullptr, PLIV_PREP_NEW_SURFACE, "Null surface for", nullptr},
  };
  for (const auto &r : refused) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_SendToPliv(r.SO, nullptr, const_cast<void *>(r.data), r.kind, 1)) << r.kind;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(r.maker), std::string::npos) << r.kind << err;
    // Covers both sorts of case in one comparison: with a sender text it must be found, without
    // one the general "Failed in PLIV_" must be missing.
    EXPECT_EQ(err.find(r.sender ? r.sender : "Failed in PLIV_") != std::string::npos, r.sender != nullptr)
        << r.kind << err;
  }
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, nullptr, 0, 2));
  // Three entries for three accepted updates; actions 0 and 2 bring nothing to the processor when
  // there are no settings.
  EXPECT_EQ(processed, (std::vector<std::string>{"Node_XYZ", "PrepNewSurface", "PrepNewSurface /data//anat+orig"}));
  EXPECT_EQ(PLIV_SendToPliv_CallCount(), 0);
}

namespace {
std::vector<std::string> handled;
// The suffix would reveal a viewer passed along with the element. The list expected at the end has
// none, so elements sent inside the program arrive with a null one.
bool handle_here(void *nini, void *sv) {
  handled.push_back(std::string(NI_element_name(nini)) + (sv ? " (viewer)" : ""));
  return true;
}
}  // namespace

TEST(LinkSend, ByDefaultLocalElementsReachTheIncomingProcessor) {
  grid_test::Grid g(3, 3);
  ASSERT_NE(g.SO, nullptr);
  handled.clear();
  PLIV_UpcallScope upcalls;
  // Sets two handlers and leaves the local processor itself at its default, which is the path
  // under test. NewNode_XYZ gets no handler, so that it can serve as the refused element.
  upcalls.edit([](PLIV_LinkUpcalls &u) {
    u.zarl_handlers.Node_XYZ = handle_here;
    u.zarl_handlers.PrepNewSurface = handle_here;
  });
  ASSERT_TRUE(PLIV_SendToPliv(g.SO, nullptr, nullptr, 0, 0));
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, g.SO->NodeList, PLIV_NODE_XYZ, 1));
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, nullptr, PLIV_PREP_NEW_SURFACE, 1));
  // An element the processor refuses is reported, and the send goes on.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, g.SO->NodeList, PLIV_NEW_NODE_XYZ, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to process NewNode_XYZ"), std::string::npos);
  EXPECT_TRUE(PLIV_SendToPliv(g.SO, nullptr, nullptr, 0, 2));
  EXPECT_EQ(handled, (std::vector<std::string>{"Node_XYZ", "PrepNewSurface"}));
}

TEST(LinkSend, VolumeViewerReceivesTheDatasetAsOneGroup) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{3, 2, 2}};
  ASSERT_EQ(EDIT_dset_items(ds, EKV_prefix, "anat", EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
  // Allocated with malloc because the dataset takes the array over as its brick; the test does not
  // free it. The values run from -2 to 3.5 in halves, which floats hold exactly, so they can be
  // compared for equality after the trip.
  auto *v = static_cast<float *>(std::malloc(sizeof(float) * 12));
  for (int i = 0; i < 12; ++i) v[i] = 0.5f * static_cast<float>(i) - 2.0f;
  // A copy made before the array is handed over, to compare with what comes back.
  const std::vector<float> values(v, v + 12);
  EDIT_substitute_brick(ds, 0, MRI_float, v);

  const int port = free_port();
  ASSERT_GT(port, 0);
  Listener viewer(port, 2);
  ASSERT_TRUE(viewer.listening());
  PLIV_LinkFields *lf = links_with_port(0, port);
  // No surface viewer at all; this test uses link 0 alone.
  PLIV_COMM_STRUCT cs = settings(-1);
  cs.OrnuStream = 0;
  cs.OrnuHost = const_cast<char *>("127.0.0.1");  // plain TCP, as the test's listener reads
  const PLIV_ORNU_DSET ref = {ds, 0};
  ASSERT_TRUE(PLIV_SendToOrnu(&cs, nullptr, 0));
  EXPECT_TRUE(cs.OrnuSend);
  // Action 2 before any dataset is refused: sending off, the link left open.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SendToOrnu(&cs, nullptr, 2));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("before action 2.\nNo Communication cleanup done."),
            std::string::npos);
  EXPECT_FALSE(cs.OrnuSend);
  EXPECT_NE(lf->OpenStream[0], nullptr);
  EXPECT_EQ(PLIV_SendToOrnu_CallCount(), 1);
  // The refusal turned sending off but kept the link, so the flag is set again by hand and the
  // dataset goes out over the same connection.
  cs.OrnuSend = 1;
  EXPECT_TRUE(PLIV_SendToOrnu(&cs, &ref, 1));
  // Sending turned off on a sound link: action 2 leaves the link and the settings as they are.
  cs.OrnuSend = 0;
  EXPECT_TRUE(PLIV_SendToOrnu(&cs, nullptr, 2));
  EXPECT_NE(lf->OpenStream[0], nullptr);
  EXPECT_EQ(cs.OrnuStream, 0);
  EXPECT_EQ(PLIV_SendToOrnu_CallCount(), 0);
  // Action 2 set the count back to 0, so a new action 0 has to come before the next dataset. The
  // link is still open, and the same listener receives both.
  ASSERT_TRUE(PLIV_SendToOrnu(&cs, nullptr, 0));
  EXPECT_TRUE(PLIV_SendToOrnu(&cs, &ref, 1));
  ASSERT_TRUE(viewer.wait_closed());  // both datasets read before this end closes
  EXPECT_TRUE(PLIV_SendToOrnu(&cs, nullptr, 2));
  EXPECT_EQ(lf->OpenStream[0], nullptr);
  EXPECT_EQ(cs.OrnuStream, -1);
  EXPECT_EQ(PLIV_SendToOrnu_CallCount(), 0);
  viewer.join();
  // Action 0 put no element of its own on this link, unlike the surface viewer's "StartTracking":
  // the first thing received is already a dataset.
  ASSERT_EQ(viewer.objs.size(), 2u);
  ASSERT_EQ(NI_element_type(viewer.objs[0]), NI_GROUP_TYPE);
  auto *ngr = static_cast<NI_group *>(viewer.objs[0]);
  EXPECT_EQ(attr(ngr, "ORNU_prefix"), "anat");
  NI_element *vd = PLIV_FindNgrNamedElement(ngr, "VOLUME_DATA");
  ASSERT_NE(vd, nullptr);
  EXPECT_EQ(attr(vd, "ORNU_index"), "0");
  THD_3DIM_DATASET *back = THD_zarl_to_dataset(ngr, 0);
  ASSERT_NE(back, nullptr);
  const float *b = static_cast<const float *>(DSET_ARRAY(back, 0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::vector<float>(b, b + 12), values);
  // The rebuilt dataset is separate from the one sent, so both are deleted.
  DSET_delete(back);
  DSET_delete(ds);
}
