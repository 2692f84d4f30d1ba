/*
 * Holds four process-wide lists of spaces, transforms, atlases and templates, and looks up, prints
 * and releases their records. A getter fills its list through init_global_atlas_list at the first
 * need, so a lookup that goes through a getter can set off the loading. Lookups hand back pointers
 * into the list arrays, which stop being valid once the lists are released. To load again during a
 * run, call reset_global_atlas_lists, since free_global_atlas_lists leaves the once-only flags as
 * they are.
 */
#include "atlas/space_registry.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/atlas_load.h"
#include "atlas/atlas_zarl.h"
#include "atlas/space_chain.h"
#include "dataset/dataset.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Null means not loaded yet, left unset by the start-up, or released. The getters test these
// pointers before their flags, so a list assigned directly here is returned without any start-up.
ATLAS_SPACE_LIST* global_space_list = nullptr;
ATLAS_XFORM_LIST* global_xform_list = nullptr;
ATLAS_LIST* global_atlas_list = nullptr;
ATLAS_TEMPLATE_LIST* global_template_list = nullptr;

namespace {

// There is one flag per list, not one for the start-up. If get_global_space_list has run it and
// the transform list is still null, the first get_global_xform_list runs it once more.
bool space_list_tried = false;
bool xform_list_tried = false;
bool atlas_list_tried = false;
bool template_list_tried = false;

THD_STRING_LIST* session_atlas_name_list = nullptr;


// Stands in for absent text in the print functions, because passing a null pointer to a printf %s
// is undefined.
const char* nn(const char* s) { return s ? s : "NULL"; }

}  // namespace

// ------------------------------------------------------------ global lists

ATLAS_SPACE_LIST* get_global_space_list(void) {
  if (!global_space_list && !space_list_tried) {
    // The flag goes up before the call, so a getter reached again from inside the start-up returns
    // the current pointer instead of recursing. The other three getters keep the same order.
    space_list_tried = true;
    init_global_atlas_list();
  }
  return global_space_list;
}

ATLAS_XFORM_LIST* get_global_xform_list(void) {
  if (!global_xform_list && !xform_list_tried) {
    xform_list_tried = true;
    init_global_atlas_list();
  }
  return global_xform_list;
}

ATLAS_LIST* get_global_atlas_list(void) {
  if (!global_atlas_list && !atlas_list_tried) {
    atlas_list_tried = true;
    init_global_atlas_list();
  }
  return global_atlas_list;
}

ATLAS_TEMPLATE_LIST* get_global_template_list(void) {
  if (!global_template_list && !template_list_tried) {
    template_list_tried = true;
    init_global_atlas_list();
  }
  return global_template_list;
}

THD_STRING_LIST* get_session_atlas_name_list(int create) {
  // With create 0 the result is null until some caller has asked for creation, so such callers
  // must test it.
  if (!session_atlas_name_list && create) session_atlas_name_list = THD_new_string_list();
  return session_atlas_name_list;
}

// ------------------------------------------------------------ debug level

int wami_verb(void) {
  int lev = atlas_debug_level();
  return lev >= 2 ? lev : 0;
}

// ------------------------------------------------------------ lookups

int find_space_index(const char* spacename) {
  // The list is fetched before the name is checked, so even a null or empty name can start the
  // loading.
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  if (!spacename || !*spacename || !asl) {
    if (atlas_debug_level())
      ERROR_message("Null input: spacename = %s, asl = %p", spacename ? spacename : "NULL",
                    (void*)asl);
    return -1;
  }
  // The match is exact and case-sensitive. The index refers to the global list and loses its
  // meaning after a reset.
  for (int i = 0; i < asl->nspaces; ++i) {
    const char* nm = asl->space[i].atlas_space;
    if (nm && std::strcmp(nm, spacename) == 0) return i;
  }
  return -1;
}

int is_known_space(const char* spacename) {
  // "Unknown" is refused before the list is consulted, so it counts as not known even if a record
  // carries that name. These early exits also avoid the start-up.
  if (!spacename || !*spacename || std::strcmp(spacename, "Unknown") == 0) return 0;
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  if (!asl) {
    if (atlas_debug_level())
      ERROR_message("Null input: spacename = %s, asl = %p", spacename, (void*)asl);
    return 0;
  }
  for (int i = 0; i < asl->nspaces; ++i) {
    const char* nm = asl->space[i].atlas_space;
    if (nm && std::strcmp(nm, spacename) == 0) return 1;
  }
  return 0;
}

