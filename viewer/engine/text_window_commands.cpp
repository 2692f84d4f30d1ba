/*
 * Serves the engine commands that open, fill and raise text windows, and writes two of the help
 * texts to a file. The handlers reach the display through g_ops and find or store each window
 * through the address given by PLIV_text_window_slot, so a filled slot stands for an open window.
 * A handler typically checks for a display, finds or makes its window, obtains an allocated text
 * and passes both to show_and_free, which ends the text's life. Every handler returns
 * PLIV_ENGINE_NEXT, after a failure too.
 */
#include "viewer/engine/text_window_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/parsed_names.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"

// Gives the address of the field and not the window, so a caller can both test it and store a new
// window there. A null return means no record or an unknown kind; a slot that holds null is a
// window not made yet.
void **PLIV_text_window_slot(int kind) {
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return nullptr;
  PLIV_X_Shared *X = PLIVg_CF->X;
  switch (kind) {
    case PLIV_TW_HELP: return &X->HelpWindow;
    case PLIV_TW_CMAP_HELP: return &X->CmapHelpWindow;
    case PLIV_TW_PLOT_HELP: return &X->PlotHelpWindow;
    case PLIV_TW_WHEREAMI: return &X->WhereamiWindow;
    case PLIV_TW_LOG: return &X->LogWindow;
    default: return nullptr;
  }
}

namespace {

void *no_window(int, const char *) { return nullptr; }
void show_nothing(void *, const char *, const char *, int) {}
void raise_nothing(void *) {}
char *no_text(void) { return nullptr; }
char *no_cmap_text(void *) { return nullptr; }

// The initialisers are positional, so their order must follow the members of the record. The
// addresses of no_window and show_nothing also act as the markers that have_windows compares with.
constexpr PLIV_TextWindowOps kHeadlessOps = {no_window,    show_nothing, raise_nothing, no_text,
                                             no_cmap_text, no_text,      no_text};
PLIV_TextWindowOps g_ops = kHeadlessOps;

// Writes a help text, made by text_of, followed by a newline.
bool write_help(FILE *f, char *text, const char *routine, const char *info_name) {
  // The callers make the text before the file is checked, so this exit has to free it as well;
  // free accepts null.
  if (f == nullptr) {
    std::fprintf(stderr, "Error %s: NULL file.\n", routine);
    std::free(text);
    return false;
  }
  if (text == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in %s.\n", routine, info_name);
    return false;
  }
  const bool ok = std::fprintf(f, "%s\n", text) >= 0;
  std::free(text);
  if (!ok) std::fprintf(stderr, "Error %s: Failed to write the help.\n", routine);
  return ok;
}

}  // namespace

const PLIV_TextWindowOps &PLIV_text_window_ops(void) { return g_ops; }

// A null member falls back to its headless function, so calls through g_ops need no null test.
void PLIV_install_text_window_ops(const PLIV_TextWindowOps &ops) { g_ops = ORNU_with_defaults(ops, kHeadlessOps); }

bool PLIV_help_message(FILE *f, int form) {
  return write_help(f, g_ops.usage_text(), "PLIV_help_message", "PLIV_help_message_Info");
}

bool PLIV_cmap_help_message(FILE *f, int form) {
  return write_help(f, g_ops.cmap_text(nullptr), "PLIV_cmap_help_message", "PLIV_help_Cmap_message_Info");
}

namespace {

const char FuncName[] = "PLIV_Engine";
const char kUsageDoc[] = "Velmora viewer: mouse and keyboard";
const char kCmapDoc[] = "Velmora viewer: colour-map keyboard";

const PLIV_TextWindowOps &ops() { return g_ops; }

// Windows need a display: none while the headless maker or filler stands.
bool have_windows() { return ops().create != kHeadlessOps.create && ops().show != kHeadlessOps.show; }

void raise(void *w) {
  if (w != nullptr) ops().raise(w);
}

// The window of that kind, made when missing; null (after the message) when
// it cannot be made.  *made tells whether it is new.
void *window_of(int kind, const char *doc, bool *made) {
  void **slot = PLIV_text_window_slot(kind);
  // This exit leaves *made unwritten, so callers start it at false.
  if (slot == nullptr) return nullptr;
  *made = false;
  if (*slot == nullptr) {
    *slot = ops().create(kind, doc);
    if (*slot == nullptr) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_CreateTextShellStruct.\n", FuncName);
      return nullptr;
    }
    *made = true;
  }
  return *slot;
}

// Takes over text, which must be fit for free. The show routine has to be finished with it on
// return, because it is freed straight after.
void show_and_free(void *w, char *text, const char *title, int scroll) {
  ops().show(w, text, title, scroll);
  std::free(text);
}

PLIV_EngineStep help(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  if (!have_windows()) return PLIV_ENGINE_NEXT;
  bool made = false;
  void *w = window_of(PLIV_TW_HELP, kUsageDoc, &made);
  if (w == nullptr) return PLIV_ENGINE_NEXT;
  if (!made) raise(w);
  char *text = ops().usage_text();
  if (text == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_help_message_Info.\n", FuncName);
    return PLIV_ENGINE_NEXT;
  }
  show_and_free(w, text, "PLIV help", 0);
  return PLIV_ENGINE_NEXT;
}

