#include "viewer_gl/windows/selection_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "markup/ni_element.h"
#include "runtime/string_arrays.h"
#include "runtime/trace.h"
#include "surface/colour/selection_callbacks.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/regions.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/column_switching.h"
#include "viewer/colour_bar/volume_slices.h"
#include "viewer/colour_panel/selection_node_mask.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/records/pick_result.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/visual_transform_chain.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/colour_panel/viewer_xhair_fields.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/windows/carried_selection.h"

namespace {

const char kName[] = "PLIV_Engine";

void logged(const char *text, int action) {
  static const char FuncName[] = "PLIV_Engine";
  PLIV_S_Err("%s", text);
  if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, text, FuncName, 3, action);
}

PLIV_EngineStep set_node_color(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->fm_destination, name) || sv == nullptr || ED->fm == nullptr)
    return PLIV_ENGINE_NEXT;
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv);
  if (SO == nullptr) return PLIV_ENGINE_NEXT;
  float *col = PLIV_GetColorList(sv, SO->idcode_str);
  if (col == nullptr) {
    PLIV_S_Err("NULL color list array. Trouble.");
    return PLIV_ENGINE_NEXT;
  }
  int skipped = 0;
  for (int r = 0; r < ED->N_rows; ++r) {
    const float v = ED->fm[r][0];
    const int node = std::isfinite(v) ? static_cast<int>(v) : -1;
    // Rows naming no node of the surface write nothing.
    if (node < 0 || node >= SO->N_Node) {
      ++skipped;
      continue;
    }
    for (int k = 0; k < 3; ++k) col[4 * node + k] = ED->fm[r][k + 1];
    col[4 * node + 3] = 0.5f;
  }
  if (skipped > 0) PLIV_S_Warn("%d rows name no node of the surface; skipped.", skipped);
  return PLIV_ENGINE_NEXT;
}

// The nodes of the focus surface inside the box of fv15 (bounds included),
// timed; prints the time and the count.
PLIV_IsInBox box_nodes(const PLIV_SurfaceObject *SO, const float *fv15) {
  struct timeval tt;
  PLIV_etime(&tt, 0);
  PLIV_IsInBox IB = PLIV_isinbox(SO->NodeList, SO->N_Node, fv15, fv15 + 3, 1);
  std::printf("Elapsed time for isinbox operation: %f\n", static_cast<double>(PLIV_etime(&tt, 1)));
  std::printf("\t%d nodes (out of %d) found in box\n", IB.N_nodes, SO->N_Node);
  return IB;
}

// The found node of the smallest distance (the first of equal ones), -1
// when the box holds none.
int nearest_in_box(const PLIV_IsInBox &IB) {
  int best = -1;
  for (int k = 0; k < IB.N_nodes; ++k)
    if (best < 0 || IB.dist[k] < IB.dist[best]) best = k;
  return best < 0 ? -1 : IB.nodes[best];
}

