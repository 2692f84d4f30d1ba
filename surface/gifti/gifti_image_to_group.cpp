// A GIFTI image as a surface-dataset group: the check of its form, the node
// list, the column attributes and value ranges, the label table and the
// data columns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stat.h"
#include "runtime/ni_uniq.h"
#include "runtime/number_text.h"
#include "surface/gifti/gifti_datasets.h"
#include "surface/gifti/gifti_datasets_internal.h"

using namespace gifti_datasets_internal;

namespace {

// What a data array of each datatype becomes: the markup column type of its
// values (-1: refused) and its "COLMS_TYPE" entry, which names the column as
// stored.
struct ColumnKind {
  int datatype;
  int column_type;
  const char *entry;
};
constexpr ColumnKind kColumnKinds[] = {
    {0, -1, "Col_Type_Undefined"},
    // UINT8 is read as an unsigned byte column, not refused: this system writes its byte columns as UINT8,
    // and a refusal would drop the values of its own GIFTI datasets.
    {kUint8, NI_BYTE, "Generic_Byte"},
    {kUint16, -1, nullptr},
    // INT8 widens to int: the markup's byte is unsigned and would turn -1 into 255.
    {kInt8, NI_INT, "Generic_Int"},
    {kInt16, NI_SHORT, "Generic_Short"},
    {kInt32, NI_INT, "Generic_Int"},
    {kUint32, NI_INT, "Generic_Int"},
    {kFloat32, NI_FLOAT, "Generic_Float"},
    {kFloat64, NI_DOUBLE, "Generic_Double"},
    {kComplex64, NI_COMPLEX, "Generic_Complex"},
};

const ColumnKind *column_kind(int datatype) {
  for (const ColumnKind &k : kColumnKinds)
    if (k.datatype == datatype) return &k;
  return nullptr;
}

// The markup column type a data array's values become, or -1 when refused.
int column_type_of(int datatype) {
  const ColumnKind *k = column_kind(datatype);
  return k != nullptr ? k->column_type : -1;
}

// The "COLMS_TYPE" entry of a data array by its datatype; null adds no entry.
const char *column_type_name(int datatype) {
  const ColumnKind *k = column_kind(datatype);
  return k != nullptr ? k->entry : nullptr;
}

// True when one of the n values, read as signed 32-bit numbers, is negative,
// or when there are no values to read.
bool has_negatives(const void *data, long long n) {
  if (data == nullptr || n < 0) {
    std::fprintf(stderr, "** has_negatives, bad inputs (%p,%lld)\n", data, n);
    return true;
  }
  const auto *v = static_cast<const int32_t *>(data);
  for (long long i = 0; i < n; ++i)
    if (v[i] < 0) return true;
  return false;
}

// Value i of an array of an integer datatype; false for other datatypes.
bool integer_at(const giiDataArray *da, size_t i, long long &v) {
  switch (da->datatype) {
    case kUint8: v = static_cast<const uint8_t *>(da->data)[i]; return true;
    case kInt8: v = static_cast<const int8_t *>(da->data)[i]; return true;
    case kInt16: v = static_cast<const int16_t *>(da->data)[i]; return true;
    case kUint16: v = static_cast<const uint16_t *>(da->data)[i]; return true;
    case kInt32: v = static_cast<const int32_t *>(da->data)[i]; return true;
    case kUint32: v = static_cast<const uint32_t *>(da->data)[i]; return true;
    case kInt64: v = static_cast<const int64_t *>(da->data)[i]; return true;
    case kUint64: {
      uint64_t u = static_cast<const uint64_t *>(da->data)[i];
      v = u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<long long>(u);
      return true;
    }
    default: return false;
  }
}

// Values of an integer array widened to int; false when the type is not
// integer or a value does not fit.
bool widen_to_int(const giiDataArray *da, std::vector<int> &out) {
  size_t n = static_cast<size_t>(da->nvals);
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    long long v = 0;
    if (!integer_at(da, i, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out[i] = static_cast<int>(v);
  }
  return true;
}

// "" when the node-index array da (number `index` among the file's arrays)
// gives the node of each of the nrows data rows: datatype INT32 (after
// "** NODE_INDEX datatype is not INT32"), one value per row and, when its
// values were read, no index negative or listed twice.  Otherwise the
// problem, for a message naming the file; `nodes` then holds the indices
// (empty when the values were not read).
std::string node_index_problem(const giiDataArray *da, int index, int nrows, std::vector<int> &nodes) {
  const std::string what = "node-index data array " + std::to_string(index);
  nodes.clear();
  if (da->datatype != kInt32) {
    std::fprintf(stderr, "** NODE_INDEX datatype is not INT32\n");
    return what + " has DataType " + gifti_datatype2str(da->datatype);
  }
  if (nrows >= 0 && da->nvals != nrows)
    return what + " holds " + std::to_string(da->nvals) + " indices for " + std::to_string(nrows) + " rows of data";
  if (!da->data) return "";
  const size_t n = static_cast<size_t>(da->nvals);
  nodes.resize(n);
  std::unordered_map<int, size_t> row_of;
  row_of.reserve(n);
  for (size_t r = 0; r < n; ++r) {
    long long v = 0;
    integer_at(da, r, v);
    if (v < 0) return what + ": negative node index " + std::to_string(v) + " at row " + std::to_string(r);
    nodes[r] = static_cast<int>(v);
    auto [at, fresh] = row_of.emplace(nodes[r], r);
    if (!fresh)
      return what + ": node " + std::to_string(v) + " is listed at rows " + std::to_string(at->second) + " and " +
             std::to_string(r);
  }
  return "";
}

template <typename T>
void min_max(const T *v, int n, double *mn, int *mnp, double *mx, int *mxp) {
  double a = static_cast<double>(v[0]), b = a;
  int ia = 0, ib = 0;
  for (int i = 1; i < n; ++i) {
    double x = static_cast<double>(v[i]);
    if (x < a) {
      a = x;
      ia = i;
    } else if (x > b) {
      b = x;
      ib = i;
    }
  }
  *mn = a;
  *mnp = ia;
  *mx = b;
  *mxp = ib;
}

bool form_ok(const gifti_image *gim, int read_data) {
  int verb = gifti_globs.verb;
  if (!gim->darray) {
    if (verb >= 1) std::fprintf(stderr, "bad NSD form: GIFTI image has no darray\n");
    return false;
  }
  if (gim->numDA <= 0) {
    if (verb >= 1) std::fprintf(stderr, "bad NSD form: GIFTI image has no DA elems\n");
    return false;
  }
  for (int i = 0; i < gim->numDA; ++i) {
    const giiDataArray *da = gim->darray[i];
    bool bad = false;
    if (!da) {
      if (verb >= 1) std::fprintf(stderr, "** missing darray[%d]\n", i);
      bad = true;
    } else if (!gifti_valid_dims(da, verb >= 1) || gifti_darray_nvals(da) != da->dims[0]) {
      if (verb >= 1)
        std::fprintf(stderr, "** darray[%d] has nvals = %lld, d[0] = %d\n", i, gifti_darray_nvals(da), da->dims[0]);
      bad = true;
    } else if (da->ind_ord != GIFTI_IND_ORD_ROW_MAJOR && da->num_dim > 1) {
      // Only past one axis (alike in both orders): per-node files marked ColumnMajorOrder throughout stay readable.
      if (verb >= 1)
        std::fprintf(stderr, "** darray[%d] has ind_ord %d (must be %d)\n", i, da->ind_ord, GIFTI_IND_ORD_ROW_MAJOR);
      bad = true;
    } else if (da->nvals > 2147483647LL) {
      if (verb >= 1) std::fprintf(stderr, "** darray[%d] has length exceeding maxint\n", i);
      bad = true;
    } else if (read_data && !da->data) {  // values asked for but absent: refused, not read as none
      if (verb >= 1) std::fprintf(stderr, "** darray[%d] has no data\n", i);
      bad = true;
    } else if (da->intent != kIntentNodeIndex && column_type_of(da->datatype) < 0) {
      // refused here, naming the type: a dataset without its values must not pass as read
      std::fprintf(stderr, "** invalid type for ZARL conversion: %d = %s\n", da->datatype,
                   nifti_datatype_string(da->datatype));
      bad = true;
    }
    if (bad) {
      if (verb >= 1) std::fprintf(stderr, "   (terminating after bad DataArray)\n");
      return false;
    }
  }
  return true;
}

void add_label_table(NI_group *ngr, const giiLabelTable &lt) {
  const int verb = gifti_globs.verb;
  int n = lt.length;
  bool rgba = lt.rgba != nullptr;
  if (verb > 2) std::fprintf(stderr, "++ gNSD: adding LabelTable element\n");
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "ORNU_labeltable");
  NI_set_attribute(g, "dset_type", "LabelTableObject");
  std::vector<std::vector<float>> planes;
  char *range = nullptr;
  int rlen = 0;
  double mn, mx;
  int mnp, mxp;
  if (rgba) {
    planes.assign(4, std::vector<float>(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) planes[static_cast<size_t>(c)][static_cast<size_t>(i)] = lt.rgba[4 * i + c];
    for (int c = 0; c < 4; ++c) {
      nifti_get_min_max_posn(planes[static_cast<size_t>(c)].data(), kFloat32, n, &mn, &mnp, &mx, &mxp);
      append_vals(&range, &rlen, mnp, mxp, static_cast<float>(mn), static_cast<float>(mx));
    }
  }
  if (verb > 3) std::fprintf(stderr, "-- have RGBA for LabelTable: %s\n", rgba ? "yes" : "no");
  nifti_get_min_max_posn(lt.key, kInt32, n, &mn, &mnp, &mx, &mxp);
  append_vals(&range, &rlen, mnp, mxp, static_cast<float>(mn), static_cast<float>(mx));
  append_vals(&range, &rlen, -1, -1, 0.0f, 0.0f);
  if (range) {
    size_t L = std::strlen(range);
    if (L && range[L - 1] == ';') range[L - 1] = '\0';
    gnsd_add_atr_string(g, "COLMS_RANGE", range);
  }
  std::free(range);
  gnsd_add_atr_string(g, "COLMS_LABS", rgba ? "R;G;B;A;key;name" : "key;name");
  gnsd_add_atr_string(
      g, "COLMS_TYPE",
      rgba ? "R_col;G_col;B_col;A_col;Node_Index_Label;Node_String_Label" : "Node_Index_Label;Node_String_Label");
  gnsd_add_atr_string(g, "COLMS_STATSYM", rgba ? "none;none;none;none;none;none" : "none;none");
  if (lt.key && lt.label) {
    if (verb > 3) std::fprintf(stderr, "++ gNSD: adding LT sparse data\n");
    NI_element *sd = NI_new_data_element("SPARSE_DATA", n);
    NI_set_attribute(sd, "data_type", "LabelTableObject_data");
    if (rgba)
      for (int c = 0; c < 4; ++c) NI_add_column(sd, NI_FLOAT, planes[static_cast<size_t>(c)].data());
    NI_add_column(sd, NI_INT, lt.key);
    std::vector<const char *> names(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) names[static_cast<size_t>(i)] = lt.label[i] ? lt.label[i] : "";
    NI_add_column(sd, NI_STRING, names.data());
    NI_add_to_group(g, sd);
    if (verb > 2) std::fprintf(stderr, "-- gNSD: added %d cols of SPARSE_DATA to LT\n", sd->vec_num);
  } else if (verb > 3) {
    std::fprintf(stderr, "++ gNSD: no LT sparse data to add\n");
  }
  NI_add_to_group(ngr, g);
  if (verb > 3) std::fprintf(stderr, "-- gNSD: added LabelTable group\n");
}

}  // namespace

void nifti_get_min_max_posn(const void *vals, int datatype, int n, double *min, int *minpos, double *max, int *maxpos) {
  if (!min || !minpos || !max || !maxpos) return;
  if (!vals || n < 1) return;
  switch (datatype) {
    case kUint8: min_max(static_cast<const uint8_t *>(vals), n, min, minpos, max, maxpos); break;
    case kInt16: min_max(static_cast<const int16_t *>(vals), n, min, minpos, max, maxpos); break;
    case kInt32: min_max(static_cast<const int32_t *>(vals), n, min, minpos, max, maxpos); break;
    case kFloat32: min_max(static_cast<const float *>(vals), n, min, minpos, max, maxpos); break;
    case kFloat64: min_max(static_cast<const double *>(vals), n, min, minpos, max, maxpos); break;
    case kInt8: min_max(static_cast<const int8_t *>(vals), n, min, minpos, max, maxpos); break;
    case kUint16: min_max(static_cast<const uint16_t *>(vals), n, min, minpos, max, maxpos); break;
    case kUint32: min_max(static_cast<const uint32_t *>(vals), n, min, minpos, max, maxpos); break;
    case kComplex64: {
      const float *c = static_cast<const float *>(vals);
      std::vector<double> mag(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) mag[static_cast<size_t>(i)] = complex_abs(complex{c[2 * i], c[2 * i + 1]});
      min_max(mag.data(), n, min, minpos, max, maxpos);
      break;
    }
    default:
      std::fprintf(stderr, "** GMMP: bad nitype %d\n", datatype);
      *min = *max = 0;
      *minpos = *maxpos = 0;
  }
  if (gifti_globs.verb > 5)
    std::fprintf(stderr, "-- min = %lf (@ %d), max = %lf (@ %d)\n", *min, *minpos, *max, *maxpos);
}

int append_vals(char **str, int *len, int minpos, int maxpos, float min, float max) {
  if (!str || !len || *len < 0 || (!*str && *len)) return 1;
  if (!*str) {
    *str = static_cast<char *>(std::calloc(256, 1));
    if (!*str) return 1;
    *len = 256;
  }
  std::string smin = format_float_compact_static(min);
  std::string smax = format_float_compact_static(max);
  char entry[256];
  std::snprintf(entry, sizeof entry, "%s %s %d %d%s", smin.c_str(), smax.c_str(), minpos, maxpos, ";");
  size_t cur = std::strlen(*str), el = std::strlen(entry);
  if (static_cast<size_t>(*len) < cur + el + 1) {
    size_t nl = cur + el + 513;
    char *p = static_cast<char *>(std::realloc(*str, nl));
    if (!p) {
      std::fprintf(stderr, "** LAV: failed realloc of len %d string\n", static_cast<int>(nl));
      return 1;
    }
    *str = p;
    *len = static_cast<int>(nl);
  }
  std::memcpy(*str + cur, entry, el + 1);
  return 0;
}

void append_str(char **str, int *len, const char *piece, const char *sep) {
  if (!str || !len || !piece || *len < 0) return;
  size_t cur = (*str && *len) ? std::strlen(*str) : 0;
  size_t pl = std::strlen(piece), sl = sep ? std::strlen(sep) : 0;
  if (!*str || static_cast<size_t>(*len) < cur + pl + sl + 1) {
    size_t nl = static_cast<size_t>(*str ? *len : 0) + pl + sl + 257;
    char *p = static_cast<char *>(std::realloc(*len ? *str : nullptr, nl));
    if (!p) {
      std::fprintf(stderr, "** append_str alloc failed for %d chars\n", static_cast<int>(nl));
      std::free(*str);
      *str = nullptr;
      *len = 0;
      return;
    }
    if (!*str || !*len) p[0] = '\0';
    *str = p;
    *len = static_cast<int>(nl);
  }
  std::strcat(*str, piece);
  if (sep) std::strcat(*str, sep);
}

void gnsd_add_atr_string(NI_group *ngr, const char *name, const char *str) {
  if (!ngr || !name || !str) return;
  NI_element *el = NI_new_data_element("ORNU_atr", 1);
  el->out_mode = NI_TEXT_MODE;
  NI_set_attribute(el, "atr_name", name);
  const char *col[1] = {str};
  NI_add_column(el, NI_STRING, col);
  NI_add_to_group(ngr, el);
}

NI_group *gifti_to_NSD(gifti_image *gim, int read_data) {
  if (!gim || !form_ok(gim, read_data)) return nullptr;
  int verb = gifti_globs.verb;
  if (verb > 2) std::fprintf(stderr, "-- gifti_image has valid NSD form\n");
  // The last NODE_INDEX array gives the node list; every other NODE_INDEX
  // array is left out of the columns and their attributes alike, so that
  // each attribute entry stays with the column it describes.
  int node_da = -1;
  std::vector<giiDataArray *> cols;
  for (int i = 0; i < gim->numDA; ++i)
    if (gim->darray[i]->intent == kIntentNodeIndex) node_da = i;
  // Earlier NODE_INDEX arrays, by their place once the node list has left,
  // kept with the column they come before so that they are reported in
  // the arrays' order.
  std::vector<std::vector<int>> skipped(1);
  for (int i = 0; i < gim->numDA; ++i) {
    if (gim->darray[i]->intent != kIntentNodeIndex) {
      cols.push_back(gim->darray[i]);
      skipped.emplace_back();
    } else if (i != node_da) {
      skipped.back().push_back(i < node_da ? i : i - 1);
    }
  }
  auto report_skipped = [&](size_t before_col) {
    if (verb > 3)
      for (int i : skipped[before_col]) std::fprintf(stderr, "-- sparse_data: skipping nodes @ ind %d\n", i);
  };
  if (verb > 2)
    std::fprintf(stderr, "-- add_index_list: %s N_INTENT_NODE_INDEX\n", node_da >= 0 ? "found" : "did not find");
  if (read_data) {
    for (giiDataArray *da : cols) {
      // A UINT32 value beyond int refuses the whole image, not only its data
      // element: a dataset without its values must not pass as read.
      if (da->datatype == kUint32 && has_negatives(da->data, da->nvals)) {
        std::fprintf(stderr, "** read UINT32 as INT32, would overflow\n");
        return nullptr;
      }
    }
    // Columns of unequal length cannot share one element of dims[0] rows:
    // refused, rather than read past the end of a shorter array.
    if (!cols.empty()) {
      for (giiDataArray *da : cols) {
        if (da->dims[0] != cols[0]->dims[0]) {
          std::fprintf(stderr, "** data arrays differ in length (%d and %d)\n", cols[0]->dims[0], da->dims[0]);
          return nullptr;
        }
      }
    }
  }
  std::vector<int> nodes;
  bool index_list = false;  // whether the group gets "INDEX_LIST"
  if (node_da >= 0) {
    const std::string problem =
        node_index_problem(gim->darray[node_da], node_da, cols.empty() ? -1 : cols[0]->dims[0], nodes);
    // A node list that cannot be used (values not integers, a count unlike the
    // data's, a negative or repeated node) refuses the image, not only its
    // "INDEX_LIST": the values would land on nodes 0, 1, ... and not on the
    // nodes the file names.
    if (!problem.empty()) {
      const char *fn = gifti_get_meta_value(&gim->meta, "filename");
      std::fprintf(stderr, "** ERROR: GIFTI %s%s%s: %s\n", fn ? "file '" : "image", fn ? fn : "", fn ? "'" : "",
                   problem.c_str());
      return nullptr;
    }
    // Without its values (a read of the header only) the array gives no
    // node list: the group goes on without "INDEX_LIST".
    if (gim->darray[node_da]->data == nullptr)
      std::fprintf(stderr, "** NODE_INDEX missing data\n");
    else
      index_list = true;
    // The node list now holds its own copy: the array leaves the image.
    gifti_free_DataArray(gim->darray[node_da]);
    for (int i = node_da + 1; i < gim->numDA; ++i) gim->darray[i - 1] = gim->darray[i];
    gim->darray[--gim->numDA] = nullptr;
  }
  bool has_lt = gim->labeltable.length > 0;
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "ORNU_dataset");
  NI_set_attribute(ngr, "dset_type", has_lt ? "Node_Label" : "Node_Bucket");
  const char *uid = gifti_get_meta_value(&gim->meta, "UniqueID");
  if (uid && *uid) {
    NI_set_attribute(ngr, "self_idcode", uid);
  } else {
    char *id = UNIQ_idcode();
    NI_set_attribute(ngr, "self_idcode", id);
    std::free(id);
  }
  if (const char *fn = gifti_get_meta_value(&gim->meta, "filename")) NI_set_attribute(ngr, "filename", fn);

