/*
 * Edits DICOM objects in memory: it adds sequences and pixel fragments, removes or replaces
 * elements and groups, and copies whole objects. An object is a list of groups, each with a list
 * of elements, and removing an element also corrects the byte and long-form totals kept beside
 * those lists. Replacing is a removal followed by an add. Copying and merging share copy_elements,
 * which recurses through copySequence and DCM_CopyObject for nested objects. Failures push a
 * condition and return its code, except in the void copy helpers.
 */
#include "image/dicom/dicom_editing.h"

#include <cstdlib>
#include <cstring>

#include "image/dicom/dicom_dictionary.h"
#include "image/dicom/dicom_parser.h"

namespace {

// Linear search that accepts an object without a group list; null means that the group is absent.
DCM_GroupRecord *find_group(DCM_ObjectRecord *o, uint16_t group) {
  for (auto *g = static_cast<DCM_GroupRecord *>(o->groups != nullptr ? o->groups->first : nullptr); g != nullptr;
       g = static_cast<DCM_GroupRecord *>(g->node.next))
    if (g->group == group) return g;
  return nullptr;
}

// Compares the full 32-bit tag, group half included, so g must be the group the tag belongs to.
DCM_ElementItem *find_item(DCM_GroupRecord *g, uint32_t tag) {
  for (auto *it = static_cast<DCM_ElementItem *>(g->elements != nullptr ? g->elements->first : nullptr); it != nullptr;
       it = static_cast<DCM_ElementItem *>(it->node.next))
    if (it->element.tag == tag) return it;
  return nullptr;
}

// Frees an element item with what it owns (sequence items, fragments).
void free_item(DCM_ElementItem *item) {
  // A sequence value is a list of items that each own an object. The object is closed before its
  // node is freed, as the node holds the only handle used here, and the list head goes last.
  if (item->element.representation == DCM_SQ && item->element.value != nullptr) {
    DCM_ListHead *seq = static_cast<DCM_ListHead *>(item->element.value);
    while (auto *s = static_cast<DCM_SequenceItem *>(DCM_ListDequeue(&seq))) {
      (void)DCM_CloseObject(&s->object);
      free(s);
    }
    (void)DCM_ListDestroy(&seq);
  } else if (item->fragmentFlag && item->element.value != nullptr) {
    // One free per fragment is enough, because DCM_AddFragment puts the header and the bytes in a
    // single block.
    DCM_ListHead *frag = static_cast<DCM_ListHead *>(item->element.value);
    while (void *f = DCM_ListDequeue(&frag)) free(f);
    (void)DCM_ListDestroy(&frag);
  }
  // A value that is neither a sequence nor a fragment list gets no free of its own here.
  free(item);
}

// The character kinds, for which replace() measures the length itself instead of using the
// caller's.
bool is_text(uint32_t vr) {
  switch (vr) {
    case DCM_AE:
    case DCM_AS:
    case DCM_CS:
    case DCM_DA:
    case DCM_DS:
    case DCM_IS:
    case DCM_LO:
    case DCM_LT:
    case DCM_SH:
    case DCM_ST:
    case DCM_TM:
    case DCM_UI:
    case DCM_PN:
    case DCM_DT:
    case DCM_UT: return true;
    default: return false;
  }
}

// Works on a copy, so the caller's record keeps its length. The new value must not belong to the
// element being replaced, because that one is released before the add reads the value. If the add
// fails, the old element is already gone.
DCM_CONDITION replace(DCM_OBJECT *object, const DCM_ElementRecord &e) {
  // A missing element is no error when replacing, so the condition pushed by the removal is
  // dropped again.
  if (DCM_RemoveElement(object, e.tag) != DCM_OK) (void)PopCondition(0);
  DCM_ElementRecord copy = e;
  // Text must end with a zero byte. Example: "ABC" passed with length 10 is added with length 3.
  if (is_text(copy.representation) && copy.value != nullptr)
    copy.length = static_cast<uint32_t>(strlen(static_cast<const char *>(copy.value)));
  return DCM_AddElement(object, &copy);
}

// Adds the elements of src to dst in list order and only reads src. The result of a single add is
// not checked, so one refused element does not stop the rest.
void copy_elements(DCM_OBJECT *src, DCM_OBJECT *dst) {
  DCM_ObjectRecord *o = *src;
  for (auto *g = static_cast<DCM_GroupRecord *>(o->groups != nullptr ? o->groups->first : nullptr); g != nullptr;
       g = static_cast<DCM_GroupRecord *>(g->node.next)) {
    for (auto *it = static_cast<DCM_ElementItem *>(g->elements != nullptr ? g->elements->first : nullptr);
         it != nullptr; it = static_cast<DCM_ElementItem *>(it->node.next)) {
      if (it->element.representation == DCM_SQ) {
        // A sequence value is a list that its element owns. Adding the record as it is would leave
        // two objects owning one list, so the items are copied first.
        copySequence(dst, &it->element);
      } else {
        // DCM_AddElement takes a non-const record; the local copy keeps it away from the one
        // stored in the source.
        DCM_ElementRecord e = it->element;
        (void)DCM_AddElement(dst, &e);
      }
    }
  }
}

}  // namespace

