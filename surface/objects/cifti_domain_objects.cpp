/*
 * Manages an object made of several sub-domains and answers centre and range queries for it.
 * Sub-domains are stored as identifier strings and looked up through installed callbacks at each
 * use, so the object never owns or points to the surfaces and volumes themselves. Queries gather
 * the answers of the sub-domains that can be found and skip the others. They are reached through
 * the kind query table once the install function has run.
 */
#include "surface/objects/cifti_domain_objects.h"

#include <cstdlib>
#include <cstring>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/volume_objects.h"

PLIV_CIFTI_DO *PLIV_CreateCIFTIObject(const char *Label) {
  static const char FuncName[] = {"PLIV_CreateCIFTIObject"};
  auto *CO = static_cast<PLIV_CIFTI_DO *>(calloc(1, sizeof(PLIV_CIFTI_DO)));
  if (CO) CO->Label = PLIV_copy_string(Label ? Label : "NoLabel");
  if (!CO || !CO->Label) {
    PLR_Crit("Failed to allocate");
    free(CO);
    return nullptr;
  }
  CO->do_type = CDOM_type;
  // The code is computed from the label, so two objects with the same label get the same
  // identifier.
  CO->idcode_str = UNIQ_hashcode(CO->Label);
  // A failure is reported but the object is still returned, so callers cannot take Saux for
  // granted.
  if (!PLIV_object_upcalls().cifti.add_saux(CO)) PLR_Err("Failed to add CIFTI Saux");
  return CO;
}

// Returns null so that a caller can clear its pointer in the same statement: CO =
// PLIV_FreeCIFTIObject(CO).
PLIV_CIFTI_DO *PLIV_FreeCIFTIObject(PLIV_CIFTI_DO *CO) {
  static const char FuncName[] = {"PLIV_FreeCIFTIObject"};
  if (!CO) return nullptr;
  if (CO->Saux) {
    // Only the installed FreeSaux knows how Saux was built; without one it is reported and left
    // alone.
    if (CO->FreeSaux)
      CO->FreeSaux(CO->Saux);
    else
      PLR_Err("You're leaky, you're leaky");
  }
  free(CO->idcode_str);
  free(CO->Label);
  if (CO->subdoms_id) {
    for (int i = 0; i < CO->N_subdoms; ++i) free(CO->subdoms_id[i]);
    free(CO->subdoms_id);
  }
  free(CO);
  return nullptr;
}

bool PLIV_CIFTI_DO_AddSubdom(PLIV_CIFTI_DO *CO, const char *idcode) {
  if (!CO || !idcode) return false;
  char *copy = PLIV_copy_string(idcode);
  auto **grown = static_cast<char **>(realloc(CO->subdoms_id, sizeof(char *) * (size_t)(CO->N_subdoms + 1)));
  if (!copy || !grown) {
    free(copy);
    // When only the string copy failed, realloc may already have moved the array, so the new
    // pointer must be kept. N_subdoms is unchanged, and the extra slot is simply not used.
    if (grown) CO->subdoms_id = grown;
    return false;
  }
  CO->subdoms_id = grown;
  CO->subdoms_id[CO->N_subdoms++] = copy;
  return true;
}

void *PLIV_CIFTI_subdom_ado(const PLIV_CIFTI_DO *CO, int i) {
  // Null covers a bad index as well as an identifier that find_object cannot resolve, so callers
  // test the result rather than rely on N_subdoms.
  if (!CO || i < 0 || i >= CO->N_subdoms || !CO->subdoms_id || !CO->subdoms_id[i]) return nullptr;
  return PLIV_object_upcalls().cifti.find_object(CO->subdoms_id[i]);
}

