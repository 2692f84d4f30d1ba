// The surface options every surface command-line program shares: the
// argument-parse record, the generic program-options record, the -setenv
// routine, and the parser PLIV_Parse_IO_Args that fills the record from a
// command line and marks the arguments it used.
//
//   PLIV_GenericArgParse *ps = PLIV_Parse_IO_Args(argc, argv, "-spec;-i;-sv;-s;");
//   for (int k = 1; k < argc; ++k) if (!ps->arg_consumed[k]) { ...program's own options... }
//   PLIV_FreeGenericArgParse(ps);
//
// Families and their accept words: "-t;" typed surfaces (-tn, -tsn), "-s;"
// surface list selectors (-surf_A ..., -surf, -spec), "-i;" input surfaces (-i,
// -i_TYPE, -onestate), "-ipar;" parent surfaces (-ipar_TYPE), "-o;" output
// surfaces (-o, -o_TYPE), "-spec;" surface list files, "-sv;" surface volumes,
// "-talk;" viewer link, "-m;"/"-mask;" masks, "-dset;"/"-d;" datasets,
// "-do;"/"-d;" displayable objects, "-cmap;" colour maps.  The colour-map,
// mask, dataset and object options are handled by
// surface/link/surface_io_display_args.h; the viewer-link options, like every
// argument the parser does not know, stay unconsumed.
#pragma once

enum {
  PLIV_MAX_SURF_ON_COMMAND = 1000,  // entries of each list
  PLIV_MAX_COMMAND_ARGS = 1000,     // argument flags (999 arguments parsed)
  PLIV_MAX_DO_ON_COMMAND = 100,
  PLIV_MAX_SURF_SELECTORS = 25  // -surf_A to -surf_Y
};

struct PLIV_COMM_STRUCT;  // link settings to a running viewer (viewer link code)

typedef struct {
  char *spec_names[PLIV_MAX_SURF_ON_COMMAND];
  int N_spec_names;
  char *s_surfnames[PLIV_MAX_SURF_ON_COMMAND];  // slot k: -surf_ with the k-th capital letter
  int N_s_surfnames;

  char *i_surfnames[PLIV_MAX_SURF_ON_COMMAND];  // input surfaces: (coordinate) file
  char *i_toponames[PLIV_MAX_SURF_ON_COMMAND];  // topology file of two-file types
  char *i_states[PLIV_MAX_SURF_ON_COMMAND];
  char *i_groups[PLIV_MAX_SURF_ON_COMMAND];
  int N_i_surfnames;
  int i_formats[PLIV_MAX_SURF_ON_COMMAND];
  int i_types[PLIV_MAX_SURF_ON_COMMAND];

  char *ipar_surfnames[PLIV_MAX_SURF_ON_COMMAND];  // parent surfaces
  char *ipar_toponames[PLIV_MAX_SURF_ON_COMMAND];
  char *ipar_states[PLIV_MAX_SURF_ON_COMMAND];
  char *ipar_groups[PLIV_MAX_SURF_ON_COMMAND];
  int N_ipar_surfnames;
  int ipar_formats[PLIV_MAX_SURF_ON_COMMAND];
  int ipar_types[PLIV_MAX_SURF_ON_COMMAND];

  char *o_surfnames[PLIV_MAX_SURF_ON_COMMAND];  // output surfaces: prefixes
  char *o_toponames[PLIV_MAX_SURF_ON_COMMAND];
  char *o_states[PLIV_MAX_SURF_ON_COMMAND];
  char *o_groups[PLIV_MAX_SURF_ON_COMMAND];
  int N_o_surfnames;
  int o_formats[PLIV_MAX_SURF_ON_COMMAND];
  int o_types[PLIV_MAX_SURF_ON_COMMAND];

  char *t_surfnames[PLIV_MAX_SURF_ON_COMMAND];  // typed surfaces (-tn, -tsn)
  char *t_toponames[PLIV_MAX_SURF_ON_COMMAND];
  char *t_states[PLIV_MAX_SURF_ON_COMMAND];
  char *t_groups[PLIV_MAX_SURF_ON_COMMAND];
  int N_t_surfnames;
  int t_formats[PLIV_MAX_SURF_ON_COMMAND];
  int t_types[PLIV_MAX_SURF_ON_COMMAND];

  char arg_consumed[PLIV_MAX_COMMAND_ARGS];  // 1: argument k was used by the parser
  int N_arguments;

  char *sv[PLIV_MAX_SURF_ON_COMMAND];  // surface volumes; entry k belongs to surface k
  int N_sv;
  char *vp[PLIV_MAX_SURF_ON_COMMAND];  // volume-parameter files (second -sv argument)
  int N_vp;

  struct PLIV_COMM_STRUCT *comm;  // link settings, made by the parser for the link family (else null)

  char *cmask;
  char *bmaskname;
  char *nmaskname;

  char *dset_names[PLIV_MAX_SURF_ON_COMMAND];
  int N_dset_names;

  char *do_names[PLIV_MAX_DO_ON_COMMAND];
  int N_do;
  int do_types[PLIV_MAX_DO_ON_COMMAND];

  char accept_t;
  char accept_s;
  char accept_i;
  char one_state;       // -onestate: all input surfaces share one state
  int anatomical_flag;  // -anatomical
  char accept_ipar;
  char accept_o;
  char accept_spec;
  char accept_sv;
  char accept_talk_pliv;
  char check_files;  // 1: input surface files must exist
  char accept_mask;
  char accept_dset;
  char accept_do;
  char accept_cmap;

  char *cmap_name;
  char *cmap_file;
  char *cmap_db;
} PLIV_GenericArgParse;

// A new zero-filled record: counts 0, object types -1, check_files 1, and
// each family flag set when one of its accept words occurs in optflags
// (every family for null).  Release with PLIV_FreeGenericArgParse.
PLIV_GenericArgParse *PLIV_CreateGenericArgParse(const char *optflags);
// Frees every name the record holds and the record; null does nothing.
void PLIV_FreeGenericArgParse(PLIV_GenericArgParse *ps);

// Settings shared by the surface programs, as the command-line viewer
// driver uses them.
typedef struct {
  char **com;  // command texts (owned), N_com of them
  int N_com;
  char *ni_echo_name;  // stream to which the driver echoes its elements, or null
  int debug;
  int demo;
} PLIV_GenericProgOptions;

// A new record with an empty command list; release with
// PLIV_Free_Generic_Prog_Options_Struct (which frees the commands too).
PLIV_GenericProgOptions *PLIV_Alloc_Generic_Prog_Options_Struct(void);
void PLIV_Free_Generic_Prog_Options_Struct(PLIV_GenericProgOptions *opt);

// Puts 'NAME=VALUE' (the text, quotes included, as given after -setenv)
// into the environment.  False after a message for a null or unquoted
// text or a missing closing quote; true (after a message, nothing set)
// when the quoted text holds no "=".
bool PLIV_setenv_option(const char *s);

// Parses the shared surface options of argv[1..argc-1] for the families of
// optflags (see above).  A new record the caller releases; null after a
// message for 1,000 or more arguments.  Option errors (a missing value, a
// bad type, a used selector, full lists) print their message and end the
// program with status 1.  Arguments the parser does not know stay
// unconsumed for the program.
PLIV_GenericArgParse *PLIV_Parse_IO_Args(int argc, char *argv[], const char *optflags);
