/*
 * Finds elements in a parsed DICOM object and hands their values to callers as raw bytes,
 * terminated text, lists of strings or sequence items. An object holds a list of groups, each with
 * a list of elements, and the tag lookups go through locateElement, which uses the high 16 bits of
 * a tag for the group. Value reads then pass through copyStoredValue, which takes the bytes from
 * memory, a file descriptor or stream callbacks, and through swapValueInPlace when the element's
 * byteOrder is 2. DCM_ParseObject builds on DCM_GetElementValue and ends strings with a NUL, and
 * the text and sequence-element getters build on it in turn. DCM_GetFirstElement and
 * DCM_GetNextElement share cursors stored in the object, so an object supports one such walk at a
 * time. Comparing two objects and the early stop in DCM_HasGroup rely on groups, and for comparing
 * also elements, being in ascending order.
 */
#include "image/dicom/dicom_access.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "image/dicom/dicom_dictionary.h"
#include "image/dicom/dicom_dump.h"

namespace {

template <typename T>
T *first_of(DCM_ListHead *l) {
  return static_cast<T *>(DCM_ListHead_first(l));
}
// Takes only the list head, not the current node, so the position is kept by the list routines. Do
// not start a second walk of the same list inside a loop that uses this.
template <typename T>
T *next_of(DCM_ListHead *l) {
  return static_cast<T *>(DCM_ListHead_next(l));
}

DCM_GroupRecord *find_group(DCM_ObjectRecord *o, uint16_t group) {
  for (auto *g = first_of<DCM_GroupRecord>(o->groups); g != nullptr; g = next_of<DCM_GroupRecord>(o->groups))
    if (g->group == group) return g;
  return nullptr;
}

// Pushes the condition and returns it, so callers can return the result directly. The tag is
// printed as its two halves in hex: 0x00080016 appears as (8 16).
DCM_CONDITION not_found(uint32_t tag, const char *routine) {
  return PushCondition(DCM_ERR_ELEMENT_NOT_FOUND, "Requested element (%x %x) not found in %s", tag >> 16, tag & 0xFFFF,
                       routine);
}

// Swaps the two 16-bit halves of each 4-byte unit; a tail shorter than 4 bytes is left alone. An
// attribute tag stored as 08 00 16 00 becomes 16 00 08 00, which a little-endian machine reads as
// the single number 0x00080016.
void exchange_halves(unsigned char *p, uint64_t n) {
  for (uint64_t i = 0; i + 3 < n; i += 4) {
    unsigned char t0 = p[i], t1 = p[i + 1];
    p[i] = p[i + 2];
    p[i + 1] = p[i + 3];
    p[i + 2] = t0;
    p[i + 3] = t1;
  }
}

}  // namespace

// Copies n bytes at `offset` of a stored value, from memory or the file.
bool copyStoredValue(DCM_ObjectRecord *o, DCM_ElementItem *it, uint64_t offset, void *dst, uint64_t n) {
  if (n == 0) return true;
  // A value already in memory is copied as it is; the exchange of halves at the end applies only
  // to bytes fetched from the file or stream.
  if (it->element.value != nullptr) {
    memcpy(dst, static_cast<unsigned char *>(it->element.value) + offset, n);
    return true;
  }
  // The offset counts from the start of this element's value, while the seek needs a position in
  // the whole stream.
  const int64_t at = it->streamOffset + static_cast<int64_t>(offset);
  if (o->fileDescriptor >= 0) {
    if (lseek(o->fileDescriptor, at, SEEK_SET) != at) return false;
    uint64_t got = 0;
    // read may deliver fewer bytes than asked, so it is repeated until n have arrived. End of file
    // (0) or an error (-1) before that fails the copy, and dst may then be partly written.
    while (got < n) {
      ssize_t r = read(o->fileDescriptor, static_cast<unsigned char *>(dst) + got, n - got);
      if (r <= 0) return false;
      got += static_cast<uint64_t>(r);
    }
  } else {
    // Without a descriptor both callbacks are needed. Unlike the loop above, one streamRead call
    // must deliver all n bytes, and a short count is a failure.
    if (o->streamSeek == nullptr || o->streamRead == nullptr) return false;
    if (o->streamSeek(o->streamContext, at, 0) != DCM_OK) return false;
    int64_t got = 0;
    if (o->streamRead(o->streamContext, dst, static_cast<int64_t>(n), &got) != DCM_OK || got != static_cast<int64_t>(n))
      return false;
  }
  // Units are counted from the start of dst, so offset and n should be multiples of 4 for this
  // representation; otherwise halves of different tags would be exchanged.
  if (it->element.representation == DCM_AT) exchange_halves(static_cast<unsigned char *>(dst), n);
  return true;
}

