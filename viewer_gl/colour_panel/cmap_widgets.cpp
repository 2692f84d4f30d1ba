// The colour-mapping area of a controller: the threshold block beside the
// colour-bar column, then the mapping block; and its refresh for a plane.
// The viewer records come before the X headers (their macros clash).
#include "viewer/objects/object_controller.h"
// X after the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>

#include <cstring>

#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_bar/big_colour_bar.h"
#include "viewer_gl/colour_bar/colour_bar_widget.h"
#include "viewer_gl/colour_panel/cmap_panel.h"

namespace {

constexpr const char *kModule = "PLIV_xColBar";

Widget tight_rc(Widget parent, unsigned char orientation) {
  return XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNorientation,
                          orientation, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
}

}  // namespace

void PLIV_CreateCmapWidgets(Widget parent, void *ado) {
  static const char FuncName[] = "PLIV_CreateCmapWidgets";
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (parent == nullptr || c == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "NULL input");
    return;
  }
  if (const PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false); P != nullptr && P->opts_rc != nullptr) {
    PLIV_SL_Err("Non null opts_rc\nThis should not be.");
    return;
  }
  PLIV_CreateThresholdBlock(parent, ado);
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  if (P == nullptr || P->opts_rc == nullptr) return;
  // The colour-bar column: the map's title above the bar (and the big X11
  // bar beside it in controllers made for widget snapshots).
  P->cbar_rc = tight_rc(P->opts_rc, XmVERTICAL);
  P->CmapTitleLabel = XtVaCreateManagedWidget("   ", xmLabelWidgetClass, P->cbar_rc, nullptr);
  Widget bar_row = tight_rc(P->cbar_rc, XmHORIZONTAL);
  if (Widget bar = PLIV_CreateCmapBars(bar_row, ado)) {
    XtManageChild(bar);
    PLIV_RegisterMappingHelp(bar, ado, "Cmap->bar");
  }
  XtManageChild(bar_row);
  XtManageChild(P->cbar_rc);
}

void PLIV_RefreshCmapWidgets(void *ado, PLIV_OVERLAYS *P) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr || P == nullptr) return;
  Widget map = K->DsetMapFrame;
  const bool explicit_colours = P->cmapname != nullptr && std::strcmp(P->cmapname, "explicit") == 0;
  if (explicit_colours || (P->dset_link != nullptr && PLIV_is_Label_dset(P->dset_link, nullptr))) {
    if (map != nullptr && XtIsManaged(map)) {
      XtUnmanageChild(map);
      XtUnmanageChild(XtParent(map));
    }
    return;
  }
  if (map != nullptr && !XtIsManaged(map) && K->ColPlaneFrame != nullptr && XtIsManaged(K->ColPlaneFrame)) {
    XtManageChild(XtParent(map));
    XtManageChild(map);
  }
  // The bar is drawn once its GL context exists; the mapping block needs none.
  if (K->CmapRender != nullptr && K->CmapRender->CmapContext != nullptr) PLIV_cmap_wid_handleRedisplay(ado);
  PLIV_set_cmap_options(ado, 1, 0);
  if (P->cmapname != nullptr) PLIV_SetCmapMenuChoice(ado, P->cmapname);
  double range[2] = {0, 0};
  int loc[2] = {0, 0};
  if (P->dset_link != nullptr && P->OptScl != nullptr &&
      PLIV_GetDsetColRange(P->dset_link, P->OptScl->tind, range, loc))
    PLIV_SetScaleRange(ado, range);
}
