/*
 * Takes elements and groups that arrive on the link and routes them by name.
 * PLIV_process_ZARL_data tells the two kinds apart; elements are handled here or passed to the
 * installed viewer handlers, and a group with no handler of its own has its parts fed back through
 * the same entry point. Stream state such as connection and tracking marks lives in the shared
 * link fields, where slot 0 is closed on a farewell and slot 7 serves the group-correlation link.
 */
#include "surface/link/link_incoming.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/pliv_env.h"
#include "surface/link/group_correlation_link.h"
#include "surface/link/link_streams.h"
#include "surface/link/link_upcalls.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

int stream_of(const NI_element *nel) {
  return PLIV_which_stream_index(PLIV_link_fields(), NI_get_attribute(nel, "ni_stream_name"));
}

// Tests names one by one and returns at the first match. True means the element was dealt with,
// which includes some that are reported and then ignored; an unknown name is an error.
bool process_element(NI_element *nel, void *sv) {
  static const char FuncName[] = {"PLIV_process_ZARL_data"};
  PLIV_LinkFields *cf = PLIV_link_fields();
  const char *name = nel->name ? nel->name : "";
  if (std::strcmp(name, "CloseKillStream") == 0) {
    if (!PLIV_zarl_hangup(cf, NI_get_attribute(nel, "ni_stream_name"), 0, 1)) {
      PLIV_SL_Err("Failed in PLIV_zarl_hangup.\n");
      return false;
    }
    return true;
  }
  if (std::strcmp(name, "StartTracking") == 0 || std::strcmp(name, "StopTracking") == 0) {
    const int k = stream_of(nel);
    if (k < 0) {
      PLIV_SL_Err("Failed to find stream!\n");
      return false;
    }
    // The third letter separates the two names: "StopTracking" has 'o' there and "StartTracking"
    // has 'a'. It is enough only because the enclosing test admits no other name.
    if (name[2] == 'o') {  // "StopTracking"
      cf->TrackingId[k] = 0;
      return true;
    }
    const char *t = NI_get_attribute(nel, "Tracking_ID");
    // A missing identifier is accepted as the start of tracking. Text that is not a number reads
    // as 0 and is refused like any value but 1; the slot then keeps its former state, yet the
    // element counts as handled.
    if (t != nullptr && std::atoi(t) != 1) {
      PLIV_SL_Err("First tracking element is not 1.\n\nTracking ignored.\n");
      return true;
    }
    cf->TrackingId[k] = 1;
    return true;
  }
  if (std::strcmp(name, "underlay_array") == 0) {
    PLIV_S_Note("Have underlay array!");
    return true;
  }
  if (std::strcmp(name, "NewMesh_IJK") == 0) {
    PLIV_SL_Err("Element obsolete. Please use PLIV_SurfaceObject");
    return false;
  }
  if (std::strcmp(name, "PrepNewSurface") == 0) return PLIV_link_upcalls().zarl_handlers.PrepNewSurface(nel, sv);
  if (std::strcmp(name, "NewNode_XYZ") == 0) {
    PLIV_SL_Err("Obsolete element, please use PLIV_SurfaceObject element instead");
    return false;
  }
  if (std::strcmp(name, "Node_XYZ") == 0) return PLIV_link_upcalls().zarl_handlers.Node_XYZ(nel, sv);
  if (std::strcmp(name, "PLIV_irgba") == 0 || std::strcmp(name, "Node_RGBAb") == 0)
    return PLIV_link_upcalls().zarl_handlers.Node_Colors(nel, sv);
  // The slot's fields are reset before the engine runs, so the command it executes already finds
  // stream 0 closed. Trouble with that command is only printed, and the farewell still returns
  // true because the stream is down either way.
  if (std::strcmp(name, "AuRevoir") == 0) {
    cf->Connected[0] = 0;
    if (cf->OpenStream[0] != nullptr) NI_stream_close(cf->OpenStream[0]);
    cf->OpenStream[0] = nullptr;
    // The link's state follows its closed stream: not open, not tracking.
    cf->StreamFlags[0] = 0;
    cf->TrackingId[0] = 0;
    PLIV_S_Note("ORNU has bid us farewell");
    DList *list = PLIV_CreateList();
    EngineData *ed = list ? PLIV_InitializeEngineListData(SE_CloseStream4All) : nullptr;
    int zero = 0;
    if (ed == nullptr ||
        PLIV_RegisterEngineListCommand(list, ed, SEF_i, &zero, SES_Pliv, sv, false, SEI_AtHead, nullptr) == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
      // Reached with ed set only when registration failed, so the command data was made but never
      // joined the list and has to be freed separately.
      if (ed != nullptr) PLIV_FreeEngineListData(ed);
    } else if (!PLIV_run_engine(&list)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_Engine.\n\a", FuncName);
    }
    // The engine receives the address of list and may change it, hence the second null test before
    // destroying it.
    if (list != nullptr) PLIV_EmptyDestroyList(list);
    return true;
  }
  if (std::strcmp(name, "Gavelon_setup") == 0) {
    // The set-up remembers the stream of slot 7, the one later used to send node references. The
    // slot is marked connected only after success, and a repeated set-up for a ready set also
    // succeeds and simply marks it again.
    if (!PLIV_GAVCOR_setup_func(cf->OpenStream[7], nel)) {
      PLIV_S_Err("Catastropha!");
      return false;
    }
    cf->Connected[7] = 1;
    return true;
  }
  if (std::strcmp(name, "Gavelon_dataset") == 0) {
    if (!PLIV_GAVCOR_process_dataset(nel)) {
      PLIV_S_Err("Maledizione!");
      return false;
    }
    return true;
  }
  PLIV_S_Err("Unknown ZARL input: %s\n", name);
  return false;
}

