/*
 * Answers satellite clock queries through a ClockSource that each object owns alone, and keeps the
 * reason of the last query. If the source cannot be allocated the pointer stays null, and queries
 * then give 0 with sarvaneClockNoMemory. Copies take over the directory only and start with a
 * fresh reason.
 */
#include "sarvane_clock.h"

#include <new>

#include "clock_source.h"

namespace {

ClockSource* makeSource(const char* directory)
{
    auto* source = new (std::nothrow) ClockSource();
    if (source != nullptr)
        source->setDirectory(directory);
    return source;
}

} // namespace

SarvaneClock::SarvaneClock() : source(makeSource(nullptr)), lastReason(sarvaneClockAnswered) {}

SarvaneClock::SarvaneClock(const SarvaneClock& other)
    : source(makeSource(other.source != nullptr ? other.source->directory() : nullptr)),
      lastReason(sarvaneClockAnswered)
{
}

SarvaneClock::~SarvaneClock() { delete source; }

SarvaneClock& SarvaneClock::operator=(const SarvaneClock& other)
{
    // Without this test, self-assignment would replace the source and lose the last reason.
    if (this == &other)
        return *this;
    ClockSource* fresh = makeSource(other.source != nullptr ? other.source->directory() : nullptr);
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
