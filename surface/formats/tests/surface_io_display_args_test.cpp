// The colour-map, mask, dataset and object options of the shared surface
// parser, the errors that stop a program, and the help text's sections.
#include "surface/formats/surface_io_display_args.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "tests/support/oracle.h"

namespace {

// Runs the parser on a word list and keeps everything its result may point into: the strings, the
// argv array over them and the parse record, which the destructor frees.
struct Parsed {
  explicit Parsed(std::vector<std::string> a, const char *accept) : args(std::move(a)) {
    // The program name goes in before any pointer is taken, because inserting moves the strings
    // and would leave argv dangling.
    args.insert(args.begin(), "prog");
    for (std::string &s : args) argv.push_back(s.data());
    ps = PLIV_Parse_IO_Args(int(argv.size()), argv.data(), accept);
  }
  ~Parsed() { PLIV_FreeGenericArgParse(ps); }
  // One digit per word after the program name, '1' where the parser took it, so a test can compare
  // the whole command line with one string.
  std::string consumed() const {
    std::string s;
    for (size_t k = 1; k < argv.size(); ++k) s += ps->arg_consumed[k] ? '1' : '0';
    return s;
  }
  std::vector<std::string> args;
  std::vector<char *> argv;
  PLIV_GenericArgParse *ps = nullptr;
};

TEST(SurfaceIODisplayArgs, RecordsDatasetsObjectsMasksAndMaps) {
  {
    // The unknown "-own" ends the first list and stays unconsumed, giving the 0 in "1110111". The
    // words "a.dset" and "b.dset" remain marked as consumed although their names are replaced.
    Parsed p({"-input", "a.dset", "b.dset", "-own", "-input", "c.dset", "d.dset"}, "-dset;");
    ASSERT_EQ(p.ps->N_dset_names, 2);  // the second -input replaces the first
    EXPECT_STREQ(p.ps->dset_names[0], "c.dset");
    EXPECT_STREQ(p.ps->dset_names[1], "d.dset");
    EXPECT_EQ(p.consumed(), "1110111");
  }
  {
    // Objects from different options share one list in command line order: two tracts from one
    // -tract, then the volume, the domain and the mask make five.
    Parsed p({"-tract", "t1", "t2", "-vol", "v.nii", "-cdset", "c.dscalar", "-mask", "m.do"}, "-do;");
    ASSERT_EQ(p.ps->N_do, 5);
    const int types[] = {TRACT_type, TRACT_type, VO_type, CDOM_type, MASK_type};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.ps->do_types[i], types[i]) << i;
    EXPECT_STREQ(p.ps->do_names[1], "t2");
    EXPECT_EQ(p.consumed(), "111111111");
  }
  {
    // A repeated mask option keeps its last value, and -cmask and -c_mask write the same field, so
    // "y" replaces "x". Option -cmap records a name and leaves the file field null.
    Parsed p({"-n_mask", "a", "-n_mask", "b", "-cmask", "x", "-c_mask", "y", "-b_mask", "z", "-cmap", "roi64"},
             "-mask;-cmap;");
    EXPECT_STREQ(p.ps->nmaskname, "b");
    EXPECT_STREQ(p.ps->cmask, "y");
    EXPECT_STREQ(p.ps->bmaskname, "z");
    EXPECT_STREQ(p.ps->cmap_name, "roi64");
    EXPECT_EQ(p.ps->cmap_file, nullptr);
  }
  {  // families that are off leave the options to the program
    Parsed p({"-input", "a", "-tract", "t", "-cmap", "x"}, "-i;");
    EXPECT_EQ(p.consumed(), "000000");
  }
}

