/*
 * Turns a finished pick into a change of viewer state: the pick is matched to a displayed object
 * through its id code, passed to the operation for that kind of object, and ends as commands run
 * by the viewer engine. PLIV_Apply_PR does the matching and, in mask manipulation mode, first
 * moves the held mask. The kind operations store the record, set the focus, print the report and
 * fill a PLIV_CommandList, in that order. Surfaces, tracts, graph links and masks share
 * queue_cross_hair, while volumes queue a cross hair of their own that carries the dataset. The
 * steps meet in the viewer and in the globals PLIVg_DOv and PLIVg_CF. The threshold test at the
 * middle of the code stands apart and keeps no state.
 */
#include "viewer/input/apply_pick.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/link/link_streams.h"
#include "surface/log/command_lists.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/mask_object_parameters.h"
#include "surface/objects/mask_objects.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/input/command_list.h"
#include "viewer/input/input_events.h"
#include "viewer/input/object_index.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/link/group_correlation_services.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_title.h"

namespace {

// Links of the link table that carry the cross hair.
constexpr int kVolumeViewerLink = 0, kViewerLink = 8, kTrackingLink = 9;

bool connected(int link) { return PLIV_link_fields()->Connected[link] != 0; }

// The entry of PLIVg_DOv holding the object with the code, or null.
const PLIV_DO *entry_of(const char *idcode) {
  // A negative index means the id code is not in the table. The result points into PLIVg_DOv
  // itself, not at a copy, so it must not be kept across a change of that table.
  const int i = PLIV_input_object_index(idcode);
  return i >= 0 ? &PLIVg_DOv[i] : nullptr;
}

int object_type(const char *idcode) {
  const PLIV_DO *e = entry_of(idcode);
  return e ? e->ObjectType : -1;
}

// Shift and Control held, Alt not, in the pick's own event (or the last one).
int shift_ctrl(const PLIV_PICK_RESULT *PR) {
  return PLIV_Event_ShiftCtrl(PR->evr ? PR->evr : (PLIVg_CF ? PLIVg_CF->LastEvent : nullptr));
}

// In mask manipulation mode with developer mode on, the held mask's
// centre and id code go to the volume viewer at the tail of cl.  False
// after the message.
bool queue_held_mask(PLIV_CommandList &cl, PLIV_SurfaceViewer *sv, const char *FuncName) {
  // The early returns of true mean that there is nothing to send, not that something was sent.
  // Callers treat false as a failure of the whole pick, so an ordinary pick outside this mode has
  // to come back as true.
  if (sv->MouseMode != 2 || PLIVg_CF == nullptr || !PLIVg_CF->DeveloperMode) return true;
  const PLIV_DO *e = entry_of(sv->MouseMode_ado_idcode_str);
  if (e == nullptr || e->OP == nullptr || e->ObjectType != MASK_type) return true;
  auto *mask = static_cast<PLIV_MaskDO *>(e->OP);
  float cen[3];
  // When the pick came through PLIV_Apply_PR, move_held_mask has already handed the mask its new
  // centre, so the centre is read here after the move rather than before it.
  PLIV_MDO_Center(mask, cen);
  DListElmt *el = cl.add(sv, SE_SetOrnuMask, SEF_fv3, cen, SEI_AtTail);
  // The id code is put into the element that already holds the centre, so one command carries
  // both. The null test has to come first because into works on that element.
  if (el == nullptr || !cl.into(sv, el, SEF_s, PLIV_ADO_idcode(mask))) {
    PLIV_S_Err("Failed to register element\n");
    return false;
  }
  return true;
}

bool link_condition(const PLIV_SurfaceViewer *sv) {
  // The volume viewer link needs both a connection and the viewer's own cross hair switch, while
  // for the other two links the connection is enough.
  return (connected(kVolumeViewerLink) && sv->LinkVolumeViewerCrossHair) || connected(kViewerLink) ||
         connected(kTrackingLink);
}

// The selected triangle, the cross hair moved to the pick and bound at
// the head of cl; with the link condition the volume viewer's cross hair
// at the tail and a first engine run.  False after the message.
bool queue_cross_hair(PLIV_CommandList &cl, PLIV_SurfaceViewer *sv, const PLIV_PICK_RESULT *PR, void *ado,
                      const int triple[3], const char *FuncName) {
  const float xyz[3] = {PR->pick_xyz[0], PR->pick_xyz[1], PR->pick_xyz[2]};
  const int tri = static_cast<int>(PR->iAltSel[0]);
  DListElmt *ch = nullptr;
  // Each insertion at the head goes in front of the earlier ones, so the list reads bind, cross
  // hair, triangle, and then the node command if the caller queued one. Changing the order of
  // these calls changes the order of the list. The object pointer is added to the cross hair
  // element, which is why that element is kept in ch.
  if (!cl.add(sv, SE_SetSelectedFaceSet, SEF_i, &tri, SEI_AtHead) ||
      !(ch = cl.add(sv, SE_SetCrossHair, SEF_fv3, xyz, SEI_AtHead)) || !cl.into(sv, ch, SEF_vp, ado) ||
      !cl.add(sv, SE_BindCrossHair, SEF_iv3, triple, SEI_AtHead)) {
    std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
    return false;
  }
  // Without a link the commands stay queued, and the caller's later run carries them out together
  // with the lock.
  if (!link_condition(sv)) return true;
  const int sc = shift_ctrl(PR);
  if (!cl.add(sv, SE_SetOrnuCrossHair, SEF_i, &sc, SEI_AtTail)) {
    std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
    return false;
  }
  // This follows the cross hair command at the tail, so the mask's data comes after the cross hair
  // in the same engine run.
  if (!queue_held_mask(cl, sv, FuncName)) return false;
  if (!cl.run()) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return false;
  }
  return true;
}

