/*
 * Handles the options common to all programs before a program parses its own command line.
 * ORNU_prefilter_args walks argv once, acts on each option it knows, marks the words it consumed,
 * closes the gaps and then hands the shortened list to ORNU_prefilter_inclusions, which replaces
 * words such as '<<GM *.dset' with what they expand to. Some options print an answer and end the
 * process instead. The results live on as environment settings, the port offset and
 * ORNU_pad_to_node. The remaining functions keep the overwrite flag and the cached global-range
 * mode.
 */
#include "runtime/prefilter.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_name_lists.h"
#include "runtime/file_system.h"
#include "runtime/help_pages.h"
#include "runtime/help_viewers.h"
#include "runtime/messages.h"
#include "runtime/ni_lists.h"
#include "runtime/number_text.h"
#include "runtime/port_offset.h"
#include "runtime/program_options.h"
#include "runtime/program_settings.h"
#include "runtime/trace.h"
#include "runtime/upcalls.h"

// Highest node index to pad to, not a node count. It stays negative until -pad_to_node supplies a
// value.
int ORNU_pad_to_node = -1;

namespace {

bool prefilter_done = false;
int overwrite_flag = 0;
// Holds 0, 1 or 2 once the mode is known; any other value makes ORNU_globalrange_mode consult the
// environment again.
int globalrange_cache = -1;

// Writes msg as it stands, so it must bring its own newline. Because this never returns, callers
// can go on to use av[i + 1] right after their check without an else branch.
[[noreturn]] void fail(const char* msg) {
  std::fputs(msg, stderr);
  std::exit(1);
}

// Expands wildcards into file names with the dataset layer's expander
// (which also knows sub-brick selectors and the home-directory tilde).
std::vector<std::string> expand_wildcards(std::vector<char*>& words) {
  // The expander hands over an array of separately allocated names. Each one is copied, then
  // freed, and the array itself goes last.
  std::vector<std::string> out;
  int nout = 0;
  char** fout = nullptr;
  KDX_file_expand(int(words.size()), words.data(), &nout, &fout);
  for (int i = 0; i < nout; ++i) {
    if (fout[i]) out.emplace_back(fout[i]);
    std::free(fout[i]);
  }
  std::free(fout);
  return out;
}

// The expansion of one inclusion argument (empty when it gives nothing).
std::vector<std::string> ORNU_parse_inclusion(const char* arg) {
  ENTRY("ORNU_parse_inclusion");
  std::vector<std::string> res;
  // The first piece is the '<<GM' marker itself, so fewer than two pieces means there is nothing
  // to expand.
  NI_str_array* sar = NI_decode_string_list(arg, " ");
  if (sar == nullptr || sar->num < 2) {
    NI_delete_str_array(sar);
    RETURN(res);
  }
  // Reading arg[2] and arg[3] unchecked relies on the caller having passed arg through
  // ORNU_is_valid_inclusion_string, which requires at least six characters.
  char kind = char(std::toupper(static_cast<unsigned char>(arg[2])));
  bool multi = std::toupper(static_cast<unsigned char>(arg[3])) == 'M';
  if (kind == 'G') {
    // These pointers refer to strings owned by sar, so sar has to stay alive until the expansion
    // is done.
    std::vector<char*> words(sar->str + 1, sar->str + sar->num);
    std::vector<std::string> names = expand_wildcards(words);
    if (names.empty()) {
      WARNING_message("No results from wildcard expansion in '%s'", arg);
    } else if (multi) {
      res = names;
    } else {
      // The single-argument form joins the names with blanks: a.dset and b.dset become the one
      // argument 'a.dset b.dset'.
      std::string one;
      for (size_t i = 0; i < names.size(); ++i) one += (i ? " " : "") + names[i];
      res.push_back(one);
    }
  } else {
    std::string all;
    // Tracks whether a file was read at all, separately from the length of the text. If every file
    // fails, the result stays empty and the caller keeps the original argument.
    bool any = false;
    for (int i = 1; i < sar->num; ++i) {
      char* text = ORNU_suck_file(sar->str[i]);
      if (text == nullptr) {
        WARNING_message("Cannot include data from file %s", sar->str[i]);
        continue;
      }
      if (any) all += " ";
      all += text;
      any = true;
      std::free(text);
    }
    if (any) {
      if (!multi) {
        res.push_back(all);
      } else {
        // The joined text is split again at blanks, so files holding 'a b' and 'c' yield three
        // arguments. Joining with a blank above keeps the last word of one file apart from the
        // first word of the next.
        NI_str_array* w = NI_decode_string_list(all.c_str(), " ");
        if (w != nullptr)
          for (int i = 0; i < w->num; ++i)
            if (w->str[i]) res.emplace_back(w->str[i]);
        NI_delete_str_array(w);
      }
    }
  }
  NI_delete_str_array(sar);
  RETURN(res);
}

// Works in two passes: all expansions are made first, and a new list is built only if at least one
// gave something. Otherwise *argc and *argv are left alone. Callers must read both again
// afterwards, since *argv may point to a different array.
void ORNU_prefilter_inclusions(int* argc, char*** argv) {
  ENTRY("ORNU_prefilter_inclusions");
  int n = *argc;
  char** av = *argv;
  std::vector<std::vector<std::string>> exp(static_cast<size_t>(n));
  int ninc = 0;
  for (int i = 0; i < n; ++i)
    if (ORNU_is_valid_inclusion_string(av[i])) ++ninc;
  if (ninc == 0) EXRETURN;
  int nexp = 0;
  for (int i = 0; i < n; ++i) {
    if (!ORNU_is_valid_inclusion_string(av[i])) continue;
    exp[size_t(i)] = ORNU_parse_inclusion(av[i]);
    if (!exp[size_t(i)].empty()) ++nexp;
  }
  if (nexp == 0) EXRETURN;
  std::vector<char*> out;
  for (int i = 0; i < n; ++i) {
    // An empty expansion means either an ordinary word or an inclusion that produced nothing; both
    // are carried over unchanged.
    if (exp[size_t(i)].empty()) {
      out.push_back(av[i] ? ::strdup(av[i]) : nullptr);
    } else {
      for (auto& s : exp[size_t(i)]) out.push_back(::strdup(s.c_str()));
    }
  }
  // the new list lives as long as the process, like the original argv
  char** nav = static_cast<char**>(std::calloc(out.size() + 1, sizeof(char*)));
  if (nav == nullptr) EXRETURN;
  // The array was allocated zeroed with one slot more than the words need, so the list ends in a
  // null pointer as argv must.
  for (size_t i = 0; i < out.size(); ++i) nav[i] = out[i];
  *argc = int(out.size());
  *argv = nav;
  EXRETURN;
}

// A value word that is the next option instead: it begins with '-' and is
// not a number ("-3" is a value, "-overwrite" is not).
bool option_word(const char* s) { return s[0] == '-' && s[1] != '\0' && !text_is_number(s); }

// The whole word as an int: false for trailing characters ("12x", "1e3"),
// no digits or a value beyond int, which leading digits would have hidden.
bool whole_int(const char* s, int* out) {
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  // The comparison with the int limits matters where long is wider than int, since strtol then
  // accepts 3000000000 without an error. *out is written only on success, so a failed call leaves
  // the caller's variable as it was.
  if (end == s || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  *out = int(v);
  return true;
}

}  // namespace

// Counts the edges, nodes or triangles of a subdivided icosahedron, chosen by the first letter of
// what. Each original edge is cut into n parts, where n is depth itself, or 2 to the power depth
// when binary is set. For nodes, depth 120 gives 10 * 14400 + 2 = 144002, and binary depth 6 (n =
// 64) gives 40962. Returns -1 for a negative depth, an unknown letter or a count beyond int.
int PLIV_IcosahedronCount(int depth, int binary, const char* what) {
  if (depth < 0 || what == nullptr) return -1;
  long long n;
  // counts beyond int are refused, before the products could overflow
  if (binary ? depth > 20 : depth > 1000000) return -1;
  if (binary) {
    n = 1LL << depth;
  } else {
    n = depth;
  }
  long long r;
  switch (what[0]) {
    case 'e': r = 30 * n * n; break;
    case 'n': case 'v': r = 10 * n * n + 2; break;
    case 't': r = 20 * n * n; break;
    default: return -1;
  }
  // For nodes, the largest depths that still fit are 14654 in the linear form and 13 in the binary
  // form.
  return r > INT_MAX ? -1 : int(r);
}

int ORNU_is_valid_inclusion_string(const char* s) {
  ENTRY("ORNU_is_valid_inclusion_string");
  // Four marker characters, a space and at least one more character make six, so '<<GM x' is the
  // shortest form accepted. This check also makes the fixed index reads below valid.
  if (s == nullptr || std::strlen(s) < 6) RETURN(0);
  if (s[0] != '<' || s[1] != '<') RETURN(0);
  if (!std::isspace(static_cast<unsigned char>(s[4]))) RETURN(0);
  char c2 = char(std::toupper(static_cast<unsigned char>(s[2])));
  char c3 = char(std::toupper(static_cast<unsigned char>(s[3])));
  if (c2 != 'I' && c2 != 'G') RETURN(0);
  if (c3 != '1' && c3 != 'M') RETURN(0);
  RETURN(1);
}

int ORNU_prefilter_args(int* argc, char*** argv) {
  // A second call does nothing and returns 0. The done flag is set only after the argument checks,
  // so a call with too few words does not use up the one real run.
  if (argc == nullptr || argv == nullptr || *argv == nullptr || prefilter_done) return 0;
  int narg = *argc;
  char** av = *argv;
  if (narg < 2 || av[0] == nullptr) return 0;
  ENTRY("ORNU_prefilter_args");
  prefilter_done = true;
  // Consumed words are only marked during the loop and taken out at the end, which keeps the
  // indices stable and lets -echo_edu print the whole line.
  std::vector<char> used(size_t(narg), 0);
  const char* tr = std::getenv("ORNU_TRACE");
  // Read once before the loop, so a -DORNU_TRACE=y on this same command line does not turn on
  // these messages.
  bool verb = tr != nullptr && (tr[0] == 'y' || tr[0] == 'Y');
  const char* prog = av[0];
  if (verb) std::fprintf(stderr, "++ ORNU_prefilter_args() processing argv[1..%d]\n", narg - 1);

  for (int i = 1; i < narg; ++i) {
    const char* a = av[i];
    if (a == nullptr) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is NULL\n", i);
      used[size_t(i)] = 1;
      continue;
    }
    // The '=' is required: a word like -Depth does not match and stays in argv for the program.
    // Words are handled from left to right, so a -D setting is made before a later -V is answered.
    if (std::strncmp(a, "-D", 2) == 0 && std::strchr(a, '=') != nullptr) {
      if (verb) std::fprintf(stderr, "++ argv[%d] does setenv %s\n", i, a);
      ORNU_setenv(a + 2);
      used[size_t(i)] = 1;
      continue;
    }
    if (std::strncmp(a, "-V", 2) == 0 && std::strchr(a, '=') != nullptr) {
      if (verb) std::fprintf(stderr, "++ argv[%d] does getenv %s\n", i, a);
      // The name is what lies between -V and the first '=', so '-VFOO=' looks up FOO, and text
      // after the '=' is ignored. An unset variable and an empty name both print a blank line.
      std::string name(a + 2, size_t(std::strchr(a, '=') - (a + 2)));
      const char* v = name.empty() ? nullptr : my_getenv(name.c_str());
      std::printf("%s\n", v ? v : "");
      std::exit(0);
    }
    if (std::strcmp(a, "-overwrite") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -overwrite\n", i);
      // This setting is enough for THD_overwrite_allowed to return 1, because it compares the same
      // variable with exactly this word.
      ORNU_setenv("ORNU_DECONFLICT=OVERWRITE");
      THD_set_overwrite_ok(1);
      used[size_t(i)] = 1;
      continue;
    }
    if (std::strcmp(a, "-echo_edu") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -echo_edu\n", i);
      std::printf("\n+++ Command Echo:\n   ");
      // Nothing has been removed from av yet, so options consumed earlier in the loop are echoed
      // too.
      for (int j = 0; j < narg; ++j)
        if (j != i && av[j] != nullptr) std::printf("%s ", av[j]);
      std::printf("\n\n");
      std::fflush(stdout);
      used[size_t(i)] = 1;
      continue;
    }
    if (std::strcmp(a, "-all_opts") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -all_opts\n", i);
      print_prog_options(prog);
      std::exit(0);
    }
    if (std::strcmp(a, "-h_find") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -h_find\n", i);
      if (i + 1 >= narg || av[i + 1] == nullptr) fail("** -h_find needs a string.\n");
      suggest_best_prog_option(prog, av[i + 1]);
      std::exit(0);
    }
    // Accepted only as the first argument; in a later position it is not consumed and remains for
    // the program.
    if (i == 1 && std::strcmp(a, "-h_aspx") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -h_apsx\n", i);
      char* page = sphinxize_prog_help(const_cast<char*>(prog), 0);
      if (page == nullptr) fail("** Failed to get auto-sphinxized string\n");
      std::fputs(page, stdout);
      std::free(page);
      std::exit(0);
    }
    if (std::strcmp(a, "-h_view") == 0 || std::strcmp(a, "-hview") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -h_view or -hview \n", i);
      view_prog_help(prog);
      std::exit(0);
    }
    if (std::strcmp(a, "-h_web") == 0 || std::strcmp(a, "-hweb") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -h_web or -hweb\n", i);
      web_prog_help(prog, 0);
      std::exit(0);
    }
    if (std::strcmp(a, "-ok_1D_text") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -ok_1D_text\n", i);
      ORNU_setenv("ORNU_1D_ZERO_TEXT=YES");
      used[size_t(i)] = 1;
      continue;
    }
    if (std::strcmp(a, "-skip_ornurc") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -skip_ornurc\n", i);
      ORNU_mark_environ_done();
      used[size_t(i)] = 1;
      continue;
    }
    if (std::strcmp(a, "-pad_to_node") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -pad_to_node\n", i);
      constexpr const char* kPadNeeds =
          "** -pad_to_node needs a positive integer,\n   or standard mesh description such as ld120\n";
      // option_word keeps '-pad_to_node -overwrite' from taking the next option as its value. A
      // number such as -5 gets past it and is refused by the sign check further down.
      if (i + 1 >= narg || av[i + 1] == nullptr || option_word(av[i + 1])) fail(kPadNeeds);
      used[size_t(i)] = used[size_t(i) + 1] = 1;
      const char* v = av[++i];
      if (strncasecmp(v, "ld", 2) == 0) {
        int depth = 0;
        if (!whole_int(v + 2, &depth)) fail("** need a number right after ld (like ld120)\n");
        // Nodes are numbered from 0, so the highest index is the count less one: ld120 gives
        // 144001 and rd6 gives 40961. A refused depth gives -1 - 1 = -2, which the sign check
        // below catches.
        ORNU_pad_to_node = PLIV_IcosahedronCount(depth, 0, "n") - 1;
        if (verb) std::fprintf(stderr, "ld pad_to_node %d\n", ORNU_pad_to_node);
      } else if (strncasecmp(v, "rd", 2) == 0) {
        int depth = 0;
        if (!whole_int(v + 2, &depth)) fail("** need a number right after rd (like rd6)\n");
        ORNU_pad_to_node = PLIV_IcosahedronCount(depth, 1, "n") - 1;
        if (verb) std::fprintf(stderr, "rd pad_to_node %d\n", ORNU_pad_to_node);
      } else if (strncasecmp(v, "d:", 2) == 0) {
        if (v[2] == '\0') fail("** need a dataset right after d: (like d:hello.zarl.dset)\n");
        int mx = -1;
        // When the lookup fails, ORNU_pad_to_node keeps its earlier value. If that is still the
        // initial -1, the sign check below ends the program.
        if (ORNU_upcalls().pad_node_lookup(v + 2, &mx)) {
          ORNU_pad_to_node = mx;
          if (verb) std::fprintf(stderr, "d: pad_to_node %d\n", ORNU_pad_to_node);
        } else {
          std::fprintf(stderr, "** Could not load dset %s to determine padding\n", v + 2);
        }
      } else {
        if (!whole_int(v, &ORNU_pad_to_node)) fail(kPadNeeds);
        if (verb) std::fprintf(stderr, "pad_to_node %d\n", ORNU_pad_to_node);
      }
      if (ORNU_pad_to_node < 0) {
        std::fprintf(stderr, "** parameter for -pad_to_node (%d) is negative!\n", ORNU_pad_to_node);
        std::exit(1);
      }
      // Only a warning; the value is still used. In the ld form it starts at ld224, which gives
      // 501761.
      if (ORNU_pad_to_node > 500000)
        std::fprintf(stderr,
                     "** parameter for -pad_to_node (%d) is suspiciously large.\n"
                     "   I hope you know what you're doing.\n",
                     ORNU_pad_to_node);
      continue;
    }
    if (std::strcmp(a, "-np") == 0 || std::strcmp(a, "-npq") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -np\n", i);
      // For plain -np, a[3] is the terminating null, so the read stays inside the string.
      bool quiet = a[3] == 'q';
      if (i + 1 >= narg || av[i + 1] == nullptr || option_word(av[i + 1]))
        fail("** -np needs an integer NP such that 1024 <= NP <= 65500\n");
      used[size_t(i)] = used[size_t(i) + 1] = 1;
      int np = 0;
      // In the loud form, a word that is not a whole int, such as 3000x, never reaches
      // set_port_offset, so the offset in force is unchanged.
      const bool whole = whole_int(av[++i], &np);
      if (quiet) {
        // the quiet form refuses a bad value without any message
        if (whole && np >= 1024 && np <= 65500) set_port_offset(np);
      } else if (!whole || set_port_offset(np) < 1) {
        std::fprintf(stderr, "** -np is not an integer such that 1024 <= NP <= 65500\n   -np was ignored\n");
      } else {
        std::fprintf(stderr, "++ -np set to %d\n", get_port_offset());
      }
      continue;
    }
    if (std::strcmp(a, "-npb") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -npb\n", i);
      if (i + 1 >= narg || av[i + 1] == nullptr || option_word(av[i + 1])) {
        std::fprintf(stderr, "** -npb needs an integer NPB such that 0 <= NPB <= %d\n", max_port_bloc());
        std::exit(1);
      }
      used[size_t(i)] = used[size_t(i) + 1] = 1;
      int bloc = 0;
      // A result below 1 can stand for failure because even bloc 0 yields offset 1024. The highest
      // bloc, 2686, yields 65488, still within the offset range.
      if (!whole_int(av[++i], &bloc) || set_port_bloc(bloc) < 1)
        std::fprintf(stderr, "** -npb is not an integer such that 0 <= NPB <= %d\n   -npb was ignored\n",
                     max_port_bloc());
      continue;
    }
    if (std::strcmp(a, "-pif") == 0) {
      if (verb) std::fprintf(stderr, "++ argv[%d] is -pif\n", i);
      if (i + 1 >= narg || av[i + 1] == nullptr || option_word(av[i + 1])) fail("** -pif needs a string value\n");
      used[size_t(i)] = used[size_t(i) + 1] = 1;
      set_pif_string(av[++i]);
      continue;
    }
    // Only the first eight characters are compared, so any word beginning this way prints the
    // number and ends the process. The exact quiet spelling selects the bare number. The -num_ass
    // test below works the same way.
    if (std::strncmp(a, "-max_por", 8) == 0) {
      if (std::strcmp(a, "-max_port_bloc_quiet") == 0)
        std::printf("%d\n", max_port_bloc());
      else
        std::printf("Maximum port bloc number: %d\n", max_port_bloc());
      std::exit(0);
    }
    if (std::strncmp(a, "-num_ass", 8) == 0) {
      if (std::strcmp(a, "-num_assigned_ports_quiet") == 0)
        std::printf("%d\n", get_num_ports());
      else
        std::printf("Number of assigned ports: %d\n", get_num_ports());
      std::exit(0);
    }
  }

