// sarvane-query: satellite positions, velocities, clocks and receiver
// geometry from EF18 files, through the library's C interface; the reason
// of every refusal; the satellites a receiver sees.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

#include "batch_input.h"
#include "ef18_family.h"
#include "gps_time.h"
#include "orbit_query.h"
#include "orbit_type_help.h"
#include "precise_clock.h"
#include "query_output.h"
#include "refusal_reason.h"
#include "sarvane_c.h"
#include "satellite_id.h"
#include "system_engines.h"
#include "system_record.h"
#include "systems_option.h"
#include "tool_error.h"
#include "tool_version.h"
#include "topocentric.h"
#include "visibility.h"
#include "week_seconds.h"

namespace {

struct Options {
    std::string dir;
    int orbitType = 4;
    std::optional<SatelliteId> satellite;
    std::optional<int> week;
    std::optional<double> sow;
    std::string time;
    bool utc = false;
    std::vector<std::string> receiverText; // as given: "X,Y,Z", "X Y Z" or three arguments
    std::vector<double> receiver;
    std::optional<double> latitude, longitude;
    double height = 0.0;
    std::optional<double> pseudorange;
    std::string batch;
    std::size_t block = 4096;
    bool visible = false;
    double mask = 0.0;
    std::optional<double> every;
    std::string until;
    std::string clockSource = "auto";
    std::vector<char> systems;    // of --visible; empty: every system present
    long long maxEpochs = 100000; // of an --every run: a day at 1 s is 86401
    OutputOptions output;
};

// The finest --every step: the times are written to the millisecond, so
// finer steps would repeat rows of one written time.
constexpr double minEvery = 1e-3;

// Accepts only numbers that are finite: no "nan", "inf" or overflow.
const CLI::Validator finiteNumber(
    [](std::string& text) {
        double value = 0.0;
        if (!parseNumber(text, value) || !std::isfinite(value))
            return "not a finite number: " + text;
        return std::string();
    },
    "NUMBER");

const CLI::Validator isoTime(
    [](std::string& text) {
        std::string plain = text;
        takeUtcMark(plain);
        CalendarTime c;
        if (!parseIsoTime(plain, c))
            return "not a date and time YYYY-MM-DDTHH:MM:SS[Z] of the years 1980 to 2999: " + text;
        return std::string();
    },
    "TIME");

// The receiver's X, Y and Z from what was given, split at commas and blanks
// alike; throws CLI::ValidationError unless they are three finite numbers
// at least minimumReceiverRadius from the geocentre.
std::vector<double> receiverFromText(const std::vector<std::string>& given)
{
    std::string all;
    for (const std::string& g : given)
        all += g + ' ';
    std::replace(all.begin(), all.end(), ',', ' ');
    std::istringstream fields(all);
    std::vector<double> xyz;
    std::string field;
    while (fields >> field) {
        double value = 0.0;
        if (!parseNumber(field, value) || !std::isfinite(value))
            throw CLI::ValidationError("--receiver", "not a finite number: " + field);
        xyz.push_back(value);
    }
    if (xyz.size() != 3)
        throw CLI::ValidationError("--receiver", "expected X,Y,Z (three numbers, m), found " +
                                                     std::to_string(xyz.size()) + " in '" + all + "'");
    const std::string fault = receiverRadiusFault(xyz.data());
    if (!fault.empty())
        throw CLI::ValidationError("--receiver", fault);
    return xyz;
}

const CLI::Validator everyStep(
    [](std::string& text) {
        double value = 0.0;
        if (!parseNumber(text, value) || !std::isfinite(value))
            return "not a finite number: " + text;
        if (!(value >= minEvery)) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", minEvery);
            return "a step of " + text + " s; steps are at least " + limit +
                   " s, the resolution of the times written";
        }
        return std::string();
    },
    "SECONDS");

