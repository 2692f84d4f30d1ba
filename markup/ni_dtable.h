// Dtable: a table of text pairs searchable in both directions, with its
// markup text form (one data element with two String columns).
#pragma once

#include "markup/ni_htable.h"

typedef struct {
  Htable *forward;
  Htable *backward;
} Dtable;

Dtable *Dtable_new(int len);
void Dtable_destroy(Dtable *dt);
void Dtable_add_pair(const char *str_a, const char *str_b, Dtable *dt);
char *Dtable_find_forward(const char *str_a, Dtable *dt);
char *Dtable_find_backward(const char *str_b, Dtable *dt);
void Dtable_remove_forward(const char *str_a, Dtable *dt);
void Dtable_remove_backward(const char *str_b, Dtable *dt);
// Number of pairs; *list_a and *list_b receive malloc'ed arrays of the
// table's own texts (free the arrays, not the texts).
int Dtable_list_pairs(Dtable *dt, char ***list_a, char ***list_b);
char *Dtable_to_zarl_text(Dtable *dt, const char *dtname);
Dtable *Dtable_from_zarl_text(const char *txt);
