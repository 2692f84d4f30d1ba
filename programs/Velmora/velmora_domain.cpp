#include "programs/Velmora/velmora_domain.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "dataset/series/mask.h"
#include "image/files/mri_read_1D.h"
#include "numeric/ziggurat.h"
#include "programs/Velmora/velmora_acf.h"
#include "programs/Velmora/velmora_clusters.h"
#include "programs/Velmora/velmora_noise.h"
#include "runtime/messages.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/colour/dataset_relations.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/geometry/node_areas.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/link/surface_list_from_args.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/objects/geodesic_offsets.h"
#include "surface/objects/surface_metrics.h"

namespace {

cluster_graph *new_graph(int n_nodes, long long n_links) {
  auto *g = static_cast<cluster_graph *>(calloc(1, sizeof(cluster_graph)));
  if (g == nullptr) return nullptr;
  g->n_nodes = n_nodes;
  g->n_links = int(n_links);
  g->offsets = static_cast<int *>(calloc(size_t(n_nodes) + 1, sizeof(int)));
  g->links = static_cast<int *>(malloc(sizeof(int) * size_t(n_links > 0 ? n_links : 1)));
  if (g->offsets == nullptr || g->links == nullptr) {
    free_cluster_graph(g);
    return nullptr;
  }
  return g;
}

// The nodes that node c links to under rmm (not 0, not -1), in ring order;
// false when the propagation fails.
bool ring_links(int c, const PLIV_SurfaceObject *SO, float rmm, PLIV_LAYERED_OFFSETS *off, std::vector<int> *out) {
  out->clear();
  if (!PLIV_getoffsets2(c, SO, rmm, off, nullptr, 0)) return false;
  const int max_ring = rmm < 0.0f ? int(-rmm) : std::numeric_limits<int>::max();
  for (int k = 1; k < off->N_layers && k <= max_ring; k++) {
    const PLIV_OFFSET_LAYER &layer = off->layers[k];
    for (int j = 0; j < layer.N_Nodes; j++) {
      const int n = layer.Nodes[j];
      if (rmm < 0.0f || off->OffVect[n] <= rmm) out->push_back(n);
    }
  }
  return PLIV_Recycle_getoffsets(off);
}

cluster_graph *geodesic_graph(const PLIV_SurfaceObject *SO, float rmm) {
  const int n = SO->N_Node;
  PLIV_LAYERED_OFFSETS *off = PLIV_Initialize_getoffsets(n);
  if (off == nullptr) return nullptr;
  std::vector<int> counts(static_cast<size_t>(n)), nodes;
  long long total = 0;
  bool ok = true;
  for (int c = 0; ok && c < n; c++) {
    ok = ring_links(c, SO, rmm, off, &nodes);
    counts[size_t(c)] = int(nodes.size());
    total += static_cast<long long>(nodes.size());
    if (total > std::numeric_limits<int>::max()) ok = false;
  }
  cluster_graph *g = ok ? new_graph(n, total) : nullptr;
  if (g != nullptr) {
    for (int c = 0; c < n; c++) g->offsets[c + 1] = g->offsets[c] + counts[size_t(c)];
    for (int c = 0; ok && c < n; c++) {
      ok = ring_links(c, SO, rmm, off, &nodes) && int(nodes.size()) == counts[size_t(c)];
      if (ok) std::copy(nodes.begin(), nodes.end(), g->links + g->offsets[c]);
    }
    if (!ok) {
      free_cluster_graph(g);
      g = nullptr;
    }
  }
  PLIV_Free_getoffsets(off);
  return g;
}

// The surface of surface list entry i, or a stop with the message.
PLIV_SurfaceObject *load_surface(PLIV_SurfSpecFile *spec, int i, const char *sv, const char *failure, bool *own) {
  PLIV_SurfaceObject *SO = PLIV_Load_Spec_Surf(spec, i, sv, 0);
  if (SO == nullptr) ERROR_exit("%s", failure);
  *own = !PLIV_SO_is_registered(SO);
  if (SO->N_Node < 1 || SO->N_FaceSet < 1 || SO->NodeList == nullptr || SO->FaceSetList == nullptr) {
    ERROR_message("Surface %d has %d nodes and %d triangles", i, SO->N_Node, SO->N_FaceSet);
    ERROR_exit("%s", failure);
  }
  return SO;
}

// Refuses the mask of -surf_mask: the failure, then the row counts on a
// line of their own.
[[noreturn]] void mask_length_failure(const char *name, int rows, int n_nodes) {
  ERROR_exit("Failed to load surface mask %s\nSurface mask %s has %d rows; surface A has %d nodes", name, name, rows,
             n_nodes);
}

// The mask of a surface dataset (markup or GIFTI): assigned to surface A,
// its first numeric data column expanded to one value per node (0 for nodes
// no row lists); node i is in when a row lists it and its value is not 0.
void load_dataset_node_mask(velmora_domain *d, const char *name) {
  PLIV_DSET_FORMAT form = PLIV_NO_DSET_FORMAT;
  PLIV_DSET *dset = PLIV_LoadDset_s(name, &form, 0);
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_FreeDset(dset);
    ERROR_exit("Failed to load surface mask %s", name);
  }
  // A mask without a node index of its own (none, or the one the reader
  // inferred as rows 0, 1, 2, ..., as for most GIFTI files) must have one
  // row per node: the assignment below would take a short one as nodes
  // 0..rows-1 and leave the rest out without a word.
  const int rows = dset->dnel->vec_filled > 0 ? dset->dnel->vec_filled : dset->dnel->vec_len;
  const char *index_label = dset->inel != nullptr ? NI_get_attribute(dset->inel, "COLMS_LABS") : nullptr;
  const bool inferred = index_label != nullptr && strstr(index_label, "(inferred)") != nullptr;
  const bool own_index = !inferred && dset->inel != nullptr && dset->inel->vec_num > 0 && PLIV_GetNodeDef(dset);
  if (!own_index && rows != d->n_nodes) {
    PLIV_FreeDset(dset);
    mask_length_failure(name, rows, d->n_nodes);
  }
  float *v = nullptr;
  unsigned char *listed = nullptr;
  if (PLIV_OKassign(dset, d->surf_a)) {
    int n_numeric = 0;
    int *numeric = PLIV_FindNumericDataDsetCols(dset, &n_numeric);
    int n_listed = -1;
    if (numeric != nullptr && n_numeric > 0)
      v = PLIV_DsetCol2FloatFullSortedColumn(dset, numeric[0], &listed, 0.0f, d->n_nodes, &n_listed, true);
    free(numeric);
  }
  PLIV_FreeDset(dset);
  if (v == nullptr) {
    free(listed);
    ERROR_exit("Failed to load surface mask %s", name);
  }
  d->node_mask.assign(size_t(d->n_nodes), 0);
  for (int i = 0; i < d->n_nodes; i++)
    d->node_mask[size_t(i)] = (listed == nullptr || listed[i] != 0) && v[i] != 0.0f ? 1 : 0;
  free(v);
  free(listed);
  d->n_in_mask = THD_count_mask_voxels(d->n_nodes, d->node_mask.data());
}

