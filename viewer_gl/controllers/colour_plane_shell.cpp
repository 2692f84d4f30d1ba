#include "viewer_gl/controllers/colour_plane_shell.h"

#include <Xm/ToggleB.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/upcall_defaults.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/printed_reports.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/assemble_lists.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer_gl/controllers/controller_pages.h"
#include "viewer_gl/controllers/dset_list_refresh.h"
#include "viewer_gl/controllers/list_window.h"

namespace {

// What happens before the colour-mapping modules install their setters: a
// change is not applied; a chosen entry of the switch list becomes the
// current plane and the panel is filled for it.
bool change_not_applied(void *, PLIV_OVERLAYS *, int, int) { return false; }
bool value_not_applied(void *, PLIV_OVERLAYS *, float, int) { return false; }
bool gray_not_applied(void *, float, int) { return false; }
bool state_not_applied(void *, int) { return false; }
// Declared here because the table below needs its address; the body stands at the end of the file.
bool make_entry_current(void *ado, int index);

// Serves twice: as the table in force at start-up and as the defaults handed over when setters are
// installed. A new member of the struct needs an entry here, or calls through it would meet a null
// pointer before installation.
constexpr PLIV_ColPlaneSetters kHeadless = {
    .new_order = change_not_applied,
    .new_opacity = value_not_applied,
    .new_dim_fact = value_not_applied,
    .new_node_rad_gain = value_not_applied,
    .new_edge_thick_gain = value_not_applied,
    .new_alpha_thresh = value_not_applied,
    .tract_new_gray = gray_not_applied,
    .show_one_fore = state_not_applied,
    .show_bundles = state_not_applied,
    .show_uncon = state_not_applied,
    .select_plane = make_entry_current,
};
// One table for all objects. It is filled from the start, so the callbacks call through it without
// testing for null.
PLIV_ColPlaneSetters g_set = kHeadless;

// The controller, the arrow field in slot and the current plane of ado;
// false when one is missing.
bool field_and_plane(void *ado, int slot, PLIV_ARROW_TEXT_FIELD **AF, PLIV_OVERLAYS **plane) {
  // slot indexes ArrowFields unchecked, so it must be one of the PLIV_CONT_ARROW_ constants. Both
  // outputs are usable only on true: AF may already be set when the missing plane makes the result
  // false.
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr || c->ArrowFields[slot] == nullptr) return false;
  *AF = c->ArrowFields[slot];
  *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  return *plane != nullptr;
}

// A float field's change: passed on unless equal (a NaN always differs).
void float_field(void *ado, int slot, float PLIV_OVERLAYS::*member,
                 bool (*PLIV_ColPlaneSetters::*setter)(void *, PLIV_OVERLAYS *, float, int), bool pass_plane) {
  // member and setter must name the same property; the compiler accepts any pairing of matching
  // types. With pass_plane false the setter gets a null plane.
  PLIV_ARROW_TEXT_FIELD *AF = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  if (!field_and_plane(ado, slot, &AF, &plane)) return;
  if (AF->value == plane->*member) return;
  (g_set.*setter)(ado, pass_plane ? plane : nullptr, AF->value, 1);
}

// A toggle that was never created reads as off.
bool toggle_state(PLIV_Widget w) { return w != nullptr && XmToggleButtonGetState(w); }

// A single value for all controllers, not one for each: a press in one controller decides what the
// next press does, even in another.
int hidden_state = 1;  // > 0: the next press hides

}  // namespace

// Sends the engine one command that carries both the object and the widget. The object goes into
// the vp slot of a new element at the head of the list, then the widget into the ip slot of that
// same element, so the dialog's handler finds the two together.
void PLIV_QueueFileDialogCommand(Widget w, void *ado, int command, const char *routine) {
  DList *list = PLIV_CreateList();
  EngineData *ed = PLIV_InitializeEngineListData(command);
  DListElmt *el = list != nullptr && ed != nullptr ? PLIV_RegisterEngineListCommand(list, ed, SEF_vp, ado, SES_Pliv,
                                                                                    nullptr, false, SEI_AtHead, nullptr)
                                                   : nullptr;
  // The widget pointer itself travels in the ip slot, cast; it does not point to integers. A null
  // el stops the test before the second registration is tried.
  if (el == nullptr || PLIV_RegisterEngineListCommand(list, ed, SEF_ip, reinterpret_cast<void *>(w), SES_Pliv, nullptr,
                                                      false, SEI_In, el) == nullptr)
    std::fprintf(stderr, "Error %s: Failed to register command.\n", routine);
  // Data that no list element took over would be lost, so it is freed here. After a successful
  // registration it must not be, since the element refers to it.
  if (el == nullptr && ed != nullptr) PLIV_FreeEngineListData(ed);
  if (list == nullptr || !PLIV_run_engine(&list)) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", routine);
  // The engine was given the address of list, so this destroys whatever it left there.
  PLIV_EmptyDestroyList(list);
}