// On success the object takes over the caller's item list, without copying it. On failure the list
// still belongs to the caller, who must release it, as copySequence does.
DCM_CONDITION DCM_AddSequenceElement(DCM_OBJECT *object, DCM_ElementRecord *element) {
  DCM_CONDITION c = checkObject(object, "DCM_AddSequenceElement");
  if (c != DCM_OK) return c;
  if (element == nullptr)
    return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_AddSequenceElement");
  // Element 0 of a group holds the group length and can never be a sequence.
  if ((element->tag & 0xFFFF) == 0)
    return PushCondition(DCM_ERR_ILLEGAL_ELEMENT, "DCM attempt to add illegal element: %x %x in %s", element->tag >> 16,
                         0U, "DCM_AddSequenceElement");
  DCM_ElementRecord copy = *element;
  // The lookup overwrites the representation, so the caller's is put back and decides over the
  // dictionary's. A tag unknown to the dictionary is accepted as well: its condition is dropped
  // and the caller's record used unchanged.
  if (DCM_LookupElement(&copy) == DCM_OK) {
    copy.representation = element->representation;
    copy.value = element->value;
    copy.length = element->length;
  } else {
    (void)PopCondition(0);
    copy = *element;
  }
  if (copy.representation != DCM_SQ)
    return PushCondition(DCM_ERR_NOT_SEQUENCE,
                         "DCM Attempt to perform sequence operation on element (%04x %04x) not a sequence in %s",
                         copy.tag >> 16, copy.tag & 0xFFFF, "DCM_AddSequenceElement");
  DCM_GroupRecord *g = nullptr;
  c = findCreateGroup(object, static_cast<unsigned short>(copy.tag >> 16), &g);
  // Runs only if the group was found or made. Either failure is reported to the caller as the same
  // insert error.
  if (c == DCM_OK) c = insertNewElement(object, &copy);
  if (c != DCM_OK)
    return PushCondition(DCM_ERR_INSERT, "DCM failed to insert new element (%04x %04x) in %s", copy.tag >> 16,
                         copy.tag & 0xFFFF, "DCM_AddSequenceElement");
  updateObjectKind(*object, static_cast<unsigned short>(copy.tag >> 16));
  // Marks the transfer of ownership: with the pointer gone, the caller cannot free a list that the
  // object now holds.
  element->value = nullptr;
  return DCM_OK;
}

