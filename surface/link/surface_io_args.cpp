/*
 * Turns the surface options of a command line into one PLIV_GenericArgParse record and flags in
 * arg_consumed the words it used. PLIV_Parse_IO_Args walks argv once and offers each word to the
 * option families in a fixed order; a family that takes it moves the index to the last word it
 * used, so the loop's own step lands on the next option. The surface families look words up in
 * rows built from the table of surface file types and write through a Block, a view of one
 * family's parallel lists in the record. Stored names are heap copies that belong to the record
 * until PLIV_FreeGenericArgParse. Option errors end the process, so a caller that gets a record
 * back holds a complete parse.
 */
#include "surface/link/surface_io_args.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/string_fields.h"
#include "runtime/whole_file_read.h"
#include "surface/formats/format_upcalls.h"
#include "surface/formats/surface_file_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/link/link_streams.h"
#include "surface/link/surface_io_display_args.h"
#include "surface/loading/predefined_surfaces.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_name_prefixes.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/surface_file_codes.h"

namespace {

// Name shown in the error messages, since the helpers below report on behalf of the parser
// whichever of them finds the error.
const char kParser[] = "PLIV_Parse_IO_Args";

// Copies with malloc, because the record's lists are released with free. Null stays null, and null
// also comes back when memory runs out.
char *dup(const char *s) {
  if (s == nullptr) return nullptr;
  size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

// An option error: the message under the error header, then exit status 1.
[[noreturn]] __attribute__((format(printf, 2, 3))) void stop(int line, const char *fmt, ...) {
  // The text is built first and then passed through "%s", so a percent sign in a user's file name
  // is not read as a format a second time. Text beyond 2047 characters is cut.
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  PLIV_report(MLK_Error, MLA_Log, kParser, __FILE__, line, "%s", buf);
  std::exit(1);
}
// The same without the header.
[[noreturn]] __attribute__((format(printf, 1, 2))) void stop_plain(const char *fmt, ...) {
  // Writes to stderr directly, so the caller's text has to bring its own line end.
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::exit(1);
}

// Null optflags turns every family on. The words are passed with their semicolon, which keeps
// "-i;" distinct from "-ipar;" and "-s;" from "-spec;".
bool accepts(const char *optflags, const char *word) {
  return optflags == nullptr || PLIV_iswordin(optflags, word) == 1;
}

// One row of the surface-file option tables, made of the type's row.
struct SurfRow {
  // Whole option words with their lead, such as "-i_fs", ready to compare with argv.
  std::vector<std::string> words;
  int type;
  int format;      // PLIV_FORMAT_NOT_SPECIFIED with fs_format: by ".asc"
  bool fs_format;  // ASCII for a name ending in ".asc", else BINARY_BE
  // File names the option must have: 2 only for input and parent options of two-file types. Output
  // rows say 1, and output_surfaces looks for an optional second name itself.
  int names;
  std::string missing;
  bool encoding_in_word = false;  // any option beginning with a word, the rest telling the encoding
};

enum class Option { input, parent, output };

// Makes one row for each file type that offers this kind of option, in the order of the type
// table. The order matters, because the lookups below return the first row that fits.
std::vector<SurfRow> make_rows(Option kind) {
  const char *lead = kind == Option::input ? "-i_" : kind == Option::parent ? "-ipar_" : "-o_";
  std::vector<SurfRow> rows;
  for (const PLIV_SurfaceFileType &t : PLIV_surface_file_types()) {
    const bool has = kind == Option::input ? t.input_option : kind == Option::parent ? t.parent_option : t.output_option;
    if (!has) continue;
    SurfRow row;
    // A type may have words of its own for output; a null first entry means it has none and shares
    // the general words.
    const bool own_words = kind == Option::output && t.output_words_after[0] != nullptr;
    for (const char *w : own_words ? t.output_words_after : t.option_words_after)
      if (w) row.words.push_back(std::string(lead) + w);
    row.type = t.code;
    row.encoding_in_word = kind == Option::output && t.output_encoding_in_word;
    const int format = kind == Option::output ? t.output_format : t.input_format;
    // "By name" is no format that could be stored, since the answer differs from file to file. The
    // flag puts the choice off to row_format, and the format reads as not specified until then.
    row.fs_format = format == PLIV_FORMAT_BY_NAME;
    row.format = row.fs_format ? PLIV_FORMAT_NOT_SPECIFIED : format;
    row.names = kind != Option::output && t.two_files() ? 2 : 1;
    row.missing = kind == Option::output ? t.output_missing : t.input_missing;
    // Each "-i_" grows from three characters to six, and the step of 6 carries the search past the
    // inserted text: a hit at 20 resumes at 26.
    if (kind == Option::parent)  // the input option's text, of "-ipar_"
      for (size_t at = 0; (at = row.missing.find("-i_", at)) != std::string::npos; at += 6)
        row.missing.replace(at, 3, "-ipar_");
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::vector<SurfRow> &option_rows(Option kind) {
  // The tables are built on the first call and live as long as the process, so the row pointers
  // that the lookups hand out stay valid.
  static const std::vector<SurfRow> input = make_rows(Option::input), parent = make_rows(Option::parent),
                                    output = make_rows(Option::output);
  return kind == Option::input ? input : kind == Option::parent ? parent : output;
}

// The row one of whose words is opt; failing that, a row whose options
// tell the encoding, one of whose words begins opt.
const SurfRow *row_of_word(const std::vector<SurfRow> &rows, const char *opt) {
  // Whole words are tried over all rows before any beginning is, so a row with the exact word wins
  // over an earlier row whose shorter word merely begins it.
  for (const SurfRow &r : rows)
    for (const std::string &w : r.words)
      if (w == opt) return &r;
  // With a row word "-o_gii", the option "-o_gii_b64gz" is found here, and encoding_of_word then
  // reads the encoding from the same option text.
  for (const SurfRow &r : rows)
    if (r.encoding_in_word)
      for (const std::string &w : r.words)
        if (std::strncmp(opt, w.c_str(), w.size()) == 0) return &r;
  return nullptr;
}

// The encoding an output option word tells ("-o_gii_asc", "-o_gii_b64gz").
int encoding_of_word(const char *opt) {
  // The order of the tests matters: "b64gz" contains both "gz" and "b64", so testing "b64" first
  // would lose the compression. A word with none of the three gives PLIV_XML_SURF.
  return PLIV_iswordin_ci(opt, "asc") == 1   ? PLIV_XML_ASCII_SURF
         : PLIV_iswordin_ci(opt, "gz") == 1  ? PLIV_XML_B64GZ_SURF
         : PLIV_iswordin_ci(opt, "b64") == 1 ? PLIV_XML_B64_SURF
                                             : PLIV_XML_SURF;
}

// Maps the type to the one it reads as before searching, so several types can share a row. Null
// means this kind of option has no row for the type: -i then passes over the name and -o leaves
// its words unconsumed.
const SurfRow *row_of_type(const std::vector<SurfRow> &rows, int type) {
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(type);
  if (t != nullptr) type = t->reads_as;
  for (const SurfRow &r : rows)
    if (r.type == type) return &r;
  return nullptr;
}

// Where the row goes by name, "lh.pial.asc" gives PLIV_ASCII and "lh.pial" gives PLIV_BINARY_BE;
// for other rows the name plays no part.
int row_format(const SurfRow &row, const char *name) {
  if (!row.fs_format) return row.format;
  return PLIV_isExtension(name, ".asc") ? PLIV_ASCII : PLIV_BINARY_BE;
}

// Format that goes with a type given by name (-tn, -tsn).
int format_of_type(int type, const char *name) {
  // Reads typed_format, the type table's own entry for -tn and -tsn, and not the input_format that
  // the -i_TYPE rows use, so a change to one does not reach the other.
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(type);
  if (t == nullptr) return PLIV_FORMAT_NOT_SPECIFIED;
  if (t->typed_format == PLIV_FORMAT_BY_NAME) return PLIV_isExtension(name, ".asc") ? PLIV_ASCII : PLIV_BINARY_BE;
  return t->typed_format;
}

// The name without the file extensions of its surface type (output
// prefixes).
char *prefix_of(const char *name, int type) { return PLIV_RemoveSurfNameExtension(name, type); }

// The four lists of one surface block.
struct Block {
  // These point into the record, so a store through a Block is a store in the record. N is a
  // pointer for the same reason: adding a surface must raise the record's own count.
  char **surfnames, **toponames, **states, **groups;
  int *N, *formats, *types;
};

Block input_block(PLIV_GenericArgParse *p) {
  // The values follow Block's field order. The lists share a few pointer types, so two of them
  // swapped here would still compile.
  return {p->i_surfnames, p->i_toponames, p->i_states, p->i_groups, &p->N_i_surfnames, p->i_formats, p->i_types};
}
Block parent_block(PLIV_GenericArgParse *p) {
  return {p->ipar_surfnames,    p->ipar_toponames, p->ipar_states, p->ipar_groups,
          &p->N_ipar_surfnames, p->ipar_formats,   p->ipar_types};
}
Block typed_block(PLIV_GenericArgParse *p) {
  return {p->t_surfnames, p->t_toponames, p->t_states, p->t_groups, &p->N_t_surfnames, p->t_formats, p->t_types};
}
Block output_block(PLIV_GenericArgParse *p) {
  return {p->o_surfnames, p->o_toponames, p->o_states, p->o_groups, &p->N_o_surfnames, p->o_formats, p->o_types};
}

// Stores one or two names of a surface (the ".topo" one of two is the
// topology file) and returns its index.
int store_surface(Block b, const SurfRow &row, char **names) {
  // Checked before the count is raised, which keeps n within 0 to 999.
  if (*b.N >= PLIV_MAX_SURF_ON_COMMAND) stop(__LINE__, "Exceeding maximum number of allowed surfaces...");
  int n = (*b.N)++;
  if (row.names == 2) {
    // Either order of the pair works: "a.topo a.coord" and "a.coord a.topo" both store a.coord as
    // the surface. With no ".topo" in first place the order given stands, coordinates first.
    bool first_is_topo = PLIV_isExtension(names[0], ".topo");
    b.surfnames[n] = dup(first_is_topo ? names[1] : names[0]);
    b.toponames[n] = dup(first_is_topo ? names[0] : names[1]);
  } else {
    b.surfnames[n] = dup(names[0]);
  }
  b.types[n] = row.type;
  // Comes after the name is stored, because a by-name format is judged by the extension of the
  // surface file, which need not be names[0].
  b.formats[n] = row_format(row, b.surfnames[n]);
  return n;
}

// A one-name input surface given by a template name (an installed
// template's surface) is stored as the template's surface file, with the
// template's surface volume as its surface volume; the 1-D and predefined
// rows cannot take template surfaces (reported, the name kept as given).
void resolve_template(PLIV_GenericArgParse *ps, const SurfRow &row, int n) {
  static const char FuncName[] = {"PLIV_Parse_IO_Args"};
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(row.type);
  // Two-file types without a refusal text keep their names as given. Those with a text go on, so
  // that a template name can be reported.
  if (t->two_files() && t->template_refusal == nullptr) return;
  char *spec = nullptr, *vol = nullptr, *file = nullptr;
  (void)PLIV_GuessSurfFormatFromExtension_core(ps->i_surfnames[n], &spec, &vol, &file);
  // A file handed back is the sign that the name was a template's. The guessed type is ignored,
  // because the row has already settled it.
  if (file != nullptr) {
    if (t->template_refusal != nullptr) {
      PLIV_SL_Err("%s", t->template_refusal);
    } else {
      // Ownership of file and vol moves into the record, and clearing the locals keeps the frees
      // below from releasing them; whatever was not moved is released there. The volume uses the
      // surface's index n, so it replaces a volume that an earlier -sv put in that entry.
      std::free(ps->i_surfnames[n]);
      ps->i_surfnames[n] = file;
      file = nullptr;
      std::free(ps->sv[n]);
      ps->sv[n] = vol;
      vol = nullptr;
    }
  }
  std::free(spec);
  std::free(vol);
  std::free(file);
}

// Why name, given to -i, is taken for no surface.
std::string why_not_a_surface(const char *name) {
  // Goes from the most particular reason to the most general: first what is wrong with it as a
  // predefined name, then what is wrong with the file. Only a usable file of unknown type gets the
  // advice to name the type.
  const std::string predefined = PLIV_predefined_name_problem(name);
  if (!predefined.empty()) return predefined;
  const std::string problem = ORNU_regular_file_problem(name);
  // Compared word for word with the text of ORNU_regular_file_problem, so the two must change
  // together; otherwise the general form on the next line is used.
  if (problem == "does not exist") return "no such file, and not a predefined surface name.";
  if (!problem.empty()) return "it " + problem + ".";
  return "the surface type cannot be told from the file name; give it with -i_TYPE (-i_fs, -i_gii, ...).";
}

// Input surfaces: -i, -i_ (type guessed from each name) or -i_TYPE, then a
// run of further names while they exist or are predefined names.
bool input_surfaces(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  const char *opt = argv[k];
  bool guess = std::strcmp(opt, "-i") == 0 || std::strcmp(opt, "-i_") == 0;
  const std::vector<SurfRow> &rows = option_rows(Option::input);
  const SurfRow *fixed = guess ? nullptr : row_of_word(rows, opt);
  if (!guess && !fixed) return false;
  // pos is the next word to look at. last is the final word of the latest stored surface and stays
  // -1 until there is one.
  int pos = k + 1, last = -1;
  const char *unusable = nullptr;  // the first name, when no type goes with it
  for (bool first = true;; first = false) {
    if (first) {
      // Only the first name is required, so only its absence is an error; a later word that does
      // not qualify just ends the run and is left to other options or the program.
      if (pos >= argc) stop(__LINE__, "%s", guess ? "need argument after -i_ " : fixed->missing.c_str());
    } else if (pos >= argc || argv[pos][0] == '-' ||
               !(PLIV_filexists(argv[pos]) ||
                 PLIV_is_predefined_SO_name(argv[pos], nullptr, nullptr, nullptr, nullptr))) {
      break;
    }
    const SurfRow *row = fixed;
    if (guess) {
      // Each name is guessed by itself, so one -i can take files of different types.
      row = row_of_type(rows, PLIV_GuessSurfFormatFromExtension_core(argv[pos], nullptr, nullptr, nullptr));
      if (row == nullptr) {  // a name of no known type is passed over
        if (first) unusable = argv[pos];
        ++pos;
        continue;
      }
    }
    // pos + names may equal argc but not pass it: two names from word 3 are words 3 and 4, which
    // needs an argc of at least 5.
    if (pos + row->names > argc) stop(__LINE__, "%s", row->missing.c_str());
    const int n = store_surface(input_block(ps), *row, argv + pos);
    resolve_template(ps, *row, n);
    // Marked only once a surface has been stored for the option, and marked again without effect
    // for each further surface.
    ps->arg_consumed[k] = 1;
    for (int j = 0; j < row->names; ++j) ps->arg_consumed[pos + j] = 1;
    last = pos + row->names - 1;
    pos += row->names;
  }
  // A name given to -i that is no surface stops the run with the reason, rather than staying unconsumed
  // while the program goes on without the surface the user named.
  if (last < 0 && unusable) stop(__LINE__, "%s %s: %s", opt, unusable, why_not_a_surface(unusable).c_str());
  if (last < 0) return false;
  // Goes back to the last stored word and not to pos. In "-i a.gii notes.txt", with notes.txt an
  // existing file of no known type, k ends on a.gii and the main loop looks at notes.txt next.
  k = last;
  return true;
}

// Takes one surface per option, with the type told by the word: there is no guessing, no run of
// further names and no template lookup.
bool parent_surfaces(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  const SurfRow *row = row_of_word(option_rows(Option::parent), argv[k]);
  if (row == nullptr) return false;
  // k + names is the index of the last name needed, so it has to be below argc.
  if (k + row->names >= argc) stop(__LINE__, "%s", row->missing.c_str());
  store_surface(parent_block(ps), *row, argv + k + 1);
  for (int j = 0; j <= row->names; ++j) ps->arg_consumed[k + j] = 1;
  k += row->names;
  return true;
}

// -tn TYPE NAME [NAME2] and -tsn TYPE STATE NAME [NAME2].
bool typed_surfaces(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  bool with_state = std::strcmp(argv[k], "-tsn") == 0;
  if (!with_state && std::strcmp(argv[k], "-tn") != 0) return false;
  if (k + 1 >= argc) stop(__LINE__, "Type argument must follow %s ", argv[k]);
  Block b = typed_block(ps);
  if (*b.N >= PLIV_MAX_SURF_ON_COMMAND) stop(__LINE__, "Exceeding maximum number of allowed surfaces...");
  ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
  int type = PLIV_SurfaceTypeCode(argv[k + 1]);
  if (type == PLIV_TYPE_ERROR || type == PLIV_TYPE_NOT_SPECIFIED) stop_plain("%s is a bad file type.\n", argv[k + 1]);
  // at is the next word to take. For "-tsn FS S1 lh.asc" with -tsn as word 1, the state is word 3,
  // the name word 4, and k ends at 4.
  int at = k + 2;
  const char *state = nullptr;
  if (with_state) {
    if (at >= argc) stop(__LINE__, "STATE argument must follow TYPE with -tsn ");
    state = argv[at];
    ps->arg_consumed[at++] = 1;
  }
  int names = PLIV_surface_type_has_two_files(type) ? 2 : 1;
  if (at + names > argc) {
    if (with_state) stop_plain("Error %s:\nneed %d elements for NAME \n", kParser, names);
    stop_plain("need %d elements for NAME \n", names);
  }
  int n = (*b.N)++;
  const char *first = argv[at], *second = names == 2 ? argv[at + 1] : nullptr;
  // A pair may come in either order here too, the ".topo" file going to toponames. The result of
  // PLIV_Extension is stored without another copy, so the record owns it.
  if (PLIV_isExtension(first, ".topo")) {
    if (names == 1) {
      b.surfnames[n] = PLIV_Extension(first, ".topo", 1);
    } else {
      b.toponames[n] = dup(first);
      b.surfnames[n] = dup(second);
    }
  } else {
    b.surfnames[n] = dup(first);
    if (second) b.toponames[n] = dup(second);
  }
  if (state) b.states[n] = dup(state);
  b.types[n] = type;
  // -tn derives its format as -tsn does, so a binary FreeSurfer file is
  // not handed to the text reader.
  b.formats[n] = format_of_type(type, b.surfnames[n]);
  for (int j = 0; j < names; ++j) ps->arg_consumed[at + j] = 1;
  k = at + names - 1;
  return true;
}

bool output_surfaces(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  const char *opt = argv[k];
  const std::vector<SurfRow> &rows = option_rows(Option::output);
  const SurfRow *row = nullptr;
  int format = PLIV_FORMAT_NOT_SPECIFIED;
  if (std::strcmp(opt, "-o") == 0 || std::strcmp(opt, "-o_") == 0) {
    if (k + 1 >= argc) stop(__LINE__, "need argument after -o_ ");
    row = row_of_type(rows, PLIV_GuessSurfFormatFromExtension_core(argv[k + 1], nullptr, nullptr, nullptr));
    // A name whose type has no output row is no error here: both words stay unconsumed for the
    // program.
    if (row == nullptr) return false;
    // The row's format is taken as it stands, so a by-name row gives PLIV_FORMAT_NOT_SPECIFIED;
    // row_format is not applied to outputs.
    format = row->format;
  } else {
    row = row_of_word(rows, opt);
    if (row == nullptr) return false;
    format = row->encoding_in_word ? encoding_of_word(opt) : row->format;
    if (k + 1 >= argc) stop(__LINE__, "%s", row->missing.c_str());
  }
  Block b = output_block(ps);
  if (*b.N >= PLIV_MAX_SURF_ON_COMMAND) stop(__LINE__, "Exceeding maximum number of allowed surfaces...");
  int n = (*b.N)++;
  ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
  b.surfnames[n] = prefix_of(argv[k + 1], row->type);
  b.types[n] = row->type;
  b.formats[n] = format;
  k += 1;
  if (PLIV_surface_type_has_two_files(row->type)) {
    // The second name is optional. "-o_sf brain -i x" uses the prefix brain for both files, while
    // a next word without a leading '-' becomes the topology prefix, so a bare argument of the
    // program must not follow directly.
    if (k + 1 < argc && argv[k + 1][0] != '-') {
      b.toponames[n] = prefix_of(argv[k + 1], row->type);
      ps->arg_consumed[++k] = 1;
    } else {
      b.toponames[n] = dup(b.surfnames[n]);
    }
  }
  return true;
}

// Empty entries are fine, since free does nothing for null. Clearing the entries keeps a second
// pass over the list harmless.
void free_names(char **names, int n) {
  for (int i = 0; i < n; ++i) {
    std::free(names[i]);
    names[i] = nullptr;
  }
}

}  // namespace

PLIV_GenericArgParse *PLIV_CreateGenericArgParse(const char *optflags) {
  // The zero fill is needed by the free routine as well, which walks whole lists and so relies on
  // unused entries being null.
  auto *ps = static_cast<PLIV_GenericArgParse *>(std::calloc(1, sizeof(PLIV_GenericArgParse)));
  if (ps == nullptr) return nullptr;
  for (int &t : ps->do_types) t = -1;
  ps->check_files = 1;
  ps->accept_t = accepts(optflags, "-t;");
  ps->accept_s = accepts(optflags, "-s;");
  ps->accept_i = accepts(optflags, "-i;");
  ps->accept_ipar = accepts(optflags, "-ipar;");
  ps->accept_o = accepts(optflags, "-o;");
  ps->accept_spec = accepts(optflags, "-spec;");
  ps->accept_sv = accepts(optflags, "-sv;");
  ps->accept_talk_pliv = accepts(optflags, "-talk;");
  // Some families answer to two words; "-d;" by itself turns on both datasets and displayable
  // objects.
  ps->accept_mask = accepts(optflags, "-m;") || accepts(optflags, "-mask;");
  ps->accept_dset = accepts(optflags, "-dset;") || accepts(optflags, "-d;");
  ps->accept_do = accepts(optflags, "-do;") || accepts(optflags, "-d;");
  ps->accept_cmap = accepts(optflags, "-cmap;");
  return ps;
}

void PLIV_FreeGenericArgParse(PLIV_GenericArgParse *ps) {
  if (ps == nullptr) return;
  // Full list lengths are used, because names can lie beyond their count: -surf_C alone fills slot
  // 2 while N_s_surfnames is 1, and a template can fill sv[0] while N_sv is 0.
  const int N = PLIV_MAX_SURF_ON_COMMAND;
  for (char **list : {ps->spec_names,  ps->s_surfnames,    ps->i_surfnames,    ps->i_toponames, ps->i_states,
                      ps->i_groups,    ps->ipar_surfnames, ps->ipar_toponames, ps->ipar_states, ps->ipar_groups,
                      ps->o_surfnames, ps->o_toponames,    ps->o_states,       ps->o_groups,    ps->t_surfnames,
                      ps->t_toponames, ps->t_states,       ps->t_groups,       ps->sv,          ps->vp,
                      ps->dset_names})
    free_names(list, N);
  free_names(ps->do_names, PLIV_MAX_DO_ON_COMMAND);
  for (char *s : {ps->cmask, ps->bmaskname, ps->nmaskname, ps->cmap_name, ps->cmap_file, ps->cmap_db}) std::free(s);
  PLIV_Free_CommSrtuct(ps->comm);
  std::free(ps);
}

PLIV_GenericProgOptions *PLIV_Alloc_Generic_Prog_Options_Struct(void) {
  return static_cast<PLIV_GenericProgOptions *>(std::calloc(1, sizeof(PLIV_GenericProgOptions)));
}

void PLIV_Free_Generic_Prog_Options_Struct(PLIV_GenericProgOptions *opt) {
  if (opt == nullptr) return;
  // The command texts go before the array that holds them. The array is null in a record that
  // never got a command.
  if (opt->com) free_names(opt->com, opt->N_com);
  std::free(opt->com);
  std::free(opt->ni_echo_name);
  std::free(opt);
}

bool PLIV_setenv_option(const char *s) {
  static const char FuncName[] = {"PLIV_setenv_option"};
  if (s == nullptr) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  // The shell removes its own quotes, so the user needs a second pair, as in -setenv
  // "'NAME=VALUE'", for one to arrive here.
  if (s[0] != '"' && s[0] != '\'') {
    PLIV_SL_Err("You must enclose env expression with ' or \" quotes\nHave >>%s<<\n", s);
    return false;
  }
  std::string text = s;
  int closed = 0;
  char *part = PLIV_copy_quoted(text.data(), nullptr, 0, 0, 0, 0, &closed);
  if (part == nullptr) {
    PLIV_SL_Err("Failed to get env value");
    return false;
  }
  // Copied so that part can be freed at once, ahead of the returns below.
  const std::string inner = part;
  std::free(part);
  if (!closed) {
    PLIV_SL_Err("You must enclose env expression with ' or \" quotes\nHave unterminated %s\n", inner.c_str());
    return false;
  }
  // Neither side can be longer than the whole text, so each buffer gets its length plus one for
  // the closing zero: "A=B" gives two buffers of 4.
  std::string lhs(inner.size() + 1, '\0'), rhs(inner.size() + 1, '\0');
  if (!PLIV_ParseLHS_RHS(inner.c_str(), lhs.data(), lhs.size(), rhs.data(), rhs.size()) || lhs[0] == '\0') {
    // Returning true lets the run go on after the message, since the parser exits only on false.
    PLIV_SL_Err("Failed to parse >%s<\n", s);
    return true;
  }
  // The 1 replaces a value already set, so the command line wins over the environment and a later
  // -setenv over an earlier one. c_str() ends at the first zero byte, so the unused tail of the
  // buffers is not passed on.
  if (setenv(lhs.c_str(), rhs.c_str(), 1) != 0) PLIV_SL_Err("Failed to set %s", lhs.c_str());
  return true;
}

PLIV_GenericArgParse *PLIV_Parse_IO_Args(int argc, char *argv[], const char *optflags) {
  static const char FuncName[] = {"PLIV_Parse_IO_Args"};
  // arg_consumed is indexed by argument number and has 1000 entries; the largest argc let through
  // is 999.
  if (argc >= PLIV_MAX_COMMAND_ARGS) {
    PLIV_SL_Err("Number of arguments exceeds PLIV's parsing limit.");
    return nullptr;
  }
  PLIV_GenericArgParse *ps = PLIV_CreateGenericArgParse(optflags);
  if (ps == nullptr) {
    PLIV_SL_Err("Failed to create parse structure.");
    return nullptr;
  }
  ps->N_arguments = argc;
  ps->N_do = 0;
  if (!ps->comm) ps->comm = PLIV_Create_CommSrtuct();
  // done keeps later families from looking at a word already taken, which is needed because k has
  // then moved on to the option's value.
  for (int k = 1; k < argc; ++k) {
    const char *a = argv[k];
    bool done = false;
    // Taken for every program, whatever optflags says, and carried out at once, so the variable is
    // set before the options to its right are parsed.
    if (std::strcmp(a, "-setenv") == 0) {
      if (k + 1 >= argc) stop_plain("need quoted env string after %s \n", a);
      ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
      if (!PLIV_setenv_option(argv[++k])) std::exit(1);
      done = true;
    }
    if (!done && PLIV_Parse_Display_IO_Arg(ps, argc, argv, &k)) done = true;
    if (!done && ps->accept_sv && std::strcmp(a, "-sv") == 0) {
      if (k + 1 >= argc) stop(__LINE__, "need 1 or 2 arguments after -sv ");
      if (ps->N_sv >= PLIV_MAX_SURF_ON_COMMAND) stop(__LINE__, "Exceeding maximum number of allowed sv files...");
      ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
      ps->sv[ps->N_sv++] = dup(argv[++k]);
      // A next word without a leading '-' is taken as the parameter file. vp has a count of its
      // own because this word is optional.
      if (k + 1 < argc && argv[k + 1][0] != '-') {
        if (ps->N_vp >= PLIV_MAX_SURF_ON_COMMAND) stop(__LINE__, "Exceeding maximum number of allowed sv files...");
        ps->vp[ps->N_vp++] = dup(argv[k + 1]);
        ps->arg_consumed[++k] = 1;
      }
      done = true;
    }
    // Either family brings -spec in, because the -surf options choose surfaces out of the list
    // that -spec names.
    if (!done && (ps->accept_spec || ps->accept_s) && std::strcmp(a, "-spec") == 0) {
      if (k + 1 >= argc) stop(__LINE__, "need argument after -spec ");
      if (ps->N_spec_names >= PLIV_MAX_SURF_ON_COMMAND)
        stop(__LINE__, "Exceeding maximum number of allowed spec files...");
      ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
      ps->spec_names[ps->N_spec_names++] = dup(argv[++k]);
      done = true;
    }
    if (!done && ps->accept_s && std::strlen(a) == 7 && std::strncmp(a, "-surf_", 6) == 0) {
      if (k + 1 >= argc) stop(__LINE__, "need argument after -surf_X SURF_NAME \n");
      // 'A' gives 0, 'C' gives 2 and 'Y' gives 24, the last slot. 'Z' gives 25 and is refused, and
      // so is a small letter: 'a' gives 32.
      int slot = a[6] - 'A';
      if (slot < 0 || slot >= PLIV_MAX_SURF_SELECTORS)
        stop_plain(
            "Error %s:\n -surf_X SURF_NAME option (%s)is out of range.\nOnly %d surfaces are allowed. \n"
            "Must start with surf_A for first surface.\n",
            kParser, a, PLIV_MAX_SURF_SELECTORS);
      if (ps->s_surfnames[slot]) stop(__LINE__, "It looks like %s has been used already.\n", a);
      if (ps->N_s_surfnames >= PLIV_MAX_SURF_ON_COMMAND)
        stop(__LINE__, "Exceeding maximum number of allowed surfaces...");
      ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
      ps->s_surfnames[slot] = dup(argv[++k]);
      ++ps->N_s_surfnames;
      done = true;
    }
    // Without a letter, the slot is the number of selectors seen so far: a first -surf fills slot
    // 0, as -surf_A would, and one after -surf_A fills slot 1.
    if (!done && ps->accept_s && std::strcmp(a, "-surf") == 0) {
      if (k + 1 >= argc) stop(__LINE__, "need argument after -surf SURF_NAME \n");
      if (ps->N_s_surfnames >= PLIV_MAX_SURF_ON_COMMAND)
        stop(__LINE__, "Exceeding maximum number of allowed surfaces...");
      if (ps->s_surfnames[ps->N_s_surfnames]) stop(__LINE__, "surface (A) already specified.");
      ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
      ps->s_surfnames[ps->N_s_surfnames++] = dup(argv[++k]);
      done = true;
    }
    if (!done && std::strcmp(a, "-anatomical") == 0) {
      ps->arg_consumed[k] = 1;
      ps->anatomical_flag = 1;
      done = true;
    }
    if (!done && ps->accept_i && std::strcmp(a, "-onestate") == 0) {
      ps->arg_consumed[k] = 1;
      ps->one_state = 1;
      done = true;
    }
    if (!done && ps->accept_i) done = input_surfaces(ps, argc, argv, k);
    if (!done && ps->accept_ipar) done = parent_surfaces(ps, argc, argv, k);
    if (!done && ps->accept_t) done = typed_surfaces(ps, argc, argv, k);
    // The last family to be asked, so its answer is not needed: a word nobody took simply stays
    // unconsumed.
    if (!done && ps->accept_o) (void)output_surfaces(ps, argc, argv, k);
    // Seen wherever the loop stands, and left unconsumed for the program.
    if (std::strcmp(argv[k], "-clippingPlaneVerbose") == 0) PLIV_format_upcalls().set_clip_plane_verbose();
  }
  // Elements per second: the refresh rate while talking, else -1 when
  // talking and 0 when not.
  if (ps->comm) {
    // Worked out after the loop, since -talk_pliv and -refresh_rate may come in either order. A
    // rate of 2.5 gives 2.5 with Talk 1 and 0 with Talk 0; with no rate above 0, Talk 1 gives -1.
    PLIV_COMM_STRUCT *cs = ps->comm;
    cs->ElemsPerSec = cs->RefreshRate > 0.0f ? cs->RefreshRate * static_cast<float>(cs->Talk)
                                             : -static_cast<float>(cs->Talk);
  }
  return ps;
}
