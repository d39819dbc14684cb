/*
 * Builds the form for one customer and turns what was entered into a saved record. The constructor
 * prepares it for adding, with a proposed customer id. A caller that wants to change an existing
 * customer runs loadForEdit before exec, which refills the fields and disables the id box. That
 * disabled state is the mode flag which editing() reads and the save step depends on. The chosen
 * type lives in two places, the visible name in AdvEditBtn1 and its code in TypeNum, and both must
 * change together.
 */
#include "CustomerEditor.h"

#include "session/Operators.h"
#include "core/Messages.h"
#include "customers/Customers.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/Controls.h"
#include "kit/ui/EditBoxes.h"
#include "money/ui/MoneyScreens.h"
#include "session/CategoryTree.h"
#include "session/Login.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Compares names exactly and walks the whole tree, children included. If two types share a name,
// the first one in tree order is returned; no match gives null.
QTreeWidgetItem* findText(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

}  // namespace

TF_Set_CustomerAdd::TF_Set_CustomerAdd(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_CustomerAdd"));
    setWindowTitle(S("添加客户"));
    auto* g = new QGridLayout;
    auto edit = [&](const char* name, int len) {
        QLineEdit* e = makeEdit(this, name);
        e->setMaxLength(len);
        return e;
    };
    AdvEdit1 = edit("AdvEdit1", 50);
    AdvEdit2 = edit("AdvEdit2", 200);
    AdvEdit3 = edit("AdvEdit3", 100);
    AdvEdit4 = edit("AdvEdit4", 100);
    AdvEdit5 = edit("AdvEdit5", 200);
    AdvEdit6 = new MoneyEdit(this);
    AdvEdit6->setObjectName(S("AdvEdit6"));
    AdvEdit6->setValue(Money());
    AdvEdit7 = edit("AdvEdit7", 200);
    AdvEdit8 = new MoneyEdit(this, 3);
    AdvEdit8->setObjectName(S("AdvEdit8"));
    // An untouched discount is therefore saved as 1, not 0.
    AdvEdit8->setValue(Money(1));
    AdvEditBtn1 = edit("AdvEditBtn1", 50);
    AdvEditBtn1->setReadOnly(true);
    TypeButton = makeButton(this, "AdvEditBtn1Button", S("..."));
    TypeButton->setFixedWidth(28);
    CheckBox1 = makeCheck(this, "CheckBox1", S("禁用该客户"));
    CheckBox2 = makeCheck(this, "CheckBox2", S("默认客户"));
    CheckBox3 = makeCheck(this, "CheckBox3", S("保存后继续添加"));
    CheckBox3->setChecked(true);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    // Index 0 is a blank entry for "no salesman"; loadForEdit falls back to it when a stored name
    // is not in the list.
    AdvComboBox1->addItem(QString());
    AdvComboBox1->addItems(Operators::activeClerks(db_));
    SpeedButton4 = makeButton(this, "SpeedButton4", S("编辑单位"));
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(S("AdvComboBox2"));
    AdvComboBox2->addItems(Customers::priceLevels());

    int r = 0;
    // The lambda captures r by reference, so the order of the calls below is the order on screen.
    // The check boxes then take the next free row through the same counter.
    auto row = [&](const char* label, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(S(label), this), r, 0);
        if (extra) {
            auto* h = new QHBoxLayout;
            h->addWidget(w, 1);
            h->addWidget(extra);
            g->addLayout(h, r, 1);
        } else {
            g->addWidget(w, r, 1);
        }
        ++r;
    };
    row("客户编号：", AdvEdit1);
    row("客户名称：", AdvEdit2);
    row("客户类型：", AdvEditBtn1, TypeButton);
    row("联系人：", AdvEdit3);
    row("联系电话：", AdvEdit4);
    row("业务员：", AdvComboBox1, SpeedButton4);
    row("默认售价：", AdvComboBox2);
    row("销售折扣：", AdvEdit8);
    row("期初建账：", AdvEdit6);
    row("联系地址：", AdvEdit5);
    row("备    注：", AdvEdit7);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBox1);
    checks->addWidget(CheckBox2);
    checks->addStretch();
    g->addLayout(checks, r++, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(S("Panel1"));
    auto* pl = new QVBoxLayout(Panel1);
    TypeTree = new QTreeWidget(Panel1);
    TypeTree->setHeaderHidden(true);
    fillCategoryTree(TypeTree, customerTypeTree());
    pl->addWidget(TypeTree);
    auto* pb = new QHBoxLayout;
    auto* ok = makeButton(Panel1, "BitBtn3", S("确定"));
    auto* cancel = makeButton(Panel1, "BitBtn4", S("取消"));
    pb->addWidget(ok);
    pb->addWidget(cancel);
    pl->addLayout(pb);
    Panel1->hide();

    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox3);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* lay = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(g);
    left->addLayout(bottom);
    lay->addLayout(left, 1);
    lay->addWidget(Panel1);
    setLayout(lay);
    rememberControls(this, {CheckBox3});
    // This is a proposal the user may overtype while the box is enabled; loadForEdit replaces it
    // with the stored id.
    AdvEdit1->setText(textOrSaid([this] { return Customers::NextCustomerID(db_); }));

    connect(TypeButton, &QPushButton::clicked, this, [this] {
        // Reopening the panel selects the type already entered. With no type yet, or a name the
        // tree does not hold, the first top node is expanded instead so the panel does not open
        // fully collapsed.
        if (QTreeWidgetItem* it = AdvEditBtn1->text().isEmpty() ? nullptr : findText(TypeTree, AdvEditBtn1->text()))
            TypeTree->setCurrentItem(it);
        else if (TypeTree->topLevelItemCount())
            TypeTree->topLevelItem(0)->setExpanded(true);
        Panel1->show();
    });
    connect(ok, &QPushButton::clicked, this, &TF_Set_CustomerAdd::takeType);
    connect(TypeTree, &QTreeWidget::itemDoubleClicked, this, [this] { takeType(); });
    connect(cancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] {
        // An empty name means no employee was added and the selection stays. Otherwise the name is
        // appended and selected: with the blank entry and three clerks, the newcomer becomes index
        // 4.
        const QString name = addEmployeeFromSheet(db_, this, false);
        if (name.isEmpty()) return;
        AdvComboBox1->addItem(name);
        AdvComboBox1->setCurrentIndex(AdvComboBox1->count() - 1);
    });
    connect(Button1, &QPushButton::clicked, this, &TF_Set_CustomerAdd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves on; a disabled opening balance is passed over.
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvComboBox1, AdvComboBox2, AdvEdit6, AdvEdit5, AdvEdit7}, nullptr, this);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
}

