// Every row of the surface file type table against the routines that act on
// a type: its names and words, the guess from a file name, the naming of
// its files, its writer and its reader through the loading engine, and the
// facts of its code that the surface objects read (the name a loaded
// surface is known by, the sign of the convexity).
#include "surface/formats/surface_file_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/loading/surface_name_prefixes.h"
#include "surface/loading/surface_saving.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

std::string text_of(const char *s) { return s ? s : "(null)"; }

// A prepared sphere (with its edge list), as the engine builds it from a
// predefined name.
PLIV_SurfaceObject *sphere_surface() {
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng("ld4", PLIV_PREDEFINED, PLIV_ASCII, nullptr, 0);
  testing::internal::GetCapturedStderr();
  return SO;
}

TEST(SurfaceFileTypes, EveryRowSpeaksForItsCode) {
  const auto rows = PLIV_surface_file_types();
  ASSERT_EQ(rows.size(), static_cast<size_t>(PLIV_N_SO_FILE_TYPE));
  for (size_t i = 0; i < rows.size(); ++i) {
    const PLIV_SurfaceFileType &t = rows[i];
    SCOPED_TRACE("type " + std::to_string(t.code));
    EXPECT_EQ(t.code, static_cast<int>(i));
    EXPECT_EQ(PLIV_surface_file_type(t.code), &t);
    // The name and every spelling give the code back (the patch shares
    // the surface's name, so the name gives the code it is read as).
    EXPECT_STREQ(PLIV_SurfaceTypeString(t.code), t.name ? t.name : "Error");
    if (t.name) {
      EXPECT_EQ(PLIV_SurfaceTypeCode(t.name), t.reads_as);
    }
    for (const char *s : t.spellings) {
      if (s) {
        EXPECT_EQ(PLIV_SurfaceTypeCode(s), t.code) << s;
      }
    }
    // Every ending it is guessed from guesses it, in a path too.
    for (const char *e : t.guessed_endings) {
      if (e) {
        EXPECT_EQ(PLIV_GuessSurfFormatFromExtension((std::string("dir.x/brain") + e).c_str(), nullptr), t.code) << e;
      }
    }
    // Some word of its option words names it inside an option.
    if (t.option_rank > 0) {
      bool named = false;
      for (const char *w : t.option_words)
        if (w) named = named || PLIV_guess_surftype_argv((std::string("-i_") + w).c_str()) == t.code;
      EXPECT_TRUE(named);
    }
    // The code's facts say two files exactly where the row names a topology ending.
    EXPECT_EQ(t.two_files(), t.topo_ending != nullptr) << t.code;
    // The facts the surface objects read of the code fit the row: the
    // nameless type is the one without a name, and a type whose convexity
    // is turned over keeps its normals pointing in.
    const PLIV_SurfaceFileFacts &facts = PLIV_surface_file_facts(t.code);
    EXPECT_EQ(facts.nameless, t.name == nullptr);
    if (facts.convexity_turned) {
      EXPECT_TRUE(t.normals_inward);
    }
    // A type with a reader reads the files it is named for, and the
    // viewer's report says what it is and names its files.
    if (t.read) {
      EXPECT_TRUE(t.two_files() ? t.coord_ending && t.topo_ending : t.added_ending != nullptr);
      EXPECT_NE(t.report_line, nullptr);
    }
    if (t.two_files()) {
      EXPECT_TRUE(t.report_file_words[0] && t.report_file_words[1]);
    }
  }
  EXPECT_EQ(PLIV_surface_file_type(PLIV_TYPE_ERROR), nullptr);
  EXPECT_EQ(PLIV_surface_file_type(PLIV_N_SO_FILE_TYPE), nullptr);
  EXPECT_FALSE(PLIV_surface_type_has_two_files(-7));
  // A code past the last names no type: its surface is known by no name.
  EXPECT_TRUE(PLIV_surface_file_facts(PLIV_N_SO_FILE_TYPE).nameless);
  EXPECT_FALSE(PLIV_surface_file_facts(PLIV_TYPE_ERROR).nameless);
}

