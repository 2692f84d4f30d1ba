// Settings and shared results of the skull-stripping routines: the fields
// of the surface programs' options record that the volume preparation, the
// sampling along normals, the expansion and the touch-ups read and write
// (the command-line driver's fields live in PLIV_GenericProgOptions,
// surface_io_args.h), the process-wide debug voxel of the radial statistics
// and the stop request of the expansion.
//
//   PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = PLIV_Alloc_SkullStrip_Options();
//   Opt->anat_vol = dset;            // the caller keeps owning the dataset
//   ...
//   Opt = PLIV_Free_SkullStrip_Options(Opt);
#pragma once

#include <cstdio>

#include "dataset/records.h"

typedef struct {
  // input and sampling
  THD_3DIM_DATASET *anat_vol;  // one sub-brick; never owned by the record
  int n_vox;                   // voxels of anat_vol (default -1)
  float *fvec;                 // n_vox voxel values, owned
  float depth_in, depth_out;   // search depths under and over a node (mm)
  float trav_step;             // sample spacing along a direction (mm)
  float *emask;                // edge mask, one per voxel or null; owned
  // intensity levels (default -1)
  float t2, t, tm, t98;
  // volume preparation
  float radius;          // mm; negative: estimate
  float cog[3];          // DICOM mm; a coordinate below -8999: compute
  float norm_centre[3];  // brain-normalisation target centre
  int species;           // 0 human, 1 monkey, 2 marmoset, 3 rat
  unsigned char cog_unweighted;
  int kill_high;
  int *killed_voxels;  // owned
  int n_killed_voxels;
  // reporting
  int debug;             // default 0
  int node_debug;        // default -1
  FILE *eye_debug_file;  // caller's, never closed here
  // expansion
  float exp_frac;
  float su1;
  int n_iter;
  float *shrink_fac;  // one per node, owned
  float shrink_fac_bot_lim;
  float var_shrink_fac;
  int use_over_extremes;
  int avoid_eyes;
  int nn_smooth;
  int smooth_every;
  int equate_areas;
  int demo_pause;
  int push_to_edge;
  // node state
  float *Stop;                 // one per node, owned
  unsigned char *smooth_mask;  // one per node or null, owned
  // skull surfaces
  float *brain_hull_xyz;   // owned
  float *skull_outer_xyz;  // owned
  int hull_smooth_iter;
  int send_skull;
} PLIV_GENERIC_PROG_OPTIONS_STRUCT;

// A new record: every field zero or null except n_vox -1, the four levels
// -1, node_debug -1 and the centre of gravity (-9000, -9000, -9000, i.e.
// "compute").  Null after a message when memory runs out.  Release with
// PLIV_Free_SkullStrip_Options.
PLIV_GENERIC_PROG_OPTIONS_STRUCT *PLIV_Alloc_SkullStrip_Options(void);

// Releases the record and every array it owns (not anat_vol nor the eye
// debug file); null is accepted.  Returns null.
PLIV_GENERIC_PROG_OPTIONS_STRUCT *PLIV_Free_SkullStrip_Options(PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt);

// The 1-D index of the voxel whose radial computations are reported (0 at
// start).  The setter returns the previous value.
int PLIV_GetDebugVoxel(void);
int PLIV_SetDebugVoxel(int vox);

// The same under the accessors' names.
void PLIV_Set_DebugVoxel(int vox);
int PLIV_Get_DebugVoxel(void);

// True when the user asked the last expansion to stop and save.
bool PLIV_StretchStopRequested(void);
// The same under the accessors' name.
bool PLIV_StretchSaveRequested(void);
// Used by the expansion: sets the flag and returns the previous value.
bool PLIV_SetStretchStopRequested(bool on);
