/*
 * Reads a surface dataset file, ties it to a surface by mesh identity or node fit, lists it in the
 * common dataset list, and then makes or recycles a colour plane for it. PLIV_LoadDsetOntoSO_eng
 * runs these steps in a fixed order: the dataset's own colour map is registered before the plane's
 * display is settled, and the display is settled before the plane is coloured. PLIV_LoadDsetOntoSO
 * runs that engine once for the given surface and, when the viewer knows a matching surface and
 * file, once more for the other hemisphere. The common dataset list, the colour database and the
 * load parent are shared by successive loads.
 */
#include "surface/colour/dataset_loading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "runtime/trace.h"
#include "runtime/whole_file_read.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_label_table.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/coordinate_bias.h"
#include "surface/colour/dataset_relations.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/dataset_load_parent.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/object_registry.h"
#include "surface/tracts/tract_records.h"

namespace {

// After this the dataset names a mesh, so a later PLIV_OKassign goes by identity and no longer by
// node fit.
void set_parents(PLIV_DSET *dset, const char *id) {
  NI_set_attribute(dset->ngr, "domain_parent_idcode", id);
  NI_set_attribute(dset->ngr, "geometry_parent_idcode", id);
}

// The registered vector and its count (null and 0 without one).
PLIV_DO *common_vector(int *N) {
  *N = 0;
  int *np = nullptr;
  // The registry hands out the address of its count, so the number is read afresh at each call and
  // a null address counts as no objects.
  PLIV_DO *dov = PLIV_object_registry().common(&np);
  *N = np ? *np : 0;
  return dov;
}

}  // namespace

// Display settings of a new plane: those of the plane shown now, or the
// defaults.
void PLIV_SettleNewPlaneDisplay(PLIV_OVERLAYS *ov, PLIV_OVERLAYS *cur, PLIV_DSET *dset) {
  // Both branches write through this pointer, so the new plane must already have its options.
  PLIV_HUEMARK_OPT *o = ov->OptScl;
  // A map named by the dataset wins in both branches: over the map of the plane shown now and over
  // the one the new plane was made with.
  const char *use = NI_get_attribute(dset->ngr, "SRT_use_this_cmap");
  // PLIV_PreserveOverlaySettings answers true for a plane compared with itself, so cur != ov is
  // tested separately and such a plane gets the defaults.
  if (cur != nullptr && cur != ov && cur->OptScl != nullptr && PLIV_PreserveOverlaySettings(cur, ov)) {
    const PLIV_HUEMARK_OPT *c = cur->OptScl;
    ov->GlobalOpacity = cur->GlobalOpacity;
    ov->ShowMode = cur->ShowMode;
    o->BrightFact = c->BrightFact;
    // Column numbers can be carried over as they stand because both datasets have the same column
    // layout.
    o->find = c->find;
    o->tind = c->tind;
    o->bind = c->bind;
    o->UseThr = c->UseThr;
    o->UseBrt = c->UseBrt;
    o->ThrMode = c->ThrMode;
    for (int k = 0; k < 2; ++k) {
      o->ThreshRange[k] = c->ThreshRange[k];
      o->BrightRange[k] = c->BrightRange[k];
      o->BrightMap[k] = c->BrightMap[k];
      o->IntRange[k] = c->IntRange[k];
    }
    o->Clusterize = c->Clusterize;
    // Cluster limits are copied value by value, so each plane keeps its own ClustOpt record.
    if (o->ClustOpt != nullptr && c->ClustOpt != nullptr) {
      o->ClustOpt->MinDistance = c->ClustOpt->MinDistance;
      o->ClustOpt->MinArea = c->ClustOpt->MinArea;
    }
    ov->SymIrange = cur->SymIrange;
    const char *name = use ? use : cur->cmapname;
    // The name is duplicated because each plane frees its own cmapname. With no name from either
    // source the plane ends up with null.
    char *copy = name ? strdup(name) : nullptr;
    std::free(ov->cmapname);
    ov->cmapname = copy;
    return;
  }
  ov->GlobalOpacity = 1.0f;
  ov->ShowMode = 1;
  o->BrightFact = 0.8f;
  o->find = o->tind = o->bind = 0;
  double range[2] = {0.0, 0.0};
  int loc[2] = {0, 0};
  // When the range can't be had, IntRange keeps what the plane was created with.
  if (PLIV_GetDsetColRange(dset, 0, range, loc)) {
    o->IntRange[0] = range[0];
    o->IntRange[1] = range[1];
  }
  if (ov->SymIrange) {
    // The larger magnitude is used on both sides of zero: a column running from -2 to 5 gets the
    // range -5 to 5.
    const double m = std::fmax(std::fabs(o->IntRange[0]), std::fabs(o->IntRange[1]));
    o->IntRange[0] = -m;
    o->IntRange[1] = m;
  }
  if (use != nullptr) {
    char *copy = strdup(use);
    std::free(ov->cmapname);
    ov->cmapname = copy;
  }
}

