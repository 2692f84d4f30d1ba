/*
 * Resolves names such as "ld20" or "MNI_N27:lh:pial" into an icosahedron depth or into the files
 * of a template brain. The name is split at ':' and each word is sorted into depth, template, side
 * or surface name. Without a template the depth alone decides the answer; with one, the collected
 * words build a spec file name that is searched for, and a surface name is then looked up inside
 * that spec file. A separate check explains in a sentence why a depth-like word was not accepted.
 */
#include "surface/loading/predefined_surfaces.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/random_order.h"
#include "runtime/ni_lists.h"
#include "runtime/parsed_names.h"
#include "runtime/program_lookup.h"
#include "runtime/string_arrays.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_selection.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/word_tests.h"

namespace {

// The leading decimal integer of text (after white space and a sign), 0
// when there is none; clamped to the int range.
long long leading_int(const char *text) {
  errno = 0;
  char *end = nullptr;
  const long long v = strtoll(text, &end, 10);
  if (end == text) return 0;
  return v;
}

bool same_ci(const char *a, const char *b) { return strcasecmp(a, b) == 0; }

char *dup_text(const std::string &s) { return strdup(s.c_str()); }

// An empty string stands for "not found"; the callers test for it with empty().
std::string found_file(const std::string &name) {
  const char *f = find_ornu_file(name.c_str(), 0, nullptr);
  return f ? std::string(f) : std::string();
}

// Reads the surface list file named by spec and sets *file to a new copy of
// the file name of its one surface whose name holds word: 1.  0 when no
// surface or several do, -1 when the list cannot be read.
int unique_spec_surface_file(const char *spec, const char *word, char **file) {
  PLIV_SurfSpecFile S{};
  int got = -1;
  // If the allocation or the read fails, got stays -1, which lets the caller tell an unreadable
  // list from a word that matches no single surface. The fields are freed on both paths.
  if (PLIV_AllocSpecFields(&S) && PLIV_Read_SpecFile(spec, &S)) {
    char *match = PLIV_UniqueSpecSurfFile(&S, word);
    got = match && match[0] ? 1 : 0;
    // The matched text passes to the caller, who frees it; an empty text is freed here and *file
    // stays untouched.
    if (got == 1)
      *file = match;
    else
      std::free(match);
  }
  (void)PLIV_FreeSpecFields(&S);
  return got;
}

}  // namespace

char *PLIV_UniqueSpecSurfFile(const PLIV_SurfSpecFile *spec, const char *word) {
  return PLIV_copy_string(unique_coord_file(spec, word));
}

