#ifndef SARVANE_STATUS_MESSAGES_H
#define SARVANE_STATUS_MESSAGES_H

#include <cstdint>

// The status codes, each the index of its message in statusMessages, with
// the arguments that the message takes. The library sets statusNoError (a
// cleared record), statusOk, statusUnknownCode, statusFileNotFound,
// statusFileInconsistent and statusNoMemory; the others name the rest of the
// table.
enum StatusCode : std::int32_t {
    statusNoError = 0,
    statusOk = 1,
    statusUnknownCode = 2,      // the code given (int)
    statusFileNotFound = 3,     // prefix, path (texts)
    statusFileInconsistent = 4, // prefix, path
    statusNoMemory = 5,         // bytes wanted (unsigned 32-bit)
    statusPrecisionLoss = 6,
    statusPrnNotAvailable = 7,   // PRN (int), file
    statusEpochNotAvailable = 8, // week (int), seconds (double), file
    statusTooFewEntries = 9,     // file
    statusMarkedBad = 10,        // PRN (int), file
    statusNoConvergence = 11,    // two texts
    statusFrequencyMissing = 12, // text, frequency (int), file
    statusInvalidArgument = 13,  // routine
    statusCannotWrite = 14,      // prefix, path
    statusWriteError = 15,       // prefix, path
    statusRangeNotComputed = 16,
    statusInvalidCarrierPhase = 17,
    statusNotImplemented = 18, // routine
    statusBadHeader = 19,      // prefix, path
    statusShouldNotOccur = 20,
};

// The messages that a status code stands for, indexed by code. The library
// never formats them; a tool that reports a status does.
constexpr int statusMessageCount = statusShouldNotOccur + 1;
static_assert(statusMessageCount == 21, "21 messages");
extern const char* const statusMessages[statusMessageCount];

#endif
