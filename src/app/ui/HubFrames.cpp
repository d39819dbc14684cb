/*
 * Builds hub pages whose buttons and links run commands of the screen registry. A hub's
 * constructor adds its controls and any arrows between them, then calls finish(), which gives the
 * two panels their first sizes. From then on a resize of either panel reaches eventFilter, which
 * lays that panel out again; the report hub replaces the button layout with one for its own
 * groups. A click goes straight to screens().run with the command and variant captured when the
 * control was made. The settings dialog at the end shares that last step but leaves placing to a
 * Qt grid layout.
 */
#include "HubFrames.h"

#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Connectors.h"
#include "kit/ui/PictureButton.h"
#include "kit/ui/Pictures.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The link panel: a soft background with a border, the links one under
// another, each with its bullet.
class LinkPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the one-pixel border falls on whole pixels and is
        // not blurred by antialiasing.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
        g.setColorAt(1, QColor(0xE1, 0xEB, 0xF7));
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        p.fillPath(path, g);
        p.setPen(QColor(0xA9, 0xBF, 0xDA));
        p.drawPath(path);
    }
};

// Rows are squeezed before the list is split: 14 links ask for 14 * 26 + 16 = 380, and one column
// still holds them down to 14 * 20 + 16 = 296.
constexpr int kLinkRow = 26;     // height of a link row at its most
constexpr int kLinkRowMin = 20;  // and at its least before a second column
constexpr int kLinkPad = 8;

// A link: its bullet and its text in blue, red and underlined under the
// mouse, on the panel's own background. Painted here rather than by a style
// sheet, which would be parsed and matched for every link.
class LinkButton : public QToolButton {
public:
    explicit LinkButton(QWidget* parent) : QToolButton(parent)
    {
        setAttribute(Qt::WA_Hover);  // repainted as the mouse comes and goes
        setCursor(Qt::PointingHandCursor);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Loaded when the first link is made and shared by all later ones. Without a picture the
        // icon stays null, and setText, measure and paintEvent take their branch without it.
        static const QIcon bullet = Pictures::forCommand(QStringLiteral("link.bullet"));
        if (!bullet.isNull()) {
            setIcon(bullet);
            setIconSize(QSize(kBullet, kBullet));
        }
    }

    // Hides QAbstractButton::setText, which is not virtual: the bullet character is added only in
    // a call on a LinkButton, not through a QToolButton pointer such as those in links_. text()
    // then includes the bullet, so measure() counts it.
    void setText(const QString& text) { QToolButton::setText(icon().isNull() ? QStringLiteral("• ") + text : text); }

    // Measured once for its text and font: the hubs ask every link at each
    // layout.
    QSize sizeHint() const override
    {
        // changeEvent clears hint_ for a new font or style; a new text is noticed here by
        // comparison.
        if (!hint_.isValid() || hintText_ != text()) {
            hint_ = measure();
            hintText_ = text();
        }
        return hint_;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* e) override
    {
        // A default QSize is invalid, which makes the next sizeHint measure again.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) hint_ = QSize();
        QToolButton::changeEvent(e);
    }

    // Draws the whole face without QToolButton's own painting, from the same kBullet, kGap and
    // kPadding as measure(). A change of the layout in one has to be made in the other, or the
    // text no longer fits the size asked for.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
        if (!icon().isNull()) {
            icon().paint(&p, QRect(area.left(), area.top() + (area.height() - kBullet) / 2, kBullet, kBullet));
            // With a picture the text starts at x = 1 + 14 + 4 = 19, without one at 1.
            area.setLeft(area.left() + kBullet + kGap);
        }
        const bool hot = underMouse() && isEnabled();
        QFont f = font();
        f.setUnderline(hot);
        p.setFont(f);
        p.setPen(!isEnabled() ? palette().color(QPalette::Disabled, QPalette::WindowText)
                 : hot        ? QColor(0xC0, 0x00, 0x00)
                              : QColor(Qt::blue));
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());
    }

private:
    // For a text 100 wide and a space of 4, with the bullet picture: 100 + 2 * 4 + 14 + 4 + 2 * 1
    // = 128. The mnemonic flag is the one paintEvent draws with, so an ampersand mark is treated
    // alike in both.
    QSize measure() const
    {
        const QFontMetrics fm(font());
        // As a tool button lays out its picture and text, with a padding of 1.
        int w = fm.size(Qt::TextShowMnemonic, text()).width() + fm.horizontalAdvance(QLatin1Char(' ')) * 2;
        int h = fm.height();
        if (!icon().isNull()) {
            w += kBullet + kGap;
            h = qMax(h, kBullet);
        }
        return {w + 2 * kPadding, h + 2 * kPadding};
    }

    static constexpr int kBullet = 14;
    static constexpr int kGap = 4;
    static constexpr int kPadding = 1;
    // Mutable because the const sizeHint fills it; it holds only for the text kept in hintText_.
    mutable QSize hint_;
    mutable QString hintText_;
};

}  // namespace

