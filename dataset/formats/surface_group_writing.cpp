/*
 * Builds a markup group from a dataset, with the attribute names and data types that the surface
 * group reader looks for. THD_dset_to_ni_surf_dset controls the order: it checks the grid and node
 * list, refreshes the datablock's attributes, copies them with ranges and column types, then adds
 * the node list and, if asked, the data. Padding to a chosen node comes last, since it rewrites
 * both of those elements. written_kind decides the type of a column for both SPARSE_DATA and
 * COLMS_TYPE, which keeps the two in agreement. The debugging, float, node and padding settings
 * come from global getters, not arguments.
 */
#include "dataset/formats/surface_group_writing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/attributes.h"
#include "dataset/editing/edit_coerce.h"
#include "dataset/formats/dataset_attributes.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/temporary_output.h"
#include "dataset/zero_blocks.h"
#include "image/mri_image.h"
#include "markup/ni_base.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"

namespace {

// A stored factor of 0 means no scaling, so it is returned as 1 and callers can multiply without a
// special case. The same holds when the datablock has no factor array.
float factor_of(const THD_DATABLOCK *blk, int k) {
  const float f = blk->brick_fac != nullptr ? blk->brick_fac[k] : 0.0f;
  return f == 0.0f ? 1.0f : f;
}

// The text is written as a string column of one row, so text must point to a NUL-terminated
// string.
void add_text_atr(NI_group *ngr, const char *atr_name, const char *text) {
  NI_element *nel = NI_new_data_element("ORNU_atr", 1);
  nel->out_mode = NI_TEXT_MODE;
  NI_set_attribute(nel, "atr_name", atr_name);
  const char *rows[1] = {text};
  NI_add_column(nel, NI_STRING, rows);
  NI_add_to_group(ngr, nel);
}

// Null means that the kind has no column name here. nsd_add_colms_type tests for it and adds no
// attribute.
const char *column_type_name(int kind) {
  switch (kind) {
    case MRI_byte: return "Generic_Byte";
    case MRI_short: return "Generic_Short";
    case MRI_int: return "Generic_Int";
    case MRI_float: return "Generic_Float";
    case MRI_complex: return "Generic_Complex";
    default: return nullptr;
  }
}

// The column kind sub-brick k is written as: complex stays complex;
// unscaled byte and short stay as stored when floats are not asked for;
// everything else becomes float times its factor. Scaled bricks are written with their true values,
// floats too: a node group has no factor record, and the reader keeps the columns' values as read.
int written_kind(const THD_DATABLOCK *blk, int k, int to_float) {
  const int kind = DBLK_BRICK_TYPE(blk, k);
  if (kind == MRI_complex) return MRI_complex;
  // A short sub-brick with factor 0 or 1 stays short when floats are not requested. With factor
  // 0.01 it becomes float, because the group has no place from which a reader could recover the
  // scale.
  if ((kind == MRI_byte || kind == MRI_short) && !to_float && factor_of(blk, k) == 1.0f) return kind;
  return MRI_float;
}

// Values are converted before they are multiplied, so integer input keeps its fraction: 250 with
// factor 0.01 gives 2.5.
template <typename T>
void scaled_floats(const void *in, int n, float fac, float *out) {
  const T *v = static_cast<const T *>(in);
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(v[i]) * fac;
}

// Equal neighbours count as sorted, so {0, 2, 2, 5} passes, as does a list of one entry.
bool sorted_ints(const int *v, int n) {
  ENTRY("nsd_are_sorted_ints");
  for (int i = 1; i < n; ++i)
    if (v[i] < v[i - 1]) RETURN(false);
  RETURN(true);
}

}  // namespace

// The copy comes from malloc and is released with free. Null is returned both for null input and
// for a failed allocation.
char *nsd_strdup(const char *str) {
  if (str == nullptr) return nullptr;
  const size_t n = std::strlen(str) + 1;
  char *s = static_cast<char *>(std::malloc(n));
  if (s != nullptr) std::memcpy(s, str, n);
  return s;
}

