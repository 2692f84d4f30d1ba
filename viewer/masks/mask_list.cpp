/*
 * Keeps the masks of the global object vector and the rows of the mask table in step. Masks are
 * made, registered and deleted in the vector, and the table is then filled again from it, one row
 * per visible mask in vector order below a title row tied to the shadow mask. The shadow is an
 * ordinary vector entry told apart by its type string, and is left out of listings unless asked
 * for. Geometry code reaches the masks through callbacks that PLIV_install_mask_services must
 * install first, and a change counter tells it when they have changed.
 */
#include "viewer/masks/mask_list.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/colour_strings.h"
#include "surface/colour/colour_listings.h"
#include "surface/datasets/object_type_names.h"
#include "surface/geometry/geometry_upcalls.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/mask_object_files.h"
#include "surface/objects/object_centre_range.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/engine/engine.h"
#include "viewer/masks/mask_digits.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_switches.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"

namespace {

// Goes up only when a mask is fully registered and never goes down on deletion, so the numbers in
// default labels are not handed out twice.
int g_made = 0;  // default masks made so far

// Counts every mask but the shadow. The list is built anew on each call, so an index given to
// visible_mask holds only until the vector changes.
int visible_mask_count() { return static_cast<int>(PLIV_MasksInVector(nullptr, 0, false).size()); }
PLIV_MaskDO *visible_mask(int i) {
  const std::vector<PLIV_MaskDO *> all = PLIV_MasksInVector(nullptr, 0, false);
  return (i >= 0 && i < static_cast<int>(all.size())) ? all[i] : nullptr;
}
int mask_state() { return (PLIVg_CF && PLIVg_CF->X) ? PLIVg_CF->X->MaskChangeCount : 0; }
// The message goes through "%s" so that a percent sign in it is not read as a format. The
// expression is then switched off.
void expression_off(const char *message) {
  static const char FuncName[] = {"PLIV_TractMasksIntersect"};
  PLIV_SLP_Err("%s", message ? message : "Mask expression failed");
  PLIV_Set_UseMaskEval(0, 0, 1);
}

// The object with the code, when it is a mask (another kind is no mask to read).
PLIV_MaskDO *mask_by_code(const char *idcode) {
  // Two lookups are needed: one gives the object, the other its place in the vector, where the
  // type can be checked before the cast.
  void *o = PLIV_whichADOg(idcode, PLIVg_DOv, PLIVg_N_DOv);
  const int i = o != nullptr ? PLIV_whichDO(idcode, PLIVg_DOv, PLIVg_N_DOv) : -1;
  return (i >= 0 && PLIVg_DOv[i].ObjectType == MASK_type) ? static_cast<PLIV_MaskDO *>(o) : nullptr;
}

// A table that already has n rows succeeds without a call to the window's hook.
bool resize(PLIV_TABLE_FIELD *TF, int n) {
  if (TF->N_Rows == n) return true;
  return PLIV_mask_window_hooks().resize_table(TF, n);
}

// One of 0..10 from a value in 0..1.
// Ends mask manipulation in the viewers that act on idcode.
void leave_manipulation(const char *idcode) {
  static const char FuncName[] = {"PLIV_DeleteMask"};
  for (int i = 0; i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    // Viewers with no object in mouse mode are skipped. A mode that cannot be set only warns, so
    // the deletion goes on.
    if (sv->MouseMode_ado_idcode_str && std::strcmp(sv->MouseMode_ado_idcode_str, idcode) == 0 &&
        !PLIV_SetMouseMode(sv, 2, nullptr))
      PLIV_SL_Warn("Mask manip mode could not be set");
  }
}

// Makes another row's object current when mdo is the controller's.
void move_current_away(PLIV_X_SurfCont *sc, PLIV_TABLE_FIELD *TF, const PLIV_MaskDO *mdo) {
  // Row 0 is tried first and normally holds the shadow's code, so the shadow usually becomes
  // current. Later rows are tried only when an earlier one has no code, is the mask itself, is not
  // found or cannot be made current.
  if (sc == nullptr || TF == nullptr || PLIV_SurfCont_GetcurDOp(sc) != mdo || TF->RowObjectIds == nullptr) return;
  for (int r = 0; r < TF->N_Rows; ++r) {
    const char *id = TF->RowObjectIds[r];
    if (id && std::strcmp(id, mdo->idcode_str) != 0) {
      void *other = PLIV_whichADOg(id, PLIVg_DOv, PLIVg_N_DOv);
      if (other && PLIV_SurfCont_SetcurDOp(sc, other)) return;
    }
  }
}

// A mask dropped on an object records that object and its datum as its
// parent, so that it follows the object (a pried hemisphere, say).
void record_mask_selection(void *mask, const char *idcode, int datum) {
  (void)PLIV_MDO_SetParent(static_cast<PLIV_MaskDO *>(mask), idcode, datum);
}

}  // namespace

