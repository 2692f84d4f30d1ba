/*
 * Records the on/off state of a drawing capability, switches it, and later puts the recorded state
 * back. The element carries the capability's name, which is turned into a numeric code before the
 * gl_state upcalls are used, and it keeps the current and the entry value both as an int and as
 * text. A save or init has to come before a revert, because the revert goes by the entry value
 * stored then.
 */
#include "surface/objects/gl_state_tracking.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/log/plain_report.h"
#include "surface/objects/object_upcalls.h"

namespace {

struct CapabilityName {
  const char *name;
  int code;
};
const CapabilityName kCapabilities[] = {
    {"GL_LIGHTING", 2896}, {"GL_POLYGON_STIPPLE", 2882}, {"GL_DEPTH_TEST", 2929}, {"GL_POLYGON_OFFSET_FILL", 32823}};

int capability_enabled(int code) { return PLIV_object_upcalls().gl_state.is_enabled(code) ? 1 : 0; }

void switch_capability(int code, int on) {
  if (on)
    PLIV_object_upcalls().gl_state.enable(code);
  else
    PLIV_object_upcalls().gl_state.disable(code);
}

void write_int(char *field, int v) { snprintf(field, PLIV_TRACK_TEXT, "%d", v); }

}  // namespace

int PLIV_GLState_Name2Code(const char *name) {
  if (!name) return -1;
  for (const CapabilityName &c : kCapabilities)
    if (!strcmp(c.name, name)) return c.code;
  return -2;
}

const char *PLIV_GLState_Code2Name(int code) {
  if (code == -1) return nullptr;
  for (const CapabilityName &c : kCapabilities)
    if (c.code == code) return c.name;
  return "unknown";
}

void PLIV_free_simple(void *ptr) { free(ptr); }

PLIV_StateTrackEl *PLIV_NewStateTrackEl(const char *name, const char *source) {
  static const char FuncName[] = {"PLIV_NewStateTrackEl"};
  if (!name) {
    PLR_Err("Nothing to do");
    return nullptr;
  }
  if (!source) source = "unknown";
  // The limit leaves room for the terminator: 31 characters and the null fill the 32-byte field,
  // so the strcpy calls below stay inside it.
  if (strlen(name) >= PLIV_TRACK_TEXT || strlen(source) >= PLIV_TRACK_TEXT) {
    PLR_Err("Name or source longer than %d characters", PLIV_TRACK_TEXT - 1);
    return nullptr;
  }
  auto *el = static_cast<PLIV_StateTrackEl *>(calloc(1, sizeof(PLIV_StateTrackEl)));
  if (!el) {
    PLR_Crit("Failed to allocate");
    return nullptr;
  }
  strcpy(el->name, name);
  strcpy(el->source, source);
  return el;
}

bool PLIV_SetTrackElVal(PLIV_StateTrackEl *el, void *val, const char *action) {
  static const char FuncName[] = {"PLIV_SetTrackElVal"};
  if (!el || !action) {
    PLR_Err("Nothing to do");
    return false;
  }
  char act = action[0];
  if (act != 'a' && act != 'i' && act != 'r' && act != 's') {
    PLR_Err("Bad act==%s\n", action);
    return false;
  }
  int code = PLIV_GLState_Name2Code(el->name);
  // A save runs this block and the next, so the entry state is read before val changes it; an init
  // only copies it to the current value.
  if (act == 's' || act == 'i') {
    el->i_init_val = capability_enabled(code);
    write_int(el->init_val, el->i_init_val);
    if (act == 'i') {
      el->i_val = el->i_init_val;
      write_int(el->val, el->i_val);
    }
  }
  if (act == 's' || act == 'a') {
    // The pointer is read as a number and not dereferenced: (void *)0 disables, any other value
    // enables.
    el->i_val = (reinterpret_cast<uintptr_t>(val) != 0) ? 1 : 0;
    write_int(el->val, el->i_val);
    switch_capability(code, el->i_val);
  }
  // Updating i_val after the switch makes a second revert do nothing.
  if (act == 'r' && el->i_val != el->i_init_val) {
    switch_capability(code, el->i_init_val);
    el->i_val = el->i_init_val;
    write_int(el->val, el->i_val);
  }
  return true;
}

PLIV_StateTrackEl *PLIV_FindStateTrackEl(const char *name, DList *list) {
  if (!name || !list) return nullptr;
  for (DListElmt *e = list->head; e; e = e->next) {
    auto *el = static_cast<PLIV_StateTrackEl *>(e->data);
    if (el && !strcmp(el->name, name)) return el;
  }
  return nullptr;
}
