#pragma once
// The hidden debug log window of the run: TDebuglog writes lines into a memo
// or list box, TDebugLogFile appends lines to a file, TBaseDebug is the
// window. Alt+O shows and hides it, Alt+P switches the saving of its text to
// DebugLog/ at the end of the run. The two keys are shortcuts of this
// program only (while one of its windows is active), not system-wide keys.

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QGroupBox;
class QPlainTextEdit;
class QShortcut;
class QSlider;
class QWidget;

class TDebugLogFile {
public:
    // folder ends with a separator; throws std::runtime_error
    // "错误的路径，日志类对象不能被创建" when it cannot be made.
    explicit TDebugLogFile(const QString& folder);
    ~TDebugLogFile();
    void WriteLine(const QString& line);
    QString fileName() const { return file_.fileName(); }

private:
    QFile file_;
};

class TDebuglog {
public:
    // container: a QPlainTextEdit or a QListWidget.
    explicit TDebuglog(QWidget* container, const QString& folder = QString());
    virtual ~TDebuglog();
    int MaxLines = 3000;
    bool timePrefix = true;
    bool separator = true;
    std::function<void(const QString&)> onLog;

    // Appends the line; clears the container first... see the .cpp. Throws
    // std::runtime_error "默认容器错误:" + class name for another container.
    virtual int AddLine(const QString& line);
    int Log(const QString& line);

private:
    QPointer<QWidget> container_;
    std::unique_ptr<TDebugLogFile> file_;
};

class TBaseDebug : public QObject {
    Q_OBJECT
public:
    TBaseDebug();
    ~TBaseDebug() override;

    // The window and its text box are made when first asked for (shown
    // by Alt+O, read by a test); until then the lines wait in a list.
    QWidget* window();
    QPlainTextEdit* memo();
    bool autoSave() const { return autoSave_; }
    TDebuglog& log();

    void LogValue(const QString& value);
    // The two keys, on the windows of this program (host: its main window).
    void RegisterHotKeys(QWidget* host);
    void UnregisterHotKeys();
    void toggleWindow();
    void toggleAutoSave();
    // The memo's text as DebugLog/<yyyymmddhhnnss><ending>; throws
    // std::runtime_error "保存Debug日志失败". Returns the file's path.
    QString SaveLog(const QString& ending);

private:
    void build();
    QString text() const;

    QWidget* window_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QGroupBox* group_ = nullptr;
    QSlider* track_ = nullptr;
    std::unique_ptr<TDebuglog> log_;
    // The lines logged before the window was made, with their time prefix.
    QStringList pending_;
    int pendingBlocks_ = 0;
    QPointer<QShortcut> hotOpen_, hotAuto_;
    QPointer<QWidget> host_;
    bool autoSave_ = false;
};

// The debug window of the run (null when none was made).
TBaseDebug* baseDebug();
