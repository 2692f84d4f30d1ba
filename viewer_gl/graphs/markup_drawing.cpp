/*
 * Draws the elements of a markup object: text, spheres, images and textures, placed on a surface
 * node, at world coordinates or at a fixed place on the screen. The group function picks the
 * default surface, polygon mode, font, colour and coordinate type, then hands each element to the
 * function for its name. Those functions share one placement step, which may push a projection
 * matrix for screen placement; the caller has to pop it whether the placement succeeded or not.
 * Some results are written back to the element as attributes, such as the text box size and the
 * texture name, and are used again at the next drawing.
 */
#include "viewer_gl/graphs/markup_drawing.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/surface_metrics.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/markup_elements.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/graphs/graph_matrix_drawing.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/render/text_box.h"
#include "viewer_gl/surfaces/mesh_drawing.h"
#include "viewer_gl/surfaces/mesh_texture.h"

namespace {

const GLfloat kZero[4] = {0, 0, 0, 0};

// The GLUT font of one of the library's font tokens (9 by 15 for others).
void *glut_font(const void *token) {
  // Index 1 has no case of its own and falls to the default font, as does an unknown token.
  switch (PLIV_glut_font_index(token)) {
    case 0: return GLUT_BITMAP_8_BY_13;
    case 2: return GLUT_BITMAP_TIMES_ROMAN_10;
    case 3: return GLUT_BITMAP_TIMES_ROMAN_24;
    case 4: return GLUT_BITMAP_HELVETICA_10;
    case 5: return GLUT_BITMAP_HELVETICA_12;
    case 6: return GLUT_BITMAP_HELVETICA_18;
    default: return GLUT_BITMAP_9_BY_15;
  }
}

bool named(const NI_element *nel, const char *name) {
  return nel != nullptr && nel->name != nullptr && std::strcmp(nel->name, name) == 0;
}

// Keeps the matrix mode of the caller across a drawing that may switch to
// the projection matrix (left there, the caller's next transforms would go
// to the projection).
struct MatrixModeKeeper {
  // GL_MODELVIEW is only the fallback should the query give nothing; normally it holds the mode
  // found at construction.
  GLint mode = GL_MODELVIEW;
  MatrixModeKeeper() { glGetIntegerv(GL_MATRIX_MODE, &mode); }
  // Runs when the drawing function leaves its scope, thus after pop_projection, which itself
  // leaves the projection as current matrix mode.
  ~MatrixModeKeeper() { glMatrixMode(static_cast<GLenum>(mode)); }
};

// The mode is set before popping because the caller may have switched to the modelview matrix
// since the push, and glPopMatrix acts on the current stack. Pass the flag filled in by the
// placement step; calling it with false does nothing.
void pop_projection(bool pushed) {
  if (!pushed) return;
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
}

bool screen_to_world(PLIV_SurfaceViewer *sv, float *p) {
  // Screen positions are fractions of the window. The limits keep them just inside it, so 0
  // becomes 0.001 and 1 becomes 0.999; a point right on the border could be clipped, and a clipped
  // raster position draws no text.
  for (int k = 0; k < 3; ++k) p[k] = std::clamp(p[k], 0.001f, 0.999f);
  double n[3], f[3];
  if (!PLIV_NormScreenToWorld(sv, p[0], p[1], n, f, true)) return false;
  for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(n[k] + (f[k] - n[k]) * p[k]);
  return true;
}

}  // namespace

// A missing or unknown style counts as filled. The value is one of the GLU styles, so it can go
// straight to gluQuadricDrawStyle.
int PLIV_quadric_draw_style(const NI_element *nel) {
  const char *m = nel ? NI_get_attribute(nel, "style") : nullptr;
  if (m != nullptr && !std::strcmp(m, "line")) return GLU_LINE;
  if (m != nullptr && !std::strcmp(m, "silhouette")) return GLU_SILHOUETTE;
  if (m != nullptr && !std::strcmp(m, "point")) return GLU_POINT;
  return GLU_FILL;
}

// The array comes from calloc and belongs to the caller, who must release it with free. Null text,
// null font and empty text all give null with a count of 0.
int *PLIV_text_line_widths(const char *txt, void *font, int *N_lines) {
  *N_lines = 0;
  if (txt == nullptr || font == nullptr || *txt == '\0') return nullptr;
  // One line more than there are newlines: "ab\n" has two lines, the second of width 0.
  const int n = 1 + static_cast<int>(std::count(txt, txt + std::strlen(txt), '\n'));
  auto *w = static_cast<int *>(std::calloc(n, sizeof(int)));
  if (w == nullptr) return nullptr;
  int line = 0;
  for (const char *c = txt; *c; ++c) {
    if (*c == '\n')
      ++line;
    else
      w[line] += glutBitmapWidth(font, static_cast<unsigned char>(*c));
  }
  *N_lines = n;
  return w;
}

