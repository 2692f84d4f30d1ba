// The shared surface options: families switched on by accept words,
// surfaces recorded with their types and formats, argument accounting
// (unknown arguments stay for the program), the option errors that end the
// program with status 1, and the -setenv routine.
#include "surface/link/surface_io_args.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/formats/format_upcalls.h"
#include "surface/formats/surface_file_types.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/volume_parent.h"
#include "tests/support/oracle.h"

namespace {

// Runs the parser on the arguments after a program name.
struct Parsed {
  // The program name goes in before the loop takes its pointers. An insertion shifts the strings,
  // and short strings keep their text inside the object, so pointers taken earlier would go stale.
  explicit Parsed(std::vector<std::string> a, const char *accept = "-spec;-i;-sv;-s;") : args(std::move(a)) {
    args.insert(args.begin(), "prog");
    for (std::string &s : args) argv.push_back(s.data());
    // The default accept string leaves the -t, -o, -ipar and dataset families off, so tests of
    // those pass their own.
    ps = PLIV_Parse_IO_Args(int(argv.size()), argv.data(), accept);
  }
  // The release call also gets a null ps: LimitsAndSetenv builds a Parsed whose parse is refused,
  // and its destructor still runs.
  ~Parsed() { PLIV_FreeGenericArgParse(ps); }
  // Counting starts at 1 to skip the program name, so character 0 of the result stands for the
  // first real argument. It reads through ps and must not be called after a refused parse.
  std::string consumed() const {  // "1" / "0" per argument after the program name
    std::string s;
    for (size_t k = 1; k < argv.size(); ++k) s += ps->arg_consumed[k] ? '1' : '0';
    return s;
  }
  std::vector<std::string> args;
  // These point into the strings of args, so args must stay unchanged for as long as argv is in
  // use.
  std::vector<char *> argv;
  PLIV_GenericArgParse *ps = nullptr;
};

TEST(SurfaceIOArgs, AcceptWords) {
  // The flags stand in the order of the checks below except that s follows t here too and spec
  // precedes sv. The single word "-d;" switches on two families, datasets and displayable objects,
  // and a null accept string switches on all nine.
  struct Case {
    const char *accept;
    bool t, s, i, ipar, o, spec, sv, dset, d_o;
  } cases[] = {
      {"-spec;-i;-sv;-s;", false, true, true, false, false, true, true, false, false},
      {"-d;", false, false, false, false, false, false, false, true, true},
      {"-ipar;", false, false, false, true, false, false, false, false, false},
      {nullptr, true, true, true, true, true, true, true, true, true},
  };
  for (const Case &c : cases) {
    PLIV_GenericArgParse *ps = PLIV_CreateGenericArgParse(c.accept);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(bool(ps->accept_t), c.t);
    EXPECT_EQ(bool(ps->accept_s), c.s);
    EXPECT_EQ(bool(ps->accept_i), c.i) << (c.accept ? c.accept : "null");
    EXPECT_EQ(bool(ps->accept_ipar), c.ipar);
    EXPECT_EQ(bool(ps->accept_o), c.o);
    EXPECT_EQ(bool(ps->accept_spec), c.spec);
    EXPECT_EQ(bool(ps->accept_sv), c.sv);
    EXPECT_EQ(bool(ps->accept_dset), c.dset);
    EXPECT_EQ(bool(ps->accept_do), c.d_o);
    // Two defaults that hold for every accept string: file checking is on, and the first object
    // type holds -1 while no object has been recorded.
    EXPECT_EQ(ps->check_files, 1);
    EXPECT_EQ(ps->do_types[0], -1);
    PLIV_FreeGenericArgParse(ps);
  }
}

TEST(SurfaceIOArgs, InputSurfacesAndAccounting) {
  ornu_test::TempDir d("io_args");
  std::string a = d.write("a.gii", "x"), b = d.write("b.gii", "x"), c = d.write("c.coord", "x"),
              t = d.write("c.topo", "x");
  {
    // The first two arguments are unknown and give "00"; the remaining five are taken and give
    // "11111". The surface x.asc was never written by this test, so -i_fs records a name without
    // needing the file.
    Parsed p({"-acf_file", "f.1D", "-i_fs", "x.asc", "-sv", "V", "-anatomical"});
    EXPECT_EQ(p.consumed(), "0011111");
    ASSERT_EQ(p.ps->N_i_surfnames, 1);
    EXPECT_STREQ(p.ps->i_surfnames[0], "x.asc");
    EXPECT_EQ(p.ps->i_types[0], PLIV_FREE_SURFER);
    EXPECT_EQ(p.ps->i_formats[0], PLIV_ASCII);
    ASSERT_EQ(p.ps->N_sv, 1);
    EXPECT_STREQ(p.ps->sv[0], "V");
    // The argument after V starts with a dash, so it is read as the next option and not as the
    // optional second value of -sv.
    EXPECT_EQ(p.ps->N_vp, 0);
    EXPECT_EQ(p.ps->anatomical_flag, 1);
    // The count includes the program name: seven arguments plus one.
    EXPECT_EQ(p.ps->N_arguments, 8);
  }
  {
    // Without the .asc ending, a FreeSurfer name is recorded as big-endian binary, unlike x.asc
    // above.
    Parsed p({"-i_FS", "lh.white"});
    EXPECT_EQ(p.ps->i_formats[0], PLIV_BINARY_BE);
  }
  {  // One -i, a run of existing files; the run ends at a missing one.
    // The bare -i works out type and format from the file name, here .gii. The second value after
    // -sv goes into vp.
    Parsed p({"-i", a, b, "-sv", "vol", "vp.param"});
    EXPECT_EQ(p.consumed(), "111111");
    ASSERT_EQ(p.ps->N_i_surfnames, 2);
    EXPECT_EQ(p.ps->i_types[1], PLIV_GIFTI);
    EXPECT_EQ(p.ps->i_formats[1], PLIV_XML_SURF);
    EXPECT_STREQ(p.ps->vp[0], "vp.param");
    // The missing file stops the run after one surface. The parser does not resume behind it, so
    // ld60 stays unconsumed although it could have continued an unbroken run, as the next case
    // shows.
    Parsed q({"-i", a, d.file("gone.gii"), "ld60"});
    EXPECT_EQ(q.consumed(), "1100");
    EXPECT_EQ(q.ps->N_i_surfnames, 1);
    Parsed r({"-i", a, "ld60"});  // predefined names continue a run
    EXPECT_EQ(r.ps->N_i_surfnames, 2);
    EXPECT_EQ(r.ps->i_types[1], PLIV_PREDEFINED);
  }
  // The two files may come in either order. The parser must sort them by their .coord and .topo
  // endings, and both orders give one surface with the same two names.
  for (auto order : {std::vector<std::string>{"-i_sf", t, c}, std::vector<std::string>{"-i_sf", c, t}}) {
    Parsed p(order);
    ASSERT_EQ(p.ps->N_i_surfnames, 1);
    EXPECT_EQ(std::string(p.ps->i_surfnames[0]), c);
    EXPECT_EQ(std::string(p.ps->i_toponames[0]), t);
    EXPECT_EQ(p.ps->i_types[0], PLIV_SUREFIT);
  }
  {  // Families that are off leave their options alone.
    // Neither -o nor -t is in the default accept string, so these options and their values all
    // stay with the program. -onestate is taken all the same, hence the single 1 at the end.
    Parsed p({"-o_gii", "out.gii", "-tn", "FS", "x", "-onestate"});
    EXPECT_EQ(p.consumed(), "000001");
    EXPECT_EQ(p.ps->one_state, 1);
  }
}

// A template surface name given to an input option is stored as the
// template's surface file with its surface volume; the predefined row
// cannot take one and keeps the name after an error.
TEST(SurfaceIOArgs, TemplateSurfaceNames) {
  ornu_test::TempDir dir("io_args_template");
  ASSERT_TRUE(dir.ok());
  // The subdirectory must exist before the three writes that follow. Its name is the template name
  // TT_N27 with pliv_ in front.
  ASSERT_EQ(mkdir((dir.path() + "/pliv_TT_N27").c_str(), 0700), 0);
  dir.write("pliv_TT_N27/rh.pial.asc", "x\n");
  dir.write("pliv_TT_N27/TT_N27_SurfVol.nii.gz", "x\n");
  // The spec ties the state pial to the file rh.pial.asc, which is the file that TT_N27:rh:pial is
  // expected to resolve to.
  dir.write("pliv_TT_N27/TT_N27_rh.spec",
            "StateDef = pial\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceName = rh.pial.asc\nSurfaceState = pial\n");
  const char *old = getenv("ORNU_TTAPATH");
  // The text is copied because a later setenv may invalidate the pointer that getenv returned.
  // From here on, old serves as a flag for whether the variable was set at all.
  const std::string saved = old ? old : "";
  setenv("ORNU_TTAPATH", dir.path().c_str(), 1);
  {
    // The name has three parts, template, side and state, and is replaced by a full path below the
    // directory set in ORNU_TTAPATH.
    Parsed p({"-i_fs", "TT_N27:rh:pial"});
    ASSERT_EQ(p.ps->N_i_surfnames, 1);
    EXPECT_EQ(std::string(p.ps->i_surfnames[0]), dir.path() + "/pliv_TT_N27/rh.pial.asc");
    ASSERT_NE(p.ps->sv[0], nullptr);
    EXPECT_NE(std::string(p.ps->sv[0]).find("TT_N27_SurfVol.nii.gz"), std::string::npos);
    // The template's volume fills slot 0 of sv, yet N_sv stays 0 because no -sv option was given.
    // Code that looks at the count alone would miss this volume.
    EXPECT_EQ(p.ps->N_sv, 0);
  }
  {
    // A template name after a file in one run is taken into the run.
    const std::string first = dir.write("lh.asc", "x\n");
    // The first value is a file that exists. The template name is no file of its own, but it is
    // resolved and joins the run as the second surface.
    Parsed p({"-i_fs", first.c_str(), "TT_N27:rh:pial"});
    EXPECT_EQ(p.consumed(), "111");
    ASSERT_EQ(p.ps->N_i_surfnames, 2);
    EXPECT_EQ(std::string(p.ps->i_surfnames[1]), dir.path() + "/pliv_TT_N27/rh.pial.asc");
  }
  // Capturing has to start before the parse, since the message is written to stderr while the
  // arguments are read. The parser reports the error and carries on, unlike the option errors that
  // end the program.
  testing::internal::CaptureStderr();
  {
    Parsed p({"-i_pre", "TT_N27:rh:pial"});
    ASSERT_EQ(p.ps->N_i_surfnames, 1);
    EXPECT_STREQ(p.ps->i_surfnames[0], "TT_N27:rh:pial");
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot load template surfs of predefined format"),
            std::string::npos);
  // A variable that was absent is removed again, not set to an empty text, so later tests see the
  // same environment as before.
  if (old)
    setenv("ORNU_TTAPATH", saved.c_str(), 1);
  else
    unsetenv("ORNU_TTAPATH");
}

TEST(SurfaceIOArgs, SelectorsTypedAndOutputSurfaces) {
  // The letter picks the slot: -surf_A fills index 0 and -surf_B index 1.
  Parsed s({"-spec", "a.spec", "-surf_A", "pial", "-surf_B", "white"});
  EXPECT_EQ(s.consumed(), "111111");
  EXPECT_STREQ(s.ps->spec_names[0], "a.spec");
  EXPECT_EQ(s.ps->N_s_surfnames, 2);
  EXPECT_STREQ(s.ps->s_surfnames[1], "white");

  // -tsn takes a state between type and name, while -tn goes straight to the name. The 1D type
  // needs two files, coordinates and then topology.
  Parsed t({"-tn", "FS", "lh.asc", "-tsn", "1D", "st", "x.1D.coord", "x.1D.topo", "-tn", "FS", "lh.white"}, "-t;");
  // The three groups use 3, 5 and 3 arguments, 11 in all.
  EXPECT_EQ(t.consumed(), std::string(11, '1'));
  ASSERT_EQ(t.ps->N_t_surfnames, 3);
  EXPECT_EQ(t.ps->t_types[0], PLIV_FREE_SURFER);
  EXPECT_EQ(t.ps->t_formats[0], PLIV_ASCII);
  EXPECT_STREQ(t.ps->t_states[1], "st");
  EXPECT_STREQ(t.ps->t_toponames[1], "x.1D.topo");
  EXPECT_EQ(t.ps->t_formats[2], PLIV_BINARY_BE);  // -tn derives the format like -tsn

  // Output names are stored as prefixes with the known ending removed, so a.coord becomes a and
  // s.gii becomes s. The encoding comes from the option's suffix.
  Parsed o(
      {"-o_sf", "a.coord", "b.topo", "-o_gii_b64gz", "s.gii", "-o_gifti_asc", "t.gii", "-o", "x.srf", "-o_sf", "last"},
      "-o;");
  // The two zeros are -o and x.srf: a bare -o without a type is left to the program, and parsing
  // goes on with the -o_sf behind it.
  EXPECT_EQ(o.consumed(), "11111110011");
  ASSERT_EQ(o.ps->N_o_surfnames, 4);
  EXPECT_STREQ(o.ps->o_surfnames[0], "a");
  EXPECT_STREQ(o.ps->o_toponames[0], "b");
  EXPECT_EQ(o.ps->o_formats[1], PLIV_XML_B64GZ_SURF);
  EXPECT_STREQ(o.ps->o_surfnames[1], "s");
  EXPECT_EQ(o.ps->o_formats[2], PLIV_XML_ASCII_SURF);
  EXPECT_STREQ(o.ps->o_toponames[3], "last");  // one prefix serves both files
}

TEST(SurfaceIOArgs, LimitsAndSetenv) {
  // With the program name this makes 999 arguments, which pass. One more makes 1000, which the
  // parser refuses by returning null instead of ending the program.
  std::vector<std::string> many(998, "x");
  Parsed ok(many);
  EXPECT_NE(ok.ps, nullptr);
  many.push_back("x");
  testing::internal::CaptureStderr();
  Parsed refused(many);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused.ps, nullptr);
  EXPECT_NE(err.find("Number of arguments exceeds PLIV's parsing limit."), std::string::npos);