// The epochs of an --every run, k = 0, 1, ... while k * every <= span, as
// the run steps through them; a double, for spans that allow more than an
// integer holds.
double epochCount(double span, double every)
{
    double last = std::floor(span / every);
    if (last >= 0x1p52) // beyond the integers a double steps through one by one: refused anyway
        return last + 1.0;
    while ((last + 1.0) * every <= span)
        last += 1.0;
    while (last > 0.0 && last * every > span)
        last -= 1.0;
    return last + 1.0;
}

// "week 2048, 300000 s", as the messages on standard error name a time.
std::string describeTime(const Gps_Time& t)
{
    std::ostringstream text;
    text << "week " << t.week << ", " << t.seconds << " s";
    return text.str();
}

// Whether an answer that is given lacks the clock that was asked for.
bool clockWithheld(const QueryColumns& columns, const OrbitAnswer& a)
{
    return columns.clock && a.available() && a.clockWithheld;
}

// The precise clocks of the answers, where --clock gives them.
class PreciseClocks {
public:
    explicit PreciseClocks(const Options& o) : used(o.output.columns.clock), dir(o.dir)
    {
        parseClockSource(o.clockSource, choice); // checked on the command line
        if (used)
            clocks.setOrbitPath(o.dir.c_str());
    }
    void apply(const std::vector<OrbitQuery>& queries, std::vector<OrbitAnswer>& answers)
    {
        if (used)
            applyPreciseClocks(clocks, choice, dir, queries, answers);
    }

private:
    bool used;
    std::string dir;
    ClockSourceChoice choice = ClockSourceChoice::automatic;
    SarvaneClock clocks;
};

// The answers to the queries, with the precise clocks where --clock gives
// them, and the reason of each refusal.
void answerQueries(SystemEngines& engines, PreciseClocks& precise, const QueryColumns& columns,
                   const std::vector<OrbitQuery>& queries, std::vector<OrbitAnswer>& answers)
{
    engines.ask(queries, columns, answers);
    precise.apply(queries, answers);
    engines.explain(queries, columns, answers);
}

// Writes a block's rows in input order, a line in error with its error as
// the answer; answers holds those of the lines without error, in order.
// Returns whether any line is in error or any answer an error.
bool writeBlock(ResultWriter& writer, const std::vector<BatchLine>& lines,
                const std::vector<OrbitAnswer>& answers)
{
    bool anyError = false;
    std::size_t next = 0;
    for (const BatchLine& line : lines) {
        if (!line.ok) {
            OrbitAnswer a;
            a.status = AnswerStatus::error;
            a.note = line.error;
            writer.add(line.query, a);
            anyError = true;
            continue;
        }
        const OrbitAnswer& a = answers[next++];
        anyError = anyError || a.status == AnswerStatus::error;
        writer.add(line.query, a);
    }
    writer.flush();
    return anyError;
}

// The batch, block by block: each block's answers are written, in input
// order, before the next block is read. Returns the exit status.
int runBatch(Options& o, std::istream& in, const std::string& source)
{
    const bool receiverGiven = !o.receiver.empty();
    BatchReader reader(in, source, o.utc, receiverGiven ? o.receiver.data() : nullptr,
                       o.pseudorange.value_or(0.0));
    SystemEngines engines(o.dir, o.orbitType);
    PreciseClocks precise(o);
    // Made once the first block, or the end of an empty input, settles
    // whether the rows carry the geometry.
    std::unique_ptr<ResultWriter> writer;
    const auto settledWriter = [&]() -> ResultWriter& {
        if (!writer) {
            o.output.geometry = reader.settleGeometry();
            writer = std::make_unique<ResultWriter>(std::cout, o.output);
        }
        return *writer;
    };
    std::vector<BatchLine> lines;
    std::vector<OrbitQuery> queries;
    std::vector<OrbitAnswer> answers;
    bool anyError = false;
    while (reader.readBlock(o.block, lines)) {
        ResultWriter& blockWriter = settledWriter();
        queries.clear();
        for (const BatchLine& line : lines)
            if (line.ok)
                queries.push_back(line.query);
        answerQueries(engines, precise, o.output.columns, queries, answers);
        anyError = writeBlock(blockWriter, lines, answers) || anyError;
    }
    settledWriter().finish();
    return anyError ? 1 : 0;
}

