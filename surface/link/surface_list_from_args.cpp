/*
 * Turns the parsed command-line options into an array of spec records, and prints the parsed
 * options for inspection. Surfaces and displayable objects named directly on the command line are
 * gathered block by block into record 0, and each spec file is read into a record of its own after
 * it. When nothing was named directly, record 0 is dropped and the others move down one place. A
 * failure at any step releases the whole array and gives null with a count of 0, so a caller never
 * receives a partial result.
 */
#include "surface/link/surface_list_from_args.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "surface/formats/surface_file_types.h"
#include "surface/loading/predefined_surfaces.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_selection.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"

namespace {

// Names the public entry point in the messages add_block prints straight to stderr, so the user
// sees one name whichever helper failed.
const char kBuilder[] = "PLIV_IO_args_2_spec";

// Copies v into a fixed slot, or reports it and leaves the slot untouched when it doesn't fit. The
// size includes the terminating null: a slot of 64 takes at most 63 characters. Refusing matters
// because a silently cut file name would point to another file.
bool put(char *slot, const std::string &v, int size, const char *what) {
  static const char FuncName[] = {"PLIV_IO_args_2_spec"};
  if (int(v.size()) > size - 1) {
    PLIV_S_Err("%s %s is longer than %d characters", what, v.c_str(), size - 1);
    return false;
  }
  std::snprintf(slot, size_t(size), "%s", v.c_str());
  return true;
}

// The four XML encodings share one word, as do the three binary byte orders, so the encoding isn't
// kept in the record. Any other code, unknown ones included, becomes "ASCII".
const char *surface_format_word(int format) {
  switch (format) {
    case PLIV_XML_SURF:
    case PLIV_XML_ASCII_SURF:
    case PLIV_XML_B64_SURF:
    case PLIV_XML_B64GZ_SURF: return "XML";
    case PLIV_BINARY:
    case PLIV_BINARY_BE:
    case PLIV_BINARY_LE: return "BINARY";
    default: return "ASCII";
  }
}

// Releases the fields of records first..n-1 (those before first are
// released already) and the array itself.
void release_all(PLIV_SurfSpecFile *specs, int first, int n) {
  if (specs == nullptr) return;
  for (int i = first; i < n; ++i) PLIV_FreeSpecFields(&specs[i]);
  std::free(specs);
}

// One option family's surfaces as parallel arrays: index j means the same surface in each of them,
// and N is their common length. The pointers are borrowed from the parse record, so a view must
// not outlive it. is_input is set for the -i family alone, which one_state applies to.
struct BlockView {
  char *const *names, *const *topos, *const *states, *const *groups;
  int N;
  const int *formats, *types;
  bool is_input;
};

// Appends the surfaces of one block to the command-line record.
bool add_block(PLIV_SurfSpecFile *S, const PLIV_GenericArgParse *ps, const BlockView &b) {
  static const char FuncName[] = {"PLIV_IO_args_2_spec"};
  // Tested for the whole block before anything is written, so a block that would overflow the
  // record adds none of its surfaces.
  if (S->N_Surfs + b.N > PLIV_SPEC_MAX_SURFS - 1) {
    PLIV_S_Err("Too many surfaces to work with.\n");
    return false;
  }
  for (int j = 0; j < b.N; ++j) {
    const char *name = b.names[j] ? b.names[j] : "";
    const char *topo = b.topos[j];
    // A name recognised as predefined skips the disk test. For other names the surface file must
    // exist, and the topology file too when one was given.
    if (ps->check_files && PLIV_is_predefined_SO_name(name, nullptr, nullptr, nullptr, nullptr) == 0 &&
        (!PLIV_filexists(name) || (topo && topo[0] && !PLIV_filexists(topo)))) {
      if (topo && topo[0])
        std::fprintf(stderr, "Error %s:\nCould not locate surface %s %s\n", kBuilder, name, topo);
      else
        std::fprintf(stderr, "Error %s:\nCould not locate surface %s \n", kBuilder, name);
      return false;
    }
    int k = S->N_Surfs;
    bool ok = put(S->Type[k], PLIV_SurfaceTypeString(b.types[j]), PLIV_SPEC_TEXT_SIZE, "Type") &&
              put(S->Format[k], surface_format_word(b.formats[j]), PLIV_SPEC_TEXT_SIZE, "Format");
    // For a type kept in two files, the block's name is the coordinate file and topo the topology
    // file. Other types use a single file name, and topo isn't stored for them.
    if (PLIV_surface_type_has_two_files(b.types[j])) {
      ok = ok && put(S->TopoFile[k], topo ? topo : "", PLIV_SPEC_NAME_SIZE, "Topology file") &&
           put(S->CoordFile[k], name, PLIV_SPEC_NAME_SIZE, "Coordinate file");
      if (j < ps->N_vp && ps->vp[j]) ok = ok && put(S->SureFitVolParam[k], ps->vp[j], PLIV_SPEC_NAME_SIZE, "File");
    } else {
      ok = ok && put(S->SurfFileName[k], name, PLIV_SPEC_NAME_SIZE, "Surface file");
    }
    // Volumes pair with surfaces by position within the block, and j restarts for each block, so
    // sv[0] goes to the first surface of every family present.
    if (j < ps->N_sv && ps->sv[j]) ok = ok && put(S->VolParName[k], ps->sv[j], PLIV_SPEC_NAME_SIZE, "Surface volume");
    // A state given by the user wins. Otherwise input surfaces under one_state share "iS", and the
    // rest get a numbered state from the running N_DefinedStates: two unnamed surfaces in a fresh
    // record become "iS_0" and "iS_1". A user-named state advances the number too, so an unnamed
    // surface after it gets "iS_1".
    std::string state;
    if (b.states[j] && b.states[j][0]) {
      state = b.states[j];
      ++S->N_DefinedStates;
    } else if (b.is_input && ps->one_state) {
      state = "iS";
      S->N_DefinedStates = 1;
    } else {
      state = "iS_" + std::to_string(S->N_DefinedStates++);
    }
    ok = ok && put(S->State[k], state, PLIV_SPEC_TEXT_SIZE, "State") &&
         put(S->Group[k], b.groups[j] && b.groups[j][0] ? b.groups[j] : "DefGroup", PLIV_SPEC_TEXT_SIZE, "Group");
    if (!ok) return false;
    S->IDcode[k] = nullptr;
    S->EmbedDim[k] = 3;
    put(S->AnatCorrect[k], "Y", PLIV_SPEC_TEXT_SIZE, "");
    put(S->LocalDomainParent[k], "SAME", PLIV_SPEC_NAME_SIZE, "");
    // Raised last, so N_Surfs counts only surfaces whose fields were all stored.
    ++S->N_Surfs;
  }
  return true;
}

}  // namespace

