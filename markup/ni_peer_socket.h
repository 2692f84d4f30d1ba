// Who holds the other end of a loopback TCP connection: the peer's socket
// as the system lists it, and whether a given process holds that socket.
// A link moved to a shared-memory channel is moved only when the asking
// peer made the channel.
#pragma once

#include <sys/types.h>

// The inode of the socket at the other end of the connected TCP socket sd,
// when that end is on this machine (the system's TCP tables list it); 0
// when it is not found.
unsigned long NI_tcp_peer_socket_inode(int sd);

// True when process pid holds the socket of that inode among its open
// descriptors (readable only for this user's own processes).
bool NI_process_holds_socket(pid_t pid, unsigned long inode);