// Fills widths, which must have room for N values, and returns the common height. Null and empty
// words get width 0. Without a font the units are characters, so "node" gives 5, and the height is
// 0. The result is -1 when there are no words, and widths is then untouched.
int PLIV_WordBoxSize(char **words, int N, int *widths, void *font) {
  if (N <= 0 || words == nullptr) return -1;
  for (int k = 0; k < N; ++k) {
    widths[k] = 0;
    if (words[k] == nullptr || *words[k] == '\0') continue;
    if (font == nullptr) {
      widths[k] = static_cast<int>(std::strlen(words[k])) + 1;
      continue;
    }
    for (const char *c = words[k]; *c; ++c) widths[k] += glutBitmapWidth(font, static_cast<unsigned char>(*c));
  }
  return PLIV_BitmapFontHeight(font);
}

unsigned char *PLIV_WordOverlapMask(int W, int H, int N, char **words, void *font, const float *positions, float keep,
                                    const unsigned char *keep_flags) {
  // At least one byte is allocated, so null means that memory ran out and not that there were no
  // words. The caller frees the result.
  auto *out = static_cast<unsigned char *>(std::calloc(N > 0 ? N : 1, 1));
  if (out == nullptr || N <= 0) return out;
  std::vector<int> widths(N, 0);
  const int line_h = PLIV_WordBoxSize(words, N, widths.data(), font);
  const auto m = PLIV_BoxOverlapMask(W, H, N, widths.data(), line_h, positions, keep, keep_flags);
  std::copy(m.begin(), m.end(), out);
  return out;
}

// Tries the sources in a fixed order: the parent's identifier, then the label in
// "default_SO_label", where CURRENT stands for the viewer's focus surface. Without a label it
// settles for whatever surface the search finds.
PLIV_SurfaceObject *PLIV_Default_SO_4_NIDO(PLIV_NIDO *nido, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_Default_SO_4_NIDO";
  if (nido == nullptr || nido->ngr == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return nullptr;
  }
  // An identifier that matches no loaded surface is not an error here; the search goes on with the
  // label.
  if (const char *id = NI_get_attribute(nido->ngr, "Parent_idcode_str"); id && *id)
    if (auto *SO = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id, PLIVg_DOv, PLIVg_N_DOv))) return SO;
  const char *lab = NI_get_attribute(nido->ngr, "default_SO_label");
  if (lab == nullptr) return static_cast<PLIV_SurfaceObject *>(PLIV_findanySOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, nullptr));
  if (std::strcmp(lab, "CURRENT") == 0) {
    PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
    // CURRENT also works without a viewer or a focus surface, by falling back to a loaded one; a
    // named label has no such fallback and gives null with a message.
    if (SO == nullptr) SO = static_cast<PLIV_SurfaceObject *>(PLIV_findanySOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, nullptr));
    if (SO == nullptr) PLIV_S_Err("Could not find any surface to work with \n");
    return SO;
  }
  const char *id = PLIV_find_SOidcode_from_label(lab, PLIVg_DOv, PLIVg_N_DOv);
  auto *SO = id ? static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id, PLIVg_DOv, PLIVg_N_DOv)) : nullptr;
  if (SO == nullptr) PLIV_S_Err("Could not find surface labeled %s\n", lab);
  return SO;
}

