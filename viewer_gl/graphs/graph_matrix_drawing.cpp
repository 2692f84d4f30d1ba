/*
 * Draws a graph dataset as a textured matrix image on a frame surface, with the selection outlined
 * and the point names along two sides. The main drawing function fetches and repaints the pixel
 * buffer, makes the frame surface if there is none, uploads the texture when needed and then draws
 * quad, outlines and labels, each a little higher in z. Texture name and size live as attributes
 * of the "Slice" element, which lets one drawing reuse the upload of an earlier one and lets the
 * delete function find the texture. The selected row and column found on the way go to the label
 * code, which thins the names to the projected cell size. These functions need the GL context of
 * the display to be current.
 */
#include "viewer_gl/graphs/graph_matrix_drawing.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "runtime/sorted_search.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/printed_reports.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/records/pick_result.h"
#include "viewer/objects/dataset_label.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/graph_matrix.h"
#include "viewer_gl/graphs/node_fonts.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/render/text_box.h"

namespace {

// kZero has two uses: as diffuse colour it leaves the emission alone to give the colour, and as
// emission it ends the glow set for the labels.
const GLfloat kWhite[4] = {1, 1, 1, 1}, kGrey[4] = {0.5f, 0.5f, 0.5f, 1}, kZero[4] = {0, 0, 0, 0};

// The lift dz keeps overlays in front of the image: the quad is drawn at 0, the grey outline at
// 0.5, the selection at 1.0 and the ticks at 1.5.
void vertex(const float *p, float dz) { glVertex3f(p[0], p[1], p[2] + dz); }

// One closed outline through 4 points, line width 2, in colour c.
void outline(const float *pts, const GLfloat c[4], float dz) {
  // The width stays at 2 after the call; the main drawing function saves the caller's width
  // beforehand and puts it back at its end.
  glLineWidth(2);
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, c);
  glBegin(GL_LINE_LOOP);
  for (int k = 0; k < 4; ++k) vertex(pts + 3 * k, dz);
  glEnd();
}

// The texture of the image: made once per object (its name kept in the
// "Slice" attribute "texName") and loaded only when new or repainted.
bool load_texture(NI_element *slice, const PLIV_GMatrixGeometry &g, const unsigned char *bb, bool repainted,
                  const char *FuncName) {
  // The limit belongs to the current context, so it is asked for on each call and not kept.
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  // Refused: glTexImage2D would only flag GL_INVALID_VALUE and the old, smaller image would be drawn stretched.
  if (g.Pi > max_side || g.Pj > max_side) {
    PLIV_S_Err("Matrix image of %d x %d pixels is beyond the largest texture of this display (%d).\n"
               "Choose a smaller border setting.",
               g.Pi, g.Pj, static_cast<int>(max_side));
    return false;
  }
  GLuint name = 0;
  bool fresh = false;
  const char *tn = NI_get_attribute(slice, "texName");
  if (tn != nullptr) name = static_cast<GLuint>(std::strtoul(tn, nullptr, 10));
  // glIsTexture is false for a number this context does not know, for example one kept from a
  // context that is gone, and a new name is then made and stored over the old one.
  if (tn == nullptr || !glIsTexture(name)) {
    glGenTextures(1, &name);
    char t[32];
    std::snprintf(t, sizeof t, "%u", name);
    NI_set_attribute(slice, "texName", t);
    fresh = true;
  }
  // A texture of another size (a resized image) is loaded again as well.
  char sz[48];
  std::snprintf(sz, sizeof sz, "%d %d", g.Pi, g.Pj);
  const char *was = NI_get_attribute(slice, "texSize");
  // fresh means the texture holds no usable image yet: its name is new, or its stored size
  // differs. An image going from 400 by 400 to 800 by 800 pixels is uploaded even if the painter
  // reported no repaint.
  if (was == nullptr || std::strcmp(was, sz) != 0) fresh = true;
  glBindTexture(GL_TEXTURE_2D, name);
  if (fresh || repainted) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A minifying filter without mipmaps is required: GL's default one expects mipmap levels, and
    // with level 0 alone the texture would count as incomplete and not be applied. GL_NEAREST also
    // keeps the cell borders sharp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Width comes first in glTexImage2D: Pj is the number of pixels along a row of the buffer and
    // Pi the number of rows. bb must hold Pi * Pj * 4 bytes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, g.Pj, g.Pi, 0, GL_RGBA, GL_UNSIGNED_BYTE, bb);
    // The size is recorded only after an upload, so a refused image leaves the old record in
    // place.
    NI_set_attribute(slice, "texSize", sz);
  }
  return true;
}

}  // namespace

