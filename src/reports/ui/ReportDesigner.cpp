/*
 * Lets a user lay out a report template by mouse, keyboard and property fields, and writes it back
 * to its file. The dialog owns the template and the canvas works on that same object, so an edit
 * on either side is at once seen by the other. The canvas holds the selection as a band index and
 * an object index and reports by signals; the dialog answers by refilling its fields, and field
 * edits go back through storeProperties. Positions are kept in millimetres and turned into pixels
 * only for drawing and hit tests. Code that changes band heights or the page has to call relayout,
 * and edits are flagged by markChanged so that closing can ask about saving.
 */
#include "ReportDesigner.h"

#include "core/Messages.h"
#include "reports/ReportStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Rounds to whole millimetres, halves away from zero: 12.4 gives 12 and 12.5 gives 13.
double snap(double mm) { return std::round(mm); }

}  // namespace

// ---------------------------------------------------------------------------

ReportCanvas::ReportCanvas(ReportTemplate& t, QWidget* parent) : QWidget(parent), t_(t)
{
    setObjectName(QStringLiteral("Canvas"));
    // The dialog moves an object by arrow keys only while the canvas has the focus, so it accepts
    // focus by click and by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    relayout();
}

// The scale has to be above zero, because bandAt and mouseMoveEvent divide by it.
void ReportCanvas::setPxPerMm(double k)
{
    k_ = k;
    relayout();
}

// Fits the widget to the stacked bands, each a caption strip plus its height rounded up to whole
// pixels. bandTop, bandAt and paintEvent round the same way; a different rounding in one of them
// would shift drawing against hit tests. The width is the page without its side margins: 210 mm
// less 10 and 10 at 3 pixels per mm is 570, plus 1 for the closing edge line.
void ReportCanvas::relayout()
{
    int h = 0;
    for (const ReportBand& b : t_.bands) h += kCaption + int(std::ceil(b.height * k_));
    const int w = int(std::ceil((t_.page.width - t_.page.left - t_.page.right) * k_));
    setFixedSize(w + 1, h + 1);
    update();
}

// Gives the y just below the band's caption strip, where its objects start. An index past the last
// band gives the total height of the stack.
int ReportCanvas::bandTop(int band) const
{
    int y = 0;
    for (int i = 0; i < int(t_.bands.size()); ++i) {
        y += kCaption;
        if (i == band) return y;
        y += int(std::ceil(t_.bands[size_t(i)].height * k_));
    }
    return y;
}

// The caption strip counts as part of its band, so a band of no height can still be clicked. A
// point in the strip gets a negative y: 6 pixels above the top at 3 pixels per mm is -2 mm. Below
// the last band the result is -1 and mm is left untouched.
int ReportCanvas::bandAt(const QPoint& p, QPointF* mm) const
{
    for (int i = 0; i < int(t_.bands.size()); ++i) {
        const int top = bandTop(i);
        const int bottom = top + int(std::ceil(t_.bands[size_t(i)].height * k_));
        if (p.y() >= top - kCaption && p.y() < bottom) {
            if (mm) *mm = QPointF(p.x() / k_, (p.y() - top) / k_);
            return i;
        }
    }
    return -1;
}

// The first object of that name in print order counts, and an unknown name gives an empty
// rectangle. Sides are at least one pixel, so a line of height 0 still has an area.
QRect ReportCanvas::objectRect(const QString& name) const
{
    for (int i = 0; i < int(t_.bands.size()); ++i)
        for (const ReportObject& o : t_.bands[size_t(i)].objects)
            if (o.name == name)
                return QRectF(o.x * k_, bandTop(i) + o.y * k_, std::max(1.0, o.w * k_), std::max(1.0, o.h * k_))
                    .toRect();
    return {};
}