// The node mask of -surf_mask: a surface dataset (markup or GIFTI, by its
// name), or the first column of a numeric 1-D file (also fetched by URL)
// with one row per node of surface A; node i is in when its value is not 0.
// A mask of another length is refused by name.
void load_node_mask(velmora_domain *d, const char *name) {
  const int form = PLIV_GuessFormatFromExtension(name, nullptr);
  if ((form >= PLIV_ASCII_ZARL && form <= PLIV_ZARL) || (form >= PLIV_XML_DSET && form <= PLIV_XML_B64GZ_DSET)) {
    load_dataset_node_mask(d, name);
    return;
  }
  MRI_IMAGE *im = mri_read_1D(name);
  if (im == nullptr) ERROR_exit("Failed to load surface mask %s", name);
  if (im->nx != d->n_nodes) {
    const int rows = int(im->nx);
    mri_free(im);
    mask_length_failure(name, rows, d->n_nodes);
  }
  const float *v = MRI_FLOAT_PTR(im);
  d->node_mask.assign(size_t(d->n_nodes), 0);
  for (int i = 0; i < d->n_nodes; i++) d->node_mask[size_t(i)] = (v[i] != 0.0f) ? 1 : 0;
  mri_free(im);
  d->n_in_mask = THD_count_mask_voxels(d->n_nodes, d->node_mask.data());
}

