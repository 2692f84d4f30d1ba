// The dataset records: dataset, datablock, disk pointer, grid axes, time
// axis, markers, warps, user tags, statistics, header attributes and
// identifier codes, with the kind codes, storage modes and the accessor
// macros every layer uses.
//
// Memory: every record here is taken zero-filled with calloc (one element)
// and released with free; the same holds for every pointer placed into a
// kill list (THD_kill_*), since deleting the owner frees each entry with
// free. A record in a kill list must never also be freed on its own.
//
// Character arrays hold NUL-terminated text; copies into them never write
// more than their size minus one characters and always store the NUL
// (use THD_strlcpy).
#pragma once

#include "runtime/dataset_names.h"
#include <cstddef>
#include <cstdint>

#include "image/mri_image.h"
#include "markup/ni_dtable.h"  // Dtable: two-way string table
#include "nifti2_io.h"          // mat44, mat33: float matrices stored m[row][col]

struct floatvec;  // sampled function table (image/floatvec.h)
struct THD_3DIM_DATASET;

// ---------------------------------------------------------------- sizes
inline constexpr int THD_MAX_LABEL = 38;       // label1, label2
inline constexpr int THD_MAX_SBLABEL = 64;     // sub-brick labels: 63 characters
inline constexpr int THD_MAX_PREFIX = 1000;    // disk pointer prefix
inline constexpr int THD_MAX_VIEWCODE = 5;     // "orig", "acpc", "tlrc"
inline constexpr int THD_MAX_FILECODE = 1005;  // prefix + "+" + view code
inline constexpr int MAX_STAT_AUX = 64;        // dataset-wide stat parameters
inline constexpr int MAX_IDCODE = 32;          // identifier code text
inline constexpr int MAX_IDDATE = 48;          // identifier code date
inline constexpr int THD_MAX_RANK = 3;
inline constexpr int MARKS_MAXNUM = 10;        // marker slots
inline constexpr int MARKS_MAXLAB = 20;        // marker label bytes
inline constexpr int MARKS_MAXHELP = 256;      // marker help bytes
inline constexpr int MARKS_MAXFLAG = 8;        // marker flags
inline constexpr int MAX_TAG_NUM = 666;        // user tags
inline constexpr int MAX_TAG_LABEL = 40;       // tag label bytes
inline constexpr int KILL_LIST_STEP = 32;      // kill list growth

// ---------------------------------------------------------------- kind codes
inline constexpr int DATABLOCK_TYPE = 37;
inline constexpr int DISKPTR_TYPE = 47;
inline constexpr int DATAXES_TYPE = 27;
inline constexpr int TIMEAXIS_TYPE = 907;
inline constexpr int STATISTICS_TYPE = 17;

// Dataset kinds (`type`).
enum {
  HEAD_ANAT_TYPE = 0,
  HEAD_FUNC_TYPE = 1,
  GEN_ANAT_TYPE = 2,
  GEN_FUNC_TYPE = 3,
  LAST_3DIM_TYPE = 3
};

// Views (`view_type`).
enum { VIEW_ORIGINAL_TYPE = 0, VIEW_ACPCALIGNED_TYPE = 1, VIEW_TALAIRACH_TYPE = 2, LAST_VIEW_TYPE = 2 };

// Anatomical sub-kinds (`func_type` of kinds 0 and 2).
enum {
  ANAT_SPGR_TYPE = 0, ANAT_FSE_TYPE, ANAT_EPI_TYPE, ANAT_MRAN_TYPE, ANAT_CT_TYPE,
  ANAT_SPECT_TYPE, ANAT_PET_TYPE, ANAT_MRA_TYPE, ANAT_BMAP_TYPE, ANAT_DIFF_TYPE,
  ANAT_OMRI_TYPE, ANAT_BUCK_TYPE, ANAT_MAPC_TYPE,
  LAST_ANAT_TYPE = 12
};

