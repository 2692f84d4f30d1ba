// Key strings and what each key does through the engine: the parser's
// table, the commands each key queues (in the order the engine runs them)
// and the prompts whose answers queue commands.

#include <map>

#include "viewer/keys/tests/key_fixture.h"

namespace keys_test {
namespace {

// Every key handler by the key name the input dispatch uses for it.
std::map<std::string, Handler> handlers() {
  // Functions whose three parameters match Handler go straight into the initializer. Those with
  // extra parameters are added below through lambdas that fix the extra arguments.
  std::map<std::string, Handler> h = {
      {"space", PLIV_space_Key},
      {"comma", PLIV_comma_Key},
      {"period", PLIV_period_Key},
      {"/", PLIV_slash_Key},
      {"home", PLIV_home_Key},
      {"[", PLIV_bracketleft_Key},
      {"]", PLIV_bracketright_Key},
      {"+", PLIV_plus_Key},
      {"-", PLIV_minus_Key},
      {"=", PLIV_equal_Key},
      {"@", PLIV_at_Key},
      {"*", PLIV_asterisk_Key},
      {"F1", PLIV_F1_Key},
      {"F2", PLIV_F2_Key},
      {"F3", PLIV_F3_Key},
      {"F4", PLIV_F4_Key},
      {"F5", PLIV_F5_Key},
      {"F6", PLIV_F6_Key},
      {"F7", PLIV_F7_Key},
      {"F8", PLIV_F8_Key},
      {"F9", PLIV_F9_Key},
      {"F10", PLIV_F10_Key},
      {"F12", PLIV_F12_Key},
      {"F13", PLIV_F13_Key},
      {"digit", PLIV_Numeral_Key},
      {"A", PLIV_A_Key},
      {"B", PLIV_B_Key},
      {"C", PLIV_C_Key},
      {"D", PLIV_D_Key},
      {"F", PLIV_F_Key},
      {"G", PLIV_G_Key},
      {"H", PLIV_H_Key},
      {"M", PLIV_M_Key},
      {"N", PLIV_N_Key},
      {"O", PLIV_O_Key},
      {"P", PLIV_P_Key},
      {"R", PLIV_R_Key},
      {"S", PLIV_S_Key},
      {"T", PLIV_T_Key},
      {"U", PLIV_U_Key},
      {"W", PLIV_W_Key},
      {"Z", PLIV_Z_Key},
      {"Up", PLIV_Up_Key},
      {"Down", PLIV_Down_Key},
      {"Left", PLIV_Left_Key},
      {"Right", PLIV_Right_Key},
  };
  // The fourth argument is bound here because Handler passes just viewer, key and mode, so each
  // F11 case runs with the same "gra,vol".
  h["F11"] = [](PLIV_SurfaceViewer *s, const char *k, const char *m) { return PLIV_F11_Key(s, k, m, "gra,vol"); };
  // With "2" supplied, J acts at once instead of prompting. The one string has to serve each J
  // case: it is a node index for j and alt+j, a face set index for Shift+J, and too few numbers
  // for ctrl+j.
  h["J"] = [](PLIV_SurfaceViewer *s, const char *k, const char *m) { return PLIV_J_Key(s, k, m, "2"); };
  // A null fourth argument makes l and Shift+L open a prompt, so the table below uses the ctrl and
  // alt forms of L, which finish without an answer.
  h["L"] = [](PLIV_SurfaceViewer *s, const char *k, const char *m) { return PLIV_L_Key(s, k, m, nullptr); };
  h["escape"] = [](PLIV_SurfaceViewer *s, const char *k, const char *m) {
    return PLIV_escape_key(s, k, m, nullptr, nullptr, nullptr);
  };
  h["("] = [](PLIV_SurfaceViewer *s, const char *k, const char *m) {
    return PLIV_parenleft_Key(s, k, m, nullptr, nullptr, nullptr);
  };
  return h;
}

// This is a plain TEST because the parser needs no viewer, engine or window hooks, just a key
// string and a name buffer.
TEST(KeyPress, KeyStringsGiveKeysymsAndNames) {
  struct Case {
    const char *key;
    unsigned long keysym;
    const char *name;
    const char *message;  // part of what standard error shows, "" for nothing
  };
  // Modifiers are stripped from the name, which keeps the case it was typed in: "LEFT" gives
  // 0xFF51 and "LEFT", while "ctrl+Up" gives "Up". Case does matter for the keysym of a letter:
  // "a" is 0x61 and "A" is 0x41. A plus sign can be the key itself, so "ctrl++" is the plus key,
  // but "ctrl+" has no key after its modifier and stays whole. Long names are cut to ten
  // characters, as "verylongke" shows.
  const Case cases[] = {
      {"a", 0x61, "a", ""},
      {"A", 0x41, "A", ""},
      {"Shift+A", 0x41, "A", ""},
      {"+", 0x2B, "+", ""},
      {"ctrl++", 0x2B, "+", ""},
      {"ctrl+", PLIV_NO_KEY, "ctrl+", "Key 'ctrl+' not yet supported, complain to author."},
      {"SPACE", 32, "SPACE", ""},
      {"Space", 32, "Space", ""},
      {" ", 32, "space", ""},
      {",", 44, "comma", ""},
      {"COMMA", 44, "COMMA", ""},
      {".", 46, "period", ""},
      {"\x1b", 0xFF1B, "escape", ""},
      {"\xf1", 0xFF50, "home", ""},
      {"Home", 0xFF50, "Home", ""},
      {"ctrl+Up", 0xFF52, "Up", ""},
      {"alt+down", 0xFF54, "down", ""},
      {"LEFT", 0xFF51, "LEFT", ""},
      {"Right", 0xFF53, "Right", ""},
      {"F1", 0xFFBE, "F1", ""},
      {"Shift+f12", 0xFFC9, "f12", ""},
      {"F13", 0xFFCA, "F13", ""},
      {"F14", PLIV_NO_KEY, "F14", "Key 'F14' not yet supported"},
      {"F0", PLIV_NO_KEY, "F0", "not yet supported"},
      {"e", PLIV_NO_KEY, "e", "Key 'e' not yet supported, complain to author."},
      {"Shift+Ctrl+Alt+C", 'C', "C", ""},
      {"Ctrl+/", '/', "/", ""},
      {"9", '9', "9", ""},
      {"verylongkeyname", PLIV_NO_KEY, "verylongke", "Key 'verylongke' not yet supported"},
      {"", PLIV_NO_KEY, "", ""},
  };
  for (const Case &c : cases) {
    // The buffer starts with text in it so that the empty key, which expects "", proves that the
    // parser writes the name even when it finds no key.
    char name[PLIV_KEY_NAME_SIZE] = "junk";
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_KeyPress(c.key, name), c.keysym) << c.key;
    // The capture is ended before anything is checked, since googletest allows one stderr capture
    // at a time and the next case starts another.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(name, c.name) << c.key;
    // An empty message needs its own branch: find("") matches at position 0 of any string, so the
    // search below would pass even when something was printed.
    if (c.message[0] == '\0')
      EXPECT_EQ(err, "") << c.key;
    else
      EXPECT_NE(err.find(c.message), std::string::npos) << c.key << ": " << err;
  }
  // Both pointers may be null: the result is PLIV_NO_KEY and nothing is written through the
  // missing name buffer.
  EXPECT_EQ(PLIV_KeyPress(nullptr, nullptr), PLIV_NO_KEY);
}

// A refusal means result 0, a message on standard error and no command queued.
TEST_F(Keys, HandlersRefuseKeysThatAreNotTheirs) {
  struct Case {
    Handler h;
    // The viewer is given per case so that one row can pass null and reach the "Null input" check.
    PLIV_SurfaceViewer *viewer;
    const char *key;
    const char *message;
  };
  // The rows stop at different checks. "period" and "Down" parse but are not the handler's key, ""
  // and the null viewer fail before any parsing matters, and "F14" has no keysym. "9" does parse,
  // as the table above shows, but the numeral handler has no action for it.
  const Case cases[] = {
      {PLIV_space_Key, sv, "period", "Expecting SPACE (or lower case version), got period"},
      {PLIV_B_Key, sv, "", "Empty key"},
      {PLIV_B_Key, nullptr, "b", "Null input"},
      {PLIV_F3_Key, sv, "F14", "KeyPress for F14 could not be obtained."},
      {PLIV_Up_Key, sv, "Down", "Expecting Up (or lower case version), got Down"},
      {PLIV_Numeral_Key, sv, "9", "Il ne faut pas ci dessous"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.h(c.viewer, c.key, "interactive"), 0) << c.key;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.key << ": " << err;
  }
  // One check after the loop is enough, because the record is not cleared between cases and a
  // command from any of them would still be in it.
  EXPECT_TRUE(ran().empty());
}

// Each key string, pressed in a viewer or sent by the engine, and the
// commands that run for it, first to last.
TEST_F(Keys, EachKeyQueuesItsEngineCommands) {
  struct Case {
    // This is a key of the map from handlers(), not the key string that is pressed; one handler
    // serves several strings, such as "b" and "Shift+ctrl+B".
    const char *handler;
    const char *key;
    const char *mode;
    // The mode changes what some keys do: "ctrl+f" toggles the foreground outside it and queues
    // the clip pair inside it.
    bool clipping;  // in clipping-plane mode
    std::vector<std::string> commands;
  };
  // A row with no commands still checks the handler's result, and that nothing reaches the engine
  // behind the key's back.
  const std::vector<std::string> none;
  // The order counts: the plane has to be set before the viewers are redrawn, or the redraw would
  // show the old plane.
  const std::vector<std::string> clip = {"SetClip", "Redisplay_AllVisible"};
  const std::vector<std::string> home = {"Redisplay", "FOVreset", "Home"};
  // Each list is in running order, which can put "Redisplay" ahead of the command that changes the
  // state, as for "b". In clipping mode "3" falls within the six planes set below and queues the
  // clip pair, while "8" lies beyond them and queues nothing.
  const Case cases[] = {
      {"/", "/", "interactive", false, home},
      {"/", "Ctrl+/", "pelvane", false, home},
      {"home", "home", "interactive", false, home},
      {"space", "SPACE", "interactive", false, none},
      {"comma", "comma", "pelvane", false, none},
      {"period", "period", "interactive", false, none},
      {"[", "[", "interactive", false, none},
      {"]", "]", "pelvane", false, none},
      {"+", "+", "interactive", true, none},
      {"-", "-", "interactive", false, none},
      {"=", "=", "interactive", true, none},
      {"escape", "escape", "interactive", false, none},
      {"escape", "Shift+escape", "interactive", false, none},
      {"(", "(", "interactive", false, none},
      {"@", "@", "interactive", false, none},
      {"*", "*", "interactive", false, none},
      {"F1", "F1", "interactive", false, none},
      {"F2", "Shift+F2", "interactive", false, none},
      {"F3", "F3", "interactive", false, {"Redisplay", "ToggleCrossHair"}},
      {"F3", "ctrl+F3", "pelvane", false, {"Redisplay", "ToggleCrossHair"}},
      {"F4", "F4", "interactive", false, {"Redisplay", "ToggleShowSelectedNode"}},
      {"F5", "F5", "pelvane", false, {"Redisplay", "ToggleShowSelectedFaceSet"}},
      {"F6", "F6", "interactive", false, {"Redisplay"}},
      {"F7", "F7", "pelvane", false, {"Redisplay_AllVisible"}},
      {"F8", "F8", "pelvane", false, none},
      {"F9", "F9", "pelvane", false, none},
      {"F10", "F10", "pelvane", false, none},
      {"F11", "F11", "pelvane", false, none},
      {"F12", "F12", "interactive", false, none},
      {"F13", "F13", "interactive", false, none},
      {"digit", "0", "interactive", false, none},
      {"digit", "3", "interactive", true, clip},
      {"digit", "Ctrl+3", "interactive", true, clip},
      {"digit", "8", "interactive", true, none},
      {"A", "a", "interactive", false, none},
      {"A", "Shift+A", "interactive", false, none},
      {"B", "b", "interactive", false, {"Redisplay", "ToggleBackground"}},
      {"B", "Shift+B", "pelvane", false, none},
      {"B", "Shift+ctrl+B", "interactive", false, none},
      {"C", "c", "interactive", false, {"OpenColFileSelection"}},
      {"C", "Shift+C", "interactive", false, none},
      {"C", "Shift+Alt+C", "interactive", false, none},
      {"D", "d", "interactive", false, none},
      {"D", "ctrl+D", "interactive", false, none},
      {"F", "f", "interactive", false, {"Redisplay", "ToggleForeground"}},
      {"F", "ctrl+f", "interactive", false, {"Redisplay", "ToggleForeground"}},
      {"F", "ctrl+f", "interactive", true, clip},
      {"F", "Shift+F", "pelvane", false, {"Redisplay", "FlipLight0Pos"}},
      {"G", "ctrl+g", "interactive", false, none},
      {"H", "ctrl+h", "interactive", false, {"Help"}},
      {"H", "h", "interactive", false, none},
      {"J", "j", "pelvane", false, {"BindCrossHair", "SetCrossHair", "SetSelectedNode", "LockCrossHair"}},
      {"J", "ctrl+j", "pelvane", false, none},  // "2" is not a point: the bell
      {"J", "alt+j", "pelvane", false, {"SetSelectedNode"}},
      {"J", "Shift+J", "pelvane", false, {"SetSelectedFaceSet"}},
      {"L", "ctrl+L", "interactive", false, {"Redisplay"}},
      {"L", "ctrl+l", "interactive", false, {"Redisplay"}},
      {"L", "alt+l", "interactive", false, {"SetLookAt"}},
      {"L", "Shift+alt+L", "interactive", false, none},
      {"M", "m", "interactive", false, none},
      {"M", "Shift+M", "interactive", false, none},
      {"N", "Shift+N", "interactive", false, none},
      {"O", "o", "interactive", false, none},
      {"O", "Shift+O", "interactive", false, none},
      {"O", "ctrl+o", "interactive", false, none},
      {"O", "ctrl+Shift+O", "pelvane", false, none},
      {"P", "p", "interactive", false, none},
      {"P", "alt+p", "pelvane", false, none},
      {"P", "ctrl+p", "interactive", false, none},
      {"P", "Shift+P", "interactive", false, none},
      {"R", "Shift+R", "interactive", false, none},
      {"R", "alt+r", "interactive", false, none},
      {"S", "s", "interactive", true, clip},
      {"S", "Shift+S", "interactive", true, clip},
      {"S", "ctrl+alt+s", "interactive", false, {"LoadSegDO"}},
      {"S", "alt+s", "interactive", false, none},
      {"S", "ctrl+s", "interactive", false, none},
      {"T", "t", "interactive", false, {"ToggleConnected"}},
      {"T", "ctrl+t", "interactive", false, {"SetForceOrnuSurf"}},
      {"T", "Shift+T", "interactive", false, {"StartListening"}},
      {"U", "u", "interactive", false, none},
      {"U", "ctrl+u", "interactive", false, none},
      {"W", "Shift+W", "interactive", false, {"SaveSOFileSelection"}},
      {"W", "ctrl+Shift+W", "interactive", false, none},
      {"W", "w", "interactive", false, none},
      {"Z", "z", "interactive", false, none},
      {"Z", "Shift+Z", "pelvane", false, none},
      {"Up", "Up", "interactive", false, none},
      {"Down", "shift+Down", "interactive", false, none},
      {"Left", "ctrl+Left", "interactive", false, none},
      {"Right", "ctrl+shift+Right", "interactive", false, none},
      {"Up", "alt+Up", "interactive", true, clip},
      {"Left", "alt+Left", "interactive", true, clip},
  };
  const auto h = handlers();
  for (const Case &c : cases) {
    // An unknown name ends the test here with the name printed; without this, h.at() below would
    // throw.
    ASSERT_TRUE(h.count(c.handler)) << c.handler;
    // The fixture's recorder really carries out SetClip, so planes made by one case would remain
    // for the next. The reset comes before the count and mode are set so that it cannot undo them.
    PLIV_ClipPlane_ResetState();
    PLIVg_CF->ClipPlaneCount = 6;
    PLIV_clip_planes()->clippingPlaneMode = c.clipping;
    // Called for its side effect: ran() empties the record as it reads it, so the case starts with
    // no commands.
    ran();
    // Both streams are captured just to keep the handlers' printing out of the test log; the text
    // is thrown away.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Of all the rows, "ctrl+g" alone is expected to return 0. The std::string makes the
    // comparison one of text, where two char pointers would compare addresses.
    EXPECT_EQ(h.at(c.handler)(sv, c.key, c.mode), c.key == std::string("ctrl+g") ? 0 : 1) << c.key;
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Comparing whole vectors checks the names, their order and their number, so an extra or
    // repeated command fails too.
    EXPECT_EQ(ran(), c.commands) << c.key << (c.clipping ? " in clipping-plane mode" : "");
  }
}

// The previous test looks at names alone; this one reads the copied EngineData to see what each
// command carries.
TEST_F(Keys, CommandsCarryTheirFieldsAndViewer) {
  PLIV_C_Key(sv, "c", "interactive");
  // This has to be an ASSERT: with no command recorded, g_ran[0] would read past the end of the
  // vector.
  ASSERT_EQ(g_ran.size(), 1u);
  EXPECT_EQ(g_ran[0].data.vp, so);
  EXPECT_EQ(g_ran[0].data.Srcp, sv);
  EXPECT_EQ(g_ran[0].data.Src, SES_Pliv);
  g_ran.clear();
  // The answer is passed in, so all four commands of j run during this call. Index 1 is
  // SetCrossHair and index 2 is SetSelectedNode.
  PLIV_J_Key(sv, "j", "pelvane", "2");
  ASSERT_EQ(g_ran.size(), 4u);
  // The fixture fills NodeList[i] with i, three values to a node, so node 2 starts at 2 * 3 = 6
  // and its third coordinate is at index 8.
  EXPECT_EQ(g_ran[1].name, "SetCrossHair");
  EXPECT_EQ(g_ran[1].data.fv3[0], 6.0f);  // node 2 of the fixture: 6, 7, 8
  EXPECT_EQ(g_ran[1].data.fv3[2], 8.0f);
  // The selected node travels as an index in data.i, while the cross hair gets the coordinates in
  // fv3.
  EXPECT_EQ(g_ran[2].data.i, 2);
  g_ran.clear();
  // A node the surface does not have is refused with the bell.
  PLIV_J_Key(sv, "j", "pelvane", "4");
  // The surface has 4 nodes, numbered 0 to 3, so 4 is the first index past the end. The empty
  // record shows the check comes before the first of the four commands, so no half-done jump is
  // left.
  EXPECT_TRUE(ran().empty());
  EXPECT_EQ(g_bells, 1);
}

// Keys that open a prompt, and the commands its answer queues.
TEST_F(Keys, PromptAnswersQueueCommands) {
  struct Case {
    Handler h;
    const char *key;
    // Part of the label is enough to tell which prompt opened, as one handler can have several: j,
    // ctrl+j, alt+j and Shift+J each ask something different.
    const char *label_part;
    const char *answer;
    std::vector<std::string> commands;
  };
  // L and J get a null answer here, which makes them prompt. This differs from handlers(), where J
  // is given "2".
  auto L = [](PLIV_SurfaceViewer *s, const char *k, const char *m) { return PLIV_L_Key(s, k, m, nullptr); };
  auto J = [](PLIV_SurfaceViewer *s, const char *k, const char *m) { return PLIV_J_Key(s, k, m, nullptr); };
  // Numbers may be separated by commas or blanks, as "1,2,3" and "1 2 3" show. The answer to alt+o
  // queues nothing, so its effect is checked through RotaCenter after the loop.
  const Case cases[] = {
      {PLIV_H_Key, "Shift+H", "box's center", "1 2 3 4 5 6", {"Redisplay", "HighlightNodes"}},
      {L, "Shift+L", "coordinates of light0", "1,2,3", {"SetLight0Pos", "Redisplay"}},
      {L, "l", "coordinates to look at", "1,2,3", {"SetLookAt"}},
      {PLIV_N_Key, "n", "center followed by size", "0 0 0 5 5 5", {"Redisplay", "GetNearestNode"}},
      {PLIV_O_Key, "alt+o", "Center of Rotation", "1 2 3", {}},
      {J, "j", "index of node", "1", {"BindCrossHair", "SetCrossHair", "SetSelectedNode", "LockCrossHair"}},
      {J, "ctrl+j", "XYZ to send the cross hair", "1 2 3", {"SetCrossHair", "LockCrossHair"}},
      {J, "alt+j", "index of focus node", "3", {"SetSelectedNode"}},
      {J, "Shift+J", "index of FaceSet", "12.9", {"SetSelectedFaceSet"}},
      {PLIV_asterisk_Key, "*", "Final color smoothing", "2.7", {"Redisplay_AllVisible"}},
      {PLIV_Numeral_Key, "8", "Foreground smoothing", "2.9", {"Redisplay_AllVisible"}},
  };
  char window = 0;  // key 8 asks for a viewer with a window
  // The address of a local char serves as a non-null handle. The fixture's prompt hook records the
  // request and opens no window, so no real widget is needed.
  sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&window);
  for (const Case &c : cases) {
    // Without this, a key that opened no prompt could pass on the label left by the case before
    // it.
    g_prompt_label.clear();
    EXPECT_EQ(c.h(sv, c.key, "interactive"), 1) << c.key;
    EXPECT_NE(g_prompt_label.find(c.label_part), std::string::npos) << c.key << ": " << g_prompt_label;
    // Opening the prompt must queue nothing; the commands belong to the answer.
    EXPECT_TRUE(ran().empty()) << c.key;
    // answer() calls the callback stored by the latest prompt, so it must run before another key
    // opens a prompt and replaces it.
    answer(c.answer);
    EXPECT_EQ(ran(), c.commands) << c.key;
  }
  // Fractions are dropped, not rounded: 2.7 and 2.9 both give 2, where rounding would give 3.
  EXPECT_EQ(PLIVg_CF->X->NumFinalSmoothing, 2);
  EXPECT_EQ(PLIVg_CF->X->NumForeSmoothing, 2);
  // The third number of the answer "1 2 3" to alt+o is 3, stored for the viewer's current StdView.
  EXPECT_EQ(sv->GVS[sv->StdView].RotaCenter[2], 3.0f);
  // The handle points at a local that is gone by the time TearDown frees the viewer, so it is
  // cleared first.
  sv->X->TOPLEVEL = nullptr;
}

