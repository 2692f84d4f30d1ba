// Shared-memory transport: two ring buffers in one System V segment, one
// written by the creator and one by the acceptor.  Each ring has a single
// writer (which alone moves its end index) and a single reader (which alone
// moves its start index), so no lock is needed.
#include <errno.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_peer_socket.h"
#include "markup/ni_stream.h"
#include "markup/ni_strings.h"
#include "runtime/ni_memory.h"
#include "runtime/port_offset.h"

namespace {
constexpr int kHeader = 128;
// How long an acceptor waits for a creator that has made the segment but
// not yet attached it or written its header (ms).
constexpr int kCreatorWait = 1000;

int wait_limit(int msec) { return msec < 0 ? 999999999 : msec; }

// Removes the segment of a key when this user owns it and no process is
// attached to it; true when it was removed.
bool remove_stale_segment(int key) {
  const int id = shmget((key_t)key, 0, 0600);
  struct shmid_ds ds;
  if (id < 0 || shmctl(id, IPC_STAT, &ds) != 0) return false;
  if (ds.shm_perm.uid != geteuid() || ds.shm_nattch != 0) return false;
  return shmctl(id, IPC_RMID, nullptr) == 0;
}

// Unmaps the segment; only the side that created it asks for its removal.
// An acceptor that removed it (as the creator's partner may, where either
// side that notices a fault removes it) could be talked into ending a pair
// it never belonged to.
void unmap_and_remove(NI_shm_channel *ioc) {
  if (ioc->segment != nullptr) shmdt(ioc->segment);
  if (ioc->id >= 0 && ioc->role == SHM_CREATOR) shmctl(ioc->id, IPC_RMID, nullptr);
  ioc->segment = nullptr;
  ioc->header = nullptr;
}

// Whether the segment is held by its creator alone, as a segment made for
// a partner that has not yet come is: waited for (up to kCreatorWait) while
// the creator has not attached it, and read again for a moment while two
// seem attached (an attach in progress is counted twice).  A segment two
// processes already hold, or that another process has attached to since
// its creator did, is another pair's: joining it would make a third party
// that ends their link.
bool held_by_creator_alone(int id) {
  struct shmid_ds ds;
  for (int spent = 0, pause = 0, crowded = 0;; spent += pause) {
    if (shmctl(id, IPC_STAT, &ds) != 0) return false;
    if (ds.shm_nattch == 1) return ds.shm_lpid == ds.shm_cpid;
    if (ds.shm_nattch >= 2 && ++crowded > 3) return false;
    if (spent >= kCreatorWait) return false;
    pause = NI_backoff_next(pause);
    NI_sleep(pause);
  }
}

// Point the ring fields at the segment's header and data.
void set_ring_pointers(NI_shm_channel *ioc) {
  int *h = (int *)ioc->segment;
  ioc->header = h;
  ioc->size1 = h[0];
  ioc->start1 = h + 1;
  ioc->end1 = h + 2;
  ioc->size2 = h[3];
  ioc->start2 = h + 4;
  ioc->end2 = h + 5;
  ioc->data1 = ioc->segment + kHeader;
  ioc->data2 = ioc->data1 + ioc->size1;
}

// Ring indices read from the partner's segment must lie inside the ring;
// a corrupted header is treated as a dead channel rather than trusted.
bool ring_ok(int size, int start, int end) {
  return size > 1 && start >= 0 && start < size && end >= 0 && end < size;
}

int parse_size(const char *&p) {
  long v = strtol(p, (char **)&p, 10);
  if (v < 1) return SHM_DEFAULT_SIZE;
  if (*p == 'K' || *p == 'k') {
    v *= 1024;
    p++;
  } else if (*p == 'M' || *p == 'm') {
    v *= 1048576;
    p++;
  }
  if (v > 1000000000L) v = 1000000000L;  // keep the segment size inside an int
  return (int)v;
}
}  // namespace

int SHM_ring_held(int S, int start, int end) { return S > 0 ? (end + S - start + 1) % S : 0; }
int SHM_ring_free(int S, int start, int end) { return S - SHM_ring_held(S, start, end) - 1; }