// Functional sub-kinds (`func_type` of kinds 1 and 3); 2-10 are also the
// per-sub-brick statistic codes.
enum {
  FUNC_FIM_TYPE = 0, FUNC_THR_TYPE = 1, FUNC_COR_TYPE = 2, FUNC_TT_TYPE = 3,
  FUNC_FT_TYPE = 4, FUNC_ZT_TYPE = 5, FUNC_CT_TYPE = 6, FUNC_BT_TYPE = 7,
  FUNC_BN_TYPE = 8, FUNC_GT_TYPE = 9, FUNC_PT_TYPE = 10, FUNC_BUCK_TYPE = 11,
  LAST_FUNC_TYPE = 11
};
inline constexpr int FIRST_STAT_TYPE = 2;
inline constexpr int LAST_STAT_TYPE = 10;

// Time units (`units` of the time axis).
enum { UNITS_MSEC_TYPE = 77001, UNITS_SEC_TYPE = 77002, UNITS_HZ_TYPE = 77003 };

// Orientation codes of the grid axes.
enum {
  ORI_R2L_TYPE = 0, ORI_L2R_TYPE = 1, ORI_P2A_TYPE = 2,
  ORI_A2P_TYPE = 3, ORI_I2S_TYPE = 4, ORI_S2I_TYPE = 5,
  ORI_GEN_TYPE = 6, LAST_ORIENT_TYPE = 5
};

// Memory types of a datablock (`malloc_type`).
enum {
  DATABLOCK_MEM_UNDEFINED = 1,
  DATABLOCK_MEM_MALLOC = 2,
  DATABLOCK_MEM_MMAP = 4,
  DATABLOCK_MEM_ANY = 6,
  DATABLOCK_MEM_SHARED = 8
};


// Byte orders of a disk pointer (`byte_order`).
enum { LSB_FIRST = 1, MSB_FIRST = 2 };

// Header attribute kinds (THD_ATR::type).
enum { ATR_STRING_TYPE = 0, ATR_FLOAT_TYPE = 1, ATR_INT_TYPE = 2, ATR_ERASED_TYPE = -666 };

// ---------------------------------------------------------------- kill list
// A growable array of malloc'ed pointers freed (with free) when the owner
// is deleted. Entries may be null (released early).
struct KILL_list {
  int num = 0;           // entries used
  int nalloc = 0;        // entries allocated
  void **kill = nullptr; // the entries
};

// Gives the list room for KILL_LIST_STEP entries (an existing array is
// dropped without freeing its entries: use on a fresh record only).
void THD_kill_init(KILL_list *kl);
// Appends p (null ignored); grows by KILL_LIST_STEP when full.
void THD_kill_add(KILL_list *kl, void *p);
// Frees p when it is an entry and clears that entry; returns 1 when found,
// 0 when not (p is then left alone).
int THD_kill_one(KILL_list *kl, void *p);
// Replaces the entry old_p by new_p (appends new_p when old_p is absent).
void THD_kill_replace(KILL_list *kl, void *old_p, void *new_p);
// True when p is an entry.
int THD_kill_contains(const KILL_list *kl, const void *p);
// Frees every entry and the array; the list becomes empty.
void THD_kill_all(KILL_list *kl);

// ---------------------------------------------------------------- small records
struct THD_ivec3 { int ijk[3]; };
struct THD_fvec3 { float xyz[3]; };
struct THD_dvec3 { double xyz[3]; };

// Identifier code: "PFX_" and a 22-character digest; empty text = none.
struct THD_IDCODE {
  char str[MAX_IDCODE];
  char date[MAX_IDDATE];
};

// One header attribute. `nin` counts bytes for a string (final NUL
// included), floats or ints otherwise. Name and values are owned by the
// datablock (registered in its kill list).
struct THD_ATR {
  int type;      // ATR_STRING_TYPE, ATR_FLOAT_TYPE, ATR_INT_TYPE or ATR_ERASED_TYPE
  char *name;
  int nin;
  union {
    void *vals;
    char *ch;
    float *fl;
    int *in;
  };
};

// One (minimum, maximum) pair of a sub-brick, in scaled units; max < min
// means not known.
struct THD_BRICK_STATS {
  float min, max;
};

// Per-sub-brick statistics of a dataset (kind 17).
struct THD_STATISTICS {
  int kind;                  // 17
  int nbstat;                // entries in bstat
  THD_BRICK_STATS *bstat;    // nbstat pairs
  THD_3DIM_DATASET *parent;
};

