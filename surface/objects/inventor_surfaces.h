// Node coordinates and triangles of an OpenInventor text file.  The scene
// language is not parsed: the file is scanned word by word (white-space
// separated, of any length) for the words "Coordinate3 { point [" and
// "IndexedFaceSet { coordIndex [", and the numbers up to the next "]" are
// read.  A word matches a sequence word when either contains the other
// (case-sensitive), so "pointSize" matches "point" and "1.0," reads as 1.
//
//   int n_node = 0, n_tri = 0;
//   float *xyz = PLIV_IV_XYZextract(path, &n_node, 0);
//   int *ijk = PLIV_IV_FaceSetsextract(path, &n_tri);
#pragma once

// The coordinates after "Coordinate3 { point [": a new array (caller
// frees) of 3 floats per node, or 4 (the node index as a float, then x, y,
// z) with IncludeIndex; *N_NodeList gets the node count.  A count of values
// that is not a multiple of 3 is reported and the remainder dropped.
// Null with count 0 after a message naming the file when it cannot be
// opened or a number is written against the opening "[" (the spacing
// message); an empty array with count 0 after the message when the start
// or end words are missing.
float *PLIV_IV_XYZextract(const char *IV_filename, int *N_NodeList, int IncludeIndex);
// The triangles after "IndexedFaceSet { coordIndex [": a new array (caller
// frees) of 3 node indices per triangle from every four values (the fourth,
// the -1 terminator, is skipped); *N_FaceSetList gets the triangle count.
// A count that is not a multiple of 4 is reported and the remainder
// dropped.  Null or empty with count 0 as for PLIV_IV_XYZextract.  The
// indices are not checked here: the caller checks them against its nodes.
int *PLIV_IV_FaceSetsextract(const char *IV_filename, int *N_FaceSetList);
