// Volume objects: the displayable object (kind VO, 15) that shows 3-D
// datasets as textured slices.  It holds up to four volume elements, each
// one dataset on one grid with its matrices between voxel indices,
// coordinates and texture coordinates, and the corners of its box.  The
// datasets themselves live in the common dataset list and are found there
// by identifier code.  Turning a volume dataset into an element (textures,
// colour planes) belongs to the volume-rendering code, reached through
// PLIV_object_upcalls().volume.
//
//   PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("anat");
//   if (!PLIV_AddDsetVolumeObject(VO, &dset)) ... dset is still the caller's ...
//   PLIV_FreeVolumeObject(VO);
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/surface_object.h"

struct THD_3DIM_DATASET;

// Elements a volume object holds; VE has one more slot for its null end.
#define PLIV_VO_MAX_VE 4

// One dataset on one grid.
typedef struct {
  char *dset_idcode_str;  // owned copy; the dataset lives in the common dataset list
  unsigned char *texvec;  // owned RGBA texture, Ni*Nj*Nk*4 bytes
  unsigned int *texName;  // owned holder of one texture name
  int Ni, Nj, Nk;
  float I2X[4][4];                      // voxel index to mm
  float X2I[4][4];                      // inverse of I2X
  float X2T[4][4];                      // mm to texture coordinates
  float T2X[4][4];                      // inverse of X2T
  float EdgeCorners[8][3];              // box at the outer faces of the corner voxels
  float CenterCorners[8][3];            // centres of the eight corner voxels
  float CenterFirst[3], CenterLast[3];  // centres of voxels (0,0,0) and (Ni-1,Nj-1,Nk-1)
  float EdgeFirst[3], EdgeLast[3];      // their outer corners (index -0.5 and N-0.5)
} PLIV_VolumeElement;

// The volume object; the first three fields are the common header.
typedef struct {
  int do_type;              // VO (15)
  char *idcode_str;         // owned: hash code of the label
  char *Label;              // owned
  PLIV_VolumeElement **VE;  // owned: PLIV_VO_MAX_VE + 1 slots, elements from slot 0, null-ended
  float TexEnvMode;         // texture-environment mode as the number of its constant
  void *Saux;               // viewer's auxiliary record, owned
  void (*FreeSaux)(void *Saux);
  double CutPlane[6][4];  // clip planes a x + b y + c z + d = 0, positive inside
  unsigned char UseCutPlane[6];
  int SelectedCutPlane;
  PLIV_SurfaceObject *CutPlaneSO[6];  // owned surfaces showing the clip planes
  unsigned char Show;
} PLIV_VolumeObject;

// What the viewer and volume-rendering code provide; null members: none.
typedef struct {
  // Gives VO its auxiliary record (Saux and FreeSaux); false on failure.
  bool (*add_saux)(PLIV_VolumeObject *VO);
  // Turns *dset into a new element of VO (appended with PLIV_VO_AppendVE)
  // and takes the dataset record over (clearing *dset) on success.  On
  // failure it leaves VO and *dset to the caller.
  bool (*adset_to_VE)(PLIV_VolumeObject *VO, THD_3DIM_DATASET **dset);
} PLIV_VolumeHooks;

