/*
 * Makes, shares and releases controller records and maintains the object each one shows. Panel
 * fields are made and released through a replaceable table of hooks, g_parts, which starts with
 * do-nothing defaults so that records can exist without any window code. Creation fills a zeroed
 * record and hands a partly built one to the ordinary release routine when memory runs out. The
 * setter and getter of the shown object are a pair: a graph link is stored as its dataset plus a
 * variant, and the getter turns these back into a link.
 */
#include "viewer/objects/object_controller.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/string_join.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/report.h"
#include "surface/log/plain_report.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_variants.h"

// A name's position here is its slot in Tables, so reordering the names moves the fields:
// "SetRangeTable" is slot 0, "XhairTable" slot 5.
const char *const PLIV_SurfCont_TableNames[PLIV_N_CONT_TABLES] = {
    "SetRangeTable", "RangeTable", "MaskTable",        "MaskEvalTable", "MaskLenTable",
    "XhairTable",    "NodeTable",  "FaceTable",        "DataTable",     "LabelTable",
    "SetThrScaleTable", "SetClustTable", "ColPlaneLabelTable"};

namespace {

// Index of a table name in PLIV_SurfCont_TableNames.
int table_index(const char *name) {
  for (int i = 0; i < PLIV_N_CONT_TABLES; ++i)
    if (std::strcmp(PLIV_SurfCont_TableNames[i], name) == 0) return i;
  return -1;
}

}  // namespace

PLIV_TABLE_FIELD *PLIV_SurfCont_Table(PLIV_X_SurfCont *c, const char *name) {
  // The null test comes first because table_index passes the name straight to strcmp; a null or
  // unknown name ends as -1 and is turned away below.
  const int k = name != nullptr ? table_index(name) : -1;
  return c != nullptr && k >= 0 ? static_cast<PLIV_TABLE_FIELD *>(c->Tables[k]) : nullptr;
}

namespace {

// On unless the variable is set to anything but "yes".
bool on_unless_other(const char *var) {
  const char *v = std::getenv(var);
  return v == nullptr || strcasecmp(v, "yes") == 0;
}

// The full name, such as "VolCont->VR", is built in a local buffer that ends with this call, so a
// maker that keeps the name must copy it. Names beyond 63 characters are cut.
void *make_field(void *(*maker)(const char *), int do_type, const char *field) {
  char name[64];
  std::snprintf(name, sizeof name, "%s->%s", PLIV_do_type_2_contwname(do_type), field);
  return maker(name);
}

void *no_field(const char *) { return nullptr; }
void release_nothing(void *) {}
void *no_graph_link(void *, const char *) { return nullptr; }
void *no_dataset(void *) { return nullptr; }
bool no_remix(void *) { return true; }
bool no_dset_list(void *) { return false; }

// Initialised by position: the entries must follow the member order of PLIV_SurfContParts, and
// several neighbours share a signature, so a swap would still compile.
constexpr PLIV_SurfContParts kHeadlessParts = {no_field,        no_field,        no_field,        release_nothing,
                                               release_nothing, release_nothing, release_nothing, no_graph_link,
                                               no_dataset,      no_remix,        no_dset_list};
PLIV_SurfContParts g_parts = kHeadlessParts;

}  // namespace

const PLIV_SurfContParts &PLIV_surf_cont_parts(void) { return g_parts; }

void PLIV_install_surf_cont_parts(const PLIV_SurfContParts &parts) {
  // Replaces the whole record: a null member goes back to the headless default, not to the hook
  // installed before.
  g_parts = ORNU_with_defaults(parts, kHeadlessParts);
}

const char *PLIV_do_type_2_contwname(int do_type) {
  switch (do_type) {
    case SO_type: return "SurfCont";
    case VO_type: return "VolCont";
    case TRACT_type: return "TractCont";
    case GDSET_type:
    case GRAPH_LINK_type: return "GraphCont";
    case MASK_type: return "MaskCont";
    case CDOM_type: return "CIFTICont";
    default: return "Cont";
  }
}

