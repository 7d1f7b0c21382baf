// Sarvane: satellite positions, velocities and clocks of GPS, GLONASS,
// Galileo, BeiDou and QZSS interpolated from precise orbits in EF18 files,
// and the satellite geometry seen by a receiver. One object serves the
// satellites of one system: those whose files lie in the directory set.
// The precise 30-second clocks of every system are SarvaneClock's
// (sarvane_clock.h).
#ifndef SARVANE_H
#define SARVANE_H

#include "sarvane_gps_time.h"
#include "sarvane_version.h"

#if defined(_WIN32)
#  if defined(SARVANE_BUILDING)
#    define SARVANE_API __declspec(dllexport)
#  else
#    define SARVANE_API __declspec(dllimport)
#  endif
#else
#  define SARVANE_API __attribute__((visibility("default")))
#endif

class EphEcf;
class EphEf18Ecf;

class SARVANE_API Sarvane {
public:
    // orbitType chooses the file family: 1 weekly ".prc", 2 daily ".orb",
    // 3 half-day ".orb", 4 daily ".ore" (wide encoding); 0 and any other
    // value weekly ".eph".
    Sarvane(int orbitType = 4);
    Sarvane(const Sarvane& other);
    ~Sarvane();
    Sarvane& operator=(const Sarvane& other);

    // The settings govern the next file looked for. The files the object
    // holds keep answering after either is changed: after setOrbitPath to
    // another directory or to one that is missing, and after SetOrbitType,
    // a held file answers every request that it answers by its header (its
    // week and epochs), whatever directory or type it came from. The last
    // ten files that could not be loaded (missing or refused) stay
    // remembered the same way: they are not looked for again, in the new
    // directory either, until later failures have taken their places.
    // A new object starts afresh.
    void SetOrbitType(int orbitType);
    // The directory that holds the EF18 files of one system; null for none.
    // sarvane-convert writes each system's files into its own directory
    // under an orbit directory ROOT: GPS in ROOT itself, GLONASS in ROOT/R,
    // Galileo in ROOT/E, BeiDou in ROOT/C, QZSS in ROOT/J (the directory's
    // letter is that of the satellite ids, "E11"). Set ROOT for GPS,
    // ROOT/E for Galileo, and so on: the files hold satellite numbers only,
    // and the object answers the numbers of the system whose directory is
    // set. The library keeps its own copy of the text up to its first NUL
    // (the C interface's sarvane_set_orbit_path_n refuses a directory with a
    // NUL inside). A directory longer than SARVANE_MAX_DIRECTORY_BYTES
    // (sarvane_c.h, 238 bytes) is taken, but no file is looked for in it:
    // the files held keep answering, any other query returns 0.
    //
    // An object holds up to four of the files it has read and reads a file
    // again only after its place went to another. A file rewritten on disk
    // after it was read (the next day converted into a directory in use) is
    // seen once it has left the object; a new object sees it at once.
    void setOrbitPath(const char* directory);

