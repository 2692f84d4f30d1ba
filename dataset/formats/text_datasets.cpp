/*
 * Opens text tables and ORNU_3D_dataset elements as dataset headers, fills their sub-bricks later,
 * and writes datasets back out as text or binary floats. The open functions store the storage mode
 * and the path in the disk pointer; the load functions check that mode, read the file again by
 * that path and refuse it when its size no longer agrees with the header. A load therefore depends
 * on an earlier open. The writer puts out the attributes that THD_3D_zarl_to_dataset parses, so a
 * change to axis names, statistics or time steps has to be made on both sides.
 */
#include "dataset/formats/text_datasets.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/formats/refused_header.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/load.h"
#include "dataset/orientation.h"
#include "dataset/series/output_beside.h"
#include "dataset/series/series.h"
#include "image/image.h"
#include "markup/ni_columns.h"
#include "markup/ni_read.h"
#include "markup/ni_stat.h"
#include "markup/ni_stream.h"
#include "runtime/runtime.h"

namespace {

// Inverse of orient_from_letter, which looks at the first letter alone: code 3 gives "A-P", and
// 'A' gives 3 again. A code outside 0..5 is written as "R-L".
const char *axis_name(int code) {
  static const char *const names[6] = {"R-L", "L-R", "P-A", "A-P", "I-S", "S-I"};
  return (code >= 0 && code < 6) ? names[code] : "R-L";
}

// Commas become blanks because strtod skips leading blanks but not commas. "64,64,30" gives three
// numbers, "64,x,30" gives just 64, and a null or empty string gives an empty list.
std::vector<double> number_list(const char *s) {
  std::vector<double> out;
  if (s == nullptr) return out;
  std::string t(s);
  for (char &c : t)
    if (c == ',') c = ' ';
  const char *p = t.c_str();
  while (true) {
    char *end = nullptr;
    double v = std::strtod(p, &end);
    // strtod leaves end at p when it converts nothing, which happens at the end of the string as
    // well as at text that is no number. This is the way out of the loop.
    if (end == p) break;
    out.push_back(v);
    p = end;
  }
  return out;
}

// Codes come in pairs that share an axis (0/1, 2/3, 4/5), so clearing the lowest bit gives the
// axis group; the ni_axes check depends on this numbering. Either letter case is accepted, and
// another character gives a negative value for the caller to test.
int orient_from_letter(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'R': return 0;
    case 'L': return 1;
    case 'P': return 2;
    case 'A': return 3;
    case 'I': return 4;
    case 'S': return 5;
    default: return -666;
  }
}

// Statistic code and parameters of sub-brick k for the writer.
int stat_of(THD_3DIM_DATASET *dset, int k, float par[3]) {
  THD_DATABLOCK *blk = dset->dblk;
  par[0] = par[1] = par[2] = 0.0f;
  int code = 0;
  // A per-sub-brick code table wins. Without one, a functional dataset has its single statistic
  // placed by func_type: types 1 to 10 put it on sub-brick 1, type 11 on sub-brick 0. With
  // func_type 2, k = 1 returns 2 and any other k returns 0.
  if (blk->brick_statcode != nullptr) {
    code = blk->brick_statcode[k];
  } else if (ISFUNCTYPE(dset->type)) {
    const int ft = dset->func_type;
    const int which = (ft >= 1 && ft <= 10) ? 1 : ((ft == 0 || ft == 11) ? 0 : -1);
    if (k == which) code = ft;
  }
  if (code <= 0) return 0;
  const float *aux = DBLK_BRICK_STATAUX(blk, k);
  // The caller's array has three places, so a larger parameter count is cut to 3.
  const int np = std::min(3, NI_stat_param_count(code));
  for (int j = 0; j < np; ++j) {
    // The dataset-wide stat_aux belongs to the case without a code table. When the table exists
    // but sub-brick k has no parameters, they stay 0 rather than being taken from another
    // statistic.
    if (aux != nullptr)
      par[j] = aux[j];
    else if (blk->brick_statcode == nullptr)
      par[j] = dset->stat_aux[j];
  }
  return code;
}

}  // namespace

void THD_set_dset_storage_mode(THD_3DIM_DATASET *dset, int mode) {
  if (!ISVALID_DSET(dset) || dset->dblk->diskptr == nullptr) return;
  // The unsigned cast turns a negative mode into a huge number, so one comparison rejects both
  // ends of the range.
  if (static_cast<unsigned>(mode) > static_cast<unsigned>(LAST_STORAGE_MODE)) return;
  dset->dblk->diskptr->storage_mode = mode;
}

