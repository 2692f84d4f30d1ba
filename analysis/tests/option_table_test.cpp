// The declarative option table: values of every kind reach the record, each
// kind of bad command line ends with its row's own message and status 1, the
// usage lines are laid out from the rows, and a misspelled option gets the
// closest lines of the program's help.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/option_table.h"
#include "tests/support/oracle.h"

namespace {

// A row of kRows ties an option's names and kind of value to a setter, which gets the caller's
// Record as a void pointer together with the parsed value and stores it through run. table wraps
// the rows with the switches a test wants, and parse turns strings into an argv for
// ORNU_option_parse. Accepted command lines are checked by reading the Record, refused ones in a
// child process, because the parser exits. The usage text and the list of names come from the same
// rows, so editing a row can change several tests.
struct Record {
  bool flag = false;
  long long count = 0;
  double level = 0.0;
  std::string a, b;
  // Keywords are numbered from 0, so -1 means that none was given.
  int shape = -1;
  std::vector<std::string> list;
  int custom = 0;
  std::string custom_seen;
};

Record &run(void *c) { return *static_cast<Record *>(c); }

// Names are separated by '|', and {opt} in a message becomes the name as typed, -n or -count.
// Fields left out keep their defaults, which some rows rely on: -plain has no messages and
// -elsewhere no setter. The order of the rows is the order of the usage lines.
const ORNU_option_row kRows[] = {
    {.names = "-flag", .kind = ORNU_OPT_FLAG, .set = [](void *c, ORNU_option_value &) { run(c).flag = true; },
     .head = "-flag", .help = "a flag"},
    {.names = "-count|-n", .kind = ORNU_OPT_INT, .missing = "need N after {opt}",
     .bad = "bad count after {opt}: {value}", .int_lo = 1, .int_hi = 1000,
     .set = [](void *c, ORNU_option_value &v) { run(c).count = v.number; }, .head = "-count N",
     .help = "a count from 1 to 1000\n(also -n)"},
    {.names = "-level", .kind = ORNU_OPT_FLOAT, .missing = "need a level", .bad = "{opt} needs a number, not {value}",
     .set = [](void *c, ORNU_option_value &v) { run(c).level = v.real; },
     .head = "-level X", .help = "a finite number"},
    {.names = "-pair", .kind = ORNU_OPT_STRING, .missing = "need 2 words after -pair", .count = 2, .once = true,
     .repeated = "give -pair only once",
     .set =
         [](void *c, ORNU_option_value &v) {
           run(c).a = v.words[0];
           run(c).b = v.words[1];
         },
     .head = "-pair A B", .help = "two words, once"},
    {.names = "-shape", .kind = ORNU_OPT_KEYWORD, .missing = "need a shape after -shape",
     .bad = "-shape must be round or square", .keywords = "round|square",
     .set = [](void *c, ORNU_option_value &v) { run(c).shape = v.keyword; },
     .head = "-shape round|square|whatever-long", .help = "a keyword"},
    {.names = "-list", .kind = ORNU_OPT_LIST, .missing = "need words after -list",
     .set =
         [](void *c, ORNU_option_value &v) {
           // The setter runs again when the option is repeated, and appends: "-list a b" and a
           // later "-list c" give a, b, c.
           for (int k = 0; k < v.nwords; k++) run(c).list.push_back(v.words[k]);
         },
     .head = "-list W1 W2 ...\n", .help = "words up to the next option"},
    {.names = "-take3", .kind = ORNU_OPT_CUSTOM,
     .set =
         [](void *c, ORNU_option_value &v) {
           // used tells the parser how many words were taken, so that it goes on after them: in
           // "-take3 p q r -list c" it is 3 and -list is read as an option. The limit keeps the
           // loop within the words there are.
           v.used = v.nwords < 3 ? v.nwords : 3;
           for (int k = 0; k < v.used; k++) run(c).custom_seen += v.words[k];
           run(c).custom++;
         }},
    {.names = "-elsewhere", .kind = ORNU_OPT_FLAG, .head = "-elsewhere"},
    // A file name: a word beginning with '-' is the next option.
    {.names = "-file", .kind = ORNU_OPT_STRING, .missing = "need a file after {opt}", .name_words = true,
     .set = [](void *c, ORNU_option_value &v) { run(c).a = v.words[0]; }},
    // No templates: the table's own wording.
    {.names = "-plain", .kind = ORNU_OPT_INT, .int_lo = 0, .int_hi = 9, .once = true,
     .set = [](void *c, ORNU_option_value &v) { run(c).count = v.number; }},
};

ORNU_option_table table(bool ignore_case, bool suggest, const char *stray) {
  return {.rows = kRows,
          .nrows = std::size(kRows),
          .ignore_case = ignore_case,
          .unknown = "unknown option {opt}",
          .suggest = suggest,
          .stray = stray,
          .help_column = 14};
}

void parse(const ORNU_option_table &t, Record &r, std::vector<std::string> words) {
  std::vector<char *> argv;
  // The reference matters: the pointers must lead into words itself, which lives until the parser
  // returns, and not into a loop copy.
  for (std::string &w : words) argv.push_back(w.data());
  // As in main, a null pointer ends argv but is not counted.
  argv.push_back(nullptr);
  ORNU_option_parse(t, &r, int(words.size()), argv.data());
}

// gtest's regular expressions: the text matched literally.
std::string literal(const std::string &text) {
  std::string out;
  for (char c : text) {
    // Messages hold characters such as '*' and '|' that a pattern would interpret; "**" becomes
    // "\*\*".
    if (strchr(".[]{}()*+?^$|\\", c) != nullptr) out += '\\';
    out += c;
  }
  return out;
}

TEST(OptionTable, ValuesOfEveryKindReachTheRecord) {
  Record r;
  parse(table(false, false, nullptr),
        r, {"prog", "-n", "12", "-level", "-2.5e-1", "-pair", "-x", "y", "-shape", "square", "-list", "a", "b",
            "-flag", "-take3", "p", "q", "r", "-list", "c"});
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(r.count, 12);
  EXPECT_DOUBLE_EQ(r.level, -0.25);
  EXPECT_EQ(r.a, "-x");  // a fixed number of words is taken as it is
  EXPECT_EQ(r.b, "y");
  EXPECT_EQ(r.shape, 1);
  EXPECT_EQ(r.list, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(r.custom, 1);
  EXPECT_EQ(r.custom_seen, "pqr");

  Record q;
  // Ignoring case covers the keywords as well as the option names.
  parse(table(true, false, nullptr), q, {"prog", "-COUNT", "7", "-Shape", "ROUND"});
  EXPECT_EQ(q.count, 7);
  EXPECT_EQ(q.shape, 0);

  Record f;  // "-" alone is a file name (standard input to some readers)
  // -file sets name_words, so unlike -pair it refuses most words that begin with '-'; "-" alone
  // and whole numbers are the exceptions.
  parse(table(false, false, nullptr), f, {"prog", "-file", "-", "-level", "-0.5"});
  EXPECT_EQ(f.a, "-");
  EXPECT_DOUBLE_EQ(f.level, -0.5);
  for (const char *number : {"-1", "-0.5", "-1e3"}) {  // a label such as -1 is a word, not an option
    Record g;
    parse(table(false, false, nullptr), g, {"prog", "-file", number});
    EXPECT_EQ(g.a, number);
  }
}

struct BadCase {
  const char *what;
  std::vector<std::string> words;
  const char *message;  // after the prefix
  bool ignore_case = false;
  const char *stray = nullptr;
};

TEST(OptionTable, EachBadCommandLineEndsWithItsOwnMessage) {
  setenv("ORNU_MESSAGE_COLORIZE", "NO", 1);
  // The numeric cases sit just outside the limits: 1001 and 0 for a range of 1 to 1000, twenty
  // nines beyond a 64-bit integer, 1e999 beyond the largest double. The word with percent signs
  // must come out unchanged, so it can't be used as a format string. The last case alone sets
  // stray, which replaces the unknown-option message for plain words.
  const BadCase cases[] = {
      {"missing number", {"p", "-count"}, "** FATAL ERROR: need N after -count"},
      {"missing under the other name", {"p", "-n"}, "** FATAL ERROR: need N after -n"},
      {"trailing characters", {"p", "-count", "12x"}, "** FATAL ERROR: bad count after -count: 12x"},
      {"above the range", {"p", "-count", "1001"}, "** FATAL ERROR: bad count after -count: 1001"},
      {"below the range", {"p", "-n", "0"}, "** FATAL ERROR: bad count after -n: 0"},
      {"beyond 64 bits", {"p", "-n", "99999999999999999999"}, "bad count after -n: 99999999999999999999"},
      {"empty number", {"p", "-n", ""}, "** FATAL ERROR: bad count after -n: \n"},
      {"not a number", {"p", "-level", "abc"}, "** FATAL ERROR: -level needs a number, not abc"},
      {"not finite", {"p", "-level", "nan"}, "** FATAL ERROR: -level needs a number, not nan"},
      {"overflow", {"p", "-level", "1e999"}, "** FATAL ERROR: -level needs a number, not 1e999"},
      {"percent in the word", {"p", "-level", "5%s%n"}, "** FATAL ERROR: -level needs a number, not 5%s%n"},
      {"one of two words", {"p", "-pair", "a"}, "** FATAL ERROR: need 2 words after -pair"},
      {"repeated", {"p", "-pair", "a", "b", "-pair", "c", "d"}, "** FATAL ERROR: give -pair only once"},
      {"unknown keyword", {"p", "-shape", "oval"}, "** FATAL ERROR: -shape must be round or square"},
      {"keyword in another case", {"p", "-shape", "Round"}, "** FATAL ERROR: -shape must be round or square"},
      {"empty list", {"p", "-list", "-flag"}, "** FATAL ERROR: need words after -list"},
      {"file name left out", {"p", "-file", "-flag"}, "** FATAL ERROR: need a file after -file"},
      {"file name that only begins as a number", {"p", "-file", "-2sided"}, "** FATAL ERROR: need a file after -file"},
      {"unknown option", {"p", "-bogus"}, "** FATAL ERROR: unknown option -bogus"},
      {"option in another case", {"p", "-FLAG"}, "** FATAL ERROR: unknown option -FLAG"},
      {"listed but handled elsewhere", {"p", "-elsewhere"}, "** FATAL ERROR: unknown option -elsewhere"},
      {"stray word as unknown", {"p", "word"}, "** FATAL ERROR: unknown option word"},
      {"default missing", {"p", "-plain"}, "** FATAL ERROR: need an argument after -plain"},
      {"default bad", {"p", "-plain", "10"}, "** FATAL ERROR: bad value after -plain: '10'"},
      {"default repeated", {"p", "-plain", "1", "-plain", "2"}, "** FATAL ERROR: -plain was given twice"},
      {"stray word", {"p", "-flag", "word"}, "** FATAL ERROR: unexpected word", false, "unexpected {value}"},
  };
  for (const BadCase &c : cases) {
    SCOPED_TRACE(c.what);
    const ORNU_option_table t = table(c.ignore_case, false, c.stray);
    // exit(0) is reached when the parser accepts the line, so a case that is wrongly accepted
    // fails on its status. The message may stand anywhere in the child's stderr.
    EXPECT_EXIT(
        {
          Record r;
          parse(t, r, c.words);
          exit(0);
        },
        testing::ExitedWithCode(1), literal(c.message));
  }
}

TEST(OptionTable, UsageLinesAreLaidOutFromTheRows) {
  // Help starts at column 16, an indent of 2 plus help_column 14. A longer head, as for -shape, is
  // followed by one space, and a head ending in a newline puts its help on the next line. Rows
  // without a head (-take3, -file, -plain) are not shown.
  const std::string expected =
      "  -flag         a flag\n"
      "  -count N      a count from 1 to 1000\n"
      "                (also -n)\n"
      "  -level X      a finite number\n"
      "  -pair A B     two words, once\n"
      "  -shape round|square|whatever-long a keyword\n"
      "  -list W1 W2 ...\n"
      "                words up to the next option\n"
      "  -elsewhere\n";
  EXPECT_EQ(ORNU_option_usage(table(false, false, nullptr)), expected);
  // Other names are listed too, and so are rows without a head; -elsewhere, which has no setter,
  // is absent.
  EXPECT_EQ(ORNU_option_names(table(false, false, nullptr)),
            (std::vector<std::string>{"-flag", "-count", "-n", "-level", "-pair", "-shape", "-list", "-take3", "-file",
                                      "-plain"}));
}

TEST(OptionTable, MisspelledOptionGetsTheClosestHelpLines) {
  setenv("ORNU_MESSAGE_COLORIZE", "NO", 1);
  // The suggestion reads the program's own -help, here a script that
  // prints the usage lines made from the table.
  ornu_test::TempDir dir;
  const std::string prog = dir.path() + "/prog";
  FILE *f = fopen(prog.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The quoted 'EOF' stops the shell from expanding anything in the text. The usage ends with a
  // newline, which puts the closing EOF on a line of its own.
  fprintf(f, "#!/bin/sh\ncat <<'EOF'\nUsage: prog [options]\n\n%sEOF\n",
          ORNU_option_usage(table(false, false, nullptr)).c_str());
  // Closing writes out the buffered script, and Linux refuses to execute a file that is still open
  // for writing.
  fclose(f);
  ASSERT_EQ(chmod(prog.c_str(), 0755), 0);
  const ORNU_option_table t = table(false, true, nullptr);
  // The environment is changed inside the child, so later tests don't see it. The first word is
  // the script's full path, which lets the parser run it. In the pattern, (.|\n)* spans line
  // breaks, so the error, the hint and the -level line must appear in that order.
  EXPECT_EXIT(
      {
        unsetenv("ORNU_NO_OPTION_HINT");
        setenv("HOME", dir.path().c_str(), 1);
        Record r;
        parse(t, r, {prog, "-levle", "3"});
        exit(0);
      },
      testing::ExitedWithCode(1),
      "\\*\\* ERROR: unknown option \\-levle(.|\n)*enlighten(.|\n)*\\-level X      a finite number");
}

}  // namespace