void nsd_add_str_atr_to_group(const char *name, const char *ni_name, THD_DATABLOCK *blk, NI_group *ngr) {
  ENTRY("nsd_add_str_atr_to_group");
  if (name == nullptr || ngr == nullptr || blk == nullptr) EXRETURN;
  THD_ATR *atr = THD_find_char_atr(blk, name);
  // An attribute that the dataset does not have is skipped silently, so callers can ask for
  // optional ones without testing first.
  if (atr == nullptr || atr->ch == nullptr) EXRETURN;
  const int dbg = get_ni_dset_debug();
  const char *shown = ni_name != nullptr ? ni_name : name;
  if (dbg > 1) std::fprintf(stderr, "-d adding '%s' atr: %.*s\n", shown, atr->nin, atr->ch);
  // The separators are changed in a copy, which leaves the dataset's own attribute as it was. The
  // length comes from nin, and the terminator added below is needed because the count does not
  // promise one.
  std::vector<char> text(atr->ch, atr->ch + atr->nin);
  if (dbg > 2) std::fprintf(stderr, "-d new atr (orig): '%s'\n", atr->ch);
  THD_zblock_ch(atr->nin, text.data(), ';');
  text.push_back('\0');
  add_text_atr(ngr, shown, text.data());
  if (dbg > 1) std::fprintf(stderr, "-d new atr is: '%s'\n", text.data());
  EXRETURN;
}

void nsd_add_atr_to_group(const char *name, THD_DATABLOCK *blk, NI_group *ngr) {
  ENTRY("nsd_add_atr_to_group");
  if (name == nullptr || ngr == nullptr || blk == nullptr) EXRETURN;
  THD_ATR *atr = THD_find_atr(blk, name);
  if (atr == nullptr) EXRETURN;
  if (get_ni_dset_debug() > 1) std::fprintf(stderr, "-d adding '%s' atr: ", name);
  // Strings take the other route, which handles separators and writes one row. Numbers become a
  // column with one row per value.
  if (atr->type == ATR_STRING_TYPE) {
    nsd_add_str_atr_to_group(name, nullptr, blk, ngr);
    EXRETURN;
  }
  if (atr->type != ATR_FLOAT_TYPE && atr->type != ATR_INT_TYPE) {
    std::fprintf(stderr, "*** unexpected type!\n");
    EXRETURN;
  }
  NI_element *nel = NI_new_data_element("ORNU_atr", atr->nin);
  nel->out_mode = NI_TEXT_MODE;
  NI_set_attribute(nel, "atr_name", name);
  NI_add_column(nel, atr->type == ATR_FLOAT_TYPE ? NI_FLOAT : NI_INT, atr->vals);
  NI_add_to_group(ngr, nel);
  EXRETURN;
}

// Finds the extremes on the stored values and applies the sub-brick's factor afterwards. If the
// index is out of range, nvals is not positive or no data are in memory, the values and positions
// are all reported as 0.
void get_blk_min_max_posn(THD_DATABLOCK *blk, int ind, int nvals, float *min, int *minp, float *max, int *maxp) {
  ENTRY("get_blk_min_max_posn");
  // Static, so an unsupported kind is reported once per run rather than once per sub-brick.
  static bool muted = false;
  float lo = 0.0f, hi = 0.0f;
  int ilo = 0, ihi = 0;
  if (blk != nullptr && ind >= 0 && ind < blk->nvals && nvals > 0 && DBLK_ARRAY(blk, ind) != nullptr) {
    const int kind = DBLK_BRICK_TYPE(blk, ind);
    const void *data = DBLK_ARRAY(blk, ind);
    // One scan serves the different kinds through a function that reads value i as float. Strict
    // comparisons keep the first position among equals: {3, 9, 1, 9} gives minimum 1 at 2 and
    // maximum 9 at 1.
    auto scan = [&](auto value_at) {
      lo = hi = value_at(0);
      for (int i = 1; i < nvals; ++i) {
        const float v = value_at(i);
        if (v < lo) {
          lo = v;
          ilo = i;
        } else if (v > hi) {
          hi = v;
          ihi = i;
        }
      }
    };
    bool ok = true;
    switch (kind) {
      case MRI_byte:
        scan([&](int i) { return static_cast<float>(static_cast<const unsigned char *>(data)[i]); });
        break;
      case MRI_short: scan([&](int i) { return static_cast<float>(static_cast<const short *>(data)[i]); }); break;
      case MRI_int: scan([&](int i) { return static_cast<float>(static_cast<const int *>(data)[i]); }); break;
      case MRI_float: scan([&](int i) { return static_cast<const float *>(data)[i]; }); break;
      case MRI_double: scan([&](int i) { return static_cast<float>(static_cast<const double *>(data)[i]); }); break;
      // Complex numbers have no order of their own, so their magnitudes are compared: 3 + 4i
      // counts as 5.
      case MRI_complex: scan([&](int i) { return complex_abs(static_cast<const complex *>(data)[i]); }); break;
      default:
        ok = false;
        if (!muted)
          std::fprintf(stderr, "** GBMMP, bad or unsupported dtype %d\nSimilar warnings will be muted.\n", kind);
        muted = true;
        break;
    }
    if (ok) {
      const float fac = factor_of(blk, ind);
      lo *= fac;
      hi *= fac;
    }
  }
  // A caller may pass null for results it does not need.
  if (min) *min = lo;
  if (minp) *minp = ilo;
  if (max) *max = hi;
  if (maxp) *maxp = ihi;
  EXRETURN;
}

