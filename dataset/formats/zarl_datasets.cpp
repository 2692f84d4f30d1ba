/*
 * Converts datasets and images to and from trees of markup elements, and carries header attributes
 * inside NIfTI files as a markup extension. On the way out, header attributes become one-column
 * text elements in a group, and sub-bricks follow as binary elements. On the way in, the
 * attributes are put on an empty datablock first, the dataset is built from that, and only then
 * are dense or sparse volume elements attached as sub-bricks. The NIfTI pair uses the same
 * attribute converters but no volume elements, and its reader and writer must agree on group name,
 * extension code and the format of the dimension string.
 */
#include "dataset/formats/zarl_datasets.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/add_bricks.h"
#include "dataset/dataset.h"
#include "dataset/dataset_from_datablock.h"
#include "dataset/formats/dataset_attributes.h"
#include "markup/ni_columns.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_strings.h"
#include "markup/ni_write.h"
#include "runtime/runtime.h"

namespace {

constexpr int kPiece = 1000;     // characters per String row of a string attribute
constexpr int kAttrExtCode = 4;  // NIfTI extension code of the header-attribute markup

// The second name is looked up only when the first is absent; a first attribute that is present
// but empty still wins.
const char *elem_attr2(const void *el, const char *a, const char *b) {
  const char *v = NI_get_attribute(el, a);
  return v ? v : NI_get_attribute(el, b);
}

bool is_element(const void *p) { return NI_element_type(p) == NI_ELEMENT_TYPE; }
bool is_group(const void *p) { return NI_element_type(p) == NI_GROUP_TYPE; }

// The header attributes that the NIfTI header itself carries.
const char *const kNiftiCarried[] = {"IDCODE_STRING",
                                     "DATASET_RANK",
                                     "DATASET_DIMENSIONS",
                                     "TYPESTRING",
                                     "SCENE_DATA",
                                     "ORIENT_SPECIFIC",
                                     "ORIGIN",
                                     "DELTA",
                                     "TAXIS_NUMS",
                                     "TAXIS_FLOATS",
                                     "TAXIS_OFFSETS",
                                     "BYTEORDER_STRING",
                                     "BRICK_TYPES",
                                     "BRICK_FLOAT_FACS",
                                     "STAT_AUX",
                                     "LABEL_1",
                                     "LABEL_2",
                                     "DATASET_NAME"};

}  // namespace

// The group comes back named "ORNU_dataset", and a caller with another use renames it, as
// add_ornu_attributes_extension does. The caller owns the group and frees it with NI_free_element.
// Null means an invalid dataset or one without header attributes.
NI_group *THD_zarlize_dsetatr(THD_3DIM_DATASET *dset) {
  ENTRY("THD_zarlize_dsetatr");
  if (!ISVALID_DSET(dset)) RETURN(nullptr);
  // Must come before blk->atr is read, since the loop below exports only what the attribute list
  // holds at that point.
  THD_set_dataset_attributes(dset);
  THD_DATABLOCK *blk = dset->dblk;
  if (blk->atr == nullptr || blk->natr < 1) RETURN(nullptr);

  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "ORNU_dataset");
  NI_set_attribute(ngr, "self_idcode", dset->idcode.str);
  for (int i = 0; i < blk->natr; ++i) {
    THD_ATR *atr = &blk->atr[i];
    if (atr->name == nullptr || atr->nin < 1) continue;
    NI_element *nel = nullptr;
    switch (atr->type) {
      case ATR_INT_TYPE:
        nel = NI_new_data_element("ORNU_atr", atr->nin);
        NI_add_column(nel, NI_INT, atr->in);
        break;
      case ATR_FLOAT_TYPE:
        nel = NI_new_data_element("ORNU_atr", atr->nin);
        NI_add_column(nel, NI_FLOAT, atr->fl);
        break;
      case ATR_STRING_TYPE: {
        const int n = atr->nin;
        // Rounds up, so a partial last piece gets its own row: 2500 characters give (2500 + 999) /
        // 1000 = 3 rows, of 1000, 1000 and 500.
        const int nrow = (n + kPiece - 1) / kPiece;
        std::vector<std::string> pieces;
        for (int r = 0; r < nrow; ++r) {
          const int len = std::min(kPiece, n - r * kPiece);
          std::string p(atr->ch + r * kPiece, static_cast<size_t>(len));
          THD_zblock(len, p.data());
          // A closing '~' is dropped from the last row because THD_dblkatr_from_zarl adds a
          // terminator of its own after joining the rows. A row of one character is left alone, so
          // that no row becomes empty.
          if (r == nrow - 1 && p.size() >= 2 && p.back() == '~') p.pop_back();
          pieces.push_back(p);
        }
        // The cells point into the strings of pieces, so they are collected only after the last
        // push_back, which could otherwise move the strings and leave the pointers dangling.
        std::vector<char *> cells;
        for (std::string &p : pieces) cells.push_back(p.data());
        nel = NI_new_data_element("ORNU_atr", nrow);
        NI_add_column(nel, NI_STRING, cells.data());
        break;
      }
      default: break;
    }
    // Attributes of a type other than int, float or string have no element and are left out of the
    // group.
    if (nel == nullptr) continue;
    nel->out_mode = NI_TEXT_MODE;
    NI_set_attribute(nel, "atr_name", atr->name);
    NI_add_to_group(ngr, nel);
  }
  RETURN(ngr);
}

