// Relabelling sets: enumeration order, labels, sign flips, sampling rules,
// the drand48 stream, and the structure of block permutations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "analysis/perm_sets.h"
#include "analysis/rand48_stream.h"
#include "analysis/tests/numpy_oracle.h"
#include "runtime/messages.h"

namespace {

// Rows lie back to back, n entries each. The cast comes before the multiplication so that r * n is
// not computed in int. r must be below s->nperm; it is not checked here.
std::vector<int> row_of(const THD_perm_set *s, int r) {
  return std::vector<int>(s->perm + (size_t)r * s->n, s->perm + (size_t)(r + 1) * s->n);
}
std::vector<int> signs_of(const THD_perm_set *s, int r) {
  return std::vector<int>(s->sign + (size_t)r * s->n, s->sign + (size_t)(r + 1) * s->n);
}

// Builds with message capture; returns the set and the messages.
THD_perm_set *build_captured(const THD_perm_scheme *sc, std::string *msg) {
  // Capture has to be on before the build, since the messages are raised inside it. The set
  // returned may be null, and otherwise the caller frees it.
  set_message_capture(1);
  THD_perm_set *s = THD_perm_set_build(sc);
  // The text is copied into msg before capture is switched off, so msg does not depend on the
  // captured buffer afterwards.
  const char *m = get_captured_messages();
  *msg = m ? m : "";
  set_message_capture(0);
  return s;
}

// All 4! = 24 orders are expected, from the identity in row 0 to the full reversal in row 23.
TEST(PermSets, FourObservationsEnumerateLexicographically) {
  THD_perm_scheme *sc = THD_perm_scheme_new(4);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(THD_perm_group_size(sc), 24);
  THD_perm_set *s = THD_perm_set_build(sc);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nperm, 24);
  EXPECT_EQ(s->exact, 1);
  EXPECT_EQ(row_of(s, 0), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(row_of(s, 1), (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(row_of(s, 2), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(row_of(s, 23), (std::vector<int>{3, 2, 1, 0}));
  std::set<std::vector<int>> distinct;
  for (int r = 0; r < 24; r++) {
    distinct.insert(row_of(s, r));
    // Relabelling alone must leave each sign at +1.
    for (int v : signs_of(s, r)) EXPECT_EQ(v, 1);
  }
  EXPECT_EQ(distinct.size(), 24u);
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

TEST(PermSets, LabelsSortStartAndCollapseRepeats) {
  THD_perm_scheme *sc = THD_perm_scheme_new(4);
  const int lab[4] = {1, 0, 1, 0};
  EXPECT_EQ(THD_perm_scheme_set_labels(sc, lab), 2);
  EXPECT_EQ(sc->label[0], 0);  // renumbered by first appearance
  EXPECT_EQ(sc->label[1], 1);
  // Swapping observations with equal labels changes nothing, so the group holds 4! / (2! * 2!) = 6
  // arrangements instead of 24.
  EXPECT_EQ(THD_perm_group_size(sc), 6);
  THD_perm_set *s = THD_perm_set_build(sc);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nperm, 6);
  // key of obs 0 and 2 is 0, of 1 and 3 is 1: start arrangement 0 2 1 3
  // with renumbered labels; with raw labels 1,0,1,0 the smaller label is 0.
  // Renumbering by first appearance makes code 1 -> 0, so 0 and 2 go first.
  EXPECT_EQ(row_of(s, 0), (std::vector<int>{0, 2, 1, 3}));
  std::set<std::vector<int>> patterns;
  for (int r = 0; r < 6; r++) {
    // Rows are turned into label patterns, because distinct index rows could still repeat the same
    // assignment of labels.
    std::vector<int> lp;
    for (int k : row_of(s, r)) lp.push_back(lab[k]);
    patterns.insert(lp);
  }
  EXPECT_EQ(patterns.size(), 6u);  // every label pattern once
  THD_perm_set_free(s);

  // Labels set directly on the record (already numbered) sort by label.
  THD_perm_scheme_set_labels(sc, nullptr);
  EXPECT_EQ(sc->label, nullptr);
  // The array is stored in the record and the test frees only the record, so it comes from malloc.
  sc->label = (int *)malloc(4 * sizeof(int));
  for (int i = 0; i < 4; i++) sc->label[i] = lab[i];
  s = THD_perm_set_build(sc);
  ASSERT_NE(s, nullptr);
  // With the raw labels 1, 0, 1, 0 the zeros sit at observations 1 and 3, so these now come first.
  // The numbering from set_labels gave 0 2 1 3.
  EXPECT_EQ(row_of(s, 0), (std::vector<int>{1, 3, 0, 2}));
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

// Bit k of the row number decides the sign of observation k, so three observations give 2^3 = 8
// rows, and the permutation part stays the identity.
TEST(PermSets, SignFlipsCountInBinary) {
  THD_perm_scheme *sc = THD_perm_scheme_new(3);
  sc->kind = PERM_KIND_SIGN;
  EXPECT_EQ(THD_perm_group_size(sc), 8);
  THD_perm_set *s = THD_perm_set_build(sc);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nperm, 8);
  for (int r = 0; r < 8; r++) {
    EXPECT_EQ(row_of(s, r), (std::vector<int>{0, 1, 2}));
    std::vector<int> sg = signs_of(s, r);
    EXPECT_EQ(sg[0], (r & 1) ? -1 : 1) << r;
    EXPECT_EQ(sg[1], (r & 2) ? -1 : 1) << r;
    EXPECT_EQ(sg[2], (r & 4) ? -1 : 1) << r;
  }
  float y[3] = {1, 2, 3}, out[3];
  // Row 5 is binary 101, which flips observations 0 and 2: 1, 2, 3 becomes -1, 2, -3.
  THD_perm_set_apply(s, 5, y, out);
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[2], -3.0f);
  // A marker value that row 8, one past the last row, must not overwrite.
  out[0] = 9;
  THD_perm_set_apply(s, 8, y, out);  // outside the set: untouched
  EXPECT_EQ(out[0], 9.0f);
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

// 31 units would mean 2^31 relabelings, one more than a 32-bit int can hold. The size is reported
// as -1, and a set can then only be sampled, which needs a requested count.
TEST(PermSets, ThirtyOneSignUnitsAreSampled) {
  THD_perm_scheme *sc = THD_perm_scheme_new(31);
  sc->kind = PERM_KIND_SIGN;
  EXPECT_EQ(THD_perm_group_size(sc), -1);
  std::string msg;
  EXPECT_EQ(build_captured(sc, &msg), nullptr);
  EXPECT_NE(msg.find("permutation set: need a positive nperm when the relabeling group cannot be "
                     "enumerated exactly"),
            std::string::npos);
  sc->nperm = 50;
  THD_perm_set *s = build_captured(sc, &msg);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nperm, 50);
  EXPECT_EQ(s->exact, 0);
  // Row 0 is the unflipped data in a sampled set too, so the counting below starts at row 1.
  for (int v : signs_of(s, 0)) EXPECT_EQ(v, 1);
  int neg = 0;
  for (int r = 1; r < 50; r++)
    for (int v : signs_of(s, r)) neg += (v < 0);
  // 49 rows of 31 signs are 1519 draws, about 760 of them negative. The bounds 379 and 1139 are
  // wide enough that only a badly skewed sign draw fails.
  EXPECT_GT(neg, 49 * 31 / 4);
  EXPECT_LT(neg, 49 * 31 * 3 / 4);
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

// Codes are numbered by first appearance, so 5, 9, 2 become blocks 0, 1, 2 with sizes 2, 2 and 3.
// Whole blocks of different size cannot trade places.
TEST(PermSets, UnequalWholeBlocksAreInconsistent) {
  THD_perm_scheme *sc = THD_perm_scheme_new(7);
  const int codes[7] = {5, 5, 9, 9, 2, 2, 2};
  EXPECT_EQ(THD_perm_scheme_set_blocks(sc, codes), 3);
  EXPECT_EQ(sc->block[4], 2);
  sc->block_mode = 1;
  EXPECT_EQ(THD_perm_group_size(sc), -1);
  std::string msg;
  // A size of -1 covers both a group that is too large and a scheme that is inconsistent. The
  // missing count must be reported first, and the inconsistency only once nperm is positive.
  EXPECT_EQ(build_captured(sc, &msg), nullptr);
  EXPECT_NE(msg.find("need a positive nperm"), std::string::npos);
  EXPECT_EQ(msg.find("inconsistent"), std::string::npos);
  sc->nperm = 10;
  EXPECT_EQ(build_captured(sc, &msg), nullptr);
  EXPECT_NE(msg.find("permutation set: inconsistent exchangeability scheme"), std::string::npos);
  THD_perm_scheme_free(sc);
}

// 10! = 3628800 exceeds the cap of 200000, so the default preference for exact enumeration gives
// way to sampling, with a message that names both numbers.
TEST(PermSets, LargeGroupIsSampledWithIdentityFirst) {
  THD_perm_scheme *sc = THD_perm_scheme_new(10);
  sc->nperm = 100;
  EXPECT_EQ(THD_perm_group_size(sc), 3628800);
  std::string msg;
  THD_perm_set *s = build_captured(sc, &msg);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(msg.find("permutation set: group holds 3628800 relabelings, above the "
                     "exact-enumeration cap of 200000; sampling 100 at random instead"),
            std::string::npos);
  EXPECT_EQ(s->exact, 0);
  EXPECT_EQ(s->nperm, 100);
  EXPECT_EQ(row_of(s, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // A second scheme with the same default seed must reproduce each row, so results do not depend
  // on earlier builds.
  THD_perm_scheme *sc2 = THD_perm_scheme_new(10);
  sc2->nperm = 100;
  THD_perm_set *s2 = build_captured(sc2, &msg);
  ASSERT_NE(s2, nullptr);
  for (int r = 0; r < 100; r++) EXPECT_EQ(row_of(s, r), row_of(s2, r));
  THD_perm_set_free(s2);
  THD_perm_scheme_free(sc2);
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

TEST(PermSets, SampledRowsFollowTheDrand48Stream) {
  // Expected rows from the process-wide generator, seeded as the builder
  // documents (srand48 with the seed), shuffling each row from the identity.
  const int n = 6, nperm = 5;
  // The seed has bits above the low 32, which srand48 ignores. The builder has to drop them as
  // well to match.
  const uint64_t seed = 0x1234500000abcdeULL;
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  sc->kind = PERM_KIND_RELABEL | PERM_KIND_SIGN;
  // The group holds 6! * 2^6 = 46080 relabelings, below the cap, so with prefer_exact left at 1 it
  // would be enumerated and no random row would exist.
  sc->prefer_exact = 0;
  sc->nperm = nperm;
  sc->seed = seed;
  THD_perm_set *s = THD_perm_set_build(sc);
  ASSERT_NE(s, nullptr);
  srand48((long)seed);
  // Row 0 is the identity and takes no draws. If it did, all later rows would be shifted in the
  // stream.
  for (int r = 1; r < nperm; r++) {
    std::vector<int> a{0, 1, 2, 3, 4, 5};
    // The shuffle runs from the top: m = 6 picks j in 0 to 5 and swaps a[5] with a[j]. Each row
    // uses five draws here and then six for the signs, so changing the order or number of draws
    // changes the rows that follow.
    for (int m = n; m >= 2; m--) {
      int j = (int)(drand48() * m);
      std::swap(a[m - 1], a[j]);
    }
    std::vector<int> sg(n);
    for (int k = 0; k < n; k++) sg[k] = drand48() < 0.5 ? -1 : 1;
    EXPECT_EQ(row_of(s, r), a) << r;
    EXPECT_EQ(signs_of(s, r), sg) << r;
  }
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

TEST(PermSets, PrivateStreamGivesErand48sDoubles) {
  // Long streams from several states (the srand48 form, all bits set, zero,
  // arbitrary words): every double is erand48's bit for bit, and the state
  // written back continues erand48's stream.
  const unsigned short starts[][3] = {{0x330E, 0x0001, 0x0000}, {0xffff, 0xffff, 0xffff}, {0, 0, 0},
                                      {0x1234, 0xabcd, 0x8001}, {0x330E, 0xcdef, 0x89ab}};
  for (const auto &start : starts) {
    // erand48 advances its array in place, so the reference gets its own copy and the private
    // generator starts from the untouched one.
    unsigned short ref[3] = {start[0], start[1], start[2]};
    THD_rand48 g = THD_rand48_from_state(start);
    int mismatches = 0;
    for (int i = 0; i < 1000000; i++) {
      const double want = erand48(ref), got = THD_rand48_uniform(&g);
      // Mismatches are counted instead of asserted one by one, so a broken stream gives one
      // failure per start and not up to a million.
      if (std::memcmp(&want, &got, sizeof want) != 0) mismatches++;
    }
    EXPECT_EQ(mismatches, 0) << start[0] << " " << start[1] << " " << start[2];
    unsigned short back[3];
    THD_rand48_to_state(&g, back);
    EXPECT_EQ(std::vector<unsigned short>(back, back + 3), std::vector<unsigned short>(ref, ref + 3));
    // One more draw from the written-back state shows that erand48 can take over where the private
    // generator stopped.
    const double next = erand48(back), want = erand48(ref);
    EXPECT_EQ(std::memcmp(&next, &want, sizeof next), 0);
  }
}

// With prefer_exact at 0 the requested count decides. 1000 draws from a group of 24 would only
// repeat rows, so it is enumerated; 10 is below 24, so it is sampled.
TEST(PermSets, PreferExactZeroChoosesByRequestedCount) {
  THD_perm_scheme *sc = THD_perm_scheme_new(4);
  sc->prefer_exact = 0;
  sc->nperm = 1000;
  std::string msg;
  THD_perm_set *s = build_captured(sc, &msg);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nperm, 24);
  EXPECT_EQ(s->exact, 1);
  EXPECT_NE(msg.find("permutation set: 1000 draws requested but the group holds only 24 "
                     "relabelings, so enumerating it exactly"),
            std::string::npos);
  THD_perm_set_free(s);
  sc->nperm = 10;
  s = build_captured(sc, &msg);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nperm, 10);
  EXPECT_EQ(s->exact, 0);
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

// Every row of an exact enumeration over blocks must be distinct, keep each
// observation's structure (within-block moves stay in the block; whole-block
// moves carry a block's inner order), and cover the group size.
TEST(PermSets, BlockEnumerationsAreCompleteAndStructured) {
  struct Case {
    std::vector<int> codes;
    int kind, mode;
    int64_t G;
  };
  // The sizes in order: 2! * 3! = 12 within blocks; times 2^5 signs; 3! = 6 orders of whole
  // blocks; times 2^3 signs, one per block; 3! * (2!)^3 = 48 when both kinds of move combine; and
  // 2^2 = 4 for signs on two blocks.
  const std::vector<Case> cases = {
      {{0, 0, 1, 1, 1}, PERM_KIND_RELABEL, 0, 12},
      {{0, 0, 1, 1, 1}, PERM_KIND_RELABEL | PERM_KIND_SIGN, 0, 12 * 32},
      {{0, 0, 1, 1, 2, 2}, PERM_KIND_RELABEL, 1, 6},
      {{0, 0, 1, 1, 2, 2}, PERM_KIND_RELABEL | PERM_KIND_SIGN, 1, 6 * 8},
      {{0, 0, 1, 1, 2, 2}, PERM_KIND_RELABEL, 2, 48},
      {{0, 1, 0, 1}, PERM_KIND_SIGN, 1, 4},
  };
  for (const Case &c : cases) {
    const int n = (int)c.codes.size();
    THD_perm_scheme *sc = THD_perm_scheme_new(n);
    THD_perm_scheme_set_blocks(sc, c.codes.data());
    sc->kind = c.kind;
    sc->block_mode = c.mode;
    ASSERT_EQ(THD_perm_group_size(sc), c.G) << c.mode;
    THD_perm_set *s = THD_perm_set_build(sc);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nperm, c.G);
    std::set<std::vector<int>> distinct;
    for (int r = 0; r < s->nperm; r++) {
      // Permutation and signs together form the key. In the second case 384 rows share only 12
      // permutations, so the permutation alone would look like repeats.
      std::vector<int> key = row_of(s, r);
      std::vector<int> sg = signs_of(s, r);
      key.insert(key.end(), sg.begin(), sg.end());
      distinct.insert(key);
      std::vector<int> p = row_of(s, r);
      // n different values in a row mean that no observation is used twice.
      std::set<int> used(p.begin(), p.end());
      EXPECT_EQ((int)used.size(), n);
      for (int k = 0; k < n; k++) {
        if (c.mode == 0) {
          EXPECT_EQ(sc->block[p[k]], sc->block[k]);
        }
        // The parity tests work only because the blocks in these cases have two members. For 0 0 1
        // 1 2 2 the first member of k's block is (k / 2) * 2, so 5 is compared with 4. For the
        // interleaved 0 1 0 1 it is k % 2, so 3 is compared with 1.
        if (c.mode == 1) {
          // inner order kept: the k-th member maps to the k-th member
          EXPECT_EQ(p[k] % 2, k % 2);
          // one sign per block
          EXPECT_EQ(sg[k], sg[c.codes.size() > 4 ? (k / 2) * 2 : k % 2]);
        }
      }
    }
    EXPECT_EQ((int64_t)distinct.size(), c.G);
    THD_perm_set_free(s);
    THD_perm_scheme_free(sc);
  }
}

TEST(PermSets, SchemeDefaultsAndRefusals) {
  // A single observation has nothing to exchange, so no scheme is made.
  EXPECT_EQ(THD_perm_scheme_new(1), nullptr);
  THD_perm_scheme *sc = THD_perm_scheme_new(3);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->kind, 1);
  EXPECT_EQ(sc->prefer_exact, 1);
  EXPECT_EQ(sc->seed, 1234567u);
  EXPECT_EQ(sc->nblock, 1);
  // Null codes or labels mean a single group and return 1, while a null scheme returns 0, so
  // callers can tell the two apart.
  EXPECT_EQ(THD_perm_scheme_set_blocks(sc, nullptr), 1);
  EXPECT_EQ(THD_perm_scheme_set_labels(sc, nullptr), 1);
  EXPECT_EQ(THD_perm_scheme_set_blocks(nullptr, nullptr), 0);
  EXPECT_EQ(THD_perm_scheme_set_labels(nullptr, nullptr), 0);
  // A kind with neither relabelling nor sign flips leaves no group to count.
  sc->kind = 0;
  EXPECT_EQ(THD_perm_group_size(sc), -1);
  sc->kind = 1;
  sc->nblock = 2;  // block 1 has no member
  EXPECT_EQ(THD_perm_group_size(sc), -1);
  EXPECT_EQ(THD_perm_set_build(nullptr), nullptr);
  THD_perm_scheme_free(sc);
  THD_perm_scheme_free(nullptr);
  THD_perm_set_free(nullptr);
}

TEST(PermSets, ShuffleIntsUsesNrand48) {
  unsigned short st[3] = {1, 2, 3}, ref[3] = {1, 2, 3};
  int v[7] = {0, 1, 2, 3, 4, 5, 6};
  // The caller's state array is advanced in place, so successive calls continue one stream.
  THD_perm_shuffle_ints(v, 7, st);
  std::vector<int> e{0, 1, 2, 3, 4, 5, 6};
  // This shuffle takes nrand48 modulo i, whereas the sampled rows scale a drand48 value. The two
  // therefore pick different indices from the same state.
  for (int i = 7; i >= 2; i--) std::swap(e[i - 1], e[nrand48(ref) % i]);
  EXPECT_EQ(std::vector<int>(v, v + 7), e);
  EXPECT_EQ(st[0], ref[0]);
  // One element needs no swap and must not consume a draw.
  THD_perm_shuffle_ints(v, 1, st);  // nothing
  EXPECT_EQ(st[0], ref[0]);
}

}  // namespace

namespace {

// Enumeration with labels inside blocks: the sequence of label patterns is
// the odometer (block 0 fastest) of each block's distinct arrangements in
// lexicographic order, as python's itertools computes it.
TEST(PermSets, LabelledBlockEnumerationMatchesItertools) {
  const int n = 7;
  const int blocks[n] = {0, 1, 0, 1, 0, 1, 1};
  const int labels[n] = {2, 5, 1, 5, 2, 3, 5};
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  THD_perm_scheme_set_blocks(sc, blocks);
  // Labels are stored directly, without renumbering, so they sort by value as in python. Numbered
  // by first appearance, label 2 would become 0 and block 0 would start with 2 2 1 instead of 1 2
  // 2.
  sc->label = (int *)malloc(n * sizeof(int));
  for (int i = 0; i < n; i++) sc->label[i] = labels[i];
  THD_perm_set *s = THD_perm_set_build(sc);
  ASSERT_NE(s, nullptr);
  // The inner loop runs over block 0, so that block changes fastest. The set removes arrangements
  // that repeat because of equal labels, leaving 3 and 4. The first row is 1 3 2 5 2 5 5 and the
  // second 2 3 1 5 2 5 5.
  const std::string py = R"(
import itertools
b0 = [2, 1, 2]      # labels of block 0 members 0, 2, 4
b1 = [5, 5, 3, 5]   # labels of block 1 members 1, 3, 5, 6
a0 = sorted(set(itertools.permutations(b0)))
a1 = sorted(set(itertools.permutations(b1)))
for y in a1:
    for x in a0:
        row = [0] * 7
        for m, p in enumerate([0, 2, 4]): row[p] = x[m]
        for m, p in enumerate([1, 3, 5, 6]): row[p] = y[m]
        print(' '.join(map(str, row)))
)";
  std::vector<double> ref = atest::run_python(py, "");
  // Twelve rows of seven labels come back as 84 numbers in one list, indexed below as r * n + k.
  ASSERT_EQ((int)ref.size(), s->nperm * n);
  EXPECT_EQ(s->nperm, 3 * 4);
  // Labels are compared and not indices, because the script does not say which of two equally
  // labelled observations fills a place.
  for (int r = 0; r < s->nperm; r++)
    for (int k = 0; k < n; k++)
      EXPECT_EQ(labels[s->perm[r * n + k]], (int)ref[(size_t)r * n + k]) << r << " " << k;
  THD_perm_set_free(s);
  THD_perm_scheme_free(sc);
}

}  // namespace
