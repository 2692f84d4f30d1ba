/*
 * Turns a point in a named template space into a text report of the labelled atlas regions at or
 * around it. TT_whereami checks the space and fills the coordinate, a query builder collects zones
 * from the atlases, and the report writer makes the text before the query is freed. In the newer
 * path the point is first carried into an atlas's own space, because the single-atlas search
 * refuses a coordinate under another space name. That search then scans a shell of voxels, reads
 * one voxel per sub-brick, or just prepares a web query, depending on the kind of atlas.
 */
#include "atlas/where_am_i.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/atlas_labels.h"
#include "atlas/atlas_load.h"
#include "atlas/atlas_zarl.h"
#include "atlas/space_chain.h"
#include "atlas/web_queries.h"
#include "atlas/where_am_i_coords.h"
#include "atlas/where_am_i_talairach.h"
#include "atlas/where_am_i_report.h"
#include "atlas/where_am_i_search.h"
#include "atlas/xform_apply.h"
#include "dataset/editing/clusters.h"
#include "dataset/dataset.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Built by the first integral search that needs it, then shared by later atlases and sub-bricks
// for the life of the process.
KDX_CLUSTER* wami_search_mask = nullptr;
// Both flags go from false to true once per process, so a run over many points prints each message
// a single time.
bool more_regions_noted = false;
bool missing_label_warned = false;

int dbg() { return atlas_debug_level(); }

bool is_web_atlas(ATLAS* a) { return a->type && strcasecmp(a->type, "web") == 0; }

void more_regions_note_once(int max_find) {
  if (std::getenv("ORNU_WHEREAMI_NO_WARN") || more_regions_noted) return;
  wami_more_regions_note(max_find);
  more_regions_noted = true;
}

// The shell search of an integral atlas; false after an error.
bool integral_search(ATLAS* atlas, ATLAS_QUERY** wamip, ATLAS_COORD ac, int max_find) {
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  THD_3DIM_DATASET* dset = adh->dset;
  // One set for all sub-bricks: max_find limits the codes gathered from the whole atlas, not from
  // one sub-brick.
  WAMI_FINDS finds;
  finds.max = max_find;
  int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = dset->daxes->nzz;
  for (int s = 0; s < DSET_NVALS(dset); ++s) {
    if (dbg() >= 2) std::fprintf(stderr, "Processing sub-brick %d of atlas %s\n", s, Atlas_Name(atlas));
    if (!DSET_ARRAY(dset, s)) {
      ERROR_message("Unexpected NULL array");
      return false;
    }
    float rad = get_wami_max_search_rad();
    if (!wami_search_mask) {
      wami_search_mask = wami_build_search_mask(rad);
      if (!wami_search_mask) return false;
    }
    int i, j, k;
    wami_focus_voxel(dset, ac.x, ac.y, ac.z, &i, &j, &k);
    if (finds.full()) {
      more_regions_note_once(max_find);
      break;
    }
    // The index runs fastest in i, then j, then k: on a grid with nx 10 and ny 20, voxel (3, 2, 1)
    // is 3 + 20 + 200 = 223.
    int v = Atlas_Voxel_Ival(atlas, s, i + j * nx + k * nx * ny);
    // The focus voxel goes in first, at distance 0, so the same code met again in the shell is
    // refused by has() and keeps that distance. Value 0 is background, and a value outside min_key
    // to max_key is not used.
    if (v != 0 && v >= adh->min_key && v <= adh->max_key) finds.add(v, 0);
    KDX_CLUSTER* cl = wami_search_mask;
    for (int n = 0; n < cl->num_points; ++n) {
      int ii = i + cl->i[n], jj = j + cl->j[n], kk = k + cl->k[n];
      // Without this test an offset past the end of a row would index a voxel of the next row, and
      // one past the volume would read outside the array.
      if (ii < 0 || ii >= nx || jj < 0 || jj >= ny || kk < 0 || kk >= nz) continue;
      v = Atlas_Voxel_Ival(atlas, s, ii + jj * nx + kk * nx * ny);
      if (v == 0 || finds.has(v) || v < adh->min_key || v > adh->max_key) continue;
      // The magnitude is cut to a whole number, so 2.83 is stored as 2. Testing for full right
      // after adding ends the scan at the code that takes the last place.
      if (!finds.full()) finds.add(v, (int)cl->mag[n]);
      if (finds.full()) {
        more_regions_note_once(max_find);
        break;
      }
    }
    finds.sort_by_distance();
  }
  if (dbg() >= 2) INFO_message("   %d findings...\n", (int)finds.code.size());
  for (size_t n = 0; n < finds.code.size(); ++n) {
    int c = finds.code[n], d = finds.dist[n];
    // A code without a label is skipped but has already used one of the max_find places, so fewer
    // labels than the limit can come out.
    char* lab = wami_code_label(atlas, c, ac.x);
    if (!lab) {
      if (!missing_label_warned) {
        WARNING_message(
            "No label found for code %d in atlas %s\nSimilar missing labels will be ignored. Continuing...", c,
            Atlas_Name(atlas));
        missing_label_warned = true;
      }
      continue;
    }
    *wamip = wami_add_label(*wamip, atlas, d, lab, c, (float)adh->probkey, (float)d, true, true);
  }
  return true;
}

