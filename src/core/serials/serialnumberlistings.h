#pragma once
#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

// What the search, the read-back and the manual read-in write into the
// observation window for a reply. Each listing reads only the bytes the
// reply holds.
namespace kx {

class ObservationText;

// The serial numbers kept from the last read-back, entry k for position k + 1.
constexpr int kReadBackEntries = 65;
using ReadBackTable = std::array<QString, kReadBackEntries>;


// A box number as a listing header shows it: made whole, at least two
// digits; a text that holds no number is shown as it stands.
QString HeaderNumber(const QString& boxText, Rounding rounding);

// The eight bytes from `first` on as a serial-number text, "28 FF 4C 1A 00 16 02 9B".
QString SerialText(const QByteArray& bytes, int first);

// The search listing: header "01#设备下：" bold and black, then one line per
// channel count the reply holds, blue and not bold. The boxes are read as the
// request read them (rounded, halves to even). When the first-channel box no
// longer holds a number, the lines name the channels the request searched,
// from `requestFirstChannel` on; when the count box holds none, every count
// of the reply is listed.
struct SearchBoxes {
    QString address;      // txtSearchAdd
    QString firstChannel; // txtSearchChannel
    QString channelCount; // txtSearchNum
};
void WriteSearchListing(ObservationText& window, const SearchBoxes& boxes, int requestFirstChannel,
                        const QByteArray& reply);

// The read-back listing: two header lines, then one quoted serial number per
// position, numbered in the gutter; entries 0 to 64 of `serials` receive the
// serial numbers listed. The count is the box's number cut toward minus
// infinity; a count box that holds no number lists every serial number the
// reply holds. Returns false when the reply ended before the listing did: the
// line it was writing stays open and nothing more is written. `listed`, when
// given, receives every whole serial number listed, position 1 first (past
// the 65 entries of the table too).
struct ReadBackBoxes {
    QString address; // txtSta
    QString channel; // txtChnId
    QString count;   // TXTsensorID
};
bool WriteReadBackListing(ObservationText& window, const ReadBackBoxes& boxes, const QByteArray& reply,
                          ReadBackTable& serials, QStringList* listed = nullptr);

// The manual read-in listing for the request's address, channel and
// position: header, verdict line and the quoted serial number, all bold; the
// two lines after the header blue for the family code 0x28, red otherwise.
struct ManualReadRequest {
    quint8 address = 0;
    quint8 channel = 0;
    quint8 position = 0;
};
void WriteManualReadListing(ObservationText& window, const ManualReadRequest& request,
                            const QByteArray& reply);

// The next position for the manual read-in box: the number as written plus 1
// while it is below the sensors per channel, else 1.
QString NextReadPosition(double position, int sensorsPerChannel);

} // namespace kx
