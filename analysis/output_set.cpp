#include "analysis/output_set.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "analysis/directory_entries.h"
#include "analysis/lock_file_access.h"
#include "dataset/compression.h"
#include "dataset/records.h"
#include "dataset/temporary_output.h"
#include "dataset/write.h"
#include "runtime/dataset_names.h"
#include "runtime/exclusive_rename.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_files.h"

namespace {

std::string dir_part(const std::string &s) {
  const size_t k = s.rfind('/');
  if (k == std::string::npos) return ".";
  return k == 0 ? "/" : s.substr(0, k);
}
std::string base_part(const std::string &s) {
  const size_t k = s.rfind('/');
  return k == std::string::npos ? s : s.substr(k + 1);
}
bool ends_with(const std::string &s, const char *e) {
  const size_t n = strlen(e);
  return s.size() >= n && s.compare(s.size() - n, n, e) == 0;
}

// The endings of a brick file: plain and under each compression the
// dataset reader finds.
std::vector<std::string> brick_endings() {
  std::vector<std::string> b = {".BRIK"};
  for (int c = 0; c <= COMPRESS_LASTCODE; c++) {
    const std::string v = std::string(".BRIK") + COMPRESS_suffix(c);
    if (std::find(b.begin(), b.end(), v) == b.end()) b.push_back(v);
  }
  return b;
}

// `name` without its header or brick ending; "" when it has neither.
std::string pair_stem(const std::string &name) {
  if (ends_with(name, ".HEAD")) return name.substr(0, name.size() - 5);
  const std::vector<std::string> bricks = brick_endings();
  for (auto b = bricks.rbegin(); b != bricks.rend(); ++b)  // the compressed ones first
    if (ends_with(name, b->c_str())) return name.substr(0, name.size() - b->size());
  return "";
}

// The view words of header-and-brick names, by view index.
constexpr const char *kViewWords[] = {"+orig", "+acpc", "+tlrc"};
constexpr int kViewCount = 3;

// True when the writer stores a dataset named `prefix` as a header and a
// brick: any name without the ending of another format, dotted ones such
// as "sub-01.ttest" among them.
bool pair_form(const std::string &prefix) {
  if (ends_with(prefix, ".nii") || ends_with(prefix, ".nii.gz") || ends_with(prefix, ".hdr")) return false;
  const int mode = storage_mode_from_filename(prefix.c_str());
  return mode == STORAGE_UNDEFINED || mode == STORAGE_BY_BRICK;
}

// The view index `name` ends in ("+orig", "+tlrc." ...), or -1.
int view_word_of(const std::string &name) {
  for (int v = 0; v < kViewCount; v++)
    if (ends_with(name, kViewWords[v]) || ends_with(name, (std::string(kViewWords[v]) + ".").c_str())) return v;
  return -1;
}

// The name of the dataset that prefix `prefix` names, the stem its files
// share: a header-and-brick prefix without its header or brick ending and
// then without its view ("o+orig.HEAD", "o+orig" and "o.BRIK.gz" all name
// "o"), as a dataset's own prefix is its stem without view; a prefix of
// another form as it stands (".nii" and ".nii.gz" are its format).  A name
// that would be left without a file name keeps what it has.  `view` gets
// the view index the prefix names (-1: none).
std::string dataset_stem(const std::string &prefix, int *view) {
  *view = -1;
  if (!pair_form(prefix)) return prefix;
  std::string p = pair_stem(prefix);
  if (p.empty()) p = prefix;
  const int v = view_word_of(p);
  if (v >= 0) p.erase(p.size() - strlen(kViewWords[v]) - (p.back() == '.' ? 1 : 0));
  if (p.empty() || p.back() == '/') return prefix;
  *view = v;
  return p;
}

// The files dataset `stem` (see dataset_stem) may name on disk: a NIfTI
// file and its compressed or uncompressed twin, which a reader may take
// for it; an image and its header; a single file of another format; or the
// header of view `view` and its brick under every ending the reader finds
// (of every view when `view` is -1).
std::vector<std::string> dataset_files(const std::string &stem, int view) {
  std::vector<std::string> f;
  if (ends_with(stem, ".nii") || ends_with(stem, ".nii.gz")) {
    const std::string plain = ends_with(stem, ".gz") ? stem.substr(0, stem.size() - 3) : stem;
    f = {plain, plain + ".gz"};
  } else if (ends_with(stem, ".hdr")) {
    f = {stem, stem.substr(0, stem.size() - 4) + ".img"};
  } else if (!pair_form(stem)) {
    f = {stem};  // a text, surface or other single-file format
  } else {
    const std::vector<std::string> bricks = brick_endings();
    for (int v = 0; v < kViewCount; v++) {
      if (view >= 0 && v != view) continue;
      f.push_back(stem + kViewWords[v] + ".HEAD");
      for (const auto &b : bricks) f.push_back(stem + kViewWords[v] + b);
    }
  }
  return f;
}

// The files that a reader may take for `file` (a name in a private
// folder), the file itself among them: the header and the brick under
// every ending of a header-and-brick dataset, a NIfTI file and its twin;
// none for a file of another form.
std::vector<std::string> rival_files(const std::string &file) {
  if (ends_with(file, ".nii")) return {file, file + ".gz"};
  if (ends_with(file, ".nii.gz")) return {file, file.substr(0, file.size() - 3)};
  const std::string stem = pair_stem(file);
  if (stem.empty()) return {};
  std::vector<std::string> f = {stem + ".HEAD"};
  for (const auto &b : brick_endings()) f.push_back(stem + b);
  return f;
}

// The start of the final names of output `name`: "" for a name without a
// folder, else its folder and a slash.
std::string final_dir_of(const std::string &name) {
  if (name.find('/') == std::string::npos) return "";
  const std::string d = dir_part(name);
  return d == "/" ? d : d + "/";
}

// The length of the path of a private folder beside `name` with its
// slash: the folder's name is ".ornutmpXXXXXX".
size_t folder_room(const std::string &name) { return final_dir_of(name).size() + 14 + 1; }
// The longest name of a file and the longest path the system takes.
constexpr size_t kLongestName = NAME_MAX;
constexpr size_t kLongestPath = PATH_MAX - 1;

// The lock file of the commits into a folder (see FolderLocks), in the
// folder itself; no output may take its name.
constexpr const char kLockName[] = ".ornulock";

// The characters an ending starts with.
bool ending_start(char c) { return c == '.' || c == '+'; }

// True when `name` (a name in a private folder) starts with the number
// `lead` and nothing but a non-digit follows it there: the number names
// one output alone.
bool starts_with_lead(const std::string &name, const std::string &lead) {
  return name.compare(0, lead.size(), lead) == 0 &&
         (name.size() == lead.size() || !isdigit(static_cast<unsigned char>(name[lead.size()])));
}

// True when the writers treat lead + tail as they treat `base`: the same
// storage form and, for a dataset, the same files.
bool keeps_format(const std::string &lead, const std::string &tail, const std::string &base, bool dataset) {
  const std::string t = lead + tail;
  if (storage_mode_from_filename(t.c_str()) != storage_mode_from_filename(base.c_str())) return false;
  if (!dataset) return true;
  const std::vector<std::string> a = dataset_files(t, -1), b = dataset_files(base, -1);
  if (a.size() != b.size()) return false;
  const std::string final_lead = base.substr(0, base.size() - tail.size());
  for (size_t i = 0; i < a.size(); i++)
    if (!starts_with_lead(a[i], lead) || final_lead + a[i].substr(lead.size()) != b[i]) return false;
  return true;
}

// The longest of the names a temporary lead + tail gives in its folder.
size_t longest_file_name(const std::string &lead, const std::string &tail, bool dataset) {
  size_t n = lead.size() + tail.size();
  if (dataset)
    for (const auto &g : dataset_files(lead + tail, -1)) n = std::max(n, g.size());
  return n;
}

// True when the files of temporary lead + tail of output `name`, each
// `extra` characters longer, fit the names and paths the system takes.
bool temporary_fits(const std::string &name, const std::string &lead, const std::string &tail, bool dataset,
                    size_t extra) {
  const size_t n = longest_file_name(lead, tail, dataset) + extra;
  return n <= kLongestName && folder_room(name) + n <= kLongestPath;
}

}  // namespace

