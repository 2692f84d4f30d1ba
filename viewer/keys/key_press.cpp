/*
 * Parses key strings into keysyms, checks them for the handlers, and queues engine commands. A
 * handler's string passes through PLIV_KeyCheck, which relies on PLIV_KeyPress for both the keysym
 * and the name it compares. The command object then builds its list lazily, one registration at a
 * time, and passes it to the engine in run(); the source code and viewer given at construction go
 * with every registration.
 */
#include "viewer/keys/key_press.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/word_tests.h"
#include "viewer/engine/engine.h"

namespace {

struct SingleKey {
  unsigned char c;
  unsigned long keysym;
  const char *spelled;  // name written to the buffer, null: the character
};

// Searched before kOwnCode. The spelled name replaces the character in the caller's buffer, so " "
// and "space" both satisfy a handler that expects "space".
constexpr SingleKey kSpelled[] = {
    {27, PLIV_KS_Escape, "escape"}, {' ', ' ', "space"},         {',', ',', "comma"},
    {'.', '.', "period"},           {241, PLIV_KS_Home, "home"},
};
// Characters that are their own keysym.
constexpr char kOwnCode[] = "(*+-/=@[]0123456789ABCDFGHJLMNOPRSTUWZabcdfghjlmnoprstuwz";

struct NamedKey {
  const char *name;
  unsigned long keysym;
};
constexpr NamedKey kNamed[] = {
    {"up", PLIV_KS_Up}, {"down", PLIV_KS_Down}, {"left", PLIV_KS_Left},     {"right", PLIV_KS_Right}, {"space", ' '},
    {"period", '.'},    {"comma", ','},         {"escape", PLIV_KS_Escape}, {"home", PLIV_KS_Home},
};

// F1 .. F13 in any case; 0 otherwise.
unsigned long function_key(const char *name) {
  if ((name[0] != 'f' && name[0] != 'F') || name[1] == '\0') return 0;
  int n = 0;
  for (const char *p = name + 1; *p; ++p) {
    // Testing n before it grows bounds it: at most 13 * 10 + 9 = 139, so a long run of digits
    // cannot overflow.
    if (*p < '0' || *p > '9' || n > 13) return 0;
    n = n * 10 + (*p - '0');
  }
  // A leading zero is refused, so "F05" is not F5. "F13" gives PLIV_KS_F1 + 12.
  if (name[1] == '0' || n < 1 || n > 13) return 0;
  return PLIV_KS_F1 + static_cast<unsigned long>(n - 1);
}

}  // namespace

unsigned long PLIV_KeyPress(const char *key, char *keyname) {
  static const char FuncName[] = "PLIV_KeyPress";
  if (keyname != nullptr) keyname[0] = '\0';
  if (key == nullptr || key[0] == '\0') return PLIV_NO_KEY;
  // The added "+" guarantees a separator at index 0, so a key without modifiers needs no case of
  // its own. "+" alone becomes "++": the scan stops at index 0 and the name is "+".
  const std::string work = std::string("+") + key;
  // The scan starts at the second-to-last character, so a trailing "+" is
  // a key name and never a separator.
  size_t sep = 0;
  for (size_t i = work.size() - 1; i-- > 0;) {
    if (work[i] == '+') {
      sep = i;
      break;
    }
  }
  // The separator is never the last character, so the name has at least one character. The lookups
  // below see the cut name, not the full text.
  const std::string name = work.substr(sep + 1, PLIV_KEY_NAME_SIZE - 1);
  if (keyname != nullptr) std::snprintf(keyname, PLIV_KEY_NAME_SIZE, "%s", name.c_str());

  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    for (const SingleKey &k : kSpelled) {
      if (k.c == c) {
        if (keyname != nullptr) std::snprintf(keyname, PLIV_KEY_NAME_SIZE, "%s", k.spelled);
        return k.keysym;
      }
    }
    // The zero test is needed because strchr also matches the terminating zero of the table.
    if (c != 0 && std::strchr(kOwnCode, c) != nullptr) return c;
    PLIV_report_head(MLK_Error, FuncName, "PLIV_input", __LINE__);
    std::fprintf(stderr, "Key '%c' not yet supported, complain to author.\n", c);
    return PLIV_NO_KEY;
  }
  // A name matched here stays in keyname as it was typed, unlike the one-character case, which
  // writes the table's spelling.
  for (const NamedKey &k : kNamed)
    if (PLIV_iswordsame_ci(name.c_str(), k.name) == 1) return k.keysym;
  if (const unsigned long f = function_key(name.c_str())) return f;
  // The key decoder's own words; the keyboard services' summary words this
  // refusal "What kind of key is %s!!!".
  PLIV_report_head(MLK_Error, FuncName, "PLIV_input", __LINE__);
  std::fprintf(stderr, "Key '%s' not yet supported, complain to author.\n", name.c_str());
  return PLIV_NO_KEY;
}

bool PLIV_KeyIsInteractive(const char *callmode) {
  return callmode != nullptr && std::strcmp(callmode, "interactive") == 0;
}

bool PLIV_KeyHas(const char *key, const char *word) { return PLIV_iswordin_ci(key, word) == 1; }

void PLIV_KeyError(const char *FuncName, int line, const char *text) {
  PLIV_report_head(MLK_Error, FuncName, "PLIV_input", line);
  std::fprintf(stderr, "%s\n", text);
}

