/*
 * Stores caller-supplied colours in an explicit-colour dataset and colours the plane that shows
 * it. The dispatcher picks the surface or tract entry point by object kind; each checks its own
 * preconditions, works out how many data the object has, and hands over to fill_plane. That finds
 * the plane or creates it with its dataset, packs the valid entries into the dataset's columns and
 * calls PLIV_ColorizePlane. The columns are made for the full count at creation, so a later call
 * refills them in place.
 */
#include "viewer/colour/explicit_colour_planes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/parsed_names.h"
#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/markup_dataset_files.h"
#include "surface/datasets/object_type_name_codes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/object_accessors.h"

namespace {

// The object's current number of planes.
int plane_count(void *ado) {
  // A surface's count is read from its record; other kinds go through the installed colour
  // routine, and N stays 0 if that sets nothing.
  if (PLIV_ADO_type(ado) == SO_type) return static_cast<PLIV_SurfaceObject *>(ado)->N_Overlays;
  int N = 0;
  (void)PLIV_colour_upcalls().object_overlays(ado, &N);
  return N;
}

// The colour columns (red, green, blue) of an explicit-colour dataset, as
// writable float arrays, and its node-index column; false when one is
// missing or not unique.
bool writable_columns(PLIV_DSET *D, int **ind, float *rgb[3]) {
  *ind = D->inel && D->inel->vec_num > 0 ? static_cast<int *>(D->inel->vec[0]) : nullptr;
  if (*ind == nullptr || D->dnel == nullptr) return false;
  const int types[3] = {R_col, G_col, B_col};
  for (int c = 0; c < 3; ++c) {
    int count = 0;
    int *cols = PLIV_GetDsetColIndex(D, types[c], &count);
    rgb[c] = cols && count == 1 ? static_cast<float *>(D->dnel->vec[cols[0]]) : nullptr;
    // The index array is this function's to free, and it goes before the null test so that the
    // early return does not leak it.
    std::free(cols);
    if (rgb[c] == nullptr) return false;
  }
  return true;
}

// Sets the number of rows in use of both elements of D.
void set_rows(PLIV_DSET *D, int n) {
  // Both elements must have the same length, since row i of the indices belongs to row i of the
  // colours. Only the lengths change, not the storage, so a later call can raise them again up to
  // the size made at creation.
  for (NI_element *e : {D->dnel, D->inel})
    if (e != nullptr) e->vec_len = e->vec_filled = n;
}

// The shared engine: kind SO_type or TRACT_type; limit the object's number
// of data at the level.
bool fill_plane(const char *FuncName, void *ado, const char *owner_id, const char *id_for_name, int limit,
                bool surface, const char *Name, const PLIV_COLOR_PLANE_DATA *cpd, int *PlaneInd, PLIV_DO *dov,
                int N_dov, DList *DsetList) {
  int ind = -1;
  PLIV_OVERLAYS *plane = PLIV_Fetch_OverlayPointer(ado, Name, &ind);
  if (plane == nullptr) {
    if (DsetList == nullptr) {
      PLIV_SL_Err("Failed to insert dset into list");
      return false;
    }
    // The id keeps planes of one name on different objects apart: Name "paint" with id "S1" gives
    // "paint_LDPID_S1". Surfaces pass their domain parent's id here, so surfaces with the same
    // parent arrive at the same dataset name, while tract objects pass their own id.
    const std::string dname = std::string(Name) + "_LDPID_" + (id_for_name ? id_for_name : "");
    PLIV_DSET *D = PLIV_CreateDsetPointer(dname.c_str(), PLIV_NODE_RGB, nullptr, owner_id, limit);
    if (D == nullptr) return false;
    (void)PLIV_Datum_Level_set(D, cpd->dtlvl);
    // the columns are made with zeros before the dataset is shared
    const std::vector<float> zeros(static_cast<size_t>(limit > 0 ? limit : 1), 0.0f);
    const std::vector<int> rows(static_cast<size_t>(limit > 0 ? limit : 1), 0);
    // zeros has at least one element, so zeros.data() points at real storage even when limit is 0.
    const bool cols = PLIV_AddDsetNelCol(D, "node index", Node_Index, nullptr, nullptr, 1) == 1 &&
                      PLIV_AddDsetNelCol(D, "red", R_col, zeros.data(), nullptr, 1) == 1 &&
                      PLIV_AddDsetNelCol(D, "green", G_col, zeros.data(), nullptr, 1) == 1 &&
                      PLIV_AddDsetNelCol(D, "blue", B_col, zeros.data(), nullptr, 1) == 1;
    if (!cols || D->inel == nullptr || D->inel->vec_num < 1 || D->inel->vec[0] == nullptr) {
      PLIV_SL_Err("Failed to add the columns of %s", dname.c_str());
      PLIV_FreeDset(D);
      return false;
    }
    // D is passed by address and the call may change it, hence the second null test before the
    // plane is linked to it.
    if (!PLIV_InsertDsetPointer(&D, DsetList, 0) || D == nullptr) {
      PLIV_SL_Err("Failed to insert dset into list");
      if (D != nullptr) PLIV_FreeDset(D);
      return false;
    }
    plane = PLIV_CreateOverlayPointer(Name, D, owner_id, nullptr);
    // D is in DsetList by now, so the failure paths from here on leave it there and free at most
    // the plane.
    if (plane == nullptr) {
      PLIV_SL_Err("Failed in PLIV_CreateOverlayPointer.\n");
      return false;
    }
    plane->ShowMode = cpd->Show ? 1 : -1;
    plane->GlobalOpacity = cpd->GlobalOpacity;
    plane->isBackGrnd = cpd->isBackGrnd;
    if (plane->OptScl != nullptr) plane->OptScl->BrightFact = cpd->DimFact;
    // Read before the plane is added, on the rule that a new plane goes last: with planes 0 to 2
    // present the count 3 becomes its index.
    ind = plane_count(ado);
    if (!PLIV_AddNewPlane(ado, plane, dov, N_dov, 0)) {
      PLIV_SL_Crit("Failed in PLIV_AddNewPlane");
      PLIV_FreeOverlayPointer(plane);
      return false;
    }
  }
  int n = cpd->N;
  if (n > limit) {
    if (surface)
      PLIV_SLP_Warn("Number of nodes in colorplane (%d)\nis larger than number of nodes in surface (%d)\nProceed if "
                    "you know what you're doing.\nData from high node indices will be ignored.",
                    n, limit);
    else
      PLIV_SLP_Warn("Number of nodes in colorplane (%d)\nis larger than number of datum targets in object "
                    "(%d)\nProceed if you know what you're doing.\nData from high node indices will be ignored.",
                    n, limit);
    // The cap is on the entries read, which keeps the writes below within the limit rows of the
    // columns. With 120 entries and a limit of 100, only the first 100 are looked at.
    n = limit;
  }
  if (n < 0) n = 0;
  // Taken from the plane because an existing plane skips the creation branch; a new one is linked
  // to the dataset just listed.
  PLIV_DSET *D = plane->dset_link;
  // The dim factor and the map name are set on every call, unlike the visibility, opacity and
  // background flag, which are set only at creation.
  plane->DimFact = cpd->DimFact;
  std::free(plane->cmapname);
  plane->cmapname = PLIV_copy_string("explicit");
  plane->FullList = 0;
  int kept = 0;
  // An empty list skips the column checks and goes on to colour a plane with no rows, which is how
  // a caller clears a plane through this path.
  if (n > 0) {
    int *ind_col = nullptr;
    float *rgb[3] = {nullptr, nullptr, nullptr};
    if (D == nullptr || D->inel == nullptr || D->inel->vec_num < 1) {
      PLIV_SL_Err("Failed to find node indices.");
      return false;
    }
    if (!writable_columns(D, &ind_col, rgb)) {
      PLIV_SL_Err("Failed to find one column.");
      return false;
    }
    // Tested before the loop, so an unknown Type leaves the stored rows and their counts as they
    // were.
    if (cpd->Type != 0 && cpd->Type != 1) {
      PLIV_SLP_Err("Unknown color plane type");
      return false;
    }
    // Both the byte and the float views are made from the same untyped pointers; only the one that
    // matches Type is read.
    const auto *rb = static_cast<const unsigned char *>(cpd->Red), *gb = static_cast<const unsigned char *>(cpd->Green),
               *bb = static_cast<const unsigned char *>(cpd->Blue);
    const auto *rf = static_cast<const float *>(cpd->Red), *gf = static_cast<const float *>(cpd->Green),
               *bf = static_cast<const float *>(cpd->Blue);
    bool warned = false;
    for (int i = 0; i < n; ++i) {
      const int node = cpd->NodeIndex[i];
      if (node < 0 || node >= limit) {
        if (!warned) {
          if (cpd->Type == 0)
            PLIV_SLP_Warn("Color plane includes node indices (%d at %d)\nthat are >= number of nodes in surface "
                          "(%d).\nOther similar warnings will be muted.",
                          node, i, limit);
          else
            PLIV_SLP_Warn("Color plane includes node indices\nthat are >= number of nodes in surface.\n");
          warned = true;
        }
        continue;  // dropped: the valid entries stay packed from row 0
      }
      // kept never exceeds i, so it stays below limit. With a limit of 100, nodes 5, -1, 900, 7
      // fill row 0 with 5 and row 1 with 7, and kept ends at 2.
      ind_col[kept] = node;
      if (cpd->Type == 0) {
        // Bytes are scaled to the 0-1 range that the float columns hold: 51 becomes 0.2 and 255
        // becomes 1.
        rgb[0][kept] = static_cast<float>(static_cast<double>(rb[i]) / 255.0);
        rgb[1][kept] = static_cast<float>(static_cast<double>(gb[i]) / 255.0);
        rgb[2][kept] = static_cast<float>(static_cast<double>(bb[i]) / 255.0);
      } else {
        rgb[0][kept] = rf[i];
        rgb[1][kept] = gf[i];
        rgb[2][kept] = bf[i];
      }
      ++kept;
    }
  }
  // Both counts must be set before colouring. When a refresh goes from 50 entries to 2, rows 2 to
  // 49 still hold the old colours, and only the new counts exclude them.
  plane->N_NodeDef = kept;
  if (D != nullptr) set_rows(D, kept);
  if (!PLIV_ColorizePlane(plane)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  // Written only on success, so a caller that starts its index at -1 still sees -1 after a
  // failure.
  if (PlaneInd) *PlaneInd = ind;
  return true;
}

}  // namespace

bool PLIV_iRGB_to_SO_OverlayPointer(void *ado, const char *Name, const PLIV_COLOR_PLANE_DATA *cpd, int *PlaneInd,
                                    PLIV_DO *dov, int N_dov, DList *DsetList) {
  static const char FuncName[] = {"PLIV_iRGB_to_SO_OverlayPointer"};
  ENTRY(FuncName);
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  if (SO == nullptr || Name == nullptr || cpd == nullptr) RETURN(false);
  int ind = -1;
  // Looked up here only to learn whether the plane is new: the domain-parent and level checks
  // guard creation, and a refresh of an existing plane skips them.
  if (PLIV_Fetch_OverlayPointer(SO, Name, &ind) == nullptr) {
    if (!PLIV_isLocalDomainParent(SO)) {
      // Colours from the link are refused on a surface that is not its own domain parent, while
      // any other source gets a warning and goes on.
      if (cpd->Source == 1) {
        std::fprintf(stderr, "Error %s: Surface %s (ID: %s) received from ORNU is not a local domain parent.\n",
                     FuncName, SO->Label ? SO->Label : "(no label)", SO->idcode_str ? SO->idcode_str : "(no id)");
        RETURN(false);
      }
      PLIV_SL_Warn("Placing colors on surface \nnot a local domain parent.\nCase not tested.");
    }
    if (cpd->dtlvl != 0) {
      PLIV_S_Err("Not ready for datum level %d for surfaces", cpd->dtlvl);
      RETURN(false);
    }
  }
  RETURN(fill_plane(FuncName, SO, SO->idcode_str, SO->LocalDomainParentID, SO->N_Node, true, Name, cpd, PlaneInd,
                    dov, N_dov, DsetList));
}

bool PLIV_iRGB_to_TDO_OverlayPointer(void *ado, const char *Name, const PLIV_COLOR_PLANE_DATA *cpd, int *PlaneInd,
                                     PLIV_DO *dov, int N_dov, DList *DsetList) {
  static const char FuncName[] = {"PLIV_iRGB_to_TDO_OverlayPointer"};
  ENTRY(FuncName);
  auto *TDO = static_cast<PLIV_TractDO *>(ado);
  if (TDO == nullptr || Name == nullptr || cpd == nullptr) RETURN(false);
  // Checked on every call, refreshes included, because the level also decides the row limit asked
  // for below.
  if (cpd->dtlvl < 0 || cpd->dtlvl > 2) {
    PLIV_S_Err("Not ready for this crazy level %d\n", cpd->dtlvl);
    RETURN(false);
  }
  int limit = PLIV_ADO_N_Datum_Lev(TDO, cpd->dtlvl);
  // A negative count becomes 0, so fill_plane reads no entries and the plane ends up empty.
  if (limit < 0) limit = 0;
  RETURN(fill_plane(FuncName, TDO, TDO->idcode_str, TDO->idcode_str, limit, false, Name, cpd, PlaneInd, dov, N_dov,
                    DsetList));
}

bool PLIV_iRGB_to_OverlayPointer(void *ado, const char *Name, const PLIV_COLOR_PLANE_DATA *cpd, int *PlaneInd,
                                 PLIV_DO *dov, int N_dov, DList *DsetList) {
  static const char FuncName[] = {"PLIV_iRGB_to_OverlayPointer"};
  // The null test must come before the kind is read from the object; a null Name or cpd is caught
  // in the entry point for that kind.
  if (ado == nullptr) return false;
  const int kind = PLIV_ADO_type(ado);
  if (kind == SO_type) return PLIV_iRGB_to_SO_OverlayPointer(ado, Name, cpd, PlaneInd, dov, N_dov, DsetList);
  if (kind == TRACT_type) return PLIV_iRGB_to_TDO_OverlayPointer(ado, Name, cpd, PlaneInd, dov, N_dov, DsetList);
  PLIV_S_Err("Not ready to deal with type %s", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  return false;
}
