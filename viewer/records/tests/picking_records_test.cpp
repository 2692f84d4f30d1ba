// Colour-identity ids, pick results kept in objects' auxiliary records,
// the auxiliary records themselves and their draw update lists.  Run under
// ASan with leak detection: every record made here is released.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "viewer/common_fields.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/colour_ids.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/update_lists.h"
#include "viewer/viewer_startup.h"

namespace {

// A viewer reduced to what the id functions need: pick mode switched on and an empty range list.
// The destructor frees the list header separately, because dlist_destroy releases the elements and
// not the DList itself.
struct PickViewer {
  PLIV_SurfaceViewer sv{};
  PickViewer() {
    sv.DO_PickMode = 1;
    sv.pick_colid_list = PLIV_New_Pick_Colid_list();
  }
  ~PickViewer() {
    dlist_destroy(sv.pick_colid_list);
    std::free(sv.pick_colid_list);
  }
};

// Takes a count of colours, not bytes; each colour is four bytes long.
std::vector<unsigned char> bytes(const unsigned char *c, int n) { return {c, c + 4 * n}; }

TEST(ColourIds, RangesFollowEachOtherAndRoundTripForEveryKindAndPrimitive) {
  PickViewer v;
  // Ids start at 100 and are written lowest byte first, one per datum. The returned array is the
  // caller's to free, while the range stays in the viewer's list.
  unsigned char *a = PLIV_New_colid(&v.sv, "A", "idA", "segments", nullptr, "ref", 24, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(bytes(a, 3), (std::vector<unsigned char>{100, 0, 0, 0, 101, 0, 0, 0, 102, 0, 0, 0}));
  std::free(a);
  unsigned char *b = PLIV_New_colid(&v.sv, "B", "idB", "balls", nullptr, "ref", 24, 200);
  // B follows A's 100 to 102 and covers 103 to 302. Its datum 153 has id 103 + 153 = 256, the
  // first to need the second byte.
  EXPECT_EQ(bytes(b + 4 * 153, 1), (std::vector<unsigned char>{0, 1, 0, 0}));  // id 256
  std::free(b);
  // same count and reference: same ids, list unchanged; new count: moved to the end
  a = PLIV_New_colid(&v.sv, "A", "idA", "segments", nullptr, "ref", 24, 3);
  EXPECT_EQ(a[0], 100);
  std::free(a);
  EXPECT_EQ(v.sv.pick_colid_list->size, 2);
  a = PLIV_New_colid(&v.sv, "A", "idA", "segments", nullptr, "ref", 24, 4);
  // A's old range is dropped and a new one starts after the highest id in use, 302. The ids 100 to
  // 102 are not handed out again, and the list still has two entries.
  EXPECT_EQ(PLIV_colid_from_rgba(a), 303u);
  std::free(a);
  EXPECT_EQ(v.sv.pick_colid_list->size, 2);

  // every segment-like kind and primitive: each datum's colour reads back as
  // that object, primitive and datum
  const int kinds[] = {LS_type, NBLS_type, OLS_type, NBOLS_type, NBV_type, ONBV_type, DIR_type, ONDIR_type, PNT_type};
  std::vector<PLIV_SegmentDO *> objects;
  for (int kind : kinds) {
    PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(5 + kind, PLIV_ObjectTypeCode2ObjectTypeName(kind), 0, nullptr, 0,
                                               LS_type, -1, "");
    ASSERT_NE(SDO, nullptr);
    SDO->do_type = kind;
    // The node count differs from the segment count, so a range sized with the wrong one of the
    // two is noticed.
    SDO->N_AllNodes = 300 + kind;
    objects.push_back(SDO);
    for (const char *prim : {"segments", "balls", "seg_balls"}) {
      unsigned char *cols = PLIV_DO_get_pick_colid(SDO, prim, "", "graph_ref", GDSET_type, &v.sv);
      ASSERT_NE(cols, nullptr) << kind << prim;
      // Balls are drawn at nodes and therefore counted by N_AllNodes; the other two primitives
      // have one id per segment.
      const int N = std::strcmp(prim, "balls") == 0 ? SDO->N_AllNodes : SDO->N_n;
      for (int k = 0; k < N; ++k) {
        // Preset to a value the lookup does not produce, so an output left unwritten cannot pass
        // for datum 0 or for the -1 of a failed search.
        int64_t datum = -2;
        // All objects share one list, so each lookup also shows that ranges of different kinds and
        // primitives do not overlap.
        PLIV_PICK_COLID_RANGE *r = PLIV_Find_Colid_Range(&v.sv, PLIV_colid_from_rgba(cols + 4 * k), &datum);
        ASSERT_NE(r, nullptr);
        ASSERT_STREQ(r->idcode_str, SDO->idcode_str);
        ASSERT_STREQ(r->primitive, prim);
        ASSERT_EQ(datum, k);
      }
      std::free(cols);
    }
  }
  int64_t datum = 7;
  // Id 0 lies below the first id of 100 and matches no range; the datum is then set to -1,
  // replacing the 7 put there before.
  EXPECT_EQ(PLIV_Find_Colid_Range(&v.sv, 0, &datum), nullptr);  // background
  EXPECT_EQ(datum, -1);
  for (PLIV_SegmentDO *SDO : objects) PLIV_free_SegmentDO(SDO);
}

TEST(ColourIds, RefusalsAndRemovalFromEveryViewer) {
  PickViewer v, w;
  PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(4, "seg", 0, nullptr, 0, LS_type, -1, "");
  // A count of -1 stands for a node count not yet set, which the request for balls below has to
  // notice.
  SDO->N_AllNodes = -1;
  // Outside pick mode a request for ids is normal and not an error: it returns null and prints
  // nothing, as the empty capture shows.
  v.sv.DO_PickMode = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DO_get_pick_colid(SDO, "segments", "", "r", 24, &v.sv), nullptr);  // not in pick mode
  EXPECT_EQ(PLIV_New_colid(&v.sv, "L", "id", "segments", nullptr, "r", 24, 2), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  v.sv.DO_PickMode = 1;

  PLIV_SurfaceObject so{};
  so.do_type = SO_type;
  PLIV_TractDO *TDO = PLIV_Alloc_TractDO("tracts", nullptr);
  // Four refused requests share one capture. The messages are searched for one by one, so their
  // order is not checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DO_get_pick_colid(&so, "nodes", "", "r", 1, &v.sv), nullptr);
  EXPECT_EQ(PLIV_DO_get_pick_colid(SDO, "balls", "", "r", 24, &v.sv), nullptr);
  EXPECT_EQ(PLIV_DO_get_pick_colid(SDO, "faces", "", "r", 24, &v.sv), nullptr);
  EXPECT_EQ(PLIV_DO_get_pick_colid(TDO, "bundles", "default", TDO->idcode_str, 23, &v.sv), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char *m : {"I do not intend this picking type for surfaces. Go away", "N_AllNodes was not initialized",
                        "Bad primitive faces for type 6, (Line_Segment)", "Don't be lazy", "Failed to get colid for tracts"})
    EXPECT_NE(err.find(m), std::string::npos) << m;
  PLIV_free_TractDO(TDO);

  // ids never pass 32 bits: a range that would is refused
  auto *last = static_cast<PLIV_PICK_COLID_RANGE *>(std::calloc(1, sizeof(PLIV_PICK_COLID_RANGE)));
  last->idcode_str = strdup("big");
  last->primitive = strdup("segments");
  last->i0 = 100;
  last->i1 = 0xFFFFFFF0LL;
  dlist_ins_next(v.sv.pick_colid_list, v.sv.pick_colid_list->tail, last);
  testing::internal::CaptureStderr();
  // Above 0xFFFFFFF0 just 15 ids remain, so 32 do not fit. The refusal must leave the list as it
  // was, with one entry.
  EXPECT_EQ(PLIV_New_colid(&v.sv, "L", "id", "segments", nullptr, "r", 24, 32), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Exceeding 32 bit color id"), std::string::npos);
  EXPECT_EQ(v.sv.pick_colid_list->size, 1);

  // one object's ranges, first and elsewhere in two viewers' lists
  PLIV_SurfaceViewer both[2];
  // In the first viewer these three ranges of two ids go after the big one and still fit into the
  // 15 left; in the second they start at 100. The colour arrays are freed at once, since the test
  // is about the ranges.
  for (PLIV_SurfaceViewer *sv : {&v.sv, &w.sv}) {
    std::free(PLIV_New_colid(sv, "X", "x", "segments", nullptr, "r", 24, 2));
    std::free(PLIV_New_colid(sv, "Y", "y", "segments", nullptr, "r", 24, 2));
    std::free(PLIV_New_colid(sv, "X", "x", "balls", nullptr, "r", 24, 2));
  }
  // Shallow copies that share the list pointers, so a removal made through the global array is
  // visible in v and w. The copies own nothing.
  both[0] = v.sv;
  both[1] = w.sv;
  PLIV_SurfaceViewer *saved = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  PLIVg_SVv = both;
  PLIVg_N_SVv = 2;
  // A null viewer means every viewer in the global array. Both ranges of x must go, the segments
  // and the balls, which are not neighbours in the list.
  EXPECT_TRUE(PLIV_Remove_From_Pick_Colid_list(nullptr, "x"));
  PLIV_SurfaceViewer stranger{};
  testing::internal::CaptureStderr();
  // A viewer outside the global array is refused, and y stays in the lists.
  EXPECT_FALSE(PLIV_Remove_From_Pick_Colid_list(&stranger, "y"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to identify sv"), std::string::npos);
  // The array is local to this test, so the globals are put back before it goes out of scope.
  PLIVg_SVv = saved;
  PLIVg_N_SVv = saved_n;
  EXPECT_EQ(v.sv.pick_colid_list->size, 2);  // "big" and y
  EXPECT_EQ(w.sv.pick_colid_list->size, 1);
  char *info = PLIV_Pick_Colid_List_Info(w.sv.pick_colid_list);
  // A search from the end limited to position 0 tests for a prefix; the id numbers after the
  // bracket are not compared.
  EXPECT_EQ(std::string(info).rfind("DO Pick List of 1 elements\n   DO Y, Primitive segments, [", 0), 0u);
  std::free(info);
  // Even for a null list the text is allocated, so the caller frees it in the same way.
  info = PLIV_Pick_Colid_List_Info(nullptr);
  EXPECT_STREQ(info, "NULL pick_colid_list");
  std::free(info);
  PLIV_free_SegmentDO(SDO);
}

// The hook is a plain function without a context to count in, hence the counter at file level. The
// test sets it to zero before its sequence.
int flushes = 0;
bool count_flush(void *) {
  ++flushes;
  return true;
}

// Makes a pick the caller owns until it is stored. The primitive is a heap copy because it is
// released together with the result.
PLIV_PICK_RESULT *pick(int64_t datum, int64_t alt0, const char *primitive = nullptr) {
  PLIV_PICK_RESULT *PR = PLIV_New_Pick_Result(nullptr);
  PR->datum = datum;
  PR->iAltSel[0] = alt0;
  if (primitive) PR->primitive = strdup(primitive);
  return PR;
}

TEST(PickResults, StoredInTheObjectsSlotsAndReadBack) {
  ASSERT_TRUE(PLIV_viewer_startup());
  // reset keeps three fields and copies the current event
  PLIV_EventRecord ev{};
  ev.shift = 1;
  // The global record points at a local event, and is cleared again below before that event goes
  // out of scope.
  PLIVg_CF->LastEvent = &ev;
  PLIV_PICK_RESULT *PR = pick(5, 2, "voxel");
  PR->skip_same_datum = 1;
  PR->pick_xyz[1] = 3.5f;
  PR->dset_idcode_str = strdup("dset");
  // Given an existing result, the call blanks it in place and returns the same pointer. Datum and
  // alternatives become -1, the primitive is dropped, and the skip flag, the position and the
  // dataset id survive.
  ASSERT_EQ(PLIV_New_Pick_Result(PR), PR);
  EXPECT_EQ(PR->datum, -1);
  EXPECT_EQ(PR->iAltSel[5], -1);
  EXPECT_EQ(PR->primitive, nullptr);
  EXPECT_EQ(PR->skip_same_datum, 1);
  EXPECT_EQ(PR->pick_xyz[1], 3.5f);
  EXPECT_STREQ(PR->dset_idcode_str, "dset");
  ASSERT_NE(PR->evr, nullptr);
  // The result holds its own copy of the event, so it stays valid when the viewer's last event
  // changes.
  EXPECT_NE(PR->evr, &ev);
  EXPECT_EQ(PR->evr->shift, 1);
  PLIVg_CF->LastEvent = nullptr;
  PLIV_free_PickResult(PR);

  // a volume keeps its voxel pick when a cut-plane pick is stored
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("vol");  // its record comes from the installed maker
  ASSERT_NE(PLIV_ADO_VSaux(VO), nullptr);
  // A successful store takes the result over and sets the caller's pointer to null, so the address
  // is remembered in held for the comparison.
  PLIV_PICK_RESULT *vox = pick(12, 1, "voxel"), *cut = pick(3, 0, "cutplane"), *held = vox;
  ASSERT_TRUE(PLIV_ADO_StorePickResult(VO, &vox));
  EXPECT_EQ(vox, nullptr);
  ASSERT_TRUE(PLIV_ADO_StorePickResult(VO, &cut));
  EXPECT_EQ(PLIV_ADO_GetPickResult(VO, "voxel"), held);
  testing::internal::CaptureStderr();
  // A volume has more than one pick slot, so it cannot answer without a primitive; null is
  // reported as "none".
  EXPECT_EQ(PLIV_ADO_GetPickResult(VO, nullptr), nullptr);
  PLIV_PICK_RESULT *odd = pick(1, 1, "face");
  // A primitive without a slot is refused, and ownership does not pass. The same pick is then
  // offered to a sphere object, which takes no picks, and is finally freed by the test.
  EXPECT_FALSE(PLIV_ADO_StorePickResult(VO, &odd));
  EXPECT_NE(odd, nullptr);  // still the caller's
  PLIV_SegmentDO *ball = PLIV_Alloc_SegmentDO(1, "ball", 0, nullptr, 0, SP_type, -1, "");
  EXPECT_FALSE(PLIV_ADO_StorePickResult(ball, &odd));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad primitive none for VO"), std::string::npos);
  EXPECT_NE(err.find("Who dunit?"), std::string::npos);
  EXPECT_NE(err.find("Note ready for type Sphere"), std::string::npos);
  PLIV_free_PickResult(odd);
  PLIV_free_SegmentDO(ball);
  PLIV_FreeVolumeObject(VO);

  // a graph dataset through its link; the pick buffer is flushed when an
  // edge pick and a point pick follow each other, or another point is picked
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, 0, "graph_dset_id", nullptr, 4);
  ASSERT_TRUE(PLIV_DsetEnsureAux(d));
  // The graph mark has to be set before the record is requested, since a dataset without it gets
  // none.
  d->Aux->isGraph = 1;
  ASSERT_TRUE(PLIV_AddDsetSaux(d));
  PLIV_DSET *listed = d;
  // The link names its dataset by id alone, so the dataset must be in the viewer's list to be
  // found.
  ASSERT_TRUE(PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0));
  PLIV_GraphLinkDO *link = PLIV_Alloc_GLDO("g", "G3D", "graph_dset_id");
  // The flushing itself belongs to the drawing library; here it is counted.
  PLIV_PickBufferHooksScope scope;
  scope.set(&PLIV_PickBufferHooks::flush_pick_buffer, count_flush);
  // A datum of 0 or more is an edge; -1 means a point, held in alt0. Edge 7 to 12 keeps the count
  // at 1, point 3 raises it to 2, the same point again adds nothing, point 4 makes 3, edge 9 makes
  // 4. Edge 0 right after edge 9 adds nothing, yet after point 2 it brings the count to 6, so
  // datum 0 must not be read as "no edge".
  const struct {
    int64_t datum, alt0;
    int flushes;
  } seq[] = {{7, 0, 1},  {12, 0, 1}, {-1, 3, 2}, {-1, 3, 2}, {-1, 4, 3},
             {9, 0, 4},  {0, 0, 4},  {-1, 2, 5}, {0, 0, 6}};  // the first replaces the blank pick; edge 0 is an edge
  flushes = 0;
  for (const auto &s : seq) {
    PLIV_PICK_RESULT *g = pick(s.datum, s.alt0), *was = g;
    ASSERT_TRUE(PLIV_ADO_StorePickResult(link, &g));
    // Stored through the link and read through the dataset: both lead to the same slot in the
    // graph record.
    EXPECT_EQ(PLIV_ADO_GetPickResult(d, nullptr), was);
    EXPECT_EQ(flushes, s.flushes) << s.datum << " " << s.alt0;
  }
  EXPECT_EQ(PLIV_ADO_GetPickResult(link, nullptr), PLIV_ADO_GSaux(d)->PR);
  PLIV_free_GLDO(link);
  PLIV_viewer_shutdown();  // releases the dataset list, the dataset and its graph record
}

TEST(AuxiliaryRecords, CreateRefreshAndUpdateLists) {
  ASSERT_TRUE(PLIV_viewer_startup());
  // the tract record from the tract allocator, refreshed in place
  PLIV_TractDO *TDO = PLIV_Alloc_TractDO("t", nullptr);
  PLIV_TRACT_AUX *T = PLIV_ADO_TSaux(TDO);
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->TractMask, 1);
  EXPECT_EQ(T->MaskGray, 20);
  PLIV_X_SurfCont *cont = T->DOCont;
  // A pending command and a length array are planted so that the second set-up has something to
  // clear.
  ASSERT_TRUE(PLIV_DrawDO_UL_Add(T->DisplayUpdates, "SDO_MapColors", 0));
  T->tract_lengths = static_cast<float *>(std::malloc(16));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_AddTractSaux(TDO));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Have controller already. Keep it."), std::string::npos);
  // The refresh keeps the record and its controller, as other code may hold pointers to them, but
  // empties the update list and drops the computed lengths.
  EXPECT_EQ(PLIV_ADO_TSaux(TDO), T);
  EXPECT_EQ(T->DOCont, cont);
  EXPECT_EQ(T->DisplayUpdates->size, 0);
  EXPECT_EQ(T->tract_lengths, nullptr);
  EXPECT_EQ(PLIV_ADO_Cont(TDO), cont);
  EXPECT_EQ(PLIV_ADO_N_Overlays(TDO), 0);
  PLIV_free_TractDO(TDO);

  // surface record: one pick result, remade when lost
  PLIV_SurfaceObject so{};
  so.do_type = SO_type;
  ASSERT_TRUE(PLIV_AddSurfSaux(&so));
  // A second set-up on an object that has its record is a refresh and must succeed as well.
  ASSERT_TRUE(PLIV_AddSurfSaux(&so));
  PLIV_SURF_AUX *S = PLIV_ADO_SSaux(&so);
  ASSERT_NE(S->PR, nullptr);
  PLIV_free_PickResult(S->PR);
  // Cleared after the free, so that the refresh sees a missing result and not a stale pointer.
  S->PR = nullptr;
  ASSERT_TRUE(PLIV_AddSurfSaux(&so));
  EXPECT_NE(S->PR, nullptr);
  // The surface is a local variable, so the record alone is released, through the function stored
  // beside it.
  so.FreeSaux(so.Saux);

  // a volume record that lost its slice lists gets new empty ones
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("v");
  PLIV_VOL_AUX *V = PLIV_ADO_VSaux(VO);
  EXPECT_STREQ(V->State, "ANY_ANATOMICAL");
  // The elements go first and then the header; the null pointer tells the refresh that the lists
  // are lost.
  dlist_destroy(V->slcl);
  std::free(V->slcl);
  V->slcl = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_AddVolSaux(VO));
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(V->slcl, nullptr);
  EXPECT_EQ(V->slcl->size, 0);
  PLIV_FreeVolumeObject(VO);