// Makes both panels, still empty, and watches them through eventFilter. They are children of the
// frame, so Qt deletes them with it. A subclass constructor fills them and has to end with
// finish().
HubFrame::HubFrame(const QString& hubKey, const QString& objectName, QWidget* parent) : QFrame(parent), hubKey_(hubKey)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    RzPanel1 = new ConnectorPanel(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->installEventFilter(this);
    auto* links = new LinkPanel(this);
    links->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2 = links;
    RzPanel2->installEventFilter(this);
}

// Whoever sizes the panels need not call the arrange methods: the panel already has its new size
// when this event comes. arrangeButtons is virtual, so the report hub's layout runs from here too.
// The event is passed on, not consumed.
bool HubFrame::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Resize) {
        if (o == RzPanel1) arrangeButtons();
        else if (o == RzPanel2) arrangeLinks();
    }
    return QFrame::eventFilter(o, e);
}

// flow() and control() find the button by its object name, so names must be unique within a hub.
// The picture is looked up by commandId, not by name. Row comes before column in the arguments.
// The button is returned so that the caller can still change it, as TF_Setup does to hide one.
PictureButton* HubFrame::addButton(const QString& name, const QString& face, const QString& hint, const QString& commandId,
                                   double row, double col, int variant)
{
    auto* b = new PictureButton(face, Pictures::forCommand(commandId), RzPanel1);
    b->setObjectName(name);
    if (!hint.isEmpty()) b->setToolTip(hint);
    cells_.push_back({b, row, col});
    // Captured by value, because commandId is a reference that may be gone long before the click.
    connect(b, &QToolButton::clicked, this, [commandId, variant] { screens().run(commandId, variant); });
    // Without a hub key the command still runs on a click, but the control is not bound in the
    // registry.
    if (!hubKey_.isEmpty()) screens().bindControl(hubKey_, name, commandId, variant);
    return b;
}

// Links are laid out in the order they are added, whatever the number in their name. The local
// pointer stays a LinkButton so that its own setText is the one called.
QToolButton* HubFrame::addLink(const QString& name, const QString& caption, const QString& commandId, int variant)
{
    auto* b = new LinkButton(RzPanel2);
    b->setObjectName(name);
    b->setText(caption);
    links_.push_back(b);
    connect(b, &QToolButton::clicked, this, [commandId, variant] { screens().run(commandId, variant); });
    if (!hubKey_.isEmpty()) screens().bindControl(hubKey_, name, commandId, variant);
    return b;
}

// Both buttons must have been added before, since they are looked up by object name among the
// children of RzPanel1. If either is not found, no arrow is made and nothing is reported.
void HubFrame::flow(const char* from, const char* to)
{
    QWidget* a = RzPanel1->findChild<QWidget*>(QLatin1String(from));
    QWidget* b = RzPanel1->findChild<QWidget*>(QLatin1String(to));
    // The cast holds because the constructor makes RzPanel1 a ConnectorPanel, although the header
    // declares a plain QWidget.
    if (a && b) static_cast<ConnectorPanel*>(RzPanel1)->connectFlow(a, b);
}

// The button is a child of the frame, not of a panel, and enters neither cells_ nor links_, so no
// layout places it. control() still finds it, and its click() runs the command although it is
// hidden.
void HubFrame::addHidden(const QString& name, const QString& commandId)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->hide();
    connect(b, &QToolButton::clicked, this, [commandId] { screens().run(commandId); });
    if (!hubKey_.isEmpty()) screens().bindControl(hubKey_, name, commandId);
}

// Comes last in a subclass constructor because linksWidth needs the complete links_. Qt delivers
// the resize event of a widget that is not yet visible before it is shown, and that event brings
// about the first layout.
void HubFrame::finish()
{
    if (links_.empty()) RzPanel2->hide();
    RzPanel1->resize(640, 420);
    RzPanel2->resize(linksWidth(420), 420);
}

