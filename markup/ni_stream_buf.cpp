// Buffered input of markup streams: filling the buffer within a time
// limit, delivering raw bytes through it, and decoding base64 text in it.
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/ni_base64.h"
#include "runtime/ni_memory.h"
#include "markup/ni_stream.h"

namespace {
// The bounded read under way on this thread.
struct BoundRead {
  NI_stream ns = nullptr;
  int64_t deadline = 0;
  // A copy growing past this many bytes is dropped whole, and the read can then no longer be
  // undone.
  int64_t keep_limit = 0;
  bool cut = false;
  int64_t cut_at = -1;            // bytes of the read that had come at its first cut (-1: unknown)
  // True while bytes holds the read complete from its start; once false it stays false until the
  // next bounded read begins.
  bool replayable = false;
  bool restarted = false;  // the bytes put back no longer start where the read began
  std::string bytes;  // every byte of the read from its start, consumed or not
};
thread_local BoundRead bound;

bool bounded(NI_stream ns) { return ns != nullptr && bound.ns == ns; }

// The first cut tells where the read ran out of input: its record cannot
// end before that byte.
void note_cut(void) {
  if (!bound.cut) bound.cut_at = bound.replayable ? (int64_t)bound.bytes.size() : -1;
  bound.cut = true;
}

// NI_stream_fillbuf hands over each piece as it arrives. A partial copy could not restore the
// read, so going past the limit drops everything: with a limit of 100 and 90 bytes held, 20 more
// end the copy.
void keep_bytes(NI_stream ns, const char *p, int n) {
  if (!bounded(ns) || !bound.replayable || n <= 0) return;
  if ((int64_t)bound.bytes.size() + n > bound.keep_limit) {
    bound.replayable = false;
    // The swap gives the memory back, where clear() could keep the capacity.
    std::string().swap(bound.bytes);
    return;
  }
  bound.bytes.append(p, (size_t)n);
}
}  // namespace

void NI_stream_bound_begin(NI_stream ns, int64_t deadline, int64_t keep_limit) {
  bound = BoundRead{};
  if (ns == nullptr || ns->buf == nullptr) return;
  bound.ns = ns;
  bound.deadline = deadline;
  bound.keep_limit = keep_limit;
  bound.replayable = true;
  // Bytes already buffered but unread belong to this read too, so they seed the copy. The call
  // also sets restarted, which the next line takes back.
  NI_stream_bound_restart(ns);
  bound.restarted = false;
}

int NI_stream_bound_wait(NI_stream ns, int msec, bool *limited) {
  if (limited != nullptr) *limited = false;
  // A poll (msec 0) never waits, so it passes unchanged and is not reported as shortened.
  if (!bounded(ns) || msec == 0) return msec;
  int64_t left = bound.deadline - NI_clock_time();
  if (left < 0) left = 0;
  // With 400 ms left, a wait of 300 stays 300, while one of 1666 or a negative (endless) one
  // becomes 400 with limited set.
  if (msec > 0 && msec <= left) return msec;
  if (limited != nullptr) *limited = true;
  return (int)left;
}

bool NI_stream_bounded(NI_stream ns) { return bounded(ns); }

bool NI_stream_bound_cut(NI_stream ns) { return bounded(ns) && bound.cut; }

void NI_stream_bound_mark_cut(NI_stream ns) {
  if (bounded(ns)) note_cut();
}

int64_t NI_stream_bound_cut_offset(NI_stream ns) {
  return bounded(ns) && bound.cut ? bound.cut_at : -1;
}

// The copy becomes just the unread part of the buffer, so an undo after this puts back only those
// bytes and whatever arrives later.
void NI_stream_bound_restart(NI_stream ns) {
  if (!bounded(ns) || !bound.replayable) return;
  if (ns->buf == nullptr || ns->read_pos >= ns->nbuf)
    bound.bytes.clear();
  else
    bound.bytes.assign(ns->buf + ns->read_pos, (size_t)(ns->nbuf - ns->read_pos));
  // The bytes now start elsewhere: where the cut came is no longer known.
  if (bound.cut) bound.cut_at = -1;
  bound.restarted = true;
}

bool NI_stream_bound_restarted(NI_stream ns) { return bounded(ns) && bound.restarted; }

void NI_stream_bound_forget(NI_stream ns) {
  if (!bounded(ns)) return;
  bound.replayable = false;
  std::string().swap(bound.bytes);
}

// Without a bounded read on ns there is nothing to put back, so only a call with undo fails. A
// bounded read on ns is over after this call, whether or not the undo worked.
bool NI_stream_bound_end(NI_stream ns, bool undo) {
  if (!bounded(ns)) return !undo;
  bool done = !undo;
  if (undo && bound.replayable && ns->state != MARKED_FOR_DEATH && ns->buf != nullptr) {
    const int64_t n = (int64_t)bound.bytes.size();
    // The copy can be longer than the buffer, since consumed bytes made room for new ones; the
    // buffer then has to grow before the copy goes in.
    if (n <= 1000000000 && (n <= ns->bufsize || NI_stream_setbufsize(ns, (int)n) > 0)) {
      if (n > 0) memcpy(ns->buf, bound.bytes.data(), (size_t)n);
      ns->nbuf = (int)n;
      ns->read_pos = 0;
      // Decoded bytes held over come from text that is now unread again; keeping them would
      // deliver them twice.
      ns->b64_left_count = 0;
      done = true;
    }
  }
  bound = BoundRead{};
  return done;
}