// Finds where an element goes and leaves the position in xyz. A node number wins over coordinates;
// coordinates are aligned by the size of the box and, for coord_type 1, turned from screen
// fractions into world positions. frame, box, unaligned and first_line_w may be null. *pushed
// tells the caller to pop the projection matrix, also after a false result.
bool PLIV_PrepForNIDOnelPlacement(PLIV_SurfaceViewer *sv, NI_element *nel, PLIV_SurfaceObject *default_SO,
                                  int default_node, float *xyz, float *frame, const int *box, bool *pushed,
                                  int coord_type, float *unaligned, const int *first_line_w) {
  static const char FuncName[] = "PLIV_PrepForNIDOnelPlacement";
  static bool node_notice_given = false;
  *pushed = false;
  int node = default_node;
  // The element's own node replaces the group's default, and a negative number there opts out of
  // it: with default node 12, node="-1" places the element by its coordinates.
  if (const char *a = NI_get_attribute(nel, "node")) node = std::atoi(a);
  if (node >= 0) {
    if (coord_type == 1 && !node_notice_given) {
      PLIV_S_Note(
          "It makes litle sense to specify node\nattribute when coord_type is 'fixed'.\nThis notice will not be issued "
          "again.\n");
      node_notice_given = true;
    }
    PLIV_SurfaceObject *SO = default_SO;
    // An element may name its own surface. If that label is unknown the placement fails, without
    // falling back to the group's surface.
    if (const char *lab = NI_get_attribute(nel, "SO_label")) {
      const char *id = PLIV_find_SOidcode_from_label(lab, PLIVg_DOv, PLIVg_N_DOv);
      SO = id ? static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id, PLIVg_DOv, PLIVg_N_DOv)) : nullptr;
      if (SO == nullptr) {
        PLIV_S_Err("Could not find surface called %s\n", lab);
        return false;
      }
    } else if (SO == nullptr) {
      PLIV_S_Err("Got no daddy");
      return false;
    }
    // The node comes from the object's file: it must be one of the surface.
    if (node >= SO->N_Node || SO->NodeList == nullptr) {
      PLIV_S_Err("Node %d of %s is not a node of %s (%d nodes)", node, nel->name, SO->Label ? SO->Label : "surface",
                 SO->N_Node);
      return false;
    }
    // Node placement ends here: no alignment, no change of projection, and frame and unaligned
    // keep what the caller put in them.
    for (int k = 0; k < 3; ++k) xyz[k] = SO->NodeList[3 * node + k];
    return true;
  }
  const char *h_align = nullptr, *v_align = nullptr;
  const char *p = NI_get_attribute(nel, "p");
  // A position keyword sets the coordinates together with both alignments. The separate attributes
  // are read only when the keyword did not apply.
  if (!PLIV_NIDO_PositionKeyword(p, xyz, &h_align, &v_align)) {
    // Only -2, a bad value, stops the placement. Otherwise the drawing goes on with xyz, which the
    // callers here start at 0.
    if (PLIV_NIDO_ReadFloats(nel, "coord", xyz, 3, FuncName) == -2) return false;
    h_align = NI_get_attribute(nel, "h_align");
    v_align = NI_get_attribute(nel, "v_align");
  } else if (!std::all_of(xyz, xyz + 3, [](float v) { return std::isfinite(v); })) {
    PLIV_S_Err("Non-finite value in %s", "p");
    return false;
  }
  if (frame != nullptr && NI_get_attribute(nel, "frame_coords") != nullptr &&
      PLIV_NIDO_ReadFloats(nel, "frame_coords", frame, 12, FuncName) == -2)
    return false;
  GLint vp[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, vp);
  // Kept from before the alignment, because the text drawing recognises centred text by an x of
  // exactly 0.5, and the alignment shifts that value.
  if (unaligned != nullptr) std::copy(xyz, xyz + 3, unaligned);
  const bool is_text = named(nel, "T");
  // Alignment needs the box and the viewport in pixels, so it comes before the change to world
  // coordinates. The count of lines and the width of the first line matter for text alone; other
  // elements pass 0 lines.
  PLIV_NIDO_Align(xyz, h_align, v_align, is_text, box ? box[0] : 0, box ? box[1] : 0, is_text && box ? box[2] : 0,
                  first_line_w ? *first_line_w : 0, vp[2], vp[3]);
  if (coord_type == 1) {
    // A perspective view gets an orthographic projection for the time of the drawing; an
    // orthographic one is used as it is. The flag is set right after the push, so a failure
    // further down still tells the caller to pop.
    if (!sv->ortho) {
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      *pushed = true;
      const double fov = sv->FOV && sv->iState >= 0 ? sv->FOV[sv->iState] : 30.0;
      const double eye_z =
          sv->GVS && sv->StdView >= 0 && sv->StdView < sv->N_GVS ? sv->GVS[sv->StdView].ViewFrom[2] : 300;
      // Half height and half width of the view. With the fallbacks of 30 degrees and 300, hh is
      // 0.5 * 0.577 * 300 = 86.6, and an aspect of 1.5 makes hw 129.9.
      const double hh = 0.5 * std::tan(fov * M_PI / 180.0) * eye_z, hw = hh * sv->Aspect;
      glLoadIdentity();
      glOrtho(-hw, hw, -hh, hh, 1.0, 900.0);
    }
    if (!screen_to_world(sv, xyz)) return false;
    // The four corners of the frame are converted as well but take no part in the alignment.
    if (frame != nullptr)
      for (int c = 0; c < 4; ++c)
        if (!screen_to_world(sv, frame + 3 * c)) return false;
  }
  return true;
}