// Missing entries are filled from kHeadless and not from the table in force, so a second
// installation does not keep setters of the first.
void PLIV_install_col_plane_setters(const PLIV_ColPlaneSetters &setters) {
  g_set = ORNU_with_defaults(setters, kHeadless);
}
// Gives a reference to the live table: a later installation shows through it.
const PLIV_ColPlaneSetters &PLIV_col_plane_setters(void) { return g_set; }

// Fills the controller's panel for plane. The first switch turns away types that have no panel or
// lack what they need, and the second calls the routine for the type. The result is 1 only when
// that routine reports success.
int PLIV_InitializeColPlaneShell(void *ado, PLIV_OVERLAYS *plane) {
  static const char FuncName[] = {"PLIV_InitializeColPlaneShell"};
  if (ado == nullptr) {
    PLIV_S_Err("NULL input, what gives?");
    return 0;
  }
  const int t = PLIV_ADO_type(ado);
  switch (t) {
    case SO_type:
    case VO_type:
    case TRACT_type:
    case MASK_type: break;
    case GDSET_type: PLIV_S_Err("No init for a DO that cannot be displayed\nwithout variant"); return 0;
    case GRAPH_LINK_type:
      // A graph link is just a reference to a graph dataset. Its panel has nothing to show if that
      // dataset cannot be found.
      if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!", PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "NULL");
        return 0;
      }
      break;
    case CDOM_type:
      PLIV_InitializeColPlaneShell_CO(ado, plane);
      return 0;
    default: PLIV_S_Err("Not ready for %s types", PLIV_ObjectTypeCode2ObjectTypeName(t)); return 0;
  }
  switch (t) {
    case SO_type: return PLIV_InitializeColPlaneShell_SO(ado, plane) ? 1 : 0;
    case VO_type: return PLIV_InitializeColPlaneShell_VO(ado, plane) ? 1 : 0;
    case TRACT_type: return PLIV_InitializeColPlaneShell_TDO(ado, plane) ? 1 : 0;
    case MASK_type: return PLIV_InitializeColPlaneShell_MDO(ado, plane) ? 1 : 0;
    // Here default means a graph link, the one type left after the first switch. A type newly
    // admitted above needs its own case here, or it would be treated as a graph link.
    default: return PLIV_InitializeColPlaneShell_GLDO(ado, plane) ? 1 : 0;
  }
}

void PLIV_cb_ColPlane_NewOrder(void *ado) {
  PLIV_ARROW_TEXT_FIELD *AF = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  if (!field_and_plane(ado, PLIV_CONT_ARROW_ORDER, &AF, &plane)) return;
  // Orders are whole numbers, so the field's float is cut before the comparison: 2.7 becomes 2 and
  // changes nothing on a plane already at order 2.
  const int order = static_cast<int>(AF->value);
  if (order == plane->PlaneOrder) return;
  g_set.new_order(ado, nullptr, order, 1);
}

