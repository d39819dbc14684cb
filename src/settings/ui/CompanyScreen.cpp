/*
 * Edits the shop's own record of six text fields and a logo. The constructor loads the record
 * through Company::load, and save() writes it back whole. Between the two the logo lives in
 * picture_ as JPEG bytes, which openPicture and deletePicture change and showPicture only draws.
 * Nothing reaches the database before save(), so leaving with Esc drops a changed picture as well.
 */
#include "CompanyScreen.h"

#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ShellLook.h"
#include "settings/Company.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TF_Company::TF_Company(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Company"));
    setWindowTitle(S("本单位基本信息"));
    // The addresses of the members let one loop create all six boxes. The four arrays are matched
    // by index: entry 2, for example, ties AdvEdit3 to C_PostalCode and its label.
    QLineEdit** boxes[] = {&AdvEdit1, &AdvEdit2, &AdvEdit3, &AdvEdit4, &AdvEdit5, &AdvEdit6};
    const char* names[] = {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5", "AdvEdit6"};
    const char* columns[] = {"C_Name", "C_Address", "C_PostalCode", "C_Tel", "C_Fax", "C_Net"};
    const char* labels[] = {"单位名称：", "单位地址：", "邮政编码：", "联系电话：", "传真号码：", "网    址："};
    auto* form = new QFormLayout;
    for (int i = 0; i < 6; ++i) {
        *boxes[i] = makeEdit(this, names[i]);
        limitToColumn(*boxes[i], db_, S("Company"), S(columns[i]));
        form->addRow(S(labels[i]), *boxes[i]);
    }
    GroupBox1 = new QGroupBox(S("企业标识(鼠标右键操作)"), this);
    GroupBox1->setObjectName(S("GroupBox1"));
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(S("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(200, 120);
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    // QLabel has no double click signal, so eventFilter watches for the event.
    Image1->installEventFilter(this);
    auto* g = new QVBoxLayout(GroupBox1);
    g->addWidget(Image1);
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(S("打开图片"));
    N1->setObjectName(S("N1"));
    N2 = PopupMenu1->addAction(S("删除图片"));
    N2->setObjectName(S("N2"));
    connect(N1, &QAction::triggered, this, &TF_Company::chooseFile);
    connect(N2, &QAction::triggered, this, &TF_Company::deletePicture);
    connect(Image1, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Image1->mapToGlobal(p)); });

    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(GroupBox1, 1);
    lay->addLayout(buttons);
    resize(420, 440);
    connect(Button1, &QPushButton::clicked, this, &TF_Company::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    makeShortcut(this, QKeySequence(Qt::Key_F5), [this] { save(); });
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6}, Button1, this);

    const Company::Record r = Company::load(db_);
    AdvEdit1->setText(r.C_Name);
    AdvEdit2->setText(r.C_Address);
    AdvEdit3->setText(r.C_PostalCode);
    AdvEdit4->setText(r.C_Tel);
    AdvEdit5->setText(r.C_Fax);
    AdvEdit6->setText(r.C_Net);
    picture_ = r.C_Image;
    // The label may still get another size when the layout runs; resizeEvent draws the picture
    // again.
    showPicture();
}

bool TF_Company::eventFilter(QObject* o, QEvent* e)
{
    if (o == Image1 && e->type() == QEvent::MouseButtonDblClick) {
        chooseFile();
        // True ends the handling of the event here; everything else goes on to QDialog.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TF_Company::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    showPicture();
}

// Decodes picture_ anew on each call instead of scaling the pixmap shown, so repeated resizing
// does not blur the logo. Empty or undecodable bytes give a null image and an empty label.
void TF_Company::showPicture()
{
    QImage img;
    if (!picture_.isEmpty()) img.loadFromData(picture_, "JPG");
    if (img.isNull()) {
        Image1->setPixmap(QPixmap());
        return;
    }
    // The picture is fitted into the label with its proportions kept: 400 by 200 in a label of 200
    // by 120 becomes 200 by 100. The limit of 2000 keeps a very large label from asking for a huge
    // pixmap.
    const QSize box = Image1->size().boundedTo(QSize(2000, 2000));
    Image1->setPixmap(QPixmap::fromImage(img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TF_Company::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, S("打开图片"), QString(),
                                                      S("图片文件 (*.jpg *.jpeg *.bmp);;所有文件 (*)"));
    if (path.isEmpty()) return;
    openPicture(path);
}

bool TF_Company::openPicture(const QString& path)
{
    QFile f(path);
    QByteArray bytes;
    // A file that cannot be opened leaves bytes empty, fails both format tests below and ends in
    // the same message as a wrong format.
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    QImage img;
    QByteArray jpeg;
    // The leading bytes alone do not decide; the image must also decode. The file's own bytes are
    // then kept, since encoding them again would lose quality.
    if (Company::isJpeg(bytes) && img.loadFromData(bytes, "JPG")) {
        jpeg = bytes;
    } else if (bytes.startsWith("BM") && img.loadFromData(bytes, "BMP")) {
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        // A failed conversion may leave part of a file in the buffer; clearing it leads to the
        // refusal below.
        if (!img.save(&buf, "JPG")) jpeg.clear();
    }
    if (jpeg.isEmpty()) {
        messages().error(S("无法打开图片：只能使用JPEG或BMP格式的图片文件。"));
        return false;
    }
    // Set only once valid JPEG bytes exist, so a refused file leaves the former picture in place.
    picture_ = jpeg;
    showPicture();
    return true;
}

void TF_Company::deletePicture()
{
    picture_.clear();
    showPicture();
}

void TF_Company::save()
{
    Company::Record r;
    r.C_Name = AdvEdit1->text();
    r.C_Address = AdvEdit2->text();
    r.C_PostalCode = AdvEdit3->text();
    r.C_Tel = AdvEdit4->text();
    r.C_Fax = AdvEdit5->text();
    r.C_Net = AdvEdit6->text();
    r.C_Image = picture_;
    try {
        WaitCursor wait;
        Company::save(db_, r);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        // The dialog stays open with the fields and the picture, so the user can try again.
        return;
    }
    messages().info(S("保存成功！"));
    accept();
}
