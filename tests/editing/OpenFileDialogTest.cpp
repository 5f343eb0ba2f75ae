// The program's open dialog on a real folder: which entries it offers, what
// closes it and what keeps it open, driven with mouse and keyboard events.
#include "tests/editing/EditingTestSupport.h"

#include "editing/JobOptions.h"
#include "editing/OpenFileDialog.h"

#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTreeView>

using namespace edtest;

namespace {

// Gives each test a real folder with small files and one subfolder, and drives the dialog there by
// mouse and keyboard. open prepares and shows the dialog and waits until the entries have arrived;
// only then can entryCentre find a row to click, and viewport names the widget that must receive
// the click. Both helpers follow the view style, because the details list is a different widget
// from the one behind the other styles, so they must be asked again after a change of style.
class OpenFileDialogTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // The names cover the ways an entry can match: an extension in lower and in upper case, no
        // extension at all, a second job type, and two files that the job list must leave out. The
        // content is only "x", so these files can be listed but are not real jobs.
        for (const char* name : {"rack.qzj", "RACK2.QZJ", "locked", "export.sje", "notes.txt", "image.png"}) {
            QFile f(path(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // The folder has to exist before the file in it is opened, since QFile does not create
        // folders.
        QDir(dir()).mkpath(QStringLiteral("older"));
        QFile f(path(QStringLiteral("older/inner.qzj")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Shows the dialog on the test folder and waits for its list.
    void open(TfrmOpenFileDialog& d, const QString& exts, TfrmOpenFileDialog::TFileFilter filter = {})
    {
        d.Prepare(dir(), exts, std::move(filter));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // The folder is read in the background. The subfolder is a good sign to wait for because
        // it is shown whatever filter is set. An ASSERT in this helper ends only the helper, not
        // the test that called it.
        ASSERT_TRUE(WaitFor([&] { return d.ShownEntries().contains(QStringLiteral("older")); }));
        QTest::qWait(150); // the rest of the folder arrives
    }
    QPoint entryCentre(TfrmOpenFileDialog& d, const QString& name)
    {
        QAbstractItemView* v = d.GetViewStyle() == 3 ? static_cast<QAbstractItemView*>(d.lvDetails) : d.lvIcons;
        const QModelIndex root = v->rootIndex();
        for (int r = 0; r < v->model()->rowCount(root); ++r) {
            const QModelIndex i = v->model()->index(r, 0, root);
            if (i.data().toString() == name) {
                // Scrolling must come before visualRect, which depends on the scroll position and
                // would otherwise give a point outside the visible part.
                v->scrollTo(i);
                return v->visualRect(i).center();
            }
        }
        // The failure is recorded and an empty point returned, which QTest takes as the middle of
        // the widget. Later failures in the same test may only follow from this one.
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }
    QWidget* viewport(TfrmOpenFileDialog& d)
    {
        return d.GetViewStyle() == 3 ? d.lvDetails->viewport() : d.lvIcons->viewport();
    }
};

TEST_F(OpenFileDialogTest, TheJobListOffersJobsFilesWithoutExtensionAndFolders)
{
    TfrmOpenFileDialog d(nullptr);
    open(d, JobFileExt() + QStringLiteral(";;") + VuvizerodJobExt());
    // The empty piece between the two separators is an entry of its own and stands for files
    // without extension, which is why "locked" is offered below.
    EXPECT_EQ(d.Extensions(), (QStringList{QStringLiteral(".qzj"), QString(), QStringLiteral(".sje")}));
    QStringList shown = d.ShownEntries();
    // The plain sort puts upper case before lower case, so RACK2.QZJ leads the expected list. The
    // order on screen is checked apart from it.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("RACK2.QZJ"), QStringLiteral("export.sje"), QStringLiteral("locked"),
                                  QStringLiteral("older"), QStringLiteral("rack.qzj")}));
    EXPECT_EQ(d.ShownEntries().first(), QStringLiteral("older")) << "folders first";
    SaveShot(d, QStringLiteral("editing-open.png"));
}

TEST_F(OpenFileDialogTest, TheFilterAloneDecides)
{
    TfrmOpenFileDialog d(nullptr);
    // The extensions would let rack.qzj in and keep notes.txt out; the filter turns both round.
    // The folder stays although its name does not pass the filter.
    open(d, QStringLiteral(".qzj;;.sje"), [](const QString& f) { return f.endsWith(QStringLiteral(".txt")); });
    QStringList shown = d.ShownEntries();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("notes.txt"), QStringLiteral("older")}));
    // The main window's filter of the shell passes jobs by their extension.
    TfrmOpenFileDialog j(nullptr);
    // Unlike the extension list above, this filter drops "locked", which has no extension.
    open(j, QString(), [this](const QString& f) { return shell.OpenDialogFilter(f); });
    shown = j.ShownEntries();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("RACK2.QZJ"), QStringLiteral("export.sje"), QStringLiteral("older"),
                                  QStringLiteral("rack.qzj")}));
}

