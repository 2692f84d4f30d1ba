/*
 * Parses DICOM data from a file descriptor, a memory buffer or read callbacks into a tree of
 * groups, elements and nested items. DCM_OpenFile, DCM_ReadStream and DCM_ImportStream set up a
 * source and hand it to readFile1, which loops over the elements: readGroupElement takes the tag,
 * readVRLength the type and length, and the value is then read, skipped or passed to readSequence,
 * which calls readFile1 again for an item. Bytes left, stream offset and scanned count must move
 * together, because lengths are checked and ends are found from them. The open descriptor, the
 * pixel location and the warning budget are file-level variables, so parses share them and must
 * not run at the same time.
 */
#include "image/dicom/dicom_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "image/dicom/dicom_access.h"
#include "image/dicom/dicom_stream_read.h"
#include "image/dicom/dicom_dictionary.h"
#include "image/dicom/dicom_dump.h"
#include "runtime/trace.h"

using Source = DCM_Source;
using Parse = DCM_Parse;

namespace {

// As a count of bytes left, this means "no limit": count_bytes does not lower it and the length
// checks pass over it. It equals the 32-bit undefined length, so real sizes at or above it are
// also treated as unknown.
constexpr uint64_t kUnknown = 0xFFFFFFFFULL;
constexpr uint32_t kUndefined = 0xFFFFFFFFU;

// Set by DCM_OpenFile from bytes 128 to 131 of the file; readFile1 consults it for file parses
// alone, to expect a preamble even when the options do not ask for one.
int g_dicm_seen = 0;
// Descriptor owned by this code, or -1. Ownership ends with a close or when DCM_OpenFile passes it
// to the finished object.
int g_open_fd = -1;
int64_t g_pixel_offset = 0;
uint32_t g_pixel_length = 0;
// Warnings about VR codes and oversize lengths still to be printed. It is shared by successive
// parses and not refilled by them; at zero or below those messages stop while parsing goes on
// unchanged.
int g_vr_budget = 3;

// The 45 tags whose VR the image reader relies on.
const uint32_t kUsedTags[] = {
    0x00180050, 0x00180080, 0x00180088, 0x00181149, 0x00200020, 0x00200032, 0x00200037, 0x00201041, 0x00280002,
    0x00280008, 0x00280010, 0x00280011, 0x00280030, 0x00280100, 0x00280101, 0x00281052, 0x00281053, 0x00281054,
    0x00280004, 0x00280103, 0x00280102, 0x00281050, 0x00281051, 0x00080008, 0x00080032, 0x00080070, 0x00181310,
    0x00291010, 0x00291020, 0x00020010, 0x00080018, 0x00180081, 0x00180086, 0x001910a2, 0x00201002, 0x00180023,
    0x0019100a, 0x00200105, 0x00200010, 0x00200011, 0x00200013, 0x00200100, 0x00209128, 0x00209057, 0x00541330,
};

// Reads exactly n bytes; false on a short read.
bool read_exact(Source &s, void *buf, uint64_t n) {
  // A zero-byte read succeeds before a source is looked at. After that the buffer is preferred,
  // then the descriptor, then the callback.
  if (n == 0) return true;
  if (s.buf != nullptr) {
    // Compared with the bytes left rather than by adding n to the position, so a huge n cannot
    // overflow the test. On failure nothing is copied and the position stays.
    if (n > s.size - s.at) return false;
    memcpy(buf, s.buf + s.at, n);
    s.at += n;
    return true;
  }
  if (s.fd >= 0) {
    unsigned char *p = static_cast<unsigned char *>(buf);
    uint64_t got = 0;
    // read may deliver less than asked, so it is repeated until n bytes are in. An interrupted
    // call is retried; end of file or another error fails the whole read.
    while (got < n) {
      ssize_t r = ::read(s.fd, p + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<uint64_t>(r);
    }
    return true;
  }
  if (s.read == nullptr) return false;
  int64_t got = 0;
  // The callback has to deliver all n bytes in one call; a smaller count is taken as failure and
  // not topped up.
  if (s.read(s.ctx, buf, static_cast<int64_t>(n), &got) != DCM_OK) return false;
  return got == static_cast<int64_t>(n);
}

bool skip_bytes(Source &s, uint64_t n) {
  if (n == 0) return true;
  if (s.buf != nullptr) {
    if (n > s.size - s.at) return false;
    s.at += n;
    return true;
  }
  // lseek accepts a position beyond the end of a file, so success does not prove that the bytes
  // exist. For elements of defined length, readVRLength has already compared the length with the
  // known end.
  if (s.fd >= 0) return lseek(s.fd, static_cast<off_t>(n), SEEK_CUR) >= 0;
  if (s.seek != nullptr) return s.seek(s.ctx, static_cast<int64_t>(n), 1) == DCM_OK;
  // no seek callback: read and drop
  std::vector<unsigned char> junk(65536);
  // Drops the bytes in pieces of at most 65536, so memory use does not grow with n: 150000 bytes
  // go as 65536, 65536 and 18928.
  while (n > 0) {
    const uint64_t k = n < junk.size() ? n : junk.size();
    if (!read_exact(s, junk.data(), k)) return false;
    n -= k;
  }
  return true;
}

// Order 2 means big-endian and other values little-endian: bytes 12 34 (hex) give 0x1234 for order
// 2 and 0x3412 otherwise. Building the number from single bytes makes the result independent of
// the host.
uint16_t get16(const unsigned char *p, int order) {
  return order == 2 ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}
// The bytes are widened to unsigned before the shift, so a top byte of 0x80 or more does not reach
// the sign bit of an int.
uint32_t get32(const unsigned char *p, int order) {
  return order == 2 ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

void debug_dump(DCM_OBJECT *object) {
  if (DCM_debug_flag && object != nullptr && *object != nullptr) (void)DCM_DumpElements(object, 0);
}

// Closes the object read so far and pushes a length condition.
DCM_CONDITION stream_length_error(DCM_OBJECT *object, uint64_t remaining, const char *routine) {
  // The dump has to come before the close, while the elements can still be reached.
  debug_dump(object);
  (void)DCM_CloseObject(object);
  return PushCondition(DCM_ERR_STREAM_LENGTH,
                       "DCM Illegal Stream Length (%ld) (Not enough data to define a full element) in %s",
                       static_cast<long>(remaining), routine);
}

// Keeps the counters in step after n bytes were consumed. The caller must have made sure that n
// fits in a limited *remaining, because the unsigned subtraction would wrap. A null scanned or o
// leaves that total to the caller, as readFile1 does when it adds a padded length itself.
void count_bytes(uint64_t *remaining, int64_t *offset, uint64_t *scanned, DCM_ObjectRecord *o, uint64_t n) {
  if (*remaining != kUnknown) *remaining -= n;
  *offset += static_cast<int64_t>(n);
  if (scanned != nullptr) *scanned += n;
  if (o != nullptr) o->byteCount += n;
}

}  // namespace

// Reads the four tag bytes and fills a fresh record from the dictionary. Zero bytes left is the
// normal end and gives DCM_STREAM_COMPLETE; one to three bytes left is an error that also closes
// the object. Must be followed by readVRLength, which reads the rest of the header.
DCM_CONDITION readGroupElement(Parse &p, uint64_t *remaining, int order, DCM_OBJECT *object, uint64_t *scanned,
                               DCM_ElementRecord *e) {
  if (*remaining == 0) return DCM_STREAM_COMPLETE;
  if (*remaining != kUnknown && *remaining < 4) return stream_length_error(object, *remaining, "readFile");
  unsigned char b[4];
  if (!read_exact(*p.src, b, 4))
    return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", p.src->name.c_str(),
                         "readGroupElement");
  count_bytes(remaining, p.offset, scanned, *object, 4);
  const uint32_t group = get16(b, order), element = get16(b + 2, order);
  if (DCM_debug_flag) XVQ_printf("%04x %04x ", group, element);
  *e = DCM_ElementRecord{};
  // Group in the upper half, element in the lower: 7FE0 and 0010 become 0x7FE00010, the form in
  // which tags are compared throughout.
  e->tag = group << 16 | element;
  // A tag missing from the dictionary does not stop the parse; the condition is dropped and the
  // element is still read by its length.
  if (DCM_LookupElement(e) != DCM_OK) (void)PopCondition(0);
  // For these tags the dictionary leaves signed or unsigned open, so the answer comes from what
  // the object already holds. The deciding element must therefore have been read earlier, or been
  // inherited from the enclosing object. An explicit VR in the stream can still replace the choice
  // in readVRLength.
  if (e->representation == DCM_CTX) {
    const uint32_t t = e->tag;
    if ((t >= 0x00280106 && t <= 0x00280109) || t == 0x00280110 || t == 0x00280111 ||
        (t >= 0x00281101 && t <= 0x00281103) || t == 0x00283002 || t == 0x00283006)
      e->representation = (*object)->pixelRepresentation == 1 ? DCM_SS : DCM_US;
    else if (t == 0x003A1000 && strcmp((*object)->waveformSampleText, "SS") == 0)
      e->representation = DCM_SS;
  }
  return DCM_OK;
}

namespace {

// VR names of newer editions of the standard: their data have a 4-byte
// length field; they are held as the nearest toolkit code.
// Read beyond the older VR table on purpose: refusing UC, UR, OD, OF, OL, OV, SV and UV would refuse valid files scanners write today.
int newer_vr_code(const unsigned char n[2]) {
  static const struct {
    char name[3];
    int code;
  } kNewer[] = {{"UC", DCM_UT}, {"UR", DCM_UT}, {"OD", DCM_UN}, {"OF", DCM_UN},
                {"OL", DCM_UN}, {"OV", DCM_UN}, {"SV", DCM_UN}, {"UV", DCM_UN}};
  for (const auto &v : kNewer)
    if (n[0] == static_cast<unsigned char>(v.name[0]) && n[1] == static_cast<unsigned char>(v.name[1])) return v.code;
  return -1;
}

}  // namespace

// Completes the header begun by readGroupElement, in one of three layouts: a bare 4-byte length, a
// VR with a 2-byte length, or a VR with two unused bytes and a further 4-byte length. The length
// is then checked for evenness and for room, so callers may allocate and read by it. Those check
// failures close the object before returning.
DCM_CONDITION readVRLength(Parse &p, uint64_t *remaining, int order, DCM_OBJECT *object, uint64_t *scanned,
                           DCM_ElementRecord *e, bool explicitVR, bool acceptMismatch) {
  if (*remaining == 0) return DCM_STREAM_COMPLETE;
  if (*remaining != kUnknown && *remaining < 4) return stream_length_error(object, *remaining, "readVRLength");
  unsigned char b[4];
  if (!read_exact(*p.src, b, 4))
    return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", p.src->name.c_str(),
                         "readVRLength");
  count_bytes(remaining, p.offset, scanned, *object, 4);
  const unsigned group = e->tag >> 16, element = e->tag & 0xFFFF;
  uint32_t length = 0;
  // Item and delimiter tags carry no VR even in explicit encodings, so their four bytes are the
  // length itself. This relies on the representation being set to DCM_DLM beforehand.
  if (!explicitVR || e->representation == DCM_DLM) {
    length = get32(b, order);
  } else {
    if (b[0] == 0) fprintf(stderr, "** DICOM WARNING, missing VR code in element (%04x,%04x)\n", group, element);
    int code = DCM_VRCodeOfName(reinterpret_cast<const char *>(b));
    // The newer names are tried after the toolkit's own table has failed. The flag is kept because
    // these names need the 4-byte length whatever code they are mapped to.
    const bool newer = code < 0 && (code = newer_vr_code(b)) >= 0;
    if (code < 0) {
      if (g_vr_budget > 0) {
        fprintf(stderr, "** DICOM ERROR: unknown VR code 0x%02x%02x in element (%04x,%04x)\n", b[0], b[1], group,
                element);
        g_vr_budget--;
      }
      // With no known VR the four bytes are taken as an implicit length and the dictionary's type
      // stands. An implicit element inside an explicit little-endian stream, with bytes 0A 00 00
      // 00, thus still gives length 10.
      length = get32(b, order);
    } else {
      // The VR in the stream wins over the dictionary's. A warning is printed for unexpected
      // differences alone; byte types, unknown, retired and context-dependent entries differ in
      // ordinary files and stay quiet.
      if (static_cast<uint32_t>(code) != e->representation) {
        const uint32_t dict = e->representation;
        const bool quiet = newer || code == DCM_OB || code == DCM_OW || dict == DCM_UN || dict == DCM_RET ||
                           dict == DCM_CTX || acceptMismatch || g_vr_budget <= 0;
        e->representation = static_cast<uint32_t>(code);
        if (!quiet) {
          fprintf(stderr, "++ DICOM WARNING: VR mismatch in element (%04x,%04x)\n", group, element);
          g_vr_budget--;
          bool used = false;
          for (uint32_t t : kUsedTags) used = used || t == e->tag;
          fprintf(stderr,
                  used ? "   (danger: this field is used by ORNU)\n" : "   (okay: this field is not used by ORNU)\n");
        }
      }
      // Long-form types have a 12-byte header. In little-endian, US 02 00 is length 2 at once,
      // while OB 00 00 is followed by four more bytes holding the length; reading the wrong form
      // would put every later tag out of place.
      if (DCM_HasLongLength(e->representation) || newer) {
        if (*remaining != kUnknown && *remaining < 4) return stream_length_error(object, *remaining, "readVRLength");
        unsigned char l[4];
        if (!read_exact(*p.src, l, 4))
          return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", p.src->name.c_str(),
                               "readVRLength");
        count_bytes(remaining, p.offset, scanned, *object, 4);
        length = get32(l, order);
      } else {
        length = get16(b + 2, order);
      }
    }
  }
  e->length = length;
  if (DCM_debug_flag)
    XVQ_printf("%2s %6d %06x %s\n", DCM_VRName(e->representation), static_cast<int>(length),
               static_cast<unsigned>(*p.offset), e->description);
  // The undefined length 0xFFFFFFFF is itself an odd number, so it must be excluded before the
  // parity test.
  if (length != kUndefined && (length & 1) != 0) {
    debug_dump(object);
    (void)DCM_CloseObject(object);
    return PushCondition(DCM_ERR_ODD_LENGTH, "DCM attempt to add data element (%x %x) with uneven length (%ld)  in %s",
                         group, element, static_cast<long>(length), "readFile");
  }
  // A defined length must fit in what is left of the item and of the file.
  if (length != kUndefined) {
    // The room is the smaller of what the item has left and what the file has left. With 500 bytes
    // left in the item, a file end at 1000 and the offset at 900, room is 100 and a length of 120
    // is refused. Because this runs before a value is allocated, a corrupt length cannot ask for
    // more memory than the known data could fill.
    uint64_t room = *remaining;
    if (p.src->end >= 0) {
      const uint64_t left = *p.offset < p.src->end ? static_cast<uint64_t>(p.src->end - *p.offset) : 0;
      if (room == kUnknown || left < room) room = left;
    }
    if (room != kUnknown && length > room) {
      debug_dump(object);
      (void)DCM_CloseObject(object);
      if (g_vr_budget > 0 && !p.bufferReader) {
        fprintf(stderr, "** DICOM ERROR: oversize length=%d in element (%04x,%04x)\n", static_cast<int>(length), group,
                element);
        g_vr_budget--;
      }
      return PushCondition(DCM_ERR_ELEMENT_TOO_LONG,
                           "DCM Data Element (%04x %04x) longer (%ld) than remaining length (%ld) of data in stream "
                           "or file in %s",
                           group, element, static_cast<long>(length), static_cast<long>(room), "readFile");
    }
  }
  return DCM_OK;
}

