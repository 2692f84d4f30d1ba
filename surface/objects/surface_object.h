// The triangulated surface of the surface library: node coordinates,
// triangles, normals, topology records, measured geometry, identity strings
// that tie it to a surface list file, a volume parent and other surfaces,
// and the drawing state the viewer keeps per surface.
//
//   PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, n_nodes, &faces, n_faces, nullptr);
//   ...
//   PLIV_Free_Surface_Object(SO);
//
// Records that belong to modules built later (axis, markers, volume parent,
// colour planes, controller, displayable objects, draw masks, auxiliary
// record) are held by pointer; the release routine releases each present one
// through that module's own routine.
#pragma once

#include <cstdio>

#include "surface/log/lists.h"
#include "surface/mesh/curvature.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/member_face_sets.h"
#include "surface/objects/visual_transforms.h"

// Colour planes a surface can hold.
#define PLIV_MAX_OVERLAYS 50

// A file name split into its directory part and its file part.
typedef struct {
  char *Path;
  char *FileName;
} PLIV_FileName;

// Records of later modules, held by pointer.
struct PLIV_Axis;
struct PLIV_SphereMarker;
struct PLIV_FaceSetMarker;
struct PLIV_VolPar;
struct PLIV_OVERLAYS;
struct PLIV_SurfaceViewerController;
struct PLIV_DO;
struct PLIV_NIDO;
struct PLIV_DrawMasks;
struct PLIV_ORNU_SURFACE;

// Sides of a surface.
enum PLIV_SO_SIDE { PLIV_SIDE_ERROR = -1, PLIV_NO_SIDE = 0, PLIV_LR = 1, PLIV_LEFT = 2, PLIV_RIGHT = 3 };

struct PLIV_SurfaceObject {
  int do_type;  // displayable-object kind: 1 (Surface)
  char *idcode_str;
  char *Label;
  int N_Node;
  int NodeDim;   // floats per node in NodeList (3)
  int EmbedDim;  // 2 for a flat surface, 3 otherwise
  float *NodeList;
  int N_FaceSet;
  int FaceSetDim;  // nodes per face set (3)
  int *FaceSetList;
  PLIV_ORNU_SURFACE *aSO;  // the surface as a markup surface group, when it came from or went to one
  int FileType;
  int FileFormat;
  PLIV_FileName Name;
  PLIV_FileName Name_coord;
  PLIV_FileName Name_topo;
  PLIV_FileName SpecFile;
  char *parent_vol_idcode_str;
  char *facesetlist_idcode_str;
  char *nodelist_idcode_str;
  char *facenormals_idcode_str;
  char *nodenormals_idcode_str;
  char *polyarea_idcode_str;
  char *Name_NodeParent;
  char *Group_idcode_str;
  char *Group;
  char *State;
  int Side;      // a PLIV_SO_SIDE
  int isSphere;  // -1 not checked, 0 irregular, 1 sphere, 2 icosahedron
  float SphereRadius;
  float SphereCenter[3];
  unsigned char AnatCorrect;
  char *DomainGrandParentID;
  char *OriginatorID;
  char *OriginatorLabel;
  char *LocalCurvatureParent;
  char *LocalCurvatureParentID;
  char *LocalDomainParent;  // "SAME" when the surface is its own
  char *LocalDomainParentID;
  unsigned char PLIV_VolPar_Aligned;
  int APPLIED_A2Exp_XFORM;
  void *Saux;                    // auxiliary record (pick result)
  void (*FreeSaux)(void *Saux);  // releases Saux
  unsigned char SentToOrnu;
  unsigned char Show;
  int PolyMode;
  int TransMode;
  float *NodeNormList;
  float *FaceNormList;
  int normdir;  // 1 outward, -1 inward, 0 unknown
  float Center[3];
  float MaxDims[3];
  float MinDims[3];
  float aMinDims;
  float aMaxDims;
  float MaxCentDist;
  int MaxCentDistNode;
  float MinCentDist;
  int MinCentDistNode;
  int N_patchNode;
  unsigned char *patchNodeMask;
  float patchCenter[3];
  float patchMaxDims[3];
  float patchMinDims[3];
  float patchaMinDims;
  float patchaMaxDims;
  int RotationWeight;
  int ViewCenterWeight;
  float *glar_NodeList;  // views of the arrays of the same name, never owned
  int *glar_FaceSetList;
  float *glar_FaceNormList;
  float *PermCol;  // N_Node x 4 permanent colours
  float *glar_NodeNormList;
  int ShowMeshAxis;
  PLIV_Axis *MeshAxis;
  PLIV_MemberFaceSetsRecord *MF;
  PLIV_NODE_FIRST_NEIGHB *FN;
  PLIV_EDGE_LIST *EL;
  float *PolyArea;
  PLIV_SURFACE_CURVATURE *SC;
  int SelectedNode;
  PLIV_SphereMarker *NodeMarker;
  int SelectedFaceSet;
  PLIV_FaceSetMarker *FaceSetMarker;
  PLIV_VolPar *VolPar;
  PLIV_OVERLAYS **Overlays;  // PLIV_MAX_OVERLAYS slots
  int N_Overlays;
  PLIV_SurfaceViewerController *SurfCont;
  PLIV_DO *CommonNodeObject;
  PLIV_DO *NodeObjects;
  PLIV_NIDO **NodeNIDOObjects;  // N_Node entries when present
  float *NodeAreas;
  PLIV_VisXform VisX0;
  PLIV_VisXform VisX;
  float *NodeList_swp;
  float PointSize;
  PLIV_DrawMasks *DW;
};

