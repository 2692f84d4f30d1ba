// Markup streams: one channel type over files, descriptors, texts in
// memory, fetched URLs, TCP connections and shared-memory rings.
#pragma once

#include <cstdint>
#include <cstdio>

#define NI_TCP_TYPE 1
#define NI_FILE_TYPE 2
#define NI_STRING_TYPE 3
#define NI_REMOTE_TYPE 4
#define NI_FD_TYPE 5
#define NI_SHM_TYPE 6

#define MARKED_FOR_DEATH 6666
#define TCP_WAIT_ACCEPT 7
#define TCP_WAIT_CONNECT 8
#define SHM_WAIT_CREATE 9
#define SHM_WAIT_ACCEPT 10
#define SHM_IS_DEAD 99
#define SHM_CREATOR 33
#define SHM_ACCEPTOR 44

#define NI_INPUT_MODE 0
#define NI_OUTPUT_MODE 1

#define NI_BUFSIZE 261120
#define SHM_DEFAULT_SIZE 196689

#define NI_CLOSE_TELL 1
#define NI_CLOSE_OBAND 2
#define NI_CLOSE_KEEP 4

typedef struct {
  int id;
  int state;
  int role;
  char key_name[128];
  char *segment;
  int *header;
  int size1;
  char *data1;
  int *start1, *end1;
  int size2;
  char *data2;
  int *start2, *end2;
  int last_check;
  int partner_gone;  // the partner left while bytes for us were still in the ring
  // For a channel a peer asked a link to move to: the inode of that peer's
  // socket, which the segment's creator must hold (0: no such check).
  unsigned long asker_socket;
} NI_shm_channel;

// Where the follower of a record kept by a bounded read stands in its
// kept bytes (markup/ni_kept_record.cpp): what the reader does at the
// offset it has looked at up to, so that each byte that arrives is looked
// at once and only a byte where the reader could end the record reads it
// again.
typedef struct {
  int mode;            // what the reader is reading there (a header search, a group's level, data, a tag)
  int outer;           // the mode a tag being lexed returns to
  int depth;           // groups open around that place
  int tag_start;       // offset of the '<' of the tag being lexed
  int tries;           // tags skipped in the search for an element's closing tag
  int lex;             // the lexing state inside text data that may hold quoted strings
  int instruction;     // the element being read is an instruction ("ni_do")
  int not_before;      // offset before which no byte ends the record (the reader read past it)
  long long block_left;  // bytes of a binary block (or of a piece of a row) still to come
  long long wait_for;  // bytes the buffer must hold before the record can end (a header's columns wait for them)
  int said_end;        // the last look found a byte where the record could end
  // Where the reader stands in an element's data read value by value (text
  // with strings, binary rows of variable size): row, column, part of the
  // column's type, element of an array part and the count of them, tokens
  // of the value read (text), a piece of a row begun (binary).
  int rows, row, col, part, rep, reps, tok, in_piece;
  int quote;           // the quote that opened the string being read (text)
  int swap;            // binary counts are in the other byte order
} NI_kept_follow;

typedef struct NI_stream_type {
  int kind;
  int state;
  int port;
  int socket;
  FILE *file;
  int64_t file_size;
  char name[256];
  int direction;
  int nbuf;
  int read_pos;
  int bufsize;
  char *buf;
  NI_shm_channel *shm;
  char open_name[256];
  int b64_left_count;
  unsigned char b64_left[4];
  int64_t buf_alloc;  // bytes allocated for buf by a writing "str:" stream
  int kept_bytes;     // bytes of an unfinished record a bounded read left in buf (0: none)
  // What came after a kept record is looked at only once: the record is read
  // again when a byte that could end it has come, or when its bytes have
  // doubled since it was last read (a refusal needs no such byte).
  int kept_scan;     // kept bytes before this offset hold no byte that could end the record
  NI_kept_follow kept_follow;  // where the kept bytes up to kept_scan leave the record (markup/ni_kept_record.h)
  int kept_tried;    // bytes kept when the record was last read
  int write_stalled;  // a write gave up on its peer (NI_WRITE_NOT_TAKEN, NI_WRITE_TOO_SLOW): the stream is closed
  int write_by_on;    // the writes end by write_by (an NI_clock_time value) as a whole (NI_stream_write_by)
  int write_by;
  int write_by_held;               // one of those writes has had to wait for the peer
  int64_t write_by_taken_after;    // bytes the peer took after that
} NI_stream_type;

