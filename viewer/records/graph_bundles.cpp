#include "viewer/records/graph_bundles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/tracts/network_markup.h"

namespace {

// The group part of ngr with that name, or null.
NI_group *group_part(NI_group *ngr, const char *name) {
  for (int i = 0; ngr != nullptr && i < ngr->part_num; ++i)
    if (ngr->part_typ[i] == NI_GROUP_TYPE && ngr->part[i] != nullptr) {
      auto *g = static_cast<NI_group *>(ngr->part[i]);
      if (g->name != nullptr && std::strcmp(g->name, name) == 0) return g;
    }
  return nullptr;
}

// An attribute read as a whole decimal int; false when absent or not one.
bool int_attribute(const void *nini, const char *attr, int *value) {
  const char *s = NI_get_attribute(nini, attr);
  if (s == nullptr || *s == '\0') return false;
  errno = 0;
  char *end = nullptr;
  const long v = std::strtol(s, &end, 10);
  while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
  if (errno != 0 || end == s || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  *value = static_cast<int>(v);
  return true;
}

// A name from a file that may only name a file beside it: not empty, no
// directory part, not "." or "..", no control characters.
bool plain_file_name(const char *name) {
  if (name == nullptr || *name == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char *c = name; *c; ++c)
    if (*c == '/' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) return false;
  return true;
}

// The directory of the dataset's file, with its trailing slash ("" when the
// dataset has no path).
std::string dataset_directory(const PLIV_DSET *dset) {
  const char *f = PLIV_sdset_filename(dset);
  if (f == nullptr) return {};
  const char *slash = std::strrchr(f, '/');
  return slash != nullptr ? std::string(f, static_cast<size_t>(slash - f) + 1) : std::string();
}

// The group the linked network file holds, read from the dataset's
// directory; null after a message naming the file.
NI_group *read_linked_network(const PLIV_DSET *dset, const NI_group *link) {
  static const char FuncName[] = "PLIV_GDSET_SetBundles";
  const char *name = NI_get_attribute(link, "network_file");
  const char *label = *PLIV_sdset_filename(dset) != '\0' ? PLIV_sdset_filename(dset) : "graph dataset";
  if (!plain_file_name(name)) {
    PLIV_S_Err("%s: network file \"%s\" is not a plain file name in the dataset's directory; no bundles shown.", label,
               name ? name : "");
    return nullptr;
  }
  const std::string path = dataset_directory(dset) + name;
  void *nini = Read_NI_Network(path.c_str());
  if (nini == nullptr) {
    PLIV_S_Err("%s: network file %s is missing or unreadable; no bundles shown.", label, path.c_str());
    return nullptr;
  }
  if (NI_element_type(nini) != NI_GROUP_TYPE || static_cast<NI_group *>(nini)->name == nullptr ||
      std::strcmp(static_cast<NI_group *>(nini)->name, "network") != 0) {
    PLIV_S_Err("%s: network file %s holds no tract network; no bundles shown.", label, path.c_str());
    NI_free_element(nini);
    return nullptr;
  }
  return static_cast<NI_group *>(nini);
}

void drop_bundles(PLIV_GRAPH_AUX *G) {
  G->net = nullptr;
  if (G->own_net != nullptr) NI_free_element(G->own_net);
  G->own_net = nullptr;
  PLIV_DestroyNgrHashDatum(G->thd);
  G->thd = nullptr;
}

}  // namespace

bool PLIV_GDSET_SetBundles(PLIV_DSET *dset, PLIV_GRAPH_AUX *G) {
  static const char FuncName[] = "PLIV_GDSET_SetBundles";
  if (dset == nullptr || G == nullptr || dset->ngr == nullptr) return false;
  drop_bundles(G);
  NI_group *net = group_part(dset->ngr, "network");
  if (net == nullptr) {
    if (const NI_group *link = group_part(dset->ngr, "network_link")) {
      net = read_linked_network(dset, link);
      if (net == nullptr) return false;
      G->own_net = net;
    }
  }
  if (net != nullptr) G->net = net;
  NI_group *ngr = net != nullptr ? net : dset->ngr;
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_ELEMENT_TYPE || ngr->part[i] == nullptr) continue;
    const auto *nel = static_cast<const NI_element *>(ngr->part[i]);
    if (nel->name == nullptr || std::strcmp(nel->name, "tracts") != 0) continue;
    int tag = -1;
    if (!int_attribute(nel, "Bundle_Tag", &tag) || tag < 0) {
      PLIV_S_Warn("Bundle %d of the network has no usable Bundle_Tag; it is not tied to an edge.", i);
      continue;
    }
    bool ok = PLIV_AddNgrHashDatum(&G->thd, tag, i);
    int alt = -1;
    if (ok && int_attribute(nel, "Bundle_Alt_Tag", &alt) && alt >= 0) ok = PLIV_AddNgrHashDatum(&G->thd, alt, i);
    if (!ok) {
      PLIV_S_Err("Out of memory for the bundle tags.");
      drop_bundles(G);
      return false;
    }
  }
  return true;
}

bool PLIV_GSeg_BundleView(const NI_element *tracts, VANDREL_BUNDLE *view) {
  if (view == nullptr) return false;
  std::memset(view, 0, sizeof *view);
  if (tracts == nullptr || tracts->name == nullptr || std::strcmp(tracts->name, "tracts") != 0) return false;
  const int tp = NI_tract_type();
  if (tp < 0 || tracts->vec_num < 1 || tracts->vec_type == nullptr || tracts->vec_type[0] != tp ||
      tracts->vec_len < 0 || (tracts->vec_len > 0 && (tracts->vec == nullptr || tracts->vec[0] == nullptr)))
    return false;
  view->N_tracts = tracts->vec_len;
  view->tracts = tracts->vec_len > 0 ? static_cast<VANDREL_TRACT *>(tracts->vec[0]) : nullptr;
  return true;
}

size_t PLIV_GSeg_BundleLines(const VANDREL_BUNDLE *bundle, std::vector<float> &xyz) {
  if (bundle == nullptr || bundle->tracts == nullptr) return 0;
  size_t n = 0;
  for (int t = 0; t < bundle->N_tracts; ++t) {
    const VANDREL_TRACT &tr = bundle->tracts[t];
    if (tr.pts == nullptr || tr.N_coords < 6) continue;
    const int points = tr.N_coords / 3;
    for (int k = 0; k + 1 < points; ++k) {
      xyz.insert(xyz.end(), tr.pts + 3 * k, tr.pts + 3 * k + 6);
      ++n;
    }
  }
  return n;
}
