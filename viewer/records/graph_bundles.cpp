#include "viewer/records/graph_bundles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/tracts/network_markup.h"

namespace {

// The group named `name` among ngr's parts, at any depth, or null (also
// when the name belongs to a data element).
NI_group *named_group(NI_group *ngr, const char *name) {
  void *found = PLIV_FindNgrNamedAny(ngr, name);
  return found != nullptr && NI_element_type(found) == NI_GROUP_TYPE ? static_cast<NI_group *>(found) : nullptr;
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

// The directory of the dataset's file, with its trailing slash.
std::string dataset_directory(const PLIV_DSET *dset) {
  const char *f = PLIV_sdset_filename(dset);
  return f != nullptr && *f != '\0' ? std::string(PLIV_FnameGet(f, "pa", nullptr)) : std::string();
}

// The name of a read element, group or data element.
const char *element_name(void *nini) {
  if (NI_element_type(nini) == NI_GROUP_TYPE) return static_cast<NI_group *>(nini)->name;
  if (NI_element_type(nini) == NI_ELEMENT_TYPE) return static_cast<NI_element *>(nini)->name;
  return nullptr;
}

// The group the linked network file holds; null after a message, and the
// dataset's own tracts then stand.
NI_group *read_linked_network(const PLIV_DSET *dset, const NI_group *link) {
  static const char FuncName[] = "PLIV_GDSET_SetBundles";
  const char *name = NI_get_attribute(link, "network_file");
  if (name == nullptr) {
    PLIV_S_Err("Could not find network_file attribute in network_link");
    return nullptr;
  }
  // Sought only beside the dataset and only by a plain file name, not along
  // the support-file search: a name read from a file leads nowhere else on disk.
  const std::string path = plain_file_name(name) ? dataset_directory(dset) + name : std::string();
  if (path.empty() || !THD_is_file(path.c_str())) {
    PLIV_S_Err("Could not find network_file \"%s\" on disk for dset %s\n", name, PLIV_sdset_filename(dset));
    return nullptr;
  }
  (void)NI_tract_type();  // the tract row type, defined before tract rows are read
  NI_stream ns = NI_stream_open(("file:" + path).c_str(), "r");
  if (ns == nullptr) {
    PLIV_SL_Err("Failed to open stream");
    return nullptr;
  }
  void *nini = NI_read_element(ns, 1);
  NI_stream_close(ns);
  if (nini == nullptr) {
    PLIV_SL_Err("Failed to read element");
    return nullptr;
  }
  const char *got = element_name(nini);
  if (NI_element_type(nini) != NI_GROUP_TYPE || got == nullptr || std::strcmp(got, "network") != 0) {
    PLIV_S_Err("Network link file does not contain networkgroup. Got me %s instead.\n", got ? got : "(unnamed)");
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
  NI_group *net = named_group(dset->ngr, "network");
  if (net == nullptr) {
    if (const NI_group *link = named_group(dset->ngr, "network_link")) {
      net = read_linked_network(dset, link);
      G->own_net = net;
    }
  }
  if (net != nullptr) G->net = net;
  NI_group *ngr = net != nullptr ? net : dset->ngr;
  const int tract_type = NI_tract_type();
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_ELEMENT_TYPE || ngr->part[i] == nullptr) continue;
    const auto *nel = static_cast<const NI_element *>(ngr->part[i]);
    if (nel->name == nullptr || std::strcmp(nel->name, "tracts") != 0) continue;
    const int have = nel->vec_num > 0 && nel->vec_type != nullptr ? nel->vec_type[0] : -1;
    if (have != tract_type) {
      PLIV_S_Err("Bad vec_type, have %d, expected %d\n", have, tract_type);
      continue;
    }
    bool ok = true;
    int tag = 0;
    if (NI_get_attribute(nel, "Bundle_Tag") == nullptr) {
      PLIV_S_Warn("Loose tracts element in dataset");
    } else if (!int_attribute(nel, "Bundle_Tag", &tag)) {
      // A tag that is no whole number ties the bundle to no edge, rather than to edge 0.
      PLIV_S_Warn("Bundle %d of the network has an unusable Bundle_Tag; it is not tied to an edge.", i);
    } else {
      ok = PLIV_AddNgrHashDatum(&G->thd, tag, i);
    }
    int alt = 0;
    if (ok && int_attribute(nel, "Bundle_Alt_Tag", &alt)) ok = PLIV_AddNgrHashDatum(&G->thd, alt, i);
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
