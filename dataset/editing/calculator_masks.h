#pragma once
// Byte masks from a short calculator command: datasets (or shifted copies
// of them) bound to the letters a..z, an expression over those letters, and
// edge modes for the shifts, e.g.
//   -a anat+orig -b a+i -dsWRAP -c a[0,-1,0,0] -expr step(a-5)*step(b-c)
// The mask holds 1 where the expression is not 0 (NaN included) and 0
// elsewhere, one byte per voxel, or one per surface node when the datasets
// are defined on surface nodes.  All messages begin with "-cmask" and go to
// standard error.  Not reentrant.

// A new mask the caller frees, or null on failure.  *ninmask (may be null)
// gets the mask length on success and 0 on the two surface-node failures;
// it is untouched on every other failure.  forced_mask_length > 0 sets the
// length of a surface-node mask (the node count of the surface in use).
unsigned char* EDT_calcmask(const char* cmd, int* ninmask, int forced_mask_length);

// The node form of a voxel mask: a new zeroed mask of nodemax + 1 bytes
// with byte node_list[n] = 1 for every voxel n whose byte is 1, where
// nodemax is the largest entry of node_list, or forced_mask_length - 1 when
// that is given.  Null (and *nmask = 0) after the forced-length message
// when an entry reaches forced_mask_length, or after the node-count message
// when there are fewer node bytes than voxels.  The voxel mask is not freed.
unsigned char* EDT_calcmask_to_nodes(const unsigned char* vmask, int nvox, const int* node_list, int nnodes,
                                     int forced_mask_length, int* nmask);
