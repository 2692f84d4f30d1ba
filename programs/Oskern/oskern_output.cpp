/*
 * Names, reserves and writes all files of a run. trdm_check_outputs registers the input files and
 * enters the names the run is going to write, so a clash stops the run early; trdm_write_outputs
 * then writes the tables and matrices and commits them together. Both build names through Names
 * and pass them to refuse_existing, which keeps one slot per name in a process-wide set. The
 * conditions that select a file are repeated in both functions and have to be changed together.
 * Tables are written through OutFile, which turns a failed write into a fatal error when the file
 * is closed.
 */
#include "programs/Oskern/oskern_output.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/output_set.h"
#include "programs/Oskern/oskern_workers.h"
#include "analysis/series_manifest.h"
#include "programs/Oskern/oskern_dynamics.h"
#include "programs/Oskern/oskern_support.h"
#include "programs/Oskern/oskern_window_data.h"
#include "runtime/file_system.h"
#include "runtime/formatted_text.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/trace.h"

namespace {

// The run's outputs form one set: written under temporary names, renamed
// into place together when every one of them succeeded.
THD_output_set *outputs() {
  // Created on first use and shared by the checking and the writing pass, so slots handed out in
  // the first are still valid in the second.
  static THD_output_set *set = THD_outset_new("Oskern");
  return set;
}
// Remembers the slot of each name already entered. Most names come twice, once when checked and
// once when written, and the second call has to get the same slot, not a new one.
std::map<std::string, int> &output_index() {
  static std::map<std::string, int> index;
  return index;
}

// Refuses an existing output and enters the name in the run's set; returns
// its index there.
int refuse_existing(const std::string &name) {
  // The directory and input tests come before the overwrite test and do not depend on it, so
  // -overwrite lets the run replace an older output but not a file it reads.
  if (THD_is_directory(name.c_str())) ERROR_exit("Oskern: cannot write '%s'", name.c_str());
  if (THD_outset_input_named(outputs(), name.c_str())) ERROR_exit("Oskern: no output was written");
  // (the refusal names the option that replaces it, as the other programs' do)
  if (!THD_overwrite_allowed() && THD_name_exists(name.c_str()))
    ERROR_exit("Oskern: output file '%s' already exists (use -overwrite to replace it)", name.c_str());
  // Reached only after the tests above, which are repeated on every call. A file that appeared
  // between the check and the writing therefore still stops the run.
  auto it = output_index().find(name);
  if (it != output_index().end()) return it->second;
  const int k = THD_outset_add_file(outputs(), name.c_str());
  output_index()[name] = k;
  return k;
}

// A text output opened after its refusal check; every write failure (open,
// short write, close) stops the run.
class OutFile {
 public:
  // Takes the slot first, so a refusal comes before anything is opened. The stream is opened
  // through the output set, which is what delays the final name until the commit.
  explicit OutFile(const std::string &name) : name_(name) {
    slot_ = refuse_existing(name_);
    fp_ = THD_outset_open(outputs(), slot_);
    if (fp_ == nullptr) ERROR_exit("Oskern: cannot write '%s'", name_.c_str());
  }
  // The object owns its stream; a copy would close the same one a second time.
  OutFile(const OutFile &) = delete;
  OutFile &operator=(const OutFile &) = delete;
  // Leaving the scope completes the file. A write error is therefore reported here at the latest,
  // by ending the program from the destructor.
  ~OutFile() { close(); }
  // The attribute counts the hidden object argument as 1, so the format is argument 2 and the
  // values start at 3.
  void printf(const char *fmt, ...) ORNU_PRINTF(2, 3) {
    va_list ap;
    va_start(ap, fmt);
    // The failure is only noted, so long loops need no test after each line; close() reports it.
    if (vfprintf(fp_, fmt, ap) < 0) failed_ = true;
    va_end(ap);
  }
  void close() {
    // Makes a second call harmless, as happens when the destructor follows an explicit close.
    if (fp_ == nullptr) return;
    bool bad = failed_;
    // Runs even after an earlier failure, so the stream is released in either case. Buffered text
    // may reach the disk only now, so a full disk can first show here.
    if (!THD_outset_close(outputs(), slot_, fp_)) bad = true;
    fp_ = nullptr;
    if (bad) ERROR_exit("Oskern: cannot write '%s'", name_.c_str());
  }

