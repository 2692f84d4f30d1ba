// The pick result: what one pointer selection hit (object, primitive,
// datum, position, the event), and its storage as the picked object's last
// pick in the object's auxiliary record.  Exactly one holder points to a
// record; it is handed over through the address of the holder's pointer.
//
//   PLIV_PICK_RESULT *PR = PLIV_New_Pick_Result(nullptr);
//   ... fill ado_idcode_str, primitive, datum ...
//   if (!PLIV_ADO_StorePickResult(ado, &PR)) PLIV_free_PickResult(PR);
#pragma once

#include <cstdint>

#include "runtime/upcall_scope.h"
#include "surface/log/lists.h"
#include "viewer/records/event_record.h"

struct PLIV_PICK_RESULT {
  char *ado_idcode_str;  // owned
  char *primitive;       // owned: "voxel", "cutplane", "segments", "balls", ...
  int64_t primitive_index;
  int64_t datum;
  int skip_same_datum;
  float pick_xyz[3];
  int64_t iAltSel[6];
  double dAltSel[4];
  char *dset_idcode_str;  // owned
  PLIV_EventRecord *evr;  // owned copy of the event of the pick
};
typedef struct PLIV_PICK_RESULT PLIV_PICK_RESULT;

// With null, a new record; else resets PR.  Indices -1, dAltSel 0, texts
// ado_idcode_str and primitive cleared, evr a fresh copy of PLIVg_CF's
// LastEvent (all zero without one); skip_same_datum, pick_xyz and
// dset_idcode_str are left.  Null when memory runs out.
PLIV_PICK_RESULT *PLIV_New_Pick_Result(PLIV_PICK_RESULT *PR);
// Frees the record and what it owns; null is ignored.
void PLIV_free_PickResult(PLIV_PICK_RESULT *PR);

// What picking needs of the drawing code.
typedef struct {
  // Flushes the pick buffers of the viewers showing ado.  Headless
  // default: there are none (false).
  bool (*flush_pick_buffer)(void *ado);
} PLIV_PickBufferHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_PickBufferHooks &PLIV_pick_buffer_hooks(void);
void PLIV_install_pick_buffer_hooks(const PLIV_PickBufferHooks &hooks);
using PLIV_PickBufferHooksScope =
    ORNU_UpcallScope<PLIV_PickBufferHooks, PLIV_pick_buffer_hooks, PLIV_install_pick_buffer_hooks>;

// Moves *PRp into the object's pick slot (releasing the record there) and
// clears *PRp; graph links store into their dataset, volumes by primitive
// ("voxel" or "cutplane").  False after a message, storing nothing, for
// null input, a missing auxiliary record, a bad volume primitive or a kind
// without slot.
bool PLIV_ADO_StorePickResult(void *ado, PLIV_PICK_RESULT **PRp);
// The record in the object's slot (the object keeps it), or null.
PLIV_PICK_RESULT *PLIV_ADO_GetPickResult(void *ado, const char *primitive);

// When a graph dataset's stored pick changes between an edge and a point,
// or between points, the pick buffers of the viewers showing the dataset
// are flushed through the viewer's pointer-input upcall (nothing without a
// display).

// A new text (caller frees) describing a viewer's pick colour-id list.
char *PLIV_Pick_Colid_List_Info(DList *pick_colid_list);
