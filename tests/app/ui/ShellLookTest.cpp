// The shell's look: hubs that stay whole at every size, picture buttons,
// Chinese standard buttons, dialogs that fit the screen whatever the
// database holds, and commands that say why they cannot run.

#include "StartupUiSupport.h"

#include "app/ui/AccountDialogs.h"
#include "app/ui/Entry.h"
#include "app/ui/HubFrames.h"
#include "app/ui/LoginDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/OftenFrame.h"
#include "app/ui/OperatorScreens.h"
#include "app/ui/PasswordLog.h"
#include "core/AppPaths.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Connectors.h"
#include "kit/ui/PictureButton.h"
#include "kit/ui/Pictures.h"
#include "kit/ui/ShellLook.h"
#include "kit/ui/WidgetMessageService.h"
#include "session/AccountSets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QScreen>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPushButton>
#include <QTabWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QProxyStyle>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>

namespace {

// The visible buttons and links of a widget, in its coordinates.
std::vector<std::pair<QAbstractButton*, QRect>> visibleButtons(QWidget* in)
{
    // Rectangles are mapped into the coordinates of `in`, however deep a button is nested, so they
    // can be compared with each other and with in->rect(). isVisibleTo leaves out a button hidden
    // itself or through a parent below `in`, and works even if `in` is not on screen.
    std::vector<std::pair<QAbstractButton*, QRect>> out;
    for (QAbstractButton* b : in->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(in)) out.emplace_back(b, QRect(b->mapTo(in, QPoint(0, 0)), b->size()));
    return out;
}

// Every visible button wholly inside `in` and none on another.
void expectWholeAndApart(QWidget* in, const std::string& where)
{
    const auto buttons = visibleButtons(in);
    // An empty list would let the loops below pass without checking a thing, so finding no button
    // is itself a failure.
    EXPECT_FALSE(buttons.empty()) << where;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto& [b, r] = buttons[i];
        EXPECT_TRUE(in->rect().contains(r)) << where << ": " << b->objectName().toStdString() << " " << r.x() << ","
                                            << r.y() << " " << r.width() << "x" << r.height() << " outside "
                                            << in->width() << "x" << in->height();
        // Starting at i + 1 compares each pair once and no button with itself. Buttons that merely
        // touch pass: a QRect at x 0 of width 10 ends at pixel 9, so one starting at 10 does not
        // intersect it.
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(r.intersects(buttons[j].second))
                << where << ": " << b->objectName().toStdString() << " on " << buttons[j].first->objectName().toStdString();
    }
}

// Mean grey value over all pixels, from 0 for black to 255 for white. qGray ignores alpha, and the
// image must not be empty because the pixel count is the divisor.
double brightness(const QImage& img)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) sum += qGray(img.pixel(x, y));
    return sum / (img.width() * img.height());
}

}  // namespace

class ShellLookTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The look is put on for each test after the base fixture is ready, so every window,
        // dialog and button made in a test body gets it.
        installShellLook();
    }
    // Makes a main window, shows it and returns once it is exposed and its pending events have
    // run, so callers can read final geometry straight away. The caller owns it and it is
    // destroyed at the end of the test. The check inside is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::unique_ptr<TForm1> window(QSize size)
    {
        auto w = std::make_unique<TForm1>(&chooser);
        w->resize(size);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        return w;
    }
};

