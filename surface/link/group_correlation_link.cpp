#include "surface/link/group_correlation_link.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/geometry_strings.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_write.h"
#include "runtime/messages.h"
#include "runtime/upcall_record.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/link/link_streams.h"
#include "surface/log/report.h"

bool PLIV_GAVCOR_NoSurfaces(const PLIV_GAVSET *, PLIV_SurfaceObject *[2]) { return false; }
bool PLIV_GAVCOR_NoDatasets(PLIV_SurfaceObject *[2], PLIV_GAVSET *, const char *, PLIV_DSET *[2], NI_element *) {
  return false;
}
bool PLIV_GAVCOR_NothingShown(PLIV_SurfaceObject *[2], PLIV_DSET *[2], const char *) { return true; }
bool PLIV_GAVCOR_SameSurface(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b) { return a == b; }

namespace {

constexpr PLIV_GAVCOR_HOOKS kHeadlessHooks = {.find_surfaces = PLIV_GAVCOR_NoSurfaces,
                                              .datasets = PLIV_GAVCOR_NoDatasets,
                                              .show = PLIV_GAVCOR_NothingShown,
                                              .is_related = PLIV_GAVCOR_SameSurface};

constinit ORNU_UpcallRecord<PLIV_GAVCOR_HOOKS> hooks{kHeadlessHooks};

PLIV_GAVSET *the_set = nullptr;

void clear_set(PLIV_GAVSET *set) {
  std::free(set->ivec);
  std::free(set->target_labels);
  std::memset(set, 0, sizeof *set);
}

bool int_attr(const NI_element *nel, const char *name, int *out) {
  const char *v = NI_get_attribute(nel, name);
  if (v == nullptr) return false;
  char *end = nullptr;
  const long x = std::strtol(v, &end, 10);
  if (end == v || x < -2147483647L || x > 2147483647L) return false;
  *out = static_cast<int>(x);
  return true;
}

// "a,b" into two non-negative ints.
bool int_pair(const char *v, int out[2]) {
  if (v == nullptr) return false;
  char *end = nullptr;
  const long a = std::strtol(v, &end, 10);
  if (end == v || *end != ',') return false;
  const char *p = end + 1;
  const long b = std::strtol(p, &end, 10);
  if (end == p || a < 0 || b < 0 || a > 2147483647L || b > 2147483647L) return false;
  out[0] = static_cast<int>(a);
  out[1] = static_cast<int>(b);
  return true;
}

// Domain and node of a set point.
bool point_node(const PLIV_GAVSET *set, long long idx, int *dom, int *node) {
  if (idx < 0) return false;
  if (idx < set->nnode_domain[0]) {
    *dom = 0;
    *node = static_cast<int>(idx);
    return true;
  }
  if (set->nnode_domain[1] > 0 && idx < static_cast<long long>(set->nnode_domain[0]) + set->nnode_domain[1]) {
    *dom = 1;
    *node = static_cast<int>(idx - set->nnode_domain[0]);
    return true;
  }
  return false;
}

// The link to the group-correlation program is dead: its stream (7) is no
// longer marked connected and the set waits for a new set-up.
void link_gone() {
  PLIV_link_fields()->Connected[7] = 0;
  if (the_set != nullptr) the_set->ready = 0;
}

}  // namespace

const PLIV_GAVCOR_HOOKS &PLIV_GAVCOR_hooks(void) { return hooks.current(); }
void PLIV_install_GAVCOR_hooks(const PLIV_GAVCOR_HOOKS &h) { hooks.install(h); }

PLIV_GAVSET *PLIV_GAVCOR_set(void) { return the_set; }

bool PLIV_GAVCOR_ready(void) { return the_set != nullptr && the_set->ready != 0; }

void PLIV_GAVCOR_free_set(void) {
  if (the_set == nullptr) return;
  clear_set(the_set);
  std::free(the_set);
  the_set = nullptr;
}

