/*
 * Words the refusal for an adaptive search that cannot reach its target FWHM; printing it and
 * stopping are left to the caller. velmora_reach_refusal sorts the trace into noise that went flat
 * and estimates that were lost first. In both cases the last FWHM is compared with that of the
 * noise drawn: only if it grew does the text name a -blur limit, since otherwise a smaller target
 * would not help.
 */
#include "programs/Velmora/velmora_reach.h"

#include "programs/Velmora/velmora_domain.h"
#include "programs/Velmora/velmora_opts.h"
#include "runtime/formatted_text.h"

namespace {

// Falls back to a fixed name when the surface, its label or the label's text is missing.
const char *surface_label(const velmora_domain *d) {
  const char *label = d->surf_a != nullptr ? d->surf_a->Label : nullptr;
  return label != nullptr && label[0] != '\0' ? label : "surface A";
}

// The passes flattened the noise at `passes`, where its estimate was fwhm.
std::string flat_refusal(const char *label, const velmora_domain *d, const velmora_opts *opts, int passes, float fwhm,
                         float first) {
  // The FWHM reached becomes the limit: if the noise drawn had 1.2 and flattened at 3.1, the text
  // asks for a -blur below 3.1.
  if (fwhm > first)
    return ORNU_format_text(
        "The adaptive mode cannot smooth noise on %s to FWHM %.4g: after %d passes of sigma=%.4g its FWHM is "
        "%.4g and a millionth of its spread is left, so the blocks' fields would be flat before they reached "
        "the target.  The noise domain (%d nodes) is too small for that FWHM: give a -blur below %.4g, a "
        "larger mesh or mask, or -fixed -sigma S -Niter K",
        label, opts->target_fwhm, passes, d->sigma, double(fwhm), d->n_in_mask, double(fwhm));
  return ORNU_format_text(
      "The adaptive mode cannot smooth noise on %s to FWHM %.4g: its FWHM estimate does not grow with the "
      "passes on so small a noise domain (%d nodes; %.4g for the noise drawn, %.4g after %d passes of "
      "sigma=%.4g, when a millionth of its spread is left).  Give a larger mesh or mask, or -fixed -sigma S "
      "-Niter K",
      label, opts->target_fwhm, d->n_in_mask, double(first), double(fwhm), passes, d->sigma);
}

}  // namespace

// s0 counts from zero and the text from one: s0 = 100 with n = 10 prints 101..110.
std::string velmora_reach_refusal(const velmora_domain *d, const velmora_opts *opts, const velmora_reach_trace &t,
                                  int s0, int n) {
  const char *label = surface_label(d);
  // Tested before t.lost, so a search that both flattened and lost its estimates is reported as
  // flat.
  if (t.flat_pass >= 0) return flat_refusal(label, d, opts, t.flat_pass, t.flat_fwhm, t.first);
  if (!t.lost) return flat_refusal(label, d, opts, t.passes, t.fwhm, t.first);
  // The estimates were lost before the noise was flat: the fields keep a
  // shape whose smoothness the edges cannot measure.
  const std::string head = ORNU_format_text(
      "The adaptive mode cannot smooth noise on %s to FWHM %.4g: after %d passes of sigma=%.4g no field of "
      "simulations %d..%d has a FWHM estimate left (%.4g for the noise drawn, at most %.4g on the way).  ",
      label, opts->target_fwhm, t.passes, d->sigma, s0 + 1, s0 + n, double(t.first), double(t.best));
  // A t.fwhm of 0, no estimate after the noise drawn, falls to the other text. The limit quoted is
  // t.best, because the last estimate may lie below an earlier one.
  if (t.fwhm > t.first)
    return head + ORNU_format_text(
                      "The noise domain (%d nodes) is too small for that FWHM: give a -blur below "
                      "%.4g, a larger mesh or mask, or -fixed -sigma S -Niter K",
                      d->n_in_mask, double(t.best));
  return head + ORNU_format_text(
                    "Its FWHM estimate does not grow with the passes on so small a noise domain (%d "
                    "nodes).  Give a larger mesh or mask, or -fixed -sigma S -Niter K",
                    d->n_in_mask);
}
