/*
 * Collects the run's log lines and shows or saves them on demand. Until the window is built,
 * LogValue keeps stamped lines in a list; build() moves them into the text box and creates the
 * TDebuglog that takes over. Both stores follow the same line limit, and text() reads whichever is
 * in use, so saving works without the window ever being opened.
 */
#include "DebugLog.h"

#include "core/AppPaths.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSlider>
#include <QTextStream>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
TBaseDebug* g_debug = nullptr;
QString now(const char* format) { return QDateTime::currentDateTime().toString(QLatin1String(format)); }
}  // namespace

TBaseDebug* baseDebug() { return g_debug; }

TDebugLogFile::TDebugLogFile(const QString& folder)
{
    if (!QDir().mkpath(folder)) throw std::runtime_error("错误的路径，日志类对象不能被创建");
    file_.setFileName(QDir(folder).filePath(now("yyyyMMddhhmmss") + QStringLiteral(".log")));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("错误的路径，日志类对象不能被创建");
}

TDebugLogFile::~TDebugLogFile() { file_.close(); }

void TDebugLogFile::WriteLine(const QString& line)
{
    if (!file_.isOpen()) return;
    file_.write((line + QLatin1Char('\n')).toUtf8());
    // Flushed per line, so lines already written don't wait in the buffer if the program dies.
    file_.flush();
}

TDebuglog::TDebuglog(QWidget* container, const QString& folder) : container_(container)
{
    if (!folder.isEmpty()) file_ = std::make_unique<TDebugLogFile>(folder);
}

TDebuglog::~TDebuglog() = default;

// Returns the index the line got, even when reaching MaxLines then empties the container. With
// 3000, the line at index 3000 clears the box, itself included. In a text box the count is of text
// blocks, so a line with a break counts as two.
int TDebuglog::AddLine(const QString& line)
{
    int index = 0;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(container_.data())) {
        memo->appendPlainText(line);
        index = memo->document()->blockCount() - 1;
        if (index >= MaxLines) memo->clear();
    } else if (auto* list = qobject_cast<QListWidget*>(container_.data())) {
        list->addItem(line);
        index = list->count() - 1;
        if (index >= MaxLines) list->clear();
    } else {
        // The guarded pointer turns null when the widget is destroyed, so a late call reports
        // "nil" instead of touching freed memory.
        const QString name = container_ ? QString::fromLatin1(container_->metaObject()->className()) : QStringLiteral("nil");
        throw std::runtime_error((QStringLiteral("默认容器错误:") + name).toStdString());
    }
    return index;
}

int TDebuglog::Log(const QString& text)
{
    QString line = text;
    if (timePrefix) line = now("yyyy-MM-dd hh:mm:ss") + QLatin1Char(' ') + line;
    if (separator) line += QLatin1Char('\n') + QString(63, QLatin1Char('='));
    // The container comes first: if AddLine throws, neither the file nor onLog gets the line.
    const int index = AddLine(line);
    if (file_) file_->WriteLine(line);
    if (onLog) onLog(line);
    return index;
}

namespace {
constexpr int kDebugMaxLines = 10000;
}  // namespace

TBaseDebug::TBaseDebug()
{
    g_debug = this;
    LogValue(QStringLiteral("程序启动..."));
    LogValue(QStringLiteral("程序标题(%1)").arg(QApplication::applicationName()));
    LogValue(QStringLiteral("程序名(%1)").arg(QApplication::applicationFilePath()));
}

void TBaseDebug::build()
{
    if (window_) return;
    window_ = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window_->setObjectName(QStringLiteral("BaseDebugForm"));
    window_->setWindowTitle(QStringLiteral("调试信息"));
    window_->resize(430, 300);
    memo_ = new QPlainTextEdit(window_);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    group_ = new QGroupBox(QStringLiteral("透明度"), window_);
    group_->setFixedHeight(40);
    track_ = new QSlider(Qt::Horizontal, group_);
    // The lower end of 50 is about 20% opacity, so the window cannot be made to vanish entirely.
    track_->setRange(50, 255);
    track_->setTickPosition(QSlider::NoTicks);
    (new QVBoxLayout(group_))->addWidget(track_);
    auto* lay = new QVBoxLayout(window_);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(memo_, 1);
    lay->addWidget(group_);
    connect(track_, &QSlider::valueChanged, window_, [this](int v) { window_->setWindowOpacity(v / 255.0); });
    track_->setValue(200);
    window_->setWindowOpacity(200 / 255.0);

    // Must come before log_ exists, because LogValue switches to log_ as soon as it is set. The
    // waiting lines already carry their time prefix, so they are put in as plain text.
    if (!pending_.isEmpty()) memo_->setPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
    log_ = std::make_unique<TDebuglog>(memo_);
    // Waiting lines have no separator either, so both parts of the log look alike.
    log_->separator = false;
    log_->MaxLines = kDebugMaxLines;
}

