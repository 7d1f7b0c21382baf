// Drives the C interface's batch calls with arbitrary counts, arrays and
// null pointers over the fixed EF18 files. Arrays are heap blocks of
// exactly the size that n asks for, so that a read or write past them is
// caught. A refused call (null handle or array, n <= 0) returns 0 and
// writes nothing, statuses included; otherwise it returns the number of
// statuses 1, each query with status 1 has finite outputs and each with
// status 0 left its outputs untouched.
//
// Input: byte 0 the orbit type, byte 1 the directory; then calls, each an
// operation byte, a count and a byte of which pointers are null, then the
// queries' arguments.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ef18_family.h"
#include "fuzz_input.h"
#include "orbit_fixture.h"
#include "sarvane_c.h"

namespace {

constexpr int maxBatch = 40;

int week(FuzzInput& in)
{
    const std::uint8_t b = in.byte();
    if (b < 0xE0)
        return 2047 + b % 4;
    if (b < 0xF0)
        return b % 2 == 0 ? -1 - b % 8 : 65535 + b % 8; // just outside 0 to 65535
    return in.i32();
}

struct Batch {
    std::vector<int> prn, week, status;
    std::vector<double> seconds, pseudorange, receiver, range, sinElevation, out;
};

// A null pointer for the arrays whose bit is set in `nulls` (bit 7 means
// that none is null, so that most calls get through).
template <typename T> T* pointer(std::vector<T>& v, std::uint8_t nulls, int bit)
{
    if ((nulls & 0x80) == 0 && (nulls & (1u << bit)) != 0)
        return nullptr;
    return v.data();
}

// sarvane_state_batch on the queries that sarvane_xsat7_batch has just
// answered into `b` (null where `refused` made it refuse): refused alike;
// each part written finite and the others untouched; where xsat7 answered,
// all three parts with its bits, but where the second call can find other
// files held and answer from them: for half-day files, and once the handle
// may hold files of another family or directory than its own (its orbit
// type or directory changed: held files outlive the settings, and answer
// while they are held).
void checkStateBatch(SarvaneHandle* h, int n, const int* prn, const int* weeks, const double* seconds,
                     const Batch& b, bool refused, bool nullState, bool nullStatus, bool withRelativity,
                     bool heldMayDiffer)
{
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::vector<double> state(7 * count, fuzzSentinel()), relativity(count, fuzzSentinel());
    std::vector<int> bits(count, -7);
    const int answered = sarvane_state_batch(h, n, prn, weeks, seconds, nullState ? nullptr : state.data(),
                                             withRelativity ? relativity.data() : nullptr,
                                             nullStatus ? nullptr : bits.data());
    const int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;
    const int all = motion | SARVANE_STATE_CLOCK;
    int moving = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int given = bits[i];
        if (refused) {
            if (given != -7)
                fuzzFault("a refused state batch wrote a status");
            continue;
        }
        if (given < 0 || given > (all | SARVANE_STATE_RELATIVITY) ||
            ((given & SARVANE_STATE_RELATIVITY) != 0 && !(withRelativity && (given & motion) == motion)))
            fuzzFault("a state batch status holds other bits than those of the parts given");
        moving += (given & motion) == motion ? 1 : 0;
        const double* s = &state[7 * i];
        const int parts[7] = {1, 1, 1, 2, 2, 2, 4};
        for (int k = 0; k < 7; ++k)
            if ((given & parts[k]) != 0 ? !std::isfinite(s[k]) : !isSentinel(s[k]))
                fuzzFault("a state part is not finite where given, or written where not");
        if ((given & SARVANE_STATE_RELATIVITY) != 0 ? !std::isfinite(relativity[i]) : !isSentinel(relativity[i]))
            fuzzFault("the relativistic term is not finite where given, or written where not");
        if (!heldMayDiffer && (b.status[i] == 1) != ((given & all) == all))
            fuzzFault("the state batch gives all three parts where xsat7 does not answer, or the reverse");
        if (!heldMayDiffer && b.status[i] == 1 && std::memcmp(s, &b.out[7 * i], 7 * sizeof *s) != 0)
            fuzzFault("the state batch differs from xsat7 where xsat7 answers");
    }
    if (answered != (refused ? 0 : moving))
        fuzzFault("the state batch's result is not its number of positions and velocities given");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    int orbitType = in.byte() % 7 - 1;
    SarvaneHandle* handle = sarvane_new(orbitType);
    if (handle == nullptr)
        fuzzFault("sarvane_new gave no handle");
    const char* directory = fixtureDirectory(in.byte());
    sarvane_set_orbit_path(handle, directory);
    // Whether files of another family or directory may be held.
    const Ef18Family* const firstFamily = &ef18Family(orbitType);
    bool otherFilesHeld = false;