float *PLIV_CIFTI_DO_XYZ_Range(const PLIV_CIFTI_DO *CO, float *mM) {
  static const char FuncName[] = {"PLIV_CIFTI_DO_XYZ_Range"};
  // Callers that pass no buffer share ten static ones in turn: a result lasts through the next
  // nine such calls, and the tenth overwrites it.
  static float ring[10][6];
  static int which = 0;
  if (!mM) {
    which = (which + 1) % 10;
    mM = ring[which];
  }
  // This default box is the answer for a null object or when no sub-domain can be found.
  for (int k = 0; k < 3; ++k) {
    mM[2 * k] = -20.0f;
    mM[2 * k + 1] = 20.0f;
  }
  if (!CO) return mM;
  bool first = true;
  for (int i = 0; i < CO->N_subdoms; ++i) {
    void *ado = PLIV_CIFTI_subdom_ado(CO, i);
    if (!ado) continue;
    float r[6] = {-20, 20, -20, 20, -20, 20};
    // The kind is read through a bare int pointer, which works only while every displayable object
    // has its kind as first field.
    int kind = *static_cast<const int *>(ado);
    if (kind == VO_type)
      PLIV_VO_XYZ_Range(static_cast<const PLIV_VolumeObject *>(ado), r);
    else if (kind == SO_type)
      PLIV_SDO_XYZ_Range(static_cast<const PLIV_SurfaceObject *>(ado), r);
    else
      PLR_Warn("Not ready for %d in CIFTI", kind);
    // The first sub-domain found replaces the default box instead of widening it; otherwise a
    // range of 5 to 10 would come out as -20 to 20. Later ones extend it: -70 to 0 joined with 2
    // to 68 gives -70 to 68.
    for (int k = 0; k < 3; ++k) {
      if (first || r[2 * k] < mM[2 * k]) mM[2 * k] = r[2 * k];
      if (first || r[2 * k + 1] > mM[2 * k + 1]) mM[2 * k + 1] = r[2 * k + 1];
    }
    first = false;
  }
  return mM;
}

namespace {

// The mean of the centres of the surface and volume sub-domains; the others are reported and left out of the
// count as well as the sum, so that they do not pull the centre towards the origin.
float *cifti_centre(const void *ado, float *cen) {
  static const char FuncName[] = {"PLIV_ADO_Center"};
  const auto *CO = static_cast<const PLIV_CIFTI_DO *>(ado);
  float sum[3] = {0, 0, 0};
  int counted = 0;
  for (int i = 0; i < CO->N_subdoms; ++i) {
    const void *sub = PLIV_CIFTI_subdom_ado(CO, i);
    if (!sub) continue;
    const int sk = *static_cast<const int *>(sub);
    // Sub-domains of this same kind are refused, so the PLIV_ADO_Center call below cannot lead
    // back into this function.
    if (sk == SO_type || sk == VO_type) {
      float c[3];
      PLIV_ADO_Center(sub, c);
      for (int k = 0; k < 3; ++k) sum[k] += c[k];
      ++counted;
    } else if (sk == CDOM_type) {
      PLR_Err("This should not happen. If it does, consider recursion problems");
    } else {
      PLR_Err("No support for subtype %d", sk);
    }
  }
  // Each counted sub-domain weighs the same whatever its size: centres at x = -30 and x = 34 give
  // 2. With none counted, cen keeps what the caller put in it.
  if (counted > 0)
    for (int k = 0; k < 3; ++k) cen[k] = sum[k] / static_cast<float>(counted);
  return cen;
}
float *cifti_range(const void *ado, float *mM) {
  return PLIV_CIFTI_DO_XYZ_Range(static_cast<const PLIV_CIFTI_DO *>(ado), mM);
}
char *cifti_info(const void *, int) {
  static const char FuncName[] = {"PLIV_ADO_Info"};
  PLR_Err("Have not written PLIV_CIFTI_Info yet");
  return PLIV_copy_string("Have not written PLIV_CIFTI_Info yet");
}

}  // namespace

void PLIV_install_cifti_domain_queries(void) {
  // The current table is copied and only this kind's entries are changed, so queries installed for
  // other kinds remain.
  PLIV_KindQueryTable t = PLIV_kind_query_table();
  t.kind[CDOM_type].center = cifti_centre;
  t.kind[CDOM_type].range = cifti_range;
  t.kind[CDOM_type].info = cifti_info;
  PLIV_install_kind_query_table(t);
}