// The caller owns the returned array and the fields of its *N_Spec records. Null comes back both
// on failure and when the options name nothing to load, with a count of 0 in either case. N_Spec
// may be null.
PLIV_SurfSpecFile *PLIV_IO_args_2_spec(const PLIV_GenericArgParse *ps, int *N_Spec) {
  static const char FuncName[] = {"PLIV_IO_args_2_spec"};
  int dummy = 0;
  int &count = N_Spec ? *N_Spec : dummy;
  count = 0;
  if (ps == nullptr) return nullptr;
  int n_spec_files = (ps->accept_spec || ps->accept_s) ? ps->N_spec_names : 0;
  // One slot more than there are spec files, for the command-line record: three files give four
  // slots.
  auto *specs = static_cast<PLIV_SurfSpecFile *>(std::calloc(size_t(n_spec_files) + 1, sizeof(PLIV_SurfSpecFile)));
  if (specs == nullptr) {
    PLIV_S_Err("Failed to initialize spec\n");
    return nullptr;
  }
  PLIV_SurfSpecFile *S = &specs[0];
  if (!PLIV_AllocSpecFields(S)) {
    PLIV_S_Err("Failed to initialize spec\n");
    release_all(specs, 0, 1);
    return nullptr;
  }
  int built = 1;  // records allocated so far
  S->N_Surfs = 0;
  S->N_DefinedStates = 0;
  S->N_GroupCount = 1;
  S->N_ExtraDOs = 0;
  std::snprintf(S->SpecFilePath, PLIV_SPEC_PATH_SIZE, "./");
  std::snprintf(S->SpecFileName, PLIV_SPEC_FILENAME_SIZE, "FromCommandLine.spec");

  if (ps->accept_do && ps->N_do > 0) {
    if (S->N_ExtraDOs + ps->N_do > PLIV_SPEC_MAX_EXTRA_DOS - 1) {
      PLIV_S_Err("Too many DOs to work with.\n");
      release_all(specs, 0, built);
      return nullptr;
    }
    for (int i = 0; i < ps->N_do; ++i) {
      if (!put(S->ExtraDOName[S->N_ExtraDOs], ps->do_names[i] ? ps->do_names[i] : "", PLIV_SPEC_NAME_SIZE,
               "Object file")) {
        release_all(specs, 0, built);
        return nullptr;
      }
      S->ExtraDOKind[S->N_ExtraDOs++] = ps->do_types[i];
    }
  }
  // The order -i, -ipar, -t fixes the order of surfaces in the record and hence the numbers in
  // their default states.
  std::vector<BlockView> blocks;
  if (ps->accept_i)
    blocks.push_back({ps->i_surfnames, ps->i_toponames, ps->i_states, ps->i_groups, ps->N_i_surfnames, ps->i_formats,
                      ps->i_types, true});
  if (ps->accept_ipar)
    blocks.push_back({ps->ipar_surfnames, ps->ipar_toponames, ps->ipar_states, ps->ipar_groups, ps->N_ipar_surfnames,
                      ps->ipar_formats, ps->ipar_types, false});
  if (ps->accept_t)
    blocks.push_back({ps->t_surfnames, ps->t_toponames, ps->t_states, ps->t_groups, ps->N_t_surfnames, ps->t_formats,
                      ps->t_types, false});
  for (const BlockView &b : blocks)
    if (!add_block(S, ps, b)) {
      release_all(specs, 0, built);
      return nullptr;
    }

  if (S->N_Surfs > 0) {
    // Until here N_DefinedStates only served to number default states; now it is recounted as the
    // number of distinct ones. States "iS", "S", "iS" give the list "iS|S|" and a count of 2.
    std::string list = std::string(S->State[0]) + "|";
    S->N_DefinedStates = 1;
    for (int i = 1; i < S->N_Surfs; ++i) {
      std::string w = std::string(S->State[i]) + "|";
      // A whole-state match in the list, not the substring test of PLIV_iswordin,
      // which would take a state "S" for one already in "iS|" and drop it.
      if (("|" + list).find("|" + w) == std::string::npos) {
        list += w;
        ++S->N_DefinedStates;
      }
    }
    std::snprintf(S->StateDefList, PLIV_SPEC_STATE_LIST_SIZE, "%s", list.c_str());
  }
  if (S->N_ExtraDOs > 0) {
    S->N_DefinedStates = 1;
    std::snprintf(S->StateDefList, PLIV_SPEC_STATE_LIST_SIZE, "ANY|");
  }
  int first = 0;
  if (S->N_Surfs > 0 || S->N_ExtraDOs > 0) {
    // Only a record holding objects alone gets here without a group, since add_block gives each
    // surface at least "DefGroup".
    if (S->Group[0][0] == '\0') std::snprintf(S->Group[0], PLIV_SPEC_TEXT_SIZE, "ANY");
    count = 1;
  } else {
    if (!PLIV_FreeSpecFields(S)) PLIV_S_Err("Failed to free spec fields");
    // Record 0's fields are gone now, so later calls to release_all must start at 1 or they would
    // be freed twice.
    first = 1;  // no command-line record
  }

  for (int i = 0; i < n_spec_files; ++i) {
    PLIV_SurfSpecFile *R = &specs[1 + i];
    // Counted before the allocation is tried, so a failure there or in the read still releases
    // this record.
    ++built;
    if (!PLIV_AllocSpecFields(R)) {
      PLIV_S_Err("Failed to init spec fields");
      release_all(specs, first, built);
      count = 0;
      return nullptr;
    }
    if (!PLIV_Read_SpecFile(ps->spec_names[i], R)) {
      PLIV_SL_Err("Failed to read SpecFile");
      release_all(specs, first, built);
      count = 0;
      return nullptr;
    }
    ++count;
  }

  // Selectors narrow the surfaces of a single spec file, so they are refused with several. The
  // file's record is still at index 1 here, because the move to the front comes later.
  if (ps->accept_s && ps->N_s_surfnames > 0 && n_spec_files > 0) {
    if (n_spec_files > 1) {
      PLIV_S_Err("Cannot deal with multiple -spec on \ncommand line combined with -surf_ selectors.");
      release_all(specs, first, built);
      count = 0;
      return nullptr;
    }
    if (PLIV_spec_select_surfs(&specs[1], ps->s_surfnames, PLIV_MAX_SURF_SELECTORS, 0) <= 0) {
      PLIV_S_Err("Failed to find surfaces in spec file");
      release_all(specs, first, built);
      count = 0;
      return nullptr;
    }
  }
  // Reached with no command-line record and no spec files: first and built are both 1, so only the
  // array itself is freed.
  if (count == 0) {
    release_all(specs, first, built);
    return nullptr;
  }
  if (first == 1) {  // the array starts with the .spec files' records
    // The ranges overlap, hence memmove. With two files, records 1 and 2 move to 0 and 1, and slot
    // 2 keeps a stale copy of the same pointers, so the array may be used and released only up to
    // count.
    std::memmove(&specs[0], &specs[1], sizeof(PLIV_SurfSpecFile) * size_t(count));
  }
  return specs;
}