// Returns the count of bytes added, 0 when none came in time or the buffer is full, and -1 when
// the stream fails with nothing added. A minread of 0 or less makes a single attempt without
// waiting.
int NI_stream_fillbuf(NI_stream ns, int minread, int msec) {
  if (ns == nullptr) return -1;
  NI_debug_print("   ENTER NI_stream_fillbuf(%s,%d,%d)\n", ns->open_name, minread, msec);
  NI_debug_print("         nbuf = %d  bufsize = %d", ns->nbuf, ns->bufsize);
  if (NI_stream_goodcheck(ns, 0) < 0) {
    NI_debug_print("        goodcheck fails immediately :(");
    return -1;
  }
  // These kinds have their whole text in the buffer, so there is nothing to fetch.
  if (ns->kind == NI_STRING_TYPE || ns->kind == NI_REMOTE_TYPE) return -1;
  if (ns->buf == nullptr || ns->nbuf >= ns->bufsize) return 0;
  bool limited = false;
  int lim = NI_stream_bound_wait(ns, msec < 0 ? 999999999 : msec, &limited);
  int start = NI_clock_time();
  int wait = 0, got = 0;
  int check = NI_stream_readcheck(ns, 0);
  NI_debug_print("      NI_stream_fillbuf gets readcheck = %d", check);
  while (true) {
    // Bytes that came before the failure are reported first; the failure itself shows on the next
    // call.
    if (check < 0) return got > 0 ? got : -1;
    int n = 0;
    if (check > 0) {
      NI_debug_print("      NI_stream_fillbuf trying to read data");
      n = NI_stream_read(ns, ns->buf + ns->nbuf, ns->bufsize - ns->nbuf);
      if (n > 0) {
        // Must run before nbuf advances, because nbuf still marks where the new bytes begin.
        keep_bytes(ns, ns->buf + ns->nbuf, n);
        ns->nbuf += n;
        got += n;
        NI_debug_print("      NI_stream_fillbuf got %d bytes", n);
        if (ns->nbuf >= ns->bufsize || minread <= 0 || got >= minread) return got;
      } else if (n < 0) {
        NI_debug_print("      NI_stream_fillbuf stream died horribly");
        return got > 0 ? got : -1;
      }
    }
    if (n == 0 && minread <= 0) return got;
    if (NI_clock_time() - start >= lim) {
      // Only running into the bounded read's deadline counts as a cut; an ordinary timeout does
      // not.
      if (limited && got < minread) note_cut();
      return got;
    }
    // The pause grows from 1 to 9 ms while reads stay small; a read of 4096 bytes or more leaves
    // it as it is.
    if (n < 4096 && wait < 9) wait++;
    check = NI_stream_readcheck(ns, wait);
    NI_debug_print("      NI_stream_fillbuf gets readcheck = %d", check);
  }
}

// Moves the unread bytes to the front so that a fill has room behind them: with nbuf 10 and
// read_pos 7, three bytes move and nbuf becomes 3.
void compact_buffer(NI_stream ns) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH || ns->buf == nullptr) return;
  if (ns->read_pos <= 0 || ns->nbuf <= 0) return;
  int left = ns->nbuf - ns->read_pos;
  if (left > 0) memmove(ns->buf, ns->buf + ns->read_pos, (size_t)left);
  ns->nbuf = left > 0 ? left : 0;
  ns->read_pos = 0;
}

namespace {
bool readbuf_refused(NI_stream ns) {
  if (ns == nullptr || ns->buf == nullptr || ns->bufsize == 0 || ns->state == MARKED_FOR_DEATH) return true;
  // TCP and shared-memory streams carry both directions, so their direction does not rule out
  // reading.
  if (ns->kind != NI_TCP_TYPE && ns->kind != NI_SHM_TYPE && ns->direction == NI_OUTPUT_MODE) return true;
  return false;
}
}  // namespace