// Ends the text with a NUL and strips trailing spaces, so "AB  " with n = 4 becomes "AB" and a
// value of spaces becomes empty. It writes at s[n], so the buffer must hold at least n + 1 bytes.
void cleanTextValue(DCM_ElementRecord *e, uint64_t n) {
  char *s = static_cast<char *>(e->value);
  s[n] = '\0';
  while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
}

// Returns the object's own item, not a copy, or null when the group or the element is absent. It
// pushes no condition itself; each public caller reports the miss under a routine name of its
// choice.
DCM_ElementItem *locateElement(DCM_OBJECT *object, uint32_t tag) {
  DCM_GroupRecord *g = find_group(*object, static_cast<uint16_t>(tag >> 16));
  if (g == nullptr) return nullptr;
  for (auto *it = first_of<DCM_ElementItem>(g->elements); it != nullptr; it = next_of<DCM_ElementItem>(g->elements))
    if (it->element.tag == tag) return it;
  return nullptr;
}

// The routine a not-found message names for the text-list and sequence-list
// lookups: "DCM_GetSequenceTag" when the element's group exists without
// elements, else the routine that asked.
static const char *missing_element_routine(DCM_OBJECT *object, uint32_t tag, const char *routine) {
  DCM_GroupRecord *g = find_group(*object, static_cast<uint16_t>(tag >> 16));
  return g != nullptr && first_of<DCM_ElementItem>(g->elements) == nullptr ? "DCM_GetSequenceTag" : routine;
}

