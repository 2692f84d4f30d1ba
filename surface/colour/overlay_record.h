// The colour plane (overlay) of the surface library and the two records of
// its value-to-colour step.
//
// A colour plane colours the data points of one surface dataset on one
// displayable object: which points, the colour of each, the options that
// map the dataset's values onto a colour map, and the plane's place in the
// object's stack of planes.  It is a shared record: its first fields are the
// shared-record header (linked_records.h); every holder beyond the first
// takes a link, and the plane holds one link on its dataset for its life.
//
//   PLIV_OVERLAYS *Sover = PLIV_CreateOverlayPointer(name, dset, SO->idcode_str, nullptr);
//   ...
//   PLIV_FreeOverlayPointer(Sover);     // once per holder
//
// The routines are in overlay_planes.h (creation, release, look-ups),
// value_colour_mapping.h (options and mapping) and overlay_value_vectors.h
// (cached columns and percentiles).
#pragma once

#include "surface/datasets/linked_records.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/log/lists.h"
#include "surface/objects/drawn_rois.h"

// Shared-record kind of a colour plane (a dataset is PLIV_LINKED_DSET).
#define PLIV_LINKED_OVERLAY 2

// Size of the cache keys "<letter>_<column>_<dataset id code>".
#define PLIV_OVERLAY_VEC_ID_SIZE 128

// Interpolation modes of the mapping.
enum PLIV_CmapInterpMode {
  PLIV_UNDEFINED_MODE = 0,
  PLIV_DIRECT = 1,            // value truncated is the row (or a label key)
  PLIV_NEAREST_NEIGHBOR = 2,  // the row holding the value's position
  PLIV_INTERPOLATE = 3,       // linear blend of that row and the next
};

// Threshold tests on the threshold value t of a row, bounds lo, hi of
// ThreshRange; a row that fails is not coloured.
enum PLIV_ThreshMode {
  PLIV_NO_THRESH = 0,             // never fails
  PLIV_LESS_THAN = 1,             // fails when t < lo
  PLIV_ABS_LESS_THAN = 2,         // fails when -lo < t < lo
  PLIV_THRESH_INSIDE_RANGE = 3,   // fails when lo <= t <= hi
  PLIV_THRESH_OUTSIDE_RANGE = 4,  // fails when t < lo or t > hi
};

// Value-to-colour options, one record per plane (the plane's OptScl).
// Made by PLIV_HuemarkOptInit, freed with PLIV_FreeHuemarkOpt.
typedef struct {
  bool ApplyMask;              // mask the values inside MaskRange
  float MaskRange[2];          // inclusive bounds of the masked values
  float MaskColor[4];          // RGBA given to masked values (RGB used)
  bool ApplyClip;              // clip the values to IntRange before mapping
  float BrightFact;            // factor on the map's colours, in ]0, 2]
  bool MaskZero;               // mask the values equal to 0
  double ThreshRange[2];       // threshold bounds (PLIV_ThreshMode)
  float ThreshStats[2];        // statistics kept with the threshold
  int IntRangeUnits;           // 0 values; 4 percentiles of the intensity column
  double IntRange[2];          // range mapped onto the first to the last row
  double BrightRange[2];       // clip range of the brightness column
  float BrightMap[2];          // brightness at the bottom and the top of it
  bool alaORNU;                // colour with PLIV_Huemark_alaORNU
  int interpmode;              // PLIV_CmapInterpMode
  int find;                    // intensity column; negative: none
  int tind;                    // threshold column; negative: none
  int bind;                    // brightness column; negative: none
  bool UseThr;                 // apply the threshold column
  int ThrMode;                 // PLIV_ThreshMode
  bool UseBrt;                 // apply the brightness column
  int BiasMode;                // 1 none, 2 x, 3 y, 4 z, 5 along the normal
  double CoordBiasRange[2];    // bias at the first and at the last row
  float *BiasVect;             // bias amounts (owned once handed over), or null
  int AutoIntRange;            // automatic intensity range setting
  int AutoBrtRange;            // automatic brightness range setting
  int ColsContMode;            // non-zero: record map rows for contours
  PLIV_Brenlow_Opt *ClustOpt;  // clustering options (owned), or null
  int Clusterize;              // non-zero: keep clustered values only
  int RecomputeClust;          // non-zero: recompute clusters next time
} PLIV_HUEMARK_OPT;