// The convexity of a surface of every type whose file leaves its normals
// unstated: turned over for the types whose facts say so, as it is for
// normals stated to point in, and left as it is for the others.
TEST(SurfaceFileTypes, EveryRowSignsTheConvexityOfUnstatedNormals) {
  auto convexity = [](int file_type, int normdir) {
    PLIV_SurfaceObject *ico = PLIV_Bexalite(30.0f, 4, nullptr, "n", 1);
    float *nodes = static_cast<float *>(std::malloc(3 * sizeof(float) * ico->N_Node));
    int *tris = static_cast<int *>(std::malloc(3 * sizeof(int) * ico->N_FaceSet));
    std::memcpy(nodes, ico->NodeList, 3 * sizeof(float) * ico->N_Node);
    std::memcpy(tris, ico->FaceSetList, 3 * sizeof(int) * ico->N_FaceSet);
    const int nn = ico->N_Node, nf = ico->N_FaceSet;
    PLIV_Free_Surface_Object(ico);
    PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
    opt->ComputeMetrics = 0;
    PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, nn, &tris, nf, opt);
    PLIV_FreeNewSOOpt(opt);
    SO->FileType = file_type;
    SO->normdir = normdir;
    DList dsets;
    dlist_init(&dsets, [](void *d) { PLIV_FreeDset(static_cast<PLIV_DSET *>(d)); });
    EXPECT_TRUE(PLIV_Mensoral_eng(SO, "Convexity", nullptr, 0, &dsets));
    const float *cx = static_cast<const float *>(PLIV_GetCx(SO->idcode_str, &dsets, 0));
    std::vector<float> out = cx ? std::vector<float>(cx, cx + nn) : std::vector<float>();
    dlist_destroy(&dsets);
    PLIV_Free_Surface_Object(SO);
    return out;
  };
  unsetenv("PLIV_NumConvSmooth");
  const std::vector<float> out = convexity(PLIV_TYPE_NOT_SPECIFIED, 1), in = convexity(PLIV_TYPE_NOT_SPECIFIED, -1);
  ASSERT_FALSE(out.empty());
  ASSERT_NE(out[0], 0.0f);
  for (const PLIV_SurfaceFileType &t : PLIV_surface_file_types()) {
    SCOPED_TRACE("type " + std::to_string(t.code));
    EXPECT_EQ(convexity(t.code, 0), PLIV_surface_file_facts(t.code).convexity_turned ? in : out);
  }
}

// The names a type's files are made with from a prefix, what is taken off
// them again, and the name a loaded surface of the type is known by.
TEST(SurfaceFileTypes, EveryRowNamesItsFiles) {
  for (const PLIV_SurfaceFileType &t : PLIV_surface_file_types()) {
    SCOPED_TRACE("type " + std::to_string(t.code));
    int exists = -1;
    testing::internal::CaptureStderr();
    void *made = PLIV_Prefix2SurfaceName("no_such_dir/lh.smooth", nullptr, "vol+orig", t.code, &exists);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(exists, 0);
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->FileType = t.code;
    if (t.two_files()) {
      const auto *names = static_cast<const PLIV_SurfFileNames *>(made);
      EXPECT_EQ(std::string(names->coord_name), std::string("no_such_dir/lh.smooth") + t.coord_ending);
      EXPECT_EQ(std::string(names->topo_name), std::string("no_such_dir/lh.smooth") + t.topo_ending);
      EXPECT_EQ(std::string(names->param_name), t.takes_param_file ? "vol+orig" : "");
      for (const char *f : {names->coord_name, names->topo_name}) {
        char *stripped = PLIV_RemoveSurfNameExtension(f, t.code);
        EXPECT_EQ(text_of(stripped), "no_such_dir/lh.smooth");
        std::free(stripped);
      }
      PLIV_PATH_FILE c = PLIV_StripPath(names->coord_name), p = PLIV_StripPath(names->topo_name);
      SO->Name_coord.Path = c.Path;
      SO->Name_coord.FileName = c.FileName;
      SO->Name_topo.Path = p.Path;
      SO->Name_topo.FileName = p.FileName;
      char *known = PLIV_SurfaceFileName(SO, false);
      EXPECT_EQ(text_of(known), std::string("lh.smooth") + t.coord_ending + "__lh.smooth" + t.topo_ending);
      std::free(known);
    } else {
      const std::string name = static_cast<const char *>(made);
      EXPECT_EQ(name, std::string("no_such_dir/lh.smooth") + (t.added_ending ? t.added_ending : ""));
      EXPECT_EQ(err.find("Unknown format") != std::string::npos, t.added_ending == nullptr) << err;
      bool strips_added = false;
      for (const char *e : t.stripped_endings)
        strips_added = strips_added || (e && t.added_ending && std::strcmp(e, t.added_ending) == 0);
      char *stripped = PLIV_RemoveSurfNameExtension(name.c_str(), t.code);
      EXPECT_EQ(text_of(stripped), strips_added || !t.added_ending ? "no_such_dir/lh.smooth" : name);
      std::free(stripped);
      PLIV_PATH_FILE f = PLIV_StripPath(name.c_str());
      SO->Name.Path = f.Path;
      SO->Name.FileName = f.FileName;
      testing::internal::CaptureStderr();
      char *known = PLIV_SurfaceFileName(SO, false);
      testing::internal::GetCapturedStderr();
      // Colour-map surfaces are never loaded, so they are known by no name.
      if (t.name == nullptr) {
        EXPECT_EQ(known, nullptr);
      } else {
        EXPECT_EQ(text_of(known), text_of(f.FileName));
      }
      std::free(known);
    }
    std::free(made);
    PLIV_Free_Surface_Object(SO);
  }
}