// ---------------------------------------------------------------- disk pointer
struct THD_DISKPTR {
  int kind;                                // 47
  int rank;                                // always 3
  int nvals;                               // sub-brick count (= datablock's)
  int dimsizes[THD_MAX_RANK];              // voxel counts
  int storage_mode;                        // STORAGE_*
  int byte_order;                          // LSB_FIRST, MSB_FIRST
  char prefix[THD_MAX_PREFIX];
  char viewcode[THD_MAX_VIEWCODE];
  char filecode[THD_MAX_FILECODE];
  char directory_name[THD_MAX_NAME];       // ends in "/" when set
  char header_name[THD_MAX_NAME];
  char brick_name[THD_MAX_NAME];
};

// ---------------------------------------------------------------- datablock
struct THD_DATABLOCK {
  int kind;                     // 37
  int nvals;                    // sub-brick count
  MRI_IMARR *brick;             // one image per sub-brick (data null when not in memory)
  float *brick_fac;             // per sub-brick: true = stored * fac; 0 = unscaled
  int64_t *brick_bytes;         // per sub-brick byte sizes
  char **brick_lab;             // per sub-brick labels
  char **brick_keywords;        // per sub-brick keyword texts (entries may be null)
  int *brick_statcode;          // per sub-brick statistic codes
  float **brick_stataux;        // per sub-brick statistic parameters (entries may be null)
  int64_t total_bytes;          // sum of brick_bytes
  int malloc_type;              // DATABLOCK_MEM_*
  int locked;                   // 0 unlocked, 1 locked, 2 locked for good
  int master_count;             // sub-bricks in the file when mastered, else 0
  int *master_index;            // file index of each selected sub-brick
  int64_t *master_bytes;        // byte size of each file sub-brick (master_nvals)
  float master_bot, master_top; // value range kept at load; bot > top = none
  int master_value_count;       // values in the kept value set (0 = none)
  int *master_values;           // kept value set or null
  THD_DISKPTR *diskptr;         // owned (through the kill list)
  int natr;                     // attribute slots used (erased ones included)
  int natr_alloc;               // attribute slots allocated
  THD_ATR *atr;                 // header attributes
  int nnodes;                   // surface node count, else 0
  int *node_list;               // node index of each voxel row, or null
  KILL_list kill_list;          // freed with the datablock (first: the disk pointer)
  THD_3DIM_DATASET *parent;     // owning dataset (not owned)
  char shm_name[32];            // shared-memory segment name
  int shm_id;                   // segment id; -1 after release
  int vedim_index;              // sub-brick vedim stands in for
  MRI_IMAGE *vedim;             // stand-in image (never set here)
  floatvec **brick_fdrcurve;    // per sub-brick FDR curves or null
  floatvec **brick_mdfcurve;    // per sub-brick MDF curves or null
};

// ---------------------------------------------------------------- grid axes
struct THD_DATAXES {
  int kind;                     // 27
  int nxx, nyy, nzz;            // voxel counts
  float xxorg, yyorg, zzorg;    // centre of voxel (0,0,0), dataset axis order, mm
  float xxdel, yydel, zzdel;    // signed spacings, mm
  float xxmin, xxmax, yymin, yymax, zzmin, zzmax;
  int xxorient, yyorient, zzorient;
  mat33 to_dicomm;              // axis permutation dataset -> DICOM order
  mat44 ijk_to_dicom;           // [3][3] == 0: not computed
  mat44 dicom_to_ijk;
  float dicom_xxmin, dicom_yymin, dicom_zzmin;
  float dicom_xxmax, dicom_yymax, dicom_zzmax;
  mat44 ijk_to_dicom_real;      // [3][3] == 1 when set, 0 when not
  THD_3DIM_DATASET *parent;
};

// ---------------------------------------------------------------- time axis
struct THD_TIMEAXIS {
  int kind;                     // 907
  int ntt;                      // time points
  float ttorg, ttdel, ttdur;    // origin, step, acquisition duration
  int units;                    // UNITS_*
  int nsl;                      // slice offsets (0 = none)
  float *toff_sl;               // nsl offsets (malloc'ed) or null
  float zorg_sl, dz_sl;         // first-slice z, slice spacing
};

