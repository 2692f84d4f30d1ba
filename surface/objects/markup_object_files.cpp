/*
 * Builds markup displayable objects in three ways: from header defaults, from markup text or a
 * file, and by copying one object per surface node. Each way gets its record from PLIV_Alloc_NIDO,
 * then overwrites attributes of its group or swaps in another group. The font and coordinate type
 * tables check or normalise names on the way. A failed read or copy releases what was built so far
 * and gives null, so callers get no partial object.
 */
#include "surface/objects/markup_object_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/word_tests.h"

namespace {

struct BitmapFont {
  const char *canonical;
  const char *brief;
};
// The address of an entry is the font handle, so the table needs static storage, and its order
// fixes the indices given out. The count 7 is repeated in PLIV_glut_font_index.
const BitmapFont kFonts[7] = {{"font8", "f8"},           {"font9", "f9"},         {"times_roman10", "tr10"},
                              {"times_roman24", "tr24"}, {"helvetica10", "he10"}, {"helvetica12", "he12"},
                              {"helvetica18", "he18"}};

// Shared by all calls of PLIV_Multiply_NodeNIDOObjects and not set again once cleared.
bool first_bad_node = true;

// Goes through the code to fold synonyms: "world" gives 2 and then "mobile", "screen" gives 1 and
// then "fixed". An unknown name gives 0, hence the text "Bad coordinate type".
const char *canonical_coord_type(const char *name) { return PLIV_CoordType_Code2Name(PLIV_CoordType_Name2Code(name)); }

}  // namespace

int PLIV_CoordType_Name2Code(const char *name) {
  if (!name || !strcmp(name, "mobile") || !strcmp(name, "world")) return 2;
  if (!strcmp(name, "fixed") || !strcmp(name, "screen")) return 1;
  return 0;
}

const char *PLIV_CoordType_Code2Name(int code) {
  switch (code) {
    case 0: return "Bad coordinate type";
    case 1: return "fixed";
    case 2: return "mobile";
    default: return "What is this?";
  }
}

int PLIV_glut_font_index(const void *font) {
  // Only addresses are compared and font is not read through, so a foreign pointer is harmless
  // here.
  for (int i = 0; i < 7; ++i)
    if (font == &kFonts[i]) return i;
  return -1;
}

const void *PLIV_glut_font_by_name(const char *name) {
  if (!name) return &kFonts[1];
  for (const BitmapFont &f : kFonts)
    if (!strcmp(name, f.canonical) || !strcmp(name, f.brief)) return &f;
  return nullptr;
}

const char *PLIV_glut_font_name(const void *font) {
  if (!font) return "NULL font";
  int i = PLIV_glut_font_index(font);
  return i < 0 ? "bad font pointer" : kFonts[i].canonical;
}

PLIV_NIDO *PLIV_BlankNIDO(const char *idcode, const char *Label, const char *parent_idcode, const char *coord_type,
                          const char *font) {
  PLIV_NIDO *nido = PLIV_Alloc_NIDO(idcode, Label, parent_idcode);
  if (!nido) return nullptr;
  if (parent_idcode) NI_set_attribute(nido->ngr, "bond", "surface");
  NI_set_attribute(nido->ngr, "coord_type", canonical_coord_type(coord_type));
  // The name goes to a handle and back, which turns a short name into the canonical one: "tr10"
  // finds entry 2 and is stored as "times_roman10".
  NI_set_attribute(nido->ngr, "default_font", PLIV_glut_font_name(PLIV_glut_font_by_name(font)));
  NI_set_attribute(nido->ngr, "default_color", "1.0 1.0 1.0 1.0");
  return nido;
}