namespace {

// A recycled plane's intensity, threshold and brightness columns, moved
// back to its dataset's last column where a reload left fewer: kept as they
// were, they would name no column and the plane would not colour.
void keep_plane_columns(PLIV_OVERLAYS *plane) {
  if (plane->OptScl == nullptr || plane->dset_link == nullptr || plane->dset_link->dnel == nullptr) return;
  // A dataset without columns gives 0 here, not -1. After a reload that leaves 3 columns, last is
  // 2: a column choice of 4 becomes 2, and a choice of 1 stays.
  const int last = std::max(plane->dset_link->dnel->vec_num - 1, 0);
  PLIV_HUEMARK_OPT *o = plane->OptScl;
  for (int *c : {&o->find, &o->tind, &o->bind})
    if (*c > last) *c = last;
}

}  // namespace

// The colour map a dataset carries joins the colour database under its
// name without extension, and the dataset names it in "SRT_use_this_cmap".
// True also when the dataset carries none.
bool PLIV_Insert_Cmap_of_Dset(PLIV_DSET *dset) {
  static const char FuncName[] = {"PLIV_Insert_Cmap_of_Dset"};
  if (dset == nullptr) return false;
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  // The database is built on first need and stored globally, so later loads add their maps to the
  // same one.
  if (db == nullptr) {
    db = PLIV_Build_Color_maps();
    if (db == nullptr) {
      PLIV_SL_Err("Failed to build color maps.\n");
      return false;
    }
    PLIV_ColorDb_Set(db);
  }
  NI_group *ngr = PLIV_NI_Cmap_of_Dset(dset);
  if (ngr == nullptr) return true;
  PLIV_COLOR_MAP *cm = PLIV_NICmapToCmap(ngr);
  if (cm == nullptr) {
    PLR_Err("Failed in translation");
    return false;
  }
  if (cm->Name != nullptr) {
    // The shortened name is copied before cm->Name is freed, so it does not matter whether base
    // points into the old text.
    const char *base = PLIV_FnameGet(cm->Name, "fne", nullptr);
    if (base != nullptr && *base != '\0') {
      char *copy = strdup(base);
      std::free(cm->Name);
      cm->Name = copy;
    }
  }
  const char *name = cm->Name;
  // The name is copied before the map is handed to the database, so nothing is read through cm
  // afterwards.
  char *keep = name ? strdup(name) : nullptr;
  db->CMv = PLIV_Add_ColorMap(cm, db->CMv, &db->N_maps);
  NI_set_attribute(dset->ngr, "SRT_use_this_cmap", keep);
  std::free(keep);
  return true;
}

bool PLIV_PreserveOverlaySettings(const PLIV_OVERLAYS *old_plane, const PLIV_OVERLAYS *new_plane) {
  if (old_plane == nullptr || new_plane == nullptr) return false;
  // This comes before the dataset test, so a plane without a dataset still matches itself.
  if (old_plane == new_plane) return true;
  if (old_plane->dset_link == nullptr || new_plane->dset_link == nullptr) return false;
  return PLIV_isSameDsetColTypes(new_plane->dset_link, old_plane->dset_link);
}

bool PLIV_LoadGraphDsetWithoutViewer(const char *fname, PLIV_DSET *, int SetupOverlay, int, bool) {
  static const char FuncName[] = {"PLIV_LoadDsetOntoSO_eng"};
  PLR_Err("Graph datasets are not displayed in this program: %s stays listed without a plane.", fname);
  return SetupOverlay == 0;
}