// Brings the object into focus and refreshes its open controller.
void focus(PLIV_SurfaceViewer *sv, void *ado) {
  // The focus is kept as an index into PLIVg_DOv. It is set before the title is updated and before
  // an open controller is refreshed, so both steps find the new object in focus.
  sv->Focus_DO_ID = PLIV_input_object_index(PLIV_ADO_idcode(ado));
  PLIV_UpdateViewerTitle(sv);
  if (PLIV_ADO_Cont_Window(ado)) PLIV_pointer_input_hooks().init_controller_params(ado);
}

// Stores the pick in the object and brings the object into focus.
void store_and_focus(PLIV_SurfaceViewer *sv, void *ado, PLIV_PICK_RESULT **PRp) {
  PLIV_ADO_StorePickResult(ado, PRp);  // on failure the record stays the caller's
  focus(sv, ado);
}

// Mask manipulation mode: the held mask follows the pick.  -1 after a
// message when the held object is missing or not a mask.
int move_held_mask(PLIV_SurfaceViewer *sv, const PLIV_PICK_RESULT *PR) {
  static const char FuncName[] = "PLIV_Apply_PR";
  const char *held = sv->MouseMode_ado_idcode_str;
  const int im = PLIV_input_object_index(held);
  // This test guards the array access that follows, since a negative index would read in front of
  // PLIVg_DOv.
  if (im < 0) {
    PLIV_SL_Err("Yikes, got not ado for MouseMode_ado_idcode_str %s", held ? held : "NULL");
    return -1;
  }
  if (PLIVg_DOv[im].ObjectType != MASK_type) {
    PLIV_SL_Err("Bad ID for mouse mode value");
    return -1;
  }
  auto *mask = static_cast<PLIV_MaskDO *>(PLIVg_DOv[im].OP);
  PLIV_viewer_parts().set_mask_selection(mask, PR->ado_idcode_str, static_cast<int>(PR->datum));
  float cen[3] = {PR->pick_xyz[0], PR->pick_xyz[1], PR->pick_xyz[2]};
  const PLIV_DO *picked = entry_of(PR->ado_idcode_str);
  if (picked && picked->OP && picked->ObjectType == SO_type) {
    const auto *SO = static_cast<const PLIV_SurfaceObject *>(picked->OP);
    // The drop point is recorded before the loop below overwrites cen, so it keeps the exact
    // picked location while the centre moves to the closest node.
    PLIV_MDO_SetDropXYZ(mask, cen);
    // Coordinates lie in one flat array: with NodeDim 3 and datum 10 the centre becomes entries
    // 30, 31 and 32. A datum outside the node range leaves the centre at the picked location.
    if (PR->datum >= 0 && PR->datum < SO->N_Node)
      for (int k = 0; k < 3; ++k) cen[k] = SO->NodeList[SO->NodeDim * PR->datum + k];
  } else {
    // For a pick that is not on a surface the drop point is passed as null, and the mask's centre
    // is the picked location unchanged.
    PLIV_MDO_SetDropXYZ(mask, nullptr);
  }
  if (PLIVg_CF && PLIVg_CF->X) ++PLIVg_CF->X->MaskChangeCount;
  PLIV_MDO_New_Params(mask, cen, nullptr, nullptr, nullptr, nullptr, -1.0f, -1.0f, 18);
  return 0;
}