// Each output is written in a private folder of the run inside its own
// folder: the private folder is made exclusively with a random name, so
// everything in it is this run's, and the commit moves out only the files
// the run made there; a leftover of another run, whatever its name, is
// never moved or removed.  In the folder, an output's temporary is named by
// its number in the set ("3") in place of the start of its final name (a
// dataset's stem), followed by that name's ending from its first '.' or '+'
// (".nii.gz", ".ttest"), so that the writers choose the same format as for the
// final name and the files of a pair share one stem: a number followed by
// a non-digit names one output alone, and where the start of the final
// name is longer than the number and the folder's name, the temporary's
// path is no longer than the final name's.
struct THD_output_set {
  struct Folder {
    std::string final_dir;  // prefix of the final names: "", "/" or "dir/"
    std::string path;       // the private folder
    int slot = -1;          // its registration
    int lock = -1;          // the folder, opened and locked while the run lives
  };
  struct Entry {
    std::string name;  // final file name, or the dataset prefix as given
    bool dataset = false;
    // The name the output's files are named by: the dataset's stem (see
    // dataset_stem) with its folder; for a file, its name.
    std::string stem;
    int view = -1;  // a header-and-brick dataset's view index (-1: not known)
    int folder = -1;   // index in folders once begun
    // The temporary's name in the private folder is lead + tail; in the
    // name of every file made there, lead stands for final_lead.
    std::string lead, tail, final_lead;
    std::string temp;    // text: the temporary file; dataset: the temporary prefix
    bool begun = false;  // a temporary name was taken
    // dataset: the names (in the private folder) of the files its writes
    // made there
    std::vector<std::string> made;
    // The temporaries of this output in the runtime's registry (removed by
    // a fatal signal or an exit before the commit), with their slots.
    std::vector<std::pair<std::string, int>> registered;
    bool written = false;
  };
  // A file the run reads, by the name it was given and its identity.
  struct Input {
    std::string name;
    dev_t dev;
    ino_t ino;
  };
  std::string program;
  std::vector<Folder> folders;
  std::vector<Entry> out;
  std::vector<Input> inputs;
  bool committed = false;
  // The output folders already searched for private folders of ended runs.
  mutable std::vector<std::string> searched;
};

THD_output_set *THD_outset_new(const char *program) {
  THD_output_set *os = new THD_output_set;
  os->program = program != nullptr ? program : "output";
  return os;
}

void THD_outset_free(THD_output_set *os) {
  if (os == nullptr) return;
  if (!os->committed) THD_outset_abort(os);
  delete os;
}

