/*
 * Changes a numeric parameter of the current colour plane and carries the change through to
 * colours, display and panel fields. The float parameters share two routines: set_float_one stores
 * the value and runs the follow-up on one object, and set_float_all calls it and then, for some
 * parameters, repeats it on the twin surface. Stacking order has its own pair, because a plane
 * reaches its order by single moves, while the tract gray belongs to the object and not to a
 * plane. All plane setters first pass through current_or_refuse, so they act on the current plane
 * alone.
 */
#include "viewer/colour_bar/colour_plane_parameters.h"

#include <cmath>
#include <cstdio>

#include "surface/colour/interactive_colouring.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/dataset_load_hooks.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

// The parameters of the float family.
enum class Param { Opacity, Dim, AlphaThresh, NodeRadGain, EdgeThickGain };

// What set_float_one and set_float_all need to know about a parameter beyond its follow-up; a new
// Param needs a row in info() and a case in set_float_one.
struct ParamInfo {
  int field;             // slot of ArrowFields
  bool contralateral;    // repeated on the twin
  const char *sad_note;  // all-objects message when the one-object setter fails
};

// EdgeThickGain leaves the switch and takes the last return, so the function returns a row on
// every path.
ParamInfo info(Param p) {
  switch (p) {
    case Param::Opacity: return {PLIV_CONT_ARROW_OPACITY, true, "Returning on a sad note"};
    case Param::Dim: return {PLIV_CONT_ARROW_DIM, true, "Non son pagliaccio"};
    case Param::AlphaThresh: return {PLIV_CONT_ARROW_ALPHA_THRESH, true, "Non son pagliaccio"};
    case Param::NodeRadGain: return {PLIV_CONT_ARROW_NODE_RAD_GAIN, false, "Non son pagliaccio"};
    case Param::EdgeThickGain: break;
  }
  return {PLIV_CONT_ARROW_EDGE_THICK_GAIN, false, "Non son pagliaccio"};
}

// Sets the field's number and its text together. as_int must agree with format, since snprintf
// reads an int for "%d" and a double for "%.2f". 64 characters hold even the largest float: 39
// digits, point, two decimals, sign and terminator make 44.
void write_back(PLIV_ARROW_TEXT_FIELD *field, float v, const char *format, bool as_int) {
  if (field == nullptr) return;
  field->value = v;
  char text[64];
  if (as_int)
    std::snprintf(text, sizeof text, format, static_cast<int>(v));
  else
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
  PLIV_CB_SetText(field->textfield, text);
}

void linked_controllers(void *ado) { PLIV_colour_bar_widget_ops().update_linked_controllers(ado); }

// The current plane when P is it (or P is null); null otherwise, after the
// message when P is another plane.
PLIV_OVERLAYS *current_or_refuse(void *ado, PLIV_OVERLAYS *P, const char *message, const char *FuncName) {
  if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr) return nullptr;
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  // P is resolved here and returned, so callers must go on with the result and not with the
  // pointer they passed in.
  if (P == nullptr) P = cur;
  if (P == nullptr) return nullptr;
  if (P != cur) {
    PLIV_S_Err("%s", message);
    return nullptr;
  }
  return P;
}

// Stores the value first, then updates linked controllers, recolours where the parameter needs it
// and remixes; the field is written last. The remix must follow PLIV_ColorizePlane, or the display
// would be mixed from the old colours.
int set_float_one(Param p, void *ado, PLIV_OVERLAYS *P, float v, int from_field, const char *FuncName) {
  P = current_or_refuse(ado, P, "Will need to switch current plane. Not ready for this", FuncName);
  if (P == nullptr) return 0;
  switch (p) {
    case Param::Opacity:
      // Opacity and the alpha threshold need no recolouring of the plane, only a new remix.
      P->GlobalOpacity = v;
      linked_controllers(ado);
      PLIV_Remixedisplay(ado);
      break;
    case Param::Dim:
      P->DimFact = v;
      // The colouring options hold their own copy of the dim factor; both are set before the plane
      // is recoloured.
      if (P->OptScl != nullptr) P->OptScl->BrightFact = v;
      linked_controllers(ado);
      PLIV_ColorizePlane(P);
      PLIV_Remixedisplay(ado);
      PLIV_CB_UpdateLabelField(ado);
      break;
    case Param::AlphaThresh:
      P->AlphaThresh = v;
      linked_controllers(ado);
      PLIV_Remixedisplay(ado);
      PLIV_CB_UpdateLabelField(ado);
      break;
    case Param::NodeRadGain:
      P->NodeRadGain = v;
      linked_controllers(ado);
      // The two size gains also flush the pick buffer, before the remix.
      PLIV_CB_FlushPickBuffer(ado);
      PLIV_ColorizePlane(P);
      PLIV_Remixedisplay(ado);
      PLIV_CB_UpdateLabelField(ado);
      break;
    case Param::EdgeThickGain:
      P->EdgeThickGain = v;
      linked_controllers(ado);
      PLIV_ColorizePlane(P);
      PLIV_CB_FlushPickBuffer(ado);
      PLIV_Remixedisplay(ado);
      PLIV_CB_UpdateLabelField(ado);
      break;
  }
  PLIV_ARROW_TEXT_FIELD *field = PLIV_ADO_Cont(ado)->ArrowFields[info(p).field];
  // A call from the field leaves its text as typed. Otherwise 0.333 is shown as "0.33" while
  // field->value keeps 0.333, so the comparison is made on the stored number and not on the text.
  if (!from_field && field != nullptr && !(field->value == v)) write_back(field, v, "%.2f", false);
  return 1;
}