// Each missing link (object, group, element, attribute) ends the search quietly. The attribute
// itself is left in place, so the element must not be drawn from again on the strength of that
// number alone; load_texture tests it with glIsTexture.
void PLIV_DeleteGraphMatrixTexture(PLIV_NIDO *nido) {
  NI_element *slice = nido != nullptr && nido->ngr != nullptr ? PLIV_FindNgrNamedElement(nido->ngr, "Slice") : nullptr;
  const char *tn = slice != nullptr ? NI_get_attribute(slice, "texName") : nullptr;
  if (tn == nullptr) return;
  const auto name = static_cast<GLuint>(std::strtoul(tn, nullptr, 10));
  if (name != 0 && glIsTexture(name)) glDeleteTextures(1, &name);
}

namespace {

// First labelled row (or column) for a selection and step.
int first_label(int sel, int k_uncapped, int k) {
  if (sel <= 0 || k_uncapped == 0) return 0;
  if (sel <= k) return sel;
  return (sel - k - 1) % (k + 1);
}

// Number of rows to skip between two labels so that the text does not overlap. Cells of 5 pixels
// under a 13 pixel font give 13 / 5 = 2.6, cut to 2, so each third row is named, 15 pixels apart;
// cells of 20 pixels give 0 and no row is skipped. extent must not be 0.
int label_step(float cell, int extent) {
  const float q = cell / static_cast<float>(extent);
  // Written as a negation so that a NaN ratio is caught as well as zero and negative ones.
  if (!(q > 0)) return 0;
  const double k = 1.0 / static_cast<double>(q);
  // The cap is tested before the cast, because converting a double beyond the range of int is
  // undefined.
  return k >= 1e6 ? 1000000 : static_cast<int>(k);
}

// Applies the affine to a position in the image plane, p along the rows index and q along the
// columns index. The third column of A is left out because the in-plane depth is 0; column 3 holds
// the shift.
void world(const double A[4][4], double p, double q, double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = A[r][0] * p + A[r][1] * q + A[r][3];
}

// The diffuse colour is put back to zero afterwards, since the labels drawn next count on the
// emission alone.
void tick(const double a[3], const double b[3]) {
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kGrey);
  glBegin(GL_LINES);
  glVertex3d(a[0], a[1], a[2] + 1.5);
  glVertex3d(b[0], b[1], b[2] + 1.5);
  glEnd();
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
}

// GL marks the raster position invalid when the point is clipped, and bitmap calls are then
// ignored; the label code tests this to skip the text but still draws the tick.
bool raster_valid() {
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  return valid == GL_TRUE;
}

// Point-list row of a point: by binary search of the index column, or the
// point itself without one; -1 when absent or outside the list.
int name_row(const int *ind, int N, int point) {
  if (ind == nullptr) return point >= 0 && point < N ? point : -1;
  return PLIV_ibinFind(ind, N, point);
}