// Works in three stages: read the attributes, measure and place the text, then draw it once, or
// twice with a shadow. False means wrong element, bad attribute or failed placement; an element
// without text counts as drawn.
bool PLIV_DrawTextNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, const float *default_color,
                          void *default_font, int default_node, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawTextNIDOnel";
  if (!named(nel, "T")) return false;
  const char *txt = NI_get_attribute(nel, "text");
  if (txt == nullptr || *txt == '\0') return true;
  void *font = default_font;
  if (const char *fn = NI_get_attribute(nel, "font")) {
    const void *tok = PLIV_glut_font_by_name(fn);
    if (tok == nullptr)
      PLIV_S_Err("Bad font %s, using default for group\n", fn);
    else
      font = glut_font(tok);
  }
  // The default is copied first, so an element without "col" keeps the group's colour. A bad value
  // returns before GL state has been changed.
  float col[4];
  std::copy(default_color, default_color + 4, col);
  if (NI_get_attribute(nel, "col") != nullptr && PLIV_NIDO_ReadFloats(nel, "col", col, 4, FuncName) == -2) return false;
  // Text is opaque whatever alpha the attribute gives.
  col[3] = 1;
  const bool shadow = [&] {
    const char *s = NI_get_attribute(nel, "shadow");
    return s != nullptr && std::strcmp(s, "yes") == 0;
  }();
  int box[3] = {0, 0, 0};
  // The measured box is stored on the element and taken from there next time. Code that changes
  // the text or font has to remove "box_size" too, or the alignment goes on using the former size.
  if (NI_get_attribute(nel, "box_size") != nullptr) {
    if (!PLIV_NIDO_BoxSize(nel, box, 3, FuncName)) return false;
  } else {
    PLIV_TextBoxSize(txt, &box[0], &box[1], &box[2], font);
    char t[64];
    std::snprintf(t, sizeof t, " %d %d %d", box[0], box[1], box[2]);
    NI_set_attribute(nel, "box_size", t);
  }
  int N_lines = 0;
  int *widths = PLIV_text_line_widths(txt, font, &N_lines);
  // Has to exist before the placement, which may switch to the projection matrix.
  MatrixModeKeeper keep_mode;
  GLint depth_func = GL_LESS;
  bool depth_switched_on = false;
  // Shadow and text share one depth, so under GL_LESS the second pass would be rejected where it
  // meets the first. GL_ALWAYS lets the text cover its shadow, and the depth test must be on for
  // the depth buffer to be written.
  if (shadow) {
    depth_switched_on = !glIsEnabled(GL_DEPTH_TEST);
    if (depth_switched_on) glEnable(GL_DEPTH_TEST);
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
    glDepthFunc(GL_ALWAYS);
  }
  auto restore_depth = [&] {
    glDepthFunc(static_cast<GLenum>(depth_func));
    if (depth_switched_on) glDisable(GL_DEPTH_TEST);
  };
  float xyz[3] = {0, 0, 0}, unaligned[3] = {0, 0, 0};
  bool pushed = false;
  // If the widths could not be allocated a null pointer goes to the placement, which then counts 0
  // for the first line.
  const int first_w = widths ? widths[0] : 0;
  if (!PLIV_PrepForNIDOnelPlacement(sv, nel, SO, default_node, xyz, nullptr, box, &pushed, coord_type, unaligned,
                                    widths ? &first_w : nullptr)) {
    // The failure path undoes the same three things as the normal end: projection, depth state and
    // widths.
    pop_projection(pushed);
    restore_depth();
    std::free(widths);
    return false;
  }
  // The shadow takes the complement of the text colour: (0.2, 0.5, 1) gives (0.8, 0.5, 0).
  const float shadow_col[4] = {1 - col[0], 1 - col[1], 1 - col[2], 1};
  const int a = PLIV_BitmapFontHeight(font);
  // Pass 0 is the shadow and pass 1 the text, so without a shadow the loop starts at 1. The text
  // has to come last to lie on top.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    const float *c = pass == 0 ? shadow_col : col;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
    // The material must be set before glRasterPos: GL fixes the colour of the bitmaps at that
    // call, and with lighting on it takes it from the material. The emission makes it independent
    // of the lights.
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    glRasterPos3f(xyz[0], xyz[1], xyz[2]);
    glColor3fv(c);
    int line = 0, drawn = 0;
    bool line_start = true;
    for (const char *ch = txt; *ch; ++ch) {
      if (*ch == '\n') {
        // The move back equals the width of the line just drawn, which brings the next line under
        // its start. Without the widths array the sum of the drawn characters serves instead.
        float w = static_cast<float>(widths ? widths[line] : drawn);
        // For centred text the step is half the sum of both widths. After a line of 100 pixels
        // with one of 60 to follow it goes back 80, so the next line starts at 20 and ends at 80,
        // centred below the first.
        if (widths && unaligned[0] == 0.5f && line + 1 < N_lines)
          w = 0.5f * static_cast<float>(widths[line] + widths[line + 1]);
        glBitmap(0, 0, 0, 0, -w, static_cast<float>(-a), nullptr);
        ++line;
        drawn = 0;
        line_start = true;
        continue;
      }
      // Moves the text one pixel left and down against the shadow, which then shows at the right
      // and upper edges. It waits for the first character of a line, so an empty line causes no
      // shift.
      if (pass == 1 && shadow && line_start) glBitmap(0, 0, 0, 0, -1, -1, nullptr);
      line_start = false;
      glutBitmapCharacter(font, static_cast<unsigned char>(*ch));
      drawn += glutBitmapWidth(font, static_cast<unsigned char>(*ch));
    }
  }
  // Emission left on would make whatever is drawn next with this material glow.
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kZero);
  pop_projection(pushed);
  restore_depth();
  std::free(widths);
  return true;
}

