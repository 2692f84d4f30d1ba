// The outgoing ends of the ten named markup links (0 the volume viewer, 4
// geometry tools to a running viewer, ...): host, stream name "tcp:%s:%d",
// open stream and waits of each, and the routines that name a link, open
// it with a bounded wait, wait for the far end to close it and close it.
//
//   if (PLIV_OutgoingLink_AssignHost(k, nullptr) && PLIV_OutgoingLink_Call(k))
//     NI_write_element(PLIV_OutgoingLink(k)->OpenStream, nel, NI_BINARY_MODE);
//   ... PLIV_OutgoingLink_Close(k);
//
// Hosts default to the loopback address; a host name is accepted only when
// it is at most 480 characters of letters, digits, '.', '-', '_' and ':'.
//
// MERGE: the link-stream code keeps the same per-link fields in the common
// record of the viewer (HostName, ZarlStream, OpenStream, ConnectWait,
// CloseWait, StreamFlags, Port, Connected, TrackingId) with
// PLIV_Assign_HostName, PLIV_zarl_call and PLIV_Wait_Till_Stream_Goes_Bad;
// these routines stand for those until the two are joined.
#pragma once

#include "markup/ni_stream.h"

#define PLIV_N_LINKS 10
#define PLIV_MAX_HOST_NAME 480
#define PLIV_LINK_WAIT_MS 2000  // connect and close waits of every link

typedef struct {
  char HostName[501];    // empty until a host is assigned
  char ZarlStream[501];  // "tcp:%s:%d"; empty until a host is assigned
  NI_stream OpenStream;  // owned; null when closed
  int ConnectWait;       // ms; 0 means PLIV_LINK_WAIT_MS
  int CloseWait;         // ms
  int StreamFlags;       // 0 nothing, 2 connected
  int Port;              // 0: from the named-port registry at assignment
  unsigned char Connected;
  int TrackingId;
} PLIV_OUTGOING_LINK;

// The state of link k (process-wide; waits start at PLIV_LINK_WAIT_MS), or
// null for k outside 0..9.
PLIV_OUTGOING_LINK *PLIV_OutgoingLink(int k);
// The registry name of link k's port ("ORNU_PLIV_ZARL", ...), null outside
// 0..9.
const char *PLIV_OutgoingLink_PortName(int k);

// Sets the host of link k (null: the loopback address) and its stream name;
// a zero Port is taken from the named-port registry.  False, after a
// message, for a bad link number, an unsafe or too long host name, or a
// port the registry does not know.
bool PLIV_OutgoingLink_AssignHost(int k, const char *host);

// Opens link k for writing and waits, at most its ConnectWait, until the far
// end accepts output.  True when connected (also when already open).  False
// after a message ("WriteCheck timed out (> %d ms)." and the like) with the
// stream closed and the link's state cleared.
bool PLIV_OutgoingLink_Call(int k);

// Waits in steps of step ms, at most max_ms in all, until the stream of
// link k is no longer good (the far end closed it).  True when it went bad,
// false on timeout (with a warning when verbose).
bool PLIV_OutgoingLink_WaitTillBad(int k, int step, int max_ms, bool verbose);

// Closes the stream of link k (when open) and clears OpenStream,
// StreamFlags, Connected and TrackingId.  Harmless on a closed link.
void PLIV_OutgoingLink_Close(int k);