namespace {

void swap16(void *v, uint64_t n) {
  unsigned char *p = static_cast<unsigned char *>(v);
  // Swaps in place and leaves an odd last byte as it is.
  for (uint64_t i = 0; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
}
void swap32(void *v, uint64_t n) {
  unsigned char *p = static_cast<unsigned char *>(v);
  // Reverses each whole group of four, 1 2 3 4 becoming 4 3 2 1; up to three trailing bytes stay
  // untouched.
  for (uint64_t i = 0; i + 3 < n; i += 4) {
    std::swap(p[i], p[i + 3]);
    std::swap(p[i + 1], p[i + 2]);
  }
}

// Declared ahead because readSequence and readFile1 call each other.
DCM_CONDITION readFile1(Parse &p, uint64_t remaining, int level, unsigned long opt, DCM_ObjectRecord *parent,
                        DCM_OBJECT *object, uint64_t *scanned);

// Exchanges the 16-bit halves of every 4-byte value.
void exchange_halves(void *v, uint64_t n) {
  unsigned char *p = static_cast<unsigned char *>(v);
  // Turns a stored group and element pair into the tag form used here. Group 0018, element 0050
  // lies in memory as 18 00 50 00; after the exchange it is 50 00 18 00, which a little-endian
  // host reads as 0x00180050.
  for (uint64_t i = 0; i + 3 < n; i += 4) {
    std::swap(p[i], p[i + 2]);
    std::swap(p[i + 1], p[i + 3]);
  }
}

// Frees an item not yet filed in a group, with a sequence's items.
void free_item(DCM_ElementItem *item) {
  // A sequence value is a list whose entries each own an object, so every object is closed before
  // its entry is freed. Pixel values may point into the caller's buffer and therefore must not be
  // freed here.
  if (item->element.representation == DCM_SQ && item->element.value != nullptr) {
    DCM_ListHead *l = static_cast<DCM_ListHead *>(item->element.value);
    while (DCM_SequenceItem *si = static_cast<DCM_SequenceItem *>(DCM_ListDequeue(&l))) {
      (void)DCM_CloseObject(&si->object);
      free(si);
    }
    (void)DCM_ListDestroy(&l);
  }
  free(item);
}

// Reads the items of a sequence of `length` bytes (undefined: until the
// sequence delimiter) into the element's item list.
DCM_CONDITION readSequence(Parse &p, DCM_OBJECT *object, DCM_ElementItem *item, uint64_t *remaining, int level,
                           unsigned long opt, int order, bool explicitVR, uint64_t *seqScanned) {
  DCM_ListHead *list = DCM_ListCreate();
  if (list == nullptr) return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "readSequence");
  // Attached before the first item is read, so that after a failure free_item can find and release
  // the items gathered so far.
  item->element.value = list;
  uint64_t seqRemaining = item->element.length == kUndefined ? kUnknown : item->element.length;
  *seqScanned = 0;
  // An empty sequence is valid and keeps its empty list. It returns ahead of the nesting check
  // because it causes no recursion.
  if (seqRemaining == 0) return DCM_OK;
  // Bounds the recursion between readSequence and readFile1, so deeply nested input ends in an
  // error rather than exhausting the stack.
  if (level + 1 > DCM_MAX_NESTING)
    return PushCondition(DCM_ERR_STREAM_READ, "DCM sequences nested deeper than %d levels in %s", DCM_MAX_NESTING,
                         "readSequence");
  while (seqRemaining != 0) {
    if (DCM_debug_flag)
      XVQ_printf("Sequence Length: %d %x\n", static_cast<int>(seqRemaining), static_cast<unsigned>(seqRemaining));
    // Taken before the header is read, so an item's startOffset points at its item tag and not at
    // its first element.
    const int64_t itemOffset = *p.offset;
    DCM_ElementRecord h{};
    // The item headers count against the sequence and the enclosing item.
    uint64_t headerBytes = 0;
    // The header calls already lower seqRemaining, advance the offset and raise the object's byte
    // count. They collect in headerBytes what still has to be charged to the enclosing item's
    // limit and to this sequence's total.
    DCM_CONDITION c = readGroupElement(p, &seqRemaining, order, object, &headerBytes, &h);
    if (c == DCM_STREAM_COMPLETE) break;
    if (c == DCM_OK) c = readVRLength(p, &seqRemaining, order, object, &headerBytes, &h, explicitVR, true);
    if (c != DCM_OK) return c;
    *seqScanned += headerBytes;
    // Clamped at zero because the count is unsigned; a sequence of undefined length may run past
    // what its enclosing item declared.
    if (*remaining != kUnknown) *remaining = *remaining >= headerBytes ? *remaining - headerBytes : 0;
    if (DCM_debug_flag)
      XVQ_printf("Sequence item: %4x %4x %d (%x)\n", h.tag >> 16, h.tag & 0xFFFF, static_cast<int>(h.length), h.length);
    // A tag other than an item start ends the sequence, normally the delimiter FFFE,E0DD. Its
    // header has been counted by then, so the next read begins just after it.
    if (h.tag != 0xFFFEE000) break;
    DCM_OBJECT sub = nullptr;
    uint64_t itemScanned = 0;
    // An item of undefined length is read without a limit of its own and ends when readFile1 meets
    // FFFE,E00D. A length of zero gives an object without elements.
    const uint64_t itemRemaining = h.length == kUndefined ? kUnknown : h.length;
    // items keep the encoding in force; only the top level has a meta group
    c = readFile1(p, itemRemaining, level + 1, opt & ~(DCM_PART10FILE | DCM_EFILM), *object, &sub, &itemScanned);
    if (c != DCM_OK) {
      STATUS("readSequence fails");
      // Some failures in readFile1 close the object and others leave it partly filled, hence the
      // test before closing.
      if (sub != nullptr) (void)DCM_CloseObject(&sub);
      return c;
    }
    sub->startOffset = static_cast<uint64_t>(itemOffset);
    DCM_SequenceItem *si = static_cast<DCM_SequenceItem *>(calloc(1, sizeof(DCM_SequenceItem)));
    if (si == nullptr) {
      (void)DCM_CloseObject(&sub);
      return PushCondition(DCM_ERR_MALLOC, "DCM Failed to malloc %ld bytes in %s",
                           static_cast<long>(sizeof(DCM_SequenceItem)), "readFile");
    }
    // From here the list owns the object; until this point each failure has to close it by hand.
    si->object = sub;
    DCM_ListEnqueue(&list, si);
    (*object)->byteCount += itemScanned;
    *seqScanned += itemScanned;
    if (*remaining != kUnknown) *remaining = *remaining >= itemScanned ? *remaining - itemScanned : 0;
    if (seqRemaining != kUnknown) {
      // A defined item length was held to seqRemaining by readVRLength, but the true size of an
      // undefined one is known only after reading it. With 40 bytes left and 48 scanned, the
      // subtraction below would wrap to a huge count.
      if (itemScanned > seqRemaining) {
        // the item ran past the end its sequence declared
        return stream_length_error(object, seqRemaining, "readSequence");
      }
      seqRemaining -= itemScanned;
    }
  }
  return DCM_OK;
}

// Walks the fragments of encapsulated pixel data; returns the bytes walked
// in *total.  A failure that closed the object is returned; any other ends
// the walk quietly.
DCM_CONDITION walkFragments(Parse &p, DCM_OBJECT *object, uint64_t *remaining, int order, uint64_t *total) {
  // Fragment data are skipped, not stored; the caller keeps just the start and the total. Unlike
  // readSequence, this passes the caller's remaining count straight to the header calls, so
  // nothing has to be charged afterwards. An empty first item, one fragment of 1000 bytes and the
  // delimiter give 8 + 1008 + 8 = 1024 in *total.
  uint64_t headers = 0;
  *total = 0;
  for (;;) {
    DCM_ElementRecord f{};
    uint64_t seen = 0;
    DCM_CONDITION c = readGroupElement(p, remaining, order, object, &seen, &f);
    if (c == DCM_STREAM_COMPLETE) break;
    if (c == DCM_OK) {
      f.representation = DCM_DLM;  // fragment headers always carry 4-byte lengths
      c = readVRLength(p, remaining, order, object, &seen, &f, false, true);
    }
    headers += seen;
    *total += seen;
    if (c != DCM_OK) {
      // A null object shows that the failing call has closed it, so the parse cannot go on.
      // Otherwise the condition is dropped and the bytes walked so far stand as the pixel data.
      if (*object == nullptr) return c;
      (void)PopCondition(0);
      break;
    }
    if (DCM_debug_flag)
      XVQ_printf("Sequence item: %4x %4x %d (%x)\n", f.tag >> 16, f.tag & 0xFFFF, static_cast<int>(f.length), f.length);
    // The closing delimiter's header is already in *total, so the caller resumes at the element
    // after it.
    if (f.tag != 0xFFFEE000) break;
    if (f.length != 0 && f.length != kUndefined) {
      if (!skip_bytes(*p.src, f.length)) break;
      count_bytes(remaining, p.offset, nullptr, *object, f.length);
      *total += f.length;
    }
    if (DCM_debug_flag) XVQ_printf("Scanned Bytes: %d\n", static_cast<int>(headers));
  }
  if (headers % 2 == 1 && skip_bytes(*p.src, 1)) {
    count_bytes(remaining, p.offset, nullptr, *object, 1);
    *total += 1;
  }
  return DCM_OK;
}

// Builds one object, either the whole data set at level 0 or a single sequence item. It ends when
// the limit reaches zero or an item or sequence delimiter appears. On failure *object may be null
// or partly filled, so callers have to test it. Bytes consumed are reported in *scanned, which
// readSequence uses to charge the item to its enclosing levels.
DCM_CONDITION readFile1(Parse &p, uint64_t remaining, int level, unsigned long opt, DCM_ObjectRecord *parent,
                        DCM_OBJECT *object, uint64_t *scanned) {
  // Kept apart because opt is rewritten just below: the meta group at the start has a fixed
  // encoding, and the one for the rest is chosen once that group has been read.
  const bool part10 = (opt & (DCM_PART10FILE | DCM_EFILM)) != 0;
  if (opt & DCM_EFILM)
    opt = (opt & ~0x7FUL) | DCM_ORDERLITTLEENDIAN;
  else if (opt & DCM_PART10FILE)
    opt = (opt & ~0x7FUL) | DCM_EXPLICITLITTLEENDIAN;
  // The low seven bits of opt hold the encoding code. Codes 3 and 5 are big-endian, 4 and 5 carry
  // explicit VRs, so 5 is both.
  auto order_of = [](unsigned long code) { return (code == 3 || code == 5) ? 2 : 1; };
  auto explicit_of = [](unsigned long code) { return code == 4 || code == 5; };
  int order = order_of(opt & 0x7F);
  bool explicitVR = explicit_of(opt & 0x7F);
  if (scanned != nullptr) *scanned = 0;

  DCM_CONDITION c = DCM_CreateObject(object, opt);
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  snprintf(o->fileName, sizeof o->fileName, "%s", p.src->name.c_str());
  // No descriptor belongs to the object yet; DCM_OpenFile stores one after a successful parse that
  // met pixel data.
  o->fileDescriptor = -1;
  o->streamContext = p.src->ctx;
  o->streamRead = p.src->read;
  o->streamSeek = p.src->seek;
  o->encodingCode = 0;
  if (level == 0 && (opt & DCM_DELETEONCLOSE)) o->removeFileOnClose = 1;
  // Items rarely repeat this element, so the parent's value lets readGroupElement settle signed or
  // unsigned types inside them.
  if (parent != nullptr) o->pixelRepresentation = parent->pixelRepresentation;

  // The preamble is 128 free bytes plus the four letters DICM, 132 in all, and occurs at the top
  // level alone. Its bytes enter the object's byte count, which the end-of-meta-group test further
  // down depends on.
  if (level == 0 && (part10 || (p.fromFile && g_dicm_seen))) {
    if (remaining == 0) return DCM_STREAM_COMPLETE;
    if (remaining != kUnknown && remaining < 132) return stream_length_error(object, remaining, "readPreamble");
    unsigned char magic[4];
    if (!read_exact(*p.src, o->preamble, 128) || !read_exact(*p.src, magic, 4))
      return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", p.src->name.c_str(),
                           "readPreamble");
    count_bytes(&remaining, p.offset, scanned, o, 132);
    if (memcmp(magic, "DICM", 4) != 0) return 0;
    o->hasPreamble = 1;
  }

