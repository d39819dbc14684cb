#pragma once
// The shop's own data and logo, "本单位基本信息".

#include "db/DbConnection.h"

#include <QByteArray>
#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TF_Company : public QDialog {
    Q_OBJECT
public:
    explicit TF_Company(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;  // 单位名称
    QLineEdit* AdvEdit2 = nullptr;  // 单位地址
    QLineEdit* AdvEdit3 = nullptr;  // 邮政编码
    QLineEdit* AdvEdit4 = nullptr;  // 联系电话
    QLineEdit* AdvEdit5 = nullptr;  // 传真号码
    QLineEdit* AdvEdit6 = nullptr;  // 网址
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;  // 打开图片
    QAction* N2 = nullptr;  // 删除图片
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 退出(Esc)

    // The JPEG bytes shown; empty for no picture.
    const QByteArray& picture() const { return picture_; }
    // A JPEG file is taken as it is, a bitmap converted to JPEG; any other
    // file is refused with a message and the picture stays. False then.
    bool openPicture(const QString& path);
    void deletePicture();
    void save();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void chooseFile();
    void showPicture();
    DbConnection& db_;
    QByteArray picture_;
};
