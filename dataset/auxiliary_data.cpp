// Per-sub-brick labels, keywords and statistic parameters.
#include "dataset/auxiliary_data.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "runtime/messages.h"

// A datablock without sub-bricks counts as unusable here, so the init and store routines do
// nothing for it.
static bool db_ok(const THD_DATABLOCK *db) { return ISVALID_DATABLOCK(db) && db->nvals > 0; }
static bool idx_ok(const THD_DATABLOCK *db, int k) { return db_ok(db) && k >= 0 && k < db->nvals; }

// Uses malloc because these texts are later released with free. The result is never null, as
// running out of memory stops the program; s must not be null.
static char *dup_text(const char *s) {
  size_t n = strlen(s);
  char *d = static_cast<char *>(malloc(n + 1));
  if (d == nullptr) {
    ORNU_fatal_stop(__func__, "out of memory copying a text");
  }
  memcpy(d, s, n + 1);
  return d;
}

// Zeroed memory gives null pointers and statistic codes of 0. At least one element is requested,
// so a null result can only mean that memory ran out.
template <typename T>
static T *new_array(int n) {
  T *p = static_cast<T *>(calloc((size_t)(n > 0 ? n : 1), sizeof(T)));
  if (p == nullptr) {
    ORNU_fatal_stop(__func__, "out of memory for sub-brick data");
  }
  return p;
}

// n must be the count the array was made with. Callers pass nvals, so nvals must not change while
// these arrays still have their old length.
static void free_texts(char **arr, int n) {
  if (arr == nullptr) return;
  for (int i = 0; i < n; i++) free(arr[i]);
  free(arr);
}

static char *default_label(int k) {
  char buf[32];
  snprintf(buf, sizeof(buf), "#%d", k);
  return dup_text(buf);
}

// Discards all labels already stored and gives every sub-brick its default, such as "#3" for index
// 3.
void THD_init_brick_labels(THD_DATABLOCK *dblk) {
  if (!db_ok(dblk)) return;
  free_texts(dblk->brick_lab, dblk->nvals);
  dblk->brick_lab = new_array<char *>(dblk->nvals);
  for (int k = 0; k < dblk->nvals; k++) dblk->brick_lab[k] = default_label(k);
}

void THD_store_brick_label(THD_DATABLOCK *dblk, int k, const char *str) {
  if (!idx_ok(dblk, k)) return;
  if (dblk->brick_lab == nullptr) THD_init_brick_labels(dblk);
  // The old label is released before str is read, so str must not be that stored label.
  free(dblk->brick_lab[k]);
  if (str == nullptr || str[0] == '\0') {
    dblk->brick_lab[k] = default_label(k);
  } else {
    // Longer labels are cut to THD_MAX_SBLABEL - 1 bytes, leaving one for the terminator; strnlen
    // looks no further than that.
    size_t n = strnlen(str, THD_MAX_SBLABEL - 1);
    char *d = static_cast<char *>(malloc(n + 1));
    if (d == nullptr) {
      ORNU_fatal_stop(__func__, "out of memory for a label");
    }
    memcpy(d, str, n);
    d[n] = '\0';
    dblk->brick_lab[k] = d;
  }
}

void THD_init_brick_keywords(THD_DATABLOCK *dblk) {
  if (!db_ok(dblk)) return;
  free_texts(dblk->brick_keywords, dblk->nvals);
  dblk->brick_keywords = new_array<char *>(dblk->nvals);
  for (int k = 0; k < dblk->nvals; k++) dblk->brick_keywords[k] = dup_text("");
}

void THD_store_brick_keywords(THD_DATABLOCK *dblk, int k, const char *str) {
  if (!idx_ok(dblk, k)) return;
  if (dblk->brick_keywords == nullptr) THD_init_brick_keywords(dblk);
  free(dblk->brick_keywords[k]);
  // Empty keywords are stored as null, whereas the init routine stores empty strings. Readers of
  // the array must accept both.
  dblk->brick_keywords[k] = (str == nullptr || str[0] == '\0') ? nullptr : dup_text(str);
}