bool PLIV_DrawSphereNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, const float *default_color,
                            int default_node, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawSphereNIDOnel";
  // One quadric serves all spheres and is made at the first of them. Its style and normals are
  // therefore set again before each drawing.
  static GLUquadric *quadric = nullptr;
  if (!named(nel, "S")) return false;
  if (quadric == nullptr) quadric = gluNewQuadric();
  float col[4];
  std::copy(default_color, default_color + 4, col);
  if (NI_get_attribute(nel, "col") != nullptr && PLIV_NIDO_ReadFloats(nel, "col", col, 4, FuncName) == -2) return false;
  MatrixModeKeeper keep_mode;
  float xyz[3] = {0, 0, 0};
  bool pushed = false;
  // The box is empty, so alignment has no size to work with and the position is the centre of the
  // sphere.
  const int box[3] = {0, 0, 0};
  if (!PLIV_PrepForNIDOnelPlacement(sv, nel, SO, default_node, xyz, nullptr, box, &pushed, coord_type, nullptr,
                                    nullptr)) {
    pop_projection(pushed);
    return false;
  }
  // Saves the line width. The push comes after the last early return; from here on errors go
  // through ok, so that the attribute stack and the projection are always popped.
  glPushAttrib(GL_LINE_BIT);
  float lw = 2.0f, rad = 10.0f, v = 0;
  if (PLIV_NIDO_ReadFloats(nel, "line_width", &v, 1, FuncName) == 1) lw = v;
  glLineWidth(lw);
  // With the diffuse colour at zero the emission alone colours the sphere, which appears evenly
  // coloured and unshaded.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kZero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, col);
  glColor4fv(col);
  bool ok = true;
  // The radius comes from "rad" if present, else from "rad.ef", else it stays at 10. A bad value
  // in either stops the drawing and does not fall through to the next source.
  const int got_rad = PLIV_NIDO_ReadFloats(nel, "rad", &v, 1, FuncName);
  if (got_rad == 1) {
    rad = v;
  } else if (got_rad == -2) {
    ok = false;
  } else {
    const int got_ef = PLIV_NIDO_ReadFloats(nel, "rad.ef", &v, 1, FuncName);
    if (got_ef == -2) {
      ok = false;
    } else if (got_ef == 1) {
      if (SO == nullptr) {
        PLIV_S_Err("Have no surface from which to get avg edge length");
        ok = false;
      } else if (SO->EL == nullptr && !PLIV_Mensoral(SO, "EdgeList", nullptr)) {
        // The edge list is made the first time a radius depends on it; later spheres on this
        // surface find it in SO->EL.
        PLIV_S_Err("Failed to create EdgeList. Can't set radius");
        ok = false;
      } else {
        // "rad.ef" is a factor on the mean edge length: 0.5 on a surface with mean edge 2 gives
        // radius 1, so the spheres follow the mesh resolution.
        rad = v * SO->EL->AvgLe;
      }
    }
  }
  if (ok) {
    const int style = PLIV_quadric_draw_style(nel);
    gluQuadricDrawStyle(quadric, static_cast<GLenum>(style));
    // Normals are of use only for the filled style; the line, silhouette and point styles go
    // without.
    gluQuadricNormals(quadric, style == GLU_FILL ? GLU_SMOOTH : GLU_NONE);
    int slices = 10, stacks = 10;
    if (const char *s = NI_get_attribute(nel, "slices")) slices = std::atoi(s);
    if (const char *s = NI_get_attribute(nel, "stacks")) stacks = std::atoi(s);
    // A screen placement leaves the projection matrix current: the translation would go into it.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(xyz[0], xyz[1], xyz[2]);
    gluSphere(quadric, rad, slices, stacks);
    // The opposite translation takes the place of a push and pop of the modelview matrix, so
    // nothing that changes that matrix may be put between the two.
    glTranslatef(-xyz[0], -xyz[1], -xyz[2]);
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kZero);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kZero);
  glPopAttrib();
  pop_projection(pushed);
  return ok;
}

