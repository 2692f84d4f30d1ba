/*
 * Answers questions about atlases: which are listed, which one a dataset belongs to, and what
 * points, version and references a name has. Lookups go through the global atlas list or a list
 * the caller passes. One cached name list, filled from session names and then built-in defaults,
 * feeds the list built when the environment names no atlases. Registering a dataset as a session
 * atlas must be followed by a reset of that cache. Point queries prefer the loaded atlas and fall
 * back to the older built-in tables.
 */
#include "atlas/atlas_catalog.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/atlas_load.h"
#include "runtime/text_helpers.h"
#include "atlas/atlas_zarl.h"
#include "atlas/dataset_space.h"
#include "atlas/old_atlas_tables.h"
#include "dataset/dataset.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

#include "markup/zarl.h"

namespace {

// Owned by this file and handed out by pointer. A reset destroys it, so a pointer obtained earlier
// must not be used after one.
THD_STRING_LIST* atlas_name_cache = nullptr;

int dbg() { return atlas_debug_level(); }

// Appended after the session's names, in this order, so a session atlas comes first. The names
// need not be installed: Atlas_Names_to_List reports an unknown one and skips it.
const char* kDefaultAtlasNames[8] = {"Julich_MNI2009c_v3.1", "Julich_MNI_N27_v3.1", "Brodmann_Vosk_ORNU",
                                     "MNI_Tarnell_HCP_v1.0", "FS.ornu.MNI2009c_asym", "FS.ornu.TTN27",
                                     "Brainnetome_1.0", "CA_ML_18_MNI"};

// Read up to the first entry that starts with the terminating zero, so new text goes above the
// last entry, and a blank line within the text needs at least one space. Repeated lines are
// returned once.
const char* kCaReferences[] = {
    "SPM ANATOMY TOOLBOX (cytoarchitectonic maps), Version 1.5",
    "Author of the toolbox and of its maps:",
    "   the maintainers of the cytoarchitectonic probabilistic maps",
    "Contact: see the documentation of the toolbox",
    "References:",
    "   Eickhoff S.B. et al., A new SPM toolbox for combining probabilistic",
    "   cytoarchitectonic maps and functional imaging data. NeuroImage 25(4), 2005",
    "   Eickhoff S.B. et al., Testing anatomically specified hypotheses in",
    "   functional imaging using cytoarchitectonic maps. NeuroImage 32(2), 2006",
    "   Eickhoff S.B. et al., Assignment of functional activations to",
    "   probabilistic cytoarchitectonic areas revisited. NeuroImage 36(3), 2007",
    "Included maps:",
    "   Amygdala (CM, LB, SF) and hippocampus (CA, FD, SUB, EC, HATA)",
    "   Primary auditory cortex TE 1.0, TE 1.1, TE 1.2",
    "   Primary motor cortex 4a, 4p; premotor area 6",
    "   Primary somatosensory cortex 3a, 3b, 1, 2",
    "   Parietal operculum / SII: OP 1-4",
    "   Broca's region: areas 44 and 45",
    "   Visual cortex: areas 17, 18 and hOC5 (V5/MT+)",
    "   Anterior intraparietal sulcus: hIP1, hIP2",
    "Each map carries the citation given in the toolbox documentation.",
    "Permitted use:",
    "   The maps may be used for research; they are not for clinical use.",
    "   Publications using them must cite the references above.",
    " ",
    "Adapted for this suite:",
    "   the maps were resampled to the N27 template in Talairach space",
    "   and their labels were converted to this suite's label tables.",
    " ",
    "Credits:",
    "   thanks to the toolbox authors for making the maps available",
    "   and to the users who reported problems with earlier versions.",
    "Please report problems with these atlases to the suite's maintainers.",
    "See the atlas documentation for further details.",
    "End of references.",
    "",
};

// Gate for the version and reference lookups. The match is exact and case-sensitive, so
// CA_ML_18_MNI from the default names gets neither a version nor references. A null name is simply
// not a match.
bool is_ca_n27(const char* nm) {
  return nm && (!std::strcmp(nm, "CA_N27_MPM") || !std::strcmp(nm, "CA_N27_PM") ||
                !std::strcmp(nm, "CA_N27_LR") || !std::strcmp(nm, "CA_N27_ML"));
}

}  // namespace