QWidget* TBaseDebug::window()
{
    build();
    return window_;
}

QPlainTextEdit* TBaseDebug::memo()
{
    build();
    return memo_;
}

TDebuglog& TBaseDebug::log()
{
    build();
    return *log_;
}

QString TBaseDebug::text() const { return memo_ ? memo_->toPlainText() : pending_.join(QLatin1Char('\n')); }

TBaseDebug::~TBaseDebug()
{
    // Logged before the save below so that the end time is in the saved file.
    LogValue(QStringLiteral("程序结束时间(%1)").arg(now("yyyy-MM-dd hh:mm:ss")));
    UnregisterHotKeys();
    if (autoSave_) {
        try {
            SaveLog(QStringLiteral("LogFile.log"));
        } catch (...) {
        }
    }
    log_.reset();
    // The text box, group and slider are children of the window and go with it.
    delete window_;
    if (g_debug == this) g_debug = nullptr;
}

void TBaseDebug::LogValue(const QString& value)
{
    if (log_) {
        log_->Log(value);
        return;
    }
    // As the text box keeps them: emptied once it holds the most lines.
    pending_ << now("yyyy-MM-dd hh:mm:ss") + QLatin1Char(' ') + value;
    // Counts as the text box would: a value with one line break adds 2. The list is emptied at
    // 10001 blocks, matching AddLine's index test.
    pendingBlocks_ += int(value.count(QLatin1Char('\n'))) + 1;
    if (pendingBlocks_ - 1 >= kDebugMaxLines) {
        pending_.clear();
        pendingBlocks_ = 0;
    }
}

void TBaseDebug::RegisterHotKeys(QWidget* host)
{
    // Drops the earlier pair first; two shortcuts on the same key would be ambiguous and neither
    // would fire activated.
    UnregisterHotKeys();
    if (!host) return;
    host_ = host;
    hotOpen_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), host);
    hotOpen_->setContext(Qt::ApplicationShortcut);
    connect(hotOpen_, &QShortcut::activated, this, &TBaseDebug::toggleWindow);
    hotAuto_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), host);
    hotAuto_->setContext(Qt::ApplicationShortcut);
    connect(hotAuto_, &QShortcut::activated, this, &TBaseDebug::toggleAutoSave);
}

void TBaseDebug::UnregisterHotKeys()
{
    // The host owns the shortcuts and may have deleted them already; the guarded pointers are then
    // null and deleting them does nothing.
    delete hotOpen_.data();
    delete hotAuto_.data();
}

void TBaseDebug::toggleWindow()
{
    build();
    window_->setVisible(!window_->isVisible());
    // Hands the focus back to the main window, so typing goes on there while the log stays on top.
    if (host_) host_->activateWindow();
}

void TBaseDebug::toggleAutoSave()
{
    autoSave_ = !autoSave_;
    LogValue(QStringLiteral("当前自动保存的状态改为： "));
    LogValue(autoSave_ ? QStringLiteral("True") : QStringLiteral("False"));
}

// The ending follows the time stamp directly: "LogFile.log" at 09:45:00 on 31 January 2024 gives
// 20240131094500LogFile.log.
QString TBaseDebug::SaveLog(const QString& ending)
{
    const QString folder = AppPaths::file(QStringLiteral("DebugLog"));
    if (!QDir().mkpath(folder)) throw std::runtime_error("保存Debug日志失败");
    QFile f(QDir(folder).filePath(now("yyyyMMddhhmmss") + ending));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("保存Debug日志失败");
    if (f.write(text().toUtf8()) < 0) throw std::runtime_error("保存Debug日志失败");
    return f.fileName();
}
