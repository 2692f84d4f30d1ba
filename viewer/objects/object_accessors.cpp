#include "viewer/objects/object_accessors.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/log/printed_reports.h"
#include "surface/tracts/tract_records.h"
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

namespace {

int dset_rows(PLIV_DSET *d) { return d && d->dnel ? d->dnel->vec_len : -1; }

int tract_count(PLIV_TractDO *TDO, int lev, bool max) {
  if (lev == 1) {
    const int n = Network_N_tracts(TDO->net, false);
    return max ? n - 1 : n;
  }
  if (lev == 2) {
    if (TDO->net == nullptr) return max ? -2 : -1;
    const int n = Network_N_bundles(TDO->net);
    return max ? n - 1 : n;
  }
  if (TDO->N_datum == -2) TDO->N_datum = Network_N_points(TDO->net, false);
  return max ? TDO->N_datum - 1 : TDO->N_datum;
}

bool shaped(const char *t) {
  for (const char *s : {"surf", "box", "cube", "ball", "sphere"})
    if (strcasecmp(t, s) == 0) return true;
  return false;
}

}  // namespace

int PLIV_ADO_N_Datum_Lev(void *ado, int lev) {
  static const char FuncName[] = "PLIV_ADO_N_Datum_Lev";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->N_Node;
    case VO_type: {
      auto *VO = static_cast<PLIV_VolumeObject *>(ado);
      return VO->VE ? dset_rows(PLIV_VE_dset(VO->VE, 0)) : -1;
    }
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return dset_rows(static_cast<PLIV_DSET *>(ado));
    case TRACT_type: return tract_count(static_cast<PLIV_TractDO *>(ado), lev, false);
    case MASK_type: {
      auto *m = static_cast<PLIV_MaskDO *>(ado);
      const bool box = strcasecmp(m->mtype, "box") == 0 || strcasecmp(m->mtype, "cube") == 0;
      const bool ball = strcasecmp(m->mtype, "ball") == 0 || strcasecmp(m->mtype, "sphere") == 0;
      if (m->SO != nullptr && (strcasecmp(m->mtype, "surf") == 0 || box || ball)) return m->SO->N_Node;
      if (box) return 8 * m->N_obj;
      if (ball) {
        PLIV_S_Err("No SO on spheres mask. Need to create your surfs");
        return -1;
      }
      if (std::strcmp(m->mtype, "VURAZO") == 0) return 0;
      PLIV_S_Err("Not ready for this combo type >%s<", m->mtype);
      return -1;
    }
    case CDOM_type: {
      if (lev != 0) {
        PLIV_S_Err("Should not be here, not yet at least (dtlvl = %d)", lev);
        return -1;
      }
      auto *CO = static_cast<PLIV_CIFTI_DO *>(ado);
      int n = 0;
      for (int i = 0; i < CO->N_subdoms; ++i) {
        void *sub = PLIV_CIFTI_subdom_ado(CO, i);
        n += sub ? PLIV_ADO_N_Datum_Lev(sub, 0) : -1;
      }
      return n;
    }
    case GRAPH_LINK_type: {
      PLIV_DSET *d = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      if (d == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return -1;
      }
      return PLIV_ADO_N_Datum_Lev(d, 0);
    }
    default: return -1;
  }
}

int PLIV_ADO_N_Datum(void *ado) { return PLIV_ADO_N_Datum_Lev(ado, 0); }

int PLIV_ADO_Max_Datum_Index_Lev(void *ado, int lev) {
  static const char FuncName[] = "PLIV_ADO_Max_Datum_Index_Lev";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->N_Node - 1;
    case VO_type: {
      auto *VO = static_cast<PLIV_VolumeObject *>(ado);
      PLIV_DSET *d = VO->VE ? PLIV_VE_dset(VO->VE, 0) : nullptr;
      if (d == nullptr) return -1;
      return d->dnel ? d->dnel->vec_len - 1 : -2;
    }
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: {
      auto *d = static_cast<PLIV_DSET *>(ado);
      if (PLIV_isGraphDset(d)) {
        double range[2];
        int loc[2];
        return PLIV_GetDsetNodeIndexColRange(d, range, loc, 0) ? static_cast<int>(range[1]) : -1;
      }
      return d->dnel ? d->dnel->vec_len - 1 : -2;
    }
    case TRACT_type: return tract_count(static_cast<PLIV_TractDO *>(ado), lev, true);
    case MASK_type: {
      auto *m = static_cast<PLIV_MaskDO *>(ado);
      if (shaped(m->mtype)) {
        if (m->SO == nullptr) {
          PLIV_S_Err("Need my SO baby");
          return -1;
        }
        return m->SO->N_Node - 1;
      }
      PLIV_S_Warn("Not ready");
      return -1;
    }
    case CDOM_type: PLIV_S_Err("Riddle me this"); return -1;
    case GRAPH_LINK_type: {
      PLIV_DSET *d = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      if (d == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return -1;
      }
      return PLIV_ADO_Max_Datum_Index_Lev(d, lev);
    }
    default: return -1;
  }
}

int PLIV_ADO_Max_Datum_Index(void *ado) { return ado ? PLIV_ADO_Max_Datum_Index_Lev(ado, 0) : -1; }