PLIV_EngineStep get_nearest_node(DList *list, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->fv15_destination, name) || sv == nullptr) return PLIV_ENGINE_NEXT;
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv);
  if (SO == nullptr || SO->NodeList == nullptr) return PLIV_ENGINE_NEXT;
  PLIV_IsInBox IB = box_nodes(SO, ED->fv15);
  const int node = nearest_in_box(IB);
  if (node >= 0) {
    float fv15[15] = {};
    for (int a = 0; a < 3; ++a) {
      fv15[a] = SO->NodeList[SO->NodeDim * node + a];
      fv15[3 + a] = SO->NodeNormList != nullptr ? SO->NodeNormList[3 * node + a] : 0.0f;
    }
    EngineData *la = PLIV_InitializeEngineListData(SE_SetLookAtNode);
    if (la == nullptr ||
        PLIV_RegisterEngineListCommand(list, la, SEF_fv15, fv15, SES_Pliv, sv, false, SEI_AtHead, nullptr) == nullptr) {
      if (la != nullptr) PLIV_FreeEngineListData(la);
      std::fprintf(stderr, "Error %s: Failed to register element\n", kName);
    }
  }
  if (!PLIV_Free_IsInBox(&IB)) std::fprintf(stderr, "Error %s: Failed to free IB\n", kName);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep highlight_nodes(DList *list, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (ED->fv15_destination != ED->CommandCode) {
    PLIV_S_Err("Data not destined correctly for %s (%d).\n", name, ED->CommandCode);
    return PLIV_ENGINE_NEXT;
  }
  if (sv == nullptr) return PLIV_ENGINE_NEXT;
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv);
  if (SO == nullptr || SO->NodeList == nullptr) return PLIV_ENGINE_NEXT;
  PLIV_IsInBox IB = box_nodes(SO, ED->fv15);
  if (IB.N_nodes <= 0) {
    std::printf("\nNo nodes found inside the specified box.\n");
    PLIV_Free_IsInBox(&IB);
    return PLIV_ENGINE_NEXT;
  }
  auto **fm = static_cast<float **>(PLIV_allocate2D(IB.N_nodes, 4, sizeof(float)));
  if (fm == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for fm.\n", kName);
    PLIV_Free_IsInBox(&IB);
    return PLIV_ENGINE_NEXT;
  }
  for (int k = 0; k < IB.N_nodes; ++k) {
    fm[k][0] = static_cast<float>(IB.nodes[k]);
    fm[k][1] = 0.0f;
    fm[k][2] = fm[k][3] = 0.4f;
  }
  EngineData *nc = PLIV_InitializeEngineListData(SE_SetNodeColor);
  if (nc != nullptr) nc->N_rows = IB.N_nodes, nc->N_cols = 4;
  if (nc == nullptr ||
      PLIV_RegisterEngineListCommand(list, nc, SEF_fm, fm, SES_Pliv, sv, false, SEI_AtHead, nullptr) == nullptr) {
    if (nc != nullptr) PLIV_FreeEngineListData(nc);
    std::fprintf(stderr, "Error %s: Failed to register element\n", kName);
  } else {
    EngineData *rd = PLIV_InitializeEngineListData(SE_Redisplay);
    if (rd == nullptr || PLIV_RegisterEngineListCommand(list, rd, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtHead,
                                                        nullptr) == nullptr) {
      if (rd != nullptr) PLIV_FreeEngineListData(rd);
      std::fprintf(stderr, "Error %s: Failed to register element\n", kName);
    }
  }
  PLIV_free2D(fm, IB.N_nodes);
  if (!PLIV_Free_IsInBox(&IB)) std::fprintf(stderr, "Error %s: Failed to free IB\n", kName);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep set_crosshair(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->fv3_destination, name) || !PLIV_Engine_Destined(ED, ED->vp_destination, name) ||
      sv == nullptr || sv->Ch == nullptr)
    return PLIV_ENGINE_NEXT;
  PLIV_CrossHair *ch = sv->Ch;
  for (int a = 0; a < 3; ++a) ch->Position[a] = ch->PositionNoVisX[a] = ED->fv3[a];
  const auto *ado = static_cast<const int *>(ED->vp);
  if (ado != nullptr && *ado == SO_type) {
    const auto *SO = static_cast<const PLIV_SurfaceObject *>(ED->vp);
    if (SO->VisX.Applied) PLIV_Apply_VisX_Chain(ch->PositionNoVisX, 1, SO->VisX.Xchain, 1);
  }
  // Volumes whose slices follow the cross hair move with it.
  (void)PLIV_VO_set_slices_XYZ(nullptr, ch->PositionNoVisX);
  (void)PLIV_UpdateXhairField(sv);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep bind_crosshair(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->iv3_destination, name) || sv == nullptr || sv->Ch == nullptr)
    return PLIV_ENGINE_NEXT;
  sv->Ch->ObjectIndex = ED->iv3[0];
  sv->Ch->DatumIndex = ED->iv3[1];
  sv->Ch->SecondDatumIndex = ED->iv3[2];
  (void)PLIV_UpdateCrossHairNodeLabelField(sv);
  return PLIV_ENGINE_NEXT;
}

// Clears the surface's selected triangle when it does not hold node n,
// and shows that in the controller's triangle field.
void drop_other_triangle(PLIV_SurfaceObject *SO, int n) {
  const int f = SO->SelectedFaceSet;
  if (f < 0 || f >= SO->N_FaceSet || SO->FaceSetList == nullptr || SO->FaceSetDim <= 0) return;
  const int *tri = SO->FaceSetList + static_cast<size_t>(SO->FaceSetDim) * f;
  for (int c = 0; c < SO->FaceSetDim; ++c)
    if (tri[c] == n) return;
  SO->SelectedFaceSet = -1;
  PLIV_UpdateTriField(SO);
}