// Each set of hooks is read, changed in its own fields and stored back. Installing a fresh
// structure instead would wipe the entries that other code has set.
void PLIV_install_mask_services(void) {
  PLIV_ViewerParts parts = PLIV_viewer_parts();
  parts.set_mask_selection = record_mask_selection;
  PLIV_install_viewer_parts(parts);
  PLIV_GeometryUpcalls u = PLIV_geometry_upcalls();
  u.tract_masks.N_masks = visible_mask_count;
  u.tract_masks.mask = visible_mask;
  u.tract_masks.mask_state = mask_state;
  u.tract_masks.expression_off = expression_off;
  u.tract_masks.find_mask = mask_by_code;
  PLIV_install_geometry_upcalls(u);
  PLIV_install_mask_expression_translation();
}


std::string PLIV_MaskFloatsText(const float *v, int n, int prec) {
  char buf[256] = {0};
  int err = 0;
  float copy[4] = {0, 0, 0, 0};
  for (int i = 0; i < n && i < 4; ++i) copy[i] = v[i];
  PLIV_floats_to_string(copy, n, 1.0f, buf, &err, ",", prec);
  return buf;
}

// Callers bump this after a change. The count reaches geometry code through mask_state, which
// reports 0 while there are no common fields.
void PLIV_MaskChanged(void) {
  if (PLIVg_CF && PLIVg_CF->X) ++PLIVg_CF->X->MaskChangeCount;
}

bool PLIV_MaskRedisplayAll(void) {
  static const char FuncName[] = {"PLIV_MaskRedisplayAll"};
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_Redisplay_AllVisible);
  if (list == nullptr || ED == nullptr ||
      PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr) ==
          nullptr) {
    if (ED) PLIV_FreeEngineListData(ED);
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    return false;
  }
  return PLIV_Engine(&list);
}

// The type string alone decides; the label "TheShadow" plays no part, and a null mask is no
// shadow.
bool PLIV_isShadowMask(const PLIV_MaskDO *mdo) {
  return mdo != nullptr && std::strcmp(mdo->mtype, PLIV_SHADOW_MASK_TYPE) == 0;
}

PLIV_X_SurfCont *PLIV_MaskCont(void) { return (PLIVg_CF && PLIVg_CF->X) ? PLIVg_CF->X->AllMaskCont : nullptr; }

PLIV_TABLE_FIELD *PLIV_MaskContTable(const char *name) {
  return PLIV_SurfCont_Table(PLIV_MaskCont(), name);
}

// A null dov means the global vector, and N is then ignored. The shadow, when wanted, goes to the
// front wherever it stands: m1, shadow, m2 gives shadow, m1, m2, or just m1, m2 without it. The
// pointers still belong to the vector.
std::vector<PLIV_MaskDO *> PLIV_MasksInVector(const PLIV_DO *dov, int N, bool with_shadow) {
  if (dov == nullptr) {
    dov = PLIVg_DOv;
    N = PLIVg_N_DOv;
  }
  std::vector<PLIV_MaskDO *> out;
  for (int i = 0; dov && i < N; ++i) {
    if (dov[i].ObjectType != MASK_type) continue;
    auto *m = static_cast<PLIV_MaskDO *>(dov[i].OP);
    if (!PLIV_isShadowMask(m))
      out.push_back(m);
    else if (with_shadow)
      out.insert(out.begin(), m);
  }
  return out;
}

// Unlike the listing functions, a null dov here finds nothing and does not fall back to the global
// vector.
PLIV_MaskDO *PLIV_findShadowMDOp_inDOv(const PLIV_DO *dov, int N, int *dov_id) {
  if (dov_id) *dov_id = -1;
  for (int i = 0; dov && i < N; ++i) {
    if (dov[i].ObjectType != MASK_type || !PLIV_isShadowMask(static_cast<PLIV_MaskDO *>(dov[i].OP))) continue;
    if (dov_id) *dov_id = i;
    return static_cast<PLIV_MaskDO *>(dov[i].OP);
  }
  return nullptr;
}