  // take the used arguments out, last first
  int nused = 0;
  // Going from the end means each removal shifts only words already dealt with, so used[] still
  // matches the positions yet to come. With 'prog -np 3000 x', removing index 2 and then 1 leaves
  // 'prog x', two null slots and nused = 2. Index 0, the program name, is never removed.
  for (int i = narg - 1; i >= 1; --i) {
    if (!used[size_t(i)]) continue;
    for (int j = i + 1; j < narg; ++j) av[j - 1] = av[j];
    av[--narg] = nullptr;
    ++nused;
  }
  if (verb && nused > 0) std::fprintf(stderr, "++ 'used up' %d argv[] entries, leaving %d\n", nused, narg);
  *argc = narg;
  // Expansion comes after the loop, so an option such as -overwrite that arrives from an included
  // file is not acted on here but passed to the program. The return value counts removed words
  // only, not those added by expansion.
  ORNU_prefilter_inclusions(argc, argv);
  RETURN(nused);
}

void THD_set_overwrite(int ok) { overwrite_flag = ok; }
int THD_get_overwrite(void) { return overwrite_flag; }

// Either source is enough: the flag from THD_set_overwrite or the environment variable. The
// variable must match in full and in capitals.
int THD_overwrite_allowed(void) {
  if (overwrite_flag) return 1;
  const char* d = my_getenv("ORNU_DECONFLICT");
  return d != nullptr && std::strcmp(d, "OVERWRITE") == 0 ? 1 : 0;
}