// The per-sub-brick probabilities of a probabilistic atlas; false after an
// error.
bool probabilistic_search(ATLAS* atlas, ATLAS_QUERY** wamip, ATLAS_COORD ac) {
  THD_3DIM_DATASET* dset = atlas->adh->dset;
  if (dbg() >= 2) std::fprintf(stderr, "Processing with probabilistic atlas %s\n", atlas->dset_name);
  int i, j, k;
  // One voxel index serves all sub-bricks. No neighbours are searched, so the labels added below
  // have distance 0.
  int vox = wami_focus_voxel(dset, ac.x, ac.y, ac.z, &i, &j, &k);
  for (int s = 0; s < DSET_NVALS(dset); ++s) {
    if (!DSET_ARRAY(dset, s)) {
      ERROR_message("Unexpected NULL array");
      return false;
    }
    float p = Atlas_Voxel_Fval(atlas, s, vox);
    if (dbg() >= 2) std::fprintf(stderr, "  ++ Sub-brick %d in %s fval=%f\n", s, atlas->dset_name, p);
    if (p == 0.0f) continue;
    // Values above 1 are taken as scaled storage and divided by 250: 125 becomes 0.5, while 0.5
    // stays as it is. The minimum is compared after this, as a probability.
    if (p > 1.0f) p /= wami_prob_scale();
    if (p < get_wami_prob_min()) continue;
    const char* sbl = DSET_BRICK_LAB(dset, s);
    std::string label;
    int code = -1;
    float prob = p;
    if (!sbl) {
      label = "No Label";
      if (dbg() >= 2) std::fprintf(stderr, "  ++ No Label!\n");
    } else if (!*sbl) {
      label = "Empty Label";
    } else {
      int key = -1;
      char* bl = prob_atlas_sb_to_label(atlas, s, &key);
      if (!bl) {
        // -1 is the marker that wami_prob_string prints as dashes; the layouts that show a
        // probability just for positive values leave it out.
        label = "Unexpected trouble.";
        prob = -1.0f;
        if (dbg() >= 2) std::fprintf(stderr, " no blabing:\n");
      } else {
        label = bl;
        code = key;
        if (dbg() >= 2) std::fprintf(stderr, " blabing: %s\n", bl);
      }
    }
    // A probability the zone refuses keeps the level-0 zone of the query, so later sub-bricks join it
    // rather than start a second zone of level 0 that the report would show as another focus point.
    *wamip = wami_add_label(*wamip, atlas, 0, label.c_str(), code, prob, 0.0f, code != -1, false);
  }
  return true;
}

}  // namespace