// Walks nested groups depth first and puts the attributes found on blk. Parts that are not
// well-formed one-column attribute elements are passed over silently, so volume elements in the
// same group do no harm here.
void THD_dblkatr_from_zarl(NI_group *ngr, THD_DATABLOCK *blk) {
  ENTRY("THD_dblkatr_from_zarl");
  if (!is_group(ngr) || blk == nullptr) EXRETURN;
  for (int p = 0; p < ngr->part_num; ++p) {
    void *part = ngr->part[p];
    if (is_group(part)) {
      THD_dblkatr_from_zarl(static_cast<NI_group *>(part), blk);
      continue;
    }
    if (!is_element(part)) continue;
    NI_element *nel = static_cast<NI_element *>(part);
    const char *aname = elem_attr2(nel, "atr_name", "ORNU_name");
    if (nel->name == nullptr || strcasecmp(nel->name, "ORNU_atr") != 0 || nel->vec_num != 1 || nel->vec_len < 1 ||
        nel->vec == nullptr || nel->vec[0] == nullptr || aname == nullptr || aname[0] == '\0')
      continue;
    STATUS(aname);
    switch (nel->vec_type[0]) {
      case NI_INT: THD_set_int_atr(blk, aname, nel->vec_len, static_cast<int *>(nel->vec[0])); break;
      case NI_FLOAT: THD_set_float_atr(blk, aname, nel->vec_len, static_cast<float *>(nel->vec[0])); break;
      case NI_STRING: {
        char **rows = static_cast<char **>(nel->vec[0]);
        std::string all;
        for (int r = 0; r < nel->vec_len; ++r)
          if (rows[r] != nullptr) all += rows[r];
        // The rows are joined without a separator, in order. When the writer dropped a closing '~'
        // from 2500 characters, L is 2499 and L + 1 = 2500 characters are stored, the added
        // terminator being the last.
        const int L = static_cast<int>(all.size());
        std::vector<char> buf(all.begin(), all.end());
        buf.push_back('\0');
        THD_unzblock(L + 1, buf.data());
        THD_set_char_atr(blk, aname, L + 1, buf.data());
        break;
      }
      default: break;
    }
  }
  // Done after the parts, so this group's own id is set later than an IDCODE_STRING element or the
  // id of a nested group.
  const char *id = elem_attr2(ngr, "self_idcode", "ORNU_idcode");
  if (id != nullptr && id[0] != '\0') {
    STATUS("reset idcode");
    THD_set_char_atr(blk, "IDCODE_STRING", static_cast<int>(std::strlen(id)) + 1, id);
  }
  EXRETURN;
}

// With header_only nonzero no volume elements are read. The group is only read and stays with the
// caller, who also owns the returned dataset.
THD_3DIM_DATASET *THD_zarl_to_dataset(NI_group *ngr, int header_only) {
  ENTRY("THD_zarl_to_dataset");
  if (!is_group(ngr)) RETURN(nullptr);
  THD_DATABLOCK *blk = EDIT_empty_datablock();
  THD_dblkatr_from_zarl(ngr, blk);
  // Until a dataset is built from it the datablock belongs to this function, so a failure here
  // must delete it.
  if (!THD_datablock_from_atr(blk, nullptr, nullptr)) {
    THD_delete_datablock(blk);
    RETURN(nullptr);
  }
  // This setting outlives the call, so it is put back before the null test below; returning first
  // would leave the check switched off for later datasets.
  THD_set_skip_warp_check(1);
  THD_3DIM_DATASET *dset = THD_3dim_from_block(blk);
  THD_set_skip_warp_check(0);
  if (dset == nullptr) RETURN(nullptr);  // the datablock went with the half-built dataset
  // The bricks attached below are calloc'ed arrays, so the datablock has to be of the malloc kind
  // before THD_add_bricks runs.
  THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
  const char *pfx = elem_attr2(ngr, "self_prefix", "ORNU_prefix");
  if (pfx != nullptr) EDIT_dset_items(dset, EKV_prefix, pfx, EKV_none);
  const char *id = elem_attr2(ngr, "self_idcode", "ORNU_idcode");
  if (id != nullptr) NI_strncpy(dset->idcode.str, id, MAX_IDCODE);
  if (!header_only) {
    THD_add_bricks(dset, ngr, nullptr);
    THD_grow_brick_stats(dset);
  }
  // Only the first letter counts, in either case, so "Yes" and "y" both ask for it. It comes after
  // the bricks are added, so that the filling sees which ones received data.
  const char *zf = NI_get_attribute(ngr, "ORNU_zerofill");
  if (zf != nullptr && std::toupper(static_cast<unsigned char>(zf[0])) == 'Y') THD_zerofill_dataset(dset);
  RETURN(dset);
}

