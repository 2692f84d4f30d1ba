// Drawn-ROI files: the exact ".1D.roi" block, the ".zarl.roi" round trip
// (text and binary) with colours and strokes, old id attributes, the
// overwrite rule, and readers that refuse bad counts, nodes and colours.
#include "surface/formats/drawn_roi_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/colour/colour_listings.h"
#include "surface/formats/drawn_roi_1d_form.h"
#include "surface/formats/drawn_roi_markup_form.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/tests/grid_surface.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

// Builds an ROI with one stroke per inner vector, appended at the tail so that list order is the
// order given. The nodes are copied into malloc'd memory, so the argument may be a temporary. Type
// 4 and the action numbers 1, 2, ... are marks that the markup round trip looks for afterwards.
// The caller frees the result with PLIV_freeDrawnROI.
PLIV_DrawnROI *make_roi(const char *parent, int ilabel, const std::vector<std::vector<int>> &strokes) {
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(parent, 1, 2, "my roi", ilabel);
  for (size_t s = 0; s < strokes.size(); ++s) {
    PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
    d->N_n = static_cast<int>(strokes[s].size());
    d->nPath = static_cast<int *>(malloc(sizeof(int) * d->N_n));
    memcpy(d->nPath, strokes[s].data(), sizeof(int) * d->N_n);
    d->Type = 4;
    d->action = static_cast<int>(s) + 1;
    dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
  }
  return roi;
}

// For arrays handed out by the readers: the ROIs go first, then the array itself. The tests' own
// ROIs sit in arrays on the stack and are freed one by one instead.
void free_rois(PLIV_DrawnROI **v, int n) {
  for (int i = 0; i < n; ++i) PLIV_freeDrawnROI(v[i]);
  free(v);
}

// Copies the node paths from head to tail, so the result can be compared whole and does not depend
// on the ROI staying alive.
std::vector<std::vector<int>> strokes_of(const PLIV_DrawnROI *roi) {
  std::vector<std::vector<int>> out;
  for (DListElmt *el = roi->ROIstrokelist->head; el; el = el->next) {
    auto *d = static_cast<PLIV_ROI_DATUM *>(el->data);
    out.emplace_back(d->nPath, d->nPath + d->N_n);
  }
  return out;
}

// The one surface that fake_find can return; null means that no parent is registered. A test that
// sets it must clear it before its grid goes away, or a later lookup would compare against freed
// memory.
PLIV_SurfaceObject *known = nullptr;
// Stands in for the surface lookup of the object registry. It ignores the object list and its
// length and matches only the id of known, so a test can pass a dummy list; a null id finds
// nothing.
PLIV_SurfaceObject *fake_find(PLIV_DO *, int, const char *idcode) {
  return (known && idcode && !strcmp(idcode, known->idcode_str)) ? known : nullptr;
}

