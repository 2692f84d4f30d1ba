// The code and name tables of the engine commands, fields, sources, link
// commands and mode names: every named code round-trips, and bad codes and
// names fall back to the fixed values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "surface/log/engine_command_codes.h"
#include "surface/log/engine_field_codes.h"
#include "surface/log/link_command_codes.h"
#include "surface/log/mode_names.h"

namespace {

// The library writes the name into a buffer supplied by the caller, which must hold
// PLIV_SOURCE_NAME_SIZE characters; the copy returned here outlives it.
std::string source_name(int code) {
  char buf[PLIV_SOURCE_NAME_SIZE];
  PLIV_EngineSourceString(buf, code);
  return buf;
}

// One table per numbering: code to name, and name back to code.
struct Numbering {
  // Labels the table in failure messages and also picks out the command table for the count of
  // names.
  const char *what;
  int first, last;           // codes that must round-trip
  std::vector<int> unnamed;  // codes in the range without a name
  const char *(*to_name)(int);
  int (*to_code)(const char *);
};

// Gives the source names the same signature as the other tables. The static string keeps the text
// alive after the return, but the next call overwrites it, so a caller that needs the name longer
// must copy it.
const char *source_to_name(int code) {
  static std::string keep;
  keep = source_name(code);
  return keep.c_str();
}

TEST(EngineCodes, EveryNamedCodeRoundTrips) {
  // The command range starts at 1 because code 0 does not round-trip: its name is "Empty", and
  // "Empty" reads back as 92. The mask tables start at -1, the code that unknown mask names give.
  const Numbering tables[] = {
      {"command", 1, 91, {70, 71}, PLIV_CommandString, PLIV_CommandCode},
      {"field", 1, 19, {}, PLIV_EngineFieldString, PLIV_EngineFieldCode},
      {"source", 1, 6, {}, source_to_name, PLIV_EngineSourceCode},
      {"link", 1, 6, {}, PLIV_niCommandString, PLIV_niCommandCode},
      {"mask key", -1, 6, {}, PLIV_DO_DrawMask_Code2Key, PLIV_DO_DrawMask_Name2Code},
      {"mask label", -1, 6, {}, PLIV_DO_DrawMask_Code2Name, PLIV_DO_DrawMask_Name2Code},
  };
  for (const auto &t : tables) {
    int named = 0;
    for (int c = t.first; c <= t.last; ++c) {
      const bool unnamed = std::find(t.unnamed.begin(), t.unnamed.end(), c) != t.unnamed.end();
      if (unnamed) {
        // A gap inside the range must give the same text as a code outside it.
        EXPECT_STREQ(t.to_name(c), "BadCode") << t.what << " " << c;
        continue;
      }
      const std::string name = t.to_name(c);
      EXPECT_EQ(t.to_code(name.c_str()), c) << t.what << " " << c << " " << name;
      ++named;
    }
    if (std::string(t.what) == "command") {
      // 91 codes less the two unnamed ones, 70 and 71, leave 89.
      EXPECT_EQ(named, 89);
    }
  }
}

TEST(EngineCodes, CommandNumbersAndFallBacks) {
  // Matching is exact: a change of case or a leading space gives 92. The empty string and a single
  // "~" both mean no command, 0, while "~~" is just an unknown name.
  const struct {
    const char *name;
    int code;
  } names[] = {
      {nullptr, 92},
      {"", 0},
      {"~", 0},
      {"~~", 92},
      {"Empty", 92},
      {"BadCode", 92},
      {"SetLookAt", 1},
      {"setlookat", 92},
      {" SetLookAt", 92},
      {"UpdateLog", 46},
      {"OpenMaskFile", 91},
      {"load_dset", 68},
      {"surf_cont", 72},
      {"recorder_cont", 75},
      {"Redisplay_AllVisible", 29},
  };
  // The null name is replaced before printing, since streaming a null character pointer is
  // undefined.
  for (const auto &n : names) EXPECT_EQ(PLIV_CommandCode(n.name), n.code) << (n.name ? n.name : "(null)");
  EXPECT_STREQ(PLIV_CommandString(0), "Empty");
  EXPECT_STREQ(PLIV_CommandString(46), "UpdateLog");
  EXPECT_STREQ(PLIV_CommandString(85), "SetTractMask");
  EXPECT_STREQ(PLIV_CommandString(69), "load_col");
  EXPECT_STREQ(PLIV_CommandString(72), "surf_cont");
  // 70 and 71 are gaps within the range, and 92 is the code that unknown names give; the others
  // lie outside the numbering.
  for (int bad : {70, 71, 92, 93, -1, 1000}) EXPECT_STREQ(PLIV_CommandString(bad), "BadCode") << bad;
}

TEST(EngineCodes, RetiredEntryPointsPrintOneLineAndFail) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_GetNextCommand());
  EXPECT_FALSE(PLIV_RegisterCommand());
  // The whole output is compared, so a further line from either call would fail the test.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_GetNextCommand: This function is now obsolete. Must use PLIV_GetListNextCommand instead.\n"
            "Error PLIV_RegisterCommand: This function is now obsolete.\n");
}

