#include "programs/Quorrel/series_conditions.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "analysis/rdm.h"
#include "analysis/series_manifest.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/run_record.h"
#include "runtime/messages.h"

namespace {

const char *series_option(const rsa_opts &o) { return o.mss_mode != 0 ? "-model_series_subjects" : "-model_series"; }
const char *series_name(const rsa_opts &o) { return o.mss_mode != 0 ? o.mss_file : o.model_series; }

std::string joined(const std::vector<std::string> &v) {
  std::string s;
  for (const std::string &x : v) s.append(s.empty() ? "" : " ").append(x);
  return s;
}

int index_in(const std::vector<std::string> &v, const std::string &s) {
  const auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : (int)(it - v.begin());
}

// True for the label a sub-brick k without one shows: empty, or "#k".
bool no_label(const std::string &l, int k) { return l.empty() || l == std::string(1, '#').append(std::to_string(k)); }

// This run's condition labels in its order, or none: IS-RSA has no
// conditions, and sub-brick labels that are the defaults ("#0", ...) or
// repeat one another name none.
std::vector<std::string> run_condition_labels(const rsa_run &run, int K) {
  if (run.classic == nullptr || run.opts->mode != RSA_MODE_CLASSIC) return {};
  const std::vector<std::string> &lab = run.classic->cond_label;
  if ((int)lab.size() != K) return {};
  for (int k = 0; k < K; k++)
    if (no_label(lab[k], k) || index_in(lab, lab[k]) != k) return {};
  return lab;
}

// Why an input's sub-brick labels cannot be matched to the manifest's
// conditions; empty when each manifest condition labels one sub-brick.
std::string label_fault(const std::vector<std::string> &man, const std::vector<std::string> &lab,
                        const char *ref = "the manifest") {
  const int K = (int)lab.size();
  for (int k = 0; k < K; k++)
    if (no_label(lab[k], k)) return "sub-brick " + std::to_string(k) + " has no label";
  for (int k = 0; k < K; k++) {
    const int j = index_in(lab, lab[k]);
    if (j != k) return "'" + lab[k] + "' labels sub-bricks " + std::to_string(j) + " and " + std::to_string(k);
  }
  for (const std::string &l : lab)
    if (index_in(man, l) < 0) return "'" + l + "' is missing from " + ref;
  for (const std::string &m : man)
    if (index_in(lab, m) < 0) return "'" + m + "' is missing from these sub-bricks";
  return {};
}

// True when comment `text` holds every label of `labels` as a word of
// its own: words end at blanks and commas, and for labels without them
// also at ':', ';', '=', brackets, quotes and the full-width colon and
// commas ("# labels: a b c", "# a, b, c (condition order)",
// the condition key followed by a full-width colon).  Prose that does not
// name every condition never holds them all.
bool holds_every_label(const std::string &text, const std::vector<std::string> &labels) {
  if (labels.empty()) return false;
  std::vector<std::string> coarse, fine;
  auto split = [&text](bool fine_cuts, std::vector<std::string> &out) {
    static const char *const kWide[] = {"\xef\xbc\x9a", "\xef\xbc\x8c", "\xe3\x80\x81", "\xef\xbc\x9b"};
    std::string cur;
    for (size_t k = 0; k < text.size(); k++) {
      const char c = text[k];
      size_t wide = 0;
      for (const char *w : kWide)
        if (fine_cuts && text.compare(k, strlen(w), w) == 0) wide = strlen(w);
      const bool cut = wide > 0 || c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r' || c == '#' ||
                       (fine_cuts && strchr(":;=()[]{}\"'", c) != nullptr);
      if (!cut) {
        cur += c;
        continue;
      }
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (wide > 0) k += wide - 1;
    }
    if (!cur.empty()) out.push_back(cur);
  };
  split(false, coarse);
  split(true, fine);
  for (const std::string &l : labels)
    if (index_in(coarse, l) < 0 && index_in(fine, l) < 0) return false;
  return true;
}

// Refuses line `line` of manifest `name` (option opt), which holds every
// condition label of this run (`labels`) but is not the condition line:
// read as a comment, the matrices would be taken by position.
[[noreturn]] void refuse_near_line(const char *opt, const char *name, int line, const std::string &text,
                                   const std::vector<std::string> &labels) {
  std::string shown(text);
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  ERROR_exit("Quorrel: %s '%s' line %d is not the condition line, but names every condition\n"
             "       of this run (%s):\n"
             "       %s\n"
             "       write it as '# condition_order: LABEL ...' (without one the matrices are taken by position)",
             opt, name, line, joined(labels).c_str(), shown.c_str());
}

// An input's labels as the messages show them ("#k" where a sub-brick has none).
std::vector<std::string> shown_labels(std::vector<std::string> lab) {
  for (size_t k = 0; k < lab.size(); k++)
    if (lab[k].empty()) lab[k] = std::string(1, '#').append(std::to_string(k));
  return lab;
}

rsa_input_conditions taken_by_label(const rsa_opts &o, const std::vector<std::string> &who,
                                    const std::vector<std::vector<std::string>> &labels);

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
  if (k == 0) {
    if (*text == '#') o.series_comments.emplace_back(line, text);
    return;
  }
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
  const char *opt = series_option(o);
  const std::vector<std::string> own = run_condition_labels(run, K);
  if (man.empty()) {
    // A comment that names every condition of this run was meant as the condition line (the key written
    // otherwise, another word beside the labels): read as a comment, the matrices would be taken by position.
    for (const auto &[line, text] : o.series_comments)
      if (holds_every_label(text, own)) refuse_near_line(opt, series_name(o), line, text, own);
    return {};
  }
  if (own.empty()) {
    if (!o.quiet)
      INFO_message("Quorrel: the %s matrices are in the manifest's condition order\n"
                   "       (%s);\n"
                   "       this run's conditions carry no labels, so its sub-bricks must be in that order",
                   opt, joined(man).c_str());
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

rsa_input_conditions rsa_input_condition_orders(const rsa_opts &o, const std::vector<std::string> &who,
                                                const std::vector<std::string> &file,
                                                const std::vector<std::vector<std::string>> &labels, bool reorder) {
  rsa_input_conditions out;
  if (labels.empty()) return out;
  const std::vector<std::string> &man = o.series_conditions;
  if (man.empty()) {
    // Without a condition line the first input's labels are the run's order.  Taken by position, inputs whose
    // labels put the conditions in another order would pair one condition with another's pattern: each is taken
    // by its own labels where every one of the first input's labels labels one of its sub-bricks, else refused.
    size_t first = 0;
    while (first < labels.size() && labels[first] == labels[0]) first++;
    if (first == labels.size()) {
      out.labels = labels[0];
      return out;
    }
    std::string fault = label_fault(labels[0], labels[0]);
    const bool lead = !fault.empty();  // the first input's own labels cannot order the others
    if (!lead) fault = label_fault(labels[0], labels[first], "the first input's labels");
    if (!reorder || !fault.empty()) {
      if (!lead && fault.empty()) fault = "the same conditions in another order";
      ERROR_exit("Quorrel: the sub-brick labels of %s ('%s') differ from those of %s ('%s'),\n"
                 "       and no condition line says which order holds:\n       %s: %s\n       %s: %s\n       (%s%s%s)%s",
                 who[first].c_str(), file[first].c_str(), who[0].c_str(), file[0].c_str(), who[0].c_str(),
                 joined(shown_labels(labels[0])).c_str(), who[first].c_str(), joined(shown_labels(labels[first])).c_str(),
                 lead ? who[0].c_str() : "", lead ? ": " : "", fault.c_str(),
                 reorder ? "" : "\n       this analysis takes every input's conditions by position: give every input its\n"
                                "       sub-bricks in one order");
    }
    for (size_t i = first + 1; i < labels.size(); i++) {
      const std::string f =
          labels[i] == labels[0] ? std::string() : label_fault(labels[0], labels[i], "the first input's labels");
      if (f.empty()) continue;
      ERROR_exit("Quorrel: the sub-brick labels of %s ('%s') differ from those of %s ('%s'),\n"
                 "       and no condition line says which order holds:\n       %s: %s\n       %s: %s\n       (%s)",
                 who[i].c_str(), file[i].c_str(), who[0].c_str(), file[0].c_str(), who[0].c_str(),
                 joined(shown_labels(labels[0])).c_str(), who[i].c_str(), joined(shown_labels(labels[i])).c_str(),
                 f.c_str());
    }
    return taken_by_label(o, who, labels);
  }
  bool any = false;
  for (const auto &l : labels)
    for (size_t k = 0; k < l.size(); k++) any = any || !no_label(l[k], (int)k);
  if (!any) return out;  // said when the matrices are built
  for (size_t i = 0; i < labels.size(); i++) {
    const std::string fault = label_fault(man, labels[i]);
    if (fault.empty()) continue;
    std::vector<std::string> shown = labels[i];
    for (size_t k = 0; k < shown.size(); k++)
      if (shown[k].empty()) shown[k] = std::string(1, '#').append(std::to_string(k));
    ERROR_exit("Quorrel: the %s conditions do not match the sub-brick labels of\n"
               "       %s ('%s'):\n       manifest order: %s\n       sub-brick labels: %s\n       (%s)",
               series_option(o), who[i].c_str(), file[i].c_str(), joined(man).c_str(), joined(shown).c_str(),
               fault.c_str());
  }
  return taken_by_label(o, who, labels);
}

namespace {

// The first input's order is the run's; every other input is taken into it
// by its own labels, so no condition lands in another's place (said unless
// -quiet).  Every input labels each of the first input's conditions once.
rsa_input_conditions taken_by_label(const rsa_opts &o, const std::vector<std::string> &who,
                                    const std::vector<std::vector<std::string>> &labels) {
  rsa_input_conditions out;
  out.labels = labels[0];
  out.brick.resize(labels.size());
  std::vector<std::string> moved;
  for (size_t i = 1; i < labels.size(); i++) {
    if (labels[i] == labels[0]) continue;
    for (const std::string &l : labels[0]) out.brick[i].push_back(index_in(labels[i], l));
    moved.push_back(who[i]);
  }
  if (!moved.empty() && !o.quiet) {
    std::string names;
    for (size_t i = 0; i < moved.size() && i < 4; i++) names.append(i ? "; " : "").append(moved[i]);
    if (moved.size() > 4) names.append("; ...");
    INFO_message("Quorrel: the sub-bricks of %d input%s (%s) hold the conditions\n"
                 "       in another order; each is taken by its own labels into this run's order\n"
                 "       (%s)",
                 (int)moved.size(), moved.size() == 1 ? "" : "s", names.c_str(), joined(out.labels).c_str());
  }
  return out;
}

}  // namespace
