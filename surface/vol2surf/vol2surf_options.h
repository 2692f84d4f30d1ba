// Volume-to-surface mapping: the options record and its defaults, the
// records of one mapping call (node-list surfaces, parameters, result rows,
// per-segment working records), the map-function table with its lookups,
// the plug-in options record, and the diagnostic dumps of these records.
//
//   tvk_opts_t opt;
//   if (tvk_fill_sopt_default(&opt, 2) != 0) ...   // 0 = success
//   opt.map = tvk_map_type("ave");                 // 0 = unknown name
//
// The dumps write to standard error; a leading text that is null prints
// as "<NULL>".
#pragma once

#include "dataset/records.h"
#include "image/mri_image.h"

// ---------------------------------------------------------------- codes
// Kind code of a node-list surface record.
#define PLIV_SURFACE_TYPE 53001

// Map-function codes, the index into gtvk_map_names.
enum {
  TVK_MAP_NONE = 0,
  TVK_MAP_MASK = 1,
  TVK_MAP_MIDPOINT = 2,
  TVK_MAP_MASK2 = 3,
  TVK_MAP_AVE = 4,
  TVK_MAP_COUNT = 5,
  TVK_MAP_MIN = 6,
  TVK_MAP_MAX = 7,
  TVK_MAP_MAX_ABS = 8,
  TVK_MAP_SEG_VALS = 9,
  TVK_MAP_MEDIAN = 10,
  TVK_MAP_MODE = 11,
  TVK_MAP_NZMODE = 12,
  TVK_MAP_NZAVE = 13,
  TVK_MAP_NZMIN = 14,
  TVK_MAP_NZMAX = 15,
  TVK_MAP_FINAL = 16  // number of table entries
};

// The map names, indexed by code ("none", "mask", ..., "nzmax").
extern const char *const gtvk_map_names[TVK_MAP_FINAL];

// Bits of skip_cols: a set bit leaves the column out of the results.
#define TVK_SKIP_NODES 0x01   // node index ("node")
#define TVK_SKIP_VOLIND 0x02  // voxel index of the chosen voxel ("1dindex")
#define TVK_SKIP_I 0x04       // its first grid index
#define TVK_SKIP_J 0x08
#define TVK_SKIP_K 0x10
#define TVK_SKIP_NVALS 0x20  // number of voxels kept on the segment
#define TVK_SKIP_VALS 0x40   // all value columns but one

// ---------------------------------------------------------------- options
typedef struct {
  int fake;  // 1 when built by tvk_make_command
  int argc;
  char **argv;  // owned by the record (tvk_free_cmd)
} tvk_cmd_t;

typedef struct {
  int show;     // add rows for such nodes
  int index;    // written in the integer columns
  float value;  // written in every value column
} tvk_oob_t;

typedef struct {
  int map;        // map-function code
  int gp_index;   // grid-parent sub-brick to map; negative: all
  int debug;      // diagnostic level
  int dnode;      // node that gets detailed diagnostics (-1: none)
  int no_head;    // 1-D table without header lines
  int skip_cols;  // TVK_SKIP_* bits
  int first_node;
  int last_node;       // below 1 or past the last node: the last node
  int use_norms;       // segment along the normal of surface A
  float norm_len;      // signed segment length along the normal (mm)
  int norm_dir;        // 2 reverses the normal
  int f_index;         // 0: consecutive repeats of a voxel count once
  int f_steps;         // points per segment, 1..9999
  float f_p1_fr;       // move of the start as a fraction of the length
  float f_pn_fr;       // move of the end as a fraction of the length
  float f_p1_mm;       // move of the start in mm (when f_p1_fr is 0)
  float f_pn_mm;       // move of the end in mm (when f_pn_fr is 0)
  char *outfile_1D;    // caller's text or null
  char *outfile_zarl;  // caller's text or null
  char *segc_file;     // caller's text or null
  tvk_cmd_t cmd;       // equivalent command line
  tvk_oob_t oob;       // rows for segments outside the grid
  tvk_oob_t oom;       // rows for segments whose voxels are all masked out
} tvk_opts_t;

// ---------------------------------------------------------------- surfaces
typedef struct {
  int id;
  float x, y, z;  // DICOM order, mm
} PLIV_ixyz;

