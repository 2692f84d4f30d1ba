/*
 * Checks that a surface list has exactly one named group before passing it to PLIV_RegisterGroup,
 * and turns the group names of PLIVg_CF into a sorted list that the caller owns.
 */
#include "viewer/setup/viewer_groups.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text_tools.h"
#include "surface/log/report.h"

bool PLIV_RegisterSpecGroup(PLIV_CommonFields *cf, const PLIV_SurfSpecFile *spec) {
  static const char FuncName[] = "PLIV_RegisterSpecGroup";
  if (spec == nullptr || spec->N_GroupCount != 1 || spec->Group == nullptr || spec->Group[0] == nullptr) {
    PLIV_SL_Err("!Spec || Spec->N_Groups != 1. This is unacceptable.\n");
    return false;
  }
  return PLIV_RegisterGroup(cf, spec->Group[0]);
}

PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleGroupList(void) {
  PLIV_ASSEMBLE_LIST_STRUCT *str = PLIV_CreateAssembleListStruct();
  if (str == nullptr) return nullptr;
  str->N_Entries = 0;
  const PLIV_CommonFields *cf = PLIVg_CF;
  if (cf == nullptr || cf->GroupList == nullptr || cf->N_Group <= 0) return str;
  // insertion before the first entry that is greater than or equal to it
  std::vector<const char *> sorted;
  // sorted only borrows the names; they are copied further down. For "ANY", "subj1", "grp" the
  // order becomes "ANY", "grp", "subj1", as strcmp puts capitals before small letters in ASCII.
  for (int i = 0; i < cf->N_Group; ++i) {
    auto at = sorted.begin();
    while (at != sorted.end() && std::strcmp(*at, cf->GroupList[i]) < 0) ++at;
    sorted.insert(at, cf->GroupList[i]);
  }
  str->Entries = static_cast<char **>(std::calloc(sorted.size(), sizeof(char *)));
  str->Objects = static_cast<void **>(std::calloc(sorted.size(), sizeof(void *)));
  if (str->Entries == nullptr || str->Objects == nullptr) return PLIV_FreeAssembleListStruct(str);
  for (size_t i = 0; i < sorted.size(); ++i) {
    str->Entries[i] = ::strdup(sorted[i]);
    if (str->Entries[i] == nullptr) return PLIV_FreeAssembleListStruct(str);
    // The count grows with each copied name, so a failure midway passes on a list whose count
    // covers just the filled entries.
    str->N_Entries = int(i + 1);
  }
  return str;
}