void THD_append_brick_keywords(THD_DATABLOCK *dblk, int k, const char *str) {
  if (!idx_ok(dblk, k) || str == nullptr) return;
  if (dblk->brick_keywords == nullptr) THD_init_brick_keywords(dblk);
  char *old = dblk->brick_keywords[k];
  // Storing instead of joining keeps a separator from appearing in front of the first keywords.
  // Otherwise "a" followed by "b" becomes "a ; b".
  if (old == nullptr || old[0] == '\0') {
    THD_store_brick_keywords(dblk, k, str);
    return;
  }
  if (str[0] == '\0') return;
  // The joined text is complete before the old one is freed, because it is built from it.
  std::string s = std::string(old) + " ; " + str;
  free(old);
  dblk->brick_keywords[k] = dup_text(s.c_str());
}

// The two arrays are always made together, with code 0 and no parameters for every sub-brick.
void THD_init_brick_stataux(THD_DATABLOCK *dblk) {
  if (!db_ok(dblk)) return;
  free(dblk->brick_statcode);
  if (dblk->brick_stataux != nullptr) {
    for (int k = 0; k < dblk->nvals; k++) free(dblk->brick_stataux[k]);
    free(dblk->brick_stataux);
  }
  dblk->brick_statcode = new_array<int>(dblk->nvals);
  dblk->brick_stataux = new_array<float *>(dblk->nvals);
}

void THD_store_brick_stataux(THD_DATABLOCK *dblk, int k, int code, int npar, const float *par) {
  if (!idx_ok(dblk, k) || npar < 0) return;
  // If either array is missing both are made anew, which also resets the codes of the other
  // sub-bricks.
  if (dblk->brick_statcode == nullptr || dblk->brick_stataux == nullptr) THD_init_brick_stataux(dblk);
  dblk->brick_statcode[k] = code;
  if (!FUNC_IS_STAT(code)) return;
  free(dblk->brick_stataux[k]);
  dblk->brick_stataux[k] = nullptr;
  int need = FUNC_need_stat_param(code);
  if (need <= 0) return;
  // The stored array always has exactly the length the code calls for, so it can later be read
  // without keeping a count. If 2 are needed, one given value is followed by 0, and of three given
  // values the last is ignored.
  float *p = new_array<float>(need);
  int nuse = (npar < need) ? npar : need;
  for (int i = 0; i < nuse; i++) p[i] = (par != nullptr) ? par[i] : 0.0f;
  dblk->brick_stataux[k] = p;
}

// The dataset keywords live in the dataset's kill list, so that deleting
// the dataset frees them.
static void set_dset_keywords(THD_3DIM_DATASET *dset, char *text) {
  // Keywords not found on the kill list are freed directly, so the old text is released exactly
  // once either way.
  if (dset->keywords != nullptr && !THD_kill_one(&dset->kill_list, dset->keywords)) free(dset->keywords);
  dset->keywords = text;
  if (text != nullptr) THD_kill_add(&dset->kill_list, text);
}

void THD_store_dset_keywords(THD_3DIM_DATASET *dset, const char *str) {
  if (!ISVALID_DSET(dset)) return;
  // The copy is made before the old keywords are released, so str may even be the dataset's
  // current keywords.
  set_dset_keywords(dset, (str == nullptr || str[0] == '\0') ? nullptr : dup_text(str));
}

void THD_append_dset_keywords(THD_3DIM_DATASET *dset, const char *str) {
  if (!ISVALID_DSET(dset) || str == nullptr) return;
  if (dset->keywords == nullptr || dset->keywords[0] == '\0') {
    THD_store_dset_keywords(dset, str);
    return;
  }
  if (str[0] == '\0') return;
  std::string s = std::string(dset->keywords) + " ; " + str;
  set_dset_keywords(dset, dup_text(s.c_str()));
}

int THD_text_contains(const char *text, const char *pattern) {
  // An empty pattern counts as not found, although strstr alone would report a match.
  if (text == nullptr || pattern == nullptr || text[0] == '\0' || pattern[0] == '\0') return 0;
  return strstr(text, pattern) != nullptr;
}

