// Htable: texts mapped to opaque pointers, separate chaining with small
// per-slot arrays.  Keys are copied; values belong to the caller unless the
// process-wide free-values flag is set when the table drops them.
#pragma once

typedef struct {
  int nslot;
  int ntot;
  void ***values;
  char ***keys;
  int *ntab;
} Htable;

Htable *Htable_new(int len);
void Htable_destroy(Htable *ht);
void *Htable_find(const char *str, Htable *ht);
void Htable_add(const char *str, void *vpt, Htable *ht);
void Htable_remove(const char *str, Htable *ht);
void Htable_profile(const char *str, Htable *ht);
void Htable_subsume(Htable *htold, Htable *htnew);
void Htable_resize(int newlen, Htable *ht);
void Htable_set_free_values(int vt);

