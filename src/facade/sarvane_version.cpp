// The release version built into the library, for hosts to check against
// the headers they were compiled with.
#include "sarvane_c.h"

extern "C" const char* SARVANE_CDECL sarvane_version(void) { return SARVANE_VERSION_STRING; }
