// Button tags, their enable and show rules, the two dispatch routines, the
// drop target with real drag events, and the import sources.
#include "barcodes/classGS1Data.h"
#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "editing/DataEntryDropTarget.h"
#include "editing/classDataSources.h"
#include "foundation/Features.h"
#include "tests/editing/DataEntryRig.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

using namespace edtest;

namespace {

// Feature switches on for a test, the old set back afterwards.
class TSwitchesOn {
public:
    // Adds to the set in force instead of replacing it, so guards can nest: with 11 and 15 on, an
    // inner guard for 6 gives 6, 11 and 15.
    explicit TSwitchesOn(std::initializer_list<int> on) : fOld(CurrentFeatures())
    {
        TFeatureSet s = fOld;
        for (int n : on)
            s.Include(n);
        ReplaceFeatures(s);
    }
    // Puts back the whole saved set, not just the numbers this guard added, so guards must end in
    // reverse order of creation. As a destructor it also runs when a failed ASSERT leaves the test
    // early.
    ~TSwitchesOn() { ReplaceFeatures(fOld); }

private:
    TFeatureSet fOld;
};

// Returns the path so that a call can create the file and pass its name on in one expression. The
// file object closes on return, so the content is on disk before the caller uses it; an existing
// file is overwritten.
QString touch(const QString& path, const QByteArray& content = "x\r\n")
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// The caller owns the result, because Qt's drag and drop events only point to their data and never
// delete it. The tests hold it in a unique_ptr that outlives the events. The files need not exist,
// since only their names go into the URLs.
QMimeData* fileDrag(const QStringList& files)
{
    auto* m = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    m->setUrls(urls);
    return m;
}

} // namespace

TEST(DataSources, SupportedFilesAndHints)
{
    struct Case {
        const char* file;
        bool supported;
        // The tag expected in the output argument; a refused file must come back as btMenu.
        TButtonTagEx tag;
    };
    // The mixed upper and lower case shows that the extension is compared without regard to case.
    // A csv file maps to btImpXLS, not btImpCSV, which is why the dispatch test expects a dropped
    // CSV file to be recorded as "XLS".
    const Case cases[] = {{"DATA.XLSX", true, btImpXLS}, {"old.xls", true, btImpXLS}, {"macro.XLI2", true, btImpXLS},
                          {"list.Csv", true, btImpXLS},  {"notes.txt", true, btImpPaste}, {"cable.ids", false, btMenu},
                          {"picture.png", false, btMenu}, {"noextension", false, btMenu}};
    for (const Case& c : cases) {
        // No row expects btRepeatLast, so a call that left the tag untouched would fail the check
        // below.
        TButtonTagEx tag = btRepeatLast;
        EXPECT_EQ(TButtonTagAuth::supportedFile(QString::fromLatin1(c.file), tag), c.supported) << c.file;
        EXPECT_EQ(tag, c.tag) << c.file;
    }
    // Pins the number of tags: adding or removing one means changing this figure too.
    EXPECT_EQ(ButtonTagCount, 33);
    EXPECT_EQ(ButtonTagHint(btImpCSV), QStringLiteral("Impport a CSV File"));
    EXPECT_EQ(ButtonTagHint(btLWLogout), QStringLiteral("Logout from Linkware Live\u2122"));
    EXPECT_TRUE(ButtonTagHint(btApply).isEmpty());
    EXPECT_EQ(ButtonTagName(btRepeatLast), QStringLiteral("btRepeatLast"));
}

