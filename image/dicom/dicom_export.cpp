/*
 * Encodes an object by walking its groups and elements in list order, collecting headers and
 * values in the caller's buffer and handing it to a callback whenever little room is left.
 * exportStream is the core and calls itself for each sequence item; DCM_ExportStream,
 * DCM_WriteFile and DCM_ComputeExportSize check the object and differ in the callback they supply.
 * Values come from memory or, when an element holds none, from the source file or stream. All
 * nesting levels share one buffer, so a level must flush before it descends. An export writes to
 * the object too: it refreshes group lengths and moves each item's read position.
 */
#include "image/dicom/dicom_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/dicom/dicom_access.h"
#include "image/dicom/dicom_dictionary.h"
#include "image/dicom/dicom_dump.h"
#include "image/dicom/dicom_parser.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"

namespace {

// This length means "not stated": the value then runs until a delimiter item closes it.
const uint32_t kUndefined = 0xFFFFFFFFU;
const uint32_t kPixelTag = 0x7FE00010U;

// Order 1 is little endian and every other value big endian. Shifts make the result independent of
// the machine: 0x1234 becomes 34 12 for order 1 and 12 34 otherwise.
void put16(unsigned char *p, uint32_t v, int order) {
  if (order == 1) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
  } else {
    p[0] = (v >> 8) & 0xFF;
    p[1] = v & 0xFF;
  }
}

void put32(unsigned char *p, uint32_t v, int order) {
  if (order == 1) {
    for (int i = 0; i < 4; i++) p[i] = (v >> (8 * i)) & 0xFF;
  } else {
    for (int i = 0; i < 4; i++) p[i] = (v >> (8 * (3 - i))) & 0xFF;
  }
}

// Elements whose explicit header takes 12 bytes instead of 8. exportHeader picks the layout with
// this test and exportStream corrects group lengths with it, so both must keep using the same one.
bool long_form(const DCM_ElementRecord *e) {
  const uint32_t vr = e->representation;
  return vr == DCM_SQ || vr == DCM_UN || vr == DCM_OB || vr == DCM_OW || vr == DCM_UT || e->tag == 0x003A1000U;
}

// Writes a fixed item (short form) at out.
void put_item(unsigned char *out, uint32_t tag, uint32_t length, int order) {
  put16(out, tag >> 16, order);
  put16(out + 2, tag & 0xFFFF, order);
  put32(out + 4, length, order);
}

// Output state of one nesting level. Each exportStream call has its own Sink over the same buffer,
// so at most one level may hold unflushed bytes at a time.
struct Sink {
  unsigned char *buffer;
  uint32_t length;
  uint32_t filled;
  DCM_ExportCallback callback;
  void *ctx;
};

// Hands over the filled bytes, possibly none, and empties the buffer even when the callback fails.
// The callback's own code is replaced by DCM_WARN_CALLBACK_ABORTED, so a write error reaches the
// caller under that code, with the original condition pushed before it.
DCM_CONDITION flush(Sink &s, int last, const char *routine) {
  const DCM_CONDITION c = s.callback(s.buffer, s.filled, last, s.ctx);
  s.filled = 0;
  if (c != DCM_OK) return PushCondition(DCM_WARN_CALLBACK_ABORTED, "DCM Callback aborted by user in %s", routine);
  return DCM_OK;
}

// Reads `n` bytes of a value left in the source at `pos`.
bool read_source(DCM_ObjectRecord *o, int64_t pos, unsigned char *out, uint32_t n, int64_t *got) {
  *got = 0;
  // A file descriptor takes precedence over the stream callbacks. Both ways seek on every call, so
  // no position is assumed to survive from an earlier read.
  if (o->fileDescriptor >= 0) {
    if (lseek(o->fileDescriptor, pos, SEEK_SET) < 0) return false;
    // read may return fewer bytes than asked for, so it is repeated until n bytes are in or the
    // file ends; *got keeps the partial count for the error message.
    while (*got < n) {
      const ssize_t r = read(o->fileDescriptor, out + *got, n - *got);
      if (r <= 0) break;
      *got += r;
    }
    return *got == n;
  }
  if (o->streamSeek == nullptr || o->streamRead == nullptr) return false;
  if (o->streamSeek(o->streamContext, pos, 0) != DCM_OK) return false;
  if (o->streamRead(o->streamContext, out, n, got) != DCM_OK) return false;
  return *got == n;
}