// Compares names, not addresses, so a record from another list or a separate copy can be located
// here. It works on the list given and does not fall back to the global one.
int space_index_in_list(ATLAS_SPACE_LIST* asl, ATLAS_SPACE* as) {
  if (!asl || asl->nspaces <= 0 || !as || !as->atlas_space) return -1;
  for (int i = 0; i < asl->nspaces; ++i) {
    const char* nm = asl->space[i].atlas_space;
    if (nm && std::strcmp(nm, as->atlas_space) == 0) return i;
  }
  return -1;
}

ATLAS_SPACE* dset_space_record(THD_3DIM_DATASET* dset) {
  if (!dset) return nullptr;
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  const char* sp = dset->template_space;
  if (!sp[0] || !asl) {
    if (atlas_debug_level())
      ERROR_message("Null input: spacename = %s, asl = %p", sp, (void*)asl);
    return nullptr;
  }
  for (int i = 0; i < asl->nspaces; ++i) {
    const char* nm = asl->space[i].atlas_space;
    // The result points into the global list and must not be freed by the caller.
    if (nm && std::strcmp(nm, sp) == 0) return asl->space + i;
  }
  return nullptr;
}

char* atlas_dset_name_of(ATLAS_LIST* atl, const char* atname) {
  if (!atl || atl->natlases <= 0 || !atname) return nullptr;
  for (int i = 0; i < atl->natlases; ++i) {
    const char* nm = atl->atlas[i].atlas_name;
    // The text still belongs to the atlas record. Null can mean either that no atlas has this name
    // or that the matching one has no dataset name.
    if (nm && std::strcmp(nm, atname) == 0) return atl->atlas[i].dset_name;
  }
  return nullptr;
}

void print_atlas_dset_name(ATLAS_LIST* atl, const char* atname) {
  const char* dn = atlas_dset_name_of(atl, atname);
  if (dn) std::printf("%s\n", dn);
}

ATLAS* get_Atlas_Named(const char* atname, ATLAS_LIST* atlas_list) {
  ENTRY("get_Atlas_Named");
  // A null list selects the global one. A missing list or a null name is reported at any debug
  // level, while a name that is not found returns null without a message.
  if (!atlas_list) atlas_list = get_global_atlas_list();
  if (!atlas_list) {
    ERROR_message("I don't have an atlas list");
    RETURN((ATLAS*)nullptr);
  }
  if (!atname) {
    ERROR_message("NULL name");
    RETURN((ATLAS*)nullptr);
  }
  for (int i = 0; i < atlas_list->natlases; ++i) {
    const char* nm = atlas_list->atlas[i].atlas_name;
    if (nm && std::strcmp(nm, atname) == 0) RETURN(atlas_list->atlas + i);
  }
  RETURN((ATLAS*)nullptr);
}

// Returns either the record's own name or one of the static buffers, so the caller must not free
// it. A null atlas gives an empty string, not null.
const char* Atlas_Name(ATLAS* atl) {
  ENTRY("Atlas_Name");
  static char buf[10][65];
  static int icall = -1;
  // Starting from -1, the first call takes buffer 0 and the eleventh takes it again. The index
  // advances even when the atlas has its own name, so a derived name lasts for nine further calls
  // of any kind; copy it to keep it longer.
  icall = (icall + 1) % 10;
  buf[icall][0] = '\0';
  if (!atl) RETURN(buf[icall]);
  if (atl->atlas_name && atl->atlas_name[0]) RETURN(atl->atlas_name);
  WARNING_message(
      "Reverting to old name nonsense. This option should be turned off. Use atlas_name "
      "directly");
  const char* nm = Atlas_Code_to_Atlas_Name(Atlas_Dset_Name_to_Atlas_Code(atl->dset_name));
  // At most 64 characters are copied, which leaves room for the terminator in 65 bytes. A null
  // name becomes an empty string.
  std::snprintf(buf[icall], 65, "%.64s", nm ? nm : "");
  RETURN(buf[icall]);
}

