// The About box, the help component and the help viewer, on their own.
// The build keeps a copy of the help file beside this test program, as it
// does beside the game.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>

#include "ui/about_kymora.h"
#include "ui/common_dialog.h"
#include "ui/help_viewer.h"
#include "ui/window_placement.h"

// Lets failed checks show QStrings as text, and points as coordinates.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo by the namespace of the argument's type, so the overloads have to stand
// in Qt's namespace, which the surrounding macros open when Qt is built with one.
inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}
QT_END_NAMESPACE

namespace kymora {
namespace {

const QString kHelpName = QStringLiteral("Zedida.riz");

// Runs `whileOpen` once the modal box is up, then closes the box.
void WithModalAbout(const std::function<void(AboutKymora*)>& whileOpen)
{
    bool ran = false;
    // The timer is queued before ShowModal blocks and fires inside the box's own event loop.
    // Closing the box there is what lets ShowModal return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<AboutKymora*>(QApplication::activeModalWidget());
        ran = true;
        if (box == nullptr) {
            ADD_FAILURE() << "no About box is open";
            return;
        }
        whileOpen(box);
        box->close();
    });
    AboutKymora::ShowModal();
    // Shows that the checks in the callback were reached; otherwise a test could pass without
    // having looked at the box.
    EXPECT_TRUE(ran);
}

// ---------------------------------------------------------------- About box

TEST(AboutKymoraTest, LabelsStandAtTheirPlacesWithTheirTexts)
{
    AboutKymora box;
    // Author and addresses come from macros set by the build, so the expected texts follow the
    // build's settings.
    const QString author = QStringLiteral(KYMORA_AUTHOR);
    const QString email = QStringLiteral(KYMORA_EMAIL);
    const QString website = QStringLiteral(KYMORA_WEBSITE);
    struct Row {
        QLabel* label;
        const char* name;
        QRect geometry;
        QString text;
    };
    // The rectangles are x, y, width and height relative to the box's top-left corner.
    const Row rows[] = {
        {box.Label2, "Label2", {64, 16, 177, 17}, "Kymora version 1.1"},
        {box.Label1, "Label1", {40, 32, 217, 17}, "a freeware game written by " + author + "."},
        {box.Label4, "Label4", {32, 64, 201, 17}, "Any comments or bug reports can be sent"},
        {box.Label3, "Label3", {64, 80, 145, 17}, "to " + email},
        {box.Label6, "Label6", {40, 112, 169, 17}, "Check out " + website},
        {box.Label5, "Label5", {24, 128, 233, 25}, "for other games, short stories and merchandise."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.label, nullptr);
        EXPECT_EQ(row.label->objectName(), row.name);
        EXPECT_EQ(row.label->parentWidget(), &box);
        EXPECT_EQ(row.label->geometry(), row.geometry);
        EXPECT_EQ(row.label->text(), row.text);
        EXPECT_TRUE(row.label->wordWrap());
        EXPECT_EQ(row.label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(row.label->alignment() & Qt::AlignLeft);
    }
    // The six labels are the whole content.
    EXPECT_EQ(box.findChildren<QLabel*>().size(), 6);
}

TEST(AboutKymoraTest, EveryLineFitsInsideItsLabel)
{
    // The labels cut off what does not fit; with the default author and
    // addresses nothing may be lost that way.
    AboutKymora box;
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        // The width is the label's own and the height is generous, so the result is the height the
        // text takes once wrapped. A text that wraps to a second line in a label 17 pixels high
        // would exceed it.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                               Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.height(), label->height()) << label->objectName().toStdString() << ": "
                                                    << label->text().toStdString();
    }
}