// Options of PLIV_NewSO.
typedef struct {
  char *idcode_str;              // identifier to give the surface; null makes a new one
  char *LocalDomainParent;       // "SAME" by default
  char *LocalDomainParentID;     // null: the surface's own identifier
  int FileFormat;                // 1 by default
  int FileType;                  // 0 by default
  unsigned char ComputeNormals;  // 1
  unsigned char ComputeMetrics;  // 1: edge list and member face sets
  unsigned char ComputeBounds;   // 1: Center, MaxDims, MinDims, aMinDims, aMaxDims
  float FitBoxSize;              // > 0: scale so the largest reach from the centre is half of it
} PLIV_NewSOOpt;

// Releasers of the records that later modules own.  Each module installs
// its own when it is linked in; a present record with no releaser is left
// (nothing of the kind can exist without its module).
typedef struct {
  void (*axis)(PLIV_Axis *);
  void (*node_marker)(PLIV_SphereMarker *);
  void (*faceset_marker)(PLIV_FaceSetMarker *);
  void (*volpar)(PLIV_VolPar *);
  void (*overlay)(PLIV_OVERLAYS *);
  void (*surface_controller)(PLIV_SurfaceViewerController *);
  void (*object_vector)(PLIV_DO *, int count);
  void (*nido)(PLIV_NIDO *);
  void (*draw_masks)(PLIV_DrawMasks *);
  PLIV_ORNU_SURFACE *(*markup_surface)(PLIV_ORNU_SURFACE *);
  // Records the viewer keeps for a surface outside it (keyed by the
  // surface), dropped before the surface goes.
  void (*viewer_records)(const PLIV_SurfaceObject *);
} PLIV_SO_releasers;

// n records in one zeroed block, each with its start values (do_type 1,
// EmbedDim 3, the selections, extreme nodes and weights -1, isSphere -1,
// sphere radius and centre -1, PointSize -1, Show 1, 50 empty colour-plane
// slots, empty transform chains).  Fatal when memory runs out.  Callers ask
// for one record and release it with PLIV_Free_Surface_Object.
PLIV_SurfaceObject *PLIV_Alloc_SurfObject_Struct(int n);
// New options with the defaults above; freed with PLIV_FreeNewSOOpt (null is
// accepted).
PLIV_NewSOOpt *PLIV_NewNewSOOpt(void);
void PLIV_FreeNewSOOpt(PLIV_NewSOOpt *opt);
// A ready surface from *NodeList (3 floats per node) and *FaceSetList (3
// indices per triangle): bounds, optional fit to a box, edge list and member
// face sets, normals, identifier and local domain parent as the options say
// (null options: the defaults).  Takes over both arrays and sets the
// caller's pointers to null.  Null, after a message, for a node count below
// 1, a negative triangle count or a triangle index outside the nodes (the
// arrays then stay the caller's).  Not registered anywhere.
PLIV_SurfaceObject *PLIV_NewSO(float **NodeList, int N_Node, int **FaceSetList, int N_FaceSet,
                               const PLIV_NewSOOpt *opt);
// Releases a surface and all it owns.  Null gives the warning "NULL SO".
// Always true.
bool PLIV_Free_Surface_Object(PLIV_SurfaceObject *SO);
// True when any of MaxDims, MinDims, aMinDims, aMaxDims differs from 0 (NaN
// counts as different).
bool PLIV_SO_dims_block_set(const PLIV_SurfaceObject *SO);
// Sets MaxDims and MinDims to 0; false for null.
bool PLIV_SO_reset_dims_block(PLIV_SurfaceObject *SO);
// The information report of a surface (new, caller frees): the viewer's
// full report when it is started (DsetList, or null, searched for the
// convexity), else a short summary; "NULL Surface Object Pointer." for
// null.
char *PLIV_SurfaceObject_Info(const PLIV_SurfaceObject *SO, DList *DsetList);
// The short summary of SO (its report without a viewer); a new text.  The
// dataset list is not searched.
char *PLIV_SurfaceObject_Summary(const PLIV_SurfaceObject *SO, DList *DsetList);
// Writes the information text to out (standard output when null).
void PLIV_Print_Surface_Object(const PLIV_SurfaceObject *SO, FILE *out);
// Node and face normals of a surface from its coordinates (old ones are
// dropped), with the drawing views pointed at them.
void PLIV_SO_recompute_normals(PLIV_SurfaceObject *SO);