TEST_F(OpenFileDialogTest, WhatClosesTheDialogAndWhatKeepsItOpen)
{
    // One style for each of the two list widgets: 2 uses lvIcons and 3 uses lvDetails.
    for (int style : {2, 3}) {
        TfrmOpenFileDialog d(nullptr);
        d.SetViewStyle(style);
        open(d, QStringLiteral(".qzj;;.sje"));
        // A typed name that does not exist: Open leaves the dialog up.
        QTest::keyClicks(d.edFile, QStringLiteral("missing.qzj"));
        QTest::mouseClick(d.btnOpenFile, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()) << "style " << style;
        // A click on a file names it.
        d.edFile->clear();
        QTest::mouseClick(viewport(d), Qt::LeftButton, {}, entryCentre(d, QStringLiteral("rack.qzj")));
        EXPECT_EQ(d.GetFileName(), QStringLiteral("rack.qzj"));
        EXPECT_EQ(d.GetFullFileName(), path(QStringLiteral("rack.qzj")));
        // A double click on a folder opens it and keeps the dialog up.
        const QPoint folder = entryCentre(d, QStringLiteral("older"));
        QTest::mouseClick(viewport(d), Qt::LeftButton, {}, folder);
        QTest::mouseDClick(viewport(d), Qt::LeftButton, {}, folder);
        EXPECT_TRUE(d.isVisible());
        // Compared as QDir, so that two spellings of the same folder count as equal.
        EXPECT_EQ(QDir(d.GetFolder()), QDir(path(QStringLiteral("older")))) << d.GetFolder().toStdString();
        // The new folder is also read in the background, so its file has to be waited for.
        ASSERT_TRUE(WaitFor([&] { return d.ShownEntries().contains(QStringLiteral("inner.qzj")); }));
        // Enter with a file that exists closes with OK.
        d.edFile->setText(QStringLiteral("inner.qzj"));
        d.edFile->setFocus();
        QTest::keyClick(d.edFile, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.GetModalResult(), plat::mrOk);
        // The bare name is joined to the folder now open, not to the one the dialog started in.
        EXPECT_EQ(d.GetFullFileName(), path(QStringLiteral("older/inner.qzj")));
    }
}

TEST_F(OpenFileDialogTest, SingleClickOnAFolderOpensItAndViewStylesKeepTheFolder)
{
    TfrmOpenFileDialog d(nullptr);
    open(d, QString());
    // One click is enough here, with no double click after it.
    QTest::mouseClick(viewport(d), Qt::LeftButton, {}, entryCentre(d, QStringLiteral("older")));
    EXPECT_EQ(QDir(d.GetFolder()), QDir(path(QStringLiteral("older"))));
    for (int style : {0, 1, 2, 3}) {
        d.SetViewStyle(style);
        EXPECT_EQ(d.GetViewStyle(), style);
        EXPECT_EQ(QDir(d.GetFolder()), QDir(path(QStringLiteral("older"))));
    }
    // 7 is outside the range 0 to 3 and the dialog is left in the details view.
    d.SetViewStyle(7);
    EXPECT_EQ(d.GetViewStyle(), 3);
    d.actViewIcons->trigger();
    EXPECT_EQ(d.GetViewStyle(), 0);
    // Cancel always closes.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.GetModalResult(), plat::mrCancel);
}

