/*
 * Describes in-memory surfaces as if they had been named on a command line: it fills an argument
 * record with one input entry per surface, has PLIV_IO_args_2_spec make the surface list from it,
 * then frees the record.
 */
#include "surface/link/received_surface_list.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/parsed_names.h"
#include "surface/link/surface_io_args.h"
#include "surface/link/surface_list_from_args.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"

PLIV_SurfSpecFile *PLIV_SOGroup_2_Spec(PLIV_SurfaceObject **SOv, int n, int *N_Spec) {
  static const char FuncName[] = {"PLIV_SOGroup_2_Spec"};
  *N_Spec = 0;
  if (SOv == nullptr || n < 1) return nullptr;
  // Checked before the loop writes one slot per surface into the argument record's arrays; a count
  // equal to the limit passes.
  if (n > PLIV_MAX_SURF_ON_COMMAND) {
    PLIV_S_Err("Too many surfaces (%d) for one surface list", n);
    return nullptr;
  }
  PLIV_GenericArgParse *ps = PLIV_CreateGenericArgParse("-i;");
  if (ps == nullptr) return nullptr;
  ps->check_files = 0;
  for (int j = 0; j < n; ++j) {
    const PLIV_SurfaceObject *SO = SOv[j];
    if (SO != nullptr && SO->Label != nullptr) {
      ps->i_surfnames[j] = PLIV_copy_string(SO->Label);
    } else {
      char name[32];
      // The newline is part of the placeholder name. A null pointer in SOv gets such a name too,
      // so entry j keeps matching SOv[j].
      std::snprintf(name, sizeof name, "s_%d\n", j);
      ps->i_surfnames[j] = PLIV_copy_string(name);
    }
    if (SO != nullptr && SO->State != nullptr) ps->i_states[j] = PLIV_copy_string(SO->State);
    if (SO != nullptr && SO->Group != nullptr) ps->i_groups[j] = PLIV_copy_string(SO->Group);
    ps->i_types[j] = PLIV_TYPE_NOT_SPECIFIED;
    ps->i_formats[j] = PLIV_FORMAT_NOT_SPECIFIED;
    ps->N_i_surfnames = j + 1;
  }
  PLIV_SurfSpecFile *spec = PLIV_IO_args_2_spec(ps, N_Spec);
  if (*N_Spec != 1) PLIV_S_Err("Expecting one spec struct here!\nTrouble might befall you ahead.");
  PLIV_FreeGenericArgParse(ps);
  return spec;
}
