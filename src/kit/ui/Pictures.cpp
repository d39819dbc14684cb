/*
 * Turns command ids into icons of the theme, and puts off reading picture files until an icon is
 * painted. themeIcon collects the paths of a name through themeFiles, which asks the theme's own
 * index or else lists the folders, and hands them to a ThemeIconEngine. When painted, the engine
 * looks in QPixmapCache, then in the pictures kept from an earlier run, and last in the theme
 * file. Freshly scaled pictures reach the disk only through keepShownPictures. The lookups share
 * unlocked static caches, so they belong on the GUI thread.
 */
#include "Pictures.h"

#include "core/AppPaths.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOption>
#include <QHash>
#include <QStandardPaths>
#include <QtEndian>
#include <sys/stat.h>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Pictures {

namespace {

// Command -> icon name. The hub buttons, the top bar and the navigation
// column; links carry a bullet instead of a picture.
const QHash<QString, QString>& table()
{
    // Built at the first call and kept. A command that is not listed gives an empty name through
    // iconName(), and themeIcon() answers that with a null icon. Different commands may share an
    // icon name, but a command listed twice would keep only its later entry.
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
    // The order is a ranking: the search paths of Qt come first, then the data folders, then the
    // fixed folder. removeDuplicates() keeps the first of equal paths, so it does not disturb the
    // ranking. A folder counts as the theme only if it holds an index.theme.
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

QString sizedKey(const QString& file, const QSize& size)
{
    // The size is the one asked for, not the one the picture ends up with: a 256 file asked for at
    // 300 stays 256 wide but is filed under "@300x300". The suffix also keeps these keys apart
    // from the bare path, under which the engine caches the unscaled picture.
    return file + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
}

// A theme file's length and time of change (in ns), read straight from the
// file system: a QFileInfo's time would be turned into local time first.
// Zeros when the file cannot be read.
std::pair<qint64, qint64> fileStamp(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {0, 0};
    // The nanoseconds tell apart two changes within one second. The seconds are widened to 64 bits
    // before the multiplication, since their product is far beyond 32 bits.
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The kept pictures (keptPicturesFile()): after a header, per picture its
// theme file and size as one key, the theme file's time and length, then
// its width, height and pixels (premultiplied ARGB, 4 bytes a pixel).
class KeptPictures {
public:
    // The picture kept for that theme file at that size, or a null image.
    QImage find(const QString& file, const QSize& size)
    {
        // Each public method starts with this call, so a changed program folder swaps the store
        // before kept_ is touched.
        loadFor(keptPicturesFile());
        const QString key = sizedKey(file, size);
        auto it = kept_.find(key);
        if (it == kept_.end()) return {};
        // The pair is length first, then time, the reverse of the fields in Kept. A picture whose
        // theme file has changed is dropped here, and the engine then reads the file anew and adds
        // the result under the same key.
        if (fileStamp(file) != std::pair(it->length, it->time)) {
            kept_.erase(it);
            return {};
        }
        // Marks the picture for the next save(). Pictures that no one asked for in this run are
        // left out there, so the file does not grow with sizes no longer used.
        it->shown = true;
        return it->image;
    }

    void add(const QString& file, const QSize& size, const QImage& image)
    {
        loadFor(keptPicturesFile());
        const auto [length, time] = fileStamp(file);
        // The values follow the field order of Kept: time, length, image, shown. The conversion
        // matters because save() writes the rows raw and counts on 4 bytes a pixel.
        kept_.insert(sizedKey(file, size), {time, length, image.convertToFormat(QImage::Format_ARGB32_Premultiplied), true});
        added_ = true;
    }

    void save()
    {
        loadFor(keptPicturesFile());
        // A run that only found kept pictures leaves the file alone, so unused ones are weeded out
        // only when something new was added.
        if (!added_) return;
        QByteArray out;
        QDataStream w(&out, QIODevice::WriteOnly);
        // The version is fixed here and in loadFor(), so that a newer Qt still lays out the keys
        // and numbers in the same way.
        w.setVersion(QDataStream::Qt_6_0);
        quint32 count = 0;
        // The count stands before the pictures and must match the loop below, which skips the same
        // entries. A bool adds 0 or 1.
        for (const Kept& k : kept_) count += k.shown;
        w << kMagic << count;
        for (auto it = kept_.cbegin(); it != kept_.cend(); ++it) {
            if (!it->shown) continue;
            const QImage& img = it->image;
            w << it.key() << it->time << it->length << qint32(img.width()) << qint32(img.height());
            // Written row by row, so any padding at the end of a row stays out. A 48 by 48 picture
            // takes 48 * 48 * 4 = 9216 bytes.
            for (int y = 0; y < img.height(); ++y)
                w.writeRawData(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4);
        }
        // QSaveFile writes to a temporary file and replaces the old one only in commit(). A
        // failure at any step leaves the old file whole and added_ set, so the next save() tries
        // again.
        QSaveFile f(path_);
        if (f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
            f.write(out) == out.size() && f.commit())
            added_ = false;
    }

private:
    struct Kept {
        qint64 time;
        qint64 length;
        QImage image;
        bool shown;  // shown or read in this run: written again
    };
    static constexpr quint32 kMagic = 0x51545032;  // "QTP2"
    // Limits what a damaged file can make loadFor() allocate: one picture takes at most 512 * 512
    // * 4 bytes, which is 1 MiB.
    static constexpr int kLargest = 512;

    // Reads the file once per program folder (tests change folders); a
    // file that does not read whole gives no picture at all.
    void loadFor(const QString& path)
    {
        if (path == path_) return;
        // Set before the file is opened, so a missing or damaged file is also tried just once and
        // leaves an empty store.
        path_ = path;
        kept_.clear();
        added_ = false;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray all = f.readAll();
        QDataStream r(all);
        r.setVersion(QDataStream::Qt_6_0);
        // A file too short for the header leaves zeros here, and the test of the mark turns it
        // away.
        quint32 magic = 0, count = 0;
        r >> magic >> count;
        if (magic != kMagic) return;
        // Filled aside and moved into kept_ only after the last picture. The returns inside the
        // loop therefore leave the store empty, not half filled.
        QHash<QString, Kept> read;
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            Kept k{};
            qint32 w = 0, h = 0;
            r >> key >> k.time >> k.length >> w >> h;
            if (r.status() != QDataStream::Ok || w <= 0 || h <= 0 || w > kLargest || h > kLargest) return;
            k.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < h; ++y)
                if (r.readRawData(reinterpret_cast<char*>(k.image.scanLine(y)), w * 4) != w * 4) return;
            k.shown = false;
            read.insert(key, std::move(k));
        }
        kept_ = std::move(read);
    }

    QString path_;
    QHash<QString, Kept> kept_;
    bool added_ = false;
};

KeptPictures& keptPictures()
{
    static KeptPictures k;
    return k;
}

// A theme icon that knows its files by size and reads one only when a
// button paints it at a size (a plain QIcon::addFile opens every file to
// learn its format).
class ThemeIconEngine : public QIconEngine {
public:
    void add(const QString& file, const QSize& size) { files_.push_back({size, file}); }
    bool empty() const { return files_.empty(); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (files_.empty()) return {};
        // Follows the same rule as pixmap(): shrink, never enlarge. A 48 file asked for at 100 by
        // 100 answers 48 by 48; asked for at 48 by 32 it answers 32 by 32.
        const QSize own = best(size).first;
        return own.width() <= size.width() && own.height() <= size.height() ? own : own.scaled(size, Qt::KeepAspectRatio);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (files_.empty() || size.isEmpty()) return {};
        const QString& file = best(size).second;
        // Read once, and scaled once to each size shown: kept from an
        // earlier run, or else read from the theme. The theme's pictures
        // are PNG files: read as such, no image plugin is asked.
        const QString scaledKey = sizedKey(file, size);
        QPixmap pm;
        if (!QPixmapCache::find(scaledKey, &pm)) {
            if (const QImage kept = keptPictures().find(file, size); !kept.isNull()) {
                pm = QPixmap::fromImage(kept);
            } else {
                // The unscaled picture is cached under its bare path, so a second size of the same
                // file needs no second decoding.
                if (!QPixmapCache::find(file, &pm)) {
                    const QImage img = QImageReader(file, "png").read();
                    // Nothing is cached for a file that cannot be read, so the next paint tries it
                    // again.
                    if (img.isNull()) return {};
                    pm = QPixmap::fromImage(img);
                    QPixmapCache::insert(file, pm);
                }
                if (pm.width() > size.width() || pm.height() > size.height())
                    pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // Kept before the mode is applied, so the store holds only the normal look.
                // QPixmapCache may drop its entries under pressure, and the store then still has
                // the scaled picture.
                keptPictures().add(file, size, pm.toImage());
            }
            QPixmapCache::insert(scaledKey, pm);
        }
        // The style makes the disabled and other looks from the normal picture at each call. They
        // are not cached, so they follow a change of style or palette. Without an application
        // object there is no style to ask, and the normal picture is returned.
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
        // The size is asked for in device pixels: a 24 by 24 rectangle at ratio 2 asks for 48 by
        // 48, and setting the ratio makes it 24 by 24 again on screen. A picture smaller than the
        // rectangle is centred.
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
    // QIcon asks for a clone when a shared icon has to be detached, and owns the result. Only
    // sizes and paths are copied, no pixels.
    QIconEngine* clone() const override { return new ThemeIconEngine(*this); }
    QString key() const override { return QStringLiteral("ThemeIconEngine"); }

private:
    // The smallest file at least as big as asked, else the biggest.
    const std::pair<QSize, QString>& best(const QSize& size) const
    {
        // Needs at least one file, which the callers check first. With files of 16, 24 and 48, a
        // request for 32 gives the 48 and a request for 64 finds none big enough and also gives
        // the 48. Of equally wide files the earlier stays the biggest, so an earlier theme folder
        // wins.
        const std::pair<QSize, QString>* biggest = &files_.front();
        for (const auto& f : files_) {
            if (f.first.width() >= size.width() && f.first.height() >= size.height()) return f;
            if (f.first.width() > biggest->first.width()) biggest = &f;
        }
        return *biggest;
    }

    std::vector<std::pair<QSize, QString>> files_;  // smallest first
};

// Ascending, because themeFiles() returns its files in this order and best() takes the first that
// is big enough. sizeFolders() is built from this list, so one position means the same size in
// both.
const int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 96, 256};

// The folder of each of those sizes in a theme ("16x16" ...), in their order.
const QStringList& sizeFolders()
{
    static const QStringList folders = [] {
        QStringList out;
        for (int size : kThemeSizes) out << QStringLiteral("%1x%1").arg(size);
        return out;
    }();
    return folders;
}

// Neither reader checks bounds: the caller has to test the place with fits() first.
quint32 bigEndian32(const QByteArray& b, quint32 at) { return qFromBigEndian<quint32>(b.constData() + at); }
quint16 bigEndian16(const QByteArray& b, quint32 at) { return qFromBigEndian<quint16>(b.constData() + at); }

// A theme folder's own index of its pictures, icon-theme.cache as
// gtk-update-icon-cache writes it (big-endian: a header, the folders, then
// a hash table of the icon names, each with the folders holding it). It
// answers for the folder only while it is as new as every folder of the
// sizes looked in, each of its context folders, and the theme folder: a
// picture added or taken away since changes its folder's time. Anything
// cut short or out of bounds, or a foreign file, leaves the index unused.
class ThemeIndex {
public:
    explicit ThemeIndex(const QString& themeDir)
    {
        QFile f(themeDir + QStringLiteral("/icon-theme.cache"));
        if (!f.open(QIODevice::ReadOnly)) return;
        struct stat cacheStat {};
        // The time is taken from the open file, so it belongs to the very data read below, even if
        // the index is replaced on disk meanwhile.
        if (::fstat(f.handle(), &cacheStat) != 0) return;
        data_ = f.readAll();
        // The header takes 12 bytes: a 16-bit major version at 0, the place of the hash table at 4
        // and that of the folder list at 8. Every return before the last line leaves valid_ false.
        if (data_.size() < 12 || bigEndian16(data_, 0) != 1) return;
        hash_ = bigEndian32(data_, 4);
        const quint32 list = bigEndian32(data_, 8);
        if (!fits(list, 4) || !fits(hash_, 4)) return;
        const quint32 n = bigEndian32(data_, list);
        // Pictures name their folder by a 16-bit number, hence the limit. It is tested first, so n
        // * 4 cannot overflow.
        if (n > 0xFFFF || !fits(list + 4, n * 4)) return;
        buckets_ = bigEndian32(data_, hash_);
        // Zero buckets would make the remainder in pngFolders() divide by zero. The count is
        // widened before the multiplication, as four times a large count would wrap in 32 bits.
        if (buckets_ == 0 || !fits(hash_ + 4, quint64(buckets_) * 4)) return;
        auto newer = [&](const QString& dir) {
            struct stat st {};
            // A folder that cannot be read counts as newer, which turns the index down. An equal
            // time does not count as newer.
            if (::stat(QFile::encodeName(dir).constData(), &st) != 0) return true;
            return st.st_mtim.tv_sec > cacheStat.st_mtim.tv_sec ||
                   (st.st_mtim.tv_sec == cacheStat.st_mtim.tv_sec && st.st_mtim.tv_nsec > cacheStat.st_mtim.tv_nsec);
        };
        if (newer(themeDir)) return;
        for (const QString& folder : sizeFolders()) {
            const QString sized = themeDir + QLatin1Char('/') + folder;
            if (QFileInfo::exists(sized) && newer(sized)) return;
        }
        folders_.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            const quint32 at = bigEndian32(data_, list + 4 + 4 * i);
            const QString folder = text(at);
            if (folder.isNull()) return;
            // Only the folders of the sizes looked in are checked.
            const qsizetype slash = folder.indexOf(QLatin1Char('/'));
            // "24x24/legacy" is cut to "24x24". Without a slash the position is -1, and left()
            // then gives the whole name.
            const QStringView sized = QStringView(folder).left(slash);
            if (sizeFolders().contains(sized) && newer(themeDir + QLatin1Char('/') + folder)) return;
            // Folders of other sizes are stored too, since the index refers to a folder by its
            // position in this list.
            folders_.push_back(folder);
        }
        valid_ = true;
    }