// A group with a known name goes whole to its handler and its parts are not visited here. Any
// other group is treated as a container: a part that fails is reported, the remaining parts are
// still processed, and the result is true, also for an empty group.
bool process_group(NI_group *ngr, void *sv) {
  static const char FuncName[] = {"PLIV_process_ZARL_data"};
  const char *name = ngr->name ? ngr->name : "";
  if (std::strcmp(name, "PLIV_crosshair") == 0) return PLIV_link_upcalls().zarl_handlers.CrossHair(ngr, sv);
  if (std::strcmp(name, "SurfaceObject") == 0) return PLIV_link_upcalls().zarl_handlers.SurfaceObject(ngr, sv);
  if (std::strcmp(name, "EngineCommand") == 0) {
    // Checked before the handler sees the group, so a refused command has no effect. Once allowed,
    // the handler's own result is dropped and the group counts as handled.
    if (!PLIV_engine_command_allowed()) {
      PLIV_SL_Err("EngineCommand from a peer refused.\nSet PLIV_AllowEngineCommand to YES to allow it.");
      return false;
    }
    PLIV_link_upcalls().zarl_handlers.EngineCommand(ngr, sv);
    return true;
  }
  if (std::strcmp(name, "Segment_DO") == 0) return PLIV_link_upcalls().zarl_handlers.Segment_DO(ngr, sv);
  if (std::strcmp(name, "network") == 0) return PLIV_link_upcalls().zarl_handlers.Network(ngr, sv);
  if (std::strcmp(name, "IT.griddef") == 0) return PLIV_link_upcalls().zarl_handlers.TrackingGrid(ngr, sv);
  for (int ip = 0; ip < ngr->part_num; ip++) {
    void *part = ngr->part[ip];
    switch (NI_element_type(part)) {
      case NI_ELEMENT_TYPE:
        if (!PLIV_process_ZARL_data(part, sv))
          PLIV_S_Err("Failed in PLIV_process_ZARL_data for \n group %s's element %s\n", name,
                     static_cast<NI_element *>(part)->name ? static_cast<NI_element *>(part)->name : "");
        break;
      case NI_GROUP_TYPE:
        // A subgroup re-enters the dispatcher, so a group with a handler is recognised at any
        // depth of nesting.
        if (!PLIV_process_ZARL_data(part, sv))
          PLIV_S_Err("Failed in PLIV_process_ZARL_data for\n group %s's subgroup %s\n", name,
                     static_cast<NI_group *>(part)->name ? static_cast<NI_group *>(part)->name : "");
        break;
      default: PLIV_SL_Err("Don't know what to make of this group element\nignoring."); break;
    }
  }
  return true;
}
}  // namespace

