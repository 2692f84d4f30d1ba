/*
 * Builds the label table of a dataset by lending a base colour map temporary key and name arrays,
 * converting it to a markup element and adding that element to the dataset's group. Keys come from
 * the dataset's unique values, and names from its own label attributes where they have them. A map
 * given by the caller is instead checked key by key through its hash and converted as it stands.
 * The database map "ROI_i256" is shared, so any arrays lent to it must be taken back before
 * control leaves the routine.
 */
#include "surface/colour/label_colour_maps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "atlas/atlas_points.h"
#include "markup/ni_dtable.h"
#include "markup/ni_read.h"
#include "runtime/pliv_env.h"
#include "runtime/trace.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_listings.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_key_hash.h"
#include "surface/colour/colour_map_label_table.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

// The first text value of an attribute element, or null.
const char *first_text(const NI_element *e) {
  if (e == nullptr || e->vec_num < 1 || e->vec_type == nullptr || e->vec_type[0] != NI_STRING || e->vec_len < 1 ||
      e->vec == nullptr || e->vec[0] == nullptr)
    return nullptr;
  return static_cast<char **>(e->vec[0])[0];
}

// The dataset's label table as a point list (the caller frees it), or null.
ATLAS_POINT_LIST *label_table_of(PLIV_DSET *dset) {
  // ATLAS_LABEL_TABLE decides when it is present: if its text cannot be parsed the result is null,
  // and VALUE_LABEL_DTABLE is not tried. The caller then falls back on ROI names.
  if (const NI_element *at = PLIV_FindDsetAttributeElement(dset, "ATLAS_LABEL_TABLE")) {
    const char *txt = first_text(at);
    void *parsed = txt ? NI_read_element_fromstring(txt) : nullptr;
    if (parsed == nullptr) {
      std::fprintf(stderr, "** WARNING: Poorly formatted ATLAS_LABEL_TABLE\n");
      return nullptr;
    }
    ATLAS_POINT_LIST *apl = zarl_atlas_label_table_to_atlas_list(parsed);
    NI_free_element(parsed);
    return apl;
  }
  if (const NI_element *vt = PLIV_FindDsetAttributeElement(dset, "VALUE_LABEL_DTABLE")) {
    const char *txt = first_text(vt);
    Dtable *dt = txt ? Dtable_from_zarl_text(txt) : nullptr;
    if (dt == nullptr) {
      std::fprintf(stderr, "** WARNING: Poorly formatted VALUE_LABEL_DTABLE");
      return nullptr;
    }
    ATLAS_POINT_LIST *apl = label_table_to_atlas_point_list(dt);
    Dtable_destroy(dt);
    return apl;
  }
  return nullptr;
}

// The result is a heap copy because it sits in the same array as the strdup'd table names, and
// that array is released with one free loop.
char *roi_name(int key) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "ROI_%04d", key);
  return strdup(buf);
}

}  // namespace

int PLIV_ColMapKeyIndex(int key, const PLIV_COLOR_MAP *cm) {
  ENTRY("PLIV_ColMapKeyIndex");
  if (cm == nullptr || cm->chd == nullptr) return -1;
  return PLIV_CmapKeyRow(cm, key);
}

bool PLIV_IsCmapOKForLabelDset(PLIV_DSET *dset, PLIV_COLOR_MAP *cm) {
  static const char FuncName[] = {"PLIV_IsCmapOKForLabelDset"};
  ENTRY(FuncName);
  if (cm == nullptr || cm->idvec == nullptr || cm->cname == nullptr || !PLIV_is_Label_dset(dset, nullptr))
    RETURN(false);
  int N = 0;
  const int *u = PLIV_UniqueValuesInLabelDset(dset, &N);
  if (u == nullptr) {
    PLIV_S_Err("Cannot get unique set ");
    RETURN(false);
  }
  // Each unique value needs a row of its own, so a map with fewer rows is refused before any
  // look-up.
  if (N > cm->N_Col) {
    PLIV_S_Err("Have %d unique values, \nhave no colormap big enough for this\n", N);
    RETURN(false);
  }
  // The hash must exist before the loop: PLIV_ColMapKeyIndex answers -1 without one, which would
  // read as a missing key. The hash stays on the caller's map afterwards.
  if (cm->chd == nullptr && !PLIV_CreateCmapHash(cm)) {
    PLIV_S_Err("Cannot create hash.");
    RETURN(false);
  }
  for (int i = 0; i < N; ++i)
    if (PLIV_ColMapKeyIndex(u[i], cm) < 0) {
      PLIV_S_Err("Key[%d] %d has no entry in cmap %s\n", i, u[i], cm->Name ? cm->Name : "(null)");
      RETURN(false);
    }
  RETURN(true);
}