THD_3DIM_DATASET *THD_open_1D(const char *pathname) {
  ENTRY("THD_open_1D");
  if (pathname == nullptr || pathname[0] == '\0') RETURN(nullptr);
  const std::string name(pathname);

  // Names with selectors, a quote or inline "1D:" data are no plain paths that fopen could open,
  // so they skip the look for a 3-D element and go straight to mri_read_1D.
  if (name.find_first_of("[{'") == std::string::npos && name.compare(0, 3, "1D:") != 0) {
    std::string use = name;
    FILE *fp = std::fopen(use.c_str(), "r");
    if (fp == nullptr) {
      // Second try with the first "1D" in the name turned into "3D": "run.1D" becomes "run.3D".
      // The result is used just when that file turns out to hold a 3-D element.
      const size_t p = use.find("1D");
      if (p != std::string::npos) {
        use[p] = '3';
        fp = std::fopen(use.c_str(), "r");
      }
    }
    if (fp == nullptr) {
      std::fprintf(stderr, "** THD_open_1D(%s): can't open file\n", pathname);
      RETURN(nullptr);
    }
    char head[129];
    const size_t n = std::fread(head, 1, 128, fp);
    head[n] = '\0';
    std::fclose(fp);
    // strstr stops at a zero byte, so zeros are blanked to let the search cover all n bytes read.
    // The array has one byte more than is read, for the terminator.
    for (size_t i = 0; i < n; ++i)
      if (head[i] == '\0') head[i] = ' ';
    if (std::strstr(head, "<ORNU_") != nullptr && std::strstr(head, "dataset") != nullptr) {
      THD_3DIM_DATASET *ds = THD_open_3D(use.c_str());
      if (ds != nullptr && use != name)
        std::fprintf(stderr, "** THD_open_1D(%s): substituted %s\n", pathname, use.c_str());
      RETURN(ds);
    }
  }

  MRI_IMAGE *flim = mri_read_1D(pathname);
  if (flim == nullptr) {
    std::fprintf(stderr, "** Can't read 1D dataset file %s\n", pathname);
    RETURN(nullptr);
  }
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  std::string prefix = THD_trailname(pathname, 0);
  if (prefix.size() > 999) prefix.resize(999);
  const size_t br = prefix.find('[');
  if (br != std::string::npos) prefix.resize(br);

  // The image's nx counts rows and its ny counts columns, so 200 rows by 4 columns give a 200 x 1
  // x 1 grid with 4 sub-bricks. THD_load_1D compares a fresh read with these two numbers.
  THD_ivec3 nxyz{{flim->nx, 1, 1}};
  THD_fvec3 del{{1, 1, 1}}, org{{0, 0, 0}};
  bool made = EDIT_dset_items(dset, EKV_prefix, prefix.c_str(), EKV_datum_all, MRI_float, EKV_nxyz, nxyz, EKV_xyzdel,
                              del, EKV_xyzorg, org, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, flim->ny,
                              EKV_type, HEAD_ANAT_TYPE, EKV_func_type, ANAT_BUCK_TYPE, EKV_none) == 0;
  // Columns become time points on request, and a single column never does. The negated test also
  // catches a NaN step, which would pass "tr <= 0"; the step is then 1 second.
  if (made && flim->ny >= 2 && ORNU_yesenv("ORNU_1D_TIME")) {
    double tr = ORNU_numenv("ORNU_1D_TIME_TR");
    if (!(tr > 0.0)) tr = 1.0;
    made = EDIT_dset_items(dset, EKV_func_type, ANAT_EPI_TYPE, EKV_ntt, flim->ny, EKV_ttorg, 0.0, EKV_ttdel, tr,
                           EKV_ttdur, 0.0, EKV_tunits, UNITS_SEC_TYPE, EKV_none) == 0;
  }
  if (!made) {
    mri_free(flim);
    RETURN(THD_refuse_dataset_header(dset, pathname));
  }
  // Made after the renaming above, which draws a fresh code, so every open of one file gives one code.
  KDX_hash_idcode(pathname, dset);
  // Overwrites the first three characters of the hash and copies no terminator, so the rest of the
  // code stays. It has to follow the hashing, which fills the string.
  std::memcpy(dset->idcode.str, "A1D", 3);
  // THD_load_1D returns without reading unless it finds this mode.
  dset->dblk->diskptr->storage_mode = STORAGE_BY_1D;
  // Unlike the prefix, this name keeps its selectors: the loader reads the table again from it and
  // must get the same rows and columns.
  THD_STRCPY(dset->dblk->diskptr->brick_name, pathname);
  mri_free(flim);
  RETURN(dset);
}