// Counts columns with rows at their least height, as arrangeLinks does, so that both reach the
// same number. At height 200 a column holds (200 - 16) / 20 = 9 links, and 14 links need (14 + 8)
// / 9 = 2 columns. Of the 8 added to the widest link, arrangeLinks leaves 4 as a gap.
int HubFrame::linksWidth(int height) const
{
    if (links_.empty()) return 0;
    int widest = 0;
    for (QToolButton* b : links_) widest = qMax(widest, b->sizeHint().width());
    // At least one, so that a very low height cannot make the divisor below zero.
    const int perColumn = qMax(1, (height - 2 * kLinkPad) / kLinkRowMin);
    const int columns = (int(links_.size()) + perColumn - 1) / perColumn;
    return columns * (widest + 8) + 2 * kLinkPad;
}

// Counts rows as linksWidth does but asks for their full height: 11 links at height 420 give 11 *
// 26 + 16 = 302. At height 200, 14 links make 9 rows that would take 250, so the result is 200.
int HubFrame::linksHeight(int height) const
{
    const int perColumn = qMax(1, (height - 2 * kLinkPad) / kLinkRowMin);
    const int rows = qMin(int(links_.size()), perColumn);
    return qMin(height, rows * kLinkRow + 2 * kLinkPad);
}

// Once the columns are known, the rows are counted again to even them out: 14 links in a panel 200
// high take 2 columns, and (14 + 1) / 2 = 7 rows give 7 and 7 instead of 9 and 5. The row height
// is then the smaller of 26 and 184 / 7 = 26.
void HubFrame::arrangeLinks()
{
    if (links_.empty()) return;
    const int h = RzPanel2->height() - 2 * kLinkPad;
    const int perColumn = qMax(1, qMin(int(links_.size()), h / kLinkRowMin));
    const int columns = (int(links_.size()) + perColumn - 1) / perColumn;
    const int rows = (int(links_.size()) + columns - 1) / columns;
    const int rowH = qMin(kLinkRow, h / qMax(1, rows));
    const int colW = (RzPanel2->width() - 2 * kLinkPad) / columns;
    for (size_t i = 0; i < links_.size(); ++i) {
        // Down first, then across: with 7 rows the link at index 9 stands in column 1, row 2.
        const int c = int(i) / rows, r = int(i) % rows;
        links_[i]->setGeometry(kLinkPad + c * colW, kLinkPad + r * rowH, colW - 4, rowH - 2);
    }
}

// Divides the panel into cells and centres the grid in it. For 3 by 3 cells in 640 by 420 a cell
// is 213.3 by 140 and a button 165 by 100, and the button of row 0, column 0 lands at x = 24, y =
// 20.
void HubFrame::arrangeButtons()
{
    double rows = 0, cols = 0;
    for (const Cell& c : cells_) {
        // A button hidden on purpose does not enlarge the grid. isHidden stays false for buttons
        // that are invisible merely because their panel is not shown yet, which a test of
        // isVisible would leave out.
        if (c.button->isHidden()) continue;
        // The 1 is the cell's own extent, for halves too: a button at row 1.5 reaches down to 2.5.
        rows = qMax(rows, c.row + 1);
        cols = qMax(cols, c.col + 1);
    }
    // No button counts, as in the report hub, and the divisions below would have a zero divisor.
    if (rows <= 0 || cols <= 0) return;
    const QSize room = RzPanel1->size();
    // A cell as large as the panel allows, within bounds that keep the
    // pictures sharp and room for the arrows between the buttons.
    const double cellW = qMin(230.0, room.width() / cols);
    const double cellH = qMin(180.0, room.height() / rows);
    // Leaves 48 across and 40 down for the arrows, but gives the button at least 62 percent of its
    // cell: a cell 100 wide gets 62 rather than 52, and one 230 wide stops at 170 rather than 182.
    const int bw = int(qBound(cellW * 0.62, cellW - 48, 170.0));
    const int bh = int(qBound(cellH * 0.62, cellH - 40, 128.0));
    const double left = (room.width() - cols * cellW) / 2;
    const double top = (room.height() - rows * cellH) / 2;
    for (const Cell& c : cells_) {
        const int x = int(left + c.col * cellW + (cellW - bw) / 2);
        const int y = int(top + c.row * cellH + (cellH - bh) / 2);
        c.button->setGeometry(x, y, qMin(bw, int(cellW)), qMin(bh, int(cellH)));
    }
    // The arrows belong to the panel, so it is repainted once the buttons have moved.
    RzPanel1->update();
}

// Searches the whole frame, so buttons, links and the controls of addHidden are found alike.
QAbstractButton* HubFrame::control(const QString& name) const { return findChild<QAbstractButton*>(name); }

