/*
 * Walks an in-memory DICOM object and turns it into text, line by line, through XVQ_printf.
 * mri_dicom_header drives a full run: it resets the shared state, opens the file, lets
 * DCM_DumpElements walk groups and elements, and hands the collected text to the caller. The print
 * buffer, the switches and the slice-time store are process-wide variables without locking, so two
 * dumps must not run at once. Slice times are a side result: dump_value looks for them when it
 * meets element (0029,1010), and siemens_slice_times_get reads them after the dump.
 */
#include "image/dicom/dicom_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/dicom/dicom_dictionary.h"
#include "runtime/trace.h"

long DCM_debug_flag = 0;

namespace {

std::string pbuf;  // the print buffer
bool g_have_pbuf = false;
int lpbuf = 0;  // the size the buffer has been given, grown by the rule of the trace notes
int npbuf = 0;  // characters used
int g_print_direct = 0;
int g_show_offsets = 1;
int g_no_descriptions = 0;
int g_decimal_values = 0;
// Serves twice: mri_dicom_header passes it on as the dump's verbosity, and dump_value reads it
// directly to decide how many OB or UN bytes to show.
int g_dump_verbosity = 0;

// Filled by find_slice_times and handed out by address, so a clear or a growing push_back ends the
// validity of pointers given out before.
std::vector<float> g_slice_times;
// The capacity reported to callers, separate from the vector's own. Clearing the times does not
// lower it, so it keeps the highest value reached in the process.
int g_slice_capacity = 0;
// Message level of the slice-time search: 2 reports headers and results, 3 adds the tags and empty
// items, 4 adds item data and a raw listing, and 5 goes on through the tags after the wanted one.
int g_slice_verb = 1;

// The three readers copy with memcpy because fields inside a value can lie at unaligned addresses.
// They use the host's byte order, and the caller must have checked that enough bytes remain.
int32_t s32(const unsigned char *p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}
uint32_t u32(const unsigned char *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
uint16_t u16(const unsigned char *p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

// Searches raw bytes, so zero bytes in the value do not stop it. The text must fit completely
// before n: with n = 20 and a 17-character text, the last start tried is 3.
const unsigned char *find_text(const unsigned char *v, long n, long from, const char *text) {
  const long k = static_cast<long>(strlen(text));
  for (long i = from; i + k <= n; i++)
    if (memcmp(v + i, text, static_cast<size_t>(k)) == 0) return v + i;
  return nullptr;
}

// Prints one item, whose 16-byte header starts with the data length k. The total is the header
// plus k rounded up to a multiple of 4, less the offset o: k = 6 and o = 0 give 8 + 16 = 24.
void printCsaItem(const unsigned char *item, long o, bool show, long remaining, FILE *out) {
  const long k = s32(item);
  const long t = ((k + 3) / 4) * 4 - o + 16;
  fprintf(out, "-- CSA item (size = %d, total = %ld, remain = %ld)\n", 16, t, remaining);
  fprintf(out, "   xx        : %ld (offset %ld)\n\n", k, o);
  if (remaining < t) {
    if (g_slice_verb >= 2) fprintf(stderr, "** PCSAI: insufficient space\n\n");
    return;
  }
  if (show && k > 0) {
    fprintf(stderr, "   item data : ");
    // The second bound keeps the loop inside the value even when k is larger than what is left.
    // Output breaks after 32 bytes, and bytes outside printable ASCII appear in hex.
    for (long i = 0; i < k && 16 + i < remaining; i++) {
      if (i > 0 && i % 32 == 0) fprintf(stderr, "\n%*s", 15, "");
      const unsigned char c = item[16 + i];
      if (c >= 32 && c < 127)
        fputc(c, stderr);
      else
        fprintf(stderr, " 0x%02x", c);
    }
    fprintf(stderr, "\n\n");
  }
}

// Searches a Siemens CSA header value for the slice acquisition times.
void find_slice_times(const unsigned char *v, long len) {
  const int L = g_slice_verb;
  // Cleared before the first return, so an element without the wanted name leaves no times behind
  // from an earlier one.
  g_slice_times.clear();
  const char *kName = "MosaicRefAcqTimes";
  // 17 is the length of the name searched for. This is a cheap presence test; the tag walk below
  // starts again from the header and does not use the position found.
  const unsigned char *first = (v != nullptr && len >= 17) ? find_text(v, len, 0, kName) : nullptr;
  if (first == nullptr) {
    if (L >= 3) fprintf(stderr, "-- CFMST, no Mosaic string\n");
    return;
  }
  const long off = first - v, rem = len - off;
  long d = -1;
  // 28 is the length of the second name. Its distance from the first one, when found, limits the
  // raw listing at the end and nothing else.
  if (rem >= 28) {
    const unsigned char *second = find_text(v, len, off, "AutoInlineImageFilterEnabled");
    if (second != nullptr) d = second - first;
  }
  if (L >= 2)
    fprintf(stderr, "== found %s in 0x0029 1010\n   off = %ld of %ld bytes (rem %ld, %ld)\n", kName, off, len, rem,
            d < 0 ? 0 : d);
  const long region = d >= 0 ? d : rem;
  if (region <= 0) return;
  if (L >= 3) fprintf(stderr, "-- little endian, so no swapping\n");
  long at;
  uint32_t ntags;
  // The signature selects the layout: with it, a 16-byte header has the tag count at byte 8;
  // without it, an 8-byte header starts with the count.
  bool csa2 = len >= 16 && memcmp(v, "SV10", 4) == 0;
  if (csa2) {
    ntags = u32(v + 8);
    if (L >= 2)
      fprintf(stderr,
              "-- CSA 2 header (size = %d)\n   hdr_id  : %4.4s (SV10?)\n   unused1 : %u %u %u %u\n"
              "   ntags   : %u (in [1,128]?)\n   unused2 : %u (77?)\n\n",
              16, reinterpret_cast<const char *>(v), v[4], v[5], v[6], v[7], ntags, u32(v + 12));
    at = 16;
  } else {
    if (len < 8) return;
    ntags = u32(v);
    if (L >= 2)
      fprintf(stderr, "-- CSA 1 header (size = %d)\n   ntags   : %u (in [1,128]?)\n   unused  : %u (77?)\n\n", 8, ntags,
              u32(v + 4));
    at = 8;
  }
  // The count comes from the file. Anything above 128 is taken as a sign that this is no such
  // header, and the walk is not started.
  if (ntags > 128) {
    if (L >= 2) fprintf(stderr, "** PACSAD: ntags (%u) > 128\n", ntags);
    return;
  }
  if (ntags == 0) return;
  // Stays 0 for the layout with the signature. For the other one it becomes the item count of the
  // first tag and is subtracted from the step between items.
  long o = 0;
  bool first_tag = true;
  bool stored = false;  // the slice-time tag was read: the store stays as filled
  for (uint32_t t = 0; t < ntags; t++) {
    // A tag record has 84 bytes: 64 for the name and five 4-byte fields, at 64, 68, 72, 76 and 80.
    // Checking the room here covers all the fixed-offset reads below.
    if (len - at < 84) {
      if (L >= 2) fprintf(stderr, "** PACSAD: no room for next tag\n");
      break;
    }
    const unsigned char *tag = v + at;
    char name[65];
    memcpy(name, tag, 64);
    // The name may fill all 64 bytes of its field, so the extra byte guarantees an end for strcmp.
    name[64] = '\0';
    const int vm = s32(tag + 64), syngodt = s32(tag + 72), nitems = s32(tag + 76), xx = s32(tag + 80);
    // Once the times are stored, a later tag of the same name is no longer wanted and cannot clear
    // them.
    const bool wanted = !stored && strcmp(name, kName) == 0;
    if (L >= 3 || (wanted && L >= 2))
      fprintf(stderr,
              "-- CSA tag (size = %d)\n   tag name  : %-64.64s\n   vm        : %d\n   vr        : %-4.4s\n"
              "   syngodt   : %d\n   nitems    : %d\n   xx        : %d (77 or 205?)\n\n",
              84, name, vm, reinterpret_cast<const char *>(tag + 68), syngodt, nitems, xx);
    if (wanted) g_slice_times.clear();
    if (first_tag && !csa2) {
      o = nitems > 0 ? nitems : 0;
      if (L >= 3) fprintf(stderr, "-- CSA1 item offset = %ld\n", o);
    }
    first_tag = false;
    long item = at + 84;
    // Requires a whole 16-byte item header inside the value before its length is read. A negative
    // item count runs no pass at all.
    for (int i = 0; i < nitems && item >= 0 && item + 16 <= len; i++) {
      const long k = s32(v + item);
      if (wanted) {
        if (L == 3) printCsaItem(v + item, o, false, len - item, stderr);
        if (L >= 4) printCsaItem(v + item, o, true, len - item, stderr);
        if (k > 0 && item + 16 + k <= len) {
          // The copy gives strtod a terminated string; the bytes in the value need not end with a
          // zero.
          std::string text(reinterpret_cast<const char *>(v + item + 16), static_cast<size_t>(k));
          if (L >= 2) fprintf(stderr, " %.*s", static_cast<int>(k), text.c_str());
          char *end = nullptr;
          const double x = strtod(text.c_str(), &end);
          // An unmoved end pointer means that no number was read. Such an item is left out rather
          // than stored as 0, so the count covers parsed numbers only.
          if (end != text.c_str()) {
            // the store grows by 5 each time the count reaches its capacity
            const int count = static_cast<int>(g_slice_times.size());
            // Starting from 0, the first value sets the capacity to 5 and the sixth, arriving at
            // count 5, sets it to 10.
            if (count >= g_slice_capacity) g_slice_capacity = count + 5;
            g_slice_times.push_back(static_cast<float>(x));
          }
          else if (L >= 3)
            fprintf(stderr, " <empty item>");
        } else if (L >= 3) {
          fprintf(stderr, " <empty item>");
        }
      } else if (L >= 4) {
        printCsaItem(v + item, o, true, len - item, stderr);
      }
      if (k < 0 || k > len) {
        // A length that is negative or beyond the whole value gives no usable next position.
        // Placing the item past the end makes the check after the loop stop the tag walk too.
        item = len + 1;
        break;
      }
      // Data is padded to a multiple of 4. With k = 6 and o = 0 the next item starts 16 + 8 = 24
      // bytes further on.
      item = item + 16 + ((k + 3) / 4) * 4 - o;
    }
    if (wanted) {
      if (L >= 2) fprintf(stderr, "\n");
      if (L < 5) break;  // at L >= 5 the remaining tags are still listed
      stored = true;
    }
    // The next tag must lie beyond the current one and within the value. A position equal to len
    // passes here and is then stopped by the 84-byte check.
    if (item <= at || item > len) break;
    at = item;
  }
  if (L >= 4) {
    fprintf(stderr, "-- remaining spaced hex or digit or '.' :\n");
    for (long i = off; i < off + region && i < len; i++) {
      if ((v[i] >= '0' && v[i] <= '9') || v[i] == '.')
        fprintf(stderr, " '%c'", v[i]);
      else
        fprintf(stderr, " %02x", v[i]);
    }
    fprintf(stderr, "(end)done\n");
  }
  if (L >= 2) fprintf(stderr, "\n++ found %d slice times\n", static_cast<int>(g_slice_times.size()));
}

// Prints the value part of an element line that DCM_DumpElements has begun. Here v is the
// verbosity, which both switches on the value list (from 2) and limits its size. Sequences do not
// come here; the caller recurses into them.
void dump_value(const DCM_ElementItem *item, long v) {
  const DCM_ElementRecord &e = item->element;
  if (e.value == nullptr) {
    XVQ_printf("Data on disk\n");
    return;
  }
  const unsigned char *p = static_cast<const unsigned char *>(e.value);
  // 0xFFFFFFFF marks an undefined length in DICOM. Treating it as 0 keeps it from being used as a
  // byte count.
  const long n = e.length == 0xFFFFFFFFU ? 0 : static_cast<long>(e.length);
  switch (e.representation) {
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
    case DCM_UT: {
      // Shows at most 127 characters and stops earlier at a zero byte. strnlen and the precision
      // together keep printf inside a value that has no terminator.
      const long k = n < 127 ? n : 127;
      XVQ_printf("%.*s\n", static_cast<int>(strnlen(reinterpret_cast<const char *>(p), static_cast<size_t>(k))),
                 reinterpret_cast<const char *>(p));
      break;
    }
    case DCM_AT:
    case DCM_SL:
    case DCM_UL: {
      // A value shorter than 4 bytes prints as 0 instead of being read past its end.
      const int32_t x = n >= 4 ? s32(p) : 0;
      if (g_decimal_values)
        XVQ_printf(" %d\n", x);
      else
        XVQ_printf("%8x %d\n", static_cast<unsigned>(x), x);
      // Example: 12 bytes at verbosity 5 hold 3 values, and all 3 are listed. For AT the call
      // writes nothing, as dumpValueList has no case for it.
      if (v >= 2) dumpValueList(p, e.representation, n / 4, v);
      break;
    }
    case DCM_SS: {
      // The cast restores the sign, and the hex column is masked to 16 bits: bytes ff ff print as
      // "ffff -1", not as ffffffff.
      const int x = n >= 2 ? static_cast<int16_t>(u16(p)) : 0;
      if (g_decimal_values)
        XVQ_printf(" %d\n", x);
      else
        XVQ_printf("%4x %d\n", static_cast<unsigned>(x) & 0xFFFFU, x);
      if (v >= 2) dumpValueList(p, e.representation, n / 2, v);
      break;
    }
    case DCM_US:
      // Unlike the other integer kinds, US prints all its values on the line, whatever the
      // verbosity. The condition i + 1 < n leaves out an odd last byte.
      for (long i = 0; i + 1 < n; i += 2) {
        const unsigned x = u16(p + i);
        if (g_decimal_values)
          XVQ_printf(" %d", static_cast<int>(x));
        else
          XVQ_printf("%4x %d", x, static_cast<int>(x));
      }
      XVQ_printf("\n");
      if (v >= 2) dumpValueList(p, e.representation, n / 2, v);
      break;
    case DCM_OB:
    case DCM_UN:
      // Shows 8 bytes by default, and more only when the global verbosity is above 8. The argument
      // v has no effect here.
      dumpValueList(p, e.representation, n, g_dump_verbosity > 8 ? g_dump_verbosity : 8);
      // The one place that starts the slice-time search. It needs the value in memory and a
      // representation of OB or UN, and the result of the last such element stays in the store.
      if (e.tag == 0x00291010) find_slice_times(p, n);
      break;
    case DCM_DD:
    case DCM_FD:
    case DCM_FL:
    case DCM_OT:
    case DCM_RET:
    case DCM_OW: XVQ_printf("Unimplemented\n"); break;
    default: XVQ_printf("Some unimplemented logic if here\n"); break;
  }
}

// Null for a kind outside the four known ones; both dumps then print their error wording.
const char *kind_text(int kind) {
  switch (kind) {
    case DCM_KIND_UNKNOWN: return "UNKNOWN";
    case DCM_KIND_COMMAND: return "COMMAND";
    case DCM_KIND_IMAGE: return "IMAGE";
    case DCM_KIND_ELEMENT_LIST: return "ELEMENT LIST";
    default: return nullptr;
  }
}

}  // namespace

// Formats twice, first to measure and then to write, so text of any length fits. The second pass
// needs its own va_list because the first one uses up args. An empty result or a formatting error
// returns 0 and adds nothing.
int XVQ_printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n <= 0) {
    va_end(again);
    return 0;
  }
  // The extra byte is for the terminator that vsnprintf writes; the resize below drops it again,
  // so that it does not end up inside the buffer.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<size_t>(n));
  // Direct printing bypasses the buffer completely, so mri_dicom_header then returns null even
  // after a successful dump.
  if (g_print_direct) {
    fputs(text.c_str(), stdout);
    return n;
  }
  if (!g_have_pbuf) {
    STATUS("initial allocation of pbuf");
    g_have_pbuf = true;
    lpbuf = 2048;
    npbuf = 0;
    pbuf.reserve(static_cast<size_t>(lpbuf));
  }
  // Keeps 8 characters spare. Example: size 2048, 2030 used and 40 new give 2078, so the size
  // becomes 2048 + 40 + 128 + 2048 = 4264.
  if (npbuf + n + 8 > lpbuf) {
    lpbuf = lpbuf + n + lpbuf / 16 + 2048;
    pbuf.reserve(static_cast<size_t>(lpbuf));
    if (DBG_trace >= 2) {
      char note[96];
      snprintf(note, sizeof note, "realloc pbuf: lpbuf=%d nsbuf=%d npbuf=%d", lpbuf, n, npbuf);
      STATUS(note);
    }
  }
  pbuf += text;
  npbuf += n;
  return n;
}

