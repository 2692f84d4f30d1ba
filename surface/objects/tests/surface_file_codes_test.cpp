// Surface file type and format codes: names, spellings and the guesses from
// option words and file names.
#include "surface/objects/surface_file_codes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/formats/surface_file_types.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/objects/volume_parent.h"

namespace {

TEST(SurfaceFileCodes, TypeSpellingsAndNames) {
  // Spellings are compared whole: fs, FS and FreeSurfer count, but Fs or a trailing blank gives
  // -1. NotSpecified is a proper name with code 0, so 0 and -1 must be kept apart.
  const struct {
    const char *text;
    int code;
  } cases[] = {{"fs", 1},     {"FS", 1},   {"FreeSurfer", 1},   {"Fs", -1},  {"FreeSurfer ", -1}, {"gii", 11},
               {"GII", 11},   {"1d", 6},   {"1D", 6},           {"D", -1},   {"Error", -1},       {"caret", -1},
               {"OpenDX", 9}, {"Pre", 13}, {"NotSpecified", 0}, {"Stl", 15}, {"Mni", 12},         {"obj", 14}};
  for (const auto &c : cases) EXPECT_EQ(PLIV_SurfaceTypeCode(c.text), c.code) << c.text;
  EXPECT_EQ(PLIV_SurfaceTypeCode(nullptr), -1);
  EXPECT_STREQ(PLIV_SurfaceTypeString(2), "FreeSurfer");
  // Codes 1 and 2 share one name, and the way back from it gives 1, so code 2 does not survive a
  // round trip.
  EXPECT_EQ(PLIV_SurfaceTypeCode(PLIV_SurfaceTypeString(2)), 1);
  // 7 lies within the range but has no name of its own, so it reads Error like the codes outside.
  for (int bad : {7, 16, -2, -1}) EXPECT_STREQ(PLIV_SurfaceTypeString(bad), "Error") << bad;
  // Every named type's name maps back to it (except the patch, which
  // shares the surface's name).
  for (int t = 0; t <= 15; ++t) {
    if (t == 2 || t == 7) continue;
    EXPECT_EQ(PLIV_SurfaceTypeCode(PLIV_SurfaceTypeString(t)), t) << t;
  }
}

TEST(SurfaceFileCodes, FormatNames) {
  EXPECT_EQ(PLIV_SurfaceFormatCode("BINARY_BE"), 3);
  // Unlike some type names, format names have no lower-case spelling.
  EXPECT_EQ(PLIV_SurfaceFormatCode("binary_be"), -1);
  EXPECT_EQ(PLIV_SurfaceFormatCode("XML_B64GZ_SURF"), 8);
  // The text given for a bad code is not itself a name, so it cannot turn into a valid format.
  EXPECT_EQ(PLIV_SurfaceFormatCode("Error"), -1);
  EXPECT_EQ(PLIV_SurfaceFormatCode(nullptr), -1);
  for (int f = 0; f <= 8; ++f) EXPECT_EQ(PLIV_SurfaceFormatCode(PLIV_SurfaceFormatString(f)), f);
  EXPECT_STREQ(PLIV_SurfaceFormatString(9), "Error");
  EXPECT_STREQ(PLIV_SurfaceFormatString(-5), "Error");
}

TEST(SurfaceFileCodes, GuessFromFileName) {
  // The longer ending has to win: brain.1D.coord is 6 while brain.coord is 3. Case counts here, so
  // mesh.GII gives 0 although the type name GII is known. The names ld60, rd4 and ld are
  // recognised without an extension.
  const struct {
    const char *name;
    int type;
  } cases[] = {{"lh.pial.asc", 1},
               {"brain.1D.coord", 6},
               {"brain.1D.topo", 6},
               {"brain.coord", 3},
               {"brain.topo", 3},
               {"x.obj", 14},
               {"mesh.GII", 0},
               {"mesh.gii", 11},
               {"a.g", 10},
               {"a.go", 10},
               {"ld60", 13},
               {"rd4", 13},
               {"ld", 13},
               {"", 0},
               {".asc", 1},
               {"lh.white", 0},
               {"m.cmap", 7},
               {"m.srf", 8},
               {"m.ply", 5},
               {"m.stl", 15}};
  for (const auto &c : cases) EXPECT_EQ(PLIV_GuessSurfFormatFromExtension(c.name, nullptr), c.type) << c.name;
  // The second name is a fallback: it decides for the unknown .xyz, but a known .ply in the first
  // name comes before it.
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension("surf.xyz", "usegifti.gii"), 11);
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension("surf.ply", "usegifti.gii"), 5);
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension(nullptr, "x.stl"), 15);
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension(nullptr, nullptr), 0);

  // The slot for the resolved name must be null on entry. A filled one, even with an empty text,
  // ends the guess with 0, and the block stays with the caller to free.
  char *resolved = static_cast<char *>(malloc(4));
  resolved[0] = '\0';
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension_core("a.gii", nullptr, nullptr, &resolved), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad init for pdsname"), std::string::npos);
  EXPECT_EQ(log->size, 0);  // printed, not logged
  // Unhook the list before destroying it, so that no later message goes to freed memory.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  free(resolved);
  char *empty = nullptr;
  EXPECT_EQ(PLIV_GuessSurfFormatFromExtension_core("a.gii", nullptr, nullptr, &empty), 11);
  // Nothing was resolved for this name, so there is nothing to free.
  EXPECT_EQ(empty, nullptr);
}

TEST(SurfaceFileCodes, GuessFromOptionWord) {
  // The word after the prefix decides, in either case: PLY and BYU work like the small spellings.
  // In -i_fs_obj the fs wins over obj, and an unknown word gives 0.
  const struct {
    const char *opt;
    int type;
  } cases[] = {{"-i_caret", 3}, {"-i_PLY", 5},  {"-ipar_fs", 1},  {"-i_bv", 8},   {"-i_vec", 6},
               {"-i_gii", 11},  {"-i_xyz", 0},  {"-i_fs_obj", 1}, {"-i_dx", 9},   {"-i_iv", 4},
               {"-i_mni", 12},  {"-i_stl", 15}, {"-i_BYU", 10},   {"-i_cmap", 7}, {"-i_pre", 13}};
  for (const auto &c : cases) EXPECT_EQ(PLIV_guess_surftype_argv(c.opt), c.type) << c.opt;
  EXPECT_EQ(PLIV_guess_surftype_argv(nullptr), 0);
}

TEST(SurfaceFileCodes, WarpNames) {
  EXPECT_STREQ(PLIV_WarpTypeName(0), "No Warp");
  EXPECT_STREQ(PLIV_WarpTypeName(-1), "Bad Warp");
  EXPECT_STREQ(PLIV_WarpTypeName(5), "Brisquel Warp");
  // 6 is the entry that stands for the count, yet it has a text too. -1 also has its own text, so
  // the fallback starts at 7 and at -2.
  EXPECT_STREQ(PLIV_WarpTypeName(6), "Number of Warp Types");
  EXPECT_STREQ(PLIV_WarpTypeName(7), "You're a warped type");
  EXPECT_STREQ(PLIV_WarpTypeName(-2), "You're a warped type");
}

}  // namespace