// Must run while nvals still has the value the arrays were made with. The pointers are set to
// null, so a second call is harmless and a later store creates fresh arrays. The node list is left
// alone.
void THD_free_datablock_auxdata(THD_DATABLOCK *dblk) {
  if (!ISVALID_DATABLOCK(dblk)) return;
  free_texts(dblk->brick_lab, dblk->nvals);
  dblk->brick_lab = nullptr;
  free_texts(dblk->brick_keywords, dblk->nvals);
  dblk->brick_keywords = nullptr;
  free(dblk->brick_statcode);
  dblk->brick_statcode = nullptr;
  if (dblk->brick_stataux != nullptr) {
    for (int k = 0; k < dblk->nvals; k++) free(dblk->brick_stataux[k]);
    free(dblk->brick_stataux);
  }
  dblk->brick_stataux = nullptr;
}

// dst is emptied first, so it must not be the same datablock as src, and with an invalid src it
// simply stays empty. Only the sub-bricks both have are copied: from 3 to 5, the last two keep
// labels "#3" and "#4", empty keywords and code 0.
void THD_copy_datablock_auxdata(const THD_DATABLOCK *src, THD_DATABLOCK *dst) {
  if (!ISVALID_DATABLOCK(dst)) return;
  THD_free_datablock_auxdata(dst);
  if (!ISVALID_DATABLOCK(src)) return;
  int n = (src->nvals < dst->nvals) ? src->nvals : dst->nvals;
  if (src->brick_lab != nullptr) {
    THD_init_brick_labels(dst);
    for (int i = 0; i < n; i++) THD_store_brick_label(dst, i, src->brick_lab[i]);
  }
  if (src->brick_keywords != nullptr) {
    THD_init_brick_keywords(dst);
    for (int i = 0; i < n; i++) THD_store_brick_keywords(dst, i, src->brick_keywords[i]);
  }
  if (src->brick_statcode != nullptr) {
    THD_init_brick_stataux(dst);
    for (int i = 0; i < n; i++) {
      int code = src->brick_statcode[i];
      const float *par = (src->brick_stataux != nullptr) ? src->brick_stataux[i] : nullptr;
      // With no parameters in the source, a count of 0 is passed and the store fills in zeros
      // where the code needs parameters.
      THD_store_brick_stataux(dst, i, code, par != nullptr ? FUNC_need_stat_param(code) : 0, par);
    }
  }
  // The node list is copied only for these two storage modes. Its length follows the source's node
  // count and has nothing to do with nvals.
  if (src->diskptr != nullptr &&
      (src->diskptr->storage_mode == STORAGE_BY_NI_SURF_DSET ||
       src->diskptr->storage_mode == STORAGE_BY_GIFTI) &&
      src->node_list != nullptr && src->nnodes > 0) {
    free(dst->node_list);
    dst->node_list = new_array<int>(src->nnodes);
    memcpy(dst->node_list, src->node_list, sizeof(int) * (size_t)src->nnodes);
    dst->nnodes = src->nnodes;
  }
}

void THD_set_brick_voxel_sizes(THD_3DIM_DATASET *dset, int k) {
  // The index is checked against the number of images actually in the array rather than nvals, so
  // a sub-brick without an image is passed over quietly.
  if (dset == nullptr || dset->dblk == nullptr || dset->dblk->brick == nullptr ||
      dset->daxes == nullptr || k < 0 || k >= dset->dblk->brick->num)
    return;
  MRI_IMAGE *im = DSET_BRICK(dset, k);
  if (im == nullptr) return;
  // Axis steps can be negative, but the image gets their size only: a step of -3 is stored as 3.
  im->dx = fabsf(dset->daxes->xxdel);
  im->dy = fabsf(dset->daxes->yydel);
  im->dz = fabsf(dset->daxes->zzdel);
}

void THD_set_all_brick_voxel_sizes(THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset)) return;
  for (int k = 0; k < dset->dblk->nvals; k++) THD_set_brick_voxel_sizes(dset, k);
}
