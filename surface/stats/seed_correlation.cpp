/*
 * Correlates node series with a seed by keeping settings and regressors together in one options
 * element, which PLIV_set_dotopts fills and the other functions read. PLIV_dot_product multiplies
 * and sums, and with normalisation on it first swaps its input for a filtered, unit-length copy
 * from PLIV_GetDotPreprocessedDset. Those copies are kept in the common dataset list under a key
 * derived from the input's identifier, and the element's pending list names inputs whose copy must
 * be rebuilt. The seed has to go through PLIV_DotPreProcessTimeSeries with the same options before
 * the product is taken, or the two sides are not comparable.
 */
#include "surface/stats/seed_correlation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/series/bandpass.h"
#include "dataset/series/detrend.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stat.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_node_vectors.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/value_types.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/stats/stats_upcalls.h"

namespace {

// Counts the characters of the whole list, including the semicolon after each identifier.
const size_t kPendingMax = 511;

// Returns a copy, so the text stays valid when the attribute is later replaced on the same
// element.
std::string attr_or(const void *el, const char *name, const char *dflt) {
  const char *v = NI_get_attribute(el, name);
  return v != nullptr ? v : dflt;
}

// Keeps six decimals, so a filter limit below 0.0000005 is stored as zero.
void set_attr_f(NI_element *el, const char *name, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", v);
  NI_set_attribute(el, name, buf);
}

void set_attr_d(NI_element *el, const char *name, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", v);
  NI_set_attribute(el, name, buf);
}

// Only the first letter counts, and a null element or missing attribute means no. Seed and dataset
// both decide through this test, which keeps their treatment in step.
bool normalising(const NI_element *opts) {
  const char *v = opts != nullptr ? NI_get_attribute(opts, "normalize_dset") : nullptr;
  return v != nullptr && (v[0] == 'y' || v[0] == 'Y');
}

// Accepts a null dataset, which lets callers look up an identifier before they have checked their
// input.
const char *group_attr(const PLIV_DSET *d, const char *name) {
  return d != nullptr && d->ngr != nullptr ? NI_get_attribute(d->ngr, name) : nullptr;
}

}  // namespace

// Gathers every new column in local vectors first and touches the element only once nothing can be
// refused any more, so a failed call leaves the old regressors usable.
bool PLIV_DotXform_MakeOrts(NI_element *opts, int ts_len, int polort, const char *ortname) {
  static const char FuncName[] = {"PLIV_DotXform_MakeOrts"};
  if (opts == nullptr) {
    PLIV_S_Err("No dotopts");
    return false;
  }
  std::vector<std::vector<float>> cols;
  if (ortname != nullptr) {
    int ncol = 0, nrow = 0;
    float *far = PLIV_Load1D_s(ortname, &ncol, &nrow, 0, 0);
    if (far == nullptr) {
      PLIV_S_Err("Could not load orts");
      return false;
    }
    if (nrow != ts_len) {
      std::free(far);
      PLIV_S_Err("mismatch between polort length and time series length");
      return false;
    }
    // The file's values lie column after column: with 100 rows, column 2 covers entries 200 to
    // 299.
    for (int c = 0; c < ncol; ++c)
      cols.emplace_back(far + static_cast<size_t>(c) * nrow, far + static_cast<size_t>(c + 1) * nrow);
    std::free(far);
  }
  // Keeps the baseline well below the sample count: with 10 samples the limit is 7, so polort 5 (6
  // columns) passes and polort 6 is refused. Columns from the file are not counted here.
  if (polort + 1 >= ts_len - 3) {
    PLIV_S_Err("Number of baseline regressors(%d) \nis too high compared to the number of samples (%d)\n", polort + 1,
                ts_len);
    return false;
  }
  std::vector<std::vector<float>> all;
  // A polort of -1 means no baseline at all, leaving just the file's columns, if any.
  if (polort >= 0) {
    float **ref = THD_build_polyref(polort + 1, ts_len);
    if (ref == nullptr) {
      PLIV_S_Err("Failed to build baseline regressors");
      return false;
    }
    for (int p = 0; p <= polort; ++p) {
      all.emplace_back(ref[p], ref[p] + ts_len);
      std::free(ref[p]);
    }
    std::free(ref);
  }
  for (auto &c : cols) all.push_back(std::move(c));
  while (opts->vec_num > 0) NI_remove_column(opts, opts->vec_num - 1);
  // The row count is changed while the element has no columns, so no old column of another length
  // remains beside the new ones.
  NI_alter_veclen(opts, ts_len);
  for (const auto &c : all) NI_add_column(opts, NI_FLOAT, c.data());
  // Marks the count as not yet known. PLIV_GetDotPreprocessedDset stores the real number after
  // filtering, and PLIV_dot_product tests for this -1.
  NI_set_attribute(opts, "num_ort_parameters", "-1");
  return true;
}

