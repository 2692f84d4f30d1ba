/*
 * Fits the free letters of an expression to data by minimising a summed misfit within given
 * bounds. PARSER_fitter checks its arguments, compiles the expression, sorts its letters into
 * independent, free and fixed, and fills g_fit. The minimisers then call parser_fitter_cost, which
 * takes nothing but the trial values and finds the rest in g_fit. That shared state allows one fit
 * at a time, and it is released on the way out.
 */
#include "numeric/expression_fitter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/expression_parser.h"
#include "numeric/minimize_1d.h"
#include "numeric/powell.h"
#include "runtime/messages.h"

namespace {

// The fit in progress, read by the cost function.
struct FitState {
  PARSER_codeblock* code = nullptr;
  int meth = 2;
  int nval = 0;
  // Letter index of each free parameter; entry k belongs to x[k] in the cost function and to lo[k]
  // and hi[k] in the fitter.
  std::vector<int> free_letter;
  std::vector<double> vars[26];
  std::vector<double> dep, out, weight;
  bool weighted = false;
};

FitState g_fit;

// Swapping with an empty vector gives the memory back, which clear() need not do. The null code
// pointer marks that no fit is in progress, and parser_fitter_cost tests for it.
void release_fit() {
  std::free(g_fit.code);
  g_fit.code = nullptr;
  for (auto& v : g_fit.vars) std::vector<double>().swap(v);
  std::vector<double>().swap(g_fit.dep);
  std::vector<double>().swap(g_fit.out);
  std::vector<double>().swap(g_fit.weight);
  g_fit.weighted = false;
}

void evaluate_current() {
  const double* arrays[26];
  for (int i = 0; i < 26; ++i) arrays[i] = g_fit.vars[i].data();
  PARSER_evaluate_vector(g_fit.code, arrays, g_fit.nval, g_fit.out.data());
}

void set_free(const double* x) {
  for (size_t k = 0; k < g_fit.free_letter.size(); ++k) {
    auto& v = g_fit.vars[g_fit.free_letter[k]];
    // The evaluator reads an array per letter, so a parameter is spread over the whole column as a
    // constant.
    for (auto& e : v) e = x[k];
  }
}

}  // namespace

double parser_fitter_cost(int n, double* x) {
  // A huge cost, not an error, answers a call outside a fit or with the wrong number of
  // parameters.
  if (g_fit.code == nullptr || x == nullptr || n != static_cast<int>(g_fit.free_letter.size())) return 1e38;
  set_free(x);
  evaluate_current();
  double sum = 0.0;
  for (int i = 0; i < g_fit.nval; ++i) {
    double r = g_fit.out[i] - g_fit.dep[i];
    // Method 1 sums absolute residuals, rounded to float first; the other sums squares. Residuals
    // 3 and -4 cost 7 or 25. The weight multiplies this term, not the residual.
    double e = g_fit.meth == 1 ? std::fabs(static_cast<double>(static_cast<float>(r))) : r * r;
    if (g_fit.weighted) e *= g_fit.weight[i];
    sum += e;
  }
  return sum;
}

