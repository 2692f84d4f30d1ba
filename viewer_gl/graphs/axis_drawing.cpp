/*
 * Draws an axis object in OpenGL immediate mode, either as three lines through a centre or as box
 * edges with ticks and numbers. For a box, the corners are projected to the screen, the edges are
 * sorted from that projection, and the viewer's mode then decides how many are drawn and which are
 * labelled. Colour comes from material emission, with ambient and diffuse zeroed, so each routine
 * sets its material before its vertices and clears the emission afterwards.
 */
#include "viewer_gl/graphs/axis_drawing.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer_gl/render/screen_coords.h"

namespace {

const GLfloat kZero[4] = {0, 0, 0, 0};

const float *axis_colour(const PLIV_Axis *Ax, int axis) {
  return axis == 0 ? Ax->XColor : axis == 1 ? Ax->YColor : Ax->ZColor;
}

}  // namespace

std::vector<PLIV_AxisSegment> PLIV_SortedAxisSegmentList(PLIV_SurfaceViewer *sv, const PLIV_Axis *Ax, int code) {
  double corners[24] = {0}, screen[24] = {0};
  int quad[8] = {0};
  if (Ax != nullptr) PLIV_AxisBoxCorners(Ax, corners);
  // Only the box style is projected; for other styles or a null axis the screen arrays stay zero.
  if (Ax != nullptr && Ax->Style == 1) PLIV_World2ScreenCoords(sv, 8, corners, screen, quad, false, true);
  // The near point of the line of sight through the window's middle, as
  // the viewer's last redraw found it.
  const double *near_pt = sv ? sv->ScrCenterNear : corners;
  return PLIV_AxisSegments(Ax, screen, quad, near_pt, sv ? sv->WindHeight : 0, code);
}

bool PLIV_AxisText(const PLIV_AxisSegment *seg, const double P[3]) {
  static const GLfloat label[4] = {1, 1, 1, 0};
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
  // The raster position captures the lit colour at the moment it is set, so the emission has to be
  // in place before glRasterPos3d.
  glMaterialfv(GL_FRONT, GL_EMISSION, label);
  glRasterPos3d(P[0], P[1], P[2]);
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (valid) {
    glColor3f(1, 1, 1);
    char txt[64];
    // Prints only the coordinate along the edge's own axis: for axis 1, P = (10, -20.26, 5) gives
    // "-20.3". An axis outside 0..2 falls back to the first coordinate.
    std::snprintf(txt, sizeof txt, "%.1f", P[seg->axis >= 0 && seg->axis < 3 ? seg->axis : 0]);
    for (const char *c = txt; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, *c);
  }
  glMaterialfv(GL_FRONT, GL_EMISSION, kZero);
  return true;
}

bool PLIV_DrawLineAxis(const PLIV_AxisSegment *seg, const PLIV_Axis *Ax, bool label) {
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
  if (seg->axis >= 0 && seg->axis <= 2) glMaterialfv(GL_FRONT, GL_EMISSION, axis_colour(Ax, seg->axis));
  glBegin(GL_LINES);
  glVertex3dv(seg->P0);
  glVertex3dv(seg->P1);
  const double L = std::sqrt((seg->P1[0] - seg->P0[0]) * (seg->P1[0] - seg->P0[0]) +
                             (seg->P1[1] - seg->P0[1]) * (seg->P1[1] - seg->P0[1]) +
                             (seg->P1[2] - seg->P0[2]) * (seg->P1[2] - seg->P0[2]));
  double u[3] = {0, 0, 0};
  // A zero-length edge keeps a zero direction, which avoids dividing by zero.
  if (L > 0)
    for (int k = 0; k < 3; ++k) u[k] = (seg->P1[k] - seg->P0[k]) / L;
  int n = 0;
  double major_start = 0;
  // Minor ticks go first and major ticks second; the major pass also leaves the interval count and
  // start offset that the labels use below.
  for (int pass = 0; pass < 2; ++pass) {
    const double t = pass == 0 ? Ax->MinorSpacing : Ax->MajorSpacing;
    const double z = pass == 0 ? Ax->MinorSize : Ax->MajorSize;
    double start = 0;
    const std::vector<double> at = PLIV_AxisTickOffsets(seg->P0, L, t, &start);
    for (double off : at) {
      double Q[3];
      for (int k = 0; k < 3; ++k) Q[k] = seg->P0[k] + off * u[k];
      for (const double *d : {seg->tick_dir1, seg->tick_dir2}) {
        // Cross ticks are centred on the edge, so a size of 4 reaches 2 to either side; otherwise
        // the full 4 extends one way.
        if (Ax->CrossTicks) {
          glVertex3d(Q[0] - z / 2 * d[0], Q[1] - z / 2 * d[1], Q[2] - z / 2 * d[2]);
          glVertex3d(Q[0] + z / 2 * d[0], Q[1] + z / 2 * d[1], Q[2] + z / 2 * d[2]);
        } else {
          glVertex3dv(Q);
          glVertex3d(Q[0] + z * d[0], Q[1] + z * d[1], Q[2] + z * d[2]);
        }
      }
    }
    if (pass == 1) {
      // Five major ticks make four intervals; an empty list gives -1, which suppresses the labels.
      n = static_cast<int>(at.size()) - 1;
      major_start = start;
    }
  }
  glEnd();
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kZero);
  // Labels; an edge of one major tick has no step between labels.
  if (label && L > 0 && L > Ax->MajorSpacing && n > 0) {
    const double e = Ax->MajorSize;
    // Labels are thinned by the screen distance gathered since the last one. With a delta of (200,
    // 0) and n = 10 the step is 20, and the sum passes 45 after three steps, so ticks 3, 6 and 9
    // are labelled.
    const double step[2] = {std::fabs(seg->screen_delta[0]) / n, std::fabs(seg->screen_delta[1]) / n};
    bool now = step[0] > 45 || step[1] > 15;
    double a[2] = {now ? 0 : step[0], now ? 0 : step[1]};
    // Counting from 1 with a strict limit leaves the first major tick unlabelled, as well as any
    // tick at the full length: spacing 10 on a length of 50 considers k = 1 to 4.
    for (int k = 1; k * Ax->MajorSpacing < L; ++k) {
      if (now) {
        double P[3];
        for (int c = 0; c < 3; ++c) P[c] = seg->P0[c] + (major_start + k * Ax->MajorSpacing) * u[c] + e * seg->label_dir[c];
        PLIV_AxisText(seg, P);
      }
      a[0] += step[0], a[1] += step[1];
      now = a[0] > 45 || a[1] > 15;
      if (now) a[0] = a[1] = 0;
    }
  }
  return true;
}