// The point names along the left (rows) and bottom (columns) sides.
bool draw_labels(PLIV_DSET *dset, PLIV_SurfaceViewer *sv, PLIV_OVERLAYS *cp, const PLIV_GMatrixGeometry &g,
                 const PLIV_GMatrixIndex &ix, int sel_row, int sel_col, const char *FuncName) {
  void *font = PLIV_Font2GLFont(cp->Font);
  if (font == nullptr) return true;
  const int fh = PLIV_BitmapFontHeight(font), wM = glutBitmapWidth(font, 'M');
  // These starting values stand if the cell size cannot be found. The floor of 0.01 pixel below
  // then keeps the division in label_step finite: a 15 pixel font gives a step of about 1500.
  float ps[3] = {0.001f, 0.001f, 0.001f};
  PLIV_GDSET_GMATRIX_CellPixSize(dset, sv, ps);
  ps[1] = std::max(ps[1], 0.01f);
  ps[0] = std::max(ps[0], 0.01f);
  // A font of unknown height gives step 0, which names each row.
  const int kr_u = fh > 0 ? label_step(ps[1], fh) : 0, kc_u = wM > 0 ? label_step(ps[0], wM) : 0;
  const int kr = std::min(kr_u, 1000000), kc = std::min(kc_u, 1000000);
  const int r0 = first_label(sel_row, kr_u, kr), c0 = first_label(sel_col, kc_u, kc);
  int N_names = 0, N_ind = 0;
  NI_element *nel = nullptr;
  char **names = PLIV_GDSET_GetPointNamesColumn(dset, &N_names, &nel);
  // A dataset without point names is no error: the matrix is simply drawn unlabelled.
  if (names == nullptr) return true;
  const int *ind = PLIV_GDSET_GetPointIndexColumn(dset, &N_ind, &nel);
  if (ind == nullptr && N_ind == -2) {
    PLIV_S_Err("Bad news for indices!!");
    return false;
  }
  // The search must run over the length of the index column, which can differ from the count of
  // names; the row it finds is checked against N_names before use.
  const int N_rows = nel ? nel->vec_len : N_names;
  int nR = 0;
  // The node colours are optional as a set: a dataset with an R column must have G and B too, or
  // the labels are refused.
  if (PLIV_GDSET_GetPointColumn_f(dset, &nR, &nel, "Gnode R") != nullptr) {
    if (PLIV_GDSET_GetPointColumn_f(dset, &nR, &nel, "Gnode G") == nullptr) {
      PLIV_S_Err("What? Have R but not G?");
      return false;
    }
    if (PLIV_GDSET_GetPointColumn_f(dset, &nR, &nel, "Gnode B") == nullptr) {
      PLIV_S_Err("What? Have R but not B?");
      return false;
    }
  }
  double A[4][4];
  if (!PLIV_GDSET_GMATRIX_Aff(dset, A, true)) {
    PLIV_S_Err("No Aff!!");
    return false;
  }
  // With lighting on, a bitmap takes the colour that the lit material gives at glRasterPos, so
  // white emission over a zero diffuse colour makes white text whatever the lights.
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
  glMaterialfv(GL_FRONT, GL_EMISSION, kWhite);
  bool ok = true;
  for (int r = r0; ok && r < g.M0; r += kr + 1) {
    const int point = ix.point_of_row(r), row = name_row(ind, N_rows, point);
    if (row < 0 || row >= N_names) {
      PLIV_S_Err("Index not %d found!", point);
      ok = false;
      break;
    }
    // Cell centre in pixel coordinates, where whole numbers are pixel centres and the image begins
    // at -0.5. With 4 pixels per cell, row 0 covers -0.5 to 3.5 and its centre is 0.5 * 4 - 0.5 =
    // 1.5.
    const double a = (r + 0.5) * g.sx - 0.5;
    double w[3], t0[3], t1[3];
    world(A, a, -0.15 * g.sy - 0.5, w);
    glRasterPos3d(w[0], w[1], w[2]);
    if (raster_valid() && names[row] != nullptr) {
      glColor3fv(kWhite);
      int tw = 0, th = 0, nl = 0;
      PLIV_TextBoxSize(names[row], &tw, &th, &nl, font);
      // An empty bitmap moves the raster position without drawing. Going left by the text width
      // makes the name end at the anchor, and going down a quarter of its height centres it
      // roughly on the row.
      glBitmap(0, 0, 0, 0, static_cast<float>(-tw), -0.25f * th, nullptr);
      for (const char *c = names[row]; *c; ++c) glutBitmapCharacter(font, *c);
    }
    world(A, a, -0.1 * g.sy - 0.5, t0);
    world(A, a, 0.05 * g.sy - 0.5, t1);
    tick(t0, t1);
  }
  for (int c = c0; ok && c < g.M1; c += kc + 1) {
    const int point = ix.point_of_col(c), row = name_row(ind, N_rows, point);
    if (row < 0 || row >= N_names) {
      ok = false;
      break;
    }
    const double b = (c + 0.5) * g.sy - 0.5;
    double w[3], t1[3];
    // Column names hang beyond the last row, 15 percent of a cell outside the image; the same
    // point then serves as the outer end of the tick.
    world(A, (g.M0 + 0.15) * g.sx - 0.5, b, w);
    glRasterPos3d(w[0], w[1], w[2]);
    const char *name = names[row];
    if (raster_valid() && name != nullptr && *name) {
      glColor3fv(kWhite);
      glBitmap(0, 0, 0, 0, -0.5f * glutBitmapWidth(font, name[0]), static_cast<float>(-fh), nullptr);
      for (const char *ch = name; *ch; ++ch) {
        glutBitmapCharacter(font, *ch);
        // Writes downwards: drawing a character moves the position right by its width, so this
        // goes back by the same width and down by 0.8 of the font height for the next one.
        glBitmap(0, 0, 0, 0, static_cast<float>(-glutBitmapWidth(font, *ch)), -0.8f * fh, nullptr);
      }
    }
    world(A, g.M0 * g.sx - 0.5, b, t1);
    tick(w, t1);
  }
  glMaterialfv(GL_FRONT, GL_EMISSION, kZero);
  return ok;
}

}  // namespace

