// The kind of a displayable-object file from its name, its text or the
// keywords within its first 100 characters.
#include "surface/objects/object_file_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/oracle.h"

namespace {

// Texts joined with append (the optimiser warns falsely about operator+
// on short temporaries here).
std::string join(std::initializer_list<std::string> parts) {
  // The pieces are appended in list order with nothing between them, so callers supply each space
  // and newline themselves.
  std::string s;
  for (const std::string &p : parts) s.append(p);
  return s;
}

TEST(ObjectFileKinds, KeywordsInTheFirstHundredCharacters) {
  ornu_test::TempDir dir("do_kinds");
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char *keyword;
    int kind;
  } keywords[] = {
      {"#spheres", 12},
      {"#node-based_spheres", 13},
      {"#segments", 6},
      {"#directions", 26},
      {"#oriented_directions", 27},
      {"#oriented_segments", 8},
      {"#node-based_segments", 7},
      {"#points", 28},
      {"#node-based_oriented_segments", 9},
      {"#node-based_vectors", 10},
      {"#node-based_ball-vectors", 11},
      {"#planes", 14},
      {"#node_based_text", 16},
      {"#dicom_based_text", 18},
      {"#screen_based_text", 17},
      {"#mask", 25},
      {"#pliv_dset", 20},
      {"#pliv_md_dset", 22},
      {"nido_head", 19},
  };
  // One counter runs through both loops, giving k0 to k18 and then f19 onwards, so no two cases
  // share a file and a path in an error text points to a single case.
  int i = 0;
  for (const Case &c : keywords) {
    const std::string f =
        dir.write(join({"k", std::to_string(i++)}), join({c.keyword, "\n1 2 3 4 5 6\n7 8 9 1 2 3\n"}));
    EXPECT_EQ(PLIV_Guess_DO_Type(f.c_str()), c.kind) << c.keyword;
  }
  // The keyword "#spheres" has eight characters: after 92 blanks it ends on character 100 and is
  // found, after 93 it ends on 101 and is not. In the last row "<nido_head" starts after 113
  // characters, so the text opens like an element but the expected one is out of reach, which
  // earns the message.
  struct FileCase {
    std::string text;
    int kind;
    const char *message;
  } files[] = {
      {"#planes 1 2 3\n#spheres\n", 12, nullptr},                 // both present: the table order decides
      {join({std::string(100, ' '), "#spheres\n"}), 0, nullptr},  // too late to be seen
      {join({std::string(93, ' '), "#spheres\n"}), 0, nullptr},   // cut by the hundredth character
      {join({std::string(92, ' '), "#spheres\n"}), 12, nullptr},  // ends on the hundredth
      {"1 2 3\n", 0, nullptr},
      {"", 0, nullptr},
      {join({"<other a=\"1\">", std::string(100, ' '), "<nido_head/>"}), 0, "Bad format likely in zarl file "},
  };
  for (const FileCase &c : files) {
    const std::string f = dir.write(join({"f", std::to_string(i++)}), c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Guess_DO_Type(f.c_str()), c.kind) << c.text;
    const std::string err = testing::internal::GetCapturedStderr();
    // The text searched for includes the path just written, so the message must name this very
    // file.
    if (c.message) {
      EXPECT_NE(err.find(join({c.message, f, ".\nCould not find element '<nido_head'\n"})), std::string::npos) << err;
    } else {
      // A kind of 0 is not an error in itself: the blank, plain-number and empty files must stay
      // silent.
      EXPECT_EQ(err, "") << c.text;
    }
  }
}

// The directories do not exist, so kind 23 can only come from the name and kind 19 from the
// argument's own text. A ".1D.do" name does not settle the kind, so the file must be opened and
// that fails.
TEST(ObjectFileKinds, NamesAndTextsThatNeedNoFile) {
  struct Case {
    const char *arg;
    int kind;
    const char *message;
  } cases[] = {
      {"/no/such/dir/net.zarl.tract", 23, nullptr},
      {"<nido_head coord_type=\"fixed\"/>", 19, nullptr},
      {"/no/such/dir/x.1D.do", 0, "Could not open file /no/such/dir/x.1D.do for reading.\ncwd is set to: "},
      {nullptr, 0, "Query with null file name"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Guess_DO_Type(c.arg), c.kind) << (c.arg ? c.arg : "NULL");
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message) {
      // Only the start of the message is given, because the working directory printed after "cwd
      // is set to: " depends on where the test runs.
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
