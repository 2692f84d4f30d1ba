/*
 * Answers from a table compiled into the binary whether a program offers an option, and turns
 * option words into that table's source text or into shell completion commands. Lookups reduce the
 * program to its trailing name and scan the table up to its null record. The writers instead run
 * the program's help through program_words, split the words at '/' and build one line whose length
 * line_size bounds. The word arrays may hold null slots and are edited in place along the way, so
 * the order of the steps matters.
 */
#include "runtime/program_option_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/program_paths.h"
#include "runtime/file_name_lists.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/ni_lists.h"
#include "runtime/program_options.h"
#include "runtime/string_edit.h"
#include "runtime/temporary_output_file.h"

// The compiled-in table (poptslist), as the option table writer made it.
#include "runtime/program_option_table.h"

namespace {

// A linear scan by exact, case-sensitive name: a path ending in /Velmora finds the record
// 'Velmora'. The result points into the static table and is not to be freed.
const PROG_OPTS* find_record(const char* prog) {
  const char* tn = THD_trailname(prog, 0);
  if (!tn) return nullptr;
  for (const PROG_OPTS* p = poptslist; p->program; ++p)
    if (std::strcmp(p->program, tn) == 0) return p;
  return nullptr;
}

// The ';' ends the match, so '-mode' does not hit '-model;'. The dash in opt does the same at the
// front: '-tail;' is not found inside '-temporal_tail;'.
bool record_has(const PROG_OPTS* rec, const char* opt) {
  char pat[64];
  std::snprintf(pat, sizeof pat, "%s;", opt);
  return rec->options && std::strstr(rec->options, pat) != nullptr;
}

// The size of the line buffers: 256 plus, for each word, its length plus
// 10.  Words of 128 or more characters are cut to 127 in place.
int line_size(char** ws, int N_ws) {
  // The words '-mask' and '-prefix' give 256 + 15 + 17 = 288. A long word is cut before its length
  // is added, so one of 300 characters counts 137. Callers run this before they split the words,
  // so that both steps see the same text.
  int s = 256;
  for (int i = 0; i < N_ws; ++i) {
    if (!ws[i]) continue;
    if (std::strlen(ws[i]) >= 128) {
      WARNING_message("Truncating atrocious option %s\n", ws[i]);
      ws[i][127] = '\0';
    }
    s += (int)std::strlen(ws[i]) + 10;
  }
  return s;
}

// The pieces of a word split at '/', each one given a leading '-' when the
// word begins with one and the piece does not.
std::vector<std::string> word_pieces(const char* w) {
  std::vector<std::string> out;
  NI_str_array* sar = NI_decode_string_list_sepsonly(w, "/");
  if (!sar) return out;
  for (int k = 0; k < sar->num; ++k) {
    std::string p = sar->str[k] ? sar->str[k] : "";
    // '-input/dset' becomes '-input' and '-dset', while 'a/b' stays without dashes. An empty piece
    // of a dashed word becomes a lone '-'.
    if (w[0] == '-' && (p.empty() || p[0] != '-')) p = "-" + p;
    if (p.size() > 126) p.resize(126);
    out.push_back(p);
  }
  NI_delete_str_array(sar);
  return out;
}

// The option words of a program: the first word of each option line of its
// help, sorted and unique.  The caller releases with free_words.
char** program_words(const char* prog, int* N_ws, float** scores) {
  *scores = nullptr;
  // The callee refuses a *scores that is not null, hence the reset above. Its count is taken
  // before lines are filtered out, so slots at the end of the array may be null and users of the
  // words test for that.
  return approx_str_sort_all_popts(prog, 0, N_ws, 1, scores, nullptr, nullptr, 1, 0, '\\');
}

void free_words(char** ws, int N_ws, float* scores) {
  for (int i = 0; ws && i < N_ws; ++i) std::free(ws[i]);
  std::free(ws);
  std::free(scores);
}

// A copy of a made line; null (with the message) when it reaches limit
// characters, the length of the line buffer that holds it.
char* bounded_copy(const std::string& s, size_t limit) {
  if (s.size() >= limit) {
    ERROR_message("Truncated complete string possible");
    return nullptr;
  }
  char* out = strdup(s.c_str());
  if (!out) ERROR_message("Failed to allocate for %d chars!", (int)limit + 2);
  return out;
}

// The table line of a record, bounded as bounded_copy bounds it.
char* record_text(const char* prog, const std::string& opts, int count, size_t limit) {
  // The fixed punctuation takes 11 characters: program 'Oskern' with the text '-a; ' and count 1
  // makes a line of 11 + 6 + 4 + 1 = 22.
  return bounded_copy(std::string("{ \"") + prog + "\", \"" + opts + "\", " + std::to_string(count) + "}", limit);
}

}  // namespace

