/*
 * Keeps datasets waiting in a list keyed by their id text and writes one of them to disk on
 * request. Adding makes the list on first use and registers the element's free function as its
 * destructor, so destroying the list releases the texts as well. Saving looks the id up in the
 * dataset list of the shared common fields at that moment, so an entry may be added before its
 * dataset exists. Saving leaves the entry on the list.
 */
#include "viewer/records/save_list.h"

#include <cstdlib>
#include <cstring>

#include "surface/datasets/surface_dataset_list.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"

void PLIV_FreeSaveListElement(void *element) {
  auto *e = static_cast<PLIV_SaveListElement *>(element);
  if (e == nullptr) return;
  std::free(e->id);
  std::free(e->prefix);
  std::free(e->type);
  std::free(e);
}

int PLIV_Add_to_SaveList(DList **list, const char *type, const char *id, const char *prefix) {
  if (list == nullptr || type == nullptr || id == nullptr || prefix == nullptr) return 0;
  if (*list == nullptr) {
    *list = static_cast<DList *>(std::calloc(1, sizeof(DList)));
    // A list made here stays with the caller even when the entry itself cannot be added further
    // down.
    if (*list == nullptr) return 0;
    dlist_init(*list, PLIV_FreeSaveListElement);
  }
  for (DListElmt *el = (*list)->head; el != nullptr; el = el->next) {
    auto *e = static_cast<PLIV_SaveListElement *>(el->data);
    // The whole id text is compared, so "label:a" and "filename:a" are two entries even when both
    // name the same dataset.
    if (e == nullptr || e->id == nullptr || std::strcmp(e->id, id) != 0) continue;
    std::free(e->id);
    std::free(e->prefix);
    std::free(e->type);
    e->id = strdup(id);
    e->prefix = strdup(prefix);
    e->type = strdup(type);
    return 1;
  }
  auto *e = static_cast<PLIV_SaveListElement *>(std::calloc(1, sizeof(PLIV_SaveListElement)));
  if (e == nullptr) return 0;
  e->id = strdup(id);
  e->prefix = strdup(prefix);
  e->type = strdup(type);
  // Inserting after the tail keeps the entries in the order they were added. When the insertion
  // fails the list has not taken the element, so it is freed here.
  if (dlist_ins_next(*list, (*list)->tail, e) != 0) {
    PLIV_FreeSaveListElement(e);
    return 0;
  }
  return 1;
}

int PLIV_SaveSaveListElement(const PLIV_SaveListElement *el) {
  static const char FuncName[] = "PLIV_SaveSaveListElement";
  if (el == nullptr || el->id == nullptr || el->prefix == nullptr || el->type == nullptr) return 0;
  if (std::strcmp(el->type, "sdset") != 0) {
    PLIV_S_Err("Not setup for type %s yet", el->type);
    return 0;
  }
  struct Kind {
    const char *prefix, *criterion, *message;
  };
  static const Kind kinds[] = {{"label:", "label", "Failed to find dset labeled %s"},
                               {"filename:", "filename", "Failed to find dset with filename %s"},
                               {"self_idcode:", "self_idcode", "Failed to find dset with idcode %s"}};
  // An id "label:foo" is split into what = "foo" with criterion "label". A bare "foo" matches no
  // prefix, so the whole id is searched with a null criterion.
  const char *what = el->id;
  const char *criterion = nullptr;
  const char *message = "Failed to find dset with identifier %s";
  for (const Kind &k : kinds) {
    if (std::strncmp(el->id, k.prefix, std::strlen(k.prefix)) == 0) {
      what = el->id + std::strlen(k.prefix);
      criterion = k.criterion;
      message = k.message;
      break;
    }
  }
  DList *dsets = PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr;
  PLIV_DSET *dset = dsets != nullptr ? PLIV_FindDset2_s(what, dsets, criterion) : nullptr;
  if (dset == nullptr) {
    PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
    // The message serves as the format, so any text added to the table needs exactly one %s.
    std::fprintf(stderr, message, what);
    std::fprintf(stderr, "\n");
    return 0;
  }
  // Without overwriting: an existing file of that name is kept, not replaced.
  char *written = PLIV_WriteDset_PreserveID(el->prefix, dset, PLIV_NO_DSET_FORMAT, 0, 0);
  if (written == nullptr) return 0;
  PLIV_S_Note("Wrote: %s", written);
  std::free(written);
  return 1;
}

void PLIV_Show_SaveList(DList *list, const char *title) {
  if (title != nullptr) std::fprintf(stderr, "%s", title);
  if (list == nullptr) {
    std::fprintf(stderr, "NULL SaveList\n");
    return;
  }
  int i = 0;
  for (DListElmt *el = list->head; el != nullptr; el = el->next, ++i) {
    const auto *e = static_cast<const PLIV_SaveListElement *>(el->data);
    if (e == nullptr)
      std::fprintf(stderr, "   %d:     NULL sel\n\n", i);
    else
      std::fprintf(stderr, "   %d:     id>%s<, prefix>%s<, type>%s<\n\n", i, e->id ? e->id : "",
                   e->prefix ? e->prefix : "", e->type ? e->type : "");
  }
}
