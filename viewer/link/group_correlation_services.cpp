/*
 * Finds the surfaces of a group-correlation set, readies one output dataset and colour plane per
 * domain, then saves and shows the filled result. The surface library drives it through four hooks
 * installed together: surfaces are looked up first, then datasets, and show works on the surfaces
 * and datasets those two gave. State carried between calls sits in the set record, whose sdset_ID
 * lets a later call find the same datasets again. Datasets go to the common list in PLIVg_CF and
 * planes to the surfaces. Functions here return false at the first failed step and do not undo
 * earlier ones.
 */
#include "viewer/link/group_correlation_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/link/link_streams.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/stats/stats_upcalls.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/common_fields.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/records/save_list.h"
#include "viewer/surface_viewer.h"

namespace {

// Label of data column c: the c-th of the ";"-separated labels, else the
// default of its position.
std::string column_label(const char *labels, int c) {
  static const char *const kDefault[6] = {"GAV_Delta", "GAV_Zscore", "AAA_Delta",
                                          "AAA_Zscore", "BBB_Delta", "BBB_Zscore"};
  if (labels != nullptr) {
    const std::string all = labels;
    size_t at = 0;
    // The bound is <= so that an empty word after a trailing ";" is still visited; substr accepts
    // a start equal to the size. An empty word falls through to the default: with "A;;C", position
    // 0 gives "A", position 1 gives "GAV_Zscore" and position 2 gives "C".
    for (int k = 0; at <= all.size(); ++k) {
      const size_t end = all.find(';', at);
      const std::string word = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (k == c && !word.empty()) return word;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  // Reached when the labels are null, too few or empty at c; the bound keeps c inside the six
  // defaults.
  return c < 6 ? kDefault[c] : "What the hell is this?";
}

int domains(const PLIV_GAVSET *set) { return set->nnode_domain[1] != 0 ? 2 : 1; }

// Looks up the datasets of sdset_ID and their planes.
bool reuse(PLIV_SurfaceObject *SO[2], PLIV_GAVSET *set, DList *list, PLIV_DSET *dset[2], PLIV_OVERLAYS *over[2]) {
  static const char FuncName[] = {"PLIV_GAVCOR_Dsets"};
  // The first identifier is mandatory, since without it there is nothing to look up.
  if (set->sdset_ID[0][0] == '\0') {
    PLIV_S_Err("No ID in sdset_ID. Unexpected happenstance");
    return false;
  }
  for (int d = 0; d < 2; ++d) {
    // An empty second identifier means a single-domain set: the loop ends with success and dset[1]
    // and over[1] are not written.
    if (d == 1 && set->sdset_ID[1][0] == '\0') break;
    PLIV_DSET *D = PLIV_FindDset_s(set->sdset_ID[d], list);
    if (D == nullptr) {
      PLIV_S_Err("SDSET for %d not found", d);
      return false;
    }
    int ind = -1;
    // The plane is sought through its dataset, not by name. A null surface counts as a missing
    // plane and fails the lookup.
    PLIV_OVERLAYS *o = SO[d] != nullptr ? PLIV_Fetch_OverlayPointerByDset(SO[d], D, &ind) : nullptr;
    if (o == nullptr) {
      PLIV_S_Err("Failed to find overlay pointer");
      return false;
    }
    if (dset != nullptr) dset[d] = D;
    if (over != nullptr) over[d] = o;
  }
  return true;
}

// The plane settings of an output dataset.
void set_up_plane(PLIV_OVERLAYS *o) {
  o->ShowMode = 1;
  o->GlobalOpacity = 0.8f;
  o->isBackGrnd = 0;
  o->SymIrange = 1;
  if (PLIV_HUEMARK_OPT *opt = o->OptScl) {
    opt->BrightFact = 0.5f;
    opt->find = 0;
    opt->tind = 1;
    opt->UseThr = true;
    opt->bind = 0;
    // The range is fixed because the data columns hold only zeros when the plane is made, so they
    // offer no range to derive. Its limits mirror each other around zero, in keeping with
    // SymIrange.
    opt->AutoIntRange = 0;
    opt->IntRange[0] = -0.5;
    opt->IntRange[1] = 0.5;
    opt->ThreshRange[0] = 2.0;
    opt->ThreshRange[1] = 0.0;
  }
}

// Creates, lists and shows the dataset of domain d.
bool create_one(PLIV_SurfaceObject *SO, int d, PLIV_GAVSET *set, const std::string &base, DList *list,
                PLIV_DSET **dset_out, PLIV_OVERLAYS **over_out, NI_element *setup) {
  static const char FuncName[] = {"PLIV_GAVCOR_Dsets"};
  // The identifier code makes the dataset name specific to the surface, while the plane below goes
  // by the base name alone. The null test matters because appending a null pointer to a
  // std::string is undefined.
  const std::string name = base + (SO->idcode_str != nullptr ? SO->idcode_str : "");
  PLIV_DSET *D = PLIV_CreateDsetPointer(name.c_str(), PLIV_NODE_BUCKET, nullptr, SO->idcode_str, SO->N_Node);
  if (D == nullptr) return false;
  // This stored identifier is what reuse() searches for on later calls, so it has to match the
  // dataset put on the list.
  std::snprintf(set->sdset_ID[d], sizeof set->sdset_ID[d], "%s", PLIV_sdset_id(D) ? PLIV_sdset_id(D) : "");
  // The insertion gets the address of D and can change it, hence the second null test and the
  // guard before freeing.
  if (!PLIV_InsertDsetPointer(&D, list, 0) || D == nullptr) {
    PLIV_SL_Err("Failed to insert dset into list");
    if (D != nullptr) PLIV_FreeDset(D);
    return false;
  }
  // The list owns D from here on.
  if (D->dnel == nullptr || D->dnel->vec_len < 0) {
    PLIV_SL_Err("Invalid negative stdsetv dimension");
    return false;
  }
  const int rows = SO->N_Node;
  if (PLIV_AddDsetNelCol(D, "node index", Node_Index, nullptr, nullptr, 1) != 1) {
    PLIV_SL_Err("Failed to add node index column");
    return false;
  }
  const char *nv = NI_get_attribute(setup, "target_nvals");
  if (nv == nullptr) {
    // The set record is gone after this call, so nothing may read set any more; PLIV_GAVCOR_Dsets
    // returns at once on the false below.
    PLIV_GAVCOR_free_set();
    return false;
  }
  int ncol = std::atoi(nv);
  // Text that is not a number reads as 0 and is raised to 1, so a dataset has at least one data
  // column.
  if (ncol < 1) ncol = 1;
  // One shared buffer serves every column. It has at least one element, so data() points at real
  // storage even for a surface without nodes.
  const std::vector<float> zeros(static_cast<size_t>(rows > 0 ? rows : 1), 0.0f);
  // Types alternate by position: with target_nvals "4" and no labels, the columns are GAV_Delta,
  // GAV_Zscore, AAA_Delta and AAA_Zscore, the second and fourth being Z_score.
  for (int c = 0; c < ncol; ++c)
    if (PLIV_AddDsetNelCol(D, column_label(set->target_labels, c).c_str(), c % 2 ? Z_score : Generic_Float,
                           zeros.data(), nullptr, 1) != 1) {
      PLIV_SL_Err("Failed to add data column %d", c);
      return false;
    }
  int ind = -1;
  // A plane already present under the base name is kept with its current settings; set_up_plane
  // runs only on a newly made one.
  PLIV_OVERLAYS *o = PLIV_Fetch_OverlayPointer(SO, base.c_str(), &ind);
  if (o == nullptr) {
    o = PLIV_CreateOverlayPointer(base.c_str(), D, SO->idcode_str, nullptr);
    if (o == nullptr) {
      PLIV_SL_Err("Failed in PLIV_CreateOverlayPointer.\n");
      return false;
    }
    set_up_plane(o);
    if (!PLIV_AddNewPlane(SO, o, PLIVg_DOv, PLIVg_N_DOv, 1)) {
      PLIV_SL_Crit("Failed in PLIV_AddNewPlane");
      // The surface did not take the plane, so it is released here. The dataset stays, as the list
      // owns it.
      PLIV_FreeOverlayPointer(o);
      return false;
    }
  }
  *dset_out = D;
  *over_out = o;
  return true;
}

bool find_surfaces_hook(const PLIV_GAVSET *set, PLIV_SurfaceObject *SO[2]) { return PLIV_GAVCOR_Surfaces(set, SO); }

bool datasets_hook(PLIV_SurfaceObject *SO[2], PLIV_GAVSET *set, const char *target_name, PLIV_DSET *dset[2],
                   NI_element *setup) {
  // Without common fields the list is passed as null, which PLIV_GAVCOR_Dsets refuses with "NULL
  // input".
  return PLIV_GAVCOR_Dsets(SO, set, target_name, PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr, dset, nullptr,
                           setup);
}

// Puts the filled datasets on the save list under the seed text.
void save_results(PLIV_SurfaceObject *SO[2], PLIV_DSET *dset[2], const char *seed_text) {
  static const char FuncName[] = {"PLIV_GAVCOR_process_dataset"};
  if (PLIVg_CF == nullptr) return;
  for (int d = 0; d < 2; ++d) {
    if (SO[d] == nullptr || dset[d] == nullptr) continue;
    // A surface on neither side gets no suffix: seed text "V1" gives "seed_V1.GAV.lh" on the left
    // and plain "seed_V1.GAV" for such a surface.
    const char *hemi = SO[d]->Side == PLIV_LEFT ? ".lh" : SO[d]->Side == PLIV_RIGHT ? ".rh" : "";
    char id[298], prefix[298];  // both cut at 297 characters
    std::snprintf(id, sizeof id, "filename:%s", PLIV_sdset_filename(dset[d]));
    std::snprintf(prefix, sizeof prefix, "seed_%s.GAV%s", seed_text, hemi);
    // A failed entry only warns, so the other dataset is still listed and the display goes ahead.
    if (!PLIV_Add_to_SaveList(&PLIVg_CF->SaveList, "sdset", id, prefix))
      PLIV_S_Warn("Failed to add to save list %s %s\n", id, prefix);
  }
}

// Shows the plane of a filled dataset: current in its controller, the
// controller open, coloured, remixed and redisplayed.  Without the
// controller hooks (no windows) the surface is only marked for remixing.
bool show_plane(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *o) {
  static const char FuncName[] = {"PLIV_GAVCOR_process_dataset"};
  const PLIV_DsetLoadViewerHooks &h = PLIV_colour_upcalls().dset_load;
  // The plane is made current before the controller opens, and coloured before the surface is
  // flagged for remixing and redrawn, so that the redraw works from the new colours.
  h.set_current_plane(SO, o);
  if (!h.open_controller(SO)) {
    PLIV_SLP_Err("Cannot open Surface Controller!");
    return false;
  }
  if (!PLIV_ColorizePlane(o)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  if (PLIVg_SVv != nullptr && PLIVg_N_SVv > 0) PLIV_SetRemixFlag(SO->idcode_str, PLIVg_SVv, PLIVg_N_SVv);
  if (!h.redisplay(SO, o)) {
    PLIV_SLP_Err("Failed to remix redisplay.\n");
    return false;
  }
  (void)PLIV_colour_plane_controls().update_colour_plane_shells(SO);
  return true;
}

// Saves and shows the filled datasets.
bool show_hook(PLIV_SurfaceObject *SO[2], PLIV_DSET *dset[2], const char *seed_text) {
  // Saving comes first, so the results are on the save list even when a plane cannot be shown.
  save_results(SO, dset, seed_text);
  for (int d = 0; d < 2; ++d) {
    if (SO[d] == nullptr || dset[d] == nullptr) continue;
    int ind = -1;
    PLIV_OVERLAYS *o = PLIV_Fetch_OverlayPointerByDset(SO[d], dset[d], &ind);
    // A dataset without a plane is passed over silently, but a plane that fails to show ends the
    // loop, leaving a second domain undrawn.
    if (o != nullptr && !show_plane(SO[d], o)) return false;
  }
  return true;
}

bool related_hook(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b) { return PLIV_isRelated_SO(a, b, 1); }

}  // namespace

bool PLIV_GAVCOR_Surfaces(const PLIV_GAVSET *set, PLIV_SurfaceObject *SO[2]) {
  static const char FuncName[] = {"PLIV_GAVCOR_Surfaces"};
  // Both entries are cleared before anything can fail, so callers can test SO[1] for null to
  // recognise a single domain.
  SO[0] = SO[1] = nullptr;
  if (set == nullptr) return false;
  const bool two = domains(set) == 2;
  // With two domains the side has to be given, because hemispheres may have equal node counts and
  // the count alone would not tell them apart.
  SO[0] = PLIV_FindSOp_inDOv_from_N_Node(set->nnode_domain[0], two ? PLIV_LEFT : PLIV_NO_SIDE, 1, 1, PLIVg_DOv,
                                         PLIVg_N_DOv);
  if (SO[0] == nullptr) {
    PLIV_S_Err("Could not find domain parent for a domain of %d nodes\n", set->nnode_domain[0]);
    return false;
  }
  if (two) {
    SO[1] = PLIV_FindSOp_inDOv_from_N_Node(set->nnode_domain[1], PLIV_RIGHT, 1, 1, PLIVg_DOv, PLIVg_N_DOv);
    if (SO[1] == nullptr) {
      PLIV_S_Err("Could not find domain parent for a RH domain of %d nodes\n", set->nnode_domain[1]);
      return false;
    }
  }
  return true;
}

bool PLIV_GAVCOR_Dsets(PLIV_SurfaceObject *SO[2], PLIV_GAVSET *set, const char *target_name, DList *DsetList,
                       PLIV_DSET *dset[2], PLIV_OVERLAYS *over[2], NI_element *setup) {
  static const char FuncName[] = {"PLIV_GAVCOR_Dsets"};
  if (SO == nullptr || SO[0] == nullptr || set == nullptr || DsetList == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  const int nd = domains(set);
  // Reuse under a target name needs an identifier for every domain. If a two-domain set has only
  // the first, both datasets are created anew and both identifiers overwritten.
  if (target_name != nullptr && set->sdset_ID[0][0] != '\0' && (nd == 1 || set->sdset_ID[1][0] != '\0')) {
    PLIV_S_Warn("Hello anew from Gavelon, \nAttempting to reuse previous setup...");
    return reuse(SO, set, DsetList, dset, over);
  }
  // Without a target name there is nothing to name new datasets by, so reuse is the only course
  // and fails if no identifier is stored.
  if (target_name == nullptr) return reuse(SO, set, DsetList, dset, over);
  // Checked only now because the reuse paths above work without a setup element.
  if (setup == nullptr) {
    PLIV_S_Err("Need GAVCOR setup nel for creating new dsets");
    return false;
  }
  for (int d = 0; d < nd; ++d) {
    if (SO[d] == nullptr) {
      PLIV_S_Err("No surface for domain %d", d);
      return false;
    }
    // A target "corr" gives "corr.Left" and "corr.Right" for two domains, and plain "corr" for
    // one.
    const std::string base = std::string(target_name) + (nd == 2 ? (d == 0 ? ".Left" : ".Right") : "");
    PLIV_DSET *D = nullptr;
    PLIV_OVERLAYS *o = nullptr;
    if (!create_one(SO[d], d, set, base, DsetList, &D, &o, setup)) return false;
    if (dset != nullptr) dset[d] = D;
    if (over != nullptr) over[d] = o;
  }
  return true;
}

void PLIV_install_group_correlation_hooks(void) {
  // The current table is copied, changed and installed again, so upcalls set by other modules
  // survive. The four hooks are given by position and must follow the member order of
  // group_correlation.
  PLIV_StatsUpcalls u = PLIV_stats_upcalls();
  u.group_correlation = {find_surfaces_hook, datasets_hook, show_hook, related_hook};
  PLIV_install_stats_upcalls(u);
}

bool PLIV_GAVCOR_TakesNodes(void) {
  // The order of the tests matters: PLIVg_CF is checked for null before SuspendClickCallbacks is
  // read through it.
  return PLIV_GAVCOR_ready() && PLIV_link_fields()->Connected[7] != 0 && PLIVg_CF != nullptr &&
         !PLIVg_CF->SuspendClickCallbacks;
}
