#pragma once
// The package version label and the build date that the banner, the fatal
// error path and the crash reports print.  They are fixed per release so
// that the printed reports do not depend on when a build was made.

#define ORNU_VERSION_LABEL "ORNU_26.3.04"
#define ORNU_BUILD_DATE "Nov  1 2026"
