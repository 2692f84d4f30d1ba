/*
 * Sets the Save button's text from the viewer's current options, skipping a null viewer or button.
 */
#include "widgets/imseq/save_button_label.h"

#include "widgets/imseq/save_filters.h"
#include "widgets/widget_helpers.h"

void ISQ_relabel_save(KDX_imseq *seq) {
  if (seq == nullptr || seq->save_button == nullptr) return;
  KDX_set_widget_label(seq->save_button, ISQ_save_label(&seq->options));
}