TEST(DrawnROIFiles, OneDBlockLayoutIsExact) {
  ornu_test::TempDir tmp;
  PLIV_DrawnROI *rois[2] = {make_roi("PARENT", 4, {{5, 9}, {9, 5, 2}}), make_roi("PARENT", 7, {{1}})};
  // The generated id is replaced by a fixed one, because the whole first block is compared as
  // text. The new string comes from strdup since the ROI's ids are released with free, as here.
  free(rois[0]->idcode_str);
  rois[0]->idcode_str = strdup("ID_A");
  // Side 2 must appear in the header as "L".
  rois[0]->Parent_side = 2;
  const std::string name = tmp.path() + "/lh";
  ASSERT_TRUE(PLIV_Write_DrawnROI_1D(rois, 2, name.c_str()));
  const std::string text = ornu_test::read_file(name + ".1D.roi");
  const std::string first =
      "# Node_ROI\n"
      "#  ni_type = \"PLIV_1D_ROI_DATUMorint,int?\"\n"
      "#  ni_dimen = \"3\"\n"
      "#  ni_datasize = \"???\"\n"
      "#  idcode_str = \"ID_A\"\n"
      "#  Parent_idcode_str = \"PARENT\"\n"
      "#  Parent_side = \"L\"\n"
      "#  Label = \"my roi\"\n"
      "# >\n"
      " 2 4\n 5 4\n 9 4\n"
      "# </Node_ROI>\n\n";
  // Only the first block is compared in full, as the second ROI keeps its generated id. The
  // strokes {5, 9} and {9, 5, 2} give the rows 2, 5, 9, each with label 4: sorted, with repeated
  // nodes written once, hence ni_dimen 3.
  EXPECT_EQ(text.substr(0, first.size()), first);
  EXPECT_NE(text.find("#  ni_dimen = \"1\"\n"), std::string::npos);
  EXPECT_NE(text.find("# >\n 1 7\n# </Node_ROI>\n\n"), std::string::npos);
  // The closing line with its two line feeds is 15 characters long, so this shows that nothing
  // follows the last block.
  EXPECT_EQ(text.size(), text.rfind("# </Node_ROI>\n\n") + 15);

  // Read back on a registered grid: one ROI per label, nodes and labels kept.
  grid_test::Grid g(4, 4);
  PLIV_UpcallScope upcalls;
  upcalls.edit([&](PLIV_ObjectRegistry &u) { u.find_surface = fake_find; });
  known = g.SO;
  // Only an address is needed for the object list, since fake_find does not look at it.
  char dov[8];
  // Starts at -1, a value no successful read gives, so that a count the reader forgot to set would
  // be noticed.
  int n = -1;
  PLIV_DrawnROI **back = PLIV_OpenDrawnROI_1D((name + ".1D.roi").c_str(), g.SO->idcode_str, &n, false,
                                              reinterpret_cast<PLIV_DO *>(dov), 1);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(back[0]->iLabel, 4);
  EXPECT_EQ(back[1]->iLabel, 7);
  EXPECT_STREQ(back[0]->Parent_idcode_str, g.SO->idcode_str);
  // The label is made from the label number and the file name without its last extension; the "my
  // roi" written in the header does not come back.
  EXPECT_STREQ(back[0]->Label, "(4)lh.1D");
  // The two strokes are not restored: this form keeps one row per node, so they return as a single
  // path in node order.
  EXPECT_EQ(strokes_of(back[0]), (std::vector<std::vector<int>>{{2, 5, 9}}));
  // Without a colour map each label takes its good colour (the label maps
  // by ROI count), not red for all.
  for (int i = 0; i < n; ++i) {
    float good[4];
    ASSERT_TRUE(PLIV_a_good_col("2", back[i]->iLabel, good));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(back[i]->FillColor[k], good[k]) << i;
  }
  // Guards against both ROIs getting the same colour, which the loop above would miss if the good
  // colours of 4 and 7 were equal.
  EXPECT_FALSE(back[0]->FillColor[0] == back[1]->FillColor[0] && back[0]->FillColor[1] == back[1]->FillColor[1] &&
               back[0]->FillColor[2] == back[1]->FillColor[2]);
  free_rois(back, n);

  // A node beyond the parent's 16 nodes, and a 3-column table, are refused naming the file.
  struct Case {
    const char *body, *msg;
  } cases[] = {{" 3 1\n 16 1\n", "outside the surface"},
               {" 3 1 2\n", "1,2,4 or 5 columns"},
               {" 3 1\n 4\n", "Failed to read 1D file"},
               {"# nothing\n", "1D file"}};
  for (const Case &c : cases) {
    const std::string bad = tmp.path() + "/bad.1D.roi";
    ASSERT_TRUE(ornu_test::write_file(bad, c.body));
    testing::internal::CaptureStderr();
    // Set back to -1 for each case, so that the 0 expected below proves the reader clears the
    // count when it fails.
    n = -1;
    EXPECT_EQ(PLIV_OpenDrawnROI_1D(bad.c_str(), g.SO->idcode_str, &n, false, reinterpret_cast<PLIV_DO *>(dov), 1),
              nullptr)
        << c.body;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(n, 0);
    EXPECT_NE(err.find(c.msg), std::string::npos) << err;
    EXPECT_NE(err.find("bad.1D.roi"), std::string::npos) << err;
  }
  // The grid is destroyed at the end of this test, so the fake lookup must stop returning it.
  known = nullptr;
  PLIV_freeDrawnROI(rois[0]);
  PLIV_freeDrawnROI(rois[1]);
}