// Every row's writer writes the files its naming gives and its reader reads
// them back through the loading engine; types without a writer or reader
// are refused by the saving and the engine.
TEST(SurfaceFileTypes, EveryRowWritesAndReadsItsFiles) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  for (const PLIV_SurfaceFileType &t : PLIV_surface_file_types()) {
    SCOPED_TRACE("type " + std::to_string(t.code));
    // (a patch is written of the surface it was cut from: here the whole surface)
    PLIV_SurfaceObject *SO = sphere_surface();
    ASSERT_NE(SO, nullptr);
    const int n_node = SO->N_Node, n_face = SO->N_FaceSet;
    const std::string prefix = dir.file("s" + std::to_string(t.code));
    const int format = t.code == PLIV_GIFTI ? PLIV_XML_ASCII_SURF : PLIV_ASCII;
    testing::internal::CaptureStderr();
    PLIV_CoordTopoNames *names = t.code == PLIV_TYPE_NOT_SPECIFIED
                                     ? nullptr
                                     : PLIV_Save_Surface_Object_Wrap(prefix.c_str(), nullptr, SO, t.code, format, SO);
    const std::string err = testing::internal::GetCapturedStderr();
    PLIV_Free_Surface_Object(SO);
    // Inventor, BrainVoyager, OpenDX and OBJ surfaces are read but their
    // writers refuse.
    const bool writes = t.write && t.code != PLIV_GENERIC_INVENTOR && t.code != PLIV_BRAIN_VOYAGER &&
                        t.code != PLIV_OPENDX_MESH && t.code != PLIV_OBJ_MESH;
    if (t.code != PLIV_TYPE_NOT_SPECIFIED) {
      EXPECT_EQ(names != nullptr, writes) << err;
    }
    if (!t.write && t.code != PLIV_TYPE_NOT_SPECIFIED) {
      EXPECT_NE(err.find("Bad surface type"), std::string::npos);
    }
    if (names) {
      EXPECT_TRUE(PLIV_filexists(names->coord_name)) << names->coord_name;
      if (t.two_files()) {
        EXPECT_TRUE(PLIV_filexists(names->topo_name)) << names->topo_name;
      }
    }
    // A predefined surface is read from its name, not from a file.
    const bool read_back = names && t.read && t.code != PLIV_PREDEFINED && t.code != PLIV_FREE_SURFER_PATCH;
    if (read_back) {
      const void *what = t.two_files() ? static_cast<const void *>(names) : names->coord_name;
      testing::internal::CaptureStderr();
      // The engine reads a FreeSurfer surface only in the format it is given.
      const int read_format = t.code == PLIV_FREE_SURFER ? format : PLIV_FORMAT_NOT_SPECIFIED;
      PLIV_SurfaceObject *back = PLIV_Load_Surface_Object_eng(what, t.code, read_format, nullptr, 0);
      const std::string read_err = testing::internal::GetCapturedStderr();
      ASSERT_NE(back, nullptr) << read_err;
      EXPECT_EQ(back->FileType, t.code);
      EXPECT_EQ(back->N_Node, n_node);
      EXPECT_EQ(back->N_FaceSet, n_face);
      PLIV_Free_Surface_Object(back);
    } else if (!names) {
      // The engine takes the type to its reader (which fails on an empty
      // file) or refuses a type it cannot read.
      const std::string empty = dir.write("empty" + std::to_string(t.code) + (t.added_ending ? t.added_ending : ""), "");
      PLIV_SurfFileNames pair{};
      std::snprintf(pair.coord_name, sizeof pair.coord_name, "%s", empty.c_str());
      std::snprintf(pair.topo_name, sizeof pair.topo_name, "%s", empty.c_str());
      const void *what = t.two_files() ? static_cast<const void *>(&pair) : empty.c_str();
      testing::internal::CaptureStderr();
      PLIV_SurfaceObject *none = PLIV_Load_Surface_Object_eng(what, t.code, PLIV_ASCII, nullptr, 0);
      const std::string read_err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(none, nullptr);
      PLIV_Free_Surface_Object(none);
      EXPECT_EQ(read_err.find("SO_FileType not supported") != std::string::npos, t.read == nullptr) << read_err;
    }
    std::free(names);
  }
  // Predefined names build their sphere.
  PLIV_SurfaceObject *sphere = sphere_surface();
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->FileType, PLIV_PREDEFINED);
  EXPECT_EQ(sphere->N_Node, 162);
  PLIV_Free_Surface_Object(sphere);
}

// A single name whose ending tells a two-file type is refused with the
// reason, not read as a pair of files that was never given.
TEST(SurfaceFileTypes, OneNameOfATwoFileTypeIsRefused) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string coord = dir.write("lh.1D.coord", "0 0 0\n1 0 0\n0 1 0\n");
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(coord.c_str(), PLIV_TYPE_NOT_SPECIFIED, PLIV_ASCII, nullptr, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SO, nullptr);
  EXPECT_NE(err.find("are read from a coordinate and a topology file"), std::string::npos) << err;
  EXPECT_NE(err.find(coord), std::string::npos) << err;
}

}  // namespace