int program_supports(const char* prog, const char* opt, const char* oval, int verb) {
  if (!prog || !opt) return 0;
  std::vector<std::string> progs;
  // 'ALL' replaces the single name by the package's executables, so the result can exceed 1 in
  // that case alone.
  if (std::strcmp(prog, "ALL") == 0) {
    THD_STRING_LIST* el = THD_get_all_ornu_executables();
    if (!el || el->num == 0) {
      ERROR_message("Could not get list of executables");
      if (el) THD_destroy_string_list(el);
      return 0;
    }
    for (int i = 0; i < el->num; ++i) progs.emplace_back(el->ar[i]);
    THD_destroy_string_list(el);
  } else {
    progs.emplace_back(prog);
  }
  int n = 0;
  for (const auto& p : progs) {
    const PROG_OPTS* rec = find_record(p.c_str());
    if (!rec) {
      if (verb) std::fprintf(stderr, "** No entry for %s in prog_opts \n", p.c_str());
      continue;
    }
    bool hit = record_has(rec, opt);
    if (hit) ++n;
    // Both formats take the same three strings, so one argument list serves either. oval appears
    // in this message and has no effect on the count.
    if (verb)
      std::fprintf(stderr, hit ? "%s -- OK for %s %s (quick)\n" : "%s -- No support for %s %s (quick)\n",
                   p.c_str(), opt, oval ? oval : "");
  }
  return n;
}

// Keeps apart what program_supports folds into 0: a program with no record and a record that lacks
// the option. Test the result for a positive value, since the negative codes count as true.
int progopt_table_has_option(const char* prog, const char* opt) {
  if (!prog || !opt) return -2;
  const PROG_OPTS* rec = find_record(prog);
  if (!rec) return -1;
  return record_has(rec, opt) ? 1 : 0;
}

// Punctuation and the number take at most 22 characters, well under the 99 allowed, so the length
// bound is not reached. A null option text is written as an empty one.
char* progopt_record_line(PROG_OPTS po) {
  if (!po.program) return nullptr;
  std::string opts = po.options ? po.options : "";
  // the buffer holds the two texts plus 101 bytes; 99 more characters than
  // the texts may be a cut line
  return record_text(po.program, opts, po.N_options, std::strlen(po.program) + opts.size() + 99);
}

// Counts pieces and not words: '-mask' and '-a/b' give the text '-mask; -a; -b; ' and the count 3.
// The limit there is 256 + 15 + 14 - 1 = 284.
char* progopt_options_line(const char* prog, char** ws, int N_ws) {
  if (!prog || !ws) return nullptr;
  const int size = line_size(ws, N_ws);
  std::string opts;
  int count = 0;
  for (int i = 0; i < N_ws; ++i) {
    if (!ws[i]) continue;
    for (const auto& p : word_pieces(ws[i])) {
      opts += p + "; ";
      ++count;
    }
  }
  return record_text(prog, opts, count, (size_t)size - 1);
}