TEST(DrawnROIFiles, MarkupRoundTripKeepsEveryField) {
  ornu_test::TempDir tmp;
  PLIV_DrawnROI *rois[2] = {make_roi("PARENT_X", 3, {{5, 6, 7}, {7, 2}}), make_roi("PARENT_X", 8, {{11}})};
  // All components are binary fractions that six decimals show exactly, for example 0.125, so the
  // text form loses nothing.
  const float fill[4] = {0.25f, 0.5f, 0.75f, 0.5f}, edge[4] = {1, 0, 0, 0.125f};
  memcpy(rois[0]->FillColor, fill, sizeof fill);
  memcpy(rois[0]->EdgeColor, edge, sizeof edge);
  rois[0]->EdgeThickness = 5;
  // Side 3 is set on purpose: the check below expects 0 after reading, so the side does not
  // survive the markup form.
  rois[0]->Parent_side = 3;
  free(rois[0]->ColPlaneName);
  rois[0]->ColPlaneName = strdup("ROI.R.plane");
  // Format 1 is text and 2 is binary. Both must give the same ROIs, but only the text can be
  // checked for its layout.
  for (int format : {1, 2}) {
    const std::string name = tmp.path() + "/rois" + std::to_string(format) + ".zarl.roi";
    ASSERT_TRUE(PLIV_Write_DrawnROI_ZARL(rois, 2, name.c_str(), format));
    if (format == 1) {
      const std::string text = ornu_test::read_file(name);
      // rfind with start position 0 can match only at the beginning, so this asks whether the file
      // starts with "# ".
      EXPECT_EQ(text.rfind("# ", 0), 0u);
      EXPECT_NE(text.find("\n# >"), std::string::npos);
      EXPECT_NE(text.find("FillColor = \"0.250000 0.500000 0.750000 0.500000\""), std::string::npos);
    }
    int n = 0;
    // Read with no object list: PARENT_X is registered nowhere, yet the ROIs are accepted and keep
    // that parent id.
    PLIV_DrawnROI **back = PLIV_OpenDrawnROI_ZARL(name.c_str(), &n, false, nullptr, 0);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_STREQ(back[i]->idcode_str, rois[i]->idcode_str);
      EXPECT_STREQ(back[i]->Parent_idcode_str, "PARENT_X");
      EXPECT_STREQ(back[i]->Label, "my roi");
      EXPECT_STREQ(back[i]->ColPlaneName, rois[i]->ColPlaneName);
      EXPECT_EQ(back[i]->iLabel, rois[i]->iLabel);
      EXPECT_EQ(back[i]->Type, 0);  // filled areas come back as paths until their strokes are replayed
      EXPECT_EQ(back[i]->Parent_side, 0);
      EXPECT_EQ(back[i]->EdgeThickness, rois[i]->EdgeThickness);
      for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(back[i]->FillColor[k], rois[i]->FillColor[k]);
        EXPECT_FLOAT_EQ(back[i]->EdgeColor[k], rois[i]->EdgeColor[k]);
      }
      EXPECT_EQ(back[i]->ColorByLabel, 0);  // painted in the saved fill colour, not the label's
      EXPECT_EQ(strokes_of(back[i]), strokes_of(rois[i]));
      // Actions count from 1 in stroke order, as make_roi numbered them, so a lost or reordered
      // stroke shows up here.
      int s = 1;
      for (DListElmt *el = back[i]->ROIstrokelist->head; el; el = el->next, ++s) {
        EXPECT_EQ(static_cast<PLIV_ROI_DATUM *>(el->data)->action, s);
        EXPECT_EQ(static_cast<PLIV_ROI_DATUM *>(el->data)->Type, 4);
      }
    }
    free_rois(back, n);
  }
  // The extension is not doubled, and a long name is refused at 480.
  EXPECT_TRUE(PLIV_Write_DrawnROI_ZARL(rois, 1, (tmp.path() + "/again").c_str(), 1));
  // The name was given as "again", so finding "again.zarl.roi" shows that the writer adds the
  // extension itself.
  struct stat st;
  EXPECT_EQ(stat((tmp.path() + "/again.zarl.roi").c_str(), &st), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Write_DrawnROI_ZARL(rois, 1, std::string(480, 'a').c_str(), 1));
  // Only formats 1 and 2 exist for this writer, so 3 must be refused.
  EXPECT_FALSE(PLIV_Write_DrawnROI_ZARL(rois, 1, (tmp.path() + "/x").c_str(), 3));
  PLIV_DrawnROI *empty = PLIV_AllocateDrawnROI("P", 1, 0, "none", 0);
  // The valid ROI comes first, so the writer cannot rely on the first element alone. One ROI
  // without strokes refuses the whole set, and the stat below shows that no file with only the
  // first ROI is left.
  PLIV_DrawnROI *two[2] = {rois[0], empty};
  EXPECT_FALSE(PLIV_Write_DrawnROI_ZARL(two, 2, (tmp.path() + "/empty").c_str(), 1));
  EXPECT_NE(stat((tmp.path() + "/empty.zarl.roi").c_str(), &st), 0);
  PLIV_freeDrawnROI(empty);
  // One capture covers the three refusals above, so the messages are looked for without regard to
  // their order.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("has no strokes"), std::string::npos);
  EXPECT_NE(err.find("what kind of a filename"), std::string::npos);
  EXPECT_NE(err.find("Wrong format"), std::string::npos);
  PLIV_freeDrawnROI(rois[0]);
  PLIV_freeDrawnROI(rois[1]);
}

