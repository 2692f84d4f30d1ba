#include "viewer/view/transforms.h"

#include <cstdlib>
#include <cstring>

#include "runtime/ni_uniq.h"
#include "runtime/text_buffer.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_element_text.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/parent_report_lines.h"

namespace {

// Null until PLIVg_CF and its list exist; the lookups then report nothing found and PLIV_NewXform
// creates nothing.
DList *xform_list() { return PLIVg_CF != nullptr ? PLIVg_CF->XformList : nullptr; }

// Only the first n slots are in use, so n must be the matching count; returns -1 when no slot
// holds the code.
int find_slot(const char (*slots)[PLIV_XFORM_CODE_LENGTH], int n, const char *idcode) {
  for (int i = 0; i < n; ++i)
    if (std::strcmp(slots[i], idcode) == 0) return i;
  return -1;
}

// Returns the first transform in list order that has both this name and the code among its parents
// or children. iloc receives the slot index on a hit and is left untouched otherwise, so callers
// must test the returned pointer before reading it.
PLIV_Xform *find_by_slot(const char *name, const char *idcode, int *iloc, bool children) {
  DList *dl = xform_list();
  if (name == nullptr || idcode == nullptr || dl == nullptr) return nullptr;
  for (DListElmt *el = dl->head; el != nullptr; el = el->next) {
    auto *xf = static_cast<PLIV_Xform *>(el->data);
    if (xf == nullptr || std::strcmp(xf->name, name) != 0) continue;
    const int i = children ? find_slot(xf->children, xf->N_children, idcode)
                           : (xf->N_parents > 0 ? find_slot(xf->parents, xf->N_parents, idcode) : -1);
    if (i >= 0) {
      if (iloc != nullptr) *iloc = i;
      return xf;
    }
  }
  return nullptr;
}

void no_window(PLIV_Xform *) {}
void no_field(PLIV_ARROW_TEXT_FIELD *, bool) {}
// False means failure to PLIV_SetXformShowPreProc, so with this default a "Dot" transform that
// reaches the hook gets an error report, not a silent success.
bool no_preprocessed_copy(const char *, NI_element *) { return false; }

constexpr PLIV_TransformHooks kHeadlessTransforms = {no_window, no_window, no_window, no_field, no_preprocessed_copy};
// Starts out filled, so callers can use a hook without testing whether anything was installed.
PLIV_TransformHooks g_transform_hooks = kHeadlessTransforms;

}  // namespace

// xf must not be null. An existing window is raised, and on request initialised, only when the
// call does not come from the interface itself (fromgui 0); otherwise it is left alone.
void PLIV_ShowXformWindow(PLIV_Xform *xf, int fromgui, bool initialize) {
  const PLIV_TransformHooks &h = g_transform_hooks;
  if (xf->gui != nullptr) {
    if (fromgui == 0) {
      h.xform_raise_window(xf);
      if (initialize) h.xform_initialize_window(xf);
    }
    return;
  }
  h.xform_create_window(xf);
  // gui is tested again because the create hook may leave it null, as the headless one does.
  if (initialize && fromgui == 0 && xf->gui != nullptr) h.xform_initialize_window(xf);
}

// Returns a reference to the live table, so a caller that keeps it sees later installs.
const PLIV_TransformHooks &PLIV_transform_hooks(void) { return g_transform_hooks; }

void PLIV_install_transform_hooks(const PLIV_TransformHooks &hooks) {
  // The defaults are the headless hooks, not the current ones, so nothing from an earlier install
  // carries over.
  g_transform_hooks = ORNU_with_defaults(hooks, kHeadlessTransforms);
}

