// What the fuzz targets share: a reader of the fuzzer's bytes that never
// runs out (past the end it gives zeros), numbers drawn either from raw
// bits (NaN, infinities, subnormals, anything) or from values that matter
// to the library, a scratch directory made once per process, and the
// checks of a query's outputs.
#ifndef SARVANE_FUZZ_INPUT_H
#define SARVANE_FUZZ_INPUT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool empty() const { return pos >= size; }

    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }

    std::uint16_t u16()
    {
        const unsigned lo = byte();
        return static_cast<std::uint16_t>(lo | static_cast<unsigned>(byte()) << 8);
    }

    std::int32_t i32()
    {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<std::uint32_t>(byte()) << (8 * k);
        std::int32_t out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }

    double rawDouble()
    {
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k)
            v |= static_cast<std::uint64_t>(byte()) << (8 * k);
        double out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }

    // A double: raw bits, one of `special`, or special[k] plus a small
    // offset, chosen by the first byte.
    template <std::size_t N> double pick(const double (&special)[N])
    {
        const std::uint8_t mode = byte();
        switch (mode % 4) {
        case 0:
            return rawDouble();
        case 1:
            return special[byte() % N];
        default: {
            const double base = special[byte() % N];
            return base + static_cast<std::int16_t>(u16()) * (mode % 4 == 2 ? 1.0 : 0.001);
        }
        }
    }

    // A PRN: mostly 1 to 64 and their edges, sometimes any int.
    int prn()
    {
        const std::uint8_t b = byte();
        if (b < 0xF0)
            return b % 70 - 2; // -2 to 67
        return i32();
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

// Values that matter: zero and its sign, the ends of a week, NaN,
// infinities, the largest and smallest doubles.
constexpr double fuzzSpecialValues[] = {0.0,
                                        -0.0,
                                        1.0,
                                        -1.0,
                                        604800.0,
                                        604799.999,
                                        -604800.0,
                                        86400.0,
                                        43200.0,
                                        1e300,
                                        -1e300,
                                        1e-300,
                                        4.9e-324,
                                        std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::lowest(),
                                        std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        9.2233720368547758e18,
                                        2147483648.0,
                                        -2147483649.0};

// A directory for this process's files, on a memory file system where
// there is one; made once, and removed with its files when the process
// ends normally (libFuzzer's fork mode starts many).
inline const std::string& fuzzScratchDirectory()
{
    static char made[4096];
    static const std::string dir = [] {
        std::error_code ignored;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ignored) || access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "sarvane-fuzz-XXXXXX").string();
        if (pattern.size() >= sizeof made || mkdtemp(pattern.data()) == nullptr)
            std::abort();
        // A copy of the name that outlives `dir`, whose destructor runs first.
        std::memcpy(made, pattern.c_str(), pattern.size() + 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return dir;
}

// With SARVANE_FUZZ_TRACE set in the environment, the targets print each
// call they make, so that a finding can be read and turned into a test.
inline bool fuzzTracing()
{
    static const bool on = std::getenv("SARVANE_FUZZ_TRACE") != nullptr;
    return on;
}

[[noreturn]] inline void fuzzFault(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// A value that no query writes: a NaN with a payload of its own.
inline double fuzzSentinel()
{
    const std::uint64_t bits = 0x7FF4DEADBEEF1234ULL;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline bool isSentinel(double d)
{
    const double s = fuzzSentinel();
    return std::memcmp(&d, &s, sizeof d) == 0;
}

inline void fillSentinel(double* p, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        p[k] = fuzzSentinel();
}

// The outputs of a query that returned `result`: 1 leaves them all finite,
// whatever the receiver and pseudorange; 0 leaves them untouched (a sine of
// elevation of exactly -0.5 excepted, when the query has one: it says that
// the satellite could not be evaluated at transmission time). Any other
// result is a fault.
inline void checkOutputs(int result, const double* out, std::size_t n, const double* range,
                         const double* sinElevation)
{
    if (fuzzTracing()) {
        std::fprintf(stderr, "  -> %d:", result);
        for (std::size_t k = 0; k < n; ++k)
            std::fprintf(stderr, " %.17g", out[k]);
        if (range != nullptr)
            std::fprintf(stderr, " range %.17g", *range);
        if (sinElevation != nullptr)
            std::fprintf(stderr, " sinElevation %.17g", *sinElevation);
        std::fprintf(stderr, "\n");
    }
    if (result == 1) {
        for (std::size_t k = 0; k < n; ++k)
            if (!std::isfinite(out[k]))
                fuzzFault("an answered query gave a value that is not finite");
        if (range != nullptr && !std::isfinite(*range))
            fuzzFault("an answered query gave a range that is not finite");
        if (sinElevation != nullptr && !std::isfinite(*sinElevation))
            fuzzFault("an answered query gave a sine of elevation that is not finite");
        return;
    }
    if (result != 0)
        fuzzFault("a query returned neither 0 nor 1");
    for (std::size_t k = 0; k < n; ++k)
        if (!isSentinel(out[k]))
            fuzzFault("a refused query wrote an output");
    if (range != nullptr && !isSentinel(*range))
        fuzzFault("a refused query wrote its range");
    if (sinElevation != nullptr && !isSentinel(*sinElevation) && *sinElevation != -0.5)
        fuzzFault("a refused query wrote a sine of elevation other than -0.5");
}

#endif
