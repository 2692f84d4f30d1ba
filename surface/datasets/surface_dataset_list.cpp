/*
 * Keeps datasets in a doubly linked list that owns them, and finds, adds, merges and removes them
 * by id, file name or label. PLIV_FindDset_eng does the plain search and may push messages to the
 * work log; its wrappers and the insert and delete code deal with that log straight after the
 * call. Insertion searches by id first, then perhaps by file name, and either appends the new
 * record or moves its contents into the listed one. Callers must therefore go on with the pointer
 * they get back, not the one they passed.
 */
#include "surface/datasets/surface_dataset_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/string_arrays.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_info.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/work_log.h"

namespace {

// The shared list, set from outside and null until then. Freeing that list through
// PLIV_FreeDsetList clears this pointer.
DList *common_list = nullptr;
int common_replacement = -1;  // -1: not installed

const char kContact[] = "the ORNU developers (ornu-dev list).";

// Destructor given to the list, so that destroying the list also frees the datasets in it.
void free_dset_entry(void *data) { PLIV_FreeDset(static_cast<PLIV_DSET *>(data)); }

// "(nil)" for an absent attribute, as the searches compare it.
std::string attr_or_nil(const PLIV_DSET *dset, const char *name) {
  const char *v = dset->ngr ? NI_get_attribute(dset->ngr, name) : nullptr;
  return v ? v : "(nil)";
}

// Compares addresses, not ids, so a different record with the same id does not count as listed.
bool is_listed_record(DList *list, const PLIV_DSET *dset) {
  for (DListElmt *el = list->head; el != nullptr; el = el->next)
    if (el->data == dset) return true;
  return false;
}

// The text cut to 197 characters.
std::string cut197(const char *fmt, const char *a, const char *b = "", const char *c = "") {
  // 197 characters and the terminating zero; snprintf cuts a longer text, so long file names
  // cannot overrun the buffer.
  char buf[198];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

}  // namespace

DList *PLIV_NewDsetList(void) {
  auto *list = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (list != nullptr) dlist_init(list, free_dset_entry);
  return list;
}

DList *PLIV_FreeDsetList(DList *list) {
  if (list == nullptr) return nullptr;
  // Cleared before the memory goes, or later lookups through the shared pointer would read a freed
  // list.
  if (list == common_list) common_list = nullptr;
  // Destroys the entries through the list's destructor; the header itself came from calloc and is
  // freed separately.
  dlist_destroy(list);
  std::free(list);
  return nullptr;
}

void PLIV_SetCommonDsetList(DList *list) { common_list = list; }
DList *PLIV_CommonDsetList(void) { return common_list; }

// Reduces the input to three states: -5 becomes -1 (not installed), 0 stays 0, and 7 becomes 1.
void PLIV_SetCommonDsetReplacement(int allow) { common_replacement = allow < 0 ? -1 : (allow ? 1 : 0); }
// An installed setting wins; otherwise the environment is read again on each call, so a change
// there takes effect at once.
int PLIV_CommonDsetReplacement(void) {
  return common_replacement >= 0 ? common_replacement : PLIV_AllowDsetReplacement_env();
}

int PLIV_AllowDsetReplacement_env(void) {
  static const char FuncName[] = "PLIV_AllowDsetReplacement_env";
  const char *v = std::getenv("PLIV_AllowDsetReplacement");
  // The comparison is exact, upper case included: "yes" draws the warning and then gets the
  // default of 1, the same answer as an unset variable.
  if (v == nullptr || std::strcmp(v, "YES") == 0) return 1;
  if (std::strcmp(v, "NO") == 0) return 0;
  PLIV_DSET_WARN("Bad value for environment variable PLIV_AllowDsetReplacement\nAssuming default of YES");
  return 1;
}

// Walks from the head and returns the first match, so among several the one nearest the head wins.
// When elp is given it receives the list element as well. Null entries are logged and passed over,
// and records without a group cannot match.
PLIV_DSET *PLIV_FindDset_eng(const char *text, DList *list, DListElmt **elp, const char *criterion) {
  static const char FuncName[] = "PLIV_FindDset_eng";
  if (list == nullptr) {
    PLIV_DSET_ERR("NULL DsetList");
    return nullptr;
  }
  // An empty list is an ordinary miss without a message. It returns before *elp is written, so
  // callers set their element pointer to null beforehand.
  if (list->size == 0) return nullptr;
  if (text == nullptr) {
    PLIV_DSET_ERR("NULL idcode");
    return nullptr;
  }
  if (elp != nullptr) *elp = nullptr;
  // No criterion means search by id. A name that none of the branches below knows matches nothing
  // and gives null.
  const std::string crit = criterion ? criterion : "self_idcode";
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    auto *dset = static_cast<PLIV_DSET *>(el->data);
    if (dset == nullptr) {
      const std::string msg =
          std::string("Unexpected NULL dset element in list!\nPlease report this occurrence to ") + kContact;
      // Queued in the work log instead of printed here, so the calling function decides how to
      // treat it.
      PLIV_PushWorkErrLog("SLP_Err", msg.c_str(), FuncName);
      continue;
    }
    if (dset->ngr == nullptr) continue;
    bool match = false;
    if (crit == "self_idcode") {
      // Found by the id it is named by ("self_idcode" before "idcode"): with
      // two orders a dataset could be listed twice under one id.
      const char *id = PLIV_sdset_id(dset);
      match = id != nullptr && std::strcmp(id, text) == 0;
    } else if (crit == "filename" || crit == "label") {
      // A missing attribute compares as "(nil)", so searching for that text finds the first
      // dataset that lacks the attribute.
      match = attr_or_nil(dset, crit.c_str()) == text;
    } else if (crit == "isGraphDset") {
      // The search text plays no part in this test: the first graph dataset is returned. The text
      // must still be non-null to get past the check above.
      match = PLIV_isGraphDset(dset);
    }
    if (match) {
      if (elp != nullptr) *elp = el;
      return dset;
    }
  }
  return nullptr;
}

