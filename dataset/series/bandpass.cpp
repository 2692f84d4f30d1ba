/*
 * Band-passes real time series in place: a series is detrended, transformed, stripped of the
 * frequency bins outside the band, transformed back and cleared of filtered regressors by least
 * squares. The vectim entry point gathers row pointers and hands them to THD_bandpass_vectors,
 * which calls itself once to filter its private copy of the regressors. Frequencies become bin
 * indices in adjust, which the two query functions use too, so they work with the same FFT length
 * and band edges as the filter. That length can be fixed beforehand through file-scope state, as
 * can the once-only timestep warning.
 */
#include "dataset/series/bandpass.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dataset/series/detrend.h"
#include "dataset/series/fft.h"
#include "dataset/series/matrix.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int fixed_nfft = 0;
bool dt_warned = false;

// The fixed length applies just to series that fit in it; a longer series falls back to its own
// rounded-up length, so the buffer can hold nlen samples in both cases.
int bp_nfft(int n) { return (fixed_nfft >= n) ? fixed_nfft : csfft_round_up_even(n); }

void dt_warning(float dt) {
  WARNING_message(
      "Your bandpass timestep (%f) is high.\n   Make sure units are 'sec', not 'msec'.\n   This warning will not be "
      "repeated.",
      dt);
}

struct Band {
  int nfft, nyq, jbot, jtop;
  float dt, fbot, ftop, df;
};

// Turns a request into bin indices. With nfft=200 and dt=2, df is 1/400 = 0.0025 Hz, so a band of
// 0.01 to 0.1 Hz gives jbot=4 and jtop=40. A top frequency not above the bottom one means no upper
// limit, and a non-positive dt counts as 1 second.
Band adjust(int n, float dt, float fbot, float ftop) {
  Band b{};
  if (dt <= 0.0f) dt = 1.0f;
  if (fbot < 0.0f) fbot = 0.0f;
  if (ftop <= fbot) ftop = 99999.0f;
  b.dt = dt, b.fbot = fbot, b.ftop = ftop;
  b.nfft = bp_nfft(n);
  b.df = 1.0f / ((float)b.nfft * dt);
  // The last bin below the Nyquist bin nfft/2, here 99 for nfft=200. Bins 1 to nyq each have a
  // distinct mirror at nfft-k.
  b.nyq = b.nfft / 2 - 1;
  // Frequency indices at or beyond the Nyquist index are settled before
  // conversion: a top frequency such as 1e8 Hz lies beyond the int range.
  const float jbot = std::rint(fbot / b.df), jtop = std::rint(ftop / b.df);
  // A lower edge at or past nyq would leave no band, so it is dropped to 0, while an upper edge
  // there is held at nyq.
  b.jbot = jbot < (float)b.nyq ? (int)jbot : 0;
  b.jtop = jtop < (float)b.nyq ? (int)jtop : b.nyq;
  return b;
}

// Opens the band to its full width, so that the callers go on with indices that filter nothing.
void too_close(Band &b) {
  WARNING_message("bandpass: fbot=%g and ftop=%g too close ==> jbot=%d jtop=%d [nfft=%d dt=%g]", b.fbot, b.ftop, b.jbot,
                  b.jtop, b.nfft, b.dt);
  WARNING_message(" -- ignoring bandpass filter");
  b.jbot = 0;
  b.jtop = b.nyq;
}