// The mode is derived from the id box, not stored. Enabling AdvEdit1 on an existing customer would
// make the next save run as an insert.
bool TF_Set_CustomerAdd::editing() const { return !AdvEdit1->isEnabled(); }

// Copies name and code from the same tree item so they cannot drift apart. With nothing selected
// the panel stays open and the earlier type is kept.
void TF_Set_CustomerAdd::takeType()
{
    QTreeWidgetItem* it = TypeTree->currentItem();
    if (!it) return;
    AdvEditBtn1->setText(it->text(0));
    TypeNum = it->data(0, Qt::UserRole).toString();
    Panel1->hide();
}

// The row index refers to the result set, not to the grid on screen, so callers with a sorted grid
// must translate it first.
void TF_Set_CustomerAdd::loadForEdit(const ResultSet& rows, int row)
{
    auto v = [&](const char* f) { return rows.at(row, QString::fromLatin1(f)); };
    AdvEdit1->setText(v("C_ID").toString());
    AdvEdit2->setText(v("C_Name").toString());
    AdvEdit3->setText(v("C_Linkman").toString());
    AdvEdit4->setText(v("C_Tel").toString());
    AdvEdit5->setText(v("C_Address").toString());
    AdvEdit7->setText(v("C_BZ").toString());
    AdvEditBtn1->setText(v("NoteName").toString());
    TypeNum = v("C_Type").toString();
    AdvEdit8->setValue(v("xszk").toMoney());
    // findText returns -1 for a name that is not listed, and max turns that into 0, the blank
    // entry.
    AdvComboBox1->setCurrentIndex(std::max(0, AdvComboBox1->findText(v("C_Personnel_Name").toString(), Qt::MatchExactly)));
    // Keeps the stored level inside 0 to 4: a stored 7 selects entry 4, and -1 selects entry 0.
    AdvComboBox2->setCurrentIndex(std::clamp(int(v("mrsj").toInt()), 0, 4));
    AdvEdit6->setValue(v("Customer_Qcje").toMoney());
    // The enabled state carries meaning beyond the screen: Button1Click reads it to decide whether
    // the opening balance may be written.
    AdvEdit6->setEnabled(Customers::openingEditable(v("Customer_Qcje"), v("C_Money")));
    CheckBox1->setChecked(v("C_Stop").toBool());
    CheckBox2->setChecked(v("mr").toBool());
    // Taken from the row and not from the edit box, so saveCustomer gets the name before the
    // change next to the new one.
    OldName = v("C_Name").toString();
    // From here on editing() returns true.
    AdvEdit1->setEnabled(false);
    CheckBox3->hide();
    setWindowTitle(S("修改客户"));
}

