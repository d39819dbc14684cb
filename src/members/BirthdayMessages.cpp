/*
 * Finds the members whose birthday is today, fills the message template for each and sends it,
 * recording every attempt. The year stored in SrSMS_ZT links one run to the next: the query leaves
 * out members already marked with this year, and only an accepted message sets the mark. Database
 * errors do not reach the caller; a failed query gives 0.
 */
#include "BirthdayMessages.h"

#include "core/Lunar.h"
#include "devices/SmsSend.h"

#include <QDebug>

int SendBirthdayMessages(DbConnection& db, const TSmsSetup& sms, const QDateTime& now, const QString& useName)
{
    if (!sms.hysr) return 0;
    const QString year = now.toString(QStringLiteral("yyyy"));
    const QString solar = now.toString(QStringLiteral("MM-dd"));
    // The lunar text is compared with members whose BirState is 1, the solar one with those whose
    // BirState is 0.
    const QString lunar = LunarDateFormat(1, now.date());

    ResultSet members;
    try {
        // Both bounds of each range get the same "MM-dd" text, so the range matches that one day.
        // A null SrSMS_ZT needs its own test, as <> is not true for null in SQL. Remind_bz puts
        // the calendar's name before the birthday for the template.
        members = db.run(
            QStringLiteral(
                "select M_ID,M_Name,M_Tel,'生日提醒' as lx,'公历'||M_Birthday as Remind_bz,M_Money,M_Consume,M_Integral\n"
                "from Member where BirState=0 and M_Birthday<>'' and M_Birthday>=:s0 and M_Birthday<=:s1 and "
                "(SrSMS_ZT<>:yr or SrSMS_ZT is null)\n"
                "union all\n"
                "select M_ID,M_Name,M_Tel,'生日提醒' as lx,'农历'||M_Birthday as Remind_bz,M_Money,M_Consume,M_Integral\n"
                "from Member where BirState=1 and M_Birthday<>'' and M_Birthday>=:l0 and M_Birthday<=:l1 and "
                "(SrSMS_ZT<>:yr or SrSMS_ZT is null)"),
            {},
            {{QStringLiteral("s0"), solar}, {QStringLiteral("s1"), solar}, {QStringLiteral("yr"), year},
             {QStringLiteral("l0"), lunar}, {QStringLiteral("l1"), lunar}})
                      .rows;
    } catch (const std::exception&) {
        return 0;  // the job ends silently
    }

    int sent = 0;
    for (int r = 0; r < members.rowCount(); ++r) {
        const QString tel = members.at(r, QStringLiteral("M_Tel")).toString();
        // A member without a telephone number, or a setup without gateway name or password, is
        // passed over with no SMS_Record row.
        if (tel.trimmed().isEmpty() || sms.SMS_Name.isEmpty() || sms.SMS_Pass.isEmpty()) continue;
        const QString id = members.at(r, QStringLiteral("M_ID")).toString();
        const QString name = members.at(r, QStringLiteral("M_Name")).toString();
        QString text = sms.hysr_nr;
        text.replace(QStringLiteral("<会员卡号>"), id);
        text.replace(QStringLiteral("<会员姓名>"), name);
        // A birthday message goes with no payment or purchase, so the amounts of the current
        // transaction are fixed zeros.
        text.replace(QStringLiteral("<交费金额>"), QStringLiteral("0.00"));
        text.replace(QStringLiteral("<消费金额>"), QStringLiteral("0.00"));
        text.replace(QStringLiteral("<累计消费>"), members.at(r, QStringLiteral("M_Consume")).toMoney().format(2));
        text.replace(QStringLiteral("<本次积分>"), QStringLiteral("0"));
        text.replace(QStringLiteral("<当前积分>"),
                     QString::number(members.at(r, QStringLiteral("M_Integral")).toMoney().roundToUnits()));
        text.replace(QStringLiteral("<卡内余额>"), members.at(r, QStringLiteral("M_Money")).toMoney().format(2));
        text.replace(QStringLiteral("<当前日期>"), now.toString(QStringLiteral("yyyy-MM-dd")));
        text.replace(QStringLiteral("<当前时间>"), now.toString(QStringLiteral("hh:mm:ss")));
        text.replace(QStringLiteral("<生日日期>"), members.at(r, QStringLiteral("Remind_bz")).toString());

        QString result;
        // Starts as a failure: unless SMS_Send sets it to 0, the message does not count as
        // accepted.
        int code = 1;
        const bool called = SMS_Send(tel.trimmed(), text, result, &code);
        try {
            // Refused attempts are recorded too, with the gateway's answer in zt. A failed insert
            // is only logged, so the member can still be marked below.
            db.execute(QStringLiteral("insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz) "
                                      "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                       {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), tel, text, name, result, useName, 1,
                        QStringLiteral("生日提醒")});
        } catch (const std::exception& e) {
            qWarning() << "birthday message: the SMS_Record row was not written:" << e.what();
        }
        // Only a message the gateway took counts as sent for the year; a
        // refused one is tried again at the next start.
        if (called && code == 0 && !result.contains(QStringLiteral(";发送失败的手机号："))) {
            ++sent;
            try {
                // With 2025 stored here, the query skips the member for as long as `now` falls in
                // 2025.
                db.execute(QStringLiteral("update Member set SrSMS_ZT=:v0 where M_ID=:v1"), {year, id});
            } catch (const std::exception&) {
            }
        }
    }
    return sent;
}
