// Tracts, bundles and networks: the in-memory form of a tractography
// result, with creation, release, text reports, cached totals and the
// conversions between (point, tract, bundle) triples and network-wide
// tract and point indices.
//
//   VANDREL_BUNDLE *b = AppCreateBundle(nullptr, n, tracts);   // copies
//   VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, grid, "000<->1");
//   ... Network_N_tracts(net, false), Network_1P_to_PTB(net, P, &p, &t, &b, &T) ...
//   Free_Network(net);
//
// Index schemes: bundles from 0 in array order, tracts from 0 within their
// bundle, points from 0 within their tract; network-wide indices count
// bundle by bundle, tract by tract (and point by point).
#pragma once

#include <cstdio>

struct THD_3DIM_DATASET;

// One tract: N_coords floats in pts (x, y, z per point; the point count is
// N_coords / 3).  Tracts are held by value in arrays; pts belongs to the
// tract and may be null (then N_coords is 0).
typedef struct VANDREL_TRACT {
  int id;
  int N_coords;
  float *pts;
} VANDREL_TRACT;

// A growable array of tracts.  tracts and tract_first_point have N_alloc
// slots, the first N_tracts in use; tract_first_point[k] is the bundle-wide
// index of tract k's first point (may be null in a bundle built elsewhere).
// N_points_cache <= 0 means unknown.  ends labels the regions the bundle
// joins (may be null).  All arrays belong to the bundle.
typedef struct VANDREL_BUNDLE {
  int N_tracts;
  int N_alloc;
  VANDREL_TRACT *tracts;
  int *tract_first_point;
  int N_points_cache;
  char *ends;
} VANDREL_BUNDLE;

// A growable array of owned bundles with their tags, the grid dataset the
// tracts were computed on, an auxiliary dataset ("FA") and the template
// space name.  bundle_tags null: a bundle's index is its tag;
// bundle_alt_tags null: every alternative tag is -1.  Caches <= 0 mean
// unknown.
typedef struct VANDREL_NETWORK {
  THD_3DIM_DATASET *grid;  // owned, may be null
  THD_3DIM_DATASET *FA;    // owned, may be null
  char atlas_space[64];
  int N_alloc;
  int N_bundles;
  VANDREL_BUNDLE **bundles;
  int *bundle_tags;
  int *bundle_alt_tags;
  int N_points_cache;
  int N_tracts_cache;
  int longest_tract_points;
  int longest_tract_index;
  int longest_tract_bundle;
} VANDREL_NETWORK;

// The markup row-type code of "VANDREL_TRACT_DATUM" ("int,int,float[#2]",
// the layout of VANDREL_TRACT), defined on first call; -2 after "Failed to
// define ZARL tract type" (a later call tries again).
int NI_tract_type(void);

// Module verbosity (0 at start); 2 or more reports appended tracts.
int get_tract_verb(void);
void set_tract_verb(int v);

// A new tract of points N0 .. N1 of `pts` (each a reference to x, y, z),
// with `id`.  With a grid (which must be RAI, else "Only expecting RAI
// grids" and null) each coordinate is shifted by origin - |spacing| / 2;
// without one the coordinates are copied (and a warning is printed once per
// process).  N1 = N0 - 1 gives a tract with no points.  The caller frees
// it with Free_Tract(tract, 1).  Null on failure after a message.
VANDREL_TRACT *Create_Tract(int N0, int N1, float **pts, int id, THD_3DIM_DATASET *grid);

// Appends copies of the n tracts to `bundle` (a new bundle when null), and
// marks its point count unknown.  Returns the bundle (the caller owns a new
// one: Free_Bundle), or null after a message when memory runs out (a given
// bundle then keeps the tracts appended so far).
VANDREL_BUNDLE *AppCreateBundle(VANDREL_BUNDLE *bundle, int n, const VANDREL_TRACT *tracts);

// Moves *bundle into `net` (a new network when null, its space named after
// the grid, "UNKNOWN" without one) with its tags; `ends`, when given,
// replaces the bundle's label.  *bundle is cleared.  Returns the network,
// or null when there is no bundle or memory runs out (then *bundle is left
// to the caller; a network made here is freed).
VANDREL_NETWORK *AppAddBundleToNetwork(VANDREL_NETWORK *net, VANDREL_BUNDLE **bundle, int tag, int alt_tag,
                                       THD_3DIM_DATASET *grid, const char *ends);

// Release: the points of the first n tracts and the array itself; a bundle
// with all it owns; a network with its datasets (no file is removed) and
// bundles.  Null is accepted.
void Free_Tract(VANDREL_TRACT *tracts, int n);
void Free_Bundle(VANDREL_BUNDLE *bundle);
void Free_Network(VANDREL_NETWORK *net);

// Text reports to `out` (standard error when null).  Detail < 0 shows
// everything, 0 at most 5 (points of a tract, tracts of a bundle, bundles
// of a network), > 0 that many.
void Show_Vandrel_Tract(const VANDREL_TRACT *tract, FILE *out, int detail);
void Show_Vandrel_Bundle(const VANDREL_BUNDLE *bundle, FILE *out, int detail);
void Show_Vandrel_Network(const VANDREL_NETWORK *net, FILE *out, int bundle_detail, int tract_detail);

// Length of the polyline (0 below two points, -1 for null).
float Tract_Length(const VANDREL_TRACT *tract);
// Totals, cached in the records; `recount` forces a new count.  -1 for a
// null record.
int Bundle_N_points(VANDREL_BUNDLE *bundle, bool recount);
int Network_N_points(VANDREL_NETWORK *net, bool recount);
int Network_N_tracts(VANDREL_NETWORK *net, bool recount);
int Network_N_bundles(const VANDREL_NETWORK *net);
// Points of the longest tract (the first of equal maxima), its tract and
// bundle index in *tract / *bundle when given; -1 for null.
int Network_Max_tract_length(VANDREL_NETWORK *net, bool recount, int *tract, int *bundle);

// Index conversions; -1 (0 for Network_1P_to_PTB) for a null network or an
// index out of range, outputs then unwritten.
int Network_PTB_to_1P(VANDREL_NETWORK *net, int p, int t, int b);
int Network_TB_to_1T(const VANDREL_NETWORK *net, int t, int b);
// 1 found: tract and bundle, and the network-wide first / last point of the
// tract (each output may be null).
int Network_1T_to_TB(VANDREL_NETWORK *net, int T, int *t, int *b, int *first_point, int *last_point);
// Network-wide index of bundle b's first point; *last_point its last one.
int Network_1B_to_1P(VANDREL_NETWORK *net, int b, int *last_point);
// 1 found: point in tract, tract in bundle, bundle (required) and the
// network-wide tract index (may be null).
int Network_1P_to_PTB(VANDREL_NETWORK *net, int P, int *p, int *t, int *b, int *T);
