#include "image/dicom/dicom_object_scan.h"

#include "image/dicom/dicom_dictionary.h"

namespace {

// Copies the stored value of `item` into the wanted record `w`.
void copy_wanted(DCM_OBJECT *object, DCM_ElementItem *item, DCM_FlaggedElement *w) {
  DCM_ElementRecord *e = &w->element;
  uint64_t n = 0;
  if (item->element.representation == DCM_SQ) {
    PushCondition(DCM_ERR_SEQUENCE_VALUE, "DCM Cannot retrieve value of element with SQ representation (%08x) in (%s)",
                  item->element.tag, "copyData (DCM internal)");
  } else {
    const uint64_t stored = item->element.length == 0xFFFFFFFFU ? 0 : item->element.length;
    n = e->value == nullptr ? 0 : (stored < e->length ? stored : e->length);
    if (copyStoredValue(*object, item, 0, e->value, n)) {
      if (item->byteOrder == 2) {
        DCM_ElementRecord part = item->element;
        part.value = e->value;
        part.length = static_cast<uint32_t>(n);
        swapValueInPlace(object, &part);
      }
    } else {
      PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", (*object)->fileName,
                    "copyData (DCM internal)");
      n = 0;  // a NUL at n would hand on n bytes of stale or half-read buffer as the text, with DCM_OK
    }
  }
  if (w->flagAddress != nullptr) *w->flagAddress |= w->flag;
  if (e->value != nullptr && DCM_IsString(e->representation) && item->element.representation != DCM_SQ)
    cleanTextValue(e, n);
}

}  // namespace

DCM_CONDITION DCM_ScanParseObject(DCM_OBJECT *object, void *, uint32_t, DCM_FlaggedElement *wanted, int nwanted,
                                  DCM_ScanCallback callback, void *context) {
  DCM_CONDITION c = checkObject(object, "DCM_ScanParseObject");
  if (c != DCM_OK) return c;
  // Walk by the links themselves, so that a callback that reads the object
  // (and so moves the lists' current members) cannot disturb the scan.
  for (auto *g = static_cast<DCM_GroupRecord *>((*object)->groups != nullptr ? (*object)->groups->first : nullptr);
       g != nullptr; g = static_cast<DCM_GroupRecord *>(g->node.next)) {
    for (auto *item = static_cast<DCM_ElementItem *>(g->elements != nullptr ? g->elements->first : nullptr);
         item != nullptr; item = static_cast<DCM_ElementItem *>(item->node.next)) {
      DCM_FlaggedElement *match = nullptr;
      for (int i = 0; i < nwanted && match == nullptr; i++)
        if (wanted[i].element.tag == item->element.tag) match = &wanted[i];
      if (match != nullptr) {
        copy_wanted(object, item, match);
      } else if (callback != nullptr) {
        const DCM_ElementRecord copy = item->element;
        if (callback(&copy, context) != DCM_OK) return DCM_OK;
      }
    }
  }
  return DCM_OK;
}
