// -fit_condfold, -model_fit and fitted-model contrasts resolved against the
// model list.
#include "programs/Quorrel/fitted_model_requests.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "programs/Quorrel/models.h"
#include "runtime/messages.h"

namespace {

// Reads the fold labels; an empty text on success, else the error message.
std::string read_folds(const char *path, int ncond, rsa_condfold &cf) {
  // Returning this buffer copies it into a string, so no caller sees the local array.
  char msg[1400];
  // The file is closed on every return path, the error ones included.
  std::unique_ptr<FILE, int (*)(FILE *)> fp(fopen(path, "r"), fclose);
  if (!fp) {
    snprintf(msg, sizeof msg, "Quorrel: cannot open -fit_condfold file '%s'", path);
    return msg;
  }
  // Starting from an empty record keeps labels of an earlier read from being counted again.
  cf = rsa_condfold();
  cf.ncond = ncond;
  char line[4096];
  while (fgets(line, sizeof line, fp.get()) != nullptr) {
    char *s = line;
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\f' || *s == '\v') s++;
    // Blank and comment lines use up no condition, so the n-th remaining line labels condition n
    // in model-matrix order.
    if (*s == '\0' || *s == '#') continue;
    // Cuts a trailing comment, which also means a label cannot contain '#'. The first character is
    // already known to be neither '#' nor the end, so at least one word is left.
    if (char *h = strchr(s, '#')) *h = '\0';
    // Exactly one word of at most 511 characters.
    std::vector<std::string> words;
    for (char *w = strtok(s, " \t\r\n\f\v"); w != nullptr; w = strtok(nullptr, " \t\r\n\f\v")) words.emplace_back(w);
    if (words.size() != 1 || words[0].size() > 511) {
      snprintf(msg, sizeof msg, "Quorrel: -fit_condfold '%s' needs one label per line", path);
      return msg;
    }
    const std::string &word = words[0];
    // Checked before the label is stored, so fold never grows past ncond entries and the first
    // surplus label ends the read.
    if ((int)cf.fold.size() >= ncond) {
      snprintf(msg, sizeof msg, "Quorrel: -fit_condfold '%s' has more than %d condition labels", path, ncond);
      return msg;
    }
    int f = -1;
    // Fold numbers follow first appearance: labels odd, even, odd give folds 0, 1, 0 and sizes 2,
    // 1.
    for (size_t k = 0; k < cf.label.size(); k++)
      if (cf.label[k] == word) f = (int)k;
    if (f < 0) {
      f = (int)cf.label.size();
      cf.label.emplace_back(word);
      cf.size.push_back(0);
    }
    cf.fold.push_back(f);
    cf.size[f]++;
  }
  // Just a shortage can reach this test, since a surplus was refused inside the loop.
  if ((int)cf.fold.size() != ncond) {
    snprintf(msg, sizeof msg, "Quorrel: -fit_condfold '%s' has %d labels; need %d (one per condition)", path,
             (int)cf.fold.size(), ncond);
    return msg;
  }
  if (cf.nfold() < 2) {
    snprintf(msg, sizeof msg, "Quorrel: -fit_condfold '%s' defines only %d fold; need at least 2", path, cf.nfold());
    return msg;
  }
  // Both sides of each split need three conditions. Three held conditions make 3 pairs, the fewest
  // that held_fold_z scores, while two make a single pair. Eight conditions split 5 and 3 pass; 6
  // and 2 are refused.
  for (int f = 0; f < cf.nfold(); f++)
    if (cf.size[f] < 3 || ncond - cf.size[f] < 3) {
      snprintf(msg, sizeof msg,
               "Quorrel: -fit_condfold '%s': fold '%.511s' holds %d and leaves %d conditions;\n"
               "       strict held-condition fitting needs at least 3 on each side",
               path, cf.label[f].c_str(), cf.size[f], ncond - cf.size[f]);
      return msg;
    }
  return std::string();
}

int find_model(const rsa_run &run, const std::string &name) {
  for (size_t j = 0; j < run.models.size(); j++)
    if (run.models[j].name == name) return (int)j;
  return -1;
}

int find_fit(const rsa_run &run, const std::string &name) {
  for (size_t j = 0; j < run.fitted.fits.size(); j++)
    if (run.fitted.fits[j].name == name) return (int)j;
  return -1;
}

}  // namespace

