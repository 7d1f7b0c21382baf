/*
 * Fills a status record with a code and the raw values its message would print, formatting
 * nothing. setStatus zeroes the three slots, then capture walks the message text and lets each
 * conversion letter decide which type to pull from the argument list. The arguments passed must
 * therefore match the message in type and order.
 */
#include "error_status.h"

#include <cstring>

#include "status_messages.h"

namespace {

void zeroArgs(StatusArg (&args)[3]) { std::memset(args, 0, sizeof args); }

} // namespace

ErrorStatus& ErrorStatus::clear()
{
    code = statusNoError;
    zeroArgs(args);
    return *this;
}

void ErrorStatus::capture(int newCode, std::va_list list)
{
    // Valid codes run from 0 to 20. With 21, the record gets statusUnknownCode and 21 in its first
    // slot, and the list stays unread because no message tells its types.
    if (newCode < 0 || newCode >= statusMessageCount) {
        code = statusUnknownCode;
        args[0].integer = newCode;
        return;
    }
    code = static_cast<StatusCode>(newCode);
    const char* m = statusMessages[newCode];
    int n = 0;
    while (n < 3 && *m != '\0') {
        if (*m++ != '%')
            continue;
        // Scan for the conversion letter; everything else (flags, width,
        // precision, length letters) is passed over.
        for (; *m != '\0'; ++m) {
            const char c = *m;
            if (c == 'c' || c == 'd') {
                args[n++].integer = va_arg(list, std::int32_t);
            } else if (c == 'u' || c == 'x') {
                const std::uint32_t value = va_arg(list, std::uint32_t);
                // Copying four bytes leaves the rest of the slot as setStatus zeroed it.
                std::memcpy(args[n++].bytes, &value, sizeof value);
            } else if (c == 's') {
                args[n++].text = va_arg(list, const char*);
            } else if (c == 'e' || c == 'f') {
                args[n++].real = va_arg(list, double);
            } else {
                continue;
            }
            ++m;
            break;
        }
    }
}

ErrorStatus& setStatus(ErrorStatus& status, int code, ...)
{
    zeroArgs(status.args);
    if (code == statusOk) {
        status.code = statusOk;
        return status;
    }
    std::va_list list;
    va_start(list, code);
    status.capture(code, list);
    va_end(list);
    return status;
}
