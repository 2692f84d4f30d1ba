// File names, storage modes, compressed-file lookup and pipes, wildcard
// expansion and file-system helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <string>

#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/temporary_output.h"
#include "dataset/tests/dsdisk_util.h"

using dsdisk_test::exists;
using dsdisk_test::slurp;
using dsdisk_test::spit;
using dsdisk_test::TempDir;

TEST(DsdiskNames, StorageModesAndEndings) {
  struct Case { const char *name; int mode; };
  const Case cases[] = {{"x.BRIK.gz", 2}, {"x.BRIK.bz2", 0}, {"a.MPEG", 11}, {"a.NII", 0}, {"a.img", 10},
                        {"x.zarl.dset", 13}, {"x.tract.dset", 15}, {"x+orig.HEAD", 2}, {"s.gii.dset", 14},
                        {"t.1D", 8}, {"", 0}};
  for (const Case &c : cases) EXPECT_EQ(storage_mode_from_filename(c.name), c.mode) << c.name;
  EXPECT_EQ(storage_mode_from_prefix("anat+tlrc"), 2);
  EXPECT_EQ(storage_mode_from_prefix("anat+tlrc."), 2);
  EXPECT_EQ(storage_mode_from_prefix("anat+TLRC"), 0);
  EXPECT_STREQ(storage_mode_name(10), "NIFTI");
  EXPECT_STREQ(storage_mode_name(3), "UNDEFINED");
  EXPECT_STREQ(storage_mode_name(16), "UNDEFINED");
  EXPECT_STREQ(without_ornu_filename_extension("anat.nii.gz"), "anat");
  const char *plain = "anat";
  // Compares addresses: with nothing to remove, the argument itself comes back, so a caller must
  // not treat the result as its own copy.
  EXPECT_EQ(without_ornu_filename_extension(plain), plain);
  EXPECT_STREQ(without_ornu_filename_view_and_extension("anat+orig.BRIK"), "anat");
  EXPECT_STREQ(without_ornu_filename_view_and_extension("data."), "data.");
  EXPECT_STREQ(find_filename_extension("x.1D.dset"), ".1D.dset");
  EXPECT_STREQ(find_filename_extension("X.MPG"), ".MPG");
  // The first addition goes in front of the file name, after the directory, and the second between
  // the view and the ending.
  EXPECT_STREQ(modify_ornu_prefix("dir/anat+orig.HEAD", "p_", "_s"), "dir/p_anat+orig_s.HEAD");
}

TEST(DsdiskNames, DiskPointerNames) {
  THD_DATABLOCK *b = EDIT_empty_datablock();
  THD_DISKPTR *dk = b->diskptr;
  // Set before the names are made, since they depend on it: brick storage yields separate .HEAD
  // and .BRIK names with the view added, NIFTI one name for both and no view.
  dk->storage_mode = STORAGE_BY_BRICK;
  THD_init_diskptr_names(dk, "out", nullptr, "sub/anat", 0, 1);
  EXPECT_STREQ(dk->directory_name, "out/sub/");
  EXPECT_STREQ(dk->filecode, "anat+orig");
  EXPECT_STREQ(dk->header_name, "out/sub/anat+orig.HEAD");
  EXPECT_STREQ(dk->brick_name, "out/sub/anat+orig.BRIK");
  // An absolute prefix replaces the directory argument, and view 2 gives +tlrc where 0 gave +orig.
  THD_init_diskptr_names(dk, "out", nullptr, "/abs/anat", 2, 1);
  EXPECT_STREQ(dk->directory_name, "/abs/");
  EXPECT_STREQ(dk->header_name, "/abs/anat+tlrc.HEAD");
  dk->storage_mode = STORAGE_BY_NIFTI;
  THD_init_diskptr_names(dk, "d", nullptr, "anat.nii", 0, 1);
  EXPECT_STREQ(dk->filecode, "anat.nii");
  EXPECT_STREQ(dk->header_name, "d/anat.nii");
  EXPECT_STREQ(dk->brick_name, "d/anat.nii");
  THD_delete_datablock(b);
  free(b);
}

