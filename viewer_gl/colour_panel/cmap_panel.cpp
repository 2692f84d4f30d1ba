// Panel records of the controllers and the threshold block.
#include "viewer_gl/colour_panel/cmap_panel.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/option_toggles.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

// Panel records by controller; an entry goes with the panel's form.
std::map<PLIV_X_SurfCont *, std::unique_ptr<PLIV_CmapPanel>> &panels() {
  // Constructed on the first call and shared by every lookup, insertion and erase below. An entry
  // owns its record, so erasing the entry deletes the panel.
  static std::map<PLIV_X_SurfCont *, std::unique_ptr<PLIV_CmapPanel>> m;
  return m;
}

// Runs when the panel's form is destroyed. It clears the controller's pointers first and erases
// the record last, because the erase runs the panel's destructor and leaves any PLIV_CmapPanel
// pointer a caller kept dangling. With the entry gone, a later PLIV_CreateThresholdBlock starts
// from a fresh record.
void on_form_destroyed(Widget, XtPointer cont, XtPointer) {
  auto it = panels().find(static_cast<PLIV_X_SurfCont *>(cont));
  if (it == panels().end()) return;
  // The widgets the controller record points at went with the form (the
  // panel's own records go with the panel).
  auto *c = static_cast<PLIV_X_SurfCont *>(cont);
  // True says that the widget tree is already going, so the menu record is released without taking
  // down its list window.
  PLIV_ReleaseColumnSelector(&c->SwitchCmapMenu, true);
  c->AlphaOpacityFalloffToggle = c->BoxOutlineThreshToggle = nullptr;
  c->AbsThreshToggle = c->SymIrangeToggle = c->ShowZeroToggle = nullptr;
  c->IntToggle = c->ThrToggle = c->BrtToggle = nullptr;
  // This has to come before CmapArea is cleared, since the test reads it: the renderer is detached
  // only when the controller still has a drawing area.
  if (c->CmapRender != nullptr && c->CmapArea != nullptr) c->CmapRender->CmapWidget = nullptr;
  c->CmapArea = nullptr;
  panels().erase(it);
}

// Motif updates the toggle before calling its value-changed callbacks, so the state read here is
// the new one.
void on_alpha_toggled(Widget w, XtPointer ado, XtPointer) {
  PLIV_AlphaOpacityFalloffToggled(ado, XmToggleButtonGetState(w) != 0);
}
void on_box_toggled(Widget w, XtPointer ado, XtPointer) {
  PLIV_BoxOutlineThreshToggled(ado, XmToggleButtonGetState(w) != 0);
}

}  // namespace

PLIV_CmapPanel::~PLIV_CmapPanel() {
  // The comma expression deletes the field and then nulls its slot; deleting a null slot does
  // nothing, so unused selectors need no test.
  for (PLIV_ARROW_TEXT_FIELD *&f : SwitchField) delete f, f = nullptr;
  for (PLIV_MENU_WIDGET *&m : SwitchMenu) PLIV_ReleaseColumnSelector(&m, true);
  for (PLIV_MENU_WIDGET **m : {&LinkModeMenu, &CmapModeMenu, &CoordBiasMenu}) PLIV_ReleaseColumnSelector(m, true);
}

PLIV_CmapPanel *PLIV_ContCmapPanel(PLIV_X_SurfCont *c, bool create) {
  if (c == nullptr) return nullptr;
  auto it = panels().find(c);
  // The map holds owning pointers, so a record keeps its address while other controllers' panels
  // are added or removed.
  if (it != panels().end()) return it->second.get();
  if (!create) return nullptr;
  return (panels()[c] = std::make_unique<PLIV_CmapPanel>()).get();
}

PLIV_TABLE_FIELD *PLIV_ContTable(PLIV_X_SurfCont *c, const char *name) { return PLIV_SurfCont_Table(c, name); }

