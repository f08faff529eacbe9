/*
 * Supplies the arithmetic of a bus scan: the two address boxes become a checked range, a reply's
 * verdict decides whether a module is there, and the time left starts from a computed cost per
 * address, then follows the measured mean.
 */
#include "core/config/busscan.h"

#include "core/common/boxnumber.h"
#include "core/protocol/linetiming.h"
#include "core/protocol/requests.h"

#include <cmath>

namespace kx {

namespace {
Result<int> ScanAddress(const QString& text, const QString& boxName)
{
    // A fraction is refused, not rounded: 12.5 differs from its floor, 12. The cast below sees
    // only whole numbers from 1 to 247.
    const std::optional<double> number = BoxNumber(text);
    if (!number || *number != std::floor(*number) || *number < kScanLowest || *number > kScanHighest)
        return Refuse(BoxRangeMessage(boxName, kScanLowest, kScanHighest, true));
    return int(*number);
}
} // namespace

Result<ScanRange> ParseScanRange(const QString& firstText, const QString& lastText)
{
    const Result<int> first = ScanAddress(firstText, QStringLiteral("起始地址"));
    if (!first)
        return Refuse(first.refusal());
    const Result<int> last = ScanAddress(lastText, QStringLiteral("结束地址"));
    if (!last)
        return Refuse(last.refusal());
    // Equal ends pass and make a scan of one address.
    if (*first > *last)
        return Refuse(QStringLiteral("起始地址（%1）大于结束地址（%2），请检查后再扫描。").arg(*first).arg(*last));
    return ScanRange{*first, *last};
}

bool ModulePresent(const ReplyVerdict& verdict)
{
    return verdict.status == ReplyStatus::Ok || verdict.status == ReplyStatus::Exception;
}

quint32 ScanSilentAddressMs(int baud)
{
    const Request probe = ProbeRequest(1);
    return 2 * ReplyDeadlineMs(probe.waitMs, probe.replyLength, baud, int(probe.frame.size()));
}

qint64 ScanTimeLeftMs(int done, int left, qint64 elapsedMs, int baud)
{
    if (left <= 0)
        return 0;
    if (done <= 0)
        return qint64(left) * ScanSilentAddressMs(baud);
    // Half the divisor rounds to the nearest: 3 done in 1000 ms with 2 left give (2000 + 1) / 3 =
    // 667.
    return (elapsedMs * left + done / 2) / done;
}

QString ScanProgressText(int address, qint64 leftMs)
{
    // Rounds up, so 1 ms still shows as 1 second.
    const qint64 seconds = (qMax<qint64>(leftMs, 0) + 999) / 1000;
    return QStringLiteral("地址 %1，剩余约 %2 秒").arg(address).arg(seconds);
}

} // namespace kx