// Adds to whatever *wamip already holds, so one query can be passed through several atlases. A
// null query is created after the space and orientation checks but before the name and type
// checks, so a failure can still leave a new query for the caller to free.
int whereami_in_atlas(const char* aname, ATLAS_QUERY** wamip, ATLAS_COORD ac) {
  ENTRY("whereami_in_atlas");
  if (dbg()) INFO_message("whereami_in_atlas %s", aname ? aname : "NULL");
  if (!aname) {
    ERROR_message("No name");
    RETURN(0);
  }
  if (!wamip) {
    ERROR_message("Need wamip != NULL");
    RETURN(0);
  }
  ATLAS* atlas = Atlas_With_Trimming(aname, 1, nullptr);
  if (!atlas) {
    if (dbg() >= 2) ERROR_message("Could not load atlas %s", aname);
    RETURN(0);
  }
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  bool web = is_web_atlas(atlas);
  // The three kinds exclude one another in this order: web wins over the rest, and a probkey of 0
  // makes an atlas probabilistic even when apl2 is set.
  bool prob = !web && is_probabilistic_atlas(atlas);
  bool integral = !web && !prob && adh && adh->apl2;
  if (dbg() >= 2) {
    INFO_message("Wami on atlas %s", aname);
    INFO_message(" integral? %d", (adh && adh->apl2) ? 1 : 0);
    (void)is_probabilistic_atlas(atlas);  // its own debug line stands here
    INFO_message(" probabilistic? %d", (adh && adh->probkey == 0) ? 1 : 0);
    INFO_message(" atlas type ? %s", atlas->type ? atlas->type : "None");
  }
  // The names are compared exactly, letter case included. Nothing is converted here, so a point
  // from another space must go through its transform chain first, as whereami_3rdBase does.
  if (!atlas->atlas_space || std::strcmp(atlas->atlas_space, ac.space_name) != 0) {
    ERROR_message("Atlas space names mismatch: %s != %s", atlas->atlas_space ? atlas->atlas_space : "NULL",
                  ac.space_name);
    RETURN(0);
  }
  if (std::strncmp(ac.orcode, "RAI", 3) != 0) {
    ERROR_message("AC orientation (%s) not RAI", ac.orcode);
    RETURN(0);
  }
  int max_find = get_wami_max_find();
  if (!*wamip) {
    if (dbg() >= 2) INFO_message("New wami");
    *wamip = Add_To_Atlas_Query(nullptr, nullptr);
  }
  if (dbg() >= 2) {
    INFO_message("Coords: %f %f %f (%s, %s):\n", ac.x, ac.y, ac.z, ac.orcode, ac.space_name);
    print_atlas(atlas, 0);
  }
  if (!Atlas_Name(atlas)[0]) {
    ERROR_message("An atlas with no name\n");
    print_atlas(atlas, 0);
    RETURN(0);
  }
  if (dbg() >= 2)
    INFO_message("Now whereaming atlas %s, is_integral %d, is_prob %d\n", atlas->dset_name,
                 (adh && adh->apl2) ? 1 : 0, is_probabilistic_atlas(atlas));
  if ((integral || prob) && (!adh || !adh->dset)) {
    ERROR_message("dunno what to do for atlas %s\n", atlas->dset_name ? atlas->dset_name : "NULL");
    RETURN(0);
  }
  if (integral) {
    if (!integral_search(atlas, wamip, ac, max_find)) RETURN(0);
  } else if (prob) {
    if (!probabilistic_search(atlas, wamip, ac)) RETURN(0);
  } else if (web) {
    // Adds no zone; a web atlas still counts as a success.
    wami_query_web(ac);
  } else {
    ERROR_message("dunno what to do for atlas %s\n", atlas->dset_name ? atlas->dset_name : "NULL");
    RETURN(0);
  }
  RETURN(1);
}

