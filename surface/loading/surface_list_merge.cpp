/*
 * Combines surface list records by copying slots with PLIV_CopySpecSurface, either two records
 * into a newly allocated third or one record onto itself to close gaps. The merge checks groups
 * and capacity, copies the surfaces, marks the states by side, and rebuilds the state list from
 * the result. The removal allocates no record and moves kept surfaces towards slot 0.
 */
#include "surface/loading/surface_list_merge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/parsed_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"

namespace {

// Writes the names, each closed by "|", into the record's state list.
bool set_state_list(PLIV_SurfSpecFile *spec, const std::vector<std::string> &names) {
  // For pial and smoothwm the text is "pial|smoothwm|", 14 characters, so 15 bytes with the
  // closing zero. The buffer must hold at least PLIV_SPEC_STATE_LIST_SIZE bytes, as allocation
  // leaves it, and grows only beyond that.
  std::string list;
  for (const std::string &n : names) list += n + "|";
  if (list.size() + 1 > PLIV_SPEC_STATE_LIST_SIZE) {
    // The result goes to a separate pointer because a failed realloc leaves the old buffer valid
    // and still owned by the record.
    char *grown = static_cast<char *>(std::realloc(spec->StateDefList, list.size() + 1));
    if (grown == nullptr) return false;
    spec->StateDefList = grown;
  }
  std::memcpy(spec->StateDefList, list.c_str(), list.size() + 1);
  spec->N_DefinedStates = int(names.size());
  return true;
}

}  // namespace

// out must be neither a nor b, since allocation clears it before the inputs are read.
bool PLIV_Merge_SpecFiles(const PLIV_SurfSpecFile *a, const PLIV_SurfSpecFile *b, PLIV_SurfSpecFile *out,
                          const char *fname) {
  static const char FuncName[] = {"PLIV_Merge_SpecFiles"};
  if (a == nullptr || b == nullptr || out == nullptr) return false;
  if (a->N_Surfs <= 0 && b->N_Surfs <= 0) return false;
  if (!PLIV_AllocSpecFields(out)) {
    PLIV_S_Err("Failed to init spec fields.");
    return false;
  }
  // A record without surfaces still holds the group read before its first
  // surface, so the groups are compared whatever the surface counts.
  if (a->Group != nullptr && b->Group != nullptr && std::strcmp(a->Group[0], b->Group[0]) != 0) {
    PLIV_S_Err("Not ready to merge different groups");
    return false;
  }
  // Negative counts, the fresh and released marks, count as no surfaces.
  int na = a->N_Surfs > 0 ? a->N_Surfs : 0, nb = b->N_Surfs > 0 ? b->N_Surfs : 0;
  if (na + nb > PLIV_SPEC_MAX_SURFS) {
    PLIV_SL_Err("Cannot merge %d and %d surfaces: a spec holds at most %d.", na, nb, PLIV_SPEC_MAX_SURFS);
    return false;
  }
  out->N_Surfs = 0;
  int k = 0;
  for (int which = 0; which < 2; ++which) {
    const PLIV_SurfSpecFile *src = which == 0 ? a : b;
    int n = which == 0 ? na : nb;
    for (int i = 0; i < n; ++i, ++k) {
      if (!PLIV_CopySpecSurface(src, i, out, k)) {
        std::fprintf(stderr, "** Error %s\nThis should not be\n", FuncName);
        continue;
      }
      // An "inflated" surface becomes "inflated_lh" from a and "inflated_rh" from b, while
      // surfaces with "Y" or an empty flag keep a state name both sides can share. The text is
      // built in a string first because snprintf may not read from the buffer it writes.
      if (out->AnatCorrect[k][0] == 'N') {
        std::string st = std::string(out->State[k]) + (which == 0 ? "_lh" : "_rh");
        std::snprintf(out->State[k], PLIV_SPEC_TEXT_SIZE, "%s", st.c_str());
      }
      if (std::strcmp(out->Group[k], out->Group[0]) != 0)
        PLIV_S_Warn(
            "Unexpected Group mismatch!\nAssumption was that all surfs\nin spec file are of the same group\n"
            "Proceeding, beware.\n");
    }
  }
  out->N_Surfs = k;
  out->N_GroupCount = 1;
  // Surface 0's state, then each state that the list text does not yet hold as a piece of it.
  std::vector<std::string> names;
  std::string text;
  for (int i = 0; i < k; ++i)
    if (i == 0 || text.find(out->State[i]) == std::string::npos) {
      names.push_back(out->State[i]);
      text += names.back() + "|";
    }
  if (!set_state_list(out, names)) {
    PLIV_SL_Err("Failed to allocate");
    return false;
  }
  std::string path = fname ? PLIV_FnameGet(fname, "Pa", PLIV_object_upcalls().working_directory()) : "./";
  std::string file = fname ? PLIV_FnameGet(fname, "f", PLIV_object_upcalls().working_directory()) : "";
  std::snprintf(out->SpecFilePath, PLIV_SPEC_PATH_SIZE, "%s", path.c_str());
  std::snprintf(out->SpecFileName, PLIV_SPEC_FILENAME_SIZE, "%s", file.c_str());
  return true;
}

int PLIV_RemoveSpecState(PLIV_SurfSpecFile *spec, const char *state, int match_mode, const char *dom_parent) {
  if (spec == nullptr || state == nullptr || spec->N_Surfs <= 0) return 0;
  int kept = 0;
  std::vector<std::string> dropped;
  for (int i = 0; i < spec->N_Surfs; ++i) {
    bool match = (match_mode == 1 && std::strcmp(spec->State[i], state) == 0) ||
                 (match_mode == 0 && std::strstr(spec->State[i], state) != nullptr);
    if (match && dom_parent) match = std::strstr(spec->LocalDomainParent[i], dom_parent) != nullptr;
    if (match) {
      dropped.push_back(spec->State[i]);
      continue;
    }
    // kept never exceeds i, so a copy lands only on a slot already examined. With states A, B, A,
    // C and A removed, slot 1 moves to 0 and slot 3 to 1, and 2 is returned.
    if (kept != i && !PLIV_CopySpecSurface(spec, i, spec, kept)) continue;
    ++kept;
  }
  spec->N_Surfs = kept;
  // One state fewer when any surface went; the list text is left as it is.
  if (!dropped.empty()) --spec->N_DefinedStates;
  return kept;
}
