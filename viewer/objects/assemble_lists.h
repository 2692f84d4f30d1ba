// Assemble lists: display texts with a parallel array of the objects they
// stand for, built by the registry (groups, ROIs, ...) and shown by the
// scrolled lists of the controllers.
#pragma once

typedef struct {
  char **Entries;        // display texts; each text and the array are owned
  int N_Entries;         // number of items; -1 in a new record
  void **Objects;        // parallel to Entries; the array is owned, the objects are not
  char *Content_idcode;  // optional identifier of what the list shows; owned
} PLIV_ASSEMBLE_LIST_STRUCT;

// A new empty list (no arrays, N_Entries -1); null when memory runs out.
// The caller releases it with PLIV_FreeAssembleListStruct.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_CreateAssembleListStruct(void);
// Frees the texts, both arrays (not the objects), Content_idcode and the
// record; null is accepted.  Returns null.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_FreeAssembleListStruct(PLIV_ASSEMBLE_LIST_STRUCT *str);