  // The variable is cleared first, so the value found below can only come from the parse.
  unsetenv("ORNU_IO_ARGS_TEST");
  // The single quotes are part of the argument itself. They are removed along with the spaces
  // around the equals sign, leaving the value 3.
  Parsed env({"-setenv", "'ORNU_IO_ARGS_TEST = 3'"});
  EXPECT_EQ(env.consumed(), "11");
  ASSERT_NE(getenv("ORNU_IO_ARGS_TEST"), nullptr);
  EXPECT_STREQ(getenv("ORNU_IO_ARGS_TEST"), "3");
  testing::internal::CaptureStderr();
  // The three calls cover no quotes, an opening quote without its partner, and a quoted text
  // without an equals sign. The last is reported on stderr and sets nothing, yet still returns
  // true.
  EXPECT_FALSE(PLIV_setenv_option("A=3"));
  EXPECT_FALSE(PLIV_setenv_option("'A=3"));
  EXPECT_TRUE(PLIV_setenv_option("'JUSTANAME'"));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("You must enclose env expression"), std::string::npos);
  EXPECT_NE(err.find("Have unterminated A=3"), std::string::npos);
  EXPECT_NE(err.find("Failed to parse >'JUSTANAME'<"), std::string::npos);
  EXPECT_EQ(getenv("JUSTANAME"), nullptr);
}

