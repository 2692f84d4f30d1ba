// In-memory zlib compression streams.
#include "image/zz_compress.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "runtime/ni_base64.h"
#include "runtime/messages.h"

namespace {

// Scratch buffer size, 256 KiB, for one deflate or inflate call. It is allocated on the heap per
// operation, and longer output is moved out of it in several rounds.
constexpr int kChunk = 262144;

// State of the one compression stream. While busy is true, strm holds zlib memory that deflateEnd
// must release. kept is owned here until compress_finish hands it to the caller. keep and level
// are settings that outlive a stream.
struct Compressor {
  z_stream strm{};
  bool busy = false;
  char *kept = nullptr;
  int64_t nkept = 0;
  int keep = 1;
  int level = 6;
} g_def;

// State of the one decompression stream. ended and last_rc deliberately survive inflate_close:
// zz_uncompress_whole reads them after the stream is closed to tell a normal end from a failure.
struct Decompressor {
  z_stream strm{};
  bool busy = false;
  bool ended = false;  // the last inflate call reported the stream end
  int last_rc = Z_OK;  // result of the last inflate call
} g_inf;

int64_t g_uncompress_limit = 0;

void drop_kept() {
  std::free(g_def.kept);
  g_def.kept = nullptr;
  g_def.nkept = 0;
}

// Appends n bytes to the kept buffer (when keeping); false when memory ran out.
bool keep_bytes(const unsigned char *p, int64_t n) {
  // Count-only mode reports success without storing anything; the size then comes from zlib's
  // total_out.
  if (!g_def.keep || n <= 0) return true;
  // A failed realloc leaves the old block valid, so g_def.kept is replaced only after success and
  // compress_fail can still free it. One spare byte is requested: 100 bytes held plus 50 new ones
  // ask for 151.
  auto *nb = static_cast<char *>(std::realloc(g_def.kept, static_cast<size_t>(g_def.nkept + n + 1)));
  if (nb == nullptr) return false;
  std::memcpy(nb + g_def.nkept, p, static_cast<size_t>(n));
  g_def.kept = nb;
  g_def.nkept += n;
  return true;
}

// Opens a fresh stream and sets busy, which compress_continue and compress_finish require. A
// failed start leaves busy false, so a later data call is refused instead of touching an
// uninitialised stream.
int compress_start(int level) {
  if (g_def.busy) {
    // The open stream is abandoned; ending it releases zlib's state.
    ERROR_message("zz_compress_some: busy during Startup!");
    deflateEnd(&g_def.strm);
  }
  drop_kept();
  std::memset(&g_def.strm, 0, sizeof(g_def.strm));
  g_def.strm.zalloc = Z_NULL;
  g_def.strm.zfree = Z_NULL;
  g_def.strm.opaque = Z_NULL;
  if (deflateInit(&g_def.strm, level) != Z_OK) {
    ERROR_message("zz_compress_none: Startup fails!");
    g_def.busy = false;
    return -1;
  }
  g_def.busy = true;
  return 0;
}

// Common exit for errors on an open stream: kept output and zlib state are both released, and the
// next call has to be a start. Callers free their own chunk first.
void compress_fail() {
  drop_kept();
  deflateEnd(&g_def.strm);
  g_def.busy = false;
}

// Feeds one piece of input and drains the output deflate is ready to give. The result is the
// running total since the start, which can lag behind the input because zlib holds data back until
// it has enough to emit or is told to finish.
int compress_continue(int count, const void *data) {
  if (!g_def.busy) {
    ERROR_message("zz_compress_some: Continue from non-busy state!");
    drop_kept();
    g_def.busy = false;
    return -1;
  }
  auto *chunk = static_cast<unsigned char *>(std::malloc(kChunk));
  if (chunk == nullptr) {
    ERROR_message("zz_compress_some: deflate failure!");
    compress_fail();
    return -1;
  }
  g_def.strm.next_in = static_cast<Bytef *>(const_cast<void *>(data));
  g_def.strm.avail_in = static_cast<uInt>(count);
  int flush = Z_NO_FLUSH;
  // The first pass compresses without flushing. The second, with a sync flush, runs only if input
  // is still left, so normal pieces do not pay the compression loss of a flush.
  for (int pass = 0; pass < 2; ++pass) {
    do {
      g_def.strm.next_out = chunk;
      g_def.strm.avail_out = kChunk;
      int rc = deflate(&g_def.strm, flush);
      // Z_BUF_ERROR is not a failure here. When output fills the chunk exactly, the loop calls
      // deflate once more, and that call may find nothing to do.
      if (rc == Z_STREAM_ERROR) {
        ERROR_message("zz_compress_some: deflate failure!");
        std::free(chunk);
        compress_fail();
        return -1;
      }
      if (!keep_bytes(chunk, kChunk - g_def.strm.avail_out)) {
        ERROR_message("zz_compress_some: deflate failure!");
        std::free(chunk);
        compress_fail();
        return -1;
      }
    } while (g_def.strm.avail_out == 0);
    if (g_def.strm.avail_in == 0) break;
    flush = Z_SYNC_FLUSH;
  }
  std::free(chunk);
  return static_cast<int>(g_def.strm.total_out);
}

// Flushes what zlib still holds, writes the stream trailer and closes the stream. The caller gets
// the buffer only if dest is given and bytes were kept; otherwise the buffer is dropped and just
// the size is returned.
int compress_finish(char **dest) {
  if (!g_def.busy) {
    ERROR_message("zz_compress_some: not busy during Finish!");
    drop_kept();
    g_def.busy = false;
    return -1;
  }
  auto *chunk = static_cast<unsigned char *>(std::malloc(kChunk));
  if (chunk == nullptr) {
    ERROR_message("zz_compress_some: error during Finish!");
    compress_fail();
    return -1;
  }
  g_def.strm.next_in = Z_NULL;
  g_def.strm.avail_in = 0;
  int rc;
  // Z_FINISH has to be repeated with fresh output space until Z_STREAM_END; stopping earlier would
  // leave the stream without its trailer.
  do {
    g_def.strm.next_out = chunk;
    g_def.strm.avail_out = kChunk;
    rc = deflate(&g_def.strm, Z_FINISH);
    if (rc == Z_STREAM_ERROR || !keep_bytes(chunk, kChunk - g_def.strm.avail_out)) {
      ERROR_message("zz_compress_some: error during Finish!");
      std::free(chunk);
      compress_fail();
      return -1;
    }
  } while (rc != Z_STREAM_END);
  std::free(chunk);
  const int total = static_cast<int>(g_def.strm.total_out);
  deflateEnd(&g_def.strm);
  int result;
  if (dest != nullptr && g_def.keep) {
    *dest = g_def.kept;
    result = static_cast<int>(g_def.nkept);
    // Ownership has passed to the caller. Without clearing the pointer, the next start would free
    // the caller's buffer through drop_kept.
    g_def.kept = nullptr;
    g_def.nkept = 0;
  } else {
    drop_kept();
    result = total;
  }
  g_def.busy = false;
  return result;
}

void inflate_close() {
  if (g_inf.busy) inflateEnd(&g_inf.strm);
  g_inf.busy = false;
}

}  // namespace