// The result is null when the vector holds no mask at all or the allocation fails. A vector with
// only the shadow gives an empty list, not null, when with_shadow is 0. The caller must handle
// both cases.
DList *PLIV_AssembleMasksList_inDOv(const PLIV_DO *dov, int N, int with_shadow) {
  if (dov == nullptr) {
    dov = PLIVg_DOv;
    N = PLIVg_N_DOv;
  }
  DList *list = nullptr;
  for (int i = 0; dov && i < N; ++i) {
    if (dov[i].ObjectType != MASK_type) continue;
    if (list == nullptr) {
      list = static_cast<DList *>(std::malloc(sizeof(DList)));
      if (list == nullptr) return nullptr;
      // No destroy function is set, so freeing the list leaves the masks alone.
      dlist_init(list, nullptr);
    }
    void *m = dov[i].OP;
    if (!PLIV_isShadowMask(static_cast<PLIV_MaskDO *>(m)))
      dlist_ins_next(list, list->tail, m);
    else if (with_shadow)
      dlist_ins_prev(list, list->head, m);
  }
  return list;
}

DList *PLIV_AssembleMasksList(int with_shadow) { return PLIV_AssembleMasksList_inDOv(nullptr, 0, with_shadow); }

// Finds the shadow or makes it on first use, and returns its index in the global vector, or -1
// with *place null on failure. Later calls find the same object, so one shadow serves the whole
// session.
int PLIV_ShadowMaskDO(PLIV_MaskDO **place) {
  static const char FuncName[] = {"PLIV_ShadowMaskDO"};
  if (place) *place = nullptr;
  int at = -1;
  if (PLIV_MaskDO *shadow = PLIV_findShadowMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &at)) {
    if (place) *place = shadow;
    return at;
  }
  PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(1, "TheShadow", "TheShadow", nullptr, 1);
  if (mdo == nullptr) {
    PLIV_SL_Err("Failed in PLIV_Allocate_MaskDO.");
    return -1;
  }
  // The type must be set before the mask joins the vector: it is what later searches recognise,
  // and without it the shadow would be listed as a visible mask.
  std::snprintf(mdo->mtype, sizeof mdo->mtype, "%s", PLIV_SHADOW_MASK_TYPE);
  if (!PLIV_AddMaskSaux(mdo)) {
    PLIV_SL_Err("Failed to add Mask Saux");
    PLIV_free_MaskDO(mdo);
    return -1;
  }
  if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, mdo, MASK_type, PLIV_LOCAL)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", FuncName);
    PLIV_free_MaskDO(mdo);
    return -1;
  }
  // The new object is taken to be the last entry. From here on the vector holds it, so a failed
  // registration must not free it.
  const int idx = PLIVg_N_DOv - 1;
  if (!PLIV_RegisterDO(idx, nullptr)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO.\n", FuncName);
    return -1;
  }
  if (place) *place = mdo;
  return idx;
}

