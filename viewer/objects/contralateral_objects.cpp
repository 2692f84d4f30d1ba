/*
 * Finds partners across the two hemispheres, each lookup resting on a simpler one. An overlay
 * plane is traced through its dataset, and a dataset through the partner surface plus tests of
 * file name and column types; files of a directory go through the same name test. Surfaces are
 * matched on group, state and opposite side, and the first match in the vector wins. Two candidate
 * datasets or files give null instead of a choice.
 */
#include "viewer/objects/contralateral_objects.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/file_name_lists.h"
#include "runtime/parsed_names.h"
#include "runtime/program_lookup.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/dataset_relations.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/word_tests.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"

namespace {

// Set by the first warning about an undefined side and never cleared, so later calls of
// PLIV_Contralateral_SO return null silently in that case.
bool sides_warned = false;

// Keeps the text before the first "_LDPID_": "FuncOrnu_a.lh_LDPID_77" gives "FuncOrnu_a.lh", and a
// name without the tag comes back whole.
std::string before_ldpid(const char *nm) {
  const char *p = std::strstr(nm, "_LDPID_");
  return p != nullptr ? std::string(nm, p) : std::string(nm);
}

// May be null; PLIV_isContralateral_name refuses null, so a dataset without a file name matches
// nothing.
const char *file_attr(const PLIV_DSET *d) { return d->ngr != nullptr ? NI_get_attribute(d->ngr, "filename") : nullptr; }

// The single qualifying dataset of the common list for dset on the
// contralateral surface, or null; *SOc receives that surface (null when
// none).  *several tells two or more matched.
PLIV_DSET *contralateral_in_list(PLIV_DSET *dset, const PLIV_SurfaceObject *SO, const char *FuncName,
                                 PLIV_SurfaceObject **SOc, bool *several, bool *failed) {
  *SOc = nullptr;
  *several = false;
  *failed = false;
  // The dataset's domain surface is looked up only when the caller names none; a given SO is not
  // checked against it.
  if (SO == nullptr) {
    SO = static_cast<const PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(PLIV_sdset_idmdom(dset), PLIVg_DOv, PLIVg_N_DOv));
    if (SO == nullptr) {
      PLR_Err("Can't find dset's domain parent");
      *failed = true;
      return nullptr;
    }
  }
  PLIV_SurfaceObject *X = PLIV_Contralateral_SO(SO, PLIVg_DOv, PLIVg_N_DOv);
  if (X == nullptr) {
    *failed = true;
    return nullptr;
  }
  *SOc = X;
  DList *list = PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr;
  PLIV_DSET *found = nullptr;
  for (DListElmt *el = list != nullptr ? list->head : nullptr; el != nullptr; el = el->next) {
    auto *E = static_cast<PLIV_DSET *>(el->data);
    if (E == nullptr || !PLIV_isDsetRelated(E, X)) continue;
    if (!PLIV_isContralateral_name(file_attr(dset), file_attr(E))) continue;
    if (!PLIV_isSameDsetColTypes(dset, E)) continue;
    // The scan goes on after a first match, since only a second one shows that the pairing is
    // ambiguous. *SOc is already set by then, so *several tells the caller to withhold it.
    if (found != nullptr) {
      PLR_Warn("More than one dset matches\nReturning NULL");
      *several = true;
      return nullptr;
    }
    found = E;
  }
  return found;
}

}  // namespace