void THD_load_1D(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_1D");
  // A block that is not a 1-D one is left alone without a message; messages are kept for a file
  // that can't be read or has changed.
  if (dblk == nullptr || dblk->kind != DATABLOCK_TYPE || dblk->diskptr == nullptr ||
      dblk->diskptr->storage_mode != STORAGE_BY_1D || dblk->brick == nullptr)
    EXRETURN;
  THD_DISKPTR *dk = dblk->diskptr;
  const int nx = dk->dimsizes[0], nv = dk->nvals;
  if (static_cast<long long>(nx) * nv > 1000000) std::fprintf(stderr, "++ Reading %s\n", dk->brick_name);
  std::string name = dk->brick_name;
  bool flip = false;
  // A final quote asks for the transposed table. The loader takes it off, reads the plain table
  // and transposes that, so 3 rows by 5 columns become 5 voxels by 3 sub-bricks. A failed
  // transpose leaves flim null and is caught by the next test.
  if (!name.empty() && name.back() == '\'') {
    name.pop_back();
    flip = true;
  }
  MRI_IMAGE *flim = mri_read_1D(name.c_str());
  if (flim != nullptr && flip) {
    MRI_IMAGE *t = mri_transpose(flim);
    mri_free(flim);
    flim = t;
  }
  if (flim == nullptr) {
    std::fprintf(stderr, "** THD_load_1D(%s): can't read file!\n", dk->brick_name);
    EXRETURN;
  }
  // The file may have changed since the open. The copy below trusts nx and nv, so with a smaller
  // table it would read past the end of the image.
  if (flim->nx != nx || flim->ny != nv) {
    std::fprintf(stderr, "** THD_load_1D(%s): nx or ny mismatch!\n", dk->brick_name);
    std::fprintf(stderr, "**  expect nx=%d; got nx=%d\n", nx, flim->nx);
    std::fprintf(stderr, "**  expect ny=%d; got ny=%d\n", nv, flim->ny);
    mri_free(flim);
    EXRETURN;
  }
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  if (!THD_alloc_missing_bricks(dblk, "1D")) {
    mri_free(flim);
    EXRETURN;
  }
  const float *src = mri_float_ptr(flim);
  // Column k lies in nx consecutive floats from k * nx: with nx = 200, sub-brick 2 starts at float
  // 400. The size_t cast keeps that product from overflowing an int. Copying raw floats relies on
  // THD_open_1D having made each sub-brick MRI_float.
  for (int k = 0; k < nv; ++k) std::memcpy(DBLK_ARRAY(dblk, k), src + static_cast<size_t>(k) * nx, sizeof(float) * nx);
  mri_free(flim);
  EXRETURN;
}

THD_3DIM_DATASET *THD_open_3D(const char *pathname) {
  ENTRY("THD_open_3D");
  void *nini = read_zarl_file(pathname, 0);
  if (nini == nullptr) RETURN(nullptr);
  if (NI_element_type(nini) != NI_ELEMENT_TYPE) {
    NI_free_element(nini);
    std::fprintf(stderr, "** Can't read 3D head from %s\n", pathname);
    RETURN(nullptr);
  }
  // Ownership of the element passes on here, so it must not be freed or used after this call.
  RETURN(THD_3D_zarl_to_dataset(static_cast<NI_element *>(nini), pathname));
}

