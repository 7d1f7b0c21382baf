#ifndef SARVANE_ERROR_STATUS_H
#define SARVANE_ERROR_STATUS_H

#include <cstdarg>
#include <cstdint>

#include "status_messages.h"

// One value for a message placeholder: a 32-bit integer in the first four
// bytes (the rest zero), the address of a text, or a 64-bit float.
union StatusArg {
    std::int32_t integer;
    const char* text;
    double real;
    unsigned char bytes[8];
};
static_assert(sizeof(StatusArg) == 8, "a status argument is 8 bytes wide");
static_assert(sizeof(StatusCode) == sizeof(std::int32_t), "a status code is 32 bits wide");

// A status code (an index into statusMessages, or a code outside the
// table in a record made elsewhere) and the captured arguments of its
// message. Texts are held by address only and must outlive the record.
struct ErrorStatus {
    StatusCode code; // 32 bits
    StatusArg args[3];

    ErrorStatus& clear();
    // Stores code and takes from `list` the arguments that its message names.
    void capture(int code, std::va_list list);
};

// Sets the record to `code` with the message's arguments taken from `...`.
ErrorStatus& setStatus(ErrorStatus& status, int code, ...);

#endif