// Looks the object up from the indices at each call and gives null when either is out of range.
// The pointer goes into a vector, so it must not be kept over adding or deleting an object.
ReportObject* ReportCanvas::selected()
{
    if (selectedBand < 0 || selectedBand >= int(t_.bands.size())) return nullptr;
    auto& objs = t_.bands[size_t(selectedBand)].objects;
    if (selectedObject < 0 || selectedObject >= int(objs.size())) return nullptr;
    return &objs[size_t(selectedObject)];
}

void ReportCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int w = width() - 1;
    for (int i = 0; i < int(t_.bands.size()); ++i) {
        const ReportBand& b = t_.bands[size_t(i)];
        const int top = bandTop(i);
        const int h = int(std::ceil(b.height * k_));
        const QRect cap(0, top - kCaption, w, kCaption);
        // The strip is highlighted only when the band itself is selected; with an object selected,
        // the dashed outline marks the choice instead.
        p.fillRect(cap, i == selectedBand && selectedObject < 0 ? QColor(0xb8, 0xd4, 0xf0) : QColor(0xe4, 0xe8, 0xee));
        p.setPen(QColor(0x40, 0x40, 0x40));
        QFont cf = font();
        cf.setPixelSize(11);
        p.setFont(cf);
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   ReportTemplate::bandCaption(b.type) + QStringLiteral("  (%1 mm)").arg(b.height));
        // The 1 mm grid: a dot every millimetre, a light line every 10.
        p.setPen(QColor(0xdd, 0xdd, 0xdd));
        // The loops count whole millimetres and scale at each use, so a fractional scale adds up
        // no rounding error across the page.
        for (int x = 0; x * k_ <= w; x += 10) p.drawLine(QPointF(x * k_, top), QPointF(x * k_, top + h));
        for (int y = 0; y * k_ <= h; y += 10) p.drawLine(QPointF(0, top + y * k_), QPointF(w, top + y * k_));
        // At a smaller scale the dots would lie so close that they would hide the layout.
        if (k_ >= 3) {
            p.setPen(QColor(0xc8, 0xc8, 0xc8));
            for (int x = 0; x * k_ <= w; ++x)
                for (int y = 0; y * k_ <= h; ++y) p.drawPoint(QPointF(x * k_, top + y * k_));
        }
        p.setPen(QColor(0x99, 0x99, 0x99));
        p.drawLine(0, top + h, w, top + h);
        for (int j = 0; j < int(b.objects.size()); ++j) {
            const ReportObject& o = b.objects[size_t(j)];
            const QRectF r(o.x * k_, top + o.y * k_, std::max(1.0, o.w * k_), std::max(1.0, o.h * k_));
            p.setPen(QPen(Qt::black, std::max(1.0, o.lineWidth * k_)));
            p.setBrush(Qt::NoBrush);
            switch (o.kind) {
            case ReportObject::Kind::Line:
                // A line has no slope: the longer side decides the direction, and it runs along
                // the top or the left edge. 40 by 0 is horizontal, 0 by 40 vertical, and equal
                // sides count as horizontal.
                if (o.w >= o.h) p.drawLine(r.topLeft(), r.topRight());
                else p.drawLine(r.topLeft(), r.bottomLeft());
                break;
            case ReportObject::Kind::Rect: p.drawRect(r); break;
            case ReportObject::Kind::Picture:
                p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, QStringLiteral("图片"));
                break;
            case ReportObject::Kind::Text: {
                // A text without a frame gets a grey dotted outline here, so that its box can be
                // seen and grabbed.
                p.setPen(QPen(o.frame ? Qt::black : QColor(0xb0, 0xb0, 0xb0), 1, o.frame ? Qt::SolidLine : Qt::DotLine));
                p.drawRect(r);
                QFont f(QStringLiteral("Noto Sans CJK SC"));
                // A point is 1/72 inch, so 10 points are 3.53 mm, and at 3 pixels per mm 10.58
                // rounds to 11 pixels. The lower limit of 1 is there because Qt does not accept a
                // pixel size of 0.
                f.setPixelSize(std::max(1, int(std::lround(o.fontSize * 25.4 / 72.0 * k_))));
                f.setBold(o.bold);
                p.setFont(f);
                p.setPen(Qt::black);
                const Qt::Alignment a = o.align == ReportObject::Align::Centre  ? Qt::AlignHCenter
                                        : o.align == ReportObject::Align::Right ? Qt::AlignRight
                                                                                : Qt::AlignLeft;
                // The clip cuts text that is too long for its box; restoring afterwards keeps it
                // from cutting the selection marks and the objects that follow. Tokens are drawn
                // as written, not replaced by values.
                p.save();
                p.setClipRect(r);
                p.drawText(r.adjusted(2, 0, -2, 0), int(a | Qt::AlignVCenter), o.text);
                p.restore();
                break;
            }
            }
            if (i == selectedBand && j == selectedObject) {
                p.setPen(QPen(QColor(0x00, 0x66, 0xcc), 1, Qt::DashLine));
                p.drawRect(r.adjusted(-1, -1, 1, 1));
                // The handle reaches 3 pixels to each side of the corner; mousePressEvent takes a
                // press within 4 pixels of that corner as a resize, so the two sizes belong
                // together.
                p.fillRect(QRectF(r.right() - 3, r.bottom() - 3, 6, 6), QColor(0x00, 0x66, 0xcc));
            }
        }
    }
}

