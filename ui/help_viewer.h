#pragma once

#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QToolButton;

namespace kymora {

// The folders in which the help viewer looks for a help file, in order, for
// a program whose executable lies in `appDir`: the installed data folder
// (<appDir>/../share/games/kymora for the usual layout) and the executable's
// own folder, where a build tree keeps a copy.  Empty when `appDir` is not
// an absolute path, so that nothing is ever looked up in the current folder.
QStringList HelpSearchDirs(const QString& appDir);

// The absolute path of the help file `name` in the first of HelpSearchDirs
// that holds it, or an empty string.  `name` must be a bare file name: one
// with a folder in it is never found.
QString FindHelpFile(const QString& name, const QString& appDir);

// A text browser that loads nothing but the one document it is allowed to
// show: no other files, images or style sheets, local or remote.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    // The local file that may be loaded; an empty path allows none.
    void AllowFile(const QString& path) { allowedFile_ = path; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString allowedFile_;
};

// The game's help window: shows a help document and follows the links
// between its topics.  It stands beside the game's window, not over it, and
// takes no part in ending the program.
class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // The anchor of the contents topic at the top of a help document.
    static constexpr const char* kContentsAnchor = "contents";

    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Looks up `name` as FindHelpFile does, brings the window up and opens
    // the file at its contents topic; without the file, says so in the
    // window.  A minimised window comes back as it was before (a maximised
    // one stays maximised), and so does one that was taken off the screen.
    void ShowContents(const QString& name, const QString& appDir);

    // Moves the window beside `owner`, as PlaceBeside says, on the owner's
    // screen.  Meant for a window not yet shown: one the player has moved
    // stays where the player put it as long as this is not called again.
    // Does nothing where the program cannot place windows (Wayland).
    void StandBeside(const QWidget& owner);

    // The file shown, or empty while the window shows its own message.
    QString FilePath() const { return filePath_; }
    HelpBrowser* Browser() const { return browser_; }

private:
    void ShowMissing(const QString& name, const QString& appDir);
    void BringUp();
    void FollowLink(const QUrl& link);
    void UpdateTitle();

    HelpBrowser* browser_ = nullptr;
    QToolButton* contentsButton_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QToolButton* forwardButton_ = nullptr;
    QString filePath_;
};

}  // namespace kymora
