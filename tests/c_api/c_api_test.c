/* The C interface, compiled as C: refusals, and answers bit for bit equal
 * to the C++ class's, one by one and in batches.
 *
 *   sarvane_c_api_tests [GROUP]             runs one group of checks, or all
 *   sarvane_c_api_tests write-fixture DIR   writes the fixture's EF18 files */
#include <stdio.h>
#include <string.h>

#include "c_api_fixture.h"
#include "sarvane_c.h"

#if defined(_WIN32)
#  include <windows.h>
#endif

static int failures = 0;

#define CHECK(cond)                                                                                            \
  do {                                                                                                         \
    if (!(cond)) {                                                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                                 \
      ++failures;                                                                                              \
    }                                                                                                          \
  } while (0)

/* Every output starts as this value, so that untouched outputs show. */
static const double untouched = -12345.678;

static void fill(double* values, int count)
{
    int i;
    for (i = 0; i < count; ++i)
        values[i] = untouched;
}

static int allUntouched(const double* values, int count)
{
    int i;
    for (i = 0; i < count; ++i)
        if (memcmp(&values[i], &untouched, sizeof untouched) != 0)
            return 0;
    return 1;
}

static const double station[3] = {4027893.6, 307045.6, 4919475.0};

/* Queries on the fixture files (days 2 to 4 of week 2048, PRNs 5, 7, 12),
 * with the answer that the files allow. */
struct Query {
    int prn, week;
    double seconds, pseudorange;
    int available;
};

static const struct Query queries[] = {
    {5, 2048, 216000.25, 21000000.0, 1},
    {7, 2048, 302400.0, 23500000.5, 1},
    {12, 2048, 388800.75, 24800000.0, 1},
    {9, 2048, 216000.0, 22000000.0, 0},            /* PRN not in the files */
    {5, 2048, 500000.0, 22000000.0, 0},            /* day 5: no file */
    {5, 2047, 216000.0, 22000000.0, 0},            /* week 2047: no files */
    {5 + 256, 2048, 216900.0, 22000000.0, 1},      /* only the low 8 bits of the PRN count */
    {7, 2047, 302400.0 + 604800.0, 23500000.5, 1}, /* the same time as a week later's seconds */
    {12, 2048, 216000.5, 20200000.0, 1},
    {7, 2048, 302400.0 + 0.125, 23500000.5, 1},
};
#define QUERY_COUNT ((int)(sizeof queries / sizeof queries[0]))

static SarvaneHandle* openHandle(void)
{
    SarvaneHandle* h = sarvane_new(4);
    CHECK(h != NULL);
    if (h != NULL)
        CHECK(sarvane_set_orbit_path(h, fixture_directory()) == 1);
    return h;
}

/* Null handles and pointers, and weeks that do not fit, are refused with 0
 * and nothing is written; with n <= 0 a batch does nothing. */