// Selects the band under the pointer and, if one is hit, an object in it, and prepares a drag. A
// press below the last band leaves the selection as it was.
void ReportCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    QPointF mm;
    const int b = bandAt(e->pos(), &mm);
    if (b < 0) return;
    selectedBand = b;
    selectedObject = -1;
    drag_ = Drag::None;
    const auto& objs = t_.bands[size_t(b)].objects;
    // The topmost object (drawn last) under the point.
    for (int j = int(objs.size()) - 1; j >= 0; --j) {
        const ReportObject& o = objs[size_t(j)];
        // The target is made larger than the drawing: a line of height 0 counts as 3 pixels high,
        // and with 3 more on each side it can be hit over 9 pixels.
        const QRectF r(o.x * k_, bandTop(b) + o.y * k_, std::max(3.0, o.w * k_), std::max(3.0, o.h * k_));
        if (r.adjusted(-3, -3, 3, 3).contains(e->position())) {
            selectedObject = j;
            const QPointF corner = r.bottomRight();
            drag_ = (std::abs(e->position().x() - corner.x()) <= 4 && std::abs(e->position().y() - corner.y()) <= 4)
                        ? Drag::Resize
                        : Drag::Move;
            // The start point and a copy of the object are kept, and each move is worked out from
            // them. Adding up single steps instead would lose motions under half a millimetre to
            // the snapping.
            dragStartMm_ = mm;
            dragOrigin_ = o;
            break;
        }
    }
    update();
    emit selectionChanged();
}

void ReportCanvas::mouseMoveEvent(QMouseEvent* e)
{
    ReportObject* o = selected();
    if (drag_ == Drag::None || !o || !(e->buttons() & Qt::LeftButton)) return;
    const int top = bandTop(selectedBand);
    // Measured from the selected band even when the pointer has left it, so a drag never hands the
    // object to another band.
    const QPointF mm(e->position().x() / k_, (e->position().y() - top) / k_);
    const double dx = mm.x() - dragStartMm_.x();
    const double dy = mm.y() - dragStartMm_.y();
    const double bandW = t_.page.width - t_.page.left - t_.page.right;
    const double bandH = t_.bands[size_t(selectedBand)].height;
    if (drag_ == Drag::Move) {
        // The object's corner stays at least 1 mm inside the band: with 190 mm of width x ends at
        // 189. From x 12, a drag of 3.4 mm gives 15.4, snapped to 15. The inner max keeps the
        // upper limit from falling below 0 in a band under 1 mm, where std::clamp would be
        // undefined.
        o->x = std::clamp(snap(dragOrigin_.x + dx), 0.0, std::max(0.0, bandW - 1));
        o->y = std::clamp(snap(dragOrigin_.y + dy), 0.0, std::max(0.0, bandH - 1));
    } else {
        // The width keeps at least 1 mm while the height may reach 0, which a horizontal line
        // needs. The band's edges do not limit a resize.
        o->w = std::max(1.0, snap(dragOrigin_.w + dx));
        o->h = std::max(0.0, snap(dragOrigin_.h + dy));
    }
    update();
    emit changed();
}

