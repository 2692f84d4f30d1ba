#include "programs/Velmora/velmora_fields.h"

#include <cmath>
#include <vector>

#include "numeric/ziggurat.h"

namespace {

const uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

bool in_mask(const uint8_t *mask, int i) { return mask == nullptr || mask[i] != 0; }

}  // namespace

uint64_t velmora_mix_state(uint64_t x) {
  uint64_t z = x + kGolden;
  if (z == 0) return kGolden;
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ULL;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return z;
}

uint64_t velmora_stream_state(uint64_t seed, int s) {
  return velmora_mix_state(seed ^ (uint64_t(int64_t(s) + 1) * 0xD1B54A32D192ED03ULL));
}

void velmora_draw_noise(float *out, int n, const uint8_t *mask, uint64_t state) {
  if (n < 1) return;
  zgaussian2_fill(&state, out, size_t(n));
  if (mask == nullptr) return;
  for (int i = 0; i < n; i++)
    if (mask[i] == 0) out[i] = 0.0f;
}

void white_noise_field(float *out, int n, const uint8_t *mask, uint64_t seed, int s) {
  velmora_draw_noise(out, n, mask, velmora_stream_state(seed, s));
}

void velmora_draw_noise_many(float *const *outs, int k, int n, const uint8_t *mask, const uint64_t *states) {
  if (k < 1 || n < 1) return;
  std::vector<uint64_t> st(states, states + k);
  zgaussian2_fill_many(st.data(), outs, k, size_t(n));
  if (mask == nullptr) return;
  for (int j = 0; j < k; j++)
    for (int i = 0; i < n; i++)
      if (mask[i] == 0) outs[j][i] = 0.0f;
}

void white_noise_fields(float *const *outs, int k, int n, const uint8_t *mask, uint64_t seed, int s0) {
  if (k < 1) return;
  std::vector<uint64_t> st(static_cast<size_t>(k));
  for (int j = 0; j < k; j++) st[size_t(j)] = velmora_stream_state(seed, s0 + j);
  velmora_draw_noise_many(outs, k, n, mask, st.data());
}

double masked_sd(const float *field, int n, const uint8_t *mask) {
  long long m = 0;
  double sum = 0.0;
  for (int i = 0; i < n; i++)
    if (in_mask(mask, i)) sum += double(field[i]), m++;
  return masked_sd_from_sum(field, n, mask, m, sum);
}

double masked_sd_from_sum(const float *field, int n, const uint8_t *mask, long long m, double sum) {
  if (m < 2) return 0.0;
  const double mean = sum / double(m);
  double ss = 0.0;
  for (int i = 0; i < n; i++)
    if (in_mask(mask, i)) ss += (double(field[i]) - mean) * (double(field[i]) - mean);
  return std::sqrt(ss / double(m - 1));
}
