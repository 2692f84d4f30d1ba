/*
 * Builds, extends and frees the in-memory data set: an object owns an ascending list of groups, a
 * group owns an ascending list of element items, and a sequence item owns a nested object.
 * DCM_AddElement checks the element against the dictionary, lets findCreateGroup make the right
 * group current, and then has insertNewElement copy the value and file it in that current group,
 * so those two calls must stay in this order. insertThisElementItem files a ready-made item and
 * finds the group itself. Both ways in also record object-wide facts through noteSpecialElement.
 * Adding elements moves the current members of the lists, so a walk that relies on them does not
 * survive an insertion.
 */
#include "image/dicom/dicom_objects.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/dicom/dicom_dictionary.h"

namespace {

// The DICOM transfer syntaxes implicit little-endian, explicit big-endian and explicit
// little-endian. kUidCodes is read with the same index, so the two arrays must be changed
// together.
const char *const kUids[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1"};
const uint64_t kUidCodes[] = {2, 5, 4};

// Compares without trailing NULs, since DICOM pads a UID to even length with one: the 17
// characters of the first UID arrive as 18 bytes. Comparing the lengths too keeps that UID from
// matching the longer ones that begin with it.
bool value_is(const DCM_ElementRecord &e, const char *uid) {
  if (e.value == nullptr || e.length == 0xFFFFFFFFU) return false;
  unsigned long n = e.length;
  const char *s = static_cast<const char *>(e.value);
  while (n > 0 && s[n - 1] == '\0') n--;
  return n == strlen(uid) && memcmp(s, uid, n) == 0;
}

// memcpy puts no alignment demand on the value. No bytes are swapped, so the value must already be
// in host order.
uint32_t read_u32(const void *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

uint16_t read_u16(const void *p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

// Files `item` in the current group `g` of `object` (steps shared by the
// two insertions): group length, long forms, ordered placement.
DCM_CONDITION file_in_group(DCM_ObjectRecord *object, DCM_GroupRecord *g, DCM_ElementItem *item, const char *routine) {
  // The 8 stands for the element's tag and length fields: a text of 5 bytes, padded to 6, adds 14.
  // A total of 0xFFFFFFFF marks an unknown length and is left alone.
  if (g->contentLength != 0xFFFFFFFFUL) g->contentLength += item->paddedLength + 8;
  if (DCM_IsLongForm(item->element.representation)) {
    g->longFormCount++;
    object->longFormCount++;
  }
  DCM_ListHead *l = g->elements;
  const uint32_t elem = item->element.tag & 0xFFFF;
  DCM_ElementItem *m = static_cast<DCM_ElementItem *>(DCM_ListHead_first(l));
  // Element number 0 sorts first, so looking at the head is enough to find the group length. Its
  // stored value is rewritten on each insertion to keep up with contentLength; the size test keeps
  // the 4-byte write inside the item's storage.
  if (m != nullptr && (m->element.tag & 0xFFFF) == 0 && m->element.value != nullptr && m->allocatedLength >= 4) {
    const uint32_t v = static_cast<uint32_t>(g->contentLength);
    memcpy(m->element.value, &v, 4);
  }
  while (m != nullptr) {
    if ((m->element.tag >> 16) != g->group)
      return PushCondition(DCM_ERR_BAD_ELEMENT_IN_GROUP, "DCM Bad element (%04x %04x) found in group %04x in %s",
                           m->element.tag >> 16, m->element.tag & 0xFFFF, g->group, routine);
    // Stops at the first larger number, so an equal one is passed and a duplicate lands behind the
    // existing element. Adding 0x0010 to 0x0000, 0x0008, 0x0020 stops at 0x0020 and inserts before
    // it.
    if ((m->element.tag & 0xFFFF) > elem) break;
    m = static_cast<DCM_ElementItem *>(DCM_ListHead_next(l));
  }
  if (m == nullptr) {
    DCM_ListEnqueue(&l, item);
    // Enqueue does not move current, whereas DCM_ListInsert does; setting it here makes the new
    // item current either way.
    l->current = item;
  } else {
    l->current = m;
    DCM_ListInsert(&l, item, 0);
  }
  return DCM_OK;
}

}  // namespace

DCM_CONDITION checkObject(DCM_OBJECT *handle, const char *routine) {
  if (handle == nullptr || *handle == nullptr)
    return PushCondition(DCM_ERR_NULL_OBJECT, "NULL object passed to routine %s", routine);
  // The key is written when an object is created and wiped when it is closed, so a record without
  // it is refused before its other fields are used.
  if (strcmp((*handle)->keyText, DCM_OBJECT_KEY) != 0)
    return PushCondition(DCM_ERR_ILLEGAL_OBJECT, "Illegal object passed to routine %s", routine);
  return DCM_OK;
}

DCM_CONDITION DCM_CreateObject(DCM_OBJECT *handle, unsigned long options) {
  if (handle == nullptr) {
    // Two conditions are pushed, first the cause and then the failed creation, and the second is
    // the one returned.
    PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_CreateObject");
    return PushCondition(DCM_ERR_OBJECT_CREATE, "DCM failed to create object in %s", "DCM_CreateObject");
  }
  return createObjectFor(handle, options, "DCM_CreateObject");
}

DCM_CONDITION createObjectFor(DCM_OBJECT *handle, unsigned long options, const char *routine) {
  // Zeroed memory supplies most starting values, among them DCM_KIND_UNKNOWN and the empty
  // counters.
  DCM_ObjectRecord *o = static_cast<DCM_ObjectRecord *>(calloc(1, sizeof(DCM_ObjectRecord)));
  *handle = nullptr;
  if (o == nullptr) {
    PushCondition(DCM_ERR_MALLOC, "DCM Failed to malloc %ld bytes in %s", static_cast<long>(sizeof(DCM_ObjectRecord)),
                  routine);
    return PushCondition(DCM_ERR_OBJECT_CREATE, "DCM failed to create object in %s", routine);
  }
  snprintf(o->keyText, sizeof o->keyText, "%s", DCM_OBJECT_KEY);
  o->keepGroupLengths = (options & 0x400) == 0;
  // These fields need a "not set" mark other than zero: 0 is a legal pixel representation and also
  // a legal file descriptor.
  o->pixelRepresentation = 0xFFFF;
  o->fileDescriptor = -1;
  o->metaGroupLength = 0xFFFFFFFFUL;
  o->groups = DCM_ListCreate();
  if (o->groups == nullptr) {
    free(o);
    return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "DCM_CreateObject");
  }
  *handle = o;
  return DCM_OK;
}

// Group 0 alone makes a command; the first element of any other group turns it into an element
// list for good. Adding groups 0x0000 and then 0x0008 gives command, then element list. The other
// kinds are left as they are.
void updateObjectKind(DCM_ObjectRecord *object, unsigned short group) {
  if (object->objectKind == DCM_KIND_UNKNOWN)
    object->objectKind = group == 0 ? DCM_KIND_COMMAND : DCM_KIND_ELEMENT_LIST;
  else if (object->objectKind == DCM_KIND_COMMAND && group != 0)
    object->objectKind = DCM_KIND_ELEMENT_LIST;
}

DCM_CONDITION DCM_AddElement(DCM_OBJECT *handle, DCM_ElementRecord *element) {
  DCM_CONDITION c = checkObject(handle, "DCM_AddElement");
  if (c != DCM_OK) return c;
  if (element == nullptr)
    return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_AddElement");
  // Element number 0 is the group length, which findCreateGroup creates and file_in_group keeps up
  // to date, so callers may not supply it.
  if ((element->tag & 0xFFFF) == 0)
    return PushCondition(DCM_ERR_ILLEGAL_ELEMENT, "DCM attempt to add illegal element: %x %x in %s", element->tag >> 16,
                         0U, "DCM_AddElement");
  // The lookup fills in the record it is given, so it works on a copy and the caller's element
  // stays unchanged.
  DCM_ElementRecord copy = *element;
  if (DCM_LookupElement(&copy) == DCM_OK) {
    // For these two codes the dictionary does not settle the representation, so the caller's
    // choice stands. Otherwise the caller must agree with the dictionary or pass DCM_UN, which
    // takes on the dictionary's representation.
    if (copy.representation == DCM_CTX || copy.representation == DCM_OT) {
      copy.representation = element->representation;
    } else if (element->representation != DCM_UN && element->representation != copy.representation) {
      return PushCondition(DCM_ERR_ILLEGAL_REPRESENTATION,
                           "DCM Caller specified illegal representation for element (%04x %04x) in %s",
                           element->tag >> 16, element->tag & 0xFFFF, "DCM_AddElement");
    }
  } else {
    (void)PopCondition(0);
    // A tag the dictionary does not know is no error here: the lookup's condition is popped and
    // the caller's record is used as it came.
    copy = *element;
  }
  DCM_GroupRecord *g = nullptr;
  // The useful result is the list's current member, not g: insertNewElement takes its group from
  // there.
  c = findCreateGroup(handle, static_cast<unsigned short>(copy.tag >> 16), &g);
  if (c == DCM_OK) c = insertNewElement(handle, &copy);
  if (c != DCM_OK)
    return PushCondition(DCM_ERR_INSERT, "DCM failed to insert new element (%04x %04x) in %s", copy.tag >> 16,
                         copy.tag & 0xFFFF, "DCM_AddElement");
  updateObjectKind(*handle, static_cast<unsigned short>(copy.tag >> 16));
  return DCM_OK;
}

DCM_CONDITION findCreateGroup(DCM_ObjectRecord **object, unsigned short group, DCM_GroupRecord **out) {
  DCM_ObjectRecord *o = *object;
  DCM_ListHead *l = o->groups;
  DCM_GroupRecord *g = static_cast<DCM_GroupRecord *>(DCM_ListHead_first(l));
  while (g != nullptr) {
    if (g->group == group) {
      *out = g;
      return DCM_OK;
    }
    // The first larger group marks the place for the new one: with 0x0008 and 0x0020 present,
    // 0x0010 goes in before 0x0020. If none is larger, g ends null and the group is appended.
    if (g->group > group) break;
    g = static_cast<DCM_GroupRecord *>(DCM_ListHead_next(l));
  }
  DCM_GroupRecord *n = static_cast<DCM_GroupRecord *>(calloc(1, sizeof(DCM_GroupRecord)));
  if (n == nullptr)
    return PushCondition(DCM_ERR_ELEMENT_CREATE, "DCM failed to create element in %s (%04x %04x %d)", "findCreateGroup",
                         group, 0xFFFFU, static_cast<int>(sizeof(DCM_GroupRecord)));
  n->group = group;
  n->elements = DCM_ListCreate();
  if (n->elements == nullptr) {
    free(n);
    return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "findCreateGroup");
  }
  if (g == nullptr) {
    DCM_ListEnqueue(&l, n);
    l->current = n;
  } else {
    l->current = g;
    DCM_ListInsert(&l, n, 0);
  }
  // A new group starts with its length element, value 0, before any other element arrives. It goes
  // straight into the list and not through file_in_group, so contentLength does not count it.
  if (o->keepGroupLengths) {
    DCM_ElementRecord gl{};
    gl.tag = static_cast<uint32_t>(group) << 16;
    gl.representation = DCM_UL;
    gl.multiplicity = 1;
    gl.length = 4;
    DCM_ElementItem *item = nullptr;
    DCM_CONDITION c = newElementItem(&gl, 1, &item);
    if (c != DCM_OK) return c;
    memset(item->element.value, 0, 4);
    DCM_ListHead *el = n->elements;
    DCM_ListEnqueue(&el, item);
    // 8 bytes of tag and length plus the 4-byte value.
    o->byteCount += 12;
  }
  *out = n;
  return DCM_OK;
}

DCM_CONDITION newElementItem(DCM_ElementRecord *src, int allocate, DCM_ElementItem **item) {
  // Storage is the length rounded up to even, 5 and 6 both giving 6, so that a pad byte has room.
  // The sum is done in 64 bits, where adding 1 cannot wrap. Sequences and undefined lengths get no
  // storage.
  uint64_t storage = 0;
  if (allocate && src->representation != DCM_SQ && src->length != 0xFFFFFFFFU)
    storage = (static_cast<uint64_t>(src->length) + 1) & ~static_cast<uint64_t>(1);
  const uint64_t total = sizeof(DCM_ElementItem) + storage;
  // Record and value share one allocation, so a single free() releases both.
  DCM_ElementItem *it = static_cast<DCM_ElementItem *>(calloc(1, total));
  if (DCM_debug_flag)
    fprintf(stderr, "newElementItem: VOK_MALLOC %8d %8d ", static_cast<int>(storage), static_cast<int>(total));
  if (it == nullptr)
    return PushCondition(DCM_ERR_ELEMENT_CREATE, "DCM failed to create element in %s (%04x %04x %d)", "newElementItem",
                         src->tag >> 16, src->tag & 0xFFFF, static_cast<int>(storage));
  if (DCM_debug_flag) fprintf(stderr, "%8p\n", static_cast<void *>(it));
  it->element = *src;
  it->byteOrder = 1;
  it->allocatedLength = storage;
  it->originalLength = it->paddedLength = src->length;
  // With allocate set, the pointer is non-null even when storage is 0, so a non-null value does
  // not prove that there are bytes to read; check the length or allocatedLength.
  it->element.value = (allocate && src->representation != DCM_SQ) ? static_cast<void *>(it + 1) : nullptr;
  it->fragmentFlag = 0;
  *item = it;
  return DCM_OK;
}

DCM_CONDITION noteSpecialElement(DCM_ObjectRecord **object, DCM_ElementItem *item) {
  DCM_ObjectRecord *o = *object;
  const DCM_ElementRecord &e = item->element;
  if (e.value == nullptr) return DCM_OK;
  switch (e.tag) {
    case 0x00020000:
      if (e.length >= 4) o->metaGroupLength = read_u32(e.value);
      break;
    case 0x00020010:
      // Stands for any UID that is not in kUids; a match below replaces it.
      o->encodingCode = 4;
      for (int i = 0; i < 3; i++)
        if (value_is(e, kUids[i])) o->encodingCode = kUidCodes[i];
      break;
    case 0x00280100:
      if (e.length >= 2) o->bitsAllocated = read_u16(e.value);
      break;
    case 0x00280103:
      if (e.length >= 2) o->pixelRepresentation = read_u16(e.value);
      break;
    case 0x003A0103: {
      // An undefined length counts as empty. Longer text is cut to 19 characters to leave room for
      // the NUL, and trailing blanks are dropped.
      unsigned long n = e.length == 0xFFFFFFFFU ? 0 : e.length;
      if (n > sizeof o->waveformSampleText - 1) n = sizeof o->waveformSampleText - 1;
      memcpy(o->waveformSampleText, e.value, n);
      while (n > 0 && o->waveformSampleText[n - 1] == ' ') n--;
      o->waveformSampleText[n] = '\0';
      break;
    }
    default: break;
  }
  return DCM_OK;
}

// Needs the target group to be current in the object's group list. The item is freed on each
// failure path, so the caller has nothing to release except what it passed in.
DCM_CONDITION insertNewElement(DCM_ObjectRecord **object, DCM_ElementRecord *element) {
  DCM_ElementItem *item = nullptr;
  DCM_CONDITION c = newElementItem(element, 1, &item);
  if (c != DCM_OK) return c;
  item->byteOrder = 1;
  if (element->representation == DCM_SQ) {
    // A sequence is taken over by pointer, not copied: after a successful insertion the list
    // belongs to the object, and free_element releases it.
    item->element.value = element->value;
  } else if (element->length != 0xFFFFFFFFU && element->length > 0) {
    if (element->value == nullptr) {
      free(item);
      return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "insertNewElement");
    }
    memcpy(item->element.value, element->value, element->length);
    if (element->length % 2 == 1) {
      char *s = static_cast<char *>(item->element.value);
      // DICOM values have even length. Text is padded with a blank and a UID with a NUL, in the
      // extra byte newElementItem reserved; an odd length in any other representation is refused.
      // element.length keeps the unpadded size, and paddedLength carries the even one.
      switch (element->representation) {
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
        case DCM_PN:
        case DCM_UT: s[element->length] = ' '; break;
        case DCM_UI: s[element->length] = '\0'; break;
        default:
          free(item);
          return PushCondition(
              DCM_ERR_ODD_LENGTH, "DCM attempt to add data element (%x %x) with uneven length (%ld)  in %s",
              element->tag >> 16, element->tag & 0xFFFF, static_cast<long>(element->length), "insertNewElement");
      }
      item->paddedLength = element->length + 1;
    }
  }
  DCM_ObjectRecord *o = *object;
  if (o->byteCount != 0xFFFFFFFFUL) o->byteCount += item->paddedLength + 8;
  (void)noteSpecialElement(object, item);
  DCM_GroupRecord *g = static_cast<DCM_GroupRecord *>(o->groups->current);
  if (g == nullptr) {
    free(item);
    return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "insertNewElement");
  }
  c = file_in_group(o, g, item, "insertNewElement");
  // Filing fails before the item is linked, so no list still points at it.
  if (c != DCM_OK) free(item);
  return c;
}