Gps_Time startTime(const Options& o)
{
    Gps_Time t{0.0, 0};
    if (!o.time.empty()) {
        std::string fault;
        if (!parseTimeText(o.time, o.utc, t, fault))
            throw CLI::ValidationError("--time", fault);
    } else {
        t = Gps_Time{*o.sow, static_cast<std::uint16_t>(*o.week)};
    }
    return t;
}

// Whether the directory of one of the systems records another system, said
// on standard error: such a directory is refused before any query.
bool refusesAny(SystemEngines& engines, const std::vector<char>& systems)
{
    for (const char system : systems)
        if (const SystemEngines::Engine& e = engines.of(system); !e.handle && !e.missing) {
            std::cerr << "sarvane-query: " << e.refusal << '\n';
            return true;
        }
    return false;
}

int runSingle(Options& o, const OrbitQuery& q)
{
    SystemEngines engines(o.dir, o.orbitType);
    if (refusesAny(engines, {q.satellite.system}))
        return 1;
    PreciseClocks precise(o);
    std::vector<OrbitAnswer> answers;
    answerQueries(engines, precise, o.output.columns, {q}, answers);
    ResultWriter writer(std::cout, o.output);
    writer.add(q, answers[0]);
    writer.finish();
    if (clockWithheld(o.output.columns, answers[0]))
        std::cerr << "sarvane-query: the clock of " << q.satellite.text() << " at " << describeTime(q.t)
                  << " is not available (" << answers[0].reason << "): " << answers[0].note
                  << "; the position and velocity are given\n";
    if (answers[0].available())
        return 0;
    std::cerr << "sarvane-query: " << q.satellite.text() << " at " << describeTime(q.t) << " is not available ("
              << answers[0].reason << "): " << answers[0].note;
    if (answers[0].clockOnly)
        std::cerr << "; its precise clock is given";
    std::cerr << '\n';
    return 1;
}

// The row of a system without data at t, with the reason.
VisibleRow rowWithoutData(const SystemEngines& engines, SystemEngines::Engine& e, char system,
                          const Gps_Time& t)
{
    VisibleRow r;
    r.status = AnswerStatus::unavailable;
    r.system = system;
    r.t = t;
    if (e.handle) {
        const RefusalReason why = emptySkyReason(*e.finder, t);
        r.reason = why.code();
        r.note = why.words;
    } else {
        r.reason = refusalCode(Refusal::noDirectory);
        r.note = engines.noteAt(e, t);
    }
    return r;
}

// The rows of one epoch: the satellites seen, highest first, then a row for
// each system without data.
void epochRows(SystemEngines& engines, const std::vector<char>& systems, const Options& o, const Gps_Time& t,
               std::vector<VisibleRow>& rows, std::vector<VisibleRow>& none)
{
    rows.clear();
    none.clear();
    for (const char system : systems) {
        SystemEngines::Engine& e = engines.of(system);
        VisibleSky sky;
        if (e.handle) {
            sky = visibleSatellites(e.handle.get(), *e.finder, system, o.receiver.data(), t, o.mask);
            rows.insert(rows.end(), sky.rows.begin(), sky.rows.end());
        }
        if (sky.evaluated == 0)
            none.push_back(rowWithoutData(engines, e, system, t));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const VisibleRow& a, const VisibleRow& b) { return a.elevation > b.elevation; });
}

// The systems of a visible run: those of --systems, each of which must be
// served; else every system present under the directory that can be
// served, each present one that cannot named in a note on standard error.
// Empty when nothing can be served, which the notes or the refusal said.
std::vector<char> visibleSystems(SystemEngines& engines, const Options& o)
{
    if (!o.systems.empty())
        return refusesAny(engines, o.systems) ? std::vector<char>() : o.systems;
    const SystemEngines::Present present = engines.present();
    for (const char system : present.unserved)
        std::cerr << "sarvane-query: " << engines.of(system).refusal << '\n';
    return present.served;
}

