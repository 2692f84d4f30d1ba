/*
 * Keeps the ordered chains of labelled transforms that a surface carries, and measures a surface
 * from its node coordinates. PLIV_Fetch_VisX_Datum is the way into a chain: it searches by label
 * through PLIV_Fetch_VisX_Element and, when asked to add, makes a datum and links it, after which
 * the chain owns it. PLIV_EmptyVisXform hands PLIV_FreeVisXdatum to each new chain, so destroying
 * the chain also frees its data. PLIV_SetSODims works on the surface alone and has to run again
 * after its coordinates change.
 */
#include "surface/objects/visual_transforms.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"

PLIV_VisXdatum *PLIV_NewVisXdatum(const char *label) {
  // Zeroed memory is what makes a new datum an identity: XformType 0 is ID and dxyz starts null,
  // so PLIV_FreeVisXdatum can release it at any stage.
  auto *d = static_cast<PLIV_VisXdatum *>(calloc(1, sizeof(PLIV_VisXdatum)));
  if (!d) return nullptr;
  snprintf(d->label, sizeof d->label, "%s", label ? label : "unlabeled");
  return d;
}

// Takes void * because dlist_init receives this function as the destroy callback of a chain.
void PLIV_FreeVisXdatum(void *datum) {
  auto *d = static_cast<PLIV_VisXdatum *>(datum);
  if (!d) return;
  free(d->dxyz);
  free(d);
}

bool PLIV_EmptyVisXform(PLIV_VisXform *VisX) {
  if (!VisX) return false;
  free(VisX->XformedCoords);
  VisX->XformedCoords = nullptr;
  VisX->Applied = 0;
  if (VisX->Xchain) {
    dlist_destroy(VisX->Xchain);
    free(VisX->Xchain);
  }
  // The record gets a fresh list so that data can be added at once. Xchain is null if this
  // allocation fails, and the result is true then too, so test Xchain itself before using it.
  VisX->Xchain = static_cast<DList *>(calloc(1, sizeof(DList)));
  if (VisX->Xchain) dlist_init(VisX->Xchain, PLIV_FreeVisXdatum);
  return true;
}

const char *PLIV_VisX_TypeName(int type) {
  switch (type) {
    case ID: return "Identity";
    case SHIFT: return "Translation";
    case AFFINE: return "Affine";
    case DISP: return "Displacement";
    default: return "Transform Type Unknown";
  }
}

bool PLIV_SetSODims(PLIV_SurfaceObject *SO) {
  if (!SO) return false;
  // A surface without coordinates counts as success, and its earlier measures stay as they were.
  if (SO->N_Node < 1 || !SO->NodeList || SO->NodeDim < 1) return true;
  const int dim = SO->NodeDim < 3 ? SO->NodeDim : 3;
  for (int i = 0; i < dim; ++i) {
    float mx = SO->NodeList[i], mn = SO->NodeList[i];
    // The sum is kept in double so that adding many float coordinates loses little precision
    // before the division.
    double sum = SO->NodeList[i];
    for (int n = 1; n < SO->N_Node; ++n) {
      const float v = SO->NodeList[static_cast<size_t>(n) * SO->NodeDim + i];
      if (v > mx) mx = v;
      if (v < mn) mn = v;
      sum += v;
    }
    SO->MaxDims[i] = mx;
    SO->MinDims[i] = mn;
    SO->Center[i] = static_cast<float>(sum / SO->N_Node);
  }
  SO->aMinDims = SO->MinDims[0];
  SO->aMaxDims = SO->MaxDims[0];
  for (int i = 1; i < 3; ++i) {
    if (SO->MinDims[i] < SO->aMinDims) SO->aMinDims = SO->MinDims[i];
    if (SO->MaxDims[i] > SO->aMaxDims) SO->aMaxDims = SO->MaxDims[i];
  }
  SO->MaxCentDist = 0;
  SO->MaxCentDistNode = -1;
  SO->MinCentDist = 0;
  SO->MinCentDistNode = -1;
  double dmax = 0.0, dmin = 11111111110.0;
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + static_cast<size_t>(n) * 3;
    const float dx = p[0] - SO->Center[0], dy = p[1] - SO->Center[1], dz = p[2] - SO->Center[2];
    const float d = dx * dx + dy * dy + dz * dz;
    // Squared distances are compared, which gives the same order without a root per node. The test
    // is strict, so the first of several equally far nodes wins. A single node with three
    // coordinates lies on its own centre: d is 0, MaxCentDistNode stays -1 and MinCentDistNode
    // becomes 0.
    if (d > dmax) {
      dmax = d;
      SO->MaxCentDistNode = n;
    }
    if (d < dmin) {
      dmin = d;
      SO->MinCentDistNode = n;
    }
  }
  if (SO->MaxCentDistNode >= 0) SO->MaxCentDist = static_cast<float>(std::sqrt(dmax));
  if (SO->MinCentDistNode >= 0) SO->MinCentDist = static_cast<float>(std::sqrt(dmin));
  return true;
}

namespace {

PLIV_VisXdatum *datum_of(DListElmt *el) { return el ? static_cast<PLIV_VisXdatum *>(el->data) : nullptr; }

}  // namespace

DListElmt *PLIV_Fetch_VisX_Element(const char *label, DList *dl) {
  static const char FuncName[] = {"PLIV_Fetch_VisX_Element"};
  if (!label || !dl) {
    PLR_Err("NULL label or NULL list");
    return nullptr;
  }
  for (DListElmt *el = dl->head; el; el = el->next) {
    const PLIV_VisXdatum *xd = datum_of(el);
    if (xd && std::strcmp(xd->label, label) == 0) return el;
  }
  return nullptr;
}

PLIV_VisXdatum *PLIV_Fetch_VisX_Datum(const char *label, DList *dl, int add, const char *ref_label) {
  static const char FuncName[] = {"PLIV_Fetch_VisX_Datum"};
  if (!label || !dl) {
    PLR_Err("NULL label or NULL list");
    return nullptr;
  }
  if (DListElmt *el = PLIV_Fetch_VisX_Element(label, dl)) return datum_of(el);
  if (add == 0) return nullptr;
  // On a non-empty chain an add outside -1..1 makes nothing: a datum no
  // chain holds would never be applied nor freed.
  if (dl->size != 0 && add != 1 && add != -1) {
    PLR_Err("Bad add=%d\n", add);
    return nullptr;
  }
  PLIV_VisXdatum *xd = PLIV_NewVisXdatum(label);
  if (!xd) return nullptr;
  DListElmt *ref = ref_label ? PLIV_Fetch_VisX_Element(ref_label, dl) : nullptr;
  int rc;
  // An empty chain has no element to go before or after, so add and ref_label play no part in the
  // placement here.
  if (dl->size == 0) {
    rc = dlist_ins_next(dl, dl->tail, xd);
  } else if (add == -1) {
    rc = dlist_ins_prev(dl, ref ? ref : dl->head, xd);
  } else {
    rc = dlist_ins_next(dl, ref ? ref : dl->tail, xd);
  }
  if (rc != 0) {
    PLIV_SL_Err("Failed to insert '%s' in the chain", label);
    // The chain did not take the datum, so it is still owned here and must be freed before
    // returning.
    PLIV_FreeVisXdatum(xd);
    return nullptr;
  }
  return xd;
}