bool PLIV_init_GAVSET_setup(PLIV_GAVSET *set, NI_stream ns, const NI_element *nel) {
  static const char FuncName[] = {"PLIV_init_GAVSET_setup"};
  if (set == nullptr || nel == nullptr) return false;
  clear_set(set);
  set->ns = ns;
  if (!int_attr(nel, "ndset_A", &set->ndset_A) || set->ndset_A < 2) return false;
  if (!int_attr(nel, "ndset_B", &set->ndset_B) || set->ndset_B < 0) return false;
  if (!int_attr(nel, "nvec", &set->nvec) || set->nvec < 2) return false;
  const char *gs = NI_get_attribute(nel, "geometry_string");
  if (gs == nullptr) {
    ERROR_message("No geometry string");
    return false;
  }
  EDIT_GEOMETRY geom;
  if (EDIT_geomstring_to_mat44(&geom, gs) == nullptr || geom.nx < 1 || geom.ny < 1 || geom.nz < 1) {
    ERROR_message("%s: Could not construct dset from %s\n", FuncName, gs);
    return false;
  }
  const long long nvox = static_cast<long long>(geom.nx) * geom.ny * geom.nz;
  if (nvox <= 1) return false;
  if (nvox > PLIV_GAVCOR_MAX_GRID) {
    ERROR_message("%s: grid of %lld points is larger than %lld", FuncName, nvox, PLIV_GAVCOR_MAX_GRID);
    return false;
  }
  set->nvox = static_cast<int>(nvox);
  const char *v = NI_get_attribute(nel, "seedrad");
  if (v != nullptr) set->seedrad = static_cast<float>(std::atof(v));
  int op = 0;
  if (int_attr(nel, "ttest_opcode", &op)) set->ttestopcode = op;
  if (NI_get_attribute(nel, "LRpair_nnode") != nullptr) {
    if (!int_pair(NI_get_attribute(nel, "LRpair_nnode"), set->nnode_domain)) {
      ERROR_message("%s: bad LRpair_nnode", FuncName);
      return false;
    }
  } else {
    set->nnode_domain[0] = set->nvox;
    set->nnode_domain[1] = 0;
  }
  if (NI_get_attribute(nel, "LRpair_ninmask") != nullptr) {
    if (!int_pair(NI_get_attribute(nel, "LRpair_ninmask"), set->nnode_mask)) {
      ERROR_message("%s: bad LRpair_ninmask", FuncName);
      return false;
    }
  } else {
    set->nnode_mask[0] = set->nnode_domain[0];
    set->nnode_mask[1] = set->nnode_domain[1];
  }
  if (static_cast<long long>(set->nnode_domain[0]) + set->nnode_domain[1] > nvox) {
    ERROR_message("%s: domains of %d and %d nodes do not fit a grid of %lld points", FuncName, set->nnode_domain[0],
                  set->nnode_domain[1], nvox);
    return false;
  }
  v = NI_get_attribute(nel, "target_labels");
  set->target_labels = strdup(v != nullptr ? v : "");
  int nv = 1;
  if (int_attr(nel, "target_nvals", &nv)) set->target_nvals = nv < 1 ? 1 : nv;
  if (nel->vec_num > 0 && nel->vec_len > 0) {
    if (nel->vec_type[0] != NI_INT || nel->vec_len > set->nvec) {
      ERROR_message("%s: set points must be one int column of at most nvec=%d entries", FuncName, set->nvec);
      return false;
    }
    set->ivec = static_cast<int *>(std::calloc(static_cast<size_t>(set->nvec), sizeof(int)));
    if (set->ivec == nullptr) return false;
    const int *iv = static_cast<const int *>(nel->vec[0]);
    for (int i = 0; i < nel->vec_len; ++i) {
      if (iv[i] < 0 || iv[i] >= set->nvox || (i > 0 && iv[i] <= iv[i - 1])) {
        ERROR_message("%s: set point %d (%d) is not ascending inside the grid", FuncName, i, iv[i]);
        return false;
      }
      set->ivec[i] = iv[i];
    }
    set->nivec = nel->vec_len;
  }
  return true;
}

bool PLIV_GAVCOR_setup_func(NI_stream ns, NI_element *nel) {
  static const char FuncName[] = {"PLIV_GAVCOR_setup_func"};
  if (the_set != nullptr && the_set->ready) return true;
  if (the_set == nullptr && (the_set = static_cast<PLIV_GAVSET *>(std::calloc(1, sizeof(PLIV_GAVSET)))) == nullptr)
    return false;
  if (!PLIV_init_GAVSET_setup(the_set, ns, nel)) {
    PLIV_GAVCOR_free_set();
    return false;
  }
  PLIV_SurfaceObject *SO[2] = {nullptr, nullptr};
  if (!PLIV_GAVCOR_hooks().find_surfaces(the_set, SO)) {
    PLIV_SL_Err("Failed to find surfaces for gavset");
    return false;
  }
  const char *tn = NI_get_attribute(nel, "target_name");
  PLIV_DSET *dset[2] = {nullptr, nullptr};
  if (!PLIV_GAVCOR_hooks().datasets(SO, the_set, tn != nullptr && *tn ? tn : "GAVCorrelletto", dset, nel)) {
    PLIV_SL_Err("Failed to find/create dsets for gavset");
    return false;
  }
  the_set->ready = 1;
  return true;
}

