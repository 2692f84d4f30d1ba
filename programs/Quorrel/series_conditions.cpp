#include "programs/Quorrel/series_conditions.h"

#include <algorithm>

#include "analysis/rdm.h"
#include "analysis/series_manifest.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/run_record.h"
#include "runtime/messages.h"

namespace {

const char *series_option(const rsa_opts &o) { return o.mss_mode != 0 ? "-model_series_subjects" : "-model_series"; }

std::string joined(const std::vector<std::string> &v) {
  std::string s;
  for (const std::string &x : v) s.append(s.empty() ? "" : " ").append(x);
  return s;
}

int index_in(const std::vector<std::string> &v, const std::string &s) {
  const auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : (int)(it - v.begin());
}

// This run's condition labels in its order, or none: IS-RSA has no
// conditions, and sub-brick labels that are the defaults ("#0", ...) or
// repeat one another name none.
std::vector<std::string> run_condition_labels(const rsa_run &run, int K) {
  if (run.classic == nullptr || run.opts->mode != RSA_MODE_CLASSIC) return {};
  const std::vector<std::string> &lab = run.classic->cond_label;
  if ((int)lab.size() != K) return {};
  for (int k = 0; k < K; k++)
    if (lab[k].empty() || lab[k] == std::string(1, '#').append(std::to_string(k)) || index_in(lab, lab[k]) != k) return {};
  return lab;
}

}  // namespace

std::vector<std::string> rsa_series_words(const char *opt, const char *name, int line, const char *text,
                                          const std::vector<size_t> &widths) {
  std::vector<std::string> w;
  if (!THD_manifest_words(text, widths, w))
    ERROR_exit("Quorrel: %s '%s' line %d has a quote that is not closed", opt, name, line);
  return w;
}

void rsa_series_comment_line(rsa_opts &o, const char *opt, const char *name, int line, const char *text) {
  std::vector<std::string> lab;
  const int k = THD_manifest_condition_line(text, lab);
  if (k == 0) return;
  if (k < 0) ERROR_exit("Quorrel: %s '%s' line %d has a quote that is not closed", opt, name, line);
  if (!o.series_conditions.empty() || lab.empty())
    ERROR_exit("Quorrel: %s '%s' line %d: give one condition line naming every condition", opt, name, line);
  for (size_t j = 0; j < lab.size(); j++)
    if (index_in(lab, lab[j]) != (int)j)
      ERROR_exit("Quorrel: %s '%s' line %d repeats condition '%s'", opt, name, line, lab[j].c_str());
  o.series_conditions = lab;
}

std::vector<int> rsa_series_condition_map(const rsa_run &run, int K) {
  const rsa_opts &o = *run.opts;
  const std::vector<std::string> &man = o.series_conditions;
  if (man.empty()) return {};
  const char *opt = series_option(o);
  const std::vector<std::string> own = run_condition_labels(run, K);
  if (own.empty()) {
    if (!o.quiet)
      INFO_message("Quorrel: the %s matrices are in the manifest's condition order\n"
                   "       (%s);\n       %s",
                   opt, joined(man).c_str(),
                   o.mode == RSA_MODE_CLASSIC
                       ? "this run's conditions carry no labels, so its sub-bricks must be in that order"
                       : "IS-RSA takes their rows as this run's subjects in table order");
    return {};
  }
  std::vector<int> map(K);
  for (int k = 0; k < K; k++) map[k] = index_in(man, own[k]);
  const auto lost = std::find(map.begin(), map.end(), -1);
  std::string missing;
  if (lost != map.end())
    missing = std::string(1, '\'').append(own[lost - map.begin()]).append("' is missing from the manifest");
  else
    for (const std::string &m : man)
      if (missing.empty() && index_in(own, m) < 0)
        missing = std::string(1, '\'').append(m).append("' is missing from this run");
  if (!missing.empty())
    ERROR_exit("Quorrel: the %s conditions do not match this run's:\n"
               "       manifest order: %s\n       this run's order: %s\n       (%s)",
               opt, joined(man).c_str(), joined(own).c_str(), missing.c_str());
  bool same = true;
  for (int k = 0; k < K; k++) same = same && map[k] == k;
  if (same) return {};
  if (!o.quiet)
    INFO_message("Quorrel: the %s matrices are taken by condition label from the\n"
                 "       manifest's order (%s)\n       into this run's (%s)",
                 opt, joined(man).c_str(), joined(own).c_str());
  return map;
}

void rsa_series_reorder(THD_rdm *r, const std::vector<int> &map) {
  if (r == nullptr || map.empty() || (int)map.size() != r->n) return;
  const int n = r->n;
  std::vector<float> v(r->mat, r->mat + (size_t)n * n);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) r->mat[(size_t)i * n + j] = v[(size_t)map[i] * n + map[j]];
}
