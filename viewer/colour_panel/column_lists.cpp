// Column selection list entries.
#include "viewer/colour_panel/column_lists.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_labels.h"

// Lists the columns in reverse: with 3 columns, column 0 lands in row 2 and column 2 in row 0.
// Null when the dataset is null or has no columns.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleDsetColList(PLIV_DSET *dset) {
  const int N = dset && dset->dnel ? dset->dnel->vec_num : 0;
  if (N <= 0) return nullptr;
  PLIV_ASSEMBLE_LIST_STRUCT *L = PLIV_CreateAssembleListStruct();
  if (L == nullptr) return nullptr;
  L->Entries = static_cast<char **>(std::calloc(static_cast<size_t>(N), sizeof(char *)));
  L->Objects = static_cast<void **>(std::calloc(static_cast<size_t>(N), sizeof(void *)));
  if (L->Entries == nullptr || L->Objects == nullptr) return PLIV_FreeAssembleListStruct(L);
  L->N_Entries = N;
  const char *id = PLIV_sdset_id(dset);
  L->Content_idcode = id ? strdup(id) : nullptr;
  for (int c = 0; c < N; ++c) {
    L->Entries[N - 1 - c] = PLIV_DsetColLabelCopy(dset, c, 1);
    // The pointer holds the column number itself, not an address, so it must never be dereferenced
    // or freed.
    L->Objects[N - 1 - c] = reinterpret_cast<void *>(static_cast<intptr_t>(c));
  }
  return L;
}

// Undoes the reversal by reading the stored number. Column 0 is stored as a null pointer, so a
// null entry is valid and only -1 means no column.
int PLIV_DsetColListColumn(const PLIV_ASSEMBLE_LIST_STRUCT *list, int row) {
  if (list == nullptr || list->Objects == nullptr || row < 0 || row >= list->N_Entries) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(list->Objects[row]));
}
