#include "status_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "status_messages.h"

namespace {

constexpr int maxArgs = 3;

// One conversion from `directive` (flags, width and precision, no length
// letters) with argument `arg`, taken as letter `conversion` says.
std::string convert(const std::string& directive, char conversion, const StatusArg& arg)
{
    char text[512];
    const std::string format = directive + conversion;
    switch (conversion) {
    case 'c':
    case 'd':
        std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(arg.integer));
        break;
    case 'u':
    case 'x': {
        std::uint32_t value = 0;
        std::memcpy(&value, arg.bytes, sizeof value);
        std::snprintf(text, sizeof text, format.c_str(), static_cast<unsigned>(value));
        break;
    }
    case 's':
        std::snprintf(text, sizeof text, format.c_str(), arg.text != nullptr ? arg.text : "(null)");
        break;
    default: // 'e', 'f'
        std::snprintf(text, sizeof text, format.c_str(), arg.real);
        break;
    }
    return text;
}

} // namespace

std::string formatStatusMessage(const ErrorStatus& status)
{
    if (status.code < 0 || status.code >= statusMessageCount) {
        // As the library records a code outside the table.
        ErrorStatus unknown{};
        unknown.code = statusUnknownCode;
        unknown.args[0].integer = status.code;
        return formatStatusMessage(unknown);
    }
    std::string out;
    int n = 0;
    for (const char* m = statusMessages[status.code]; *m != '\0';) {
        if (*m != '%') {
            out += *m++;
            continue;
        }
        // As the record captured: scan to the conversion letter, keeping
        // flags, width and precision and dropping length letters.
        std::string directive = "%";
        for (++m; *m != '\0' && std::strchr("cdusxef", *m) == nullptr; ++m)
            if (std::strchr("hlLqjzt", *m) == nullptr)
                directive += *m;
        if (*m == '\0')
            break;
        if (n < maxArgs)
            out += convert(directive, *m, status.args[n++]);
        ++m;
    }
    return out;
}
