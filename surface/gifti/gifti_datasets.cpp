#include "surface/gifti/gifti_datasets.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stat.h"
#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/number_text.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/markup_dataset_files.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/gifti/gifti_file_checks.h"
#include "surface/gifti/gifti_file_writing.h"

// From dataset/formats/zarl_files.h, whose dataset headers cannot stand
// beside the GIFTI library's headers in one unit.
int set_ni_globs_from_env(void);
int write_zarl_file(const char *fname, void *nini);

gifti_globs_t gifti_globs = {0, 1, 1, 1, 1};

namespace {

constexpr int kIntentNodeIndex = 2002;
constexpr int kIntentLabel = 1002;
constexpr int kIntentTimeSeries = 2001;
constexpr int kUint8 = 2, kInt16 = 4, kInt32 = 8, kFloat32 = 16, kComplex64 = 32, kFloat64 = 64, kInt8 = 256,
              kUint16 = 512, kUint32 = 768, kInt64 = 1024, kUint64 = 1280;

// The markup column type a data array's values become, or -1 when refused.
int column_type_of(int datatype) {
  switch (datatype) {
    case kUint8: return NI_BYTE;
    case kInt8:
    case kInt16:
    case kUint16:
    case kInt32:
    case kUint32: return NI_INT;
    case kFloat32: return NI_FLOAT;
    case kFloat64: return NI_DOUBLE;
    case kComplex64: return NI_COMPLEX;
    default: return -1;
  }
}

const char *column_type_name(int nitype) {
  switch (nitype) {
    case NI_BYTE: return "Generic_Byte";
    case NI_SHORT: return "Generic_Short";
    case NI_INT: return "Generic_Int";
    case NI_FLOAT: return "Generic_Float";
    case NI_DOUBLE: return "Generic_Double";
    case NI_COMPLEX: return "Generic_Complex";
    default: return "Col_Type_Undefined";
  }
}

int nifti_type_of_column(int nitype) {
  switch (nitype) {
    case NI_BYTE: return kUint8;
    case NI_SHORT: return kInt16;
    case NI_INT: return kInt32;
    case NI_FLOAT: return kFloat32;
    case NI_DOUBLE: return kFloat64;
    case NI_COMPLEX: return kComplex64;
    default: return 0;
  }
}

const char *dtype_name(int dt) {
  switch (dt) {
    case kUint8: return "UINT8";
    case kInt16: return "INT16";
    case kInt32: return "INT32";
    case kFloat32: return "FLOAT32";
    case kComplex64: return "COMPLEX64";
    case kFloat64: return "FLOAT64";
    case kInt8: return "INT8";
    case kUint16: return "UINT16";
    case kUint32: return "UINT32";
    default: return "UNKNOWN";
  }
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

bool is_integer_datatype(int dt) {
  return dt == kUint8 || dt == kInt8 || dt == kInt16 || dt == kUint16 || dt == kInt32 || dt == kUint32 ||
         dt == kInt64 || dt == kUint64;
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
// gives the node of each of the nrows data rows: an integer type, one value
// per row and, when its values were read, no index negative, beyond the int
// range or listed twice.  Otherwise the problem, for a message naming the
// file; `nodes` then holds the indices (empty when the values were not read).
std::string node_index_problem(const giiDataArray *da, int index, int nrows, std::vector<int> &nodes) {
  const std::string what = "node-index data array " + std::to_string(index);
  nodes.clear();
  if (!is_integer_datatype(da->datatype))
    return what + " has DataType " + gifti_datatype2str(da->datatype) + ": node indices must be integers";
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
    if (v > INT32_MAX)
      return what + ": node index " + std::to_string(v) + " at row " + std::to_string(r) + " is too large";
    nodes[r] = static_cast<int>(v);
    auto [at, fresh] = row_of.emplace(nodes[r], r);
    if (!fresh)
      return what + ": node " + std::to_string(v) + " is listed at rows " + std::to_string(at->second) + " and " +
             std::to_string(r);
  }
  return "";
}

NI_element *find_atr(const NI_group *ngr, const char *aname) {
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_ELEMENT_TYPE) continue;
    auto *el = static_cast<NI_element *>(ngr->part[i]);
    if (!el->name || std::strcmp(el->name, "ORNU_atr") != 0) continue;
    const char *a = NI_get_attribute(el, "atr_name");
    if (a && std::strcmp(a, aname) == 0) return el;
  }
  return nullptr;
}

