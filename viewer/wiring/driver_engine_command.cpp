/*
 * Turns a driver's markup group into work for the viewer: it checks the group name and command
 * code, applies the group's environment settings, finds a viewer and then an object, and fills a
 * command list that the engine runs last. The order matters, because the object lookup can fall
 * back on the focus of the viewer found before it. Environment settings stay in force even when a
 * later step fails. Some commands do part or all of their work while the switch runs, before the
 * engine gets the list, and one ends the process instead.
 */
#include "viewer/wiring/driver_engine_command.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/files/mri_read_1D.h"
#include "markup/ni_element.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "runtime/port_offset.h"
#include "runtime/whole_file_read.h"
#include "surface/link/link_incoming.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/log/command_lists.h"
#include "surface/log/link_command_codes.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/common_fields.h"
#include "viewer/engine/driver_commands.h"
#include "viewer/engine/engine.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/session/object_loading.h"
#include "viewer/session/visual_state_file.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/surface_viewer.h"

namespace {

const char *attr(NI_group *ngr, const char *name) { return NI_get_attribute(ngr, name); }

// The order of the names is their precedence: a group carrying both SO_idcode and ADO_idcode is
// resolved by SO_idcode.
const char *first_attr(NI_group *ngr, const char *a, const char *b, const char *c) {
  for (const char *n : {a, b, c})
    if (const char *v = attr(ngr, n)) return v;
  return nullptr;
}

// Accepts a letter or underscore followed by letters, digits or underscores: "A_1" passes, "1A"
// and "A-1" do not, and an empty string fails on its first character. The casts are needed because
// the ctype calls are undefined for negative char values.
bool plain_env_name(const char *s) {
  if (s == nullptr || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (; *s; ++s)
    if (!(std::isalnum(static_cast<unsigned char>(*s)) || *s == '_')) return false;
  return true;
}

// The ENV.%d settings, consecutive from 0.
void apply_environment(const char *FuncName, NI_group *ngr) {
  // The first missing number ends the loop, so with ENV.0 and ENV.2 given, only ENV.0 is looked
  // at.
  for (int k = 0;; ++k) {
    const std::string name = "ENV." + std::to_string(k);
    const char *v = attr(ngr, name.c_str());
    if (v == nullptr) break;
    // Asked for each setting, so every refused one is named in a message; the command itself still
    // goes on.
    if (!PLIV_engine_command_allowed()) {
      PLIV_S_Err("Environment setting %s from a driver refused.\nSet PLIV_AllowEngineCommand to YES to allow it.",
                 name.c_str());
      continue;
    }
    char lhs[64] = "", rhs[256] = "";
    // The buffers hold 64 + 256 = 320 bytes together, so a value of 320 characters or more is
    // turned down before parsing. The parser also gets each buffer's own size.
    const bool fits = std::strlen(v) < sizeof lhs + sizeof rhs;
    if (!fits || !PLIV_ParseLHS_RHS(v, lhs, sizeof lhs, rhs, sizeof rhs) || !plain_env_name(lhs)) {
      PLIV_S_Err("Failed to parse %s: %s\n", name.c_str(), v);
      continue;
    }
    // The last argument makes the new value replace one already in the process environment.
    if (setenv(lhs, rhs, 1) != 0) PLIV_S_Err("Failed to parse %s: %s\n", name.c_str(), v);
  }
}

// The target viewer by "SV_id"; null after the message.
PLIV_SurfaceViewer *target_viewer(const char *FuncName, NI_group *ngr) {
  const char *id = attr(ngr, "SV_id");
  int i = 0;
  // Without an SV_id the index stays 0, which is the first viewer.
  if (id != nullptr) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(id[0])));
    // Letters count from 'a' in either case, so "B" and "b" give index 1, as does the number "1".
    if (c >= 'a' && c - 'a' <= PLIVg_N_SVv)
      i = c - 'a';
    else
      i = std::atoi(id);
  }
  // The index one past the viewers names the next free slot; with every slot in use it names none.
  if (i < 0 || i > PLIVg_N_SVv || (i == PLIVg_N_SVv && PLIVg_N_SVv >= PLIV_MAX_SURF_VIEWERS)) {
    PLIV_S_Err("Bad SV_id of %s\n", id ? id : "(null)");
    return nullptr;
  }
  // With two viewers, index 2 can pass the range check as the next free slot, but it has no viewer
  // yet and ends up null here. A viewer whose top-level widget is not made yet gets the same
  // message.
  PLIV_SurfaceViewer *sv = i < PLIVg_N_SVv && PLIVg_SVv != nullptr ? &PLIVg_SVv[i] : nullptr;
  if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) {
    PLIV_S_Err("Viewer %s must first be created with a separate -com command.\n", id ? id : "A");
    return nullptr;
  }
  return sv;
}

