/*
 * Joins several datasets, named by a blank-separated list, a wildcard or a file of names, into one
 * dataset along time. THD_open_tcat opens the members, checks that their grids agree, builds a
 * header with all their sub-bricks and records the member names and counts in it before freeing
 * them. THD_load_tcat opens the members again from that record and moves their data over in the
 * same order. The tcat_list, tcat_count and tcat_nvals fields are the link between the two and
 * must describe the same members.
 */
#include "dataset/formats/time_concatenation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/extents.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "runtime/ni_lists.h"
#include "runtime/runtime.h"

namespace {

// Set from the environment by THD_open_tcat once the input proves to be a list or wildcard;
// THD_load_tcat uses the value left by the latest such open.
int g_verb = 0;

// Used on the user's list and again on the stored tcat_list, so that open and load cut the text
// into names in the same way.
std::vector<std::string> split_names(const std::string &s) {
  std::vector<std::string> out;
  NI_str_array *sar = NI_decode_string_list(s.c_str(), "~");
  if (sar != nullptr) {
    for (int i = 0; i < sar->num; ++i) out.emplace_back(sar->str[i]);
    NI_delete_str_array(sar);
  }
  return out;
}

// Replaces a "~/" at the start of each blank-separated word by the home
// directory (HOME); without HOME the text is left as it is.
std::string expand_home_words(const std::string &s) {
  const char *home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return s;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Just the start of a word counts: with HOME=/home/u, "~/a+orig b~/c" becomes "/home/u/a+orig
    // b~/c".
    const bool word_start = (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t');
    if (word_start && s.compare(i, 2, "~/") == 0) {
      out += home;
      continue;  // the "/" is copied next
    }
    out += s[i];
  }
  return out;
}

// Null entries are allowed because THD_open_tcat stores one for each member it could not open.
void delete_all(std::vector<THD_3DIM_DATASET *> &ds) {
  for (THD_3DIM_DATASET *d : ds)
    if (d != nullptr) THD_free_dataset(d);
  ds.clear();
}

// Compares position, spacing and axes but not the grid sizes, which the caller tests first.
// Origins may differ by less than 0.01 and spacings by less than 0.001; orientation codes must be
// equal. A mismatch leads to a warning and does not stop the join.
bool same_grid(const THD_DATAXES *a, const THD_DATAXES *b) {
  if (a->kind != DATAXES_TYPE || b->kind != DATAXES_TYPE) return false;
  return std::fabs(a->xxorg - b->xxorg) < 0.01f && std::fabs(a->yyorg - b->yyorg) < 0.01f &&
         std::fabs(a->zzorg - b->zzorg) < 0.01f && std::fabs(a->xxdel - b->xxdel) < 0.001f &&
         std::fabs(a->yydel - b->yydel) < 0.001f && std::fabs(a->zzdel - b->zzdel) < 0.001f &&
         a->xxorient == b->xxorient && a->yyorient == b->yyorient && a->zzorient == b->zzorient;
}

}  // namespace

