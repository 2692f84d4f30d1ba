/*
 * Frees a colour map piece by piece and the record last. N_Col gives the length of both M and
 * cname, so it must still match what was allocated.
 */
#include "surface/colour/colour_map_record.h"

#include <cstdlib>

#include "surface/log/arrays_2d.h"
#include "surface/objects/surface_object.h"

void PLIV_Free_ColorMap(PLIV_COLOR_MAP *SM) {
  if (SM == nullptr) return;
  std::free(SM->Name);
  if (SM->M != nullptr) PLIV_free2D(SM->M, SM->N_Col);
  if (SM->cname != nullptr) {
    for (int i = 0; i < SM->N_Col; ++i) std::free(SM->cname[i]);
    std::free(SM->cname);
  }
  std::free(SM->frac);
  if (SM->bar_SO != nullptr) (void)PLIV_Free_Surface_Object(SM->bar_SO);
  std::free(SM->idvec);
  (void)PLIV_DestroyCmapHash(SM);
  std::free(SM);
}
