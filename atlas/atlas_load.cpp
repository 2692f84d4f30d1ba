/*
 * Finds atlas datasets on disk, loads them and attaches them to atlas records with their points
 * and key range. Atlas_With_Trimming is the main way in: it looks up the atlas, loads through
 * genx_load_atlas_dset, load_atlas_dset and get_atlas, then fills the holder from the dataset's
 * own attributes or else from built-in tables. The atlas record keeps the outcome: atlas_found is
 * 1 after success and -1 after failure, and the holder's filled flag stops the points being
 * rebuilt. The holder owns its dataset and point list, so resizing or freeing invalidates pointers
 * callers kept.
 */
#include "atlas/atlas_load.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/atlas_zarl.h"
#include "atlas/dataset_space.h"
#include "atlas/old_atlas_tables.h"
#include "dataset/dataset.h"
#include "dataset/zero_pad.h"
#include "runtime/messages.h"
#include "runtime/program_paths.h"
#include "runtime/trace.h"

namespace {

// Failed loads warned about so far; at debug level 1 only the first is reported.
int dset_load_warnings = 0;

int dbg() { return atlas_debug_level(); }

bool is_web_atlas(const ATLAS* a) { return a && a->type && strcasecmp(a->type, "web") == 0; }

// Null is accepted because a holder whose load failed is freed without a dataset.
void delete_dset(THD_3DIM_DATASET* ds) {
  if (!ds) return;
  THD_delete_3dim_dataset(ds, false);
  std::free(ds);
}

// Opens the dataset of that name (a missing file fails silently); null otherwise.
THD_3DIM_DATASET* open_on_disk(const std::string& name) {
  if (name.empty()) return nullptr;
  return THD_open_one_dataset(name.c_str());
}

// Null passes straight through, so callers can hand over a failed open unchecked. The memory type
// must be set before the load for it to govern how the bricks are read.
THD_3DIM_DATASET* finish_open(THD_3DIM_DATASET* ds) {
  if (!ds || !ds->dblk) return ds;
  THD_set_memory_type(ds->dblk, DATABLOCK_MEM_MALLOC);
  THD_load_datablock(ds->dblk);
  return ds;
}

// Only widens the range, so the caller must start it inverted. Keys 3, 7 and 12 give 3 to 12; with
// no points it stays inverted and atlas_key_in_range accepts nothing.
void walk_keys(ATLAS_DSET_HOLDER* adh) {
  if (!adh->apl2) return;
  for (int i = 0; i < adh->apl2->n_points; ++i) {
    int v = adh->apl2->points[i].val;
    if (v > adh->max_key) adh->max_key = v;
    if (v < adh->min_key) adh->min_key = v;
  }
}

}  // namespace

// The first variable that is set wins, even if empty; the lists are not merged. The text belongs
// to the environment and must not be freed or changed.
const char* atlas_search_path(void) {
  const char* v = std::getenv("ORNU_ATLAS_PATH");
  if (!v) v = std::getenv("ORNU_PLUGINPATH");
  if (!v) v = std::getenv("ORNU_PLUGIN_PATH");
  if (!v) v = std::getenv("PATH");
  return v;
}

const char* find_TT_atlas_dir(void) {
  // The search runs once per process, and a failure is remembered too, so later changes to the
  // environment are not seen.
  static bool done = false;
  static std::string dir;
  if (done) return dir.empty() ? nullptr : dir.c_str();
  done = true;
  const char* v = atlas_search_path();
  if (!v) return nullptr;
  std::string s = v;
  // Blanks and colons both separate directories, so an entry cannot itself contain a blank.
  for (char& c : s)
    if (c == ':') c = ' ';
  size_t b = 0;
  while (b < s.size()) {
    while (b < s.size() && s[b] == ' ') ++b;
    size_t e = s.find(' ', b);
    if (e == std::string::npos) e = s.size();
    if (e > b) {
      std::string d = s.substr(b, e - b);
      // The result always ends in a slash, so callers can append a file name directly: "/a:/b/" is
      // tried as "/a/" and "/b/".
      if (d.back() != '/') d += '/';
      if (THD_is_file((d + "TTatlas+tlrc.HEAD").c_str()) || THD_is_file((d + "TTatlas.nii.gz").c_str())) {
        dir = d;
        return dir.c_str();
      }
    }
    b = e;
  }
  return nullptr;
}