namespace {

// The first sub-brick index an element's "ORNU_index" (or "index") names,
// -1 when it names none.  Counted in 64 bits, so that the index of each
// further column of the element cannot overflow; false, after a message,
// for an index beyond any sub-brick count.
bool brick_index(const NI_element *nel, int64_t *kk) {
  *kk = -1;
  const char *ks = elem_attr2(nel, "ORNU_index", "index");
  // Only a leading digit counts as an index; "-2" or " 5" is treated as naming none, which is not
  // an error.
  if (ks == nullptr || !std::isdigit(static_cast<unsigned char>(ks[0]))) return true;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would look like a range error.
  errno = 0;
  const long long v = std::strtoll(ks, nullptr, 10);
  if (errno == ERANGE || v > INT_MAX) {
    ERROR_message("%s element: sub-brick index ORNU_index=\"%.32s\" is beyond any sub-brick count", nel->name, ks);
    return false;
  }
  *kk = v;
  return true;
}

}  // namespace

// Takes an element or a whole group and returns how many columns became sub-bricks. Groups are
// handled by recursion, and elements of other names count as 0, which lets a dataset group be
// passed in with its header attributes still inside.
int THD_add_bricks(THD_3DIM_DATASET *dset, void *nini, THD_3DIM_DATASET *lab_dset) {
  ENTRY("THD_add_bricks");
  if (!ISVALID_DSET(dset) || nini == nullptr) RETURN(0);
  if (is_group(nini)) {
    NI_group *ngr = static_cast<NI_group *>(nini);
    int64_t sum = 0;
    for (int p = 0; p < ngr->part_num; ++p) sum += THD_add_bricks(dset, ngr->part[p], lab_dset);
    RETURN(static_cast<int>(std::min<int64_t>(sum, INT_MAX)));
  }
  if (!is_element(nini)) RETURN(0);
  NI_element *nel = static_cast<NI_element *>(nini);
  if (nel->name != nullptr && strcasecmp(nel->name, "VOLUME_DATA_SPARSE") == 0)
    RETURN(THD_add_sparse_bricks(dset, nel));
  if (nel->name == nullptr || strcasecmp(nel->name, "VOLUME_DATA") != 0) RETURN(0);
  const int64_t nxyz = DSET_NVOX(dset);
  // A column longer than the volume is cut off; one that is shorter fills only the first voxels,
  // and the rest stay zero because the brick is calloc'ed at full size.
  const int64_t vlen = std::min<int64_t>(nel->vec_len, nxyz);
  if (nel->vec_num < 1 || vlen < 1) RETURN(0);

  int64_t kk = -1;
  if (!brick_index(nel, &kk)) RETURN(0);
  // Stays 0 when the attribute is missing or does not start like a number.
  float fac = 0.0f;
  const char *fs = elem_attr2(nel, "scale_factor", "ORNU_factor");
  if (fs != nullptr &&
      (std::isdigit(static_cast<unsigned char>(fs[0])) || fs[0] == '+' || fs[0] == '-' || fs[0] == '.'))
    fac = static_cast<float>(std::strtod(fs, nullptr));
  if (DBG_trace >= 2) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "kk=%lld vlen=%lld nxyz=%lld fac=%f\n", static_cast<long long>(kk),
                  static_cast<long long>(vlen), static_cast<long long>(nxyz), static_cast<double>(fac));
    STATUS(buf);
  }

  int count = 0;
  for (int c = 0; c < nel->vec_num; ++c) {
    const int typ = nel->vec_type[c];
    // A skipped column does not advance kk, so the bricks stay consecutive, but it still counts in
    // c, which picks the label below.
    if (!(typ == NI_BYTE || typ == NI_SHORT || typ == NI_FLOAT || typ == NI_DOUBLE || typ == NI_COMPLEX ||
          typ == NI_RGB))
      continue;
    const int bytes = mri_kind_bytes(typ);
    // Allocated anew for each column because the array is handed to the dataset, which keeps it as
    // the brick's data; it must not be freed here.
    void *arr = std::calloc(static_cast<size_t>(nxyz), static_cast<size_t>(bytes));
    if (arr == nullptr) RETURN(count);
    std::memcpy(arr, nel->vec[c], static_cast<size_t>(vlen) * bytes);
    int target;
    const int nvals = DSET_NVALS(dset);
    if (kk >= 0) {
      // An index past the end means append, so no gap can arise. With 3 sub-bricks and index 7 the
      // first column becomes sub-brick 3; kk is then 8 against 4 sub-bricks, so the next becomes
      // 4.
      target = static_cast<int>(std::min<int64_t>(kk, nvals));
    } else {
      // Without an index the column goes to the first sub-brick that has no data yet, or is
      // appended when all are filled. Successive elements thus fill an empty dataset in order.
      target = nvals;
      for (int i = 0; i < nvals; ++i)
        if (DSET_BRICK(dset, i) == nullptr || DSET_BRICK(dset, i)->data == nullptr) {
          target = i;
          break;
        }
    }
    if (target < nvals) {
      EDIT_substitute_brick(dset, target, typ, arr);
    } else {
      // A brick can be appended only to a datablock held in malloc memory. Once the type is
      // switched, the datablock is loaded so that the existing sub-bricks have their data there as
      // well.
      if (dset->dblk->malloc_type != DATABLOCK_MEM_MALLOC) {
        THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
        THD_load_datablock(dset->dblk);
      }
      EDIT_add_one_brick(dset, typ, 0.0f, arr);
      target = DSET_NVALS(dset) - 1;
    }
    // Labels are taken by column number c, not by target, so each element of a group starts again
    // at the first label of lab_dset. A lab_dset without labels gives "?".
    if (lab_dset != nullptr && ISVALID_DSET(lab_dset)) {
      if (lab_dset->dblk->brick_lab == nullptr)
        EDIT_dset_items(dset, EKV_brick_label_one + target, "?", EKV_none);
      else if (c < DSET_NVALS(lab_dset) && lab_dset->dblk->brick_lab[c] != nullptr)
        EDIT_dset_items(dset, EKV_brick_label_one + target, lab_dset->dblk->brick_lab[c], EKV_none);
    }
    // NaN, which strtod can return for text such as "+nan", leaves the brick's factor as it is;
    // zero and negative factors are stored as 0.
    if (!std::isnan(fac))
      EDIT_dset_items(dset, EKV_brick_fac_one + target, fac > 0.0f ? static_cast<double>(fac) : 0.0, EKV_none);
    // The old range no longer fits the new data. Setting min above max marks the entry as not
    // computed, the same test that decides here whether it was valid. A target beyond nbstat has
    // no entry to reset.
    THD_STATISTICS *st = dset->statistics;
    if (ISVALID_STATISTIC(st) && target < st->nbstat && st->bstat[target].max >= st->bstat[target].min) {
      st->bstat[target].min = 1.0f;
      st->bstat[target].max = -1.0f;
    }
    ++count;
    if (kk >= 0) ++kk;
  }
  RETURN(count);
}

