/*
 * Turns a node-colour file into a plane on a surface, data first and display second. The file's
 * columns are lent to PLIV_iRGB_to_OverlayPointer and released straight after it; then the new
 * plane becomes the controller's current one. Only with a viewer open does the surface get remixed
 * and the plane list and window refreshed.
 */
#include "viewer/colour/colour_plane_files.h"

#include "runtime/file_extensions.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/log/report.h"
#include "surface/mesh/number_files.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/colour/explicit_colour_planes.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/surface_viewer.h"

void PLIV_LoadColorPlaneFile(const char *fname, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_LoadColorPlaneFile"};
  ENTRY(FuncName);
  if (SO == nullptr || fname == nullptr) {
    PLIV_SLP_Err("Null data");
    EXRETURN;
  }
  if (!PLIV_filexists(fname)) {
    PLIV_SLP_Err("File not found");
    EXRETURN;
  }
  PLIV_IRGB *irgb = PLIV_Read_IRGB_file(fname);
  if (irgb == nullptr) {
    PLIV_SLP_Err("Failed to read file.");
    EXRETURN;
  }
  PLIV_COLOR_PLANE_DATA cpd = {};
  cpd.Type = 1;
  cpd.Source = 2;
  cpd.dtlvl = 0;
  // The columns are borrowed from irgb, not copied, so irgb must stay allocated until the plane
  // has been filled.
  cpd.NodeIndex = irgb->i;
  cpd.Red = irgb->r;
  cpd.Green = irgb->g;
  cpd.Blue = irgb->b;
  cpd.Alpha = nullptr;
  cpd.N = irgb->N;
  cpd.DimFact = 0.5f;
  cpd.Show = 1;
  cpd.GlobalOpacity = 0.3f;
  cpd.isBackGrnd = 0;
  int ind = -1;
  DList *list = PLIVg_CF != nullptr ? PLIVg_CF->DsetList : PLIV_CommonDsetList();
  const bool ok = PLIV_iRGB_to_OverlayPointer(SO, fname, &cpd, &ind, PLIVg_DOv, PLIVg_N_DOv, list);
  // Released before ok is tested, so both outcomes free it; the plane's dataset holds its own copy
  // of the entries by now.
  PLIV_Free_IRGB(irgb);
  if (!ok) {
    PLIV_SLP_Err("Failed to fetch or create overlay pointer.");
    EXRETURN;
  }
  // The controller (when the surface has one) shows the new plane.
  PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(SO);
  PLIV_OVERLAYS *plane = ind >= 0 && ind < SO->N_Overlays ? SO->Overlays[ind] : nullptr;
  if (cont != nullptr && plane != nullptr) cont->curColPlane = plane;
  // Without a viewer there is nothing to remix or redisplay.
  if (PLIVg_SVv == nullptr || PLIVg_N_SVv <= 0) EXRETURN;
  // The remix comes first: if it fails, the list and window are not refreshed, though the plane
  // stays loaded and current.
  if (!PLIV_surf_cont_parts().remix_redisplay(SO)) EXRETURN;
  PLIV_RefreshShownDsetList(SO);
  if (plane != nullptr) PLIV_colour_plane_controls().init_colour_plane_window(SO, plane);
  EXRETURN;
}
