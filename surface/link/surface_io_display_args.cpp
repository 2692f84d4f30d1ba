/*
 * Handles the option families beside the surface ones (viewer link, colour maps, masks, datasets,
 * displayable objects) and writes the help text for all families. PLIV_Parse_Display_IO_Arg offers
 * the current word to the families that are switched on, one after another, and the first to take
 * it ends the search. That family marks its words in arg_consumed and leaves the index on the last
 * one. Most values land in the argument record, link options go into the link settings the record
 * points to, and colour files also change the colour database shared by the whole process. Errors
 * in these options end the process. PLIV_help_IO_Args reads the same accept flags, so a program's
 * help follows the families it takes.
 */
#include "surface/link/surface_io_display_args.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_basics.h"
#include "runtime/text_buffer.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_files.h"
#include "surface/colour/resource_file_colours.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/link/link_streams.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

namespace {

const char FuncName[] = "PLIV_Parse_IO_Args";

// strdup allocates with malloc, so the record's free routine can release these copies with free.
// Null gives null.
char *dup(const char *s) { return s ? strdup(s) : nullptr; }

// Prints the text as it stands, with no error header, so each message carries its own line end.
[[noreturn]] __attribute__((format(printf, 1, 2))) void stop_plain(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::exit(1);
}

// Frees the old value before it copies the new one, so v must not point into the text that slot
// holds. slot must be null or a malloc'd string. An option given twice thus keeps its last value.
void replace(char *&slot, const char *v) {
  std::free(slot);
  slot = dup(v);
}

// A failure with the error header; the program stops.
[[noreturn]] __attribute__((format(printf, 1, 2))) void stop(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // The finished text goes through "%s", so percent signs in a user's value are printed and not
  // read as a format. Text beyond 1023 characters is cut.
  char text[1024];
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  PLR_Err("%s", text);
  std::exit(1);
}

// The process's colour database, built when there is none yet.
PLIV_ORNU_COLORS *colour_database() {
  // A database already in place is returned as it is. Building and setting another would lose the
  // maps and colours that earlier options put into it.
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db) return db;
  db = PLIV_Build_Color_maps();
  if (!db) stop_plain("Failed to build color maps.\n");
  PLIV_ColorDb_Set(db);
  return db;
}

// -cmap only notes a name, -cmapfile reads one map from a file and adds it to the database, and
// -cmapdb reads a file of colours into the database. The work is done while parsing, so a bad file
// stops the program here.
bool colour_maps(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  const char *a = argv[k];
  const bool is_cmap = std::strcmp(a, "-cmap") == 0, is_file = std::strcmp(a, "-cmapfile") == 0;
  if (is_cmap || is_file) {
    // -cmap and -cmapfile exclude each other, and each may be given once. Both fields are looked
    // at because -cmap sets only the name, while -cmapfile sets both.
    if (ps->cmap_name || ps->cmap_file)
      stop_plain("Cmap already set to %s\nOption %s is redundant\n", ps->cmap_name ? ps->cmap_name : ps->cmap_file, a);
    if (k + 1 >= argc) stop_plain("need 1 argument after %s \n", a);
    ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
    const char *v = argv[++k];
    // The name is stored without being looked up, so a name that matches no map is not noticed at
    // this point.
    if (is_cmap) {
      ps->cmap_name = dup(v);
      return true;
    }
    if (!PLIV_filexists(v)) stop_plain("cmap file %s not found\n", v);
    // The format is told from the file name alone; nothing is read before the 1D extension has
    // been recognized.
    const int form = PLIV_GuessFormatFromExtension(v, nullptr);
    // These formats are recognized but not read here, and they get a message of their own so the
    // user does not go looking for a wrong extension.
    if (form == PLIV_ZARL || form == PLIV_ASCII_ZARL || form == PLIV_BINARY_ZARL)
      stop_plain("Not ready for this cmap format yet.\n");
    if (form != PLIV_1D)
      stop_plain("Cmap format not recognized.\nI won't try to guess.\nDo use the proper extension.\n");
    PLIV_COLOR_MAP *cm = PLIV_Read_Color_Map_1D(v);
    if (!cm) stop_plain("Could not load colormap %s.\n", v);
    PLIV_PARSED_NAME *pn = PLIV_ParseFname_eng(v, nullptr, 0);
    // The map is named after its file, so "warm.1D" gives a map called "warm". If the name cannot
    // be parsed, the map keeps the name it came with. replace makes a copy, which is needed
    // because pn is freed on the next line.
    if (pn && pn->FileName_NoExt) replace(cm->Name, pn->FileName_NoExt);
    PLIV_Free_Parsed_Name(pn);
    PLIV_ORNU_COLORS *db = colour_database();
    ps->cmap_file = dup(v);
    // Copied before the map is handed to the database; cm is not used again after that call.
    // Storing the name also makes a later -cmap fail the test above.
    ps->cmap_name = dup(cm->Name);
    // The call hands back the list of maps, which must be stored again in CMv; N_maps is passed by
    // address so that the count can follow the list.
    db->CMv = PLIV_Add_ColorMap(cm, db->CMv, &db->N_maps);
    return true;
  }
  if (std::strcmp(a, "-cmapdb") == 0) {
    // Independent of the test for -cmap and -cmapfile, so a database file may be combined with
    // either of them.
    if (ps->cmap_db) stop_plain("Cmapdb already set to %s\n", ps->cmap_db);
    if (k + 1 >= argc) stop_plain("need 1 argument after %s \n", a);
    if (!PLIV_filexists(argv[k + 1])) stop_plain("cmapdb file %s not found\n", argv[k + 1]);
    ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
    ps->cmap_db = dup(argv[++k]);
    // Uses the same database that -cmapfile adds to, so the two options work together in either
    // order. Only a negative result counts as failure.
    if (PLIV_ORNU_Extract_Colors(ps->cmap_db, colour_database()) < 0)
      stop_plain("Failed to read %s color database file.\n", ps->cmap_db);
    return true;
  }
  return false;
}

