/*
 * Keeps a datablock's attributes in an array of slots that grows by eight, and searches lists of
 * strings. Lookups scan the slots in order and pass over erased ones; storing replaces a slot of
 * the same name, else reuses an erased slot, else appends. Names and values are heap copies owned
 * through the datablock's kill list, so storing registers them there and erasing releases them
 * there. The pointers that lookups return lead into the array and go stale when a later store
 * makes it grow.
 */
#include "dataset/attributes.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "dataset/disk_internal.h"
#include "runtime/internal_error.h"
#include "runtime/messages.h"
#include "runtime/number_text.h"
#include "runtime/trace.h"

namespace {

// The cast turns a negative type into a huge number, so one comparison rejects both erased slots
// and codes above 2.
inline bool live_type(int t) { return static_cast<unsigned>(t) <= 2u; }

// Releases a pointer owned through the datablock's kill list.
void kill_ptr(THD_DATABLOCK *blk, void *p) {
  if (p != nullptr) THD_kill_one(&blk->kill_list, p);
}

// Ints and floats take four bytes each, string characters one: a count of 5 means 20 bytes or 5.
size_t value_bytes(int type, int count) {
  return type == ATR_STRING_TYPE ? static_cast<size_t>(count) : 4u * static_cast<size_t>(count);
}

}  // namespace

THD_ATR *THD_find_atr(THD_DATABLOCK *blk, const char *name) {
  if (!ISVALID_DATABLOCK(blk)) ORNU_fatal_stop_internal("Illegal block type in THD_find_atr");
  if (blk->natr == 0 || blk->atr == nullptr || name == nullptr) return nullptr;
  for (int i = 0; i < blk->natr; i++) {
    THD_ATR *a = &blk->atr[i];
    if (!live_type(a->type) || a->name == nullptr) continue;
    if (strcmp(a->name, name) == 0) return a;
  }
  return nullptr;
}

// Only the first live slot with this name is looked at. If it has another type the result is null,
// even if a later slot of the same name would fit, which can happen because the file reader
// appends without looking for duplicates.
static THD_ATR *find_typed(THD_DATABLOCK *blk, const char *name, int type) {
  THD_ATR *a = THD_find_atr(blk, name);
  return (a != nullptr && a->type == type) ? a : nullptr;
}
THD_ATR *THD_find_float_atr(THD_DATABLOCK *blk, const char *name) { return find_typed(blk, name, ATR_FLOAT_TYPE); }
THD_ATR *THD_find_int_atr(THD_DATABLOCK *blk, const char *name) { return find_typed(blk, name, ATR_INT_TYPE); }
THD_ATR *THD_find_char_atr(THD_DATABLOCK *blk, const char *name) { return find_typed(blk, name, ATR_STRING_TYPE); }

