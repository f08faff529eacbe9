/*
 * Keeps a history of samples per channel in a fixed amount of room by thinning the older ones.
 * record() turns a reply into one row of codes, the sensors first and then the channel's lowest,
 * mean and highest; blank() and passFinished() turn unanswered reads into rows of gaps. Both kinds
 * of row enter through append(), which fills the newest tier and passes merged pairs on to older
 * tiers. Queries walk the tiers from oldest to newest and so give points in the order they were
 * appended.
 */
#include "core/acquisition/trendhistory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace kx {

namespace {

// A temperature is kept in two bytes, coded as the module's registers code
// it: 0 to 40000 as is, -25535 to -2 as 65536 less. 0xFFFF, the module's
// "no reading", is a gap; -0.01, which only a mean can give, is kept as 0.00.
constexpr quint16 kGap = 0xFFFF;

quint16 Code(int hundredths)
{
    // -1 would be coded as 0xFFFF and read back as a gap.
    if (hundredths == -1)
        hundredths = 0;
    return hundredths >= 0 ? quint16(hundredths) : quint16(65536 + hundredths);
}

// Must not be given a gap, which would come out as -1; callers test for it first.
int Hundredths(quint16 code)
{
    return code <= 40000 ? int(code) : int(code) - 65536;
}

// The code of a register: the module's own marks and "no reading" are gaps.
quint16 RegisterCode(quint16 raw)
{
    // Without the state test a sensor that is not wired would be drawn at -177.10 degrees.
    if (raw == kRegisterNoReading || RegisterState(raw) != SensorState::Normal)
        return kGap;
    return Code(RegisterHundredths(raw));
}

int Mean(int a, int b)
{
    // Halves go away from zero: 2512 and 2513 give 2513. The mean of -2 and 0 is -1, the one
    // result Code has to shift.
    return int(std::lround((double(a) + double(b)) / 2.0));
}

// Two codes of one column made one: the mean of the values there were, or the
// lower or the higher one.
quint16 Merge(quint16 a, quint16 b, int pick)
{
    // A gap gives way to a value, so thinning can close a short gap; only two gaps stay one.
    if (a == kGap)
        return b;
    if (b == kGap)
        return a;
    const int x = Hundredths(a);
    const int y = Hundredths(b);
    return Code(pick < 0 ? std::min(x, y) : pick > 0 ? std::max(x, y) : Mean(x, y));
}

} // namespace

// A ring of samples: a time and the codes of every column each. The room
// for all of them is taken at the first sample.
class TrendHistory::Tier {
public:
    Tier(int capacity, int columns) : m_capacity(capacity), m_columns(columns) {}

    int size() const { return m_count; }
    bool full() const { return m_count == m_capacity; }
    qint64 time(int i) const { return m_times[slot(i)]; }
    // Samples lie row after row: with 43 columns, the one at ring place 3 starts at code 129.
    const quint16* codes(int i) const { return m_codes.data() + size_t(slot(i)) * size_t(m_columns); }
    quint16 code(int i, int column) const { return codes(i)[column]; }

    // The caller must make room first. In a full ring the next place is that of the oldest sample,
    // and the count would run past the capacity.
    void push(qint64 timeMs, const quint16* codes)
    {
        if (m_times.empty()) {
            m_times.resize(size_t(m_capacity));
            m_codes.resize(size_t(m_capacity) * size_t(m_columns));
        }
        const int at = slot(m_count);
        m_times[size_t(at)] = timeMs;
        std::copy(codes, codes + m_columns, m_codes.begin() + ptrdiff_t(at) * m_columns);
        ++m_count;
    }
    void dropOldest(int n)
    {
        n = std::min(n, m_count);
        // Only the start moves and the room is kept: with capacity 5, dropping 2 from start 4
        // leads to start 1.
        m_first = (m_first + n) % m_capacity;
        m_count -= n;
    }
    qint64 bytes() const
    {
        return qint64(m_times.capacity() * sizeof(qint64) + m_codes.capacity() * sizeof(quint16));
    }

private:
    size_t slot(int i) const { return size_t((m_first + i) % m_capacity); }

    int m_capacity;
    int m_columns;
    std::vector<qint64> m_times;
    std::vector<quint16> m_codes;
    int m_first = 0;
    int m_count = 0;
};

struct TrendHistory::Channel {
    std::vector<Tier> tiers; // newest first
    quint64 revision = 0;
    bool blanked = false; // a read under way
};

TrendHistory::TrendHistory(int sensorsPerChannel, QObject* parent)
    : TrendHistory(sensorsPerChannel, Limits{}, parent)
{
}