// Nodes that belong to no triangle (common in exported meshes) are left out
// of the noise domain, as if a mask left them out: with area 0 and no
// neighbour such a node keeps its unsmoothed deviate, whose sd of 1 swells
// the pooled sd of the rescale and shrinks every smoothed field (the tables
// fall towards 0).  Not part of the domain as first specified, where only
// -surf_mask restricts the nodes.  A face of zero area (a corner named
// twice, as in "k k k" or "k k m", or corners on one line) counts as no
// triangle: it gives its nodes no area, and its nodes would come back into
// the rescale with the same effect.  A node's area is summed from the
// areas of its faces, so the nodes of faces of positive area are those of
// positive area.
void leave_out_loose_nodes(velmora_domain *d, const velmora_opts *opts) {
  const int before = d->n_in_mask;
  int n_loose = 0;
  for (int i = 0; i < d->n_nodes; i++) {
    if (d->node_areas[size_t(i)] > 0.0f) continue;
    n_loose++;
    if (d->node_mask.empty()) d->node_mask.assign(size_t(d->n_nodes), 1);
    d->node_mask[size_t(i)] = 0;
  }
  if (n_loose == 0) return;
  d->n_in_mask = THD_count_mask_voxels(d->n_nodes, d->node_mask.data());
  // A mask of such nodes alone would run every simulation on an empty
  // domain and fail only at the end.
  if (d->n_in_mask == 0 && before > 0 && opts->surf_mask != nullptr)
    ERROR_exit("Surface mask %s covers only nodes that belong to no triangle: the noise domain would be empty",
               opts->surf_mask);
  if (opts->verbosity != 0)
    INFO_message("%d node%s of surface A belong%s to no triangle and %s left out of the noise domain (%d nodes in it)",
                 n_loose, n_loose == 1 ? "" : "s", n_loose == 1 ? "s" : "", n_loose == 1 ? "is" : "are",
                 d->n_in_mask);
}

}  // namespace

cluster_graph *build_cluster_graph(const PLIV_SurfaceObject *SO, float rmm) {
  if (SO == nullptr || SO->FN == nullptr || SO->N_Node < 1 || rmm == 0.0f || (rmm > -1.0f && rmm < 0.0f))
    return nullptr;
  if (rmm != -1.0f) return geodesic_graph(SO, rmm);
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const int n = SO->N_Node;
  if (FN->N_Node < n) return nullptr;
  long long total = 0;
  for (int i = 0; i < n; i++) total += FN->N_Neighb[i];
  if (total > std::numeric_limits<int>::max()) return nullptr;
  cluster_graph *g = new_graph(n, total);
  if (g == nullptr) return nullptr;
  for (int i = 0; i < n; i++) {
    g->offsets[i + 1] = g->offsets[i] + FN->N_Neighb[i];
    std::copy(FN->FirstNeighb[i], FN->FirstNeighb[i] + FN->N_Neighb[i], g->links + g->offsets[i]);
  }
  return g;
}

void free_cluster_graph(cluster_graph *g) {
  if (g == nullptr) return;
  free(g->offsets);
  free(g->links);
  free(g);
}

