// The colour-map, mask, dataset, object and link options of the shared
// surface parser, the errors that stop a program, and the help text's sections.
#include "surface/link/surface_io_display_args.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/colour_database.h"
#include "surface/datasets/object_type_names.h"
#include "surface/link/link_streams.h"
#include "tests/support/oracle.h"

namespace {

// The accept string has no default here, so every test names the families it switches on. The
// unnamed namespace keeps this type apart from one of the same name in another test program
// source.
struct Parsed {
  explicit Parsed(std::vector<std::string> a, const char *accept) : args(std::move(a)) {
    // The strings must be complete before the loop below stores pointers into them.
    args.insert(args.begin(), "prog");
    for (std::string &s : args) argv.push_back(s.data());
    ps = PLIV_Parse_IO_Args(int(argv.size()), argv.data(), accept);
  }
  ~Parsed() { PLIV_FreeGenericArgParse(ps); }
  // Gives one character per argument and leaves out the program name, so the string lines up with
  // the list passed in.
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
    // -own ends the first run and stays unconsumed. The names a.dset and b.dset are dropped from
    // the record when the second -input arrives, but their arguments remain marked as consumed.
    Parsed p({"-input", "a.dset", "b.dset", "-own", "-input", "c.dset", "d.dset"}, "-dset;");
    ASSERT_EQ(p.ps->N_dset_names, 2);  // the second -input replaces the first
    EXPECT_STREQ(p.ps->dset_names[0], "c.dset");
    EXPECT_STREQ(p.ps->dset_names[1], "d.dset");
    EXPECT_EQ(p.consumed(), "1110111");
  }
  {
    // -tract takes a run of names and adds one object for each, so four options make five objects.
    // With the object family on, -mask adds an object of its own type in the same list.
    Parsed p({"-tract", "t1", "t2", "-vol", "v.nii", "-cdset", "c.dscalar", "-mask", "m.do"}, "-do;");
    ASSERT_EQ(p.ps->N_do, 5);
    const int types[] = {TRACT_type, TRACT_type, VO_type, CDOM_type, MASK_type};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.ps->do_types[i], types[i]) << i;
    EXPECT_STREQ(p.ps->do_names[1], "t2");
    EXPECT_EQ(p.consumed(), "111111111");
  }
  {
    // A repeated option overwrites the earlier value. -cmask and -c_mask are two spellings that
    // write the same field, so y replaces x.
    Parsed p({"-n_mask", "a", "-n_mask", "b", "-cmask", "x", "-c_mask", "y", "-b_mask", "z", "-cmap", "roi64"},
             "-mask;-cmap;");
    EXPECT_STREQ(p.ps->nmaskname, "b");
    EXPECT_STREQ(p.ps->cmask, "y");
    EXPECT_STREQ(p.ps->bmaskname, "z");
    EXPECT_STREQ(p.ps->cmap_name, "roi64");
    // Naming a map with -cmap fills the name and leaves the file null, in contrast to -cmapfile
    // below, which fills both.
    EXPECT_EQ(p.ps->cmap_file, nullptr);
  }
  {  // a map file joins the colour database under its bare name
    ornu_test::TempDir dir;
    const std::string one = dir.file("warm.1D.cmap");
    // Three rows of red, green and blue give the three colours checked below. The file has to
    // exist before the parse, which loads it on the spot.
    ASSERT_TRUE(ornu_test::write_file(one, "1 0 0\n0 1 0\n0 0 1\n"));
    Parsed p({"-cmapfile", one}, "-cmap;");
    EXPECT_STREQ(p.ps->cmap_file, one.c_str());
    ASSERT_NE(p.ps->cmap_name, nullptr);
    const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
    ASSERT_NE(db, nullptr);
    const int i = PLIV_Find_ColorMap(p.ps->cmap_name, db->CMv, db->N_maps, -2);
    ASSERT_GE(i, 0) << p.ps->cmap_name;
    EXPECT_EQ(db->CMv[i]->N_Col, 3);
    EXPECT_EQ(std::string(p.ps->cmap_name).find('/'), std::string::npos);
    // The release comes last because db and the map found in it are read up to this point.
    PLIV_ColorDb_Release();
  }
  {  // the link family: every value into the link settings
    // The capture is opened before the parse and closed straight after it, so the note about -sh
    // is kept for the check below.
    testing::internal::CaptureStderr();
    Parsed p({"-talk_pliv", "-feed_ornu", "-send_kth", "3", "-ni_text", "-sh", "localhost", "-ah", "far.host",
              "-refresh_rate", "2.5", "-own"},
             "-talk;");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(p.ps->comm, nullptr);
    const PLIV_COMM_STRUCT *cs = p.ps->comm;
    EXPECT_EQ(cs->Talk, 1);
    EXPECT_EQ(cs->FeedOrnu, 1);
    EXPECT_EQ(cs->Kth, 3);
    EXPECT_EQ(cs->ZarlMode, 0);
    // The given host equals the default, so the parser prints a note and leaves the field null
    // instead of storing the name.
    EXPECT_EQ(cs->ViewerHost, nullptr);
    EXPECT_STREQ(cs->OrnuHost, "far.host");
    EXPECT_FLOAT_EQ(cs->RefreshRate, 2.5f);
    // The rate also sets ElemsPerSec. Without a rate, the two parses below show -1 when talking
    // was asked for and 0 when it was not.
    EXPECT_FLOAT_EQ(cs->ElemsPerSec, 2.5f);
    EXPECT_NE(err.find("localhost is the default for -sh\nNo need to specify it."), std::string::npos) << err;
    EXPECT_EQ(p.consumed(), "111111111110");
    Parsed q({"-talk_pliv"}, "-talk;");
    EXPECT_FLOAT_EQ(q.ps->comm->ElemsPerSec, -1.0f);
    Parsed r({"-ni_binary"}, "-talk;");
    EXPECT_FLOAT_EQ(r.ps->comm->ElemsPerSec, 0.0f);
    // The link family off: a link settings record all the same, not talking; the option stays the program's.
    Parsed none({"-talk_pliv"}, "-i;");
    ASSERT_NE(none.ps->comm, nullptr);
    EXPECT_EQ(none.ps->comm->Talk, 0);
    EXPECT_EQ(none.consumed(), "0");
  }
  {  // families that are off leave the options to the program
    // All six arguments stay at 0, values included, so the program can still read both the options
    // and what follows them.
    Parsed p({"-input", "a", "-tract", "t", "-cmap", "x"}, "-i;");
    EXPECT_EQ(p.consumed(), "000000");
  }
}

