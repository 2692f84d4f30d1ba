// What the viewer and its Surface Controller show of the cross hair, held
// against one rule: the cross hair, the focus, the controller's page and
// its Xhair Info name one shown surface and one node of it, with that
// node's value and a triangle that holds it; and a peer's cross-hair group
// as the README gives it.
//
// Include it after two_hemispheres.h.
#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "runtime/number_text.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/records/crosshair_record.h"
#include "viewer_gl/controllers/controller_pages.h"
#include "viewer_gl/surfaces/crosshair_markers.h"

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/table_widget.h"

#include <Xm/Label.h>

namespace two_hemispheres {

inline std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  return out;
}

inline std::string label_text(Widget w) {
  XmString s = nullptr;
  XtVaGetValues(w, XmNlabelString, &s, nullptr);
  char *t = s != nullptr ? static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                                XmOUTPUT_ALL))
                         : nullptr;
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  if (s != nullptr) XmStringFree(s);
  return out;
}

inline std::string name_of(const PLIV_SurfaceObject *SO) {
  return SO != nullptr && SO->Label != nullptr ? SO->Label : "no surface";
}

// The value the shown dataset holds at node n of SO; NaN when no dataset
// value is to be checked.
using NodeValue = std::function<double(const PLIV_SurfaceObject *, int)>;

// The controller's part of the rule for surface SO at node d (its window
// open): its page in front, its title, the label beside the Switch
// arrows and the Xhair Info; "" when all agree.
inline std::string controller_differs(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, int d, const NodeValue &value) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  // The controllers' shared window on the screen holds a page for SO.
  const PLIV_X_Shared *X = PLIVg_CF->X;
  const bool shared_open = X->UseSameSurfCont && X->SameSurfContOpen && X->SharedContShell != nullptr &&
                           mapped(static_cast<Widget>(X->SharedContShell));
  if (shared_open && (c == nullptr || !PLIV_ADO_Cont_Window(SO)))
    return "the open controller has no page for " + name_of(SO) + "\n";
  if (c == nullptr || !PLIV_ADO_Cont_Window(SO)) return "";
  std::string out;
  auto check = [&](const char *what, const std::string &got, const std::string &want) {
    if (got != want) out += std::string(what) + " shows \"" + got + "\", not \"" + want + "\"\n";
  };
  if (PLIV_SurfCont_GetcurDOp(c) != SO)
    return "the controller shows " + name_of(static_cast<PLIV_SurfaceObject *>(PLIV_SurfCont_GetcurDOp(c))) +
           ", not " + name_of(SO) + "\n";
  if (PLIVg_CF->X->UseSameSurfCont &&
      PLIV_isCurrentContPage(static_cast<Widget>(PLIVg_CF->X->SharedContNotebook), static_cast<Widget>(c->NotebookPage)) != 1)
    out += "the controller's page in front is not " + name_of(SO) + "'s\n";
  char *title = nullptr;
  XtVaGetValues(static_cast<Widget>(c->TLS), XtNtitle, &title, nullptr);
  check("the controller's title", title != nullptr ? title : "", "[" + name_of(SO) + "] Surface Controller");
  if (c->SwitchObjLabel != nullptr)
    check("the label beside the Switch arrows", label_text(static_cast<Widget>(c->SwitchObjLabel)),
          PLIV_ADO_CropLabel(SO, 40));
  PLIV_TABLE_FIELD *XT = PLIV_ContTable(c, "XhairTable"), *NT = PLIV_ContTable(c, "NodeTable"),
                   *FT = PLIV_ContTable(c, "FaceTable"), *DT = PLIV_ContTable(c, "DataTable");
  if (XT == nullptr || NT == nullptr || FT == nullptr || DT == nullptr || XT->Cells == nullptr ||
      NT->Cells == nullptr || FT->Cells == nullptr || DT->Cells == nullptr)
    return out + "no cross-hair fields\n";
  std::string coords;
  for (int k = 0; k < 3; ++k) coords += (k ? ", " : "") + std::string(format_float_compact_width(7, SO->NodeList[3 * d + k]));
  check("the Xhr field", text_of(XT->Cells[1]), PLIV_CompactTriplet(sv->Ch->Position));
  check("the Node field", text_of(NT->Cells[1]), std::to_string(d));
  check("the node's coordinates", text_of(NT->Cells[2]), coords);
  const int f = SO->SelectedFaceSet;
  check("the Tri field", text_of(FT->Cells[1]), std::to_string(f));
  if (f >= 0 && f < SO->N_FaceSet) {
    const int *t = SO->FaceSetList + 3 * f;
    check("the Tri field's nodes", text_of(FT->Cells[2]),
          std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]));
  }
  const double want = value ? value(SO, d) : NAN;
  if (!std::isnan(want)) {
    const std::string val = text_of(DT->Cells[1 * DT->N_Rows + 1]);
    char *end = nullptr;
    const double got = std::strtod(val.c_str(), &end);
    if (end == val.c_str() || std::fabs(got - want) > 0.01)
      out += "the Val field shows \"" + val + "\", not node " + std::to_string(d) + "'s " + std::to_string(want) + "\n";
  }
  return out;
}