// Result of one mapping: one RGB triple and one masked flag per value.
// Made by PLIV_Create_ColorScaledVect, freed with PLIV_Free_ColorScaledVect.
typedef struct {
  float *BiasCoordVec;      // N_Node bias amounts, or null
  float *cV;                // 3 * N_Node RGB in 0..1
  int N_Node;               // number of values
  unsigned char *isMasked;  // N_Node flags: non-zero got no map colour
  int N_VCont;              // entries written to VCont by the last mapping
  int *VCont;               // map row of each coloured value, or null
} PLIV_COLOR_SCALED_VECT;

// The colour plane.  Zero-filled at allocation; see overlay_planes.h for the
// values a created plane carries.  The plane owns everything it points to
// except dset_link (a link) and rowgraph_mtd.
typedef struct PLIV_OVERLAYS {
  int do_type;                        // 0: a plane is not a displayable object
  int LinkedPtrType;                  // PLIV_LINKED_OVERLAY
  int N_links;                        // holders beyond the first
  char owner_id[PLIV_OWNER_ID_SIZE];  // id code of the object made for
  int dtlvl;                          // datum level: 0 points, 1 tracts, 2 bundles
  int ShowMode;                       // 1 colours, 2 contours, 3 both, 4 none; <0 hidden
  int Font;                           // font code of the plane's text
  int NodeRad;                        // node-radius code
  int Through;                        // graph node-connection display code
  float NodeRadGain;                  // gain on node radii
  int NodeCol;                        // node-colour code
  int GmatBord;                       // border code of graph matrix displays
  int TxtShad;                        // text-shadow code
  int EdgeThick;                      // edge-thickness code
  float EdgeThickGain;                // gain on edge thickness
  int EdgeStip;                       // edge-stipple code / tract drawing style
  int AlphaVal;                       // source of per-datum alpha (volumes)
  char *Name;                         // unique among an object's planes (owned)
  char *Label;                        // Name without its directory (owned)
  int *NodeDef;                       // datum index of each colour entry (owned)
  int N_NodeDef;                      // entries in use
  int FullList;                       // 1: entries cover every datum in order
  float *ColVec;                      // 3 per entry, RGB in 0..1 (owned)
  unsigned char *ColAlpha;            // one alpha per datum, or null (owned)
  int RemixID;                        // change counter of the colours
  float *V;                           // cached intensity column (owned)
  int N_V;
  char V_identifier[PLIV_OVERLAY_VEC_ID_SIZE];
  float *Vperc;  // percentile table of V (owned)
  int N_Vperc;
  float *T;  // cached threshold column (owned)
  int N_T;
  char T_identifier[PLIV_OVERLAY_VEC_ID_SIZE];
  float *Tperc;  // percentile table of T (owned)
  int N_Tperc;
  float GlobalOpacity;                // opacity of the plane; negative: not set
  float *LocalOpacity;                // one per entry; negative first: none (owned)
  int PlaneOrder;                     // stacking position in its group; -1 unplaced
  unsigned char isBackGrnd;           // 1 background, 0 foreground
  float DimFact;                      // factor on the colours when mixing
  double ForceIntRange[2];            // forced intensity range; 0, 0: none
  PLIV_DSET *dset_link;               // dataset shown (one link held)
  char *cmapname;                     // colour map name; "explicit": own colours
  PLIV_HUEMARK_OPT *OptScl;           // value-to-colour options (owned)
  int SymIrange;                      // 1: intensity range symmetric about 0
  void *rowgraph_mtd;                 // row graph window (not owned)
  int rowgraph_num;                   // 0 when the plane has no graph window
  int N_Contours;                     // number of contour outlines
  PLIV_DrawnROI **Contours;           // contour outlines (owned, each owned)
  int LinkMode;                       // threshold column follows: 1 no, 2 +1, 3 same, 4 stat
  DList *ClustList;                   // clusters of the interactive colouring (owned)
  unsigned char *ClustOfNode;         // per-node cluster number mod 256 (owned)
  float AlphaThresh;                  // alpha threshold
  unsigned char AlphaOpacityFalloff;  // 1: opacity follows threshold
  int AlphaOpacityMode;               // fall-off mode of that opacity
  int BoxOutlineThresh;               // 1: outline the thresholded region
  unsigned char BoxOutlineRecompute;  // set when BoxOutlineThresh changes
} PLIV_OVERLAYS;