Widget PLIV_CreateThresholdBlock(Widget parent, void *ado) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (parent == nullptr || c == nullptr) return nullptr;
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, true);
  // A repeated call returns the existing form and ignores the new parent, so nothing is built or
  // registered twice.
  if (P->opts_form) return P->opts_form;
  P->opts_form = XtVaCreateWidget("form", xmFormWidgetClass, parent, nullptr);
  // The client data is the controller, not ado, because the controller is the key of the panel
  // map.
  XtAddCallback(P->opts_form, XmNdestroyCallback, on_form_destroyed, c);
  P->opts_rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, P->opts_form, XmNpacking, XmPACK_TIGHT,
                                XmNorientation, XmHORIZONTAL, XmNmarginHeight, 0, XmNmarginWidth, 0, XmNleftAttachment,
                                XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
  Widget thr_rc =
      XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, P->opts_rc, XmNpacking, XmPACK_TIGHT, XmNorientation,
                       XmVERTICAL, XmNmarginHeight, 0, XmNmarginWidth, 0, XmNwidth, 70, XmNheight, 300, nullptr);
  // The alpha-threshold and box-outline toggles, for surfaces only.
  Widget ab_rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, thr_rc, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                  XmHORIZONTAL, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  // The object is read through an int pointer, so ado must begin with its integer type code; 1 is
  // a surface. Both toggles are made for every kind and only their sensitivity differs.
  const bool surface = *static_cast<int *>(ado) == 1;
  c->AlphaOpacityFalloffToggle = XtVaCreateManagedWidget("A", xmToggleButtonWidgetClass, ab_rc, nullptr);
  XtAddCallback(static_cast<Widget>(c->AlphaOpacityFalloffToggle), XmNvalueChangedCallback, on_alpha_toggled, ado);
  c->BoxOutlineThreshToggle = XtVaCreateManagedWidget("B", xmToggleButtonWidgetClass, ab_rc, nullptr);
  XtAddCallback(static_cast<Widget>(c->BoxOutlineThreshToggle), XmNvalueChangedCallback, on_box_toggled, ado);
  for (PLIV_Widget t : {c->AlphaOpacityFalloffToggle, c->BoxOutlineThreshToggle}) {
    // The select colour is taken from the toggle's own foreground, so the set indicator matches
    // its text.
    Pixel fg = 0;
    XtVaGetValues(static_cast<Widget>(t), XmNforeground, &fg, nullptr);
    XtVaSetValues(static_cast<Widget>(t), XmNselectColor, fg, XmNsensitive, surface ? True : False, nullptr);
  }
  PLIV_RegisterMappingHelp(static_cast<Widget>(c->AlphaOpacityFalloffToggle), ado, "AlphaOpacityFalloff_tb");
  PLIV_RegisterMappingHelp(static_cast<Widget>(c->BoxOutlineThreshToggle), ado, "BoxOutlineThresh_tb");
  XtManageChild(ab_rc);
  PLIV_TABLE_FIELD *cell = PLIV_ContTable(c, "SetThrScaleTable");
  // The table is built only when the controller has this table record and its Cells is still null;
  // otherwise the block goes on without creating one.
  if (cell && cell->Cells == nullptr) {
    const int widths[] = {6};
    const char *row_hints[] = {"Threshold Value (append 'p' to set by p value, '%' to set by percentile)"};
    const char *row_helps[] = {
        "Set/Get the threshold value.\n"
        "When the threshold column carries statistical parameters, a value followed by 'p' (as in 0.001p) "
        "sets the threshold whose p-value is the one given.\n"
        "A value followed by '%' (as in 25%) sets the threshold at that percentile of the threshold column."};
    const std::string name = PLIV_MappingHelpName(ado, "ThrVal");
    PLIV_CreateTable(thr_rc, 1, 1, name.c_str(), nullptr, nullptr, row_hints, nullptr, row_helps, nullptr, widths, True,
                     PLIV_VT_FLOAT, PLIV_cb_SetScaleThr, ado, nullptr, nullptr, nullptr, nullptr, cell);
  }
  // The scale works in whole positions from 0 to 255, not in threshold units, so its own value
  // display is off and the cell shows the threshold. The cast on the user data passes a
  // pointer-sized zero, which the variable argument list needs.
  P->ThrScale = XtVaCreateManagedWidget("Thr.", xmScaleWidgetClass, thr_rc, XmNorientation, XmVERTICAL, XmNminimum, 0,
                                        XmNmaximum, 255, XmNvalue, 0, XmNscaleMultiple, 5, XmNheight, 300, XmNuserData,
                                        reinterpret_cast<XtPointer>(intptr_t{0}), XmNshowValue, False, nullptr);
  // Motif calls the drag callback repeatedly while the slider moves and the value-changed callback
  // once it is released, so the threshold is not applied at each step of a drag.
  XtAddCallback(P->ThrScale, XmNdragCallback, PLIV_cb_set_threshold_label, ado);
  XtAddCallback(P->ThrScale, XmNvalueChangedCallback, PLIV_cb_set_threshold, ado);
  // The newline in the text becomes a separator, which gives the label two lines.
  XmString s = XmStringCreateLtoR(const_cast<char *>("p [N/A]\nq [N/A]"), XmFONTLIST_DEFAULT_TAG);
  P->ThrStatLabel =
      XtVaCreateManagedWidget("font8", xmLabelWidgetClass, thr_rc, XmNlabelString, s, XmNwidth, 70, nullptr);
  // The label widget keeps its own copy of the string, so this one is freed here.
  XmStringFree(s);
  PLIV_RegisterMappingHelp(P->ThrScale, ado, "Cmap->scale");
  PLIV_RegisterMappingHelp(P->ThrStatLabel, ado, "Cmap->pval");
  // The containers were created unmanaged and are managed from the inside out once their children
  // exist, so the layout is not renegotiated for each child added.
  XtManageChild(thr_rc);
  XtManageChild(P->opts_rc);
  XtManageChild(P->opts_form);
  return P->opts_form;
}

PLIV_OVERLAYS *PLIV_ColPlane_Contralateral(void *ado, PLIV_OVERLAYS *plane, void **twin) {
  *twin = nullptr;
  // The order of the tests matters: ado is checked for null before its type is read, and the type
  // must be 1 before the cast to a surface below.
  if (ado == nullptr || *static_cast<int *>(ado) != 1 || plane == nullptr || plane->dset_link == nullptr)
    return nullptr;
  // A surface outside any group has no contralateral partner.
  if (static_cast<PLIV_SurfaceObject *>(ado)->Group == nullptr) return nullptr;
  PLIV_SurfaceObject *SOcp = nullptr;
  PLIV_OVERLAYS *found = PLIV_Contralateral_overlay(plane, static_cast<PLIV_SurfaceObject *>(ado), &SOcp);
  // The partner surface is handed out only together with a plane, so a null result always comes
  // with a null *twin, even if the search had set SOcp.
  if (found != nullptr) *twin = SOcp;
  return found;
}