void ruler_open() { std::printf("\nvvvvvvvvvvvvvvvvvvvvvvvvvvvv\n"); }
void ruler_close() { std::printf("\n^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n"); }

}  // namespace

bool PLIV_Val_Meets_Thresh(float val, const double *ThreshRange, int ThreshMode) {
  static const char FuncName[] = "PLIV_Val_Meets_Thresh";
  // The value is widened to double before it is compared, so float rounding can decide a tie: 0.1f
  // is slightly above the double 0.1 and passes mode 1 with T0 at 0.1. Both entries are read
  // whatever the mode is, so ThreshRange must hold two values. A NaN fails modes 1 to 4, because
  // each comparison with it is false.
  const double v = val, T0 = ThreshRange[0], T1 = ThreshRange[1];
  switch (ThreshMode) {
    case 0:
      return true;
    case 1:
      return v >= T0;
    case 2:
      // A negative T0 lets every ordinary number through: with T0 at -1 the test is v at least -1
      // or v at most 1.
      return v >= T0 || v <= -T0;
    case 3:
      // This is the complement of mode 4 for ordinary numbers. With the range 1 to 3, the values 1
      // and 3 themselves fail here and pass there.
      return v < T0 || v > T1;
    case 4:
      return v >= T0 && v <= T1;
    default:
      PLIV_SL_Warn("Bad thresh mode %d", ThreshMode);
      return true;
  }
}

int PLIV_Apply_PR(PLIV_SurfaceViewer *sv, PLIV_PICK_RESULT **PRp) {
  static const char FuncName[] = "PLIV_Apply_PR";
  if (sv == nullptr || PRp == nullptr || *PRp == nullptr) {
    PLIV_SL_Err("NULL input %p %p %p", static_cast<void *>(sv), static_cast<void *>(PRp),
                PRp ? static_cast<void *>(*PRp) : nullptr);
    PLIV_S_Note("PR application");
    DBG_traceback();
    return -1;
  }
  const char *id = (*PRp)->ado_idcode_str;
  // The old copy is owned by the viewer and is released before the new one is made. A pick without
  // an id code leaves the field null.
  std::free(sv->LastSelIdcode);
  sv->LastSelIdcode = id ? strdup(id) : nullptr;
  // Moving the mask does not replace the pick: on success the picked object still goes through its
  // own operation below. On failure the function stops before the record is stored.
  if (sv->MouseMode == 2 && move_held_mask(sv, *PRp) < 0) return -1;
  const PLIV_DO *e = entry_of(id);
  void *ado = e ? e->OP : nullptr;
  if (ado == nullptr) return -1;
  const int type = e->ObjectType;
  switch (type) {
    case SO_type:
      return PLIV_Apply_PR_SO(sv, static_cast<PLIV_SurfaceObject *>(ado), PRp);
    case VO_type:
      return PLIV_Apply_PR_VO(sv, ado, PRp);
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type:
      return PLIV_Apply_PR_DO(sv, ado, PRp);
    default:
      PLIV_SL_Err("Not yet implemented for %s", PLIV_ObjectTypeCode2ObjectTypeName(type));
      return -1;
  }
}