namespace {

// Names the temporary of output `index` (see THD_output_set).  The ending
// from the first '.' or '+' is kept whole unless the name or its path would
// then pass what the system takes; a later ending that keeps the format and
// fits is taken then.
void name_temporary(THD_output_set::Entry &e, size_t index) {
  const std::string base = base_part(e.stem);
  e.lead = std::to_string(index);
  size_t first = 0;
  while (first < base.size() && !ending_start(base[first])) first++;
  e.tail = base.substr(first);
  // One character more for the name of an old file moved aside.
  const auto fits = [&](const std::string &tail) { return temporary_fits(e.name, e.lead, tail, e.dataset, 1); };
  if (!fits(e.tail))
    for (size_t k = first + 1; k < base.size(); k++) {
      const std::string tail = base.substr(k);
      if (ending_start(base[k]) && fits(tail) && keeps_format(e.lead, tail, base, e.dataset)) {
        e.tail = tail;
        break;
      }
    }
  e.final_lead = base.substr(0, base.size() - e.tail.size());
}

int add_output(THD_output_set *os, const char *name, bool dataset, int view) {
  THD_output_set::Entry e;
  e.name = name != nullptr ? name : "";
  e.dataset = dataset;
  e.stem = e.name;
  if (dataset) {
    int named = -1;
    e.stem = dataset_stem(e.name, &named);
    e.view = view >= 0 && view < kViewCount ? view : named;
    if (named >= 0 && e.view != named)
      WARNING_message("%s: output '%s' names the %s view; the dataset is in the %s view and is written as '%s%s'",
                      os->program.c_str(), e.name.c_str(), kViewWords[named] + 1, kViewWords[e.view] + 1,
                      e.stem.c_str(), kViewWords[e.view]);
  }
  name_temporary(e, os->out.size());
  os->out.push_back(e);
  return (int)os->out.size() - 1;
}

// Reports that `file`, a file of output e, exists.
void report_existing(const char *P, const THD_output_set::Entry &e, const std::string &file) {
  if (file == e.name)
    ERROR_message("%s: output file '%s' already exists (use -overwrite to replace it)", P, file.c_str());
  else
    ERROR_message("%s: output '%s': the file '%s' already exists (use -overwrite to replace it)", P, e.name.c_str(),
                  file.c_str());
}

// The files the dataset reader may read for input `given`: the name
// without its selectors where the name as given is no file, and the
// other files of its dataset (see THD_outset_add_input).
std::vector<std::string> input_files(const std::string &given) {
  std::string n = given;
  if (!THD_name_exists(n.c_str())) {
    const size_t cut = n.find_first_of("[{<#");
    if (cut != std::string::npos && cut > 0) n.erase(cut);
    while (n.size() > 1 && n.back() == '\'') n.pop_back();  // a 1-D file read transposed
  }
  std::vector<std::string> f = {n};
  if (ends_with(n, ".hdr") || ends_with(n, ".img")) {
    f.push_back(n.substr(0, n.size() - 4) + (ends_with(n, ".hdr") ? ".img" : ".hdr"));
  } else if (ends_with(n, ".nii") || ends_with(n, ".nii.gz")) {
    if (!THD_name_exists(n.c_str())) f.push_back(ends_with(n, ".gz") ? n.substr(0, n.size() - 3) : n + ".gz");
  } else {
    std::string stem = pair_stem(n);
    if (stem.empty() && view_word_of(n) >= 0) stem = n.back() == '.' ? n.substr(0, n.size() - 1) : n;
    if (!stem.empty()) {
      f.push_back(stem + ".HEAD");
      for (const auto &b : brick_endings()) f.push_back(stem + b);
    }
  }
  return f;
}

// The input of the run that `file` is (the same file by any name), or null.
const THD_output_set::Input *input_named_by(const THD_output_set *os, const std::string &file) {
  if (os->inputs.empty()) return nullptr;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return nullptr;
  for (const auto &in : os->inputs)
    if (in.dev == st.st_dev && in.ino == st.st_ino) return &in;
  return nullptr;
}

// Reports that `file`, a file of output e, is the run's input `in`.
// (names are shown without a leading "./", which the dataset writer adds)
void report_input(const char *P, const THD_output_set::Entry &e, const std::string &file,
                  const THD_output_set::Input &in) {
  const auto shown = [](const std::string &n) {
    size_t k = 0;
    while (n.compare(k, 2, "./") == 0 && n.size() > k + 2) k += 2;
    return n.substr(k);
  };
  const std::string f = shown(file), name = shown(e.name), input = shown(in.name);
  const std::string which = input == f ? "an input of this run" : "the input '" + input + "' of this run (the same file)";
  if (f == name)
    ERROR_message("%s: output file '%s' is %s: no output replaces an input, with -overwrite or without", P, f.c_str(),
                  which.c_str());
  else
    ERROR_message("%s: output '%s': the file '%s' is %s: no output replaces an input, with -overwrite or without",
                  P, name.c_str(), f.c_str(), which.c_str());
}

// Opens private folder `path` and locks it for as long as the run lives:
// the system drops the lock when the run ends, however it ends, so a
// later run tells a folder of a live run from one an ended run left.
// The descriptor (-1 where the folder cannot be opened or locked).
int hold_folder(const std::string &path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Warns of every private folder in the folder of output `name` that a run
// which has ended left there (its lock is free) holding files: a run
// stopped during its commit may have left old files of the set in it.
// Nothing in it is moved or removed.  A folder whose lock cannot be tried
// (another user's) is passed over, as is an empty one (a run that has just
// made its folder locks it before it puts anything in it).
void report_left_folders(const THD_output_set *os, const std::string &name) {
  const std::string fd = final_dir_of(name);
  if (std::find(os->searched.begin(), os->searched.end(), fd) != os->searched.end()) return;
  os->searched.push_back(fd);
  for (const auto &g : THD_dir_entries_starting(fd.empty() ? "." : fd, ".ornutmp")) {
    const std::string path = fd + g;
    const int lock = hold_folder(path);
    if (lock < 0) continue;
    const bool holds = THD_dir_entries_starting(path, "").size() > 2;  // more than "." and ".."
    close(lock);
    if (holds)
      WARNING_message("%s: '%s' was left by a run that ended before its outputs were all in place: the files in it "
                      "may be the old result set, moved aside by that run's commit; it is left as it is",
                      os->program.c_str(), path.c_str());
  }
}

// The final name of `file`, a file output e made in its private folder.
std::string final_name_of(const THD_output_set::Folder &f, const THD_output_set::Entry &e, const std::string &file) {
  if (starts_with_lead(file, e.lead)) return f.final_dir + e.final_lead + file.substr(e.lead.size());
  return f.final_dir + file;
}

// The first final name the writers give output e (a file's name; a
// NIfTI or other single-file dataset as named, whose ANALYZE image's name is
// as long; a header and its brick, under the write compression, in its
// view: every view's word is as long) that is longer than the system
// takes; "" when they all fit.
std::string name_too_long(const THD_output_set::Entry &e) {
  std::vector<std::string> names = {e.dataset ? e.stem : e.name};
  if (e.dataset && pair_form(e.stem)) {
    const std::string view = kViewWords[std::max(e.view, 0)];
    names = {e.stem + view + ".HEAD", e.stem + view + ".BRIK" + COMPRESS_suffix(THD_get_write_compression())};
  }
  for (const std::string &n : names)
    if (base_part(n).size() > kLongestName || n.size() > kLongestPath) return n;
  return "";
}

}  // namespace

int THD_outset_add_file(THD_output_set *os, const char *name) { return add_output(os, name, false, -1); }

void THD_outset_add_input(THD_output_set *os, const char *name) {
  if (name == nullptr || name[0] == '\0') return;
  for (const auto &f : input_files(name)) {
    struct stat st {};
    if (stat(f.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    bool known = false;
    for (const auto &in : os->inputs) known = known || (in.dev == st.st_dev && in.ino == st.st_ino);
    if (!known) os->inputs.push_back({f, st.st_dev, st.st_ino});
  }
}

std::string THD_outset_dataset_prefix(const char *prefix) {
  int named = -1;
  return dataset_stem(prefix != nullptr ? prefix : "", &named);
}

int THD_outset_add_dataset(THD_output_set *os, const char *prefix, int view) {
  return add_output(os, prefix, true, view);
}

void THD_outset_add_input_dataset(THD_output_set *os, const THD_3DIM_DATASET *dset) {
  if (dset == nullptr || dset->dblk == nullptr || dset->dblk->diskptr == nullptr) return;
  THD_outset_add_input(os, dset->dblk->diskptr->header_name);
  THD_outset_add_input(os, dset->dblk->diskptr->brick_name);
}

int THD_outset_input_named(const THD_output_set *os, const char *file) {
  if (file == nullptr) return 0;
  const THD_output_set::Input *in = input_named_by(os, file);
  if (in == nullptr) return 0;
  THD_output_set::Entry e;
  e.name = file;
  report_input(os->program.c_str(), e, file, *in);
  return 1;
}

int THD_outset_check(const THD_output_set *os) {
  const char *P = os->program.c_str();
  const bool ow = THD_overwrite_allowed() != 0;
  int ok = 1;
  // Every file name of the outputs checked so far, with its output; two
  // outputs that share files are named once, by the first file they share.
  std::vector<std::pair<std::string, size_t>> seen;
  std::vector<std::pair<size_t, size_t>> clashes;
  // A directory that is missing or not writable is named once, with its
  // first output and how many others it holds, not once per output.
  struct BadDir {
    std::string dir, first, problem;
    int others = 0;
  };
  std::vector<BadDir> bad_dirs;
  for (size_t i = 0; i < os->out.size(); i++) {
    const auto &e = os->out[i];
    if (e.name.empty() || ends_with(e.name, "/")) {
      ERROR_message("%s: output name '%s' names no file", P, e.name.c_str());
      ok = 0;
      continue;
    }
    const std::string dir = dir_part(e.name);
    const char *problem = !THD_is_directory(dir.c_str())            ? "does not exist"
                          : access(dir.c_str(), W_OK | X_OK) != 0 ? "is not writable"
                                                                   : nullptr;
    if (problem != nullptr) {
      ok = 0;
      bool known = false;
      for (auto &b : bad_dirs)
        if (b.dir == dir) {
          b.others++;
          known = true;
        }
      if (!known) bad_dirs.push_back({dir, e.name, problem});
      continue;
    }
    report_left_folders(os, e.name);
    const std::vector<std::string> files = e.dataset ? dataset_files(e.stem, e.view) : std::vector<std::string>{e.name};
    for (const auto &f : files) {
      for (const auto &s : seen) {
        if (s.first != f) continue;
        bool told = false;
        for (const auto &c : clashes) told = told || (c.first == s.second && c.second == i);
        if (told) continue;
        ERROR_message("%s: output file '%s' is named twice in one run", P, f.c_str());
        clashes.emplace_back(s.second, i);
        ok = 0;
      }
      seen.emplace_back(f, i);
      const THD_output_set::Input *in = input_named_by(os, f);
      if (in != nullptr) {
        report_input(P, e, f, *in);
        ok = 0;
      } else if (base_part(f) == kLockName) {
        ERROR_message("%s: cannot write '%s': '%s' names the lock file of the commits into its folder", P, f.c_str(),
                      kLockName);
        ok = 0;
      } else if (THD_is_directory(f.c_str())) {
        ERROR_message("%s: cannot write '%s': it is a directory", P, f.c_str());
        ok = 0;
      } else if (!ow && THD_name_exists(f.c_str())) {
        report_existing(P, e, f);
        ok = 0;
      }
    }
    // A final name or a temporary the system cannot take would stop the run
    // only after its computation (an old file the commit moves aside takes
    // its new file's name in the folder with one character before it).
    const std::string too_long = name_too_long(e);
    if (!too_long.empty()) {
      ERROR_message("%s: cannot write '%s': %s", P, too_long.c_str(), strerror(ENAMETOOLONG));
      ok = 0;
    } else if (!temporary_fits(e.name, e.lead, e.tail, e.dataset, ow ? 1 : 0)) {
      ERROR_message("%s: cannot create a file in '%s' for '%s': %s", P, dir.c_str(), e.name.c_str(),
                    strerror(ENAMETOOLONG));
      ok = 0;
    }
  }
  for (const auto &b : bad_dirs) {
    if (b.others == 0)
      ERROR_message("%s: output directory '%s' (for '%s') %s", P, b.dir.c_str(), b.first.c_str(), b.problem.c_str());
    else
      ERROR_message("%s: output directory '%s' (for '%s' and %d other output%s) %s", P, b.dir.c_str(),
                    b.first.c_str(), b.others, b.others == 1 ? "" : "s", b.problem.c_str());
  }
  return ok;
}

namespace {

// Puts name in the registry for entry e unless it is there already.
void register_name(THD_output_set::Entry &e, const std::string &name) {
  for (const auto &r : e.registered)
    if (r.first == name) return;
  e.registered.emplace_back(name, ORNU_register_temporary_file(name.c_str()));
}

// Removes every temporary of e and ends their registration.
void discard(THD_output_set::Entry &e) {
  if (!e.begun) return;
  THD_fatal_signals_held held;
  for (const auto &r : e.registered) {
    unlink(r.first.c_str());
    ORNU_forget_temporary_file(r.second);
  }
  e.registered.clear();
  e.made.clear();
}

// The run's private folder for the folder of e, made on first use.
bool private_folder(THD_output_set *os, THD_output_set::Entry &e) {
  if (e.folder >= 0) return true;
  const std::string fd = final_dir_of(e.name);
  for (size_t i = 0; i < os->folders.size(); i++)
    if (os->folders[i].final_dir == fd) {
      e.folder = (int)i;
      return true;
    }
  std::string path = fd + ".ornutmpXXXXXX";
  // Made and registered with the fatal signals held back, so that a folder
  // of this run is never left unregistered.
  THD_fatal_signals_held held;
  if (mkdtemp(path.data()) == nullptr) {
    ERROR_message("%s: cannot create a file in '%s' for '%s': %s", os->program.c_str(), dir_part(e.name).c_str(),
                  e.name.c_str(), strerror(errno));
    return false;
  }
  THD_output_set::Folder f;
  f.final_dir = fd;
  f.path = path;
  f.slot = ORNU_register_temporary_file(path.c_str());
  f.lock = hold_folder(path);
  os->folders.push_back(f);
  e.folder = (int)os->folders.size() - 1;
  return true;
}

bool make_temp(THD_output_set *os, THD_output_set::Entry &e) {
  if (e.begun) return true;
  if (!private_folder(os, e)) return false;
  const std::string temp = os->folders[e.folder].path + "/" + e.lead + e.tail;
  if (e.dataset) {
    // Every name the writer may make is registered before it makes any.
    e.temp = temp;
    e.begun = true;
    for (const auto &g : dataset_files(e.temp, e.view)) register_name(e, g);
    return true;
  }
  THD_fatal_signals_held held;
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    ERROR_message("%s: cannot create a file in '%s' for '%s': %s", os->program.c_str(), dir_part(e.name).c_str(),
                  e.name.c_str(), strerror(errno));
    return false;
  }
  close(fd);
  e.temp = temp;
  e.begun = true;
  register_name(e, e.temp);
  return true;
}

// True when `file` (a name in private folder k) belongs to an output of the
// set other than `self`.
bool claimed_by_other(const THD_output_set *os, int k, const std::string &file, const THD_output_set::Entry *self) {
  for (const auto &o : os->out) {
    if (&o == self || !o.begun || o.folder != k) continue;
    if (!o.dataset && base_part(o.temp) == file) return true;
    for (const auto &m : o.made)
      if (m == file) return true;
  }
  return false;
}

}  // namespace

const char *THD_outset_temp_name(THD_output_set *os, int index) {
  if (index < 0 || index >= (int)os->out.size() || os->out[index].dataset) return nullptr;
  auto &e = os->out[index];
  if (!make_temp(os, e)) return nullptr;
  unlink(e.temp.c_str());  // writers that take a name refuse an existing file
  e.written = true;
  return e.temp.c_str();
}

FILE *THD_outset_open(THD_output_set *os, int index) {
  if (index < 0 || index >= (int)os->out.size() || os->out[index].dataset) return nullptr;
  auto &e = os->out[index];
  if (!make_temp(os, e)) return nullptr;
  e.written = true;
  FILE *fp = fopen(e.temp.c_str(), "w");
  if (fp == nullptr)
    ERROR_message("%s: cannot write '%s': %s", os->program.c_str(), os->out[index].name.c_str(), strerror(errno));
  return fp;
}

int THD_outset_close(THD_output_set *os, int index, FILE *fp) {
  if (fp == nullptr) return 0;
  bool bad = ferror(fp) != 0;
  if (fflush(fp) != 0) bad = true;
  if (fsync(fileno(fp)) != 0 && errno != EINVAL) bad = true;
  if (fclose(fp) != 0) bad = true;
  if (bad) {
    ERROR_message("%s: cannot write '%s' (is the disk full?)", os->program.c_str(), os->out[index].name.c_str());
    os->out[index].written = false;
    return 0;
  }
  return 1;
}

int THD_outset_write_dataset(THD_output_set *os, int index, THD_3DIM_DATASET *dset) {
  if (index < 0 || index >= (int)os->out.size() || !os->out[index].dataset) return 0;
  auto &e = os->out[index];
  if (!make_temp(os, e)) return 0;
  const THD_output_set::Folder &f = os->folders[e.folder];
  bool ok = false;
  {
    // The file names itself by its final name, not the temporary one.
    const THD_recorded_name_scope final_names(f.path + "/" + e.lead, f.final_dir + e.final_lead);
    ok = THD_write_3dim_dataset(nullptr, e.temp.c_str(), dset, true);
  }
  // The files this write made in the private folder are the output's, and
  // are registered too (those beyond the expected names among them), so
  // that an exit or a signal before the commit removes them as well.
  for (const auto &g : THD_dir_entries_starting(f.path, "")) {
    if (g == "." || g == ".." || claimed_by_other(os, e.folder, g, &e)) continue;
    bool known = false;
    for (const auto &m : e.made) known = known || m == g;
    if (!known) e.made.push_back(g);
    register_name(e, f.path + "/" + g);
  }
  if (!ok) {
    ERROR_message("%s: failed to write the dataset '%s'", os->program.c_str(), e.name.c_str());
    return 0;
  }
  e.written = true;
  return 1;
}

std::string THD_outset_final_of(const THD_output_set *os, int index, const char *written) {
  std::string w = written != nullptr ? written : "";
  if (index < 0 || index >= (int)os->out.size() || os->out[index].folder < 0) return w;
  const THD_output_set::Folder &f = os->folders[os->out[index].folder];
  const std::string from = f.path + "/";
  if (w.compare(0, from.size(), from) != 0) return w;
  const std::string file = w.substr(from.size());
  return file.find('/') == std::string::npos ? final_name_of(f, os->out[index], file) : f.final_dir + file;
}

namespace {

// Removes the run's private folders (empty once their files are moved or
// removed) and ends their registration.
void remove_private_folders(THD_output_set *os) {
  THD_fatal_signals_held held;
  for (auto &f : os->folders) {
    rmdir(f.path.c_str());
    ORNU_forget_temporary_file(f.slot);
    if (f.lock >= 0) close(f.lock);
  }
  os->folders.clear();
  for (auto &e : os->out) e.folder = -1;
}

}  // namespace

void THD_outset_abort(THD_output_set *os) {
  for (auto &e : os->out) discard(e);
  remove_private_folders(os);
}

namespace {

void (*g_commit_hook)(const char *, void *) = nullptr;
void *g_commit_hook_data = nullptr;

// One file of a commit: the new file, its final name, where the old file
// at that name was moved aside (empty when none was), and the new file's
// identity once it is in place.  A stale file has no new file: it is an
// old brick of a dataset of the set under an ending the run did not write,
// which the reader would take for the new brick; the commit only moves it
// aside (temp is then the name the run's brick would have had).
struct Placement {
  THD_output_set::Entry *entry;
  std::string temp, final_name, aside;
  bool stale = false;
  bool placed = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

// False when the system will refuse to move the existing file `name`
// (described by st) out of its folder: a folder with the sticky bit lets
// only the owner of the file or of the folder (or the superuser) do so.
bool may_move(const std::string &name, const struct stat &st) {
  const uid_t me = geteuid();
  if (me == 0 || st.st_uid == me) return true;
  struct stat ds;
  if (stat(dir_part(name).c_str(), &ds) != 0) return true;  // the rename itself will tell
  return (ds.st_mode & S_ISVTX) == 0 || ds.st_uid == me;
}

// Checks, before the first rename, every final name of the commit as the
// system can tell: its folder is writable, it is no input of the run
// (named since THD_outset_check) and no directory, and
// without -overwrite nothing is there, with it what is there is a file the
// run may move aside.  Reports every problem; true when all are fine.
bool names_free_or_replaceable(const THD_output_set *os, const std::vector<Placement> &all, bool ow) {
  const char *P = os->program.c_str();
  bool ok = true;
  std::vector<std::string> dirs_told;
  for (const auto &m : all) {
    const std::string dir = dir_part(m.final_name);
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
      bool told = false;
      for (const auto &d : dirs_told) told = told || d == dir;
      if (!told) {
        ERROR_message("%s: output directory '%s' (for '%s') is not writable", P, dir.c_str(), m.entry->name.c_str());
        dirs_told.push_back(dir);
      }
      ok = false;
      continue;
    }
    struct stat st;
    if (lstat(m.final_name.c_str(), &st) != 0) continue;
    const THD_output_set::Input *in = input_named_by(os, m.final_name);
    if (in != nullptr) {
      report_input(P, *m.entry, m.final_name, *in);
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      ERROR_message("%s: cannot write '%s': it is a directory", P, m.final_name.c_str());
      ok = false;
    } else if (!ow) {
      report_existing(P, *m.entry, m.final_name);
      ok = false;
    } else if (!may_move(m.final_name, st)) {
      ERROR_message("%s: cannot replace '%s': %s", P, m.final_name.c_str(), strerror(EPERM));
      ok = false;
    }
  }
  return ok;
}

// Ends the registration of `name` among e's temporaries: the old file now
// sits there, and no clean-up may remove it.
void forget_name(THD_output_set::Entry &e, const std::string &name) {
  for (auto it = e.registered.begin(); it != e.registered.end(); ++it)
    if (it->first == name) {
      ORNU_forget_temporary_file(it->second);
      e.registered.erase(it);
      return;
    }
}

// Puts one new file in place.  With -overwrite the new file and the old
// one at its name (if any) change places in one step where the file
// system can, so that the name always holds a whole file, and the old file
// then takes its aside name in the private folder; where it cannot, the
// old file is first moved aside and the new file then takes the name only
// while no file is there.  A stale file is only moved aside.  Reports a
// failure.
bool place(const char *P, Placement &m, bool ow) {
  struct stat fresh = {}, st;
  if (!m.stale && lstat(m.temp.c_str(), &fresh) != 0) {
    ERROR_message("%s: cannot rename '%s' to '%s': %s", P, m.temp.c_str(), m.final_name.c_str(), strerror(errno));
    return false;
  }
  const bool old = lstat(m.final_name.c_str(), &st) == 0;
  if (m.stale && !old) return true;
  if (m.stale && !ow) {
    report_existing(P, *m.entry, m.final_name);
    return false;
  }
  if (ow && old) {
    if (S_ISDIR(st.st_mode)) {
      ERROR_message("%s: cannot write '%s': it is a directory", P, m.final_name.c_str());
      return false;
    }
    const std::string aside = dir_part(m.temp) + "/~" + base_part(m.temp);
    // A stale file has no new file to change places with.
    const int x = m.stale ? ENOTSUP : THD_rename_exchange(m.temp.c_str(), m.final_name.c_str());
    if (x == 0) {
      forget_name(*m.entry, m.temp);
      m.placed = true;
      m.dev = fresh.st_dev;
      m.ino = fresh.st_ino;
      // The old file is kept under the new file's temporary name should
      // this rename fail.
      m.aside = rename(m.temp.c_str(), aside.c_str()) == 0 ? aside : m.temp;
      return true;
    }
    if (x != ENOTSUP && x != ENOENT) {  // ENOENT: the old file went meanwhile
      ERROR_message("%s: cannot replace '%s': %s", P, m.final_name.c_str(), strerror(x));
      return false;
    }
    if (x == ENOTSUP) {
      if (rename(m.final_name.c_str(), aside.c_str()) != 0) {
        ERROR_message("%s: cannot replace '%s': %s", P, m.final_name.c_str(), strerror(errno));
        return false;
      }
      m.aside = aside;
    }
    if (m.stale) return true;
  }
  const int e = THD_rename_exclusive(m.temp.c_str(), m.final_name.c_str());
  if (e == EEXIST && !ow) {
    report_existing(P, *m.entry, m.final_name);
    return false;
  }
  if (e != 0) {
    ERROR_message("%s: cannot rename '%s' to '%s': %s", P, m.temp.c_str(), m.final_name.c_str(), strerror(e));
    return false;
  }
  m.placed = true;
  m.dev = fresh.st_dev;
  m.ino = fresh.st_ino;
  return true;
}

// Undoes the placements of a failed commit, the last first: a new file in
// place (still the one this run put there) and the old file moved aside
// change places again in one step where the file system can, and the new
// file is removed; otherwise the new file is removed and the old one then
// goes back under its name.
void put_back(const char *P, std::vector<Placement> &done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    Placement &m = *it;
    struct stat st;
    const bool ours =
        m.placed && lstat(m.final_name.c_str(), &st) == 0 && st.st_dev == m.dev && st.st_ino == m.ino;
    if (ours && !m.aside.empty() && THD_rename_exchange(m.aside.c_str(), m.final_name.c_str()) == 0) {
      (void)unlink(m.aside.c_str());
      continue;
    }
    if (ours) (void)unlink(m.final_name.c_str());
    if (m.aside.empty()) continue;
    const int e = THD_rename_exclusive(m.aside.c_str(), m.final_name.c_str());
    if (e != 0)
      ERROR_message("%s: cannot put back '%s'; the old file is kept as '%s': %s", P, m.final_name.c_str(),
                    m.aside.c_str(), strerror(e));
  }
}

// Makes lock file `path` in folder `dir` without a name, gives it to every
// user who may write the folder, and only then links it in, so that no
// run of theirs finds it shut: the descriptor; -1 with errno EEXIST when
// the name exists; -2 where the file system (or a missing /proc) cannot.
int make_unnamed_lock_file(const std::string &path, const std::string &dir, const struct stat &folder,
                           std::string *shared) {
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return -2;
  (void)ORNU_open_lock_file_to_writers(fd, dir, folder, shared);
  char self[40];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
  const int e = errno;
  close(fd);
  shared->clear();
  errno = e;
  return e == EEXIST ? -1 : -2;
}

// Opens lock file `path` in folder `dir` described by `folder` without
// following a link or waiting on a FIFO.  A missing one is made open to
// every user who may write the folder (see analysis/lock_file_access.h),
// before its name appears where the file system allows; where that
// fails, `shared` says why.  An existing one is opened for reading and
// writing, or for reading only where writing is refused (another user's
// lock file, made under a umask that leaves its group reading only).  One
// of this user's own that let some of those users not read it (left by a
// run killed before it gave the file away, or by an older build) is given
// to them now, and `shared` says that a run of theirs may be committing
// without waiting.  -1 with errno set on failure.
int open_lock_file(const std::string &path, const std::string &dir, const struct stat &folder, std::string *shared) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (;;) {
    int fd = make_unnamed_lock_file(path, dir, folder, shared);
    if (fd == -2) {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, ORNU_lock_file_mode(folder.st_mode));
      if (fd >= 0) (void)ORNU_open_lock_file_to_writers(fd, dir, folder, shared);
    }
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
    fd = open(path.c_str(), O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | kFlags);
    if (fd >= 0) {
      // (a file that holds data, or has other names, is not the lock file
      // of a run: its access is left alone)
      struct stat held;
      bool was_shut = false;
      if (fstat(fd, &held) == 0 && held.st_uid == geteuid() && S_ISREG(held.st_mode) && held.st_size == 0 &&
          held.st_nlink == 1 && ORNU_open_lock_file_to_writers(fd, dir, folder, shared, &was_shut) && was_shut)
        *shared = "it was left shut to some users who may write the folder (by a run killed in its commit, or an "
                  "older build): a commit of theirs under way may not wait for this one";
      return fd;
    }
    if (errno != ENOENT) return fd;
    // removed by the run that held it since the exclusive create: again
  }
}