PLIV_X_SurfCont *PLIV_CreateSurfContStruct(const char *owner, int do_type) {
  static const char FuncName[] = {"PLIV_CreateSurfContStruct"};
  // Zeroed memory matters: the release routine tests or frees each pointer, so those not yet set
  // must be null, and N_links starts at 0.
  auto *sc = static_cast<PLIV_X_SurfCont *>(std::calloc(1, sizeof(PLIV_X_SurfCont)));
  if (sc == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  sc->do_type = do_type;
  sc->LinkedPtrType = PLIV_LINKED_SURF_CONT;
  if (owner) std::snprintf(sc->owner_id, sizeof sc->owner_id, "%s", owner);
  bool ok = true;
  // The loop goes on after a failure so that one check at the end covers all the allocations.
  for (auto &f : sc->ArrowFields) {
    f = static_cast<PLIV_ARROW_TEXT_FIELD *>(std::calloc(1, sizeof(PLIV_ARROW_TEXT_FIELD)));
    ok = ok && f != nullptr;
  }
  // Order in which the fields are made, which differs from their slot order. Each name must also
  // stand in PLIV_SurfCont_TableNames, since the index found is used unchecked and -1 would write
  // outside Tables.
  static const char *const order[] = {"XhairTable", "MaskTable", "MaskEvalTable", "MaskLenTable", "SetRangeTable",
                                      "SetThrScaleTable", "RangeTable", "NodeTable", "FaceTable", "DataTable",
                                      "LabelTable", "ColPlaneLabelTable", "SetClustTable"};
  // A null field does not clear ok, because the headless makers return null for every field.
  for (const char *t : order) sc->Tables[table_index(t)] = make_field(g_parts.alloc_table, do_type, t);
  sc->Ax_slc = make_field(g_parts.alloc_slice, do_type, "Ax_slc");
  sc->Sa_slc = make_field(g_parts.alloc_slice, do_type, "Sa_slc");
  sc->Co_slc = make_field(g_parts.alloc_slice, do_type, "Co_slc");
  sc->VR = make_field(g_parts.alloc_vr, do_type, "VR");
  sc->ShowOneOnly = on_unless_other("PLIV_ShowOneOnly");
  sc->GraphHidden = on_unless_other("PLIV_GraphHidden");
  sc->CurrentObjectSlot = static_cast<void **>(std::calloc(1, sizeof(void *)));
  sc->CmapRender = static_cast<PLIV_CmapRender *>(std::calloc(1, sizeof(PLIV_CmapRender)));
  if (sc->CmapRender) sc->CmapRender->FOV = 28.07249f;
  sc->MaskLenMax = -1.0f;
  sc->DeleteMask_first = 1;
  sc->DeleteMask_row = -1;
  const int slots[PLIV_N_CONT_MODE_MENUS] = {6, 5, 4};
  for (int i = 0; i < PLIV_N_CONT_MODE_MENUS; ++i) {
    sc->ModeMenus[i] = PLIV_Alloc_MenuWidget(slots[i]);
    ok = ok && sc->ModeMenus[i] != nullptr;
  }
  if (!ok || sc->CurrentObjectSlot == nullptr || sc->CmapRender == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    // With no links the call below takes the full release path instead of merely dropping a link.
    sc->N_links = 0;
    PLIV_FreeSurfContStruct(sc);
    return nullptr;
  }
  return sc;
}

PLIV_X_SurfCont *PLIV_FreeSurfContStruct(PLIV_X_SurfCont *sc) {
  static const char FuncName[] = {"PLIV_FreeSurfContStruct"};
  if (sc == nullptr) return nullptr;
  // N_links counts links beyond the record itself: with 2 links, two calls only unlink and a third
  // frees the record.
  if (sc->N_links > 0) {
    PLIV_UnlinkFromPointer(sc);
    return nullptr;
  }
  for (auto &f : sc->ArrowFields) std::free(f);
  // Fields go back through the hooks in force now, so these must match the makers in force when
  // the record was created.
  for (void *t : sc->Tables)
    if (t) g_parts.free_table(t);
  for (void *f : {sc->Ax_slc, sc->Sa_slc, sc->Co_slc})
    if (f) g_parts.free_slice(f);
  if (sc->VR) g_parts.free_vr(sc->VR);
  if (sc->ChooserList) g_parts.free_list(sc->ChooserList);
  if (sc->Nelvost_TextShell) PLIV_SL_Warn("SurfCont->Nelvost_TextShell is not being freed");
  // Many menu slots are still null in a record without a window, so PLIV_Free_MenuWidget has to
  // accept null.
  for (auto &m : sc->PanelMenus) m = PLIV_Free_MenuWidget(m);
  for (auto &m : sc->ModeMenus) m = PLIV_Free_MenuWidget(m);
  for (PLIV_MENU_WIDGET **m : {&sc->SwitchCmapMenu, &sc->SwitchIntMenu, &sc->SwitchThrMenu, &sc->SwitchBrtMenu})
    *m = PLIV_Free_MenuWidget(*m);
  // Frees only the one-pointer slot; the object it points to belongs to others.
  std::free(sc->CurrentObjectSlot);
  std::free(sc->CurrentVariant);
  std::free(sc->CmapRender);
  std::free(sc);
  return nullptr;
}

PLIV_X_SurfCont *PLIV_GlobalMaskContStruct(const char *owner) {
  static const char FuncName[] = {"PLIV_GlobalMaskContStruct"};
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to create global mask controller struct", FuncName);
    return nullptr;
  }
  // Only the first successful call uses owner; later callers get the same record with its first
  // owner_id.
  if (PLIVg_CF->X->AllMaskCont == nullptr) {
    PLIVg_CF->X->AllMaskCont = PLIV_CreateSurfContStruct(owner, MASK_type);
    if (PLIVg_CF->X->AllMaskCont == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to create global mask controller struct", FuncName);
      return nullptr;
    }
  }
  return static_cast<PLIV_X_SurfCont *>(PLIV_LinkToPointer(PLIVg_CF->X->AllMaskCont));
}