// A shallow copy: freeing a text or the holder through one atlas leaves the other dangling.
// Pointers are taken as they are now, so a holder attached to the source later is not seen by the
// copy.
int copy_atlas(ATLAS* src, ATLAS* dst) {
  *dst = *src;  // texts and holder are shared with the source
  return 0;
}

// Compares dataset ID codes, so only atlases whose dataset is already in memory can match. One
// that is listed but not loaded gives null, just as an unknown ID does. A null list means the
// global one.
ATLAS* get_Atlas_ByDsetID(const char* dsetid, ATLAS_LIST* atlas_list) {
  ENTRY("get_Atlas_ByDsetID");
  if (!atlas_list) atlas_list = get_global_atlas_list();
  if (!atlas_list) {
    ERROR_message("I don't have an atlas list");
    RETURN((ATLAS*)nullptr);
  }
  if (!dsetid) {
    ERROR_message("NULL dsetid");
    RETURN((ATLAS*)nullptr);
  }
  for (int i = 0; i < atlas_list->natlases; ++i) {
    ATLAS* a = atlas_list->atlas + i;
    if (a->adh && a->adh->dset && std::strcmp(a->adh->dset->idcode.str, dsetid) == 0) RETURN(a);
  }
  RETURN((ATLAS*)nullptr);
}

// Without a list, the label table attribute alone decides. With a list, a dataset that is not yet
// in it is also registered there as a session atlas, so a plain yes/no question can change the
// list and the cached names. The answer is then 1 only if the new atlas can be fetched back.
int is_Dset_Atlasy(THD_3DIM_DATASET* dset, ATLAS_LIST* atlas_alist) {
  ENTRY("is_Dset_Atlasy");
  if (!dset || !dset->dblk) RETURN(0);
  if (!THD_find_char_atr(dset->dblk, "ATLAS_LABEL_TABLE")) RETURN(0);
  if (!atlas_alist) RETURN(1);
  if (get_Atlas_ByDsetID(dset->idcode.str, atlas_alist)) RETURN(1);
  NI_element* nel = NI_new_data_element("ATLAS", 0);
  if (!nel) RETURN(0);
  char* pfx = THD_dset_prefix_noext(dset);
  NI_set_attribute(nel, "atlas_name", pfx ? pfx : "");
  std::free(pfx);
  NI_set_attribute(nel, "dset_name", dset->dblk->diskptr ? dset->dblk->diskptr->brick_name : "");
  const char* sp = THD_get_space(dset);
  NI_set_attribute(nel, "template_space", sp ? sp : "");
  NI_set_attribute(nel, "description", "session atlas");
  NI_set_attribute(nel, "comment", "local discovery");
  THD_STRING_LIST* sar = get_session_atlas_name_list(1);
  int result = 0;
  if (!add_atlas_space_element(nel, nullptr, atlas_alist, nullptr, nullptr, sar, nullptr)) {
    ERROR_message("Failed to add to atlaslist");
  } else {
    // The cached names are returned unchanged while there are any, so without this rebuild the new
    // atlas would stay out of get_atlas_name_list.
    reset_atlas_name_list();
    if (!Atlas_With_Trimming(NI_get_attribute(nel, "atlas_name"), 0, atlas_alist))
      ERROR_message("Unexpected failure to setup atlas");
    else
      result = 1;
  }
  NI_free_element(nel);
  RETURN(result);
}

