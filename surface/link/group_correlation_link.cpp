/*
 * Keeps the record of one group-correlation link and moves data both ways over it. A set-up
 * element fills the record and readies the output datasets; after that, result elements are copied
 * into those datasets and shown, and a picked node is sent back as an index over both surfaces.
 * Sending a node and taking results both need the record marked ready, which a lost stream undoes
 * until another set-up succeeds. Surfaces, datasets and display are reached through a replaceable
 * table of hooks, whose defaults let the code run with no viewer.
 */
#include "surface/link/group_correlation_link.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/geometry_strings.h"
#include "dataset/series/series_vectors.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_write.h"
#include "runtime/messages.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/link/link_streams.h"
#include "surface/log/printed_reports.h"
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

// Initialised at compile time, so the table already holds callable functions before any start-up
// code runs. Installing hooks replaces the whole table, with the headless function wherever a
// member is null, which is why callers here never test a hook before calling it.
constinit PLIV_GAVCOR_HOOKS hooks = kHeadlessHooks;

PLIV_GAVSET *the_set = nullptr;
std::string set_target;  // the target name of the set's output datasets

// Releases what the record owns and zeroes the rest, but keeps the record itself, so pointers to
// it stay valid. The zeroing also clears the ready mark, the stream pointer and the dataset
// identifiers; a caller that still needs one of these must copy it out first.
void clear_set(PLIV_GAVSET *set) {
  std::free(set->ivec);
  std::free(set->target_labels);
  if (set->dset != nullptr) THD_free_dataset(set->dset);
  std::memset(set, 0, sizeof *set);
}

// A stream record that a close frees is dropped from the set, which then
// waits for a new set-up: kept, its pointer would be used after the free
// (a peer that restarts on the link gets a new stream record).
void stream_released(NI_stream ns) {
  if (the_set != nullptr && the_set->ns == ns) {
    the_set->ns = nullptr;
    the_set->ready = 0;
  }
}

// The link to the group-correlation program is dead: its stream (7) is no
// longer marked connected and the set waits for a new set-up.
void link_gone() {
  PLIV_link_fields()->Connected[7] = 0;
  if (the_set != nullptr) the_set->ready = 0;
}

}  // namespace

const PLIV_GAVCOR_HOOKS &PLIV_GAVCOR_hooks(void) { return hooks; }
void PLIV_install_GAVCOR_hooks(const PLIV_GAVCOR_HOOKS &h) { hooks = ORNU_with_defaults(h, kHeadlessHooks); }

PLIV_GAVSET *PLIV_GAVCOR_set(void) { return the_set; }

bool PLIV_GAVCOR_ready(void) { return the_set != nullptr && the_set->ready != 0; }

// Pointers handed out earlier by PLIV_GAVCOR_set dangle after this call. The target name is
// cleared with the record because it vouches for the identifiers stored there, so the next set-up
// starts with empty ones.
void PLIV_GAVCOR_free_set(void) {
  if (the_set == nullptr) return;
  clear_set(the_set);
  std::free(the_set);
  the_set = nullptr;
  set_target.clear();
}

bool PLIV_init_GAVSET_setup(PLIV_GAVSET *set, NI_stream ns, const NI_element *nel) {
  return PLIV_init_TELSET_setup(ns, const_cast<NI_element *>(nel), set, 0) == 1;
}

bool PLIV_GAVCOR_setup_func(NI_stream ns, NI_element *nel) {
  static const char FuncName[] = {"PLIV_GAVCOR_setup_func"};
  // A set that is ready ignores further set-up elements, even one with other contents or from
  // another stream. Only a lost link or a freed record lets a new one take effect.
  if (the_set != nullptr && the_set->ready) return true;
  if (the_set == nullptr && (the_set = static_cast<PLIV_GAVSET *>(std::calloc(1, sizeof(PLIV_GAVSET)))) == nullptr)
    return false;
  // Registered before the stream pointer is stored, so that a later close of the stream is
  // noticed.
  NI_stream_on_release(stream_released);
  const char *tn = NI_get_attribute(nel, "target_name");
  const std::string target = tn != nullptr && *tn ? tn : "GAVCorrelletto";
  // A set-up after the link was lost (its peer restarted) reuses the output
  // datasets of the same target name: created again under the same
  // identifiers they would be refused as already listed, and the new peer
  // would never be served.
  char kept_ids[2][50] = {};
  // The default name above means target is never empty, so an empty set_target, as in a first
  // set-up, cannot match and the identifiers stay blank. The copy has to be taken before clear_set
  // wipes them.
  if (target == set_target) std::memcpy(kept_ids, the_set->sdset_ID, sizeof kept_ids);
  clear_set(the_set);  // a set-up element fills the record afresh
  if (!PLIV_init_GAVSET_setup(the_set, ns, nel)) {
    PLIV_GAVCOR_free_set();
    return false;
  }
  std::memcpy(the_set->sdset_ID, kept_ids, sizeof kept_ids);
  PLIV_SurfaceObject *SO[2] = {nullptr, nullptr};
  // Failing here or at the datasets keeps the filled record but leaves it not ready, so the next
  // set-up element runs the whole step again.
  if (!PLIV_GAVCOR_hooks().find_surfaces(the_set, SO)) {
    PLIV_S_Err("Failed to find surfaces for gavset");
    return false;
  }
  PLIV_DSET *dset[2] = {nullptr, nullptr};
  if (!PLIV_GAVCOR_hooks().datasets(SO, the_set, target.c_str(), dset, nel)) {
    PLIV_S_Err("Failed to find/create dsets for gavset");
    return false;
  }
  // The name is recorded only once the datasets exist, as a later set-up with the same name relies
  // on their identifiers.
  set_target = target;
  the_set->ready = 1;
  return true;
}