TEST_F(OpenFileDialogTest, OpenJobFileWithoutNameOpensTheChosenJob)
{
    // The small files of SetUp cannot be loaded as jobs, so a real one with 2 labels is written
    // for this test.
    std::unique_ptr<TJobSet> source(MakeLabelJob());
    WriteJob(*source, path(QStringLiteral("chosen.qzj")));
    shell.SetJobFullFileName(path(QStringLiteral("rack.qzj"))); // the dialog starts in its folder
    // Set up before OpenJobFile, which does not return until the dialog is closed. The double
    // click on the file both chooses it and closes the dialog.
    WhenModal<TfrmOpenFileDialog>([this](TfrmOpenFileDialog& d) {
        WaitFor([&] { return d.ShownEntries().contains(QStringLiteral("chosen.qzj")); });
        EXPECT_EQ(QDir(d.GetFolder()), QDir(dir()));
        const QPoint file = entryCentre(d, QStringLiteral("chosen.qzj"));
        QTest::mouseClick(viewport(d), Qt::LeftButton, {}, file);
        QTest::mouseDClick(viewport(d), Qt::LeftButton, {}, file);
    });
    // An empty name makes the function ask with the dialog instead of opening a given file.
    ASSERT_TRUE(OpenJobFile(QString()));
    EXPECT_EQ(shell.JobFullFileName(), path(QStringLiteral("chosen.qzj")));
    EXPECT_EQ(CurrentJob()->NumOfLabelBricks(), 2);
}

} // namespace

// A full path typed into "File name" opens that file, wherever the dialog
// stands; the details list names the program's own files by their type.
TEST_F(OpenFileDialogTest, ATypedFullPathOpensThatFileAndJobsShowTheirType)
{
    TfrmOpenFileDialog d(nullptr);
    d.SetViewStyle(3);
    open(d, JobFileExt() + QStringLiteral(";;") + VuvizerodJobExt());
    // Rows are counted below the root index, which stands for the folder shown. Column 0 holds the
    // name and column 2 the type.
    const QModelIndex root = d.lvDetails->rootIndex();
    QMap<QString, QString> types;
    for (int r = 0; r < d.lvDetails->model()->rowCount(root); ++r)
        types[d.lvDetails->model()->index(r, 0, root).data().toString()] =
            d.lvDetails->model()->index(r, 2, root).data().toString();
    EXPECT_EQ(types.value(QStringLiteral("rack.qzj")), QStringLiteral("Quibrel Vextane job"));
    // The type is found without regard to the case of the extension.
    EXPECT_EQ(types.value(QStringLiteral("RACK2.QZJ")), QStringLiteral("Quibrel Vextane job"));
    EXPECT_EQ(types.value(QStringLiteral("export.sje")), QStringLiteral("Vuvizerod job"));
    SaveShot(d, QStringLiteral("editing-open-details.png"));

    const QString elsewhere = path(QStringLiteral("older/inner.qzj"));
    QTest::keyClicks(d.edFile, elsewhere);
    // A full path is taken as it stands and is not joined to the folder shown, unlike the bare
    // names in the tests above.
    EXPECT_EQ(d.GetFullFileName(), elsewhere);
    d.edFile->setFocus();
    QTest::keyClick(d.edFile, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.GetModalResult(), plat::mrOk);
    EXPECT_EQ(d.GetFullFileName(), elsewhere);
}