// The link options; every value goes into the link settings.
bool link_options(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  const char *a = argv[k];
  PLIV_COMM_STRUCT *cs = ps->comm;
  // With no link settings there is nowhere to put a value, so the word is left for the other
  // families.
  if (!cs) return false;
  // Marks the option and its value, moves k onto the value and returns it. The message is used as
  // a format by stop, so it must hold no percent sign.
  auto value = [&](const char *message) -> const char * {
    if (k + 1 >= argc) stop(message);
    ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
    return argv[++k];
  };
  // For options without a value: k stays where it is, and the true it returns becomes the answer
  // of link_options.
  auto flag = [&](int &slot, int v) {
    ps->arg_consumed[k] = 1;
    slot = v;
    return true;
  };
  if (std::strcmp(a, "-talk_pliv") == 0) return flag(cs->Talk, 1);
  if (std::strcmp(a, "-feed_ornu") == 0) return flag(cs->FeedOrnu, 1);
  // -ni_text and -ni_binary write the same setting, so the later one on the command line wins.
  if (std::strcmp(a, "-ni_text") == 0) return flag(cs->ZarlMode, 0);
  if (std::strcmp(a, "-ni_binary") == 0) return flag(cs->ZarlMode, 1);
  if (std::strcmp(a, "-send_kth") == 0) {
    // atoi gives 0 for text that is no number, so "abc" is refused by the next test together with
    // 0 and negative numbers.
    cs->Kth = std::atoi(value("need argument after -send_kth \n"));
    if (cs->Kth <= 0) stop_plain("Bad value (%d) for send_kth\n", cs->Kth);
    return true;
  }
  if (std::strcmp(a, "-sh") == 0 || std::strcmp(a, "-ah") == 0) {
    // The second letter is enough to tell the two apart once the word is known to be "-sh" or
    // "-ah".
    const bool viewer = a[1] == 's';
    const char *host = value(viewer ? "need argument after -sh \n" : "need argument after -ah \n");
    // localhost only brings a note. Both words still count as used, and the host setting stays as
    // it was.
    if (std::strcmp(host, "localhost") == 0)
      PLR_Note(viewer ? "localhost is the default for -sh\nNo need to specify it.\n"
                         : "localhost is the default for -ah\nNo need to specify it.\n");
    else
      replace(viewer ? cs->ViewerHost : cs->OrnuHost, host);
    return true;
  }
  if (std::strcmp(a, "-refresh_rate") == 0) {
    cs->RefreshRate = static_cast<float>(std::strtod(value("need argument after -refresh_rate \n"), nullptr));
    // Written as "not above 0" so that a NaN is refused as well: strtod accepts "nan", and a test
    // for "at or below 0" would be false for it. Text that is no number gives 0 and is refused
    // too.
    if (!(cs->RefreshRate > 0.0f)) stop("Bad value (%f) for refresh_rate\n", cs->RefreshRate);
    return true;
  }
  return false;
}