bool PLIV_PopulateDsetsFromGAVCORnel(const NI_element *nel, const PLIV_GAVSET *set, PLIV_DSET *dset[2]) {
  return PLIV_PopulateDsetsFromTELVORnel(const_cast<NI_element *>(nel), const_cast<PLIV_GAVSET *>(set), dset) == 1;
}

bool PLIV_GAVCOR_process_dataset(NI_element *nel) {
  static const char FuncName[] = {"PLIV_GAVCOR_process_dataset"};
  if (nel == nullptr || nel->vec_num < 2) {
    ERROR_message("badly formatted dataset from Gavelon!");
    return false;
  }
  // Columns come in pairs, so 2 or 4 pass, 3 is refused here, and 0 or 1 was already refused
  // above.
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
    PLIV_S_Err("Failed to find surfaces for gavset");
    return false;
  }
  PLIV_DSET *dset[2] = {nullptr, nullptr};
  // The null target name asks for the datasets made at set-up; a result element does not create
  // new ones.
  if (!PLIV_GAVCOR_hooks().datasets(SO, the_set, nullptr, dset, nullptr)) {
    PLIV_S_Err("Failed to find/create dsets for gavset");
    return false;
  }
  if (!PLIV_PopulateDsetsFromGAVCORnel(nel, the_set, dset)) {
    PLIV_S_Err("Failed to populate. Not fun.");
    return false;
  }
  const char *seed = NI_get_attribute(nel, "boomerang_msg");
  std::string text = seed != nullptr ? seed : "seed_XXXX";
  // Limits the label, which comes from the peer, to 297 bytes before the display hook gets it.
  if (text.size() > 297) text.resize(297);
  return PLIV_GAVCOR_hooks().show(SO, dset, text.c_str());
}

int PLIV_ORNU_gavcor_setref(PLIV_SurfaceObject *SO, int node) {
  static const char FuncName[] = {"PLIV_ORNU_gavcor_setref"};
  if (SO == nullptr) {
    PLIV_S_Err("NULL input");
    return -1;
  }
  // Tested ahead of readiness, so a negative node counts as nothing to do even when there is no
  // set.
  if (node < 0) return 0;
  if (!PLIV_GAVCOR_ready()) return -1;
  PLIV_SurfaceObject *S[2] = {nullptr, nullptr};
  if (!PLIV_GAVCOR_hooks().find_surfaces(the_set, S)) {
    PLIV_S_Err("Failed to find surfaces for gavset");
    return -1;
  }
  // The second surface is null when the set has a single domain; answering false here keeps the
  // hook from receiving a null surface.
  auto related = [](const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b) {
    if (b == nullptr) return false;
    return PLIV_GAVCOR_hooks().is_related(a, b);
  };
  // Nodes of the second surface are numbered after those of the first. With domains of 100 and 120
  // nodes, node 5 on the first gives 5 and node 5 on the second gives 105, the largest index being
  // 219. The wide type keeps the sum from overflowing an int.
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
    PLIV_S_Note("Socket socks, toggling off connection");
    link_gone();
    return -1;
  }
  // A null ivec means there is no mask and every index may be sent. Otherwise ivec must be in
  // ascending order for the binary search, and the INT_MAX test comes first so that the cast
  // cannot change the index. A node outside the mask is skipped with a warning and returns 0,
  // since the link itself is still good.
  if (the_set->ivec != nullptr) {
    const bool found =
        index <= INT_MAX && bsearch_int_sorted(static_cast<int>(index), the_set->nivec, the_set->ivec) >= 0;
    if (!found) {
      WARNING_message("Gavelon set point not in mask from Gavelon");
      return 0;
    }
  }
  // The element has no data rows; everything travels in its attributes. The label joins node and
  // side, as in "5R", while "index" holds the combined number, 105 in the example above. Result
  // elements are read for a label under the same attribute name.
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
  // Freed before the result is examined, so both outcomes release it.
  NI_free_element(el);
  if (nb <= 0) {
    ERROR_message("Gavelon connection has failed?!");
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
                  set->ready, set->ndset[0], set->ndset[1], set->nvec, set->ttestopcode, set->vmul, set->seedrad,
                  static_cast<void *>(set->ns), set->session, static_cast<void *>(set->dset),
                  set->dset != nullptr ? "" : "NULL", set->nds, set->nvox, set->nivec, static_cast<void *>(set->ivec),
                  set->sdset_ID[0], set->sdset_ID[1], set->nnode_domain[0], set->nnode_domain[1], set->nnode_mask[0],
                  set->nnode_mask[1]);
    s = buf;
  }
  // The copy comes from strdup, so it must be released with free, as PLIV_Show_GAVSET does.
  return strdup(s.c_str());
}

void PLIV_Show_GAVSET(const PLIV_GAVSET *set, FILE *out) {
  char *s = PLIV_GAVSET_Info(set, 0);
  std::fprintf(out != nullptr ? out : stdout, "%s\n", s != nullptr ? s : "");
  std::free(s);
}
