/*
 * Gives every subject its own model matrix at each time point. rsa_read_subject_series parses a
 * manifest of subject, time and path into a table held by o.mss, rsa_check_subject_series matches
 * its subjects to the imaging data, and rsa_build_subject_series_models reads the matrices and
 * adds one model per time point, with the subjects' triangles kept in run.classic. The table must
 * be read before the other two are called; while o.mss is null they do nothing.
 */
#include "programs/Quorrel/subject_model_series.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/matfile.h"
#include "analysis/rdm_vector.h"
#include "analysis/subject_subsets.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/series_conditions.h"
#include "runtime/messages.h"

namespace {

// Closes the manifest when the unique_ptr is reset or destroyed; unique_ptr skips the call for a
// null pointer, so a failed fopen is harmless.
struct file_closer {
  void operator()(FILE *f) const { fclose(f); }
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

int index_of(const std::vector<std::string> &v, const std::string &s) {
  for (size_t k = 0; k < v.size(); k++)
    if (v[k] == s) return (int)k;
  return -1;
}

}  // namespace

void rsa_read_subject_series(rsa_opts &o) {
  if (o.mss_mode == 0) return;
  if (!o.model_label.empty() || !o.mat_label.empty() || !o.dset_label.empty() || !o.run_model.empty())
    ERROR_exit("Quorrel: -model_series_subjects defines the complete ordered model set;\n"
               "       do not combine it with other model inputs");
  if (o.model_joint || !o.ortvec.empty() || !o.contrasts.empty() || !o.commonality.empty() || !o.fits.empty() || o.loo)
    ERROR_exit("Quorrel: -model_series_subjects tests each time point separately\n"
               "       with joint time x space FDR/FWE; joint/nuisance/fitted/\n"
               "       contrast/commonality and predictive -loo options are separate estimands");

  const char *name = o.mss_file;
  std::unique_ptr<FILE, file_closer> fp(fopen(name, "r"));
  if (!fp) ERROR_exit("Quorrel: can't open -model_series_subjects file '%s'", name);
  std::string dir = std::string(name).substr(0, 5095);
  const size_t slash = dir.rfind('/');
  // Relative matrix paths start at the manifest's folder: in/list.txt gives "in", list.txt gives
  // ".", and /list.txt gives an empty string, which the later join with "/" turns into the root.
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);