// Takes the lock of the commits into folder `dir` (lock file `path`),
// waiting for another run's commit there to end, which program P says
// once, naming the folder: the file is opened as open_lock_file says and
// locked, and taken again when the run that held it removed it meanwhile
// (the lock is then on a name no other run opens).  The descriptor,
// registered so that an ending signal removes the file while the run
// still holds it; -1 with `why` when no lock can be taken.  A lock taken
// on a file that other users who may write the folder cannot open gives
// the reason in `shared`.
int take_folder_lock(const char *P, const std::string &path, const std::string &dir, const struct stat &folder,
                     int *slot, std::string *why, std::string *shared) {
  bool told = false;
  for (;;) {
    shared->clear();
    const int fd = open_lock_file(path, dir, folder, shared);
    if (fd < 0) {
      *why = strerror(errno);
      return -1;
    }
    struct stat held, named;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      *why = "it is not a regular file";
      close(fd);
      return -1;
    }
    int rc = flock(fd, LOCK_EX | LOCK_NB);
    if (rc != 0 && errno == EWOULDBLOCK) {
      if (!told) INFO_message("%s: waiting for another run's commit into '%s' to end", P, dir.c_str());
      told = true;
      while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
      }
    }
    if (rc != 0) {  // ENOLCK, EOPNOTSUPP ...: a file system without locks
      *why = strerror(errno);
      close(fd);
      return -1;
    }
    THD_fatal_signals_held signals;
    if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      *slot = ORNU_register_temporary_file(path.c_str());
      return fd;
    }
    close(fd);
  }
}

