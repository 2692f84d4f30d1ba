/*
 * Computes the boxes, points and squares that the clipping planes are placed and drawn with, and
 * prints two surfaces field by field for comparison. The bounds routines walk the global object
 * list through surface_at, which passes over objects that are not surfaces. The stored square box
 * is read from the shared clipping-plane state, and the scroll step is written to it. Mind the
 * sign of d: the closest-point and projection routines take a plane as a x + b y + c z = d, while
 * PLIV_ClipPlane_AltSquare takes a x + b y + c z + d = 0.
 */
#include "viewer/keys/clip_plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/objects/display_objects.h"

namespace {

// Null stands for no object list or an object of another type. i is not checked, so callers stay
// below PLIVg_N_DOv.
const PLIV_SurfaceObject *surface_at(int i) {
  if (PLIVg_DOv == nullptr || PLIVg_DOv[i].ObjectType != SO_type) return nullptr;
  return static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
}

}  // namespace

void PLIV_ClipPlane_SquareDims(PLIV_SurfaceObject *SO) {
  if (SO == nullptr) return;
  // The box holds min and max in turn for x, y and z, so axis a has its pair at 2a and 2a + 1.
  const float *box = PLIV_clip_planes()->squareBox;
  for (int a = 0; a < 3; ++a) {
    SO->MinDims[a] = box[2 * a];
    SO->MaxDims[a] = box[2 * a + 1];
  }
  SO->aMinDims = std::min({SO->MinDims[0], SO->MinDims[1], SO->MinDims[2]});
  SO->aMaxDims = std::max({SO->MaxDims[0], SO->MaxDims[1], SO->MaxDims[2]});
}

// Joins the boxes of the loaded surfaces into SO, axis by axis. SO's own dimensions are
// overwritten, and lo and hi start inverted so that the first accepted value replaces them.
void PLIV_ClipPlane_InscribeDims(PLIV_SurfaceObject *SO) {
  if (SO == nullptr) return;
  float lo[3] = {1000, 1000, 1000}, hi[3] = {-1000, -1000, -1000};
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    const PLIV_SurfaceObject *o = surface_at(i);
    if (o == nullptr) continue;
    for (int a = 0; a < 3; ++a) {
      // Each side is judged alone: a surface reaching from -80 to 900 still contributes its -80,
      // but not its 900.
      if (o->MaxDims[a] <= 500) hi[a] = std::max(hi[a], o->MaxDims[a]);
      if (o->MinDims[a] >= -500) lo[a] = std::min(lo[a], o->MinDims[a]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    // True when no surface gave a usable range on this axis, or the range has no thickness; that
    // axis alone then falls back to -100..100.
    if (!(lo[a] < hi[a])) {
      lo[a] = -100;
      hi[a] = 100;
    }
    SO->MinDims[a] = lo[a];
    SO->MaxDims[a] = hi[a];
  }
  SO->aMinDims = std::min({lo[0], lo[1], lo[2]});
  SO->aMaxDims = std::max({hi[0], hi[1], hi[2]});
  if (SO->aMaxDims - SO->aMinDims > 1000) {
    SO->aMaxDims = 100;
    SO->aMinDims = -100;
  }
}

void PLIV_ClipPlane_SurfaceBounds(float *m, float *M, float lo[3], float hi[3]) {
  float mm = 1000, MM = -1000, l[3] = {1000, 1000, 1000}, h[3] = {-1000, -1000, -1000};
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    const PLIV_SurfaceObject *o = surface_at(i);
    // Surfaces without nodes or with nodes that are not three-dimensional have no box to count.
    // Unlike PLIV_ClipPlane_InscribeDims, large extents are not left out.
    if (o == nullptr || o->N_Node < 1 || o->NodeDim != 3) continue;
    mm = std::min(mm, o->aMinDims);
    MM = std::max(MM, o->aMaxDims);
    for (int a = 0; a < 3; ++a) {
      l[a] = std::min(l[a], o->MaxDims[a]);
      h[a] = std::max(h[a], o->MaxDims[a]);
    }
  }
  // Still inverted (1000 over -1000) means that no surface counted, so all the bounds become -100
  // and 100.
  if (mm > MM) {
    mm = -100;
    MM = 100;
    for (int a = 0; a < 3; ++a) {
      l[a] = -100;
      h[a] = 100;
    }
  }
  // Each output is optional: a null pointer is skipped.
  if (m != nullptr) *m = mm;
  if (M != nullptr) *M = MM;
  for (int a = 0; a < 3; ++a) {
    if (lo != nullptr) lo[a] = l[a];
    if (hi != nullptr) hi[a] = h[a];
  }
}