void PLIV_KeyLog(const char *FuncName, const char *text, int kind, int action) {
  DList *log = PLIV_message_log();
  if (log == nullptr) return;
  char cut[256];
  std::snprintf(cut, sizeof cut, "%s", text);
  PLIV_RegisterMessage(log, cut, FuncName, kind, action);
}

void PLIV_KeyNotice(const char *FuncName, int line, const char *text, bool popup) {
  PLIV_report_head(MLK_Notice, FuncName, "PLIV_input", line);
  std::fprintf(stderr, "%s\n", text);
  if (popup) PLIV_KeyLog(FuncName, text, MLK_Notice, MLA_PopUp);
}

// The outputs are written only after the last check, so a failure leaves them untouched. The name
// comparison ignores case but the keysym keeps it: with "A" expected, "a" passes and yields 97,
// "A" yields 65.
bool PLIV_KeyCheck(const char *FuncName, const PLIV_SurfaceViewer *sv, const char *key, const char *expected,
                   unsigned long *keysym, char *keyname) {
  if (sv == nullptr || key == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Null input");
    return false;
  }
  if (key[0] == '\0') {
    PLIV_KeyError(FuncName, __LINE__, "Empty key");
    return false;
  }
  // A local buffer, because the name is needed for the comparison even when the caller passes no
  // keyname.
  char name[PLIV_KEY_NAME_SIZE];
  const unsigned long ks = PLIV_KeyPress(key, name);
  if (ks == PLIV_NO_KEY) {
    PLIV_report_head(MLK_Error, FuncName, "PLIV_input", __LINE__);
    std::fprintf(stderr, "KeyPress for %s could not be obtained.\n", key);
    return false;
  }
  if (PLIV_iswordsame_ci(name, expected) != 1) {
    PLIV_report_head(MLK_Error, FuncName, "PLIV_input", __LINE__);
    std::fprintf(stderr, "Expecting %s (or lower case version), got %s\n", expected, name);
    return false;
  }
  if (keysym != nullptr) *keysym = ks;
  if (keyname != nullptr) std::snprintf(keyname, PLIV_KEY_NAME_SIZE, "%s", name);
  return true;
}

PLIV_KeyCommands::PLIV_KeyCommands(const char *FuncName, PLIV_SurfaceViewer *sv, bool with_viewer)
    : func_(FuncName), sv_(sv), with_viewer_(with_viewer), source_(SES_Pliv) {}

// The type of the third argument picks the constructor: an int is a source code, a bool is the
// viewer flag, so passing 1 does not mean true here.
PLIV_KeyCommands::PLIV_KeyCommands(const char *FuncName, PLIV_SurfaceViewer *sv, int source)
    : func_(FuncName), sv_(sv), with_viewer_(true), source_(source) {}

PLIV_KeyCommands::~PLIV_KeyCommands() { list_ = PLIV_EmptyDestroyList(list_); }

bool PLIV_KeyCommands::empty() const { return list_ == nullptr || list_->size == 0; }

// Creates the list on first use, then a record for code, then registers the two together. A null
// from any of these steps ends in the same message and a null result, which add() accepts.
DListElmt *PLIV_KeyCommands::queue(int code, int field, void *value, int where) {
  if (list_ == nullptr) list_ = PLIV_CreateList();
  EngineData *ED = list_ != nullptr ? PLIV_InitializeEngineListData(code) : nullptr;
  DListElmt *el = nullptr;
  if (ED != nullptr) {
    el = PLIV_RegisterEngineListCommand(list_, ED, field, value, source_, with_viewer_ ? sv_ : nullptr, false, where,
                                        nullptr);
    // A record whose registration failed has no element holding it, so it is released here.
    if (el == nullptr) PLIV_FreeEngineListData(ED);
  }
  if (el == nullptr && failure_ != nullptr) std::fprintf(stderr, "Error %s: %s\n", func_, failure_);
  return el;
}

DListElmt *PLIV_KeyCommands::at_head(int code, int field, void *value) { return queue(code, field, value, SEI_AtHead); }

DListElmt *PLIV_KeyCommands::at_tail(int code, int field, void *value) { return queue(code, field, value, SEI_AtTail); }

// A null element returns quietly because queue() has already dealt with the failure; a handler can
// therefore chain add() after at_head() without testing the result. SEI_In with el addresses the
// existing element instead of a new position.
bool PLIV_KeyCommands::add(DListElmt *el, int field, void *value) {
  if (el == nullptr || list_ == nullptr) return false;
  if (PLIV_RegisterEngineListCommand(list_, static_cast<EngineData *>(el->data), field, value, source_,
                                     with_viewer_ ? sv_ : nullptr, false, SEI_In, el) == nullptr) {
    if (failure_ != nullptr) std::fprintf(stderr, "Error %s: %s\n", func_, failure_);
    return false;
  }
  return true;
}

bool PLIV_KeyCommands::run(const char *engine_failure) {
  // With nothing queued the engine still receives a list, not a null pointer. It gets the address
  // of list_, so the member follows any change the engine makes to the pointer.
  if (list_ == nullptr) list_ = PLIV_CreateList();
  if (!PLIV_Engine(&list_)) {
    // The caller's text is printed exactly as given, so it must bring its own handler name and
    // line end.
    if (engine_failure != nullptr)
      std::fprintf(stderr, "%s", engine_failure);
    else
      std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", func_);
    return false;
  }
  return true;
}