// Each row gives one voxel and its values. The place is either three leading columns, all int (i,
// j, k) or all float (coordinates), or one int column holding the voxel index; the remaining
// columns each make a sub-brick.
int THD_add_sparse_bricks(THD_3DIM_DATASET *dset, NI_element *nel) {
  ENTRY("THD_add_sparse_bricks");
  if (!ISVALID_DSET(dset) || !is_element(nel)) {
    ERROR_message("bad data on entry to THD_add_sparse_bricks()");
    RETURN(0);
  }
  if (nel->name == nullptr || strcasecmp(nel->name, "VOLUME_DATA_SPARSE") != 0) RETURN(0);
  if (nel->vec_num < 2 || nel->vec_len < 1) {
    ERROR_message("inadequate data in <VOLUME_DATA_SPARSE...> header");
    RETURN(0);
  }
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const int64_t nxyz = DSET_NVOX(dset);
  const int nrow = nel->vec_len;
  // Voxel index per row, worked out once and shared by all value columns; -1 marks a row outside
  // the volume, which the filling loop skips.
  std::vector<int64_t> place(static_cast<size_t>(nrow), -1);
  int first = 1;
  const int *t = nel->vec_type;
  // Needs four columns so that at least one value column remains. Three int columns are therefore
  // read as an index and two value columns, while four are read as i, j, k and one value column.
  if (nel->vec_num >= 4 && t[0] == NI_INT && t[1] == NI_INT && t[2] == NI_INT) {
    const int *ii = static_cast<int *>(nel->vec[0]), *jj = static_cast<int *>(nel->vec[1]),
              *kk = static_cast<int *>(nel->vec[2]);
    for (int r = 0; r < nrow; ++r)
      if (ii[r] >= 0 && ii[r] < nx && jj[r] >= 0 && jj[r] < ny && kk[r] >= 0 && kk[r] < nz)
        place[r] = ii[r] + static_cast<int64_t>(jj[r]) * nx + static_cast<int64_t>(kk[r]) * nx * ny;
    first = 3;
  } else if (nel->vec_num >= 4 && t[0] == NI_FLOAT && t[1] == NI_FLOAT && t[2] == NI_FLOAT) {
    const float *xx = static_cast<float *>(nel->vec[0]), *yy = static_cast<float *>(nel->vec[1]),
                *zz = static_cast<float *>(nel->vec[2]);
    for (int r = 0; r < nrow; ++r) {
      THD_fvec3 d{{xx[r], yy[r], zz[r]}};
      // The coordinates pass from DICOM order to the dataset's own axes and then to voxel indices;
      // points flagged as outside keep place -1.
      THD_fvec3 m = THD_dicomm_to_3dmm(dset, d);
      int out = 0;
      THD_ivec3 ijk = THD_3dmm_to_3dind_warn(dset, m, &out);
      if (!out)
        place[r] = ijk.ijk[0] + static_cast<int64_t>(ijk.ijk[1]) * nx + static_cast<int64_t>(ijk.ijk[2]) * nx * ny;
    }
    first = 3;
  } else if (t[0] == NI_INT) {
    const int *id = static_cast<int *>(nel->vec[0]);
    // Taken over unchecked; the filling loop compares each index with 0 and nxyz before it writes.
    for (int r = 0; r < nrow; ++r) place[r] = id[r];
    first = 1;
  } else {
    ERROR_message("invalid coordinate column types in <VOLUME_DATA_SPARSE...> header");
    RETURN(0);
  }

  int64_t kk = -1;
  if (!brick_index(nel, &kk)) RETURN(0);
  float fac = 0.0f;
  const char *fs = elem_attr2(nel, "scale_factor", "ORNU_factor");
  if (fs != nullptr &&
      (std::isdigit(static_cast<unsigned char>(fs[0])) || fs[0] == '+' || fs[0] == '-' || fs[0] == '.'))
    fac = static_cast<float>(std::strtod(fs, nullptr));
  if (DBG_trace >= 2) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "kk=%lld vlen=%d nxyz=%lld fac=%f do_zzz=%d\n", static_cast<long long>(kk),
                  nel->vec_len, static_cast<long long>(nxyz), static_cast<double>(fac), 1);
    STATUS(buf);
  }

  int count = 0;
  for (int c = first; c < nel->vec_num; ++c) {
    const int typ = t[c];
    if (typ > NI_RGB || typ == NI_DOUBLE) continue;
    // Int columns are stored as float bricks, so whole numbers above 16777216 in size may be
    // rounded.
    const int kind = (typ == NI_INT) ? MRI_float : typ;
    const int bytes = mri_kind_bytes(kind);
    char *arr = static_cast<char *>(std::calloc(static_cast<size_t>(nxyz), static_cast<size_t>(bytes)));
    if (arr == nullptr) break;
    // Voxels that no row names stay zero, and when two rows name the same voxel the later one
    // wins.
    for (int r = 0; r < nrow; ++r) {
      const int64_t p = place[r];
      if (p < 0 || p >= nxyz) continue;
      if (typ == NI_INT)
        reinterpret_cast<float *>(arr)[p] = static_cast<float>(static_cast<int *>(nel->vec[c])[r]);
      else
        std::memcpy(arr + p * bytes, static_cast<char *>(nel->vec[c]) + static_cast<int64_t>(r) * bytes, bytes);
    }
    const int nvals = DSET_NVALS(dset);
    // The target is chosen as in THD_add_bricks: a given index is clamped to append, otherwise the
    // first sub-brick without data is used.
    int target = nvals;
    if (kk >= 0) {
      target = static_cast<int>(std::min<int64_t>(kk, nvals));
    } else {
      for (int i = 0; i < nvals; ++i)
        if (DSET_BRICK(dset, i) == nullptr || DSET_BRICK(dset, i)->data == nullptr) {
          target = i;
          break;
        }
    }
    if (target < nvals) {
      EDIT_substitute_brick(dset, target, kind, arr);
    } else {
      EDIT_add_one_brick(dset, kind, 0.0f, arr);
      target = DSET_NVALS(dset) - 1;
    }
    if (!std::isnan(fac))
      EDIT_dset_items(dset, EKV_brick_fac_one + target, fac > 0.0f ? static_cast<double>(fac) : 0.0, EKV_none);
    THD_STATISTICS *st = dset->statistics;
    if (ISVALID_STATISTIC(st) && target < st->nbstat && st->bstat[target].max >= st->bstat[target].min) {
      st->bstat[target].min = 1.0f;
      st->bstat[target].max = -1.0f;
    }
    ++count;
    if (kk >= 0) ++kk;
  }
  RETURN(count);
}