// Without -fit_condfold the run keeps have_condfold as it was. On failure the precise reason is
// printed first, the partly filled record is cleared, and the exit message follows.
void rsa_read_condfold(rsa_run &run, int ncond) {
  const rsa_opts &o = *run.opts;
  if (o.fit_condfold == nullptr) return;
  const std::string err = read_folds(o.fit_condfold, ncond, run.fitted.condfold);
  if (!err.empty()) {
    ERROR_message("%s", err.c_str());
    run.fitted.condfold = rsa_condfold();
    ERROR_exit("Quorrel: cannot use -fit_condfold '%s'", o.fit_condfold);
  }
  run.fitted.have_condfold = true;
  if (!o.quiet)
    INFO_message("Quorrel: F22 strict subject x condition CV: %d explicit held-condition folds", run.fitted.condfold.nfold());
}

// Turns each -model_fit request into a record whose components are indices into run.models. The
// model list must therefore be complete beforehand and keep its order afterwards. The checks rely
// on ERROR_exit ending the run, as the code after them uses the values unguarded.
void build_fits(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  int slot = 0;
  for (const char *req : o.fits) {
    const char *eq = strchr(req, '=');
    const size_t len = strlen(req);
    // Refuses a missing '=', a second '=', an empty name and an empty list, in that order.
    if (eq == nullptr || strchr(eq + 1, '=') != nullptr || eq == req || eq == req + len - 1)
      ERROR_exit("Quorrel: -model_fit '%s' must be NAME=A,B,...", req);
    const std::string name(req, (size_t)(eq - req));
    if (name.size() > 127 || name.find(',') != std::string::npos)
      ERROR_exit("Quorrel: invalid or overlong fitted-model name '%s'", name.c_str());
    // Fixed and fitted models share one set of names, because rsa_resolve_contrast looks up both
    // sides of a contrast in both lists.
    if (find_model(run, name) >= 0)
      ERROR_exit("Quorrel: fitted-model name '%s' duplicates component model '%s'", name.c_str(), name.c_str());
    if (find_fit(run, name) >= 0) ERROR_exit("Quorrel: fitted-model name '%s' was requested twice", name.c_str());
    rsa_fit f;
    f.name = name;
    f.ridge = o.fit_ridge;
    const std::string list(eq + 1);
    size_t a = 0;
    int npiece = 0;
    // The last piece ends at the text's end, and a then becomes size + 1, which stops the loop.
    // For "A,B" a goes 0, 2, 4. Empty pieces are skipped, so "A,,B" also gives two components.
    while (a <= list.size()) {
      size_t b = list.find(',', a);
      if (b == std::string::npos) b = list.size();
      const std::string piece = list.substr(a, b - a);
      a = b + 1;
      if (piece.empty()) continue;
      npiece++;
      const int m = find_model(run, piece);
      if (m < 0) ERROR_exit("Quorrel: -model_fit '%s' names unknown component '%s'", req, piece.c_str());
      for (int c : f.comp)
        if (c == m) ERROR_exit("Quorrel: -model_fit '%s' repeats component '%s'", req, piece.c_str());
      f.comp.push_back(m);
    }
    // Catches a list of nothing but commas, such as "M=,", before the sense is worked out. A
    // single component is refused further down.
    if (npiece == 0) ERROR_exit("Quorrel: -model_fit '%s' needs at least two components", req);
    // One sense for all components, so that nonnegative weights mean "more
    // of every component predicts more neural dissimilarity" (or similarity).
    const int neural = rsa_neural_dissimilar(o) ? 1 : 0;
    int sense = -1;
    for (int m : f.comp) {
      const rsa_model &mm = run.models[m];
      // A model without an RDM of its own counts as having the neural sense, so it can be mixed
      // only with components of that sense.
      const int s = mm.rdm != nullptr ? (mm.rdm->is_dist ? 1 : 0) : neural;
      if (sense >= 0 && s != sense)
        ERROR_exit("Quorrel: -model_fit '%s' mixes similarity and distance components.\n"
                   "       Nonnegative weights require all components to have one sense.",
                   req);
      sense = s;
    }
    if (f.comp.size() < 2) ERROR_exit("Quorrel: -model_fit '%s' needs at least two components", req);
    // Components of the other sense than the neural matrices enter the fit
    // as 1 - v (as the model series are converted): nonnegative weights
    // could otherwise fit no mixture at all.
    f.to_neural = sense != neural;
    // Slots run on from fit to fit: fits of 2 and 3 components start at 0 and 2, and nweight ends
    // at 5.
    f.first_weight = slot;
    slot += (int)f.comp.size();
    run.fitted.fits.push_back(std::move(f));
  }
  run.fitted.nweight = slot;
  if (!o.quiet)
    for (const auto &f : run.fitted.fits)
      INFO_message("Quorrel: fitted model '%s': %d nonnegative components, ridge %.6g;\n       %s", f.name.c_str(),
                   (int)f.comp.size(), (double)f.ridge,
                   o.fit_condfold != nullptr ? "strict held-subject x held-condition fitting/scoring"
                                             : "leave-one-subject-out weights and held-subject scoring");
}