// The old name and values are released before the new ones are copied, so neither name nor ar may
// point into the attribute being replaced.
void THD_set_atr(THD_DATABLOCK *blk, const char *name, int atype, int acount, const void *ar) {
  if (!ISVALID_DATABLOCK(blk)) ORNU_fatal_stop_internal("Illegal block type in THD_set_atr");
  if (name == nullptr || acount < 0 || ar == nullptr)
    ORNU_fatal_stop_internal("Illegal input data in THD_set_atr");
  // A count of 0 does not erase: an attribute already stored under this name stays as it is.
  if (acount == 0) return;
  if (!live_type(atype)) return;

  THD_ATR *slot = THD_find_atr(blk, name);
  if (slot != nullptr) {
    kill_ptr(blk, slot->name);
    kill_ptr(blk, slot->vals);
    slot->name = nullptr;
    slot->vals = nullptr;
  } else {
    int ind = blk->natr;
    for (int i = 0; i < blk->natr; i++) {
      // The first erased slot is taken before the list is lengthened, so repeated erasing and
      // setting does not make it grow.
      if (blk->atr != nullptr && blk->atr[i].type < 0) {
        ind = i;
        break;
      }
    }
    // True only when nothing was erased and the array is full. With 8 of 8 slots in use, ind is 8,
    // the array grows to 16 and natr becomes 9.
    if (ind == blk->natr_alloc) {
      int nalloc = blk->natr_alloc + 8;
      auto *na = static_cast<THD_ATR *>(realloc(blk->atr, sizeof(THD_ATR) * static_cast<size_t>(nalloc)));
      if (na == nullptr) ORNU_fatal_stop("THD_set_atr", "out of memory");
      for (int i = blk->natr_alloc; i < nalloc; i++) {
        na[i].type = ATR_ERASED_TYPE;
        na[i].name = nullptr;
        na[i].nin = 0;
        na[i].vals = nullptr;
      }
      blk->atr = na;
      blk->natr_alloc = nalloc;
    }
    if (ind == blk->natr) blk->natr++;
    slot = &blk->atr[ind];
  }

  size_t nb = value_bytes(atype, acount);
  char *nm = strdup(name);
  void *vals = malloc(nb);
  if (nm == nullptr || vals == nullptr) ORNU_fatal_stop("THD_set_atr", "out of memory");
  memcpy(vals, ar, nb);
  // The count must include the terminator: "none" with 5 is kept whole, with 4 it would become
  // "non".
  if (atype == ATR_STRING_TYPE) static_cast<char *>(vals)[acount - 1] = '\0';
  slot->type = atype;
  slot->name = nm;
  slot->nin = acount;
  slot->vals = vals;
  THD_kill_add(&blk->kill_list, nm);
  THD_kill_add(&blk->kill_list, vals);
}

void THD_set_float_atr(THD_DATABLOCK *blk, const char *name, int n, const float *fl) {
  THD_set_atr(blk, name, ATR_FLOAT_TYPE, n, fl);
}
void THD_set_int_atr(THD_DATABLOCK *blk, const char *name, int n, const int *in) {
  THD_set_atr(blk, name, ATR_INT_TYPE, n, in);
}
void THD_set_char_atr(THD_DATABLOCK *blk, const char *name, int n, const char *str) {
  THD_set_atr(blk, name, ATR_STRING_TYPE, n, str);
}

// The slot stays where it is and natr does not change, so the indexes of the other attributes
// remain valid during a loop over the list.
void THD_erase_one_atr(THD_DATABLOCK *blk, const char *name) {
  if (!ISVALID_DATABLOCK(blk) || name == nullptr || blk->natr == 0 || blk->atr == nullptr) return;
  THD_ATR *a = THD_find_atr(blk, name);
  if (a == nullptr) return;
  kill_ptr(blk, a->name);
  kill_ptr(blk, a->vals);
  a->name = nullptr;
  a->vals = nullptr;
  a->type = ATR_ERASED_TYPE;
}

void THD_erase_all_atr(THD_DATABLOCK *blk) {
  if (!ISVALID_DATABLOCK(blk) || blk->natr == 0 || blk->atr == nullptr) return;
  for (int i = 0; i < blk->natr; i++) {
    THD_ATR *a = &blk->atr[i];
    if (live_type(a->type)) {
      kill_ptr(blk, a->name);
      kill_ptr(blk, a->vals);
    }
    a->name = nullptr;
    a->vals = nullptr;
    a->type = ATR_ERASED_TYPE;
  }
  // The slot array and natr_alloc are kept, and later stores fill the array again from the start.
  blk->natr = 0;
}

// The copy is on no kill list, so it outlives the datablock it came from. A missing name becomes
// an empty string, and at least one byte is allocated for the values.
THD_ATR *THD_copy_atr(const THD_ATR *atr) {
  if (atr == nullptr || !live_type(atr->type)) return nullptr;
  auto *c = static_cast<THD_ATR *>(calloc(1, sizeof(THD_ATR)));
  if (c == nullptr) return nullptr;
  c->type = atr->type;
  c->name = strdup(atr->name != nullptr ? atr->name : "");
  c->nin = atr->nin;
  size_t nb = value_bytes(atr->type, atr->nin > 0 ? atr->nin : 0);
  c->vals = malloc(nb > 0 ? nb : 1);
  if (atr->vals != nullptr && nb > 0) memcpy(c->vals, atr->vals, nb);
  return c;
}

