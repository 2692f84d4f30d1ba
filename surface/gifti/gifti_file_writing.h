// The one road by which GIFTI files are written through gifticlib, as the
// NIfTI writer writes its files: the image goes to a new temporary file
// beside the final name (created exclusively, so never through a link),
// is read back through the checked reader (a write cut short by a full
// disk leaves a file that does not read back), and only then is renamed
// over the final name.  A failed write leaves an older file as it was.
#pragma once

extern "C" {
#include <gifti_io.h>
}

// Writes gim (its data too when write_data is set) as fname.  A name that
// exists in any form (a dangling symbolic link included) is replaced only
// when replace_ok is set; a link is then replaced, never written through.
// 0 on success; 1 after a message naming the file.  Takes the GIFTI lock.
int gifti_write_checked(gifti_image *gim, const char *fname, int write_data, bool replace_ok);
