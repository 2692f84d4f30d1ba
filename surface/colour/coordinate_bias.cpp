/*
 * Shifts the nodes of surfaces by a per-node bias taken from a colour plane, and answers a few
 * questions about which objects own a plane. The plane keeps the bias vector and direction in
 * OptScl, while each surface showing it keeps a displacement array in the "CoordBias" entry of its
 * transform chain. Setting a bias undoes the chain, rewrites the entry and applies the chain again
 * on each such surface. Surfaces are reached through the upcall record, so without a viewer the
 * loops visit none.
 */
#include "surface/colour/coordinate_bias.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/visual_transforms.h"

namespace {

// SO's "CoordBias" entry, made when missing just before "Prying" (or at
// the head of the chain).  Null after a message when SO has no chain.
PLIV_VisXdatum *coord_bias_entry(PLIV_SurfaceObject *SO) {
  return PLIV_Fetch_VisX_Datum("CoordBias", SO->VisX.Xchain, -1, "Prying");
}

// Direction 1 applies the chain and 0 undoes it; the final 1 asks for the normals to be
// recomputed. The result is dropped, since the default upcall reports false when it does nothing.
void apply_chain(PLIV_SurfaceObject *SO, int direction) {
  (void)PLIV_colour_upcalls().apply_visx(SO, "VisX", direction, 1);
}

// Calls fn on every registered surface that shows the plane.
template <typename F>
void for_each_showing_surface(const PLIV_OVERLAYS *ovr, F fn) {
  // The first null marks the end of the registered surfaces, so no count is needed.
  for (int i = 0;; ++i) {
    PLIV_SurfaceObject *SO = PLIV_colour_upcalls().registered_surface(i);
    if (SO == nullptr) break;
    if (PLIV_isOverlayOfDO(SO, ovr)) fn(SO);
  }
}

}  // namespace

// Writes the bias into the surface's displacement array without touching the node coordinates; the
// chain has to be applied for those to move. bias is read, not kept, and needs one value per row
// of the plane (N_NodeDef).
bool PLIV_AddVisX_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr, int dir, const float *bias) {
  static const char FuncName[] = {"PLIV_AddVisX_CoordBias"};
  ENTRY(FuncName);
  if (SO == nullptr || ovr == nullptr || bias == nullptr) RETURN(false);
  // Three components per node are written: any other layout would be
  // written past its end.
  if (SO->NodeDim != 3) {
    PLR_Err("Coordinate bias needs 3 values per node, surface has %d", SO->NodeDim);
    RETURN(false);
  }
  if (dir == PLIV_BIAS_N && SO->NodeNormList == nullptr) {  // refused rather than read normals that are missing
    PLR_Err("Surface has no node normals for a bias along the normal");
    RETURN(false);
  }
  PLIV_VisXdatum *xd = coord_bias_entry(SO);
  if (xd == nullptr) {
    PLR_Err("Did not expect to fail here\n");
    RETURN(false);
  }
  const size_t n3 = 3 * static_cast<size_t>(SO->N_Node);
  if (xd->dxyz == nullptr) {
    // Zero filling leaves nodes outside the plane undisplaced. At least one element is requested
    // because calloc may return null for a size of 0, which would look like a failed allocation.
    xd->dxyz = static_cast<float *>(std::calloc(n3 > 0 ? n3 : 1, sizeof(float)));
    if (xd->dxyz == nullptr) {
      PLR_Crit("Failed to allocate for coord bias!\n");
      RETURN(false);
    }
  }
  xd->XformType = DISP;
  float *d = xd->dxyz;
  // bias is indexed by plane row and the displacement by node. If NodeDef[2] is 7, a Y bias of 1.5
  // in row 2 goes to d[3 * 7 + 1] = d[22]. Values are assigned, not added, so a repeated node
  // keeps its last row's value.
  for (int i = 0; i < ovr->N_NodeDef && ovr->NodeDef != nullptr; ++i) {
    const int n = ovr->NodeDef[i];
    // Rows naming a node the surface does not have are skipped, which keeps the write inside the
    // array.
    if (n < 0 || n >= SO->N_Node) continue;
    const size_t b = 3 * static_cast<size_t>(n);
    switch (dir) {
      case PLIV_BIAS_X: d[b] = bias[i]; break;
      case PLIV_BIAS_Y: d[b + 1] = bias[i]; break;
      case PLIV_BIAS_Z: d[b + 2] = bias[i]; break;
      case PLIV_BIAS_N:
        // The bias is a length along the node's normal: 2 with normal (0, 0.6, 0.8) gives the
        // displacement (0, 1.2, 1.6).
        for (int k = 0; k < 3; ++k) d[b + k] = bias[i] * SO->NodeNormList[b + k];
        break;
      default: PLIV_SL_Err("This should not be.\nWhy, oh why ?\n"); break;
    }
  }
  RETURN(true);
}