// An argument outside its accepted range means "keep the stored setting", so one option can be
// changed without restating the others. The regressors are rebuilt on each call, since they depend
// on ts_len, polort and ortname together.
NI_element *PLIV_set_dotopts(NI_element *opts, int ts_len, int normalize, int numeric_precision, int polort,
                             const char *ortname, float filter_above, float filter_below) {
  static const char FuncName[] = {"PLIV_set_dotopts"};
  if (ts_len <= 1) {
    PLIV_S_Err("bad ts_len of %d\n", ts_len);
    return opts;
  }
  if (opts == nullptr) {
    opts = NI_new_data_element("dotopts", ts_len);
    set_attr_f(opts, "filter_above", 99999999.9);
    set_attr_f(opts, "filter_below", 0.0);
    NI_set_attribute(opts, "polort", "-1");
    NI_set_attribute(opts, "prec", "1");
    NI_set_attribute(opts, "pending", "");
  }
  if (filter_above > 0.0f) set_attr_f(opts, "filter_above", filter_above);
  if (filter_below >= 0.0f) set_attr_f(opts, "filter_below", filter_below);
  if (normalize == 0 || normalize == 1) NI_set_attribute(opts, "normalize_dset", normalize ? "y" : "n");
  if (numeric_precision > 0) set_attr_d(opts, "numeric_precision", numeric_precision);
  if (polort >= -1) set_attr_d(opts, "polort", polort);
  if (ortname != nullptr) NI_set_attribute(opts, "ortname", ortname);
  // Read back from the element rather than from the argument, so a call that passed -2 still
  // builds with the polort stored earlier.
  const int pol = std::atoi(attr_or(opts, "polort", "-1").c_str());
  const char *orts = NI_get_attribute(opts, "ortname");
  // Copied because the pointer refers to the element's own attribute storage, and the call below
  // sets attributes on that element.
  const std::string ortcopy = orts != nullptr ? orts : "";
  if (!PLIV_DotXform_MakeOrts(opts, ts_len, pol, orts != nullptr ? ortcopy.c_str() : nullptr)) {
    PLIV_S_Err("Failed to make orts");
    return opts;
  }
  // With nothing pending, copies already in the dataset list are reused as they are. A caller
  // wanting them rebuilt with the new settings must add their identifiers after this call.
  NI_set_attribute(opts, "pending", "");
  return opts;
}

// Matches by substring, which relies on no identifier being contained in another.
bool PLIV_DotXform_GetRecomputeForDset(const NI_element *opts, const char *id) {
  if (opts == nullptr || id == nullptr || *id == '\0') return false;
  const char *p = NI_get_attribute(opts, "pending");
  return p != nullptr && std::strstr(p, id) != nullptr;
}