// With a path and a name, opens the two joined; with a path alone, opens it as the full dataset
// name. With a name alone, tries it as given and then in each search directory. A given path that
// fails is not followed by a search.
THD_3DIM_DATASET* get_atlas(const char* epath, const char* aname) {
  ENTRY("get_atlas");
  THD_3DIM_DATASET* ds = nullptr;
  if (epath) {
    std::string fname;
    if (aname) {
      fname = std::string(epath).substr(0, 5094);
      if (fname.empty() || fname.back() != '/') fname += '/';
      fname += aname;
      // Caps the joined name at 5095 characters; a longer one is cut and then simply tried.
      if (fname.size() > 5095) fname.resize(5095);
    } else {
      fname = epath;
    }
    ds = open_on_disk(fname);
    if (!ds) {
      if (dbg()) ERROR_message("Failed to read dset from %s (aname=%s)\n", epath, aname ? aname : "NULL");
      RETURN((THD_3DIM_DATASET*)nullptr);
    }
    RETURN(finish_open(ds));
  }
  if (!aname) {
    ERROR_message("No path, no name, no soup for you.\n");
    RETURN((THD_3DIM_DATASET*)nullptr);
  }
  ds = open_on_disk(aname);
  if (!ds) {
    const char* v = atlas_search_path();
    if (!v) RETURN((THD_3DIM_DATASET*)nullptr);
    std::string s = v;
    for (char& c : s)
      if (c == ':') c = ' ';
    size_t b = 0;
    // Stops at the first directory that yields a dataset, so the order of the path sets the
    // priority.
    while (!ds && b < s.size()) {
      while (b < s.size() && s[b] == ' ') ++b;
      size_t e = s.find(' ', b);
      if (e == std::string::npos) e = s.size();
      if (e > b) {
        std::string d = s.substr(b, e - b);
        if (d.back() != '/') d += '/';
        d += aname;
        if (dbg() > 1) INFO_message("trying to open dataset:%s", d.c_str());
        ds = open_on_disk(d);
      }
      b = e;
    }
  }
  RETURN(finish_open(ds));
}

// Tries ever wider places and returns the first success: the plain name, three environment
// variables as directories, the name with "+tlrc" added, the search path as one directory, and
// finally a file search. The caller owns the dataset.
THD_3DIM_DATASET* load_atlas_dset(const char* dsetname) {
  ENTRY("load_atlas_dset");
  if (!dsetname) RETURN((THD_3DIM_DATASET*)nullptr);
  THD_3DIM_DATASET* ds = get_atlas(nullptr, dsetname);
  if (ds) RETURN(ds);
  const char* vars[] = {"ORNU_ATLAS_PATH", "ORNU_SUPP_ATLAS_DIR", "ORNU_TTATLAS_DATASET"};
  for (const char* var : vars) {
    const char* ep = std::getenv(var);
    if (dbg() > 1) INFO_message("load_atlas: epath %s, name %s", ep ? ep : "(null)", dsetname);
    // An unset variable leaves ep null, and get_atlas then repeats its search by name alone.
    ds = get_atlas(ep, dsetname);
    if (ds) RETURN(ds);
  }
  {
    const char* ep = std::getenv("ORNU_TTATLAS_DATASET");
    char nm[256];
    // "TTatlas" becomes "TTatlas+tlrc"; 248 characters plus the five-character suffix and
    // terminator fit the buffer.
    std::snprintf(nm, sizeof nm, "%.248s+tlrc", dsetname);
    if (dbg() > 1) INFO_message("load_atlas: epath %s, name %s", ep ? ep : "(null)", nm);
    ds = get_atlas(ep, nm);
    if (ds) RETURN(ds);
  }
  const char* sp = atlas_search_path();
  if (sp) {
    // The path is not split here, so this step can only succeed when it names a single directory.
    std::string d = sp;
    if (d.back() == '/' || d.size() <= 4094) {
      if (d.back() != '/') d += '/';
      ds = get_atlas(d.c_str(), dsetname);
      if (ds) RETURN(ds);
    }
  }
  if (std::getenv("PATH")) {
    char* full = THD_find_regular_file(dsetname, nullptr);
    if (full) {
      ds = get_atlas(nullptr, full);
      std::free(full);
      if (ds) RETURN(ds);
    }
    if (dbg() > 1) INFO_message("load_atlas: atlas %s not found in any directory", dsetname);
  }
  RETURN((THD_3DIM_DATASET*)nullptr);
}

