/*
 * Creates, frees and edits the three kinds of markup record: data elements, groups and processing
 * instructions. Callers pass untyped pointers, and NI_element_type reads the tag at the start of
 * the record to choose the branch, so an unknown tag or a null pointer ends in a no-op, a null or
 * a zero. Attribute functions share one path through attr_ref, which hides the kind of record
 * behind pointers to its attribute fields. Groups own their parts: freeing a group frees the tree
 * below it, while searches return pointers to parts that stay in the group.
 */
#include "markup/ni_element.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Attribute arrays of any record kind.
struct AttrRef {
  // These point at the record's own fields, not at copies, so that a reallocated array or a
  // changed count lands in the record itself.
  int *num;
  char ***name;
  char ***value;
};

// Returns false and leaves r unset when nini is not a known record, so callers must test the
// result before using r.
bool attr_ref(const void *nini, AttrRef &r) {
  switch (NI_element_type(nini)) {
    case NI_ELEMENT_TYPE: {
      NI_element *e = (NI_element *)nini;
      r = {&e->attr_num, &e->attr_name, &e->attr_value};
      return true;
    }
    case NI_GROUP_TYPE: {
      NI_group *g = (NI_group *)nini;
      r = {&g->attr_num, &g->attr_name, &g->attr_value};
      return true;
    }
    case NI_PROCINS_TYPE: {
      NI_procinst *p = (NI_procinst *)nini;
      r = {&p->attr_num, &p->attr_name, &p->attr_value};
      return true;
    }
  }
  return false;
}

// Names and values are parallel arrays of n entries; either array may be null.
void free_attrs(int n, char **nm, char **val) {
  for (int i = 0; i < n; i++) {
    if (nm) NI_free(nm[i]);
    if (val) NI_free(val[i]);
  }
  NI_free(nm);
  NI_free(val);
}

void free_texts(int n, char **t) {
  if (t == nullptr) return;
  for (int i = 0; i < n; i++) NI_free(t[i]);
  NI_free(t);
}

// Stands in for an attribute whose value pointer is null, so that a null result from the lookup
// means only that the attribute is absent. It is static storage and must not be freed.
char empty_text[1] = "";

// Walks depth first: a matching group is listed before the matches inside it, and its parts are
// searched whether or not its own name matched. The starting group is not tested against enam.
void search(const NI_group *ngr, const char *enam, bool deep, std::vector<void *> &out) {
  for (int i = 0; i < ngr->part_num; i++) {
    void *p = ngr->part[i];
    if (p == nullptr) continue;
    int tt = NI_element_type(p);
    if (tt < 0) continue;
    const char *nm = NI_element_name(p);
    if (nm != nullptr && strcmp(nm, enam) == 0) out.push_back(p);
    if (deep && tt == NI_GROUP_TYPE) search((const NI_group *)p, enam, deep, out);
  }
}

// On a result of 0 *nipt is left as it was, so callers must go by the count. Otherwise the caller
// frees the array but not the records in it, which still belong to their groups.
int search_group(const NI_group *ngr, const char *enam, void ***nipt, bool deep) {
  if (NI_element_type(ngr) != NI_GROUP_TYPE || enam == nullptr || *enam == '\0' || nipt == nullptr) return 0;
  std::vector<void *> out;
  search(ngr, enam, deep, out);
  if (out.empty()) return 0;
  void **arr = NI_malloc(void *, sizeof(void *) * out.size());
  memcpy(arr, out.data(), sizeof(void *) * out.size());
  *nipt = arr;
  return (int)out.size();
}
}  // namespace

// Relies on the record kinds having their int type as the first member. Other values give -1, but
// the pointer must still lead to at least sizeof(int) readable bytes.
int NI_element_type(const void *nini) {
  if (nini == nullptr) return -1;
  int t;
  memcpy(&t, nini, sizeof t);
  return (t == NI_ELEMENT_TYPE || t == NI_GROUP_TYPE || t == NI_PROCINS_TYPE) ? t : -1;
}

char *NI_element_name(const void *nini) {
  switch (NI_element_type(nini)) {
    case NI_ELEMENT_TYPE: return ((const NI_element *)nini)->name;
    case NI_GROUP_TYPE: return ((const NI_group *)nini)->name;
    case NI_PROCINS_TYPE: return ((const NI_procinst *)nini)->name;
  }
  return nullptr;
}

// The fields not set here, such as attr_num and vec, are read by later code, so NI_new has to hand
// back cleared memory.
NI_element *NI_new_data_element(const char *name, int veclen) {
  if (name == nullptr || *name == '\0' || veclen < 0) return nullptr;
  NI_element *nel = NI_new(NI_element);
  nel->type = NI_ELEMENT_TYPE;
  nel->out_mode = -1;
  nel->name = NI_strdup(name);
  nel->vec_len = nel->vec_filled = veclen;
  // A length of 5 gives rank 1 with the single axis length 5; a length of 0 leaves the element
  // without axes.
  if (veclen > 0) {
    nel->vec_rank = 1;
    nel->vec_axis_len = NI_malloc(int, sizeof(int));
    nel->vec_axis_len[0] = veclen;
  }
  return nel;
}

