// Function keys F1 .. F13.
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/message_log.h"
#include "surface/log/mode_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/time_strings.h"
#include "surface/smoothing/plane_slicing.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_display_order.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/session/edge_strip_objects.h"

namespace {

// Builds both names from n, so 7 gives "PLIV_F7_Key" for messages and "F7" as the key text to
// compare with. The key symbol that PLIV_KeyCheck hands back is dropped, because each handler here
// serves a single key.
bool check_f(PLIV_SurfaceViewer *sv, const char *key, int n, char *FuncName, size_t size) {
  std::snprintf(FuncName, size, "PLIV_F%d_Key", n);
  char expected[8];
  std::snprintf(expected, sizeof expected, "F%d", n);
  unsigned long ks = 0;
  return PLIV_KeyCheck(FuncName, sv, key, expected, &ks);
}

// Has to be the first statement of a handler whose parameters are named sv and key. It declares
// FuncName in the handler's own scope, where later lines use it, and makes the handler return 0
// when the check fails. It expands to several statements, so it can't be the body of an unbraced
// if. The longest name, "PLIV_F13_Key", takes 13 of the 16 bytes.
#define F_CHECK(n)   \
  char FuncName[16]; \
  if (!check_f(sv, key, n, FuncName, sizeof FuncName)) return 0

// Notices that pop up only for the first two interactive presses.
void counted_notice(const char *FuncName, int line, const char *text, const char *callmode, int &counter) {
  // Counter values 0 and 1 still pop up; from 2 on the text goes to PLIV_KeyNotice without a
  // pop-up. The counter grows only on a pop-up, so replayed presses don't use up the two, and it
  // stops at 2.
  const bool popup = PLIV_KeyIsInteractive(callmode) && counter <= 1;
  if (popup) ++counter;
  PLIV_KeyNotice(FuncName, line, text, popup);
}

// Shared tail of F3, F4 and F5: the state change belongs to the engine, so the toggle and a
// redisplay go into one list that is run once. The result of the run isn't looked at; the key
// counts as handled either way.
int toggle_through_engine(PLIV_SurfaceViewer *sv, const char *FuncName, int code) {
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.at_head(code);
  cmds.at_head(SE_Redisplay);
  cmds.run();
  return 1;
}

}  // namespace

int PLIV_F1_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  F_CHECK(1);
  sv->ShowEyeAxis = !sv->ShowEyeAxis;
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

int PLIV_F2_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  F_CHECK(2);
  // Steps through 0, 1, 2, 3, 4 and back to 0, since (4 + 1) % 5 is 0.
  sv->ShowWorldAxis = (sv->ShowWorldAxis + 1) % 5;
  sv->ShowMeshAxis = 0;
  int n = 0;
  // Mesh axes go off for every surface in the global object list, whether or not sv shows it, and
  // on every press, also the one that brings the world axis back to 0. The index array belongs to
  // the caller and is freed below.
  int *idx = PLIV_GetDO_Type(PLIVg_DOv, PLIVg_N_DOv, SO_type, &n);
  for (int i = 0; i < n; ++i) static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[idx[i]].OP)->ShowMeshAxis = 0;
  std::free(idx);
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

int PLIV_F3_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  F_CHECK(3);
  return toggle_through_engine(sv, FuncName, SE_ToggleCrossHair);
}

int PLIV_F4_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  F_CHECK(4);
  return toggle_through_engine(sv, FuncName, SE_ToggleShowSelectedNode);
}

int PLIV_F5_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  F_CHECK(5);
  return toggle_through_engine(sv, FuncName, SE_ToggleShowSelectedFaceSet);
}

int PLIV_F6_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  F_CHECK(6);
  // Inverts the first three components and leaves the fourth alone: 0.2 becomes 0.8, and a second
  // press brings 0.2 back. This works for components in 0..1; a value of 0.5 stays as it is.
  for (int i = 0; i < 3; ++i) sv->clear_color[i] = 1 - sv->clear_color[i];
  PLIV_key_window().crosshair_label(sv);
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.at_head(SE_Redisplay);
  cmds.run();
  return 1;
}

int PLIV_F7_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  F_CHECK(7);
  if (PLIVg_CF == nullptr) return 1;
  int &mode = PLIVg_CF->ColorMixingMode;
  // Switches between 0 and 1: a positive mode goes to 0, and 0 goes to 1. A mode of -1 would go to
  // 0 first.
  mode = mode > 0 ? 0 : mode + 1;
  char text[64];
  std::snprintf(text, sizeof text, "Using %s color mixing mode.", PLIV_ColMixModeString(mode));
  PLIV_KeyNotice(FuncName, __LINE__, text, PLIV_KeyIsInteractive(callmode));
  // The mixing mode is held once in PLIVg_CF for the whole program, so all viewers get their remix
  // flag and all visible ones are redisplayed, not just sv.
  PLIV_SetAllRemixFlag(PLIVg_SVv, PLIVg_N_SVv);
  PLIV_KeyCommands cmds(FuncName, sv, false);
  cmds.at_head(SE_Redisplay_AllVisible);
  cmds.run();
  return 1;
}

