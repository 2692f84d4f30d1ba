// Byte channels between processes: a TCP stream socket ("tcp:HOST:PORT")
// or System V shared-memory rings ("shm:KEY:SIZE" one ring read and written
// by both sides, "shm:KEY:SIZE1+SIZE2" a ring each way; sizes may end in
// K or M).  Both kinds offer the same operations.
//
// Every channel operation clears and may set the error text that
// iochan_last_error returns; failures give -1 or null, never an exit.
// Time-outs are in milliseconds, a negative one waits without limit.
//
// Safety: an accepting TCP channel listens on the loopback address unless
// its name gives another host, and takes a client only from the markup
// library's trusted hosts; a connect gives up after ORNU_CONNECT_TIMEOUT
// seconds (default 10).  Shared-memory segments are created for the owner
// only (0600, exclusively) under keys that carry the user id.
#pragma once

typedef struct IOCHAN {
  int kind;        // 1 TCP, 2 shared memory
  int descriptor;  // socket or segment id; negative while not connected
  int state;       // 0 ready; 7/8 TCP waiting to accept/connect; 9/10 shm waiting
  int port;
  int role;        // 44 accepting side, 33 creating side
  char name[128];  // host (after an accept, the client's address) or key name
  int ring_size;
  char *ring_data;
  int *read_index;   // also the start of the attached segment
  int *write_index;
  struct IOCHAN *partner;  // second ring of a two-way shm channel
  int send_chunk;          // TCP: largest piece per send (<= 0: all at once)
} IOCHAN;

#define IOC_TCP 1
#define IOC_SHM 2
#define IOC_ACCEPTOR 44
#define IOC_CREATOR 33
#define IOC_CONTROL_SEND_CHUNK 501

// A new channel (owned by the caller, free with iochan_release), possibly
// still waiting for its other side; null with an error text on failure.
IOCHAN *iochan_init(const char *name, const char *mode);
// 1 ready and alive; 0 not connected yet; -1 broken.
int iochan_goodcheck(IOCHAN *ioc, int ms);
// TCP: positive when readable; shm: bytes waiting; 0 none in time; -1 broken.
int iochan_readcheck(IOCHAN *ioc, int ms);
// TCP: positive when a send won't block; shm: room; 0 none in time; -1 broken.
int iochan_writecheck(IOCHAN *ioc, int ms);
// 1 when everything written has been taken by the other side.
int iochan_sentcheck(IOCHAN *ioc, int ms);
// Bytes received (at most size); 0 when nothing (shm) or peer closed (TCP).
int iochan_recv(IOCHAN *ioc, char *buf, int size);
// Bytes accepted now; 0 when nothing fits.
int iochan_send(IOCHAN *ioc, const char *buf, int len);
// len once everything is sent; -1 on failure.
int iochan_sendall(IOCHAN *ioc, const char *buf, int len);
// size once that many bytes have arrived; -1 on failure (or a closed peer).
int iochan_recvall(IOCHAN *ioc, char *buf, int size);
// Bytes received while data keeps coming.
int iochan_recvloop(IOCHAN *ioc, char *buf, int size);
// Drops what is waiting; the count dropped, -1 on failure.
int iochan_discard_input(IOCHAN *ioc);
// Closes and frees the channel and its partner (null-safe).
void iochan_release(IOCHAN *ioc);
// Code 501 sets send_chunk; 0, or -1 for a bad code or value.
int iochan_control(IOCHAN *ioc, int code, int value);
void iochan_set_abortive_close(IOCHAN *ioc);
// Starts a relay process that copies everything arriving on the
// shared-memory channel (opened there as accepting side) to the TCP channel
// (opened there as creating side) until either breaks or it is sent
// SIGTERM; its process id, or -1 when it could not start.
int iochan_fork(const char *shm_name, const char *tcp_name);
// Text of the last channel error, or null.
const char *iochan_last_error(void);
// Turns the system-error lines of the socket and segment routines on/off.
void iochan_set_perror(int flag);
void iochan_sleep_ms(int ms);

// TCP sockets.  tcp_listen binds the loopback address; tcp_listen_on binds
// the given host's address (null or "" for loopback).
int tcp_connect(const char *host, int port);
int tcp_listen(int port);
int tcp_listen_on(const char *host, int port);
void tcp_listen_mute(int flag);
int tcp_listen_is_muted(void);
// New socket or -1; *hostname and *hostaddr (when asked) are new texts.
int tcp_accept(int sd, char **hostname, char **hostaddr);
int tcp_readcheck(int sd, int ms);
int tcp_writecheck(int sd, int ms);
int tcp_alivecheck(int sd);
void tcp_set_abortive_close(int sd);
// Shuts a socket down both ways and closes it.
void tcp_close(int sd);

// Shared-memory segments (owner-only).
int shm_key_of_name(const char *key_name);
int shm_lookup(const char *key_name);
int shm_create(const char *key_name, int size);
char *shm_attach(int shmid);
int shm_size(int shmid);
int shm_nattach(int shmid);
int shm_is_shared(int shmid);

// Wall-clock seconds since the first call (0 on it); user CPU seconds.
double elapsed_seconds(void);
double cpu_seconds(void);