NI_group *NI_new_group_element(void) {
  NI_group *ngr = NI_new(NI_group);
  ngr->type = NI_GROUP_TYPE;
  ngr->out_mode = -1;
  return ngr;
}

NI_procinst *NI_new_processing_instruction(const char *name) {
  if (name == nullptr || *name == '\0') return nullptr;
  NI_procinst *npi = NI_new(NI_procinst);
  npi->type = NI_PROCINS_TYPE;
  npi->name = NI_strdup(name);
  return npi;
}

void NI_rename_group(NI_group *ngr, const char *nam) {
  if (NI_element_type(ngr) != NI_GROUP_TYPE) return;
  NI_free(ngr->name);
  ngr->name = NI_strdup(nam);
}

// Releases the record with what it owns, so pointers got earlier from NI_element_name or
// NI_get_attribute are dead afterwards.
void NI_free_element(void *nini) {
  switch (NI_element_type(nini)) {
    case NI_ELEMENT_TYPE: {
      NI_element *nel = (NI_element *)nini;
      NI_free(nel->name);
      free_attrs(nel->attr_num, nel->attr_name, nel->attr_value);
      // Columns go before vec_type, because the type code of a column tells release_column what
      // its rows hold. The count is vec_len, not vec_filled.
      if (nel->vec != nullptr)
        for (int i = 0; i < nel->vec_num; i++)
          release_column(NI_rowtype_by_code(nel->vec_type ? nel->vec_type[i] : -1), nel->vec_len, nel->vec[i]);
      NI_free(nel->vec_type);
      NI_free(nel->vec);
      NI_free(nel->vec_axis_len);
      NI_free(nel->vec_axis_delta);
      NI_free(nel->vec_axis_origin);
      free_texts(nel->vec_rank, nel->vec_axis_unit);
      free_texts(nel->vec_rank, nel->vec_axis_label);
      free_texts(nel->vec_num, nel->vec_label);
      NI_free(nel->title);
      NI_free(nel);
    } break;
    case NI_GROUP_TYPE: {
      NI_group *ngr = (NI_group *)nini;
      free_attrs(ngr->attr_num, ngr->attr_name, ngr->attr_value);
      // Each part is freed through the same function, so nested groups are released from the
      // bottom up.
      if (ngr->part != nullptr)
        for (int i = 0; i < ngr->part_num; i++) NI_free_element(ngr->part[i]);
      NI_free(ngr->part_typ);
      NI_free(ngr->part);
      NI_free(ngr->name);
      NI_free(ngr);
    } break;
    case NI_PROCINS_TYPE: {
      NI_procinst *npi = (NI_procinst *)nini;
      free_attrs(npi->attr_num, npi->attr_name, npi->attr_value);
      NI_free(npi->name);
      NI_free(npi);
    } break;
  }
}

// Drops the column data but keeps the name, attributes, vec_type and vec_len. Groups pass the call
// on to their parts; processing instructions have no columns and are left alone.
void NI_free_element_data(void *nini) {
  switch (NI_element_type(nini)) {
    case NI_ELEMENT_TYPE: {
      NI_element *nel = (NI_element *)nini;
      if (nel->vec == nullptr) return;
      for (int i = 0; i < nel->vec_num; i++)
        release_column(NI_rowtype_by_code(nel->vec_type ? nel->vec_type[i] : -1), nel->vec_len, nel->vec[i]);
      NI_free(nel->vec);
      // The null marks the data as gone: a second call returns early, and NI_free_element skips
      // the columns although vec_num still counts them.
      nel->vec = nullptr;
    } break;
    case NI_GROUP_TYPE: {
      NI_group *ngr = (NI_group *)nini;
      for (int i = 0; i < ngr->part_num; i++) NI_free_element_data(ngr->part[i]);
    } break;
  }
}

// Attribute names are unique under strcmp: an existing name has its value replaced in place, and a
// new one is appended, growing both arrays by one entry.
void NI_set_attribute(void *nini, const char *attr, const char *val) {
  AttrRef r;
  if (attr == nullptr || *attr == '\0' || !attr_ref(nini, r)) return;
  for (int i = 0; i < *r.num; i++) {
    if (strcmp((*r.name)[i], attr) == 0) {
      NI_free((*r.name)[i]);
      NI_free((*r.value)[i]);
      (*r.name)[i] = NI_strdup(attr);
      (*r.value)[i] = NI_strdup(val);
      return;
    }
  }
  int n = *r.num;
  *r.name = NI_realloc(*r.name, char *, sizeof(char *) * (n + 1));
  *r.value = NI_realloc(*r.value, char *, sizeof(char *) * (n + 1));
  (*r.name)[n] = NI_strdup(attr);
  (*r.value)[n] = NI_strdup(val);
  *r.num = n + 1;
}