 private:
  std::string name_;
  int slot_ = -1;
  FILE *fp_ = nullptr;
  bool failed_ = false;
};

// Writes one square matrix by one of two routes, chosen by its contents: the library's matrix
// writer when all n * n cells are finite, plain text when one of them is not.
void write_matrix(const std::string &name, const THD_rdm *r) {
  const size_t nn = (size_t)r->n * (size_t)r->n;
  if (std::all_of(r->mat, r->mat + nn, [](float v) { return std::isfinite(v); })) {
    // The library writer opens its file by name, so it is given the slot's temporary name. Writing
    // to the final name would bypass the joint commit.
    const char *tmp = THD_outset_temp_name(outputs(), refuse_existing(name));
    if (tmp == nullptr || !THD_rdm_write_1D(tmp, r)) ERROR_exit("Oskern: cannot write '%s'", name.c_str());
    return;
  }
  // A matrix that holds cells without data (not a number: a subject's
  // window without data, a dynamics entry with such a window) keeps them as
  // "nan", in the matrix writer's layout: that writer sets them to 0, which
  // would read as a measured distance or similarity of 0.
  OutFile f(name);
  // Cells are stored row after row. The "%14g" format prints a not-a-number cell as text instead
  // of changing it.
  for (int i = 0; i < r->n; i++) {
    for (int j = 0; j < r->n; j++) f.printf(" %14g", double(r->mat[(size_t)i * r->n + j]));
    f.printf("\n");
  }
}

// The part of a name after its last '/'.
std::string base_name(const std::string &s) {
  // "out/run_group_t0000.1D" becomes "run_group_t0000.1D". Manifests list matrices this way
  // because both share the prefix and so lie in the same folder, which can then be moved as a
  // whole.
  size_t k = s.rfind('/');
  return k == std::string::npos ? s : s.substr(k + 1);
}

// The one place where output names are built, so that the checking and the writing pass agree on
// them. It keeps a reference to the run and a pointer into the prefix text, and is valid only
// while both live unchanged.
struct Names {
  const trdm_run &run;
  const char *P;
  explicit Names(const trdm_run &r) : run(r), P(r.opts->prefix.c_str()) {}
  // With the prefix OUT and the suffix "time.1D" this gives "OUT.trdm.time.1D".
  std::string main(const char *suffix) const { return ORNU_format_text("%s.trdm.%s", P, suffix); }
  // The label goes through trdm_file_label before it enters a file name. The names below also
  // carry the subject's index, so they stay distinct even if two subjects got the same label.
  std::string subj_label(int s) const { return trdm_file_label(run.ob->subjects[s]); }
  std::string nb_label(int k) const { return trdm_file_label(run.nb->name[k]); }
  // Prefix OUT, subject 2 and window 5 give "OUT_s0002_", the label, then "_t0005.1D". Four digits
  // are a minimum width: a larger index takes more and is not cut.
  std::string subject_window(int s, int w) const {
    return ORNU_format_text("%s_s%04d_%s_t%04d.1D", P, s, subj_label(s).c_str(), w);
  }
  std::string subject_dynamics(int s) const {
    return ORNU_format_text("%s_s%04d_%s_dynamics.1D", P, s, subj_label(s).c_str());
  }
  // The neighbourhood's index and label stand between subject and window, which keeps these names
  // apart from the whole-feature matrices of the same subject.
  std::string nb_window(int s, int k, int w) const {
    return ORNU_format_text("%s_s%04d_%s_n%04d_%s_t%04d.1D", P, s, subj_label(s).c_str(), k, nb_label(k).c_str(), w);
  }
  std::string nb_dynamics(int s, int k) const {
    return ORNU_format_text("%s_s%04d_%s_n%04d_%s_dynamics.1D", P, s, subj_label(s).c_str(), k, nb_label(k).c_str());
  }
  std::string loo_manifest() const { return ORNU_format_text("%s.loo_model_series.1D", P); }
  std::string paired_manifest() const { return ORNU_format_text("%s.paired_model_series.1D", P); }
  std::string indep_manifest() const { return ORNU_format_text("%s.model_series.1D", P); }
  std::string loo_matrix(int s, int w) const {
    return ORNU_format_text("%s_loo_s%04d_%s_t%04d.1D", P, s, subj_label(s).c_str(), w);
  }
  std::string group_matrix(int w) const { return ORNU_format_text("%s_group_t%04d.1D", P, w); }
};

// The default case covers a run without a model series.
const char *series_meta(int mode) {
  switch (mode) {
    case TRDM_SERIES_INDEPENDENT: return "independent-sample group mean";
    case TRDM_SERIES_PAIRED: return "paired subject-indexed";
    case TRDM_SERIES_LOO: return "leave-one-subject-out group mean";
    default: return "not written";
  }
}

}  // namespace

// Enters names without opening any file. It needs the table, the windows and the neighbourhoods
// already read, since their counts and labels form the names. A file that is written but not
// listed here would be refused only when its turn to be written comes.
void trdm_check_outputs(const trdm_run &run) {
  ENTRY("trdm_check_outputs");
  const trdm_options &o = *run.opts;
  const Names N(run);
  const int S = run.ob->nsubj(), W = run.win->n;
  // Zero without a feature graph; the loops over neighbourhoods then have nothing to do.
  const int NB = run.nb ? run.nb->n : 0;
  // No output may replace a file the run reads.
  for (const std::string *f : {&o.data_table, &o.time_axis, &o.feature_axis, &o.neighborhoods, &o.model_mat,
                               &o.model_conditions})
    THD_outset_add_input(outputs(), f->c_str());
  // The observation matrices count as inputs too, so a prefix that happens to produce one of their
  // names is caught.
  for (const trdm_observation &ob : run.ob->obs) THD_outset_add_input(outputs(), ob.path.c_str());
  for (const char *sfx : {"1D", "time.1D", "conditions.1D", "features.1D", "counts.1D", "nsubj.1D", "meta"})
    refuse_existing(N.main(sfx));
  // One name per subject and window: 3 subjects and 4 windows give 12 entries.
  if (o.subject_matrices)
    for (int s = 0; s < S; s++)
      for (int w = 0; w < W; w++) refuse_existing(N.subject_window(s, w));
  if (o.model_series == TRDM_SERIES_LOO) {
    refuse_existing(N.loo_manifest());
    for (int s = 0; s < S; s++)
      for (int w = 0; w < W; w++) refuse_existing(N.loo_matrix(s, w));
  } else if (o.model_series == TRDM_SERIES_PAIRED) {
    refuse_existing(N.paired_manifest());
  } else if (o.model_series == TRDM_SERIES_INDEPENDENT) {
    refuse_existing(N.indep_manifest());
    // The group mean has no subject, so there is one matrix per window, against one per subject
    // and window for the leave-one-out series.
    for (int w = 0; w < W; w++) refuse_existing(N.group_matrix(w));
  }
  // With a feature graph the inference covers time x neighbourhood cells and goes to the
  // neighbourhood files entered further down, so these two are not written.
  if (o.has_model() && !run.nb) {
    refuse_existing(N.main("fits.1D"));
    refuse_existing(N.main("inference.1D"));
  }
  if (o.dynamics) {
    refuse_existing(N.main("dynamics.1D"));
    if (o.subject_matrices)
      for (int s = 0; s < S; s++) refuse_existing(N.subject_dynamics(s));
  }
  if (o.cross_time) refuse_existing(N.main("cross_time_crossnobis.1D"));
  if (run.nb) {
    refuse_existing(N.main("neighborhoods.1D"));
    refuse_existing(N.main("neighborhood_axis.1D"));
    refuse_existing(N.main("neighborhood_nsubj.1D"));
    if (o.has_model()) {
      refuse_existing(N.main("neighborhood_fits.1D"));
      refuse_existing(N.main("neighborhood_inference.1D"));
    }
    if (o.dynamics) refuse_existing(N.main("neighborhood_dynamics.1D"));
    if (o.cross_time) refuse_existing(N.main("neighborhood_cross_time_crossnobis.1D"));
    if (o.subject_matrices)
      for (int s = 0; s < S; s++)
        for (int k = 0; k < NB; k++) {
          for (int w = 0; w < W; w++) refuse_existing(N.nb_window(s, k, w));
          if (o.dynamics) refuse_existing(N.nb_dynamics(s, k));
        }
  }
  // Checks the set as a whole, which is possible only after the last name has been entered.
  if (!THD_outset_check(outputs())) ERROR_exit("Oskern: no output was written");
  EXRETURN;
}