TEST(EngineCodes, FieldAndSourceFallBacks) {
  EXPECT_EQ(PLIV_EngineFieldCode(""), 0);
  EXPECT_EQ(PLIV_EngineFieldCode("fm"), 1);
  EXPECT_EQ(PLIV_EngineFieldCode("i"), 7);
  EXPECT_EQ(PLIV_EngineFieldCode("nel"), 19);
  // These are near misses: "nels" and "ix" extend the real names "nel" and "i", and "FM" differs
  // from "fm" only in case. "Unknown", the text for bad codes, is not a field name either.
  for (const char *bad : {"FM", "fv", "nels", "ix", "Unknown"}) EXPECT_EQ(PLIV_EngineFieldCode(bad), 20) << bad;
  // Code 0 has no name of its own here, unlike command code 0, which is "Empty".
  for (int bad : {0, 20, -1, 21}) EXPECT_STREQ(PLIV_EngineFieldString(bad), "Unknown") << bad;
  EXPECT_EQ(PLIV_EngineSourceCode(""), 0);
  EXPECT_EQ(PLIV_EngineSourceCode("pliv"), 2);
  // Unknown source names give 6, which is also the last code of the round-trip range, so a result
  // of 6 does not tell a bad name from that code.
  EXPECT_EQ(PLIV_EngineSourceCode("unknown"), 6);
  EXPECT_EQ(PLIV_EngineSourceCode("PLIV"), 6);
  EXPECT_EQ(PLIV_EngineSourceCode("pliv_from"), 6);
  EXPECT_EQ(source_name(0), "");
  EXPECT_EQ(source_name(4), "pliv_from_ornu");
  EXPECT_EQ(source_name(7), "Undetermined flag");
  EXPECT_EQ(source_name(-1), "Undetermined flag");
}

TEST(EngineCodes, LinkCommandsAndModeNames) {
  // A null link name gives 92, as for the engine commands, while an unrecognized one gives 7. Both
  // codes print as "BadCode".
  EXPECT_EQ(PLIV_niCommandCode(nullptr), 92);
  EXPECT_EQ(PLIV_niCommandCode(""), 0);
  EXPECT_EQ(PLIV_niCommandCode("~"), 0);
  EXPECT_EQ(PLIV_niCommandCode("viewer_cont"), 3);
  EXPECT_EQ(PLIV_niCommandCode("get_label"), 6);
  EXPECT_EQ(PLIV_niCommandCode("Viewer_cont"), 7);
  EXPECT_EQ(PLIV_niCommandCode("surf_cont "), 7);
  EXPECT_EQ(PLIV_niCommandCode("~~"), 7);
  EXPECT_STREQ(PLIV_niCommandString(0), "Empty");
  EXPECT_STREQ(PLIV_niCommandString(5), "kill_pliv");
  EXPECT_STREQ(PLIV_niCommandString(7), "BadCode");
  EXPECT_STREQ(PLIV_niCommandString(92), "BadCode");

  EXPECT_STREQ(PLIV_ColMixModeString(0), "ORIG");
  EXPECT_STREQ(PLIV_ColMixModeString(1), "MOD1");
  // Code -1 has a text of its own, different from the one for a code past the end.
  EXPECT_STREQ(PLIV_ColMixModeString(-1), "BadMode");
  EXPECT_STREQ(PLIV_ColMixModeString(2), "VeryBadMode");

  // Codes 4 and 8 differ only in "the" and the full stop, so the exact wording tells them apart.
  EXPECT_STREQ(PLIV_DomainKinships_String(4), "Surfaces have same domain grandparent");
  EXPECT_STREQ(PLIV_DomainKinships_String(8), "Surfaces have the same domain grandparent.");
  EXPECT_STREQ(PLIV_DomainKinships_String(9), "Surfaces have the same number of nodes.");
  EXPECT_STREQ(PLIV_DomainKinships_String(-1), "Code Error");
  // -1 is the numbering's own error code; codes beyond -1 to 9 on either side share another text.
  EXPECT_STREQ(PLIV_DomainKinships_String(10), "Should not see this");
  EXPECT_STREQ(PLIV_DomainKinships_String(-2), "Should not see this");

  // The short key and the long label are both accepted and lead to the same code.
  EXPECT_EQ(PLIV_DO_DrawMask_Name2Code("node+3"), 1);
  EXPECT_EQ(PLIV_DO_DrawMask_Name2Code("node + 3 Neighb. Layers"), 1);
  EXPECT_EQ(PLIV_DO_DrawMask_Name2Code("node"), 4);
  EXPECT_EQ(PLIV_DO_DrawMask_Name2Code("Node"), -1);
  EXPECT_EQ(PLIV_DO_DrawMask_Name2Code("err"), -1);
  EXPECT_EQ(PLIV_DO_DrawMask_Name2Code(nullptr), -1);
  EXPECT_STREQ(PLIV_DO_DrawMask_Code2Key(5), "nothing");
  // 7 and -2 lie just outside the range -1 to 6, and the key and label lookups share one text for
  // such codes.
  EXPECT_STREQ(PLIV_DO_DrawMask_Code2Key(7), "errerrerr");
  EXPECT_STREQ(PLIV_DO_DrawMask_Code2Name(-2), "errerrerr");
  EXPECT_STREQ(PLIV_DO_DrawMask_Code2Name(3), "node + 1 Neighb. Layer");
}

}  // namespace
