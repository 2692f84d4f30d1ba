// Clusters of valued nodes on a surface: maximal groups of nodes with a
// non-zero value in which each node reaches another through a chain of
// steps between valued nodes, each step within a distance along the surface
// (or a number of mesh edges).  Each cluster is described by one record
// (nodes, values, area, value statistics, extreme nodes, central nodes,
// sums for the centre of mass and centroid); clusters below a minimum area
// or node count are dropped; the list can be ordered and turned into a
// per-node rank array.
//
//   PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("Brenlow");
//   DList *list = PLIV_FindClusters(SO, nodes, values, n, -1, opt, areas);
//   PLIV_Sort_ClustersList(list, 3);
//   int *rank = PLIV_ClustList2Mask(list, SO->N_Node);
//   ...
//   free(rank); dlist_destroy(list); free(list); PLIV_free_Brenlow_Opt(opt);
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// One cluster.  CenterOfMass and Centroid hold sums (divide by TotalValue
// and N_Node).
typedef struct {
  int N_Node;
  int *NodeList;     // in joining order; [0] is the seed
  float *ValueList;  // the values of NodeList
  float TotalArea;
  float TotalValue;
  float TotalAbsValue;
  float MinValue;
  float MaxValue;
  float MinAbsValue;
  float MaxAbsValue;
  float Variance;  // sample variance; 0 below 2 nodes
  int MinNode;
  int MaxNode;
  int MinAbsNode;
  int MaxAbsNode;
  int CentralNode;          // 0 until computed
  int WeightedCentralNode;  // 0 until computed
  float CenterOfMass[3];    // sum of value x coordinates
  float Centroid[3];        // sum of coordinates
} PLIV_CLUST_DATUM;

// Options of the cluster search.
typedef struct {
  char *InputName;  // clustered file, for echoes; not owned
  int reserved_int1;
  int DataColumn;       // clustered column, for echoes
  char *reserved_text;  // owned; released with the record
  float MinDistance;    // >= 0: distance along the surface; < 0: -MinDistance edges (truncated)
  float MinArea;        // > 0: minimum area; < 0: minimum node count -MinArea (with MinNodes < 0)
  int MinNodes;         // > 0: minimum node count; 0: none; < 0: from MinArea
  int ThresholdMode;    // 0 none, 1 value above, 2 |value| above, 3 outside, 4 inside; echoed
  float ThresholdRange[2];
  int ThresholdColumn;
  float Update;     // progress dot every Update nodes; 0 quiet; < 0 restart the count
  int FindCentral;  // non-zero: central nodes of every kept cluster
  int reserved_int2;
  int SortBy;  // 0 or 1 none, 2 node count, 3 area
  int reserved_int3;
  int reserved_int4;
} PLIV_Brenlow_Opt;

// New options with the preset "Brenlow" (null name too) or
// "InteractiveClust"; another name gives an error and the "Brenlow"
// preset.  Freed with PLIV_free_Brenlow_Opt.  Null only when memory runs out.
PLIV_Brenlow_Opt *PLIV_create_Brenlow_Opt(const char *preset);
// Releases the options (null accepted); returns null.
PLIV_Brenlow_Opt *PLIV_free_Brenlow_Opt(PLIV_Brenlow_Opt *opt);
// Releases a cluster record and its arrays (null accepted).  The element
// destructor of cluster lists.
void PLIV_FreeClustDatum(void *data);

// All clusters of the N_ni nodes ni[] with values nv[] (seed must be -1),
// in discovery order, each seeded at the highest-index node left.  Node
// areas: NodeAreas (N_Node floats), else the surface's NodeAreas, else
// PLIV_CalculateNodeAreas(SO, no mask), stored in SO->NodeAreas (the
// surface owns them from then on).  Needs the surface's first-neighbour
// lists.  Returns a new list (possibly empty) whose elements are
// PLIV_CLUST_DATUM; the caller destroys it with dlist_destroy (which frees
// the records) and frees the list record.  A node listed twice takes its
// later value; its surplus entry is never counted off, so the search ends
// with "Not expected here. dothisnode < 0" and the clusters found.  Null
// after a message for missing input, a node index outside the surface,
// node areas that cannot be had, or a failure while building a cluster.  Prints progress on standard error when opt->Update != 0;
// may make opt->Update positive.
DList *PLIV_FindClusters(PLIV_SurfaceObject *SO, const int *ni, const float *nv, int N_ni, int seed,
                         PLIV_Brenlow_Opt *opt, const float *NodeAreas);

// The cluster grown breadth first from node dothisnode over the work
// values ToBeAssigned (N_Node floats; joined nodes are set to 0, non-zero
// means still to assign) with *N_TobeAssigned counted down.  New record
// (NodeList and ValueList with room for the count at the start), or null
// after a message for a negative seed, no memory or a failed propagation.
PLIV_CLUST_DATUM *PLIV_Build_Cluster_From_Node_NoRec(int dothisnode, float *ToBeAssigned, int *N_TobeAssigned,
                                                     const float *NodeArea, const PLIV_SurfaceObject *SO,
                                                     PLIV_Brenlow_Opt *opt);
// The same, depth first (the method in effect: 1 layered offsets, 2 list
// offsets), extending Clust (a new record when null).  Returns the record,
// or null after a message (a given Clust stays the caller's; a new one is
// released).
PLIV_CLUST_DATUM *PLIV_Build_Cluster_From_Node(int dothisnode, PLIV_CLUST_DATUM *Clust, float *ToBeAssigned,
                                               int *N_TobeAssigned, const float *NodeArea, const PLIV_SurfaceObject *SO,
                                               PLIV_Brenlow_Opt *opt);

// Fills CentralNode and WeightedCentralNode: the nodes round the seed
// (reached before every cluster node is) whose offset best balances the
// cluster's offsets from the seed, unweighted and value-weighted; distances
// along the surface when UseSurfDist, straight otherwise.  A cluster that
// covers the whole surface gets 0 for both, with a notice.  False for
// missing input (silently) or after a message on failure.
bool PLIV_ClusterCenterofMass(const PLIV_SurfaceObject *SO, PLIV_CLUST_DATUM *cd, int UseSurfDist);

// Orders the list in place, largest first and stable: 2 by node count, 3 by
// area; other codes except 0 leave it and succeed.  False for a null list
// or code 0 ("Why are you calling me?").
bool PLIV_Sort_ClustersList(DList *list, int SortBy);

// A new array of N_Node ints holding each node's cluster rank (1-based list
// position; 0 for no cluster, a later cluster winning).  Ranks are not
// limited to 255.  Null after a message for a null or empty list or a
// listed node outside [0, N_Node).  The caller frees it.
int *PLIV_ClustList2Mask(DList *list, int N_Node);

// The rank of node's cluster from a rank array of N_Node entries made from
// ClustList, 0 for none (or a node outside the array); when ND is given it
// receives the cluster's record (null first, and for rank 0).  An error
// and 0 when the list has no record of that rank.  The overlay form of the
// viewer reads its plane's rank array and list through this.
int PLIV_NodeClustNumber_of_rank(const int *NodeClustRank, int N_Node, DList *ClustList, int node,
                                 PLIV_CLUST_DATUM **ND);

// Cluster-building method: 1 recursive over layered offsets, 2 recursive
// over list offsets, 3 (the default) breadth first over layered offsets.
void PLIV_SetClusterMethod(int method);
int PLIV_GetClusterMethod(void);