// Writes to stderr, leaving standard output to the program's results. Names and values are listed
// even for families that aren't accepted.
void PLIV_Show_IO_args(const PLIV_GenericArgParse *ps) {
  FILE *o = stderr;
  if (ps == nullptr) {
    std::fprintf(o, "NULL ps\n");
    return;
  }
  const struct {
    char on;
    const char *what;
  } fam[] = {{ps->accept_t, "-t* options"},      {ps->accept_s, "-surf_* options"},
             {ps->accept_i, "-i_* options"},     {ps->accept_ipar, "-ipar_* options"},
             {ps->accept_o, "-o_* options"},     {ps->accept_spec, "-spec option"},
             {ps->accept_sv, "-sv option"},      {ps->accept_talk_pliv, "-talk_pliv options"},
             {ps->accept_mask, "-mask options"}, {ps->accept_cmap, "-cmap options"},
             {ps->accept_dset, "-dset options"}};
  for (const auto &f : fam) std::fprintf(o, "%saccepting %s\n", f.on ? "" : "not ", f.what);
  std::fprintf(o, "Check for input surface files: %d\n", ps->check_files);
  std::fprintf(o, "%d sv:\n", ps->N_sv);
  for (int i = 0; i < ps->N_sv; ++i) std::fprintf(o, "   %d: %s\n", i, ps->sv[i] ? ps->sv[i] : "(nil)");
  std::fprintf(o, "%d vp:\n", ps->N_vp);
  for (int i = 0; i < ps->N_vp; ++i) std::fprintf(o, "   %d: %s\n", i, ps->vp[i] ? ps->vp[i] : "(nil)");
  std::fprintf(o, "bmaskname: %s\n", ps->bmaskname ? ps->bmaskname : "(nil)");
  std::fprintf(o, "nmaskname: %s\n", ps->nmaskname ? ps->nmaskname : "(nil)");
  std::fprintf(o, "cmask: %s\n", ps->cmask ? ps->cmask : "(nil)");
  std::fprintf(o, "%d spec names:\n", ps->N_spec_names);
  for (int i = 0; i < ps->N_spec_names; ++i) std::fprintf(o, "   %d: %s\n", i, ps->spec_names[i]);
  std::fprintf(o, "%d s_surfnames from %s\n", ps->N_s_surfnames, ps->N_spec_names ? ps->spec_names[0] : "(nil)");
  // Scans every selector slot and skips the empty ones, so the printed number is the slot index.
  for (int i = 0; i < PLIV_MAX_SURF_SELECTORS; ++i)
    if (ps->s_surfnames[i]) std::fprintf(o, "   %d: %s\n", i, ps->s_surfnames[i]);
  const struct {
    const char *label;
    char *const *names, *const *topos, *const *states, *const *groups;
    int N;
  } blocks[] = {{"i_surfnames", ps->i_surfnames, ps->i_toponames, ps->i_states, ps->i_groups, ps->N_i_surfnames},
                {"ipar_surfnames", ps->ipar_surfnames, ps->ipar_toponames, ps->ipar_states, ps->ipar_groups,
                 ps->N_ipar_surfnames},
                {"o_surfnames", ps->o_surfnames, ps->o_toponames, ps->o_states, ps->o_groups, ps->N_o_surfnames},
                {"t_surfnames", ps->t_surfnames, ps->t_toponames, ps->t_states, ps->t_groups, ps->N_t_surfnames}};
  for (const auto &b : blocks) {
    std::fprintf(o, "%d %s\n", b.N, b.label);
    for (int i = 0; i < b.N; ++i) {
      const char *g = b.groups[i] ? b.groups[i] : "(nil)", *s = b.states[i] ? b.states[i] : "(nil)";
      // Group and state come before the names; the topology file is added only when there is one.
      if (b.topos[i])
        std::fprintf(o, "   %d: %s %s %s %s\n", i, g, s, b.names[i], b.topos[i]);
      else
        std::fprintf(o, "   %d: %s %s %s\n", i, g, s, b.names[i]);
    }
  }
  if (ps->accept_talk_pliv)
    std::fprintf(o, "%s", ps->comm ? "Talking to PLIV requested.\n" : "No Talking to PLIV requested\n");
  std::fprintf(o, "%d arguments on command line (+checked, -not checked):\n", ps->N_arguments);
  // Prints for example " 0+    1-   " when argument 0 was consumed and argument 1 was not. The
  // second bound stops the reading of arg_consumed at PLIV_MAX_COMMAND_ARGS, though the heading
  // gives the full number.
  for (int i = 0; i < ps->N_arguments && i < PLIV_MAX_COMMAND_ARGS; ++i)
    std::fprintf(o, " %d%c   ", i, ps->arg_consumed[i] ? '+' : '-');
  std::fprintf(o, "\n");
}