// ---------------------------------------------------------------- markers
struct THD_MARKER_SET {
  int ndef;                                  // slots with a label
  int nset;                                  // slots whose point is set
  char labels[MARKS_MAXNUM][MARKS_MAXLAB];
  char help[MARKS_MAXNUM][MARKS_MAXHELP];
  int ovcolor[MARKS_MAXNUM];                 // overlay colours (viewer use)
  unsigned char valid[MARKS_MAXNUM];
  float xyz[MARKS_MAXNUM][3];
  int flags[MARKS_MAXFLAG];                  // [0] kind, [1] action
  int type;                                  // marker-set kind
};

// ---------------------------------------------------------------- warps
// One linear map: child = fwd_mat * parent - fwd_shift and back
// parent = inv_mat * child - inv_shift, over the box lo_ijk..hi_ijk.
// WARP_DATA stores its 30 floats in field order after map_kind.
struct THD_lmap {
  int map_kind;                 // 0 = linear
  mat33 fwd_mat;                // forward matrix
  mat33 inv_mat;                // backward matrix
  union { float fwd_shift[3]; float bvec[3]; };
  union { float inv_shift[3]; float svec[3]; };
  union { float lo_ijk[3]; float bot[3]; };
  union { float hi_ijk[3]; float top[3]; };
};
static_assert(sizeof(THD_lmap) == 31 * 4, "THD_lmap is 31 four-byte words");

inline constexpr int WARP_AFFINE_TYPE = 0;
inline constexpr int WARP_TALAIRACH_12_TYPE = 1;
inline constexpr int WARP_UNSET_TYPE = -666;
inline constexpr int WARP_TALAIRACH_12_MAPS = 12;
inline constexpr int WARP_FLOATS_PER_MAP = 30;

struct THD_WARP {
  union { int type; int warp_kind; };          // 0 affine, 1 twelve-piece, -666 unset
  union { int resample_mode; int resam_kind; };
  THD_lmap piece[WARP_TALAIRACH_12_MAPS];      // affine uses piece[0]
};

// ---------------------------------------------------------------- user tags
struct THD_USER_TAG {
  int set;                      // 1 when the tag is set
  int ti;                       // time index
  float x, y, z, val;
  char label[MAX_TAG_LABEL];
};

struct THD_USER_TAGLIST {
  int num;                      // tags in use (at most 666)
  char label[MAX_TAG_LABEL];    // list label
  THD_USER_TAG tag[MAX_TAG_NUM];
};

// ---------------------------------------------------------------- dataset
struct THD_3DIM_DATASET {
  int type;                     // 0-3 (HEAD_ANAT_TYPE ...)
  int view_type;                // 0 orig, 1 acpc, 2 tlrc
  int func_type;                // sub-kind within type
  char label1[THD_MAX_LABEL];
  char label2[THD_MAX_LABEL];
  THD_DATABLOCK *dblk;          // owned
  THD_DATAXES *daxes;           // owned
  THD_DATAXES *ondemand_axes;   // warp-on-demand grid or null; owned
  int ondemand_active;          // 1 when viewed warp-on-demand
  THD_TIMEAXIS *taxis;          // time axis or null; owned (not in the kill list)
  THD_MARKER_SET *markers;      // owned
  THD_3DIM_DATASET *warp_parent;   // not owned
  THD_WARP *warp;               // owned
  THD_WARP *voxel_warp;         // voxel-index warp cache; owned
  THD_3DIM_DATASET *anat_parent;   // not owned
  THD_STATISTICS *statistics;   // owned
  float stat_aux[MAX_STAT_AUX];
  char warp_parent_name[THD_MAX_NAME];
  char anat_parent_name[THD_MAX_NAME];
  char self_name[THD_MAX_NAME];
  THD_IDCODE idcode;
  THD_IDCODE anat_parent_idcode;
  THD_IDCODE warp_parent_idcode;
  char *keywords;               // owned text or null
  THD_USER_TAGLIST *tagset;     // owned
  KILL_list kill_list;          // freed after everything else
  THD_WARP *self_warp;          // never set here
  char *tcat_list;              // names concatenated in time, or null (owned)
  int tcat_count;               // number concatenated
  int *tcat_nvals;              // sub-bricks taken from each (owned)
  Dtable *value_labels;         // value-label table cache (owned)
  char template_space[THD_MAX_NAME];
  int int_cmap;                 // first value of INT_CMAP, 0 when absent
};