void zz_compress_keep(int keep) { g_def.keep = (keep != 0) ? 1 : 0; }

int zz_compress_level(int level) {
  g_def.level = (level >= 1 && level <= 9) ? level : 6;
  return g_def.level;
}

// Picks the state transition from count and ptr. For example, (9, null) starts at level 9, (12,
// null) starts at the default level, and (12, data) compresses 12 bytes.
int zz_compress_some(int count, void *ptr) {
  if (count == 0 || (count > 0 && ptr == nullptr))
    return compress_start((count >= 1 && count <= 9) ? count : g_def.level);
  if (count > 0) return compress_continue(count, ptr);
  return compress_finish(static_cast<char **>(ptr));
}

// Runs start, continue and finish in a row. The keep setting follows dest and stays that way after
// the call, so later piecewise use should set it again.
int zz_compress_whole(int count, const void *data, char **dest) {
  if (count < 1 || data == nullptr) return 0;
  zz_compress_keep(dest != nullptr);
  if (compress_start(g_def.level) < 0) return 0;
  if (compress_continue(count, data) < 0) return 0;
  int r = compress_finish(dest);
  return (r > 0) ? r : 0;
}

// One inflate step per call. The input is borrowed, not copied: src must stay valid until the last
// drain call, since zlib continues reading from it.
int zz_uncompress_some(int count, const void *src, int capacity, char *out) {
  if (capacity <= 0 || out == nullptr) {
    ERROR_message("zz_uncompress_some: bad dest inputs!");
    inflate_close();
    return -1;
  }
  if (count > 0 && src == nullptr) {
    ERROR_message("zz_uncompress_some: bad src inputs!");
    inflate_close();
    return -1;
  }
  if (count > 0) {
    if (g_inf.busy) {
      ERROR_message("zz_uncompress_some: Start call in busy state!");
      // The abandoned stream is ended, not merely dropped: its zlib state is freed.
      inflateEnd(&g_inf.strm);
    }
    g_inf.busy = false;
    std::memset(&g_inf.strm, 0, sizeof(g_inf.strm));
    g_inf.strm.next_in = static_cast<Bytef *>(const_cast<void *>(src));
    g_inf.strm.avail_in = static_cast<uInt>(count);
    g_inf.ended = false;
    g_inf.last_rc = Z_OK;
    if (inflateInit(&g_inf.strm) != Z_OK) {
      ERROR_message("zz_uncompress_some: can't initialize inflation!");
      return -1;
    }
    g_inf.busy = true;
  } else {
    if (!g_inf.busy) {
      ERROR_message("zz_uncompress_some: non-Start call in non-busy state!");
      return -1;
    }
    if (count == -666) {
      inflate_close();
      return 0;
    }
  }
  g_inf.strm.next_out = reinterpret_cast<Bytef *>(out);
  g_inf.strm.avail_out = static_cast<uInt>(capacity);
  // Z_FINISH demands that the rest of the stream fits into this one buffer; otherwise inflate
  // answers Z_BUF_ERROR, which the next check treats as failure. Draining with count 0 has no such
  // demand.
  int rc = inflate(&g_inf.strm, (count < 0) ? Z_FINISH : Z_SYNC_FLUSH);
  g_inf.last_rc = rc;
  if (rc != Z_OK && rc != Z_STREAM_END) {
    ERROR_message("zz_uncompress_some: inflation fails: %d", rc);
    inflate_close();
    return -1;
  }
  if (rc == Z_STREAM_END) g_inf.ended = true;
  const int produced = capacity - static_cast<int>(g_inf.strm.avail_out);
  // A call that yields output leaves the stream open, even at the stream end. The following drain
  // call then produces nothing, closes it and returns -1 with ended set.
  if (produced == 0) inflate_close();
  if (rc == Z_STREAM_END && produced == 0) return -1;
  return produced;
}

