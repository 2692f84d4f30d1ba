// A viewer engine command list under construction by the pointer-input
// code: commands are added with their fields (source: the viewer code,
// values copied), run, and whatever was not run is released with it.
#pragma once

#include "surface/log/command_lists.h"
#include "viewer/engine/engine.h"
#include "viewer/surface_viewer.h"

// One engine command list under construction; released unless run.
class PLIV_CommandList {
 public:
  PLIV_CommandList() : list_(PLIV_CreateList()) {}
  ~PLIV_CommandList() {
    if (list_) PLIV_EmptyDestroyList(list_);
  }
  PLIV_CommandList(const PLIV_CommandList &) = delete;
  PLIV_CommandList &operator=(const PLIV_CommandList &) = delete;

  // A new command with its first field at head (SEI_AtHead) or tail, from
  // source (the viewer code unless said); the element, or null (the record
  // is released).
  DListElmt *add(PLIV_SurfaceViewer *sv, int code, int fld, const void *val, int at, int source = SES_Pliv) {
    if (list_ == nullptr) return nullptr;
    EngineData *ED = PLIV_InitializeEngineListData(code);
    if (ED == nullptr) return nullptr;
    DListElmt *el = PLIV_RegisterEngineListCommand(list_, ED, fld, const_cast<void *>(val), source, sv, false, at,
                                                   nullptr);
    if (el == nullptr) PLIV_FreeEngineListData(ED);
    return el;
  }
  // A further field of the command held by el.
  bool into(PLIV_SurfaceViewer *sv, DListElmt *el, int fld, const void *val) {
    return el && PLIV_RegisterEngineListCommand(list_, static_cast<EngineData *>(el->data), fld,
                                                const_cast<void *>(val), SES_Pliv, sv, false, SEI_In, el) != nullptr;
  }
  // Runs what is queued; the list starts afresh.
  bool run() {
    const bool ok = PLIV_Engine(&list_);
    list_ = PLIV_CreateList();
    return ok;
  }

 private:
  DList *list_;
};

