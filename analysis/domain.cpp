#include "analysis/domain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "dataset/dataset_from_datablock.h"
#include "dataset/file_system.h"
#include "image/integer_list_union.h"
#include "image/integer_lists.h"
#include "dataset/load.h"
#include "image/mri_to_float.h"
#include "markup/ni_dtable.h"

namespace {

THD_roi_domain *alloc_domain(int nroi) {
  THD_roi_domain *d = (THD_roi_domain *)calloc(1, sizeof(THD_roi_domain));
  if (!d) return nullptr;
  d->nroi = nroi;
  d->label = (int *)calloc((size_t)nroi, sizeof(int));
  d->vlist = (THD_roi_vlist *)calloc((size_t)nroi, sizeof(THD_roi_vlist));
  d->name = (char **)calloc((size_t)nroi, sizeof(char *));
  d->center = (int *)calloc((size_t)nroi, sizeof(int));
  if (!d->label || !d->vlist || !d->name || !d->center) {
    THD_roi_domain_free(d);
    return nullptr;
  }
  return d;
}

// First sub-brick as floats times its scale factor (0 counts as 1), after
// making sure every brick is loaded; empty on failure.
bool first_brick_values(THD_3DIM_DATASET *ds, std::vector<float> &out) {
  if (!ds || !ds->dblk || !ds->daxes) return false;
  THD_load_datablock(ds->dblk);
  if (THD_count_databricks(ds->dblk) < DSET_NVALS(ds)) return false;
  MRI_IMAGE *src = DSET_BRICK(ds, 0);
  if (!src) return false;
  float fac = DSET_BRICK_FACTOR(ds, 0);
  if (fac == 0.0f) fac = 1.0f;
  const int64_t nv = DSET_NVOX(ds);
  // float and double bricks are read as they are, so a NaN voxel stays NaN
  // (it is in a mask); the general converter would turn it into 0
  if ((src->kind == MRI_float || src->kind == MRI_double) && src->nvox >= nv &&
      mri_data_pointer(src)) {
    try {
      out.resize((size_t)nv);
    } catch (const std::bad_alloc &) {
      return false;
    }
    const void *p = mri_data_pointer(src);
    for (int64_t v = 0; v < nv; v++)
      out[(size_t)v] = src->kind == MRI_float ? ((const float *)p)[v]
                                               : (float)((const double *)p)[v];
    if (fac != 1.0f)
      for (float &v : out) v *= fac;
    return true;
  }
  MRI_IMAGE *fim = mri_to_float(src);
  if (!fim) return false;
  const float *p = (const float *)mri_data_pointer(fim);
  const int64_t nvox = DSET_NVOX(ds);
  if (!p || fim->nvox < nvox) {
    mri_free(fim);
    return false;
  }
  try {
    out.assign(p, p + nvox);
  } catch (const std::bad_alloc &) {
    mri_free(fim);
    return false;
  }
  mri_free(fim);
  if (fac != 1.0f)
    for (float &v : out) v *= fac;
  return true;
}

// The atlas's labels as the domain builder reads them: per voxel the value
// rounded to the nearest integer (ties to even; non-finite and out-of-range
// values are background 0), the positive labels present in increasing order
// with their voxel counts, and the largest label L.
struct atlas_labels {
  std::vector<int> lab;
  std::vector<int> labels;
  std::vector<int> count;
  int L = 0;
  int index_of(int l) const {
    const auto it = std::lower_bound(labels.begin(), labels.end(), l);
    return it != labels.end() && *it == l ? int(it - labels.begin()) : -1;
  }
};

bool read_atlas_labels(THD_3DIM_DATASET *atlas, atlas_labels &a) {
  std::vector<float> val;
  if (!first_brick_values(atlas, val)) return false;
  const int64_t nvox = (int64_t)val.size();
  a.lab.assign((size_t)nvox, 0);
  for (int64_t v = 0; v < nvox; v++) {
    float x = val[(size_t)v];
    if (!std::isfinite(x) || std::fabs(x) > (float)THD_ROI_MAX_LABEL) continue;
    int l = (int)std::nearbyint(x);  // default rounding: ties to even
    a.lab[(size_t)v] = l;
    if (l >= 1) a.labels.push_back(l);
    if (l > a.L) a.L = l;
  }
  // The region arrays are sized by the labels present, not by the largest.
  std::sort(a.labels.begin(), a.labels.end());
  size_t k = 0;
  for (size_t i = 0; i < a.labels.size(); i++) {
    if (k > 0 && a.labels[k - 1] == a.labels[i]) {
      a.count[k - 1]++;
      continue;
    }
    a.labels[k++] = a.labels[i];
    a.count.push_back(1);
  }
  a.labels.resize(k);
  return true;
}

// Walks the positive labels that sel names (parsed as THD_intlist_parse
// parses it, with the count L + 1): held(k) for each one the atlas holds
// (k its index in a.labels), and into absent (when given) the count of the
// others and the first THD_ROI_ABSENT_SHOWN of them.  False when the parse
// fails or names nothing.
bool selected_labels(const atlas_labels &a, const char *sel, const std::function<void(int)> &held,
                     THD_roi_absent *absent) {
  std::vector<THD_intlist_run> runs;
  if (!THD_intlist_parse_runs(nullptr, a.L + 1, sel, &runs)) return false;
  THD_intlist_runs_walk(runs, 1, [&](const THD_intlist_stretch &c) {
    const int64_t last = c.first + (c.count - 1) * c.step;
    int64_t n_held = 0;
    for (auto it = std::lower_bound(a.labels.begin(), a.labels.end(), c.first); it != a.labels.end() && *it <= last;
         ++it)
      if ((*it - c.first) % c.step == 0) {
        n_held++;
        if (held) held(int(it - a.labels.begin()));
      }
    if (absent != nullptr) {
      absent->count += c.count - n_held;
      for (int64_t j = 0; j < c.count && absent->first.size() < THD_ROI_ABSENT_SHOWN; j++) {
        const int64_t v = c.first + j * c.step;
        if (a.index_of(int(v)) < 0) absent->first.push_back(int(v));
      }
    }
    return true;
  });
  return true;
}

}  // namespace