// -clippingPlaneVerbose sets the common flag through the format record and
// stays with the program; with no one to set the flag nothing happens.
int clip_verbose_calls = 0;

TEST(SurfaceIOArgs, ClippingPlaneVerboseIsSeenAndLeftToTheProgram) {
  PLIV_FormatUpcallScope scope;
  // The counter outlives a single run of the test, so it is reset to keep the absolute counts
  // below valid when tests are repeated in one process.
  clip_verbose_calls = 0;
  scope.set(&PLIV_FormatUpcalls::set_clip_plane_verbose, [] { ++clip_verbose_calls; });
  {
    // The upcall fires although the option's own mark stays 0, which lets the program find the
    // option again and act on it.
    Parsed p({"-i_fs", "x.asc", "-clippingPlaneVerbose", "-acf_file"});
    EXPECT_EQ(p.consumed(), "1100");
    EXPECT_EQ(p.ps->N_i_surfnames, 1);
    EXPECT_EQ(clip_verbose_calls, 1);
  }
  {
    Parsed p({"-clippingPlaneVerbose"}, "-d;");  // whatever families the program takes
    EXPECT_EQ(p.consumed(), "0");
    EXPECT_EQ(clip_verbose_calls, 2);
  }
  // With a null upcall the parse must still succeed and the count must stay at 2.
  scope.set(&PLIV_FormatUpcalls::set_clip_plane_verbose, nullptr);
  Parsed unset({"-clippingPlaneVerbose"});
  ASSERT_NE(unset.ps, nullptr);
  EXPECT_EQ(unset.consumed(), "0");
  EXPECT_EQ(clip_verbose_calls, 2);
}