// Here count is the number of 4-byte words, not bytes. Each word is turned round: 01 02 03 04
// becomes 04 03 02 01.
void reverseWordBytes(uint64_t count, void *words) {
  unsigned char *p = static_cast<unsigned char *>(words);
  for (uint64_t i = 0; i < count; i++, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

// Swaps bytes within 2-byte or 4-byte units according to the representation and leaves other
// kinds, such as text, untouched. The object is needed only for its bitsAllocated. Bytes at the
// end that do not fill a unit stay as they are.
void swapValueInPlace(DCM_ObjectRecord **object, DCM_ElementRecord *e) {
  const uint32_t vr = e->representation;
  if (vr > DCM_OW || e->value == nullptr || e->length == 0xFFFFFFFFU) return;
  unsigned char *p = static_cast<unsigned char *>(e->value);
  if (vr == DCM_AT || vr == DCM_SS || vr == DCM_US || vr == DCM_OW) {
    // Pixel data are swapped only when samples take 16 bits; with 8-bit samples a swap would
    // exchange neighbouring pixels.
    if (e->tag == 0x7FE00010 && (*object)->bitsAllocated != 16) return;
    for (uint64_t i = 0; i + 1 < e->length; i += 2) std::swap(p[i], p[i + 1]);
  } else if (vr == DCM_SL || vr == DCM_UL) {
    reverseWordBytes(e->length / 4, p);
  }
}

// Copies the next piece of a value into e->value, at most e->length bytes, and moves *context on
// so that the next call continues there. For 10 stored bytes and a 4-byte buffer, three calls
// return 4, 4 and 2 bytes; the first two give DCM_WARN_INCOMPLETE and the last DCM_OK. A null
// context reads from the start each time.
DCM_CONDITION DCM_GetElementValue(DCM_OBJECT *object, DCM_ElementRecord *e, uint32_t *returned, uint64_t *context) {
  DCM_CONDITION c = checkObject(object, "DCM_GetElementValue");
  if (c != DCM_OK) return c;
  DCM_ElementItem *it = locateElement(object, e->tag);
  if (it == nullptr) return not_found(e->tag, "DCM_GetElementValue");
  if (e->representation == DCM_SQ)
    return PushCondition(DCM_ERR_SEQUENCE_VALUE,
                         "DCM Cannot retrieve value of element with SQ representation (%08x) in (%s)", e->tag,
                         "DCM_GetElementValue");
  uint64_t *offsetp = context;
  const uint64_t offset = offsetp != nullptr ? *offsetp : 0;
  // An undefined length (0xFFFFFFFF) counts as no bytes, so such an element yields an empty value
  // and DCM_OK.
  const uint64_t stored = it->element.length == 0xFFFFFFFFU ? 0 : it->element.length;
  if (offset > stored)
    return PushCondition(DCM_ERR_ILLEGAL_CONTEXT, "DCM Illegal context value in %s", "DCM_GetElementValue");
  uint64_t n = stored - offset;
  if (e->length < n) n = e->length;
  if (!copyStoredValue(*object, it, offset, e->value, n))
    return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", (*object)->fileName,
                         "DCM_GetElementValue");
  // The swap works on the caller's copy, so the stored value keeps its order and can be read
  // again. The record passed on takes its representation from the stored element but its buffer
  // and length from this read, since only n bytes are valid. Pieces should end on unit boundaries,
  // or a split unit is not swapped as a whole.
  if (it->byteOrder == 2) {
    DCM_ElementRecord part = it->element;
    part.value = e->value;
    part.length = static_cast<uint32_t>(n);
    swapValueInPlace(object, &part);
  }
  if (returned != nullptr) *returned = static_cast<uint32_t>(n);
  if (offsetp != nullptr) *offsetp = offset + n;
  return offset + n == stored ? DCM_OK : DCM_WARN_INCOMPLETE;
}

// Reads exactly e->length bytes from the given offset, or fails. Unlike DCM_GetElementValue it
// never shortens the read and keeps no position between calls.
DCM_CONDITION DCM_GetElementValueOffset(DCM_OBJECT *object, DCM_ElementRecord *e, uint64_t offset) {
  DCM_CONDITION c = checkObject(object, "DCM_GetElementValueOffset");
  if (c != DCM_OK) return c;
  DCM_ElementItem *it = locateElement(object, e->tag);
  if (it == nullptr) return not_found(e->tag, "DCM_GetElementValueOffset");
  if (e->representation == DCM_SQ)
    return PushCondition(DCM_ERR_SEQUENCE_VALUE,
                         "DCM Cannot retrieve value of element with SQ representation (%08x) in (%s)", e->tag,
                         "DCM_GetElementValueOffset");
  const uint64_t stored = it->element.length == 0xFFFFFFFFU ? 0 : it->element.length;
  if (offset > stored)
    return PushCondition(DCM_ERR_OFFSET, "DCM Offset value (%d) larger than attribute length (%d) in %s",
                         static_cast<int>(offset), static_cast<int>(stored), "DCM_GetElementValueLength");
  // Checked after the offset alone: with offset no larger than a 32-bit length, this 64-bit sum
  // cannot wrap round.
  if (offset + e->length > stored)
    return PushCondition(
        DCM_ERR_OFFSET_LENGTH, "DCM Combination of offset, length (%d %d) is longer than element length (%d) in %s",
        static_cast<int>(offset), static_cast<int>(e->length), static_cast<int>(stored), "DCM_GetElementValueLength");
  if (!copyStoredValue(*object, it, offset, e->value, e->length))
    return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", (*object)->fileName,
                         "DCM_GetElementValueValue");
  if (it->byteOrder == 2) {
    DCM_ElementRecord part = it->element;
    part.value = e->value;
    part.length = e->length;
    swapValueInPlace(object, &part);
  }
  return DCM_OK;
}