// Copies an element's value through the buffer (flushing when 20 or fewer
// bytes are free).
DCM_CONDITION copy_value(DCM_OBJECT *object, DCM_ElementItem *item, uint64_t total, Sink &s, int order,
                         const char *abort_name) {
  // With a 2048-byte buffer already holding a 12-byte header, a value of 5000 bytes goes out as
  // chunks of 2036, 2048 and 916. The first two fill the buffer and are flushed; the last stays,
  // since 1132 bytes are still free.
  uint64_t done = 0;
  while (done < total) {
    uint32_t chunk = s.length - s.filled;
    if (chunk > total - done) chunk = static_cast<uint32_t>(total - done);
    if (DCM_debug_flag) fprintf(stderr, "Export: (%08x) %d\n", item->element.tag, static_cast<int>(total));
    uint32_t written = 0;
    const DCM_CONDITION c = exportData(object, item, done, s.buffer + s.filled, chunk, order, &written);
    if (c != DCM_OK) return c;
    s.filled += chunk;
    done += chunk;
    if (s.length - s.filled <= 20) {
      const DCM_CONDITION f = flush(s, 0, abort_name);
      if (f != DCM_OK) return f;
    }
  }
  return DCM_OK;
}

}  // namespace

void exportHeader(DCM_ElementRecord *e, unsigned char *out, uint32_t free_bytes, int byteOrder, int explicitVR,
                  uint32_t *written) {
  *written = 0;
  // The short form is the tag and a 4-byte length without a VR. Implicit encodings use it, and so
  // do delimiters (DCM_DLM) under explicit VR.
  const bool shortForm = !explicitVR || e->representation == DCM_DLM;
  if (free_bytes < (shortForm ? 8U : 12U)) return;
  // The tag goes out as two 16-bit halves, group first, not as one 32-bit number: 0x00280010 in
  // little endian is 28 00 10 00.
  put16(out, e->tag >> 16, byteOrder);
  put16(out + 2, e->tag & 0xFFFF, byteOrder);
  if (shortForm) {
    put32(out + 4, e->length, byteOrder);
    *written = 8;
    return;
  }
  // This tag is written as OB whatever its representation says, which matches long_form giving it
  // the 12-byte header.
  const char *name = e->tag == 0x003A1000U ? "OB" : DCM_VRName(e->representation);
  // Two VR characters must always be present, or the length field after them would be misplaced.
  if (name == nullptr || strlen(name) < 2) name = "xx";
  out[4] = static_cast<unsigned char>(name[0]);
  out[5] = static_cast<unsigned char>(name[1]);
  if (long_form(e)) {
    // The long form has two reserved zero bytes between the VR and its 4-byte length.
    out[6] = out[7] = 0;
    put32(out + 8, e->length, byteOrder);
    *written = 12;
  } else {
    put16(out + 6, e->length & 0xFFFF, byteOrder);
    *written = 8;
  }
}

