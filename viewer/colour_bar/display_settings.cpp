/*
 * Turns a choice in an option menu into an engine command and then makes the menu agree with what
 * was stored. Each setter hands its own constant Setting to run(), which sends the command through
 * PLIV_RunObjectCommand and reads the plane or the tract data back afterwards. Nothing here writes
 * a setting itself: the engine's handlers do, so their refusals and hidden values show up in the
 * menu.
 */
#include "viewer/colour_bar/display_settings.h"

#include <cstdio>

#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/object_accessors.h"

namespace {

// One setting: its command, the menu that shows it, the stored value and
// the menu item of a stored value.
struct Setting {
  // Stands for the setter's name in the error lines of PLIV_RunObjectCommand.
  const char *name;
  int code;
  int menu;                   // slot of PanelMenus; -1: the "Dsp" mode menu
  // Read by run() only where item_of is null; a mapping routine is given the negative value and
  // has to find the hide item itself.
  int hide_item;              // 0: no hide item
  int (*item_of)(int);        // null: the value is the item
  int PLIV_OVERLAYS::*field;  // null: the tract mask
};

// Gives 0 only when the command could not be queued or run. A missing controller, plane or tract
// record merely leaves the menu as it is, and the result stays 1.
int run(const Setting &s, void *ado, int item, int update_menu) {
  if (!PLIV_RunObjectCommand(s.name, nullptr, s.code, item, ado)) return 0;
  if (!update_menu) return 1;
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) return 1;
  // The stored value is read back instead of trusting item, because the handler may have kept
  // something else: a refused contour mode leaves the former mode in ShowMode.
  int value = 0;
  if (s.field != nullptr) {
    PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
    if (P == nullptr) return 1;
    value = P->*s.field;
  } else {
    PLIV_TRACT_AUX *aux = PLIV_ADO_TSaux(ado);
    if (aux == nullptr) return 1;
    value = aux->TractMask;
  }
  // With EdgeStip at 3, choosing item 1 stores -3; the value is negative and the hide item is 1,
  // so the menu shows 1 and not -3.
  int shown = value;
  if (s.item_of != nullptr)
    shown = s.item_of(value);
  else if (value < 0 && s.hide_item != 0)
    shown = s.hide_item;
  PLIV_CB_SetMenu(s.menu < 0 ? K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW] : K->PanelMenus[s.menu], shown);
  return 1;
}

const Setting kViewMode = {"PLIV_SetDsetViewMode",         SE_SetDsetViewMode,      -1, 4,
                           PLIV_ShowMode2ShowModeMenuItem, &PLIV_OVERLAYS::ShowMode};
const Setting kFont = {"PLIV_SetDsetFont",     SE_SetDsetFont,      PLIV_CONT_MENU_FONT, 8,
                       PLIV_Font2FontMenuItem, &PLIV_OVERLAYS::Font};
const Setting kNodeRad = {"PLIV_SetDsetNodeRad",        SE_SetDsetNodeRad,      PLIV_CONT_MENU_NODE_RAD, 3,
                          PLIV_NodeRad2NodeRadMenuItem, &PLIV_OVERLAYS::NodeRad};
const Setting kThrough = {"PLIV_SetDsetThrough",        SE_SetDsetThrough,      PLIV_CONT_MENU_THROUGH, 5,
                          PLIV_Through2ThroughMenuItem, &PLIV_OVERLAYS::Through};
const Setting kNodeCol = {"PLIV_SetDsetNodeCol",  SE_SetDsetNodeCol, PLIV_CONT_MENU_NODE_COL, 0, nullptr,
                          &PLIV_OVERLAYS::NodeCol};
const Setting kEdgeThick = {"PLIV_SetDsetEdgeThick",  SE_SetDsetEdgeThick, PLIV_CONT_MENU_EDGE_THICK, 0, nullptr,
                            &PLIV_OVERLAYS::EdgeThick};
const Setting kEdgeStip = {"PLIV_SetDsetEdgeStip",  SE_SetDsetEdgeStip, PLIV_CONT_MENU_EDGE_STIP, 1, nullptr,
                           &PLIV_OVERLAYS::EdgeStip};
