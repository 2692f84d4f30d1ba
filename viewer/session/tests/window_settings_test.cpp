// Settings of the viewer windows that need no display: the start-up
// position of the first window and the fallback resources of each colour
// scheme.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "viewer/common_fields.h"
#include "viewer/session/fallback_resources.h"
#include "viewer/session/startup_position.h"

namespace {

// Runs two tables that need no window. The first gives strings to PLIV_parse_startup_position and
// checks which parts of the result are set, how values are cut to their range and which of two
// messages appears on stderr. The second turns the null-terminated resource lines of each colour
// scheme into a map and compares colours, fonts and shared settings. The one global touched is
// PLIVg_CF, set to null for a single call and then put back.
TEST(StartupPosition, ValuesGivePositionsSizesOrAWarning) {
  struct Case {
    const char *value;
    int has_position, has_size, x, y, w, h;
    bool warns;
  } cases[] = {
      {nullptr, 0, 0, 0, 0, 0, 0, false},
      {"TopLeft", 0, 0, 0, 0, 0, 0, false},
      {"rightoffset", 1, 0, 437, 44, 0, 0, false},
      {"10 20", 1, 0, 10, 20, 0, 0, false},
      {"-5 20 800 600", 1, 1, 0, 20, 800, 600, false},
      {"0.9 3.7", 1, 0, 0, 3, 0, 0, false},
      {"10", 0, 0, 0, 0, 0, 0, true},
      {"1 2 3", 0, 0, 0, 0, 0, 0, true},
      {"topleft", 0, 0, 0, 0, 0, 0, true},
      // sizes below 1 and values past X's 16 bits are brought within
      {"10 10 -5 -5", 1, 1, 10, 10, 1, 1, false},
      {"10 10 40000 40000", 1, 1, 10, 10, 32767, 32767, false},
      {"1e20 1e20", 1, 0, 32767, 32767, 0, 0, false},
      {"-1e20 5", 1, 0, 0, 5, 0, 0, false},
      {"nan 5", 0, 0, 0, 0, 0, 0, true},
      {"5 5 inf 10", 0, 0, 0, 0, 0, 0, true},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    const PLIV_StartupPosition p = PLIV_parse_startup_position(c.value);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string v = c.value ? c.value : "(unset)";
    EXPECT_EQ(p.has_position, c.has_position) << v;
    EXPECT_EQ(p.has_size, c.has_size) << v;
    // Position and size are compared only when their flag is set; the zeros in the other rows are
    // fillers and claim nothing about the result.
    if (c.has_position) {
      EXPECT_EQ(p.x, c.x) << v;
      EXPECT_EQ(p.y, c.y) << v;
    }
    if (c.has_size) {
      EXPECT_EQ(p.width, c.w) << v;
      EXPECT_EQ(p.height, c.h) << v;
    }
    EXPECT_EQ(err.find("Ignored ill formatted env 'PLIV_Position_Original=" + v + "'") != std::string::npos, c.warns)
        << v << ": " << err;
    // A value brought within range is known by its bound: 1 or 32767 for a size, 32767 for x. A
    // negative x raised to 0, as in "-5 20 800 600", must not give this message.
    const bool brought = (c.has_size && (c.w == 1 || c.w == 32767)) || c.x == 32767;
    EXPECT_EQ(err.find("is taken as") != std::string::npos, brought) << v << ": " << err;
  }
}

std::map<std::string, std::string> lines_of(char **res) {
  std::map<std::string, std::string> m;
  for (; *res != nullptr; ++res) {
    const std::string line(*res);
    // The first ": " ends the name, so later ones stay in the value, as in the translations with
    // "<Btn4Down>: ".
    const size_t colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << line;
    // The map would silently keep only the last of two lines with the same name, so a repeated
    // name is reported here.
    EXPECT_EQ(m.count(line.substr(0, colon)), 0u) << "twice: " << line;
    m[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return m;
}

TEST(FallbackResources, SchemesDifferOnlyInTheirColoursAndFonts) {
  struct Case {
    int scheme;
    const char *background, *foreground, *help_foreground;
    bool has_table_font;
  } cases[] = {
      {PLIV_CP_EURO, "black", "white", "yellow", true},        {PLIV_CP_ORNU, "gray30", "yellow", "yellow", false},
      {PLIV_CP_REDUDEZ, "navy", "LightCyan2", "yellow", true}, {PLIV_CP_PRINT, "white", "black", "gray70", true},
      {PLIV_CP_DEFAULT, "gray50", "black", "yellow", true},    {17, "gray50", "black", "yellow", true},
  };
  // 17 is none of the named schemes and must give the colours of PLIV_CP_DEFAULT.
  for (const Case &c : cases) {
    auto m = lines_of(PLIV_fallback_resources_of(c.scheme));
    EXPECT_EQ(m["*background"], c.background) << c.scheme;
    EXPECT_EQ(m["*foreground"], c.foreground) << c.scheme;
    EXPECT_EQ(m["*help*foreground"], c.help_foreground) << c.scheme;
    // Asked with count because indexing the map would insert the missing name. PLIV_CP_ORNU is the
    // one scheme here without this line.
    EXPECT_EQ(m.count("*table*fontList") == 1, c.has_table_font) << c.scheme;
    EXPECT_EQ(m["*glxarea*width"], "300");
    EXPECT_EQ(m["*frame*shadowType"], "SHADOW_IN");
    // The value holds a backslash followed by an n, not a line break.
    EXPECT_EQ(m["*XmText.translations"], "#override<Btn4Down>: previous-line()\\n<Btn5Down>: next-line()");
    // Drag and drop off, and a bound on what a text field takes, in every scheme.
    EXPECT_EQ(m["*dragInitiatorProtocolStyle"], "XmDRAG_NONE") << c.scheme;
    EXPECT_EQ(m["*dragReceiverProtocolStyle"], "XmDRAG_NONE") << c.scheme;
    EXPECT_EQ(m["*XmTextField.maxLength"], "16384") << c.scheme;
  }
  // Without common fields the EURO lines are in force.
  PLIV_CommonFields *saved = PLIVg_CF;
  PLIVg_CF = nullptr;
  // These are pointers, so both calls must return the very same array, not two with equal lines.
  EXPECT_EQ(PLIV_get_fallbackResources(), PLIV_fallback_resources_of(PLIV_CP_EURO));
  PLIVg_CF = saved;
}

}  // namespace
