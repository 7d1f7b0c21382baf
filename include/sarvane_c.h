/* Sarvane's flat C interface, for hosts that cannot use the C++ class
 * Sarvane across a library boundary: C, other compilers, and the foreign
 * function interfaces of other languages. Functions have C linkage and the
 * cdecl calling convention; they are exported from the same library as the
 * class (sarvane.dll on Windows, libsarvane.so on Linux).
 *
 * Each query answers as the class's query of the same name (sarvane.h),
 * with the same units, frame, PRN and time ranges and accuracy: metres,
 * metres per second and seconds in the Earth-centred, Earth-fixed frame of
 * the orbit files; satellites 1 to 64, by the low 8 bits of prn, of the
 * system whose directory is set (GPS in the orbit directory, Galileo in its
 * E/, GLONASS in R/, BeiDou in C/, QZSS in J/); times as GPS week and
 * seconds of that week, answered between the first and last epochs of the
 * files but not within about 8 epoch intervals of either end. sarvane.h
 * gives the accuracy measured for each system (Galileo E14 and E18 need
 * 15-minute products: at 30 minutes their error reaches 1.5 m).
 *
 * Results: 1 when done, 0 when refused or not available. A call with a null
 * handle, a null array or result pointer, or a GPS week outside 0 to 65535
 * is refused: it returns 0 and writes nothing. When a query returns 0 its
 * outputs stay untouched, except that the geometry queries write -0.5 as
 * sine of elevation when the satellite cannot be evaluated at transmission
 * time.
 *
 * Threads: a handle is used by one thread at a time (a host that shares
 * one between threads serialises the calls itself); different handles may
 * be used on different threads at the same time, since a handle shares no
 * state with another.
 *
 * Files: a handle holds up to four of the files it has read and reads a
 * file again only after its place went to another. A file rewritten on disk
 * after it was read (the next day converted into a directory in use) is
 * seen once it has left the handle; a new handle sees it at once. */
#ifndef SARVANE_C_H
#define SARVANE_C_H

#include <stddef.h>

#include "sarvane_version.h"

#if defined(_WIN32)
#  if defined(SARVANE_BUILDING)
#    define SARVANE_C_API __declspec(dllexport)
#  else
#    define SARVANE_C_API __declspec(dllimport)
#  endif
#  define SARVANE_CDECL __cdecl
#elif defined(__GNUC__)
#  define SARVANE_C_API __attribute__((visibility("default")))
#  define SARVANE_CDECL
#else
#  define SARVANE_C_API
#  define SARVANE_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the library that was loaded, "MAJOR.MINOR.PATCH": the
 * SARVANE_VERSION_STRING of its release, to compare with the headers'
 * own. A string of the library's, never freed. */
SARVANE_C_API const char* SARVANE_CDECL sarvane_version(void);

/* One orbit source with its own files and interpolation windows. */
typedef struct SarvaneHandle SarvaneHandle;

/* A new handle for the orbit type (1 weekly ".prc", 2 daily ".orb", 3
 * half-day ".orb", 4 daily ".ore", 0 and any other value weekly ".eph"), with
 * no orbit directory; NULL when it cannot be allocated. A handle whose orbit
 * engine could not be allocated answers every query with 0, as the class
 * does. */
SARVANE_C_API SarvaneHandle* SARVANE_CDECL sarvane_new(int orbitType);
/* Releases the handle and everything it holds; NULL is ignored. */
SARVANE_C_API void SARVANE_CDECL sarvane_free(SarvaneHandle* handle);

/* The settings govern the next file looked for. The files a handle holds
 * keep answering after either is changed: after sarvane_set_orbit_path to
 * another directory or to one that is missing, and after
 * sarvane_set_orbit_type, a held file answers every request that it
 * answers by its header (its week and epochs), whatever directory or type
 * it came from. The last ten files that could not be loaded (missing or
 * refused) stay remembered the same way: they are not looked for again, in
 * the new directory either, until later failures have taken their
 * places. A new handle starts afresh.
 *
 * The orbit type of the next file looked for. */
SARVANE_C_API int SARVANE_CDECL sarvane_set_orbit_type(SarvaneHandle* handle, int orbitType);
/* The longest directory (bytes, without its terminating NUL) that the
 * library takes, for the orbits and the clocks alike: with a separator and
 * the longest file name composed after it ("ecfWWWWWD_HH.orb", a clock
 * file's "E/ecfWWWWWD.clk") the path stays within 255 bytes. */