// Bit 1 of flags adds the sub-brick index and bit 2 a positive scale factor. Null is returned when
// the sub-brick has no data in memory; nothing is loaded here.
NI_element *THD_subbrick_to_zarl(THD_3DIM_DATASET *dset, int iv, int flags) {
  ENTRY("THD_subbrick_to_zarl");
  if (!ISVALID_DSET(dset) || iv < 0 || iv >= DSET_NVALS(dset)) RETURN(nullptr);
  MRI_IMAGE *im = DSET_BRICK(dset, iv);
  void *data = (im != nullptr) ? mri_data_pointer(im) : nullptr;
  if (data == nullptr) RETURN(nullptr);
  NI_element *nel = NI_new_data_element("VOLUME_DATA", static_cast<int>(DSET_NVOX(dset)));
  // The image kind is passed on as the column type unchanged, so the two sets of type codes have
  // to agree; zarl_to_mri relies on the same thing in the other direction.
  NI_add_column(nel, im->kind, data);
  nel->out_mode = NI_BINARY_MODE;
  NI_set_attribute(nel, "domain_parent_idcode", dset->idcode.str);
  char buf[64];
  if (flags & 1) {
    std::snprintf(buf, sizeof buf, "%d", iv);
    NI_set_attribute(nel, "index", buf);
  }
  const float fac = DSET_BRICK_FACTOR(dset, iv);
  if ((flags & 2) && fac > 0.0f) {
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(fac));
    NI_set_attribute(nel, "scale_factor", buf);
  }
  RETURN(nel);
}

