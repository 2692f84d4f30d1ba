/*
 * Creates pick records, moves them into the picked object's auxiliary record, reads them back, and
 * describes a viewer's colour-id list as text. Store and read share one lookup, which turns object
 * type and primitive into the address of a slot, so both agree on where a pick lives. Storing
 * hands ownership to the object and releases the record held before; reading only lends it. For
 * graphs, storing first compares the old and new pick and may flush pick buffers through a
 * replaceable hook.
 */
#include "viewer/records/pick_result.h"

#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "runtime/text_buffer.h"
#include "runtime/trace.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/multi_domain_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/colour_ids.h"

PLIV_PICK_RESULT *PLIV_New_Pick_Result(PLIV_PICK_RESULT *PR) {
  // A new record comes zeroed, so the frees below act on null pointers; a record passed in must
  // hold null or heap pointers in those fields.
  if (PR == nullptr) PR = static_cast<PLIV_PICK_RESULT *>(std::calloc(1, sizeof(PLIV_PICK_RESULT)));
  if (PR == nullptr) return nullptr;
  PR->primitive_index = -1;
  PR->datum = -1;
  for (int64_t &v : PR->iAltSel) v = -1;
  for (double &v : PR->dAltSel) v = 0;
  std::free(PR->primitive);
  std::free(PR->ado_idcode_str);
  PR->primitive = PR->ado_idcode_str = nullptr;
  std::free(PR->evr);
  PR->evr = static_cast<PLIV_EventRecord *>(std::calloc(1, sizeof(PLIV_EventRecord)));
  // Without a last event evr stays all zero from calloc. Being a copy, it keeps the event of this
  // pick when LastEvent changes later.
  if (PR->evr != nullptr && PLIVg_CF != nullptr && PLIVg_CF->LastEvent != nullptr)
    std::memcpy(PR->evr, PLIVg_CF->LastEvent, sizeof(PLIV_EventRecord));
  return PR;
}

void PLIV_free_PickResult(PLIV_PICK_RESULT *PR) {
  if (PR == nullptr) return;
  std::free(PR->primitive);
  std::free(PR->ado_idcode_str);
  std::free(PR->dset_idcode_str);
  std::free(PR->evr);
  std::free(PR);
}

