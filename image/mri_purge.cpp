// Purge files: the temporary directory, the process suffix, the registry of
// purge files still on disk, and purge / restore / kill of one image.
#include "image/mri_purge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/mri_internal.h"
#include "markup/ni_base.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

const char *g_tempdir = nullptr;     // chosen once; points into environ or a constant
char g_suffix[4] = {0, 0, 0, 0};     // purge suffix, empty until made
std::vector<std::string> *g_registry = nullptr;  // purge files on disk ("" = empty slot)
bool g_atexit_done = false;

// A fresh identifier code as a std::string.
std::string fresh_idcode() {
  char *code = UNIQ_idcode();
  std::string s = (code != nullptr) ? code : "";
  std::free(code);
  return s;
}

// Opens a new file for writing, created exclusively and for the owner only.
FILE *create_private_file(const std::string &path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE *fp = fdopen(fd, "wb");
  if (fp == nullptr) close(fd);
  return fp;
}

// A candidate directory is usable when it exists and a test file of 8 bytes
// can be created and written in it.
bool mri_temp_directory_usable(const char *dir) {
  if (dir == nullptr || *dir == '\0' || !THD_is_directory(dir)) return false;
  std::string path = std::string(dir) + "/" + fresh_idcode();
  FILE *fp = create_private_file(path);
  if (fp == nullptr) return false;
  const char zeros[8] = {0};
  size_t nw = std::fwrite(zeros, 8, 1, fp);
  int rc = std::fclose(fp);
  std::remove(path.c_str());
  return nw == 1 && rc == 0;
}

void choose_temp_directory() {
  if (g_tempdir != nullptr) return;
  const char *cand = my_getenv("TMPDIR");
  if (mri_temp_directory_usable(cand)) { g_tempdir = cand; return; }
  cand = my_getenv("TEMPDIR");
  if (mri_temp_directory_usable(cand)) { g_tempdir = cand; return; }
  if (mri_temp_directory_usable("/tmp")) { g_tempdir = "/tmp"; return; }
  g_tempdir = ".";
}

// Makes the suffix when still empty; true when it was made by this call.
bool make_suffix() {
  if (g_suffix[0] != '\0') return false;
  std::string code = fresh_idcode();
  for (int k = 0; k < 3; ++k)
    g_suffix[k] = (code.size() > static_cast<size_t>(5 + k)) ? code[5 + k] : 'x';
  g_suffix[3] = '\0';
  return true;
}

void mri_purge_forget_file(const char *path) {
  if (path == nullptr || *path == '\0' || g_registry == nullptr) return;
  for (std::string &slot : *g_registry) {
    if (!slot.empty() && slot == path) { slot.clear(); return; }
  }
}

void mri_purge_remember_file(const char *path) {
  if (path == nullptr || *path == '\0') return;
  if (g_registry == nullptr) g_registry = new std::vector<std::string>();
  for (const std::string &slot : *g_registry)
    if (slot == path) return;
  for (std::string &slot : *g_registry) {
    if (slot.empty()) { slot = path; return; }
  }
  g_registry->emplace_back(path);
}

void mri_purge_exit_cleanup() {
  if (g_registry == nullptr) return;
  int ndel = 0;
  for (const std::string &slot : *g_registry) {
    if (slot.empty()) continue;
    INFO_message("removing temporary image file %s", slot.c_str());
    if (std::remove(slot.c_str()) == 0) ++ndel;
  }
  if (g_tempdir != nullptr && ndel > 0 && g_suffix[0] != '\0')
    WARNING_message("-usetemp: Check %s/ for other TIM_%s* files", g_tempdir, g_suffix);
}

}  // namespace

const char *mri_temp_directory(void) {
  choose_temp_directory();
  return g_tempdir;
}

const char *mri_purge_suffix(void) {
  make_suffix();
  return g_suffix;
}

char *mri_unique_temp_path(const char *prefix) {
  choose_temp_directory();
  std::string base = g_tempdir;
  if (base.empty() || base.back() != '/') base += "/";
  if (prefix != nullptr) { base += prefix; base += "_"; }
  std::string path;
  // links not followed: a dangling link at the drawn name counts as taken,
  // since the exclusive create would fail on it
  do {
    path = base + fresh_idcode();
  } while (THD_name_exists(path.c_str()));
  return strdup(path.c_str());
}