const char *atr_text(const NI_group *ngr, const char *aname) {
  NI_element *el = find_atr(ngr, aname);
  if (!el || el->vec_num < 1 || el->vec_len < 1 || el->vec_type[0] != NI_STRING) return nullptr;
  char **s = static_cast<char **>(el->vec[0]);
  return s ? s[0] : nullptr;
}

// One text per column from a ";"-joined attribute text (missing entries "");
// *found is the number of entries the text held (at most n).
std::vector<std::string> split_fields(const char *text, int n, int *found = nullptr) {
  std::vector<std::string> out(static_cast<size_t>(n));
  int i = 0;
  const char *p = text;
  while (p && i < n && *p) {
    const char *e = std::strchr(p, ';');
    size_t len = e ? static_cast<size_t>(e - p) : std::strlen(p);
    out[static_cast<size_t>(i++)] = std::string(p, len);
    if (!e) break;
    p = e + 1;
  }
  if (found) *found = i;
  return out;
}

// The messages of a split attribute text: an empty text, or fewer entries
// than data arrays.
void report_split(const char *text, const char *what, int found, int n, int verb, int count_verb) {
  if (!text) return;
  if (found == 0) {
    if (verb > 3) std::fprintf(stderr, "** have %s, but it is empty\n", what);
  } else if (found != n && verb >= count_verb) {
    std::fprintf(stderr, "** NSA2S returned only %d of %d ptrs\n", found, n);
  }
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

NI_group *direct_group(const NI_group *ngr, const char *name) {
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_GROUP_TYPE) continue;
    auto *g = static_cast<NI_group *>(ngr->part[i]);
    if (g->name && std::strcmp(g->name, name) == 0) return g;
  }
  return nullptr;
}