TEST(DataSources, ImportDialogsOfTheFileImports)
{
    struct Case {
        TButtonTagEx tag;
        const char *title, *filter, *ext;
        bool header, aem;
    };
    const char* csv = "Comma Separated (*.csv)|*.csv|ASCII Text (*.txt)|*.txt";
    // The first three rows share title, filter and extension, and only btImpAEM sets the AEM
    // option. The last row shows that a tag without such a dialog yields empty strings and false
    // flags.
    const Case cases[] = {{btImpCSV, "Import a CSV File", csv, "csv", false, false},
                          {btImpOEMCSV, "Import a CSV File", csv, "csv", false, false},
                          {btImpAEM, "Import a CSV File", csv, "csv", false, true},
                          {btImpGS1CSV, "Import a CSV File Containing GS1 Data", "Comma Separated GS1 File (*.csv)|*.csv",
                           "csv", true, false},
                          {btImpIDS, "Import Fluke Cable ID Files", "Fluke cable ID files (*.ids)|*.IDS", "ids", false, false},
                          {btImpXLS, "", "", "", false, false}};
    for (const Case& c : cases) {
        const TImportDialogSettings s = ImportDialogFor(c.tag);
        EXPECT_EQ(s.Title, QString::fromLatin1(c.title));
        EXPECT_EQ(s.Filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(s.DefaultExt, QString::fromLatin1(c.ext));
        EXPECT_EQ(s.HasHeaderLine, c.header);
        EXPECT_EQ(s.AEMOption, c.aem);
    }
    EXPECT_EQ(LinkwareLogoutQuestion(QStringLiteral("ann")), QStringLiteral("Logout of Linkware Live account ann ?"));
    EXPECT_EQ(LinkwareLoggedOutReport(QStringLiteral("ann")), QStringLiteral("User ann has been logged out of Linkware Live"));
}

TEST(DataSources, LockedJobAndGS1DataDisableTheirTags)
{
    // Switch 11 offers the spreadsheet import, 15 the GS1 CSV import on thermal jobs.
    TSwitchesOn on({11, 15});
    const bool thermal = true;
    struct Row {
        TButtonTagEx tag;
        // The first flag is the answer for a locked job without GS1 data, the second for an
        // unlocked job with it. Thus btLWImp stays enabled under the lock but not over GS1 data,
        // and btImpCSV the other way round.
        bool lockedEnabled, gs1Enabled;
    };
    const Row rows[] = {{btImpCSV, false, true},    {btImpGS1CSV, false, true}, {btImpXLS, false, false},
                        {btSeq, false, false},      {btRepeat, false, false},   {btESym, false, false},
                        {btSym, false, false},      {btLWImp, true, false},     {btLWAssets, true, false},
                        {btDate, true, false},      {btImage, true, true},      {btImpAEM, true, false},
                        {btImpIDS, false, false},   {btImpOEMCSV, false, false}, {btEditCut, true, true}};
    for (const Row& r : rows) {
        // btImpCSV with switch 15 wants a job that is not thermal.
        const bool th = r.tag == btImpCSV ? false : thermal;
        EXPECT_EQ(TButtonTagAuth::isEnabled(r.tag, true, false, th), r.lockedEnabled) << ButtonTagName(r.tag).toStdString();
        EXPECT_EQ(TButtonTagAuth::isEnabled(r.tag, false, true, th), r.gs1Enabled) << ButtonTagName(r.tag).toStdString();
    }
    // Visibility ignores the lock; the date stamp is never shown.
    EXPECT_FALSE(TButtonTagAuth::isVisible(btDate, false, false, false));
    // Shown even with lock and GS1 data together, although the table has btSeq disabled by either
    // one alone.
    EXPECT_TRUE(TButtonTagAuth::isVisible(btSeq, true, true, false));
    EXPECT_FALSE(TButtonTagAuth::isVisible(btImpCSV, false, false, false)) << "switch 15 is on";
    {
        // Comes on top of 11 and 15, which stay on. Switch 6 hides btSeq, just seen as visible,
        // and disables btImage, which both columns of the table allow, while btLWAssets stays
        // visible.
        TSwitchesOn vuvizerod({6});
        EXPECT_FALSE(TButtonTagAuth::isVisible(btSeq, false, false, false));
        EXPECT_FALSE(TButtonTagAuth::isEnabled(btImage, false, false, false));
        EXPECT_TRUE(TButtonTagAuth::isVisible(btLWAssets, false, false, false));
    }
}

TEST_F(DataEntryTest, DispatchRunsTheImportEachTagAsksFor)
{
    AddSeries(QStringLiteral("Build 1"), {{"A"}});
    Load();
    // Starts as true so that the false expected below must have been written by the call.
    bool handled = true;
    actions.PerformDataEntryAction(nullptr, btImpCSV, handled, path("missing.csv"));
    EXPECT_FALSE(handled);
    EXPECT_TRUE(imports.calls.isEmpty()) << "a missing file runs nothing";

    // A dropped CSV file goes to the spreadsheet import, not the plain one.
    EXPECT_TRUE(actions.DropFile(touch(path("cables.csv"))));
    EXPECT_EQ(imports.calls, QStringList{"XLS"});
    EXPECT_EQ(actions.DragInfo(), path("cables.csv"));
    EXPECT_FALSE(actions.DropFile(touch(path("cable.ids")))) << "no tag for a cable ID file";

    // The import menu with a text file reads it into the current line.
    touch(path("values.txt"), "one\r\ntwo\r\n");
    // No panel is passed, yet the lines land in the first one, after the "A" already there. The
    // line break at the end of the file adds no empty line.
    actions.PerformDataEntryAction(nullptr, btImpMnu, handled, path("values.txt"));
    EXPECT_TRUE(handled);
    EXPECT_EQ(Panel(0)->Memo()->Lines(), (QStringList{"A", "one", "two"}));

    struct Case {
        TButtonTagEx tag;
        const char* call;
    };
    // Drops the "XLS" entry left by the dropped file, so the list compared below holds this loop's
    // calls alone.
    imports.calls.clear();
    for (Case c : {Case{btImpIDS, "IDS"}, Case{btImpGS1CSV, "GS1"}, Case{btLWImp, "LWLabels"},
                   Case{btLWAssets, "LWAssets"}, Case{btLWLogout, "LWLogout"}, Case{btImpAEM, "AEM"},
                   Case{btImpOEMCSV, "CSV"}}) {
        // These tags run with an empty file name, unlike the named but missing file above, which
        // stops the import.
        actions.PerformDataEntryAction(nullptr, c.tag, handled, QString());
        EXPECT_TRUE(handled) << c.call;
    }
    EXPECT_EQ(imports.calls, (QStringList{"IDS", "GS1", "LWLabels", "LWAssets", "LWLogout", "AEM", "CSV"}));
    actions.PerformDataEntryAction(nullptr, btNewPanel, handled, QString());
    EXPECT_FALSE(handled) << "not a data-entry action";

    // From a panel: the enable rules first, the AEM import is the plain CSV one.
    imports.calls.clear();
    // The single "CSV" entry expected at the end comes from this call, even though it reports the
    // action as not handled.
    actions.PerformWheelPanelAction(Panel(0), btImpAEM, handled, QString());
    EXPECT_FALSE(handled);
    Lock(true);
    actions.PerformWheelPanelAction(Panel(0), btImpCSV, handled, QString());
    // Unlocked before the next call, so that the OEM tag is refused by its own rule and not by the
    // lock.
    Lock(false);
    actions.PerformWheelPanelAction(Panel(0), btImpOEMCSV, handled, QString());
    EXPECT_EQ(imports.calls, QStringList{"CSV"}) << "locked: nothing; OEM: never enabled";
}

TEST_F(DataEntryTest, DropTargetTakesOnlyAllowedFiles)
{
    QWidget owner;
    owner.resize(100, 100);
    QStringList delivered;
    // Room for more than the 260 characters a name once had.
    const QString longName = path(QString(300, QLatin1Char('n')).left(200) + QStringLiteral("/") +
                                  QString(120, QLatin1Char('m')) + QStringLiteral(".txt"));
    // The first callback judges each file name, the second receives the names that passed. Both
    // capture locals by reference, so those are declared before the target and outlive it.
    TDataEntryDropTarget target(
        &owner, [&](const QString& f) { return f.endsWith(QLatin1String("allowed.txt")) || f == longName; },
        [&](QObject*, const QStringList& files) { delivered = files; });
    EXPECT_TRUE(owner.acceptDrops());
    const QPoint at(10, 10);

    QMimeData text;
    text.setText(QStringLiteral("just text"));
    QDragEnterEvent enterText(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &enterText);
    EXPECT_FALSE(enterText.isAccepted()) << "no file list: no drop";

    std::unique_ptr<QMimeData> three(fileDrag({path("a.txt"), path("allowed.txt"), path("c.txt")}));
    // One allowed file among three is enough for the drag to be accepted; the others are filtered
    // out by the time of the drop.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, three.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Both actions are offered and copy must win, since after a move the source of a drag may
    // delete its files.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, three.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, three.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &drop);
    EXPECT_EQ(delivered, QStringList{path("allowed.txt")});

    owner.setEnabled(false);
    QDragMoveEvent moveDisabled(at, Qt::CopyAction, three.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &moveDisabled);
    EXPECT_FALSE(moveDisabled.isAccepted()) << "a disabled owner refuses";
    owner.setEnabled(true);

    // Forgets the first drop, so the size check below counts this delivery only.
    delivered.clear();
    std::unique_ptr<QMimeData> lng(fileDrag({longName}));
    EXPECT_TRUE(SendDrop(&owner, lng.get()));
    // Must stop the test on failure, as the next line reads the first element.
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0], longName) << "the whole name, " << longName.size() << " characters";
}