// Projects the first nq columns of the filtered orts qim (nlen x nq,
// column-major) out of every series by least squares.  False when the
// pseudo-inverse fails (the series are then unchanged).
bool remove_orts(int nlen, int nvec, float **vec, MRI_IMAGE *qim, int nq) {
  MRI_IMAGE *rim = qim;
  // The pseudo-inverse must see just the kept columns, so they are copied to a smaller matrix.
  // That copy belongs to this function, while qim stays with the caller, hence the rim != qim
  // tests before freeing.
  if (nq < qim->ny) {
    rim = mri_new(nlen, nq, MRI_float);
    memcpy(mri_float_ptr(rim), mri_float_ptr(qim), sizeof(float) * (size_t)nlen * nq);
  }
  MRI_IMAGE *pim = mri_matrix_psinv(rim, nullptr, 1.e-8f);
  if (pim == nullptr) {
    if (rim != qim) mri_free(rim);
    return false;
  }
  const float *qar = mri_float_ptr(rim);
  const float *par = mri_float_ptr(pim);  // nq x nlen, column-major
  std::vector<float> c((size_t)nq);
  for (int v = 0; v < nvec; v++) {
    float *x = vec[v];
    for (int k = 0; k < nq; k++) {
      float s = 0.0f;
      // First half of the projection: c = pinv(Q) x holds the fitted weights. They must be
      // complete before x is changed below, since each weight reads the whole series.
      for (int t = 0; t < nlen; t++) s += par[k + (size_t)t * nq] * x[t];
      c[k] = s;
    }
    for (int t = 0; t < nlen; t++) {
      float s = 0.0f;
      for (int k = 0; k < nq; k++) s += qar[t + (size_t)k * nlen] * c[k];
      x[t] -= s;
    }
  }
  mri_free(pim);
  if (rim != qim) mri_free(rim);
  return true;
}

}  // namespace

// A length under 16 cancels the fixed setting. The value is shared by later calls of the query
// functions and the filter, so set it before the first of them if their answers are to agree.
void THD_bandpass_fix_fft_length(int n) { fixed_nfft = (n < 16) ? 0 : csfft_round_up_even(n); }

int THD_bandpass_feasible(int ntime, float dt, float fbot, float ftop, int verb) {
  // A top frequency above 99999 asks for no band-pass, so it is feasible whatever the series
  // length.
  if (ftop > 99999.0f) return 1;
  if (ntime < 9) return 0;
  Band b = adjust(ntime, dt, fbot, ftop);
  if (b.dt > 60.0f && !dt_warned) {
    dt_warning(b.dt);
    dt_warned = true;
  }
  // A band less than two bins wide is reported and widened, yet the result is still 1; just a
  // series shorter than 9 points gives 0.
  if (b.jtop <= b.jbot + 1) too_close(b);
  if (verb)
    ININFO_message("bandpass: ntime=%d nFFT=%d dt=%.6g dFreq=%.6g Nyquist=%.6g passband indexes=%d..%d", ntime, b.nfft,
                   b.dt, b.df, (b.nfft / 2) * b.df, b.jbot, b.jtop);
  return 1;
}

int THD_bandpass_dof_kept(int ntime, float dt, float fbot, float ftop, int verb) {
  if (ntime < 9) {
    if (verb) WARNING_message("length %d too short for bandpassing", ntime);
    return 0;
  }
  if (ftop > 99999.0f) ftop = 99999.0f;
  Band b = adjust(ntime, dt, fbot, ftop);
  if (verb && b.dt > 60.0f) dt_warning(b.dt);
  if (b.jtop <= b.jbot + 1) too_close(b);
  // Each bin from jbot to jtop carries a real and an imaginary part: edges 4 and 40 give 2*36+2 =
  // 74. The cap matters when padding makes nfft larger than ntime.
  const int kept = 2 * (b.jtop - b.jbot) + 2;
  return (kept < ntime) ? kept : ntime;
}

