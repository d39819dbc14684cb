#pragma once
// Rights: strings of '1' and '0' in the operator's Users row, one character
// per right, one string per group. A guarded action tests one character.

#include <QString>
#include <QStringList>
#include <vector>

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

}  // namespace Rights