NI_element *direct_element(const NI_group *ngr, const char *name) {
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_ELEMENT_TYPE) continue;
    auto *e = static_cast<NI_element *>(ngr->part[i]);
    if (e->name && std::strcmp(e->name, name) == 0) return e;
  }
  return nullptr;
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
      std::fprintf(stderr, "** missing darray[%d]\n", i);
      bad = true;
    } else if (!gifti_valid_dims(da, verb >= 1) || gifti_darray_nvals(da) != da->dims[0]) {
      std::fprintf(stderr, "** darray[%d] has nvals = %lld, d[0] = %d\n", i, gifti_darray_nvals(da), da->dims[0]);
      bad = true;
    } else if (da->ind_ord != GIFTI_IND_ORD_ROW_MAJOR && da->num_dim > 1) {  // one axis reads alike in both orders
      std::fprintf(stderr, "** darray[%d] has ind_ord %d (must be %d)\n", i, da->ind_ord, GIFTI_IND_ORD_ROW_MAJOR);
      bad = true;
    } else if (da->nvals > 2147483647LL) {
      std::fprintf(stderr, "** darray[%d] has length exceeding maxint\n", i);
      bad = true;
    } else if (read_data && !da->data) {
      std::fprintf(stderr, "** darray[%d] has no data\n", i);
      bad = true;
    } else if (da->intent != kIntentNodeIndex && column_type_of(da->datatype) < 0) {
      // refused here, naming the type: a dataset without its values must not pass as read
      std::fprintf(stderr, "** invalid type for ZARL conversion: %d = %s\n", da->datatype, dtype_name(da->datatype));
      bad = true;
    }
    if (bad) {
      std::fprintf(stderr, "   (terminating after bad DataArray)\n");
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

void gifti_globs_from_env(void) {
  gifti_globs.add_index_list = ORNU_yesenv("ORNU_NSD_ADD_NODES") ? 1 : 0;
  gifti_globs.write_mode = ORNU_yesenv("ORNU_ZARL_TEXT_DATA") ? NI_TEXT_MODE : NI_BINARY_MODE;
  if (const char *e = my_getenv("ORNU_GIFTI_VERB")) gifti_globs.gverb = std::atoi(e);
  if (const char *e = my_getenv("ORNU_ZARL_DEBUG")) gifti_globs.verb = std::atoi(e);
  if (gifti_globs.verb > 1)
    std::fprintf(stderr,
                 "gifti_globs_from_env: gifti_globs_t:\n    add_index_list  = %d\n    write_mode      = %d\n"
                 "    g_encoding      = %d\n    gverb, verb     = %d, %d\n",
                 gifti_globs.add_index_list, gifti_globs.write_mode, gifti_globs.g_encoding, gifti_globs.gverb,
                 gifti_globs.verb);
}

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

float *nsdg_reformat_gifti_rgba(int n, float **cols) {
  if (!cols || n < 0) return nullptr;
  for (int c = 0; c < 4; ++c) {
    if (!cols[c]) {
      std::fprintf(stderr, "** gRG_rgba: only partial ORNU_labeltable\n");
      return nullptr;
    }
  }
  float *out = static_cast<float *>(std::malloc(sizeof(float) * 4 * static_cast<size_t>(n > 0 ? n : 1)));
  if (!out) {
    std::fprintf(stderr, "** gRG_rgba: failed alloc of %d floats\n", 4 * n);
    return nullptr;
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) out[4 * i + c] = cols[c][i];
  return out;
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
  for (int i = 0; i < gim->numDA; ++i)
    if (gim->darray[i]->intent != kIntentNodeIndex) cols.push_back(gim->darray[i]);
  if (verb > 2)
    std::fprintf(stderr, "-- add_index_list: %s N_INTENT_NODE_INDEX\n", node_da >= 0 ? "found" : "did not find");
  if (read_data) {
    for (giiDataArray *da : cols) {
      std::vector<int> tmp;
      if (column_type_of(da->datatype) == NI_INT && !widen_to_int(da, tmp)) {
        std::fprintf(stderr, "** read UINT32 as INT32, would overflow\n");
        return nullptr;
      }
    }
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
  if (node_da >= 0) {
    const std::string problem =
        node_index_problem(gim->darray[node_da], node_da, cols.empty() ? -1 : cols[0]->dims[0], nodes);
    if (!problem.empty()) {
      const char *fn = gifti_get_meta_value(&gim->meta, "filename");
      std::fprintf(stderr, "** ERROR: GIFTI %s%s%s: %s\n", fn ? "file '" : "image", fn ? fn : "", fn ? "'" : "",
                   problem.c_str());
      return nullptr;
    }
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

  if (node_da < 0 && gifti_globs.add_index_list && !cols.empty()) {
    nodes.resize(static_cast<size_t>(cols[0]->dims[0]));
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = static_cast<int>(i);
  }
  if (node_da >= 0 || (gifti_globs.add_index_list && !cols.empty())) {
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
  for (giiDataArray *da : cols) {
    const char *nm = gifti_get_meta_value(&da->meta, "Name");
    labs += (nm && *nm) ? nm : "none";
    labs += ";";
    types += column_type_name(column_type_of(da->datatype));
    types += ";";
    if (da->intent >= 2 && da->intent <= 24) {
      float p[3] = {0, 0, 0};
      const char *pn[3] = {"intent_p1", "intent_p2", "intent_p3"};
      for (int k = 0; k < 3; ++k) {
        const char *s = da->meta.length > 0 ? gifti_get_meta_value(&da->meta, pn[k]) : nullptr;
        if (!s) break;
        p[k] = static_cast<float>(std::strtod(s, nullptr));
      }
      char *enc = NI_stat_encode(da->intent, p[0], p[1], p[2]);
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
    for (giiDataArray *da : cols) {
      int nt = column_type_of(da->datatype);
      if (da->datatype == kUint32 && verb > 1) std::fprintf(stderr, "-- reading UINT32 as INT32...\n");
      if (verb > 4)
        std::fprintf(stderr, "++ adding col, type %d (from %d = %s)\n", nt, da->datatype, dtype_name(da->datatype));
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

gifti_image *NSD_to_gifti(NI_group *ngr) {
  int verb = gifti_globs.verb;
  if (!ngr || NI_element_type(ngr) != NI_GROUP_TYPE) return nullptr;
  NI_element *sd = direct_element(ngr, "SPARSE_DATA");
  if (!sd || sd->vec_num < 1 || sd->vec_len < 1) {
    if (verb) std::fprintf(stderr, "** NSD_to_gifti: missing SPARSE_DATA\n");
    return nullptr;
  }
  NI_group *lt = direct_group(ngr, "ORNU_labeltable");
  const char *ts = NI_get_attribute(sd, "ni_timestep");
  int intent = (ts && *ts) ? kIntentTimeSeries : (lt ? kIntentLabel : 0);
  // Every array is described by its own column's type.
  for (int c = 0; c < sd->vec_num; ++c) {
    if (!nifti_type_of_column(sd->vec_type[c])) {
      if (verb >= 1) std::fprintf(stderr, "** NSD2Gii: bad NI_type %d\n", sd->vec_type[c]);
      return nullptr;
    }
  }
  int nrows = sd->vec_len;
  // Node list: written unless it is the default 0..n-1 (or always with
  // add_index_list).
  std::vector<int> nodes;
  bool write_nodes = false;
  NI_element *il = direct_element(ngr, "INDEX_LIST");
  if (verb > 4) std::fprintf(stderr, "++ nsdg_add_index_list ...\n");
  if (il && il->vec_num >= 1 && il->vec_len >= 1) {
    if (il->vec_type[0] != NI_INT) {
      if (verb > 1) std::fprintf(stderr, "** bad type in INDEX_LIST\n");
      return nullptr;
    }
    const int *v = static_cast<const int *>(il->vec[0]);
    nodes.assign(v, v + il->vec_len);
    const char *s = NI_get_attribute(il, "sorted_node_def");
    bool sorted = s && (s[0] == 'Y' || s[0] == 'y');
    bool dflt = sorted && il->vec_len == nrows;
    for (int i = 0; dflt && i < il->vec_len; ++i) dflt = v[i] == i;
    write_nodes = !dflt || gifti_globs.add_index_list;
    if (verb > 2)
      std::fprintf(stderr, "-- INDEX_LIST len=%d, sorted=%d, default=%d\n", il->vec_len, sorted ? 1 : 0, dflt ? 1 : 0);
    if (!write_nodes && verb > 1) std::fprintf(stderr, "-- skipping default INDEX_LIST\n");
  } else if (!gifti_globs.add_index_list) {
    if (verb > 1) std::fprintf(stderr, "-- NSD_to_gifti: no INDEX_LIST, skipping...\n");
  } else {
    if (verb > 1) std::fprintf(stderr, "-- NSD_to_gifti: no INDEX_LIST, creating...\n");
    nodes.resize(static_cast<size_t>(nrows));
    for (int i = 0; i < nrows; ++i) nodes[static_cast<size_t>(i)] = i;
    write_nodes = true;
  }
  int first = write_nodes ? 1 : 0;
  int numDA = sd->vec_num + first;
  int dims[1] = {nrows};
  if (verb > 2) std::fprintf(stderr, "++ creating gifti_image...\n");
  gifti_image *gim = gifti_create_image(numDA, intent, nifti_type_of_column(sd->vec_type[0]), 1, dims, 0);
  if (!gim) {
    std::fprintf(stderr, "** NSD2Gii: failed gifti_create_image\n");
    return nullptr;
  }
  if (verb > 4) std::fprintf(stderr, "++ adding idcode...\n");
  const char *id = NI_get_attribute(ngr, "self_idcode");
  if (id && *id) {
    gifti_add_to_meta(&gim->meta, "UniqueID", id, 1);
  } else {
    char *fresh = UNIQ_idcode();
    gifti_add_to_meta(&gim->meta, "UniqueID", fresh, 1);
    std::free(fresh);
  }
  if (ts && *ts) gifti_add_to_meta(&gim->meta, "TimeStep", ts, 1);
  if (verb > 4) std::fprintf(stderr, "++ nsdg_set_history...\n");
  if (const char *h = atr_text(ngr, "HISTORY_NOTE")) {
    if (verb > 3) std::fprintf(stderr, "++ G_set_history: hstr = '%s'\n", h);
    gifti_add_to_meta(&gim->meta, "ORNU_History", h, 1);
  } else if (verb > 2) {
    std::fprintf(stderr, "-- no history to copy\n");
  }
  int enc = gifti_globs.g_encoding ? gifti_globs.g_encoding
                                   : (gifti_globs.write_mode == NI_TEXT_MODE ? GIFTI_ENCODING_ASCII : 0);
  if (verb > 4) std::fprintf(stderr, "++ nsdg_labs_to_meta...\n");
  const char *labstr = atr_text(ngr, "COLMS_LABS");
  if (!labstr && verb > 2) std::fprintf(stderr, "-- no colms_labs for labels\n");
  if (labstr && verb > 3) std::fprintf(stderr, "++ G_labs_to_meta: labstr = '%s'\n", labstr);
  int nlabs = 0;
  std::vector<std::string> labs = split_fields(labstr, sd->vec_num, &nlabs);
  report_split(labstr, "COLMS_LABS", nlabs, sd->vec_num, verb, 2);
  if (verb > 4) std::fprintf(stderr, "++ nsdg_stat_to_intent...\n");
  const char *st = atr_text(ngr, "COLMS_STATSYM");
  if (!st) st = atr_text(ngr, "BRICK_STATSYM");
  if (!st && verb > 2) std::fprintf(stderr, "-- no colms_statsym for intents\n");
  if (st && verb > 3) std::fprintf(stderr, "++ G_stat_to_intent: statstr = '%s'\n", st);
  if (verb > 1) std::fprintf(stderr, "++ adding data to gim ...\n");
  int nstats = 0;
  std::vector<std::string> stats = split_fields(st, sd->vec_num, &nstats);
  report_split(st, "STATSYM", nstats, sd->vec_num, verb, 1);
  for (int c = 0; c < sd->vec_num; ++c) {
    giiDataArray *da = gim->darray[c + first];
    da->datatype = nifti_type_of_column(sd->vec_type[c]);
    int nb = 0, sw = 0;
    gifti_datatype_sizes(da->datatype, &nb, &sw);
    da->nbyper = nb;
    da->intent = intent;
    da->data = sd->vec[c];
    if (enc) da->encoding = enc;
    const std::string &lab = labs[static_cast<size_t>(c)];
    if (!lab.empty() && lab != "none") gifti_add_to_meta(&da->meta, "Name", lab.c_str(), 1);
    if (!stats[static_cast<size_t>(c)].empty()) {
      int code = 0;
      float p[3] = {0, 0, 0};
      NI_stat_decode(stats[static_cast<size_t>(c)].c_str(), &code, &p[0], &p[1], &p[2]);
      if (code >= 2 && code <= 10) {
        da->intent = code;
        const char *pn[3] = {"intent_p1", "intent_p2", "intent_p3"};
        int np = NI_stat_param_count(code);
        for (int k = 0; k < np && k < 3; ++k) gifti_add_to_meta(&da->meta, pn[k], format_float_compact_static(p[k]), 1);
      }
    }
  }
  if (verb > 1) {
    static const char *const enc_names[] = {"Undefined", "ASCII", "Base64Binary", "GZipBase64Binary",
                                            "ExternalFileBinary"};
    const int e = gim->darray[first]->encoding;
    std::fprintf(stderr, "-- setting encoding to %s\n", e >= 0 && e <= 4 ? enc_names[e] : "Undefined");
  }
  if (write_nodes) {
    if (verb > 3) std::fprintf(stderr, "++ inserting NODE_INDEX element...\n");
    giiDataArray *da = gim->darray[0];
    gifti_set_DA_defaults(da);
    da->intent = kIntentNodeIndex;
    da->datatype = kInt32;
    da->nbyper = 4;
    da->num_dim = 1;
    da->dims[0] = static_cast<int>(nodes.size());
    da->nvals = static_cast<long long>(nodes.size());
    da->data = std::malloc(sizeof(int) * (nodes.empty() ? 1 : nodes.size()));
    if (!da->data) {
      std::fprintf(stderr, "** failed to alloc IND_LIST, len %d\n", static_cast<int>(nodes.size()));
      clear_gifti_pointers(gim);
      gifti_free_image(gim);
      return nullptr;
    }
    std::memcpy(da->data, nodes.data(), sizeof(int) * nodes.size());
    if (enc) da->encoding = enc;
  }
  if (!lt && verb > 3) std::fprintf(stderr, "-- NSDG: no ORNU_labeltable\n");
  if (lt) {
    NI_element *ls = direct_element(lt, "SPARSE_DATA");
    if (!ls) {
      if (verb >= 1) std::fprintf(stderr, "-- NSDG: ORNU_labeltable: missing SPARSE_DATA\n");
      return gim;
    }
    int nc = ls->vec_num, n = ls->vec_len;
    auto fail = [&](const std::string &msg) -> gifti_image * {
      std::fputs(msg.c_str(), stderr);
      clear_gifti_pointers(gim);
      gifti_free_image(gim);
      return nullptr;
    };
    if (nc != 2 && nc != 6) return fail("** ZARL ALT SData, bad ncols = " + std::to_string(nc) + "\n");
    if (n < 1) return fail("** ZARL ALT SData, bad length = " + std::to_string(n) + "\n");
    if (NI_element *cl = find_atr(lt, "COLMS_LABS")) {
      const char *want = nc == 2 ? "key;name" : "R;G;B;A;key;name";
      const char *have = "";
      if (cl->vec_num >= 1 && cl->vec_len >= 1 && cl->vec_type[0] == NI_STRING && cl->vec[0] &&
          static_cast<char **>(cl->vec[0])[0])
        have = static_cast<char **>(cl->vec[0])[0];
      if (std::strcmp(have, want) != 0) std::fprintf(stderr, "** have ALT CLABS '%s', should be '%s'\n", have, want);
      if (verb > 3) std::fprintf(stderr, "-- SData len %d, COLMS_LABS[%d]='%s'\n", n, nc, have);
    }
    if (nc == 6)
      for (int c = 0; c < 4; ++c)
        if (ls->vec_type[c] != NI_FLOAT) return fail("** bad types for ZARL ALT RGBA\n");
    int kc = nc == 6 ? 4 : 0;
    if (ls->vec_type[kc] != NI_INT || ls->vec_type[kc + 1] != NI_STRING)
      return fail("** bad types for ZARL ALT key;name\n");
    giiLabelTable &t = gim->labeltable;
    t.key = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(n)));
    t.label = static_cast<char **>(std::calloc(static_cast<size_t>(n), sizeof(char *)));
    t.length = n;
    if (!t.key || !t.label) return fail("** N2G: failed to copy LabelTable of len " + std::to_string(n) + "\n");
    std::memcpy(t.key, ls->vec[kc], sizeof(int) * static_cast<size_t>(n));
    char **names = static_cast<char **>(ls->vec[kc + 1]);
    for (int i = 0; i < n; ++i) t.label[i] = strdup(names[i] ? names[i] : "");
    if (nc == 6) {
      float *planes[4];
      for (int c = 0; c < 4; ++c) planes[c] = static_cast<float *>(ls->vec[c]);
      t.rgba = nsdg_reformat_gifti_rgba(n, planes);
    }
    if (verb > 2) std::fprintf(stderr, "++ ND2G: filled LT, len %d, ncols %d'\n", n, nc);
  }
  return gim;
}

void clear_gifti_pointers(gifti_image *gim) {
  if (!gim || !gim->darray) return;
  for (int i = 0; i < gim->numDA; ++i)
    if (gim->darray[i] && gim->darray[i]->intent != kIntentNodeIndex) gim->darray[i]->data = nullptr;
}

NI_group *NI_read_gifti(const char *fname, int read_data) {
  auto hold = gifti_library_lock();
  gifti_globs_from_env();
  set_ni_globs_from_env();
  if (!fname) {
    if (gifti_globs.verb >= 1) std::fprintf(stderr, "** NI_read_gifti: null filename\n");
    return nullptr;
  }
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- NI_read_gifti from '%s'\n", fname);
  gifti_set_verb(gifti_globs.gverb);
  gifti_image *gim = gifti_read_checked(fname, read_data);
  if (!gim) {
    if (gifti_globs.verb > 1) std::fprintf(stderr, "-- NI_read_gifti: failed to read '%s'\n", fname);
    return nullptr;
  }
  if (!gifti_get_meta_value(&gim->meta, "filename")) gifti_add_to_nvpairs(&gim->meta, "filename", fname);
  NI_group *ngr = gifti_to_NSD(gim, read_data);
  if (!ngr) std::fprintf(stderr, "** NI_read_gifti: '%s' does not hold a surface dataset\n", fname);
  if (ngr && gifti_globs.verb > 2) {
    std::fprintf(stderr, "++ writing NRG.test.zarl.dset for test...\n");
    write_zarl_file("NRG.test.zarl.dset", ngr);
  }
  if (gifti_globs.verb > 1)
    std::fprintf(stderr, "++ NI_read_gifti from %s (with%s data) %s\n", fname, read_data ? "" : "out",
                 ngr ? "succeeded" : "failed");
  gifti_free_image(gim);
  return ngr;
}

int NI_write_gifti(NI_group *ngr, const char *fname, int encoding) {
  auto hold = gifti_library_lock();
  gifti_globs_from_env();
  gifti_set_verb(gifti_globs.gverb);
  if (!ngr || !fname) {
    std::fprintf(stderr, "** NI_write_nifti: bad params\n");
    return 1;
  }
  if (NI_element_type(ngr) != NI_GROUP_TYPE) {
    std::fprintf(stderr, "** NI_write_nifti: ngr is not NI_GROUP_TYPE\n");
    return 1;
  }
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- NI_write_gifti file %s ...\n", fname);
  if (static_cast<unsigned>(encoding) > GIFTI_ENCODING_MAX)
    std::fprintf(stderr, "** SGE: illegal encoding %d\n", encoding);
  else
    gifti_globs.g_encoding = encoding;
  gifti_image *gim = NSD_to_gifti(ngr);
  if (!gim) {
    if (gifti_globs.verb >= 1) std::fprintf(stderr, "** failed NSD_to_gifti for '%s'\n", fname);
    return 1;
  }
  if (gifti_globs.verb > 1) std::fprintf(stderr, "++ have gifti from NSD, writing image to '%s'\n", fname);
  // The dataset writer has settled whether an existing file may go.
  int rv = gifti_write_checked(gim, fname, 1, true);
  gifti_globs.g_encoding = 0;
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- gifti_write_image complete, freeing gim...\n");
  clear_gifti_pointers(gim);
  gifti_free_image(gim);
  return rv ? 1 : 0;
}

PLIV_DSET *PLIV_LoadGIFTIDset(const char *name, int verb) {
  static const char FuncName[] = {"PLIV_LoadGIFTIDset"};
  if (!name) {
    PLIV_DSET_ERR("Null Name");
    return nullptr;
  }
  std::string fname = name;
  if (!PLIV_filexists(name)) {
    char *alt = PLIV_Extension(name, ".gii.dset", 0);
    bool found = alt && PLIV_filexists(alt);
    if (found) fname = alt;
    std::free(alt);
    if (!found) {
      if (verb) PLIV_DSET_ERR("Failed to find dset file %s.", name);
      return nullptr;
    }
  }
  NI_group *ngr = NI_read_gifti(fname.c_str(), 1);
  if (!ngr) {
    PLIV_DSET_ERR("Failed to read dset file %s.", fname.c_str());
    return nullptr;
  }
  if (!NI_get_attribute(ngr, "filename")) NI_set_attribute(ngr, "filename", fname.c_str());
  if (!NI_get_attribute(ngr, "label")) NI_set_attribute(ngr, "label", PLIV_FnameGet(fname.c_str(), "fne", nullptr));
  return PLIV_dataset_from_read_group(ngr, 0, FuncName, fname.c_str());
}