// Splits "A-B" into two known names. Returns true when the pair is fitted and has been stored in
// the run; false means two fixed models, whose list indices are in ra and rb. Fits must be built
// first, or their names are unknown here.
bool rsa_resolve_contrast(rsa_run &run, const char *req, int *ra, int *rb) {
  const size_t rl = strlen(req);
  const int NM = (int)run.models.size(), NF = (int)run.fitted.fits.size();
  // Candidates for A, longest first: models, then fitted models.  kind 0
  // fixed pair, 1 fitted pair, 2 mixed pair.
  int best_a = -1, best_b = -1, kind = -1;
  size_t best_len = 0;
  // One index covers both lists: below NM it is a model, from NM on it is fit c - NM.
  for (int c = 0; c < NM + NF; c++) {
    const bool afit = c >= NM;
    const std::string &an = afit ? run.fitted.fits[c - NM].name : run.models[c].name;
    // Names may contain '-', so the first dash need not be the split. The length test comes first
    // and keeps req[an.size()] inside the text. With models a, a-b, c and b-c, the request "a-b-c"
    // is read as a-b against c.
    if (an.size() >= rl || (kind >= 0 && an.size() <= best_len) || strncmp(req, an.c_str(), an.size()) != 0 ||
        req[an.size()] != '-')
      continue;
    const std::string rest(req + an.size() + 1);
    const int bm = find_model(run, rest), bf = find_fit(run, rest);
    int b = -1, k = -1;
    // The other side is looked up in A's own list first, where A itself does not count, so a model
    // is never contrasted with itself.
    if (!afit) {
      if (bm >= 0 && bm != c) b = bm, k = 0;
      else if (bf >= 0) b = bf, k = 2;
    } else {
      if (bf >= 0 && bf != c - NM) b = bf, k = 1;
      else if (bm >= 0) b = bm, k = 2;
    }
    // A prefix whose remainder is no known name is passed over and cannot displace a shorter one
    // that works. Among the splits that work, length alone decides, whichever kind they are.
    if (k < 0) continue;
    best_a = afit ? c - NM : c, best_b = b, kind = k, best_len = an.size();
  }
  if (kind < 0) {
    std::string known;
    for (const auto &m : run.models) known += (known.empty() ? "" : ", ") + m.name;
    for (const auto &f : run.fitted.fits) known += (known.empty() ? "" : ", ") + f.name;
    if (known.size() > 1023) known.resize(1023);
    ERROR_exit("Quorrel: -model_contrast '%s' must be 'A-B' where A and B are\n"
               "       two fixed models or two fitted models.  Known models: %s",
               req, known.c_str());
  }
  if (kind == 2)
    ERROR_exit("Quorrel: -model_contrast '%s' mixes a fixed-model association with a\n"
               "       fitted-model held-out accuracy.  Compare two fixed models or two\n"
               "       -model_fit models; those estimands cannot be paired directly.",
               req);
  if (kind == 1) {
    rsa_contrast c;
    // The stored name is cut to 159 characters, while a and b index run.fitted.fits rather than
    // the model list.
    c.name = std::string(req).substr(0, 159);
    c.a = best_a, c.b = best_b;
    run.fitted.contrasts.push_back(c);
    return true;
  }
  *ra = best_a, *rb = best_b;
  return false;
}

