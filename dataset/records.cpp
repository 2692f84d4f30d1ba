// Kill lists, bounded copies, validity and the kind-code tables of the
// dataset records.
#include "dataset/records.h"

#include "dataset/template_spaces.h"

#include <cstdlib>
#include <cstring>
#include "runtime/messages.h"

// ---------------------------------------------------------------- kill list
void THD_kill_init(KILL_list *kl) {
  if (kl == nullptr) return;
  kl->num = 0;
  kl->nalloc = KILL_LIST_STEP;
  kl->kill = static_cast<void **>(calloc(KILL_LIST_STEP, sizeof(void *)));
  if (kl->kill == nullptr) {
    ORNU_fatal_stop(__func__, "out of memory for a kill list");
  }
}

// Duplicates are not detected: a pointer added twice would be freed twice by THD_kill_all.
void THD_kill_add(KILL_list *kl, void *p) {
  if (kl == nullptr || p == nullptr) return;
  // A null array also leads here, so a zero-filled or emptied list works without THD_kill_init:
  // realloc of null allocates. A full list of 32 grows to 64.
  if (kl->num >= kl->nalloc || kl->kill == nullptr) {
    int nnew = kl->nalloc + KILL_LIST_STEP;
    if (nnew < kl->num + 1) nnew = kl->num + KILL_LIST_STEP;
    void **nk = static_cast<void **>(realloc(kl->kill, sizeof(void *) * (size_t)nnew));
    if (nk == nullptr) {
      ORNU_fatal_stop(__func__, "out of memory for a kill list");
    }
    // realloc leaves the added slots undefined, so they are set to null.
    for (int i = kl->nalloc; i < nnew; i++) nk[i] = nullptr;
    kl->kill = nk;
    kl->nalloc = nnew;
  }
  kl->kill[kl->num++] = p;
}

// Returns the first matching slot or -1. A null p never matches, so slots cleared by THD_kill_one
// are not found.
static int kill_find(const KILL_list *kl, const void *p) {
  if (kl == nullptr || p == nullptr || kl->kill == nullptr) return -1;
  for (int i = 0; i < kl->num; i++)
    if (kl->kill[i] == p) return i;
  return -1;
}

int THD_kill_one(KILL_list *kl, void *p) {
  int i = kill_find(kl, p);
  if (i < 0) return 0;
  free(kl->kill[i]);
  // The slot stays in place and num is unchanged. The null keeps THD_kill_all from freeing the
  // block again, since free ignores null.
  kl->kill[i] = nullptr;
  return 1;
}

void THD_kill_replace(KILL_list *kl, void *old_p, void *new_p) {
  if (kl == nullptr) return;
  int i = kill_find(kl, old_p);
  if (i >= 0) {
    // old_p is not freed, which suits a block that realloc has moved. A null new_p just drops the
    // entry from the list.
    kl->kill[i] = new_p;
  } else {
    THD_kill_add(kl, new_p);
  }
}

int THD_kill_contains(const KILL_list *kl, const void *p) { return kill_find(kl, p) >= 0; }

void THD_kill_all(KILL_list *kl) {
  if (kl == nullptr) return;
  if (kl->kill != nullptr) {
    for (int i = 0; i < kl->num; i++) free(kl->kill[i]);
    free(kl->kill);
  }
  // The list is left as an empty one that THD_kill_add can fill again.
  kl->kill = nullptr;
  kl->num = kl->nalloc = 0;
}

// ---------------------------------------------------------------- helpers
void THD_strlcpy(char *dst, const char *src, size_t size) {
  if (dst == nullptr || size < 1) return;
  if (src == nullptr) {
    dst[0] = '\0';
    return;
  }
  // At most size - 1 bytes of src are examined, and memmove allows src and dst to overlap. With
  // size 5, "talairach" is stored as "tala".
  size_t n = strnlen(src, size - 1);
  memmove(dst, src, n);
  dst[n] = '\0';
}

bool ISVALID_DSET(const THD_3DIM_DATASET *ds) {
  // The upper limit for the view comes from get_nspaces(), not from LAST_VIEW_TYPE. The null test
  // must stay first, as the later terms read ds.
  return ds != nullptr && ds->type >= 0 && ds->type <= LAST_3DIM_TYPE && ds->view_type >= 0 &&
         ds->view_type < get_nspaces() && ISVALID_DATABLOCK(ds->dblk);
}