// The ending a temporary keeps is taken from the last component only.
TEST(DsdiskNames, TheEndingOfANameIsThatOfItsLastComponent) {
  // x.nii.gz yields .gz alone, not .nii.gz. A dot in a directory name does not count, and a name
  // whose one dot comes first is an ending as a whole.
  const struct {
    const char *name, *ending;
  } cases[] = {{"movie.mpg", ".mpg"}, {"out/plot.ps", ".ps"}, {"x.nii.gz", ".gz"}, {"run.d/plot", ""},
               {"plot", ""},           {"/tmp/.hidden", ".hidden"}, {"", ""}};
  for (const auto &c : cases) EXPECT_EQ(THD_name_ending(c.name), c.ending) << c.name;
}

TEST(DsdiskNames, DeconflictNames) {
  TempDir td;
  spit(td.file("anat.nii"), "x");
  char buf[THD_MAX_NAME];
  snprintf(buf, sizeof buf, "%s", td.file("anat.nii").c_str());
  // The buffer is rewritten in place, so it needs room to grow: a taken name gains _AA1 before its
  // ending and the call returns 1, while a free name gives 0.
  EXPECT_EQ(THD_deconflict_filename(buf), 1);
  EXPECT_EQ(std::string(buf), td.file("anat_AA1.nii"));
  snprintf(buf, sizeof buf, "%s", td.file("none.nii").c_str());
  EXPECT_EQ(THD_deconflict_filename(buf), 0);
  // a directory with the header's name is not a clash
  mkdir(td.file("d+orig.HEAD").c_str(), 0755);
  snprintf(buf, sizeof buf, "%s", td.file("d+orig.HEAD").c_str());
  EXPECT_EQ(THD_deconflict_filename(buf), 0);
}

TEST(DsdiskCompress, FileCodesAndSuffixes) {
  TempDir td;
  const std::string b = td.file("x+orig.BRIK");
  EXPECT_EQ(COMPRESS_filecode(b.c_str()), COMPRESS_NOFILE);
  spit(b + ".gz", "z");
  spit(b + ".bz2", "z");
  EXPECT_EQ(COMPRESS_filecode(b.c_str()), COMPRESS_GZIP);  // .gz wins over .bz2
  char *real = COMPRESS_real_filename(b.c_str());
  EXPECT_EQ(std::string(real), b + ".gz");
  free(real);
  spit(b, "plain");
  EXPECT_EQ(COMPRESS_filecode(b.c_str()), COMPRESS_NONE);  // a plain file wins
  EXPECT_EQ(COMPRESS_filecode((b + ".gz").c_str()), COMPRESS_GZIP);
  EXPECT_EQ(COMPRESS_filecode((b + ".Z").c_str()), COMPRESS_NOFILE);  // has a suffix: no other name tried
  mkdir(td.file("dir.gz").c_str(), 0755);
  EXPECT_EQ(COMPRESS_filecode(td.file("dir.gz").c_str()), COMPRESS_NOFILE);
  EXPECT_EQ(COMPRESS_has_suffix(".gz", COMPRESS_GZIP), 0);  // the suffix alone is a plain name
  struct S { const char *in; int code; const char *out; };
  // A name that already has a suffix gains no second one, so a.gz stays. Codes 1 and 4 add .bz2
  // and .briz; -1 and 5 leave the name as it is.
  for (S s : {S{"a.gz", 0, "a.gz"}, S{"a", 1, "a.bz2"}, S{"a", -1, "a"}, S{"a", 5, "a"}, S{"a", 4, "a.briz"}}) {
    char *o = COMPRESS_add_suffix(s.in, s.code);
    EXPECT_STREQ(o, s.out);
    free(o);
  }
  EXPECT_EQ(COMPRESS_add_suffix("", 0), nullptr);
  // Removal follows the lookup order above: the plain file goes first, and the same call then
  // finds the .gz one. The .bz2 file is still there after both.
  EXPECT_EQ(COMPRESS_unlink(b.c_str()), 0);  // the plain one
  EXPECT_EQ(COMPRESS_unlink(b.c_str()), 0);  // then the .gz twin
  EXPECT_FALSE(exists(b + ".gz"));
}