TEST_F(ShellLookTest, EveryHubStaysWholeFrom1024x768To1920x1080)
{
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        auto w = window(size);
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        EXPECT_LE(w->minimumSizeHint().width(), 1024) << at;
        // Qt enlarges a window whose layout needs more room than it was given, so an unchanged
        // size shows that the contents really fitted.
        EXPECT_EQ(w->size(), size) << at;
        expectWholeAndApart(w->AdvPanel1, at + " top bar");
        expectWholeAndApart(w->AdvPanel2, at + " navigation");
        // One row per hub: `file` names it in failure messages and screenshots, `frame` is the
        // widget expected to be current, and `nav` is the button that opens it, or null where the
        // test calls showHub directly.
        struct Hub {
            const char* file;
            QWidget* frame;
            QAbstractButton* nav;
        };
        const Hub hubs[] = {
            {"purchase", w->F_Purchase1, w->AdvShapeButton10}, {"sales", w->F_Sale1, w->AdvShapeButton11},
            {"stock", w->F_KC1, w->AdvShapeButton13},          {"money", w->F_Money1, w->AdvShapeButton14},
            {"setup", w->F_Setup1, w->AdvShapeButton15},        {"members", w->F_hygl1, w->Advhy},
            {"repairs", w->F_wx1, w->AdvWx},                    {"shortcuts", w->F_Often1, w->AdvOften},
            {"reports", w->F_ReportBB1, nullptr},
        };
        for (const Hub& h : hubs) {
            // A simulated click takes the same path as the user, so the wiring of the navigation
            // buttons is tested along with the layout.
            if (h.nav) QTest::mouseClick(h.nav, Qt::LeftButton);
            else w->showHub(h.frame);
            QCoreApplication::processEvents();
            // Stops the test on the wrong hub, since the geometry checks that follow would
            // otherwise measure a frame that is not on show.
            ASSERT_EQ(w->currentHub(), h.frame) << h.file;
            // The frame itself inside the window, its controls inside it.
            EXPECT_TRUE(w->rect().contains(QRect(h.frame->mapTo(w.get(), QPoint(0, 0)), h.frame->size()))) << h.file;
            expectWholeAndApart(h.frame, at + " " + h.file);
            // Frames that are not a HubFrame have no canvas to look at and skip the arrow checks.
            if (auto* hub = dynamic_cast<HubFrame*>(h.frame)) {
                auto* canvas = qobject_cast<ConnectorPanel*>(hub->RzPanel1);
                ASSERT_TRUE(canvas);
                for (const auto& [a, b] : canvas->arrows()) {
                    // Both ends of an arrow must lie on the canvas, or part of it would be clipped
                    // when painted; a point exactly on the edge still counts as inside.
                    EXPECT_TRUE(QRectF(canvas->rect()).contains(a)) << h.file;
                    EXPECT_TRUE(QRectF(canvas->rect()).contains(b)) << h.file;
                }
                // At least three arrows shows that the flow is really drawn, since the loop above
                // passes on an empty list. The reports hub is exempt.
                if (h.frame != w->F_ReportBB1) EXPECT_GE(canvas->arrows().size(), 3u) << h.file;
            }
            EXPECT_TRUE(w->grab().save(screenshotDir() + "/hub-" + h.file + "-" + QString::fromStdString(at) + ".png"));
        }
        if (size.width() == 1024) {
            // The loop ends on the reports hub, so the purchase hub is opened again before the
            // general picture of the main window is taken.
            QTest::mouseClick(w->AdvShapeButton10, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_TRUE(w->grab().save(screenshotDir() + "/main-window.png"));
        }
    }
}

TEST_F(ShellLookTest, EveryPictureButtonHasItsPictureFromTheTheme)
{
    auto w = window(QSize(1024, 768));
    // The hubs not shown yet are made when first asked for: every one here.
    for (QWidget* hub : {static_cast<QWidget*>(w->F_Sale1), static_cast<QWidget*>(w->F_KC1),
                         static_cast<QWidget*>(w->F_Money1), static_cast<QWidget*>(w->F_Setup1),
                         static_cast<QWidget*>(w->F_hygl1), static_cast<QWidget*>(w->F_ReportBB1),
                         static_cast<QWidget*>(w->F_wx1)})
        ASSERT_TRUE(hub);
    int n = 0;
    for (PictureButton* b : w->findChildren<PictureButton*>()) {
        EXPECT_TRUE(b->hasPicture()) << b->parentWidget()->objectName().toStdString() << "/" << b->objectName().toStdString()
                                     << " " << b->text().toStdString();
        ++n;
    }
    // Guards against a search that finds few or no buttons, in which case the loop would prove
    // nothing.
    EXPECT_GT(n, 60);
    EXPECT_TRUE(Pictures::themeIcon("an-icon-no-theme-has").isNull());
    EXPECT_TRUE(Pictures::forCommand("no.such.command").isNull());
}

// A picture is the theme's file nearest the size asked, read when it is
// drawn, never bigger than asked; the disabled one is the style's grey.
TEST_F(ShellLookTest, PictureSizesAndTheDisabledPicture)
{
    const QIcon icon = Pictures::forCommand("Purchase.AdvShapeButton1");
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_GE(sizes.size(), 2);
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    // Reads the first size as the smallest and the last as the largest, so this relies on
    // availableSizes being in ascending order.
    const int smallest = sizes.front().width(), largest = sizes.back().width();
    // Pairs of size asked and size expected. 40 is answered with exactly 40, while largest + 100
    // is answered with largest, because pictures are scaled down but not up.
    for (const auto& [asked, got] : {std::pair{smallest, smallest}, {48, 48}, {40, 40}, {largest + 100, largest}}) {
        EXPECT_EQ(icon.actualSize(QSize(asked, asked)), QSize(got, got)) << asked;
        EXPECT_EQ(icon.pixmap(asked, asked).size(), QSize(got, got)) << asked;
    }
    const QImage normal = icon.pixmap(48, 48).toImage(), disabled = icon.pixmap(QSize(48, 48), QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
    // Greying changes the colours but must leave the transparency alone, or a disabled button
    // would show a box around its picture; the corner pixel stands for the rest.
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), qAlpha(disabled.pixel(0, 0)));
    // A copy draws the same.
    EXPECT_EQ(QIcon(icon).pixmap(48, 48).toImage(), normal);
}