    bool valid() const { return valid_; }

    // The folders ("24x24/legacy") holding the name as a PNG file, or
    // nullopt when the index does not read whole there.
    std::optional<QStringList> pngFolders(const QString& name) const
    {
        const QByteArray key = name.toUtf8();
        quint32 h = 0;
        if (!key.isEmpty()) {
            // The hash of the index: each step is h * 31 plus the next byte, taken as signed. For
            // "ab" that is 97 * 31 + 98 = 3105, and with 11 buckets it falls into bucket 3.
            // Unsigned bytes would send names beyond ASCII to the wrong bucket.
            h = quint32(qint32(static_cast<signed char>(key[0])));
            for (qsizetype i = 1; i < key.size(); ++i) h = (h << 5) - h + quint32(qint32(static_cast<signed char>(key[i])));
        }
        // Call only when valid() is true: the constructor has then checked the bucket table and
        // made sure buckets_ is not zero.
        quint32 icon = bigEndian32(data_, hash_ + 4 + 4 * (h % buckets_));
        QStringList out;
        for (int guard = 0; icon != kNone; ++guard) {
            // An icon record is 12 bytes: the next record of the bucket, the place of its name and
            // that of its picture list. The guard ends a damaged chain that runs in a circle.
            if (guard > 100000 || !fits(icon, 12)) return std::nullopt;
            const quint32 chain = bigEndian32(data_, icon);
            const quint32 nameAt = bigEndian32(data_, icon + 4);
            if (!fits(nameAt, quint64(key.size()) + 1)) return std::nullopt;
            // The closing null is compared as well, otherwise "edit" would match "edit-cut".
            if (memcmp(data_.constData() + nameAt, key.constData(), size_t(key.size())) == 0 && data_[nameAt + key.size()] == 0) {
                const quint32 images = bigEndian32(data_, icon + 8);
                if (!fits(images, 4)) return std::nullopt;
                const quint32 n = bigEndian32(data_, images);
                if (!fits(images + 4, quint64(n) * 8)) return std::nullopt;
                for (quint32 i = 0; i < n; ++i) {
                    const quint16 folder = bigEndian16(data_, images + 4 + 8 * i);
                    const quint16 flags = bigEndian16(data_, images + 6 + 8 * i);
                    if (folder >= folders_.size()) return std::nullopt;
                    // The flags are bits: a value of 6 means PNG and SVG, and counts here.
                    if (flags & kPng) out << folders_[folder];
                }
                return out;
            }
            icon = chain;
        }
        // An empty list is a real answer, that the theme folder lacks the name. Only nullopt makes
        // themeFiles() go on to search the folders.
        return out;
    }

private:
    static constexpr quint32 kNone = 0xFFFFFFFF;
    static constexpr quint16 kPng = 4;  // beside 1 XPM, 2 SVG, 8 an icon file

