#include "sarvane_clock.h"

#include <new>

#include "clock_source.h"

namespace {

ClockSource* makeSource() { return new (std::nothrow) ClockSource(); }

// A source that looks where `other` looks, holding no file yet; one without
// a directory where `other` is null; null where it cannot be allocated.
ClockSource* copySource(const ClockSource* other)
{
    return other != nullptr ? new (std::nothrow) ClockSource(*other) : makeSource();
}

} // namespace

SarvaneClock::SarvaneClock() : source(makeSource()), lastReason(sarvaneClockAnswered) {}

SarvaneClock::SarvaneClock(const SarvaneClock& other)
    : source(copySource(other.source)), lastReason(sarvaneClockAnswered)
{
}

SarvaneClock::~SarvaneClock() { delete source; }

SarvaneClock& SarvaneClock::operator=(const SarvaneClock& other)
{
    if (this == &other)
        return *this;
    ClockSource* fresh = copySource(other.source);
    delete source;
    source = fresh;
    lastReason = sarvaneClockAnswered;
    return *this;
}

void SarvaneClock::setOrbitPath(const char* directory)
{
    if (source != nullptr)
        source->setDirectory(directory);
}

int SarvaneClock::clock(char system, int number, const Gps_Time& t, double& offset)
{
    // With no source, `offset` is not written.
    lastReason = source != nullptr ? source->offset(system, number, t, offset) : sarvaneClockNoMemory;
    return lastReason == sarvaneClockAnswered;
}
