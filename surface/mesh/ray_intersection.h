// Intersection of straight lines with mesh triangles (the Moller-Trumbore
// determinant test: barycentric u, v of the crossing and its signed
// distance t), and of box edges with one triangle.  Lines are unbounded
// unless a routine says otherwise; both faces of a triangle are hit; edges
// and corners count as hits.  Node lists hold three floats per node, face
// lists three node indices per triangle.
#pragma once

#include <cstdio>

// Result of testing one line against every triangle of a mesh.
typedef struct {
  int N_elem;            // triangles tested (the face count of the call)
  unsigned char *isHit;  // N_elem flags: 1 when the line meets triangle i
  float *t;              // signed distance from P0 along the unit P0->P1 direction (hits only)
  float *u;              // barycentric weight of the second corner
  float *v;              // barycentric weight of the third corner
  int minFace;           // counted hit nearest to P0
  int maxFace;           // counted hit farthest from P0
  int N_hit;             // triangles hit
  int N_posHit;          // hits with t >= 0 (that took part in the choice)
  float P[3];            // crossing point on minFace
  float minNodeDist;     // distance from P to the nearest corner of minFace
  int minNode;           // node index of that corner
  int minNodeLocal;      // its position 0, 1 or 2 in the triangle
} PLIV_MT_INTERSECT_TRIANGLE;

// Tests the line through P0 and P1 against the N_FaceSet triangles.
// PosOnly > 0: only hits with t >= 0 take part in the nearest/farthest
// choice; < 0: only hits with t < 0; 0: all, by |t|.  MTIi, when not null,
// is a record of an earlier call: it is reused when it was made for the
// same face count, and released otherwise; always use the returned pointer.
// Returns the caller's record (free it with PLIV_Free_MT_intersect_triangle),
// or null after a message for null inputs, a negative face count, a node
// index outside 0..N_Node-1 or when memory runs out; MTIi has then been
// released too.  P0 == P1 hits nothing.
PLIV_MT_INTERSECT_TRIANGLE *PLIV_MT_intersect_triangle(const float *P0, const float *P1, const float *NodeList,
                                                       int N_Node, const int *FaceSetList, int N_FaceSet,
                                                       PLIV_MT_INTERSECT_TRIANGLE *MTIi, int PosOnly);

// Releases the record and its arrays; null is accepted.  Returns null.
PLIV_MT_INTERSECT_TRIANGLE *PLIV_Free_MT_intersect_triangle(PLIV_MT_INTERSECT_TRIANGLE *MTI);

// Prints the record (and the title when given) to Out, standard output when
// null.  Returns 1, or 0 for a null record or one without isHit.
int PLIV_Show_MT_intersect_triangle(PLIV_MT_INTERSECT_TRIANGLE *MTI, FILE *Out, const char *title);

// True when the line through P0 and P1 meets the triangle vert0, vert1,
// vert2.  iP (or null) receives the crossing point; with both iP and d
// given, d receives the distances from it to the three corners and closest
// (when not null) the position 0..2 of the nearest corner.
bool PLIV_MT_isIntersect_Triangle(const float *P0, const float *P1, const float *vert0, const float *vert1,
                                  const float *vert2, float *iP, float *d, int *closest);

// True when one of the twelve edges of the box centred on center with edge
// lengths dxyz passes through the triangle.
bool PLIV_isVoxelIntersect_Triangle(const float *center, const float *dxyz, const float *vert0, const float *vert1,
                                    const float *vert2);

// Counts the triangles the line (or, with OnlyWithinSegment, the segment)
// through P0 and P1 meets.  On entry *N_hits is the largest number of hits
// wanted (<= 0: no limit); on return the number counted.  ihits (or null)
// receives the hit faces (room for the limit, or N_FaceSet).  mask (or null)
// holds one byte per node: a triangle with no masked node is skipped.
// index_input: 0 P0, P1 are points; 1 they point at two node indices (as
// floats) whose triangles are skipped; 2 P0 is a point and P1 a direction
// (the segment flag is ignored).  min_dist/iface_min_dist (both or neither)
// receive the distance to the nearest counted hit and its face (1e6 and -1
// without hits), and closest_point (or null) that hit.  Returns 1, or 0
// after a message on bad input (outputs untouched).
int PLIV_MT_count_intersect_triangle(const float *P0, const float *P1, const float *NodeList, int N_Node,
                                     const int *FaceSetList, int N_FaceSet, int *N_hits, int *ihits,
                                     unsigned char OnlyWithinSegment, const unsigned char *mask, int index_input,
                                     float *min_dist, int *iface_min_dist, float *closest_point);