void ReportCanvas::mouseReleaseEvent(QMouseEvent*)
{
    if (drag_ != Drag::None) emit selectionChanged();
    drag_ = Drag::None;
}

// ---------------------------------------------------------------------------

TF_ReportDesigner::TF_ReportDesigner(const QString& kind, const QString& path, QWidget* parent)
    : QDialog(parent), kind_(kind), path_(path), t_(ReportStore::loadFile(path, kind))
{
    setObjectName(QStringLiteral("F_ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1 (%2)").arg(ReportKinds::caption(kind), QFileInfo(path).fileName()));
    setModal(true);
    // Every band of the print order is there to be laid out.
    for (int b = 0; b <= int(ReportBand::Type::PageFooter); ++b) {
        const auto type = ReportBand::Type(b);
        // The second dataset's band is offered only to kinds that have such columns, but one
        // already in the template stays so that its objects are not hidden.
        if (type == ReportBand::Type::DetailData && ReportKinds::columns(kind, 2).isEmpty() && !t_.band(type)) continue;
        // A new band starts with a height of 10, so it is set to 0 here to take no room on paper
        // until someone uses it; save drops it again if it stays empty.
        if (!t_.band(type)) t_.ensureBand(type).height = 0;
    }

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(ToolBar1);
    auto act = [this](const char* name, const QString& text, auto slot) {
        QAction* a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    act("actText", QStringLiteral("文本"), [this] { addObject(ReportObject::Kind::Text); });
    act("actPicture", QStringLiteral("图片"), [this] { addObject(ReportObject::Kind::Picture); });
    act("actLine", QStringLiteral("直线"), [this] { addObject(ReportObject::Kind::Line); });
    act("actRect", QStringLiteral("矩形"), [this] { addObject(ReportObject::Kind::Rect); });
    act("actDelete", QStringLiteral("删除"), [this] { deleteSelected(); });
    ToolBar1->addSeparator();
    act("actPage", QStringLiteral("页面设置"), [this] { pageSetupClicked(); });
    act("actSave", QStringLiteral("保存"), [this] {
        if (!save()) messages().saveFailed(QStringLiteral("模板文件不能写入：") + path_);
    });
    act("actSaveAs", QStringLiteral("另存为"), [this] {
        const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), path_, QStringLiteral("报表模板 (*.rmf)"));
        if (!p.isEmpty() && !saveAs(p)) messages().saveFailed(QStringLiteral("模板文件不能写入：") + p);
    });
    ToolBar1->addSeparator();
    act("actClose", QStringLiteral("关闭"), [this] { reject(); });

    auto* split = new QSplitter(this);
    lay->addWidget(split, 1);
    auto* scroll = new QScrollArea(split);
    scroll->setBackgroundRole(QPalette::Dark);
    Canvas = new ReportCanvas(t_, scroll);
    scroll->setWidget(Canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    split->addWidget(scroll);

    auto* side = new QWidget(split);
    auto* sl = new QVBoxLayout(side);
    sl->setContentsMargins(4, 0, 0, 0);
    auto* props = new QGroupBox(QStringLiteral("属性"), side);
    auto* form = new QFormLayout(props);
    edName = new QLineEdit(props);
    edText = new QLineEdit(props);
    auto spin = [props](double lo, double hi, double step) {
        auto* s = new QDoubleSpinBox(props);
        s->setRange(lo, hi);
        s->setDecimals(1);
        s->setSingleStep(step);
        return s;
    };
    edX = spin(0, 2000, 1);
    edY = spin(0, 2000, 1);
    edW = spin(0, 2000, 1);
    edH = spin(0, 2000, 1);
    edSize = spin(1, 72, 1);
    cbBold = new QCheckBox(QStringLiteral("粗体"), props);
    cbFrame = new QCheckBox(QStringLiteral("边框"), props);
    cbAlign = new QComboBox(props);
    // The order has to match ReportObject::Align, because the index is cast to it and back: index
    // 1 is Centre.
    cbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    edBandHeight = spin(0, 2000, 1);
    form->addRow(QStringLiteral("名称："), edName);
    form->addRow(QStringLiteral("内容："), edText);
    form->addRow(QStringLiteral("左(mm)："), edX);
    form->addRow(QStringLiteral("上(mm)："), edY);
    form->addRow(QStringLiteral("宽(mm)："), edW);
    form->addRow(QStringLiteral("高(mm)："), edH);
    form->addRow(QStringLiteral("字号："), edSize);
    form->addRow(QStringLiteral("对齐："), cbAlign);
    auto* checks = new QHBoxLayout;
    checks->addWidget(cbBold);
    checks->addWidget(cbFrame);
    form->addRow(QString(), checks);
    form->addRow(QStringLiteral("带区高度："), edBandHeight);
    sl->addWidget(props);

    auto* vars = new QGroupBox(QStringLiteral("变量（双击插入）"), side);
    auto* vl = new QVBoxLayout(vars);
    VarList = new QListWidget(vars);
    VarList->setObjectName(QStringLiteral("VarList"));
    // insertToken takes the item's text unchanged, so each entry has to be the complete token,
    // brackets included.
    for (const QString& v : ReportKinds::variables(kind)) VarList->addItem(QStringLiteral("[%1]").arg(v));
    for (const char* s : {"[#]", "[PAGE]", "[PAGES]", "[DATE]", "[TIME]"}) VarList->addItem(QString::fromLatin1(s));
    vl->addWidget(VarList);
    sl->addWidget(vars, 1);
    auto* fields = new QGroupBox(QStringLiteral("数据列（双击插入）"), side);
    auto* fl = new QVBoxLayout(fields);
    FieldList = new QListWidget(fields);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    for (int ds = 1; ds <= 2; ++ds)
        for (const QString& c : ReportKinds::columns(kind, ds))
            FieldList->addItem(QStringLiteral("[RMDBDataSet%1.%2]").arg(ds).arg(c));
    // Offers one ready-made total for the first dataset, on zje where the kind has that column and
    // otherwise on sl. With zje the entry reads [SUM(RMDBDataSet1.zje)|0.00].
    if (!ReportKinds::columns(kind, 1).isEmpty())
        FieldList->addItem(QStringLiteral("[SUM(RMDBDataSet1.%1)|0.00]")
                               .arg(ReportKinds::columns(kind, 1).contains(QStringLiteral("zje")) ? QStringLiteral("zje")
                                                                                                : QStringLiteral("sl")));
    fl->addWidget(FieldList);
    sl->addWidget(fields, 1);
    split->addWidget(side);
    split->setStretchFactor(0, 1);

    StatusLabel = new QLabel(this);
    lay->addWidget(StatusLabel);

    connect(VarList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { insertToken(it->text()); });
    connect(FieldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { insertToken(it->text()); });
    connect(Canvas, &ReportCanvas::selectionChanged, this, &TF_ReportDesigner::loadProperties);
    // A drag on the canvas changes the object itself, so the fields are refilled from it; a mere
    // change of selection goes to loadProperties without marking the template as changed.
    connect(Canvas, &ReportCanvas::changed, this, [this] {
        markChanged();
        loadProperties();
    });
    // textEdited reports typing only, while the signals of the spin boxes, check boxes and
    // alignment list also fire when code sets a value. That is why storeProperties needs the
    // loading_ guard.
    for (QLineEdit* e : {edName, edText}) connect(e, &QLineEdit::textEdited, this, &TF_ReportDesigner::storeProperties);
    for (QDoubleSpinBox* s : {edX, edY, edW, edH, edSize, edBandHeight})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TF_ReportDesigner::storeProperties);
    for (QCheckBox* c : {cbBold, cbFrame}) connect(c, &QCheckBox::toggled, this, &TF_ReportDesigner::storeProperties);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, &TF_ReportDesigner::storeProperties);

    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1024, 768);
    // Never larger than the free screen area, with 40 pixels of height spared: on 1024 by 768 the
    // dialog becomes 1024 by 728.
    resize(std::min(1180, avail.width()), std::min(780, avail.height() - 40));
    loadProperties();
}

