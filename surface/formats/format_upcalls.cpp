/*
 * Holds the one record of callbacks that the surface formats use to reach a viewer, and fills it
 * with stand-alone answers until a viewer installs its own. Installing overwrites the record in
 * place, so references handed out earlier see the new members.
 */
#include "surface/formats/format_upcalls.h"

#include "runtime/upcall_defaults.h"
#include "surface/colour/roi_table_columns.h"
#include "surface/formats/drawn_roi_markup_form.h"

namespace {

// What a run without a viewer does.
const float *no_colour_list(void *, const char *) { return nullptr; }
int answer_no(const char *, int) { return 0; }
bool no_pause_dialog(const char *) { return false; }
bool not_registered(const char *) { return false; }
// The answer 2 counts as no, so an ROI already registered is not replaced.
int do_not_replace(const char *) { return 2; }
bool not_deleted(const char *) { return false; }
const char *no_adoptive_parent(int) { return nullptr; }
void no_common_fields(void) {}

constexpr PLIV_FormatUpcalls kDefaults = {
    .viewer_colour_list = no_colour_list,
    .ask_yes_no = answer_no,
    .pause_for_user = no_pause_dialog,
    .roi_good_colour = PLIV_ROI_good_colour,
    .drawn_roi_display = {.is_registered = not_registered,
                          .ask_replace = do_not_replace,
                          .delete_roi = not_deleted,
                          .adoptive_parent = no_adoptive_parent,
                          .replay_action = PLIV_ReplayDrawnROIStroke},
    .set_clip_plane_verbose = no_common_fields,
};

constinit PLIV_FormatUpcalls record = kDefaults;

}  // namespace

const PLIV_FormatUpcalls &PLIV_format_upcalls(void) { return record; }
const PLIV_FormatUpcalls &PLIV_default_format_upcalls(void) { return kDefaults; }
void PLIV_install_format_upcalls(const PLIV_FormatUpcalls &r) {
  // Defaults go in before the colour hook is passed on, so a null roi_good_colour in r reaches the
  // table columns as PLIV_ROI_good_colour.
  record = ORNU_with_defaults(r, kDefaults);
  // the ROI table columns of the colour part ask the hook where they live
  PLIV_install_roi_table_hooks({.good_colour = record.roi_good_colour});
}
