/*
 * Answers a where-am-I query by carrying the point into Talairach space and looking it up in each
 * atlas of the list that has a dataset. whereami_9yards converts the coordinate, creates the query
 * and picks a route per atlas by its probkey: old_probabilistic reads the focus voxel of every
 * loaded sub-brick, while old_integral also searches the surrounding ball for region codes. Both
 * append zones to the same query, which is sorted and handed over only when the whole list has
 * been handled. The search mask and the count of unavailable atlases last across calls.
 */
#include "atlas/where_am_i_talairach.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/atlas_labels.h"
#include "atlas/atlas_load.h"
#include "atlas/builtin_xforms.h"
#include "atlas/where_am_i_coords.h"
#include "atlas/where_am_i_search.h"
#include "dataset/editing/clusters.h"
#include "dataset/dataset.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Built by the first integral search and then reused, so the search radius in force at that moment
// also holds for later queries.
KDX_CLUSTER* wami_old_search_mask = nullptr;
// Counts the atlases that could not be obtained, over all calls; at debug level 1 only the first
// of them is reported.
int load_messages = 0;

int dbg() { return atlas_debug_level(); }

const char* kind_name(int kind) {
  static const char* names[] = {"byte", "short", "int", "float", "double", "complex", "rgb", "RGBA", "fvect"};
  return (kind >= 0 && kind < 9) ? names[kind] : "unknown";
}

// Reads anything that is not byte as short, so the caller must have ruled out other types first,
// as old_integral does.
int raw_value(THD_3DIM_DATASET* dset, int s, int kind, int vox) {
  if (kind == MRI_byte) return ((const unsigned char*)DSET_ARRAY(dset, s))[vox];
  return ((const short*)DSET_ARRAY(dset, s))[vox];
}