THD_roi_domain *THD_roi_domain_from_atlas(THD_3DIM_DATASET *atlas, const char *sel) {
  atlas_labels a;
  if (!read_atlas_labels(atlas, a)) return nullptr;
  const int L = a.L;
  if (L < 1) return nullptr;
  const int64_t nvox = (int64_t)a.lab.size();
  const std::vector<int> &lab = a.lab, &labels = a.labels, &count = a.count;
  const size_t K = labels.size();
  std::vector<char> keep(K, 1);
  if (sel) {
    // Read as THD_intlist_parse reads it but kept as its runs: its list
    // takes one int per value a range spans (8 GB for 0-2000000000),
    // whatever the atlas holds.
    std::fill(keep.begin(), keep.end(), 0);
    if (!selected_labels(a, sel, [&](int k) { keep[(size_t)k] = 1; }, nullptr)) return nullptr;
  }
  std::vector<int> roi_of(K, -1);
  int nroi = 0;
  for (size_t k = 0; k < K; k++)
    if (keep[k]) roi_of[k] = nroi++;
  if (nroi == 0) return nullptr;
  THD_roi_domain *d = alloc_domain(nroi);
  if (!d) return nullptr;
  for (size_t k = 0; k < K; k++) {
    int r = roi_of[k];
    if (r < 0) continue;
    d->label[r] = labels[k];
    d->center[r] = -1;
    d->vlist[r].ijk = (int *)malloc((size_t)count[k] * sizeof(int));
    if (!d->vlist[r].ijk) {
      THD_roi_domain_free(d);
      return nullptr;
    }
  }
  for (int64_t v = 0; v < nvox; v++) {
    int l = lab[(size_t)v];
    if (l < 1) continue;
    int r = roi_of[(size_t)a.index_of(l)];
    if (r < 0) continue;
    d->vlist[r].ijk[d->vlist[r].nvox++] = (int)v;
  }
  Dtable *tab = THD_get_value_label_table(atlas);
  if (tab) {
    for (int r = 0; r < nroi; r++) {
      char key[32];
      snprintf(key, sizeof key, "%d", d->label[r]);
      const char *nm = Dtable_find_forward(key, tab);
      if (nm) d->name[r] = strdup(nm);
    }
  }
  return d;
}