// Appends one "min max minpos maxpos" entry to a growing string. *len is the allocated size
// including the terminator, not the text length. The limit on sep keeps the entry within its fixed
// buffer.
void loc_append_vals(char **str, int *len, const char *sep, int minp, int maxp, float fmin, float fmax) {
  if (str == nullptr || len == nullptr || sep == nullptr || std::strlen(sep) >= 33) return;
  std::string lo = format_float_compact_width(9, fmin);
  std::string hi = format_float_compact_width(9, fmax);
  char entry[160];
  std::snprintf(entry, sizeof entry, "%s%s %s %d %d", sep, lo.c_str(), hi.c_str(), minp, maxp);
  const size_t cur = *str != nullptr ? std::strlen(*str) : 0;
  const size_t add = std::strlen(entry);
  // The buffer grows with 512 bytes to spare, so that most calls need no reallocation. With
  // capacity 512, text of 500 and an entry of 30, the need of 531 is too much and the new capacity
  // becomes 1043.
  if (*str == nullptr || cur + add + 1 > static_cast<size_t>(*len)) {
    const size_t cap = cur + add + 513;
    char *grown = static_cast<char *>(std::realloc(*str, cap));
    // realloc leaves the old block valid when it fails, so *str still holds the earlier entries
    // and only this one is dropped.
    if (grown == nullptr) return;
    if (*str == nullptr) grown[0] = '\0';
    *str = grown;
    *len = static_cast<int>(cap);
  }
  // One byte more than the entry is copied, which brings its terminator along.
  std::memcpy(*str + cur, entry, add + 1);
}

void nsd_add_colms_range(NI_group *ngr, THD_3DIM_DATASET *dset) {
  ENTRY("nsd_add_colms_range");
  if (ngr == nullptr || !ISVALID_DSET(dset)) EXRETURN;
  int cap = 512;
  char *text = static_cast<char *>(std::malloc(static_cast<size_t>(cap)));
  if (text == nullptr) EXRETURN;
  text[0] = '\0';
  // The cast relies on the caller having refused grids beyond the int range, as
  // THD_dset_to_ni_surf_dset does.
  const int n = static_cast<int>(DSET_NVOX(dset));
  // A dataset without sub-bricks still gets one entry, which holds zeros because index 0 is then
  // out of range.
  const int nv = DSET_NVALS(dset) > 0 ? DSET_NVALS(dset) : 1;
  for (int i = 0; i < nv; ++i) {
    float lo = 0, hi = 0;
    int ilo = 0, ihi = 0;
    // The positions are indices into the sub-brick's array, that is, row numbers and not node
    // numbers from the node list.
    get_blk_min_max_posn(dset->dblk, i, n, &lo, &ilo, &hi, &ihi);
    loc_append_vals(&text, &cap, i == 0 ? "" : ";", ilo, ihi, lo, hi);
  }
  add_text_atr(ngr, "COLMS_RANGE", text);
  if (get_ni_dset_debug() > 1) std::fprintf(stderr, "+d added COLMS_RANGE atr: '%s'\n", text);
  std::free(text);
  EXRETURN;
}

void nsd_add_colms_type(int ncols, int type, NI_group *ngr) {
  ENTRY("nsd_add_colms_type");
  if (ncols < 1 || ngr == nullptr) EXRETURN;
  const char *name = column_type_name(type);
  if (name == nullptr) {
    std::fprintf(stderr, "** Could not determine column equivalent for ornu type %d\n", type);
    EXRETURN;
  }
  // The same name is repeated for the columns, so this suits only groups whose columns share one
  // kind: three float columns give "Generic_Float;Generic_Float;Generic_Float".
  std::string text;
  for (int i = 0; i < ncols; ++i) {
    if (i > 0) text += ';';
    text += name;
  }
  add_text_atr(ngr, "COLMS_TYPE", text.c_str());
  EXRETURN;
}