// An identifier wins over a label, and a label over the defaults. Something named but not found is
// an error and never falls back to another object, so a command cannot land on an object the
// driver did not mean.
void *target_object(const char *FuncName, NI_group *ngr, PLIV_SurfaceViewer *sv) {
  const char *id = first_attr(ngr, "SO_idcode", "DO_idcode", "ADO_idcode");
  const char *label = first_attr(ngr, "SO_label", "DO_label", "ADO_label");
  void *ado = nullptr;
  if (id != nullptr) {
    ado = PLIV_whichADOg(id, PLIVg_DOv, PLIVg_N_DOv);
    if (ado == nullptr) {
      PLIV_S_Err("DO with id %s not found.\n", id);
      return nullptr;
    }
    // When both are given, the label only serves as a check on the object found by identifier.
    if (label != nullptr && std::strcmp(label, PLIV_ADO_sLabel(ado)) != 0) {
      PLIV_S_Err("Conflict between id %s (%s) and label (%s)", PLIV_ADO_idcode(ado), PLIV_ADO_sLabel(ado), label);
      return nullptr;
    }
    return ado;
  }
  if (label != nullptr) {
    const char *lid = PLIV_find_ADOidcode_from_label(label, PLIVg_DOv, PLIVg_N_DOv);
    if (lid == nullptr) {
      PLIV_S_Err("ADO id from label %s not found.\n", label);
      return nullptr;
    }
    ado = PLIV_whichADOg(lid, PLIVg_DOv, PLIVg_N_DOv);
    if (ado == nullptr) PLIV_S_Err("ADO with id %s not found.\n", lid);
    return ado;
  }
  // With neither given, the viewer's focus object is taken, then any object at all.
  ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr) ado = PLIV_any_ADO(nullptr);
  if (ado == nullptr) PLIV_S_Err("Have no ADOs to work with at all.\n");
  return ado;
}

// Registers one field of a command. With SEI_In the field joins the data of the existing element
// el, which must not be null; with other positions new data is made for the code. On failure *out
// is left as it was.
bool add(DList *list, int code, int fld, void *val, PLIV_SurfaceViewer *sv, int where, DListElmt *el,
         DListElmt **out = nullptr) {
  static const char FuncName[] = "PLIV_zarlEngine2Engine";
  EngineData *ED = where == SEI_In ? static_cast<EngineData *>(el->data) : PLIV_InitializeEngineListData(code);
  DListElmt *got = ED ? PLIV_RegisterEngineListCommand(list, ED, fld, val, SES_PlivFromAny, sv, false, where, el) : nullptr;
  if (got == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    // Only data made in this call is released; with SEI_In it belongs to an element still in the
    // list.
    if (ED != nullptr && where != SEI_In) PLIV_FreeEngineListData(ED);
    return false;
  }
  if (out) *out = got;
  return true;
}

// A peer's file name, read relative to its working directory; null when
// it is not a safe name.
PLIV_PARSED_NAME *peer_file(const char *FuncName, NI_group *ngr, const char *name_attr) {
  const char *f = attr(ngr, name_attr);
  if (f == nullptr) return nullptr;
  // Two dots in a row are refused anywhere, so "a..b" fails as well as "../a".
  if (!THD_filename_is_safe(f) || std::strstr(f, "..") != nullptr) {
    PLIV_S_Err("Refusing %s of %s: not a safe file name", name_attr, f);
    return nullptr;
  }
  // The caller releases the parsed name with PLIV_Free_Parsed_Name.
  return PLIV_ParseFname(f, attr(ngr, "Caller_Working_Dir"));
}

// A peer's command reads a named pipe it names (a colour file) within this
// time and the bytes of a file read whole: a writer that keeps the pipe
// open would otherwise hold the viewer for as long as it stays.
constexpr int kPeerPipeMs = 2000;

