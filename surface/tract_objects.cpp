/*
 * Builds, fills and releases the display object that wraps a tract network, and derives colours
 * from the direction of its segments. Reading a file goes through PLIV_ReadTractDO,
 * PLIV_Net2TractDO and PLIV_Alloc_TractDO in turn, and the finished object owns its network.
 * Optional steps go through the global table PLIV_tract_network_ops. The colour routines work on
 * plain coordinate arrays and need no object.
 */
#include "surface/tract_objects.h"

#include "surface/network_markup.h"
#include "surface/tract_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/plain_report.h"

// The entries start as null and each use tests its entry first, so objects can be built before any
// routines are installed.
PLIV_TractNetworkOps PLIV_tract_network_ops = {nullptr, nullptr, nullptr};

PLIV_TractDO *PLIV_Alloc_TractDO(const char *label, const char *parent_idcode) {
  static const char FuncName[] = {"PLIV_Alloc_TractDO"};
  auto *TDO = static_cast<PLIV_TractDO *>(calloc(1, sizeof(PLIV_TractDO)));
  if (!TDO) {
    fprintf(stderr, "PLIV_Alloc_TractDO Error: Failed to allocate TDO\n");
    return nullptr;
  }
  TDO->do_type = 23;
  std::string joined = label ? label : "NULL_";
  if (parent_idcode) {
    joined += "_";
    joined += parent_idcode;
  } else {
    joined += "NULL";
  }
  // The code depends on label and parent alone, so the same pair gives the same code again.
  TDO->idcode_str = UNIQ_hashcode(joined.c_str());
  TDO->Label = label ? PLIV_copy_string(label) : nullptr;
  TDO->Parent_idcode_str = parent_idcode ? PLIV_copy_string(parent_idcode) : nullptr;
  TDO->N_datum = -2;
  TDO->MaskStateID = -1;
  if (PLIV_tract_network_ops.add_saux && !PLIV_tract_network_ops.add_saux(TDO)) PLR_Err("Failed to add Tract Saux");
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
  // From here PLIV_free_TractDO releases the network. The null returns above come before this line
  // and leave it with the caller.
  TDO->net = net;
  if (PLIV_tract_network_ops.default_overlays && !PLIV_tract_network_ops.default_overlays(TDO))
    PLR_Warn("Failed to create default overlays");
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
  // A null result means the network was not taken over, so it is freed here and only once.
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
  TDO->colv = nullptr;
  if (TDO->MaskEvalParams && PLIV_tract_network_ops.free_mask_eval_params)
    PLIV_tract_network_ops.free_mask_eval_params(TDO->MaskEvalParams);
  free(TDO);
}

// Each channel is the share of one axis in the segment's length, cut down to a whole number.
// Taking absolute values gives a segment and its reverse the same colour, and the length test
// keeps a repeated point from dividing by zero.
void PLIV_TDO_direction_colour(const float *from, const float *to, unsigned char rgb[3]) {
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
  // Picks the segment that ends at the middle point: 2 points give 0 to 1, 5 points give 1 to 2.
  int m = n / 2;
  PLIV_TDO_direction_colour(xyz + 3 * (m - 1), xyz + 3 * m, rgb);
}

// Returns the number of whole points and writes three bytes for each, so rgb must have room for
// them; 7 values count as 2 points.
int PLIV_TDO_point_colours(const float *xyz, int N_values, unsigned char *rgb) {
  int n = (xyz && N_values > 0) ? N_values / 3 : 0;
  if (n == 1) rgb[0] = rgb[1] = rgb[2] = 128;
  for (int p = 1; p < n; ++p) PLIV_TDO_direction_colour(xyz + 3 * (p - 1), xyz + 3 * p, rgb + 3 * p);
  if (n >= 2)
    for (int k = 0; k < 3; ++k) rgb[k] = rgb[3 + k];
  return n;
}
