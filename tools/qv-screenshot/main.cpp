// Renders the shared dialogs offscreen into PNG files, to check their
// layout without a display:
//   qv-screenshot [folder]
// writes confirm.png (a yes/no question with the never-ask-again box),
// retry.png, input.png and baseform.png (a base window with a row of action
// buttons).
#include "foundation/ui/BaseForm.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Retry.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <cstdio>
#include <cstring>

namespace {

// Draws the widget into a picture without showing it and prints the path with the size in pixels.
// A failed write is reported and returned as false rather than ending the run, so main can still
// make the remaining pictures.
bool save(QWidget& w, const QString& path)
{
    // A widget that was never shown may not have its style and font applied yet; without this the
    // picture could differ from the real window.
    w.ensurePolished();
    const QPixmap shot = w.grab();
    if (!shot.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), shot.width(), shot.height());
    return true;
}

} // namespace

const char* const kUsage = "usage: qv-screenshot [folder]\n"
                          "Writes confirm.png, retry.png, input.png and baseform.png into the folder\n"
                          "(default: the working folder).\n";

int main(int argc, char** argv)
{
    // Arguments are settled before the application object exists, so the usage text and the errors
    // need no window system.
    if (argc > 2) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An option is never taken for a folder name.
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "qv-screenshot: unknown option %s\n%s", argv[1], kUsage);
        return 1;
    }
    // Has to come before QApplication, which picks its platform plugin as it is built. A platform
    // the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(dir);
    // Settings of this run stay out of the user's.
    const QString sandbox = QDir::tempPath() + QStringLiteral("/qv-screenshot-settings");
    // Set before the shared dialogs are created, so that nothing they do can run ahead of the
    // redirection.
    qputenv("QV_REGISTRY_DIR", (sandbox + QStringLiteral("/registry")).toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", (sandbox + QStringLiteral("/shared")).toLocal8Bit());
    qputenv("QV_USER_DIR", (sandbox + QStringLiteral("/user")).toLocal8Bit());

    CreateSharedDialogs();
    bool ok = true;
    QString target;
    // Stands in for the user: each dialog opened below is photographed into the current target and
    // answered with OK. Target is captured by reference, so it must be set before each dialog
    // call. The save comes first in the condition, so it still runs after an earlier picture has
    // failed.
    SetDialogAutomation([&](TfrmConfirm& f) {
        ok = save(f, target) && ok;
        return int(plat::mrOk);
    });

    target = QDir(dir).filePath(QStringLiteral("confirm.png"));
    frmConfirm()->NeverAgain(QStringLiteral("ScreenshotQuestion"), true);
    ConfirmYesNo(QStringLiteral("The job has changed since it was last saved.\r\n\r\n"
                                "Do you want to save the changes before closing it?"),
                 QStringLiteral("Save changes?"));
    frmConfirm()->ClearNeverAgain();

    target = QDir(dir).filePath(QStringLiteral("retry.png"));
    RetryYesNoCancel(QStringLiteral("The thermal printer does not answer. Check the cable and the power."),
                     QStringLiteral("IMPORTANT"));

    target = QDir(dir).filePath(QStringLiteral("input.png"));
    QString value;
    InputRequired(value, QStringLiteral("Part number:"), QStringLiteral("New template"), QString(),
                  QStringLiteral("QZ-1234"));
    // The base window is saved directly, so the handler and its references to local variables are
    // dropped here.
    SetDialogAutomation(nullptr);

    TBaseForm form;
    form.setWindowTitle(QStringLiteral("Base window"));
    form.resize(480, 220);
    auto* body = new QLabel(QStringLiteral("Window content"), &form);
    body->setAlignment(Qt::AlignCenter);
    plat::SetAlign(body, plat::alClient);
    auto* buttons = new plat::Panel(&form);
    buttons->resize(480, 50);
    plat::SetAlign(buttons, plat::alBottom);
    const struct {
        const char* caption;
        int image;
    } row[] = {{"&Help", 85}, {"&Cancel", 29}, {"&OK", 34}};
    // Gives the buttons a starting row at 0, 110 and 220, each 100 wide with a gap of 10, before
    // the form spaces them itself.
    int x = 0;
    for (const auto& r : row) {
        auto* b = new plat::Button(QString::fromLatin1(r.caption), buttons);
        TBtnImageChanger::SetButtonGlyph(b, r.image);
        b->setGeometry(x, 8, 100, 32);
        x += 110;
    }
    form.SpaceActionButtonsInPanel(buttons);
    // The form is never shown, so the alignment is carried out by hand, after the buttons are
    // spaced and before the picture is taken.
    plat::ArrangeAligned(&form);
    ok = save(form, QDir(dir).filePath(QStringLiteral("baseform.png"))) && ok;
    // Widgets must not outlive the QApplication, so the shared dialogs go while it still exists.
    FreeSharedDialogs();
    return ok ? 0 : 1;
}
