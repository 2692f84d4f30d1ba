/*
 * Finds the texture element bound to a surface, makes sure its image is loaded, and sets up GL so
 * that the next faces are covered by it. The GL texture's name is kept as text in the element
 * itself, so later draws bind the existing texture and skip the upload. Switching off clears the
 * enables alone; the binding, environment and generation modes stay until the caller pops its
 * attributes.
 */
#include "viewer_gl/surfaces/mesh_texture.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "viewer/graphs/markup_elements.h"
#include "viewer/graphs/node_objects.h"
#include "viewer/objects/display_objects.h"

int PLIV_mesh_texture_on(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = "PLIV_DrawMesh";
  NI_element *nel = PLIV_SO_NIDO_Node_Texture(SO, PLIVg_DOv, PLIVg_N_DOv);
  if (nel == nullptr) return PLIV_TEXTURE_NONE;
  // An image marked "fail" is not tried again, one marked "read" is used as it is, and any other
  // status leads to a load.
  const char *st = NI_get_attribute(nel, "read_status");
  if (st != nullptr && std::strcmp(st, "fail") == 0) return PLIV_TEXTURE_FAILED;
  if ((st == nullptr || std::strcmp(st, "read") != 0) && !PLIV_LoadImageNIDOnel(nel)) return PLIV_TEXTURE_FAILED;
  int box[2] = {0, 0};
  // The box never reaches past the pixels read.
  if (!PLIV_NIDO_BoxSize(nel, box, 2, FuncName) || !PLIV_NIDO_BoxFitsPixels(nel, box, FuncName))
    return PLIV_TEXTURE_FAILED;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = 0;
  const char *tn = NI_get_attribute(nel, "texName");
  if (tn != nullptr) name = static_cast<GLuint>(std::strtoul(tn, nullptr, 10));
  // Uploaded when the texture is new: the pixels change only when the
  // element is read again.
  const bool fresh = tn == nullptr || !glIsTexture(name);
  if (fresh) {
    glGenTextures(1, &name);
    char t[32];
    std::snprintf(t, sizeof t, "%d", static_cast<int>(name));
    NI_set_attribute(nel, "texName", t);
  }
  glBindTexture(GL_TEXTURE_2D, name);
  if (fresh) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and not applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, box[0], box[1], 0, GL_RGBA, GL_UNSIGNED_BYTE, nel->vec[0]);
  }
  glPopClientAttrib();
  // The environment belongs to the texture unit and not to the texture object, so it is set on
  // every draw, not just after an upload.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(PLIV_texture_mix_mode(nel, GL_MODULATE)));
  const GLint gen = PLIV_texture_coord_gen(nel);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, gen);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, gen);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glEnable(GL_TEXTURE_2D);
  return PLIV_TEXTURE_ON;
}

void PLIV_mesh_texture_off(void) {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_S);
}

// Names are compared exactly, so "Decal" gives the default mode.
int PLIV_texture_mix_mode(const NI_element *nel, int default_mode) {
  const char *m = nel ? NI_get_attribute(nel, "mix_mode") : nullptr;
  if (m == nullptr) return default_mode;
  if (!std::strcmp(m, "decal")) return GL_DECAL;
  if (!std::strcmp(m, "blend")) return GL_BLEND;
  if (!std::strcmp(m, "replace")) return GL_REPLACE;
  if (!std::strcmp(m, "modulate")) return GL_MODULATE;
  return default_mode;
}

int PLIV_texture_coord_gen(const NI_element *nel) {
  const char *m = nel ? NI_get_attribute(nel, "coord_gen") : nullptr;
  if (m != nullptr && !std::strcmp(m, "object")) return GL_OBJECT_LINEAR;
  if (m != nullptr && !std::strcmp(m, "eye")) return GL_EYE_LINEAR;
  return GL_SPHERE_MAP;
}