// A new empty object labelled Label (or "NoLabel"), identifier the hash code
// of the label, clip planes the faces of a cube of half-width 50 around the
// origin, all in use, shown.  Its auxiliary record comes from the hook
// ("Failed to add Vol Saux" when that fails; the object is still made).
// Null after "Failed to allocate".  Freed with PLIV_FreeVolumeObject.
PLIV_VolumeObject *PLIV_CreateVolumeObject(const char *Label);
// Releases the object, its elements (not their datasets nor any texture
// object of the drawing library), its auxiliary record, texts and clip
// surfaces.  Null is ignored.  Returns null.
PLIV_VolumeObject *PLIV_FreeVolumeObject(PLIV_VolumeObject *VO);
// Adds the dataset *dsetp through the conversion hook and returns the
// conversion's result: true when an element was added (the conversion then
// owns the dataset and *dsetp is null); false, leaving *dsetp and VO to the
// caller, after "Got nothing to work with!", "Volume object is full" (four
// elements), or when no conversion is installed or it fails.
bool PLIV_AddDsetVolumeObject(PLIV_VolumeObject *VO, THD_3DIM_DATASET **dsetp);
// What the conversion does while none is installed: "No volume conversion
// available", false.
bool PLIV_AddDsetVolumeObjectWithoutConversion(PLIV_VolumeObject *VO, THD_3DIM_DATASET **dsetp);
// A new empty element for a dataset code (copied); null when memory runs
// out.  Freed with PLIV_FreeVolumeElement.
PLIV_VolumeElement *PLIV_NewVolumeElement(const char *dset_idcode);
void PLIV_FreeVolumeElement(PLIV_VolumeElement *ve);
// Stores ve in the first free slot of VO->VE (VO then owns it); false,
// with an error and ve left to the caller, when four elements exist.
bool PLIV_VO_AppendVE(PLIV_VolumeObject *VO, PLIV_VolumeElement *ve);

// Accessors of element i of a VE list (i < 1 means 0).  The counts are -1,
// the dataset null, the orientation "XXX" and the head name "" when the
// list, the element or its dataset (looked up in the common dataset list)
// is missing.  The texts are not to be released; the orientation lies in
// one of ten rotating buffers.
int PLIV_VE_Nvox(PLIV_VolumeElement **VE, int i);
int PLIV_VE_Nij(PLIV_VolumeElement **VE, int i);
int PLIV_VE_Ni(PLIV_VolumeElement **VE, int i);
int PLIV_VE_Nj(PLIV_VolumeElement **VE, int i);
int PLIV_VE_Nk(PLIV_VolumeElement **VE, int i);
PLIV_DSET *PLIV_VE_dset(PLIV_VolumeElement **VE, int i);
const char *PLIV_VE_orcode(PLIV_VolumeElement **VE, int i);
const char *PLIV_VE_Headname(PLIV_VolumeElement **VE, int i);
// Slices along the direction named by the first letter of variant: 'A'
// axial (the axis oriented S or I), 'C' coronal (P or A), 'S' sagittal (R or
// L), 'M' the largest size; -1 otherwise or without a matching axis.
int PLIV_VE_N_Slices(PLIV_VolumeElement **VE, int i, const char *variant);
// Fills the element's sizes, matrices and corners from its dataset; false
// (silently) without a dataset, dimensions or matrix.
bool PLIV_VE_Set_Xforms(PLIV_VolumeElement **VE, int i);

// Object-level accessors (element 0).  PLIV_VO_NumVE: -1 for null, 0
// without a list.
int PLIV_VO_NumVE(const PLIV_VolumeObject *VO);
PLIV_DSET *PLIV_VO_dset(const PLIV_VolumeObject *VO);
const char *PLIV_VO_orcode(const PLIV_VolumeObject *VO);
int PLIV_VO_N_Slices(const PLIV_VolumeObject *VO, const char *variant);
// Centre of element 0's grid, I2X applied to (Ni/2, Nj/2, Nk/2) of the
// dataset's dimensions; (0, 0, 0) without object, element, dataset or
// dimensions.  A null cen selects the next of ten rotating buffers.
float *PLIV_VO_Grid_Center(const PLIV_VolumeObject *VO, float *cen);
// Extent (min x, max x, min y, max y, min z, max z) between EdgeFirst and
// EdgeLast of element 0; -20..20 on each axis without object or dataset.
// A null mM selects the next of ten rotating buffers.
float *PLIV_VO_XYZ_Range(const PLIV_VolumeObject *VO, float *mM);
// The 4 x 4 affine inverse: the upper 3 x 4 part inverted, row 3 (0 0 0 1);
// all zeros for a singular matrix.  in and out may be the same.
void PLIV_affine_inverse(const float in[4][4], float out[4][4]);