// A tier needs room for at least two samples because append() merges samples 0 and 1 of a full
// one. The three extra columns hold the lowest, mean and highest.
TrendHistory::TrendHistory(int sensorsPerChannel, Limits limits, QObject* parent)
    : QObject(parent)
    , m_sensors(std::max(sensorsPerChannel, 0))
    , m_columns(m_sensors + 3)
    , m_limits{std::max(limits.recentSamples, 2), std::max(limits.tiers, 1)}
    , m_channels(kChannels)
    , m_scratch(size_t(m_columns))
{
    // These copies are still empty, so a channel that is never read takes no room for samples.
    for (Channel& channel : m_channels)
        channel.tiers.assign(size_t(m_limits.tiers), Tier(m_limits.recentSamples, m_columns));
}

TrendHistory::~TrendHistory() = default;

void TrendHistory::blank(int channel)
{
    if (!valid(channel))
        return;
    // A first blank only sets the flag. Finding it already set means the read before ended without
    // a reply, and that leaves a gap.
    if (std::exchange(m_channels[size_t(channel - 1)].blanked, true))
        gap(channel);
}

void TrendHistory::passFinished()
{
    // A flag still set when the pass ends marks a read that was never answered; clearing it keeps
    // the same read from leaving a second gap.
    for (int channel = 1; channel <= kChannels; ++channel)
        if (std::exchange(m_channels[size_t(channel - 1)].blanked, false))
            gap(channel);
}

void TrendHistory::gap(int channel)
{
    // Before the first sample there is no curve to interrupt.
    if (sampleCount(channel) == 0)
        return;
    std::fill(m_scratch.begin(), m_scratch.end(), kGap);
    // The gap takes the newest sample time of all channels, not the clock, so it does not lie
    // behind this channel's last sample as long as replies arrive in time order.
    append(channel, lastTimeMs(), m_scratch.data());
}

void TrendHistory::record(const ChannelReading& reading)
{
    if (!valid(reading.channel))
        return;
    // Keeps the addresses sorted and each one once, which the binary search relies on.
    const auto at = std::lower_bound(m_modules.begin(), m_modules.end(), reading.address);
    if (at == m_modules.end() || *at != reading.address)
        m_modules.insert(at, reading.address);
    // A reply ends the read even if it holds no temperature; its row is then all gaps.
    m_channels[size_t(reading.channel - 1)].blanked = false;
    const int count = std::min(int(reading.registers.size()), m_sensors);
    std::optional<int> lowest;
    std::optional<int> highest;
    qint64 sum = 0;
    int values = 0;
    for (int k = 0; k < m_sensors; ++k) {
        // Sensors beyond a short reply must be set to gaps, since the row is reused and still
        // holds the codes of an earlier sample.
        const quint16 code = k < count ? RegisterCode(reading.registers.at(k)) : kGap;
        m_scratch[size_t(k)] = code;
        if (code == kGap)
            continue;
        const int t = Hundredths(code);
        lowest = std::min(lowest.value_or(t), t);
        highest = std::max(highest.value_or(t), t);
        sum += t;
        ++values;
    }
    const auto figure = [](const std::optional<int>& t) { return t ? Code(*t) : kGap; };
    // The order lowest, mean, highest is relied on by the merge in append() and by figurePoints().
    m_scratch[size_t(m_sensors)] = figure(lowest);
    m_scratch[size_t(m_sensors) + 1] = values ? Code(int(std::lround(double(sum) / values))) : kGap;
    m_scratch[size_t(m_sensors) + 2] = figure(highest);
    append(reading.channel, reading.time.toMSecsSinceEpoch(), m_scratch.data());
}

void TrendHistory::append(int channel, qint64 timeMs, const quint16* codes)
{
    Channel& c = m_channels[size_t(channel - 1)];
    // A full tier hands its two oldest samples, made one, to the next; the
    // last one lets its oldest go.
    std::vector<quint16> carried(codes, codes + m_columns);
    qint64 carriedTime = timeMs;
    // With capacity 4 and samples at 0, 10, 20 and 30 s, a new one at 40 s makes the first two
    // into one at 5 s for the next tier and leaves 20, 30 and 40 here. If the next tier is full
    // too, the same happens there, so each tier is twice as coarse as the one before.
    for (size_t i = 0; i < c.tiers.size(); ++i) {
        Tier& tier = c.tiers[i];
        if (!tier.full()) {
            tier.push(carriedTime, carried.data());
            break;
        }
        if (i + 1 == c.tiers.size()) {
            tier.dropOldest(1);
            tier.push(carriedTime, carried.data());
            break;
        }
        std::vector<quint16> merged(static_cast<size_t>(m_columns));
        for (int column = 0; column < m_columns; ++column) {
            // The lowest keeps the lower value and the highest the higher one, so peaks survive
            // thinning, while sensors and the mean are averaged.
            const int pick = column == m_sensors ? -1 : column == m_sensors + 2 ? 1 : 0;
            merged[size_t(column)] = Merge(tier.code(0, column), tier.code(1, column), pick);
        }
        // Halving the difference avoids the overflow that adding two large times could bring.
        const qint64 mergedTime = tier.time(0) + (tier.time(1) - tier.time(0)) / 2;
        tier.dropOldest(2);
        tier.push(carriedTime, carried.data());
        carried.swap(merged);
        carriedTime = mergedTime;
    }
    ++c.revision;
    emit appended(channel);
}