TEST(DrawnROIFiles, WritersDoNotReplaceFilesUnlessAllowed) {
  ornu_test::TempDir tmp;
  PLIV_DrawnROI *roi = make_roi("P", 1, {{1, 2}});
  for (const char *ext : {".1D.roi", ".zarl.roi"}) {
    const std::string name = tmp.path() + "/keep" + ext;
    ASSERT_TRUE(ornu_test::write_file(name, "precious\n"));
    // Picks the writer that belongs to the extension, so each step below runs on both. The address
    // of roi serves as an array of one.
    auto write = [&]() {
      return std::string(ext) == ".1D.roi" ? PLIV_Write_DrawnROI_1D(&roi, 1, name.c_str())
                                           : PLIV_Write_DrawnROI_ZARL(&roi, 1, name.c_str(), 1);
    };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("exists, will not overwrite"), std::string::npos);
    EXPECT_EQ(ornu_test::read_file(name), "precious\n");
    // With a viewer the user is asked: no keeps the file, yes replaces it.
    static int answer;
    static std::string asked;
    {
    // The scope lives in its own braces, so the viewer's question is set only for the no and yes
    // answers and is gone before the overwrite switch is tried.
    PLIV_FormatUpcallScope scope;
    scope.set(&PLIV_FormatUpcalls::ask_yes_no, [](const char *q, int) {
      asked = q;
      return answer;
    });
    answer = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write());
    testing::internal::GetCapturedStderr();
    EXPECT_NE(asked.find(name), std::string::npos);
    EXPECT_EQ(ornu_test::read_file(name), "precious\n");
    answer = 1;
    EXPECT_TRUE(write());
    }
    EXPECT_NE(ornu_test::read_file(name), "precious\n");
    // The yes answer has just replaced the contents, so they are put back before the next way of
    // overwriting is tested.
    ASSERT_TRUE(ornu_test::write_file(name, "precious\n"));
    THD_set_overwrite(1);
    EXPECT_TRUE(write());
    // The switch is global. Left on, it would make the refusal at the start of the next
    // extension's round fail, and affect later tests too.
    THD_set_overwrite(0);
    EXPECT_NE(ornu_test::read_file(name), "precious\n");
  }
  // No temporaries are left behind.
  const auto ls = ornu_test::run_python("import os,sys; print(sorted(os.listdir(sys.argv[1])))", {tmp.path()});
  EXPECT_EQ(ls.out, "['keep.1D.roi', 'keep.zarl.roi']\n");
  PLIV_freeDrawnROI(roi);
}