PLIV_NIDO *PLIV_ReadNIDO(const char *fname, const char *parent_idcode) {
  static const char FuncName[] = {"PLIV_ReadNIDO"};
  if (!fname) return nullptr;
  NI_stream ns = nullptr;
  // This test must come before the extension check, since markup text has no extension to judge
  // by.
  if (const char *start = strstr(fname, "<nido_head")) {
    ns = NI_stream_open("str:", "r");
    if (ns) NI_stream_setbuf(ns, start);
  } else {
    int fmt = PLIV_GuessFormatFromExtension(fname, nullptr);
    if (fmt != PLIV_ZARL && fmt != PLIV_ASCII_ZARL && fmt != PLIV_BINARY_ZARL) {
      PLR_Err("Only .zarl.do format accepted");
      return nullptr;
    }
    std::string sname = std::string("file:") + fname;
    ns = NI_stream_open(sname.c_str(), "r");
  }
  if (!ns) return nullptr;
  PLIV_NIDO *nido = nullptr;
  bool failed = false;
  // Errors inside the loop set failed and break instead of returning, so the stream is closed on
  // every path.
  while (void *nini = NI_read_element(ns, 1)) {
    const char *name = NI_element_name(nini);
    if (name && PLIV_iswordin(name, "nido_head")) {
      if (nido) {
        PLR_Err("Not ready for a second header!");
        NI_free_element(nini);
        failed = true;
        break;
      }
      const char *bond = NI_get_attribute(nini, "bond");
      // Only the first letter counts, so any bond value starting with "s" demands a parent.
      if (bond && bond[0] == 's' && !parent_idcode) {
        PLR_Err("No surface available to which\nthe NIDO can bond");
        NI_free_element(nini);
        failed = true;
        break;
      }
      // The label is the whole of fname, be it a path or the markup text itself. A header without
      // "idcode_str" passes null, and the identifier is then hashed from that label.
      nido = PLIV_Alloc_NIDO(NI_get_attribute(nini, "idcode_str"), fname, parent_idcode);
      if (!nido) {
        NI_free_element(nini);
        failed = true;
        break;
      }
      NI_set_attribute(nido->ngr, "bond", bond ? bond : "");
      if (const char *rm = NI_get_attribute(nini, "render_mode")) NI_set_attribute(nido->ngr, "render_mode", rm);
      const char *ct = NI_get_attribute(nini, "coord_type");
      if (!ct) {
        ct = "mobile";
      } else if (strcmp(ct, "mobile") && strcmp(ct, "world") && strcmp(ct, "fixed") && strcmp(ct, "screen")) {
        PLR_Err("coord_type attribute (%s) must be one of\nlocal or screen, using default %s\n", ct, "mobile");
        ct = "mobile";
      }
      // An accepted name is stored as written, so "world" stays "world" here, while PLIV_BlankNIDO
      // would store "mobile". Short font names below are kept in the same way.
      NI_set_attribute(nido->ngr, "coord_type", ct);
      const char *df = NI_get_attribute(nini, "default_font");
      if (!df) {
        df = "font9";
      } else if (!PLIV_glut_font_by_name(df)) {
        PLR_Err("default_font %s not found.\nDefaulting to %s \n", df, "font9");
        df = "font9";
      }
      NI_set_attribute(nido->ngr, "default_font", df);
      const char *dc = NI_get_attribute(nini, "default_color");
      NI_set_attribute(nido->ngr, "default_color", dc ? dc : "1.0 1.0 1.0 1.0");
      NI_free_element(nini);
    } else if (!nido) {
      PLR_Err("Found element before header!");
      NI_free_element(nini);
      failed = true;
      break;
    } else {
      // The group now holds the element, which is released with it; freeing it here as the other
      // branches do would leave the group with a dangling part.
      NI_add_to_group(nido->ngr, nini);
    }
  }
  NI_stream_close(ns);
  if (failed) {
    PLIV_free_NIDO(nido);
    return nullptr;
  }
  return nido;
}

PLIV_NIDO **PLIV_Multiply_NodeNIDOObjects(const PLIV_SurfaceObject *SO, const void *op, int ObjectType,
                                          const int *NodeID, int N_NodeID) {
  static const char FuncName[] = {"PLIV_Multiply_NodeNIDOObjects"};
  if (!SO || !op) return nullptr;
  if (ObjectType != NIDO_type) {
    PLR_Err("Not supported yet for %s (%d)", PLIV_ObjectTypeCode2ObjectTypeName(ObjectType), ObjectType);
    return nullptr;
  }
  const auto *nido = static_cast<const PLIV_NIDO *>(op);
  if (SO->N_Node < 1 || !nido->ngr) return nullptr;
  // Zeroed slots mark uncovered nodes and let PLIV_free_NIDO run on every slot, filled or not,
  // when a later copy fails.
  auto **slots = static_cast<PLIV_NIDO **>(calloc((size_t)SO->N_Node, sizeof(PLIV_NIDO *)));
  if (!slots) {
    PLR_Crit("Failed to allocate");
    return nullptr;
  }
  // N_NodeID is ignored when NodeID is null. A list with a count of 0 gives an array of null
  // slots, not a null result.
  int n_cover = NodeID ? N_NodeID : SO->N_Node;
  for (int i = 0; i < n_cover; ++i) {
    int node = NodeID ? NodeID[i] : i;
    if (node < 0 || node >= SO->N_Node) {
      if (first_bad_node) {
        PLR_Warn("Node %d is outside range for surface\nThis node and others like it will be ignored\n", node);
        first_bad_node = false;
      }
      continue;
    }
    auto *copy = static_cast<NI_group *>(NI_duplicate(nido->ngr, 1));
    PLIV_NIDO *made = copy ? PLIV_Alloc_NIDO(nullptr, "from_CommonNodeObject", SO->idcode_str) : nullptr;
    if (!made) {
      PLR_Err("Failed to create duplicate element");
      if (copy) NI_free_element(copy);
      for (int k = 0; k < SO->N_Node; ++k) PLIV_free_NIDO(slots[k]);
      free(slots);
      return nullptr;
    }
    char buf[32];
    snprintf(buf, sizeof buf, "%d", node);
    NI_set_attribute(copy, "default_node", buf);
    // The new record arrives with its own blank group, which must be released before the duplicate
    // replaces it, or it would leak.
    NI_free_element(made->ngr);
    made->ngr = copy;
    // For a node listed twice, as in {5, 5}, the second pass frees the first copy here; on the
    // first pass the slot is null and nothing happens.
    PLIV_free_NIDO(slots[node]);
    slots[node] = made;
  }
  return slots;
}