int PLIV_Apply_PR_SO(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, PLIV_PICK_RESULT **PRp) {
  static const char FuncName[] = "PLIV_Apply_PR_SO";
  // This test runs ahead of the null checks and so has to check SO itself. A null surface falls
  // through to the error below.
  if (SO && SO->Label && std::strstr(SO->Label, "clippingPlaneIdentificationSquare_")) {
    std::fprintf(stderr, "Clipping plane identification squares may not be selected.\n");
    return 0;
  }
  if (sv == nullptr || SO == nullptr || PRp == nullptr || *PRp == nullptr) {
    PLIV_SL_Err("Niente");
    return -1;
  }
  // The record stays readable whether the object or the caller keeps it.
  const PLIV_PICK_RESULT *PR = *PRp;
  store_and_focus(sv, SO, PRp);
  const int datum = static_cast<int>(PR->datum), tri = static_cast<int>(PR->iAltSel[0]);

  ruler_open();
  std::printf("Selected surface %s (Focus_DO_ID # %d).\nFaceSet %ld, Closest Node %ld\n", SO->Label ? SO->Label : "",
              sv->Focus_DO_ID, static_cast<long>(PR->iAltSel[0]), static_cast<long>(PR->datum));
  // A pick may carry no usable triangle, so the index is checked against the surface before it is
  // used. At least three entries per triangle are needed because f[0] to f[2] are read.
  if (tri >= 0 && tri < SO->N_FaceSet && SO->FaceSetDim >= 3) {
    // The product is formed in long so that a large surface is not limited by the range of int
    // where long is wider. With FaceSetDim 3, triangle 5 starts at entry 15.
    const int *f = SO->FaceSetList + static_cast<long>(SO->FaceSetDim) * tri;
    std::printf("Nodes forming closest FaceSet:\n%d, %d, %d\n", f[0], f[1], f[2]);
    std::printf("Coordinates of Nodes forming closest FaceSet:\n");
    for (int c = 0; c < 3; ++c) {
      const float *p = SO->NodeList + static_cast<long>(SO->NodeDim) * f[c];
      std::printf("%f, %f, %f\n", p[0], p[1], p[2]);
    }
  }
  ruler_close();

  PLIV_CommandList cl;
  bool node_changed = false;
  // The node command is left out when the pick asks for that and the node is already selected. The
  // cross hair is still moved, since the picked location can differ within the same node.
  if (!(PR->skip_same_datum && SO->SelectedNode == datum)) {
    DListElmt *el = cl.add(sv, SE_SetSelectedNode, SEF_i, &datum, SEI_AtHead);
    if (el == nullptr || !cl.into(sv, el, SEF_ngr, nullptr)) {
      std::fprintf(stderr, "Error %s: Failed to register SetNodeElem\n", FuncName);
      return -1;
    }
    node_changed = true;
  }
  // The binding triple holds the object's index in PLIVg_DOv, the node and the triangle, and the
  // same three values are used again for the lock.
  const int triple[3] = {PLIV_findSO_inDOv(SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv), datum, tri};
  if (!queue_cross_hair(cl, sv, PR, SO, triple, FuncName)) return -1;
  // The node is sent on just when this pick queued a node command, so a repeated pick of the same
  // node does not ask for it again. The command gets its own engine run, ahead of the lock.
  if (node_changed && PLIV_GAVCOR_TakesNodes()) {
    if (!cl.add(sv, SE_SetGICORnode, SEF_Empty, nullptr, SEI_AtTail))
      std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (!cl.run()) {
      std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
      return -1;
    }
  }
  // The lock is queued last and at the tail, after the commands that select and place the cross
  // hair.
  if (!cl.add(sv, SE_LockCrossHair, SEF_iv3, triple, SEI_AtTail)) {
    std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
    return -1;
  }
  if (!cl.run()) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return -1;
  }
  return 1;
}

