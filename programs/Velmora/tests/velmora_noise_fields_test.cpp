/*
 * Checks that drawing noise for many fields at once gives the same bits as drawing them one by
 * one, both for the seeded calls and for those that take generator states. Each call fills its own
 * preset buffers, which are compared whole, so a value written by just one of a pair shows up.
 * Empty requests must leave the presets alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "programs/Velmora/velmora_fields.h"

namespace {

// k fields of n values each, every value preset to a marker.
struct fields {
  std::vector<std::vector<float>> f;
  // Points into the buffers f owns, so neither f nor its vectors may be resized once these are
  // taken.
  std::vector<float *> p;
  fields(int k, int n) : f(static_cast<size_t>(k), std::vector<float>(size_t(n) + 1, -9.0f)) {
    for (auto &v : f) p.push_back(v.data());
  }
};

// Compares bits, not values: 0.0 and -0.0 differ here, though == calls them equal.
bool same_bits(const std::vector<float> &a, const std::vector<float> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

TEST(VelmoraNoiseFields, ManyFieldsMatchOneAtATime) {
  // Counts around the vector widths, lengths around eight positions, with
  // and without a mask; the value past the end stays untouched.
  const int ks[] = {1, 3, 4, 5, 8, 16, 17};
  const int ns[] = {1, 7, 1000, 4099};
  for (const int k : ks) {
    for (const int n : ns) {
      // Positions 0, 3, 6 and so on become zero, so with n = 1 the mask has no nonzero entry.
      std::vector<uint8_t> mask(size_t(n), 1);
      for (int i = 0; i < n; i += 3) mask[size_t(i)] = 0;
      for (const uint8_t *mk : {static_cast<const uint8_t *>(nullptr), static_cast<const uint8_t *>(mask.data())}) {
        fields many(k, n), one(k, n), many_states(k, n), one_states(k, n);
        white_noise_fields(many.p.data(), k, n, mk, 77, 40);
        std::vector<uint64_t> states(static_cast<size_t>(k));
        for (int j = 0; j < k; j++) {
          // Field j of the batch must equal the single field numbered 40 + j.
          white_noise_field(one.p[size_t(j)], n, mk, 77, 40 + j);
          states[size_t(j)] = 0x9E3779B97F4A7C15ULL * uint64_t(j + 3);
          velmora_draw_noise(one_states.p[size_t(j)], n, mk, states[size_t(j)]);
        }
        const std::vector<uint64_t> kept = states;
        velmora_draw_noise_many(many_states.p.data(), k, n, mk, states.data());
        EXPECT_EQ(states, kept) << "the states are read only";
        for (int j = 0; j < k; j++) {
          EXPECT_TRUE(same_bits(many.f[size_t(j)], one.f[size_t(j)]))
              << "k " << k << " n " << n << " field " << j << (mk ? " masked" : "");
          EXPECT_TRUE(same_bits(many_states.f[size_t(j)], one_states.f[size_t(j)]))
              << "k " << k << " n " << n << " field " << j << (mk ? " masked" : "");
        }
      }
    }
  }
}

TEST(VelmoraNoiseFields, NoFieldsOrNoNodesWriteNothing) {
  fields f(2, 4);
  const uint64_t states[2] = {1, 2};
  white_noise_fields(f.p.data(), 0, 4, nullptr, 1, 0);
  white_noise_fields(f.p.data(), 2, 0, nullptr, 1, 0);
  velmora_draw_noise_many(f.p.data(), -1, 4, nullptr, states);
  for (const auto &v : f.f)
    for (float x : v) EXPECT_EQ(x, -9.0f);
}
