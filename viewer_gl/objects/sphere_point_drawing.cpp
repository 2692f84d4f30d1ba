/*
 * Draws spheres and points from one object type, coloured by emission over a black ambient and
 * diffuse material. For node-based objects both drawing functions first ask node_mask for the
 * parent surface and draw mask, and its result decides whether they go on. Spheres then take their
 * centres from the parent's nodes or from cxyz, while points use cxyz in either case. The checks
 * that can end a draw come before the first change of GL state, so an early return has nothing to
 * restore.
 */
#include "viewer_gl/objects/sphere_point_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/draw_masks.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"

namespace {

// Serves twice: as ambient and diffuse it leaves emission as the material's own colour, and as
// emission it ends the glow after drawing.
const GLfloat kNoColour[4] = {0, 0, 0, 0};

// The parent surface and draw mask of a node-based object.  Returns 1 to
// draw, 0 when nothing is to be drawn, -1 on failure.
int node_mask(const char *FuncName, PLIV_SphereDO *SDO, PLIV_SurfaceViewer *sv, PLIV_SurfaceObject **parent,
              unsigned char **mask, int *cross_node) {
  if (SDO->Parent_idcode_str == nullptr) {
    PLIV_SL_Err("Object's parent idcode_str not specified.");
    return -1;
  }
  *parent = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(SDO->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv));
  if (*parent == nullptr) {
    PLIV_SL_Err("Object's parent surface not found.");
    return -1;
  }
  // The mask passes to the caller, who frees it whatever the result; both callers do so even after
  // a failure.
  const int n = PLIV_ProcessDODrawMask(sv, *parent, mask, cross_node);
  return n < 0 ? -1 : (n == 0 ? 0 : 1);
}

bool node_drawn(const PLIV_SurfaceObject *parent, const unsigned char *mask, int cross_node, int n) {
  if (n < 0 || n >= parent->N_Node) return false;
  // A cross node of 0 or more overrides the mask: with cross_node 7, node 7 alone is drawn.
  // Otherwise a null mask lets every node of the parent through.
  if (cross_node >= 0) return n == cross_node;
  return mask == nullptr || mask[n] != 0;
}

void set_style(void *quadric, int style) {
  auto *q = static_cast<GLUquadric *>(quadric);
  gluQuadricDrawStyle(q, static_cast<GLenum>(style));
  // Smooth normals are made for filled spheres alone; the other styles get none.
  gluQuadricNormals(q, style == GLU_FILL ? GLU_SMOOTH : GLU_NONE);
}

}  // namespace