// Returns the new transform, already in the list, or null on any failure. The parent code must
// belong to a known surface or dataset.
PLIV_Xform *PLIV_NewXform(const char *name, const char *parent_idcode, const char *parent_domain) {
  static const char FuncName[] = "PLIV_NewXform";
  DList *dl = xform_list();
  if (name == nullptr || parent_idcode == nullptr || dl == nullptr) return nullptr;
  if (!PLIV_is_ID_4_SO(parent_idcode, nullptr) && !PLIV_is_ID_4_DSET(parent_idcode, nullptr)) {
    PLR_Err("Invalid parent_idcode");
    return nullptr;
  }
  if (PLIV_Find_XformByParent("Dot", parent_idcode, nullptr) != nullptr) {
    PLR_Err("An xform exists already");
    return nullptr;
  }
  // The zeroed memory matters: N_parents must be 0 before the first parent is added, and null
  // XformOpts and gui let PLIV_FreeXform clean up a half-built transform.
  auto *xf = static_cast<PLIV_Xform *>(std::calloc(1, sizeof(PLIV_Xform)));
  if (xf == nullptr) {
    PLR_Crit("Failed to allocate");
    return nullptr;
  }
  std::snprintf(xf->name, 127, "%s", name);  // 126 characters at most
  UNIQ_idcode_fill(xf->idcode_str);
  if (!PLIV_AddXformParent(xf, parent_idcode, parent_domain)) {
    PLR_Err("Failed to add parent");
    PLIV_FreeXform(xf);
    return nullptr;
  }
  xf->N_children = 0;
  xf->active = 0;
  xf->ShowPreProc = 0;
  xf->XformOpts = NI_new_group_element();
  NI_rename_group(xf->XformOpts, "XformOpts");
  xf->gui = nullptr;
  // Listing comes last, so the failure paths free an object that the list does not yet refer to.
  // Appending at the tail keeps creation order, and lookups therefore meet the oldest transform
  // first.
  if (dlist_ins_next(dl, dl->tail, xf) != 0) {
    PLR_Err("Failed to add xform to list");
    PLIV_FreeXform(xf);
    return nullptr;
  }
  return xf;
}

// Frees the transform with its options and interface, but does not unlink it from the transform
// list; a listed transform must be taken out by whoever frees it.
void PLIV_FreeXform(PLIV_Xform *xf) {
  if (xf == nullptr) return;
  if (xf->XformOpts != nullptr) NI_free_element(xf->XformOpts);
  if (xf->gui != nullptr) PLIV_FreeXformInterface(xf->gui);
  std::free(xf);
}

PLIV_XformInterface *PLIV_NewXformInterface(void) {
  auto *gui = static_cast<PLIV_XformInterface *>(std::calloc(1, sizeof(PLIV_XformInterface)));
  if (gui == nullptr) return nullptr;
  gui->AF0 = static_cast<PLIV_ARROW_TEXT_FIELD *>(std::calloc(1, sizeof(PLIV_ARROW_TEXT_FIELD)));
  gui->AF1 = static_cast<PLIV_ARROW_TEXT_FIELD *>(std::calloc(1, sizeof(PLIV_ARROW_TEXT_FIELD)));
  gui->AF2 = static_cast<PLIV_ARROW_TEXT_FIELD *>(std::calloc(1, sizeof(PLIV_ARROW_TEXT_FIELD)));
  // Fields that were not allocated are still null from calloc, so the common free routine handles
  // any partial failure.
  if (gui->AF0 == nullptr || gui->AF1 == nullptr || gui->AF2 == nullptr) {
    PLIV_FreeXformInterface(gui);
    return nullptr;
  }
  return gui;
}

void PLIV_FreeXformInterface(PLIV_XformInterface *gui) {
  if (gui == nullptr) return;
  std::free(gui->AF0);
  std::free(gui->AF1);
  std::free(gui->AF2);
  std::free(gui);
}

PLIV_Xform *PLIV_Find_XformByID(const char *idcode) {
  DList *dl = xform_list();
  if (idcode == nullptr || dl == nullptr) return nullptr;
  for (DListElmt *el = dl->head; el != nullptr; el = el->next) {
    auto *xf = static_cast<PLIV_Xform *>(el->data);
    if (xf != nullptr && std::strcmp(xf->idcode_str, idcode) == 0) return xf;
  }
  return nullptr;
}

PLIV_Xform *PLIV_Find_XformByParent(const char *name, const char *idcode, int *iloc) {
  return find_by_slot(name, idcode, iloc, false);
}

PLIV_Xform *PLIV_Find_XformByChild(const char *name, const char *idcode, int *iloc) {
  return find_by_slot(name, idcode, iloc, true);
}