bool PLIV_PopulateDsetsFromGAVCORnel(const NI_element *nel, const PLIV_GAVSET *set, PLIV_DSET *dset[2]) {
  static const char FuncName[] = {"PLIV_PopulateDsetsFromGAVCORnel"};
  if (nel == nullptr || set == nullptr || dset == nullptr || dset[0] == nullptr) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  const long long want = set->ivec != nullptr ? set->nivec : set->nvox;
  if (nel->vec_len != want) {
    PLIV_SL_Err("Result of %d rows, the set has %lld points", nel->vec_len, want);
    return false;
  }
  for (int c = 0; c < nel->vec_num; ++c)
    if (nel->vec_type[c] != NI_FLOAT) {
      PLIV_SL_Err("Result column %d is not float", c);
      return false;
    }
  for (int d = 0; d < 2; ++d) {
    if (dset[d] == nullptr) continue;
    const NI_element *dn = dset[d]->dnel;
    if (dn == nullptr || dn->vec_num < nel->vec_num) {
      PLIV_SL_Err("Result has %d columns, dataset %d room for %d", nel->vec_num, d, dn != nullptr ? dn->vec_num : 0);
      return false;
    }
    for (int c = 0; c < nel->vec_num; ++c)
      if (dn->vec_type[c] != NI_FLOAT) {
        PLIV_SL_Err("Dataset %d column %d is not float", d, c);
        return false;
      }
  }
  // Check every row before writing any.
  for (int r = 0; r < nel->vec_len; ++r) {
    int dom = 0, node = 0;
    const long long idx = set->ivec != nullptr ? set->ivec[r] : r;
    if (!point_node(set, idx, &dom, &node)) continue;  // a grid point outside both domains
    if (dset[dom] == nullptr || node >= dset[dom]->dnel->vec_len) {
      PLIV_SL_Err("Set point %lld names node %d, outside its dataset", idx, node);
      return false;
    }
  }
  for (int r = 0; r < nel->vec_len; ++r) {
    int dom = 0, node = 0;
    const long long idx = set->ivec != nullptr ? set->ivec[r] : r;
    if (!point_node(set, idx, &dom, &node)) continue;
    for (int c = 0; c < nel->vec_num; ++c)
      static_cast<float *>(dset[dom]->dnel->vec[c])[node] = static_cast<const float *>(nel->vec[c])[r];
  }
  for (int d = 0; d < 2; ++d)
    if (dset[d] != nullptr) PLIV_UpdateDsetColRange(dset[d], -1);
  return true;
}

bool PLIV_GAVCOR_process_dataset(NI_element *nel) {
  static const char FuncName[] = {"PLIV_GAVCOR_process_dataset"};
  if (nel == nullptr || nel->vec_num < 2) {
    ERROR_message("badly formatted dataset from Gavelon!");
    return false;
  }
  if (nel->vec_num % 2) {
    PLIV_SLP_Err("Number of sub-bricks not multiple of two!");
    return false;
  }
  if (the_set == nullptr || !the_set->ready) {
    PLIV_SLP_Err(" ******* PLIV: *********\n  Gavelon sent data \n  but setup isn't ready!\n");
    return false;
  }
  PLIV_SurfaceObject *SO[2] = {nullptr, nullptr};
  if (!PLIV_GAVCOR_hooks().find_surfaces(the_set, SO)) {
    PLIV_SL_Err("Failed to find surfaces for gavset");
    return false;
  }
  PLIV_DSET *dset[2] = {nullptr, nullptr};
  if (!PLIV_GAVCOR_hooks().datasets(SO, the_set, nullptr, dset, nullptr)) {
    PLIV_SL_Err("Failed to find/create dsets for gavset");
    return false;
  }
  if (!PLIV_PopulateDsetsFromGAVCORnel(nel, the_set, dset)) {
    PLIV_SL_Err("Failed to populate. Not fun.");
    return false;
  }
  const char *seed = NI_get_attribute(nel, "boomerang_msg");
  std::string text = seed != nullptr ? seed : "seed_XXXX";
  if (text.size() > 297) text.resize(297);
  return PLIV_GAVCOR_hooks().show(SO, dset, text.c_str());
}