// Corrects the totals while the item is still readable, then unlinks it, and frees it last.
DCM_CONDITION DCM_RemoveElement(DCM_OBJECT *object, uint32_t tag) {
  DCM_CONDITION c = checkObject(object, "DCM_RemoveElement");
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  DCM_GroupRecord *g = find_group(o, static_cast<uint16_t>(tag >> 16));
  DCM_ElementItem *it = g != nullptr ? find_item(g, tag) : nullptr;
  if (it == nullptr)
    return PushCondition(DCM_ERR_ELEMENT_NOT_FOUND, "Requested element (%x %x) not found in %s", tag >> 16,
                         tag & 0xFFFF, "DCM_RemoveElement");
  // 0xFFFFFFFF stands for an undefined length, and subtracting from it would turn it into a wrong
  // but plausible number.
  if (g->contentLength != 0xFFFFFFFFUL) {
    // The 8 bytes are the tag and the length field, 4 each. Example: removing an element with a
    // padded length of 10 takes 18 off, so 100 becomes 82.
    g->contentLength -= it->paddedLength + 8;
    auto *first = static_cast<DCM_ElementItem *>(g->elements->first);
    // If the group starts with its length element, the stored value is updated to match. This is
    // skipped when that element is the one being removed, or when it has less than 4 bytes of
    // room.
    if (first != nullptr && first != it && (first->element.tag & 0xFFFF) == 0 && first->element.value != nullptr &&
        first->allocatedLength >= 4) {
      const uint32_t v = static_cast<uint32_t>(g->contentLength);
      memcpy(first->element.value, &v, 4);
    }
  }
  if (o->byteCount != 0xFFFFFFFFUL) o->byteCount -= it->paddedLength + 8;
  const uint32_t vr = it->element.representation;
  // The same three kinds that DCM_IsLongForm is documented to count. Group and object keep
  // separate counters, and both must follow.
  if (vr == DCM_SQ || vr == DCM_OB || vr == DCM_OW) {
    g->longFormCount--;
    o->longFormCount--;
  }
  (void)DCM_ListPosition(&g->elements, it);
  (void)DCM_ListRemove(&g->elements, 0xFFFFFFFFUL);
  // Must come after the unlinking, because the list node is part of the item.
  free_item(it);
  return DCM_OK;
}

DCM_CONDITION DCM_RemoveGroup(DCM_OBJECT *object, uint16_t group) {
  DCM_CONDITION c = checkObject(object, "DCM_RemoveGroup");
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  DCM_GroupRecord *g = find_group(o, group);
  if (g == nullptr)
    return PushCondition(DCM_ERR_GROUP_NOT_FOUND, "Requested group (%x) not found in %s", group, "DCM_RemoveGroup");
  while (auto *it = static_cast<DCM_ElementItem *>(DCM_ListDequeue(&g->elements))) free_item(it);
  (void)DCM_ListPosition(&o->groups, g);
  (void)DCM_ListRemove(&o->groups, 0xFFFFFFFFUL);
  // The loop above has emptied the element list and the group is already unlinked from the object,
  // so the list head and then the record can be released.
  if (DCM_ListDestroy(&g->elements) != DCM_LIST_OK)
    return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "DCM_RemoveGroup");
  free(g);
  return DCM_OK;
}

// Replaces the plain records first and the flagged ones after them. It stops at the first failure:
// replacements made so far stay in place and updateCount is not written. A null vector is simply
// skipped.
DCM_CONDITION DCM_ModifyElement(DCM_OBJECT *object, DCM_ElementRecord *vector, int count,
                                DCM_FlaggedElement *flaggedVector, int flaggedCount, int *updateCount) {
  DCM_CONDITION c = checkObject(object, "DCM_ModifyElement");
  if (c != DCM_OK) return c;
  int n = 0;
  for (int i = 0; vector != nullptr && i < count; i++, n++)
    if ((c = replace(object, vector[i])) != DCM_OK) return c;
  for (int i = 0; flaggedVector != nullptr && i < flaggedCount; i++) {
    DCM_FlaggedElement &f = flaggedVector[i];
    // A record takes part only if its flag shares a bit with the word at flagAddress. Example:
    // flag 4 matches a word of 6 but not one of 3.
    if (f.flagAddress == nullptr || (f.flag & *f.flagAddress) == 0) continue;
    if ((c = replace(object, f.element)) != DCM_OK) return c;
    n++;
  }
  // Counts both kinds together: 2 plain records and 3 flagged ones, of which 1 is selected, give
  // 3.
  if (updateCount != nullptr) *updateCount = n;
  return DCM_OK;
}

