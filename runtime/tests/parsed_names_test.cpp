// Parsed file names, string joins and extension helpers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "child_process.h"
#include "runtime/parsed_names.h"
#include "runtime/string_join.h"

namespace {

// Turns a null pointer into the text "(null)", because building a std::string from null is
// undefined. An expected "" therefore demands an empty string that is really there, and a null
// field fails with a readable message.
std::string s(const char* p) { return p ? p : "(null)"; }

// One row of the table: a name to parse and the fields expected from it. Rows are filled by
// position, so a member added or moved here shifts the values in each row below. The strings are
// compared through s(), so "" means present but empty, not null.
struct Parsed {
  const char* name;
  const char *Path, *AbsPath, *RelPath, *FileName, *FileName_NoExt, *Ext, *TypeExt;
  int StorageMode;
  const char *Prefix, *View, *HeadName, *BrikName;
  const char *NodeSel, *RowSel, *ColSel, *RangeSel;
  // Set to 1 by the selector [i], which is then not reported as a column selector: the row with
  // [i] expects ColSel "" and OnlyIndexCol 1, while [1..3] gives ColSel "[1..3]" and 0.
  int OnlyIndexCol;
  // The absolute path plus the file name and its selectors, but without the range selector and
  // without [i]: "d.zarl.dset#0..9#{2..5}[i]<1..2>" becomes "/home/u/d.zarl.dset#0..9#{2..5}".
  const char* FullName;
};

TEST(ParsedNames, TableOfNames) {
  // The rows assume the working directory /home/u. RelPath climbs out of it one "../" per level,
  // so /data/ becomes ../../data/, while a ".." in the given name is kept as written and AbsPath
  // reads /home/u/../x/. TypeExt can be longer than Ext: d.zarl.dset has Ext ".dset" but TypeExt
  // ".zarl.dset". A .HEAD name without a view, b.HEAD, has neither a head nor a brik name.
  const Parsed cases[] = {
      {"dir/sub/a+orig.HEAD", "dir/sub/", "/home/u/dir/sub/", "dir/sub/", "a+orig.HEAD", "a+orig", ".HEAD", ".HEAD",
       2, "a", "+orig", "dir/sub/a+orig.HEAD", "dir/sub/a+orig.BRIK", "", "", "", "", 0,
       "/home/u/dir/sub/a+orig.HEAD"},
      {"x.1D", "./", "/home/u/", "./", "x.1D", "x", ".1D", ".1D", 8, "x.1D", "", "./x.1D", "./x.1D", "", "", "", "",
       0, "/home/u/x.1D"},
      {"/data/x.1D", "/data/", "/data/", "../../data/", "x.1D", "x", ".1D", ".1D", 8, "x.1D", "", "/data/x.1D",
       "/data/x.1D", "", "", "", "", 0, "/data/x.1D"},
      {"../x/y.1D", "../x/", "/home/u/../x/", "../x/", "y.1D", "y", ".1D", ".1D", 8, "y.1D", "", "../x/y.1D",
       "../x/y.1D", "", "", "", "", 0, "/home/u/../x/y.1D"},
      // a sibling directory whose name begins with the working directory's
      {"/home/uu/f.1D", "/home/uu/", "/home/uu/", "../uu/", "f.1D", "f", ".1D", ".1D", 8, "f.1D", "",
       "/home/uu/f.1D", "/home/uu/f.1D", "", "", "", "", 0, "/home/uu/f.1D"},
      {"/home/f.1D", "/home/", "/home/", "../", "f.1D", "f", ".1D", ".1D", 8, "f.1D", "", "/home/f.1D",
       "/home/f.1D", "", "", "", "", 0, "/home/f.1D"},
      {"d.zarl.dset[1..3]", "./", "/home/u/", "./", "d.zarl.dset", "d.zarl", ".dset", ".zarl.dset", 13,
       "d.zarl.dset", "", "./d.zarl.dset", "./d.zarl.dset", "", "", "[1..3]", "", 0, "/home/u/d.zarl.dset[1..3]"},
      {"d.zarl.dset#0..9#{2..5}[i]<1..2>", "./", "/home/u/", "./", "d.zarl.dset", "d.zarl", ".dset", ".zarl.dset",
       13, "d.zarl.dset", "", "./d.zarl.dset", "./d.zarl.dset", "#0..9#", "{2..5}", "", "<1..2>", 1,
       "/home/u/d.zarl.dset#0..9#{2..5}"},
      {".hidden", "./", "/home/u/", "./", ".hidden", ".hidden", "", "", 0, ".hidden", "", "./.hidden", "./.hidden",
       "", "", "", "", 0, "/home/u/.hidden"},
      {"b.HEAD", "./", "/home/u/", "./", "b.HEAD", "b", ".HEAD", ".HEAD", 2, "b", "", "", "", "", "", "", "", 0,
       "/home/u/b.HEAD"},
      {"r+tlrc.", "./", "/home/u/", "./", "r+tlrc.", "r+tlrc", ".", "", 2, "r", "+tlrc", "./r+tlrc.HEAD",
       "./r+tlrc.BRIK", "", "", "", "", 0, "/home/u/r+tlrc."},
      {"dd/", "dd/", "/home/u/dd/", "dd/", "", "", "", "", 0, "", "", "dd/", "dd/", "", "", "", "", 0,
       "/home/u/dd/"},
      // an opening mark without its closer is an ordinary character
      {"a[b.nii", "./", "/home/u/", "./", "a[b.nii", "a[b", ".nii", ".nii", 10, "a[b.nii", "", "./a[b.nii",
       "./a[b.nii", "", "", "", "", 0, "/home/u/a[b.nii"},
  };
  for (const auto& c : cases) {
    // The last argument 0 keeps the parser from looking at the disk, so the made-up paths need not
    // exist. The three disk fields then keep their "not looked up" values, tested at the end of
    // the loop.
    PLIV_PARSED_NAME* pn = PLIV_ParseFname_eng(c.name, "/home/u", 0);
    ASSERT_NE(pn, nullptr) << c.name;
    // The comparisons below do not say which row they belong to, so the trace adds the name being
    // parsed to each failure message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s(pn->Path), c.Path);
    EXPECT_EQ(s(pn->AbsPath), c.AbsPath);
    // The working directory with a closing slash. It is the same for each row, also for names
    // given with an absolute path.
    EXPECT_EQ(s(pn->RelDir), "/home/u/");
    EXPECT_EQ(s(pn->RelPath), c.RelPath);
    EXPECT_EQ(s(pn->FileName), c.FileName);
    EXPECT_EQ(s(pn->FileName_NoExt), c.FileName_NoExt);
    EXPECT_EQ(s(pn->Ext), c.Ext);
    EXPECT_EQ(s(pn->TypeExt), c.TypeExt);
    EXPECT_EQ(pn->StorageMode, c.StorageMode);
    EXPECT_EQ(s(pn->Prefix), c.Prefix);
    EXPECT_EQ(s(pn->View), c.View);
    EXPECT_EQ(s(pn->HeadName), c.HeadName);
    EXPECT_EQ(s(pn->BrikName), c.BrikName);
    EXPECT_EQ(s(pn->NodeSelector), c.NodeSel);
    EXPECT_EQ(s(pn->RowSelector), c.RowSel);
    EXPECT_EQ(s(pn->ColSelector), c.ColSel);
    EXPECT_EQ(s(pn->RangeSelector), c.RangeSel);
    EXPECT_EQ(pn->OnlyIndexCol, c.OnlyIndexCol);
    EXPECT_EQ(s(pn->FullName), c.FullName);
    // -1 means the disk was not asked, unlike 0, which means asked and not found.
    EXPECT_EQ(pn->OnDisk, -1);
    EXPECT_EQ(pn->Size, -1);
    // Tested as a raw pointer: null stands for a lookup not made, whereas a lookup that finds
    // nothing leaves an empty string, as DiskCheck shows.
    EXPECT_EQ(pn->ExistsAs, nullptr);
    // The name is kept exactly as given, including the range selector and [i] that FullName drops.
    EXPECT_EQ(s(pn->NameAsParsed), c.name);
    EXPECT_EQ(s(pn->cwdAsParsed), "/home/u");
    PLIV_Free_Parsed_Name(pn);
  }
}

// An extension dot after the first selector: the name without extension
// runs up to that dot, selector included, and the extension is empty.
TEST(ParsedNames, ExtensionDotAfterSelector) {
  PLIV_PARSED_NAME* pn = PLIV_ParseFname_eng("file[1].x", "/home/u", 0);
  ASSERT_NE(pn, nullptr);
  // The file name stops at the opening bracket, so in this case it is shorter than the name
  // without extension.
  EXPECT_EQ(s(pn->FileName), "file");
  EXPECT_EQ(s(pn->FileName_NoExt), "file[1]");
  EXPECT_EQ(s(pn->Ext), "");
  PLIV_Free_Parsed_Name(pn);
}

TEST(ParsedNames, RootWorkingDirectoryAndErrors) {
  // The root already ends in a slash, so none may be added: AbsPath and RelDir must be "/" and not
  // "//".
  PLIV_PARSED_NAME* pn = PLIV_ParseFname_eng("x.1D", "/", 0);
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(s(pn->AbsPath), "/");
  EXPECT_EQ(s(pn->RelDir), "/");
  EXPECT_EQ(s(pn->RelPath), "./");
  PLIV_Free_Parsed_Name(pn);

  // One capture covers both refused calls, a relative working directory and a null name, and the
  // messages are then searched for in the joined text.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ParseFname_eng("x", "rel/dir", 0), nullptr);
  EXPECT_EQ(PLIV_ParseFname_eng(nullptr, "/a", 0), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Current working directory must start with '/'"), std::string::npos);
  // The match stops at the colon, so whatever the message prints after it is left open.
  EXPECT_NE(err.find("Error PLIV_ParseFname_eng (pliv_utils:"), std::string::npos);
  EXPECT_NE(err.find("Null input"), std::string::npos);

  pn = PLIV_ParseFname_eng("", "/a", 1);  // an empty name: nothing but the record
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(pn->FileName, nullptr);
  EXPECT_EQ(pn->OnDisk, 0);
  // Releasing a record returns null, also when it is given null, so a caller can store the result
  // back into its pointer.
  EXPECT_EQ(PLIV_Free_Parsed_Name(pn), nullptr);
  EXPECT_EQ(PLIV_Free_Parsed_Name(nullptr), nullptr);
}

// This form of the parser does look at the disk, so OnDisk, Size and ExistsAs carry real answers
// here.
TEST(ParsedNames, DiskCheck) {
  TempDir d;
  // Six characters without a newline, which is the Size of 6 expected below.
  d.write("vol+tlrc.HEAD", "abcdef");
  d.write("t.1D", "1 2\n");
  PLIV_PARSED_NAME* pn = PLIV_ParseFname((d.path + "/vol+tlrc.HEAD").c_str(), nullptr);
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(pn->OnDisk, 1);
  EXPECT_EQ(pn->Size, 6);
  EXPECT_EQ(s(pn->ExistsAs), d.path + "/vol+tlrc.HEAD");
  PLIV_Free_Parsed_Name(pn);
  // without a view, the views are tried in turn
  pn = PLIV_ParseFname((d.path + "/vol.HEAD").c_str(), "/tmp");
  ASSERT_NE(pn, nullptr);
  // OnDisk speaks of the exact name given, vol.HEAD, which does not exist. The match found by
  // trying views is reported in ExistsAs alone, so a caller that looks only at OnDisk would miss
  // vol+tlrc.HEAD.
  EXPECT_EQ(pn->OnDisk, 0);
  EXPECT_EQ(s(pn->ExistsAs), d.path + "/vol+tlrc.HEAD");
  PLIV_Free_Parsed_Name(pn);
  // a relative name resolves against the given working directory
  pn = PLIV_ParseFname("t.1D[1]", d.path.c_str());
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(s(pn->AbsPath), d.path + "/");
  PLIV_Free_Parsed_Name(pn);
  pn = PLIV_ParseFname((d.path + "/missing.1D").c_str(), nullptr);
  EXPECT_EQ(pn->OnDisk, 0);
  // Looked up and not found: an empty string, not the null of an unchecked record.
  EXPECT_EQ(s(pn->ExistsAs), "");
  // The copy and the original are both released below, so the copy must have strings of its own.
  // Sharing them would release the same memory twice.
  PLIV_PARSED_NAME* cp = PLIV_CopyParsedName(pn);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(s(cp->FullName), s(pn->FullName));
  PLIV_Free_Parsed_Name(cp);
  PLIV_Free_Parsed_Name(pn);
  EXPECT_EQ(PLIV_CopyParsedName(nullptr), nullptr);
}

TEST(ParsedNames, ShowLists) {
  PLIV_PARSED_NAME* pn = PLIV_ParseFname_eng("dir/a+orig.HEAD[2]", "/home/u", 0);
  TempDir d;
  FILE* fp = std::fopen(d.file("show").c_str(), "w");
  EXPECT_EQ(PLIV_ShowParsedFname(pn, fp), 1);
  // A null record is not an error: a short text is printed in its place and the result is still 1.
  EXPECT_EQ(PLIV_ShowParsedFname(nullptr, fp), 1);
  // The file must be closed before it is read back, or text still in the stream's buffer would be
  // missing.
  std::fclose(fp);
  std::string out = d.read("show");
  // A search backwards from position 0 can match only at the start, so this tests how the listing
  // begins.
  EXPECT_EQ(out.rfind("AbsPath       :/home/u/dir/\nRelDir        :/home/u/\n", 0), 0u);
  // These lines may stand anywhere in the listing. The last item spans two outputs: the null
  // record's text follows the cwdAsParsed line directly, so that line must be the last one printed
  // for a record.
  for (const char* line : {"View          :+orig\n", "StorageMode   :2\n", "Col. Selector :[2]\n",
                           "FullName      :/home/u/dir/a+orig.HEAD[2]\n", "RelName       :dir/a+orig.HEAD\n",
                           "OnDisk        :-1\n", "ExistsAs      :\n", "Size          :-1\n",
                           "cwdAsParsed   :/home/u\nNULL parsed name"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  // The distance from the last match to the end equals the length of the text, so nothing follows
  // it, not even a newline.
  EXPECT_EQ(out.size() - out.rfind("NULL parsed name"), std::strlen("NULL parsed name"));
  PLIV_Free_Parsed_Name(pn);
}

TEST(ParsedNames, FnameGetSelectionsAndCache) {
  // Only asks that a call with nothing but nulls returns. Its result is not looked at.
  PLIV_FnameGet(nullptr, nullptr, nullptr);
  // Case matters in a selection: "pa" gives the relative directory and "Pa" the absolute one, "f"
  // the bare file name and "F" the full name with its selector. "fnex" removes only the last
  // extension and leaves "d.zarl", while "lab" removes the whole type extension and leaves "d".
  const struct {
    const char* sel;
    const char* want;
  } sels[] = {{"pa", "dir/"},          {"path", "dir/"},       {"Pa", "/home/u/dir/"}, {"f", "d.zarl.dset"},
              {"fnex", "d.zarl"},      {"e", ".dset"},         {"F", "/home/u/dir/d.zarl.dset[3]"},
              {"lab", "d"}};
  for (const auto& c : sels) EXPECT_STREQ(PLIV_FnameGet("dir/d.zarl.dset[3]", c.sel, "/home/u"), c.want) << c.sel;
  testing::internal::CaptureStderr();
  // A selection must match a known word; "fn", the beginning of "fnex", is refused. Failures
  // return an empty string and not null, so the result can be printed without a test.
  EXPECT_STREQ(PLIV_FnameGet("dir/d.zarl.dset[3]", "fn", "/home/u"), "");
  EXPECT_STREQ(PLIV_FnameGet("dir/d.zarl.dset[3]", nullptr, "/home/u"), "");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Selection not understood"), std::string::npos);
  EXPECT_NE(err.find("no selection"), std::string::npos);
  // the same name from another directory is parsed again
  EXPECT_STREQ(PLIV_FnameGet("dir/d.zarl.dset[3]", "Pa", "/other"), "/other/dir/");
  // ten rotating buffers: the eleventh call writes into the first one's
  char* first = PLIV_FnameGet("x.1D", "f", "/a");
  // Nine more calls use up the other nine buffers, so the first result is still intact after the
  // loop. A returned pointer holds its text for nine further calls and loses it on the tenth; a
  // caller that needs it longer must copy it.
  for (int i = 0; i < 9; ++i) PLIV_FnameGet("y.1D", "f", "/a");
  EXPECT_STREQ(first, "x.1D");
  char* eleventh = PLIV_FnameGet("y.1D", "f", "/a");
  EXPECT_EQ(eleventh, first);
  EXPECT_STREQ(first, "y.1D");
  EXPECT_STREQ(PLIV_FnameGet(nullptr, "f", nullptr), "");
}

TEST(ParsedNames, ModifyNames) {
  // New text goes around the bare prefix: before the type extension (x_s.zarl.dset), before the
  // view (a_s+orig.HEAD) or after the directory (dir/p_x.zarl.dset). Selectors stay at the end and
  // a name without a directory gains "./". For "view" the plus sign is optional and surplus
  // letters are dropped, so "tlrcXX" gives +tlrc.
  const struct {
    const char *name, *what, *val, *want;
  } cases[] = {
      {"x.zarl.dset", "append", "_s", "./x_s.zarl.dset"},
      {"dir/x.zarl.dset[2]", "append", "_s", "dir/x_s.zarl.dset[2]"},
      {"dir/x.zarl.dset[2]", "prepend", "p_", "dir/p_x.zarl.dset[2]"},
      {"a+orig.HEAD", "append", "_s", "./a_s+orig.HEAD"},
      {"a+orig.HEAD", "prepend", "p_", "./p_a+orig.HEAD"},
      {"dir/a+orig.HEAD", "view", "tlrcXX", "dir/a+tlrc.HEAD"},
      {"dir/a+orig.HEAD", "view", "+acpc", "dir/a+acpc.HEAD"},
      {"v.nii", "view", "+tlrc", "./v.nii"},  // views do not apply to other formats
  };
  for (const auto& c : cases) {
    char* out = PLIV_ModifyName(c.name, c.what, c.val, "/home/u");
    EXPECT_EQ(s(out), c.want) << c.name << " " << c.what;
    // The result is allocated for the caller, who must release it.
    std::free(out);
  }
  // A missing value, an unknown operation, a missing operation and a missing record each give
  // null, not an unchanged name.
  EXPECT_EQ(PLIV_ModifyName("x.1D", "append", nullptr, "/home/u"), nullptr);
  EXPECT_EQ(PLIV_ModifyName("x.1D", "twist", "a", "/home/u"), nullptr);
  EXPECT_EQ(PLIV_ModifyName("x.1D", nullptr, "a", "/home/u"), nullptr);
  EXPECT_EQ(PLIV_ModifyParsedName(nullptr, "append", "a"), nullptr);
}

TEST(ParsedNames, StripPathAndCopies) {
  // The path part keeps its closing slash and is "./" where the name has none, so path and file
  // name can be joined again without a separator.
  const struct {
    const char *in, *path, *file;
  } cases[] = {{"/file", "/", "file"}, {"dir/", "dir/", ""}, {"a/b/c.1D", "a/b/", "c.1D"}, {"plain", "./", "plain"}};
  for (const auto& c : cases) {
    // The struct comes back by value, but its two strings are allocated and must each be released.
    PLIV_PATH_FILE pf = PLIV_StripPath(c.in);
    EXPECT_EQ(s(pf.Path), c.path);
    EXPECT_EQ(s(pf.FileName), c.file);
    std::free(pf.Path);
    std::free(pf.FileName);
  }
  // An empty name yields two null pointers instead of "./" and "", so there is nothing to release.
  PLIV_PATH_FILE pf = PLIV_StripPath("");
  EXPECT_EQ(pf.Path, nullptr);
  EXPECT_EQ(pf.FileName, nullptr);

  char* cwd = PLIV_getcwd();
  char buf[4096];
  EXPECT_STREQ(cwd, ::getcwd(buf, sizeof buf));
  std::free(cwd);
  EXPECT_EQ(PLIV_copy_string(nullptr), nullptr);
  // Two nulls stay null, but a single null counts as empty text: null plus "b" is "b".
  EXPECT_EQ(PLIV_append_string(nullptr, nullptr), nullptr);
  char* a = PLIV_append_string(nullptr, "b");
  EXPECT_STREQ(a, "b");
  std::free(a);
}

TEST(StringJoin, SeparatorsAndReleases) {
  // The 0 asks for neither input to be released, which is what allows string literals to be passed
  // here despite the casts.
  auto join = [](const char* a, const char* b, const char* sp, int clean) {
    char* r = PLIV_append_replace_string_eng(const_cast<char*>(a), const_cast<char*>(b), sp, 0, clean);
    std::string out = s(r);
    std::free(r);
    return out;
  };
  // The last argument decides whether an empty or null first part still gets a separator: with 1,
  // "" and "b" give "b", with 0 they give "/b". Two nulls give null and not a lone "/".
  EXPECT_EQ(join("a", "b", "/", 0), "a/b");
  EXPECT_EQ(join("", "b", "/", 1), "b");
  EXPECT_EQ(join("", "b", "/", 0), "/b");
  EXPECT_EQ(join(nullptr, "b", "/", 1), "b");
  EXPECT_EQ(join(nullptr, "b", "/", 0), "/b");
  EXPECT_EQ(join("a", nullptr, "/", 0), "a/");
  EXPECT_EQ(join("a", "b", nullptr, 0), "ab");
  EXPECT_EQ(join(nullptr, nullptr, "/", 0), "(null)");

  // releases: run under the address sanitizer, a wrong release shows
  char* s1 = ::strdup("x");
  char* s2 = ::strdup("y");
  // The code 3 releases both inputs and 2, used next, only the second. That is why s1 and s2 are
  // not freed here.
  char* r = PLIV_append_replace_string(s1, s2, "-", 3);
  EXPECT_STREQ(r, "x-y");
  std::free(r);
  // This form leaves out the separator when the first part is missing, so the result is "q" and
  // not "/q".
  r = PLIV_append_replace_string_skipsep(nullptr, ::strdup("q"), "/", 2);
  EXPECT_STREQ(r, "q");
  std::free(r);
  testing::internal::CaptureStderr();
  // An unknown release code is reported and then treated as "release nothing", while the join
  // itself is still done. The inputs are literals, so releasing either would be an error.
  r = PLIV_append_replace_string_eng(const_cast<char*>("a"), const_cast<char*>("b"), "+", 7, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error PLIV_append_replace_string_eng:\nBad freeing parameter\nNo variables were freed.\n");
  EXPECT_STREQ(r, "a+b");
  std::free(r);

  char* held = ::strdup("old");
  // The old string is released by the call and the new text is copied, so the result must be
  // stored back. Replacing with null releases the old string and leaves nothing to free.
  held = PLIV_replace_string(held, "new");
  EXPECT_STREQ(held, "new");
  held = PLIV_replace_string(held, nullptr);
  EXPECT_EQ(held, nullptr);
}

TEST(StringJoin, Numbers) {
  // The argument tp selects how the value is handed to the format: 1 and 2 go with %d here, 3 and
  // 4 with the floating forms. The argument rel says whether the first string is released, and 0
  // is needed for the literal.
  auto num = [](const char* form, double v, int tp, int rel) {
    char* r = PLIV_append_replace_num(const_cast<char*>("_node"), form, v, tp, rel);
    std::string out = s(r);
    std::free(r);
    return out;
  };
  // The fraction is cut off toward zero, not rounded: 12.9 gives 12 and -12.9 gives -12.
  EXPECT_EQ(num("%d", 12.9, 2, 0), "_node12");
  EXPECT_EQ(num("%d", -12.9, 1, 0), "_node-12");
  EXPECT_EQ(num("%.1f", 12.9, 3, 0), "_node12.9");
  EXPECT_EQ(num("%g", 0.5, 4, 0), "_node0.5");
  // An unknown type code does not fail the call: the error text lands in the result itself, so a
  // null test does not notice it.
  EXPECT_EQ(num("%d", 12.9, 0, 0), "_nodeNUM_FORMAT_ERROR");
  // Converting a double that does not fit to int is undefined in C++, so the value has to be
  // limited before the conversion.
  EXPECT_EQ(num("%d", 1e300, 2, 0), "_node2147483647");  // saturates
  EXPECT_EQ(num(nullptr, 1, 2, 0), "(null)");
  testing::internal::CaptureStderr();
  // There is no second string to release, so 2 is refused with a message and a null result.
  EXPECT_EQ(num("%d", 12.9, 2, 2), "(null)");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Error PLIV_append_replace_num (pliv_utils:", 0), 0u);
  EXPECT_NE(err.find("):\nCan only free s1\n"), std::string::npos);
  char* own = ::strdup("v");
  // With 1 the call releases own, so only the result is freed.
  char* r = PLIV_append_replace_num(own, "%d", 3, 2, 1);
  EXPECT_STREQ(r, "v3");
  std::free(r);
}

}  // namespace