// The satellites of the systems asked for (visibleSystems), merged by
// elevation, at each epoch of the run that starts at `start` and lasts
// `span` seconds. A system without data at an epoch gets a row of its own
// with the reason (its letter as sat); the exit status is 1 when nothing
// can be served, when an epoch has no data of any system, or lacks a
// system that --systems chose.
int runVisible(Options& o, const Gps_Time& start, double span)
{
    SystemEngines engines(o.dir, o.orbitType);
    const std::vector<char> systems = visibleSystems(engines, o);
    if (systems.empty())
        return 1;
    const bool eachSystemNeeded = !o.systems.empty();
    ResultWriter writer(std::cout, o.output);
    const double every = o.every.value_or(1.0);
    const auto epochs = static_cast<long long>(epochCount(span, every)); // at most --max-epochs
    long long withoutData = 0;
    VisibleRow firstWithout;
    std::vector<VisibleRow> rows, none;
    for (long long k = 0; k < epochs; ++k) {
        epochRows(engines, systems, o, Gps_Time{start.seconds + static_cast<double>(k) * every, start.week},
                  rows, none);
        for (const VisibleRow& row : rows)
            writer.add(row);
        for (const VisibleRow& row : none)
            writer.add(row);
        if (!none.empty() && (eachSystemNeeded || none.size() == systems.size()))
            if (withoutData++ == 0)
                firstWithout = none.front();
        writer.flush();
    }
    writer.finish();
    if (withoutData == 0)
        return 0;
    // Without --systems an epoch fails only when no system has data.
    std::cerr << "sarvane-query: no "
              << (eachSystemNeeded ? gnssSystemName(firstWithout.system) + " " : std::string())
              << "satellite is available at " << describeTime(firstWithout.t) << " (" << firstWithout.reason
              << "): " << firstWithout.note;
    if (epochs > 1)
        std::cerr << " (" << withoutData << " of " << epochs << " epochs without data)";
    std::cerr << '\n';
    return 1;
}

// The seconds from the start to --until, checked: --until as seconds of
// the start's week or as a date, not before the start and within
// --max-epochs; 0 without --until.
double spanToUntil(const Options& o, const Gps_Time& start)
{
    if (o.until.empty())
        return 0.0;
    Gps_Time end = start;
    double seconds = 0.0;
    std::string fault;
    if (parseNumber(o.until, seconds) && std::isfinite(seconds))
        end = Gps_Time{seconds, start.week};
    else if (!parseTimeText(o.until, o.utc, end, fault))
        throw CLI::ValidationError("--until", fault);
    const double span = secondsBetweenWeeks(end.week, start.week) + (end.seconds - start.seconds);
    if (span < 0.0)
        throw CLI::ValidationError("--until", "the end lies before the start");
    const double epochs = epochCount(span, *o.every);
    if (epochs > static_cast<double>(o.maxEpochs)) {
        char count[32];
        std::snprintf(count, sizeof count, epochs < 1e15 ? "%.0f" : "%.3g", epochs);
        throw CLI::ValidationError("--every", std::string(count) + " epochs to --until, more than the " +
                                                  std::to_string(o.maxEpochs) +
                                                  " of --max-epochs: take a longer step or an "
                                                  "earlier --until, or raise --max-epochs");
    }
    return span;
}

// The one query of a command line without --batch or --visible.
OrbitQuery singleQuery(const Options& o, const Gps_Time& t)
{
    OrbitQuery q;
    q.satellite = *o.satellite;
    q.t = t;
    if (!o.receiver.empty()) {
        q.geometry = true;
        std::copy(o.receiver.begin(), o.receiver.end(), q.receiver);
        q.pseudorange = *o.pseudorange;
    }
    return q;
}

