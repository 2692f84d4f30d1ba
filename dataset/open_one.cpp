// Opening one dataset by file name, and the small name helpers beside it.
#include "dataset/open_one.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/coordinates.h"
#include "dataset/dataset_from_datablock.h"
#include "dataset/disk_delete.h"
#include "dataset/disk_internal.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/file_system.h"
#include "dataset/formats/analyze_datasets.h"
#include "dataset/formats/ctf_datasets.h"
#include "dataset/formats/markup_dataset_files.h"
#include "dataset/formats/mpeg_datasets.h"
#include "dataset/series/entropy.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/nifti_write.h"
#include "dataset/formats/picture.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "dataset/load.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "dataset/records.h"
#include "dataset/series/entropy.h"
#include "dataset/template_spaces.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "dataset/upcalls.h"
#include "markup/ni_dtable.h"
#include "markup/ni_stat.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

char expanded[THD_MAX_NAME + 512];
bool minc_reported = false;

THD_3DIM_DATASET *patched(THD_3DIM_DATASET *ds) {
  THD_patch_brickim(ds);
  return ds;
}

bool can_read_any(const char *name) {
  if (THD_filesize(name) > 0) return true;
  if (THD_is_file(name)) fprintf(stderr, "** Can't read ANY data from file '%s'\n", name);
  return false;
}

}  // namespace

THD_3DIM_DATASET *THD_open_one_dataset(const char *pathname) {
  ENTRY("THD_open_one_dataset");
  if (pathname == nullptr || *pathname == '\0') RETURN(nullptr);
  size_t plen = strlen(pathname);
  if (pathname[plen - 1] == '/') RETURN(nullptr);

  const char *name = pathname;
  if (strncmp(pathname, "~/", 2) == 0) {
    const char *home = getenv("HOME");
    if (home != nullptr) {
      snprintf(expanded, sizeof expanded, "%s%s", home, pathname + 1);
      name = expanded;
    }
  }
  if ((getenv("ORNU_USE_THD_open_dataset") != nullptr && strchr(name, '[') != nullptr) ||
      strncmp(name, "filelist:", 9) == 0) {
    RETURN(patched(THD_open_dataset(name)));
  }

  const size_t n = strlen(name);
  auto ends = [&](const char *e) { return thd_ends_with(name, e); };
  auto ends_ci = [&](const char *e) { return thd_ends_with_ci(name, e); };
  bool header_route = n < 4 && !(n == 3 && (strcmp(name, ".1D") == 0 || strcmp(name, ".3D") == 0));

  if (!header_route) {
    if (ends(".mnc")) {
      if (!minc_reported) ERROR_message("MINC-1 dataset open disabled: %s", name);
      minc_reported = true;
      RETURN(nullptr);
    }
    using Opener = THD_3DIM_DATASET *(*)(const char *);
    struct Row {
      bool match;
      Opener open;
      bool sizetest;
    };
    const Row rows[] = {
        // A .hdr carrying the NIfTI magic is read as NIfTI, not as ANALYZE, which would lose
        // its orientation and scaling.
        {ends(".hdr") && THD_nifti_header_has_magic(name), THD_open_nifti, false},
        {ends(".hdr"), THD_open_analyze, true},
        {ends(".mri"), THD_open_ctfmri, true},
        {ends(".svl"), THD_open_ctfsam, true},
        {ends(".1D") || ends(".1D.dset"), THD_open_1D, true},
        {ends(".3D"), THD_open_3D, true},
        {ends(".nii") || ends(".nii.gz") || ends(".nia"), THD_open_nifti, false},
        {ends_ci(".mpg") || ends_ci(".mpeg"), THD_open_mpeg, true},
        {ends_ci(".jpg") || ends_ci(".png") || ends_ci(".jpeg") || ends_ci(".heic"), THD_open_image, true},
        {ends(".zarl") || ends(".zarl.dset"), THD_open_zarl, true},
        {ends(".gii") || ends(".gii.dset"), THD_upcalls().gifti_open, true},
    };
    for (const Row &r : rows) {
      if (!r.match) continue;
      if (r.sizetest && !can_read_any(name)) RETURN(nullptr);
      THD_3DIM_DATASET *ds = patched(r.open(name));
      if (r.open == THD_open_nifti) THD_report_obliquity(ds);
      RETURN(ds);
    }
  }

  // header route
  std::string dirpart = "./";
  const char *sl = strrchr(name, '/');
  if (sl != nullptr) dirpart.assign(name, static_cast<size_t>(sl - name) + 1);
  std::string head = name;
  size_t lastpos = sl ? static_cast<size_t>(sl - name) + 1 : 0;
  std::string last = head.substr(lastpos);
  if (last.find(".HEAD") != std::string::npos) {
    // used as given
  } else if (size_t b = last.find(".BRIK"); b != std::string::npos) {
    head = head.substr(0, lastpos + b) + ".HEAD";
  } else {
    if (head.back() != '.') head += '.';
    head += "HEAD";
  }
  if (head.size() >= THD_MAX_NAME || dirpart.size() >= THD_MAX_NAME) {
    ERROR_message("dataset name too long (%d characters): %.64s...", static_cast<int>(head.size()), name);
    RETURN(nullptr);
  }
  THD_DATABLOCK *dblk = nullptr;
  if (THD_filesize(head.c_str()) > 0) {
    dblk = THD_init_one_datablock(dirpart.c_str(), head.c_str());
    if (dblk == nullptr) {
      // Say why, so that a damaged header is not mistaken for a missing one.
      ERROR_message("dataset header %s is not usable: it lacks a valid DATASET_RANK, DATASET_DIMENSIONS or "
                    "SCENE_DATA attribute, or its name has no +orig/+acpc/+tlrc view",
                    head.c_str());
      RETURN(nullptr);
    }
  } else if (!THD_is_file(head.c_str())) {
    // possibly an atlas region expression
    RETURN(patched(THD_upcalls().roistring_open(name)));
  } else {
    dblk = THD_init_one_datablock(dirpart.c_str(), head.c_str());
    if (dblk == nullptr) {
      fprintf(stderr, "** Can't read ANY data from file '%s'\n", head.c_str());
      RETURN(nullptr);
    }
  }
  THD_3DIM_DATASET *dset = THD_3dim_from_block(dblk);
  THD_patch_brickim(dset);
  THD_report_obliquity(dset);
  RETURN(dset);
}