// The pictures shown are kept for the next run, which shows them pixel for
// pixel as read from the theme (scaled down, at a file's own size, disabled);
// a kept file cut short or not one at all leaves them read from the theme.
TEST_F(ShellLookTest, KeptPicturesAreThoseOfTheTheme)
{
    const QIcon icon = Pictures::forCommand("Purchase.AdvShapeButton1");
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = {QSize(47, 47), QSize(48, 48), QSize(30, 30)};
    // Draws three sizes in two modes, six images in a fixed order, so that two runs can be
    // compared as whole vectors.
    auto draw = [&] {
        std::vector<QImage> out;
        for (const QSize size : sizes)
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) out.push_back(icon.pixmap(size, mode).toImage());
        return out;
    };
    // The next run: the kept file read again, nothing drawn yet.
    auto nextRun = [&] {
        // A picture is drawn while another home is in force, so that what is held in memory no
        // longer belongs to the test's own home. Then the own home is put back. AppPaths is reset
        // after each change so that the paths are worked out anew.
        TestHome elsewhere;
        AppPaths::reset();
        QPixmapCache::clear();
        icon.pixmap(sizes[0]);
        qputenv("QUTOVU_HOME", home.path().toUtf8());
        AppPaths::reset();
        // The draw made in the other home left a pixmap in the cache. It has to go too, or it
        // would answer in place of the kept file.
        QPixmapCache::clear();
    };
    QPixmapCache::clear();
    // These reference images are drawn before anything is kept, so they come from the theme; every
    // later draw is compared with them.
    const std::vector<QImage> theme = draw();
    Pictures::keepShownPictures();
    QFile kept(Pictures::keptPicturesFile());
    ASSERT_TRUE(kept.exists());
    // The kept file must not be readable by the group or by others.
    EXPECT_EQ(kept.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const qint64 length = kept.size();
    // The three sizes have 2209 + 2304 + 900 = 5413 pixels, which at 4 bytes each make 21652
    // bytes, so a longer file has room for the pixels themselves and not just for names or sizes.
    EXPECT_GT(length, (47 * 47 + 48 * 48 + 30 * 30) * 4);

    nextRun();
    EXPECT_EQ(draw(), theme);
    // Nothing read anew: the file is left as it is.
    const QDateTime written = QFileInfo(kept).lastModified();
    Pictures::keepShownPictures();
    // A new QFileInfo is made for each look because one object caches what it read and would
    // report the old time even after a rewrite.
    EXPECT_EQ(QFileInfo(kept).lastModified(), written);

    for (const QByteArray& damage : {QByteArray("cut"), QByteArray("not a kept file at all")}) {
        // ReadWrite does not empty the file, so the resize below leaves a true first half: a
        // proper beginning with a missing end, which is harder to recognise than plain rubbish.
        ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
        if (damage == "cut") ASSERT_TRUE(kept.resize(length / 2));
        else {
            kept.resize(0);
            kept.write(damage);
        }
        kept.close();
        nextRun();
        EXPECT_EQ(draw(), theme) << damage.toStdString();
    }
}

