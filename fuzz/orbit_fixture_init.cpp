// libFuzzer's start-up hook for the targets that query the fixed EF18
// files: the files are converted once, before the first input, so that no
// input pays for the conversion.
#include "orbit_fixture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeOrbitFixture();
    return 0;
}