#define SARVANE_MAX_DIRECTORY_BYTES 238
/* The directory of the EF18 files, copied; NULL for none. A directory
 * longer than SARVANE_MAX_DIRECTORY_BYTES is kept but no file is looked
 * for in it (files held keep answering): 0. */
SARVANE_C_API int SARVANE_CDECL sarvane_set_orbit_path(SarvaneHandle* handle, const char* directory);
/* As sarvane_set_orbit_path, for a directory of `length` bytes that need no
 * terminating NUL (a host's string with its length: Python bytes, a C#
 * string). A directory that holds a NUL byte within its length, which
 * sarvane_set_orbit_path would cut at that byte, is refused: 0, and the
 * handle keeps its directory. NULL with length 0 is no directory; NULL with
 * any other length is refused. */
SARVANE_C_API int SARVANE_CDECL sarvane_set_orbit_path_n(SarvaneHandle* handle, const char* directory,
                                                         size_t length);

/* Position X, Y, Z (m, Earth-fixed) of satellite prn at the GPS time given
 * as week and seconds of the week. 0 also for a non-finite time or an
 * answer that would not be finite. */
SARVANE_C_API int SARVANE_CDECL sarvane_xsat3(SarvaneHandle* handle, int prn, int week, double seconds,
                                              double pos[3]);
/* Position, velocity (m/s) and clock offset (s): state[0..6] = X, Y, Z, VX,
 * VY, VZ, clock. 0 with nothing written where the clock sample of the
 * satellite's window is flagged in the file (sarvane_xsat3 still answers). */
SARVANE_C_API int SARVANE_CDECL sarvane_xsat7(SarvaneHandle* handle, int prn, int week, double seconds,
                                              double state[7]);
/* For a receiver at receiver[3] (m, Earth-fixed) that measured pseudorange
 * (m) at the reception time week/seconds: *range, the range corrected for
 * the Earth's rotation (m, less 0.886 m for numbers 1 to 37 of any system);
 * *sinElevation, the sine of the satellite's elevation above the ellipsoid
 * horizon (1.0 for a zero range or a receiver at the Earth's centre);
 * pos[0..2], the satellite's position at the transmission time
 * (t - pseudorange (1/c)) -
 * (clock at t), turned into the Earth-fixed frame of reception. Refused
 * with 0 and nothing written: a pseudorange or receiver coordinate that is
 * not finite, a clock at t that is missing or flagged, an answer that would
 * not be finite. */
SARVANE_C_API int SARVANE_CDECL sarvane_xecf3(SarvaneHandle* handle, int prn, int week, double seconds,
                                              double pseudorange, const double receiver[3], double* range,
                                              double* sinElevation, double pos[3]);
/* As sarvane_xecf3, with state[0..6] the satellite's state at transmission
 * time: the turned position X, Y, Z (m), the velocity VX, VY, VZ (m/s, not
 * turned) and the clock offset (s). A flagged clock in the window of the
 * transmission time gives 0 with *sinElevation = -0.5. */
SARVANE_C_API int SARVANE_CDECL sarvane_xecf7(SarvaneHandle* handle, int prn, int week, double seconds,
                                              double pseudorange, const double receiver[3], double* range,
                                              double* sinElevation, double state[7]);

/* The number of threads, 1 (the default) to SARVANE_MAX_THREADS, that the
 * batch calls of this handle use. With N > 1 a batch of at least 2 x 4096
 * queries is cut, in time order, into up to N contiguous parts of at least
 * 4096 queries, each answered on a thread of its own by an engine of its
 * own on the handle's orbit directory and orbit type: the first by the
 * handle's, the others by engines the handle makes when first needed and
 * keeps for its later batches (dropped when the orbit type or directory is
 * set). Memory grows by one engine (about 62 KB) and its up to four files
 * per thread (a daily wide file of 32 satellites every 15 minutes holds
 * 123 KB, a weekly one 860 KB). Where an engine or a thread cannot be had,
 * fewer are used; the call still answers every query.
 *
 * The answers are those of one thread wherever the answers of one thread do
 * not depend on the order: orbit types 0, 1, 2 and 4 with every file
 * present, bit for bit. For orbit type 3 each part is answered as a batch
 * of its own would be, so near a part's first times a time that two
 * half-day files both hold may be answered from the other of them.
 * Returns 1 when set; 0 for a null handle or a number outside 1 to
 * SARVANE_MAX_THREADS, leaving the setting as it was. */
