/*
 * Makes a chart panel through the maker function of the charts module, or a panel showing the
 * error text when that function cannot be had; one module object serves both makeChartPanel() and
 * loaded().
 */
#include "ChartPanel.h"

#include "core/SystemLibrary.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ChartModule {

namespace {

SystemLibrary::Module& shared()
{
    // Built at the first call and then kept for the whole process, so later panels use the same
    // module.
    static SystemLibrary::Module m(kFileName, kWhat, {kMakerName});
    return m;
}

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

bool loaded() { return shared().opened(); }

ChartPanel* makeMissingPanel(const QString& reason, QWidget* parent) { return new MissingPanel(reason, parent); }

}  // namespace ChartModule

ChartPanel* makeChartPanel(const QString& title, QWidget* parent)
{
    QString error;
    void* const* f = ChartModule::shared().functions(&error);
    if (!f) return ChartModule::makeMissingPanel(error, parent);
    // Index 0 is kMakerName, the one name listed in shared(); names added there must keep this
    // order.
    return reinterpret_cast<ChartModule::Maker>(f[0])(title, parent);
}