// Fills the caller's records in order. The first required element that is missing, or does not fit
// its buffer, ends the call with that condition; records before it are already filled and *filled
// is not set. Optional elements that fail are skipped. String buffers need one byte more than the
// record's length, for the NUL that cleanTextValue writes.
DCM_CONDITION DCM_ParseObject(DCM_OBJECT *object, DCM_ElementRecord *required, int nrequired,
                              DCM_FlaggedElement *optional, int noptional, int *filled) {
  DCM_CONDITION c = checkObject(object, "DCM_ParseObject");
  if (c != DCM_OK) return c;
  int count = 0;
  for (int i = 0; i < nrequired; i++) {
    // A fresh context for each element makes every read start at the beginning of its value.
    uint64_t ctx = 0;
    uint64_t *cp = &ctx;
    uint32_t n = 0;
    c = DCM_GetElementValue(object, &required[i], &n, cp);
    if (c != DCM_OK) return c;
    if (DCM_IsString(required[i].representation)) cleanTextValue(&required[i], n);
    count++;
  }
  for (int i = 0; i < noptional; i++) {
    uint64_t ctx = 0;
    uint64_t *cp = &ctx;
    uint32_t n = 0;
    // The depth is noted because a failed read does not always push a condition: a value too long
    // for its buffer returns DCM_WARN_INCOMPLETE and pushes nothing. Popping without this test
    // could remove a condition that was there before the call.
    const int depth = DCM_ConditionDepth();
    c = DCM_GetElementValue(object, &optional[i].element, &n, cp);
    if (c == DCM_OK) {
      if (DCM_IsString(optional[i].element.representation)) cleanTextValue(&optional[i].element, n);
      count++;
      // The flag is OR-ed in, so several optional elements can share one flag word, each with its
      // own bit. The caller must set the word to its starting value first.
      if (optional[i].flagAddress != nullptr) *optional[i].flagAddress |= optional[i].flag;
    } else if (DCM_ConditionDepth() > depth) {
      (void)PopCondition(0);
    }
  }
  if (filled != nullptr) *filled = count;
  return DCM_OK;
}

// Copies the element's description without its data.
DCM_CONDITION DCM_GetElementVM(DCM_OBJECT *object, uint32_t tag, DCM_ElementRecord *e) {
  DCM_CONDITION c = checkObject(object, "DCM_GetElementVM");
  if (c != DCM_OK) return c;
  DCM_ElementItem *it = locateElement(object, tag);
  if (it == nullptr) return not_found(tag, "DCM_GetElementVM");
  *e = it->element;
  // Cleared so that the caller supplies its own buffer, as DCM_GetElementText does, and does not
  // write through the object's pointer.
  e->value = nullptr;
  return DCM_OK;
}