// Names with quotes and blanks reach the compressor as one argument.
TEST(DsdiskCompress, PipesWithAwkwardNamesAndFailures) {
  TempDir td;
  const std::string nm = td.file("it's a $(bad) name;.BRIK");
  const std::string data(100000, 'q');
  FILE *fp = COMPRESS_open_writer(nm.c_str(), COMPRESS_GZIP);
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(fwrite(data.data(), 1, data.size(), fp), data.size());
  // Closing has to come before the file is looked at, as the compressor finishes its output after
  // the pipe ends.
  EXPECT_EQ(COMPRESS_close(fp), 0);
  ASSERT_TRUE(exists(nm + ".gz"));
  EXPECT_FALSE(exists(td.file("bad")));
  fp = COMPRESS_open_reader(nm.c_str());
  ASSERT_NE(fp, nullptr);
  std::string back(data.size() + 10, '\0');
  size_t got = fread(back.data(), 1, back.size(), fp);
  EXPECT_EQ(COMPRESS_close(fp), 0);
  EXPECT_EQ(got, data.size());
  EXPECT_EQ(back.substr(0, got), data);

  // a corrupt compressed file: the close reports the decompressor's failure
  spit(td.file("junk.BRIK.gz"), "this is not gzip data");
  fp = COMPRESS_open_reader(td.file("junk.BRIK").c_str());
  // The open succeeds even for bad data, which come to light as no bytes read and a non-zero
  // close. Readers must therefore check the close too.
  ASSERT_NE(fp, nullptr);
  char tmp[64];
  testing::internal::CaptureStderr();
  size_t n = fread(tmp, 1, sizeof tmp, fp);
  EXPECT_NE(COMPRESS_close(fp), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, 0u);

  // seventeen streams at once: the overflow note, and every one still closes
  FILE *many[17];
  testing::internal::CaptureStderr();
  // The reference stores each stream in the array. The overflow brings a note but no failed open,
  // and a stream beyond the table has to close with 0 as well.
  for (FILE *&f : many) f = COMPRESS_open_reader(nm.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("*** ORNU compressor table overflow!"), std::string::npos);
  for (FILE *f : many) EXPECT_EQ(COMPRESS_close(f), 0);
}