    // The first test keeps the subtraction from wrapping below zero. With 100 bytes of data, 4
    // bytes at 96 fit and 5 do not.
    bool fits(quint64 at, quint64 length) const { return at <= quint64(data_.size()) && length <= quint64(data_.size()) - at; }
    // The null-ended text at `at`, or a null string.
    QString text(quint32 at) const
    {
        if (!fits(at, 1)) return {};
        const char* begin = data_.constData() + at;
        const void* end = memchr(begin, 0, size_t(data_.size() - at));
        if (!end) return {};
        return QString::fromUtf8(begin, static_cast<const char*>(end) - begin);
    }

    QByteArray data_;
    quint32 hash_ = 0;
    quint32 buckets_ = 0;
    std::vector<QString> folders_;
    bool valid_ = false;
};

const ThemeIndex& themeIndex(const QString& themeDir)
{
    static std::map<QString, std::unique_ptr<ThemeIndex>> loaded;
    auto& index = loaded[themeDir];
    // An index that turned out unusable is kept as well, so its file is read once per theme
    // folder. A change on disk is not noticed until the next run.
    if (!index) index = std::make_unique<ThemeIndex>(themeDir);
    return *index;
}

}  // namespace

QString themeName() { return QStringLiteral("Adwaita"); }

QString iconName(const QString& commandId) { return table().value(commandId); }