NI_group *THD_dataset_to_zarl(THD_3DIM_DATASET *dset) {
  ENTRY("THD_dataset_to_zarl");
  NI_group *ngr = THD_zarlize_dsetatr(dset);
  if (ngr == nullptr) RETURN(nullptr);
  NI_rename_group(ngr, "ORNU_dataset");
  STATUS("adding sub-bricks");
  for (int i = 0; i < DSET_NVALS(dset); ++i) {
    // With flags 0 no index is written, so on reading THD_add_bricks places these elements by
    // their order in the group.
    NI_element *nel = THD_subbrick_to_zarl(dset, i, 0);
    if (nel != nullptr) NI_add_to_group(ngr, nel);
  }
  RETURN(ngr);
}

namespace {
bool holds_dataset_type(const NI_named_object *obj) {
  return obj != nullptr && obj->type_name != nullptr && std::strcmp(obj->type_name, "ORNU_dataset") == 0 &&
         obj->data != nullptr;
}
}  // namespace

// Replaces the object's group by the dataset built from it and returns 1. The group is freed only
// after the conversion succeeds, so on 0 the object is unchanged.
int THD_zarlobj_to_dataset(NI_named_object *obj) {
  if (!holds_dataset_type(obj) || NI_element_type(obj->data) != NI_GROUP_TYPE) return 0;
  auto *ngr = static_cast<NI_group *>(obj->data);
  THD_3DIM_DATASET *dset = THD_zarl_to_dataset(ngr, 0);
  if (dset == nullptr) return 0;
  NI_free_element(ngr);
  obj->data = dset;
  return 1;
}

// The reverse exchange, except that the dataset is not deleted: after a return of 1 the object no
// longer points to it, and it remains in the hands of whoever else holds it.
int THD_dataset_to_zarlobj(NI_named_object *obj) {
  if (!holds_dataset_type(obj)) return 0;
  auto *dset = static_cast<THD_3DIM_DATASET *>(obj->data);
  if (!ISVALID_DSET(dset)) return 0;
  NI_group *ngr = THD_dataset_to_zarl(dset);
  if (ngr == nullptr) return 0;
  obj->data = ngr;
  return 1;
}

NI_element *mri_to_zarl(MRI_IMAGE *im) {
  ENTRY("mri_to_zarl");
  void *data = (im != nullptr) ? mri_data_pointer(im) : nullptr;
  if (data == nullptr) RETURN(nullptr);
  NI_element *nel = NI_new_data_element("MRI_IMAGE", static_cast<int>(im->nvox));
  NI_add_column(nel, im->kind, data);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d", im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw);
  NI_set_attribute(nel, "mri_dimen", buf);
  const float d[7] = {im->dx, im->dy, im->dz, im->dt, im->du, im->dv, im->dw};
  const float o[7] = {im->xo, im->yo, im->zo, im->to, im->uo, im->vo, im->wo};
  auto any = [](const float *v) {
    for (int i = 0; i < 7; ++i)
      if (v[i] != 0.0f) return true;
    return false;
  };
  // Spacings, and origins below, are written only if one of the seven is nonzero; without the
  // attribute zarl_to_mri leaves the new image's own values in place.
  if (any(d)) {
    std::snprintf(buf, sizeof buf, "%f,%f,%f,%f,%f,%f,%f", d[0], d[1], d[2], d[3], d[4], d[5], d[6]);
    NI_set_attribute(nel, "mri_dxyz", buf);
  }
  if (any(o)) {
    std::snprintf(buf, sizeof buf, "%f,%f,%f,%f,%f,%f,%f", o[0], o[1], o[2], o[3], o[4], o[5], o[6]);
    NI_set_attribute(nel, "mri_xyzo", buf);
  }
  if (im->name != nullptr && im->name[0] != '\0') NI_set_attribute(nel, "mri_name", im->name);
  RETURN(nel);
}

