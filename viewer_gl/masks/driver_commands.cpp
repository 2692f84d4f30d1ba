/*
 * Connects two engine commands to the viewer and the image recorder, and gives the key replay the
 * redraw, pause and notify services it calls. The installer puts two handlers in the engine's
 * table; each one checks that the command's data is destined to it, passes the attribute group on,
 * and returns the same step whether or not it acted. The recorder part reads its attributes as
 * text, checks them, and picks a saving routine by the file extension.
 */
#include "viewer_gl/masks/driver_commands.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/parsed_names.h"
#include "surface/log/printed_reports.h"
#include "surface/link/work_procedures.h"
#include "surface/log/report.h"
#include "viewer/engine/engine.h"
#include "viewer/keys/driver_keys.h"
#include "viewer/keys/key_press.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer_gl/dialogs/viewer_dialogs.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"

namespace {

// Stands for an attribute that is absent or unreadable; a group that really sends -999999 is taken
// as unset too.
constexpr int kNotSet = -999999;

// Reads a leading number as strtol does: "12abc" gives 12, while "abc" and "" give kNotSet.
// Numbers beyond half the int range also count as unset.
int int_attr(const NI_group *g, const char *name) {
  const char *v = NI_get_attribute(g, name);
  if (v == nullptr) return kNotSet;
  char *end = nullptr;
  const long x = std::strtol(v, &end, 10);
  if (end == v || x < INT_MIN / 2 || x > INT_MAX / 2) return kNotSet;
  return static_cast<int>(x);
}

// The viewer drawn now, in place of the redraw it has pending, before the
// next key press.
void redisplay_now(PLIV_SurfaceViewer *sv) {
  if (sv != nullptr && sv->X != nullptr && sv->X->GLXAREA != nullptr) {
    PLIV_remove_workproc2(PLIV_handleRedisplay, sv->X->GLXAREA);
    // The removed request is no longer pending: a later one must be queued again.
    if (PLIV_GLWindow *gw = PLIV_gl_window_of(sv)) gw->redisplay_pending = 0;
  }
  PLIV_KeyCommands cmds("PLIV_ViewerContOptions", sv, SES_PlivFromAny);
  if (cmds.at_tail(SE_RedisplayNow) != nullptr) cmds.run("");
}

// A new list with one "Redisplay" at its head, run at once.
void redisplay(PLIV_SurfaceViewer *sv) {
  PLIV_KeyCommands cmds("PLIV_ViewerContOptions", sv, SES_PlivFromAny);
  if (cmds.at_head(SE_Redisplay) != nullptr) cmds.run();
}

PLIV_EngineStep viewer_cont(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  // The group and the viewer object carry separate destinations, and both must match before the
  // options are applied.
  if (!PLIV_Engine_Destined(ED, ED->ngr_destination, name) || !PLIV_Engine_Destined(ED, ED->vp_destination, name))
    return PLIV_ENGINE_NEXT;
  PLIV_ViewerContOptions(sv, static_cast<const NI_group *>(ED->ngr));
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep recorder_cont(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->ngr_destination, name)) return PLIV_ENGINE_NEXT;
  PLIV_RecorderContOptions(static_cast<const NI_group *>(ED->ngr));
  return PLIV_ENGINE_NEXT;
}

}  // namespace

bool PLIV_RecorderContOptions(const NI_group *ngr) {
  static const char FuncName[] = {"PLIV_RecorderContOptions"};
  if (ngr == nullptr) return false;
  if (NI_get_attribute(ngr, "Anim_Dup")) {
    const int n = int_attr(ngr, "Anim_Dup");
    // An unreadable count is kNotSet, itself negative, so "abc" and "-3" both set 0. Without the
    // attribute the recorder's count is left alone. This runs before the Save_As checks, so the
    // new count stays even when they fail.
    ISQ_set_anim_dup(n < 0 || n == kNotSet ? 0 : n);
  }
  const char *save = NI_get_attribute(ngr, "Save_As");
  if (save == nullptr) return true;
  if (save[0] == '\0' || std::strcmp(save, "~") == 0) {
    PLIV_SL_Err("Empty Save_As");
    return false;
  }
  int from = int_attr(ngr, "Save_From"), to = int_attr(ngr, "Save_To");
  PLIV_PARSED_NAME *pn = PLIV_ParseFname(save, NI_get_attribute(ngr, "Caller_Working_Dir"));
  if (pn == nullptr) {
    PLIV_SL_Err("Empty Save_As");
    return false;
  }
  const std::string ext = pn->Ext ? pn->Ext : "";
  const std::string stem = pn->FileName_NoExt && *pn->FileName_NoExt ? pn->FileName_NoExt : "no_name";
  // The extension is left out of the name handed to the recorder and only selects the routine:
  // with AbsPath "/tmp/", "clip.JPG" gives "/tmp/clip" and the JPEG branch.
  const std::string out = std::string(pn->AbsPath ? pn->AbsPath : "./") + stem;
  // ext, stem and out are copies, so they outlive the parsed name; pointers into it must not be
  // used from here on.
  PLIV_Free_Parsed_Name(pn);
  auto is = [&](const char *e) { return strcasecmp(ext.c_str(), e) == 0; };
  const bool still = is(".jpeg") || is(".jpg") || is(".png");
  const bool movie = is(".agif") || is(".gif") || is(".mpeg") || is(".mpg");
  // The range is given whole or not at all: one end alone, or one unreadable end, is refused.
  if (to == kNotSet || from == kNotSet) {
    if (to != kNotSet || from != kNotSet) {
      PLIV_SL_Err("Erreur! Horreur! ito=%d, ifrom=%d (NotSet=%d)\n", to, from, kNotSet);
      return false;
    }
    if (!still && !movie) {
      PLIV_SL_Err("No support for extension %s\n", ext.c_str());
      return false;
    }
    // With no range, stills pass -1 to 0 and movies 0 to 0.
    from = still ? -1 : 0;
    // The order is checked only for a positive end: 5 to 3 is refused, while 5 to 0 goes to the
    // recorder as it stands.
    to = 0;
  } else if (to > 0 && to < from) {
    PLIV_SL_Err("Error: ifrom=%d > ito=%d\n", from, to);
    return false;
  }
  if (is(".agif") || is(".gif"))
    ISQ_snap_agif_rng(out.c_str(), from, to);
  else if (is(".mpeg") || is(".mpg"))
    ISQ_snap_mpeg_rng(out.c_str(), from, to);
  else if (is(".jpeg") || is(".jpg"))
    ISQ_snap_jpeg_rng(out.c_str(), from, to);
  else if (is(".png"))
    ISQ_snap_png_rng(out.c_str(), from, to);
  else {
    // Reached only with an explicit range, since the branch without one has already refused other
    // extensions.
    PLIV_SL_Err("Not ready to deal with format %s\n", ext.c_str());
    return false;
  }
  return true;
}

void PLIV_install_driver_commands(void) {
  PLIV_DriverKeyHooks h{};
  h.redisplay_now = redisplay_now;
  h.redisplay = redisplay;
  h.set_io_notify = PLIV_setIO_notify;
  h.pause_for_user = PLIV_viewer_pause_for_user;
  PLIV_install_driver_key_hooks(h);
  // The whole table is read, two entries are changed and it is put back, so handlers installed
  // earlier by others are kept.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_viewer_cont] = viewer_cont;
  commands.by_code[SE_recorder_cont] = recorder_cont;
  PLIV_install_engine_handlers(commands);
}