TEST_F(DataEntryTest, PanelDropsOneFileAtATime)
{
    AddSeries(QStringLiteral("Build 1"), {{"A"}});
    Load();
    TWheelPanel* p = Panel(0);
    const QString a = touch(path("a.txt"), "x\r\n"), b = touch(path("b.txt"), "y\r\n");
    std::unique_ptr<QMimeData> two(fileDrag({a, b}));
    SendDrop(p, two.get());
    EXPECT_EQ(prompts, QStringList{"You can only drop one file at a time."});
    EXPECT_EQ(p->Memo()->Lines(), QStringList{"A"}) << "nothing changed";

    prompts.clear();
    EXPECT_FALSE(p->DropFiles({dir()}));
    EXPECT_EQ(prompts, QStringList{"You cannot drop a folder here"});
    prompts.clear();
    EXPECT_FALSE(p->DropFiles({touch(path("notes.doc"))}));
    EXPECT_EQ(prompts, QStringList{"The file \"notes.doc\" is of an unsupported type and cannot be imported"});

    // A text file over GS1 data: asked, and on Yes the lines reach the wheel.
    TGS1BuildData gs1;
    p->Wheel()->AttachGS1Data({&gs1});
    prompts.clear();
    // Queues the reply for the next question. Cancel makes the drop return false and leaves the
    // text as it was.
    answers << plat::mrCancel;
    EXPECT_FALSE(p->DropFiles({a}));
    EXPECT_EQ(headers.last(), QStringLiteral("Data Entry"));
    EXPECT_EQ(p->Memo()->Lines(), QStringList{"A"});
    // With Ok the GS1 data is removed from the wheel and the file's "x" is added after the
    // existing "A".
    answers << plat::mrOk;
    EXPECT_TRUE(p->DropFiles({a}));
    EXPECT_FALSE(p->Wheel()->HasGS1Data());
    EXPECT_EQ(p->Wheel()->Cogs.list(), (QStringList{"A", "x"}));

    // A spreadsheet dropped on a panel goes through the layers to the import.
    std::unique_ptr<QMimeData> sheet(fileDrag({touch(path("sheet.xlsx"))}));
    {
        // The panel applies the enable rules before it dispatches, and the spreadsheet import
        // depends on switch 11.
        TSwitchesOn xls({11});
        EXPECT_TRUE(SendDrop(p, sheet.get()));
    }
    // The list was never cleared in this test, so it also proves that the earlier drops started no
    // import.
    EXPECT_EQ(imports.calls, QStringList{"XLS"});
}