// The middle row leads from order to receipt to stock query; returns, the query and the payment
// analysis stand below, and the settings row on top has no arrows. Some buttons run commands of
// other hubs, so the name and the command id need not match: AdvShapeButton10 runs
// Form1.AdvShapeButton3.
TF_Purchase::TF_Purchase(QWidget* parent) : HubFrame(QStringLiteral("Purchase"), QStringLiteral("F_Purchase1"), parent)
{
    addButton("AdvShapeButton9", "采购订单", "采购订单", "Purchase.AdvShapeButton9", 1, 0);
    addButton("AdvShapeButton1", "采购入库", "采购入库", "Purchase.AdvShapeButton1", 1, 1);
    addButton("AdvShapeButton2", "采购退货", "采购退货", "Purchase.AdvShapeButton2", 2, 1);
    addButton("AdvShapeButton3", "进退货查询", "进退货查询", "Purchase.AdvShapeButton3", 2, 0);
    addButton("AdvShapeButton4", "付款分析", "付款分析", "Purchase.AdvShapeButton4", 2, 2);
    addButton("AdvShapeButton10", "库存查询", QString(), "Form1.AdvShapeButton3", 1, 2);
    addButton("AdvShapeButton6", "商品设置", "商品设置", "Setup.AdvShapeButton1", 0, 0);
    addButton("AdvShapeButton7", "供货商设置", "供货商设置", "Setup.AdvShapeButton3", 0, 1);
    addButton("AdvShapeButton8", "员工设置", "员工设置", "Setup.AdvShapeButton6", 0, 2);
    addLink("Label1", "采购汇总报表", "menu.P_cghz");
    addLink("Label2", "供货商商品销售查询", "menu.p_ghsspxs");
    addLink("Label3", "采购或退货查询", "Purchase.AdvShapeButton3");
    addLink("Label4", "供货商往来账务", "Purchase.AdvShapeButton4");
    addLink("Label5", "供货商事件跟踪", "menu.p_ghssjgz");
    addLink("Label6", "商品进价分析", "menu.p_jjfx");
    addLink("Label7", "商品进货月分析", "menu.p_jhyfx");
    addLink("Label8", "经营历程", "menu.jylc");
    addLink("Label9", "供货商价保", "Purchase.Label9");
    addLink("Label10", "供货商串号库存情况", "Purchase.Label10");
    addLink("Label11", "供货商串号销售情况", "Purchase.Label11");
    flow("AdvShapeButton9", "AdvShapeButton1");
    flow("AdvShapeButton1", "AdvShapeButton10");
    flow("AdvShapeButton1", "AdvShapeButton2");
    flow("AdvShapeButton2", "AdvShapeButton3");
    flow("AdvShapeButton2", "AdvShapeButton4");
    finish();
}

// The top row leads from the stock query through order and sale to the sales query. Four columns
// in a panel 640 wide make cells of 160 and buttons of 112.
TF_Sale::TF_Sale(QWidget* parent) : HubFrame(QStringLiteral("Sale"), QStringLiteral("F_Sale1"), parent)
{
    addButton("AdvShapeButton11", "销售订单", "销售订单", "Sale.AdvShapeButton11", 0, 1);
    addButton("AdvShapeButton1", "商品销售", "商品销售", "Sale.AdvShapeButton1", 0, 2);
    addButton("AdvShapeButton2", "销售退货", "销售退货", "Sale.AdvShapeButton2", 1, 2);
    addButton("AdvShapeButton5", "销售换货", "销售换货", "Sale.AdvShapeButton5", 1, 1);
    addButton("AdvShapeButton3", "销售查询", "销售查询", "Sale.AdvShapeButton3", 0, 3);
    addButton("AdvShapeButton4", "客户往来账务", "收款分析", "Sale.AdvShapeButton4", 1, 3);
    addButton("AdvShapeButton12", "库存查询", "库存查询", "Form1.AdvShapeButton3", 0, 0);
    addButton("AdvShapeButton7", "促销方案", "促销方案", "Sale.AdvShapeButton7", 1, 0);
    addButton("AdvShapeButton8", "借货管理", "商品设置", "menu.khjh", 2, 1);
    addButton("AdvShapeButton9", "维修管理", "客户设置", "menu.fcwx", 2, 2);
    addLink("Label1", "会员销售跟踪分析", "Member.Label9");
    addLink("Label2", "客户事件跟踪", "menu.s_khsjgz");
    addLink("Label3", "滞销商品查询", "menu.s_zxsptj");
    addLink("Label4", "销售日报", "menu.s_xsrb");
    addLink("Label5", "销售月报", "menu.s_xsyb");
    addLink("Label6", "商品销售月分析", "menu.s_xsyfx");
    addLink("Label7", "销售汇总报表", "menu.s_xshz");
    addLink("Label8", "商品销售跟踪分析", "menu.spxsfx");
    addLink("Label9", "客户销售跟踪分析", "menu.s_khxsfx");
    addLink("Label10", "客户销售能力分析", "menu.s_khxfnl");
    addLink("Label11", "员工销售能力和提成", "menu.s_ygxsfx");
    addLink("Label12", "串号变动查询", "menu.chcx");
    addLink("Label13", "前台POS销售查询", "menu.POS_xscx");
    addLink("Label14", "经营历程", "menu.jylc");
    flow("AdvShapeButton12", "AdvShapeButton11");
    flow("AdvShapeButton11", "AdvShapeButton1");
    flow("AdvShapeButton1", "AdvShapeButton3");
    flow("AdvShapeButton1", "AdvShapeButton2");
    flow("AdvShapeButton1", "AdvShapeButton5");
    flow("AdvShapeButton3", "AdvShapeButton4");
    finish();
}