// Chooses the field first, so that the check, the marking and the storing are written once for the
// three kinds. Each kind has its own field, so all three can be given together.
bool masks(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  const char *a = argv[k];
  char **slot = nullptr;
  const char *word = nullptr;
  if (std::strcmp(a, "-n_mask") == 0) {
    slot = &ps->nmaskname;
    word = "-n_mask";
  } else if (std::strcmp(a, "-cmask") == 0 || std::strcmp(a, "-c_mask") == 0) {
    slot = &ps->cmask;
    word = "-c_mask";
  } else if (std::strcmp(a, "-b_mask") == 0) {
    slot = &ps->bmaskname;
    word = "-b_mask";
  } else {
    return false;
  }
  if (k + 1 >= argc) stop_plain("need 1 argument after %s \n", word);
  ps->arg_consumed[k] = ps->arg_consumed[k + 1] = 1;
  // A repeated option replaces the earlier value of its kind. The value is taken even when it
  // begins with '-', which the names after -input may not do.
  replace(*slot, argv[++k]);
  return true;
}

bool datasets(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  if (std::strcmp(argv[k], "-input") != 0) return false;
  if (k + 1 >= argc) stop_plain("need 1 argument after -input \n");
  // A second -input starts the list afresh: "-input a b -input c" leaves only c. The freed entries
  // are set to null because the record's free routine goes over the whole list and would otherwise
  // free them again.
  for (int i = 0; i < ps->N_dset_names; ++i) {
    std::free(ps->dset_names[i]);
    ps->dset_names[i] = nullptr;
  }
  ps->N_dset_names = 0;
  // At least one name is required. The loop below would accept an empty list without a word, so
  // the case is caught here.
  if (argv[k + 1][0] == '-') stop_plain("no option should directly follow -input \n");
  ps->arg_consumed[k] = 1;
  // Names run on to the next word with a leading '-' or to the end of the line. "-input a.dset
  // b.dset -talk_pliv" stores two names and leaves k on b.dset, so the caller's loop goes on with
  // -talk_pliv.
  while (k + 1 < argc && argv[k + 1][0] != '-') {
    // Tested for each name before it is stored, so the index below stays within 0 to 999.
    if (ps->N_dset_names >= PLIV_MAX_SURF_ON_COMMAND) {
      PLIV_SL_Err("Too many dsets on command line.\nMaximum of %d is allowed.\n", PLIV_MAX_SURF_ON_COMMAND);
      std::exit(1);
    }
    ps->arg_consumed[++k] = 1;
    ps->dset_names[ps->N_dset_names++] = dup(argv[k]);
  }
  return true;
}

bool objects(PLIV_GenericArgParse *ps, int argc, char *argv[], int &k) {
  // The word decides the type stored with each name. "-mask" belongs here and names an object; the
  // mask options in masks() are spelled differently and use other fields.
  static const struct {
    const char *word;
    int type;
  } kinds[] = {
      {"-tract", TRACT_type}, {"-gdset", GDSET_type}, {"-vol", VO_type}, {"-cdset", CDOM_type}, {"-mask", MASK_type}};
  // -1 means that no word matched. The test below works only as long as the type codes in the
  // table are not negative.
  int type = -1;
  for (const auto &kd : kinds)
    if (std::strcmp(argv[k], kd.word) == 0) type = kd.type;
  if (type < 0) return false;
  if (k + 1 >= argc) stop_plain("need 1 argument after -tract/-cdset/-gdset/-vol/-mask \n");
  if (argv[k + 1][0] == '-') stop_plain("no option should directly follow -tract/-cdset/-gdset/-vol \n");
  ps->arg_consumed[k] = 1;
  // Adds to the list, where -input begins it anew: "-vol a -tract b c" gives three names with the
  // types VO_type, TRACT_type and TRACT_type.
  while (k + 1 < argc && argv[k + 1][0] != '-') {
    if (ps->N_do >= PLIV_MAX_DO_ON_COMMAND) {
      PLIV_SL_Err("Too many displayable objects on command line.\nMaximum of %d is allowed.\n", PLIV_MAX_DO_ON_COMMAND);
      std::exit(1);
    }
    ps->arg_consumed[++k] = 1;
    // Name and type go to the same index, so the count is raised only in the second of the two
    // stores.
    ps->do_names[ps->N_do] = dup(argv[k]);
    ps->do_types[ps->N_do++] = type;
  }
  return true;
}

