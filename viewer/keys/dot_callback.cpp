// The node-selection callback of the seed-correlation transform and the
// seed series it and the D key take from a dataset's preprocessed copy.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/surface_markup.h"
#include "surface/datasets/value_types.h"
#include "surface/log/printed_reports.h"
#include "surface/stats/seed_correlation.h"
#include "viewer/callbacks.h"
#include "viewer/keys/dot_transform.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/records/save_list.h"
#include "viewer/view/transforms.h"

namespace {

// A missing dataset counts as 0 columns, so the length comparisons below need no null checks of
// their own.
int columns(const PLIV_DSET *d) { return d != nullptr && d->dnel != nullptr ? d->dnel->vec_num : 0; }

// Gives 0 for a dataset that is not a time series.
double time_step(const PLIV_DSET *d) {
  double TR = 0.0;
  return PLIV_is_TimeSeries_dset(d, &TR) ? TR : 0.0;
}

// The options element of a "Dot" transform, or null.
NI_element *dot_options(const PLIV_Xform *xf) {
  return xf != nullptr && xf->XformOpts != nullptr ? PLIV_FindNgrNamedElement(xf->XformOpts, "dotopts") : nullptr;
}
// The first "callback.data" element of the input that holds a series, or
// null.
NI_element *series_given(NI_group *input) {
  for (int k = 0; k < input->part_num; ++k) {
    // The type is checked before the cast, since a group can hold nested groups as well as
    // elements.
    if (input->part_typ[k] != NI_ELEMENT_TYPE) continue;
    auto *el = static_cast<NI_element *>(input->part[k]);
    // The D key adds a "callback.data" element of length 0 as a placeholder; the length test
    // passes over it, so only a filled one counts as a series.
    if (el->name != nullptr && std::strcmp(el->name, "callback.data") == 0 && el->vec_len > 0) return el;
  }
  return nullptr;
}
}  // namespace

