#include "surface/tract_objects.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/plain_report.h"

PLIV_TractNetworkOps PLIV_tract_network_ops = {nullptr, nullptr, nullptr, nullptr, nullptr};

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
  struct VANDREL_NETWORK *net =
      PLIV_tract_network_ops.read_network ? PLIV_tract_network_ops.read_network(fname) : nullptr;
  if (!net) {
    PLR_Err("Failed to read %s", fname);
    return nullptr;
  }
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, fname, parent_idcode);
  if (!TDO && PLIV_tract_network_ops.free_network) PLIV_tract_network_ops.free_network(net);
  return TDO;
}

void PLIV_free_TractDO(PLIV_TractDO *TDO) {
  static const char FuncName[] = {"PLIV_free_TractDO"};
  if (!TDO) return;
  free(TDO->Parent_idcode_str);
  free(TDO->Label);
  free(TDO->idcode_str);
  if (TDO->net) {
    if (PLIV_tract_network_ops.free_network)
      PLIV_tract_network_ops.free_network(TDO->net);
    else
      PLR_Err("No release routine for the tract network: it is left unreleased");
  }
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
