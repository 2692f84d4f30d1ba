/*
 * Creates and releases the markup object record, and registers its release function in the object
 * upcall table during static initialisation, so surface code can free such objects through the
 * table. Creation fills a zeroed record step by step and hands it to the same release function if
 * a step fails.
 */
#include "surface/objects/markup_objects.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_object.h"

namespace {

// Markup objects exist only when this file is linked in, so the surface
// release finds this releaser whenever a surface can hold one.
struct InstallNidoReleaser {
  InstallNidoReleaser() {
    // The current table is read, changed in one slot and put back, so handlers installed earlier
    // by others are kept.
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    u.release.nido = PLIV_free_NIDO;
    PLIV_install_object_upcalls(u);
  }
} install_nido_releaser;

// Texts of vectors written into attributes are kept below this length.
constexpr size_t kVectorTextLimit = 350;

}  // namespace

PLIV_NIDO *PLIV_Alloc_NIDO(const char *idcode, const char *Label, const char *Parent_idcode) {
  static const char FuncName[] = {"PLIV_Alloc_NIDO"};
  auto *nido = static_cast<PLIV_NIDO *>(calloc(1, sizeof(PLIV_NIDO)));
  if (!nido) {
    fprintf(stderr, "Error %s: Failed to allocate for nido\n", FuncName);
    return nullptr;
  }
  nido->Label = PLIV_copy_string(Label ? Label : "nuda");
  // The label must be set first, because the hash is taken from it when no idcode is given.
  nido->idcode_str = idcode ? PLIV_copy_string(idcode) : UNIQ_hashcode(nido->Label);
  nido->ngr = NI_new_group_element();
  if (!nido->Label || !nido->idcode_str || !nido->ngr) {
    fprintf(stderr, "Error %s: Failed to allocate for nido\n", FuncName);
    // Works on a half-built record because calloc left the unset fields null.
    PLIV_free_NIDO(nido);
    return nullptr;
  }
  NI_rename_group(nido->ngr, "nido_head");
  nido->do_type = 19;
  NI_set_attribute(nido->ngr, "Parent_idcode_str", Parent_idcode ? Parent_idcode : "");
  NI_set_attribute(nido->ngr, "default_font", "helvetica_18");
  std::string colour;
  char one[64];
  for (float v : {1.0f, 0.3f, 1.0f, 1.0f}) {
    // Each value prints as nine characters, a space and eight more, so the four make 36, well
    // below the limit of 350.
    snprintf(one, sizeof one, " %f", static_cast<double>(v));
    colour += one;
  }
  if (colour.size() >= kVectorTextLimit) fprintf(stderr, "*+ WARNING: Too long a vector, might get truncated\n");
  NI_set_attribute(nido->ngr, "default_color", colour.c_str());
  return nido;
}

void PLIV_free_NIDO(PLIV_NIDO *nido) {
  if (!nido) return;
  if (nido->ngr) NI_free_element(nido->ngr);
  free(nido->idcode_str);
  free(nido->Label);
  free(nido);
}