// Every option error ends the program with status 1 and its message.
TEST(SurfaceIOArgsDeathTest, OptionErrors) {
  // In this style the child process runs the test again from its start up to the checked
  // statement, so the set-up code must be repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A null accept string turns on all families. The -surf_Z row is the first letter past the
  // limit, since A to Y make 25 and Z would be the 26th.
  struct Case {
    std::vector<std::string> args;
    const char *accept, *message;  // the message as a regular expression
  } cases[] = {
      {{"-i"}, "-i;", "need argument after -i_ "},
      {{"-i_fs"}, "-i;", "need argument after -i_fs "},
      {{"-i_sf", "a.coord"}, "-i;", "need 2 arguments after -i_sf"},
      {{"-sv"}, "-sv;", "need 1 or 2 arguments after -sv "},
      {{"-spec"}, "-spec;", "need argument after -spec "},
      {{"-surf_A", "a", "-surf_A", "b"}, "-s;", "Error PLIV_Parse_IO_Args .*\nIt looks like -surf_A has been used"},
      {{"-surf_Z", "a"},
       "-s;",
       "Error PLIV_Parse_IO_Args:\n -surf_X SURF_NAME option \\(-surf_Z\\)is out of range.\n"
       "Only 25 surfaces are allowed."},
      {{"-surf_B", "a", "-surf", "b"}, "-s;", "surface \\(A\\) already specified."},
      {{"-tn", "XYZ", "a"}, "-t;", "^XYZ is a bad file type.\n"},
      {{"-tn", "SF", "a"}, "-t;", "^need 2 elements for NAME \n"},
      {{"-tsn", "FS", "st"}, "-t;", "Error PLIV_Parse_IO_Args:\nneed 1 elements for NAME"},
      {{"-tsn", "FS"}, "-t;", "STATE argument must follow TYPE with -tsn "},
      {{"-o_gii"}, "-o;", "need argument after -o_gii \n"},
      {{"-setenv"}, nullptr, "need quoted env string after -setenv \n"},
      {{"-setenv", "A=1"}, nullptr, "You must enclose env expression"},
      // -i with a value that is no surface says what is wrong with it
      {{"-i", "ld1000"}, "-i;", "-i ld1000: \"ld1000\" names no predefined sphere: .*0 to 999"},
      {{"-i", "ld-5"}, "-i;", "-i ld-5: \"ld-5\" names no predefined sphere"},
      {{"-i", "rd2000"}, "-i;", "-i rd2000: .*recursive depth of 0 to 100"},
      {{"-i", "/"}, "-i;", "-i /: it is a directory, not a file"},
      {{"-i", "/no/such/mesh"}, "-i;", "-i /no/such/mesh: no such file, and not a predefined surface name"},
  };
  for (const Case &c : cases) {
    // The table rows are const, while the parser takes writable pointers, so every row is copied
    // first.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "prog");
    std::vector<char *> argv;
    for (std::string &s : args) argv.push_back(s.data());
    // The parser runs in a child process because it ends the program itself. Both the exit status
    // and the text on stderr must match.
    EXPECT_EXIT(PLIV_Parse_IO_Args(int(argv.size()), argv.data(), c.accept), testing::ExitedWithCode(1), c.message)
        << c.args[0];
  }
}