// Appends a family help text of the runtime library and frees it.
PLIV_STRING *append_owned(PLIV_STRING *sb, char *text) {
  // A null text adds nothing, and free accepts it. The caller must go on with the returned buffer
  // in place of the one it passed in.
  if (text) sb = PLIV_StringAppend_va(sb, "\n%s\n", text);
  std::free(text);
  return sb;
}

}  // namespace

// Takes the option at argv[*k] if a family that is switched on knows it, and leaves *k on the last
// word used. On false *k is unchanged, and the caller can try its own options on the same word.
bool PLIV_Parse_Display_IO_Arg(PLIV_GenericArgParse *ps, int argc, char *argv[], int *k) {
  // Word 0 is the program's name and never an option, so positions below 1 are turned away along
  // with those past the end and null pointers.
  if (ps == nullptr || argv == nullptr || k == nullptr || *k < 1 || *k >= argc) return false;
  int i = *k;
  // The chain must stop at the first taker, since i has then moved on to the option's value and
  // another family would mistake that for an option. A family that is switched off is not asked,
  // so its words go back to the caller untaken.
  const bool took = (ps->accept_talk_pliv && link_options(ps, argc, argv, i)) ||
                    (ps->accept_cmap && colour_maps(ps, argc, argv, i)) ||
                    (ps->accept_mask && masks(ps, argc, argv, i)) || (ps->accept_dset && datasets(ps, argc, argv, i)) ||
                    (ps->accept_do && objects(ps, argc, argv, i));
  *k = i;
  return took;
}