// Builds a chain of one identity transform that starts and ends in the same space. The caller owns
// it and releases it with free_xform_list; null is returned when either allocation fails.
ATLAS_XFORM_LIST* identity_xform_chain(const char* space_name) {
  ATLAS_XFORM_LIST* xfl = (ATLAS_XFORM_LIST*)std::calloc(1, sizeof(ATLAS_XFORM_LIST));
  if (!xfl) return nullptr;
  ATLAS_XFORM* xf = new_identity_transform();
  if (!xf) {
    std::free(xfl);
    return nullptr;
  }
  // The new transform's own source and dest are released before being replaced, or they would
  // leak. They get two separate copies because free_xform_fields frees both.
  std::free(xf->source);
  std::free(xf->dest);
  xf->source = space_name ? strdup(space_name) : nullptr;
  xf->dest = space_name ? strdup(space_name) : nullptr;
  xfl->nxforms = 1;
  xfl->xform = xf;  // one record, allocated as an array of one
  return xfl;
}

// ------------------------------------------------------------ release

void free_space_fields(ATLAS_SPACE* xs) {
  // Frees the texts but not the record, which is normally an element of a list's array. Clearing
  // the pointers makes a second call harmless.
  if (!xs) return;
  std::free(xs->atlas_space);
  xs->atlas_space = nullptr;
  std::free(xs->generic_space);
  xs->generic_space = nullptr;
}

void free_space_list(ATLAS_SPACE_LIST* xsl) {
  if (!xsl) return;
  for (int i = 0; i < xsl->nspaces; ++i) free_space_fields(xsl->space + i);
  std::free(xsl->space);
  std::free(xsl);
}

void free_xform_fields(ATLAS_XFORM* xf) {
  if (!xf) return;
  std::free(xf->xform_type);
  std::free(xf->xform_name);
  std::free(xf->source);
  std::free(xf->dest);
  std::free(xf->coord_order);
  std::free(xf->xform);
  // nelts keeps its old value after the release, so readers must test xform for null as well, as
  // print_xform does.
  xf->xform_type = xf->xform_name = xf->source = xf->dest = xf->coord_order = nullptr;
  xf->xform = nullptr;
}

// Chains are released here too, so a chain must own its array and texts and not share them with
// the global list.
void free_xform_list(ATLAS_XFORM_LIST* xfl) {
  if (!xfl) return;
  for (int i = xfl->nxforms - 1; i >= 0; --i) free_xform_fields(xfl->xform + i);
  std::free(xfl->xform);
  std::free(xfl);
}

void free_atlas_fields(ATLAS* xa) {
  if (!xa) return;
  // Gathers the addresses of the text fields so that the loop can both free and clear them. A new
  // text field in ATLAS has to be added here.
  char** f[] = {&xa->dset_name,     &xa->atlas_space,    &xa->atlas_name,    &xa->description,
                &xa->comment,       &xa->type,           &xa->orient,        &xa->supp_web_info,
                &xa->supp_web_type, &xa->supp_conn_info, &xa->supp_conn_type};
  for (char** p : f) {
    std::free(*p);
    *p = nullptr;
  }
  std::free(xa->adh);  // the holder record only, not what it points to
  xa->adh = nullptr;
}

void free_atlas_list(ATLAS_LIST* xal) {
  if (!xal) return;
  for (int i = 0; i < xal->natlases; ++i) free_atlas_fields(xal->atlas + i);
  if (xal->natlases > 0) std::free(xal->atlas);
  std::free(xal);
}

void free_template_fields(ATLAS_TEMPLATE* xt) {
  if (!xt) return;
  std::free(xt->template_name);
  std::free(xt->template_space);
  std::free(xt->description);
  std::free(xt->comment);
  xt->template_name = xt->template_space = xt->description = xt->comment = nullptr;
}

void free_template_list(ATLAS_TEMPLATE_LIST* xtl) {
  if (!xtl) return;
  for (int i = 0; i < xtl->ntemplates; ++i) free_template_fields(xtl->atlas_template + i);
  if (xtl->ntemplates > 0) std::free(xtl->atlas_template);
  std::free(xtl);
}