namespace {

// Puts the null and its relabelings at the head of both inference tables, so each can be read
// without the meta file. Requested and used counts are printed separately because the number of
// relabelings used is taken from the inference record.
void write_inference_header(OutFile &f, const trdm_options &o, const trdm_inference &inf) {
  f.printf("# model_matrix: %s\n", o.model_mat.c_str());
  f.printf("# model_conditions: %s\n", o.model_conditions.c_str());
  f.printf("# comparison: %s\n", trdm_compare_name(o.compare));
  f.printf("# temporal_null: %s\n", o.temporal_null == TRDM_NULL_SUBJECTS ? "subjects" : "conditions");
  // The null decides how far a p value reaches: sign flips over subjects speak for the population
  // of subjects, relabelled conditions only for the sample observed.
  f.printf("# tested_population: %s\n",
           o.temporal_null == TRDM_NULL_SUBJECTS ? "population subjects" : "fixed observed subject/condition sample");
  f.printf("# two-sided; requested_nperm=%d used_nperm=%d relabelings=%s seed=%ld\n", o.nperm, inf.R,
           inf.exact ? "exact" : "sampled", (long)o.seed);
}

void write_model_comments(OutFile &f, const trdm_options &o) {
  f.printf("# model_matrix: %s\n", o.model_mat.c_str());
  f.printf("# model_conditions: %s\n", o.model_conditions.c_str());
  f.printf("# comparison: %s\n", trdm_compare_name(o.compare));
}

// Writes one "key value" pair per line. Values can hold blanks, such as "not requested", so the
// value is everything after the first blank.
void write_meta(const trdm_run &run, const std::string &name) {
  const trdm_options &o = *run.opts;
  const int W = run.win->n;
  const int NB = run.nb ? run.nb->n : 0;
  OutFile f(name);
  f.printf("format Oskern\n");
  // The movie's first line prints the same version from its own literal, so both have to be
  // changed together.
  f.printf("version %s\n", "5");
  f.printf("observation_table %s\n", o.data_table.c_str());
  f.printf("time_axis %s\n", o.time_axis.c_str());
  f.printf("feature_axis %s\n", o.feature_axis.c_str());
  f.printf("metric %s\n", o.metric_name.c_str());
  f.printf("window_width %d\n", o.window_width);
  f.printf("window_step %d\n", o.window_step);
  f.printf("window_reduce %s\n", trdm_reduce_name(o.reduce));
  f.printf("condition_centering %s\n", trdm_centering_name(o.centering));
  f.printf("subjects %d\n", run.ob->nsubj());
  f.printf("conditions %d\n", run.ob->ncond());
  f.printf("input_time %d\n", run.tx->n);
  f.printf("input_features %d\n", run.fx->n);
  f.printf("output_windows %d\n", W);
  f.printf("subject_matrices %s\n", o.subject_matrices ? "written" : "not written");
  f.printf("model_series %s\n", series_meta(o.model_series));
  // The inference pointer is null when none was run; otherwise the graph decides which family is
  // named.
  f.printf("inference %s\n", !run.inf ? "not requested"
                             : run.nb ? "time-x-neighborhood model comparison"
                                      : "temporal model comparison");
  f.printf("feature_neighborhoods %s\n", run.nb ? o.neighborhoods.c_str() : "not requested");
  f.printf("neighborhood_count %d\n", NB);
  f.printf("neighborhood_overlap allowed\n");
  f.printf("neighborhood_column_adjacency ignored\n");
  if (run.nb) {
    f.printf("neighborhood_time_cells %d\n", NB * W);
    // Each neighbourhood has W * (W + 1) / 2 window pairs with A <= B. For 3 neighbourhoods and 4
    // windows this is 3 * 4 * 5 / 2 = 30; the division is exact because one of W and W + 1 is
    // even.
    f.printf("neighborhood_cross_temporal_unique_cells %d\n", NB * W * (W + 1) / 2);
  }
  f.printf("rdm_dynamics %s\n", o.dynamics == 2 ? "pearson" : o.dynamics == 1 ? "spearman" : "not requested");
  f.printf("cross_time_crossnobis %s\n",
           o.cross_time ? "balanced-ordered-independent-partition-pairs" : "not requested");
  f.printf("cross_temporal_symmetry unique-triangle-A<=B\n");
  // 4 windows give 4 * 5 / 2 = 10 pairs: 6 of different windows and 4 on the diagonal.
  f.printf("cross_temporal_unique_cells %d\n", W * (W + 1) / 2);
  f.printf("cross_temporal_inference descriptive-only-not-performed\n");
  // These lines depend on the inference record itself, so the keys are absent, not empty, in a run
  // without inference.
  if (run.inf) {
    const bool subj = o.temporal_null == TRDM_NULL_SUBJECTS;
    f.printf("model_matrix %s\n", o.model_mat.c_str());
    f.printf("model_conditions %s\n", o.model_conditions.c_str());
    f.printf("comparison %s\n", trdm_compare_name(o.compare));
    f.printf("temporal_null %s\n", subj ? "subjects" : "conditions");
    f.printf("tested_population %s\n", subj ? "population-subjects" : "fixed-observed-subject-condition-sample");
    f.printf("tail two-sided\n");
    f.printf("nperm_requested %d\n", o.nperm);
    f.printf("nperm_used %d\n", run.inf->R);
    f.printf("relabelings %s\n", run.inf->exact ? "exact" : "sampled");
    f.printf("seed %ld\n", (long)o.seed);
    if (run.nb) {
      f.printf("family time-x-neighborhood\n");
      // The family is the set over which the multiple-testing correction runs: with a graph all
      // neighbourhood windows together, not one family per neighbourhood.
      f.printf("family_size %d\n", NB * W);
      f.printf("multiple_testing BH-and-maxFWE-over-complete-time-x-neighborhood-family\n");
    } else {
      f.printf("family time\n");
      f.printf("family_size %d\n", W);
      f.printf("multiple_testing BH-and-maxFWE-over-complete-time-family\n");
    }
  }
}

// An added second manifest line, naming the conditions of every matrix row
// in order: applied by position to conditions in another order, a series
// matches the wrong windows.  Older readers skip it as a comment.
void write_condition_line(OutFile &f, const trdm_observations &ob) {
  std::string line = "# ";
  line += THD_manifest_condition_key;
  // The list is in index order, the same order in which the matrix rows and columns are built.
  for (const std::string &c : ob.conditions) line.append(" ").append(THD_manifest_field(c));
  f.printf("%s\n", line.c_str());
}

// One manifest row: its fields quoted where a name holds a blank or a "#"
// (written bare, such a name is cut or split when read back).
void write_row(OutFile &f, const std::vector<std::string> &fields) {
  std::string line;
  for (const std::string &x : fields) line.append(line.empty() ? "" : " ").append(THD_manifest_field(x));
  f.printf("%s\n", line.c_str());
}

// Writes the manifest and, for the independent and leave-one-out series, the mean matrices it
// lists. With no series chosen no branch is taken and nothing is written.
void write_model_series(const trdm_run &run, const Names &N) {
  const trdm_options &o = *run.opts;
  const trdm_observations &ob = *run.ob;
  const trdm_windows &win = *run.win;
  const int S = ob.nsubj(), C = ob.ncond();
  // The mean over the subjects with data at the window (but skip); where
  // none has, the no-data mark.
  auto mean_rdm = [&](int w, int skip) {
    // The caller owns the returned matrix and frees it after writing.
    THD_rdm *m = THD_rdm_new(C);
    if (m == nullptr) ERROR_exit("Oskern: cannot allocate a model-series matrix");
    std::vector<int> with;
    // A skip of -1 matches no subject and so keeps them all. Subjects without data are left out of
    // both the sum and the count, so the mean is not pulled towards missing values.
    for (int s = 0; s < S; s++)
      if (s != skip && trdm_rdm_has_data(run.st->sw[s][w])) with.push_back(s);
    const int cnt = int(with.size());
    for (int e = 0; e < C * C; e++) {
      // Summed in double and in ascending subject order; the result is narrowed to float only
      // once, after the division.
      double sum = 0;
      for (int s : with) sum += run.st->sw[s][w]->mat[e];
      m->mat[e] = float(sum / cnt);
    }
    // With a count of 0 the division above has no meaningful result, so the whole matrix is marked
    // as holding no data, which write_matrix then keeps visible.
    if (cnt == 0) trdm_mark_no_data(m);
    m->is_dist = 1;
    return m;
  };
  if (o.model_series == TRDM_SERIES_INDEPENDENT) {
    // The manifest stays open while the matrices are written, so several slots of the set are in
    // use at once.
    OutFile f(N.indep_manifest());
    f.printf("# independent-sample group mean from Oskern; do not use for same-subject fusion\n");
    write_condition_line(f, ob);
    f.printf("Time ModelFile\n");
    for (int w = 0; w < win.n; w++) {
      THD_rdm *m = mean_rdm(w, -1);
      std::string name = N.group_matrix(w);
      write_matrix(name, m);
      write_row(f, {win.label[w], base_name(name)});
      THD_rdm_free(m);
    }
  } else if (o.model_series == TRDM_SERIES_PAIRED) {
    // This mode averages nothing: its rows refer to the subjects' own window matrices, and take
    // the names from the same N.subject_window that write_subject_matrices uses.
    OutFile f(N.paired_manifest());
    f.printf("# mode paired: each subject's own temporal RDM\n");
    write_condition_line(f, ob);
    f.printf("Subj Time ModelFile\n");
    for (int s = 0; s < S; s++)
      for (int w = 0; w < win.n; w++) write_row(f, {ob.subjects[s], win.label[w], base_name(N.subject_window(s, w))});
  } else if (o.model_series == TRDM_SERIES_LOO) {
    OutFile f(N.loo_manifest());
    f.printf("# mode loo: each model is the mean temporal RDM of every other subject\n");
    write_condition_line(f, ob);
    f.printf("Subj Time ModelFile\n");
    // With subjects 0, 1 and 2, the model for subject 1 is the mean of 0 and 2. The matrix listed
    // for a subject therefore does not contain that subject's own data.
    for (int s = 0; s < S; s++)
      for (int w = 0; w < win.n; w++) {
        THD_rdm *m = mean_rdm(w, s);
        std::string name = N.loo_matrix(s, w);
        write_matrix(name, m);
        write_row(f, {ob.subjects[s], win.label[w], base_name(name)});
        THD_rdm_free(m);
      }
  }
}

// The labels every table line names.
struct Labels {
  // Short accessors for the table writers. The pointers they return lead into the run's own
  // strings, so nothing is copied and they last as long as the run does.
  const trdm_run &run;
  const char *unit;
  explicit Labels(const trdm_run &r) : run(r), unit(r.tx->unit.c_str()) {}
  const char *subj(int s) const { return run.ob->subjects[s].c_str(); }
  const char *cond(int c) const { return run.ob->conditions[c].c_str(); }
  const char *wlab(int w) const { return run.win->label[w].c_str(); }
  double wval(int w) const { return run.win->value[w]; }
  const char *nbn(int k) const { return run.nb->name[k].c_str(); }
};

// The RDM movie: every subject's window RDMs, condition pair by pair.
void write_movie(const trdm_run &run, const Names &N) {
  const trdm_options &o = *run.opts;
  const Labels L(run);
  const int S = run.ob->nsubj(), C = run.ob->ncond(), W = run.win->n;
  // Joining the samples of a window multiplies the features, averaging them does not: 50 features
  // at width 4 give 200 with concat and 50 with mean.
  const int nout = run.fx->n * (o.reduce == TRDM_REDUCE_CONCAT ? o.window_width : 1);
  OutFile f(N.main("1D"));
  f.printf("# Oskern output version %s\n", "5");
  f.printf("# observation table: %s\n", o.data_table.c_str());
  f.printf("# time axis: %s\n", o.time_axis.c_str());
  f.printf("# feature axis: %s\n", o.feature_axis.c_str());
  f.printf("# estimator: %s; windows width=%d step=%d reduction=%s; output features=%d\n", o.metric_name.c_str(),
           o.window_width, o.window_step, trdm_reduce_name(o.reduce), nout);
  f.printf("# condition centering: %s\n", trdm_centering_name(o.centering));
  f.printf("# subjects=%d conditions=%d input_time=%d input_features=%d output_windows=%d\n", S, C, run.tx->n,
           run.fx->n, W);
  f.printf("Subj TimeIndex TimeValue TimeUnit TimeLabel ConditionA ConditionB Dissimilarity\n");
  // Only pairs with a < b are written, since the matrix is symmetric with a trivial diagonal: 4
  // conditions give 6 rows per subject and window. Nine significant digits are enough to restore a
  // float exactly.
  for (int s = 0; s < S; s++)
    for (int w = 0; w < W; w++)
      for (int a = 0; a < C; a++)
        for (int b = a + 1; b < C; b++)
          f.printf("%s %d %.12g %s %s %s %s %.9g\n", L.subj(s), w, L.wval(w), L.unit, L.wlab(w), L.cond(a), L.cond(b),
                   double(run.st->sw[s][w]->mat[(size_t)a * C + b]));
}

// The axes of the movie: windows, conditions and features.
void write_axes(const trdm_run &run, const Names &N) {
  const Labels L(run);
  const trdm_windows &win = *run.win;
  {
    // The braces end the file's scope, so it is closed and its errors are reported before the next
    // table is opened.
    OutFile f(N.main("time.1D"));
    f.printf("TimeIndex TimeValue TimeUnit TimeLabel StartIndex EndIndex StartLabel EndLabel\n");
    // win.end is used directly as an index into the time labels, so it is the last sample inside
    // the window, not one past it.
    for (int w = 0; w < win.n; w++)
      f.printf("%d %.12g %s %s %d %d %s %s\n", w, L.wval(w), L.unit, L.wlab(w), win.start[w], win.end[w],
               run.tx->label[win.start[w]].c_str(), run.tx->label[win.end[w]].c_str());
  }
  {
    OutFile f(N.main("conditions.1D"));
    f.printf("ConditionIndex Condition\n");
    for (int c = 0; c < run.ob->ncond(); c++) f.printf("%d %s\n", c, L.cond(c));
  }
  OutFile f(N.main("features.1D"));
  f.printf("FeatureIndex FeatureLabel\n");
  // FeatureIndex is the position in the feature axis, the same number the neighbourhood axis table
  // uses for its members.
  for (int k = 0; k < run.fx->n; k++) f.printf("%d %s\n", k, run.fx->label[k].c_str());
}

// Observations per subject and condition (per partition with crossnobis).
void write_counts(const trdm_run &run, const Names &N) {
  const trdm_observations &ob = *run.ob;
  const Labels L(run);
  OutFile f(N.main("counts.1D"));
  f.printf("Subj Condition Partition Observations\n");
  for (int s = 0; s < ob.nsubj(); s++)
    for (int c = 0; c < ob.ncond(); c++) {
      // The metric decides, not the presence of the column: with an ordinary metric the partitions
      // are pooled and the column reads "all", even if the table has one.
      if (run.opts->crossnobis) {
        // Partitions are listed per subject, so subjects may have different numbers of rows for
        // the same condition.
        for (int r = 0; r < int(ob.partitions[s].size()); r++) {
          int cnt = 0;
          for (const trdm_observation &x : ob.obs)
            if (x.subject == s && x.condition == c && x.partition_index == r) cnt++;
          f.printf("%s %s %s %d\n", L.subj(s), L.cond(c), ob.partitions[s][r].c_str(), cnt);
        }
      } else {
        // Counted by a full pass over the observations for each cell, which is simple and leaves
        // the record unchanged.
        int cnt = 0;
        for (const trdm_observation &x : ob.obs)
          if (x.subject == s && x.condition == c) cnt++;
        f.printf("%s %s all %d\n", L.subj(s), L.cond(c), cnt);
      }
    }
}

// The subjects with data at each window, and at each neighbourhood window.
void write_nsubj(const trdm_run &run, const Names &N) {
  const Labels L(run);
  const int S = run.ob->nsubj(), W = run.win->n;
  // The accessor argument lets one loop count both the whole-feature RDMs and those of a
  // neighbourhood, which are stored in differently nested vectors.
  auto count = [S](const std::function<const THD_rdm *(int)> &cell) {
    int n = 0;
    for (int s = 0; s < S; s++) n += trdm_rdm_has_data(cell(s));
    return n;
  };
  {
    OutFile f(N.main("nsubj.1D"));
    f.printf("# subjects with data at each window (of %d)\n", S);
    f.printf("TimeIndex TimeValue TimeUnit TimeLabel NSubj\n");
    for (int w = 0; w < W; w++)
      f.printf("%d %.12g %s %s %d\n", w, L.wval(w), L.unit, L.wlab(w),
               count([&](int s) { return run.st->sw[s][w]; }));
  }
  // Without a feature graph there are no names or stores for the second table, and reading them
  // would follow a null pointer.
  if (!run.nb) return;
  OutFile f(N.main("neighborhood_nsubj.1D"));
  f.printf("# subjects with data at each neighborhood window (of %d)\n", S);
  f.printf("NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel NSubj\n");
  for (int k = 0; k < run.nb->n; k++)
    for (int w = 0; w < W; w++)
      f.printf("%d %s %d %.12g %s %s %d\n", k, L.nbn(k), w, L.wval(w), L.unit, L.wlab(w),
               count([&](int s) { return run.st->snw[s][k][w]; }));
}

// The model fits per subject and window, and the inference per window.
void write_time_inference(const trdm_run &run, const Names &N) {
  const trdm_options &o = *run.opts;
  const trdm_inference &inf = *run.inf;
  const Labels L(run);
  // The fits are stored subject by subject with W cells each, so subject 2 at window 3 of 4 lies
  // at 2 * 4 + 3 = 11. This holds only without a feature graph, which is the only case in which
  // this function is called.
  const int S = run.ob->nsubj(), W = run.win->n;
  {
    OutFile f(N.main("fits.1D"));
    write_model_comments(f, o);
    f.printf("Subj TimeIndex TimeValue TimeUnit TimeLabel Fit FisherZ\n");
    for (int s = 0; s < S; s++)
      for (int w = 0; w < W; w++)
        f.printf("%s %d %.12g %s %s %.9g %.9g\n", L.subj(s), w, L.wval(w), L.unit, L.wlab(w),
                 double(inf.fit[(size_t)s * W + w]), double(inf.fisher_z[(size_t)s * W + w]));
  }
  OutFile f(N.main("inference.1D"));
  write_inference_header(f, o, inf);
  f.printf("# multiplicity: BH FDR and max-statistic FWE over one family of %d output windows\n", W);
  f.printf("TimeIndex TimeValue TimeUnit TimeLabel Effect Stat P Q PFWE\n");
  // Windows with too few subjects for the null hold not-a-number results and are still written, so
  // the table has one row for every window.
  for (int w = 0; w < W; w++)
    f.printf("%d %.12g %s %s %.9g %.9g %.9g %.9g %.9g\n", w, L.wval(w), L.unit, L.wlab(w), double(inf.effect[w]),
             double(inf.stat[w]), double(inf.p[w]), double(inf.q[w]), double(inf.pfwe[w]));
}

// The neighbourhood axis and every subject's neighbourhood window RDMs.
void write_neighborhood_tables(const trdm_run &run, const Names &N) {
  const Labels L(run);
  const int S = run.ob->nsubj(), C = run.ob->ncond(), W = run.win->n, NB = run.nb->n;
  {
    OutFile f(N.main("neighborhood_axis.1D"));
    f.printf("NeighborhoodIndex Neighborhood FeatureIndex Feature\n");
    // One row per membership: neighbourhoods may overlap, and a feature that belongs to two of
    // them appears twice.
    for (int k = 0; k < NB; k++)
      for (int m : run.nb->members[k]) f.printf("%d %s %d %s\n", k, L.nbn(k), m, run.fx->label[m].c_str());
  }
  OutFile f(N.main("neighborhoods.1D"));
  f.printf("# explicit feature neighborhoods: %s; overlaps allowed; feature adjacency ignored\n",
           run.opts->neighborhoods.c_str());
  f.printf(
      "Subj NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel ConditionA ConditionB "
      "Dissimilarity\n");
  // The nesting matches the store, snw[subject][neighbourhood][window], so the rows come out
  // sorted by those three indices.
  for (int s = 0; s < S; s++)
    for (int k = 0; k < NB; k++)
      for (int w = 0; w < W; w++)
        for (int a = 0; a < C; a++)
          for (int b = a + 1; b < C; b++)
            f.printf("%s %d %s %d %.12g %s %s %s %s %.9g\n", L.subj(s), k, L.nbn(k), w, L.wval(w), L.unit, L.wlab(w),
                     L.cond(a), L.cond(b), double(run.st->snw[s][k][w]->mat[(size_t)a * C + b]));
}

// The model fits and the inference per neighbourhood and window.
void write_neighborhood_inference(const trdm_run &run, const Names &N) {
  const trdm_options &o = *run.opts;
  const trdm_inference &inf = *run.inf;
  const Labels L(run);
  // K is the number of cells per subject in the inference record, and so the stride from one
  // subject to the next in the fits.
  const int S = run.ob->nsubj(), W = run.win->n, NB = run.nb->n, K = NB * W;
  {
    OutFile f(N.main("neighborhood_fits.1D"));
    write_model_comments(f, o);
    f.printf("Subj NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel Fit FisherZ\n");
    for (int s = 0; s < S; s++)
      for (int k = 0; k < NB; k++)
        for (int w = 0; w < W; w++) {
          // With 5 neighbourhoods and 4 windows K is 20, and subject 1, neighbourhood 2, window 3
          // lies at 20 + 2 * 4 + 3 = 31.
          size_t i = (size_t)s * K + (size_t)k * W + w;
          f.printf("%s %d %s %d %.12g %s %s %.9g %.9g\n", L.subj(s), k, L.nbn(k), w, L.wval(w), L.unit, L.wlab(w),
                   double(inf.fit[i]), double(inf.fisher_z[i]));
        }
  }
  OutFile f(N.main("neighborhood_inference.1D"));
  write_inference_header(f, o, inf);
  f.printf(
      "# multiplicity: BH FDR and synchronized max-statistic FWE over one family of %d time x neighborhood "
      "cells\n",
      K);
  f.printf("NeighborhoodIndex Neighborhood TimeIndex TimeValue TimeUnit TimeLabel Effect Stat P Q PFWE\n");
  for (int k = 0; k < NB; k++)
    for (int w = 0; w < W; w++) {
      // Windows run fastest within a neighbourhood, as in the fits: neighbourhood 2, window 3 of 4
      // is cell 11. Swapping the two factors would attach results to the wrong labels without any
      // error.
      int c = k * W + w;
      f.printf("%d %s %d %.12g %s %s %.9g %.9g %.9g %.9g %.9g\n", k, L.nbn(k), w, L.wval(w), L.unit, L.wlab(w),
               double(inf.effect[c]), double(inf.stat[c]), double(inf.p[c]), double(inf.q[c]), double(inf.pfwe[c]));
    }
}

// Only meaningful when dynamics is on, as in its callers; code 0 would also be named spearman.
const char *dynamics_name(const trdm_options &o) { return o.dynamics == 2 ? "pearson" : "spearman"; }

// Window-by-window recurrence of every subject's RDMs.
void write_dynamics(const trdm_run &run, const Names &N) {
  const Labels L(run);
  const int S = run.ob->nsubj(), W = run.win->n;
  OutFile f(N.main("dynamics.1D"));
  f.printf("# RDM-triangle recurrence; comparison=%s; canonical unique time cells A<=B\n", dynamics_name(*run.opts));
  f.printf("# descriptive only; no cross-temporal inference performed\n");
  f.printf("Subj TimeAIndex TimeAValue TimeAUnit TimeALabel TimeBIndex TimeBValue TimeBUnit TimeBLabel Similarity\n");
  // Starting B at A writes the diagonal and one half of the symmetric W x W matrix, so 4 windows
  // give 10 rows per subject.
  for (int s = 0; s < S; s++)
    for (int A = 0; A < W; A++)
      for (int B = A; B < W; B++)
        f.printf("%s %d %.12g %s %s %d %.12g %s %s %.9g\n", L.subj(s), A, L.wval(A), L.unit, L.wlab(A), B, L.wval(B),
                 L.unit, L.wlab(B), double((*run.dyn)[s]->mat[(size_t)A * W + B]));
}

// Cross-time crossnobis of every subject over all features.
void write_cross_time(const trdm_run &run, const Names &N) {
  const Labels L(run);
  const trdm_feature_axis &fx = *run.fx;
  OutFile f(N.main("cross_time_crossnobis.1D"));
  f.printf("# cross-time crossnobis; ordered independent partition pairs; canonical unique time cells A<=B\n");
  f.printf(
      "# diagonal is exactly the primary crossnobis RDM; descriptive only; no cross-temporal inference "
      "performed\n");
  f.printf(
      "Subj TimeAIndex TimeAValue TimeAUnit TimeALabel TimeBIndex TimeBValue TimeBUnit TimeBLabel ConditionA "
      "ConditionB Crossnobis\n");
  trdm_clock_progress progress(run.opts->quiet ? nullptr : "cross-time crossnobis subjects", run.ob->nsubj());
  for (int s = 0; s < run.ob->nsubj(); s++) {
    // The rows are written by the callback as the values are computed, so the full set of window
    // and condition pairs need not be held in memory. A null member list is passed together with
    // the full feature count, and the subject's window RDMs are handed over alongside.
    trdm_cross_time_subject(*run.opts, *run.ob, s, fx.n, nullptr, fx.n, *run.win, run.st->sw[s].data(),
                            [&](int A, int B, int a, int b, float v) {
                              f.printf("%s %d %.12g %s %s %d %.12g %s %s %s %s %.9g\n", L.subj(s), A, L.wval(A), L.unit,
                                       L.wlab(A), B, L.wval(B), L.unit, L.wlab(B), L.cond(a), L.cond(b), double(v));
                            });
    // Counts one finished subject, matching the total given to the progress object.
    progress.done();
  }
}

// Window-by-window recurrence within every neighbourhood.
void write_neighborhood_dynamics(const trdm_run &run, const Names &N) {
  const Labels L(run);
  const int S = run.ob->nsubj(), W = run.win->n, NB = run.nb->n;
  // Same layout as the whole-feature recurrence with two leading neighbourhood columns; the values
  // come from run.ndyn, which is filled only when dynamics is requested with a graph.
  OutFile f(N.main("neighborhood_dynamics.1D"));
  f.printf("# within-neighborhood RDM-triangle recurrence; comparison=%s; canonical A<=B\n", dynamics_name(*run.opts));
  f.printf(
      "Subj NeighborhoodIndex Neighborhood TimeAIndex TimeAValue TimeAUnit TimeALabel TimeBIndex TimeBValue "
      "TimeBUnit TimeBLabel Similarity\n");
  for (int s = 0; s < S; s++)
    for (int k = 0; k < NB; k++)
      for (int A = 0; A < W; A++)
        for (int B = A; B < W; B++)
          f.printf("%s %d %s %d %.12g %s %s %d %.12g %s %s %.9g\n", L.subj(s), k, L.nbn(k), A, L.wval(A), L.unit,
                   L.wlab(A), B, L.wval(B), L.unit, L.wlab(B), double((*run.ndyn)[s][k]->mat[(size_t)A * W + B]));
}

// Cross-time crossnobis within every neighbourhood.
void write_neighborhood_cross_time(const trdm_run &run, const Names &N) {
  const Labels L(run);
  OutFile f(N.main("neighborhood_cross_time_crossnobis.1D"));
  f.printf("# within-neighborhood cross-time crossnobis; ordered independent partition pairs; canonical A<=B\n");
  f.printf(
      "Subj NeighborhoodIndex Neighborhood TimeAIndex TimeAValue TimeAUnit TimeALabel TimeBIndex TimeBValue "
      "TimeBUnit TimeBLabel ConditionA ConditionB Crossnobis\n");
  // The cast is applied before the multiplication, so subjects times neighbourhoods is computed in
  // long long and cannot overflow int.
  trdm_clock_progress progress(run.opts->quiet ? nullptr : "cross-time crossnobis neighborhoods",
                               (long long)run.ob->nsubj() * run.nb->n);
  for (int s = 0; s < run.ob->nsubj(); s++)
    for (int k = 0; k < run.nb->n; k++) {
      // The total feature count is still passed as well, because the members are positions in the
      // full feature axis while the matrices keep all features.
      const std::vector<int> &m = run.nb->members[k];
      trdm_cross_time_subject(*run.opts, *run.ob, s, run.fx->n, m.data(), int(m.size()), *run.win,
                              run.st->snw[s][k].data(), [&](int A, int B, int a, int b, float v) {
                                f.printf("%s %d %s %d %.12g %s %s %d %.12g %s %s %s %s %.9g\n", L.subj(s), k, L.nbn(k),
                                         A, L.wval(A), L.unit, L.wlab(A), B, L.wval(B), L.unit, L.wlab(B), L.cond(a),
                                         L.cond(b), double(v));
                              });
      progress.done();
    }
}

// One matrix file per subject and window (and neighbourhood), and per
// subject its dynamics matrices.
void write_subject_matrices(const trdm_run &run, const Names &N) {
  const trdm_options &o = *run.opts;
  const int S = run.ob->nsubj(), W = run.win->n;
  // The names requested here are those reserved by trdm_check_outputs, so write_matrix gets back
  // existing slots.
  for (int s = 0; s < S; s++)
    for (int w = 0; w < W; w++) write_matrix(N.subject_window(s, w), run.st->sw[s][w]);
  // The dynamics pointers are followed only when the option is set, here and in the neighbourhood
  // loop below.
  if (o.dynamics)
    for (int s = 0; s < S; s++) write_matrix(N.subject_dynamics(s), (*run.dyn)[s]);
  if (run.nb)
    for (int s = 0; s < S; s++)
      for (int k = 0; k < run.nb->n; k++) {
        for (int w = 0; w < W; w++) write_matrix(N.nb_window(s, k, w), run.st->snw[s][k][w]);
        if (o.dynamics) write_matrix(N.nb_dynamics(s, k), (*run.ndyn)[s][k]);
      }
}

}  // namespace

