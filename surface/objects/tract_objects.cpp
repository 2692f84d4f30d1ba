/*
 * Creates, measures, colours and releases the displayable objects that wrap a tract network.
 * Reading a file leads to wrapping its network, which leads to the bare allocation, and the object
 * owns the network once it is attached. The point measurements share one walk over bundles, tracts
 * and points, and their cached forms keep the first result in the object. Installing the queries
 * puts those cached forms in the table under TRACT_type. The colour functions work on plain
 * coordinate arrays and need no object.
 */
#include "surface/objects/tract_objects.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dataset/records.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/log/plain_report.h"
#include "surface/objects/mask_eval_params.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/objects/object_upcalls.h"
#include "surface/tracts/network_markup.h"
#include "surface/tracts/tract_records.h"

PLIV_TractDO *PLIV_Alloc_TractDO(const char *label, const char *parent_idcode) {
  static const char FuncName[] = {"PLIV_Alloc_TractDO"};
  // Zeroed memory leaves the network, caches and mask arrays null, which the release and the "not
  // yet computed" tests depend on.
  auto *TDO = static_cast<PLIV_TractDO *>(calloc(1, sizeof(PLIV_TractDO)));
  if (!TDO) {
    fprintf(stderr, "PLIV_Alloc_TractDO Error: Failed to allocate TDO\n");
    return nullptr;
  }
  TDO->do_type = 23;
  // The text decides the identifier, so equal label and parent hash equal text. Label "a" with
  // parent "b" gives "a_b", "a" alone gives "aNULL", and a null label with parent "b" gives
  // "NULL__b".
  std::string joined = label ? label : "NULL_";
  if (parent_idcode) {
    joined += "_";
    joined += parent_idcode;
  } else {
    joined += "NULL";
  }
  TDO->idcode_str = UNIQ_hashcode(joined.c_str());
  TDO->Label = label ? PLIV_copy_string(label) : nullptr;
  TDO->Parent_idcode_str = parent_idcode ? PLIV_copy_string(parent_idcode) : nullptr;
  TDO->N_datum = -2;
  TDO->MaskStateID = -1;
  TDO->MaskEvalParams = PLIV_AllocMaskEval_Params();
  // Failure is just reported, so a returned object can have a null Saux.
  if (!PLIV_object_upcalls().tract_network.add_saux(TDO)) PLR_Err("Failed to add Tract Saux");
  return TDO;
}

PLIV_TractDO *PLIV_Net2TractDO(struct VANDREL_NETWORK *net, const char *label, const char *parent_idcode) {
  static const char FuncName[] = {"PLIV_Net2TractDO"};
  if (!net) {
    PLIV_SLP_Err("NULL net");
    return nullptr;
  }
  PLIV_TractDO *TDO = PLIV_Alloc_TractDO(label, parent_idcode);
  if (!TDO) {
    PLR_Err("Failed to init TDO.");
    return nullptr;
  }
  // Ownership passes here, after the last failing return, so a null result means the network was
  // never taken. The overlay maker runs afterwards and finds the network in place.
  TDO->net = net;
  if (!PLIV_object_upcalls().tract_network.default_overlays(TDO)) PLR_Warn("Failed to create default overlays");
  return TDO;
}

PLIV_TractDO *PLIV_ReadTractDO(const char *fname, const char *parent_idcode) {
  static const char FuncName[] = {"PLIV_ReadTractDO"};
  if (!fname) {
    PLIV_SLP_Err("NULL s");
    return nullptr;
  }
  VANDREL_NETWORK *net = Read_Network(fname);
  if (!net) {
    PLR_Err("Failed to read %s", fname);
    return nullptr;
  }
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, fname, parent_idcode);
  // A null object never took the network, so releasing it here cannot free it twice.
  if (!TDO) Free_Network(net);
  return TDO;
}

void PLIV_free_TractDO(PLIV_TractDO *TDO) {
  static const char FuncName[] = {"PLIV_free_TractDO"};
  if (!TDO) return;
  free(TDO->Parent_idcode_str);
  free(TDO->Label);
  free(TDO->idcode_str);
  Free_Network(TDO->net);
  // The record is released through its own function pointer; without one it is reported and left
  // allocated. The network is already gone at this point.
  if (TDO->Saux) {
    if (TDO->FreeSaux)
      TDO->FreeSaux(TDO->Saux);
    else
      PLR_Err("You're leaky, you're leaky");
  }
  free(TDO->tmask);
  free(TDO->tcols);
  TDO->N_tmask = 0;
  TDO->MaskStateID = -1;
  // Borrowed from the viewer, so it is cleared and not freed.
  TDO->colv = nullptr;
  PLIV_FreeMaskEval_Params(TDO->MaskEvalParams);
  free(TDO->Center_cache);
  free(TDO->Range_cache);
  free(TDO);
}