// Copies into malloc memory so that the caller can use free(). The buffer is reset even if that
// allocation fails, in which case the text is lost and null is returned.
char *XVQ_take_buffer(void) {
  char *out = nullptr;
  if (g_have_pbuf) {
    out = static_cast<char *>(malloc(pbuf.size() + 1));
    if (out != nullptr) memcpy(out, pbuf.c_str(), pbuf.size() + 1);
  }
  pbuf.clear();
  pbuf.shrink_to_fit();
  g_have_pbuf = false;
  lpbuf = npbuf = 0;
  return out;
}

// The caller computes count from the width of the kind: 1 byte for OB and UN, 2 for SS and US, 4
// for SL and UL. The smaller of count and limit is listed, and below 2 nothing is written at all.
void dumpValueList(const void *value, uint32_t representation, long count, long limit) {
  const long m = count < limit ? count : limit;
  if (m < 2 || value == nullptr) return;
  const unsigned char *p = static_cast<const unsigned char *>(value);
  switch (representation) {
    case DCM_OB:
    case DCM_UN:
      XVQ_printf("hex OB: (len %ld)", m);
      for (long i = 0; i < m; i++) {
        XVQ_printf("%02x ", p[i]);
        if ((i + 1) % 8 == 0) XVQ_printf("\n");
      }
      // Closes a partly filled row: 10 bytes need this newline, while 8 bytes already got theirs
      // in the loop.
      if (m % 8 != 0) XVQ_printf("\n");
      break;
    case DCM_SL:
    case DCM_SS:
    case DCM_UL:
    case DCM_US: {
      XVQ_printf("decimal %s:", DCM_VRName(representation));
      for (long i = 0; i < m; i++) {
        int x;
        if (representation == DCM_SS)
          x = static_cast<int16_t>(u16(p + 2 * i));
        else if (representation == DCM_US)
          x = u16(p + 2 * i);
        else
          x = s32(p + 4 * i);
        XVQ_printf("%7d ", x);
        if ((i + 1) % 8 == 0) XVQ_printf("\n");
      }
      XVQ_printf("\n");
      break;
    }
    default: break;
  }
}