// Builds a reduced list from the global one in two passes: count the matches, then copy them in
// the order of the names. Three names of which one is unknown give an error message and a list of
// two. A name given twice is copied twice, so callers drop duplicates first. The new list owns its
// array, while the texts and holders stay with the global list.
ATLAS_LIST* Atlas_Names_to_List(char** atl_names, int natlases) {
  ENTRY("Atlas_Names_to_List");
  ATLAS_LIST* gl = get_global_atlas_list();
  if (!gl) {
    ERROR_message("Can not find global atlas list");
    RETURN((ATLAS_LIST*)nullptr);
  }
  if (!atl_names) {
    ERROR_message("NULL names");
    RETURN((ATLAS_LIST*)nullptr);
  }
  int found = 0;
  for (int i = 0; i < natlases; ++i) {
    if (get_Atlas_Named(atl_names[i], gl))
      ++found;
    else
      ERROR_message("No atlas named %s found in global atlas list", atl_names[i] ? atl_names[i] : "NULL");
  }
  // No match at all, which includes a count of zero names, gives null rather than an empty list.
  if (found == 0) {
    ERROR_message(
        "No atlases given were found in global atlas list\nPlease see whereami_ornu help and "
        "ORNU_atlas_spaces.zarl for\ninformation on how to add atlases to ORNU");
    RETURN((ATLAS_LIST*)nullptr);
  }
  ATLAS_LIST* rl = (ATLAS_LIST*)std::calloc(1, sizeof(ATLAS_LIST));
  if (!rl) RETURN(rl);
  rl->atlas = (ATLAS*)std::calloc(found, sizeof(ATLAS));
  if (!rl->atlas) {
    std::free(rl);
    RETURN((ATLAS_LIST*)nullptr);
  }
  rl->natlases = found;
  int k = 0;
  // Must use the same lookup as the counting pass, since the array has exactly that many slots.
  for (int i = 0; i < natlases; ++i) {
    ATLAS* a = get_Atlas_Named(atl_names[i], gl);
    if (!a) continue;
    if (dbg()) INFO_message("Atlas, %s,matched in reduced list:", Atlas_Name(a));
    copy_atlas(a, rl->atlas + k++);
  }
  RETURN(rl);
}

THD_STRING_LIST* get_atlas_name_list(void) {
  if (atlas_name_cache && atlas_name_cache->num > 0) return atlas_name_cache;
  if (!atlas_name_cache) atlas_name_cache = THD_new_string_list();
  THD_STRING_LIST* sess = get_session_atlas_name_list(0);
  // A find result below zero means the name is absent, so a name that is both a session atlas and
  // a default is listed once, at its session position.
  for (int i = 0; sess && i < sess->num; ++i)
    if (sess->ar[i] && THD_sarr_find(atlas_name_cache, sess->ar[i], 0) < 0)
      THD_add_to_string_list(atlas_name_cache, sess->ar[i]);
  for (const char* nm : kDefaultAtlasNames)
    if (THD_sarr_find(atlas_name_cache, nm, 0) < 0) THD_add_to_string_list(atlas_name_cache, nm);
  return atlas_name_cache;
}

THD_STRING_LIST* reset_atlas_name_list(void) {
  THD_destroy_string_list(atlas_name_cache);
  atlas_name_cache = nullptr;
  return get_atlas_name_list();
}