typedef NI_stream_type *NI_stream;

NI_stream NI_stream_open(const char *name, const char *mode);
int NI_stream_goodcheck(NI_stream ns, int msec);
int NI_stream_readcheck(NI_stream ns, int msec);
int NI_stream_writecheck(NI_stream ns, int msec);
int NI_stream_hasinput(NI_stream ns, int msec);
int NI_stream_write(NI_stream ns, const void *buffer, int nbytes);
int NI_stream_writestring(NI_stream ns, const char *str);
int NI_stream_read(NI_stream ns, void *buffer, int nbytes);
int NI_stream_fillbuf(NI_stream ns, int minread, int msec);
void compact_buffer(NI_stream ns);
int NI_stream_readbuf(NI_stream ns, void *buffer, int tsiz);
int NI_stream_readbuf64(NI_stream ns, void *buffer, int tsiz);
// The closes return 0, or -1 when a file or descriptor written through the
// stream reported an error on its last flush or close (its bytes are then
// not all there).
// Routines told of each stream record just before a close frees it, so
// that a record kept elsewhere (a link's set) can drop its pointer.  A
// routine is added once however often it is given.
void NI_stream_on_release(void (*released)(NI_stream ns));
int NI_stream_close(NI_stream ns);
void NI_stream_kill(NI_stream ns);
void NI_stream_closenow(NI_stream ns);
int NI_stream_close_flags(NI_stream ns, int flag);
int NI_stream_reopen(NI_stream ns, const char *nname);
void NI_stream_seek(NI_stream ns, int64_t offset, int whence);
int NI_stream_readable(NI_stream ns);
int NI_stream_writeable(NI_stream ns);
char *NI_stream_name(NI_stream ns);
int NI_stream_setbufsize(NI_stream ns, int bs);
int NI_stream_getbufsize(NI_stream ns);
char *NI_stream_getbuf(NI_stream ns);
void NI_stream_clearbuf(NI_stream ns);
void NI_stream_setbuf(NI_stream ns, const char *str);
// The same with the text's length given (it may hold NUL bytes).
void NI_stream_setbuf(NI_stream ns, const char *str, size_t len);

// Bytes of input still to come (buffered and unread) on streams whose
// length is known (text, fetched and file streams); -1 for the others.
int64_t NI_stream_bytes_left(NI_stream ns);

// After a stream record's contents were moved into another record: the
// open-stream list entry of oldp is removed and newp is listed instead.
void NI_stream_list_replace(NI_stream oldp, NI_stream newp);

// Opens, for reading, the stream a peer asked the link ns to move to.  A
// shared-memory channel asked for over TCP is joined only when the asking
// peer's process made it: another process (of another user above all),
// asking first over another link, would otherwise take the channel a pair
// made for itself.  Null when the stream cannot be opened or the asking
// peer is not found on this machine.
NI_stream NI_stream_open_asked(const char *name, NI_stream ns);

// A bounded read of one record from ns (NI_read_element_within): while it
// runs, no wait on ns goes past the deadline (an NI_clock_time value), and
// the bytes that enter the stream's buffer are kept (up to keep_limit
// bytes) so that an unfinished read can be undone.  One bounded read at a
// time per thread.
void NI_stream_bound_begin(NI_stream ns, int64_t deadline, int64_t keep_limit);
// msec, shortened to what is left of a bounded read on ns; *limited (when
// given) tells whether it was shortened.  Other streams get msec as it is.
int NI_stream_bound_wait(NI_stream ns, int msec, bool *limited = nullptr);
// True while a bounded read on ns runs.
bool NI_stream_bounded(NI_stream ns);
// True once a wait of the bounded read on ns ended at its deadline with
// less input than was asked for.
bool NI_stream_bound_cut(NI_stream ns);
void NI_stream_bound_mark_cut(NI_stream ns);
// Where the bounded read on ns ran out of input: the count of its bytes
// (from the read's start) that had come when it was first cut; -1 when it
// was not cut or that is not known.
int64_t NI_stream_bound_cut_offset(NI_stream ns);
// The bytes read so far are done with (an instruction carried out): only
// what is still unread would be put back.
void NI_stream_bound_restart(NI_stream ns);
// The read so far cannot be repeated (an instruction carried out inside a
// record): it is not put back.
void NI_stream_bound_forget(NI_stream ns);
// True once NI_stream_bound_restart has moved the first byte that the
// bounded read on ns would put back.
bool NI_stream_bound_restarted(NI_stream ns);
// Ends the bounded read on ns.  With undo, the bytes it read go back into
// the buffer, unread, for the next read; false when they could not be.
bool NI_stream_bound_end(NI_stream ns, bool undo);

