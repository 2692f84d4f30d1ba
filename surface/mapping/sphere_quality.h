// How spherical a surface is: each node's departure from the mean radius
// about an estimated centre, and how well node and facet normals line up
// with the radial direction.  PLIV_SphereQuality writes text files under a
// prefix and prints a summary; PLIV_SphericalDeviations fills a record.
//
//   PLIV_SPHERE_QUALITY *SSQ = PLIV_SphericalDeviations(SO, nullptr, nullptr);
//   ... SSQ->N_bad_nodes ...;  PLIV_Free_SphereQuality(SSQ);
#pragma once

struct PLIV_SurfaceObject;

typedef struct {
  int N_node;
  int N_face;
  float *dist;         // per node |distance from cm - AvgDist|
  float *dot;          // per node 1 - |cos(normal, radial)|
  float *conv;         // per node convexity (on request)
  float *face_dot;     // per facet 1 - |cos(normal, radial through centroid)|
  float cm[3];         // centre used (median estimate)
  float AvgDist;       // mean distance from cm
  int N_bad_nodes;     // dot > 0.1; -1 until computed
  int N_bad_facesets;  // face_dot > 0.1; -1 until computed
} PLIV_SPHERE_QUALITY;

// A new record with zeroed arrays and bad counts -1, or null after a message.
PLIV_SPHERE_QUALITY *PLIV_Alloc_SphereQuality(int N_node, int N_face);
// Frees the record; null is accepted.
void PLIV_Free_SphereQuality(PLIV_SPHERE_QUALITY *SSQ);
// Fills SSQ (a new record when null or sized for another surface; the old
// one is freed) with the measures of SO; opts (default "dist;dot") adds the
// convexity with "conv".  Returns the record; SSQ unchanged (or null) after
// a message when SO lacks nodes or normals or no centre can be estimated.
PLIV_SPHERE_QUALITY *PLIV_SphericalDeviations(const PLIV_SurfaceObject *SO, PLIV_SPHERE_QUALITY *SSQ, const char *opts);
// Facets (of those whose mask byte is non-zero, or all) whose normal makes
// a cosine below dot_cut with the radial direction from SO->Center through
// the centroid; their indices and cosines go to the two lists (both or
// neither; room for every facet).  recompute takes the normals from the
// nodes.  The number found, or -1 after a message.
int PLIV_Bad_FacesetNorm_Dot_Radius(const PLIV_SurfaceObject *SO, const unsigned char *FaceMask, double dot_cut,
                                    int *face_bad_ind, float *face_bad_dot, int ReCalcNorm);
// Writes the report files <prefix>_Dist.1D.dset ... _BadFaceSets.1D.dset
// (replacing them) and prints the summary.  *N_bad_nodes / *N_bad_facesets
// (when given) get the counts (-1 on failure).  False after a message for a
// null surface, missing normals or a file that cannot be written.  Exits 1
// when the colour map "byr64" or memory for the colouring is missing.
bool PLIV_SphereQuality(const PLIV_SurfaceObject *SO, const char *prefix, const char *shist, int *N_bad_nodes,
                        int *N_bad_facesets);