// Recurses for sequence items with the same verbosity, so a nested object prints its own type,
// size and completion lines. Failures of nested dumps are ignored and the outer walk goes on.
DCM_CONDITION DCM_DumpElements(DCM_OBJECT *object, long verbosity) {
  DCM_CONDITION c = checkObject(object, "DCM_DumpElements");
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  const char *kind = kind_text(o->objectKind);
  if (kind != nullptr)
    XVQ_printf("Object type: %s\n", kind);
  else
    XVQ_printf("Object type: Unknown (error)\n");
  XVQ_printf("Object size: %ld\n", static_cast<long>(o->byteCount));
  // walk without moving the lists' cursors, so a dump never disturbs a walk
  for (auto *g = static_cast<DCM_GroupRecord *>(o->groups->first); g != nullptr;
       g = static_cast<DCM_GroupRecord *>(g->node.next)) {
    // Narrowing to 32 bits and then to int makes an undefined length of 0xFFFFFFFF print as -1.
    // The element length below is treated the same way.
    XVQ_printf("Group: %04x, Length: %8d\n", g->group, static_cast<int>(static_cast<uint32_t>(g->contentLength)));
    for (auto *it = static_cast<DCM_ElementItem *>(g->elements->first); it != nullptr;
         it = static_cast<DCM_ElementItem *>(it->node.next)) {
      const DCM_ElementRecord &e = it->element;
      // The upper half is the group and the lower half the element, so 0x00291010 prints as "0029
      // 1010".
      XVQ_printf("%04x %04x ", e.tag >> 16, e.tag & 0xFFFF);
      if (g_show_offsets)
        XVQ_printf("%8d [%-8lu] ", static_cast<int>(e.length), static_cast<unsigned long>(e.valueOffset));
      if (g_no_descriptions)
        XVQ_printf("//");
      else
        XVQ_printf("//%31s//", e.description);
      if (e.representation == DCM_SQ) {
        XVQ_printf("SEQUENCE\n");
        XVQ_printf("DCM Dump SEQUENCE{\n");
        // A sequence without a list prints just its opening and closing lines.
        if (e.value != nullptr)
          for (auto *si = static_cast<DCM_SequenceItem *>(static_cast<DCM_ListHead *>(e.value)->first); si != nullptr;
               si = static_cast<DCM_SequenceItem *>(si->node.next))
            (void)DCM_DumpElements(&si->object, verbosity);
        XVQ_printf("DCM Dump SEQUENCE Complete}\n");
      } else {
        dump_value(it, verbosity);
      }
    }
  }
  XVQ_printf("DCM Dump Elements Complete\n");
  return DCM_OK;
}