// Collects the fields, checks them without the database, then saves. A failure at any stage leaves
// the dialog open with the entries intact, so the user can correct them and try again.
void TF_Set_CustomerAdd::Button1Click()
{
    Customers::CustomerRecord r;
    r.id = AdvEdit1->text();
    r.name = AdvEdit2->text();
    r.linkman = AdvEdit3->text().trimmed();
    r.tel = AdvEdit4->text().trimmed();
    r.address = AdvEdit5->text().trimmed();
    r.note = AdvEdit7->text().trimmed();
    r.typeName = AdvEditBtn1->text();
    r.type = TypeNum;
    r.salesman = AdvComboBox1->currentText();
    r.stopped = CheckBox1->isChecked();
    r.isDefault = CheckBox2->isChecked();
    // currentIndex is -1 when nothing is selected; the record then carries level 0.
    r.priceLevel = std::max(0, AdvComboBox2->currentIndex());
    r.discount = AdvEdit8->value();
    r.opening = AdvEdit6->value();
    // TypeNum can still hold an earlier choice while the type box is blank, so the code is dropped
    // to match the empty name.
    if (AdvEditBtn1->text().trimmed().isEmpty()) r.type.clear();
    const Customers::Refusal check = Customers::checkRecord(r);
    // The refusal names the box at fault: 0 focuses the id, 1 the name, and other values the type
    // box.
    if (check.refused()) {
        messages().info(check.message);
        (check.box == 0 ? AdvEdit1 : check.box == 1 ? AdvEdit2 : AdvEditBtn1)->setFocus();
        return;
    }
    Customers::SaveOutcome out;
    {
        // The inner block ends the wait cursor before a message box can appear below.
        WaitCursor wait;
        // The first flag asks for an insert. The second is true just for an existing customer
        // whose opening balance box is enabled, so a locked balance is not passed as changeable.
        out = Customers::saveCustomer(db_, r, !editing(), editing() && AdvEdit6->isEnabled(), OldName, session().UseName,
                                      QDateTime::currentDateTime());
    }
    if (!out.refusal.isEmpty()) {
        messages().info(out.refusal);
        return;
    }
    if (!out.error.isEmpty()) {
        messages().saveFailed(out.error);
        return;
    }
    // Visibility is tested as well because loadForEdit hides this box without unchecking it; a
    // checked but hidden box must not keep an edit open.
    if (CheckBox3->isVisible() && CheckBox3->isChecked()) {
        // The id has to be kept before the next line overwrites the box with a new proposal, since
        // onContinue needs the saved one.
        const QString saved = r.id.trimmed();
        AdvEdit1->setText(textOrSaid([this] { return Customers::NextCustomerID(db_); }));
        // Type, salesman, price level and discount are left as they are, which speeds up entering
        // several similar customers in a row.
        for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7}) e->clear();
        CheckBox1->setChecked(false);
        CheckBox2->setChecked(false);
        AdvEdit6->setValue(Money());
        AdvEdit1->setFocus();
        if (onContinue) onContinue(saved);
        return;
    }
    // The id box still holds the saved id here, and the customer list reads it after exec returns.
    accept();
}