THD_3DIM_DATASET *THD_3D_zarl_to_dataset(NI_element *nel, const char *pathname) {
  ENTRY("THD_3D_zarl_to_dataset");
  // Frees the element on each return below, the successful one included. Attribute strings belong
  // to the element, so whatever the dataset keeps has to be copied out of them.
  struct Free {
    NI_element *e;
    ~Free() { NI_free_element(e); }
  } guard{nel};
  const char *pn = pathname ? pathname : "";
  std::vector<double> dimen = number_list(NI_get_attribute(nel, "ni_dimen"));
  if (NI_element_type(nel) != NI_ELEMENT_TYPE || nel->name == nullptr ||
      std::strcmp(nel->name, "ORNU_3D_dataset") != 0 || nel->vec_num < 1 || nel->vec_len < 1 || dimen.size() >= 4) {
    std::fprintf(stderr, "** Can't read 3D head from %s\n", pn);
    RETURN(nullptr);
  }
  // Column types are used unchanged as sub-brick datum codes further down, so codes outside 0..7
  // are refused before a dataset is made.
  for (int c = 0; c < nel->vec_num; ++c)
    if (nel->vec_type[c] < 0 || nel->vec_type[c] >= 8) {
      std::fprintf(stderr, "** 3D file %s isn't numeric!\n", pn);
      RETURN(nullptr);
    }
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  std::string prefix = THD_trailname(pn, 0);
  if (prefix.size() > 999) prefix.resize(999);

  THD_ivec3 nxyz{{nel->vec_len, 1, 1}};
  // Without ni_dimen the grid is one row of vec_len voxels. Missing sizes count as 1, so "64,64"
  // means 64 x 64 x 1. The product is compared with the row count in THD_load_3D, not here.
  if (!dimen.empty()) {
    nxyz.ijk[0] = static_cast<int>(dimen[0]);
    nxyz.ijk[1] = dimen.size() > 1 ? static_cast<int>(dimen[1]) : 1;
    nxyz.ijk[2] = dimen.size() > 2 ? static_cast<int>(dimen[2]) : 1;
  }
  std::vector<double> dl = number_list(NI_get_attribute(nel, "ni_delta"));
  std::vector<double> og = number_list(NI_get_attribute(nel, "ni_origin"));
  THD_fvec3 del{{1, 1, 1}}, org{{0, 0, 0}};
  // Short lists replace just the axes they reach: ni_delta "2,2" gives spacings 2, 2 and 1.
  for (int a = 0; a < 3; ++a) {
    if (a < static_cast<int>(dl.size())) del.xyz[a] = static_cast<float>(dl[a]);
    if (a < static_cast<int>(og.size())) org.xyz[a] = static_cast<float>(og[a]);
  }
  // The default axes are R-L, A-P and I-S. They stay in force unless ni_dimen has three sizes and
  // ni_axes passes the group test.
  THD_ivec3 orient{{0, 3, 4}};
  const char *axes = NI_get_attribute(nel, "ni_axes");
  if (dimen.size() == 3 && axes != nullptr) {
    NI_str_array *sar = NI_decode_string_list(axes, ",");
    if (sar != nullptr && sar->num >= 3) {
      int oc[3], sum = 0;
      for (int a = 0; a < 3; ++a) {
        oc[a] = orient_from_letter(sar->str[a][0]);
        // Masking with 6 drops the direction and leaves the axis group 0, 2 or 4, so three
        // different axes add up to 6: R, A, S have codes 0, 3, 5 and give 0 + 2 + 4. An unknown
        // letter adds 6. Any other sum keeps the default axes without a message.
        sum += (oc[a] < 0) ? 6 : (oc[a] & 6);
      }
      if (sum == 6) {
        // Letters that pass the group test may still repeat a direction
        // ("P-A,A-P,P-A"): no grid has such axes, so the file is refused.
        const THD_ivec3 given{{oc[0], oc[1], oc[2]}};
        if (!THD_orient_codes_distinct(given)) {
          ERROR_message("3D file %s: ni_axes \"%s\" does not name three different directions\n", pn, axes);
          NI_delete_str_array(sar);
          THD_free_dataset(dset);
          RETURN(nullptr);
        }
        orient = given;
      }
    }
    NI_delete_str_array(sar);
  }

  // The datum array has one entry per sub-brick, so it is passed in a second call, after the first
  // has set the sub-brick count.
  std::vector<int> kinds(nel->vec_type, nel->vec_type + nel->vec_num);
  if (EDIT_dset_items(dset, EKV_prefix, prefix.c_str(), EKV_nxyz, nxyz, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient,
                      orient, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, nel->vec_num, EKV_type, HEAD_ANAT_TYPE,
                      EKV_func_type, ANAT_BUCK_TYPE, EKV_none) != 0 ||
      EDIT_dset_items(dset, EKV_datum_array, kinds.data(), EKV_none) != 0)
    RETURN(THD_refuse_dataset_header(dset, pn));
  // Set after the renaming above, which draws a fresh code, so the file's own code is kept.
  const char *id = NI_get_attribute(nel, "self_idcode");
  // An empty code counts as missing. self_idcode comes first, and it is the one THD_write_1D
  // writes, so a file that is written and reopened keeps its identity; a code hashed from the path
  // is the last resort.
  if (id == nullptr || id[0] == '\0') id = NI_get_attribute(nel, "ni_idcode");
  if (id != nullptr && id[0] != '\0') {
    THD_STRCPY(dset->idcode.str, id);
  } else {
    KDX_hash_idcode(pn, dset);
    std::memcpy(dset->idcode.str, "A3D", 3);
  }
  dset->dblk->diskptr->storage_mode = STORAGE_BY_3D;
  THD_STRCPY(dset->dblk->diskptr->brick_name, pn);

  const char *ts = NI_get_attribute(nel, "ni_timestep");
  if (ts != nullptr && nel->vec_num > 1) {
    double tr = std::strtod(ts, nullptr);
    // A step that is zero, negative, NaN or not a number at all becomes 1 second. One above 360 is
    // taken to be in milliseconds, so 2000 becomes 2 seconds.
    if (!(tr > 0.0)) tr = 1.0;
    if (tr > 360.0) {
      std::fprintf(stderr,
                   "Warning: ni_timestep appears incorrectly set in msec.\n"
                   "Reducing dt by a factor of 1000 to %fsec.\n",
                   tr * 0.001);
      tr *= 0.001;
    }
    if (EDIT_dset_items(dset, EKV_func_type, ANAT_EPI_TYPE, EKV_ntt, nel->vec_num, EKV_ttdel, tr, EKV_tunits,
                        UNITS_SEC_TYPE, EKV_none) != 0)
      RETURN(THD_refuse_dataset_header(dset, pn));
  }

  const char *st = NI_get_attribute(nel, "ni_stat");
  if (st != nullptr) {
    NI_str_array *sar = NI_decode_string_list(st, ";");
    // Item i describes sub-brick i, and "none" holds the place of one without a statistic. Items
    // beyond the last column are ignored.
    for (int i = 0; sar != nullptr && i < sar->num && i < nel->vec_num; ++i) {
      const char *item = sar->str[i];
      if (std::strcmp(item, "none") == 0) continue;
      int code = 0;
      size_t plen = 0;
      for (int c = NI_STAT_FIRSTCODE; c <= NI_STAT_LASTCODE; ++c) {
        const char *nm = NI_stat_code_name(c);
        if (nm == nullptr) continue;
        // The bracket is part of the match, so a name that merely begins another name can't be
        // taken for it.
        const std::string pre = std::string(nm) + "(";
        if (std::strncmp(item, pre.c_str(), pre.size()) == 0) {
          code = c;
          plen = pre.size();
          break;
        }
      }
      if (code < FIRST_STAT_TYPE || code > LAST_STAT_TYPE) continue;
      // Parameters the file leaves out stay 1.
      float par[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      const int np = NI_stat_param_count(code);
      const char *p = item + plen;
      const char *end = item + std::strlen(item);
      for (int j = 0; j < np && j < 4 && p < end; ++j) {
        float v;
        int used = 0;
        if (std::sscanf(p, "%f%n", &v, &used) != 1) break;
        par[j] = v;
        // Steps over the number and the one character after it, comma or closing bracket. For
        // "12,30)" the first pass uses 2 characters and moves 3, to "30)"; the second reaches end.
        // If nothing follows the number, p passes end and the loop test stops before reading
        // there.
        p += used + 1;
      }
      if (ISVALID_DSET(dset) && i < DSET_NVALS(dset)) {
        // The order is fixed: code, parameter count, then the four parameters. Adding i to the
        // item key selects the sub-brick.
        float aux[6] = {
            static_cast<float>(code), static_cast<float>(FUNC_need_stat_param(code)), par[0], par[1], par[2], par[3]};
        EDIT_dset_items(dset, EKV_brick_stataux_one + i, aux, EKV_none);
      }
    }
    NI_delete_str_array(sar);
  }
  RETURN(dset);
}

void THD_load_3D(THD_DATABLOCK *dblk) {
  ENTRY("THD_load_3D");
  if (dblk == nullptr || dblk->kind != DATABLOCK_TYPE || dblk->diskptr == nullptr ||
      dblk->diskptr->storage_mode != STORAGE_BY_3D || dblk->brick == nullptr)
    EXRETURN;
  THD_DISKPTR *dk = dblk->diskptr;
  const int64_t nxyz = static_cast<int64_t>(dk->dimsizes[0]) * dk->dimsizes[1] * dk->dimsizes[2];
  const int nv = dk->nvals;
  if (nxyz * nv > 1000000) std::fprintf(stderr, "++ Reading %s\n", dk->brick_name);
  const std::string sname = std::string("file:") + dk->brick_name;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) EXRETURN;
  // The setting is not tied to this stream, so it is put back to 0 before any of the returns
  // below; otherwise later reads would inherit it.
  NI_set_skip_procins(1);
  void *nini = NI_read_element(ns, 333);
  NI_stream_close(ns);
  NI_set_skip_procins(0);
  if (nini == nullptr) EXRETURN;
  if (NI_element_type(nini) != NI_ELEMENT_TYPE) {
    NI_free_element(nini);
    EXRETURN;
  }
  NI_element *nel = static_cast<NI_element *>(nini);
  // The copy loop indexes the element's columns by nv, and the file may differ from the one that
  // was opened, so both counts must agree before a sub-brick is touched.
  if (nel->vec_len != nxyz || nel->vec_num != nv) {
    std::fprintf(stderr, "THD_load_3D(%s): nxyz or nv mismatch!\n", dk->brick_name);
    std::fprintf(stderr, "                 expect nxyz=%d; got %d\n", static_cast<int>(nxyz), nel->vec_len);
    std::fprintf(stderr, "                 expect nv  =%d; got %d\n", nv, nel->vec_num);
    NI_free_element(nel);
    EXRETURN;
  }
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  for (int k = 0; k < nv; ++k) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, k);
    // Sub-bricks that already have data are kept, so a repeated load fills just the empty ones.
    if (im->data != nullptr) continue;
    void *p = std::calloc(1, static_cast<size_t>(dblk->brick_bytes[k]));
    if (p == nullptr) {
      NI_free_element(nel);
      std::fprintf(stderr, "\n** malloc failed for 3D dataset input!\n");
      // Running out of memory empties all the sub-bricks, including those filled before this call,
      // so the block is not left partly loaded.
      for (int j = 0; j < nv; ++j) {
        MRI_IMAGE *jm = DBLK_BRICK(dblk, j);
        std::free(jm->data);
        mri_set_data_pointer(nullptr, jm);
      }
      EXRETURN;
    }
    const int64_t colbytes = static_cast<int64_t>(NI_type_size(nel->vec_type[k])) * nel->vec_len;
    // The smaller size bounds the copy on both sides; calloc has already zeroed whatever a short
    // column leaves over.
    std::memcpy(p, nel->vec[k], static_cast<size_t>(std::min<int64_t>(colbytes, dblk->brick_bytes[k])));
    mri_set_data_pointer(p, im);
    // Each column is released as soon as it is copied, so the file's data and the sub-bricks don't
    // both stay in memory in full. The null pointer keeps NI_free_element from freeing the column
    // twice.
    NI_free(nel->vec[k]);
    nel->vec[k] = nullptr;
  }
  NI_free_element(nel);
  EXRETURN;
}

