// The per-kind initialisers of a controller's colour-plane blocks and the
// refresh of related surfaces' controllers.
// The viewer records come before the X headers, which define one of their
// field names as a macro.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/string_fields.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/colour/colour_plane_lists.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_windows.h"

// X and Motif after the viewer records.
#include <Xm/TextF.h>

#include "viewer_gl/controls/table_widget.h"

namespace {

const char FuncName[] = {"PLIV_InitializeColPlaneShell"};

PLIV_TABLE_FIELD *label_table(PLIV_X_SurfCont *K) { return PLIV_SurfCont_Table(K, "ColPlaneLabelTable"); }

// Text into cell (i, j) of a built table: the stored copy and the widget.
void write_cell(PLIV_TABLE_FIELD *TF, int i, int j, const char *text) {
  // A null table, one without cells yet, or a row or column past its end drops the write quietly.
  // The upper ends alone are tested, so i and j must not be negative.
  if (TF == nullptr || TF->Cells == nullptr || i >= TF->N_Rows || j >= TF->N_Cols) return;
  // Cells are numbered column by column. In the two-row surface table the plane label at (0, 1) is
  // 1 * 2 + 0 = 2 and the parent label at (1, 1) is 3; in a one-row table the label at (0, 1) is
  // cell 1.
  PLIV_TableF_SetText(TF, j * TF->N_Rows + i, text);
}

// Changes what is shown and leaves AF->value alone, so a field blanked with "-" still holds its
// last number.
void field_text(PLIV_ARROW_TEXT_FIELD *AF, const char *text) {
  if (AF != nullptr && AF->textfield != nullptr) XmTextFieldSetString(AF->textfield, const_cast<char *>(text));
}

// An arrow field's value and its text in the format (one number).
void field_value(PLIV_ARROW_TEXT_FIELD *AF, float value, bool integer) {
  if (AF == nullptr) return;
  // The number is stored before the text, and even when the field has no text widget. It keeps its
  // precision: an opacity of 0.86 is shown as "0.9" while the value stays 0.86.
  AF->value = value;
  char buf[32];
  if (integer)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%.1f", value);
  field_text(AF, buf);
}

void switch_field(PLIV_X_SurfCont *K) {
  // A page number has a meaning only when the controllers share one notebook; with separate
  // windows the Switch field is left as it is.
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr || !PLIVg_CF->X->UseSameSurfCont) return;
  const int page = PLIV_PageWidgetToNumber(PLIVg_CF->X->SharedContNotebook, K->NotebookPage);
  field_value(K->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE], static_cast<float>(page), true);
}

// The plane's label in the Lbl field, as the Switch Dset list names it.
// Departs from the label alone: datasets of one file name from two folders
// read alike there after a choice, and nobody could tell which was shown.
std::string shown_label(void *ado, const PLIV_OVERLAYS *P) {
  return P->Label != nullptr ? PLIV_PlaneShownLabel(ado, P) : "";
}

// The controller of ado, or null after the error.
PLIV_X_SurfCont *controller(void *ado) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) PLIV_S_Err("NULL input, what gives?");
  return K;
}

// Graph links, tracts, masks and volumes; alpha: the volume's field.
bool init_other(void *ado, PLIV_OVERLAYS *P, bool alpha) {
  PLIV_X_SurfCont *K = controller(ado);
  if (K == nullptr) return false;
  if (K->ColPlaneFrame == nullptr) {
    if (P != nullptr) K->curColPlane = P;
    return true;
  }
  if (P == nullptr) {
    write_cell(label_table(K), 0, 1, "-");
    field_text(K->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE], "-");
    field_text(K->ArrowFields[alpha ? PLIV_CONT_ARROW_ALPHA_THRESH : PLIV_CONT_ARROW_DIM], "-");
    return true;
  }
  write_cell(label_table(K), 0, 1, shown_label(ado, P).c_str());
  if (alpha) field_value(K->ArrowFields[PLIV_CONT_ARROW_ALPHA_THRESH], P->AlphaThresh, false);
  // Set before the hooks run: fill_xhair_widgets gets just the object, so a filler that looks up
  // the current plane through the controller must find the new one already there.
  K->curColPlane = P;
  PLIV_controller_panel_hooks().fill_xhair_widgets(ado);
  switch_field(K);
  PLIV_controller_panel_hooks().fill_cmap_widgets(ado, P);
  return true;
}

}  // namespace