using OneSetter = int (*)(void *, PLIV_OVERLAYS *, float, int);

// Step 5 of the all-objects setters: the twin's matching plane.
int repeat_on_twin(void *ado, PLIV_OVERLAYS *P, const char *FuncName, const auto &apply) {
  // No surface, no dataset or no twin means there is nothing to repeat, which is success.
  if (PLIV_ADO_type(ado) != SO_type || P->dset_link == nullptr) return 1;
  PLIV_SurfaceObject *S2 = nullptr;
  PLIV_OVERLAYS *P2 = PLIV_Contralateral_overlay(P, static_cast<PLIV_SurfaceObject *>(ado), &S2);
  if (P2 == nullptr || S2 == nullptr) return 1;
  // The one-object setters refuse a plane that is not current, so this is tested before apply is
  // called.
  if (P2 != PLIV_ADO_CurColPlane(S2)) {
    PLIV_S_Err("Don't have contralateral as cur colplane.\nThis should not happen under L/R yoked conditions.");
    return 0;
  }
  // A failure on the twin is only a warning: the result stays 1 because the first surface has
  // changed.
  if (!apply(S2, P2)) PLIV_S_Warn("Failed in contralateralization");
  return 1;
}

int set_float_all(Param p, OneSetter one, void *ado, PLIV_OVERLAYS *P, float v, int from_field, const char *FuncName) {
  // Resolving a null P here is needed for more than the message: repeat_on_twin reads
  // P->dset_link.
  P = current_or_refuse(ado, P, "Will need to switch to current plane first. Not ready for this", FuncName);
  if (P == nullptr) return 0;
  if (!one(ado, P, v, from_field)) {
    PLIV_S_Err("%s", info(p).sad_note);
    return 0;
  }
  if (!info(p).contralateral) return 1;
  // The twin gets from_field 0, since nobody typed into its field and it must be written. Calling
  // the one-object setter keeps the change from being repeated back on ado.
  return repeat_on_twin(ado, P, FuncName, [&](void *S2, PLIV_OVERLAYS *P2) { return one(S2, P2, v, 0) != 0; });
}

}  // namespace

// This and the four setters after it only choose the parameter and the function name that messages
// carry.
int PLIV_ColPlane_NewOpacity_one(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_one(Param::Opacity, ado, P, v, f, "PLIV_ColPlane_NewOpacity_one");
}
int PLIV_ColPlane_NewDimFact_one(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_one(Param::Dim, ado, P, v, f, "PLIV_ColPlane_NewDimFact_one");
}
int PLIV_ColPlane_NewAlphaThresh_one(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_one(Param::AlphaThresh, ado, P, v, f, "PLIV_ColPlane_NewAlphaThresh_one");
}
int PLIV_ColPlane_NewNodeRadGain_one(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_one(Param::NodeRadGain, ado, P, v, f, "PLIV_ColPlane_NewNodeRadGain_one");
}
int PLIV_ColPlane_NewEdgeThickGain_one(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_one(Param::EdgeThickGain, ado, P, v, f, "PLIV_ColPlane_NewEdgeThickGain_one");
}

// The all-objects forms pass their own one-object form along, which serves both ado and the twin.
int PLIV_ColPlane_NewOpacity(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_all(Param::Opacity, PLIV_ColPlane_NewOpacity_one, ado, P, v, f, "PLIV_ColPlane_NewOpacity");
}
int PLIV_ColPlane_NewDimFact(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_all(Param::Dim, PLIV_ColPlane_NewDimFact_one, ado, P, v, f, "PLIV_ColPlane_NewDimFact");
}
int PLIV_ColPlane_NewAlphaThresh(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_all(Param::AlphaThresh, PLIV_ColPlane_NewAlphaThresh_one, ado, P, v, f,
                       "PLIV_ColPlane_NewAlphaThresh");
}
// info() marks both size gains as not contralateral, so this setter and
// PLIV_ColPlane_NewEdgeThickGain stop after ado.
int PLIV_ColPlane_NewNodeRadGain(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_all(Param::NodeRadGain, PLIV_ColPlane_NewNodeRadGain_one, ado, P, v, f,
                       "PLIV_ColPlane_NewNodeRadGain");
}
int PLIV_ColPlane_NewEdgeThickGain(void *ado, PLIV_OVERLAYS *P, float v, int f) {
  return set_float_all(Param::EdgeThickGain, PLIV_ColPlane_NewEdgeThickGain_one, ado, P, v, f,
                       "PLIV_ColPlane_NewEdgeThickGain");
}

