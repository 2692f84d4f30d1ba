/*
 * Forms the directory, prefix, header and brick names of a disk pointer and finds output names
 * that are not yet taken. The name former splits the prefix argument into directory and prefix,
 * adds the view code where the storage mode wants one, and derives both file names from the
 * result. The prefix search sets a candidate through the dataset editor, then tests the recomputed
 * file name on disk, so it depends on that recomputation after each edit.
 */
#include "dataset/file_names.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "dataset/template_spaces.h"
#include "dataset/editing/edit_items.h"
#include "dataset/compression.h"
#include "dataset/disk_internal.h"
#include "dataset/file_system.h"
#include "runtime/ni_uniq.h"
#include "runtime/messages.h"

namespace {

constexpr int kNameRoom = THD_MAX_NAME - 1;  // 5,095 characters

const char *const kViewCodes[4] = {"orig", "acpc", "tlrc", "rgst"};

// In these modes the prefix already is the whole file name, so no view code, .HEAD or .BRIK is
// added.
bool prefix_alone_mode(int m) {
  return m == STORAGE_BY_1D || m == STORAGE_BY_NIFTI || m == STORAGE_BY_NI_SURF_DSET || m == STORAGE_BY_GIFTI ||
         m == STORAGE_BY_NI_TRACT;
}

// The destination needs room + 1 bytes. memmove is used because the source may overlap it, as when
// a disk pointer's own name is passed back in.
void copy_cut(char *dst, const char *src, size_t room) {
  size_t n = strlen(src);
  if (n > room) n = room;
  memmove(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

const char *THD_view_code(int view) {
  if (view < 0 || view >= get_nspaces() || view > 3) return nullptr;
  return kViewCodes[view];
}

void THD_init_diskptr_names(THD_DISKPTR *dkptr, const char *dirname, const char *headname,
                            const char *prefixname, int view_type, int do_brick) {
  if (!ISVALID_DISKPTR(dkptr)) return;
  std::string dir;
  if (dirname != nullptr && *dirname != '\0') {
    dir.assign(dirname, strnlen(dirname, 5093));
    if (dir.back() != '/') dir += '/';
  }
  std::string prefix;
  if (prefixname != nullptr && *prefixname != '\0') {
    const char *sl = strrchr(prefixname, '/');
    if (sl != nullptr) {
      std::string part(prefixname, static_cast<size_t>(sl - prefixname) + 1);
      // An absolute path in the prefix replaces the directory, and a relative one extends it:
      // "data/" with prefix "sub/run1" gives directory "data/sub/" and prefix "run1".
      if (prefixname[0] == '/') dir = part;
      else dir += part;
      prefix = sl + 1;
    } else {
      prefix = prefixname;
    }
    if (prefix.size() > THD_MAX_PREFIX - 1) prefix.resize(THD_MAX_PREFIX - 1);
  }
  // With no directory from either argument, the stored directory name stays and still leads the
  // file names below.
  if (!dir.empty()) {
    if (dir.back() != '/') dir += '/';
    copy_cut(dkptr->directory_name, dir.c_str(), kNameRoom);
  }
  const char *vc = THD_view_code(view_type);
  bool set_filecode = true;
  if (vc != nullptr) {
    THD_STRCPY(dkptr->viewcode, vc);
    if (!prefix.empty()) THD_STRCPY(dkptr->prefix, prefix.c_str());
  } else if (!prefix.empty()) {
    THD_STRCPY(dkptr->prefix, prefix.c_str());
  } else {
    // With neither a view code nor a prefix, the old file code is kept and the names are rebuilt
    // from it.
    set_filecode = false;
  }
  // The storage mode must be set before the call, since it decides the shape of the names. Prefix
  // "run1" in view "orig" gives "run1+orig.HEAD" in the modes that are not prefix-alone.
  const bool alone = prefix_alone_mode(dkptr->storage_mode);
  if (set_filecode) {
    if (alone)
      THD_STRCPY(dkptr->filecode, dkptr->prefix);
    else
      snprintf(dkptr->filecode, sizeof dkptr->filecode, "%s+%s", dkptr->prefix, dkptr->viewcode);
  }
  const std::string base = std::string(dkptr->directory_name) + dkptr->filecode;
  if (headname != nullptr && *headname != '\0') {
    copy_cut(dkptr->header_name, headname, kNameRoom);
  } else {
    copy_cut(dkptr->header_name, (alone ? base : base + ".HEAD").c_str(), kNameRoom);
  }
  if (do_brick) copy_cut(dkptr->brick_name, (alone ? base : base + ".BRIK").c_str(), kNameRoom);
}

// Sets the dataset's prefix (recomputing its file names).
static void set_prefix(THD_3DIM_DATASET *dset, const char *prefix) {
  EDIT_dset_items(dset, EKV_prefix, prefix, EKV_none);
}

static bool next_suffix(int k, char *out) {
  // k runs 0..6083: digit fastest, then second letter, then first letter
  if (k < 0 || k >= 26 * 26 * 9) return false;
  // For k = 10 the digit index is 1, the second letter index 1 and the first 0, which gives
  // "_AB2".
  int d = k % 9, l2 = (k / 9) % 26, l1 = k / (9 * 26);
  sprintf(out, "_%c%c%d", 'A' + l1, 'A' + l2, d + 1);
  return true;
}

int THD_deconflict_filename(char *fname) {
  if (!THD_is_file(fname)) return 0;
  std::string name(fname), ending;
  size_t n = name.size();
  if (n >= 4 && name.compare(n - 4, 4, ".nii") == 0) ending = ".nii";
  else if (n >= 7 && name.compare(n - 7, 7, ".nii.gz") == 0) ending = ".nii.gz";
  else if (n >= 4 && name.compare(n - 4, 4, ".hdr") == 0) ending = ".hdr";
  // The suffix goes before the ending so that the file type stays readable from the name:
  // "run.nii" becomes "run_AA1.nii".
  std::string stem = name.substr(0, n - ending.size());
  char sfx[8];
  for (int k = 0; next_suffix(k, sfx); k++) {
    std::string cand = stem + sfx + ending;
    if (cand.size() > static_cast<size_t>(kNameRoom)) break;
    if (!THD_is_file(cand.c_str())) {
      strcpy(fname, cand.c_str());
      return 1;
    }
  }
  char id[64];
  UNIQ_idcode_fill(id);
  // Leaves 44 of the 5,095 characters for the underscore, the identifier and the ending.
  if (stem.size() > 5051) stem.resize(5051);
  std::string cand = stem + "_" + id + ending;
  copy_cut(fname, cand.c_str(), kNameRoom);
  return 1;
}

int THD_deconflict_prefix(THD_3DIM_DATASET *dset) {
  if (dset == nullptr || dset->type > LAST_3DIM_TYPE || dset->view_type < 0 || dset->view_type >= get_nspaces() ||
      !ISVALID_DATABLOCK(dset->dblk))
    return 0;
  THD_DISKPTR *dk = dset->dblk->diskptr;
  std::string pfx = ISVALID_DISKPTR(dk) ? dk->prefix : "";
  if (!ISVALID_DISKPTR(dk)) return 0;
  size_t n = pfx.size();
  bool niftiish = (n >= 4 && (pfx.compare(n - 4, 4, ".nii") == 0 || pfx.compare(n - 4, 4, ".hdr") == 0)) ||
                  (n >= 7 && pfx.compare(n - 7, 7, ".nii.gz") == 0);
  if (niftiish) {
    set_prefix(dset, pfx.c_str());
    int changed = THD_deconflict_filename(dk->brick_name);
    if (changed) {
      // Copied first, because the edit that receives this name also rewrites the field it came
      // from.
      std::string nb = dk->brick_name;
      set_prefix(dset, nb.c_str());
    }
    return changed;
  }
  if (!THD_is_file(dk->header_name)) return 0;
  // 995 characters plus a four-character suffix make 999. The base comes from the saved prefix, so
  // suffixes do not pile up from one try to the next.
  std::string base = pfx.substr(0, 995);
  char sfx[8];
  for (int k = 0; next_suffix(k, sfx); k++) {
    std::string cand = base + sfx;
    // The candidate must be set before the test, which reads the header name formed from it. The
    // first free one simply stays in the dataset.
    set_prefix(dset, cand.c_str());
    if (!THD_is_file(dk->header_name)) return 1;
  }
  char id[64];
  UNIQ_idcode_fill(id);
  std::string cand = pfx.substr(0, 965) + "_" + id;
  set_prefix(dset, cand.c_str());
  return 1;
}

