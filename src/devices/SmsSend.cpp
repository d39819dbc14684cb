/*
 * Puts the gateway and the card readers behind a few plain calls that return texts for the user.
 * SMS_Send trims its input, has Get_Str check the text, and only then calls SkMultiSend and turns
 * the code into words. It does not log in: SkInit must have succeeded on the same smsGateway()
 * before, or the check refuses the text.
 */
#include "SmsSend.h"

#include "CardReader.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "SmsGateway.h"

#include <QObject>
#include <memory>

QString smsResultText(int code)
{
    switch (code) {
    case SmsCode::Ok: return QStringLiteral("发送完成！");
    case SmsCode::DataError: return QStringLiteral("数据校验错误！");
    case SmsCode::NoBalance: return QStringLiteral("余额不足！");
    case SmsCode::BadContent: return QStringLiteral("短信内容无效！");
    case SmsCode::Rejected: return QStringLiteral("部分号码或全部号码群发被拒绝！");
    case SmsCode::NotLoggedIn: return QStringLiteral("用户未登录，请先登录！");
    case SmsCode::BadFormat: return QStringLiteral("发送格式不正确！");
    case SmsCode::Empty: return QStringLiteral("号码为空或发送内容为空！");
    case SmsCode::NetworkError: return QStringLiteral("网络错误，或调用组件错误！");
    // Login codes such as NoAccount and WrongPassword have no text here and give an empty string.
    default: return QString();
    }
}

QString Get_Str(const QString& text)
{
    QString message;
    const int code = smsGateway().SkCheckContent(text.trimmed(), message);
    if (code == SmsCode::Ok) return QString();
    if (code == SmsCode::NotLoggedInCheck) return QStringLiteral("用户未登录，请先登录！");
    return message;
}

bool SMS_Send(const QString& numbers, const QString& text, QString& result, int* code)
{
    // 1 is none of the SmsCode values, so a caller can tell a refusal made here from a gateway
    // answer.
    if (code) *code = 1;
    const QString tel = numbers.trimmed();
    const QString body = text.trimmed();
    if (tel.isEmpty()) {
        result = QStringLiteral("发送手机号为空");
        return false;
    }
    if (body.isEmpty()) {
        result = QStringLiteral("短信内容为空");
        return false;
    }
    // The check must come before sending, because the local gateway's SkMultiSend does not look
    // for forbidden words itself.
    const QString refusal = Get_Str(body);
    if (!refusal.isEmpty()) {
        result = refusal;
        return false;
    }
    QString failed;
    const int rc = smsGateway().SkMultiSend(tel, body, failed);
    if (code) *code = rc;
    const QString t = smsResultText(rc);
    // For a code without a text the caller's `result` is kept, and the failed numbers are appended
    // to it.
    if (!t.isEmpty()) result = t;
    failed = failed.trimmed();
    if (!failed.isEmpty()) result += QStringLiteral(";发送失败的手机号：") + failed;
    return true;
}


bool Read_IC(QString& cardNumber)
{
    const IniFile ini = IniFile::sys_Setup();
    if (!ini.ReadBool(QStringLiteral("IC"), QStringLiteral("ICzt"), false)) return false;
    const int kind = ini.ReadInteger(QStringLiteral("IC"), QStringLiteral("IClx"), 0);
    if (kind != 0 && kind != 1) return false;
    QString number;
    // The number is read into a local variable, so `cardNumber` keeps its old value when no card
    // is read.
    if (!(kind == 0 ? ReadCardNo4442(number) : ReadCardNoM1(number))) return false;
    cardNumber = number;
    return true;
}

std::function<void(const QString&)> SmsStatusToThisThread(std::function<void(const QString&)> deliver)
{
    // The receiver lives on this thread; callers elsewhere only post to it,
    // and its last owner hands it back here for deletion.
    std::shared_ptr<QObject> home(new QObject, [](QObject* o) { o->deleteLater(); });
    // The call is queued even when made on the receiving thread, so `deliver` runs later, from the
    // event loop. Both `deliver` and the text are captured by value and outlive the caller. The
    // shared `home` lives as long as some copy of this function does.
    return [home, deliver = std::move(deliver)](const QString& text) {
        QMetaObject::invokeMethod(home.get(), [deliver, text] { deliver(text); }, Qt::QueuedConnection);
    };
}