void TF_ReportDesigner::markChanged()
{
    modified_ = true;
    StatusLabel->setText(QStringLiteral("已修改"));
}

// Copies the selected object and band into the fields and disables what has no target.
void TF_ReportDesigner::loadProperties()
{
    // Without the flag the first setValue would run storeProperties, which would write the fields
    // still holding the previous object's values into the new one.
    loading_ = true;
    ReportObject* o = Canvas->selected();
    for (QWidget* w : std::initializer_list<QWidget*>{edName, edText, edX, edY, edW, edH, edSize, cbBold, cbFrame, cbAlign})
        w->setEnabled(o != nullptr);
    if (o) {
        edName->setText(o->name);
        edText->setText(o->text);
        edX->setValue(o->x);
        edY->setValue(o->y);
        edW->setValue(o->w);
        edH->setValue(o->h);
        edSize->setValue(o->fontSize);
        cbBold->setChecked(o->bold);
        cbFrame->setChecked(o->frame);
        cbAlign->setCurrentIndex(int(o->align));
    } else {
        // The number fields keep their last values here; they are disabled, and storeProperties
        // writes object values only when an object is selected.
        edName->clear();
        edText->clear();
    }
    const bool hasBand = Canvas->selectedBand >= 0 && Canvas->selectedBand < int(t_.bands.size());
    edBandHeight->setEnabled(hasBand);
    if (hasBand) edBandHeight->setValue(t_.bands[size_t(Canvas->selectedBand)].height);
    loading_ = false;
}

