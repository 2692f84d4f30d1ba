#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/oracle.h"

namespace {

// The font files the generator reads (Debian's hershey-fonts-data).
const char *const kFontDir = "/usr/share/hershey-fonts";
const char *const kFonts[] = {"rowmans", "greeks", "mathlow", "symbolic", "markers"};

// The committed glyph table is exactly what the generator makes from the
// packaged fonts, so nobody edits it by hand and a regeneration changes
// nothing.
TEST(StrokeGlyphs, CommittedTableIsWhatTheGeneratorMakes) {
  for (const char *font : kFonts) {
    const std::string path = std::string(kFontDir) + "/" + font + ".jhf";
    if (access(path.c_str(), R_OK) != 0)
      GTEST_SKIP() << "cannot check the glyph table: " << path
                   << " is missing (apt-get install -y hershey-fonts-data; "
                      "scripts/install-deps.sh installs it)";
  }
  const std::string root = ORNU_SOURCE_ROOT;
  const ornu_test::RunResult r = ornu_test::run_python_file(root + "/scripts/make-stroke-glyphs.py", {},
                                                            ornu_test::error_to(ornu_test::ErrorStream::capture));
  ASSERT_TRUE(r.ok()) << r.err;
  const std::string committed = ornu_test::read_file(root + "/plot/stroke_glyphs.cpp");
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(r.out == committed) << "plot/stroke_glyphs.cpp differs from scripts/make-stroke-glyphs.py's output; "
                                     "regenerate it with: scripts/make-stroke-glyphs.py > plot/stroke_glyphs.cpp";
}

}  // namespace
