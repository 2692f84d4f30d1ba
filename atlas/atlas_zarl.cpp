/*
 * Builds the global lists of atlases, spaces, transforms and templates from zarl files, and falls
 * back on built-in tables for atlases and spaces when that route leaves their lists unset.
 * Start-up runs from init_global_atlas_list to read_atlas_space_files, which locates each file,
 * passes its elements through add_atlas_space_element into the shared lists and then builds the
 * space graph. Other functions translate the old numeric atlas codes and read environment
 * settings. File lookups return rotating static buffers, so a result must be copied to be kept,
 * whereas strings stored in list entries are heap copies.
 */
#include "atlas/atlas_zarl.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/space_chain.h"
#include "dataset/dataset.h"
#include "markup/zarl.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/program_lookup.h"
#include "runtime/trace.h"

namespace {

// A value below 2 makes init_global_atlas_list skip the zarl files and use the built-in table.
// Both versions are changed only by set_TT_whereami_version.
int atlas_list_version = 2;
int whereami_version = 2;

// Dataset names of the old atlas codes 1-6 (writable: code 6 is the custom
// atlas prefix).
char old_dset_names[6][256] = {"TTatlas", "TT_N27_CA_EZ_MPM", "TT_N27_EZ_ML",
                               "TT_N27_CA_EZ_PMaps", "TT_N27_EZ_LR", "?CUSTOM?"};
const char* kNoAtlasCode = "Not an atlas code";

const char* kGlobalFile = "ORNU_atlas_spaces.zarl";

int dbg() { return atlas_debug_level(); }

// strdup must not be given null, so a missing attribute passes through here and stays null in the
// entry.
char* dupz(const char* s) { return s ? strdup(s) : nullptr; }

// A regular file (stat's file-type bits include the regular-file bit).
bool is_regular(const std::string& p) {
  // stat follows symbolic links, so a link to a regular file passes while a directory does not.
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name looked up in a ':'-separated directory list: the path of a
// regular file, or empty ("found" and "failed to open" at level 2).
std::string find_on_list(const char* name, const char* list) {
  char* hit = THD_find_regular_file(name, list);
  if (!hit) return std::string();
  std::string p = hit;
  std::free(hit);
  if (dbg() > 1) INFO_message("found %s in %s", name, p.c_str());
  if (is_regular(p)) return p;
  if (dbg() > 1) INFO_message("failed to open %s as %s\n", name, p.c_str());
  return std::string();
}

// Appends one zeroed entry and returns a pointer to it. The realloc may move the array, so
// pointers to earlier entries must not be held across a call. If it fails, the array and its count
// are unchanged. The zeroing matters to read_atlas_element, which refuses an entry whose name or
// adh is already set.
template <class L, class T>
T* grow_by_one(T*& arr, int& n, const char* first_msg) {
  if (n == 0 && first_msg && dbg() > 2) INFO_message("%s", first_msg);
  T* na = (T*)std::realloc(arr, sizeof(T) * (n + 1));
  if (!na) return nullptr;
  arr = na;
  std::memset(arr + n, 0, sizeof(T));
  ++n;
  return arr + n - 1;
}

// The first value of column k as a float, converted by the column's type.
// Converted, not taken as its first four bytes: those would read past a
// one-row byte, short or rgb column and make an int, rgba, double or String
// into meaningless transform values.
float column_first_value(NI_element* nel, int k) {
  if (!nel->vec || !nel->vec[k] || nel->vec_len <= 0) return 0.0f;
  const void* p = nel->vec[k];
  // An element without a type array has its columns read as floats.
  int typ = nel->vec_type ? nel->vec_type[k] : NI_FLOAT;
  switch (typ) {
    case NI_BYTE: return (float)*(const unsigned char*)p;
    case NI_SHORT: return (float)*(const short*)p;
    case NI_INT: return (float)*(const int*)p;
    case NI_FLOAT: return *(const float*)p;
    case NI_DOUBLE: return (float)*(const double*)p;
    case NI_COMPLEX: return *(const float*)p;  // its first four bytes: the real part
    default: return 0.0f;  // a column of another kind carries no number
  }
}

}  // namespace

// ------------------------------------------------------------ old codes

const char* Atlas_Code_to_Atlas_Dset_Name(int code) {
  ENTRY("Atlas_Code_to_Atlas_Dset_Name");
  if (dbg()) WARNING_message("OBSOLETE, do NOT use anymore");
  if (code == 0) RETURN("Unknown ");
  // Codes start at 1 and slots at 0, so code 3 reads slot 2. Code 6 returns the writable slot
  // itself, whose text changes when init_custom_atlas runs.
  if (code >= 1 && code <= 6) RETURN((const char*)old_dset_names[code - 1]);
  if (code == 7) RETURN("Flag for number of atlases");
  RETURN(kNoAtlasCode);
}

const char* Atlas_Code_to_Atlas_Name(int code) {
  ENTRY("Atlas_Code_to_Atlas_Name");
  static const char* names[] = {"Unknown",  "TT_Daemon", "CA_N27_MPM", "CA_N27_ML",
                                "CA_N27_PM", "CA_N27_LR"};
  if (dbg()) WARNING_message("Only for old style loading (no zarl).Don't allow ATLAS_LIST *");
  if (dbg() > 1) std::fprintf(stderr, "code in: %d (%d)\n", code, 1);
  // The table covers codes 0 to 5 only. Code 6 has no fixed name and shares the custom dataset
  // prefix, which also serves as its description.
  if (code >= 0 && code <= 5) RETURN(names[code]);
  if (code == 6) RETURN((const char*)old_dset_names[5]);
  if (code == 7) RETURN("Flag for number of atlases");
  RETURN(kNoAtlasCode);
}

const char* Atlas_Code_to_Atlas_Description(int code) {
  ENTRY("Atlas_Code_to_Atlas_Description");
  static const char* desc[] = {"Unknown",
                               "Talairach-Tournoux Atlas",
                               "Cytoarch. Max. Prob. Maps (N27)",
                               "Macro Labels (N27)",
                               "Cytoarch. Probabilistic Maps (N27)",
                               "Left/Right (N27)"};
  if (dbg()) WARNING_message("Only old style (no zarl), do not allow ATLAS_LIST here");
  if (code >= 0 && code <= 5) RETURN(desc[code]);
  if (code == 6) RETURN((const char*)old_dset_names[5]);
  if (code == 7) RETURN("Flag for number of atlases");
  RETURN(kNoAtlasCode);
}

int Atlas_Dset_Name_to_Atlas_Code(const char* dset_name) {
  ENTRY("Atlas_Dset_Name_to_Atlas_Code");
  if (!dset_name) RETURN(0);
  INFO_message("OBsoLETE, do NOT use anymore");
  if (dbg() > 1) {
    INFO_message("Finding code from dataset name >%s<Pick from: %s,%s,%s,%s,%s,%s\n", dset_name,
                 old_dset_names[0], old_dset_names[1], old_dset_names[2], old_dset_names[4],
                 old_dset_names[3], old_dset_names[5]);
    if (std::strstr(dset_name, old_dset_names[0]))
      INFO_message("%s for ORNU_TLRC_ATLAS %d", dset_name, 1);
  }
  // The test is for a substring, so a name with a directory or suffix still matches:
  // /data/TT_N27_EZ_ML+tlrc gives 3. The custom prefix comes last, so a short one such as TT_N27
  // cannot claim the names of the built-in atlases.
  static const int order[] = {1, 2, 3, 5, 4, 6};
  for (int code : order)
    if (std::strstr(dset_name, old_dset_names[code - 1])) RETURN(code);
  RETURN(0);
}

// ------------------------------------------------------------ start-up

int init_global_atlas_list(void) {
  ENTRY("init_global_atlas_list");
  // A second call returns at once, so the zarl files are not read again and existing entries keep
  // their addresses.
  if (global_atlas_list) {
    if (dbg()) INFO_message("global_atlas_list initialized already");
    RETURN(1);
  }
  if (atlas_list_version < 2) {
    if (dbg()) INFO_message("Forming list the old route");
  } else {
    if (dbg()) INFO_message("Forming list from zarl files");
    if (!read_atlas_space_files() && dbg()) INFO_message("No zarl files");
  }
  // Only a null pointer leads to the built-in table, as after a version below 2 or when the global
  // zarl file was not found. A list that was created from zarl files but holds no atlases is kept
  // as it is.
  if (!global_atlas_list) {
    if (dbg() > 1) INFO_message("Going old route");
    ATLAS_LIST* al = (ATLAS_LIST*)std::calloc(1, sizeof(ATLAS_LIST));
    if (!al) {
      ERROR_message("Could not initialize atlas list");
      RETURN(0);
    }
    if (dbg() > 1) INFO_message("Allocating atlas table");
    al->atlas = (ATLAS*)std::calloc(6, sizeof(ATLAS));
    if (!al->atlas) {
      std::free(al);
      ERROR_message("Could not initialize atlas list");
      RETURN(0);
    }
    al->natlases = 6;
    if (dbg() > 1) INFO_message("Using old way to fill atlas table");
    for (int k = 1; k <= 6; ++k) {
      ATLAS* a = al->atlas + (k - 1);
      // Each string is duplicated, so the entry does not point into the static tables. For atlas 6
      // this freezes the custom prefix as it is now, so init_custom_atlas has to run earlier to
      // have an effect here.
      a->dset_name = dupz(Atlas_Code_to_Atlas_Dset_Name(k));
      a->atlas_name = dupz(Atlas_Code_to_Atlas_Name(k));
      a->description = dupz(Atlas_Code_to_Atlas_Description(k));
      a->atlas_space = dupz("TLRC");
      a->atlas_found = 0;
      a->adh = nullptr;
      if (dbg() > 1) INFO_message("adding atlas %s", a->atlas_name);
    }
    // The list is published only once it is filled. The failures above leave the global pointer
    // null, so a later call can try again.
    global_atlas_list = al;
  }
  // The spaces are tested apart from the atlases, because either list may have been set without
  // the other.
  if (!global_space_list) {
    if (dbg() > 1) INFO_message("Using old way to fill space table");
    ATLAS_SPACE_LIST* sl = (ATLAS_SPACE_LIST*)std::calloc(1, sizeof(ATLAS_SPACE_LIST));
    if (sl) sl->space = (ATLAS_SPACE*)std::calloc(3, sizeof(ATLAS_SPACE));
    if (!sl || !sl->space) {
      // Reached with sl null or with its array missing; free accepts null, so one call serves
      // both.
      std::free(sl);
      ERROR_message("Could not initialize space list");
      RETURN(0);
    }
    static const char* sp[] = {"TLRC", "MNI", "MNI_ANAT"};
    sl->nspaces = 3;
    for (int i = 0; i < 3; ++i) {
      sl->space[i].atlas_space = dupz(sp[i]);
      // Each built-in space is its own generic space, so both fields get the same name.
      sl->space[i].generic_space = dupz(sp[i]);
    }
    global_space_list = sl;
  }
  RETURN(1);
}

int read_atlas_space_files(void) {
  ENTRY("read_atlas_space_files");
  if (dbg() > 1) INFO_message("opening ORNU_atlas_spaces.zarl");
  // The result is copied into a string because the lookup reuses its buffers. The global file is a
  // precondition for all the others: without it the function returns before any list is created,
  // which leaves the pointers null for the caller's fallback.
  std::string gpath = find_atlas_zarl_file(kGlobalFile, 0);
  if (gpath.empty()) {
    if (dbg()) WARNING_message("Could not open global ORNU_atlas_spaces.zarl\n");
    RETURN(0);
  }
  if (dbg() > 1) INFO_message("\nInitializing structures\n");
  // From here on the global pointers refer to new, empty lists, and each file read below appends
  // to them. Entries therefore stand in reading order: global, supplemental, custom, session,
  // local.
  if (!init_space_structs(&global_xform_list, &global_atlas_list, &global_space_list,
                          &global_template_list)) {
    ERROR_message("Could not initialize structures for template spaces");
    RETURN(0);
  }
  if (dbg() > 1) INFO_message("\nReading space zarl file\n");
  int nel = read_space_zarl_file(gpath.c_str(), global_xform_list, global_atlas_list,
                                 global_space_list, global_template_list, nullptr);

  const char* supp = my_getenv("ORNU_SUPP_ATLAS");
  if (supp) {
    if (dbg() > 1) INFO_message("opening supplemental atlases in %s", supp);
    std::string p = find_atlas_zarl_file(supp, 0);
    if (!p.empty())
      nel += read_space_zarl_file(p.c_str(), global_xform_list, global_atlas_list,
                                  global_space_list, global_template_list, nullptr);
    else
      WARNING_message("Could not open supplemental atlas zarl file %s\n", supp);
  }

  std::string custom = THD_supp_atlas_file(nullptr);
  if (!custom.empty()) {
    // Passing this name list makes the reader record the atlases of the file as session atlases.
    // The global, supplemental and local reads pass null and record nothing.
    THD_STRING_LIST* sar = get_session_atlas_name_list(1);
    if (dbg() > 1) INFO_message("opening CustomAtlases.zarl for custom group atlases");
    std::string p = find_atlas_zarl_file(custom.c_str(), 0);
    if (!p.empty())
      nel += read_space_zarl_file(p.c_str(), global_xform_list, global_atlas_list,
                                  global_space_list, global_template_list, sar);
    else
      WARNING_message("Bad local atlas zarl file %s\n", custom.c_str());
  }

  if (THD_is_file("SessionAtlases.zarl")) {
    THD_STRING_LIST* sar = get_session_atlas_name_list(1);
    if (dbg() > 1) INFO_message("opening SessionAtlases.zarl for session atlases");
    std::string p = find_atlas_zarl_file("SessionAtlases.zarl", 0);
    if (!p.empty())
      nel += read_space_zarl_file(p.c_str(), global_xform_list, global_atlas_list,
                                  global_space_list, global_template_list, sar);
    else
      WARNING_message("Bad local atlas zarl file SessionAtlases.zarl\n");
  }

  const char* local = my_getenv("ORNU_LOCAL_ATLAS");
  if (local) {
    if (dbg() > 1) INFO_message("opening ORNU_local_atlas_space.zarl");
    std::string p = find_atlas_zarl_file(local, 0);
    if (!p.empty())
      nel += read_space_zarl_file(p.c_str(), global_xform_list, global_atlas_list,
                                  global_space_list, global_template_list, nullptr);
    else
      ERROR_message("Could not open supplemental atlas zarl file %s\n", local);
  }

  // Finding no elements is reported but is not a failure in itself; the return value depends on
  // the space graph alone.
  if (nel == 0) std::printf("no valid zarl files found to define atlases and spaces\n");

  if (dbg() > 1) INFO_message("\nmaking space neighborhoods\n");
  // The graph builder reports success as 0, which is turned into the 1 that callers of this
  // function expect.
  RETURN(build_space_graph(global_space_list, global_xform_list) == 0 ? 1 : 0);
}

char* find_atlas_zarl_file(const char* name, int file_flag) {
  ENTRY("find_atlas_zarl_file");
  // Five buffers are used in turn, so a result stays intact through the next four calls and is
  // overwritten by the fifth. A failed lookup gives an empty string, not null, so callers test the
  // first character.
  static char buf[5][1024];
  static int icall = -1;
  icall = (icall + 1) % 5;
  char* out = buf[icall];
  out[0] = '\0';
  if (!name || !*name) RETURN(out);
  if (dbg() > 1) INFO_message("trying to open %s \n", name);
  // The name is cut to 999 characters so that it fits the 1024-byte buffer together with the five
  // characters of the file: prefix and the final null.
  std::string nm = std::string(name).substr(0, 999);
  std::string found;
  bool has_slash = nm.find('/') != std::string::npos;
  // A name the user gave in a setting is taken as given; the global file
  // is never taken from the working directory.
  if ((has_slash || nm != kGlobalFile) && is_regular(nm)) found = nm;
  if (found.empty()) {
    if (dbg() > 1) INFO_message("%s not found, trying different paths, if no path is set.\n", name);
    // A name with a slash already says where the file is, so it is tried only as given and not
    // joined to the search directories.
    if (has_slash) RETURN(out);
    // The first variable that is set supplies the list, even if the file is not in it. With
    // ORNU_ATLAS_PATH set, ORNU_PLUGINPATH is not consulted, and the only further attempt is PATH
    // below.
    const char* list = std::getenv("ORNU_ATLAS_PATH");
    if (!list) list = std::getenv("ORNU_PLUGINPATH");
    if (!list) list = std::getenv("ORNU_PLUGIN_PATH");
    if (!list) list = std::getenv("PATH");
    if (list) {
      if (dbg() > 1)
        INFO_message("trying to open %s in ORNU_ATLAS_PATH or ORNU_PLUGINPATH directory %s\n",
                     name, list);
      found = find_on_list(nm.c_str(), list);
    }
    const char* path = std::getenv("PATH");
    if (found.empty() && path) {
      if (dbg() > 1) INFO_message("trying to open %s in path as regular file\n  %s\n", name, path);
      found = find_on_list(nm.c_str(), path);
    }
    if (found.empty()) RETURN(out);
  }
  std::snprintf(out, 1024, "%s%.999s", file_flag ? "file:" : "", found.c_str());
  RETURN(out);
}

char* THD_supp_atlas_file(const char* path) {
  static char buf[3][1024];
  static int icall = -1;
  // Three buffers rotate here, separately from those of find_atlas_zarl_file, so a result lasts
  // through two more calls.
  icall = (icall + 1) % 3;
  char* out = buf[icall];
  out[0] = '\0';
  // Null stands for the environment setting. If that is unset too, the default file name is looked
  // for, first in the working directory and then in the custom atlas directory.
  if (!path) path = std::getenv("ORNU_SUPP_ATLAS");
  const char* dir = THD_custom_atlas_dir(0);
  if (!path) {
    if (is_regular("CustomAtlases.zarl")) {
      std::snprintf(out, 1024, "CustomAtlases.zarl");
      return out;
    }
    if (!dir[0]) return out;  // no directory set: "/CustomAtlases.zarl" is not looked for
    std::string p = std::string(dir) + "/CustomAtlases.zarl";
    if (is_regular(p)) std::snprintf(out, 1024, "%.1019s", p.c_str());
    return out;
  }
  if (*path && is_regular(path)) {
    std::snprintf(out, 1024, "%.1019s", path);
    return out;
  }
  std::string p = std::string(dir) + "/" + path;
  // A miss is reported, yet the joined path is still returned, so a non-empty result does not
  // prove that the file exists. Callers have to check it, as read_atlas_space_files does by
  // looking it up again.
  if (!is_regular(p)) ERROR_message("Supp atlas file %s not found", path);
  std::snprintf(out, 1024, "%.1019s", p.c_str());
  return out;
}

// Creates four empty lists and returns 1 only if all were allocated. The previous pointers are
// overwritten without being released, so they should be null or owned elsewhere.
int init_space_structs(ATLAS_XFORM_LIST** atlas_xfl, ATLAS_LIST** atlas_alist,
                       ATLAS_SPACE_LIST** atlas_spaces, ATLAS_TEMPLATE_LIST** atlas_templates) {
  *atlas_xfl = (ATLAS_XFORM_LIST*)std::calloc(1, sizeof(ATLAS_XFORM_LIST));
  *atlas_alist = (ATLAS_LIST*)std::calloc(1, sizeof(ATLAS_LIST));
  *atlas_spaces = (ATLAS_SPACE_LIST*)std::calloc(1, sizeof(ATLAS_SPACE_LIST));
  *atlas_templates = (ATLAS_TEMPLATE_LIST*)std::calloc(1, sizeof(ATLAS_TEMPLATE_LIST));
  return (*atlas_xfl && *atlas_alist && *atlas_spaces && *atlas_templates) ? 1 : 0;
}

int read_space_zarl_file(const char* fname, ATLAS_XFORM_LIST* atlas_xfl, ATLAS_LIST* atlas_alist,
                         ATLAS_SPACE_LIST* atlas_spaces, ATLAS_TEMPLATE_LIST* atlas_templates,
                         THD_STRING_LIST* sar) {
  if (!fname) return 0;
  // The stream needs the file: prefix, and names are accepted with or without it. The plain path
  // is recovered below to find the directory of the file.
  std::string sname = std::strncmp(fname, "file:", 5) == 0 ? std::string(fname)
                                                           : std::string("file:") + fname;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (!ns) {
    ERROR_message("Failed to NI_stream open %s\n", fname);
    return 0;
  }
  const char* path = std::strncmp(fname, "file:", 5) == 0 ? fname + 5 : fname;
  std::string dir = THD_path_dirpart(path);
  // Counts the elements that were added to a list. A file that cannot be opened also gives 0, so
  // the count alone does not separate it from a file with nothing usable.
  int count = 0;
  for (;;) {
    if (dbg() > 2) INFO_message("reading elements\n");
    void* nel = NI_read_element(ns, 100);
    if (!nel) break;
    // The directory goes along so that an atlas dataset can be found beside the zarl file that
    // names it. The element can be freed right after, since the readers copy its strings and
    // values.
    count += add_atlas_space_element(nel, atlas_xfl, atlas_alist, atlas_spaces, atlas_templates,
                                      sar, dir.c_str());
    NI_free_element(nel);
  }
  NI_stream_close(ns);
  return count;
}

// Chooses the list by element name and returns 1 if an entry was added, otherwise 0. A null list
// pointer means that this kind of element is skipped. The results of the readers are not used, so
// an element with missing attributes still counts and leaves an entry with null fields.
int add_atlas_space_element(void* vnel, ATLAS_XFORM_LIST* atlas_xfl, ATLAS_LIST* atlas_alist,
                            ATLAS_SPACE_LIST* atlas_spaces, ATLAS_TEMPLATE_LIST* atlas_templates,
                            THD_STRING_LIST* sar, const char* parentdir) {
  if (!vnel) return 0;
  if (dbg() > 2) INFO_message("nel name %s\n", NI_element_name(vnel));
  // Only plain data elements are examined; a group is passed over together with whatever it
  // contains.
  if (NI_element_type(vnel) != NI_ELEMENT_TYPE) return 0;
  NI_element* nel = (NI_element*)vnel;
  const char* nm = nel->name ? nel->name : "";
  if (std::strcmp(nm, "TEMPLATE_SPACE") == 0) {
    if (!atlas_spaces) return 0;
    if (dbg() > 1) INFO_message("Template space\nnumber of spaces now %d\n", atlas_spaces->nspaces + 1);
    ATLAS_SPACE* r = grow_by_one<ATLAS_SPACE_LIST>(atlas_spaces->space, atlas_spaces->nspaces,
                                                   "initial memory allocation for spaces");
    if (!r) return 0;
    read_template_space_element(nel, r);
    return 1;
  }
  if (std::strcmp(nm, "XFORM") == 0) {
    if (!atlas_xfl) return 0;
    if (dbg() > 2) INFO_message("space XFORM\n");
    if (dbg() > 2) INFO_message("number of xforms now %d\n", atlas_xfl->nxforms + 1);
    ATLAS_XFORM* r = grow_by_one<ATLAS_XFORM_LIST>(atlas_xfl->xform, atlas_xfl->nxforms,
                                                   "initial memory allocation for xforms");
    if (!r) return 0;
    read_xform_element(nel, r);
    return 1;
  }
  if (std::strcmp(nm, "ATLAS") == 0) {
    if (!atlas_alist) return 0;
    if (dbg() > 2) INFO_message("Number of atlases now %d\n", atlas_alist->natlases + 1);
    ATLAS* r = grow_by_one<ATLAS_LIST>(atlas_alist->atlas, atlas_alist->natlases,
                                       "initial memory allocation for atlases");
    if (!r) return 0;
    read_atlas_element(nel, r, parentdir);
    // The name is added only if it is not on the list yet, so an atlas defined in two files
    // appears once among the session names.
    if (sar && r->atlas_name && THD_sarr_find(sar, r->atlas_name, 0) < 0)
      THD_add_to_string_list(sar, r->atlas_name);
    return 1;
  }
  if (std::strcmp(nm, "TEMPLATE") == 0) {
    if (!atlas_templates) return 0;
    if (dbg() > 2) INFO_message("Atlas template\n");
    if (dbg() > 2) INFO_message("number of templates now %d\n", atlas_templates->ntemplates + 1);
    ATLAS_TEMPLATE* r =
        grow_by_one<ATLAS_TEMPLATE_LIST>(atlas_templates->atlas_template,
                                         atlas_templates->ntemplates,
                                         "initial memory allocation for templates");
    if (!r) return 0;
    read_template_element(nel, r);
    return 1;
  }
  return 0;
}

int read_template_space_element(void* vnel, ATLAS_SPACE* at) {
  NI_element* nel = (NI_element*)vnel;
  const char* sn = NI_get_attribute(nel, "space_name");
  const char* gs = NI_get_attribute(nel, "generic_space");
  if (dbg() > 2) {
    INFO_message("space_name %s", sn ? sn : "(null)");
    INFO_message("generic_space %s", gs ? gs : "(null)");
  }
  at->atlas_space = dupz(sn);
  at->generic_space = dupz(gs);
  // Whatever was present has been stored by now. The readers return 1 for an incomplete element
  // and 0 for a complete one, the reverse of add_atlas_space_element.
  if (!sn || !gs) {
    WARNING_message("Could not allocate template space strings");
    return 1;
  }
  return 0;
}

int read_xform_element(void* vnel, ATLAS_XFORM* xf) {
  NI_element* nel = (NI_element*)vnel;
  const char* name = NI_get_attribute(nel, "xform_name");
  const char* type = NI_get_attribute(nel, "xform_type");
  const char* src = NI_get_attribute(nel, "source");
  const char* dst = NI_get_attribute(nel, "dest");
  const char* post = NI_get_attribute(nel, "post");
  const char* order = NI_get_attribute(nel, "coord_order");
  const char* dist = NI_get_attribute(nel, "distance");
  if (dbg() > 2) {
    auto z = [](const char* s) { return s ? s : "(null)"; };
    INFO_message("xform_name %s", z(name));
    INFO_message("xform_type %s", z(type));
    INFO_message("xform source %s", z(src));
    INFO_message("xform dest   %s", z(dst));
    INFO_message("xform number of elements %d", nel->vec_num);
    INFO_message("xform post %s", z(post));
    INFO_message("xform coord_order %s", z(order));
  }
  xf->xform_type = dupz(type);
  xf->xform_name = dupz(name);
  xf->source = dupz(src);
  xf->dest = dupz(dst);
  xf->dist = 1.0f;
  if (dist) {
    xf->dist = (float)std::strtod(dist, nullptr);
    // Text that is not a number converts to 0 and is reset as well: 0.5 is kept, while -2 and abc
    // both become 1. A stored distance is therefore not zero or negative.
    if (xf->dist <= 0.0f) {
      WARNING_message("Distance less than or equal to 0 reset to 1");
      xf->dist = 1.0f;
    }
  }
  xf->post = post ? (int)std::strtol(post, nullptr, 10) : 0;
  xf->coord_order = dupz(order ? order : "rai");
  xf->inverse = 0;
  // These defaults come before the attribute check, so an incomplete transform is left with zero
  // elements and a null array.
  xf->nelts = 0;
  xf->xform = nullptr;
  if (!type || !name || !src || !dst) {
    WARNING_message("Could not allocate transformation type string");
    return 1;
  }
  // Each column supplies one transform value from its first row, so an element with 12 columns
  // gives 12 floats.
  int n = nel->vec_num > 0 ? nel->vec_num : 0;
  xf->nelts = n;
  // At least one float is allocated, because calloc may return null for a size of zero and that
  // would look like a failure.
  xf->xform = (float*)std::calloc(n > 0 ? n : 1, sizeof(float));
  if (!xf->xform) {
    WARNING_message("Could not allocate transformation");
    xf->nelts = 0;
    return 1;
  }
  // Without column data the values remain the zeros from calloc, though nelts still holds the
  // number of columns.
  if (n > 0 && !nel->vec) {
    if (dbg()) WARNING_message("Strange xform nel: Have vec_num=%d but NULL nel->vec", n);
  } else {
    for (int k = 0; k < n; ++k) xf->xform[k] = column_first_value(nel, k);
  }
  if (dbg() > 2) print_xform(xf);
  return 0;
}

int read_atlas_element(void* vnel, ATLAS* atlas, const char* parentdir) {
  NI_element* nel = (NI_element*)vnel;
  // The entry has to be fresh, as the memset below would lose the strings or dataset of a used one
  // without freeing them.
  if (atlas->adh || atlas->atlas_name) {
    ERROR_message("Unclean atlas structure.");
    return 1;
  }
  const char* an = NI_get_attribute(nel, "atlas_name");
  const char* sp = NI_get_attribute(nel, "template_space");
  if (dbg() > 2) {
    INFO_message("atlas_name %s", an ? an : "(null)");
    INFO_message("atlas_space %s", sp ? sp : "(null)");
  }
  std::memset(atlas, 0, sizeof(ATLAS));
  const char* dn = NI_get_attribute(nel, "dset_name");
  if (dn) {
    std::string name = dn;
    // The name is used as given if it is found on disk or contains a slash. Otherwise the
    // directory of the zarl file is tried, and the joined name is taken only if it exists: with
    // parent /data/atlases, A+tlrc becomes /data/atlases/A+tlrc. If neither is found, the original
    // name is stored.
    if (parentdir && *parentdir && !THD_dset_name_ondisk(dn, 0) && !std::strchr(dn, '/')) {
      std::string joined = std::string(parentdir) + "/" + dn;
      if (THD_dset_name_ondisk(joined.c_str(), 0)) name = joined;
    }
    atlas->dset_name = dupz(name.c_str());
  }
  atlas->atlas_space = dupz(sp);
  atlas->atlas_name = dupz(an);
  atlas->description = dupz(NI_get_attribute(nel, "description"));
  atlas->comment = dupz(NI_get_attribute(nel, "comment"));
  atlas->type = dupz(NI_get_attribute(nel, "type"));
  atlas->orient = dupz(NI_get_attribute(nel, "orient"));
  atlas->supp_web_info = dupz(NI_get_attribute(nel, "supp_web_info"));
  atlas->supp_web_type = dupz(NI_get_attribute(nel, "supp_web_type"));
  atlas->supp_conn_info = dupz(NI_get_attribute(nel, "supp_conn_info"));
  atlas->supp_conn_type = dupz(NI_get_attribute(nel, "supp_conn_type"));
  atlas->atlas_found = 0;
  atlas->adh = nullptr;
  // The dataset name and the space are required. A missing atlas name is accepted, so atlas_name
  // can be null even when 0 is returned.
  if (!dn || !sp) {
    WARNING_message("bad atlas nel");
    return 1;
  }
  return 0;
}

int read_template_element(void* vnel, ATLAS_TEMPLATE* t) {
  NI_element* nel = (NI_element*)vnel;
  const char* tn = NI_get_attribute(nel, "template_name");
  const char* ts = NI_get_attribute(nel, "template_space");
  if (dbg() > 2) {
    INFO_message("template_name %s", tn ? tn : "(null)");
    INFO_message("templ_space %s", ts ? ts : "(null)");
  }
  t->template_name = dupz(tn);
  t->template_space = dupz(ts);
  t->description = dupz(NI_get_attribute(nel, "description"));
  t->comment = dupz(NI_get_attribute(nel, "comment"));
  // Only the name and space decide the result; a missing description or comment simply stays null.
  if (!tn || !ts) {
    WARNING_message("Could not get template strings");
    return 1;
  }
  return 0;
}

// Reads forward from the current position and frees each element that does not match. The caller
// owns the returned element. Skipped elements are consumed, so looking for two names in one stream
// works only in the order they occur.
void* find_named_zarl_element(void* vns, const char* elname) {
  NI_stream ns = (NI_stream)vns;
  if (!ns || !elname) return nullptr;
  for (;;) {
    void* nini = NI_read_element(ns, 100);
    if (!nini) return nullptr;
    const char* nm = NI_element_name(nini);
    if (dbg() > 2) std::fprintf(stderr, "nel name %s\n", nm ? nm : "(null)");
    if (NI_element_type(nini) == NI_ELEMENT_TYPE && nm && std::strcmp(nm, elname) == 0) {
      if (dbg() > 2) std::fprintf(stderr, "name matches \n");
      return nini;
    }
    NI_free_element(nini);
  }
}

void init_custom_atlas(void) {
  ENTRY("init_custom_atlas");
  const char* v = std::getenv("ORNU_CUSTOM_ATLAS");
  // Without the variable the slot keeps its placeholder. A longer value is cut to 254 characters
  // to fit the 256-byte slot.
  if (v) std::snprintf(old_dset_names[5], 256, "%.254s", v);
  if (dbg() > 1) INFO_message("CUSTOM_ATLAS_PREFIX = %s", old_dset_names[5]);
  EXRETURN;
}

void set_TT_whereami_version(int atlas_list_v, int whereami_v) {
  // Both numbers must be positive to be taken. Otherwise, as with 1 and 0, neither is used: the
  // versions become 2 if the global zarl file can be found and stay unchanged if not.
  if (atlas_list_v > 0 && whereami_v > 0) {
    atlas_list_version = atlas_list_v;
    whereami_version = whereami_v;
    return;
  }
  if (find_atlas_zarl_file(kGlobalFile, 0)[0]) {
    atlas_list_version = 2;
    whereami_version = 2;
  }
}

int get_TT_whereami_version(void) { return whereami_version; }

char** env_template_space_list(int* ntemplates) {
  if (ntemplates) *ntemplates = 0;
  const char* v = my_getenv("ORNU_TEMPLATE_SPACE_LIST");
  if (!v) return nullptr;
  if (dbg()) INFO_message("ORNU_TEMPLATE_SPACE_LIST set to %s with %d chars", v, (int)std::strlen(v));
  std::vector<std::string> names;
  // Keeps the first occurrence of each name, so the result follows the order of the setting
  // without repeats.
  auto add = [&](const std::string& s) {
    for (const auto& t : names)
      if (t == s) return;
    names.push_back(s);
  };
  if (std::strcmp(v, "ALL") == 0) {
    if (dbg()) INFO_message("ORNU_TEMPLATE_SPACE_LIST is ALL template spaces");
    ATLAS_SPACE_LIST* asl = get_global_space_list();
    for (int i = 0; asl && i < asl->nspaces; ++i)
      if (asl->space[i].atlas_space) add(asl->space[i].atlas_space);
  } else {
    std::string s = v;
    size_t b = 0;
    // The end of the text acts as a last separator, and b then moves past it to stop the loop.
    // TLRC,,MNI;TLRC gives TLRC and MNI: the empty piece is skipped and the repeat dropped. Blanks
    // are not trimmed, so a space after a comma becomes part of the name.
    while (b <= s.size()) {
      size_t e = s.find_first_of(",;", b);
      if (e == std::string::npos) e = s.size();
      if (e > b) {
        std::string nm = s.substr(b, e - b).substr(0, 255);
        if (dbg()) INFO_message("ORNU_TEMPLATE_SPACE_LIST name: %s", nm.c_str());
        add(nm);
      }
      b = e + 1;
    }
  }
  if (names.empty()) return nullptr;
  // The array has exactly one slot per name and no null at its end, so the caller needs the count
  // to walk it. The array and each string are separate allocations that the caller must free.
  char** out = (char**)std::calloc(names.size(), sizeof(char*));
  if (!out) return nullptr;
  for (size_t i = 0; i < names.size(); ++i) out[i] = strdup(names[i].c_str());
  if (ntemplates) *ntemplates = (int)names.size();
  return out;
}