void *PLIV_SurfCont_GetcurDOp(const PLIV_X_SurfCont *sc) {
  static const char FuncName[] = {"PLIV_SurfCont_GetcurDOp"};
  if (sc == nullptr || sc->CurrentObjectSlot == nullptr || sc->CurrentObjectSlot[0] == nullptr) return nullptr;
  void *op = sc->CurrentObjectSlot[0];
  switch (PLIV_ADO_type(op)) {
    // The slot holds the dataset, so the link is looked up anew on each call; the headless hook
    // finds none and the result is null.
    case GDSET_type: return g_parts.graph_link_of(op, sc->CurrentVariant);
    // The setter never stores a link, so one found here was written to the slot by other code.
    case GRAPH_LINK_type:
      PLR_Err("This should not be, See PLIV_SurfCont_SetcurDOp");
      return nullptr;
    default:
      return op;
  }
}

bool PLIV_SurfCont_SetcurDOp(PLIV_X_SurfCont *sc, void *DOp) {
  static const char FuncName[] = {"PLIV_SurfCont_SetcurDOp"};
  if (sc == nullptr || sc->CurrentObjectSlot == nullptr || DOp == nullptr) return false;
  const int t = PLIV_ADO_type(DOp);
  switch (t) {
    case SO_type:
    case VO_type:
    case TRACT_type:
    case MASK_type:
    case CDOM_type:
      // CurrentVariant keeps any earlier graph's value, which does no harm as the getter reads it
      // only for a graph dataset.
      sc->CurrentObjectSlot[0] = DOp;
      return true;
    case GDSET_type:
      PLR_Err("You should not set the current DOp to a DO that has\nambiguous rendering\n");
      return false;
    case GRAPH_LINK_type: {
      // Looked up before anything is written, so a failure leaves both slot and variant as they
      // were.
      void *dset = g_parts.dataset_of(DOp);
      // True here would report success with a null slot: the controller built next would hold no object.
      if (dset == nullptr) {
        PLR_Err("Graph link without its dataset");
        return false;
      }
      sc->CurrentObjectSlot[0] = dset;
      // Must change together with the slot: the getter passes both to graph_link_of, and an old
      // variant would ask for the wrong link.
      sc->CurrentVariant = PLIV_replace_string(sc->CurrentVariant, PLIV_ADO_variant(DOp));
      return true;
    }
    default:
      PLR_Warn("Not ready for the likes of %s\n", PLIV_ObjectTypeCode2ObjectTypeName(t));
      return false;
  }
}

const char *PLIV_ObjectKind_Label(const void *ado) {
  if (ado == nullptr) return "NULL";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return "Surface";
    case VO_type: return "Volume";
    case TRACT_type: return "Network";
    case GRAPH_LINK_type: return "Graph";
    case MASK_type: return "Mask";
    // Also reached by a bare graph dataset and a CIFTI domain; only a graph link is labelled
    // "Graph".
    default: return "Not set";
  }
}