// The whole rule; "" when it holds.  The cross hair lies on a shown
// surface, which is the one in focus; it sits at a node of that surface,
// its selected node, within a triangle's reach of it; the selected
// triangle holds the node (or there is none), and the outlined triangle is
// that one; the controller, when open, shows it all.
inline std::string one_surface_one_node(PLIV_SurfaceViewer *sv, const NodeValue &value = nullptr) {
  const PLIV_CrossHair *ch = sv->Ch;
  if (ch->ObjectIndex < 0 || ch->ObjectIndex >= PLIVg_N_DOv || PLIVg_DOv[ch->ObjectIndex].ObjectType != SO_type)
    return "the cross hair is on no surface (object " + std::to_string(ch->ObjectIndex) + ")\n";
  auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[ch->ObjectIndex].OP);
  std::string out;
  if (!PLIV_isRegisteredADO(sv, SO)) out += "the cross hair is on " + name_of(SO) + ", which is not shown\n";
  if (PLIV_SV_Focus_SO(sv) != SO)
    out += "the focus is on " + name_of(PLIV_SV_Focus_SO(sv)) + ", the cross hair on " + name_of(SO) + "\n";
  const int d = ch->DatumIndex;
  if (d < 0 || d >= SO->N_Node) return out + "the cross hair is on node " + std::to_string(d) + " of " + name_of(SO) + "\n";
  if (SO->SelectedNode != d)
    out += "the cross hair is on node " + std::to_string(d) + ", the selected node is " +
           std::to_string(SO->SelectedNode) + "\n";
  const float *p = SO->NodeList + 3 * d;
  const double far = std::hypot(ch->Position[0] - p[0], ch->Position[1] - p[1], ch->Position[2] - p[2]);
  if (far > 15) out += "the cross hair lies " + std::to_string(far) + " mm from node " + std::to_string(d) + "\n";
  const int f = SO->SelectedFaceSet;
  if (f >= SO->N_FaceSet) out += "the selected triangle " + std::to_string(f) + " is beyond the surface\n";
  if (f >= 0 && f < SO->N_FaceSet) {
    const int *t = SO->FaceSetList + 3 * f;
    if (t[0] != d && t[1] != d && t[2] != d)
      out += "the selected triangle " + std::to_string(f) + " does not hold node " + std::to_string(d) + "\n";
    if (SO->FaceSetMarker != nullptr) {
      const float *xyz = SO->VisX.Applied && SO->VisX.XformedCoords != nullptr ? SO->VisX.XformedCoords : SO->NodeList;
      for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 3; ++a)
          if (std::fabs(SO->FaceSetMarker->Corners[c][a] - xyz[3 * t[c] + a]) > 1e-3f) {
            out += "the outlined triangle is not triangle " + std::to_string(f) + "\n";
            c = a = 3;
          }
    }
  }
  return out + controller_differs(sv, SO, d, value);
}

// The README's cross-hair group with the point p, naming the node `node`
// (a text as the peer writes it; none when empty) of the surface SO (no
// surface when SO is null).
inline std::string crosshair_group(const PLIV_SurfaceObject *SO, const std::string &node, const float p[3]) {
  char xyz[160];
  std::snprintf(xyz, sizeof xyz, "%.6f %.6f %.6f", p[0], p[1], p[2]);
  std::string attrs;
  if (SO != nullptr) attrs += std::string(" surface_idcode=\"") + SO->idcode_str + "\"";
  if (!node.empty()) attrs += " surface_nodeid=\"" + node + "\"";
  return "<PLIV_crosshair ni_form=\"ni_group\"><PLIV_crosshair_xyz ni_type=\"float\" ni_dimen=\"3\"" + attrs + ">" +
         xyz + "</PLIV_crosshair_xyz></PLIV_crosshair>\n";
}
// The same naming node `node` (no node when negative).
inline std::string crosshair_group(const PLIV_SurfaceObject *SO, int node, const float p[3]) {
  return crosshair_group(SO, node >= 0 ? std::to_string(node) : std::string(), p);
}

// A peer connected to the viewer's port: T typed in the viewer first.
struct Peer {
  int s = -1;
  std::string said;
  explicit Peer(PLIV_SurfaceViewer *sv) {
    Printed printed;
    type_key(sv, XK_T, ShiftMask);
    s = connect_peer();
    said = printed.take();
  }
  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;
  bool send(const std::string &g) const {
    return s >= 0 && write(s, g.data(), g.size()) == static_cast<ssize_t>(g.size());
  }
  ~Peer() {
    if (s < 0) return;
    close(s);
    ornu_test::wait_until([&] { return PLIV_link_fields()->StreamFlags[3] == 1; }, 20000, nullptr, settle);
  }
};

}  // namespace two_hemispheres
