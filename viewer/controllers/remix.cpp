/*
 * Flags an object's colours for remixing and then has the command engine redraw the viewers. The
 * object is first resolved to the one whose idcode carries the flag, and a one-command list is
 * then built and run. A failure before the list is built leaves nothing to release.
 */
#include "viewer/controllers/remix.h"

#include <cstdio>

#include "surface/datasets/object_type_names.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/graph_links.h"
#include "viewer/surface_viewer.h"

bool PLIV_Remixedisplay(void *ado) {
  static const char FuncName[] = {"PLIV_Remixedisplay"};
  if (ado == nullptr) {
    PLIV_S_Err("NULL object");
    return false;
  }
  void *A = ado;
  const int kind = PLIV_ADO_type(ado);
  switch (kind) {
    case SO_type:
    case VO_type:
    case GDSET_type:
    case TRACT_type:
    case MASK_type:
    case CDOM_type:
      break;
    case GRAPH_LINK_type:
      // A link is replaced by its graph dataset, since the flag goes by idcode. If none is found,
      // A is null and the idcode test below reports the failure.
      A = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      break;
    default:
      PLIV_S_Err("Not ready for type %s", PLIV_ObjectTypeCode2ObjectTypeName(kind));
      return false;
  }
  const char *id = A != nullptr ? PLIV_ADO_idcode(A) : nullptr;
  // The flag is set before the redraw is requested, so that the redraw finds it.
  if (id == nullptr || !PLIV_SetRemixFlag(id, PLIVg_SVv, PLIVg_N_SVv)) {
    PLIV_SLP_Err("Failed in PLIV_SetRemixFlag.");
    return false;
  }
  DList *list = PLIV_CreateList();
  EngineData *ed = PLIV_InitializeEngineListData(SE_RedisplayNow_AllVisible);
  if (list == nullptr || ed == nullptr ||
      PLIV_RegisterEngineListCommand(list, ed, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtTail, nullptr) ==
          nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    // The command data is freed here only when no list holds it; once registered it belongs to the
    // list, and freeing it would leave the list with a dangling pointer.
    if (ed != nullptr && (list == nullptr || list->size == 0)) PLIV_FreeEngineListData(ed);
  }
  if (list == nullptr || !PLIV_run_engine(&list)) {
    PLIV_EmptyDestroyList(list);
    PLIV_SLP_Err("Failed to redisplay.");
    return false;
  }
  return true;
}