// The step is a fortieth of the longest side: a box whose longest side is 200 scrolls by 5. As
// extent starts at 0, an inverted box gives a step of 0, not a negative one.
void PLIV_ClipPlane_ScrollIncFromBox(const float box[6]) {
  float extent = 0;
  for (int a = 0; a < 3; ++a) extent = std::max(extent, box[2 * a + 1] - box[2 * a]);
  PLIV_clip_planes()->scroll_inc = extent / 40;
}

// The point of the plane nearest the origin. Dividing by h, the squared length of the normal, lets
// the normal have any length: (0, 0, 2, 10) gives 10 / 4 * 2 = 5, the point (0, 0, 5). A zero
// normal gives the origin.
void PLIV_PlaneClosestPoint(const float eq[4], float out[3]) {
  const float h = eq[0] * eq[0] + eq[1] * eq[1] + eq[2] * eq[2];
  for (int a = 0; a < 3; ++a) out[a] = h > 0 ? eq[3] / h * eq[a] : 0.0f;
}

// Moves p along the normal until it meets the plane. For (0, 0, 2, 10) and p (1, 2, 3), t is (10 -
// 6) / 4 = 1 and the result (1, 2, 5). A zero normal returns p, and out may be p itself because t
// is computed before the writes.
void PLIV_PlaneProjectPoint(const float eq[4], const float p[3], float out[3]) {
  const float h = eq[0] * eq[0] + eq[1] * eq[1] + eq[2] * eq[2];
  const float t = h > 0 ? (eq[3] - (eq[0] * p[0] + eq[1] * p[1] + eq[2] * p[2])) / h : 0.0f;
  for (int a = 0; a < 3; ++a) out[a] = p[a] + t * eq[a];
}

// out must not be a or b: out[0] is written while the inputs' first elements are still needed. The
// x and y unit vectors in that order give z.
void PLIV_CrossProduct3(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Solves the plane for the axis with the largest coefficient, which keeps the divisor as far from
// 0 as possible. It fails, leaving corners unwritten, only when that coefficient is 0.
bool PLIV_ClipPlane_AltSquare(const float eq[4], float corners[12]) {
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (std::fabs(eq[a]) > std::fabs(eq[axis])) axis = a;
  if (eq[axis] == 0) return false;
  // Shifts the square one unit off the plane: d 20 becomes 19, -20 becomes -19 and 0 becomes 1.
  // With (0, 0, 1, 20) all four corners get z = -19.
  const float d = eq[3] > 0 ? eq[3] - 1 : eq[3] + 1;
  // The two remaining axes in cyclic order: axis 2 gives u = 0 and v = 1.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  // Row by row, not around the edge: the first and last corners are diagonal opposites, so whoever
  // draws an outline must reorder them.
  const float offs[4][2] = {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}};
  for (int c = 0; c < 4; ++c) {
    float *p = corners + 3 * c;
    p[u] = offs[c][0];
    p[v] = offs[c][1];
    // On a x + b y + c z + d = 0.
    p[axis] = -(d + eq[u] * p[u] + eq[v] * p[v]) / eq[axis];
  }
  return true;
}

