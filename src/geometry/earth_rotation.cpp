#include "earth_rotation.h"

#include <cmath>

#include "speed_of_light.h"
#include "sum_zyx.h"

namespace {
// The Earth's rotation rate, rad/s.
constexpr double earthRotationRate = 7.2921151467e-5;
// The rate divided by c, per metre: a true quotient, rounded once.
constexpr double omegaOverC = earthRotationRate / speedOfLight;
static_assert(omegaOverC == 2.4323877909897254e-13, "omega / c as the answers were fixed with");
} // namespace

void earthRotation(double* satellite, const double* receiver, double& range, double* lineOfSight)
{
    const double dx = satellite[0] - receiver[0];
    const double dy = satellite[1] - receiver[1];
    const double dz = satellite[2] - receiver[2];
    const double rho0 = std::sqrt(sumZyx(dx * dx, dy * dy, dz * dz));
    const double q = receiver[1] * satellite[0] - receiver[0] * satellite[1];
    const double theta = (q * omegaOverC + rho0) * -omegaOverC;
    const double sx = satellite[0];
    const double sy = satellite[1];
    satellite[0] = sx - theta * sy;
    satellite[1] = sy + theta * sx;
    // A satellite at the receiver has no direction: q / rho0 is taken as 0,
    // so that the range comes out 0 and not 0 / 0.
    const double qOverRho = rho0 == 0 ? 0.0 : q / rho0;
    range = rho0 - theta * qOverRho;
    lineOfSight[0] = satellite[0] - receiver[0];
    lineOfSight[1] = satellite[1] - receiver[1];
    lineOfSight[2] = satellite[2] - receiver[2];
}