bool PLIV_LoadDsetOntoSO_eng(const char *fname, PLIV_SurfaceObject *SO, int SetupOverlay, int MakeOverlayCurrent,
                             int LaunchDisplay, PLIV_OVERLAYS **OverlayOut) {
  static const char FuncName[] = {"PLIV_LoadDsetOntoSO_eng"};
  ENTRY(FuncName);
  const PLIV_DsetLoadViewerHooks &vh = PLIV_colour_upcalls().dset_load;
  // Cleared before the first check, so every failure return leaves the caller with null and not an
  // old pointer.
  if (OverlayOut) *OverlayOut = nullptr;
  if (fname == nullptr) {
    PLR_Err("Null data");
    RETURN(false);
  }
  if (!PLIV_filexists(fname)) {
    PLIV_SLP_Err("File not found");
    RETURN(false);
  }
  // Only a regular file within the read bound is read: a FIFO would hold the
  // viewer until something wrote to it, a huge sparse file as long as it lasts.
  if (const std::string why = ORNU_file_read_problem(fname); !why.empty()) {
    PLIV_SLP_Err("Can't read %s: it %s", fname, why.c_str());
    RETURN(false);
  }
  PLIV_DSET_FORMAT form = static_cast<PLIV_DSET_FORMAT>(PLIV_GuessFormatFromExtension(fname, nullptr));
  // The load parent is shared state meant for this one read. It is set just before the read and
  // cleared right after it, ahead of the failure return, so it can't carry over into the next
  // load. The local domain parent's id is preferred to the surface's own.
  PLIV_set_dset_load_parent(SO ? (SO->LocalDomainParentID ? SO->LocalDomainParentID : SO->idcode_str) : nullptr);
  (void)NI_tract_type();
  PLIV_DSET *dset = PLIV_LoadDset_s(fname, &form, 0);
  PLIV_set_dset_load_parent(nullptr);
  if (dset == nullptr) {
    PLIV_SLP_Err(
        "Failed to load dataset.\nMake sure file exists\nand is of a supported\nformat. See command line\nfor hints "
        "in other error\nmessages.");
    RETURN(false);
  }
  const bool graph = PLIV_isGraphDset(dset);
  // Graph datasets skip all surface matching, so they alone may arrive here with a null SO.
  if (!graph) {
    if (SO == nullptr) {
      PLR_Err("Cannot load dset without parent SO, purging.");
      PLIV_FreeDset(dset);
      RETURN(false);
    }
    const char *mesh = PLIV_sdset_idmdom(dset);
    // Stays true while PLIV_OKassign still has to decide. A dataset already related to SO turns it
    // off and keeps the parent ids it came with.
    bool check = true;
    if (mesh != nullptr && *mesh != '\0') {
      PLIV_SL_Note("dset has a mesh parent, Checking relationship");
      if (PLIV_isDsetRelated(dset, SO)) {
        PLR_Warn("Why are you here?");
        check = false;
        // Departs from loading a related dataset unchecked: its node indices may lie beyond the surface's nodes.
        if (!PLIV_DsetNodesFitSO(dset, SO)) {
          PLIV_FreeDset(dset);
          RETURN(false);
        }
      } else if (PLIV_isEnv("PLIV_AlwaysAssignSurface", "Y") == nullptr) {
        PLIV_SLP_Err("Dset not related to SO");
        PLIV_FreeDset(dset);
        RETURN(false);
      } else {
        // With the mesh name cleared, PLIV_OKassign judges the dataset by its nodes. With the name
        // left in, it would only repeat the identity test that has just failed.
        NI_set_attribute(dset->ngr, "domain_parent_idcode", nullptr);
      }
    }
    if (check) {
      // Success may also have added an inferred node-index column to the dataset.
      if (PLIV_OKassign(dset, SO)) {
        set_parents(dset, SO->idcode_str);
      } else {
        int N_dov = 0;
        PLIV_DO *dov = common_vector(&N_dov);
        // The parent is looked up among the registered objects by id, so one that isn't registered
        // ends the load. For example, 1000 rows without node indices don't fit a surface of 800
        // nodes but do fit its parent of 1000.
        PLIV_SurfaceObject *parent = SO->LocalDomainParentID
                                         ? PLIV_object_registry().find_surface(dov, N_dov, SO->LocalDomainParentID)
                                         : nullptr;
        if (parent == nullptr) {
          PLIV_SLP_Err("Cannot assign dset to SO.");
          PLIV_FreeDset(dset);
          RETURN(false);
        }
        PLIV_SLP_Note("Could not assign dset to SO.\nTrying to assign to domain parent.");
        if (!PLIV_OKassign(dset, parent)) {
          PLIV_SLP_Err("Cannot assign dset to SO \nor its local domain parent");
          PLIV_FreeDset(dset);
          RETURN(false);
        }
        set_parents(dset, parent->idcode_str);
        // From here on the parent stands in for SO: the plane is attached to it, and the viewer
        // hooks are called with it.
        SO = parent;
      }
    }
  }
  DList *list = PLIV_CommonDsetList();
  // The insertion may redirect dset to a record already in the list. The old address is kept only
  // to be compared below and is not read through again.
  PLIV_DSET *just_read = dset;
  if (list == nullptr || !PLIV_InsertDsetPointer(&dset, list, PLIV_CommonDsetReplacement())) {
    PLIV_SLP_Err("Failed to add new dset to list");
    if (dset != nullptr) PLIV_FreeDset(dset);
    RETURN(false);
  }
  const bool reload = dset != just_read;
  // Must come before PLIV_SettleNewPlaneDisplay, which reads the "SRT_use_this_cmap" attribute set
  // here.
  if (!PLIV_Insert_Cmap_of_Dset(dset)) {
    PLR_Err("Failed to insert Cmap");
    (void)PLIV_DeleteDsetPointer(&dset, list);
    RETURN(false);
  }
  if (graph) {
    RETURN(vh.load_graph_dset(fname, dset, SetupOverlay, LaunchDisplay, reload));
  }

  PLIV_OVERLAYS *plane = nullptr;
  if (SetupOverlay != 0) {
    PLIV_OVERLAYS *old = nullptr;
    int ind = SO->N_Overlays;
    if (reload) {
      old = PLIV_Fetch_OverlayPointerByDset(SO, dset, &ind);
      if (old == nullptr) {
        PLIV_SLP_Err("Failed to fetch existing dset's overlay pointer");
        RETURN(false);
      }
      (void)PLIV_RemoveCoordBias(old);
      // The clusters were found in the values from before the reload.
      if (old->OptScl && old->OptScl->Clusterize) old->OptScl->RecomputeClust = 1;
    }
    // With old null a new plane is made, otherwise old is recycled. The plane != old tests below
    // tell the two cases apart.
    plane = PLIV_CreateOverlayPointer(fname, dset, SO->idcode_str, old);
    if (plane == nullptr) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_CreateOverlayPointer.\n", FuncName);
      RETURN(false);
    }
    plane->isBackGrnd = SetupOverlay < 0 ? 1 : 0;
    int N_dov = 0;
    PLIV_DO *dov = common_vector(&N_dov);
    if (!PLIV_AddNewPlane(SO, plane, dov, N_dov, reload ? 1 : 0)) {
      PLIV_SL_Err("Failed in PLIV_AddNewPlane");
      // A recycled plane is kept: it still sits in the surface's Overlays, so freeing it would leave a dangling entry.
      if (plane != old) (void)PLIV_FreeOverlayPointer(plane);
      if (!PLIV_DeleteDsetPointer(&dset, list)) PLR_Err("Failed to delete dset pointer");
      RETURN(false);
    }
    if (plane != old)
      PLIV_SettleNewPlaneDisplay(plane, vh.current_plane(SO), dset);
    else
      keep_plane_columns(plane);  // departs from keeping every setting: a column past the last colours nothing
    // Asked for again because PLIV_SettleNewPlaneDisplay may just have switched clustering on by
    // copying it from the current plane.
    if (plane->OptScl && plane->OptScl->Clusterize) plane->OptScl->RecomputeClust = 1;
    // Colouring needs the columns, range and map settled above. A failure only warns: the plane
    // stays attached and the load goes on.
    if (!PLIV_ColorizePlane(plane)) PLIV_SL_Warn("Failed to colorize plane %s.", plane->Label ? plane->Label : fname);
    // Must follow the settling of the display. Done earlier, current_plane would return the new
    // plane itself, and the settings of the plane shown before would be lost.
    if (MakeOverlayCurrent) vh.set_current_plane(SO, plane);
  }
  // A failed redisplay returns false although the dataset is listed and the plane attached, and
  // *OverlayOut stays null.
  if (LaunchDisplay && !vh.redisplay(SO, plane)) RETURN(false);
  if (OverlayOut) *OverlayOut = plane;
  RETURN(true);
}

