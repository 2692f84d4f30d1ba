// The DICOM toolkit's utilities: date and time texts checked against
// Python's datetime, matching, time stamps, files and directories in a
// private directory, the configuration file and splitting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

namespace {

// Empty lines are kept here: "a\n\nb" gives "a", "" and "b", while a final newline adds no extra
// entry. Without a newline, nl - at is a huge count, which substr clamps to the end of the text.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    out.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

TEST(DicomUtilities, DatesAndTimesAgreeWithPython) {
  // python picks times of day to the microsecond and dates, and writes
  // "seconds text" and "number text" lines as datetime formats them
  const std::string code =
      "import random, datetime\n"
      "random.seed(7)\n"
      "for k in range(200):\n"
      "    us = random.randrange(0, 86400 * 10**6)\n"
      "    t = (datetime.datetime(2000, 1, 1) + datetime.timedelta(microseconds=us)).time()\n"
      "    print('T', repr(us / 1e6), t.strftime('%H%M%S.%f'))\n"
      "for k in range(50):\n"
      "    d = datetime.date(1900, 1, 1) + datetime.timedelta(days=random.randrange(0, 80000))\n"
      "    print('D', d.year * 10000 + d.month * 100 + d.day, d.strftime('%Y%m%d'))\n"
      "print('TODAY', datetime.date.today().strftime('%Y%m%d'))\n";
  const ornu_test::RunResult r = ornu_test::run_python(code);
  ASSERT_TRUE(r.ok());
  int times = 0, dates = 0;
  for (const std::string &line : lines_of(r.out)) {
    char kind[8], a[64], b[64];
    // The TODAY line has two fields and the others three, so two is the least accepted. The widths
    // in the format leave room for the terminators.
    ASSERT_EQ(sscanf(line.c_str(), "%7s %63s %63s", kind, a, b) >= 2, true) << line;
    if (strcmp(kind, "T") == 0) {
      // Python prints the number with repr, so strtod gets back exactly the same double and any
      // difference in the text comes from UTL_SecondsToTime.
      const double seconds = strtod(a, nullptr);
      // HHMMSS.ffffff is 13 characters, plus the terminator.
      char text[14];
      UTL_SecondsToTime(seconds, text);
      EXPECT_STREQ(text, b) << a;
      EXPECT_NEAR(UTL_TimeToSeconds(b), seconds, 1e-6) << b;
      times++;
    } else if (strcmp(kind, "D") == 0) {
      char text[9];
      UTL_NumberToDate(atoi(a), text);
      EXPECT_STREQ(text, b);
      dates++;
    } else {
      char today[9];
      UTL_TodayDate(today);
      EXPECT_STREQ(today, a);
    }
  }
  // Without these counts, a script that printed too little would pass with few or no comparisons
  // made.
  EXPECT_EQ(times, 200);
  EXPECT_EQ(dates, 50);

  // partial time texts: only the parts present are read
  const struct {
    const char *text;
    double seconds;
  } partial[] = {{"123456.5", 45296.5}, {"12", 43200},     {"1230", 45000},
                 {"12a456", 43200},     {"1234x6", 45240}, {"123456.1234567", 45296.123456},
                 {"123456", 45296}};
  // "123456.5" is 12 * 3600 + 34 * 60 + 56.5 = 45296.5. Reading stops at the first character that
  // does not fit, so "12a456" is 12 hours and "1234x6" is 45240. A seventh fraction digit is
  // dropped and not rounded, which the 1e-9 tolerance is tight enough to tell.
  for (const auto &p : partial) EXPECT_NEAR(UTL_TimeToSeconds(p.text), p.seconds, 1e-9) << p.text;
  char now[14];
  UTL_NowTime(now);
  EXPECT_EQ(strlen(now), 13U);
  // The current time comes in whole seconds, with the fraction filled with zeros.
  EXPECT_STREQ(now + 6, ".000000");
}

TEST(DicomUtilities, DateAndTimeMatching) {
  const struct {
    const char *pattern, *value;
    bool date, match;
  } cases[] = {
      {"20200115", "20200115", true, true},          {"20200115", "20200116", true, false},
      {"20200101-20200131", "20200115", true, true}, {"20200101-20200131", "20200201", true, false},
      {"20200101-20200131", "20200131", true, true}, {"-20200131", "20200201", true, false},
      {"-20200131", "19991231", true, true},         {"20200101-", "20200101", true, true},
      {"20200101-", "20191231", true, false},        {"2020 0101-2020 0131", "2020 01 15", true, true},
      {"120000-130000", "123000", false, true},      {"120000-130000", "130000.5", false, false},
      {"-1200", "115959.999", false, true},          {"12-", "11", false, false},
      {"123456", "12 34 56", false, true},           {"123456", "123457", false, false},
  };
  for (const auto &c : cases) {
    // The match functions write to the value while removing blanks, so they need a modifiable copy
    // and not the string literal from the table.
    char value[32];
    snprintf(value, sizeof value, "%s", c.value);
    const DCM_CONDITION got = c.date ? UTL_MatchDate(c.pattern, value) : UTL_MatchTime(c.pattern, value);
    EXPECT_EQ(got, c.match ? UTL_MATCHED : UTL_NOT_MATCHED) << c.pattern << " " << c.value;
    EXPECT_EQ(strchr(value, ' '), nullptr);  // blanks removed in place
  }
}

TEST(DicomUtilities, TimeStamps) {
  UTL_TimeStamp *t = UTL_NewTimeStamp();
  ASSERT_NE(t, nullptr);
  const double e = UTL_ElapsedSeconds(t);
  EXPECT_GE(e, 0.0);
  EXPECT_LT(e, 60.0);
  EXPECT_EQ(UTL_ElapsedSeconds(nullptr), -1.0);
  // A stamp on the stack with a foreign key. The key check has to reject it in both calls:
  // UTL_ElapsedSeconds then returns -1.0, and UTL_FreeTimeStamp must not pass stack memory to the
  // allocator.
  UTL_TimeStamp fake{};
  snprintf(fake.key, sizeof fake.key, "NOT A STAMP");
  EXPECT_EQ(UTL_ElapsedSeconds(&fake), -1.0);
  UTL_FreeTimeStamp(&fake);  // not one of ours: left alone
  UTL_FreeTimeStamp(t);
}

TEST(DicomUtilities, FilesAndDirectories) {
  ornu_test::TempDir dir("dicomutl");
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.write("plain.txt", "twelve bytes");
  EXPECT_EQ(UTL_FileExists(file.c_str()), 1);
  EXPECT_EQ(UTL_DirectoryExists(file.c_str()), 0);
  EXPECT_EQ(UTL_DirectoryExists(dir.path().c_str()), 1);
  EXPECT_EQ(UTL_FileExists(dir.path().c_str()), 0);
  // Starts at a value that is neither result, so the write of 12 is visible, and so is the reset
  // to 0 for the missing file.
  uint32_t size = 99;
  EXPECT_EQ(UTL_FileLength(file.c_str(), &size), UTL_OK);
  EXPECT_EQ(size, 12U);
  EXPECT_EQ(UTL_FileLength(dir.file("missing").c_str(), &size), 0U);
  EXPECT_EQ(size, 0U);

  // nested creation; names are taken literally (no shell, no globbing)
  const std::string nested = dir.file("a/b;touch made/c d/*");
  EXPECT_EQ(UTL_MakePath(nested.c_str()), UTL_OK);
  EXPECT_EQ(UTL_DirectoryExists(nested.c_str()), 1);
  EXPECT_EQ(UTL_DirectoryExists(dir.file("a/b;touch made").c_str()), 1);
  EXPECT_EQ(access(dir.file("made").c_str(), F_OK), -1);
  EXPECT_EQ(UTL_MakePath(nested.c_str()), UTL_OK);  // already there
  EXPECT_EQ(UTL_MakePath(file.c_str()), UTL_ERR_NOT_DIRECTORY);
  // A plain file in the middle of the path gives the same error as one at its end, and the file
  // itself survives.
  EXPECT_EQ(UTL_MakePath((file + "/below").c_str()), UTL_ERR_NOT_DIRECTORY);
  EXPECT_EQ(UTL_FileExists(file.c_str()), 1);
  testing::internal::CaptureStderr();
  // On Linux, directories cannot be created under /proc even by root, so this fails whatever user
  // runs the test.
  EXPECT_EQ(UTL_MakePath("/proc/ornu_no_such_dir/x"), UTL_ERR_CREATE_DIRECTORY);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Stat Count = 0"), std::string::npos);

  // removal: the one file named; a pattern is no pattern
  dir.write("x1", "1");
  dir.write("x2", "2");
  // Expanded as a pattern, x* would match both x1 and x2. Taken literally it names no file, so the
  // removal fails and both remain.
  EXPECT_EQ(UTL_RemoveFile(dir.file("x*").c_str()), UTL_ERR_DELETE);
  EXPECT_EQ(UTL_FileExists(dir.file("x1").c_str()), 1);
  EXPECT_EQ(UTL_FileExists(dir.file("x2").c_str()), 1);
  DCM_CONDITION code = 0;
  char text[8];
  EXPECT_EQ(PeekCondition(&code, text, sizeof text), UTL_ERR_DELETE);
  EXPECT_STREQ(text, "");
  (void)PopCondition(1);
  EXPECT_EQ(UTL_RemoveFile(dir.file("x1").c_str()), UTL_OK);
  EXPECT_EQ(UTL_FileExists(dir.file("x1").c_str()), 0);
  // nested is an empty directory, which a call such as remove() would delete, so the refusal must
  // hold for empty directories too.
  EXPECT_EQ(UTL_RemoveFile(nested.c_str()), UTL_ERR_DELETE);  // a directory stays
  EXPECT_EQ(UTL_DirectoryExists(nested.c_str()), 1);
  // Only the refused directory left an entry: the earlier failure was popped, and the successful
  // removal pushed nothing.
  EXPECT_EQ(DCM_ConditionDepth(), 1);
  (void)PopCondition(1);
}

TEST(DicomUtilities, ConfigurationAndSplitting) {
  ornu_test::TempDir dir("dicomcfg");
  ASSERT_TRUE(dir.ok());
  unsetenv("VOK_TARGET");
  EXPECT_EQ(UTL_SetConfigPath(nullptr), UTL_ERR_NO_TARGET);
  setenv("VOK_TARGET", dir.path().c_str(), 1);
  EXPECT_EQ(UTL_SetConfigPath(""), UTL_OK);  // $VOK_TARGET/runtime/vok_cfg.txt
  // The path is settled when UTL_SetConfigPath is called, so the variable can go away now. The
  // file does not exist yet either; it is read at the first lookup, which is why it can be written
  // further down.
  unsetenv("VOK_TARGET");
  ASSERT_EQ(mkdir(dir.file("runtime").c_str(), 0700), 0);
  const std::string cfg =
      "# comment line\n"
      "\n"
      "archive/node  /data/one   ignored words\n"
      "archive  /data/top\n"
      "lonely\n"
      "\t spaced\tvalue\n"
      "/rooted /data/rooted\n"
      "archive/node /data/second\n";
  dir.write("runtime/vok_cfg.txt", cfg);
  // A key that is not listed falls back to its parent: "archive/node/leaf" finds "archive/node",
  // and "archive/other" finds "archive". Of two lines with the same key the first wins, words
  // after the value are ignored, and a key without a value counts as not found.
  const struct {
    const char *key, *value;
  } cases[] = {{"archive/node", "/data/one"},
               {"archive/node/leaf", "/data/one"},
               {"archive/other", "/data/top"},
               {"archive", "/data/top"},
               {"spaced", "value"},
               {"lonely", nullptr},
               {"/rooted", "/data/rooted"},
               {"/nothing", nullptr},
               {"", nullptr},
               {"# comment", nullptr}};
  for (const auto &c : cases) {
    const char *v = UTL_ConfigValue(c.key);
    if (c.value == nullptr)
      EXPECT_EQ(v, nullptr) << c.key;
    else
      EXPECT_STREQ(v, c.value) << c.key;
  }
  // loaded once: a later path changes nothing, and the file is not written
  EXPECT_EQ(UTL_SetConfigPath(dir.file("other.txt").c_str()), UTL_OK);
  EXPECT_STREQ(UTL_ConfigValue("archive"), "/data/top");
  EXPECT_EQ(dir.read("runtime/vok_cfg.txt"), cfg);
  EXPECT_EQ(UTL_NoOperation(), UTL_OK);

  // The count is one more than the number of delimiter characters, not the number of tokens.
  // "a,,b" has two commas and gives 3 slots, but runs of delimiters yield no empty tokens, so the
  // last slot is null. Users of the array must check for null even below count.
  const struct {
    const char *text, *delimiters;
    std::vector<const char *> tokens;  // count = size, null past the last token
  } splits[] = {{"a,,b", ",", {"a", "b", nullptr}},
                {"one two\tthree", " \t", {"one", "two", "three"}},
                {"plain", ",", {"plain"}},
                {",lead", ",", {"lead", nullptr}},
                {"", ",", {nullptr}}};
  for (const auto &s : splits) {
    int count = -1;
    char **block = UTL_SplitToArray(s.text, s.delimiters, &count);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(count, static_cast<int>(s.tokens.size())) << s.text;
    for (int i = 0; i < count; i++) {
      if (s.tokens[i] == nullptr)
        EXPECT_EQ(block[i], nullptr) << s.text << " " << i;
      else
        EXPECT_STREQ(block[i], s.tokens[i]) << s.text << " " << i;
    }
    // One free releases everything, so the token pointers are invalid afterwards.
    free(block);
  }
}

}  // namespace