void PLIV_cb_ColPlane_NewOpacity(void *ado) {
  // The last argument withholds the plane, so the setter gets null; the dimming, gain and alpha
  // fields below pass the current plane along.
  float_field(ado, PLIV_CONT_ARROW_OPACITY, &PLIV_OVERLAYS::GlobalOpacity, &PLIV_ColPlaneSetters::new_opacity, false);
}
void PLIV_cb_ColPlane_NewDimFact(void *ado) {
  float_field(ado, PLIV_CONT_ARROW_DIM, &PLIV_OVERLAYS::DimFact, &PLIV_ColPlaneSetters::new_dim_fact, true);
}
void PLIV_cb_ColPlane_NewNodeRadGain(void *ado) {
  float_field(ado, PLIV_CONT_ARROW_NODE_RAD_GAIN, &PLIV_OVERLAYS::NodeRadGain, &PLIV_ColPlaneSetters::new_node_rad_gain,
              true);
}
void PLIV_cb_ColPlane_NewEdgeThickGain(void *ado) {
  float_field(ado, PLIV_CONT_ARROW_EDGE_THICK_GAIN, &PLIV_OVERLAYS::EdgeThickGain,
              &PLIV_ColPlaneSetters::new_edge_thick_gain, true);
}
void PLIV_cb_ColPlane_NewAlphaThresh(void *ado) {
  float_field(ado, PLIV_CONT_ARROW_ALPHA_THRESH, &PLIV_OVERLAYS::AlphaThresh, &PLIV_ColPlaneSetters::new_alpha_thresh,
              true);
}

// The mask gray belongs to the tract object and not to a plane, so this reads the tract's own
// record and also works when no plane is current.
void PLIV_cb_Tract_NewGray(void *ado) {
  PLIV_TRACT_AUX *T = ado != nullptr ? PLIV_ADO_TSaux(ado) : nullptr;
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (T == nullptr || c == nullptr || c->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY] == nullptr) return;
  const float v = c->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY]->value;
  if (v == T->MaskGray) return;
  g_set.tract_new_gray(ado, v, 1);
}

void PLIV_cb_ColPlaneShow_toggled(Widget, XtPointer, XtPointer) {
  static const char FuncName[] = "PLIV_cb_ColPlaneShow_toggled";
  PLIV_S_Warn("Obsolete, do not call me!");
}

void PLIV_cb_ColPlaneShowOneFore_toggled(Widget, XtPointer ado, XtPointer) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  // Needs a current plane, unlike the two graph toggles below, which need only the controller.
  if (c == nullptr || c->curColPlane == nullptr) return;
  g_set.show_one_fore(ado, toggle_state(c->ShowOneForeToggle));
}

void PLIV_cb_GDSET_ShowBundles_toggled(Widget, XtPointer ado, XtPointer) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c != nullptr) g_set.show_bundles(ado, toggle_state(c->ShowBundlesToggle));
}

void PLIV_cb_GDSET_ShowUncon_toggled(Widget, XtPointer ado, XtPointer) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c != nullptr) g_set.show_uncon(ado, toggle_state(c->ShowUnconToggle));
}

// Hides or shows the dataset frame and the colour map frame. Widgets are tested before use because
// a controller may lack either. The shared state flips at the end of each press that finds a
// controller, even if no frame had to change.
void PLIV_cb_ToggleManagementColPlaneWidget(Widget, XtPointer ado, XtPointer) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return;
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  Widget dset = c->ColPlaneFrame, map = c->DsetMapFrame;
  if (hidden_state > 0) {
    if (dset != nullptr && XtIsManaged(dset)) XtUnmanageChild(dset);
    if (map != nullptr && XtIsManaged(map)) {
      XtUnmanageChild(map);
      // The map frame's parent goes along with it, so hiding and showing must treat the two as a
      // pair.
      XtUnmanageChild(XtParent(map));
    }
  } else {
    // The map frame comes back only for a current plane that has a use for it: not one with the
    // "explicit" map, nor one on a label dataset. A plane without a map name or dataset link
    // passes those tests.
    if (plane != nullptr && map != nullptr && !XtIsManaged(map) &&
        (plane->cmapname == nullptr || std::strcmp(plane->cmapname, "explicit") != 0) &&
        (plane->dset_link == nullptr || !PLIV_is_Label_dset(plane->dset_link, nullptr))) {
      XtManageChild(XtParent(map));
      XtManageChild(map);
    }
    if (dset != nullptr) XtManageChild(dset);
    // Only a realized shell has a window to raise; XtWindow gives none before that.
    if (c->TLS != nullptr && XtIsRealized(c->TLS)) XMapRaised(XtDisplay(c->TLS), XtWindow(c->TLS));
  }
  hidden_state = -hidden_state;
}

void PLIV_cb_Dset_Load(Widget w, XtPointer ado, XtPointer) {
  PLIV_QueueFileDialogCommand(w, ado, SE_OpenDsetFileSelection, "PLIV_cb_Dset_Load");
}