namespace {

// Writes the table's source text for the listed programs; in append mode the
// compiled-in records of every other program are copied first.
void write_C_array(FILE* fout, int verb, const std::vector<std::string>& progs, int append) {
  std::fputs(
      "#ifndef PROG_OPTS_INCLUDED\n#define PROG_OPTS_INCLUDED\n\n"
      "/* Made automatically by progopt_C_array: manual edits may be overwritten.\n"
      "   Regenerate the whole table from the built programs' help with\n"
      "   'cmake --build BUILD --target program_option_table' (the option table\n"
      "   writer, which writes this file, runtime/program_option_table.h), then\n"
      "   rebuild the program-lookup module that includes it. */\n\n"
      "#if 0\nstatic PROG_OPTS poptslist[] = {\n   {NULL, NULL, 0}\n}\n#else\n"
      "static PROG_OPTS poptslist[] = {\n",
      fout);
  std::vector<std::string> trails;
  for (const auto& p : progs) trails.emplace_back(THD_trailname(p.c_str(), 0));
  if (append) {
    for (const PROG_OPTS* r = poptslist; r->program; ++r) {
      bool listed = false;
      // The old record of a listed program is left out because its new one is written by the loop
      // below; copying both would give the name two rows.
      for (const auto& t : trails) listed = listed || t == r->program;
      if (listed) continue;
      char* line = progopt_record_line(*r);
      if (line) std::fprintf(fout, "%s,\n", line);
      std::free(line);
    }
  }
  for (size_t i = 0; i < progs.size(); ++i) {
    const char* tn = trails[i].c_str();
    if (verb) std::fprintf(stderr, "Prog %d/%d: %s ", (int)i + 1, (int)progs.size(), tn);
    int nw = 0;
    float* sc = nullptr;
    char** ws = program_words(progs[i].c_str(), &nw, &sc);
    if (!ws) {
      // A program that fails here gets no new row; the loop goes on with the next one, and the
      // caller still returns 0.
      ERROR_message("Failed to extract options for %s", tn);
      std::free(sc);
      continue;
    }
    if (verb) std::fprintf(stderr, "%d opts\t ", nw);
    char* line = progopt_options_line(tn, ws, nw);
    if (line) std::fprintf(fout, "%s,\n", line);
    std::free(line);
    free_words(ws, nw, sc);
  }
  // find_record stops at this null record, so it has to stay last.
  std::fputs("   {  NULL, NULL, 0  }\n};\n\n#endif\n\n\n#endif /* For #ifdef PROG_OPTS_INCLUDED */\n", fout);
}

}  // namespace

int progopt_C_array(FILE* fout, int verb, const char* prog, int append) {
  if (!fout) fout = stdout;
  std::vector<std::string> progs;
  if (prog) {
    // A table written for one program alone would lose the other records, so append is forced and
    // write_C_array copies them first.
    if (!append) {
      WARNING_message("Forcing append mode for one program");
      append = 1;
    }
    progs.emplace_back(prog);
  } else {
    THD_STRING_LIST* el = THD_get_all_ornu_executables();
    if (!el || el->num == 0) {
      ERROR_message("Could not get list of executables");
      if (el) THD_destroy_string_list(el);
      return 1;
    }
    for (int i = 0; i < el->num; ++i) progs.emplace_back(el->ar[i]);
    THD_destroy_string_list(el);
  }
  write_C_array(fout, verb, progs, append);
  return 0;
}

int progopt_C_array_of(FILE* fout, int verb, const char* const* progs, int nprogs) {
  if (!fout) fout = stdout;
  std::vector<std::string> list;
  for (int i = 0; progs && i < nprogs; ++i)
    if (progs[i] && *progs[i]) list.emplace_back(progs[i]);
  if (list.empty()) {
    ERROR_message("Could not get list of executables");
    return 1;
  }
  write_C_array(fout, verb, list, 0);
  return 0;
}