DCM_CONDITION DCM_AddFragment(DCM_OBJECT *object, void *fragment, uint32_t fragmentLength) {
  // DICOM requires even fragment lengths. The test comes before the handle check, so an odd length
  // is reported even for a bad object.
  if (fragmentLength % 2 == 1)
    return PushCondition(DCM_ERR_ODD_FRAGMENT, "DCM attempt to add fragment with uneven length (%ld) in %s",
                         static_cast<long>(fragmentLength), "DCM_AddFragment");
  DCM_CONDITION c = checkObject(object, "DCM_AddFragment");
  if (c != DCM_OK) return c;
  // A null pointer is accepted with length 0 and gives an empty fragment.
  if (fragment == nullptr && fragmentLength > 0)
    return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_AddFragment");
  DCM_GroupRecord *g = nullptr;
  if (findCreateGroup(object, 0x7FE0, &g) != DCM_OK)
    return PushCondition(DCM_ERR_INSERT, "DCM failed to insert new element (%04x %04x) in %s", 0x7FE0, 0x0010,
                         "DCM_AddFragment");
  DCM_ElementItem *it = find_item(g, 0x7FE00010U);
  if (it == nullptr) {
    // The first fragment creates the pixel data element, of kind OB, with an empty list as its
    // value. Later calls find it and append to that list, so fragments keep the order of the
    // calls.
    DCM_ElementRecord e = {};
    e.tag = 0x7FE00010U;
    e.representation = DCM_OB;
    e.multiplicity = 1;
    if ((c = newElementItem(&e, 0, &it)) != DCM_OK) return c;
    DCM_ListHead *list = DCM_ListCreate();
    if (list == nullptr) {
      free(it);
      return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "DCM_AddFragment");
    }
    it->element.value = list;
    it->fragmentFlag = 1;
    if ((c = insertThisElementItem(object, it)) != DCM_OK) {
      (void)DCM_ListDestroy(&list);
      // The item did not get into the object, so nothing else will release it or its list.
      free(it);
      return c;
    }
  } else if (!it->fragmentFlag) {
    // pixel data read from a file, or added whole: not a fragment list
    return PushCondition(DCM_ERR_NO_FRAGMENTS, "DCM Exporting pixels but did not find expected fragments in object");
  }
  // Header and data share one allocation, with the data directly behind the header. This is what
  // lets free_item release a fragment with a single free.
  const size_t size = sizeof(DCM_Fragment) + fragmentLength;
  auto *f = static_cast<DCM_Fragment *>(calloc(1, size));
  if (f == nullptr)
    return PushCondition(DCM_ERR_MALLOC, "DCM Failed to malloc %ld bytes in %s", static_cast<long>(size),
                         "DCM_AddFragment");
  f->length = fragmentLength;
  f->fragment = f + 1;
  if (fragmentLength > 0) memcpy(f->fragment, fragment, fragmentLength);
  it->fragmentFlag = 1;
  DCM_ListHead *list = static_cast<DCM_ListHead *>(it->element.value);
  (void)DCM_ListEnqueue(&list, f);
  return DCM_OK;
}

// Joins one text field of all list records, separated by backslashes. The offset is the distance
// in bytes from the start of a record to its text, which must be stored in the record itself and
// end with a zero; the record must begin with its list node. The caller frees the result.
DCM_CONDITION DCM_ListToString(DCM_ListHead *list, long offset, char **string) {
  if (string == nullptr)
    return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_ListToString");
  *string = nullptr;
  // An empty list is no error: the result is null with DCM_OK, which DCM_AddListElement turns into
  // a value of length 0.
  if (list == nullptr || list->first == nullptr) return DCM_OK;
  // Counts one extra byte per text for its separator. Example: "AB" and "C" need 3 + 2 = 5 bytes.
  size_t size = 0;
  for (auto *m = static_cast<DCM_ListNode *>(list->first); m != nullptr; m = static_cast<DCM_ListNode *>(m->next))
    size += strlen(reinterpret_cast<const char *>(m) + offset) + 1;
  char *out = static_cast<char *>(malloc(size));
  if (out == nullptr)
    return PushCondition(DCM_ERR_MALLOC, "DCM Failed to malloc %ld bytes in %s", static_cast<long>(size),
                         "DCM_ListToString");
  size_t at = 0;
  for (auto *m = static_cast<DCM_ListNode *>(list->first); m != nullptr; m = static_cast<DCM_ListNode *>(m->next)) {
    const char *t = reinterpret_cast<const char *>(m) + offset;
    const size_t n = strlen(t);
    memcpy(out + at, t, n);
    at += n;
    out[at++] = '\\';
  }
  // Turns the separator after the last text into the terminator, so no further byte is needed. The
  // list is known to be non-empty here, so at is at least 1.
  out[at - 1] = '\0';
  *string = out;
  return DCM_OK;
}