// Both entry points share one writer because the format follows from the output name, not from the
// function called.
bool THD_write_3D(const char *sname, const char *pname, THD_3DIM_DATASET *dset) {
  return THD_write_1D(sname, pname, dset);
}

// Returns whether the file was written (a status beside the messages, so
// that a failed write is never taken for a written file).
bool THD_write_1D(const char *sname, const char *pname, THD_3DIM_DATASET *dset) {
  ENTRY("THD_write_1D");
  if (!ISVALID_DSET(dset)) RETURN(false);
  // The data loop reads each sub-brick's array without a null test, so all of them must be present
  // before anything is opened.
  if (THD_count_databricks(dset->dblk) < DSET_NVALS(dset)) {
    const THD_DISKPTR *dp = dset->dblk->diskptr;
    ERROR_message("THD_write_1D: dataset %s is not in memory, nothing written", dp != nullptr ? dp->header_name : "");
    RETURN(false);
  }
  THD_DATABLOCK *blk = dset->dblk;
  THD_DISKPTR *dk = blk->diskptr;
  const std::string prefix = dk ? dk->prefix : "";

  bool to_stdout = false;
  if (pname != nullptr) {
    // A given pname decides the target by itself; the dataset's prefix is consulted when pname is
    // null.
    to_stdout = (pname[0] == '-');
  } else {
    to_stdout = (!prefix.empty() && prefix[0] == '-') || prefix.compare(0, 6, "stdout") == 0;
    const bool tran = ORNU_yesenv("ORNU_1D_TRANOUT") &&
                      ((prefix.size() >= 3 && prefix.compare(prefix.size() - 3, 3, ".1D") == 0) || to_stdout);
    if (tran) {
      // one row per sub-brick, one column per voxel
      MRI_IMAGE *im = THD_dset_to_1D(dset);
      const bool written = im != nullptr && mri_write_1D(prefix.c_str(), im);
      if (!written) ERROR_message("THD_write_1D('%s') failure!", prefix.c_str());
      mri_free(im);
      RETURN(written);
    }
  }
  const std::string dir = sname ? sname : (dk ? dk->directory_name : "");

  // Real and imaginary parts are written as a pair when all sub-bricks are complex and the target
  // is a file, as ni_type names one type for all columns. Otherwise a complex sub-brick is written
  // as its magnitude, in one column.
  const bool cmplx = !to_stdout && THD_bricks_same_type(blk) && DSET_BRICK_TYPE(dset, 0) == MRI_complex;
  std::string fname;
  if (!to_stdout) {
    std::string start = dir.empty() ? "./" : (dir.back() == '/' ? dir : dir + "/");
    if (pname != nullptr) {
      // A name with its own directory is taken as it stands: joined to the directory, "/abs/x.1D" would go to "dir//abs/x.1D", another file.
      fname = (sname == nullptr && std::strchr(pname, '/') != nullptr) ? std::string(pname) : start + pname;
    } else {
      const bool ext = prefix.size() >= 3 && (prefix.compare(prefix.size() - 3, 3, ".3D") == 0 ||
                                              prefix.compare(prefix.size() - 3, 3, ".1D") == 0);
      fname = ext ? start + prefix : std::string(dk ? dk->brick_name : "");
      const size_t br = fname.find('[');
      if (br != std::string::npos) fname.resize(br);
    }
    if (fname.size() >= 11 && fname.find(".BRIK") != std::string::npos) {
      const char *suf = (dk && dk->storage_mode == STORAGE_BY_1D)    ? ".1D"
                        : (DSET_NY(dset) != 1 || DSET_NZ(dset) != 1) ? ".3D"
                                                                     : ".1D";
      // Drops the ten characters of an ending such as "+orig.BRIK": "anat+orig.BRIK" becomes
      // "anat" plus the suffix. The length test of 11 leaves at least one character of the name.
      fname = fname.substr(0, fname.size() - 10) + suf;
    }
    if (fname.size() >= THD_MAX_NAME) fname.resize(THD_MAX_NAME - 1);
  }

  // The file is written beside its name and renamed into place once every
  // write and the close have succeeded, so a failed write leaves no partial
  // file under the name.
  FILE *fp = stdout;
  std::string tmp;
  if (!to_stdout) {
    fp = THD_open_output_beside(fname, tmp);
    if (fp == nullptr) {
      ERROR_message("THD_write_1D: can't open file %s for output: %s", fname.c_str(), std::strerror(errno));
      RETURN(false);
    }
  }
  const bool is3D = !to_stdout && fname.size() >= 3 && fname.compare(fname.size() - 3, 3, ".3D") == 0;
  const bool binary = is3D && ORNU_yesenv("ORNU_3D_BINARY");
  // Text files start their header lines with '#', so that they read as comments in a table; binary
  // files use a blank there.
  const char ch = binary ? ' ' : '#';
  if (dk != nullptr) THD_STRCPY(dk->brick_name, to_stdout ? "stdout" : fname.c_str());

  const int nv = DSET_NVALS(dset);
  if (!to_stdout) {
    const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
    const THD_DATAXES *ax = dset->daxes;
    std::fprintf(
        fp,
        "%c <ORNU_3D_dataset\n%c  self_idcode = \"%s\"\n%c  ni_type     = \"%d*%s\"\n%c  ni_dimen    = \"%d,%d,%d\"\n"
        "%c  ni_delta    = \"%g,%g,%g\"\n%c  ni_origin   = \"%g,%g,%g\"\n%c  ni_axes     = \"%s,%s,%s\"\n",
        ch, ch, dset->idcode.str, ch, nv, cmplx ? "complex" : "float", ch, nx, ny, nz, ch, ax->xxdel, ax->yydel,
        ax->zzdel, ch, ax->xxorg, ax->yyorg, ax->zzorg, ch, axis_name(ax->xxorient), axis_name(ax->yyorient),
        axis_name(ax->zzorient));
    if (HAS_TIMEAXIS(dset) && dset->taxis->ntt >= 2) {
      double tr = dset->taxis->ttdel;
      // ni_timestep is in seconds, as the reader expects: 2000 ms is written as 2.
      if (dset->taxis->units == UNITS_MSEC_TYPE) tr *= 0.001;
      std::fprintf(fp, "%c  ni_timestep = \"%g\"\n", ch, tr);
    }
    if (binary) {
      const int one = 1;
      // The first byte in memory of an int holding 1 is 1 when the lowest byte is stored first.
      // The floats go out in the machine's own order, so the header has to name it.
      const bool lsb = *reinterpret_cast<const char *>(&one) == 1;
      std::fprintf(fp, "   ni_form     = \"binary.%s\"\n", lsb ? "lsbfirst" : "msbfirst");
    }
    bool anystat = false;
    float par[3];
    // par is scratch here. The attribute is left out when no sub-brick has a statistic.
    for (int k = 0; k < nv && !anystat; ++k) anystat = stat_of(dset, k, par) > 0;
    if (anystat) {
      std::string st;
      for (int k = 0; k < nv; ++k) {
        if (k > 0) st += ";";
        const int code = stat_of(dset, k, par);
        if (code <= 0 || NI_stat_code_name(code) == nullptr) {
          // The placeholder keeps the items in step with the sub-bricks, since the reader assigns
          // them by position.
          st += "none";
          continue;
        }
        st += NI_stat_code_name(code);
        st += "(";
        const int np = std::min(3, NI_stat_param_count(code));
        char buf[64];
        for (int j = 0; j < np; ++j) {
          std::snprintf(buf, sizeof buf, "%s%g", j ? "," : "", static_cast<double>(par[j]));
          st += buf;
        }
        st += ")";
      }
      std::fprintf(fp, "%c  ni_stat     = \"%s\"\n", ch, st.c_str());
    }
    // Binary data starts right after the '>'. A line end there would be read as the first data
    // byte and shift all the floats.
    std::fputs(binary ? " >" : "# >\n", fp);
  }

  // data: voxel by voxel, sub-brick by sub-brick, factors applied.
  // Every kind is scaled by its factor, float, complex and rgb too: a text file has no place to
  // carry a factor, and these are the values the dataset's float extraction gives.
  const int64_t nvox = DSET_NVOX(dset);
  bool ok = true;
  std::vector<float> vals;
  for (int64_t i = 0; i < nvox && ok; ++i) {
    vals.clear();
    for (int k = 0; k < nv; ++k) {
      float f = DSET_BRICK_FACTOR(dset, k);
      // A factor of 0 means that the sub-brick is not scaled.
      if (f == 0.0f) f = 1.0f;
      const void *a = DSET_ARRAY(dset, k);
      float v = 0.0f, w = 0.0f;
      bool pair = false;
      switch (DSET_BRICK_TYPE(dset, k)) {
        case MRI_byte: v = static_cast<const uint8_t *>(a)[i] * f; break;
        case MRI_short: v = static_cast<const int16_t *>(a)[i] * f; break;
        // Goes through double because a float holds 24 bits of an integer; the value is rounded
        // once, after scaling.
        case MRI_int: v = static_cast<float>(static_cast<double>(static_cast<const int32_t *>(a)[i]) * f); break;
        case MRI_float: v = static_cast<const float *>(a)[i] * f; break;
        case MRI_double: v = static_cast<float>(static_cast<const double *>(a)[i] * f); break;
        case MRI_complex: {
          const complex c = static_cast<const complex *>(a)[i];
          if (cmplx) {
            v = c.r * f;
            w = c.i * f;
            pair = true;
          } else {
            // The magnitude is scaled, so (3, 4) with factor 2 gives 10.
            v = complex_abs(c) * f;
          }
          break;
        }
        case MRI_rgb: {
          const uint8_t *b = static_cast<const uint8_t *>(a) + 3 * i;
          // The weights add up to 1, so a grey of 100, 100, 100 gives 100 before scaling.
          v = static_cast<float>((0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2]) * f);
          break;
        }
        // Kinds without a case write 0 rather than nothing, which keeps the number of columns per
        // row.
        default: v = 0.0f; break;
      }
      vals.push_back(v);
      if (pair) vals.push_back(w);
    }
    if (binary) {
      ok = std::fwrite(vals.data(), sizeof(float), vals.size(), fp) == vals.size();
    } else {
      for (float v : vals)
        if (std::fprintf(fp, " %g", static_cast<double>(v)) < 0) ok = false;
      if (std::fputc('\n', fp) == EOF) ok = false;
    }
  }
  if (!to_stdout && ok) {
    if (std::fprintf(fp, "%c </ORNU_3D_dataset>\n", ch) < 0) ok = false;
  }
  // The header lines are printed without looking at their results. The stream's error flag stays
  // set after a failure, so this test catches them.
  if (std::ferror(fp)) ok = false;
  if (!to_stdout) {
    // The close gets the status so far, so an earlier failure also prevents the rename. Standard
    // output belongs to the whole program and is flushed instead of closed.
    ok = THD_close_output_beside(fp, tmp, fname, ok);
  } else if (std::fflush(stdout) != 0) {
    ok = false;
  }
  if (!ok) ERROR_message("THD_write_1D('%s') failure!", to_stdout ? "stdout" : fname.c_str());
  RETURN(ok);
}