int PLIV_F8_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  F_CHECK(8);
  static int calls = 0;
  // Counts every press, replayed ones too, unlike counted_notice. The pop-up therefore comes only
  // when an interactive press is among the first two presses of any kind.
  const int before = calls++;
  sv->ortho = !sv->ortho;
  // Halved on entering orthographic viewing and doubled on leaving it, so a field of view of 30
  // goes to 15 and back to 30. Only the current state's entry changes; without a FOV array or a
  // current state there is nothing to scale. Both ortho and FOV must be set before gl_projection
  // is called below.
  if (sv->FOV != nullptr && sv->iState >= 0) sv->FOV[sv->iState] *= sv->ortho ? 0.5f : 2.0f;
  PLIV_KeyNotice(FuncName, __LINE__, sv->ortho ? "Using orthographic projection viewing" : "Using perspective viewing",
                 PLIV_KeyIsInteractive(callmode) && before < 2);
  PLIV_key_window().gl_projection(sv);
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

int PLIV_F9_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  F_CHECK(9);
  // Static, so the two pop-ups are counted over all viewers together, not for each one.
  static int popups = 0;
  sv->ShowLabelAtXhair = !sv->ShowLabelAtXhair;
  PLIV_key_window().crosshair_label(sv);
  counted_notice(FuncName, __LINE__, sv->ShowLabelAtXhair ? "Showing Label At Xhair" : "Hiding Label At Xhair",
                 callmode, popups);
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

int PLIV_F10_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  F_CHECK(10);
  static int popups = 0;
  // Right for two of the three branches below: the change from 2 to 3 and the fallback to 3. Only
  // the change to 2 replaces it.
  const char *text = "Prying about Z axis";
  if (sv->PryAx == 3) {
    sv->PryAx = 2;
    text = "Prying about Y axis";
  } else if (sv->PryAx == 2) {
    sv->PryAx = 3;
  } else {
    char err[64];
    std::snprintf(err, sizeof err, "Bad PryAx of %d. Reverting to 3", sv->PryAx);
    PLIV_KeyError(FuncName, __LINE__, err);
    sv->PryAx = 3;
  }
  counted_notice(FuncName, __LINE__, text, callmode, popups);
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

// Serves both as the answer routine of the F11 prompt, which passes the viewer as data, and as the
// direct path for a replayed F11. A null text leaves the present order as it is.
void PLIV_SV_SetRenderOrder(char *text, void *data) {
  static const char FuncName[] = "PLIV_SV_SetRenderOrder";
  auto *sv = static_cast<PLIV_SurfaceViewer *>(data);
  if (text == nullptr) return;
  if (sv == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Null sv");
    return;
  }
  // The parse prints its own messages; its count, also 0 or -1 for a text
  // it refuses, is the viewer's (a drawing pass orders nothing then).
  sv->N_otseq = PLIV_SetObjectDisplayOrder(text, sv->otseq);
}

int PLIV_F11_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, const char *order) {
  F_CHECK(11);
  // A replayed key brings its order along and must not wait for a prompt. The text is copied
  // because PLIV_SV_SetRenderOrder takes a writable string. An interactive press goes on to the
  // prompt even when an order is given.
  if (order != nullptr && !PLIV_KeyIsInteractive(callmode)) {
    std::string copy(order);
    PLIV_SV_SetRenderOrder(copy.data(), sv);
    return 1;
  }
  // One pointer per viewer slot, plus a last one shared by viewers whose slot falls outside the
  // array. Static because the prompt record takes the address of an entry, which has to outlive
  // this call.
  static void *kept[PLIV_MAX_SURF_VIEWERS + 1];
  const long slot = PLIVg_SVv != nullptr ? sv - PLIVg_SVv : -1;
  PLIV_KeyPrompt p = {"Set Object Display Order:\n(e.g. VSG for: Volume, Surface, Graph)):",
                      "VSG",
                      PLIV_SV_SetRenderOrder,
                      sv,
                      [](char *t, int) { return PLIV_SetObjectDisplayOrder_cb(t); },
                      0,
                      &kept[slot >= 0 && slot < PLIV_MAX_SURF_VIEWERS ? slot : PLIV_MAX_SURF_VIEWERS],
                      nullptr};
  PLIV_Key_Prompt(sv, p);
  return 1;
}