// The stock query has the centre cell, and the arrows end there, except those from the stock count
// to the loss and gain reports, which lead on to it. The links show in the order of these calls,
// so Label8 stands first and Label4 last.
TF_KC::TF_KC(QWidget* parent) : HubFrame(QStringLiteral("KC"), QStringLiteral("F_KC1"), parent)
{
    addButton("AdvShapeButton1", "库存调拨", "库存调拨", "KC.AdvShapeButton1", 0, 2);
    addButton("AdvShapeButton2", "商品报损", "商品报损", "KC.AdvShapeButton2", 0, 0);
    addButton("AdvShapeButton3", "商品报溢", "商品报溢", "KC.AdvShapeButton3", 2, 0);
    addButton("AdvShapeButton4", "库存盘点", "库存盘点", "KC.AdvShapeButton4", 1, 0);
    addButton("AdvShapeButton7", "库存查询", "库存查询", "Form1.AdvShapeButton3", 1, 1);
    addButton("AdvShapeButton5", "拆分商品", "拆分商品", "KC.AdvShapeButton5", 1, 2);
    addButton("AdvShapeButton6", "捆绑商品", "捆绑商品", "KC.AdvShapeButton6", 2, 2);
    addLink("Label8", "库存报警", "KC.AdvShapeButton10");
    addLink("Label1", "库存调拨查询", "KC.AdvShapeButton8");
    addLink("Label2", "报损报溢查询", "KC.AdvShapeButton9");
    addLink("Label3", "串号库存情况", "menu.kc_chkcqk");
    addLink("Label5", "库存分布情况", "menu.kc_kcfbqk");
    addLink("Label6", "进销存变动情况", "menu.kc_jxcbdqk");
    addLink("Label7", "库存综合查询", "Form1.AdvShapeButton3");
    addLink("Label4", "串号变更", "KC.Label4");
    // The names under which shortcuts to the three query links are stored.
    addHidden("AdvShapeButton8", "KC.AdvShapeButton8");
    addHidden("AdvShapeButton9", "KC.AdvShapeButton9");
    addHidden("AdvShapeButton10", "KC.AdvShapeButton10");
    // Runs the same command as the link Label3.
    addHidden("AdvShapeButton11", "menu.kc_chkcqk");
    flow("AdvShapeButton4", "AdvShapeButton2");
    flow("AdvShapeButton4", "AdvShapeButton3");
    flow("AdvShapeButton2", "AdvShapeButton7");
    flow("AdvShapeButton3", "AdvShapeButton7");
    flow("AdvShapeButton1", "AdvShapeButton7");
    flow("AdvShapeButton5", "AdvShapeButton7");
    flow("AdvShapeButton6", "AdvShapeButton7");
    finish();
}

// Adds no links, so finish() hides the link panel. Two rows in a height of 420 could have 210
// each, but a cell stops at 180, so the grid is 360 high and starts 30 below the top.
TF_Money::TF_Money(QWidget* parent) : HubFrame(QStringLiteral("Money1"), QStringLiteral("F_Money1"), parent)
{
    addButton("AdvShapeButton1", "费用支出", "费用支出", "Money1.AdvShapeButton1", 0, 0);
    addButton("AdvShapeButton2", "其它收入", "其它收入", "Money1.AdvShapeButton2", 0, 1);
    addButton("AdvShapeButton3", "现金银行", "现金银行", "Money1.AdvShapeButton3", 1, 0);
    addButton("AdvShapeButton4", "经营情况表", "经营情况表", "Money1.AdvShapeButton4", 1, 1);
    // The customer and supplier accounts press the sales hub's button 4 and
    // the purchase hub's "付款分析".
    addButton("AdvShapeButton5", "收款分析", "收款分析", "Sale.AdvShapeButton4", 0, 2);
    addButton("AdvShapeButton6", "付款分析", "付款分析", "Purchase.AdvShapeButton4", 1, 2);
    flow("AdvShapeButton1", "AdvShapeButton3");
    flow("AdvShapeButton2", "AdvShapeButton4");
    flow("AdvShapeButton3", "AdvShapeButton4");
    finish();
}

