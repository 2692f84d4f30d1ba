#include "dataset/open_dataset.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/dataset_selectors.h"
#include "dataset/editing/geometry_strings.h"
#include "dataset/formats/dataset_fetch.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "dataset/mastery.h"
#include "runtime/arg_lists.h"
#include "runtime/ni_uniq.h"
#include "runtime/runtime.h"

namespace {

bool g_long_error_noted = false;
bool g_long_warning_noted = false;

bool ends_with(const std::string &s, const char *suf) {
  const size_t m = std::strlen(suf);
  return s.size() >= m && s.compare(s.size() - m, m, suf) == 0;
}

THD_3DIM_DATASET *finish(THD_3DIM_DATASET *dset) {
  if (ISVALID_DSET(dset) && dset->dblk->kind == DATABLOCK_TYPE && dset->daxes->ijk_to_dicom.m[3][3] == 0.0f)
    THD_daxes_set_ijk_to_dicom(dset->daxes);
  THD_patch_brickim(dset);
  return dset;
}

THD_3DIM_DATASET *random_dataset(const char *pathname) {
  const char *rest = pathname + 15;
  int n[4] = {0, 0, 0, 0};
  std::sscanf(rest, std::strchr(rest, ':') ? "%d:%d:%d:%d" : "%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3]);
  THD_3DIM_DATASET *dset = EDIT_make_random_dataset(n[0], n[1], n[2], n[3]);
  if (dset == nullptr) {
    WARNING_message("can't decode %s", pathname);
    return nullptr;
  }
  THD_patch_brickim(dset);
  return dset;
}

}  // namespace

THD_3DIM_DATASET *THD_open_dataset(const char *pathname) {
  ENTRY("THD_open_dataset");
  if (pathname == nullptr || pathname[0] == '\0') RETURN(nullptr);
  std::string name(pathname);
  if (name.back() == '/') RETURN(nullptr);

  if (strncasecmp(pathname, "jRandomDataset:", 15) == 0 && std::isdigit(static_cast<unsigned char>(pathname[15])))
    RETURN(random_dataset(pathname));

  if (name.compare(0, 7, "http://") == 0 || name.compare(0, 6, "ftp://") == 0) {
    RETURN(finish(THD_fetch_dset(pathname)));
  }
  if (name.compare(0, 8, "trennix(") == 0 || name.compare(0, 8, "trennix ") == 0)
    RETURN(finish(THD_open_trennix(pathname)));
  if (name.compare(0, 9, "filelist:") == 0) RETURN(finish(THD_open_tcat(pathname)));
  if (!ORNU_yesenv("ORNU_PATH_SPACES_OK") && name.find(' ') != std::string::npos &&
      name.find("[count ") == std::string::npos && name.find("[count_ornu ") == std::string::npos &&
      name.find("[lorvet ") == std::string::npos)
    RETURN(finish(THD_open_tcat(pathname)));
  if (name.find_first_of("*?") != std::string::npos) RETURN(finish(THD_open_tcat(pathname)));

  if (name.compare(0, 2, "~/") == 0) {
    const char *home = std::getenv("HOME");
    if (home != nullptr) name = std::string(home) + name.substr(1);
  }
  const int len = static_cast<int>(name.size());
  if (len >= THD_MAX_NAME) {
    ERROR_message(
        "The following dataset filename is too long for ORNU:\n   %s\n** Length(filename)=%d --> The dataset "
        "above WILL NOT BE OPENED :((",
        name.c_str(), len);
    if (!g_long_error_noted) ERROR_message("(The longest filename allowed in ORNU is %d characters)", THD_MAX_NAME - 1);
    g_long_error_noted = true;
    RETURN(nullptr);
  }
  if (len >= THD_MAX_NAME / 2 + 1) {
    WARNING_message(
        "The following dataset filename is very long and might cause troubles:\n  %s\n * Length(filename)=%d !!",
        name.c_str(), len);
    if (!g_long_warning_noted)
      WARNING_message("(The longest filename allowed in ORNU is %d characters)", THD_MAX_NAME - 1);
    g_long_warning_noted = true;
  }

  if (name.find(".1D") != std::string::npos || name.compare(0, 3, "1D:") == 0) {
    THD_3DIM_DATASET *dset = THD_open_1D(name.c_str());
    if (dset != nullptr) RETURN(finish(dset));
  }

  const size_t cpos = name.find('['), apos = name.find('<');
  if (cpos == std::string::npos && apos == std::string::npos) RETURN(finish(THD_open_one_dataset(name.c_str())));
  if (cpos == 0 || apos == 0) RETURN(nullptr);
  const std::string bare = name.substr(0, std::min(cpos, apos));
  if (bare.size() >= 4 && (ends_with(bare, ".mnc") || ends_with(bare, ".mri") || ends_with(bare, ".svl"))) {
    ERROR_message("Can't use selectors on dataset: %s", name.c_str());
    RETURN(nullptr);
  }
  THD_3DIM_DATASET *dset = THD_open_one_dataset(bare.c_str());
  if (dset == nullptr) RETURN(nullptr);

  int *ivlist = nullptr;
  if (cpos != std::string::npos) {
    std::string sel = name.substr(cpos);
    const size_t a = sel.find('<');
    if (a != std::string::npos) sel.resize(a);
    ivlist = THD_intlist_parse_dataset(dset, sel.c_str());
    if (ivlist == nullptr) {
      ERROR_message("bad sub-brick selector %s", name.c_str() + cpos);
      THD_free_dataset(dset);
      RETURN(nullptr);
    }
  } else {
    const int nv = DSET_NVALS(dset);
    ivlist = static_cast<int *>(std::malloc(sizeof(int) * (nv + 1)));
    ivlist[0] = nv;
    for (int i = 0; i < nv; ++i) ivlist[i + 1] = i;
  }

  static const char *const no_range[] = {".hdr", ".nia", ".nii", ".nii.gz", ".zarl.dset", ".gii", ".gii.dset"};
  if (bare.size() >= 4)
    for (const char *e : no_range)
      if (ends_with(bare, e)) {
        dset->dblk->master_bot = 1.0f;
        dset->dblk->master_top = 0.0f;
        break;
      }

  if (apos != std::string::npos) {
    if (thd_check_angle_selector(dset, name.c_str() + apos) != 0) {
      ERROR_message("bad angle bracket selector: %s", name.c_str() + apos);
      std::free(ivlist);
      THD_free_dataset(dset);
      RETURN(nullptr);
    }
  }
  THD_setup_mastery(dset, ivlist);
  std::free(ivlist);
  RETURN(finish(dset));
}

THD_3DIM_DATASET *THD_open_trennix(const char *pathname) {
  ENTRY("THD_open_trennix");
  std::string cmd(pathname + 8);
  // trailing white space, then a ")" standing alone after a blank
  size_t last = cmd.find_last_not_of(" \t\r\n\f\v");
  if (cmd.size() < 2 || last == std::string::npos || last < 1) RETURN(nullptr);
  cmd.resize(last + 1);
  if (cmd.back() == ')' && cmd.size() >= 2 && std::isspace(static_cast<unsigned char>(cmd[cmd.size() - 2])))
    cmd.pop_back();

  const char *tmp = my_getenv("TMPDIR");
  std::string dir = (tmp != nullptr && std::strlen(tmp) <= 512) ? tmp : "/tmp";

  std::string prefix;
  for (int tries = 0; tries < 9999 && prefix.empty(); ++tries) {
    char *id = UNIQ_idcode();
    std::string cand = std::string("trennix_") + (id ? id : "x");
    std::free(id);
    if (THD_is_dataset(dir.c_str(), cand.c_str(), -1) == -1) prefix = cand;
  }
  if (prefix.empty()) {
    ERROR_message("Can't find unused trennix_ dataset name in %s!", dir.c_str());
    RETURN(nullptr);
  }

  // The argument vector: no shell ever sees these words.
  std::vector<std::string> args;
  {
    char first[] = "trennix";
    char *head[] = {first};
    int nw = 0;
    char **words = nullptr;
    args_append_tokens(cmd.c_str(), 1, head, &nw, &words);
    if (words == nullptr) args.emplace_back(first);
    for (int i = 0; words != nullptr && i < nw; ++i) args.emplace_back(words[i]);
    free_arg_list(nw, words);
  }
  // Appended as whole words after the split: added to the text before it, a TMPDIR holding a blank would be split, giving a wrong session directory and stray arguments.
  for (const char *w : {"-session", dir.c_str(), "-prefix", prefix.c_str(), "-verbose"}) args.emplace_back(w);
  if (args.size() <= 2) RETURN(nullptr);

  INFO_message("Executing trennix()");
  for (size_t i = 0; i < args.size(); ++i) std::fprintf(stderr, " argv[%d]=%s", static_cast<int>(i), args[i].c_str());
  std::fprintf(stderr, "\n");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    std::perror("*** Can't fork trennix()");
    RETURN(nullptr);
  }
  if (pid == 0) {
    execvp("trennix", argv.data());
    std::perror("*** Can't execvp trennix()");
    _exit(1);
  }
  STATUS("Waiting for trennix() process to run");
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  const int vv = THD_is_dataset(dir.c_str(), prefix.c_str(), -1);
  if (vv < 0) {
    ERROR_message("trennix() failed - no dataset created!");
    RETURN(nullptr);
  }
  char *head = THD_dataset_headname(dir.c_str(), prefix.c_str(), vv);
  THD_3DIM_DATASET *dset = (head != nullptr) ? THD_open_one_dataset(head) : nullptr;
  std::free(head);
  if (dset == nullptr) {
    ERROR_message("trennix() failed - can't read dataset!");
    RETURN(nullptr);
  }
  THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
  THD_load_datablock(dset->dblk);
  if (THD_count_databricks(dset->dblk) != DSET_NVALS(dset)) {
    THD_delete_3dim_dataset(dset, true);
    std::free(dset);
    ERROR_message("trennix() failed - can't load dataset!");
    RETURN(nullptr);
  }
  DBLK_lock(dset->dblk);
  unlink(dset->dblk->diskptr->header_name);
  COMPRESS_unlink(dset->dblk->diskptr->brick_name);
  EDIT_dset_items(dset, EKV_directory_name, "./", EKV_none);
  RETURN(dset);
}
