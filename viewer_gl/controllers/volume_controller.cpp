/*
 * Builds a volume object's controller window in one pass through a single callback. Once the
 * object has proved to be a volume, a skeleton window is made and its left column is filled in
 * order: slice controls, volume rendering, then dataset controls. The frames, the crosshair toggle
 * and the menus are kept in the object's PLIV_X_SurfCont record, and the rows themselves come from
 * helpers. A refused object, a failed start or a failed skeleton ends the build before any section
 * is made.
 */
#include "viewer_gl/controllers/volume_controller.h"

#include <cstdio>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows_internal.h"
#include "viewer_gl/slices/render_fields.h"
#include "viewer_gl/slices/slice_rows.h"

using namespace controller_windows_internal;

namespace {

// The strings fill Kind by position, so two of them swapped would still compile and show up only
// as wrong titles or help names.
const Kind kVolume = {"VolCont",       "Volume",        "Volume Properties", "Volume_Properties", "shagel",
                      "Dset Controls", "Dset_Controls", "Dset Mapping",      "Dset_Mapping",
                      "Close Surface controller", "Volume Cont.", "Volume Properties", "Information at crosshair",
                      "Dset Color Mapping", "dingel-6", "More info on Volume"};

}  // namespace

void PLIV_cb_createSurfaceCont_VO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_VO"};
  // The type test is what makes the static_cast to PLIV_VolumeObject below valid. A null object is
  // reported as NOT_SET_type, so its type is not asked for.
  if (ado == nullptr || PLIV_ADO_type(ado) != VO_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Calling me with (%s) other than VO_type type,\nI don't like that, call me with VO",
                        PLIV_ObjectTypeCode2ObjectTypeName(ado != nullptr ? PLIV_ADO_type(ado) : NOT_SET_type));
    return;
  }
  PLIV_OVERLAYS *p = nullptr;
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p);
  if (c == nullptr) return;
  const Kind &k = kVolume;
  auto *VO = static_cast<PLIV_VolumeObject *>(ado);
  char summary[256];
  const std::string label = padded_label(ado, 27);
  // Both formats take the same arguments in the same order, so a change to one must fit the other.
  // For a 64 x 64 x 30 grid with 122880 voxels, a labelled object shows "64 x 64 x 30 (122880
  // vox)" under its name, and one without a label "64 x 64 x 30 = 122880 voxels.".
  if (VO->VE != nullptr && VO->VE[0] != nullptr)
    std::snprintf(summary, sizeof summary,
                  PLIV_ADO_Label(ado) != nullptr ? "%s\n%d x %d x %d (%d vox)" : "%s\n%d x %d x %d = %d voxels.",
                  label.c_str(), PLIV_VE_Ni(VO->VE, 0), PLIV_VE_Nj(VO->VE, 0), PLIV_VE_Nk(VO->VE, 0),
                  PLIV_ADO_N_Datum(ado));
  else  // a volume without a first element has no grid sizes to show
    std::snprintf(summary, sizeof summary, "%s\n%d voxels", label.c_str(), PLIV_ADO_N_Datum(ado));
  Widget left = nullptr, right = nullptr, props = nullptr;
  Widget columns = build_skeleton(w, ado, c, k, title_of(ado, "Volume Controller"), summary, &left, &right, &props);
  if (columns == nullptr) return;
  // Slices and rendering come before the dataset frame in the left column.
  Widget src = nullptr;
  // The section call returns the outer frame and hands back in src the container that takes the
  // rows. The row, src and the frame are then managed from the inside out, so each parent is laid
  // out with its contents already in place.
  c->SliceFrame = PLIV_ControllerSection(left, "Slice Controls", key(k, "Slice_Controls").c_str(),
                                         "Set up which and how many slices are displayed", &src);
  PLIV_CreateVolumeSliceRows(src, ado);
  Widget row = PLIV_ControllerRow(src, 0);
  PLIV_ControllerTableMenu(row, "Trn", PLIV_ATransMode_Menu, ado, key(k, "Slice_Controls", "Trn").c_str(),
                           "Choose the transparency for these slices.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_ATRANS], 20));
  // The toggle starts from the volume's stored SlicesAtCrosshair setting, or off when the object
  // has no VSaux record yet.
  c->SliceAtXYZToggle =
      make_toggle(row, "Slices At +", PLIV_ADO_VSaux(ado) != nullptr && PLIV_ADO_VSaux(ado)->SlicesAtCrosshair,
                  PLIV_cb_VSliceAtXYZ_toggled, ado, key(k, "Slice_Controls", "Slices_At_+").c_str(),
                  "Make slices jump to crosshair location", "Make slices jump to crosshair location");
  XtManageChild(row);
  XtManageChild(src);
  XtManageChild(c->SliceFrame);
  Widget vrc = nullptr;
  c->VRFrame = PLIV_ControllerSection(left, "Volume Rendering Controls", key(k, "Volume_Rendering_Controls").c_str(),
                                      "Set the parameters for 3D rendering", &vrc);
  PLIV_CreateVolumeRenderRow(vrc, ado);
  XtManageChild(vrc);
  XtManageChild(c->VRFrame);
  Widget rc = dataset_frame(c, props, left, k, "Dset Controls");
  label_table(rc, c, k, false, "Label of Volume Dset");
  row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_ControllerTableMenu(row, "Avl", PLIV_DsetAlphaVal_Menu, ado, key(k, k.dset_key, "Avl").c_str(),
                           "Choose method for computing color alpha value for voxels.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_ALPHA_VAL], 8));
  PLIV_CreateContArrowField(row, "Ath", 1, settings(3, 3, true, 0, 1, 0.1f, ado, PLIV_cb_ColPlane_NewAlphaThresh),
                            key(k, k.dset_key, "Ath").c_str(), "Threshold for voxel alpha value.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_ALPHA_THRESH]);
  XtManageChild(row);
  // Unlike src and vrc, the containers rc, left, right and columns are not managed here but handed
  // to finish, which therefore has to come after the last row.
  finish(c, ado, k, rc, left, right, columns);
}
