#pragma once
#include <QString>

// Texts the tool shows in more than one place.
namespace kx {

inline QString AppTitle() { return QStringLiteral("KX7300E多通道温度采集模块工具软件"); }
inline QString WindowCaption() { return QStringLiteral("KX7300E-160 温度采集模块工具软件 V15.06.26"); }
inline QString SystemNoticeTitle() { return QStringLiteral("系统提示"); }
inline QString SystemInfoTitle() { return QStringLiteral("系统信息"); }
inline QString WaitingText() { return QStringLiteral("等待响应中...(如果3秒内未响应，请检查命令或硬件！)"); }
inline QString ChannelGuardMessage() { return QStringLiteral("请指定正确的模块及通道编号"); }

} // namespace kx
