/*
 * Changes how the current colour plane maps values to colours, shifts nodes by value or links to
 * other objects, and asks viewers to redraw an object. The three mode setters follow one pattern:
 * get the plane, check the mode, and act only if it differs from the stored one. A change is
 * followed by recolouring and then redisplay, and the controller's fields are refreshed at the end
 * even if nothing changed. The redisplay routine instead gathers one engine list over the viewers
 * and runs it once.
 */
#include "viewer/colour_bar/mapping_modes.h"

#include <strings.h>

#include <cstdio>

#include "surface/colour/coordinate_bias.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/colour_mapping_mode.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/remix.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/visual_transform_chain.h"

namespace {

// A plane without OptScl counts as no plane, so callers may use Q->OptScl without a test of their
// own once the result is not null.
PLIV_OVERLAYS *plane_of(void *ado) {
  if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr) return nullptr;
  PLIV_OVERLAYS *Q = PLIV_ADO_CurColPlane(ado);
  return Q != nullptr && Q->OptScl != nullptr ? Q : nullptr;
}

// Colouring comes first, because the redisplay is to show the new colours.
void recolour(void *ado, PLIV_OVERLAYS *Q) {
  PLIV_ColorizePlane(Q);
  PLIV_Remixedisplay(ado);
}

}  // namespace

bool PLIV_SetCmapMode(void *ado, int mode) {
  static const char FuncName[] = "PLIV_SetCmapMode";
  PLIV_OVERLAYS *plane = ado != nullptr && PLIV_ADO_Cont(ado) != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  // A mode below 1 is turned down silently, while one above 3 gets an error line.
  if (plane == nullptr || plane->OptScl == nullptr || mode < 1) return false;
  if (mode > 3) {
    std::fprintf(stderr, "Error %s: Unexpected widget index.\n", FuncName);
    return false;
  }
  // Choosing the mode already in force skips the colouring but still refreshes the fields below
  // and returns true.
  if (plane->OptScl->interpmode != mode) {
    plane->OptScl->interpmode = mode;
    if (!PLIV_ColorizePlane(plane)) {
      PLIV_SLP_Err("Failed to colorize plane.\n");
      return false;  // the plane keeps colours of the old mode: no success to report
    }
    PLIV_Remixedisplay(ado);
  }
  PLIV_CB_UpdateNodeField(ado);
  PLIV_CB_UpdateLabelField(ado);
  return true;
}

// Case does not matter: "nn" matches the second item and sets mode 2. An unknown or null name
// gives false without a report.
bool PLIV_SetCmapModeByName(void *ado, const char *name) {
  // The order is part of the meaning: an item's position plus 1 is its mode number.
  static const char *const kItems[] = {"Dir", "NN", "Int"};
  if (name == nullptr) return false;
  for (int mode = 1; mode <= 3; ++mode)
    if (strcasecmp(kItems[mode - 1], name) == 0) return PLIV_SetCmapMode(ado, mode);
  return false;
}