  if (node_da < 0 && gifti_globs.add_index_list) {
    if (cols.empty()) {
      std::fprintf(stderr, "** cannot make index list from empty DA\n");
    } else if (cols[0]->nvals > 2147483647LL) {
      std::fprintf(stderr, "** DA nvals exceeds MRI_maxint, bailing\n");
    } else {
      nodes.resize(static_cast<size_t>(cols[0]->dims[0]));
      for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = static_cast<int>(i);
      index_list = true;
    }
  }
  if (index_list) {
    if (verb > 2) std::fprintf(stderr, "++ adding INDEX_LIST, len %d\n", static_cast<int>(nodes.size()));
    bool sorted = !nodes.empty();
    for (size_t i = 1; i < nodes.size() && sorted; ++i) sorted = nodes[i] >= nodes[i - 1];
    NI_element *el = NI_new_data_element("INDEX_LIST", static_cast<int>(nodes.size()));
    el->out_mode = gifti_globs.write_mode;
    NI_set_attribute(el, "sorted_node_def", sorted ? "Yes" : "No");
    NI_add_column(el, NI_INT, nodes.data());
    NI_add_to_group(ngr, el);
  }
  // Column attributes, one entry per data column.
  std::string labs, types, stats;
  char *range = nullptr;
  int rlen = 0;
  bool range_ok = read_data != 0;
  if (range_ok && !cols.empty()) {
    if ((range = static_cast<char *>(std::calloc(512, 1))) == nullptr) {
      std::fprintf(stderr, "** NADGR: failed alloc of len %d string\n", 512);
      range_ok = false;
    } else {
      rlen = 512;
    }
  }
  for (giiDataArray *da : cols) {
    const char *nm = gifti_get_meta_value(&da->meta, "Name");
    labs += (nm && *nm) ? nm : "none";
    labs += ";";
    if (const char *tn = column_type_name(da->datatype)) {
      types += tn;
      types += ";";
    }
    if (da->intent >= 2 && da->intent <= 24) {
      float p[3] = {0, 0, 0};
      const char *pn[3] = {"intent_p1", "intent_p2", "intent_p3"};
      int found = 0;
      for (int k = 0; k < 3; ++k) {
        const char *s = da->meta.length > 0 ? gifti_get_meta_value(&da->meta, pn[k]) : nullptr;
        if (!s) break;
        p[k] = static_cast<float>(std::strtod(s, nullptr));
        ++found;
        if (verb > 5) std::fprintf(stderr, "++ setting intent_p%d to %lf from '%s'\n", k + 1, double(p[k]), s);
      }
      char *enc = NI_stat_encode(da->intent, p[0], p[1], p[2]);
      if (verb > 5)
        std::fprintf(stderr, "++ add_stat_codes, found %d: %lf, %lf, %lf\n   (stat_encode = '%s')\n", found,
                     double(p[0]), double(p[1]), double(p[2]), enc ? enc : "");
      stats += enc ? enc : "none";
      std::free(enc);
    } else {
      stats += "none";
    }
    stats += ";";
    if (range_ok) {
      double mn = 0, mx = 0;
      int mnp = 0, mxp = 0;
      nifti_get_min_max_posn(da->data, da->datatype, da->dims[0], &mn, &mnp, &mx, &mxp);
      if (append_vals(&range, &rlen, mnp, mxp, static_cast<float>(mn), static_cast<float>(mx))) range_ok = false;
    }
  }
  if (!cols.empty()) {
    if (verb > 3) std::fprintf(stderr, "-- making meta string from '%s', def '%s', sep '%s'\n", "Name", "none", ";");
    if (verb > 2) std::fprintf(stderr, "++ made meta string from '%s': '%s'\n", "Name", labs.c_str());
    gnsd_add_atr_string(ngr, "COLMS_LABS", labs.c_str());
    if (!read_data && verb > 2) std::fprintf(stderr, "-- no data for COLMS_RANGE\n");
    if (range_ok && range) {
      if (verb > 3) std::fprintf(stderr, "++ adding COLMS_RANGE element, '%s'\n", range);
      gnsd_add_atr_string(ngr, "COLMS_RANGE", range);
    }
  }
  std::free(range);
  if (verb > 3) std::fprintf(stderr, "++ adding COLMS_TYPE element, '%s'\n", types.c_str());
  gnsd_add_atr_string(ngr, "COLMS_TYPE", types.c_str());
  if (!cols.empty()) {
    if (verb > 3) std::fprintf(stderr, "++ adding COLMS_STATSYM element, '%s'\n", stats.c_str());
    gnsd_add_atr_string(ngr, "COLMS_STATSYM", stats.c_str());
  }
  if (const char *h = gifti_get_meta_value(&gim->meta, "ORNU_History")) gnsd_add_atr_string(ngr, "HISTORY_NOTE", h);
  if (has_lt) add_label_table(ngr, gim->labeltable);