namespace {

// Loading and box of an image or texture element; false after a message.
bool image_ready(NI_element *nel, int box[2], const char *FuncName) {
  const char *st = NI_get_attribute(nel, "read_status");
  // An image that failed to load is marked on its element, so it is not tried again at each
  // redraw.
  if (st != nullptr && std::strcmp(st, "fail") == 0) return false;
  if (!PLIV_LoadImageNIDOnel(nel)) return false;
  if (!PLIV_NIDO_BoxSize(nel, box, 2, FuncName)) return false;
  return PLIV_NIDO_BoxFitsPixels(nel, box, FuncName);
}

}  // namespace

// Draws the pixels straight to the window at the placed position, so the image keeps its size in
// pixels when the view is zoomed. It cannot be turned with the scene; only its anchor moves.
bool PLIV_DrawImageNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, int default_node,
                           PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawImageNIDOnel";
  if (!named(nel, "I")) return false;
  int box[3] = {0, 0, 0};
  if (!image_ready(nel, box, FuncName)) return false;
  MatrixModeKeeper keep_mode;
  float xyz[3] = {0, 0, 0};
  bool pushed = false;
  if (!PLIV_PrepForNIDOnelPlacement(sv, nel, SO, default_node, xyz, nullptr, box, &pushed, coord_type, nullptr,
                                    nullptr)) {
    pop_projection(pushed);
    return false;
  }
  // Stacks, not the viewer's mode put back: that would undo the group's render_mode for the elements that follow.
  glPushAttrib(GL_POLYGON_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  if (sv->PolyMode != 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Pixels from glDrawPixels are textured like other fragments, so a texture left on by a surface
  // would tint the image.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // If this point is clipped GL marks the raster position invalid and the whole image is left out,
  // even where part of it would be in view.
  glRasterPos3f(xyz[0], xyz[1], xyz[2]);
  glDrawPixels(box[0], box[1], GL_RGBA, GL_UNSIGNED_BYTE, nel->vec[0]);
  glPopClientAttrib();
  glPopAttrib();
  pop_projection(pushed);
  // An unknown mode is only reported; the image has been drawn by then and the result stays true.
  if (sv->PolyMode < 0 || sv->PolyMode > 4) std::fprintf(stderr, "Error %s: Wrong Rendering Mode.\n", FuncName);
  return true;
}

// Passes its arguments on unchanged to the volume texture function of the object drawing table and
// returns that function's result.
bool PLIV_Draw3DTextureNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, const float *default_color,
                               void *default_font, int default_node, PLIV_SurfaceViewer *sv) {
  return PLIV_object_drawing().volume_texture(nel, SO, coord_type, default_color, default_font, default_node, sv);
}