namespace {
// The callbacks get no context argument, so they record into this global. Each test clears it
// before use.
std::vector<std::string> g_seen;
void note_push(DCM_CONDITION code, const char *text) { g_seen.push_back(std::to_string(code) + ":" + text); }
int first_only(DCM_CONDITION, const char *text) {
  g_seen.push_back(text);
  return 0;  // stop after the top entry
}
}  // namespace

// The walk visits every entry, from the top down, with its own code and
// text, for as long as the callback returns nonzero, and stops at the
// first entry for which it returns 0; the stack stays as it was.
int g_stop_at = -1;  // the text at which the walking callback returns 0 (-1: never)
// The entry is recorded before the decision to stop, so the one that ends the walk is still in
// g_seen. With g_stop_at at -1 the comparison is with "c-1", a text no entry has.
int walk_all(DCM_CONDITION code, const char *text) {
  g_seen.push_back(std::to_string(code) + ":" + text);
  return std::string(text) == "c" + std::to_string(g_stop_at) ? 0 : 1;
}

TEST(DicomConditions, TheWalkVisitsEveryEntryFromTheTopWhileTheCallbackAsks) {
  (void)PopCondition(1);
  const DCM_CONDITION codes[] = {DCM_ERR_FILE_OPEN, DCM_ERR_FILE_ACCESS, DCM_ERR_OBJECT_CREATE, DCM_ERR_NULL_OBJECT,
                                 DCM_ERR_ORDER};
  // c0 is pushed first and ends up at the bottom, c4 on top. Stopping at c0 therefore gives the
  // same list as never stopping.
  for (int i = 0; i < 5; i++) PushCondition(codes[i], "c%d", i);
  auto entry = [&](int i) { return std::to_string(codes[i]) + ":c" + std::to_string(i); };
  const struct {
    int stop_at;
    std::vector<int> want;  // the entries seen, in order
  } cases[] = {{-1, {4, 3, 2, 1, 0}}, {2, {4, 3, 2}}, {4, {4}}, {0, {4, 3, 2, 1, 0}}};
  for (const auto &c : cases) {
    SCOPED_TRACE("stop at c" + std::to_string(c.stop_at));
    g_seen.clear();
    g_stop_at = c.stop_at;
    // The result is DCM_COND_EMPTY whether the walk ran to the end or was stopped early.
    EXPECT_EQ(ForEachCondition(walk_all), DCM_COND_EMPTY);
    std::vector<std::string> want;
    for (int i : c.want) want.push_back(entry(i));
    EXPECT_EQ(g_seen, want);
    EXPECT_EQ(DCM_ConditionDepth(), 5);
  }
  (void)PopCondition(1);
}