int SHM_key_from_name(const char *key_name) {
  // Without the port offset: two processes of one channel that run with different offsets never met on one segment.
  uint32_t key = 987654321u;
  if (key_name != nullptr) {
    for (int i = 0; key_name[i] != '\0'; i++) {
      int c = (int)(signed char)key_name[i];
      key += (uint32_t)c << (8 * (i % 3));
    }
  }
  int32_t k = (int32_t)key;
  return k < 1 ? 666 : k;
}

int SHM_find_segment(const char *key_name) {
  int key = key_name ? SHM_key_from_name(key_name) : (int)((uint32_t)get_port_offset() + 987654321u);
  return shmget((key_t)key, 0, 0600);
}

char *SHM_map_segment(int shmid) {
  void *adr = shmat(shmid, nullptr, 0);
  if (adr == (void *)-1) {
    perror("SHM_attach");
    return nullptr;
  }
  return (char *)adr;
}

int SHM_nattach(int shmid) {
  static bool muted = false;
  if (shmid < 0) return -1;
  struct shmid_ds buf;
  memset(&buf, 0, sizeof buf);
  int ii = shmctl(shmid, IPC_STAT, &buf);
  const char *dn = getenv("ZARL_DNAME");
  if (ii < 0) {
    if (dn)
      fprintf(stderr,
              "SHM_nattach (%s): (shmid=%d, buf.shm_nattach %d, errno %d), trying again!\n"
              "                     EACCES %d, EFAULT %d, EINVAL %d, EPERM %d\n",
              dn, shmid, (int)buf.shm_nattch, errno, EACCES, EFAULT, EINVAL, EPERM);
    NI_sleep(9);
    ii = shmctl(shmid, IPC_STAT, &buf);
    if (ii < 0) {
      char label[300];
      if (dn)
        snprintf(label, sizeof label, "SHM_nattach (%s)", dn);
      else
        snprintf(label, sizeof label, "SHM_nattach");
      perror(label);
      fprintf(stderr, "%s: called shmctl(%x,%x,%p), got %d\n   (shmid=%d, buf.shm_nattach %d, errno %d)\n", label,
              (unsigned)shmid, (unsigned)IPC_STAT, (void *)&buf, ii, shmid, (int)buf.shm_nattch, errno);
      muted = false;
      return -1;
    }
  }
  if (dn && !muted) {
    fprintf(stderr,
            "SHM_nattach (%s): called shmctl(%x,%x,%p), got %d\n"
            "  Similar messages muted until SHM_nattach fails again.\n",
            dn, (unsigned)shmid, (unsigned)IPC_STAT, (void *)&buf, ii);
    muted = true;
  }
  return (int)buf.shm_nattch;
}