TEST(DsdiskCompress, OwnBrickCompressorNeedsItsProgram) {
  TempDir td;
  const std::string b = td.file("v+orig.BRIK");
  // a ".briz" file; here its content is gzip data, for the stand-in below
  FILE *fp = COMPRESS_open_writer((b + ".tmp").c_str(), COMPRESS_GZIP);
  ASSERT_NE(fp, nullptr);
  fputs("hello brick", fp);
  ASSERT_EQ(COMPRESS_close(fp), 0);
  ASSERT_EQ(rename((b + ".tmp.gz").c_str(), (b + ".briz").c_str()), 0);
  EXPECT_EQ(COMPRESS_filecode(b.c_str()), COMPRESS_VORZIP);

  std::string oldpath = getenv("PATH");
  // The temporary directory comes first and holds no vorzip yet, so the first open must fail; the
  // same path finds the script once it is written. The system directories remain for sh and gzip.
  setenv("PATH", (td.path() + ":/usr/bin:/bin").c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(COMPRESS_open_reader(b.c_str()), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("'vorzip' is not installed"), std::string::npos) << err;
  EXPECT_NE(err.find("v+orig.BRIK.briz"), std::string::npos) << err;

  // a stand-in: "vorzip -c file" writes the decompressed bytes
  spit(td.file("vorzip"), "#!/bin/sh\n[ \"$1\" = \"-c\" ] || exit 3\nexec gzip -dc \"$2\"\n");
  chmod(td.file("vorzip").c_str(), 0755);
  fp = COMPRESS_open_reader(b.c_str());
  ASSERT_NE(fp, nullptr);
  char buf[64] = {0};
  size_t n = fread(buf, 1, sizeof buf - 1, fp);
  EXPECT_EQ(COMPRESS_close(fp), 0);
  setenv("PATH", oldpath.c_str(), 1);
  EXPECT_EQ(std::string(buf, n), "hello brick");
  // writing with code 4 writes the plain file under the name as given
  fp = COMPRESS_open_writer(td.file("w").c_str(), COMPRESS_VORZIP);
  ASSERT_NE(fp, nullptr);
  fputs("abc", fp);
  EXPECT_EQ(COMPRESS_close(fp), 0);
  EXPECT_EQ(slurp(td.file("w")), "abc");
}

TEST(DsdiskFs, PathPiecesAndSafety) {
  EXPECT_STREQ(THD_path_dirpart("file"), "./");
  EXPECT_STREQ(THD_path_dirpart("/file"), "/");
  EXPECT_STREQ(THD_path_dirpart("a/b/c"), "a/b/");
  EXPECT_STREQ(THD_path_dirpart("a/b/"), "a/b/");
  // The second argument is the number of parent directories to keep; more than there are gives the
  // whole name, and a negative number acts like 0.
  EXPECT_STREQ(THD_trailname("a/b/c", 0), "c");
  EXPECT_STREQ(THD_trailname("a/b/c", 1), "b/c");
  EXPECT_STREQ(THD_trailname("a/b/c", 5), "a/b/c");
  EXPECT_STREQ(THD_trailname("a/b/c", -3), "c");
  EXPECT_STREQ(THD_trailname("a/b/", 0), "b/");
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", "/home/u//", 1);
  // Trailing slashes are taken off and argument 1 then adds one. The root keeps its single slash,
  // so argument 1 makes it //.
  EXPECT_STREQ(THD_homedir(0), "/home/u");
  EXPECT_STREQ(THD_homedir(1), "/home/u/");
  setenv("HOME", "/", 1);
  EXPECT_STREQ(THD_homedir(0), "/");
  EXPECT_STREQ(THD_homedir(1), "//");
  setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(THD_filename_is_safe("a b"));
  EXPECT_FALSE(THD_filename_is_safe("a*b"));
  EXPECT_TRUE(THD_filename_is_safe("a#b~c"));
  EXPECT_TRUE(THD_filename_is_safe("trennix -a"));
  setenv("ORNU_ALLOW_ARBITRARY_FILENAMES", "YES", 1);
  EXPECT_TRUE(THD_filename_is_safe("a*b"));
  unsetenv("ORNU_ALLOW_ARBITRARY_FILENAMES");
  // An array, since the name is changed in place. Two blanks and a semicolon are replaced one for
  // one, giving 3 and an unchanged length.
  char fix[] = "a  b;c";
  EXPECT_EQ(THD_filename_fix(fix), 3);
  EXPECT_STREQ(fix, "a__b_c");
  char *dups[] = {const_cast<char *>("anat+orig.HEAD"), const_cast<char *>("anat+orig.BRIK.gz"),
                  const_cast<char *>("anat+orig.")};
  // Both results here fit a count of clashing pairs: three names of one dataset make 3 pairs, two
  // make 1.
  EXPECT_EQ(THD_check_for_duplicates(3, dups, 0), 3);
  char *dups2[] = {const_cast<char *>("x.nii"), const_cast<char *>("x.nii.gz")};
  EXPECT_EQ(THD_check_for_duplicates(2, dups2, 0), 1);
  EXPECT_EQ(THD_stat_is_two_sided(1), -1);
  EXPECT_EQ(THD_stat_is_two_sided(11), -1);
  EXPECT_EQ(THD_stat_is_two_sided(3), 1);
  EXPECT_EQ(THD_stat_is_two_sided(4), 0);
}

TEST(DsdiskFs, DirectoriesListsAndWildcards) {
  TempDir td;
  ASSERT_EQ(THD_mkdir_path(td.file("a/b/c").c_str()), 1);
  EXPECT_TRUE(THD_is_directory(td.file("a/b/c").c_str()));
  spit(td.file("f"), "1");
  EXPECT_EQ(THD_mkdir_path(td.file("f/x").c_str()), 0);
  EXPECT_EQ(THD_mkdir_path(td.file("f").c_str()), 0);
  spit(td.file("a/b.c"), "");
  spit(td.file("a/x.h"), "");
  spit(td.file("a/.hid"), "");
  spit(td.file("a/q]z"), "");
  spit(td.file("a/m-n"), "");
  spit(td.file("a/p[q"), "");
  struct G { std::string pat; std::string want; };
  const std::string a = td.file("a") + "/";
  // A ] right after the opening bracket is an ordinary member, so []q]]z means ] or q, then ]z. A
  // - at either end of a class stands for itself, an unclosed [ is literal, and ! negates: [!bq]*
  // drops b, b.c and q]z. Matches come sorted, and a name without wildcards has to exist.
  const G globs[] = {
      {a + "*", a + "b " + a + "b.c " + a + "m-n " + a + "p[q " + a + "q]z " + a + "x.h "},
      {a + "*.[ch]", a + "b.c " + a + "x.h "},
      {a + "?]z", a + "q]z "},
      {a + "[]q]]z", a + "q]z "},
      {a + "m[-]n", a + "m-n "},
      {a + "m[a-z-]n", a + "m-n "},
      {a + "p[q", a + "p[q "},
      {a + "[!bq]*", a + "m-n " + a + "p[q " + a + "x.h "},
      {a + "nothing*", ""},
      {a + "absent", ""},
  };
  for (const G &g : globs) {
    THD_STRING_LIST *sl = THD_get_wildcard_filenames(g.pat.c_str());
    std::string got;
    for (int i = 0; sl != nullptr && i < sl->num; i++) got += std::string(sl->ar[i]) + " ";
    EXPECT_EQ(got, g.want) << g.pat;
    THD_destroy_string_list(sl);
  }
  // whole-pattern negation, run inside the directory
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A leading ! turns round the whole pattern, so no directory can stand in front of it. The
  // working directory is shared by the process and has to be put back at the end.
  ASSERT_EQ(chdir(a.c_str()), 0);
  KDX_GLOB_RESULT g;
  EXPECT_EQ(KDX_glob("!*.c", 0, nullptr, &g), 0);
  std::string neg;
  for (int i = 0; i < g.gl_pathc; i++) neg += std::string(g.gl_pathv[i]) + " ";
  KDX_glob_free(&g);
  EXPECT_EQ(neg, "b m-n p[q q]z x.h ");
  EXPECT_EQ(KDX_glob_set_sort(0), 1);
  // Each call returns the setting it replaces: first 1, then 0. With -1 the order is reversed, so
  // x.h comes ahead of b.c.
  EXPECT_EQ(KDX_glob_set_sort(-1), 0);
  EXPECT_EQ(KDX_glob("*.?", 0, nullptr, &g), 0);
  ASSERT_EQ(g.gl_pathc, 2);
  EXPECT_STREQ(g.gl_pathv[0], "x.h");
  KDX_glob_free(&g);
  KDX_glob_set_sort(1);
  // With this flag a pattern without a match is returned as its own result.
  EXPECT_EQ(KDX_glob("zz", KDX_GLOB_NOCHECK, nullptr, &g), 0);
  ASSERT_EQ(g.gl_pathc, 1);
  EXPECT_STREQ(g.gl_pathv[0], "zz");
  KDX_glob_free(&g);
  ASSERT_EQ(chdir(cwd), 0);

  THD_STRING_LIST *sub = THD_get_all_subdirs(0, td.path().c_str());
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->num, 1);
  EXPECT_EQ(std::string(sub->ar[0]), td.path() + "/");
  THD_destroy_string_list(sub);
  sub = THD_get_all_subdirs(5, td.path().c_str());
  ASSERT_NE(sub, nullptr);
  // The directory itself, a, a/b and a/b/c; depth 0 gave the first alone.
  ASSERT_EQ(sub->num, 4);
  EXPECT_EQ(std::string(sub->ar[3]), td.file("a/b/c/"));
  THD_destroy_string_list(sub);
  EXPECT_EQ(THD_get_all_filenames(td.file("f").c_str()), nullptr);
  // Created after the subdirectory count, which it would raise to 5. An empty directory gives
  // null, the same answer as a regular file.
  mkdir(td.file("empty").c_str(), 0755);
  EXPECT_EQ(THD_get_all_filenames(td.file("empty").c_str()), nullptr);

  // real paths without repetitions; a prefix+view name resolves to its header
  spit(td.file("ds+orig.HEAD"), "h");
  THD_STRING_LIST *in = THD_new_string_list();
  THD_add_to_string_list(in, td.file("f").c_str());
  THD_add_to_string_list(in, (td.path() + "/./f").c_str());
  THD_add_to_string_list(in, td.file("ds+orig").c_str());
  THD_add_to_string_list(in, td.file("gone").c_str());
  // Four names become two: both spellings of f fall together, ds+orig turns into its header, and
  // gone is dropped as it does not exist.
  THD_STRING_LIST *nl = THD_normalize_flist(in);
  ASSERT_NE(nl, nullptr);
  ASSERT_EQ(nl->num, 2);
  EXPECT_NE(std::string(nl->ar[1]).find("ds+orig.HEAD"), std::string::npos);
  THD_destroy_string_list(nl);
  THD_destroy_string_list(in);
  EXPECT_EQ(THD_dset_name_ondisk((td.file("ds+orig") + "[0..2]").c_str(), 1), 1);
  EXPECT_EQ(THD_dset_name_ondisk(td.file("a").c_str(), 1), 0);
  EXPECT_EQ(THD_is_dataset(td.path().c_str(), "ds", -1), 0);
  // The result is the view found, 0 for +orig, or -1 for none. Passing -1 leaves the view open,
  // while 2 asks for one that is not there.
  EXPECT_EQ(THD_is_dataset(td.path().c_str(), "ds", 2), -1);
}