// Key 8's prompt: without a viewer that has a window, or without a shell
// to parent the prompt, nothing happens (result 1, no message); a record
// that cannot be made is reported and fails the key; a record made counts,
// whatever showing it gave.  The final-smoothing key has no such message.
PLIV_KeyPromptResult g_outcome = PLIV_KEY_PROMPT_MADE;
TEST_F(Keys, SmoothingPromptOutcomes) {
  PLIV_KeyWindowHooksScope outcome;
  // The hook reads g_outcome at each call, so a case changes the result by assigning it, with no
  // need to set the hook again.
  outcome.set(&PLIV_KeyWindowHooks::prompt, [](PLIV_SurfaceViewer *, const PLIV_KeyPrompt *) {
    ++g_prompts;
    return g_outcome;
  });
  char window = 0;
  const struct {
    bool has_window;
    PLIV_KeyPromptResult outcome;
    // The count separates cases with the same result: with no window the key returns 1 and asks
    // for no prompt, while without a shell it also returns 1 but has asked once.
    int result, prompts;
    bool reported;
  } cases[] = {
      {false, PLIV_KEY_PROMPT_MADE, 1, 0, false},
      {true, PLIV_KEY_PROMPT_NO_SHELL, 1, 1, false},
      {true, PLIV_KEY_PROMPT_NO_RECORD, 0, 1, true},
      {true, PLIV_KEY_PROMPT_MADE, 1, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.has_window << " outcome " << c.outcome);
    sv->X->TOPLEVEL = c.has_window ? reinterpret_cast<PLIV_Widget>(&window) : nullptr;
    g_outcome = c.outcome;
    g_prompts = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Numeral_Key(sv, "8", "interactive"), c.result);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_prompts, c.prompts);
    EXPECT_EQ(err.find("Failure to create prompt dialog structure") != std::string::npos, c.reported) << err;
    // Cases without the report must print nothing at all, which is stricter than lacking this one
    // message.
    if (!c.reported) {
      EXPECT_EQ(err, "");
    }
  }
  // The same outcome that made key 8 return 0 leaves the asterisk key at 1. TOPLEVEL still holds
  // the window from the last case.
  g_outcome = PLIV_KEY_PROMPT_NO_RECORD;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_asterisk_Key(sv, "*", "interactive"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Failure to create prompt"), std::string::npos);
  sv->X->TOPLEVEL = nullptr;
}