static void refusals(void)
{
    SarvaneHandle* h = openHandle();
    double pos[3], state[7], range = untouched, sine = untouched;
    double batchPos[6], batchRange[2], batchSine[2], receivers[6];
    int prn[2] = {5, 7}, week[2] = {2048, 2048}, status[2] = {-1, -1};
    double seconds[2] = {216000.25, 302400.0}, pseudorange[2] = {21000000.0, 23500000.5};
    const int badWeeks[] = {-1, 65536, 2048 + 65536, 2048 - 65536};
    int i;
    if (h == NULL)
        return;
    for (i = 0; i < 2; ++i)
        memcpy(receivers + 3 * i, station, sizeof station);

    sarvane_free(NULL);
    CHECK(sarvane_set_orbit_type(NULL, 4) == 0);
    CHECK(sarvane_set_orbit_path(NULL, fixture_directory()) == 0);

    fill(pos, 3);
    fill(state, 7);
    CHECK(sarvane_xsat3(NULL, 5, 2048, 216000.25, pos) == 0);
    CHECK(sarvane_xsat7(NULL, 5, 2048, 216000.25, state) == 0);
    CHECK(sarvane_xecf3(NULL, 5, 2048, 216000.25, 21000000.0, station, &range, &sine, pos) == 0);
    CHECK(sarvane_xecf7(NULL, 5, 2048, 216000.25, 21000000.0, station, &range, &sine, state) == 0);
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, NULL) == 0);
    CHECK(sarvane_xsat7(h, 5, 2048, 216000.25, NULL) == 0);
    CHECK(sarvane_xecf3(h, 5, 2048, 216000.25, 21000000.0, NULL, &range, &sine, pos) == 0);
    CHECK(sarvane_xecf3(h, 5, 2048, 216000.25, 21000000.0, station, NULL, &sine, pos) == 0);
    CHECK(sarvane_xecf3(h, 5, 2048, 216000.25, 21000000.0, station, &range, NULL, pos) == 0);
    CHECK(sarvane_xecf3(h, 5, 2048, 216000.25, 21000000.0, station, &range, &sine, NULL) == 0);
    CHECK(sarvane_xecf7(h, 5, 2048, 216000.25, 21000000.0, NULL, &range, &sine, state) == 0);
    CHECK(sarvane_xecf7(h, 5, 2048, 216000.25, 21000000.0, station, NULL, &sine, state) == 0);
    CHECK(sarvane_xecf7(h, 5, 2048, 216000.25, 21000000.0, station, &range, NULL, state) == 0);
    CHECK(sarvane_xecf7(h, 5, 2048, 216000.25, 21000000.0, station, &range, &sine, NULL) == 0);
    CHECK(allUntouched(pos, 3) && allUntouched(state, 7) && allUntouched(&range, 1) && allUntouched(&sine, 1));

    /* A week taken modulo 65536 would be week 2048, which the files answer. */
    for (i = 0; i < (int)(sizeof badWeeks / sizeof badWeeks[0]); ++i) {
        CHECK(sarvane_xsat3(h, 5, badWeeks[i], 216000.25, pos) == 0);
        CHECK(sarvane_xsat7(h, 5, badWeeks[i], 216000.25, state) == 0);
        CHECK(sarvane_xecf3(h, 5, badWeeks[i], 216000.25, 21000000.0, station, &range, &sine, pos) == 0);
        CHECK(sarvane_xecf7(h, 5, badWeeks[i], 216000.25, 21000000.0, station, &range, &sine, state) == 0);
    }
    CHECK(allUntouched(pos, 3) && allUntouched(state, 7) && allUntouched(&range, 1) && allUntouched(&sine, 1));
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, pos) == 1);

    fill(batchPos, 6);
    fill(batchRange, 2);
    fill(batchSine, 2);
    CHECK(sarvane_xsat3_batch(NULL, 2, prn, week, seconds, batchPos, status) == 0);
    CHECK(sarvane_xsat3_batch(h, 2, NULL, week, seconds, batchPos, status) == 0);
    CHECK(sarvane_xsat3_batch(h, 2, prn, NULL, seconds, batchPos, status) == 0);
    CHECK(sarvane_xsat3_batch(h, 2, prn, week, NULL, batchPos, status) == 0);
    CHECK(sarvane_xsat3_batch(h, 2, prn, week, seconds, NULL, status) == 0);
    CHECK(sarvane_xsat3_batch(h, 2, prn, week, seconds, batchPos, NULL) == 0);
    CHECK(sarvane_xsat7_batch(h, 2, prn, week, seconds, NULL, status) == 0);
    CHECK(sarvane_xecf3_batch(h, 2, prn, week, seconds, NULL, receivers, batchRange, batchSine, batchPos,
                              status) == 0);
    CHECK(sarvane_xecf3_batch(h, 2, prn, week, seconds, pseudorange, NULL, batchRange, batchSine, batchPos,
                              status) == 0);
    CHECK(sarvane_xecf3_batch(h, 2, prn, week, seconds, pseudorange, receivers, NULL, batchSine, batchPos,
                              status) == 0);
    CHECK(sarvane_xecf3_batch(h, 2, prn, week, seconds, pseudorange, receivers, batchRange, NULL, batchPos,
                              status) == 0);
    CHECK(sarvane_xecf7_batch(NULL, 2, prn, week, seconds, pseudorange, receivers, batchRange, batchSine,
                              batchPos, status) == 0);
    CHECK(status[0] == -1 && status[1] == -1);
    for (i = 0; i >= -1; --i) {
        CHECK(sarvane_xsat3_batch(h, i, prn, week, seconds, batchPos, status) == 0);
        CHECK(sarvane_xsat7_batch(h, i, prn, week, seconds, batchPos, status) == 0);
        CHECK(sarvane_xecf3_batch(h, i, prn, week, seconds, pseudorange, receivers, batchRange, batchSine,
                                  batchPos, status) == 0);
        CHECK(sarvane_xecf7_batch(h, i, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL) == 0);
    }
    CHECK(status[0] == -1 && status[1] == -1);
    CHECK(allUntouched(batchPos, 6) && allUntouched(batchRange, 2) && allUntouched(batchSine, 2));

    /* In a batch a week that does not fit refuses its own query only. */
    week[0] = 2048 + 65536;
    CHECK(sarvane_xsat3_batch(h, 2, prn, week, seconds, batchPos, status) == 1);
    CHECK(status[0] == 0 && status[1] == 1);
    CHECK(allUntouched(batchPos, 3) && !allUntouched(batchPos + 3, 3));
    sarvane_free(h);
}

