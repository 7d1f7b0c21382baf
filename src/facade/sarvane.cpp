#include "sarvane.h"

// The facade answers nothing until the engine that joins the EF18 source,
// the interpolator and the geometry exists; every query reports "not
// available" meanwhile.

Sarvane::Sarvane(int orbitType) : orbitType(orbitType), geometry(nullptr), engine(nullptr) {}

Sarvane::Sarvane(const Sarvane& other) : Sarvane(other.orbitType) {}

Sarvane::~Sarvane() = default;

Sarvane& Sarvane::operator=(const Sarvane& other)
{
    orbitType = other.orbitType;
    return *this;
}

void Sarvane::SetOrbitType(int newOrbitType) { orbitType = newOrbitType; }

void Sarvane::setOrbitPath(const char*) {}

int Sarvane::xsat3(int, const Gps_Time&, double*) { return 0; }

int Sarvane::xsat7(int, const Gps_Time&, double*) { return 0; }

int Sarvane::xecf3(double, const double*, int, const Gps_Time&, double&, double&, double*) { return 0; }

int Sarvane::xecf7(double, const double*, int, const Gps_Time&, double&, double&, double*) { return 0; }
