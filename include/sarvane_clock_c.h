/* Sarvane's precise clocks as plain C functions: the clock offsets of GNSS
 * satellites interpolated from the precise clock files (30 s or 5 s
 * samples) that sarvane-convert writes beside the orbit files. C linkage,
 * cdecl, exported from the same library as sarvane_c.h.
 *
 * Directory: the orbit directory. GPS clock files lie in it, those of the
 * other systems in its subdirectories named by the system letter (E, R,
 * C, J, ...), one file per system and GPS day, "ecfWWWWD.clk". A directory
 * whose ".sarvane-system" record names another system than GPS (as
 * sarvane-convert writes it, "E Galileo") is that system's own directory:
 * its files lie in it, and it serves no other system. A system directory
 * that records another system, or holds orbit or clock files without a
 * record (GPS files), is refused (sarvaneClockWrongDirectory). Where a
 * system's files lie is looked up at its first query after
 * sarvane_clock_set_orbit_path and kept until the next.
 *
 * Files: a handle holds six system days' files, as SarvaneClock does
 * (sarvane_clock.h): a day whose file was not there is looked for again at
 * each query that needs it, so a file converted later answers at once; a
 * file held, or refused, stays as read until sarvane_clock_set_orbit_path
 * or until six other days have taken its place.
 *
 * Value: the clock offset in seconds, in the products' convention: the
 * periodic relativistic term is not in it. Between two samples it is the
 * straight line through them; at a sample epoch it is the stored value,
 * bit for bit. Samples on either side of a day's file join with those of
 * the next day's file.
 *
 * Results: 1 when done, 0 when refused; on 0 nothing is written, and the
 * handle's last reason (sarvane_clock_reason) says why. A null handle or
 * pointer, or a week outside 0 to 65535, is refused.
 *
 * Threads: a handle is used by one thread at a time; handles share no
 * state. */
#ifndef SARVANE_CLOCK_C_H
#define SARVANE_CLOCK_C_H

#include "sarvane_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Why a clock query was refused. */
typedef enum SarvaneClockReason {
    sarvaneClockAnswered = 0,       /* not refused */
    sarvaneClockBadSatellite = 1,   /* system not an upper-case letter, or number outside 1 to 99 */
    sarvaneClockBadTime = 2,        /* time not finite */
    sarvaneClockNoFile = 3,         /* no clock file for the day of t */
    sarvaneClockOutsideSpan = 4,    /* t lies before the first or after the last sample of the files
                                       there (the neighbouring day's file is not there) */
    sarvaneClockFileRejected = 5,   /* a clock file needed is there but not readable as one: not of
                                       the clock file layout, or no regular file (a FIFO, a
                                       directory, a symbolic link that loops) or one that cannot
                                       be opened; remove or replace what is there */
    sarvaneClockNotListed = 6,      /* a clock file needed does not list the satellite */
    sarvaneClockMissingSample = 7,  /* a sample on either side of t is missing */
    sarvaneClockGap = 8,            /* the samples on either side of t are farther apart than the
                                       interval of the earlier one's file */
    sarvaneClockNoMemory = 9,       /* a file could not be held */
    sarvaneClockBadArguments = 10,  /* a null handle or pointer, or a week outside 0 to 65535 */
    sarvaneClockWrongDirectory = 11, /* the system's directory holds another system's files, or its
                                      .sarvane-system record cannot be read; sarvane-query names
                                      the directory and what it holds */
    sarvaneClockLongDirectory = 12   /* the directory set is longer than SARVANE_MAX_DIRECTORY_BYTES */
} SarvaneClockReason;

/* A short English phrase for a reason ("no clock file for the day"); a
 * string of the library's, never freed; "unknown reason" outside the list. */
SARVANE_C_API const char* SARVANE_CDECL sarvane_clock_reason_text(int reason);

/* One store of precise clocks with its own held files. */
typedef struct SarvaneClockHandle SarvaneClockHandle;

/* A new handle without a directory; NULL when it cannot be allocated. */
SARVANE_C_API SarvaneClockHandle* SARVANE_CDECL sarvane_clock_new(void);
/* Releases the handle and its files; NULL is ignored. */
SARVANE_C_API void SARVANE_CDECL sarvane_clock_free(SarvaneClockHandle* handle);
/* The orbit directory, copied; NULL for none. Drops the files held. A
 * directory longer than SARVANE_MAX_DIRECTORY_BYTES is refused: 0, and
 * every query gives sarvaneClockLongDirectory until the next call. */
SARVANE_C_API int SARVANE_CDECL sarvane_clock_set_orbit_path(SarvaneClockHandle* handle, const char* directory);

/* *offset: the clock offset (s) of satellite `number` of system `system`
 * ('G', 'E', ...) at GPS week/seconds (any finite seconds, counted from
 * the week). */
SARVANE_C_API int SARVANE_CDECL sarvane_clock_offset(SarvaneClockHandle* handle, char system, int number,
                                                     int week, double seconds, double* offset);
/* The reason of the handle's last query: sarvaneClockAnswered after an
 * answer, sarvaneClockBadArguments after a null output or a week outside 0
 * to 65535; sarvaneClockBadArguments for a null handle. */
SARVANE_C_API int SARVANE_CDECL sarvane_clock_reason(const SarvaneClockHandle* handle);

/* n queries in one call, answered in the order given: query i is
 * system[i], number[i], week[i], seconds[i]; its offset goes to offset[i],
 * 1 or 0 to status[i] and, when reason is not NULL, its reason to
 * reason[i]. Returns the number answered. n <= 0 does nothing; a null
 * handle or array (reason aside) is refused with 0 and nothing written. */
SARVANE_C_API int SARVANE_CDECL sarvane_clock_offset_batch(SarvaneClockHandle* handle, int n,
                                                           const char* system, const int* number,
                                                           const int* week, const double* seconds,
                                                           double* offset, int* status, int* reason);

#ifdef __cplusplus
}
#endif

#endif