// False reports only a missing plane or node list. A null bias, or a refusal by
// PLIV_AddVisX_CoordBias, still gives true.
bool PLIV_SetSO_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr, float *bias, int dir) {
  static const char FuncName[] = {"PLIV_SetSO_CoordBias"};
  ENTRY(FuncName);
  if (ovr == nullptr) {
    PLIV_SL_Err("NULL ovr");
    RETURN(false);
  }
  if (ovr->NodeDef == nullptr) {
    PLIV_SL_Err("NULL ovr->NodeDef");
    RETURN(false);
  }
  if (bias != nullptr) (void)PLIV_AddVisX_CoordBias(SO, ovr, dir, bias);
  RETURN(true);
}

// On success the plane keeps the bias pointer itself, and PLIV_RemoveCoordBias later calls free on
// it, so it must come from malloc or a relative and the caller must not free it. A plane that
// already has a bias is refused, and the new vector then stays with the caller.
bool PLIV_SetCoordBias(PLIV_OVERLAYS *ovr, float *bias, int dir) {
  static const char FuncName[] = {"PLIV_SetCoordBias"};
  ENTRY(FuncName);
  if (ovr == nullptr || ovr->OptScl == nullptr) RETURN(true);
  if (ovr->OptScl->BiasVect != nullptr) {
    PLIV_SL_Err("Can't have Non NULL bias here");
    (void)PLIV_Show_ColorOverlayPlanes(&ovr, 1, 1);
    RETURN(false);
  }
  ovr->OptScl->BiasVect = bias;
  ovr->OptScl->BiasMode = dir;
  for_each_showing_surface(ovr, [&](PLIV_SurfaceObject *SO) {
    // The chain is undone while the old displacement is still in place, and applied again after
    // the change. Rewriting the entry first would leave the undo working with values that were
    // never applied.
    apply_chain(SO, 0);
    (void)PLIV_SetSO_CoordBias(SO, ovr, bias, dir);
    apply_chain(SO, 1);
  });
  RETURN(true);
}

bool PLIV_RemoveSO_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr) {
  static const char FuncName[] = {"PLIV_RemoveSO_CoordBias"};
  ENTRY(FuncName);
  if (SO == nullptr || ovr == nullptr) {
    PLIV_SL_Err("Dim dim diM");
    RETURN(false);
  }
  PLIV_VisXdatum *xd = coord_bias_entry(SO);
  if (xd == nullptr) RETURN(true);  // no chain: nothing to empty
  if (xd->XformType != DISP) PLR_Warn("Did not expect CoordBias xform to be != displacement\n");
  // The entry stays in the chain, marked ID and without data. A later PLIV_AddVisX_CoordBias then
  // allocates a fresh zeroed array.
  xd->XformType = ID;
  std::free(xd->dxyz);
  xd->dxyz = nullptr;
  RETURN(true);
}

bool PLIV_RemoveCoordBias(PLIV_OVERLAYS *ovr) {
  ENTRY("PLIV_RemoveCoordBias");
  if (ovr == nullptr || ovr->OptScl == nullptr) RETURN(true);
  if (ovr->OptScl->BiasVect != nullptr) {
    for_each_showing_surface(ovr, [&](PLIV_SurfaceObject *SO) {
      // The undo has to come first, because the next call frees the displacement that it needs.
      apply_chain(SO, 0);
      (void)PLIV_RemoveSO_CoordBias(SO, ovr);
    });
  }
  std::free(ovr->OptScl->BiasVect);
  ovr->OptScl->BiasVect = nullptr;
  ovr->OptScl->BiasMode = PLIV_BIAS_NONE;
  RETURN(true);
}

