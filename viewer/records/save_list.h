// The dataset save list: datasets computed interactively wait in the
// common fields' SaveList, each with the prefix to write it under, until
// ctrl+W writes them all.
#pragma once

#include <cstdio>

#include "surface/log/lists.h"

typedef struct {
  char *id;      // "label:<label>", "filename:<name>", "self_idcode:<code>" or a bare identifier
  char *prefix;  // output prefix
  char *type;    // only "sdset" can be written
} PLIV_SaveListElement;

// Frees the element and its texts; null does nothing.
void PLIV_FreeSaveListElement(void *element);
// Adds (or, for an id already listed, replaces the prefix and type of) one
// entry; the list is made on first use.  1, or 0 when an argument is
// missing.
int PLIV_Add_to_SaveList(DList **list, const char *type, const char *id, const char *prefix);
// Writes the element's dataset (from the common fields' dataset list)
// under its prefix, keeping the dataset's id code; an existing file is not
// replaced.  1 when written, 0 after a message otherwise.
int PLIV_SaveSaveListElement(const PLIV_SaveListElement *el);
// Prints the list on standard error under the title.
void PLIV_Show_SaveList(DList *list, const char *title);