// The batch of --batch: a file, or standard input for "-".
int runBatchOption(Options& o)
{
    if (o.batch == "-")
        return runBatch(o, std::cin, "standard input");
    std::ifstream in(o.batch);
    if (!in)
        throw errorIn(o.batch, "cannot open");
    return runBatch(o, in, o.batch);
}

// The command line: its options declared, parsed and checked together,
// and turned into Options.
class CommandLine {
public:
    CommandLine();

    // Nothing when the options are complete and consistent; else the exit
    // status, with the help, the version or the fault printed: 0 after
    // --help or --version, 2 for bad usage.
    std::optional<int> parse(int argc, char** argv);

    // Prints a fault of the command line found after parsing, as the
    // parser prints its own; returns the exit status.
    int usageExit(const CLI::ParseError& e) { return app.exit(e) == 0 ? 0 : 2; }

    Options options;

private:
    void declareQuery();
    void declareColumns();
    void declareReceiver();
    void declareBatch();
    void declareVisible();
    void declareOutput();
    void declareCombinations();
    void readGivenValues();
    void checkCombinations() const;
    void completeOptions();

    CLI::App app{"Answers where GNSS satellites are, how fast they move, their clock offsets, the\n"
                 "geometry seen by a receiver and which satellites it sees, from the EF18 files of\n"
                 "one directory. Every refusal comes with its reason.",
                 "sarvane-query"};
    // As given, read into options once parsed.
    std::string satelliteText;
    std::vector<std::string> systemLetters;
    std::string format = "table";
    CLI::Option *prn, *week, *sow, *time, *utc;
    CLI::Option *velocity, *clock, *clockSource, *relativity;
    CLI::Option *receiver, *lat, *lon, *height, *pseudorange;
    CLI::Option *batch, *block;
    CLI::Option *visible, *mask, *every, *until, *systems, *maxEpochs;
};

// In the order --help lists them.
CommandLine::CommandLine()
{
    declareQuery();
    declareColumns();
    declareReceiver();
    declareBatch();
    declareVisible();
    declareOutput();
    declareCombinations();
}

// The directory, the orbit type, the satellite and the time.
void CommandLine::declareQuery()
{
    Options& o = options;
    app.add_option("--dir", o.dir, "directory of the EF18 files")
        ->required()
        ->check(CLI::Validator([](std::string& dir) { return directoryLengthFault(dir); }, "DIR"));
    app.add_option("--type", o.orbitType,
                   "orbit type:\n" + orbitTypeHelp())
        ->check(CLI::Range(0, ef18OrbitTypeCount - 1))
        ->capture_default_str();
    prn = app.add_option("--prn,--sat", satelliteText,
                         "satellite: an id such as G05 or E11 (numbers 1 to 64), or a GPS PRN")
              ->check(CLI::Validator(
                  [](std::string& text) {
                      SatelliteId id;
                      std::string fault;
                      return parseServedSatellite(text, id, fault) ? std::string() : fault;
                  },
                  "SAT"));
    week = app.add_option("--week", o.week, "GPS week")->check(CLI::Range(0, maxGpsWeek));
    sow = app.add_option("--sow", o.sow, "seconds of the GPS week")->check(finiteNumber);
    time = app.add_option("--time", o.time,
                          "date and time YYYY-MM-DDTHH:MM:SS[.SSS], GPS time (UTC with --utc),\n"
                          "instead of --week and --sow")
               ->check(isoTime);
    utc = app.add_flag("--utc", o.utc, "dates given are UTC, converted with the leap-second table");
    app.add_flag("--show-time", o.output.showTime, "also the date and time of each row (UTC with --utc)");
}

