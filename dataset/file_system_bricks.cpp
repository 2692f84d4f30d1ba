// Counting sub-bricks that have data, duplicate dataset names, two-sided
// statistic codes.
#include "dataset/file_system.h"

#include <cstring>
#include <string>

#include "image/mri_image.h"
#include "runtime/messages.h"

int THD_count_databricks(THD_DATABLOCK *dblk) {
  if (!ISVALID_DATABLOCK(dblk) || dblk->brick == nullptr) return -1;
  int n = 0;
  // Bounded by both counts, since nvals and the length of the image array may differ.
  for (int i = 0; i < dblk->nvals && i < dblk->brick->num; i++) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, i);
    if (im != nullptr && mri_data_pointer(im) != nullptr) n++;
  }
  return n;
}

int THD_count_potential_databricks(THD_DATABLOCK *dblk) {
  if (!ISVALID_DATABLOCK(dblk) || dblk->brick == nullptr) return -1;
  if (dblk->nvals <= 0) return 0;
  int n = 0;
  for (int i = 0; i < dblk->nvals && i < dblk->brick->num; i++) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, i);
    if (im == nullptr) continue;
    // Unlike THD_count_databricks, this also counts purged images that still have a file name.
    if (im->data != nullptr || (im->fondisk == MRI_PURGED && im->fname != nullptr)) n++;
  }
  return n;
}

// Answers 1 only when each listed sub-brick has data. An empty list or a single bad index gives 0,
// and repeated indices do no harm.
int THD_subset_loaded(THD_3DIM_DATASET *dset, int nlist, const int *list) {
  if (!ISVALID_DSET(dset) || list == nullptr || nlist <= 0) return 0;
  THD_DATABLOCK *db = dset->dblk;
  if (db->brick == nullptr) return 0;
  for (int i = 0; i < nlist; i++) {
    int k = list[i];
    if (k < 0 || k >= db->nvals) return 0;
    if (mri_data_pointer(DBLK_BRICK(db, k)) == nullptr) return 0;
  }
  return 1;
}

int THD_stat_is_two_sided(int code) {
  // Codes outside 2 to 10 give -1, which C treats as true, so callers should compare with 1.
  if (code < 2 || code > 10) return -1;
  return (code == 2 || code == 3 || code == 5) ? 1 : 0;
}

namespace {
bool ends_with(const std::string &s, const char *suf) {
  size_t m = strlen(suf);
  return s.size() >= m && s.compare(s.size() - m, m, suf) == 0;
}
// Header and brick names fold to one stem: "a+orig.HEAD" and "a+orig.BRIK.gz" both become
// "a+orig". A NIfTI name loses only ".gz", so "a.nii.gz" matches "a.nii" but not "a".
std::string fold_dataset_name(const char *nm) {
  std::string s(nm);
  if (ends_with(s, ".BRIK.gz")) return s.substr(0, s.size() - 8);
  if (ends_with(s, ".HEAD") || ends_with(s, ".BRIK")) return s.substr(0, s.size() - 5);
  if (ends_with(s, ".nii.gz")) return s.substr(0, s.size() - 3);
  if (ends_with(s, ".")) return s.substr(0, s.size() - 1);
  return s;
}
}  // namespace

// Compares text only, so two paths to one file count as different. Pairs are counted, not names:
// three equal names give 3.
int THD_check_for_duplicates(int nnames, char **names, int warn) {
  if (names == nullptr || nnames <= 1) return 0;
  int ndup = 0;
  for (int i = 0; i < nnames; i++) {
    if (names[i] == nullptr) continue;
    std::string fi = fold_dataset_name(names[i]);
    for (int j = i + 1; j < nnames; j++) {
      if (names[j] == nullptr) continue;
      if (fi == fold_dataset_name(names[j])) {
        ndup++;
        if (warn & 1) WARNING_message("Datasets '%s' and '%s' are the same?!?", names[i], names[j]);
      }
    }
  }
  return ndup;
}