  auto rec = std::make_unique<rsa_subject_series>();
  rec->name = name;
  rec->mode = o.mss_mode;
  struct row {
    int s, t;
    std::string path;
  };
  std::vector<row> rows;
  char buf[8192];
  int line = 0;
  while (fgets(buf, sizeof buf, fp.get()) != nullptr) {
    line++;
    if (strchr(buf, '\n') == nullptr && !feof(fp.get())) {
      // fgets can stop at 8191 characters before it notices the end of the file, so one more read
      // decides. A character found here is fatal, so none is ever lost from a following line.
      const int c = fgetc(fp.get());  // a full buffer may still be the whole last line
      if (c != EOF) ERROR_exit("Quorrel: -model_series_subjects '%s' line %d is too long", name, line);
    }
    char *p = buf;
    while (blank(*p)) p++;
    if (*p == '\0' || *p == '#') {
      rsa_series_comment_line(o, "-model_series_subjects", name, line, p);
      continue;
    }
    // Subject and time labels, then the matrix path; a quoted word keeps its
    // blanks and "#" (Oskern quotes names that hold them).
    const std::vector<std::string> w = rsa_series_words("-model_series_subjects", name, line, p, {511, 511, 4095});
    // The heading is optional and its case is ignored. It is recognised only before the first data
    // row; the same words further down are read as data.
    if (rows.empty() && w.size() == 3 && strcasecmp(w[0].c_str(), "Subj") == 0 &&
        strcasecmp(w[1].c_str(), "Time") == 0 &&
        (strcasecmp(w[2].c_str(), "ModelFile") == 0 || strcasecmp(w[2].c_str(), "MatrixFile") == 0))
      continue;
    if (w.size() < 3)
      ERROR_exit("Quorrel: -model_series_subjects '%s' line %d needs Subj, Time, and ModelFile", name, line);
    if (w.size() > 3)
      ERROR_exit("Quorrel: -model_series_subjects '%s' line %d has extra text; fields must be one token", name, line);
    // -1 means the label is new. A pair can repeat only when both labels are known, so the earlier
    // rows are searched just in that case.
    int s = index_of(rec->subj, w[0]), t = index_of(rec->time, w[1]);
    if (s >= 0 && t >= 0)
      for (const auto &r : rows)
        if (r.s == s && r.t == t)
          ERROR_exit("Quorrel: -model_series_subjects '%s' repeats Subj %s, Time %s", name, w[0].c_str(),
                     w[1].c_str());
    std::string path;
    if (w[2][0] == '/') {
      path = w[2];
    } else {
      if (dir.size() + w[2].size() + 2 > 5095)
        ERROR_exit("Quorrel: subject model-series matrix path is too long at line %d", line);
      path = dir + "/" + w[2];
    }
    // Indices follow first appearance, so the time points keep the manifest's order and are not
    // sorted. The index is taken before push_back, while size() is still the new element's
    // position.
    if (s < 0) s = (int)rec->subj.size(), rec->subj.push_back(w[0]);
    if (t < 0) t = (int)rec->time.size(), rec->time.push_back(w[1]);
    rows.push_back({s, t, path});
  }
  fp.reset();
  rec->nsubj = (int)rec->subj.size();
  rec->ntime = (int)rec->time.size();
  if (rec->nsubj < 2)
    ERROR_exit("Quorrel: -model_series_subjects '%s' has %d subject%s; need at least 2", name, rec->nsubj,
               rec->nsubj == 1 ? "" : "s");
  if (rec->ntime < 2)
    ERROR_exit("Quorrel: -model_series_subjects '%s' has %d time point%s; need at least 2", name, rec->ntime,
               rec->ntime == 1 ? "" : "s");
  // Repeated pairs were refused above, so the count alone proves that the table is full: 3
  // subjects by 4 times need 12 rows, and 11 leave a gap. The product is taken in 64 bits so that
  // it cannot overflow an int.
  if ((int64_t)rows.size() != (int64_t)rec->nsubj * rec->ntime)
    ERROR_exit("Quorrel: -model_series_subjects '%s' is incomplete: %d rows for %d subjects x %d times", name,
               (int)rows.size(), rec->nsubj, rec->ntime);
  // Each subject's times lie together, whatever order the rows came in: with 4 times, subject 2 at
  // time 1 is element 2 * 4 + 1 = 9.
  rec->file.assign((size_t)rec->nsubj * rec->ntime, std::string());
  for (const auto &r : rows) rec->file[(size_t)r.s * rec->ntime + r.t] = r.path;

  if (rec->mode == 2) {
    if (o.classic_null_given && !o.classic_conditions)
      ERROR_exit("Quorrel: LOO subject-series templates overlap across participants,\n"
                 "       so '-classic_null subjects' would treat dependent effects\n"
                 "       as independent. Use '-classic_null conditions'.");
    if (o.bootstrap > 0)
      ERROR_exit("Quorrel: subject bootstrap is not valid for overlapping LOO\n"
                 "       templates without rebuilding every held-out group model.\n"
                 "       Use paired mode or condition bootstrap instead.");
    // An explicit choice of the subject null was refused above; when no null was chosen, the
    // condition null is set here without a message.
    o.classic_conditions = 1;
  }
  if (o.save_rdm != nullptr)
    ERROR_exit("Quorrel: -save_rdm is not used with -model_series_subjects; the\n"
               "       manifest already names every subject/time model RDM");
  o.series_time = rec->time;
  o.ntime = rec->ntime;
  o.series_flag = true;
  // Ownership passes to o as a raw pointer only after the last check, and the later stages read
  // the table from there.
  o.mss = rec.release();
}

