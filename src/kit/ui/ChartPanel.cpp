#include "ChartPanel.h"

#include "core/SystemLibrary.h"

#include <QLabel>
#include <QMutex>
#include <QVBoxLayout>

#include <atomic>

namespace ChartModule {

namespace {

std::atomic<bool> opened{false};

// Keeps the reason it was given and shows nothing else.
class MissingPanel : public ChartPanel {
public:
    MissingPanel(const QString& reason, QWidget* parent) : ChartPanel(parent)
    {
        auto* l = new QVBoxLayout(this);
        auto* text = new QLabel(reason, this);
        text->setObjectName(QStringLiteral("ChartMissing"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        l->addWidget(text);
    }
    void setTitle(const QString&) override {}
    void showBars(const std::vector<ChartItem>&) override {}
    void showLine(const std::vector<ChartItem>&, const QColor&) override {}
    void showPie(const std::vector<ChartItem>&) override {}
};

}  // namespace

Maker load(const QStringList& folders, QString* error)
{
    const char* const names[] = {kMakerName};
    void* address = nullptr;
    QString reason;
    if (SystemLibrary::loadModule(kFileName, folders, names, &address, 1, &reason)) {
        opened = true;
        return reinterpret_cast<Maker>(address);
    }
    if (error) *error = QStringLiteral("无法加载图表组件：%1").arg(reason);
    return nullptr;
}

bool loaded() { return opened; }

ChartPanel* makeMissingPanel(const QString& reason, QWidget* parent) { return new MissingPanel(reason, parent); }

}  // namespace ChartModule

ChartPanel* makeChartPanel(const QString& title, QWidget* parent)
{
    static QMutex mutex;
    static ChartModule::Maker maker = nullptr;
    QString error;
    {
        QMutexLocker lock(&mutex);
        // A failed load is tried again at the next chart.
        if (!maker) maker = ChartModule::load(SystemLibrary::moduleFolders(), &error);
    }
    if (!maker) return ChartModule::makeMissingPanel(error, parent);
    return maker(title, parent);
}