int64_t zz_uncompress_limit(int64_t max_bytes) {
  int64_t old = g_uncompress_limit;
  g_uncompress_limit = (max_bytes > 0) ? max_bytes : 0;
  return old;
}

// Unlike a plain drain loop, a stream that stops before its end marker (a
// truncated or damaged file) is an error, and so is output beyond the
// declared limit: neither ever comes back as a successful short result.
int zz_uncompress_whole(int count, const void *src, char **dest) {
  if (count <= 0 || src == nullptr || dest == nullptr) return -1;
  // The size is returned as an int, so INT_MAX caps the output even when no limit is set.
  const int64_t limit = (g_uncompress_limit > 0 && g_uncompress_limit < INT_MAX) ? g_uncompress_limit : INT_MAX;
  auto *chunk = static_cast<char *>(std::malloc(kChunk));
  if (chunk == nullptr) return -1;

  int n = zz_uncompress_some(count, src, kChunk, chunk);
  // A stream whose content is empty also ends here with -1, because its first call reaches the end
  // without writing a byte.
  if (n <= 0) {
    std::free(chunk);
    if (g_inf.busy) inflate_close();
    return -1;
  }
  char *buf = nullptr;
  int64_t total = 0;
  bool failed = false;
  for (;;) {
    // Tested before the buffer grows, so no more than limit bytes are ever gathered. The sum is
    // 64-bit and cannot overflow.
    if (total + n > limit) {
      ERROR_message("zz_uncompress_whole: output exceeds the limit of %lld bytes",
                    static_cast<long long>(limit));
      failed = true;
      break;
    }
    auto *nb = static_cast<char *>(std::realloc(buf, static_cast<size_t>(total + n)));
    if (nb == nullptr) {
      ERROR_message("zz_uncompress_whole: out of memory after %lld bytes", static_cast<long long>(total));
      failed = true;
      break;
    }
    buf = nb;
    std::memcpy(buf + total, chunk, static_cast<size_t>(n));
    total += n;
    if (!g_inf.busy) break;
    n = zz_uncompress_some(0, nullptr, kChunk, chunk);
    if (n < 0 && !g_inf.ended) {  // inflate error, already reported
      if (g_inf.last_rc == Z_BUF_ERROR) ERROR_message("zz_uncompress_whole: compressed data is truncated");
      failed = true;
      break;
    }
    // Reached with -1 after a normal end. For 300000 bytes of content the calls give 262144, then
    // 37856, then -1 with ended set.
    if (n <= 0) break;
  }
  std::free(chunk);
  const bool complete = g_inf.ended;
  inflate_close();
  if (!failed && !complete) {
    ERROR_message("zz_uncompress_whole: compressed data is truncated");
    failed = true;
  }
  if (failed) {
    std::free(buf);
    return -1;
  }
  *dest = buf;
  return static_cast<int>(total);
}