void rsa_check_subject_series(const rsa_opts &o, int nimg, const char *const *labels) {
  const rsa_subject_series *rec = o.mss;
  if (rec == nullptr) return;
  if (rec->nsubj != nimg)
    ERROR_exit("Quorrel: -model_series_subjects has %d subjects but the imaging input has %d", rec->nsubj, nimg);
  for (int r = 0; r < nimg; r++)
    if (index_of(rec->subj, labels[r]) < 0)
      ERROR_exit("Quorrel: -model_series_subjects is missing imaging subject '%s'", labels[r]);
  // The reverse search also catches a repeated imaging label: for manifest subjects s01 and s02
  // and images s01 and s01, the count and the first loop both pass, but s02 is not found.
  for (const auto &s : rec->subj) {
    bool found = false;
    for (int r = 0; r < nimg && !found; r++) found = s == labels[r];
    if (!found) ERROR_exit("Quorrel: -model_series_subjects contains unexpected subject '%s'", s.c_str());
  }
}

void rsa_build_subject_series_models(rsa_run &run, int K, bool dissim) {
  const rsa_subject_series *rec = run.opts->mss;
  if (rec == nullptr) return;
  // Number of condition pairs: K = 4 gives 6. K = 2 gives 1, and a single value is always
  // constant, so the flatness test below asks for P > 1.
  const int n = (int)run.subj.size(), P = K * (K - 1) / 2;
  if (run.classic == nullptr) ERROR_exit("Quorrel internal error: subject models need the classic-RSA state");
  rsa_classic_state &cs = *run.classic;
  // Looked up once because one condition order holds for all the matrices; this also keeps its
  // message from repeating.
  const std::vector<int> order = rsa_series_condition_map(run, K);
  for (int t = 0; t < rec->ntime; t++) {
    rsa_model m;
    char lab[16];
    // The model is named by position, so the thirteenth time point is t0012; the manifest's own
    // label stays in rec->time.
    snprintf(lab, sizeof lab, "t%04d", t);
    m.name = lab;
    m.kind = RSA_MODEL_SUBJECT;
    // The subjects' triangles replace the fixed model in every comparison.
    cs.subj_model_tri.resize(run.models.size() + 1);
    // The new slot has the index the model gets from push_back at the end of this pass, which
    // keeps triangles and models paired even when run.models was not empty at the start.
    std::vector<float> &tri = cs.subj_model_tri.back();
    tri.assign((size_t)n * P, 0.0f);
    for (int s = 0; s < n; s++) {
      // Rows of tri follow run.subj, while the table follows the manifest, so each subject is
      // found by label and not by position.
      const int ms = index_of(rec->subj, run.subj[s]);
      const std::string none;
      const std::string &file = ms >= 0 ? rec->file[(size_t)ms * rec->ntime + t] : none;
      THD_rdm *r = ms >= 0 ? THD_rdm_read_1D(file.c_str(), K) : nullptr;
      if (r == nullptr && ms >= 0) ERROR_exit("%s", THD_rdm_read_error());
      if (r == nullptr)
        ERROR_exit("Quorrel: cannot read subject model for Subj %s, Time %s from '%s'", run.subj[s].c_str(),
                   rec->time[t].c_str(), file.c_str());
      // Reordering needs the square matrix, so it comes before the triangle is taken.
      rsa_series_reorder(r, order);
      rsa_dissimilarity_to_neural_sense(r, dissim);
      // Unless dissim is set, the row holds 1 minus the dissimilarity, which the message below
      // undoes: a matrix of 0.3 throughout is stored as 0.7 and reported as 0.3.
      float *row = tri.data() + (size_t)s * P;
      THD_rdm_to_vector(r, row);
      THD_rdm_free(r);
      // A subject's matrix whose dissimilarities are all equal correlates with nothing: the subject would enter
      // the time point's group statistic at r 0 at every location.  Refused as a constant model is.
      if (P > 1 && THD_values_flat((size_t)P, row))
        ERROR_exit("Quorrel: -model_series_subjects matrix '%s' (Subj %s, Time %s) is constant:\n"
                   "       every dissimilarity is %g, so it cannot be compared with the neural matrices",
                   file.c_str(), run.subj[s].c_str(), rec->time[t].c_str(),
                   (double)(dissim ? row[0] : 1.0f - row[0]));
    }
    run.models.push_back(std::move(m));
  }
}