// Three outcomes with different ownership: ALL returns the shared global list itself, other
// settings give a newly allocated reduced list, and a setting with no names in it gives null. A
// caller must not free the result without knowing which it holds.
ATLAS_LIST* env_atlas_list(void) {
  const char* v = my_getenv("ORNU_ATLAS_LIST");
  if (!v) {
    THD_STRING_LIST* nl = get_atlas_name_list();
    return Atlas_Names_to_List(nl->ar, nl->num);
  }
  if (dbg()) INFO_message("ORNU_ATLAS_LIST set to %s with %d chars", v, (int)std::strlen(v));
  if (!std::strcmp(v, "ALL")) {
    if (dbg()) INFO_message("ORNU_ATLAS_LIST is ALL atlases");
    return get_global_atlas_list();
  }
  std::vector<std::string> names;
  std::string s = v;
  size_t b = 0;
  // Splits at commas and semicolons. For "A,,B;A" the pieces are A, an empty one that is skipped,
  // B, and a second A that is dropped, leaving A and B. The position always moves past the
  // separator, so a trailing one ends the loop.
  while (b <= s.size()) {
    size_t e = s.find_first_of(",;", b);
    if (e == std::string::npos) e = s.size();
    if (e > b) {
      // The trimming works in place, so it gets its own writable, zero-terminated copy. Duplicates
      // are compared after trimming and after the cut to 255 characters.
      std::vector<char> piece(s.begin() + b, s.begin() + e);
      piece.push_back('\0');
      deblank_str(piece.data());
      std::string nm = std::string(piece.data()).substr(0, 255);
      bool dup = false;
      for (auto& t : names) dup = dup || t == nm;
      if (!dup) names.push_back(nm);
      if (dbg()) INFO_message("ORNU_ATLAS_LIST name: %s", nm.c_str());
    }
    b = e + 1;
  }
  if (names.empty()) return nullptr;
  // Pointers are taken only once the names are complete, because growing the vector can move the
  // strings and leave earlier pointers dangling.
  std::vector<char*> ptrs;
  for (auto& n : names) ptrs.push_back(n.data());
  ATLAS_LIST* rl = Atlas_Names_to_List(ptrs.data(), (int)ptrs.size());
  if (dbg()) {
    INFO_message("reduced list of atlases");
    print_atlas_list(rl);
  }
  return rl;
}

const char* atlas_version_string(const char* atname) {
  if (!is_ca_n27(atname)) return nullptr;
  if (dbg()) WARNING_message("Old style retrieval of version string for %s", atname);
  return "Version 1.5";
}

// An atlas without a known version string passes, as there is nothing to compare. For the others
// one of the dataset's notes must contain the string, and a dataset without notes fails.
int Check_Version_Match(THD_3DIM_DATASET* dset, const char* atname) {
  ENTRY("Check_Version_Match");
  if (!dset) RETURN(0);
  const char* vs = atlas_version_string(atname);
  if (!vs) RETURN(1);
  THD_ATR* atr = dset->dblk ? THD_find_int_atr(dset->dblk, "NOTES_COUNT") : nullptr;
  if (!atr || atr->nin < 1 || atr->in[0] < 1) RETURN(0);
  // Notes are numbered from 1. Only the first 4000 characters of each are searched, and they are
  // copied out so that the note can be freed before the search.
  for (int i = 1; i <= atr->in[0]; ++i) {
    char* note = THD_get_note_text(dset, i);
    if (!note) continue;
    std::string head(note, std::min<size_t>(std::strlen(note), 4000));
    std::free(note);
    if (head.find(vs) != std::string::npos) RETURN(1);
  }
  RETURN(0);
}

namespace {

// Gives the atlas only when its holder is marked filled. Null sends the point queries below to
// their older tables.
ATLAS* ready_holder_atlas(const char* atname) {
  ATLAS* a = Atlas_With_Trimming(atname, 0, nullptr);
  return (a && a->adh && a->adh->filled) ? a : nullptr;
}

}  // namespace

// Chooses its source by the same test as atlas_points, so for one name the count belongs to that
// array. The count starts at 0, which is what is returned if the old table sets nothing.
int atlas_n_points(const char* atname) {
  ATLAS* a = ready_holder_atlas(atname);
  if (a && a->adh->apl2) return a->adh->apl2->n_points;
  if (dbg()) {
    ERROR_message("Failed getting atlas for n_points");
    WARNING_message("Old style n_points retrieval for %s", atname ? atname : "NULL");
  }
  int n = 0;
  old_atlas_points(atname, &n);
  return n;
}

ATLAS_POINT* atlas_points(const char* atname) {
  ATLAS* a = ready_holder_atlas(atname);
  if (a && a->adh->apl2) return a->adh->apl2->points;
  if (dbg()) {
    ERROR_message("Failed getting atlas for atlas_points");
    WARNING_message("Old style atlas_points retrieval for %s", atname ? atname : "NULL");
  }
  return old_atlas_points(atname, nullptr);
}

