/*
 * Takes one main item, a quantity and a list of part lines, and posts them as a split or a bundle.
 * Both search boxes feed one floating result list, and listForMain_ records which box asked, so
 * choose knows whether to set the main item or add a line. lines_ and lineStock_ hold the working
 * data and must stay in step index for index; showLines rebuilds the grid from lines_ after each
 * change. post gathers the fields into one document, prepares it, collects manual costs and writes
 * it, after which clear starts the next document under a new number.
 */
#include "SplitBundleScreens.h"

#include "StockScreenParts.h"

#include "core/Messages.h"
#include "inventory/StockViews.h"
#include "kit/ui/Controls.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace StockUi;

// Starts out worded for a split; askCoefficient rewords it for a bundle, sets PartSL and Fkc and
// fills the labels before exec, then reads AdvEdit3 once the dialog has been accepted.
TF_cfsl::TF_cfsl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_cfsl"));
    setWindowTitle(S("输入拆分数量"));
    Label2 = new QLabel(this);
    Label4 = new QLabel(this);
    Label6 = new QLabel(this);
    Label8 = new QLabel(this);
    Label9 = new QLabel(S("拆分系数："), this);
    Label10 = new QLabel(S("一个被拆商品可以拆成多少个该商品"), this);
    AdvEdit3 = new MoneyEdit(this, 3);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    auto* g = new QGridLayout;
    // Captions and value labels are paired by index, so both arrays must keep the same order and
    // length as the loop bound of 4.
    const char* const captions[] = {"商品编码：", "商品名称：", "规    格：", "型    号："};
    QLabel* values[] = {Label2, Label4, Label6, Label8};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(S(captions[i]), this), i, 0);
        g->addWidget(values[i], i, 1);
    }
    g->addWidget(Label9, 4, 0);
    g->addWidget(AdvEdit3, 4, 1);
    g->addWidget(Label10, 5, 0, 1, 2);
    QPushButton* ok = makeButton(this, "Button1", S("保存(F5)"));
    QPushButton* quit = makeButton(this, "Button2", S("退出(Esc)"));
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(b);
    connect(ok, &QPushButton::clicked, this, &TF_cfsl::save);
    // Return, the button and F5 all go through save, so none of them can accept the dialog without
    // its checks.
    connect(AdvEdit3, &QLineEdit::returnPressed, this, &TF_cfsl::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    makeShortcut(this, Qt::Key_F5, [this] { save(); }, Qt::WidgetWithChildrenShortcut);
}

