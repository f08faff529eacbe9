/*
 * Judges the bytes received for one request and words the result. ExpectedReplyFor derives from
 * the sent frame what the answer must look like, CheckReply compares the bytes with that and stops
 * at the first mismatch, and the text functions turn the verdict into display text. CheckReply
 * itself does not yield Echo, Early or Duplicate; those are assigned where the received bytes are
 * split into frames, and here they only get their names.
 */
#include "core/protocol/replycheck.h"

#include "core/protocol/crc16.h"
#include "core/protocol/requests.h"

namespace kx {

namespace {
quint8 ByteAt(const QByteArray& bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

// The CRC over all but the last two bytes matches those two, low byte first.
bool CrcHolds(const QByteArray& frame)
{
    // Two bytes would leave nothing in front of the CRC, and last would become -1.
    if (frame.size() < 3)
        return false;
    const int last = frame.size() - 3;
    const Crc crc = Crc16(frame, last);
    return ByteAt(frame, last + 1) == crc.CrcLow && ByteAt(frame, last + 2) == crc.CrcHigh;
}

QString TwoHex(quint8 b)
{
    // The number is formatted with lower-case digits, so 11 gives "0b" and only then "0B".
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}
} // namespace

ExpectedReply ExpectedReplyFor(RequestKind kind, const QByteArray& frame, int length)
{
    ExpectedReply expected;
    expected.kind = kind;
    expected.length = length;
    if (frame.size() >= 2) {
        expected.address = ByteAt(frame, 0);
        expected.anyAddress = expected.address == kWildcardAddress;
        expected.function = ByteAt(frame, 1);
    }
    // Byte 5 holds the register count. 40 registers state 80, while 160 would state 320, which one
    // byte carries as 64. For other kinds byteCount stays -1 and CheckReply skips the comparison.
    if (TypeOf(kind).statesByteCount && frame.size() >= 6)
        expected.byteCount = (2 * ByteAt(frame, 5)) & 0xFF;
    return expected;
}

bool IsExceptionReply(const ExpectedReply& expected, const QByteArray& bytes)
{
    // A function code that has the high bit already cannot be told from its
    // exception reply.
    if (bytes.size() < kExceptionReplyLength || (expected.function & 0x80) != 0)
        return false;
    // A request with function code 0x03 is refused with 0x83. Bytes after the fifth do not enter
    // the CRC, so a longer buffer may be passed.
    return ByteAt(bytes, 1) == (expected.function | 0x80) && CrcHolds(bytes.left(kExceptionReplyLength));
}

ReplyVerdict CheckReply(const ExpectedReply& expected, const QByteArray& reply)
{
    ReplyVerdict verdict;
    verdict.received = int(reply.size());
    verdict.expected = expected.length;
    // Returns a copy of the verdict as it stands, so fields such as exceptionCode must be set
    // before this is called.
    const auto with = [&](ReplyStatus status) {
        verdict.status = status;
        return verdict;
    };
    if (reply.isEmpty())
        return with(ReplyStatus::Timeout);
    const bool addressHolds = expected.anyAddress || ByteAt(reply, 0) == expected.address;
    // Tried before the length check, which would otherwise report the five bytes as WrongLength.
    // When five bytes are expected anyway, the length says nothing and the function code check
    // further down finds the exception.
    if (reply.size() == kExceptionReplyLength && expected.length != kExceptionReplyLength
        && IsExceptionReply(expected, reply)) {
        if (!addressHolds)
            return with(ReplyStatus::WrongAddress);
        verdict.exceptionCode = ByteAt(reply, 2);
        return with(ReplyStatus::Exception);
    }
    if (reply.size() != expected.length)
        return with(ReplyStatus::WrongLength);
    // This also turns away replies under three bytes, so bytes 1 and 2 can be read from here on.
    if (!CrcHolds(reply))
        return with(ReplyStatus::CrcError);
    if (!addressHolds)
        return with(ReplyStatus::WrongAddress);
    if (ByteAt(reply, 1) != expected.function) {
        // A five-byte exception reply where five bytes were expected (a read
        // of no register, a search of no channel).
        if (IsExceptionReply(expected, reply)) {
            verdict.exceptionCode = ByteAt(reply, 2);
            return with(ReplyStatus::Exception);
        }
        return with(ReplyStatus::WrongFunction);
    }
    // The length can hold while this field does not: an 85-byte reply to a read of 40 registers
    // must state 80. Setting statedCount makes VerdictText show the two counts instead of the two
    // lengths.
    if (expected.byteCount >= 0 && ByteAt(reply, 2) != expected.byteCount) {
        verdict.statedCount = ByteAt(reply, 2);
        verdict.expectedCount = expected.byteCount;
        return with(ReplyStatus::WrongLength);
    }
    return with(ReplyStatus::Ok);
}

bool IsWellFormedReply(const ExpectedReply& expected, const QByteArray& reply)
{
    // The reply scan picks out frames with this, and the final verdict comes from CheckReply too,
    // so both follow the same rules.
    const ReplyStatus status = CheckReply(expected, reply).status;
    return status == ReplyStatus::Ok || status == ReplyStatus::Exception;
}

QString ExceptionName(quint8 code)
{
    switch (code) {
    case 1: return QStringLiteral("01 非法功能");
    case 2: return QStringLiteral("02 非法数据地址");
    case 3: return QStringLiteral("03 非法数据值");
    case 4: return QStringLiteral("04 从站设备故障");
    default: return TwoHex(code);
    }
}

QString StatusName(const ReplyVerdict& verdict)
{
    switch (verdict.status) {
    case ReplyStatus::Ok: return QStringLiteral("正常");
    case ReplyStatus::Timeout: return QStringLiteral("超时");
    case ReplyStatus::CrcError: return QStringLiteral("CRC 校验错误");
    case ReplyStatus::WrongAddress: return QStringLiteral("地址不符");
    case ReplyStatus::WrongFunction: return QStringLiteral("功能码不符");
    case ReplyStatus::WrongLength: return QStringLiteral("长度不符");
    case ReplyStatus::Exception: return QStringLiteral("异常应答 ") + TwoHex(verdict.exceptionCode);
    case ReplyStatus::Echo: return QStringLiteral("回显");
    case ReplyStatus::Early: return QStringLiteral("应答过早");
    case ReplyStatus::Duplicate: return QStringLiteral("重复应答");
    }
    return QString();
}

QString VerdictText(const ReplyVerdict& verdict, int elapsedMs)
{
    switch (verdict.status) {
    case ReplyStatus::Ok:
        return QStringLiteral("正常 %1 ms").arg(elapsedMs);
    case ReplyStatus::Timeout:
        // CheckReply leaves received at 0 when nothing came; EndExchange sets it for a whole reply
        // that missed the deadline.
        if (verdict.received > 0)
            return QStringLiteral("超时 (收到 %1/%2 字节)").arg(verdict.received).arg(verdict.expected);
        return StatusName(verdict);
    case ReplyStatus::WrongLength:
        if (verdict.statedCount >= 0)
            return QStringLiteral("长度不符 (字节数 %1/%2)").arg(verdict.statedCount).arg(verdict.expectedCount);
        return QStringLiteral("长度不符 (收到 %1/%2 字节)").arg(verdict.received).arg(verdict.expected);
    case ReplyStatus::Exception:
        return QStringLiteral("异常应答 ") + ExceptionName(verdict.exceptionCode);
    default:
        return StatusName(verdict);
    }
}

} // namespace kx