// Getters whose flag is already set return null after this call, until reset_global_atlas_lists
// clears the flags.
void free_global_atlas_lists(void) {
  free_space_list(global_space_list);
  global_space_list = nullptr;
  free_xform_list(global_xform_list);
  global_xform_list = nullptr;
  free_atlas_list(global_atlas_list);
  global_atlas_list = nullptr;
  free_template_list(global_template_list);
  global_template_list = nullptr;
}

void reset_global_atlas_lists(void) {
  // the loaded datasets and label lists go too: nothing may use them after
  // a reset (reduced lists made from the old global list included)
  for (int i = 0; global_atlas_list && i < global_atlas_list->natlases; ++i) {
    ATLAS* a = global_atlas_list->atlas + i;
    // This has to come before the lists are freed, because free_atlas_fields releases just the
    // holder record. The loop reads the global variable and not the getter, so a reset does not
    // load anything by itself.
    a->adh = free_atlas_dset_holder(a->adh);
  }
  free_global_atlas_lists();
  // Cleared after the lists are gone, so the next getter finds a null pointer with a lowered flag
  // and runs the start-up.
  space_list_tried = xform_list_tried = atlas_list_tried = template_list_tried = false;
  reset_space_graph();
}

// ------------------------------------------------------------ printing

void print_space_list(ATLAS_SPACE_LIST* xsl) {
  if (!xsl) {
    if (atlas_debug_level() > 1) INFO_message("NULL Space list pointer, showing global list\n");
    // A null argument means the global list here, whereas print_atlas_list and print_template_list
    // treat null as nothing to show.
    xsl = get_global_space_list();
    if (!xsl) return;
  }
  if (atlas_debug_level() > 1) INFO_message("Space list has %d spaces\n", xsl->nspaces);
  INFO_message("----- List of available spaces: -------");
  for (int i = 0; i < xsl->nspaces; ++i) INFO_message("%s", nn(xsl->space[i].atlas_space));
}

void print_xform(ATLAS_XFORM* xf) {
  if (!xf) return;
  std::fprintf(stderr, "xform: %s\n", nn(xf->xform_name));
  std::fprintf(stderr, "xform_type: %s\n", nn(xf->xform_type));
  std::fprintf(stderr, "xform source: %s   dest: %s\n", nn(xf->source), nn(xf->dest));
  std::fprintf(stderr, "coord order: %s\n", nn(xf->coord_order));
  std::fprintf(stderr, "xform dist: %f  inverse: %d   post: %d   nelts: %d\n", xf->dist,
               xf->inverse, xf->post, xf->nelts);
  if (xf->xform_type && std::strcmp(xf->xform_type, "Affine") == 0) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        // The values are stored row by row, three rows of four with the shift last. Row 2, column
        // 3 is value 4 * 2 + 3 = 11, the last of twelve.
        int k = 4 * r + c;
        // a short value array prints zeros rather than reading past its end
        float v = (xf->xform && k < xf->nelts) ? xf->xform[k] : 0.0f;
        std::fprintf(stderr, "%f ", v);
      }
      std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "\n");
  } else {
    // Other types have no fixed layout here, so their nelts values go on one line. A null array
    // prints none.
    for (int k = 0; xf->xform && k < xf->nelts; ++k) std::fprintf(stderr, "%f ", xf->xform[k]);
    std::fprintf(stderr, "\n");
  }
}

void print_xform_list(ATLAS_XFORM_LIST* xfl) {
  INFO_message("----- Transform list: -------");
  if (!xfl) return;
  for (int i = 0; i < xfl->nxforms; ++i) {
    print_xform(xfl->xform + i);
    INFO_message("-------");
  }
  INFO_message("%s", "");
}

void print_atlas_list(ATLAS_LIST* xal) {
  INFO_message("----- Atlas list: -------");
  if (!xal) {
    INFO_message("** No atlases found **");
    return;
  }
  for (int i = 0; i < xal->natlases; ++i) {
    ATLAS* a = xal->atlas + i;
    INFO_message("Atlas name: %s, file: %s, space: %s\n", nn(a->atlas_name), nn(a->dset_name),
                 nn(a->atlas_space));
  }
}