TEST(AboutKymoraTest, IsAnOwnerlessApplicationModalWindowWithAFullFrame)
{
    AboutKymora box;
    EXPECT_EQ(box.windowTitle(), "About Kymora");
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box.size(), QSize(293, 174));
    // Qt sets this attribute when a widget is given its own window icon.
    EXPECT_FALSE(box.testAttribute(Qt::WA_SetWindowIcon)) << "the box sets no icon of its own";

    const Qt::WindowFlags flags = box.windowFlags();
    // The mask strips the hint bits and leaves the window type, which has to be a plain window and
    // not a dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    for (const Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
        EXPECT_TRUE(flags.testFlag(hint)) << "missing window hint " << hint;
    }
    // Resizable: no fixed size.
    EXPECT_NE(box.minimumSize(), box.maximumSize());
}

TEST(AboutKymoraTest, HasNoButtonsAndNothingThatTakesTheFocus)
{
    AboutKymora box;
    // The search covers nested children too, so a button inside a layout container would also be
    // found.
    EXPECT_TRUE(box.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(box.focusPolicy(), Qt::NoFocus);
    for (const QWidget* child : box.findChildren<QWidget*>()) {
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
    }
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction) << label->objectName().toStdString();
    }
}

TEST(AboutKymoraTest, ShowModalBlocksUntilClosedAndDestroysTheBox)
{
    QPointer<AboutKymora> first;
    QStringList firstTexts;
    WithModalAbout([&](AboutKymora* box) {
        first = box;
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isModal());
        for (const QLabel* label : box->findChildren<QLabel*>()) firstTexts << label->text();
    });
    // Checked straight after ShowModal returns, with no events processed in between, so the box
    // has to be gone by then.
    EXPECT_TRUE(first.isNull()) << "the closed box still exists";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next box is built afresh and says the same.
    QStringList secondTexts;
    WithModalAbout([&](AboutKymora* box) {
        for (const QLabel* label : box->findChildren<QLabel*>()) secondTexts << label->text();
    });
    // Without this count, two empty lists would pass as equal texts.
    EXPECT_EQ(firstTexts.size(), 6);
    EXPECT_EQ(secondTexts, firstTexts);
}

// ---------------------------------------------------------- Help file lookup