namespace {

// Classic RSA's superiority contrasts of two fitted models on null studies where both models match the data
// equally (bench/joint_null, part fitted: 8 conditions, 30 regions, 199 draws): the share of tests at p < 0.05
// and at p <= 0.01, by subjects; at 12 subjects also with two condition folds (-fit_condfold).
struct fitted_superiority_level {
  int nsubj;
  float p05, p01, fold_p05, fold_p01;  // fold rates < 0: not measured
};
// Rows must stay in ascending order of subjects, because the search below keeps the last row that
// fits.
const fitted_superiority_level kFittedSuperiority[] = {
    {12, 0.072f, 0.023f, 0.057f, 0.017f},
    {24, 0.056f, 0.016f, -1.0f, -1.0f},
    {40, 0.054f, 0.016f, -1.0f, -1.0f},
};

// The bootstrap of outer subjects rejects more often than its level there; the run says so with the nearest
// measured size at or below its subjects (the smallest where it has fewer).
void warn_fitted_superiority_level(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.mode != RSA_MODE_CLASSIC || o.contrast_hyp != RSA_CONTRAST_SUPERIORITY || run.fitted.contrasts.empty() ||
      o.nperm <= 0)
    return;
  const fitted_superiority_level *lv = &kFittedSuperiority[0];
  // A run of 30 subjects gets the row for 24 and one of 100 the row for 40. One of 8 matches none
  // and keeps the row for 12, and the message then adds that fewer subjects were not measured.
  for (const fitted_superiority_level &l : kFittedSuperiority)
    if (run.nsubj >= l.nsubj) lv = &l;
  // Where the fold rates were not measured, the rates without folds are quoted and the text does
  // not mention folds. A run of 24 subjects with folds thus reports 0.056 and 0.016.
  const bool folds = run.fitted.have_condfold && lv->fold_p05 >= 0.0f;
  WARNING_message(
      "Quorrel: in simulated null studies of %d subjects%s whose two fitted models matched\n"
      "       the data equally, the fitted superiority contrast rejected at 0.05 in %.3f of\n"
      "       tests and at 0.01 in %.3f%s\n"
      "       (docs/methods.md, section 'Fitted models and superiority contrasts')",
      lv->nsubj, folds ? " with condition folds" : "", folds ? lv->fold_p05 : lv->p05,
      folds ? lv->fold_p01 : lv->p01, run.nsubj < lv->nsubj ? "; fewer subjects were not measured" : "");
}

}  // namespace

// Runs after the contrasts are resolved. It prints the sign of each fitted contrast, then checks
// that the hypothesis suits the null.
void rsa_fitted_contrast_notes(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  for (const auto &c : run.fitted.contrasts)
    if (!o.quiet)
      INFO_message("Quorrel: fitted contrast '%s' -> %s", c.name.c_str(), rsa_contrast_sign_text(run, c, true).c_str());
  // All that follows, the closing warning included, applies only when the run has fitted contrasts
  // and no fixed ones.
  if (run.fitted.contrasts.empty() || !run.contrasts.empty()) return;
  if (!o.contrast_hyp_given && !o.quiet)
    WARNING_message("Quorrel: -model_contrast is using -contrast_hypothesis legacy;\n"
                    "       specify superiority or alignment to make the scientific null explicit");
  // In classic RSA alignment goes with relabelled conditions and superiority with resampled
  // subjects; this test and the next stop the two crossed combinations. The legacy hypothesis
  // passes both.
  if (o.mode == RSA_MODE_CLASSIC && o.contrast_hyp == RSA_CONTRAST_ALIGNMENT && !o.classic_conditions)
    ERROR_exit("Quorrel: classic -classic_null subjects tests paired superiority, not a sharp alignment null;\n"
               "       use -classic_null conditions for -contrast_hypothesis alignment");
  if (o.mode == RSA_MODE_CLASSIC && o.contrast_hyp == RSA_CONTRAST_SUPERIORITY && o.classic_conditions)
    ERROR_exit("Quorrel: the shared condition-label contrast null does not test equal nonzero model performance;\n"
               "       use -contrast_hypothesis alignment, or -classic_null subjects for superiority");
  // Comes last, so the measured rates are quoted just for a combination that was accepted.
  warn_fitted_superiority_level(run);
}