ATLAS_POINT_LIST* atlas_point_list(const char* atname) {
  ATLAS* a = ready_holder_atlas(atname);
  if (a && a->adh->apl2) return a->adh->apl2;
  if (dbg()) ERROR_message("Failed getting atlas for atlas_point_list\n");
  return atlas_point_list_old_way(atname);
}

// The caller frees both the strings and the array. The array has no null at its end, so N_refs is
// the only way to learn its length; it is zeroed first and stays 0 whenever null is returned.
char** atlas_reference_string_list(const char* atname, int* N_refs) {
  if (N_refs) *N_refs = 0;
  if (!is_ca_n27(atname)) return nullptr;
  if (dbg()) WARNING_message("Old style retrieval of reference string for %s", atname);
  std::vector<const char*> kept;
  for (int i = 0; kCaReferences[i][0]; ++i) {
    bool dup = false;
    for (const char* k : kept) dup = dup || !std::strcmp(k, kCaReferences[i]);
    if (!dup) kept.push_back(kCaReferences[i]);
  }
  char** out = (char**)std::calloc(kept.size(), sizeof(char*));
  if (!out) return nullptr;
  for (size_t i = 0; i < kept.size(); ++i) out[i] = strdup(kept[i]);
  if (N_refs) *N_refs = (int)kept.size();
  return out;
}

void print_atlas_point_lists(ATLAS_LIST* atlas_list) {
  INFO_message("----- Atlas point lists: -------");
  if (!atlas_list) {
    INFO_message("** No atlases found **");
    return;
  }
  for (int i = 0; i < atlas_list->natlases; ++i) {
    ATLAS* a = atlas_list->atlas + i;
    INFO_message("Atlas name : %-25.25s, Dataset: %-54.54s", a->atlas_name ? a->atlas_name : "",
                 a->dset_name ? a->dset_name : "");
    ATLAS_POINT_LIST* apl = a->atlas_name ? atlas_point_list(a->atlas_name) : nullptr;
    if (apl) {
      INFO_message("----- Atlas point list: -------");
      for (int k = 0; k < apl->n_points; ++k) {
        ATLAS_POINT* p = apl->points + k;
        INFO_message("%d: \"%s\", \"%s\" %5.1f %5.1f %5.1f\n", p->val, p->name, p->sb_label, p->cog_x, p->cog_y,
                     p->cog_z);
      }
      INFO_message("%s", "");
    } else if (a->type && strcasecmp(a->type, "web") == 0) {
      INFO_message("web-based atlas. No local point list");
    } else {
      INFO_message("**** No point list. Atlas needs repair!");
    }
    INFO_message("__________________________________________________________");
  }
  INFO_message("\n");
  for (int i = 0; i < atlas_list->natlases; ++i) {
    ATLAS* a = atlas_list->atlas + i;
    if (a->comment) INFO_message("%s: %s", a->atlas_name ? a->atlas_name : "", a->comment);
  }
  INFO_message("--------------------------");
}

// Distinct by what Atlas_Name returns, in list order. Atlases named A, B, A give A, B and the
// closing null. If no entry has a name the result is an array holding just that null, while an
// empty or null list gives a null pointer. The caller frees the strings and the array.
char** atlas_list_distinct_names(ATLAS_LIST* atlas_list) {
  if (!atlas_list || atlas_list->natlases <= 0) return nullptr;
  std::vector<std::string> names;
  for (int i = 0; i < atlas_list->natlases; ++i) {
    ATLAS* a = atlas_list->atlas + i;
    if (!a->atlas_name) continue;
    std::string nm = Atlas_Name(a);
    bool dup = false;
    for (auto& t : names) dup = dup || t == nm;
    if (!dup) names.push_back(nm);
  }
  // one slot more than names, left null, so callers can find the end
  char** out = (char**)std::calloc(names.size() + 1, sizeof(char*));
  if (!out) return nullptr;
  for (size_t i = 0; i < names.size(); ++i) out[i] = strdup(names[i].c_str());
  return out;
}
