// Drives the exported class Sarvane with arbitrary calls over a small fixed
// directory of real EF18 files: orbit types, directories (missing, empty,
// a file, null), PRNs, weeks and seconds of every kind (NaN, infinities,
// huge and negative values among them), receivers and pseudoranges, and
// copies of the object. Every answer that returns 1 must be finite, every
// answer that returns 0 must leave its outputs untouched; otherwise the run
// stops.
//
// Input: byte 0 the orbit type, byte 1 the first directory; then one call
// after another, each an operation byte followed by its arguments.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "fuzz_input.h"
#include "orbit_fixture.h"
#include "sarvane.h"

namespace {

int orbitType(FuzzInput& in)
{
    const std::uint8_t b = in.byte();
    return b < 0xF8 ? b % 7 - 1 : in.i32(); // mostly -1 to 5
}

Gps_Time gpsTime(FuzzInput& in)
{
    Gps_Time t;
    const std::uint8_t w = in.byte();
    t.week = w < 0xF0 ? static_cast<std::uint16_t>(2047 + w % 4) : in.u16();
    t.seconds = in.byte() % 2 == 0 ? in.pick(fixtureSeconds) : in.pick(fuzzSpecialValues);
    return t;
}

void receiver(FuzzInput& in, double r[3])
{
    for (int k = 0; k < 3; ++k)
        r[k] = in.byte() % 2 == 0 ? in.pick(fixturePositions) : in.pick(fuzzSpecialValues);
}

double pseudorange(FuzzInput& in)
{
    return in.byte() % 2 == 0 ? in.pick(fixturePseudoranges) : in.pick(fuzzSpecialValues);
}

void trace(const char* call, int prn, const Gps_Time& t, const double* r = nullptr, double rho = 0)
{
    if (!fuzzTracing())
        return;
    std::fprintf(stderr, "%s(prn %d, week %u, seconds %.17g", call, prn, static_cast<unsigned>(t.week),
                 t.seconds);
    if (r != nullptr)
        std::fprintf(stderr, ", receiver %.17g %.17g %.17g, pseudorange %.17g", r[0], r[1], r[2], rho);
    std::fprintf(stderr, ")\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int type = orbitType(in);
    const char* dir = fixtureDirectory(in.byte());
    if (fuzzTracing())
        std::fprintf(stderr, "Sarvane(%d), setOrbitPath(%s)\n", type, dir != nullptr ? dir : "null");
    auto orbits = std::make_unique<Sarvane>(type);
    orbits->setOrbitPath(dir);

    for (int calls = 0; calls < 64 && !in.empty(); ++calls) {
        const std::uint8_t op = in.byte();
        switch (op % 9) {
        case 0: {
            const int type = orbitType(in);
            if (fuzzTracing())
                std::fprintf(stderr, "SetOrbitType(%d)\n", type);
            orbits->SetOrbitType(type);
            break;
        }
        case 1: {
            const char* dir = fixtureDirectory(in.byte());
            if (fuzzTracing())
                std::fprintf(stderr, "setOrbitPath(%s)\n", dir != nullptr ? dir : "null");
            orbits->setOrbitPath(dir);
            break;
        }
        case 2: {
            double pos[3];
            fillSentinel(pos, 3);
            const int prn = in.prn();
            const Gps_Time t = gpsTime(in);
            trace("xsat3", prn, t);
            checkOutputs(orbits->xsat3(prn, t, pos), pos, 3, nullptr, nullptr);
            break;
        }
        case 3: {
            double state[7];
            fillSentinel(state, 7);
            const int prn = in.prn();
            const Gps_Time t = gpsTime(in);
            trace("xsat7", prn, t);
            checkOutputs(orbits->xsat7(prn, t, state), state, 7, nullptr, nullptr);
            break;
        }
        case 4:
        case 5: {
            double r[3];
            receiver(in, r);
            const double rho = pseudorange(in);
            const int prn = in.prn();
            const Gps_Time t = gpsTime(in);
            double range = fuzzSentinel(), sinElevation = fuzzSentinel(), out[7];
            fillSentinel(out, 7);
            trace(op % 9 == 4 ? "xecf3" : "xecf7", prn, t, r, rho);
            if (op % 9 == 4) {
                checkOutputs(orbits->xecf3(rho, r, prn, t, range, sinElevation, out), out, 3, &range,
                             &sinElevation);
                if (!isSentinel(out[3]))
                    fuzzFault("xecf3 wrote past its three outputs");
            } else {
                checkOutputs(orbits->xecf7(rho, r, prn, t, range, sinElevation, out), out, 7, &range,
                             &sinElevation);
            }
            break;
        }
        case 6: // a copy takes over
            if (fuzzTracing())
                std::fprintf(stderr, "copy\n");
            orbits = std::make_unique<Sarvane>(*orbits);
            break;
        case 7: { // assigned from another object, then this one goes on
            Sarvane other(orbitType(in));
            other.setOrbitPath(fixtureDirectory(in.byte()));
            if (fuzzTracing())
                std::fprintf(stderr, "assigned\n");
            *orbits = other;
            break;
        }
        default: { // the directory of one orbit type's files, where queries find something
            const char* dir = fixtureDirectoryOfType(in.byte());
            if (fuzzTracing())
                std::fprintf(stderr, "setOrbitPath(%s)\n", dir);
            orbits->setOrbitPath(dir);
            break;
        }
        }
    }
    return 0;
}