void nsd_fill_index_list(NI_group *ngr, THD_3DIM_DATASET *dset) {
  ENTRY("nsd_fill_index_list");
  if (ngr == nullptr || !ISVALID_DSET(dset)) EXRETURN;
  const int dbg = get_ni_dset_debug();
  const int n = static_cast<int>(DSET_NVOX(dset));
  THD_DATABLOCK *blk = dset->dblk;
  std::vector<int> made;
  const int *list = nullptr;
  // The dataset's own list is preferred. It is used only if it has one entry per value, as a list
  // of another length could not be matched with the rows.
  if (blk->nnodes > 0 && blk->node_list != nullptr) {
    if (blk->nnodes != n) {
      std::fprintf(stderr, "** node list len (%d) != NX (%d), skipping nodes\n", blk->nnodes, n);
      EXRETURN;
    }
    list = blk->node_list;
  } else if (get_ni_dset_add_nodes() || get_ni_dset_pad_to_node() >= 0) {
    if (dbg) std::fprintf(stderr, "+d creating default INDEX_LIST\n");
    made.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) made[static_cast<size_t>(i)] = i;
    list = made.data();
  } else {
    if (dbg) std::fprintf(stderr, "-d no INDEX_LIST to add\n");
    EXRETURN;
  }
  if (dbg) std::fprintf(stderr, "+d adding INDEX_LIST, len %d\n", n);
  NI_element *nel = NI_new_data_element("INDEX_LIST", n);
  nel->out_mode = get_ni_dset_write_mode();
  // The flag is worked out from the list itself and does not rely on an attribute stored earlier.
  const char *sorted = sorted_ints(list, n) ? "Yes" : "No";
  NI_set_attribute(nel, "sorted_node_def", sorted);
  if (dbg > 1) std::fprintf(stderr, "+d set sorted_node_def = %s\n", sorted);
  NI_add_column(nel, NI_INT, list);
  NI_add_to_group(ngr, nel);
  EXRETURN;
}

int set_sparse_data_attribs(NI_element *nel, THD_3DIM_DATASET *dset, int nodes_from_dset) {
  ENTRY("set_sparse_data_attribs");
  (void)nodes_from_dset;
  if (nel == nullptr || dset == nullptr) RETURN(1);
  nel->out_mode = get_ni_dset_write_mode();
  // A time step is written only for more than one time point, which matches the reader's refusal
  // to make an axis from a single column.
  if (HAS_TIMEAXIS(dset) && dset->taxis->ntt > 1) {
    float tr = dset->taxis->ttdel;
    // The reader takes the step as seconds, so a value of 2000 ms is written as 2.
    if (dset->taxis->units == UNITS_MSEC_TYPE) tr *= 0.001f;
    char buf[64];
    format_float_compact(buf, tr);
    NI_set_attribute(nel, "ni_timestep", buf);
    if (get_ni_dset_debug() > 1) std::fprintf(stderr, "+d setting ni_timestep = %s\n", buf);
  }
  RETURN(0);
}

