// The image texture a markup object bound to a surface lays over the mesh:
// loaded into the element once, uploaded to a GL texture when it is new,
// mixed with the node colours and mapped by generated coordinates.
#pragma once

#include "markup/ni_element.h"
#include "surface/objects/surface_object.h"

// What the texture step decided.
enum { PLIV_TEXTURE_FAILED = -1, PLIV_TEXTURE_NONE = 0, PLIV_TEXTURE_ON = 1 };

// Binds and enables SO's texture for the faces drawn next (texture 2-D and
// generated S and T coordinates enabled; the caller's attribute stack puts
// them back).  NONE without a texture element; FAILED, after the element's
// message, when its image could not be read or its box does not fit the
// pixels: the surface is then not drawn.
int PLIV_mesh_texture_on(PLIV_SurfaceObject *SO);
// Disables what PLIV_mesh_texture_on enabled.
void PLIV_mesh_texture_off(void);

// The GL constants of an element's "mix_mode" (decal, blend, replace or
// modulate; default_mode otherwise) and "coord_gen" (object, eye, else the
// sphere map).
int PLIV_texture_mix_mode(const NI_element *nel, int default_mode);
int PLIV_texture_coord_gen(const NI_element *nel);