// The caller owns the returned array and releases it with free(). *n is its length and stays 0 on
// every failure, when the result is null.
double *PLIV_DotSeedSeries(PLIV_DSET *dset, int node, NI_element *opts, int *n) {
  static const char FuncName[] = "PLIV_DotSeedSeries";
  if (n != nullptr) *n = 0;
  if (dset == nullptr || opts == nullptr || n == nullptr) {
    PLIV_S_Err("NULL input");
    return nullptr;
  }
  // The attribute stays on the caller's element, so a later PLIV_dot_product call with the same
  // options carries it too.
  NI_set_attribute(opts, "normalize_dset", "y");
  PLIV_DSET *pre = PLIV_GetDotPreprocessedDset(dset, opts);
  if (pre == nullptr) {
    PLIV_S_Err("Failed to preprocess time series.");
    return nullptr;
  }
  int count = 0;
  auto *vals = static_cast<double *>(PLIV_GetDsetAllNodeValsInCols2(pre, nullptr, 0, node, -1, &count, PLIV_double));
  if (vals == nullptr) {
    PLIV_S_Err("Failed to extract time series.");
    return nullptr;
  }
  if (count <= 0) {  // an empty series is refused as well: no product can be formed from it
    std::free(vals);
    PLIV_S_Err("Nothing to work with here!");
    return nullptr;
  }
  *n = count;
  return vals;
}
// Recomputes all outputs of one dot transform for a new seed, which is either a series handed over
// in the input or the series of the selected node. A failure prints a message and returns at once,
// so outputs earlier in the list may already hold the new result.
void PLIV_dot_product_CB(void *callback) {
  static const char FuncName[] = "PLIV_dot_product_CB";
  auto *cb = static_cast<PLIV_Callback *>(callback);
  if (cb == nullptr) {
    PLIV_S_Err("NULL input");
    return;
  }
  if (!cb->pending) {
    PLIV_S_Err("Why am I called?");
    return;
  }
  // The D key registers the callback under this same string, so renaming the function means
  // changing both places.
  if (std::strcmp(cb->function_name, FuncName) != 0) {
    PLIV_S_Err("Baddilicious: %s\n", cb->function_name);
    return;
  }
  if (cb->function_input == nullptr) {
    PLIV_S_Err("NULL input");
    return;
  }
  NI_element *ep = PLIV_FindNgrNamedElement(cb->function_input, "event_parameters");
  if (ep == nullptr) {
    PLIV_S_Err("parameters element not found!");
    return;
  }
  PLIV_Xform *xf = PLIV_Find_XformByID(cb->creator_xform_id);
  if (xf == nullptr) {
    PLIV_S_Err("Have no way to reliably select time series dsetthat produced cb");
    return;
  }
  NI_element *opts = dot_options(xf);
  if (opts == nullptr) {
    PLIV_S_Err("dotopts element not found!");
    return;
  }
  // Finds the dataset for entry i of the code list that the D key wrote from the transform's
  // parents, in their order. The attribute string is a copy freed here; the result is null when
  // the code matches no dataset.
  auto ts_code = [&](int i) {
    std::unique_ptr<char, decltype(&std::free)> code(PLIV_GetNgrColStringAttr(cb->function_input, i, "ts_dsets_idcode"),
                                                     std::free);
    PLIV_DSET *d = nullptr;
    return code != nullptr && PLIV_is_ID_4_DSET(code.get(), &d) ? d : nullptr;
  };
  PLIV_DSET *ts0 = ts_code(0);
  if (ts0 == nullptr) {
    PLIV_S_Err("Could not find ts dset");
    return;
  }
  const char *node_text = NI_get_attribute(ep, "event.new_node");
  // With a handed-over series this number is used only in the save-list prefix, where a missing
  // node appears as -1.
  const int node = node_text != nullptr ? std::atoi(node_text) : -1;

  // A handed-over series serves this one run, whatever its outcome, so
  // that a bad one never blocks the selections after it.
  NI_element *given = series_given(cb->function_input);
  struct Consume {
    NI_group *input;
    NI_element *el;
    ~Consume() {
      if (el == nullptr) return;
      // Taken out of the group before it is freed, so the group never holds a pointer to a freed
      // element. The destructor covers every return below.
      NI_remove_from_group(input, el);
      NI_free_element(el);
    }
  } consume{cb->function_input, given};
  std::unique_ptr<double, decltype(&std::free)> seed(nullptr, std::free);
  PLIV_SurfaceObject *event_so = nullptr;
  // Only the first column is read, and only as floats. A series of another type is still consumed,
  // but the seed then comes from the selected node.
  if (given != nullptr && given->vec_num > 0 && given->vec_type[0] == NI_FLOAT) {
    // The product pairs the seed with the dataset's columns one to one, so the lengths must be
    // equal.
    if (given->vec_len != columns(ts0)) {
      PLIV_S_Err("ts_vec exists, but is of different length (%d) \n                             than in_dset (%d)\n",
                  given->vec_len, columns(ts0));
      return;
    }
    // The preprocessing gets a copy, which leaves the element's own values as they came.
    std::vector<float> ts(static_cast<const float *>(given->vec[0]),
                          static_cast<const float *>(given->vec[0]) + given->vec_len);
    seed.reset(PLIV_DotPreProcessTimeSeries(ts.data(), given->vec_len, opts, static_cast<float>(time_step(ts0))));
    if (seed == nullptr) {
      PLIV_S_Err("Failed processing time series");
      return;
    }
  } else {
    const char *so_id = NI_get_attribute(ep, "event.DO_idcode");
    if (so_id == nullptr || !PLIV_is_ID_4_SO(so_id, &event_so) || event_so == nullptr) {
      PLIV_S_Note(
          "Could not find event's SO (%s)\nUse Shift+Ctrl+Right Click on the surface to calculate "
          "correlation with new changes\n",
          so_id != nullptr ? so_id : "NULL");
      return;
    }
    PLIV_OVERLAYS *ov = PLIV_Fetch_OverlayPointer(event_so, NI_get_attribute(ep, "event.overlay_name"), nullptr);
    if (ov == nullptr || ov->dset_link == nullptr) {
      PLIV_S_Err("Could not find event's overlay");
      return;
    }
    int ichild = -1;
    // The selected overlay shows a correlation, not a series, so its source has to be looked up.
    // The D key adds child i for parent i, which makes the child's index also the parent's: a
    // click on the second output takes its seed from parents[1].
    if (!PLIV_is_XformChild(xf, PLIV_sdset_id(ov->dset_link), &ichild) || ichild < 0 || ichild >= xf->N_parents) {
      PLIV_S_Err("Failed to find child in xform");
      return;
    }
    PLIV_DSET *source = nullptr;
    if (!PLIV_is_ID_4_DSET(xf->parents[ichild], &source) || source == nullptr) {
      PLIV_S_Err("Could not find ts source dset");
      return;
    }
    if (columns(source) != columns(ts0)) {
      PLIV_S_Err("Mismatch in ts length (%d vs %d)\n", columns(source), columns(ts0));
      return;  // stops here: a seed of another length would be read past its end by the product
    }
    int n = 0;
    seed.reset(PLIV_DotSeedSeries(source, node, opts, &n));
    if (seed == nullptr) return;
  }
  // The callback's parents are the transform's outputs, added in the same order as the series
  // codes, so index i pairs each output with its own series.
  for (int i = 0; i < cb->N_parents; ++i) {
    PLIV_DSET *out = PLIV_FindDset_s(cb->parents[i], PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr);
    if (out == nullptr) {
      PLIV_S_Err("Failed to find out_dset");
      return;
    }
    PLIV_DSET *ts = ts_code(i);
    if (ts == nullptr) {
      PLIV_S_Err("Could not find ts dset");
      return;
    }
    // Passes the existing output, where the D key passes a null pointer to obtain a new dataset.
    if (!PLIV_dot_product(ts, seed.get(), &out, opts)) {
      PLIV_S_Err("Failed to compute dot product");
      return;
    }
    // Must follow the product: copies of the old values would otherwise go on being shown.
    if (!PLIV_DSET_ClearOverlay_Vecs(out)) {
      PLIV_S_Err("Failed to clear overlay copies");
      return;
    }
    const char *fname = NI_get_attribute(out->ngr, "filename");
    const char *tsname = NI_get_attribute(ts->ngr, "filename");
    std::unique_ptr<char, decltype(&std::free)> stem(
        PLIV_RemoveDsetExtension_s(tsname != nullptr ? tsname : "", PLIV_NO_DSET_FORMAT), std::free);
    const char *base = stem != nullptr ? std::strrchr(stem.get(), '/') : nullptr;
    base = base != nullptr ? base + 1 : (stem != nullptr ? stem.get() : "");
    // The side is that of the surface holding the seed, also for an output on the other
    // hemisphere. It is empty for a handed-over series.
    const char *side =
        event_so == nullptr ? "" : (event_so->Side == PLIV_LEFT ? "L" : (event_so->Side == PLIV_RIGHT ? "R" : ""));
    char id[300], prefix[300];
    std::snprintf(id, sizeof id, "filename:%s", fname != nullptr ? fname : "");
    // Node 123 on a left surface with the stem "/data/run1" gives "seed_123L.DOT.run1".
    std::snprintf(prefix, sizeof prefix, "seed_%d%s.DOT.%s", node, side, base);
    // A failure here only warns, since the output itself is already computed, and the loop goes
    // on.
    if (!PLIV_Add_to_SaveList(&PLIVg_CF->SaveList, "sdset", id, prefix))
      PLIV_S_Warn("Failed to add to save list %s %s\n", id, prefix);
  }
}