// Changes a copy of the record, which leaves the caller's value and length alone. The joined text
// is lent to DCM_AddElement for the call and freed afterwards, whatever the result.
DCM_CONDITION DCM_AddListElement(DCM_OBJECT *object, DCM_ElementRecord *element, DCM_ListHead *list, long offset) {
  char *text = nullptr;
  DCM_CONDITION c = DCM_ListToString(list, offset, &text);
  if (c != DCM_OK) return c;
  DCM_ElementRecord e = *element;
  e.value = text;
  e.length = text != nullptr ? static_cast<uint32_t>(strlen(text)) : 0;
  c = DCM_AddElement(object, &e);
  free(text);
  return c;
}

// A handle already held in *dst is overwritten, not closed, so the caller must close it
// beforehand. If creating the new object fails, *dst is set to null.
DCM_CONDITION DCM_CopyObject(DCM_OBJECT *src, DCM_OBJECT *dst) {
  if (src == nullptr || *src == nullptr || dst == nullptr) {
    (void)PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_CopyObject");
    return PushCondition(DCM_ERR_OBJECT_CREATE, "DCM failed to create object in %s", "DCM_CopyObject");
  }
  DCM_OBJECT copy = nullptr;
  const DCM_CONDITION made = createObjectFor(&copy, DCM_NOGROUPLENGTH, "DCM_CopyObject");
  if (made != DCM_OK) {  // its conditions are pushed already
    *dst = nullptr;
    return made;
  }
  // Fills a local handle first, so *dst does not refer to a partly filled object during the copy.
  copy_elements(src, &copy);
  *dst = copy;
  return DCM_OK;
}

// Needs an existing destination, whereas DCM_CopyObject makes one. Nothing is removed from dst
// beforehand. A null argument pushes two conditions, the specific one below the general one, and
// the general code is returned.
DCM_CONDITION DCM_MergeObject(DCM_OBJECT *src, DCM_OBJECT *dst) {
  if (src == nullptr || *src == nullptr) {
    (void)PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_MergeObject");
    return PushCondition(DCM_ERR_OBJECT_CREATE, "DCM failed to create object in %s", "DCM_MergeObject");
  }
  if (dst == nullptr || *dst == nullptr) {
    (void)PushCondition(DCM_ERR_NULL_OBJECT, "NULL object passed to routine %s", "DCM_MergeObject");
    return PushCondition(DCM_ERR_OBJECT_CREATE, "DCM failed to create object in %s", "DCM_MergeObject");
  }
  copy_elements(src, dst);
  return DCM_OK;
}

// Copies the items into a new list, one object copy per item, so source and destination share
// nothing. Nested sequences come back here through DCM_CopyObject and copy_elements. A null item
// list gives an empty sequence.
void copySequence(DCM_OBJECT *dst, DCM_ElementRecord *e) {
  DCM_ListHead *list = DCM_ListCreate();
  if (list == nullptr) return;
  DCM_ListHead *items = static_cast<DCM_ListHead *>(e->value);
  for (auto *si = static_cast<DCM_SequenceItem *>(items != nullptr ? items->first : nullptr); si != nullptr;
       si = static_cast<DCM_SequenceItem *>(si->node.next)) {
    auto *ni = static_cast<DCM_SequenceItem *>(calloc(1, sizeof(DCM_SequenceItem)));
    if (ni == nullptr) continue;
    (void)DCM_CopyObject(&si->object, &ni->object);
    (void)DCM_ListEnqueue(&list, ni);
  }
  DCM_ElementRecord r = {};
  r.tag = e->tag;
  r.representation = e->representation;
  r.value = list;
  // DCM_AddSequenceElement takes over the list only when it succeeds, so the cleanup below runs
  // for failures alone.
  if (DCM_AddSequenceElement(dst, &r) != DCM_OK) {
    // not taken over: release the copies
    while (auto *s = static_cast<DCM_SequenceItem *>(DCM_ListDequeue(&list))) {
      (void)DCM_CloseObject(&s->object);
      free(s);
    }
    (void)DCM_ListDestroy(&list);
  }
}