// Writes every field back whichever one changed, which is right only while the fields show the
// current selection. Code that changes the selection therefore has to call loadProperties before
// the next edit.
void TF_ReportDesigner::storeProperties()
{
    if (loading_) return;
    if (ReportObject* o = Canvas->selected()) {
        o->name = edName->text();
        o->text = edText->text();
        o->x = edX->value();
        o->y = edY->value();
        o->w = edW->value();
        o->h = edH->value();
        o->fontSize = edSize->value();
        o->bold = cbBold->isChecked();
        o->frame = cbFrame->isChecked();
        o->align = ReportObject::Align(cbAlign->currentIndex());
    }
    if (Canvas->selectedBand >= 0 && Canvas->selectedBand < int(t_.bands.size())) {
        double& h = t_.bands[size_t(Canvas->selectedBand)].height;
        const double maxH = t_.page.height - t_.page.top - t_.page.bottom;
        // A band cannot be set higher than the printable part of one page: 297 mm with margins of
        // 10 and 10 leaves 277.
        h = std::min(edBandHeight->value(), maxH);
    }
    markChanged();
    // A changed height moves all the bands below it, so a plain repaint would not be enough.
    Canvas->relayout();
}

// Selects the first object in print order whose name equals the text or whose content contains it.
// Without a match the selection stays as it was.
bool TF_ReportDesigner::selectObject(const QString& what)
{
    for (int i = 0; i < int(t_.bands.size()); ++i) {
        const auto& objs = t_.bands[size_t(i)].objects;
        for (int j = 0; j < int(objs.size()); ++j) {
            if (objs[size_t(j)].name == what || objs[size_t(j)].text.contains(what)) {
                Canvas->selectedBand = i;
                Canvas->selectedObject = j;
                Canvas->update();
                // The indices were set directly and no selectionChanged was emitted, so the fields
                // are refilled here.
                loadProperties();
                return true;
            }
        }
    }
    return false;
}