int THD_deconflict_is_no(void) {
  const char* d = my_getenv("ORNU_DECONFLICT");
  // Only the first letter is tested, and only as a capital: 'NO' gives 1, 'no' gives 0.
  return d != nullptr && d[0] == 'N' ? 1 : 0;
}

// The mode is not checked. A value outside 0 to 2, such as -1, discards the cached mode, so the
// next query reads the environment again.
void ORNU_set_globalrange(int mode) { globalrange_cache = mode; }

// The environment is consulted only while no valid mode is cached, so later changes to the
// variable have no effect until the cache is discarded. An unset or unrecognised value gives 0,
// shown as 'Slice'.
int ORNU_globalrange_mode(void) {
  if (globalrange_cache >= 0 && globalrange_cache <= 2) return globalrange_cache;
  const char* v = my_getenv("ORNU_IMAGE_GLOBALRANGE");
  int m = 0;
  if (v != nullptr) {
    if (v[0] == 'y' || v[0] == 'Y' || strcasecmp(v, "VOLUME") == 0 || strcasecmp(v, "SUBBRICK") == 0)
      m = 1;
    else if (strcasecmp(v, "DSET") == 0 || strcasecmp(v, "DATASET") == 0)
      m = 2;
  }
  globalrange_cache = m;
  return m;
}