int SHM_attach(NI_shm_channel *ioc) {
  if (ioc == nullptr || ioc->id < 0) return -1;
  // Only a segment this user made for this user alone is joined: one that
  // another user made (or that others may open) under the name could feed
  // or read the link.
  {
    struct shmid_ds ds;
    if (shmctl(ioc->id, IPC_STAT, &ds) == 0 &&
        (ds.shm_perm.uid != geteuid() || ds.shm_perm.cuid != geteuid() || (ds.shm_perm.mode & 0077) != 0)) {
      fprintf(stderr, "** SHM_attach: segment '%s' is not this user's own; refused\n", ioc->key_name);
      ioc->state = SHM_IS_DEAD;
      return -1;
    }
  }
  if (ioc->asker_socket != 0) {
    // A channel a peer asked for is that peer's to join: a segment whose
    // creator does not hold the asking link was made for another pair.
    struct shmid_ds ds;
    if (shmctl(ioc->id, IPC_STAT, &ds) != 0 || !NI_process_holds_socket(ds.shm_cpid, ioc->asker_socket)) {
      fprintf(stderr, "** SHM_attach: segment '%s' was not made by the peer that asked for it; refused\n",
              ioc->key_name);
      ioc->state = SHM_IS_DEAD;
      return -1;
    }
  }
  if (!held_by_creator_alone(ioc->id)) {
    fprintf(stderr, "** SHM_attach: segment '%s' is held by other processes; refused\n", ioc->key_name);
    ioc->state = SHM_IS_DEAD;
    return -1;
  }
  NI_sleep(2);
  ioc->segment = SHM_map_segment(ioc->id);
  if (ioc->segment == nullptr) return -1;
  auto fail = [&]() {
    unmap_and_remove(ioc);
    ioc->state = SHM_IS_DEAD;
    return -1;
  };
  // The creator makes the segment, then attaches it, then writes the
  // header.  On a busy machine it can be held up between those steps, so a
  // count of 1 or an unwritten header is waited for (up to a second) rather
  // than taken for a broken pair.  A count above 2 is waited on as well,
  // as the system counts an attach in progress twice; a third party that
  // stays attached fails the pair.
  int na = SHM_nattach(ioc->id);
  if (na != 2) {
    NI_sleep(10);
    na = SHM_nattach(ioc->id);
    for (int spent = 10, pause = 0; na >= 0 && na != 2 && spent < kCreatorWait; spent += pause) {
      pause = NI_backoff_next(pause);
      NI_sleep(pause);
      na = SHM_nattach(ioc->id);
    }
    if (na != 2) return fail();
  }
  struct shmid_ds buf;
  if (shmctl(ioc->id, IPC_STAT, &buf) < 0) {
    perror("SHM_size");
    return fail();
  }
  size_t segsize = buf.shm_segsz;
  if (segsize <= (size_t)kHeader) return fail();
  int *h = (int *)ioc->segment;
  for (int spent = 0, pause = 0; __atomic_load_n(&h[3], __ATOMIC_ACQUIRE) == 0 && spent < kCreatorWait;
       spent += pause) {
    pause = NI_backoff_next(pause);
    NI_sleep(pause);
  }
  if (h[0] <= 1 || h[3] <= 1 || (size_t)h[0] + (size_t)h[3] + kHeader > segsize) return fail();
  set_ring_pointers(ioc);
  if (!ring_ok(ioc->size1, *ioc->start1, *ioc->end1) || !ring_ok(ioc->size2, *ioc->start2, *ioc->end2))
    return fail();
  ioc->state = 0;
  return 1;
}