namespace {

enum class Use { store, get };

// The slot of the object's pick for that primitive; null after the
// messages of the store or the read.
PLIV_PICK_RESULT **pick_slot(void *ado, const char *primitive, Use use, const char *FuncName) {
  const int tp = PLIV_ADO_type(ado);
  void *saux = PLIV_ADO_Saux(ado);
  auto missing = [&]() -> PLIV_PICK_RESULT ** {
    if (use == Use::store) PLIV_S_Err("NULL Saux!!!, don't let that happen");
    return nullptr;
  };
  switch (tp) {
    case SO_type: return saux ? &static_cast<PLIV_SURF_AUX *>(saux)->PR : missing();
    case TRACT_type: return saux ? &static_cast<PLIV_TRACT_AUX *>(saux)->PR : missing();
    case CDOM_type: return saux ? &static_cast<PLIV_CIFTI_SAUX *>(saux)->PR : missing();
    case MASK_type:
      return saux ? reinterpret_cast<PLIV_PICK_RESULT **>(&static_cast<PLIV_MASK_SAUX *>(saux)->PR) : missing();
    case VO_type: {
      if (saux == nullptr) return missing();
      auto *V = static_cast<PLIV_VOL_AUX *>(saux);
      // A volume has two slots, so without a primitive a store cannot tell which one to fill.
      if (primitive == nullptr && use == Use::store) {
        PLIV_S_Err("NULL primitive not acceptable for VOs");
        return nullptr;
      }
      if (primitive != nullptr && std::strcmp(primitive, "voxel") == 0) return &V->PR;
      if (primitive != nullptr && std::strcmp(primitive, "cutplane") == 0) return &V->PRc;
      PLIV_S_Err("Bad primitive %s for VO", primitive ? primitive : "none");
      if (use == Use::store) {
        PLIV_S_Note("Who dunit?");
        DBG_print_stack(stderr);
      }
      return nullptr;
    }
    case ANY_DSET_type:  // a dataset record keeps the generic kind; graphs answer
    case GDSET_type:
    case MD_DSET_type:
    case GRAPH_LINK_type: {
      auto *G = PLIV_ADO_GSaux(ado);
      // A generic or multi-domain dataset without a graph record ends in the message at the
      // bottom, while a graph dataset or link without one counts as a missing auxiliary record.
      if (G == nullptr && tp != GDSET_type && tp != GRAPH_LINK_type) break;
      return G ? &G->PR : (use == Use::store ? missing() : nullptr);
    }
    default: break;
  }
  PLIV_S_Err("Note ready for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(tp));
  return nullptr;
}

}  // namespace

namespace {

bool no_pick_buffer(void *) { return false; }

constexpr PLIV_PickBufferHooks kHeadlessPickBuffers = {no_pick_buffer};
PLIV_PickBufferHooks g_pick_buffers = kHeadlessPickBuffers;

}  // namespace

const PLIV_PickBufferHooks &PLIV_pick_buffer_hooks(void) { return g_pick_buffers; }

void PLIV_install_pick_buffer_hooks(const PLIV_PickBufferHooks &hooks) {
  // Null members are replaced here, which lets the store call flush_pick_buffer without testing
  // it.
  g_pick_buffers = ORNU_with_defaults(hooks, kHeadlessPickBuffers);
}

bool PLIV_ADO_StorePickResult(void *ado, PLIV_PICK_RESULT **PRp) {
  static const char FuncName[] = "PLIV_ADO_StorePickResult";
  if (ado == nullptr || PRp == nullptr || *PRp == nullptr) return false;
  // The primitive is read from the record itself, so it must be filled in before storing into a
  // volume.
  PLIV_PICK_RESULT **slot = pick_slot(ado, (*PRp)->primitive, Use::store, FuncName);
  if (slot == nullptr) return false;
  const int tp = PLIV_ADO_type(ado);
  if (tp >= ANY_DSET_type && tp <= GRAPH_LINK_type && tp != TRACT_type && *slot != nullptr) {
    // The comparison has to come before the old record is released below. A negative datum stands
    // for a point, 0 or more for an edge.
    const PLIV_PICK_RESULT *old = *slot, *now = *PRp;
    // Signs, not a product below zero: a switch with edge 0 would keep the old pick buffer (stale colour ids).
    const bool flip = (old->datum < 0) != (now->datum < 0);
    // Two points both have datum -1, so iAltSel[0] tells them apart: going from 3 to 7 flushes, 3
    // to 3 does not. Going from edge 2 to edge 9 sets neither flag, and no flush is asked for.
    const bool other_point = now->datum == -1 && old->iAltSel[0] != now->iAltSel[0];
    if (flip || other_point) g_pick_buffers.flush_pick_buffer(PLIV_find_Dset_GLDO(PLIV_ADO_GraphDset(ado), "G3D", nullptr));
  }
  // A new graph pick shows only the picked point's connections again.
  if (tp == GDSET_type || tp == GRAPH_LINK_type || tp == ANY_DSET_type)
    if (PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(ado)) G->ShowAllConnections = 0;
  // Does nothing when the slot was empty. The new record then moves over, and clearing *PRp leaves
  // the object as its one holder.
  PLIV_free_PickResult(*slot);
  *slot = *PRp;
  *PRp = nullptr;
  return true;
}

PLIV_PICK_RESULT *PLIV_ADO_GetPickResult(void *ado, const char *primitive) {
  static const char FuncName[] = "PLIV_ADO_GetPickResult";
  if (ado == nullptr) return nullptr;
  PLIV_PICK_RESULT **slot = pick_slot(ado, primitive, Use::get, FuncName);
  // The object keeps ownership, so the pointer is good only until the next store into the same
  // slot.
  return slot ? *slot : nullptr;
}

char *PLIV_Pick_Colid_List_Info(DList *list) {
  // The fixed messages are heap copies too, so the caller can free the result without asking which
  // path produced it.
  if (list == nullptr) return strdup("NULL pick_colid_list");
  if (list->size == 0) return strdup("Empty pick_colid_list");
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  SS = PLIV_StringAppend_va(SS, "DO Pick List of %d elements\n", list->size);
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    auto *c = static_cast<PLIV_PICK_COLID_RANGE *>(el->data);
    if (c == nullptr) {
      SS = PLIV_StringAppend(SS, "   NULL element!");
      continue;
    }
    SS = PLIV_StringAppend_va(SS, "   DO %s, Primitive %s, [%ld to %ld]\n", c->Label ? c->Label : "(null)",
                              c->primitive ? c->primitive : "(null)", static_cast<long>(c->i0),
                              static_cast<long>(c->i1));
    // kind stays -1 if the lookup sets nothing, which leads to the default branch. It describes
    // the object found, while rt names the type recorded in the entry, so the two can differ.
    int kind = -1;
    void *ref = PLIV_Picked_reference_object(c, &kind);
    const char *rt = PLIV_ObjectTypeCode2ObjectTypeName(c->ref_do_type);
    const char *label = ref ? PLIV_ADO_sLabel(ref) : "(not found)";
    switch (kind) {
      case SO_type:
        SS = PLIV_StringAppend_va(SS, "     Reference object is a surface labeled %s (reference type %s)\n", label, rt);
        break;
      case ANY_DSET_type:
      case GDSET_type:
      case MD_DSET_type: {
        auto *d = static_cast<PLIV_DSET *>(ref);
        // The multi-domain kind is decided first, then the CIFTI test runs before the graph test,
        // so a dataset passing both is called CIFTI.
        const char *what = kind == MD_DSET_type   ? "Multi Domain"
                           : PLIV_isCIFTIDset(d)  ? "CIFTI"
                           : PLIV_isGraphDset(d)  ? "Graph"
                                                  : "Surface-based";
        SS = PLIV_StringAppend_va(SS, "     Reference object is a %s dataset labeled %s (reference type %s)\n", what,
                                  label, rt);
        break;
      }
      case TRACT_type:
        SS = PLIV_StringAppend_va(SS, "     Reference object is a tract object labeled %s (reference type %s)\n",
                                  label, rt);
        break;
      case GRAPH_LINK_type:
        SS = PLIV_StringAppend_va(SS, "     Reference object is a graph link labeled %s (reference type %s)\n", label,
                                  rt);
        break;
      case MASK_type:
        SS = PLIV_StringAppend_va(SS, "     Reference object is a mask object labeled %s (reference type %s)\n", label,
                                  rt);
        break;
      case CDOM_type:
        SS = PLIV_StringAppend_va(SS, "     Reference object is a CIFTI DO labeled %s (reference type %s)\n", label, rt);
        break;
      default: SS = PLIV_StringAppend(SS, "     Parent, not surface or dset.\n"); break;
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  char *s = SS->s;
  // Only the holder is freed; its text now belongs to the caller.
  std::free(SS);
  return s;
}
