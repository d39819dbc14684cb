#pragma once
// The hub frames of the main window's first tab: purchase, sales, stock,
// money, settings, members, report centre and repairs. Each holds picture
// buttons (RzPanel1, with the arrows of the hub's order of work between
// them) and links (RzPanel2) that run commands of the screen registry; the
// frames hold no data. The buttons sit on a grid of cells that scales with
// the panel, so a hub stays whole at any size the main window gives it.

#include <QDialog>
#include <QFrame>
#include <QString>
#include <vector>

class ConnectorPanel;
class PictureButton;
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

    bool hasLinks() const { return !links_.empty(); }
    // The width the link panel needs to show every link within `height`.
    int linksWidth(int height) const;
    // The height the link panel needs, at most `height`.
    int linksHeight(int height) const;
    // Places the link panel's links within its current size.
    void arrangeLinks();
    // Places the buttons within the button panel's current size.
    virtual void arrangeButtons();

protected:
    // A picture button on cell (col, row) of the button grid; cells may be
    // halves, so that a shorter row or column stands centred.
    PictureButton* addButton(const QString& name, const QString& face, const QString& hint, const QString& commandId,
                             double row, double col, int variant = 0);
    QToolButton* addLink(const QString& name, const QString& caption, const QString& commandId, int variant = 0);
    // An arrow of the order of work from one button to another.
    void flow(const char* from, const char* to);
    // A control without a face that answers to a name stored in Often.
    void addHidden(const QString& name, const QString& commandId);
    void finish();
    bool eventFilter(QObject* o, QEvent* e) override;

    struct Cell {
        QWidget* button;
        double row, col;
    };
    std::vector<Cell> cells_;
    std::vector<QToolButton*> links_;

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
    // The four groups of links flow into as many columns as the panel holds.
    void arrangeButtons() override;

private:
    struct Group {
        QWidget* heading;
        std::vector<QToolButton*> links;
    };
    std::vector<Group> groups_;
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
