#include "Pictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>
#include <condition_variable>
#include <optional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Pictures {

namespace {

// Command -> icon name. The hub buttons, the top bar and the navigation
// column; links carry a bullet instead of a picture.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> t = {
        // Top bar.
        {QStringLiteral("Setup.AdvShapeButton4"), QStringLiteral("x-office-address-book")},
        {QStringLiteral("Form1.AdvShapeButton3"), QStringLiteral("package-x-generic")},
        {QStringLiteral("Form1.AdvShapeButton4"), QStringLiteral("x-office-presentation")},
        {QStringLiteral("Form1.AdvShapeButton6"), QStringLiteral("appointment-soon")},
        {QStringLiteral("Form1.AdvShapeButton7"), QStringLiteral("system-users")},
        {QStringLiteral("menu.SMS"), QStringLiteral("mail-send")},
        {QStringLiteral("Form1.AdvPOS"), QStringLiteral("computer")},
        {QStringLiteral("Form1.Web"), QStringLiteral("web-browser")},
        {QStringLiteral("Form1.Close"), QStringLiteral("application-exit")},
        // Navigation column.
        {QStringLiteral("nav.Purchase"), QStringLiteral("emblem-downloads")},
        {QStringLiteral("nav.Sale"), QStringLiteral("document-send")},
        {QStringLiteral("nav.KC"), QStringLiteral("package-x-generic")},
        {QStringLiteral("nav.Money"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("nav.Setup"), QStringLiteral("preferences-system")},
        {QStringLiteral("nav.Report"), QStringLiteral("x-office-presentation")},
        {QStringLiteral("nav.Member"), QStringLiteral("contact-new")},
        {QStringLiteral("nav.WX"), QStringLiteral("applications-engineering")},
        {QStringLiteral("nav.Often"), QStringLiteral("starred")},
        // Purchase hub.
        {QStringLiteral("Purchase.AdvShapeButton9"), QStringLiteral("document-new")},
        {QStringLiteral("Purchase.AdvShapeButton1"), QStringLiteral("emblem-downloads")},
        {QStringLiteral("Purchase.AdvShapeButton2"), QStringLiteral("edit-undo")},
        {QStringLiteral("Purchase.AdvShapeButton3"), QStringLiteral("system-search")},
        {QStringLiteral("Purchase.AdvShapeButton4"), QStringLiteral("accessories-calculator")},
        // Sales hub.
        {QStringLiteral("Sale.AdvShapeButton11"), QStringLiteral("document-new")},
        {QStringLiteral("Sale.AdvShapeButton1"), QStringLiteral("document-send")},
        {QStringLiteral("Sale.AdvShapeButton2"), QStringLiteral("edit-undo")},
        {QStringLiteral("Sale.AdvShapeButton5"), QStringLiteral("view-refresh")},
        {QStringLiteral("Sale.AdvShapeButton3"), QStringLiteral("system-search")},
        {QStringLiteral("Sale.AdvShapeButton4"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("Sale.AdvShapeButton7"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("menu.khjh"), QStringLiteral("mail-forward")},
        {QStringLiteral("menu.fcwx"), QStringLiteral("applications-engineering")},
        // Stock hub.
        {QStringLiteral("KC.AdvShapeButton1"), QStringLiteral("mail-send-receive")},
        {QStringLiteral("KC.AdvShapeButton2"), QStringLiteral("edit-delete")},
        {QStringLiteral("KC.AdvShapeButton3"), QStringLiteral("list-add")},
        {QStringLiteral("KC.AdvShapeButton4"), QStringLiteral("accessories-text-editor")},
        {QStringLiteral("KC.AdvShapeButton5"), QStringLiteral("edit-cut")},
        {QStringLiteral("KC.AdvShapeButton6"), QStringLiteral("insert-object")},
        // Money hub.
        {QStringLiteral("Money1.AdvShapeButton1"), QStringLiteral("list-remove")},
        {QStringLiteral("Money1.AdvShapeButton2"), QStringLiteral("list-add")},
        {QStringLiteral("Money1.AdvShapeButton3"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("Money1.AdvShapeButton4"), QStringLiteral("x-office-presentation")},
        // Settings hub.
        {QStringLiteral("Setup.AdvShapeButton1"), QStringLiteral("emblem-package")},
        {QStringLiteral("Setup.AdvShapeButton2"), QStringLiteral("avatar-default")},
        {QStringLiteral("Setup.AdvShapeButton3"), QStringLiteral("network-workgroup")},
        {QStringLiteral("Setup.AdvShapeButton5"), QStringLiteral("user-home")},
        {QStringLiteral("Setup.AdvShapeButton6"), QStringLiteral("system-users")},
        {QStringLiteral("Setup.AdvShapeButton7"), QStringLiteral("dialog-password")},
        {QStringLiteral("Setup.AdvShapeButton8"), QStringLiteral("preferences-system")},
        {QStringLiteral("Setup.AdvShapeButton11"), QStringLiteral("printer")},
        {QStringLiteral("menu.PartBegin"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("menu.Set_Parameter"), QStringLiteral("preferences-other")},
        {QStringLiteral("menu.Bf"), QStringLiteral("document-save")},
        {QStringLiteral("menu.Restore"), QStringLiteral("document-revert")},
        {QStringLiteral("menu.Report"), QStringLiteral("document-page-setup")},
        {QStringLiteral("menu.Set_Settlement"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("menu.Log"), QStringLiteral("text-x-generic")},
        // Members hub.
        {QStringLiteral("Member.Button1"), QStringLiteral("contact-new")},
        {QStringLiteral("Member.Button2"), QStringLiteral("preferences-desktop-theme")},
        {QStringLiteral("Member.Button3"), QStringLiteral("security-high")},
        {QStringLiteral("Member.Button4"), QStringLiteral("trophy-gold")},
        {QStringLiteral("Member.Button5"), QStringLiteral("starred")},
        {QStringLiteral("Member.Button6"), QStringLiteral("media-removable")},
        // Repairs hub.
        {QStringLiteral("WX.AdvPanel1"), QStringLiteral("document-new")},
        {QStringLiteral("WX.AdvPanel2"), QStringLiteral("applications-engineering")},
        {QStringLiteral("WX.AdvPanel3"), QStringLiteral("system-search")},
        {QStringLiteral("WX.AdvPanel4"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("WX.AdvSmoothLabel110"), QStringLiteral("edit-find")},
        // Bullet of the links.
        {QStringLiteral("link.bullet"), QStringLiteral("go-next")},
    };
    return t;
}

QStringList themeDirs()
{
    QStringList dirs;
    for (const QString& base : QIcon::themeSearchPaths()) dirs << base;
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dirs << base + QStringLiteral("/icons");
    dirs << QStringLiteral("/usr/share/icons");
    dirs.removeDuplicates();
    QStringList out;
    for (const QString& d : dirs) {
        const QString theme = d + QLatin1Char('/') + themeName();
        if (QFile::exists(theme + QStringLiteral("/index.theme"))) out << theme;
    }
    return out;
}

// A theme picture as read from its file, in the form a picture is drawn
// from, and scaled to the size a button shows it at when the file is larger.
struct ReadPicture {
    QImage file;
    QImage scaled;  // null when the file's own size is shown
};

QImage readFile(const QString& file)
{
    // The theme's pictures are PNG files: read as such, no image plugin is
    // asked.
    const QImage img = QImageReader(file, "png").read();
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage scaledDown(const QImage& img, const QSize& size)
{
    if (img.width() <= size.width() && img.height() <= size.height()) return {};
    return img.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString scaledKey(const QString& file, const QSize& size)
{
    return file + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
}

// The pictures read ahead on their own thread: each file and size the thread
// is to read, until it has read it; the painting thread waits for one it
// needs that is not read yet, and takes it.
class ReadingAhead {
public:
    ~ReadingAhead() { finish(); }

    void start(std::vector<std::pair<QString, QSize>> wanted)
    {
        finish();
        {
            const std::lock_guard<std::mutex> hold(lock_);
            for (const auto& w : wanted) pending_.emplace(scaledKey(w.first, w.second), std::nullopt);
        }
        reader_ = std::thread([this, wanted = std::move(wanted)] {
            for (const auto& [file, size] : wanted) {
                ReadPicture read;
                read.file = readFile(file);
                if (!read.file.isNull()) read.scaled = scaledDown(read.file, size);
                const std::lock_guard<std::mutex> hold(lock_);
                auto it = pending_.find(scaledKey(file, size));
                if (it != pending_.end()) it->second = std::move(read);
                done_.notify_all();
            }
        });
    }

    // The picture of that file and size when it was to be read ahead (waiting
    // for it if need be), taken out of this store; nothing otherwise.
    std::optional<ReadPicture> take(const QString& file, const QSize& size)
    {
        std::unique_lock<std::mutex> hold(lock_);
        auto it = pending_.find(scaledKey(file, size));
        if (it == pending_.end()) return std::nullopt;
        done_.wait(hold, [&] { return it->second.has_value(); });
        std::optional<ReadPicture> out = std::move(it->second);
        pending_.erase(it);
        return out;
    }

private:
    void finish()
    {
        if (reader_.joinable()) reader_.join();
        pending_.clear();
    }

    std::mutex lock_;
    std::condition_variable done_;
    std::map<QString, std::optional<ReadPicture>> pending_;
    std::thread reader_;
};

ReadingAhead& readingAhead()
{
    static ReadingAhead r;
    return r;
}

// A theme icon that knows its files by size and reads one only when a
// button paints it at a size (a plain QIcon::addFile opens every file to
// learn its format).
class ThemeIconEngine : public QIconEngine {
public:
    void add(const QString& file, const QSize& size) { files_.push_back({size, file}); }
    bool empty() const { return files_.empty(); }
    // The file a picture of that size is read from.
    const QString& fileFor(const QSize& size) const { return best(size).second; }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (files_.empty()) return {};
        const QSize own = best(size).first;
        return own.width() <= size.width() && own.height() <= size.height() ? own : own.scaled(size, Qt::KeepAspectRatio);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (files_.empty() || size.isEmpty()) return {};
        const QString& file = best(size).second;
        // Read once, and scaled once to each size shown.
        const QString scaled = scaledKey(file, size);
        QPixmap pm;
        if (!QPixmapCache::find(scaled, &pm)) {
            if (std::optional<ReadPicture> ahead = readingAhead().take(file, size)) {
                if (ahead->file.isNull()) return {};
                if (!QPixmapCache::find(file, &pm)) {
                    pm = QPixmap::fromImage(ahead->file);
                    QPixmapCache::insert(file, pm);
                }
                if (!ahead->scaled.isNull()) {
                    pm = QPixmap::fromImage(ahead->scaled);
                    QPixmapCache::insert(scaled, pm);
                }
            } else {
                if (!QPixmapCache::find(file, &pm)) {
                    const QImage img = readFile(file);
                    if (img.isNull()) return {};
                    pm = QPixmap::fromImage(img);
                    QPixmapCache::insert(file, pm);
                }
                const QImage smaller = scaledDown(pm.toImage(), size);
                if (!smaller.isNull()) {
                    pm = QPixmap::fromImage(smaller);
                    QPixmapCache::insert(scaled, pm);
                }
            }
        }
        if (mode != QIcon::Normal && qApp) {
            QStyleOption opt(0);
            opt.palette = QApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
            if (!generated.isNull()) pm = generated;
        }
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        const QSize shown = pm.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2), shown), pm);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> out;
        for (const auto& f : files_) out << f.first;
        return out;
    }
    bool isNull() override { return files_.empty(); }
    QIconEngine* clone() const override { return new ThemeIconEngine(*this); }
    QString key() const override { return QStringLiteral("ThemeIconEngine"); }

private:
    // The smallest file at least as big as asked, else the biggest.
    const std::pair<QSize, QString>& best(const QSize& size) const
    {
        const std::pair<QSize, QString>* biggest = &files_.front();
        for (const auto& f : files_) {
            if (f.first.width() >= size.width() && f.first.height() >= size.height()) return f;
            if (f.first.width() > biggest->first.width()) biggest = &f;
        }
        return *biggest;
    }

    std::vector<std::pair<QSize, QString>> files_;  // smallest first
};

// The theme icons made, by their icons' cache keys (copies of an icon share
// its key), so that a picture can be read ahead for an icon.
std::map<qint64, const ThemeIconEngine*>& engines()
{
    static std::map<qint64, const ThemeIconEngine*> m;
    return m;
}

}  // namespace

QString themeName() { return QStringLiteral("Adwaita"); }

QString iconName(const QString& commandId) { return table().value(commandId); }

QIcon themeIcon(const QString& name)
{
    static QHash<QString, QIcon> cache;
    if (name.isEmpty()) return {};
    auto it = cache.find(name);
    if (it != cache.end()) return *it;
    // The full-colour pictures (not the symbolic ones), every size there is.
    // Each file is named with the size its folder gives, so that no picture
    // is read before a button paints it; the folders' contexts are listed
    // once.
    struct Sized {
        QDir dir;
        QSize size;
        QStringList contexts;
    };
    static const std::vector<Sized> folders = [] {
        std::vector<Sized> v;
        for (const QString& dir : themeDirs())
            for (int n : {16, 22, 24, 32, 48, 64, 96, 256}) {
                const QDir sized(dir + QStringLiteral("/%1x%1").arg(n));
                if (sized.exists()) v.push_back({sized, QSize(n, n), sized.entryList(QDir::Dirs | QDir::NoDotAndDotDot)});
            }
        return v;
    }();
    // An icon keeps its context in every size: once found, only its
    // context is looked in.
    auto* engine = new ThemeIconEngine;
    QString found;
    auto tryContext = [&](const Sized& f, const QString& context) {
        const QString file = f.dir.filePath(context + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!QFile::exists(file)) return false;
        engine->add(file, f.size);
        found = context;
        return true;
    };
    for (const Sized& f : folders) {
        if (!found.isEmpty()) {
            tryContext(f, found);
            continue;
        }
        for (const QString& context : f.contexts)
            if (tryContext(f, context)) break;
    }
    QIcon icon;
    if (engine->empty()) {
        delete engine;
    } else {
        icon = QIcon(engine);
        engines()[icon.cacheKey()] = engine;
    }
    cache.insert(name, icon);
    return icon;
}

void readAhead(const std::vector<std::pair<QIcon, QSize>>& pictures)
{
    std::vector<std::pair<QString, QSize>> wanted;
    for (const auto& [icon, size] : pictures) {
        const auto it = engines().find(icon.cacheKey());
        if (it == engines().end() || size.isEmpty()) continue;
        const QString& file = it->second->fileFor(size);
        QPixmap cached;
        if (QPixmapCache::find(scaledKey(file, size), &cached) || QPixmapCache::find(file, &cached)) continue;
        const std::pair<QString, QSize> one(file, size);
        if (std::find(wanted.begin(), wanted.end(), one) == wanted.end()) wanted.push_back(one);
    }
    if (!wanted.empty()) readingAhead().start(std::move(wanted));
}

QIcon forCommand(const QString& commandId) { return themeIcon(iconName(commandId)); }

}  // namespace Pictures