// Builds the help of the families set in ps, in a fixed order that does not depend on the order of
// optflags. The caller owns the returned text and must free it; null comes back for a null record
// or when no buffer could be made.
char *PLIV_help_IO_Args(const PLIV_GenericArgParse *ps) {
  if (ps == nullptr) return nullptr;
  // Starts the buffer. Each section below stores the result of its append in sb again, and new
  // sections must do the same.
  PLIV_STRING *sb = PLIV_StringAppend(nullptr, nullptr);
  if (ps->accept_do)
    sb = PLIV_StringAppend(sb,
                           " Specifying displayable objects:\n"
                           "    -cdset CDSET: Load and display a CIFTI dataset\n"
                           "    -gdset GDSET: Load and display a graph dataset\n"
                           "    -tract TRACT: Load and display a tractography dataset\n"
                           "    -vol VOL: Load and display a volume\n");
  if (ps->accept_i) {
    // THD_datadir hands out rotating buffers of its own: copy them at once.
    const char *dp = THD_datadir(1);
    // A std::string must not be made from a null pointer, so a missing directory is shown as empty
    // text.
    const std::string d = dp ? dp : "";
    const char *dp0 = THD_datadir(0);
    const std::string d0 = dp0 ? dp0 : "";
    // This text is a format, so a percent sign added to it must be doubled. The three "%s" near
    // its end take d, d and d0 in that order. The second stands directly before "templates/", so a
    // directory "/data/" shows as "/data/templates/".
    sb = PLIV_StringAppend_va(sb,
                              " Specifying input surfaces using -i or -i_TYPE options: \n"
                              "    -i_TYPE inSurf specifies the input surface,\n"
                              "            TYPE is one of the following:\n"
                              "       fs: FreeSurfer surface. \n"
                              "           If surface name has .asc it is assumed to be\n"
                              "           in ASCII format. Otherwise it is assumed to be\n"
                              "           in BINARY_BE (Big Endian) format.\n"
                              "           Patches in Binary format cannot be read at the moment.\n"
                              "       sf: SureFit surface. \n"
                              "           You must specify the .coord followed by the .topo file.\n"
                              "       vec (or 1D): Simple ascii matrix format. \n"
                              "            You must specify the coord (NodeList) file followed by \n"
                              "            the topo (FaceSetList) file.\n"
                              "            coord contains 3 floats per line, representing \n"
                              "            X Y Z vertex coordinates.\n"
                              "            topo contains 3 ints per line, representing \n"
                              "            v1 v2 v3 triangle vertices.\n"
                              "       ply: PLY format, ascii or binary.\n"
                              "       stl: STL format, ascii or binary (see also STL under option -i_TYPE).\n"
                              "            STL triangles share no edges: every triangle has nodes of its own,\n"
                              "            which suits 3-D printing more than analysis.\n"
                              "       mni: MNI .obj format, ascii only.\n"
                              "       byu: BYU format, ascii. Polygons with more than 3 edges are\n"
                              "            turned into triangles.\n"
                              "       bv: BrainVoyager format. \n"
                              "       dx: OpenDX ascii mesh format: a field of three objects, the\n"
                              "           positions, the connections (triangles) and the data.\n"
                              "       gii: GIFTI XML surface format.\n"
                              "       obj: OBJ file format for triangular meshes only. The following\n"
                              "            primitives are kept: vertices, triangular faces and points.\n"
                              "    Note that if the surface filename has the proper extension, \n"
                              "    it is enough to use the -i option and let the programs guess\n"
                              "    the type from the extension.\n"
                              "    You can also specify multiple surfaces after -i option. This makes\n"
                              "    it possible to use wildcards on the command line for reading in a bunch\n"
                              "    of surfaces at once.\n"
                              "    -onestate: Make all -i_* surfaces have the same state, i.e.\n"
                              "               they all appear at the same time in the viewer.\n"
                              "               By default, each -i_* surface has its own state. \n"
                              "               For -onestate to take effect, it must precede all -i\n"
                              "               options on the command line. \n"
                              "    -anatomical: Label all -i surfaces as anatomically correct.\n"
                              "               Again, this option should precede the -i_* options.\n"
                              "    More variants for option -i:\n"
                              "    -----------------------------\n"
                              "    You can also load standard-mesh spheres that are formed in memory\n"
                              "    with the following notation\n"
                              "       -i ldNUM: Where NUM is the parameter controlling\n"
                              "                 the mesh density exactly as the parameter -ld linDepth\n"
                              "                 does in the icosahedron builder. For example: \n"
                              "                 -i ld60\n"
                              "       -i rdNUM: Same as -i ldNUM but with NUM specifying the equivalent\n"
                              "                 of parameter -rd recDepth in the icosahedron builder.\n"
                              "    You can also load template surfaces with the notation\n"
                              "       -i HEMI:TEMPLATE:DENSITY:SURF\n"
                              "    in any order, where HEMI is l, r, lh or rh, TEMPLATE the template\n"
                              "    name, DENSITY a standard-mesh density such as ld60, and SURF a\n"
                              "    partial but unique surface name.  Template surfaces must be\n"
                              "    installed in %s (for example %stemplates/).\n"
                              "    See the contents of %s for what is installed.\n"
                              "    Template surfaces bring their surface volume with them.\n",
                              d.c_str(), d.c_str(), d0.c_str());
  }
  // Has no heading of its own and reads as a continuation of the input section when both families
  // are on.
  if (ps->accept_ipar)
    sb = PLIV_StringAppend(sb,
                           "    -ipar_TYPE ParentSurf specifies the parent surface. Only used\n"
                           "            when -o_fsp is used, see -o_TYPE options.\n");
  // The user types one of these names after -tn or -tsn, and typed_surfaces stops on any that
  // PLIV_SurfaceTypeCode does not know, so the list has to stay in step with that function.
  if (ps->accept_t)
    sb = PLIV_StringAppend(sb,
                           " Specifying surfaces using -t* options: \n"
                           "   -tn TYPE NAME: specify surface type and name.\n"
                           "                  See below for help on the parameters.\n"
                           "   -tsn TYPE STATE NAME: specify surface type state and name.\n"
                           "        TYPE: Choose from the following (case sensitive):\n"
                           "           1D: 1D format\n"
                           "           FS: FreeSurfer ascii format\n"
                           "           PLY: ply format\n"
                           "           MNI: MNI obj ascii format\n"
                           "           BYU: byu format\n"
                           "           SF: Caret/SureFit format\n"
                           "           BV: BrainVoyager format\n"
                           "           GII: GIFTI format\n"
                           "        NAME: Name of surface file. \n"
                           "           For SF and 1D formats, NAME is composed of two names\n"
                           "           the coord file followed by the topo file\n"
                           "        STATE: State of the surface.\n"
                           "           Default is S1, S2.... for each surface.\n");
  // -sv, -spec and the -surf options are parsed in PLIV_Parse_IO_Args and only described here, so
  // a change to their handling there needs a change to these texts.
  if (ps->accept_sv)
    sb = PLIV_StringAppend(sb,
                           " Specifying a Surface Volume:\n"
                           "    -sv SurfaceVolume [VolParam for sf surfaces]\n"
                           "       If you supply a surface volume, the coordinates of the input surface.\n"
                           "        are modified to PLIV's convention and aligned with SurfaceVolume.\n"
                           "        You must also specify a VolParam file for SureFit surfaces.\n");
  // The description of the file is passed as the argument of "%s", so that part is not read as a
  // format.
  if (ps->accept_spec)
    sb = PLIV_StringAppend_va(sb,
                              " Specifying a surface specification (spec) file:\n"
                              "    -spec SPEC: specify the name of the SPEC file.\n%s\n",
                              "     The spec file lists the surfaces of a subject with their type,\n"
                              "     format, state and group; SPEC may also name a template spec file.");
  if (ps->accept_s)
    sb = PLIV_StringAppend(sb,
                           " Specifying a surface using -surf_? method:\n"
                           "    -surf_A SURFACE: specify the name of the first\n"
                           "            surface to load. If the program requires\n"
                           "            or allows multiple surfaces, use -surf_B\n"
                           "            ... -surf_Z .\n"
                           "            You need not use _A if only one surface is\n"
                           "            expected.\n"
                           "            SURFACE is the name of the surface as specified\n"
                           "            in the SPEC file. The use of -surf_ option \n"
                           "            requires the use of -spec option.\n");
  // The paragraph on the second name describes what output_surfaces does for two-file types: a
  // next word with a leading '-' leaves one prefix for both files.
  if (ps->accept_o)
    sb = PLIV_StringAppend(sb,
                           " Specifying output surfaces using -o or -o_TYPE options: \n"
                           "    -o_TYPE outSurf specifies the output surface, \n"
                           "            TYPE is one of the following:\n"
                           "       fs: FreeSurfer ascii surface. \n"
                           "       fsp: FreeSurfer ascii patch surface. \n"
                           "            In addition to outSurf, you need to specify\n"
                           "            the name of the parent surface for the patch.\n"
                           "            using the -ipar_TYPE option.\n"
                           "       sf: SureFit surface. \n"
                           "           For most programs, you are expected to specify prefix:\n"
                           "           i.e. -o_sf brain. In some programs, you are allowed to \n"
                           "           specify both .coord and .topo file names: \n"
                           "           i.e. -o_sf XYZ.coord TRI.topo\n"
                           "           The program will determine your choice by examining \n"
                           "           the first character of the second parameter following\n"
                           "           -o_sf. If that character is a '-' then you have supplied\n"
                           "           a prefix and the program will generate the coord and topo names.\n"
                           "       vec (or 1D): Simple ascii matrix format. \n"
                           "            For most programs, you are expected to specify prefix:\n"
                           "            i.e. -o_1D brain. In some programs, you are allowed to \n"
                           "            specify both coord and topo file names: \n"
                           "            i.e. -o_1D brain.1D.coord brain.1D.topo\n"
                           "       ply: PLY format, ascii or binary.\n"
                           "       stl: STL format, ascii or binary.\n"
                           "       byu: BYU format, ascii or binary.\n"
                           "       mni: MNI obj format, ascii only.\n"
                           "       gii: GIFTI format, ascii.\n"
                           "            You can also enforce the encoding of data arrays\n"
                           "            by using gii_asc, gii_b64, or gii_b64gz for \n"
                           "            ASCII, Base64, or Base64 Gzipped.\n"
                           "            If ORNU_ZARL_TEXT_DATA environment variable is set to YES, the\n"
                           "            the default encoding is ASCII, otherwise it is Base64.\n"
                           "       obj: No support for writing OBJ format exists yet.\n"
                           "    Note that if the surface filename has the proper extension, \n"
                           "    it is enough to use the -o option and let the programs guess\n"
                           "    the type from the extension.\n");
  // These four texts are handed over by their functions and have to be freed, so they go through
  // append_owned, which also sets a line break before and after each.
  if (ps->accept_dset) sb = append_owned(sb, PLIV_help_dset());
  if (ps->accept_mask) sb = append_owned(sb, PLIV_help_mask());
  if (ps->accept_cmap) sb = append_owned(sb, PLIV_help_cmap());
  if (ps->accept_talk_pliv) sb = append_owned(sb, PLIV_help_talk());
  // Closes the buffer in the way it was opened, with a null text. The result has to be checked
  // before its text is read.
  sb = PLIV_StringAppend(sb, nullptr);
  if (sb == nullptr) return nullptr;
  // Only the struct around the text is freed. The text itself passes to the caller, so its pointer
  // is saved first.
  char *s = sb->s;
  std::free(sb);
  return s;
}