const Setting kGmatBord = {"PLIV_SetDsetGmatBord",  SE_SetDsetGmatBord, PLIV_CONT_MENU_GMAT_BORD, 0, nullptr,
                           &PLIV_OVERLAYS::GmatBord};
const Setting kTxtShad = {"PLIV_SetDsetTxtShad",  SE_SetDsetTxtShad, PLIV_CONT_MENU_TXT_SHAD, 0, nullptr,
                          &PLIV_OVERLAYS::TxtShad};
// The null field sends run() to the object's tract data, since the mask mode is kept there and not
// in a colour plane.
const Setting kTractMask = {"PLIV_SetTractMask", SE_SetTractMask, PLIV_CONT_MENU_TRACT_MASK, 0, nullptr, nullptr};
const Setting kAlphaVal = {"PLIV_SetDsetAlphaVal",  SE_SetDsetAlphaVal, PLIV_CONT_MENU_ALPHA_VAL, 0, nullptr,
                           &PLIV_OVERLAYS::AlphaVal};
// Shares EdgeStip with kEdgeStip but has its own command and menu; run() updates the menu of the
// setting it was given, not the other one.
const Setting kTractStyle = {"PLIV_SetTractStyle",    SE_SetTractStyle, PLIV_CONT_MENU_TRACT_STYLE, 1, nullptr,
                             &PLIV_OVERLAYS::EdgeStip};

}  // namespace

int PLIV_RunObjectCommand(const char *FuncName, DList *list, int code, int item, void *ado) {
  if (list == nullptr) list = PLIV_CreateList();
  // Failures fall through: without a list there is no ED, without ED no element, and the one error
  // branch below handles them together.
  EngineData *ED = list != nullptr ? PLIV_InitializeEngineListData(code) : nullptr;
  DListElmt *el =
      ED != nullptr
          ? PLIV_RegisterEngineListCommand(list, ED, SEF_i, &item, SES_PlivWidget, nullptr, false, SEI_AtHead, nullptr)
          : nullptr;
  // The first registration makes a new element at the head of the list with item; this one uses
  // SEI_In to put the object into that same element, so a single command carries both.
  if (el == nullptr ||
      PLIV_RegisterEngineListCommand(list, ED, SEF_vp, ado, SES_PlivWidget, nullptr, false, SEI_In, el) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterEngineListCommand.\n", FuncName);
    // Without an element, ED is in no list and has to be freed by hand. Once el exists, ED goes
    // with the list below, and freeing it here too would release it twice.
    if (el == nullptr && ED != nullptr) PLIV_FreeEngineListData(ED);
    if (list != nullptr) PLIV_EmptyDestroyList(list);
    return 0;
  }
  // Runs the whole list, so commands a caller had already queued run as well, with this one at
  // their head.
  if (!PLIV_Engine(&list)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Engine.\n", FuncName);
    return 0;
  }
  return 1;
}

// Each setter differs from the next just in the Setting it binds, so a change to the common road
// belongs in run().
int PLIV_SetDsetViewMode(void *ado, int item, int u) { return run(kViewMode, ado, item, u); }
int PLIV_SetDsetFont(void *ado, int item, int u) { return run(kFont, ado, item, u); }
int PLIV_SetDsetNodeRad(void *ado, int item, int u) { return run(kNodeRad, ado, item, u); }
int PLIV_SetDsetThrough(void *ado, int item, int u) { return run(kThrough, ado, item, u); }
int PLIV_SetDsetNodeCol(void *ado, int item, int u) { return run(kNodeCol, ado, item, u); }
int PLIV_SetDsetEdgeThick(void *ado, int item, int u) { return run(kEdgeThick, ado, item, u); }
int PLIV_SetDsetEdgeStip(void *ado, int item, int u) { return run(kEdgeStip, ado, item, u); }
int PLIV_SetDsetGmatBord(void *ado, int item, int u) { return run(kGmatBord, ado, item, u); }
int PLIV_SetDsetTxtShad(void *ado, int item, int u) { return run(kTxtShad, ado, item, u); }
int PLIV_SetTractMask(void *ado, int item, int u) { return run(kTractMask, ado, item, u); }
int PLIV_SetDsetAlphaVal(void *ado, int item, int u) { return run(kAlphaVal, ado, item, u); }
int PLIV_SetTractStyle(void *ado, int item, int u) { return run(kTractStyle, ado, item, u); }