// ---------------------------------------------------------------- helpers
// Copies at most size-1 characters of src (null = empty) into dst and ends
// it with a NUL. Nothing when dst is null or size < 1.
void THD_strlcpy(char *dst, const char *src, size_t size);
#define THD_STRCPY(dst, src) THD_strlcpy((dst), (src), sizeof(dst))

// ---------------------------------------------------------------- validity
inline bool ISVALID_DATABLOCK(const THD_DATABLOCK *db) { return db != nullptr && db->kind == DATABLOCK_TYPE; }
inline bool ISVALID_DISKPTR(const THD_DISKPTR *dk) { return dk != nullptr && dk->kind == DISKPTR_TYPE; }
inline bool ISVALID_DATAXES(const THD_DATAXES *ax) { return ax != nullptr && ax->kind == DATAXES_TYPE; }
inline bool ISVALID_TIMEAXIS(const THD_TIMEAXIS *ta) { return ta != nullptr && ta->kind == TIMEAXIS_TYPE; }
inline bool ISVALID_STATISTIC(const THD_STATISTICS *st) { return st != nullptr && st->kind == STATISTICS_TYPE; }
// A dataset is valid when its type is 0-3, its view below get_nspaces()
// (dataset/template_spaces.h)
// and it has a datablock of kind 37.
bool ISVALID_DSET(const THD_3DIM_DATASET *ds);
#define ISVALID_3DIM_DATASET(ds) ISVALID_DSET(ds)

inline bool ISFUNCTYPE(int t) { return (t | 2) == GEN_FUNC_TYPE; }
inline bool ISANATTYPE(int t) { return t == HEAD_ANAT_TYPE || t == GEN_ANAT_TYPE; }
inline bool ISFUNC(const THD_3DIM_DATASET *ds) { return ISVALID_DSET(ds) && ISFUNCTYPE(ds->type); }
inline bool ISANAT(const THD_3DIM_DATASET *ds) { return ISVALID_DSET(ds) && ISANATTYPE(ds->type); }
inline bool ISFUNCBUCKET(const THD_3DIM_DATASET *ds) { return ISFUNC(ds) && ds->func_type == FUNC_BUCK_TYPE; }
inline bool ISANATBUCKET(const THD_3DIM_DATASET *ds) { return ISANAT(ds) && ds->func_type == ANAT_BUCK_TYPE; }
inline bool ISBUCKET(const THD_3DIM_DATASET *ds) { return ISFUNCBUCKET(ds) || ISANATBUCKET(ds); }
inline bool FUNC_IS_STAT(int c) { return c >= FIRST_STAT_TYPE && c <= LAST_STAT_TYPE; }

// ---------------------------------------------------------------- accessors
// Grid.
#define DSET_NX(ds) ((ds)->daxes->nxx)
#define DSET_NY(ds) ((ds)->daxes->nyy)
#define DSET_NZ(ds) ((ds)->daxes->nzz)
#define DSET_NVOX(ds) ((int64_t)DSET_NX(ds) * DSET_NY(ds) * DSET_NZ(ds))
#define DSET_NXY(ds) ((int64_t)DSET_NX(ds) * DSET_NY(ds))
#define DSET_DX(ds) ((ds)->daxes->xxdel)
#define DSET_DY(ds) ((ds)->daxes->yydel)
#define DSET_DZ(ds) ((ds)->daxes->zzdel)
#define DSET_XORG(ds) ((ds)->daxes->xxorg)
#define DSET_YORG(ds) ((ds)->daxes->yyorg)
#define DSET_ZORG(ds) ((ds)->daxes->zzorg)
#define DSET_XORIENT(ds) ((ds)->daxes->xxorient)
#define DSET_YORIENT(ds) ((ds)->daxes->yyorient)
#define DSET_ZORIENT(ds) ((ds)->daxes->zzorient)