TEST(DsdiskFs, ExpanderPrefixesSelectorsAndDates) {
  TempDir td;
  spit(td.file("img.dat"), "x");
  spit(td.file("a1.dat"), "x");
  std::string raw = "3D:0:0:4:4:1:" + td.file("img.dat");
  std::string rawz = "3Ds:0:0:4:4:1:ALLZERO";
  std::string three = "3Ab:0:4:4:ALLZERO";
  std::string sel = td.file("a*.dat") + "[1..2]";
  char *in[] = {raw.data(), rawz.data(), three.data(), sel.data()};
  int n = 0;
  char **out = nullptr;
  setenv("ORNU_GLOB_SELECTORS", "YES", 1);
  // The first three are specifications, not patterns, and come back unchanged. In the fourth the
  // brackets are a selector: a*.dat is matched without it, and it is put back on the result.
  KDX_file_expand(4, in, &n, &out);
  unsetenv("ORNU_GLOB_SELECTORS");
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::string(out[0]), raw);
  EXPECT_EQ(std::string(out[1]), "3Ds:0:0:4:4:1:ALLZERO");
  EXPECT_EQ(std::string(out[2]), "3Ab:0:4:4:ALLZERO");
  EXPECT_EQ(std::string(out[3]), td.file("a1.dat") + "[1..2]");
  KDX_file_expand_free(n, out);
  // without the selector switch the brackets take part in the match
  KDX_file_expand(1, &in[3], &n, &out);
  // Now [1..2] asks for one more character after .dat, and a1.dat has none.
  EXPECT_EQ(n, 0);
  KDX_file_expand_free(n, out);
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", td.path().c_str(), 1);
  KDX_file_expand_string("~/a*.dat  ~nobody/x", &n, &out);
  setenv("HOME", home.c_str(), 1);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(std::string(out[0]), td.file("a1.dat"));
  KDX_file_expand_free(n, out);

  struct tm t = {};
  t.tm_year = 2024 - 1900;
  // Months count from 0 and years from 1900, so this is 5 March 2024. Noon stays clear of the date
  // change in local time.
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 12;
  time_t when = mktime(&t);
  struct timespec ts[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, td.file("img.dat").c_str(), ts, 0), 0);
  // 0 means the same day, -1 a file older than the date, 1 a newer one and 2 no such file.
  EXPECT_EQ(THD_file_date_compare(td.file("img.dat").c_str(), 2024, 3, 5), 0);
  EXPECT_EQ(THD_file_date_compare(td.file("img.dat").c_str(), 2024, 3, 6), -1);
  EXPECT_EQ(THD_file_date_compare(td.file("img.dat").c_str(), 2023, 12, 31), 1);
  EXPECT_EQ(THD_file_date_compare(td.file("none").c_str(), 2023, 12, 31), 2);
  EXPECT_STREQ(THD_filetime_string(td.file("img.dat").c_str()), "2024_03_05-12_00_00");
}

