// Inode reference links: a small reference count that lets several holders
// share one record.  The first holder makes the inode with the shared
// object and its identifier code; every further holder takes a link; the
// holder that sees PLIV_ReleaseLink return 0 gave back the last link and
// releases the object and the inode (with free).  Nothing here frees
// either.  Messages are plain lines on standard error.
#pragma once

#define PLIV_INODE_IDCODE_LENGTH 50

typedef struct {
  void *data;                                   // the shared object, not owned
  int N_link;                                   // links taken; 0 when made, never negative
  char Parent_idcode[PLIV_INODE_IDCODE_LENGTH];  // identifier code given at creation
} PLIV_Inode;

// A new inode (malloc'ed, caller frees) for data and the identifier code
// (null is kept as the empty text), with no links.  Null, after "Error
// PLIV_CreateInode: failed to allocate for Inode.\n", when memory runs out,
// or after an error when the code does not fit (49 characters at most).
PLIV_Inode *PLIV_CreateInode(void *data, const char *ID);
// Takes one link: the new count (1 or more), or 0 with "Error ...: Inode
// is null.\n" for a null inode.
int PLIV_AddLink(PLIV_Inode *IN);
// Gives one link back: the new count (0 means the last link went back);
// -1 for a null inode (with a warning) or one without links (silently).
int PLIV_ReleaseLink(PLIV_Inode *IN);
// True when the holder code equals the inode's Parent_idcode exactly;
// false (with a warning for a null inode) otherwise.
bool PLIV_isInodeLink(const PLIV_Inode *IN, const char *HolderIDcode);
// Links a holder slot to ToIN: a slot that is not null is returned as it
// is (error, no link taken); a null ToIN gives null (error); otherwise a
// link is taken and ToIN is returned for the caller to store.
PLIV_Inode *PLIV_CreateInodeLink(PLIV_Inode *FromIN, PLIV_Inode *ToIN);
// Gives back a holder's link: null when a link was given back (the caller
// stores it in its slot), else the inode unchanged (null inode: warning
// and null; holder not matching Parent_idcode, or no link left: error).
PLIV_Inode *PLIV_BreakInodeLink(PLIV_Inode *IN, const char *HolderIDcode);