TEST(SurfaceIODisplayArgsDeathTest, OptionErrors) {
  // The temporary directory and its files are made again in the child process, which runs this
  // test from the top.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ornu_test::TempDir dir;
  const std::string txt = dir.file("map.txt"), zarl = dir.file("map.zarl.cmap"), one = dir.file("map.1D.cmap");
  // The dataset-format guess decides: an object file is a markup form, a
  // bare ".zarl" no form at all.
  const std::string object = dir.file("map.zarl.do"), bare = dir.file("map.zarl");
  // The files hold valid colour rows, so the failures expected for the odd endings come from the
  // format guess and not from the contents or a missing file.
  for (const std::string &f : {txt, zarl, one, object, bare}) ASSERT_TRUE(ornu_test::write_file(f, "1 0 0\n0 1 0\n"));
  const std::string bad = dir.file("bad.1D.cmap");
  // Here the ending is a known one and the text is not numeric, which gets past the format guess
  // and makes the loading itself fail.
  ASSERT_TRUE(ornu_test::write_file(bad, "red green blue\n"));
  const std::string empty = dir.file("empty.pal");
  ASSERT_TRUE(ornu_test::write_file(empty, ""));
  // The messages are regular expressions, hence the escaped brackets. A leading caret demands that
  // nothing else was printed to stderr before the message.
  const struct {
    std::vector<std::string> args;
    const char *accept, *message;
  } cases[] = {
      {{"-cmap", "a", "-cmapfile", one}, "-cmap;", "^Cmap already set to a\nOption -cmapfile is redundant\n"},
      {{"-cmap"}, "-cmap;", "^need 1 argument after -cmap \n"},
      {{"-cmapfile", dir.file("none.1D.cmap")}, "-cmap;", "cmap file .*none.1D.cmap not found\n"},
      {{"-cmapfile", zarl}, "-cmap;", "^Not ready for this cmap format yet.\n"},
      {{"-cmapfile", txt}, "-cmap;", "^Cmap format not recognized.\nI won't try to guess.\n"},
      {{"-cmapfile", object}, "-cmap;", "^Not ready for this cmap format yet.\n"},
      {{"-cmapfile", bare}, "-cmap;", "^Cmap format not recognized.\nI won't try to guess.\n"},
      {{"-cmapfile", bad}, "-cmap;", "Could not load colormap .*bad.1D.cmap.\n"},
      {{"-cmapdb", empty}, "-cmap;", "Failed to read .*empty.pal color database file.\n"},
      {{"-send_kth"}, "-talk;", "need argument after -send_kth \n"},
      {{"-send_kth", "0"}, "-talk;", "^Bad value \\(0\\) for send_kth\n"},
      {{"-sh"}, "-talk;", "need argument after -sh \n"},
      {{"-refresh_rate", "-1"}, "-talk;", "Bad value \\(-1.000000\\) for refresh_rate\n"},
      {{"-n_mask"}, "-mask;", "^need 1 argument after -n_mask \n"},
      {{"-cmask"}, "-mask;", "^need 1 argument after -c_mask \n"},
      {{"-input"}, "-dset;", "^need 1 argument after -input \n"},
      {{"-input", "-x"}, "-dset;", "^no option should directly follow -input \n"},
      {{"-vol"}, "-do;", "^need 1 argument after -tract/-cdset/-gdset/-vol/-mask \n"},
      {{"-gdset", "-x"}, "-do;", "^no option should directly follow -tract/-cdset/-gdset/-vol \n"},
  };
  for (const auto &c : cases) {
    // Copied from the const table so that the program name can be added and writable pointers
    // taken.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "prog");
    std::vector<char *> argv;
    for (std::string &s : args) argv.push_back(s.data());
    EXPECT_EXIT(PLIV_Parse_IO_Args(int(argv.size()), argv.data(), c.accept), testing::ExitedWithCode(1), c.message)
        << c.args[0];
  }
  // More than 100 objects.
  std::vector<std::string> args = {"prog", "-tract"};
  // Names t0 to t100 make 101 objects, one more than the limit of 100 allows.
  for (int i = 0; i < 101; ++i) {
    char nm[16];
    std::snprintf(nm, sizeof nm, "t%d", i);
    args.emplace_back(nm);
  }
  // The pointers are collected after the last name has been added, since growing args may move its
  // strings.
  std::vector<char *> argv;
  for (std::string &s : args) argv.push_back(s.data());
  EXPECT_EXIT(PLIV_Parse_IO_Args(int(argv.size()), argv.data(), "-do;"), testing::ExitedWithCode(1),
              "Too many displayable objects on command line.\nMaximum of 100 is allowed.");
}