void THD_free_atr(THD_ATR *atr) {
  if (atr == nullptr) return;
  free(atr->name);
  free(atr->vals);
  free(atr);
}

void THD_insert_atr(THD_DATABLOCK *blk, const THD_ATR *atr) {
  if (!ISVALID_DATABLOCK(blk) || atr == nullptr || !live_type(atr->type)) return;
  // Storing copies the values, so the source keeps its own. A live attribute without name or
  // values stops the program there.
  THD_set_atr(blk, atr->name, atr->type, atr->nin, atr->vals);
}

// Copies from d2 into d1, replacing tables of the same name. The result is 1 even when d2 has
// neither table; 0 means only that a datablock was invalid.
int THD_copy_labeltable_atr(THD_DATABLOCK *d1, THD_DATABLOCK *d2) {
  if (!ISVALID_DATABLOCK(d1) || !ISVALID_DATABLOCK(d2)) return 0;
  for (const char *nm : {"VALUE_LABEL_DTABLE", "ATLAS_LABEL_TABLE"}) {
    THD_ATR *a = THD_find_atr(d2, nm);
    if (a != nullptr) THD_insert_atr(d1, a);
  }
  return 1;
}

void THD_anonymize_dset(THD_3DIM_DATASET *dset) {
  ENTRY("THD_anonymize_dset");
  if (!ISVALID_DSET(dset)) EXRETURN;
  THD_DATABLOCK *blk = dset->dblk;
  if (blk->natr == 0) EXRETURN;
  for (int i = 0; i < blk->natr; i++) {
    THD_ATR *a = &blk->atr[i];
    if (!live_type(a->type) || a->name == nullptr || a->name[0] == '\0') continue;
    // Matches anywhere in the name, so DATASET_NAME is erased here too and then stored again as
    // "none" below.
    if (strstr(a->name, "NOTE") != nullptr || strstr(a->name, "_NAME") != nullptr) {
      std::string nm = a->name;  // the erase releases the name
      THD_erase_one_atr(blk, nm.c_str());
    }
  }
  // The 5 counts the four letters and the terminator. A datablock without attributes has already
  // returned, so it does not gain these entries.
  THD_set_char_atr(blk, "LABEL_1", 5, "none");
  THD_set_char_atr(blk, "LABEL_2", 5, "none");
  THD_set_char_atr(blk, "DATASET_NAME", 5, "none");
  THD_erase_one_atr(blk, "BRICK_KEYWORDS");
  THD_erase_one_atr(blk, "DATASET_KEYWORDS");
  EXRETURN;
}

// ---- string-list searches

static int sarr_search(THD_STRING_LIST *sar, const char *str, int start, int ci, bool substring) {
  if (sar == nullptr || str == nullptr) return -1;
  // Also covers an empty list, where a start of 0 is already past the end. To find further
  // matches, call again with the last hit plus one; a negative start means 0.
  if (start >= sar->num) return -1;
  if (start < 0) start = 0;
  for (int i = start; i < sar->num; i++) {
    const char *e = sar->ar[i];
    if (e == nullptr) continue;
    bool ok;
    if (substring)
      ok = ci ? ORNU_strcasestr(e, str) != nullptr : strstr(e, str) != nullptr;
    else
      ok = ci ? strcasecmp(e, str) == 0 : strcmp(e, str) == 0;
    if (ok) return i;
  }
  return -1;
}

int THD_sarr_find(THD_STRING_LIST *sar, const char *str, int ci) { return sarr_search(sar, str, 0, ci, false); }
int THD_sarr_find_from(THD_STRING_LIST *sar, const char *str, int start, int ci) {
  return sarr_search(sar, str, start, ci, false);
}
int THD_sarr_find_substring(THD_STRING_LIST *sar, const char *str, int ci) {
  return sarr_search(sar, str, 0, ci, true);
}
int THD_sarr_find_substring_from(THD_STRING_LIST *sar, const char *str, int start, int ci) {
  return sarr_search(sar, str, start, ci, true);
}