int PLIV_F12_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  F_CHECK(12);
  static const char kReport[] = "__PLIV.speedtest.txt";
  const bool interactive = PLIV_KeyIsInteractive(callmode);
  // The report goes beside its name and is moved there once whole; a run
  // that finds one keeps it unless the overwrite rule allows replacing it.
  PLIV_TemporaryOutput out;
  std::FILE *report = nullptr;
  // Only the replay caller "pelvane", the name PLIV_DriveKey passes, gets a report file. A report
  // that can't be made is announced on stderr and the timing still runs.
  if (callmode != nullptr && std::strcmp(callmode, "pelvane") == 0) {
    if ((!THD_name_exists(kReport) || THD_overwrite_allowed()) && out.open(kReport)) report = out.fp();
    if (report == nullptr)
      std::fprintf(stderr, "Error %s: %s exists or cannot be made; not written.\n", FuncName, kReport);
  }
  std::string text;
  const float kept = sv->light0_position[2];
  PLIV_KeyNotice(FuncName, __LINE__, "Timing Display speed\n(20 displays): \n", interactive);
  if (report != nullptr) std::fprintf(report, "Timing Display speed (20 displays):\n");
  auto set_light = [sv] { PLIV_viewer_parts().set_light0_position(sv->light0_position); };
  struct timeval t0;
  PLIV_etime(&t0, 0);
  for (int i = 0; i < 20; ++i) {
    std::printf("%d\t", i);
    std::fflush(stdout);
    // The light flips on every drawing, so no two drawings are alike.
    sv->light0_position[2] = -sv->light0_position[2];
    set_light();
    // Drawn directly instead of through PLIV_Key_PostRedisplay, because all 20 drawings have to
    // fall between the two clock readings.
    PLIV_key_window().draw_and_finish(sv);
  }
  std::printf("\n");
  // Read before the light is restored, so that the restoring isn't counted.
  double t = PLIV_etime(&t0, 1);
  // The kept value is put back in the viewer and then handed on by set_light; both steps are
  // needed, since set_light passes on whatever light0_position holds at that moment.
  sv->light0_position[2] = kept;
  set_light();
  PLIV_Key_PostRedisplay(sv);
  if (t <= 0) t = 1e-6;  // a clock that did not move
  char line[256];
  // 20 drawings in 0.5 seconds give 40.00 displays per second. The division relies on t having
  // been raised above zero.
  std::snprintf(line, sizeof line, "Elapsed time: %f seconds.\n%.2f displays/second.\n", t, 20 / t);
  text += line;
  // Room for every displayable object, and at least one element so that data() points at real
  // storage when the list is empty.
  std::vector<int> ids(static_cast<size_t>(PLIVg_N_DOv > 0 ? PLIVg_N_DOv : 1));
  const int n = PLIV_VisibleSOs(sv, PLIVg_DOv, ids.data(), 0);
  double nodes = 0, tris = 0;
  for (int i = 0; i < n; ++i) {
    const auto *so = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[ids[i]].OP);
    nodes += so->N_Node;
    tris += so->N_FaceSet;
  }
  if (n != 0) {
    std::snprintf(line, sizeof line, "In Polymode %d, rendered \n%.2f Ktri/sec %.2f Kpnt/sec.\n", sv->PolyMode,
                  tris / 1000 / t, nodes / 1000 / t);
    text += line;
  }
  PLIV_KeyNotice(FuncName, __LINE__, text.c_str(), interactive);
  if (report != nullptr) {
    std::fprintf(report, "%s\n", text.c_str());
    if (out.commit(THD_overwrite_allowed() != 0)) {
      std::snprintf(line, sizeof line, "Timing results written to file: %s", kReport);
      PLIV_KeyNotice(FuncName, __LINE__, line, false);
    } else {
      std::fprintf(stderr, "Error %s: Failed to write %s\n", FuncName, kReport);
    }
  }
  return 1;
}

int PLIV_F13_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  F_CHECK(13);
  // Outside developer mode the key does nothing and still returns 1, as it does when no surface is
  // visible or the first visible one lacks nodes or edges.
  if (PLIVg_CF == nullptr || !PLIVg_CF->DeveloperMode) return 1;
  std::vector<int> ids(static_cast<size_t>(PLIVg_N_DOv) + 1);
  if (PLIV_VisibleSOs(sv, PLIVg_DOv, ids.data(), 0) < 1) return 1;
  auto *so = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[ids[0]].OP);
  if (so->NodeList == nullptr || so->EL == nullptr) return 1;
  // Horizontal planes through the surface, one mean edge length apart,
  // starting at its centre of mass.
  float plane[4] = {0.0f, 0.0f, 1.0f, -so->Center[2]};
  PLIV_report_head(MLK_Warning, FuncName, __FILE__, __LINE__);
  std::fprintf(stderr, "Kill me!\nEq:[%f %f %f %f], step: %f\n", plane[0], plane[1], plane[2], plane[3], so->EL->AvgLe);
  DList *strips = PLIV_SliceAlongPlane(so, plane, so->EL->AvgLe);
  if (strips == nullptr) return 1;
  // The contours are shown in the first viewer of the viewer array.
  PLIV_display_edge_striplist(strips, PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : sv, so,
                              "ShowConnectedPoints");
  // The list is this function's to release: dlist_destroy removes the elements, then free releases
  // the list head itself.
  dlist_destroy(strips);
  std::free(strips);
  return 1;
}