// The arrows go along row 0 from left to right, down in column 3, and back along row 1 to 期初建账.
// The buttons of rows 2 and 3 stand outside that order.
TF_Setup::TF_Setup(QWidget* parent) : HubFrame(QStringLiteral("Setup"), QStringLiteral("F_Setup1"), parent)
{
    addButton("AdvShapeButton1", "商品设置", "商品设置", "Setup.AdvShapeButton1", 0, 0);
    // Shares its cell with AdvShapeButton1, which it would cover if shown. Hidden, it keeps its
    // name for control() and its binding in the registry.
    addButton("AdvShapeButton2", "会员设置", "会员设置", "Setup.AdvShapeButton2", 0, 0)->hide();
    addButton("AdvShapeButton3", "供货商设置", "供货商设置", "Setup.AdvShapeButton3", 0, 1);
    addButton("AdvShapeButton4", "客户设置", "客户设置", "Setup.AdvShapeButton4", 0, 2);
    addButton("AdvShapeButton5", "仓库设置", "仓库设置", "Setup.AdvShapeButton5", 0, 3);
    addButton("AdvShapeButton6", "员工设置", "员工设置", "Setup.AdvShapeButton6", 1, 3);
    addButton("AdvShapeButton7", "操作员设置", "操作员设置", "Setup.AdvShapeButton7", 1, 2);
    addButton("AdvShapeButton8", "其它设置", "其它设置", "Setup.AdvShapeButton8", 3, 3);
    addButton("AdvShapeButton9", "促销方案", "促销方案", "Sale.AdvShapeButton7", 2, 1);
    addButton("AdvShapeButton10", "期初建账", "期初建账", "menu.PartBegin", 1, 0);
    // The last argument is the variant passed on with the command; the other buttons here leave it
    // at 0.
    addButton("AdvShapeButton11", "条码打印", "条码打印", "Setup.AdvShapeButton11", 2, 2, 1);
    addButton("AdvShapeButton12", "参数设置", "参数设置", "menu.Set_Parameter", 2, 0);
    addButton("AdvShapeButton13", "数据备份", "数据备份", "menu.Bf", 3, 0);
    addButton("AdvShapeButton14", "数据恢复", "数据恢复", "menu.Restore", 3, 1);
    addButton("AdvShapeButton15", "报表设计", "报表设计", "menu.Report", 2, 3);
    addButton("AdvShapeButton16", "付款方式", "付款方式", "menu.Set_Settlement", 1, 1);
    addButton("AdvShapeButton17", "操作日志", "操作日志", "menu.Log", 3, 2);
    flow("AdvShapeButton1", "AdvShapeButton3");
    flow("AdvShapeButton3", "AdvShapeButton4");
    flow("AdvShapeButton4", "AdvShapeButton5");
    flow("AdvShapeButton5", "AdvShapeButton6");
    flow("AdvShapeButton6", "AdvShapeButton7");
    flow("AdvShapeButton7", "AdvShapeButton16");
    flow("AdvShapeButton16", "AdvShapeButton10");
    finish();
}

// The empty key keeps these controls out of the registry's bindings. Half rows centre the two
// buttons of column 2 beside the three of column 0: with cells 140 high they start at y = 90 and
// 230, the three at 20, 160 and 300.
TF_hygl::TF_hygl(QWidget* parent) : HubFrame(QString(), QStringLiteral("F_hygl1"), parent)
{
    addButton("Button2", "会员类型设置", QString(), "Member.Button2", 0, 0);
    addButton("Button1", "会员基本信息", QString(), "Member.Button1", 1, 1);
    addButton("Button5", "会员积分方案", QString(), "Member.Button5", 1, 0);
    addButton("Button6", "会员IC卡设置", QString(), "Member.Button6", 2, 0);
    addButton("Button3", "会员储值管理", QString(), "Member.Button3", 0.5, 2);
    addButton("Button4", "会员积分管理", QString(), "Member.Button4", 1.5, 2);
    addLink("Label9", "会员销售跟踪分析", "Member.Label9");
    addLink("Label8", "会员消费统计", "Member.Label8");
    // The two statistics links open their screens on the second page.
    addLink("Label10", "会员储值统计", "Member.Button3", 1);
    addLink("Label11", "会员积分查询", "Member.Button4", 1);
    flow("Button2", "Button1");
    flow("Button5", "Button1");
    flow("Button6", "Button1");
    flow("Button1", "Button3");
    flow("Button1", "Button4");
    finish();
}

