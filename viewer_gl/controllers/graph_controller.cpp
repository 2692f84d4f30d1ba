/*
 * Builds the controller of a graph link. The object is checked first, then start_build supplies
 * its controller record and current plane, and the summary text is composed from the graph dataset
 * behind the link. The shared builder steps make the window skeleton and the dataset frame, which
 * is filled here with four rows of node, edge and matrix controls. Handles of menus, arrow fields
 * and toggles go into the slots of the controller record, and starting values come from the plane
 * and from the object's graph settings. The call to finish comes last, as it shows the window and
 * marks it open.
 */
#include "viewer_gl/controllers/graph_controller.h"

#include <cstdio>
#include <string>

#include "markup/ni_element.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/view/standard_views.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/controller_windows_internal.h"

using namespace controller_windows_internal;

namespace {

// The strings are matched to the fields of Kind by position alone. All are plain text, so two
// swapped entries would still compile and mislabel the window. The first and seventh also form
// help names: with "CN", key() gives "GraphCont->GDset_Controls->CN".
const Kind kGraph = {"GraphCont",      "Graph",          "Graph Dset Properties", "Graph_Dset_Properties", "dingel-3",
                     "GDset Controls", "GDset_Controls", "GDset Mapping",         "GDset_Mapping",
                     "Close Graph controller", "Graph Cont.", "Properties of graph dset", "Crosshair Information",
                     "Control mapping of edge/cell values to color map", "dingel-4", "More info on Graph Dset"};

}  // namespace