sim_scratch *new_sim_scratch(int n) {
  if (n <= 0) return nullptr;
  auto *s = static_cast<sim_scratch *>(calloc(1, sizeof(sim_scratch)));
  if (s == nullptr) return nullptr;
  s->n_nodes = n;
  s->active = static_cast<uint8_t *>(calloc(size_t(n), 1));
  s->labels = static_cast<int *>(calloc(size_t(n), sizeof(int)));
  s->entries = static_cast<sweep_entry *>(calloc(size_t(n), sizeof(sweep_entry)));
  s->spare = static_cast<sweep_entry *>(calloc(size_t(n), sizeof(sweep_entry)));
  s->buf_a = static_cast<double *>(calloc(size_t(n), sizeof(double)));
  s->buf_b = static_cast<double *>(calloc(size_t(n), sizeof(double)));
  if (!s->active || !s->labels || !s->entries || !s->spare || !s->buf_a || !s->buf_b) {
    free_sim_scratch(s);
    return nullptr;
  }
  return s;
}

void free_sim_scratch(sim_scratch *s) {
  if (s == nullptr) return;
  free(s->active);
  free(s->labels);
  free(s->entries);
  free(s->spare);
  free(s->buf_a);
  free(s->buf_b);
  free(s);
}

velmora_surface_input *velmora_take_surface_options(int argc, char **argv) {
  auto *in = new velmora_surface_input;
  in->taken.assign(size_t(argc > 0 ? argc : 1), 0);
  in->ps = PLIV_Parse_IO_Args(argc, argv, "-spec;-i;-sv;-s;");
  if (in->ps == nullptr) ERROR_exit("Cannot parse the surface options (too many arguments?)");
  for (int k = 1; k < argc && k < PLIV_MAX_COMMAND_ARGS; k++) in->taken[size_t(k)] = in->ps->arg_consumed[k];
  return in;
}

const char *velmora_surface_taken(const velmora_surface_input *in) { return in->taken.data(); }

void velmora_free_surface_input(velmora_surface_input *in) {
  if (in == nullptr) return;
  PLIV_FreeGenericArgParse(in->ps);
  delete in;
}

std::vector<std::string> velmora_surface_files(const velmora_surface_input *in) {
  std::vector<std::string> f;
  const PLIV_GenericArgParse *ps = in->ps;
  const auto add = [&f](char *const *names, int n) {
    for (int k = 0; k < n && k < PLIV_MAX_SURF_ON_COMMAND; k++)
      if (names[k] != nullptr) f.emplace_back(names[k]);
  };
  add(ps->spec_names, ps->N_spec_names);
  add(ps->s_surfnames, PLIV_MAX_SURF_SELECTORS);
  add(ps->i_surfnames, ps->N_i_surfnames);
  add(ps->i_toponames, ps->N_i_surfnames);
  add(ps->ipar_surfnames, ps->N_ipar_surfnames);
  add(ps->ipar_toponames, ps->N_ipar_surfnames);
  add(ps->t_surfnames, ps->N_t_surfnames);
  add(ps->t_toponames, ps->N_t_surfnames);
  add(ps->sv, ps->N_sv);
  add(ps->vp, ps->N_vp);
  return f;
}