// The links lie in RzPanel1 under their headings and are kept in groups_, not in cells_ or links_.
// So hasLinks() is false, finish() hides RzPanel2, and the class needs an arrangeButtons of its
// own.
TF_ReportBB::TF_ReportBB(QWidget* parent) : HubFrame(QString(), QStringLiteral("F_ReportBB1"), parent)
{
    struct L {
        const char* caption;
        const char* command;
    };
    // A null caption ends a group early. The second group fills all 11 places and ends by the
    // bound of the loop, so a longer group needs a larger dimension here and the same number
    // there.
    static const L groups[4][11] = {
        {{"采购汇总报表", "menu.P_cghz"}, {"供货商商品销售查询", "menu.p_ghsspxs"}, {"采购或退货查询", "Purchase.AdvShapeButton3"},
         {"供货商事件跟踪", "menu.p_ghssjgz"}, {"商品进价分析", "menu.p_jjfx"}, {"商品进货月分析", "menu.p_jhyfx"},
         {"供货商往来账务", "Purchase.AdvShapeButton4"}, {nullptr, nullptr}},
        {{"销售汇总报表", "menu.s_xshz"}, {"商品销售跟踪分析", "menu.spxsfx"}, {"会员销售跟踪分析", "Member.Label9"},
         {"客户销售跟踪分析", "menu.s_khxsfx"}, {"客户销售能力分析", "menu.s_khxfnl"}, {"客户事件跟踪", "menu.s_khsjgz"},
         {"员工销售能力和提成", "menu.s_ygxsfx"}, {"滞销商品查询", "menu.s_zxsptj"}, {"销售日报", "menu.s_xsrb"},
         {"销售月报", "menu.s_xsyb"}, {"商品销售月分析", "menu.s_xsyfx"}},
        {{"库存综合查询", "Form1.AdvShapeButton3"}, {"库存调拨查询", "KC.AdvShapeButton8"}, {"报损报溢查询", "KC.AdvShapeButton9"},
         {"库存报警", "KC.AdvShapeButton10"}, {"库存分布情况", "menu.kc_kcfbqk"}, {"进销存变动情况", "menu.kc_jxcbdqk"},
         {nullptr, nullptr}},
        {{"营业报表", "Form1.AdvShapeButton4"}, {"串号库存情况", "menu.kc_chkcqk"}, {"串号变动查询", "menu.chcx"},
         {"经营历程", "menu.jylc"}, {"经营情况表", "Money1.AdvShapeButton4"}, {"员工提成统计", "menu.ygtctj"},
         {nullptr, nullptr}},
    };
    static const char* headings[4] = {"采购报表", "销售报表", "库存报表", "经营报表"};
    // Counts on across the groups, giving Label1 to Label30; an entry added in the middle renames
    // all those after it.
    int n = 0;
    for (int g = 0; g < 4; ++g) {
        auto* head = new QLabel(QString::fromUtf8(headings[g]), RzPanel1);
        head->setObjectName(QStringLiteral("Heading%1").arg(g + 1));
        head->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e8c; border-bottom: 1px solid #a9bfda;"));
        Group group{head, {}};
        for (int i = 0; i < 11 && groups[g][i].caption; ++i) {
            auto* b = new LinkButton(RzPanel1);
            b->setObjectName(QStringLiteral("Label%1").arg(++n));
            b->setText(QString::fromUtf8(groups[g][i].caption));
            const QString id = QString::fromUtf8(groups[g][i].command);
            connect(b, &QToolButton::clicked, this, [id] { screens().run(id); });
            group.links.push_back(b);
        }
        groups_.push_back(group);
    }
    finish();
}

