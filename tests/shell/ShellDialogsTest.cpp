// The shell's small windows: the distributor list read from its file.
#include "tests/shell/ShellTestSupport.h"

#include "shell/Distributors.h"
#include "shell/Download.h"
#include "shell/OneOrAll.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Writes the text to one fixed path in the sandbox, replacing what the previous call left, so a
// list must be read before the next call. The file closes when the function returns, which puts
// the text on disk before the caller opens it.
QString distributorFile(const QByteArray& text)
{
    const QString path = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("distributors.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

} // namespace

TEST(DistributorListTest, LinesBecomeRowsWithSeparators)
{
    // The heading line gives no row, but a first line that is no heading does. In the third case
    // "abc" is dropped without an error, a line with an empty name stays under Acme Ltd, and an
    // empty row is put before the next name, Beta. Text after the fourth tab stays in the fifth
    // column, tab included. Gamma has three fields: it is kept, padded to five, and sets the error
    // flag.
    const struct {
        const char* text;
        std::vector<QStringList> rows;
        bool error;
    } cases[] = {
        {"Distributor\tCountry\teMail\tPhone\tFax\n", {}, false},
        {"", {}, false},
        {"Acme Ltd\tUK\ta@acme.example\t+44 1\t+44 2\tand more\nabc\n\tUK\tb@acme.example\t3\t4\nBeta\tDE\tc@beta.example\t5\t6\n",
         {{"Acme Ltd", "UK", "a@acme.example", "+44 1", "+44 2\tand more"},
          {"", "UK", "b@acme.example", "3", "4"},
          {"", "", "", "", ""},
          {"Beta", "DE", "c@beta.example", "5", "6"}},
         false},
        {"Gamma\tFR\tonly three\n", {{"Gamma", "FR", "only three", "", ""}}, true},
    };
    for (const auto& c : cases) {
        const TDistributorList list = ReadDistributorList(distributorFile(c.text));
        EXPECT_EQ(list.Rows, c.rows) << c.text;
        EXPECT_EQ(list.DataError, c.error) << c.text;
    }
    EXPECT_TRUE(ReadDistributorList(QStringLiteral("/no/such/file.txt")).Rows.empty());
    // The five widths add up to the 600 asked for, with nothing lost to rounding.
    const std::vector<int> widths = DistributorColumnWidths(600);
    EXPECT_EQ(widths, (std::vector<int>{165, 85, 137, 106, 107}));
}

TEST(DistributorListTest, WindowListsTheFile)
{
    TfrmDistributors w;
    w.FileName = distributorFile("Distributor\theader\nAcme Ltd\tUK\ta@acme.example\t1\t2\nBeta\tDE\tc@beta.example\t5\t6\n");
    w.show();
    // Two distributors make three items because of the empty row between them, so Beta is item 2.
    // The assertion ends the test before that item is used if it doesn't exist.
    ASSERT_EQ(w.lvDistributors->topLevelItemCount(), 3);
    EXPECT_EQ(w.lvDistributors->topLevelItem(2)->text(2), QStringLiteral("c@beta.example"));
    w.grab().save(QStringLiteral(QV_BIN_DIR "/shell-distributors.png"));
}

TEST(ShellDialogsTest, CreateOptionAndDownloadWindows)
{
    TFormONEORALL option;
    EXPECT_FALSE(option.SaveInDesktop);
    EXPECT_TRUE(option.RadioButtonALL->isChecked());
    // Queued before ShowModal and run by the event loop inside it; queued afterwards it would come
    // too late, as the call blocks until OK is clicked.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(option.RadioButtonONE, Qt::LeftButton);
        option.grab().save(QStringLiteral(QV_BIN_DIR "/shell-oneorall.png"));
        option.btnOk->click();
    });
    EXPECT_EQ(option.ShowModal(), plat::mrOk);
    EXPECT_TRUE(option.RadioButtonONE->isChecked());

    TfrmDownload download;
    download.Display(QStringLiteral("Downloading update"), QStringLiteral("Download progress"));
    download.Timer(10, 0, 4);
    download.HideEnabled(false);
    EXPECT_FALSE(download.btnHideToBg->isEnabled());
    // The button must be enabled again first: click() does nothing on a disabled button, and the
    // window would stay visible.
    download.HideEnabled(true);
    download.grab().save(QStringLiteral(QV_BIN_DIR "/shell-download.png"));
    download.btnHideToBg->click();
    EXPECT_FALSE(download.isVisible());
}