namespace {

// Guards the calls to each_point, which reads net and its bundle array without testing them.
bool has_bundles(const PLIV_TractDO *TDO) { return TDO && TDO->net && TDO->net->bundles && TDO->net->N_bundles > 0; }

// Calls f(x, y, z) for every whole point of every tract present.
template <typename F>
void each_point(const VANDREL_NETWORK *net, F f) {
  for (int b = 0; b < net->N_bundles; ++b) {
    const VANDREL_BUNDLE *bb = net->bundles[b];
    if (!bb || !bb->tracts) continue;
    for (int t = 0; t < bb->N_tracts; ++t) {
      const VANDREL_TRACT &tr = bb->tracts[t];
      if (!tr.pts) continue;
      // Requiring p + 2 inside the array drops an incomplete last point: with 7 values, p takes 0
      // and 3, and the seventh value is ignored.
      for (int p = 0; p + 2 < tr.N_coords; p += 3) f(tr.pts[p], tr.pts[p + 1], tr.pts[p + 2]);
    }
  }
}

}  // namespace

int PLIV_TDO_N_tracts(const PLIV_TractDO *TDO) {
  if (!TDO || !TDO->net) return -1;
  const VANDREL_NETWORK *net = TDO->net;
  // A network without bundles is a valid empty one and counts 0, unlike the -1 for no network.
  if (!net->bundles) return 0;
  int n = 0;
  for (int b = 0; b < net->N_bundles; ++b)
    if (net->bundles[b]) n += net->bundles[b]->N_tracts;
  return n;
}

int PLIV_TDO_Max_tract_points(const PLIV_TractDO *TDO) {
  if (!TDO || !TDO->net) return -1;
  return Network_Max_tract_length(TDO->net, false, nullptr, nullptr);
}

float *PLIV_TDO_Grid_Center(const PLIV_TractDO *TDO, float *cen) {
  static const char FuncName[] = {"PLIV_TDO_Grid_Center"};
  static float ring[10][3];
  static int which = 0;
  if (!cen) {
    which = (which + 1) % 10;
    cen = ring[which];
  }
  cen[0] = cen[1] = cen[2] = 0.0f;
  if (!TDO || !TDO->net || !TDO->net->grid) return cen;
  const THD_3DIM_DATASET *grid = TDO->net->grid;
  // A set affine matrix has 1 in its last corner, so 0 there marks one that was not filled in.
  if (!grid->daxes || grid->daxes->ijk_to_dicom_real.m[3][3] == 0.0f) {
    PLR_Err("no valid ijk_to_dicom_real");
    return cen;
  }
  const mat44 &A = grid->daxes->ijk_to_dicom_real;
  // Dividing by 2.0f keeps the half: 5 voxels give 2.5, where integer division would give 2.
  const float ijk[3] = {grid->daxes->nxx / 2.0f, grid->daxes->nyy / 2.0f, grid->daxes->nzz / 2.0f};
  for (int r = 0; r < 3; ++r) cen[r] = A.m[r][0] * ijk[0] + A.m[r][1] * ijk[1] + A.m[r][2] * ijk[2] + A.m[r][3];
  return cen;
}

float *PLIV_TDO_Points_Center(const PLIV_TractDO *TDO, float *cen) {
  static float ring[10][3];
  static int which = 0;
  if (!cen) {
    which = (which + 1) % 10;
    cen = ring[which];
  }
  cen[0] = cen[1] = cen[2] = 0.0f;
  if (!has_bundles(TDO)) return cen;
  // Float sums depend on the order of addition, so changing the walk order or the type can alter
  // the last digits of the centre.
  float sum[3] = {0.0f, 0.0f, 0.0f};
  long long n = 0;
  each_point(TDO->net, [&](float x, float y, float z) {
    sum[0] += x;
    sum[1] += y;
    sum[2] += z;
    ++n;
  });
  // a network without any point has no centre of its own: (0, 0, 0)
  if (n > 0)
    for (int k = 0; k < 3; ++k) cen[k] = sum[k] / (float)n;
  return cen;
}

float *PLIV_TDO_XYZ_Range(const PLIV_TractDO *TDO, float *mM) {
  static float ring[10][6];
  static int which = 0;
  if (!mM) {
    which = (which + 1) % 10;
    mM = ring[which];
  }
  auto fallback = [mM] {
    for (int k = 0; k < 3; ++k) {
      mM[2 * k] = -20.0f;
      mM[2 * k + 1] = 20.0f;
    }
  };
  fallback();
  if (!has_bundles(TDO)) return mM;
  // Makes the first point replace both limits on each axis. Without it, points between 30 and 50
  // would keep the preset minimum of -20.
  bool any = false;
  each_point(TDO->net, [&](float x, float y, float z) {
    const float v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
      if (!any || v[k] < mM[2 * k]) mM[2 * k] = v[k];
      if (!any || v[k] > mM[2 * k + 1]) mM[2 * k + 1] = v[k];
    }
    any = true;
  });
  if (!any) fallback();
  return mM;
}