// Writes to a peer: how long a write waits while the peer takes none of
// its bytes (ORNU_ZARL_WRITE_WAIT seconds, 10 by default), and the tcp and
// shm branches of NI_stream_write.  A write that waited that long, or that
// reached the deadline its writes were given (NI_stream_write_by), fails
// (-1) with a message naming the stream, which it closes and marks dead,
// with write_stalled set: NI_WRITE_TOO_SLOW when, once those writes had to
// wait, the peer still took more than NI_WRITE_SLOW_BYTES of them, else
// NI_WRITE_NOT_TAKEN.  Its record is cut, and every later call fails at
// once.
#define NI_WRITE_NOT_TAKEN 1
#define NI_WRITE_TOO_SLOW 2
// What a socket lets through on its own while its peer reads nothing (the
// peer's window opening by a segment or two) is far less than this.
#define NI_WRITE_SLOW_BYTES 65536
int NI_peer_write_wait(void);
int NI_tcp_write(NI_stream ns, const void *buffer, int nbytes);
int NI_shm_write(NI_stream ns, const void *buffer, int nbytes);
// The writes to ns from now on, taken together, end by the deadline (an
// NI_clock_time value), however the peer takes their bytes; until
// NI_stream_write_by_clear, which leaves only the write wait.
void NI_stream_write_by(NI_stream ns, int deadline);
void NI_stream_write_by_clear(NI_stream ns);

// The time one write to a peer may take: it gives up once the peer has
// taken no bytes for the write wait, or at the stream's deadline when it
// has one, whichever comes first.
struct NI_write_clock {
  NI_stream ns = nullptr;
  int wait_ms = -1;  // the write wait (negative: none)
  int taken_at = 0;  // when the peer last took bytes (NI_clock_time)
  // ms left before the write gives up (never below 0); 999999999 without limit
  int left(void) const;
  void taken(long long n);  // the peer took n bytes now
  void held(void);          // the peer takes none for now: the write waits
};

// Trusted peers of listening TCP streams.
int NI_host_trusted(const char *hostid);
void NI_trust_add_host(const char *hostname);
char *NI_hostname_to_address(const char *host);  // NI allocation

// The back-off pause of waiting loops: next pause after p milliseconds.
int NI_backoff_next(int p);

// Shared-memory transport beneath "shm:" streams.  A channel joined for a
// move that a peer asked for names that peer's socket (asker_socket, an
// inode): its segment is joined only when its creator holds that socket.
NI_shm_channel *SHM_init(const char *name, const char *mode, unsigned long asker_socket = 0);
int SHM_attach(NI_shm_channel *ioc);
char *SHM_map_segment(int shmid);
int SHM_find_segment(const char *key_name);
int SHM_nattach(int shmid);
int SHM_goodcheck(NI_shm_channel *ioc, int msec);
int SHM_readcheck(NI_shm_channel *ioc, int msec);
int SHM_writecheck(NI_shm_channel *ioc, int msec);
// The send ends (-1, *stalled set) when the clock runs out (no clock: no
// end); the clock hears of each piece the partner makes room for.
int SHM_send(NI_shm_channel *ioc, const char *buf, int nbytes, NI_write_clock *clock = nullptr,
             bool *stalled = nullptr);
int SHM_recv(NI_shm_channel *ioc, char *buf, int nbytes);
void SHM_close(NI_shm_channel *ioc);
// The segment key of a channel's key text: the same in every process, whatever its port offset.
int SHM_key_from_name(const char *key_name);
// Bytes held in / free in a ring of size S with the given indices.
int SHM_ring_held(int S, int start, int end);
int SHM_ring_free(int S, int start, int end);
