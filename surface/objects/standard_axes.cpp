/*
 * Fills in the geometry of axis objects: line style, half-lengths, centre, tick spacing and box.
 * The eye and mesh routines copy from a single source, while the world routine folds the ranges of
 * many objects into one box through object_range and falls back to default_box when that gives
 * nothing. Objects arrive as untyped pointers and are told apart by the type code they begin with.
 * Nothing is kept between calls, and the axis belongs to the caller.
 */
#include "surface/objects/standard_axes.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_object.h"

namespace {

// Gives 0 when the variable is unset or holds anything but "yes". It is read afresh on each call,
// so axes made later follow a changed environment.
int cross_ticks_from_env() {
  const char *v = getenv("PLIV_UseCrossTicks");
  return (v && !strcasecmp(v, "yes")) ? 1 : 0;
}

void default_box(PLIV_Axis *Ax) {
  for (auto &axis : Ax->BR) {
    axis[0] = -20.0f;
    axis[1] = 20.0f;
  }
}

// The range an object adds to the world box; false when it adds nothing.
bool object_range(const void *ado, float mM[6]) {
  if (!ado) return false;
  // The type code is read as the record's leading int, so every object passed in must begin with
  // it.
  int kind = *static_cast<const int *>(ado);
  switch (kind) {
    case SO_type:
    case VO_type:
    case MASK_type:
    case CDOM_type: PLIV_ADO_Range(ado, mM); return true;
    case TRACT_type:
    case GRAPH_LINK_type:
      // A kind's record without a range gives none: the object adds nothing.
      if (PLIV_kind_queries(kind).range(ado, mM) == nullptr) return false;
      return true;
    default: return false;
  }
}

}  // namespace

// Sets only style, half-lengths and centre; box and tick fields keep their values.
void PLIV_EyeAxisStandard(PLIV_Axis *Ax, const float *ViewCenter) {
  if (!Ax || !ViewCenter) return;
  Ax->Stipple = 1;
  for (int k = 0; k < 3; ++k) {
    Ax->HalfLength[k] = 1000.0f;
    Ax->Center[k] = ViewCenter[k];
  }
}

void PLIV_MeshAxisStandard(PLIV_Axis *Ax, const void *ado) {
  static const char FuncName[] = {"PLIV_MeshAxisStandard"};
  if (!Ax || !ado) return;
  int kind = *static_cast<const int *>(ado);
  if (kind == SO_type) {
    const auto *SO = static_cast<const PLIV_SurfaceObject *>(ado);
    Ax->Stipple = 0;
    for (int k = 0; k < 3; ++k) {
      Ax->HalfLength[k] = 100.0f;
      Ax->BR[k][0] = SO->MinDims[k];
      Ax->BR[k][1] = SO->MaxDims[k];
      Ax->Center[k] = SO->Center[k];
    }
    Ax->MajorSpacing = 10.0;
    Ax->MajorSize = 4.0;
    Ax->MinorSpacing = 2.0;
    Ax->MinorSize = 2.0;
    Ax->CrossTicks = cross_ticks_from_env();
  } else if (kind == GRAPH_LINK_type) {
    const char *variant = PLIV_object_upcalls().axis_ado_variant(ado);
    PLR_Note("Nothing done for GRAPH_LINK_type, variant %s yet\n", variant ? variant : "(none)");
  } else {
    PLR_Err("Not ready for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  }
}

void PLIV_WorldAxisStandard(PLIV_Axis *Ax, float dim_scale, const float *RotaCenter, const void *const *objects,
                            int N_objects) {
  static const char FuncName[] = {"PLIV_WorldAxisStandard"};
  if (!Ax) {
    PLIV_SL_Err("NULL Ax!");
    return;
  }
  Ax->Stipple = 0;
  for (float &h : Ax->HalfLength) h = 100.0f;
  // Dividing by the scale shrinks ticks as it grows: with dim_scale 2 the major spacing is 5 and
  // the minor 1. The scale must not be zero.
  Ax->MajorSpacing = (double)(10.0f / dim_scale);
  Ax->MinorSpacing = (double)(2.0f / dim_scale);
  Ax->MajorSize = (double)(4.0f / dim_scale);
  Ax->MinorSize = (double)(2.0f / dim_scale);
  Ax->CrossTicks = cross_ticks_from_env();
  // Without a rotation centre the axis keeps the centre it had.
  if (RotaCenter)
    for (int k = 0; k < 3; ++k) Ax->Center[k] = RotaCenter[k];
  if (!objects || N_objects < 1) {
    default_box(Ax);
    return;
  }
  // Holds minimum and maximum in turn for x, y and z. Each pair starts inverted, so a box no
  // object touched can be recognised below.
  float box[6] = {1.0e24f, -1.0e24f, 1.0e24f, -1.0e24f, 1.0e24f, -1.0e24f};
  bool first = true;
  for (int i = 0; i < N_objects; ++i) {
    float r[6];
    if (!object_range(objects[i], r)) continue;
    for (int k = 0; k < 3; ++k) {
      // The first range is copied whole and later ones only widen it: x ranges -5..10 and 0..30
      // give -5..30.
      if (first || r[2 * k] < box[2 * k]) box[2 * k] = r[2 * k];
      if (first || r[2 * k + 1] > box[2 * k + 1]) box[2 * k + 1] = r[2 * k + 1];
    }
    first = false;
  }
  // All three axes are filled together, so x alone shows that no object gave a range.
  if (box[0] > box[1]) {
    PLR_Warn("Nothing good for initialization, using default");
    default_box(Ax);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    Ax->BR[k][0] = box[2 * k];
    Ax->BR[k][1] = box[2 * k + 1];
  }
}