// Reaches accept only when the coefficient passes; a refusal returns early and leaves the dialog
// open with the typed value for correction.
void TF_cfsl::save()
{
    const bool bundle = Tag == 1;
    const Money v = AdvEdit3->value();
    // Coefficients below 0 are refused like 0.
    if (v <= Money()) {
        messages().info(bundle ? S("捆绑系数不能为0！") : S("拆分系数不能为0！"));
        return;
    }
    // Applies to bundles only, and compares the stock with what a single bundle needs: with 5 in
    // stock a coefficient of 5 passes and 6 is refused. The number of bundles plays no part here.
    // Fkc set to true skips the check.
    if (bundle && !Fkc && v > PartSL) {
        messages().info(S("该商品的库存数量为：") + PartSL.toString() + S("，捆绑系数大于库存数量不能捆绑！"));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

SplitBundleScreen::SplitBundleScreen(DbConnection& db, SplitBundle::Kind kind, QWidget* parent)
    : QWidget(parent), db_(db), kind_(kind), formName_(kind == SplitBundle::Kind::Split ? QStringLiteral("F_KC_Cf") : QStringLiteral("F_KC_Kb"))
{
    // The kind is fixed for the life of the screen. Here it picks the captions; later it decides
    // the stock checks, the line price and the direction in which goods move.
    const bool split = kind == SplitBundle::Kind::Split;
    setObjectName(formName_);
    setWindowTitle(split ? S("商品拆分") : S("捆绑商品"));
    const QString hint = S("可以输入商品编号、名称、名称简码、条码查询");

    auto* top = new QGroupBox(split ? S("选择要拆分的商品") : S("选择捆绑成的商品"), this);
    AdvEdit1 = makeEdit(top, "AdvEdit1");
    AdvEdit1->setToolTip(hint);
    AdvEdit1->setMaxLength(50);
    QPushButton* find1 = makeButton(top, "SpeedButton1", QStringLiteral("…"));
    find1->setToolTip(S("查找商品"));
    find1->setFixedWidth(28);
    Label2 = new QLabel(top);
    Label4 = new QLabel(top);
    Label6 = new QLabel(top);
    Label8 = new QLabel(top);
    Label10 = new QLabel(top);
    AdvEdit2 = new MoneyEdit(top, split ? 3 : 0);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    // Starting at 1 makes each line's total equal to its coefficient until another quantity is
    // entered; clear goes back to the same value.
    AdvEdit2->setValue(Money(1));
    AdvComboBox1 = new QComboBox(top);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems(session().UseWareList);
    auto* g1 = new QGridLayout(top);
    g1->addWidget(new QLabel(S("商品编码："), top), 0, 0);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(AdvEdit1);
    searchRow->addWidget(find1);
    g1->addLayout(searchRow, 0, 1);
    g1->addWidget(new QLabel(S("商品名称："), top), 0, 2);
    g1->addWidget(Label2, 0, 3);
    g1->addWidget(new QLabel(S("单位："), top), 0, 4);
    g1->addWidget(Label4, 0, 5);
    g1->addWidget(new QLabel(S("规格型号："), top), 1, 0);
    g1->addWidget(Label6, 1, 1);
    g1->addWidget(new QLabel(S("库存数量："), top), 1, 2);
    g1->addWidget(Label8, 1, 3);
    g1->addWidget(new QLabel(S("销售单价："), top), 1, 4);
    g1->addWidget(Label10, 1, 5);
    g1->addWidget(new QLabel(split ? S("拆分数量：") : S("捆绑数量："), top), 2, 0);
    g1->addWidget(AdvEdit2, 2, 1);
    g1->addWidget(new QLabel(split ? S("拆分仓库：") : S("存放仓库："), top), 2, 2);
    g1->addWidget(AdvComboBox1, 2, 3);
    g1->addWidget(new QLabel(split ? S("拆分数量是要用多少商品来拆分") : S("捆绑数量是打算捆绑成多少个商品"), top), 2, 4, 1, 2);
    g1->setColumnStretch(6, 1);

    auto* bottom = new QGroupBox(split ? S("选择拆分成的商品") : S("选择要捆绑的商品"), this);
    AdvEdit3 = makeEdit(bottom, "AdvEdit3");
    AdvEdit3->setToolTip(hint);
    AdvEdit3->setMaxLength(50);
    QPushButton* find2 = makeButton(bottom, "SpeedButton5", QStringLiteral("…"));
    find2->setToolTip(S("查找商品"));
    find2->setFixedWidth(28);
    AdvComboBox2 = new QComboBox(bottom);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItems(session().UseWareList);
    QPushButton* change = makeButton(bottom, "SpeedButton3", S("修改商品"));
    QPushButton* remove = makeButton(bottom, "SpeedButton4", S("删除商品"));
    DBGridEh1 = new DataGrid(bottom);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumn code = GridColumn::of("P_ID", "商品编码", 100);
    // The fixed text under the code column is the caption for the row count that the name column
    // shows in its own footer.
    code.footer = GridColumn::Footer::Text;
    code.footerText = QStringLiteral("记录数：");
    GridColumn name = GridColumn::of("P_Name", "商品名称", 160);
    name.footer = GridColumn::Footer::Count;
    // zsl is no database column: showLines computes it for each line, and the footer adds the
    // results up.
    GridColumn total = GridColumn::of("zsl", split ? "拆分总数" : "所需数量", 80, "0.000");
    total.footer = GridColumn::Footer::Sum;
    DBGridEh1->setColumns({code, name, GridColumn::of("P_tm", "条码", 110), GridColumn::of("P_Unit", "单位", 45), GridColumn::of("P_Type", "规格", 80),
                           GridColumn::of("P_Brand", "型号", 80), GridColumn::of("sl", split ? "拆分系数" : "捆绑系数", 80, "0.000"), total});
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(S("商品编码："), bottom));
    row2->addWidget(AdvEdit3);
    row2->addWidget(find2);
    row2->addWidget(new QLabel(split ? S("存放仓库：") : S("捆绑仓库："), bottom));
    row2->addWidget(AdvComboBox2);
    row2->addWidget(change);
    row2->addWidget(remove);
    row2->addStretch();
    auto* v2 = new QVBoxLayout(bottom);
    v2->addLayout(row2);
    v2->addWidget(DBGridEh1, 1);

    CheckBox2 = makeCheck(this, "CheckBox2", split ? S("自动保存拆分关系和拆分系数") : S("自动保存捆绑关系和捆绑系数"));
    CheckBox2->setChecked(true);
    rememberControls(this, {CheckBox2});
    QPushButton* go = makeButton(this, "Button5", split ? S("拆分(F5)") : S("捆绑(F5)"));
    QPushButton* quit = makeButton(this, "Button6", S("退出(Esc)"));
    auto* b = new QHBoxLayout;
    b->addWidget(CheckBox2);
    b->addStretch();
    b->addWidget(go);
    b->addWidget(quit);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(top);
    lay->addWidget(bottom, 1);
    lay->addLayout(b);

    // The panel is a child of the screen but belongs to no layout, so it can float over the other
    // controls. showList positions it under the search box in use.
    listPanel = new QFrame(this);
    listPanel->setFrameShape(QFrame::StyledPanel);
    listPanel->setAutoFillBackground(true);
    list = new DataGrid(listPanel);
    list->setObjectName(QStringLiteral("DBGridEh2"));
    list->setColumns({GridColumn::of("P_ID", "商品编码", 100), GridColumn::of("P_Name", "商品名称", 160), GridColumn::of("P_Unit", "单位", 45),
                      GridColumn::of("P_Type", "规格", 80), GridColumn::of("P_Brand", "型号", 80),
                      GridColumn::of("P_RetailPrice", "销售价格", 75, "0.00"), GridColumn::of("Part_SL", "库存数量", 75, "0.00")});
    QPushButton* pick = makeButton(listPanel, "Button1", S("选中"));
    QPushButton* cancel = makeButton(listPanel, "Button2", S("取消"));
    auto* lv = new QVBoxLayout(listPanel);
    lv->addWidget(list, 1);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(pick);
    lb->addWidget(cancel);
    lv->addLayout(lb);
    listPanel->resize(640, 240);
    listPanel->hide();
    resize(900, 600);

    connect(find1, &QPushButton::clicked, this, &SplitBundleScreen::searchMain);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &SplitBundleScreen::searchMain);
    connect(find2, &QPushButton::clicked, this, &SplitBundleScreen::searchLine);
    connect(AdvEdit3, &QLineEdit::returnPressed, this, &SplitBundleScreen::searchLine);
    // Runs when the quantity field is left or Return is pressed. For a split with Fkc off and a
    // main item chosen, a quantity above stock_ is turned down: with 5 in stock, 6 gives the
    // message and the field goes back to 1. An accepted quantity redraws the grid, because every
    // line total depends on it.
    connect(AdvEdit2, &QLineEdit::editingFinished, this, [this] {
        if (kind_ == SplitBundle::Kind::Split && !session().SysParameter.Fkc && !goods_.isEmpty() && stock_ < AdvEdit2->value()) {
            messages().info(S("该商品的库存数量为：") + stock_.toString() + S("，拆分数量大于库存数量不能拆分！"));
            AdvEdit2->setValue(Money(1));
            AdvEdit2->setFocus();
            return;
        }
        showLines();
    });
    connect(pick, &QPushButton::clicked, this, [this] { choose(list->currentRow()); });
    connect(list, &DataGrid::rowDoubleClicked, this, &SplitBundleScreen::choose);
    connect(cancel, &QPushButton::clicked, listPanel, &QWidget::hide);
    connect(change, &QPushButton::clicked, this, &SplitBundleScreen::changeLine);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { changeLine(); });
    connect(remove, &QPushButton::clicked, this, &SplitBundleScreen::removeLine);
    connect(go, &QPushButton::clicked, this, &SplitBundleScreen::post);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // The shortcut context limits F5 to times when the focus is inside this screen, so other open
    // screens can use the same key for themselves.
    makeShortcut(this, Qt::Key_F5, [this] { post(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);

    // The number is fetched when the screen opens and again in clear; post uses the stored value
    // instead of asking for one. showLines comes last because it reads AdvEdit2 and fills
    // DBGridEh1.
    number = SplitBundle::nextNumber(db_, kind_, QDate::currentDate(), session().UseID, session().UseName);
    showLines();
}

// Both warehouses are read from their combo boxes at the time of the call, so a search or a
// posting uses whatever is selected at that moment.
QString SplitBundleScreen::mainWarehouse() const { return AdvComboBox1->currentText(); }
QString SplitBundleScreen::lineWarehouse() const { return AdvComboBox2->currentText(); }

// Sends a search result to one of three outcomes: no hit hides the panel and returns to the search
// box, a single hit is chosen at once without showing the list, and several hits open the panel
// with the first row current.
void SplitBundleScreen::showList(ResultSet rows, bool forMain)
{
    // Must be set before choose can run, since choose receives just a row number and relies on
    // this flag for its meaning.
    listForMain_ = forMain;
    // The count is taken before the rows are moved into the list; after the move, rows can no
    // longer be relied on. The list must also be filled before choose(0), which reads from its
    // model.
    const int n = rows.rowCount();
    list->setResultSet(std::move(rows));
    if (n == 0) {
        listPanel->hide();
        (forMain ? AdvEdit1 : AdvEdit3)->setFocus();
        return;
    }
    if (n == 1) {
        choose(0);
        return;
    }
    QWidget* under = forMain ? AdvEdit1 : AdvEdit3;
    // The search boxes sit inside group boxes while the panel is a child of the screen, so the
    // lower left corner of the box has to be converted to screen-widget coordinates.
    listPanel->move(under->mapTo(this, QPoint(0, under->height())));
    listPanel->raise();
    listPanel->show();
    list->setCurrent(0);
    list->view()->setFocus();
}

void SplitBundleScreen::searchMain()
{
    showList(SplitBundle::searchGoods(db_, mainWarehouse(), AdvEdit1->text()), true);
}

void SplitBundleScreen::searchLine() { showList(SplitBundle::searchGoods(db_, lineWarehouse(), AdvEdit3->text()), false); }

// value works in both directions: it is the starting figure in the dialog and is overwritten only
// on acceptance. After a cancel the result is false and the caller's value is unchanged.
bool SplitBundleScreen::askCoefficient(const QString& goods, const QString& name, const QString& brand, const QString& model, Money stock,
                                       Money& value)
{
    TF_cfsl dlg(this);
    if (kind_ == SplitBundle::Kind::Bundle) {
        dlg.Tag = 1;
        dlg.setWindowTitle(S("输入捆绑数量"));
        dlg.Label9->setText(S("捆绑系数："));
        dlg.Label10->setText(S("多少个该商品捆绑成一个被捆商品"));
    }
    // The stock figure matters for a bundle only; for a split, save never looks at PartSL.
    dlg.PartSL = stock;
    dlg.Fkc = session().SysParameter.Fkc;
    dlg.Label2->setText(goods);
    dlg.Label4->setText(name);
    dlg.Label6->setText(brand);
    dlg.Label8->setText(model);
    dlg.AdvEdit3->setValue(value);
    if (dlg.exec() != QDialog::Accepted) return false;
    value = dlg.AdvEdit3->value();
    return true;
}

// Handles a row of the result list in one of two roles. For the main item it replaces the whole
// working set; for a part it asks for a coefficient and appends one line.
void SplitBundleScreen::choose(int row)
{
    if (row < 0 || row >= list->rowCount()) return;
    const auto v = [&](const char* f) { return list->model()->value(row, QString::fromLatin1(f)); };
    const QString goods = v("P_ID").toString();
    if (listForMain_) {
        // A split uses up the main item, so without Fkc it needs stock above 0. A bundle produces
        // the main item, so its stock is not tested.
        if (kind_ == SplitBundle::Kind::Split && !session().SysParameter.Fkc && v("Part_SL").toMoney() <= Money()) {
            messages().info(S("要拆分商品的库存数量为0或小于0，不能拆分！"));
            return;
        }
        listPanel->hide();
        goods_ = goods;
        stock_ = v("Part_SL").toMoney();
        AdvEdit1->setText(goods);
        Label2->setText(v("P_Name").toString());
        Label4->setText(v("P_Unit").toString());
        Label6->setText(v("P_Brand").toString() + QLatin1Char(' ') + v("P_Type").toString());
        Label8->setText(stock_.toString());
        Label10->setText(v("P_RetailPrice").toMoney().format(2));
        // Choosing a main item discards the current lines and loads the stored recipe for it,
        // including when lines had already been added by hand.
        lines_ = SplitBundle::recipe(db_, kind_, goods);
        // The stocks are rebuilt in the order of lines_, one entry for each line, because
        // changeLine and removeLine use the same index for both vectors.
        lineStock_.clear();
        for (const SplitBundle::Line& l : lines_) lineStock_.push_back(StockViews::stockQuantity(db_, l.goods, lineWarehouse()));
        showLines();
        AdvEdit2->setFocus();
        return;
    }
    // Compared without regard to case, so "ab1" and "AB1" count as the same goods. A part added
    // before the main item is known needs no later check, since choosing the main item replaces
    // the lines.
    if (goods.compare(goods_, Qt::CaseInsensitive) == 0) {
        messages().info(kind_ == SplitBundle::Kind::Split ? S("拆分商品与被拆商品不能相同！") : S("要捆绑的商品与捆绑成的商品不能相同！"));
        return;
    }
    listPanel->hide();
    Money k;
    // k starts at zero, which the dialog refuses, so a coefficient has to be entered. Cancelling
    // returns before either vector is touched.
    if (!askCoefficient(goods, v("P_Name").toString(), v("P_Brand").toString(), v("P_Type").toString(), v("Part_SL").toMoney(), k)) return;
    // The line price is the retail price for a split and Part_CB for a bundle. Part_CB is not a
    // column of the list grid, so the search result itself has to supply it.
    lines_.push_back({goods, k, kind_ == SplitBundle::Kind::Split ? v("P_RetailPrice").toMoney() : v("Part_CB").toMoney()});
    lineStock_.push_back(v("Part_SL").toMoney());
    showLines();
}

// Rebuilds the grid from lines_, which is the real data; the grid is just a view. Names and units
// are read from PartBasic for each line on every call, so a line needs to keep only the goods
// code, coefficient and price.
void SplitBundleScreen::showLines()
{
    std::vector<Column> cols{Column::of("P_ID"), Column::of("P_Name"), Column::of("P_tm"), Column::of("P_Unit"), Column::of("P_Type"),
                             Column::of("P_Brand"), Column::of("sl", true), Column::of("zsl", true)};
    ResultSet rs(std::move(cols));
    const Money q = AdvEdit2->value();
    for (const SplitBundle::Line& l : lines_) {
        const ResultSet g = db_.select(QStringLiteral("select P_Name, P_Tm, P_Unit, P_Type, P_Brand from PartBasic where P_ID = :v0"), {l.goods});
        // The indexes follow the select list, which has the same order as the grid columns after
        // P_ID; changing one means changing the other. Goods not found in PartBasic still get a
        // row, with blank text.
        const auto at = [&](int c) { return g.isEmpty() ? Value(QString()) : g.at(0, c); };
        // The last value is zsl: a coefficient of 12 with a quantity of 3 gives 36.
        rs.addRow({l.goods, at(0), at(1), at(2), at(3), at(4), l.coefficient, l.coefficient * q});
    }
    // The current row is noted before the result set is replaced and restored if it still exists.
    // After the last row is deleted its index is out of range and is not restored.
    const int row = DBGridEh1->currentRow();
    DBGridEh1->setResultSet(std::move(rs));
    if (row >= 0 && row < DBGridEh1->rowCount()) DBGridEh1->setCurrent(row);
}

// Uses the grid row as an index into lines_ and lineStock_, which works because showLines adds
// rows in the order of lines_.
void SplitBundleScreen::changeLine()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= int(lines_.size())) return;
    SplitBundle::Line& l = lines_[size_t(row)];
    // The dialog works on a copy, so a cancel leaves the line's coefficient as it was.
    Money k = l.coefficient;
    const auto v = [&](const char* f) { return DBGridEh1->model()->value(row, QString::fromLatin1(f)).toString(); };
    if (!askCoefficient(l.goods, v("P_Name"), v("P_Brand"), v("P_Type"), lineStock_[size_t(row)], k)) return;
    l.coefficient = k;
    showLines();
}