TEST_F(DataEntryTest, ImportSourceCollectsTheFieldsCounters)
{
    // Spaces go and "Side" turns into "List"; below, "top" does the same, and a name without a row
    // simply ends after the list number.
    EXPECT_EQ(TBaseImportSource::NormaliseCounterName(QStringLiteral("Build 2 Side 1 Row 3")),
              QStringLiteral("Build2List1Row3"));
    EXPECT_EQ(TBaseImportSource::NormaliseCounterName(QStringLiteral("Build 1 top 2")), QStringLiteral("Build1List2"));
    // The last name is in lower case: the lookup ignores case.
    for (const char* name : {"TLinkwareLiveImport", "TSpreadsheetImport", "TCSVImport", "tgs1import"})
        EXPECT_TRUE(ImportSourceClassRegistered(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(ImportSourceClassRegistered(QStringLiteral("TBaseFileImport")));

    // Two wheels with 2 and 3 entries, which give the wheel count of 2 and the 2 * 3 = 6
    // combinations checked below.
    TCounter* c = AddSeries(QStringLiteral("Build 2 Side 1 Row 3"), {{"a", "b"}, {"x", "y", "z"}});
    AddSeries(QStringLiteral("Build 1 Side 1 Row 3"), {{"q"}});
    TQzBaseField* f = job->Labelset->LabelDefinitionSet->GetLabelDefinition(0)->FieldSet
                          ? dynamic_cast<TQzBaseField*>(job->Labelset->LabelDefinitionSet->GetLabelDefinition(0)->FieldSet->control(0))
                          : nullptr;
    // Null if there is no field set or its first control is of another type; the test cannot go on
    // without the field.
    ASSERT_TRUE(f);
    // Ties the field to its counter by name; the import source finds the counter through the
    // fields it is given.
    f->SetCounterName(c->UserName());
    // The build index counts from zero, so 1 selects "Build 2".
    auto source = CreateImportSource(QStringLiteral("TCSVImport"), 1, 0, 0, nullptr, {f}, nullptr, job->CounterSet);
    ASSERT_TRUE(source);
    source->doImport();
    ASSERT_EQ(source->aCounterList.size(), 1u);
    EXPECT_EQ(source->aCounterList[0], c);
    EXPECT_EQ(source->fWheelCounts[0], 2);
    EXPECT_EQ(source->fCombinations[0], 6);
    // The field still names the Build 2 counter. A Build 1 counter does exist in the set, but no
    // field passed in refers to it, so it is not collected.
    auto build1 = CreateImportSource(QStringLiteral("TCSVImport"), 0, 0, 0, nullptr, {f}, nullptr, job->CounterSet);
    build1->doImport();
    EXPECT_TRUE(build1->aCounterList.empty()) << "another build's counter";
}
