#include "markup/ni_htable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "runtime/messages.h"

namespace {
int vtkill = 0;

unsigned int hashkey(const char *str) {
  unsigned int h = 32003;
  for (const char *p = str; *p; p++) h = 31u * h + (unsigned int)(int)(signed char)*p;
  return h;
}

void *xcalloc(size_t n, size_t s) {
  void *p = calloc(n ? n : 1, s ? s : 1);
  if (p == nullptr) {
    ORNU_fatal_stop(__func__, "Htable: out of memory");
  }
  return p;
}
void *xrealloc(void *p, size_t n) {
  void *q = realloc(p, n ? n : 1);
  if (q == nullptr) {
    ORNU_fatal_stop(__func__, "Htable: out of memory");
  }
  return q;
}
char *xstrdup(const char *s) {
  char *d = strdup(s);
  if (d == nullptr) {
    ORNU_fatal_stop(__func__, "Htable: out of memory");
  }
  return d;
}
}  // namespace

void Htable_set_free_values(int vt) { vtkill = vt; }

Htable *Htable_new(int len) {
  if (len < 8) len = 7;
  else len |= 1;
  Htable *ht = (Htable *)xcalloc(1, sizeof(Htable));
  ht->nslot = len;
  ht->values = (void ***)xcalloc(len, sizeof(void **));
  ht->keys = (char ***)xcalloc(len, sizeof(char **));
  ht->ntab = (int *)xcalloc(len, sizeof(int));
  return ht;
}

void Htable_destroy(Htable *ht) {
  if (ht == nullptr) return;
  for (int j = 0; j < ht->nslot; j++) {
    if (ht->values[j] != nullptr) {
      if (vtkill)
        for (int i = 0; i < ht->ntab[j]; i++) free(ht->values[j][i]);
      free(ht->values[j]);
    }
    if (ht->keys[j] != nullptr) {
      for (int i = 0; i < ht->ntab[j]; i++) free(ht->keys[j][i]);
      free(ht->keys[j]);
    }
  }
  free(ht->values);
  free(ht->keys);
  free(ht->ntab);
  free(ht);
}

void *Htable_find(const char *str, Htable *ht) {
  if (str == nullptr || ht == nullptr || ht->ntot == 0) return nullptr;
  unsigned int jj = hashkey(str) % (unsigned int)ht->nslot;
  char **keys = ht->keys[jj];
  if (keys == nullptr) return nullptr;
  for (int i = 0; i < ht->ntab[jj]; i++)
    if (keys[i] != nullptr && strcmp(str, keys[i]) == 0) return ht->values[jj][i];
  return nullptr;
}

void Htable_add(const char *str, void *vpt, Htable *ht) {
  if (str == nullptr || ht == nullptr) return;
  if (vpt == nullptr) {
    Htable_remove(str, ht);
    return;
  }
  unsigned int jj = hashkey(str) % (unsigned int)ht->nslot;
  char *key = xstrdup(str);
  if (ht->values[jj] == nullptr) {
    ht->values[jj] = (void **)xcalloc(3, sizeof(void *));
    ht->keys[jj] = (char **)xcalloc(3, sizeof(char *));
    ht->ntab[jj] = 3;
    ht->values[jj][0] = vpt;
    ht->keys[jj][0] = key;
    ht->ntot++;
    return;
  }
  int ntab = ht->ntab[jj], hole = -1;
  for (int i = 0; i < ntab; i++) {
    char *ck = ht->keys[jj][i];
    if (ck == nullptr) {
      if (hole < 0) hole = i;
    } else if (strcmp(key, ck) == 0) {
      if (vtkill && ht->values[jj][i] != nullptr) free(ht->values[jj][i]);
      ht->values[jj][i] = vpt;
      free(key);
      return;
    }
  }
  if (hole >= 0) {
    ht->keys[jj][hole] = key;
    ht->values[jj][hole] = vpt;
    ht->ntot++;
    return;
  }
  ht->values[jj] = (void **)xrealloc(ht->values[jj], sizeof(void *) * (ntab + 3));
  ht->keys[jj] = (char **)xrealloc(ht->keys[jj], sizeof(char *) * (ntab + 3));
  ht->values[jj][ntab] = vpt;
  ht->keys[jj][ntab] = key;
  for (int i = ntab + 1; i < ntab + 3; i++) {
    ht->values[jj][i] = nullptr;
    ht->keys[jj][i] = nullptr;
  }
  ht->ntab[jj] = ntab + 3;
  ht->ntot++;
}

void Htable_remove(const char *str, Htable *ht) {
  if (str == nullptr || ht == nullptr || ht->ntot == 0) return;
  unsigned int jj = hashkey(str) % (unsigned int)ht->nslot;
  char **keys = ht->keys[jj];
  if (keys == nullptr) return;
  for (int i = 0; i < ht->ntab[jj]; i++) {
    if (keys[i] != nullptr && strcmp(str, keys[i]) == 0) {
      free(keys[i]);
      keys[i] = nullptr;
      if (vtkill && ht->values[jj][i] != nullptr) free(ht->values[jj][i]);
      ht->values[jj][i] = nullptr;
      ht->ntot--;
      return;
    }
  }
}

void Htable_profile(const char *str, Htable *ht) {
  printf("\n----- Htable profile: %s\n", str ? str : "");
  if (ht == nullptr) {
    printf("++ EMPTY ++\n");
    fflush(stdout);
    return;
  }
  printf("Rows=%d  Ntot=%d\n", ht->nslot, ht->ntot);
  for (int jj = 0; jj < ht->nslot; jj++) {
    printf(" #%05d: ", jj);
    if (ht->values[jj] == nullptr) {
      printf("++ EMPTY ++\n");
      continue;
    }
    int nn = 0;
    for (int i = 0; i < ht->ntab[jj]; i++) {
      if (ht->keys[jj][i] != nullptr) {
        printf("*");
        nn++;
      } else {
        printf(".");
      }
    }
    printf(" [ntab=%d nn=%d]\n", ht->ntab[jj], nn);
  }
  fflush(stdout);
}

void Htable_subsume(Htable *htold, Htable *htnew) {
  if (htold == nullptr || htold->ntot == 0 || htnew == nullptr) return;
  for (int jj = 0; jj < htold->nslot; jj++) {
    if (htold->values[jj] == nullptr) continue;
    for (int i = 0; i < htold->ntab[jj]; i++)
      if (htold->keys[jj][i] != nullptr) Htable_add(htold->keys[jj][i], htold->values[jj][i], htnew);
  }
}

void Htable_resize(int newlen, Htable *ht) {
  if (ht == nullptr) return;
  if (newlen == 0) {
    if (ht->ntot <= 131 * ht->nslot) return;
    newlen = ht->ntot / 37;
  }
  // Values move to the new table; they must not be released on the way.
  int save = vtkill;
  vtkill = 0;
  Htable *hn = Htable_new(newlen);
  Htable_subsume(ht, hn);
  for (int jj = 0; jj < ht->nslot; jj++) {
    if (ht->keys[jj] != nullptr) {
      for (int i = 0; i < ht->ntab[jj]; i++) free(ht->keys[jj][i]);
      free(ht->keys[jj]);
    }
    free(ht->values[jj]);
  }
  free(ht->values);
  free(ht->keys);
  free(ht->ntab);
  *ht = *hn;
  free(hn);
  vtkill = save;
}