std::vector<std::pair<QSize, QString>> themeFiles(const QString& themeDir, const QString& name, Lookup lookup,
                                                  QString* context)
{
    std::vector<std::pair<QSize, QString>> out;
    QString ownContext;
    // Works in both directions. A context already set by the caller limits the search to it, and
    // an empty one is filled with the first context found. All files of one call therefore come
    // from a single context, so an icon does not change its drawing from size to size.
    QString& found = context ? *context : ownContext;
    auto fileOf = [&](int size, const QString& in) {
        return themeDir + QStringLiteral("/%1x%1/").arg(size) + in + QLatin1Char('/') + name + QStringLiteral(".png");
    };
    const ThemeIndex* index = lookup == Lookup::Indexed ? &themeIndex(themeDir) : nullptr;
    if (index && index->valid()) {
        if (const std::optional<QStringList> folders = index->pngFolders(name)) {
            for (int i = 0; i < sizeFolders().size(); ++i) {
                const int size = kThemeSizes[i];
                // The slash at the end matters for mid(): "24x24/legacy" without the first 6
                // characters is "legacy". It also ties the match to the whole folder name.
                const QString sized = sizeFolders()[i] + QLatin1Char('/');
                if (found.isEmpty()) {
                    // The first context by name, as a folder listing gives them.
                    QString first;
                    for (const QString& f : *folders)
                        if (f.startsWith(sized)) {
                            const QString c = f.mid(sized.size());
                            if (first.isNull() || c.compare(first, Qt::CaseInsensitive) < 0) first = c;
                        }
                    // This size lacks the name, but a larger one may still have it and settle the
                    // context.
                    if (first.isNull()) continue;
                    found = first;
                    out.push_back({QSize(size, size), fileOf(size, found)});
                } else if (folders->contains(sized + found)) {
                    out.push_back({QSize(size, size), fileOf(size, found)});
                }
            }
            return out;
        }
    }
    // File by file: each size's contexts listed once per theme folder.
    struct Sized {
        int size;
        QStringList contexts;
    };
    // Only the folder listing is remembered. Each picture file is still looked for on every call,
    // but a context folder made later in the run is not seen.
    static std::map<QString, std::vector<Sized>> listed;
    auto where = listed.find(themeDir);
    if (where == listed.end()) {
        std::vector<Sized> v;
        for (int n : kThemeSizes) {
            const QDir sized(themeDir + QStringLiteral("/%1x%1").arg(n));
            if (sized.exists()) v.push_back({n, sized.entryList(QDir::Dirs | QDir::NoDotAndDotDot)});
        }
        where = listed.emplace(themeDir, std::move(v)).first;
    }
    auto tryContext = [&](int size, const QString& c) {
        const QString file = fileOf(size, c);
        if (!QFile::exists(file)) return false;
        out.push_back({QSize(size, size), file});
        found = c;
        return true;
    };
    for (const Sized& f : where->second) {
        // Once a context is settled, a size that lacks the picture there is left out, even if
        // another context has it.
        if (!found.isEmpty()) {
            tryContext(f.size, found);
            continue;
        }
        for (const QString& c : f.contexts)
            if (tryContext(f.size, c)) break;
    }
    return out;
}