// Locks every output folder of the set for the commit, so that commits
// into one folder take turns: each run locks the lock file ".ornulock" in
// the folder (a name no output may have), which it can open whenever it may
// write the folder, also one it may not list or whose lock file another
// user made (see analysis/lock_file_access.h); in the order of the folders'
// identities, so that two runs never wait for each other, and each folder
// once however its name is written.  Waits for a commit of another run to
// end.  A folder whose lock cannot be taken is named in one warning before
// the commit.  The locks last as long as the record, which removes each
// lock file while it still holds it.
struct FolderLocks {
  struct Held {
    std::string path;
    int fd, slot;
  };
  std::vector<Held> held;
  explicit FolderLocks(const THD_output_set *os);
  FolderLocks(const FolderLocks &) = delete;
  FolderLocks &operator=(const FolderLocks &) = delete;
  ~FolderLocks() {
    THD_fatal_signals_held signals;
    for (const auto &h : held) {
      ORNU_forget_temporary_file(h.slot);
      struct stat a, b;
      if (fstat(h.fd, &a) == 0 && lstat(h.path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        (void)unlink(h.path.c_str());
      close(h.fd);
    }
  }
};

FolderLocks::FolderLocks(const THD_output_set *os) {
  struct Folder {
    dev_t dev;
    ino_t ino;
    std::string final_dir;
    struct stat st;
  };
  std::vector<Folder> todo;
  std::vector<std::pair<std::string, std::string>> failed;  // the folder, and why its lock was not taken
  for (const auto &f : os->folders) {
    const std::string dir = f.final_dir.empty() ? "." : f.final_dir;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
      failed.emplace_back(dir_part(f.final_dir + kLockName),
                          "cannot lock '" + f.final_dir + kLockName + "': " + strerror(errno));
      continue;
    }
    bool known = false;
    for (const auto &t : todo) known = known || (t.dev == st.st_dev && t.ino == st.st_ino);
    if (!known) todo.push_back({st.st_dev, st.st_ino, f.final_dir, st});
  }
  std::sort(todo.begin(), todo.end(),
            [](const Folder &a, const Folder &b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; });
  for (const auto &t : todo) {
    const std::string path = t.final_dir + kLockName;
    std::string why, shared;
    int slot = -1;
    const int fd = take_folder_lock(os->program.c_str(), path, dir_part(path), t.st, &slot, &why, &shared);
    if (fd >= 0)
      held.push_back({path, fd, slot});
    else
      failed.emplace_back(dir_part(path), "cannot lock '" + path + "': " + why);
    if (fd >= 0 && !shared.empty()) failed.emplace_back(dir_part(path), "'" + path + "': " + shared);
  }
  if (failed.empty()) return;
  std::string others;
  if (failed.size() > 1)
    others = " and " + std::to_string(failed.size() - 1) + (failed.size() == 2 ? " other folder" : " other folders");
  WARNING_message(
      "%s: this commit cannot take turns with other runs writing into '%s'%s (%s): two runs committing "
      "there at once may leave a mix of their files",
      os->program.c_str(), failed[0].first.c_str(), others.c_str(), failed[0].second.c_str());
}

}  // namespace