int NI_stream_readbuf(NI_stream ns, void *buffer, int tsiz) {
  if (tsiz == 0) return 0;
  if (buffer == nullptr || tsiz < 0 || readbuf_refused(ns)) return -1;
  char *out = (char *)buffer;
  int avail = ns->nbuf - ns->read_pos;
  if (avail >= tsiz) {
    memcpy(out, ns->buf + ns->read_pos, (size_t)tsiz);
    ns->read_pos += tsiz;
    if (ns->read_pos >= ns->nbuf) ns->nbuf = ns->read_pos = 0;
    return tsiz;
  }
  int nout = 0;
  if (avail > 0) {
    memcpy(out, ns->buf + ns->read_pos, (size_t)avail);
    nout = avail;
  }
  ns->nbuf = ns->read_pos = 0;
  if (ns->kind == NI_STRING_TYPE || ns->kind == NI_REMOTE_TYPE) return nout > 0 ? nout : -1;
  int last = 0;
  while (nout < tsiz) {
    int need = tsiz - nout;
    // A fill cannot bring more than the buffer holds, so larger requests take several rounds, each
    // with its own wait of 1666 ms.
    last = NI_stream_fillbuf(ns, need < ns->bufsize ? need : ns->bufsize, 1666);
    if (last <= 0) break;
    // A fill may bring more than was asked: if 10 bytes are needed and 50 come, 10 are copied and
    // 40 stay for the next read.
    int n = ns->nbuf < need ? ns->nbuf : need;
    memcpy(out + nout, ns->buf, (size_t)n);
    nout += n;
    ns->read_pos = n;
    compact_buffer(ns);
    if (ns->read_pos >= ns->nbuf) ns->nbuf = ns->read_pos = 0;
  }
  if (nout == 0 && last < 0) return -1;
  return nout;
}

// Here tsiz counts decoded bytes. The result may be short, or 0, when the text ends, a tag begins
// or input stops coming.
int NI_stream_readbuf64(NI_stream ns, void *buffer, int tsiz) {
  if (tsiz == 0) return 0;
  if (buffer == nullptr || tsiz < 0 || readbuf_refused(ns)) return -1;
  const unsigned char *dt = NI_base64_dtable();
  unsigned char *out = (unsigned char *)buffer;
  int nout = 0;

  // Bytes decoded by the previous call come first.
  if (ns->b64_left_count > 0) {
    int n = ns->b64_left_count < tsiz ? ns->b64_left_count : tsiz;
    memcpy(out, ns->b64_left, (size_t)n);
    nout = n;
    ns->b64_left_count -= n;
    if (ns->b64_left_count > 0) {
      memmove(ns->b64_left, ns->b64_left + n, (size_t)ns->b64_left_count);
      return nout;
    }
    if (nout == tsiz) return nout;
  }
  ns->b64_left_count = 0;

  int refills = 0;
  bool done = false;
  while (!done && nout < tsiz) {
    // A quad needs four bytes. The fill's result is not looked at, since the count of unread bytes
    // afterwards decides whether to go on.
    if (ns->nbuf - ns->read_pos <= 3) {
      compact_buffer(ns);
      int need = 5 - ns->nbuf;
      NI_stream_fillbuf(ns, need > 2 ? need : 2, 1666);
      if (ns->nbuf - ns->read_pos < 4) break;
    }
    // Gather one quad of letters, skipping everything else.
    int q[4], qpos[4], nq = 0;
    int pos = ns->read_pos;
    bool stop_tag = false;
    while (nq < 4 && pos < ns->nbuf) {
      unsigned char c = (unsigned char)ns->buf[pos];
      if (c == '<') {
        stop_tag = true;
        break;
      }
      if (dt[c] != 255) {
        // A pad is stored as -1 to tell it from a letter whose value is 0.
        q[nq] = (c == '=') ? -1 : dt[c];
        qpos[nq] = pos;
        nq++;
      }
      pos++;
    }
    if (stop_tag && nq < 4) {
      ns->read_pos = pos;  // leave the next tag for the reader
      break;
    }
    if (nq < 4) {
      // The buffer ran out inside a quad: keep its first letter and refill.
      ns->read_pos = (nq > 0) ? qpos[0] : pos;
      // More than four refills in a row without a complete quad end the call, so long stretches of
      // skipped characters cannot hold it forever.
      if (++refills > 4) break;
      compact_buffer(ns);
      if (ns->nbuf >= ns->bufsize) break;  // no room to complete it
      int need = 5 - ns->nbuf;
      NI_stream_fillbuf(ns, need > 2 ? need : 2, 1666);
      if (ns->nbuf - ns->read_pos < 4) break;
      continue;
    }
    refills = 0;
    ns->read_pos = pos;
    int c1 = q[0] < 0 ? 0 : q[0], c2 = q[1] < 0 ? 0 : q[1];
    int c3 = q[2] < 0 ? 0 : q[2], c4 = q[3] < 0 ? 0 : q[3];
    unsigned char b[3];
    // For "TWFu" the values 19, 22, 5 and 46 give 77, 97 and 110, which is "Man".
    b[0] = (unsigned char)((c1 << 2) | (c2 >> 4));
    b[1] = (unsigned char)(((c2 & 15) << 4) | (c3 >> 2));
    b[2] = (unsigned char)(((c3 & 3) << 6) | c4);
    int nb = 3;
    // A pad in last place ends the data: "TWE=" yields two bytes and "TQ==" one.
    if (q[3] < 0) {
      if (q[0] < 0 || q[1] < 0)
        nb = 0;
      else
        nb = (q[2] < 0) ? 1 : 2;
      done = true;
    }
    for (int k = 0; k < nb; k++) {
      if (nout < tsiz) {
        out[nout++] = b[k];
      } else {
        // At least one byte of the quad fitted, so at most two are held over: with tsiz 4, the
        // second quad delivers one byte and leaves two for the next call.
        ns->b64_left[ns->b64_left_count++] = b[k];
      }
    }
  }
  return nout;
}