    for (int calls = 0; calls < 16 && !in.empty(); ++calls) {
        const std::uint8_t op = in.byte();
        if (op % 6 == 4) {
            orbitType = in.byte() % 7 - 1;
            if (sarvane_set_orbit_type(handle, orbitType) != 1)
                fuzzFault("sarvane_set_orbit_type refused a handle");
            otherFilesHeld = otherFilesHeld || &ef18Family(orbitType) != firstFamily;
            continue;
        }
        if (op % 6 == 5) {
            const char* next = fixtureDirectory(in.byte());
            if (sarvane_set_orbit_path(handle, next) != 1)
                fuzzFault("sarvane_set_orbit_path refused a handle");
            otherFilesHeld = otherFilesHeld || (next == nullptr) != (directory == nullptr) ||
                             (next != nullptr && directory != nullptr && std::strcmp(next, directory) != 0);
            continue;
        }
        const int kind = op % 6; // 0 xsat3, 1 xsat7, 2 xecf3, 3 xecf7
        const int width = kind == 1 || kind == 3 ? 7 : 3;
        const bool geometry = kind >= 2;

        const std::uint8_t c = in.byte();
        const int n =
            c < 0xF0 ? c % (maxBatch + 1) : (c % 2 == 0 ? -static_cast<int>(c % 5) : in.i32() % 4 - 4);
        const std::uint8_t nulls = in.byte();
        const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;

        Batch b;
        b.prn.resize(count);
        b.week.resize(count);
        b.status.assign(count, -7);
        b.seconds.resize(count);
        b.pseudorange.resize(count);
        b.receiver.resize(3 * count);
        b.range.assign(count, fuzzSentinel());
        b.sinElevation.assign(count, fuzzSentinel());
        b.out.assign(width * count, fuzzSentinel());
        for (std::size_t i = 0; i < count; ++i) {
            b.prn[i] = in.prn();
            b.week[i] = week(in);
            b.seconds[i] = in.byte() % 2 == 0 ? in.pick(fixtureSeconds) : in.pick(fuzzSpecialValues);
            if (geometry) {
                b.pseudorange[i] = in.pick(fixturePseudoranges);
                for (int k = 0; k < 3; ++k)
                    b.receiver[3 * i + k] = in.pick(fixturePositions);
            }
        }
        // An empty vector's data() may be null or not; with n <= 0 nothing
        // may be read through it either way.
        SarvaneHandle* h = (nulls & 0x80) == 0 && (nulls & 0x40) != 0 ? nullptr : handle;
        int* prn = pointer(b.prn, nulls, 0);
        int* weeks = pointer(b.week, nulls, 1);
        double* seconds = pointer(b.seconds, nulls, 2);
        double* out = pointer(b.out, nulls, 3);
        int* status = pointer(b.status, nulls, 4);
        double* pseudorange = pointer(b.pseudorange, nulls, 5);
        double* receiver = pointer(b.receiver, nulls, 5);
        double* range = pointer(b.range, nulls, 6);
        double* sinElevation = pointer(b.sinElevation, nulls, 6);

        int answered = 0;
        bool refused = h == nullptr || n <= 0 || prn == nullptr || weeks == nullptr || seconds == nullptr ||
                       out == nullptr || status == nullptr;
        switch (kind) {
        case 0:
            answered = sarvane_xsat3_batch(h, n, prn, weeks, seconds, out, status);
            break;
        case 1:
            answered = sarvane_xsat7_batch(h, n, prn, weeks, seconds, out, status);
            checkStateBatch(h, n, prn, weeks, seconds, b, refused, out == nullptr, status == nullptr,
                            (nulls & 0x20) == 0, orbitType == 3 || otherFilesHeld);
            break;
        default:
            refused = refused || pseudorange == nullptr || receiver == nullptr || range == nullptr ||
                      sinElevation == nullptr;
            answered = kind == 2 ? sarvane_xecf3_batch(h, n, prn, weeks, seconds, pseudorange, receiver, range,
                                                       sinElevation, out, status)
                                 : sarvane_xecf7_batch(h, n, prn, weeks, seconds, pseudorange, receiver, range,
                                                       sinElevation, out, status);
            break;
        }

        if (refused) {
            if (answered != 0)
                fuzzFault("a refused batch call returned other than 0");
            for (std::size_t i = 0; i < count; ++i) {
                if (b.status[i] != -7)
                    fuzzFault("a refused batch call wrote a status");
                checkOutputs(0, &b.out[width * i], width, geometry ? &b.range[i] : nullptr, nullptr);
                if (geometry && !isSentinel(b.sinElevation[i]))
                    fuzzFault("a refused batch call wrote a sine of elevation");
            }
            continue;
        }
        int ones = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (b.status[i] != 0 && b.status[i] != 1)
                fuzzFault("a batch status is neither 0 nor 1");
            ones += b.status[i];
            if (b.week[i] < 0 || b.week[i] > 65535) {
                if (b.status[i] != 0)
                    fuzzFault("a query with a week outside 0 to 65535 was answered");
                if (geometry && !isSentinel(b.sinElevation[i]))
                    fuzzFault("a query with a week outside 0 to 65535 wrote a sine of elevation");
            }
            checkOutputs(b.status[i], &b.out[width * i], width, geometry ? &b.range[i] : nullptr,
                         geometry ? &b.sinElevation[i] : nullptr);
        }
        if (answered != ones)
            fuzzFault("a batch call's result is not its number of statuses 1");
    }

    // The single forms refuse a null handle and null outputs.
    double pos[7], range = fuzzSentinel(), sinElevation = fuzzSentinel();
    const double station[3] = {4075580.0, 931854.0, 4801568.0};
    fillSentinel(pos, 7);
    if (sarvane_xsat3(nullptr, 5, 2049, 0.0, pos) != 0 || sarvane_xsat7(handle, 5, 2049, 0.0, nullptr) != 0 ||
        sarvane_xecf3(handle, 5, 2049, 0.0, 2.2e7, station, nullptr, &sinElevation, pos) != 0 ||
        sarvane_xecf7(handle, 5, 2049, 0.0, 2.2e7, nullptr, &range, &sinElevation, pos) != 0)
        fuzzFault("a single call with a null pointer was not refused");
    checkOutputs(0, pos, 7, &range, nullptr);
    if (!isSentinel(sinElevation))
        fuzzFault("a refused single call wrote a sine of elevation");
    sarvane_free(handle);
    return 0;
}