// A scratch dataset named by directory and prefix (deleted by the caller).
static THD_3DIM_DATASET *scratch_named(const char *sname, const char *pname) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  if (ds == nullptr) return nullptr;
  EDIT_dset_items(ds, EKV_prefix, pname, EKV_none);
  if (sname != nullptr) EDIT_dset_items(ds, EKV_directory_name, sname, EKV_none);
  return ds;
}

static void scratch_free(THD_3DIM_DATASET *ds) {
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

int THD_is_dataset(const char *sname, const char *pname, int vv) {
  if (pname == nullptr) return -1;
  THD_3DIM_DATASET *ds = scratch_named(sname, pname);
  if (ds == nullptr) return -1;
  int result = -1;
  const int nv = get_nspaces();
  if (vv >= 0 && vv < nv) {
    EDIT_dset_items(ds, EKV_view_type, vv, EKV_none);
    if (THD_is_file(DSET_HEADNAME(ds))) result = vv;
  } else {
    for (int v = 0; v < nv; v++) {
      EDIT_dset_items(ds, EKV_view_type, v, EKV_none);
      if (THD_is_file(DSET_HEADNAME(ds))) {
        result = v;
        break;
      }
    }
  }
  scratch_free(ds);
  return result;
}

char *THD_dataset_headname(const char *sname, const char *pname, int vv) {
  if (pname == nullptr) return nullptr;
  THD_3DIM_DATASET *ds = scratch_named(sname, pname);
  if (ds == nullptr) return nullptr;
  if (vv >= 0 && vv < get_nspaces()) EDIT_dset_items(ds, EKV_view_type, vv, EKV_none);
  char *out = strdup(DSET_HEADNAME(ds));
  scratch_free(ds);
  return out;
}

static bool readable(const std::string &f) {
  FILE *fp = fopen(f.c_str(), "r");
  if (fp == nullptr) return false;
  fclose(fp);
  return true;
}

char *Add_plausible_path(const char *fname) {
  if (fname == nullptr) return nullptr;
  if (readable(fname)) return strdup(fname);
  if (strchr(fname, '/') != nullptr) return readable(fname) ? strdup(fname) : nullptr;
  const char *list = nullptr;
  for (const char *v : {"ORNU_R_PATH", "ORNU_PLUGINPATH", "ORNU_PLUGIN_PATH", "PATH"}) {
    list = getenv(v);
    if (list != nullptr) break;
  }
  if (list == nullptr) return nullptr;
  std::string work = list;
  for (char &c : work)
    if (c == ':') c = ' ';
  size_t i = 0;
  while (i < work.size()) {
    while (i < work.size() && work[i] == ' ') i++;
    size_t j = i;
    while (j < work.size() && work[j] != ' ') j++;
    if (j > i) {
      std::string d = work.substr(i, j - i);
      if (d.back() != '/') d += '/';
      d += fname;
      if (readable(d)) return strdup(d.c_str());
    }
    i = j;
  }
  return nullptr;
}

int THD_dset_name_ondisk(const char *name, int strip) {
  if (name == nullptr) return 0;
  std::string nm = name;
  if (strip) {
    // cut at the leftmost opening character with its partner to its right
    bool seen[4] = {false, false, false, false};
    size_t cut = std::string::npos;
    for (size_t i = nm.size(); i-- > 0;) {
      char c = nm[i];
      if (c == ']') seen[0] = true;
      else if (c == '>') seen[1] = true;
      else if (c == '}') seen[2] = true;
      else if (c == '[' && seen[0]) cut = i;
      else if (c == '<' && seen[1]) cut = i;
      else if (c == '{' && seen[2]) cut = i;
      if (c == '#') {
        if (seen[3]) cut = i;
        else seen[3] = true;
      }
    }
    if (cut != std::string::npos) nm.resize(cut);
  }
  if (THD_path_exists(nm.c_str())) return THD_is_directory(nm.c_str()) ? 0 : 1;
  std::string dir = THD_path_dirpart(nm.c_str());
  std::string t = nm;
  if (t.size() >= 2 && t.back() == '/') t.pop_back();
  size_t s = t.rfind('/');
  std::string pfx = (t.size() < 2 || s == std::string::npos) ? t : t.substr(s + 1);
  return THD_is_dataset(dir.c_str(), pfx.c_str(), -1) >= 0 ? 1 : 0;
}