velmora_domain *velmora_setup_domain(const velmora_opts *opts, const velmora_surface_input *in) {
  int n_spec = 0;
  PLIV_SurfSpecFile *spec = PLIV_IO_args_2_spec(in->ps, &n_spec);
  if (spec == nullptr || n_spec != 1) ERROR_exit("Need exactly one surface specification");
  const int need = opts->on_surface ? 1 : 2;
  if (spec->N_Surfs < need) ERROR_exit("Need %d selected surface%s", need, need == 1 ? "" : "s (-surf_A and -surf_B)");

  auto *d = new velmora_domain;
  const char *sv = in->ps->N_sv > 0 ? in->ps->sv[0] : nullptr;
  d->surf_a = load_surface(spec, 0, sv, "Failed to load -surf_A", &d->own_a);
  if (!opts->on_surface) {
    d->surf_b = load_surface(spec, 1, sv, "Failed to load -surf_B", &d->own_b);
    if (d->surf_b->N_Node != d->surf_a->N_Node) ERROR_exit("-surf_A and -surf_B have different node counts");
  }
  PLIV_FreeSpecFields(spec);
  free(spec);

  PLIV_SurfaceObject *SO = d->surf_a;
  d->n_nodes = SO->N_Node;
  if (!PLIV_Mensoral(SO, "EdgeList", nullptr) || SO->FN == nullptr || SO->EL == nullptr)
    ERROR_exit("Failed to construct surface metrics");
  float *areas = PLIV_CalculateNodeAreas(SO, nullptr);
  if (areas == nullptr) ERROR_exit("Failed to calculate node areas");
  d->node_areas.assign(areas, areas + d->n_nodes);
  free(areas);

  // The node areas are in single precision: a mesh in huge or tiny units
  // can give areas that overflow or vanish there, and tables of them mean
  // nothing.
  for (int i = 0; i < d->n_nodes; i++) {
    const float a = d->node_areas[size_t(i)];
    if (!std::isfinite(a))
      ERROR_exit("Area at surface node %d is not a finite number (are the coordinates in sensible units?)", i);
    if (a < 0.0f) ERROR_exit("Negative area at surface node %d", i);
    d->total_area += double(a);
  }
  if (!(d->total_area > 0.0) || !std::isfinite(d->total_area))
    ERROR_exit("The surface's node areas sum to %g, not a finite positive area (are the coordinates in sensible "
               "units?)",
               d->total_area);
  if (SO->PolyArea != nullptr) {
    double tri = 0.0;
    for (int t = 0; t < SO->N_FaceSet; t++) tri += double(SO->PolyArea[t]);
    if (tri > 0.0 && std::fabs(d->total_area - tri) > 1e-5 * tri)
      WARNING_message("Node areas sum to %.9g but face areas sum to %.9g", d->total_area, tri);
  }

  zgaussian2_init(uint32_t(opts->seed & 0xFFFFFFFFu));
  d->graph = build_cluster_graph(SO, opts->rmm);
  if (d->graph == nullptr) ERROR_exit("Failed to construct the clustering graph for rmm=%g", double(opts->rmm));
  velmora_make_z_thresholds(opts->pthr, opts->n_pthr, &d->z_one, &d->z_half);

  d->n_in_mask = d->n_nodes;
  if (opts->surf_mask != nullptr) load_node_mask(d, opts->surf_mask);
  leave_out_loose_nodes(d, opts);
  if (!opts->on_surface) velmora_setup_volume(d, opts);
  return d;
}

velmora_worker *velmora_new_worker(const velmora_domain *d, const velmora_opts *) {
  auto *w = new (std::nothrow) velmora_worker;
  if (w == nullptr) return nullptr;
  w->scratch = new_sim_scratch(d->n_nodes);
  if (w->scratch == nullptr) {
    delete w;
    return nullptr;
  }
  return w;
}

void velmora_free_worker(velmora_worker *w) {
  if (w == nullptr) return;
  free_sim_scratch(w->scratch);
  delete w;
}

velmora_domain_info velmora_domain_summary(const velmora_domain *d) {
  velmora_domain_info info{};
  info.n_nodes = d->n_nodes;
  info.n_in_mask = d->n_in_mask;
  info.total_area = d->total_area;
  info.n_links = d->graph->n_links;
  info.sigma = d->sigma;
  info.surface_label = (d->surf_a->Label != nullptr && d->surf_a->Label[0] != '\0') ? d->surf_a->Label : "surface";
  info.node_areas = d->node_areas.size() >= size_t(d->n_nodes) ? d->node_areas.data() : nullptr;
  info.avg_edge = d->surf_a->EL != nullptr ? double(d->surf_a->EL->AvgLe) : 0.0;
  return info;
}

void velmora_free_domain(velmora_domain *d) {
  if (d == nullptr) return;
  if (d->volume != nullptr) velmora_free_volume(d);
  free_acf_mixture(d->mix);
  free_cluster_graph(d->graph);
  if (d->own_b) PLIV_Free_Surface_Object(d->surf_b);
  if (d->own_a) PLIV_Free_Surface_Object(d->surf_a);
  delete d;
}
