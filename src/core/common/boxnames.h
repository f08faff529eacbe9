#pragma once
#include <QString>

// The names refusal messages give the text boxes: the captions of their
// labels on the pages.
namespace kx::box {

inline QString StationID() { return QStringLiteral("设备地址"); }       // txtStationID
inline QString StartID() { return QStringLiteral("超始地址"); }         // txtStartID
inline QString FunID() { return QStringLiteral("功 能 码"); }           // txtFunID
inline QString DataLength() { return QStringLiteral("数据长度"); }      // txtDataLength
inline QString CycleInterval() { return QStringLiteral("定时时长(ms)"); } // txtTimerSet(0), txtTimerSet(1)
inline QString Address() { return QStringLiteral("地址"); }             // txtSearchAdd, txtObjStationID, txtSta, txtInputAddid
inline QString Channel() { return QStringLiteral("通道号"); }           // txtChannel, txtSearchChannel, txtObjChnid, txtChnId, txtObjChannelID
inline QString ChannelCount() { return QStringLiteral("通道数"); }      // txtSearchNum
inline QString ReadPosition() { return QStringLiteral("位置编号"); }    // txtSensorReadID
inline QString ReadCount() { return QStringLiteral("读取总数"); }       // TXTsensorID
inline QString WritePosition() { return QStringLiteral("传感器序号"); } // txtObjSensorid
inline QString ImportInterval() { return QStringLiteral("定时时长"); }  // txtTimer5

} // namespace kx::box
