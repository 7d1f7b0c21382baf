#ifndef SARVANE_WINDOWS_API_H
#define SARVANE_WINDOWS_API_H

// <windows.h> as the platform layer takes it: without the rarely used
// parts and without the min and max macros, which break std::min/std::max.
#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#endif

#endif
