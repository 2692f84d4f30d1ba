/*
 * Defines the option menus of the object controllers and the callbacks that carry out a choice. A
 * row's number reaches its callback as callback_data in a PLIV_MENU_CALLBACK_DATA record, so a
 * table and the code that reads its numbers must change together. Choices then take one of three
 * paths: render and transparency modes become engine commands followed by a redraw, dataset and
 * tract settings go through a replaceable record of setter functions, and drawing choices are
 * stored straight into the shared DrawROI record. The setter record, g_setters, must be installed
 * before the second path can do anything but report an error.
 */
#include "viewer_gl/controllers/controller_menus.h"

#include <GL/gl.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/slot_owners.h"
#include "runtime/upcall_defaults.h"
#include "surface/colour/threshold_outline.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/display_settings.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/engine/engine.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

// The tables hold the address of Motif's class variable, not its value. The address is a link-time
// constant, whereas the class pointer stored there would have to be read when the program starts.
WidgetClass *const push = &xmPushButtonWidgetClass;
// Until the colour wiring installs them, a setting is not available.
int setting_not_available(void *, int, int) {
  std::fprintf(stderr, "Error PLIV_dset_setter: The controller's setting is not available.\n");
  // Zero means failure to call_setter, which then prints its own message after this one and
  // returns false.
  return 0;
}
// Every slot points at the fallback, so by_setting can be called without a null check. The same
// record supplies the defaults when setters are installed.
constexpr PLIV_DsetSetters kNoSetters = ORNU_record_filled_with(&PLIV_DsetSetters::by_setting, &setting_not_available);
// constinit guarantees that the fallbacks are in place before any dynamic initialiser runs, so an
// install made from another module's static constructor is not overwritten later by this
// initialisation.
constinit PLIV_DsetSetters g_setters = kNoSetters;

// The cast is unchecked: a callback from these tables must be registered with a
// PLIV_MENU_CALLBACK_DATA record as its client data. A null pointer passes through as null, and
// the callers test for that.
const PLIV_MENU_CALLBACK_DATA *record_of(XtPointer client) {
  return static_cast<const PLIV_MENU_CALLBACK_DATA *>(client);
}

// Queues the mode command (mode in i, object in vp) with a redraw of every
// visible viewer behind it, from a widget, and runs them.
bool run_mode_command(const char *caller, int code, int mode, void *ado) {
  // A fresh list is made for each menu choice. Without one nothing is run, and the caller sees
  // false.
  DList *list = PLIV_CreateList();
  if (list == nullptr) return false;
  // The redraw is registered before the mode command is handed over, but it has to run after it;
  // otherwise the viewers would be drawn with the old mode.
  EngineData *redraw = PLIV_InitializeEngineListData(SE_Redisplay_AllVisible);
  if (redraw == nullptr || PLIV_RegisterEngineListCommand(list, redraw, SEF_Empty, nullptr, SES_PlivWidget, nullptr,
                                                          false, SEI_AtHead, nullptr) == nullptr) {
    // A redraw that could not be registered is not held by the list, so it is released here.
    // Control still goes on to the mode command, so the failure costs only the redraw.
    if (redraw != nullptr) PLIV_FreeEngineListData(redraw);
    std::fprintf(stderr, "Error %s: Failed to register command.\n", caller);
  }
  // The list, now holding the redraw, is passed on together with the command code, the mode and
  // the object. The int result is reduced to a bool, with any nonzero value counting as success.
  return PLIV_RunObjectCommand(caller, list, code, mode, ado) != 0;
}

// True when the setter ran and succeeded.
bool call_setter(const char *caller, int which, XtPointer client) {
  // Shared body of the dataset and tract callbacks. It returns true only if the client record was
  // present, which lets PLIV_cb_SetDsetViewMode use that record afterwards without testing it
  // again.
  const PLIV_MENU_CALLBACK_DATA *cb = record_of(client);
  if (cb == nullptr) return false;
  // The row number is passed unshifted, so "Con" in the view-mode menu arrives as 2. The last
  // argument is 0 for the object whose own menu was used; the view-mode callback passes 1 when it
  // sets the other hemisphere. which indexes the array directly and must be one of the PLIV_SET_
  // constants.
  if (!g_setters.by_setting[which](cb->container_id, static_cast<int>(cb->callback_data), 0)) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\nFailed to set view mode\n", caller, __FILE__, __LINE__);
    return false;
  }
  return true;
}

}  // namespace