  // graph records: other datasets get none; a refreshed record holds the four commands
  PLIV_DSET *plain = PLIV_CreateDsetPointer(nullptr, 0, "plain", nullptr, 2);
  ASSERT_TRUE(PLIV_DsetEnsureAux(plain));
  // For a dataset that is not a graph, success means there was nothing to do: it returns true and
  // the record stays null.
  EXPECT_TRUE(PLIV_AddDsetSaux(plain));
  EXPECT_EQ(plain->Aux->Saux, nullptr);
  plain->Aux->isGraph = 1;
  ASSERT_TRUE(PLIV_AddDsetSaux(plain));
  PLIV_GRAPH_AUX *G = static_cast<PLIV_GRAPH_AUX *>(plain->Aux->Saux);
  // With the flag 1 a command already in the list is not doubled but moved to the end, so the size
  // stays at 4.
  EXPECT_TRUE(PLIV_ADO_UL_Add(plain, "nido_MapColors", 1));
  EXPECT_EQ(G->DisplayUpdates->size, 4);  // replaced, now at the tail
  EXPECT_STREQ(static_cast<const char *>(G->DisplayUpdates->tail->data), "nido_MapColors");
  EXPECT_TRUE(PLIV_DrawDO_UL_Add(G->DisplayUpdates, "SDO_MapColors", 0));
  // Enters tag 5 for part 0 of the group. The refresh below must discard the table, since its
  // entries may no longer match the parts.
  ASSERT_TRUE(PLIV_AddNgrHashDatum(&G->thd, 5, 0));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_AddDsetSaux(plain));
  (void)testing::internal::GetCapturedStderr();
  std::vector<std::string> cmds;
  for (DListElmt *el = G->DisplayUpdates->head; el; el = el->next) cmds.emplace_back(static_cast<char *>(el->data));
  // Whatever was added or moved before, a refresh leaves exactly these four commands in this
  // order.
  EXPECT_EQ(cmds, (std::vector<std::string>{"SDO_NodeList", "SDO_MapColors", "SDO_SetStippling", "nido_MapColors"}));
  EXPECT_EQ(G->thd, nullptr);
  // bundle tags: the second tag is looked up when the first is absent
  ASSERT_TRUE(PLIV_AddNgrHashDatum(&G->thd, 40, 0));
  // With -1 there is no second tag to try, so an absent first tag finds nothing. Given 40 as well,
  // the lookup falls back to it and returns part 0.
  EXPECT_EQ(PLIV_GSeg_pick(plain, G, 3, -1), nullptr);
  EXPECT_EQ(PLIV_GSeg_pick(plain, G, 3, 40), plain->ngr->part[0]);
  // Surfaces keep no update list of this kind, so the request is refused.
  EXPECT_FALSE(PLIV_ADO_UL_Add(&so, "SDO_MapColors", 0));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawDO_UL_Add(G->DisplayUpdates, "", 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);
  // This dataset was not put into the viewer's list, so shutting down would not release it; it is
  // freed by hand first.
  PLIV_FreeDset(plain);
  PLIV_viewer_shutdown();
}

}  // namespace