// A fake installation: <root>/bin holds the program, the data folder lies
// where the build says it does relative to it, and <root>/cwd stands in for
// the folder the game was started from.
class HelpLookupTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        binDir = root.filePath("bin");
        // Cleaning resolves the ".." in the relative path, so the result can be compared as text
        // with what the lookup returns.
        dataDir = QDir::cleanPath(binDir + "/" + KYMORA_DATA_DIR_FROM_BIN);
        cwdDir = root.filePath("cwd");
        for (const QString& dir : {binDir, dataDir, cwdDir}) ASSERT_TRUE(QDir().mkpath(dir));
        // The current folder belongs to the whole process. It has to be read before it is changed,
        // so that TearDown can put it back for the following tests and leave the temporary folder
        // before that is deleted.
        savedCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(cwdDir));
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    // Writes a help file into an existing folder, replacing one that is already there. The ASSERT
    // macros need a function returning void, and a failure ends only this helper, not the test
    // that called it.
    static void Plant(const QString& dir, const QByteArray& content = "<html><body>planted</body></html>")
    {
        QFile file(QDir(dir).filePath(kHelpName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir root;
    QString binDir, dataDir, cwdDir, savedCwd;
};

TEST_F(HelpLookupTest, SearchesTheDataFolderThenTheProgramFolder)
{
    EXPECT_EQ(HelpSearchDirs(binDir), QStringList({dataDir, binDir}));
    EXPECT_EQ(dataDir, QDir::cleanPath(root.filePath("share/games/kymora")))
        << "the default layout keeps the data in share/games/kymora beside the program's folder";
}

TEST_F(HelpLookupTest, FindsTheFileWhereverItIsInstalled)
{
    // Goes through three states: the file only beside the program, then in both folders, then only
    // in the data folder.
    Plant(binDir);
    EXPECT_EQ(FindHelpFile(kHelpName, binDir), QDir(binDir).filePath(kHelpName));
    Plant(dataDir);
    EXPECT_EQ(FindHelpFile(kHelpName, binDir), QDir(dataDir).filePath(kHelpName)) << "the installed copy comes first";
    ASSERT_TRUE(QFile::remove(QDir(binDir).filePath(kHelpName)));
    EXPECT_EQ(FindHelpFile(kHelpName, binDir), QDir(dataDir).filePath(kHelpName));
}

TEST_F(HelpLookupTest, NeverLooksInTheCurrentFolder)
{
    Plant(cwdDir);
    // Proves that the trap works: a lookup that fell back on the current folder would find this
    // file.
    ASSERT_TRUE(QFile::exists(kHelpName)) << "the planted file is reachable by its bare name";
    EXPECT_EQ(FindHelpFile(kHelpName, binDir), QString());
    // A program folder that is not an absolute path would be taken from the
    // current folder; it is refused.
    for (const QString& appDir : {QString(), QStringLiteral("."), QStringLiteral("bin"), QStringLiteral("../cwd")}) {
        SCOPED_TRACE(appDir.toStdString());
        // Of the refused folders, "../cwd" leads from the current folder straight to the planted
        // file, so accepting it would give a hit.
        EXPECT_TRUE(HelpSearchDirs(appDir).isEmpty());
        EXPECT_EQ(FindHelpFile(kHelpName, appDir), QString());
    }
}

TEST_F(HelpLookupTest, TakesOnlyABareNameOfAPlainFile)
{
    Plant(dataDir);
    Plant(cwdDir);
    // A name may not carry any path, whether relative, absolute or with backslashes, which are
    // separators on Windows. The absolute one points at a file that exists, so it has to be turned
    // down for its form.
    const QString names[] = {
        "",
        "../share/kymora/" + kHelpName,
        QDir(dataDir).filePath(kHelpName),
        "..\\cwd\\" + kHelpName,
        ".",
        "..",
    };
    for (const QString& name : names) {
        EXPECT_EQ(FindHelpFile(name, binDir), QString()) << name.toStdString();
    }
    // A folder of that name is no help file.
    ASSERT_TRUE(QFile::remove(QDir(dataDir).filePath(kHelpName)));
    // The name now exists only as a folder, so a lookup that merely tested for existence would
    // accept it.
    ASSERT_TRUE(QDir(binDir).mkdir(kHelpName));
    EXPECT_EQ(FindHelpFile(kHelpName, binDir), QString());
}

// --------------------------------------------------------------- Help viewer

QString ProgramFolder()
{
    // This path is absolute, as the lookup requires, and Qt can give it only while an application
    // object exists.
    return QCoreApplication::applicationDirPath();
}

// Every link in the shipped help document leads to a topic in it, and the
// contents list every menu command.
TEST(HelpDocumentTest, EveryLinkLeadsToATopicAndTheContentsNameEveryCommand)
{
    QFile file(QDir(ProgramFolder()).filePath(kHelpName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no help file beside the test program";
    const QString html = QString::fromUtf8(file.readAll());

    // Topic names are collected first, because a link may point forwards to a topic further down.
    std::set<QString> anchors;
    for (const auto& match : QRegularExpression(R"re(<a name="([^"]+)")re").globalMatch(html)) {
        // The set refuses a name it already holds; a link to a repeated name would be ambiguous.
        EXPECT_TRUE(anchors.insert(match.captured(1)).second) << "duplicate anchor " << match.captured(1).toStdString();
    }
    ASSERT_TRUE(anchors.count("contents"));
    int links = 0;
    for (const auto& match : QRegularExpression(R"re(href="([^"]*)")re").globalMatch(html)) {
        const QString href = match.captured(1);
        // A link has to begin with "#", and the rest has to be a collected name: "#tips" needs the
        // anchor "tips".
        ASSERT_TRUE(href.startsWith('#')) << "link out of the document: " << href.toStdString();
        EXPECT_TRUE(anchors.count(href.mid(1))) << "no topic " << href.toStdString();
        ++links;
    }
    // If the pattern no longer fitted the markup, the loop would check nothing; this makes that a
    // failure.
    EXPECT_GT(links, 0);

    // The end of the contents is recognised by this exact markup, line breaks included, so
    // reformatting the help document there means changing this text too.
    const qsizetype contentsEnd = html.indexOf("</ul>\n\n<hr>");
    ASSERT_GT(contentsEnd, 0);
    const QString contents = html.left(contentsEnd);
    for (const char* command : {"New Game", "Show Solution", "Exit", "Add Wave", "Remove Wave", "High Fidelity",
                                "Kymora Help", "About Kymora"}) {
        // Only the contents part is searched, so a command mentioned just in a topic does not
        // count.
        EXPECT_TRUE(contents.contains(QLatin1String(command))) << command;
    }
}

class HelpViewerTest : public testing::Test {
protected:
    // The viewer frees itself when closed; the guard catches that.
    void TearDown() override { delete viewer.data(); }

    // The current topic's name without the "#".
    QString Fragment() const { return viewer->Browser()->source().fragment(); }

    // GoogleTest builds the fixture anew for each test, so every test starts with its own viewer.
    QPointer<HelpViewer> viewer = new HelpViewer();
};

TEST_F(HelpViewerTest, OpensTheFileAtItsContents)
{
    viewer->ShowContents(kHelpName, ProgramFolder());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->FilePath(), QDir(ProgramFolder()).filePath(kHelpName));
    // The browser's source carries the topic as a fragment; toLocalFile drops it, leaving the
    // plain path to compare.
    EXPECT_EQ(viewer->Browser()->source().toLocalFile(), viewer->FilePath());
    EXPECT_EQ(Fragment(), "contents");
    EXPECT_EQ(viewer->windowTitle(), "Kymora Help");
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Tips for finding periods"));
}

TEST_F(HelpViewerTest, FollowsTopicLinksAndComesBackToTheContentsWhenOpenedAgain)
{
    viewer->ShowContents(kHelpName, ProgramFolder());
    // The window is made small so that the document is longer than the view and has to scroll. The
    // events are processed so that the new size is in effect before the scroll position is read.
    viewer->resize(400, 200);
    QApplication::processEvents();
    QScrollBar* scroll = viewer->Browser()->verticalScrollBar();
    const int contentsPosition = scroll->value();

    // Emitting the signal stands in for a mouse click on the link, so the test needs no knowledge
    // of where the link is drawn.
    emit viewer->Browser()->anchorClicked(QUrl("#tips"));
    EXPECT_EQ(Fragment(), "tips");
    EXPECT_GT(scroll->value(), contentsPosition) << "the tips topic lies further down";
    viewer->Browser()->backward();
    EXPECT_EQ(Fragment(), "contents");

    emit viewer->Browser()->anchorClicked(QUrl("#keyboard"));
    // The same file is already open here, so the viewer has to return to the contents even though
    // the document does not change.
    viewer->ShowContents(kHelpName, ProgramFolder());
    EXPECT_EQ(Fragment(), "contents");
    EXPECT_EQ(scroll->value(), contentsPosition);
}

TEST_F(HelpViewerTest, FollowsNoLinkOutOfTheDocument)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString otherFile = other.filePath("other.html");
    {
        // The inner block closes the file, so its content is on disk before the links are tried.
        QFile file(otherFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body>other</body></html>");
    }
    viewer->ShowContents(kHelpName, ProgramFolder());
    const QUrl before = viewer->Browser()->source();
    // Covers a web address, a mail address, an existing local file, and relative names that would
    // be resolved against the open document's folder.
    for (const QUrl& link : {QUrl("https://www.example.org/"), QUrl("mailto:kymora@example.org"),
                             QUrl::fromLocalFile(otherFile), QUrl("other.html"), QUrl("../../etc/passwd")}) {
        emit viewer->Browser()->anchorClicked(link);
        EXPECT_EQ(viewer->Browser()->source(), before) << link.toString().toStdString();
    }
    // Nor does the browser load any other resource, such as an image.
    EXPECT_FALSE(viewer->Browser()->loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(otherFile)).isValid());
    // This address is the open document's own, so the refusal depends on the kind of resource and
    // not on the address.
    EXPECT_FALSE(viewer->Browser()->loadResource(QTextDocument::ImageResource, before).isValid());
    // The same address is accepted as HTML, which shows that the refusals above are not just a
    // loader that never returns anything.
    EXPECT_TRUE(viewer->Browser()->loadResource(QTextDocument::HtmlResource, before).isValid());
}

TEST_F(HelpViewerTest, SaysSoWhenTheFileIsMissingAndOpensItOnceItIsThere)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // A real document is opened first, so that there is old text and history which the missing
    // file has to clear.
    viewer->ShowContents(kHelpName, ProgramFolder());
    ASSERT_FALSE(viewer->FilePath().isEmpty());

    viewer->ShowContents(kHelpName, empty.path());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->FilePath(), QString());
    const QString text = viewer->Browser()->toPlainText();
    EXPECT_FALSE(text.contains("Tips for finding periods")) << "the earlier document is gone";
    // Going back would otherwise bring the earlier document into view while no file counts as
    // open.
    EXPECT_FALSE(viewer->Browser()->isBackwardAvailable());
    EXPECT_TRUE(text.contains("could not be found")) << text.toStdString();
    EXPECT_TRUE(text.contains(kHelpName));
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(empty.path()))) << "names where it looked";
    EXPECT_FALSE(viewer->findChild<QToolButton*>()->isEnabled()) << "no contents to go to";

    viewer->ShowContents(kHelpName, ProgramFolder());
    EXPECT_EQ(Fragment(), "contents");
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Tips for finding periods"));
    EXPECT_TRUE(viewer->findChild<QToolButton*>()->isEnabled());
}

TEST_F(HelpViewerTest, TakesNoPartInEndingTheProgramAndFreesItselfWhenClosed)
{
    // Qt ends the program when the last window with this attribute closes, so an open help window
    // must not keep the game alive.
    EXPECT_FALSE(viewer->testAttribute(Qt::WA_QuitOnClose));
    viewer->ShowContents(kHelpName, ProgramFolder());
    viewer->close();
    // Closing only schedules the deletion. No event loop runs in this test, so the pending
    // deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

TEST_F(HelpViewerTest, ComesBackFromMinimisedToItsEarlierStateAtTheContents)
{
    const Qt::WindowStates before[] = {Qt::WindowNoState, Qt::WindowMaximized};
    for (const Qt::WindowStates earlier : before) {
        SCOPED_TRACE(earlier);
        viewer->ShowContents(kHelpName, ProgramFolder());
        viewer->setWindowState(earlier);
        emit viewer->Browser()->anchorClicked(QUrl("#tips"));
        // Minimised is a flag added to the earlier state. Reopening has to remove that flag alone,
        // so a maximised window comes back maximised.
        viewer->setWindowState(earlier | Qt::WindowMinimized);
        ASSERT_TRUE(viewer->isMinimized());

        viewer->ShowContents(kHelpName, ProgramFolder());
        EXPECT_EQ(viewer->windowState(), earlier);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(Fragment(), "contents");
    }
}

// --------------------------------------------------------- Window placement

TEST(PlaceBesideTest, BesideTheOwnerOnTheScreenOrElseCoveringTheLeastOfIt)
{
    // The game's frame as a window manager with thin borders draws it, and
    // the help window's.
    const QRect game(152, 96, 538, 355);
    const QSize help(562, 505);
    const QRect wide(0, 0, 1280, 800);
    // Each row gives the owner's frame, the size of the window to place, the usable screen area
    // and the expected top-left corner.
    struct Row {
        const char* what;
        QRect owner;
        QSize size;
        QRect available;
        QPoint expected;
    };
    // The order tried is right, left, below, above. Right of the owner is 152 + 538 = 690, and 690
    // + 562 = 1252 fits in 1280. If it would stick out at the bottom it is moved up: 800 - 505 =
    // 295. If no side has room, the screen corner that hides least of the owner is taken: at (462,
    // 263) the overlap is 228 by 188, smaller than at the other three corners. A tie goes to the
    // bottom right.
    const Row rows[] = {
        {"right of it, tops lined up", game, help, wide, {690, 96}},
        {"right, lifted to end at the screen's bottom", {152, 400, 538, 355}, help, wide, {690, 295}},
        {"right, below a panel at the top", {152, 10, 538, 355}, help, {0, 30, 1280, 770}, {690, 30}},
        {"right on a second screen", {1400, 100, 538, 355}, help, {1280, 0, 1920, 1080}, {1938, 100}},
        {"right when both sides have room", {600, 100, 100, 100}, {300, 300}, wide, {700, 100}},
        {"left when the right has no room", {700, 100, 538, 355}, help, wide, {138, 100}},
        {"below when neither side has room", {200, 50, 600, 300}, {560, 480}, {0, 0, 1024, 900}, {200, 350}},
        {"below, left edge kept on the screen", {500, 50, 500, 300}, {560, 480}, {0, 0, 1024, 900}, {464, 350}},
        {"above when only above has room", {200, 550, 600, 300}, {560, 480}, {0, 0, 1024, 900}, {200, 70}},
        {"no room: bottom-right corner covers least", game, help, {0, 0, 1024, 768}, {462, 263}},
        {"no room: top-left corner covers least", {500, 400, 500, 350}, help, {0, 0, 1024, 768}, {0, 0}},
        {"no room, equal either way: right and down", {300, 200, 680, 400}, {560, 480}, wide, {720, 320}},
        {"larger than the screen: top-left corner on it", game, {1400, 900}, {0, 30, 1280, 770}, {0, 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QPoint at = PlaceBeside(row.owner, row.size, row.available);
        EXPECT_EQ(at, row.expected);
        const QRect placed(at, row.size);
        // A window larger than the area cannot lie inside it, so for that row only the position is
        // checked.
        if (row.size.width() <= row.available.width() && row.size.height() <= row.available.height()) {
            EXPECT_TRUE(row.available.contains(placed)) << "off the screen";
        }
    }
}

TEST(CanPlaceWindowsTest, EverywhereButOnWayland)
{
    struct Row {
        const char* platform;
        bool canPlace;
    };
    // Every platform name that begins with "wayland" has to answer no, because Wayland does not
    // let a program choose where its windows stand on the screen.
    const Row rows[] = {
        {"xcb", true},
        {"offscreen", true},
        {"minimal", true},
        {"windows", true},
        {"wayland", false},
        {"wayland-egl", false},
        {"wayland-xcomposite-egl", false},
        {"wayland-brcm", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.platform);
        EXPECT_EQ(CanPlaceWindows(QString::fromLatin1(row.platform)), row.canPlace);
    }
}

// ------------------------------------------------------- The help component

TEST(CommonDialogTest, ShowHelpOpensTheContentsAndReturnsAtOnce)
{
    CommonDialog dialog;
    // The viewer is created on demand, so there is none until help is first asked for.
    EXPECT_EQ(dialog.Viewer(), nullptr);
    // The first round creates the viewer; the second finds it still open at another topic.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog.HelpFile = kHelpName;
        dialog.HelpCommand = CommonDialog::HelpContents;
        dialog.ShowHelp();
        HelpViewer* viewer = dialog.Viewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the game does not wait for help";
        EXPECT_EQ(viewer->FilePath(), QDir(ProgramFolder()).filePath(kHelpName));
        EXPECT_EQ(viewer->Browser()->source().fragment(), "contents");
        // Leave it somewhere else; the next round must bring it back.
        emit viewer->Browser()->anchorClicked(QUrl("#fidelity"));
    }
}

TEST(CommonDialogTest, UsesTheFileAndCommandSetBeforeEachCall)
{
    CommonDialog dialog;
    dialog.HelpFile = kHelpName;
    dialog.ShowHelp();
    // A new component has no command set, and a file name alone must not open a window.
    EXPECT_EQ(dialog.Viewer(), nullptr) << "no command given, nothing opens";

    dialog.HelpCommand = CommonDialog::HelpContents;
    dialog.HelpFile = QStringLiteral("Missing.riz");
    dialog.ShowHelp();
    // A missing file still opens the viewer, which then shows the name it could not find.
    ASSERT_NE(dialog.Viewer(), nullptr);
    EXPECT_EQ(dialog.Viewer()->FilePath(), QString());
    EXPECT_TRUE(dialog.Viewer()->Browser()->toPlainText().contains("Missing.riz"));

    dialog.HelpFile = kHelpName;
    dialog.ShowHelp();
    // The viewer that reported the missing file is used again and now shows the real one.
    EXPECT_EQ(dialog.Viewer()->FilePath(), QDir(ProgramFolder()).filePath(kHelpName));
}

TEST(CommonDialogTest, OpensTheViewerBesideItsWindowAndLeavesAMovedOneWhereItIs)
{
    QWidget game;
    game.setGeometry(20, 30, 200, 100);
    game.show();
    // The frame's size is known only once the window is on the screen, and the expected position
    // is worked out from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&game));
    const QRect gameFrame = game.frameGeometry();
    // Adds the width instead of using right(), because QRect::right() is one less than x + width.
    const QPoint beside(gameFrame.x() + gameFrame.width(), gameFrame.y());
    {
        // The window owns the component as its Qt parent and deletes it, so the test does not.
        auto* dialog = new CommonDialog(&game);
        dialog->HelpFile = kHelpName;
        dialog->HelpCommand = CommonDialog::HelpContents;
        dialog->ShowHelp();
        QPointer<HelpViewer> viewer = dialog->Viewer();
        ASSERT_FALSE(viewer.isNull());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
        EXPECT_EQ(viewer->frameGeometry().topLeft(), beside);
        EXPECT_FALSE(viewer->frameGeometry().intersects(gameFrame));

        // Stands for the player dragging the window; the next help command finds the viewer open
        // and may not place it again.
        const QPoint moved(5, 300);
        viewer->move(moved);
        dialog->ShowHelp();
        EXPECT_EQ(viewer->pos(), moved) << "the help command moved the window back";

        // A window opened anew is placed anew.
        viewer->close();
        // The viewer has to be really gone here, or the next call would reuse it at its moved
        // position.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(viewer.isNull());
        dialog->ShowHelp();
        ASSERT_NE(dialog->Viewer(), nullptr);
        EXPECT_EQ(dialog->Viewer()->pos(), beside);
    }
}

TEST(CommonDialogTest, OpensANewViewerAfterTheLastWasClosedAndTakesItDownWithIt)
{
    // Declared outside the block so that it can still be asked after the component has been
    // destroyed.
    QPointer<HelpViewer> first;
    {
        CommonDialog dialog;
        dialog.HelpFile = kHelpName;
        dialog.HelpCommand = CommonDialog::HelpContents;
        dialog.ShowHelp();
        first = dialog.Viewer();
        ASSERT_FALSE(first.isNull());
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());

        // The component must have noticed that its first viewer is gone; using a stale pointer
        // here would reach a deleted window.
        dialog.ShowHelp();
        first = dialog.Viewer();
        ASSERT_FALSE(first.isNull());
        EXPECT_TRUE(first->isVisible());
    }
    // No events are processed after the block, so the component has to delete an open viewer
    // directly in its own destruction.
    EXPECT_TRUE(first.isNull()) << "the viewer outlived the game's help component";
}

}  // namespace
}  // namespace kymora