// Rows are numbered from 1, while the stored modes run from 0: "Viewer" is 1 and becomes mode 0,
// "Hide" is 5 and becomes mode 4. The switch in PLIV_cb_SetRenderMode does this mapping case by
// case, so a new row needs a new case there. As in the other tables, an all-null row marks the
// end.
const PLIV_MENU_ITEM PLIV_RenderModeMenu[] = {{"Viewer", push, 0, nullptr, nullptr, PLIV_cb_SetRenderMode, 1, nullptr},
                                              {"Fill", push, 0, nullptr, nullptr, PLIV_cb_SetRenderMode, 2, nullptr},
                                              {"Line", push, 0, nullptr, nullptr, PLIV_cb_SetRenderMode, 3, nullptr},
                                              {"Points", push, 0, nullptr, nullptr, PLIV_cb_SetRenderMode, 4, nullptr},
                                              {"Hide", push, 0, nullptr, nullptr, PLIV_cb_SetRenderMode, 5, nullptr},
                                              {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// The label is not the number sent. Label n sits in row n + 2 and the callback subtracts 1, so "0"
// is sent as 2 and becomes mode 1, and "16" is sent as 18 and becomes mode 17. Mode 0 is left for
// "Vwr".
const PLIV_MENU_ITEM PLIV_TransMode_Menu[] = {{"Vwr", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 1, nullptr},
                                              {"0", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 2, nullptr},
                                              {"1", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 3, nullptr},
                                              {"2", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 4, nullptr},
                                              {"3", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 5, nullptr},
                                              {"4", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 6, nullptr},
                                              {"5", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 7, nullptr},
                                              {"6", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 8, nullptr},
                                              {"7", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 9, nullptr},
                                              {"8", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 10, nullptr},
                                              {"9", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 11, nullptr},
                                              {"10", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 12, nullptr},
                                              {"11", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 13, nullptr},
                                              {"12", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 14, nullptr},
                                              {"13", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 15, nullptr},
                                              {"14", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 16, nullptr},
                                              {"15", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 17, nullptr},
                                              {"16", push, 0, nullptr, nullptr, PLIV_cb_SetTransMode, 18, nullptr},
                                              {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// The extra "A" row moves the numeric labels one further than in PLIV_TransMode_Menu: "0" is sent
// as 3 and becomes mode 2, and "16" is sent as 19 and becomes mode 18. The two menus' numbers are
// therefore not interchangeable.
const PLIV_MENU_ITEM PLIV_ATransMode_Menu[] = {{"Vwr", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 1, nullptr},
                                               {"A", push, 'A', nullptr, nullptr, PLIV_cb_SetATransMode, 2, nullptr},
                                               {"0", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 3, nullptr},
                                               {"1", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 4, nullptr},
                                               {"2", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 5, nullptr},
                                               {"3", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 6, nullptr},
                                               {"4", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 7, nullptr},
                                               {"5", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 8, nullptr},
                                               {"6", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 9, nullptr},
                                               {"7", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 10, nullptr},
                                               {"8", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 11, nullptr},
                                               {"9", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 12, nullptr},
                                               {"10", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 13, nullptr},
                                               {"11", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 14, nullptr},
                                               {"12", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 15, nullptr},
                                               {"13", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 16, nullptr},
                                               {"14", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 17, nullptr},
                                               {"15", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 18, nullptr},
                                               {"16", push, 0, nullptr, nullptr, PLIV_cb_SetATransMode, 19, nullptr},
                                               {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// From this table to PLIV_TractMask_Menu the row numbers go to the installed setter as they stand,
// with no subtraction. Renumbering a row changes what the setter receives.
const PLIV_MENU_ITEM PLIV_DsetViewMode_Menu[] = {
    {"Col", push, 0, nullptr, nullptr, PLIV_cb_SetDsetViewMode, 1, nullptr},
    {"Con", push, 0, nullptr, nullptr, PLIV_cb_SetDsetViewMode, 2, nullptr},
    {"C&C", push, 0, nullptr, nullptr, PLIV_cb_SetDsetViewMode, 3, nullptr},
    {"XXX", push, 0, nullptr, nullptr, PLIV_cb_SetDsetViewMode, 4, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// The numbers are positions, not font sizes: "8" sends 1 and "H12" sends 5.
const PLIV_MENU_ITEM PLIV_DsetFont_Menu[] = {{"8", push, '8', nullptr, nullptr, PLIV_cb_SetDsetFont, 1, nullptr},
                                             {"9", push, '9', nullptr, nullptr, PLIV_cb_SetDsetFont, 2, nullptr},
                                             {"T10", push, 't', nullptr, nullptr, PLIV_cb_SetDsetFont, 3, nullptr},
                                             {"H10", push, 0, nullptr, nullptr, PLIV_cb_SetDsetFont, 4, nullptr},
                                             {"H12", push, 'h', nullptr, nullptr, PLIV_cb_SetDsetFont, 5, nullptr},
                                             {"H18", push, 0, nullptr, nullptr, PLIV_cb_SetDsetFont, 6, nullptr},
                                             {"T24", push, 'T', nullptr, nullptr, PLIV_cb_SetDsetFont, 7, nullptr},
                                             {"XXX", push, 'x', nullptr, nullptr, PLIV_cb_SetDsetFont, 8, nullptr},
                                             {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_DsetNodeCol_Menu[] = {
    {"Wht", push, 'W', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 1, nullptr},
    {"Blk", push, 'B', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 2, nullptr},
    {"Red", push, 'R', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 3, nullptr},
    {"Grn", push, 'G', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 4, nullptr},
    {"Blu", push, 'B', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 5, nullptr},
    {"Yel", push, 'Y', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 6, nullptr},
    {"G50", push, '5', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 7, nullptr},
    {"Val", push, 'V', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 8, nullptr},
    {"Grp", push, 'G', nullptr, nullptr, PLIV_cb_SetDsetNodeCol, 9, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_DsetTxtShad_Menu[] = {{"T", push, '1', nullptr, nullptr, PLIV_cb_SetDsetTxtShad, 1, nullptr},
                                                {"Ts", push, '2', nullptr, nullptr, PLIV_cb_SetDsetTxtShad, 2, nullptr},
                                                {"B", push, '3', nullptr, nullptr, PLIV_cb_SetDsetTxtShad, 3, nullptr},
                                                {"Bs", push, '4', nullptr, nullptr, PLIV_cb_SetDsetTxtShad, 4, nullptr},
                                                {"Ta", push, '5', nullptr, nullptr, PLIV_cb_SetDsetTxtShad, 5, nullptr},
                                                {"Ba", push, '6', nullptr, nullptr, PLIV_cb_SetDsetTxtShad, 6, nullptr},
                                                {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// Here too the label is not the value sent: "20" sends 4, and turning that into a size is left to
// the setter.
const PLIV_MENU_ITEM PLIV_DsetGmatBord_Menu[] = {
    {"XX", push, 'X', nullptr, nullptr, PLIV_cb_SetDsetGmatBord, 1, nullptr},
    {"5", push, '5', nullptr, nullptr, PLIV_cb_SetDsetGmatBord, 2, nullptr},
    {"10", push, '1', nullptr, nullptr, PLIV_cb_SetDsetGmatBord, 3, nullptr},
    {"20", push, '2', nullptr, nullptr, PLIV_cb_SetDsetGmatBord, 4, nullptr},
    {"40", push, 'B', nullptr, nullptr, PLIV_cb_SetDsetGmatBord, 5, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_DsetNodeRad_Menu[] = {
    {"Cst", push, 'C', nullptr, nullptr, PLIV_cb_SetDsetNodeRad, 1, nullptr},
    {"Val", push, 'V', nullptr, nullptr, PLIV_cb_SetDsetNodeRad, 2, nullptr},
    {"XXX", push, 'X', nullptr, nullptr, PLIV_cb_SetDsetNodeRad, 3, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_DsetThrough_Menu[] = {
    {"Edg", push, 'E', nullptr, nullptr, PLIV_cb_SetDsetThrough, 1, nullptr},
    {"Col", push, 'C', nullptr, nullptr, PLIV_cb_SetDsetThrough, 2, nullptr},
    {"Rad", push, 'R', nullptr, nullptr, PLIV_cb_SetDsetThrough, 3, nullptr},
    {"C&R", push, 'B', nullptr, nullptr, PLIV_cb_SetDsetThrough, 4, nullptr},
    {"XXX", push, 'X', nullptr, nullptr, PLIV_cb_SetDsetThrough, 5, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_DsetEdgeThick_Menu[] = {
    {"Cst", push, 'C', nullptr, nullptr, PLIV_cb_SetDsetEdgeThick, 1, nullptr},
    {"Val", push, 'V', nullptr, nullptr, PLIV_cb_SetDsetEdgeThick, 2, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// Two special rows come before the numbered patterns, so pattern sNN is sent as NN + 2: "s01"
// gives 3 and "s15" gives 17. A mnemonic is a single character, and from "s10" on the rows have
// none.
const PLIV_MENU_ITEM PLIV_DsetEdgeStip_Menu[] = {
    {"XXX", push, 'X', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 1, nullptr},
    {"Val", push, 'V', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 2, nullptr},
    {"s01", push, '1', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 3, nullptr},
    {"s02", push, '2', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 4, nullptr},
    {"s03", push, '3', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 5, nullptr},
    {"s04", push, '4', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 6, nullptr},
    {"s05", push, '5', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 7, nullptr},
    {"s06", push, '6', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 8, nullptr},
    {"s07", push, '7', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 9, nullptr},
    {"s08", push, '8', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 10, nullptr},
    {"s09", push, '9', nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 11, nullptr},
    {"s10", push, 0, nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 12, nullptr},
    {"s11", push, 0, nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 13, nullptr},
    {"s12", push, 0, nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 14, nullptr},
    {"s13", push, 0, nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 15, nullptr},
    {"s14", push, 0, nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 16, nullptr},
    {"s15", push, 0, nullptr, nullptr, PLIV_cb_SetDsetEdgeStip, 17, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// The numbered patterns use the same offset as PLIV_DsetEdgeStip_Menu ("s01" is 3), but the first
// two rows differ: 2 is "HDE" here and "Val" there. Each menu also has its own setter slot, so
// keep the two tables apart.
const PLIV_MENU_ITEM PLIV_TractStyle_Menu[] = {{"SLD", push, 'X', nullptr, nullptr, PLIV_cb_SetTractStyle, 1, nullptr},
                                               {"HDE", push, 'V', nullptr, nullptr, PLIV_cb_SetTractStyle, 2, nullptr},
                                               {"s01", push, '1', nullptr, nullptr, PLIV_cb_SetTractStyle, 3, nullptr},
                                               {"s02", push, '2', nullptr, nullptr, PLIV_cb_SetTractStyle, 4, nullptr},
                                               {"s03", push, '3', nullptr, nullptr, PLIV_cb_SetTractStyle, 5, nullptr},
                                               {"s04", push, '4', nullptr, nullptr, PLIV_cb_SetTractStyle, 6, nullptr},
                                               {"s05", push, '5', nullptr, nullptr, PLIV_cb_SetTractStyle, 7, nullptr},
                                               {"s06", push, '6', nullptr, nullptr, PLIV_cb_SetTractStyle, 8, nullptr},
                                               {"s07", push, '7', nullptr, nullptr, PLIV_cb_SetTractStyle, 9, nullptr},
                                               {"s08", push, '8', nullptr, nullptr, PLIV_cb_SetTractStyle, 10, nullptr},
                                               {"s09", push, '9', nullptr, nullptr, PLIV_cb_SetTractStyle, 11, nullptr},
                                               {"s10", push, 0, nullptr, nullptr, PLIV_cb_SetTractStyle, 12, nullptr},
                                               {"s11", push, 0, nullptr, nullptr, PLIV_cb_SetTractStyle, 13, nullptr},
                                               {"s12", push, 0, nullptr, nullptr, PLIV_cb_SetTractStyle, 14, nullptr},
                                               {"s13", push, 0, nullptr, nullptr, PLIV_cb_SetTractStyle, 15, nullptr},
                                               {"s14", push, 0, nullptr, nullptr, PLIV_cb_SetTractStyle, 16, nullptr},
                                               {"s15", push, 0, nullptr, nullptr, PLIV_cb_SetTractStyle, 17, nullptr},
                                               {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_DsetAlphaVal_Menu[] = {
    {"Max", push, 'M', nullptr, nullptr, PLIV_cb_SetDsetAlphaVal, 1, nullptr},
    {"Avg", push, 'A', nullptr, nullptr, PLIV_cb_SetDsetAlphaVal, 2, nullptr},
    {"Min", push, 'm', nullptr, nullptr, PLIV_cb_SetDsetAlphaVal, 3, nullptr},
    {"I", push, 'I', nullptr, nullptr, PLIV_cb_SetDsetAlphaVal, 4, nullptr},
    {"T", push, 'T', nullptr, nullptr, PLIV_cb_SetDsetAlphaVal, 5, nullptr},
    {"B", push, 'B', nullptr, nullptr, PLIV_cb_SetDsetAlphaVal, 6, nullptr},
    {"XXX", push, 'X', nullptr, nullptr, PLIV_cb_SetDsetAlphaVal, 7, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_TractMask_Menu[] = {{"Hde", push, 'H', nullptr, nullptr, PLIV_cb_SetTractMask, 1, nullptr},
                                              {"Gry", push, 'G', nullptr, nullptr, PLIV_cb_SetTractMask, 2, nullptr},
                                              {"Dim", push, 'D', nullptr, nullptr, PLIV_cb_SetTractMask, 3, nullptr},
                                              {"One", push, 'O', nullptr, nullptr, PLIV_cb_SetTractMask, 4, nullptr},
                                              {"Ign", push, 'I', nullptr, nullptr, PLIV_cb_SetTractMask, 5, nullptr},
                                              {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// The rows are not in numeric order: the first one, "ZARL", carries 2 and "1D" carries 1. The
// callback stores the carried number, not the position, so rows can be moved without changing what
// is saved, as long as each keeps its number.
const PLIV_MENU_ITEM PLIV_DrawROI_SaveMode_Menu[] = {
    {"ZARL", push, 0, nullptr, nullptr, PLIV_cb_SetDrawROI_SaveMode, 2, nullptr},
    {"1D", push, 0, nullptr, nullptr, PLIV_cb_SetDrawROI_SaveMode, 1, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// As in the save-mode menu, the first row carries 2 and the second 1, so a row's position must not
// be taken for its value.
const PLIV_MENU_ITEM PLIV_DrawROI_SaveWhat_Menu[] = {
    {"All", push, 0, nullptr, nullptr, PLIV_cb_SetDrawROI_SaveWhat, 2, nullptr},
    {"This", push, 0, nullptr, nullptr, PLIV_cb_SetDrawROI_SaveWhat, 1, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

const PLIV_MENU_ITEM PLIV_DrawROI_WhatDist_Menu[] = {
    {"----", push, 0, nullptr, nullptr, PLIV_cb_SetDrawROI_WhatDist, 1, nullptr},
    {"trace", push, 0, nullptr, nullptr, PLIV_cb_SetDrawROI_WhatDist, 2, nullptr},
    {"all", push, 0, nullptr, nullptr, PLIV_cb_SetDrawROI_WhatDist, 3, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr}};

// Returns a reference to the live record, so a caller holding it sees later installs. Copy the
// record to keep the present setters for restoring them.
const PLIV_DsetSetters &PLIV_dset_setters(void) { return g_setters; }
// Replaces the whole record. The new one is built from setters and the fallbacks alone, and
// nothing is carried over from the record in force. A module that adds one setter to those already
// installed must start from a copy of PLIV_dset_setters().
void PLIV_install_dset_setters(const PLIV_DsetSetters &setters) {
  const PLIV_DsetSetters r = ORNU_with_defaults(setters, kNoSetters);
  // The check is given both the record in force and its replacement, so it has to run before the
  // assignment below.
  ORNU_check_slot_owners("PLIV_install_dset_setters", "dataset setting", &PLIV_DsetSetters::by_setting, g_setters, r,
                         kNoSetters);
  g_setters = r;
}

// Translates the row into a mode, adjusts the OpenGL polygon state for the three drawing styles,
// records the mode on the surface and its viewer, then runs the engine command with a redraw.
// Without a client record or an object nothing is touched.
void PLIV_cb_SetRenderMode(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_SetRenderMode";
  const PLIV_MENU_CALLBACK_DATA *cb = record_of(client);
  if (cb == nullptr || cb->container_id == nullptr) return;
  const int entry = static_cast<int>(cb->callback_data);
  int mode = entry;
  switch (entry) {
    // "Viewer" and "Hide" change only the recorded mode and leave the OpenGL polygon state as it
    // was.
    case 1: mode = 0; break;
    case 2:
      mode = 1;
      // A positive offset pushes filled faces slightly away from the eye in depth, by an amount
      // that grows with their slope. Lines drawn at the same depth, such as outlines on the
      // surface, then stay visible instead of flickering through the faces.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.0f, 1.0f);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      break;
    case 3:
      mode = 2;
      // The offset was wanted for filled faces only, so the line and point styles switch it off
      // again.
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      break;
    case 4:
      mode = 3;
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
      break;
    case 5: mode = 4; break;
    default:
      std::fprintf(stderr, "Error %s: Unexpected widget index.\n", FuncName);
      if (mode != 0) std::fprintf(stderr, "Error %s: Wrong Rendering Mode.\n", FuncName);
  }
  // The container is taken to be a surface without checking its type, so this menu belongs only in
  // a surface's controller.
  auto *SO = static_cast<PLIV_SurfaceObject *>(cb->container_id);
  // The mode is written to the surface before the command runs and whether or not a viewer is
  // found, so a surface without a viewer still keeps the choice.
  SO->PolyMode = mode;
  PLIV_SurfaceViewer *sv = PLIV_BestViewerForADO(SO);
  // Hiding one surface must not hide every surface of its viewer.
  if (sv == nullptr)
    std::fprintf(stderr, "%s Error: No sv\n", FuncName);
  else if (mode != 4)
    sv->PolyMode = mode;
  // The outlines need a viewer and should follow only a mode that was applied, so both a failed
  // command and a missing viewer end the callback here.
  if (!run_mode_command(FuncName, SE_SetRenderMode, mode, SO) || sv == nullptr) return;
  // The thresholded-region outlines of the current plane follow the new mode.
  const PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(SO);
  // Outlines are redrawn only when the surface has a current plane with outlining switched on. A
  // failure to draw them is deliberately ignored, as the mode itself is already set.
  if (cur != nullptr && cur->BoxOutlineThresh) (void)drawThresholdOutline(SO, sv);
}

// Takes 1 from the row number to get the mode, then runs the command with a redraw. "Vwr" gives 1
// - 1 = 0 and "16" gives 18 - 1 = 17, which are the limits tested below; a longer menu needs a
// higher upper limit.
void PLIV_cb_SetTransMode(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_SetTransMode";
  const PLIV_MENU_CALLBACK_DATA *cb = record_of(client);
  if (cb == nullptr) return;
  int mode = static_cast<int>(cb->callback_data) - 1;
  if (mode < 0 || mode > 17) {
    std::fprintf(stderr, "Error %s: Unexpected widget index.\n", FuncName);
    mode = static_cast<int>(cb->callback_data);
  }
  run_mode_command(FuncName, SE_SetTransMode, mode, cb->container_id);
}

// Works like PLIV_cb_SetTransMode, but the upper limit is 18 because the menu has one more row:
// "16" gives 19 - 1 = 18.
void PLIV_cb_SetATransMode(Widget, XtPointer client, XtPointer) {
  static const char FuncName[] = "PLIV_cb_SetATransMode";
  const PLIV_MENU_CALLBACK_DATA *cb = record_of(client);
  if (cb == nullptr) return;
  int mode = static_cast<int>(cb->callback_data) - 1;
  if (mode < 0 || mode > 18) {
    std::fprintf(stderr, "Error %s: Unexpected widget index.\n", FuncName);
    mode = static_cast<int>(cb->callback_data);
  }
  run_mode_command(FuncName, SE_SetATransMode, mode, cb->container_id);
}

// Sets the view mode on the controller's own object first, then mirrors it to the other
// hemisphere. If the first step fails, the other side is left alone, so the two do not drift
// apart.
void PLIV_cb_SetDsetViewMode(Widget, XtPointer c, XtPointer) {
  static const char FuncName[] = "PLIV_cb_SetDsetViewMode";
  if (!call_setter(FuncName, PLIV_SET_DSET_VIEW_MODE, c)) return;
  // The same mode on the other hemisphere's twin of the plane, whose
  // controller menu then shows it.
  const PLIV_MENU_CALLBACK_DATA *cb = record_of(c);
  // Only surfaces are mirrored. The type test also makes the cast to PLIV_SurfaceObject below
  // valid, so it must stay ahead of it.
  void *ado = cb->container_id;
  if (ado == nullptr || PLIV_ADO_type(ado) != SO_type) return;
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  if (cur == nullptr) return;
  // Filled in by the lookup. The overlay that the lookup returns is only tested for having been
  // found; what the setter needs is the surface that owns it. Having no twin is an ordinary case
  // and ends the callback without a message.
  PLIV_SurfaceObject *other = nullptr;
  if (PLIV_Contralateral_overlay(cur, static_cast<PLIV_SurfaceObject *>(ado), &other) == nullptr || other == nullptr)
    return;
  // The setter is called directly because call_setter would take the object from the client
  // record, which names this side's surface. The row number is the same as before, and only the
  // object and the last argument differ.
  if (!g_setters.by_setting[PLIV_SET_DSET_VIEW_MODE](other, static_cast<int>(cb->callback_data), 1))
    std::fprintf(stderr, "--     Error %s (%s:%d):\nFailed to set view mode\n", FuncName, __FILE__, __LINE__);
}
// This callback and those down to PLIV_cb_SetTractMask only choose the setter slot and the name
// shown in messages. They drop the result of call_setter, which has already reported any setter
// failure. None of them mirrors the setting to the other hemisphere, as the view mode does.
void PLIV_cb_SetDsetFont(Widget, XtPointer c, XtPointer) { call_setter("PLIV_cb_SetDsetFont", PLIV_SET_DSET_FONT, c); }
void PLIV_cb_SetDsetNodeCol(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetNodeCol", PLIV_SET_DSET_NODE_COL, c);
}
void PLIV_cb_SetDsetTxtShad(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetTxtShad", PLIV_SET_DSET_TXT_SHAD, c);
}
void PLIV_cb_SetDsetGmatBord(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetGmatBord", PLIV_SET_DSET_GMAT_BORD, c);
}
void PLIV_cb_SetDsetNodeRad(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetNodeRad", PLIV_SET_DSET_NODE_RAD, c);
}
void PLIV_cb_SetDsetThrough(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetThrough", PLIV_SET_DSET_THROUGH, c);
}
void PLIV_cb_SetDsetEdgeThick(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetEdgeThick", PLIV_SET_DSET_EDGE_THICK, c);
}
void PLIV_cb_SetDsetEdgeStip(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetEdgeStip", PLIV_SET_DSET_EDGE_STIP, c);
}
// The tract callbacks use the same setter record as the dataset ones, with slots of their own, so
// a single install covers both groups.
void PLIV_cb_SetTractStyle(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetTractStyle", PLIV_SET_TRACT_STYLE, c);
}
void PLIV_cb_SetDsetAlphaVal(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetDsetAlphaVal", PLIV_SET_DSET_ALPHA_VAL, c);
}
void PLIV_cb_SetTractMask(Widget, XtPointer c, XtPointer) {
  call_setter("PLIV_cb_SetTractMask", PLIV_SET_TRACT_MASK, c);
}

namespace {
// Gives the one DrawROI record shared by the whole program, or null while any link of the chain to
// it is still missing. The three callbacks below then do nothing.
PLIV_X_DrawROI *draw_roi() { return PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? PLIVg_CF->X->DrawROI : nullptr; }
}  // namespace

// Stores the row's number as it stands, so "ZARL" saves 2. The record's container_id is not used,
// since the choice belongs to the shared record and not to one object. No engine command is run
// and nothing is redrawn; the value simply waits there for whoever reads it.
void PLIV_cb_SetDrawROI_SaveMode(Widget, XtPointer client, XtPointer) {
  if (PLIV_X_DrawROI *r = draw_roi(); r != nullptr && client != nullptr)
    r->SaveMode = static_cast<int>(record_of(client)->callback_data);
}
// The stored number is the one the row carries: 2 for "All", 1 for "This".
void PLIV_cb_SetDrawROI_SaveWhat(Widget, XtPointer client, XtPointer) {
  if (PLIV_X_DrawROI *r = draw_roi(); r != nullptr && client != nullptr)
    r->SaveWhat = static_cast<int>(record_of(client)->callback_data);
}
// Stores 1 for "----", 2 for "trace" and 3 for "all". Code reading WhatDist must compare against
// these numbers, which start at 1, not 0.
void PLIV_cb_SetDrawROI_WhatDist(Widget, XtPointer client, XtPointer) {
  if (PLIV_X_DrawROI *r = draw_roi(); r != nullptr && client != nullptr)
    r->WhatDist = static_cast<int>(record_of(client)->callback_data);
}