NI_shm_channel *SHM_init(const char *name, const char *mode, unsigned long asker_socket) {
  if (name == nullptr || strlen(name) > 127 || mode == nullptr) return nullptr;
  if (strncmp(name, "shm:", 4) != 0) return nullptr;
  char m = mode[0];
  if (m != 'r' && m != 'w' && m != 'a') return nullptr;
  NI_shm_channel *ioc = NI_new(NI_shm_channel);
  ioc->id = -1;
  ioc->asker_socket = asker_socket;
  const char *kp = name + 4;
  size_t kl = strcspn(kp, ":");
  if (kl > 127) kl = 127;
  memcpy(ioc->key_name, kp, kl);
  ioc->key_name[kl] = '\0';
  int key = SHM_key_from_name(ioc->key_name);

  if (m == 'w' || m == 'a') {
    int size1 = SHM_DEFAULT_SIZE, size2;
    const char *p = kp + kl;
    if (*p == ':' && p[1] != '\0') {
      p++;
      size1 = parse_size(p);
      if (*p == '+')
        size2 = parse_size(++p);
      else
        size2 = size1;
    } else {
      size2 = size1;
    }
    ioc->role = SHM_CREATOR;
    // Created exclusively (never a live segment of another pair or user);
    // a stale segment of this user's that nobody is attached to is removed
    // and made afresh, so a crashed run does not block the name.
    const size_t bytes = (size_t)size1 + size2 + 132;
    ioc->id = shmget((key_t)key, bytes, 0600 | IPC_CREAT | IPC_EXCL);
    if (ioc->id < 0 && errno == EEXIST && remove_stale_segment(key))
      ioc->id = shmget((key_t)key, bytes, 0600 | IPC_CREAT | IPC_EXCL);
    if (ioc->id < 0) {
      perror("SHM_create");
      NI_free(ioc);
      return nullptr;
    }
    ioc->segment = SHM_map_segment(ioc->id);
    if (ioc->segment == nullptr) {
      shmctl(ioc->id, IPC_RMID, nullptr);
      NI_free(ioc);
      return nullptr;
    }
    int *h = (int *)ioc->segment;
    // size2 goes last: an acceptor takes the header as written once it is set
    h[0] = size1;
    h[1] = 0;
    h[2] = size1 - 1;
    h[4] = 0;
    h[5] = size2 - 1;
    __atomic_store_n(&h[3], size2, __ATOMIC_RELEASE);
    set_ring_pointers(ioc);
    NI_sleep(3);
    int na = SHM_nattach(ioc->id);
    if (na <= 1) {
      NI_sleep(3);
      na = SHM_nattach(ioc->id);
    }
    // While a partner is inside its attach call the system holds one more
    // count than there are attachments, so a count of 3 read at that moment
    // is read again before it is taken for a third party.
    for (int spent = 0, pause = 0; na > 2 && spent < kCreatorWait; spent += pause) {
      pause = NI_backoff_next(pause);
      NI_sleep(pause);
      na = SHM_nattach(ioc->id);
    }
    if (na > 2) {
      unmap_and_remove(ioc);
      NI_free(ioc);
      return nullptr;
    }
    ioc->state = (na == 2) ? 0 : SHM_WAIT_ACCEPT;
    ioc->last_check = -99;
    return ioc;
  }

  ioc->role = SHM_ACCEPTOR;
  ioc->last_check = -99;
  ioc->id = shmget((key_t)key, 0, 0600);
  for (int ms = 1; ioc->id < 0 && ms <= 3; ms++) {
    NI_sleep(ms);
    ioc->id = shmget((key_t)key, 0, 0600);
  }
  if (ioc->id < 0) {
    NI_sleep(4);
    ioc->id = SHM_find_segment(ioc->key_name);
  }
  if (ioc->id < 0) {
    ioc->state = SHM_WAIT_CREATE;
    return ioc;
  }
  if (SHM_attach(ioc) < 0) {
    NI_free(ioc);
    return nullptr;
  }
  return ioc;
}

namespace {
int held_now(NI_shm_channel *ioc);
}