// Takes an item that already holds its value. On failure the item is not freed and remains the
// caller's.
DCM_CONDITION insertThisElementItem(DCM_ObjectRecord **object, DCM_ElementItem *item) {
  (void)noteSpecialElement(object, item);
  DCM_GroupRecord *g = nullptr;
  DCM_CONDITION c = findCreateGroup(object, static_cast<unsigned short>(item->element.tag >> 16), &g);
  if (c != DCM_OK) return c;
  if (g == nullptr)
    return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "insertThisElementItem");
  return file_in_group(*object, g, item, "insertThisElementItem");
}

namespace {
// Releases what the value owns before the item itself. A sequence closes its nested objects, which
// leads back here for their elements; a fragment list frees its members; a value stored behind the
// record goes with the item.
void free_element(DCM_ElementItem *item) {
  if (item->element.representation == DCM_SQ && item->element.value != nullptr) {
    DCM_ListHead *seq = static_cast<DCM_ListHead *>(item->element.value);
    while (DCM_SequenceItem *s = static_cast<DCM_SequenceItem *>(DCM_ListDequeue(&seq))) {
      (void)DCM_CloseObject(&s->object);
      free(s);
    }
    if (DCM_debug_flag) fprintf(stderr, "Sequence List Address: %p\n", static_cast<void *>(seq));
    (void)DCM_ListDestroy(&seq);
  } else if (item->fragmentFlag && item->element.value != nullptr) {
    DCM_ListHead *frag = static_cast<DCM_ListHead *>(item->element.value);
    while (void *f = DCM_ListDequeue(&frag)) free(f);
    if (DCM_debug_flag) fprintf(stderr, "Fragment List Address: %p\n", static_cast<void *>(frag));
    (void)DCM_ListDestroy(&frag);
  }
  if (DCM_debug_flag) fprintf(stderr, "DCM_CloseObject: free %8p\n", static_cast<void *>(item));
  free(item);
}
}  // namespace