// "Help_Cmap" and "Help_Plot": an open window is only raised.
PLIV_EngineStep fixed_help(int kind, char *(*text_of)(void *), void *arg, const char *info_name, const char *title) {
  void **slot = PLIV_text_window_slot(kind);
  if (slot == nullptr) return PLIV_ENGINE_NEXT;
  if (*slot != nullptr) {
    raise(*slot);
    return PLIV_ENGINE_NEXT;
  }
  // The text is made before the window, so a failed text leaves no empty window in the slot for
  // later calls merely to raise.
  char *text = text_of ? text_of(arg) : nullptr;
  if (text == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in %s.\n", FuncName, info_name);
    return PLIV_ENGINE_NEXT;
  }
  bool made = false;
  void *w = window_of(kind, kind == PLIV_TW_CMAP_HELP ? kCmapDoc : nullptr, &made);
  if (w == nullptr) {
    std::free(text);
    return PLIV_ENGINE_NEXT;
  }
  show_and_free(w, text, title, 0);
  return PLIV_ENGINE_NEXT;
}

char *cmap_text(void *cmap) { return ops().cmap_text(cmap); }
char *plot_text(void *) { return ops().plot_text(); }

PLIV_EngineStep help_cmap(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  // Whether vp is meant for this command is settled first; only then is it passed on as the colour
  // map.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  if (!have_windows()) return PLIV_ENGINE_NEXT;
  return fixed_help(PLIV_TW_CMAP_HELP, cmap_text, ED->vp, "PLIV_help_Cmap_message_Info", "PLIV Colormap help");
}

PLIV_EngineStep help_plot(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  if (!have_windows()) return PLIV_ENGINE_NEXT;
  return fixed_help(PLIV_TW_PLOT_HELP, plot_text, nullptr, "PLIV_help_Plot_message_Info", "PLIV Plot help");
}

PLIV_EngineStep help_xform(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  if (ED->vp == nullptr) {
    PLIV_S_Err("NULL input");
    return PLIV_ENGINE_NEXT;
  }
  if (!have_windows()) return PLIV_ENGINE_NEXT;
  bool made = false;
  // The slot is the one help uses, so an open usage window gets a new text and title and no second
  // window appears.
  void *w = window_of(PLIV_TW_HELP, nullptr, &made);
  if (w == nullptr) return PLIV_ENGINE_NEXT;
  if (!made) raise(w);
  char *text = nullptr;
  if (std::strcmp(static_cast<const char *>(ED->vp), "Dot") == 0) {
    text = ops().dot_xform_text();
  } else {
    // The literal is copied because show_and_free frees whatever text it is given.
    text = PLIV_copy_string("aint no help for this xform honey");
  }
  if (text == nullptr) {
    std::fprintf(stderr, "Error %s: Failed somehow.\n", FuncName);
    return PLIV_ENGINE_NEXT;
  }
  show_and_free(w, text, "PLIV Xform help", 0);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep whereami(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  // Two fields are used, so both must be destined for this command: s carries the text, while vp
  // is only tested for null.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name) || !PLIV_Engine_Destined(ED, ED->s_destination, name))
    return PLIV_ENGINE_NEXT;
  if (ED->vp == nullptr || !have_windows()) return PLIV_ENGINE_NEXT;
  void **slot = PLIV_text_window_slot(PLIV_TW_WHEREAMI);
  if (slot == nullptr) return PLIV_ENGINE_NEXT;
  if (*slot == nullptr) {
    *slot = ops().create(PLIV_TW_WHEREAMI, nullptr);
    if (*slot == nullptr) {
      PLIV_S_Err("Failed to create TextShellStruct.");
      return PLIV_ENGINE_NEXT;
    }
  }
  // This text belongs to the engine data, so it goes straight to show and not through
  // show_and_free.
  ops().show(*slot, ED->s, "Where Thou Layeth", 1);
  raise(*slot);
  return PLIV_ENGINE_NEXT;
}

char *log_text() { return PLIV_BuildMessageLog(PLIVg_CF ? PLIVg_CF->MessageList : nullptr); }

PLIV_EngineStep log(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  if (!have_windows()) return PLIV_ENGINE_NEXT;
  void **slot = PLIV_text_window_slot(PLIV_TW_LOG);
  if (slot == nullptr) return PLIV_ENGINE_NEXT;
  // An open log is raised without rebuilding its text; update_log does the refreshing.
  if (*slot != nullptr) {
    raise(*slot);
    return PLIV_ENGINE_NEXT;
  }
  char *text = log_text();
  bool made = false;
  void *w = window_of(PLIV_TW_LOG, nullptr, &made);
  if (w == nullptr) {
    std::free(text);
    return PLIV_ENGINE_NEXT;
  }
  // A null log becomes an allocated empty string, so the window still opens and show_and_free has
  // something it may free.
  show_and_free(w, text ? text : PLIV_copy_string(""), "PLIV log", 0);
  return PLIV_ENGINE_NEXT;
}

// Queued by every logged message: only an open log window is refreshed.
PLIV_EngineStep update_log(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  void **slot = PLIV_text_window_slot(PLIV_TW_LOG);
  // No have_windows test is needed: the handlers fill no slot without a display, so the empty slot
  // covers that case.
  if (slot == nullptr || *slot == nullptr) return PLIV_ENGINE_NEXT;
  char *text = log_text();
  show_and_free(*slot, text ? text : PLIV_copy_string(""), "Message Log", 1);
  raise(*slot);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

void PLIV_install_text_window_commands(void) {
  // Starting from the handlers in force keeps those of all other codes when the whole record is
  // installed again.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_Help] = help;
  commands.by_code[SE_Help_Cmap] = help_cmap;
  commands.by_code[SE_Help_Plot] = help_plot;
  commands.by_code[SE_Help_Xform] = help_xform;
  commands.by_code[SE_Whereami] = whereami;
  commands.by_code[SE_Log] = log;
  commands.by_code[SE_UpdateLog] = update_log;
  PLIV_install_engine_handlers(commands);
}
