#include "dataset/file_names.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "dataset/template_spaces.h"
#include "dataset/edit_items.h"
#include "dataset/compression.h"
#include "dataset/disk_internal.h"
#include "dataset/file_system.h"
#include "markup/ni_uniq.h"
#include "runtime/messages.h"

namespace {

constexpr int kNameRoom = THD_MAX_NAME - 1;  // 5,095 characters

const char *const kEndings[30] = {
    ".HEAD", ".BRIK", ".BRIK.gz", ".mnc", ".mri", ".svl", ".1D", ".1D.dset", ".1D.do", ".txt",
    ".3D", ".nii", ".nii.gz", ".nia", ".hdr", ".img", ".mpg", ".mpeg", ".MPG", ".MPEG",
    ".zarl", ".zarl.dset", ".zarl.do", ".gii", ".gii.dset", ".zarl.tract", ".jpg", ".jpeg", ".png", ".heic"};

const char *const kViewCodes[4] = {"orig", "acpc", "tlrc", "rgst"};

const char *const kModeNames[14] = {"BRIK", "UNDEFINED", "VOLUMES", "ANALYZE", "CTFMRI", "CTFSAM", "1D",
                                    "3D", "NIFTI", "MPEG", "ZARL", "NI_SURF_DSET", "GIFTI", "NI_TRACT"};

bool prefix_alone_mode(int m) {
  return m == STORAGE_BY_1D || m == STORAGE_BY_NIFTI || m == STORAGE_BY_NI_SURF_DSET || m == STORAGE_BY_GIFTI ||
         m == STORAGE_BY_NI_TRACT;
}

bool ends_view(const char *s, bool dot) {
  size_t n = strlen(s);
  if (dot) {
    if (n < 6 || s[n - 1] != '.') return false;
    return strncmp(s + n - 6, "+orig.", 6) == 0 || strncmp(s + n - 6, "+acpc.", 6) == 0 ||
           strncmp(s + n - 6, "+tlrc.", 6) == 0;
  }
  if (n < 5 || s[n - 1] == '.') return false;
  return strcmp(s + n - 5, "+orig") == 0 || strcmp(s + n - 5, "+acpc") == 0 || strcmp(s + n - 5, "+tlrc") == 0;
}

template <int N> struct NameRotor {
  char buf[N][THD_MAX_NAME + 1];
  int next = 0;
  char *take() {
    char *b = buf[next];
    next = (next + 1) % N;
    b[0] = '\0';
    return b;
  }
};

void copy_cut(char *dst, const char *src, size_t room) {
  size_t n = strlen(src);
  if (n > room) n = room;
  memmove(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

int storage_mode_from_filename(const char *fname) {
  if (fname == nullptr || *fname == '\0') return STORAGE_UNDEFINED;
  struct Row { const char *end; int mode; bool ci; };
  static const Row rows[] = {
      {".HEAD", STORAGE_BY_BRICK, false}, {".BRIK", STORAGE_BY_BRICK, false}, {".BRIK.gz", STORAGE_BY_BRICK, false},
      {".mri", STORAGE_BY_CTFMRI, false}, {".svl", STORAGE_BY_CTFSAM, false}, {".1D", STORAGE_BY_1D, false},
      {".1D.dset", STORAGE_BY_1D, false}, {".3D", STORAGE_BY_3D, false}, {".nii", STORAGE_BY_NIFTI, false},
      {".nii.gz", STORAGE_BY_NIFTI, false}, {".nia", STORAGE_BY_NIFTI, false}, {".hdr", STORAGE_BY_NIFTI, false},
      {".img", STORAGE_BY_NIFTI, false}, {".mpg", STORAGE_BY_MPEG, true}, {".mpeg", STORAGE_BY_MPEG, true},
      {".zarl", STORAGE_BY_ZARL, false}, {".zarl.dset", STORAGE_BY_NI_SURF_DSET, false},
      {".gii", STORAGE_BY_GIFTI, false}, {".gii.dset", STORAGE_BY_GIFTI, false},
      {".tract.dset", STORAGE_BY_NI_TRACT, false}};
  for (const Row &r : rows) {
    if (r.ci ? thd_ends_with_ci(fname, r.end) : thd_ends_with(fname, r.end)) return r.mode;
  }
  return STORAGE_UNDEFINED;
}

int storage_mode_from_prefix(const char *fname) {
  if (fname == nullptr || *fname == '\0') return STORAGE_UNDEFINED;
  int m = storage_mode_from_filename(fname);
  if (m != STORAGE_UNDEFINED) return m;
  if (ends_view(fname, true) || ends_view(fname, false)) return STORAGE_BY_BRICK;
  return STORAGE_UNDEFINED;
}

const char *storage_mode_name(int mode) {
  if (mode >= 2 && mode <= 15) return kModeNames[mode - 2];
  return "UNDEFINED";
}

int is_surface_storage_mode(int mode) {
  return (mode == STORAGE_BY_1D || mode == STORAGE_BY_3D || mode == STORAGE_BY_ZARL ||
          mode == STORAGE_BY_NI_SURF_DSET || mode == STORAGE_BY_GIFTI) ? 1 : 0;
}

int has_writable_extension(int mode) {
  switch (mode) {
    case STORAGE_BY_BRICK: case STORAGE_BY_VOLUMES: case STORAGE_BY_1D: case STORAGE_BY_3D:
    case STORAGE_BY_NIFTI: case STORAGE_BY_ZARL: case STORAGE_BY_NI_SURF_DSET: case STORAGE_BY_GIFTI:
    case STORAGE_BY_NI_TRACT:
      return 1;
  }
  return 0;
}

int has_known_non_ornu_extension(const char *fname) {
  int m = storage_mode_from_filename(fname);
  return (m != STORAGE_UNDEFINED && m != STORAGE_BY_BRICK && m != STORAGE_BY_VOLUMES) ? 1 : 0;
}

const char *find_filename_extension(const char *fname) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  size_t n = strlen(fname);
  for (const char *e : kEndings) {
    if (thd_ends_with(fname, e)) return fname + n - strlen(e);
  }
  return nullptr;
}

const char *without_ornu_filename_extension(const char *fname) {
  static NameRotor<5> rot;
  if (fname == nullptr || *fname == '\0') return nullptr;
  char *b = rot.take();
  if (strlen(fname) > static_cast<size_t>(kNameRoom)) {
    WARNING_message("Filename too long for without_ornu_filename_extension()Returning fname");
    return fname;
  }
  const char *ext = find_filename_extension(fname);
  if (ext == nullptr) return fname;
  size_t m = static_cast<size_t>(ext - fname);
  memcpy(b, fname, m);
  b[m] = '\0';
  return b;
}

const char *without_ornu_filename_view_and_extension(const char *fname) {
  static NameRotor<5> rot;
  if (fname == nullptr || *fname == '\0') return nullptr;
  char *b = rot.take();
  const char *noext = without_ornu_filename_extension(fname);
  if (strlen(noext) > static_cast<size_t>(kNameRoom)) return noext;
  strcpy(b, noext);
  size_t n = strlen(b);
  if (ends_view(b, true)) b[n - 6] = '\0';
  else if (ends_view(b, false)) b[n - 5] = '\0';
  return b;
}

const char *modify_ornu_prefix(const char *fname, const char *pre, const char *suf) {
  static NameRotor<9> rot;
  if (fname == nullptr || *fname == '\0') return nullptr;
  if (pre == nullptr && suf == nullptr) return fname;
  char *b = rot.take();
  const char *work = fname;
  if (pre != nullptr && *pre != '\0') {
    if (strlen(pre) + strlen(fname) > static_cast<size_t>(kNameRoom)) {
      WARNING_message("Filename too long for modify_ornu_prefix()Returning fname");
      return fname;
    }
    const char *sl = strrchr(fname, '/');
    size_t dn = sl ? static_cast<size_t>(sl - fname) + 1 : 0;
    memcpy(b, fname, dn);
    b[dn] = '\0';
    strcat(b, pre);
    strcat(b, fname + dn);
    work = b;
    b = rot.take();
  }
  if (suf != nullptr && *suf != '\0') {
    if (strlen(suf) + strlen(work) >= static_cast<size_t>(THD_MAX_NAME)) {
      WARNING_message("Filename too long for modify_ornu_prefix()Returning fname");
      return work;
    }
    const char *ext = find_filename_extension(work);
    if (ext != nullptr) {
      size_t m = static_cast<size_t>(ext - work);
      memcpy(b, work, m);
      b[m] = '\0';
      strcat(b, suf);
      strcat(b, ext);
    } else {
      strcpy(b, work);
      strcat(b, suf);
    }
    return b;
  }
  return work;
}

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
      if (prefixname[0] == '/') dir = part;
      else dir += part;
      prefix = sl + 1;
    } else {
      prefix = prefixname;
    }
    if (prefix.size() > THD_MAX_PREFIX - 1) prefix.resize(THD_MAX_PREFIX - 1);
  }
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
    set_filecode = false;
  }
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
      std::string nb = dk->brick_name;
      set_prefix(dset, nb.c_str());
    }
    return changed;
  }
  if (!THD_is_file(dk->header_name)) return 0;
  std::string base = pfx.substr(0, 995);
  char sfx[8];
  for (int k = 0; next_suffix(k, sfx); k++) {
    std::string cand = base + sfx;
    set_prefix(dset, cand.c_str());
    if (!THD_is_file(dk->header_name)) return 1;
  }
  char id[64];
  UNIQ_idcode_fill(id);
  std::string cand = pfx.substr(0, 965) + "_" + id;
  set_prefix(dset, cand.c_str());
  return 1;
}