const char* ORNU_globalrange_label(void) {
  switch (ORNU_globalrange_mode()) {
    case 1: return "Vol";
    case 2: return "Dset";
    default: return "Slice";
  }
}

int ORNU_globalrange_cycle(void) {
  // Asking through the function first matters: it resolves an unset cache from the environment, so
  // the step starts from the mode really in force. The old mode is returned, so going from 2 to 0
  // returns 2.
  int m = ORNU_globalrange_mode();
  globalrange_cache = (m + 1) % 3;
  return m;
}

// The text is a string literal and must not be freed. It is kept by hand beside the loop in
// ORNU_prefilter_args, so a change to an option there needs the matching change here. The port
// options have their own text in port_options_help.
const char* ORNU_global_options_help(void) {
  return "   -overwrite: Overwrite existing output dataset.\n"
         "               Equivalent to setting env. ORNU_DECONFLICT=OVERWRITE\n"
         "   -ok_1D_text: Zero out uncommented text in 1D file.\n"
         "                Equivalent to setting env. ORNU_1D_ZERO_TEXT=YES\n"
         "   -Dname=val: Set environment variable 'name' to value 'val'\n"
         "             For example: -DORNU_1D_ZERO_TEXT=YES\n"
         "   -Vname=: Print value of environment variable 'name' to stdout and quit.\n"
         "            This is more reliable that the shell's env query because it would\n"
         "            include envs set in .ornurc files and .plivrc files.\n"
         "            For example: -VORNU_1D_ZERO_TEXT=\n"
         "   -skip_ornurc: Do not read the ornu resource (like ~/.ornurc) file.\n"
         "   -pad_to_node NODE: Output a full dset from node 0 to MAX_NODE-1\n"
         "                   ** Instead of directly setting NODE to an integer you \n"
         "                      can set NODE to something like:\n"
         "                   ld120 (or rd17) which sets NODE to be the maximum \n"
         "                      node index on an Icosahedron with -ld 120. See \n"
         "                      CreateIcosahedron for details.\n"
         "                   d:DSET.zarl.dset which sets NODE to the maximum node found\n"
         "                      in dataset DSET.zarl.dset.\n"
         "                   ** This option is for surface-based datasets only.\n"
         "                      Some programs may not heed it, so check the output if\n"
         "                      you are not sure.\n"
         "   -pif SOMETHING: Does absolutely nothing but provide for a convenient\n"
         "                   way to tag a process and find it in the output of ps -a\n"
         "   -echo_edu: Echos the entire command line to stdout (without -echo_edu)\n"
         "              for edification purposes\n"
         "\n"
         "   ------------------------------------------------------------------------\n"
         "   SPECIAL PURPOSE ARGUMENTS TO ADD *MORE* ARGUMENTS TO THE COMMAND LINE\n"
         "   ------------------------------------------------------------------------\n"
         "   Arguments of the following form can be used to create MORE command\n"
         "   line arguments from the contents of files or from wildcards:\n"
         "     '<<GM wildcards'  = each file name that matches the wildcards\n"
         "                         becomes a separate argument\n"
         "     '<<G1 wildcards'  = all the matching file names are put into\n"
         "                         one argument, separated by blanks\n"
         "     '<<IM filenames'  = each word in the named files becomes a separate\n"
         "                         argument\n"
         "     '<<I1 filenames'  = the whole contents of the named files become one\n"
         "                         argument\n"
         "   The letters G, I and M may also be written in lower case.\n"
         "   The quotes keep the shell from treating '<<' as a here-document and\n"
         "   from expanding the wildcards itself.\n"
         "   With ORNU_GLOB_SELECTORS set to YES, sub-brick selectors written in\n"
         "   square brackets after a wildcard are kept out of the wildcard\n"
         "   expansion and appended to each resulting file name.\n"
         "   Caution: these forms are expanded before the program sees its options.\n";
}