// Sub-bricks.
#define DBLK_NVALS(db) ((db)->nvals)
#define DSET_NVALS(ds) ((ds)->dblk->nvals)
#define DBLK_BRICK(db, i) IMARR_SUBIM((db)->brick, (i))
#define DSET_BRICK(ds, i) DBLK_BRICK((ds)->dblk, (i))
#define DBLK_ARRAY(db, i) mri_data_pointer(DBLK_BRICK((db), (i)))
#define DSET_ARRAY(ds, i) DBLK_ARRAY((ds)->dblk, (i))
#define DSET_BRICK_ARRAY(ds, i) DSET_ARRAY((ds), (i))
#define DBLK_BRICK_TYPE(db, i) (DBLK_BRICK((db), (i))->kind)
#define DSET_BRICK_TYPE(ds, i) DBLK_BRICK_TYPE((ds)->dblk, (i))
#define DBLK_BRICK_BYTES(db, i) ((db)->brick_bytes[(i)])
#define DSET_BRICK_BYTES(ds, i) DBLK_BRICK_BYTES((ds)->dblk, (i))
#define DSET_TOTALBYTES(ds) ((ds)->dblk->total_bytes)
#define DSET_NVOX_BRICK(ds, i) (DSET_BRICK((ds), (i))->nvox)

// Scale factor of sub-brick i as stored (0 = unscaled).
inline float DBLK_BRICK_FACTOR(const THD_DATABLOCK *db, int i) {
  return (db->brick_fac != nullptr) ? db->brick_fac[i] : 0.0f;
}
#define DSET_BRICK_FACTOR(ds, i) DBLK_BRICK_FACTOR((ds)->dblk, (i))
// True when any sub-brick has a factor other than 0 and 1.
bool THD_dblk_is_scaled(const THD_DATABLOCK *db);
#define DSET_BRICK_FACTOR_ANY(ds) THD_dblk_is_scaled((ds)->dblk)

// Labels, keywords, statistics of sub-brick i (null-safe where arrays may be absent).
inline const char *DBLK_BRICK_LAB(const THD_DATABLOCK *db, int i) {
  return (db->brick_lab != nullptr) ? db->brick_lab[i] : nullptr;
}
#define DSET_BRICK_LAB(ds, i) DBLK_BRICK_LAB((ds)->dblk, (i))
#define DSET_BRICK_LABEL(ds, i) DSET_BRICK_LAB((ds), (i))
inline const char *DBLK_BRICK_KEYWORDS(const THD_DATABLOCK *db, int i) {
  return (db->brick_keywords != nullptr) ? db->brick_keywords[i] : nullptr;
}
#define DSET_BRICK_KEYWORDS(ds, i) DBLK_BRICK_KEYWORDS((ds)->dblk, (i))
inline int DBLK_BRICK_STATCODE(const THD_DATABLOCK *db, int i) {
  return (db->brick_statcode != nullptr) ? db->brick_statcode[i] : 0;
}
#define DSET_BRICK_STATCODE(ds, i) DBLK_BRICK_STATCODE((ds)->dblk, (i))
inline const float *DBLK_BRICK_STATAUX(const THD_DATABLOCK *db, int i) {
  return (db->brick_stataux != nullptr) ? db->brick_stataux[i] : nullptr;
}
#define DSET_BRICK_STATAUX(ds, i) DBLK_BRICK_STATAUX((ds)->dblk, (i))
#define DSET_KEYWORDS(ds) ((ds)->keywords)

// Time axis.
#define DSET_TIMEAXIS(ds) ((ds)->taxis)
#define HAS_TIMEAXIS(ds) (ISVALID_TIMEAXIS((ds)->taxis))
#define DSET_NUM_TIMES(ds) (HAS_TIMEAXIS(ds) ? (ds)->taxis->ntt : 1)
#define DSET_TR(ds) (HAS_TIMEAXIS(ds) ? (ds)->taxis->ttdel : 0.0f)
#define DSET_TIMEORIGIN(ds) (HAS_TIMEAXIS(ds) ? (ds)->taxis->ttorg : 0.0f)
#define DSET_TIMEDURATION(ds) (HAS_TIMEAXIS(ds) ? (ds)->taxis->ttdur : 0.0f)
#define DSET_TIMEUNITS(ds) (HAS_TIMEAXIS(ds) ? (ds)->taxis->units : UNITS_SEC_TYPE)
#define DSET_NUM_TTOFF(ds) (HAS_TIMEAXIS(ds) ? (ds)->taxis->nsl : 0)