void PLIV_CompareSurfaceObjects(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b, FILE *out) {
  if (out == nullptr) out = stdout;
  std::fprintf(out, "Beginning surface comparison\n");
  auto text = [](const char *s) { return std::string(s != nullptr ? s : "(null)"); };
  using Field = std::function<std::string(const PLIV_SurfaceObject *)>;
  // %g keeps six significant digits, so values that differ only beyond that print alike.
  auto num = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf);
  };
  auto vec3 = [num](const float *v) { return num(v[0]) + " " + num(v[1]) + " " + num(v[2]); };
  // The rows print in this order, and a further field needs only a row here. Getters read the
  // surface without a null check.
  const std::pair<const char *, Field> fields[] = {
      {"do_type", [num](const PLIV_SurfaceObject *s) { return num(s->do_type); }},
      {"idcode_str", [text](const PLIV_SurfaceObject *s) { return text(s->idcode_str); }},
      {"Label", [text](const PLIV_SurfaceObject *s) { return text(s->Label); }},
      {"Group", [text](const PLIV_SurfaceObject *s) { return text(s->Group); }},
      {"State", [text](const PLIV_SurfaceObject *s) { return text(s->State); }},
      {"N_Node", [num](const PLIV_SurfaceObject *s) { return num(s->N_Node); }},
      {"NodeDim", [num](const PLIV_SurfaceObject *s) { return num(s->NodeDim); }},
      {"EmbedDim", [num](const PLIV_SurfaceObject *s) { return num(s->EmbedDim); }},
      {"N_FaceSet", [num](const PLIV_SurfaceObject *s) { return num(s->N_FaceSet); }},
      {"FaceSetDim", [num](const PLIV_SurfaceObject *s) { return num(s->FaceSetDim); }},
      {"MaxDims", [vec3](const PLIV_SurfaceObject *s) { return vec3(s->MaxDims); }},
      {"MinDims", [vec3](const PLIV_SurfaceObject *s) { return vec3(s->MinDims); }},
      {"aMinDims", [num](const PLIV_SurfaceObject *s) { return num(s->aMinDims); }},
      {"aMaxDims", [num](const PLIV_SurfaceObject *s) { return num(s->aMaxDims); }},
      {"Side", [num](const PLIV_SurfaceObject *s) { return num(s->Side); }},
      {"FileType", [num](const PLIV_SurfaceObject *s) { return num(s->FileType); }},
      {"normdir", [num](const PLIV_SurfaceObject *s) { return num(s->normdir); }},
      {"AnatCorrect", [num](const PLIV_SurfaceObject *s) { return num(s->AnatCorrect); }},
      {"SphereRadius", [num](const PLIV_SurfaceObject *s) { return num(s->SphereRadius); }},
      {"SphereCenter", [vec3](const PLIV_SurfaceObject *s) { return vec3(s->SphereCenter); }},
      {"LocalDomainParent", [text](const PLIV_SurfaceObject *s) { return text(s->LocalDomainParent); }},
      {"LocalDomainParentID", [text](const PLIV_SurfaceObject *s) { return text(s->LocalDomainParentID); }},
      {"Show", [num](const PLIV_SurfaceObject *s) { return num(s->Show); }},
      {"ShowMeshAxis", [num](const PLIV_SurfaceObject *s) { return num(s->ShowMeshAxis); }},
      {"N_Overlays", [num](const PLIV_SurfaceObject *s) { return num(s->N_Overlays); }},
  };
  // Prints each field for both surfaces, equal or not. The getter runs only for a surface that
  // exists, and its temporary string lives until fprintf returns, so c_str() stays valid.
  for (const auto &[name, get] : fields) {
    std::fprintf(out, "%s (1) = %s\n", name, a != nullptr ? get(a).c_str() : "(null)");
    std::fprintf(out, "%s (2) = %s\n", name, b != nullptr ? get(b).c_str() : "(null)");
  }
  std::fprintf(out, "Ending surface comparison\n");
}
