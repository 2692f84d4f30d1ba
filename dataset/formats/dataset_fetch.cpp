/*
 * Downloads datasets, text inputs and lists of names, and hands them back as in-memory objects or
 * an open stream. THD_fetch_dset writes the downloaded bytes into a FetchDir, opens the header
 * from there, adds the brick for a two-file dataset, loads the data into malloc memory and lets
 * the destructor remove the directory on return. THD_fetch_many_datasets calls it, or
 * THD_fetch_1D, for the names in a fetched list and gathers the results with add_fetched. The load
 * has to finish before the FetchDir goes out of scope, because the opened dataset refers to files
 * inside it until then.
 */
#include "dataset/formats/dataset_fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset_from_datablock.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "image/files/mri_read_1D.h"
#include "net/io_channels.h"
#include "net/url_reader.h"
#include "runtime/messages.h"
#include "runtime/trace.h"
#include "runtime/whole_file_read.h"

namespace {
bool ends_with(const std::string &s, const char *suf) {
  // The length test must come before the subtraction: sizes are unsigned, so a name shorter than
  // the suffix would wrap round to a huge offset. The match is case-sensitive.
  const size_t m = std::strlen(suf);
  return s.size() >= m && s.compare(s.size() - m, m, suf) == 0;
}

bool single_file_name(const std::string &s) {
  const char *endings[] = {".nii",      ".nii.gz", ".zarl",   ".zarl.dset", ".gii",
                           ".gii.dset", ".mnc",    ".mnc.gz", ".1D",        ".1D.dset"};
  for (const char *e : endings)
    if (ends_with(s, e)) return true;
  return false;
}

// A private directory for one fetch; removed with its files at the end.
class FetchDir {
 public:
  FetchDir() {
    std::string t = std::string(url_tmpdir()) + "ornu_fetch_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy. On
    // failure path_ stays empty, which is what ok() tests.
    std::vector<char> b(t.begin(), t.end());
    b.push_back('\0');
    if (mkdtemp(b.data()) != nullptr) path_ = b.data();
  }
  // Files go first, because rmdir removes only an empty directory. Doing this in the destructor
  // covers every early return of the fetch.
  ~FetchDir() {
    for (const std::string &f : files_) unlink(f.c_str());
    if (!path_.empty()) rmdir(path_.c_str());
  }
  // A copy would make two destructors remove the same directory, the first while the other object
  // still needs it.
  FetchDir(const FetchDir &) = delete;
  FetchDir &operator=(const FetchDir &) = delete;
  bool ok() const { return !path_.empty(); }
  // Writes n bytes as a new owner-only file of the directory; its path, or
  // "" after a message.
  std::string write(const std::string &name, const char *data, size_t n) {
    std::string p = path_ + "/" + name;
    // O_EXCL makes an already existing name an error instead of overwriting it, so a second write
    // under the same name in one FetchDir fails.
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
      ERROR_message("Can't create temporary file %s", p.c_str());
      return "";
    }
    // Recorded before any byte is written, so a partly written file is also unlinked; otherwise
    // the rmdir would fail.
    files_.push_back(p);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from where the last call
    // stopped.
    while (done < n) {
      ssize_t w = ::write(fd, data + done, n - done);
      if (w <= 0) break;
      done += (size_t)w;
    }
    // close stands first in the test so that the descriptor is released even after a short write,
    // and because some write errors are reported only there.
    if (close(fd) != 0 || done != n) {
      ERROR_message("Can't write temporary file %s", p.c_str());
      return "";
    }
    return p;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// Fetches url into memory (nullptr and -1 on failure).
int fetch(const std::string &url, char **data) {
  *data = nullptr;
  int n = url_read(url.c_str(), data);
  // An empty document counts as a failure too. A caller that gets a non-negative result therefore
  // has at least one byte, and must free the buffer itself.
  if (n <= 0) {
    std::free(*data);
    *data = nullptr;
    return -1;
  }
  return n;
}

THD_3DIM_DATASET *fail_with(THD_3DIM_DATASET *dset) {
  THD_free_dataset(dset);
  return nullptr;
}
}  // namespace

THD_3DIM_DATASET *THD_fetch_dset(const char *url) {
  ENTRY("THD_fetch_dset");
  if (url == nullptr || url[0] == '\0') RETURN(nullptr);
  std::string name(url);
  if (ends_with(name, ".hdr")) RETURN(nullptr);
  const bool single = single_file_name(name);
  if (!single && name.find(".HEAD") == std::string::npos) name += ".HEAD";

  FetchDir dir;
  if (!dir.ok()) {
    ERROR_message("Can't make a temporary directory in %s to fetch %s", url_tmpdir(), url);
    RETURN(nullptr);
  }
  std::fprintf(stderr, "\n+++ Trying to fetch %s", name.c_str());
  char *data = nullptr;
  int n = fetch(name, &data);
  if (n < 0) {
    std::fprintf(stderr, " **FAILED\n");
    RETURN(nullptr);
  }
  // The file keeps its remote name inside the private directory, since the opener works from that
  // name.
  const std::string local = url_file_name(name);
  const std::string head = dir.write(local, data, (size_t)n);
  std::free(data);
  if (head.empty()) RETURN(nullptr);
  std::fprintf(stderr, ": %d bytes read\n ++ Trying to initialize dataset %s\n", n, head.c_str());

  // The header is decoded first: a refused header costs no brick fetch.
  THD_set_skip_warp_check(1);
  THD_3DIM_DATASET *dset = THD_open_one_dataset(head.c_str());
  THD_set_skip_warp_check(0);
  if (dset == nullptr || !ISVALID_DSET(dset)) {
    std::fprintf(stderr, " ** Can't decode %s\n", name.c_str());
    RETURN(fail_with(dset));
  }
  if (DSET_IS_VOLUMES(dset)) {
    std::fprintf(stderr, " ** Can't load %s by volumes!\n", name.c_str());
    RETURN(fail_with(dset));
  }
  if (!single) {
    // A header-and-brick dataset: the brick goes beside the header, under
    // the name the header implies.
    std::string brick = name.substr(0, name.rfind(".HEAD")) + ".BRIK.gz";
    std::fprintf(stderr, " ++ Trying to fetch %s", brick.c_str());
    iochan_sleep_ms(100);
    int nbrick = fetch(brick, &data);
    if (nbrick < 0) {
      // Dropping the last three characters turns a.BRIK.gz into a.BRIK for the second and last
      // attempt.
      brick.resize(brick.size() - 3);
      std::fprintf(stderr, " ** FAILED!\n ++ Trying to fetch %s", brick.c_str());
      iochan_sleep_ms(100);
      nbrick = fetch(brick, &data);
    }
    if (nbrick < 0) {
      std::fprintf(stderr, " ** FAILED\n");
      RETURN(fail_with(dset));
    }
    // The opened header tells how many data bytes to expect. With a need of 1000, a brick of 999
    // bytes is refused, and one of 1200 is cut to its first 1000 when written.
    const long long need = (long long)DSET_TOTALBYTES(dset);
    if ((long long)nbrick < need) {
      std::free(data);
      std::fprintf(stderr, "\n ** Got %s but only had %d bytes, but needed %lld\n", brick.c_str(), nbrick, need);
      RETURN(fail_with(dset));
    }
    std::fprintf(stderr, ": %d bytes read\n", nbrick);
    // more than needed is accepted: the surplus is dropped
    const std::string brick_file =
        dir.write(local.substr(0, local.rfind(".HEAD")) + ".BRIK", data, (size_t)std::min<long long>(nbrick, need));
    std::free(data);
    if (brick_file.empty()) RETURN(fail_with(dset));
    // opened again now that its brick lies beside it, so the datablock finds it
    THD_free_dataset(dset);
    THD_set_skip_warp_check(1);
    dset = THD_open_one_dataset(head.c_str());
    THD_set_skip_warp_check(0);
    if (dset == nullptr || !ISVALID_DSET(dset)) {
      std::fprintf(stderr, " ** Can't decode %s\n", name.c_str());
      RETURN(fail_with(dset));
    }
  }
  // Loaded into plain memory while the files exist: nothing refers to
  // them once they are removed.
  THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
  if (!THD_load_datablock(dset->dblk)) {
    ERROR_message("Can't load the data of %s", name.c_str());
    RETURN(fail_with(dset));
  }
  DSET_lock(dset);  // the files are gone: the data must not be purged
  RETURN(dset);
}

FILE *THD_open_text_input(const char *name) {
  if (name == nullptr || name[0] == '\0') {
    ERROR_message("No input file named");
    return nullptr;
  }
  // Only these two lower-case prefixes lead to a download; anything else is treated as a local
  // path.
  if (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "ftp://", 6) == 0) {
    char *tname = nullptr;
    const int n = url_read_to_tmpfile(name, &tname);
    if (n <= 0 || tname == nullptr) {
      std::free(tname);
      ERROR_message("Can't fetch %s", name);
      return nullptr;
    }
    FILE *fp = std::fopen(tname, "r");
    unlink(tname);  // the open stream keeps the data until it is closed
    std::free(tname);
    if (fp == nullptr) ERROR_message("Can't reopen the fetched copy of %s", name);
    return fp;
  }
  // Checked before fopen, because merely opening a FIFO for reading can block until a writer
  // appears.
  const std::string why = ORNU_regular_file_problem(name);
  if (!why.empty()) {
    ERROR_message("Can't read %s: it %s", name, why.c_str());
    return nullptr;
  }
  FILE *fp = std::fopen(name, "r");
  if (fp == nullptr) ERROR_message("Can't open %s: %s", name, std::strerror(errno));
  return fp;
}