// The shell search of an integral atlas over every sub-brick; false after
// an error that ends the whole query.
bool old_integral(ATLAS* atlas, ATLAS_QUERY** wamip, float tx, float ty, float tz, int max_find) {
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  THD_3DIM_DATASET* dset = adh->dset;
  int kind = DSET_BRICK_TYPE(dset, 0);
  if (kind != MRI_byte && kind != MRI_short) {
    ERROR_message("Atlas dataset %s may only be byte or short,not data type '%s'",
                  dset->dblk->diskptr ? DSET_BRIKNAME(dset) : "", kind_name(kind));
    return false;
  }
  int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = dset->daxes->nzz;
  for (int s = 0; s < DSET_NVALS(dset); ++s) {
    if (dbg() >= 2) std::fprintf(stderr, "Processing sub-brick %d with %s\n", s, atlas->dset_name);
    // The type was checked on sub-brick 0 only; raw_value would misread a sub-brick stored
    // differently, so a mismatch ends the query like missing data does.
    if (!DSET_ARRAY(dset, s) || DSET_BRICK_TYPE(dset, s) != kind) {
      ERROR_message("Unexpected NULL array");
      return false;
    }
    if (dbg() >= 2 && kind == MRI_byte) {
      std::fprintf(stderr, "++ have bba = %p, kind = %d\n", DSET_ARRAY(dset, s), DSET_BRICK_TYPE(dset, s));
      std::fprintf(stderr, "   (byte = %d, short = %d)\n", MRI_byte, MRI_short);
    }
    float rad = get_wami_max_search_rad();
    if (!wami_old_search_mask) {
      wami_old_search_mask = wami_build_search_mask(rad);
      if (!wami_old_search_mask) return false;
    }
    int i, j, k;
    int vox = wami_focus_voxel(dset, tx, ty, tz, &i, &j, &k);
    int v = raw_value(dset, s, kind, vox);
    if (dbg() >= 2 && kind == MRI_byte)
      std::fprintf(stderr, "Byte value at focus point %d, %d, %d, %f, %f, %f, %d, %d, %d, %d, baf=%d\n", i, j, k,
                   tx, ty, tz, nx, ny, nz, vox, v);
    WAMI_FINDS finds;
    finds.max = max_find;
    // Zero means no region. The focus voxel is handled apart, at distance 0, because the mask
    // leaves out its own centre.
    if (v == 0) {
      if (dbg() >= 2) std::fprintf(stderr, "No value at focus point %d, %d, %d, ba=%d\n", i, j, k, 0);
    } else if (max_find > 0) {
      finds.add(v, 0);
    }
    KDX_CLUSTER* cl = wami_old_search_mask;
    for (int n = 0; n < cl->num_points; ++n) {
      int ii = i + cl->i[n], jj = j + cl->j[n], kk = k + cl->k[n];
      // Neighbours off the grid are skipped, not clamped: with nx 100, ii = 100 would otherwise
      // index the first voxel of the next row.
      if (ii < 0 || ii >= nx || jj < 0 || jj >= ny || kk < 0 || kk >= nz) continue;
      v = raw_value(dset, s, kind, ii + jj * nx + kk * nx * ny);
      // The mask runs nearest first, so the first sighting of a code gives its smallest distance:
      // code 7 met at distances 1 and 3 is kept once, with 1.
      if (v == 0 || finds.has(v)) continue;
      if (!finds.full()) finds.add(v, (int)cl->mag[n]);
      // Tested even when nothing was added, since the focus voxel alone may have filled the list:
      // with max_find 1, the first neighbour holding another code brings the note and ends the
      // walk. The note also appears when the last free place has just been taken, whether or not
      // more regions follow.
      if (finds.full()) {
        if (dbg() || !std::getenv("ORNU_WHEREAMI_NO_WARN")) wami_more_regions_note(max_find);
        break;
      }
    }
    finds.sort_by_distance();
    if (dbg() >= 2)
      INFO_message("   %d findings on atlas named %s ...\n", (int)finds.code.size(), Atlas_Name(atlas));
    for (size_t n = 0; n < finds.code.size(); ++n) {
      int c = finds.code[n], d = finds.dist[n];
      char* lab = wami_code_label(atlas, c, tx);
      bool in_range = c >= adh->min_key && c <= adh->max_key;
      // A code inside the key range without a label is dropped, while one outside it goes on with
      // a null label and yields an empty zone. With keys 1 to 50, an unlabelled 20 is skipped and
      // an unlabelled 60 reaches wami_add_label.
      if (!lab && in_range) {
        if (dbg() >= 2)
          WARNING_message("No label found for code %d in atlas %s\nContinuing...", c, atlas->dset_name);
        continue;
      }
      if (dbg() >= 2) INFO_message("Getting atlas %s zone %d for finds", Atlas_Name(atlas), d);
      // Copied because the label sits in a static buffer that later label calls may overwrite. The
      // distance d serves below both as zone level and as the within value, so finds equally far
      // away share a zone.
      std::string labs = lab ? lab : "";
      *wamip = wami_add_label(*wamip, atlas, d, lab ? labs.c_str() : nullptr, c, (float)adh->probkey, (float)d,
                              true, false);
      if (dbg() >= 2)
        INFO_message("Adding zone to query results (%d, %s, %d)", c, lab ? labs.c_str() : "NULL",
                     (c != 0 && in_range) ? 1 : 0);
    }
  }
  return true;
}

// No neighbourhood is searched here: each sub-brick is one region's map, and its value at the
// focus voxel is that region's probability. All results go to the level 0 zone.
void old_probabilistic(ATLAS* atlas, ATLAS_QUERY** wamip, float tx, float ty, float tz) {
  THD_3DIM_DATASET* dset = atlas->adh->dset;
  if (dbg() >= 2) std::fprintf(stderr, "Processing with %s for probability maps\n", atlas->dset_name);
  int i, j, k;
  int vox = wami_focus_voxel(dset, tx, ty, tz, &i, &j, &k);
  for (int s = 0; s < DSET_NVALS(dset); ++s) {
    // Unlike in old_integral, a sub-brick without data is passed over and the others still count.
    if (!DSET_ARRAY(dset, s)) continue;
    float p = Atlas_Voxel_Fval(atlas, s, vox);
    if (dbg() >= 2) std::fprintf(stderr, "  ++ Sub-brick %d in %s ba[kk]=%d\n", s, atlas->dset_name, (int)p);
    if (p == 0.0f) continue;
    const char* sbl = DSET_BRICK_LAB(dset, s);
    std::string label;
    // Code -1 and no region pages stand for every case below in which no real label is obtained.
    int code = -1;
    float prob = p;
    bool pages = false;
    if (!sbl) {
      label = "No Label";
      if (dbg() >= 2) std::fprintf(stderr, "  ++ No Label!\n");
    } else if (!*sbl) {
      label = "Empty Label";
    } else {
      if (dbg() >= 2) std::fprintf(stderr, "  ++ Checking area label against sub-brick.\n");
      int key = -1;
      char* bl = prob_atlas_sb_to_label(atlas, s, &key);
      if (!bl) {
        label = "Unexpected trouble.";
        // The report's wami_prob_string shows -1 as dashes, so the entry does not pass for a
        // measured probability.
        prob = -1.0f;
        if (dbg() >= 2) std::fprintf(stderr, " no blabing:\n");
      } else {
        label = bl;
        code = key;
        pages = true;
        if (dbg() >= 2) std::fprintf(stderr, " blabing: %s\n", bl);
      }
    }
    *wamip = wami_add_label(*wamip, atlas, 0, label.c_str(), code, prob, 0.0f, pages, false);
  }
}

}  // namespace