namespace {

// Appends the low `bytes` bytes of v, highest first: 12 in four bytes becomes 00 00 00 0C. Higher
// bits are dropped, so a value written in two bytes must be below 65536.
void putBigEndian(QByteArray& b, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
}

// An icon-theme.cache as gtk-update-icon-cache writes one: the folders, and
// per icon name the folders holding it with the PNG flag.
QByteArray themeCache(const QStringList& folders, const std::map<QString, QStringList>& icons, quint32 buckets = 3)
{
    // Multiplies by 31 and adds the next byte: "ab" gives 97 * 31 + 98 = 3105, which with 3
    // buckets falls into bucket 0. Bytes are taken as signed, so those above 127 count as
    // negative. The name must not be empty. A reader that hashes differently would look in the
    // wrong bucket.
    auto hashOf = [](const QByteArray& k) {
        quint32 h = quint32(qint32(static_cast<signed char>(k[0])));
        for (qsizetype i = 1; i < k.size(); ++i) h = (h << 5) - h + quint32(qint32(static_cast<signed char>(k[i])));
        return h;
    };
    QByteArray strings;
    const quint32 hashAt = 12;
    // The header takes 2 + 2 + 4 + 4 = 12 bytes, then comes the bucket count and one offset per
    // bucket. With 3 buckets the icon records start at 12 + 4 + 12 = 28.
    const quint32 iconsAt = hashAt + 4 + 4 * buckets;
    std::vector<std::vector<QString>> chains(buckets);
    // Names that share a bucket form a chain, in the order of the map.
    for (const auto& [name, in] : icons) chains[hashOf(name.toUtf8()) % buckets].push_back(name);
    // Icons, then their image lists, then the folder list, then texts.
    std::map<QString, quint32> iconAt, listAt;
    // All offsets are worked out before a byte is written, since records point forward to later
    // ones. `at` runs along the file, and the sizes added here must match what the writing part
    // below emits, field by field.
    quint32 at = iconsAt;
    // An icon record is three offsets of 4 bytes: the next icon in the chain, the name and the
    // image list.
    for (const auto& [name, in] : icons) iconAt[name] = at, at += 12;
    // An image list is a count of 4 bytes and 8 bytes per image. For the three icons of the test
    // the lists start at 28 + 36 = 64, and the folder list at 64 + 36 + 12 + 20 = 132.
    for (const auto& [name, in] : icons) listAt[name] = at, at += 4 + 8 * quint32(in.size());
    const quint32 foldersAt = at;
    at += 4 + 4 * quint32(folders.size());
    std::map<QString, quint32> textAt;
    // The offset is taken before the text is appended, as the comma operator guarantees, so it
    // points at the first character. Each text ends in a zero byte.
    for (const QString& t : folders) textAt[t] = at + quint32(strings.size()), strings += t.toUtf8() + '\0';
    // The "name:" prefix exists just in the map key, so that an icon and a folder with the same
    // text keep separate entries; the text written has no prefix.
    for (const auto& [name, in] : icons) textAt[QStringLiteral("name:") + name] = at + quint32(strings.size()), strings += name.toUtf8() + '\0';

    QByteArray b;
    // Version 1.0 of the format, as two numbers of 2 bytes.
    putBigEndian(b, 1, 2);
    putBigEndian(b, 0, 2);
    putBigEndian(b, hashAt, 4);
    putBigEndian(b, foldersAt, 4);
    putBigEndian(b, buckets, 4);
    // Each bucket points at the first icon of its chain; 0xFFFFFFFF says there is none.
    for (const auto& chain : chains) putBigEndian(b, chain.empty() ? 0xFFFFFFFF : iconAt[chain.front()], 4);
    for (const auto& [name, in] : icons) {
        const auto& chain = chains[hashOf(name.toUtf8()) % buckets];
        const auto self = std::find(chain.begin(), chain.end(), name);
        // The link to the next icon in the same bucket, or 0xFFFFFFFF at the end of the chain. The
        // name is sure to be found, because every icon was put into the chain of this same hash
        // above.
        putBigEndian(b, self + 1 == chain.end() ? 0xFFFFFFFF : iconAt[*(self + 1)], 4);
        putBigEndian(b, textAt[QStringLiteral("name:") + name], 4);
        putBigEndian(b, listAt[name], 4);
    }
    for (const auto& [name, in] : icons) {
        putBigEndian(b, quint32(in.size()), 4);
        for (const QString& f : in) {
            // An image refers to its folder by position in `folders`, so each folder named for an
            // icon must be in that list; otherwise the -1 of indexOf would be written as 65535.
            putBigEndian(b, quint32(folders.indexOf(f)), 2);
            putBigEndian(b, 4, 2);  // a PNG file
            putBigEndian(b, 0, 4);
        }
    }
    putBigEndian(b, quint32(folders.size()), 4);
    for (const QString& f : folders) putBigEndian(b, textAt[f], 4);
    // The texts come last, where `at` stood when their offsets were taken.
    return b + strings;
}

// Sets both access and modification time to a number of seconds before now. The index tests need
// this because they turn on which of two paths is newer, and files made in quick succession would
// be too close together.
void setTime(const QString& path, qint64 secondsAgo)
{
    const timespec t{time(nullptr) - secondsAgo, 0};
    const timespec both[2] = {t, t};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), both, 0), 0) << path.toStdString();
}

}  // namespace

