// Segment objects: one record behind the line-segment, node-based segment,
// node-based vector and direction kinds of displayable objects.  A set of
// N segments is held as free coordinate pairs (mode 0: n0, n1), as one node
// plus a vector per segment (mode 1: NodeID, n1) or as node pairs (mode 2:
// NodeID, NodeID1); colours, widths and stipples are common or per segment.
//
//   PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(2, "my.seg", 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
//   ... fill SDO->n0, SDO->n1 (3 floats per segment) ...
//   PLIV_free_SegmentDO(SDO);
//
// Quadric objects (the arrow heads of oriented segments, the spheres of
// sphere objects) belong to the viewer's drawing code: they are made and
// deleted through PLIV_object_upcalls().quadric, which the viewer installs.  Without
// it no quadric is made and records hold none.
#pragma once

#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"

// Quadric draw styles, with the values of the GL utility library's
// point, line and fill styles.
#define PLIV_GLU_POINT 0x1B00
#define PLIV_GLU_LINE 0x1B01
#define PLIV_GLU_FILL 0x1B02

// Makers of drawing-library quadric objects; both null until the viewer
// installs them.
typedef struct {
  void *(*new_quadric)(void);      // a new quadric, or null
  void (*delete_quadric)(void *);  // releases one made by new_quadric
} PLIV_QuadricHooks;

// A new quadric through the hook; null without one.
void *PLIV_new_quadric(void);
// Deletes a quadric through the hook; nothing for null or without a hook.
void PLIV_delete_quadric(void *quadric);

typedef struct PLIV_SegmentDO {
  int do_type;                 // kind code: 6 to 11, 26 or 27
  char *idcode_str;            // owned
  char *Label;                 // owned, may be null
  int NodeBased;               // 0 free segments, 1 node-based vectors, 2 node-based segments
  char *Parent_idcode_str;     // owned: the surface or graph the node indices refer to
  int *NodeID;                 // N_n first nodes (modes 1 and 2)
  int Parent_do_type;          // kind code of the parent
  char *DrawnDO_variant;       // owned, "" when none
  int *NodeID1;                // N_n second nodes (mode 2)
  float *n0;                   // 3 N_n start points (mode 0)
  float *n1;                   // 3 N_n end points (mode 0) or vectors from NodeID (mode 1)
  void *botobj;                // second quadric, never made here
  void *topobj;                // quadric of the oriented end
  int N_n;                     // number of segments
  float LineWidth;             // common width (4.0)
  float LineCol[4];            // common RGBA colour (1.0, 0.3, 1.0, 1.0)
  float *colv;                 // 4 N_n colours, null: LineCol; not owned for a GRAPH_LINK parent
  float *thickv;               // N_n widths, null: LineWidth
  int Stipple;                 // 0 solid, 1 stippled
  unsigned short *stipv;       // N_n patterns, null: StipPattern
  int StipFactor;              // 1
  unsigned short StipPattern;  // 0xAAAA
  int N_SegNodes;              // distinct nodes used: -2 not applicable, -1 not counted yet
  int N_AllNodes;              // nodes of the parent graph: -2 not applicable, -1 not counted yet
} PLIV_SegmentDO;

// A new record of N_n segments (caller releases it with PLIV_free_SegmentDO).
// NodeBased -1 means 1 with a parent identifier and 0 without; without a
// parent a positive NodeBased warns "Bad combination!..." and gives free
// segments.  N_n <= 0 gives a record without arrays.  Mode 0 with a parent
// gives free segments that keep the parent identifier.  The identifier code
// is the hash code of the label (or "NULL_") followed by "_" and the parent
// identifier, or by "NULL" without one.  An oriented record gets topobj
// through the quadric hook.  Null, after a message, when memory runs out.
PLIV_SegmentDO *PLIV_Alloc_SegmentDO(int N_n, const char *Label, int oriented, const char *Parent_idcode_str,
                                     int NodeBased, int do_type, int Parent_do_type, const char *DrawnDO_variant);

// A complete record of kind 8 (oriented) or 6: the given identifier code
// replaces the computed one, NodeBased, Stipple and LineWidth are the given
// ones, LineCol is copied (0.4, 0.8, 0.1, 1.0 when null), and each array
// that is given is copied (the caller keeps its own); an array that is not
// given leaves its field null.  Null when the allocation fails.
PLIV_SegmentDO *PLIV_CreateSegmentDO(int N_n, int oriented, int NodeBased, int Stipple, const char *Label,
                                     const char *idcode_str, float LineWidth, const char *Parent_idcode_str,
                                     int Parent_do_type, const char *DrawnDO_variant, const float *LineCol,
                                     const int *NodeID, const int *NodeID1, const float *n0, const float *n1,
                                     const float *colv, const float *thickv);

// Releases a record and all it owns (colv stays when the parent is a
// GRAPH_LINK); null is ignored.
void PLIV_free_SegmentDO(PLIV_SegmentDO *SDO);

// True for the oriented kinds (8, 9, 11, 27) or a record holding topobj.
bool PLIV_SDO_is_oriented(const PLIV_SegmentDO *SDO);

// True for the kinds a segment record is drawn and released as (6 to 11,
// 26, 27).
bool PLIV_is_SDO_kind(int do_type);

// Number of distinct nodes of NodeID and NodeID1: N >= 0 sets it, a
// negative N returns the stored count, counting it on first request.  -2
// for null, for a record without node indices, or when memory runs out.
int PLIV_Set_N_SegNodes_SegmentDO(PLIV_SegmentDO *SDO, int N);

// Point count of the graph the segments belong to, found by the parent
// identifier through PLIV_object_upcalls().segment_graph_points (installed by the viewer,
// which holds the object vector and the graph datasets): N >= 0 sets it, a
// negative N returns the stored count, asking on first request.  -2 for
// null, without node indices, or when no graph dataset is found ("Could
// not find dset for GLDO!") or it has no point-index column.
int PLIV_Set_N_AllNodes_SegmentDO(PLIV_SegmentDO *SDO, int N);

// Coordinate range of a surface: min x, max x, min y, max y, min z, max z
// from MinDims and MaxDims; -20, 20 on each axis without a surface.  Into
// buf when given, else into the next of ten internal buffers used in turn
// (a result stays valid for ten more calls).
float *PLIV_SDO_XYZ_Range(const PLIV_SurfaceObject *SO, float *buf);

// True when every node index of the record lies in 0 .. N_Node-1; false,
// after an error naming `source` (the file or group) and the first bad
// index, otherwise.  A record without node indices passes.
bool PLIV_SDO_nodes_in_range(const PLIV_SegmentDO *SDO, int N_Node, const char *source);
