// A left and a right icosahedron of one group and state, registered with
// the viewer, each with planes over datasets whose file names differ only
// in the hemisphere letter, so that each left plane has a right twin.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_files.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/icosahedron.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/viewer.h"

namespace colour_bar_test {

struct Hemispheres {
  PLIV_SurfaceObject *L = nullptr, *R = nullptr;

  // One surface; false when it could not be registered.
  // A state of its own per pair, so that pairs made earlier in the process
  // are never each other's twins.
  static PLIV_SurfaceObject *surface(int side, const std::string &state) {
    PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
    if (SO == nullptr) return nullptr;
    testing::internal::CaptureStderr();
    const bool ok = PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
    testing::internal::GetCapturedStderr();
    if (!ok) return nullptr;
    free(SO->Group);
    SO->Group = strdup("grp");
    free(SO->State);
    SO->State = strdup(state.c_str());
    SO->Side = side;
    return SO;
  }

  Hemispheres() {
    EXPECT_TRUE(PLIV_viewer_startup());
    static int pairs = 0;
    const std::string state = "smoothwm" + std::to_string(++pairs);
    L = surface(PLIV_LEFT, state);
    R = surface(PLIV_RIGHT, state);
  }

  // A plane over a dataset named "<letter>h.<stem>.niml.dset" with the
  // given column labels (column k holds k + node / 100).  Made current.
  static PLIV_OVERLAYS *plane(PLIV_SurfaceObject *SO, const std::string &stem, const std::vector<std::string> &labels,
                              char letter) {
    const std::string name = std::string(1, letter) + "h." + stem + ".niml.dset";
    PLIV_DSET *D = PLIV_CreateDsetPointer(name.c_str(), PLIV_NODE_BUCKET, nullptr, SO->idcode_str, SO->N_Node);
    if (D == nullptr) return nullptr;
    NI_set_attribute(D->ngr, "filename", name.c_str());
    std::vector<float> v(static_cast<size_t>(SO->N_Node));
    for (size_t k = 0; k < labels.size(); ++k) {
      for (int n = 0; n < SO->N_Node; ++n) v[static_cast<size_t>(n)] = static_cast<float>(k) + n / 100.0f;
      if (PLIV_AddDsetNelCol(D, labels[k].c_str(), Generic_Float, v.data(), nullptr, 1) != 1) return nullptr;
    }
    if (PLIV_InsertDsetPointer(&D, PLIVg_CF->DsetList, 0) != 1) return nullptr;
    PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer(name.c_str(), D, SO->idcode_str, nullptr);
    if (ov == nullptr || !PLIV_AddNewPlane(SO, ov, PLIVg_DOv, PLIVg_N_DOv, 0)) return nullptr;
    ov->OptScl->find = 0;
    ov->OptScl->IntRange[0] = 0.0;
    ov->OptScl->IntRange[1] = 3.0;
    PLIV_SO_SurfCont(SO)->curColPlane = ov;
    return ov;
  }

  // The map of a colour-map file, renamed name, added to the process's
  // colour database (which owns it from then on) and, when plane is given,
  // named by that plane; null when the file cannot be read.
  static PLIV_COLOR_MAP *register_map(const std::string &path, const char *name, PLIV_OVERLAYS *plane = nullptr) {
    PLIV_COLOR_MAP *CM = PLIV_Read_Color_Map_1D(path.c_str());
    PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
    if (CM == nullptr || db == nullptr) return nullptr;
    free(CM->Name);
    CM->Name = strdup(name);
    db->CMv = PLIV_Add_ColorMap(CM, db->CMv, &db->N_maps);
    if (plane != nullptr) {
      free(plane->cmapname);
      plane->cmapname = strdup(name);
    }
    return CM;
  }
};

}  // namespace colour_bar_test