// A theme folder's own index finds the same files as a look file by file
// while it is as new as its folders; an index older than a folder, cut
// short or foreign is not used. The machine's own theme agrees both ways for
// every picture the program shows.
TEST_F(ShellLookTest, ThemeIndexFindsWhatTheFoldersHold)
{
    QTemporaryDir theme;
    const QString dir = theme.path();
    const QStringList folders = {"16x16/apps", "16x16/legacy", "24x24/legacy", "48x48/apps", "48x48/legacy"};
    // "both" lists legacy before apps on purpose, so that the answer cannot depend on the order
    // within the index.
    const std::map<QString, QStringList> icons = {
        {"both", {"16x16/legacy", "16x16/apps", "24x24/legacy", "48x48/apps"}},  // apps: first by name
        {"late", {"24x24/legacy", "48x48/legacy"}},
        {"elsewhere", {"48x48/apps"}},
    };
    for (const QString& f : folders) ASSERT_TRUE(QDir().mkpath(dir + "/" + f));
    for (const auto& [name, in] : icons)
        for (const QString& f : in) {
            QFile png(dir + "/" + f + "/" + name + ".png");
            ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        }
    // Done after the files are made, because adding an entry to a folder renews its modification
    // time.
    for (const QString& f : folders) setTime(dir + "/" + f, 60);
    // The size folders and the theme folder itself, the empty name, were also touched when their
    // subfolders were made.
    for (const char* f : {"16x16", "24x24", "48x48", ""}) setTime(dir + "/" + f, 60);
    using Files = std::vector<std::pair<QSize, QString>>;
    auto at = [&](int size, const QString& in, const QString& name) {
        return std::pair{QSize(size, size), dir + QStringLiteral("/%1x%1/").arg(size) + in + "/" + name + ".png"};
    };
    // "both" is expected from apps alone: its 24x24 copy in legacy is left out although apps has
    // no such size. "late" shows that legacy is used when apps has nothing, and an unknown name
    // gives an empty list.
    const std::map<QString, Files> expected = {
        {"both", {at(16, "apps", "both"), at(48, "apps", "both")}},
        {"late", {at(24, "legacy", "late"), at(48, "legacy", "late")}},
        {"elsewhere", {at(48, "apps", "elsewhere")}},
        {"missing", {}},
    };
    // The files expected in a copy of the theme.
    auto in = [&](const QString& copy, Files f) {
        for (auto& [size, file] : f) file.replace(dir, copy);
        return f;
    };
    // Each case in a copy of its own, so that each index is read afresh.
    auto copyWith = [&](const QByteArray& index, const QString& name) {
        const QString copy = dir + "-" + name;
        // If the target folder existed, cp would put the theme inside it as a subfolder instead of
        // making it the copy.
        QDir(copy).removeRecursively();
        // The -a option keeps the modification times, so the folders in the copy are still 60
        // seconds old.
        EXPECT_EQ(QProcess::execute("cp", {"-a", dir, copy}), 0);
        QFile f(copy + "/icon-theme.cache");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(index);
        f.close();
        // Creating the index has just renewed the time of the folder holding it. Setting that back
        // leaves the index, written now, newer than the folders and therefore usable.
        setTime(copy, 60);
        return copy;
    };
    const QByteArray index = themeCache(folders, icons);
    const QString fresh = copyWith(index, "fresh");
    for (const auto& [name, files] : expected) {
        EXPECT_EQ(Pictures::themeFiles(fresh, name), in(fresh, files)) << name.toStdString();
        EXPECT_EQ(Pictures::themeFiles(fresh, name, Pictures::Lookup::FileByFile), in(fresh, files)) << name.toStdString();
    }
    // The index answers by itself: a file it lists is found without a look.
    QFile::remove(fresh + "/48x48/apps/elsewhere.png");
    // Removing the picture renewed its folder, which would have ruled the index out; with the old
    // time back, the index must still name the file that is gone.
    setTime(fresh + "/48x48/apps", 60);
    EXPECT_EQ(Pictures::themeFiles(fresh, "elsewhere"), in(fresh, expected.at("elsewhere")));

    // A picture added after the index: its folder is newer, the index unused.
    const QString stale = copyWith(index, "stale");
    // The index is now 30 seconds old while the folder changed next is brand new, so the order is
    // clear even with times of whole seconds.
    setTime(stale + "/icon-theme.cache", 30);
    QFile added(stale + "/16x16/legacy/late.png");
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.close();
    EXPECT_EQ(Pictures::themeFiles(stale, "late"),
              (Files{{QSize(16, 16), stale + "/16x16/legacy/late.png"}, {QSize(24, 24), stale + "/24x24/legacy/late.png"},
                     {QSize(48, 48), stale + "/48x48/legacy/late.png"}}));
    // The whole index is 156 + 81 = 237 bytes, so the cut one keeps 118: its header is intact but
    // points to a folder list at 132, beyond the end. These files are newer than the folders, so
    // it is their contents that must rule them out.
    for (const auto& [why, bytes] : {std::pair{"cut", index.left(index.size() / 2)}, {"foreign", QByteArray("not an index")},
                                     {"empty", QByteArray()}}) {
        const QString copy = copyWith(bytes, why);
        for (const auto& [name, files] : expected)
            EXPECT_EQ(Pictures::themeFiles(copy, name), in(copy, files)) << why << " " << name.toStdString();
    }
    // The copies lie beside the temporary folder, not in it, so its own clean-up does not reach
    // them.
    for (const char* name : {"-fresh", "-stale", "-cut", "-foreign", "-empty"}) QDir(dir + name).removeRecursively();

    // The machine's theme.
    const QString adwaita = "/usr/share/icons/" + Pictures::themeName();
    for (const char* command : {"Setup.AdvShapeButton4", "Form1.AdvShapeButton3", "Form1.Web", "Form1.Close", "nav.Purchase",
                                "nav.WX", "nav.Often", "Purchase.AdvShapeButton2", "KC.AdvShapeButton6", "Member.Button4",
                                "WX.AdvSmoothLabel110", "link.bullet"}) {
        const QString name = Pictures::iconName(command);
        // Two empty lists would be equal, so the comparison below means something only once a file
        // has been found.
        EXPECT_FALSE(Pictures::themeFiles(adwaita, name).empty()) << command;
        EXPECT_EQ(Pictures::themeFiles(adwaita, name), Pictures::themeFiles(adwaita, name, Pictures::Lookup::FileByFile))
            << command;
    }
}

