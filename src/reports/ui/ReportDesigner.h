#pragma once
// The report designer: the template's bands and objects on a canvas with a
// 1 mm grid; add, move, resize and delete objects; a property panel;
// pickers of the variables and columns the document's printing hands over;
// band heights, page setup, save and save as. It has no preview command.

#include "reports/ReportTemplate.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolBar;
class QToolButton;

// The canvas: bands one under the other, each under a caption strip.
class ReportCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReportCanvas(ReportTemplate& t, QWidget* parent = nullptr);
    static constexpr int kCaption = 18;  // pixels of a band's caption strip

    double pxPerMm() const { return k_; }
    void setPxPerMm(double k);
    // The object's box in canvas pixels (empty when there is none).
    QRect objectRect(const QString& name) const;
    // The band under a canvas point and the point's millimetres in it.
    int bandAt(const QPoint& p, QPointF* mm = nullptr) const;
    int bandTop(int band) const;  // pixels of the band's body

    int selectedBand = 0;
    int selectedObject = -1;  // index in the selected band, -1 = the band itself
    ReportObject* selected();
    void relayout();

signals:
    void selectionChanged();
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ReportTemplate& t_;
    double k_ = 4.0;
    enum class Drag { None, Move, Resize } drag_ = Drag::None;
    QPointF dragStartMm_;
    ReportObject dragOrigin_;
};

class TF_ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // kind: the document kind (for the pickers); path: the template file.
    TF_ReportDesigner(const QString& kind, const QString& path, QWidget* parent = nullptr);

    QToolBar* ToolBar1 = nullptr;
    ReportCanvas* Canvas = nullptr;
    QListWidget* VarList = nullptr;
    QListWidget* FieldList = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edText = nullptr;
    QDoubleSpinBox* edX = nullptr;
    QDoubleSpinBox* edY = nullptr;
    QDoubleSpinBox* edW = nullptr;
    QDoubleSpinBox* edH = nullptr;
    QDoubleSpinBox* edSize = nullptr;
    QCheckBox* cbBold = nullptr;
    QCheckBox* cbFrame = nullptr;
    QComboBox* cbAlign = nullptr;
    QDoubleSpinBox* edBandHeight = nullptr;
    QLabel* StatusLabel = nullptr;

    ReportTemplate& reportTemplate() { return t_; }
    const QString& path() const { return path_; }
    bool modified() const { return modified_; }

    // Selects the first object whose text or name holds `what`.
    bool selectObject(const QString& what);
    void addObject(ReportObject::Kind kind);
    void deleteSelected();
    void insertToken(const QString& token);
    void setPage(const ReportPageSetup& page);
    bool save();
    bool saveAs(const QString& path);

    // Closing asks to save a changed template.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void loadProperties();
    void storeProperties();
    void pageSetupClicked();
    void markChanged();

    QString kind_;
    QString path_;
    ReportTemplate t_;
    bool modified_ = false;
    bool loading_ = false;
};