// A failure in the command steps returns -1 after the record was stored and the focus moved.
// Neither is undone, so -1 does not mean that the object is unchanged.
int PLIV_Apply_PR_DO(PLIV_SurfaceViewer *sv, void *ado, PLIV_PICK_RESULT **PRp) {
  static const char FuncName[] = "PLIV_Apply_PR_DO";
  if (sv == nullptr || ado == nullptr || PRp == nullptr || *PRp == nullptr) {
    PLIV_SL_Err("Niente");
    return -1;
  }
  // The pointer is taken before the store step because *PRp may be null afterwards.
  const PLIV_PICK_RESULT *PR = *PRp;
  const int type = object_type(PLIV_ADO_idcode(ado));
  store_and_focus(sv, ado, PRp);
  const int datum = static_cast<int>(PR->datum), tri = static_cast<int>(PR->iAltSel[0]);
  ruler_open();
  bool reported = true;
  switch (type) {
    case MASK_type:
      std::printf("Selected mask %s (Focus_DO_ID # %d).\n", PLIV_ADO_sLabel(ado), sv->Focus_DO_ID);
      break;
    case GRAPH_LINK_type:
      std::printf("Selected Graph Dset %s (Focus_DO_ID # %d).\nEdge %ld, (P0 %ld, P1 %ld)\n", PLIV_ADO_sLabel(ado),
                  sv->Focus_DO_ID, static_cast<long>(PR->datum), static_cast<long>(PR->iAltSel[0]),
                  static_cast<long>(PR->iAltSel[1]));
      break;
    case TRACT_type:
      std::printf("Selected network %s (Focus_DO_ID # %d).\nPoint %ld, (Bundle %ld, Tract %ld, Point %ld)\n",
                  PLIV_ADO_sLabel(ado), sv->Focus_DO_ID, static_cast<long>(PR->datum),
                  static_cast<long>(PR->iAltSel[0]), static_cast<long>(PR->iAltSel[1]),
                  static_cast<long>(PR->iAltSel[2]));
      break;
    default:
      PLIV_SL_Err("Not yet set to report on %s", PLIV_ADO_sLabel(ado));
      reported = false;
      break;
  }
  if (reported) std::printf("Selection coordinates:\n%f, %f, %f\n", PR->pick_xyz[0], PR->pick_xyz[1], PR->pick_xyz[2]);
  ruler_close();

  PLIV_CommandList cl;
  // A datum of -1 is accepted when the first alternate index is set and the second is -1. For a
  // tract this is a bundle without a single tract: datum -1 with indices 3 and -1 is queued, while
  // datum -1 with indices 3 and 2 is not.
  if (datum >= 0 || (datum == -1 && PR->iAltSel[0] >= 0 && PR->iAltSel[1] == -1)) {
    if (!(PR->skip_same_datum && PLIV_ADO_SelectedDatum(ado, nullptr, nullptr) == datum)) {
      DListElmt *el = cl.add(sv, SE_SetSelectedNode, SEF_i, &datum, SEI_AtHead);
      int iv15[15] = {0};
      // Four alternate indices are copied and the other eleven entries stay zero. They are
      // attached for tracts, where the datum alone does not spell out bundle, tract and point.
      for (int k = 0; k < 4; ++k) iv15[k] = static_cast<int>(PR->iAltSel[k]);
      if (el == nullptr || !cl.into(sv, el, SEF_ngr, nullptr) ||
          (type == TRACT_type && !cl.into(sv, el, SEF_iv15, iv15))) {
        std::fprintf(stderr, "Error %s: Failed to register SetNodeElem\n", FuncName);
        return -1;
      }
    }
  }
  const int triple[3] = {PLIV_input_object_index(PR->ado_idcode_str), datum, tri};
  if (!queue_cross_hair(cl, sv, PR, ado, triple, FuncName)) return -1;
  if (!cl.add(sv, SE_LockCrossHair, SEF_iv3, triple, SEI_AtTail)) {
    std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
    return -1;
  }
  if (!cl.run()) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return -1;
  }
  return 1;
}

