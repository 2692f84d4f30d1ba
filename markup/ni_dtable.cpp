/*
 * Keeps pairs of texts in two hash tables, one keyed by the first text and one by the second, so
 * that a pair can be looked up from either side. The values in both are strdup copies owned by the
 * table, and lookups hand out those copies themselves. The text form goes through a data element
 * with two String columns: the listed pairs fill the columns for writing, and the rows read back
 * are added one at a time to a fresh table.
 */
#include "markup/ni_dtable.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_read.h"
#include "markup/ni_write.h"
#include "runtime/messages.h"

Dtable *Dtable_new(int len) {
  Dtable *dt = (Dtable *)calloc(1, sizeof(Dtable));
  if (dt == nullptr) ORNU_fatal_stop("Dtable_new", "out of memory for a two-way table");
  dt->forward = Htable_new(len);
  dt->backward = Htable_new(len);
  return dt;
}

void Dtable_destroy(Dtable *dt) {
  if (dt == nullptr) return;
  // The switch is not tied to one table, so it is on only around these two calls and goes back to
  // 0 before other tables are destroyed.
  Htable_set_free_values(1);
  Htable_destroy(dt->forward);
  Htable_destroy(dt->backward);
  Htable_set_free_values(0);
  free(dt);
}

void Dtable_add_pair(const char *str_a, const char *str_b, Dtable *dt) {
  if (str_a == nullptr || str_b == nullptr || dt == nullptr) return;
  // Fetched before Htable_add puts the new copy in place, since afterwards the table no longer
  // leads to the old one.
  char *old_b = (char *)Htable_find(str_a, dt->forward);
  Htable_add(str_a, strdup(str_b), dt->forward);
  free(old_b);  // the replaced copy belongs to the table and is dropped here
  Htable_add(str_b, strdup(str_a), dt->backward);
}

char *Dtable_find_forward(const char *str_a, Dtable *dt) {
  return (dt == nullptr || str_a == nullptr) ? nullptr : (char *)Htable_find(str_a, dt->forward);
}

char *Dtable_find_backward(const char *str_b, Dtable *dt) {
  return (dt == nullptr || str_b == nullptr) ? nullptr : (char *)Htable_find(str_b, dt->backward);
}

void Dtable_remove_forward(const char *str_a, Dtable *dt) {
  if (dt == nullptr || str_a == nullptr) return;
  char *str_b = Dtable_find_forward(str_a, dt);
  if (str_b == nullptr) return;
  // Both owned copies are looked up while the two entries still exist; they are freed last,
  // because str_a may itself be a text that a lookup returned.
  char *str_aa = Dtable_find_backward(str_b, dt);
  std::string bkey = str_b;  // the key text must outlive the removals
  Htable_remove(str_a, dt->forward);
  Htable_remove(bkey.c_str(), dt->backward);
  free(str_b);
  free(str_aa);
}

void Dtable_remove_backward(const char *str_b, Dtable *dt) {
  if (dt == nullptr || str_b == nullptr) return;
  char *str_a = Dtable_find_backward(str_b, dt);
  if (str_a == nullptr) return;
  char *str_bb = Dtable_find_forward(str_a, dt);
  std::string akey = str_a;
  Htable_remove(str_b, dt->backward);
  Htable_remove(akey.c_str(), dt->forward);
  free(str_a);
  free(str_bb);
}

int Dtable_list_pairs(Dtable *dt, char ***list_a, char ***list_b) {
  if (dt == nullptr || list_a == nullptr || list_b == nullptr) return 0;
  Htable *ht = dt->forward;
  int nn = ht->ntot;
  if (nn == 0) {
    *list_a = *list_b = nullptr;
    return 0;
  }
  char **la = (char **)calloc((size_t)nn, sizeof(char *));
  char **lb = (char **)calloc((size_t)nn, sizeof(char *));
  int k = 0;
  // Pairs come out in slot order, not in the order they were added. The tests on k keep the writes
  // inside the nn entries allocated above.
  for (int jj = 0; jj < ht->nslot && k < nn; jj++) {
    if (ht->keys[jj] == nullptr) continue;
    for (int i = 0; i < ht->ntab[jj] && k < nn; i++) {
      if (ht->keys[jj][i] == nullptr) continue;
      la[k] = ht->keys[jj][i];
      lb[k] = (char *)ht->values[jj][i];
      k++;
    }
  }
  *list_a = la;
  *list_b = lb;
  return k;
}

// Returns a malloc'ed text that the caller frees, or null when the table is null or holds no
// pairs.
char *Dtable_to_zarl_text(Dtable *dt, const char *dtname) {
  char **la = nullptr, **lb = nullptr;
  int nn = Dtable_list_pairs(dt, &la, &lb);
  if (nn <= 0) return nullptr;
  NI_element *nel = NI_new_data_element((dtname && *dtname) ? dtname : "Dtable", nn);
  NI_add_column(nel, NI_STRING, la);
  NI_add_column(nel, NI_STRING, lb);
  free(la);
  free(lb);
  NI_stream ns = NI_stream_open("str:", "w");
  NI_write_element(ns, nel, NI_TEXT_MODE);
  NI_free_element(nel);
  // The text is copied out before NI_stream_close, as the buffer belongs to the stream.
  std::string s = NI_stream_getbuf(ns) ? NI_stream_getbuf(ns) : "";
  NI_stream_close(ns);
  size_t e = s.size();
  while (e > 1 && isspace((unsigned char)s[e - 1])) e--;
  s.resize(e);
  char *out = (char *)malloc(s.size() + 1);
  if (out) memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

Dtable *Dtable_from_zarl_text(const char *txt) {
  if (txt == nullptr) return nullptr;
  void *nini = NI_read_element_fromstring(txt);
  if (nini == nullptr) return nullptr;
  if (NI_element_type(nini) != NI_ELEMENT_TYPE) {
    NI_free_element(nini);
    return nullptr;
  }
  NI_element *nel = (NI_element *)nini;
  // Two filled String columns are the least that can form pairs; columns after the second are
  // ignored.
  if (nel->vec_len <= 0 || nel->vec_filled <= 0 || nel->vec_num < 2 || nel->vec == nullptr ||
      nel->vec_type[0] != NI_STRING || nel->vec_type[1] != NI_STRING || nel->vec[0] == nullptr ||
      nel->vec[1] == nullptr) {
    NI_free_element(nel);
    return nullptr;
  }
  int nn = nel->vec_filled;
  if (nn > nel->vec_len) nn = nel->vec_len;
  // The table length grows with the square root of the pair count, is at least 7 and is made odd
  // by the last bit: 100 pairs give sqrt(201), rounded to 14, then 15; 10 pairs give 5, raised to
  // 7.
  int x = (int)nearbyint(sqrt(2.0 * nn + 1.0));
  int s = (x < 7) ? 7 : (x | 1);
  Dtable *dt = Dtable_new(s);
  char **ca = (char **)nel->vec[0], **cb = (char **)nel->vec[1];
  // A row with a null on either side is skipped. When a first text repeats, the later row replaces
  // its forward entry.
  for (int i = 0; i < nn; i++)
    if (ca[i] != nullptr && cb[i] != nullptr) Dtable_add_pair(ca[i], cb[i], dt);
  NI_free_element(nel);
  return dt;
}
