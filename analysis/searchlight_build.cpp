/*
 * Parses a neighbourhood text and hands its sizes, with the voxel sizes, to the matching mask
 * builder.
 */
#include "analysis/searchlight_build.h"

#include "analysis/searchlight.h"

KDX_CLUSTER *THD_searchlight_parse(const char *text, char *msg, int msize, float dx, float dy, float dz) {
  THD_searchlight_shape shape{};
  // On refusal msg already holds the parser's reason; after a successful parse it is empty, even
  // if a builder then returns null.
  if (THD_searchlight_parse_shape(text, msg, msize, &shape) != 0) return nullptr;
  switch (shape.kind) {
    case SEARCHLIGHT_SPHERE:
      return KDX_sorted_ball_mask(dx, dy, dz, shape.a);
    case SEARCHLIGHT_RECT:
      return KDX_box_mask(dx, dy, dz, shape.a, shape.b, shape.c);
    case SEARCHLIGHT_RHDD:
      return KDX_rhombic_dodecahedron_mask(dx, dy, dz, shape.a);
    case SEARCHLIGHT_TOHD:
      return KDX_truncated_octahedron_mask(dx, dy, dz, shape.a);
    default:
      return nullptr;
  }
}
