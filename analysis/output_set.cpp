#include "analysis/output_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "analysis/directory_entries.h"
#include "dataset/temporary_output.h"
#include "dataset/write.h"
#include "runtime/dataset_names.h"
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

// The files a dataset prefix may name on disk: the prefix itself, its
// compressed or uncompressed twin, and the native header and brick forms.
std::vector<std::string> dataset_files(const std::string &prefix) {
  std::vector<std::string> f;
  const char *zs[] = {"", ".gz", ".bz2", ".Z"};
  const int mode = storage_mode_from_filename(prefix.c_str());
  if (ends_with(prefix, ".nii") || ends_with(prefix, ".nii.gz")) {
    const std::string plain = ends_with(prefix, ".gz") ? prefix.substr(0, prefix.size() - 3) : prefix;
    f = {plain, plain + ".gz"};
  } else if (ends_with(prefix, ".hdr")) {
    f = {prefix, prefix.substr(0, prefix.size() - 4) + ".img"};
  } else if (mode != STORAGE_UNDEFINED && mode != STORAGE_BY_BRICK) {
    f = {prefix};  // a text, surface or other single-file format
  } else {
    // Any other name, dotted ones such as "sub-01.ttest" among them, is
    // written as a header and brick under the name.
    std::string p = prefix;
    for (const char *v : {".HEAD", ".BRIK.gz", ".BRIK"})
      if (ends_with(p, v)) p.erase(p.size() - strlen(v));
    for (const char *v : {"+orig", "+tlrc", "+acpc"})
      if (ends_with(p, v)) p.erase(p.size() - strlen(v));
    for (const char *v : {"+orig", "+tlrc", "+acpc"}) {
      f.push_back(p + v + ".HEAD");
      for (const char *z : zs) f.push_back(p + v + ".BRIK" + z);
    }
  }
  return f;
}

}  // namespace

// Each output is written in a private folder of the run inside its own
// folder, under its final name: the private folder is made exclusively with
// a random name, so everything in it is this run's, and the commit moves out
// only the files the run made there.  A temporary's name is thus no longer
// than its final name, and a leftover of another run, whatever its name,
// is never moved or removed.
struct THD_output_set {
  struct Folder {
    std::string final_dir;  // prefix of the final names: "", "/" or "dir/"
    std::string path;       // the private folder
    int slot = -1;          // its registration
  };
  struct Entry {
    std::string name;  // final file name, or the dataset prefix
    bool dataset = false;
    int folder = -1;   // index in folders once begun
    std::string temp;  // text: the temporary file; dataset: the temporary prefix
    bool begun = false;  // a temporary name was taken
    // dataset: the names (in the private folder) of the files its writes
    // made there
    std::vector<std::string> made;
    // The temporaries of this output in the runtime's registry (removed by
    // a fatal signal or an exit before the commit), with their slots.
    std::vector<std::pair<std::string, int>> registered;
    bool written = false;
  };
  std::string program;
  std::vector<Folder> folders;
  std::vector<Entry> out;
  bool committed = false;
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

int THD_outset_add_file(THD_output_set *os, const char *name) {
  THD_output_set::Entry e;
  e.name = name != nullptr ? name : "";
  os->out.push_back(e);
  return (int)os->out.size() - 1;
}

int THD_outset_add_dataset(THD_output_set *os, const char *prefix) {
  THD_output_set::Entry e;
  e.name = prefix != nullptr ? prefix : "";
  e.dataset = true;
  os->out.push_back(e);
  return (int)os->out.size() - 1;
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
    const std::vector<std::string> files = e.dataset ? dataset_files(e.name) : std::vector<std::string>{e.name};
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
      if (THD_is_directory(f.c_str())) {
        ERROR_message("%s: cannot write '%s': it is a directory", P, f.c_str());
        ok = 0;
      } else if (!ow && THD_name_exists(f.c_str())) {
        if (f == e.name)
          ERROR_message("%s: output file '%s' already exists (use -overwrite to replace it)", P, f.c_str());
        else
          ERROR_message("%s: output '%s': the file '%s' already exists (use -overwrite to replace it)", P,
                        e.name.c_str(), f.c_str());
        ok = 0;
      }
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

// The start of the final names of e: "" for a name without a folder, else
// its folder and a slash.
std::string final_dir_of(const THD_output_set::Entry &e) {
  if (e.name.find('/') == std::string::npos) return "";
  const std::string d = dir_part(e.name);
  return d == "/" ? d : d + "/";
}

// The run's private folder for the folder of e, made on first use.
bool private_folder(THD_output_set *os, THD_output_set::Entry &e) {
  if (e.folder >= 0) return true;
  const std::string fd = final_dir_of(e);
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
  os->folders.push_back(f);
  e.folder = (int)os->folders.size() - 1;
  return true;
}

bool make_temp(THD_output_set *os, THD_output_set::Entry &e) {
  if (e.begun) return true;
  if (!private_folder(os, e)) return false;
  const std::string temp = os->folders[e.folder].path + "/" + base_part(e.name);
  if (e.dataset) {
    // Every name the writer may make is registered before it makes any.
    e.temp = temp;
    e.begun = true;
    for (const auto &g : dataset_files(e.temp)) register_name(e, g);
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
    const THD_recorded_name_scope final_names(f.path + "/", f.final_dir);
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
  if (w.compare(0, from.size(), from) == 0) w.replace(0, from.size(), f.final_dir);
  return w;
}

namespace {

// Removes the run's private folders (empty once their files are moved or
// removed) and ends their registration.
void remove_private_folders(THD_output_set *os) {
  THD_fatal_signals_held held;
  for (auto &f : os->folders) {
    rmdir(f.path.c_str());
    ORNU_forget_temporary_file(f.slot);
  }
  os->folders.clear();
  for (auto &e : os->out) e.folder = -1;
}

}  // namespace

void THD_outset_abort(THD_output_set *os) {
  for (auto &e : os->out) discard(e);
  remove_private_folders(os);
}

int THD_outset_commit(THD_output_set *os) {
  const char *P = os->program.c_str();
  // Every output must be complete before any old file is replaced.
  std::vector<std::pair<std::string, std::string>> moves;
  for (const auto &e : os->out) {
    if (!e.begun) continue;  // planned but never begun: nothing to place
    if (!e.written || (!e.dataset && !THD_is_file(e.temp.c_str()))) {
      ERROR_message("%s: output '%s' was not written; no output was replaced", P, e.name.c_str());
      THD_outset_abort(os);
      return 0;
    }
    if (!e.dataset) {
      moves.emplace_back(e.temp, e.name);
      continue;
    }
    if (e.made.empty()) {
      ERROR_message("%s: the dataset '%s' was not found in '%s' after writing", P, e.name.c_str(),
                    dir_part(e.name).c_str());
      THD_outset_abort(os);
      return 0;
    }
    const THD_output_set::Folder &f = os->folders[e.folder];
    for (const auto &m : e.made) moves.emplace_back(f.path + "/" + m, f.final_dir + m);
  }
  // An interrupt during the renames waits until the set is in place.
  THD_fatal_signals_held held;
  for (const auto &m : moves)
    if (rename(m.first.c_str(), m.second.c_str()) != 0) {
      const int err = errno;
      ERROR_message("%s: cannot rename '%s' to '%s': %s", P, m.first.c_str(), m.second.c_str(), strerror(err));
      THD_outset_abort(os);
      return 0;
    }
  for (auto &e : os->out) {
    for (const auto &r : e.registered) ORNU_forget_temporary_file(r.second);
    e.registered.clear();
  }
  remove_private_folders(os);
  os->committed = true;
  return 1;
}
