#include "viewer/objects/object_accessors.h"

#include <cstdio>

#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "viewer/abstract_objects.h"
#include "viewer/objects/graph_links.h"

namespace {

PLIV_DSET *displayable(PLIV_DSET *d) {
  return d != nullptr && d->Aux != nullptr && d->Aux->Saux != nullptr && PLIV_isGraphDset(d) ? d : nullptr;
}

const char *link_label(void *ado) { return PLIV_ADO_sLabel(ado); }

}  // namespace

PLIV_DSET *PLIV_ADO_GraphDset(void *ado) {
  switch (PLIV_ADO_type(ado)) {
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return displayable(static_cast<PLIV_DSET *>(ado));
    case GRAPH_LINK_type: return displayable(PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)));
    default: return nullptr;
  }
}

void *PLIV_ADO_Saux(void *ado) {
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->Saux;
    case VO_type: return static_cast<PLIV_VolumeObject *>(ado)->Saux;
    case TRACT_type: return static_cast<PLIV_TractDO *>(ado)->Saux;
    case MASK_type: return static_cast<PLIV_MaskDO *>(ado)->Saux;
    case CDOM_type: return static_cast<PLIV_CIFTI_DO *>(ado)->Saux;
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type:
    case GRAPH_LINK_type: {
      PLIV_DSET *d = PLIV_ADO_GraphDset(ado);
      return d ? d->Aux->Saux : nullptr;
    }
    default: return nullptr;
  }
}

PLIV_SURF_AUX *PLIV_ADO_SSaux(void *ado) {
  return PLIV_ADO_type(ado) == SO_type ? static_cast<PLIV_SURF_AUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_VOL_AUX *PLIV_ADO_VSaux(void *ado) {
  return PLIV_ADO_type(ado) == VO_type ? static_cast<PLIV_VOL_AUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_TRACT_AUX *PLIV_ADO_TSaux(void *ado) {
  return PLIV_ADO_type(ado) == TRACT_type ? static_cast<PLIV_TRACT_AUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_MASK_SAUX *PLIV_ADO_MSaux(void *ado) {
  return PLIV_ADO_type(ado) == MASK_type ? static_cast<PLIV_MASK_SAUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_CIFTI_SAUX *PLIV_ADO_CSaux(void *ado) {
  return PLIV_ADO_type(ado) == CDOM_type ? static_cast<PLIV_CIFTI_SAUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_GRAPH_AUX *PLIV_ADO_GSaux(void *ado) {
  PLIV_DSET *d = PLIV_ADO_GraphDset(ado);
  return d ? static_cast<PLIV_GRAPH_AUX *>(d->Aux->Saux) : nullptr;
}

PLIV_X_SurfCont *PLIV_ADO_Cont(void *ado) {
  static const char FuncName[] = "PLIV_ADO_Cont";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return reinterpret_cast<PLIV_X_SurfCont *>(static_cast<PLIV_SurfaceObject *>(ado)->SurfCont);
    case VO_type: { auto *S = PLIV_ADO_VSaux(ado); return S ? S->DOCont : nullptr; }
    case TRACT_type: { auto *S = PLIV_ADO_TSaux(ado); return S ? S->DOCont : nullptr; }
    case MASK_type: { auto *S = PLIV_ADO_MSaux(ado); return S ? static_cast<PLIV_X_SurfCont *>(S->DOCont) : nullptr; }
    case CDOM_type: { auto *S = PLIV_ADO_CSaux(ado); return S ? S->DOCont : nullptr; }
    case GDSET_type: { auto *S = PLIV_ADO_GSaux(ado); return S ? S->DOCont : nullptr; }
    case GRAPH_LINK_type: {
      if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
        PLIV_S_Err("No graph dset for GLDO???");
        return nullptr;
      }
      auto *S = PLIV_ADO_GSaux(ado);
      return S ? S->DOCont : nullptr;
    }
    default: return nullptr;
  }
}

PLIV_OVERLAYS **PLIV_ADO_Overlays(void *ado, int *N) {
  static const char FuncName[] = "PLIV_ADO_Overlays";
  if (N != nullptr) *N = -1;
  auto give = [N](PLIV_OVERLAYS **o, int n) {
    if (o != nullptr && N != nullptr) *N = n;
    return o;
  };
  switch (PLIV_ADO_type(ado)) {
    case SO_type: { auto *SO = static_cast<PLIV_SurfaceObject *>(ado); return give(SO->Overlays, SO->N_Overlays); }
    case VO_type: { auto *S = PLIV_ADO_VSaux(ado); return S ? give(S->Overlays, S->N_Overlays) : nullptr; }
    case TRACT_type: { auto *S = PLIV_ADO_TSaux(ado); return S ? give(S->Overlays, S->N_Overlays) : nullptr; }
    case MASK_type: { auto *S = PLIV_ADO_MSaux(ado); return S ? give(S->Overlays, S->N_Overlays) : nullptr; }
    case CDOM_type: { auto *S = PLIV_ADO_CSaux(ado); return S ? give(S->Overlays, S->N_Overlays) : nullptr; }
    case GRAPH_LINK_type:
      if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return nullptr;
      }
      [[fallthrough]];
    case GDSET_type: {
      auto *S = PLIV_ADO_GSaux(ado);
      return S && S->Overlay ? give(&S->Overlay, 1) : nullptr;
    }
    default: return nullptr;
  }
}

int PLIV_ADO_N_Overlays(void *ado) {
  static const char FuncName[] = "PLIV_ADO_N_Overlays";
  const int tp = PLIV_ADO_type(ado);
  if (tp == GRAPH_LINK_type && PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
    PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
    return -1;
  }
  if (tp == GDSET_type || tp == GRAPH_LINK_type) return PLIV_ADO_GSaux(ado) ? 1 : -1;
  int n = -1;
  return PLIV_ADO_Overlays(ado, &n) ? n : -1;
}

PLIV_OVERLAYS *PLIV_ADO_Overlay(void *ado, int i) {
  int n = -1;
  PLIV_OVERLAYS **o = PLIV_ADO_Overlays(ado, &n);
  return o != nullptr && i >= 0 && i < n ? o[i] : nullptr;
}

PLIV_OVERLAYS *PLIV_ADO_Overlay0(void *ado) { return PLIV_ADO_Overlay(ado, 0); }
