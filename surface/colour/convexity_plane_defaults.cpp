/*
 * Prepares the "Convexity" plane of a surface for display. It makes sure a colour map database
 * exists, picks a map name and display settings for the plane, then derives the intensity range
 * from percentiles of the convexity values. The settings are written before the values are
 * fetched, so a failure to find the values leaves the plane with its new look but its old range.
 */
#include "surface/colour/convexity_plane_defaults.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/pliv_env.h"
#include "runtime/trace.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/log/report.h"

bool PLIV_SetConvexityPlaneDefaults(PLIV_SurfaceObject *SO, DList *DsetList) {
  static const char FuncName[] = {"PLIV_SetConvexityPlaneDefaults"};
  ENTRY(FuncName);
  if (SO == nullptr) RETURN(false);
  // The database is shared: it is built on first need and stored for later callers.
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db == nullptr) {
    db = PLIV_Build_Color_maps();
    if (db != nullptr) PLIV_ColorDb_Set(db);
  }
  if (db == nullptr || db->N_maps <= 0) {
    PLIV_SL_Warn("No color maps set up.\n");
    RETURN(true);
  }
  int ind = -1;
  PLIV_OVERLAYS *ov = PLIV_Fetch_OverlayPointer(SO, "Convexity", &ind);
  if (ov == nullptr || ov->OptScl == nullptr) {
    PLIV_SL_Err("Failed to find overlay plane 'Convexity'");
    RETURN(false);
  }
  const char *name = "ngray20";
  if (SO->Group != nullptr && std::strcmp(SO->Group, "DeDe") == 0) {
    const PLIV_COLOR_MAP *cm = db->CMv[std::rand() % db->N_maps];
    if (cm != nullptr && cm->Name != nullptr) name = cm->Name;
  } else if (const char *env = std::getenv("PLIV_ConvColorMap")) {
    if (PLIV_Find_ColorMap(env, db->CMv, db->N_maps, -2) >= 0)
      name = env;
    else
      PLIV_SL_Err("Colormap specified in\nenvironment variable PLIV_ConvColorMap\nwas not found. Using ngray20.\n");
  }
  // The name may belong to the database or the environment, so the plane gets its own copy, which
  // it later frees.
  char *copy = strdup(name);
  std::free(ov->cmapname);
  ov->cmapname = copy;

  float bright = 0.5f;
  if (const char *env = std::getenv("PLIV_ConvBrightFactor")) {
    // Text that is not a number converts to 0, which is accepted because only negative factors are
    // replaced.
    bright = static_cast<float>(std::strtod(env, nullptr));
    if (bright < 0.0f) {
      PLIV_SL_Err("Brightness factor %f from PLIV_ConvBrightFactor is negative.\nUsing 0.5.", bright);
      bright = 0.5f;
    }
  }
  ov->OptScl->BrightFact = bright;
  ov->GlobalOpacity = PLIV_floatEnv("PLIV_ConvexityDsetOpacity", 0.8f);
  ov->ShowMode = 1;
  ov->isBackGrnd = 1;
  ov->OptScl->interpmode = PLIV_NEAREST_NEIGHBOR;
  ov->OptScl->ApplyClip = true;

  const float *Cx = static_cast<const float *>(PLIV_GetCx(SO->idcode_str, DsetList, 0));
  if (Cx == nullptr) {
    PLIV_SL_Err("Failed to find Cx\n");
    RETURN(false);
  }
  float perc[2] = {5.0f, 95.0f}, val[2] = {0.0f, 0.0f};
  int ival[2] = {0, 0};
  float *sorted = PLIV_PercRange(Cx, nullptr, SO->N_Node, perc, val, ival);
  if (sorted == nullptr) {
    PLIV_SL_Err("Failed to find Cx\n");
    RETURN(false);
  }
  // The sorted copy gives the true extremes at its ends; val holds the 5th and 95th percentiles.
  const float lo = sorted[0], hi = sorted[SO->N_Node - 1];
  std::free(sorted);
  double range[2] = {val[0], val[1]};
  // The extremes, not the percentiles, decide whether both signs occur. With percentiles -0.2 and
  // 0.5 the range becomes -0.5 to 0.5, which puts zero in the middle of the map.
  if (lo < 0.0f && hi > 0.0f) {
    const double m = std::fabs(val[0]) > val[1] ? std::fabs(val[0]) : val[1];
    range[0] = -m;
    range[1] = m;
  }
  ov->OptScl->find = ov->OptScl->tind = ov->OptScl->bind = 0;
  ov->OptScl->IntRange[0] = range[0];
  ov->OptScl->IntRange[1] = range[1];
  // SymIrange affects IntRange alone: a range of 1 to 3 gives IntRange -3 to 3 while ForceIntRange
  // stays 1 to 3.
  if (ov->SymIrange) {
    const double M = std::fmax(std::fabs(range[0]), std::fabs(range[1]));
    ov->OptScl->IntRange[0] = -M;
    ov->OptScl->IntRange[1] = M;
  }
  ov->ForceIntRange[0] = range[0];
  ov->ForceIntRange[1] = range[1];
  RETURN(true);
}