// Makes a default sphere near a tract and returns its index, or -1. The first seven masks take a
// fixed colour and an offset from the tract's centre: with g_made 1 and a centre of 10,0,0 the
// mask is red and sits at 50,-65,-20.
int PLIV_NewSymMaskDO(void *tract) {
  static const char FuncName[] = {"PLIV_NewSymMaskDO"};
  static const float cols[7][4] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                   {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
  static const float offs[7][3] = {{0, 0, 0},      {40, -65, -20}, {-25, -65, -5}, {0, 35, 10},
                                   {60, -10, -40}, {20, -40, 10},  {-20, 40, -10}};
  char label[32], mtype[PLIV_MASK_TYPE_LENGTH] = {0};
  std::snprintf(label, sizeof label, "msk%d", g_made);
  PLIV_MaskDO *mdo = PLIV_SymMaskDO("sphere(0, 0, 0; 20, 20, 20)", mtype, label, 0);
  if (mdo == nullptr) {
    PLIV_SL_Err("Failed to create mask %s", label);
    return -1;
  }
  float cen[3] = {0, 0, 0};
  // Without a given tract any loaded one will do; with none at all the offsets count from the
  // origin.
  if (tract == nullptr) tract = PLIV_findanyTDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, nullptr);
  if (tract) PLIV_ADO_Center(tract, cen);
  const int n = g_made;
  if (n <= 6) {
    PLIV_Set_MaskDO_Color(mdo, cols[n], -1.0f);
    const float c[3] = {cen[0] + offs[n][0], cen[1] + offs[n][1], cen[2] + offs[n][2]};
    PLIV_Set_MaskDO_Cen(mdo, c);
  } else {
    float c[4] = {1, 1, 1, 1};
    // The eighth mask (n of 7) asks the colour map for entry 1. From there on no centre is set, so
    // the mask stays where its description puts it, at 0,0,0.
    PLIV_a_good_col("ROI_i256", n - 6, c);
    PLIV_Set_MaskDO_Color(mdo, c, -1.0f);
  }
  if (!PLIV_AccessorizeMDO(mdo)) {
    PLIV_SL_Err("No accessorizing");
    PLIV_free_MaskDO(mdo);
    return -1;
  }
  if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, mdo, MASK_type, PLIV_LOCAL)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", FuncName);
    PLIV_free_MaskDO(mdo);
    return -1;
  }
  const int idx = PLIVg_N_DOv - 1;
  if (!PLIV_RegisterDO(idx, nullptr)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO.\n", FuncName);
    return -1;
  }
  // Counted only now, so a failed attempt leaves its label, colour and place to the next one.
  ++g_made;
  return idx;
}

bool PLIV_InitMasksTable_row(PLIV_X_SurfCont *sc, PLIV_MaskDO *mdo, int row) {
  static const char FuncName[] = {"PLIV_InitMasksTable_row"};
  PLIV_TABLE_FIELD *TF = PLIV_SurfCont_Table(sc, "MaskTable");
  if (TF == nullptr || mdo == nullptr) return false;
  if (row < 0 || row >= TF->N_Rows) {
    PLIV_S_Err("Bad row index of %d", row);
    return false;
  }
  const int R = TF->N_Rows;
  if (TF->RowObjectIds) {
    std::free(TF->RowObjectIds[row]);
    // The table owns its copy of the code, so the row's code outlives the mask until the row is
    // filled again.
    TF->RowObjectIds[row] = ::strdup(mdo->idcode_str ? mdo->idcode_str : "");
  }
  if (row == 0) return true;  // the title row: only its object
  // Cells are stored column by column: with 3 rows, row 2 of column 4 is cell 2 + 4 * 3 = 14.
  // Columns the table does not have are skipped.
  auto cell = [&](int col, const std::string &text) {
    if (col < TF->N_Cols) PLIV_MaskTable_SetCellText(TF, row + col * R, text.c_str());
  };
  cell(0, "x");
  cell(1, mdo->varname);
  cell(2, PLIV_ADO_sLabel(mdo));
  if (strcasecmp(mdo->mtype, "ball") == 0 || strcasecmp(mdo->mtype, "sphere") == 0)
    cell(3, "sphere");
  else if (strcasecmp(mdo->mtype, "box") == 0 || strcasecmp(mdo->mtype, "cube") == 0)
    cell(3, "box");
  else
    PLIV_S_Err("Not ready for type %s, not here at least", mdo->mtype);
  // Centre, size and colour are read only when the mask has at least one object.
  if (mdo->N_obj >= 1) {
    cell(4, PLIV_MaskFloatsText(mdo->cen, 3, 4));
    cell(5, PLIV_MaskFloatsText(mdo->hdim, 3, 5));
    if (mdo->init_col) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%.1f,%.1f,%.1f,%.1f", mdo->init_col[0], mdo->init_col[1], mdo->init_col[2],
                    mdo->init_col[3]);
      cell(6, buf);
      cell(7, std::to_string(PLIV_UnitToDigit(mdo->init_col[3])));
    }
  }
  // These two come from the mask itself, so they are written whatever N_obj is.
  cell(8, std::to_string(PLIV_TransModeToDigit(mdo->trans)));
  cell(9, std::to_string(PLIV_UnitToDigit(mdo->dim)));
  return true;
}