// Runs the writers one after another and commits last. Each writer's files are closed when it
// returns, so no stream is open at the commit. The conditions here repeat those of
// trdm_check_outputs.
void trdm_write_outputs(const trdm_run &run) {
  ENTRY("trdm_write_outputs");
  const trdm_options &o = *run.opts;
  const Names N(run);
  write_movie(run, N);
  write_axes(run, N);
  write_counts(run, N);
  write_nsubj(run, N);
  write_meta(run, N.main("meta"));
  // With a graph the inference record holds NB * W cells, not W, so the window-only table would
  // read the fits with the wrong stride.
  if (run.inf && !run.nb) write_time_inference(run, N);
  if (run.nb) write_neighborhood_tables(run, N);
  if (run.nb && run.inf) write_neighborhood_inference(run, N);
  if (o.dynamics) write_dynamics(run, N);
  if (o.cross_time) write_cross_time(run, N);
  if (run.nb && o.dynamics) write_neighborhood_dynamics(run, N);
  if (run.nb && o.cross_time) write_neighborhood_cross_time(run, N);
  if (o.subject_matrices) write_subject_matrices(run, N);
  // Called without a condition because it selects the series itself.
  write_model_series(run, N);
  // Nothing of an older set is replaced before every new file is complete.
  if (!THD_outset_commit(outputs())) ERROR_exit("Oskern: the outputs could not be put in place");
  if (!o.quiet)
    INFO_message("Oskern: wrote %d subject x %d window RDMs, %d conditions, to prefix %s%s%s%s%s%s", run.ob->nsubj(),
                 run.win->n, run.ob->ncond(), o.prefix.c_str(),
                 o.model_series == TRDM_SERIES_INDEPENDENT ? " plus independent model series"
                 : o.model_series == TRDM_SERIES_PAIRED    ? " plus paired subject model series"
                 : o.model_series == TRDM_SERIES_LOO       ? " plus LOO subject model series"
                                                           : "",
                 run.inf ? " plus temporal inference" : "", o.dynamics ? " plus RDM dynamics" : "",
                 o.cross_time ? " plus cross-time crossnobis" : "", run.nb ? " plus feature neighborhoods" : "");
  EXRETURN;
}