/* Single forms: each of the four queries on its own handle, and the class
 * on its own engine, asked the same questions in the same order. */
static void singleFormsMatchTheClass(void)
{
    int form, i;
    for (form = 0; form < 4; ++form) {
        SarvaneHandle* h = openHandle();
        ClassOrbits* c = class_new(4, fixture_directory());
        if (h == NULL)
            return;
        for (i = 0; i < QUERY_COUNT; ++i) {
            const struct Query* q = &queries[i];
            double got[9], want[9]; /* state, range, sine */
            int gotResult = -1, wantResult = -1;
            fill(got, 9);
            fill(want, 9);
            switch (form) {
            case 0:
                gotResult = sarvane_xsat3(h, q->prn, q->week, q->seconds, got);
                wantResult = class_xsat3(c, q->prn, q->week, q->seconds, want);
                break;
            case 1:
                gotResult = sarvane_xsat7(h, q->prn, q->week, q->seconds, got);
                wantResult = class_xsat7(c, q->prn, q->week, q->seconds, want);
                break;
            case 2:
                gotResult = sarvane_xecf3(h, q->prn, q->week, q->seconds, q->pseudorange, station, &got[7],
                                          &got[8], got);
                wantResult = class_xecf3(c, q->prn, q->week, q->seconds, q->pseudorange, station, &want[7],
                                         &want[8], want);
                break;
            default:
                gotResult = sarvane_xecf7(h, q->prn, q->week, q->seconds, q->pseudorange, station, &got[7],
                                          &got[8], got);
                wantResult = class_xecf7(c, q->prn, q->week, q->seconds, q->pseudorange, station, &want[7],
                                         &want[8], want);
            }
            CHECK(gotResult == q->available);
            CHECK(wantResult == q->available);
            if (memcmp(got, want, sizeof got) != 0) {
                fprintf(stderr, "form %d, query %d: answers differ from the class's\n", form, i);
                ++failures;
            }
        }
        class_free(c);
        sarvane_free(h);
    }
}

/* Batch forms: the whole table in one call agrees with the class asked one
 * by one; statuses follow the availability of each query. */