// Refills the surface's entry from the bias the plane already holds, for direction dir. Removing
// first matters: going from X to Y would otherwise keep the old X components, as the fill writes
// one component per node. BiasVect itself is neither freed nor replaced.
bool PLIV_TransferSO_CoordBias(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *ovr, int dir) {
  ENTRY("PLIV_TransferSO_CoordBias");
  if (ovr == nullptr || ovr->OptScl == nullptr || ovr->OptScl->BiasVect == nullptr) RETURN(true);
  (void)PLIV_RemoveSO_CoordBias(SO, ovr);
  (void)PLIV_AddVisX_CoordBias(SO, ovr, dir, ovr->OptScl->BiasVect);
  RETURN(true);
}

bool PLIV_TransferCoordBias(PLIV_OVERLAYS *ovr, int dir) {
  ENTRY("PLIV_TransferCoordBias");
  if (ovr == nullptr || ovr->OptScl == nullptr) RETURN(true);
  for_each_showing_surface(ovr, [&](PLIV_SurfaceObject *SO) {
    ovr->OptScl->BiasMode = dir;
    (void)PLIV_TransferSO_CoordBias(SO, ovr, dir);
  });
  RETURN(true);
}

// Planes are compared by address, so a copy with equal contents does not count. ado must begin
// with its int type code, which decides whether the planes are read from the surface or asked of
// the upcall.
bool PLIV_isOverlayOfDO(void *ado, const PLIV_OVERLAYS *ovr) {
  ENTRY("PLIV_isOverlayOfDO");
  if (ado == nullptr || ovr == nullptr) RETURN(false);
  PLIV_OVERLAYS **planes = nullptr;
  int N = 0;
  if (*static_cast<int *>(ado) == SO_type) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
    planes = SO->Overlays;
    N = SO->N_Overlays;
  } else {
    planes = PLIV_colour_upcalls().object_overlays(ado, &N);
  }
  for (int i = 0; planes != nullptr && i < N; ++i)
    if (planes[i] == ovr) RETURN(true);
  RETURN(false);
}

// Finds the surface through the domain identifier of the plane's dataset, not by searching planes.
// A plane without a dataset, or with an empty identifier, has no surface here.
PLIV_SurfaceObject *PLIV_SO_of_ColPlane(const PLIV_OVERLAYS *ovr) {
  ENTRY("PLIV_SO_of_ColPlane");
  if (ovr == nullptr || ovr->dset_link == nullptr) RETURN(nullptr);
  const char *id = PLIV_sdset_idmdom(ovr->dset_link);
  if (id == nullptr || *id == '\0') RETURN(nullptr);
  int *np = nullptr;
  PLIV_DO *dov = PLIV_object_registry().common(&np);
  RETURN(PLIV_object_registry().find_surface(dov, np ? *np : 0, id));
}

bool PLIV_Show_ColorOverlayPlanes(PLIV_OVERLAYS **Overlays, int N_Overlays, int detail) {
  ENTRY("PLIV_Show_ColorOverlayPlanes");
  // The text belongs to this function and is freed after printing; a null text prints as an empty
  // line.
  char *s = PLIV_ColorOverlayPlane_Info(Overlays, N_Overlays, detail);
  std::fprintf(stderr, "%s\n", s ? s : "");
  std::free(s);
  RETURN(true);
}

bool PLIV_NewSurfaceGeometry(PLIV_SurfaceObject *SO) {
  ENTRY("PLIV_NewSurfaceGeometry");
  if (SO == nullptr) RETURN(false);
  (void)PLIV_SetSODims(SO);
  // The dimensions are refreshed before the viewers are told, so a view recomputed in response
  // sees the new ones.
  PLIV_colour_upcalls().new_geometry(SO);
  RETURN(true);
}