THD_3DIM_DATASET *THD_open_tcat(const char *dlist) {
  ENTRY("THD_open_tcat");
  if (dlist == nullptr || dlist[0] == '\0') RETURN(nullptr);
  std::string dloc(dlist);
  // The marker is nine characters long, so "filelist:runs.txt" reads runs.txt. Line ends become
  // blanks below, which turns one name per line into an ordinary list.
  if (dloc.compare(0, 9, "filelist:") == 0) {
    char *text = ORNU_suck_file(dlist + 9);
    if (text == nullptr) {
      ERROR_message("THD_open_tcat: failed to open '%s' as filelist", dlist + 9);
      RETURN(nullptr);
    }
    dloc = text;
    std::free(text);
    for (char &c : dloc)
      if (c == '\r' || c == '\n') c = ' ';
  }
  // One name without blanks or wildcards is no list, so it takes the normal way of opening.
  if (dloc.find_first_of(" *?") == std::string::npos) RETURN(THD_open_dataset(dloc.c_str()));
  // Differs from splitting "~/a+orig" at "~": that opens /a+orig at the file system's root, not the user's file.
  dloc = expand_home_words(dloc);

  g_verb = static_cast<int>(ORNU_numenv_def("ORNU_TCAT_SELECTORS_VERB", 0.0));
  if (g_verb >= 2) INFO_message("THD_open_tcat: processing wildcards in '%s'\n", dloc.c_str());

  std::string gsel;
  if (!ORNU_noenv("ORNU_TCAT_SELECTORS")) {
    const size_t s = dloc.find_first_of("<[{");
    if (s != std::string::npos) {
      const size_t b = dloc.find(' ', s);
      // A selector is shared by all members when nothing but blanks follows its word. In "a+orig
      // b+orig[0..3]" the selector is cut off and later added to both names; in "a+orig[0] b+orig"
      // another name follows, so the text stays as it is.
      const bool general = (b == std::string::npos) || dloc.find_first_not_of(' ', b) == std::string::npos;
      if (general) {
        gsel = dloc.substr(s);
        const size_t end = gsel.find_last_not_of(' ');
        // Trailing blanks would otherwise end up inside each member name when the selector is
        // appended.
        gsel.resize(end + 1);
        dloc.resize(s);
        if (g_verb >= 1) INFO_message("THD_open_tcat, have tcat selector %s\n", gsel.c_str());
      } else if (g_verb >= 1) {
        INFO_message("THD_open_tcat: skip general tcat selector\n");
      }
    }
  }

  std::vector<std::string> names;
  const bool wild = dloc.find_first_of("*?") != std::string::npos;
  if (dloc.find(' ') != std::string::npos) {
    names = split_names(dloc);
    if (names.empty()) {
      if (g_verb >= 1) WARNING_message("THD_open_tcat: no space list from '%s'", dloc.c_str());
      RETURN(nullptr);
    }
  } else {
    if (!wild) {
      WARNING_message("THD_open_tcat: should find wildcard or space in %s", dloc.c_str());
      RETURN(nullptr);
    }
    int nout = 0;
    char **fout = nullptr;
    char *fin = dloc.data();
    KDX_file_expand(1, &fin, &nout, &fout);
    // The names are copied because the expanded array is freed right after the loop.
    for (int i = 0; i < nout; ++i) names.emplace_back(fout[i]);
    KDX_file_expand_free(nout, fout);
    if (names.empty()) {
      if (g_verb >= 1) WARNING_message("THD_open_tcat: no wildcard match for '%s'", dloc.c_str());
      RETURN(nullptr);
    }
  }
  std::string mlist;
  // The list is rebuilt when the names no longer match the typed text. Since it holds the expanded
  // names, a later load opens the members found now, even if the wildcard would match other files
  // by then.
  if (!gsel.empty() || wild) {
    for (std::string &n : names) {
      n += gsel;
      mlist += n + " ";
    }
    if (g_verb >= 2) INFO_message("THD_open_tcat: new dlocal %s", mlist.c_str());
  } else {
    mlist = dloc;
  }

  std::vector<THD_3DIM_DATASET *> ds;
  bool failed = false;
  for (const std::string &n : names) {
    if (g_verb >= 2) INFO_message("THD_open_tcat: opening dset %s ...", n.c_str());
    THD_3DIM_DATASET *d = THD_open_dataset(n.c_str());
    if (d == nullptr) {
      WARNING_message("THD_open_tcat: can't open dataset %s\n", n.c_str());
      // The loop goes on after a failure so that each bad name gets its own warning. The null is
      // stored as well, which keeps ds and names at the same index.
      failed = true;
    }
    ds.push_back(d);
  }
  if (failed) {
    delete_all(ds);
    RETURN(nullptr);
  }
  // A single member is returned as it is, without a tcat_list.
  if (ds.size() == 1) RETURN(ds[0]);

  {
    std::vector<char *> np;
    for (std::string &n : names) np.push_back(n.data());
    // The result is not used, so duplicates don't stop the join. The pointers lead into names,
    // which must not change during the call.
    THD_check_for_duplicates(static_cast<int>(np.size()), np.data(), 1);
  }
  bool bad = false;
  const THD_DATAXES *a0 = ds[0]->daxes;
  for (size_t i = 1; i < ds.size(); ++i) {
    const THD_DATAXES *ai = ds[i]->daxes;
    // Different sizes can't share one grid, so they refuse the join, but only after all members
    // have been compared. The checks further down just warn.
    if (ai->nxx != a0->nxx || ai->nyy != a0->nyy || ai->nzz != a0->nzz) {
      ERROR_message("THD_open_tcat: %s [%dx%dx%d] doesn't match %s [%dx%dx%d]\n", names[0].c_str(), a0->nxx, a0->nyy,
                    a0->nzz, names[i].c_str(), ai->nxx, ai->nyy, ai->nzz);
      bad = true;
      continue;
    }
    if (!same_grid(a0, ai))
      WARNING_message("THD_open_tcat: %s grid mismatch with %s\n", names[0].c_str(), names[i].c_str());
    const double od = THD_dset_obliquity_diff(ds[i], ds[0], 0.01);
    if (od > 0.0)
      WARNING_message("dataset %s has an obliquity difference of %f degrees with %s\n", names[i].c_str(), od,
                      names[0].c_str());
  }
  if (bad) {
    delete_all(ds);
    RETURN(nullptr);
  }
  int ndiff = 0;
  const int kind0 = DSET_BRICK_TYPE(ds[0], 0);
  for (THD_3DIM_DATASET *d : ds)
    for (int j = 0; j < DSET_NVALS(d); ++j)
      if (DSET_BRICK_TYPE(d, j) != kind0) ++ndiff;
  if (ndiff > 0)
    WARNING_message(
        "Command-line catenated dataset has %d sub-bricks that differ \n  in data type from the first sub-brick of "
        "the first set.\n  Mme Velka sees potential for grief if you go down that path. \n  Use pendrel -datum on "
        "each input to understand why this is happening.\n  You can use trennix's -datum option to rewrite the "
        "dataset with \n  all sub-bricks set to the same type then start over.\n\n",
        ndiff);

  THD_3DIM_DATASET *tmpl = ds[0];
  // The first member with a time axis and a positive step supplies the header, so a list that
  // starts with a dataset without time still gets a real time step. Failing that, the first member
  // is used.
  for (THD_3DIM_DATASET *d : ds)
    if (HAS_TIMEAXIS(d) && d->taxis->ttdel > 0.0f) {
      tmpl = d;
      break;
    }
  THD_3DIM_DATASET *out = EDIT_empty_copy(tmpl);
  if (ISVALID_DSET(out) && out->dblk->diskptr->storage_mode != STORAGE_UNDEFINED && ISVALID_DSET(tmpl) &&
      ISVALID_DISKPTR(tmpl->dblk->diskptr)) {
    const int sm = tmpl->dblk->diskptr->storage_mode;
    if (sm == 3 || (sm >= 5 && sm <= 15)) THD_set_dset_storage_mode(out, sm);
  }
  int ntot = 0;
  for (THD_3DIM_DATASET *d : ds) ntot += DSET_NVALS(d);
  // Time points and sub-bricks are both set to the total: members of 100 and 120 give 220.
  EDIT_dset_items(out, EKV_prefix, "tcat", EKV_func_type, ISANAT(tmpl) ? static_cast<int>(ANAT_EPI_TYPE) : 0, EKV_ntt,
                  ntot, EKV_nvals, ntot, EKV_none);
  THD_set_memory_type(out->dblk, DATABLOCK_MEM_MALLOC);
  // k runs on across members: after a first member of 100 sub-bricks, sub-brick 5 of the second is
  // number 105. THD_load_tcat counts in the same way, so factors and labels stay with their data.
  int k = 0;
  for (THD_3DIM_DATASET *d : ds)
    for (int j = 0; j < DSET_NVALS(d); ++j, ++k) {
      EDIT_dset_items(out, EKV_brick_fac_one + k, static_cast<double>(DSET_BRICK_FACTOR(d, j)), EKV_none);
      const char *lab = DSET_BRICK_LAB(d, j);
      EDIT_dset_items(out, EKV_brick_label_one + k, (d->dblk->brick_lab != nullptr && lab) ? lab : "?", EKV_none);
    }
  // Without a usable step from the template, time points are set 1 second apart from 0.
  if (!HAS_TIMEAXIS(out) || out->taxis->ttdel <= 0.0f)
    EDIT_dset_items(out, EKV_tunits, UNITS_SEC_TYPE, EKV_ttdel, 1.0, EKV_ttorg, 0.0, EKV_ttdur, 0.0, EKV_none);

  // This record must be complete before the members are freed below, as their sub-brick counts are
  // read from them.
  out->tcat_list = strdup(mlist.c_str());
  out->tcat_count = static_cast<int>(ds.size());
  out->tcat_nvals = static_cast<int *>(std::calloc(ds.size(), sizeof(int)));
  if (g_verb >= 3) INFO_message("setting tcat_list[%d] = %s", out->tcat_count, out->tcat_list);
  for (size_t i = 0; i < ds.size(); ++i) {
    out->tcat_nvals[i] = DSET_NVALS(ds[i]);
    if (g_verb >= 3) INFO_message("  tcat: including %d volumes", out->tcat_nvals[i]);
  }
  delete_all(ds);
  RETURN(out);
}