bool PLIV_DrawSphereDO(PLIV_SphereDO *SDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawSphereDO";
  if (SDO == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  if (sv != nullptr && sv->DO_PickMode) {
    PLIV_S_Warn("Function not ready for picking mode, should be fixed");
    return true;
  }
  PLIV_SurfaceObject *parent = nullptr;
  unsigned char *mask = nullptr;
  int cross_node = -1;
  if (SDO->NodeBased) {
    const int r = node_mask(FuncName, SDO, sv, &parent, &mask, &cross_node);
    // Nothing to draw counts as success, so 0 returns true and -1 returns false.
    if (r <= 0) {
      std::free(mask);
      return r == 0;
    }
    if (parent->NodeList == nullptr || SDO->NodeID == nullptr) {
      std::free(mask);
      return true;
    }
  } else if (SDO->cxyz == nullptr && SDO->N_n > 0) {
    return true;
  }
  // Without a quadric (none was made) there is nothing to draw spheres with.
  if (SDO->quadric == nullptr) {
    std::free(mask);
    PLIV_S_Err("Sphere object has no quadric");
    return false;
  }
  GLfloat line_width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &line_width);
  glLineWidth(SDO->LineWidth);
  // A shared colour is set once here; with colv the loop sets it for each sphere. The style below
  // is handled the same way through stv.
  if (SDO->colv == nullptr) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kNoColour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, SDO->DefaultCol);
  }
  if (SDO->stv == nullptr) set_style(SDO->quadric, SDO->DefaultStyle);
  for (int i = 0; i < SDO->N_n; ++i) {
    float rad = SDO->DefaultRad;
    if (SDO->colv != nullptr) {
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kNoColour);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &SDO->colv[4 * i]);
    }
    if (SDO->radv != nullptr) rad = SDO->radv[i];
    if (SDO->stv != nullptr) set_style(SDO->quadric, SDO->stv[i]);
    const float *c = nullptr;
    if (SDO->NodeBased) {
      const int n = SDO->NodeID[i];
      // Skipped before the matrix is pushed, so pushes and pops stay paired.
      if (!node_drawn(parent, mask, cross_node, n)) continue;
      // Nodes lie NodeDim floats apart; the index is widened first so that the product is not
      // computed in int.
      c = &parent->NodeList[static_cast<size_t>(n) * parent->NodeDim];
    } else {
      c = &SDO->cxyz[3 * i];
    }
    // Without the push and pop each translation would add to the one before, and spheres would
    // drift from their centres.
    glPushMatrix();
    glTranslatef(c[0], c[1], c[2]);
    gluSphere(static_cast<GLUquadric *>(SDO->quadric), rad, SDO->Slices, SDO->Stacks);
    glPopMatrix();
  }
  // Otherwise whatever is drawn next with lighting could glow in the last sphere's colour.
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kNoColour);
  glLineWidth(line_width);
  std::free(mask);
  return true;
}

bool PLIV_DrawPointDO(PLIV_SphereDO *SDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawPointDO";
  if (SDO == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  if (sv != nullptr && sv->DO_PickMode) {
    PLIV_S_Warn("Function not ready for picking mode, should be fixed");
    return true;
  }
  unsigned char *mask = nullptr;
  if (SDO->NodeBased) {
    PLIV_SurfaceObject *parent = nullptr;
    int cross_node = -1;
    const int r = node_mask(FuncName, SDO, sv, &parent, &mask, &cross_node);
    // The mask itself is not used for points, just the result: a missing parent gives false, a
    // parent with nothing to draw gives true.
    std::free(mask);
    if (r <= 0) return r == 0;
  }
  // Points are drawn at their own coordinates only.
  if (SDO->cxyz == nullptr || SDO->N_n <= 0) return true;
  if (SDO->colv == nullptr) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kNoColour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, SDO->DefaultCol);
  }
  // Saved as a float, not with the integer query: that would round a fractional size in force, not restore it.
  GLfloat point_size = 1.0f;
  glGetFloatv(GL_POINT_SIZE, &point_size);
  if (SDO->radv != nullptr) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kNoColour);
    for (int i = 0; i < SDO->N_n; ++i) {
      if (SDO->colv != nullptr) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &SDO->colv[4 * i]);
      // GL does not accept a size change between glBegin and glEnd, so each point has its own
      // pair. A negative size is an error in GL, hence the absolute value: -3 draws at size 3.
      glPointSize(std::fabs(SDO->radv[i]));
      glBegin(GL_POINTS);
      glVertex3fv(&SDO->cxyz[3 * i]);
      glEnd();
    }
  } else {
    glPointSize(SDO->DefaultRad);
    // With one size for all, a single array call draws every point. The two pushes save the array
    // state and the lighting state, including the colour-material switch, so the pops undo the
    // changes made for this call.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glPushAttrib(GL_LIGHTING_BIT);
    if (SDO->colv != nullptr) {
      glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
      glEnable(GL_COLOR_MATERIAL);
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0, SDO->colv);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, SDO->cxyz);
    glDrawArrays(GL_POINTS, 0, SDO->N_n);
    glPopAttrib();
    glPopClientAttrib();
  }
  // Still needed after the pop, which brings back the emission in force at the push: DefaultCol
  // when there is no colv.
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kNoColour);
  glPointSize(point_size);
  return true;
}