void PLIV_DotXform_SetPending(NI_element *opts, int add, const char *id) {
  static const char FuncName[] = {"PLIV_DotXform_SetPending"};
  if (opts == nullptr) {
    PLIV_S_Err("No dotopts");
    return;
  }
  if (add && id == nullptr) {
    PLIV_S_Err("Cannot set pending to 1 with no id");
    return;
  }
  std::string list = attr_or(opts, "pending", "");
  if (add) {
    if (list.find(id) != std::string::npos) return;
    // The extra 1 is the semicolon: a list of 500 characters still takes an identifier of 10 (511
    // in total) but not one of 11.
    if (list.size() + std::strlen(id) + 1 > kPendingMax) {
      PLIV_S_Err("Pending list full, %s not added", id);
      return;
    }
    list += id;
    list += ';';
  } else if (id == nullptr) {
    list.clear();
  } else {
    const size_t at = list.find(id);
    if (at == std::string::npos) return;
    const size_t semi = list.find(';', at + std::strlen(id));
    // Removing A from "A;B;" finds it at 0 and the semicolon at 1, so two characters go and "B;"
    // remains. Without a closing semicolon only the identifier itself is erased.
    list.erase(at, semi == std::string::npos ? std::strlen(id) : semi - at + 1);
  }
  NI_set_attribute(opts, "pending", list.c_str());
}

PLIV_DSET *PLIV_DotDetrendDset(PLIV_DSET *dset, float **ort, int nort, int detrend, int *num_ort_parameters,
                               float filter_below, float filter_above) {
  static const char FuncName[] = {"PLIV_DotDetrendDset"};
  if (dset == nullptr || dset->dnel == nullptr || ort == nullptr || nort == 0) return nullptr;
  double TR = 0.0;
  // A dataset that is not a time series goes on with a step of 0 instead of being refused.
  if (!PLIV_is_TimeSeries_dset(dset, &TR)) TR = 0.0;
  int vec_len = -1;
  // Turns the column layout round: each entry is one node's series of vec_num samples, the shape
  // the filter works on.
  void **vecs = PLIV_Dset2VecArray(dset, nullptr, 0, nullptr, 0, -1, &vec_len, PLIV_float);
  if (vecs == nullptr) {
    PLIV_S_Err("Failed to copy surface dset");
    return nullptr;
  }
  int nnode = 0;
  PLIV_NodeIndexColumn(dset, &nnode);
  // Without a node index column the rows themselves are counted, preferring the filled ones. The
  // count must match the number of arrays in vecs, because release and both loops run over it.
  if (nnode <= 0) nnode = dset->dnel->vec_filled > 0 ? dset->dnel->vec_filled : dset->dnel->vec_len;
  auto release = [&]() {
    for (int i = 0; i < nnode; ++i) std::free(vecs[i]);
    std::free(vecs);
  };
  // Filters the arrays in place. The result is 0 on failure, otherwise the degrees of freedom used
  // up.
  const int nops = THD_bandpass_vectors(dset->dnel->vec_num, nnode, reinterpret_cast<float **>(vecs),
                                        static_cast<float>(TR), filter_below, filter_above, detrend, nort, ort);
  if (nops == 0) {
    PLIV_S_Err("Bad bandpass call, going to hell now.");
    release();
    return nullptr;
  }
  if (num_ort_parameters != nullptr) *num_ort_parameters = nops;
  // Scaling must come after filtering, which changes the lengths. Two unit-length series have a
  // dot product between -1 and 1.
  for (int i = 0; i < nnode; ++i) THD_normalize_vector(dset->dnel->vec_num, static_cast<float *>(vecs[i]));
  // The copy supplies the layout and attributes; its values are then overwritten from vecs.
  PLIV_DSET *copy = PLIV_MaskedCopyofDset(dset, nullptr, nullptr, 1, 0);
  if (copy == nullptr || PLIV_VecArray2Dset(vecs, copy, nullptr, 0, nullptr, 0, -1, PLIV_float) == nullptr) {
    PLIV_S_Err("Misery");
    PLIV_FreeDset(copy);
    release();
    return nullptr;
  }
  release();
  return copy;
}

