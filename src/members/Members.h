#pragma once
// Members: the member list and its searches, the member's own save (add
// with its joining fee and points, edit), delete, card change, member types
// and the automatic member numbers.
//
// Stored value rule, kept by every change here and by the top-up
// (TopUp.h): a member's M_Money is the sum of M_M_Money + M_Yh_Money of its
// M_Money rows less the stored value its POS sales spent (PJ_CK.FK_czk of
// its "LS" headers); each change writes its row in the same unit of work.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Members {

// Positions of the member rights (U_Member).
enum Right {
    kTypes = 1, kPointsScheme = 2, kAdd = 3, kEdit = 4, kDelete = 5, kImportExport = 6, kStoredValue = 7,
    kPoints = 8, kCardChange = 9
};

using Posting::PostResult;

// "所有类型".
QString allTypes();
// The type names in the order they were made.
QStringList typeNames(DbConnection& db);
struct TypeChoice {
    QString name;
    Money dzl;
};
std::vector<TypeChoice> types(DbConnection& db);

// The columns of the member lists.
extern const char* const kListColumns;

// The member list (kListColumns): rows with a number whose number, name, short name or
// phone contains the text (when it is not empty; a typed % or _ matches
// itself), of the type (unless "所有类型" or empty), and usable ones only
// unless `disabledToo`.
ResultSet search(DbConnection& db, const QString& text, const QString& type, bool disabledToo);
// One member's whole row (empty when none).
ResultSet member(DbConnection& db, const QString& id);

// The next automatic member number: one more than the largest number,
// "00000" formatted; "" when automatic numbers are off or a number is not a
// whole number.
QString NextMemberNo(DbConnection& db, bool automatic);

// True when the member is the partner of any movement.
bool hasBusiness(DbConnection& db, const QString& id);

struct MemberInput {
    QString id, name, type;
    int64_t points = 0;
    Money money, consume;
    QString pass, passConfirm;
    QDate joined;
    bool disabled = false;
    QDate expiry;  // null: none
    QString sex;
    bool autoUpgrade = false;
    int birthCalendar = 0;  // 0 solar, 1 lunar
    int birthMonth = 0, birthDay = 0;
    QString tel, credentials, address, note;
    // Imported from a workbook: the name and the type may be empty, and the
    // right is the import's.
    bool imported = false;
};

// The field a refusal points at.
enum class Field { None, Id, Name, Type, Pass, BirthMonth, Points, Consume };
struct Check {
    QString text;
    Field field = Field::None;
    bool ok() const { return text.isEmpty(); }
};
// The editor's checks before the save, in order.
Check checkMember(const MemberInput& m);
// "mm-dd", "" for none.
QString birthdayText(int month, int day);

// The money received for a new member's stored value and its account; the
// difference to the stored value is the bonus given at joining.
struct JoiningFee {
    Money received;
    QString account;
    QString note;        // "添加会员时交费"
    QString pointsNote;  // "添加会员时增加积分"
};
JoiningFee editorFee(Money received, const QString& account);

// Adds (`adding`) or edits the member: the member row, its joining top-up
// when the stored value is not 0 and its points-log row when the points are
// not 0, in one unit of work. Editing never changes M_Money; a points
// change writes its adjusting points-log row; points and consumption stay
// as they are for a member with business.
PostResult saveMember(DbConnection& db, const MemberInput& m, bool adding, const JoiningFee& fee, const QString& operatorName,
                      const QString& chainId, const QDateTime& now);

// "" when the member may be deleted, else why not.
QString deleteRefusal(DbConnection& db, const QString& id);
PostResult deleteMember(DbConnection& db, const QString& id, const QString& operatorName);

// Renumbers the member (card change): the member, its top-ups, its points
// log, its POS headers and POS movements, with the operation-log line.
PostResult changeCard(DbConnection& db, const QString& oldId, const QString& newId, const QString& note,
                      const QString& operatorName, const QDateTime& now);

// Member types.
struct TypeInput {
    QString name;
    Money dzl = Money(1), jf, sx, xx;
    QString sxText, xxText;  // the interval as typed, for its description
};
Check checkType(const TypeInput& t);
QString intervalText(const TypeInput& t);  // sjbz
ResultSet typeList(DbConnection& db);      // with the row key "id", in the order made
// rowId 0 adds; else the row of that key, renamed from oldName.
PostResult saveType(DbConnection& db, const TypeInput& t, int64_t rowId, const QString& oldName, const QString& operatorName);
// "" when no member has the type, else why it stays.
QString typeDeleteRefusal(DbConnection& db, const QString& name);
PostResult deleteType(DbConnection& db, const QString& name, const QString& operatorName);

// The card settings row of Sys_Setup (IC, IC_LX, IC_DK, IC_MM), the master
// of Sys_Setup.ini [IC]; the key goes in scrambled.
void saveCardSettings(DbConnection& db, bool enabled, int kind, int port, const QString& scrambledKey);

}  // namespace Members