static void batchFormsMatchTheClass(void)
{
    int prn[QUERY_COUNT], week[QUERY_COUNT], status[QUERY_COUNT];
    double seconds[QUERY_COUNT], pseudorange[QUERY_COUNT], receivers[3 * QUERY_COUNT];
    double got[7 * QUERY_COUNT], gotRange[QUERY_COUNT], gotSine[QUERY_COUNT];
    double want[7 * QUERY_COUNT], wantRange[QUERY_COUNT], wantSine[QUERY_COUNT];
    int form, i, available = 0;
    for (i = 0; i < QUERY_COUNT; ++i) {
        prn[i] = queries[i].prn;
        week[i] = queries[i].week;
        seconds[i] = queries[i].seconds;
        pseudorange[i] = queries[i].pseudorange;
        memcpy(receivers + 3 * i, station, sizeof station);
        receivers[3 * i] += 10.0 * i; /* a receiver of each query's own */
        available += queries[i].available;
    }
    for (form = 0; form < 4; ++form) {
        SarvaneHandle* h = openHandle();
        ClassOrbits* c = class_new(4, fixture_directory());
        int answered = -1, ok = 1;
        if (h == NULL)
            return;
        fill(got, 7 * QUERY_COUNT);
        fill(want, 7 * QUERY_COUNT);
        fill(gotRange, QUERY_COUNT);
        fill(wantRange, QUERY_COUNT);
        fill(gotSine, QUERY_COUNT);
        fill(wantSine, QUERY_COUNT);
        memset(status, 0x5A, sizeof status);
        switch (form) {
        case 0:
            answered = sarvane_xsat3_batch(h, QUERY_COUNT, prn, week, seconds, got, status);
            for (i = 0; i < QUERY_COUNT; ++i)
                ok &= class_xsat3(c, prn[i], week[i], seconds[i], want + 3 * i) == status[i];
            break;
        case 1:
            answered = sarvane_xsat7_batch(h, QUERY_COUNT, prn, week, seconds, got, status);
            for (i = 0; i < QUERY_COUNT; ++i)
                ok &= class_xsat7(c, prn[i], week[i], seconds[i], want + 7 * i) == status[i];
            break;
        case 2:
            answered = sarvane_xecf3_batch(h, QUERY_COUNT, prn, week, seconds, pseudorange, receivers, gotRange,
                                           gotSine, got, status);
            for (i = 0; i < QUERY_COUNT; ++i)
                ok &= class_xecf3(c, prn[i], week[i], seconds[i], pseudorange[i], receivers + 3 * i,
                                  &wantRange[i], &wantSine[i], want + 3 * i) == status[i];
            break;
        default:
            answered = sarvane_xecf7_batch(h, QUERY_COUNT, prn, week, seconds, pseudorange, receivers, gotRange,
                                           gotSine, got, status);
            for (i = 0; i < QUERY_COUNT; ++i)
                ok &= class_xecf7(c, prn[i], week[i], seconds[i], pseudorange[i], receivers + 3 * i,
                                  &wantRange[i], &wantSine[i], want + 7 * i) == status[i];
        }
        CHECK(ok);
        CHECK(answered == available);
        for (i = 0; i < QUERY_COUNT; ++i)
            CHECK(status[i] == queries[i].available);
        CHECK(memcmp(got, want, sizeof got) == 0);
        CHECK(memcmp(gotRange, wantRange, sizeof gotRange) == 0);
        CHECK(memcmp(gotSine, wantSine, sizeof gotSine) == 0);
        class_free(c);
        sarvane_free(h);
    }
}

/* The state batch on files without flags: every part of each available
 * query, as the class's xsat7 gives it, and the relativistic term; nothing
 * for the others, nor for a week that does not fit; refusals as the other
 * batches', with a null relativity array allowed. */
static void stateBatch(void)
{
    const int all = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY | SARVANE_STATE_CLOCK;
    int prn[QUERY_COUNT], week[QUERY_COUNT], status[QUERY_COUNT];
    double seconds[QUERY_COUNT], got[7 * QUERY_COUNT], want[7 * QUERY_COUNT], terms[QUERY_COUNT];
    int i, available = 0;
    SarvaneHandle* h = openHandle();
    ClassOrbits* c = class_new(4, fixture_directory());
    if (h == NULL)
        return;
    fill(got, 7 * QUERY_COUNT);
    fill(want, 7 * QUERY_COUNT);
    fill(terms, QUERY_COUNT);
    for (i = 0; i < QUERY_COUNT; ++i) {
        prn[i] = queries[i].prn;
        week[i] = queries[i].week;
        seconds[i] = queries[i].seconds;
        available += queries[i].available;
        CHECK(class_xsat7(c, prn[i], week[i], seconds[i], want + 7 * i) == queries[i].available);
    }
    week[1] = 2048 + 65536;
    CHECK(sarvane_state_batch(h, QUERY_COUNT, prn, week, seconds, got, terms, status) == available - 1);
    for (i = 0; i < QUERY_COUNT; ++i) {
        const int given = i != 1 && queries[i].available;
        CHECK(status[i] == (given ? all | SARVANE_STATE_RELATIVITY : 0));
        CHECK(given ? memcmp(got + 7 * i, want + 7 * i, 7 * sizeof *got) == 0 : allUntouched(got + 7 * i, 7));
        CHECK(given ? terms[i] != untouched && terms[i] < 1e-7 && terms[i] > -1e-7
                    : allUntouched(terms + i, 1));
    }
    week[1] = 2048;

    fill(got, 7 * QUERY_COUNT);
    memset(status, 0x5A, sizeof status);
    CHECK(sarvane_state_batch(NULL, QUERY_COUNT, prn, week, seconds, got, NULL, status) == 0);
    CHECK(sarvane_state_batch(h, QUERY_COUNT, NULL, week, seconds, got, NULL, status) == 0);
    CHECK(sarvane_state_batch(h, QUERY_COUNT, prn, NULL, seconds, got, NULL, status) == 0);
    CHECK(sarvane_state_batch(h, QUERY_COUNT, prn, week, NULL, got, NULL, status) == 0);
    CHECK(sarvane_state_batch(h, QUERY_COUNT, prn, week, seconds, NULL, NULL, status) == 0);
    CHECK(sarvane_state_batch(h, QUERY_COUNT, prn, week, seconds, got, NULL, NULL) == 0);
    CHECK(sarvane_state_batch(h, 0, prn, week, seconds, got, NULL, status) == 0);
    CHECK(sarvane_state_batch(h, -1, prn, week, seconds, got, NULL, status) == 0);
    CHECK(allUntouched(got, 7 * QUERY_COUNT) && status[0] == 0x5A5A5A5A);
    CHECK(sarvane_state_batch(h, QUERY_COUNT, prn, week, seconds, got, NULL, status) == available);
    for (i = 0; i < QUERY_COUNT; ++i)
        CHECK(status[i] == (queries[i].available ? all : 0));
    CHECK(memcmp(got, want, sizeof got) == 0);
    class_free(c);
    sarvane_free(h);
}