// ctrl+u opens the main controller; with alt or apl held, or without ctrl,
// u does nothing, and so does U.
std::vector<int> g_opened;
TEST_F(Keys, CtrlUAloneOpensTheMainController) {
  PLIV_KeyWindowHooksScope opening;
  // The hook notes which controller was asked for and reports success without opening anything.
  opening.set(&PLIV_KeyWindowHooks::open_controller, [](int which) {
    g_opened.push_back(which);
    return true;
  });
  const struct {
    const char *key;
    bool opens;
  } cases[] = {{"ctrl+u", true},      {"u", false},         {"alt+ctrl+u", false},
               {"apl+ctrl+u", false}, {"ctrl+Shift+U", false}};
  for (const auto &c : cases) {
    // g_opened lives at namespace scope and the fixture does not reset it, so each case clears it.
    g_opened.clear();
    EXPECT_EQ(PLIV_U_Key(sv, c.key, "interactive"), 1) << c.key;
    // The expected vector holds the single value 1, so the controller must be asked for exactly
    // once and with that number. The result above is 1 whether or not the key opens anything.
    EXPECT_EQ(g_opened, c.opens ? std::vector<int>{1} : std::vector<int>{}) << c.key;
  }
}

// The answer callbacks are called directly, without a prompt, using the signature a prompt's
// answer has.
TEST_F(Keys, UnreadableAnswersRingTheBellAndChangeNothing) {
  struct Case {
    void (*answer)(char *, void *);
    const char *text;
  };
  // The texts are either not numbers or too few of them: a box needs six and gets five or three,
  // and a point needs three and gets two, one or none.
  const Case cases[] = {{PLIV_JumpFocusFace, "abc"},        {PLIV_JumpXYZ, "10 20"}, {PLIV_HighlightBox, "1 2 3 4 5"},
                        {PLIV_LookAtCoordinates, "1"},      {PLIV_SetLight0, ""},    {PLIV_NearestNodeToBox, "1 2 3"},
                        {PLIV_SetNumFinalSmoothing, "none"}};
  int bells = 0;
  for (const Case &c : cases) {
    // The callbacks take a writable char pointer, so they get a copy and not the string literal.
    std::string t(c.text);
    c.answer(t.data(), sv);
    // g_bells is not reset in the loop, so comparing it with a running count demands exactly one
    // bell for each answer.
    EXPECT_EQ(g_bells, ++bells) << c.text;
  }
  EXPECT_TRUE(ran().empty());
  // Setting 5 beforehand lets the check after "-1" tell a refused answer from one that stored
  // something.
  PLIVg_CF->X->NumFinalSmoothing = 5;
  testing::internal::CaptureStderr();
  std::string t("-1");
  PLIV_SetNumFinalSmoothing(t.data(), sv);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Only positive integer"), std::string::npos);
  EXPECT_EQ(PLIVg_CF->X->NumFinalSmoothing, 5);
  // The fraction is dropped before the range matters: -0.5 becomes 0, which is accepted, while -1
  // is refused.
  t = "-0.5";
  PLIV_SetNumFinalSmoothing(t.data(), sv);
  EXPECT_EQ(PLIVg_CF->X->NumFinalSmoothing, 0);
}

}  // namespace
}  // namespace keys_test