// Names and storage.
#define DSET_DISKPTR(ds) ((ds)->dblk->diskptr)
#define DSET_PREFIX(ds) ((ds)->dblk->diskptr->prefix)
#define DSET_DIRNAME(ds) ((ds)->dblk->diskptr->directory_name)
#define DSET_HEADNAME(ds) ((ds)->dblk->diskptr->header_name)
#define DSET_BRIKNAME(ds) ((ds)->dblk->diskptr->brick_name)
#define DSET_FILECODE(ds) ((ds)->dblk->diskptr->filecode)
#define DSET_VIEWCODE(ds) ((ds)->dblk->diskptr->viewcode)
#define DSET_IDCODE(ds) (&((ds)->idcode))
#define DSET_IDCODE_STR(ds) ((ds)->idcode.str)
#define DSET_STORAGE_MODE(ds) ((ds)->dblk->diskptr->storage_mode)
#define DSET_BYTEORDER(ds) ((ds)->dblk->diskptr->byte_order)
#define DSET_IS_BRIK(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_BRICK)
#define DSET_IS_VOLUMES(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_VOLUMES)
#define DSET_IS_ANALYZE(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_ANALYZE)
#define DSET_IS_1D(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_1D)
#define DSET_IS_3D(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_3D)
#define DSET_IS_NIFTI(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_NIFTI)
#define DSET_IS_MPEG(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_MPEG)
#define DSET_IS_ZARL(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_ZARL)
#define DSET_IS_NI_SURF_DSET(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_NI_SURF_DSET)
#define DSET_IS_GIFTI(ds) (DSET_STORAGE_MODE(ds) == STORAGE_BY_GIFTI)
#define DSET_IS_TCAT(ds) ((ds)->tcat_list != nullptr)
#define DSET_IS_MASTERED(ds) ((ds)->dblk->master_count > 0)
#define DSET_ONDISK(ds) (DSET_STORAGE_MODE(ds) != STORAGE_UNDEFINED)

// Memory state.
#define DBLK_LOCKED(db) ((db)->locked != 0)
#define DSET_LOCKED(ds) DBLK_LOCKED((ds)->dblk)
#define DBLK_lock(db) ((db)->locked = ((db)->locked < 1) ? 1 : (db)->locked)
#define DBLK_unlock(db) ((db)->locked = ((db)->locked == 2) ? 2 : 0)
#define DBLK_superlock(db) ((db)->locked = 2)
#define DSET_lock(ds) DBLK_lock((ds)->dblk)
#define DSET_unlock(ds) DBLK_unlock((ds)->dblk)
#define DSET_superlock(ds) DBLK_superlock((ds)->dblk)
#define DSET_MALLOC_TYPE(ds) ((ds)->dblk->malloc_type)

// ---------------------------------------------------------------- kind tables
// Texts of the dataset kinds, views, sub-kinds, orientations and units
// (index by code; out-of-range codes give null from the lookup routines).
extern const char *const DATASET_typestr[4];       // "3DIM_HEAD_ANAT", ...
extern const char *const VIEW_codestr[3];          // "orig", "acpc", "tlrc"
extern const char *const ANAT_typestr[13];         // "Spoiled GRASS", ...
extern const char *const ANAT_prefixstr[13];       // "spgr", ...
extern const char *const FUNC_typestr[12];         // "Intensity", ...
extern const char *const FUNC_prefixstr[12];       // "fim", ...
extern const int ANAT_nvals[13];                   // sub-bricks implied (all 1)
extern const int FUNC_nvals[12];                   // sub-bricks implied
extern const int FUNC_need_stat_aux[12];           // stat_aux parameters needed
extern const char *const ORIENT_shortstr[7];       // "R-L", ..., "GEN"
extern const char *const ORIENT_typestr[7];        // "Right-to-Left", ..., "General"
extern const char *const STORAGE_namestr[17];      // "UNDEFINED", ... by code

// Sub-bricks implied by a dataset kind and sub-kind; 0 when the sub-kind
// lies outside its table.
int THD_implied_nvals(int type, int func_type);
// Stat_aux parameters a functional sub-kind needs (0 outside the table).
int THD_needed_stat_aux(int func_type);
// Parameter count of a statistic code (0 for codes outside 2-10).
int FUNC_need_stat_param(int code);

// For the old functional kinds (type 1 and 3): the sub-brick that carries
// the statistic of a function type (1 for the intensity+threshold and
// intensity+statistic kinds 1-10), or -1 when the type has none.
int THD_func_threshold_subbrick(int func_type);