void PLIV_cb_createSurfaceCont_GLDO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_GLDO"};
  // The null test comes first, so the type is read from a real object; the message reports
  // NOT_SET_type for a null one.
  if (ado == nullptr || PLIV_ADO_type(ado) != GRAPH_LINK_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Calling me with (%s) other than SDSET_GRAPH_Link type,\nI don't like that, call me with GLDO",
                        PLIV_ObjectTypeCode2ObjectTypeName(ado != nullptr ? PLIV_ADO_type(ado) : NOT_SET_type));
    return;
  }
  // The graph settings are required before any widget is made, because G is dereferenced further
  // down for the starting states of "Bundles" and "U".
  if (PLIV_ADO_GSaux(ado) == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "No GSaux for ado %s",
                        PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "NULL");
    return;
  }
  const PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(ado);
  PLIV_OVERLAYS *p = nullptr;
  // Fills p with the current plane, from which the CN, Fo and Cl menus take their selection below.
  // A null result ends the build before a widget exists.
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p);
  if (c == nullptr) return;
  const Kind &k = kGraph;
  char summary[256];
  // The summary names the graph dataset the link shows.
  const PLIV_DSET *gdset = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
  const char *glabel = gdset != nullptr && gdset->ngr != nullptr ? NI_get_attribute(gdset->ngr, "label") : nullptr;
  const char *variant = PLIV_ADO_variant(ado);
  if (glabel != nullptr) {
    std::string padded(glabel);
    // Exactly 27 characters: "abc" gains 24 spaces, while a label of 30 loses its last 3 without
    // the "..." that padded_label adds.
    padded.resize(27, ' ');
    std::snprintf(summary, sizeof summary, "%s \n%d edges, variant %s.", padded.c_str(), PLIV_ADO_N_Datum(ado),
                  variant ? variant : "");
  } else {
    std::snprintf(summary, sizeof summary, "???\n%d edges.", PLIV_ADO_N_Datum(ado));
  }
  Widget left = nullptr, right = nullptr, props = nullptr;
  const std::string title = title_of(ado, (std::string(PLIV_ObjectKind_Label(ado)) + " Dset Controller").c_str());
  Widget columns = build_skeleton(w, ado, c, k, title, summary, &left, &right, &props);
  if (columns == nullptr) return;
  Widget rc = dataset_frame(c, props, left, k, "Control appearance of 3D graphs and matrices");
  // The false leaves out the parent row of the label table.
  label_table(rc, c, k, false, "Label of Graph Dset");
  Widget row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  c->ShowBundlesToggle =
      make_toggle(row, "Bundles", G->ShowBundles != 0, PLIV_cb_GDSET_ShowBundles_toggled, ado, key(k, k.dset_key, "Bundles").c_str(),
                  "Show bundles instead of edges if possible.", nullptr);
  // The menu record is allocated on first use and must exist before the menu is built into it. The
  // count is the number of item places, so a longer menu needs a larger count here.
  PLIV_MENU_WIDGET *cn = menu_slot(c->PanelMenus[PLIV_CONT_MENU_THROUGH], 6);
  PLIV_ControllerTableMenu(row, "CN", PLIV_DsetThrough_Menu, ado, key(k, k.dset_key, "CN").c_str(),
                           "How to display connection to selected graph node.", cn);
  // Menu items count from 1, so the stored Through code is translated to an item number first.
  // PLIV_Set_Menu_Widget ignores a number below 1.
  PLIV_Set_Menu_Widget(cn, PLIV_Through2ThroughMenuItem(p->Through));
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_ControllerTableMenu(row, "Rd", PLIV_DsetNodeRad_Menu, ado, key(k, k.dset_key, "Rd").c_str(),
                           "Choose the sizing option for graph nodes.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_NODE_RAD], 4));
  // Gain from 0 to 200 in steps of 1. The help part "Rd->Gn" keeps this field apart from the edge
  // gain, which has the same "Gn" label but the part "Th->Gn".
  PLIV_CreateContArrowField(row, "Gn", 1, settings(3, 3, true, 0, 200, 1, ado, PLIV_cb_ColPlane_NewNodeRadGain),
                            key(k, k.dset_key, "Rd->Gn").c_str(), "Gain factor to apply to node radius.",
                            "Gain to apply to node radius.\nThis multiplier is always applied to whatever\nradius "
                            "value the node gets, whether is it constant\nor data derived.\n",
                            c->ArrowFields[PLIV_CONT_ARROW_NODE_RAD_GAIN]);
  PLIV_ControllerTableMenu(row, "Br", PLIV_DsetGmatBord_Menu, ado, key(k, k.dset_key, "Br").c_str(),
                           "Choose the partition ratio of matrix.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_GMAT_BORD], 6));
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_MENU_WIDGET *fo = menu_slot(c->PanelMenus[PLIV_CONT_MENU_FONT], 9);
  PLIV_ControllerTableMenu(row, "Fo", PLIV_DsetFont_Menu, ado, key(k, k.dset_key, "Fo").c_str(),
                           "Choose the font for graph node labels.", fo);
  PLIV_Set_Menu_Widget(fo, PLIV_Font2FontMenuItem(p->Font));
  PLIV_MENU_WIDGET *cl = menu_slot(c->PanelMenus[PLIV_CONT_MENU_NODE_COL], 10);
  PLIV_ControllerTableMenu(row, "Cl", PLIV_DsetNodeCol_Menu, ado, key(k, k.dset_key, "Cl").c_str(),
                           "Choose the coloring option for graph nodes.", cl);
  // NodeCol goes in untranslated, unlike Through and Font, so its values have to stay equal to the
  // item positions of the Cl menu, counted from 1.
  PLIV_Set_Menu_Widget(cl, p->NodeCol);
  PLIV_ControllerTableMenu(row, "Sh", PLIV_DsetTxtShad_Menu, ado, key(k, k.dset_key, "Sh").c_str(),
                           "Choose the shading options for node labels.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_TXT_SHAD], 7));
  c->ShowUnconToggle =
      make_toggle(row, "U", G->ShowUncon != 0, PLIV_cb_GDSET_ShowUncon_toggled, ado, key(k, k.dset_key, "U").c_str(),
                  "Show Unconnected graph nodes.", "Show graph nodes even if unconnected to other nodes.\n");
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_ControllerTableMenu(row, "Th", PLIV_DsetEdgeThick_Menu, ado, key(k, k.dset_key, "Th").c_str(),
                           "Choose the thickness option for graph edges.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_EDGE_THICK], 3));
  PLIV_CreateContArrowField(row, "Gn", 1, settings(3, 3, true, 0, 200, 1, ado, PLIV_cb_ColPlane_NewEdgeThickGain),
                            key(k, k.dset_key, "Th->Gn").c_str(), "Gain factor to apply to edge thickness.",
                            "Gain to apply to edge thickness.\nThis multiplier is always applied to whatever\n"
                            "thickness value the edge gets, whether is it constant\nor data derived.\n",
                            c->ArrowFields[PLIV_CONT_ARROW_EDGE_THICK_GAIN]);
  PLIV_ControllerTableMenu(row, "St", PLIV_DsetEdgeStip_Menu, ado, key(k, k.dset_key, "St").c_str(),
                           "Choose the stippling option for graph edges.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_EDGE_STIP], 18));
  XtManageChild(row);
  // Must stay last: it manages the filled row-column rc, adds the shared-mode parts, pops the
  // window up and marks the controller open.
  finish(c, ado, k, rc, left, right, columns);
}