// Refuses an atlas that already has a holder, since replacing it would lose the dataset and points
// it owns.
int New_Atlas_Dset_Holder(ATLAS* atlas) {
  ENTRY("New_Atlas_Dset_Holder");
  if (!atlas) RETURN(0);
  if (atlas->adh) {
    ERROR_message("Non NULL ADH this is not allowed here");
    RETURN(0);
  }
  ATLAS_DSET_HOLDER* adh = (ATLAS_DSET_HOLDER*)std::calloc(1, sizeof(ATLAS_DSET_HOLDER));
  if (!adh) RETURN(0);
  adh->label_len_max = 112;
  // -2 means undetermined; filling may change it to 0 for a probability map or -1 for other
  // atlases.
  adh->probkey = -2;
  // Starts the range inverted so that the first key seen by walk_keys sets both ends.
  adh->max_key = -1;
  adh->min_key = 1000000;
  atlas->adh = adh;
  RETURN(1);
}

// Frees the points and dataset along with the record, and returns null so the caller can clear its
// pointer in the same statement.
ATLAS_DSET_HOLDER* free_atlas_dset_holder(ATLAS_DSET_HOLDER* adh) {
  if (!adh) return nullptr;
  free_atlas_point_list(adh->apl2);
  delete_dset(adh->dset);
  std::free(adh);
  return nullptr;
}

// Returns 1 when a dataset is attached, at once if it already was. The atlas must otherwise have
// no holder, because New_Atlas_Dset_Holder rejects an existing one.
int genx_load_atlas_dset(ATLAS* atlas) {
  ENTRY("genx_load_atlas_dset");
  if (!atlas) RETURN(0);
  if (atlas->adh && atlas->adh->dset) {
    if (dbg() > 1) std::fprintf(stderr, "genx dset %s already loaded\n", atlas->dset_name ? atlas->dset_name : "");
    RETURN(1);
  }
  if (!New_Atlas_Dset_Holder(atlas)) {
    ERROR_message("Failed to initialize ADH for atlas %s", Atlas_Name(atlas));
    RETURN(0);
  }
  if (dbg() > 1) std::fprintf(stderr, "genx loading dset %s\n", atlas->dset_name ? atlas->dset_name : "");
  atlas->adh->dset = load_atlas_dset(atlas->dset_name);
  if (atlas->adh->dset) RETURN(1);
  if (dbg() > 1)
    WARNING_message("Could not read atlas dataset: %s \nSee whereami_ornu -help for help on installing atlases.\n",
                    atlas->dset_name ? atlas->dset_name : "NULL");
  // Dropping the empty holder lets a later call create a fresh one.
  atlas->adh = free_atlas_dset_holder(atlas->adh);
  RETURN(0);
}

// Makes a deep copy, so the list can be freed without touching the source table. Text longer than
// ATLAS_CMAX - 1 is cut, and a count of zero still gives a non-null array.
ATLAS_POINT_LIST* atlas_point_list_from_array(ATLAS_POINT* apa, int n) {
  if (!apa) return nullptr;
  ATLAS_POINT_LIST* apl = (ATLAS_POINT_LIST*)std::calloc(1, sizeof(ATLAS_POINT_LIST));
  if (!apl) return nullptr;
  apl->points = (ATLAS_POINT*)std::calloc(n > 0 ? n : 1, sizeof(ATLAS_POINT));
  if (!apl->points) {
    std::free(apl);
    return nullptr;
  }
  apl->n_points = n;
  for (int i = 0; i < n; ++i) {
    ATLAS_POINT& d = apl->points[i];
    const ATLAS_POINT& s = apa[i];
    d.val = s.val;
    d.cog_x = s.cog_x;
    d.cog_y = s.cog_y;
    d.cog_z = s.cog_z;
    d.gyoar = s.gyoar;
    d.okey = s.okey;
    std::snprintf(d.name, ATLAS_CMAX, "%s", s.name);
    std::snprintf(d.sb_label, ATLAS_CMAX, "%s", s.sb_label);
    std::snprintf(d.longname, ATLAS_CMAX, "%s", s.longname);
  }
  return apl;
}