bool PLIV_InitializeColPlaneShell_SO(void *ado, PLIV_OVERLAYS *P) {
  PLIV_X_SurfCont *K = controller(ado);
  if (K == nullptr) return false;
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  if (K->ColPlaneFrame == nullptr) {
    if (P != nullptr) K->curColPlane = P;
    return true;
  }
  PLIV_TABLE_FIELD *LT = label_table(K);
  if (P == nullptr) {
    write_cell(LT, 0, 1, "-");
    write_cell(LT, 1, 1, "-");
    for (int slot : {PLIV_CONT_ARROW_SWITCH_PAGE, PLIV_CONT_ARROW_ORDER, PLIV_CONT_ARROW_OPACITY, PLIV_CONT_ARROW_DIM})
      field_text(K->ArrowFields[slot], "-");
    return true;
  }
  // The parent surface named by the dataset, or the surface itself.
  const PLIV_SurfaceObject *parent = nullptr;
  // Any link may be missing: a plane without a dataset, a dataset without its group, or a group
  // without the parent attribute leaves parent null and leads to the fallback below.
  NI_group *ngr = P->dset_link != nullptr ? P->dset_link->ngr : nullptr;
  const char *parent_id = ngr != nullptr ? NI_get_attribute(ngr, "domain_parent_idcode") : nullptr;
  if (parent_id != nullptr)
    parent = static_cast<const PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(parent_id, PLIVg_DOv, PLIVg_N_DOv));
  // The id could name an object of another kind, so the type is checked before a surface field is
  // read. After this block parent is not null; at worst it is the surface itself.
  if (parent == nullptr || PLIV_ADO_type(const_cast<PLIV_SurfaceObject *>(parent)) != SO_type) {
    const char *label = ngr != nullptr ? NI_get_attribute(ngr, "label") : nullptr;
    char msg[512];
    std::snprintf(msg, sizeof msg, "No domain parent for dset %s found.\nProceeding with next best option.",
                  label != nullptr ? label : "(null)");
    PLIV_SL_Warn("%s", msg);
    parent = SO;
  }
  const std::string shown = shown_label(ado, P);
  const char *plane_label = shown.c_str();
  const char *parent_label = parent->Label != nullptr ? parent->Label : "";
  // The two full lengths are summed, before the parent label is cut to 40: 200 and 76 make 276 and
  // put the warning in both cells, while 200 and 75 still pass.
  if (std::strlen(plane_label) + std::strlen(parent_label) > 275) {
    PLIV_SL_Warn("Surface Labels too long!");
    write_cell(LT, 0, 1, "Surface Labels too long!");
    write_cell(LT, 1, 1, "Surface Labels too long!");
  } else {
    write_cell(LT, 0, 1, plane_label);
    // The result is a heap copy that has to be freed here. If it is null the full label is shown,
    // and freeing null does nothing.
    char *shown = PLIV_truncate_string(parent_label, 40);
    write_cell(LT, 1, 1, shown != nullptr ? shown : parent_label);
    std::free(shown);
  }
  switch_field(K);
  field_value(K->ArrowFields[PLIV_CONT_ARROW_ORDER], static_cast<float>(P->PlaneOrder), true);
  field_value(K->ArrowFields[PLIV_CONT_ARROW_OPACITY], P->GlobalOpacity, false);
  // With mapping options present the dimming shown is their BrightFact; a plane without them has
  // it in DimFact.
  field_value(K->ArrowFields[PLIV_CONT_ARROW_DIM], P->OptScl != nullptr ? P->OptScl->BrightFact : P->DimFact, false);
  K->curColPlane = P;
  PLIV_Set_Menu_Widget(K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], PLIV_ShowMode2ShowModeMenuItem(P->ShowMode));
  // The toggle concerns foreground planes, so it is greyed out while a background plane is shown.
  if (K->ShowOneForeToggle != nullptr) XtSetSensitive(K->ShowOneForeToggle, P->isBackGrnd ? False : True);
  PLIV_controller_panel_hooks().fill_xhair_widgets(ado);
  PLIV_controller_panel_hooks().fill_cmap_widgets(ado, P);
  return true;
}

bool PLIV_InitializeColPlaneShell_GLDO(void *ado, PLIV_OVERLAYS *P) { return init_other(ado, P, false); }
bool PLIV_InitializeColPlaneShell_TDO(void *ado, PLIV_OVERLAYS *P) { return init_other(ado, P, false); }
bool PLIV_InitializeColPlaneShell_MDO(void *ado, PLIV_OVERLAYS *P) { return init_other(ado, P, false); }
bool PLIV_InitializeColPlaneShell_VO(void *ado, PLIV_OVERLAYS *P) { return init_other(ado, P, true); }

bool PLIV_InitializeColPlaneShell_CO(void *ado, PLIV_OVERLAYS *) {
  if (controller(ado) == nullptr) return false;
  PLIV_S_Err("Place Holder, nothing yet. See comparable functions for _VO and _SO");
  return false;
}

// Takes the current plane from ado's controller, walks the object list and refills the matching
// controllers through the general initialiser, so an installed filler serves them too.
bool PLIV_UpdateColPlaneShellAsNeeded(void *ado) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) return false;
  const int t = PLIV_ADO_type(ado);
  switch (t) {
    case VO_type:
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type:
    case CDOM_type: return true;
    case GDSET_type: PLIV_S_Warn("This should not happen in this modern day and age"); return true;
    case SO_type: break;
    default: PLIV_S_Err("Nothing to do with %s\n", PLIV_ObjectTypeCode2ObjectTypeName(t)); return false;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  for (int i = 0; i < PLIVg_N_DOv && PLIVg_DOv != nullptr; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type || PLIVg_DOv[i].OP == ado) continue;
    auto *S2 = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (!PLIV_isRelated_SO(S2, SO, 1)) continue;
    PLIV_X_SurfCont *K2 = PLIV_ADO_Cont(S2);
    // A controller shared with ado is no second panel to refresh, an unbuilt one has no fields to
    // fill, and one showing another plane does not display the values that changed.
    if (K2 == nullptr || K2 == K || K2->ColPlaneFrame == nullptr || K2->curColPlane != K->curColPlane) continue;
    PLIV_InitializeColPlaneShell(S2, static_cast<PLIV_OVERLAYS *>(K2->curColPlane));
  }
  return true;
}

void PLIV_install_colour_plane_shell_refresh(void) {
  // The record is copied, changed in one member and installed again, so the other operations stay.
  // Installing a fresh record afterwards would replace this member.
  PLIV_ColourBarWidgetOps ops = PLIV_colour_bar_widget_ops();
  ops.update_linked_controllers = [](void *ado) { PLIV_UpdateColPlaneShellAsNeeded(ado); };
  PLIV_install_colour_bar_widget_ops(ops);
}