PLIV_EngineStep set_selected_node(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name) || !PLIV_Engine_Destined(ED, ED->ngr_destination, name) ||
      sv == nullptr)
    return PLIV_ENGINE_NEXT;
  void *ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr) {
    PLIV_S_Err("No SO/DO in focus");
    return PLIV_ENGINE_NEXT;
  }
  if (ED->ngr != nullptr) {
    NI_element *nel = PLIV_FindNgrNamedElement(static_cast<NI_group *>(ED->ngr), "PLIV_crosshair_xyz");
    const char *id = nel != nullptr ? NI_get_attribute(nel, "surface_idcode") : nullptr;
    const int k = id != nullptr ? PLIV_whichDO(id, PLIVg_DOv, PLIVg_N_DOv) : -1;
    if (k >= 0 && !PLIV_isRelated(PLIVg_DOv[k].OP, ado, 2)) return PLIV_ENGINE_NEXT;
  }
  const int kind = *static_cast<const int *>(ado);
  const int max = PLIV_ADO_Max_Datum_Index(ado);
  if (ED->i >= 0 && ED->i <= max) {
    const int dest = ED->CommandCode;
    if (kind == TRACT_type || kind == VO_type) {
      const bool ok = ED->iv15_destination == dest && (kind == TRACT_type || ED->fv15_destination == dest);
      // Extra indices not meant for this command: the datum stays, the
      // rest of the selection goes on.
      if (!ok)
        PLIV_S_Err("Data not destined correctly for VOtype %s (%d).\n\n", name, dest);
      else
        PLIV_ADO_Set_SelectedDatum(ado, ED->i, ED->iv15, kind == VO_type ? ED->fv15 : nullptr);
    } else {
      PLIV_ADO_Set_SelectedDatum(ado, ED->i, nullptr, nullptr);
    }
    // The hemisphere's last selection, which a state switch carries to
    // its other surfaces.
    if (kind == SO_type) PLIV_NoteHemisphereSelection(static_cast<PLIV_SurfaceObject *>(ado), ED->i);
    // A node selected without its triangle (a peer's cross hair, "j", a
    // node typed into the Xhair Info) drops a selected triangle that does
    // not hold it; a pick selects its triangle first, which holds the node.
    // Kept, the Tri field and the triangle's marker went on showing an
    // earlier pick's triangle beside the new node.
    if (kind == SO_type) drop_other_triangle(static_cast<PLIV_SurfaceObject *>(ado), ED->i);
    // The callbacks watching the current plane's dataset learn of the new
    // datum and run.
    PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
    if (plane == nullptr) {
      PLIV_S_Err("No cur plane");
      return PLIV_ENGINE_NEXT;
    }
    // A selection made with Control switches the intensity column to the
    // node's own column (k columns per datum: column k * datum).
    if (PLIVg_CF != nullptr && PLIVg_CF->YokeIntToNode) {
      const int n_datum = PLIV_ADO_N_Datum(ado);
      const int n_cols =
          plane->dset_link != nullptr && plane->dset_link->dnel != nullptr ? plane->dset_link->dnel->vec_num : 0;
      if (n_datum > 0 && n_cols > 0 && n_cols % n_datum == 0 &&
          !PLIV_SwitchColPlaneIntensity(ado, plane, (n_cols / n_datum) * ED->i, 1))
        PLIV_S_Err("Failed to yoke intensity to node index");
      PLIVg_CF->YokeIntToNode = 0;
    }
    if (PLIVg_CF != nullptr && PLIVg_CF->CallbackList != nullptr && !PLIVg_CF->SuspendClickCallbacks) {
      if (!PLIV_Selected_Node_Activate_Callbacks(ado, plane, ED->Src, static_cast<NI_group *>(ED->ngr)))
        PLIV_S_Err("Failed to activate callbacks");
    }
    // The controller of the selected object opens when another one is open,
    // and its node fields show the new selection; the pending click
    // callbacks and the open graph windows follow it there.
    if (sv->X != nullptr && sv->X->TOPLEVEL != nullptr)
      (void)PLIV_OpenSurfCont_if_other(static_cast<Widget>(sv->X->TOPLEVEL), ado, sv);
    // An open controller also turns to the object's page, as after a pick,
    // and its Tri field shows the surface's triangle: a peer's selection on
    // a surface whose page existed left the controller on another surface's
    // page, under that surface's name, or with that one's triangle.
    if (PLIV_ADO_Cont_Window(ado)) {
      (void)PLIV_Init_SurfCont_SurfParam(ado);
      if (kind == SO_type) (void)PLIV_UpdateTriField(ado);
    }
    (void)PLIV_UpdateNodeField(ado);
    // A developer's node mask follows the selection (its messages tell).
    (void)PLIV_SelectionNodeMask(ado);
  } else if (ED->i != -1) {
    char text[160];
    std::snprintf(text, sizeof text, "Datum index (%d) < 0 || >= Number of data nodes (%d)", ED->i, max + 1);
    logged(text, 2);
    PLIV_S_Note("Whence the bad index");
    DBG_print_stack(stderr);
  }
  return PLIV_ENGINE_NEXT;
}