int nsd_add_sparse_data(NI_group *ngr, THD_3DIM_DATASET *dset) {
  ENTRY("nsd_add_sparse_data");
  if (ngr == nullptr || !ISVALID_DSET(dset)) RETURN(1);
  const int dbg = get_ni_dset_debug();
  const int to_float = get_ni_dset_to_float();
  if (dbg) std::fprintf(stderr, "+d adding SPARSE_DATA element\n");
  THD_DATABLOCK *blk = dset->dblk;
  const int n = static_cast<int>(DSET_NVOX(dset));
  const int nv = DSET_NVALS(dset);
  // Every kind with a float form is written as floats, also int and double with floats not asked for
  // (no group is left without its data); a sub-brick without values in memory, or of a kind with no
  // float form, fails the group, since a file written from it would hold no data.
  for (int k = 0; k < nv; ++k) {
    const int kind = DBLK_BRICK_TYPE(blk, k);
    if (DBLK_ARRAY(blk, k) == nullptr) {
      std::fprintf(stderr, "** ERROR: sub-brick %d is not in memory, no values to write\n", k);
      RETURN(1);
    }
    if (kind < MRI_byte || kind > MRI_rgb) {
      std::fprintf(stderr, "** ERROR: sub-brick %d holds %s values, which a surface dataset cannot hold\n", k,
                   mri_kind_name(kind));
      RETURN(1);
    }
  }
  // One buffer serves the converted columns in turn. It is allocated at the first column that
  // needs it, so a dataset written as stored costs no extra memory.
  std::vector<float> buf;
  NI_element *nel = NI_new_data_element("SPARSE_DATA", n);
  if (dbg > 1) std::fprintf(stderr, "+d sparse_data: adding %d data columns\n", nv);
  for (int k = 0; k < nv; ++k) {
    const int kind = DBLK_BRICK_TYPE(blk, k);
    const void *data = DBLK_ARRAY(blk, k);
    const int out = written_kind(blk, k, to_float);
    // These columns go out straight from the dataset's array. The MRI_ kind is passed where a
    // markup type is expected, so the two sets of codes must agree for byte, short and complex.
    if (out == MRI_complex || out == MRI_byte || out == MRI_short) {
      NI_add_column(nel, out, data);
      continue;
    }
    if (buf.empty()) {
      if (dbg) std::fprintf(stderr, "+d converting NI_SURF_DSET to floats\n");
      buf.resize(static_cast<size_t>(n));
    }
    const float fac = factor_of(blk, k);
    if (kind == MRI_int) {
      // the conversion routine takes no int input: the buffer would keep zeros or the last column's values
      scaled_floats<int>(data, n, fac, buf.data());
    } else {
      // The conversion is called without scaling, and the factor is applied in a separate pass,
      // which is skipped when it is 1.
      EDIT_convert_dtype(n, kind, const_cast<void *>(data), MRI_float, buf.data(), 0);
      if (fac != 1.0f)
        for (float &v : buf) v *= fac;
    }
    NI_add_column(nel, NI_FLOAT, buf.data());
  }
  // The group must already carry dset_type: "Node_Bucket" becomes "Node_Bucket_data", one of the
  // names that process_sparse_data accepts.
  const char *dt = NI_get_attribute(ngr, "dset_type");
  std::string data_type = dt != nullptr ? std::string(dt).substr(0, 249) + "_data" : "Node_Bucket_data";
  NI_set_attribute(nel, "data_type", data_type.c_str());
  (void)set_sparse_data_attribs(nel, dset, 1);
  NI_add_to_group(ngr, nel);
  RETURN(0);
}

