// A viewer with surfaces registered in it, its object vector (of the full
// 1000 slots) installed as the process's PLIVg_DOv for the lifetime of the
// scene.  Drawn ROIs added to the vector are released with the scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/objects/drawn_rois.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

namespace input_test {

struct Scene {
  PLIV_SurfaceViewer *svv = nullptr;
  std::vector<PLIV_DO> dov;
  std::vector<PLIV_SurfaceObject *> surfaces;
  PLIV_DO *saved_dov = PLIVg_DOv;
  int saved_n = PLIVg_N_DOv;

  Scene() {
    testing::internal::CaptureStderr();
    svv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    std::free(sv().CurGroupName);
    sv().CurGroupName = strdup("grp");
    dov.resize(PLIV_MAX_DISPLAYABLE_OBJECTS);
    PLIVg_DOv = dov.data();
    PLIVg_N_DOv = 0;
  }
  ~Scene() {
    for (int i = 0; i < PLIVg_N_DOv; ++i)
      if (dov[i].ObjectType == ROIdO_type) PLIV_freeDrawnROI(static_cast<PLIV_DrawnROI *>(dov[i].OP));
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
    PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
    for (auto *SO : surfaces) PLIV_Free_Surface_Object(SO);
  }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  PLIV_SurfaceViewer &sv() { return svv[0]; }
  // Registers the surface (the scene owns it) and returns its index.
  int add(PLIV_SurfaceObject *SO) {
    free(SO->Group);
    SO->Group = strdup("grp");
    surfaces.push_back(SO);
    const int i = PLIVg_N_DOv++;
    dov[i] = {SO, SO_type, PLIV_LOCAL};
    sv().RegistDO[sv().N_DO].iDO = i;
    std::strncpy(sv().RegistDO[sv().N_DO].idcode_str, SO->idcode_str, PLIV_DO_REF_IDCODE_LENGTH - 1);
    ++sv().N_DO;
    return i;
  }
  // Registers an object of another kind (the caller owns it).
  int add_object(void *op, int kind) {
    const int i = PLIVg_N_DOv++;
    dov[i] = {op, kind, PLIV_LOCAL};
    sv().RegistDO[sv().N_DO].iDO = i;
    ++sv().N_DO;
    return i;
  }
  // An icosphere of radius r about cen (linear subdivision depth).
  int sphere(float r, int depth, const float cen[3] = nullptr) {
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *SO = PLIV_Bexalite(r, depth, cen, "n", 1);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_NE(SO, nullptr);
    return add(SO);
  }
  void line(const double p0[3], const double p1[3]) {
    for (int k = 0; k < 3; ++k) {
      sv().Pick0[k] = p0[k];
      sv().Pick1[k] = p1[k];
    }
  }
};

}  // namespace input_test