int PLIV_Apply_PR_VO(PLIV_SurfaceViewer *sv, void *VO, PLIV_PICK_RESULT **PRp) {
  static const char FuncName[] = "PLIV_Apply_PR_VO";
  if (sv == nullptr || VO == nullptr || PRp == nullptr || *PRp == nullptr) {
    PLIV_SL_Err("Niente");
    return -1;
  }
  const PLIV_PICK_RESULT *PR = *PRp;
  // The record is stored before the dataset is looked up, but the focus moves after it. A missing
  // dataset therefore leaves the pick recorded in the volume and the viewer's focus where it was.
  PLIV_ADO_StorePickResult(VO, PRp);
  PLIV_DSET *dset = PLIVg_CF ? PLIV_FindDset_s(PR->dset_idcode_str, PLIVg_CF->DsetList) : nullptr;
  if (dset == nullptr) {
    PLIV_SL_Err("NULL dset?");
    return 0;
  }
  focus(sv, VO);
  // The name comes from the dataset's attributes and may be missing, so the report prints a
  // placeholder instead of passing a null string to printf.
  const char *filename = dset->ngr != nullptr ? NI_get_attribute(dset->ngr, "filename") : nullptr;
  ruler_open();
  std::printf("Selected voxel RAI [%.3f %.3f %.3f]mm \n               IJK [%ld %ld %ld] on volume %s.\n",
              PR->pick_xyz[0], PR->pick_xyz[1], PR->pick_xyz[2], static_cast<long>(PR->iAltSel[0]),
              static_cast<long>(PR->iAltSel[1]), static_cast<long>(PR->iAltSel[2]), filename ? filename : "(null)");
  ruler_close();

  PLIV_CommandList cl;
  const int datum = static_cast<int>(PR->datum);
  if (!(PR->skip_same_datum && PLIV_ADO_SelectedDatum(VO, nullptr, nullptr) == datum)) {
    DListElmt *el = cl.add(sv, SE_SetSelectedNode, SEF_i, &datum, SEI_AtHead);
    int iv15[15] = {0};
    float fv15[15] = {0};
    // The same element receives the four alternate values twice, as integers and as floats, so the
    // voxel indices and the floating-point selection travel in one command.
    for (int k = 0; k < 4; ++k) {
      iv15[k] = static_cast<int>(PR->iAltSel[k]);
      fv15[k] = static_cast<float>(PR->dAltSel[k]);
    }
    if (el == nullptr || !cl.into(sv, el, SEF_ngr, nullptr) || !cl.into(sv, el, SEF_iv15, iv15) ||
        !cl.into(sv, el, SEF_fv15, fv15)) {
      std::fprintf(stderr, "Error %s: Failed to register SetNodeElem\n", FuncName);
      return -1;
    }
  }
  const float xyz[3] = {PR->pick_xyz[0], PR->pick_xyz[1], PR->pick_xyz[2]};
  // The middle entry is the fourth alternate index rather than the datum, and -1 fills the place
  // that holds the triangle index for a surface.
  const int triple[3] = {PLIV_input_object_index(PLIV_ADO_idcode(VO)), static_cast<int>(PR->iAltSel[3]),
                         -1};
  DListElmt *ch = nullptr;
  // The cross hair element carries the dataset, where queue_cross_hair attaches the object itself.
  if (!(ch = cl.add(sv, SE_SetCrossHair, SEF_fv3, xyz, SEI_AtHead)) || !cl.into(sv, ch, SEF_vp, dset) ||
      !cl.add(sv, SE_BindCrossHair, SEF_iv3, triple, SEI_AtHead)) {
    std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
    return -1;
  }
  // The local cross hair is run before the link commands are queued, so it has been handled even
  // if sending to the volume viewer fails afterwards.
  if (!cl.run()) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return -1;
  }
  if (connected(kVolumeViewerLink) && sv->LinkVolumeViewerCrossHair) {
    const int sc = shift_ctrl(PR);
    if (!cl.add(sv, SE_SetOrnuCrossHair, SEF_i, &sc, SEI_AtTail)) {
      std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
      return -1;
    }
    if (!queue_held_mask(cl, sv, FuncName)) return -1;
    if (!cl.run()) {
      std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
      return -1;
    }
  }
  return 1;
}