// Returns 0 on success and 1 on failure, the reverse of the loaders above. A failure leaves the
// holder unchanged.
int set_adh_old_way(ATLAS_DSET_HOLDER* adh, const char* aname) {
  ENTRY("set_adh_old_way");
  if (!adh || !aname) RETURN(1);
  int n = 0;
  ATLAS_POINT* pts = old_atlas_points(aname, &n);
  if (!atlas_point_list_old_way(aname) || !pts) {
    ERROR_message("Malheur de malheur >%s< is an atlas with no atlas points!", aname);
    RETURN(1);
  }
  // The previous list is dropped without being freed, so the caller must have released it, as
  // Atlas_With_Trimming does.
  adh->apl2 = nullptr;
  adh->probkey = -2;
  adh->lr_shared_keys = 0;
  if (!std::strcmp(aname, "CA_N27_ML") || !std::strcmp(aname, "CA_N27_LR")) adh->probkey = -1;
  else if (!std::strcmp(aname, "CA_N27_PM")) adh->probkey = 0;
  else if (!std::strcmp(aname, "TT_Daemon")) {
    adh->probkey = -1;
    // TT_Daemon is the one built-in atlas marked as sharing keys between sides, which makes the
    // label lookups strip or replace side words.
    adh->lr_shared_keys = 1;
  }
  adh->label_len_max = 112;
  adh->apl2 = atlas_point_list_from_array(pts, n);
  adh->max_key = -1;
  adh->min_key = INT_MAX;
  // A probability map keeps the inverted range, so atlas_key_in_range rejects every key for it.
  if (adh->probkey != 0) walk_keys(adh);
  RETURN(0);
}