/* The setters reach the class: the orbit type chooses the files looked for,
 * and a null directory means none. */
static void settersReachTheClass(void)
{
    double pos[3];
    SarvaneHandle* weekly = sarvane_new(0); /* weekly files: none in the fixture */
    SarvaneHandle* daily = sarvane_new(0);
    SarvaneHandle* none = sarvane_new(4);
    CHECK(weekly != NULL && daily != NULL && none != NULL);
    if (weekly == NULL || daily == NULL || none == NULL)
        return;
    CHECK(sarvane_set_orbit_path(weekly, fixture_directory()) == 1);
    CHECK(sarvane_xsat3(weekly, 5, 2048, 216000.25, pos) == 0);
    CHECK(sarvane_set_orbit_type(daily, 4) == 1);
    CHECK(sarvane_set_orbit_path(daily, fixture_directory()) == 1);
    CHECK(sarvane_xsat3(daily, 5, 2048, 216000.25, pos) == 1);
    CHECK(sarvane_set_orbit_path(none, fixture_directory()) == 1);
    CHECK(sarvane_set_orbit_path(none, NULL) == 1);
    CHECK(sarvane_xsat3(none, 5, 2048, 216000.25, pos) == 0);
    sarvane_free(weekly);
    sarvane_free(daily);
    sarvane_free(none);
}

/* A directory given with its length: one with a NUL inside (which the
 * plain call would cut there) is refused and the handle keeps its
 * directory; the bytes need no terminating NUL. */
static void pathWithLength(void)
{
    const char* dir = fixture_directory();
    const size_t n = strlen(dir);
    char buffer[4096];
    double pos[3];
    SarvaneHandle* h = sarvane_new(4);
    CHECK(h != NULL && n + 8 <= sizeof buffer);
    if (h == NULL || n + 8 > sizeof buffer)
        return;
    memcpy(buffer, dir, n);
    memcpy(buffer + n, "Xgarbage", 8); /* not terminated after n bytes */
    CHECK(sarvane_set_orbit_path_n(h, buffer, n) == 1);
    CHECK(sarvane_set_orbit_path_n(h, "/nonexistent\0garbage", 20) == 0);
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, pos) == 1); /* still the fixture's directory */
    sarvane_free(h);

    h = sarvane_new(4);
    if (h == NULL)
        return;
    buffer[n] = '\0';
    CHECK(sarvane_set_orbit_path_n(h, buffer, n + 8) == 0); /* the directory, then a NUL and garbage */
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, pos) == 0);  /* never set: no directory */
    CHECK(sarvane_set_orbit_path_n(NULL, buffer, n) == 0);
    CHECK(sarvane_set_orbit_path_n(h, NULL, 1) == 0);
    CHECK(sarvane_set_orbit_path_n(h, buffer, n) == 1);
    CHECK(sarvane_set_orbit_path_n(h, NULL, 0) == 1); /* no directory */
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, pos) == 0);
    sarvane_free(h);
}

/* After the directory or the orbit type changes, the files a handle holds
 * keep answering, with the same bits; a file that could not be loaded is
 * not looked for again in a new directory, while a new handle finds it. */
