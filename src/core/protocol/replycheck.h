#pragma once
#include <QByteArray>
#include <QString>

// The check every reply passes before it is decoded: the reply a request
// expects (address, function code, length), the verdict on the bytes that
// came, and the names the tool gives the verdicts.
namespace kx {

// What a request asks for; the kind names its reply's shape and, for the
// monitor, what the frame is.
enum class RequestKind {
    Other,       // a request the tool does not describe
    Temperature, // read registers: the temperatures of one channel
    Search,      // serial-number search
    ReadBack,    // read back stored serial numbers
    ManualRead,  // manual read-in of the one wired sensor
    WriteSerial, // write one serial number
    ReadAddress, // read the device address through the wildcard address
    Probe,       // bus scan: a temperature read of one register, to see whether a module answers
};
constexpr int kRequestKinds = 8;

// The wildcard address: every module answers a request sent to it, each
// with its own address.
constexpr quint8 kWildcardAddress = 250;

// The reply a request expects.
struct ExpectedReply {
    RequestKind kind = RequestKind::Other;
    quint8 address = 0;
    bool anyAddress = false; // a request to the wildcard address
    quint8 function = 0;
    int length = 0;          // the whole reply, CRC included
    int byteCount = -1;      // the byte-count field (byte 2) of a register reply, low 8 bits; -1: not checked
};

// The reply `frame` expects when it is sent as a request of `kind` whose
// reply is `length` bytes long (the designed lengths: RegisterReplyLength,
// SearchReplyLength, ... of frames.h). Address and function code are those
// of the frame; a register reply (a temperature read, a probe) also states
// its byte count, twice its register count, of which a reply can carry only
// the low 8 bits.
ExpectedReply ExpectedReplyFor(RequestKind kind, const QByteArray& frame, int length);

enum class ReplyStatus {
    Ok,
    Timeout,       // nothing came
    CrcError,
    WrongAddress,
    WrongFunction,
    WrongLength,   // too few or too many bytes, or a byte count that does not fit
    Exception,     // a MODBUS exception reply: function code + 0x80, exception code, CRC
    // Well-formed replies that are not the answer to the request:
    Echo,          // the request itself came back (an adapter that hears what it sends, a device that echoes)
    Early,         // its first byte came before the request could have left the line: an earlier request's
    Duplicate,     // it runs into another frame of its kind, with no silence between them
};

struct ReplyVerdict {
    ReplyStatus status = ReplyStatus::Timeout;
    int received = 0;         // bytes checked (Timeout: of a whole reply that came after the deadline)
    int expected = 0;         // bytes the request expects
    quint8 exceptionCode = 0; // Exception: the code
    int statedCount = -1;     // WrongLength by the byte-count field: the count the reply states
    int expectedCount = -1;   // and the count (low 8 bits) the request expects

    bool ok() const { return status == ReplyStatus::Ok; }
};

// The length of a MODBUS exception reply.
constexpr int kExceptionReplyLength = 5;

// True when the first five bytes are an exception reply to the request:
// function code + 0x80 and a right CRC (whatever the address).
bool IsExceptionReply(const ExpectedReply& expected, const QByteArray& bytes);

// The verdict on `reply`, all the bytes taken for one request (empty when
// none came). In this order: nothing came; an exception reply; the length;
// the CRC (a reply whose CRC fails says nothing sure of its address or
// function code); the address; the function code; a register reply's byte
// count, compared by its low 8 bits.
ReplyVerdict CheckReply(const ExpectedReply& expected, const QByteArray& reply);

// True when `reply`, whole, is the reply `expected` (the checks of CheckReply),
// or an exception reply to the request whose address holds.
bool IsWellFormedReply(const ExpectedReply& expected, const QByteArray& reply);

// "01 非法功能", "02 非法数据地址", "03 非法数据值", "04 从站设备故障"; other
// codes by their number ("0B").
QString ExceptionName(quint8 code);

// The name of a status, as the monitor's result column gives it:
// "正常", "超时", "CRC 校验错误", "地址不符", "功能码不符", "长度不符",
// "异常应答 02", "回显", "应答过早", "重复应答".
QString StatusName(const ReplyVerdict& verdict);

// The verdict as the status frame's result line gives it: "正常 52 ms",
// "超时", "超时 (收到 85/85 字节)" (a whole reply after the deadline), "CRC
// 校验错误", "地址不符", "功能码不符", "长度不符 (收到 40/85 字节)", "异常应答
// 02 非法数据地址", "回显", "应答过早", "重复应答". `elapsedMs` is used for a
// good reply only.
QString VerdictText(const ReplyVerdict& verdict, int elapsedMs);

} // namespace kx
