#pragma once
// The member top-up ("会员交费"): the bonus tiers (hyczyh) and the bonus
// they propose, the posting that credits the card and records the payment
// with its account's balance, the top-up SMS text and its log row, and the
// queries of the stored-value screen.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"
#include "devices/ReceiptPrinter.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace TopUp {

using Posting::PostResult;

// The highest bonus among the tiers whose threshold the amount reaches;
// 0 when none does, and for a refund (an amount below 0).
Money proposeBonus(DbConnection& db, Money received);

struct Payment {
    QString memberId;
    Money received, bonus;
    QString settlement, note;
    QString operatorName, chainId;
    Money credited() const { return received + bonus; }
};

// The checks before the question: "" when it may be asked.
QString checkPayment(const Payment& p);
// The question asked before the save (texts as typed).
QString confirmText(const Payment& p, const QString& receivedText, const QString& bonusText);

// Credits received + bonus to the card and writes the M_Money row whose
// dqje is the account's balance including the amount received. A refund
// may not take the card below 0 (refused inside the update itself).
PostResult postTopUp(DbConnection& db, const Payment& p, const QDateTime& now);

// The member's stored value and points as they stand.
struct Card {
    bool exists = false;
    QString name, tel;
    Money money;
    int64_t points = 0;
};
Card card(DbConnection& db, const QString& memberId);

// The top-up SMS: the template with its placeholders filled.
QString messageText(const QString& templ, const QString& memberId, const QString& name, Money received, Money bonus,
                    int64_t points, Money balance, const QDateTime& now);
// Appends the SMS_Record row; a failure to write it is ignored.
void recordSms(DbConnection& db, const QString& tel, const QString& text, const QString& name, const QString& result,
               const QString& operatorName, const QString& bz, const QDateTime& now);

// The receipt of a top-up, with the stored value after it.
TPrint_Hycz receiptOf(const Payment& p, const QString& name, Money balance, const QDateTime& now);

// The receipt of a past top-up reprinted: the member's name and balance as
// they stand today.
TPrint_Hycz reprintOf(DbConnection& db, const QString& memberId, const QString& dateTime, Money paid, Money bonus,
                      const QString& operatorName, const QString& settlement, const QString& note);

// "发送短信时显示提示窗口" (Sys_Setup.SMS_TX).
void setSmsConfirmation(DbConnection& db, bool on);

// Bonus tiers.
struct Tier {
    QString name;
    Money czje, yhje;
    QString czjeText, yhjeText;  // as typed, for the description
};
QString tierText(const Tier& t);  // bz
ResultSet tiers(DbConnection& db);
// "" when saved, else the refusal; id 0 adds.
QString saveTier(DbConnection& db, const Tier& t, int64_t id);
void deleteTier(DbConnection& db, int64_t id);

// The stored-value screen: usable members, and the top-ups of a period
// (by the date of M_DataTime) whose member still exists.
ResultSet activeMembers(DbConnection& db, const QString& text, const QString& type);
ResultSet records(DbConnection& db, const QDate& from, const QDate& to, const QString& text);

}  // namespace TopUp