// The fonts are told apart by their handle. Callers must be ready for 0: it means the height is
// unknown, not that the text is empty.
int PLIV_BitmapFontHeight(void *font) {
  if (font == nullptr) return 0;
  if (font == GLUT_BITMAP_9_BY_15) return 15;
  if (font == GLUT_BITMAP_8_BY_13) return 13;
  if (font == GLUT_BITMAP_TIMES_ROMAN_10 || font == GLUT_BITMAP_HELVETICA_10) return 10;
  if (font == GLUT_BITMAP_TIMES_ROMAN_24) return 24;
  if (font == GLUT_BITMAP_HELVETICA_12) return 12;
  if (font == GLUT_BITMAP_HELVETICA_18) return 18;
  return 0;
}

bool PLIV_GDSET_GMATRIX_CellPixSize(PLIV_DSET *dset, PLIV_SurfaceViewer *sv, float ps[3]) {
  static const char FuncName[] = "PLIV_GDSET_GMATRIX_CellPixSize";
  if (sv == nullptr || dset == nullptr || ps == nullptr || dset->Aux == nullptr || !PLIV_isGraphDset(dset))
    return false;
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(dset);
  if (G == nullptr || G->FrameSO == nullptr) return false;
  // Four corners of three values. The matrix columns run from corner 0 to corner 1 (x at 0 and 3)
  // and its rows from corner 0 to corner 3 (y at 1 and 10).
  float scr[12] = {0};
  // A failed projection leaves the corners at 0 and so a size of 0, which
  // the label steps treat as the smallest cell.
  if (!PLIV_World2ScreenCoordsF(sv, 4, G->FrameSO->NodeList, scr, nullptr, true, true))
    PLIV_S_Err("Failed to project?");
  const int64_t M0 = dset->Aux->matrix_size[0], M1 = dset->Aux->matrix_size[1];
  ps[0] = M1 > 0 ? std::fabs(scr[3] - scr[0]) / static_cast<float>(M1) : 0.0f;
  ps[1] = M0 > 0 ? std::fabs(scr[10] - scr[1]) / static_cast<float>(M0) : 0.0f;
  return true;
}