// The style's standard icons, made when first drawn or looked at, are the
// base style's own: the menu bar's extension button when the menus do not
// fit, a message box's, the tab close button's.
TEST_F(ShellLookTest, StandardIconsAreTheStylesOwnWhenAsked)
{
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(proxy);
    QStyle* base = proxy->baseStyle();
    // Compares by what can be seen: whether there is an icon, its sizes, and its pixels at three
    // sizes in two modes.
    auto same = [](const QIcon& a, const QIcon& b, const std::string& what) {
        EXPECT_EQ(a.isNull(), b.isNull()) << what;
        EXPECT_EQ(a.availableSizes(), b.availableSizes()) << what;
        for (int side : {16, 24, 32})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                EXPECT_EQ(a.pixmap(QSize(side, side), mode).toImage(), b.pixmap(QSize(side, side), mode).toImage())
                    << what << " " << side;
    };
    for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxInformation,
                             QStyle::SP_MessageBoxQuestion, QStyle::SP_FileDialogContentsView, QStyle::SP_TitleBarCloseButton,
                             QStyle::SP_DialogOkButton}) {
        same(QApplication::style()->standardIcon(which), base->standardIcon(which), std::to_string(int(which)));
        // A copy taken before it was made, and asked with an option.
        const QIcon early = QApplication::style()->standardIcon(which);
        same(QIcon(early), base->standardIcon(which), "copy " + std::to_string(int(which)));
        QStyleOption opt;
        same(QApplication::style()->standardIcon(which, &opt), base->standardIcon(which, &opt), "option");
    }

    QMainWindow w;
    // Twelve menus cannot fit into 300 pixels, which forces the menu bar to show its extension
    // button.
    for (int i = 0; i < 12; ++i) w.menuBar()->addMenu(QStringLiteral("商品进货%1").arg(i));
    w.resize(300, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // This is the object name Qt itself gives the button; the assertion stops the test if it is
    // not found.
    auto* extension = w.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_TRUE(extension);
    EXPECT_TRUE(extension->isVisible());
    same(extension->icon(), base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, w.menuBar()),
         "extension");
    EXPECT_FALSE(extension->grab().isNull());
}

// A link measured once still follows a new text and a new font, and the
// link panel's width with it.
TEST_F(ShellLookTest, LinkSizeFollowsItsTextAndFont)
{
    TF_Purchase hub(nullptr);
    QAbstractButton* link = hub.control("Label1");
    ASSERT_TRUE(link);
    const QSize first = link->sizeHint();
    const int panel = hub.linksWidth(420);
    EXPECT_EQ(link->sizeHint(), first);
    // setText is not virtual, so a link cannot catch the change by overriding it; a remembered
    // size has to be checked against the current text.
    link->setText(link->text() + QStringLiteral("（本月）"));  // through the base class
    const QSize longer = link->sizeHint();
    EXPECT_GT(longer.width(), first.width());
    EXPECT_GT(hub.linksWidth(420), panel);
    QFont big = link->font();
    // QFontInfo gives the real pixel size, whereas QFont::pixelSize is -1 for a font set in
    // points.
    big.setPixelSize(QFontInfo(big).pixelSize() * 2);
    link->setFont(big);
    EXPECT_GT(link->sizeHint().width(), longer.width());
    EXPECT_GT(link->sizeHint().height(), longer.height());
    EXPECT_EQ(link->minimumSizeHint(), link->sizeHint());
}

