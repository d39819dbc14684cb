#pragma once
// The hub frames of the main window's first tab: purchase, sales, stock,
// money, settings, members, report centre and repairs. Each holds picture
// buttons (RzPanel1) and links (RzPanel2) that run commands of the screen
// registry; the frames hold no data.

#include <QDialog>
#include <QFrame>
#include <QString>

class QAbstractButton;
class QPushButton;
class QToolButton;

class HubFrame : public QFrame {
    Q_OBJECT
public:
    // hubKey: the key of table Often under which its controls are found
    // (empty for the frames whose controls are never recorded).
    HubFrame(const QString& hubKey, const QString& objectName, QWidget* parent);
    const QString& hubKey() const { return hubKey_; }

    QWidget* RzPanel1;  // the buttons
    QWidget* RzPanel2;  // the links

    // The control of that name (button or link), or null.
    QAbstractButton* control(const QString& name) const;

protected:
    QToolButton* addButton(const QString& name, const QString& face, const QString& hint, const QString& commandId,
                           int row, int col, int variant = 0);
    QToolButton* addLink(const QString& name, const QString& caption, const QString& commandId, int variant = 0);
    // A control without a face that answers to a name stored in Often.
    void addHidden(const QString& name, const QString& commandId);
    void finish();

private:
    QString hubKey_;
};

class TF_Purchase : public HubFrame {
    Q_OBJECT
public:
    explicit TF_Purchase(QWidget* parent);
};

class TF_Sale : public HubFrame {
    Q_OBJECT
public:
    explicit TF_Sale(QWidget* parent);
};

class TF_KC : public HubFrame {
    Q_OBJECT
public:
    explicit TF_KC(QWidget* parent);
};

class TF_Money : public HubFrame {
    Q_OBJECT
public:
    explicit TF_Money(QWidget* parent);
};

class TF_Setup : public HubFrame {
    Q_OBJECT
public:
    explicit TF_Setup(QWidget* parent);
};

class TF_hygl : public HubFrame {
    Q_OBJECT
public:
    explicit TF_hygl(QWidget* parent);
};

class TF_ReportBB : public HubFrame {
    Q_OBJECT
public:
    explicit TF_ReportBB(QWidget* parent);
};

class TF_wx : public HubFrame {
    Q_OBJECT
public:
    explicit TF_wx(QWidget* parent);
};

// The settings hub "其它设置": eighteen buttons, every screen modal.
class TF_Set_Other : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Other(QWidget* parent = nullptr);
    QPushButton* button(int n) const;  // Button1 .. Button18
};
