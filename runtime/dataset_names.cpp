/*
 * Works on dataset file names as plain text, without touching the disk. One table maps endings to
 * storage modes and a second, wider one lists the endings that can be cut off, so a name such as
 * "a.jpg" has a known ending but no mode. The name editors find the ending through
 * find_filename_extension and build their result in static buffers reused in turn, so a caller
 * copies whatever it must keep. EDIT_strip_view_suffix stands apart and returns heap memory.
 */
#include "runtime/dataset_names.h"

#include <string>

#include <strings.h>

#include <cstring>

#include "runtime/messages.h"

namespace {


constexpr int kNameRoom = THD_MAX_NAME - 1;  // 5,095 characters

// No entry is the tail of another, so at most one can match a name and the order is free. An
// addition such as ".gz" would break that and make the order matter.
const char *const kEndings[30] = {
    ".HEAD", ".BRIK", ".BRIK.gz", ".mnc", ".mri", ".svl", ".1D", ".1D.dset", ".1D.do", ".txt",
    ".3D", ".nii", ".nii.gz", ".nia", ".hdr", ".img", ".mpg", ".mpeg", ".MPG", ".MPEG",
    ".zarl", ".zarl.dset", ".zarl.do", ".gii", ".gii.dset", ".zarl.tract", ".jpg", ".jpeg", ".png", ".heic"};

// Indexed by mode - 2, so the order must follow the storage mode codes: mode 10 reads index 8,
// "NIFTI".
const char *const kModeNames[14] = {"BRIK", "UNDEFINED", "VOLUMES", "ANALYZE", "CTFMRI", "CTFSAM", "1D",
                                    "3D", "NIFTI", "MPEG", "ZARL", "NI_SURF_DSET", "GIFTI", "NI_TRACT"};

// Tests for a view at the very end of s, with the final '.' required when dot is true and refused
// when it is false. The length checks come first so that s + n - 6 or s + n - 5 cannot point
// before the text.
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

// Hands out N buffers in a circle; a text stays intact until N further calls of take(), which then
// empties and reuses its buffer.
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

}  // namespace

bool thd_ends_with(const char *s, const char *suf) {
  if (s == nullptr || suf == nullptr) return false;
  size_t n = strlen(s), m = strlen(suf);
  // The length test must come first, as it keeps s + n - m inside s. An empty suf matches any
  // text.
  return n >= m && memcmp(s + n - m, suf, m) == 0;
}

bool thd_ends_with_ci(const char *s, const char *suf) {
  if (s == nullptr || suf == nullptr) return false;
  size_t n = strlen(s), m = strlen(suf);
  return n >= m && strcasecmp(s + n - m, suf) == 0;
}

int storage_mode_from_filename(const char *fname) {
  if (fname == nullptr || *fname == '\0') return STORAGE_UNDEFINED;
  struct Row { const char *end; int mode; bool ci; };
  // Case is ignored for the two MPEG rows alone: "a.MPG" gives STORAGE_BY_MPEG, while "a.NII"
  // gives STORAGE_UNDEFINED.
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
  // A known ending wins over a view: "a+orig.nii" is NIfTI, and "a+orig" reaches the view test
  // below.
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
  // Endings without a storage mode count as unknown here, so "a.jpg" gives 0 although
  // find_filename_extension recognises it.
  return (m != STORAGE_UNDEFINED && m != STORAGE_BY_BRICK && m != STORAGE_BY_VOLUMES) ? 1 : 0;
}

const char *find_filename_extension(const char *fname) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  size_t n = strlen(fname);
  for (const char *e : kEndings) {
    // The result shares fname's memory and lasts no longer than it does. For "a.nii.gz" it points
    // at ".nii.gz", offset 1.
    if (thd_ends_with(fname, e)) return fname + n - strlen(e);
  }
  return nullptr;
}

const char *without_ornu_filename_extension(const char *fname) {
  static NameRotor<5> rot;
  if (fname == nullptr || *fname == '\0') return nullptr;
  // A buffer is used up even when fname itself is returned below.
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
  // An overlong name comes back from the call above unshortened and would not fit in b, so it is
  // passed on before the copy.
  if (strlen(noext) > static_cast<size_t>(kNameRoom)) return noext;
  strcpy(b, noext);
  size_t n = strlen(b);
  // The ending is already gone, so the view is now last: "s+orig.HEAD" became "s+orig" and is cut
  // to "s". "s+orig." has no known ending and loses six characters here.
  if (ends_view(b, true)) b[n - 6] = '\0';
  else if (ends_view(b, false)) b[n - 5] = '\0';
  return b;
}

const char *modify_ornu_prefix(const char *fname, const char *pre, const char *suf) {
  // A call with a prefix takes two of the nine buffers, so its result outlasts at least three
  // later calls.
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
    // Length of the directory part including its '/', or 0 without one. With pre "x_", "dir/a.nii"
    // has dn = 4 and becomes "dir/x_a.nii".
    size_t dn = sl ? static_cast<size_t>(sl - fname) + 1 : 0;
    memcpy(b, fname, dn);
    b[dn] = '\0';
    strcat(b, pre);
    strcat(b, fname + dn);
    work = b;
    // work now lies in the first buffer, so the suffix step needs another one to copy into;
    // sharing it would overwrite its own source.
    b = rot.take();
  }
  if (suf != nullptr && *suf != '\0') {
    if (strlen(suf) + strlen(work) >= static_cast<size_t>(THD_MAX_NAME)) {
      WARNING_message("Filename too long for modify_ornu_prefix()Returning fname");
      return work;
    }
    // Searched in work, not fname, because the prefix has shifted the ending. With suf "_y",
    // "dir/x_a.nii" becomes "dir/x_a_y.nii".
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

char *EDIT_strip_view_suffix(const char *str) {
  if (str == nullptr) return nullptr;
  std::string s(str);
  // Cuts at the first occurrence anywhere, not just at the end, so "a+orig.HEAD" gives "a" and a
  // view in a directory name cuts there too. The cuts add up: "a+tlrc+orig" shrinks to "a+tlrc",
  // then to "a".
  for (const char *v : {"+orig", "+acpc", "+tlrc"}) {
    size_t p = s.find(v);
    if (p != std::string::npos) s.resize(p);
  }
  // Allocated with malloc so that the caller can release it with free; a failed allocation also
  // gives null.
  char *out = static_cast<char *>(malloc(s.size() + 1));
  if (out == nullptr) return nullptr;
  memcpy(out, s.c_str(), s.size() + 1);
  return out;
}