// Compresses, then encodes, and frees the binary form in between. The keep flag and level 9 remain
// in force for later compressions.
char *zz_compress_b64(int count, const void *data, int line_length) {
  if (count <= 0 || data == nullptr) return nullptr;
  zz_compress_keep(1);
  zz_compress_level(9);
  char *z = nullptr;
  int nz = zz_compress_whole(count, data, &z);
  if (nz <= 0 || z == nullptr) {
    std::free(z);
    return nullptr;
  }
  if (line_length > 3) {
    NI_base64_set_eol(1);
    NI_base64_set_linelen(line_length);
  } else {
    NI_base64_set_eol(0);
  }
  int nb64 = 0;
  char *b64 = nullptr;
  NI_base64_encode(nz, reinterpret_cast<const unsigned char *>(z), &nb64, &b64);
  std::free(z);
  if (nb64 <= 0) {
    std::free(b64);
    return nullptr;
  }
  return b64;
}

// Text that decodes to nothing gives 0, while a decompression failure passes on the -1 of
// zz_uncompress_whole.
int zz_uncompress_b64(const char *text, char **dest) {
  if (text == nullptr) return 0;
  int nbytes = 0;
  unsigned char *bytes = nullptr;
  NI_base64_decode(static_cast<int>(std::strlen(text)), text, &nbytes, &bytes);
  if (nbytes <= 0 || bytes == nullptr) {
    std::free(bytes);
    return 0;
  }
  int r = zz_uncompress_whole(nbytes, bytes, dest);
  std::free(bytes);
  return r;
}