THD_roi_absent THD_roi_selection_absent(THD_3DIM_DATASET *atlas, const char *sel) {
  THD_roi_absent absent;
  atlas_labels a;
  if (sel == nullptr || !read_atlas_labels(atlas, a) || a.L < 1) return absent;
  selected_labels(a, sel, nullptr, &absent);
  return absent;
}

std::string THD_roi_selection_absent_text(const char *option, const char *sel, const THD_roi_absent &absent,
                                          const std::string &atlas) {
  if (absent.count < 1) return "";
  std::string list;
  for (size_t i = 0; i < absent.first.size(); i++) {
    if (i > 0) list += ',';
    list += std::to_string(absent.first[i]);
  }
  if ((int64_t)absent.first.size() < absent.count) list += ",... (" + std::to_string(absent.count) + " in all)";
  const bool one = absent.count == 1;
  return std::string(option ? option : "") + " '" + (sel ? sel : "") + "' names label" + (one ? " " : "s ") + list + ", which " +
         atlas + " does not hold: no ROI for " + (one ? "it" : "them");
}

THD_roi_domain *THD_roi_domain_searchlight_pts(THD_3DIM_DATASET *mask, int npt, const short *di,
                                               const short *dj, const short *dk) {
  if (!mask || npt < 1 || !di || !dj || !dk) return nullptr;
  std::vector<float> val;
  if (!first_brick_values(mask, val)) return nullptr;
  const int nx = DSET_NX(mask), ny = DSET_NY(mask), nz = DSET_NZ(mask);
  const int64_t nvox = (int64_t)val.size();
  std::vector<char> in((size_t)nvox);
  int nin = 0;
  for (int64_t v = 0; v < nvox; v++) {
    in[(size_t)v] = (val[(size_t)v] != 0.0f);  // a NaN is not equal to 0
    nin += in[(size_t)v];
  }
  if (nin == 0) return nullptr;
  THD_roi_domain *d = alloc_domain(nin);
  if (!d) return nullptr;
  std::vector<int> buf((size_t)npt);
  int r = 0;
  for (int64_t v = 0; v < nvox; v++) {
    if (!in[(size_t)v]) continue;
    const int i = (int)(v % nx), j = (int)((v / nx) % ny), k = (int)(v / ((int64_t)nx * ny));
    int m = 0;
    for (int p = 0; p < npt; p++) {
      const int ii = i + di[p], jj = j + dj[p], kk = k + dk[p];
      if (ii < 0 || ii >= nx || jj < 0 || jj >= ny || kk < 0 || kk >= nz) continue;
      const int64_t q = ii + (int64_t)nx * (jj + (int64_t)ny * kk);
      if (!in[(size_t)q]) continue;
      buf[(size_t)m++] = (int)q;
    }
    d->label[r] = d->center[r] = (int)v;
    d->vlist[r].nvox = m;
    d->vlist[r].ijk = (int *)malloc((size_t)(m ? m : 1) * sizeof(int));
    if (!d->vlist[r].ijk) {
      THD_roi_domain_free(d);
      return nullptr;
    }
    memcpy(d->vlist[r].ijk, buf.data(), (size_t)m * sizeof(int));
    r++;
  }
  return d;
}

void THD_roi_domain_scatter(float *map, const THD_roi_domain *dom, const float *values) {
  if (!map || !dom || !values || dom->nroi < 1) return;
  for (int r = 0; r < dom->nroi; r++) {
    if (dom->center[r] == -1) {
      for (int v = 0; v < dom->vlist[r].nvox; v++) map[dom->vlist[r].ijk[v]] = values[r];
    } else {
      map[dom->center[r]] = values[r];
    }
  }
}

int THD_roi_domain_maxsize(const THD_roi_domain *dom) {
  if (!dom || dom->nroi < 1) return 0;
  int mx = 0;
  for (int r = 0; r < dom->nroi; r++)
    if (dom->vlist[r].nvox > mx) mx = dom->vlist[r].nvox;
  return mx;
}

void THD_roi_domain_free(THD_roi_domain *dom) {
  if (!dom) return;
  if (dom->vlist)
    for (int r = 0; r < dom->nroi; r++) free(dom->vlist[r].ijk);
  if (dom->name)
    for (int r = 0; r < dom->nroi; r++) free(dom->name[r]);
  free(dom->label);
  free(dom->vlist);
  free(dom->name);
  free(dom->center);
  free(dom);
}
