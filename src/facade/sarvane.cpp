#include "sarvane.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "all_finite.h"
#include "eph_ef18_ecf.h"

namespace {

// A new engine with the given settings, or null when it cannot be had.
EphEf18Ecf* makeEngine(int orbitType, const char* orbitDirectory)
{
    auto* engine = new (std::nothrow) EphEf18Ecf();
    if (engine != nullptr) {
        engine->SetOrbitType(orbitType);
        if (orbitDirectory != nullptr)
            engine->setOrbitPath(orbitDirectory);
    }
    return engine;
}

void release(EphEf18Ecf* engine)
{
    EphRaw* raw = engine;
    delete raw; // through the virtual destructor of EphRaw
}

} // namespace

Sarvane::Sarvane(int orbitType)
    : orbitType(orbitType), geometry(nullptr), engine(makeEngine(orbitType, nullptr))
{
    geometry = engine;
}

// A copy gets an engine of its own with the same settings; files and
// windows are not shared.
Sarvane::Sarvane(const Sarvane& other)
    : orbitType(other.orbitType), geometry(nullptr),
      engine(makeEngine(other.orbitType, other.engine != nullptr ? other.engine->orbitDirectory() : nullptr))
{
    geometry = engine;
}

Sarvane::~Sarvane()
{
    if (engine != nullptr)
        release(engine);
}

Sarvane& Sarvane::operator=(const Sarvane& other)
{
    if (this == &other)
        return *this;
    EphEf18Ecf* fresh =
        makeEngine(other.orbitType, other.engine != nullptr ? other.engine->orbitDirectory() : nullptr);
    if (engine != nullptr)
        release(engine);
    orbitType = other.orbitType;
    engine = fresh;
    geometry = fresh;
    return *this;
}

void Sarvane::SetOrbitType(int newOrbitType)
{
    orbitType = newOrbitType;
    if (engine != nullptr)
        engine->SetOrbitType(newOrbitType);
}

void Sarvane::setOrbitPath(const char* directory)
{
    if (engine != nullptr)
        engine->setOrbitPath(directory);
}

int Sarvane::xsat3(int prn, const Gps_Time& t, double pos[3])
{
    // The interpolator refuses an answer that is not finite itself, testing
    // it only where the window's fit does not already rule that out.
    if (engine == nullptr)
        return 0;
    return engine->finitePosition(prn, t, pos);
}

int Sarvane::xsat7(int prn, const Gps_Time& t, double state[7])
{
    // A fit through samples of finite but huge coordinates can overflow:
    // such an answer is refused, with the caller's array left as it was.
    double answer[7];
    if (geometry == nullptr || geometry->posVelClock(prn, t, answer) == 0 || !allFinite(answer, 7))
        return 0;
    std::copy(std::begin(answer), std::end(answer), state);
    return 1;
}

int Sarvane::xecf3(double pseudorange, const double receiver[3], int prn, const Gps_Time& t, double& range,
                   double& sinElevation, double pos[3])
{
    if (geometry == nullptr)
        return 0;
    return geometry->xecf3(pseudorange, receiver, prn, t, range, sinElevation, pos);
}

int Sarvane::xecf7(double pseudorange, const double receiver[3], int prn, const Gps_Time& t, double& range,
                   double& sinElevation, double state[7])
{
    if (geometry == nullptr)
        return 0;
    double rangeRate = pseudorange; // computed, and not reported to the host
    return geometry->xecf7(pseudorange, receiver, prn, t, range, rangeRate, sinElevation, state);
}
