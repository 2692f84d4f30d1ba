// Nodes typed as a user types them (real keys, XTest): "j" in the viewer
// and the node typed into the prompt it opens, or a node typed into the
// Node cell of a Surface Controller's Xhair Info.
//
// Include it after crosshair_checks.h.
#pragma once

#include <string>

#include <Xm/SelectioB.h>

namespace two_hemispheres {

// "j" typed in the viewer and `node` typed into the prompt it opens; true
// once the cross hair is on that node.
inline bool jump_with_j(PLIV_SurfaceViewer *sv, int node, std::string *said) {
  Printed printed;
  type_key(sv, XK_j);
  Widget box = nullptr;
  const bool up = ornu_test::wait_until(
      [&] {
        box = XtNameToWidget(static_cast<Widget>(sv->X->TOPLEVEL), "*ornuPrompt");
        return box != nullptr && XtIsManaged(box) && mapped(box);
      },
      10000, nullptr, settle);
  if (!up) {
    *said += "\"j\" opened no prompt\n" + printed.take();
    return false;
  }
  type_number_into(XmSelectionBoxGetChild(box, XmDIALOG_TEXT), std::to_string(node));
  const bool there = ornu_test::wait_until([&] { return sv->Ch->DatumIndex == node && !mapped(box); }, 10000, nullptr,
                                           settle);
  settle();
  *said += printed.take();
  return there;
}

// `node` typed into the Node cell of the Xhair Info of controller c; true
// once the cross hair is on that node.
inline bool jump_in_node_cell(PLIV_SurfaceViewer *sv, PLIV_X_SurfCont *c, int node, std::string *said) {
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(c, "NodeTable");
  if (NT == nullptr || NT->Cells == nullptr) return false;
  Printed printed;
  type_number_into(NT->Cells[1], std::to_string(node));
  const bool there = ornu_test::wait_until([&] { return sv->Ch->DatumIndex == node; }, 10000, nullptr, settle);
  settle();
  *said += printed.take();
  return there;
}

}  // namespace two_hemispheres