// What an answer holds besides the position.
void CommandLine::declareColumns()
{
    Options& o = options;
    velocity = app.add_flag("--velocity", o.output.columns.velocity, "also the velocity (m/s)");
    clock = app.add_flag("--clock", o.output.columns.clock,
                         "also the clock offset (s) and its source: the precise clock where the\n"
                         "directory holds clock files (.clk), else the orbit files' (SP3) clock");
    clockSource =
        app.add_option("--clock-source", o.clockSource,
                       "auto, precise or sp3: the clock --clock gives (auto: precise where clock\n"
                       "files are there; a precise clock that cannot serve is refused, never replaced)")
            ->check(CLI::IsMember({"auto", preciseClockSource, sp3ClockSource}))
            ->capture_default_str();
    relativity = app.add_flag("--relativity", o.output.columns.relativity,
                              "also the periodic relativistic clock term -2 r.v/c^2 (s), which the\n"
                              "clock offset leaves out (queries without a receiver)");
}

// The receiver, in Earth-fixed or geodetic coordinates, and its measurement.
void CommandLine::declareReceiver()
{
    Options& o = options;
    receiver =
        app.add_option("--receiver", o.receiverText, "receiver position X,Y,Z or \"X Y Z\" (m, Earth-fixed)")
            ->expected(1, 3);
    lat = app.add_option("--lat", o.latitude, "receiver latitude (degrees, WGS-84)")
              ->check(finiteNumber & CLI::Range(-90.0, 90.0));
    lon = app.add_option("--lon", o.longitude, "receiver longitude (degrees, WGS-84)")
              ->check(finiteNumber & CLI::Range(-180.0, 360.0));
    height = app.add_option("--height", o.height, "receiver height above the ellipsoid (m, default 0)")
                 ->check(finiteNumber);
    pseudorange =
        app.add_option("--pseudorange", o.pseudorange, "measured pseudorange (m)")->check(finiteNumber);
}

void CommandLine::declareBatch()
{
    Options& o = options;
    batch = app.add_option("--batch", o.batch,
                           "CSV queries, one per line: prn,week,sow or prn,time, optionally followed\n"
                           "by x,y,z,pseudorange ('-' for standard input)");
    block = app.add_option("--block", o.block, "batch lines read and answered at a time")
                ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 24))
                ->capture_default_str();
}

// The satellites a receiver sees, at one time or a run of epochs.
void CommandLine::declareVisible()
{
    Options& o = options;
    visible = app.add_flag("--visible", o.visible,
                           "list the satellites that the receiver sees at the time, highest first");
    mask = app.add_option("--mask", o.mask, "elevation mask of --visible (degrees, default 0)")
               ->check(finiteNumber & CLI::Range(-90.0, 90.0));
    every = app.add_option("--every", o.every,
                           "with --visible: repeat every SECONDS (at least 0.001) until --until")
                ->check(everyStep);
    until = app.add_option("--until", o.until,
                           "end of --every: a date and time, or seconds of the start's GPS week");
    systems =
        addSystemsOption(app, systemLetters,
                         "with --visible: the systems to list, by letter (G,E): G GPS, R GLONASS, E Galileo,\n"
                         "C BeiDou, J QZSS, I NavIC, S SBAS, L LEO; default every system under the directory");
    maxEpochs = app.add_option("--max-epochs", o.maxEpochs, "the most epochs an --every run may have")
                    ->check(CLI::Range(1LL, std::numeric_limits<long long>::max()))
                    ->capture_default_str();
}

void CommandLine::declareOutput()
{
    app.add_option("--format", format, "csv, json or table")
        ->check(CLI::IsMember({"csv", "json", "table"}))
        ->capture_default_str();
    app.add_flag("--hex", options.output.hex, "print numbers as exact hexadecimal floats");
    addVersionFlag(app);
    app.footer("Exit status: 0 success, 1 failure (a single query not available, a batch line in\n"
               "error, or --visible without data at an epoch), 2 bad usage.");
}