DCM_CONDITION exportData(DCM_OBJECT *object, DCM_ElementItem *item, uint64_t from, unsigned char *out, uint32_t count,
                         int byteOrder, uint32_t *written) {
  DCM_ObjectRecord *o = *object;
  DCM_ElementRecord *e = &item->element;
  *written = 0;
  // A null value means the bytes are still in the source. They are read from readProgress, not
  // from `from`, so chunks must be requested in sequence after the caller has set readProgress to
  // streamOffset.
  if (e->value == nullptr) {
    int64_t got = 0;
    if (!read_source(o, item->readProgress, out, count, &got)) {
      PushCondition(DCM_WARN_GENERAL, "DCM General warning in %s: byte count: %d %d, errno: %d", "exportData",
                    static_cast<int>(got), static_cast<int>(count), errno);
      return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", o->fileName, "exportData");
    }
    if (byteOrder != item->byteOrder) {
      // A temporary record pointing at the output chunk lets the swap routine work on the copied
      // bytes only; the element itself stays as it is.
      DCM_ElementRecord part = *e;
      part.value = out;
      part.length = count;
      swapValueInPlace(object, &part);
    }
    item->readProgress += count;
    *written = count;
    return DCM_OK;
  }
  // in memory: never read past the value's storage; the rest is zeros
  const unsigned char *src = static_cast<const unsigned char *>(e->value);
  // Storage may be shorter than the length written. With allocatedLength 5 and a count of 6 from
  // offset 0, out[5] becomes 0. When allocatedLength is 0, paddedLength is the limit.
  const uint64_t stored = item->allocatedLength > 0 ? item->allocatedLength : item->paddedLength;
  for (uint32_t i = 0; i < count; i++) out[i] = from + i < stored ? src[from + i] : 0;
  const uint32_t vr = e->representation;
  // Numbers in memory are taken to be little endian, so only a big endian target needs swapping.
  // Swapping works within the chunk, which must therefore start and end on whole values.
  const bool big = byteOrder != 1;
  if (vr == DCM_AT) {
    // stored as group << 16 | element in machine order: group, then element, in the target order
    for (uint32_t i = 0; i + 4 <= count; i += 4) {
      // The tag 0x00280010 lies in memory as 10 00 28 00 and leaves as 28 00 10 00 in little
      // endian or 00 28 00 10 in big endian, so even a little endian target needs rearranging.
      uint32_t v;
      memcpy(&v, out + i, 4);
      put16(out + i, v >> 16, byteOrder);
      put16(out + i + 2, v & 0xFFFF, byteOrder);
    }
  } else if ((vr == DCM_FL || vr == DCM_SL || vr == DCM_UL) && big) {
    for (uint32_t i = 0; i + 4 <= count; i += 4) std::swap(out[i], out[i + 3]), std::swap(out[i + 1], out[i + 2]);
  } else if (vr == DCM_SS || vr == DCM_US || vr == DCM_OW) {
    // Pixel words are held in the order recorded in item->byteOrder, not in machine order, so they
    // are swapped only when the target differs from that.
    const bool exchange = e->tag == kPixelTag ? byteOrder != item->byteOrder : big;
    if (exchange)
      for (uint32_t i = 0; i + 2 <= count; i += 2) std::swap(out[i], out[i + 1]);
  }
  *written = count;
  return DCM_OK;
}