    // The queries. Units and frame: metres, metres per second and seconds,
    // in the Earth-centred, Earth-fixed frame of the orbit files; times in
    // GPS time.
    //
    // PRN: the satellite number 1 to 64 within the system whose directory
    // is set (5 is G05 in ROOT, E05 in ROOT/E, R05 in ROOT/R), read from the
    // low 8 bits of prn (261 is 5); any other number returns 0.
    // Time: t.seconds of week t.week, any finite value (seconds below 0 or
    // beyond the week are counted from t.week); a non-finite time returns 0.
    // A satellite is answered between its first and last epoch in the files
    // of the orbit family, but not within about 8 epoch intervals of either
    // end (2 h at 15-minute epochs) nor within 8 epochs of a flagged
    // position: the polynomial needs 8 epochs on either side and never
    // extrapolates.
    //
    // Result: 1 when done; 0 when the satellite or the time cannot be
    // served. On 0 every output stays untouched, except that xecf3 and
    // xecf7 write -0.5 as sine of elevation when the satellite cannot be
    // evaluated at transmission time. No answer of 1 holds a NaN or an
    // infinity: a query whose answer would not be finite returns 0.
    //
    // Accuracy, measured against held-out epochs of real precise orbits of
    // every system, ten days at 30-minute epochs and six hours at 15-minute
    // epochs (docs/accuracy.md in the source tree), 3-D RMS (largest):
    // - wide files (orbit type 4), 30-minute epochs: GPS 1.3 mm (1.1 cm),
    //   GLONASS 0.7 mm (1.8 mm), Galileo 0.7 mm (1.2 cm), BeiDou MEO 1.2 mm
    //   (2.2 cm), IGSO 0.8 mm (5.8 mm), GEO 2.1 mm (1.8 cm), QZSS 1.4 mm
    //   (1.1 cm); 15-minute epochs: 1.1 to 1.2 mm (3.6 mm) in every system;
    // - Galileo E14 and E18, in eccentric orbits, at 30-minute epochs: 0.64
    //   and 0.61 m (1.55 m). Their orbits bend too sharply near perigee for
    //   samples 30 minutes apart: give them 15-minute (or closer) products,
    //   from which they come to 1.2 mm (2.7 mm) as every other satellite;
    // - compact files: 2.3 cm (5.2 cm) in every system, which their 5 cm
    //   units set;
    // - within 2 h of midnight, where a window spans two days' solutions:
    //   GPS and GLONASS up to 22 cm; the other systems up to metres where
    //   the products' daily solutions step (BeiDou GEO 3.3 m).
    // Clocks: 0.02 to 0.26 ns RMS by system (3.1 ns at worst); about 1 ns
    // RMS at midnight, up to 313 ns where two days' solutions refer a
    // system's clocks to GPS time with different offsets. The clock is a
    // straight line between two epochs and follows no step of the product's
    // clock.

    // pos: X, Y, Z of the satellite at t, m.
    int xsat3(int prn, const Gps_Time& t, double pos[3]);
    // state: X, Y, Z (m), VX, VY, VZ (m/s), clock offset (s) at t. The
    // velocity is the time derivative of the interpolated position in the
    // Earth-fixed frame. A window whose clock sample is flagged in the file
    // gives no clock: 0, and nothing written (xsat3 still answers).
    int xsat7(int prn, const Gps_Time& t, double state[7]);
    // For a receiver at receiver[3] (m, Earth-fixed) that measured
    // pseudorange (m) at reception time t:
    // - the transmission time T = (t - pseudorange (1/c)) - (satellite clock
    //   at t), the clock taken once, at t;
    // - pos: X, Y, Z of the satellite at T, turned into the Earth-fixed frame
    //   of t through the Earth's rotation during the light time (first order,
    //   within 0.6 mm of the exact turn for GPS orbits, 2.2 mm for the
    //   geosynchronous orbits of BeiDou and QZSS, whose light time is longer);
    // - range: the distance from the receiver to pos (to first order in the
    //   turn), m, less 0.886 m for numbers 1 to 37 in every system's
    //   directory (the object does not know the system);
    // - sinElevation: the sine of the satellite's elevation above the
    //   ellipsoid horizon of the receiver (semi-axes 6378137 m and
    //   6356752.3142 m); 1.0 for a zero range or a receiver at the Earth's
    //   centre.
    // Refused with 0 and nothing written: a pseudorange or receiver
    // coordinate that is not finite, a clock at t that is missing or
    // flagged, an answer that would not be finite.
    int xecf3(double pseudorange, const double receiver[3], int prn, const Gps_Time& t, double& range,
              double& sinElevation, double pos[3]);
    // As xecf3, with state: the position at T turned as in xecf3, the
    // velocity at T (m/s, not turned) and the clock offset at T (s). A
    // flagged clock sample at T's window gives 0 with the sine -0.5, as a
    // satellite that cannot be evaluated at T.
    int xecf7(double pseudorange, const double receiver[3], int prn, const Gps_Time& t, double& range,
              double& sinElevation, double state[7]);

private:
    friend struct SarvaneEngineAccess; // the C interface's state batch (src/facade)
    int orbitType;
    EphEcf* geometry;   // the engine's geometry view; not owning
    EphEf18Ecf* engine; // owned
};

#endif