// Puts a new object at the top left corner of the selected band and selects it; with no band
// selected nothing happens.
void TF_ReportDesigner::addObject(ReportObject::Kind kind)
{
    if (Canvas->selectedBand < 0 || Canvas->selectedBand >= int(t_.bands.size())) return;
    ReportBand& b = t_.bands[size_t(Canvas->selectedBand)];
    ReportObject o;
    o.kind = kind;
    o.name = t_.newObjectName(kind);
    o.w = kind == ReportObject::Kind::Line ? 40 : 30;
    o.h = kind == ReportObject::Kind::Line ? 0 : (kind == ReportObject::Kind::Text ? 6 : 15);
    if (kind == ReportObject::Kind::Picture) o.text = QStringLiteral("Picture1");
    // The band grows to hold the object plus 1 mm: a text of 6 mm brings an empty band from 0 to
    // 7, and a picture of 15 brings one of 10 to 16.
    if (b.height < o.h + 1) b.height = o.h + 1;
    b.objects.push_back(o);
    Canvas->selectedObject = int(b.objects.size()) - 1;
    Canvas->relayout();
    markChanged();
    loadProperties();
}

void TF_ReportDesigner::deleteSelected()
{
    if (!Canvas->selected()) return;
    auto& objs = t_.bands[size_t(Canvas->selectedBand)].objects;
    // selected() has just confirmed both indices, so the iterator is valid. The band stays
    // selected afterwards, ready for the next object.
    objs.erase(objs.begin() + Canvas->selectedObject);
    Canvas->selectedObject = -1;
    Canvas->update();
    markChanged();
    loadProperties();
}

// Appends the token to the end of the selected text, not at the cursor. With no object or one of
// another kind selected, a new text is made in the selected band and starts with the token.
void TF_ReportDesigner::insertToken(const QString& token)
{
    ReportObject* o = Canvas->selected();
    if (!o || o->kind != ReportObject::Kind::Text) {
        addObject(ReportObject::Kind::Text);
        // Adding may have moved the objects in memory, so the pointer is fetched anew; it is still
        // null when no band was selected.
        o = Canvas->selected();
        if (!o) return;
    }
    o->text += token;
    Canvas->update();
    markChanged();
    loadProperties();
}

void TF_ReportDesigner::setPage(const ReportPageSetup& page)
{
    // Margins that leave no printable area are refused without a message and the old page stays:
    // on 210 mm, 120 left and 90 right are already too much. This keeps the canvas width above
    // zero.
    if (page.left + page.right >= page.width || page.top + page.bottom >= page.height) return;
    t_.page = page;
    Canvas->relayout();
    markChanged();
}

