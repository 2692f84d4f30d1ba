/*
 * Keeps the installed source of object variants and puts questions to it, turning a null object or
 * a null answer into the empty text.
 */
#include "viewer/objects/object_variants.h"

#include "runtime/upcall_defaults.h"

namespace {

const char *no_variant(const void *) { return nullptr; }

constexpr PLIV_ObjectVariantHooks kHeadlessVariants = {no_variant};
// Starting from the headless record makes queries valid before anything is installed.
PLIV_ObjectVariantHooks g_variants = kHeadlessVariants;

}  // namespace

const PLIV_ObjectVariantHooks &PLIV_object_variant_hooks(void) { return g_variants; }

void PLIV_install_object_variant_hooks(const PLIV_ObjectVariantHooks &hooks) {
  g_variants = ORNU_with_defaults(hooks, kHeadlessVariants);
}

const char *PLIV_ADO_variant(const void *ado) {
  const char *v = ado ? g_variants.ado_variant(ado) : nullptr;
  return v ? v : "";
}