static void heldFilesOutliveTheSettings(void)
{
    double first[3], pos[3];
    SarvaneHandle* h = sarvane_new(4);
    SarvaneHandle* missed = sarvane_new(4);
    SarvaneHandle* fresh = sarvane_new(4);
    CHECK(h != NULL && missed != NULL && fresh != NULL);
    if (h == NULL || missed == NULL || fresh == NULL)
        return;
    CHECK(sarvane_set_orbit_path(h, fixture_directory()) == 1);
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, first) == 1);
    CHECK(sarvane_set_orbit_path(h, "/nonexistent") == 1);
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, pos) == 1);
    CHECK(memcmp(pos, first, sizeof pos) == 0);
    CHECK(sarvane_set_orbit_type(h, 0) == 1); /* weekly files: the held daily one still answers */
    CHECK(sarvane_xsat3(h, 5, 2048, 216000.25, pos) == 1);
    CHECK(memcmp(pos, first, sizeof pos) == 0);

    CHECK(sarvane_set_orbit_path(missed, "/nonexistent") == 1);
    CHECK(sarvane_xsat3(missed, 5, 2048, 216000.25, pos) == 0);
    CHECK(sarvane_set_orbit_path(missed, fixture_directory()) == 1);
    CHECK(sarvane_xsat3(missed, 5, 2048, 216000.25, pos) == 0); /* remembered as failed */
    CHECK(sarvane_set_orbit_path(fresh, fixture_directory()) == 1);
    CHECK(sarvane_xsat3(fresh, 5, 2048, 216000.25, pos) == 1);
    sarvane_free(h);
    sarvane_free(missed);
    sarvane_free(fresh);
}

/* The library reports the version of the headers it was built with, and
 * the string spells out the three numbers. */
static void versionMatchesTheHeaders(void)
{
    char spelled[32];
    snprintf(spelled, sizeof spelled, "%d.%d.%d", SARVANE_VERSION_MAJOR, SARVANE_VERSION_MINOR,
             SARVANE_VERSION_PATCH);
    CHECK(sarvane_version() != NULL);
    CHECK(strcmp(sarvane_version(), SARVANE_VERSION_STRING) == 0);
    CHECK(strcmp(SARVANE_VERSION_STRING, spelled) == 0);
}

#if defined(_WIN32)
/* The DLL exports every function under its plain C name, as hosts that
 * look functions up by name (LoadLibrary, ctypes, P/Invoke) expect. */
static void exportedNames(void)
{
    static const char* const names[] = {"sarvane_new",
                                        "sarvane_free",
                                        "sarvane_set_orbit_type",
                                        "sarvane_set_orbit_path",
                                        "sarvane_set_orbit_path_n",
                                        "sarvane_xsat3",
                                        "sarvane_xsat7",
                                        "sarvane_xecf3",
                                        "sarvane_xecf7",
                                        "sarvane_xsat3_batch",
                                        "sarvane_xsat7_batch",
                                        "sarvane_xecf3_batch",
                                        "sarvane_xecf7_batch",
                                        "sarvane_state_batch",
                                        "sarvane_version"};
    HMODULE dll = GetModuleHandleA("sarvane.dll");
    int i;
    CHECK(dll != NULL);
    if (dll == NULL)
        return;
    for (i = 0; i < (int)(sizeof names / sizeof names[0]); ++i)
        if (GetProcAddress(dll, names[i]) == NULL) {
            fprintf(stderr, "sarvane.dll does not export %s\n", names[i]);
            ++failures;
        }
}
#endif

struct Group {
    const char* name;
    void (*run)(void);
};

static const struct Group groups[] = {
    {"refusals", refusals},
    {"single_forms", singleFormsMatchTheClass},
    {"batch_forms", batchFormsMatchTheClass},
    {"state_batch", stateBatch},
    {"setters", settersReachTheClass},
    {"path_length", pathWithLength},
    {"held_files", heldFilesOutliveTheSettings},
    {"version", versionMatchesTheHeaders},
#if defined(_WIN32)
    {"exported_names", exportedNames},
#endif
};

int main(int argc, char** argv)
{
    int i, ran = 0;
    if (argc == 3 && strcmp(argv[1], "write-fixture") == 0)
        return write_fixture_files(argv[2]) ? 0 : 1;
    if (fixture_directory() == NULL) {
        fputs("cannot write the fixture files\n", stderr);
        return 1;
    }
    for (i = 0; i < (int)(sizeof groups / sizeof groups[0]); ++i)
        if (argc < 2 || strcmp(argv[1], groups[i].name) == 0) {
            groups[i].run();
            ++ran;
        }
    if (ran == 0) {
        fprintf(stderr, "no group %s\n", argv[1]);
        return 2;
    }
    if (failures != 0)
        fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
