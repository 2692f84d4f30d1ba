/*
 * Supplies two engine commands, one that loads a group of surfaces and sets up viewers for it, and
 * one that sets a viewer's focus object. Both take their arguments from the fields of the
 * EngineData and work on the global object and viewer vectors. A failure is reported and the
 * handler still returns PLIV_ENGINE_NEXT. After a successful load the handler queues further
 * commands on the list it was called from instead of redrawing itself.
 */
#include "viewer/session/group_commands.h"

#include <cstdio>

#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/setup/viewer_title.h"

namespace {

const char kName[] = "PLIV_Engine";

// Queues a command at the tail of the list. If registration fails the data is still held here and
// is freed before returning false.
bool append(DList *list, int code) {
  EngineData *ED = PLIV_InitializeEngineListData(code);
  if (ED != nullptr && PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Ornu, nullptr, false,
                                                      SEI_AtTail, nullptr) != nullptr)
    return true;
  if (ED != nullptr) PLIV_FreeEngineListData(ED);
  std::fprintf(stderr, "Error %s: Failed to register command\n", kName);
  return false;
}

PLIV_EngineStep load_group(DList *list, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "Load_Group";
  const int c = ED->CommandCode;
  // Six fields are read below, so each must be addressed to this command; otherwise a value meant
  // for another command could be taken as a file name or a viewer index.
  if (ED->cp_destination != c || ED->vp_destination != c || ED->iv15_destination != c || ED->i_destination != c ||
      ED->ip_destination != c || ED->f_destination != c) {
    std::fprintf(stderr, "Error %s: Data not destined correctly for %s (%d).\n%d %d %d %d %d %d\n", kName, name, c,
                 ED->cp_destination, ED->vp_destination, ED->iv15_destination, ED->i_destination, ED->ip_destination,
                 ED->f_destination);
    return PLIV_ENGINE_NEXT;
  }
  if (ED->i < 0 || ED->i > 15) {
    std::fprintf(stderr, "Error %s: %d viewers asked for; at most 15.\n", kName, ED->i);
    return PLIV_ENGINE_NEXT;
  }
  // Viewers are checked before anything is loaded, so a bad index leaves the objects untouched.
  // With two viewers, 0 and 1 pass and 2 is refused.
  for (int k = 0; k < ED->i; ++k)
    if (PLIVg_SVv == nullptr || ED->iv15[k] < 0 || ED->iv15[k] >= PLIVg_N_SVv) {
      std::fprintf(stderr, "Error %s: No viewer %d to set up.\n", kName, ED->iv15[k]);
      return PLIV_ENGINE_NEXT;
    }
  PLIV_SurfSpecFile spec{};
  // A file name in cp wins over a structure in ip. Only in the cp case are the spec's fields
  // allocated here, and own makes done() free them.
  const bool own = ED->cp != nullptr;
  if (own) {
    if (!PLIV_AllocSpecFields(&spec)) {
      PLIV_S_Err("Failed to initialize spec fields.");
      return PLIV_ENGINE_NEXT;
    }
    if (!PLIV_Read_SpecFile(ED->cp, &spec)) {
      std::fprintf(stderr, "Error %s: Error in PLIV_Read_SpecFile.\n", kName);
      PLIV_FreeSpecFields(&spec);
      return PLIV_ENGINE_NEXT;
    }
  } else if (ED->ip != nullptr) {
    // A plain assignment shares any pointers with the caller's structure, which is why this copy's
    // fields are not freed.
    spec = *reinterpret_cast<const PLIV_SurfSpecFile *>(ED->ip);
  } else {
    std::fprintf(stderr, "Error %s: Nothing in ip, nothing to do !\n", kName);
    return PLIV_ENGINE_NEXT;
  }
  auto done = [&] {
    if (own && !PLIV_FreeSpecFields(&spec)) PLIV_S_Err("Failed to free spec fields");
    return PLIV_ENGINE_NEXT;
  };
  if (spec.N_GroupCount > 1) {
    std::fprintf(stderr, "Error %s: One and only one group of surfaces is allowed at the moment (%d found).\n", kName,
                 spec.N_GroupCount);
    return done();
  }
  // A spec with no group skips loading and registration, but the viewers are still set up from the
  // objects already present.
  if (spec.N_GroupCount == 1) {
    // A nonzero f skips the loading; the group is still registered.
    if (ED->f == 0.0f && !PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, static_cast<const char *>(ED->vp), 0,
                                            PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr)) {
      std::fprintf(stderr, "Error %s: Failed to load the surfaces of the group.\n", kName);
      return done();
    }
    if (!PLIV_RegisterSpecGroup(PLIVg_CF, &spec)) {
      PLIV_S_Err("Failed to register group");
      if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, "Failed to register group", FuncName, 3, 1);
      return done();
    }
  }
  for (int k = 0; k < ED->i; ++k)
    if (!PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[ED->iv15[k]], 0)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_SetupSVforDOs function.\n", kName);
      return done();
    }
  // The home command must come before the redisplay, which is queued only if the first was
  // accepted.
  if (append(list, SE_Home_AllVisible)) append(list, SE_Redisplay_AllVisible);
  return done();
}

PLIV_EngineStep set_focus(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name) || sv == nullptr) return PLIV_ENGINE_NEXT;
  // -1 is accepted besides the valid object indices: with 3 objects the range is -1 to 2.
  if (ED->i < -1 || ED->i >= PLIVg_N_DOv) {
    std::fprintf(stderr, "Error %s: No object %d to focus on.\n", kName, ED->i);
    return PLIV_ENGINE_NEXT;
  }
  if (ED->i != sv->Focus_DO_ID) {
    sv->Focus_DO_ID = ED->i;
    PLIV_UpdateViewerTitle(sv);
  }
  return PLIV_ENGINE_NEXT;
}

}  // namespace

void PLIV_install_group_commands(void) {
  // Starts from the handlers the engine supplies and replaces two entries, so the rest of the
  // table goes back as it came.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_Load_Group] = load_group;
  commands.by_code[SE_SetSOinFocus] = set_focus;
  PLIV_install_engine_handlers(commands);
}