void print_atlas_table(ATLAS_LIST* xal) {
  INFO_message("----- Atlas list: -------");
  if (!xal) {
    INFO_message("** No atlases found **");
    return;
  }
  INFO_message("Name             Space    Dataset              Description");
  INFO_message("__________________________________________________________");
  for (int i = 0; i < xal->natlases; ++i) {
    ATLAS* a = xal->atlas + i;
    // Name and space are padded and cut to 25 and 15 characters to hold their columns. The dataset
    // name is neither, so the description starts wherever it ends.
    INFO_message("%-25.25s %-15.15s %s %-60s", nn(a->atlas_name), nn(a->atlas_space),
                 nn(a->dset_name), a->description ? a->description : "None");
  }
  INFO_message("\n");
  for (int i = 0; i < xal->natlases; ++i) {
    ATLAS* a = xal->atlas + i;
    if (a->comment)
      INFO_message("%s: %s", nn(a->atlas_name), a->comment);
    else
      std::printf("no comment\n");
  }
  INFO_message("--------------------------");
}

void print_atlas_comment(ATLAS* xa) {
  if (xa && xa->comment) INFO_message("%s", xa->comment);
}
void print_atlas_type(ATLAS* xa) {
  if (xa && xa->type) INFO_message("%s", xa->type);
}
void print_atlas_orient(ATLAS* xa) {
  if (xa && xa->orient) INFO_message("%s", xa->orient);
}
void print_atlas_description(ATLAS* xa) {
  if (xa && xa->description) INFO_message("%s", xa->description);
}

void print_atlas_web_templates(ATLAS* xa) {
  if (!xa) return;
  // "roiname" is printed literally to mark where a region name goes. With the info text "base/"
  // and no type, the line reads "base/roiname.html".
  if (xa->supp_web_info)
    INFO_message("%sroiname%s", xa->supp_web_info, xa->supp_web_type ? xa->supp_web_type : ".html");
  if (xa->supp_conn_info)
    INFO_message("%sroiname%s", xa->supp_conn_info,
                 xa->supp_conn_type ? xa->supp_conn_type : ".html");
}

void print_atlas_coord(ATLAS_COORD ac) {
  INFO_message("----- Atlas Coord: -------");
  // The is_known_space check can run the registry start-up, so printing a coordinate may load the
  // lists.
  INFO_message("%f %f %f (%s), space_name %s%s\n", ac.x, ac.y, ac.z, ac.orcode, ac.space_name,
               is_known_space(ac.space_name) ? "" : "Lost in space");
}

void print_template_list(ATLAS_TEMPLATE_LIST* xtl) {
  INFO_message("----- Template list: -------");
  if (!xtl) return;
  for (int i = 0; i < xtl->ntemplates; ++i) {
    ATLAS_TEMPLATE* t = xtl->atlas_template + i;
    // Name and description are joined first so that they wrap as one text; the comment is printed
    // separately behind a three-space prefix.
    std::string line = nn(t->template_name);
    if (t->description) {
      line += ": ";
      line += t->description;
    }
    print_wrapped_text(line.c_str(), nullptr, 0, stdout);
    if (t->comment) print_wrapped_text(t->comment, "   ", 0, stdout);
  }
}

int print_wrapped_text(const char* text, const char* prefix, int indent, FILE* out) {
  if (!text) return 0;
  if (!out) out = stdout;
  if (prefix) std::fputs(prefix, out);
  size_t n = std::strlen(text);
  if (n < 2) return 1;
  // One final newline is dropped because the function ends the output with its own. "ab\n"
  // therefore prints as one line, without a blank line after it.
  if (text[n - 1] == '\n') --n;
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '\n') {
      std::fputc('\n', out);
      // Prints indent spaces by padding an empty string. The first line gets none, and neither the
      // indent nor the prefix adds to count.
      std::fprintf(out, "%*s", indent, "");
      count = 0;
    } else {
      // Breaks fall after 81 bytes without regard to words: 82 bytes without a newline give lines
      // of 81 and 1. The test runs just before a byte is written, so a newline right after the
      // 81st byte does not produce an extra empty line.
      if (count >= 81) {
        std::fputc('\n', out);
        std::fprintf(out, "%*s", indent, "");
        count = 0;
      }
      std::fputc(c, out);
      ++count;
    }
  }
  std::fputc('\n', out);
  return 0;
}