bool PLIV_DrawAxis(PLIV_Axis *Ax, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawAxis";
  // The pick pass returns before the null check, so even a null axis counts as success there.
  if (sv != nullptr && sv->DO_PickMode) return true;
  if (Ax == nullptr) {
    PLIV_SL_Err("Null Axis!");
    return false;
  }
  if (Ax->Stipple != 0 && Ax->Stipple != 1) {
    std::fprintf(stderr, "Error PLIV_DrawAxis: Unrecognized Stipple option\n");
    return false;
  }
  glLineWidth(Ax->LineWidth);
  if (Ax->Stipple == 1) {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x00FF);
  }
  bool ok = true;
  if (Ax->Style == 0) {
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
    const float *C = Ax->Center, *S = Ax->HalfLength;
    for (int a = 0; a < 3; ++a) {
      glMaterialfv(GL_FRONT, GL_EMISSION, axis_colour(Ax, a));
      float p0[3] = {C[0], C[1], C[2]}, p1[3] = {C[0], C[1], C[2]};
      p0[a] -= S[a];
      p1[a] += S[a];
      glBegin(GL_LINES);
      glVertex3fv(p0);
      glVertex3fv(p1);
      glEnd();
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kZero);
  } else if (Ax->Style == 1) {
    const std::vector<PLIV_AxisSegment> segs = PLIV_SortedAxisSegmentList(sv, Ax, 3);
    const int mode = sv ? sv->ShowWorldAxis : 3;
    // Modes 1 and 2 draw the first three sorted edges and other modes draw them all; without a
    // viewer, mode 3 gives every edge and no labels.
    const int N = mode == 1 || mode == 2 ? 3 : static_cast<int>(segs.size());
    bool flags[3] = {false, false, false};
    if (mode == 2 || mode == 4) {
      // The edge list holds records by value, so no entry can be missing: only a short list is refused.
      if (segs.size() < 3) {
        PLIV_S_Err("Unexpected i = %d\n", static_cast<int>(segs.size()));
        ok = false;
      } else {
        const PLIV_AxisSegment *three[3] = {&segs[0], &segs[1], &segs[2]};
        PLIV_AxisLabelFlags(three, flags);
      }
    }
    // The size test is still needed because mode 1 sets N to 3 without checking the list's length.
    for (int i = 0; ok && i < N && i < static_cast<int>(segs.size()); ++i) {
      if (segs[i].axis > 2) {
        PLIV_S_Err("Major bobo.");
        ok = false;
        break;
      }
      PLIV_DrawLineAxis(&segs[i], Ax, i < 3 && flags[i]);
    }
  } else {
    PLIV_S_Err("Should not be here.");
    ok = false;
  }
  // A failure after the line style was set leaves stippling on.
  if (ok && Ax->Stipple == 1) glDisable(GL_LINE_STIPPLE);
  return ok;
}

// Sums the glyph advances, stopping at the terminator even when end lies beyond it. The unsigned
// cast keeps bytes above 127 from becoming negative character codes.
int PLIV_BitmapTextWidth(void *font, const char *txt, const char *end) {
  if (txt == nullptr || font == nullptr) return 0;
  int w = 0;
  for (const char *c = txt; *c && (end == nullptr || c < end); ++c) w += glutBitmapWidth(font, static_cast<unsigned char>(*c));
  return w;
}
