#ifndef SARVANE_BATCH_INPUT_H
#define SARVANE_BATCH_INPUT_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "orbit_query.h"

// One query line of a batch, or what is wrong with it.
struct BatchLine {
    long lineNumber = 0;
    bool ok = false;
    OrbitQuery query;
    std::string error; // "source:line: fault" when not ok
};

// The most bytes a batch line may hold: longer lines are lines in error,
// of which only this much is read into memory.
constexpr std::size_t maxBatchLineBytes = 4096;
// The most bytes of a field or line that an error message quotes.
constexpr std::size_t maxQuotedBytes = 40;

// Reads CSV query lines in blocks. A line is "prn,week,sow" or "prn,time"
// (an ISO date and time, see parseTimeText), and for the receiver geometry
// the same followed by "x,y,z,pseudorange"; the satellite as
// parseServedSatellite reads it. Empty lines and lines starting with '#'
// are skipped; a first line starting with "prn" is a header, and such a
// line further down is a line in error named as a repeated header. Every
// other line is a query: a malformed one (also a line of another form than
// the first query line, or one longer than maxBatchLineBytes) comes back as
// a line in error, and reading goes on. Memory does not depend on the
// input: a line is held up to maxBatchLineBytes, and an error message
// quotes at most maxQuotedBytes of what it names.
class BatchReader {
public:
    // utc: the ISO times of the lines are UTC, else GPS time. receiver: when
    // given (3 values and a pseudorange), lines without receiver fields ask
    // the geometry of that receiver.
    BatchReader(std::istream& in, std::string sourceName, bool utc, const double* receiver = nullptr,
                double pseudorange = 0.0);

    // Up to `count` query lines (at least 1) into `lines`, replacing what it
    // held; false when the input has none left. Throws ToolError on a read
    // error.
    bool readBlock(std::size_t count, std::vector<BatchLine>& lines);

    // Whether the batch asks the receiver geometry: as its first line of a
    // known form does, or, before there is one, as the command line says
    // (and then settled so).
    bool settleGeometry();

private:
    BatchLine parse(const std::string& text);

    std::istream& in;
    std::string sourceName;
    bool utc;
    bool haveReceiver;
    double receiver[3] = {0.0, 0.0, 0.0};
    double pseudorange;
    long lineNumber = 0;
    int firstForm = -1; // field count of the first query line, -1 before it
};

// `text` quoted for a message: whole when it has at most maxQuotedBytes
// bytes, else its start (never cut inside a UTF-8 character) and its length,
// as in "'5,2048,xxxx...' of 1048583 bytes". A NUL shows as \0.
std::string quotedExcerpt(const std::string& text, std::uint64_t length);
inline std::string quotedExcerpt(const std::string& text) { return quotedExcerpt(text, text.size()); }

// A decimal number ([sign]digits[.digits][e[sign]digits]) that fills the
// whole text; false otherwise, also for hexadecimal, "inf", "nan" and
// blanks around it.
bool parseNumber(const std::string& text, double& value);
bool parseInteger(const std::string& text, long& value);

// A time given as an ISO date and time ("2019-04-11T12:00:00", GPS time, or
// UTC when utc; "2019-04-11T12:00:00Z" is UTC either way), as GPS week and
// seconds. False with `fault` set for a text that is no such time or a
// time before the GPS epoch, 1980-01-06.
bool parseTimeText(const std::string& text, bool utc, Gps_Time& t, std::string& fault);

// Takes a trailing 'Z' or 'z', ISO 8601's mark of UTC, off `text`: true
// when there was one.
bool takeUtcMark(std::string& text);

// A satellite as users type it ("G05", "E11", "g5", or a bare number, which
// is GPS; see parseSatelliteId) of those that are served: numbers 1 to 64
// of any system. False with `fault` set for any other text or satellite.
bool parseServedSatellite(const std::string& text, SatelliteId& id, std::string& fault);

#endif