void run_engine_command(NI_group *ngr) {
  static const char FuncName[] = "PLIV_zarlEngine2Engine";
  // Lives until the function returns, so the limits also cover files read while the engine runs
  // the list.
  const mri_1D_pipe_bound pipes(kPeerPipeMs, static_cast<long long>(kOrnuWholeFileMax));
  if (ngr == nullptr) {
    PLIV_S_Err("NULL input");
    return;
  }
  if (ngr->name == nullptr || std::strcmp(ngr->name, "EngineCommand") != 0) {
    std::fprintf(stderr, "Error %s: group name (%s) is not (EngineCommand)\n", FuncName, ngr->name ? ngr->name : "");
    return;
  }
  const char *command = attr(ngr, "Command");
  const int code = PLIV_niCommandCode(command);
  // Tested before anything is changed, so a bad command leaves neither settings nor a list behind.
  if (code == 0 || code == 92) {
    PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
    std::fprintf(stderr, "Bad command code %s", command ? command : "(NULL)");
    return;
  }
  apply_environment(FuncName, ngr);
  PLIV_SurfaceViewer *sv = target_viewer(FuncName, ngr);
  if (sv == nullptr) return;
  void *ado = target_object(FuncName, ngr, sv);
  if (ado == nullptr) return;
  // From here on, a path that leaves without reaching the engine has to destroy the list itself.
  DList *list = PLIV_CreateList();
  if (list == nullptr) return;
  PLIV_X_SurfCont *cont = PLIV_ADO_Cont(ado);
  switch (code) {
    case 1:
    case 2: {
      if (cont == nullptr) {
        PLIV_S_Err("Unexpected NULL SurfCont\nPlease report error to author.");
        PLIV_EmptyDestroyList(list);
        return;
      }
      const bool window = PLIV_ADO_Cont_Window(ado);
      if (!window) {
        add(list, SE_Unnamed71, SEF_vp, ado, sv, SEI_AtHead, nullptr);
        // The default goes into the group itself, because the same group is handed to SE_surf_cont
        // below; a value sent by the driver is kept.
        if (attr(ngr, "View_Surf_Cont") == nullptr) NI_set_attribute(ngr, "View_Surf_Cont", "n");
      }
      const struct {
        const char *name;
        int code;
      } loads[] = {{"Dset_FileName", SE_load_dset}, {"Mask_FileName", SE_OpenMaskFile}, {"Col_FileName", SE_load_col}};
      // Each file present becomes one element holding the object and the name. A group with just
      // Col_FileName yields one SE_load_col element, followed by SE_surf_cont.
      for (const auto &l : loads) {
        const char *f = attr(ngr, l.name);
        DListElmt *el = nullptr;
        // The name can only be added to an element that exists, so the second call depends on the
        // first having set el.
        if (f != nullptr && add(list, l.code, SEF_vp, ado, sv, SEI_AtTail, nullptr, &el))
          add(list, l.code, SEF_cp, const_cast<char *>(f), sv, SEI_In, el);
      }
      DListElmt *el = nullptr;
      // Queued at the tail after the loads, with the group and the object as two fields of one
      // element.
      if (add(list, SE_surf_cont, SEF_ngr, ngr, sv, SEI_AtTail, nullptr, &el)) add(list, SE_surf_cont, SEF_vp, ado, sv, SEI_In, el);
      break;
    }
    case 3: {
      // The smoothing counts and the files below take effect at once, not through the list.
      if (const char *n = attr(ngr, "N_foreg_smooth")) PLIV_SetNumForeSmoothing(const_cast<char *>(n), sv);
      if (const char *n = attr(ngr, "N_final_smooth")) PLIV_SetNumFinalSmoothing(const_cast<char *>(n), sv);
      const struct {
        const char *name;
        bool (*load)(const char *, PLIV_SurfaceViewer *);
      } files[] = {{"VVS_FileName", PLIV_LoadVisualState}, {"DO_FileName", PLIV_LoadSegDO}};
      for (const auto &f : files) {
        PLIV_PARSED_NAME *pn = peer_file(FuncName, ngr, f.name);
        // An absent or refused name skips that file only; the rest of the command continues.
        if (pn == nullptr) continue;
        if (sv != nullptr)
          f.load(pn->FullName, sv);
        else
          PLIV_S_Warn("No viewer to load %s into", pn->FullName);
        PLIV_Free_Parsed_Name(pn);
      }
      // The group doubles as a visual state here. It is applied after the files, so its settings
      // come on top of theirs.
      if (attr(ngr, "DoViewerSetup") != nullptr && (sv == nullptr || !PLIV_ApplyVisualState(ngr, sv))) {
        PLIV_S_Err("Failed to apply state");
        PLIV_EmptyDestroyList(list);
        return;
      }
      DListElmt *el = nullptr;
      if (add(list, SE_viewer_cont, SEF_ngr, ngr, sv, SEI_AtTail, nullptr, &el)) add(list, SE_viewer_cont, SEF_vp, ado, sv, SEI_In, el);
      break;
    }
    case 4: add(list, SE_recorder_cont, SEF_ngr, ngr, sv, SEI_AtTail, nullptr); break;
    case 5:
      // Neither way out of this case reaches the engine, so the list goes first.
      PLIV_EmptyDestroyList(list);
      // Any peer that reaches the stream could end the session otherwise.
      if (!PLIV_engine_command_allowed()) {
        PLIV_S_Err("kill_pliv from a driver refused.\nSet PLIV_AllowEngineCommand to YES to allow it.");
        return;
      }
      // The display connections close with the process.
      exit_cleanup_hook();
      std::exit(0);
    case 6: {
      const std::string labels = PLIV_GetLabelsAtSelection(ado, PLIV_ADO_SelectedDatum(ado, nullptr, nullptr), -1);
      FILE *out = PLIV_GetOutplug();
      std::fprintf(out, "%s\n", labels.c_str());
      // Flushed at once so that a reader of the stream does not wait for the buffer to fill. The
      // list stays empty for this command.
      std::fflush(out);
      break;
    }
    // Reached by codes that the name lookup knows but that have no case above.
    default:
      PLIV_S_Err("Cannot deal with command %s yet.\n", command);
      PLIV_EmptyDestroyList(list);
      return;
  }
  if (!PLIV_Engine(&list)) {
    PLIV_S_Err("Failed to execute command.");
    PLIV_RegisterMessage(PLIV_message_log(), "Failed to execute command.", FuncName, MLK_Error, MLA_PopUp);
  }
}

}  // namespace

void PLIV_install_driver_engine_command(void) {
  const PLIV_DriverCommandHooks hooks = {run_engine_command};
  PLIV_install_driver_command_hooks(hooks);
}
