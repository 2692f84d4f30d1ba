// Clipping planes from text, queued as the engine's "SetClip" command.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "viewer/engine/engine.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer/setup/viewer_setup.h"

// Takes "label:numbers" and changes the caller's text in place. A null text only prints the
// present planes.
void PLIV_SetScreenClip(char *text, PLIV_SurfaceViewer *sv, int type) {
  static const char FuncName[] = "PLIV_SetScreenClip";
  if (text == nullptr) {
    PLIV_Show_Clip_Planes(PLIVg_CF, nullptr);
    return;
  }
  char *colon = std::strchr(text, ':');
  if (colon == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Must provide plane label!");
    PLIV_KeyLog(FuncName, "Must provide plane label!", MLK_Error, MLA_PopUp);
    return;
  }
  const std::string label(text, static_cast<size_t>(colon - text));
  // At most seven characters pass, so the label fits the 16-byte buffer used further down.
  if (label.size() >= 8) {
    PLIV_KeyError(FuncName, __LINE__, "Plane label too long!");
    PLIV_KeyLog(FuncName, "Plane label too long!", MLK_Error, MLA_PopUp);
    return;
  }
  // The caller's text keeps only what followed the ':'.
  std::memmove(text, colon + 1, std::strlen(colon + 1) + 1);
  float v[4] = {0, 0, 0, 0};
  const int n = PLIV_StringToNum(text, v, 4, 1);
  float eq[15] = {0};
  // Two numbers are c and d of a plane facing z: 1 and 20 give (0, 0, 1, 20). Four are the whole
  // equation, and none queues fifteen zeros. Other counts ring the bell and queue nothing.
  if (n == 2) {
    eq[2] = v[0];
    eq[3] = v[1];
  } else if (n == 4) {
    std::memcpy(eq, v, sizeof v);
  } else if (n != 0) {
    PLIV_Key_Bell(sv);
    return;
  }
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure("Failed to register command");
  // The equation creates the command element; type and then label are added to that same element.
  // If one step fails the function returns before run.
  DListElmt *el = cmds.at_head(SE_SetClip, SEF_fv15, eq);
  if (el == nullptr) return;
  if (!cmds.add(el, SEF_i, &type)) return;
  char s[16];
  std::snprintf(s, sizeof s, "%s", label.c_str());
  if (!cmds.add(el, SEF_s, s)) return;
  cmds.run();
}

void PLIV_SetObjectClip(char *text, PLIV_SurfaceViewer *sv) { PLIV_SetScreenClip(text, sv, 2); }