TEST(SurfaceFileCodes, NamesSpellingsAndGuesses) {
  // The codes are written as plain numbers and not as enumerators, so renumbering the types makes
  // this test fail. Spellings must match exactly: "fs" is known, but "Fs" and a name with a
  // trailing space give -1.
  struct TypeCase {
    const char *text;
    int code;
  } spellings[] = {{"fs", 1}, {"Fs", -1}, {"FreeSurfer ", -1}, {"gii", 11},  {"1d", 6},
                   {"1D", 6}, {"D", -1},  {"Error", -1},       {nullptr, -1}};
  for (const TypeCase &c : spellings) EXPECT_EQ(PLIV_SurfaceTypeCode(c.text), c.code) << (c.text ? c.text : "null");
  EXPECT_STREQ(PLIV_SurfaceTypeString(2), "FreeSurfer");
  // Unknown codes yield a printable text and not null, so callers can put the result straight into
  // a message.
  for (int bad : {7, 16, -2}) EXPECT_STREQ(PLIV_SurfaceTypeString(bad), "Error");
  EXPECT_EQ(PLIV_SurfaceFormatCode("BINARY_BE"), 3);
  EXPECT_EQ(PLIV_SurfaceFormatCode("binary_be"), -1);
  EXPECT_EQ(PLIV_SurfaceFormatCode("XML_B64GZ_SURF"), 8);
  // The longer ending decides: brain.1D.coord gives 6 while brain.coord gives 3. Case matters, so
  // mesh.GII gives 0. Of the predefined names, ld60 is accepted and rd200 is not, as its depth
  // exceeds 100.
  TypeCase names[] = {{"lh.asc", 1},   {"brain.1D.coord", 6}, {"brain.coord", 3}, {"brain.topo", 3}, {"m.obj", 14},
                      {"mesh.GII", 0}, {"x.g", 10},           {"x.go", 10},       {"ld60", 13},      {"rd200", 0},
                      {"", 0}};
  for (const TypeCase &c : names)
    EXPECT_EQ(PLIV_GuessSurfFormatFromExtension_core(c.text, nullptr, nullptr, nullptr), c.code) << c.text;
  // The second name is consulted when the first gives no type: surf.xyz falls through to .gii and
  // 11, while surf.ply settles it at 5. A null first name also falls through.
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension("surf.xyz", "usegifti.gii"), 11);
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension("surf.ply", "usegifti.gii"), 5);
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension(nullptr, "a.stl"), 15);
  // The type is read from the option's own text, after either -i_ or -ipar_. Capitals are accepted
  // here, as -i_PLY shows, and an unknown type gives 0, not -1.
  TypeCase opts[] = {{"-i_caret", 3}, {"-i_PLY", 5},  {"-ipar_fs", 1}, {"-i_bv", 8},
                     {"-i_vec", 6},   {"-i_gii", 11}, {"-i_xyz", 0},   {"-i_fs_obj", 1}};
  for (const TypeCase &c : opts) EXPECT_EQ(PLIV_guess_surftype_argv(c.text), c.code) << c.text;
  // Index 6 is the entry that stands for the number of types, and an index beyond it gets a
  // fallback text instead of null.
  EXPECT_STREQ(PLIV_WarpTypeName(6), "Number of Warp Types");
  EXPECT_STREQ(PLIV_WarpTypeName(7), "You're a warped type");
}

}  // namespace