// Returns the value as newly allocated text that the caller must free, or null. Strings come
// whole, without trailing spaces; for the integer kinds handled below only the first number is
// printed.
char *DCM_GetElementText(DCM_OBJECT *object, uint32_t tag) {
  DCM_ElementRecord e;
  if (DCM_GetElementVM(object, tag, &e) != DCM_OK) {
    (void)PopCondition(1);
    return nullptr;
  }
  if (DCM_IsString(e.representation)) {
    // One byte beyond the stored length leaves room for the NUL that DCM_ParseObject adds through
    // cleanTextValue.
    char *text = static_cast<char *>(calloc(static_cast<size_t>(e.length) + 1, 1));
    if (text == nullptr) return nullptr;
    e.value = text;
    if (DCM_ParseObject(object, &e, 1, nullptr, 0, nullptr) != DCM_OK) {
      free(text);
      return nullptr;
    }
    return text;
  }
  if (e.representation == DCM_SQ || e.length > 64) return nullptr;
  // Zero-filled, so a value shorter than the number read from it below is completed with zero
  // bytes rather than with leftovers from the stack.
  unsigned char buf[65] = {0};
  e.value = buf;
  if (DCM_ParseObject(object, &e, 1, nullptr, 0, nullptr) != DCM_OK) {
    (void)PopCondition(1);
    return nullptr;
  }
  char out[32];
  switch (e.representation) {
    case DCM_SL:
    case DCM_UL: {
      int32_t v;
      memcpy(&v, buf, 4);
      snprintf(out, sizeof out, "%d", v);
      break;
    }
    case DCM_SS: {
      int16_t v;
      memcpy(&v, buf, 2);
      snprintf(out, sizeof out, "%d", v);
      break;
    }
    case DCM_US: {
      uint16_t v;
      memcpy(&v, buf, 2);
      snprintf(out, sizeof out, "%d", v);
      break;
    }
    default: snprintf(out, sizeof out, "%s", "<Unimplemented>"); break;
  }
  return strdup(out);
}

// Gives the length as stored, so an undefined length comes back as 0xFFFFFFFF and must not be used
// as a buffer size.
DCM_CONDITION DCM_GetElementSize(DCM_OBJECT *object, uint32_t tag, uint32_t *length) {
  DCM_CONDITION c = checkObject(object, "DCM_GetElementSize");
  if (c != DCM_OK) return c;
  DCM_ElementItem *it = locateElement(object, tag);
  if (it == nullptr) return not_found(tag, "DCM_GetElementSize");
  *length = it->element.length;
  return DCM_OK;
}

DCM_CONDITION DCM_GetObjectSize(DCM_OBJECT *object, uint64_t *size) {
  DCM_CONDITION c = checkObject(object, "DCM_GetObjectSize");
  if (c != DCM_OK) return c;
  *size = (*object)->byteCount;
  return DCM_OK;
}

// Decides which values DCM_ParseObject terminates and trims, which ones DCM_GetElementText copies
// whole and which ones DCM_GetElementValueList accepts. A representation not listed here is
// handled as binary.
int DCM_IsString(uint32_t representation) {
  switch (representation) {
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
    case DCM_UT: return 1;
    default: return 0;
  }
}