// Returns the list's own record, not a copy, so the caller must not free it. A null list means the
// global one.
ATLAS* Atlas_With_Trimming(const char* atname, int LoadLRMask, ATLAS_LIST* atlas_list) {
  ENTRY("Atlas_With_Trimming");
  if (!atlas_list) atlas_list = get_global_atlas_list();
  if (!atlas_list) {
    ERROR_message("Cannot get me an atlas list");
    RETURN((ATLAS*)nullptr);
  }
  ATLAS* atlas = get_Atlas_Named(atname, atlas_list);
  if (!atlas) {
    if (dbg()) ERROR_message("Cannot find atlas %s", atname ? atname : "NULL");
    RETURN((ATLAS*)nullptr);
  }
  // A web atlas gets a holder but no dataset, so callers must still test adh->dset on the atlas
  // returned.
  if (is_web_atlas(atlas)) {
    if (atlas->atlas_found) {
      if (dbg()) INFO_message("reusing web atlas in atlas with trimming");
      RETURN(atlas);
    }
    if (dbg()) INFO_message("using web atlas in atlas with trimming");
    atlas->atlas_found = 1;
    if (!atlas->adh && !New_Atlas_Dset_Holder(atlas)) {
      ERROR_message("Failed to initialize ADH for atlas %s", Atlas_Name(atlas));
      RETURN((ATLAS*)nullptr);
    }
    RETURN(atlas);
  }
  if (atlas->adh && atlas->adh->dset) {
    if (dbg() > 1) INFO_message("Reusing dset");
    // After purge_atlas the dataset is still attached but its bricks are gone. A purged brick with
    // a file name can be read back, and one such brick triggers a reload of the block.
    THD_DATABLOCK* db = atlas->adh->dset->dblk;
    bool purged = false;
    for (int i = 0; db && db->brick && i < db->nvals; ++i) {
      MRI_IMAGE* im = DBLK_BRICK(db, i);
      if (im && im->fondisk == MRI_PURGED && im->fname) purged = true;
    }
    if (purged) THD_load_datablock(db);
  } else {
    if (dbg() > 1) std::fprintf(stderr, "Loading %s\n", atname);
    // An earlier failure is final for this record, which avoids repeating the whole directory
    // search on each request.
    if (atlas->atlas_found == -1) RETURN((ATLAS*)nullptr);
    if (!genx_load_atlas_dset(atlas)) {
      atlas->atlas_found = -1;
      // Level 0 is silent, level 1 reports the first failure only, and level 2 and above report
      // each one.
      if (dbg() && !(dset_load_warnings && dbg() < 2)) {
        WARNING_message("Could not read atlas dset: %s \nSee whereami_ornu -help for help on installing atlases. %s",
                        atlas->atlas_name ? atlas->atlas_name : "None",
                        dbg() < 2 ? "\nOther similar warnings are now muted\n" : "");
        ++dset_load_warnings;
      }
      RETURN((ATLAS*)nullptr);
    }
    atlas->atlas_found = 1;
  }
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  // Points and key range outlive a purge, so a reload of the bricks needs no new fill.
  if (adh->filled) {
    if (dbg() > 1) INFO_message("Reusing ADH");
    RETURN(atlas);
  }
  if (dbg() > 1) {
    INFO_message("Filling ADH");
    std::fprintf(stderr, "Getting ZARL attribute segmentation\n");
  }
  if (adh->apl2) {
    if (dbg()) INFO_message("Recreating apl2");
    free_atlas_point_list(adh->apl2);
    adh->apl2 = nullptr;
  }
  // Attributes stored in the dataset take precedence; the built-in tables serve only when none are
  // found.
  adh->apl2 = dset_zarl_to_atlas_list(adh->dset);
  if (adh->apl2) {
    if (dbg() > 1) std::fprintf(stderr, "ZARL attributes being used.\n");
    walk_keys(adh);
    adh->lr_shared_keys = 0;
    if (dbg() > 1) print_atlas_point_list(adh->apl2);
    THD_ATR* pm = THD_find_int_atr(adh->dset->dblk, "ATLAS_PROB_MAP");
    if (pm && pm->nin > 0 && pm->in) {
      // A flag of 1 marks a probability map and sets probkey to 0; other values give -1. Without
      // the attribute probkey keeps its earlier value.
      adh->probkey = (pm->in[0] == 1) ? 0 : -1;
      if (dbg() > 1) std::fprintf(stderr, "probability map %d\n", pm->in[0]);
    }
  } else {
    if (dbg() > 1) std::fprintf(stderr, "No ZARL attributes.\nGetting hard-coded segmentation\n");
    if (set_adh_old_way(adh, Atlas_Name(atlas)))
      WARNING_message("Could not read atlas dset4 %s \nSee whereami_ornu -help for help on installing atlases.\n",
                      atlas->dset_name ? atlas->dset_name : "NULL");
  }
  // Set even when no points were found, so the atlas is returned without a list and not retried;
  // atlas_has_point_list tells the two cases apart.
  adh->filled = 1;
  RETURN(atlas);
}

// The two sizes of TT_Daemon are told apart by slice count alone: 141 here, and 151 once
// atlas_dset_by_size has added ten.
int is_TT_Daemon_small(ATLAS* atlas) {
  if (!atlas || !atlas->adh || !atlas->adh->dset || std::strcmp(Atlas_Name(atlas), "TT_Daemon")) return 0;
  return DSET_NZ(atlas->adh->dset) == 141 ? 1 : 0;
}

int is_TT_Daemon_big(ATLAS* atlas) {
  if (!atlas || !atlas->adh || !atlas->adh->dset || std::strcmp(Atlas_Name(atlas), "TT_Daemon")) return 0;
  return DSET_NZ(atlas->adh->dset) == 151 ? 1 : 0;
}