// The values live in the dialog's own fields until OK; Cancel leaves the template untouched.
void TF_ReportDesigner::pageSetupClicked()
{
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(&dlg);
    auto spin = [&dlg](double v, double hi) {
        auto* s = new QDoubleSpinBox(&dlg);
        s->setRange(0, hi);
        s->setDecimals(1);
        s->setValue(v);
        return s;
    };
    QDoubleSpinBox* w = spin(t_.page.width, 2000);
    QDoubleSpinBox* h = spin(t_.page.height, 5000);
    QDoubleSpinBox* l = spin(t_.page.left, 500);
    QDoubleSpinBox* tp = spin(t_.page.top, 500);
    QDoubleSpinBox* r = spin(t_.page.right, 500);
    QDoubleSpinBox* b = spin(t_.page.bottom, 500);
    // The two papers shops use: the half page of the continuous forms and A4.
    auto* paper = new QComboBox(&dlg);
    paper->setObjectName(QStringLiteral("PaperBox"));
    paper->addItems({QStringLiteral("自定义"), QStringLiteral("半页连续纸 241×140"), QStringLiteral("A4 210×297")});
    // Comparing doubles exactly works because whole numbers are stored without error; any other
    // size shows as the first entry.
    if (t_.page.width == 241 && t_.page.height == 140) paper->setCurrentIndex(1);
    else if (t_.page.width == 210 && t_.page.height == 297) paper->setCurrentIndex(2);
    // activated fires only on a choice by the user, so preselecting a paper never overwrites the
    // sizes. A choice sets width and height and leaves the margins alone.
    connect(paper, &QComboBox::activated, &dlg, [w, h](int i) {
        if (i == 1) {
            w->setValue(241);
            h->setValue(140);
        } else if (i == 2) {
            w->setValue(210);
            h->setValue(297);
        }
    });
    form->addRow(QStringLiteral("纸张："), paper);
    form->addRow(QStringLiteral("纸宽(mm)："), w);
    form->addRow(QStringLiteral("纸高(mm)："), h);
    form->addRow(QStringLiteral("左边距："), l);
    form->addRow(QStringLiteral("上边距："), tp);
    form->addRow(QStringLiteral("右边距："), r);
    form->addRow(QStringLiteral("下边距："), b);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(box);
    connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted) return;
    ReportPageSetup pg;
    pg.width = w->value();
    pg.height = h->value();
    pg.left = l->value();
    pg.top = tp->value();
    pg.right = r->value();
    pg.bottom = b->value();
    setPage(pg);
}

// Cleans up a copy, so the unused bands remain on the canvas after saving. Both conditions have to
// hold: an empty band with a height is kept as spacing, and a band of height 0 that has objects is
// kept for them.
bool TF_ReportDesigner::save()
{
    // Bands left at no height and without objects are not kept.
    ReportTemplate out = t_;
    std::erase_if(out.bands, [](const ReportBand& b) { return b.height <= 0 && b.objects.empty(); });
    // On failure modified_ stays set, so closing the dialog still asks.
    if (!ReportStore::save(out, path_)) return false;
    modified_ = false;
    StatusLabel->setText(QStringLiteral("已保存：") + path_);
    return true;
}

bool TF_ReportDesigner::saveAs(const QString& path)
{
    // save() writes to path_, so the new path is put in first and taken back on failure. After a
    // success, later saves go to the new file.
    const QString old = path_;
    path_ = path;
    if (save()) return true;
    path_ = old;
    return false;
}

void TF_ReportDesigner::keyPressEvent(QKeyEvent* e)
{
    ReportObject* o = Canvas->selected();
    if (o && (e->key() == Qt::Key_Delete)) {
        deleteSelected();
        return;
    }
    // Arrow keys count only with the focus on the canvas; in the fields they belong to the cursor
    // and the spin boxes.
    if (o && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) &&
        Canvas->hasFocus()) {
        const bool size = e->modifiers() & Qt::ShiftModifier;
        const double d = 1.0;
        // The reference picks the one value to change: Left and Right act on x, Up and Down on y,
        // and with Shift on the width and height. Each press is 1 mm without snapping, so 2.5
        // becomes 3.5, and the value stops at 0.
        double& a = (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) ? (size ? o->w : o->x) : (size ? o->h : o->y);
        a = std::max(0.0, a + ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Up) ? -d : d));
        Canvas->update();
        markChanged();
        loadProperties();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Escape, the window's close button and the close action all end up here, so the question about
// saving has its one place.
void TF_ReportDesigner::reject()
{
    if (modified_ && messages().question(QStringLiteral("模板已修改，是否保存？"))) save();
    QDialog::reject();
}