int whereami_9yards(ATLAS_QUERY** wamip, ATLAS_LIST* atlas_alist, ATLAS_COORD ac) {
  ENTRY("whereami_9yards");
  if (!wamip || !atlas_alist || atlas_alist->natlases <= 0) {
    ERROR_message("Send me a non null or non empty atlaslist\n");
    RETURN(0);
  }
  if (dbg()) INFO_message("Using the old coord xform method, space name >%s<", ac.space_name);
  THD_fvec3 t = {{ac.x, ac.y, ac.z}};
  if (!std::strcmp(ac.space_name, "MNI_ANAT")) {
    t = builtin_tta12_forward_shifted(t);
  } else if (!std::strcmp(ac.space_name, "MNI")) {
    t = builtin_tta12_forward(t);
  } else if (std::strcmp(ac.space_name, "TLRC") != 0) {
    // Other spaces are refused before the query is allocated, so this return has nothing to
    // release.
    ERROR_message("Coordinates in bad space %s.", ac.space_name);
    print_atlas_coord(ac);
    RETURN(0);
  }
  float tx = t.xyz[0], ty = t.xyz[1], tz = t.xyz[2];
  // the working coordinate's space name (a name of 64 characters or more is not copied)
  char space_name[65] = "";
  // The length is bounded by the array, so a name without a terminator is not read past its end.
  // An overlong name leaves the copy empty and the query goes on, since the copy is only used in
  // the debug line below.
  const size_t nlen = strnlen(ac.space_name, sizeof ac.space_name);
  if (nlen >= 64)
    ERROR_message("Bad space name of >>%.*s<<", (int)nlen, ac.space_name);
  else
    std::memcpy(space_name, ac.space_name, nlen + 1);
  int max_find = get_wami_max_find();
  if (dbg() >= 2) INFO_message("New wami");
  // Created before the search, so a point that lies in no region still gives the caller a query,
  // just one without zones.
  ATLAS_QUERY* wami = Add_To_Atlas_Query(nullptr, nullptr);
  if (!wami) RETURN(0);
  if (dbg() >= 2) INFO_message("Coords: %f %f %f (%s)\n", tx, ty, tz, space_name);
  for (int ia = 0; ia < atlas_alist->natlases; ++ia) {
    ATLAS* entry = atlas_alist->atlas + ia;
    if (dbg()) INFO_message("Now Processing atlas %s (%d)", entry->dset_name ? entry->dset_name : "NULL", ia);
    ATLAS* atlas = entry->atlas_name ? Atlas_With_Trimming(entry->atlas_name, 1, atlas_alist) : nullptr;
    if (!atlas || !atlas->adh || !atlas->adh->dset) {
      // web atlases have no dataset to search: this method skips them
      if (!atlas && dbg() && (load_messages == 0 || dbg() >= 2))
        INFO_message("No atlas dataset %s found for whereami_ornu location %s",
                     entry->atlas_name ? entry->atlas_name : "NULL",
                     dbg() < 2 ? "\nWarnings for other atlases will be muted." : "");
      // Counted even when nothing is printed, so a miss at debug level 0 already mutes the message
      // at level 1; level 2 reports each one.
      if (!atlas) ++load_messages;
      continue;
    }
    // A probkey of 0 marks an atlas of probability maps; any other value is an integral atlas,
    // where old_integral stores the probkey as the probability of each find.
    if (atlas->adh->probkey == 0) {
      old_probabilistic(atlas, &wami, tx, ty, tz);
    } else if (!old_integral(atlas, &wami, tx, ty, tz, max_find)) {
      // Zones from earlier atlases go with the query, and *wamip has not been written yet, so the
      // caller sees no partial result.
      Free_Atlas_Query(wami);
      RETURN(0);
    }
  }
  Sort_Atlas_Query_Zones(wami);
  if (dbg() >= 2) Show_Atlas_Query(wami);
  *wamip = wami;
  RETURN(1);
}