// A flag of 1 asks for the big form, -1 for the small one and 0 for whatever is loaded. A dataset
// already of that size, or of another atlas, is returned as it is. The result stays owned by the
// atlas.
THD_3DIM_DATASET* atlas_dset_by_size(const char* atname, int szflag) {
  ATLAS* atlas = Atlas_With_Trimming(atname, szflag, nullptr);
  if (!atlas || !atlas->adh || !atlas->adh->dset) {
    if (dbg()) ERROR_message("Failed getting atlas for retrieval");
    return nullptr;
  }
  THD_3DIM_DATASET* ds = atlas->adh->dset;
  if (szflag == 0) return ds;
  if (std::strcmp(Atlas_Name(atlas), "TT_Daemon")) {
    if (dbg())
      INFO_message("Nothing to do with szflag for atlases other than TT_Daemon\nReturning atlas %s's dset unchanged",
                   atname);
    return ds;
  }
  const char* pfx = (ds->dblk && ds->dblk->diskptr) ? ds->dblk->diskptr->prefix : "";
  THD_3DIM_DATASET* nd = nullptr;
  if (szflag == 1 && is_TT_Daemon_small(atlas)) {
    char np[264];
    // 259 characters plus "_big" and the terminator exactly fill the 264 bytes.
    std::snprintf(np, sizeof np, "%.259s_big", pfx);
    nd = THD_zeropad(ds, 10, 0, 0, 0, 0, 0, np, 0);
    if (!nd) {
      ERROR_message("Failed to fatten atlas\n");
      return nullptr;
    }
  } else if (szflag == -1 && DSET_NZ(ds) == 151) {
    std::string np = pfx;
    // Cuts the last four characters, so "TTatlas_big" returns to "TTatlas".
    if (np.find("_big") != std::string::npos && np.size() >= 4) np.resize(np.size() - 4);
    np = np.substr(0, 254);
    // Negative padding crops, taking 151 slices back to 141.
    nd = THD_zeropad(ds, -10, 0, 0, 0, 0, 0, np.c_str(), 0);
    if (!nd) {
      ERROR_message("Failed to thin atlas\n");
      return nullptr;
    }
  } else {
    return ds;
  }
  // The old dataset goes only after the new one exists, so a failed resize leaves the atlas
  // usable. Pointers obtained earlier are invalid from here on.
  delete_dset(ds);
  atlas->adh->dset = nd;
  return nd;
}

// Releases brick data but keeps the dataset, points and key range; Atlas_With_Trimming reloads the
// bricks on the next request. The result is 1 in every case, so it does not tell whether anything
// was purged.
int purge_atlas(const char* atname) {
  ENTRY("purge_atlas");
  ATLAS* atlas = get_Atlas_Named(atname, nullptr);
  if (!atlas) {
    if (dbg()) INFO_message("Cannot find atlas %s for purging", atname ? atname : "NULL");
    RETURN(1);
  }
  if (!atlas->adh || !atlas->adh->dset) {
    if (dbg()) INFO_message("Atlas %s's dset not loaded", atname);
    RETURN(1);
  }
  THD_3DIM_DATASET* ds = atlas->adh->dset;
  if (ISVALID_DSET(ds) && ds->dblk->diskptr && ds->dblk->diskptr->storage_mode != 0)
    THD_purge_datablock(ds->dblk, DATABLOCK_MEM_ANY);
  RETURN(1);
}

// Key 0 is refused even if the range spans it. With keys 3, 7 and 12, key 5 passes too, so a key
// in range may still have no point.
int atlas_key_in_range(ATLAS* atlas, int key) {
  if (!atlas || !atlas->adh) return 0;
  return (key != 0 && key >= atlas->adh->min_key && key <= atlas->adh->max_key) ? 1 : 0;
}

int atlas_has_point_list(ATLAS* atlas) { return (atlas && atlas->adh && atlas->adh->apl2) ? 1 : 0; }

void print_atlas(ATLAS* xa, int atlas_dset) {
  if (!xa) return;
  // Passing null to a %s format is undefined, so missing texts are shown as "NULL".
  auto nn = [](const char* s) { return s ? s : "NULL"; };
  if (!atlas_dset) {
    INFO_message("Atlas name: %s, file: %s, space: %s\n", nn(xa->atlas_name), nn(xa->dset_name), nn(xa->atlas_space));
    return;
  }
  THD_3DIM_DATASET* ds = xa->adh ? xa->adh->dset : nullptr;
  // A sub-brick count of -1 means no dataset is loaded.
  INFO_message("Atlas name: %s, file: %s, space: %s\ndset %p, %d sub-bricks \nadh %p\n", nn(xa->atlas_name),
               nn(xa->dset_name), nn(xa->atlas_space), (void*)ds, (ds && ds->dblk) ? ds->dblk->nvals : -1,
               (void*)xa->adh);
}
