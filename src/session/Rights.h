#pragma once
// Rights: strings of '1' and '0' in the operator's Users row, one character
// per right, one string per group. A guarded action tests one character.

#include <QString>
#include <QStringList>
#include <vector>

class DbConnection;

namespace Rights {

// Back-office groups in the order of the session's Popedom slots 1..7.
enum Group { Setup = 1, Purchase = 2, Sale = 3, Kc = 4, MoneyFlow = 5, Other = 6, Member = 7 };

struct GroupDef {
    QString caption;   // tree node caption, e.g. "系统设置"
    QString column;    // Users column, e.g. "U_Setup"
    QStringList names; // the rights in position order
    int count() const { return int(names.size()); }
};

const std::vector<GroupDef>& backOffice();  // U_Setup .. U_Member
const GroupDef& frontEnd();                 // U_POS
const std::vector<GroupDef>& mobile();      // Mobile_Xsgl, Mobile_Jhgl, Mobile_Kcgl, Mobile_Jbxx

// The right at position `pos` (from 1) of a rights string. A '0', a
// position beyond the end of the string and an empty (or null) string all
// deny: an operator has what was granted to him, nothing more.
bool allows(const QString& rights, int pos);

// The string the editor stores: one character per right of the group,
// '1' for a ticked right.
QString fromChecks(const std::vector<bool>& checks);

// The seven strings of an operator with every right (admin).
QStringList allRights();

// Rights the core checks itself before the change they guard, whatever
// screen or caller asks for it.
constexpr int kOperators = 11;    // U_Setup 11 操作员设置: add, modify, delete, authorise operators
constexpr int kDeleteLog = 17;    // U_Setup 17 删除日志
constexpr int kAccountSets = 13;  // U_Other 13 账套管理: delete an account set

// The session operator's right (session().Popedom).
bool held(int group, int pos);
// Throws DbError with deniedText() when the session operator lacks the right.
void require(int group, int pos);
QString deniedText();  // "您没有权限操作该功能！"

// The same right of a named operator as the Users table grants it (admin
// holds every right): the posting services check the operator they post
// for, whatever screen or caller asks. deniedText() when it is not held,
// else empty.
QString operatorRefusal(DbConnection& db, const QString& operatorName, int group, int pos);

}  // namespace Rights