float* PARSER_fitter(int nval, const float* indval, const float* depval, const char* expr,
                     const char* indet, const float* parbot, const float* partop, float* parout,
                     int meth, const float* wtar) {
  g_fit.meth = meth == 1 ? 1 : 2;
  // Problems are counted rather than returned at once, so one call reports them together.
  int nbad = 0;
  if (nval <= 2) { ERROR_message("PARSER_fitter: nval=%d", nval); ++nbad; }
  if (indval == nullptr) { ERROR_message("PARSER_fitter: indval=NULL"); ++nbad; }
  if (depval == nullptr) { ERROR_message("PARSER_fitter: depval=NULL"); ++nbad; }
  if (expr == nullptr) { ERROR_message("PARSER_fitter: expr=NULL"); ++nbad; }
  int ind = -1;
  if (indet == nullptr) {
    ERROR_message("PARSER_fitter: indet=NULL");
    ++nbad;
  } else {
    unsigned char c = static_cast<unsigned char>(indet[0]);
    if (c < 128) c = static_cast<unsigned char>(std::toupper(c));
    if (c >= 'A' && c <= 'Z') ind = c - 'A';
    else { ERROR_message("PARSER_fitter: indet is invalid"); ++nbad; }
  }
  if (parbot == nullptr) { ERROR_message("PARSER_fitter: parbot=NULL"); ++nbad; }
  if (partop == nullptr) { ERROR_message("PARSER_fitter: partop=NULL"); ++nbad; }
  if (parout == nullptr) { ERROR_message("PARSER_fitter: parout=NULL"); ++nbad; }
  if (nval > 0 && indval != nullptr)
    for (int i = 0; i < nval; ++i)
      if (!std::isfinite(indval[i])) { ERROR_message("PARSER_fitter: indval[%d] = %g", i, indval[i]); ++nbad; }
  if (nval > 0 && depval != nullptr)
    for (int i = 0; i < nval; ++i)
      if (!std::isfinite(depval[i])) { ERROR_message("PARSER_fitter: depval[%d] = %g", i, depval[i]); ++nbad; }
  if (nbad) return nullptr;

  // Drops any state still held before new code is stored in g_fit.
  release_fit();
  PARSER_set_error_printing(1);
  g_fit.code = PARSER_generate_code(expr);
  if (g_fit.code == nullptr) {
    ERROR_message("PARSER_fitter: invalid expression");
    return nullptr;
  }
  const PARSER_codeblock* pc = g_fit.code;
  if (!parser_code_uses_symbol(static_cast<char>('A' + ind), pc->num_code, pc->code)) {
    ERROR_message("PARSER_fitter: expr doesn't use indet symbol '%c'", indet[0]);
    ++nbad;
  }
  std::vector<int> fixed_letter;
  std::vector<double> lo, hi;
  g_fit.free_letter.clear();
  for (int i = 0; i < 26; ++i) {
    // Letters that the expression does not use are skipped, so their bounds are not checked and
    // their output stays 0.
    if (i == ind || !parser_code_uses_symbol(static_cast<char>('A' + i), pc->num_code, pc->code)) continue;
    // Equal or reversed bounds, or a NaN in either, make the comparison false and the letter fixed
    // at parbot. A NaN parbot is then refused in that branch, and infinite bounds are refused
    // here.
    if (partop[i] > parbot[i]) {
      if (!std::isfinite(parbot[i]) || !std::isfinite(partop[i])) {
        ERROR_message("PARSER_fitter: parbot[%d] = %g  partop = %g", i, parbot[i], partop[i]);
        ++nbad;
      }
      g_fit.free_letter.push_back(i);
      lo.push_back(parbot[i]);
      hi.push_back(partop[i]);
    } else {
      if (!std::isfinite(parbot[i])) {
        ERROR_message("PARSER_fitter: parbot[%d] = %g", i, parbot[i]);
        ++nbad;
      }
      fixed_letter.push_back(i);
    }
  }
  const int nfree = static_cast<int>(g_fit.free_letter.size());
  if (nfree == 0) {
    ERROR_message("PARSER_fitter: expr has no free parameters to fit");
    release_fit();
    return nullptr;
  }
  if (nbad) {
    release_fit();
    return nullptr;
  }

  g_fit.nval = nval;
  // Unused letters get a column of zeros as well, because evaluate_current passes 26 arrays. The
  // fixed and independent columns are filled in afterwards, the free ones at each cost call.
  for (auto& v : g_fit.vars) v.assign(static_cast<size_t>(nval), 0.0);
  for (int l : fixed_letter)
    for (auto& e : g_fit.vars[l]) e = parbot[l];
  for (int i = 0; i < nval; ++i) g_fit.vars[ind][i] = indval[i];
  g_fit.dep.assign(depval, depval + nval);
  g_fit.out.assign(static_cast<size_t>(nval), 0.0);
  g_fit.weighted = false;
  if (wtar != nullptr) {
    // Weights that are not finite and positive stay 0 and take their point out of the sum. If no
    // usable weight is left, weighted stays false and the points count equally.
    g_fit.weight.assign(static_cast<size_t>(nval), 0.0);
    for (int i = 0; i < nval; ++i)
      if (std::isfinite(wtar[i]) && wtar[i] > 0.0f) {
        g_fit.weight[i] = wtar[i];
        g_fit.weighted = true;
      }
    if (!g_fit.weighted) WARNING_message("PARSER_fitter: wtar has no positive values ==> ignoring it!");
  }

  std::vector<double> x(static_cast<size_t>(nfree));
  // The search starts in the middle of each range: bounds 1 and 5 give 3.
  for (int k = 0; k < nfree; ++k) x[k] = 0.5 * (lo[k] + hi[k]);
  if (nfree == 1) {
    x[0] = minimize_in_1D(parser_fitter_cost, lo[0], hi[0]);
  } else {
    const int n = nfree;
    std::vector<double> x1 = x;
    double c1 = 0.0, c2 = 0.0;
    int r1 = powell_newuoa_constrained(n, x1.data(), &c1, lo.data(), hi.data(), 666 * n + 111, 77 * n + 11,
                                       33 * n + 7, 0.111, 3.33e-5, 666 * n, parser_fitter_cost);
    // The second run starts from the result of the first but works on a copy, so both can be
    // compared afterwards.
    std::vector<double> x2 = x1;
    int r2 = powell_newuoa_constrained(n, x2.data(), &c2, lo.data(), hi.data(), 333 * n + 77, 33 * n + 7,
                                       17 * n + 5, 0.055, 3.33e-5, 666 * n, parser_fitter_cost);
    if (r1 < 0 && r2 < 0) {
      ERROR_message("PARSER_fitter: fitting failed!");
      release_fit();
      return nullptr;
    }
    // The second result wins if the first run failed, or if the second returned a positive code
    // and a lower cost. Both failing was handled above.
    x = (r1 < 0 || (r2 > 0 && c2 < c1)) ? x2 : x1;
  }

  // All 26 entries are written: the independent and unused letters get 0, the others their fixed
  // or fitted value. On the earlier error returns parout is left untouched.
  for (int i = 0; i < 26; ++i) parout[i] = 0.0f;
  for (int l : fixed_letter) parout[l] = parbot[l];
  for (int k = 0; k < nfree; ++k) parout[g_fit.free_letter[k]] = static_cast<float>(x[k]);
  // The columns still hold the last trial of the minimiser, which need not be the best one, so the
  // curve is evaluated again at the chosen parameters.
  set_free(x.data());
  evaluate_current();
  // The fitted curve belongs to the caller, who releases it with free(). If this allocation fails
  // the result is null although parout is already filled.
  auto* result = static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(nval)));
  if (result != nullptr)
    for (int i = 0; i < nval; ++i) result[i] = static_cast<float>(g_fit.out[i]);
  release_fit();
  return result;
}