PLIV_DSET *PLIV_FindDset_s(const char *idcode, DList *list) { return PLIV_FindDset2_s(idcode, list, nullptr); }

PLIV_DSET *PLIV_FindDset2_s(const char *text, DList *list, const char *criterion) {
  PLIV_DSET *d = PLIV_FindDset_eng(text, list, nullptr, criterion);
  WorkErrLog_s();
  return d;
}

DListElmt *PLIV_FindDsetEl_s(const char *idcode, DList *list) {
  // Stays null when the search fails or stops early, so the return value is null for each kind of
  // miss.
  DListElmt *el = nullptr;
  PLIV_FindDset_eng(idcode, list, &el, nullptr);
  WorkErrLog_s();
  return el;
}

PLIV_DSET *PLIV_FindDset_ns(const char *idcode, DList *list) { return PLIV_FindDset2_ns(idcode, list, nullptr); }

PLIV_DSET *PLIV_FindDset2_ns(const char *text, DList *list, const char *criterion) {
  PLIV_DSET *d = PLIV_FindDset_eng(text, list, nullptr, criterion);
  WorkErrLog_ns();
  return d;
}

DListElmt *PLIV_FindDsetEl_ns(const char *idcode, DList *list) {
  DListElmt *el = nullptr;
  PLIV_FindDset_eng(idcode, list, &el, nullptr);
  WorkErrLog_ns();
  return el;
}

// Looks for the one listed dataset that agrees with dset on at least one of the "|"-joined
// criteria, as in "self_idcode|filename". Unlike PLIV_FindDset_eng it goes through the whole list,
// because a second match makes the answer ambiguous and the result null.
PLIV_DSET *PLIV_FindDsetLoose(const PLIV_DSET *dset, DList *list, const char *criteria) {
  static const char FuncName[] = "PLIV_FindDsetLoose";
  if (list == nullptr) {
    PLIV_DSET_ERR("NULL DsetList");
    return nullptr;
  }
  if (list->size == 0) return nullptr;
  if (dset == nullptr) {
    PLIV_DSET_ERR("NULL dset");
    return nullptr;
  }
  std::vector<std::string> crits;
  if (criteria != nullptr) {
    for (int i = 0;; ++i) {
      // Pieces are fetched by rising index until null marks the end; each is a new text, copied
      // into the vector and freed. Null criteria leave the vector empty, and then nothing matches.
      char *c = PLIV_NI_get_ith_string(criteria, "|", i);
      if (c == nullptr) break;
      crits.emplace_back(c);
      std::free(c);
    }
  }
  const char *my_id = PLIV_sdset_id(dset);
  PLIV_DSET *found = nullptr;
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    auto *cand = static_cast<PLIV_DSET *>(el->data);
    if (cand == nullptr) {
      PLIV_DSET_ERR("Unexpected NULL dset element in list!\nPlease report this occurrence to %s", kContact);
      continue;
    }
    bool match = false;
    for (const std::string &c : crits) {
      if (c == "self_idcode") {
        // The id a dataset is named by ("self_idcode" before "idcode"): with
        // two orders one dataset could be listed twice under one id.
        const char *id = PLIV_sdset_id(cand);
        match = cand->ngr != nullptr && id != nullptr && my_id != nullptr && std::strcmp(id, my_id) == 0;
      } else if (c == "filename" || c == "label") {
        const char *v = cand->ngr ? NI_get_attribute(cand->ngr, c.c_str()) : nullptr;
        // The candidate must really have the attribute. Two datasets that both lack a file name
        // are not taken as equal.
        match = v != nullptr && attr_or_nil(dset, c.c_str()) == v;
      } else {
        PLIV_DSET_ERR("Bad Aux.");
      }
      if (match) break;
    }
    if (!match) continue;
    // The same record listed twice is no conflict; just a different second record is. Both are
    // then shown and the caller gets null, as for no match.
    if (found != nullptr && found != cand) {
      std::fprintf(stderr, "Error %s:\nMore than one dataset found satisfyingcriteria: %s\n", FuncName,
                   criteria ? criteria : "");
      PLIV_ShowDset(cand, 0, stderr);
      PLIV_ShowDset(found, 0, stderr);
      return nullptr;
    }
    found = cand;
  }
  return found;
}

