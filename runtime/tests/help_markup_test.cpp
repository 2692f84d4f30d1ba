// Help-text markup rewriting and reference-manual pages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "child_process.h"
#include "runtime/help_markup.h"
#include "runtime/help_pages.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The editor gets the address of a heap pointer, so it may work in place or swap the block. The
// result is copied into a string before the block is freed, because r can point into that same
// block. A null result becomes the visible text "<null>" and so fails a comparison without a
// crash.
std::string edit(const std::string& in, int form, int off = 0) {
  char* s = ::strdup(in.c_str());
  char* r = PLIV_Sphinx_String_Edit(&s, form, off);
  std::string out = r ? r : "<null>";
  std::free(s);
  return out;
}

// Each row runs through form 2, compared with the plain column, and through forms 3 and 4, which
// must both give the manual column. As an example, "x\n:    :y" holds a spacer of two colons
// around four blanks: the plain form turns it into six blanks, while the manual form folds the
// newline and the spacer into one blank.
TEST(HelpMarkup, PlainAndManualForms) {
  struct Case {
    const char* in;
    const char* plain;
    const char* manual;
  } cases[] = {
      {"Press :SPX::ref:`a <LC_a>`:DEF:key a:SPX: now", "Press key a now", "Press :ref:`a <LC_a>` now"},
      {":ref:`Some Label <key>`", "Some Label ", ":ref:`Some Label <key>`"},
      {":ref:`key`", "key", ":ref:`key`"},
      {":ref:``", "", ":ref:``"},
      {":ref:`<key>`", "", ":ref:`<key>`"},
      {":term:`voxel`s", "voxels", ":term:`voxel`s"},
      {"content:LIT:\n", "content:\n", "content::\n\n"},
      {"content :LIT:\n", "content \n", "content ::\n\n"},
      {"a:LR:b", "ab", "a\nb"},
      {"x\n:    :y", "x\n      y", "x y"},
      {" :  :ref:`k`", " :  k", " :  :ref:`k`"},
      {"a \\|T\\| b", "a |T| b", "a \\|T\\| b"},
      {"only :SPX:sphinx:SPX:here", "only here", "only sphinxhere"},
      {"x (more with BHelp) (BHelp for more)", "x (more with BHelp) (BHelp for more)", "x  "},
      {"dir :=OTHER: kept", "dir :=OTHER: kept", "dir :=OTHER: kept"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(edit(c.in, 2), c.plain) << c.in;
    EXPECT_EQ(edit(c.in, 3), c.manual) << c.in;
    EXPECT_EQ(edit(c.in, 4), c.manual) << c.in;
  }
}

TEST(HelpMarkup, BrokenReferencesAreReported) {
  // A capture has to be collected before the next one starts, since googletest allows a single
  // standard-error capture at a time.
  CaptureStderr();
  // Only the mark goes; the blanks on both sides of it stay, which leaves two in a row.
  EXPECT_EQ(edit("see :ref: here", 2), "see  here");
  EXPECT_EQ(GetCapturedStderr(), "Warning PLIV_Sphinx_DeRef:\n No forward quote after ref! in see :ref: here\n");
  CaptureStderr();
  // With no closing quote, the rest of the text is taken as the name.
  EXPECT_EQ(edit(":ref:`abc", 2), "abc");
  EXPECT_EQ(GetCapturedStderr(), "Warning PLIV_Sphinx_DeRef:\n No closing forward quote after ref! in :ref:`abc\n");
}

// Codes 0 and 6 leave the text unchanged and report it, while 1 and 5 leave it unchanged without a
// word.
TEST(HelpMarkup, FormCodes) {
  CaptureStderr();
  EXPECT_EQ(edit("a:LR:b", 0), "a:LR:b");
  EXPECT_EQ(GetCapturedStderr(), "Warning PLIV_Sphinx_String_Edit:\n Targ not set, doing nothing.\n");
  CaptureStderr();
  EXPECT_EQ(edit("a:LR:b", 6), "a:LR:b");
  std::string err = GetCapturedStderr();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // message is checked in two pieces around the source line number, which may then change freely.
  EXPECT_EQ(err.rfind("Error PLIV_Sphinx_String_Edit (help_markup.cpp:", 0), 0u);
  EXPECT_NE(err.find("):\nWhat is TFORM of 6?\n"), std::string::npos);
  CaptureStderr();
  EXPECT_EQ(edit("a:LR:b", 1), "a:LR:b");
  EXPECT_EQ(edit("a:LR:b", 5), "a:LR:b");
  // One capture spans both edits, so this shows that neither code printed anything.
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(PLIV_Sphinx_String_Edit(nullptr, 2, 0), nullptr);
}

TEST(HelpMarkup, RolesAndDirectives) {
  EXPECT_TRUE(PLIV_Is_Sphinx_Role(":ref:`a`"));
  EXPECT_TRUE(PLIV_Is_Sphinx_Role(":term:`b`"));
  EXPECT_FALSE(PLIV_Is_Sphinx_Role(":LR:"));
  EXPECT_FALSE(PLIV_Is_Sphinx_Role(nullptr));
  // Text straight after the closing colon does not stop a directive from being recognised.
  EXPECT_TRUE(PLIV_Is_Special_Directive(":NOF:x"));
  EXPECT_FALSE(PLIV_Is_Special_Directive(":ref:`a`"));
}

TEST(HelpMarkup, LineOffsetStopsAtNof) {
  // The offset of 3 puts three blanks before a line. The line that starts with :NOF: loses the
  // mark and gets no blanks, and the line after it is indented again.
  EXPECT_EQ(edit("one\n:NOF:two\nthree", 3, 3), "   one\ntwo\n   three");
}

TEST(HelpMarkup, OffprintfAndFileEdit) {
  TempDir d;
  FILE* fp = std::fopen(d.file("out").c_str(), "w");
  int n = sphinx_offprintf(2, 0, fp, "n=%d:LR: %s", 3, "x");
  // Closing flushes the stream; read any earlier, the file could still lack the text.
  std::fclose(fp);
  EXPECT_EQ(d.read("out"), "n=3 x");
  // The count is that of the edited text: "n=3:LR: x" has 9 characters before editing and 5 after.
  EXPECT_EQ(n, 5);
  EXPECT_EQ(sphinx_offprintf(2, 0, nullptr, nullptr), 1);

  d.write("help.txt", "a:LR:b");
  char* t = PLIV_Sphinx_File_Edit(d.file("help.txt").c_str(), 3, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "a\nb");
  // The edited file text comes back as a heap block that the caller must free.
  std::free(t);
  CaptureStderr();
  EXPECT_EQ(PLIV_Sphinx_File_Edit(d.file("none.txt").c_str(), 3, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Empty file or file not found"), std::string::npos);
}

TEST(HelpMarkup, HelpPrintersRunThroughTheirExamples) {
  TempDir d;
  FILE* fp = std::fopen(d.file("h").c_str(), "w");
  PLIV_Sphinx_String_Edit_Help(fp, 0);
  PLIV_Sphinx_String_Edit_Help(fp, 1);
  // All three printers write to one file, so each search below looks through their combined
  // output.
  PLIV_help_clip_planes(fp);
  std::fclose(fp);
  std::string h = d.read("h");
  EXPECT_NE(h.find("\nEdited for display in ORNU or PLIV::\n\n"), std::string::npos);
  EXPECT_NE(h.find("\nEdited  for  SPHINX::\n\n"), std::string::npos);
  EXPECT_NE(h.find("Creating strings with special markup for classic and sphinx display::\n\n"), std::string::npos);
  EXPECT_NE(h.find("\nAs would be displayed by SPHINX once compiled:\n\n"), std::string::npos);
  EXPECT_NE(h.find("press 'a' to record."), std::string::npos);
  EXPECT_NE(h.find("press :ref:`a <LC_a>` to record."), std::string::npos);
  // the value list's spacers: blanks and a new line in the plain form, gone in sphinx
  EXPECT_NE(h.find("values \n   1\n    one\n   2\n    two\n"), std::string::npos) << h;
  EXPECT_NE(h.find("   1 one\n"), std::string::npos) << h;
  EXPECT_NE(h.find("=============\nClipping Plane Mode\n=============\n\n"), std::string::npos);
}

TEST(HelpPages, Underlines) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  ====  \n", "  ^^^^  \n"}, {"== ==\n", "== ==\n"}, {"-opt\n", "-opt\n"}, {"Title\n====", "Title\n^^^^"},
      {"Title\n====  ", "Title\n====  "}, {"-\n", "^\n"}, {"a\n***\nb\n##\n", "a\n^^^\nb\n^^\n"},
  };
  // The demotion writes into the text it is given, one mark for one mark, so each case works on
  // its own copy and the length never changes. The return is 1 even when no line qualifies, as
  // with "== ==".
  for (auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(PLIV_Demote_Underlining(s.data()), 1);
    EXPECT_EQ(s, c.out) << c.in;
  }
  char empty[] = "";
  EXPECT_EQ(PLIV_Demote_Underlining(empty), 0);
  EXPECT_EQ(PLIV_Demote_Underlining(nullptr), 0);
  // Starting values that no correct answer uses prove that both outputs are really written.
  char ulc = 'x';
  int nr = -1;
  EXPECT_EQ(PLIV_Underline_Count("  ---  \nnext", &ulc, &nr), 3);
  EXPECT_EQ(ulc, '-');
  // Two blanks, three dashes and two blanks put the newline at index 7, and that index is what nr
  // receives.
  EXPECT_EQ(nr, 7);
  EXPECT_EQ(PLIV_Underline_Count("say 'a\nb' x\nnext", &ulc, &nr), 0);
  EXPECT_EQ(ulc, 0);
  // The newline at index 6 lies between single quotes and does not end the line; the one at index
  // 11 does.
  EXPECT_EQ(nr, 11);
}

TEST(HelpPages, PageFromGivenHelp) {
  std::string help =
      "Usage: prog [options]\n"
      "Options\n"
      "=======\n"
      "  -input DSET   : the dataset to read in\n"
      "  -prefix PP    : name of the output file\n";
  // The page builder changes the help text it is handed, so it gets a separate copy that can be
  // inspected afterwards.
  std::string given = help;
  CaptureStderr();
  char* page = sphinxize_prog_shelp(const_cast<char*>("prog"), given.data(), 0);
  GetCapturedStderr();
  ASSERT_NE(page, nullptr);
  std::string p(page);
  std::free(page);
  // The compared prefix ends at the opening angle bracket, which leaves the link target unchecked.
  EXPECT_EQ(p.rfind(":tocdepth: 2\n\n.. _prog:\n\nprog\n----\n\n`Link to classic view <", 0), 0u) << p;
  EXPECT_NE(p.find("Options\n^^^^^^^\n"), std::string::npos) << p;
  // The label joins the program name, a hyphen and the option with its own hyphen, hence the two
  // hyphens in a row.
  EXPECT_NE(p.find("\n.. _prog--prefix:\n\n  **-prefix**\\  PP"), std::string::npos) << p;
  EXPECT_NE(p.find("\n.. _prog--input:\n\n  **-input**\\  DSET"), std::string::npos) << p;
  // the caller's text has its underlines demoted and stays the caller's
  EXPECT_NE(given.find("Options\n^^^^^^^\n"), std::string::npos);
}

}  // namespace
