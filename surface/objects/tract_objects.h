// Tract objects (kind TRACT, 23): the displayable object that shows a tract
// network (bundles of tracts, each a polyline of points in mm).  The
// network record belongs to the tract-network code and is known here only
// by name; its release and file reading are reached through
// PLIV_object_upcalls().tract_network.
//
//   PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "run1.zarl.tract", SO->idcode_str);
//   ...
//   PLIV_free_TractDO(TDO);   // releases the network too
#pragma once

struct VANDREL_NETWORK;

// The tract object; the first three fields are the common header.
typedef struct {
  int do_type;       // TRACT (23)
  char *idcode_str;  // owned: hash code of label "_" parent (or label "NULL")
  char *Label;       // owned, may be null
  void *Saux;        // viewer's auxiliary record, owned
  void (*FreeSaux)(void *Saux);
  int N_datum;                  // total number of points; -2 until counted
  char *Parent_idcode_str;      // owned, may be null
  struct VANDREL_NETWORK *net;  // owned once attached
  float *colv;                  // colour vector of the viewer being drawn (not owned)
  float *thickv;                // per-tract line widths; stays null
  int stippled;                 // 1 while lines are drawn stippled
  void *MaskEvalParams;         // owned mask-evaluation parameters of the masking code, made with the object
  unsigned char *tmask;         // owned: one byte per tract passing the masks
  int N_tmask;                  // tracts that pass
  int MaskStateID;              // mask state at the last evaluation, -1 at creation
  unsigned char *tcols;         // owned RGBA per tract from the masks
  unsigned char UseTcols;
  float *Center_cache;  // owned: points centre (3 floats) once computed, or null
  float *Range_cache;   // owned: extent (6 floats) once computed, or null
} PLIV_TractDO;

// What the viewer code provides; null members: none.
typedef struct {
  bool (*add_saux)(PLIV_TractDO *TDO);          // gives TDO its Saux and FreeSaux
  bool (*default_overlays)(PLIV_TractDO *TDO);  // the three default colour planes
} PLIV_TractNetworkOps;

// A new object without network: identifier the hash code of label "_"
// parent_idcode (label "NULL" without parent; a null label counts as
// "NULL_"), label and parent copied, N_datum -2, MaskStateID -1.  "Failed to
// add Tract Saux" when the installed maker fails (creation goes on).  Null
// after "PLIV_Alloc_TractDO Error: Failed to allocate TDO".
PLIV_TractDO *PLIV_Alloc_TractDO(const char *label, const char *parent_idcode);
// A new object owning net, with its default colour planes when a maker is
// installed ("Failed to create default overlays" when it fails; the object
// is still returned).  Null after "NULL net" or "Failed to init TDO." (net
// then stays the caller's).
PLIV_TractDO *PLIV_Net2TractDO(struct VANDREL_NETWORK *net, const char *label, const char *parent_idcode);
// Reads a tract network file through the installed reader and makes its
// object, labelled with the file name as given.  Null after "NULL s",
// "Failed to read %s" (also without a reader).
PLIV_TractDO *PLIV_ReadTractDO(const char *fname, const char *parent_idcode);
// Releases the object, its texts, network, auxiliary record and mask
// arrays; null is ignored.
void PLIV_free_TractDO(PLIV_TractDO *TDO);

// Counts of the object's network: the tracts of every bundle present
// (empty bundle slots count nothing; 0 without bundles), and the points of
// the longest tract (cached by the network).  -1 for a null object or one
// without a network.
int PLIV_TDO_N_tracts(const PLIV_TractDO *TDO);
int PLIV_TDO_Max_tract_points(const PLIV_TractDO *TDO);

// Results go to the caller's buffer, or with a null buffer to the next of
// ten static buffers of that routine (a result stays valid for the next
// nine calls of the same routine).
//
// The centre of the network's grid: its ijk_to_dicom_real matrix applied
// to (nx/2, ny/2, nz/2).  (0, 0, 0) without a network or grid, and after
// "no valid ijk_to_dicom_real" when the grid's matrix is not set.
float *PLIV_TDO_Grid_Center(const PLIV_TractDO *TDO, float *cen);
// The mean of every whole point of every tract (32-bit sums in bundle,
// tract, point order); (0, 0, 0) without a network or without any point.
float *PLIV_TDO_Points_Center(const PLIV_TractDO *TDO, float *cen);
// (min x, max x, min y, max y, min z, max z) over every point; -20, 20 on
// each axis without a network or without any point.
float *PLIV_TDO_XYZ_Range(const PLIV_TractDO *TDO, float *mM);
// The points centre and extent as the centre and range queries of any
// displayable object give them: computed on first request and kept in the
// object (the network is not expected to change once attached).  Without
// bundles the centre is (0, 0, 0) and the range the empty one (minima
// 1e24, maxima -1e24), neither cached.  cen / mM must be given.
float *PLIV_TDO_Cached_Center(PLIV_TractDO *TDO, float *cen);
float *PLIV_TDO_Cached_Range(PLIV_TractDO *TDO, float *mM);

// Colour rules of the default tract and point colour planes, on one tract's
// x, y, z floats (N_values of them, three per point).  A direction d gives
// the bytes trunc(255 |dx| / |d|), trunc(255 |dy| / |d|), trunc(255 |dz| /
// |d|): red along x, green along y, blue along z; a zero-length d is black.
void PLIV_TDO_direction_colour(const float *from, const float *to, unsigned char rgb[3]);
// The tract's colour: the direction from its middle point P[m] (m the
// integer part of n/2) back to P[m-1]; grey (128, 128, 128) below two
// points.
void PLIV_TDO_tract_colour(const float *xyz, int N_values, unsigned char rgb[3]);
// One colour per point into rgb (3 bytes per point): point p >= 1 gets the
// direction of the segment from p-1 to p, point 0 that of point 1; a
// single point is grey.  Returns the number of entries written (the number
// of whole points).
int PLIV_TDO_point_colours(const float *xyz, int N_values, unsigned char *rgb);