TEST_F(ShellLookTest, ThreeStatesFromOnePictureAndTheFaceTextWithoutOne)
{
    PictureButton b("采购入库", Pictures::forCommand("Purchase.AdvShapeButton1"));
    ASSERT_TRUE(b.hasPicture());
    b.resize(110, 90);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QEvent leave(QEvent::Leave);
    // The window may open under the mouse pointer, which would make the button hot already; the
    // leave event gives a known start.
    QCoreApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.state(), PictureButton::State::Normal);
    const QImage normal = b.grab().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.state(), PictureButton::State::Hot);
    const QImage hot = b.grab().toImage();
    EXPECT_GT(brightness(hot), brightness(normal));
    // No leave event has been sent since the enter event, so this also shows that pressed wins
    // over hot.
    b.setDown(true);
    EXPECT_EQ(b.state(), PictureButton::State::Pressed);
    const QImage pressed = b.grab().toImage();
    EXPECT_NE(pressed, normal);
    EXPECT_NE(pressed, hot);

    // The hot picture is the same picture, lighter, its transparency kept.
    const QPixmap pic = Pictures::forCommand("Purchase.AdvShapeButton1").pixmap(48, 48);
    const QImage a = pic.toImage(), l = PictureButton::statePicture(pic, PictureButton::State::Hot).toImage();
    ASSERT_EQ(a.size(), l.size());
    for (const QPoint p : {QPoint(24, 24), QPoint(10, 30), QPoint(0, 0)}) {
        EXPECT_EQ(qAlpha(a.pixel(p)), qAlpha(l.pixel(p)));
        // Grey is compared at opaque pixels alone, since the colour stored under transparency is
        // not what the eye sees. Equal is allowed because white cannot get lighter.
        if (qAlpha(a.pixel(p)) == 255) EXPECT_GE(qGray(l.pixel(p)), qGray(a.pixel(p)));
    }

    // No picture: the face text alone, never an empty button.
    PictureButton bare("采购订单", Pictures::forCommand("no.such.command"));
    EXPECT_FALSE(bare.hasPicture());
    bare.resize(110, 90);
    const QImage face = bare.grab().toImage();
    int dark = 0;
    // Counts dark pixels as a sign of drawn text: of 110 * 90 = 9900 pixels, more than 30 must
    // have a grey value below 100.
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) dark += qGray(face.pixel(x, y)) < 100;
    EXPECT_GT(dark, 30);
}

TEST_F(ShellLookTest, ArrowsRunEdgeToEdgeBetweenButtons)
{
    ConnectorPanel panel;
    panel.resize(400, 200);
    auto* a = new QWidget(&panel);
    auto* b = new QWidget(&panel);
    auto* c = new QWidget(&panel);
    a->setGeometry(10, 50, 100, 80);
    b->setGeometry(250, 50, 100, 80);
    c->setGeometry(250, 50, 100, 80);  // on top of b: no arrow
    panel.connectFlow(a, b);
    panel.connectFlow(b, c);
    const auto arrows = panel.arrows();
    ASSERT_EQ(arrows.size(), 1u);
    // The right side of a is at 10 + 100 = 110 and the left side of b at 250, so with 4 pixels of
    // air the arrow runs from 114 to 246. Its height is the middle of both, 50 + 80 / 2 = 90.
    EXPECT_DOUBLE_EQ(arrows[0].first.x(), 114);  // the right side of a, 4 px out
    EXPECT_DOUBLE_EQ(arrows[0].second.x(), 246);
    EXPECT_DOUBLE_EQ(arrows[0].first.y(), 90);
    // Both flows have b at one end, so hiding it leaves no arrow. The panel is never shown here,
    // so arrows must go by whether a widget was hidden, not by whether it is on screen.
    b->hide();
    EXPECT_TRUE(panel.arrows().empty());
}

TEST_F(ShellLookTest, StandardButtonsReadChinese)
{
    ASSERT_TRUE(loadQtTranslations());
    WidgetMessageService service;
    QString ok, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The handler has to be in place before show is called, since that call waits for the box to
    // be closed. It copies the texts out for the checks below and then closes the box itself.
    whenModal("MessageBox", [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        ok = box->button(QMessageBox::Ok)->text();
        caption = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    service.show("数据已保存。", "系统信息", MessageService::Icon::Information);
    EXPECT_EQ(ok, "确定");
    EXPECT_EQ(caption, "系统信息");
    EXPECT_EQ(icon, QMessageBox::Information);

    QMessageBox box(QMessageBox::Question, "系统提示", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Just the beginning is compared, because Qt's translations may add a shortcut letter in
    // brackets after the word.
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith("取消"));
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith("是"));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith("否"));
}