int PLIV_ORNU_gavcor_setref(PLIV_SurfaceObject *SO, int node) {
  static const char FuncName[] = {"PLIV_ORNU_gavcor_setref"};
  if (SO == nullptr) {
    PLIV_SL_Err("NULL input");
    return -1;
  }
  if (node < 0) return 0;
  if (!PLIV_GAVCOR_ready()) return -1;
  PLIV_SurfaceObject *S[2] = {nullptr, nullptr};
  if (!PLIV_GAVCOR_hooks().find_surfaces(the_set, S)) {
    PLIV_SL_Err("Failed to find surfaces for gavset");
    return -1;
  }
  auto related = [](const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b) {
    if (b == nullptr) return false;
    return PLIV_GAVCOR_hooks().is_related(a, b);
  };
  long long index;
  if (related(SO, S[0]) && node < the_set->nnode_domain[0]) {
    index = node;
  } else if (related(SO, S[1]) && node < the_set->nnode_domain[1]) {
    index = static_cast<long long>(node) + the_set->nnode_domain[0];
  } else {
    PLIV_SLP_Warn("Cannot change node to ijk");
    return -1;
  }
  const char *side = SO->Side == PLIV_LEFT ? "L" : SO->Side == PLIV_RIGHT ? "R" : "";
  if (the_set->ns == nullptr || NI_stream_goodcheck(the_set->ns, 1) < 1) {
    PLIV_SL_Note("Socket socks, toggling off connection");
    link_gone();
    return -1;
  }
  if (the_set->ivec != nullptr) {
    int lo = 0, hi = the_set->nivec - 1;
    bool found = false;
    while (lo <= hi && !found) {
      const int mid = (lo + hi) / 2;
      if (the_set->ivec[mid] == index)
        found = true;
      else if (the_set->ivec[mid] < index)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    if (!found) {
      WARNING_message("Gavelon set point not in mask from Gavelon");
      return 0;
    }
  }
  NI_element *el = NI_new_data_element("SETREF_ijk", 0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d%s", node, side);
  NI_set_attribute(el, "boomerang_msg", buf);
  std::snprintf(buf, sizeof buf, "%lld", index);
  NI_set_attribute(el, "index", buf);
  std::snprintf(buf, sizeof buf, "%g", the_set->seedrad);
  NI_set_attribute(el, "seedrad", buf);
  std::snprintf(buf, sizeof buf, "%d", the_set->ttestopcode);
  NI_set_attribute(el, "ttest_opcode", buf);
  const int nb = NI_write_element(the_set->ns, el, NI_TEXT_MODE);
  NI_free_element(el);
  if (nb <= 0) {
    ERROR_message("Gavelon connection has failed?!");
    // A write that fails finds the stream dead as the check would have.
    link_gone();
    return -1;
  }
  return 0;
}

char *PLIV_GAVSET_Info(const PLIV_GAVSET *set, int detail) {
  (void)detail;
  std::string s;
  if (set == nullptr) {
    s = "   GAVCORR-setup: NULL\n";
  } else {
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "   GAVCORR-setup:\n     ready: %d\n     ndset: %d %d, nvec: %d\n     ttestopcode: %d, vmul: %d\n"
                  "     seedrad: %f\n     ns: %p\n     session: %p, dset: %p (%s)\n     nds:%d, nvox: %d\n"
                  "     nivec: %d, ivec: %p\n     sdset_ID: %s, %s\n     nnode_domain: %d, %d\n"
                  "     nnode_mask: %d %d\n",
                  set->ready, set->ndset_A, set->ndset_B, set->nvec, set->ttestopcode, set->vmul, set->seedrad,
                  static_cast<void *>(set->ns), set->session, set->dset, set->dset != nullptr ? "" : "NULL", set->nds,
                  set->nvox, set->nivec, static_cast<void *>(set->ivec), set->sdset_ID[0], set->sdset_ID[1],
                  set->nnode_domain[0], set->nnode_domain[1], set->nnode_mask[0], set->nnode_mask[1]);
    s = buf;
  }
  return strdup(s.c_str());
}

void PLIV_Show_GAVSET(const PLIV_GAVSET *set, FILE *out) {
  char *s = PLIV_GAVSET_Info(set, 0);
  std::fprintf(out != nullptr ? out : stdout, "%s\n", s != nullptr ? s : "");
  std::free(s);
}