// Pads the group's own INDEX_LIST and SPARSE_DATA in place, not through a padded copy of the
// surface-dataset record: that copy takes a new id code and name and keeps only TR and the label
// table of the group's attributes, so the written file would lose its history, grid and statistics.
NI_group *nsd_pad_to_node(NI_group *ngr) {
  ENTRY("nsd_pad_to_node");
  const int pad = get_ni_dset_pad_to_node();
  // A negative setting switches padding off. The same group comes back whether it was padded or
  // not, so the caller cannot tell from the result.
  if (pad < 0 || ngr == nullptr) RETURN(ngr);
  int di = -1, ii = -1;
  for (int p = 0; p < ngr->part_num; ++p) {
    if (NI_element_type(ngr->part[p]) != NI_ELEMENT_TYPE) continue;
    const char *nm = NI_element_name(ngr->part[p]);
    if (nm != nullptr && std::strcmp(nm, "SPARSE_DATA") == 0 && di < 0) di = p;
    if (nm != nullptr && std::strcmp(nm, "INDEX_LIST") == 0 && ii < 0) ii = p;
  }
  // This also happens when the group was built without data, as there is then no SPARSE_DATA to
  // pad.
  if (di < 0 || ii < 0) {
    std::fprintf(stderr, "** NPTN: failed PLIV_ngr_2_dset for pad2node\n");
    RETURN(ngr);
  }
  NI_element *dat = static_cast<NI_element *>(ngr->part[di]);
  NI_element *idx = static_cast<NI_element *>(ngr->part[ii]);
  const int rows = dat->vec_len;
  if (idx->vec_num != 1 || idx->vec_type[0] != NI_INT || idx->vec_len != rows || idx->vec[0] == nullptr) {
    std::fprintf(stderr, "** NPTN: failed PLIV_ngr_2_dset for pad2node\n");
    RETURN(ngr);
  }
  const int *nodes = static_cast<const int *>(idx->vec[0]);
  int top = -1;
  for (int r = 0; r < rows; ++r) top = nodes[r] > top ? nodes[r] : top;
  // A single negative node cancels the padding, because it would index before the start of the new
  // columns.
  for (int r = 0; r < rows; ++r)
    if (nodes[r] < 0) top = -1;
  if (top < 0) {
    std::fprintf(stderr, "** failed to get made node index for pad2node\n");
    RETURN(ngr);
  }
  // A setting of 0 means the highest node present. For nodes {2, 5, 7} that gives target 7 and 8
  // rows; a setting of 9 gives 10 rows; a setting of 6 is refused, as node 7 would be lost.
  const int target = pad == 0 ? top : pad;
  if (target == 0) RETURN(ngr);
  // The largest int is excluded because the row count is target + 1, which would overflow.
  if (target < top || target == 2147483647) {
    std::fprintf(stderr, "** NPTN: failed pad to node %d\n", target);
    RETURN(ngr);
  }
  if (get_ni_dset_debug() > 1) std::fprintf(stderr, "-- applying pad2node = %d\n", target);
  const int len = target + 1;
  NI_element *pdat = NI_new_data_element("SPARSE_DATA", len);
  NI_copy_all_attributes(dat, pdat);
  pdat->out_mode = dat->out_mode;
  for (int c = 0; c < dat->vec_num; ++c) {
    const int t = dat->vec_type[c];
    const size_t sz = static_cast<size_t>(NI_type_size(t));
    // Zero bytes are the filler, and for a string column they would stand for null pointers.
    // Giving up here frees only the new element, and the group is still as it was.
    if (t == NI_STRING || sz == 0 || dat->vec[c] == nullptr) {
      NI_free_element(pdat);
      std::fprintf(stderr, "** NPTN: failed pad to node %d\n", target);
      RETURN(ngr);
    }
    std::vector<unsigned char> col(sz * static_cast<size_t>(len), 0);
    // Row r moves to the row of its node: with nodes {2, 5, 7}, row 1 lands in row 5, and rows 0,
    // 1, 3, 4 and 6 stay zero. If a node occurs twice, the later row wins.
    for (int r = 0; r < rows; ++r)
      std::memcpy(col.data() + sz * static_cast<size_t>(nodes[r]),
                  static_cast<const unsigned char *>(dat->vec[c]) + sz * r, sz);
    NI_add_column(pdat, t, col.data());
  }
  NI_element *pidx = NI_new_data_element("INDEX_LIST", len);
  NI_copy_all_attributes(idx, pidx);
  pidx->out_mode = idx->out_mode;
  std::vector<int> all(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) all[static_cast<size_t>(i)] = i;
  NI_add_column(pidx, NI_INT, all.data());
  // This replaces a copied "No", since the new list runs from 0 to target without gaps.
  NI_set_attribute(pidx, "sorted_node_def", "Yes");
  // The new elements go in only after both are complete, and they take the old positions, so the
  // order of the parts is kept. The old ones are freed last because nodes points into idx during
  // the copying.
  ngr->part[di] = pdat;
  ngr->part[ii] = pidx;
  NI_free_element(dat);
  NI_free_element(idx);
  RETURN(ngr);
}