PLIV_DSET *PLIV_GetDotPreprocessedDset(PLIV_DSET *dset, NI_element *opts) {
  static const char FuncName[] = {"PLIV_GetDotPreprocessedDset"};
  const char *in_id = group_attr(dset, "self_idcode");
  if (dset == nullptr || opts == nullptr || in_id == nullptr) {
    PLIV_S_Err("NULL input");
    return nullptr;
  }
  DList *list = PLIV_CommonDsetList();
  if (list == nullptr) {
    PLIV_S_Err("No dataset list");
    return nullptr;
  }
  const std::string id_in = in_id;
  // The same input identifier gives the same key each time, which is how a later call finds the
  // copy again.
  char *hc = UNIQ_hashcode(("dot.preprocess." + id_in).c_str());
  const std::string id = hc != nullptr ? hc : "";
  std::free(hc);
  if (!PLIV_DotXform_GetRecomputeForDset(opts, id_in.c_str())) {
    PLIV_DSET *have = PLIV_FindDset_s(id.c_str(), list);
    if (have != nullptr) return have;
  }
  // Each argument here is a "keep" value, so this only builds missing regressors from the stored
  // polort and ortname. With polort -1 and no ortname there are still none, and the call ends
  // below.
  if (opts->vec_num == 0) PLIV_set_dotopts(opts, dset->dnel->vec_num, -1, 0, -2, nullptr, 0.0f, -1.0f);
  if (opts->vec_num == 0) {
    PLIV_S_Err("Nothing to do here!");
    return nullptr;
  }
  const float fbot = static_cast<float>(std::atof(attr_or(opts, "filter_below", "0").c_str()));
  const float ftop = static_cast<float>(std::atof(attr_or(opts, "filter_above", "0").c_str()));
  int nops = -1;
  PLIV_DSET *copy =
      PLIV_DotDetrendDset(dset, reinterpret_cast<float **>(opts->vec), opts->vec_num, 1, &nops, fbot, ftop);
  if (copy == nullptr) return nullptr;
  set_attr_d(opts, "num_ort_parameters", nops);
  // The identifier has to be in place before insertion, since list lookups go by it.
  NI_set_attribute(copy->ngr, "self_idcode", id.c_str());
  const char *dom = group_attr(dset, "domain_parent_idcode");
  NI_set_attribute(copy->ngr, "domain_parent_idcode", dom != nullptr ? dom : "");
  const char *geo = group_attr(dset, "geometry_parent_idcode");
  NI_set_attribute(copy->ngr, "geometry_parent_idcode", geo != nullptr ? geo : "");
  if (!PLIV_InsertDsetPointer(&copy, list, 1)) {
    PLIV_S_Err("Failed to insert pointer");
    // The copy is freed only if the list does not hold it, because a listed dataset belongs to the
    // list.
    if (copy != nullptr && PLIV_FindDset_s(id.c_str(), list) != copy) PLIV_FreeDset(copy);
    return nullptr;
  }
  // A failed upcall returns null although the copy is already in the list, and skips the removal
  // from the pending list below.
  if (!PLIV_stats_upcalls().show_dot_preprocessed(copy)) return nullptr;
  PLIV_DotXform_SetPending(opts, 0, id_in.c_str());
  return copy;
}

double *PLIV_DotPreProcessTimeSeries(float *ts, int n, const NI_element *opts, float TR) {
  static const char FuncName[] = {"PLIV_DotPreProcessTimeSeries"};
  if (opts == nullptr || ts == nullptr || n < 1) return nullptr;
  if (normalising(opts)) {
    // The regressors must have one row per seed sample; an element without columns skips this
    // test.
    if (opts->vec_num > 0 && opts->vec_len != n) {
      PLIV_S_Err("bad dotopts->vec_len");
      return nullptr;
    }
    const float ftop = static_cast<float>(std::atof(attr_or(opts, "filter_above", "1.0e8").c_str()));
    const float fbot = static_cast<float>(std::atof(attr_or(opts, "filter_below", "0").c_str()));
    float *one[1] = {ts};
    if (THD_bandpass_vectors(n, 1, one, TR, fbot, ftop, 0, opts->vec_num, reinterpret_cast<float **>(opts->vec)) == 0) {
      PLIV_S_Err("Bad bandpass call");
      return nullptr;
    }
  }
  // Runs with or without filtering, so even a raw seed ends up at unit length.
  THD_normalize_vector(n, ts);
  double *d = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
  if (d == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) d[i] = ts[i];
  return d;
}