TEST(SurfaceIODisplayArgs, HelpHasTheSectionsOfTheFamiliesInOrder) {
  // The accept string starts with -spec, but the help is expected to start with the input
  // surfaces: the order belongs to the help text and not to the accept string.
  PLIV_GenericArgParse *ps = PLIV_CreateGenericArgParse("-spec;-i;-sv;-s;");
  char *h = PLIV_help_IO_Args(ps);
  ASSERT_NE(h, nullptr);
  const std::string t = h;
  const char *heads[] = {" Specifying input surfaces using -i or -i_TYPE options: \n",
                         " Specifying a Surface Volume:\n", " Specifying a surface specification (spec) file:\n",
                         " Specifying a surface using -surf_? method:\n"};
  // Holds the position of the previous heading. A heading found before it means the sections are
  // out of order.
  size_t at = 0;
  for (const char *hd : heads) {
    const size_t p = t.find(hd);
    ASSERT_NE(p, std::string::npos) << hd;
    EXPECT_GE(p, at) << hd;
    at = p;
  }
  // Output surfaces and displayable objects were not accepted, so their sections must be absent.
  EXPECT_EQ(t.find(" Specifying output surfaces"), std::string::npos);
  EXPECT_EQ(t.find("displayable objects"), std::string::npos);
  // The text belongs to the caller and is released with free, separately from the parser record.
  std::free(h);
  PLIV_FreeGenericArgParse(ps);
  ps = PLIV_CreateGenericArgParse("-none;");
  h = PLIV_help_IO_Args(ps);
  ASSERT_NE(h, nullptr);
  // With no family switched on, the result is an empty string that still has to be freed, not
  // null.
  EXPECT_STREQ(h, "");
  std::free(h);
  PLIV_FreeGenericArgParse(ps);
}

}  // namespace