NI_group *PLIV_CreateCmapForLabelDset(PLIV_DSET *dset, PLIV_COLOR_MAP *cm, int style) {
  static const char FuncName[] = {"PLIV_CreateCmapForLabelDset"};
  ENTRY(FuncName);
  if (dset == nullptr || dset->ngr == nullptr) RETURN(nullptr);
  // A table already carried wins; cm and style are then not looked at.
  if (NI_group *have = PLIV_NI_Cmap_of_Dset(dset)) RETURN(have);
  NI_group *ngr = nullptr;
  if (cm != nullptr) {
    if (!PLIV_IsCmapOKForLabelDset(dset, cm)) {
      PLIV_S_Err("Provided cmap is no good ");
      RETURN(nullptr);
    }
    ngr = PLIV_CmapToNICmap(cm);
  } else {
    ATLAS_POINT_LIST *apl = label_table_of(dset);
    int u = 0;
    const int *vals = PLIV_UniqueValuesInLabelDset(dset, &u);
    PLIV_COLOR_MAP *B = PLIV_FindNamedColMap("ROI_i256");
    if (B == nullptr) {
      PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
      PLIV_S_Err("Found no colmap %s in %p\n", "ROI_i256", static_cast<void *>(db));
      if (db) PLIV_Show_ColorMapVec(db->CMv, db->N_maps, stderr, 1);
      free_atlas_point_list(apl);
      RETURN(nullptr);
    }
    // The count u includes the value 0 when the dataset has it, although 0 gets no row. Holding u
    // to N_Col keeps row i of the filling loop inside keys, names and W->M.
    if (vals == nullptr || u > B->N_Col) {
      PLIV_S_Err("Either no unique values or too many of them:\n  %p, %d (%d)\n", static_cast<const void *>(vals), u,
                  B->N_Col);
      free_atlas_point_list(apl);
      RETURN(nullptr);
    }
    // The unique values ascend, so the last one is the largest.
    const int vmax = u > 0 ? vals[u - 1] : 0;
    if (style == -1) style = vmax < 255 ? 1 : 0;
    const bool classic = PLIV_isEnv("PLIV_Classic_Label_Colors", "YES") != nullptr || style == 0;
    PLIV_COLOR_MAP *W = B;
    if (!classic) {
      const char *label = NI_get_attribute(dset->ngr, "label");
      char name[254];
      std::snprintf(name, sizeof name, "%s_%s", label ? label : "(null)", B->Name ? B->Name : "");
      W = PLIV_DuplicateColorMap(B, name);
      if (W == nullptr) {
        free_atlas_point_list(apl);
        RETURN(nullptr);
      }
    }
    // In classic style W is the database's own map, so its key and name arrays are only swapped
    // out here. There must be no return between this point and the lines that put them back, or
    // the shared map would be left pointing into dead local vectors.
    int *saved_keys = W->idvec;
    char **saved_names = W->cname;
    std::vector<int> keys(static_cast<size_t>(W->N_Col), 0);
    std::vector<char *> names(static_cast<size_t>(W->N_Col), nullptr);
    W->idvec = keys.data();
    W->cname = names.data();
    int i = 0;
    for (int k = 0; k < u; ++k) {
      const int v = vals[k];
      if (v == 0) continue;
      keys[static_cast<size_t>(i)] = v;
      const char *found = nullptr;
      for (int p = 0; apl != nullptr && p < apl->n_points && found == nullptr; ++p)
        if (apl->points[p].val == v) found = apl->points[p].name;
      names[static_cast<size_t>(i)] = found ? strdup(found) : roi_name(v);
      if (!classic) {
        // Key 7 takes row 249, key 1 row 255, and key 256 or above row 0; keys below 1 count as 1.
        // Colours are read from B, not W, because earlier passes have already overwritten rows of
        // W. When B lacks the row, W keeps the colour it was duplicated with.
        const int row = v > 256 ? 0 : 256 - (v > 1 ? v : 1);
        if (row < B->N_Col)
          for (int c = 0; c < W->N_Comp && c < B->N_Comp; ++c) W->M[i][c] = B->M[row][c];
      }
      ++i;
    }
    // Spare rows carry on from the last key: values 3 and 7 give keys 3, 7, 8, 9 and so on. With
    // no non-zero value i is 0 and the keys run 1, 2, 3.
    for (int j = i; j < W->N_Col; ++j) {
      keys[static_cast<size_t>(j)] = j > 0 ? keys[static_cast<size_t>(j - 1)] + 1 : 1;
      names[static_cast<size_t>(j)] = roi_name(keys[static_cast<size_t>(j)]);
    }
    ngr = PLIV_CmapToNICmap(W);
    for (char *n : names) std::free(n);
    // The saved arrays go back before W is freed, so that the duplicate is released with its own
    // arrays and not with the vectors' storage.
    W->idvec = saved_keys;
    W->cname = saved_names;
    if (W != B) PLIV_Free_ColorMap(W);
    free_atlas_point_list(apl);
  }
  if (ngr == nullptr) {
    PLIV_S_Err("Have no cmap!");
    RETURN(nullptr);
  }
  NI_add_to_group(dset->ngr, ngr);
  RETURN(ngr);
}

bool PLIV_dset_to_Label_dset_cmap(PLIV_DSET *dset, PLIV_COLOR_MAP *cm) {
  static const char FuncName[] = {"PLIV_dset_to_Label_dset_cmap"};
  ENTRY(FuncName);
  // The conversion comes first because PLIV_IsCmapOKForLabelDset turns down a dataset that is not
  // yet a label dataset. It is not undone when the map then fails.
  if (!PLIV_dset_to_Label_dset(dset)) RETURN(false);
  if (PLIV_CreateCmapForLabelDset(dset, cm, -1) == nullptr) {
    PLIV_S_Err("Failed to add colormap");
    RETURN(false);
  }
  RETURN(true);
}