TEST(DrawnROIFiles, MarkupReaderAcceptsOldIdsAndRefusesBadContent) {
  ornu_test::TempDir tmp;
  // Builds one text element with n stroke rows. A row holds the action, the type, the node count
  // and then the nodes: "1 4 2 3 4" is action 1, type 4 and the two nodes 3 and 4.
  auto element = [](const std::string &attrs, const std::string &rows, int n) {
    return "<Node_ROI ni_type=\"PLIV_ZARL_ROI_DATUM\" ni_dimen=\"" + std::to_string(n) + "\" " + attrs + " >" + rows +
           "</Node_ROI>\n";
  };
  const std::string good_attrs =
      "FillColor=\"1 0 0\" EdgeColor=\"0 0 1 0.5\" Type=\"1\" iLabel=\"9\" EdgeThickness=\"2\"";
  const std::string f = tmp.path() + "/t.zarl.roi";
  // Old id names; a fresh code when no id is given; three colour numbers
  // give alpha 1, four their own alpha, five the first three and alpha 1.
  ASSERT_TRUE(ornu_test::write_file(
      f, element("idcode_str=\"OLD_ID\" Parent_ID=\"OLD_P\" " + good_attrs, "1 4 2 3 4\n", 1) +
             element("Parent_idcode_str=\"OLD_P\" " + good_attrs, "1 4 1 8\n", 1) +
             element("Parent_idcode_str=\"OLD_P\" FillColor=\"1 0 0\" EdgeColor=\"0 0 1 0.5 0.7\" Type=\"1\"",
                     "1 4 1 8\n", 1)));
  int n = 0;
  PLIV_DrawnROI **back = PLIV_OpenDrawnROI_ZARL(f.c_str(), &n, false, nullptr, 0);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(n, 3);
  // Of "0 0 1 0.5 0.7" only the first three numbers are used, so the alpha is 1 and not the 0.5 in
  // fourth place.
  EXPECT_FLOAT_EQ(back[2]->EdgeColor[2], 1.0f);
  EXPECT_FLOAT_EQ(back[2]->EdgeColor[3], 1.0f);
  EXPECT_STREQ(back[0]->idcode_str, "OLD_ID");
  EXPECT_STREQ(back[0]->Parent_idcode_str, "OLD_P");
  EXPECT_STREQ(back[1]->Parent_idcode_str, "OLD_P");
  // The second element has no id of its own, so it must get a non-empty one that differs from its
  // neighbour's.
  EXPECT_GT(strlen(back[1]->idcode_str), 0u);
  EXPECT_STRNE(back[1]->idcode_str, "OLD_ID");
  EXPECT_FLOAT_EQ(back[0]->FillColor[0], 1.0f);
  EXPECT_FLOAT_EQ(back[0]->FillColor[3], 1.0f);
  EXPECT_FLOAT_EQ(back[0]->EdgeColor[3], 0.5f);
  EXPECT_EQ(back[0]->iLabel, 9);
  EXPECT_EQ(strokes_of(back[0]), (std::vector<std::vector<int>>{{3, 4}}));
  free_rois(back, n);

  // Nodes run 0..8 on this grid, so the 9 and the -2 in the cases below lie just past the end and
  // before the start.
  grid_test::Grid g(3, 3);
  PLIV_UpcallScope upcalls;
  upcalls.edit([&](PLIV_ObjectRegistry &u) { u.find_surface = fake_find; });
  known = g.SO;
  char dov[8];
  // A further spelling of the parent id. The node range can be checked only when it leads to the
  // registered grid, so the "outside the surface" cases also prove that it is understood.
  const std::string parent = std::string("domain_parent_idcode=\"") + g.SO->idcode_str + "\" ";
  // In turn: a colour of two numbers, a node too large, a negative node, a foreign element name,
  // the right name with the wrong row type, and an element without columns in first place. That
  // last one ends the reading before the good element behind it is reached, so nothing was found.
  struct Case {
    std::string body, msg;
  } cases[] = {
      {element(parent + "FillColor=\"1 0\" EdgeColor=\"0 0 1\"", "1 4 1 3\n", 1), "Failed in reading FillColor."},
      {element(parent + good_attrs, "1 4 2 3 9\n", 1), "outside the surface"},
      {element(parent + good_attrs, "1 4 1 -2\n", 1), "outside the surface"},
      {"<Other ni_type=\"int\" ni_dimen=\"1\">3</Other>\n", "Node ROI variety"},
      {"<Node_ROI ni_type=\"int\" ni_dimen=\"1\">3</Node_ROI>\n", "Datum type mismatch."},
      {"<Node_ROI self_idcode=\"A\" />\n" + element(parent + good_attrs, "1 4 1 3\n", 1), "Found no elements in file!\n("},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(ornu_test::write_file(f, c.body));
    testing::internal::CaptureStderr();
    n = -1;
    EXPECT_EQ(PLIV_OpenDrawnROI_ZARL(f.c_str(), &n, false, reinterpret_cast<PLIV_DO *>(dov), 1), nullptr) << c.body;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(n, 0);
    EXPECT_NE(err.find(c.msg), std::string::npos) << err;
    EXPECT_NE(err.find("t.zarl.roi"), std::string::npos) << err;
  }
  // An element without columns after a kept one ends the reading with that one.
  ASSERT_TRUE(ornu_test::write_file(f, element(parent + good_attrs, "1 4 1 3\n", 1) + "<Node_ROI />\n"));
  // Same two kinds of element as in the last case above but in the other order: the kept ROI now
  // comes first, so the call succeeds with one.
  back = PLIV_OpenDrawnROI_ZARL(f.c_str(), &n, false, reinterpret_cast<PLIV_DO *>(dov), 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(n, 1);
  free_rois(back, n);
  known = nullptr;
}

// Reading for display: a registered ROI is replaced only when the user
// agrees and only once the whole file has been read and checked; refused
// copies are named in one notice, and a file whose ROIs are all kept out
// reads as nothing new rather than as a failure.
std::vector<std::string> g_registered, g_deleted;
// What the fake question returns. In the cases below 1 agrees to the replacement, while 2 and 6
// keep the registered ROI.
int g_answer = 2;
TEST(DrawnROIFiles, DisplayReadingReplacesRegisteredROIsOnlyWhenAllIsRead) {
  ornu_test::TempDir tmp;
  grid_test::Grid g(3, 3);
  PLIV_UpcallScope upcalls;
  upcalls.edit([&](PLIV_ObjectRegistry &u) { u.find_surface = fake_find; });
  upcalls.edit([&](PLIV_FormatUpcalls &u) {
    // These callbacks have no captures, which is why the ids and the answer are kept at namespace
    // scope.
    u.drawn_roi_display.is_registered = [](const char *id) {
      return id && std::find(g_registered.begin(), g_registered.end(), id) != g_registered.end();
    };
    u.drawn_roi_display.ask_replace = [](const char *) { return g_answer; };
    // Only records the request. OLD stays in g_registered, so every case starts with it
    // registered.
    u.drawn_roi_display.delete_roi = [](const char *id) {
      g_deleted.emplace_back(id);
      return true;
    };
  });
  known = g.SO;
  char dov[8];
  const std::string attrs = std::string("domain_parent_idcode=\"") + g.SO->idcode_str +
                            "\" FillColor=\"1 0 0\" EdgeColor=\"0 0 1\" Type=\"1\" iLabel=\"2\" EdgeThickness=\"1\" ";
  auto element = [&](const char *id, const char *label, const char *node) {
    return std::string("<Node_ROI ni_type=\"PLIV_ZARL_ROI_DATUM\" ni_dimen=\"1\" self_idcode=\"") + id + "\" Label=\"" +
           label + "\" " + attrs + ">1 4 1 " + node + "\n</Node_ROI>\n";
  };
  const std::string f = tmp.path() + "/d.zarl.roi";
  g_registered = {"OLD"};
  // OLD is registered and NEW is not. With answer 2 OLD is left out and NEW alone is returned, so
  // n is 1. In the third case the user agrees, but node 99 of the second element is outside the
  // 9-node grid: the read fails and OLD must not have been deleted. In the fourth both elements
  // are good, so OLD is deleted and both are returned.
  struct Case {
    std::string body;
    int answer;
    int n;                // ROIs handed out; -1: no result
    bool deleted;         // the registered ROI was removed
    const char *message;  // in the messages
  } const cases[] = {
      {element("OLD", "first", "3") + element("NEW", "second", "4"), 2, 1, false, ""},
      {element("OLD", "first", "3"), 6, -1, false, ""},  // nothing kept: no result, without message
      {element("OLD", "first", "3") + element("NEW", "second", "99"), 1, -1, false, "outside the surface"},
      {element("OLD", "first", "3") + element("NEW", "second", "4"), 1, 2, true, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_TRUE(ornu_test::write_file(f, c.body));
    g_answer = c.answer;
    g_deleted.clear();
    int n = -1;
    testing::internal::CaptureStderr();
    PLIV_DrawnROI **got = PLIV_OpenDrawnROI_ZARL(f.c_str(), &n, true, reinterpret_cast<PLIV_DO *>(dov), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got == nullptr, c.n < 0) << err;
    // The table's -1 stands for no result, for which the reader must report a count of 0.
    EXPECT_EQ(n, c.n < 0 ? 0 : c.n) << err;
    EXPECT_EQ(!g_deleted.empty(), c.deleted) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // The search above cannot fail for a case without a message, so such a case must also leave
    // stderr empty.
    if (c.message[0] == '\0') {
      EXPECT_EQ(err, "");
    }
    if (got) free_rois(got, n);
  }
  g_registered.clear();
  known = nullptr;
}

TEST(DrawnROIFiles, OneDFormSortsAndMergesNodes) {
  PLIV_DrawnROI *roi = make_roi("P", 4, {{5, 9}, {9, 5, 2}});
  PLIV_1D_DRAWN_ROI *f = PLIV_DrawnROI_to_1DDrawROI(roi);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::vector<int>(f->iNode, f->iNode + f->N), (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(std::vector<int>(f->iLabel, f->iLabel + f->N), (std::vector<int>{4, 4, 4}));
  // Compares addresses, not text: the 1D form borrows the ROI's id string. Freeing the form must
  // therefore leave the string alone, and the ROI has to outlive the form.
  EXPECT_EQ(f->idcode_str, roi->idcode_str);
  PLIV_Free_1DDrawROI(f);
  PLIV_freeDrawnROI(roi);
}

}  // namespace

// The markup form: a null ROI is named, types 0 to 2 come back as 0 and
// later ones stay, and the stroke row type's diagnostic writes its element.
TEST(DrawnROIFiles, MarkupFormTypesNullROIAndDiagnostic) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DrawnROI_to_ZARLDrawnROI(nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Null ROI"), std::string::npos);
  EXPECT_EQ(PLIV_ZARLDrawnROI_to_DrawnROI(nullptr, false, nullptr, 0), nullptr);
  // Freeing a null form must simply return.
  PLIV_Free_ZARLDrawROI(nullptr);
  // Covers both sides of the limit: 0, 1 and 2 come back as 0, while 3 and 4 come back unchanged.
  for (int type : {0, 1, 2, 3, 4}) {
    PLIV_DrawnROI *roi = make_roi("PARENT_T", 1, {{1, 2}});
    roi->Type = type;
    PLIV_ZARL_DRAWN_ROI *z = PLIV_DrawnROI_to_ZARLDrawnROI(roi);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->N_ROI_datum, 1);
    PLIV_DrawnROI *back = PLIV_ZARLDrawnROI_to_DrawnROI(z, false, nullptr, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Type, type >= 3 ? type : 0) << type;
    EXPECT_EQ(back->DrawStatus, 1);
    // A ROI made from the markup form starts with nothing on its action stack, although it already
    // has a stroke.
    EXPECT_EQ(back->ActionStack->size, 0);
    PLIV_Free_ZARLDrawROI(z);
    PLIV_freeDrawnROI(back);
    PLIV_freeDrawnROI(roi);
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(PLIV_ZarlROIDatumDemo(1), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<A_drawn_ROI"), std::string::npos) << out;
  EXPECT_NE(out.find("iLabel=\"20\""), std::string::npos) << out;
  EXPECT_NE(out.find("PLIV_ZARL_ROI_DATUM"), std::string::npos) << out;
  ornu_test::TempDir tmp;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The demo looks for qroi.dat in the working directory, so it runs in an empty temporary one
  // where the file cannot exist. The directory is changed back before the results are checked, so
  // a failed check does not leave later tests in the wrong place.
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int rc = PLIV_ZarlROIDatumDemo(0);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out0 = testing::internal::GetCapturedStdout();
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out0.find("roi_type code = "), std::string::npos) << out0;
  EXPECT_NE(err.find("Can't open qroi.dat!\n"), std::string::npos) << err;
}