// The groups stand one under another and share columns and row height; their links run across
// before down, unlike those of arrangeLinks. With a widest link of 150 in 640 by 420 there are 624
// / 162 = 3 columns, the groups take 4 + 5 + 3 + 3 = 15 lines, and (420 - 48) / 15 gives rows of
// 24.
void TF_ReportBB::arrangeButtons()
{
    const QSize room = RzPanel1->size();
    int widest = 0;
    for (const Group& g : groups_)
        for (QToolButton* b : g.links) widest = qMax(widest, b->sizeHint().width());
    const int columns = qBound(1, (room.width() - 16) / (widest + 12), 7);
    const int colW = (room.width() - 16) / columns;
    int lines = 0;
    // One line for the heading, and the links rounded up to full rows.
    for (const Group& g : groups_) lines += 1 + int((g.links.size() + size_t(columns) - 1) / size_t(columns));
    // Rows as tall as the panel allows, between a tight and a roomy step.
    const int rowH = qBound(20, (room.height() - 8 - 10 * int(groups_.size())) / qMax(1, lines), 34);
    int y = 4;
    for (const Group& g : groups_) {
        g.heading->setGeometry(8, y, room.width() - 16, rowH);
        // This 2 and the 8 after the links are the 10 for each group that rowH has already set
        // aside.
        y += rowH + 2;
        for (size_t i = 0; i < g.links.size(); ++i) {
            const int c = int(i) % columns, r = int(i) / columns;
            g.links[i]->setGeometry(8 + c * colW, y + r * rowH, colW - 6, rowH - 2);
        }
        y += int((g.links.size() + size_t(columns) - 1) / size_t(columns)) * rowH + 8;
    }
}

// Half columns put the two queries of row 1 midway under the gaps between the three buttons of row
// 0.
TF_wx::TF_wx(QWidget* parent) : HubFrame(QStringLiteral("WX"), QStringLiteral("F_wx1"), parent)
{
    addButton("AdvPanel1", "估价单", QString(), "WX.AdvPanel1", 0, 0);
    addButton("AdvPanel2", "维修单", QString(), "WX.AdvPanel2", 0, 1);
    addButton("AdvPanel3", "维修查询", QString(), "WX.AdvPanel3", 1, 1.5);
    addButton("AdvPanel4", "收款账务", QString(), "WX.AdvPanel4", 0, 2);
    addButton("AdvSmoothLabel110", "估价单查询", QString(), "WX.AdvSmoothLabel110", 1, 0.5);
    flow("AdvPanel1", "AdvPanel2");
    flow("AdvPanel2", "AdvPanel4");
    flow("AdvPanel1", "AdvSmoothLabel110");
    flow("AdvPanel2", "AdvPanel3");
    finish();
    // A move alone sends no resize event, so the buttons keep their places within the panel.
    RzPanel1->move(40, 40);
}

TF_Set_Other::TF_Set_Other(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Other"));
    setWindowTitle(QStringLiteral("其它设置"));
    struct B {
        const char* caption;
        const char* command;
        int variant;
    };
    // The position in this table gives the name, Button1 to Button18, so a new entry belongs at
    // the end. The entries with menu.Ys_Set are told apart by their variant alone.
    static const B buttons[18] = {
        {"修改密码", "menu.ChangePassword", 0}, {"数据备份", "menu.Bf", 0}, {"数据恢复", "menu.Restore", 0},
        {"本单位信息", "menu.Company", 0}, {"参数设置", "menu.Set_Parameter", 0}, {"系统初始化", "menu.Set_Initialization", 0},
        {"报表设计", "menu.Report", 0}, {"查看日志", "menu.Log", 0}, {"期初建账", "menu.PartBegin", 0},
        {"付款方式", "menu.Set_Settlement", 0}, {"更换账套", "Form1.SwitchAccount", 0}, {"升级数据库", "menu.UpdateDB", 0},
        {"分店设置", "menu.Chain", 0}, {"颜色设置", "menu.Ys_Set", 1}, {"手机配置", "menu.Ys_Set", 2},
        {"手机功能", "menu.Ys_Set", 3}, {"商品调价", "menu.Sptj", 0}, {"账套管理", "menu.Set_Account", 0},
    };
    auto* grid = new QGridLayout(this);
    // Counted apart from i so that the hidden buttons leave no hole: Button14 has i = 13 but shown
    // = 12, which is row 3, column 0.
    int shown = 0;
    for (int i = 0; i < 18; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(buttons[i].caption), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setMinimumSize(110, 36);
        const QString id = QString::fromUtf8(buttons[i].command);
        const int variant = buttons[i].variant;
        connect(b, &QPushButton::clicked, this, [id, variant] { screens().run(id, variant); });
        if (i == 12 || i == 16) {  // 分店设置 and 商品调价 are not offered
            // Made and connected all the same, so that button(13) and button(17) find them and the
            // later buttons keep their numbers.
            b->hide();
            continue;
        }
        grid->addWidget(b, shown / 4, shown % 4);
        ++shown;
    }
    // Only now does the layout hold all its buttons, and the hint covers them.
    setFixedSize(sizeHint());
}

// Counts from 1; a number outside 1 to 18 gives null.
QPushButton* TF_Set_Other::button(int n) const { return findChild<QPushButton*>(QStringLiteral("Button%1").arg(n)); }