#define SARVANE_MAX_THREADS 256
SARVANE_C_API int SARVANE_CDECL sarvane_set_threads(SarvaneHandle* handle, int threads);

/* Batch forms: n queries in one call, each answered as by the single form.
 * Query i is prn[i], week[i], seconds[i] (and pseudorange[i] with
 * receiver[3i..3i+2]); its results go to pos[3i..3i+2] or state[7i..7i+6]
 * (and range[i], sinElevation[i]), its result code to status[i]. The return
 * value is the number of queries answered, those with status 1; a query
 * whose week is outside 0 to 65535 gets status 0 and its outputs stay
 * untouched. n <= 0 does nothing; a null handle or array is refused with 0
 * and nothing written.
 *
 * The queries are answered in time order, which keeps the files and
 * interpolation windows of the handle in use: by the instant
 * week * 604800 + seconds, then by PRN, equal queries in the order given,
 * and a time that is not a number after all others. A batch whose times
 * never decrease is answered exactly in the order given, equal times too,
 * with no extra memory; any other takes 32 bytes a query for the length of
 * the call, and is answered in the order given when those cannot be
 * allocated. With every file present, the answers of orbit types 0, 1, 2
 * and 4 do not depend on the order; for orbit type 3 the order can decide
 * which of two half-day files that both hold a time answers for it. The
 * queries are read a block at a time ahead of their answers, so the output
 * arrays must not overlap the input arrays. */
SARVANE_C_API int SARVANE_CDECL sarvane_xsat3_batch(SarvaneHandle* handle, int n, const int* prn,
                                                    const int* week, const double* seconds, double* pos,
                                                    int* status);
SARVANE_C_API int SARVANE_CDECL sarvane_xsat7_batch(SarvaneHandle* handle, int n, const int* prn,
                                                    const int* week, const double* seconds, double* state,
                                                    int* status);
SARVANE_C_API int SARVANE_CDECL sarvane_xecf3_batch(SarvaneHandle* handle, int n, const int* prn,
                                                    const int* week, const double* seconds,
                                                    const double* pseudorange, const double* receiver,
                                                    double* range, double* sinElevation, double* pos,
                                                    int* status);
SARVANE_C_API int SARVANE_CDECL sarvane_xecf7_batch(SarvaneHandle* handle, int n, const int* prn,
                                                    const int* week, const double* seconds,
                                                    const double* pseudorange, const double* receiver,
                                                    double* range, double* sinElevation, double* state,
                                                    int* status);

/* The state with the availability of each part: position, velocity and
 * clock answered apart, so that a flagged clock sample withholds only the
 * clock. Query i is prn[i], week[i], seconds[i], answered as sarvane_xsat7
 * answers it into state[7i..7i+6] (X, Y, Z m; VX, VY, VZ m/s; clock offset
 * s), with each part written where it is available and the others left
 * untouched. status[i] holds the SARVANE_STATE_* bits of the parts written:
 * 0 where the satellite cannot be served at that time (sarvane_xsat3 would
 * refuse it), or for a week outside 0 to 65535; POSITION | VELOCITY where
 * the window's clock sample is flagged in the file; all of POSITION,
 * VELOCITY and CLOCK, with sarvane_xsat7's values bit for bit, wherever
 * sarvane_xsat7 answers. A part whose values would not be finite is not
 * written and its bit is clear.
 *
 * relativity, when not NULL, gets in relativity[i] the periodic
 * relativistic clock term -2 r.v / c^2 (s; r, v the position and velocity
 * above, c = 299792458 m/s), which the product's clock offset does not
 * hold; bit RELATIVITY says that it was written, wherever position and
 * velocity are given. NULL: nothing is computed for it.
 *
 * Returns the number of queries whose position and velocity were given.
 * The order of the answers, the memory taken and the refusals (n <= 0, a
 * null handle or array other than relativity) are those of the batch
 * calls above. */
#define SARVANE_STATE_POSITION 1
#define SARVANE_STATE_VELOCITY 2
#define SARVANE_STATE_CLOCK 4
#define SARVANE_STATE_RELATIVITY 8
SARVANE_C_API int SARVANE_CDECL sarvane_state_batch(SarvaneHandle* handle, int n, const int* prn,
                                                    const int* week, const double* seconds, double* state,
                                                    double* relativity, int* status);

#ifdef __cplusplus
}
#endif

#endif