int PLIV_is_ID_4_DSET(const char *idcode, PLIV_DSET **dsetp) {
  if (dsetp != nullptr) *dsetp = nullptr;
  // Without a shared list the answer is simply 0, and *dsetp has already been set to null.
  if (idcode == nullptr || common_list == nullptr) return 0;
  PLIV_DSET *d = PLIV_FindDset_s(idcode, common_list);
  if (d == nullptr) return 0;
  if (dsetp != nullptr) *dsetp = d;
  return 1;
}

// Returns 1 when the dataset is in the list, was merged into a listed one, or is a multi-domain
// dataset without a data element, which is not added. On 0 the caller still has its record, except
// after a failed append, which frees it and sets *dsetp to null.
int PLIV_InsertDsetPointer(PLIV_DSET **dsetp, DList *list, int replace) {
  static const char FuncName[] = "PLIV_InsertDsetPointer";
  if (list == nullptr) {
    PLIV_DSET_ERR("Need Dset List");
    return 0;
  }
  if (dsetp == nullptr || *dsetp == nullptr) {
    PLIV_DSET_ERR("dsetp is NULL");
    return 0;
  }
  PLIV_DSET *dset = *dsetp;
  // This test must come first: the id search below would find the record itself, and the merge
  // would then free the very group it is about to take over.
  if (is_listed_record(list, dset)) return 1;  // already there: nothing to do
  if (dset->dnel == nullptr) {
    if (PLIV_isCIFTIDset(dset)) {
      PLIV_DSET_WARN(
          "As things stand, dset->dnel, and other goodies might be NULLand would cause an error in this function "
          "below.\nFor now I will do nothing and return a positive result\ndepite having done nothing.\nI am pretty "
          "sure we will want the MD dset present in the\nDsetList however.");
      return 1;
    }
    PLIV_DSET_ERR("dset->nel is NULL\nNothing to do");
    return 0;
  }
  const char *id = PLIV_sdset_id(dset);
  if (id == nullptr) {
    PLIV_DSET_ERR("dset has no idcode.\n");
    return 0;
  }

  // An id code listed under another file name: the new dataset gets an id
  // of its own, made from its file name and the old id.
  PLIV_DSET *old = PLIV_FindDset_eng(id, list, nullptr, nullptr);
  WorkErrLog_ns();
  if (old != nullptr) {
    const char *ofn = NI_get_attribute(old->ngr, "filename");
    const char *nfn = NI_get_attribute(dset->ngr, "filename");
    const std::string o = ofn ? ofn : "NULLITY", n = nfn ? nfn : "NULLITY";
    // With file name "b.dset" and id "X1" the text for the new id is "b.dset_X1". The id is
    // fetched again afterwards, since the old pointer may no longer be valid.
    if (o != n) {
      const std::string text = n + "_" + id;
      PLIV_NewDsetID2(dset, text.c_str());
      id = PLIV_sdset_id(dset);
    }
  }
  // Searched again because the id may have changed. A hit now means the same id and file name, or
  // a new id that is itself already listed.
  old = PLIV_FindDset_eng(id, list, nullptr, nullptr);
  WorkErrLog_ns();

  std::string stext;
  if (old != nullptr) {
    const char *nfn = NI_get_attribute(dset->ngr, "filename");
    const char *ofn = NI_get_attribute(old->ngr, "filename");
    stext = cut197("Dset %s has similar idcode (%s) in list as \ndset %s. Trying replacement.\n", nfn ? nfn : "", id,
                   ofn ? ofn : "");
    // An id match is refused when replace is 0, unless PLIV_AllowFilenameDsetMatch is set to yes,
    // which lets the merge go ahead.
    if (!replace && !ORNU_yesenv("PLIV_AllowFilenameDsetMatch")) {
      PLIV_DSET_ERR("%s",
                    cut197("Dset with similar idcode (%s)\nfound in list. \nReplacement option is turned off.\nSet "
                           "'PLIV_AllowDsetReplacement = YES'\nin ~/.plivrc to allow replacement.\n",
                           id)
                        .c_str());
      return 0;
    }
  } else if (replace) {
    // The id is new, but the file may have been loaded before under another id. Several listed
    // datasets with this file name make the search return null, and the new one is then appended.
    old = PLIV_FindDsetLoose(dset, list, "filename");
    if (old != nullptr) {
      if (!ORNU_yesenv("PLIV_AllowFilenameDsetMatch")) {
        PLIV_DSET_WARN(
            "Attempting to load a new dataset with a unique ID\nand a pre-existing name in the list.\nThis causes "
            "trouble unless you are willing to \nreplace pre-existing dataset of the same name.\nIf so, you need to "
            "set the environment variable: \nPLIV_AllowFilenameDsetMatch = YES\nin your ~/.plivrc or ~/.ornurc "
            "files.\n");
        return 0;
      }
      stext =
          "Dset match based on filename, although IDs did not match.\nAllowing replacement per "
          "PLIV_AllowFilenameDsetMatch\nenvironment variable setting.\n";
    }
  }

  if (old != nullptr) {
    if (dset->N_links != 0) {
      // Holders of the new record would be left pointing at freed memory.
      PLIV_DSET_ERR("dset has %d links to it and cannot be merged into the listed dataset", dset->N_links);
      return 0;
    }
    PLIV_DSET_NOTE("%s\n", stext.c_str());
    // The listed record keeps its address and gets new contents, so those who hold a pointer to it
    // stay valid. Its element pointers are cleared before the group is freed, so they never point
    // at freed elements.
    old->dnel = nullptr;
    old->inel = nullptr;
    if (old->ngr != nullptr) NI_free_element(old->ngr);
    old->ngr = dset->ngr;
    old->dnel = dset->dnel;
    old->inel = dset->inel;
    // The parts now belong to the listed record. Without these resets PLIV_FreeDset would be
    // handed a record that still points at them.
    dset->ngr = nullptr;
    dset->dnel = nullptr;
    dset->inel = nullptr;
    PLIV_FreeDset(dset);
    NI_set_attribute(old->dnel, "ResetOverlay_Vecs", "yes");
    *dsetp = old;
    return 1;
  }

  // Appended behind the tail, so list order is the order of insertion and older entries are found
  // first.
  if (dlist_ins_next(list, list->tail, dset) != 0) {
    PLIV_DSET_ERR("Failed to insert dset into list");
    PLIV_FreeDset(dset);
    *dsetp = nullptr;
    return 0;
  }
  return 1;
}