// Splits a text value at its backslashes and appends one allocated member per part to *list. The
// caller chooses the member layout: memberSize bytes that start with the list links, with the text
// at textOffset. Only a value held in memory is split; with a null value pointer nothing is added
// and DCM_OK is returned. If an allocation fails, members added earlier stay in the list.
DCM_CONDITION DCM_GetElementValueList(DCM_OBJECT *object, uint32_t tag, uint64_t memberSize, uint64_t textOffset,
                                      DCM_ListHead **list) {
  DCM_CONDITION c = checkObject(object, "DCM_GetElementValueList");
  if (c != DCM_OK) return c;
  DCM_ElementItem *it = locateElement(object, tag);
  if (it == nullptr) return not_found(tag, missing_element_routine(object, tag, "DCM_GetElementValueList"));
  if (!DCM_IsString(it->element.representation))
    return PushCondition(DCM_ERR_UNEXPECTED_REPRESENTATION,
                         "DCM Routine %s expected %s representation for element %04x %04x", "DCM_GetElementValueList",
                         "string", tag >> 16, tag & 0xFFFF);
  // the member's links come first: its text must lie behind them
  if (textOffset < sizeof(DCM_ListNode) || textOffset >= memberSize)
    return PushCondition(DCM_ERR_ILLEGAL_CONTEXT, "DCM Illegal context value in %s", "DCM_GetElementValueList");
  const char *p = static_cast<const char *>(it->element.value);
  uint64_t n = (p == nullptr || it->element.length == 0xFFFFFFFFU) ? 0 : it->element.length;
  while (n > 0) {
    // Skips separators and leading spaces, so empty parts give no member: "A\\\\B" with two
    // backslashes yields just A and B. The last byte is left for the test below, which ends the
    // loop if it is only padding.
    while (n > 1 && (*p == '\\' || *p == ' ')) {
      p++;
      n--;
    }
    if (n == 1 && (*p == ' ' || *p == '\\')) break;
    // the text of one value, with room for all that is left and a NUL
    char *member = static_cast<char *>(calloc(1, memberSize + n + 1));
    if (member == nullptr)
      return PushCondition(DCM_ERR_MALLOC, "DCM Failed to malloc %ld bytes in %s", static_cast<long>(memberSize),
                           "DCM_GetElementValueList");
    char *t = member + textOffset;
    uint64_t k = 0;
    // Stops before the last byte, which is judged separately so that one padding space or closing
    // backslash is dropped. For "AB\CD" the first pass copies AB and stops at the backslash; the
    // second copies C here and D in the step below.
    while (n > 1 && *p != '\\') {
      t[k++] = *p++;
      n--;
    }
    if (n == 1 && *p != ' ' && *p != '\\') {
      t[k++] = *p++;
      n--;
    }
    // The text fits even if it takes all remaining bytes, because textOffset is less than
    // memberSize and the allocation adds n + 1 to that.
    t[k] = '\0';
    DCM_ListEnqueue(list, member);
  }
  return DCM_OK;
}

namespace {

// The item list of a sequence element; a failure names the routine that asked.
DCM_CONDITION sequence_list(DCM_OBJECT *object, uint32_t tag, DCM_ListHead **list, const char *routine,
                            bool name_empty_group = false) {
  // The head handed out is the element's own value and stays part of the object. It can be null,
  // so callers that walk the list test for that first.
  DCM_CONDITION c = checkObject(object, routine);
  if (c != DCM_OK) return c;
  DCM_ElementItem *it = locateElement(object, tag);
  if (it == nullptr) return not_found(tag, name_empty_group ? missing_element_routine(object, tag, routine) : routine);
  *list = static_cast<DCM_ListHead *>(it->element.value);
  return DCM_OK;
}

}  // namespace

DCM_CONDITION DCM_GetSequenceList(DCM_OBJECT *object, uint32_t tag, DCM_ListHead **list) {
  return sequence_list(object, tag, list, "DCM_GetSequenceList", true);
}

// Looks for e->tag in the first item of the sequence only and fills e through DCM_ParseObject, so
// the same buffer rules hold, including the extra byte for strings. A sequence without items is
// reported as e->tag not found.
DCM_CONDITION DCM_GetSequenceElement(DCM_OBJECT *object, uint32_t sequenceTag, DCM_ElementRecord *e) {
  DCM_CONDITION c = checkObject(object, "DCM_GetSequenceElement");
  if (c != DCM_OK) return c;
  DCM_ElementItem *it = locateElement(object, sequenceTag);
  if (it == nullptr) return not_found(sequenceTag, "DCM_GetElementSequence");
  if (it->element.representation != DCM_SQ)
    return PushCondition(DCM_ERR_UNEXPECTED_REPRESENTATION,
                         "DCM Routine %s expected %s representation for element %04x %04x", "DCM_GetSequenceElement",
                         "sequence", sequenceTag >> 16, sequenceTag & 0xFFFF);
  DCM_ListHead *l = static_cast<DCM_ListHead *>(it->element.value);
  DCM_SequenceItem *first = l != nullptr ? static_cast<DCM_SequenceItem *>(l->first) : nullptr;
  if (first == nullptr) return not_found(e->tag, "DCM_GetSequenceElement");
  return DCM_ParseObject(&first->object, e, 1, nullptr, 0, nullptr);
}