NI_group *THD_dset_to_ni_surf_dset(THD_3DIM_DATASET *dset, int write_data) {
  ENTRY("THD_dset_to_ni_surf_dset");
  if (!ISVALID_DSET(dset)) RETURN(nullptr);
  THD_DATABLOCK *blk = dset->dblk;
  const int64_t nxyz = DSET_NVOX(dset);
  // The markup columns count rows in int: a larger grid is refused rather than cut.
  if (nxyz > 2147483647LL) {
    std::fprintf(stderr, "** ERROR: a grid of %lld values is too large for a surface dataset\n",
                 static_cast<long long>(nxyz));
    RETURN(nullptr);
  }
  if (blk->nnodes >= 1) {
    // A stored node list must describe the whole grid, one node per value. This is checked before
    // anything is allocated.
    if (blk->nnodes != nxyz) {
      std::fprintf(stderr, "** datablock nnodes differs from nx %d, %d\n", blk->nnodes, static_cast<int>(nxyz));
      RETURN(nullptr);
    }
    if (blk->node_list == nullptr) {
      std::fprintf(stderr, "** datablock has nnodes but no node_list\n");
      RETURN(nullptr);
    }
  }
  // The steps below copy from the datablock's attributes, so this has to run before them.
  THD_set_dataset_attributes(dset);
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "ORNU_dataset");
  // Data with ny = 1 count as a list of nodes. Other grids are marked as voxel data and carry
  // their dimensions and orientation, because the rows alone do not give the shape.
  if (DSET_NY(dset) == 1) {
    NI_set_attribute(ngr, "dset_type", "Node_Bucket");
  } else {
    NI_set_attribute(ngr, "dset_type", "Voxel_Bucket");
    for (const char *a : {"DATASET_DIMENSIONS", "IJK_TO_DICOM_REAL"}) nsd_add_atr_to_group(a, blk, ngr);
    // The columns are written with their true values (scaled above), so the
    // factors the group records are all 0 (none): the datablock's own would
    // scale them a second time in a reader that applies them.
    if (const int nv = DSET_NVALS(dset); nv >= 1) {
      NI_element *facs = NI_new_data_element("ORNU_atr", nv);
      facs->out_mode = NI_TEXT_MODE;
      NI_set_attribute(facs, "atr_name", "BRICK_FLOAT_FACS");
      std::vector<float> none(static_cast<size_t>(nv), 0.0f);
      NI_add_column(facs, NI_FLOAT, none.data());
      NI_add_to_group(ngr, facs);
    }
    nsd_add_atr_to_group("ORIENT_SPECIFIC", blk, ngr);
  }
  // process_group_attrs reads this attribute first, so a dataset that is written and read again
  // keeps its identifier.
  NI_set_attribute(ngr, "self_idcode", dset->idcode.str);
  NI_set_attribute(ngr, "filename",
                   blk->diskptr != nullptr ? THD_recorded_name(blk->diskptr->brick_name).c_str() : "");
  // Labels change their name on the way out; the reader looks for COLMS_LABS before BRICK_LABS.
  nsd_add_str_atr_to_group("BRICK_LABS", "COLMS_LABS", blk, ngr);
  nsd_add_colms_range(ngr, dset);
  const int nv = DSET_NVALS(dset);
  if (nv >= 1) {
    // The kinds the columns are written as, per column where they differ (some sub-bricks scaled or
    // of other kinds), so that COLMS_TYPE names each column as it stands in SPARSE_DATA.
    const int to_float = get_ni_dset_to_float();
    std::string types;
    bool uniform = true;
    // An unscaled short and a scaled short, with floats not requested, give
    // "Generic_Short;Generic_Float". written_kind returns only byte, short, float or complex, so
    // column_type_name has a name for each and the append gets no null.
    for (int k = 0; k < nv; ++k) {
      uniform = uniform && written_kind(blk, k, to_float) == written_kind(blk, 0, to_float);
      if (k > 0) types += ';';
      types += column_type_name(written_kind(blk, k, to_float));
    }
    if (uniform)
      nsd_add_colms_type(nv, written_kind(blk, 0, to_float), ngr);
    else
      add_text_atr(ngr, "COLMS_TYPE", types.c_str());
  }
  nsd_add_str_atr_to_group("BRICK_STATSYM", "COLMS_STATSYM", blk, ngr);
  for (const char *a : {"HISTORY_NOTE", "ATLAS_LABEL_TABLE", "VALUE_LABEL_DTABLE"})
    nsd_add_str_atr_to_group(a, nullptr, blk, ngr);
  // The names carry a six-digit sub-brick index, such as FDRCURVE_000003 for sub-brick 3.
  // Sub-bricks without a curve add nothing.
  for (int i = 0; i < nv; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "FDRCURVE_%06d", i);
    nsd_add_atr_to_group(name, blk, ngr);
  }
  nsd_fill_index_list(ngr, dset);
  // A sub-brick with no values to write fails the group (see nsd_add_sparse_data).
  if (write_data && nsd_add_sparse_data(ngr, dset) != 0) {
    // The half-built group is freed with its parts, so the caller gets either a complete group or
    // null.
    NI_free_element(ngr);
    RETURN(nullptr);
  }
  RETURN(nsd_pad_to_node(ngr));
}