int THD_bandpass_vectors(int nlen, int nvec, float **vec, float dt, float fbot, float ftop, int qdet, int nort,
                         float **ort) {
  ENTRY("THD_bandpass_vectors");
  const bool have_orts = nort > 0 && ort != nullptr;
  const bool real_band = fbot < ftop && ftop <= 99999.0f;
  // Without detrending, a usable band or regressors there is nothing to do, so this returns
  // quietly before the data checks can report an error.
  if (qdet < 0 && !real_band && !have_orts) RETURN(0);
  if (nlen < 9 || nvec < 1 || vec == nullptr) {
    ERROR_message("bad filtering/bandpass data?");
    RETURN(0);
  }
  if (nort >= nlen) {
    ERROR_message("Too many bandpass orts?");
    RETURN(0);
  }
  {
    const float dta = (dt <= 0.0f) ? 1.0f : dt;
    if (dta > 60.0f && !dt_warned) {
      dt_warning(dta);
      dt_warned = true;
    }
  }
  Band b = adjust(nlen, dt, fbot, ftop);
  // 99999 stands for no upper limit. With a very small dt it could otherwise fall on a real bin
  // below nyq and cut the spectrum.
  if (b.ftop >= 99999.0f) b.jtop = b.nyq;
  if (b.jbot > b.jtop) b.jbot = 0, b.jtop = b.nyq;
  // An upper edge below half a frequency bin would put the mirror of bin
  // jtop at index nfft, past the buffer: drop the band-pass as the checks do.
  if (b.jtop < 1) too_close(b);
  const int nfft = b.nfft, nyq = b.nyq, jbot = b.jbot, jtop = b.jtop;

  // Counts the polynomial terms beyond the mean; the mean is counted with bin 0 when the filter
  // runs.
  int d = 0;
  switch (qdet) {
    case 0:
      ININFO_message("  -- remove mean");
      for (int v = 0; v < nvec; v++) THD_detrend_const(nlen, vec[v], nullptr);
      break;
    case 1:
      ININFO_message("  -- linear detrend");
      for (int v = 0; v < nvec; v++) THD_detrend_linear(nlen, vec[v], nullptr, nullptr);
      d = 1;
      break;
    case 2:
      ININFO_message("  -- quadratic detrend");
      for (int v = 0; v < nvec; v++) THD_detrend_quadratic(nlen, vec[v], nullptr, nullptr, nullptr);
      d = 2;
      break;
    default: break;
  }

  int dof = d;
  // A full band skips the transforms, and then bins 0 and nfft/2 are left alone as well.
  if (jbot > 0 || jtop < nyq) {
    std::vector<complex> buf((size_t)nfft);
    // This mode is switched on for the whole loop and off after it. FFT failures therefore break
    // out of the loop instead of returning, so that the reset is reached.
    csfft_scale_inverse(1);
    ININFO_message("  -- FFTs");
    // Scale for the two edge bins, which are weakened instead of zeroed.
    const float f = have_orts ? 0.05f : 0.5f;
    const int half = nfft / 2;
    bool fft_ok = true;
    // Two real series share one complex transform, one as the real part and one as the imaginary
    // part. They stay separate because bins k and nfft-k get the same real weight. With an odd
    // nvec the last series is paired with zeros.
    for (int v = 0; v < nvec && fft_ok; v += 2) {
      float *a = vec[v];
      float *bb = (v + 1 < nvec) ? vec[v + 1] : nullptr;
      for (int t = 0; t < nlen; t++) buf[t] = complex{a[t], bb ? bb[t] : 0.0f};
      for (int t = nlen; t < nfft; t++) buf[t] = complex{0.0f, 0.0f};
      if (csfft(-1, nfft, buf.data()) != 0) {
        fft_ok = false;
        break;
      }
      buf[0] = complex{0, 0};
      buf[half] = complex{0, 0};
      // The guard also protects the buffer: for jbot=0 the mirror index nfft-jbot would be nfft,
      // one past the end.
      if (jbot > 0) {
        buf[jbot].r *= f, buf[jbot].i *= f;
        buf[nfft - jbot].r *= f, buf[nfft - jbot].i *= f;
        for (int k = 1; k < jbot; k++) buf[k] = complex{0, 0};
        for (int k = nfft - jbot + 1; k < nfft; k++) buf[k] = complex{0, 0};
      }
      buf[jtop].r *= f, buf[jtop].i *= f;
      buf[nfft - jtop].r *= f, buf[nfft - jtop].i *= f;
      // When jtop is nyq no bins lie between it and the Nyquist bin, which was zeroed above.
      if (jtop + 1 < half) {
        for (int k = jtop + 1; k < half; k++) buf[k] = complex{0, 0};
        for (int k = half + 1; k < nfft - jtop; k++) buf[k] = complex{0, 0};
      }
      if (csfft(1, nfft, buf.data()) != 0) {
        fft_ok = false;
        break;
      }
      for (int t = 0; t < nlen; t++) {
        a[t] = buf[t].r;
        if (bb) bb[t] = buf[t].i;
      }
    }
    csfft_scale_inverse(0);
    if (!fft_ok) {
      ERROR_message("bandpass: FFT of length %d failed -- no bandpass", nfft);
      RETURN(0);
    }
    // With nfft=200, jbot=4, jtop=40 and a linear detrend this is 1 + 1 + 7 + 120 = 129. The 7 is
    // bins 1 to 3 twice plus one for the weakened edge bin, and the 120 is built likewise, with
    // the Nyquist bin counted once.
    dof = d + 1 + ((jbot > 0) ? 2 * jbot - 1 : 0) + 2 * (half - jtop);
  }

  if (have_orts) {
    // The regressors are filtered in a copy, so the caller's arrays stay unchanged.
    MRI_IMAGE *qim = mri_new(nlen, nort, MRI_float);
    float *qar = mri_float_ptr(qim);
    std::vector<float *> qv((size_t)nort);
    for (int k = 0; k < nort; k++) {
      memcpy(qar + (size_t)k * nlen, ort[k], sizeof(float) * nlen);
      qv[k] = qar + (size_t)k * nlen;
    }
    std::vector<double> before((size_t)nort, 0.0);
    for (int k = 0; k < nort; k++)
      for (int t = 0; t < nlen; t++) before[k] += (double)qv[k][t] * qv[k][t];
    // They need the same detrending and band as the data, or subtracting them would put removed
    // frequencies back. Passing nort=0 ends the recursion at this level.
    THD_bandpass_vectors(nlen, nort, qv.data(), b.dt, b.fbot, b.ftop, qdet, 0, nullptr);
    // An ort that the detrending and filtering annihilated (a constant or a
    // line after a linear detrend) keeps only rounding noise, which the
    // pseudo-inverse would scale up into a regressor of its own: drop it.
    int kept = 0;
    for (int k = 0; k < nort; k++) {
      double after = 0.0;
      for (int t = 0; t < nlen; t++) after += (double)qv[k][t] * qv[k][t];
      // The test is relative to the starting energy: from 100, an ort is dropped at 1e-6 or less.
      // Using <= also drops an all-zero ort, where both sums are 0.
      if (after <= 1.e-8 * before[k]) continue;
      // Kept columns are packed to the front, as remove_orts reads the first ones. The target lies
      // before column k, so no unread column is overwritten.
      if (kept != k) memcpy(qar + (size_t)kept * nlen, qv[k], sizeof(float) * nlen);
      kept++;
    }
    // With every ort dropped nothing is left to project out; the orts still
    // count as removed degrees of freedom, rescaled below like the others.
    if (kept > 0 && !remove_orts(nlen, nvec, vec, qim, kept)) {
      mri_free(qim);
      ERROR_message("can't remove bandpass orts?");
      RETURN(dof);
    }
    mri_free(qim);
    dof += nort;
  }
  // The count was made on the padded length. For nlen=190 and nfft=200, 129 becomes 122.55 and
  // rounds to 123.
  if (nlen < nfft) dof = (int)std::rint((double)dof * nlen / nfft);
  RETURN(dof);
}

int THD_bandpass_vectim(THD_vectim *mrv, float dt, float fbot, float ftop, int qdet, int nort, float **ort) {
  ENTRY("THD_bandpass_vectim");
  if (mrv == nullptr) RETURN(0);
  std::vector<float *> rows((size_t)mrv->count);
  // The rows point into the vectim itself, so filtering them updates it directly.
  for (int r = 0; r < mrv->count; r++) rows[r] = VECTIM_PTR(mrv, r);
  RETURN(THD_bandpass_vectors(mrv->length, mrv->count, rows.data(), dt, fbot, ftop, qdet, nort, ort));
}
