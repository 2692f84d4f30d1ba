// Setters of the image's name and of its delayed-input file name.
#include "image/mri_image.h"

#include <cstdlib>
#include <cstring>

#include "runtime/trace.h"

namespace {

// Replaces *field by a private copy of str (null or empty: no text). The
// copy is made before the old text is freed, so passing the field's own
// current text is safe.
void replace_text(char **field, const char *str) {
  char *copy = (str != nullptr && *str != '\0') ? strdup(str) : nullptr;
  std::free(*field);
  *field = copy;
}

}  // namespace

void mri_add_name(const char *str, MRI_IMAGE *im) {
  ENTRY("mri_add_name");
  if (im == nullptr) EXRETURN;
  replace_text(&im->name, str);
  EXRETURN;
}

void mri_add_fname_delay(const char *str, MRI_IMAGE *im) {
  ENTRY("mri_add_fname_delay");
  if (im == nullptr) EXRETURN;
  replace_text(&im->fname, str);
  EXRETURN;
}