MRI_IMAGE *zarl_to_mri(NI_element *nel) {
  ENTRY("zarl_to_mri");
  if (!is_element(nel) || nel->name == nullptr || std::strcmp(nel->name, "MRI_IMAGE") != 0 || nel->vec_num != 1 ||
      nel->vec_len < 1)
    RETURN(nullptr);
  const char *dim = NI_get_attribute(nel, "mri_dimen");
  if (dim == nullptr) RETURN(nullptr);
  // Sizes missing from the text stay 1, so "64,32" gives a 64 by 32 image with the other five
  // sizes 1. Zero and negative sizes are raised to 1 as well.
  int n[7] = {1, 1, 1, 1, 1, 1, 1};
  std::sscanf(dim, "%d,%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6]);
  for (int &v : n)
    if (v < 1) v = 1;
  const int typ = nel->vec_type[0];
  if (typ < 0 || typ > MRI_rgba) RETURN(nullptr);
  MRI_IMAGE *im = mri_new_7D_generic(n[0], n[1], n[2], n[3], n[4], n[5], n[6], typ, 1);
  if (im == nullptr) RETURN(nullptr);
  // The sizes and the column length come from separate places in the element, so the copy is
  // limited to the smaller and can overrun neither.
  const int64_t ncopy = std::min<int64_t>(nel->vec_len, im->nvox);
  std::memcpy(mri_data_pointer(im), nel->vec[0], static_cast<size_t>(ncopy) * im->pixel_size);
  const char *dx = NI_get_attribute(nel, "mri_dxyz");
  if (dx != nullptr)
    std::sscanf(dx, "%f,%f,%f,%f,%f,%f,%f", &im->dx, &im->dy, &im->dz, &im->dt, &im->du, &im->dv, &im->dw);
  const char *xo = NI_get_attribute(nel, "mri_xyzo");
  if (xo != nullptr)
    std::sscanf(xo, "%f,%f,%f,%f,%f,%f,%f", &im->xo, &im->yo, &im->zo, &im->to, &im->uo, &im->vo, &im->wo);
  const char *nm = NI_get_attribute(nel, "mri_name");
  if (nm != nullptr) mri_add_name(nm, im);
  RETURN(im);
}

void THD_nifti_process_ornu_ext(THD_3DIM_DATASET *dset, nifti_image *nim, const char *name, bool *newline_done) {
  ENTRY("THD_nifti_process_ornu_ext");
  if (dset == nullptr || nim == nullptr || nim->ext_list == nullptr) EXRETURN;
  nifti1_extension *ext = nullptr;
  for (int i = 0; i < nim->num_ext; ++i) {
    nifti1_extension *e = &nim->ext_list[i];
    // Only the first extension with this code is considered; if it turns out not to be XML, later
    // ones are not tried.
    if (e->ecode == kAttrExtCode && e->esize > 32 && e->edata != nullptr) {
      ext = e;
      break;
    }
  }
  if (ext == nullptr || ext->esize <= 40 || std::strncmp(ext->edata, "<?xml", 5) != 0) EXRETURN;
  // esize includes the 8 bytes of the size and code fields, so 112 means 104 bytes of data.
  // Forcing a final zero and cutting at the first one removes the padding that fills an extension
  // up to a multiple of 16.
  std::string text(ext->edata, static_cast<size_t>(ext->esize - 8));
  text.back() = '\0';
  text = text.c_str();
  const size_t q = text.find("?>");
  if (q == std::string::npos) EXRETURN;
  const std::string body = text.substr(q + 2);

  NI_stream ns = NI_stream_open("str:", "r");
  if (ns == nullptr) EXRETURN;
  NI_stream_setbuf(ns, body.c_str());
  void *nini = NI_read_element(ns, 1);
  NI_stream_close(ns);
  if (nini == nullptr) EXRETURN;

  // Will point at nini itself or at a group inside it, so nini is freed only at the end, after the
  // attributes have been taken over.
  NI_group *ngr = nullptr;
  if (is_group(nini)) {
    ngr = static_cast<NI_group *>(nini);
    if (ngr->name == nullptr || std::strcmp(ngr->name, "ORNU_attributes") != 0) {
      void **found = nullptr;
      const int nf = NI_search_group_deep(ngr, "ORNU_attributes", &found);
      NI_group *g = nullptr;
      for (int i = 0; i < nf; ++i)
        if (is_group(found[i])) {
          g = static_cast<NI_group *>(found[i]);
          break;
        }
      NI_free(found);
      ngr = g;
    }
  }
  if (ngr != nullptr) {
    const char *id = elem_attr2(ngr, "self_idcode", "ORNU_idcode");
    if (id != nullptr) NI_strncpy(dset->idcode.str, id, MAX_IDCODE);
    const char *nums = NI_get_attribute(ngr, "NIfTI_nums");
    // Compares the sizes and data type noted at writing with those of the file now. The text must
    // match the writer's format exactly. A difference only brings a warning, and the attributes
    // are still applied.
    if (nums != nullptr) {
      char now[256];
      std::snprintf(now, sizeof now, "%ld,%ld,%ld,%ld,%ld,%d", static_cast<long>(nim->nx), static_cast<long>(nim->ny),
                    static_cast<long>(nim->nz), static_cast<long>(nim->nt), static_cast<long>(nim->nu), nim->datatype);
      if (std::strcmp(nums, now) != 0) {
        // The flag is shared with the caller so that the line break before the messages is printed
        // only once.
        if (newline_done != nullptr && !*newline_done) {
          std::fputc('\n', stderr);
          *newline_done = true;
        }
        std::fprintf(stderr, "** WARNING: NIfTI file %s dimensions altered since ORNU extension was added\n", name);
      }
    }
    // Two steps: the attributes are first put on the datablock, then applied from there to the
    // dataset's fields.
    THD_dblkatr_from_zarl(ngr, dset->dblk);
    THD_datablock_apply_atr(dset);
  }
  NI_free_element(nini);
  EXRETURN;
}

// Does nothing when the environment switch is set. Otherwise attributes that the NIfTI header
// already holds are left out, and the rest are written as one XML extension, which
// THD_nifti_process_ornu_ext reads back.
void add_ornu_attributes_extension(THD_3DIM_DATASET *dset, nifti_image *nim) {
  ENTRY("add_ornu_attributes_extension");
  if (nim == nullptr || ORNU_yesenv("ORNU_NIFTI_NOEXT")) EXRETURN;
  NI_group *ngr = THD_zarlize_dsetatr(dset);
  if (ngr == nullptr) EXRETURN;
  NI_rename_group(ngr, "ORNU_attributes");
  char nums[256];
  std::snprintf(nums, sizeof nums, "%d,%d,%d,%d,%d,%d", static_cast<int>(nim->nx), static_cast<int>(nim->ny),
                static_cast<int>(nim->nz), static_cast<int>(nim->nt), static_cast<int>(nim->nu), nim->datatype);
  NI_set_attribute(ngr, "NIfTI_nums", nums);
  // Runs from the last part down, so that removing one does not disturb the positions still to be
  // visited.
  for (int p = ngr->part_num - 1; p >= 0; --p) {
    void *part = ngr->part[p];
    if (!is_element(part)) continue;
    NI_element *nel = static_cast<NI_element *>(part);
    const char *an = elem_attr2(nel, "atr_name", "ORNU_name");
    if (an == nullptr || nel->name == nullptr || std::strcmp(nel->name, "ORNU_atr") != 0) continue;
    for (const char *c : kNiftiCarried)
      if (std::strcmp(an, c) == 0) {
        // Taken out of the group before it is freed; otherwise freeing the group at the end would
        // free it a second time. The dataset id survives as the group's self_idcode.
        NI_remove_from_group(ngr, nel);
        NI_free_element(nel);
        break;
      }
  }
  if (ngr->part_num > 0) {
    NI_stream ns = NI_stream_open("str:", "w");
    if (ns != nullptr) {
      // The reader accepts only data that begins with "<?xml" and starts parsing after "?>", so
      // this line must come first.
      NI_stream_writestring(ns, "<?xml version='1.0' ?>\n");
      if (NI_write_element(ns, ngr, NI_TEXT_MODE) > 0) {
        const char *buf = NI_stream_getbuf(ns);
        // The length includes the terminating zero, so the byte the reader overwrites is never
        // text. The buffer belongs to the stream and has to be used before the stream is closed.
        if (buf != nullptr) nifti_add_extension(nim, buf, static_cast<int>(std::strlen(buf)) + 1, kAttrExtCode);
      }
      NI_stream_close(ns);
    }
  }
  NI_free_element(ngr);
  EXRETURN;
}