void mri_purge(MRI_IMAGE *im) {
  ENTRY("mri_purge");
  if (im == nullptr) EXRETURN;

  void *iar = mri_data_pointer(im);
  if (iar == nullptr) EXRETURN;

  if (im->fondisk == MRI_PURGED) {
    if (im->fname != nullptr) {
      std::remove(im->fname);
      mri_purge_forget_file(im->fname);
    }
    im->fondisk = 0;
  }
  std::free(im->fname);
  im->fname = nullptr;

  choose_temp_directory();
  if (make_suffix())
    INFO_message("temp files: if program crashes, do /bin/rm -f %s/TIM_%s*", g_tempdir, g_suffix);

  std::string code = fresh_idcode();
  std::string path = std::string(g_tempdir) + "/TIM_" + g_suffix +
                     (code.size() > 7 ? code.substr(7) : code);
  im->fname = strdup(path.c_str());

  FILE *fp = create_private_file(path);
  if (fp == nullptr) {
    ERROR_message("mri_purge: Can't open file %s", im->fname);
    EXRETURN;
  }

  const long long nbytes = static_cast<long long>(im->nvox) * im->pixel_size;
  size_t nwrit = std::fwrite(iar, static_cast<size_t>(im->pixel_size),
                             static_cast<size_t>(im->nvox), fp);
  int rc = std::fclose(fp);
  if (nwrit < static_cast<size_t>(im->nvox) || rc != 0) {
    ERROR_message("mri_purge: Can't write %lld bytes to %s", nbytes, im->fname);
    std::remove(im->fname);
    EXRETURN;
  }

  std::free(iar);
  mri_set_data_pointer(nullptr, im);
  im->fondisk = MRI_PURGED;

  mri_purge_remember_file(im->fname);
  if (!g_atexit_done) {
    std::atexit(mri_purge_exit_cleanup);
    g_atexit_done = true;
  }

  if (mri_internal::trace_full()) {
    std::string st = mri_internal::format("wrote %lld bytes to file %s", nbytes, im->fname);
    STATUS(st.c_str());
  }
  EXRETURN;
}

// A restore that cannot bring back every byte keeps the image purged and its
// file on disk (the data can still be recovered), and reports the error.
void mri_unpurge(MRI_IMAGE *im) {
  ENTRY("mri_unpurge");
  if (im == nullptr || im->fondisk != MRI_PURGED || im->fname == nullptr) EXRETURN;
  if (im->data != nullptr) EXRETURN;

  FILE *fp = std::fopen(im->fname, "rb");
  if (fp == nullptr) {
    ERROR_message("mri_unpurge: Can't open file %s", im->fname);
    EXRETURN;
  }

  const long long nbytes = static_cast<long long>(im->nvox) * im->pixel_size;
  void *iar = std::calloc(static_cast<size_t>(im->nvox), static_cast<size_t>(im->pixel_size));
  if (iar == nullptr) {
    ERROR_message("mri_unpurge: Can't malloc() %lld bytes", nbytes);
    std::fclose(fp);
    EXRETURN;
  }

  size_t nread = std::fread(iar, static_cast<size_t>(im->pixel_size),
                            static_cast<size_t>(im->nvox), fp);
  std::fclose(fp);
  if (nread < static_cast<size_t>(im->nvox)) {
    ERROR_message("mri_unpurge: Can't read %lld bytes from %s", nbytes, im->fname);
    std::free(iar);
    EXRETURN;
  }

  mri_set_data_pointer(iar, im);
  std::remove(im->fname);
  im->fondisk = 0;
  mri_purge_forget_file(im->fname);

  if (mri_internal::trace_full()) {
    std::string st = mri_internal::format("read %lld bytes from file %s", nbytes, im->fname);
    STATUS(st.c_str());
  }
  EXRETURN;
}

void mri_killpurge(MRI_IMAGE *im) {
  ENTRY("mri_killpurge");
  {
    char st[64];
    std::snprintf(st, sizeof st, "check if im==NULL %p", static_cast<void *>(im));
    STATUS(st);
  }
  if (im == nullptr) EXRETURN;
  if (mri_internal::trace_full()) {
    STATUS("check fondisk");
    std::string st = mri_internal::format("fondisk = %d", im->fondisk);
    STATUS(st.c_str());
    STATUS("check fname");
    st = mri_internal::format("fname = %s", im->fname != nullptr ? im->fname : "NULL");
    STATUS(st.c_str());
  }
  if (im->fname == nullptr) {
    STATUS("can't killpurge NULL fname!");
    EXRETURN;
  }
  STATUS("check if purged");
  if (im->fondisk == MRI_PURGED) {
    STATUS(" is purged to following filename");
    STATUS(im->fname);
    std::remove(im->fname);
    im->fondisk = 0;
    mri_purge_forget_file(im->fname);
    std::string st = mri_internal::format("removed file %s", im->fname);
    STATUS(st.c_str());
  }
  EXRETURN;
}
