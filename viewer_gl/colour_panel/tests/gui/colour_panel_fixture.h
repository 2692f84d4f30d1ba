// What the colour-mapping panel tests share: a surface whose controller's
// current plane shows a dataset of a few columns, its threshold block built
// on the controllers' test shell, and the texts of fields and labels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer_startup.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/List.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace colour_panel_test {

using controllers_test::Holder;
using controllers_test::pump;

// Copies the text before releasing it: Motif hands the caller an allocated string that must go
// back through XtFree. A null result reads as an empty string, and XtFree accepts null.
inline std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

// Both the label's compound string, which XtVaGetValues returns as a copy, and the text unparsed
// from it belong to the caller, so both are freed.
inline std::string label_text(Widget w) {
  XmString s = nullptr;
  XtVaGetValues(w, XmNlabelString, &s, nullptr);
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string out = t ? t : "";
  XtFree(t);
  XmStringFree(s);
  return out;
}

// Fills the field, then runs its activate callbacks directly, as pressing Return would. No X event
// takes part: the callbacks have run when this returns, and they see a null event in the struct.
inline void type_into(Widget w, const char *text) {
  XmTextFieldSetString(w, const_cast<char *>(text));
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(w, XmNactivateCallback, &cbs);
}

// A surface with a controller whose current plane shows a dataset of
// n_cols columns: column 0 values, column 1 a t statistic with 12 degrees
// of freedom, the rest plain values.
struct Panel {
  Holder holder;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_DSET *D = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  // Keeps the generated values outside the dataset, so that write() can give the oracle the same
  // numbers.
  std::vector<std::vector<float>> cols;
  PLIV_X_SurfCont *c = nullptr;
  explicit Panel(int n_cols = 3) {
    // Startup runs once per process, for the first Panel; later ones reuse its result.
    static const bool started = [] {
      const bool ok = PLIV_viewer_startup();
      PLIV_viewer_gl_startup();
      return ok;
    }();
    EXPECT_TRUE(started);
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->Label = strdup("lh.pial");
    SO->idcode_str = strdup("surf-id");
    SO->N_Node = 30;
    SO->NodeDim = 3;
    // Three coordinates for each of the 30 nodes.
    SO->NodeList = static_cast<float *>(calloc(90, sizeof(float)));
    for (int i = 0; i < 90; ++i) SO->NodeList[i] = static_cast<float>(i) * 0.5f - 3.0f;
    SO->N_FaceSet = 10;
    SO->FaceSetList = static_cast<int *>(calloc(30, sizeof(int)));
    // 7 and 30 share no factor, so each node index occurs exactly once and no triangle repeats a
    // node; the first is 0, 7, 14.
    for (int i = 0; i < 30; ++i) SO->FaceSetList[i] = (i * 7) % 30;
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("surf-id", SO_type));
    c = PLIV_ADO_Cont(SO);
    PLIV_SurfCont_SetcurDOp(c, SO);
    D = PLIV_CreateDsetPointer("panel.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 30);
    for (int k = 0; k < n_cols; ++k) {
      std::vector<float> v;
      // Column 0 starts at -2.5, then 0.09, and peaks at 18 * 0.37 - 2.5 = 4.16 on node 8. Values
      // repeat every 19 rows, so extremes can occur twice, as here on node 27. Where 7 + 2k is a
      // multiple of 19, as for k = 6, the column is constant.
      for (int i = 0; i < 30; ++i) v.push_back(static_cast<float>(((i * (7 + 2 * k)) % 19) * 0.37 - 2.5 + k));
      cols.push_back(v);
      PLIV_AddDsetNelCol(D, ("c" + std::to_string(k)).c_str(), PLIV_NODE_FLOAT, v.data(), nullptr, 1);
    }
    if (n_cols > 1)
      PLIV_AddColAtt_CompString(PLIV_FindDsetAttributeElement(D, "COLMS_STATSYM"), 1, "Ttest(12)", ";", false);
    plane = PLIV_CreateOverlayPointer("panel.dset", D, "surf-id", nullptr);
    plane->OptScl->find = 0;
    // With a single column there is no statistic column, so the threshold falls back to column 0.
    plane->OptScl->tind = n_cols > 1 ? 1 : 0;
    plane->OptScl->bind = -1;
    plane->OptScl->ThrMode = 1;
    plane->OptScl->UseThr = false;
    plane->ShowMode = 1;
    plane->SymIrange = 0;
    c->curColPlane = plane;
    PLIV_CreateThresholdBlock(holder.area, SO);
    pump();
  }
  // The options form is destroyed and events are pumped while the surface, plane and dataset still
  // exist. The holder, being a member, goes only after this body.
  ~Panel() {
    PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
    if (P && P->opts_form) XtDestroyWidget(P->opts_form);
    pump();
    // Cleared first, so the controller never points at a freed plane.
    c->curColPlane = nullptr;
    PLIV_FreeOverlayPointer(plane);
    PLIV_FreeDset(D);
    PLIV_Free_Surface_Object(SO);
  }
  PLIV_CmapPanel *P() const { return PLIV_ContCmapPanel(c, false); }
  PLIV_TABLE_FIELD *table(const char *name) const { return PLIV_ContTable(c, name); }
  // Column k written to a file for the oracle.
  std::string write(ornu_test::TempDir &tmp) const {
    // One line per node, columns separated by spaces, as np.loadtxt reads them. std::to_string
    // keeps six decimals, which limits how closely results can match.
    std::string text;
    for (size_t i = 0; i < cols[0].size(); ++i) {
      for (const auto &col : cols) text += std::to_string(col[i]) + " ";
      text += "\n";
    }
    return tmp.write("cols.txt", text);
  }
};

}  // namespace colour_panel_test