QIcon themeIcon(const QString& name)
{
    static QHash<QString, QIcon> cache;
    if (name.isEmpty()) return {};
    auto it = cache.find(name);
    // Names without any file are stored as null icons too, so a missing picture costs one search
    // only.
    if (it != cache.end()) return *it;
    // Collected at the first call, so search paths set afterwards have no effect.
    static const QStringList dirs = themeDirs();
    // Every theme folder in turn; an icon keeps the context it was first
    // found in through the folders after.
    auto* engine = new ThemeIconEngine;
    QString context;
    for (const QString& dir : dirs)
        for (auto& [size, file] : themeFiles(dir, name, Lookup::Indexed, &context)) engine->add(file, size);
    QIcon icon;
    // QIcon takes ownership of the engine. An engine without files goes to no icon and has to be
    // deleted here.
    if (engine->empty()) delete engine;
    else icon = QIcon(engine);
    cache.insert(name, icon);
    return icon;
}

QIcon forCommand(const QString& commandId) { return themeIcon(iconName(commandId)); }

// Worked out anew at each call, which is how the store notices that the program folder has
// changed.
QString keptPicturesFile() { return AppPaths::file(QStringLiteral("Pictures.kept")); }

void keepShownPictures() { keptPictures().save(); }

}  // namespace Pictures