  if (cols.empty()) {
    if (verb >= 1) std::fprintf(stderr, "** gnsd_add_sparse_data: no data\n");
    return ngr;
  }
  if (verb > 2) std::fprintf(stderr, "++ NSD: adding SPARSE_DATA element\n");
  NI_element *sd = NI_new_data_element("SPARSE_DATA", cols[0]->dims[0]);
  if (read_data) {
    for (size_t c = 0; c < cols.size(); ++c) {
      giiDataArray *da = cols[c];
      report_skipped(c);
      int nt = column_type_of(da->datatype);
      if (da->datatype == kUint32 && verb > 1) std::fprintf(stderr, "-- reading UINT32 as INT32...\n");
      if (verb > 4)
        std::fprintf(stderr, "++ adding col, type %d (from %d = %s)\n", nt, da->datatype,
                     nifti_datatype_string(da->datatype));
      if (nt == NI_INT) {
        std::vector<int> v;
        widen_to_int(da, v);
        NI_add_column(sd, NI_INT, v.data());
      } else {
        NI_add_column(sd, nt, da->data);
      }
      std::free(da->data);
      da->data = nullptr;
    }
    report_skipped(cols.size());
  }
  NI_set_attribute(sd, "data_type", has_lt ? "Node_Label_data" : "Node_Bucket_data");
  NI_set_attribute(sd, "ni_form", "lsbfirst");
  const char *ts = gifti_get_meta_value(&gim->meta, "TimeStep");
  if (!ts) ts = gifti_get_meta_value(&gim->meta, "ORNU_TimeStep");
  if (ts) NI_set_attribute(sd, "ni_timestep", ts);
  sd->out_mode = gifti_globs.write_mode;
  NI_add_to_group(ngr, sd);
  if (verb > 2) std::fprintf(stderr, "++ NSD: added %d columns in SPARSE_DATA\n", sd->vec_num);
  return ngr;
}
