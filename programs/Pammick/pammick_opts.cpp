#include "programs/Pammick/pammick_opts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/program_options.h"
#include "programs/Pammick/pammick_inputs.h"
#include "runtime/messages.h"
#include "runtime/trace.h"
#include "runtime/version.h"

namespace {

constexpr long long kIndexCap = 2147483648LL;  // 2^31: more than the program can index
constexpr int kDefaultIter = 10000;

// A whole-text base-10 integer in [lo, hi]; false for empty text, trailing
// characters or a value out of range.
bool parse_long(const char *s, long lo, long hi, long *out) {
  if (s == nullptr || *s == '\0') return false;
  errno = 0;
  char *end = nullptr;
  long v = strtol(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int parse_count_arg(const char *opt, const char *arg) {
  long v = 0;
  if (!parse_long(arg, 1, 2147483647L, &v)) ERROR_exit("bad integer after %s: %s", opt, arg);
  return int(v);
}

const char *sided_name(int s) { return s == PAMMICK_1SIDED ? "1sided" : s == PAMMICK_BISIDED ? "bisided" : "2sided"; }

}  // namespace

std::string pammick_sanitise(const std::string &label) {
  std::string out = label;
  for (char &c : out) {
    unsigned char u = (unsigned char)c;
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (!ok) c = '_';
  }
  return out;
}

long long pammick_pow2_count(int n) {
  if (n < 0) return 0;
  if (n > 62) return kIndexCap;
  return 1LL << n;
}

long long pammick_choose_count(int n1, int n2) {
  int k = n1 < n2 ? n1 : n2;
  int mx = n1 < n2 ? n2 : n1;
  if (k < 0) return 0;
  long long c = 1;
  for (int i = 1; i <= k; i++) {
    long long f = mx + i;
    if (c > LLONG_MAX / f) return kIndexCap;
    c = c * f / i;
    if (c >= kIndexCap) return kIndexCap;
  }
  return c;
}

int pammick_condition_index(const pammick_opts &opts, const char *text) {
  ENTRY("pammick_condition_index");
  long v = 0;
  errno = 0;
  char *end = nullptr;
  if (text != nullptr && *text != '\0') {
    v = strtol(text, &end, 10);
    if (end != text && *end == '\0') {
      if (errno != 0 || v < 1 || v > opts.nconds)
        ERROR_exit("condition index '%s' is outside 1..%d", text, opts.nconds);
      RETURN(int(v - 1));
    }
  }
  for (int c = 0; c < opts.nconds; c++)
    if (text != nullptr && opts.labels[c] == text) RETURN(c);
  ERROR_exit("unknown condition label/index '%s'", text ? text : "");
}

void pammick_parse_options(pammick_opts &opts, int argc, char **argv) {
  ENTRY("pammick_parse_options");
  int i = 1;
  auto need = [&](const char *msg) -> const char * {
    if (i + 1 >= argc) ERROR_exit("%s", msg);
    return argv[++i];
  };
  for (; i < argc; i++) {
    const char *a = argv[i];
    if (strcmp(a, "-conditions") == 0) {
      const char *v = need("need an argument after -conditions");
      opts.nconds = parse_count_arg("-conditions", v);
      // Each condition has its own -input list: a count the command line
      // cannot hold is refused before anything is allocated for it (smaller
      // shortfalls are reported with the lists themselves).
      int nlists = 0;
      for (int j = 1; j < argc; j++) nlists += strcmp(argv[j], "-input") == 0;
      if (opts.nconds > nlists && opts.nconds > argc)
        ERROR_exit("-conditions %d, but the command line has %d -input list%s (one per condition)", opts.nconds,
                   nlists, nlists == 1 ? "" : "s");
      opts.labels.assign(opts.nconds, std::string());
      opts.lists.assign(opts.nconds, std::vector<std::string>());
      opts.counts.assign(opts.nconds, 0);
      opts.offsets.assign(opts.nconds, 0);
      opts.ninputs = 0;  // the earlier lists went with the old arrays
    } else if (strcmp(a, "-cond_labels") == 0) {
      if (opts.nconds < 1) ERROR_exit("-conditions must precede -cond_labels");
      if (i + opts.nconds >= argc) ERROR_exit("need %d labels after -cond_labels", opts.nconds);
      for (int c = 0; c < opts.nconds; c++) {
        const char *l = argv[i + 1 + c];
        if (l[0] == '-') ERROR_exit("need %d labels after -cond_labels", opts.nconds);
        opts.labels[c] = l;
      }
      i += opts.nconds;
    } else if (strcmp(a, "-input") == 0) {
      if (opts.nconds < 1) ERROR_exit("-conditions must precede -input");
      if (opts.ninputs >= opts.nconds) ERROR_exit("too many -input lists for -conditions %d", opts.nconds);
      if (i + 1 >= argc || argv[i + 1][0] == '-') ERROR_exit("need datasets after -input");
      std::vector<std::string> &list = opts.lists[opts.ninputs];
      while (i + 1 < argc && argv[i + 1][0] != '-') pammick_expand_input_name(argv[++i], list);
      opts.ninputs++;
    } else if (strcmp(a, "-brickwise") == 0) {
      opts.brickwise = 1;
    } else if (strcmp(a, "-contrast") == 0) {
      if (i + 2 >= argc) ERROR_exit("need 2 arguments after -contrast");
      opts.contrast_texts.push_back(argv[i + 1]);
      opts.contrast_texts.push_back(argv[i + 2]);
      i += 2;
    } else if (strcmp(a, "-method") == 0) {
      const char *v = need("need an argument after -method");
      if (strcmp(v, "signflip") == 0)
        opts.method = PAMMICK_SIGNFLIP;
      else if (strcmp(v, "shuffle") == 0)
        opts.method = PAMMICK_SHUFFLE;
      else
        ERROR_exit("-method must be one of: signflip shuffle");
    } else if (strcmp(a, "-stat") == 0) {
      const char *v = need("need an argument after -stat");
      if (strcmp(v, "paired_ttest") == 0)
        opts.stat = PAMMICK_PAIRED;
      else if (strcmp(v, "onesample") == 0)
        opts.stat = PAMMICK_ONESAMPLE;
      else if (strcmp(v, "twosample") == 0)
        opts.stat = PAMMICK_TWOSAMPLE;
      else
        ERROR_exit("-stat must be one of: paired_ttest onesample twosample");
    } else if (strcmp(a, "-unpooled") == 0) {
      opts.unpooled = 1;
    } else if (strcmp(a, "-sided") == 0 || strcmp(a, "-tails") == 0) {
      if (i + 1 >= argc) ERROR_exit("need an argument after %s", a);
      const char *v = argv[++i];
      if (strcmp(v, "2sided") == 0 || strcmp(v, "two") == 0)
        opts.sided = PAMMICK_2SIDED;
      else if (strcmp(v, "1sided") == 0 || strcmp(v, "one") == 0)
        opts.sided = PAMMICK_1SIDED;
      else if (strcmp(v, "bisided") == 0)
        opts.sided = PAMMICK_BISIDED;
      else if (strcmp(v, "upper") == 0 || strcmp(v, "lower") == 0)
        ERROR_exit("%s upper/lower has been replaced by %s 1sided. Use contrast order to set direction: "
                   "-contrast A B tests A>B with %s 1sided.",
                   a, a, a);
      else
        ERROR_exit("%s must be one of: 1sided 2sided bisided", a);
    } else if (strcmp(a, "-mode") == 0) {
      const char *v = need("need an argument after -mode");
      if (strcmp(v, "exact") == 0)
        opts.mode = PAMMICK_EXACT;
      else if (strcmp(v, "random") == 0)
        opts.mode = PAMMICK_RANDOM;
      else
        ERROR_exit("-mode must be exact or random");
      opts.mode_given = 1;
    } else if (strcmp(a, "-niter") == 0) {
      const char *v = need("need an argument after -niter");
      opts.niter = parse_count_arg("-niter", v);
      opts.niter_given = 1;
    } else if (strcmp(a, "-seed") == 0) {
      const char *v = need("need an argument after -seed");
      long s = 0;
      if (!parse_long(v, LONG_MIN, LONG_MAX, &s)) ERROR_exit("bad integer after -seed");
      opts.seed = s;
    } else if (strcmp(a, "-mask") == 0) {
      opts.mask = need("need an argument after -mask");
    } else if (strcmp(a, "-automask") == 0) {
      opts.automask = 1;
    } else if (strcmp(a, "-prefix") == 0) {
      opts.prefix = need("need an argument after -prefix");
      opts.have_prefix = true;
    } else {
      ERROR_message("unknown option %s", a);
      suggest_best_prog_option(argv[0], a);
      exit(1);
    }
  }
  EXRETURN;
}

void pammick_check_options(pammick_opts &opts) {
  ENTRY("pammick_check_options");
  const bool onesample = opts.stat == PAMMICK_ONESAMPLE;
  const bool twosample = opts.stat == PAMMICK_TWOSAMPLE;
  if (opts.nconds < 1) ERROR_exit("need -conditions N, with N > 0");
  if (!onesample && opts.nconds < 2) ERROR_exit("need -conditions N, with N > 1 for a contrast test");
  if (opts.ninputs != opts.nconds) ERROR_exit("need exactly %d -input lists, found %d", opts.nconds, opts.ninputs);
  if (onesample) {
    if (!opts.contrast_texts.empty()) ERROR_exit("-contrast is not used with -stat onesample");
  } else {
    if (opts.contrast_texts.empty()) ERROR_exit("need at least one -contrast A B for this statistic");
    if (twosample && opts.method != PAMMICK_SHUFFLE) ERROR_exit("-stat twosample requires -method shuffle");
  }
  if (!twosample && opts.method == PAMMICK_SHUFFLE) ERROR_exit("paired and one-sample tests require -method signflip");
  if (!twosample && opts.unpooled) ERROR_exit("-unpooled is only valid with -stat twosample");
  if (opts.automask && !opts.mask.empty()) ERROR_exit("-automask and -mask cannot be used together");
  if (!opts.have_prefix) ERROR_exit("need -prefix");
  int running = 0;
  for (int c = 0; c < opts.nconds; c++) {
    int n = int(opts.lists[c].size());
    if (!opts.brickwise) {
      if (n < 2) ERROR_exit("-input list %d has %d datasets; need at least 2", c + 1, n);
      opts.counts[c] = n;
      opts.offsets[c] = running;
      running += n;
    } else if (n != 1) {
      ERROR_exit("-brickwise requires exactly one dataset after -input list %d; found %d", c + 1, n);
    }
  }
  if (!opts.brickwise && !twosample) {
    for (int c = 1; c < opts.nconds; c++)
      if (opts.counts[c] != opts.counts[0])
        ERROR_exit("-input list %d has %d datasets, but expected %d", c + 1, opts.counts[c], opts.counts[0]);
    opts.nsubj = opts.counts[0];
  }

  for (int c = 0; c < opts.nconds; c++)
    if (opts.labels[c].empty()) opts.labels[c] = "cond" + std::to_string(c + 1);
  opts.tests.clear();
  if (onesample) {
    for (int c = 0; c < opts.nconds; c++) {
      pammick_test t;
      t.cond_a = c;
      t.cond_b = -1;
      t.text_a = opts.labels[c];
      t.text_b.assign(1, '0');
      t.name = pammick_sanitise(opts.labels[c]);
      opts.tests.push_back(t);
    }
  } else {
    for (size_t j = 0; j + 1 < opts.contrast_texts.size(); j += 2) {
      pammick_test t;
      t.text_a = opts.contrast_texts[j];
      t.text_b = opts.contrast_texts[j + 1];
      t.cond_a = pammick_condition_index(opts, t.text_a.c_str());
      t.cond_b = pammick_condition_index(opts, t.text_b.c_str());
      if (t.cond_a == t.cond_b)
        ERROR_exit("contrast %s %s uses the same condition twice", t.text_a.c_str(), t.text_b.c_str());
      t.name = pammick_sanitise(opts.labels[t.cond_a]) + "_vs_" + pammick_sanitise(opts.labels[t.cond_b]);
      opts.tests.push_back(t);
    }
  }
  opts.ntests = int(opts.tests.size());
  EXRETURN;
}

void pammick_mode_defaults(pammick_opts &opts) {
  if (opts.mode == PAMMICK_RANDOM && !opts.niter_given) opts.niter = kDefaultIter;
  if (opts.mode == PAMMICK_EXACT && opts.niter_given)
    WARNING_message("-niter %d is ignored with -mode exact, which enumerates every relabeling", opts.niter);
  if (opts.mode == PAMMICK_MODE_UNSET) opts.mode = opts.niter_given ? PAMMICK_RANDOM : PAMMICK_EXACT;
}

void pammick_decide_mode(pammick_opts &opts) {
  ENTRY("pammick_decide_mode");
  long long best_r = -1;
  int best_n = 0;
  std::string best_name;
  auto compete = [&](long long r, int n, const std::string &name) {
    if (r > best_r) {
      best_r = r;
      best_n = n;
      best_name = name;
    }
  };
  for (const pammick_test &t : opts.tests) {
    int na = opts.counts[t.cond_a];
    if (opts.stat == PAMMICK_ONESAMPLE) {
      compete(pammick_pow2_count(na), na, t.name);
    } else if (opts.stat == PAMMICK_PAIRED) {
      compete(pammick_pow2_count(na), na + opts.counts[t.cond_b], t.name);
    } else {
      int nb = opts.counts[t.cond_b];
      compete(pammick_choose_count(na, nb), na + nb, t.name);
      compete(pammick_pow2_count(na), na, opts.labels[t.cond_a]);
      compete(pammick_pow2_count(nb), nb, opts.labels[t.cond_b]);
    }
  }
  const bool representable = best_r >= 1 && best_r <= 2147483647LL;
  if (opts.mode == PAMMICK_EXACT) {
    if (!representable) {
      if (opts.mode_given)
        ERROR_exit("-mode exact needs more than %d relabelings for %s (N=%d), which is more than this program can "
                   "index.\n   Exact enumeration tops out at %d subjects for sign-flip tests, and near 33 datasets in "
                   "total for a balanced two-sample contrast. It stops being practical well before that, around "
                   "N=18.\n   Use:  -mode random -niter %d",
                   2147483647, best_name.c_str(), best_n, 30, kDefaultIter);
      WARNING_message("exact enumeration for %s (N=%d) needs more than %d relabelings and cannot be represented, so "
                      "this run switches to -mode random -niter %d.\n   Random sampling is statistically sound at "
                      "every N. Pass -mode exact if you would rather this were an error.",
                      best_name.c_str(), best_n, 2147483647, kDefaultIter);
      opts.mode = PAMMICK_RANDOM;
      opts.niter = kDefaultIter;
    } else if (best_r > 1000000) {
      WARNING_message("exact enumeration needs %lld relabelings for %s (N=%d).\n   That is roughly %lld times the "
                      "work of -mode random -niter %d, and it buys nothing you can use: both resolve p-values far "
                      "below any threshold you would report.\n   Exact mode earns its cost at SMALL N, where so few "
                      "relabelings exist that the p-value floor is coarse. Consider -mode random -niter %d.",
                      best_r, best_name.c_str(), best_n, best_r / 10000, kDefaultIter, kDefaultIter);
    }
  } else if (representable && opts.niter >= best_r) {
    WARNING_message("-niter %d is at least the %lld relabelings that %s (N=%d) has in total, so this run switches to "
                    "-mode exact.\n   Enumerating the whole group costs less than sampling it with replacement and "
                    "carries no sampling error.",
                    opts.niter, best_r, best_name.c_str(), best_n);
    opts.mode = PAMMICK_EXACT;
  }
  EXRETURN;
}

void pammick_print_design(const pammick_opts &opts) {
  static const char *designs[] = {"paired/repeated-measures", "one-sample", "independent groups"};
  static const char *stats[] = {"paired_ttest", "onesample", "twosample"};
  const bool random = opts.mode == PAMMICK_RANDOM;
  const bool twosample = opts.stat == PAMMICK_TWOSAMPLE;
  INFO_message("Design:       %s", designs[opts.stat]);
  INFO_message("Conditions:   %d", opts.nconds);
  INFO_message("Method:       %s", opts.method == PAMMICK_SHUFFLE ? "shuffle" : "signflip");
  INFO_message("Statistic:    %s", stats[opts.stat]);
  if (twosample)
    INFO_message("Variance:     %s", opts.unpooled ? "unequal (Welch; -unpooled)" : "equal (pooled; default)");
  else
    INFO_message("Subjects:     %d per input list", opts.nsubj);
  INFO_message("Sidedness:    %s", sided_name(opts.sided));
  if (opts.sided == PAMMICK_1SIDED)
    INFO_message("1sided direction: %s",
                 opts.stat == PAMMICK_ONESAMPLE ? "positive condition mean" : "positive for each contrast A-B");
  INFO_message("Mode:         %s", random ? "random" : "exact");
  if (random) {
    INFO_message("Iterations:   %d%s", opts.niter, opts.niter_given ? "" : " (default; set with -niter)");
    INFO_message("Seed:         %ld", opts.seed);
  }
  INFO_message("Grid check:   every input and mask must match the first input");
  INFO_message("Input mode:   %s", opts.brickwise ? "brickwise (-input has one multi-brick dataset)" : "dataset lists");
  INFO_message("Mask mode:    %s", !opts.mask.empty() ? opts.mask.c_str()
                                   : opts.automask     ? "ORNU automask of mean-absolute inputs"
                                                       : "none");
  if (twosample) {
    INFO_message("Independent input groups:");
    for (int c = 0; c < opts.nconds; c++) {
      fprintf(stderr, "++   %s: N=%d\n", opts.labels[c].c_str(), opts.counts[c]);
      if (opts.brickwise)
        fprintf(stderr, "++      %s[0..%d]\n", opts.lists[c][0].c_str(), opts.counts[c] - 1);
      else
        for (const std::string &name : opts.lists[c]) fprintf(stderr, "++      %s\n", name.c_str());
    }
  } else {
    INFO_message("Input pairing/order:");
    for (int i = 0; i < opts.nsubj; i++) {
      fprintf(stderr, "++   subj%d:", i + 1);
      for (int c = 0; c < opts.nconds; c++) {
        if (opts.brickwise)
          fprintf(stderr, " %s=%s[%d]", opts.labels[c].c_str(), opts.lists[c][0].c_str(), i);
        else
          fprintf(stderr, " %s=%s", opts.labels[c].c_str(), opts.lists[c][i].c_str());
      }
      fputc('\n', stderr);
    }
  }
  INFO_message("%s:", opts.stat == PAMMICK_ONESAMPLE ? "One-sample tests" : "Contrasts");
  for (const pammick_test &t : opts.tests) {
    int na = opts.counts[t.cond_a];
    if (opts.stat == PAMMICK_ONESAMPLE) {
      fprintf(stderr, "++   %s = %s vs 0\n", t.name.c_str(), opts.labels[t.cond_a].c_str());
      fprintf(stderr, "++      N=%d; sign-flip permutations=%lld\n", na,
              random ? (long long)opts.niter : pammick_pow2_count(na));
      continue;
    }
    int nb = opts.counts[t.cond_b];
    fprintf(stderr, "++   %s = %s - %s\n", t.name.c_str(), opts.labels[t.cond_a].c_str(),
            opts.labels[t.cond_b].c_str());
    long long r = random      ? (long long)opts.niter
                  : twosample ? pammick_choose_count(na, nb)
                              : pammick_pow2_count(na);
    fprintf(stderr, "++      N=%d versus N=%d; contrast permutations=%lld\n", na, nb, r);
    if (twosample) {
      fprintf(stderr, "++      group sign-flips: %s=%lld, %s=%lld\n", opts.labels[t.cond_a].c_str(),
              random ? (long long)opts.niter : pammick_pow2_count(na), opts.labels[t.cond_b].c_str(),
              random ? (long long)opts.niter : pammick_pow2_count(nb));
      fprintf(stderr, "++      output order: %s[6], %s[6], %s[6]\n", opts.labels[t.cond_a].c_str(),
              opts.labels[t.cond_b].c_str(), t.name.c_str());
    }
  }
}