void THD_load_tcat(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_tcat");
  if (dblk == nullptr || dblk->kind != DATABLOCK_TYPE || !ISVALID_DSET(dblk->parent)) EXRETURN;
  THD_3DIM_DATASET *dset = dblk->parent;
  if (dset->tcat_list == nullptr) EXRETURN;
  std::vector<std::string> names = split_names(dset->tcat_list);
  // A list that no longer splits into the recorded number of names is not loaded, since the counts
  // in tcat_nvals are matched by position.
  if (names.empty() || static_cast<int>(names.size()) != dset->tcat_count) EXRETURN;
  int k = 0;
  for (size_t m = 0; m < names.size(); ++m) {
    const std::string &n = names[m];
    THD_3DIM_DATASET *d = THD_open_dataset(n.c_str());
    if (d == nullptr) {
      if (g_verb >= 1) INFO_message("THD_load_tcat: failed for dset %s", n.c_str());
      // Drops what earlier members have already delivered, so a failed load does not leave a
      // partly filled dataset.
      THD_purge_datablock(dblk, DATABLOCK_MEM_ANY);
      EXRETURN;
    }
    // A member whose sub-brick count changed since the open would shift or
    // drop the joined sub-bricks, so the load fails instead.
    if (dset->tcat_nvals != nullptr && DSET_NVALS(d) != dset->tcat_nvals[m]) {
      ERROR_message("THD_load_tcat: dataset %s now has %d sub-bricks, not the %d it had when opened", n.c_str(),
                    DSET_NVALS(d), dset->tcat_nvals[m]);
      THD_purge_datablock(dblk, DATABLOCK_MEM_ANY);
      THD_free_dataset(d);
      EXRETURN;
    }
    // Asked for before loading because the arrays are handed to the joined dataset and have to
    // outlive this member.
    THD_set_memory_type(d->dblk, DATABLOCK_MEM_MALLOC);
    THD_load_datablock(d->dblk);
    if (THD_count_databricks(d->dblk) < DSET_NVALS(d)) {
      THD_purge_datablock(dblk, DATABLOCK_MEM_ANY);
      THD_free_dataset(d);
      EXRETURN;
    }
    // The second condition keeps the index inside the joined block.
    for (int j = 0; j < DSET_NVALS(d) && k + j < dblk->nvals; ++j) {
      MRI_IMAGE *im = DSET_BRICK(d, j);
      EDIT_substitute_brick(dset, k + j, im->kind, mri_data_pointer(im));
      // The joined dataset now holds the array. Clearing the member's pointer keeps
      // THD_free_dataset from releasing it too.
      mri_set_data_pointer(nullptr, im);
    }
    k += DSET_NVALS(d);
    THD_free_dataset(d);
  }
  EXRETURN;
}
