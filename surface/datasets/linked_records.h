// Records that several holders share (edge lists, first-neighbour lists,
// member face sets, ...) begin with one common header; a second holder
// takes a link instead of a copy, and the record's free routine gives a
// link back instead of freeing while links remain.
#pragma once

// Kinds of shared record (the header's LinkedPtrType).
enum PLIV_LinkedPtrKind {
  PLIV_LINKED_DSET = 1,
  PLIV_LINKED_EDGE_LIST = 2,
  PLIV_LINKED_NODE_FIRST_NEIGHB = 3,
  PLIV_LINKED_MEMBER_FACE_SETS = 4,
};

#define PLIV_OWNER_ID_SIZE 50

// The header every shared record starts with, in this order.
typedef struct {
  int do_type;        // displayable-object kind; 0 for records never drawn
  int LinkedPtrType;  // a PLIV_LinkedPtrKind
  int N_links;        // extra holders; 0 in a new record
  char owner_id[PLIV_OWNER_ID_SIZE];
} PLIV_LinkedPtr;

// Adds one link to a record that begins with the PLIV_LinkedPtr header and
// returns the record itself (the holder stores the result).  A null record
// gives the error "NULL pointer" and null.
void *PLIV_LinkToPointer(void *record);
// Drops one link and returns null (the holder overwrites its reference).
// Null record: "NULL pointer"; a count of 0 gives an error and stays 0;
// a negative count is left alone.  Never frees.
void *PLIV_UnlinkFromPointer(void *record);