DCM_CONDITION exportStream(DCM_OBJECT *object, unsigned long options, unsigned char *buffer, uint32_t length,
                           DCM_ExportCallback callback, void *ctx, int depth) {
  DCM_CONDITION c = checkObject(object, "exportStream");
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  bool meta = false;
  unsigned long datasetCode = 0;
  if (options & DCM_EXPORT_PART10) {
    // One byte more than the length given to the parser, and zero filled, so a 64-character UID
    // still leaves a terminating zero.
    char syntax[65] = "";
    DCM_ElementRecord e = {};
    e.tag = 0x00020010U;
    e.representation = DCM_UI;
    e.length = sizeof(syntax) - 1;
    e.value = syntax;
    c = DCM_ParseObject(object, &e, 1, nullptr, 0, nullptr);
    if (c != DCM_OK) return c;
    // The three native transfer syntaxes are matched by UID: implicit little, explicit little and
    // explicit big endian. Any other UID is treated as explicit little endian with encapsulated
    // pixels.
    if (strcmp(syntax, "1.2.840.10008.1.2") == 0)
      datasetCode = 2;
    else if (strcmp(syntax, "1.2.840.10008.1.2.1") == 0)
      datasetCode = 4;
    else if (strcmp(syntax, "1.2.840.10008.1.2.2") == 0)
      datasetCode = 5;
    else
      datasetCode = 6;
    // Group 0x0002 is explicit little endian whatever the data set uses, so the export starts with
    // code 4 and keeps datasetCode for later.
    options = (options & ~0x7FUL) | 4;
    meta = true;
  }
  int order = 1, explicitVR = 0, encapsulated = 0;
  auto set_encoding = [&](unsigned long code) {
    encapsulated = 0;
    switch (code) {
      case 1:
      case 2:
        order = 1;
        explicitVR = 0;
        break;
      case 3:
        order = 2;
        explicitVR = 0;
        break;
      case 4:
        order = 1;
        explicitVR = 1;
        break;
      case 5:
        order = 2;
        explicitVR = 1;
        break;
      case 6:
        order = 1;
        explicitVR = 1;
        encapsulated = 1;
        break;
      default:
        order = 1;
        explicitVR = 0;
        break;
    }
  };
  // A part-10 export has code 4 by now, so only a plain export can be refused here.
  if ((options & 0x7F) == 0) return PushCondition(DCM_ERR_STREAM_OPTION, "DCM illegal stream option: %s", "Byte order");
  set_encoding(options & 0x7F);
  Sink s = {buffer, length, 0, callback, ctx};
  if (meta) {
    // The 128-byte preamble and the 4 characters "DICM" are placed in the buffer in one piece.
    if (length < 132)
      return PushCondition(DCM_ERR_EXPORT_BUFFER, "DCM Caller's export buffer length (%d) is too short in %s",
                           static_cast<int>(length), "exportPreamble");
    memcpy(buffer, o->preamble, 128);
    memcpy(buffer + 128, "DICM", 4);
    s.filled = 132;
  }
  if (depth > 0) {
    // The item is opened with an undefined length and closed by a delimiter at the end, so its
    // size need not be known beforehand.
    put_item(buffer + s.filled, 0xFFFEE000U, kUndefined, order);
    s.filled += 8;
  }
  // Nothing is sorted here; the output is in tag order only if the lists are.
  for (DCM_GroupRecord *g = static_cast<DCM_GroupRecord *>(o->groups != nullptr ? o->groups->first : nullptr);
       g != nullptr; g = static_cast<DCM_GroupRecord *>(g->node.next)) {
    // The first group other than 0x0002 ends the meta header and switches to the encoding named by
    // the transfer syntax.
    if (meta && g->group != 0x0002) {
      set_encoding(datasetCode);
      options = (options & ~0x7FUL) | datasetCode;
      meta = false;
    }
    DCM_ElementItem *first = static_cast<DCM_ElementItem *>(g->elements != nullptr ? g->elements->first : nullptr);
    // The group length is brought up to date in the object itself, provided its storage can hold
    // the 4 bytes.
    if (first != nullptr && (first->element.tag & 0xFFFF) == 0 && first->element.value != nullptr &&
        first->allocatedLength >= 4) {
      uint64_t len = g->contentLength;
      if (explicitVR)
        for (DCM_ElementItem *it = static_cast<DCM_ElementItem *>(first->node.next); it != nullptr;
             it = static_cast<DCM_ElementItem *>(it->node.next))
          if (long_form(&it->element)) len += 4;
      const uint32_t v = static_cast<uint32_t>(len);
      memcpy(first->element.value, &v, 4);
    }
    for (DCM_ElementItem *it = first; it != nullptr; it = static_cast<DCM_ElementItem *>(it->node.next)) {
      DCM_ElementRecord *e = &it->element;
      // Group lengths are written only for groups 0x0000 and 0x0002; elsewhere they are left out.
      if ((e->tag & 0xFFFF) == 0 && g->group != 0x0000 && g->group != 0x0002) continue;
      // More than 20 free bytes are guaranteed from here, enough for the largest header (12 bytes)
      // or an 8-byte item or delimiter without a further check.
      if (s.length - s.filled <= 20 && (c = flush(s, 0, "exportStream")) != DCM_OK) return c;
      uint32_t written = 0;
      if (e->tag == kPixelTag) {
        // The pixel branches write from the start of the buffer, so earlier elements have to leave
        // it first.
        if ((c = flush(s, 0, "exportStream")) != DCM_OK) return c;
        if (!encapsulated) {
          exportHeader(e, buffer, length, order, explicitVR, &written);
          s.filled = written;
          // Rewinds the read position, so the same object can be exported repeatedly, for instance
          // once to get its size and once to write it.
          it->readProgress = it->streamOffset;
          const uint64_t n = e->length == kUndefined ? 0 : e->length;
          if ((c = copy_value(object, it, n, s, order, "exportPixels")) != DCM_OK) return c;
          if (s.filled > 0 && (c = flush(s, 0, "exportPixels")) != DCM_OK) return c;
        } else if (e->value != nullptr) {
          if (it->fragmentFlag != 1)
            return PushCondition(DCM_ERR_NO_FRAGMENTS,
                                 "DCM Exporting pixels but did not find expected fragments in object");
          // The header is changed on a copy; the object keeps its own representation and length.
          DCM_ElementRecord ob = *e;
          ob.representation = DCM_OB;
          ob.length = kUndefined;
          exportHeader(&ob, buffer, length, 1, 1, &written);
          // An empty first item stands for the offset table, which must precede the fragments even
          // when it has no entries. With the 12-byte header this makes 20 bytes.
          put_item(buffer + written, 0xFFFEE000U, 0, 1);
          s.filled = written + 8;
          if ((c = flush(s, 0, "exportEncapsulatedPixels")) != DCM_OK) return c;
          DCM_ListHead *frags = static_cast<DCM_ListHead *>(e->value);
          for (DCM_Fragment *f = static_cast<DCM_Fragment *>(frags->first); f != nullptr;
               f = static_cast<DCM_Fragment *>(f->node.next)) {
            XVQ_printf("Fragment size: %6d\n", static_cast<int>(f->length));
            put_item(buffer, 0xFFFEE000U, f->length, 1);
            s.filled = 8;
            if ((c = flush(s, 0, "exportEncapsulatedPixels")) != DCM_OK) return c;
            // The fragment goes to the callback straight from its own memory, so it may be larger
            // than the buffer. Its item header has to be flushed before it to keep the order.
            if (callback(f->fragment, f->length, 0, ctx) != DCM_OK)
              return PushCondition(DCM_WARN_CALLBACK_ABORTED, "DCM Callback aborted by user in %s",
                                   "exportEncapsulatedPixels");
          }
          put_item(buffer, 0xFFFEE0DDU, 0, 1);
          s.filled = 8;
          if ((c = flush(s, 0, "exportEncapsulatedPixels")) != DCM_OK) return c;
        } else {
          // left in the source file: copied verbatim with its header
          int64_t pos = it->streamOffset - 12;
          uint64_t left = it->originalLength + 12;
          while (left > 0) {
            const uint32_t n = left > length ? length : static_cast<uint32_t>(left);
            int64_t got = 0;
            if (!read_source(o, pos, buffer, n, &got)) {
              PushCondition(DCM_WARN_GENERAL, "DCM General warning in %s: byte count: %d %d, errno: %d",
                            "exportEncapsualtedPixels", static_cast<int>(got), static_cast<int>(n), errno);
              return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", o->fileName,
                                   "exportEncapsualtedPixels");
            }
            s.filled = n;
            if ((c = flush(s, 0, "exportStream")) != DCM_OK) return c;
            pos += n;
            left -= n;
          }
        }
        s.filled = 0;
        continue;
      }
      DCM_ElementRecord h = *e;
      // The header states paddedLength because copy_value below writes exactly that many bytes.
      // Sequences get an undefined length and a closing delimiter instead.
      h.length = e->representation == DCM_SQ ? kUndefined : static_cast<uint32_t>(it->paddedLength);
      exportHeader(&h, buffer + s.filled, length - s.filled, order, explicitVR, &written);
      s.filled += written;
      it->readProgress = it->streamOffset;
      if (e->representation == DCM_SQ) {
        // The items fill the same buffer from its start, so the sequence header would be
        // overwritten if it were still waiting there.
        if ((c = flush(s, 0, "exportStream")) != DCM_OK) return c;
        DCM_ListHead *items = static_cast<DCM_ListHead *>(e->value);
        for (DCM_SequenceItem *si = static_cast<DCM_SequenceItem *>(items != nullptr ? items->first : nullptr);
             si != nullptr; si = static_cast<DCM_SequenceItem *>(si->node.next)) {
          if ((c = exportStream(&si->object, options, buffer, length, callback, ctx, depth + 1)) != DCM_OK) return c;
        }
        // Each item has flushed its own bytes, so this level's count is still 0 and the delimiter
        // goes to the start of the buffer.
        put_item(buffer + s.filled, 0xFFFEE0DDU, 0, order);
        s.filled += 8;
      } else if (it->paddedLength > 0) {
        if ((c = copy_value(object, it, it->paddedLength, s, order, "exportStream")) != DCM_OK) return c;
      }
    }
  }
  if (depth > 0) {
    if (s.length - s.filled <= 20 && (c = flush(s, 0, "exportStream")) != DCM_OK) return c;
    put_item(buffer + s.filled, 0xFFFEE00DU, 0, order);
    s.filled += 8;
  }
  // Only the top level reports the last call; items end with an ordinary flush. The final call may
  // carry 0 bytes, so callbacks have to accept an empty count.
  return flush(s, depth == 0 ? 1 : 0, "exportStream");
}