// Unlike DCM_DumpElements it ignores the offset, description and decimal switches, and it never
// starts the slice-time search. A null prefix counts as an empty one.
DCM_CONDITION DCM_DumpElementsIndented(DCM_OBJECT *object, long verbosity, const char *prefix) {
  DCM_CONDITION c = checkObject(object, "DCM_DumpElementsIndented");
  if (c != DCM_OK) return c;
  if (prefix == nullptr) prefix = "";
  DCM_ObjectRecord *o = *object;
  XVQ_printf("\n%sDCM Dump Elements\n", prefix);
  const char *kind = kind_text(o->objectKind);
  if (kind != nullptr)
    XVQ_printf("%sObject type: %s\n", prefix, kind);
  else
    XVQ_printf("%sObject type: Unknown (error)\n", prefix);
  XVQ_printf("%sObject size: %ld\n", prefix, static_cast<long>(o->byteCount));
  for (auto *g = static_cast<DCM_GroupRecord *>(o->groups->first); g != nullptr;
       g = static_cast<DCM_GroupRecord *>(g->node.next)) {
    XVQ_printf("%sGroup: %04x, Length: %8d\n", prefix, g->group,
               static_cast<int>(static_cast<uint32_t>(g->contentLength)));
    for (auto *it = static_cast<DCM_ElementItem *>(g->elements->first); it != nullptr;
         it = static_cast<DCM_ElementItem *>(it->node.next)) {
      const DCM_ElementRecord &e = it->element;
      XVQ_printf("%s%04x %04x %8d //%31s//", prefix, e.tag >> 16, e.tag & 0xFFFF, static_cast<int>(e.length),
                 e.description);
      const unsigned char *p = static_cast<const unsigned char *>(e.value);
      const long n = e.length == 0xFFFFFFFFU ? 0 : static_cast<long>(e.length);
      if (e.representation == DCM_SQ) {
        XVQ_printf("SEQUENCE\n%sDCM Dump SEQUENCE{\n", prefix);
        // Adds one blank per nesting level. The string must outlive the recursive calls, which use
        // its characters directly.
        const std::string deeper = std::string(prefix) + " ";
        if (e.value != nullptr)
          for (auto *si = static_cast<DCM_SequenceItem *>(static_cast<DCM_ListHead *>(e.value)->first); si != nullptr;
               si = static_cast<DCM_SequenceItem *>(si->node.next))
            (void)DCM_DumpElementsIndented(&si->object, verbosity, deeper.c_str());
        XVQ_printf("%sDCM Dump SEQUENCE Complete}\n", prefix);
      } else if (p == nullptr) {
        XVQ_printf("Data on disk\n");
      } else if (e.representation == DCM_OB || e.representation == DCM_OW) {
        XVQ_printf("Unimplemented\n");
      } else if (e.representation == DCM_US || e.representation == DCM_SS) {
        const int x = n >= 2 ? (e.representation == DCM_SS ? static_cast<int16_t>(u16(p)) : u16(p)) : 0;
        XVQ_printf("%4x %d\n", static_cast<unsigned>(x) & 0xFFFFU, x);
        if (verbosity >= 2) dumpValueList(p, e.representation, n / 2, verbosity);
      } else if (e.representation == DCM_AT || e.representation == DCM_SL || e.representation == DCM_UL) {
        const int32_t x = n >= 4 ? s32(p) : 0;
        XVQ_printf("%8x %d\n", static_cast<unsigned>(x), x);
        if (verbosity >= 2) dumpValueList(p, e.representation, n / 4, verbosity);
      } else if (DCM_VRName(e.representation)[0] != '?' && e.representation != DCM_UN && e.representation != DCM_CTX &&
                 e.representation != DCM_DLM && e.representation != DCM_DD && e.representation != DCM_FD &&
                 e.representation != DCM_FL && e.representation != DCM_OT && e.representation != DCM_RET) {
        const long k = n < 127 ? n : 127;
        XVQ_printf("%.*s\n", static_cast<int>(strnlen(reinterpret_cast<const char *>(p), static_cast<size_t>(k))),
                   reinterpret_cast<const char *>(p));
      } else if (e.representation == DCM_UN || e.representation == DCM_CTX || e.representation == DCM_DLM ||
                 e.representation > DCM_UT) {
        XVQ_printf("Some unimplemented logic if here\n");
      } else {
        XVQ_printf("Unimplemented\n");
      }
    }
  }
  XVQ_printf("%sDCM Dump Elements Complete\n\n", prefix);
  return DCM_OK;
}

