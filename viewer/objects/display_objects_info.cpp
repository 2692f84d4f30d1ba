/*
 * Builds a text report of an object vector by appending one block per entry to a growing string,
 * then hands out a C copy. Most kinds share one block layout and differ only in title and in
 * whether label and code lines follow; surfaces, volumes, graph links, masks and a few others
 * format their own. The printing routine obtains the same text, writes it and frees it.
 */
#include "viewer/objects/display_objects_info.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/graph_links.h"

namespace {

// Each call formats into a fixed buffer, so a single piece is cut at 2047 characters; the report
// as a whole has no such limit because the pieces are joined in a string. The attribute lets the
// compiler check arguments against the format.
__attribute__((format(printf, 2, 3))) void add(std::string &s, const char *fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  s += buf;
}

// Passing a null pointer for %s is undefined in printf, so optional texts go through here first.
const char *text_or(const char *s, const char *dflt) { return s != nullptr ? s : dflt; }

// "DOv ID: %d\n\t<title>\n\tType: %d (%s), Axis Attachment %d\n", then the
// label and identifier lines when asked.
void titled_block(std::string &s, int i, const PLIV_DO &d, const char *title, bool label_lines,
                  const char *label_word = "Label") {
  add(s, "DOv ID: %d\n\t%s\n\tType: %d (%s), Axis Attachment %d\n", i, title, d.ObjectType,
      PLIV_ObjectTypeCode2ObjectTypeName(d.ObjectType), d.CoordType);
  if (label_lines) {
    // A null object is tolerated: h stays null and both lines print "(null)". The kind must be one
    // whose record begins with the common header, since the cast is not checked.
    const auto *h = static_cast<const PLIV_DO_Header *>(d.OP);
    // a plain ROI keeps its label after its parent's code, not in the common header
    const char *label = h == nullptr ? nullptr
                        : d.ObjectType == ROIO_type ? static_cast<const PLIV_ROI *>(d.OP)->Label
                                                    : h->Label;
    add(s, "\t%s: %s\n\tidcode: %s\n", label_word, text_or(label, "(null)"),
        text_or(h ? h->idcode_str : nullptr, "(null)"));
  }
}

}  // namespace

char *PLIV_DOv_Info(const PLIV_DO *dov, int N_dov, int detail) {
  if (dov == nullptr) return ::strdup("NULL DO.");
  std::string s;
  add(s, "\nDOv contents (%d elements):\n", N_dov);
  for (int i = 0; i < N_dov; ++i) {
    const PLIV_DO &d = dov[i];
    const int t = d.ObjectType;
    const char *tn = PLIV_ObjectTypeCode2ObjectTypeName(t);
    switch (t) {
      case SO_type:
      case VO_type:
      case CDOM_type:
        add(s, "DOv ID: %d\n\tName: %s\n\tType: %d (%s), Axis Attachment %d\n", i,
            text_or(PLIV_ADO_Label(d.OP), "(NULL)"), t, tn, d.CoordType);
        break;
      case AO_type:
        titled_block(s, i, d, "Axis Object", true, "Name");
        break;
      case ROIdO_type:
      case ROIO_type:
      case LS_type:
        // Three kinds share this title; the type number and name on the following line tell them
        // apart.
        titled_block(s, i, d, "Line Segment Object", true);
        break;
      case GO_type:
        add(s, "DOv ID: %d\n\tGrid Object\n", i);
        break;
      case OLS_type:
        titled_block(s, i, d, "Oriented Line Segment Object", true);
        break;
      case NBV_type:
        titled_block(s, i, d, "Node-Based Vector", true);
        break;
      case ONBV_type:
        titled_block(s, i, d, "Node-Based Ball-Vector", true);
        break;
      case SP_type:
        titled_block(s, i, d, "Sphere Object", true);
        break;
      case NBSP_type:
        titled_block(s, i, d, "Node-Based Sphere Object", true);
        break;
      case PL_type:
        titled_block(s, i, d, "Plane Object", true);
        break;
      case NIDO_type:
        // No label or code lines for this kind, so the object's record is not read here at all.
        titled_block(s, i, d, "NIDO  Object", false);
        break;
      case TRACT_type:
        titled_block(s, i, d, "Tract  Object", false);
        break;
      case GRAPH_LINK_type: {
        const auto *gl = static_cast<const PLIV_GraphLinkDO *>(d.OP);
        // The parent dataset is looked up anew for each report. When the link, the dataset, its
        // group or the label attribute is absent, the parent prints as "(null)", while the code
        // stored in the link is still shown.
        const PLIV_DSET *dset = gl != nullptr ? PLIV_find_GLDO_Dset(gl) : nullptr;
        const char *parent = dset != nullptr && dset->ngr != nullptr ? NI_get_attribute(dset->ngr, "label") : nullptr;
        const char *variant = gl != nullptr ? gl->variant : nullptr;
        add(s,
            "DOv ID: %d\n\tGLDO Label: %s, id: %s%s\n\tType: %d (%s), Axis Attachment %d, Variant: %s,\n"
            "\tParent:  %s (id %s)\n",
            i, text_or(gl ? gl->Label : nullptr, "(null)"), text_or(gl ? gl->idcode_str : nullptr, "(null)"),
            variant != nullptr && std::strcmp(variant, "TheShadow") == 0 ? "(id always same as Parent's)" : "", t,
            tn, d.CoordType, text_or(variant, "(null)"), text_or(parent, "(null)"),
            text_or(gl ? gl->Parent_idcode_str : nullptr, "(null)"));
        break;
      }
      case MASK_type:
        add(s, "DOv ID: %d\tLabel: %s\n\tMask  Object\n\tType: %d (%s), Axis Attachment %d\n", i,
            PLIV_ADO_sLabel(d.OP), t, tn, d.CoordType);
        break;
      case DIR_type:
        titled_block(s, i, d, "Direction Object", true);
        break;
      case ONDIR_type:
        titled_block(s, i, d, "Oriented Direction Object", true);
        break;
      case PNT_type:
        titled_block(s, i, d, "Point Object", true);
        break;
      default:
        // Also reached by entries whose type was never set; only the index and type are printed
        // and the object pointer is not followed.
        add(s, "DOv ID: %d\n\tUnknown Type (%d) %s!\n", i, t, tn);
        break;
    }
  }
  // The copy comes from malloc, so it must be released with free and not with delete.
  return ::strdup(s.c_str());
}

void PLIV_Show_DOv(const PLIV_DO *dov, int N_dov, FILE *out) {
  // Null here means that the copy could not be allocated; an empty line is then written, and free
  // accepts the null.
  char *s = PLIV_DOv_Info(dov, N_dov, 0);
  if (out == nullptr) out = stdout;
  std::fprintf(out, "%s\n", s != nullptr ? s : "");
  std::free(s);
}