  // Starting at -1 lets a first tag of (0000,0000) pass the ascending-order check.
  long lastGroup = -1, lastElement = -1;
  DCM_GroupRecord *group = nullptr;
  while (remaining != 0) {
    DCM_ElementRecord e{};
    c = readGroupElement(p, &remaining, order, object, scanned, &e);
    if (c == DCM_STREAM_COMPLETE) break;
    if (c != DCM_OK) {
      STATUS("readGroupElement fails");
      return c;
    }
    c = readVRLength(p, &remaining, order, object, scanned, &e, explicitVR, (opt & DCM_ACCEPTVRMISMATCH) != 0);
    if (c == DCM_STREAM_COMPLETE) {
      // a tag without its length at the end of the data
      STATUS("readVRLength fails");
      return stream_length_error(object, 0, "readVRLength");
    }
    if (c != DCM_OK) {
      STATUS("readVRLength fails");
      return c;
    }
    // Taken again from the handle, since the calls above received the handle and not this copy.
    o = *object;
    // An undefined length is only possible for items: such an element other
    // than pixel data is read as a sequence (values are never read unbounded).
    if (e.length == kUndefined && e.tag != 0x7FE00010) e.representation = DCM_SQ;
    // Either delimiter completes this object. Its eight bytes are already in *scanned, so the
    // enclosing sequence accounts for them.
    if (e.tag == 0xFFFEE00D || e.tag == 0xFFFEE0DD) return DCM_OK;

    DCM_ElementItem *item = nullptr;
    const bool pixels = e.tag == 0x7FE00010;
    if (e.representation == DCM_SQ) {
      c = newElementItem(&e, 0, &item);
      if (c != DCM_OK) return c;
      uint64_t seqScanned = 0;
      c = readSequence(p, object, item, &remaining, level, opt, order, explicitVR, &seqScanned);
      if (c != DCM_OK) {
        STATUS("readSequence fails");
        // The item is not in a group yet, so closing the object would not release it.
        free_item(item);  // with the items read so far
        return c;
      }
      // readSequence has lowered remaining itself but gathers its bytes in seqScanned; without
      // this line an enclosing sequence would miscount its own position.
      if (scanned != nullptr) *scanned += seqScanned;
      item->element.valueOffset = 0;
      item->paddedLength = item->element.length == kUndefined ? seqScanned : item->element.length;
    } else {
      // Ordinary values need storage of their own, as read_exact writes into it below. Pixel data
      // get none, because their value pointer is set separately.
      c = newElementItem(&e, pixels ? 0 : 1, &item);
      if (c != DCM_OK) {
        STATUS("readData fails");
        (void)DCM_CloseObject(object);
        return c;
      }
      item->element.valueOffset = 0;
      uint64_t taken = e.length;
      if (pixels) {
        // Tells DCM_OpenFile to leave the descriptor open, since the pixel values are skipped here
        // and have to be fetched later.
        p.keepOpen = 1;
        item->byteOrder = order;
        item->streamOffset = *p.offset;
        item->readProgress = 0;
        item->element.value = nullptr;
        // The type follows the bit depth and replaces the VR from the stream. This works because
        // tags ascend: group 0028, which describes the pixels, comes before 7FE0.
        item->element.representation = o->bitsAllocated == 8 ? DCM_OB : DCM_OW;
        // pixel data in the caller's buffer stay there: the value points at them
        if (p.src->buf != nullptr) item->element.value = const_cast<unsigned char *>(p.src->buf + p.src->at);
        if (e.length != kUndefined) {
          if (p.src->fd >= 0) {
            // Asked for before the skip, while the file position is still at the first pixel byte.
            item->element.valueOffset = lseek(p.src->fd, 0, SEEK_CUR);
            DCM_set_pixel_location(item->element.valueOffset, e.length);
          }
          if (!skip_bytes(*p.src, e.length)) {
            free(item);
            (void)DCM_CloseObject(object);
            return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", p.src->name.c_str(),
                                 "readFile");
          }
        } else {
          uint64_t total = 0;
          c = walkFragments(p, object, &remaining, order, &total);
          if (c != DCM_OK) {
            free(item);
            return c;
          }
          o = *object;
          // the walk has already counted its bytes
          item->originalLength = item->paddedLength = total;
          // Zero keeps the shared counting step below from charging the fragments twice. The walk
          // had no access to *scanned, so that total is added here.
          taken = 0;
          if (scanned != nullptr) *scanned += total;
        }
      } else if (e.length > 0) {
        if (p.src->fd >= 0) item->element.valueOffset = lseek(p.src->fd, 0, SEEK_CUR);
        if (!read_exact(*p.src, item->element.value, e.length)) {
          free(item);
          (void)DCM_CloseObject(object);
          return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", p.src->name.c_str(),
                               "readFile");
        }
      }
      if (item->element.value != nullptr && e.length > 0 && !pixels) {
        const uint32_t vr = item->element.representation;
        // Values are held little-endian in memory, so big-endian streams are swapped by element
        // width. Pixel data are left in stream order, with the order noted in the item.
        if (order == 2) {
          if (vr == DCM_AT || vr == DCM_SS || vr == DCM_US || vr == DCM_OW)
            swap16(item->element.value, e.length);
          else if (vr == DCM_SL || vr == DCM_UL)
            swap32(item->element.value, e.length);
        }
        // Done for both byte orders, and after the 16-bit swap, so that each half is already
        // correct when the halves trade places.
        if (vr == DCM_AT) exchange_halves(item->element.value, e.length);
        if (opt & DCM_FORMATCONVERSION) tidyStringValue(item);
      }
      if (taken != 0 && taken != kUndefined) {
        // taken comes from the header as read, so a string tidied above does not disturb the
        // stream position. The object is passed as null because its byte count grows by the padded
        // length instead.
        count_bytes(&remaining, p.offset, scanned, nullptr, taken);
        item->paddedLength = (taken + 1) & ~1ULL;
        o->byteCount += item->paddedLength;
      }
    }
    computeMultiplicity(&item->element);

    // order check
    const long g = static_cast<long>(e.tag >> 16), el = static_cast<long>(e.tag & 0xFFFF);
    // With this option a repeat of the previous tag is dropped and the first value kept. Its bytes
    // were counted already, so the parse continues in step.
    if (g == lastGroup && el == lastElement && (opt & DCM_CONVERTNAME_OR_REPEAT) && p.src->buf == nullptr) {
      free_item(item);
      continue;
    }
    // Tags must rise strictly: after (0028,0011), both (0028,0010) and (0018,0050) are refused.
    // The object is left open here, unlike after most read errors.
    if (g < lastGroup || (g == lastGroup && el <= lastElement)) {
      PushCondition(DCM_ERR_ORDER, "DCM group/element out of order (%04x %04x) in %s", static_cast<unsigned>(g),
                    static_cast<unsigned>(el), "checkAttributeOrder");
      free_item(item);
      return DCM_ERR_ORDER;
    }
    lastGroup = g;
    lastElement = el;

    // Because tags ascend, a change of group number means a new group, so each number gets a
    // single record and the list stays sorted.
    if (group == nullptr || group->group != g) {
      group = static_cast<DCM_GroupRecord *>(calloc(1, sizeof(DCM_GroupRecord)));
      if (group == nullptr) {
        free_item(item);
        (void)DCM_CloseObject(object);
        return PushCondition(DCM_ERR_ELEMENT_CREATE, "DCM failed to create element in %s (%04x %04x %d)",
                             "handleGroupItem", static_cast<unsigned>(g), 0xFFFFu,
                             static_cast<int>(sizeof(DCM_GroupRecord)));
      }
      group->elements = DCM_ListCreate();
      if (group->elements == nullptr) {
        free(group);
        free_item(item);
        (void)DCM_CloseObject(object);
        return PushCondition(DCM_ERR_LIST, "DCM routine failed on list operation in %s", "handleGroupItem");
      }
      group->group = static_cast<uint16_t>(g);
      DCM_ListEnqueue(&o->groups, group);
    }
    // A group's content length leaves out its own length element, number 0. Other elements add
    // their value plus 8 header bytes, so a 2-byte value adds 10; the longer headers are tallied
    // apart.
    if (el != 0) {
      group->contentLength += item->paddedLength + 8;
      if (p.src->buf == nullptr && DCM_IsLongForm(item->element.representation)) {
        group->longFormCount++;
        o->longFormCount++;
      }
    } else if (!o->keepGroupLengths) {
      // Unless the object keeps group lengths, this element has served its purpose once its bytes
      // are counted.
      free(item);
      continue;
    }
    // The group owns the item from here on, so closing the object releases it and free_item must
    // no longer be used.
    DCM_ListEnqueue(&group->elements, item);
    updateObjectKind(o, static_cast<unsigned short>(g));
    (void)noteSpecialElement(object, item);

    // 144 is the 132-byte preamble plus the 12 bytes of the group length element itself, which its
    // value does not include. With a meta length of 200 the switch comes after the element that
    // brings the byte count to 344.
    if (part10 && o->byteCount == o->metaGroupLength + 144) {
      unsigned long code = DCM_EXPLICITLITTLEENDIAN;
      switch (o->encodingCode) {
        case 1:
        case 2: code = DCM_ORDERLITTLEENDIAN; break;
        case 3: code = DCM_ORDERBIGENDIAN; break;
        case 5: code = DCM_EXPLICITBIGENDIAN; break;
        default: code = DCM_EXPLICITLITTLEENDIAN; break;
      }
      // opt is updated along with the two local settings because readSequence passes it on, and
      // items must be read in the new encoding.
      opt = (opt & ~0x7FUL) | code;
      order = order_of(code);
      explicitVR = explicit_of(code);
    }
  }

  // group lengths read from the data replace the sums
  for (DCM_GroupRecord *gr = static_cast<DCM_GroupRecord *>(DCM_ListHead_first(o->groups)); gr != nullptr;
       gr = static_cast<DCM_GroupRecord *>(DCM_ListHead_next(o->groups))) {
    // Applies when the length element was kept in the list. Its value was already swapped while
    // being read, so it is decoded as little-endian whatever the stream's order.
    DCM_ElementItem *first = static_cast<DCM_ElementItem *>(gr->elements->first);
    if (first != nullptr && (first->element.tag & 0xFFFF) == 0 && first->element.value != nullptr &&
        first->element.length >= 4)
      gr->contentLength = get32(static_cast<unsigned char *>(first->element.value), 1);
  }
  return DCM_OK;
}

}  // namespace