DCM_CONDITION DCM_CloseObject(DCM_OBJECT *handle) {
  if (DCM_debug_flag) fprintf(stderr, "Starting DCM_CloseObject\n");
  DCM_CONDITION c = checkObject(handle, "DCM_CloseObject");
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *handle;
  if (o->fileDescriptor > 0) {
    (void)close(o->fileDescriptor);
    if (DCM_debug_flag) fprintf(stderr, "DCM_CloseObject: Legal object and file closed\n");
  }
  // Members are taken off the list before they are freed, so no link is read from released memory.
  while (DCM_GroupRecord *g = static_cast<DCM_GroupRecord *>(DCM_ListDequeue(&o->groups))) {
    if (DCM_debug_flag) fprintf(stderr, "DCM_CloseObject: group %04x\n", g->group);
    while (DCM_ElementItem *item = static_cast<DCM_ElementItem *>(DCM_ListDequeue(&g->elements))) {
      if (DCM_debug_flag) fprintf(stderr, "DCM_CloseObject: Element %08x\n", item->element.tag);
      free_element(item);
    }
    (void)DCM_ListDestroy(&g->elements);
    free(g);
  }
  (void)DCM_ListDestroy(&o->groups);
  DCM_CONDITION result = DCM_OK;
  // The file is deleted after its descriptor is closed. A failed delete is reported, but the
  // object is still freed and the handle cleared.
  if (o->removeFileOnClose && unlink(o->fileName) != 0)
    result = PushCondition(DCM_ERR_FILE_DELETE, "DCM Failed to delete file %s in %s", o->fileName, "DCM_CloseObject");
  memset(o->keyText, 0, sizeof o->keyText);
  free(o);
  *handle = nullptr;
  return result;
}