// The combinations the parser refuses by itself.
void CommandLine::declareCombinations()
{
    receiver->excludes(lat)->excludes(lon)->excludes(height);
    lat->needs(lon);
    lon->needs(lat);
    height->needs(lat);
    time->excludes(week)->excludes(sow);
    batch->excludes(prn)->excludes(week)->excludes(sow)->excludes(time)->excludes(visible);
    block->needs(batch);
    visible->excludes(prn)->excludes(pseudorange)->excludes(velocity)->excludes(clock)->excludes(relativity);
    clockSource->needs(clock);
    relativity->excludes(receiver)->excludes(lat)->excludes(pseudorange);
    mask->needs(visible);
    systems->needs(visible);
    every->needs(until)->needs(visible);
    until->needs(every);
    maxEpochs->needs(every);
}

std::optional<int> CommandLine::parse(int argc, char** argv)
{
    try {
        app.parse(argc, argv);
        readGivenValues();
        checkCombinations();
    } catch (const CLI::ParseError& e) {
        return usageExit(e);
    }
    completeOptions();
    return std::nullopt;
}

// The values given as text; the receiver's is checked here.
void CommandLine::readGivenValues()
{
    Options& o = options;
    if (receiver->count() > 0)
        o.receiver = receiverFromText(o.receiverText);
    if (prn->count() > 0) {
        SatelliteId id;
        std::string fault;
        parseServedSatellite(satelliteText, id, fault); // checked by the parser
        o.satellite = id;
    }
    for (const std::string& letter : systemLetters)
        if (std::find(o.systems.begin(), o.systems.end(), letter[0]) == o.systems.end())
            o.systems.push_back(letter[0]);
}

// What each kind of run needs, beyond what the parser checks.
void CommandLine::checkCombinations() const
{
    const Options& o = options;
    const bool hasReceiver = receiver->count() > 0 || lat->count() > 0;
    if (utc->count() > 0 && time->count() == 0 && batch->count() == 0)
        throw CLI::ValidationError("--utc reads the dates of --time or --batch: give one");
    if (visible->count() > 0) {
        if (!hasReceiver)
            throw CLI::ValidationError("--visible needs the receiver: --receiver X,Y,Z or --lat and --lon");
        if (time->count() == 0 && (!o.week || !o.sow))
            throw CLI::ValidationError("--visible needs the time: --time, or --week and --sow");
    } else {
        if (batch->count() == 0 && (!o.satellite || (time->count() == 0 && (!o.week || !o.sow))))
            throw CLI::ValidationError(
                "a query needs --prn and the time (--time, or --week and --sow), or --batch");
        if (hasReceiver != o.pseudorange.has_value())
            throw CLI::ValidationError(
                "the receiver (--receiver or --lat/--lon) and --pseudorange go together");
    }
}

// The receiver from its geodetic coordinates, and the output's settings.
void CommandLine::completeOptions()
{
    Options& o = options;
    if (o.latitude) {
        double xyz[3];
        ecefFromGeodetic(Geodetic{*o.latitude, *o.longitude, o.height}, xyz);
        o.receiver.assign(xyz, xyz + 3);
    }
    o.output.utc = o.utc;
    o.output.visible = o.visible;
    o.output.format = format == "csv"    ? OutputFormat::csv
                      : format == "json" ? OutputFormat::json
                                         : OutputFormat::table;
}

// Answers what the command line asks: a batch, the satellites visible over
// a run of epochs, or one query. Returns the exit status.
int run(CommandLine& line)
{
    Options& o = line.options;
    try {
        if (!o.batch.empty())
            return runBatchOption(o);
        Gps_Time start{0.0, 0};
        double span = 0.0;
        try {
            start = startTime(o);
            span = spanToUntil(o, start);
        } catch (const CLI::ParseError& e) {
            return line.usageExit(e);
        }
        if (o.visible)
            return runVisible(o, start, span);
        const OrbitQuery q = singleQuery(o, start);
        o.output.geometry = q.geometry;
        return runSingle(o, q);
    } catch (const std::exception& e) {
        std::cerr << "sarvane-query: " << e.what() << '\n';
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine line;
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    return run(line);
}