// Gives -1 when nothing is open, and also once an object has taken over the descriptor.
int DCM_open_file_descriptor(void) { return g_open_fd; }
void DCM_forget_open_file(void) {
  if (g_open_fd >= 0) (void)close(g_open_fd);
  g_open_fd = -1;
}
void DCM_set_pixel_location(int64_t offset, uint32_t length) {
  g_pixel_offset = offset;
  g_pixel_length = length;
}
// Either pointer may be null when the caller wants just one of the two values.
void mri_dicom_pixel_location(int64_t *offset, unsigned int *length) {
  if (offset != nullptr) *offset = g_pixel_offset;
  if (length != nullptr) *length = g_pixel_length;
}
// Sets how many further warnings may appear; 0 silences them.
void mri_dicom_vr_error_limit(int limit) { g_vr_budget = limit; }

// Opens the file, peeks at its start, rewinds and parses it from there. On success *object is
// ready and owns the descriptor if pixel data were met; otherwise the file is closed. The low
// seven bits of options must name an encoding.
DCM_CONDITION DCM_OpenFile(const char *name, unsigned long options, DCM_OBJECT *object) {
  ENTRY("DCM_OpenFile");
  if ((options & 0x7F) == 0)
    RETURN(PushCondition(DCM_ERR_STREAM_OPTION, "DCM illegal stream option: %s", "Byte order"));
  if (object != nullptr) *object = nullptr;
  if (name == nullptr || object == nullptr)
    RETURN(PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_OpenFile"));
  // One descriptor at most is held here, so one left by an earlier call is closed first.
  DCM_forget_open_file();
  std::string used = name;
  int fd = open(name, O_RDONLY);
  // Fallback for names written in another style: DIR\IMG1 is tried as dir/img1 and then as
  // dir/img1. with a final dot. Messages still show the name the caller gave.
  if (fd < 0 && (options & DCM_CONVERTNAME_OR_REPEAT)) {
    for (char &ch : used) ch = ch == '\\' ? '/' : static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    fd = open(used.c_str(), O_RDONLY);
    if (fd < 0) {
      used += ".";
      fd = open(used.c_str(), O_RDONLY);
    }
  }
  if (fd < 0) {
    char note[1200];
    snprintf(note, sizeof note, "DCM_OpenFile open(%s) fails", name);
    perror(note);
    RETURN(PushCondition(DCM_ERR_FILE_OPEN, "DCM failed to open file: %s in %s", name, "DCM_OpenFile"));
  }
  g_open_fd = fd;
  struct stat st;
  int64_t size = -1;
  // Other than for regular files the size stays -1, which turns off the end-of-file check in
  // readVRLength.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = st.st_size;
  if (size == 0) RETURN(DCM_ERR_FILE_ACCESS);
  // Shared exit for later failures: it closes the descriptor and reports the open failure on top
  // of any condition pushed before.
  auto fail_open = [&]() {
    DCM_forget_open_file();
    return PushCondition(DCM_ERR_FILE_OPEN, "DCM failed to open file: %s in %s", name, "DCM_OpenFile");
  };
  unsigned char head[132];
  Source src;
  src.name = name;
  src.fd = fd;
  src.end = size;
  // The peek needs 132 bytes, so a shorter file is refused even when it has no preamble.
  if (!read_exact(src, head, 132)) RETURN(fail_open());
  g_dicm_seen = memcmp(head + 128, "DICM", 4) == 0;
  // The parse has to start again at byte 0. An input that cannot seek fails here.
  if (lseek(fd, 0, SEEK_SET) != 0) RETURN(fail_open());

  int64_t offset = 0;
  // A size too large for the limit becomes unknown, but src.end keeps the true size, so element
  // lengths are still checked against it.
  uint64_t length = size < 0 || static_cast<uint64_t>(size) >= kUnknown ? kUnknown : static_cast<uint64_t>(size);
  if (options & DCM_LENGTHTOEND) {
    // a 24-byte block whose (0008,0001) value is the length of the rest
    unsigned char block[24];
    if (!read_exact(src, block, 24)) {
      PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", name, "(DCM)readLengthToEnd");
      RETURN(fail_open());
    }
    DCM_OBJECT small = nullptr;
    // The block is parsed as a small data set of its own, with the option cleared, which spares
    // separate decoding of its byte order and VR form.
    DCM_CONDITION c = DCM_ImportStream(block, 24, options & ~DCM_LENGTHTOEND, &small);
    uint32_t toEnd = 0;
    bool found = false;
    if (c == DCM_OK) {
      DCM_ElementRecord e{};
      e.tag = 0x00080001;
      e.representation = DCM_UL;
      e.length = sizeof toEnd;
      e.value = &toEnd;
      uint32_t got = 0;
      uint64_t context = 0;
      found = DCM_GetElementValue(&small, &e, &got, &context) == DCM_OK && got == sizeof toEnd;
    }
    if (small != nullptr) (void)DCM_CloseObject(&small);
    if (!found) RETURN(fail_open());
    // The value counts from the end of the block, so it becomes the limit, while the offset starts
    // at 24 to keep positions relative to the start of the file.
    length = toEnd;
    offset = 24;
  }

  Parse p;
  p.src = &src;
  p.offset = &offset;
  p.fromFile = true;
  DCM_CONDITION c = readFile1(p, length, 0, options, nullptr, object, nullptr);
  if (c == DCM_OK) {
    if (p.keepOpen) {
      (*object)->fileDescriptor = fd;
      // Without this the next DCM_OpenFile would close a descriptor that the object still reads
      // from.
      g_open_fd = -1;  // the object owns it now
    } else {
      DCM_forget_open_file();
    }
    RETURN(DCM_OK);
  }
  if (DCM_debug_flag && *object != nullptr) (void)DCM_DumpElements(object, 1);
  RETURN(fail_open());
}

// Parses from callbacks. read is required; seek may be null, in which case skipped values are read
// and dropped. ctx is handed back to both unchanged.
DCM_CONDITION DCM_ReadStream(DCM_OBJECT *object, unsigned long options, long length, void *ctx, DCM_StreamRead read,
                             DCM_StreamSeek seek) {
  if ((options & 0xFF) == 0) return PushCondition(DCM_ERR_STREAM_OPTION, "DCM illegal stream option: %s", "Byte order");
  if (object != nullptr) *object = nullptr;
  if (object == nullptr || read == nullptr)
    return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_ReadStream");
  Source src;
  src.ctx = ctx;
  src.read = read;
  src.seek = seek;
  int64_t offset = 0;
  Parse p;
  p.src = &src;
  p.offset = &offset;
  // A negative length stands for unknown: -1 becomes kUnknown, while 5000 stays 5000 and bounds
  // the parse.
  const uint64_t remaining =
      length < 0 || static_cast<uint64_t>(length) >= kUnknown ? kUnknown : static_cast<uint64_t>(length);
  DCM_CONDITION c = readFile1(p, remaining, 0, options, nullptr, object, nullptr);
  if (c != DCM_OK) return PushCondition(DCM_ERR_STREAM_READ, "DCM Failed to read stream in %s", "DCM_ReadStream");
  return DCM_OK;
}

namespace {

// Parses a memory buffer of length bytes (already_scanned of which lie
// before it in the enclosing stream) into *object: the element loop of
// readFile1 over the buffer, with the buffer reader's differences (pixel
// data point into the buffer and are never copied or swapped, no
// repeated-element option, no long-form counts).  Explicit VRs are decoded
// as readVRLength does.
DCM_CONDITION readFile(const unsigned char *buffer, uint64_t length, uint64_t already_scanned, int level,
                       unsigned long opt, DCM_OBJECT *object, uint64_t *scanned) {
  Source src;
  src.buf = buffer;
  src.size = length;
  // The end equals the buffer size, so a length reaching past the buffer is refused before a value
  // is read.
  src.end = static_cast<int64_t>(length);
  int64_t offset = static_cast<int64_t>(already_scanned);
  Parse p;
  p.src = &src;
  p.offset = &offset;
  // Keeps oversize lengths from being printed; the condition is still pushed for the caller.
  p.bufferReader = true;
  return readFile1(p, length >= kUnknown ? kUnknown : length, level, opt, nullptr, object, scanned);
}

}  // namespace

// Pixel values point into buffer, so the buffer must outlive the object. The delete-on-close
// option is removed because no file stands behind the data.
DCM_CONDITION DCM_ImportStream(const unsigned char *buffer, unsigned long length, unsigned long options,
                               DCM_OBJECT *object) {
  if ((options & 0x7F) == 0) return PushCondition(DCM_ERR_STREAM_OPTION, "DCM illegal stream option: %s", "Byte order");
  if (object != nullptr) *object = nullptr;
  if (object == nullptr || (buffer == nullptr && length > 0))
    return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", "DCM_ImportStream");
  // Zero bytes give an empty object and not an error, and a null buffer is accepted in that case.
  if (length == 0) return DCM_CreateObject(object, options & ~DCM_DELETEONCLOSE);
  return readFile(buffer, length, 0, 0, options & ~DCM_DELETEONCLOSE, object, nullptr);
}