bool PLIV_DrawGraphDO_GMATRIX(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawGraphDO_GMATRIX";
  PLIV_DSET *dset = GLDO ? PLIV_find_GLDO_Dset(GLDO) : nullptr;
  PLIV_GRAPH_AUX *G = dset && sv && PLIV_isGraphDset(dset) && dset->Aux ? PLIV_ADO_GSaux(dset) : nullptr;
  if (G == nullptr) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return false;
  }
  // The matrix is picked from its frame surface, never from colours.
  if (sv->DO_PickMode) return true;
  PLIV_OVERLAYS *cp = PLIV_ADO_CurColPlane(dset);
  if (cp == nullptr) {
    PLIV_S_Err("Could not find current col plane!");
    return false;
  }
  PLIV_GMatrixGeometry g;
  unsigned char *bb = nullptr;
  bool repainted = false;
  // The order matters from here on: the buffer and its geometry come first, the painter fills the
  // buffer with the current colours, and its repainted flag decides later about the upload.
  if (!PLIV_GDSET_MatrixImageBuffer(dset, &g, &bb)) return false;
  PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(sv, PLIV_sdset_id(dset));
  if (cl == nullptr) {
    PLIV_S_Err("No col struct for %s ???\n", PLIV_dset_label_for_messages(dset));
    return false;
  }
  const float *colv = PLIV_GetColorListPtr(cl);
  if (!PLIV_GDSET_PaintMatrixImage(dset, &g, bb, cl->RemixID, colv, colv ? static_cast<size_t>(cl->N_glar_floats) : 0,
                                   &repainted))
    return false;
  if (G->FrameSO == nullptr) G->FrameSO = PLIV_Surface_Of_NIDO_Matrix(G->nido);
  if (G->FrameSO == nullptr) return false;
  NI_element *slice = PLIV_FindNgrNamedElement(G->nido->ngr, "Slice");
  PLIV_GMatrixIndex ix;
  // Just the sparse shape needs index tables. For the others ix gets its shape alone, which is why
  // the shape is set for both cases.
  if (dset->Aux->matrix_shape == MAT_SPARSE && !PLIV_GDSET_MatrixIndex(dset, &ix, FuncName)) return false;
  ix.shape = dset->Aux->matrix_shape;

  GLfloat line_width = 1;
  glGetFloatv(GL_LINE_WIDTH, &line_width);
  // A fill offset left on would shift the depth of the quad against the lines drawn over it, so it
  // is off for the quad and put back afterwards.
  const bool offset_fill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
  if (offset_fill) glDisable(GL_POLYGON_OFFSET_FILL);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const float *n = G->FrameSO->NodeList;
  // An image the texture cannot hold leaves out only the textured quad.
  if (load_texture(slice, g, bb, repainted, FuncName)) {
    glEnable(GL_TEXTURE_2D);
    // GL_REPLACE shows the image colours as painted, unaffected by the lights and the current
    // material.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    // The corners are visited as 0, 3, 2, 1 to fit the texture coordinates: the step from corner 0
    // to corner 3 raises t from 0 to 1, so the image rows run along that side.
    const int order[4] = {0, 3, 2, 1};
    const float st[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
      glTexCoord2f(st[k][0], st[k][1]);
      vertex(n + 3 * order[k], 0);
    }
    glEnd();
    glFlush();
    glDisable(GL_TEXTURE_2D);
  }
  if (offset_fill) glEnable(GL_POLYGON_OFFSET_FILL);
  outline(n, kGrey, 0.5f);

  bool ok = true;
  int sel_row = -1, sel_col = -1;
  PLIV_PICK_RESULT *PR = G->PR;
  if (PLIV_SV_ShowSelectedNode_Get(sv) && PR != nullptr) {
    // Room for nine points. Point 0 is not used here; points 1 to 4 make the first outline and
    // points 5 to 8 the second.
    float xyz[27];
    // A picked edge goes before a picked point. It marks one cell, with the row label from its
    // first point and the column label from its second.
    if (PR->datum >= 0) {
      int i1 = -1, i2 = -1, row = -1;
      if (!PLIV_GDSET_EdgeIndex_To_Nodes(dset, static_cast<int>(PR->datum), &i1, &i2, &row)) {
        PLIV_S_Err("What else?");
        ok = false;
      } else {
        sel_row = ix.row_of(i1);
        sel_col = ix.col_of(i2);
        const int got = PLIV_GDSET_edgeij_to_GMATRIX_XYZ(dset, i1, i2, xyz, 1);
        if (got < 0) {
          PLIV_S_Err("Failed to get square");
          ok = false;
        } else if (got >= 5) {
          outline(xyz + 3, kWhite, 1.0f);
        }
      }
    } else if (PR->iAltSel[0] >= 0) {
      const int p = static_cast<int>(PR->iAltSel[0]);
      // With -1 as second point the request is for the bands of p, so up to two outlines come
      // back; fewer than five points mean there is nothing to outline.
      const int got = PLIV_GDSET_edgeij_to_GMATRIX_XYZ(dset, p, -1, xyz, 1);
      if (got < 0) {
        PLIV_S_Err("Failed to get square");
        ok = false;
      } else {
        sel_row = ix.row_of(p);
        sel_col = ix.col_of(p);
        if (got >= 5) outline(xyz + 3, kWhite, 1.0f);
        if (got >= 9) outline(xyz + 15, kWhite, 1.0f);
      }
    }
  }
  // A failed selection skips the labels but not the two resets below, which must run on both ways
  // out.
  if (ok) ok = draw_labels(dset, sv, cp, g, ix, sel_row, sel_col, FuncName);
  glMaterialfv(GL_FRONT, GL_EMISSION, kZero);
  glLineWidth(line_width);
  return ok;
}