QVector<TrendPoint> TrendHistory::points(int channel, int column, qint64 fromMs, qint64 toMs) const
{
    QVector<TrendPoint> points;
    if (!valid(channel) || column < 0 || column >= m_columns)
        return points;
    const Channel& c = m_channels[size_t(channel - 1)];
    std::optional<TrendPoint> before;
    // Tiers are stored newest first, so walking them backwards starts with the oldest samples.
    for (auto tier = c.tiers.rbegin(); tier != c.tiers.rend(); ++tier) {
        for (int i = 0; i < tier->size(); ++i) {
            const quint16 code = tier->code(i, column);
            const TrendPoint point{tier->time(i), code == kGap ? 0 : Hundredths(code), code == kGap};
            if (point.timeMs < fromMs) {
                // Remembers only the last point ahead of the range. It is returned along with the
                // first point past the end, so a curve can reach both edges: for 15 to 25 over
                // samples at 0, 10, 20, 30 and 40 the result is 10, 20 and 30.
                before = point;
                continue;
            }
            if (before) {
                points.append(*before);
                before.reset();
            }
            points.append(point);
            if (point.timeMs > toMs)
                return points;
        }
    }
    // With every sample before the range, the newest of them is all that is returned.
    if (before)
        points.append(*before);
    return points;
}

QVector<TrendPoint> TrendHistory::sensorPoints(int channel, int k, qint64 fromMs, qint64 toMs) const
{
    // points() would accept the next three numbers as well and return the channel's figures as a
    // sensor.
    if (k < 0 || k >= m_sensors)
        return {};
    return points(channel, k, fromMs, toMs);
}

QVector<TrendPoint> TrendHistory::figurePoints(int channel, ChannelFigure figure, qint64 fromMs, qint64 toMs) const
{
    // The figure's number is its offset behind the sensors and has to match the order record()
    // writes.
    return points(channel, m_sensors + int(figure), fromMs, toMs);
}

QVector<TrendPoint> TrendHistory::allSensorPoints(int channel, int k) const
{
    return sensorPoints(channel, k, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

qint64 TrendHistory::firstTimeMs() const
{
    std::optional<qint64> first;
    for (const Channel& c : m_channels) {
        for (auto tier = c.tiers.rbegin(); tier != c.tiers.rend(); ++tier) {
            // The oldest tier that holds anything starts with the channel's oldest sample, so the
            // younger ones need no look.
            if (tier->size() > 0) {
                first = std::min(first.value_or(tier->time(0)), tier->time(0));
                break;
            }
        }
    }
    return first.value_or(0);
}

qint64 TrendHistory::lastTimeMs() const
{
    std::optional<qint64> last;
    for (const Channel& c : m_channels) {
        // append() puts each new sample into the front tier, whichever way it makes room, so the
        // latest time is there.
        const Tier& newest = c.tiers.front();
        if (newest.size() > 0)
            last = std::max(last.value_or(newest.time(newest.size() - 1)), newest.time(newest.size() - 1));
    }
    return last.value_or(0);
}

int TrendHistory::sampleCount(int channel) const
{
    if (!valid(channel))
        return 0;
    int count = 0;
    for (const Tier& tier : m_channels[size_t(channel - 1)].tiers)
        count += tier.size();
    return count;
}

quint64 TrendHistory::revision(int channel) const
{
    return valid(channel) ? m_channels[size_t(channel - 1)].revision : 0;
}

qint64 TrendHistory::memoryBytes() const
{
    qint64 bytes = 0;
    // Counts the room taken, not the samples held; a tier not yet used adds nothing.
    for (const Channel& c : m_channels)
        for (const Tier& tier : c.tiers)
            bytes += tier.bytes();
    return bytes;
}

} // namespace kx