// The environment is read on each call, and only the first letter counts: "YES" and "y" allow
// commands, while "1", an empty value or an unset variable refuse them.
bool PLIV_engine_command_allowed(void) {
  const char *v = std::getenv("PLIV_AllowEngineCommand");
  return v != nullptr && (v[0] == 'y' || v[0] == 'Y');
}

// A "~" stands for no value, just like a missing attribute. The surface's own identifier is
// preferred and the domain parent's is the fallback; null means neither is usable. The string is
// not copied here, so the caller must not free it.
const char *PLIV_zarl_surface_idcode(const void *nini) {
  const char *id = NI_get_attribute(nini, "surface_idcode");
  if (id == nullptr || std::strcmp(id, "~") == 0) id = NI_get_attribute(nini, "domain_parent_idcode");
  if (id == nullptr || std::strcmp(id, "~") == 0) return nullptr;
  return id;
}

// Stands in for a viewer handler: it names what arrived and returns false, so the sender's data is
// reported as not processed. Elements and groups keep their name in different structures, hence
// the type test before each cast.
bool PLIV_ZarlHandlerWithoutViewer(void *nini, void *) {
  static const char FuncName[] = {"PLIV_process_ZARL_data"};
  const char *name = nullptr;
  switch (NI_element_type(nini)) {
    case NI_ELEMENT_TYPE: name = static_cast<NI_element *>(nini)->name; break;
    case NI_GROUP_TYPE: name = static_cast<NI_group *>(nini)->name; break;
    default: break;
  }
  PLIV_S_Err("No viewer to receive %s: ignored.", name != nullptr ? name : "");
  return false;
}

bool PLIV_process_ZARL_data(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_process_ZARL_data"};
  // The type has to be known before the pointer is cast, since elements and groups have different
  // layouts. A type that is valid but neither of these falls through to the last message.
  const int tt = NI_element_type(nini);
  if (tt < 0) {
    std::fprintf(stderr, "Error %s: Should never have happened.\n", FuncName);
    return false;
  }
  if (tt == NI_ELEMENT_TYPE) return process_element(static_cast<NI_element *>(nini), sv);
  if (tt == NI_GROUP_TYPE) return process_group(static_cast<NI_group *>(nini), sv);
  std::fprintf(stderr, "Error %s: Not an element, nor a group. \nWhat the hell are you doing?\n", FuncName);
  return false;
}

bool PLIV_nel_stdout(NI_element *nel) {
  static const char FuncName[] = {"PLIV_nel_stdout"};
  NI_stream ns = NI_stream_open("fd:1", "w");
  if (ns == nullptr) {
    std::fprintf(stderr, "%s: Can't open fd:1\n", FuncName);
    return false;
  }
  // The element is written through its own stream on descriptor 1, past the buffer of stdout.
  // Flushing around the banner puts earlier output and the opening line ahead of the element's
  // text; without it they could appear after it.
  std::fflush(stdout);
  std::fprintf(stdout, "\n----------------------------nel stdout begin-------------------\n");
  std::fflush(stdout);
  const int nb = NI_write_element(ns, nel, NI_TEXT_MODE);
  std::fprintf(stdout, "----------------------------nel stdout end  -------------------\n");
  std::fflush(stdout);
  NI_stream_close(ns);
  return nb >= 0;  // not true whatever happened: a failed write would be reported as success
}