// Moves the plane one step at a time towards n and stops early when a step no longer changes its
// order, so any n is accepted and the plane ends as near to it as the stack allows.
int PLIV_ColPlane_NewOrder_one(void *ado, PLIV_OVERLAYS *P, int n, int from_field) {
  static const char FuncName[] = {"PLIV_ColPlane_NewOrder_one"};
  P = current_or_refuse(ado, P, "Will need to switch current plane. Not ready for this", FuncName);
  if (P == nullptr) return 0;
  const int old = P->PlaneOrder;
  int moves = 0;
  bool last_moved = false;
  if (n != old) {
    const bool up = n > old;
    const int wanted = up ? n - old : old - n;
    // From order 1 to n = 4, wanted is 3. If the first move gives 2 and the second leaves it at 2,
    // the loop ends with moves 1 and last_moved false, and the field will show 2.
    while (moves < wanted) {
      const int before = P->PlaneOrder;
      if (!(up ? PLIV_MovePlaneUp(ado, P->Name) : PLIV_MovePlaneDown(ado, P->Name))) {
        PLIV_RegisterMessage(PLIV_message_log(), up ? "Error in PLIV_MovePlaneUp." : "Error in PLIV_MovePlaneDown.",
                             FuncName, MLK_Error, MLA_Log);
        return 0;
      }
      // The mover can succeed without moving the plane, so the order itself is compared.
      last_moved = P->PlaneOrder != before;
      if (!last_moved) break;
      ++moves;
    }
  }
  // The plane-switch list shows the stacking order: refreshed when shown.
  PLIV_RefreshShownDsetList(ado);
  PLIV_ARROW_TEXT_FIELD *field = PLIV_ADO_Cont(ado)->ArrowFields[PLIV_CONT_ARROW_ORDER];
  int m = n;
  // Either n was already the order or the stack ended before n. The text is then set to the real
  // order even for a call from the field, because the number typed there may not have been
  // reached.
  if (!last_moved) {
    m = P->PlaneOrder;
    char text[32];
    std::snprintf(text, sizeof text, "%d", m);
    if (field != nullptr) PLIV_CB_SetText(field->textfield, text);
  }
  linked_controllers(ado);
  // Linked controllers are updated in either case, but without a move the displayed mix is
  // unchanged.
  if (moves > 0) PLIV_Remixedisplay(ado);
  if (!from_field && field != nullptr && static_cast<int>(field->value) != m)
    write_back(field, static_cast<float>(m), "%d", true);
  return 1;
}

int PLIV_ColPlane_NewOrder(void *ado, PLIV_OVERLAYS *P, int n, int from_field) {
  static const char FuncName[] = {"PLIV_ColPlane_NewOrder"};
  P = current_or_refuse(ado, P, "Will need to switch current plane. Not ready for this", FuncName);
  if (P == nullptr) return 0;
  if (!PLIV_ColPlane_NewOrder_one(ado, P, n, from_field)) {
    PLIV_S_Err("Returning on a sad note");
    return 0;
  }
  // The twin is sent to the same order n, counted from its own present order, not moved by the
  // same number of steps.
  return repeat_on_twin(ado, P, FuncName,
                        [&](void *S2, PLIV_OVERLAYS *P2) { return PLIV_ColPlane_NewOrder_one(S2, P2, n, 0) != 0; });
}

// Needs tract data and a controller, not a colour plane; other objects give 0 without a message.
// The gray is stored as given and takes effect in the remix, with no recolouring. The field is
// written back under the same rule as in set_float_one.
int PLIV_Tract_NewGray(void *ado, float v, int from_field) {
  PLIV_TRACT_AUX *aux = ado != nullptr ? PLIV_ADO_TSaux(ado) : nullptr;
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (aux == nullptr || K == nullptr) return 0;
  aux->MaskGray = v;
  PLIV_Remixedisplay(ado);
  PLIV_ARROW_TEXT_FIELD *field = K->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY];
  if (!from_field && field != nullptr && !(field->value == v)) write_back(field, v, "%.2f", false);
  return 1;
}