bool PLIV_InitMasksTable(PLIV_X_SurfCont *sc) {
  static const char FuncName[] = {"PLIV_InitMasksTable"};
  PLIV_TABLE_FIELD *TF = PLIV_SurfCont_Table(sc, "MaskTable");
  if (TF == nullptr) return false;
  const std::vector<PLIV_MaskDO *> masks = PLIV_MasksInVector(nullptr, 0, false);
  // Resized before any row is filled, because PLIV_InitMasksTable_row refuses a row outside the
  // table. Two masks need 3 rows, the title row included.
  if (!resize(TF, static_cast<int>(masks.size()) + 1)) {
    PLIV_SL_Err("Failed to set table rows");
    return false;
  }
  if (masks.empty()) return true;  // only the title row
  PLIV_MaskDO *shadow = nullptr;
  // This may add the shadow to the vector. The list taken above holds mask pointers, not vector
  // positions, so it stays valid.
  if (PLIV_ShadowMaskDO(&shadow) < 0 || !PLIV_InitMasksTable_row(sc, shadow, 0)) {
    PLIV_S_Err("Failed to init row 0");
    return false;
  }
  for (size_t r = 0; r < masks.size(); ++r) {
    if (!PLIV_InitMasksTable_row(sc, masks[r], static_cast<int>(r) + 1)) {
      PLIV_S_Err("Failed to init row %d", static_cast<int>(r) + 1);
      return false;
    }
  }
  return true;
}

// A null or unknown code counts as already deleted and gives true; the code of another kind of
// object is refused. The mask is detached from the controller and the viewers before it leaves the
// vector, so that neither keeps pointing at it.
bool PLIV_DeleteMask(const char *idcode) {
  static const char FuncName[] = {"PLIV_DeleteMask"};
  if (idcode == nullptr) return true;
  void *ado = PLIV_whichADOg(idcode, PLIVg_DOv, PLIVg_N_DOv);
  if (ado == nullptr) return true;
  if (PLIV_ADO_type(ado) != MASK_type) {
    PLIV_S_Err("ADOid not for mask type");
    return false;
  }
  auto *mdo = static_cast<PLIV_MaskDO *>(ado);
  const std::string code = idcode;  // idcode may belong to the mask
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  PLIV_TABLE_FIELD *TF = PLIV_MaskContTable("MaskTable");
  const int row = PLIV_ObjectID_Row(TF, code.c_str());
  if (row >= 0 && TF->N_Rows >= 2) move_current_away(sc, TF, mdo);
  // Still current means no other row could take over, so the slot is emptied.
  if (sc && PLIV_SurfCont_GetcurDOp(sc) == mdo && sc->CurrentObjectSlot) sc->CurrentObjectSlot[0] = nullptr;
  leave_manipulation(code.c_str());
  PLIV_UnRegisterDO_idcode(code.c_str(), nullptr);
  bool removed = false;
  PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, mdo, 1, &removed);
  if (!removed) {
    PLIV_SL_Err("Failed to dump DO");
    return false;
  }
  if (TF && row >= 0) {
    // All rows are refilled, not just one removed: deleting row 2 of 4 leaves 3 rows, and the mask
    // of row 3 moves to row 2. Row numbers kept from before are no longer valid.
    if (!resize(TF, TF->N_Rows - 1) || !PLIV_InitMasksTable(sc)) {
      PLIV_SL_Err("Failed to delete table row");
      return false;
    }
  }
  // Bumped after the removal, so whoever sees the new count also finds the new list.
  PLIV_MaskChanged();
  return true;
}

// Deletes the visible masks with this label, or all of them when label is null. A mask that cannot
// be deleted is reported and the rest still go, so the result is true either way.
bool PLIV_DeleteAllMask(const char *label, PLIV_DO *dov, int N) {
  static const char FuncName[] = {"PLIV_DeleteAllMask"};
  // Codes are copied before the first deletion, since each deletion changes the vector and the
  // masks in it. PLIV_DeleteMask looks them up in the global vector, whatever dov was.
  std::vector<std::string> codes;
  for (PLIV_MaskDO *m : PLIV_MasksInVector(dov, N, false)) {
    if (label && std::strcmp(PLIV_ADO_sLabel(m), label) != 0) continue;
    if (m->idcode_str) codes.emplace_back(m->idcode_str);
  }
  for (const std::string &c : codes)
    if (!PLIV_DeleteMask(c.c_str())) PLIV_SL_Err("Failed to delete MDO");
  return true;
}