TEST_F(ShellLookTest, LongNamesInTheDatabaseNeverWidenTheDialogs)
{
    auto dm = start();
    const QString longName = QString(200, QChar(0x5F20));  // 200 x 张
    DbConnection& db = dm->ADOConnection1();
    db.execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Mobile) values('02',:v0,'',1,0,0)", {longName});
    db.execute("insert into UseLog(Date_Time,U_Name,Content) values('2026-01-01 10:00:00',:v0,:v0)", {longName});
    // There is no where clause, so every account set gets the long name and the long remark.
    dm->ADObasicDB().execute("update DBSet set DB_Name=:v0, DB_Bz=:v0", {longName});

    auto fits = [](QWidget* d, const char* what) {
        d->show();
        QCoreApplication::processEvents();
        // The minimum size is checked besides the actual one because Qt will not let a layout
        // shrink below it; the frame geometry adds the title bar and borders.
        EXPECT_LE(d->minimumSizeHint().width(), 1024) << what;
        EXPECT_LE(d->minimumSizeHint().height(), 768) << what;
        EXPECT_LE(d->frameGeometry().width(), 1024) << what;
        EXPECT_LE(d->frameGeometry().height(), 768) << what;
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(d)) continue;
            EXPECT_TRUE(d->rect().contains(QRect(b->mapTo(d, QPoint(0, 0)), b->size())))
                << what << ": " << b->text().toStdString();
        }
        EXPECT_TRUE(d->grab().save(screenshotDir() + "/long-" + what + ".png"));
    };
    {
        TF_Login login(*dm, 0);
        login.AdvComboBox1->setCurrentIndex(login.AdvComboBox1->findText(longName));
        // findText gives -1 for a name that is not in the list, which would leave the box empty
        // and the width check without its long text.
        ASSERT_EQ(login.AdvComboBox1->currentText(), longName);
        fits(&login, "login");
        login.close();
    }
    {
        TF_Log log(*dm);
        log.ComboBox1->setCurrentIndex(log.ComboBox1->findText(longName));
        fits(&log, "log");
        log.close();
    }
    {
        TF_Account chooserDlg(dm->ADObasicDB(), 1);
        chooserDlg.setRows(AccountSets::list(dm->ADObasicDB()));
        fits(&chooserDlg, "account-chooser");
        chooserDlg.close();
    }
    {
        TF_AccountAddSQL wizard(dm->ADObasicDB(), 1);
        fits(&wizard, "account-wizard");
        wizard.close();
    }
    {
        TF_Set_Account sets(dm->ADObasicDB());
        fits(&sets, "account-sets");
        sets.close();
    }

    // The operator dialog takes no more than the column holds.
    TF_Set_UseAdd add(*dm, QString());
    typeText(add.Edit1, longName);
    // The 200 characters typed are cut to 50 by the field itself, before anything reaches the
    // database.
    EXPECT_EQ(add.Edit1->text().size(), 50);
    EXPECT_EQ(add.Edit1->maxLength(), 50);
}

TEST_F(ShellLookTest, LoginDialogHasNoSizeButtonsAndSelectsAWrongPassword)
{
    auto dm = start();
    TF_Login login(*dm, 0);
    EXPECT_FALSE(login.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(login.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(login.windowFlags() & Qt::WindowCloseButtonHint);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    login.activateWindow();
    typeText(login.AdvEdit1, "wrong");
    // The focus is moved away first, so that finding it on the password field afterwards is the
    // work of Button1Click.
    login.AdvComboBox1->setFocus();
    login.Button1Click();
    EXPECT_EQ(msgs.last(), "您输入的用户密码不正确，请重新输入！");
    EXPECT_EQ(login.focusWidget(), login.AdvEdit1);
    // With the wrong password selected, the next key typed replaces it.
    EXPECT_EQ(login.AdvEdit1->selectedText(), "wrong");
}

TEST_F(ShellLookTest, CommandsWithoutTheirProgramOrBrowserSayWhy)
{
    auto w = window(QSize(1024, 768));
    w->AdvPOS->click();
    // Both checks in this test rely on the program and the help document not being present where
    // it runs.
    EXPECT_EQ(msgs.last(), "没有找到前台POS程序“QuTovu_POS.exe”，请把它安装到本系统的程序目录中。");
    EXPECT_EQ(msgs.shown.back().caption, "系统信息");
    screens().run("menu.N78");
    EXPECT_EQ(msgs.last(), "没有找到帮助文档“QuTovu帮助.doc”。");
}

TEST_F(ShellLookTest, NoDialogGrowsBeyondTheScreen)
{
    // A plain QDialog has no sizing code of its own, so the limit has to come from what was
    // installed for the whole application.
    QDialog big;
    big.resize(5000, 4000);
    big.show();
    QCoreApplication::processEvents();
    const QRect avail = big.screen()->availableGeometry();
    EXPECT_LE(big.frameGeometry().width(), avail.width());
    EXPECT_LE(big.frameGeometry().height(), avail.height());
    // The position matters as well as the size: a dialog that is small enough may still hang over
    // an edge.
    EXPECT_TRUE(avail.contains(big.frameGeometry()));
    // A second resize while the dialog is showing, with no events processed before the check, so
    // the limit must hold at once.
    big.resize(6000, 6000);
    EXPECT_LE(big.width(), avail.width());
}

TEST_F(ShellLookTest, StatusPanesAreFramedApart)
{
    auto w = window(QSize(1024, 768));
    for (QLabel* pane : {w->RzStatusPane1, w->RzStatusPane2, w->RzStatusPane3, w->Label1})
        EXPECT_NE(pane->frameShape(), QFrame::NoFrame) << pane->objectName().toStdString();
    // Both panes are mapped into window coordinates, since positions relative to a parent could
    // not be compared if the parents differed.
    const QRect a(w->RzStatusPane1->mapTo(w.get(), QPoint()), w->RzStatusPane1->size());
    const QRect b(w->RzStatusPane2->mapTo(w.get(), QPoint()), w->RzStatusPane2->size());
    EXPECT_FALSE(a.intersects(b));
}