// Removes and frees the dataset and sets *dsetp to null. The entry is looked up by id and must
// then be the very record passed in; on the error returns the list and *dsetp are left as they
// were.
int PLIV_DeleteDsetPointer(PLIV_DSET **dsetp, DList *list) {
  static const char FuncName[] = "PLIV_DeleteDsetPointer";
  if (list == nullptr) {
    PLIV_DSET_ERR("Need Dset List");
    return 0;
  }
  if (dsetp == nullptr || *dsetp == nullptr) {
    PLIV_DSET_ERR("dsetp is NULL");
    return 0;
  }
  PLIV_DSET *dset = *dsetp;
  if (dset->dnel == nullptr) {
    PLIV_DSET_ERR("dset->nel is NULL\nNothing to do");
    return 0;
  }
  const char *id = PLIV_sdset_id(dset);
  if (id == nullptr) {
    PLIV_DSET_ERR("dset has no idcode.\n");
    return 0;
  }
  DListElmt *el = nullptr;
  PLIV_FindDset_eng(id, list, &el, nullptr);
  WorkErrLog_ns();
  if (el == nullptr) {
    // Absence counts as success, but nothing is freed: the record stays with the caller and *dsetp
    // keeps its value.
    PLIV_DSET_NOTE("No dset with idcode %s in list; nothing deleted.", id);
    return 1;
  }
  // Compared before removal, so that a different record under the same id
  // stays listed instead of being lost.
  if (el->data != dset) {
    PLIV_DSET_CRIT("This is confusing...");
    return 0;
  }
  // dlist_remove unlinks the element and hands its data back without running the list's
  // destructor, so the dataset has to be freed explicitly below.
  void *data = nullptr;
  if (dlist_remove(list, el, &data) != 0) {
    PLIV_DSET_ERR("Failed to remove dset from list");
    return 0;
  }
  PLIV_FreeDset(static_cast<PLIV_DSET *>(data));
  *dsetp = nullptr;
  return 1;
}