DCM_CONDITION DCM_ExportStream(DCM_OBJECT *object, unsigned long options, void *buffer, uint32_t length,
                               DCM_ExportCallback callback, void *ctx) {
  const DCM_CONDITION c = checkObject(object, "DCM_ExportStream");
  if (c != DCM_OK) return c;
  return exportStream(object, options, static_cast<unsigned char *>(buffer), length, callback, ctx, 0);
}

namespace {

// Export callback that writes to the descriptor behind ctx. write may take only part of the bytes,
// so it continues from where the last call stopped.
DCM_CONDITION writeFile(void *buffer, unsigned long count, int, void *ctx) {
  const int fd = *static_cast<int *>(ctx);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t w = write(fd, static_cast<unsigned char *>(buffer) + done, count - done);
    if (w <= 0) return PushCondition(DCM_ERR_FILE_IO, "DCM io error on file %s (%s)", "", strerror(errno));
    done += static_cast<unsigned long>(w);
  }
  return DCM_OK;
}

DCM_CONDITION countBytes(void *, unsigned long count, int, void *ctx) {
  *static_cast<uint64_t *>(ctx) += count;
  return DCM_OK;
}

}  // namespace

DCM_CONDITION DCM_WriteFile(DCM_OBJECT *object, unsigned long options, const char *file) {
  DCM_CONDITION c = checkObject(object, "DCM_WriteFile");
  if (c != DCM_OK) return c;
  // The second check reports a failure under the name DCM_ExportStream, as a call through that
  // function would.
  if ((c = checkObject(object, "DCM_ExportStream")) != DCM_OK) return c;
  const char *shown = file != nullptr ? file : "(null)";
  // The file is written beside its name and moved into place once whole: a
  // failed export leaves an existing file as it was, and a taken name is
  // replaced only under the overwrite switch.
  const bool overwrite = THD_overwrite_allowed() != 0;
  if (file != nullptr && PLIV_TemporaryOutput::taken(file) && !overwrite)
    return PushCondition(DCM_ERR_FILE_CREATE, "DCM failed to create file %s (%s)", shown, strerror(EEXIST));
  PLIV_TemporaryOutput out;
  if (file == nullptr || !out.open(file))
    return PushCondition(DCM_ERR_FILE_CREATE, "DCM failed to create file %s (%s)", shown, strerror(errno));
  // Bytes go directly to the descriptor; nothing is written through the stdio stream here, so the
  // two cannot get out of order.
  int fd = fileno(out.fp());
  unsigned char buffer[2048];
  c = exportStream(object, options, buffer, sizeof(buffer), writeFile, &fd, 0);
  if (c != DCM_OK) return c;  // the temporary goes with `out`
  if (!out.commit(overwrite)) return PushCondition(DCM_ERR_FILE_IO, "DCM io error on file %s (%s)", shown, strerror(errno));
  return DCM_OK;
}

// Runs a complete export whose bytes are only counted, so it also reads values left in the source
// and can fail as a real export does. After a failed export *size holds the bytes delivered up to
// then.
DCM_CONDITION DCM_ComputeExportSize(DCM_OBJECT *object, unsigned long options, uint64_t *size) {
  DCM_CONDITION c = checkObject(object, "DCM_ComputeExportSize");
  if (c != DCM_OK) return c;
  if ((c = checkObject(object, "DCM_ExportStream")) != DCM_OK) return c;
  uint64_t total = 0;
  unsigned char buffer[2048];
  c = exportStream(object, options, buffer, sizeof(buffer), countBytes, &total, 0);
  if (size != nullptr) *size = total;
  return c;
}