// Searches twice: the first hit is the result, and the second search, begun past it, serves the
// warning alone. With text and option given, nb is set even when nothing is found.
char* find_popt(char* sh, const char* opt, int* nb) {
  if (!sh || !opt) {
    ERROR_message("NULL option or null string");
    return nullptr;
  }
  int nb1 = 0;
  char* loc = line_begins_with(sh, opt, &nb1, "\t :]", "[]<>()", 5);
  if (nb) *nb = nb1;
  if (!loc) return nullptr;
  size_t len = std::strlen(sh);
  size_t restart_off = (size_t)(loc - sh) + (size_t)(nb1 > 0 ? nb1 : 0) + 1;
  if (restart_off >= len) return loc;
  char* restart = sh + restart_off;
  int nb2 = 0;
  char* again = line_begins_with(restart, opt, &nb2, "\t :]", "[]<>()", 5);
  if (again) {
    char head[127];
    std::snprintf(head, sizeof head, "*+ WARNING: More than one match for 'opt' %s in \n>>", opt);
    std::fputs(head, stderr);
    // Shows up to 60 characters before the second hit and 10 from it on. A hit 20 characters after
    // restart gives from = restart and n = 30, or less when the text ends sooner.
    char* from = (again - 60 > restart) ? again - 60 : restart;
    size_t n = (size_t)(again - from) + 10;
    size_t avail = std::strlen(from);
    if (n > avail) n = avail;
    std::fwrite(from, 1, n, stderr);
    std::fputs("<<  Returning first hit\n", stderr);
  }
  return loc;
}

char* build_completion_line(const char* prog, char** ws, int N_ws, int shtp) {
  if (!prog || !ws || shtp < 0) return nullptr;
  const int size = line_size(ws, N_ws);
  bool any = false;
  for (int i = 0; i < N_ws; ++i) any = any || ws[i];
  if (!any) {
    std::string s = std::string("# ") + prog + " : empty ARGS list\n";
    return strdup(s.c_str());
  }
  std::string s = (shtp == 1 || shtp == 2) ? "ARGS=(" : "set ARGS=(";
  for (int i = 0; i < N_ws; ++i) {
    if (!ws[i]) continue;
    // The blanks go into the caller's words and stay there, so lines for the other shells have to
    // be built before the zsh one.
    if (shtp == 2)
      for (char* c = ws[i]; *c; ++c)
        if (*c == '=' || *c == '>' || *c == '|') *c = ' ';
    for (const auto& p : word_pieces(ws[i])) s += "'" + p + "' ";
  }
  std::string tail = (shtp == 1 || shtp == 2)
                         ? std::string(") ; complete -W \"${ARGS[*]}\" -o bashdefault -o default ") + prog +
                               " ; ##" + prog + "##\n"
                         : std::string(") ; complete ") + prog + " \"C/-/($ARGS)/\" \"p/*/f:/\" ; ##" + prog +
                               "##\n";
  // The name stands twice in the tail. The bash and zsh form has 63 fixed characters, so names of
  // up to 31 pass (63 + 62 = 125); the tcsh form has 46, so names of up to 40 pass.
  if (tail.size() > 126) {
    ERROR_message("Too short a buffer for complete command %s\n", prog);
    return nullptr;
  }
  s += tail;
  return bounded_copy(s, (size_t)size - 1);
}

int prog_complete_to_file(const char* prog, const char* ofile, int shtp) {
  if (!prog) return 0;
  int nw = 0;
  float* sc = nullptr;
  char** ws = program_words(prog, &nw, &sc);
  if (!ws) {
    std::free(sc);
    return 0;
  }
  std::vector<int> codes;
  // Code 2 comes last because building its line alters ws, which the loop uses again for each
  // code.
  if (shtp < 0)
    codes = {0, 1, 2};
  else
    codes = {shtp};
  for (int code : codes) {
    FILE* fp = stdout;
    std::string name;
    // A file is written beside its name and replaces it only when whole.
    PLIV_TemporaryOutput file;
    if (ofile) {
      name = ofile;
      if (shtp < 0 && code == 1) name += ".bash";
      if (shtp < 0 && code == 2) name += ".zsh";
      if (!file.open(name)) {
        ERROR_message("Failed to open %s for writing\n", name.c_str());
        // Leaves the loop and not the function, so the words are still freed; the remaining codes
        // are not tried.
        break;
      }
      fp = file.fp();
    }
    char* line = build_completion_line(prog, ws, nw, code);
    if (line) std::fputs(line, fp);
    std::free(line);
    if (fp != stdout && !file.commit(true)) ERROR_message("Failed to open %s for writing\n", name.c_str());
  }
  free_words(ws, nw, sc);
  return 0;
}