// A triangle of a surface, shown in its displayed coordinates.
void select_triangle(PLIV_SurfaceObject *SO, int i) {
  if (i == -1) return;
  if (i < 0 || i >= SO->N_FaceSet || SO->FaceSetList == nullptr) {
    logged("Node index < 0 || > Number of FaceSets in surface", 2);
    return;
  }
  const int *tri = SO->FaceSetList + 3 * i;
  if (SO->FaceSetMarker != nullptr) {
    for (int c = 0; c < 3; ++c)
      for (int a = 0; a < 3; ++a) SO->FaceSetMarker->Corners[c][a] = SO->NodeList[SO->NodeDim * tri[c] + a];
    if (SO->FaceNormList != nullptr)
      for (int a = 0; a < 3; ++a) SO->FaceSetMarker->Normal[a] = SO->FaceNormList[3 * i + a];
  }
  SO->SelectedFaceSet = i;
  PLIV_UpdateTriField(SO);
}

// Lowest and highest point index of the graph's point list ("Gnode
// Index"); false without one.
// Not the edges' end-point range: a clicked point that ends no edge and lies beyond it would be refused as WEIRD.
bool graph_point_range(const PLIV_DSET *dset, double range[2]) {
  const NI_element *nel = PLIV_FindGDsetNodeListElement(dset);
  const char *labs = nel != nullptr ? NI_get_attribute(nel, "COLMS_LABS") : nullptr;
  const int i = labs != nullptr ? PLIV_NI_find_in_cs_string(labs, ";", "Gnode Index") : -1;
  if (i < 0 || i >= nel->vec_num || nel->vec_type[i] != NI_INT || nel->vec_len <= 0) return false;
  const int *ind = static_cast<const int *>(nel->vec[i]);
  range[0] = range[1] = ind[0];
  for (int r = 1; r < nel->vec_len; ++r) {
    range[0] = std::min<double>(range[0], ind[r]);
    range[1] = std::max<double>(range[1], ind[r]);
  }
  return true;
}

// A point of the graph a link shows; a link without dataset or pick
// record has no points.
void select_graph_point(void *ado, int i) {
  static const char FuncName[] = "PLIV_Engine";
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
  PLIV_GRAPH_AUX *GSaux = dset != nullptr ? PLIV_ADO_GSaux(dset) : nullptr;
  double range[2] = {0, -1};
  if (GSaux == nullptr || GSaux->PR == nullptr || !graph_point_range(dset, range)) return;
  if (i >= range[0] && i <= range[1]) {
    GSaux->PR->iAltSel[0] = i;
    GSaux->PR->datum = -1;
    PLIV_UpdatePointField(ado);
  } else if (i != -1) {
    logged("Node index < 0 || > Number of nodes in graph dataset", 2);
    PLIV_S_Err("Index is %d, current range is: %ld %ld\n", i, static_cast<long>(range[0]), static_cast<long>(range[1]));
    PLIV_S_Note("WEIRD 3");
    DBG_print_stack(stderr);
  }
}

PLIV_EngineStep set_selected_faceset(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name) || sv == nullptr) return PLIV_ENGINE_NEXT;
  void *ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr) {
    PLIV_S_Err("No SO/ADO in focus");
    return PLIV_ENGINE_NEXT;
  }
  const int kind = *static_cast<const int *>(ado);
  switch (kind) {
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      PLIV_VisX_Pointers4Display(SO, 1);
      select_triangle(SO, ED->i);
      PLIV_VisX_Pointers4Display(SO, 0);
      break;
    }
    case VO_type: PLIV_S_Err("Nothing done for volumes here yet"); break;
    case GDSET_type: PLIV_S_Err("ambiguous display method without variant"); break;
    case TRACT_type: break;
    case GRAPH_LINK_type: select_graph_point(ado, ED->i); break;
    case MASK_type: PLIV_S_Err("What would that be for a mask?"); break;
    case CDOM_type: PLIV_S_Err("Help me please"); break;
    default: PLIV_S_Err("Not ready for %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind)); break;
  }
  return PLIV_ENGINE_NEXT;
}

}  // namespace

void PLIV_install_selection_commands(void) {
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_SetNodeColor] = set_node_color;
  commands.by_code[SE_GetNearestNode] = get_nearest_node;
  commands.by_code[SE_HighlightNodes] = highlight_nodes;
  commands.by_code[SE_SetCrossHair] = set_crosshair;
  commands.by_code[SE_BindCrossHair] = bind_crosshair;
  commands.by_code[SE_SetSelectedNode] = set_selected_node;
  commands.by_code[SE_SetSelectedFaceSet] = set_selected_faceset;
  PLIV_install_engine_handlers(commands);
}
