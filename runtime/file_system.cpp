/*
 * Answers questions about files through stat and its relatives, takes paths apart, builds per-user
 * directory names and judges file names. Most tests go through stat_of, so a null, empty or
 * unreachable name gives a plain negative result. Built texts live in static buffers that later
 * calls reuse; the caller must not free them. The directory makers work in a chain: a name builder
 * supplies the text, THD_mkdir_path has THD_filename_is_safe vet it and then creates it level by
 * level, and a null result means there is no directory to use.
 */
#include "runtime/file_system.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include "runtime/environ.h"
#include "runtime/messages.h"

namespace {

bool empty_name(const char *s) { return s == nullptr || *s == '\0'; }

// Follows links, so a dangling link counts as missing. st is filled only when the result is true,
// which is why callers test this before reading a field.
bool stat_of(const char *name, struct stat &st) {
  return !empty_name(name) && stat(name, &st) == 0;
}

// Copies src into one of a helper's rotating buffers (cleared first).
template <int N, int L> struct Rotor {
  // A text handed out survives the next N - 1 calls of take() and is overwritten by the Nth: with
  // N = 3, the fourth call gets the first buffer again.
  char buf[N][L];
  int next = 0;
  char *take() {
    char *b = buf[next];
    next = (next + 1) % N;
    // Clearing the first byte is enough to make an empty string, which a helper can return at once
    // when it fails.
    b[0] = '\0';
    return b;
  }
};

}  // namespace

int THD_path_exists(const char *name) {
  struct stat st;
  return stat_of(name, st) ? 1 : 0;
}
int THD_name_exists(const char *name) {
  struct stat st;
  return !empty_name(name) && lstat(name, &st) == 0 ? 1 : 0;
}
int THD_is_file(const char *name) {
  struct stat st;
  return stat_of(name, st) && S_ISREG(st.st_mode) ? 1 : 0;
}
int THD_is_directory(const char *name) {
  struct stat st;
  return stat_of(name, st) && S_ISDIR(st.st_mode) ? 1 : 0;
}
int THD_is_fifo(const char *name) {
  struct stat st;
  return stat_of(name, st) && S_ISFIFO(st.st_mode) ? 1 : 0;
}
int THD_is_symlink(const char *name) {
  if (empty_name(name)) return 0;
  char buf[32];
  // readlink fails on anything but a link, so a positive count settles it; a target longer than
  // the buffer is merely cut.
  return readlink(name, buf, sizeof buf) > 0 ? 1 : 0;
}
int THD_is_executable(const char *name) {
  struct stat st;
  if (!stat_of(name, st)) return 0;
  // Decided from the mode bits: execute permission for others is enough for anyone, while the
  // owner's bit counts only if the real user id owns the file.
  if (st.st_mode & S_IXOTH) return 1;
  if (getuid() == st.st_uid && (st.st_mode & S_IXUSR)) return 1;
  return 0;
}
int THD_same_file(const char *a, const char *b) {
  struct stat sa, sb;
  if (a == nullptr || b == nullptr) return -1;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return -1;
  // Inode numbers are unique only within one device, so both values must agree. Two hard links to
  // one file give 1.
  return (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) ? 1 : 0;
}
int THD_name_is_empty(const char *s) { return empty_name(s) ? 1 : 0; }
int THD_has_slash(const char *s) { return (s != nullptr && strchr(s, '/') != nullptr) ? 1 : 0; }

int64_t THD_filesize(const char *name) {
  struct stat st;
  // 0 stands for an empty file as well as for a missing one.
  return stat_of(name, st) ? static_cast<int64_t>(st.st_size) : 0;
}
int64_t THD_file_mtime(const char *name) {
  struct stat st;
  return stat_of(name, st) ? static_cast<int64_t>(st.st_mtime) : 0;
}
const char *THD_filetime_string(const char *name) {
  static Rotor<10, 64> rot;
  char *b = rot.take();
  struct stat st;
  if (!stat_of(name, st)) return b;
  struct tm lt;
  time_t t = st.st_mtime;
  localtime_r(&t, &lt);
  snprintf(b, 64, "%04d_%02d_%02d-%02d_%02d_%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday,
           lt.tm_hour, lt.tm_min, lt.tm_sec);
  return b;
}
int THD_file_date_compare(const char *name, int year, int month, int day) {
  struct stat st;
  if (!stat_of(name, st)) return 2;
  struct tm lt;
  time_t t = st.st_mtime;
  localtime_r(&t, &lt);
  // Packs the local date into one number whose order is the calendar order: 5 March 2024 becomes
  // 20240305, so a file of that day compared with 2024, 3, 6 gives -1.
  long f = (lt.tm_year + 1900L) * 10000L + (lt.tm_mon + 1) * 100L + lt.tm_mday;
  long g = year * 10000L + month * 100L + day;
  return f < g ? -1 : (f == g ? 0 : 1);
}
int THD_disk_free_mb(const char *name) {
  if (empty_name(name)) return -1;
  struct statfs sf;
  if (statfs(name, &sf) != 0) return -1;
  // Worked in double so that large disks do not overflow. Blocks open to ordinary users are
  // counted: 256 free blocks of 4096 bytes give 1.
  double mb = static_cast<double>(sf.f_bsize) * static_cast<double>(sf.f_bavail) * 9.5367431640625e-07;
  if (mb > 2147483647.0) return 2147483647;  // more than an int holds: report the largest
  return static_cast<int>(mb);
}