typedef struct {
  int type;          // PLIV_SURFACE_TYPE
  int num_ixyz;      // nodes in use
  int nall_ixyz;     // nodes allocated
  int seq;           // identifiers are sequential
  int seqbase;       // first identifier (must be 0)
  int sorted;        // nodes sorted by identifier
  PLIV_ixyz *ixyz;   // node i is entry i; owned by the code that built it
  float xyz_min[3];  // lower corner
  float xyz_max[3];  // upper corner
  float xyz_center[3];
  float *norm;  // three floats per node, or null
  char idcode[32];
  char label[64];
  char spec_file[THD_MAX_NAME];  // empty when unknown
} PLIV_surface;

// ---------------------------------------------------------------- call records
typedef struct {
  THD_3DIM_DATASET *gpar;  // grid parent (caller's)
  unsigned char *cmask;    // one byte per voxel, or null (caller's)
  int nvox;                // nx*ny*nz
  int over_steps;          // map gives one value per step
  int nsurf;               // 1 or 2
  PLIV_surface surf[2];    // copies by value (arrays stay the caller's)
} tvk_param_t;

// Result rows, one per node that got a result; owned by the caller and
// released with free_tvk_results.  Skipped columns are null.
typedef struct {
  int nalloc;
  int nused;
  int max_vals;  // value columns
  int memory;    // bytes held by the per-row arrays
  int *nodes;
  int *volind;
  int *i;
  int *j;
  int *k;
  int *nvals;
  float **vals;   // max_vals columns of nalloc floats
  char **labels;  // one per value column
  int nlab;
} tvk_results;

// One segment.
typedef struct {
  THD_3DIM_DATASET *dset;
  float p1[3], pn[3];              // ends in dataset axis order, mm
  float dset_min[3], dset_max[3];  // bounding box of the grid
  int oob_check;                   // an end lies outside the box
  int debug;                       // debug level of the current node
} range_3dmm;

// Voxels kept on one segment, reused from node to node.  The slots of
// `ims` hold one float series image (one value per sub-brick) each; slots
// are made once and refilled, `num` counts the kept ones.
typedef struct {
  MRI_IMARR ims;
  int repeats;
  int masked;
  int oob;
  int ifirst;
  int i3first[3];
  int *i3arr;  // 3 ints per slot, parallel to ims
} range_3dmm_res;

// ---------------------------------------------------------------- plug-in record
typedef struct {
  int ready, map_all, use0, use1;
  int s0A, s0B, s1A, s1B;
  int gpt_index;  // sub-brick thresholding the grid parent; negative: none
  float gpt_thresh;
  char *label[4];
  THD_3DIM_DATASET *surf_vol;
  tvk_opts_t sopt;
} tvk_plugin_opts;

// The process-wide plug-in record (initial values of a program start).
extern tvk_plugin_opts gtvk_plug_opts;

// ---------------------------------------------------------------- routines
// Clears the record and sets the defaults for nsurf (1 or 2) surfaces.
// 0 on success; 1 after "** FSAD: bad params (%p,%d)" for a null record or
// another count, the record untouched.
int tvk_fill_sopt_default(tvk_opts_t *sopt, int nsurf);

// Code of a map name (exact, case-sensitive); 0 for null (with a message),
// for "count" and for unknown names.
int tvk_map_type(const char *map_str);

// 1 for a code the mapping can run (1..15 but 3 and 5; 9 only when
// `over_steps_not_ok` is 0), else 0.
int tvk_good_map_index(int code, int over_steps_not_ok);

// 1 for the one map that gives one value per step ("seg_vals"), else 0.
int tvk_map_over_steps(int code);

// Diagnostic dumps to standard error; 0, or -1 for a null record where
// the format has a null message.
int disp_tvk_opts_t(const char *info, const tvk_opts_t *sopt);
int disp_tvk_param_t(const char *info, const tvk_param_t *p);
int disp_tvk_results(const char *info, const tvk_results *r);
int disp_surf_vals(const char *info, const tvk_results *r);
int disp_mri_imarr(const char *info, const MRI_IMARR *dp);
int disp_tvk_plugin_opts(const char *info, const tvk_plugin_opts *p);
int disp_range_3dmm(const char *info, const range_3dmm *dp);
int disp_range_3dmm_res(const range_3dmm_res *dp);

// The dataset's file code, "" when it has no datablock or disk pointer,
// `none` for a null dataset.  The text stays the dataset's.
const char *tvk_dset_filecode(const THD_3DIM_DATASET *dset, const char *none);