TEST(SurfaceIODisplayArgsDeathTest, OptionErrors) {
  // In this style the child process starts the test binary anew and runs the body again up to the
  // statement under test, so the setup here must be repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ornu_test::TempDir dir;
  // All three files hold the same text, so the different errors below come from their names: the
  // .txt and .zarl.cmap files are turned down by format, while the .1D.cmap file gets as far as
  // loading and fails there.
  const std::string txt = dir.file("map.txt"), zarl = dir.file("map.zarl.cmap"), one = dir.file("map.1D.cmap");
  for (const std::string &f : {txt, zarl, one}) ASSERT_TRUE(ornu_test::write_file(f, "1 0 0\n0 1 0\n"));
  const struct {
    std::vector<std::string> args;
    // Each message is a regular expression searched for in the child's stderr; a leading ^ also
    // demands that nothing was printed before it.
    const char *accept, *message;
  } cases[] = {
      {{"-cmap", "a", "-cmapfile", one}, "-cmap;", "^Cmap already set to a\nOption -cmapfile is redundant\n"},
      {{"-cmap"}, "-cmap;", "^need 1 argument after -cmap \n"},
      {{"-cmapfile", dir.file("none.1D.cmap")}, "-cmap;", "cmap file .*none.1D.cmap not found\n"},
      {{"-cmapfile", zarl}, "-cmap;", "^Not ready for this cmap format yet.\n"},
      {{"-cmapfile", txt}, "-cmap;", "^Cmap format not recognized.\nI won't try to guess.\n"},
      {{"-cmapfile", one}, "-cmap;", "^Could not load colormap .*map.1D.cmap.\n"},
      {{"-n_mask"}, "-mask;", "^need 1 argument after -n_mask \n"},
      {{"-cmask"}, "-mask;", "^need 1 argument after -c_mask \n"},
      {{"-input"}, "-dset;", "^need 1 argument after -input \n"},
      {{"-input", "-x"}, "-dset;", "^no option should directly follow -input \n"},
      {{"-vol"}, "-do;", "^need 1 argument after -tract/-cdset/-gdset/-vol/-mask \n"},
      {{"-gdset", "-x"}, "-do;", "^no option should directly follow -tract/-cdset/-gdset/-vol \n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "prog");
    std::vector<char *> argv;
    for (std::string &s : args) argv.push_back(s.data());
    EXPECT_EXIT(PLIV_Parse_IO_Args(int(argv.size()), argv.data(), c.accept), testing::ExitedWithCode(1), c.message)
        << c.args[0];
  }
  // More than 100 objects.
  std::vector<std::string> args = {"prog", "-tract"};
  // Names t0 to t100 make 101 objects, one more than the limit.
  for (int i = 0; i < 101; ++i) {
    char nm[16];
    std::snprintf(nm, sizeof nm, "t%d", i);
    args.emplace_back(nm);
  }
  std::vector<char *> argv;
  for (std::string &s : args) argv.push_back(s.data());
  EXPECT_EXIT(PLIV_Parse_IO_Args(int(argv.size()), argv.data(), "-do;"), testing::ExitedWithCode(1),
              "Too many displayable objects on command line.\nMaximum of 100 is allowed.");
}

TEST(SurfaceIODisplayArgs, HelpHasTheSectionsOfTheFamiliesInOrder) {
  // The families are listed with -spec first, but the headings below begin with the -i section:
  // the help keeps its own order whatever the order of this string.
  PLIV_GenericArgParse *ps = PLIV_CreateGenericArgParse("-spec;-i;-sv;-s;");
  char *h = PLIV_help_IO_Args(ps);
  ASSERT_NE(h, nullptr);
  const std::string t = h;
  const char *heads[] = {" Specifying input surfaces using -i or -i_TYPE options: \n",
                         " Specifying a Surface Volume:\n", " Specifying a surface specification (spec) file:\n",
                         " Specifying a surface using -surf_? method:\n"};
  // Each heading must be found no earlier than the one before it, which turns a set of searches
  // into a check of order.
  size_t at = 0;
  for (const char *hd : heads) {
    const size_t p = t.find(hd);
    ASSERT_NE(p, std::string::npos) << hd;
    EXPECT_GE(p, at) << hd;
    at = p;
  }
  // Families that were not asked for must add no section.
  EXPECT_EQ(t.find(" Specifying output surfaces"), std::string::npos);
  EXPECT_EQ(t.find("displayable objects"), std::string::npos);
  std::free(h);
  PLIV_FreeGenericArgParse(ps);
  // With no family on, the help is an empty string and not null, and it still has to be freed.
  ps = PLIV_CreateGenericArgParse("-none;");
  h = PLIV_help_IO_Args(ps);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h, "");
  std::free(h);
  PLIV_FreeGenericArgParse(ps);
}

}  // namespace