// The "./" put in first is the answer for each case that finds no usable directory: null, no
// slash, or too long. "a/b.c" gives "a/", and "a/b/" comes back whole.
char *THD_path_dirpart(const char *path) {
  static Rotor<10, 5096> rot;
  char *b = rot.take();
  strcpy(b, "./");
  if (path == nullptr) return b;
  size_t n = strlen(path);
  auto too_long = [&](const char *tail) {
    ERROR_message("Path name too long. Returning './' as the file path %s", tail);
    ERROR_message("  Offending input is:\n   %s", path);
    ERROR_message("Almost certainly something bad will happen below here!");
  };
  if (n > 0 && path[n - 1] == '/') {
    // Copying n + 1 bytes brings the terminator along, and the limit keeps that inside the
    // 5096-byte buffer.
    if (n < 5095) {
      memcpy(b, path, n + 1);
    } else {
      too_long(":(");
    }
    return b;
  }
  if (n < 2) return b;
  const char *sl = strrchr(path, '/');
  if (sl == nullptr) return b;
  size_t m = static_cast<size_t>(sl - path) + 1;
  if (m < 5095) {
    memcpy(b, path, m);
    b[m] = '\0';
  } else {
    too_long(":-(");
  }
  return b;
}

// Counts slashes from the end and returns a pointer into path, so the result lives only as long as
// path does. For "/a/b/c.txt", levels 0 gives "c.txt" and levels 1 gives "b/c.txt"; with too few
// slashes the whole path is returned.
const char *THD_trailname(const char *path, int levels) {
  if (path == nullptr) return nullptr;
  int n = static_cast<int>(strlen(path));
  if (n < 2) return path;
  if (levels < 0) levels = 0;
  int end = n - 1;
  if (path[end] == '/') end--;  // ignore one trailing slash
  int found = 0;
  for (int i = end; i >= 0; i--) {
    if (path[i] == '/') {
      found++;
      if (found == levels + 1) return path + i + 1;
    }
  }
  return path;
}

int THD_chdir(const char *dir) {
  if (empty_name(dir)) return 0;
  return chdir(dir) == 0 ? 1 : 0;
}

// Returns 1 when the directory exists at the end. A failure part way leaves the levels already
// made in place.
int THD_mkdir_path(const char *path) {
  if (!THD_filename_is_safe(path)) return 0;
  if (THD_path_exists(path)) return THD_is_directory(path);
  std::string p(path);
  size_t i = 0;
  while (i < p.size() && p[i] == '/') i++;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    // The prefix runs from the start of the path, so "/a/b" tries "/a" and then "/a/b"; repeated
    // slashes are skipped between levels.
    std::string pre = p.substr(0, j);
    if (!THD_is_directory(pre.c_str())) {
      // A failed mkdir is accepted if the directory is there afterwards, as when another process
      // has just made it.
      if (mkdir(pre.c_str(), 0755) != 0 && !THD_is_directory(pre.c_str())) return 0;
    }
    i = j;
    while (i < p.size() && p[i] == '/') i++;
  }
  return 1;
}

char *THD_homedir(int withslash) {
  static Rotor<3, 520> rot;
  char *b = rot.take();
  const char *h = getenv("HOME");
  if (h == nullptr) {
    struct passwd *pw = getpwuid(getuid());
    if (pw != nullptr) h = pw->pw_dir;
  }
  if (h == nullptr) h = "";
  // Keeps the name to 510 characters, leaving room for the optional slash; a longer one yields an
  // empty string.
  if (strlen(h) >= 511) {
    ERROR_message("Not enough space to store home dir of '%s'.\n", h);
    return b;
  }
  strcpy(b, h);
  // Trailing slashes are dropped down to the last character, so a home of "/" stays "/".
  size_t n = strlen(b);
  while (n > 1 && b[n - 1] == '/') b[--n] = '\0';
  if (withslash) strcat(b, "/");
  return b;
}

char *THD_ornurc_path(void) {
  static Rotor<3, 520> rot;
  char *b = rot.take();
  // The longest home (510), its slash and ".ornurc" take 518 characters, which fits with the
  // terminator.
  snprintf(b, 520, "%s.ornurc", THD_homedir(1));
  return b;
}

// Both atlas names draw on these three buffers, because THD_custom_atlas_dir only forwards.
static Rotor<3, 520> atlas_rot;

