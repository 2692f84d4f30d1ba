// Member face sets: for every node of a mesh, the triangles it belongs to,
// in increasing triangle order.  Shared between holders by links.  The
// surface's MF field holds one; code written for the surface loaders calls
// the record PLIV_MEMBER_FACE_SETS.
#pragma once

#include "surface/datasets/linked_records.h"

// Most triangles recorded for one node; further ones are skipped.
#define PLIV_MAX_MEMBER_FACE_SETS 110

typedef struct {
  // Linked-record header (same layout as PLIV_LinkedPtr).
  int do_type;        // 0: not drawn
  int LinkedPtrType;  // PLIV_LINKED_MEMBER_FACE_SETS
  int N_links;
  char OwnerID[PLIV_OWNER_ID_SIZE];  // identifier code of the owning surface

  char *idcode_str;           // the record's own identifier code (50-byte buffer)
  int MaxMembCount;           // most triangles of one node
  int NodeCount;              // rows of the table
  int **NodeMemberOfFaceSet;  // NodeCount rows of MaxMembCount; -1 after a short row; null when building failed
  int *N_Memb;                // triangles of each node
} PLIV_MemberFaceSetsRecord;

// The member face sets of a list of N_FaceSet faces of FaceSetDim node
// indices each, over Nind nodes; owner (or null) goes into OwnerID.  Always
// returns a record (null only when memory for the record itself runs out);
// NodeMemberOfFaceSet is null, after a message, when building failed (an
// index outside 0..Nind-1, no memory).  Freed with PLIV_Free_MemberFaceSets.
PLIV_MemberFaceSetsRecord *PLIV_MemberFaceSets(int Nind, const int *FaceSetList, int N_FaceSet, int FaceSetDim,
                                               const char *owner);
// Gives one link back while the record has links; otherwise frees it.
// Null is accepted.  Always true.
bool PLIV_Free_MemberFaceSets(PLIV_MemberFaceSetsRecord *MF);