bool PLIV_dot_product(PLIV_DSET *dset, const double *ts, PLIV_DSET **out_dset, NI_element *opts) {
  static const char FuncName[] = {"PLIV_dot_product"};
  if (ts == nullptr || dset == nullptr || dset->dnel == nullptr || out_dset == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  const NI_element *dn = dset->dnel;
  int tp = -1;
  // One type shared by all columns lets the loop below pick its cast from a single code.
  if (!PLIV_is_AllConsistentNumeric_dset(dset, &tp)) {
    PLIV_S_Err("Input dataset is either not all numeric \nor has inconsistent types");
    return false;
  }
  if (tp == NI_SHORT) {
    PLIV_S_Err("What kind of numeric type is this?");
    return false;
  }
  const bool norm = normalising(opts);
  int nrow = dn->vec_filled > 0 ? dn->vec_filled : dn->vec_len;
  bool dbl = false;
  PLIV_DSET *out = *out_dset;
  if (out != nullptr) {
    if (out->dnel == nullptr || out->dnel->vec_num < 1 || out->dnel->vec_len < nrow) {
      PLIV_S_Err("Output dataset does not fit the input");
      return false;
    }
    dbl = out->dnel->vec_type[0] == NI_DOUBLE;
    if (!dbl && out->dnel->vec_type[0] != NI_FLOAT) {
      PLIV_S_Err("Output column is neither float nor double");
      return false;
    }
    // The products are added onto this column, so old values must go first. The whole length is
    // cleared, leaving rows beyond nrow at 0.
    std::memset(out->dnel->vec[0], 0, (dbl ? sizeof(double) : sizeof(float)) * static_cast<size_t>(out->dnel->vec_len));
  } else {
    const int prec = opts != nullptr ? std::atoi(attr_or(opts, "numeric_precision", "1").c_str()) : 1;
    dbl = prec == 2;
    const char *fname = group_attr(dset, "filename");
    const std::string name = std::string("dot.") + (fname != nullptr ? fname : "");
    out =
        PLIV_CreateDsetPointer(name.c_str(), PLIV_NODE_BUCKET, nullptr, group_attr(dset, "domain_parent_idcode"), nrow);
    if (out == nullptr) {
      PLIV_S_Err("Failed to add col");
      return false;
    }
    PLIV_LabelDset(out, nullptr);
    int nidx = 0;
    const int *idx = PLIV_NodeIndexColumn(dset, &nidx);
    std::vector<int> rows;
    // Without a complete index column, row numbers serve as node indices. The vector is declared
    // outside this block because idx still points into it afterwards.
    if (idx == nullptr || nidx < nrow) {
      rows.resize(nrow);
      for (int i = 0; i < nrow; ++i) rows[i] = i;
      idx = rows.data();
    }
    const char *ilab = dset->inel != nullptr ? NI_get_attribute(dset->inel, "COLMS_LABS") : nullptr;
    if (!PLIV_AddDsetNelIndexCol(out, ilab != nullptr ? ilab : "Node Index", Node_Index, idx, nullptr, 1)) {
      std::fprintf(stderr, "Error  %s:\nFailed in PLIV_AddNelCol\n", FuncName);
      PLIV_FreeDset(out);
      return false;  // the library reports and returns; the caller decides whether to stop
    }
    int ok;
    if (dbl) {
      std::vector<double> z(nrow, 0.0);
      ok = PLIV_AddDsetNelCol(out, "dotproduct", Generic_Double, z.data(), nullptr, 1);
    } else {
      std::vector<float> z(nrow, 0.0f);
      // Samples, 1 and a provisional 2; the last is replaced at the end, once the removed degrees
      // of freedom are known.
      const float par[3] = {static_cast<float>(dn->vec_num), 1.0f, 2.0f};
      ok = norm ? PLIV_AddDsetNelCol(out, "XcorrCoef", Cross_Corr_Coeff, z.data(), par, 1)
                : PLIV_AddDsetNelCol(out, "dotproduct", Generic_Float, z.data(), nullptr, 1);
    }
    if (!ok) {
      PLIV_S_Err("Failed to add col");
      PLIV_FreeDset(out);
      return false;
    }
    *out_dset = out;
  }
  // The switch comes after the output has taken its name, domain and node indices from the
  // original input. A new output is already in *out_dset by now, so the caller owns it even if a
  // later step fails.
  if (norm) {
    dset = PLIV_GetDotPreprocessedDset(dset, opts);
    if (dset == nullptr) {
      PLIV_S_Err("Failed to get preprocessed dset");
      return false;
    }
    dn = dset->dnel;
    // The type is read again because the preprocessed copy need not store its values as the input
    // did.
    tp = dn->vec_type[0];
    // Takes the smaller count so that neither the copy nor the output is indexed past its rows.
    nrow = std::min(nrow, dn->vec_filled > 0 ? dn->vec_filled : dn->vec_len);
  }
  double *od = dbl ? static_cast<double *>(out->dnel->vec[0]) : nullptr;
  float *of = dbl ? nullptr : static_cast<float *>(out->dnel->vec[0]);
  // Goes through one sample column at a time, adding its share to all nodes. A node with values 1,
  // 2, 3 and a seed of 4, 5, 6 grows from 4 to 14 to 32.
  for (int i = 0; i < dn->vec_num; ++i) {
    const void *col = dn->vec[i];
    for (int j = 0; j < nrow; ++j) {
      double v;
      switch (tp) {
        case NI_BYTE: v = static_cast<const unsigned char *>(col)[j]; break;
        case NI_INT: v = static_cast<const int *>(col)[j]; break;
        case NI_FLOAT: v = static_cast<const float *>(col)[j]; break;
        case NI_DOUBLE: v = static_cast<const double *>(col)[j]; break;
        case NI_COMPLEX: PLIV_S_Err("No support for complex type here"); return false;
        default: PLIV_S_Err("What kind of numeric type is this?"); return false;
      }
      if (dbl)
        od[j] += v * ts[i];
      else
        of[j] += static_cast<float>(v) * static_cast<float>(ts[i]);
    }
  }
  // The stored range still describes the earlier contents, so it is recomputed after the sums.
  if (!PLIV_UpdateDsetColRange(out, 0)) {
    PLIV_S_Err("Failed to calculate range");
    return false;
  }
  NI_element *statsym = norm ? PLIV_FindDsetAttributeElement(out, "COLMS_STATSYM") : nullptr;
  if (statsym != nullptr) {
    const char *nop = NI_get_attribute(opts, "num_ort_parameters");
    float dof = nop != nullptr ? static_cast<float>(std::atof(nop)) : 0.0f;
    // A missing count or the -1 left by PLIV_DotXform_MakeOrts means the true number is unknown; 2
    // is used and the message warns about the p values.
    if (nop == nullptr || dof == -1.0f) {
      PLIV_S_Err("Failed to get ort parameters (%f), \nyou can't trust the p values\n ", dof);
      dof = 2.0f;
    }
    // Only the statistic entry: the column keeps its label and stored type (float or double).
    char *st = NI_stat_encode(2, static_cast<float>(dn->vec_num), 1.0f, dof);
    if (st != nullptr) PLIV_AddColAtt_CompString(statsym, 0, st, ";", false);
    std::free(st);
  }
  return true;
}