DCM_CONDITION DCM_PrintSequenceList(DCM_OBJECT *object, uint32_t tag) {
  DCM_ListHead *l = nullptr;
  DCM_CONDITION c = sequence_list(object, tag, &l, "DCM_PrintSequenceList");
  if (c != DCM_OK) return c;
  if (l == nullptr) return DCM_OK;
  for (auto *si = static_cast<DCM_SequenceItem *>(l->first); si != nullptr;
       si = static_cast<DCM_SequenceItem *>(si->node.next))
    XVQ_printf("size: %6d offset: %6d, pixel offset: %6d\n", static_cast<int>(si->object->byteCount),
               static_cast<int>(si->object->startOffset), static_cast<int>(si->object->pixelDataOffset));
  return DCM_OK;
}

// Finds the item whose startOffset equals the given offset and lends out its object, which still
// belongs to the sequence. With a null list or no match it returns 0, pushes nothing and leaves
// *item unchanged.
DCM_CONDITION DCM_FindSequenceItem(DCM_OBJECT *object, uint32_t tag, uint64_t offset, DCM_OBJECT *item) {
  DCM_ListHead *l = nullptr;
  DCM_CONDITION c = sequence_list(object, tag, &l, "DCM_FindSequenceItem");
  if (c != DCM_OK) return c;
  if (l == nullptr) return 0;
  for (auto *si = static_cast<DCM_SequenceItem *>(l->first); si != nullptr;
       si = static_cast<DCM_SequenceItem *>(si->node.next))
    if (si->object->startOffset == offset) {
      *item = si->object;
      return DCM_OK;
    }
  return 0;
}

// Starts a walk by setting both cursors in the object; DCM_GetNextElement continues from them. An
// object without groups returns early with *e null and the cursors as they were.
DCM_CONDITION DCM_GetFirstElement(DCM_OBJECT *object, DCM_ElementRecord **e) {
  DCM_CONDITION c = checkObject(object, "DCM_GetFirstElement");
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  auto *g = static_cast<DCM_GroupRecord *>(o->groups->first);
  if (g == nullptr) {
    *e = nullptr;
    return DCM_WARN_EMPTY_OBJECT;
  }
  o->groupCursor = g;
  o->elementCursor = static_cast<DCM_ElementItem *>(g->elements->first);
  // The first group can be without elements. With the element cursor null, DCM_GetNextElement goes
  // straight on to the later groups.
  if (o->elementCursor == nullptr) return DCM_GetNextElement(object, e);
  *e = &o->elementCursor->element;
  return DCM_OK;
}

// Steps to the next element of the current group, or else to the first element of the next group
// that has any. The cursors point into the lists, so removing the current element or group during
// a walk would leave them dangling.
DCM_CONDITION DCM_GetNextElement(DCM_OBJECT *object, DCM_ElementRecord **e) {
  DCM_CONDITION c = checkObject(object, "DCM_GetNextElement");
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  if (o->groupCursor == nullptr) {
    *e = nullptr;
    return DCM_NO_MORE_ELEMENTS;
  }
  if (o->elementCursor != nullptr) {
    auto *next = static_cast<DCM_ElementItem *>(o->elementCursor->node.next);
    if (next != nullptr) {
      o->elementCursor = next;
      *e = &next->element;
      return DCM_OK;
    }
  }
  for (auto *g = static_cast<DCM_GroupRecord *>(o->groupCursor->node.next); g != nullptr;
       g = static_cast<DCM_GroupRecord *>(g->node.next)) {
    o->groupCursor = g;
    if (g->elements->first != nullptr) {
      o->elementCursor = static_cast<DCM_ElementItem *>(g->elements->first);
      *e = &o->elementCursor->element;
      return DCM_OK;
    }
  }
  // The group cursor stays on the last group, so a further call finds nothing after it and reports
  // the end again.
  o->elementCursor = nullptr;
  *e = nullptr;
  return DCM_NO_MORE_ELEMENTS;
}

