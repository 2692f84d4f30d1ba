/*
 * Turns a manifest of time points into entries on the same label and file lists that -model_mat
 * fills, so that build_matrix_models can read them like other matrices. The rows are first checked
 * and collected in local lists; the matrix lists and the time fields of the option record change
 * only after the whole file has passed. The text behind the list pointers is owned by
 * o.series_store, which must therefore outlive their use. This has to run before
 * build_matrix_models, which also looks at o.series_flag.
 */
#include "programs/Quorrel/model_series.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "programs/Quorrel/series_conditions.h"
#include "runtime/messages.h"

namespace {

struct file_closer {
  void operator()(FILE *f) const { fclose(f); }
};

}  // namespace

void rsa_read_model_series(rsa_opts &o) {
  if (o.model_series == nullptr) return;
  if (o.mss_mode != 0) ERROR_exit("Quorrel: use either -model_series or -model_series_subjects, not both");
  // The matrix lists must start empty so that position k on them is time point k. A second call
  // with the same options would stop here too.
  if (!o.model_label.empty() || !o.mat_label.empty() || !o.dset_label.empty() || !o.run_model.empty())
    ERROR_exit("Quorrel: -model_series defines the complete ordered model set;\n"
               "       do not combine it with -model, -model_mat, or -model_dset");
  if (o.model_joint || !o.ortvec.empty() || !o.contrasts.empty() || !o.commonality.empty() || !o.fits.empty() || o.loo)
    ERROR_exit("Quorrel: -model_series currently tests each time point separately\n"
               "       with joint time x space FDR/FWE.  -model_joint, -ortvec,\n"
               "       -model_fit, -model_contrast, -model_commonality, and -loo require a\n"
               "       separately defined time-series statistic and are rejected.");

  const char *name = o.model_series;
  std::unique_ptr<FILE, file_closer> fp(fopen(name, "r"));
  if (!fp) ERROR_exit("Quorrel: can't open -model_series file '%s'", name);

  // Base directory of relative matrix paths.
  std::string dir = std::string(name).substr(0, 5095);
  // "/data/m/list.txt" gives "/data/m", a bare "list.txt" gives ".", and "/list.txt" gives an
  // empty base, to which the slash is added again below.
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);

  std::vector<std::string> labels, paths;
  char buf[8192];
  int line = 0;
  while (fgets(buf, sizeof buf, fp.get()) != nullptr) {
    // Counted for blank and comment lines too, so that messages give the line number in the file.
    line++;
    if (strchr(buf, '\n') == nullptr && !feof(fp.get())) {
      // A full buffer may still be the whole last line: peek for more text.
      const int c = fgetc(fp.get());
      if (c != EOF) ERROR_exit("Quorrel: -model_series '%s' line %d is too long", name, line);
    }
    char *p = buf;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v') p++;
    if (*p == '\0' || *p == '#') {
      rsa_series_comment_line(o, "-model_series", name, line, p);
      continue;
    }
    // Time label, then matrix path; a quoted word keeps its blanks and "#"
    // (Oskern quotes names that hold them, which a bare split would cut).
    const std::vector<std::string> w = rsa_series_words("-model_series", name, line, p, {511, 4095});
    // A header is recognised only before the first data row; later the same words are read as a
    // time point.
    if (labels.empty() && w.size() == 2 && strcasecmp(w[0].c_str(), "Time") == 0 &&
        (strcasecmp(w[1].c_str(), "ModelFile") == 0 || strcasecmp(w[1].c_str(), "MatrixFile") == 0))
      continue;
    if (w.size() < 2) ERROR_exit("Quorrel: -model_series '%s' line %d needs TIME_LABEL and MATRIX_FILE", name, line);
    if (w.size() > 2)
      ERROR_exit("Quorrel: -model_series '%s' line %d has extra text; time labels\n"
                 "       and matrix paths must each be one token",
                 name, line);
    for (const auto &l : labels)
      if (l == w[0]) ERROR_exit("Quorrel: -model_series '%s' repeats time label '%s'", name, w[0].c_str());
    std::string path;
    if (w[1][0] == '/') {
      path = w[1];
    } else {
      // Counts the joining slash and one character more, so a joined path has at most 5094
      // characters.
      if (dir.size() + w[1].size() + 2 > 5095)
        ERROR_exit("Quorrel: -model_series matrix path is too long at line %d", line);
      path = dir + "/" + w[1];
    }
    labels.push_back(w[0]);
    paths.push_back(path);
  }
  fp.reset();
  const int nrow = (int)labels.size();
  if (nrow < 2)
    ERROR_exit("Quorrel: -model_series '%s' has %d time point%s; need at least 2", name, nrow, nrow == 1 ? "" : "s");

  // The option record keeps pointers into the argument vector; the manifest's
  // texts live in its own store, which never moves its strings.
  for (int t = 0; t < nrow; t++) {
    // Generated names count from zero, t0000, t0001 and so on; the user's own labels are kept in
    // o.series_time.
    char lab[16];
    snprintf(lab, sizeof lab, "t%04d", t);
    // The pointer is taken from the stored string, not from lab, which is gone after each pass.
    o.series_store.emplace_back(lab);
    o.mat_label.push_back(o.series_store.back().c_str());
    o.series_store.push_back(paths[t]);
    o.mat_file.push_back(o.series_store.back().c_str());
  }
  o.series_time = labels;
  o.ntime = nrow;
  o.series_flag = true;
}