// Looks at this one transform without consulting the list, so it also works while PLIV_NewXform is
// still building it.
bool PLIV_is_XformParent(const PLIV_Xform *xf, const char *idcode, int *iloc) {
  if (xf == nullptr || idcode == nullptr) return false;
  const int i = find_slot(xf->parents, xf->N_parents, idcode);
  if (i < 0) return false;
  if (iloc != nullptr) *iloc = i;
  return true;
}

bool PLIV_is_XformChild(const PLIV_Xform *xf, const char *idcode, int *iloc) {
  if (xf == nullptr || idcode == nullptr) return false;
  const int i = find_slot(xf->children, xf->N_children, idcode);
  if (i < 0) return false;
  if (iloc != nullptr) *iloc = i;
  return true;
}

// All checks come before the first write, so a refused parent leaves xf as it was. A code may
// appear only once among the parents.
bool PLIV_AddXformParent(PLIV_Xform *xf, const char *idcode, const char *domain) {
  static const char FuncName[] = "PLIV_AddXformParent";
  if (xf == nullptr || idcode == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  if (PLIV_is_XformParent(xf, idcode, nullptr)) {
    PLR_Err("Parent exists");
    return false;
  }
  if (xf->N_parents >= PLIV_XFORM_MAX_PARENTS) {
    PLR_Err("No room for more than %d parents", PLIV_XFORM_MAX_PARENTS);
    return false;
  }
  const char *dom = domain;
  PLIV_DSET *dset = nullptr;
  // A domain given by the caller wins. Without one, a dataset parent supplies its own, and a
  // parent that is not a dataset ends up with an empty string.
  if (dom == nullptr && PLIV_is_ID_4_DSET(idcode, &dset)) dom = PLIV_sdset_idmdom(dset);
  // A code of PLIV_XFORM_CODE_LENGTH - 1 characters just fits with its terminator. Longer ones are
  // refused, not cut, because find_slot compares whole strings and a shortened code would no
  // longer match.
  if (std::strlen(idcode) >= PLIV_XFORM_CODE_LENGTH || (dom != nullptr && std::strlen(dom) >= PLIV_XFORM_CODE_LENGTH)) {
    PLR_Err("Identifier code too long (at most %d characters)", PLIV_XFORM_CODE_LENGTH - 1);
    return false;
  }
  // parents and parent_domains run in parallel: slot i of one belongs to slot i of the other.
  // N_parents is both the count and the next free slot, so it is raised only after both are
  // filled.
  std::snprintf(xf->parents[xf->N_parents], PLIV_XFORM_CODE_LENGTH, "%s", idcode);
  std::snprintf(xf->parent_domains[xf->N_parents], PLIV_XFORM_CODE_LENGTH, "%s", dom != nullptr ? dom : "");
  ++xf->N_parents;
  return true;
}

// Follows the same check-then-write order as PLIV_AddXformParent, but children carry no domain and
// the code need not belong to a known object.
bool PLIV_AddXformChild(PLIV_Xform *xf, const char *idcode) {
  static const char FuncName[] = "PLIV_AddXformChild";
  if (xf == nullptr || idcode == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  if (PLIV_is_XformChild(xf, idcode, nullptr)) {
    PLR_Err("Child exists");
    return false;
  }
  if (xf->N_children >= PLIV_XFORM_MAX_CHILDREN) {
    PLR_Err("No room for more than %d children", PLIV_XFORM_MAX_CHILDREN);
    return false;
  }
  if (std::strlen(idcode) >= PLIV_XFORM_CODE_LENGTH) {
    PLR_Err("Identifier code too long (at most %d characters)", PLIV_XFORM_CODE_LENGTH - 1);
    return false;
  }
  std::snprintf(xf->children[xf->N_children], PLIV_XFORM_CODE_LENGTH, "%s", idcode);
  ++xf->N_children;
  return true;
}

bool PLIV_SetXformShowPreProc(PLIV_Xform *xf, int ShowPreProc, int fromgui) {
  static const char FuncName[] = "PLIV_SetXformShowPreProc";
  if (xf == nullptr) return false;
  // The flag is stored and the window shown before anything can fail, so a false return does not
  // mean the flag was left unchanged.
  xf->ShowPreProc = ShowPreProc;
  PLIV_ShowXformWindow(xf, fromgui, true);
  // Without a callback list there is nothing to preprocess for, and storing the flag counts as
  // success for a transform of any name.
  if (PLIVg_CF == nullptr || PLIVg_CF->CallbackList == nullptr) return true;
  if (std::strcmp(xf->name, "Dot") != 0) {
    PLR_Err("Don't know how to do this for %s\n", xf->name);
    return false;
  }
  NI_element *dotopts = xf->XformOpts != nullptr ? PLIV_FindNgrNamedElement(xf->XformOpts, "dotopts") : nullptr;
  if (dotopts == nullptr) {
    PLR_Err("dotopt not found");
    return false;
  }
  // Stops at the first parent that is not a dataset or whose preprocessing fails; parents before
  // it have already been processed and are not rolled back. With no parents the loop is skipped
  // and the call succeeds.
  for (int i = 0; i < xf->N_parents; ++i) {
    if (!PLIV_is_ID_4_DSET(xf->parents[i], nullptr)) {
      PLR_Err("Parent not found");
      return false;
    }
    if (!g_transform_hooks.dot_preprocess(xf->parents[i], dotopts)) {
      PLR_Err("PreProcParent not found");
      return false;
    }
  }
  return true;
}

// Returns a heap string that the caller must free, or null if the text could not be built. A null
// list is not an error and yields a one-line text.
char *PLIV_Xforms_Info(DList *dl, int detail) {
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (SS == nullptr) return nullptr;
  if (dl == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL Overlay Xforms List\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "%d Overlay Xforms in list.\n", dl->size);
    // Each append may hand back a new pointer or null, so SS is reassigned every time and the
    // loops stop once it is null.
    for (DListElmt *el = dl->head; el != nullptr && SS != nullptr; el = el->next) {
      auto *xf = static_cast<PLIV_Xform *>(el->data);
      if (xf == nullptr) continue;
      SS = PLIV_StringAppend_va(SS, "Xform name: %s, id: %s\n           active (1=Y, -1=N): %d\n", xf->name,
                                xf->idcode_str, xf->active);
      for (int i = 0; i < xf->N_parents && SS != nullptr; ++i) {
        SS = PLIV_StringAppend_va(SS, "  parent %d:  %s\n", i, xf->parents[i]);
        SS = PLIV_append_kind_line(SS, xf->parents[i]);
        SS = PLIV_append_domain_line(SS, xf->parent_domains[i]);
      }
      for (int i = 0; i < xf->N_children && SS != nullptr; ++i) {
        SS = PLIV_StringAppend_va(SS, "  child %d:  %s\n", i, xf->children[i]);
        SS = PLIV_append_kind_line(SS, xf->children[i]);
      }
      if (xf->XformOpts != nullptr) {
        char *t = PLIV_NI_nel_Info(xf->XformOpts, detail);
        // An empty string stands in for a null description, since passing null to %s is undefined.
        SS = PLIV_StringAppend_va(SS, "  XformOpts is:\n%s\n", t != nullptr ? t : "");
        std::free(t);
      } else {
        SS = PLIV_StringAppend(SS, "  XformOpts is NULL");
      }
      SS = PLIV_StringAppend(SS, xf->gui != nullptr ? "     GUI is not null" : "     GUI is null");
      SS = PLIV_StringAppend(SS, "\n");
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  // The text outlives its wrapper: the pointer is taken out before SS is freed, and ownership
  // passes to the caller.
  char *s = SS->s;
  std::free(SS);
  return s;
}

void PLIV_Show_Xforms(DList *dl, FILE *out, int detail) {
  static const char FuncName[] = "PLIV_Show_Xforms";
  char *s = PLIV_Xforms_Info(dl, detail);
  if (s == nullptr) {
    PLIV_SL_Err("Failed in PLIV_Xforms_Info");
    return;
  }
  // A null out means standard output. The text is printed with fputs, so percent signs in names or
  // options are not read as formats.
  std::fputs(s, out != nullptr ? out : stdout);
  std::free(s);
}