namespace {
using CompareCallback = void (*)(const DCM_ElementRecord *, const DCM_ElementRecord *, void *);
// Reports each element of a group that only one object has; the side that lacks it gets a null
// pointer in the callback.
void report_all(DCM_GroupRecord *g, bool first, CompareCallback cb, void *ctx) {
  for (auto *it = static_cast<DCM_ElementItem *>(g->elements->first); it != nullptr;
       it = static_cast<DCM_ElementItem *>(it->node.next))
    first ? cb(&it->element, nullptr, ctx) : cb(nullptr, &it->element, ctx);
}
// Merges two element lists that must be in ascending tag order. Tags 1, 3 against 2, 3 give the
// calls (1, null), (null, 2) and (3, 3). Elements with equal tags are passed on together whether
// or not their values differ, so judging the values is up to the callback.
void compareGroup(DCM_GroupRecord *a, DCM_GroupRecord *b, CompareCallback cb, void *ctx) {
  auto *x = static_cast<DCM_ElementItem *>(a->elements->first);
  auto *y = static_cast<DCM_ElementItem *>(b->elements->first);
  while (x != nullptr || y != nullptr) {
    if (y == nullptr || (x != nullptr && x->element.tag < y->element.tag)) {
      cb(&x->element, nullptr, ctx);
      x = static_cast<DCM_ElementItem *>(x->node.next);
    } else if (x == nullptr || y->element.tag < x->element.tag) {
      cb(nullptr, &y->element, ctx);
      y = static_cast<DCM_ElementItem *>(y->node.next);
    } else {
      cb(&x->element, &y->element, ctx);
      x = static_cast<DCM_ElementItem *>(x->node.next);
      y = static_cast<DCM_ElementItem *>(y->node.next);
    }
  }
}
}  // namespace

// Runs the same merge over the groups: a group in one object only goes to report_all, a shared one
// to compareGroup. Without a callback or a second object there is nothing to report and the result
// is DCM_OK.
DCM_CONDITION DCM_CompareAttributes(DCM_OBJECT *first, DCM_OBJECT *second, CompareCallback callback, void *context) {
  DCM_CONDITION c = checkObject(first, "DCM_CompareAttributes");
  if (c != DCM_OK) return c;
  if (callback == nullptr || second == nullptr || *second == nullptr) return DCM_OK;
  auto *a = static_cast<DCM_GroupRecord *>((*first)->groups->first);
  auto *b = static_cast<DCM_GroupRecord *>((*second)->groups->first);
  while (a != nullptr || b != nullptr) {
    // The smaller group number goes first. When b has run out, the loop condition guarantees that
    // a is not null, so it can be used here.
    if (b == nullptr || (a != nullptr && a->group < b->group)) {
      report_all(a, true, callback, context);
      a = static_cast<DCM_GroupRecord *>(a->node.next);
    } else if (a == nullptr || b->group < a->group) {
      report_all(b, false, callback, context);
      b = static_cast<DCM_GroupRecord *>(b->node.next);
    } else {
      compareGroup(a, b, callback, context);
      a = static_cast<DCM_GroupRecord *>(a->node.next);
      b = static_cast<DCM_GroupRecord *>(b->node.next);
    }
  }
  return DCM_OK;
}

// A group counts as present even when it has no elements.
int DCM_HasGroup(DCM_OBJECT *object, uint16_t group) {
  if (checkObject(object, "DCM_HasGroup") != DCM_OK) return 0;
  for (auto *g = static_cast<DCM_GroupRecord *>((*object)->groups->first); g != nullptr;
       g = static_cast<DCM_GroupRecord *>(g->node.next)) {
    if (g->group == group) return 1;
    // Groups ascend, so once a larger number appears the wanted one cannot follow. With groups 8,
    // 16 and 32, a search for 10 ends at 16.
    if (g->group > group) return 0;
  }
  return 0;
}
