/*
 * Builds the dialog for one member type and passes its inputs to the database. The constructor
 * lays out an empty form for adding. loadForEdit turns it into an edit form and remembers the row
 * id and old name. Saving runs the input through checkType first and saveType second, and the
 * dialog is accepted only after the row was posted, so callers can refresh on Accepted alone.
 */
#include "MemberTypeDialog.h"

#include "MemberControls.h"

#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/EditBoxes.h"
#include "session/Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
using namespace MemberControls;

// True only for a posted result. Refusal and error are tested separately, so a result carrying
// both shows both, and one carrying neither returns false without a message.
bool told(const Members::PostResult& r)
{
    if (r.posted) return true;
    if (!r.refusal.isEmpty()) messages().info(r.refusal);
    if (!r.error.isEmpty()) messages().saveFailed(r.error);
    return false;
}

}  // namespace

TF_M_TypeBasic::TF_M_TypeBasic(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_M_TypeBasic"));
    setWindowTitle(S("添加会员类型"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    auto money = [&](const char* name, Money v) {
        auto* e = new MoneyEdit(this);
        e->setObjectName(S(name));
        e->setValue(v);
        return e;
    };
    AdvEdit2 = money("AdvEdit2", Money(1));
    AdvEdit3 = money("AdvEdit3", Money());
    AdvEdit4 = money("AdvEdit4", Money());
    AdvEdit5 = money("AdvEdit5", Money());
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(S("类型名称："), this), 0, 0);
    g->addWidget(AdvEdit1, 0, 1, 1, 3);
    g->addWidget(new QLabel(S("折 扣 率："), this), 1, 0);
    g->addWidget(AdvEdit2, 1, 1, 1, 3);
    g->addWidget(new QLabel(S("升级区间："), this), 2, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(AdvEdit3);
    range->addWidget(new QLabel(S("至"), this));
    range->addWidget(AdvEdit4);
    range->addWidget(new QLabel(S("元"), this));
    g->addLayout(range, 2, 1, 1, 3);
    auto* pts = new QHBoxLayout;
    pts->addWidget(new QLabel(S("该类型会员消费"), this));
    pts->addWidget(AdvEdit5);
    pts->addWidget(new QLabel(S("元积一分"), this));
    g->addLayout(pts, 3, 0, 1, 4);
    auto* note = new QLabel(S("升级区间是会员的消费金额达到该区间时自动\n升级为该类型，在会员信息中必须选中“该会员\n根据消费金额自动升级”选项。"), this);
    note->setStyleSheet(S("color: #0000c0;"));
    QHBoxLayout* buttons = buttonRow(this, Button1, Button2, [this] { Button1Click(); });
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(note);
    lay->addLayout(buttons);
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5}, Button1, this);
}

// Call before exec(). Without it rowId stays 0 and OldTypeName stays empty, and saveType receives
// them like that.
void TF_M_TypeBasic::loadForEdit(const ResultSet& rs, int row)
{
    setWindowTitle(S("修改会员类型"));
    rowId = rs.at(row, S("id")).toInt();
    OldTypeName = rs.at(row, S("M_T_Name")).toString();
    AdvEdit1->setText(OldTypeName);
    AdvEdit2->setValue(rs.at(row, S("Dzl")).toMoney());
    AdvEdit3->setValue(rs.at(row, S("sx")).toMoney());
    AdvEdit4->setValue(rs.at(row, S("xx")).toMoney());
    AdvEdit5->setValue(rs.at(row, S("M_T_Jf")).toMoney());
}

void TF_M_TypeBasic::Button1Click()
{
    // The fields are filled by position: AdvEdit5 (yuan a point) comes before the range boxes, and
    // the two range texts come last. Most are the same type, so a swapped pair would still
    // compile.
    const Members::TypeInput t{AdvEdit1->text(),    AdvEdit2->value(), AdvEdit5->value(), AdvEdit3->value(),
                               AdvEdit4->value(),   AdvEdit3->text(),  AdvEdit4->text()};
    // A failed check stops before the database is touched. Field::Type leads to the rate box, and
    // a field other than Name or Type leads to the start of the range.
    const Members::Check c = Members::checkType(t);
    if (!c.ok()) {
        messages().info(c.text);
        (c.field == Members::Field::Name ? static_cast<QWidget*>(AdvEdit1)
         : c.field == Members::Field::Type ? static_cast<QWidget*>(AdvEdit2)
                                           : static_cast<QWidget*>(AdvEdit3))
            ->setFocus();
        return;
    }
    const Members::PostResult r = Members::saveType(db_, t, rowId, OldTypeName, session().UseName);
    // A save that did not post leaves the dialog open with the typed values in place, ready for
    // another try.
    if (!told(r)) {
        AdvEdit1->setFocus();
        return;
    }
    accept();
}
