/*
 * Shows the operator's shortcut buttons and lets them be redefined in a dialog. oftenCatalogue
 * supplies the choices, TF_Often_Custom copies the chosen ones into a second list and saves that
 * list, and TF_Often then reads the rows back and builds a button for each. Caption, form and
 * sender travel together along that path until a click hands form and sender to runControl. The
 * frame's constructor builds only the panels, so LoadOftenButtons has to be called before
 * shortcuts appear, and a repeated load needs ClearOftenButtons(1) first.
 */
#include "OftenFrame.h"

#include "kit/ui/EditBoxes.h"
#include "kit/ui/ScreenRegistry.h"
#include "db/DbConnection.h"
#include "core/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

const std::vector<OftenFunction>& oftenCatalogue()
{
    // The business history is stored under the main window's own key; the
    // staff commission entry opens the staff sales analysis of the sales hub.
    static const std::vector<OftenFunction> list = [] {
        // Each row is caption, form, sender. A sender name repeats across forms (AdvShapeButton1
        // occurs under Purchase, Sale, KC, Money1 and Setup), so only the pair identifies a
        // command. The row order is the order of the dialog's left list.
        const char* rows[][3] = {
            {"采购进货", "Purchase", "AdvShapeButton1"}, {"采购退货", "Purchase", "AdvShapeButton2"},
            {"采购订单", "Purchase", "AdvShapeButton9"}, {"进退货查询", "Purchase", "AdvShapeButton3"},
            {"付款分析", "Purchase", "AdvShapeButton4"}, {"商品销售", "Sale", "AdvShapeButton1"},
            {"销售退货", "Sale", "AdvShapeButton2"},     {"销售换货", "Sale", "AdvShapeButton5"},
            {"销售查询", "Sale", "AdvShapeButton3"},     {"收款分析", "Sale", "AdvShapeButton4"},
            {"员工提成", "Sale", "Label11"},             {"库存调拔", "KC", "AdvShapeButton1"},
            {"商品报损", "KC", "AdvShapeButton2"},       {"商品报溢", "KC", "AdvShapeButton3"},
            {"库存盘点", "KC", "AdvShapeButton4"},       {"调拔查询", "KC", "AdvShapeButton8"},
            {"报损报溢查询", "KC", "AdvShapeButton9"},   {"库存报警", "KC", "AdvShapeButton10"},
            {"拆分商品", "KC", "AdvShapeButton5"},       {"捆绑商品", "KC", "AdvShapeButton6"},
            {"费用支出", "Money1", "AdvShapeButton1"},   {"其它收入", "Money1", "AdvShapeButton2"},
            {"现金银行", "Money1", "AdvShapeButton3"},   {"经营情况表", "Money1", "AdvShapeButton4"},
            {"经营历程", "Form1", "jylc"},               {"库存状况", "Form1", "AdvShapeButton3"},
            {"营业报表", "Form1", "AdvShapeButton4"},    {"销售排行", "Form1", "AdvShapeButton5"},
            {"提醒查询", "Form1", "AdvShapeButton6"},    {"商品设置", "Setup", "AdvShapeButton1"},
            {"会员管理", "Setup", "AdvShapeButton2"},    {"供货商设置", "Setup", "AdvShapeButton3"},
            {"客户设置", "Setup", "AdvShapeButton4"},    {"仓库设置", "Setup", "AdvShapeButton5"},
            {"员工设置", "Setup", "AdvShapeButton6"},    {"操作员设置", "Setup", "AdvShapeButton7"},
            {"其它设置", "Setup", "AdvShapeButton8"},    {"促销方案", "Sale", "AdvShapeButton7"},
        };
        std::vector<OftenFunction> v;
        for (const auto& r : rows) v.push_back({QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
        return v;
    }();
    return list;
}

TF_Often::TF_Often(DbConnection& db, QWidget* parent) : QFrame(parent), db_(db)
{
    setObjectName(QStringLiteral("F_Often1"));
    setAutoFillBackground(true);
    AdvPanel1 = new QFrame(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setFrameShape(QFrame::StyledPanel);
    AdvPanel1->setFixedSize(770, 290);
    auto* caption = new QLabel(QStringLiteral("自定义操作"), AdvPanel1);
    caption->setObjectName(QStringLiteral("CaptionLabel"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    caption->move(8, 4);
    AdvPanel2 = new QFrame(this);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(AdvPanel2);
    Button1 = new QPushButton(QStringLiteral("自定义快捷键..."), AdvPanel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("清除所有操作"), AdvPanel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addStretch(1);
    AdvPanel2->setFixedSize(770, 50);
    // Fixed positions: the upper panel ends at 30 + 290 = 320, which leaves 8 pixels before the
    // command panel at 328.
    AdvPanel1->move(20, 30);
    AdvPanel2->move(20, 328);
    connect(Button1, &QPushButton::clicked, this, &TF_Often::customClick);
    connect(Button2, &QPushButton::clicked, this, &TF_Often::clearClick);
}

void TF_Often::LoadOftenButtons()
{
    std::vector<OftenRow> rows;
    try {
        rows = Often::shortcuts(db_);
    } catch (const DbError& e) {
        messages().error(e.text());
        return;
    }
    int top = 24, left = 28;
    const QIcon glyph = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (const OftenRow& r : rows) {
        auto* b = new QToolButton(AdvPanel1);
        b->setObjectName(QStringLiteral("Sp_b_%1").arg(r.id));
        // Tag 1 marks a shortcut button; ClearOftenButtons(1) and shortcutButtons find it by this
        // value.
        b->setProperty("Tag", 1);
        b->setText(r.Caption);
        b->setIcon(glyph);
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setGeometry(left, top, 80, 80);
        // Copied for the lambda, because rows is gone by the time the button is clicked.
        const QString form = r.Form, sender = r.Sender;
        connect(b, &QToolButton::clicked, this, [form, sender] { screens().runControl(form, sender); });
        // A child added to a parent that is already visible stays hidden until it is shown, which
        // is the case when customClick reloads.
        b->show();
        // Seven buttons fit a row: left runs 28, 134, 240 and on to 664, where 664 + 106 = 770
        // exceeds 665 and the next button starts a new row. At 558 the sum is 664, just within the
        // limit. Rows start at 24, 113 and 202, so 21 buttons end at 282, inside the 290 pixel
        // panel; a fourth row would begin at 291.
        if (left + 106 > 665) {
            top += 89;
            left = 28;
        } else {
            left += 106;
        }
    }
}

void TF_Often::ClearOftenButtons(int tag)
{
    // findChildren lists a parent ahead of its descendants, so walking backwards reaches a nested
    // widget before the deletion of its parent could leave a dangling pointer in the list. The
    // isValid test keeps untagged widgets out: a missing property converts to 0 and would match
    // tag 0.
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i]->property("Tag").isValid() && all[i]->property("Tag").toInt() == tag) delete all[i];
}

QList<QToolButton*> TF_Often::shortcutButtons() const
{
    // findChildren returns the buttons as they were created, which is the row order of
    // LoadOftenButtons.
    QList<QToolButton*> out;
    for (QToolButton* b : AdvPanel1->findChildren<QToolButton*>())
        if (b->property("Tag").toInt() == 1) out.push_back(b);
    return out;
}

void TF_Often::customClick()
{
    TF_Often_Custom* dlg = nullptr;
    {
        // The block ends the wait cursor once the dialog has read its lists, before exec starts
        // waiting for the operator.
        WaitCursor wait;
        dlg = new TF_Often_Custom(db_, window());
    }
    if (dlg->exec() == QDialog::Accepted) {
        // The old buttons go first, because LoadOftenButtons starts at the top left again and
        // would lay the new ones over them.
        ClearOftenButtons(1);
        LoadOftenButtons();
    }
    delete dlg;
}

void TF_Often::clearClick()
{
    if (!messages().question(QStringLiteral("确认要清除掉所有的操作吗?"))) return;
    WaitCursor wait;
    try {
        Often::clearRecent(db_);
    } catch (const DbError& e) {
        messages().error(e.text());
        return;
    }
    // Only widgets tagged 2 go, and only after the database call succeeded; the shortcut buttons
    // carry 1 and stay.
    ClearOftenButtons(2);
}

TF_Often_Custom::TF_Often_Custom(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("F_Often_Custom"));
    setWindowTitle(QStringLiteral("自定义快捷键"));
    auto* left = new QGroupBox(QStringLiteral("所有功能"), this);
    ListBox1 = new QListWidget(left);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    (new QVBoxLayout(left))->addWidget(ListBox1);
    auto* right = new QGroupBox(QStringLiteral("已定义的快捷键"), this);
    ListBox2 = new QListWidget(right);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    (new QVBoxLayout(right))->addWidget(ListBox2);
    ListBox1->setDragEnabled(false);
    for (const auto& f : oftenCatalogue()) {
        auto* item = new QListWidgetItem(f.caption, ListBox1);
        // Both lists keep the form in UserRole and the sender in UserRole + 1; append, addClick
        // and chosen depend on the same two roles.
        item->setData(Qt::UserRole, f.form);
        item->setData(Qt::UserRole + 1, f.sender);
    }
    ListBox1->setCurrentRow(0);

    AddButton = new QPushButton(QStringLiteral(">>"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    AddButton->setToolTip(QStringLiteral("创建快捷键"));
    RemoveButton = new QPushButton(QStringLiteral("<<"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    RemoveButton->setToolTip(QStringLiteral("删除快捷键"));
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    ExitButton = new QPushButton(QStringLiteral("退出"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(AddButton);
    middle->addWidget(RemoveButton);
    middle->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(left);
    lists->addLayout(middle);
    lists->addWidget(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(ExitButton);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(lists);
    lay->addLayout(buttons);

    connect(AddButton, &QPushButton::clicked, this, &TF_Often_Custom::addClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TF_Often_Custom::removeClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { addClick(); });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { removeClick(); });
    connect(SaveButton, &QPushButton::clicked, this, &TF_Often_Custom::saveClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);

    try {
        for (const OftenRow& r : Often::shortcuts(db_)) append(r);
    } catch (const DbError& e) {
        messages().error(e.text());
    }
}

void TF_Often_Custom::append(const OftenRow& r)
{
    auto* item = new QListWidgetItem(r.Caption, ListBox2);
    item->setData(Qt::UserRole, r.Form);
    item->setData(Qt::UserRole + 1, r.Sender);
}

void TF_Often_Custom::addClick()
{
    QListWidgetItem* from = ListBox1->currentItem();
    if (!from) return;
    // The message spells out 21 itself, so it has to change along with kMaxShortcuts. An entry
    // already on the right may be added again, as only the count is tested.
    if (ListBox2->count() >= Often::kMaxShortcuts) {
        messages().info(QStringLiteral("快捷键最多只能定义21个！"));
        return;
    }
    OftenRow r;
    r.Caption = from->text();
    r.Form = from->data(Qt::UserRole).toString();
    r.Sender = from->data(Qt::UserRole + 1).toString();
    append(r);
}

void TF_Often_Custom::removeClick()
{
    // Deleting the item also takes it out of the list; with nothing selected the pointer is null
    // and delete does nothing.
    delete ListBox2->currentItem();
}

std::vector<OftenRow> TF_Often_Custom::chosen() const
{
    // Read from top to bottom, so the order of the list is the order handed to saveShortcuts.
    std::vector<OftenRow> out;
    for (int i = 0; i < ListBox2->count(); ++i) {
        const QListWidgetItem* it = ListBox2->item(i);
        OftenRow r;
        r.Caption = it->text();
        r.Form = it->data(Qt::UserRole).toString();
        r.Sender = it->data(Qt::UserRole + 1).toString();
        out.push_back(r);
    }
    return out;
}

void TF_Often_Custom::saveClick()
{
    {
        WaitCursor wait;
        try {
            Often::saveShortcuts(db_, chosen());
        } catch (const DbError& e) {
            messages().saveFailed(e.text());
            // The dialog stays open with the chosen list intact, so saving can be tried again.
            return;
        }
    }
    accept();
}