// Of the options described here, ORNU_prefilter_args acts on the viewer, web, find, -h_aspx and
// -all_opts forms. It leaves -h, -help, -HELP, -h_raw and -h_spx in argv.
const char* ORNU_help_options_help(void) {
  return "   -h: Mini help, at time, same as -help in many cases.\n"
         "   -help: The entire help output\n"
         "   -HELP: Extreme help, same as -help in majority of cases.\n"
         "   -h_view: Open help in text editor. ORNU will try to find a GUI editor\n"
         "   -hview : on your machine. You can control which it should use by\n"
         "            setting environment variable ORNU_GUI_EDITOR.\n"
         "   -h_web: Open help in web browser. ORNU will try to find a browser.\n"
         "   -hweb : on your machine. You can control which it should use by\n"
         "           setting environment variable ORNU_WEB_BROWSER.\n"
         "   -h_find WORD: Look for lines in this programs's -help output that match\n"
         "                 (approximately) WORD.\n"
         "   -h_raw: Help string unedited\n"
         "   -h_spx: Help string in sphinx loveliness, but do not try to autoformat\n"
         "   -h_aspx: Help string in sphinx with autoformatting of options, etc.\n"
         "   -all_opts: Try to identify all options for the program from the\n"
         "              output of its -help option.\n";
}