TEST(DicomConditions, CallbacksWalkingPrintingAndTheMessageTable) {
  (void)PopCondition(1);
  g_seen.clear();
  EXPECT_EQ(SetConditionCallback(note_push), DCM_COND_EMPTY);
  PushCondition(DCM_ERR_MALLOC, "first %d", 1);
  PushCondition(DCM_ERR_MALLOC, "second %d", 2);
  // A null callback ends the notifications. The callback receives the formatted text, "second 2",
  // and not the format string.
  EXPECT_EQ(SetConditionCallback(nullptr), DCM_COND_EMPTY);
  ASSERT_EQ(g_seen.size(), 2U);
  EXPECT_EQ(g_seen[1], std::to_string(DCM_ERR_MALLOC) + ":second 2");
  g_seen.clear();
  EXPECT_EQ(ForEachCondition(first_only), DCM_COND_EMPTY);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"second 2"}));
  EXPECT_EQ(DCM_ConditionDepth(), 2);
  testing::internal::CaptureStderr();
  PrintConditions();
  // Printing goes from the oldest entry to the newest, the reverse of the walk, and empties the
  // stack. The code is right-aligned in 8 columns.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "  210092 first 1\n  210092 second 2\n");
  EXPECT_EQ(DCM_ConditionDepth(), 0);
  // the message table, through the header text buffer
  free(XVQ_take_buffer());
  DCM_PrintMessageTable();
  char *text = XVQ_take_buffer();
  ASSERT_NE(text, nullptr);
  const std::string table = text;
  free(text);
  int lines = 0;
  for (char c : table) lines += c == '\n';
  EXPECT_EQ(lines, 40);
  char want[64];
  // A table row starts with the code in hex and then in decimal: 210092 appears as "   334ac
  // 210092 ", followed by the message.
  snprintf(want, sizeof want, "%8x %8d ", static_cast<unsigned>(DCM_ERR_MALLOC), static_cast<int>(DCM_ERR_MALLOC));
  EXPECT_NE(table.find(std::string(want) + DCM_MessageText(DCM_ERR_MALLOC) + "\n"), std::string::npos) << table;
}