void THD_outset_commit_hook(void (*hook)(const char *final_name, void *data), void *data) {
  g_commit_hook = hook;
  g_commit_hook_data = data;
}

int THD_outset_commit(THD_output_set *os) {
  const char *P = os->program.c_str();
  const bool ow = THD_overwrite_allowed() != 0;
  // Every output must be complete before any old file is replaced.
  std::vector<Placement> all;
  for (auto &e : os->out) {
    if (!e.begun) continue;  // planned but never begun: nothing to place
    if (!e.written || (!e.dataset && !THD_is_file(e.temp.c_str()))) {
      ERROR_message("%s: output '%s' was not written; no output was replaced", P, e.name.c_str());
      THD_outset_abort(os);
      return 0;
    }
    if (!e.dataset) {
      all.push_back({&e, e.temp, e.name, ""});
      continue;
    }
    if (e.made.empty()) {
      ERROR_message("%s: the dataset '%s' was not found in '%s' after writing", P, e.name.c_str(),
                    dir_part(e.name).c_str());
      THD_outset_abort(os);
      return 0;
    }
    // The old bricks of each header-and-brick dataset under the endings
    // the run did not write go first, so that no new header is ever in
    // place beside a brick the reader would take for its own.
    const THD_output_set::Folder &f = os->folders[e.folder];
    std::vector<std::string> stale;
    for (const auto &m : e.made)
      for (const auto &g : rival_files(m))
        if (std::find(e.made.begin(), e.made.end(), g) == e.made.end() &&
            std::find(stale.begin(), stale.end(), g) == stale.end())
          stale.push_back(g);
    for (const auto &g : stale) {
      all.push_back({&e, f.path + "/" + g, final_name_of(f, e, g), ""});
      all.back().stale = true;
    }
    for (const auto &m : e.made) all.push_back({&e, f.path + "/" + m, final_name_of(f, e, m), ""});
  }
  // Another run's commit into these folders ends before this one begins;
  // the names are checked again once it has.
  const FolderLocks locks(os);
  // An interrupt during the renames waits until the set is in place, or
  // until the old one is back.
  THD_fatal_signals_held held;
  // A name taken while the run computed, or one the run may not replace,
  // stops the commit before anything moves; a name taken during the commit
  // stops it there, and every file moved so far goes back.
  bool ok = names_free_or_replaceable(os, all, ow);
  size_t n = 0;  // the placements begun (a failed one may have moved its old file aside)
  while (ok && n < all.size()) {
    if (g_commit_hook != nullptr) g_commit_hook(all[n].final_name.c_str(), g_commit_hook_data);
    ok = place(P, all[n], ow);
    n++;
  }
  if (!ok) {
    std::vector<Placement> done(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    put_back(P, done);
    THD_outset_abort(os);
    return 0;
  }
  // The old files moved aside are replaced now.
  for (const auto &m : all)
    if (!m.aside.empty()) (void)unlink(m.aside.c_str());
  for (auto &e : os->out) {
    for (const auto &r : e.registered) ORNU_forget_temporary_file(r.second);
    e.registered.clear();
  }
  remove_private_folders(os);
  os->committed = true;
  return 1;
}