// A null name returns before anything is reset, so the slice times of the previous file then
// remain.
char *mri_dicom_header(const char *name) {
  ENTRY("mri_dicom_header");
  if (name == nullptr) RETURN(nullptr);
  const char *trace = getenv("ORNU_TRACE");
  // Set anew from the environment on each call, which overrides an earlier DCM_DebugSwitch.
  DCM_debug_flag = trace != nullptr && (trace[0] == 'Y' || trace[0] == 'y');
  // Drops text left by earlier XVQ_printf calls, so the result starts with this file.
  pbuf.clear();
  g_have_pbuf = false;
  lpbuf = npbuf = 0;
  DCM_set_pixel_location(0, 0);
  // slice times belong to the file read now, never to an earlier one
  g_slice_times.clear();

  DCM_OBJECT object = nullptr;
  DCM_CONDITION c = DCM_OpenFile(name, DCM_ORDERLITTLEENDIAN, &object);
  if (c != DCM_OK) {
    STATUS("DCM_OpenFile open failed; try again as Part 10");
    // A failed open can still leave an object in the handle. It is closed first because the second
    // attempt writes to the same variable.
    if (object != nullptr) (void)DCM_CloseObject(&object);
    (void)PopCondition(1);
    DCM_forget_open_file();
    c = DCM_OpenFile(name, DCM_ORDERLITTLEENDIAN | DCM_PART10FILE, &object);
  }
  if (c == DCM_OK) {
    STATUS("DCM_OpenFile is good");
    XVQ_printf("DICOM File: %s\n", name);
    (void)DCM_DumpElements(&object, g_dump_verbosity);
  } else {
    STATUS("DCM_OpenFile failed");
  }
  // The object can go before the text is taken, since the dump has already been formatted into the
  // buffer.
  if (object != nullptr) (void)DCM_CloseObject(&object);
  (void)PopCondition(1);
  DCM_forget_open_file();
  RETURN(XVQ_take_buffer());
}

// The caller must not free the times and should copy them if they are needed after the next dump.
// Without times the pointer is null and the count 0, though the capacity may still be above 0 from
// an earlier file. On a return of 1 no output is written.
int siemens_slice_times_get(int *capacity, int *count, float **times) {
  if (capacity == nullptr || count == nullptr || times == nullptr) return 1;
  *capacity = g_slice_capacity;
  *count = static_cast<int>(g_slice_times.size());
  *times = g_slice_times.empty() ? nullptr : g_slice_times.data();
  return 0;
}
int siemens_slice_times_verb_get(void) { return g_slice_verb; }
void siemens_slice_times_verb_set(int level) { g_slice_verb = level; }
void mri_dicom_print_direct(int flag) { g_print_direct = flag; }
void mri_dicom_show_offsets(int flag) { g_show_offsets = flag; }
void mri_dicom_no_descriptions(int flag) { g_no_descriptions = flag != 0; }
void mri_dicom_decimal_values(int flag) { g_decimal_values = flag != 0; }
// Example: level 16 lists up to 16 values of a numeric element and up to 16 bytes of an OB one.
void mri_dicom_dump_verbosity(int level) { g_dump_verbosity = level; }
void DCM_DebugSwitch(long flag) { DCM_debug_flag = flag; }