bool PLIV_DrawTextureNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, int default_node,
                             PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawTextureNIDOnel";
  if (!named(nel, "Tex")) return false;
  int box[3] = {0, 0, 0};
  if (!image_ready(nel, box, FuncName)) return false;
  MatrixModeKeeper keep_mode;
  float xyz[3] = {0, 0, 0};
  // Default corners: the unit square, listed in the same order as the texture coordinates further
  // down. For a screen placement by coordinates that is the whole window, from 0.001 to 0.999
  // after the clamping.
  float frame[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  bool pushed = false;
  if (!PLIV_PrepForNIDOnelPlacement(sv, nel, SO, default_node, xyz, frame, box, &pushed, coord_type, nullptr,
                                    nullptr)) {
    pop_projection(pushed);
    return false;
  }
  // The quad is drawn for the target FRAME alone. With another target, or none, the element is
  // loaded and placed, nothing appears and the result is still true.
  const char *target = NI_get_attribute(nel, "target");
  if (target != nullptr && std::strcmp(target, "FRAME") == 0) {
    // Stacks, not the viewer's mode put back: that would undo the group's render_mode for the elements that follow.
    glPushAttrib(GL_POLYGON_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The quad has to be filled to show its image: in line or point mode only its edges or corners
    // would be textured.
    if (sv->PolyMode == 1)
      glDisable(GL_POLYGON_OFFSET_FILL);
    else
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    const char *tn = NI_get_attribute(nel, "texName");
    if (tn != nullptr) name = static_cast<GLuint>(std::strtoul(tn, nullptr, 10));
    // A kept number that names no texture of this display gets a new one.
    if (tn == nullptr || !glIsTexture(name)) {
      glGenTextures(1, &name);
      char t[32];
      std::snprintf(t, sizeof t, "%u", name);
      NI_set_attribute(nel, "texName", t);
    }
    glBindTexture(GL_TEXTURE_2D, name);
    // The texture image is loaded on every drawing, from the element's pixels as they are now.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter needs mipmap levels; with level 0 alone the texture would be
    // incomplete and not applied. Linear filtering smooths the image when its size on screen
    // differs.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, box[0], box[1], 0, GL_RGBA, GL_UNSIGNED_BYTE, nel->vec[0]);
    glEnable(GL_TEXTURE_2D);
    // An element may choose how its texture mixes with the colour below; GL_REPLACE is handed over
    // as the default.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(PLIV_texture_mix_mode(nel, GL_REPLACE)));
    glBindTexture(GL_TEXTURE_2D, name);
    glBegin(GL_QUADS);
    const float st[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int c = 0; c < 4; ++c) {
      glTexCoord2f(st[c][0], st[c][1]);
      glVertex3fv(frame + 3 * c);
    }
    glEnd();
    glFlush();
    glPopClientAttrib();
    glPopAttrib();
  }
  pop_projection(pushed);
  if (sv->PolyMode > 4) std::fprintf(stderr, "Error %s: Wrong Rendering Mode.\n", FuncName);
  return true;
}

// Settles the defaults of the group, then draws its elements in their stored order, so later ones
// can cover earlier ones. A failing element gives a warning and does not stop the rest, which
// means that true does not prove that each element was drawn.
bool PLIV_DrawNIDO(PLIV_NIDO *nido, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawNIDO";
  if (nido == nullptr || nido->ngr == nullptr || sv == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  // Elements of markup objects are not pickable: the pick pass leaves before GL state is changed
  // and reports success.
  if (sv->DO_PickMode) {
    if (nido->Label == nullptr || std::strcmp(nido->Label, "AHorseWithNoName") != 0)
      PLIV_S_Warn("Function not ready for picking mode on '%s', should be fixed.\n", nido->Label ? nido->Label : "");
    return true;
  }
  NI_group *ngr = nido->ngr;
  PLIV_SurfaceObject *SO = PLIV_Default_SO_4_NIDO(nido, sv);
  // A missing surface is fatal only for an object based on one; others go on with null, and their
  // elements fail singly if they turn out to need a surface.
  if (PLIV_isNIDO_SurfBased(nido) && SO == nullptr) {
    PLIV_SL_Err("Object's parent surface not found.");
    return false;
  }
  // -1 means the polygon mode was not touched. Two places are needed because GL returns a front
  // and a back mode for this query.
  GLint saved_mode[2] = {-1, -1};
  auto save_mode = [&] { glGetIntegerv(GL_POLYGON_MODE, saved_mode); };
  if (const char *rm = NI_get_attribute(ngr, "render_mode")) {
    auto fill = [] {
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pushes filled polygons slightly back in depth, so that lines drawn at the same place stay
      // visible.
      glPolygonOffset(1.0, 1.0);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    };
    if (!std::strcmp(rm, "Fill")) {
      save_mode();
      fill();
    } else if (!std::strcmp(rm, "Line")) {
      save_mode();
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    } else if (!std::strcmp(rm, "Points")) {
      save_mode();
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    } else if (!std::strcmp(rm, "Hide")) {
      return true;
    } else if (!std::strcmp(rm, "Viewer")) {
      save_mode();
      PLIV_apply_render_mode(sv->PolyMode, FuncName);
    } else if (*rm != '\0' && std::strcmp(rm, "Default") != 0) {
      PLIV_S_Warn("Bad render_mode value");
    }
  }
  void *font = GLUT_BITMAP_9_BY_15;
  if (const char *fn = NI_get_attribute(ngr, "default_font")) {
    const void *tok = PLIV_glut_font_by_name(fn);
    if (tok == nullptr)
      PLIV_S_Err("Bad font %s, using default %s", fn, "font9");
    else
      font = glut_font(tok);
  }
  const char *dn = NI_get_attribute(ngr, "default_node");
  // -1 means no default node: elements are then placed by their coordinates unless they name a
  // node themselves.
  const int default_node = dn ? std::atoi(dn) : -1;
  float colour[4] = {0.2f, 0.5f, 1.0f, 1.0f};
  if (NI_get_attribute(ngr, "default_color") != nullptr &&
      PLIV_NIDO_ReadFloats(ngr, "default_color", colour, 4, FuncName) == -2) {
    // All four values are set again, so the fallback does not depend on what the failed read left
    // in the array.
    colour[0] = 0.2f, colour[1] = 0.5f, colour[2] = 1.0f, colour[3] = 1.0f;
  }
  // 2 places elements in the scene and 1 fixes them to the screen. An unknown word is reported and
  // leaves 2.
  int coord_type = 2;
  if (const char *ct = NI_get_attribute(ngr, "coord_type")) {
    if (!std::strcmp(ct, "fixed") || !std::strcmp(ct, "screen"))
      coord_type = 1;
    else if (std::strcmp(ct, "mobile") != 0 && std::strcmp(ct, "world") != 0)
      PLIV_S_Err("Bad coord_type %s,using default %s", ct, "mobile");
  }
  for (int i = 0; i < ngr->part_num; ++i) {
    const int kind = ngr->part_typ[i];
    // Groups inside the group are passed over without a message; their elements are not drawn from
    // here.
    if (kind == NI_GROUP_TYPE) continue;
    if (kind != NI_ELEMENT_TYPE) {
      PLIV_S_Err("Don't know what to make of this group element %d, ignoring.", kind);
      // The first such part in a run shows the whole group once.
      static bool shown = false;
      if (!shown) {
        shown = true;
        PLIV_ShowNel(ngr);
      }
      continue;
    }
    auto *nel = static_cast<NI_element *>(ngr->part[i]);
    const char *name = nel->name ? nel->name : "";
    bool ok = true;
    // The header element and names beginning with '#' carry nothing to draw and are skipped before
    // the dispatch, which would otherwise report them as unknown.
    if (!std::strcmp(name, "nido_head") || name[0] == '#') continue;
    if (!std::strcmp(name, "T"))
      ok = PLIV_DrawTextNIDOnel(nel, SO, coord_type, colour, font, default_node, sv);
    else if (!std::strcmp(name, "S"))
      ok = PLIV_DrawSphereNIDOnel(nel, SO, coord_type, colour, default_node, sv);
    else if (!std::strcmp(name, "I"))
      ok = PLIV_DrawImageNIDOnel(nel, SO, coord_type, default_node, sv);
    else if (!std::strcmp(name, "Tex"))
      ok = PLIV_DrawTextureNIDOnel(nel, SO, coord_type, default_node, sv);
    else if (!std::strcmp(name, "3DTex")) {
      // Outside developer mode the element is left out with a note. ok stays true, so no failure
      // warning follows.
      if (!PLIVg_CF || !PLIVg_CF->DeveloperMode)
        PLIV_S_Note("3DTex available in developer mode (pliv -dev) mode only.\n");
      else
        ok = PLIV_Draw3DTextureNIDOnel(nel, SO, coord_type, colour, font, default_node, sv);
    } else {
      // Reported here once; ok is left true so that the same element does not also bring the
      // warning below.
      PLIV_S_Err("Not ready for nel->name %s\n", name);
    }
    if (!ok) PLIV_S_Warn("Failed to draw %s\n", name);
  }
  // Restores the polygon mode for what the viewer draws next. The front mode saved is applied to
  // both sides.
  if (saved_mode[0] > -1) {
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(saved_mode[0]));
    if (saved_mode[0] == GL_LINE) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  return true;
}
