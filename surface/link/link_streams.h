// The ten named links between the surface viewer and other programs:
// their per-link state, naming, opening an outgoing link with a bounded
// wait, closing, waiting for the other end to close, and the link settings
// a program fills from its command line to talk to a running viewer.
//
//   PLIV_LinkFields *lf = PLIV_link_fields();
//   PLIV_Assign_HostName(lf, nullptr, -1);        // loopback names
//   if (PLIV_zarl_call(lf, k, 0)) NI_write_element(lf->OpenStream[k], nel, NI_BINARY_MODE);
//   PLIV_zarl_hangup(lf, lf->ZarlStream[k], 0, 0);   // or PLIV_zarl_hangup_link(lf, k)
//
// Link numbers: 0 the volume viewer, 1 its listening port (never opened
// here), 2 a MATLAB program, 3 the viewer's default port, 4 geometry tools,
// 5 brain wrapping, 6 Pelvane, 7 Gavelon, 8 another viewer, 9 tracking.
// Ports come from the named-port registry; every default host is the
// loopback one.  Links are plain TCP (no authentication): a listener
// accepts only the markup library's trusted hosts.
#pragma once

#include "markup/ni_stream.h"

#define PLIV_N_LINKS 10
#define PLIV_LINK_NAME_LEN 500

// The loopback host name (link 0's default, moved to shared memory when
// connecting) and the numeric loopback address (every other link's).
#define PLIV_LOOPBACK_NAME "localhost"
#define PLIV_LOOPBACK_ADDRESS "127.0.0.1"

// Per-link state, each array indexed by link number.
typedef struct {
  char HostName[PLIV_N_LINKS][PLIV_LINK_NAME_LEN + 1];    // "" until assigned
  char ZarlStream[PLIV_N_LINKS][PLIV_LINK_NAME_LEN + 1];  // "tcp:host:port"
  NI_stream OpenStream[PLIV_N_LINKS];                     // owned; null when closed
  int ConnectWait[PLIV_N_LINKS];                          // ms
  int CloseWait[PLIV_N_LINKS];                            // ms
  int StreamFlags[PLIV_N_LINKS];                          // 0 closed, 1 listening, 2 connected, 4 listening failed
  int Port[PLIV_N_LINKS];
  unsigned char Connected[PLIV_N_LINKS];
  int TrackingId[PLIV_N_LINKS];  // 0 tracking off, else the last number received
  unsigned char Listening;       // the viewer listens for incoming links
  unsigned char WorkProcOn;      // the listener work procedure is registered
} PLIV_LinkFields;

// The process's link state (zeroed at start; never null).
PLIV_LinkFields *PLIV_link_fields(void);
// True when PLIV_PelvaneQuiet silenced the progress messages.
bool PLIV_link_quiet(void);

// Fills the per-link fields (ports, waits from PLIV_PelvaneMaxWait and
// PLIV_PelvaneMaxCloseWait); a second call warns and changes nothing.
// Always true.
bool PLIV_init_ports_assignments(PLIV_LinkFields *cf);
// The first link whose stream name equals name exactly, or -1.
int PLIV_which_stream_index(const PLIV_LinkFields *cf, const char *name);
// Sets the host and stream name of link k (all ten for -1); a null host
// gives the loopback defaults.  False, after a message, for a host over 480
// characters or with characters other than letters, digits, '.', '-', '_'
// and ':', or a link number outside -1..9.
bool PLIV_Assign_HostName(PLIV_LinkFields *cf, const char *host, int k);
// Opens link k for output and waits at most its connect wait until it
// accepts output; only then is a loopback-name link moved to shared memory
// (a failed move keeps TCP), so a missing peer fails within the wait.
// False, with the link closed (the dropped stream is closed too) and its
// Connected flag inverted, on failure; popup chooses whether the errors
// pop up.
bool PLIV_zarl_call(PLIV_LinkFields *cf, int k, int popup);
// Closes (or kills) the link with stream name s and clears its state.
// False for a null or unknown name.
bool PLIV_zarl_hangup(PLIV_LinkFields *cf, const char *s, int popup, int kill);
// Closes link k by number (through PLIV_zarl_hangup when its stream name
// finds it) and clears its state; harmless on a closed link or a link
// number outside 0..9.
void PLIV_zarl_hangup_link(PLIV_LinkFields *cf, int k);

// The module-wide connect wait in ms; setting 0 stores 2000.  The setter
// returns the stored value.
int PLIV_get_connect_wait(void);
int PLIV_set_connect_wait(int msec);

// The link settings of a program that talks to a running viewer; fields in
// their fixed order.
#define PLIV_N_COMM_KINDS 25
struct PLIV_COMM_STRUCT {
  int Talk;
  int ZarlMode;       // 1 binary, 0 text
  float RefreshRate;  // updates per second; -1 unset
  float ElemsPerSec;
  int TrackId;
  unsigned char GoneBad;
  unsigned char Send;
  unsigned char OrnuGoneBad;
  unsigned char OrnuSend;
  int ViewerStream;  // link number; -1 unset
  int OrnuStream;
  char *ViewerHost;  // owned; null: the link's default host
  char *OrnuHost;    // owned
  int ElemCount[PLIV_N_COMM_KINDS];
  int Kth;
  int FeedOrnu;
};
typedef struct PLIV_COMM_STRUCT PLIV_COMM_STRUCT;

// A new record with its defaults (null, after a critical message, when
// memory runs out); released with PLIV_Free_CommSrtuct (null accepted).
PLIV_COMM_STRUCT *PLIV_Create_CommSrtuct(void);
void PLIV_Free_CommSrtuct(PLIV_COMM_STRUCT *cs);

// Waits, checking every step ms for at most maxwait ms, until the stream of
// link cs->ViewerStream is no longer good.  Bytes the far end sent before it
// closed (its close notice) are read and dropped at each check, so a peer
// that closed is seen at once.  Returns at once for a bad link number.
void PLIV_Wait_Till_Stream_Goes_Bad(const PLIV_COMM_STRUCT *cs, int step, int maxwait, int verb);
