/*
 * Makes the four mode toggles of the draw-ROI window and keeps them in step with the flags of the
 * common fields. A click runs a callback that copies the toggle's state into its flag and then
 * updates cursors, redisplays or sends a command. Other code either shows a state without running
 * the callback or acts through the toggle so that the callback does the work. The widgets are kept
 * in one static record, which must be emptied when their window is destroyed.
 */
#include "viewer_gl/masks/draw_roi_toggles.h"

#include <cstdio>
#include <string>

#include "surface/colour/colour_map_names.h"
#include "surface/colour/colour_map_record.h"
#include "surface/link/link_streams.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/input/command_list.h"
#include "viewer/setup/viewer_title.h"
#include "viewer_gl/surfaces/hemisphere_prying.h"
// Motif after the viewer records.
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

namespace {

struct Toggles {
  Widget draw = nullptr, cont = nullptr, pen = nullptr, ornu = nullptr;
};
Toggles g;

// Without a widget the fallback is used; the callbacks pass the opposite of their flag, so a call
// with a null widget flips it.
bool state_of(Widget w, bool fallback) { return w ? XmToggleButtonGetState(w) != False : fallback; }

void follow_draw_mode() {
  // Needs g.pen to be set already, which is why creation calls this last.
  if (g.pen) XtSetSensitive(g.pen, PLIVg_CF && PLIVg_CF->ROI_DrawMode ? True : False);
  PLIV_UpdateAllViewerCursor();
}

// A toggle showing text, named text without its full stop (a widget name
// holds no resource separator).
Widget toggle(Widget row, const char *text, bool on, XtCallbackProc cb) {
  std::string name = text;
  // "Cont." becomes the name "Cont", which the help table finds as "*Cont"; with the stop left in,
  // Xt would read it as a separator.
  if (!name.empty() && name.back() == '.') name.pop_back();
  XmString s = XmStringCreateLocalized(const_cast<char *>(text));
  Widget t = XtVaCreateManagedWidget(name.c_str(), xmToggleButtonWidgetClass, row, XmNlabelString, s, nullptr);
  XmStringFree(s);
  // Set without notifying and before the callback is added, so making a toggle never runs its
  // callback.
  XmToggleButtonSetState(t, on ? True : False, False);
  XtAddCallback(t, XmNvalueChangedCallback, cb, nullptr);
  Pixel fg = 0;
  XtVaGetValues(t, XmNforeground, &fg, nullptr);
  // Gives the indicator of a toggle that is on the same colour as its text.
  XtVaSetValues(t, XmNselectColor, fg, nullptr);
  return t;
}

}  // namespace

void PLIV_DrawROI_CreateToggles(Widget row) {
  if (PLIVg_CF == nullptr) return;
  // Set before the toggles are made, because "Draw" takes its first state from this flag.
  PLIVg_CF->ROI_DrawMode = 1;
  PLIV_ResetPrying(nullptr);
  PLIV_UpdateAllViewerCursor();
  g.draw = toggle(row, "Draw", PLIVg_CF->ROI_DrawMode, PLIV_cb_DrawROImode_toggled);
  g.cont = toggle(row, "Cont.", PLIVg_CF->ROI_ContourMode, PLIV_cb_ContROImode_toggled);
  g.pen = toggle(row, "Pen", PLIVg_CF->ROI_PenMode, PLIV_cb_DrawROIPen_toggled);
  PLIVg_CF->ROI_LinkToOrnu = 0;
  g.ornu = toggle(row, "Ornu", false, PLIV_cb_OrnuLink_toggled);
  follow_draw_mode();
}

void PLIV_DrawROI_ForgetToggles(void) { g = Toggles{}; }

void PLIV_DrawROI_ShowLinkToggle(int on) {
  // No notification: running the callback here would test the connection again and could send the
  // colour map.
  if (g.ornu) XmToggleButtonSetState(g.ornu, on ? True : False, False);
}

void PLIV_DrawROI_StartDrawMode(void) {
  // The last True asks for notification, so PLIV_cb_DrawROImode_toggled sets the flag and updates
  // "Pen" and the cursors; the flag is not written here.
  if (g.draw && PLIVg_CF && !PLIVg_CF->ROI_DrawMode) XmToggleButtonSetState(g.draw, True, True);
}

void PLIV_DrawROI_EndDrawMode(void) {
  if (g.draw && PLIVg_CF && PLIVg_CF->ROI_DrawMode) XmToggleButtonSetState(g.draw, False, True);
}

void PLIV_cb_DrawROImode_toggled(Widget w, XtPointer, XtPointer) {
  if (PLIVg_CF == nullptr) return;
  const bool on = state_of(w, !PLIVg_CF->ROI_DrawMode);
  PLIVg_CF->ROI_DrawMode = on;
  if (on) PLIV_ResetPrying(nullptr);
  follow_draw_mode();
}

void PLIV_cb_ContROImode_toggled(Widget w, XtPointer, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_ContROImode_toggled"};
  if (PLIVg_CF == nullptr) return;
  PLIVg_CF->ROI_ContourMode = state_of(w, !PLIVg_CF->ROI_ContourMode);
  PLIV_CommandList cmds;
  if (cmds.add(nullptr, SE_RedisplayNow_AllVisible, SEF_Empty, nullptr, SEI_AtTail) == nullptr)
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  if (!cmds.run()) PLIV_SLP_Err("Failed to redisplay.");
}

void PLIV_cb_DrawROIPen_toggled(Widget w, XtPointer, XtPointer) {
  if (PLIVg_CF == nullptr) return;
  PLIVg_CF->ROI_PenMode = state_of(w, !PLIVg_CF->ROI_PenMode);
  PLIV_UpdateAllViewerCursor();
}

void PLIV_cb_OrnuLink_toggled(Widget w, XtPointer, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_OrnuLink_toggled"};
  if (PLIVg_CF == nullptr) return;
  PLIVg_CF->ROI_LinkToOrnu = state_of(w, !PLIVg_CF->ROI_LinkToOrnu);
  if (!PLIVg_CF->ROI_LinkToOrnu) return;
  if (!PLIV_link_fields()->Connected[0]) {
    // The flag and the toggle are both put back; the toggle is changed without notification so
    // this callback is not entered again.
    PLIVg_CF->ROI_LinkToOrnu = 0;
    PLIV_SLP_Err("Cannot link to Ornu.\nNo connection found.");
    if (w) XmToggleButtonSetState(w, False, False);
    return;
  }
  // With no ROI colour map the link stays on and nothing is sent.
  if (PLIVg_CF->ROI_ColorMap == nullptr) return;
  int map = PLIV_StandardMapIndex(PLIVg_CF->ROI_ColorMap->Name);
  PLIV_CommandList cmds;
  if (cmds.add(nullptr, SE_SendColorMapToOrnu, SEF_i, &map, SEI_AtHead, SES_PlivWidget) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command\n", FuncName);
    return;
  }
  if (!cmds.run()) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
}
