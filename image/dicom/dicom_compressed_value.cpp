/*
 * Walks the items of an encapsulated element straight from the object's file and hands their bytes
 * to a callback. Item headers go through the shared header readers, fragment bytes through pread
 * at explicit offsets. `at` (file offset) and `remaining` (bytes left in the element) advance
 * together, and an item's length is checked against both before its data is read. The first item
 * fills the offset table, which then decides the frame numbers of the fragments.
 */
#include "image/dicom/dicom_compressed_value.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "image/dicom/dicom_access.h"
#include "image/dicom/dicom_stream_read.h"

namespace {

constexpr const char *kName = "DCM_GetCompressedValue";

// Reads exactly n bytes at `at`; false on a short read.
bool read_at(int fd, int64_t at, void *dst, uint64_t n) {
  unsigned char *p = static_cast<unsigned char *>(dst);
  uint64_t got = 0;
  while (got < n) {
    // pread may deliver fewer bytes than asked, so the loop goes on from p + got; a result of 0 is
    // the end of the file and counts as failure.
    const ssize_t r = pread(fd, p + got, n - got, static_cast<off_t>(at + static_cast<int64_t>(got)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<uint64_t>(r);
  }
  return true;
}

// Reads o->fileName, so it may be called only while the object is still open.
DCM_CONDITION file_error(DCM_ObjectRecord *o) {
  return PushCondition(DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s", o->fileName, kName);
}

}  // namespace

DCM_CONDITION DCM_GetCompressedValue(DCM_OBJECT *object, uint32_t tag, void *buffer, uint32_t bufferLength,
                                     DCM_FragmentCallback callback, void *context) {
  DCM_CONDITION c = checkObject(object, kName);
  if (c != DCM_OK) return c;
  DCM_ObjectRecord *o = *object;
  DCM_ElementItem *item = locateElement(object, tag);
  if (item == nullptr)
    return PushCondition(DCM_ERR_ELEMENT_NOT_FOUND, "Requested element (%x %x) not found in %s", tag >> 16,
                         tag & 0xFFFF, "DCM_GetEncodedValue");
  if (buffer == nullptr || bufferLength == 0 || callback == nullptr)
    return PushCondition(DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s", kName);
  struct stat st;
  if (o->fileDescriptor < 0 || fstat(o->fileDescriptor, &st) != 0) return file_error(o);
  const int64_t fileSize = static_cast<int64_t>(st.st_size);

  // encoding code 3 and 5 are the big-endian transfer syntaxes, 4 and 5 the explicit ones
  const bool big = o->encodingCode == 3 || o->encodingCode == 5;
  const bool explicitVR = o->encodingCode == 4 || o->encodingCode == 5;
  const int fd = o->fileDescriptor;
  int64_t at = item->streamOffset;
  // Item headers are read by the parser's element-header readers: no file
  // name, an unknown stream length, the object as owner.
  DCM_Source src;
  src.fd = fd;
  // The readers get the address of `at`; the code after them relies on it having moved past the
  // header to the item's data.
  DCM_Parse parse{&src, &at};
  uint64_t remaining = item->originalLength;
  bool first = true;
  std::vector<uint32_t> table;
  int frame = 0;          // frame of the fragment before, 0 before the first
  uint64_t position = 0;  // of the next fragment's item tag, from the first fragment's
  try {
    while (remaining > 0) {
      if (remaining < 8)
        return PushCondition(DCM_ERR_STREAM_LENGTH,
                             "DCM Illegal Stream Length (%ld) (Not enough data to define a full element) in %s",
                             static_cast<long>(remaining), kName);
      // The seek is repeated for each item because pread leaves the descriptor's position where it
      // was.
      if (at < 0 || at + 8 > fileSize || lseek(fd, static_cast<off_t>(at), SEEK_SET) != static_cast<off_t>(at))
        return file_error(o);
      DCM_ElementRecord h{};
      uint64_t stream = 0xFFFFFFFFULL;  // unknown: the lengths are checked here against what remains
      const uint64_t size = o->byteCount;
      DCM_CONDITION r = readGroupElement(parse, &stream, big ? 2 : 1, object, nullptr, &h);
      if (r == DCM_OK) r = readVRLength(parse, &stream, big ? 2 : 1, object, nullptr, &h, explicitVR, true);
      if (r == DCM_STREAM_COMPLETE) break;
      if (r != DCM_OK) return r;  // a length failure has closed the object: o is gone
      o->byteCount = size;        // the headers are the object's own bytes, counted when it was read
      const uint32_t itemTag = h.tag;
      const uint32_t length = h.length;
      remaining -= 8;
      if (itemTag == 0xFFFEE0DD) break;  // the sequence delimiter
      if (itemTag != 0xFFFEE000)
        return PushCondition(DCM_ERR_BAD_ELEMENT_IN_GROUP, "DCM Bad element (%04x %04x) found in group %04x in %s",
                             itemTag >> 16, itemTag & 0xFFFF, tag >> 16, kName);
      // Tested before the element's own limit, so an item that breaks both is reported as a file
      // access failure.
      if (at + static_cast<int64_t>(length) > fileSize) return file_error(o);
      if (length > remaining)
        return PushCondition(DCM_ERR_ELEMENT_TOO_LONG,
                             "DCM Data Element (%04x %04x) longer (%ld) than remaining length (%ld) of data in "
                             "stream or file in %s",
                             itemTag >> 16, itemTag & 0xFFFF, static_cast<long>(length), static_cast<long>(remaining),
                             kName);
      if (first) {
        first = false;
        if (length > 0) {
          std::vector<unsigned char> bytes(length);
          if (!read_at(fd, at, bytes.data(), length)) return file_error(o);
          // Swapped before the copy, so the callback and `table` see the same byte order. A tail
          // of 1 to 3 bytes reaches the callback but not the table.
          if (big) reverseWordBytes(length / 4, bytes.data());
          table.resize(length / 4);
          memcpy(table.data(), bytes.data(), table.size() * 4);
          callback(bytes.data(), length, 0, 1, 0, 1, context);
        }
      } else {
        // the frame this fragment belongs to
        int number = 0;
        // With table {0, 166} and fragments of 100, 50 and 80 bytes, the positions are 0, 108 and
        // 166, as each fragment adds its 8 header bytes. The first begins frame 1, the second
        // matches nothing and stays in frame 1, the third begins frame 2. Of repeated entries the
        // last match wins.
        for (size_t k = 0; k < table.size(); k++)
          if (table[k] == position) number = static_cast<int>(k) + 1;
        if (number == 0) number = (table.empty() || frame == 0) ? frame + 1 : frame;
        const int startOfFrame = number != frame ? 1 : 0;
        frame = number;
        uint32_t done = 0;
        while (done < length) {
          // A 10000-byte fragment and a 4096-byte buffer give calls of 4096, 4096 and 1808 bytes;
          // an empty fragment gives none.
          const uint32_t n = length - done < bufferLength ? length - done : bufferLength;
          if (!read_at(fd, at + done, buffer, n)) return file_error(o);
          callback(buffer, n, frame, done == 0 ? startOfFrame : 0, 0, done == 0 ? 1 : 0, context);
          done += n;
        }
        position += 8 + static_cast<uint64_t>(length);
      }
      at += length;
      remaining -= length;
    }
  } catch (const std::bad_alloc &) {
    return PushCondition(DCM_ERR_MALLOC, "DCM Failed to malloc %ld bytes in %s", static_cast<long>(remaining), kName);
  }
  // Reached only when the walk ends normally: a failure returns earlier without a closing call, so
  // the caller learns of it from the return value alone.
  callback(buffer, 0, frame, 0, 1, 1, context);
  return DCM_OK;
}