bool PLIV_LoadDsetOntoSO(const char *fname, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_LoadDsetOntoSO"};
  ENTRY(FuncName);
  const PLIV_DsetLoadViewerHooks &vh = PLIV_colour_upcalls().dset_load;
  if (SO == nullptr || fname == nullptr) {
    PLIV_SLP_Err("Null data");
    RETURN(false);
  }
  if (!PLIV_LoadDsetOntoSO_eng(fname, SO, 1, 1, 1, nullptr)) {
    PLIV_SLP_Err("Failed loading, and colorizing dset");
    RETURN(false);
  }
  // From here on every path returns true, since the load onto SO has already succeeded.
  PLIV_SurfaceObject *other = vh.contralateral_surface(SO);
  if (other == nullptr) RETURN(true);
  // The text belongs to this function, so each return below frees it.
  char *ofile = vh.contralateral_file(fname);
  if (ofile == nullptr) RETURN(true);
  if (!vh.open_controller(other)) {
    std::free(ofile);
    PLR_Err("Failed initializing contraleteral controller");
    RETURN(true);
  }
  // Set before the second load because that load does its own redisplay.
  vh.set_redisplay_flag();
  if (!PLIV_LoadDsetOntoSO_eng(ofile, other, 1, 1, 1, nullptr)) {
    std::free(ofile);
    PLR_Err("Failed loading, and colorizing contralateral dset");
    RETURN(true);
  }
  vh.reset_outline_toggles(SO);
  std::free(ofile);
  RETURN(true);
}