namespace {
// Appends one element with its tag; the list takes over ownership of the item.
void add_fetched(THD_fetched_list *list, void *item, int tag) {
  if (list->num == list->nall) {
    // Grows by an eighth plus eight, so the capacity runs 0, 8, 17, 27. Both arrays are resized
    // together because ar[i] and ic[i] describe the same element.
    int nall = list->num + list->num / 8 + 8;
    list->ar = (void **)std::realloc(list->ar, sizeof(void *) * (size_t)nall);
    list->ic = (int *)std::realloc(list->ic, sizeof(int) * (size_t)nall);
    list->nall = nall;
  }
  list->ar[list->num] = item;
  list->ic[list->num] = tag;
  list->num++;
}
}  // namespace

THD_fetched_list *THD_fetch_many_datasets(const char *url) {
  ENTRY("THD_fetch_many_datasets");
  if (url == nullptr || url[0] == '\0') RETURN(nullptr);
  const std::string whole(url);
  const size_t slash = whole.rfind('/');
  if (slash == std::string::npos || slash < whole.find("://") + 3) RETURN(nullptr);
  const std::string dirpart = whole.substr(0, slash + 1);
  std::fprintf(stderr, "\n+++ Trying to fetch %s", url);
  char *text = nullptr;
  int n = fetch(whole, &text);
  if (n < 0) {
    std::fprintf(stderr, " **FAILED\n");
    RETURN(nullptr);
  }
  std::fprintf(stderr, ": %d bytes read\n", n);
  const std::string list_text(text, (size_t)n);
  std::free(text);
  // Zeroed memory makes num equal nall and both arrays null, so the first add_fetched allocates
  // them through realloc.
  THD_fetched_list *list = (THD_fetched_list *)std::calloc(1, sizeof(THD_fetched_list));
  size_t p = 0;
  while (p < list_text.size()) {
    while (p < list_text.size() && std::isspace((unsigned char)list_text[p])) p++;
    if (p >= list_text.size()) break;
    // Reached only at the start of a word, so a "#" in the middle of a name stays part of that
    // name.
    if (list_text[p] == '#') {
      while (p < list_text.size() && list_text[p] != '\n') p++;
      continue;
    }
    size_t e = p;
    while (e < list_text.size() && !std::isspace((unsigned char)list_text[e])) e++;
    const std::string full = dirpart + list_text.substr(p, e - p);
    p = e;
    if (full.size() < 4) continue;
    iochan_sleep_ms(100);
    // The last three characters choose the reader, and the tag stored with the result records that
    // choice. A name that can't be fetched is left out and the loop goes on to the next.
    const std::string tail3 = full.substr(full.size() - 3);
    if (tail3 == ".1D" || tail3 == "1Dx" || tail3 == "1Dv") {
      MRI_IMAGE *im = THD_fetch_1D(full.c_str());
      if (im != nullptr) add_fetched(list, im, THD_FETCHED_1D);
    } else {
      THD_3DIM_DATASET *ds = THD_fetch_dset(full.c_str());
      if (ds != nullptr) add_fetched(list, ds, THD_FETCHED_DSET);
    }
  }
  if (list->num == 0) {
    THD_free_fetched_list(list);
    RETURN(nullptr);
  }
  RETURN(list);
}

void THD_free_fetched_list(THD_fetched_list *list) {
  if (list == nullptr) return;
  for (int i = 0; i < list->num; i++) {
    // The tag is the only record of what the void pointer refers to, so it decides which release
    // routine is called.
    if (list->ic[i] == THD_FETCHED_DSET) THD_free_dataset((THD_3DIM_DATASET *)list->ar[i]);
    if (list->ic[i] == THD_FETCHED_1D) mri_free((MRI_IMAGE *)list->ar[i]);
  }
  std::free(list->ar);
  std::free(list->ic);
  std::free(list);
}