void SplitBundleScreen::removeLine()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= int(lines_.size())) return;
    if (!messages().question(S("是否要删除该商品信息?"))) return;
    // Both vectors lose the same index; erasing from just one would pair every later line with
    // another line's stock.
    lines_.erase(lines_.begin() + row);
    lineStock_.erase(lineStock_.begin() + row);
    showLines();
}

// Returns true only when the document has been written. Each earlier exit returns false and keeps
// the entries on the screen, so the user can correct them and try again.
bool SplitBundleScreen::post()
{
    const bool split = kind_ == SplitBundle::Kind::Split;
    SplitBundle::Document d;
    d.kind = kind_;
    d.id = number;
    d.date = QDate::currentDate();
    d.goods = goods_;
    d.quantity = AdvEdit2->value();
    // The two kinds move goods in opposite directions. With A as main and B as line warehouse, a
    // split takes the item from A and puts the parts in B, while a bundle takes the parts from B
    // and puts the product in A.
    d.fromWarehouse = split ? mainWarehouse() : lineWarehouse();
    d.toWarehouse = split ? lineWarehouse() : mainWarehouse();
    d.lines = lines_;
    d.saveRecipe = CheckBox2->isChecked();
    d.operatorName = session().UseName;
    d.chainId = session().ChainID;
    const SplitBundle::Settings s{session().SysParameter.Fkc};
    Posting::Answers a;
    try {
        const Posting::Preparation p = SplitBundle::prepare(db_, d, s);
        if (!p.ok()) {
            messages().info(p.refusal);
            // The focus hints are shared posting values: here Partner stands for the main item
            // box. A grid refusal with no lines leads to the part search, and otherwise the
            // refused line is selected if one is named.
            if (p.focus == Posting::Focus::Partner) AdvEdit1->setFocus();
            else if (p.focus == Posting::Focus::Grid && lines_.empty()) AdvEdit3->setFocus();
            else if (p.refusalLine >= 0) DBGridEh1->setCurrent(p.refusalLine);
            return false;
        }
        // The manual costs, once per goods, before anything is written; a
        // Cancel posts nothing.
        for (const Posting::CostRequest& c : p.costs) a.costs.insert(c.goods, TF_Cbj::ask(this, c.goods, c.name, c.unit, c.brandType, Money()));
    } catch (const std::exception&) {
        // An exception from the preparation or the cost prompts ends here, before
        // SplitBundle::post has been called.
        return false;
    }
    // The lambda confines the WaitCursor to the posting itself, so it is destroyed before any
    // message box below opens.
    const Posting::PostResult r = [&] {
        WaitCursor wait;
        return SplitBundle::post(db_, d, s, a);
    }();
    if (!r.posted) {
        if (!r.refusal.isEmpty()) messages().info(r.refusal);
        else if (!r.error.isEmpty()) messages().saveFailed(r.error);
        return false;
    }
    // Clearing comes first because the document already exists by now; its entries must not stay
    // on the screen to be posted a second time.
    clear();
    // Posted, but the recipe written after it was not: say so.
    if (!r.detail.isEmpty()) messages().saveFailed(r.detail);
    return true;
}

// Resets the document but keeps both warehouses and the recipe check box for the next one. The
// quantity and lines must be reset before showLines, which then draws an empty grid.
void SplitBundleScreen::clear()
{
    goods_.clear();
    stock_ = Money();
    AdvEdit1->clear();
    for (QLabel* l : {Label2, Label4, Label6, Label8, Label10}) l->clear();
    AdvEdit2->setValue(Money(1));
    lines_.clear();
    lineStock_.clear();
    number = SplitBundle::nextNumber(db_, kind_, QDate::currentDate(), session().UseID, session().UseName);
    showLines();
}

// The connection is looked up inside each factory, when a screen is opened, and not at
// registration. The keys equal the formName_ values set by the constructor.
void registerSplitBundleScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_KC_Cf"), [](const OpenRequest& q) -> QWidget* { return new TF_KC_Cf(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_KC_Kb"), [](const OpenRequest& q) -> QWidget* { return new TF_KC_Kb(DM()->ADOConnection1(), q.parent); });
}