PLIV_SurfaceObject *PLIV_Contralateral_SO(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = "PLIV_Contralateral_SO";
  if (SO == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (SO->Group == nullptr) {
    PLR_Err("Need SO->Group");
    return nullptr;
  }
  int want = 0;
  if (SO->Side == PLIV_LEFT) {
    want = PLIV_RIGHT;
  } else if (SO->Side == PLIV_RIGHT) {
    want = PLIV_LEFT;
  } else {
    if (SO->Side <= 0 && !sides_warned) {
      PLR_Warn("%sSimilar warnings will be muted\n", PLIV_SIDES_UNCLEAR_NOTICE);
      sides_warned = true;
    }
    return nullptr;
  }
  if (dov == nullptr) return nullptr;
  for (int i = 0; i < N_dov; ++i) {
    if (!PLIV_isSO_G(dov[i], SO->Group)) continue;
    auto *X = static_cast<PLIV_SurfaceObject *>(dov[i].OP);
    // Both surfaces must have a State, and case counts: a left surface in state "inflated" pairs
    // with a right one in "inflated", not in "Inflated".
    if (X->Side != want || X->State == nullptr || SO->State == nullptr || std::strcmp(X->State, SO->State) != 0)
      continue;
    if (PLIV_isRelated_SO(X, SO, 1)) PLR_Warn("Unexpected surface pair with same localdomainparent.\nGood Luck To You");
    return X;
  }
  return nullptr;
}

bool PLIV_isContralateral_name(const char *nm1, const char *nm2) {
  if (nm1 == nullptr || nm2 == nullptr) return false;
  std::string a = nm1, b = nm2;
  // The tails are cut only when both names have both tags; otherwise they stay and count as part
  // of the difference.
  if (std::strstr(nm1, "FuncOrnu_") && std::strstr(nm2, "FuncOrnu_") && std::strstr(nm1, "_LDPID_") &&
      std::strstr(nm2, "_LDPID_")) {
    a = before_ldpid(nm1);
    b = before_ldpid(nm2);
  }
  char *d = PLIV_StringDiff(a.c_str(), b.c_str());
  if (d == nullptr) return false;
  // The difference is a heap text owned here, so it is copied and freed before the early returns
  // below.
  const std::string D = d;
  std::free(d);
  if (D.empty() || std::strchr("LRlr", D[0]) == nullptr) return false;
  if (D.size() == 1) return true;
  // D now has at least two characters and starts with a side letter. With this tag in both names a
  // prefix is enough, so "left_run1" passes; without it only the whole word does. "lh" fails
  // either way.
  if (std::strstr(nm1, "GRP_ICORR") && std::strstr(nm2, "GRP_ICORR"))
    return strncasecmp(D.c_str(), "left", 4) == 0 || strncasecmp(D.c_str(), "right", 5) == 0;
  return strcasecmp(D.c_str(), "left") == 0 || strcasecmp(D.c_str(), "right") == 0;
}

char *PLIV_Contralateral_file(const char *fname) {
  static const char FuncName[] = "PLIV_Contralateral_file";
  if (fname == nullptr) return nullptr;
  const char *cwd = PLIVg_CF != nullptr ? PLIVg_CF->cwd : nullptr;
  // Both parts live in rotating static buffers: copied at once.
  const std::string dir = PLIV_FnameGet(fname, "pa", cwd);
  const std::string fullname = PLIV_FnameGet(fname, "F", cwd);
  const char *full = fullname.c_str();
  THD_STRING_LIST *sl = !dir.empty() ? THD_get_all_files(dir.c_str(), 0) : nullptr;
  char *found = nullptr;
  if (sl != nullptr && !fullname.empty()) {
    for (int i = 0; i < sl->num; ++i) {
      if (sl->ar[i] == nullptr || !PLIV_isContralateral_name(sl->ar[i], full)) continue;
      if (found == nullptr) {
        found = PLIV_copy_string(sl->ar[i]);
        continue;
      }
      PLR_Warn("Found more than 1 contralateral candidates for %s\n%s and %s\n", full, found, sl->ar[i]);
      // A second match drops the first one's copy, and the break keeps a third file from being
      // taken as a new first match.
      std::free(found);
      found = nullptr;
      break;
    }
  }
  if (sl != nullptr) THD_destroy_string_list(sl);
  return found;
}

PLIV_DSET *PLIV_Contralateral_dset(PLIV_DSET *dset, const PLIV_SurfaceObject *SO, PLIV_SurfaceObject **SOcp) {
  static const char FuncName[] = "PLIV_Contralateral_dset";
  if (dset == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  PLIV_SurfaceObject *X = nullptr;
  bool several = false, failed = false;
  PLIV_DSET *found = contralateral_in_list(dset, SO, FuncName, &X, &several, &failed);
  // On these returns *SOcp is left untouched. When simply no dataset matched, the code goes on and
  // hands out the surface although the result is null.
  if (failed || several) return nullptr;
  if (SOcp != nullptr) *SOcp = X;
  return found;
}

PLIV_OVERLAYS *PLIV_Contralateral_overlay(PLIV_OVERLAYS *P, const PLIV_SurfaceObject *SO, PLIV_SurfaceObject **SOcp) {
  static const char FuncName[] = "PLIV_Contralateral_overlay";
  if (P == nullptr || P->dset_link == nullptr) {
    PLR_Err("NULL input (%p) or NULL dset_link (%p)", static_cast<void *>(P),
            P != nullptr ? static_cast<void *>(P->dset_link) : nullptr);
    return nullptr;
  }
  PLIV_SurfaceObject *X = nullptr;
  PLIV_DSET *other = PLIV_Contralateral_dset(P->dset_link, SO, &X);
  if (other == nullptr || X == nullptr) return nullptr;
  int ind = -1;
  PLIV_OVERLAYS *Q = PLIV_Fetch_OverlayPointerByDset(X, other, &ind);
  if (Q == nullptr) {
    PLR_Err("Failed oh failed to find overlay for contralateral dset");
    return nullptr;
  }
  // The plane is worked on through the other surface's controller: it is opened when it has no window yet.
  if (!PLIV_ADO_Cont_Window(X) && !PLIV_colour_upcalls().dset_load.open_controller(X)) {
    PLR_Err("Could not ensure controller is ready");
    // Clearing both makes this failure write null to *SOcp, unlike the earlier returns, which
    // leave it as the caller set it.
    Q = nullptr;
    X = nullptr;
  }
  if (SOcp != nullptr) *SOcp = X;
  return Q;
}