int PLIV_is_predefined_SO_name(const char *name, int *depth, char **specfile, char **svname, char **surfname) {
  static const char FuncName[] = {"PLIV_is_predefined_SO_name"};
  // An output that already holds a text would be overwritten and its memory lost, so the call is
  // refused before anything is changed.
  if ((specfile && *specfile) || (svname && *svname) || (surfname && *surfname)) {
    PLIV_S_Err("Must sent pointer to null char * pointer, or just NULL");
    return 0;
  }
  if (depth) *depth = -1;
  if (!name) return 0;
  NI_str_array *words = PLIV_comp_str_2_NI_str_ar(name, ":");
  if (!words) return 0;
  if (words->num < 1) {
    NI_delete_str_array(words);
    return 0;
  }
  // dd stays -1 until a depth word is accepted, which keeps "no depth" apart from depth 0. The
  // side defaults to both hemispheres.
  int result = 0, dd = -1;
  std::string tmpl, dir, side = "_both", surf;
  bool have_surf = false;
  for (int i = 0; i < words->num; ++i) {
    const char *w = words->str[i] ? words->str[i] : "";
    const bool is_ld = strncmp(w, "ld", 2) == 0, is_rd = strncmp(w, "rd", 2) == 0;
    // Five characters leave room for three digits. A bare "ld" reads as depth 0, and a longer word
    // such as "ld1000" falls through to the surface name branch.
    if ((is_ld || is_rd) && strlen(w) <= 5) {
      const long long n = leading_int(w + 2);
      if (is_rd && n >= 0 && n <= 100) {
        result = PLIV_PREDEF_BINARY_ICO;
        dd = static_cast<int>(n);
      } else if (is_ld && n >= 0 && n <= 1000) {
        result = PLIV_PREDEF_LINEAR_ICO;
        dd = static_cast<int>(n);
      }
      // A lone "rd200" is out of range and leaves dd at -1, so the scan ends with result still 0.
      if (dd == -1) break;
    } else if (strcmp(w, "TT_N27") == 0 || strcmp(w, "MNI_N27") == 0) {
      tmpl = w;
      dir = std::string("pliv_") + w;
    } else if (same_ci(w, "l") || same_ci(w, "lh") || same_ci(w, "left")) {
      side = "_lh";
    } else if (same_ci(w, "r") || same_ci(w, "rh") || same_ci(w, "right")) {
      side = "_rh";
    } else if (same_ci(w, "lr") || same_ci(w, "both") || same_ci(w, "rl")) {
      side = "_both";
    } else {
      if (have_surf) break;
      have_surf = true;
      surf = w;
    }
  }
  NI_delete_str_array(words);
  // An empty word lands in the surface branch and sets the flag without giving a name; clearing it
  // here makes the name count as having no surface.
  if (surf.empty()) have_surf = false;
  if (tmpl.empty()) {
    // A surface name means something only within a template, so "ld20:pial" is not a predefined
    // name.
    if (have_surf) return 0;
    if (depth) *depth = dd;
    return result;
  }
  std::string spec_name = dir + "/";
  // Only a positive depth adds the "std." part: "MNI_N27:ld60:lh" gives
  // pliv_MNI_N27/std.60.MNI_N27_lh.spec, while "MNI_N27:lh" gives pliv_MNI_N27/MNI_N27_lh.spec.
  if (dd > 0) spec_name += "std." + std::to_string(dd) + ".";
  spec_name += tmpl + side + ".spec";
  const std::string spec = found_file(spec_name);
  if (spec.empty()) {
    PLIV_S_Err("Spec file %s not found despite effort", spec_name.c_str());
    return 0;
  }
  const std::string sv_name = dir + "/" + tmpl + "_SurfVol.nii";
  std::string sv = found_file(sv_name);
  if (sv.empty()) sv = found_file(sv_name + ".gz");
  // A missing volume is no failure: the call goes on and *svname stays null.
  if (sv.empty()) PLIV_S_Warn("No sv found for %s", spec.c_str());
  char *surf_file = nullptr;
  if (have_surf) {
    const int got = unique_spec_surface_file(spec.c_str(), surf.c_str(), &surf_file);
    if (got < 0) {
      PLIV_S_Err("Failed to read SpecFile %s", spec.c_str());
      free(surf_file);
      return 0;
    }
    if (got == 0 || !surf_file) {
      PLIV_S_Err("Failed to get %s from %s", surf.c_str(), spec.c_str());
      free(surf_file);
      return 0;
    }
    // Replaces the icosahedron code a depth word may have left in result; with a template the
    // depth serves only to pick the spec file.
    result = PLIV_PREDEF_TEMPLATE_SURF;
  } else {
    result = PLIV_PREDEF_TEMPLATE_SPEC;
  }
  // Outputs are written only from here on, after the last failing return, so a result of 0 hands
  // out nothing to free.
  if (specfile) *specfile = dup_text(spec);
  if (svname && !sv.empty()) *svname = dup_text(sv);
  if (surfname)
    *surfname = surf_file;
  else
    free(surf_file);
  return result;
}

std::string PLIV_predefined_name_problem(const char *name) {
  if (!name) return "";
  const std::string all(name);
  size_t from = 0;
  // After the last word from becomes all.size() + 1, which ends the loop; the <= lets an empty
  // last word be visited too.
  while (from <= all.size()) {
    size_t to = all.find(':', from);
    if (to == std::string::npos) to = all.size();
    const std::string w = all.substr(from, to - from);
    from = to + 1;
    const bool is_ld = w.compare(0, 2, "ld") == 0, is_rd = w.compare(0, 2, "rd") == 0;
    if (!is_ld && !is_rd) continue;
    // Words over five characters get -1, which fails both range tests below, so "ld1000" is
    // reported although its number is not above 1000.
    const long long n = w.size() <= 5 ? leading_int(w.c_str() + 2) : -1;
    if (is_ld && n >= 0 && n <= 1000) continue;
    if (is_rd && n >= 0 && n <= 100) continue;
    return "\"" + w +
           "\" names no predefined sphere: \"ldN\" takes a linear depth N of 0 to 999 and \"rdN\" a "
           "recursive depth of 0 to 100 (at most 5 characters).";
  }
  return "";
}