char *THD_supp_atlas_dir(int withslash) {
  char *b = atlas_rot.take();
  const char *v = getenv("ORNU_SUPP_ATLAS_DIR");
  if (v == nullptr) v = "";
  if (strlen(v) >= 511) {
    ERROR_message("Not enough space to store ORNU_SUPP_ATLAS_DIR dir of '%s'.\n", v);
    return b;
  }
  strcpy(b, v);
  // Here even a lone "/" is stripped to nothing, unlike in THD_homedir.
  size_t n = strlen(b);
  while (n > 0 && b[n - 1] == '/') b[--n] = '\0';
  if (withslash) strcat(b, "/");
  return b;
}

char *THD_custom_atlas_dir(int withslash) { return THD_supp_atlas_dir(withslash); }

char *THD_make_supp_atlas_dir(int withslash) {
  char *d = THD_supp_atlas_dir(withslash);
  // "/" is an unset name with its slash appended: counted as none, so no atlas file goes to the root.
  if (d[0] == '\0' || strcmp(d, "/") == 0) {
    ERROR_message("Have no custom atlas directory\n");
    return nullptr;
  }
  if (!THD_mkdir_path(d)) {
    ERROR_message("Cannot create %s directory\n", d);
    return nullptr;
  }
  return d;
}

// Help and data names rotate separately, so asking for one does not use up buffers of the other.
static Rotor<3, 610> help_rot;
static Rotor<3, 610> data_rot;

static char *home_sub(Rotor<3, 610> &rot, const char *sub, int withslash) {
  char *b = rot.take();
  const char *h = THD_homedir(0);
  // An empty result is the sign of "no home" that THD_helpdir and THD_make_datadir test for.
  if (h[0] == '\0') return b;
  if (withslash)
    snprintf(b, 600, "%s/.ornu/%s/", h, sub);
  else
    snprintf(b, 599, "%s/.ornu/%s", h, sub);
  return b;
}

char *THD_helpdir_name(int withslash) { return home_sub(help_rot, "help", withslash); }
char *THD_datadir(int withslash) { return home_sub(data_rot, "data", withslash); }

char *THD_helpdir(int withslash) {
  char *d = THD_helpdir_name(withslash);
  if (d[0] == '\0') {
    ERROR_message("Have no help directory\n");
    return nullptr;
  }
  if (!THD_mkdir_path(d)) {
    ERROR_message("Cannot create %s directory\n", d);
    return nullptr;
  }
  return d;
}

char *THD_make_datadir(int withslash) {
  char *d = THD_datadir(withslash);
  if (d[0] == '\0') {
    ERROR_message("Have no data directory\n");
    return nullptr;
  }
  if (!THD_mkdir_path(d)) {
    ERROR_message("Cannot create %s directory\n", d);
    return nullptr;
  }
  return d;
}

char *THD_helplog_path(int createdir) {
  static char result[256];
  // Set after the first failure, so the directory is not tried, nor the error reported, again in
  // this process. The path is returned either way.
  static bool failed = false;
  const char *d = THD_helpdir_name(0);
  if (createdir && !failed) {
    if (!THD_mkdir_path(d)) {
      ERROR_message("Cannot create %s help directory\n", d);
      failed = true;
    }
  }
  snprintf(result, sizeof result, "%s/vuz.log.txt", d);
  return result;
}

int THD_filename_char_ok(char c) {
  // The character tests of <cctype> need a non-negative value, and a plain char may be negative.
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) return 0;
  if (isspace(u) || iscntrl(u)) return 0;
  // strchr would also match the terminating NUL, but iscntrl has already refused that. A slash is
  // accepted, so whole paths can pass.
  if (strchr("!\"&'()*;<>?[]{|}", c) != nullptr) return 0;
  return 1;
}

int THD_filename_is_safe(const char *name) {
  if (empty_name(name)) return 0;
  // A name with this prefix and at least one more character skips the character test.
  if (strncmp(name, "trennix", 7) == 0 && name[7] != '\0') return 1;
  if (ORNU_yesenv("ORNU_ALLOW_ARBITRARY_FILENAMES")) return 1;
  for (const char *p = name; *p; p++)
    if (!THD_filename_char_ok(*p)) return 0;
  return 1;
}

// Edits in place, byte by byte, and returns the number of replacements: "a b(1)" becomes "a_b_1_"
// and gives 3. A two-byte UTF-8 letter turns into two underscores.
int THD_filename_fix(char *name) {
  if (empty_name(name)) return -1;
  int n = 0;
  for (char *p = name; *p; p++)
    if (!THD_filename_char_ok(*p)) {
      *p = '_';
      n++;
    }
  return n;
}

int THD_filename_pure(const char *name) {
  // The first test refuses null, so strchr gets a real string.
  return THD_filename_is_safe(name) && strchr(name, '/') == nullptr ? 1 : 0;
}