// Finds the first attribute for which cmp returns 0, with the stored name as its first argument.
// The result is the record's own text and lasts until that attribute is set again or removed, or
// the record is freed.
char *NI_get_attribute_cmp(const void *nini, const char *attr, int (*cmp)(const char *, const char *)) {
  AttrRef r;
  if (attr == nullptr || *attr == '\0' || cmp == nullptr || !attr_ref(nini, r)) return nullptr;
  for (int i = 0; i < *r.num; i++) {
    if ((*r.name)[i] != nullptr && cmp((*r.name)[i], attr) == 0) {
      char *v = (*r.value)[i];
      return v ? v : empty_text;
    }
  }
  return nullptr;
}

char *NI_get_attribute(const void *nini, const char *attr) { return NI_get_attribute_cmp(nini, attr, strcmp); }

// Names that differ only in case can coexist, since NI_set_attribute compares exactly; the one
// stored first wins here.
char *NI_get_attribute_nocase(const void *nini, const char *attr) {
  return NI_get_attribute_cmp(nini, attr, strcasecmp);
}

// The last attribute moves into the gap, so the order is not kept: removing a from a, b, c leaves
// c, b.
void NI_remove_attribute(void *nini, const char *attr) {
  AttrRef r;
  if (attr == nullptr || *attr == '\0' || !attr_ref(nini, r)) return;
  int n = *r.num;
  for (int i = 0; i < n; i++) {
    if (strcmp((*r.name)[i], attr) == 0) {
      NI_free((*r.name)[i]);
      NI_free((*r.value)[i]);
      (*r.name)[i] = (*r.name)[n - 1];
      (*r.value)[i] = (*r.value)[n - 1];
      *r.num = n - 1;
      // The last removal frees the arrays and nulls them instead of reallocating to size zero, so
      // a later NI_set_attribute starts again from null pointers.
      if (n - 1 == 0) {
        NI_free(*r.name);
        NI_free(*r.value);
        *r.name = *r.value = nullptr;
      } else {
        *r.name = NI_realloc(*r.name, char *, sizeof(char *) * (n - 1));
        *r.value = NI_realloc(*r.value, char *, sizeof(char *) * (n - 1));
      }
      return;
    }
  }
}

// Makes separate copies of names and values, so either record can be freed first. The target must
// be of the same kind and have no attributes; otherwise a message is printed and nothing changes.
void NI_copy_all_attributes(const void *nisrc, void *nitrg) {
  AttrRef s, t;
  if (!attr_ref(nisrc, s) || !attr_ref(nitrg, t)) return;
  if (NI_element_type(nisrc) != NI_element_type(nitrg)) {
    fprintf(stderr, "Error NI_copy_all_attributes:\nSrc and trg elements must have same type.\n");
    return;
  }
  if (*t.num != 0) {
    fprintf(stderr, "Error NI_copy_all_attributes:\nMust have no attributes in target element.\n");
    return;
  }
  int n = *s.num;
  if (n <= 0) return;
  *t.name = NI_malloc(char *, sizeof(char *) * n);
  *t.value = NI_malloc(char *, sizeof(char *) * n);
  for (int i = 0; i < n; i++) {
    (*t.name)[i] = NI_strdup((*s.name)[i]);
    (*t.value)[i] = NI_strdup((*s.value)[i]);
  }
  *t.num = n;
}

// The group takes over the record and will free it, so a record may be added once and to one group
// only.
void NI_add_to_group(NI_group *ngr, void *nini) {
  if (NI_element_type(ngr) != NI_GROUP_TYPE) return;
  int tt = NI_element_type(nini);
  if (tt < 0) return;
  int n = ngr->part_num;
  ngr->part_typ = NI_realloc(ngr->part_typ, int, sizeof(int) * (n + 1));
  ngr->part = NI_realloc(ngr->part, void *, sizeof(void *) * (n + 1));
  ngr->part_typ[n] = tt;
  ngr->part[n] = nini;
  ngr->part_num = n + 1;
}

// Takes the record out without freeing it, which hands ownership back to the caller. Later parts
// move down one place, keeping their order and the match between part and part_typ.
void NI_remove_from_group(NI_group *ngr, void *nini) {
  if (NI_element_type(ngr) != NI_GROUP_TYPE || nini == nullptr) return;
  for (int i = 0; i < ngr->part_num; i++) {
    if (ngr->part[i] == nini) {
      for (int j = i + 1; j < ngr->part_num; j++) {
        ngr->part[j - 1] = ngr->part[j];
        ngr->part_typ[j - 1] = ngr->part_typ[j];
      }
      // The arrays keep their size here; the next NI_add_to_group resizes them from part_num.
      ngr->part_num--;
      return;
    }
  }
}

int NI_search_group_shallow(const NI_group *ngr, const char *enam, void ***nipt) {
  return search_group(ngr, enam, nipt, false);
}

int NI_search_group_deep(const NI_group *ngr, const char *enam, void ***nipt) {
  return search_group(ngr, enam, nipt, true);
}
