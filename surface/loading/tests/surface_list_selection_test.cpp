// Selecting, exchanging and copying the surface entries of a surface list record.
#include "surface/loading/surface_list_selection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "surface/loading/surface_list_file.h"

namespace {

using Entries = std::vector<std::pair<const char *, const char *>>;  // type, file

// Builds a record in memory without reading a file. The state, label and dimension carry the
// entry's first index, so after a selection they show where each value came from: EmbedDim 3
// belonged to entry 1.
struct Spec {
  PLIV_SurfSpecFile s{};
  explicit Spec(const Entries &entries) {
    EXPECT_TRUE(PLIV_AllocSpecFields(&s));
    s.N_Surfs = int(entries.size());
    for (int i = 0; i < s.N_Surfs; ++i) {
      const std::string tp = entries[size_t(i)].first;
      std::snprintf(s.Type[i], PLIV_SPEC_TEXT_SIZE, "%s", tp.c_str());
      // 1D and SureFit surfaces keep their name in CoordFile and the others in SurfFileName, so
      // the name must be put where the lookup by type expects it.
      char *f = (tp == "1D" || tp == "SureFit") ? s.CoordFile[i] : s.SurfFileName[i];
      std::snprintf(f, PLIV_SPEC_NAME_SIZE, "%s", entries[size_t(i)].second);
      std::snprintf(s.State[i], PLIV_SPEC_TEXT_SIZE, "state%d", i);
      std::snprintf(s.LabelDset[i], PLIV_SPEC_NAME_SIZE, "labels%d", i);
      s.EmbedDim[i] = 2 + i;
    }
  }
  ~Spec() { PLIV_FreeSpecFields(&s); }
};

std::string captured(const std::function<void()> &f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(SpecEntrySelection, SelectorsNarrowTheRecord) {
  {
    Spec sp({{"FreeSurfer", "lh.smoothwm.asc"}, {"FreeSurfer", "lh.pial.asc"}});
    char *names[] = {const_cast<char *>("pial"), nullptr, const_cast<char *>("smoothwm")};
    EXPECT_EQ(PLIV_spec_select_surfs(&sp.s, names, 3, 0), 1);  // the null name ends the list
    EXPECT_EQ(sp.s.N_Surfs, 1);
    EXPECT_STREQ(sp.s.SurfFileName[0], "lh.pial.asc");
    EXPECT_STREQ(sp.s.State[0], "state1");
    // State and dimension moved with entry 1, but the label stays at its position, so it no longer
    // belongs to the surface now at 0.
    EXPECT_STREQ(sp.s.LabelDset[0], "labels0");  // not exchanged
    EXPECT_EQ(sp.s.EmbedDim[0], 3);
  }
  {
    Spec sp({{"FreeSurfer", "a.asc"}, {"1D", "b.1D.coord"}, {"GIFTI", "c.gii"}});
    char *names[] = {const_cast<char *>("c.gii"), const_cast<char *>("a.asc")};
    // The result follows the order of the names and not of the record: c.gii, once entry 2, comes
    // first.
    EXPECT_EQ(PLIV_spec_select_surfs(&sp.s, names, 2, 0), 2);
    EXPECT_EQ(sp.s.N_Surfs, 2);
    EXPECT_STREQ(coord_file(&sp.s, 0), "c.gii");
    EXPECT_STREQ(coord_file(&sp.s, 1), "a.asc");
    // b is beyond N_Surfs now: not found
    const std::string err = captured([&] { EXPECT_STREQ(unique_coord_file(&sp.s, "b.1D"), ""); });
    EXPECT_NE(err.find("** coord_file: bad params ("), std::string::npos) << err;
    EXPECT_NE(err.find(",-1)\n"), std::string::npos) << err;
  }
  {  // a name selecting an entry already selected is refused, not kept twice
    Spec sp({{"FreeSurfer", "a.asc"}, {"FreeSurfer", "b.asc"}, {"FreeSurfer", "c.asc"}});
    char *names[] = {const_cast<char *>("c.asc"), const_cast<char *>("c.asc")};
    const std::string err = captured([&] { EXPECT_EQ(PLIV_spec_select_surfs(&sp.s, names, 2, 0), -1); });
    EXPECT_NE(err.find("already selected"), std::string::npos) << err;
    // The refusal leaves the count at 3; it is not cut to the one entry already selected.
    EXPECT_EQ(sp.s.N_Surfs, 3);
  }
  // Index -1 means no match, -2 several and -3 an entry without a coordinate file. The last stops
  // the search even though the next entry would match "pial".
  const struct {
    const char *what;
    std::vector<std::pair<const char *, const char *>> entries;
    const char *name;
    int index;
    const char *message;
  } cases[] = {
      {"two matches",
       {{"FreeSurfer", "lh.smoothwm.asc"}, {"FreeSurfer", "lh.pial.asc"}},
       "lh",
       -2,
       "** surf name 1, 'lh': multiple matches\n   'lh.pial.asc' and 'lh.smoothwm.asc'\n"},
      {"none", {{"FreeSurfer", "lh.pial.asc"}}, "white", -1, "** surface name 'white' not found\n"},
      {"NotSpecified entry first",
       {{"NotSpecified", "x"}, {"FreeSurfer", "lh.pial.asc"}},
       "pial",
       -3,
       "** surf 0, no coord file\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Spec sp(c.entries);
    // A name that is not found is reported by the selection and not by unique_name_ind, which
    // stays silent for -1.
    EXPECT_EQ(captured([&] { EXPECT_EQ(unique_name_ind(&sp.s, c.name), c.index); }), c.index == -1 ? "" : c.message);
    char *names[] = {const_cast<char *>(c.name)};
    // The selection turns all three codes into -1 and keeps the surface count.
    const std::string err = captured([&] { EXPECT_EQ(PLIV_spec_select_surfs(&sp.s, names, 1, 0), -1); });
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(sp.s.N_Surfs, int(c.entries.size()));
    (void)captured([&] { EXPECT_STREQ(unique_coord_file(&sp.s, c.name), ""); });
  }
}

TEST(SpecEntrySelection, CopyKeepsLabelsAndMarkersAndMapRefsAreFixed) {
  Spec a(Entries{{"FreeSurfer", "a.asc"}}), b(Entries{{"GIFTI", "b.gii"}});
  char id[] = "XYZ";
  a.s.IDcode[0] = id;
  std::snprintf(b.s.NodeMarker[0], PLIV_SPEC_NAME_SIZE, "marker.niml.do");
  EXPECT_EQ(copy_spec_entries(&a.s, 0, &b.s, 0, 0), 0);
  EXPECT_STREQ(b.s.Type[0], "FreeSurfer");
  EXPECT_STREQ(b.s.SurfFileName[0], "a.asc");
  // This compares pointers: both records now refer to the same id array.
  EXPECT_EQ(b.s.IDcode[0], id);
  EXPECT_STREQ(b.s.LabelDset[0], "labels0");
  // The marker was set in the target alone and survives, so the copy does not touch it.
  EXPECT_STREQ(b.s.NodeMarker[0], "marker.niml.do");
  // The source has one entry, so index 1 is just out of range.
  const std::string bad = captured([&] { EXPECT_EQ(copy_spec_entries(&a.s, 1, &b.s, 0, 0), -1); });
  EXPECT_EQ(bad.rfind("** copy_spec_entries: bad params (", 0), 0u) << bad;
  // id is a local array shared by both records. The pointers are cleared before the destructors
  // release the records, which must not reach it.
  b.s.IDcode[0] = nullptr;
  a.s.IDcode[0] = nullptr;

  Spec m({{"FreeSurfer", "a"}, {"FreeSurfer", "b"}, {"FreeSurfer", "c"}});
  std::snprintf(m.s.MappingRef[1], PLIV_SPEC_NAME_SIZE, "SAME");
  std::snprintf(m.s.MappingRef[2], PLIV_SPEC_NAME_SIZE, "./SAME");
  const std::string err = captured([&] { EXPECT_EQ(spec_fix_map_refs(&m.s, 1), 0); });
  // Just the empty entry 0 is replaced. "SAME" and "./SAME" both count as set and stay as written.
  EXPECT_EQ(err, "-- map ref: replace '' with './SAME'\n");
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(m.s.MappingRef[i], i == 1 ? "SAME" : "./SAME");
}

}  // namespace