float *PLIV_TDO_Cached_Center(PLIV_TractDO *TDO, float *cen) {
  cen[0] = cen[1] = cen[2] = 0.0f;
  if (!has_bundles(TDO)) return cen;
  if (!TDO->Center_cache) {
    TDO->Center_cache = static_cast<float *>(malloc(3 * sizeof(float)));
    // If the cache cannot be allocated, the result goes straight to the caller's buffer and the
    // next request tries again.
    if (!TDO->Center_cache) return PLIV_TDO_Points_Center(TDO, cen);
    PLIV_TDO_Points_Center(TDO, TDO->Center_cache);
  }
  for (int k = 0; k < 3; ++k) cen[k] = TDO->Center_cache[k];
  return cen;
}

float *PLIV_TDO_Cached_Range(PLIV_TractDO *TDO, float *mM) {
  // An inverted range has no effect when merged with others by minimum and maximum.
  for (int k = 0; k < 3; ++k) {
    mM[2 * k] = 1.0e24f;
    mM[2 * k + 1] = -1.0e24f;
  }
  if (!has_bundles(TDO)) return mM;
  if (!TDO->Range_cache) {
    TDO->Range_cache = static_cast<float *>(malloc(6 * sizeof(float)));
    if (!TDO->Range_cache) return PLIV_TDO_XYZ_Range(TDO, mM);
    // A network that has bundles but no points stores -20 to 20 here, not the inverted range.
    PLIV_TDO_XYZ_Range(TDO, TDO->Range_cache);
  }
  for (int k = 0; k < 6; ++k) mM[k] = TDO->Range_cache[k];
  return mM;
}

void PLIV_TDO_direction_colour(const float *from, const float *to, unsigned char rgb[3]) {
  // Absolute values give a segment the same colour in both directions. From (0, 0, 0) to (3, 4, 0)
  // the length is 5 and the bytes are 153, 204, 0. The length test below prevents division by zero
  // when the points coincide.
  float d[3] = {from[0] - to[0], from[1] - to[1], from[2] - to[2]};
  float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; ++k) rgb[k] = len > 0.0f ? (unsigned char)(std::fabs(d[k]) / len * 255.0f) : 0;
}

void PLIV_TDO_tract_colour(const float *xyz, int N_values, unsigned char rgb[3]) {
  int n = (xyz && N_values > 0) ? N_values / 3 : 0;
  if (n < 2) {
    rgb[0] = rgb[1] = rgb[2] = 128;
    return;
  }
  // At least two points means m is 1 or more, so m - 1 is a valid index. Five points give m = 2
  // and the segment between points 1 and 2.
  int m = n / 2;
  PLIV_TDO_direction_colour(xyz + 3 * (m - 1), xyz + 3 * m, rgb);
}

int PLIV_TDO_point_colours(const float *xyz, int N_values, unsigned char *rgb) {
  // Null or empty input gives n = 0: nothing is written to rgb and 0 is returned.
  int n = (xyz && N_values > 0) ? N_values / 3 : 0;
  if (n == 1) rgb[0] = rgb[1] = rgb[2] = 128;
  for (int p = 1; p < n; ++p) PLIV_TDO_direction_colour(xyz + 3 * (p - 1), xyz + 3 * p, rgb + 3 * p);
  // Point 0 has no segment before it and copies the colour of point 1, so this must follow the
  // loop that fills rgb[3] to rgb[5].
  if (n >= 2)
    for (int k = 0; k < 3; ++k) rgb[k] = rgb[3 + k];
  return n;
}

namespace {

// The query passes a const pointer, but the first request stores its result in the object, so the
// constness is cast away and the object must really be modifiable.
float *tract_centre(const void *ado, float *cen) {
  return PLIV_TDO_Cached_Center(static_cast<PLIV_TractDO *>(const_cast<void *>(ado)), cen);
}
float *tract_range(const void *ado, float *mM) {
  return PLIV_TDO_Cached_Range(static_cast<PLIV_TractDO *>(const_cast<void *>(ado)), mM);
}

}  // namespace

// The report of a tract object is the viewer's (it adds it at start-up).
void PLIV_install_tract_queries(void) {
  // Works on a local copy of the whole table and installs it again, so the entries of other kinds,
  // and the other queries of this kind, keep their current values.
  PLIV_KindQueryTable t = PLIV_kind_query_table();
  PLIV_ADO_KindQueries &q = t.kind[TRACT_type];
  q.center = tract_centre;
  q.range = tract_range;
  PLIV_install_kind_query_table(t);
}