// Works in two passes: the first finds which atlases a chain leads to, the second carries the
// point and searches. The result grows in a local query and is handed over at the end, so the old
// *wamip is neither read nor freed, and a failure leaves it as it was.
int whereami_3rdBase(ATLAS_QUERY** wamip, ATLAS_LIST* atlas_alist, ATLAS_COORD ac) {
  ENTRY("whereami_3rdBase");
  (void)get_global_space_list();
  if (!atlas_alist) atlas_alist = get_global_atlas_list();
  if (!atlas_alist || atlas_alist->natlases <= 0) {
    ERROR_message("No atlas_alist, or empty one.");
    RETURN(0);
  }
  if (dbg() >= 2) {
    print_atlas_list(atlas_alist);
    print_space_list(get_global_space_list());
  }
  std::vector<int> reach;
  for (int i = 0; i < atlas_alist->natlases; ++i) {
    ATLAS* a = atlas_alist->atlas + i;
    ATLAS_XFORM_LIST* xfl = a->atlas_space ? space_transform_chain(ac.space_name, a->atlas_space, 0) : nullptr;
    if (xfl) {
      reach.push_back(i);
      free_xform_list(xfl);
    } else if (dbg() >= 2) {
      WARNING_message("No xform chain from space, %s, to atlas %s in space %s", ac.space_name,
                      a->atlas_name ? a->atlas_name : "NULL", a->atlas_space ? a->atlas_space : "NULL");
    }
  }
  if (dbg() >= 2) INFO_message("Have %d reachable atlases\n", (int)reach.size());
  if (reach.empty()) {
    ERROR_message("No reachable atlases from %s\n", ac.space_name);
    ERROR_message(
        "Set ORNU_ATLAS_LIST and/or ORNU_TEMPLATE_SPACE_LIST to include atlases and spaces for this dataset");
    ERROR_message("Alternatively, make sure dataset has space associated with a known space");
    RETURN(0);
  }
  ATLAS_QUERY* wami = nullptr;
  for (int idx : reach) {
    ATLAS* a = atlas_alist->atlas + idx;
    ATLAS_XFORM_LIST* xfl = space_transform_chain(ac.space_name, a->atlas_space, 0);
    if (!xfl) {
      ERROR_message("Should not happen here");
      Free_Atlas_Query(wami);
      RETURN(0);
    }
    ATLAS_XFORM_LIST* cxfl = compact_transform_chain(xfl);
    float xo = 0, yo = 0, zo = 0;
    int bad = chain_xform_point(cxfl, &xo, &yo, &zo, ac.x, ac.y, ac.z);
    free_xform_list(xfl);
    free_xform_list(cxfl);
    if (dbg() >= 2)
      INFO_message("Coords in: %f, %f, %f (%s) -> out: %f, %f, %f (%s - %s)\n", ac.x, ac.y, ac.z, ac.space_name,
                   xo, yo, zo, Atlas_Name(a), a->atlas_space);
    if (bad) {
      // a chain that cannot be applied gives no place to look at
      if (dbg() >= 2) INFO_message("Failed at whereami_ornu for %s", Atlas_Name(a));
      continue;
    }
    // Web atlases are asked in web mode 3 alone; in other modes they are passed over without an
    // error.
    if (!is_web_atlas(a) || get_wami_web_mode() == 3) {
      ATLAS_COORD aac;
      XYZ_to_AtlasCoord("RAI", a->atlas_space, &aac, xo, yo, zo);
      std::string nm = Atlas_Name(a);
      // An atlas that fails does not stop the others, and zones it added before failing stay in
      // the query.
      if (!whereami_in_atlas(nm.c_str(), &wami, aac) && dbg() >= 2)
        INFO_message("Failed at whereami_ornu for %s", nm.c_str());
    } else if (dbg() >= 2) {
      INFO_message("trying to access web-based atlas");
    }
  }
  Sort_Atlas_Query_Zones(wami);
  if (dbg() >= 2) Show_Atlas_Query(wami);
  *wamip = wami;
  RETURN(1);
}

// Null comes back for a missing list, no spaces, an unknown space or a builder that yields no
// query. A query without labels still gives a text, which then says that the point is near no
// region.
char* TT_whereami(float x, float y, float z, const char* space_name, ATLAS_LIST* atlas_alist) {
  ENTRY("TT_whereami");
  (void)get_global_space_list();
  if (get_TT_whereami_version() <= 1) init_custom_atlas();
  if (!atlas_alist) atlas_alist = get_global_atlas_list();
  if (!atlas_alist) {
    ERROR_message("No list to work with");
    RETURN((char*)nullptr);
  }
  if (!global_space_list) {
    ERROR_message("No spaces defined");
    RETURN((char*)nullptr);
  }
  if (!is_known_space(space_name)) {
    ERROR_message("Unknown space_name %s", space_name ? space_name : "NULL");
    RETURN((char*)nullptr);
  }
  ATLAS_COORD ac;
  if (!XYZ_to_AtlasCoord("RAI", space_name, &ac, x, y, z)) {
    ERROR_message("Failed to get AtlasCoord");
    RETURN((char*)nullptr);
  }
  // Cleared before the search, so a value left by an earlier query cannot silence the message at
  // the end of this one.
  set_wami_no_regions_quiet(0);
  if (dbg() >= 2) {
    INFO_message("current list of atlases:");
    print_atlas_list(atlas_alist);
    print_atlas_coord(ac);
  }
  ATLAS_QUERY* wami = nullptr;
  if (get_TT_whereami_version() == 1) {
    if (dbg() >= 2) INFO_message("whereami_9yards");
    if (!whereami_9yards(&wami, atlas_alist, ac)) INFO_message("whereami_9yards returned error");
  } else {
    if (dbg() >= 2) INFO_message("whereami_3rdBase");
    if (!whereami_3rdBase(&wami, atlas_alist, ac)) INFO_message("whereami_3rdBase returned error");
  }
  if (wami) {
    if (dbg() >= 2) INFO_message("genx_Atlas_Query_to_String");
    char* s = genx_Atlas_Query_to_String(wami, ac, get_wami_report_mode(), atlas_alist);
    Free_Atlas_Query(wami);
    RETURN(s);
  }
  if (!get_wami_no_regions_quiet()) ERROR_message("No atlas regions found.");
  RETURN((char*)nullptr);
}