bool PLIV_SetCoordBiasMode(void *ado, int mode) {
  static const char FuncName[] = {"PLIV_cb_SetCoordBias"};
  PLIV_OVERLAYS *Q = plane_of(ado);
  if (Q == nullptr) return false;
  // The kind decides only what is fetched or reported; the mode change below goes ahead for the
  // other kinds too.
  const int kind = PLIV_ADO_type(ado);
  if (kind == SO_type) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
    if (SO->VisX.Xchain != nullptr) PLIV_Fetch_VisX_Datum("CoordBias", SO->VisX.Xchain, -1, "Prying");
  } else if (kind == GDSET_type || kind == CDOM_type) {
    PLIV_S_Warn("Not sure what to do here");
  } else {
    PLIV_S_Err("Not ready for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  }
  bool ok = true;
  if (mode == 1) {
    if (Q->OptScl->BiasMode != 1) {
      // The bias is taken out while BiasMode still holds the old direction; the mode is reset
      // after that.
      if (Q->OptScl->BiasVect != nullptr) PLIV_RemoveCoordBias(Q);
      // Set here also without a bias vector: a direction left in force
      // under "-" would displace the nodes at the next colouring.
      Q->OptScl->BiasMode = 1;
      recolour(ado, Q);
    }
  } else if (mode >= 2 && mode <= 5) {
    // Here BiasMode is not written directly: the move from the old direction to the new one is
    // left to PLIV_TransferCoordBias, which is given the target mode. Going from 2 to 4 is one
    // transfer, without a stop at mode 1.
    if (Q->OptScl->BiasMode != mode) {
      PLIV_TransferCoordBias(Q, mode);
      recolour(ado, Q);
    }
  } else {
    std::fprintf(stderr, "Error %s: Unexpected widget index.\n", FuncName);
    ok = false;
  }
  // Runs after a refused mode as well, so the fields show the state that is really stored.
  PLIV_CB_UpdateNodeField(ado);
  return ok;
}

bool PLIV_SetLinkMode(void *ado, int mode) {
  static const char FuncName[] = {"PLIV_cb_SetLinkMode"};
  PLIV_OVERLAYS *Q = plane_of(ado);
  if (Q == nullptr) return false;
  bool ok = true;
  // Mode 5, for example, prints the error and gives false, and LinkMode keeps its value.
  if (mode >= 1 && mode <= 4) {
    if (Q->LinkMode != mode) {
      Q->LinkMode = mode;
      recolour(ado, Q);
    }
  } else {
    std::fprintf(stderr, "Error %s: Unexpected widget index %d.\n", FuncName, mode);
    ok = false;
  }
  PLIV_CB_UpdateNodeField(ado);
  PLIV_CB_UpdateLabelField(ado);
  return ok;
}

bool PLIV_RedisplayAllShowing(const char *idcode, PLIV_SurfaceViewer *sv, int n) {
  static const char FuncName[] = {"PLIV_RedisplayAllShowing"};
  // A null sv means every open viewer, and the n passed in is replaced; otherwise n must be the
  // number of viewers in the array at sv.
  if (sv == nullptr) {
    sv = PLIVg_SVv;
    n = PLIVg_N_SVv;
  }
  if (idcode == nullptr || sv == nullptr) {
    PLIV_S_Err("NULL SVv or SO_idcode_str. BAD");
    return false;
  }
  int kind = -1;
  void *ado = PLIV_find_any_object(idcode, &kind);
  if (ado == nullptr) {
    PLIV_S_Err("Failed to find object with idcode %s.\n", idcode);
    return false;
  }
  // These kinds are looked up by their own registration in a viewer. Surfaces are matched by
  // relation instead, so a viewer can qualify through a related surface.
  const bool other_kinds = kind == VO_type || kind == GDSET_type || kind == TRACT_type || kind == GRAPH_LINK_type ||
                           kind == MASK_type || kind == CDOM_type;
  if (kind != SO_type && !other_kinds) {
    PLIV_S_Err("Type %d (%s) is not welcome here\n", kind, PLIV_ObjectTypeCode2ObjectTypeName(kind));
    return false;
  }
  DList *list = nullptr;
  // Makes the list on first use, so it stays null when no viewer qualifies. Commands go in at the
  // head: viewers 0 and 2 are queued as 2, 0. A command that can't be registered is freed, and the
  // remaining viewers are still tried.
  auto add = [&](PLIV_SurfaceViewer *v) {
    if (list == nullptr) list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_Redisplay);
    if (list == nullptr || ED == nullptr ||
        PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_PlivWidget, v, false, SEI_AtHead, nullptr) ==
            nullptr) {
      std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
      if (ED != nullptr) PLIV_FreeEngineListData(ED);
    }
  };
  for (int i = 0; i < n; ++i) {
    PLIV_SurfaceViewer *v = &sv[i];
    if (other_kinds) {
      if (PLIV_isRegisteredADO(v, ado)) add(v);
      continue;
    }
    for (int k = 0; k < v->N_DO; ++k) {
      const int j = v->RegistDO[k].iDO;
      // The viewer's entry is just an index into the global object table, so it is checked against
      // the table's bounds and for a surface before OP is cast.
      if (PLIVg_DOv == nullptr || j < 0 || j >= PLIVg_N_DOv || PLIVg_DOv[j].ObjectType != SO_type) continue;
      // The cast of ado holds because other kinds have left the loop body above and unwelcome ones
      // have left the function.
      if (PLIV_WhatAreYouToMe(static_cast<PLIV_SurfaceObject *>(ado),
                              static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[j].OP)) == 1)
        add(v);
    }
  }
  // No viewer shows the object: the engine refuses the empty list.
  if (!PLIV_Engine(&list)) {
    PLIV_SLP_Err("Failed to redisplay.");
    return false;
  }
  return true;
}
