// The viewer records come before the X headers, which define one of their
// field names as a macro.
#include "surface/log/printed_reports.h"
#include "viewer/colour_bar/range_node_jump.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/controllers/controller_windows.h"

// The drawing library's and the toolkit's headers.
#include <X11/Intrinsic.h>

#include "viewer_gl/colour_bar/range_cell_jump.h"

namespace {

void refresh_controller(void *ado) {
  static const char FuncName[] = {"PLIV_RangeTableCell_EV"};
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c != nullptr && c->TLS != nullptr && XtIsRealized(static_cast<Widget>(c->TLS)))
    PLIV_Init_SurfCont_SurfParam(ado);
  else
    PLIV_S_Err("How did this happen?");
}

}  // namespace

int PLIV_RangeCellJump(void *ado, const char *text) { return PLIV_RangeTableJump(ado, text, refresh_controller); }