bool THD_dblk_is_scaled(const THD_DATABLOCK *db) {
  if (!ISVALID_DATABLOCK(db) || db->brick_fac == nullptr) return false;
  for (int i = 0; i < db->nvals; i++) {
    float f = db->brick_fac[i];
    // Factors 0 (unscaled) and 1 both leave the stored values unchanged, so neither counts as
    // scaling.
    if (f != 0.0f && f != 1.0f) return true;
  }
  return false;
}

// ---------------------------------------------------------------- tables
const char *const DATASET_typestr[4] = {"3DIM_HEAD_ANAT", "3DIM_HEAD_FUNC", "3DIM_GEN_ANAT",
                                        "3DIM_GEN_FUNC"};
const char *const VIEW_codestr[3] = {"orig", "acpc", "tlrc"};
const char *const ANAT_typestr[13] = {"Spoiled GRASS", "Fast Spin Echo", "Echo Planar",
                                      "MRI Anatomy",   "CT Scan",        "SPECT Anatomy",
                                      "PET Anatomy",   "MR Angiography", "B-field Map",
                                      "Diffusion Map", "Other MRI",      "Anat Bucket",
                                      "Mapped Color"};
const char *const ANAT_prefixstr[13] = {"spgr", "fse",  "epan", "anat", "ct",   "spct", "pet",
                                        "mra",  "bmap", "diff", "omri", "abuc", "mapc"};
const char *const FUNC_typestr[12] = {"Intensity",    "Inten+Thr",   "Inten+Cor",
                                      "Inten+Ttest",  "Inten+Ftest", "Inten+Ztest",
                                      "Inten+ChiSq",  "Inten+Beta",  "Inten+Binom",
                                      "Inten+Gamma",  "Inten+Poisson", "Func-Bucket"};
const char *const FUNC_prefixstr[12] = {"fim",  "fith", "fico", "fitt", "fift", "fizt",
                                        "fict", "fibt", "fibn", "figt", "fipt", "fbuc"};
const int ANAT_nvals[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int FUNC_nvals[12] = {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1};
// Indexed by functional sub-kind. Entries 2-10 also serve as parameter counts for the
// per-sub-brick statistic codes, so the order must match both uses: correlation (2) needs 3, F (4)
// needs 2.
const int FUNC_need_stat_aux[12] = {0, 0, 3, 1, 2, 0, 1, 2, 2, 2, 1, 0};
// The order follows the orientation codes, with each even code and the next odd one being opposite
// senses of one axis.
const char *const ORIENT_shortstr[7] = {"R-L", "L-R", "P-A", "A-P", "I-S", "S-I", "GEN"};
const char *const ORIENT_typestr[7] = {"Right-to-Left",         "Left-to-Right",
                                       "Posterior-to-Anterior", "Anterior-to-Posterior",
                                       "Inferior-to-Superior",  "Superior-to-Inferior",
                                       "General"};
const char *const STORAGE_namestr[17] = {
    "UNDEFINED", "UNDEFINED", "BRIK",     "UNDEFINED", "VOLUMES",      "ANALYZE",
    "CTFMRI",    "CTFSAM",    "1D",       "3D",        "NIFTI",        "MPEG",
    "ZARL",      "NI_SURF_DSET", "GIFTI", "NI_TRACT",  "UNDEFINED"};

int THD_implied_nvals(int type, int func_type) {
  // The same func_type can be valid for one family alone: 12 gives 1 for an anatomical kind, but 0
  // for a functional kind, whose table ends at 11.
  if (ISANATTYPE(type)) return (func_type >= 0 && func_type <= LAST_ANAT_TYPE) ? ANAT_nvals[func_type] : 0;
  if (ISFUNCTYPE(type)) return (func_type >= 0 && func_type <= LAST_FUNC_TYPE) ? FUNC_nvals[func_type] : 0;
  return 0;
}

int THD_needed_stat_aux(int func_type) {
  return (func_type >= 0 && func_type <= LAST_FUNC_TYPE) ? FUNC_need_stat_aux[func_type] : 0;
}

// Reads the same table as THD_needed_stat_aux but accepts just the statistic codes, so both agree
// on 2-10.
int FUNC_need_stat_param(int code) {
  return (code >= FIRST_STAT_TYPE && code <= LAST_STAT_TYPE) ? FUNC_need_stat_aux[code] : 0;
}

int THD_func_threshold_subbrick(int func_type) {
  // Types 1-10 keep their statistic in sub-brick 1, next to the intensity in 0. Type 0 has none,
  // and a bucket (11) has no fixed place for one, so both give -1.
  return (func_type >= FUNC_THR_TYPE && func_type <= LAST_STAT_TYPE) ? 1 : -1;
}