void PLIV_cb_ColPlane_Load(Widget w, XtPointer ado, XtPointer) {
  PLIV_QueueFileDialogCommand(w, ado, SE_OpenColFileSelection, "PLIV_cb_ColPlane_Load");
}

void PLIV_cb_ColPlane_Delete(Widget, XtPointer, XtPointer) {}

// Opens the controller of each object that has one and is not yet open. When more than ten were
// opened, the shared notebook is turned back to its first page.
void PLIV_cb_AllConts(Widget w, XtPointer, XtPointer) {
  // Waits until the server has handled all earlier requests; False keeps the queued events.
  if (w != nullptr) XSync(XtDisplay(w), False);
  int opened = 0;
  for (int i = 0; i < PLIVg_N_DOv && PLIVg_DOv != nullptr; ++i) {
    void *ado = PLIVg_DOv[i].OP;
    const char *label = ado != nullptr ? PLIV_ADO_Label(ado) : nullptr;
    // The squares that mark clipping planes are objects too, known only by their label, and get no
    // controller window here.
    if (label != nullptr && std::strstr(label, "clippingPlaneIdentificationSquare_") != nullptr) continue;
    if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr || PLIV_ADO_Cont_Window(ado)) continue;
    ++opened;
    PLIV_viewSurfaceCont(nullptr, ado, nullptr);
  }
  if (opened > 10 && PLIVg_CF != nullptr && PLIVg_CF->X != nullptr) {
    // True discards the events still waiting in the queue, user input included, so this is kept to
    // the case of many new windows.
    if (w != nullptr) XSync(XtDisplay(w), True);
    PLIV_SetSurfContPageNumber(PLIVg_CF->X->SharedContNotebook, 1);
  }
}

void PLIV_cb_SurfCont_SwitchColPlane(Widget, XtPointer ado, XtPointer) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  // Only refreshes a list that exists already; it does not create one.
  if (c == nullptr || c->ChooserList == nullptr) return;
  PLIV_RefreshDsetList(ado);
}

// Handles a choice in the switch list: makes the chosen plane current through the setter table,
// closes the list if the event asks for it, then matches the toggles to the plane.
void PLIV_cb_SelectSwitchColPlane(Widget w, XtPointer ado, XtPointer call) {
  static const char FuncName[] = {"PLIV_cb_SelectSwitchColPlane"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  auto *SL = c != nullptr ? static_cast<PLIV_ScrolledList *>(c->ChooserList) : nullptr;
  if (SL == nullptr) {
    PLIV_S_Err("NULL LW!");
    return;
  }
  bool close = false;
  // A negative choice means that no entry was picked; the close request is reported separately and
  // is honoured either way.
  const int choice = PLIV_GetListIchoice(static_cast<XmListCallbackStruct *>(call), SL, &close);
  // The list keeps the chosen row (1-based) as its last position: the
  // entry's index (0-based, the last entry at the top) selected another
  // row when the list was shown again.
  if (choice >= 0 && !g_set.select_plane(ado, choice)) PLIV_S_Err("I guess failure was an option.");
  if (close) PLIV_cb_CloseSwitchColPlane(w, SL, nullptr);
  // Comes last and looks the current plane up anew, so the toggles follow the plane just chosen,
  // or the old one if nothing changed.
  PLIV_SurfCont_SyncPlaneToggles(ado, PLIV_ADO_CurColPlane(ado));
}

// The client data is the list itself and not the object, unlike in the callbacks above.
void PLIV_cb_CloseSwitchColPlane(Widget, XtPointer list, XtPointer) {
  PLIV_HideScrolledList(static_cast<PLIV_ScrolledList *>(list));
}

namespace {

bool make_entry_current(void *ado, int index) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  auto *SL = c != nullptr ? static_cast<PLIV_ScrolledList *>(c->ChooserList) : nullptr;
  if (SL != nullptr && SL->Entries != nullptr && index < SL->Entries->N_Entries) {
    auto *plane = static_cast<PLIV_OVERLAYS *>(SL->Entries->Objects[index]);
    // The plane becomes current before the panel is filled, so code that asks for the current
    // plane during the filling gets the new one.
    c->curColPlane = plane;
    PLIV_InitializeColPlaneShell(ado, plane);
  }
  return true;
}

}  // namespace
