/* What the C tests of the C interface take from C++: EF18 files written
 * with the test support's writer, and the answers of the C++ class Sarvane
 * to compare with. */
#ifndef SARVANE_TEST_C_API_FIXTURE_H
#define SARVANE_TEST_C_API_FIXTURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Days 2 to 4 of GPS week 2048 as daily wide files (orbit type 4) for PRNs
 * 5, 7 and 12, every 900 s, in dir; 0 when they cannot be written. */
int write_fixture_files(const char* dir);
/* A temporary directory with those files, written on the first call and
 * removed when the program ends; NULL when it cannot be made. */
const char* fixture_directory(void);

/* The C++ class on a directory, called with the same arguments as the C
 * interface (weeks within 0 to 65535). */
typedef struct ClassOrbits ClassOrbits;
ClassOrbits* class_new(int orbitType, const char* dir);
void class_free(ClassOrbits* orbits);
int class_xsat3(ClassOrbits* orbits, int prn, int week, double seconds, double pos[3]);
int class_xsat7(ClassOrbits* orbits, int prn, int week, double seconds, double state[7]);
int class_xecf3(ClassOrbits* orbits, int prn, int week, double seconds, double pseudorange,
                const double receiver[3], double* range, double* sinElevation, double pos[3]);
int class_xecf7(ClassOrbits* orbits, int prn, int week, double seconds, double pseudorange,
                const double receiver[3], double* range, double* sinElevation, double state[7]);

#ifdef __cplusplus
}
#endif

#endif