int SHM_goodcheck(NI_shm_channel *ioc, int msec) {
  if (ioc == nullptr || ioc->state == SHM_IS_DEAD) return -1;
  int lim = wait_limit(msec);
  switch (ioc->state) {
    case 0: {
      int now = NI_clock_time();
      if (ioc->last_check >= 0 && now - ioc->last_check < 3) return 1;
      ioc->last_check = now;
      bool rings_ok = ring_ok(ioc->size1, *ioc->start1, *ioc->end1) && ring_ok(ioc->size2, *ioc->start2, *ioc->end2);
      if (ioc->id >= 0 && rings_ok && SHM_nattach(ioc->id) == 2) return 1;
      // A partner that wrote and left: what it wrote is still delivered
      // before the channel counts as gone (writing to it is refused).
      if (rings_ok && held_now(ioc) > 0) {
        ioc->partner_gone = 1;
        return 1;
      }
      NI_debug_print("++ Shared memory connection %s has gone bad!\n", ioc->key_name);
      unmap_and_remove(ioc);
      ioc->state = SHM_IS_DEAD;
      return -1;
    }
    case SHM_WAIT_CREATE: {
      int key = SHM_key_from_name(ioc->key_name);
      int spent = 0, pause = 0;
      ioc->id = shmget((key_t)key, 0, 0600);
      while (ioc->id < 0 && spent < lim) {
        pause = NI_backoff_next(pause);
        int p = pause < lim - spent ? pause : lim - spent;
        NI_sleep(p);
        spent += p;
        ioc->id = shmget((key_t)key, 0, 0600);
      }
      if (ioc->id < 0) ioc->id = shmget((key_t)key, 0, 0600);
      if (ioc->id < 0) return 0;
      return (SHM_attach(ioc) > 0) ? 1 : -1;
    }
    case SHM_WAIT_ACCEPT: {
      if (msec != 0) {
        int spent = 0, pause = 0;
        while (spent < lim) {
          if (SHM_nattach(ioc->id) >= 2) {
            ioc->state = 0;
            return 1;
          }
          pause = NI_backoff_next(pause);
          int p = pause < lim - spent ? pause : lim - spent;
          NI_sleep(p);
          spent += p;
        }
      }
      if (SHM_nattach(ioc->id) >= 2) {
        ioc->state = 0;
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

namespace {
// Incoming and outgoing rings of this side.
bool incoming(NI_shm_channel *ioc, int &size, int *&start, int *&end, char *&data) {
  if (ioc->role == SHM_ACCEPTOR) {
    size = ioc->size1; start = ioc->start1; end = ioc->end1; data = ioc->data1;
  } else if (ioc->role == SHM_CREATOR) {
    size = ioc->size2; start = ioc->start2; end = ioc->end2; data = ioc->data2;
  } else {
    return false;
  }
  return start != nullptr;
}
bool outgoing(NI_shm_channel *ioc, int &size, int *&start, int *&end, char *&data) {
  if (ioc->role == SHM_ACCEPTOR) {
    size = ioc->size2; start = ioc->start2; end = ioc->end2; data = ioc->data2;
  } else if (ioc->role == SHM_CREATOR) {
    size = ioc->size1; start = ioc->start1; end = ioc->end1; data = ioc->data1;
  } else {
    return false;
  }
  return start != nullptr;
}
int held_now(NI_shm_channel *ioc) {
  int size; int *st, *en; char *d;
  if (!incoming(ioc, size, st, en, d)) return -1;
  int s = __atomic_load_n(st, __ATOMIC_ACQUIRE), e = __atomic_load_n(en, __ATOMIC_ACQUIRE);
  if (!ring_ok(size, s, e)) return -1;
  return SHM_ring_held(size, s, e);
}
int free_now(NI_shm_channel *ioc) {
  int size; int *st, *en; char *d;
  if (!outgoing(ioc, size, st, en, d)) return -1;
  int s = __atomic_load_n(st, __ATOMIC_ACQUIRE), e = __atomic_load_n(en, __ATOMIC_ACQUIRE);
  if (!ring_ok(size, s, e)) return -1;
  return SHM_ring_free(size, s, e);
}
}  // namespace

int SHM_readcheck(NI_shm_channel *ioc, int msec) {
  if (ioc == nullptr) return -1;
  int lim = wait_limit(msec);
  int now = NI_clock_time();
  if (ioc->last_check < 0 || now - ioc->last_check > 2) {
    int g = SHM_goodcheck(ioc, 0);
    ioc->last_check = NI_clock_time();
    if (g < 1) {
      g = SHM_goodcheck(ioc, msec);
      if (g < 1) return g;
    }
  } else if (ioc->state != 0) {
    return 0;
  }
  if (ioc->role != SHM_ACCEPTOR && ioc->role != SHM_CREATOR) return -1;
  int spent = 0, pause = 0;
  for (;;) {
    int h = held_now(ioc);
    if (h < 0) return -1;
    if (h > 0) return 1;
    if (spent >= lim) break;
    pause = NI_backoff_next(pause);
    int p = pause < lim - spent ? pause : lim - spent;
    NI_sleep(p);
    spent += p;
    if (SHM_goodcheck(ioc, 0) < 0) return -1;
  }
  return held_now(ioc) > 0 ? 1 : 0;
}

int SHM_writecheck(NI_shm_channel *ioc, int msec) {
  if (ioc != nullptr && ioc->partner_gone) return -1;
  int g = SHM_goodcheck(ioc, 0);
  if (g < 0) return -1;
  if (g == 0) {
    g = SHM_goodcheck(ioc, msec);
    if (g <= 0) return g;
  }
  if (ioc->role != SHM_ACCEPTOR && ioc->role != SHM_CREATOR) return -1;
  int lim = wait_limit(msec), spent = 0, pause = 0;
  for (;;) {
    int f = free_now(ioc);
    if (f < 0) return -1;
    if (f > 0) return f;
    if (spent >= lim) break;
    pause = NI_backoff_next(pause);
    int p = pause < lim - spent ? pause : lim - spent;
    NI_sleep(p);
    spent += p;
    if (SHM_goodcheck(ioc, 0) < 0) return -1;
  }
  int f = free_now(ioc);
  return f > 0 ? f : 0;
}

int SHM_send(NI_shm_channel *ioc, const char *buf, int nbytes, NI_write_clock *clock, bool *stalled) {
  if (stalled != nullptr) *stalled = false;
  if (ioc == nullptr || ioc->state != 0 || ioc->partner_gone) return -1;
  if (nbytes <= 0) return 0;
  int sent = 0, pause = 0;
  while (ioc->state == 0) {
    // A partner that frees no room for the write wait, or not all of it
    // by the deadline, ends the send (a blocking send would wait for it
    // for ever).
    if (clock != nullptr && clock->left() <= 0) {
      if (stalled != nullptr) *stalled = true;
      return -1;
    }
    int g = SHM_goodcheck(ioc, 1);
    if (g < 0) return -1;
    int w = (g > 0) ? SHM_writecheck(ioc, 1) : 0;
    if (w < 0) return -1;
    if (w > 0) {
      int size; int *st, *en; char *data;
      if (!outgoing(ioc, size, st, en, data)) return -1;
      int e = __atomic_load_n(en, __ATOMIC_ACQUIRE);
      int s = __atomic_load_n(st, __ATOMIC_ACQUIRE);
      if (!ring_ok(size, s, e)) return -1;
      int nfree = SHM_ring_free(size, s, e);
      int n = nbytes - sent < nfree ? nbytes - sent : nfree;
      int pos = e + 1;
      if (pos == size) pos = 0;
      int first = size - pos < n ? size - pos : n;
      memcpy(data + pos, buf + sent, first);
      if (n > first) memcpy(data, buf + sent + first, n - first);
      int newend = (pos + n - 1) % size;
      __atomic_store_n(en, newend, __ATOMIC_RELEASE);
      sent += n;
      if (clock != nullptr) clock->taken(n);
      if (sent >= nbytes) return nbytes;
      if (clock != nullptr) clock->held();  // the rest waits for the partner to make room
      pause = 1;
      NI_sleep(1);
    } else {
      if (clock != nullptr) clock->held();
      pause = NI_backoff_next(pause);
      NI_sleep(pause);
    }
  }
  return -1;
}

int SHM_recv(NI_shm_channel *ioc, char *buf, int nbytes) {
  if (ioc == nullptr || ioc->state != 0) return -1;
  int g = SHM_goodcheck(ioc, 1);
  if (g < 1) return g;
  int size; int *st, *en; char *data;
  if (!incoming(ioc, size, st, en, data)) return -1;
  int s = __atomic_load_n(st, __ATOMIC_ACQUIRE), e = __atomic_load_n(en, __ATOMIC_ACQUIRE);
  if (!ring_ok(size, s, e)) return -1;
  int held = SHM_ring_held(size, s, e);
  if (held == 0) return 0;
  int n = held < nbytes ? held : nbytes;
  int first = size - s < n ? size - s : n;
  memcpy(buf, data + s, first);
  if (n > first) memcpy(buf + first, data, n - first);
  __atomic_store_n(st, (s + n) % size, __ATOMIC_RELEASE);
  return n;
}

void SHM_close(NI_shm_channel *ioc) {
  if (ioc == nullptr) return;
  NI_sleep(9);
  if (ioc->id >= 0 && ioc->state != SHM_IS_DEAD) {
    unmap_and_remove(ioc);
    ioc->state = SHM_IS_DEAD;
  }
  NI_free(ioc);
}
