/*
 * Makes and releases the list records, with Objects freed as an array but its elements left alone.
 */
#include "viewer/objects/assemble_lists.h"

#include <cstdlib>

PLIV_ASSEMBLE_LIST_STRUCT *PLIV_CreateAssembleListStruct(void) {
  auto *str = static_cast<PLIV_ASSEMBLE_LIST_STRUCT *>(std::calloc(1, sizeof(PLIV_ASSEMBLE_LIST_STRUCT)));
  if (str != nullptr) str->N_Entries = -1;
  return str;
}

PLIV_ASSEMBLE_LIST_STRUCT *PLIV_FreeAssembleListStruct(PLIV_ASSEMBLE_LIST_STRUCT *str) {
  if (str == nullptr) return nullptr;
  if (str->Entries != nullptr)
    for (int i = 0; i < str->N_Entries; ++i) std::free(str->Entries[i]);
  std::free(str->Entries);
  std::free(str->Objects);
  std::free(str->Content_idcode);
  std::free(str);
  return nullptr;
}