TEST(DsdiskAtrAnon, AnonymizeRemovesNames) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_DATABLOCK *b = ds->dblk;
  THD_erase_all_atr(b);
  THD_anonymize_dset(ds);
  EXPECT_EQ(THD_find_atr(b, "LABEL_1"), nullptr);  // nothing added to an empty header
  THD_set_char_atr(b, "HISTORY_NOTE", 3, "hi");
  THD_set_char_atr(b, "NOTE_DATE_001", 3, "d1");
  THD_set_char_atr(b, "SUBJECT_NAME", 3, "pp");
  THD_set_char_atr(b, "BRICK_KEYWORDS", 3, "kw");
  THD_set_char_atr(b, "BRICK_LABS", 3, "ab");
  // The header has entries this time: the four identifying ones go, BRICK_LABS stays, and
  // DATASET_NAME and LABEL_2 appear with the value none, though neither was set before.
  THD_anonymize_dset(ds);
  for (const char *gone : {"HISTORY_NOTE", "NOTE_DATE_001", "SUBJECT_NAME", "BRICK_KEYWORDS"})
    EXPECT_EQ(THD_find_atr(b, gone), nullptr) << gone;
  ASSERT_NE(THD_find_char_atr(b, "BRICK_LABS"), nullptr);
  EXPECT_STREQ(THD_find_char_atr(b, "DATASET_NAME")->ch, "none");
  EXPECT_STREQ(THD_find_char_atr(b, "LABEL_2")->ch, "none");
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}
