// Key strings of the viewer's keyboard commands and the steps every key
// handler shares: the parser that turns "Shift+Ctrl+C" into a key name and
// a keysym, the checks a handler makes before acting, its notices, and the
// queueing of engine commands on the viewer's behalf.
//
//   char name[PLIV_KEY_NAME_SIZE];
//   unsigned long ks = PLIV_KeyPress("ctrl+h", name);   // 'h', name "h"
//
//   PLIV_KeyCommands cmds(FuncName, sv);
//   cmds.at_head(SE_Home);
//   cmds.at_head(SE_Redisplay);
//   cmds.run();                    // Redisplay runs first, then Home
//
// A key handler has the form (viewer, key string, call mode) and returns 1
// when the key was handled, 0 when a check failed.  The call mode is
// "interactive" for a key typed in a viewer window; anything else (the
// engine passes "pelvane"), or none, is not interactive.
#pragma once

#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "viewer/surface_viewer.h"

// The value of a key string that names no supported key.
#define PLIV_NO_KEY 0xFFFFFFUL
// Room a caller gives the key-name buffer (10 characters and the zero).
#define PLIV_KEY_NAME_SIZE 11

// The X keysyms of the special keys the handlers know.
enum : unsigned long {
  PLIV_KS_Escape = 0xFF1B,
  PLIV_KS_Home = 0xFF50,
  PLIV_KS_Left = 0xFF51,
  PLIV_KS_Up = 0xFF52,
  PLIV_KS_Right = 0xFF53,
  PLIV_KS_Down = 0xFF54,
  PLIV_KS_F1 = 0xFFBE,  // F1 .. F13 follow in order
};

// The keysym of a key string: the key name is the text after the last "+"
// that is not the string's last character (so "ctrl++" names "+"), cut to
// 10 characters.  When keyname is given it first becomes empty, then the
// key name (spelled out for escape, space, comma, period and the Home
// character 241).  A missing or empty string gives PLIV_NO_KEY silently;
// an unsupported name gives PLIV_NO_KEY after "Key '%s' not yet supported,
// complain to author." (with %c for a one-character name).
unsigned long PLIV_KeyPress(const char *key, char *keyname);

// True for the call mode of a key typed in a viewer window.
bool PLIV_KeyIsInteractive(const char *callmode);
// True when the modifier word (any case) occurs anywhere in the key string.
bool PLIV_KeyHas(const char *key, const char *word);

// The checks a key handler makes before acting, under the handler's name:
// a viewer and a key string ("Null input"), a non-empty key ("Empty key"),
// a key that parses ("KeyPress for %s could not be obtained.") and whose
// name equals expected without regard to case ("Expecting %s (or lower case
// version), got %s").  True with *keysym set (and the key name copied into
// keyname when given) when all pass; false after the message otherwise.
bool PLIV_KeyCheck(const char *FuncName, const PLIV_SurfaceViewer *sv, const char *key, const char *expected,
                   unsigned long *keysym, char *keyname = nullptr);

// The error head of a handler ("--     Error <FuncName> (PLIV_input:<line>):")
// followed by the text and a line end, on standard error.
void PLIV_KeyError(const char *FuncName, int line, const char *text);
// A notice: its head, the text and a line end on standard error; when
// popup is set it is also logged in the message log with a pop-up (the
// text cut to 255 characters).
void PLIV_KeyNotice(const char *FuncName, int line, const char *text, bool popup);
// A logged message without the printed head: kind MLK_Notice ...
// MLK_Critical, action MLA_Log or MLA_PopUp.  Nothing without a log.
void PLIV_KeyLog(const char *FuncName, const char *text, int kind, int action);

// A command list that a handler fills on behalf of its viewer (source 2,
// the viewer as source pointer) and hands to the engine.  Commands put at
// the head run in the reverse order of their queueing; at the tail, after
// them.  A failed registration prints "Error <FuncName>: Failed to register
// command." and the handler goes on.  The list is released by run() or by
// the destructor.
class PLIV_KeyCommands {
 public:
  PLIV_KeyCommands(const char *FuncName, PLIV_SurfaceViewer *sv, bool with_viewer = true);
  // The same, with the source code the commands carry (SES_Pliv above).
  PLIV_KeyCommands(const char *FuncName, PLIV_SurfaceViewer *sv, int source);
  ~PLIV_KeyCommands();
  PLIV_KeyCommands(const PLIV_KeyCommands &) = delete;
  PLIV_KeyCommands &operator=(const PLIV_KeyCommands &) = delete;

  // Queues code at the head or the tail with an optional first field; the
  // element, or null after the message.  add() puts one more field into the
  // record of that element.
  DListElmt *at_head(int code, int field = SEF_Empty, void *value = nullptr);
  DListElmt *at_tail(int code, int field = SEF_Empty, void *value = nullptr);
  bool add(DListElmt *el, int field, void *value);
  // Runs the engine on what was queued; false after "Error <FuncName>:
  // PLIV_Engine call failed." (or engine_failure when given).
  bool run(const char *engine_failure = nullptr);
  bool empty() const;
  // What a failed registration prints after "Error <FuncName>: " (by
  // default "Failed to register command."); null prints nothing, for a
  // caller that reports the failure its own way.
  void on_failure(const char *text) { failure_ = text; }

 private:
  DListElmt *queue(int code, int field, void *value, int where);
  const char *func_;
  PLIV_SurfaceViewer *sv_;
  bool with_viewer_;
  int source_;
  DList *list_ = nullptr;
  const char *failure_ = "Failed to register command.";
};
